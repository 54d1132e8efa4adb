/*
 * Lets the user search, filter by activity and optionally tick rows of a caller's statement, and
 * returns the choice as a list of texts. The caller fills parametrosPesquisa and calls Open, which
 * runs the bare statement to learn its fields, has preparaGrade fit them to a fixed set of grid
 * columns and shows the dialog. FormShow and the search controls then lead to B_LocalizaClick,
 * which rebuilds the statement with its conditions. The ticks live in the SEL field of the open
 * query, so running the query again replaces the rows that hold them. The parameters must last
 * until the list is built and are reset afterwards.
 */
#include "ui/C_PesquisaGlobal5Report.h"

#include "platform/format/ValueText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {

// Glyphs of the three tick buttons: all ticked, none ticked, ticks swapped.
QIcon glifoMarcas(int tipo) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto caixa = [&](QRectF r, bool marcada) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(r);
        // The tick is two strokes: a short one down to the bottom middle, then a longer one up to
        // the right corner.
        if (marcada) {
            p.setPen(QPen(QColor(10, 36, 106), 1.6));
            p.drawLine(QPointF(r.left() + 1.5, r.center().y()),
                       QPointF(r.center().x() - 0.5, r.bottom() - 1.5));
            p.drawLine(QPointF(r.center().x() - 0.5, r.bottom() - 1.5),
                       QPointF(r.right() - 1.2, r.top() + 1.5));
        }
    };
    // Type 0 ticks both boxes, type 1 neither, and type 2 the upper left one alone, with red
    // dashes in the two free corners.
    caixa(QRectF(1.5, 1.5, 8, 8), tipo != 1);
    caixa(QRectF(10.5, 10.5, 8, 8), tipo == 0);
    if (tipo == 2) {
        p.setPen(QPen(QColor(160, 0, 0), 1.4));
        p.drawLine(QPointF(12, 4), QPointF(17, 4));
        p.drawLine(QPointF(3, 16), QPointF(8, 16));
    }
    return QIcon(pm);
}

