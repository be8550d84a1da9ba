/*
 * Shows a patient's coagulation results with one column per sample, and prints them as a paged
 * report. Each activation resets the date range; fillSamples then finds the samples and their
 * tests, fillRows fills in the results and paintGrid puts them into the widget. The printout takes
 * the test lines from the painted widget but the sample headings from the grid data, so painting
 * has to come first and the two must have the same sample order.
 */
#include "history/screens/frmFullCoag.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/CumulativeCoag.h"
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

namespace {

namespace frmfullcoag {
// Rows 0 to 2 hold the sample headings. Painting, printing and the page count all start from this
// number, so it must equal the number of heading rows.
constexpr int kFirstTestRow = 3;
} // namespace frmfullcoag

QString cellText(QString text, int width, int align)
{
    return PadText(text, width, QStringLiteral("|"), align);
}

namespace frmfullcoag {
QString timeOrBlank(const QDateTime& when)
{
    // A time of 00:00 is taken as no time given and prints blank. Seconds are not looked at, so
    // 00:00:30 is blank too, while 00:01 is printed.
    if (!when.isValid() || (when.time().hour() == 0 && when.time().minute() == 0))
        return {};
    return Format(when.time(), QStringLiteral("hh:mm"));
}

QString dateOrBlank(const QDateTime& when)
{
    return when.isValid() ? Format(when.date(), QStringLiteral("dd/MM/yy")) : QString();
}
} // namespace frmfullcoag

} // namespace

frmFullCoag::frmFullCoag(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Coagulation History"));
    g->setFixedRows(3);
    g->setRows(3);
    g->setColWidth(0, 1600);
    g->setColWidth(1, 1000);
    g->setColWidth(2, 1400);
    cmdPrint->setObjectName(QStringLiteral("bPrint"));
    lblNoRes = new QLabel(QStringLiteral("0"), this);
    lblNoRes->setObjectName(QStringLiteral("lblNoRes"));
    if (QLayout* l = layout())
        l->addWidget(lblNoRes);
    // Shared by the grid and the Go button, so that the label names the test of the current row
    // whichever of them is used.
    auto nameTest = [this] { lblTest->setText(g->textMatrix(g->row(), 0)); };
    connect(g, &FlexGrid::clicked, this, nameTest);
    connect(cmdGo, &QPushButton::clicked, this, nameTest);
}

void frmFullCoag::beforeActivationFill()
{
    // The range returns to the last WARDVAL days at every activation.
    const QDate today = Clock::now().date();
    // Both ends come from one reading of the clock, so they cannot fall on either side of
    // midnight. With WARDVAL() at 30, 31 March gives a range from 1 March to 31 March.
    dtFrom->setDate(today.addDays(-WARDVAL()));
    dtTo->setDate(today);
}

bool frmFullCoag::fillSamples(const QString& countText)
{
    CumulativeGrid& grid = mutableGrid();
    // A fresh grid drops the rows and samples of the last fill, so nothing old remains when this
    // returns early.
    grid = CumulativeGrid();
    grid.samples = coagSamples(patient(), dtFrom->date(), dtTo->date(), resultCountLimit(countText).value_or(0));
    // Set before the early return, so that an empty search shows 0 and not the count of the search
    // before.
    lblNoRes->setText(QString::number(grid.samples.size()));
    if (grid.samples.isEmpty())
        return false;
    // Samples alone are not enough: without a test to show, the fill is reported as having found
    // nothing.
    addCoagTests(m_tests, grid.samples, patient().site);
    return !m_tests.isEmpty();
}

void frmFullCoag::fillRows(const std::function<void(int, int)>& progress)
{
    // The group name is compared in this exact spelling, apart from upper and lower case. Either
    // this group or the CUMSHOW() option is enough to set the flag.
    const bool nvOnly = UserMemberOf.compare(QLatin1String("Secretarys"), Qt::CaseInsensitive) == 0 || CUMSHOW();
    fillCoagResults(mutableGrid(), patient(), m_tests, nvOnly, progress);
}

void frmFullCoag::paintGrid()
{
    const CumulativeGrid& gr = grid();
    const int columns = int(gr.samples.size());
    // The widget is cut back to its heading rows first and grows again once the number of tests is
    // known.
    g->setRows(frmfullcoag::kFirstTestRow);
    g->setCols(3 + columns);
    const QStringList headings{QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN DATE")};
    for (int r = 0; r < 3; ++r) {
        g->setTextMatrix(r, 0, headings[r]);
        g->setTextMatrix(r, 1, QString());
        g->setTextMatrix(r, 2, QString());
    }
    g->setTextMatrix(2, 1, QStringLiteral("Units"));
    g->setTextMatrix(2, 2, QStringLiteral("Ref Ranges"));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = gr.samples[c];
        const int col = 3 + c;
        g->setColWidth(col, 1500);
        g->setTextMatrix(0, col, QString::number(s.sampleId));
        g->setTextMatrix(1, col, s.sampleText());
        g->setTextMatrix(2, col, s.runText());
    }
    // Tells the base where the tests begin, since the rows above are headings.
    testRowsFrom(frmfullcoag::kFirstTestRow);
    g->setRows(frmfullcoag::kFirstTestRow + int(gr.rows.size()));
    for (int r = 0; r < gr.rows.size(); ++r) {
        const CumulativeRow& row = gr.rows[r];
        const int gr_ = frmfullcoag::kFirstTestRow + r;
        g->setTextMatrix(gr_, 0, row.shortName);
        g->setTextMatrix(gr_, 1, row.units);
        g->setTextMatrix(gr_, 2, row.range);
        for (int c = 0; c < columns; ++c) {
            const int col = 3 + c;
            // value() gives a default cell where a row holds nothing for this sample, so a missing
            // result is painted blank.
            const CumulativeCell cell = row.cells.value(c);
            g->setTextMatrix(gr_, col, cell.text);
            const auto [back, fore] = flagColours(cell.flag);
            // Colours and underline are set for each cell, flagged or not, so a repaint also
            // replaces the look left by the earlier results.
            g->setCellBackColor(gr_, col, back);
            g->setCellForeColor(gr_, col, fore);
            g->setCellFontUnderline(gr_, col, cell.underline);
        }
    }
}

