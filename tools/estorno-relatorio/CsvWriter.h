#pragma once
// Writes an open query's rows as CSV: a header with the result column names in order,
// numbers in plain notation with "." and full precision, dates as YYYY-MM-DD HH:MM:SS,
// text as stored (quoted when it holds a comma, quote or line break).
#include <QIODevice>
#include <functional>

namespace plat::db {
class Query;
}

// Returns the number of data rows written.
// aCadaLinha, when given, is called after each row with the rows written so far; it may
// raise to stop.
int escreverCsv(plat::db::Query& query, QIODevice& out,
                const std::function<void(int linhas)>& aCadaLinha = {});
