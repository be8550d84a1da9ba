/*
 * Builds the ward look-up screen and fills its grid with the ward enquiries that match the ticked
 * boxes and the two dates. The constructor lays out the controls, restores the kept ticks, sets
 * both dates to today and runs the first fill. After that FillG runs again on Refresh, or on a box
 * click while m_activated is set. Beside the text of its cells, each row carries its real date
 * values, which g_Click needs to sort by time or date of birth. Unloading saves the ticks.
 */
#include "statistics/screens/frmViewWards.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "statistics/screens/StatisticsControls.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmviewwards {
const QString kModule = QStringLiteral("frmViewWards");
// Zero-based places in the grid's format string: Chart # is 0, Date/Time 1, SampleID 2, Name 3 and
// Dob 4. A column moved there must be moved here and in the cells of each enquiry too.
constexpr int colDateTime = 1;
constexpr int colDob = 4;

// A cell's date or time as a moment, for sorting.
QDateTime when(const QVariant& v)
{
    // A plain date counts as the start of its day, so both date columns compare as moments. A null
    // date gives an invalid moment, which marks the row as having no value.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? v.toDate().startOfDay() : QDateTime();
    return v.toDateTime();
}
} // namespace frmviewwards

frmViewWards::frmViewWards(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Ward Look Up"));
    auto* boxes = new QGroupBox;
    auto* bl = new QGridLayout(boxes);
    for (int i = 0; i < statistics::WardBoxCount; ++i) {
        optDept[size_t(i)] = named(new QCheckBox(statistics::WardBoxCaption(i)), QStringLiteral("optDept_%1").arg(i));
        // Fills downwards, five boxes to a column: box 7 lands in row 2, column 1.
        bl->addWidget(optDept[size_t(i)], i % 5, i / 5);
        connect(optDept[size_t(i)], &QCheckBox::clicked, this, [this] {
            if (m_activated)
                FillG();
        });
    }
    auto* dates = new QGroupBox(QStringLiteral("Between Dates"));
    auto* dl = new QHBoxLayout(dates);
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    dl->addWidget(dtFrom);
    dl->addWidget(new QLabel(QStringLiteral("and")));
    dl->addWidget(dtTo);
    cmdRefresh = named(new QPushButton(QStringLiteral("&Refresh")), QStringLiteral("cmdRefresh"));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    // Without this, Enter pressed in a date box could set off one of these buttons, as
    // auto-default buttons do in a dialog.
    for (QPushButton* b : {cmdRefresh, bCancel})
        b->setAutoDefault(false);
    setCancelButton(bCancel);

    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(7);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Chart #     |<Date/Time           |<SampleID     |<Name                        "
                                      "|<Dob           |<Operator        |<Details                      "));

    auto* top = new QHBoxLayout;
    top->addWidget(boxes);
    top->addWidget(dates);
    top->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdRefresh);
    buttons->addStretch(1);
    buttons->addWidget(bCancel);
    top->addLayout(buttons);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(g, 1);
    resize(1000, 640);

    connect(cmdRefresh, &QPushButton::clicked, this, [this] { FillG(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });

    trap(frmviewwards::kModule, QStringLiteral("Form_Load"), [&] {
        const statistics::WardBoxes kept = statistics::WardBoxesOf(statistics::LoadWardChecks());
        // setChecked does not emit clicked, so restoring ticks starts no fill. Boxes from index 4
        // on open clear.
        for (int i = 0; i < 4; ++i)
            optDept[size_t(i)]->setChecked(kept[size_t(i)]);
    });
    // Read once, so both dates agree even if midnight passes in between. They must be set before
    // FillG, which reads them.
    const QDate today = Clock::now().date();
    dtFrom->setDate(today);
    dtTo->setDate(today);
    FillG();
}

statistics::WardBoxes frmViewWards::ticked() const
{
    statistics::WardBoxes t{};
    for (int i = 0; i < statistics::WardBoxCount; ++i)
        t[size_t(i)] = optDept[size_t(i)]->isChecked();
    return t;
}

void frmViewWards::FillG()
{
    ClearFGrid(g);
    trap(frmviewwards::kModule, QStringLiteral("FillG"), [&] {
        for (const statistics::WardEnquiry& e : statistics::ReadWardEnquiries(ticked(), dtFrom->date(), dtTo->date())) {
            g->addItem(e.cells);
            const int row = g->rows() - 1;
            // The row just added is the last one. Its typed values go in beside the text because
            // the custom sort reads them through when().
            g->setCellData(row, frmviewwards::colDateTime, e.at);
            g->setCellData(row, frmviewwards::colDob, e.dob);
        }
        FixG(g);
    });
}

void frmViewWards::g_Click()
{
    // Only the heading row sorts. One direction flag serves all columns: a first click on Name
    // sorts descending, and a next click on Dob sorts ascending.
    if (g->mouseRow() != 0 || g->mouseCol() < 0)
        return;
    // Descending on the first click, then ascending and descending in turn.
    m_sortDescending = !m_sortDescending;
    const int col = g->mouseCol();
    g->setRow(1);
    // The generic sort below is passed no column, so the clicked one reaches the grid only as its
    // current column.
    g->setCol(col);
    if (col == frmviewwards::colDateTime || col == frmviewwards::colDob) {
        // The time and the date of birth read day first: sorted as text,
        // the 2nd of March would come before the 3rd of January. A row
        // without the value goes last either way.
        g->setCompare(g->dateCompare(col, m_sortDescending, frmviewwards::when));
        g->sort(GridSort::Custom);
        return;
    }
    g->sort(m_sortDescending ? GridSort::GenericDescending : GridSort::GenericAscending);
}

void frmViewWards::Form_Unload()
{
    // From here on a box click no longer refills the grid.
    m_activated = false;
    trap(frmviewwards::kModule, QStringLiteral("Form_Unload"), [&] { statistics::SaveWardChecks(ticked()); });
}

} // namespace qv

#include "moc_frmViewWards.cpp"
