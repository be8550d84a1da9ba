#pragma once
// The guarded write of a row a screen loaded: only the columns the user
// changed are written, and only over the values this workstation loaded.
//
//   db::RowEdit e{"SemenResults", {{"SampleID", stored}}};
//   e.changes = record.changes();          // column, value as loaded, value now
//   db::writeEdit(c, e, {{"UserName", user}});
//
// The update finds the row by its key and by each changed column still
// holding the value loaded (bound exactly as it was read: outer blanks kept,
// a time compared to the millisecond the driver reads), so a column another
// workstation changed meanwhile is never written over: no row matched raises
// db::ChangedElsewhere naming the table, the key and the columns, and nothing
// of the edit is stored. Columns nobody touched are never written, so a
// change another workstation made to them stays. The stamps a save adds (who
// saved, link flags) go only onto a row that had a change: a save with
// nothing changed sends no statement.
//
// A row the screen loaded absent (a first save) is inserted only while it is
// still absent; one stored meanwhile is a change made elsewhere too.
#include "db/Sql.h"

namespace db {

// One column of an edited row: what was loaded and what is to be stored.
struct ColumnChange {
    QString column;  // a name from code, never from input
    QVariant loaded; // as read (a Field's value); invalid or null where the row held none
    QVariant now;    // as to be stored, bound as any value is
};
using ColumnChanges = QList<ColumnChange>;

// An edit of one row: its table, the columns that find it, whether it was
// there when loaded, and the columns changed since.
struct RowEdit {
    QString table;
    Values key;
    bool existed = true;
    ColumnChanges changes{};
    // Columns the edit does not write but that must still hold their loaded
    // values for it to be written (a report's validation stamps): column and
    // value as read. A row loaded absent ignores them.
    Values unchanged{};

    bool changed() const { return !changes.isEmpty(); }
    QStringList columns() const;
    // Adds a change of a column (replacing one of the same column).
    void set(const QString& column, const QVariant& loaded, const QVariant& now);
    // The change of a column, or nullptr.
    const ColumnChange* change(const QString& column) const;
};

// A write refused because the row no longer holds what this workstation
// loaded: another one changed a column of the edit, deleted the row, or (for a
// row loaded absent) stored it first. Nothing of the edit was written.
class ChangedElsewhere : public ConcurrencyError {
public:
    ChangedElsewhere(QString table, Values key, QStringList columns, const QString& sql, int line);
    const QString& table() const { return m_table; }
    const Values& key() const { return m_key; }
    const QStringList& columns() const { return m_columns; }

private:
    QString m_table;
    Values m_key;
    QStringList m_columns;
};

// Writes an edit: nothing when nothing changed (false is returned); else the
// changed columns and `stamps`, guarded as above and by the columns the edit
// holds `unchanged` (true). A row absent at load
// is inserted with its key, its changes, `stamps` and `onInsert`. Raises
// ChangedElsewhere when the row is not as loaded. Run it inside the save's
// transaction when it is one of several writes.
bool writeEdit(Connection& c, const RowEdit& e, const Values& stamps = {}, const Values& onInsert = {},
               Loc loc = Loc::current());

// Writes several edits of one table as writeEdit writes each, but the rows
// absent at load that share their columns go in one statement where the
// table's key is unique (a grid's new rows): any of them stored meanwhile
// refuses the lot with ChangedElsewhere. Answers whether anything was written.
bool writeEdits(Connection& c, const QList<RowEdit>& edits, const Values& stamps = {}, const Values& onInsert = {},
                Loc loc = Loc::current());

// Writes the edits in one transaction (part of the caller's when there is
// one): nothing when nothing changed (false), else all of them or, at the
// first row not as loaded, none (ChangedElsewhere).
bool saveEdits(Connection& c, const QList<RowEdit>& edits, const Values& stamps = {}, Loc loc = Loc::current());

// Deletes the row found by `key` while the listed columns still hold their
// loaded values (`loaded`: column and value as read); raises ChangedElsewhere
// when no such row is stored.
void deleteLoaded(Connection& c, const QString& table, const Values& key, const Values& loaded = {},
                  Loc loc = Loc::current());

// The condition "column still holds the value loaded" (appended to `sql` with
// its values appended to `params`): the loaded text bound as it stands, a
// time compared to the millisecond the driver reads, NULL as IS NULL.
void appendSameAsLoaded(const Dialect& d, const QString& column, const QVariant& loaded, QString& sql,
                        Params& params);

} // namespace db
