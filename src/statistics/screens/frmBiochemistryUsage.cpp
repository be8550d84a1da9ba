/*
 * Counts biochemistry samples and tests for a period, shows them by category, and opens a second
 * screen that sets each GP's workload against the same totals. On the usage screen, Bstart_Click
 * counts into m_counts and remembers the period, and RemoveUnwanted turns the counts into grid
 * rows and totals. Printing and the GP screen use that remembered period, not dates picked since.
 * The GP screen must receive the laboratory totals before it is shown, because it calculates as it
 * activates.
 */
#include "statistics/screens/frmBiochemistryUsage.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "statistics/BiochemistryUsage.h"
#include "statistics/screens/StatisticsControls.h"
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmbiochemistryusage {

const QString kUsageModule = QStringLiteral("frmBiochemistryUsage");
const QString kGPModule = QStringLiteral("frmGPStats");
// The two empty columns that part the groups of figures. They must agree with the grid's format
// string and with the columns that bprint_Click leaves out.
constexpr int SpacerColumns[2] = {2, 5};
// The system's desktop colour, as the laboratory's grids store it.
constexpr quint32 DesktopColour = 0x80000001u;

QPushButton* button(const QString& caption, const QString& name)
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    return b;
}

// Read-only, since the figures come from a count; wide enough for eight digits.
QLineEdit* totalBox(const QString& name, const QString& text)
{
    auto* e = named(new QLineEdit(text), name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    WideEnoughFor(e, QStringLiteral("99999999"));
    return e;
}

// Used by both screens. The layout makes the new frame the parent of the three boxes passed in.
QGroupBox* totalsFrame(const QString& caption, QLineEdit* samples, QLineEdit* tests, QLineEdit* perSample)
{
    auto* frame = new QGroupBox(caption);
    auto* fl = new QFormLayout(frame);
    fl->addRow(QStringLiteral("Samples"), samples);
    fl->addRow(QStringLiteral("Tests"), tests);
    fl->addRow(QStringLiteral("Tests per Sample"), perSample);
    return frame;
}

// Follows the user's locale, unlike the GP screen, which prints its dates in a fixed pattern.
QString shortDate(const QDate& d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

} // namespace frmbiochemistryusage

// ---- the usage screen

frmBiochemistryUsage::frmBiochemistryUsage(QWidget* parent) : Screen(parent)
{
    using namespace frmbiochemistryusage;
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Usage"));
    calFromDate = statistics::datePicker(QStringLiteral("calFromDate"));
    calToDate = statistics::datePicker(QStringLiteral("calToDate"));
    // The period opens as the seven days up to the end picker's starting date.
    calFromDate->setDate(calToDate->date().addDays(-7));
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    dates->addWidget(calFromDate, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    dates->addWidget(calToDate, 1, 1);
    auto* presets = new QGridLayout;
    // Four presets to a row: number 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
    for (int i = 0; i < 7; ++i) {
        o[i] = named(new QRadioButton(statistics::PresetCaption(i, true)), QStringLiteral("o_%1").arg(i));
        presets->addWidget(o[i], i / 4, i % 4);
        connect(o[i], &QRadioButton::clicked, this, [this, i] { o_Click(i); });
    }
    Bstart = button(QStringLiteral("Start"), QStringLiteral("Bstart"));
    bprint = button(QStringLiteral("&Print"), QStringLiteral("bprint"));
    bcancel = button(QStringLiteral("Exit"), QStringLiteral("bcancel"));
    bGP = button(QStringLiteral("GP's"), QStringLiteral("bGP"));
    // Disabled until a count succeeds, as the GP screen needs totals to measure against.
    bGP->setEnabled(false);
    setCancelButton(bcancel);
    bar = named(new QProgressBar, QStringLiteral("bar"));
    bar->setRange(0, 100);
    bar->hide();
    bsamples = totalBox(QStringLiteral("bsamples"), QStringLiteral("0"));
    btests = totalBox(QStringLiteral("btests"), QStringLiteral("0"));
    tpers = totalBox(QStringLiteral("tpers"), QString());

    g = named(new FlexGrid, QStringLiteral("g"));
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral(">Samples   |>%       |^   |>Tests     |>%       |^   |>T/S      "));
    // One row for each category, plus the heading.
    g->setRows(statistics::UsageCategoryCount + 1);
    // The labels have no layout. They are plain children of this widget, and placeLabels sets each
    // beside its grid row. Label 0 stands beside the heading.
    auto* labelColumn = new QWidget;
    labelColumn->setObjectName(QStringLiteral("fraLabels"));
    int widest = 0;
    for (int i = 0; i <= statistics::UsageCategoryCount; ++i) {
        l[i] = named(new QLabel(statistics::UsageCategoryCaption(i), labelColumn), QStringLiteral("l_%1").arg(i));
        l[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widest = std::max(widest, l[i]->sizeHint().width());
    }
    // As wide as the longest caption plus a margin, half of which placeLabels leaves free on the
    // right.
    labelColumn->setFixedWidth(widest + 8);

    auto* top = new QHBoxLayout;
    top->addLayout(dates);
    top->addLayout(presets, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(totalsFrame(QStringLiteral("Totals"), bsamples, btests, tpers));
    for (QPushButton* b : {Bstart, bGP, bprint, bcancel})
        side->addWidget(b);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(labelColumn);
    middle->addWidget(g, 0, Qt::AlignTop);
    middle->addStretch(1);
    middle->addLayout(side);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(middle, 1);
    v->addWidget(bar);

    connect(Bstart, &QPushButton::clicked, this, [this] { Bstart_Click(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(bGP, &QPushButton::clicked, this, [this] { bGP_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
    // The grid is as large as its eleven rows and seven columns, never scrolled,
    // so that the category labels stay beside their rows.
    int gridTwips = 0;
    // Column widths and row heights are in twips and are divided by TwipsPerPixel. They are
    // measured after Set_Font, so that a size changed by the font is counted. The frame on both
    // sides and 4 spare pixels are added, so that no scroll bar is needed.
    for (int c = 0; c < g->cols(); ++c)
        gridTwips += g->colWidth(c);
    const int rowPixels = g->rowHeight(0) / FlexGrid::TwipsPerPixel;
    g->setFixedSize(gridTwips / FlexGrid::TwipsPerPixel + 2 * g->frameWidth() + 4,
                    rowPixels * (statistics::UsageCategoryCount + 1) + 2 * g->frameWidth() + 4);
    resize(760, 380);
    paintSpacers();
}

// Must run again whenever the data rows are rebuilt, as RemoveUnwanted does. The heading keeps its
// own colour.
void frmBiochemistryUsage::paintSpacers()
{
    // The cast to qint32 keeps the sign of the stored form: 0x80000001 becomes -2147483647.
    // Without it, a 64-bit long would hold 2147483649, a different value.
    const QColor desktop = colourFromStored(long(qint32(frmbiochemistryusage::DesktopColour)));
    for (int r = 1; r < g->rows(); ++r)
        for (int c : frmbiochemistryusage::SpacerColumns)
            g->setCellBackColor(r, c, desktop);
}

// Lays each label over the height of its grid row. It has to follow anything that moves or resizes
// the grid, so it is called on resize, on show and after the rows are refilled.
void frmBiochemistryUsage::placeLabels()
{
    QWidget* column = l[0]->parentWidget();
    for (int r = 0; r <= statistics::UsageCategoryCount && r < g->rows(); ++r) {
        const QRect cell = g->cellRect(r, 0);
        // An empty rectangle means the row is not in view, so its label is hidden and doesn't stay
        // at an old position.
        if (cell.isEmpty()) {
            l[r]->hide();
            continue;
        }
        // Goes through the screen, the common ancestor: from the grid's viewport to the screen,
        // then from the screen to the label column. Only the height is used, as the labels fill
        // the column's width.
        const QPoint at = column->mapFrom(this, g->viewport()->mapTo(this, cell.topLeft()));
        l[r]->setGeometry(0, at.y(), column->width() - 4, cell.height());
        l[r]->show();
    }
}

void frmBiochemistryUsage::resizeEvent(QResizeEvent* e)
{
    Screen::resizeEvent(e);
    placeLabels();
}

// Placed again on show, since positions worked out before the layout has run would not fit the
// visible grid.
void frmBiochemistryUsage::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    placeLabels();
}

// Only the dates change; counting waits for Start.
void frmBiochemistryUsage::o_Click(int index)
{
    statistics::applyPreset(index, calFromDate, calToDate);
}

void frmBiochemistryUsage::Bstart_Click()
{
    if (!statistics::periodAccepted(calFromDate, calToDate))
        return;
    // Becomes true only once the count has returned, so it tells success from a failure that
    // readOrTell has dealt with.
    bool counted = false;
    readOrTell(frmbiochemistryusage::kUsageModule, QStringLiteral("Bstart_Click"), QStringLiteral("The biochemistry usage"), [&] {
        bar->setValue(0);
        bar->show();
        // Lets the bar be drawn while the count holds the event loop. User input is left out, so a
        // second click on Start can't begin another count inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        statistics::CountBiochemistryUsage(statistics::periodOf(calFromDate, calToDate), m_counts,
                                           [this](int value, int maximum) {
                                               // Scales progress to the bar's 0 to 100: 30 of 120
                                               // gives 3000 / 120 = 25. The max keeps a maximum of
                                               // 0 from dividing by zero.
                                               bar->setValue(value * 100 / std::max(maximum, 1));
                                               QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                           });
        counted = true;
        // Kept apart from the date boxes, which the user may change while these figures are still
        // on show.
        m_countedFrom = calFromDate->date();
        m_countedTo = calToDate->date();
    });
    // A failed count leaves the bar shown and the GP button as it was.
    if (!counted)
        return;
    RemoveUnwanted();
    bar->hide();
    bGP->setEnabled(true);
}

// Rebuilds the grid and the totals from m_counts and reads nothing itself, so m_counts must be
// complete when it is called.
void frmBiochemistryUsage::RemoveUnwanted()
{
    const statistics::UsageAnalysis a = statistics::AnalyseUsage(m_counts);
    // Shrinks to the heading and grows again so that the category rows start empty; a category
    // with fewer cells than before would otherwise keep old text.
    g->setRows(1);
    g->setRows(statistics::UsageCategoryCount + 1);
    for (int r = 0; r < a.rows.size(); ++r)
        for (int c = 0; c < a.rows[r].size() && c < g->cols(); ++c)
            g->setTextMatrix(r + 1, c, a.rows[r][c]);
    // Kept as numbers for the GP screen, which calculates with them; the boxes only hold text.
    m_samples = a.samples;
    m_tests = a.tests;
    bsamples->setText(QString::number(a.samples));
    btests->setText(QString::number(a.tests));
    tpers->setText(a.testsPerSample);
    // The rows are new, so the spacer colour and the label positions have to be set again.
    paintSpacers();
    placeLabels();
}

void frmBiochemistryUsage::bprint_Click()
{
    trap(frmbiochemistryusage::kUsageModule, QStringLiteral("bprint_Click"), [&] {
        auto& p = Printer().newDocument();
        p.printLine(QStringLiteral("Analysis of Tests and Samples"));
        p.printLine();
        // Before the first count there is no stored period, so the heading takes the dates in the
        // boxes, and the totals print as they stand: 0, 0 and blank.
        const bool counted = m_countedFrom.isValid();
        p.printLine(QStringLiteral("Between dates ") +
                    frmbiochemistryusage::shortDate(counted ? m_countedFrom : calFromDate->date()) +
                    QStringLiteral(" and ") + frmbiochemistryusage::shortDate(counted ? m_countedTo : calToDate->date()));
        p.printLine();
        p.tab(25);
        p.printLine(QStringLiteral("Biochemistry Tests ") + btests->text());
        p.tab(25);
        p.printLine(QStringLiteral("           Samples ") + bsamples->text());
        p.tab(25);
        p.printLine(QStringLiteral("  Tests per Sample ") + tpers->text());
        p.printLine();
        // Pairs of grid column and print position. Columns 2 and 5, the spacers, are left out, and
        // the row's label is printed at position 1.
        const std::pair<int, int> cells[5] = {{0, 16}, {1, 25}, {3, 34}, {4, 42}, {6, 51}};
        for (int r = 0; r <= statistics::UsageCategoryCount && r < g->rows(); ++r) {
            QList<LinePrinter::Cell> row{{1, l[r]->text()}};
            for (const auto& [col, at] : cells)
                row.append({at, g->textMatrix(r, col)});
            p.printRow(row, r == 0 ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
        }
        p.endDoc();
    });
}

void frmBiochemistryUsage::bGP_Click()
{
    // The GP screen counts the period as it opens, against the laboratory's
    // totals on show: both of the period those totals were counted for, so that
    // no GP's share is taken of another period's tests.
    if (!m_countedFrom.isValid())
        return;
    auto& f = Screen::instance<frmGPStats>();
    // Has to come before showModal, which activates the screen and so starts its calculation.
    // Tests per sample is passed as text, so both screens show the same rounding.
    f.setLaboratoryTotals(m_countedFrom, m_countedTo, m_samples, m_tests, tpers->text());
    f.showModal();
}

// ---- the GP workload

frmGPStats::frmGPStats(QWidget* parent) : Screen(parent)
{
    using namespace frmbiochemistryusage;
    setWindowTitle(QStringLiteral("Quorvane-GP Stats"));
    calFromDate = statistics::datePicker(QStringLiteral("calFromDate"));
    calToDate = statistics::datePicker(QStringLiteral("calToDate"));
    for (QDateEdit* d : {calFromDate, calToDate})
        d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    bsamples = totalBox(QStringLiteral("bsamples"), QString());
    btests = totalBox(QStringLiteral("btests"), QString());
    tpers = totalBox(QStringLiteral("tpers"), QString());
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Name                     |>Tests   |>Samples |>T/S   |>Test Workload |"
                                      ">Sample Workload |>%Lab Tests |>%Lab Samples "));
    g->setRows(2);
    bPrint = button(QStringLiteral("&Print"), QStringLiteral("bPrint"));
    bcancel = button(QStringLiteral("Exit"), QStringLiteral("bcancel"));
    setCancelButton(bcancel);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("From")));
    top->addWidget(calFromDate);
    top->addWidget(new QLabel(QStringLiteral("to")));
    top->addWidget(calToDate);
    top->addStretch();
    top->addWidget(totalsFrame(QStringLiteral("Laboratory Totals"), bsamples, btests, tpers));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bPrint);
    buttons->addWidget(bcancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(g, 1);
    v->addLayout(buttons);
    resize(1000, 600);

    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

// Stores the totals twice, as numbers for the shares and as text for the boxes. Samples come
// before tests here; both have the same type, so swapped arguments would compile unnoticed.
void frmGPStats::setLaboratoryTotals(const QDate& from, const QDate& to, qint64 samples, qint64 tests,
                                     const QString& testsPerSample)
{
    calFromDate->setDate(from);
    calToDate->setDate(to);
    m_labSamples = samples;
    m_labTests = tests;
    bsamples->setText(QString::number(samples));
    btests->setText(QString::number(tests));
    tpers->setText(testsPerSample);
}

void frmGPStats::Form_Activate()
{
    calculate();
}

void frmGPStats::calculate()
{
    // Empties the grid first, so a failed count doesn't leave an earlier period's figures under
    // the new dates.
    statistics::fillGrid(g, {});
    readOrTell(frmbiochemistryusage::kGPModule, QStringLiteral("calculate"), QStringLiteral("The GP statistics"), [&] {
        // Hidden while it is filled. The matching show stands outside readOrTell, so the grid
        // comes back after a failure as well.
        g->hide();
        m_counted = statistics::periodOf(calFromDate, calToDate);
        // The laboratory totals go in as tests, then samples, the reverse of setLaboratoryTotals.
        const QList<QStringList> rows =
            statistics::GPWorkloadRows(statistics::CountGPWorkload(m_counted), m_labTests, m_labSamples);
        // With no rows, the grid stays as it was emptied above.
        if (!rows.isEmpty())
            statistics::fillGrid(g, rows);
    });
    g->show();
}

void frmGPStats::g_Click()
{
    // Only a click on the heading sorts, and only when there is a row below it.
    if (g->mouseRow() != 0 || g->mouseCol() < 0 || g->rows() < 2)
        return;
    g->setRow(1);
    // The clicked column is made current before sorting, because sort is told the direction but
    // not the column.
    g->setCol(g->mouseCol());
    g->sort(m_sortAscending ? GridSort::GenericAscending : GridSort::GenericDescending);
    // One direction serves the whole grid: after an ascending sort by name, a first click on Tests
    // sorts descending.
    m_sortAscending = !m_sortAscending;
}

void frmGPStats::bPrint_Click()
{
    trap(frmbiochemistryusage::kGPModule, QStringLiteral("bPrint_Click"), [&] {
        auto& p = Printer().newDocument();
        // The heading line comes from an option and is blank when that is not set.
        p.printLine(GetOptionSetting(QStringLiteral("GPSTATSHEADING"), QString()));
        // The period in the heading is worked out from the one last counted together with the date
        // boxes, which can be changed after the count.
        const statistics::Period shown = statistics::shownPeriod(m_counted, calFromDate, calToDate);
        p.printLine(QStringLiteral("GP Workload ") + Format(shown.from, QStringLiteral("dd/mmmm/yyyy")) +
                    QStringLiteral(" to ") + Format(shown.to, QStringLiteral("dd/mmmm/yyyy")));
        p.printLine();
        // One print position for each of the eight grid columns, in order; a ninth column would
        // not be printed. Names are cut to 20 characters, which limits how far a long one reaches
        // along the line.
        const QList<int> at{1, 20, 26, 34, 39, 53, 69, 80};
        for (int r = 0; r < g->rows(); ++r) {
            QStringList texts;
            for (int c = 0; c < at.size() && c < g->cols(); ++c)
                texts << (c == 0 ? g->textMatrix(r, c).left(20) : g->textMatrix(r, c));
            p.printRow(at, texts, r == 0 ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
        }
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmBiochemistryUsage.cpp"
