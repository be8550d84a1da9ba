#pragma once
// Functions and collations registered on every SQLite connection so that text
// compares, folds and sounds the same as on PostgreSQL.
#include <QString>

struct sqlite3;

namespace db {

// Switches off the library's count of the memory it holds, before its first
// connection: with the count on, every allocation of every connection takes
// one lock, and a read beside another (the surveillance Start's) waits on it
// for each text it hands over. Nothing here asks for the count.
void tuneSqliteLibrary();

// The collation of every case-blind text column on SQLite: case folded beyond
// ASCII. It has a name of its own, not NOCASE (which SQLite's own tools take
// as ASCII only): a tool without it refuses to check, rebuild or write the
// file's text indexes instead of reordering them by another rule, which would
// hide rows from the program's look-ups.
inline constexpr const char* TextCollation = "QV_NOCASE";

// Registers the text collation, upper, lower, like, soundex and qv_user, and
// the same folding as NOCASE for files made before the collation had its own
// name (the upkeep brings them over: db::schema::bringTextCollationOver).
// `auditUser` must outlive the connection.
bool registerSqliteFunctions(sqlite3* handle, const QString* auditUser);

} // namespace db
