/*
 * Edits the list of antibiotics: codes, names, four allow or exclude restrictions, two further
 * names and the order. m_loaded holds the rows as read and m_rows the rows as edited, each with a
 * hidden key that ties it to the row it came from; what to save is worked out by comparing the
 * two. Clicks and moves change m_rows and end in showGrid, which redraws the grid and enables Save
 * through listChanged. m_sortedNames remembers the order made by a heading sort, so that sorting
 * for a better view is not taken for an edit. m_current is the row the move buttons act on.
 */
#include "microbatch/screens/frmNewAntibiotics.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/Antibiotics.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmNewAntibioticsFile {
const QString Module = QStringLiteral("frmNewAntibiotics");
// A row in m_rows has nine cells: 0 the code, 1 the name, 2 to 5 the restrictions, 6 and 7 the
// further names, 8 the hidden key. Shown is a count and Origin an index; they are both 8 because
// the key comes straight after the eight visible cells. A new visible column would shift both.
constexpr int FirstRestriction = 2;
constexpr int LastRestriction = 5;
constexpr int Shown = 8;
constexpr int Origin = 8;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}

// Gives the form in which a restriction is kept in a row: "1" for allowed, drawn as a tick, and
// "0" for excluded, drawn as a cross.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// One restriction's frame with its "Allow" and "Exclude" buttons.
QGroupBox* restriction(QWidget* parent, const QString& caption, const char* name, std::array<QRadioButton*, 2>& opt)
{
    // Each pair gets a frame of its own because Qt makes radio buttons with the same parent
    // exclude one another. With one shared parent, only one button of the eight could be chosen.
    auto* frame = new QGroupBox(caption, parent);
    auto* l = new QVBoxLayout(frame);
    opt[0] = named(new QRadioButton(QStringLiteral("Allow"), frame), QStringLiteral("%1_0").arg(QLatin1String(name)));
    opt[1] = named(new QRadioButton(QStringLiteral("Exclude"), frame), QStringLiteral("%1_1").arg(QLatin1String(name)));
    // Index 0 is Allow, which cmdAdd_Click relies on when it reads the restrictions. A new
    // antibiotic is unrestricted unless the user says otherwise.
    opt[0]->setChecked(true);
    l->addWidget(opt[0]);
    l->addWidget(opt[1]);
    return frame;
}
} // namespace frmNewAntibioticsFile