QString frmFullCoag::exportTitle() const
{
    return QStringLiteral("Coagulation History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

QList<int> frmFullCoag::pageRows(int testRows)
{
    // Up to 27 tests fit on a single page. With no tests this gives one page of 0 lines, so the
    // headings are still printed.
    if (testRows <= 27)
        return {testRows};
    QList<int> pages;
    // The division rounds up. For 60 tests it gives 86 / 27 = 3 pages, of 25, 27 and 8 lines: the
    // first takes 25, those between take 27 and the last takes what is left.
    const int count = (testRows + 26) / 27;
    int left = testRows;
    for (int p = 0; p < count; ++p) {
        const int take = p == count - 1 ? left : (p == 0 ? 25 : 27);
        pages << take;
        left -= take;
    }
    return pages;
}

void frmFullCoag::printReport()
{
    LinePrinter& p = Printer().newDocument();
    p.setFontName(QStringLiteral("Courier New"));
    p.setOrientation(LinePrinter::Landscape);
    const int testRows = qMax(0, g->rows() - frmfullcoag::kFirstTestRow);
    const QList<int> pages = pageRows(testRows);
    // Columns 1 (units), 2 (range) and the samples: at most the five newest.
    const int lastCol = g->cols() < 9 ? g->cols() - 1 : 7;
    const QString born = patient().dob;
    // A date of birth that cannot be read as a date is printed as it stands.
    const QString dob = IsDate(born) ? Format(CDate(born).date(), QStringLiteral("dd/mm/yyyy")) : born;
    const CumulativeGrid& gr = grid();
    // The widths 16, 5, 13 and 9 are repeated in the test lines below. They must stay equal, or
    // the results no longer stand under their samples.
    auto heading = [&](const QString& label, const std::function<QString(int)>& sampleText, bool unitsRow) {
        p.setFontSize(10);
        p.setFontBold(true);
        p.print(cellText(label, 16, 0));
        p.setFontBold(false);
        p.print(cellText(unitsRow ? g->textMatrix(2, 1) : QString(), 5, 1));
        p.print(cellText(unitsRow ? g->textMatrix(2, 2) : QString(), 13, 1));
        for (int col = 3; col <= lastCol; ++col)
            p.print(cellText(sampleText(col - 3), 9, 1));
        p.setFontSize(9);
        p.printLine();
    };
    // Leaves the font at size 4, so whatever prints next has to set its own size first, as the
    // headings and test lines do.
    auto rule = [&] {
        p.setFontSize(4);
        p.setFontBold(true);
        p.printLine(QString(217, QLatin1Char('-')));
        p.setFontBold(false);
    };
    // Counts on across the pages, so each page goes on with the test after the last one printed.
    int next = frmfullcoag::kFirstTestRow;
    for (int page = 0; page < pages.size(); ++page) {
        p.setFontSize(10);
        p.printLine();
        QString title = QStringLiteral("Cumulative Coagulation Report");
        p.setFontSize(14);
        p.setFontBold(true);
        p.printLine(PadText(title, 70, QString(), 1));
        QString pageText = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size());
        p.setFontSize(10);
        p.setFontBold(false);
        p.printLine(PadText(pageText, 100, QString(), 1));
        p.setFontSize(14);
        p.setFontBold(true);
        p.printLine(QStringLiteral("  Patient Name: ") + patient().name);
        p.printLine(QStringLiteral(" Date of Birth: ") + dob);
        p.setFontBold(false);
        p.printLine();
        rule();
        heading(QStringLiteral("SAMPLE ID"), [&](int c) { return QString::number(gr.samples.value(c).sampleId); }, false);
        heading(QStringLiteral("SAMPLE DATE"), [&](int c) { return frmfullcoag::dateOrBlank(gr.samples.value(c).sampleDate); }, false);
        heading(QStringLiteral("SAMPLE TIME"), [&](int c) { return frmfullcoag::timeOrBlank(gr.samples.value(c).sampleDate); }, false);
        heading(QStringLiteral("RUN DATE"), [&](int c) { return frmfullcoag::dateOrBlank(gr.samples.value(c).runDateTime); }, false);
        // Only this last heading row passes true, which puts the unit and range captions directly
        // above their columns.
        heading(QStringLiteral("RUN TIME"), [&](int c) { return frmfullcoag::timeOrBlank(gr.samples.value(c).runDateTime); }, true);
        rule();
        for (int i = 0; i < pages[page] && next < g->rows(); ++i, ++next) {
            p.setFontSize(10);
            p.print(cellText(g->textMatrix(next, 0), 16, 0));
            p.print(cellText(g->textMatrix(next, 1), 5, 1));
            p.print(cellText(g->textMatrix(next, 2), 13, 0));
            for (int col = 3; col <= lastCol; ++col)
                p.print(cellText(g->textMatrix(next, col), 9, 1));
            p.setFontSize(9);
            p.printLine();
        }
        rule();
        // A new page is started only between pages, so the report does not end with an empty one.
        if (page + 1 < pages.size())
            p.newPage();
    }
    p.endDoc();
}

} // namespace qv

#include "moc_frmFullCoag.cpp"
