#pragma once
// "Relatório de Estornos": the user chooses company, year, month, kind and form; the window
// runs one of four computations on the host's connection and previews or prints its layout.
#include "platform/report/Report.h"
#include "reports/estorno/FechamentoEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "ui/C_Print_Form.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QSpinBox;
class TF_Preview;
namespace plat::db {
class Query;
}
namespace plat::dbwidgets {
class DBLookupComboBox;
class RadioGroup;
} // namespace plat::dbwidgets
namespace Estorno {
struct Relatorio;
}

class TF_REstornoConsumoProprio : public TF_Print_Form {
    Q_OBJECT

public:
    explicit TF_REstornoConsumoProprio(QWidget* owner = nullptr);
    ~TF_REstornoConsumoProprio() override;

    // Shows the window: modeless at once; modal only when the server's clock and the
    // workstation's are at most 0.125 day apart, then waits. The modal window is destroyed
    // when it closes (or is refused).
    void ExibirJanela(bool Modal);

    void FormShow(QObject* Sender) override;
    virtual void RdG_TipoClick(QObject* Sender);
    // Run handler of both B_Visualiza and B_Imprime; Sender tells them apart.
    void B_VisualizaClick(QObject* Sender) override;
    virtual void RB_RelatorioSinteticoBeforePrint(QObject* Sender);
    virtual void RB_RelatorioAnaliticosBeforePrint(QObject* Sender);
    virtual void RB_RelatorioSinteticoEstornoCreditoBeforePrint(QObject* Sender);
    virtual void RB_RelatorioAnaliticosEstornoCreditoBeforePrint(QObject* Sender);

    // True when the two clocks are at most three hours apart (exactly three passes).
    static bool relogiosProximos(const QDateTime& servidor, const QDateTime& local);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    plat::dbwidgets::DBLookupComboBox* DBLookupComboBox1;
    QSpinBox* SpnEdt_Ano_Calendario;
    plat::dbwidgets::DBLookupComboBox* DBLkpC_MEs;
    plat::dbwidgets::RadioGroup* RdG_Tipo;
    plat::dbwidgets::RadioGroup* RdG_Opcoes;
    QLabel* Lbl_InformacaoEstornoCredito;
    // "Atenção: o valor de MM/AAAA mudou desde o fechamento de DD/MM/AAAA", shown only when
    // the month and company of the last run were closed and the run's figure differs.
    QLabel* Lbl_Fechamento;

    plat::db::Query* Q_Empresa;
    plat::db::Query* Qr_Mes;
    plat::db::Query* Qr_RelatorioAnalitico;
    plat::db::Query* Qr_RelatorioAnaliticoEstornoCredito;
    plat::db::Query* Qr_RelatorioSintetico;
    plat::db::Query* Qr_RelatorioSinteticoEstornoCredito;

    std::unique_ptr<plat::report::Report> RB_RelatorioAnaliticos;
    std::unique_ptr<plat::report::Report> RB_RelatorioAnaliticosEstornoCredito;
    std::unique_ptr<plat::report::Report> RB_RelatorioSintetico;
    std::unique_ptr<plat::report::Report> RB_RelatorioSinteticoEstornoCredito;

    // The preview window of the run under way, if any.
    QPointer<TF_Preview> F_Preview;

    // The workstation's clock (tests replace it).
    std::function<QDateTime()> relogioLocal = [] { return QDateTime::currentDateTime(); };

private:
    // The window's query and layout of each report of the table, by form and kind.
    struct Componentes {
        plat::db::Query* consulta = nullptr;
        plat::report::Report* layout = nullptr;
        // The short statement read first (an analytic report), or nullptr.
        plat::db::Query* inicio = nullptr;
        // The statement of the figures read before each part (Relatorio::consultaFiguras).
        plat::db::Query* figuras = nullptr;
    };
    Componentes m_componentes[2][2];

    void montar(const Estorno::Relatorio& relatorio, plat::db::Query*& membroConsulta,
                std::unique_ptr<plat::report::Report>& membroLayout,
                void (TF_REstornoConsumoProprio::*antesDeImprimir)(QObject*));
    plat::db::Query* consulta(const Estorno::Relatorio& relatorio) const;
    plat::report::Report* layout(const Estorno::Relatorio& relatorio) const;
    void preencherCabecalho(const Estorno::Relatorio& relatorio);
    // Read from the server when a report is asked for, before its rows start coming.
    Estorno::Cabecalho m_cabecalho;
    // The close of the month and company being run, if any, and the line it leads to once
    // the run's rows tell the figure.
    struct Fechamento {
        Estorno::FechamentoRegistrado registro;
        const Estorno::Relatorio* relatorio = nullptr;
        int ano = 0;
        QString mes;
    };
    std::optional<Fechamento> m_fechamento;
    void mostrarAvisoDeFechamento();
};

// The report window most recently created by the export.
extern QPointer<TF_REstornoConsumoProprio> F_REstornoConsumoProprio;
