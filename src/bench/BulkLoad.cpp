/*
 * Loads many rows quickly into SQLite or PostgreSQL by working on the native handle beneath Qt's
 * driver. beginBulk drops the search indexes and tunes the connection, open hands out a writer for
 * one table, and endBulk builds the indexes again. A writer takes the values of a row in column
 * order, then end for each row and finish after the last. SQLite writers share the loader's
 * connection and its single transaction, while each PostgreSQL writer runs a COPY on its own
 * connection.
 */
#include "bench/BulkLoad.h"
#include "db/Sql.h"
#include <QRegularExpression>
#include <QSqlDriver>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace bench {

namespace {

sqlite3* sqliteHandle(db::Connection& c)
{
    const QVariant h = c.database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw qv::Error(QStringLiteral("The SQLite connection has no handle."));
    // The variant stores the pointer itself, so constData gives the address of a pointer and needs
    // one dereference. The cast is unchecked, which is why the type name is compared first. The
    // handle still belongs to the Qt connection and must not be closed here.
    return *static_cast<sqlite3* const*>(h.constData());
}

PGconn* pgHandle(db::Connection& c)
{
    const QVariant h = c.database().driver()->handle();
    // The driver names the handle by libpq's struct, pg_conn*.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        throw qv::Error(QStringLiteral("The PostgreSQL connection has no handle."));
    return *static_cast<PGconn* const*>(h.constData());
}

void sqliteExec(sqlite3* h, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before its buffer is freed. sqlite3_free accepts null, so the
        // fallback to sqlite3_errmsg needs no branch of its own.
        const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(h));
        sqlite3_free(err);
        throw db::SqlError(text, sql, 0);
    }
}

QString columnList(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out.append(db::ident(c));
    return out.join(QStringLiteral(", "));
}

