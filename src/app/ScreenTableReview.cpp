// The screen table's rows of the end-of-day lists.
#include "app/ScreenTableAreas.h"
#include "review/screens/EndOfDayScreens.h"
#include "review/screens/frmEndDayExtCommon.h"
#include "review/screens/AbnormalsScreens.h"
#include "review/screens/frmBadRes.h"

namespace qv {

void registerReviewScreens()
{
    row("mnueodRpt_0", modal<frmDayEndCommon>());
    row("mnueodRpt_3", modal<frmEndDayEndCommon>());
    row("mnueodRpt_5", modal<frmEndDayImmCommon>());
    row("mnueodRpt_6", modal<frmEndDayExtCommon>());
    row("mnuAbBio", modal<frmAbnormals>());
    row("mnuImmAbn", modal<frmImmAbnormals>());
    row("mnuBad", modal<frmBadRes>());
}

} // namespace qv
