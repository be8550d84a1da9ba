#pragma once
// The system option screens.
//
// frmOption: the system rows (no user name) as key and value; flags toggle
// with a click, other values are typed; keys are added for the installation
// or for every user. Opened from Help > Options after the options password:
//   qv::Screen::instance<qv::frmOption>().showModal();
//
// frmOptions: every column of Options, filtered by type and category, edited
// in the cells; rows added with type, category and details. Lists > Document
// Control Numbers opens it preset:
//   qv::frmOptions::ShowDocumentControlNumbers();
#include "db/Sql.h"
#include "frame/widgets/Screen.h"
#include <QComboBox>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
class FlexGrid;

// A combo box that tells when its list is about to drop down.
class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

class frmOption : public Screen {
    Q_OBJECT
public:
    explicit frmOption(QWidget* parent = nullptr);

    FlexGrid* grdOpt;         // "Description" (the key), "Contents"
    QPushButton* cmdUpdate;
    QPushButton* cmdCancel;
    QGroupBox* Frame1;
    QLineEdit* txtDescription;
    QLineEdit* txtContent;
    QRadioButton* optSys[2];  // "System", "Users"
    QPushButton* cmdAdd;

    void Load_Options();
    // A click on a cell of the grid.
    void grdOpt_Click(int row, int col);
    void cmdUpdate_Click();
    void cmdAdd_Click();

private:
    // A value in the grid that differs from the one read.
    bool hasChanges() const;
    // After an update refused because another workstation changed the
    // options: the options as stored now, the values changed here on top.
    void retakeStored();
    EditRecord* m_add = nullptr; // the key and contents typed to add
};

class frmOptions : public Screen {
    Q_OBJECT
public:
    // Grid columns.
    enum Column { colMark, colKey, colOption, colValue, colDetails, colType, colCategory, colUser, colCount };

    explicit frmOptions(QWidget* parent = nullptr);

    // Opens the screen on the rows of type "User" and category "Document
    // Control Numbers", without the filters and with the details read-only.
    static void ShowDocumentControlNumbers();

    // Set by the opener before showing.
    QString SelectedType;
    QString SelectedCategory;
    bool EditDescription = false;
    bool EditType = false;
    bool EditCategory = false;

    FlexGrid* g;
    QGroupBox* fraFilter;
    DropDownCombo* cmbTypes;
    DropDownCombo* cmbCategories;
    QPlainTextEdit* txtDescription;
    QLineEdit* txtText;        // in-cell editor of texts
    QComboBox* cmbCombo;       // in-cell editor of type and category
    QPushButton* cmdUpdate;
    QGroupBox* Frame1;
    QLineEdit* txtOptionName;
    QLineEdit* txtOptionValue;
    QLineEdit* txtOptionDetail;
    DropDownCombo* cmbOptionType;
    DropDownCombo* cmbOptionCategory;
    QLineEdit* txtOptionUsername;
    QPushButton* cmdSave;
    QGroupBox* fraProgress;
    QProgressBar* pbProgress;
    QLabel* lblProgress;

    // Runs when the screen is first shown (tests call it directly).
    void Form_Load();
    void LoadAllOptions(const QString& type, const QString& category);
    // Places the editor of the current cell (after a click, a move or a scroll).
    void LoadControls();
    void cmbTypes_DropDown();
    void cmbCategories_DropDown();
    void cmbCategories_Click();
    void cmdUpdate_Click();
    void cmdSave_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // A row whose edited cells differ from the values read ("*" only shows it).
    bool rowChanged(int r) const;
    bool gridChanged() const;
    void dropGridChanges();
    // The rows of Options under the filters chosen.
    QList<db::Row> readRows(const QString& type, const QString& category) const;
    void resetGrid();
    // Shows a row as read in grid row n, each edited cell over its value read.
    void showRow(int n, const db::Row& r);
    // After an update refused because another workstation changed the rows:
    // the rows as stored now, the cells changed here on top.
    void retakeStored();
    void hideEditors();
    void copyEditorText(const QString& text);
    bool m_loaded = false;
    int m_editRow = -1;
    int m_editCol = -1;
    EditRecord* m_add = nullptr; // the option typed to add
};

} // namespace qv
