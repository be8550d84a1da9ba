/*
 * Groups wards, clinicians or GPs into named sets, storing changes as they are made instead of
 * through a Save button. The option ticked gives kind(), which FillList and FillTree use to read
 * the names and the sets. A drop passes from SourceTree to dropName, and an edited label reaches
 * labelEdited through itemChanged. Tree nodes carry their own state in data roles, and m_filling
 * must be set while code changes a node, or the change would be taken for a user's edit. A refused
 * write ends in FillTree, which deletes the nodes held until then.
 */
#include "definitions/screens/frmSetSources.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/LeaveGuard.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmsetsources {
const QString kModule = QStringLiteral("frmSetSources");
} // namespace frmsetsources
// The node's key. It is set on set nodes only, so an empty key is how the code recognises a
// member.
constexpr int KeyRole = Qt::UserRole;
constexpr int ShownRole = Qt::UserRole + 1;  // the label before an edit
constexpr int StoredRole = Qt::UserRole + 2; // the set has rows
// Entry i is the kind for optType[i], so both must keep the order wards, clinicians, GPs.
const char* const kKinds[] = {"W", "C", "G"};

// The name carried by a drag from the source list.
QString draggedName(const QMimeData* data, QListWidget* source)
{
    // A QListWidget drag carries its items in Qt's own model format, not as plain text, so the
    // name normally comes from the list's current row. With no current row the result is empty,
    // and dropName ignores it.
    if (data->hasText())
        return data->text();
    return source && source->currentItem() ? source->currentItem()->text() : QString();
}
} // namespace

