#pragma once
// Functions and collations registered on every SQLite connection so that text
// compares, folds and sounds the same as on PostgreSQL.
#include <QString>

struct sqlite3;

namespace db {

// Registers NOCASE (folds beyond ASCII), upper, lower, like, soundex and qv_user.
// `auditUser` must outlive the connection.
bool registerSqliteFunctions(sqlite3* handle, const QString* auditUser);

} // namespace db
