/*
 * Turns the rows of an editable grid into database edits and lays the grid afresh over what is
 * stored now. A row's origin ties it to the key it was loaded under; an empty or unknown origin
 * makes it a new row. ListedRowEdits answers one edit per row in grid order, and the duplicate
 * checks rely on that order to match rows with edits. The retake functions prepare identities and
 * rules for RetakeRows, which does the merging, and return rows whose origins refer to the stored
 * set.
 */
#include "microbatch/ListedRows.h"
#include "db/Transaction.h"
#include <QSet>
#include "frame/core/RetakeRows.h"

namespace qv {

namespace ListedRowsFile {
// The function returned refers to `cells` and `row` without copying them, so it may be used only
// while both exist. A column without a cell reads as empty.
EditRows::StateNow stateOf(const CellColumns& cells, const QStringList& row)
{
    return [&cells, &row](const QString& column) {
        for (const auto& [name, cell] : cells)
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return row.value(cell);
        return QString();
    };
}
// Stands in as the key of a row not stored yet. One constant is enough because each new row goes
// into its own copy of the loaded rows.
const QString NewRow = QStringLiteral("\x01new");

// A text as the database compares it: outer blanks and case aside; NULL as empty.
QString folded(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed().toCaseFolded();
}

// Builds a comparable identity: a column Code holding " Ab " gives "code=ab". The columns are not
// sorted, so two keys match only if they list them in the same order.
QString keyOf(const db::Values& key)
{
    QStringList parts;
    for (const auto& [column, value] : key)
        parts.append(column.toLower() + QLatin1Char('=') + folded(value));
    return parts.join(QLatin1Char('\n'));
}

int cellOf(const CellColumns& cells, const QString& column)
{
    for (const auto& [name, cell] : cells)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return cell;
    return -1;
}

// Looks only at cells that have a column; text in another cell does not make the row filled.
bool isBlank(const CellColumns& cells, const QStringList& row)
{
    for (const auto& [name, cell] : cells)
        if (!row.value(cell).trimmed().isEmpty())
            return false;
    return true;
}
} // namespace ListedRowsFile

// The origin goes in as one extra cell after the visible ones, so it travels with its row.
QList<QStringList> ListedGridRows(const QList<ListedRow>& rows)
{
    QList<QStringList> out;
    for (const ListedRow& r : rows)
        out.append(QStringList(r.cells) << r.origin);
    return out;
}

// A loaded key with several columns gives up those read as NULL, but the last one remaining always
// stays: (A=5, B=NULL) becomes the key A=5 with B among the values that must be unchanged. An edit
// is also added for an untouched row, which keeps positions equal to those of `rows`.
QList<db::RowEdit> ListedRowEdits(const EditRows& loaded, const QString& table, const CellColumns& cells,
                                  const QList<ListedRow>& rows, const NewRowKey& newKey)
{
    using namespace ListedRowsFile;
    QList<db::RowEdit> out;
    for (const ListedRow& r : rows) {
        if (!r.origin.isEmpty() && loaded.has(r.origin)) {
            db::RowEdit e = loaded.edit(r.origin, table, stateOf(cells, r.cells));
            // A key column read as NULL (written so by another program)
            // finds its row as a value it must still hold.
            for (qsizetype k = e.key.size() - 1; k >= 0 && e.key.size() > 1; --k)
                if (e.key[k].second.isNull())
                    e.unchanged.append(e.key.takeAt(k));
            out.append(e);
            continue;
        }
        // addNew alters the set, so each new row works on a copy and `loaded` stays as read for
        // the rows after it.
        EditRows added = loaded;
        added.addNew(NewRow, newKey(r.cells));
        out.append(added.edit(NewRow, table, stateOf(cells, r.cells)));
    }
    return out;
}

int ListedKeyTwin(const QList<ListedRow>& rows, const QList<db::RowEdit>& edits, int row, const NewRowKey& newKey)
{
    using namespace ListedRowsFile;
    // A new row without changes will not be stored, so it can be nobody's twin; a loaded row
    // counts even when untouched.
    const auto written = [&](int i) { return i < edits.size() && (edits[i].existed || edits[i].changed()); };
    if (row < 0 || row >= rows.size() || !written(row))
        return -1;
    // The key comes from the cells as they stand now, not from the origin, so a loaded row whose
    // key was retyped is compared by its new key.
    const QString key = keyOf(newKey(rows[row].cells));
    for (int i = 0; i < rows.size(); ++i)
        if (i != row && written(i) && keyOf(newKey(rows[i].cells)) == key)
            return i;
    return -1;
}

// Reports only new rows. If row 0 is stored with key "A" and row 1 is new with "a", the answer is
// 1; two loaded rows sharing a key are passed over.
int ListedRowAddedTwice(const QList<ListedRow>& rows, const QList<db::RowEdit>& edits, const NewRowKey& newKey)
{
    for (int i = 0; i < rows.size() && i < edits.size(); ++i)
        if (!edits[i].existed && edits[i].changed() && ListedKeyTwin(rows, edits, i, newKey) >= 0)
            return i;
    return -1;
}

QString ListedRowsRefusal(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows)
{
    using namespace ListedRowsFile;
    for (const ListedRow& r : rows) {
        QString why;
        if (!r.origin.isEmpty() && loaded.has(r.origin)) {
            why = loaded.refusal(r.origin, stateOf(cells, r.cells));
        } else {
            EditRows added = loaded;
            // The empty key is enough here, as this copy is only asked for a refusal and is never
            // written.
            added.addNew(NewRow, {});
            why = added.refusal(NewRow, stateOf(cells, r.cells));
        }
        if (!why.isEmpty())
            return why;
    }
    return {};
}

namespace ListedRowsFile {
// The grid's rows over `stored` by RetakeRows; `in` comes with the
// identities, the blank rule and the order. A cell the user changed is one
// whose column differs from its load under the column's rule.
QList<ListedRow> retake(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows,
                        const QList<ListedRow>& stored, RetakeInput in)
{
    // The positions in this list serve as indexes into in.loadedIds, so callers must fill that
    // from loaded.keys() in the same order, and in.storedIds in the order of `stored`.
    const QStringList loadedKeys = loaded.keys();
    for (const ListedRow& r : stored)
        in.storedCells.append(r.cells);
    QList<QSet<int>> typed;
    for (const ListedRow& r : rows) {
        const int o = r.origin.isEmpty() ? -1 : int(loadedKeys.indexOf(r.origin));
        in.grid.append({r.cells, o});
        QSet<int> changed;
        if (o >= 0)
            for (const QString& column : loaded.changedColumns(r.origin, stateOf(cells, r.cells)))
                if (const int cell = cellOf(cells, column); cell >= 0)
                    changed.insert(cell);
        // Appended for new rows too, as an empty set, so that indexes into `typed` match those of
        // in.grid.
        typed.append(changed);
    }
    in.typed = [&typed](int row, int column) { return typed[row].contains(column); };
    QList<ListedRow> out;
    // A row without a stored counterpart gets an empty origin, so ListedRowEdits will treat it as
    // new next time.
    for (const RetakenRow& r : RetakeRows(in))
        out.append({r.cells, r.stored >= 0 ? stored[r.stored].origin : QString()});
    return out;
}
} // namespace ListedRowsFile

QList<ListedRow> RetakeListedRows(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows,
                                  const EditRows& storedNow, const QList<ListedRow>& stored, const NewRowKey& newKey)
{
    using namespace ListedRowsFile;
    RetakeInput in;
    const QStringList loadedKeys = loaded.keys();
    for (const QString& k : loadedKeys)
        in.loadedIds.append(keyOf(loaded.key(k)));
    for (const ListedRow& s : stored)
        in.storedIds.append(keyOf(storedNow.key(s.origin)));
    // Rows may share a key: a row read keeps to the row still holding every
    // value it read.
    in.holdsLoaded = [&](int o, int j) {
        // Compares folded values, so a difference in case or outer blanks alone still counts as
        // the same row.
        for (const auto& [column, rule] : loaded.columns())
            if (folded(loaded.loaded(loadedKeys[o], column)) != folded(storedNow.loaded(stored[j].origin, column)))
                return false;
        return true;
    };
    in.idOf = [&newKey](const QStringList& c) { return keyOf(newKey(c)); };
    in.isBlank = [&cells](const QStringList& c) { return isBlank(cells, c); };
    in.deletedAtEnd = true;
    return retake(loaded, cells, rows, stored, in);
}

QList<ListedRow> RetakeListedRows(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows,
                                  const QList<ListedRow>& storedRows, const ListedIdentity& identity,
                                  bool reordered)
{
    RetakeInput in;
    for (const QString& key : loaded.keys())
        in.loadedIds.append(identity.ofKey(key));
    for (const ListedRow& r : storedRows)
        in.storedIds.append(identity.ofKey(r.origin));
    in.idOf = identity.ofCells;
    // Here every cell counts towards a row being filled, whether or not it has a column, unlike
    // the rule in the overload above.
    in.isBlank = [](const QStringList& c) { return c.join(QString()).trimmed().isEmpty(); };
    in.reordered = reordered;
    return ListedRowsFile::retake(loaded, cells, rows, storedRows, in);
}

// Takes the list as ListedRowEdits built it; edits without changes are not filtered out here.
void SaveListedEdits(const QList<db::RowEdit>& edits)
{
    db::saveEdits(db::Cnxn(0), edits);
}

} // namespace qv
