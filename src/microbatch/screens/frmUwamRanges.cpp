/*
 * Keeps a list of test ranges, each with a low, a high and a symbol, and stores it only on Save.
 * FillG reads the ranges into m_loaded and m_rows; adding, double-click edits and sorting then
 * work on m_rows, and showGrid redraws it. Whether anything needs saving is worked out each time
 * by comparing the rows with m_loaded, so the two must be refreshed together. Every row carries a
 * hidden fifth cell that ties it to the range it was loaded from, and that cell is empty for a
 * range added here.
 */
#include "microbatch/screens/frmUwamRanges.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/UrinalysisDefinitions.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmUwamRangesFile {
const QString Module = QStringLiteral("frmUwamRanges");
// A count: cells 0 to 3 of a row are the ones shown and compared.
constexpr int Shown = 4;
// An index, though the number is the same: cell 4, the fifth, holds the row's place in the loaded
// list.
constexpr int Origin = 4;

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* t = named(new QLineEdit(parent), QLatin1String(name));
    // The same 5 characters as in the rules m_addBoxes gets for these boxes; change both together.
    LimitTyping(t, 5);
    return t;
}
} // namespace frmUwamRangesFile

frmUwamRanges::frmUwamRanges(QWidget* parent) : Screen(parent)
{
    using frmUwamRangesFile::box;
    setWindowTitle(QStringLiteral("Quorvane - Uwam Ranges"));
    g = named(new FlexGrid(this), QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(4);
    g->setFormatString(QStringLiteral("<Test                        |<Low       |<High       |^Symbol     "));
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    g->setMinimumSize(560, 300);

    auto* fraAdd = new QGroupBox(QStringLiteral("Add Ranges for Uwam"), this);
    cmbTest = named(new QComboBox(fraAdd), QStringLiteral("cmbTest"));
    cmbTest->addItems({QStringLiteral("Crystals"), QStringLiteral("Epthelial Cells")});
    txtLow = box(fraAdd, "txtLow");
    txtHigh = box(fraAdd, "txtHigh");
    txtSymbol = box(fraAdd, "txtSymbol");
    cmdAdd = named(new QPushButton(QStringLiteral("Add"), fraAdd), QStringLiteral("cmdAdd"));
    auto* entries = new QHBoxLayout(fraAdd);
    entries->addWidget(cmbTest);
    entries->addWidget(new QLabel(QStringLiteral("Low"), fraAdd));
    entries->addWidget(txtLow);
    entries->addWidget(new QLabel(QStringLiteral("High"), fraAdd));
    entries->addWidget(txtHigh);
    entries->addWidget(new QLabel(QStringLiteral("Symbol"), fraAdd));
    entries->addWidget(txtSymbol);
    entries->addWidget(cmdAdd);

    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    // Hidden until showGrid finds a change.
    cmdSave->hide();
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(g, 1);
    main->addWidget(fraAdd);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    // A range typed and not added is work the roads off the screen ask
    // about, as the grid's changes are; Yes gives them up, No stays.
    m_addBoxes = new EditRecord(this, QStringLiteral("the range being added"));
    // Only the three typed boxes are watched. Picking another test in cmbTest is not by itself
    // work to ask about.
    m_addBoxes->watch(txtLow, BoxRule::text(5), QStringLiteral("Low"));
    m_addBoxes->watch(txtHigh, BoxRule::text(5), QStringLiteral("High"));
    m_addBoxes->watch(txtSymbol, BoxRule::text(5), QStringLiteral("Symbol"));
    m_addBoxes->loadAbsent();
    leaveGuard().watch(m_addBoxes);
    // Giving up the grid's changes reads the stored ranges again, so the user may then see ranges
    // saved elsewhere in the meantime.
    leaveGuard().watch(QStringLiteral("the ranges"), [this] { return listChanged(); }, [this] { FillG(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    connect(cmdAdd, &QPushButton::clicked, this, &frmUwamRanges::cmdAdd_Click);
    connect(g, &FlexGrid::doubleClicked, this, &frmUwamRanges::g_DblClick);
    connect(cmdSave, &QPushButton::clicked, this, &frmUwamRanges::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    FillG();
}

void frmUwamRanges::FillG()
{
    trap(frmUwamRangesFile::Module, QStringLiteral("FillG"), [&] {
        QList<QStringList> rows;
        const QList<UwamRange> ranges = LoadUwamRanges(&m_loaded);
        for (int i = 0; i < ranges.size(); ++i) {
            const UwamRange& r = ranges[i];
            // The position goes in as text, so the third range carries "2". It stays with the row
            // when sorting moves it, and Save can still match the row to what was loaded.
            rows.append({r.test, r.Low, r.High, r.symbol, QString::number(i)});
        }
        m_rows.load(rows);
        showGrid(-1);
    });
}

// current is a row of m_rows counted from 0, or -1 for none. It is set after the rows are redrawn,
// one further down for the heading, and only if the grid has such a row.
void frmUwamRanges::showGrid(int current)
{
    QList<QStringList> shown;
    for (const QStringList& r : m_rows.rows())
        shown.append(r.mid(0, frmUwamRangesFile::Shown));
    ShowListRows(g, shown, -1);
    if (current >= 0 && current + 1 < g->rows())
        g->setRow(current + 1);
    cmdSave->setVisible(listChanged());
}

// Splits each row into its four visible cells and its origin, the form the comparing and saving
// functions take. A row without a fifth cell gives an empty origin and so counts as added.
QList<ListedRow> frmUwamRanges::listed() const
{
    QList<ListedRow> out;
    for (const QStringList& r : m_rows.rows())
        out.append(ListedRow{r.mid(0, frmUwamRangesFile::Shown), r.value(frmUwamRangesFile::Origin)});
    return out;
}

// No flag is kept: the edits Save would make are built and searched for a real one. showGrid calls
// this at every redraw and the leave guard calls it too, so it must stay free of side effects.
bool frmUwamRanges::listChanged() const
{
    for (const db::RowEdit& e : UwamRangeEdits(m_loaded, listed()))
        if (e.changed())
            return true;
    return false;
}

void frmUwamRanges::clearEntries()
{
    // Leaves no test selected, so the test has to be picked anew for the next range.
    cmbTest->setCurrentIndex(-1);
    for (QLineEdit* t : {txtLow, txtHigh, txtSymbol})
        t->clear();
    // Must follow the clearing, so that the empty boxes become the state later typing is compared
    // with.
    m_addBoxes->loadAbsent();
}

void frmUwamRanges::cmdAdd_Click()
{
    trap(frmUwamRangesFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        const QStringList cells{cmbTest->currentText(), txtLow->text(), txtHigh->text(), txtSymbol->text()};
        // A range listed already would find its twin at Save and refuse the
        // list for ever: the user is told now and keeps the entries.
        if (const QString listed = UwamRangeAddRefusal(m_loaded, this->listed(), cells); !listed.isEmpty()) {
            iMsg(listed, vbExclamation);
            return;
        }
        // When the model says its list is empty, the new list starts from nothing instead of from
        // what rows() returns.
        QList<QStringList> rows = m_rows.isEmptyList() ? QList<QStringList>{} : m_rows.rows();
        // The empty fifth cell marks the range as new. Without it the row would be one cell short
        // of those FillG builds.
        rows.append(QStringList(cells) << QString());
        m_rows.load(rows);
        clearEntries();
        showGrid(-1);
    });
}

void frmUwamRanges::g_DblClick()
{
    trap(frmUwamRangesFile::Module, QStringLiteral("g_DblClick"), [&] {
        const int r = g->mouseRow();
        const int c = g->mouseCol();
        if (r < 0 || c < 0)
            return;
        // A double-click on a heading sorts by that column. Other rows are one further down than
        // in m_rows: grid row 3 is m_rows row 2.
        if (r == 0) {
            m_rows.sortBy(c);
            showGrid(-1);
            return;
        }
        const int i = r - 1;
        if (i >= m_rows.count())
            return;
        // The test is switched without a box: "Crystals" becomes "Epithelial", and any other text
        // becomes "Crystals".
        if (c == 0) {
            m_rows.setCell(i, 0,
                           m_rows.cell(i, 0) == QLatin1String("Crystals") ? QStringLiteral("Epithelial")
                                                                          : QStringLiteral("Crystals"));
        } else {
            // Indexed by the grid column. Entry 0 only fills the place, since column 0 is dealt
            // with above; a fifth grid column would need its own prompt here.
            static const QString prompts[] = {QString(), QStringLiteral("Enter Low Rang Val "),
                                              QStringLiteral("Enter High Rang Val "), QStringLiteral("Enter Symbol ")};
            g->setEnabled(false);
            const std::optional<QString> answer = iBOXOrCancel(prompts[c], QStringLiteral("Quorvane"), m_rows.cell(i, c));
            g->setEnabled(true);
            // Cancel keeps the cell; an empty "O. K." empties it.
            if (answer)
                m_rows.setCell(i, c, *answer);
        }
        // The edited row stays the current one. This runs after Cancel too, where it only redraws
        // the same cells.
        showGrid(i);
    });
}

void frmUwamRanges::cmdSave_Click()
{
    // Only the ranges changed or added are written, each over what was
    // loaded, all or nothing; a range changed at another workstation
    // meanwhile refuses the save in one sentence, and the grid shows the
    // ranges as stored now with the user's edits on top, for a second Save.
    bool changedElsewhere = false;
    const bool saved = trap(frmUwamRangesFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        // Plain ranges without their origin, used for the first check only; the second check and
        // the save take listed().
        QList<UwamRange> rows;
        for (const QStringList& c : m_rows.rows())
            rows.append(UwamRange{c.value(0), c.value(1), c.value(2), c.value(3)});
        // A range the save would drop or that can hold no value is not
        // stored in silence: the user mends it first.
        QString refusal = UwamRangesRefusal(rows);
        // The check for repeats runs only when the first found nothing, so the user gets one
        // message at a time. Either refusal leaves m_rows as it is.
        if (refusal.isEmpty())
            refusal = UwamRangesRepeated(m_loaded, listed());
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbExclamation);
            return;
        }
        try {
            SaveListedEdits(UwamRangeEdits(m_loaded, listed()));
        } catch (const db::ChangedElsewhere& e) {
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("list of ranges"), QString(), e.columns()), vbExclamation);
            // listed() is read before load replaces the rows, so the user's edits are still there
            // to be laid over the stored ranges.
            m_rows.load(ListedGridRows(RetakeUwamRanges(m_loaded, listed())));
            showGrid(-1);
            return;
        }
        // Reading again gives the added ranges an origin and makes the saved state the new base
        // for comparing, which hides Save.
        FillG();
        clearEntries();
    });
    // A conflict has had its own message already; this one is for other failures.
    if (!saved && !changedElsewhere)
        TellListNotSaved();
}

} // namespace qv

#include "moc_frmUwamRanges.cpp"
