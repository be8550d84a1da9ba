#include "db/Catalogue.h"
#include "db/schema/Schema.h"
#include "db/Sql.h"
#include <QElapsedTimer>
#include "db/SqliteFunctions.h"
#include <sqlite3.h>

namespace db {

// Case does not count: SQLite compares with NOCASE, and PostgreSQL gets the name in lower case, as
// it stores unquoted names. There, views and foreign tables count too, which tableNames does not
// list.
bool tableExists(Connection& c, const QString& table)
{
    if (c.dialect().isSQLite())
        return exists(c, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    // pg_catalog rather than information_schema: the same answer, many times faster.
    return exists(c, QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                    "WHERE n.nspname = current_schema() AND c.relname = lower(?) "
                                    "AND c.relkind IN ('r', 'p', 'v', 'f')"),
                  {table});
}

// An unknown table gives an empty list. In PostgreSQL, attnum above 0 leaves out system columns
// such as ctid, and attisdropped those dropped, whose rows stay in pg_attribute.
QStringList columns(Connection& c, const QString& table)
{
    QStringList out;
    const QList<Row> rs = c.dialect().isSQLite()
        ? rows(c, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table})
        : rows(c, QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                 "AND c.relname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
               {table});
    for (const Row& r : rs)
        out.append(r[0].toString());
    return out;
}

