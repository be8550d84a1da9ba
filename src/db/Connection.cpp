#include "db/Connection.h"
#include <utility>
#include "db/Beside.h"
#include "db/SqlError.h"
#include "db/SqliteFunctions.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <atomic>
#include <sqlite3.h>

namespace db {

namespace connection {
std::atomic<int> lockWait{10000};
} // namespace connection

int lockWaitMs() { return connection::lockWait; }
void setLockWaitMs(int ms) { connection::lockWait = ms; }
// How long a transaction may stay open without a statement before the server
// ends its session (longer than any question a screen asks inside one).
constexpr int IdleTransactionMs = 300000;


QString SiteConfig::describe() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("SQLite %1").arg(path);
    QString s = QStringLiteral("PostgreSQL ");
    if (!login.isEmpty())
        s += login + QLatin1Char('@');
    s += host.isEmpty() ? QStringLiteral("(default host)") : host;
    if (port)
        s += QLatin1Char(':') + QString::number(port);
    s += QLatin1Char('/') + (database.isEmpty() ? QStringLiteral("(default database)") : database);
    return s;
}

Connection::Connection() : m_auditUser(std::make_unique<QString>())
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("qv_connection_%1").arg(++counter);
}

Connection::~Connection()
{
    close();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    if (!QSqlDatabase::contains(m_name))
        return false;
    return QSqlDatabase::database(m_name, false).isOpen();
}

static std::function<void(Connection&)>& reopenedHook()
{
    static std::function<void(Connection&)> hook;
    return hook;
}

void Connection::setReopenedHook(std::function<void(Connection&)> hook)
{
    reopenedHook() = std::move(hook);
}

bool Connection::ensureOpen()
{
    if (!m_inService)
        return isOpen();
    if (!m_broken && isOpen())
        return true;
    if (m_depth > 0)
        return false;
    const SiteConfig config = m_config;
    const QString user = *m_auditUser;
    if (!open(config)) {
        // Still in service: the next statement tries again.
        m_inService = true;
        m_broken = true;
        return false;
    }
    setAuditUser(user);
    if (reopenedHook())
        reopenedHook()(*this);
    return true;
}

