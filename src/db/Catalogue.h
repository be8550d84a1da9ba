#pragma once
// Catalogue look-ups on either engine. Names compare without regard to case.
#include "db/Connection.h"
#include <QSet>
#include <QStringList>

namespace db {

bool tableExists(Connection& c, const QString& table);
// The table's columns in their order (as the engine spells them: lower case on PostgreSQL).
QStringList columns(Connection& c, const QString& table);
bool columnExists(Connection& c, const QString& table, const QString& column);
// Every table of the database.
QStringList tableNames(Connection& c);
// Every column of every table, as "table.column" in lower case, in one read.
QSet<QString> allColumns(Connection& c);
// Whether the connection's login may add tables and columns: on the server only
// the owner of the schema's tables may (the program's own login may not); an
// SQLite file's user always may.
bool mayChangeSchema(Connection& c);

// After rows were loaded with their own numbers into a column the database
// fills: the next number it fills follows `last`. SQLite's counter already
// follows the largest number stored.
void numberingFollows(Connection& c, const QString& table, const QString& column, qint64 last);
// After a bulk load: the server gathers the table's statistics again for its
// query plans. SQLite's plans are left as they were.
void refreshStatistics(Connection& c, const QString& table);

} // namespace db
