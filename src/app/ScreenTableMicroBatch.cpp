// The screen table's rows of the microbiology reference lists and batch screens.
#include "app/ScreenTableAreas.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "microbatch/screens/frmMicroSetUp.h"
#include "microbatch/screens/frmMicroSites.h"

namespace qv {

void registerMicroBatchScreens()
{
    row("mnuMicroCandSSub_0", modal<frmMicroSites>());
    row("mnuMicroCandSSub_5", modal<frmMicroSetUp>());
    row("mnuMicrobiologySub_7", modal<frmMicroSetUp>());

    MicroSideScreens::tabSetup = [] { Screen::instance<frmMicroSetUp>().showModal(); };
}

} // namespace qv
