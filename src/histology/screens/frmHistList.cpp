/*
 * Edits three code lists, each a set of codes with texts, one list at a time. The chosen list type
 * decides which rows are loaded into m_model; adding, sorting, marking, taking out and moving all
 * work on that model, and showRows then redraws the grid from it. The grid itself supplies only
 * the position clicked. Loading, adding, moving and a refused save set the Save button to show
 * whether the model has changes. The leave guard watches the model and the add boxes together, and
 * is asked before another list replaces the rows.
 */
#include "histology/screens/frmHistList.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "histology/HistoRegisters.h"
#include "frame/widgets/ControlUtils.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmhistlist {
const QString kModule = QStringLiteral("frmHistList");
} // namespace frmhistlist
namespace frmhistlist {
const QColor Yellow(255, 255, 0);
} // namespace frmhistlist
// Types, Captions, the radio buttons and m_shownType share one index: 0 is "SH" in all of them. A
// new list needs an entry at the same place in each, and the loops over 3 widened.
const char* const Types[3] = {"SH", "NA", "PH"};
const char* const Captions[3] = {"Histology Stains", "Nature of Specimen", "Histology Autotext"};

} // namespace

frmHistList::frmHistList(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Histology Lists"));
    auto* types = new QGroupBox(QStringLiteral("List Type"));
    auto* tl = new QVBoxLayout(types);
    for (int i = 0; i < 3; ++i) {
        o[i] = named(new QRadioButton(QLatin1String(Captions[i])), QStringLiteral("o_%1").arg(i));
        tl->addWidget(o[i]);
        // clicked comes from the user alone, also when the button was already checked. So the same
        // list can be read again by clicking it, and the setChecked calls in o_MouseUp do not
        // start another load.
        connect(o[i], &QRadioButton::clicked, this, [this, i] { o_MouseUp(i); });
    }
    FrameAdd = named(new QGroupBox(QStringLiteral("Add New")), QStringLiteral("FrameAdd"));
    tCode = named(new QLineEdit, QStringLiteral("tCode"));
    tText = named(new QLineEdit, QStringLiteral("tText"));
    bAdd = named(new QPushButton(QStringLiteral("Add")), QStringLiteral("bAdd"));
    auto* al = new QGridLayout(FrameAdd);
    al->addWidget(new QLabel(QStringLiteral("Code")), 0, 0);
    al->addWidget(tCode, 0, 1);
    al->addWidget(new QLabel(QStringLiteral("Text")), 1, 0);
    al->addWidget(tText, 1, 1);
    al->addWidget(bAdd, 0, 2, 2, 1);
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(2);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Code          |<Text                                             "));
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    bMoveUp = named(new QPushButton(QStringLiteral("Move Up")), QStringLiteral("bMoveUp"));
    bMoveDown = named(new QPushButton(QStringLiteral("Move Down")), QStringLiteral("bMoveDown"));
    bSave = named(new QPushButton(QStringLiteral("Save")), QStringLiteral("bSave"));
    bPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("bPrint"));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    for (QPushButton* b : {bAdd, bMoveUp, bMoveDown, bSave, bPrint, bCancel})
        b->setAutoDefault(false);
    setCancelButton(bCancel);
    // Nothing has changed and no row is marked yet: Save appears with the first change, the move
    // buttons become usable with the first row clicked.
    bSave->hide();
    bMoveUp->setEnabled(false);
    bMoveDown->setEnabled(false);

    auto* side = new QVBoxLayout;
    side->addWidget(types);
    side->addWidget(bMoveUp);
    side->addWidget(bMoveDown);
    side->addStretch();
    side->addWidget(bSave);
    side->addWidget(bPrint);
    side->addWidget(bCancel);
    auto* left = new QVBoxLayout;
    left->addWidget(FrameAdd);
    left->addWidget(g, 1);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left, 1);
    h->addLayout(side);
    resize(640, 520);

    connect(bAdd, &QPushButton::clicked, this, [this] { bAdd_Click(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(g, &FlexGrid::doubleClicked, this, [this] { g_DblClick(); });
    connect(bMoveUp, &QPushButton::clicked, this, [this] { bMoveUp_Click(); });
    connect(bMoveDown, &QPushButton::clicked, this, [this] { bMoveDown_Click(); });
    connect(bSave, &QPushButton::clicked, this, [this] { bSave_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Every road off the list (another list type, Exit, Escape, the close box)
    // asks only while the rows differ from what was read or the add boxes
    // hold typing; Yes gives the changes up, No stays.
    m_addBoxes = new EditRecord(this, QStringLiteral("the row being added"));
    m_addBoxes->watch(tCode, BoxRule::text(), QStringLiteral("Code"));
    m_addBoxes->watch(tText, BoxRule::text(), QStringLiteral("Text"));
    // The boxes have no stored row behind them, so whatever is typed from here on counts as
    // unsaved.
    m_addBoxes->loadAbsent();
    leaveGuard().watch(m_addBoxes);
    // The guard gets two functions for the list: one tells whether there are changes, the other
    // gives them up. Reverting touches only the model, so the grid and the Save button have to be
    // brought into line here as well.
    leaveGuard().watch(QStringLiteral("the list"), [this] { return m_model.changed(); },
                       [this] {
                           m_model.revert();
                           showRows();
                           bSave->setVisible(m_model.changed());
                       });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
    // Draws the headed grid with one blank row before any list is chosen.
    showRows();
}

// Returns the stored type code of the checked button, or an empty string while none is checked.
// FillG then loads no rows and bSave_Click does nothing.
QString frmHistList::listType() const
{
    for (int i = 0; i < 3; ++i)
        if (o[i]->isChecked())
            return QLatin1String(Types[i]);
    return {};
}

void frmHistList::Form_Activate()
{
    // Only the first activation fills the grid. Reading again each time the screen came to the
    // front would throw away unsaved rows.
    if (m_activated)
        return;
    m_activated = true;
    FillG();
}

void frmHistList::o_MouseUp(int index)
{
    // The list is read again in place of the rows on show (the same list
    // too, clicked again): rows added or moved and not saved, or typing in
    // the add boxes, are asked about first.
    if (!leaveGuard().mayLeave()) {
        // Qt has already checked the clicked button by now. Checking the earlier one again
        // unchecks it, so the buttons go on naming the list whose rows are on show.
        if (m_shownType >= 0) {
            o[m_shownType]->setChecked(true);
        } else {
            // With no list shown yet, for instance when only the add boxes held typing, no button
            // can be checked in its place. An exclusive group refuses to uncheck its checked
            // button, so exclusivity is lifted for that one step.
            o[index]->setAutoExclusive(false);
            o[index]->setChecked(false);
            o[index]->setAutoExclusive(true);
        }
        return;
    }
    m_shownType = index;
    // The button has to be checked before FillG, which finds the list to read through listType.
    o[index]->setChecked(true);
    FillG();
    QString caption = QLatin1String(Captions[index]);
    // Makes the caption singular for the frame: "Histology Stains" becomes "Add New Histology
    // Stain", while "Nature of Specimen" is used as it is.
    if (caption.endsWith(QLatin1Char('s')))
        caption.chop(1);
    FrameAdd->setTitle(QStringLiteral("Add New ") + caption);
    clearBoxes();
    tCode->setFocus();
}

// Empties the boxes and resets their record in one place, so the guard does not go on asking about
// a row that has been added or given up.
void frmHistList::clearBoxes()
{
    tCode->clear();
    tText->clear();
    m_addBoxes->loadAbsent();
}

// Replaces the model's rows with the stored ones and drops any unsaved changes, so callers settle
// those first: o_MouseUp through the guard, bSave_Click by having stored them.
void frmHistList::FillG()
{
    trap(frmhistlist::kModule, QStringLiteral("FillG"), [&] {
        const QString type = listType();
        m_model.load(type.isEmpty() ? QList<CodeListItem>{} : LoadCodeList(type));
        showRows();
        bSave->setVisible(m_model.changed());
    });
}

// Draws the model; the marked row is yellow in all its cells.
void frmHistList::showRows(int current)
{
    // At least one row is kept below the heading. An empty list gives n = 1 and two grid rows, the
    // second blank; three items give four rows.
    const int n = qMax(1, m_model.count());
    g->setRows(n + 1);
    for (int i = 0; i < n; ++i) {
        const CodeListItem item = i < m_model.count() ? m_model.at(i) : CodeListItem{};
        g->setTextMatrix(i + 1, 0, item.Code);
        g->setTextMatrix(i + 1, 1, item.Text);
        for (int c = 0; c < 2; ++c)
            g->setCellBackColor(i + 1, c, item.Marked ? frmhistlist::Yellow : QColor());
    }
    // current counts from 0 in the model, while grid row 0 is the heading, hence the 1 added. A
    // negative value leaves the grid's current row alone.
    if (current >= 0)
        g->setRow(current + 1);
}

void frmHistList::bAdd_Click()
{
    QString code = tCode->text(), text = tText->text();
    const bool added = m_model.add(code, text);
    // The texts go back into the boxes as add left them, before its answer is looked at, so a
    // refused row stays there to be corrected.
    tCode->setText(code);
    tText->setText(text);
    if (!added)
        return;
    clearBoxes();
    bSave->setVisible(m_model.changed());
    showRows();
}

void frmHistList::g_Click()
{
    // A click on the heading sorts by that column. The mark is dropped first, and a column below 0
    // counts as the first.
    if (g->mouseRow() == 0) {
        m_model.mark(-1);
        m_model.sortBy(qMax(0, g->mouseCol()));
        showRows();
        return;
    }
    const int r = g->row();
    // The order of these tests matters: at() is reached only for a row the model has. In an empty
    // list the blank row is r = 1 with a count of 0, so the second test stops it.
    if (r < 1 || r > m_model.count() || m_model.at(r - 1).isBlank()) {
        m_model.mark(-1);
        showRows();
        return;
    }
    m_model.mark(r - 1);
    showRows(r - 1);
    // The buttons stay enabled when the mark is later dropped, which is why both move methods
    // check for a marked row themselves.
    bMoveUp->setEnabled(true);
    bMoveDown->setEnabled(true);
}

// Double-clicking a row's text moves the row out of the list into the add boxes, where it can be
// changed and added again. A double click on the code column, the heading or a blank row does
// nothing.
void frmHistList::g_DblClick()
{
    const int r = g->row();
    if (g->col() != 1 || r < 1 || r > m_model.count() || m_model.at(r - 1).isBlank())
        return;
    // Taking a row out is no change to save by itself: the stored row stays.
    const CodeListItem item = m_model.takeOut(r - 1);
    tCode->setText(item.Code);
    tText->setText(item.Text);
    showRows();
}

void frmHistList::bMoveUp_Click()
{
    const int i = m_model.marked();
    if (i < 0)
        return;
    // The model answers with the row's new index, or a negative number if it did not move. For a
    // new index of 1 showRows selects grid row 2, so the selection follows the row and repeated
    // clicks carry it further.
    const int to = m_model.moveUp(i);
    if (to < 0)
        return;
    bSave->setVisible(m_model.changed());
    showRows(to);
}

void frmHistList::bMoveDown_Click()
{
    const int i = m_model.marked();
    if (i < 0)
        return;
    // A row that cannot go down gives a negative number here as well, and the grid and the Save
    // button stay as they are.
    const int to = m_model.moveDown(i);
    if (to < 0)
        return;
    bSave->setVisible(m_model.changed());
    showRows(to);
}

void frmHistList::bSave_Click()
{
    // Only the rows changed are written, each over what was read, all or
    // nothing. A row changed or deleted at another workstation meanwhile, or
    // a code stored there first, refuses the save in one sentence; the grid
    // then shows the rows as stored with the user's edits on top, so a second
    // Save writes knowingly.
    const QString type = listType();
    if (type.isEmpty())
        return;
    // A refusal is handled inside the trap, which then ends normally, so this flag is what keeps
    // the code below from running. If the trap itself reports failure, the method also stops, with
    // the edits still in the model.
    bool refused = false;
    if (!trap(frmhistlist::kModule, QStringLiteral("bSave_Click"), [&] {
            try {
                SaveCodeList(type, m_model);
            } catch (const db::ChangedElsewhere& e) {
                refused = true;
                iMsg(ChangedElsewhereText(QStringLiteral("list"), QString(), e.columns()), vbExclamation);
                m_model.retake(LoadCodeList(type));
                showRows();
                bSave->setVisible(m_model.changed());
            }
        })
        || refused)
        return;
    // Reading the list back makes the rows as now stored the starting point for the next changes
    // and hides Save again.
    FillG();
    clearBoxes();
    tCode->setFocus();
    // No row has been clicked since the list was read back, so moving waits for the next g_Click.
    bMoveUp->setEnabled(false);
    bMoveDown->setEnabled(false);
}

void frmHistList::bPrint_Click()
{
    trap(frmhistlist::kModule, QStringLiteral("bPrint_Click"), [&] {
        const QString type = listType();
        LinePrinter& p = Printer().newDocument();
        p.printLine();
        p.printLine(QStringLiteral("List of ") + (type == QLatin1String("SH")   ? QStringLiteral("Histology Stains")
                                                  : type == QLatin1String("NA") ? QStringLiteral("Nature of Specimens")
                                                                                : QStringLiteral("Histology Autotext")));
        // Prints the model's rows in their present order, unsaved changes included, with the code
        // at column 1 and the text at column 20.
        for (const CodeListItem& item : m_model.rows())
            p.printRow({1, 20}, {item.Code, item.Text});
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmHistList.cpp"
