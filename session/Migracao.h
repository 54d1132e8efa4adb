#pragma once
// One of the plug-in's numbered migrations: plain SQL that runs once, inside one transaction.
#include <QString>
#include <vector>

struct Migracao {
    int numero = 0;
    QString arquivo; // "0001_ajuste_apuracao.sql"
    QString sql;

    // The migrations this build carries (plugin/sql, compiled in), in order.
    static std::vector<Migracao> doPrograma();
};
