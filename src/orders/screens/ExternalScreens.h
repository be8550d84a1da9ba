#pragma once
// The editors of referred tests (orders/ExternalTests.h): frmExtTests keeps a
// referral department's dictionary, frmAddress the referral laboratories'
// addresses, frmExtPanels the referral panels.
#include "frame/core/EditRows.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "orders/ExternalTests.h"
#include <QString>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class FlexGrid;

class frmExtTests : public Screen {
    Q_OBJECT
public:
    explicit frmExtTests(QWidget* parent = nullptr);

    // "General", "Micro"...; set before Form_Load. Stands only while no
    // department holds a definition.
    QString Department;
    void Form_Load();

    QComboBox* cmbDepartment;
    QLineEdit* txtTestName;
    QLineEdit* txtCode;
    QLineEdit* txtNormalRange;
    QLineEdit* txtUnits;
    QComboBox* cmbSendTo;
    QLineEdit* txtComment;
    QLineEdit* txtSampleType;
    QPushButton* cmdAddToList;
    FlexGrid* g;
    QLabel* lblABC;
    QPushButton* cmdSave;
    QPushButton* cmdDelete;
    QPushButton* cmdAddToAddress;
    QPushButton* cmdPrint;
    QPushButton* cmdExcel;
    QPushButton* cmdCancel;

    void PopulateDepartments();
    void FillAddress();
    void FillG();
    void cmbDepartment_Click();
    void cmdAddToList_Click();
    void g_Click();
    void g_Scroll();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdAddToAddress_Click();
    void cmdPrint_Click();
    void cmdExcel_Click();

private:
    orders::ExtDefinition rowDefinition(int row) const;
    // The grid's definitions against the rows read: the state of a cell by
    // the row's code, the changed ones, the order shown.
    QString cellState(const QString& code, const QString& column) const;
    QStringList codesShown() const;
    bool definitionsChanged() const;
    void keepAsRead(const orders::ExtDefinition& d);
    // Save and Yes to the guard's question: false when nothing was stored.
    bool saveDefinitions();
    bool saveAll();
    void refreshDefinitions();
    void editCell(int row, int col);
    void removeTest(int row);
    bool removeAsShown(int row, const QString& procedure, const QString& caption);
    // Shows a removed or added definition without dropping unsaved edits.
    void showChange(int removedRow, const orders::ExtDefinition* added);
    void clearBoxes();
    bool m_descendingNext = true;
    // The test typed in the add boxes, against the boxes as left empty.
    EditRecord* m_add = nullptr;
    EditRows m_rows;          // the department's definitions as read, by code
    QStringList m_orderRead;  // the codes in the order listed
};

class frmAddress : public Screen {
    Q_OBJECT
public:
    explicit frmAddress(QWidget* parent = nullptr);
    void Form_Load();

    FlexGrid* grdAddr;
    QLineEdit* txtCode;
    std::array<QLineEdit*, 4> txtAddr{};
    QLineEdit* txtPhone;
    QLineEdit* txtFAX;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

    void FillG();
    void grdAddr_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();

private:
    void clearBoxes();
    bool m_descendingNext = true;
    // The address in the boxes, against the boxes as emptied or filled from
    // a row: typing not yet added is asked about on leaving.
    EditRecord* m_boxes = nullptr;
    // The addresses as read by the list, by code, and the one chosen from it
    // (empty while the boxes hold an address typed): an edit or Delete acts
    // on the chosen address as the list showed it.
    QHash<QString, db::Row> m_read;
    db::Row m_chosen;
    void chooseAgain(const QString& code);
};

class frmExtPanels : public Screen {
    Q_OBJECT
public:
    explicit frmExtPanels(QWidget* parent = nullptr);

    // "General", "Micro"...; set before Form_Load.
    QString Department;
    void Form_Load();

    QComboBox* cmbDepartment;
    QLabel* lblDepartment;
    QTreeWidget* tvTests;
    QTreeWidget* tvPanels;
    QPushButton* cmdAddNew;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdRemovePanel;
    QPushButton* cmdCancel;

    void FillTvTests();
    void FilltvPanels();
    void cmbDepartment_Click();
    void tvPanels_NodeClick(QTreeWidgetItem* node);
    void cmdAddNew_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdRemovePanel_Click();

    // The key of a node ("A", "#3", "Other", "key1", "newkey2"; "" for a test).
    static QString nodeKey(const QTreeWidgetItem* node);

private:
    void nothingRemoved(const QString& panel, const QString& test);
    int m_newPanels = 0;
};

// Fills a test tree: the letter nodes "A" to "Z", the digit nodes keyed "#"
// and the digit, the names under them, and "Other" last when a name needs it.
void FillExtTestTree(QTreeWidget* tree, const QStringList& names);

} // namespace qv
