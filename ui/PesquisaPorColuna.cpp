/*
 * Searches and sorts a grid by a column the user picks, by editing the lines of one statement.
 * montaInstrucao lays the statement down with an anchor line each for condition and ordering;
 * aplicaCondicao and ordenaPorColuna later rework those parts in the current lines, so
 * montaInstrucao has to come first. Only ordenaPorColuna opens the query itself; after
 * aplicaCondicao that is left to the caller.
 */
#include "ui/PesquisaPorColuna.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>

PesquisaPorColuna::PesquisaPorColuna(const QStringList& operadores, QWidget* parent)
    : JanelaPesquisa(parent) {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(false);
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setEditable(false);
    ComboBox2->setMinimumWidth(81);
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox2->addItems(operadores);
    Word_Search = new QLineEdit(Panel1);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    // The three buttons share Panel1 as parent, so Qt keeps them exclusive and this one starts as
    // the choice.
    RadioMaiuscula->setChecked(true);

    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    conecta(Localizar1, [this] { Localizar1Click(); });
}

Pesquisa::Predicado PesquisaPorColuna::Predicado(const QString& operador,
                                                 const QString& valor) const {
    return Pesquisa::predicado(operador, valor);
}

void PesquisaPorColuna::montaInstrucao(const QString& sql, const QString& abre,
                                       const QString& fecha) {
    fechaQuery();
    QStringList linhas;
    // The where anchor follows fecha, so the condition lands outside whatever abre and fecha wrap
    // around sql.
    linhas << abre << sql << fecha << Pesquisa::AncoraWhere << Pesquisa::AncoraOrderBy;
    Query->setSql(linhas);
}

void PesquisaPorColuna::preencheColunas() {
    ComboBox1->clear();
    // The list shows the field name but carries the server's name as item data, which is what
    // aplicaCondicao reads.
    for (int i = 0; i < Query->fieldCount(); ++i)
        ComboBox1->addItem(Query->fieldNames().at(i), Query->serverFieldName(i));
}

void PesquisaPorColuna::removeColuna(int indice) {
    if (indice < 0)
        return;
    // Removing the current item makes Qt select a neighbour; the choice is cleared instead, and
    // aplicaCondicao then passes an empty column name.
    const bool escolhida = ComboBox1->currentIndex() == indice;
    ComboBox1->removeItem(indice);
    if (escolhida)
        ComboBox1->setCurrentIndex(-1);
}

Pesquisa::Caixa PesquisaPorColuna::caixa() const {
    if (RadioMaiuscula->isChecked())
        return Pesquisa::Caixa::Maiusculas;
    if (RadioMinuscula->isChecked())
        return Pesquisa::Caixa::Minusculas;
    return Pesquisa::Caixa::Identico;
}

void PesquisaPorColuna::aplicaCondicao() {
    // Only a name from the open query's own column list reaches the statement.
    const QString coluna =
        ComboBox1->currentIndex() >= 0 ? ComboBox1->currentData().toString() : QString();
    const Pesquisa::Condicao c =
        Pesquisa::condicao(coluna, ComboBox2->currentText(), caixa(), Word_Search->text());
    QStringList linhas = Query->sql();
    Pesquisa::insereCondicao(linhas, c.linha);
    Query->setSql(linhas);
    // Looked up only after setSql, once the statement that uses the parameter is in place.
    plat::db::Param& p = Query->paramByName(Pesquisa::ParametroValor);
    if (c.valor.isNull())
        p.clear();
    else
        p.setAsString(c.valor.toString());
}

void PesquisaPorColuna::Localizar1Click() {
    Pesquisar1Click();
    grade()->view()->setFocus();
}

// No rows: nothing happens. One row: it is accepted as if OK had been clicked. Two or more: the
// cursor goes to the first row and Abort ends the running handler, so what the caller has after
// this call is skipped.
void PesquisaPorColuna::escolheSeUnica() {
    const int linhas = Query->recordCount();
    if (linhas >= 2) {
        Query->first();
        grade()->setCurrentRow(0);
        plat::Abort();
    }
    if (linhas == 1)
        B_OKClick();
}

void PesquisaPorColuna::ordenaPorColuna(int coluna) {
    const QString nome = grade()->model()->fieldName(coluna);
    if (nome.isEmpty())
        return;
    plat::HourglassCursor ampulheta;
    // Starts from the current lines, so a condition already inserted survives the new ordering.
    QStringList linhas = Query->sql();
    Pesquisa::substituiOrdenacao(linhas, nome);
    Query->setSql(linhas);
    abreQuery();
}
