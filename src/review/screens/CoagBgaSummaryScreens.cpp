/*
 * Builds two daily list screens, one for coagulation and one for blood gas, which read a day's
 * samples into a grid for sorting, validating and printing. FillG is the centre of both: it
 * empties the grid, reads the rows for the date in the box, fills m_listing alongside them and
 * records the day in m_listed. Sorting and printing then work on the grid as it stands, while
 * validation takes sample numbers from column 0 of the highlighted block and passes them on one at
 * a time with m_listing. The sort buttons' positions are cast straight to SummarySort, so their
 * order must follow that enum. The coagulation screen adds a ward choice, an export and a door to
 * the result viewer.
 */
#include "review/screens/CoagBgaSummaryScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "review/EndOfDay.h"
#include "review/ReviewDoors.h"
#include "review/screens/DailySummaryPrint.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace CoagBgaSummaryScreensFile {

// Adds the label and the date box to the caller's row and returns the box unconnected; each
// constructor attaches its own FillG to it. The widgets belong to parent, not to the layout.
QDateEdit* runDate(QWidget* parent, QLayout* row)
{
    row->addWidget(new QLabel(QStringLiteral("Run Date"), parent));
    auto* d = named(new TypedDateBox(parent), QStringLiteral("dtRunDate"));
    d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    d->setCalendarPopup(true);
    row->addWidget(d);
    return d;
}

// Makes a list with no fixed columns, so column 0 is ordinary data and can hold the sample number.
// The column count comes from the headings, and row 0 carries them, so listed samples begin at row
// 1.
FlexGrid* summaryGrid(QWidget* parent, const char* name, const QStringList& headings)
{
    auto* g = named(new FlexGrid(parent), QLatin1String(name));
    g->setFixedCols(0);
    g->setCols(int(headings.size()));
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(0, c, headings[c]);
    return g;
}

// The chosen sample stays highlighted wherever the sort puts it: the
// validation and the view then take what the user sees.
void sortGrid(FlexGrid* g, int column)
{
    g->sortByColumn(column, GridSort::GenericAscending);
}

// Appends to what the grid already holds, so the caller must clear it first. The column widths are
// adjusted after the rows are in because they depend on the cell texts.
void showRows(FlexGrid* g, const QList<QStringList>& rows, int sortColumn)
{
    for (const QStringList& cells : rows)
        g->addItem(cells);
    FixG(g);
    WidenCutColumns(g);
    // Row 1 is made current before the sort, so the sample chosen is the first one as read, which
    // need not be the first one after sorting.
    g->setRow(1);
    sortGrid(g, sortColumn);
}

// Turns the highlighted block into trimmed sample numbers from column 0. The numbers are copied
// out as text, so a later refill of the grid does not alter the list being worked through.
QStringList blockSamples(const FlexGrid* g)
{
    QStringList out;
    // The block's ends may lie past the last row, so each row is checked against the row count
    // before its text is read.
    for (int r : blockRows(g->row(), g->rowSel()))
        if (r < g->rows())
            out << g->textMatrix(r, 0).trimmed();
    return out;
}

// Returns the button pressed, which callers compare with vbYes; any other answer counts as a
// refusal.
long ask(const QString& question)
{
    return iMsg(question, vbYesNo + vbQuestion, QStringLiteral("Quorvane"));
}

// One sample is named in the question, so a block holding only 1234 asks "Validate Lab # 1234?";
// otherwise the caller's own wording is used. Callers return on an empty list before asking.
QString validateQuestion(const QStringList& samples, const QString& many)
{
    return samples.size() == 1 ? QStringLiteral("Validate Lab # ") + samples.first() + QStringLiteral("?") : many;
}

} // namespace CoagBgaSummaryScreensFile

namespace cbss = CoagBgaSummaryScreensFile;

// ---- coagulation