// Rows stepped through one prepared INSERT.
class SqliteWriter final : public RowWriter {
public:
    SqliteWriter(sqlite3* h, const QString& table, const QStringList& columns) : m_h(h), m_columns(int(columns.size()))
    {
        QStringList marks;
        for (int i = 0; i < m_columns; ++i)
            marks.append(QStringLiteral("?"));
        // Columns a and b of table t give INSERT INTO t (a, b) VALUES (?, ?), quoting aside. The
        // three texts go in through one arg call, so a percent sign in a name is not taken for a
        // later placeholder.
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columnList(columns), marks.join(QStringLiteral(", ")));
        if (sqlite3_prepare_v2(m_h, m_sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            throw db::SqlError(QString::fromUtf8(sqlite3_errmsg(m_h)), m_sql, 0);
    }
    ~SqliteWriter() override { sqlite3_finalize(m_stmt); }

    // SQLite numbers parameters from 1 and m_col starts at 0, so the increment comes first.
    // Afterwards m_col equals the number of values given, which end checks.
    RowWriter& add(qint64 v) override { check(sqlite3_bind_int64(m_stmt, ++m_col, v)); return *this; }
    RowWriter& add(double v) override { check(sqlite3_bind_double(m_stmt, ++m_col, v)); return *this; }
    RowWriter& add(std::string_view s) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text need only live
        // through this call.
        check(sqlite3_bind_text(m_stmt, ++m_col, s.data(), int(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    RowWriter& null() override { check(sqlite3_bind_null(m_stmt, ++m_col)); return *this; }
    using RowWriter::add;

    void end() override
    {
        // Bindings survive sqlite3_reset, so without this check a short row would silently repeat
        // values from the row before it.
        if (m_col != m_columns)
            throw qv::Error(QStringLiteral("A row of %1 values was given for %2 columns.").arg(m_col).arg(m_columns));
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw db::SqlError(QString::fromUtf8(sqlite3_errmsg(m_h)), m_sql, 0);
        // The statement must be reset before new values can be bound to it.
        sqlite3_reset(m_stmt);
        m_col = 0;
        ++m_rows;
    }
    // Nothing is buffered, as end has already inserted each row; endBulk commits them.
    void finish() override {}

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw db::SqlError(QString::fromUtf8(sqlite3_errmsg(m_h)), m_sql, 0);
    }

    sqlite3* m_h;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    int m_columns;
    int m_col = 0;
};

// Rows sent as COPY text: tab between values, \N for NULL, a backslash before
// the characters COPY reads as its own.
class CopyWriter final : public RowWriter {
public:
    // The copy runs on a connection of its own, so that several tables load at once.
    CopyWriter(const db::SiteConfig& config, const QString& table, const QStringList& columns) : m_columns(int(columns.size()))
    {
        if (!m_conn.open(config))
            throw qv::Error(QStringLiteral("The database %1 could not be opened.\n%2").arg(config.describe(), m_conn.lastError()));
        // Commits on this session no longer wait for the log to reach the disk. It has to be set
        // before COPY starts, because the connection takes no other statement until the copy ends.
        db::exec(m_conn, QStringLiteral("SET synchronous_commit = off"));
        m_h = pgHandle(m_conn);
        m_sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columnList(columns));
        PGresult* r = PQexec(m_h, m_sql.toUtf8().constData());
        // If the copy is refused, the constructor throws and the destructor does not run, so
        // nothing tries to end a copy that never began.
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            throw db::SqlError(QString::fromUtf8(PQerrorMessage(m_h)).trimmed(), m_sql, 0);
        // The buffer is sent only after a whole row, so it can pass Flush by the length of that
        // row. The extra 4096 bytes spare a reallocation for ordinary rows.
        m_buf.reserve(Flush + 4096);
    }
    ~CopyWriter() override
    {
        if (!m_done) {
            // Abandoned (an error elsewhere): end the copy without keeping its rows.
            PQputCopyEnd(m_h, "abandoned");
            while (PGresult* r = PQgetResult(m_h))
                PQclear(r);
        }
    }

    RowWriter& add(qint64 v) override
    {
        sep();
        char tmp[24];
        // to_chars ignores the locale and writes no terminator, so the end comes from res.ptr. The
        // longest qint64 takes 20 characters.
        auto res = std::to_chars(tmp, tmp + sizeof tmp, v);
        m_buf.append(tmp, res.ptr);
        return *this;
    }
    RowWriter& add(double v) override
    {
        sep();
        char tmp[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double.
        auto res = std::to_chars(tmp, tmp + sizeof tmp, v);
        m_buf.append(tmp, res.ptr);
        return *this;
    }
    RowWriter& add(std::string_view s) override
    {
        sep();
        for (char ch : s) {
            // A text made of a backslash and N goes out with its backslash doubled, so it stays
            // text and is not read as NULL. An empty text adds nothing between the tabs and also
            // stays distinct from NULL.
            switch (ch) {
            case '\\': m_buf += "\\\\"; break;
            case '\t': m_buf += "\\t"; break;
            case '\n': m_buf += "\\n"; break;
            case '\r': m_buf += "\\r"; break;
            default: m_buf += ch;
            }
        }
        return *this;
    }
    RowWriter& null() override
    {
        sep();
        m_buf += "\\N";
        return *this;
    }
    using RowWriter::add;

    void end() override
    {
        if (m_col != m_columns)
            throw qv::Error(QStringLiteral("A row of %1 values was given for %2 columns.").arg(m_col).arg(m_columns));
        m_buf += '\n';
        m_col = 0;
        ++m_rows;
        if (m_buf.size() >= Flush)
            send();
    }

    void finish() override
    {
        if (m_done)
            return;
        send();
        // Set before the copy is ended, so that a failure below does not make the destructor end
        // it again. If send throws first, m_done is still false and the destructor abandons the
        // copy.
        m_done = true;
        if (PQputCopyEnd(m_h, nullptr) != 1)
            throw db::SqlError(QString::fromUtf8(PQerrorMessage(m_h)).trimmed(), m_sql, 0);
        QString error;
        // Errors the server finds in the rows, such as a duplicate key, surface here. The loop
        // reads on until null even after an error, which frees the connection, and keeps the first
        // message.
        while (PGresult* r = PQgetResult(m_h)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty())
                error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        if (!error.isEmpty())
            throw db::SqlError(error, m_sql, 0);
    }

private:
    static constexpr size_t Flush = 1 << 20;

    void sep()
    {
        // Counts the value as well as separating it: three values give two tabs and leave m_col at
        // 3.
        if (m_col++ > 0)
            m_buf += '\t';
    }
    void send()
    {
        if (m_buf.empty())
            return;
        if (PQputCopyData(m_h, m_buf.data(), int(m_buf.size())) != 1)
            throw db::SqlError(QString::fromUtf8(PQerrorMessage(m_h)).trimmed(), m_sql, 0);
        // libpq has taken its own copy of the data by now. Clearing keeps the capacity for the
        // next batch.
        m_buf.clear();
    }

    db::Connection m_conn;
    PGconn* m_h = nullptr;
    QString m_sql;
    std::string m_buf;
    int m_columns;
    int m_col = 0;
    bool m_done = false;
};

// The search indexes the schema made ("ix_..." and "ux_..."): name and statement.
QList<QPair<QString, QString>> searchIndexes(db::Connection& c, const QString& table)
{
    QList<QPair<QString, QString>> out;
    const QString sql = c.dialect().isSQLite()
                            ? QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = lower(?) "
                                             "AND sql IS NOT NULL ORDER BY name")
                            : QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                             "AND tablename = lower(?) ORDER BY indexname");
    // Only lower-case names match: ix_orders_1 does, orders_pkey does not, so primary key indexes
    // stay in place during the load.
    static const QRegularExpression schemaIndex(QStringLiteral("^[iu]x_[a-z0-9_]+$"));
    for (const db::Row& r : db::rows(c, sql, {table})) {
        const QString name = r[0].toString();
        if (schemaIndex.match(name).hasMatch())
            out.append({name, r[1].toString()});
    }
    return out;
}

} // namespace

