#pragma once
// Reading a close's reports from a hot standby: the primary's position and identity taken at
// the start, and, in each group's process, the check that the server read from is a standby
// of that primary's very database, then the wait until it has replayed that position.
#include "platform/db/PgNative.h"

#include <QString>

// Where the primary is: its WAL insert position, system identifier and database (oid and
// name), as one text the close hands its group processes.
QString posicaoDoPrincipal(plat::db::PgConnection* principal);

// On the server read from: refuses (plat::Exception) one that is not in recovery (a primary,
// or a standby promoted since) or that belongs to another system or database; then waits, at
// most segundos, until it has replayed the primary's position.
void esperarReplica(plat::db::PgConnection* leitura, const QString& posicao, int segundos);
