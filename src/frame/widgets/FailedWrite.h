#pragma once
// A change the user said Yes to that fails says so on the screen.
//
// Deleting a row, clearing a list or marking every sample printed is asked
// first; after the Yes nothing more is shown when it worked. A failure (a
// table held by another workstation, the connection lost) is logged by the
// error trap, which shows only faults of the database itself: without a word
// here the screen would look the same as after a success, and the user would
// take the change as done. Used only where the change runs in one statement
// or one transaction, so that "Nothing was changed" is true (a block done
// sample by sample, each stored by itself, says how far it went: eachOrTell):
//
//   if (iMsg(QStringLiteral("Delete this entry?"), vbYesNo + vbQuestion) != vbYes)
//       return;
//   if (!writeOrTell(kModule, QStringLiteral("cmdDelete_Click"), cmdDelete->text(), [&] { DeleteEntry(id); }))
//       return;
#include "frame/core/ErrorTrap.h"
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <utility>

namespace qv {

class EditRecord;

// "\"<caption>\" could not be done. Nothing was changed."
QString NotDoneText(const QString& caption);

// The sentence above in a message box.
void TellNotDone(const QString& caption);

// Runs the change inside the error trap; when it fails, the failure is logged
// as the trap logs it and told in one sentence naming `caption` (the button's
// or the action's caption, without its accelerator mark). Returns true when
// the change ran to its end.
template <class F>
bool writeOrTell(const QString& module, const QString& procedure, const QString& caption, F&& write)
{
    if (trap(module, procedure, std::forward<F>(write)))
        return true;
    TellNotDone(caption);
    return false;
}

// The same for a change that goes through SaveOrTell (LeaveGuard.h): a change
// refused because another workstation changed the rows meanwhile is told by
// SaveOrTell in its own sentence and `refresh` shows the rows as stored; any
// other failure is told by NotDoneText(caption). `records` name the columns and
// the lock as for SaveOrTell. Returns true when the change was stored.
bool changeOrTell(const QString& module, const QString& procedure, const QString& caption, const QString& what,
                  const QString& sample, const std::function<void()>& change,
                  const std::function<void()>& refresh = {}, const QList<const EditRecord*>& records = {});

// A block of samples changed sample by sample, each stored by itself, that
// fails part-way: "Samples 101 to 104 were validated; 105 and after could not
// be. Nothing more was changed." `done` are the samples stored, in the list's
// order; `failed` the one that failed; `more` when samples after it were not
// reached; `word` what was done to them ("validated").
QString PartlyDoneText(const QStringList& done, const QString& failed, bool more, const QString& word);

// A block refused part-way because another workstation changed (or, with
// `lockWord`, validated) sample `refused` after the list was read: "Sample 102
// was validated at another workstation after the list was read. Sample 101
// was validated; 102 and after were not. The list now shows what is stored."
QString RefusedPartWayText(const QString& what, const QString& refused, const QStringList& columns,
                           const QString& lockWord, const QStringList& done, bool more, const QString& word);

// A change over a block of samples, run sample by sample (a sample stored stays
// stored; the samples after a failure are not reached). A sample changed at
// another workstation since the list was read is refused: at the first sample
// by SaveOrTell in its own sentence, part-way by RefusedPartWayText; either
// way `refresh` shows the list as stored. Any other failure stops the run at
// that sample and is told in one sentence: NotDoneText(caption) when no sample
// was stored yet (nothing read again), otherwise PartlyDoneText, after which
// `refresh` shows the list as stored. A sample text that is empty (an empty
// list's blank row) counts as no sample. Returns true when every sample was
// stored.
bool eachOrTell(const QString& module, const QString& procedure, const QString& caption, const QString& what,
                const QStringList& samples, const QString& word, const std::function<void(const QString&)>& change,
                const std::function<void()>& refresh);

} // namespace qv
