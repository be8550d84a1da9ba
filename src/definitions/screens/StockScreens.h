#pragma once
// Screens prepared for delta checking and reagent stock that store nothing:
// the delta set-up, the reagent amounts per test and the stock view. What is
// chosen on the delta set-up, or typed or added on the reagent amounts, is
// asked about before it is given up.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmDelta : public Screen {
    Q_OBJECT
public:
    explicit frmDelta(QWidget* parent = nullptr);

    QString Discipline;
    QString SampleType; // when set, the only sample type offered

    QGroupBox* fraSampleType;
    QComboBox* cmbSampleType;
    FlexGrid* grdDelta;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    // The sample type as the screen chose it: another chosen by the user is
    // kept over later activations and asked about on leaving.
    EditRecord* m_choice = nullptr;
};

// The six departments of the reagent screens: "Bio", "Coag", "Haem", "End", "Imm", "BGA".
inline constexpr int ReagentDepartments = 6;

class frmReagentSet : public Screen {
    Q_OBJECT
public:
    explicit frmReagentSet(QWidget* parent = nullptr);

    std::array<QRadioButton*, ReagentDepartments> optDisp{};
    QComboBox* cmbReagents;
    QComboBox* cmbTest;
    QLineEdit* txtAmount;
    QPushButton* cmdAdd;
    FlexGrid* grdReg;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

    void FillTests(const QString& prefix);
    void FillReagents();
    void cmdAdd_Click();

protected:
    void Form_Activate() override;

private:
    EditRecord* m_add = nullptr; // the boxes of a line to add, watched for typing
    bool m_loaded = false;
};

class frmReagentLevel : public Screen {
    Q_OBJECT
public:
    explicit frmReagentLevel(QWidget* parent = nullptr);

    std::array<QRadioButton*, ReagentDepartments> optDisp{};
    FlexGrid* grdCat;
    QPushButton* cmdExit;
};

} // namespace qv
