#pragma once
// The record a screen, tab or section edits: the row as it was loaded and the
// boxes that show it, each bound to its column under a box rule
// (frame/core/BoxRules.h).
//
//   m_rec = new qv::EditRecord(this, QStringLiteral("Semen Details"));
//   m_rec->bind(txtVolume, QStringLiteral("Volume"), BoxRule::text(10), QStringLiteral("Volume"));
//   m_rec->bind(chkValid, QStringLiteral("Valid"), BoxRule::flag());
//   ...
//   m_rec->load(row);                  // paints the boxes, keeps the row and each box's state
//   if (m_rec->changed()) ...          // computed against the state at load, never marked
//   e.changes = m_rec->changes();      // the changed columns: loaded and new values
//
// "Changed" is computed, never marked by signals or by a button's state: a box
// typed into and typed back is not changed. The screen's guard
// (LeaveGuard.h) asks about a record at every road off it.
//
// A bound line box keeps its column's width for typing only: a longer stored
// value is shown whole (never cut by a load), and a box may be shortened but
// not grown past the width.
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace qv {

class EditRecord : public QObject {
    Q_OBJECT
public:
    // `what` names the record in questions and refusals ("Semen Details").
    explicit EditRecord(QObject* owner, const QString& what);

    const QString& what() const { return m_what; }
    void setWhat(const QString& what) { m_what = what; }
    // The Part's own question when only this record changed ("Semen Details
    // have changed!\nSave?"); otherwise the guard names it.
    void setQuestion(const QString& q) { m_question = q; }
    const QString& question() const { return m_question; }

    // A box that shows and stores a column. A line edit, a text area, a list,
    // a tick, an option button, a date or time box, a spin box. `label` names
    // the box to the user (refusals, the changed-elsewhere sentence).
    EditRecord& bind(QWidget* box, const QString& column, const BoxRule& rule = BoxRule::text(),
                     const QString& label = {});
    // A box that belongs to the record but whose column the screen writes
    // itself (two boxes making one date and time, a value worked out from
    // several): it counts as a change and is painted by the screen.
    EditRecord& watch(QWidget* box, const BoxRule& rule = BoxRule::text(), const QString& label = {});
    // A box of another kind, read and painted through the screen's functions.
    EditRecord& bindCustom(const QString& name, std::function<QString()> state, std::function<void(const QString&)> paint,
                           const QString& column = {}, const BoxRule& rule = BoxRule::text(), const QString& label = {});

    // Where the record's row lives: its table and the columns that find it
    // (set at each load; the generic screen test and edit() read it).
    void setSource(const QString& table, const db::Values& key)
    {
        m_table = table;
        m_key = key;
    }
    const QString& table() const { return m_table; }
    const db::Values& key() const { return m_key; }

    // The record's lock: a column whose value, once set, closes the record to
    // every save but the road that lifts it (Valid, Authorised), and the word
    // that tells it ("validated"). Its value as read goes with every edit
    // (db::RowEdit::lock), so a record locked at another workstation after it
    // was read is refused, and one read locked is never written.
    void lockWith(const QString& column, const QString& word = QStringLiteral("validated"));
    // A lock that closes only some of the record's boxes (a validated
    // analysis closes the requester and the dates; the patient's identity
    // stays open): `closes` names their columns, and a box the screen writes
    // itself (watch) by its name. The lock goes with an edit only when a
    // closed box changed, so a record read locked still takes the change of
    // an open box, and one locked meanwhile refuses only closed ones.
    void lockWith(const QString& column, const QString& word, const QStringList& closes);
    // Whether a lock column was set when the record was read (or taken as
    // loaded), closing the record or part of it.
    bool locked() const;
    // The word of a lock column ("validated"), or "" when it is not one.
    QString lockWord(const QString& column) const;
    // The word of the first lock set as read that refuses the record as it now
    // stands, or "": a lock of part of the record refuses it while every
    // changed box is one it closes (or nothing changed).
    QString lockedWord() const;

    // Paints the bound boxes from the stored row (a column the row lacks
    // leaves its box as it is), keeps the row's values, and takes every box's
    // state (the screen paints its watched boxes first, or calls takeState
    // after). `existed` false: the record has no row yet (a first save inserts).
    void load(const db::Row& row);
    void loadAbsent();
    // Keeps a value as loaded without painting it (a column written by the
    // screen's own code).
    void keepLoaded(const QString& column, const QVariant& value);
    // After a save that wrote the edit: its columns as written become the
    // values loaded, and every box's state is taken again.
    void takeWritten(const db::RowEdit& written);
    // Takes every box's state as it now stands as the state at load.
    void takeState();
    // Nothing loaded: no box counts as changed until the next load.
    void clear();
    bool loadedOnce() const { return m_loadedOnce; }
    bool existed() const { return m_existed; }

    bool changed() const;
    bool boxChanged(const QWidget* box) const;
    bool columnChanged(const QString& column) const;
    // The labels (else the column names) of the changed boxes.
    QStringList changedLabels() const;
    QList<QWidget*> changedBoxes() const;

    // The first changed box whose state cannot be stored as shown: its word
    // ("abc is not a number"), or "" when every change can be stored.
    QString refusal(QWidget** box = nullptr) const;
    // The changed bound columns: the value loaded and the value to store.
    // Raises qv::Error when a changed box cannot be stored as shown (ask
    // refusal() first).
    db::ColumnChanges changes() const;
    // An edit of the record's row in `table`, found by `key` (by default its source).
    db::RowEdit edit(const QString& table, const db::Values& key) const;
    db::RowEdit edit() const { return edit(m_table, m_key); }
    // A change of a column the screen writes itself: its loaded value and `now`.
    db::ColumnChange changeOf(const QString& column, const QVariant& now) const;

    QVariant loaded(const QString& column) const;
    // The state of a box at load ("" when not bound).
    QString stateAtLoad(const QWidget* box) const;
    QString state(const QWidget* box) const;

    // Puts every box back to its state at load (No to the guard's question).
    void revert();
    // After a save refused because the row changed elsewhere: the boxes nobody
    // touched show the stored row, the typed ones keep what was typed, and the
    // stored row becomes the row loaded, so that a second save writes knowingly.
    // `paintOwn` paints the boxes the screen paints itself (watched ones) from
    // the stored row; what was typed into them is put back after.
    void reloadKeepingTyped(const db::Row& stored, bool existed = true, const std::function<void()>& paintOwn = {});
    // A read again for another reason than a refusal (a save of another part
    // of the screen, an un-validation, a sex change, an order): as
    // reloadKeepingTyped, but each column still typed into keeps the value it
    // was typed over, so a change another workstation made to it meanwhile
    // is still refused by the save of the typing. What the screen wrote
    // itself shows in the stored row and is taken as loaded (a box whose
    // typing is now stored is no longer typed). A record loaded absent takes
    // the stored row: there was nothing to type over.
    void readAgainKeepingTyped(const db::Row& stored, bool existed = true, const std::function<void()>& paintOwn = {});

    // The boxes bound, for the generic screen test.
    struct Box {
        QPointer<QWidget> widget;
        QString name;    // the widget's objectName, or the custom name
        QString column;  // empty for a watched box
        BoxRule rule;
        QString label;
        std::function<QString()> read;
        std::function<void(const QString&)> paint;
        QString atLoad;
    };
    const QList<Box>& boxes() const { return m_boxes; }
    // The lock columns the record was read with, set or not (those an edit
    // carries), and whether a box is closed by the lock of a column (every
    // box by a lock of the whole record).
    QStringList lockColumns() const;
    bool lockCloses(const QString& lockColumn, const Box& box) const;

private:
    Box makeBox(QWidget* w, const QString& column, const BoxRule& rule, const QString& label);
    bool changed(const Box& b) const;
    QString labelOf(const Box& b) const;

    QString m_what;
    QString m_question;
    QString m_table;
    db::Values m_key;
    QList<Box> m_boxes;
    QHash<QString, QVariant> m_values; // column name folded -> value as read
    struct Lock {
        QString column;
        QString word;
        QStringList closes; // empty: the whole record
    };
    bool closedBy(const Lock& l, const Box& b) const;
    bool closedChanged(const Lock& l) const;
    QList<Lock> m_locks;
    bool m_loadedOnce = false;
    bool m_existed = true;
};

// Keeps typing in a line box within `width` characters without cutting what
// a load shows: the text may be shortened, never grown past the width.
void LimitTyping(QLineEdit* box, int width);
void LimitTyping(QPlainTextEdit* box, int width);

} // namespace qv