// Field that holds the ticks, 1 for a ticked row. indiceSel looks it up with an exact match, so
// the letter case counts.
const QString kSel = QStringLiteral("SEL");

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : PesquisaPorColuna(Pesquisa::OperadoresIniciadoPrimeiro, parent), cxGrid1(grade()) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);

    ToolBar1->addSeparator();
    B_Localiza = novoBotao(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Localiza->setEnabled(false);
    m_acaoLocaliza = ToolBar1->addWidget(B_Localiza);
    conecta(B_Localiza, [this] { B_LocalizaClick(); });

    // Search panel: column, operator and text above the activity boxes; case modes right.
    Panel1->setFixedHeight(57);
    auto* linhaPainel = new QHBoxLayout(Panel1);
    linhaPainel->setContentsMargins(4, 2, 4, 2);
    linhaPainel->setSpacing(4);
    Panel4 = new QWidget(Panel1);
    auto* colunaEsquerda = new QVBoxLayout(Panel4);
    colunaEsquerda->setContentsMargins(0, 0, 0, 0);
    colunaEsquerda->setSpacing(2);
    Panel5 = new QWidget(Panel4);
    auto* busca = new QHBoxLayout(Panel5);
    busca->setContentsMargins(0, 0, 0, 0);
    ComboBox1->setParent(Panel5);
    ComboBox2->setParent(Panel5);
    Word_Search->setParent(Panel5);
    busca->addWidget(ComboBox1);
    busca->addWidget(ComboBox2);
    busca->addWidget(Word_Search, 1);
    colunaEsquerda->addWidget(Panel5);
    pnlAtivo = new QWidget(Panel4);
    auto* situacoes = new QHBoxLayout(pnlAtivo);
    situacoes->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    situacoes->addWidget(chkAtivos);
    situacoes->addWidget(chkInativos);
    situacoes->addStretch(1);
    colunaEsquerda->addWidget(pnlAtivo);
    colunaEsquerda->addStretch(1);
    linhaPainel->addWidget(Panel4, 1);
    Panel3 = new QWidget(Panel1);
    Panel3->setFixedWidth(87);
    auto* caixas = new QVBoxLayout(Panel3);
    caixas->setContentsMargins(0, 0, 0, 0);
    caixas->setSpacing(0);
    // Radio buttons exclude one another among children of the same parent by default, so all three
    // move to Panel3 together.
    for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico}) {
        r->setParent(Panel3);
        caixas->addWidget(r);
    }
    linhaPainel->addWidget(Panel3);
    corpo()->insertWidget(0, Panel1);

    // Tick buttons at the bottom.
    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setFixedHeight(25 + 4);
    auto* marcas = new QHBoxLayout(pnlMultiplasSelecao);
    marcas->setContentsMargins(2, 1, 2, 1);
    marcas->setSpacing(2);
    auto botaoMarca = [&](const QString& dica, int glifo) {
        auto* b = new QToolButton(pnlMultiplasSelecao);
        b->setToolTip(dica);
        b->setAutoRaise(true);
        b->setFixedSize(28, 27);
        b->setIcon(glifoMarcas(glifo));
        // A click on a tick button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        marcas->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botaoMarca(QStringLiteral("Selecionar Todos"), 0);
    b_DesmarcarTodos = botaoMarca(QStringLiteral("Desmarcar Todos"), 1);
    b_InverterSelecao = botaoMarca(QStringLiteral("Inverter Seleção"), 2);
    marcas->addStretch(1);
    corpo()->addWidget(pnlMultiplasSelecao);
    conecta(b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
    conecta(b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
    conecta(b_InverterSelecao, [this] { b_InverterSelecaoClick(); });

    // The table view: check column, nine data columns, the hidden active flag.
    QVector<plat::dbwidgets::QueryModel::Column> colunas(ColunasDaGrade);
    for (auto& c : colunas)
        c.headerAlignment = Qt::AlignCenter;
    colunas[grdColunSelecionado].checkBox = true;
    // The columns are laid out once. Open and preparaGrade later bind them to other fields and
    // show or hide them, so one grid serves statements with different fields.
    cxGrid1->model()->setColumns(colunas);
    cxGrid1->view()->setColumnWidth(grdColunSelecionado, 41);
    cxGrid1->view()->horizontalHeader()->setMinimumSectionSize(20);
    cxGrid1->onDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    cxGrid1->onCustomDrawCell = [this](plat::dbwidgets::CustomDrawCell& cell) {
        cxGrid1DBTableView1CustomDrawCell(cell);
    };

    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { protegido([this] { Word_SearchChange(); }); });
    // A change of a box's state runs its handler, whether by a click or from code.
    connect(chkAtivos, &QCheckBox::toggled, this, [this] {
        if (!m_ajustandoSituacoes)
            protegido([this] { chkAtivosClick(); });
    });
    connect(chkInativos, &QCheckBox::toggled, this, [this] {
        if (!m_ajustandoSituacoes)
            protegido([this] { chkInativosClick(); });
    });

    setPopupMenu(this, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);
    FormCreate();
}

void TF_PesquisaGlobal5Report::FormCreate() {
    ResetaParametros();
}

// Assigning a fresh struct brings back the default of each member, so a flag column or
// multi-select setting from one use can't reach the next.
void TF_PesquisaGlobal5Report::ResetaParametros() {
    parametrosPesquisa = TParametrosPesquisa();
}

// Asks for the panel's own hidden state. isVisible would also be false while the dialog itself is
// not on screen, and the filter would then be skipped.
bool TF_PesquisaGlobal5Report::filtraPorAtividade() const {
    return !pnlAtivo->isHidden();
}

// Rebuilds the statement from the caller's text and runs it without conditions. Open needs this
// for the field names, and B_LocalizaClick uses it to drop the conditions of the previous search.
void TF_PesquisaGlobal5Report::abreInstrucaoBase() {
    montaInstrucao(parametrosPesquisa.Sql, QStringLiteral("SELECT T.*  FROM ("),
                   QStringLiteral(") T "));
    abreQuery();
}

// The order matters: the flag column is settled first, then the query runs, and preparaGrade can
// read the fields and fill the column list before the default entries are chosen. The list exists
// after OK alone, so a null result means Cancel or an earlier error, while an empty list can mean
// that no row was ticked.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::unique_ptr<QStringList> lista;
    try {
        const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);
        cxGrid1->setColumnVisible(grdColunSelecionado, multipla);

        // A column named by the caller wins. Otherwise the text ATIVO anywhere in the statement,
        // in any letter case, turns the activity filter on.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() &&
            parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!parametrosPesquisa.nomeCampoAtivo.isEmpty());
        // The flag column is never shown, but the cell drawing reads it to colour inactive rows.
        cxGrid1->model()->bindColumn(grdAtivo, parametrosPesquisa.nomeCampoAtivo);

        abreInstrucaoBase();
        m_acaoLocaliza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        preparaGrade();
        // Counts the list as preparaGrade leaves it, without the flag and, in multi-select,
        // without SEL. From SEL, CODIGO, NOME, ATIVO remain CODIGO and NOME, so DefaultField 2
        // selects NOME.
        ComboBox1->setCurrentIndex(parametrosPesquisa.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);
        Tag = 1;

        if (ShowModal() == mrOk) {
            lista = std::make_unique<QStringList>();
            // filled in place, so an error leaves what was already there
            QStringList& itens = *lista;
            const auto texto = [this](int linha, int coluna) {
                return plat::format::valueText(Query->valueAt(linha, coluna),
                                               Query->fieldType(coluna));
            };
            // Without a current row the list still has one entry per field, all empty, so the
            // caller can index it by field.
            if (!multipla) {
                const int linha = cxGrid1->currentRow();
                for (int c = 0; c < Query->fieldCount(); ++c)
                    itens << (linha >= 0 ? texto(linha, c) : QString());
            } else {
                Query->first();
                const int linhas = Query->recordCount();
                // A single row needs no tick and gives all its fields. The list therefore has two
                // shapes: one row of three fields gives three texts, while five rows with two
                // ticked give two texts.
                if (linhas == 1) {
                    for (int c = 0; c < Query->fieldCount(); ++c)
                        itens << texto(0, c);
                } else {
                    const int coluna = parametrosPesquisa.ResultField.toInt();
                    // With three fields, 0 to 2 pass. A 3 or -1 throws, and the handler below ends
                    // Open with the list still empty but not null.
                    if (coluna < 0 || coluna >= Query->fieldCount())
                        throw plat::Exception(
                            QStringLiteral("Coluna %1 fora do resultado").arg(coluna));
                    for (int linha = 0; linha < linhas; ++linha)
                        if (selecionada(linha))
                            itens << texto(linha, coluna);
                }
            }
            // Resets after OK, once ResultField has been used. On Cancel FormCloseQuery has
            // already done it.
            ResetaParametros();
        }
        fechaQuery();
    } catch (const std::exception&) {
        // The dialog reports nothing: the caller gets no list (or the part already made).
        ResetaParametros();
        fechaQuery();
    }
    return lista;
}

