/*
 * Shows the rows of a caller's statement in a modal dialog, narrows them by column, operator and
 * typed text, and hands back one value of the chosen row. Open wraps and runs the statement,
 * prepares the search panel for pgWordSearch or hides it, then waits in ShowModal. Meanwhile the
 * button and Pesquisar1Click both end in B_PesquisaClick, which applies the condition and runs the
 * query again. The value is read from the current row before the query is closed.
 */
#include "ui/C_PesquisaGlobal2.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : PesquisaPorColuna(Pesquisa::OperadoresContendoPrimeiro, parent), DBGrid1(grade()) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(705, 440);
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));

    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setAutoDefault(false);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(B_Pesquisa, &QPushButton::clicked, this,
            [this] { protegido([this] { B_PesquisaClick(); }); });

    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(6, 6, 6, 6);
    linha->addWidget(ComboBox1);
    linha->addWidget(ComboBox2);
    Word_Search->setMinimumWidth(196);
    linha->addWidget(Word_Search, 1);
    linha->addWidget(B_Pesquisa);
    linha->addSpacing(8);
    auto* caixas = new QVBoxLayout;
    caixas->setSpacing(0);
    caixas->addWidget(RadioMaiuscula);
    caixas->addWidget(RadioMinuscula);
    caixas->addWidget(RadioIdentico);
    linha->addLayout(caixas);
    corpo()->insertWidget(0, Panel1);

    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](int column) { DBGrid1TitleClick(column); };

    PopupMenu2->actions().first()->setText(QStringLiteral("&Localizar"));
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Panel1, PopupMenu2);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
    // Closes the query on each way out of Open, be it OK, Cancel or an exception. The return value
    // is built before this destructor runs, so valorDaLinhaAtual still has its row.
    struct Fecha {
        TF_PesquisaGlobal2* janela;
        ~Fecha() { janela->fechaQuery(); }
    } fecha{this};

    montaInstrucao(SQL, QStringLiteral("SELECT * FROM ("), QStringLiteral(") T"));
    abreQuery();

    if (Style == pgWordSearch) {
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        preencheColunas();
        // The caller counts from 1 and the box from 0: DefaultField 2 selects entry 1. The columns
        // must be listed first, because an index into an empty box selects nothing.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }
    centraNaTela();
    if (ShowModal() != mrOk)
        return {};
    return valorDaLinhaAtual(ResultField - 1);
}

void TF_PesquisaGlobal2::FormShow() {
    // With any other style Open has hidden Panel1, so the field isn't visible and the focus stays
    // where it is.
    if (Word_Search->isVisible() && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    plat::HourglassCursor ampulheta;
    aplicaCondicao();
    abreQuery();
}

void TF_PesquisaGlobal2::Pesquisar1Click() {
    B_PesquisaClick();
}

void TF_PesquisaGlobal2::DBGrid1DblClick() {
    B_OKClick();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) {
    ordenaPorColuna(column);
}
