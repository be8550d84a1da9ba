// The screen table's rows of histology, cytology and semen analysis.
#include "app/ScreenTableAreas.h"
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/frmEditSemen.h"
#include "histology/screens/frmSemenReport.h"
#include "histology/screens/frmFrozen.h"
#include "histology/screens/frmHiCyReport.h"
#include "histology/screens/frmHistList.h"
#include "histology/screens/frmHistoCytoReport.h"
#include "histology/screens/frmHistoStats.h"
#include "histology/screens/frmMissing.h"
#include "histology/screens/frmNcri.h"
#include "histology/screens/frmHistoWork.h"
#include "history/SearchDoors.h"

namespace qv {

void registerHistologyScreens()
{
    row("mnuOther", modal<frmEditHisto>());
    row("mEditSemen", modal<frmEditSemen>());
    // The semen samples of a patient marked in the patient search.
    history::SearchDoors::semenReport = [](const history::SearchPatient& p) {
        auto& f = Screen::instance<frmSemenReport>();
        f.setPatChart(p.chart);
        f.setPatName(p.name);
        f.setPatDoB(p.dob);
        f.setPatSex(p.sex);
        f.showModal();
    };
    row("MnuHistoWk", modal<frmHistoWork>());
    row("mnuFrozen", modal<frmFrozen>());
    row("mnuHisto", modal<frmHistList>());
    row("mnuHistoCytoYear", modal<frmHistoCytoReport>());
    row("mnuNCRI", modal<frmNcri>());
    row("mnuMissing", modal<frmMissing>());
    row("mnuHistoStat", modal<frmHistoStats>());
    row("mnuCytoStat", modal<frmCytoStats>());
    // The stored histology or cytology report of a case marked in the patient search.
    history::SearchDoors::hiCyReport = [](const QString& letter, const QString& stored, const QString& year,
                                          const QString& runNumber, const history::SearchPatient& p) {
        auto& f = Screen::instance<frmHiCyReport>();
        f.lblSampleID->setText(runNumber);
        f.lblChart->setText(p.chart);
        f.lblName->setText(p.name);
        f.lblDob->setText(p.dob);
        f.SampleID = stored;
        f.Load_Report(letter, stored, year);
        f.showModal();
    };
}

} // namespace qv
