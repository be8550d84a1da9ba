#pragma once
// The one guard every road off a record passes: another number, the arrows,
// the recent list, a tab, a delete, another list, band, site or department,
// Exit, Escape and the window's close box.
//
//   guard.watch(m_rec);                                   // an EditRecord
//   guard.watch(QStringLiteral("Haematology results"),     // a part with its own test
//               [this] { return grid->rowsChanged(); }, [this] { grid->revert(); });
//   guard.setSave([this] { return saveAll(); });          // Yes: false keeps the record
//   ...
//   if (!guard.mayLeave()) return;                       // before the road is taken
//
// Nothing changed: the road is taken, nothing asked. Typing on a record locked
// since it was read (EditRecord::locked) cannot be saved: the question only
// offers to give it up (Yes) or stay (No). Something changed: one
// question names what ("Haematology results and the biochemistry comment have
// changed. Save?", or a part's own wording when only it changed); Yes saves
// (a refused save keeps the record on show), No drops the changes (the boxes
// go back to their state at load), Cancel stays. The inactivity close never
// asks (it closes without saving, as recorded).
//
// A qv::Screen passes its own guard when it closes (Escape, Exit through
// unload, the close box); a screen that hides itself asks it first (leave()).
#include "frame/widgets/EditRecord.h"
#include <QObject>
#include <QPointer>
#include <functional>

namespace qv {

class LeaveGuard : public QObject {
    Q_OBJECT
public:
    explicit LeaveGuard(QObject* owner = nullptr);

    // A record the guard asks about; `save` stores it (else the guard's save).
    void watch(EditRecord* record, std::function<bool()> save = {});
    // A part with its own test (a grid's rows, a list of rows added): `changed`
    // tells whether it holds unsaved work, `drop` forgets it (No), `save`
    // stores it (else the guard's save). `lockedWord` names the part's lock
    // as it was read ("validated", "locked"), "" while the part is open: typing
    // on a closed part cannot be saved, so leaving asks only to give it up.
    void watch(const QString& what, std::function<bool()> changed, std::function<void()> drop = {},
               std::function<bool()> save = {}, std::function<QString()> lockedWord = {});
    // Forgets a record or the parts of that name (a section taken off the screen).
    void unwatch(EditRecord* record);
    void unwatch(const QString& what);
    // What Yes runs when a changed part has no save of its own: true when
    // saved (or nothing needed saving), false when the save was refused and
    // the record must stay on show. Yes runs the save of each changed part in
    // the order watched (the guard's own once), stopping at the first refusal.
    void setSave(std::function<bool()> save) { m_save = std::move(save); }
    // The screen's own question, asked whatever changed (a Part's wording).
    void setQuestion(const QString& question) { m_question = question; }
    // A question that offers only to give the changes up ("Cancel without
    // Saving?"): Yes drops them and the road is taken, No stays. Nothing is
    // saved on leaving; the screen's own Save stores.
    void setDropQuestion(const QString& question) { m_dropQuestion = question; }
    // The same, where No does something else than staying (the organisms'
    // No saves and closes): `onNo` runs, and the road is taken when it
    // answers true.
    void setDropQuestion(const QString& question, std::function<bool()> onNo)
    {
        m_dropQuestion = question;
        m_onNo = std::move(onNo);
    }
    bool asksToDrop() const { return !m_dropQuestion.isEmpty(); }

    bool changed() const;
    // The names of the parts that changed, in the order they were watched.
    QStringList changedParts() const;
    // The question the guard would ask now.
    QString question() const;

    // True when the road may be taken: nothing changed, or Yes and the save
    // went through, or No (the changes dropped). False for Cancel or a refused
    // save, and for a road taken while a guard's question is up (it waits for
    // that question's answer).
    bool mayLeave();
    // Whether a guard's question is up.
    static bool asking();
    // Drops every change: records back to their state at load, parts forgotten.
    void drop();
    // Saves every changed part as Yes does; false at the first refusal.
    bool saveChanged();

    // The records and parts, for the generic screen test.
    QList<EditRecord*> records() const;
    // Whether anything is watched: a record or a part with its own test.
    bool watchesAnything() const { return !m_parts.isEmpty(); }

private:
    struct Part {
        QPointer<EditRecord> record;
        QString what;
        std::function<bool()> changed;
        std::function<void()> drop;
        std::function<bool()> save;
        std::function<QString()> lockedWord;
    };
    bool partChanged(const Part& p) const;
    QString lockedQuestion() const;

    QList<Part> m_parts;
    std::function<bool()> m_save;
    QString m_question;
    QString m_dropQuestion;
    std::function<bool()> m_onNo;
    bool m_answering = false;
};

// Runs a save inside the error trap. A save refused because another
// workstation changed a record after this one loaded it (db::ChangedElsewhere)
// is told in one sentence (ChangedElsewhereText, naming `what`, the sample and
// the columns another workstation changed, by the labels `records` give them;
// for a record locked meanwhile LockTakenText, with the lock's word from
// `records`), `refresh` shows the stored values under the typed ones
// (EditRecord::reloadKeepingTyped: a record locked meanwhile is then read
// locked, and its next save is refused too), nothing is logged, and false is
// returned. Any other failure (a table held by another workstation, the
// connection lost, a value the database refused) is logged by the trap and
// told in one sentence too, NotSavedText(what, sample) or the caller's own
// `notSaved` sentence: without it the screen would look as after a success.
// Nothing is read again (no refresh): the typing stays on show, and false is
// returned. A caller tells nothing more after a false return. "Nothing was
// changed" holds because a save runs in one transaction.
bool SaveOrTell(const QString& module, const QString& procedure, const QString& what, const QString& sample,
                const std::function<void()>& save, const std::function<void()>& refresh = {},
                const QList<const EditRecord*>& records = {}, const QString& notSaved = {});

// The parts' names joined for a sentence: "A", "A and B", "A, B and C".
QString JoinedNames(const QStringList& names);

} // namespace qv
