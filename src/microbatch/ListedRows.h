#pragma once
// The rows of a reference grid set against the rows the screen loaded. Each
// grid row remembers which stored row it shows (its origin: a key of the
// EditRows the load filled; empty for a row added on the screen), so that
// moves and sorts never lose it. A save writes each stored row only in the
// columns whose cells now differ from what was loaded, over the loaded
// values, and inserts each row added only while it is still absent; all in
// one transaction (SaveListedEdits), so a row changed or deleted at another
// workstation meanwhile refuses the whole save (db::ChangedElsewhere).
#include "frame/core/EditRows.h"
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

namespace qv {

struct ListedRow {
    QStringList cells;
    QString origin; // the EditRows key of the row it shows; empty: added here
};

// The grid's rows of `rows`: each row's cells, then its origin (in the
// column after them, not shown).
QList<QStringList> ListedGridRows(const QList<ListedRow>& rows);

// Which grid cell holds each stored column (the columns of the EditRows).
using CellColumns = QList<QPair<QString, int>>;
// The key under which a row added on the screen is inserted (only while no
// stored row has it), from its cells.
using NewRowKey = std::function<db::Values(const QStringList& cells)>;

// One edit per grid row, in the grid's order: a stored row with its changed
// columns only (none when it is as loaded), a row added with every column
// that holds something. Raises qv::Error when a changed cell cannot be
// stored as shown (ask ListedRowsRefusal first).
QList<db::RowEdit> ListedRowEdits(const EditRows& loaded, const QString& table, const CellColumns& cells,
                                  const QList<ListedRow>& rows, const NewRowKey& newKey);

// The other row listed under the key of row `row` as a save would find it
// (a stored row by the key its cells show now, since its update goes before
// the inserts; a row added only when its edit writes something), or -1.
// `edits` are the ListedRowEdits of `rows`. Keys compare as the database
// compares texts (outer blanks and case aside).
int ListedKeyTwin(const QList<ListedRow>& rows, const QList<db::RowEdit>& edits, int row, const NewRowKey& newKey);
// The first row added here that a save would insert while another row
// listed has its key (the insert would find that row and refuse the save as
// changed elsewhere, every time): its index, or -1.
int ListedRowAddedTwice(const QList<ListedRow>& rows, const QList<db::RowEdit>& edits, const NewRowKey& newKey);

// Why the changed cells cannot be stored as shown (the first word), or empty.
QString ListedRowsRefusal(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows);

// How a row is known again after another load: a loaded or stored row by its
// EditRows key, a row added on the screen by its cells (empty: not at all).
struct ListedIdentity {
    std::function<QString(const QString& key)> ofKey;
    std::function<QString(const QStringList& cells)> ofCells;
};

// After a save refused because another workstation changed the rows
// meanwhile: the grid's rows over the rows as stored now (`storedRows`, each
// origin a key of the EditRows the new load filled), by the rules of
// RetakeRows. A cell the user changed is one whose column differs from its
// load under the column's rule; a cell of no stored column is never typed.
// `reordered`: the user put the loaded rows in another order. Each row
// answered has as origin the key of the stored row it stands for (empty: to
// be inserted).
QList<ListedRow> RetakeListedRows(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows,
                                  const QList<ListedRow>& storedRows, const ListedIdentity& identity,
                                  bool reordered);

// The same for a grid whose rows are known again by their key as stored
// (`storedNow` the EditRows the new load filled, `stored` its rows in the
// order read, each origin a key of it; `newKey` a row added's key; texts
// compared as the database compares them). Rows may share a key: a row read
// then stands for the stored row still holding every value it read, so the
// typing never lands on its twin. The stored order shows, then the rows
// typed here (added, or changed here and deleted elsewhere) in their order.
QList<ListedRow> RetakeListedRows(const EditRows& loaded, const CellColumns& cells, const QList<ListedRow>& rows,
                                  const EditRows& storedNow, const QList<ListedRow>& stored, const NewRowKey& newKey);

// Writes the edits that change something, in one transaction. Raises
// db::ChangedElsewhere, storing nothing, when a row is no longer as loaded or
// a row added was stored elsewhere first.
void SaveListedEdits(const QList<db::RowEdit>& edits);

} // namespace qv
