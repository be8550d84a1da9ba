#include "db/Catalogue.h"
#include "db/Sql.h"

namespace db {

bool tableExists(Connection& c, const QString& table)
{
    if (c.dialect().isSQLite())
        return exists(c, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    return exists(c, QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                                    "AND table_name = lower(?)"),
                  {table});
}

QStringList columns(Connection& c, const QString& table)
{
    QStringList out;
    const QList<Row> rs = c.dialect().isSQLite()
        ? rows(c, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table})
        : rows(c, QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                                 "AND table_name = lower(?) ORDER BY ordinal_position"),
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
        : rows(c, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                                 "AND table_type = 'BASE TABLE' ORDER BY table_name"));
    for (const Row& r : rs)
        out.append(r[0].toString());
    return out;
}

} // namespace db
