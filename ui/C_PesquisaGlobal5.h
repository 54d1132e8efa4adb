#pragma once
// TF_PesquisaGlobal5: the modal look-up dialog of the library. Shows the rows of a
// caller's statement, searches them by column, operator and case mode, sorts them by a
// column title, and returns one column of the chosen row.
#include "ui/PesquisaPorColuna.h"

#include <QPointer>

class TF_PesquisaGlobal5 : public PesquisaPorColuna {
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // ResultField, DefaultField and DefaultOperator count from 1. Returns the value of
    // column ResultField of the chosen row, or a null variant on Cancel or the close box.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);

    plat::dbwidgets::DBGrid* DBGrid1;
    QToolButton* B_Localiza;

    void FormShow() override;
    void QueryAfterOpen() override;
    void Pesquisar1Click() override;
    virtual void B_LocalizaClick();
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);
    virtual void Word_SearchChange();

private:
    QAction* m_acaoLocaliza;
};

extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