frmCoagSummary::frmCoagSummary(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane 6 - Coagulation Daily Summary"));
    auto* top = new QVBoxLayout(this);

    Toolbar1 = named(new QWidget(this), QStringLiteral("Toolbar1"));
    auto* tools = new QHBoxLayout(Toolbar1);
    tools->setContentsMargins(0, 0, 0, 0);
    // Each entry is caption, tooltip, tag. The position also matters: tbButtons is filled in this
    // order and later code uses 0 for Validate, 2 for View Results and 5 for Exit. The array has
    // six places, so a seventh entry would need it enlarged.
    const QList<std::array<QString, 3>> buttons{
        {QStringLiteral("Validate"), QStringLiteral("Vaildate Selected Rows"), QStringLiteral("Val")},
        {QStringLiteral("Start"), QStringLiteral("Start Search"), QStringLiteral("Search")},
        {QStringLiteral("View Results"), QStringLiteral("View Results"), QStringLiteral("View")},
        {QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("Print")},
        {QStringLiteral("Export"), QStringLiteral("Export to excel"), QStringLiteral("Export")},
        {QStringLiteral("Exit"), QStringLiteral("Exit"), QStringLiteral("Exit")}};
    for (int k = 0; k < int(buttons.size()); ++k) {
        auto* b = named(new QToolButton(Toolbar1), QStringLiteral("Toolbar1_") + buttons[k][2]);
        b->setText(buttons[k][0]);
        b->setToolTip(buttons[k][1]);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(b);
        // The tag is copied into the lambda, since the click comes long after the list of buttons
        // has gone out of scope.
        const QString tag = buttons[k][2];
        connect(b, &QToolButton::clicked, this, [this, tag] { Toolbar1_ButtonClick(tag); });
        tbButtons[k] = b;
    }
    tools->addStretch();
    top->addWidget(Toolbar1);

    auto* choices = new QHBoxLayout;
    dtRunDate = cbss::runDate(this, choices);
    fraSort = named(new QGroupBox(QStringLiteral("Sort By"), this), QStringLiteral("fraSort"));
    auto* sortRow = new QHBoxLayout(fraSort);
    const QStringList sorts{QStringLiteral("Run #"), QStringLiteral("Name"), QStringLiteral("Clinician"),
                            QStringLiteral("Chart")};
    // The index k becomes the SummarySort value in sortChosen and oSort_Click, so moving a caption
    // here changes which order it selects.
    for (int k = 0; k < 4; ++k) {
        oSort[k] = named(new QRadioButton(sorts[k], fraSort), QStringLiteral("oSort_%1").arg(k));
        sortRow->addWidget(oSort[k]);
        // The clicked signal comes from the user only, not from setChecked. The default choice
        // made below therefore does not start a sort while g has not yet been created.
        connect(oSort[k], &QRadioButton::clicked, this, [this, k] { oSort_Click(k); });
    }
    oSort[0]->setChecked(true);
    sortRow->addWidget(new QLabel(QStringLiteral("Ward"), fraSort));
    cmbWard = named(new QComboBox(fraSort), QStringLiteral("cmbWard"));
    cmbWard->setMinimumContentsLength(20);
    sortRow->addWidget(cmbWard);
    choices->addWidget(fraSort);
    choices->addStretch();
    top->addLayout(choices);

    g = cbss::summaryGrid(this, "g", coagSummaryHeadings());
    top->addWidget(g, 1);
    setCancelButton(tbButtons[5]);
    resize(1200, 700);

    // The same door that ViewResults calls decides whether this button is enabled.
    enableForOpener(tbButtons[2], ReviewDoors::viewResults);
    // Choosing a day from the calendar reads the list at once. The ward box has no such
    // connection: its text is read the next time FillG runs.
    onCalendarChoice(dtRunDate, this, [this] { FillG(); });
}

// Activation can happen many times, but the starting values are set only once. The flag is raised
// before the work, so coming back to the screen keeps the date and ward the user has chosen.
void frmCoagSummary::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("Form_Load"), [&] {
        // Keeps the date box silent while today's date is put in, so setting it does not set off
        // whatever listens to the box. The blocker lasts until the end of this lambda.
        const QSignalBlocker quiet(dtRunDate);
        dtRunDate->setDate(Clock::now().date());
        fillWards();
        Set_Font(this, FONT());
    });
}

