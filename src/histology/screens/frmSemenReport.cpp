/*
 * Lists one patient's semen samples and shows the report of the chosen one, which can be queued
 * for printing again. The opener passes the patient through the setters before the first
 * activation, when FillGrid loads the list once. A click or an arrow key leads to showRow, which
 * records the number in m_shown and has FillResultSemen write the report. A click on the heading
 * sorts instead, and PrintThis works from m_shown, so sorting does not change what is printed.
 */
#include "histology/screens/frmSemenReport.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basTextScreen.h"
#include "histology/SemenStore.h"
#include "frame/widgets/ControlUtils.h"
#include <QGridLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

namespace frmsemenreport {
const QString kModule = QStringLiteral("frmSemenReport");
} // namespace frmsemenreport
namespace frmsemenreport {
// Background of the row whose report is on show.
const QColor Yellow(255, 255, 0);
} // namespace frmsemenreport

} // namespace

frmSemenReport::frmSemenReport(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane --- Semen Analysis History"));
    lblName = named(new QLabel, QStringLiteral("lblName"));
    lblChart = named(new QLabel, QStringLiteral("lblChart"));
    lblDoB = named(new QLabel, QStringLiteral("lblDoB"));
    lblSex = named(new QLabel, QStringLiteral("lblSex"));
    grdSID = named(new FlexGrid, QStringLiteral("grdSID"));
    grdSID->setCols(5);
    grdSID->setFormatString(QStringLiteral("<SampleID    |<Run Date            |<Sample Date       |<Age    |<Address                                  "));
    txtReport = named(new QTextEdit, QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtReport->setFontFamily(QStringLiteral("Courier New"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    pBar = named(new QProgressBar, QStringLiteral("pBar"));

    auto* head = new QGridLayout;
    const std::pair<const char*, QLabel*> labels[] = {
        {"Name", lblName}, {"Chart", lblChart}, {"Date of Birth", lblDoB}, {"Sex", lblSex}};
    for (int i = 0; i < 4; ++i) {
        head->addWidget(new QLabel(QLatin1String(labels[i].first)), 0, 2 * i);
        head->addWidget(labels[i].second, 0, 2 * i + 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pBar, 1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(grdSID, 1);
    v->addWidget(txtReport, 2);
    v->addLayout(buttons);
    resize(760, 640);

    connect(grdSID, &FlexGrid::clicked, this, [this] { grdSID_Click(); });
    // The grid's key events go to eventFilter first, because its clicked signal covers the mouse
    // only.
    grdSID->installEventFilter(this);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintThis(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // The bar is handed to the inactivity close of the base class; PrintThis restarts that wait.
    enableInactivityClose(pBar);
}

// This setter and the three after it store the search value and show it, but do not search. Values
// set after the first activation change the labels and leave the list as it was.
void frmSemenReport::setPatName(const QString& v)
{
    m_patient.name = v;
    lblName->setText(v);
}
void frmSemenReport::setPatChart(const QString& v)
{
    m_patient.chart = v;
    lblChart->setText(v);
}
void frmSemenReport::setPatDoB(const QString& v)
{
    m_patient.dob = v;
    lblDoB->setText(v);
}
void frmSemenReport::setPatSex(const QString& v)
{
    m_patient.sex = v;
    lblSex->setText(v);
}

void frmSemenReport::Form_Activate()
{
    // Coming back to the screen must not reload the list, as that would drop the user's sort order
    // and the chosen sample. The flag is set before the fill, so a failed fill is not tried again
    // either.
    if (m_activated)
        return;
    m_activated = true;
    FillGrid();
}

void frmSemenReport::FillGrid()
{
    grdSID->setRows(2);
    for (int c = 0; c < 5; ++c)
        grdSID->setTextMatrix(1, c, QString());
    // No sample counts as chosen after a fill, although row 1 gets the highlight below; until a
    // row is shown, PrintThis falls back on the first one.
    m_shown.clear();
    trap(frmsemenreport::kModule, QStringLiteral("FillGrid"), [&] {
        const QList<SemenSampleRow> rows = SemenSamplesOf(m_patient);
        if (rows.isEmpty())
            return;
        grdSID->setRows(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            const SemenSampleRow& r = rows[i];
            const QStringList cells{r.number, r.runDateText, r.sampleDateText, r.age, r.address};
            for (int c = 0; c < 5; ++c)
                grdSID->setTextMatrix(i + 1, c, cells[c]);
            // The date and time values are kept beside the display texts so that sortBy can order
            // by time; as text, 02/03/2020 would come before 15/01/2020.
            grdSID->setCellData(i + 1, 1, r.runDate);
            grdSID->setCellData(i + 1, 2, r.sampleDate);
        }
        grdSID->setRow(1);
    });
}

void frmSemenReport::grdSID_Click()
{
    // Row 0 is the heading, so a click there picks a sort column and leaves the report on show
    // alone.
    if (grdSID->mouseRow() == 0) {
        sortBy(grdSID->mouseCol());
        return;
    }
    showRow(grdSID->row());
}

// On release the grid has already handled the key press, so row() is the new row. Comparing with
// m_shown keeps keys that do not change the sample from loading the report again, and the event
// still goes on to the base class.
bool frmSemenReport::eventFilter(QObject* watched, QEvent* e)
{
    // A row reached with the arrow keys shows its report as a click does, so
    // the highlighted row, the report and Print stay one sample.
    if (watched == grdSID && e->type() == QEvent::KeyRelease && grdSID->row() >= 1 &&
        grdSID->textMatrix(grdSID->row(), 0).trimmed() != m_shown)
        showRow(grdSID->row());
    return Screen::eventFilter(watched, e);
}

void frmSemenReport::showRow(int row)
{
    if (row < 1)
        return;
    txtReport->clear();
    // Each row is repainted, not just the old and the new one, so no record of the last coloured
    // row is needed. An invalid QColor takes the colour off, and column 0 is left out.
    for (int r = 1; r < grdSID->rows(); ++r)
        for (int c = 1; c < grdSID->cols(); ++c)
            grdSID->setCellBackColor(r, c, r == row ? frmsemenreport::Yellow : QColor());
    const QString number = grdSID->textMatrix(row, 0).trimmed();
    // Set before the check for an empty number, so choosing the blank row also forgets the earlier
    // sample.
    m_shown = number;
    if (number.isEmpty())
        return;
    // The grid shows the number without the offset used in storage. Were the offset 1000, sample
    // 25 would be looked up as 1025; PrintThis adds the same offset.
    FillResultSemen(number.toLongLong() + SemenOffset());
}

void frmSemenReport::sortBy(int col)
{
    // A list with only its blank row has nothing to sort, but the click still flips the direction.
    if (grdSID->rows() <= 2 && grdSID->textMatrix(1, 0).isEmpty()) {
        m_toggle = !m_toggle;
        return;
    }
    grdSID->setRow(1);
    grdSID->setCol(col);
    if (col == 1 || col == 2) {
        // As dates and times: oldest first while the toggle is off.
        const bool newestFirst = m_toggle;
        grdSID->setCompare([this, col, newestFirst](int a, int b) {
            const QDateTime x = grdSID->cellData(a, col).toDateTime(), y = grdSID->cellData(b, col).toDateTime();
            if (!x.isValid() || !y.isValid() || x == y)
                return 0;
            // For 1 March against 5 March the first test is true: with newestFirst off the result
            // is -1 and 1 March comes first, with it on the result is 1 and 5 March does.
            return (x < y) != newestFirst ? -1 : 1;
        });
        grdSID->sort(GridSort::Custom);
    } else {
        grdSID->sort(m_toggle ? GridSort::GenericAscending : GridSort::GenericDescending);
    }
    // One flag serves all columns, so a click on a different heading also gets the opposite
    // direction from the last click.
    m_toggle = !m_toggle;
}

void frmSemenReport::FillResultSemen(qint64 stored)
{
    trap(frmsemenreport::kModule, QStringLiteral("FillResultSemen"), [&] {
        txtReport->clear();
        // The runs are appended in the order given, each with its own size, weight, underline and
        // colour, so their order is the layout of the report.
        for (const ReportRun& r : SemenReportRuns(stored))
            AddFormattedText(txtReport, r.text, r.size, r.bold, false, r.underline, r.colour);
    });
}

void frmSemenReport::PrintThis()
{
    // Comes before the check for a number, so pressing Print counts as activity even when there is
    // nothing to print.
    resetInactivity();
    // The sample whose report is on show, whatever row a sort has put it in;
    // before any choice the first listed.
    const QString number = !m_shown.isEmpty() ? m_shown : grdSID->textMatrix(1, 0).trimmed();
    if (number.isEmpty())
        return;
    trap(frmsemenreport::kModule, QStringLiteral("PrintThis"), [&] {
        QueueSemenReprint(number.toLongLong() + SemenOffset(), PatWard, PatClinician, PatGP, UserName);
    });
}

} // namespace qv

#include "moc_frmSemenReport.cpp"
