// The screen table: one row per item of the main window that opens a screen,
// keyed by the item's control name. An item without a row is shown disabled.
// Each area's rows are in ScreenTable<Area>.cpp, so that a change to one area's
// wiring compiles that area's screens only.
// Rows open a screen modally (modal<frmX>()) or beside the others
// (modeless<frmX>()); an area's buttons that open another area's screens are
// wired here too, into that area's table of openers.
// The main window runs its own checks (groups, password gates, batch-screen
// locks) before it calls a row. Rows set a screen's public properties first,
// then show it modally:
//
//   row("mnuCommentList_3", [](const QString&) {
//       auto& f = Screen::instance<frmComments>();
//       f.optType[3]->setChecked(true);
//       f.showModal();
//   });
//
// "grdUrg" receives the urgent sample's number; the main window sets the
// user's default tab to the clicked department around the call.
#include "app/ScreenTable.h"
#include "app/ScreenTableAreas.h"

namespace qv {

void row(const char* item, ScreenOpener open)
{
    setScreenOpener(QLatin1String(item), std::move(open));
}

void RegisterScreens()
{
    registerShellScreens();
    registerResultsScreens();
    registerMicroScreens();
    registerHistoryScreens();
    registerOrdersScreens();
    registerHistologyScreens();
    registerDefinitionsScreens();
    registerReviewScreens();
    registerStatisticsScreens();
    registerMicroBatchScreens();
    registerMicroReportsScreens();
}

} // namespace qv