bool columnExists(Connection& c, const QString& table, const QString& column)
{
    for (const QString& n : columns(c, table))
        if (n.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The underscore is escaped because LIKE takes a bare one for any character: 'sqlite_%' would also
// hide a table called sqlitelog.
QStringList tableNames(Connection& c)
{
    QStringList out;
    const QList<Row> rs = c.dialect().isSQLite()
        ? rows(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
        : rows(c, QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.relname"));
    for (const Row& r : rs)
        out.append(r[0].toString());
    return out;
}

namespace catalogue {

struct QuickCheckClock {
    QElapsedTimer started;
    int limitMs;
};

// SQLite calls this during the check; a 1 makes the running step end with SQLITE_INTERRUPT. With a
// limit of 50, 50 ms still goes on and 51 stops.
int stopWhenLate(void* clock)
{
    const auto* c = static_cast<const QuickCheckClock*>(clock);
    return c->started.elapsed() > c->limitMs ? 1 : 0;
}

} // namespace catalogue

SqliteFailure sqliteFailureOf(const QString& code)
{
    bool ok = false;
    // Extended codes carry the primary one in their low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is
    // 5, SQLITE_BUSY.
    const int primary = code.toInt(&ok) & 0xff;
    // Has to come before the switch: a text that is no number converts to 0, which would pass for
    // SQLITE_OK.
    if (!ok)
        return SqliteFailure::Other;
    switch (primary) {
    case SQLITE_OK:
        return SqliteFailure::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqliteFailure::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return SqliteFailure::Damaged;
    default:
        return SqliteFailure::Other;
    }
}

namespace catalogue {

// To be called before the handle is used again or closed, as a later call may replace the message.
// The handle is null when SQLite had no memory for it.
void failed(SqliteFileLook& look, sqlite3* h)
{
    look.error = QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
    look.failure = h ? sqliteFailureOf(QString::number(sqlite3_extended_errcode(h))) : SqliteFailure::Other;
}

} // namespace catalogue

SqliteFileLook lookIntoSqliteFile(const QString& path, int quickCheckMs)
{
    SqliteFileLook look;
    sqlite3* h = nullptr;
    const QByteArray file = path.toUtf8();
    tuneSqliteLibrary();
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed; closing a null one does nothing.
        catalogue::failed(look, h);
        sqlite3_close(h);
        return look;
    }
    // Another workstation starting takes the file for a moment (to bring its
    // working files up to date); a look that gave up at once would call a busy
    // file unreadable.
    sqlite3_busy_timeout(h, lockWaitMs());
    // The check below walks the text indexes, ordered by the program's collation.
    registerSqliteFunctions(h, nullptr);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            look.tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    // One test covers both steps: rc is the error of the prepare or the code that ended the loop,
    // SQLITE_DONE when the list is complete. A file that is no database is typically found out
    // here, since opening does not yet read its contents.
    if (rc != SQLITE_DONE) {
        catalogue::failed(look, h);
        sqlite3_finalize(st);
        sqlite3_close(h);
        return look;
    }
    sqlite3_finalize(st);
    // What another program's tables hold is read no further than their columns.
    st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT lower(m.name) || '.' || lower(p.name) FROM sqlite_master m "
                              "JOIN pragma_table_info(m.name) p WHERE m.type = 'table'",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            look.columns.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    const QString mark = QString::fromLatin1(schema::MarkTable).toLower();
    if (look.columns.contains(mark + QStringLiteral(".name"))) {
        st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT Name FROM %1").arg(mark).toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                if (const unsigned char* name = sqlite3_column_text(st, 0))
                    look.marks.append(QString::fromUtf8(reinterpret_cast<const char*>(name)));
        sqlite3_finalize(st);
    }
    // Set before the check, so a look whose check runs out of time still counts as read.
    look.read = true;
    if (quickCheckMs <= 0) {
        sqlite3_close(h);
        return look;
    }

    catalogue::QuickCheckClock clock{{}, quickCheckMs};
    clock.started.start();
    sqlite3_progress_handler(h, 1000, &catalogue::stopWhenLate, &clock);
    st = nullptr;
    // With 1 the check stops at the first problem, so one row holds the answer: "ok" or the
    // damage. When time runs out first, checked stays false and nothing is said about the file.
    rc = sqlite3_prepare_v2(h, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        look.checked = true;
        if (answer != QLatin1String("ok"))
            look.damage = answer;
    } else if (rc != SQLITE_INTERRUPT && rc != SQLITE_OK) {
        // A page that cannot even be walked is damage too.
        const int code = sqlite3_errcode(h) & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
            look.checked = true;
            look.damage = QString::fromUtf8(sqlite3_errmsg(h));
        }
    }
    sqlite3_finalize(st);
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    sqlite3_close(h);
    return look;
}

// Keys are lower case on both engines, so Users.Name is looked up as "users.name". One query
// serves many lookups, where columnExists asks the database at each call.
QSet<QString> allColumns(Connection& c)
{
    QSet<QString> out;
    const QList<Row> rs = c.dialect().isSQLite()
        ? rows(c, QStringLiteral("SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                                 "WHERE m.type = 'table'"))
        : rows(c, QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                 "AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped"));
    for (const Row& r : rs)
        out.insert(r[0].toString().toLower() + QLatin1Char('.') + r[1].toString().toLower());
    return out;
}

bool mayChangeSchema(Connection& c)
{
    if (c.dialect().isSQLite())
        return true;
    // Altering a table in PostgreSQL takes its owner's rights, so CREATE on the schema is not
    // enough: a single table whose owner's rights the user lacks makes the answer false.
    return scalar(c, QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE') AND NOT EXISTS "
                                    "(SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
                                    "AND NOT pg_has_role(tableowner, 'USAGE'))"))
        .toBool();
}

void numberingFollows(Connection& c, const QString& table, const QString& column, qint64 last)
{
    if (c.dialect().isSQLite())
        return;
    // The true marks the number as used: after 250 the next is 251. A sequence does not notice
    // rows put in with numbers of their own. pg_get_serial_sequence takes the column name
    // literally, hence the lower case.
    scalar(c, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, true)"), {table.toLower(), column.toLower(), last});
}

void refreshStatistics(Connection& c, const QString& table)
{
    if (c.dialect().isSQLite())
        return;
    // A table name cannot be a bound parameter, so it goes into the text as given and has to be a
    // valid identifier.
    exec(c, QStringLiteral("ANALYZE %1").arg(table));
}

} // namespace db
