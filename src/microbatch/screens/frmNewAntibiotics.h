#pragma once
// The antibiotic dictionary: adding antibiotics, changing their codes, report
// and Mystria names and restrictions, putting them in order; all waits for
// Save. Antibiotics are never deleted or renamed here.
#include "frame/core/EditRows.h"
#include "microbatch/ListedRows.h"
#include "microbatch/MicroGridRows.h"
#include "frame/widgets/Screen.h"
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmNewAntibiotics : public Screen {
    Q_OBJECT
public:
    explicit frmNewAntibiotics(QWidget* parent = nullptr);

    FlexGrid* grdAB;
    QLineEdit* txtCode;
    QLineEdit* txtAntibiotic;
    // Index 0 "Allow", 1 "Exclude".
    std::array<QRadioButton*, 2> optPreg{};
    std::array<QRadioButton*, 2> optOP{};
    std::array<QRadioButton*, 2> optChildren{};
    std::array<QRadioButton*, 2> optPenAll{};
    QPushButton* cmdAdd;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The grid's cells: code, name, the four restrictions ("1" allowed, "0"
    // excluded), report name, Mystria name; then, not shown, the name the row
    // was loaded under (empty for an antibiotic added here).
    const MicroGridRows& model() const { return m_rows; }
    // Whether Save has anything to store: a cell changed, an antibiotic added,
    // or the rows moved. A heading sort alone is a view, not a change.
    bool listChanged() const;

    void FillG();
    void FireUp();
    void FireDown();

private:
    void cmdAdd_Click();
    void grdAB_Click();
    void cmdSave_Click();
    void editCode(int index);
    void editText(int index, int col, const QString& prompt);
    void showGrid();
    void move(bool up);
    // After a refused save: the antibiotics as stored now, the user's changes on top.
    void retake();

    QList<ListedRow> listed() const;
    QStringList names() const;

    MicroGridRows m_rows{9};
    EditRows m_loaded;
    // The names in the order the last heading sort left them.
    QStringList m_sortedNames;
    EditRecord* m_addBoxes = nullptr;
    int m_current = -1;
};

} // namespace qv