// Fits the fields of the open query to the fixed grid columns and fills the column list. The list
// is emptied in two steps on purpose: the flag goes before the entries are counted, SEL after,
// since the count decides which grid columns are shown.
void TF_PesquisaGlobal5Report::preparaGrade() {
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    plat::dbwidgets::QueryModel* modelo = cxGrid1->model();
    ComboBox1->clear();
    int indiceAtivo = -1;
    const QStringList nomes = Query->fieldNames();
    for (int i = 0; i < nomes.size(); ++i) {
        // The entry shows the query's field name and carries the server's spelling as its data.
        ComboBox1->addItem(nomes[i], Query->serverFieldName(i));
        if (nomes[i] == parametrosPesquisa.nomeCampoAtivo.toUpper())
            indiceAtivo = i;
        // Column 0 belongs to the ticks. In single mode field 0 therefore goes to column 1; in
        // multi-select field 0 lands on the check column itself, so SEL has to be the first field.
        const int coluna = multipla ? i : i + 1;
        // Fields past column 9 get no grid column but stay in the search list. With twelve fields
        // in single mode, the first nine are bound.
        if (coluna < grdAtivo)
            modelo->bindColumn(coluna, nomes[i]);
    }
    // Unbinds columns left over from an earlier, wider statement. Four fields in single mode fill
    // columns 1 to 4, so 5 to 9 are cleared.
    for (int c = int(nomes.size()) + (multipla ? 0 : 1); c < grdAtivo; ++c)
        modelo->bindColumn(c, QString());
    if (!multipla)
        modelo->bindColumn(grdColunSelecionado, QString());
    removeColuna(indiceAtivo);

    const int n = ComboBox1->count();
    for (int c = 1; c < grdAtivo; ++c) {
        // In multi-select n still counts SEL: SEL, CODIGO, NOME, ATIVO gives n = 3 and shows
        // columns 1 and 2. In single mode CODIGO, NOME, ATIVO gives n = 2 and the same two
        // columns. A flag that comes last thus stays out of sight.
        const bool comCampo = multipla ? c < n : c <= n;
        cxGrid1->setColumnVisible(c, comCampo);
    }
    cxGrid1->setColumnVisible(grdColunSelecionado, multipla);
    cxGrid1->setColumnVisible(grdAtivo, false);
    if (multipla) {
        auto coluna = modelo->column(grdColunSelecionado);
        coluna.caption = QString();
        modelo->setColumn(grdColunSelecionado, coluna);
    }
    // More than three entries are sized by their content; fewer share the grid's width. In
    // multi-select SEL is one of those counted.
    if (n > 3) {
        cxGrid1->bestFit();
        // The check column goes back to its fixed width after the columns have been fitted.
        if (multipla)
            cxGrid1->view()->setColumnWidth(grdColunSelecionado, 41);
    } else {
        cxGrid1->setAutoWidth(true);
        if (multipla) { // the check column keeps its width while the others share the rest
            cxGrid1->view()->horizontalHeader()->setSectionResizeMode(grdColunSelecionado,
                                                                      QHeaderView::Fixed);
            cxGrid1->view()->setColumnWidth(grdColunSelecionado, 41);
        }
    }
    cxGrid1->reload();
    // Left until the end because n and the column visibility above count SEL. From here on it
    // can't be chosen as a search column.
    if (multipla)
        removeColuna(ComboBox1->findText(kSel, Qt::MatchFixedString));
}

