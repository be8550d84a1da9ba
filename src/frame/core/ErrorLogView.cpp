#include "frame/core/ErrorLogView.h"
#include "db/Transaction.h"

namespace qv {

namespace {

// Column names come from this list only.
QString columnOf(ErrorLogFilter column)
{
    switch (column) {
    case ErrorLogFilter::Module: return QStringLiteral("ModuleName");
    case ErrorLogFilter::Procedure: return QStringLiteral("ProcedureName");
    case ErrorLogFilter::Machine: return QStringLiteral("MachineName");
    case ErrorLogFilter::None: break;
    }
    return {};
}

} // namespace

QStringList ErrorLogFilterValues(ErrorLogFilter column)
{
    const QString c = columnOf(column);
    if (c.isEmpty())
        return {};
    QStringList out;
    const auto rows = db::rows(0, QStringLiteral("SELECT DISTINCT %1 FROM ErrorLog WHERE %1 IS NOT NULL AND %1 <> '' "
                                                 "ORDER BY %1").arg(c));
    for (const db::Row& r : rows)
        out.append(r[0].toString());
    return out;
}

QList<db::Row> ReadErrorLog(int maxRecords, ErrorLogFilter column, const QString& value)
{
    const QString c = columnOf(column);
    db::Params params;
    QString where;
    if (!c.isEmpty()) {
        where = QStringLiteral(" WHERE %1 = ?").arg(c);
        params.append(value);
    }
    params.append(qMax(0, maxRecords));
    return db::rows(0,
                    QStringLiteral("SELECT DateTime, ModuleName, ProcedureName, ErrorLineNumber, SQLStatement, "
                                   "ErrorDescription, UserName, MachineName, Eventdesc, AppName, Guid FROM ErrorLog%1 "
                                   "ORDER BY CASE WHEN DateTime IS NULL THEN 1 ELSE 0 END, DateTime DESC, Guid LIMIT ?")
                        .arg(where),
                    params);
}

int DeleteErrorLogRows(const QStringList& guids)
{
    int removed = 0;
    db::Transaction tx(db::Cnxn(0));
    for (const QString& g : guids) {
        if (g.trimmed().isEmpty())
            continue;
        removed += int(db::exec(0, QStringLiteral("DELETE FROM ErrorLog WHERE Guid = ?"), {g}));
    }
    tx.commit();
    return removed;
}

} // namespace qv
