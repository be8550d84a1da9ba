/*
 * Shows the sample categories in a grid where names can be added and rows moved or sorted. An
 * added name is written at once, while moves and sorts change just the grid until saveOrder writes
 * them. FillG reads the names and remembers their order in m_loadedOrder; comparing that with
 * shownOrder tells the leave guard whether an order is waiting to be saved. FillG therefore has to
 * run before the comparison means anything, and again after each change to the stored names.
 */
#include "definitions/screens/frmAddCat.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "definitions/NewTests.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmaddcat {
const QString kModule = QStringLiteral("frmAddCat");
} // namespace frmaddcat
}

frmAddCat::frmAddCat(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Categories"));
    grdCat = new FlexGrid(this);
    grdCat->setObjectName(QStringLiteral("grdCat"));
    grdCat->setCols(1);
    grdCat->setFixedCols(0);
    grdCat->setFormatString(QStringLiteral("<Category                      "));
    txtCat = new QLineEdit(this);
    txtCat->setObjectName(QStringLiteral("txtCat"));
    // Lets eventFilter see the box gain focus, which switches the move buttons off.
    txtCat->installEventFilter(this);
    cmdAdd = namedButton(this, "cmdAdd", QStringLiteral("Add"));
    cmdMoveUp = namedButton(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = namedButton(this, "cmdMoveDown", QStringLiteral("Move Down"));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("Save"));
    cmdExit = namedButton(this, "cmdExit", QStringLiteral("Exit"));

    auto* add = new QGroupBox(QStringLiteral("Add new Category"), this);
    auto* addRow = new QHBoxLayout(add);
    addRow->addWidget(txtCat);
    addRow->addWidget(cmdAdd);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdMoveUp, cmdMoveDown, cmdSave, cmdExit})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdCat, 1);
    main->addWidget(add);
    main->addLayout(buttons);
    setCancelButton(cmdExit);
    // Save starts off and is switched on by move; the move buttons wait for a click on a row.
    cmdSave->setEnabled(false);
    enableMoves(false);

    m_new = new EditRecord(this, QStringLiteral("The new category"));
    m_new->bind(txtCat, QStringLiteral("Cat"), BoxRule::text(), QStringLiteral("Category"));
    m_new->setSource(QStringLiteral("Categorys"), {});
    m_new->loadAbsent();
    // A name typed but not added is saved on leaving by the same routine as the Add button.
    leaveGuard().watch(m_new, [this] { return addCategory(); });
    // The order is watched through functions: the first tells whether it changed, the second drops
    // the change by reading the stored names again, the third saves it.
    leaveGuard().watch(
        QStringLiteral("The category order"), [this] { return shownOrder() != m_loadedOrder; },
        [this] { FillG(); }, [this] { return saveOrder(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmAddCat::cmdAdd_Click);
    connect(grdCat, &FlexGrid::clicked, this, &frmAddCat::grdCat_Click);
    connect(cmdMoveUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(cmdMoveDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(cmdSave, &QPushButton::clicked, this, &frmAddCat::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

void frmAddCat::Form_Activate()
{
    // Reading again on a later activation would throw away moves not yet saved.
    if (m_activated)
        return;
    m_activated = true;
    FillG();
}

void frmAddCat::FillG()
{
    trap(frmaddcat::kModule, QStringLiteral("FillG"), [&] {
        ClearFGrid(grdCat);
        for (const QString& name : CategoryNames())
            grdCat->addItem(QStringList{name});
        FixG(grdCat);
        // Taken from the filled grid and not from the names read, so later comparisons see the
        // same treatment of blank rows on both sides.
        m_loadedOrder = shownOrder();
    });
}

// Starts at row 1 to pass over the heading and skips blank rows, so rows A, blank, B give A, B.
QStringList frmAddCat::shownOrder() const
{
    QStringList names;
    for (int r = 1; r < grdCat->rows(); ++r)
        if (!grdCat->textMatrix(r, 0).isEmpty())
            names << grdCat->textMatrix(r, 0);
    return names;
}

void frmAddCat::enableMoves(bool on)
{
    cmdMoveUp->setEnabled(on);
    cmdMoveDown->setEnabled(on);
}

// Watches without consuming: the event still goes on to the base class, so the box takes focus as
// usual.
bool frmAddCat::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtCat && e->type() == QEvent::FocusIn)
        enableMoves(false);
    return Screen::eventFilter(o, e);
}

// Returns true when the name was added and also when the box is empty, since nothing is then left
// to save. The flag is set at the very end, so a failure on the way leaves it false.
bool frmAddCat::addCategory()
{
    bool added = false;
    trap(frmaddcat::kModule, QStringLiteral("cmdAdd_Click"), [&] {
        // Trimmed and upper-cased in the box itself, so " blood " is stored and shown as BLOOD.
        txtCat->setText(txtCat->text().trimmed().toUpper());
        if (txtCat->text().isEmpty()) {
            txtCat->setFocus();
            added = true; // nothing to add
            return;
        }
        // An order moved and not saved stays on show, the new name after it.
        const bool moved = shownOrder() != m_loadedOrder;
        // Must be read before FillG, which overwrites both the grid and m_loadedOrder.
        QStringList pending = shownOrder();
        AddCategory(txtCat->text());
        FillG();
        // With A, B, C stored, B, A, C shown and D added, a reload of A, B, C, D makes pending B,
        // A, C, D, and this is written back over the rows. m_loadedOrder keeps the stored order,
        // so the move still counts as unsaved. The row limit stops writing past the grid if fewer
        // names came back.
        if (moved) {
            for (const QString& name : m_loadedOrder)
                if (!pending.contains(name))
                    pending << name;
            for (int i = 0; i < pending.size() && i + 1 < grdCat->rows(); ++i)
                grdCat->setTextMatrix(i + 1, 0, pending[i]);
        }
        txtCat->clear();
        m_new->takeState();
        txtCat->setFocus();
        added = true;
    });
    return added;
}

void frmAddCat::cmdAdd_Click() { addCategory(); }

void frmAddCat::grdCat_Click()
{
    // A click on the heading sorts. The flag is flipped before use and starts false, so the first
    // click sorts descending. Row and RowSel span the rows to sort, and column 0 is the key.
    if (grdCat->mouseRow() == 0) {
        m_descending = !m_descending;
        grdCat->setRow(1);
        grdCat->setRowSel(grdCat->rows() - 1);
        grdCat->setCol(0);
        grdCat->sort(m_descending ? GridSort::StringNoCaseDescending : GridSort::StringNoCaseAscending);
        enableMoves(false);
        return;
    }
    if (grdCat->mouseRow() < 1)
        return;
    // Clears the colour from all rows first so that one at most is marked; an invalid QColor
    // stands for no colour of its own. The current row set below is what move works on.
    for (int r = 1; r < grdCat->rows(); ++r)
        grdCat->setCellBackColor(r, 0, QColor());
    grdCat->setRow(grdCat->mouseRow());
    grdCat->setCellBackColor(grdCat->row(), 0, colourFromStored(vbYellow));
    enableMoves(true);
}

// Swaps the current name with its neighbour, -1 for up and 1 for down. From row 3, -1 gives row 2;
// from row 1 it gives 0, the heading, and nothing happens. The mark and current row follow the
// name, so repeated presses carry it further.
void frmAddCat::move(int by)
{
    const int from = grdCat->row();
    const int to = from + by;
    if (from < 1 || to < 1 || to >= grdCat->rows())
        return;
    const QString moved = grdCat->textMatrix(from, 0);
    grdCat->setTextMatrix(from, 0, grdCat->textMatrix(to, 0));
    grdCat->setTextMatrix(to, 0, moved);
    grdCat->setCellBackColor(from, 0, QColor());
    grdCat->setCellBackColor(to, 0, colourFromStored(vbYellow));
    grdCat->setRow(to);
    cmdSave->setEnabled(true);
}

bool frmAddCat::saveOrder()
{
    return trap(frmaddcat::kModule, QStringLiteral("cmdSave_Click"), [&] {
        const QStringList names = shownOrder();
        SaveCategoryOrder(names);
        // Updated after the write, so an order that failed to save still differs and is asked
        // about on leaving.
        m_loadedOrder = names;
        cmdSave->setEnabled(false);
        enableMoves(false);
    });
}

void frmAddCat::cmdSave_Click() { saveOrder(); }

} // namespace qv

#include "moc_frmAddCat.cpp"
