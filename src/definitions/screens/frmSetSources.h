#pragma once
// Source sets of wards, clinicians or GPs: the kind's names in a list, the
// sets and their members in a tree. A name dragged onto a set is stored as
// a member at once; sets are renamed by editing their label and removed with
// their members.
#include "definitions/SourceSets.h"
#include "frame/widgets/Screen.h"
#include <QTreeWidget>
#include <array>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv {

class frmSetSources;

// The tree of sets: takes names dragged from the source list.
class SourceTree : public QTreeWidget {
    Q_OBJECT
public:
    SourceTree(frmSetSources* screen, QWidget* parent);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    frmSetSources* m_screen;
};

class frmSetSources : public Screen {
    Q_OBJECT
public:
    explicit frmSetSources(QWidget* parent = nullptr);

    std::array<QRadioButton*, 3> optType{}; // Wards, Clinicians, GPs
    QListWidget* lstSource;
    SourceTree* Tree;
    QPushButton* cmdAddPanel;
    QPushButton* cmdRemovePanel;
    QPushButton* cmdRemoveItem;
    QPushButton* cmdExit;

    // "W", "C" or "G".
    QString kind() const;
    // The node key: "key" N for a stored set, "newkey" N for a new one, empty for a member.
    static QString keyOf(const QTreeWidgetItem* node);

    void FillList();
    void FillTree();
    // A name dropped on a node: stored as a member when the node is a set.
    void dropName(QTreeWidgetItem* node, const QString& name);
    void cmdAddPanel_Click();
    void cmdRemovePanel_Click();
    void cmdRemoveItem_Click();

protected:
    void Form_Activate() override;

private:
    void kindChosen();
    void nodeSelected();
    void labelEdited(QTreeWidgetItem* node, int column);

    int m_newPanels = 0;
    bool m_loaded = false;
    bool m_filling = false;
};

} // namespace qv
