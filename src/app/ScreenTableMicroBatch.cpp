// The screen table's rows of the microbiology reference lists and batch screens.
#include "app/ScreenTableAreas.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "microbatch/screens/frmBatECPS.h"
#include "microbatch/screens/frmBatchERA.h"
#include "microbatch/screens/frmBatchLogInFaeces.h"
#include "microbatch/screens/frmBatchOccult.h"
#include "microbatch/screens/frmBatchOva.h"
#include "microbatch/screens/frmBatchLogInUrine.h"
#include "microbatch/screens/frmBatchPregnancy.h"
#include "microbatch/screens/frmBatchUrine.h"
#include "microbatch/screens/frmMicroSetUp.h"
#include "microbatch/screens/frmMicroSites.h"

namespace qv {

void registerMicroBatchScreens()
{
    row("mnuMicroCandSSub_0", modal<frmMicroSites>());
    row("mnuMicroCandSSub_5", modal<frmMicroSetUp>());
    row("mnuMicrobiologySub_7", modal<frmMicroSetUp>());
    row("mnuUrLog", modal<frmBatchLogInUrine>());
    row("mnuFaecesLogIn", modal<frmBatchLogInFaeces>());
    row("mnuUrBat", modal<frmBatchUrine>());
    row("mnuPregnancy", modal<frmBatchPregnancy>());
    row("mnuBatFCul", modal<frmBatECPS>());
    row("mnuBatERA", modal<frmBatchERA>());
    row("mnuBatchOccult", modal<frmBatchOccult>());
    row("mnuBatOva", modal<frmBatchOva>());

    MicroSideScreens::tabSetup = [] { Screen::instance<frmMicroSetUp>().showModal(); };
}

} // namespace qv
