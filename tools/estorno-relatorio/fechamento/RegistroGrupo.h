#pragma once
// What a group's process hands the close for one kind: the month's figure, the fingerprint of
// its analytic rows, its E111 file and notes, and each document's part. It travels as text on
// the process's standard output, in a versioned format (see RegistroGrupo.cpp), so that a
// close never reads a record written by another version of the tool as if it were its own.
#include "tools/estorno-relatorio/fechamento/LinhasCanonicas.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

struct Figura {
    QString tipo; // "consumo" or "credito"
    plat::report::Decimal valor;
    qint64 linhas = 0;
    QByteArray sha256;
    QString e111; // the file, relative to the month's folder
    QString observacao;
    std::map<QByteArray, Documento> documentos;
    // Read without its documents (see lerRegistro): the record as it came, from which the
    // documents are taken as text when they are written to the database.
    QByteArray registro;
};

QByteArray escreverRegistro(const std::vector<Figura>& figuras);
// Raises plat::Exception for a record that is not whole or not of this version. Without
// documentos, a figure keeps the record's text instead of a map of its documents: a month of
// hundreds of thousands of documents in every group stays text until it is written.
std::vector<Figura> lerRegistro(const QByteArray& texto, const QString& deQuem,
                                bool documentos = true);
// The documents of a kind as the record's text has them ("id, number, kind, series, part,
// rows, sha256", tab between fields, LF after each): the D lines without their first two
// fields.
QByteArray documentosEmTexto(const QByteArray& registro, const QString& tipo);