frmNewAntibiotics::frmNewAntibiotics(QWidget* parent) : Screen(parent)
{
    using namespace frmNewAntibioticsFile;
    setWindowTitle(QStringLiteral("Quorvane - New Antibiotics"));

    grdAB = named(new FlexGrid(this), QStringLiteral("grdAB"));
    grdAB->setFixedCols(0);
    grdAB->setCols(8);
    grdAB->setFormatString(QStringLiteral("<Code      |<Antibiotic Name                   |^Pregnancy |^Out-Patients |"
                                          "^Children |^Pen.All |<Report Name              |<Mystria Name        "));
    grdAB->setMinimumSize(900, 380);

    auto* fraAdd = named(new QGroupBox(this), QStringLiteral("fraAdd"));
    txtCode = named(new QLineEdit(fraAdd), QStringLiteral("txtCode"));
    txtAntibiotic = named(new QLineEdit(fraAdd), QStringLiteral("txtAntibiotic"));
    cmdAdd = button(fraAdd, "cmdAdd", QStringLiteral("Add"));
    auto* names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("Code"), fraAdd));
    names->addWidget(txtCode);
    names->addWidget(new QLabel(QStringLiteral("Antibiotic"), fraAdd));
    names->addWidget(txtAntibiotic, 1);
    auto* restrictions = new QHBoxLayout;
    restrictions->addWidget(restriction(fraAdd, QStringLiteral("Pregnancy"), "optPreg", optPreg));
    restrictions->addWidget(restriction(fraAdd, QStringLiteral("Out Patients"), "optOP", optOP));
    restrictions->addWidget(restriction(fraAdd, QStringLiteral("Children"), "optChildren", optChildren));
    restrictions->addWidget(restriction(fraAdd, QStringLiteral("Penicillin Allergy"), "optPenAll", optPenAll));
    restrictions->addWidget(cmdAdd);
    auto* addLayout = new QVBoxLayout(fraAdd);
    addLayout->addLayout(names);
    addLayout->addLayout(restrictions);

    cmdMoveUp = button(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = button(this, "cmdMoveDown", QStringLiteral("Move Down"));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"));
    auto* side = new QVBoxLayout;
    side->addWidget(cmdMoveUp);
    side->addWidget(cmdMoveDown);
    side->addStretch();
    side->addWidget(cmdSave);
    side->addWidget(cmdCancel);
    auto* top = new QHBoxLayout;
    top->addWidget(grdAB, 1);
    top->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(fraAdd);
    setCancelButton(cmdCancel);

    cmdMoveUp->setEnabled(false);
    cmdMoveDown->setEnabled(false);
    cmdSave->setEnabled(false);

    new HeldRepeat(cmdMoveUp, [this] { FireUp(); });
    new HeldRepeat(cmdMoveDown, [this] { FireDown(); });
    // Typing in the add boxes is work the roads off the screen ask about, as
    // the list's changes are; Yes gives them up, No stays.
    m_addBoxes = new EditRecord(this, QStringLiteral("the antibiotic being added"));
    m_addBoxes->watch(txtCode, BoxRule::text(), QStringLiteral("Code"));
    m_addBoxes->watch(txtAntibiotic, BoxRule::text(), QStringLiteral("Antibiotic"));
    m_addBoxes->loadAbsent();
    leaveGuard().watch(m_addBoxes);
    // Giving up the changes means reading the list from storage again, so the user then sees the
    // antibiotics as they are stored at that moment.
    leaveGuard().watch(QStringLiteral("the antibiotic list"), [this] { return listChanged(); }, [this] { FillG(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    connect(cmdAdd, &QPushButton::clicked, this, &frmNewAntibiotics::cmdAdd_Click);
    connect(grdAB, &FlexGrid::clicked, this, &frmNewAntibiotics::grdAB_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmNewAntibiotics::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Comes last because FillG ends in showGrid, which needs the grid and the Save button to
    // exist.
    FillG();
}

void frmNewAntibiotics::FillG()
{
    trap(frmNewAntibioticsFile::Module, QStringLiteral("FillG"), [&] {
        QList<QStringList> rows;
        // The same call that returns the antibiotics also fills m_loaded, so the rows on show and
        // the rows they are compared with come from one read. The key is appended as the ninth
        // cell.
        for (const Antibiotic& a : LoadAntibiotics(&m_loaded))
            rows.append(AntibioticCells(a) << AntibioticsLoadedKey(a));
        m_rows.load(rows);
        m_sortedNames.clear();
        // An index into the former rows would mean nothing now. With -1 the move buttons do
        // nothing until a row is clicked again, even if they are still enabled.
        m_current = -1;
        showGrid();
    });
}

// Used after a refused save. It puts the user's changes on top of a fresh read and makes that read
// the new basis for comparison, where FillG would throw the changes away.
void frmNewAntibiotics::retake()
{
    // The fresh read goes into a separate variable because the merge below still needs the old
    // m_loaded to tell what the user changed.
    EditRows now;
    const QList<Antibiotic> stored = LoadAntibiotics(&now);
    // Tested before the rows are replaced. It is true only if a heading was clicked and no row has
    // been moved out of that order since.
    const bool sorted = !m_sortedNames.isEmpty() && names() == m_sortedNames;
    QList<QStringList> rows;
    for (const ListedRow& r : RetakeAntibiotics(m_loaded, listed(), stored))
        rows.append(QStringList(r.cells) << r.origin);
    m_loaded = now;
    m_rows.load(rows);
    // A heading sort stays a view over the rows that joined.
    m_sortedNames = sorted ? names() : QStringList();
    m_current = -1;
    showGrid();
}

void frmNewAntibiotics::showGrid()
{
    using namespace frmNewAntibioticsFile;
    const QColor yellow = colourFromStored(vbYellow);
    // Rebuilding the grid loses its scroll position, so the top row is kept here and set again
    // below, provided the grid still has that many rows.
    const int top = grdAB->topRow();
    // Keeps the heading row and drops the others before they are added again.
    grdAB->setRows(1);
    for (int i = 0; i < m_rows.count(); ++i) {
        // Cuts off the hidden key. Clearing the restriction cells below uses direct indexes, so a
        // row must have at least six cells.
        QStringList shown = m_rows.at(i).mid(0, Shown);
        const bool blank = shown.value(1).isEmpty() && shown.value(0).isEmpty();
        for (int c = FirstRestriction; c <= LastRestriction; ++c)
            shown[c].clear();
        grdAB->addItem(shown);
        const int r = grdAB->rows() - 1;
        // A row without code and name gets neither ticks nor crosses. In the other rows a value
        // other than "0", an empty one included, is drawn as a tick.
        if (!blank)
            for (int c = FirstRestriction; c <= LastRestriction; ++c)
                grdAB->setCellPicture(r, c,
                                      m_rows.cell(i, c) == QLatin1String("0") ? GridPicture::SquareCross
                                                                              : GridPicture::SquareTick);
        if (i == m_rows.marked())
            grdAB->setRowBackColor(r, yellow);
    }
    if (top < grdAB->rows())
        grdAB->setTopRow(top);
    if (m_current >= 0)
        grdAB->setRow(m_current + 1);
    // This is where Save is enabled or disabled after an edit, so a handler that changes m_rows
    // has to finish with showGrid.
    cmdSave->setEnabled(listChanged());
}

QList<ListedRow> frmNewAntibiotics::listed() const
{
    QList<ListedRow> out;
    // Splits each row into its visible cells and its key, the form in which the compare, merge and
    // save functions take it. A row added on this screen has an empty key.
    for (const QStringList& r : m_rows.rows())
        out.append(ListedRow{r.mid(0, frmNewAntibioticsFile::Shown), r.value(frmNewAntibioticsFile::Origin)});
    return out;
}

QStringList frmNewAntibiotics::names() const
{
    QStringList out;
    for (const QStringList& r : m_rows.rows())
        out.append(r.value(1));
    return out;
}

// Decides in two steps whether there is anything to save. The first looks for new rows and changed
// contents; the second looks at the order by itself, because only there can a sort be told from a
// real move.
bool frmNewAntibiotics::listChanged() const
{
    const QList<ListedRow> rows = listed();
    for (const db::RowEdit& e : AntibioticEdits(m_loaded, rows))
        if (!e.existed ? e.changed() : (e.changed() && (e.changes.size() > 1 || !e.change(QStringLiteral("ListOrder")))))
            return true;
    // Rows in another order: a change unless a heading sort put them so.
    return AntibioticsReordered(m_loaded, rows) && names() != m_sortedNames;
}

void frmNewAntibiotics::cmdAdd_Click()
{
    trap(frmNewAntibioticsFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        using frmNewAntibioticsFile::flag;
        const QString name = txtAntibiotic->text().trimmed();
        const QString code = txtCode->text().trimmed();
        if (name.isEmpty() || code.isEmpty())
            return;
        for (const QStringList& row : m_rows.rows())
            if (row.value(0).trimmed().toUpper() == code.toUpper()) {
                iMsg(QStringLiteral("Code already used."), vbCritical + vbOKOnly, QStringLiteral("Quorvane"));
                txtCode->clear();
                txtCode->setFocus();
                return;
            }
        // One row per antibiotic: a second would be stored over the first
        // (the lower row's restrictions winning) without a word.
        for (const QStringList& row : m_rows.rows())
            if (row.value(1).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                iMsg(QStringLiteral("Antibiotic already listed."), vbCritical + vbOKOnly, QStringLiteral("Quorvane"));
                txtAntibiotic->setFocus();
                return;
            }
        // The cells must follow the column order of the grid. The last three are the two further
        // names and the key, and the empty key marks the row as one that was not loaded.
        m_rows.append({code, name, flag(optPreg[0]->isChecked()), flag(optOP[0]->isChecked()),
                       flag(optChildren[0]->isChecked()), flag(optPenAll[0]->isChecked()), QString(), QString(),
                       QString()});
        txtCode->clear();
        txtAntibiotic->clear();
        // Called after the boxes are emptied, so the leave guard does not ask about an antibiotic
        // that is already in the list.
        m_addBoxes->loadAbsent();
        showGrid();
    });
}

void frmNewAntibiotics::grdAB_Click()
{
    trap(frmNewAntibioticsFile::Module, QStringLiteral("grdAB_Click"), [&] {
        const int r = grdAB->mouseRow();
        const int c = grdAB->mouseCol();
        if (r < 0)
            return;
        // The old mark goes first, so the yellow row remains only where the click below sets it
        // again, which is in the name column.
        m_rows.mark(-1);
        if (r == 0) {
            m_rows.sortBy(std::max(0, c));
            // Taken straight after the sort, before anything else can move a row, because
            // listChanged compares against exactly this order.
            m_sortedNames = names();
            m_current = -1;
            showGrid();
            return;
        }
        if (r - 1 >= m_rows.count())
            return;
        const int i = r - 1;
        // Set for a click in any column, so once the move buttons are enabled they act on the row
        // clicked last, even if it is not the yellow one.
        m_current = i;
        if (c == 0) {
            editCode(i);
        } else if (c == 1) {
            m_rows.mark(i);
            cmdMoveUp->setEnabled(true);
            cmdMoveDown->setEnabled(true);
        } else if (c >= frmNewAntibioticsFile::FirstRestriction && c <= frmNewAntibioticsFile::LastRestriction) {
            // Flips the restriction: "0" becomes "1", and any other value, an empty one too,
            // becomes "0". This agrees with showGrid, which draws everything but "0" as a tick.
            m_rows.setCell(i, c, m_rows.cell(i, c) == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (c == 6) {
            editText(i, c, QStringLiteral("Report Name"));
        } else if (c == 7) {
            editText(i, c, QStringLiteral("Mystria Name"));
        }
        showGrid();
    });
}

void frmNewAntibiotics::editCode(int index)
{
    // The grid stays disabled while the question is open, so the row behind index cannot be
    // changed by another click in it.
    grdAB->setEnabled(false);
    const std::optional<QString> answer =
        iBOXOrCancel(QStringLiteral("Code for ") + m_rows.cell(index, 1).trimmed() + QStringLiteral(" ?"),
                     QStringLiteral("Antibiotic Code"), m_rows.cell(index, 0));
    grdAB->setEnabled(true);
    // Cancel keeps the code; an empty "O. K." empties it.
    if (!answer)
        return;
    const QString code = answer->trimmed().toUpper();
    // Codes are stored with every sensitivity result and read back as names,
    // so two antibiotics never share one.
    if (!code.isEmpty())
        for (int i = 0; i < m_rows.count(); ++i)
            if (i != index && m_rows.cell(i, 0).trimmed().toUpper() == code) {
                iMsg(QStringLiteral("Code already used."), vbCritical + vbOKOnly, QStringLiteral("Quorvane"));
                return;
            }
    // Results already stored under the old code would no longer be read as
    // this antibiotic: the change is asked first.
    const QString old = m_rows.cell(index, 0).trimmed();
    // A change of case alone, such as amp to AMP, is let through without counting the stored
    // results.
    if (old.compare(code, Qt::CaseInsensitive) != 0) {
        const qint64 stored = SensitivitiesUnderCode(old);
        // The code and the name go in through one call of arg, which fills both places at once. A
        // percent sign followed by a digit in the code is therefore not mistaken for a place to
        // fill.
        if (stored > 0 && iMsg(QStringLiteral("%1 sensitivity results are stored under the code %2 and would no longer "
                                              "be read as %3. Change the code?")
                                   .arg(stored)
                                   .arg(old, m_rows.cell(index, 1).trimmed()),
                               vbYesNo + vbQuestion) != vbYes)
            return;
    }
    m_rows.setCell(index, 0, code);
}

void frmNewAntibiotics::editText(int index, int col, const QString& prompt)
{
    grdAB->setEnabled(false);
    const std::optional<QString> answer = iBOXOrCancel(prompt, QStringLiteral("Quorvane"), m_rows.cell(index, col));
    grdAB->setEnabled(true);
    // Cancel keeps the name; an empty "O. K." empties it.
    if (answer)
        m_rows.setCell(index, col, *answer);
}

void frmNewAntibiotics::FireUp()
{
    move(true);
}

void frmNewAntibiotics::FireDown()
{
    move(false);
}

void frmNewAntibiotics::move(bool up)
{
    trap(frmNewAntibioticsFile::Module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        if (m_current < 0)
            return;
        const int moved = up ? m_rows.moveUp(m_current) : m_rows.moveDown(m_current);
        if (moved < 0)
            return;
        // The index follows the row, so repeated moves carry the same antibiotic along: from index
        // 3 one step up gives 2, and showGrid then selects grid row 3.
        m_current = moved;
        showGrid();
    });
}

void frmNewAntibiotics::cmdSave_Click()
{
    // Only what changed is written, each antibiotic over what was loaded, all
    // or nothing. One changed or stored at another workstation meanwhile
    // refuses the save in one sentence; the grid then shows the antibiotics
    // as stored now with the user's changes on top, so a second Save writes
    // them knowingly. Another failure says the list was not saved, Save
    // staying enabled.
    bool changedElsewhere = false;
    const bool saved = trap(frmNewAntibioticsFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        try {
            // The edits are worked out at the moment of saving, from the rows as loaded and the
            // rows as they stand, so there is no separate record of changes to keep up to date.
            SaveAntibioticEdits(AntibioticEdits(m_loaded, listed()));
        } catch (const db::ChangedElsewhere& e) {
            // Set before the message and the retake, so a failure while reading again does not
            // bring up the second message at the end.
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("antibiotic list"), QString(), e.columns()), vbExclamation);
            retake();
            return;
        } catch (const AntibioticCodeTaken& e) {
            // The antibiotic stored with the code joins the grid, so the user
            // sees which code to change.
            changedElsewhere = true;
            iMsg(e.text(), vbExclamation);
            retake();
            return;
        }
        // After a save the list is read again, which renews m_loaded and the keys; rows added here
        // get the key of their stored antibiotic. It also ends a heading sort, since m_sortedNames
        // is cleared.
        FillG();
    });
    // Both refusals have told the user already. This is for other errors, which reach the trap and
    // make saved false.
    if (!saved && !changedElsewhere)
        TellListNotSaved();
}

} // namespace qv

#include "moc_frmNewAntibiotics.cpp"
