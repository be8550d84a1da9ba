#include "db/Catalogue.h"
#include "db/Sql.h"

namespace db {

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
    return scalar(c, QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE') AND NOT EXISTS "
                                    "(SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
                                    "AND NOT pg_has_role(tableowner, 'USAGE'))"))
        .toBool();
}

void numberingFollows(Connection& c, const QString& table, const QString& column, qint64 last)
{
    if (c.dialect().isSQLite())
        return;
    scalar(c, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, true)"), {table.toLower(), column.toLower(), last});
}

void refreshStatistics(Connection& c, const QString& table)
{
    if (c.dialect().isSQLite())
        return;
    exec(c, QStringLiteral("ANALYZE %1").arg(table));
}

} // namespace db
