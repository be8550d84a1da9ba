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

// Why an SQLite file could not be read: another connection held it past the
// lock wait (a workstation starting, a program holding it), its pages are
// damaged or it is not a database, or anything else (no right to read it...).
enum class SqliteFailure { None, Busy, Damaged, Other };
// The failure named by SQLite's code of a refused statement (SqlError::code()).
SqliteFailure sqliteFailureOf(const QString& code);

// An SQLite file as it is on disk, read without writing to it (no journal mode
// set, no file of its own made beside it): its tables, or why they could not be
// read, and what a quick check of its pages found. A file another connection
// holds is waited for as a statement waits (lockWaitMs).
struct SqliteFileLook {
    bool read = false;       // the catalogue was read
    QString error;           // SQLite's words when it was not
    SqliteFailure failure = SqliteFailure::None; // and what they mean
    QStringList tables;      // its tables, SQLite's own aside
    QSet<QString> columns;   // their columns, as "table.column" in lower case
    QStringList marks;       // the names in its mark (db::schema::MarkTable), if it has one
    QString damage;          // the quick check's first finding; empty when none
    bool checked = false;    // the quick check ran to its end
};
// The quick check is given about `quickCheckMs` and skipped when it needs more
// (a large file): then `checked` is false and no damage is reported.
SqliteFileLook lookIntoSqliteFile(const QString& path, int quickCheckMs);

// After rows were loaded with their own numbers into a column the database
// fills: the next number it fills follows `last`. SQLite's counter already
// follows the largest number stored.
void numberingFollows(Connection& c, const QString& table, const QString& column, qint64 last);
// After a bulk load: the server gathers the table's statistics again for its
// query plans. SQLite's plans are left as they were.
void refreshStatistics(Connection& c, const QString& table);

} // namespace db
