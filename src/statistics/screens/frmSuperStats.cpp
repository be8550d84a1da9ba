/*
 * Builds the screen that counts tests by source, turns its choices into one request and shows the
 * grid that comes back. cmdStart_Click checks the filters and the period, then fillRun gathers the
 * request, has statistics::CountSuperStats do the count and writes the result cell by cell. The
 * total line is copied to m_totals at that moment, and HideTestsWithZeroCount judges by the copy
 * because a heading click may move the line in the grid. Button positions carry meaning: an index
 * is cast to an enum of the statistics code or used to look up a department, so the order on
 * screen has to match that code.
 */
#include "statistics/screens/frmSuperStats.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/StatisticsControls.h"
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmsuperstats {
const QString kModule = QStringLiteral("frmSuperStats");
// The position here is cast to statistics::SuperGroup, both for the grouping in fillRun and for
// the names loaded by LoadCombos, so the order must stay that of the enum.
const char* const Groups[3] = {"Gp", "Clinician", "Ward"};
// The position is cast to statistics::WhenRun in fillRun.
const char* const When[3] = {"Routine", "Out of Hours", "All"};
// These share their index with cmbList, with the refusals in cmdStart_Click and with the filter
// pointers in fillRun; reordering one means reordering all of them.
const char* const Criteria[3] = {"GP", "Clinician", "Ward"};
// Widths are in twips, the unit that HideTestsWithZeroCount converts its pixel measurements to.
constexpr int SourceWidth = 2500;
constexpr int TestWidth = 1000;
constexpr int SiteWidth = 1500;
} // namespace frmsuperstats

frmSuperStats::frmSuperStats(QWidget* parent) : Screen(parent)
{
    using namespace frmsuperstats;
    setWindowTitle(QStringLiteral("Quorvane - Statistics "));

    auto* dates = new QGroupBox;
    auto* dl = new QGridLayout(dates);
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    dl->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    dl->addWidget(dtFrom, 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    dl->addWidget(dtTo, 1, 1);

    auto* hosps = new QGroupBox(QStringLiteral("Hospital"));
    auto* hl = new QGridLayout(hosps);
    // The buttons are laid out three to a row, so button 7 lands in row 2, column 1. They stay
    // hidden until FillHosps gives them a hospital.
    for (int i = 0; i < 15; ++i) {
        optHosp[i] = named(new QRadioButton, QStringLiteral("optHosp_%1").arg(i));
        optHosp[i]->hide();
        hl->addWidget(optHosp[i], i / 3, i % 3);
    }

    auto* disps = new QGroupBox(QStringLiteral("Discipline"));
    auto* pl = new QGridLayout(disps);
    for (int i = 0; i < statistics::SuperStatsDepartmentCount; ++i) {
        optDisp[i] = named(new QRadioButton(QLatin1String(statistics::SuperStatsDepartmentAt(i)->caption)),
                           QStringLiteral("optDisp_%1").arg(i));
        pl->addWidget(optDisp[i], i / 2, i % 2);
    }
    // Radio buttons under one parent exclude each other, so with one checked from the start
    // fillRun finds a department word. No hospital is checked here, and chosenHospital then
    // returns an empty text.
    optDisp[0]->setChecked(true);

    auto* groups = new QGroupBox(QStringLiteral("Group By"));
    auto* gl = new QVBoxLayout(groups);
    for (int i = 0; i < 3; ++i) {
        optDoc[i] = named(new QRadioButton(QLatin1String(Groups[i])), QStringLiteral("optDoc_%1").arg(i));
        gl->addWidget(optDoc[i]);
    }
    optDoc[0]->setChecked(true);

    auto* when = new QGroupBox(QStringLiteral("When"));
    auto* wl = new QVBoxLayout(when);
    for (int i = 0; i < 3; ++i) {
        cRooH[i] = named(new QRadioButton(QLatin1String(When[i])), QStringLiteral("cRooH_%1").arg(i));
        wl->addWidget(cRooH[i]);
    }
    cRooH[2]->setChecked(true);

    auto* filters = new QGroupBox(QStringLiteral("Filter By"));
    auto* fl = new QGridLayout(filters);
    for (int i = 0; i < 3; ++i) {
        chkCriteria[i] = named(new QCheckBox(QLatin1String(Criteria[i])), QStringLiteral("chkCriteria_%1").arg(i));
        cmbList[i] = named(new QComboBox, QStringLiteral("cmbList_%1").arg(i));
        cmbList[i]->setEditable(true);
        // A combo can be used only while its box is ticked; chkCriteria_Click switches it.
        cmbList[i]->setEnabled(false);
        cmbList[i]->setMinimumContentsLength(22);
        fl->addWidget(chkCriteria[i], i, 0);
        fl->addWidget(cmbList[i], i, 1);
        connect(chkCriteria[i], &QCheckBox::clicked, this, [this, i] { chkCriteria_Click(i); });
    }

    chkHideZeroCount = named(new QCheckBox(QStringLiteral("Hide tests with zero count")),
                             QStringLiteral("chkHideZeroCount"));
    cmdStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdStart"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdExit"));
    for (QPushButton* b : {cmdStart, cmdExcel, cmdExit})
        b->setAutoDefault(false);
    setCancelButton(cmdExit);
    // The four pointers are set by this call, so it has to come before the layouts below that use
    // them.
    statistics::progressPanel(fraProgress, pbProgress, lblProgress, lblExcelInfo);

    grdStats = named(new FlexGrid, QStringLiteral("grdStats"));
    grdStats->setCols(2);
    grdStats->setRows(2);
    grdStats->setFixedCols(1);
    grdStats->setColWidth(0, SourceWidth);

    auto* left = new QVBoxLayout;
    left->addWidget(dates);
    left->addWidget(hosps);
    left->addWidget(disps);
    auto* pair = new QHBoxLayout;
    pair->addWidget(groups);
    pair->addWidget(when);
    left->addLayout(pair);
    left->addWidget(filters);
    left->addWidget(chkHideZeroCount);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    for (QPushButton* b : {cmdStart, cmdExcel, cmdExit})
        buttons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(grdStats, 1);
    right->addWidget(fraProgress);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left);
    h->addLayout(right, 1);
    resize(1200, 720);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
    connect(chkHideZeroCount, &QCheckBox::clicked, this,
            [this] { HideTestsWithZeroCount(chkHideZeroCount->isChecked()); });
    connect(grdStats, &FlexGrid::clicked, this, [this] { grdStats_Click(); });

    FillHosps();
    LoadCombos();
    Set_Font(this, FONT());
}

