#pragma once
// A spreadsheet as a real reader (openpyxl, through tests/support/ler_planilha.py) sees it,
// and the comparison of its first sheet with a CSV file of the same rows.
#include <QList>
#include <QString>
#include <QStringList>

struct Celula {
    char tipo = 0; // 'n' number, 'd' date, 's' text, 'b' boolean, 0 empty
    double numero = 0;
    QString texto; // text, or a date as "yyyy-MM-dd HH:mm:ss"
    QString formato;
};

struct Folha {
    QString nome;
    QString congelado; // the first cell below and right of the frozen panes ("A2")
    QString filtro;    // the filter's range ("A1:I13")
    QList<QList<Celula>> linhas;
};

// Reads every sheet; raises std::runtime_error when the reader fails.
QList<Folha> lerPlanilha(const QString& arquivo);

// Rows of a CSV file as the batch tool writes it (quoted fields, CR LF).
QList<QStringList> lerCsv(const QString& arquivo);

// Where the sheet's cells differ from the CSV's: numbers must be numbers equal to the CSV's
// exact decimal within the precision of a spreadsheet number (a relative 1e-15: its 15
// significant digits), dates dates of the same wall-clock time, texts the same text, an
// empty field an empty cell. Empty when they agree.
QStringList diferencas(const Folha& folha, const QList<QStringList>& csv);
