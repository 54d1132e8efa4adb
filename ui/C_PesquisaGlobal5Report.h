#pragma once
// TF_PesquisaGlobal5Report: the look-up dialog for report filters. Like TF_PesquisaGlobal5
// it searches the rows of a caller's statement; it can also let the user tick any number
// of rows (a SEL column, kept only in the query's local cache), filter by an active flag
// column (inactive rows drawn red), and it returns a list of texts.
#include "ui/PesquisaPorColuna.h"

#include <QPointer>
#include <memory>

class QCheckBox;

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;     // multi-select: 0-based column returned per ticked row
    QVariant DefaultField = 2;    // 1-based entry of the column list
    QVariant DefaultOperator = 3; // 1-based entry of the operator list ("Contendo")
    QString nomeCampoAtivo;       // active-flag column, upper case, or empty
    pgStyle Style = pgWordSearch; // not consulted: the search panel is always shown
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public PesquisaPorColuna {
public:
    // Grid columns: the check column, nine data columns, the hidden active flag.
    enum { grdColunSelecionado = 0, grdAtivo = 10, ColunasDaGrade = 11 };

    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    // Set by the caller before every Open; back to the defaults after a confirmed use,
    // any other close, or an error.
    TParametrosPesquisa parametrosPesquisa;

    // Single mode: every column of the row under the cursor. Multi-select: every column
    // of a single-row result, else column ResultField of each ticked row in query order.
    // Null on Cancel; errors are swallowed (null, or the list as far as it was filled).
    std::unique_ptr<QStringList> Open();

    plat::dbwidgets::DBGrid* cxGrid1;
    QToolButton* B_Localiza;
    QWidget* Panel3;
    QWidget* Panel4;
    QWidget* Panel5;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QWidget* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;

    void FormCreate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void Pesquisar1Click() override;
    virtual void B_LocalizaClick();
    virtual void Word_SearchChange();
    virtual void chkAtivosClick();
    virtual void chkInativosClick();
    virtual void cxGrid1DBTableView1DblClick();
    virtual void cxGrid1DBTableView1CustomDrawCell(plat::dbwidgets::CustomDrawCell& cell);
    virtual void b_SelecionarTodosClick();
    virtual void b_DesmarcarTodosClick();
    virtual void b_InverterSelecaoClick();

private:
    void ResetaParametros();
    void abreInstrucaoBase();
    void preparaGrade();
    int indiceSel() const;
    bool selecionada(int linha) const;
    enum class Marca { Todos, Nenhum, Inverte };
    void marca(Marca marca);
    bool filtraPorAtividade() const;

    QAction* m_acaoLocaliza;
    bool m_ajustandoSituacoes = false;
};

extern QPointer<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