SourceTree::SourceTree(frmSetSources* screen, QWidget* parent) : QTreeWidget(parent), m_screen(screen)
{
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void SourceTree::dragEnterEvent(QDragEnterEvent* e)
{
    // Only a drag begun in the source list is taken. Qt sends no move or drop to a widget that did
    // not accept the enter event.
    if (e->source() == m_screen->lstSource)
        e->acceptProposedAction();
}

void SourceTree::dragMoveEvent(QDragMoveEvent* e)
{
    // Changing the current item also runs nodeSelected, so the Remove buttons follow the drag as
    // well.
    if (QTreeWidgetItem* node = itemAt(e->position().toPoint()))
        setCurrentItem(node); // the highlight follows the pointer
    e->acceptProposedAction();
}

// The base class is not called, so the tree inserts nothing by itself: dropName adds the node once
// the member is stored. A drop on empty space finds no node and adds nothing.
void SourceTree::dropEvent(QDropEvent* e)
{
    QTreeWidgetItem* node = itemAt(e->position().toPoint());
    if (node)
        m_screen->dropName(node, draggedName(e->mimeData(), m_screen->lstSource));
    e->acceptProposedAction();
}

frmSetSources::frmSetSources(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Set Sources"));
    auto* kinds = new QGroupBox(this);
    auto* kl = new QHBoxLayout(kinds);
    const char* captions[] = {"Wards", "Clinicians", "GPs"};
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QLatin1String(captions[i]), kinds);
        o->setObjectName(QStringLiteral("optType_%1").arg(i));
        optType[size_t(i)] = o;
        kl->addWidget(o);
        connect(o, &QRadioButton::clicked, this, &frmSetSources::kindChosen);
    }
    // Raises no clicked signal, so nothing is read here; the first load waits for Form_Activate.
    optType[0]->setChecked(true);
    lstSource = new QListWidget(this);
    lstSource->setObjectName(QStringLiteral("lstSource"));
    lstSource->setDragEnabled(true);
    lstSource->setDragDropMode(QAbstractItemView::DragOnly);
    Tree = new SourceTree(this, this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    // Editing opens only on items flagged ItemIsEditable, a flag that FillTree and
    // cmdAddPanel_Click give to set nodes and not to members.
    Tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    cmdAddPanel = namedButton(this, "cmdAddPanel", QStringLiteral("Add New Panel"));
    cmdRemovePanel = namedButton(this, "cmdRemovePanel", QStringLiteral("Remove Panel"));
    cmdRemoveItem = namedButton(this, "cmdRemoveItem", QStringLiteral("Remove Item"));
    cmdExit = namedButton(this, "cmdExit", QStringLiteral("Exit"));
    cmdRemovePanel->setEnabled(false);
    cmdRemoveItem->setEnabled(false);

    auto* lists = new QHBoxLayout;
    lists->addWidget(lstSource);
    lists->addWidget(Tree);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAddPanel, cmdRemovePanel, cmdRemoveItem})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(kinds);
    main->addLayout(lists, 1);
    main->addLayout(buttons);
    setCancelButton(cmdExit);
    resize(720, 520);

    connect(Tree, &QTreeWidget::currentItemChanged, this, &frmSetSources::nodeSelected);
    // A click on the node that is already current does not raise currentItemChanged. This second
    // connection brings the buttons back after an expansion has disabled them.
    connect(Tree, &QTreeWidget::itemClicked, this, &frmSetSources::nodeSelected);
    connect(Tree, &QTreeWidget::itemExpanded, this, [this] {
        cmdRemovePanel->setEnabled(false);
        cmdRemoveItem->setEnabled(false);
    });
    connect(Tree, &QTreeWidget::itemChanged, this, &frmSetSources::labelEdited);
    connect(cmdAddPanel, &QPushButton::clicked, this, &frmSetSources::cmdAddPanel_Click);
    connect(cmdRemovePanel, &QPushButton::clicked, this, &frmSetSources::cmdRemovePanel_Click);
    connect(cmdRemoveItem, &QPushButton::clicked, this, &frmSetSources::cmdRemoveItem_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

void frmSetSources::Form_Activate()
{
    // A later activation leaves the tree alone, which keeps new panels that are not stored yet.
    if (m_loaded)
        return;
    m_loaded = true;
    FillList();
    FillTree();
}

QString frmSetSources::kind() const
{
    for (int i = 0; i < 3; ++i)
        if (optType[size_t(i)]->isChecked())
            return QLatin1String(kKinds[i]);
    // Reached only if no option is ticked; wards are the default.
    return QStringLiteral("W");
}

// A null node gives an empty key just as a member does, so callers that must tell the two apart
// test the node as well.
QString frmSetSources::keyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

// The tree is rebuilt from the store, so a new panel without members disappears when the kind is
// changed.
void frmSetSources::kindChosen()
{
    FillList();
    FillTree();
}

void frmSetSources::FillList()
{
    trap(frmsetsources::kModule, QStringLiteral("FillList"), [&] {
        lstSource->clear();
        lstSource->addItems(SourceNames(kind()));
    });
}

void frmSetSources::FillTree()
{
    // Setting data on a node already in the tree raises itemChanged. Without the flag each node
    // built here would pass through labelEdited as a rename.
    m_filling = true;
    trap(frmsetsources::kModule, QStringLiteral("FillTree"), [&] {
        Tree->clear();
        int counter = 0;
        for (const SourceSet& s : LoadSourceSets(kind())) {
            auto* node = new QTreeWidgetItem(Tree, QStringList{s.name});
            // Numbered key0, key1 and so on in reading order. The code here only tests whether the
            // key is empty, never its number.
            node->setData(0, KeyRole, QStringLiteral("key%1").arg(counter++));
            node->setData(0, ShownRole, s.name);
            node->setData(0, StoredRole, true);
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            for (const QString& m : s.members)
                (new QTreeWidgetItem(node, QStringList{m}))->setData(0, ShownRole, m);
        }
    });
    m_filling = false;
    cmdRemovePanel->setEnabled(false);
    cmdRemoveItem->setEnabled(false);
}

void frmSetSources::dropName(QTreeWidgetItem* node, const QString& name)
{
    if (!node || name.trimmed().isEmpty() || keyOf(node).isEmpty())
        return; // a member node takes nothing
    // The label last accepted, which is the name the stored rows carry, and not the text on
    // screen.
    const QString set = node->data(0, ShownRole).toString();
    const bool stored = node->data(0, StoredRole).toBool();
    // The member is stored first and shown only on success, so the tree does not show a name the
    // store refused. For a new panel the last argument is false: this drop is its first row.
    if (!SaveOrTell(frmsetsources::kModule, QStringLiteral("Tree_OLEDragDrop"), QStringLiteral("source set %1").arg(set),
                    {}, [&] { AddSourceMember(kind(), set, name, stored); })) {
        // Renamed or removed elsewhere meanwhile: the sets as stored now.
        FillTree();
        // FillTree has cleared the tree, so node is deleted by now and must not be used again.
        return;
    }
    trap(frmsetsources::kModule, QStringLiteral("Tree_OLEDragDrop"), [&] {
        m_filling = true;
        (new QTreeWidgetItem(node, QStringList{name}))->setData(0, ShownRole, name);
        // A new set is stored now: its label is what the rows carry.
        node->setData(0, StoredRole, true);
        m_filling = false;
        // Opening a closed set raises itemExpanded, which disables both Remove buttons until a
        // node is selected or clicked.
        node->setExpanded(true);
    });
}

// Nothing is written here: an empty set lives in the tree only, until its first member is dropped
// on it. The counter is not reset by a refill, so after New Panel1 the next is New Panel2 even if
// the first is gone.
void frmSetSources::cmdAddPanel_Click()
{
    ++m_newPanels;
    m_filling = true;
    auto* node = new QTreeWidgetItem(Tree, QStringList{QStringLiteral("New Panel%1").arg(m_newPanels)});
    node->setData(0, KeyRole, QStringLiteral("newkey%1").arg(m_newPanels));
    node->setData(0, ShownRole, node->text(0));
    node->setData(0, StoredRole, false);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    m_filling = false;
}

// A set enables Remove Panel, a member enables Remove Item, and no current node disables both.
void frmSetSources::nodeSelected()
{
    QTreeWidgetItem* node = Tree->currentItem();
    const bool set = node && !keyOf(node).isEmpty();
    cmdRemovePanel->setEnabled(node && set);
    cmdRemoveItem->setEnabled(node && !set);
}

// Only a set's label is edited; the rows of a stored set follow it. A
// member's label is kept as stored.
void frmSetSources::labelEdited(QTreeWidgetItem* node, int)
{
    if (m_filling || !node)
        return;
    // The setText and setData calls below raise itemChanged again; the flag stops them from
    // calling back into this method.
    m_filling = true;
    bool refused = false;
    trap(frmsetsources::kModule, QStringLiteral("Tree_AfterLabelEdit"), [&] {
        const QString shown = node->data(0, ShownRole).toString();
        const QString label = node->text(0).trimmed();
        // A member or a blank label gets its former text back, and nothing is written.
        if (keyOf(node).isEmpty() || label.isEmpty()) {
            node->setText(0, shown);
            return;
        }
        // A stored set is renamed in the store before the node accepts the label. A new panel has
        // no rows yet, so only its node changes.
        if (node->data(0, StoredRole).toBool() &&
            !SaveOrTell(frmsetsources::kModule, QStringLiteral("Tree_AfterLabelEdit"),
                        QStringLiteral("source set %1").arg(shown), {}, [&] { RenameSourceSet(kind(), shown, label); })) {
            refused = true;
            return;
        }
        // Puts the trimmed text back, so " ICU " shows as "ICU". ShownRole takes the same value
        // because the next rename, drop or removal looks the set up by it.
        node->setText(0, label);
        node->setData(0, ShownRole, label);
    });
    m_filling = false;
    // Refused (renamed or removed elsewhere meanwhile): the sets are read
    // again, once the tree has finished with the label being edited.
    if (refused)
        QMetaObject::invokeMethod(this, [this] { FillTree(); }, Qt::QueuedConnection);
}

void frmSetSources::cmdRemovePanel_Click()
{
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node || keyOf(node).isEmpty())
        return;
    // A set renamed or removed elsewhere meanwhile is refused in one sentence;
    // either way the sets are read again.
    const QString shown = node->data(0, ShownRole).toString();
    // A new panel has nothing to delete: the refill below shows stored sets only, so it goes by
    // itself.
    if (node->data(0, StoredRole).toBool())
        SaveOrTell(frmsetsources::kModule, QStringLiteral("cmdRemovePanel_Click"),
                   QStringLiteral("source set %1").arg(shown), {}, [&] { RemoveSourceSet(kind(), shown); });
    FillTree();
}

void frmSetSources::cmdRemoveItem_Click()
{
    QTreeWidgetItem* node = Tree->currentItem();
    // Goes on only for a member, which has no key and hangs under its set; the set's name is then
    // read from the parent.
    if (!node || !keyOf(node).isEmpty() || !node->parent())
        return;
    // A member (or its set) removed or renamed elsewhere meanwhile is refused
    // in one sentence; either way the sets are read again.
    const QString set = node->parent()->data(0, ShownRole).toString();
    SaveOrTell(frmsetsources::kModule, QStringLiteral("cmdRemoveItem_Click"), QStringLiteral("source set %1").arg(set),
               {}, [&] { RemoveSourceMember(kind(), set, node->text(0)); });
    FillTree();
}

} // namespace qv

#include "moc_frmSetSources.cpp"
