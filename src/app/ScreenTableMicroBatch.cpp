// The screen table's rows of the microbiology reference lists and batch screens.
#include "app/ScreenTableAreas.h"
#include "definitions/screens/frmListsGeneric.h"
#include "micro/screens/UrineSection.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "microbatch/screens/frmBatECPS.h"
#include "microbatch/screens/frmBatchERA.h"
#include "microbatch/screens/frmBatchLogInFaeces.h"
#include "microbatch/screens/frmBatchOccult.h"
#include "microbatch/screens/frmBatchOva.h"
#include "microbatch/screens/frmBatchLogInUrine.h"
#include "microbatch/screens/frmBatchPregnancy.h"
#include "microbatch/screens/frmBatchUrine.h"
#include "microbatch/screens/MicroBatchSideScreens.h"
#include "microbatch/screens/frmMicroSetUp.h"
#include "microbatch/screens/frmMicroSites.h"
#include "microbatch/screens/frmMicroLists.h"
#include "microbatch/screens/frmAntibioticLists.h"
#include "microbatch/screens/frmNewAntibiotics.h"
#include "microbatch/screens/frmOrganisms.h"
#include "microbatch/screens/frmIQ200TestDefinition.h"
#include "microbatch/screens/frmIQ200Worklist.h"
#include "microbatch/screens/frmUwamRanges.h"
#include "microbatch/screens/frmViewIQ200Repeat.h"

namespace qv {

namespace ScreenTableMicroBatchFile {
// The code-list screen with one list chosen.
void openMicroLists(int option)
{
    auto& f = Screen::instance<frmMicroLists>();
    // The choice is made on every opening, before the screen is shown, because the one instance
    // serves several lists and could still be on the last one used.
    f.choose(option);
    f.showModal();
}
} // namespace ScreenTableMicroBatchFile

// Besides the menu rows, this fills doors that other screens call directly. Several screens are
// reachable both ways, and both ways open the same instance.
void registerMicroBatchScreens()
{
    row("mnuMicroCandSSub_0", modal<frmMicroSites>());
    // The set-up screen has two menu items, this one and the next, and the tabSetup door below;
    // all three open it with nothing set first.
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

    // These doors are called without arguments, while modal<T>() returns an opener that expects a
    // QString, so each needs its own small lambda.
    MicroSideScreens::tabSetup = [] { Screen::instance<frmMicroSetUp>().showModal(); };
    // The microbiology screen's C && S menu.
    MicroSideScreens::microSites = [] { Screen::instance<frmMicroSites>().showModal(); };
    MicroSideScreens::organisms = [] { Screen::instance<frmOrganisms>().showModal(); };
    MicroSideScreens::antibiotics = [] { Screen::instance<frmNewAntibiotics>().showModal(); };
    MicroSideScreens::antibioticPanels = [] { Screen::instance<frmAntibioticLists>().showModal(); };

    using ScreenTableMicroBatchFile::openMicroLists;
    row("mnuMicroCandSSub_2", modal<frmOrganisms>());
    row("mnuMicroIdentificationSub_0", [](const QString&) { openMicroLists(3); });
    row("mnuMicroIdentificationSub_1", [](const QString&) { openMicroLists(4); });
    // The list numbers do not follow the menu order: items 3, 4 and 5 of this menu choose lists 6,
    // 5 and 7. The number must match what frmMicroLists::choose() expects, not the item's suffix.
    row("mnuMicroUrineSub_3", [](const QString&) { openMicroLists(6); });
    row("mnuMicroUrineSub_4", [](const QString&) { openMicroLists(5); });
    row("mnuMicroUrineSub_5", [](const QString&) { openMicroLists(7); });
    // The door takes the list number from its caller, so the function is assigned as it is,
    // without a fixed option.
    MicroSideScreens::microLists = &openMicroLists;
    row("mnuMicroCandSSub_3", modal<frmNewAntibiotics>());
    // Sets the same three fields as the list rows of the definitions area, but with the type and
    // names supplied by the batch screen at the time of the call.
    MicroBatchSideScreens::genericList = [](const QString& type, const QString& name, const QString& names) {
        auto& f = Screen::instance<frmListsGeneric>();
        f.ListType = type;
        f.ListTypeName = name;
        f.ListTypeNames = names;
        f.showModal();
    };
    row("mnuMicroCandSSub_4", modal<frmAntibioticLists>());

    row("mnuIQ200Worklist", modal<frmIQ200Worklist>());
    row("mnuMicroUrineSub_6", modal<frmIQ200TestDefinition>());
    row("mnuMicroUrineSub_10", modal<frmUwamRanges>());
    // The repeats screen takes the stored sample number as a number, not as text, and needs it
    // before it is shown.
    UrineSection::viewRepeats = [](qint64 stored) {
        auto& f = Screen::instance<frmViewIQ200Repeat>();
        f.SampleID = stored;
        f.showModal();
    };
}

} // namespace qv
