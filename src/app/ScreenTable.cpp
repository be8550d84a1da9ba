// The screen table: one row per item of the main window that opens a screen,
// keyed by the item's control name. An item without a row is shown disabled.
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
#include "frame/OptionScreens.h"
#include "frame/widgets/Printers.h"
#include "frame/frmMaintenance.h"
#include "frame/frmManager.h"
#include "frame/frmSystemErrorLog.h"
#include "results/screens/frmEditAll.h"
#include "orders/screens/AllergyScreens.h"
#include "orders/screens/PanelScreens.h"
#include "orders/screens/frmBarCodes.h"
#include "orders/screens/frmNewOrder.h"
#include <QLineEdit>
#include "frame/widgets/Screen.h"
#include "frame/ScreenTable.h"

namespace qv {

namespace {

void row(const char* item, ScreenOpener open)
{
    setScreenOpener(QLatin1String(item), std::move(open));
}

} // namespace

void RegisterScreens()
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
    // ---- Edit
    row("mEditAll", modal<frmEditAll>());
    // An urgent sample: loaded as if its number had been typed, then shown.
    row("grdUrg", [](const QString& sampleId) {
        auto& f = Screen::instance<frmEditAll>();
        f.txtSampleID->setText(sampleId);
        f.txtSampleID_LostFocus();
        f.showModal();
    });

    // ---- Order
    row("morder", [](const QString&) {
        auto& f = Screen::instance<frmNewOrder>();
        f.FromEdit = false;
        f.showModal();
    });
    EntrySideScreens::orderTests = [](qint64 sample) {
        auto& f = Screen::instance<frmNewOrder>();
        f.FromEdit = true;
        f.SampleID = QString::number(sample);
        f.showModal();
    };

    // The panel editors of each department, the panel barcodes and the allergy editors.
    for (const auto& [item, department] : {std::pair<const char*, const char*>{"mPanels", "Biochemistry"},
                                           {"mnuEndPanels", "Endocrinology"},
                                           {"mnuImmPanel", "Immunology"}})
        row(item, [department = QString::fromLatin1(department)](const QString&) {
            auto& f = Screen::instance<frmPanels>();
            f.Department = department;
            f.Form_Load();
            f.showModal();
        });
    row("mPanelBarCodes", modal<frmPanelsBarcodeSelection>());
    row("mnuAllergyPanels", modal<frmAllergyPanels>());
    row("mnuAllergyMethods", modal<frmAllergyMethods>());
    // The control barcodes of the order screen, from the biochemistry and the haematology defaults.
    row("mBarCode", modal<frmBarCodes>());
    row("mBarCodesH", modal<frmBarCodes>());

    // ---- Lists
    row("mPrinters", modal<frmPrinters>());
    row("mnuDocumentControl", [](const QString&) { frmOptions::ShowDocumentControlNumbers(); });

    // ---- Help
    row("mnuOptions", modal<frmOption>()); // after the options password; the switches apply after it closes
}

} // namespace qv
