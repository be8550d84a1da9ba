#include "frame/core/ErrorLogView.h"
#include "db/GuardedWrite.h"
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

// What the logger writes again at each repeat of an error: a row still
// holding these as the list showed them holds nothing the user has not seen.
const char* const kRewritten[] = {"EventCounter", "DateTime", "SQLStatement", "ErrorDescription", "UserName",
                                  "MachineName"};

// The identifiers read back at most a statement, well within every engine's
// limit of bound values.
constexpr qsizetype kGuidsAStatement = 500;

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
                                   "ErrorDescription, UserName, MachineName, Eventdesc, AppName, EventCounter, Guid "
                                   "FROM ErrorLog%1 "
                                   "ORDER BY CASE WHEN DateTime IS NULL THEN 1 ELSE 0 END, DateTime DESC, Guid LIMIT ?")
                        .arg(where),
                    params);
}

ErrorLogRowShown ErrorLogRowAsShown(const db::Row& row)
{
    ErrorLogRowShown shown{row["Guid"].toString(), {}};
    for (const char* column : kRewritten) {
        const QString name = QLatin1String(column);
        shown.asRead.append({name, row[name].value()});
    }
    return shown;
}

int DeleteErrorLogRows(const QList<ErrorLogRowShown>& rows)
{
    db::Connection& c = db::Cnxn(0);
    int removed = 0;
    // Each row not found as shown, with the refusal its delete raised.
    QStringList notFound;
    QHash<QString, db::ChangedElsewhere> refusals;
    db::Transaction tx(c);
    for (const ErrorLogRowShown& row : rows) {
        if (row.guid.trimmed().isEmpty())
            continue;
        try {
            db::deleteLoaded(c, QStringLiteral("ErrorLog"), {{QStringLiteral("Guid"), row.guid}}, row.asRead);
            ++removed;
        } catch (const db::ChangedElsewhere& e) {
            notFound.append(row.guid);
            refusals.insert(row.guid.toLower(), e);
        }
    }
    // A row not found is either gone (passed over) or no longer as shown.
    for (qsizetype from = 0; from < notFound.size(); from += kGuidsAStatement) {
        const QStringList part = notFound.mid(from, kGuidsAStatement);
        const auto stillThere = db::rows(
            c, QStringLiteral("SELECT Guid FROM ErrorLog WHERE Guid IN (%1)").arg(db::marks(part.size())),
            db::Params(part.cbegin(), part.cend()));
        if (stillThere.isEmpty())
            continue;
        // Named as the list showed it, so that the screen can say which error.
        const auto refusal = refusals.constFind(stillThere.first()[0].toString().toLower());
        throw refusal != refusals.cend() ? *refusal : *refusals.constFind(part.first().toLower());
    }
    tx.commit();
    return removed;
}

} // namespace qv
