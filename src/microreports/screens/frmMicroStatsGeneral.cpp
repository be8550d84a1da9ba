/*
 * Counts samples per site for a chosen period into a table, which can then be printed or exported.
 * A period button only fills the two date boxes, and touching a box moves the choice to Custom;
 * the count waits for Start, which runs FillGrid. FillGrid records the dates it was asked for, and
 * both outputs name those dates, so changing the boxes afterwards does not relabel the table on
 * show. The printout and the export read the grid itself and do not count again.
 */
#include "microreports/screens/frmMicroStatsGeneral.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/basDates.h"
#include "frame/core/basText.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basTextScreen.h"
#include "frame/widgets/modExportExcel.h"
#include "microreports/MicroSiteStatistics.h"
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmmicrostatsgeneral {

const QString kModule = QStringLiteral("frmMicroStatsGeneral");

// The blanks after each heading set the column width, and bprint_Click trims them off again for
// paper.
const QString Heading = QStringLiteral(
    "<Micro Site                                                                                                 "
    "|<GP                      |<Wards                   |<Totals                       ");

// The position in this list is the index oBetween_Click passes to BetweenDates, so the order
// cannot change by itself.
const char* const Periods[8] = {"Last Week",         "Last Month",   "Last Full Month", "Last Quarter",
                                "Last Full Quarter", "Year To Date", "Today",           "Custom"};
// The last entry of Periods; it stands for dates the user picks, so no dates are worked out for
// it.
constexpr int Custom = 7;

// The Totals style: bold red on the inactive caption text colour.
void totalsStyle(FlexGrid* g, int row, int col)
{
    g->setCellFontBold(row, col, true);
    g->setCellForeColor(row, col, QColor(192, 0, 0));
    g->setCellBackColor(row, col, StoredColour::system(19).toQColor());
}

// A zero is left blank so that the sites with samples stand out; the totals do not go through
// here.
QString count(qint64 n)
{
    return n == 0 ? QString() : QString::number(n);
}

// In Courier New, where a character is 0.6 of the point size wide, 248 dashes at 4 point come to
// about 595 points, roughly the width of an A4 page.
void printRule()
{
    PrintFormattedText(QString(248, QLatin1Char('-')), 4, false, false, false, vbBlack, PrintEnd::EndLine);
}

// Prints one table row as four padded columns after a four-blank indent, 84 characters in all. A
// list with fewer than four cells prints blanks for the rest.
void printRow(const QStringList& cells, bool bold)
{
    static constexpr int Widths[4] = {50, 10, 10, 10};
    // A site too long for its column is printed whole on a line of its own,
    // its counts on the next line under their headings: never cut.
    QString site = cells.value(0);
    // A site of exactly 50 characters also moves to its own line, as it would fill the column and
    // touch the GP count; one of 49 still leaves a blank between.
    if (site.size() >= Widths[0]) {
        PrintFormattedText(QStringLiteral("    ") + site, 9, bold, false, false, vbBlack, PrintEnd::EndLine);
        site.clear();
    }
    PrintFormattedText(QStringLiteral("    "), 9, bold, false, false, vbBlack, PrintEnd::SameLine);
    // The first three cells stay on the line and the fourth ends it, so the next row starts
    // afresh.
    for (int c = 0; c < 4; ++c) {
        QString text = c == 0 ? site : cells.value(c);
        PrintFormattedText(PadText(text, Widths[c], QString(), 0), 9, bold, false, false, vbBlack,
                           c == 3 ? PrintEnd::EndLine : PrintEnd::SameLine);
    }
}

} // namespace frmmicrostatsgeneral

