/*
 * Builds a window that shows the rows of one query in a grid and prints the same rows as an A4
 * list. Two tables drive the layouts: kColunas for the grid, kLista for the headings and fields of
 * the printed list. The constructor makes the controls, the query and the report, links grid and
 * report to that query, and opens it as its last step, because the after-open handler works on the
 * finished grid. FormCreate prepares the company and period texts, which are copied into the
 * report's page header as a print starts.
 */
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Query.h"
#include "platform/dbwidgets/DBGrid.h"
#include "platform/querysource/QueryRowSource.h"
#include "session/U_FuncoesServidor.h"

#include <QHeaderView>
#include <QObject>
#include <QTableView>
#include <QToolBar>

using namespace plat::report;

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura; // 0: the grid's default width
};

// The order must match the enum Coluna, since a row's position here is also its column number in
// the grid. DESCRICAO is the alias the SELECT gives to the first 250 characters of descricao_erro,
// so it exists only in the query's result.
const ColunaGrade kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

// The printed list's columns: heading (at the heading's left) and field. Each shows the
// widest value of its host column (numeric(6) company, numeric(12) key); the date prints
// without its time, as the grid's day; species, document and description (varchar(30),
// varchar(30), varchar(4000)) wrap inside their columns, on as many lines as they take.
struct ColunaLista {
    const char* titulo;
    // Kept apart from caixa because a heading need not start where its values do: the
    // right-aligned Chave values fill 30.956 to 50.006, while their heading starts at 41.755.
    double esquerdaTitulo;
    const char* campo;
    // Left, top, width and height. Left plus width must stay short of the next column's left: Data
    // ends at 13.229 + 16.933 = 30.162, and Chave begins at 30.956.
    Box caixa;
    Qt::Alignment alinhamento;
    bool variasLinhas;
    // Display mask; the rows that leave it out pass an empty one.
    const char* formato = "";
};

// The last column reads DESCRICAO_ERRO, the full text that i.* brings, not the shortened DESCRICAO
// of the grid.
const ColunaLista kLista[] = {
    {"Empresa", 0.794, "CODIGO_EMPRESA", {0.529, 0, 11.113, 0}, Qt::AlignRight, false},
    {"Data", 13.229, "DATA", {13.229, 0, 16.933, 0}, Qt::AlignLeft, false, "dd/mm/yyyy"},
    {"Chave", 41.755, "CHAVE", {30.956, 0, 19.050, 0}, Qt::AlignRight, false},
    {"Espécie", 51.064, "ESPECIE", {50.800, 0, 34.396, 0}, Qt::AlignLeft, true},
    {"Documento", 86.519, "DOCUMENTO", {86.519, 0, 20.638, 0}, Qt::AlignLeft, true},
    {"Descrição", 107.950, "DESCRICAO_ERRO", {107.950, 0, 85.461, 0}, Qt::AlignLeft, true},
};

