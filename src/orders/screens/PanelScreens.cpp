/*
 * Builds the screens that edit order panels: frmPanels changes which tests belong to a panel, and
 * frmPanelBarCodes sets the barcode of a panel, opened through the department buttons of
 * frmPanelsBarcodeSelection. The caller fills in the public fields first and then calls Form_Load,
 * which turns them into table names and fills the lists for the sample type shown in the combo
 * box. A stored change goes through a function of orders, after which the tree is read again, or
 * the barcode cell set, so the screen follows the store. The free functions work on a tree passed
 * to them and take the store call or the refill as a callback, so they do not depend on frmPanels.
 */
#include "orders/screens/PanelScreens.h"
#include "orders/screens/OrderControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

// The direction flag belongs to the caller and is shared by the grid's columns: after a descending
// sort on one column, a click on another heading sorts ascending. It is flipped only when a sort
// was made.
void SortGridByHeading(FlexGrid* g, bool& descendingNext)
{
    // The row count includes the heading, so with 2 rows there is a single data row and nothing to
    // sort.
    if (g->mouseRow() != 0 || g->rows() <= 2)
        return;
    // The sort acts on the selected block, so the selection is set to the clicked column and to
    // rows 1 up to the last, which keeps heading row 0 out of it.
    g->setCol(g->mouseCol());
    g->setColSel(g->mouseCol());
    g->setRow(1);
    g->setRowSel(g->rows() - 1);
    g->sort(descendingNext ? GridSort::GenericDescending : GridSort::GenericAscending);
    descendingNext = !descendingNext;
}

// ---------------------------------------------------------------- frmPanels

