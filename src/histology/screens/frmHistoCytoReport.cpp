/*
 * Lists the cases of a chosen year and department in the grid, which then serves as the source for
 * sorting, printing and export. Choosing a department refills the years, and a search records
 * department and year in m_shownDept and m_shownYear before it fills the rows. Printing goes from
 * layColumns, which sets m_widths, through a header, the rows and a footer for each page. Both
 * printing and export first ask resultRows, since an empty result still leaves a blank row in the
 * grid.
 */
#include "histology/screens/frmHistoCytoReport.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "histology/HistoRegisters.h"
#include "frame/widgets/ControlUtils.h"
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmhistocytoreport {
const QString kModule = QStringLiteral("frmHistoCytoReport");
// Grid columns that hold dates. They have to agree with the format string in the constructor and
// with the order of cells that cmdSearch_Click adds.
constexpr int colDob = 3;
constexpr int colSampleDate = 5;
} // namespace frmhistocytoreport
constexpr int RowsPerPage = 75;
// Printed widths in characters. Entry c belongs to grid column c + 1, because grid column 0 is
// hidden and is not printed; entry 1 is the patient's name.
const int Widths[5] = {15, 40, 15, 16, 16};

// Works on a copy, so the caller's text stays as it was whatever PadText does with its argument.
QString padded(const QString& text, int width, const QString& suffix, int align)
{
    QString t = text;
    return PadText(t, width, suffix, align);
}

} // namespace

