#pragma once
// TF_PesquisaGlobal: the look-up dialog that runs the caller's own statement (put into its
// Query before Open). In word-search mode the statement compares its search column with
// the parameter :WordSearch, bound from the typed text by the chosen search mode. A title
// click toggles the ordering of the caller's statement.
#include "ui/JanelaPesquisa.h"

#include <QPointer>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TF_PesquisaGlobal : public JanelaPesquisa {
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // Set by the caller before Open.
    int ResultField = 1; // 1-based column returned by Open
    bool WordSearch = false;
    // Every column of the last confirmed row.
    QVector<QVariant> Results;

    // Runs the statement in Query; after OK the value of column ResultField of the chosen
    // row (all its columns go to Results), else a null variant.
    QVariant Open();
    // Element index (1-based) of Results.
    QVariant GetResults(int index) const;

    plat::dbwidgets::DBGrid* DBGrid1;
    QWidget* Panel1;
    QLabel* Label1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Word_Search;
    QPushButton* B_Pesquisa;
    QAction* Pesquisar2;

    void FormShow() override;
    void Pesquisar1Click() override;
    virtual void Pesquisar2Click();
    virtual void B_PesquisaClick();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);

private:
    void ligaParametro();
};

// The toggling title sort of a grid over a query: ascending, descending, ascending...; an
// ordering the caller wrote by exactly that column is removed by the first click. When
// the new statement fails: "Erro no filtro!", the previous statement runs again, and the
// action ends silently.
void OrdenaGridPeloTitulo(plat::dbwidgets::DBGrid* grid, int column);

extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