void frmCoagSummary::fillWards()
{
    cmbWard->clear();
    // Added outside the trapped read, so the box has a usable choice even when the wards cannot be
    // read.
    cmbWard->addItem(QStringLiteral("All"));
    cmbWard->setCurrentIndex(0);
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("FillWards"), [&] {
        // The wards are looked up by the hospital's list code, so the site name is first turned
        // into that code.
        const QString hospital = ListCodeFor(QStringLiteral("HO"), HospName[0]);
        cmbWard->addItems(coagSummaryWards(hospital));
    });
}

// The position of the checked button is the sort order: with oSort[2] checked the result is
// SummarySort(2), captioned Clinician. Run number is the answer when no button is checked.
SummarySort frmCoagSummary::sortChosen() const
{
    for (int k = 0; k < 4; ++k)
        if (oSort[k]->isChecked())
            return SummarySort(k);
    return SummarySort::RunNumber;
}

void frmCoagSummary::FillG()
{
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        // The day is taken once, so the day read and the day recorded in m_listed are the same.
        const QDate day = dtRunDate->date();
        // Cleared together with the grid, so no rows from an earlier day or ward remain for
        // validation to compare against.
        m_listing.clear();
        const QList<QStringList> rows = readCoagSummary(day, cmbWard->currentText(), EXP(), &m_listing);
        // Reached only when the read has returned, so a day whose read threw is not recorded as
        // listed.
        m_listed = day;
        cbss::showRows(g, rows, coagSortColumn(sortChosen()));
    });
}

void frmCoagSummary::Toolbar1_ButtonClick(const QString& tag)
{
    if (tag == QLatin1String("Search"))
        FillG();
    else if (tag == QLatin1String("View"))
        ViewResults();
    else if (tag == QLatin1String("Print"))
        Print_Click();
    else if (tag == QLatin1String("Export"))
        Export();
    else if (tag == QLatin1String("Exit"))
        unload();
    else
        Validate();
}

// Sorts the rows already in the grid without reading them again, so m_listing and m_listed stay
// valid.
void frmCoagSummary::oSort_Click(int index)
{
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("oSort_Click"),
         [&] { cbss::sortGrid(g, coagSortColumn(SummarySort(index))); });
}

void frmCoagSummary::Validate()
{
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("Toolbar1_ButtonClick"), [&] {
        const QStringList samples = cbss::blockSamples(g);
        if (samples.isEmpty())
            return;
        // Both this question and the next must be answered Yes; any other answer leaves before
        // anything is written.
        if (cbss::ask(cbss::validateQuestion(samples, QStringLiteral("Validate all SELECTED rows?"))) != vbYes)
            return;
        if (cbss::ask(QStringLiteral("Validate all demographics for SELECTED rows?")) != vbYes)
            return;
        // Sample by sample: one whose results changed at another workstation
        // after the list was read is refused, and the list is read again. A
        // failure stops the run, says which samples were validated and shows
        // the list as stored.
        eachOrTell(QStringLiteral("frmCoagSummary"), QStringLiteral("Toolbar1_ButtonClick"), tbButtons[0]->text(),
                   QStringLiteral("coagulation result"), samples, QStringLiteral("validated"),
                   [&](const QString& sample) { validateCoagSummary({sample}, UserName, UserCode, EXP(), &m_listing); },
                   [this] { FillG(); });
    });
}

void frmCoagSummary::ViewResults()
{
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("Toolbar1_ButtonClick"), [&] {
        // The block may have been dragged upwards, so the larger end is its lowest row: row 5 with
        // rowSel 2 gives 5. Row 0 is the heading, and a row without a sample number opens nothing.
        const int last = std::max(g->row(), g->rowSel());
        if (last < 1 || last >= g->rows() || g->textMatrix(last, 0).trimmed().isEmpty())
            return;
        const int r = last;
        callOpener(ReviewDoors::viewResults, g->textMatrix(r, 1), g->textMatrix(r, 3), g->textMatrix(r, 0).trimmed());
    });
}

