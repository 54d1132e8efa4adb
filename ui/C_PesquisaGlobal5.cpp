/*
 * Runs a caller's statement in a modal look-up dialog and returns one value of the row the user
 * settles on. Open adds the optional ordering, runs the query and records in Tag whether the
 * search panel is in use, which FormShow reads to place the focus. Searches from the button or
 * Pesquisar1Click go through B_LocalizaClick, which runs the query with the new condition and then
 * lets escolheSeUnica deal with the result.
 */
#include "ui/C_PesquisaGlobal5.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : PesquisaPorColuna(Pesquisa::OperadoresIniciadoPrimeiro, parent), DBGrid1(grade()) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);

    ToolBar1->addSeparator();
    B_Localiza = novoBotao(QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Starts disabled to match the empty search field; Word_SearchChange switches it from then on.
    B_Localiza->setEnabled(false);
    m_acaoLocaliza = ToolBar1->addWidget(B_Localiza);
    conecta(B_Localiza, [this] { B_LocalizaClick(); });

    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(6, 6, 6, 6);
    linha->addWidget(ComboBox1);
    linha->addWidget(ComboBox2);
    Word_Search->setMinimumWidth(120);
    linha->addWidget(Word_Search, 1);
    linha->addSpacing(4);
    auto* caixas = new QVBoxLayout;
    caixas->setSpacing(0);
    caixas->addWidget(RadioMaiuscula);
    caixas->addWidget(RadioMinuscula);
    caixas->addWidget(RadioIdentico);
    linha->addLayout(caixas);
    corpo()->insertWidget(0, Panel1);

    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](int column) { DBGrid1TitleClick(column); };
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this] { protegido([this] { Word_SearchChange(); }); });

    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
    // Closes the query however Open ends, also by an exception, and after the return value has
    // been read.
    struct Fecha {
        TF_PesquisaGlobal5* janela;
        ~Fecha() { janela->fechaQuery(); }
    } fecha{this};

    // PostgreSQL names every derived table, hence the alias after the closing bracket.
    montaInstrucao(SQL, QStringLiteral("SELECT * FROM ("), QStringLiteral(") T"));
    // The clause follows the alias, so it orders the outer SELECT. A blank OrderField adds
    // nothing.
    if (!OrderField.trimmed().isEmpty())
        Query->sql() << QStringLiteral("ORDER BY ") + Pesquisa::aspas(OrderField.trimmed());
    abreQuery();

    if (Style == pgWordSearch) {
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        preencheColunas();
        // Stays -1 when the statement has no ROWID, and removeColuna receives that value as it is.
        int rowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        // Set while ROWID is still listed, so DefaultField counts it: with ROWID, CODIGO, NOME a 2
        // means CODIGO.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        removeColuna(rowid);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }
    m_acaoLocaliza->setVisible(Style == pgWordSearch); // a tool bar shows its widgets by action

    if (ShowModal() != mrOk)
        return {};
    return valorDaLinhaAtual(ResultField - 1);
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->view()->setFocus();
    }
}

// Hides ROWID in the grid, whatever its letter case, but leaves the field in the query's result,
// so column numbers given by the caller don't shift.
void TF_PesquisaGlobal5::QueryAfterOpen() {
    PesquisaPorColuna::QueryAfterOpen();
    for (int c = 0; c < DBGrid1->model()->columnCount(); ++c)
        if (DBGrid1->model()->fieldName(c).toUpper() == QLatin1String("ROWID"))
            DBGrid1->setColumnVisible(c, false);
}

// The inner braces end the hourglass's life before escolheSeUnica acts on the new rows.
void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        plat::HourglassCursor ampulheta;
        aplicaCondicao();
        abreQuery();
    }
    escolheSeUnica();
}

void TF_PesquisaGlobal5::Pesquisar1Click() {
    B_LocalizaClick();
}

void TF_PesquisaGlobal5::DBGrid1DblClick() {
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    ordenaPorColuna(column);
}

// The text governs the button alone; Pesquisar1Click calls the search directly, even with an empty
// field.
void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}
