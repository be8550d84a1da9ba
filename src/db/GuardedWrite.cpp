/*
 * Turns row edits into SQL that takes effect only while the stored row still holds the values read
 * earlier. saveEdits opens the transaction and hands on to writeEdits, which sends existing rows
 * through writeEdit one at a time and gathers absent ones into a single INSERT where it can.
 * Updates and deletes carry the loaded values in their WHERE clause, so a count of zero rows means
 * a conflict. For a failed update, refusal then reads the row to find what differs, and the answer
 * is thrown as ChangedElsewhere. SQL text and parameters grow side by side and must be appended in
 * the same order.
 */
#include "db/GuardedWrite.h"
#include <algorithm>
#include "db/TextAsTyped.h"
#include "db/Transaction.h"
#include "db/schema/Schema.h"

namespace db {

QStringList RowEdit::columns() const
{
    QStringList out;
    for (const ColumnChange& ch : changes)
        out.append(ch.column);
    return out;
}

// Column names match without regard to case. A second call for a column replaces the loaded value
// as well as the new one, so the caller passes the value originally read each time: 1 to 2, then 1
// to 3, leaves one change from 1 to 3.
void RowEdit::set(const QString& column, const QVariant& loaded, const QVariant& now)
{
    for (ColumnChange& ch : changes)
        if (ch.column.compare(column, Qt::CaseInsensitive) == 0) {
            ch.loaded = loaded;
            ch.now = now;
            return;
        }
    changes.append({column, loaded, now});
}

QStringList RowEdit::locksAsLoaded() const
{
    QStringList out;
    for (const auto& [column, loaded] : lock)
        if (!change(column) && lockValueSet(loaded))
            out.append(column);
    return out;
}

// Text is trimmed before the test, so " 0 " leaves the record open while "0.0" closes it.
bool lockValueSet(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        return !t.isEmpty() && t != QLatin1String("0");
    }
    case QMetaType::Bool:
        return value.toBool();
    // Compared as a fraction, since 0.4 turned into an integer would be 0 and the lock would look
    // unset.
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0;
    default:
        // A value with no integer form counts as set, because it is neither NULL nor zero.
        return value.canConvert<qlonglong>() ? value.toLongLong() != 0 : true;
    }
}

// The pointer leads into `changes`, so it holds only until that list is next altered, for instance
// by set().
const ColumnChange* RowEdit::change(const QString& column) const
{
    for (const ColumnChange& ch : changes)
        if (ch.column.compare(column, Qt::CaseInsensitive) == 0)
            return &ch;
    return nullptr;
}

// A taken lock decides the wording even when columns differ too. The base class is initialised
// before the members, so the sentence is built from the arguments before they are moved away.
ChangedElsewhere::ChangedElsewhere(QString table, Values key, QStringList columns, const QString& sql, int line,
                                   QStringList locksTaken)
    : ConcurrencyError(locksTaken.isEmpty()
                           ? (columns.isEmpty()
                                  ? QStringLiteral("%1 was changed at another workstation after it was read.").arg(table)
                                  : QStringLiteral("%1 was changed at another workstation after it was read (%2).")
                                        .arg(table, columns.join(QStringLiteral(", "))))
                           : QStringLiteral("%1 is locked (%2): nothing was written.")
                                 .arg(table, locksTaken.join(QStringLiteral(", "))),
                       sql, line),
      m_table(std::move(table)), m_key(std::move(key)), m_columns(std::move(columns)),
      m_locksTaken(std::move(locksTaken))
{
}

void appendSameAsLoaded(const Dialect& d, const QString& column, const QVariant& loaded, QString& sql,
                        Params& params)
{
    // In SQL a comparison with NULL by = is never true, so a column loaded empty needs IS NULL.
    // This branch binds no parameter.
    if (!loaded.isValid() || loaded.isNull()) {
        sql += ident(column) + QStringLiteral(" IS NULL");
        return;
    }
    switch (loaded.typeId()) {
    case QMetaType::QString:
        // As read: a text stored with an outer blank is still the text loaded.
        sql += ident(column) + QStringLiteral(" = ?");
        params.append(asTyped(loaded.toString()));
        return;
    case QMetaType::QDateTime:
        sql += d.timeAsRead(ident(column)) + QStringLiteral(" = ?");
        params.append(loaded);
        return;
    default:
        sql += ident(column) + QStringLiteral(" = ?");
        params.append(loaded);
        return;
    }
}

