/*
 * Lets the user choose a company, year, month, kind and form, then prints or previews the matching
 * report. The constructor builds the widgets and pairs each report's queries with its layout in
 * m_componentes; FormShow fills the lists and defaults. A run goes through B_VisualizaClick, which
 * picks the pair, checks the company right, reads the header and any recorded close, and only then
 * opens the rows, since the connection is busy from that point. m_cabecalho and m_fechamento carry
 * those results to the before-print handlers, which fill the layout and may show the warning about
 * a changed month.
 */
#include "reports/estorno/U_REstornoConsumoProprio.h"

#include "platform/db/PgNative.h"
#include "platform/querysource/QueryPartsSource.h"
#include "platform/querysource/QueryRowSource.h"

#include "platform/app/Application.h"
#include "platform/db/Query.h"
#include "platform/dbwidgets/DBLookupComboBox.h"
#include "platform/dbwidgets/RadioGroup.h"
#include "platform/report/RowSource.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "reports/estorno/ListasEstorno.h"
#include "session/DireitoEmpresa.h"
#include "session/U_FuncoesServidor.h"
#include "ui/U_Preview.h"

#include <QLabel>
#include <QSpinBox>
#include <limits>

using plat::db::Query;
using plat::report::Report;

// A QPointer turns null by itself once the window is deleted, as happens after a modal
// ExibirJanela, so test it before each use.
QPointer<TF_REstornoConsumoProprio> F_REstornoConsumoProprio;

namespace {

// Creates a label owned by parent. For right alignment x is the right edge: Empresa is given 74 +
// 42 = 116, so a text 42 pixels wide starts at 74 and a wider one grows to the left, away from the
// field beside it.
QLabel* rotulo(QWidget* parent, const char* name, const QString& text, int x, int y,
               Qt::Alignment alignment = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(alignment | Qt::AlignVCenter);
    // Has to run before the position is worked out, because right alignment subtracts the label's
    // final width.
    l->adjustSize();
    // The position given is the label's left edge, or its right edge when right-aligned.
    const int left = (alignment & Qt::AlignRight) ? x - l->width() : x;
    l->move(left, y);
    return l;
}

// Builds one statement of a report. The name in consulta selects the SQL and also becomes the
// object name; owner deletes the query. Being forward-only, its rows cannot be read twice, so a
// new run has to close and open it again.
Query* consultaDoRelatorio(QObject* owner, const char* consulta) {
    auto* q = new Query(owner, QStringLiteral("Data_Base"));
    q->setObjectName(QString::fromLatin1(consulta));
    q->setSql(Estorno::linhasConsulta(consulta));
    // The layout takes the rows as the server sends them into its own compact store, so
    // the whole result never sits in memory twice.
    q->setUnidirectional(true);
    return q;
}

} // namespace

