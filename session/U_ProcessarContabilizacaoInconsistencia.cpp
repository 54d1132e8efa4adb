/*
 * Lists the rows of brexo_fis.inconsistencia_contabilizacao in a grid with a count in its footer.
 * The constructor builds the toolbar, query and grid, and opens the query as its last step.
 * Opening fires Q_InconsistenciaAfterOpen, which reloads the grid and sets the column widths. The
 * table kColunas drives both the model's columns and those widths. FormCreate fills in the company
 * and period texts from the server.
 */
#include "session/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Query.h"
#include "platform/dbwidgets/DBGrid.h"
#include "session/U_FuncoesServidor.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolBar>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura; // 0: the grid's default width
};

// The order counts: an entry's index is also its column number when the widths are set.
const ColunaGrade kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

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
    // The DESCRICAO column shows the alias descricao, the first 250 characters of descricao_erro;
    // the other columns come from i.*.
    Q_Inconsistencia->setSql({
        QStringLiteral("SELECT i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) AS descricao"),
        QStringLiteral("  FROM brexo_fis.inconsistencia_contabilizacao i"),
        QStringLiteral(" ORDER BY i.data, i.especie"),
    });
    // Must be set before the open() below, or the first load would pass without the reload and the
    // widths.
    Q_Inconsistencia->onAfterOpen = [this](plat::db::Query*) { Q_InconsistenciaAfterOpen(); };

    cxGrid1 = new plat::dbwidgets::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = cxGrid1->view();
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QVector<plat::dbwidgets::QueryModel::Column> colunas;
    for (const ColunaGrade& c : kColunas) {
        plat::dbwidgets::QueryModel::Column coluna;
        coluna.fieldName = QString::fromLatin1(c.campo);
        // Captions hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII.
        coluna.caption = QString::fromUtf8(c.titulo);
        coluna.headerAlignment = Qt::AlignCenter;
        colunas << coluna;
    }
    cxGrid1->model()->setColumns(colunas);
    cxGrid1->setQuery(Q_Inconsistencia);
    cxGrid1->setFooterCount(colEmpresa, QStringLiteral("Total:,0"));
    // The description takes what the other columns leave.
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    SetAlign(cxGrid1, alClient);

    // Comes last, once the columns, the grid's query and the hook are in place.
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::Q_InconsistenciaAfterOpen() {
    cxGrid1->reload();
    // a model reset gives every column the default width again
    for (int c = 0; c < int(std::size(kColunas)); ++c)
        if (kColunas[c].largura > 0)
            cxGrid1DBTableView1->setColumnWidth(c, kColunas[c].largura);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    // For a company code of zero or less the name comes back as "<Todas>".
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    // from today to today, the server's date asked for each end
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The " a " is joined on outside the format, where Qt would read the letter as its am/pm mark.
    sPeriodoContabil = DataHoraServidor().toString(formato) + QStringLiteral(" a ") +
                       DataHoraServidor().toString(formato);
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {}