void TF_PesquisaGlobal5Report::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        cxGrid1->view()->setFocus();
    }
    {
        // Both boxes are set before one search runs: unchecking "Inativos" first must not
        // ask for a situation while "Ativos" is about to be checked.
        m_ajustandoSituacoes = true;
        // Clears the flag at the end of the block, even after an exception, so later clicks on the
        // boxes run their searches again.
        struct Libera {
            bool& flag;
            ~Libera() { flag = false; }
        } libera{m_ajustandoSituacoes};
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    // The rows first seen come from this search, not from the bare statement in Open: with a flag
    // column they are the active ones.
    B_LocalizaClick();
}

// Never holds the dialog open. After OK the parameters are kept, since Open still needs
// ResultField to build the list.
bool TF_PesquisaGlobal5Report::FormCloseQuery() {
    if (modalResult() != mrOk)
        ResetaParametros();
    return true;
}

// Each search starts again from the caller's statement, so conditions don't pile up. With the
// filter in use and both boxes clear it stops before touching the query, and the rows on screen
// stay.
void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    if (filtraPorAtividade() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        plat::Application::messageBox(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), windowTitle(),
            QMessageBox::Information);
        return;
    }
    abreInstrucaoBase();
    {
        plat::HourglassCursor ampulheta;
        // the flag column as the statement spells it; the caller's name when it has none
        QString colunaAtivo = parametrosPesquisa.nomeCampoAtivo;
        // Needs the query opened just above: its field list is matched in upper case, and the
        // server's own spelling is then taken for quoting.
        const int indice = int(Query->fieldNames().indexOf(colunaAtivo.toUpper()));
        if (indice >= 0)
            colunaAtivo = Query->serverFieldName(indice);
        aplicaCondicao();
        if (filtraPorAtividade()) {
            QString linha;
            // One box checked adds a test for 1 (active) or 0 (inactive). Both checked leave the
            // line empty, so rows of either kind pass. The line begins with AND and so relies on a
            // condition already put there by aplicaCondicao.
            if (chkAtivos->isChecked() != chkInativos->isChecked())
                linha =
                    QStringLiteral("AND %1 = %2")
                        .arg(Pesquisa::aspas(colunaAtivo),
                             chkAtivos->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            Query->sql() << linha;
        }
        // The query is still open on the bare statement; it is closed so that the completed one
        // can run.
        Query->close();
        abreQuery();
    }
    escolheSeUnica();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() {
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::chkAtivosClick() {
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::chkInativosClick() {
    B_LocalizaClick();
}

// Throws instead of returning -1, so callers can use the index without a check.
int TF_PesquisaGlobal5Report::indiceSel() const {
    const int i = int(Query->fieldNames().indexOf(kSel));
    if (i < 0)
        throw plat::Exception(QStringLiteral("Field \"SEL\" not found"));
    return i;
}

// Compares as a number, so a 1 from the server and the text "1" written by marca both count. Null
// and other values are not ticked.
bool TF_PesquisaGlobal5Report::selecionada(int linha) const {
    const QVariant v = Query->valueAt(linha, indiceSel());
    return !v.isNull() && v.toDouble() == 1.0;
}

// Rewrites SEL in all rows of the result, not just those in view. A closed or empty query is left
// alone, which also avoids the exception from indiceSel.
void TF_PesquisaGlobal5Report::marca(Marca tipo) {
    if (!Query->active() || Query->isEmpty())
        return;
    const int sel = indiceSel();
    const int atual = cxGrid1->currentRow();
    for (int linha = 0; linha < Query->recordCount(); ++linha) {
        bool marcada = tipo == Marca::Todos;
        if (tipo == Marca::Inverte) {
            const QVariant v = Query->valueAt(linha, sel);
            // Null counts as not ticked: null, 1, 0 become 1, 0, 1.
            marcada = v.isNull() || v.toDouble() == 0.0;
        }
        Query->setValueAt(linha, sel, marcada ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The view is refreshed to show the new values, then the cursor returns to the row noted
    // before the loop.
    cxGrid1->model()->refreshRows();
    cxGrid1->setCurrentRow(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    marca(Marca::Todos);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    marca(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    marca(Marca::Inverte);
}

// In multi-select the row is ticked and the dialog confirmed at once, so rows ticked earlier are
// returned along with it.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (!Query->active() || Query->isEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        const int linha = cxGrid1->currentRow();
        if (linha >= 0)
            Query->setValueAt(linha, indiceSel(), QStringLiteral("1"));
        cxGrid1->model()->refreshRows();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(
    plat::dbwidgets::CustomDrawCell& cell) {
    // Selection comes first, so a selected inactive row is white on blue, not red. Otherwise any
    // flag text but "1", an empty one included, turns the row red while the filter is in use.
    if (cell.selected) {
        cell.textColor = Qt::white;
        cell.background = QColor(10, 36, 106);
    } else if (filtraPorAtividade() && cell.displayText(grdAtivo) != QLatin1String("1")) {
        cell.textColor = Qt::red;
    } else {
        cell.textColor = Qt::black;
    }
}
