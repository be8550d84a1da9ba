/*
 * Lists a day's samples with their test results in a grid for one of three departments, and
 * validates, prints or exports what is listed. The department given to the constructor picks the
 * columns, titles and buttons. Form_Activate runs the first FillG, which reads the day, fills the
 * grid and keeps the rows in m_rows and the day in m_listed. Clicks then sort the grid or choose
 * rows. Block validation matches the chosen grid rows back to m_rows, and the titles of the
 * printout and the spreadsheet take their day from m_listed.
 */
#include "review/screens/EndOfDayScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace EndOfDayScreensFile {

// One class serves three screens, so the module name handed to trap has to come from the
// department. The switch has no default, which lets a compiler warn when a new department is not
// handled; a value outside the enum gives an empty name.
QString moduleOf(EodDept dept)
{
    switch (dept) {
    case EodDept::Biochemistry: return QStringLiteral("frmDayEndCommon");
    case EodDept::Immunology: return QStringLiteral("frmEndDayImmCommon");
    case EodDept::Endocrinology: return QStringLiteral("frmEndDayEndCommon");
    }
    return {};
}

// The parent owns the button, so nobody deletes it by hand. The name is read as Latin-1 and
// becomes the Qt object name.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QStringList rowCells(const FlexGrid* g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->cols(); ++c)
        cells << g->textMatrix(row, c);
    return cells;
}

} // namespace EndOfDayScreensFile

using namespace EndOfDayScreensFile;

