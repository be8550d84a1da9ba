/*
 * Records errors in the working site's ErrorLog table. installErrorLogger() makes LogError() the
 * database layer's error sink, so errors passed to that sink and direct calls end in the same
 * table.
 */
#include "frame/modErrorHandler.h"
#include "db/ErrorSink.h"
#include "db/Sql.h"
#include "frame/AppInfo.h"
#include "frame/Globals.h"

namespace qv {

// Every exception ends in the catch, since one escaping a noexcept function would terminate the
// program.
void LogError(const QString& ModuleName, const QString& ProcedureName, int ErrorLineNumber,
              const QString& ErrorDescription, const QString& SQLStatement, const QString& EventDesc) noexcept
{
    try {
        db::Connection& c = db::Cnxn(0);
        if (!c.isOpen())
            return;
        QString description = ErrorDescription;
        // The longer prefix goes first; the shorter one would otherwise match inside it and leave
        // "[SQL][SQL Server]".
        description.replace(QStringLiteral("[Microsoft][ODBC SQL Server Driver][SQL Server]"), QStringLiteral("[MSSQL]"));
        description.replace(QStringLiteral("[Microsoft][ODBC SQL Server Driver]"), QStringLiteral("[SQL]"));
        // A first error inserts a row with counter 1; the same place in the same version then
        // updates it to 2. Eventdesc and eMailed keep their first values.
        const QString sql = QStringLiteral(
            "INSERT INTO ErrorLog (ModuleName, ProcedureName, ErrorLineNumber, SQLStatement, ErrorDescription, UserName, "
            "MachineName, Eventdesc, AppName, AppVersion, EventCounter, eMailed) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0) "
            "ON CONFLICT (ModuleName, ProcedureName, ErrorLineNumber, AppName, AppVersion) DO UPDATE SET "
            "SQLStatement = excluded.SQLStatement, ErrorDescription = excluded.ErrorDescription, "
            "MachineName = excluded.MachineName, DateTime = %1, UserName = excluded.UserName, "
            "EventCounter = COALESCE(ErrorLog.EventCounter, 0) + 1").arg(c.dialect().now());
        db::exec(c, sql,
                 {ModuleName, ProcedureName, ErrorLineNumber, SQLStatement, description, UserName, machineName(),
                  EventDesc, appName(), appVersionText()});
    } catch (...) {
        // Nothing is recorded and nothing is reported.
    }
}

void installErrorLogger()
{
    db::setErrorSink([](const QString& m, const QString& p, int line, const QString& d, const QString& sql) {
        LogError(m, p, line, d, sql);
    });
}

} // namespace qv
