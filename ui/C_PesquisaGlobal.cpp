/*
 * A modal search window that runs a query, lets the user pick a row and returns one of its fields.
 * Open shows the window; FormShow binds the pattern and opens the query; each later search binds
 * again, closes and reopens. On OK the whole current row is copied to Results before the query is
 * closed, so GetResults works afterwards. OrdenaGridPeloTitulo reorders a grid by rewriting its
 * query's statement, and takes any DBGrid.
 */
#include "ui/C_PesquisaGlobal.h"

#include "ui/PesquisaSql.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

// A QPointer, so it turns null by itself when the window is destroyed.
QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : JanelaPesquisa(parent), DBGrid1(grade()) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFixedSize(426, 336);
    setSizeGripEnabled(false);
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));

    Panel1 = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setToolTip(
        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setToolTip(
        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search = new QLineEdit(Panel1);
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    // Otherwise Enter in the dialog could click this button; Return is the shortcut of Pesquisar2,
    // which also moves the focus to the grid.
    B_Pesquisa->setAutoDefault(false);
    connect(B_Pesquisa, &QPushButton::clicked, this,
            [this] { protegido([this] { B_PesquisaClick(); }); });

    auto* painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(6, 4, 6, 4);
    painel->setSpacing(2);
    auto* modos = new QHBoxLayout;
    modos->addWidget(Label1);
    modos->addWidget(RadioButton1);
    modos->addWidget(RadioButton2);
    modos->addWidget(RadioButton3);
    modos->addStretch(1);
    painel->addLayout(modos);
    auto* busca = new QHBoxLayout;
    busca->addWidget(Word_Search, 1);
    busca->addWidget(B_Pesquisa);
    painel->addLayout(busca);
    // Position 0 puts the search panel above what the base window already placed in its body.
    corpo()->insertWidget(0, Panel1);

    DBGrid1->onDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->onTitleClick = [this](int column) { DBGrid1TitleClick(column); };

    Pesquisar2 = PopupMenu2->addAction(QStringLiteral("&Localizar"));
    Pesquisar2->setShortcut(QKeySequence(Qt::Key_Return));
    conecta(Pesquisar2, [this] { Pesquisar2Click(); });
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Panel1, PopupMenu2);
}

// Returns the chosen row's field ResultField, counted from 1, or an invalid QVariant when the
// window is not closed with OK. Results is then left as it was.
QVariant TF_PesquisaGlobal::Open() {
    // Closes the query on every way out, exceptions included. The returned value is computed
    // before this destructor runs, while the row can still be read.
    struct Fecha {
        TF_PesquisaGlobal* janela;
        ~Fecha() { janela->fechaQuery(); }
    } fecha{this};

    centraNaTela();
    if (ShowModal() != mrOk)
        return {};
    QVector<QVariant> linha(Query->active() ? Query->fieldCount() : 0);
    for (int i = 0; i < linha.size(); ++i)
        linha[i] = valorDaLinhaAtual(i);
    Results = linha;
    return valorDaLinhaAtual(ResultField - 1);
}

// Counts from 1, like ResultField: index 1 is the first field. Before a row has been accepted
// every index is refused.
QVariant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > Results.size())
        throw plat::Exception(
            QStringLiteral("GetResults: índice %1 fora de 1 a %2").arg(index).arg(Results.size()));
    return Results.at(index - 1);
}

// The parameter is bound before the query opens and only when WordSearch is set; without it the
// panel is hidden and the focus goes to the grid, once the rows are there.
void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus();
        ligaParametro();
    } else {
        Panel1->setVisible(false);
    }
    fechaQuery();
    abreQuery();
    if (!WordSearch)
        DBGrid1->view()->setFocus();
}

// Builds the pattern in upper case and without outer spaces: " silva " gives "%SILVA%", "SILVA%"
// or "%SILVA" by the chosen mode. An empty text gives "%%" or "%".
void TF_PesquisaGlobal::ligaParametro() {
    const QString texto = Word_Search->text().toUpper().trimmed();
    QString padrao;
    if (RadioButton2->isChecked())
        padrao = texto + QLatin1Char('%');
    else if (RadioButton3->isChecked())
        padrao = QLatin1Char('%') + texto;
    else
        padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao);
}

// The new pattern takes effect only because the query is closed and opened again.
void TF_PesquisaGlobal::B_PesquisaClick() {
    plat::HourglassCursor ampulheta;
    ligaParametro();
    fechaQuery();
    abreQuery();
}

void TF_PesquisaGlobal::Pesquisar1Click() {
    B_PesquisaClick();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
    B_PesquisaClick();
    DBGrid1->view()->setFocus();
}

void TF_PesquisaGlobal::DBGrid1DblClick() {
    B_OKClick();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
    OrdenaGridPeloTitulo(DBGrid1, column);
}

// Does nothing for a column with no field name. The former statement is kept so that a failed
// reordering can be undone.
void OrdenaGridPeloTitulo(plat::dbwidgets::DBGrid* grid, int column) {
    plat::db::Query* query = grid->query();
    const QString nome = grid->model()->fieldName(column);
    if (!query || nome.isEmpty())
        return;
    plat::HourglassCursor ampulheta;
    // The query keeps its bound parameters across a change of statement.
    const QStringList anterior = query->sql();
    query->setSql({Pesquisa::ordenacaoAlternada(anterior, nome)});
    try {
        query->open();
    } catch (const plat::Exception&) {
        // Reloaded before the message, so that the grid does not go on showing rows of the former
        // result while the box is open.
        grid->reload();
        plat::Application::messageBox(QStringLiteral("Erro no filtro!"), QStringLiteral("Erro"),
                                      QMessageBox::Critical);
        // The former statement is put back and its rows shown before Abort, which ends the action
        // and keeps the reload below from running.
        query->setSql(anterior);
        query->open();
        grid->reload();
        plat::Abort();
    }
    grid->reload();
}
