#pragma once
// "Inconsistências Contábeis": the inconsistencies the host's online accounting recorded,
// in a grid and as a printed list. The error window opens it, modally, for one failure.
#include "platform/report/Report.h"
#include "ui/C_Single_Form5.h"

#include <QString>
#include <memory>

class QTableView;

namespace plat::db {
class Query;
}
namespace plat::dbwidgets {
class DBGrid;
}

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT

public:
    // Columns of the grid, in order.
    enum Coluna { colEmpresa, colData, colChave, colEspecie, colDocumento, colDescricao };

    // Opens Q_Inconsistencia, as the window is built.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    // Prints the list on the printer, through the print dialog.
    virtual void B_ImprimeClick(QObject* Sender);
    // Puts the header lines into the list as it starts printing.
    virtual void RelatorioBeforePrint(QObject* Sender);

    QWidget* ToolButton1;
    TSpeedButton* B_Imprime;
    plat::dbwidgets::DBGrid* cxGrid1;
    QTableView* cxGrid1DBTableView1;
    plat::db::Query* Q_Inconsistencia;
    // The list (A4), over the pipeline Q_Relatorio: the grid's rows, whole descriptions.
    std::unique_ptr<plat::report::Report> Relatorio;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

private:
    // The grid follows the query each time it opens.
    void Q_InconsistenciaAfterOpen();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
