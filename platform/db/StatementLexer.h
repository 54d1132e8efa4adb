#pragma once
// Reads a statement's text as PostgreSQL does, before it goes to the server: comments are
// stripped (the driver would take a ":x" in one for a placeholder), quoted text, quoted names
// and dollar-quoted text pass unchanged, "::" casts, ":=" and array slices ("[1:2]") stay as
// written, and each ":NAME" becomes a placeholder.
#include <QString>
#include <QStringList>

namespace plat::db {

struct LexedStatement {
    QString text;            // placeholders as '?'
    QString numbered;        // placeholders as $1, $2, ... as the server takes them
    QStringList occurrences; // upper-case name of each placeholder, in order
};

LexedStatement lexStatement(const QString& statement);

} // namespace plat::db
