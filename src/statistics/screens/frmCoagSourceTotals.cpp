/*
 * Counts coagulation work by requesting source over a period, in a four-column grid that can be
 * charted or printed. A preset button or Start leads to FillGrid, which checks the dates, empties
 * the grid, notes the period and kind of source it is counting for, and then reads. The chart and
 * the printout are built from the grid and not from a new count, so they go by what FillGrid
 * noted, as the controls may have moved since.
 */
#include "statistics/screens/frmCoagSourceTotals.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "statistics/screens/StatisticsControls.h"
#include "statistics/screens/frmGraph.h"
#include <QDateEdit>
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

namespace frmcoagsourcetotals {
const QString kModule = QStringLiteral("frmCoagSourceTotals");
// kind() turns a button's index straight into a SourceKind, so this order must stay that of the
// enum.
const char* const Kinds[3] = {"Clinician", "Ward", "Gp"};
} // namespace frmcoagsourcetotals

frmCoagSourceTotals::frmCoagSourceTotals(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane 6 - Coagulation - Totals"));
    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    calFromDate = statistics::datePicker(QStringLiteral("calFromDate"));
    calToDate = statistics::datePicker(QStringLiteral("calToDate"));
    bl->addWidget(calFromDate, 0, 0, 1, 2);
    bl->addWidget(calToDate, 0, 2, 1, 2);
    for (int i = 0; i < 7; ++i) {
        obetween[i] = named(new QRadioButton(statistics::PresetCaption(i, true)), QStringLiteral("obetween_%1").arg(i));
        // Row 0 holds the dates, so presets 0 to 3 fill row 1 and 4 to 6 start row 2: preset 5
        // lands in row 2, column 1.
        bl->addWidget(obetween[i], 1 + i / 4, i % 4);
        connect(obetween[i], &QRadioButton::clicked, this, [this, i] { obetween_Click(i); });
    }
    bRecalc = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("bRecalc"));
    PB = named(new QProgressBar, QStringLiteral("PB"));
    PB->hide();
    bl->addWidget(bRecalc, 3, 0);
    bl->addWidget(PB, 3, 1, 1, 3);
    // Another kind or another date brings Start forward without counting: the figures on show stay
    // as they were until Start or a preset is pressed.
    auto* kinds = statistics::sourceKinds(o, frmcoagsourcetotals::Kinds, Qt::Horizontal, this, [this] { bRecalc->show(); });
    for (QDateEdit* d : {calFromDate, calToDate})
        connect(d, &QDateEdit::editingFinished, this, [this] { bRecalc->show(); });
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(4);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Source                         |^Samples   |^Tests     |^T/S     "));
    bGraph = named(new QPushButton(QStringLiteral("Graph")), QStringLiteral("bGraph"));
    bprint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("bprint"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    for (QPushButton* b : {bRecalc, bGraph, bprint, bcancel})
        b->setAutoDefault(false);
    setCancelButton(bcancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {bGraph, bprint, bcancel})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addWidget(between);
    v->addWidget(kinds);
    v->addWidget(g, 1);
    v->addLayout(buttons);
    resize(720, 640);

    connect(bRecalc, &QPushButton::clicked, this, [this] { FillGrid(); });
    connect(bGraph, &QPushButton::clicked, this, [this] { bGraph_Click(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

// Falls back to Clinicians while no button is checked, so a caller has a valid kind in any case.
statistics::SourceKind frmCoagSourceTotals::kind() const
{
    for (int i = 0; i < 3; ++i)
        if (o[i]->isChecked())
            return statistics::SourceKind(i);
    return statistics::SourceKind::Clinicians;
}

void frmCoagSourceTotals::obetween_Click(int index)
{
    statistics::applyPreset(index, calFromDate, calToDate);
    FillGrid();
}

void frmCoagSourceTotals::FillGrid()
{
    // A refused period returns before anything is cleared, so the old figures stay together with
    // the period and kind they were counted for.
    if (!statistics::periodAccepted(calFromDate, calToDate))
        return;
    ClearFGrid(g);
    m_counted = statistics::periodOf(calFromDate, calToDate);
    m_countedKind = kind();
    readOrTell(frmcoagsourcetotals::kModule, QStringLiteral("FillGrid"), QStringLiteral("The coagulation totals"), [&] {
        PB->show();
        const statistics::CoagSourceTotals t = statistics::CountCoagSourceTotals(
            kind(), m_counted, [this](int value, int maximum) {
                // The maximum goes first, since QProgressBar ignores a value outside its range:
                // 150 of 200 would be dropped while the maximum still stood at 100.
                PB->setMaximum(maximum);
                PB->setValue(value);
            });
        const QList<QStringList> rows = statistics::CoagSourceTotalsRows(t);
        PB->hide();
        if (rows.isEmpty())
            return;
        statistics::fillGrid(g, rows);
        g->show();
    });
    // Takes the bar away as well when the read is left part way, before the hide inside the
    // lambda.
    PB->hide();
}

void frmCoagSourceTotals::bGraph_Click()
{
    auto& f = Screen::instance<frmGraph>();
    // Captioned with the kind that was counted; before the first count there is none, and the
    // checked button gives the name.
    f.DrawGraph(o[int(m_countedKind.value_or(kind()))]->text(), g, statistics::CoagSourceTotalsClosingRows);
    f.showModal();
}

void frmCoagSourceTotals::bprint_Click()
{
    trap(frmcoagsourcetotals::kModule, QStringLiteral("bprint_Click"), [&] {
        auto& p = Printer().newDocument();
        const QLocale here;
        const statistics::Period shown = statistics::shownPeriod(m_counted, calFromDate, calToDate);
        p.printLine(QStringLiteral("Totals between ") + here.toString(shown.from, QLocale::ShortFormat) +
                    QStringLiteral(" and ") + here.toString(shown.to, QLocale::ShortFormat));
        p.printLine();
        QList<QStringList> rows;
        // From row 0, so the grid's own heading is printed at the top of the table. Each row
        // carries four cells to match the four column starts below.
        for (int r = 0; r < g->rows(); ++r)
            rows << QStringList{g->textMatrix(r, 0), g->textMatrix(r, 1), g->textMatrix(r, 2), g->textMatrix(r, 3)};
        p.printTable({1, 40, 50, 60}, rows);
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmCoagSourceTotals.cpp"