// Builds the widgets and connects them but reads no data; the first list is read in Form_Activate.
// The grid starts with the patient columns alone, as the tests are not known until a day is read.
EndOfDayScreen::EndOfDayScreen(EodDept dept, const QString& caption, QWidget* parent) : Screen(parent), m_dept(dept)
{
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    dtRunDate = new TypedDateBox(this);
    dtRunDate->setObjectName(QStringLiteral("dtRunDate"));
    dtRunDate->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    dtRunDate->setCalendarPopup(true);
    cmdStart = button(this, "cmdStart", QStringLiteral("Start Report"));
    cmdStart->hide();
    dateRow->addWidget(dtRunDate);
    dateRow->addWidget(cmdStart);
    dateRow->addStretch();
    top->addLayout(dateRow);

    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(eodPatientColumns(dept));
    top->addWidget(g, 1);

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->hide();
    top->addWidget(pb);

    auto* buttons = new QHBoxLayout;
    bBlockValidate = button(this, "bBlockValidate", QStringLiteral("Block Validate"));
    bBlockPrint = button(this, "bBlockPrint", QStringLiteral("Block Print"));
    breport = button(this, "breport", QStringLiteral("Print &Report"));
    breport->hide();
    bprint = button(this, "bprint", QStringLiteral("&Print Listing"));
    bcancel = button(this, "bcancel", QStringLiteral("Exit"));
    buttons->addWidget(bBlockValidate);
    buttons->addWidget(bBlockPrint);
    buttons->addWidget(breport);
    buttons->addWidget(bprint);
    if (isBio()) {
        // Biochemistry shows the block buttons only once several rows are selected.
        bBlockValidate->hide();
        bBlockPrint->hide();
        // The export button and its label exist for biochemistry alone. In the other departments
        // both pointers stay null, so code that touches them must check isBio() or the pointer
        // first.
        cmdExcel = button(this, "cmdExcel", QStringLiteral("Export to Excel"));
        lblExcelInfo = new QLabel(QStringLiteral("Exporting..."), this);
        lblExcelInfo->setObjectName(QStringLiteral("lblExcelInfo"));
        lblExcelInfo->hide();
        buttons->addWidget(cmdExcel);
        buttons->addWidget(lblExcelInfo);
        connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    }
    buttons->addStretch();
    buttons->addWidget(bcancel);
    top->addLayout(buttons);
    setCancelButton(bcancel);
    resize(1200, 700);

    // This handler reads nothing when the date changes; it only offers biochemistry the Start
    // Report button. The list is read by that button or through onCalendarChoice, so the date box
    // can show another day than the grid does.
    connect(dtRunDate, &QDateEdit::dateChanged, this, [this] {
        if (isBio())
            cmdStart->show();
    });
    onCalendarChoice(dtRunDate, this, [this] { FillG(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { FillG(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(bBlockValidate, &QPushButton::clicked, this, [this] { bBlockValidate_Click(); });
    connect(bBlockPrint, &QPushButton::clicked, this, [this] { bBlockPrint_Click(); });
    connect(breport, &QPushButton::clicked, this, [this] { breport_Click(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

void EndOfDayScreen::Form_Activate()
{
    if (m_loaded)
        return;
    // Set before the work, so another activation, for instance around a message box that FillG
    // opens, does not load the list a second time. It also means that a failed first load is not
    // tried again by activating the screen.
    m_loaded = true;
    trap(moduleOf(m_dept), QStringLiteral("Form_Load"), [&] {
        {
            // Without the blocker, setting today's date would bring up biochemistry's Start Report
            // button for a date the user did not pick. It would then stay up when no tests are
            // chosen, as FillG returns before hiding it.
            const QSignalBlocker quiet(dtRunDate);
            dtRunDate->setDate(Clock::now().date());
        }
        FillG();
        if (!isBio())
            Set_Font(this, FONT());
    });
}

void EndOfDayScreen::FillG()
{
    trap(moduleOf(m_dept), QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        const int fixed = eodPatientColumns(m_dept);
        // Takes away the test columns of the list before. They are added again once the new list
        // tells which tests there are, and a read that fails leaves no old test headings behind.
        g->setCols(fixed);
        m_rows.clear();
        const EodList list = readEndOfDay(m_dept, dtRunDate->date());
        // Noted only after the read has succeeded, so that m_listed names a day that was really
        // read. Titles must use it and not the date box, which may have moved on since.
        m_listed = dtRunDate->date();
        m_rows = list.rows;
        if (list.noTests()) {
            iMsg(QStringLiteral("No Tests Chosen!"), vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        g->setCols(fixed + int(list.tests.size()));
        // The patient headings must be as many as eodPatientColumns gives, or the test names stand
        // over the wrong columns and the index below can run off the list. With 6 patient columns
        // and 4 tests the grid has 10 columns, and column 6 carries the first test.
        const QStringList headings = eodPatientHeadings(m_dept) + list.tests;
        for (int c = 0; c < g->cols(); ++c) {
            g->setTextMatrix(0, c, headings[c]);
            // A test column is as wide as its short name needs, at least the usual width.
            if (c >= fixed)
                g->setColWidth(c, qMax(isBio() ? 500 : 800,
                                       (g->fontMetrics().horizontalAdvance(headings[c]) + 8) * FlexGrid::TwipsPerPixel));
        }
        // One more than the rows, so the maximum is never 0: a QProgressBar whose minimum and
        // maximum are both 0 shows a busy animation instead of progress. An empty list gives 1,
        // and three rows give 4.
        pb->setMaximum(int(list.rows.size()) + 1);
        pb->setValue(0);
        pb->show();
        for (int r = 0; r < list.rows.size(); ++r) {
            g->addItem(list.cells(m_dept, r));
            pb->setValue(r + 1);
        }
        FixG(g);
        // Long names, wards and clinicians widen their columns into the grid's spare room.
        WidenCutColumns(g);
        pb->hide();
        if (isBio())
            cmdStart->hide();
    });
}

void EndOfDayScreen::g_Click()
{
    trap(moduleOf(m_dept), QStringLiteral("g_Click"), [&] {
        // A click below the heading only decides which buttons fit the selection: the report
        // button for a single row, the block buttons for several. A click on the heading row sorts
        // instead.
        if (g->mouseRow() != 0) {
            const bool one = g->row() == g->rowSel();
            breport->setVisible(one);
            bBlockValidate->setVisible(!one);
            bBlockPrint->setVisible(!one);
            return;
        }
        // A negative mouse column means that the pointer is over no column; the grid's current
        // column is sorted then.
        const int col = g->mouseCol() >= 0 ? g->mouseCol() : g->col();
        // The chosen sample stays highlighted wherever the sort puts it: a
        // block validation then takes what the user sees.
        g->sortByColumn(col, m_ascending ? GridSort::StringAscending : GridSort::StringDescending);
        // One flag serves all columns and starts false, so the first heading click sorts
        // descending and the next one ascending, even on another column. FillG does not reset it.
        m_ascending = !m_ascending;
        breport->hide();
    });
}

void EndOfDayScreen::bBlockValidate_Click()
{
    trap(moduleOf(m_dept), QStringLiteral("bBlockValidate_Click"), [&] {
        // The rows the user sees, each with the results it was listed with
        // (a row not from the list, such as an empty list's blank row, with none).
        QList<EodRow> rows;
        for (int r : blockRows(g->row(), g->rowSel())) {
            if (r >= g->rows())
                continue;
            const QString sample = g->textMatrix(r, 0);
            EodRow row;
            row.sampleId = sample;
            // Matched by the sample number in column 0 and not by position, because sorting moves
            // the grid rows while m_rows keeps the order in which it was read.
            for (const EodRow& listed : m_rows)
                if (listed.sampleId == sample)
                    row = listed;
            rows << row;
        }
        // Sample by sample: a failure stops the run at its sample (those
        // before it stay validated), is told with how far it went, and the
        // list is shown as stored.
        EodBlockRun run;
        // The inner trap tells by its result whether the run went through, so a failure can be
        // reported below with its extent. The run record lives outside the lambda for the same
        // reason: what was validated before the failure is still known.
        if (trap(moduleOf(m_dept), QStringLiteral("bBlockValidate_Click"),
                 [&] { blockValidate(m_dept, rows, UserCode, run); })) {
            if (!run.changed.isEmpty())
                iMsg(blockChangedText(run.changed), vbExclamation);
            return;
        }
        // The run's reached value is an index into rows. With five rows and reached at 2, the
        // third sample failed, and 2 + 1 < 5 tells the message that samples after it were not
        // tried. value() gives a blank row instead of failing when the index lies outside the
        // list.
        const QString failed = rows.value(run.reached).sampleId.trimmed();
        QString told = run.validated.isEmpty()
                           ? NotDoneText(bBlockValidate->text())
                           : PartlyDoneText(run.validated, failed, run.reached + 1 < rows.size(), QStringLiteral("validated"));
        // The list is read again below once a sample was validated.
        if (!run.changed.isEmpty())
            told += QStringLiteral("\n") + blockChangedText(run.changed, !run.validated.isEmpty());
        iMsg(told, vbExclamation);
        if (!run.validated.isEmpty())
            FillG();
    });
}

void EndOfDayScreen::bBlockPrint_Click()
{
    trap(moduleOf(m_dept), QStringLiteral("bBlockPrint_Click"), [&] {
        const QList<int> rows = blockRows(g->row(), g->rowSel());
        for (int r : rows) {
            g->setRow(r);
            g->setCol(0);
        }
    });
}

void EndOfDayScreen::breport_Click()
{
    g->setCol(0);
}

void EndOfDayScreen::bprint_Click()
{
    trap(moduleOf(m_dept), QStringLiteral("bPrint_Click"), [&] {
        const ListingCodes codes = ListingCodes::read();
        pb->setMaximum(std::max(0, g->rows() - 1));
        pb->show();
        LinePrinter& p = Printer().newDocument();
        p.setOrientation(LinePrinter::Landscape);
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(8);
        // One line per grid row, its columns in line down the list.
        QList<QStringList> printed;
        // The cells of all rows are gathered before anything is printed, since listingColumns
        // works out the column positions from the whole list. The heading row is included and
        // marked by r == 0.
        for (int r = 0; r < g->rows(); ++r)
            printed << listingCells(rowCells(g, r), r == 0, codes);
        const QList<int> columns = listingColumns(printed);
        const QString heading = listingLine(printed.value(0), columns);
        // Only biochemistry sets a page heading. In the other departments the heading row is
        // printed once, by the loop below at row 0.
        if (isBio())
            p.setPageHeading([&p, heading] { p.printLine(heading); });
        p.printLine(eodListingTitle(m_dept) + Format(m_listed, QStringLiteral("dd/mmm/yyyy")));
        for (int r = 0; r < g->rows(); ++r) {
            pb->setValue(r);
            p.printLine(listingLine(printed[r], columns));
        }
        p.setFontSize(10);
        p.endDoc();
        pb->hide();
    });
}

void EndOfDayScreen::cmdExcel_Click()
{
    // The spreadsheet names the day it lists, as the printout does.
    trap(moduleOf(m_dept), QStringLiteral("cmdExcel_Click"), [&] {
        ExportGridToExcel(g, this, eodListingTitle(m_dept) + Format(m_listed, QStringLiteral("dd/mmm/yyyy")) + QStringLiteral("\r\r"));
    });
}

// This class and the two after it only fix the department and the window caption; the differences
// in behaviour follow from m_dept in the base class.
frmDayEndCommon::frmDayEndCommon(QWidget* parent)
    : EndOfDayScreen(EodDept::Biochemistry,
                     QStringLiteral("Quorvane 6 - Biochemistry End of Day Report (Common Parameters)"), parent)
{
}

frmEndDayImmCommon::frmEndDayImmCommon(QWidget* parent)
    : EndOfDayScreen(EodDept::Immunology,
                     QStringLiteral("Quorvane 6 - Immunology End of Day Report (Common Parameters)"), parent)
{
}

frmEndDayEndCommon::frmEndDayEndCommon(QWidget* parent)
    : EndOfDayScreen(EodDept::Endocrinology,
                     QStringLiteral("Quorvane 6 - Endocrinology End of Day Report (Common Parameters)"), parent)
{
}

} // namespace qv

#include "moc_EndOfDayScreens.cpp"
