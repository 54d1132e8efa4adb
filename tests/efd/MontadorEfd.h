#pragma once
// EFD ICMS/IPI files for the tests, built from their parts with every counter right: the
// opening 0000, blocks 0, C and E as given, E110 worked out from the E111 lines (the tests'
// own plain reading of the rules), the E116 obligations, and Bloco 9 counted.
#include <QByteArray>
#include <QDate>
#include <utility>
#include <vector>

struct MontadorEfd {
    QByteArray cnpj = "11222333000181";
    QByteArray uf = "SP";
    QByteArray nome = "Ind\xfastria de Alimentos S\xe3o Jo\xe3o Ltda.";
    QDate inicio{2026, 3, 1};
    QDate fim{2026, 3, 31};
    std::vector<QByteArray> bloco0; // between 0001 and 0990: 0150, 0200...
    std::vector<QByteArray> blocoC; // between C001 and C990
    // E110 in cents: the figures that do not come from the E111 lines.
    qint64 debitos = 0, ajDebitos = 0, creditos = 0, ajCreditos = 0, saldoAnterior = 0;
    std::vector<QByteArray> ajustes; // E111 lines with their E112 and E113, after E110
    // The E116 obligations (COD_OR, VL_OR); by default one of code 000 for 13 + 15, when
    // that is not zero.
    bool e116Automatico = true;
    std::vector<std::pair<QByteArray, qint64>> e116;

    // E110's fields 02 to 15 as the file gets them (index = field number).
    std::vector<qint64> e110() const;
    // The file's lines, without their ends.
    std::vector<QByteArray> linhas() const;
};

// The lines with their ends, the last one with or without.
QByteArray juntar(const std::vector<QByteArray>& linhas, const QByteArray& fim = "\r\n",
                  bool fimNaUltima = true);
// A file's lines with their ends.
std::vector<QByteArray> linhasComFim(const QByteArray& arquivo);
// The register of a line ("E110").
QByteArray registroDe(const QByteArray& linha);
// A valid NF-e access key for the numbers given (its check digit worked out).
QByteArray chaveNfe(const QByteArray& cnpj, int modelo, int serie, qint64 numero, QDate emissao);
// Cents as the file writes them.
QByteArray valorEfd(qint64 centavos);
