#pragma once
// The report's four computations, kept as SQL files (sql/*.sql) compiled into the library.
#include <QStringList>

namespace Estorno {

// The statement of the computation whose query component is named consulta
// (Relatorio::consulta: Qr_RelatorioSintetico, ...) as lines, for plat::db::Query::setSql:
// the shared building blocks of sql/Blocos.sql, then the computation's own file. Its
// parameters are :CODIGO_EMPRESA and :ANO (numbers) and :MES (text, "00" for the whole year).
// Raises plat::Exception for a name that has no statement.
QStringList linhasConsulta(const char* consulta);

// The block of the month names (nomes_meses: number and name) of the shared building blocks,
// without the comma that goes on to the next, for a statement of its own after WITH.
QStringList linhasNomesMeses();

} // namespace Estorno
