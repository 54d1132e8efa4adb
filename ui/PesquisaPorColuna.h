#pragma once
// The search by a chosen column of the result (column list, operator list, search text,
// case mode) and the ascending sort by a column title, shared by the dialogs that wrap
// the caller's statement as a derived table between the anchor lines.
#include "ui/JanelaPesquisa.h"
#include "ui/PesquisaSql.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class PesquisaPorColuna : public JanelaPesquisa {
public:
    PesquisaPorColuna(const QStringList& operadores, QWidget* parent = nullptr);

    QWidget* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QAction* Localizar1;

    // The condition text that follows the column expression, and the value it binds.
    Pesquisa::Predicado Predicado(const QString& operador, const QString& valor) const;

    // Enter in the search text: searches, then moves to the grid.
    virtual void Localizar1Click();

protected:
    // The statement lines 0 to 4 around the caller's statement.
    void montaInstrucao(const QString& sql, const QString& abre, const QString& fecha);
    // Fills the column list with the open query's columns (shown upper-cased, like the
    // grid's titles; the server's own name is kept for quoting).
    void preencheColunas();
    // Removes an entry; when it was the chosen one, nothing stays chosen.
    void removeColuna(int indice);
    Pesquisa::Caixa caixa() const;
    // Steps shared by every search: the condition between the anchors, the value bound.
    void aplicaCondicao();
    // The ascending sort by the clicked column, kept by later searches.
    void ordenaPorColuna(int coluna);
    // After a search of the dialogs that pick for the user: one row found is the answer;
    // with two or more the first becomes current and the handler stops there.
    void escolheSeUnica();
};
