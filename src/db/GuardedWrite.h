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
//
// A record that a state closes to editing (validated, authorised, printed)
// carries that state as read (`RowEdit::lock`): the write goes only while the
// state is as loaded, so a record validated at another workstation meanwhile
// is refused whatever columns the save changes; and a record loaded with its
// lock set is refused without a statement, so a second Save after such a
// refusal writes nothing either. Only the road that lifts the lock (a change
// of the lock column itself) writes to a locked record.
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
    // The record's lock as read: columns whose value, once set (non-zero, a
    // text), closes the record (Valid, Authorised). A lock column the edit
    // itself changes is the road that lifts or sets the lock, not a lock.
    Values lock{};

    bool changed() const { return !changes.isEmpty(); }
    // The lock columns set when the row was read and not changed by the edit.
    QStringList locksAsLoaded() const;
    QStringList columns() const;
    // Adds a change of a column (replacing one of the same column).
    void set(const QString& column, const QVariant& loaded, const QVariant& now);
    // The change of a column, or nullptr.
    const ColumnChange* change(const QString& column) const;
};

// Whether a lock column's value closes the record: a non-zero number, true,
// or a text other than "" and "0"; NULL never does.
bool lockValueSet(const QVariant& value);

// A write refused because the row no longer holds what this workstation
// loaded: another one changed a column of the edit, deleted the row, or (for a
// row loaded absent) stored it first; or the record is locked (validated)
// since it was read. Nothing of the edit was written. `columns` names only
// the columns whose stored value differs from the value read (the user's own
// typing is never among them unless another workstation changed it too);
// `locksTaken` the lock columns set now that were not when read, or set when
// read and refusing the save.
class ChangedElsewhere : public ConcurrencyError {
public:
    ChangedElsewhere(QString table, Values key, QStringList columns, const QString& sql, int line,
                     QStringList locksTaken = {});
    const QString& table() const { return m_table; }
    const Values& key() const { return m_key; }
    const QStringList& columns() const { return m_columns; }
    const QStringList& locksTaken() const { return m_locksTaken; }
    bool lockTaken() const { return !m_locksTaken.isEmpty(); }

private:
    QString m_table;
    Values m_key;
    QStringList m_columns;
    QStringList m_locksTaken;
};

// Writes an edit: nothing when nothing changed (false is returned); else the
// changed columns and `stamps`, guarded as above and by the columns the edit
// holds `unchanged` and its `lock` (true). A record locked as loaded is
// refused before any statement. A row absent at load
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

// Raises ChangedElsewhere unless the row still holds what the edit read: its
// changed, `unchanged` and lock columns as loaded (a lock set as loaded
// refuses), or, loaded absent, it is still absent. Writes nothing: a road
// that acts on what was shown without writing the row (a validation) checks
// it inside its transaction first.
void checkAsLoaded(Connection& c, const RowEdit& e, Loc loc = Loc::current());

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
