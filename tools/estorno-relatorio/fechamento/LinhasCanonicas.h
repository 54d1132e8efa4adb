#pragma once
// A group's month as the close records it: its analytic rows in canonical form (each column as
// the server's text, tab between columns, \N for null, LF after the row, in the report's
// order) with their SHA-256, and each document's part of the month with the SHA-256 of its
// own rows.
#include "platform/report/Decimal.h"
#include "tools/estorno-relatorio/fechamento/Sha256Compacto.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <map>
#include <memory>
#include <vector>

namespace plat::db {
class Query;
}
namespace Estorno {
struct Relatorio;
}

// A document of a group's month as recorded: its part and the SHA-256 of its own rows.
struct Documento {
    QByteArray id, documento, especie, serie;
    plat::report::Decimal parte;
    qint64 linhas = 0;
    QByteArray sha256;
    QByteArray chave() const { return id + '\t' + documento + '\t' + especie + '\t' + serie; }
};

class LinhasCanonicas {
public:
    // The rows of an analytic report: its table says which columns carry the month's figures
    // and which one a document's part.
    explicit LinhasCanonicas(const Estorno::Relatorio& analitico) : m_relatorio(analitico) {}

    // Takes the row the query is on.
    void linha(const plat::db::Query& q);
    qint64 linhas() const { return m_linhas; }
    QByteArray sha256() const { return m_total.result().toHex(); }
    // The documents, taken out one by one (the figures are then gone from here): a month of
    // hundreds of thousands of documents is never held twice.
    std::map<QByteArray, Documento> tomarDocumentos();

private:
    // A document while its rows come; its number, kind and series are in the map's key
    // (Documento::chave), so that a document costs one allocation besides its key.
    struct Aberto {
        Sha256Compacto hash;
        plat::report::Decimal parte;
        qint64 linhas = 0;
    };
    void preparar(const plat::db::Query& q);

    const Estorno::Relatorio& m_relatorio;
    int m_colunas = -1;
    int m_id = -1, m_documento = -1, m_especie = -1, m_serie = -1, m_parte = -1;
    QCryptographicHash m_total{QCryptographicHash::Sha256};
    qint64 m_linhas = 0;
    QByteArray m_linha;
    QByteArray m_linhaDocumento;
    QByteArray m_chave;
    std::vector<bool> m_doDocumento;
    std::map<QByteArray, Aberto> m_documentos;
    // The last row's document: a document's rows mostly come together.
    std::map<QByteArray, Aberto>::iterator m_ultimo = m_documentos.end();
};
