#pragma once
// The order of a chemistry department's tests: one row per code, names,
// analyser and stored priority, rearranged by position or by moves, and
// saved as priorities 1 to N by code and analyser: only the lines whose
// number changed, each over the priority listed.
#include "definitions/DeptTestLists.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmPrintPriorities : public Screen {
    Q_OBJECT
public:
    explicit frmPrintPriorities(QWidget* parent = nullptr);

    // Biochemistry, Endrocrinology, Immunology.
    std::array<QRadioButton*, 3> optDepartment{};
    FlexGrid* g;
    QLineEdit* txtPrintPriority;
    QPushButton* cmdUpdate;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

    const QList<PriorityRow>& shownRows() const { return m_rows; }

    void LoadTestDefinitions(int department);
    void cmdUpdate_Click();
    void cmdMove_Click(int step);
    void SavePriorities();

protected:
    void Form_Activate() override;

private:
    QString prefix() const;
    void departmentChosen(int index);
    void RenumberRows(int current);
    void enterRow();
    bool orderChanged() const;
    void showPending();
    // After a refused save: the order as stored now, with the user's moves on top.
    void readAgainKeepingMoves();

    QList<PriorityRow> m_rows;
    QList<PriorityRow> m_listed; // the order as read
    EditRecord* m_position = nullptr;
    bool m_loaded = false;
    bool m_painting = false;
    int m_shown = 0; // the department on show: 0 Bio, 1 End, 2 Imm
};

} // namespace qv
