/*
 * Shows a patient's biochemistry results over a chosen date range, and supplies the shared
 * cumulative history screen with what differs for this department. The samples set the columns,
 * the tests listed for the patient set the rows, and the results are then filled into that grid,
 * from which the printed report is also made.
 */
#include "history/screens/frmFullBio.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include "history/screens/CumulativePrint.h"
#include <QDateEdit>
#include <QLabel>

namespace qv {

using namespace history;

frmFullBio::frmFullBio(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral(" "));
}

bool frmFullBio::fillSamples(const QString& countText)
{
    QList<CumulativeSample> samples =
        bioSamples(patient(), dtFrom->date(), dtTo->date(), resultCountLimit(countText).value_or(0));
    return startGrid(samples);
}

void frmFullBio::fillRows(const std::function<void(int, int)>& progress)
{
    CumulativeGrid& grid = mutableGrid();
    const CumulativeKey p = patient();
    // Old rows go first, so a refill does not double the tests. The results are filled last,
    // because they need both the samples and these rows in place.
    grid.rows.clear();
    for (const CumulativeTest& t : bioTests(p))
        grid.rows << CumulativeRow{t.code, t.shortName, QString(), QString(), {}};
    fillBioResults(grid, p, UserMemberOf, progress);
}

QString frmFullBio::exportTitle() const
{
    return QStringLiteral("Biochemistry History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

void frmFullBio::printReport()
{
    CumulativePrintout report = cumulativePrintout(grid(), 6);
    report.title = QStringLiteral("Cumulative Biochemistry Report");
    const CumulativeKey who = patient();
    report.name = who.name;
    report.dob = who.dob;
    report.chart = who.chart;
    printCumulativeReport(report);
}

} // namespace qv

#include "moc_frmFullBio.cpp"