BulkLoader::BulkLoader(db::Connection& c) : m_conn(c) {}

BulkLoader::~BulkLoader()
{
    if (m_inBulk && m_conn.dialect().isSQLite()) {
        char* err = nullptr;
        sqlite3_exec(sqliteHandle(m_conn), "ROLLBACK", nullptr, nullptr, &err);
        sqlite3_free(err);
    }
}

void BulkLoader::beginBulk(const QStringList& tables)
{
    m_indexSql.clear();
    for (const QString& t : tables) {
        for (const auto& [name, sql] : searchIndexes(m_conn, t)) {
            db::exec(m_conn, QStringLiteral("DROP INDEX %1").arg(name));
            // The statements live only in this object, so endBulk must be called on the same
            // loader to bring the indexes back.
            m_indexSql.append(sql);
        }
    }
    if (m_conn.dialect().isSQLite()) {
        sqlite3* h = sqliteHandle(m_conn);
        // The journal and synchronous settings cannot be changed inside a transaction, so they
        // come before BEGIN. A negative cache_size counts KiB, here about 1 GB.
        sqliteExec(h, QStringLiteral("PRAGMA journal_mode=OFF"));
        sqliteExec(h, QStringLiteral("PRAGMA synchronous=OFF"));
        sqliteExec(h, QStringLiteral("PRAGMA cache_size=-1000000"));
        sqliteExec(h, QStringLiteral("PRAGMA temp_store=MEMORY"));
        sqliteExec(h, QStringLiteral("BEGIN"));
    } else {
        // Gives the index builds in endBulk more memory. It holds for this session only, not for
        // the connections of the COPY writers.
        db::exec(m_conn, QStringLiteral("SET maintenance_work_mem = '1GB'"));
    }
    m_inBulk = true;
}

void BulkLoader::endBulk(const std::function<void(const QString&)>& progress)
{
    if (m_conn.dialect().isSQLite()) {
        sqlite3* h = sqliteHandle(m_conn);
        sqliteExec(h, QStringLiteral("COMMIT"));
        // Cleared straight after COMMIT, so that a failing index build does not leave the
        // destructor thinking a transaction is open.
        m_inBulk = false;
        for (const QString& sql : m_indexSql) {
            if (progress)
                progress(sql);
            sqliteExec(h, sql);
        }
        sqliteExec(h, QStringLiteral("PRAGMA cache_size=-2000"));
        // The index builds above still run under the fast settings. These values are fixed, not
        // the ones the connection had before beginBulk.
        sqliteExec(h, QStringLiteral("PRAGMA journal_mode=WAL"));
        sqliteExec(h, QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        m_inBulk = false;
        // Finish every COPY writer before this point: an open COPY holds a lock on its table that
        // CREATE INDEX would wait for.
        for (const QString& sql : m_indexSql) {
            if (progress)
                progress(sql);
            db::exec(m_conn, sql);
        }
        db::exec(m_conn, QStringLiteral("RESET maintenance_work_mem"));
    }
    m_indexSql.clear();
}

std::unique_ptr<RowWriter> BulkLoader::open(const QString& table, const QStringList& columns)
{
    if (m_conn.dialect().isSQLite())
        return std::make_unique<SqliteWriter>(sqliteHandle(m_conn), table, columns);
    return std::make_unique<CopyWriter>(m_conn.config(), table, columns);
}

} // namespace bench