TF_REstornoConsumoProprio::TF_REstornoConsumoProprio(QWidget* owner) : TF_Print_Form(owner) {
    setObjectName(QStringLiteral("F_REstornoConsumoProprio"));
    setWindowTitle(QStringLiteral("Relatório de Estornos"));
    setClientSize(575, 234);

    Label1 = rotulo(this, "Label1", QStringLiteral("Empresa"), 74 + 42, 65, Qt::AlignRight);
    Label2 = rotulo(this, "Label2", QStringLiteral("Ano Calendário"), 43, 90);
    Label3 = rotulo(this, "Label3", QStringLiteral("Mês"), 95, 117);
    Label4 = rotulo(this, "Label4", QStringLiteral("Tipo"), 94 + 16, 141, Qt::AlignRight);
    Label5 = rotulo(this, "Label5", QStringLiteral("Opções"), 94 + 16, 182, Qt::AlignRight);

    // The two list queries are only prepared here; FormShow opens them, so building the window
    // reads no list.
    Q_Empresa = new Query(this, QStringLiteral("Data_Base"));
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setSql(Estorno::sqlEmpresas());
    Qr_Mes = new Query(this, QStringLiteral("Data_Base"));
    Qr_Mes->setObjectName(QStringLiteral("Qr_Mes"));
    Qr_Mes->setSql(Estorno::sqlMeses());

    DBLookupComboBox1 = new plat::dbwidgets::DBLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setGeometry(121, 62, 338, 21);
    DBLookupComboBox1->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    DBLookupComboBox1->setListField(QStringLiteral("RAZAO_SOCIAL"));
    DBLookupComboBox1->setListSource(Q_Empresa);

    SpnEdt_Ano_Calendario = new QSpinBox(this);
    SpnEdt_Ano_Calendario->setObjectName(QStringLiteral("SpnEdt_Ano_Calendario"));
    SpnEdt_Ano_Calendario->setGeometry(121, 87, 70, 22);
    // Minimum and maximum 0: no bounds.
    SpnEdt_Ano_Calendario->setRange(std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
    // A placeholder until FormShow puts the server's current year in the box.
    SpnEdt_Ano_Calendario->setValue(0);

    DBLkpC_MEs = new plat::dbwidgets::DBLookupComboBox(this);
    DBLkpC_MEs->setObjectName(QStringLiteral("DBLkpC_MEs"));
    DBLkpC_MEs->setGeometry(121, 114, 127, 21);
    DBLkpC_MEs->setKeyField(QStringLiteral("NUMERO"));
    DBLkpC_MEs->setListField(QStringLiteral("MES"));
    DBLkpC_MEs->setListSource(Qr_Mes);

    RdG_Tipo = new plat::dbwidgets::RadioGroup(this);
    RdG_Tipo->setObjectName(QStringLiteral("RdG_Tipo"));
    RdG_Tipo->setGeometry(113, 139, 320, 37);
    RdG_Tipo->setItems(Estorno::itensTipo());
    // Set before onClick is assigned, so it cannot reach RdG_TipoClick, which uses a label that is
    // created only further down.
    RdG_Tipo->setItemIndex(0);
    RdG_Tipo->onClick = [this] { RdG_TipoClick(RdG_Tipo); };

    RdG_Opcoes = new plat::dbwidgets::RadioGroup(this);
    RdG_Opcoes->setObjectName(QStringLiteral("RdG_Opcoes"));
    RdG_Opcoes->setGeometry(113, 177, 202, 26);
    RdG_Opcoes->setColumns(3);
    RdG_Opcoes->setItems(Estorno::itensOpcoes());
    RdG_Opcoes->setItemIndex(1);

    Lbl_InformacaoEstornoCredito = rotulo(
        this, "Lbl_InformacaoEstornoCredito",
        QStringLiteral("* Informações disponíveis somente após Apuração do ICMS/IPI"), 121, 211);
    QFont negrito(QStringLiteral("Sans Serif"));
    negrito.setPointSize(8);
    negrito.setBold(true);
    Lbl_InformacaoEstornoCredito->setFont(negrito);
    Lbl_InformacaoEstornoCredito->adjustSize();
    Lbl_InformacaoEstornoCredito->setVisible(false);

    // At y 230 in a window 234 high this line has no room; mostrarAvisoDeFechamento enlarges the
    // window before showing it.
    Lbl_Fechamento = rotulo(this, "Lbl_Fechamento", QString(), 8, 230);
    Lbl_Fechamento->setFont(negrito);
    Lbl_Fechamento->setStyleSheet(QStringLiteral("color: #b00000"));
    Lbl_Fechamento->setVisible(false);

    setTabOrder(DBLookupComboBox1, SpnEdt_Ano_Calendario);
    setTabOrder(SpnEdt_Ano_Calendario, DBLkpC_MEs);
    setTabOrder(DBLkpC_MEs, RdG_Tipo);
    setTabOrder(RdG_Tipo, RdG_Opcoes);

    using Estorno::Forma;
    using Estorno::Tipo;
    // The four montar calls fill all four cells of m_componentes. A run dereferences the chosen
    // cell's query and layout without a null check, so no combination of form and kind may be left
    // out.
    montar(Estorno::relatorio(Forma::Analitico, Tipo::ConsumoProprio), Qr_RelatorioAnalitico,
           RB_RelatorioAnaliticos, &TF_REstornoConsumoProprio::RB_RelatorioAnaliticosBeforePrint);
    montar(Estorno::relatorio(Forma::Analitico, Tipo::EstornoCredito),
           Qr_RelatorioAnaliticoEstornoCredito, RB_RelatorioAnaliticosEstornoCredito,
           &TF_REstornoConsumoProprio::RB_RelatorioAnaliticosEstornoCreditoBeforePrint);
    montar(Estorno::relatorio(Forma::Sintetico, Tipo::ConsumoProprio), Qr_RelatorioSintetico,
           RB_RelatorioSintetico, &TF_REstornoConsumoProprio::RB_RelatorioSinteticoBeforePrint);
    montar(Estorno::relatorio(Forma::Sintetico, Tipo::EstornoCredito),
           Qr_RelatorioSinteticoEstornoCredito, RB_RelatorioSinteticoEstornoCredito,
           &TF_REstornoConsumoProprio::RB_RelatorioSinteticoEstornoCreditoBeforePrint);

    // Both buttons run the same handler; it tells them apart by the sender.
    B_Imprime->OnClick = Handler<TF_Print_Form>(this, &TF_Print_Form::B_VisualizaClick);
}

// The layouts are members and go first; the queries are child objects, deleted later by the base
// class. A layout's row source therefore never outlives the query it reads.
TF_REstornoConsumoProprio::~TF_REstornoConsumoProprio() = default;

bool TF_REstornoConsumoProprio::relogiosProximos(const QDateTime& servidor,
                                                 const QDateTime& local) {
    // Both clocks are compared as they read (days and a fraction), as wall clocks: the
    // server's time has no zone, and the workstation's must not be shifted by its own.
    constexpr qint64 tresHoras = 3LL * 60 * 60 * 1000; // 0.125 day
    // Positive when the server is ahead. Dates count too: 23:00 against 01:00 of the next day is 2
    // hours, not 22.
    const qint64 diferenca = plat::db::wallClock(local).msecsTo(plat::db::wallClock(servidor));
    // Both ends are included: 12:00 against 15:00 differs by exactly 10,800,000 ms and passes, one
    // millisecond more fails.
    return diferenca <= tresHoras && diferenca >= -tresHoras;
}

void TF_REstornoConsumoProprio::ExibirJanela(bool Modal) {
    // Both clocks are read before the mode is looked at, so the modeless path asks the server for
    // its time as well.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = relogioLocal();
    if (!Modal) {
        show();
        return;
    }
    if (!relogiosProximos(servidor, local))
        plat::Application::messageBox(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            windowTitle(), QMessageBox::Warning);
    else
        exec();
    // Reached after the dialog closes and also after a refusal, so a caller must not use the
    // window again after a modal call. The modeless path returned earlier and keeps the window
    // alive.
    plat::Application::release(this);
}

// Runs the base handler, then reopens both lists so that each showing reads them afresh, and
// resets the choices. The year comes from the server, not from the workstation's clock.
void TF_REstornoConsumoProprio::FormShow(QObject* Sender) {
    TF_Print_Form::FormShow(Sender);
    const int ano = DataHoraServidor().date().year();
    Q_Empresa->close();
    Q_Empresa->open();
    // The list must be loaded before hasKey below can look for the session's company in it.
    DBLookupComboBox1->reload();
    // The window holds only a company of its list: the session's when the user may see it,
    // none otherwise.
    const int atual = EmpresaAtual();
    DBLookupComboBox1->setKeyValue(DBLookupComboBox1->hasKey(atual) ? QVariant(atual) : QVariant());
    SpnEdt_Ano_Calendario->setValue(ano);
    Qr_Mes->close();
    Qr_Mes->open();
    DBLkpC_MEs->reload();
    // The key is text and keeps its leading zero; B_VisualizaClick passes it on unchanged through
    // keyAsString.
    DBLkpC_MEs->setKeyValue(QStringLiteral("00"));
}

void TF_REstornoConsumoProprio::RdG_TipoClick(QObject*) {
    // Only the second kind (index 1) shows the note. The constructor matches this by starting at
    // index 0 with the note hidden.
    Lbl_InformacaoEstornoCredito->setVisible(RdG_Tipo->itemIndex() == 1);
}

// A report's query and layout under the system's names, bound to each other, its header
// filled by the layout's before-print handler (a derived window may replace it).
void TF_REstornoConsumoProprio::montar(
    const Estorno::Relatorio& relatorio, Query*& membroConsulta,
    std::unique_ptr<Report>& membroLayout,
    void (TF_REstornoConsumoProprio::*antesDeImprimir)(QObject*)) {
    membroConsulta = consultaDoRelatorio(this, relatorio.consulta);
    membroLayout = relatorio.criarLayout();
    // This plain source only serves until the first run; B_VisualizaClick replaces it with one
    // that reads in parts.
    membroLayout->pipeline().setSource(
        std::make_unique<plat::querysource::QueryRowSource>(membroConsulta));
    // The handlers are virtual and the call through the member pointer is resolved when it
    // happens, so a derived window's override runs although the binding is made in this
    // constructor.
    membroLayout->beforePrint = [this, antesDeImprimir] { (this->*antesDeImprimir)(this); };
    // Not every report has an opening statement or a figures statement; the cell then keeps
    // nullptr, and no query is created.
    Query* inicio =
        relatorio.consultaInicial ? consultaDoRelatorio(this, relatorio.consultaInicial) : nullptr;
    Query* figuras =
        relatorio.consultaFiguras ? consultaDoRelatorio(this, relatorio.consultaFiguras) : nullptr;
    // Form and kind index a 2 by 2 array directly, so their values must stay 0 or 1. The layout is
    // stored as a plain pointer; the unique_ptr member remains its owner.
    m_componentes[int(relatorio.forma)][int(relatorio.tipo)] = {membroConsulta, membroLayout.get(),
                                                                inicio, figuras};
}

Query* TF_REstornoConsumoProprio::consulta(const Estorno::Relatorio& relatorio) const {
    return m_componentes[int(relatorio.forma)][int(relatorio.tipo)].consulta;
}

Report* TF_REstornoConsumoProprio::layout(const Estorno::Relatorio& relatorio) const {
    return m_componentes[int(relatorio.forma)][int(relatorio.tipo)].layout;
}

// Runs the chosen report for either button. The order matters: every other statement has to finish
// before the rows open. A missing right or an empty result leaves by exception or Abort, before
// anything is printed.
void TF_REstornoConsumoProprio::B_VisualizaClick(QObject* Sender) {
    TF_Print_Form::B_VisualizaClick(Sender);
    const Estorno::Relatorio& escolha =
        Estorno::escolherRelatorio(RdG_Opcoes->itemIndex(), RdG_Tipo->itemIndex());
    Query* q = consulta(escolha);
    Report* relatorio = layout(escolha);

    // An earlier run may have stopped halfway through its rows; closing them frees the connection
    // for the statements below.
    q->close();
    // The company right, once, before the run's first statement: the list was read when the
    // window opened, and a right may have been revoked since.
    if (DBLookupComboBox1->count() == 0)
        throw DireitoEmpresa::SemPermissao(DireitoEmpresa::semNenhuma());
    DireitoEmpresa::exigirVisivel(int(DBLookupComboBox1->keyAsFloat()));
    // A year that is not a whole number reads as 0; one or two digits mean the nearest
    // century, and the box shows the year the report is for (the header prints it).
    bool ok = false;
    int ano = SpnEdt_Ano_Calendario->text().trimmed().toInt(&ok);
    if (!ok)
        ano = 0;
    // The box is rewritten only when the year changed. This has to precede lerCabecalho, which
    // takes the year from the box's text: a typed 24 must already read as the full year there.
    if (const int lido = Estorno::anoDoRelatorio(ano); lido != ano) {
        ano = lido;
        SpnEdt_Ano_Calendario->setValue(ano);
    }
    m_cabecalho = Estorno::lerCabecalho(escolha, *relatorio, DBLookupComboBox1->displayText(),
                                        SpnEdt_Ano_Calendario->text(), DBLkpC_MEs->displayText());
    const QString mes = DBLkpC_MEs->keyAsString();
    // The month's close, if any, asked now: the connection serves nothing else once the
    // rows come. The figure to compare comes from the run itself.
    m_fechamento.reset();
    Lbl_Fechamento->setVisible(false);
    setClientSize(575, 234);
    // The address of escolha is kept until the next run, so escolherRelatorio has to return a
    // lasting table entry, never a temporary.
    if (const auto registro =
            Estorno::fechamentoRegistrado(escolha, int(DBLookupComboBox1->keyAsFloat()), ano, mes))
        m_fechamento = Fechamento{*registro, &escolha, ano, mes};
    Estorno::vincularParametros(*q, DBLookupComboBox1->keyAsFloat(), double(ano), mes);
    // The pages show as soon as the first part's rows are in; the rest come while the user
    // reads.
    const Estorno::Leitura partes = Estorno::leituraPorPartes(escolha, mes);
    auto fonte =
        std::make_unique<plat::querysource::QueryPartsSource>(q, partes.parametro, partes.valores);
    // A reading with an opening part needs the cell's inicio query, which is dereferenced
    // unchecked. It gets the same company, year and month as the main query, so both describe the
    // same selection.
    if (!partes.inicio.isEmpty()) {
        Query* inicio = m_componentes[int(escolha.forma)][int(escolha.tipo)].inicio;
        Estorno::vincularParametros(*inicio, DBLookupComboBox1->keyAsFloat(), double(ano), mes);
        fonte->setLead(inicio, partes.colunasTardias);
    }
    if (Query* figuras = m_componentes[int(escolha.forma)][int(escolha.tipo)].figuras)
        fonte->setFigures(figuras);
    // Ownership moves to the pipeline on the next line; this pointer stays valid until another
    // source is set.
    plat::querysource::QueryPartsSource* leitura = fonte.get();
    relatorio->pipeline().setSource(std::move(fonte));
    bool vazio = true;
    {
        // The block ends the busy cursor before a message box or the preview appears.
        plat::HourglassCursor ampulheta;
        leitura->open();
        vazio = leitura->atEnd();
    }
    if (vazio) {
        plat::Application::messageBox(QStringLiteral("Atenção! Não há dados para a Impressão do "
                                                     "Relatório para os parâmetros informados!."),
                                      windowTitle(), QMessageBox::Information);
        // Leaves the handler, so an empty report is neither printed nor previewed.
        plat::Abort();
    }

    if (Sender == B_Imprime) {
        relatorio->allowPrintToFile = true;
        relatorio->deviceType = Report::Device::Printer;
        relatorio->print();
        // Second attempt at the warning: the first, made before printing, may have come too early
        // for the figure to be known. If it succeeded, this call does nothing.
        mostrarAvisoDeFechamento();
        return;
    }
    relatorio->deviceType = Report::Device::Screen;
    // Deleted when the handler returns, which also turns F_Preview null. Having this window as
    // parent causes no double deletion, since a deleted child leaves its parent's list.
    auto preview = std::make_unique<TF_Preview>(this);
    F_Preview = preview.get();
    preview->Execute(relatorio);
    mostrarAvisoDeFechamento();
}

// May be called several times in a run. It does nothing without a recorded close, once the warning
// is visible, while the rows read so far give no figure, or when avisoDeMudanca returns no text.
void TF_REstornoConsumoProprio::mostrarAvisoDeFechamento() {
    if (!m_fechamento || Lbl_Fechamento->isVisible())
        return;
    const auto atual =
        Estorno::valorDoMes(*m_fechamento->relatorio, layout(*m_fechamento->relatorio)->pipeline());
    if (!atual)
        return;
    const QString aviso = Estorno::avisoDeMudanca(m_fechamento->registro, *atual, m_fechamento->ano,
                                                  m_fechamento->mes);
    if (aviso.isEmpty())
        return;
    Lbl_Fechamento->setText(aviso);
    Lbl_Fechamento->adjustSize();
    // Room for the line below the choices.
    setClientSize(575, 250);
    Lbl_Fechamento->setVisible(true);
}

void TF_REstornoConsumoProprio::preencherCabecalho(const Estorno::Relatorio& relatorio) {
    Estorno::preencherCabecalho(relatorio, *layout(relatorio), m_cabecalho);
    // The run has its first rows now (a synthetic one, all of them).
    mostrarAvisoDeFechamento();
}

// Each of the four handlers names its own report instead of asking for the current choice, so the
// header always goes to the layout that is printing.
void TF_REstornoConsumoProprio::RB_RelatorioSinteticoBeforePrint(QObject*) {
    preencherCabecalho(
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::ConsumoProprio));
}

void TF_REstornoConsumoProprio::RB_RelatorioAnaliticosBeforePrint(QObject*) {
    preencherCabecalho(
        Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::ConsumoProprio));
}

void TF_REstornoConsumoProprio::RB_RelatorioSinteticoEstornoCreditoBeforePrint(QObject*) {
    preencherCabecalho(
        Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::EstornoCredito));
}

void TF_REstornoConsumoProprio::RB_RelatorioAnaliticosEstornoCreditoBeforePrint(QObject*) {
    preencherCabecalho(
        Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::EstornoCredito));
}
