#pragma once
// What the host database promises the plug-in: objects and the columns it reads. Every
// statement the library runs on the host reads only what this list names; the tests build a
// host of exactly these columns from it, and the database check compares a host with it.
#include <QString>
#include <QStringList>

#include <vector>

namespace ContratoHost {

enum class Tipo { Tabela, Visao, Funcao };

struct Objeto {
    QString nome; // "schema.nome", lower case, e.g. "brexo_fis.v_nota_saida_icms"
    Tipo tipo;
    QStringList colunas; // the columns the plug-in reads (empty for a function)
    QString argumentos; // a function's argument types, e.g. "numeric, numeric, text, numeric, text"
};

const std::vector<Objeto>& objetos();

} // namespace ContratoHost
