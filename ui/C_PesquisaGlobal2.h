#pragma once
// TF_PesquisaGlobal2: the look-up dialog with the search button in its search panel;
// no initial ordering, no row count, ROWID shown like any other column.
#include "ui/PesquisaPorColuna.h"

#include <QPointer>

class QPushButton;

class TF_PesquisaGlobal2 : public PesquisaPorColuna {
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // ResultField, DefaultField and DefaultOperator count from 1 ("Contendo" is the first
    // operator here). Returns the value of column ResultField of the chosen row, or a null
    // variant on Cancel or the close box.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    plat::dbwidgets::DBGrid* DBGrid1;
    QPushButton* B_Pesquisa;

    void FormShow() override;
    void Pesquisar1Click() override;
    virtual void B_PesquisaClick();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);
};

extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
