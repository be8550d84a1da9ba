// The screen table's rows of microbiology reporting: the report screen's doors
// from the microbiology screen and the patient search, and the report
// screen's own door back to the microbiology screen.
#include "app/ScreenTableAreas.h"
#include "history/SearchDoors.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "microreports/screens/frmMicroReport.h"
#include "microreports/screens/frmPrintingRules.h"
#include "histology/screens/frmEditSemen.h"
#include "microreports/screens/frmAuditMicro.h"
#include "microreports/screens/frmConsultantListView.h"
#include "microreports/screens/frmLabConsultantList.h"
#include "microreports/screens/frmMicroSurveillanceSearches.h"
#include "microreports/screens/frmIsolateReport.h"
#include "microreports/screens/frmMicroStatsGeneral.h"
#include "microreports/screens/frmSiteCount.h"
#include "microreports/screens/frmMicroFluidStats.h"
#include "microreports/screens/frmMicroTotals.h"
#include "microreports/screens/frmUrineStats.h"
#include <QPointer>

namespace qv {

void registerMicroReportsScreens()
{
    MicroSideScreens::historyReport = [](const MicroHistoryPatient& p) {
        auto& f = Screen::instance<frmMicroReport>();
        f.setPatName(p.PatName);
        f.setPatChart(p.PatChart);
        f.setPatDoB(p.PatDoB);
        f.setPatSex(p.PatSex.left(1));
        f.PatWard = p.PatWard;
        f.PatClinician = p.PatClinician;
        f.PatGP = p.PatGP;
        f.showModal();
    };
    history::SearchDoors::microReport = [](const history::SearchPatient& p) {
        auto& f = Screen::instance<frmMicroReport>();
        f.setPatName(p.name);
        f.setPatChart(p.chart);
        f.setPatDoB(p.dob);
        f.setPatSex(p.sex);
        f.showModal();
    };
    // A microbiology screen of its own, apart from the one the menu opens.
    MicroReportSideScreens::editMicro = [](qint64 typed) {
        QPointer<frmEditMicrobiologyNew> f = new frmEditMicrobiologyNew;
        f->nameFromClass();
        f->setDeleteOnUnload(true);
        f->ForcedSID = double(typed);
        f->showModal();
        if (f && !f->isUnloaded())
            f->unload();
        if (f)
            f->deleteLater();
    };
    row("mnuUserOpt", modal<frmPrintingRules>());

    // The audit viewer: from the menu (a number typed there), from the
    // microbiology screen and from the semen screen on their typed numbers.
    row("mnuArchiveMicro", [](const QString&) {
        auto& f = Screen::instance<frmAuditMicro>();
        f.SemenSample = false;
        f.showModal();
    });
    MicroSideScreens::auditMicro = [](const QString& typed) {
        auto& f = Screen::instance<frmAuditMicro>();
        f.SemenSample = false;
        f.setSampleID(typed);
        f.showModal();
    };
    SemenSideScreens::auditMicro = [](qint64 typed) {
        auto& f = Screen::instance<frmAuditMicro>();
        f.SemenSample = true;
        f.setTableName(QStringLiteral("SemenResults"));
        f.setSampleID(QString::number(typed));
        f.showModal();
    };
    // The consultant's release list from the main window, the laboratory's
    // view of it from the microbiology screen.
    row("cmdConsultantList", modal<frmConsultantListView>());
    MicroSideScreens::consultantList = [] { Screen::instance<frmLabConsultantList>().showModal(); };
    // The main window shows the button only to the managers named in list SSUsers.
    row("cmdMicroSurveillanceSearches", modal<frmMicroSurveillanceSearches>());

    // Microbiology lists and counts of a period.
    row("mnuIsoRep", modal<frmIsolateReport>());
    row("mnuMicroStatistics", modal<frmMicroStatsGeneral>());
    row("mnuSiteCount", modal<frmSiteCount>());
    // The bench's workload counts from the Micro Reports menu.
    row("mnuUrnStats", modal<frmUrineStats>());
    row("mnuStatFea", modal<frmMicroTotals>());
    row("mnuStatsFluids", modal<frmMicroFluidStats>());
}

} // namespace qv
