/*
 * Lists the urine samples of a time window, prints them, marks the printed ones as listed and
 * exports the grid. cmdSearch_Click fills m_lines and the grid from the same load and keeps the
 * window's text in m_from and m_to. Printing and marking work from m_lines, the export from the
 * grid, and both headings use the kept window text. Marking comes strictly after a finished
 * printout, so a failed one changes nothing in the store.
 */
#include "microbatch/screens/frmIQ200Worklist.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmIQ200WorklistFile {
const QString Module = QStringLiteral("frmIQ200Worklist");
// Eight columns, as many as PrintWidths has entries. The printout takes its headings from the
// grid, so the two must keep the same number and order.
const QString Heading = QStringLiteral("<Sample ID     |^IQ200 Rundate      |^WBC         |^Bacteria     |^ASP         "
                                       "|^Age     |^Pregnant     |<Ward                                  ");
// The printed width of each column.
constexpr int PrintWidths[8] = {11, 15, 10, 10, 11, 5, 10, 25};

// The time typed into a masked box; an empty box takes the given time.
QTime boxTime(QLineEdit* box, const QString& empty)
{
    // An empty masked box may still hold its colon, so the colon is taken out before the test. A
    // box reading ":" counts as empty and is filled with the given time, which the user then sees.
    QString digits = box->text();
    digits.remove(QLatin1Char(':'));
    if (digits.trimmed().isEmpty())
        box->setText(empty);
    // Text such as "24:00" gives an invalid QTime, which is reported and not searched with.
    const QTime t = QTime::fromString(box->text(), QStringLiteral("hh:mm"));
    if (!t.isValid())
        fail(QStringLiteral("The time %1 is no time of day").arg(box->text()));
    return t;
}

// The text of either end of the window, for headings only; the search itself gets QDateTime
// values.
QString windowEnd(const QDate& day, const QTime& time)
{
    return Format(day, QStringLiteral("dd/mmm/yyyy")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm"));
}

// The character column of each printed column: two blanks, then each column
// its width after the one before.
QList<int> printColumns()
{
    // With the widths above, the columns start at 3, 14, 29, 39, 49, 60, 65 and 75. The last width
    // sets no start, as no column follows it.
    QList<int> out;
    int at = 3;
    for (int width : PrintWidths) {
        out.append(at);
        at += width;
    }
    return out;
}

// Row 0 of the grid, so that the paper carries the same headings as the screen.
QStringList headingCells(const FlexGrid* g)
{
    QStringList out;
    for (int c = 0; c < g->cols(); ++c)
        out.append(g->textMatrix(0, c));
    return out;
}
} // namespace frmIQ200WorklistFile