namespace guardedwrite {

// The key needs at least one column, or the WHERE already written by the caller stays without a
// condition. A NULL key value finds no row, as the comparison is a plain =.
void appendKey(const Values& key, QString& sql, Params& params)
{
    bool first = true;
    for (const auto& [name, value] : key) {
        if (!first)
            sql += QStringLiteral(" AND ");
        first = false;
        sql += ident(name) + QStringLiteral(" = ?");
        params.append(value);
    }
}

// True when the key columns are the table's primary key or one of its unique
// indexes, so that ON CONFLICT can name them.
bool keyIsUnique(const QString& table, const Values& key)
{
    // A table the schema does not know counts as having no unique key, which sends insertAbsent
    // down its named-lock road.
    const schema::Table* t = schema::find(table);
    if (!t)
        return false;
    // Order and case of the columns do not matter, but the number does: a key of two columns does
    // not match an index over three.
    auto same = [&](const QStringList& cols) {
        if (cols.size() != key.size())
            return false;
        for (const auto& [name, value] : key) {
            bool found = false;
            for (const QString& c : cols)
                found = found || c.compare(name, Qt::CaseInsensitive) == 0;
            if (!found)
                return false;
        }
        return true;
    };
    if (same(t->primaryKey))
        return true;
    // Partial and expression indexes are passed over, since a bare column list in ON CONFLICT does
    // not name them.
    for (const schema::Index& i : t->indexes)
        if (i.unique && i.where.isEmpty() && i.expression.isEmpty() && same(i.columns))
            return true;
    return false;
}

// The lock's name is "edit:", the table in lower case and each key value after a colon, so
// SemenResults gives "edit:semenresults:" and then the value. Column names are left out, so
// writers of one table must list their key columns in the same order to meet on the same lock.
QString lockName(const QString& table, const Values& key)
{
    QString name = QStringLiteral("edit:") + table.toLower();
    for (const auto& [column, value] : key)
        name += QLatin1Char(':') + boundKey(value.toString());
    return name;
}

// The columns and values a row absent at load is added with.
Values insertValues(const RowEdit& e, const Values& stamps, const Values& onInsert)
{
    // The key comes first and wins: a change to a key column is not added a second time. A change
    // wins over a stamp of the same column. `stamps` and `onInsert` are not compared with each
    // other, so a column belongs in only one of them.
    Values values = e.key;
    auto inKey = [&](const QString& column) {
        for (const auto& [name, value] : e.key)
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const ColumnChange& ch : e.changes)
        if (!inKey(ch.column))
            values.append({ch.column, ch.now});
    for (const auto& v : stamps + onInsert)
        if (!inKey(v.first) && !e.change(v.first))
            values.append(v);
    return values;
}

ChangedElsewhere refusal(Connection& c, const RowEdit& e, const QStringList& guarded, const QVariantList& loaded,
                         const QString& failedSql, const Loc& loc);

// A row loaded absent and stored meanwhile: what the other workstation
// stored, as against nothing at all.
ChangedElsewhere storedMeanwhile(Connection& c, const RowEdit& e, const QString& failedSql, const Loc& loc)
{
    // With an invalid value as loaded for each column, the comparison becomes IS NULL, so the
    // refusal names the columns the other workstation filled in.
    const QStringList guarded = e.columns();
    QVariantList nothing;
    for (qsizetype i = 0; i < guarded.size(); ++i)
        nothing.append(QVariant());
    return refusal(c, e, guarded, nothing, failedSql, loc);
}

void insertAbsent(Connection& c, const RowEdit& e, const Values& stamps, const Values& onInsert, const Loc& loc)
{
    const Values values = insertValues(e, stamps, onInsert);
    QStringList cols;
    Params params;
    for (const auto& [name, value] : values) {
        cols.append(ident(name));
        params.append(value);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(e.table, cols.join(QStringLiteral(", ")), marks(cols.size()));
    if (keyIsUnique(e.table, e.key)) {
        QStringList keyCols;
        for (const auto& [name, value] : e.key)
            keyCols.append(ident(name));
        sql += QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(keyCols.join(QStringLiteral(", ")));
        // DO NOTHING turns a conflict on the key into a count of 0 instead of an SQL error, so the
        // transaction stays usable for the read that storedMeanwhile makes.
        if (exec(c, sql, params, loc) == 0)
            throw storedMeanwhile(c, e, sql, loc);
        return;
    }
    // No unique key to refuse a second row: workstations adding the row of one
    // key follow each other, and the later one finds the earlier's row.
    Transaction tx(c, Nesting::Join, loc);
    // The lock must come before the look-up. Two workstations that looked first could both find
    // nothing and both insert.
    holdUntilCommit(c, lockName(e.table, e.key), loc);
    QString find = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(e.table);
    Params findParams;
    appendKey(e.key, find, findParams);
    if (exists(c, find, findParams, loc))
        throw storedMeanwhile(c, e, find, loc);
    exec(c, sql, params, loc);
    tx.commit(loc);
}

// The refusal of an update that matched no row: one read (only on this road)
// asks the row which of the guarded columns no longer hold their loaded
// values and which lock columns are set now, so the sentence names only what
// another workstation changed. A row gone names every column guarded.
ChangedElsewhere refusal(Connection& c, const RowEdit& e, const QStringList& guarded, const QVariantList& loaded,
                         const QString& failedSql, const Loc& loc)
{
    QStringList asked;
    Params params;
    for (qsizetype i = 0; i < guarded.size(); ++i) {
        // A stored NULL compared with a loaded value gives NULL, which falls to ELSE and counts as
        // different (1).
        QString item = QStringLiteral("CASE WHEN ");
        appendSameAsLoaded(c.dialect(), guarded[i], loaded[i], item, params);
        asked.append(item + QStringLiteral(" THEN 0 ELSE 1 END"));
    }
    // The lock columns are read as plain values after the flags: with three guarded columns, the
    // first lock value is r[3].
    for (const auto& [column, value] : e.lock)
        asked.append(ident(column));
    // A row loaded absent whose edit holds no column (a validation of what
    // was shown) asks only whether the row is there.
    if (asked.isEmpty())
        asked.append(QStringLiteral("1"));
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(asked.join(QStringLiteral(", ")), e.table);
    // The key's parameters go last because WHERE follows the select list, whose comparisons have
    // already added theirs.
    appendKey(e.key, sql, params);
    const QList<Row> found = rows(c, sql, params, loc);
    if (found.isEmpty())
        return ChangedElsewhere(e.table, e.key, guarded, failedSql, int(loc.line()));
    const Row& r = found.first();
    QStringList differ;
    for (qsizetype i = 0; i < guarded.size(); ++i)
        if (r[int(i)].toInt() != 0 && !differ.contains(guarded[i], Qt::CaseInsensitive))
            differ.append(guarded[i]);
    QStringList taken;
    // A lock column the edit itself changes is not reported as taken, matching locksAsLoaded().
    for (qsizetype i = 0; i < e.lock.size(); ++i)
        if (!e.change(e.lock[i].first) && lockValueSet(r[int(guarded.size() + i)].value()))
            taken.append(e.lock[i].first);
    // The row can look as loaded by the time of this read, for instance when a change was undone
    // in between, or a row stored meanwhile can hold only NULLs. The refusal then names all the
    // guarded columns rather than none.
    if (differ.isEmpty())
        differ = guarded;
    return ChangedElsewhere(e.table, e.key, differ, failedSql, int(loc.line()), taken);
}

} // namespace guardedwrite

// Opens no transaction itself. A throw can come after earlier edits were written, so the caller
// needs one around the call, as saveEdits provides, for the edits to be stored together or not at
// all.
bool writeEdits(Connection& c, const QList<RowEdit>& edits, const Values& stamps, const Values& onInsert, Loc loc)
{
    bool wrote = false;
    QList<const RowEdit*> added;
    for (const RowEdit& e : edits) {
        if (!e.changed())
            continue;
        if (e.existed)
            wrote = writeEdit(c, e, stamps, onInsert, loc) || wrote;
        else
            added.append(&e);
    }
    if (added.isEmpty())
        return wrote;
    const RowEdit& first = *added.first();
    QStringList cols;
    for (const auto& [name, value] : guardedwrite::insertValues(first, stamps, onInsert))
        cols.append(name);
    // One statement needs a unique key for its ON CONFLICT clause; a single row gains nothing from
    // it.
    bool together = added.size() > 1 && guardedwrite::keyIsUnique(first.table, first.key);
    Params params;
    for (const RowEdit* e : added) {
        const Values values = guardedwrite::insertValues(*e, stamps, onInsert);
        together = together && e->table == first.table && values.size() == cols.size();
        for (qsizetype i = 0; together && i < values.size(); ++i) {
            // Names must agree in order as well, because the values are bound by position under
            // the first row's column list. Once a row fails, `params` is incomplete and is not
            // used: the rows then go one by one.
            together = values[i].first == cols[i];
            params.append(values[i].second);
        }
    }
    if (!together) {
        for (const RowEdit* e : added)
            writeEdit(c, *e, stamps, onInsert, loc);
        return true;
    }
    QStringList keyCols;
    for (const auto& [name, value] : first.key)
        keyCols.append(ident(name));
    QStringList rowMarks;
    QStringList quoted;
    for (const QString& col : cols)
        quoted.append(ident(col));
    const QString one = QStringLiteral("(%1)").arg(marks(cols.size()));
    for (qsizetype i = 0; i < added.size(); ++i)
        rowMarks.append(one);
    // RETURNING gives back the key of only those rows really inserted; a row skipped by DO NOTHING
    // is absent from the answer. Three rows sent and two returned means one key was already there.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT (%4) DO NOTHING RETURNING %4")
                            .arg(first.table, quoted.join(QStringLiteral(", ")), rowMarks.join(QStringLiteral(", ")),
                                 keyCols.join(QStringLiteral(", ")));
    const QList<Row> inserted = rows(c, sql, params, loc);
    if (inserted.size() < added.size()) {
        // The refusal names the row another workstation stored first, by its
        // own key and what it holds, not the first row of the grid.
        auto keyOf = [](const QVariantList& values) {
            // Keys are compared as text through boundKey, because a value read back from the
            // driver may have another type than the one bound.
            QStringList out;
            for (const QVariant& v : values)
                out.append(boundKey(v.toString()));
            return out;
        };
        QList<QStringList> stored;
        for (const Row& r : inserted) {
            QVariantList values;
            for (qsizetype i = 0; i < first.key.size(); ++i)
                values.append(r[int(i)].value());
            stored.append(keyOf(values));
        }
        for (const RowEdit* e : added) {
            QVariantList values;
            for (const auto& [name, value] : e->key)
                values.append(value);
            if (!stored.contains(keyOf(values)))
                throw guardedwrite::storedMeanwhile(c, *e, sql, loc);
        }
        // Reached when each key is among those returned although fewer rows came back, as when two
        // added rows share one key: the first is inserted, the second skipped. No single row can
        // be blamed, so the first one stands for the lot.
        throw ChangedElsewhere(first.table, first.key, first.columns(), sql, int(loc.line()));
    }
    return true;
}

bool saveEdits(Connection& c, const QList<RowEdit>& edits, const Values& stamps, Loc loc)
{
    // Asked before the transaction opens, so a save with nothing changed sends nothing to the
    // database.
    if (std::none_of(edits.cbegin(), edits.cend(), [](const RowEdit& e) { return e.changed(); }))
        return false;
    // A ChangedElsewhere from writeEdits leaves before the commit, so the edits already written
    // are not committed here.
    Transaction t(c, Nesting::Join, loc);
    writeEdits(c, edits, stamps, {}, loc);
    t.commit(loc);
    return true;
}

bool writeEdit(Connection& c, const RowEdit& e, const Values& stamps, const Values& onInsert, Loc loc)
{
    if (!e.changed())
        return false;
    if (!e.existed) {
        guardedwrite::insertAbsent(c, e, stamps, onInsert, loc);
        return true;
    }
    // This refusal carries no SQL, as none was sent. The locked columns are passed both as the
    // columns and as the locks taken.
    if (const QStringList locked = e.locksAsLoaded(); !locked.isEmpty())
        throw ChangedElsewhere(e.table, e.key, locked, QString(), int(loc.line()), locked);
    QString sql = QStringLiteral("UPDATE %1 SET ").arg(e.table);
    Params params;
    bool first = true;
    auto setOne = [&](const QString& column, const QVariant& value) {
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        sql += ident(column) + QStringLiteral(" = ?");
        params.append(value);
    };
    // For a SampleID key, a column X loaded as 5 and now 7, and a UserName stamp, the statement
    // reads, quoting aside: SET X = ?, UserName = ? WHERE SampleID = ? AND X = ?, bound as 7, the
    // user, the key, 5. Stamps are written but not guarded.
    for (const ColumnChange& ch : e.changes)
        setOne(ch.column, ch.now);
    for (const auto& [column, value] : stamps)
        if (!e.change(column))
            setOne(column, value);
    sql += QStringLiteral(" WHERE ");
    guardedwrite::appendKey(e.key, sql, params);
    for (const ColumnChange& ch : e.changes) {
        sql += QStringLiteral(" AND ");
        appendSameAsLoaded(c.dialect(), ch.column, ch.loaded, sql, params);
    }
    // `guarded` and `loadedValues` run in parallel, and refusal pairs them by index, so both must
    // grow together.
    QStringList guarded;
    QVariantList loadedValues;
    for (const ColumnChange& ch : e.changes) {
        guarded.append(ch.column);
        loadedValues.append(ch.loaded);
    }
    // Changed columns already have their condition, so they are skipped here, as is a column
    // listed in both `unchanged` and `lock`.
    auto hold = [&](const QString& column, const QVariant& loaded) {
        if (e.change(column) || guarded.contains(column, Qt::CaseInsensitive))
            return;
        sql += QStringLiteral(" AND ");
        appendSameAsLoaded(c.dialect(), column, loaded, sql, params);
        guarded.append(column);
        loadedValues.append(loaded);
    };
    for (const auto& [column, loaded] : e.unchanged)
        hold(column, loaded);
    // A lock loaded unset is guarded too: loaded as 0 it must still be 0, so a record locked since
    // the read matches no row.
    for (const auto& [column, loaded] : e.lock)
        hold(column, loaded);
    if (exec(c, sql, params, loc) < 1)
        throw guardedwrite::refusal(c, e, guarded, loadedValues, sql, loc);
    return true;
}

// Unlike writeEdit, it does not stop at an edit without changes: the key, `unchanged` and lock
// columns are still checked.
void checkAsLoaded(Connection& c, const RowEdit& e, Loc loc)
{
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(e.table);
    Params params;
    guardedwrite::appendKey(e.key, sql, params);
    if (!e.existed) {
        if (exists(c, sql, params, loc))
            throw guardedwrite::storedMeanwhile(c, e, sql, loc);
        return;
    }
    if (const QStringList locked = e.locksAsLoaded(); !locked.isEmpty())
        throw ChangedElsewhere(e.table, e.key, locked, QString(), int(loc.line()), locked);
    QStringList guarded;
    QVariantList loadedValues;
    auto hold = [&](const QString& column, const QVariant& loaded) {
        if (guarded.contains(column, Qt::CaseInsensitive))
            return;
        sql += QStringLiteral(" AND ");
        appendSameAsLoaded(c.dialect(), column, loaded, sql, params);
        guarded.append(column);
        loadedValues.append(loaded);
    };
    // The loaded value is compared, not the new one, so this belongs before the edit is written;
    // afterwards the row would no longer match.
    for (const ColumnChange& ch : e.changes)
        hold(ch.column, ch.loaded);
    for (const auto& [column, loaded] : e.unchanged)
        hold(column, loaded);
    for (const auto& [column, loaded] : e.lock)
        hold(column, loaded);
    if (!exists(c, sql, params, loc))
        throw guardedwrite::refusal(c, e, guarded, loadedValues, sql, loc);
}

// With `loaded` empty the key alone decides. No second read follows a failure, so the exception
// lists all the columns compared, not just those that differ, and a row already deleted raises it
// as well.
void deleteLoaded(Connection& c, const QString& table, const Values& key, const Values& loaded, Loc loc)
{
    QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(table);
    Params params;
    guardedwrite::appendKey(key, sql, params);
    QStringList columns;
    for (const auto& [column, value] : loaded) {
        sql += QStringLiteral(" AND ");
        appendSameAsLoaded(c.dialect(), column, value, sql, params);
        columns.append(column);
    }
    if (exec(c, sql, params, loc) < 1)
        throw ChangedElsewhere(table, key, columns, sql, int(loc.line()));
}

} // namespace db