void frmSuperStats::FillHosps()
{
    trap(frmsuperstats::kModule, QStringLiteral("FillHosps"), [&] {
        const QList<statistics::SuperStatsHospital> hosps = statistics::SuperStatsHospitals();
        // The loop runs over the buttons and not over the hospitals, so when a later call brings a
        // shorter list the buttons left over are hidden and blanked.
        for (int i = 0; i < 15; ++i) {
            const bool shown = i < hosps.size();
            optHosp[i]->setVisible(shown);
            optHosp[i]->setText(shown ? hosps[i].caption : QString());
            // The count compares the stored text, which the caption may have cut.
            optHosp[i]->setProperty("hospital", shown ? hosps[i].text : QString());
        }
    });
}

void frmSuperStats::LoadCombos()
{
    trap(frmsuperstats::kModule, QStringLiteral("LoadCombos"), [&] {
        for (int i = 0; i < 3; ++i) {
            cmbList[i]->clear();
            cmbList[i]->addItems(statistics::SuperStatsSourceTexts(statistics::SuperGroup(i)));
            // Qt selects the first item when items are added to an empty combo. Without this reset
            // a ticked filter would pass the check in cmdStart_Click with a name nobody chose.
            cmbList[i]->setCurrentIndex(-1);
            cmbList[i]->setEditText(QString());
            SetComboDropWidth(cmbList[i]);
        }
    });
}

QString frmSuperStats::chosenHospital() const
{
    // isHidden tells whether the button itself was hidden, so the answer is also right while the
    // screen is not yet on show, when isVisible would be false for every button.
    for (QRadioButton* b : optHosp)
        if (b->isChecked() && !b->isHidden())
            return b->property("hospital").toString();
    return {};
}

void frmSuperStats::chkCriteria_Click(int index)
{
    const bool on = chkCriteria[index]->isChecked();
    cmbList[index]->setEnabled(on);
    // Unticking drops the old name, so ticking the box again starts from an empty filter.
    if (!on) {
        cmbList[index]->setCurrentIndex(-1);
        cmbList[index]->setEditText(QString());
    }
}

void frmSuperStats::cmdStart_Click()
{
    static const char* const refusals[3] = {"Please select GP first", "Please select Clinician first",
                                            "Please select Ward first"};
    for (int i = 0; i < 3; ++i) {
        // A name of nothing but spaces counts as missing. The first box without a name ends the
        // run, so one message appears at a time.
        if (chkCriteria[i]->isChecked() && cmbList[i]->currentText().trimmed().isEmpty()) {
            iMsg(QLatin1String(refusals[i]), vbOKOnly, QStringLiteral("Quorvane"), BoxColour);
            return;
        }
    }
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    fillRun();
}

