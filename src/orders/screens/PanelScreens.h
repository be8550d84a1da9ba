#pragma once
// The editors of the order panels (orders/PanelStore.h): frmPanels builds one
// department's panels of a sample type at this site; frmPanelsBarcodeSelection
// chooses the department whose panel barcodes frmPanelBarCodes sets (every site).
#include "frame/widgets/Screen.h"
#include "orders/PanelStore.h"
#include <QString>
#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class FlexGrid;

// A click on a grid's heading row sorts by that column: descending the first
// time, then alternately ascending and descending.
void SortGridByHeading(FlexGrid* g, bool& descendingNext);
// Selects the panel node of that name and shows its first member.
void SelectPanelNode(QTreeWidget* tree, const QString& name);
// After the store refused to add a member already in the panel: when the tree
// showed it there, nothing is said (a second click on the same test); when it
// did not, another workstation added it meanwhile: the user is told so, and
// the tree is refilled to show it.
void TellMemberAlreadyThere(QTreeWidget* tree, const QString& panel, const QString& member,
                            const std::function<void()>& refill);
// Removes the chosen member node of a panel tree through remove(panel,
// member), refills the tree and selects the panel again; a panel node is
// refused as a failure (logged by the caller's trap, nothing removed). A
// removal that fails is told under the button's caption, the tree left as
// stored; false then.
bool RemoveChosenMember(QTreeWidget* tree, const QString& module, const QString& procedure, const QString& caption,
                        const std::function<void(const QString&, const QString&)>& remove,
                        const std::function<void()>& refill);

class frmPanels : public Screen {
    Q_OBJECT
public:
    explicit frmPanels(QWidget* parent = nullptr);

    // "Biochemistry", "Endocrinology" or "Immunology"; set before Form_Load.
    QString Department;
    void Form_Load();

    QComboBox* cmbSampleType;
    QTreeWidget* Tree;
    QListWidget* List1;
    QPushButton* cmdAddNewPanel;
    QPushButton* cmdAddItem;
    QPushButton* cmdRemoveItem;
    QPushButton* cmdRemovePanel;
    QPushButton* cmdCancel;

    void FillList();
    void FillTree();
    void Tree_NodeClick(QTreeWidgetItem* node);
    void List1_Click();
    void cmdAddNewPanel_Click();
    void cmdAddItem_Click();
    void cmdRemoveItem_Click();
    void cmdRemovePanel_Click();

    // The key of a node ("key0", "newkey1").
    static QString nodeKey(const QTreeWidgetItem* node);

private:
    QString typeCode() const;
    orders::PanelTables m_tables;
    int m_newPanels = 0;
};

class frmPanelBarCodes : public Screen {
    Q_OBJECT
public:
    explicit frmPanelBarCodes(QWidget* parent = nullptr);

    // "PANELS", "ENDPANELS" or "IPANELS", and the heading; set before Form_Load.
    QString Tabelname;
    QString frmHeading;
    void Form_Load();

    QComboBox* cSampleType;
    FlexGrid* g;
    QPushButton* bCancel;

    void FillG();
    void g_Click();

private:
    QString m_table;
    bool m_descendingNext = true;
};

class frmPanelsBarcodeSelection : public Screen {
    Q_OBJECT
public:
    explicit frmPanelsBarcodeSelection(QWidget* parent = nullptr);
    QPushButton* cmdBio;
    QPushButton* cmdEndo;
    QPushButton* cmdIMM;
    QPushButton* cmdCancel;

private:
    void open(const QString& department);
};

} // namespace qv
