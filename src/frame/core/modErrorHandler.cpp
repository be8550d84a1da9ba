#include "frame/core/modErrorHandler.h"
#include "db/ErrorSink.h"
#include "db/Sql.h"
#include "frame/core/AppInfo.h"
#include "frame/core/Globals.h"
#include "frame/core/Installation.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/PrivateFiles.h"
#include "db/SqlError.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qv {

namespace {

// One occurrence, as it was when it happened.
struct Occurrence {
    QString module, procedure, sql, description, user, machine, eventDesc, app, version;
    QString site; // siteOf the connection it happened on
    int line = 0;
};

// Which database a kept row belongs to: the engine with its server and database,
// or the file, whatever login or schema the connection used. Empty before any
// database was named.
QString siteOf(const db::SiteConfig& c)
{
    if (c.engine == db::Engine::SQLite)
        return c.path.isEmpty() ? QString() : QStringLiteral("sqlite:") + QFileInfo(c.path).absoluteFilePath();
    if (c.database.isEmpty() && c.host.isEmpty())
        return {};
    // libpq's defaults, as the connection took them, name the server when the
    // configuration does not.
    const QString host = c.host.isEmpty() ? qEnvironmentVariable("PGHOST") : c.host;
    const int port = c.port ? c.port : qEnvironmentVariableIntValue("PGPORT");
    const QString database = c.database.isEmpty() ? qEnvironmentVariable("PGDATABASE") : c.database;
    return QStringLiteral("postgresql:%1:%2/%3").arg(host).arg(port).arg(database);
}

int& loggedCount()
{
    static int count = 0;
    return count;
}

const QString kInsert = QStringLiteral(
    "INSERT INTO ErrorLog (ModuleName, ProcedureName, ErrorLineNumber, SQLStatement, ErrorDescription, UserName, "
    "MachineName, Eventdesc, AppName, AppVersion, EventCounter, eMailed) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0) "
    "ON CONFLICT (ModuleName, ProcedureName, ErrorLineNumber, AppName, AppVersion) DO UPDATE SET "
    "SQLStatement = excluded.SQLStatement, ErrorDescription = excluded.ErrorDescription, "
    "MachineName = excluded.MachineName, DateTime = %1, UserName = excluded.UserName, "
    "EventCounter = COALESCE(ErrorLog.EventCounter, 0) + 1");

// Raises when the row cannot be written.
void insertRow(const Occurrence& o)
{
    db::Connection& c = db::Cnxn(0);
    db::exec(c, kInsert.arg(c.dialect().now()),
             {o.module, o.procedure, o.line, o.sql, o.description, o.user, o.machine, o.eventDesc, o.app, o.version});
}

QJsonObject toJson(const Occurrence& o)
{
    return {{"module", o.module}, {"procedure", o.procedure}, {"line", o.line}, {"sql", o.sql},
            {"description", o.description}, {"user", o.user}, {"machine", o.machine}, {"event", o.eventDesc},
            {"app", o.app}, {"version", o.version}, {"site", o.site}};
}

Occurrence fromJson(const QJsonObject& j)
{
    Occurrence o;
    o.module = j.value("module").toString();
    o.procedure = j.value("procedure").toString();
    o.line = j.value("line").toInt();
    o.sql = j.value("sql").toString();
    o.description = j.value("description").toString();
    o.user = j.value("user").toString();
    o.machine = j.value("machine").toString();
    o.eventDesc = j.value("event").toString();
    o.app = j.value("app").toString();
    o.version = j.value("version").toString();
    o.site = j.value("site").toString();
    return o;
}

void keep(const Occurrence& o) noexcept
{
    try {
        QDir().mkpath(QFileInfo(KeptErrorsFile()).absolutePath());
        QFile f(KeptErrorsFile());
        if (PreparePrivateFile(KeptErrorsFile()) && f.open(QIODevice::Append))
            f.write(QJsonDocument(toJson(o)).toJson(QJsonDocument::Compact) + '\n');
    } catch (...) {
    }
}

QString faultText(DatabaseFault f)
{
    const QString site = HospName[0].trimmed().isEmpty() ? QStringLiteral("the database")
                                                         : QStringLiteral("the database of %1").arg(HospName[0].trimmed());
    switch (f) {
    case DatabaseFault::ConnectionLost:
        return QStringLiteral("The connection to %1 was lost.\nWhat you were doing was not saved; the program connects "
                              "again at your next action.").arg(site);
    case DatabaseFault::ReadOnly:
        return QStringLiteral("Nothing can be saved: %1 is read-only.").arg(site);
    case DatabaseFault::DiskFull:
        return QStringLiteral("Nothing was saved: the disk holding %1 is full.").arg(site);
    case DatabaseFault::Damaged:
        return QStringLiteral("Nothing was saved: %1 is damaged.").arg(site);
    case DatabaseFault::LockWait:
        return QStringLiteral("Nothing was saved: another workstation held the record for too long. Please try again.");
    case DatabaseFault::FileGone:
    case DatabaseFault::None:
        break;
    }
    return {};
}

// A fault is shown once; again only when it comes back after ten minutes, or
// after the database took an error row again.
QHash<int, QDateTime>& faultsShown()
{
    static QHash<int, QDateTime> shown;
    return shown;
}

void showFault(const QString& description) noexcept
{
    try {
        // Only a database in use fails this way; the start-up says itself why a
        // database could not be opened.
        if (!db::Cnxn(0).inService())
            return;
        DatabaseFault f = ClassifyDatabaseFault(description);
        // SQLite says "disk I/O error" or "unable to open database file" when it
        // cannot make or grow its working files: the folder tells whether the
        // file system is read-only or the disk full before damage is named.
        if (f == DatabaseFault::Damaged || description.contains(QLatin1String("unable to open database file"))) {
            const db::SiteConfig& site = db::Cnxn(0).config();
            if (site.engine == db::Engine::SQLite) {
                const SqliteFolderState folder = SqliteFolderOf(site.path);
                if (folder == SqliteFolderState::CannotWrite)
                    f = DatabaseFault::ReadOnly;
                else if (folder == SqliteFolderState::Full)
                    f = DatabaseFault::DiskFull;
            }
        }
        if (f == DatabaseFault::None)
            return;
        if (f == DatabaseFault::FileGone) {
            // Each save refused says so: the user must not take the next for saved.
            PlainMessage(description.endsWith(QLatin1Char('.')) ? description : description + QLatin1Char('.'));
            return;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto it = faultsShown().find(int(f));
        if (it != faultsShown().end() && it->secsTo(now) < 600)
            return;
        faultsShown().insert(int(f), now);
        PlainMessage(faultText(f));
    } catch (...) {
    }
}

QString& lastDescription()
{
    static QString last;
    return last;
}

void writeRow(const Occurrence& o) noexcept
{
    db::Connection& c = db::Cnxn(0);
    // Without a database (none opened, or the start-up refused it) the row is
    // kept on this workstation, so that a refused start leaves its reason.
    // A database held by another workstation would keep the user waiting a
    // second time for the row: it is kept too, and written with the next.
    if (!c.inService() || ClassifyDatabaseFault(o.description) == DatabaseFault::LockWait) {
        keep(o);
        return;
    }
    try {
        if (c.ensureOpen()) {
            insertRow(o);
            // The database takes writes again: a fault coming back is told again.
            faultsShown().clear();
            if (QFileInfo::exists(KeptErrorsFile()))
                WriteKeptErrors();
            return;
        }
    } catch (...) {
    }
    keep(o);
}

} // namespace

DatabaseFault ClassifyDatabaseFault(const QString& description)
{
    const auto has = [&](const char* sign) { return description.contains(QLatin1String(sign), Qt::CaseInsensitive); };
    if (has("is no longer there; nothing was saved"))
        return DatabaseFault::FileGone;
    if (has("The connection to ") && has(" was lost"))
        return DatabaseFault::ConnectionLost;
    if (has("readonly database") || has("read-only transaction") || has("read-only file system")
        || has("attempt to write a readonly"))
        return DatabaseFault::ReadOnly;
    if (has("database or disk is full") || has("No space left on device") || has("could not extend file")
        || has("disk quota exceeded"))
        return DatabaseFault::DiskFull;
    if (has("database disk image is malformed") || has("file is not a database") || has("disk I/O error"))
        return DatabaseFault::Damaged;
    if (has("lock timeout") || has("database is locked") || has("database table is locked"))
        return DatabaseFault::LockWait;
    return DatabaseFault::None;
}

QString KeptErrorsFile()
{
    return DataFolder() + QStringLiteral("/ErrorLogKept.jsonl");
}

void WriteKeptErrors() noexcept
{
    static bool writing = false; // the writes below log nothing of their own
    if (writing)
        return;
    writing = true;
    try {
        QFile f(KeptErrorsFile());
        if (f.exists() && db::Cnxn(0).ensureOpen() && f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = f.readAll().split('\n');
            f.close();
            QByteArray left;
            bool stopped = false;
            const QString here = siteOf(db::Cnxn(0).config());
            for (const QByteArray& line : lines) {
                if (line.trimmed().isEmpty())
                    continue;
                const Occurrence o = fromJson(QJsonDocument::fromJson(line).object());
                if (!stopped && (o.site.isEmpty() || o.site == here)) {
                    try {
                        insertRow(o);
                        continue;
                    } catch (...) {
                        stopped = true; // the database refuses again: keep the rest
                    }
                }
                left += line + '\n';
            }
            if (left.isEmpty()) {
                QFile::remove(KeptErrorsFile());
            } else {
                QSaveFile out(KeptErrorsFile());
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(left);
                    if (out.commit())
                        PreparePrivateFile(KeptErrorsFile());
                }
            }
        }
    } catch (...) {
    }
    writing = false;
}

void LogError(const QString& ModuleName, const QString& ProcedureName, int ErrorLineNumber,
              const QString& ErrorDescription, const QString& SQLStatement, const QString& EventDesc) noexcept
{
    try {
        db::Connection& c = db::Cnxn(0);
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
        o.site = siteOf(c.config());
        ++loggedCount();
        lastDescription() = o.description;
        showFault(o.description);
        // Inside an open transaction the row waits for its end: a rollback would take
        // it away, and on PostgreSQL a failed statement refuses every later one.
        c.afterTransaction([o] { writeRow(o); });
    } catch (...) {
        // Nothing is recorded and nothing is reported.
    }
}

QString LastErrorDescription()
{
    return lastDescription();
}

int LoggedErrorCount()
{
    return loggedCount();
}

void installErrorLogger()
{
    db::setErrorSink([](const QString& m, const QString& p, int line, const QString& d, const QString& sql) {
        LogError(m, p, line, d, sql);
    });
    db::Connection::setReopenedHook([](db::Connection& c) {
        if (&c != &db::Cnxn(0))
            return;
        // The connection is back: a loss is shown again should it happen again.
        faultsShown().remove(int(DatabaseFault::ConnectionLost));
        WriteKeptErrors();
    });
}

} // namespace qv