void frmSuperStats::fillRun()
{
    statistics::SuperStatsRequest r;
    r.hospital = chosenHospital();
    for (int i = 0; i < statistics::SuperStatsDepartmentCount; ++i)
        if (optDisp[i]->isChecked())
            r.deptWord = QLatin1String(statistics::SuperStatsDepartmentAt(i)->word);
    for (int i = 0; i < 3; ++i) {
        if (optDoc[i]->isChecked())
            r.group = statistics::SuperGroup(i);
        if (cRooH[i]->isChecked())
            r.when = statistics::WhenRun(i);
    }
    // An unticked filter leaves its optional without a value, which differs from a filter holding
    // an empty text. The pointers stand in the order of chkCriteria.
    std::optional<QString>* filters[3] = {&r.gp, &r.clinician, &r.ward};
    for (int i = 0; i < 3; ++i)
        if (chkCriteria[i]->isChecked())
            *filters[i] = cmbList[i]->currentText();
    r.period = statistics::periodOf(dtFrom, dtTo);
    // Kept for normalWidth, which is also asked later, when the zero-count box is clicked and no
    // request is at hand.
    m_micro = r.deptWord == QLatin1String("Micro");

    fraProgress->show();
    lblProgress->setText(QStringLiteral("Fetching results ... (0%)"));
    // The grid is shown again only at the end of a read that went through, so a failed one does
    // not leave the previous count on view.
    grdStats->hide();
    readOrTell(frmsuperstats::kModule, QStringLiteral("cmdStart_Click"), QStringLiteral("The statistics"), [&] {
        const statistics::SuperStats s = statistics::CountSuperStats(
            r, [this](int value, int maximum) { statistics::showProgress(pbProgress, lblProgress, value, maximum); });
        const QList<QStringList> grid = statistics::SuperStatsGrid(s);
        grdStats->setRows(int(grid.size()));
        // The heading row sets the number of columns; first() and last() need a grid with at least
        // one row.
        grdStats->setCols(int(grid.first().size()));
        for (int row = 0; row < grid.size(); ++row)
            for (int c = 0; c < grid[row].size(); ++c)
                grdStats->setTextMatrix(row, c, grid[row][c]);
        grdStats->setColWidth(0, frmsuperstats::SourceWidth);
        // Copied before the user can sort the rows. Its length must equal the column count, or
        // HideTestsWithZeroCount returns without doing anything.
        m_totals = grid.last();
        grdStats->show();
        // Comes after the cells are written, because the column widths depend on the heading texts
        // and on m_totals.
        HideTestsWithZeroCount(chkHideZeroCount->isChecked());
    });
    fraProgress->hide();
}

int frmSuperStats::normalWidth() const
{
    return m_micro ? frmsuperstats::SiteWidth : frmsuperstats::TestWidth;
}

void frmSuperStats::HideTestsWithZeroCount(bool hide)
{
    // Before a count the grid has no total line to judge by.
    if (grdStats->rows() < 4 || m_totals.size() != grdStats->cols())
        return;
    // Column 0 holds the sources and keeps its width whatever the totals are.
    for (int c = 1; c < grdStats->cols(); ++c) {
        const bool counted = Val(m_totals[c]) != 0;
        // A test's short name wider than the usual column is shown whole.
        const int heading =
            (grdStats->fontMetrics().horizontalAdvance(grdStats->textMatrix(0, c).trimmed()) + 10) * FlexGrid::TwipsPerPixel;
        // A hidden column stays in the grid with width 0, so unticking the box brings it back
        // without a new count. With hide set, a total of 12 keeps its column and a total of 0
        // loses it; with hide off both are shown.
        grdStats->setColWidth(c, counted || !hide ? std::max(normalWidth(), heading) : 0);
    }
}

void frmSuperStats::grdStats_Click()
{
    // Only a click on the heading row sorts, and only when at least two rows stand below it.
    if (grdStats->mouseRow() != 0 || grdStats->rows() < 3)
        return;
    const int col = grdStats->mouseCol();
    if (col < 0)
        return;
    // The selection tells sort what to work on: rows 1 to the last, which leaves the heading in
    // place, and the clicked column as the key.
    grdStats->setRow(1);
    grdStats->setRowSel(grdStats->rows() - 1);
    grdStats->setCol(col);
    grdStats->setColSel(col);
    // The flag starts as false, so the first click puts the largest first. It is shared by all
    // columns: after a descending sort on column 2, a click on column 5 sorts ascending.
    grdStats->sort(m_sortAscending ? GridSort::GenericAscending : GridSort::GenericDescending);
    m_sortAscending = !m_sortAscending;
}

void frmSuperStats::cmdExcel_Click()
{
    trap(frmsuperstats::kModule, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(grdStats, this, QString()); });
}

} // namespace qv

#include "moc_frmSuperStats.cpp"
