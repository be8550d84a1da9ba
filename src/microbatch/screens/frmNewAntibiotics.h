#pragma once
// The antibiotic dictionary: adding antibiotics, changing their codes, report
// and Mystria names and restrictions, putting them in order; all waits for
// Save. Antibiotics are never deleted or renamed here.
#include "microbatch/MicroGridRows.h"
#include "frame/widgets/Screen.h"
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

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
    // excluded), report name, Mystria name.
    const MicroGridRows& model() const { return m_rows; }

    void FillG();
    void FireUp();
    void FireDown();

protected:
    bool Form_QueryUnload() override;

private:
    void cmdAdd_Click();
    void grdAB_Click();
    void cmdSave_Click();
    void editCode(int index);
    void editText(int index, int col, const QString& prompt);
    void showGrid();
    void move(bool up);

    MicroGridRows m_rows{8};
    int m_current = -1;
};

} // namespace qv
