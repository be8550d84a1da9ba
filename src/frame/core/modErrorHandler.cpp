#include "frame/core/modErrorHandler.h"
#include "db/ErrorSink.h"
#include "db/Sql.h"
#include "frame/core/AppInfo.h"
#include "frame/core/Globals.h"

namespace qv {

namespace {

// One occurrence, as it was when it happened.
struct Occurrence {
    QString module, procedure, sql, description, user, machine, eventDesc, app, version;
    int line = 0;
};

void writeRow(const Occurrence& o) noexcept
{
    try {
        db::Connection& c = db::Cnxn(0);
        if (!c.isOpen())
            return;
        const QString sql = QStringLiteral(
            "INSERT INTO ErrorLog (ModuleName, ProcedureName, ErrorLineNumber, SQLStatement, ErrorDescription, UserName, "
            "MachineName, Eventdesc, AppName, AppVersion, EventCounter, eMailed) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0) "
            "ON CONFLICT (ModuleName, ProcedureName, ErrorLineNumber, AppName, AppVersion) DO UPDATE SET "
            "SQLStatement = excluded.SQLStatement, ErrorDescription = excluded.ErrorDescription, "
            "MachineName = excluded.MachineName, DateTime = %1, UserName = excluded.UserName, "
            "EventCounter = COALESCE(ErrorLog.EventCounter, 0) + 1").arg(c.dialect().now());
        db::exec(c, sql,
                 {o.module, o.procedure, o.line, o.sql, o.description, o.user, o.machine, o.eventDesc, o.app, o.version});
    } catch (...) {
        // Nothing is recorded and nothing is reported.
    }
}

} // namespace

void LogError(const QString& ModuleName, const QString& ProcedureName, int ErrorLineNumber,
              const QString& ErrorDescription, const QString& SQLStatement, const QString& EventDesc) noexcept
{
    try {
        db::Connection& c = db::Cnxn(0);
        if (!c.isOpen())
            return;
        Occurrence o;
        o.description = ErrorDescription;
        o.description.replace(QStringLiteral("[Microsoft][ODBC SQL Server Driver][SQL Server]"), QStringLiteral("[MSSQL]"));
        o.description.replace(QStringLiteral("[Microsoft][ODBC SQL Server Driver]"), QStringLiteral("[SQL]"));
        o.module = ModuleName;
        o.procedure = ProcedureName;
        o.line = ErrorLineNumber;
        o.sql = SQLStatement;
        o.user = UserName;
        o.machine = machineName();
        o.eventDesc = EventDesc;
        o.app = appName();
        o.version = appVersionText();
        // Inside an open transaction the row waits for its end: a rollback would take
        // it away, and on PostgreSQL a failed statement refuses every later one.
        c.afterTransaction([o] { writeRow(o); });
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
