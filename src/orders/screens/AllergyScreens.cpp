/*
 * Two editors for allergy tests work here in different ways. The methods screen keeps the tests it
 * read in m_listed, lets the user edit the grid, and works out by comparing the two what has to be
 * saved; nothing is stored before Save. The panels screen stores each added or removed member at
 * once and then fills its tree again from the store. In both, a marked row is recorded in the
 * row's data, and sorting may move rows, so code finds a test through what travels with its row,
 * not through its position.
 */
#include "orders/screens/AllergyScreens.h"
#include "orders/screens/OrderControls.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "orders/PanelStore.h"
#include "orders/screens/PanelScreens.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

namespace {

// The colour is for the eye; isMarked reads the row data, so changing the colour here changes no
// behaviour.
const QColor kMarked(255, 255, 0);

// Marks or unmarks the row's cells from the column given on.
void paintRow(FlexGrid* g, int row, int fromCol, bool on)
{
    // The row data is the mark itself and has to be set together with the colour, or isMarked and
    // the display would disagree.
    g->setRowData(row, on);
    // A starting column of 1 leaves the code column unpainted, as g_MouseUp does.
    for (int c = fromCol; c < g->cols(); ++c)
        g->setCellBackColor(row, c, on ? kMarked : QColor());
}

} // namespace

// ---------------------------------------------------------------- frmAllergyMethods