frmIQ200Worklist::frmIQ200Worklist(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Urine Worklist"));
    calFrom = DatePickerBox(QStringLiteral("calFrom"));
    calTo = DatePickerBox(QStringLiteral("calTo"));
    tFromTime = TimeBox(QStringLiteral("tFromTime"));
    tToTime = TimeBox(QStringLiteral("tToTime"));
    auto* fraDisplay = new QGroupBox(this);
    auto* displayLayout = new QVBoxLayout(fraDisplay);
    const QString captions[3] = {QStringLiteral("New work-list samples"), QStringLiteral("Previous work-list samples"),
                                 QStringLiteral("All work-list samples")};
    for (int i = 0; i < 3; ++i) {
        optDisplay[size_t(i)] = named(new QRadioButton(captions[i], fraDisplay), QStringLiteral("optDisplay_%1").arg(i));
        displayLayout->addWidget(optDisplay[size_t(i)]);
    }
    // New samples are the first choice, matching the fallback in cmdSearch_Click.
    optDisplay[0]->setChecked(true);

    cmdSearch = named(new QPushButton(QStringLiteral("&Calculate"), this), QStringLiteral("cmdSearch"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print"), this), QStringLiteral("cmdPrint"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel"), this), QStringLiteral("cmdExcel"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting..."), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    grdReport = named(new FlexGrid(this), QStringLiteral("grdReport"));
    grdReport->setFixedCols(0);
    grdReport->setCols(8);
    grdReport->setMinimumSize(1100, 420);
    // Sets up the headings and the blank row, so that the grid can be printed or exported before
    // the first search.
    ClearGrid();

    auto* when = new QGridLayout;
    when->addWidget(new QLabel(QStringLiteral("From"), this), 0, 0);
    when->addWidget(calFrom, 0, 1);
    when->addWidget(tFromTime, 0, 2);
    when->addWidget(new QLabel(QStringLiteral("To"), this), 1, 0);
    when->addWidget(calTo, 1, 1);
    when->addWidget(tToTime, 1, 2);
    auto* top = new QHBoxLayout;
    top->addLayout(when);
    top->addWidget(fraDisplay);
    top->addStretch();
    top->addWidget(cmdSearch);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(grdReport, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    // Both dates come from one reading of the clock, so that they cannot fall on either side of
    // midnight. With the times below, the window starts out as the whole of today.
    const QDate today = Clock::now().date();
    calFrom->setDate(today);
    calTo->setDate(today);
    tFromTime->setText(QStringLiteral("00:00"));
    tToTime->setText(QStringLiteral("23:59"));

    connect(cmdSearch, &QPushButton::clicked, this, &frmIQ200Worklist::cmdSearch_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmIQ200Worklist::cmdPrint_Click);
    connect(cmdExcel, &QPushButton::clicked, this, &frmIQ200Worklist::cmdExcel_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Leaves the heading and one blank data row. cmdSearch_Click counts on that blank row being there.
// The heading is set last, since clear() empties the cells.
void frmIQ200Worklist::ClearGrid()
{
    grdReport->setRows(2);
    grdReport->clear();
    grdReport->setFormatString(frmIQ200WorklistFile::Heading);
}

// Once a search has run, this is the window it used, even if the user has since changed the date
// or time. The headings thus describe the lines on show; before the first search they follow the
// boxes.
QString frmIQ200Worklist::fromText() const
{
    using frmIQ200WorklistFile::windowEnd;
    return m_from.isEmpty() ? windowEnd(calFrom->date(), QTime::fromString(tFromTime->text(), QStringLiteral("hh:mm")))
                            : m_from;
}

QString frmIQ200Worklist::toText() const
{
    using frmIQ200WorklistFile::windowEnd;
    // Same rule as in fromText: the searched window first, the boxes only while there is none.
    return m_to.isEmpty() ? windowEnd(calTo->date(), QTime::fromString(tToTime->text(), QStringLiteral("hh:mm"))) : m_to;
}

// Shared by the printout and the export, so that both carry the same first line.
QString frmIQ200Worklist::title() const
{
    return QStringLiteral("Regional Hospital ") + ProperCase(HospName[0]) + QStringLiteral(" : Microbiology ");
}

void frmIQ200Worklist::cmdSearch_Click()
{
    trap(frmIQ200WorklistFile::Module, QStringLiteral("cmdSearch_Click"), [&] {
        using namespace frmIQ200WorklistFile;
        ClearGrid();
        // Emptied before the times are checked. If a time is refused or the load fails, no lines
        // of an earlier search are left for cmdPrint_Click to print and mark.
        m_lines.clear();
        const QTime fromTime = boxTime(tFromTime, QStringLiteral("00:00"));
        const QTime toTime = boxTime(tToTime, QStringLiteral("23:59"));
        // Kept only after both times have been accepted, so the two texts always belong to the
        // same search.
        m_from = windowEnd(calFrom->date(), fromTime);
        m_to = windowEnd(calTo->date(), toTime);
        // The message does not end the search: the load still runs with the dates as given, and
        // the test at the end then spares the user a second message.
        if (calFrom->date() > calTo->date())
            iMsg(QStringLiteral("From Date must be before To Date!"), vbExclamation + vbOKOnly, QStringLiteral("Quorvane"));
        // The first button needs no test of its own: when neither of the others is checked, New
        // applies.
        const WorkListShow show = optDisplay[1]->isChecked()   ? WorkListShow::Previous
                                  : optDisplay[2]->isChecked() ? WorkListShow::All
                                                               : WorkListShow::New;
        m_lines = LoadIQ200WorkList(QDateTime(calFrom->date(), fromTime), QDateTime(calTo->date(), toTime), show);
        for (const IQ200WorkListLine& line : m_lines)
            grdReport->addItem(line.cells());
        // The lines were added below the blank row that ClearGrid left. Three lines make five
        // rows, and removing row 1 leaves the heading and the three. With no lines there are two
        // rows, and the blank one stays.
        if (grdReport->rows() > 2)
            grdReport->removeItem(1);
        // Dates the wrong way round were said so already.
        if (m_lines.isEmpty() && calFrom->date() <= calTo->date())
            ShowNoneFound(grdReport);
    });
}

// Prints first and marks second, each with its own error handling, so the user can tell a failed
// printout from a failed marking.
void frmIQ200Worklist::cmdPrint_Click()
{
    const bool printed = trap(frmIQ200WorklistFile::Module, QStringLiteral("cmdPrint_Click"), [&] {
        try {
            printWorkList();
        } catch (...) {
            // The half-made document is dropped before the error goes on. It must be thrown again,
            // or trap would report success and the samples would be marked without a printout.
            Printer().killDoc();
            throw;
        }
    });
    // Marked once the whole list has gone to the printer: a printout that
    // fails half-way leaves every sample on the new work list.
    if (!printed)
        return;
    // An empty list still prints its headings but has no samples to mark.
    if (m_lines.isEmpty())
        return;
    // The printout has gone, so a marking that fails (the analyser's table
    // held by another workstation, the connection lost) says so in a sentence
    // of its own: the marking is all or none, so the list on show is the list
    // as stored, every sample of it still new.
    SaveOrTell(frmIQ200WorklistFile::Module, QStringLiteral("cmdPrint_Click"), QStringLiteral("work list"),
               QString(), [&] { MarkIQ200WorkListed(m_lines); }, {}, {},
               QStringLiteral("The list was printed, but its samples could not be marked as listed."));
}

// Lays out and sends the whole document from m_lines. It catches nothing itself: cmdPrint_Click
// discards the document if a step here throws.
void frmIQ200Worklist::printWorkList()
{
    using namespace frmIQ200WorklistFile;
    LinePrinter& p = Printer().newDocument();
    p.useDefault();
    p.setFontName(QStringLiteral("Courier New"));
    p.setFontSize(14);
    p.setFontBold(true);
    p.setForeColor(Qt::red);
    for (QString line : QStringList{title(), QStringLiteral("IQ200 WorkList Report"),
                                    QString(fromText() + QStringLiteral(" To ") + toText())})
        p.printLine(PadText(line, 70, QString(), 1));
    p.setCurrentY(1000);
    // The tiny font makes the 240 dashes a thin rule between the title and the table.
    p.setFontSize(4);
    p.printLine(QStringLiteral("   ") + QString(240, QLatin1Char('-')));
    p.setCurrentY(p.currentY() + 150);
    p.setFontSize(10);
    p.setFontBold(false);
    p.setForeColor(Qt::black);
    p.printLine();
    // A result longer than its column (a count in words) moves the columns
    // after it for the whole list rather than being cut.
    QList<QStringList> rows{headingCells(grdReport)};
    for (const IQ200WorkListLine& line : m_lines)
        rows.append(line.cells());
    // Needs the heading and all lines together, before the first row is printed, because heading
    // and lines share these columns and would otherwise not line up.
    const QList<int> columns = p.roomFor(printColumns(), rows);
    p.setFontBold(true);
    p.printRow(columns, rows[0], LinePrinter::Cells::Heading);
    p.setFontBold(false);
    if (m_lines.isEmpty())
        p.printLine();
    // Starts at 1 because rows[0] is the heading, printed above in bold.
    for (qsizetype r = 1; r < rows.size(); ++r)
        p.printRow(columns, rows[r]);
    p.printLine();
    // Only now is the document complete; a return from here is what lets cmdPrint_Click mark the
    // samples.
    p.endDoc();
}

void frmIQ200Worklist::cmdExcel_Click()
{
    trap(frmIQ200WorklistFile::Module, QStringLiteral("cmdExcel_Click"), [&] {
        // Exports the cells as the grid shows them and marks nothing as listed. The "\r"
        // characters part the heading into the title, the report name and the window.
        ExportGridToExcel(grdReport, this,
                          title() + QStringLiteral("\rIQ200 WorkList Report\r") + fromText() + QStringLiteral(" To ") +
                              toText() + QStringLiteral("\r\r"));
    });
}

} // namespace qv

#include "moc_frmIQ200Worklist.cpp"