bool Connection::open(const SiteConfig& config)
{
    close();
    m_config = config;
    m_dialect = Dialect(config.engine);
    m_lastError.clear();
    m_depth = 0;
    m_statements.clear();
    m_broken = false;

    if (config.engine == Engine::SQLite) {
        tuneSqliteLibrary();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(config.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs()));
        if (!db.open()) {
            m_lastError = db.lastError().text();
            return false;
        }
        const QVariant h = db.driver()->handle();
        sqlite3* handle = (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                              ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
        if (!handle || !registerSqliteFunctions(handle, m_auditUser.get())) {
            m_lastError = QStringLiteral("The SQLite functions could not be registered.");
            db.close();
            return false;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A large sort (a month's results grouped by source and test) may use a
        // second thread.
        q.exec(QStringLiteral("PRAGMA threads=2"));
        m_inService = true;
        return true;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!config.host.isEmpty())
        db.setHostName(config.host);
    if (config.port)
        db.setPort(config.port);
    if (!config.database.isEmpty())
        db.setDatabaseName(config.database);
    if (!config.login.isEmpty())
        db.setUserName(config.login);
    if (!config.password.isEmpty())
        db.setPassword(config.password);
    QStringList options{QStringLiteral("connect_timeout=10")};
    // A value between single quotes, its quotes and backslashes escaped, as libpq reads it.
    const auto value = [](const QString& v) -> QString {
        QString out(QLatin1Char('\''));
        for (const QChar ch : v) {
            if (ch == QLatin1Char('\\') || ch == QLatin1Char('\''))
                out += QLatin1Char('\\');
            out += ch;
        }
        return out + QLatin1Char('\'');
    };
    if (!config.sslMode.isEmpty())
        options.append(QStringLiteral("sslmode=") + value(config.sslMode));
    if (!config.sslRootCert.isEmpty()) {
        // The driver splits its options at ';'.
        if (config.sslRootCert.contains(QLatin1Char(';'))) {
            m_lastError = QStringLiteral("The root certificate's path may not hold ';'.");
            return false;
        }
        options.append(QStringLiteral("sslrootcert=") + value(config.sslRootCert));
    }
    if (!config.schema.isEmpty()) {
        // The path is pinned from the session's first statement, before the role's
        // and the database's own settings could name another: a setting planted
        // there would otherwise decide which set_config the statements below call.
        // Inside the server's options a space or backslash is escaped with a
        // backslash.
        QString path = QLatin1Char('"') + QString(config.schema).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QStringLiteral("\",pg_temp");
        path.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(' '), QStringLiteral("\\ "));
        if (config.schema.contains(QLatin1Char(';'))) {
            m_lastError = QStringLiteral("The schema's name may not hold ';'.");
            return false;
        }
        options.append(QStringLiteral("options=") + value(QStringLiteral("-c search_path=") + path));
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    // Times are local to the workstation on both engines: the server converts a
    // bound time through the session's zone, so the session takes ours.
    // The server's own functions by their schema: the path may be the login's.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT pg_catalog.set_config('TimeZone', ?, false)"));
    q.addBindValue(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    if (!q.exec()) {
        // An id the server does not know: fall back to the offset from UTC now.
        const int secs = QDateTime::currentDateTime().offsetFromUtc();
        q.prepare(QStringLiteral("SELECT pg_catalog.set_config('TimeZone', ?, false)"));
        q.addBindValue(QString::number(-secs / 3600.0, 'f', 2).prepend(QStringLiteral("UTC")));
        q.exec();
    }
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    if (!config.schema.isEmpty()) {
        // As the options pinned it, whatever the role's settings say.
        q.prepare(QStringLiteral("SELECT pg_catalog.set_config('search_path', pg_catalog.quote_ident(?) || ', pg_temp', false)"));
        q.addBindValue(config.schema);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            db.close();
            return false;
        }
    }
    // A workstation that stops inside a transaction must not hold every other one
    // saving the same rows for as long as it is stopped: a wait for a row lock ends
    // in a failure of that statement, as SQLite's busy time-out does.
    q.exec(QStringLiteral("SET lock_timeout = '%1ms'").arg(lockWaitMs()));
    // A stopped workstation's open transaction is ended by the server after a
    // while, so that the rows it holds are free again; that workstation finds its
    // connection broken and opens it again at its next statement.
    q.exec(QStringLiteral("SET idle_in_transaction_session_timeout = '%1ms'").arg(IdleTransactionMs));
    // The program's reads go through indexes row by row; where the server
    // overrates their cost it would spend longer compiling a read into machine
    // code than running it.
    q.exec(QStringLiteral("SET jit = off"));
    // Statements are kept prepared; a plan made once for any period would guess
    // what share of the year a period holds and walk a year's rows for a day's.
    // Each run is planned for its own values (db::PlansReused asks for one plan
    // for a few statements found by keys alone, whose planning costs more than
    // their run).
    q.exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    m_inService = true;
    return true;
}

bool Connection::fileGone() const
{
    if (m_config.engine != Engine::SQLite || !isOpen())
        return false;
    const QVariant h = database().driver()->handle();
    sqlite3* handle = (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                          ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
    int moved = 0;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

QString Connection::fileGoneText() const
{
    return QStringLiteral("The database file %1 is no longer there; nothing was saved").arg(m_config.path);
}

QSqlQuery* Connection::prepared(const QString& sql, bool* fresh, QSqlError* error, QStringList** names)
{
    if (auto it = m_statements.find(sql); it != m_statements.end()) {
        *fresh = false;
        if (names)
            *names = &it->names;
        return it->query.get();
    }
    // Texts built with a varying part would grow the store without end.
    if (m_statements.size() >= 1000)
        m_statements.clear();
    auto q = std::make_shared<QSqlQuery>(database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        *error = q->lastError();
        return nullptr;
    }
    *fresh = true;
    auto it = m_statements.insert(sql, Kept{q, {}, m_generation});
    if (names)
        *names = &it->names;
    return q.get();
}

void Connection::forget(const QString& sql)
{
    m_statements.remove(sql);
}

Connection::Kept Connection::borrow(const QString& sql, bool* fresh, QSqlError* error)
{
    if (auto it = m_statements.find(sql); it != m_statements.end()) {
        *fresh = false;
        Kept kept = std::move(*it);
        m_statements.erase(it);
        return kept;
    }
    auto q = std::make_shared<QSqlQuery>(database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        *error = q->lastError();
        return {};
    }
    *fresh = true;
    return Kept{std::move(q), {}, m_generation};
}

void Connection::giveBack(const QString& sql, Kept kept)
{
    if (!kept.query || kept.generation != m_generation || m_statements.contains(sql) || m_statements.size() >= 1000)
        return;
    m_statements.insert(sql, std::move(kept));
}

void Connection::close()
{
    // The connections kept for reads beside this one go with it.
    beside::siteClosed(this);
    ++m_generation;
    m_inService = false;
    m_broken = false;
    m_statements.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_depth = 0;
    m_spoilt = 0;
    m_afterTransaction.clear();
}

void Connection::afterTransaction(std::function<void()> work)
{
    if (m_depth > 0) {
        m_afterTransaction.append(std::move(work));
        return;
    }
    work();
}

void Connection::transactionEnded()
{
    if (m_depth > 0)
        return;
    const QList<std::function<void()>> waiting = std::exchange(m_afterTransaction, {});
    for (const auto& work : waiting)
        work();
}

QString Connection::serverVersion() const
{
    if (!isOpen())
        return {};
    QSqlQuery q(database());
    if (m_config.engine == Engine::SQLite) {
        if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next())
            return QStringLiteral("SQLite ") + q.value(0).toString();
    } else if (q.exec(QStringLiteral("SHOW server_version")) && q.next()) {
        return QStringLiteral("PostgreSQL ") + q.value(0).toString();
    }
    return {};
}

void Connection::setAuditUser(const QString& user)
{
    *m_auditUser = user;
    if (isOpen() && m_config.engine == Engine::PostgreSQL) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT pg_catalog.set_config('qv.user', ?, false)"));
        q.addBindValue(user);
        q.exec();
    }
}

QString Connection::auditUser() const
{
    return *m_auditUser;
}

Connection& Cnxn(int site)
{
    // Never destroyed: the driver registry is gone by the time statics die; the
    // program closes its connections before it ends.
    static Connection* sites = new Connection[MaxSites];
    if (site < 0 || site >= MaxSites)
        throw qv::Error(QStringLiteral("There is no site %1.").arg(site));
    return sites[site];
}

} // namespace db
