// The screen table's rows of the workload statistics per requesting source.
#include "app/ScreenTableAreas.h"
#include "statistics/screens/frmCoagSourceTotals.h"
#include "statistics/screens/frmTotHaem.h"
#include "statistics/screens/frmTotals.h"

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
}

} // namespace qv