// Makes the layout only; the constructor attaches the rows and the print handler afterwards. The
// caller owns the result.
std::unique_ptr<Report> MontarRelatorio() {
    auto r = std::make_unique<Report>(QStringLiteral("Relatorio"));
    r->page.paper = PageSetup::Paper::A4;
    r->page.orientation = QPageLayout::Portrait;
    r->page.setMargins(6.35, 6.35, 6.35, 19.05);
    r->pipeline().name = QStringLiteral("Q_Relatorio");
    // a workstation without a printer can still print to a file
    r->allowPrintToFile = true;
    r->documentName = QStringLiteral("Inconsistências Contábeis");
    r->defaultFileName = QStringLiteral("InconsistenciasContabeis.pdf");
    const double largura = 202.142;
    const QFont italico = TextElement::arial(9, false, true);

    Band& h = r->pageHeader();
    h.height = 38.1;
    h.addLabel(QStringLiteral("ppLblTitulo"), Box{99.748, 11.377, 97.102, 0},
               QStringLiteral("Relação Inconsistências Contabilização"),
               TextElement::arial(14, true), Qt::AlignRight);
    h.addHorizontalLine(QStringLiteral("ppLine1"), 0.265, 18.256, largura);
    h.addLabel(QStringLiteral("ppLblEmpresa"), Box{0.794, 20.638, 14.023, 0},
               QStringLiteral("Empresa:"), italico);
    // The dash is a placeholder. RelatorioBeforePrint finds this label and pplbPeriodo by name, so
    // a renaming must be made in both places; ppLblEmpresa, with a capital L, is the fixed text
    // beside it.
    h.addLabel(QStringLiteral("pplbEmpresa"), Box{15.610, 20.638, 113.242, 0}, QStringLiteral("-"),
               italico);
    h.addLabel(QStringLiteral("ppLblPeriodo"), Box{2.117, 25.400, 12.700, 0},
               QStringLiteral("Período:"), italico);
    h.addLabel(QStringLiteral("pplbPeriodo"), Box{15.610, 25.400, 67.733, 0}, QStringLiteral("-"),
               italico);
    h.addHorizontalLine(QStringLiteral("ppLine2"), 0, 32.808, largura);
    h.addHorizontalLine(QStringLiteral("ppLine3"), 0, 37.306, largura);

    Band& d = r->detail();
    d.height = 3.704;
    // Lets a row grow beyond the height above when a wrapped field needs more lines.
    d.stretch = true;
    // One kLista row yields both a heading in the page header and a field in the detail band. The
    // field name ends both element names, as in ppLblTitulo_DATA and ppDBT_DATA, which keeps them
    // distinct.
    for (const ColunaLista& c : kLista) {
        const QString campo = QString::fromLatin1(c.campo);
        // The top, 33.338, puts the headings between ppLine2 at 32.808 and ppLine3 at 37.306.
        h.addLabel(QStringLiteral("ppLblTitulo_") + campo, Box{c.esquerdaTitulo, 33.338, 0, 0},
                   QString::fromUtf8(c.titulo), TextElement::arial(8));
        d.addDBText(QStringLiteral("ppDBT_") + campo, campo, c.caixa, TextElement::arial(8),
                    c.alinhamento, QString::fromLatin1(c.formato))
            ->wordWrap = c.variasLinhas;
    }

    Band& f = r->pageFooter();
    f.height = 5.027;
    f.addHorizontalLine(QStringLiteral("ppLine4"), 0, 0, largura);
    f.addLabel(QStringLiteral("ppLblEmissao"), Box{138.377, 0.529, 14.023, 0},
               QStringLiteral("Emissão:"), TextElement::arial(9));
    f.addSystemVariable(QStringLiteral("ppSysData"), SystemVariable::Kind::PrintDate,
                        Box{153.723, 0.529, 16.404, 0}, TextElement::arial(9));
    f.addLabel(QStringLiteral("ppLblPagina"), Box{176.900, 0.529, 7.408, 0},
               QStringLiteral("Pag.:"), TextElement::arial(9));
    // Right edge at 196.850; wide enough for a page number of six digits.
    f.addSystemVariable(QStringLiteral("ppSysPagina"), SystemVariable::Kind::PageNumber,
                        Box{184.850, 0.529, 12.0, 0}, TextElement::arial(9), Qt::AlignRight);
    return r;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setBorderIcons(true, true);
    setClientSize(885, 560);

    ToolButton1 = AddToolDivider(ToolBar1, QStringLiteral("ToolButton1"));
    B_Imprime = AddSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                               QStringLiteral("Imprimir o relatório"), 65);
    B_Imprime->OnClick = Handler(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    Q_Inconsistencia = new plat::db::Query(this, QStringLiteral("Data_Base"));
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql({
        QStringLiteral("SELECT i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) AS descricao"),
        QStringLiteral("  FROM brexo_fis.inconsistencia_contabilizacao i"),
        QStringLiteral(" ORDER BY i.data, i.especie"),
    });
    // Must be set before open() below, or the first opening would pass without the grid's reload
    // and column widths.
    Q_Inconsistencia->onAfterOpen = [this](plat::db::Query*) { Q_InconsistenciaAfterOpen(); };

    cxGrid1 = new plat::dbwidgets::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = cxGrid1->view();
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QVector<plat::dbwidgets::QueryModel::Column> colunas;
    for (const ColunaGrade& c : kColunas) {
        plat::dbwidgets::QueryModel::Column coluna;
        coluna.fieldName = QString::fromLatin1(c.campo);
        // Titles carry accents, so they are decoded as UTF-8; read as Latin-1, the "é" of
        // "Espécie" would become two characters.
        coluna.caption = QString::fromUtf8(c.titulo);
        coluna.headerAlignment = Qt::AlignCenter;
        colunas << coluna;
    }
    cxGrid1->model()->setColumns(colunas);
    cxGrid1->setQuery(Q_Inconsistencia);
    cxGrid1->setFooterCount(colEmpresa, QStringLiteral("Total:,0"));
    // The description takes what the other columns leave.
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Office 2003 look: light blue titles.
    cxGrid1DBTableView1->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { color: black; padding: 2px 4px; border: none;"
        " border-right: 1px solid #9db4d8; border-bottom: 1px solid #6b8cc4;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f5f8fd, stop:1 #c5d7f1); }"));
    SetAlign(cxGrid1, alClient);

    Relatorio = MontarRelatorio();
    // The report reads through the same query as the grid, so both show the same result set and
    // order.
    Relatorio->pipeline().setSource(
        std::make_unique<plat::querysource::QueryRowSource>(Q_Inconsistencia));
    Relatorio->beforePrint = [this] { RelatorioBeforePrint(nullptr); };

    Q_Inconsistencia->open();
}

// Relatorio, being a member, is destroyed before the QWidget base class deletes the window's
// children.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

// Runs after each opening of the query. The reload must come before the widths, which it would
// otherwise undo. Column 0 gets 76; column 5, Descrição, has 0 and is skipped, leaving its width
// to the stretched last section.
void TF_ProcessarContabilizacaoInconsistencia::Q_InconsistenciaAfterOpen() {
    cxGrid1->reload();
    // a model reset gives every column the default width again
    for (int c = 0; c < int(std::size(kColunas)); ++c)
        if (kColunas[c].largura > 0)
            cxGrid1DBTableView1->setColumnWidth(c, kColunas[c].largura);
}

// Both texts are fixed here, so a later print shows the company and date of the window's creation,
// not those of the moment of printing.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    // from today to today, the server's date asked for each end
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // In Qt's format MM is the month and mm the minutes, unlike the report's own mask for the Data
    // column, which writes the month in lower case.
    sPeriodoContabil = DataHoraServidor().toString(formato) + QStringLiteral(" a ") +
                       DataHoraServidor().toString(formato);
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // Set again on every click, so that a device chosen earlier does not carry over.
    Relatorio->deviceType = Report::Device::Printer;
    Relatorio->print();
}

// Called through the report's beforePrint hook. FormCreate must have run by then, or both captions
// would be set to empty strings in place of the dashes.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*) {
    Relatorio->element<Label>(QStringLiteral("pplbEmpresa"))->caption = sEmpresaContabil;
    Relatorio->element<Label>(QStringLiteral("pplbPeriodo"))->caption = sPeriodoContabil;
}
