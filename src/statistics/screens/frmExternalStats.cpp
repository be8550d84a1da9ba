/*
 * Two screens that count tests referred to outside laboratories, by source and by analyte. In
 * frmExternalStats a change of date, preset or source renews the list of sources, while Start runs
 * the list, the count by source and the count by analyte in turn, each step using what the one
 * before left. In frmExtStats nothing is read until Start, which runs cmdStart_Click and then
 * FillTotals. Both screens keep the period of the last count, so that output made later from the
 * grids is labelled for the figures they hold and not for dates changed since.
 */
#include "statistics/screens/frmExternalStats.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/ExternalStatistics.h"
#include "statistics/screens/StatisticsControls.h"
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmexternalstats {

const QString kExternalModule = QStringLiteral("frmExternalStats");
const QString kExtModule = QStringLiteral("frmExtStats");

QPushButton* button(const QString& caption, const QString& name)
{
    auto* b = named(new QPushButton(caption), name);
    // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter in a date box
    // could then press one.
    b->setAutoDefault(false);
    return b;
}

FlexGrid* grid(const QString& name, const QString& format)
{
    auto* g = named(new FlexGrid, name);
    g->setFixedCols(0);
    g->setFormatString(format);
    g->setRows(2);
    return g;
}

// Every row from the heading on, one line each, each cell at its column.
void printGrid(LinePrinter& p, const FlexGrid* g, const QList<int>& columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < g->rows(); ++r) {
        QStringList texts;
        // Bounded by both: column starts beyond the grid's columns are passed over, and grid
        // columns beyond the starts are not printed.
        for (int c = 0; c < columns.size() && c < g->cols(); ++c)
            texts << g->textMatrix(r, c);
        rows << texts;
    }
    p.printTable(columns, rows);
}

QString shortDate(const QDate& d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

} // namespace frmexternalstats

// ---- frmExternalStats

