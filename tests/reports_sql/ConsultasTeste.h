#pragma once
// A fresh host database with the report's connection ("Data_Base") and the means to run a
// computation exactly as the report window binds it, and to read its rows as text.
#include "platform/db/Database.h"
#include "reports/estorno/ConsultasEstorno.h"
#include "reports/estorno/LayoutsEstorno.h"
#include "tests/support/PgTestDatabase.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <optional>

// The four computations, as the report's table holds them.
inline const Estorno::Relatorio& kSintetico =
    Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::ConsumoProprio);
inline const Estorno::Relatorio& kAnalitico =
    Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::ConsumoProprio);
inline const Estorno::Relatorio& kSinteticoCredito =
    Estorno::relatorio(Estorno::Forma::Sintetico, Estorno::Tipo::EstornoCredito);
inline const Estorno::Relatorio& kAnaliticoCredito =
    Estorno::relatorio(Estorno::Forma::Analitico, Estorno::Tipo::EstornoCredito);

// The rows of a result as text: numbers as the server wrote them, dates as
// "yyyy-MM-dd HH:mm:ss", null as "NULL".
struct Tabela {
    QStringList colunas;
    QList<QStringList> linhas;

    int coluna(const QString& nome) const;
    QString valor(int linha, const QString& coluna) const;
    // The rows whose column has the given value.
    QList<int> linhasCom(const QString& coluna, const QString& valor) const;
};

// Makes the host database a host that keeps only what the plug-in's contract lists
// (ContratoHost): every table and view of the list becomes a plain table of exactly the
// listed columns, with the rows it had (no ids, keys or indexes; a view's rows as a table's),
// and every other table of the host's data schemas goes, the plug-in's own too; then every
// migration of the plug-in runs there, as on another maker's host (its rows of E111 codes
// are gone). Run as the database owner, after the data are loaded.
void reduzirAoContrato(const PgTestDatabase& pg);

// A decimal text without trailing zeros ("12.50" and "12.5" are the same number).
QString numeroCanonico(const QString& texto);

// Checks the named columns of one row; numbers compare as numbers.
void esperarLinha(const Tabela& t, int linha, const std::map<QString, QString>& esperado,
                  const std::string& contexto);

class ConsultasTeste : public ::testing::Test {
protected:
    PgTestDatabase pg;
    plat::db::Database db;

    ConsultasTeste();
    ~ConsultasTeste() override;

    // Statements run by the database owner (fixtures, replaced host functions).
    void admin(const QString& sql) const { pg.execAdmin(sql); }
    // An SQL file of the test folder, run by the database owner.
    void carregar(const QString& arquivo) const;

    // Runs a statement as the report window does: CODIGO_EMPRESA and ANO bound as
    // floating-point numbers, MES as text (no value: a null key).
    // With figuras, the statement of the figures it takes, read first (PartFigures).
    Tabela executar(const QStringList& linhas, double empresa, const std::optional<QString>& mes,
                    double ano = 2026, const QStringList& figuras = {}) const;
    Tabela executar(const Estorno::Relatorio& relatorio, double empresa,
                    const std::optional<QString>& mes, double ano = 2026) const {
        return executar(Estorno::linhasConsulta(relatorio.consulta), empresa, mes, ano,
                        relatorio.consultaFiguras
                            ? Estorno::linhasConsulta(relatorio.consultaFiguras)
                            : QStringList());
    }
    // Name and server type of every result column, in order ("MES text", ...).
    QStringList colunasETipos(const Estorno::Relatorio& relatorio) const;
};
