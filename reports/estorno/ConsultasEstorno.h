#pragma once
// The report's four computations, kept as SQL files (sql/*.sql) compiled into the library.
//
// Each file is one statement whose WITH list names, in order, the building blocks it uses:
// a line "-- @bloco nome" stands for the file sql/blocos/nome.sql, one or more elements of
// the list (each with a comment saying which rule it carries, written there and nowhere
// else); "-- @bloco nome," when the list goes on after it. Most blocks are NOT
// MATERIALIZED: the server folds the chosen span into the scans of the document lines,
// which may then run in parallel.
#include <QStringList>

namespace Estorno {

// The statement of the computation whose query component is named consulta
// (Relatorio::consulta: Qr_RelatorioSintetico, ...) as lines, for plat::db::Query::setSql,
// with its blocks in place. Its parameters are :CODIGO_EMPRESA and :ANO (numbers) and :MES
// (text, "00" for the whole year). Raises plat::Exception for a name that has no statement
// or a block that is not in the library.
QStringList linhasConsulta(const char* consulta);

// The block of the month names (nomes_meses: number and name), for a statement of its own
// after WITH.
QStringList linhasNomesMeses();

} // namespace Estorno