frmExternalStats::frmExternalStats(QWidget* parent) : Screen(parent)
{
    using namespace frmexternalstats;
    setWindowTitle(QStringLiteral("Quorvane - External Tests"));
    auto* between = new QGroupBox;
    auto* bl = new QGridLayout(between);
    for (int i = 0; i < 7; ++i) {
        oBetween[i] = named(new QRadioButton(statistics::PresetCaption(i)), QStringLiteral("oBetween_%1").arg(i));
        bl->addWidget(oBetween[i], i, 0);
        connect(oBetween[i], &QRadioButton::clicked, this, [this, i] { oBetween_Click(i); });
    }
    // setChecked does not emit clicked, so no list is read here. That matters: the date boxes and
    // List1 are not made yet, and FillList uses them. The same holds for oSource below.
    oBetween[6]->setChecked(true);
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    bl->addWidget(dtFrom, 7, 0);
    bl->addWidget(dtTo, 8, 0);
    // Leaving a date box renews the list of sources but leaves both grids alone; those wait for
    // Start.
    for (QDateEdit* d : {dtFrom, dtTo})
        connect(d, &QDateEdit::editingFinished, this, [this] { FillList(); });
    breCalc = button(QStringLiteral("Start"), QStringLiteral("breCalc"));

    auto* source = new QGroupBox(QStringLiteral("Source"));
    auto* sl = new QVBoxLayout(source);
    const char* const kinds[3] = {"Clinicians", "Wards", "G.P.s"};
    for (int i = 0; i < 3; ++i) {
        oSource[i] = named(new QRadioButton(QLatin1String(kinds[i])), QStringLiteral("oSource_%1").arg(i));
        sl->addWidget(oSource[i]);
        connect(oSource[i], &QRadioButton::clicked, this, [this] { FillList(); });
    }
    oSource[0]->setChecked(true);
    List1 = named(new QListWidget, QStringLiteral("List1"));

    g = grid(QStringLiteral("g"),
             QStringLiteral("<Source                                  |>Samples   |>Tests     |>T/S       "));
    grdAnalyte = grid(QStringLiteral("grdAnalyte"), QStringLiteral("<Analyte                        |>Total     "));
    pb = named(new QProgressBar, QStringLiteral("pb"));
    pb->hide();
    cmdPrint = button(QStringLiteral("&Print"), QStringLiteral("cmdPrint"));
    cmdXL = button(QStringLiteral("Export to Excel"), QStringLiteral("cmdXL"));
    cmdCancel = button(QStringLiteral("Exit"), QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(between);
    left->addWidget(source);
    left->addWidget(breCalc);
    left->addWidget(List1, 1);
    auto* grids = new QHBoxLayout;
    grids->addLayout(left);
    grids->addWidget(g, 3);
    grids->addWidget(grdAnalyte, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb, 1);
    buttons->addWidget(lblExcelInfo);
    for (QPushButton* b : {cmdPrint, cmdXL, cmdCancel})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grids, 1);
    v->addLayout(buttons);
    resize(1100, 640);

    connect(breCalc, &QPushButton::clicked, this, [this] { breCalc_Click(); });
    connect(cmdXL, &QPushButton::clicked, this, [this] {
        trap(frmexternalstats::kExternalModule, QStringLiteral("cmdXL_Click"),
             [&] { ExportGridToExcel(g, this, QString()); });
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

statistics::SourceKind frmExternalStats::kind() const
{
    for (int i = 0; i < 3; ++i)
        if (oSource[i]->isChecked())
            return statistics::SourceKind(i);
    return statistics::SourceKind::Clinicians;
}

void frmExternalStats::oBetween_Click(int index)
{
    statistics::applyPreset(index, dtFrom, dtTo);
    FillList();
}

void frmExternalStats::breCalc_Click()
{
    // Asked here although FillList asks again: FillList can only return on a refusal, which would
    // not hold back the two counts after it.
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    // The order is needed: FillGrid counts for the sources FillList has put in List1, and
    // FillGridAnalyte goes by the period FillGrid notes in m_counted.
    FillList();
    FillGrid();
    FillGridAnalyte();
}

void frmExternalStats::FillList()
{
    List1->clear();
    // A date left on a period that cannot be counted says so, and lists no source.
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    trap(frmexternalstats::kExternalModule, QStringLiteral("FillList"), [&] {
        // m_counted is not touched: the grids still show the earlier count, and the printout must
        // go on naming its period.
        List1->addItems(statistics::ExternalSources(kind(), statistics::periodOf(dtFrom, dtTo)));
    });
}

void frmExternalStats::FillGrid()
{
    // Emptied before the read, so a read that fails leaves no older figures under the period noted
    // next.
    statistics::fillGrid(g, {});
    m_counted = statistics::periodOf(dtFrom, dtTo);
    readOrTell(frmexternalstats::kExternalModule, QStringLiteral("FillGrid"), QStringLiteral("The referred test counts"), [&] {
        QStringList sources;
        // The names are taken from List1 and not read again, so the count goes by what the list
        // shows; with an empty list it gets no names.
        for (int i = 0; i < List1->count(); ++i)
            sources.append(List1->item(i)->text());
        // One step in all: the bar stands empty during the read and full once it returns, as the
        // read reports no progress.
        pb->setRange(0, 1);
        pb->setValue(0);
        pb->show();
        const statistics::ExternalBySource counted = statistics::CountExternalBySource(
            kind(), m_counted, sources, statistics::ExternalMinSampleID());
        pb->setValue(1);
        // Marks the last source counted. If it is the third name in the list, indexOf gives 2 and
        // that row becomes current; a name not found gives -1, which leaves no row current.
        if (!counted.sources.isEmpty())
            List1->setCurrentRow(int(sources.indexOf(counted.sources.last().source)));
        const QList<QStringList> rows = statistics::ExternalBySourceRows(counted);
        if (!rows.isEmpty())
            statistics::fillGrid(g, rows);
    });
    pb->hide();
}

// The kind of source and List1 are not passed on, so these totals are for the period as a whole
// and do not depend on the source chosen.
void frmExternalStats::FillGridAnalyte()
{
    statistics::fillGrid(grdAnalyte, {});
    trap(frmexternalstats::kExternalModule, QStringLiteral("FillGridAnalyte"), [&] {
        pb->setRange(0, 1);
        pb->setValue(0);
        pb->show();
        const QList<QStringList> rows = statistics::ExternalByAnalyteRows(
            statistics::CountExternalByAnalyte(m_counted, statistics::ExternalMinSampleID()));
        pb->setValue(1);
        if (!rows.isEmpty())
            statistics::fillGrid(grdAnalyte, rows);
    });
    pb->hide();
}

void frmExternalStats::cmdPrint_Click()
{
    trap(frmexternalstats::kExternalModule, QStringLiteral("cmdPrint_Click"), [&] {
        auto& p = Printer().newDocument();
        const statistics::Period shown = statistics::shownPeriod(m_counted, dtFrom, dtTo);
        p.printLine(QStringLiteral("Totals:") + frmexternalstats::shortDate(shown.from) + QStringLiteral(" to ") +
                    frmexternalstats::shortDate(shown.to));
        p.printLine();
        frmexternalstats::printGrid(p, g, {1, 40, 50, 60});
        p.printLine();
        frmexternalstats::printGrid(p, grdAnalyte, {1, 25});
        p.endDoc();
    });
}

// ---- frmExtStats

frmExtStats::frmExtStats(QWidget* parent) : Screen(parent)
{
    using namespace frmexternalstats;
    setWindowTitle(QStringLiteral("Quorvane - External Statistics"));
    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QHBoxLayout(between);
    calFrom = statistics::datePicker(QStringLiteral("calFrom"));
    calTo = statistics::datePicker(QStringLiteral("calTo"));
    // Needs calTo made first: the period opens seven days before calTo's first date, so with the
    // 15th there calFrom starts on the 8th.
    calFrom->setDate(calTo->date().addDays(-7));
    bl->addWidget(calFrom);
    bl->addWidget(calTo);
    auto* source = new QGroupBox(QStringLiteral("Source"));
    auto* sl = new QHBoxLayout(source);
    optClinician = named(new QRadioButton(QStringLiteral("Clinician")), QStringLiteral("optClinician"));
    optWard = named(new QRadioButton(QStringLiteral("Ward")), QStringLiteral("optWard"));
    optGP = named(new QRadioButton(QStringLiteral("GP")), QStringLiteral("optGP"));
    for (QRadioButton* o : {optClinician, optWard, optGP})
        sl->addWidget(o);
    optClinician->setChecked(true);
    cmdStart = button(QStringLiteral("Start"), QStringLiteral("cmdStart"));
    cmdCancel = button(QStringLiteral("Exit"), QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);
    lblCalculating = named(new QLabel(QStringLiteral("Calculating...")), QStringLiteral("lblCalculating"));
    lblCalculating->hide();
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    grdRes = grid(QStringLiteral("grdRes"),
                  QStringLiteral("<Source                             |<Test                               |>Total     "));
    cmdExcelRes = button(QStringLiteral("Export to Excel"), QStringLiteral("cmdExcelRes"));
    lblTotals = named(new QLabel, QStringLiteral("lblTotals"));
    // Keeps room for the Clinicians caption, plus 8 pixels, while the label is still empty, so the
    // column does not widen when cmdStart_Click writes that caption.
    lblTotals->setMinimumWidth(lblTotals->fontMetrics().horizontalAdvance(
                                   statistics::ExternalTotalsCaption(statistics::SourceKind::Clinicians)) +
                               8);
    grdTot = grid(QStringLiteral("grdTot"), QStringLiteral("<Analyte                            |>Total     "));
    cmdExcelTot = button(QStringLiteral("Export to Excel"), QStringLiteral("cmdExcelTot"));

    auto* top = new QHBoxLayout;
    top->addWidget(between);
    top->addWidget(source);
    top->addWidget(cmdStart);
    top->addWidget(lblCalculating);
    top->addStretch();
    top->addWidget(lblExcelInfo);
    top->addWidget(cmdCancel);
    auto* left = new QVBoxLayout;
    left->addWidget(grdRes, 1);
    left->addWidget(cmdExcelRes);
    auto* right = new QVBoxLayout;
    right->addWidget(lblTotals);
    right->addWidget(grdTot, 1);
    right->addWidget(cmdExcelTot);
    auto* grids = new QHBoxLayout;
    grids->addLayout(left, 3);
    grids->addLayout(right, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(grids, 1);
    resize(1100, 640);

    connect(cmdStart, &QPushButton::clicked, this, [this] {
        // One check covers both steps. A refused period returns before cmdStart_Click empties the
        // grids, so the earlier figures stay with their period.
        if (!statistics::periodAccepted(calFrom, calTo))
            return;
        // FillTotals relies on what this leaves behind: m_counted for the period, and grdTot empty
        // and hidden until FillTotals shows it again.
        cmdStart_Click();
        FillTotals();
    });
    connect(grdRes, &FlexGrid::clicked, this, [this] { grdRes_Click(); });
    connect(cmdExcelRes, &QPushButton::clicked, this, [this] {
        trap(frmexternalstats::kExtModule, QStringLiteral("cmdExcelRes_Click"), [&] {
            // The title goes by the kind and period that were counted, not by the buttons as they
            // stand, so it fits the figures exported; false goes with grdRes, true with grdTot
            // below.
            ExportGridToExcel(grdRes, this,
                              statistics::ExternalExportTitle(shownKind(), false, statistics::shownPeriod(m_counted, calFrom, calTo)));
        });
    });
    connect(cmdExcelTot, &QPushButton::clicked, this, [this] {
        trap(frmexternalstats::kExtModule, QStringLiteral("cmdExcelTot_Click"), [&] {
            ExportGridToExcel(grdTot, this,
                              statistics::ExternalExportTitle(shownKind(), true, statistics::shownPeriod(m_counted, calFrom, calTo)));
        });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

// Clinicians is the answer when neither of the other two is checked, so optClinician itself is not
// asked.
statistics::SourceKind frmExtStats::kind() const
{
    if (optWard->isChecked())
        return statistics::SourceKind::Wards;
    if (optGP->isChecked())
        return statistics::SourceKind::GPs;
    return statistics::SourceKind::Clinicians;
}

// The kind of the last count; before the first, the one the buttons show.
statistics::SourceKind frmExtStats::shownKind() const
{
    return m_countedKind.value_or(kind());
}

void frmExtStats::cmdStart_Click()
{
    statistics::WaitPointer wait;
    lblCalculating->show();
    // Lets the label be painted before the read holds up the event loop. User input is held back
    // meanwhile, so a second click on Start cannot begin a count inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    statistics::fillGrid(grdRes, {});
    statistics::fillGrid(grdTot, {});
    grdRes->hide();
    grdTot->hide();
    lblTotals->setText(statistics::ExternalTotalsCaption(kind()));
    // Noted ahead of the read: FillTotals and the export titles go by this period and not by the
    // date boxes alone.
    m_counted = statistics::periodOf(calFrom, calTo);
    m_countedKind = kind();
    readOrTell(frmexternalstats::kExtModule, QStringLiteral("cmdStart_Click"), QStringLiteral("The referred test statistics"), [&] {
        const QList<QStringList> rows = statistics::CountExternalRequests(kind(), m_counted);
        if (!rows.isEmpty())
            statistics::fillGrid(grdRes, rows);
    });
    grdRes->show();
    lblCalculating->hide();
}

void frmExtStats::FillTotals()
{
    statistics::WaitPointer wait;
    lblCalculating->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    readOrTell(frmexternalstats::kExtModule, QStringLiteral("FillTotals"), QStringLiteral("The referred test totals"), [&] {
        // kind() is read afresh here but still matches grdRes: both steps run in one click, and
        // the event handling between them lets no user input in.
        const QList<QStringList> rows = statistics::CountExternalRequestTotals(kind(), m_counted);
        if (!rows.isEmpty())
            statistics::fillGrid(grdTot, rows);
    });
    grdTot->show();
    lblCalculating->hide();
}

void frmExtStats::grdRes_Click()
{
    if (grdRes->mouseRow() != 0 || grdRes->mouseCol() < 0 || grdRes->rows() < 2)
        return;
    // sort() is given no column, so the clicked one is made current first.
    grdRes->setRow(1);
    grdRes->setCol(grdRes->mouseCol());
    // Descending on the first click, then turn about, whichever column is clicked; a new count
    // does not reset it.
    grdRes->sort(m_sortAscending ? GridSort::GenericAscending : GridSort::GenericDescending);
    m_sortAscending = !m_sortAscending;
}

void frmExtStats::cmdPrint_Click()
{
    trap(frmexternalstats::kExtModule, QStringLiteral("cmdPrint_Click"), [&] {
        auto& p = Printer().newDocument();
        // Three starts, one for each column of grdRes: source, test and total.
        frmexternalstats::printGrid(p, grdRes, {1, 35, 80});
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmExternalStats.cpp"
