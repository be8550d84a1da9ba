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

// Registers NOCASE (folds beyond ASCII), upper, lower, like, soundex and qv_user.
// `auditUser` must outlive the connection.
bool registerSqliteFunctions(sqlite3* handle, const QString* auditUser);

} // namespace db
