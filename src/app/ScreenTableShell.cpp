// The screen table's rows of the log-on, the error log, maintenance, printers and
// options.
#include "app/ScreenTableAreas.h"
#include "shell/OptionScreens.h"
#include "frame/widgets/Printers.h"
#include "shell/frmMaintenance.h"
#include "shell/frmManager.h"
#include "shell/frmSystemErrorLog.h"
#include "shell/ScreenRegistry.h"
#include "shell/UserOptionScreens.h"
#include "micro/screens/frmEditMicrobiologyNew.h"

namespace qv {

void registerShellScreens()
{
    // ---- File
    // The log-on screen offers every group.
    row("mLogOn", [](const QString&) {
        auto& f = Screen::instance<frmManager>();
        f.LookUp = f.Operator = f.Manager = f.Secretary = f.Administrator = f.HistoLookUp = f.Microbiologists = true;
        f.showModal();
    });
    row("mshowerror", modal<frmSystemErrorLog>());
    row("mnuMain", modal<frmMaintenance>()); // after the options password

    row("mPrinters", modal<frmPrinters>());
    row("mnuDocumentControl", [](const QString&) { frmOptions::ShowDocumentControlNumbers(); });

    // ---- Help
    row("mnuOptions", modal<frmOption>()); // after the options password; the switches apply after it closes

    // Which changed patient details the microbiology screen asks about, from its Lists > Messages.
    MicroSideScreens::confirmMessages = [] { Screen::instance<frmConfirmMessages>().showModal(); };
}

} // namespace qv
