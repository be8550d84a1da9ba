/*
 * Counts the urine samples of a period and breaks the work down by clinician, ward or GP. The
 * source buttons, the period buttons and Start lead to ReCalc, which counts the total first and
 * calls FillG for the breakdown only if that succeeded. m_rows is what the grid shows below its
 * heading, and code that changes it calls showRows to redraw. Printing and export take the grid as
 * it stands, so rows trimmed by Remove Blanks are missing from both.
 */
#include "microreports/screens/frmUrineStats.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmurinestats {
const QString kModule = QStringLiteral("frmUrineStats");
const char* const SourceCaptions[3] = {"Clinicians", "Wards", "G. P. s"};
const char* const PeriodCaptions[7] = {"Last Week",         "Last Month",   "Last Full Month", "Last Quarter",
                                       "Last Full Quarter", "Year to Date", "Today"};

QDateEdit* datePicker(const QString& name)
{
    auto* d = named(new TypedDateBox(Clock::now().date()), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}
} // namespace frmurinestats

frmUrineStats::frmUrineStats(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Urine Statistics"));
    auto* sources = new QGroupBox;
    auto* sl = new QHBoxLayout(sources);
    for (int i = 0; i < 3; ++i) {
        o[i] = named(new QRadioButton(QLatin1String(frmurinestats::SourceCaptions[i])), QStringLiteral("o_%1").arg(i));
        sl->addWidget(o[i]);
        // setChecked does not emit clicked, so checking the first button below does not start
        // ReCalc while the date boxes and the grid are still to be created. The toggled signal
        // would run it too early.
        connect(o[i], &QRadioButton::clicked, this, [this] { ReCalc(); });
    }
    o[0]->setChecked(true);

    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    dtFrom = frmurinestats::datePicker(QStringLiteral("dtFrom"));
    dtTo = frmurinestats::datePicker(QStringLiteral("dtTo"));
    bl->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    bl->addWidget(dtFrom, 0, 1);
    bl->addWidget(new QLabel(QStringLiteral("To")), 0, 2);
    bl->addWidget(dtTo, 0, 3);
    bReCalc = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("bReCalc"));
    bl->addWidget(bReCalc, 0, 4);
    for (int i = 0; i < 7; ++i) {
        oBetween[i] = named(new QRadioButton(QLatin1String(frmurinestats::PeriodCaptions[i])),
                            QStringLiteral("oBetween_%1").arg(i));
        // Row 0 holds the dates, so the seven buttons start in row 1, four to a row: Year to Date,
        // i = 5, lands in row 2, column 1.
        bl->addWidget(oBetween[i], 1 + i / 4, i % 4);
        connect(oBetween[i], &QRadioButton::clicked, this, [this, i] { oBetween_Click(i); });
    }

    auto* total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("Total Number of Urine Samples between the specified dates")));
    lUrineSamples = named(new QLabel, QStringLiteral("lUrineSamples"));
    lUrineSamples->setMinimumWidth(80);
    lUrineSamples->setFrameShape(QFrame::Panel);
    lUrineSamples->setFrameShadow(QFrame::Sunken);
    total->addWidget(lUrineSamples);
    total->addStretch();

    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(4);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Source                              |^C & S     |^Preg      |^Red Sub   "));
    pb = named(new QProgressBar, QStringLiteral("pb"));
    pb->hide();

    cmdRemove = named(new QPushButton(QStringLiteral("&Remove Blanks")), QStringLiteral("cmdRemove"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint"));
    cmdXL = named(new QPushButton(QStringLiteral("&Export to Excel")), QStringLiteral("cmdXL"));
    lblExcelInfo = named(new QLabel, QStringLiteral("lblExcelInfo"));
    cmdCancel = named(new QPushButton(QStringLiteral("E&xit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {bReCalc, cmdRemove, cmdPrint, cmdXL, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRemove);
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    for (QPushButton* b : {cmdPrint, cmdXL, cmdCancel})
        buttons->addWidget(b);

    auto* v = new QVBoxLayout(this);
    v->addWidget(sources);
    v->addWidget(between);
    v->addLayout(total);
    v->addWidget(g, 1);
    v->addWidget(pb);
    v->addLayout(buttons);
    resize(640, 640);

    connect(bReCalc, &QPushButton::clicked, this, [this] { ReCalc(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdXL, &QPushButton::clicked, this, [this] { cmdXL_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());

    const QDate today = Clock::now().date();
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    // Runs last, because it reads the date boxes and source buttons and writes to the total, the
    // grid and the progress bar, which must all exist by then.
    ReCalc();
}

// The button's index is cast straight to UrineStatsSource, so SourceCaptions must keep the order
// of that enum's values. Clinicians is the answer if no button is checked.
UrineStatsSource frmUrineStats::source() const
{
    for (int i = 0; i < 3; ++i)
        if (o[i]->isChecked())
            return UrineStatsSource(i);
    return UrineStatsSource::Clinicians;
}

void frmUrineStats::oBetween_Click(int index)
{
    QString to;
    // BetweenDates returns the start and puts the end in to, both read here as dd/MM/yyyy text. An
    // empty start leaves the date boxes and the figures untouched.
    const QString from = BetweenDates(index, to, Clock::now().date());
    if (from.isEmpty())
        return;
    dtFrom->setDate(QDate::fromString(from, QStringLiteral("dd/MM/yyyy")));
    dtTo->setDate(QDate::fromString(to, QStringLiteral("dd/MM/yyyy")));
    ReCalc();
}

// Counts the total on its own, then lets FillG do the breakdown for the same dates and the chosen
// source. A failed total skips the breakdown.
void frmUrineStats::ReCalc()
{
    if (readOrTell(frmurinestats::kModule, QStringLiteral("ReCalc"), QStringLiteral("The urine sample count"), [&] {
            lUrineSamples->setText(QString::number(CountUrineSamples(dtFrom->date(), dtTo->date())));
        })) {
        FillG();
        return;
    }
    // Nothing was counted for the dates on show: an earlier count's figures
    // do not stand beside them.
    lUrineSamples->clear();
    m_rows = UrineStatsGridRows({});
    showRows();
}

void frmUrineStats::FillG()
{
    // The grid goes back to the rows for an empty result before the read, so a failure in
    // CountUrineStats leaves these and not the previous figures.
    m_rows = UrineStatsGridRows({});
    showRows();
    g->hide();
    pb->setValue(0);
    pb->show();
    // The count uses these copies of the dates, so a box edited afterwards does not change the
    // period that cmdPrint_Click names for the rows.
    m_countedFrom = dtFrom->date();
    m_countedTo = dtTo->date();
    readOrTell(frmurinestats::kModule, QStringLiteral("FillG"), QStringLiteral("The urine statistics"), [&] {
        const QList<UrineStatsRow> rows =
            CountUrineStats(source(), m_countedFrom, m_countedTo, [this](int value, int maximum) {
                // The maximum goes first because QProgressBar ignores a value outside its range:
                // with the default maximum of 100, setting 150 before raising the maximum to 200
                // would have no effect.
                pb->setMaximum(maximum);
                pb->setValue(value);
            });
        m_rows = UrineStatsGridRows(rows);
        showRows();
    });
    g->show();
    pb->hide();
}

void frmUrineStats::showRows()
{
    // Row 0 is the heading, so m_rows[0] goes to grid row 1. value(c) gives an empty string where
    // a row has fewer than four entries, instead of reading past its end.
    g->setRows(1 + int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < 4; ++c)
            g->setTextMatrix(r + 1, c, m_rows[r].value(c));
}

void frmUrineStats::cmdRemove_Click()
{
    // The trimmed list replaces m_rows, so the blank rows are gone until the next count builds the
    // list anew.
    m_rows = RemoveBlankRows(m_rows);
    showRows();
}

void frmUrineStats::cmdPrint_Click()
{
    cmdPrint->setText(QStringLiteral("Printing"));
    trap(frmurinestats::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        auto& p = Printer().newDocument();
        p.useDefault();
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontBold(true);
        p.printLine(QStringLiteral("Urine Statistics."));
        p.printLine(UrineStatsPeriodLine(m_countedFrom.isValid() ? m_countedFrom : dtFrom->date(),
                                         m_countedTo.isValid() ? m_countedTo : dtTo->date()));
        p.printLine();
        p.setFontBold(false);
        QList<QStringList> rows;
        // Starts at row 0, so the heading is printed as the first line of the table, its first
        // cell passing through UrineStatsPrintedSource like the others.
        for (int r = 0; r < g->rows(); ++r)
            rows << QStringList{UrineStatsPrintedSource(g->textMatrix(r, 0)), g->textMatrix(r, 1), g->textMatrix(r, 2),
                                g->textMatrix(r, 3)};
        p.printTable({1, 30, 38, 46}, rows);
        p.endDoc();
    });
    cmdPrint->setText(QStringLiteral("&Print"));
}

void frmUrineStats::cmdXL_Click()
{
    ExportGridToExcel(g, this, QString());
}

} // namespace qv

#include "moc_frmUrineStats.cpp"
