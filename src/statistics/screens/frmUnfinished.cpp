/*
 * Lists samples with an outstanding section from a chosen date, for one section or for all, and
 * opens the sample that is clicked. Every change of section or date goes through RefreshGrid,
 * which empties the grid, appends rows through ListSection and sorts them by sample number.
 * m_listed counts the real rows, so that the none-found display is neither sorted nor clickable. A
 * click on a heading sorts by that column, with dates compared by g_Compare, and each such click
 * turns the direction over.
 */
#include "statistics/screens/frmUnfinished.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "statistics/screens/OutstandingSideScreens.h"
#include "statistics/screens/StatisticsControls.h"
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmunfinished {
const QString kModule = QStringLiteral("frmUnfinished");
// Must stay the position of the Date heading in the grid's format string, since the dates to sort
// by are stored under this column.
constexpr int DateColumn = 2;
} // namespace frmunfinished

frmUnfinished::frmUnfinished(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Unfinished Samples"));
    auto* depts = new QGroupBox(QStringLiteral("Department"));
    auto* dl = new QVBoxLayout(depts);
    // Runs to the count inclusive: index 0 is All and index i is section i, the numbering
    // RefreshGrid relies on.
    for (int i = 0; i <= statistics::UnfinishedSectionCount; ++i) {
        // "&&" shows a single "&" on the button.
        const QString caption = i == 0 ? QStringLiteral("All")
                                       : statistics::UnfinishedSectionName(i).replace(QLatin1Char('&'),
                                                                                      QStringLiteral("&&"));
        optDept[i] = named(new QRadioButton(caption), QStringLiteral("optDept_%1").arg(i));
        dl->addWidget(optDept[i]);
        connect(optDept[i], &QRadioButton::clicked, this, [this] { RefreshGrid(); });
    }
    // Checking a button from code does not emit clicked, so nothing is read while the screen is
    // being built.
    optDept[0]->setChecked(true);

    dt = statistics::datePicker(QStringLiteral("dt"));
    // Opens three days back, so on the 10th it starts at the 7th. The date is set before
    // dateChanged is connected, which keeps this from starting a read.
    dt->setDate(Clock::now().date().addDays(-3));
    connect(dt, &QDateEdit::dateChanged, this, [this] { RefreshGrid(); });

    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(3);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Sample Number   |<Outstanding       |<Date          "));
    g->setCompare([this](int a, int b) { return g_Compare(a, b); });
    lblSort = named(new QLabel(QStringLiteral("Click Heading to Sort")), QStringLiteral("lblSort"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    bcancel->setAutoDefault(false);
    setCancelButton(bcancel);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("View Samples dated later than")));
    top->addWidget(dt);
    top->addStretch();
    auto* list = new QVBoxLayout;
    list->addLayout(top);
    list->addWidget(g, 1);
    list->addWidget(lblSort);
    auto* side = new QVBoxLayout;
    side->addWidget(depts);
    side->addStretch();
    side->addWidget(bcancel);
    auto* h = new QHBoxLayout(this);
    h->addLayout(list, 1);
    h->addLayout(side);
    resize(620, 560);

    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmUnfinished::Form_Activate()
{
    // The list is read when the screen first shows; a box closing over it
    // leaves the user's sort as it was.
    if (!m_filled) {
        // Set before the read, so an activation that arrives while it runs does not start another.
        m_filled = true;
        RefreshGrid();
    }
}

void frmUnfinished::RefreshGrid()
{
    statistics::WaitPointer wait;
    ClearFGrid(g);
    // Reset together with the grid, because ListSection only adds to it.
    m_listed = 0;
    trap(frmunfinished::kModule, QStringLiteral("RefreshGrid"), [&] {
        int chosen = 0;
        for (int i = 0; i <= statistics::UnfinishedSectionCount; ++i) {
            if (optDept[i]->isChecked()) {
                chosen = i;
                break;
            }
        }
        if (chosen == 0) {
            // Sections are appended one after another without merging, so a sample returned for
            // two sections has two rows.
            for (int s = 1; s <= statistics::UnfinishedSectionCount; ++s)
                ListSection(s);
        } else {
            ListSection(chosen);
        }
        FixG(g);
        // Tested after the grid is tidied; the count, not the number of grid rows, tells whether
        // anything was found.
        if (m_listed == 0)
            ShowNoneFound(g);
        if (m_listed > 0) {
            // The sort works on the current column, so the sample number is selected first.
            g->setRow(1);
            g->setCol(0);
            g->sort(GridSort::GenericAscending);
        }
    });
}

void frmUnfinished::ListSection(int section)
{
    for (const statistics::UnfinishedRow& r : statistics::ReadUnfinishedSection(section, dt->date())) {
        g->addItem(r.cells());
        // Keeps the date itself beside the displayed text, so that g_Compare orders by calendar
        // and not by characters. The row just appended is the last one.
        g->setCellData(g->rows() - 1, frmunfinished::DateColumn, r.runDate);
        ++m_listed;
    }
}

int frmUnfinished::g_Compare(int row1, int row2) const
{
    const QVariant a = g->cellData(row1, g->col());
    const QVariant b = g->cellData(row2, g->col());
    const QDate x = a.toDate(), y = b.toDate();
    // A missing date counts as equal to any other, as do two equal dates.
    if (!x.isValid() || !y.isValid() || x == y)
        return 0;
    const int earlierFirst = x < y ? -1 : 1;
    // With the flag off, 3 May against 5 May gives -1 and the earlier date comes first; with it
    // on, the result is 1 and the later one leads.
    return m_sortFlag ? -earlierFirst : earlierFirst;
}

void frmUnfinished::g_Click()
{
    trap(frmunfinished::kModule, QStringLiteral("g_Click"), [&] {
        if (m_listed == 0)
            return;
        const int row = g->mouseRow();
        const int col = g->mouseCol();
        if (row == 0 && col >= 0) {
            // Date columns are recognised by their heading text, so a renamed heading would fall
            // back to the generic sort.
            if (g->textMatrix(0, col).toUpper().contains(QStringLiteral("DATE")))
                g->sortByColumn(col, GridSort::Custom);
            else
                g->sortByColumn(col, m_sortFlag ? GridSort::GenericAscending : GridSort::GenericDescending);
            // Turned over only after the sort, because g_Compare reads the flag while sorting. The
            // list starts in ascending order, so a first click on Sample Number gives descending.
            m_sortFlag = !m_sortFlag;
            return;
        }
        if (row < 1)
            return;
        bool ok = false;
        const qint64 typed = g->textMatrix(row, 0).trimmed().toLongLong(&ok);
        // Text that is not a whole number opens nothing.
        if (!ok)
            return;
        // The list is read again only when the opener returns true, as the sample may no longer
        // belong in it.
        if (callOpener(OutstandingSideScreens::editMicro, typed))
            RefreshGrid();
    });
}

} // namespace qv

#include "moc_frmUnfinished.cpp"
