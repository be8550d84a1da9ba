// The screen table's rows of the end-of-day lists.
#include "app/ScreenTableAreas.h"
#include "review/screens/EndOfDayScreens.h"
#include "review/screens/frmEndDayExtCommon.h"
#include "review/screens/GlucoseScreens.h"
#include "history/screens/frmFullHaem.h"
#include "results/screens/frmEditAll.h"
#include "review/ReviewDoors.h"
#include "review/screens/HaemSummaryScreens.h"
#include "history/screens/frmViewResults.h"
#include "review/screens/CoagBgaSummaryScreens.h"
#include "review/screens/AbnormalsScreens.h"
#include "review/screens/frmBadRes.h"
#include "review/screens/ManualHaemScreens.h"
#include "review/screens/ImmunologyBatchScreens.h"
#include "review/screens/frmViewRM.h"
#include "review/screens/frmCreatClear.h"
#include "review/screens/frm24hrUrine.h"
#include "review/screens/QualityControlScreens.h"
#include "review/screens/ControlLimitsScreens.h"

namespace qv {

// Each row ties an item name to the handler that opens its screen. Screens that need nothing
// beforehand use modal<>, while the others get a lambda that fills the screen first and shows it
// last. The ReviewDoors assignments are callbacks that take plain strings, so their callers need
// not include the target screens.
void registerReviewScreens()
{
    // The number in mnueodRpt_ does not follow the order of the rows: 0, 3, 5 and 6 come first,
    // then 4, 2 and 1 further down. Keep each name with its screen when moving rows.
    row("mnueodRpt_0", modal<frmDayEndCommon>());
    row("mnueodRpt_3", modal<frmEndDayEndCommon>());
    row("mnueodRpt_5", modal<frmEndDayImmCommon>());
    row("mnueodRpt_6", modal<frmEndDayExtCommon>());
    row("mglucose", modal<frmGlucose>());
    row("mGluByName", modal<frmGluByName>());
    row("mnueodRpt_4", modal<frmHaemSummary>());
    row("mnuHaemFime", modal<frmHaemBSummary>());
    row("mnueodRpt_2", modal<frmCoagSummary>());
    row("mnueodRpt_1", modal<frmBGSummary>());
    row("mnuBatHaem", modal<frmAsot>());
    row("mnuHaemImm", modal<frmHaemImm>());
    row("mnuImmAuto", modal<frmImmBatch>());
    row("mnuImmHiv", modal<frmBatchHiv>());
    row("mmeans", modal<frmViewRM>());

    // The blood film list opens the sample on the general entry screen, loaded
    // as if its number had been typed.
    review::ReviewDoors::editSample = [](const QString& sampleId) {
        auto& f = Screen::instance<frmEditAll>();
        f.txtSampleID->setText(sampleId);
        // Setting the text does not move the focus, so the handler is called by hand, after the
        // number is in place and before the window shows.
        f.txtSampleID_LostFocus();
        f.showModal();
    };
    // The summary knows the patient by name and date of birth only.
    review::ReviewDoors::haemHistory = [](const QString& name, const QString& dob) {
        auto& f = Screen::instance<frmFullHaem>();
        // All six arguments are strings, so a swapped position would still compile. Name and date
        // of birth are the second and third, and the rest stay empty.
        f.setPatient(QString(), name, dob, QString(), QString(), QString());
        f.showModal();
    };
    review::ReviewDoors::viewResults = [](const QString& chart, const QString& name, const QString& sampleId) {
        auto& f = Screen::instance<frmViewResults>();
        // Chart comes before name here. Both are strings, so the compiler would not notice an
        // exchange.
        f.setPatient(chart, name);
        f.setSample(sampleId);
        f.showModal();
    };
    row("mnuAbBio", modal<frmAbnormals>());
    row("mnuImmAbn", modal<frmImmAbnormals>());
    row("mnuBad", modal<frmBadRes>());
    row("mCreatClear", modal<frmCreatClear>());
    row("mnu24Urn", modal<frm24hrUrine>());
    // Quality control: the discipline is set before the window shows.
    row("mneBioContChart", [](const QString&) {
        // The biochemistry and coagulation rows ask for the same screen type, so each sets its own
        // discipline instead of relying on what the other left.
        auto& f = Screen::instance<frmBioChart>();
        f.setDiscipline(review::QcDept::Bio);
        f.showModal();
    });
    row("mnuCoagContChart", [](const QString&) {
        auto& f = Screen::instance<frmBioChart>();
        f.setDiscipline(review::QcDept::Coag);
        f.showModal();
    });
    row("mqcview", [](const QString&) {
        auto& f = Screen::instance<frmQCparent>();
        f.chooseDiscipline(review::QcDept::Bio);
        // Shown modeless, so other windows stay usable while this one is open.
        f.showModeless();
    });
    row("mnuCoagView", [](const QString&) {
        auto& f = Screen::instance<frmQCparent>();
        f.chooseDiscipline(review::QcDept::Coag);
        f.showModeless();
    });
    row("mqclimits", modal<frmLimits>());
    row("mnuCoagLimits", modal<frmCoagLimits>());
}

} // namespace qv