frmAllergyMethods::frmAllergyMethods(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Allergy Method Assignment"));
    g = named(new FlexGrid, QStringLiteral("g"));
    // The other methods address these columns by number: 0 code, 1 long name, 2 short name, 3
    // method, 4 allergy mark. A column put in between shifts the numbers in showTests, changes,
    // relistKeeping, mark and g_Click.
    g->setCols(5);
    g->setFormatString(QStringLiteral("<Code      |<Long Name                    |<Short Name     |<Method              "
                                      "|^Allergy "));
    lstMethods = named(new QListWidget, QStringLiteral("lstMethods"));
    // Several methods can be selected in this mode, but cmdAssign_Click acts only when exactly one
    // is.
    lstMethods->setSelectionMode(QAbstractItemView::MultiSelection);
    cmdAssign = button(QStringLiteral("cmdAssign"), QStringLiteral("Assign"));
    cmdAddMethod = button(QStringLiteral("cmdAddMethod"), QStringLiteral("&Add New Method"));
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("E&xit"));
    // Save stays off until changes() finds a difference; g_Click, cmdAssign_Click and
    // relistKeeping switch it on, and showTests switches it off.
    cmdSave->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(g, 0, 0, 2, 1);
    grid->addWidget(lstMethods, 0, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAssign, cmdAddMethod, cmdSave, cmdCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 1);
    setCancelButton(cmdCancel);

    enableForOpener(cmdAddMethod, AllergySideScreens::listEditor);
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(cmdAssign, &QPushButton::clicked, this, [this] { cmdAssign_Click(); });
    connect(cmdAddMethod, &QPushButton::clicked, this, [this] { cmdAddMethod_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Every road off the screen (Exit, Escape, the close box) asks only while
    // a method or an allergy mark differs from what was listed; Yes gives the
    // changes up, No stays. Save is the screen's own button.
    leaveGuard().watch(QStringLiteral("the allergy methods"), [this] { return !changes().isEmpty(); },
                       [this] { showTests(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    // The guard above calls changes() when it is asked, so it can be registered before the tests
    // are listed.
    FillList();
    FillG();
}

// Filling the list again drops the selected method, so the user has to choose one again before the
// next Assign.
void frmAllergyMethods::FillList()
{
    trap(QStringLiteral("frmAllergyMethods"), QStringLiteral("FillList"), [&] {
        lstMethods->clear();
        lstMethods->addItems(orders::ConjugateMethods());
    });
}

// Reads the tests anew and makes them the base that changes() compares with. Edits still on the
// grid are lost, so relistKeeping puts them back afterwards.
void frmAllergyMethods::FillG()
{
    trap(QStringLiteral("frmAllergyMethods"), QStringLiteral("FillG"), [&] {
        m_listed = orders::ImmunoCapTests();
        showTests();
    });
}

// Draws the grid from m_listed without reading the store, which is why the leave guard can use it
// to give edits up. Afterwards grid and list agree, so Save goes off.
void frmAllergyMethods::showTests()
{
    ClearFGrid(g);
    for (int i = 0; i < m_listed.size(); ++i) {
        const orders::AllergyTest& t = m_listed[i];
        g->addItem(QStringList{t.code, t.longName, t.shortName, t.method,
                               t.allergy ? QStringLiteral("Yes") : QStringLiteral("No")});
        // The combination listed travels with its row when the grid sorts.
        g->setCellData(g->rows() - 1, 0, i);
    }
    FixG(g);
    cmdSave->setEnabled(false);
}

// Example: a test was listed with method A, the user chose B, and another workstation stored C.
// FillG lists C, the loop puts B back on the grid, and changes() now reports B against C, so the
// next save is checked against C.
void frmAllergyMethods::relistKeeping(const QList<orders::AllergyChange>& mine)
{
    FillG();
    // The test's rows as listed now (by code and names) take the method or
    // mark the user changed; the rest show what is stored.
    for (int r = 1; r < g->rows(); ++r) {
        // A row without an index gives toInt a false ok and the value 0. Without the check such a
        // row would be taken for the first test listed.
        bool ok = false;
        const int i = g->cellData(r, 0).toInt(&ok);
        if (!ok || i < 0 || i >= m_listed.size())
            continue;
        const orders::AllergyTest& t = m_listed[i];
        // The match goes by code and both names, since the list just read may have other lengths
        // and positions than the one the user edited.
        for (const orders::AllergyChange& ch : mine) {
            if (ch.listed.code != t.code || ch.listed.longName != t.longName || ch.listed.shortName != t.shortName)
                continue;
            // Only the columns the user changed are put back, so a value another workstation
            // stored in the other column stays in view.
            const QStringList columns = ch.columns();
            if (columns.contains(QStringLiteral("Method")))
                g->setTextMatrix(r, 3, ch.method);
            if (columns.contains(QStringLiteral("IsAllergy")))
                g->setTextMatrix(r, 4, ch.allergy ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
    }
    // FillG switched Save off. It comes back on only if a difference is left; when the other
    // workstation stored the very value the user chose, there is none.
    cmdSave->setEnabled(!changes().isEmpty());
}

// Compares each row with the test its index points to. Because nothing is recorded while editing,
// a mark switched from No to Yes and back to No gives no change.
QList<orders::AllergyChange> frmAllergyMethods::changes() const
{
    QList<orders::AllergyChange> out;
    for (int r = 1; r < g->rows(); ++r) {
        bool ok = false;
        const int i = g->cellData(r, 0).toInt(&ok);
        if (!ok || i < 0 || i >= m_listed.size() || g->textMatrix(r, 1).isEmpty())
            continue;
        // Any text other than exactly "Yes" counts as not marked, so the texts written by
        // showTests and g_Click must stay the same as this one.
        orders::AllergyChange ch{m_listed[i], g->textMatrix(r, 3), g->textMatrix(r, 4) == QLatin1String("Yes")};
        if (!ch.columns().isEmpty())
            out.append(ch);
    }
    return out;
}

// A row whose data was never set reads as false, that is, unmarked.
bool frmAllergyMethods::isMarked(int row) const
{
    return g->rowData(row).toBool();
}

// Only the method cell is coloured, the one that cmdAssign_Click will replace.
void frmAllergyMethods::mark(int row, bool on)
{
    g->setRowData(row, on);
    g->setCellBackColor(row, 3, on ? kMarked : QColor());
}

// A click on the heading sorts, a click in the allergy column switches the mark between Yes and
// No, and a click elsewhere on a test marks its row for Assign.
void frmAllergyMethods::g_Click()
{
    trap(QStringLiteral("frmAllergyMethods"), QStringLiteral("g_Click"), [&] {
        const int row = g->mouseRow();
        if (row == 0) {
            SortGridByHeading(g, m_descendingNext);
            return;
        }
        if (row < 1 || g->textMatrix(row, 1).isEmpty())
            return;
        // This returns before the marking loop, so switching an allergy mark leaves the row marked
        // for Assign as it was.
        if (g->mouseCol() == 4) {
            g->setTextMatrix(row, 4, g->textMatrix(row, 4) == QLatin1String("Yes") ? QStringLiteral("No")
                                                                                     : QStringLiteral("Yes"));
            cmdSave->setEnabled(!changes().isEmpty());
            return;
        }
        // Every other row is unmarked in the same pass, so at most one row is marked and
        // cmdAssign_Click may stop at the first.
        for (int r = 1; r < g->rows(); ++r)
            mark(r, r == row);
    });
}

void frmAllergyMethods::cmdAssign_Click()
{
    trap(QStringLiteral("frmAllergyMethods"), QStringLiteral("cmdAssign_Click"), [&] {
        const QList<QListWidgetItem*> chosen = lstMethods->selectedItems();
        // With no method or several selected there is no single text to assign, and the click does
        // nothing.
        if (chosen.size() != 1)
            return;
        for (int r = 1; r < g->rows(); ++r)
            if (isMarked(r)) {
                // The method goes to the grid alone; the store is written in cmdSave_Click. The
                // row is then unmarked, so each assignment needs a fresh click on a row.
                g->setTextMatrix(r, 3, chosen.first()->text());
                mark(r, false);
                cmdSave->setEnabled(!changes().isEmpty());
                return;
            }
    });
}

void frmAllergyMethods::cmdAddMethod_Click()
{
    trap(QStringLiteral("frmAllergyMethods"), QStringLiteral("cmdAddMethod_Click"), [&] {
        if (callOpener(AllergySideScreens::listEditor, QStringLiteral("Conjugate"), QStringLiteral("Conjugate"),
                       QStringLiteral("Conjugates")))
            FillList();
    });
}

void frmAllergyMethods::cmdSave_Click()
{
    // Only the methods and marks changed are written, each onto the rows its
    // combination was listed from, all or nothing. A combination changed or
    // deleted at another workstation meanwhile refuses the save in one
    // sentence and the grid keeps the changes.
    trap(QStringLiteral("frmAllergyMethods"), QStringLiteral("cmdSave_Click"), [&] {
        // Collected before relistKeeping redraws the grid, because changes() reads the grid and
        // would find no edits afterwards.
        const QList<orders::AllergyChange> edits = changes();
        if (edits.isEmpty())
            return;
        // Only a change made elsewhere is handled here. Another exception passes on to trap and
        // skips FillG, so the edits stay on the grid.
        try {
            orders::SaveAllergyMethods(edits);
        } catch (const db::ChangedElsewhere& e) {
            iMsg(ChangedElsewhereText(QStringLiteral("allergy method list"), QString(), e.columns()), vbExclamation);
            relistKeeping(edits);
            return;
        }
        // The stored rows become the new base for changes(); without this the edits just saved
        // would still count as unsaved.
        FillG();
    });
}

// ---------------------------------------------------------------- frmAllergyPanels

frmAllergyPanels::frmAllergyPanels(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Allergy Panels"));
    g = named(new FlexGrid, QStringLiteral("g"));
    // Column 2, the long name, is the text stored as a panel's member; g_MouseUp and
    // cmdAddItem_Click refuse a row where it is empty.
    g->setCols(3);
    g->setFormatString(QStringLiteral("<Code      |<Short Name     |<Long Name                    "));
    tvPanels = named(new QTreeWidget, QStringLiteral("tvPanels"));
    tvPanels->setHeaderHidden(true);
    cmdAddItem = button(QStringLiteral("cmdAddItem"), QStringLiteral("&Add Item"));
    cmdRemoveItem = button(QStringLiteral("cmdRemoveItem"), QStringLiteral("&Remove Item"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("E&xit"));
    // Both buttons start off because nothing is chosen yet. Add needs a panel and a test row,
    // Remove needs a member node.
    cmdAddItem->setEnabled(false);
    cmdRemoveItem->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(tvPanels, 0, 0);
    grid->addWidget(g, 0, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAddItem, cmdRemoveItem, cmdCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 0, 1, 2);
    setCancelButton(cmdCancel);

    connect(g, &FlexGrid::clicked, this, [this] { g_MouseUp(); });
    connect(tvPanels, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { tvPanels_Click(n); });
    connect(cmdAddItem, &QPushButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(cmdRemoveItem, &QPushButton::clicked, this, [this] { cmdRemoveItem_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    FillList();
    FillTree();
}

void frmAllergyPanels::FillList()
{
    trap(QStringLiteral("frmAllergyPanels"), QStringLiteral("FillList"), [&] {
        ClearFGrid(g);
        for (const orders::ImmTest& t : orders::AllergyMemberTests())
            g->addItem(QStringList{t.code, t.shortName, t.longName});
        FixG(g);
    });
}

void frmAllergyPanels::FillTree()
{
    // Cleared outside the trap, so a read that fails leaves an empty tree rather than an outdated
    // one. Top nodes are panels and their children are members; the other methods tell them apart
    // by parent().
    tvPanels->clear();
    trap(QStringLiteral("frmAllergyPanels"), QStringLiteral("FillTree"), [&] {
        int n = 0;
        for (const orders::PanelNode& p : orders::AllergyPanels()) {
            auto* top = new QTreeWidgetItem(tvPanels, {p.name});
            top->setData(0, Qt::UserRole, QStringLiteral("key%1").arg(n++));
            for (const QString& m : p.members)
                new QTreeWidgetItem(top, {m});
        }
    });
}

bool frmAllergyPanels::isMarked(int row) const
{
    return g->rowData(row).toBool();
}

void frmAllergyPanels::g_MouseUp()
{
    trap(QStringLiteral("frmAllergyPanels"), QStringLiteral("g_MouseUp"), [&] {
        const int row = g->mouseRow();
        if (row == 0) {
            SortGridByHeading(g, m_descendingNext);
            return;
        }
        if (row < 1 || g->textMatrix(row, 2).isEmpty())
            return;
        // At most one row is marked, so the search ends at the first one found.
        for (int r = 1; r < g->rows(); ++r)
            if (isMarked(r)) {
                paintRow(g, r, 1, false);
                break;
            }
        paintRow(g, row, 1, true);
        // cmdAddItem_Click takes its test from the current row and not from the mark, so both have
        // to point to the same row.
        g->setRow(row);
        // Add is switched on here only when the current node is a panel; with a member or no node
        // chosen it keeps its state.
        QTreeWidgetItem* n = tvPanels->currentItem();
        if (n && !n->parent())
            cmdAddItem->setEnabled(true);
        cmdRemoveItem->setEnabled(false);
    });
}

// Choosing a member turns Add off and Remove on. Choosing a panel turns Remove off and leaves Add
// as it is, since g_MouseUp is what switches it on.
void frmAllergyPanels::tvPanels_Click(QTreeWidgetItem* node)
{
    if (!node)
        return;
    if (!node->parent()) {
        cmdRemoveItem->setEnabled(false);
    } else {
        cmdAddItem->setEnabled(false);
        cmdRemoveItem->setEnabled(true);
    }
}

void frmAllergyPanels::cmdAddItem_Click()
{
    trap(QStringLiteral("frmAllergyPanels"), QStringLiteral("cmdAddItem_Click"), [&] {
        QTreeWidgetItem* panel = tvPanels->currentItem();
        const int row = g->row();
        // Checked again, because the current node or row may have moved since the button was
        // switched on.
        if (!panel || panel->parent() || row < 1 || g->textMatrix(row, 2).isEmpty())
            return;
        // The name is copied because FillTree destroys the nodes, and the panel is looked up again
        // by its name.
        const QString name = panel->text(0);
        // An add that fails is told, the tree left as stored.
        bool added = false;
        if (!writeOrTell(QStringLiteral("frmAllergyPanels"), QStringLiteral("cmdAddItem_Click"), cmdAddItem->text(),
                         [&] { added = orders::AddAllergyMember(name, g->textMatrix(row, 2)); }))
            return;
        // The write went through without an error but added nothing: the test is already a member.
        if (!added) {
            TellMemberAlreadyThere(tvPanels, name, g->textMatrix(row, 2), [this] { FillTree(); });
            return;
        }
        FillTree();
        // Filling the tree lost the selection; the panel is chosen again so that further tests can
        // go to it.
        SelectPanelNode(tvPanels, name);
        // The next add needs another click on a test row, which keeps a second press from sending
        // the same test again.
        cmdAddItem->setEnabled(false);
    });
}

void frmAllergyPanels::cmdRemoveItem_Click()
{
    trap(QStringLiteral("frmAllergyPanels"), QStringLiteral("cmdRemoveItem_Click"), [&] {
        // Remove goes off only when the helper reports success; otherwise it stays as it was.
        if (RemoveChosenMember(tvPanels, QStringLiteral("frmAllergyPanels"), QStringLiteral("cmdRemoveItem_Click"),
                               cmdRemoveItem->text(), orders::RemoveAllergyMember, [&] { FillTree(); }))
            cmdRemoveItem->setEnabled(false);
    });
}

} // namespace qv

#include "moc_AllergyScreens.cpp"
