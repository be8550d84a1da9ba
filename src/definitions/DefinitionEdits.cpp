/*
 * Carries one edited row's changes onto a whole group of rows. WriteFannedOut first confirms with
 * a SELECT that the shown row is as loaded, then runs a single UPDATE over the group's condition,
 * both in one transaction; a throw at either step leaves before the commit. FanOutHasRows tests
 * such a condition without writing.
 */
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
    // In SQL a plain `= ?` matches nothing when the column is NULL, so loaded values need their
    // own comparison.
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
    // Placeholders bind by position: SET stands before WHERE, so `values` has to precede
    // `to.params`.
    const QString write =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(shown.table, sets.join(QStringLiteral(", ")), to.where);
    // The rows the screen offered this edit for were removed meanwhile (the
    // bands moved at another workstation): telling "saved" would lose it.
    if (db::exec(c, write, values + to.params) < 1)
        throw db::ChangedElsewhere(shown.table, shown.key, shown.columns(), write, __LINE__);
    tx.commit();
    return true;
}

bool FanOutHasRows(db::Connection& c, const QString& table, const FanOut& to)
{
    return db::exists(c, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, to.where), to.params);
}

} // namespace qv
