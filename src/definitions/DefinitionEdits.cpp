#include "definitions/DefinitionEdits.h"
#include "db/Transaction.h"

namespace qv {

bool WriteFannedOut(db::Connection& c, const db::RowEdit& shown, const FanOut& to)
{
    if (!shown.changed())
        return false;
    db::Transaction tx(c);
    QString check = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(shown.table);
    db::Params params;
    QStringList where;
    for (const auto& [column, value] : shown.key) {
        where.append(db::ident(column) + QStringLiteral(" = ?"));
        params.append(value);
    }
    check += where.join(QStringLiteral(" AND "));
    for (const db::ColumnChange& ch : shown.changes) {
        check += QStringLiteral(" AND ");
        db::appendSameAsLoaded(c.dialect(), ch.column, ch.loaded, check, params);
    }
    if (!db::exists(c, check, params))
        throw db::ChangedElsewhere(shown.table, shown.key, shown.columns(), check, __LINE__);

    QStringList sets;
    db::Params values;
    for (const db::ColumnChange& ch : shown.changes) {
        sets.append(db::ident(ch.column) + QStringLiteral(" = ?"));
        values.append(ch.now);
    }
    db::exec(c, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(shown.table, sets.join(QStringLiteral(", ")), to.where),
             values + to.params);
    tx.commit();
    return true;
}

} // namespace qv
