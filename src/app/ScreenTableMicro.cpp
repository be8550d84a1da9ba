// The screen table's rows of the microbiology entry screen and the screens it opens of
// its own area.
#include "app/ScreenTableAreas.h"
#include "micro/screens/FaecesWorksheetSection.h"
#include "micro/screens/FluidSiteScreens.h"
#include "micro/screens/frmMicroOrders.h"
#include "micro/screens/MicroExternalScreens.h"
#include "micro/screens/MicroOrderScreens.h"
#include "micro/screens/frmEditMicrobiologyNew.h"

namespace qv {

void registerMicroScreens()
{
    row("mnuEditMicrobiology", modal<frmEditMicrobiologyNew>());

    // Unlike the shared screens, this one is a local object: each opening starts with a new form,
    // which is destroyed when showModal() returns. Nothing typed in it carries over.
    MicroSideScreens::externals = [](const QString& typed, const QDate& sampleDate) {
        frmEditMicroExternals f;
        f.txtSampleID->setText(typed);
        f.setSampleDate(sampleDate);
        f.showModal();
    };

    MicroScreenHooks::orderTests = [](const QString& typed) {
        // The same instance as the mnuMicroOrder row, which sets no sample number; here the typed
        // number is filled in before the screen is shown.
        auto& f = Screen::instance<frmMicroOrders>();
        f.txtSampleID->setText(typed);
        f.showModal();
    };
    // Passes the calling screen itself, whereas the urine order needs only the typed number.
    MicroScreenHooks::orderFaeces = [](frmEditMicrobiologyNew& f) { OrderFaeces(f); };
    MicroScreenHooks::orderUrine = [](const QString& typed) { return OrderUrine(typed); };

    row("mnuMicroFluidsSub_7", modal<frmMicroFluidSites>());
    row("mnuMicroGeneral", modal<frmMicroGeneral>());
    row("mnuMicroOrder", modal<frmMicroOrders>());
}

} // namespace qv
