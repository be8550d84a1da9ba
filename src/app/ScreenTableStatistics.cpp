// The screen table's rows of the workload statistics per requesting source.
#include "app/ScreenTableAreas.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "results/screens/frmEditAll.h"
#include "statistics/screens/OutstandingSideScreens.h"
#include "statistics/screens/frmDaily.h"
#include "statistics/screens/frmNotValidatedPrinted.h"
#include "statistics/screens/frmUnfinished.h"
#include "statistics/screens/frmUpdatePrinted.h"
#include "statistics/screens/frmBatchPrinting.h"
#include "statistics/screens/frmPrintOptions.h"
#include "statistics/screens/frmCoagSourceTotals.h"
#include "statistics/screens/frmTotHaem.h"
#include "statistics/screens/frmTotals.h"
#include "statistics/screens/frmStatSources.h"
#include "statistics/screens/frmTotalTests.h"
#include "results/screens/EntrySideScreens.h"
#include "statistics/screens/frmArchive.h"
#include "statistics/screens/frmArchiveNew.h"
#include "statistics/screens/frmAudit.h"
#include "statistics/screens/frmViewWards.h"
#include "statistics/screens/frmSuperStats.h"
#include "statistics/screens/frmStatisticsCollection.h"
#include "statistics/screens/frmExternalStats.h"

namespace qv {

void registerStatisticsScreens()
{
    // One totals screen for four departments, told which by its department word.
    struct Totals {
        const char* item;
        const char* dept;
        const char* caption;
    };
    static constexpr Totals totals[4] = {{"mtotbio", "Bio", "Biochemistry - Totals"},
                                         {"mnuStTotCoag", "Coag", "Coagulation - Totals"},
                                         {"mnuStTotEndo", "End", "Endocrinology - Totals"},
                                         {"mnuStTotImm", "Imm", "Immunology - Totals"}};
    for (const Totals& t : totals) {
        row(t.item, [t](const QString&) {
            auto& f = Screen::instance<frmTotals>();
            f.setWindowTitle(QLatin1String(t.caption));
            f.TotDept = QLatin1String(t.dept);
            f.showModal();
        });
    }
    row("mtothaem", modal<frmTotHaem>());
    row("mnuCoSoTo", modal<frmCoagSourceTotals>());

    // ---- outstanding work
    row("cmdUnvalidated", modal<frmNotValidatedPrinted>());
    row("mworklist", modal<frmDaily>());
    row("mnuOutStand", modal<frmUnfinished>());
    // ---- print control (the main window checks the access code before this door opens)
    row("Image1", modal<frmUpdatePrinted>());
    row("mBatch", modal<frmPrintOptions>());
    row("mnuBatchPrinting", modal<frmBatchPrinting>());
    OutstandingSideScreens::editAll = [](const QString& sampleText) {
        auto& f = Screen::instance<frmEditAll>();
        f.txtSampleID->setText(sampleText);
        f.txtSampleID_LostFocus();
        f.showModal();
    };
    // The microbiology screen loads a forced number when it opens.
    OutstandingSideScreens::editMicro = [](qint64 typed) {
        auto& f = Screen::instance<frmEditMicrobiologyNew>();
        f.ForcedSID = double(typed);
        f.showModal();
    };
    // ---- tests per department, per source panel and per GP, clinician and ward
    row("mnuTotBio", modal<frmBioTotalTests>());
    row("mnuStTotIm", modal<frmImmTotalTests>());
    row("mnuCoToTe", modal<frmCoagTotalTests>());
    row("mnuStTotEn", modal<frmEndTotalTests>());
    row("mViewStats", modal<frmStatSources>());
    row("mnuGPClinWard", modal<frmGPClinWard>());
    // ---- audit trail, archive viewers and the ward enquiries log
    row("mnuArchive", modal<frmArchive>());
    row("mnuViewWards", modal<frmViewWards>());
    // The entry screen's Audit Trail button: the demographics audit view on the
    // demographics tab, the result audit trail on a department tab.
    EntrySideScreens::audit = [](const QString& table, qint64 sample) {
        if (table.compare(QLatin1String("Demographics"), Qt::CaseInsensitive) == 0) {
            auto& f = Screen::instance<frmArchiveNew>();
            f.setTableName(table);
            f.setSampleID(QString::number(sample));
            f.showModal();
            return;
        }
        auto& f = Screen::instance<frmAudit>();
        f.setTableName(table);
        f.setSampleID(QString::number(sample));
        f.showModal();
    };
    // ---- tests per source, and turnaround of chosen tests (shown at the collecting site only)
    row("mnuSuperStats", modal<frmSuperStats>());
    row("mnuStatsCol", modal<frmStatisticsCollection>());
    // ---- referred tests per source (the usage screen has no menu door: its item stays as designed)
    row("mnuExtSou", modal<frmExternalStats>());
    row("mnuExtStats", modal<frmExtStats>());
}

} // namespace qv