frmMicroStatsGeneral::frmMicroStatsGeneral(QWidget* parent) : Screen(parent)
{
    using namespace frmmicrostatsgeneral;
    setWindowTitle(QStringLiteral("Quorvane - Microbiology Statistics"));
    auto* between = new QGroupBox;
    auto* bl = new QGridLayout(between);
    // Two rows of four: button 5, "Year To Date", lands in row 1, column 1.
    for (int i = 0; i < 8; ++i) {
        oBetween[i] = named(new QRadioButton(QLatin1String(Periods[i])), QStringLiteral("oBetween_%1").arg(i));
        bl->addWidget(oBetween[i], i / 4, i % 4);
        connect(oBetween[i], &QRadioButton::clicked, this, [this, i] { oBetween_Click(i); });
    }
    calFrom = DatePickerBox(QStringLiteral("calFrom"));
    calTo = DatePickerBox(QStringLiteral("calTo"));
    // The edit field inside a date box receives the mouse and keys itself, so a filter on the box
    // alone would miss them. Both boxes must exist by now, because eventFilter uses both pointers.
    for (QDateEdit* d : {calFrom, calTo}) {
        d->installEventFilter(this);
        for (QWidget* part : d->findChildren<QWidget*>())
            part->installEventFilter(this);
    }
    cmdSearch = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdSearch"));
    bprint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("bprint"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    for (QPushButton* b : {cmdSearch, bprint, cmdExcel, bcancel})
        b->setAutoDefault(false);
    setCancelButton(bcancel);
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setFixedCols(0);
    g->setFormatString(Heading);
    // A table with nothing but its heading row means nothing has been counted; cmdExcel_Click
    // tests for just this.
    g->setRows(1);
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    PBar = named(new QProgressBar, QStringLiteral("PBar"));
    PBar->hide();

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From")));
    dates->addWidget(calFrom);
    dates->addWidget(new QLabel(QStringLiteral("To")));
    dates->addWidget(calTo);
    dates->addWidget(cmdSearch);
    dates->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addWidget(PBar, 1);
    buttons->addStretch(1);
    for (QPushButton* b : {bprint, cmdExcel, bcancel})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addWidget(between);
    v->addLayout(dates);
    v->addWidget(g, 1);
    v->addLayout(buttons);
    resize(1000, 620);

    const QDate today = Clock::now().date();
    // Starts on yesterday and today with no period button chosen. Setting dates from code sends no
    // key or mouse event, so Custom is not chosen either.
    calFrom->setDate(today.addDays(-1));
    calTo->setDate(today);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { FillGrid(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

bool frmMicroStatsGeneral::eventFilter(QObject* watched, QEvent* event)
{
    // Touching a date picker makes the period the user's own.
    auto* w = qobject_cast<QWidget*>(watched);
    const bool picker = w && (w == calFrom || w == calTo || calFrom->isAncestorOf(w) || calTo->isAncestorOf(w));
    // Checking a button from code does not emit clicked, so oBetween_Click does not run. The event
    // is still passed on, so the box reacts to it as usual.
    if (picker && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        oBetween[frmmicrostatsgeneral::Custom]->setChecked(true);
    return Screen::eventFilter(watched, event);
}

// Turns a period button into dates in the two boxes. It does not count, so the table keeps its
// former period until Start is pressed.
void frmMicroStatsGeneral::oBetween_Click(int index)
{
    if (index == frmmicrostatsgeneral::Custom)
        return;
    QString to;
    // The start comes back as the result and the end through the second argument, both as
    // day/month/year text.
    const QString from = BetweenDates(index, to, Clock::now().date());
    const QDate f = QDate::fromString(from, QStringLiteral("dd/MM/yyyy"));
    const QDate t = QDate::fromString(to, QStringLiteral("dd/MM/yyyy"));
    // Both dates must parse before either box changes, so the boxes cannot end up with one new
    // date and one old.
    if (!f.isValid() || !t.isValid())
        return;
    calFrom->setDate(f);
    calTo->setDate(t);
}

// Empties the table first, then fills it in one go. Each early return below leaves just the
// headings, so an older count is not left on show.
void frmMicroStatsGeneral::FillGrid()
{
    using namespace frmmicrostatsgeneral;
    g->setRows(1);
    g->clear();
    g->setFormatString(Heading);
    // Kept before the read, so the dates are recorded even when the count finds nothing or is
    // refused.
    m_countedFrom = calFrom->date();
    m_countedTo = calTo->date();
    readOrTell(kModule, QStringLiteral("FillGrid"), QStringLiteral("The site statistics"), [&] {
        if (MicroStatisticsOffset() == 0)
            return;
        // Equal dates are accepted and give a single day; only an end before the start is refused.
        if (calTo->date() < calFrom->date()) {
            iMsg(QStringLiteral("Invalid date selection, Please amend"), vbInformation, QStringLiteral("Quorvane"));
            return;
        }
        const QList<SiteStatisticsRow> sites = MicroSiteStatistics(m_countedFrom, m_countedTo);
        if (sites.isEmpty())
            return;
        qint64 gp = 0, wards = 0;
        // Two rows more than there are sites, for the headings and the totals: three sites make
        // five rows, with the sites in rows 1 to 3 and the totals in row 4.
        g->setRows(int(sites.size()) + 2);
        int r = 1;
        for (const SiteStatisticsRow& s : sites) {
            g->setTextMatrix(r, 0, s.Site);
            g->setTextMatrix(r, 1, count(s.GP));
            g->setTextMatrix(r, 2, count(s.Wards));
            g->setTextMatrix(r, 3, QString::number(s.total()));
            totalsStyle(g, r, 3);
            gp += s.GP;
            wards += s.Wards;
            ++r;
        }
        // After the loop r stands on the totals row. Sites with 3 GP and 0 ward samples, and 2 and
        // 5, give 5, 5 and 10. A zero is written as 0 here, unlike in the site rows.
        const QStringList last{QStringLiteral("Total Samples"), QString::number(gp), QString::number(wards),
                               QString::number(gp + wards)};
        for (int c = 0; c < 4; ++c) {
            g->setTextMatrix(r, c, last[c]);
            totalsStyle(g, r, c);
        }
    });
}

// Before the first count the stored date is null and so invalid, and the box's date is used
// instead.
QDate frmMicroStatsGeneral::countedFrom() const
{
    return m_countedFrom.isValid() ? m_countedFrom : calFrom->date();
}

QDate frmMicroStatsGeneral::countedTo() const
{
    return m_countedTo.isValid() ? m_countedTo : calTo->date();
}

// Prints the grid as it stands: title, period, headings, then each row with a rule under it. The
// page settings come before the first text, and endDoc closes the document after the last rule.
void frmMicroStatsGeneral::bprint_Click()
{
    using namespace frmmicrostatsgeneral;
    trap(kModule, QStringLiteral("bprint_Click"), [&] {
        auto& p = Printer().newDocument();
        p.useDefault();
        p.setOrientation(LinePrinter::Portrait);
        p.setFontName(QStringLiteral("Courier New"));
        const auto centred = [](QString text) { return PadText(text, 99, QString(), 1); };
        PrintFormattedText(QString(), 9, false, false, false, vbBlack, PrintEnd::EndLine);
        PrintFormattedText(centred(QStringLiteral("Microbiology Statistics")), 10, true, false, false, vbBlack,
                           PrintEnd::EndLine);
        PrintFormattedText(centred(QStringLiteral("From ") + countedFrom().toString(QStringLiteral("dd/MM/yyyy")) +
                                   QStringLiteral(" to ") + countedTo().toString(QStringLiteral("dd/MM/yyyy"))),
                           10, true, false, false, vbBlack, PrintEnd::EndLine);
        PrintFormattedText(QString(), 9, false, false, false, vbBlack, PrintEnd::EndLine);
        printRule();
        PrintFormattedText(QString(), 9, false, false, false, vbBlack, PrintEnd::EndLine);
        QStringList heading;
        // Untrimmed, the padded "Micro Site" heading would be over 50 characters long and printRow
        // would put it on a line of its own.
        for (int c = 0; c < 4; ++c)
            heading << g->textMatrix(0, c).trimmed();
        printRow(heading, true);
        printRule();
        for (int r = 1; r < g->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << g->textMatrix(r, c);
            // The last row holds the totals and is printed bold. With only the headings in the
            // grid the loop does not run at all.
            printRow(cells, r == g->rows() - 1);
            printRule();
        }
        p.endDoc();
    });
}

void frmMicroStatsGeneral::cmdExcel_Click()
{
    trap(frmmicrostatsgeneral::kModule, QStringLiteral("cmdExcel_Click"), [&] {
        if (g->rows() < 2) {
            iMsg(QStringLiteral("Nothing to export"), vbInformation, QStringLiteral("Quorvane"));
            return;
        }
        // The export writes the dates in the user's regional short form, while the printout keeps
        // to day/month/year.
        const QString from = QLocale().toString(countedFrom(), QLocale::ShortFormat);
        const QString to = QLocale().toString(countedTo(), QLocale::ShortFormat);
        ExportGridToExcel(g, this,
                          QStringLiteral("Microbiology Statistics\r\nFrom ") + from + QStringLiteral(" to ") + to +
                              QStringLiteral("\r\n"));
    });
}

} // namespace qv

#include "moc_frmMicroStatsGeneral.cpp"
