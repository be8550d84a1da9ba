#pragma once
// A change the user said Yes to that fails says so on the screen.
//
// Deleting a row, clearing a list or marking every sample printed is asked
// first; after the Yes nothing more is shown when it worked. A failure (a
// table held by another workstation, the connection lost) is logged by the
// error trap, which shows only faults of the database itself: without a word
// here the screen would look the same as after a success, and the user would
// take the change as done. Used only where the change runs in one statement
// or one transaction, so that "Nothing was changed" is true:
//
//   if (iMsg(QStringLiteral("Delete this entry?"), vbYesNo + vbQuestion) != vbYes)
//       return;
//   if (!writeOrTell(kModule, QStringLiteral("cmdDelete_Click"), cmdDelete->text(), [&] { DeleteEntry(id); }))
//       return;
#include "frame/core/ErrorTrap.h"
#include <QList>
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

} // namespace qv