frmPanels::frmPanels(QWidget* parent) : Screen(parent)
{
    cmbSampleType = named(new QComboBox, QStringLiteral("cmbSampleType"));
    Tree = named(new QTreeWidget, QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    List1 = named(new QListWidget, QStringLiteral("List1"));
    cmdAddNewPanel = button(QStringLiteral("cmdAddNewPanel"), QStringLiteral("Add New Panel"));
    cmdAddItem = button(QStringLiteral("cmdAddItem"), QStringLiteral("&Add Item"));
    cmdRemoveItem = button(QStringLiteral("cmdRemoveItem"), QStringLiteral("&Remove Item"));
    cmdRemovePanel = button(QStringLiteral("cmdRemovePanel"), QStringLiteral("Remove Panel"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    // These three act on a chosen node or test, so they stay disabled until Tree_NodeClick or
    // List1_Click finds a fitting choice.
    for (QPushButton* b : {cmdAddItem, cmdRemoveItem, cmdRemovePanel})
        b->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Sample Type")), 0, 0);
    grid->addWidget(cmbSampleType, 0, 1);
    grid->addWidget(Tree, 1, 0, 1, 2);
    grid->addWidget(List1, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAddNewPanel, cmdAddItem, cmdRemoveItem, cmdRemovePanel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 1, 3);
    setCancelButton(cmdCancel);

    // The activated signal comes only from a choice by the user, so filling the combo box in
    // Form_Load does not start a read; Form_Load calls both fills itself.
    connect(cmbSampleType, qOverload<int>(&QComboBox::activated), this, [this] {
        FillList();
        FillTree();
    });
    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { Tree_NodeClick(n); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(cmdAddNewPanel, &QPushButton::clicked, this, [this] { cmdAddNewPanel_Click(); });
    connect(cmdAddItem, &QPushButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(cmdRemoveItem, &QPushButton::clicked, this, [this] { cmdRemoveItem_Click(); });
    connect(cmdRemovePanel, &QPushButton::clicked, this, [this] { cmdRemovePanel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// The order matters: the fills need m_tables for the table names and the combo box for the sample
// type, so both are set first.
void frmPanels::Form_Load()
{
    trap(QStringLiteral("frmPanels"), QStringLiteral("Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Quorvane - Define ") + Department + QStringLiteral(" Panels"));
        // A department without panel tables gives empty names, which FillList and FillTree test
        // for: the screen then opens with an empty list and tree.
        m_tables = orders::PanelTablesFor(Department).value_or(orders::PanelTables{});
        cmbSampleType->clear();
        cmbSampleType->addItems(orders::SampleTypeTexts());
        FillList();
        FillTree();
    });
}

QString frmPanels::typeCode() const
{
    return orders::SampleTypeCode(cmbSampleType->currentText());
}

// Only panel nodes are given a key, so a member node gives an empty string, as does a null node.
QString frmPanels::nodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void frmPanels::FillList()
{
    trap(QStringLiteral("frmPanels"), QStringLiteral("FillList"), [&] {
        List1->clear();
        if (!m_tables.panels.isEmpty())
            List1->addItems(orders::PanelTestNames(m_tables, typeCode()));
    });
}

// Rebuilds the tree from the store. Every node is deleted, so callers must copy the texts they
// need beforehand and must not use an item pointer afterwards. A panel that was only typed in and
// has no stored item is lost here as well.
void frmPanels::FillTree()
{
    // Hidden while it is rebuilt. The matching show() stands outside the trap, so the tree comes
    // back after a failed read and after the early return, which leaves only the lambda.
    Tree->hide();
    Tree->clear();
    trap(QStringLiteral("frmPanels"), QStringLiteral("FillTree"), [&] {
        if (m_tables.panels.isEmpty())
            return;
        int n = 0;
        for (const orders::PanelNode& p : orders::PanelTree(m_tables.panels, typeCode())) {
            auto* top = new QTreeWidgetItem(Tree, {p.name});
            // Keys count from 0 in the order listed, so the first panel is "key0" and the third
            // "key2". They are given afresh at each fill and do not identify a panel from one fill
            // to the next.
            top->setData(0, Qt::UserRole, QStringLiteral("key%1").arg(n++));
            for (const QString& m : p.members)
                new QTreeWidgetItem(top, {m});
        }
        if (Tree->topLevelItemCount() > 0) {
            // Makes the first panel current without a click, so Tree_NodeClick does not run and
            // the buttons keep their state. Handlers that refill therefore set their own button
            // afterwards.
            Tree->setCurrentItem(Tree->topLevelItem(0));
            Tree->scrollToItem(Tree->topLevelItem(0));
        }
    });
    Tree->show();
}

// A top-level node is a panel and a node with a parent is a member, which decides which of the two
// remove buttons applies. Adding is disabled until a test is clicked in the list again.
void frmPanels::Tree_NodeClick(QTreeWidgetItem* node)
{
    const bool panel = node && !node->parent();
    cmdRemovePanel->setEnabled(panel);
    cmdRemoveItem->setEnabled(!panel);
    cmdAddItem->setEnabled(false);
}

// A test can be added only while a panel node is current; with a member current the Add button is
// left as it was. Remove Item is disabled because the last click was on the list and no longer on
// a member.
void frmPanels::List1_Click()
{
    QTreeWidgetItem* n = Tree->currentItem();
    if (n && !n->parent())
        cmdAddItem->setEnabled(true);
    cmdRemoveItem->setEnabled(false);
}

// Puts the panel in the tree only and writes nothing to the store; cmdAddItem_Click stores the
// name together with its first test. A cancelled or blank answer adds no node.
void frmPanels::cmdAddNewPanel_Click()
{
    trap(QStringLiteral("frmPanels"), QStringLiteral("cmdAddNewPanel_Click"), [&] {
        const QString name = iBOX(QStringLiteral("Enter New PanelName.")).trimmed();
        if (name.isEmpty())
            return;
        // Counted up before use, so the first key is "newkey1". The counter is not reset by a
        // refill, so a key is not given twice while the screen object lives.
        ++m_newPanels;
        auto* top = new QTreeWidgetItem(Tree, {name});
        top->setData(0, Qt::UserRole, QStringLiteral("newkey%1").arg(m_newPanels));
        // The new panel becomes current, so a click on a test can enable Add Item straight away.
        Tree->setCurrentItem(top);
        Tree->scrollToItem(top);
    });
}

bool RemoveChosenMember(QTreeWidget* tree, const QString& module, const QString& procedure, const QString& caption,
                        const std::function<void(const QString&, const QString&)>& remove,
                        const std::function<void()>& refill)
{
    QTreeWidgetItem* node = tree->currentItem();
    // Stops before anything is written when no node or a panel node is current: such a node has no
    // parent to name the panel.
    if (!node || !node->parent())
        fail(QStringLiteral("The node chosen is not a member of a panel"));
    // Both texts are copied before the refill, which deletes the node they come from.
    const QString panel = node->parent()->text(0);
    const QString member = node->text(0);
    if (!writeOrTell(module, procedure, caption, [&] { remove(panel, member); }))
        return false;
    refill();
    SelectPanelNode(tree, panel);
    return true;
}

// Looks for the member in the tree as it stands before the refill, since afterwards it would be
// found in either case. The panel name must match exactly, the member in any case: with "TSH"
// shown, a refused "tsh" returns without a message.
void TellMemberAlreadyThere(QTreeWidget* tree, const QString& panel, const QString& member,
                            const std::function<void()>& refill)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree->topLevelItem(i);
        if (top->text(0) != panel)
            continue;
        for (int k = 0; k < top->childCount(); ++k)
            if (top->child(k)->text(0).compare(member, Qt::CaseInsensitive) == 0)
                return;
    }
    iMsg(QStringLiteral("%1 is already in the panel %2: it was added at another workstation.").arg(member, panel),
         vbInformation);
    refill();
    SelectPanelNode(tree, panel);
}

// Names are compared exactly and the first match wins. If no panel has the name, the current node
// is left as it was, which after FillTree is the first panel.
void SelectPanelNode(QTreeWidget* tree, const QString& name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (top->text(0) == name) {
            tree->setCurrentItem(top);
            top->setExpanded(true);
            if (top->childCount() > 0)
                tree->scrollToItem(top->child(0));
            return;
        }
    }
}

// Tells two outcomes apart: a write that fails ends in writeOrTell, while a write that runs but
// adds nothing leaves added false and means the test is already in the panel.
void frmPanels::cmdAddItem_Click()
{
    trap(QStringLiteral("frmPanels"), QStringLiteral("cmdAddItem_Click"), [&] {
        QTreeWidgetItem* panel = Tree->currentItem();
        QListWidgetItem* test = List1->currentItem();
        if (!panel || panel->parent() || !test)
            return;
        // Copied because FillTree deletes the panel's node before the name is used to select it
        // again. The test belongs to List1, which FillTree does not touch.
        const QString name = panel->text(0);
        // An add that fails is told, the tree left as stored.
        bool added = false;
        if (!writeOrTell(QStringLiteral("frmPanels"), QStringLiteral("cmdAddItem_Click"), cmdAddItem->text(),
                         [&] { added = orders::AddPanelItem(m_tables.panels, name, test->text(), typeCode()); }))
            return;
        if (!added) {
            cmdAddItem->setEnabled(false);
            TellMemberAlreadyThere(Tree, name, test->text(), [this] { FillTree(); });
            return;
        }
        FillTree();
        SelectPanelNode(Tree, name);
        // The same test is still current in the list, so the button is disabled until the next
        // click there, which keeps a second press from adding it again.
        cmdAddItem->setEnabled(false);
    });
}

void frmPanels::cmdRemoveItem_Click()
{
    trap(QStringLiteral("frmPanels"), QStringLiteral("cmdRemoveItem_Click"), [&] {
        // After a removal the panel node is current instead of a member, so the button is
        // disabled. After a failed one the member is still chosen and the button stays enabled for
        // another try.
        if (RemoveChosenMember(
                Tree, QStringLiteral("frmPanels"), QStringLiteral("cmdRemoveItem_Click"), cmdRemoveItem->text(),
                [&](const QString& panel, const QString& member) {
                    orders::RemovePanelItem(m_tables.panels, panel, member, typeCode());
                },
                [&] { FillTree(); }))
            cmdRemoveItem->setEnabled(false);
    });
}

void frmPanels::cmdRemovePanel_Click()
{
    trap(QStringLiteral("frmPanels"), QStringLiteral("cmdRemovePanel_Click"), [&] {
        QTreeWidgetItem* node = Tree->currentItem();
        if (!node || node->parent())
            return;
        // The removal is limited to the sample type shown, as the type code is passed along with
        // the name.
        if (!writeOrTell(QStringLiteral("frmPanels"), QStringLiteral("cmdRemovePanel_Click"), cmdRemovePanel->text(),
                         [&] { orders::RemovePanel(m_tables.panels, node->text(0), typeCode()); }))
            return;
        FillTree();
        // FillTree has just made the first panel current. Were the button left enabled, a second
        // press would remove that panel, which the user never chose.
        cmdRemovePanel->setEnabled(false);
    });
}

// ---------------------------------------------------------------- frmPanelBarCodes

frmPanelBarCodes::frmPanelBarCodes(QWidget* parent) : Screen(parent)
{
    cSampleType = named(new QComboBox, QStringLiteral("cSampleType"));
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(2);
    g->setFormatString(QStringLiteral("<Panel Name                    |<Bar Code              "));
    bCancel = button(QStringLiteral("bCancel"), QStringLiteral("Exit"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sample Type")));
    top->addWidget(cSampleType);
    top->addStretch();
    v->addLayout(top);
    v->addWidget(g, 1);
    v->addWidget(bCancel, 0, Qt::AlignRight);
    setCancelButton(bCancel);
    connect(cSampleType, qOverload<int>(&QComboBox::activated), this, [this] { FillG(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Tabelname and frmHeading must be set before this call. A name that PanelTableNamed does not know
// gives an empty m_table, and FillG then lists nothing.
void frmPanelBarCodes::Form_Load()
{
    trap(QStringLiteral("frmPanelBarCodes"), QStringLiteral("Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Quorvane - Panel Bar Codes ") + frmHeading);
        m_table = orders::PanelTableNamed(Tabelname).value_or(QString());
        cSampleType->clear();
        cSampleType->addItems(orders::SampleTypeTexts());
        FillG();
    });
}

void frmPanelBarCodes::FillG()
{
    trap(QStringLiteral("frmPanelBarCodes"), QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        if (!m_table.isEmpty())
            for (const orders::PanelBarCode& p :
                 orders::PanelBarCodes(m_table, orders::SampleTypeCode(cSampleType->currentText())))
                g->addItem(QStringList{p.panel, p.barCode});
        // Runs for an empty list too, as the closing step to the ClearFGrid that began the fill.
        FixG(g);
    });
}

// A click on the heading sorts; a click in the barcode column of a named row asks for a new
// barcode. Other clicks do nothing.
void frmPanelBarCodes::g_Click()
{
    trap(QStringLiteral("frmPanelBarCodes"), QStringLiteral("g_Click"), [&] {
        if (g->mouseRow() == 0) {
            SortGridByHeading(g, m_descendingNext);
            return;
        }
        // The row is taken once, before the prompt, so the answer goes to the row that was clicked
        // wherever the mouse is by then.
        const int row = g->mouseRow();
        if (g->mouseCol() != 1 || row < 1 || g->textMatrix(row, 0).isEmpty())
            return;
        // Disabled while the prompt is open, so that a further click on the grid cannot start a
        // second edit; enabled again before the answer is looked at, so Cancel does not leave it
        // disabled.
        g->setEnabled(false);
        // Cancel leaves the barcode as it was; a blank answer clears it.
        const std::optional<QString> answer = iBOXOrCancel(QStringLiteral("Enter Bar Code"), QStringLiteral("Quorvane"),
                                                           g->textMatrix(row, 1));
        g->setEnabled(true);
        if (!answer)
            return;
        // The cell shows the barcode once it is stored; a panel removed at
        // another workstation meanwhile leaves the list read again.
        if (orders::SetPanelBarCode(m_table, g->textMatrix(row, 0),
                                    orders::SampleTypeCode(cSampleType->currentText()), answer->trimmed())
            == 0) {
            FillG();
            return;
        }
        g->setTextMatrix(row, 1, answer->trimmed());
    });
}

// ---------------------------------------------------------------- frmPanelsBarcodeSelection

frmPanelsBarcodeSelection::frmPanelsBarcodeSelection(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvne-Panels Barcode Selection"));
    cmdBio = button(QStringLiteral("cmdBio"), QStringLiteral("Biochemistry"));
    cmdEndo = button(QStringLiteral("cmdEndo"), QStringLiteral("Endocrinology"));
    cmdIMM = button(QStringLiteral("cmdIMM"), QStringLiteral("Immunology"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    auto* v = new QVBoxLayout(this);
    for (QPushButton* b : {cmdBio, cmdEndo, cmdIMM, cmdCancel})
        v->addWidget(b);
    setCancelButton(cmdCancel);
    connect(cmdBio, &QPushButton::clicked, this, [this] { open(QStringLiteral("Biochemistry")); });
    connect(cmdEndo, &QPushButton::clicked, this, [this] { open(QStringLiteral("Endocrinology")); });
    connect(cmdIMM, &QPushButton::clicked, this, [this] { open(QStringLiteral("Immunology")); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// The table and the heading are set before Form_Load, which reads both, and the screen is shown
// last, already filled.
void frmPanelsBarcodeSelection::open(const QString& department)
{
    trap(QStringLiteral("frmPanelsBarcodeSelection"), QStringLiteral("cmd_Click"), [&] {
        // value() throws when the department has no tables, so the trap ends the step before a
        // barcode screen is opened.
        const orders::PanelTables t = orders::PanelTablesFor(department).value();
        auto& f = Screen::instance<frmPanelBarCodes>();
        f.Tabelname = t.panels.toUpper();
        f.frmHeading = t.heading;
        f.Form_Load();
        f.showModal();
    });
}

} // namespace qv

#include "moc_PanelScreens.cpp"
