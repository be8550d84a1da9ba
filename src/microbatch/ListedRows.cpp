#include "microbatch/ListedRows.h"
#include "db/Transaction.h"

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

void SaveListedEdits(const QList<db::RowEdit>& edits)
{
    db::saveEdits(db::Cnxn(0), edits);
}

} // namespace qv
