/*
 * Counts the samples and tests of one department, named by TotDept, for the chosen kind of source,
 * hospital and period, and shows them in a grid that can be printed, exported or charted. The
 * hospital and the kind of source decide the names in List1, while the figures are read only when
 * Start is pressed. A new choice of hospital, kind or preset shows Start again, and pressing it
 * hides the button and runs FillGrid. FillGrid records the period and kind it counted, so that the
 * printout and the chart describe the figures on show even after the controls have moved on.
 */
#include "statistics/screens/frmTotals.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/StatisticsControls.h"
#include "statistics/screens/frmGraph.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmtotals {
const QString kModule = QStringLiteral("frmTotals");
// The order has to match statistics::SourceKind, because kind() casts the index of the checked
// button straight to that enum.
const char* const Kinds[3] = {"Clinicians", "Wards", "G.P.s"};
} // namespace frmtotals

frmTotals::frmTotals(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Biochemistry - Totals"));
    cmbHosp = named(new QComboBox, QStringLiteral("cmbHosp"));
    // The handler reaches List1 and bReCalc through this when it runs, so both may be created
    // further down.
    auto* kinds = statistics::sourceKinds(o, frmtotals::Kinds, Qt::Vertical, this, [this] { FillList(); bReCalc->show(); });
    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    for (int i = 0; i < 7; ++i) {
        oBetween[i] = named(new QRadioButton(statistics::PresetCaption(i)), QStringLiteral("oBetween_%1").arg(i));
        // Four buttons to a row: index 5 lands in row 1, column 1. The seven fill rows 0 and 1,
        // which leaves row 2 for the dates.
        bl->addWidget(oBetween[i], i / 4, i % 4);
        connect(oBetween[i], &QRadioButton::clicked, this, [this, i] { oBetween_Click(i); });
    }
    calFrom = statistics::datePicker(QStringLiteral("calFrom"));
    calTo = statistics::datePicker(QStringLiteral("calTo"));
    bReCalc = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("bReCalc"));
    bl->addWidget(new QLabel(QStringLiteral("From")), 2, 0);
    bl->addWidget(calFrom, 2, 1);
    bl->addWidget(new QLabel(QStringLiteral("To")), 2, 2);
    bl->addWidget(calTo, 2, 3);
    bl->addWidget(bReCalc, 3, 3);
    connect(calFrom, &QDateEdit::editingFinished, this, [this] { bReCalc->show(); });
    List1 = named(new QListWidget, QStringLiteral("List1"));
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(6);
    g->setFixedCols(0);
    g->setFormatString(
        QStringLiteral("<Source               |<Samples   |<% Sample |<Tests          |<%Test  |<T/S        "));
    bprint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("bprint"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    bGraph = named(new QPushButton(QStringLiteral("Graph")), QStringLiteral("bGraph"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    // In a dialog Qt lets Enter press an auto-default button, so the property is turned off for
    // each of these.
    for (QPushButton* b : {bReCalc, bprint, bcancel, bGraph, cmdExcel})
        b->setAutoDefault(false);
    setCancelButton(bcancel);
    statistics::progressPanel(fraProgress, pbProgress, lblProgress, lblExcelInfo);

    auto* left = new QVBoxLayout;
    left->addWidget(cmbHosp);
    left->addWidget(kinds);
    left->addWidget(between);
    left->addWidget(List1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    for (QPushButton* b : {bGraph, cmdExcel, bprint, bcancel})
        buttons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(g, 1);
    right->addWidget(fraProgress);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left);
    h->addLayout(right, 1);
    resize(1100, 640);

    // The activated signal comes only from a user's choice, so filling the box from code does not
    // run this handler.
    connect(cmbHosp, &QComboBox::activated, this, [this] {
        FillList();
        bReCalc->show();
    });
    connect(bReCalc, &QPushButton::clicked, this, [this] {
        // A refused period leaves both the Start button and the figures on show untouched.
        if (!statistics::periodAccepted(calFrom, calTo))
            return;
        bReCalc->hide();
        FillGrid();
    });
    connect(bGraph, &QPushButton::clicked, this, [this] { bGraph_Click(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Fills the hospital box on the first activation only; a later one, such as after a message box
// closes, keeps the user's choice.
void frmTotals::Form_Activate()
{
    if (m_filled)
        return;
    // Set before the reading starts, so an activation that arrives during FillHosp does not fill
    // the box a second time.
    m_filled = true;
    FillHosp();
    Set_Font(this, FONT());
}

statistics::SourceKind frmTotals::kind() const
{
    for (int i = 0; i < 3; ++i)
        if (o[i]->isChecked())
            return statistics::SourceKind(i);
    // Reached only when no button is checked.
    return statistics::SourceKind::Clinicians;
}

void frmTotals::FillHosp()
{
    trap(frmtotals::kModule, QStringLiteral("FillHosp"), [&] {
        cmbHosp->clear();
        cmbHosp->addItems(statistics::Hospitals());
        if (cmbHosp->count() > 0) {
            cmbHosp->setCurrentIndex(0);
            // Setting the index from code does not emit activated, so the names are listed and
            // Start is offered here.
            FillList();
            bReCalc->show();
        }
    });
}

void frmTotals::FillList()
{
    trap(frmtotals::kModule, QStringLiteral("FillList"), [&] {
        List1->clear();
        List1->addItems(statistics::SourceNames(kind(), cmbHosp->currentText()));
    });
}

// Setting a date from code does not emit editingFinished, so Start has to be shown here as well.
void frmTotals::oBetween_Click(int index)
{
    statistics::applyPreset(index, calFrom, calTo);
    bReCalc->show();
}

void frmTotals::FillGrid()
{
    // Cleared before the read, so the previous figures cannot stand under the period and kind
    // recorded below.
    ClearFGrid(g);
    fraProgress->show();
    // Both are taken before counting, and the same m_counted goes to the query and later to the
    // printed heading.
    m_counted = statistics::periodOf(calFrom, calTo);
    m_countedKind = kind();
    readOrTell(frmtotals::kModule, QStringLiteral("FillGrid"), QStringLiteral("The totals"), [&] {
        // TotDept is read here, at the time of the count, so whoever opens the screen must set it
        // before Start is pressed.
        const statistics::DepartmentTotals t = statistics::CountDepartmentTotals(
            TotDept, kind(), cmbHosp->currentText(), m_counted,
            [this](int value, int maximum) { statistics::showProgress(pbProgress, lblProgress, value, maximum); });
        statistics::fillGrid(g, statistics::DepartmentTotalsRows(t));
        g->show();
        fraProgress->hide();
    });
}

void frmTotals::bGraph_Click()
{
    // The row count is tested first so that row 1 exists when its Samples cell is read; an empty
    // cell there means there are no figures to draw.
    if (g->rows() < 2 || g->textMatrix(1, 1).isEmpty())
        return;
    auto& f = Screen::instance<frmGraph>();
    // The title comes from the kind that was counted. If Wards were counted and Clinicians is
    // checked now, the chart still says Wards; the current kind serves only before a first count.
    f.DrawGraph(o[int(m_countedKind.value_or(kind()))]->text(), g, statistics::DepartmentTotalsClosingRows);
    f.showModal();
}

void frmTotals::bprint_Click()
{
    trap(frmtotals::kModule, QStringLiteral("bprint_Click"), [&] {
        auto& p = Printer().newDocument();
        // The heading takes its dates from the recorded period, not from the date boxes alone,
        // which may have changed since the count.
        const statistics::Period shown = statistics::shownPeriod(m_counted, calFrom, calTo);
        p.printLine(QStringLiteral("Totals: ") + statistics::printDate(shown.from) + QStringLiteral(" to ") +
                    statistics::printDate(shown.to));
        p.printLine();
        QList<QStringList> rows;
        // Starts at row 0 so that the grid's headings become the first line of the printed table.
        for (int r = 0; r < g->rows(); ++r)
            rows << QStringList{g->textMatrix(r, 0), g->textMatrix(r, 1), g->textMatrix(r, 2), g->textMatrix(r, 3),
                                g->textMatrix(r, 4)};
        p.printTable({1, 40, 50, 60, 80}, rows);
        p.endDoc();
    });
}

void frmTotals::cmdExcel_Click()
{
    trap(frmtotals::kModule, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(g, this, QString()); });
}

} // namespace qv

#include "moc_frmTotals.cpp"