void frmCoagSummary::Print_Click()
{
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("Print_Click"), [&] {
        DailySummaryLayout layout;
        layout.siteLine = HospName[0];
        // The title names the day the rows were read for, even if the date box has been changed
        // since. The box is used only when nothing has been listed yet.
        layout.title = coagSummaryTitle(m_listed.isValid() ? m_listed : dtRunDate->date());
        layout.sortedBy = sortedByText(sortChosen());
        layout.orientation = LinePrinter::Landscape;
        layout.titleFont = QStringLiteral("Courier New");
        layout.rowSize = 8;
        // Serves the heading and the sample rows alike; a single grid row may take several printed
        // lines.
        layout.printRow = [](LinePrinter& p, const QStringList& cells, bool heading) {
            for (const QString& l : coagSummaryLines(cells, heading))
                p.printLine(l);
        };
        printDailySummary(g, layout);
    });
}

void frmCoagSummary::Export()
{
    trap(QStringLiteral("frmCoagSummary"), QStringLiteral("Toolbar1_ButtonClick"),
         [&] { ExportGridToExcel(g, this, QStringLiteral("Coagulation Daily Summary\r\r")); });
}

// ---- blood gas

frmBGSummary::frmBGSummary(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane  - Blood Gas Daily Summary"));
    auto* top = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    dtRunDate = cbss::runDate(this, choices);
    fraSort = named(new QGroupBox(QStringLiteral("Sort By"), this), QStringLiteral("fraSort"));
    auto* sortRow = new QHBoxLayout(fraSort);
    const QStringList sorts{QStringLiteral("Run #"), QStringLiteral("Name"), QStringLiteral("Clinician")};
    // Three orders only: this list does not offer the chart order of the coagulation screen, so
    // the loops here and in sortChosen stop at 3.
    for (int k = 0; k < 3; ++k) {
        oSort[k] = named(new QRadioButton(sorts[k], fraSort), QStringLiteral("oSort_%1").arg(k));
        sortRow->addWidget(oSort[k]);
        connect(oSort[k], &QRadioButton::clicked, this, [this, k] { oSort_Click(k); });
    }
    oSort[0]->setChecked(true);
    choices->addWidget(fraSort);
    choices->addStretch();
    top->addLayout(choices);

    grdBga = cbss::summaryGrid(this, "grdBga", bgaSummaryHeadings());
    top->addWidget(grdBga, 1);

    auto* buttons = new QHBoxLayout;
    cmdValidate = named(new QPushButton(QStringLiteral("Validate Selected Rows"), this), QStringLiteral("cmdValidate"));
    bview = named(new QPushButton(QStringLiteral("&View Results"), this), QStringLiteral("bview"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print"), this), QStringLiteral("cmdPrint"));
    cmdExit = named(new QPushButton(QStringLiteral("E&xit"), this), QStringLiteral("cmdExit"));
    buttons->addWidget(cmdValidate);
    buttons->addWidget(bview);
    buttons->addWidget(cmdPrint);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    top->addLayout(buttons);
    setCancelButton(cmdExit);
    resize(1100, 700);

    // This screen has no search button, so choosing a day from the calendar is how the user fills
    // the list.
    onCalendarChoice(dtRunDate, this, [this] { FillG(); });
    connect(cmdValidate, &QPushButton::clicked, this, [this] { cmdValidate_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

void frmBGSummary::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    trap(QStringLiteral("frmBGSummary"), QStringLiteral("Form_Load"), [&] {
        // As on the coagulation screen, today's date goes in without the box signalling a change,
        // so the grid stays empty until a day is chosen.
        const QSignalBlocker quiet(dtRunDate);
        dtRunDate->setDate(Clock::now().date());
        Set_Font(this, FONT());
    });
}

SummarySort frmBGSummary::sortChosen() const
{
    for (int k = 0; k < 3; ++k)
        if (oSort[k]->isChecked())
            return SummarySort(k);
    return SummarySort::RunNumber;
}

void frmBGSummary::FillG()
{
    trap(QStringLiteral("frmBGSummary"), QStringLiteral("FillG"), [&] {
        ClearFGrid(grdBga);
        const QDate day = dtRunDate->date();
        m_listing.clear();
        const QList<QStringList> rows = readBgaSummary(day, &m_listing);
        // Validation writes against this day and printing puts it in the title, so it must change
        // only along with the rows shown.
        m_listed = day;
        cbss::showRows(grdBga, rows, bgaSortColumn(sortChosen()));
    });
}

void frmBGSummary::oSort_Click(int index)
{
    // Uses the index of the button clicked and leaves the rows as read; only their order changes.
    trap(QStringLiteral("frmBGSummary"), QStringLiteral("oSort_Click"),
         [&] { cbss::sortGrid(grdBga, bgaSortColumn(SummarySort(index))); });
}

void frmBGSummary::cmdValidate_Click()
{
    trap(QStringLiteral("frmBGSummary"), QStringLiteral("cmdValidate_Click"), [&] {
        const QStringList samples = cbss::blockSamples(grdBga);
        if (samples.isEmpty())
            return;
        if (cbss::ask(cbss::validateQuestion(samples, QStringLiteral("Validate all SELECTed rows?"))) != vbYes)
            return;
        // The day listed, not the day in the box: a day typed since names
        // other runs of these samples than the ones shown.
        if (!m_listed.isValid())
            return;
        // Each sample is passed on alone with the listed day and m_listing, so the work on one
        // does not depend on the rest of the block. FillG is handed over as the way to show the
        // list again.
        eachOrTell(QStringLiteral("frmBGSummary"), QStringLiteral("cmdValidate_Click"), cmdValidate->text(),
                   QStringLiteral("blood gas result"), samples, QStringLiteral("validated"),
                   [&](const QString& sample) { validateBgaSummary({sample}, m_listed, UserCode, &m_listing); },
                   [this] { FillG(); });
    });
}

void frmBGSummary::cmdPrint_Click()
{
    trap(QStringLiteral("frmBGSummary"), QStringLiteral("cmdPrint_Click"), [&] {
        DailySummaryLayout layout;
        // The site line is a stored option here, not the hospital name, and is empty when the
        // option is not set.
        layout.siteLine = GetOptionSetting(QStringLiteral("BGASUMMARYHEADING"), QString());
        layout.title = bgaSummaryTitle(m_listed.isValid() ? m_listed : dtRunDate->date());
        layout.sortedBy = sortedByText(sortChosen());
        layout.orientation = LinePrinter::Portrait;
        layout.printRow = [](LinePrinter& p, const QStringList& cells, bool heading) {
            const BgaLine line = bgaSummaryLine(cells, heading);
            // Prints all but the last of the large lines on lines of their own. With three, the
            // first two are printed here and the third is left to share its line with the small
            // values, so large must hold at least one.
            for (int k = 0; k + 1 < line.large.size(); ++k)
                p.printLine(line.large[k]);
            // The smaller values stand on the same foot as the rest of the line.
            const double top = p.currentY();
            // Must be measured before the font changes, since textHeight follows the current font.
            const double large = p.textHeight();
            p.print(line.large.last());
            p.setFontSize(8);
            // Moves down by the difference in heights so that both sizes end level: with top 100,
            // a large height of 12 and a small one of 9, the small text starts at 103.
            p.setCurrentY(top + large - p.textHeight());
            p.print(line.small);
            p.endLine();
        };
        printDailySummary(grdBga, layout);
    });
}

} // namespace qv

#include "moc_CoagBgaSummaryScreens.cpp"