frmHistoCytoReport::frmHistoCytoReport(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane --- Histology Yearly Report"));
    optHistoSamples = named(new QRadioButton(QStringLiteral("Histology Samples")), QStringLiteral("optHistoSamples"));
    optCytoSamples = named(new QRadioButton(QStringLiteral("Cytology Samples")), QStringLiteral("optCytoSamples"));
    optHistoSamples->setChecked(true);
    cmbYear = named(new QComboBox, QStringLiteral("cmbYear"));
    cmbYear->setEditable(false);
    cmdSearch = named(new QPushButton(QStringLiteral("&Search")), QStringLiteral("cmdSearch"));
    cmdPrint = named(new QPushButton(QStringLiteral("Print")), QStringLiteral("cmdPrint"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdExit"));
    for (QPushButton* b : {cmdSearch, cmdPrint, cmdExcel, cmdExit})
        b->setAutoDefault(false);
    setCancelButton(cmdExit);
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(6);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<|<Sample ID   |<Patient Name                      |<DoB         |<Chart       |<Sample Date       "));
    // Column 0 has no width, so the visible data starts at column 1; every row added still needs
    // an empty first cell.
    g->setColWidth(0, 0);
    fraProgress = named(new QFrame, QStringLiteral("fraProgress"));
    pbProgress = named(new QProgressBar, QStringLiteral("pbProgress"));
    lblProgress = named(new QLabel(QStringLiteral("Fetching results ...")), QStringLiteral("lblProgress"));
    auto* pl = new QVBoxLayout(fraProgress);
    pl->addWidget(lblProgress);
    pl->addWidget(pbProgress);
    fraProgress->hide();
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(optHistoSamples);
    top->addWidget(optCytoSamples);
    top->addWidget(cmbYear);
    top->addWidget(cmdSearch);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(fraProgress);
    v->addWidget(g, 1);
    v->addLayout(buttons);
    resize(820, 600);

    // The clicked signal comes from the user and not from setChecked, so the check mark set above
    // fills nothing; the call at the end of the constructor makes the first fill.
    connect(optHistoSamples, &QRadioButton::clicked, this, [this] { PopulateYear(); });
    connect(optCytoSamples, &QRadioButton::clicked, this, [this] { PopulateYear(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    cmbYear->installEventFilter(this);
    PopulateYear();
}

// The year is chosen from the list only: typed keys are discarded.
bool frmHistoCytoReport::eventFilter(QObject* watched, QEvent* e)
{
    // Only keys that carry text are taken away. Arrow keys carry none, so they still reach the box
    // and step through the years.
    if (watched == cmbYear && e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty())
        return true;
    return Screen::eventFilter(watched, e);
}

CaseDept frmHistoCytoReport::dept() const
{
    return optHistoSamples->isChecked() ? CaseDept::Histology : CaseDept::Cytology;
}

// Follows the department that was searched for, not the button now chosen, so it still fits the
// rows after the user switches department.
QString frmHistoCytoReport::title() const
{
    return m_shownDept == CaseDept::Histology ? QStringLiteral("Histology Yearly Report")
                                              : QStringLiteral("Cytology Yearly Report");
}

// Row 0 is the heading. A single row without a sample number is the placeholder left by
// cmdSearch_Click and counts as 0, while a single real case has its number in column 1 and counts
// as 1.
int frmHistoCytoReport::resultRows() const
{
    const int n = g->rows() - 1;
    if (n == 1 && g->textMatrix(1, 1).isEmpty())
        return 0;
    return n;
}

void frmHistoCytoReport::PopulateYear()
{
    trap(frmhistocytoreport::kModule, QStringLiteral("PopulateYear"), [&] {
        cmbYear->clear();
        cmbYear->addItems(CaseYears(dept()));
        // A combo box selects its first entry when items are added to an empty one. Clearing the
        // selection makes the user pick a year, which cmdSearch_Click tests for.
        cmbYear->setCurrentIndex(-1);
    });
}

void frmHistoCytoReport::cmdSearch_Click()
{
    if (cmbYear->currentIndex() < 0) {
        iMsg(QStringLiteral("Please select year first"), vbInformation);
        return;
    }
    cmdSearch->setEnabled(false);
    // Shrinks the grid to the heading and one blanked row. That row stays when nothing is found,
    // and is what resultRows recognises as empty.
    g->setRows(2);
    for (int c = 0; c < 6; ++c)
        g->setTextMatrix(1, c, QString());
    m_shownDept = dept();
    m_shownYear = cmbYear->currentText().trimmed();
    trap(frmhistocytoreport::kModule, QStringLiteral("cmdSearch_Click"), [&] {
        const QList<YearlyCase> cases = YearlyCases(m_shownDept, m_shownYear);
        // This leaves the lambda only: the lines after the trap still run and enable the Search
        // button again.
        if (cases.isEmpty())
            return;
        // One more than the number of cases, so the maximum is above zero for the division below.
        // With 3 cases it is 4, and the label reads 25, 50 and 75 %.
        pbProgress->setMaximum(int(cases.size()) + 1);
        pbProgress->setValue(0);
        g->hide();
        fraProgress->show();
        for (const YearlyCase& c : cases) {
            pbProgress->setValue(pbProgress->value() + 1);
            lblProgress->setText(QStringLiteral("Fetch results ... (%1 %)")
                                     .arg(pbProgress->value() * 100 / pbProgress->maximum()));
            // The loop does not go back to the event loop, so the label has to be painted at once
            // for the new percentage to be seen.
            lblProgress->repaint();
            g->addItem(QStringList{QString(), QString::number(c.caseNumber), c.name,
                                   c.dob.isValid() ? Format(c.dob) : QString(), c.chart,
                                   c.sampleDate.isValid() ? Format(c.sampleDate) : QString()});
            // The cells show formatted text; the dates themselves are kept as cell data beside it.
            // An invalid date of birth gives an invalid date and time here, just as its cell stays
            // blank.
            g->setCellData(g->rows() - 1, frmhistocytoreport::colDob, c.dob.startOfDay());
            g->setCellData(g->rows() - 1, frmhistocytoreport::colSampleDate, c.sampleDate);
        }
        // The cases were added below the placeholder, so it goes only now, and the first case
        // moves up to row 1.
        g->removeItem(1);
        pbProgress->setValue(1);
    });
    fraProgress->hide();
    g->show();
    WidenCutColumns(g);
    cmdSearch->setEnabled(true);
}

void frmHistoCytoReport::g_Click()
{
    // Only a click on the heading row sorts. The hidden column 0 counts as column 1.
    if (g->mouseRow() != 0 || resultRows() == 0)
        return;
    const int col = qMax(1, g->mouseCol());
    g->setRow(1);
    g->setCol(col);
    if (col == frmhistocytoreport::colDob || col == frmhistocytoreport::colSampleDate) {
        // The dates read day first: sorted as text, the 2nd of March would
        // come before the 3rd of January. A row without a date goes last.
        g->setCompare(g->dateCompare(col, m_descending));
        g->sort(GridSort::Custom);
    } else {
        g->sort(m_descending ? GridSort::GenericDescending : GridSort::GenericAscending);
    }
    // One flag serves all columns: it starts as true, so the first sort is descending, and each
    // later one turns the order round even if another column is clicked.
    m_descending = !m_descending;
}

// A rule runs across the page and stops at its edge.
void frmHistoCytoReport::rule()
{
    LinePrinter& p = Printer();
    const double size = p.fontSize();
    p.setFontSize(2);
    // Counts the whole hyphens that fit at size 2: a page 11000 wide and a hyphen 24 wide give
    // 458. No more than 500 are printed, and the caller's font size is put back afterwards.
    const int across = int(p.scaleWidth() / p.textWidth(QStringLiteral("-")));
    p.printLine(QString(qMin(500, across), QLatin1Char('-')));
    p.setFontSize(size);
}

// Measures what PrintFooterPortrait prints, two rules at size 2 and one line at size 7. A change
// to the footer has to be made here too, or cmdPrint_Click keeps the wrong room free.
double frmHistoCytoReport::footerHeight()
{
    LinePrinter& p = Printer();
    const double size = p.fontSize();
    p.setFontSize(2);
    const double ruleHeight = p.textHeight();
    p.setFontSize(7);
    const double line = p.textHeight();
    p.setFontSize(size);
    return 2 * ruleHeight + line;
}

// Needs m_widths from layColumns, because the column headings are printed as grid row 0 through
// printRow. The date and page parts are padded to 85 and 55 characters, together the 140 of the
// footer's line.
void frmHistoCytoReport::PrintHeaderPortrait(int page, const QString& pages)
{
    LinePrinter& p = Printer();
    p.setFontSize(10);
    p.setFontBold(true);
    p.printLine();
    p.printLine(padded(title(), 99, {}, 1));
    p.printLine(padded(QStringLiteral("Year Ending 31/12/") + m_shownYear, 99, {}, 1));
    p.printLine();
    p.setFontBold(false);
    rule();
    p.setFontSize(7);
    const QDateTime now = Clock::now();
    p.print(padded(QStringLiteral("Printed on ") + now.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" at  ") +
                       now.toString(QStringLiteral("HH:mm")),
                   85, {}, 2));
    p.printLine(padded(QStringLiteral("Page %1 Of %2").arg(page).arg(pages), 55, {}, 2));
    rule();
    p.setFontBold(true);
    p.setFontSize(9);
    printRow(0);
    p.setFontBold(false);
    rule();
}

// The columns' widths for the rows on show, in the rows' font: a case
// number, date of birth, chart or sample date longer than its column widens
// it, so that none is cut; the name gives up what the page then lacks, down
// to half its width, and is cut to the room left.
void frmHistoCytoReport::layColumns(int rows)
{
    LinePrinter& p = Printer();
    int across = 1;
    for (int c = 0; c < 5; ++c) {
        m_widths[c] = Widths[c];
        if (c != 1)
            for (int r = 1; r <= rows; ++r)
                m_widths[c] = qMax(m_widths[c], int(g->textMatrix(r, c + 1).size()));
        across += m_widths[c] + 1;
    }
    // The standard widths with their bars come to 108 characters. If the page holds 100, the name
    // loses 8 and keeps 32; if it holds 80, the name loses no more than 20. A page with room to
    // spare takes nothing away, as the lower bound is 0.
    m_widths[1] -= qBound(0, across - int(p.scaleWidth() / p.columnWidth()), Widths[1] / 2);
}

void frmHistoCytoReport::printRow(int row)
{
    QString line = QStringLiteral("|");
    for (int c = 0; c < 5; ++c)
        line += padded(g->textMatrix(row, c + 1), m_widths[c], QStringLiteral("|"), 0);
    Printer().printLine(line);
}

void frmHistoCytoReport::PrintFooterPortrait()
{
    LinePrinter& p = Printer();
    rule();
    p.setFontSize(7);
    p.printLine(padded(QStringLiteral("Printed by ") + UserName, 140, {}, 1));
    rule();
}

void frmHistoCytoReport::cmdPrint_Click()
{
    const int rows = resultRows();
    if (rows == 0) {
        iMsg(QStringLiteral("Nothing to print"), vbInformation);
        return;
    }
    cmdPrint->setEnabled(false);
    trap(frmhistocytoreport::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        LinePrinter& p = Printer().newDocument();
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(9);
        // Comes after the font is set, since layColumns measures the page in characters of the
        // current font, and before the first header, which prints with the widths.
        layColumns(rows);
        // A page takes 75 rows, or fewer where its paper holds fewer with the
        // footer; the page count is that of the pages laid out.
        const double footer = footerHeight();
        int page = 1;
        // The number of pages is not known until the rows are laid out, so a mark is passed where
        // the total belongs.
        PrintHeaderPortrait(page, LinePrinter::pagesMark());
        p.setFontSize(9);
        p.setFontBold(false);
        int onPage = 0;
        for (int r = 1; r <= rows; ++r) {
            // 160 rows on paper with enough room make pages of 75, 75 and 10. The test on height
            // applies only once a page has a row, so that very short paper cannot produce a page
            // with a header and no rows.
            if (onPage == RowsPerPage || (onPage > 0 && p.currentY() + p.textHeight() + footer > p.scaleHeight())) {
                PrintFooterPortrait();
                p.newPage();
                p.setFontBold(false);
                p.setFontSize(9);
                PrintHeaderPortrait(++page, LinePrinter::pagesMark());
                p.setFontSize(9);
                p.setFontBold(false);
                onPage = 0;
            }
            printRow(r);
            ++onPage;
        }
        // The loop prints a footer only when it breaks a page, so the last page gets its own here.
        PrintFooterPortrait();
        p.endDoc();
    });
    cmdPrint->setEnabled(true);
}

void frmHistoCytoReport::cmdExcel_Click()
{
    if (resultRows() == 0) {
        iMsg(QStringLiteral("Nothing to export"), vbInformation);
        return;
    }
    cmdExcel->setEnabled(false);
    trap(frmhistocytoreport::kModule, QStringLiteral("cmdExcel_Click"), [&] {
        ExportGridToExcel(g, this,
                          title() + QStringLiteral("\r") + QStringLiteral("Year Ending 31/12/") + m_shownYear +
                              QStringLiteral("\r\r"));
    });
    cmdExcel->setEnabled(true);
}

} // namespace qv

#include "moc_frmHistoCytoReport.cpp"
