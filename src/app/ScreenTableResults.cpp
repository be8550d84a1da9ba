// The screen table's rows of the general entry screen, its calculated results and
// repeats.
#include "app/ScreenTableAreas.h"
#include "results/screens/frmEditAll.h"
#include "results/screens/frmBio2Imm.h"
#include "results/screens/frmViewRepeats.h"

namespace qv {

void registerResultsScreens()
{
    // ---- Edit
    row("mEditAll", modal<frmEditAll>());
    // An urgent sample: loaded as if its number had been typed, then shown.
    row("grdUrg", [](const QString& sampleId) {
        auto& f = Screen::instance<frmEditAll>();
        f.txtSampleID->setText(sampleId);
        f.txtSampleID_LostFocus();
        f.showModal();
    });

    RegisterCalculatedResults();
    RegisterRepeatScreens();
}

} // namespace qv
