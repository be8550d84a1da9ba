#pragma once
// What the main window opens: one opener per menu item, button or door,
// named by the control's objectName ("mEditAll", "mnuCommentList_3",
// "cmdUnvalidated"). The screens of every area are wired by the program's
// screen table (app/ScreenTable.cpp and one app/ScreenTable<Area>.cpp per
// area), which fills this registry at start-up; adding a screen to the main
// window is one row in its area's file.
//
// An item that opens a screen is present but disabled while no opener is
// registered for it. The main window's own checks (password gates, the
// batch-screen locks, the log-on groups) run before the opener is called.
//
// Doors that are not menu items use these names:
//   "grdUrg"              the general entry screen on a sample (arg: the sample number)
//   "Image1"              the bulk printed-flag screen (after its password)
//   "Form_DblClick"       a double-click on the main window while InIDE is set
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// Opens the screen; arg is the sample number for "grdUrg" and empty elsewhere.
using ScreenOpener = std::function<void(const QString& arg)>;

void setScreenOpener(const QString& item, ScreenOpener open);
bool hasScreenOpener(const QString& item);
// Calls the item's opener; false when there is none.
bool openScreen(const QString& item, const QString& arg = {});
// The items that have an opener.
QStringList screenOpenerItems();
// Forgets every opener (tests).
void clearScreenOpeners();

} // namespace qv
