#pragma once
// The report's four computations, kept as SQL files (sql/*.sql) compiled into the library.
#include <QStringList>

namespace Estorno {

enum class Consulta { Sintetico, Analitico, SinteticoEstornoCredito, AnaliticoEstornoCredito };

// The statement of a computation as lines (the shared building blocks of sql/Blocos.sql, then
// the computation's own file), for plat::db::Query::setSql. Its parameters are
// :CODIGO_EMPRESA and :ANO (numbers) and :MES (text, "00" for the whole year).
QStringList linhasConsulta(Consulta consulta);

// The query component's name of a computation (Qr_RelatorioSintetico, ...), which is also
// the name of its file.
QString nomeConsulta(Consulta consulta);

} // namespace Estorno
