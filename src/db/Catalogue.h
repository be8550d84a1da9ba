#pragma once
// Catalogue look-ups on either engine. Names compare without regard to case.
#include "db/Connection.h"
#include <QStringList>

namespace db {

bool tableExists(Connection& c, const QString& table);
// The table's columns in their order (as the engine spells them: lower case on PostgreSQL).
QStringList columns(Connection& c, const QString& table);
bool columnExists(Connection& c, const QString& table, const QString& column);
// Every table of the database.
QStringList tableNames(Connection& c);

} // namespace db
