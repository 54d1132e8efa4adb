#pragma once
// Writes an open query's rows as CSV: a header with the result column names in order,
// numbers in plain notation with "." and full precision, dates as YYYY-MM-DD HH:MM:SS,
// text as stored (quoted when it holds a comma, quote or line break).
#include <QIODevice>

namespace plat::db {
class Query;
}

// Returns the number of data rows written.
int escreverCsv(plat::db::Query& query, QIODevice& out);
