#pragma once
// The error logger: one ErrorLog row per module, procedure, line, program name
// and version, counting repeats. It never raises. Called while a transaction is
// open on the working connection, it writes the row once that transaction has
// ended, so a rollback does not take the row away. A row that cannot be written
// (no connection, a start-up that refused the database, a read-only database)
// is kept in a file of the user's data folder and written once the database
// takes it again; so is the row of a failure to wait for a record another
// workstation holds, which would otherwise wait as long again.
//
// A failure of the database itself (the connection lost, the database read-only,
// damaged or its disk full, a record held too long by another workstation) is
// also shown to the user with its cause: once, not at every failing action.
#include <QString>

namespace qv {

void LogError(const QString& ModuleName, const QString& ProcedureName, int ErrorLineNumber,
              const QString& ErrorDescription, const QString& SQLStatement = {}, const QString& EventDesc = {}) noexcept;

// The description of the last error this program logged, as logged (the load
// test's workstations give it as the reason a save they report failed).
QString LastErrorDescription();
// How many errors this program has logged since it started: a command that runs
// trapped steps (setup's upkeep) tells by it whether one of them failed.
int LoggedErrorCount();

// Routes the database layer's own reports (RecClose) to LogError, and writes the
// kept rows when a lost connection comes back.
void installErrorLogger();

// Writes the rows kept while the database could not take them; the start-up
// calls it once connected. A row is kept with the site it came from (its engine,
// server and database, or its file) and goes only into that site's database: the
// user's next program may log to another site, on another server. A row kept
// before any database was named goes into the next one.
void WriteKeptErrors() noexcept;
// The file they are kept in.
QString KeptErrorsFile();

// What kind of database failure a logged description tells of; None for the
// ordinary failures of one statement or action.
// FileGone: the embedded database file was removed or replaced while open; it
// is told at every save it refuses, not once.
enum class DatabaseFault { None, ConnectionLost, ReadOnly, DiskFull, Damaged, LockWait, FileGone };
DatabaseFault ClassifyDatabaseFault(const QString& description);

} // namespace qv
