#include "microbatch/ListedRows.h"
#include "db/Transaction.h"
#include <QSet>
#include "frame/core/RetakeRows.h"

namespace qv {

namespace ListedRowsFile {
EditRows::StateNow stateOf(const CellColumns& cells, const QStringList& row)
{
    return [&cells, &row](const QString& column) {
        for (const auto& [name, cell] : cells)
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return row.value(cell);
        return QString();
    };
}
const QString NewRow = QStringLiteral("\x01new");
} // namespace ListedRowsFile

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
        EditRows added = loaded;
        added.addNew(NewRow, newKey(r.cells));
        out.append(added.edit(NewRow, table, stateOf(cells, r.cells)));
    }
    return out;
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
            added.addNew(NewRow, {});
            why = added.refusal(NewRow, stateOf(cells, r.cells));
        }
        if (!why.isEmpty())
            return why;
    }
    return {};
}

QList<ListedRow> RetakeListedRows(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows,
                                  const QList<ListedRow>& storedRows, const ListedIdentity& identity,
                                  bool reordered)
{
    using namespace ListedRowsFile;
    RetakeInput in;
    const QStringList loadedKeys = loaded.keys();
    for (const QString& key : loadedKeys)
        in.loadedIds.append(identity.ofKey(key));
    for (const ListedRow& r : storedRows) {
        in.storedCells.append(r.cells);
        in.storedIds.append(identity.ofKey(r.origin));
    }
    QList<QSet<int>> typed;
    for (const ListedRow& r : rows) {
        const int o = r.origin.isEmpty() ? -1 : int(loadedKeys.indexOf(r.origin));
        in.grid.append({r.cells, o});
        QSet<int> changed;
        if (o >= 0)
            for (const QString& column : loaded.changedColumns(r.origin, stateOf(cells, r.cells)))
                for (const auto& [name, cell] : cells)
                    if (name.compare(column, Qt::CaseInsensitive) == 0)
                        changed.insert(cell);
        typed.append(changed);
    }
    in.typed = [&typed](int row, int column) { return typed[row].contains(column); };
    in.idOf = identity.ofCells;
    in.isBlank = [](const QStringList& c) { return c.join(QString()).trimmed().isEmpty(); };
    in.reordered = reordered;
    QList<ListedRow> out;
    for (const RetakenRow& r : RetakeRows(in))
        out.append({r.cells, r.stored >= 0 ? storedRows[r.stored].origin : QString()});
    return out;
}

void SaveListedEdits(const QList<db::RowEdit>& edits)
{
    db::saveEdits(db::Cnxn(0), edits);
}

} // namespace qv
