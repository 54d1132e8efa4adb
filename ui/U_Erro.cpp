#include "ui/U_Erro.h"

#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadialGradient>
#include <exception>

TF_Erro* F_Erro = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

QFont sansSerif(int pointSize, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

// One statement on "Data_Base"; the query goes also when the statement fails.
void ExecutarBloco(const QString& statement) {
    plat::db::Query q(nullptr, QStringLiteral("Data_Base"));
    q.sql().clear();
    q.sql() << statement;
    q.execSql();
}

// The lines of a memo's text: an empty text has none, and a final line break opens no
// line of its own.
QStringList LinhasMemo(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TF_Erro::TF_Erro(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setBorderStyle(BorderStyle::Single);
    setClientSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 209);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(DesenharFundo());

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(DesenharIcone());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFont(sansSerif(8));
    QPalette memoPal = Memo1->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        memoPal.setColor(group, QPalette::Text, kNavy);
        memoPal.setColor(group, QPalette::Base, Qt::white);
    }
    Memo1->setPalette(memoPal);
    Memo1->setCursorWidth(0);       // read only: no caret
    Memo1->setPlainText(QString()); // one empty line
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 =
        new TSpeedButton(QStringLiteral("SpeedButton1"), QStringLiteral("&OK"), QString(), this);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->OnClick = Handler(this, &TF_Erro::SpeedButton1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter on the main keyboard and on the keypad.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The menu is Memo1's; its shortcuts work while it is closed.
    addActions(PopupMenu1->actions());

    auto& app = plat::Application::instance();
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
    connect(Fechar1, &QAction::triggered, this,
            [this, &app] { app.guard(this, [this] { SpeedButton1Click(Fechar1); }); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this, &app] {
        app.guard(this, [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    });
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::FormShow(QObject*) {
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TF_Erro::Translate(QObject*, const plat::Exception& E) {
    if (E.message().contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive))
        CaminhoContabil();
    else
        CaminhoMensagem(E);
}

// The host's accounting package records the failed run's inconsistencies, the user sees
// them, and they are cleared again. The error's own text is neither shown nor kept.
void TF_Erro::CaminhoContabil() {
    // A failure here leaves before any window exists.
    ExecutarBloco(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));

    // The window of this call, not the library-wide reference: an error raised while it is
    // open may come through here again and replace the reference.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> janela;
    std::exception_ptr falhaNaLista;
    try {
        janela = plat::Application::instance().own(
            TForm::Create<TF_ProcessarContabilizacaoInconsistencia>());
        F_ProcessarContabilizacaoInconsistencia = janela;
        plat::db::Query* q = janela->Q_Inconsistencia;
        q->close();
        q->open();
        if (!q->isEmpty())
            janela->exec();
    } catch (...) {
        // the clean-up below runs whatever happened; the failure goes on afterwards
        falhaNaLista = std::current_exception();
    }

    if (janela) {
        if (F_ProcessarContabilizacaoInconsistencia == janela)
            F_ProcessarContabilizacaoInconsistencia = nullptr;
        plat::Application::release(janela);
    }
    try {
        ExecutarBloco(
            QStringLiteral("DO $$ BEGIN CALL pkg_inconsistencia_contabil.zera_inconsistencia(); "
                           "DELETE FROM brexo_fis.inconsistencia_contabilizacao; END $$"));
    } catch (const plat::Exception&) {
        // The list's failure, when there was one, is the one that goes on.
        if (!falhaNaLista)
            throw;
    }
    if (falhaNaLista)
        std::rethrow_exception(falhaNaLista);
}

void TF_Erro::CaminhoMensagem(const plat::Exception& E) {
    // One window serves every error: one raised while it is on screen leaves the shown
    // message and its technical text as they are.
    if (isVisible())
        return;
    sMensagemTecnica = E.message();
    QString mensagem;
    {
        plat::db::Query q(this, QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("SELECT pkg_erro.mensagem_erro(CAST(:1 AS text)) AS mensagem")});
        q.paramByName(QStringLiteral("1")).setAsString(E.message());
        q.open();
        mensagem = q.fieldByName(QStringLiteral("MENSAGEM")).asString();
    }
    mensagem.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mensagem.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(mensagem);
    Memo1->moveCursor(QTextCursor::Start);
    exec();
}

void TF_Erro::SpeedButton1Click(QObject*) {
    done(QDialog::Accepted);
}

QString TF_Erro::InformacoesTecnicas() const {
    QString memo;
    for (const QString& linha : LinhasMemo(Memo1->toPlainText()))
        memo += linha + QStringLiteral("\r\n");
    const QStringList entradas{QStringLiteral("****** Mensagem Exibida ******"), memo, QString(),
                               QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QString texto;
    for (const QString& entrada : entradas)
        texto += entrada + QStringLiteral("\r\n");
    return texto;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QGuiApplication::clipboard()->setText(InformacoesTecnicas());
}

QPixmap TF_Erro::DesenharFundo() {
    QPixmap pix(479, 209);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // A navy panel on the left, lighter towards its edge, with a few soft rings.
    const QRectF painel(0, 0, 148, 209);
    QLinearGradient azul(0, 0, 148, 209);
    azul.setColorAt(0, QColor(14, 34, 92));
    azul.setColorAt(1, QColor(40, 84, 160));
    p.fillRect(painel, azul);
    p.save();
    p.setClipRect(painel);
    p.setPen(QPen(QColor(255, 255, 255, 28), 14));
    p.setBrush(Qt::NoBrush);
    for (int r = 40; r <= 220; r += 45)
        p.drawEllipse(QPointF(20, 215), r, r);
    p.restore();
    // A thin light edge between the panel and the message area.
    QLinearGradient borda(148, 0, 156, 0);
    borda.setColorAt(0, QColor(120, 160, 220, 160));
    borda.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(148, 0, 8, 209), borda);

    p.setPen(Qt::white);
    p.setFont(sansSerif(14, true));
    p.drawText(QRectF(16, 132, 126, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Mensagem"));
    p.setPen(QColor(190, 210, 240));
    p.setFont(sansSerif(8));
    p.drawText(QRectF(16, 156, 126, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("do sistema"));

    // The heading beside the icon, and rules around the message.
    p.setPen(kNavy);
    p.setFont(sansSerif(11, true));
    p.drawText(QRectF(226, 22, 238, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Não foi possível concluir"));
    p.setPen(QColor(90, 110, 150));
    p.setFont(sansSerif(8));
    p.drawText(QRectF(226, 42, 238, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("a operação solicitada."));
    p.setPen(QPen(QColor(205, 214, 232), 1));
    p.drawLine(QPointF(159, 66.5), QPointF(464, 66.5));
    p.drawLine(QPointF(159, 164.5), QPointF(464, 164.5));
    // The plate under the flat OK button (270, 169, 100 x 25).
    QLinearGradient placa(0, 169, 0, 194);
    placa.setColorAt(0, QColor(250, 251, 254));
    placa.setColorAt(1, QColor(222, 230, 244));
    p.setBrush(placa);
    p.setPen(QPen(QColor(150, 170, 205), 1));
    p.drawRoundedRect(QRectF(270.5, 169.5, 99, 24), 4, 4);
    // A frame, since the window has no border of its own.
    p.setPen(QPen(QColor(14, 34, 92), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 478, 207));
    return pix;
}

QPixmap TF_Erro::DesenharIcone() {
    QPixmap pix(48, 49);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // A warning sign: an amber triangle with rounded corners and an exclamation mark.
    QPainterPath sinal;
    sinal.moveTo(24, 4);
    sinal.lineTo(45, 43);
    sinal.lineTo(3, 43);
    sinal.closeSubpath();
    QPainterPathStroker arredondar;
    arredondar.setWidth(5);
    arredondar.setJoinStyle(Qt::RoundJoin);
    const QPainterPath contorno = arredondar.createStroke(sinal).united(sinal).simplified();

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawPath(contorno.translated(1, 2)); // shadow
    QLinearGradient ambar(0, 2, 0, 46);
    ambar.setColorAt(0, QColor(255, 214, 92));
    ambar.setColorAt(1, QColor(236, 146, 16));
    p.setBrush(ambar);
    p.setPen(QPen(QColor(150, 88, 0), 1.2));
    p.drawPath(contorno);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 30, 0));
    p.drawRoundedRect(QRectF(21.6, 15, 4.8, 17), 2.4, 2.4);
    p.drawEllipse(QRectF(21.4, 34.5, 5.2, 5.2));
    return pix;
}
