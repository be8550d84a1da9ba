/*
 * Lists flagged cases between two dates in a grid and opens the full details of one case in a
 * panel below it. A period button only sets the two dates; cmdStart_Click reads them, fetches the
 * cases into m_cases and writes one grid row for each. A right click on a row leads to
 * showDetails, which goes back to m_cases by row number rather than reading the cells. The grid
 * order and m_cases must therefore stay in step.
 */
#include "histology/screens/frmNcri.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "frame/widgets/ControlUtils.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmncri {
const QString kModule = QStringLiteral("frmNcri");
} // namespace frmncri
// The position in this list is the index handed to BetweenDates through oBetween_Click, so the
// order must match what that function expects; moving a caption alone would make a button set the
// dates of another period.
const char* const Periods[7] = {"Last Week",         "Last Month",   "Last Full Month", "Last Quarter",
                                "Last Full Quarter", "Year To Date", "Today"};

} // namespace

frmNcri::frmNcri(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - NCRI Report"));
    const QDate today = Clock::now().date();
    dtFrom = named(new TypedDateBox(today.addDays(-7)), QStringLiteral("dtFrom"));
    dtTo = named(new TypedDateBox(today), QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto* periods = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        oBetween[i] = named(new QRadioButton(QLatin1String(Periods[i])), QStringLiteral("oBetween_%1").arg(i));
        // Four buttons to a line: index 3 lands at row 0, column 3, and index 5 at row 1, column
        // 1.
        periods->addWidget(oBetween[i], i / 4, i % 4);
        // The clicked signal comes from a press and not from setChecked, and it comes again when
        // the chosen button is pressed once more, which puts back dates edited by hand in the
        // meantime.
        connect(oBetween[i], &QRadioButton::clicked, this, [this, i] { oBetween_Click(i); });
    }
    oBetween[6]->setChecked(true);
    cmdStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdStart"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdExit"));
    cmdClose = named(new QPushButton(QStringLiteral("Close")), QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdStart, cmdExcel, cmdExit, cmdClose})
        b->setAutoDefault(false);
    setCancelButton(cmdExit);
    grdNcri = named(new FlexGrid, QStringLiteral("grdNcri"));
    grdNcri->setCols(11);
    grdNcri->setFixedCols(0);
    // The bars part the eleven columns and the less-than sign aligns each to the left. The order
    // must match the cell list in cmdStart_Click, which fills columns by position.
    grdNcri->setFormatString(QStringLiteral("<Sampleid      |<Name                |<Date of Birth |<Sex |<Address             "
                                            "|<Hospital     |<Chart     |<GP            |<Clinician     |<Date of Sample "
                                            "|<Report                                            "));
    grdNcri->setWordWrap(true);
    fraReport = named(new QGroupBox(QStringLiteral("Report")), QStringLiteral("fraReport"));
    txtReport = named(new QPlainTextEdit, QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    auto* rl = new QVBoxLayout(fraReport);
    rl->addWidget(txtReport);
    rl->addWidget(cmdClose, 0, Qt::AlignRight);
    fraReport->hide();
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(dtFrom);
    top->addWidget(dtTo);
    top->addLayout(periods);
    top->addWidget(cmdStart);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(grdNcri, 1);
    v->addWidget(fraReport);
    v->addLayout(buttons);
    resize(980, 640);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
    // Close puts away the details panel only and leaves the results as they are; Exit is the
    // button that unloads the screen.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        fraReport->hide();
        txtReport->clear();
    });
    connect(grdNcri, &FlexGrid::mouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) {
        // The right button does not move the highlight: the details are of
        // the row under the pointer, which then becomes the chosen row.
        if (b != Qt::RightButton || grdNcri->mouseRow() < 1)
            return;
        // The row is moved first because showDetails is then given the grid's current row, so
        // highlight and details name the same case.
        grdNcri->setRow(grdNcri->mouseRow());
        showDetails(grdNcri->row());
    });
}

// BetweenDates returns the start date as text and hands the end date back through its second
// argument. An empty start means no period was worked out, and both date boxes then keep their
// values.
void frmNcri::oBetween_Click(int index)
{
    QString to;
    const QString from = BetweenDates(index, to, Clock::now().date());
    if (from.isEmpty())
        return;
    // The pattern has to agree with the text from BetweenDates; text that does not fit it would
    // parse to an invalid date.
    dtFrom->setDate(QDate::fromString(from, QStringLiteral("dd/MM/yyyy")));
    dtTo->setDate(QDate::fromString(to, QStringLiteral("dd/MM/yyyy")));
}

void frmNcri::cmdStart_Click()
{
    // The grid goes back to its heading and one blank row before the search, so a search that
    // finds nothing or fails does not leave old cases on show.
    grdNcri->setRows(2);
    for (int c = 0; c < 11; ++c)
        grdNcri->setTextMatrix(1, c, QString());
    // Emptied together with the grid: with no cases, a right click on the blank row 1 fails the
    // range check in showDetails and opens nothing.
    m_cases.clear();
    trap(frmncri::kModule, QStringLiteral("cmdStart_Click"), [&] {
        m_cases = NcriCases(dtFrom->date(), dtTo->date());
        if (m_cases.isEmpty())
            return;
        // Cells one by one: a report may hold tabs and line breaks.
        grdNcri->setRows(int(m_cases.size()) + 1);
        // Case i goes to grid row i + 1 because row 0 is the heading. With three cases the grid
        // has four rows, and m_cases[2] is row 3.
        for (int i = 0; i < m_cases.size(); ++i) {
            const NcriCase& c = m_cases[i];
            const QStringList cells{c.label, c.name, c.dob, c.sex, c.address, c.hospital, c.chart, c.gp,
                                    c.clinician, c.sampleDate, c.report};
            for (int col = 0; col < cells.size(); ++col)
                grdNcri->setTextMatrix(i + 1, col, cells[col]);
            // One fixed height for each result row gives the wrapped report text several lines;
            // what does not fit can be read in the details panel.
            grdNcri->setRowHeight(i + 1, 4000);
        }
    });
}

void frmNcri::showDetails(int row)
{
    // Row 0 is the heading, and the last usable row equals the number of cases, so the index row -
    // 1 stays within the list.
    if (row < 1 || row > m_cases.size())
        return;
    txtReport->setPlainText(NcriDetails(m_cases[row - 1]));
    fraReport->show();
}

// The export takes the grid as it stands, so it holds the results of the last start, even if the
// dates have been changed since.
void frmNcri::cmdExcel_Click()
{
    trap(frmncri::kModule, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(grdNcri, this, QString()); });
}

} // namespace qv

#include "moc_frmNcri.cpp"
