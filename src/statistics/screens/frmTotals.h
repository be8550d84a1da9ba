#pragma once
// A department's samples and tests per clinician, ward or GP of a hospital in
// a period, each as a share of the department's whole workload; printed,
// exported and charted. One screen for biochemistry, coagulation,
// endocrinology and immunology, told which by `TotDept`.
#include "frame/widgets/Screen.h"
#include "statistics/SourceTotals.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmTotals : public Screen {
    Q_OBJECT
public:
    explicit frmTotals(QWidget* parent = nullptr);

    QString TotDept; // "Bio", "Coag", "End" or "Imm"

    void FillHosp();
    void FillList();
    void FillGrid();
    void oBetween_Click(int index);
    void bGraph_Click();
    void bprint_Click();
    void cmdExcel_Click();
    statistics::SourceKind kind() const;

    QComboBox* cmbHosp;
    QRadioButton* o[3];
    QRadioButton* oBetween[7];
    QDateEdit* calFrom;
    QDateEdit* calTo;
    QPushButton* bReCalc;
    QListWidget* List1;
    FlexGrid* g;
    QPushButton* bprint;
    QPushButton* bcancel;
    QPushButton* bGraph;
    QPushButton* cmdExcel;
    QFrame* fraProgress;
    QProgressBar* pbProgress;
    QLabel* lblProgress;
    QLabel* lblExcelInfo;

protected:
    void Form_Activate() override;

private:
    bool m_filled = false;
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
    // The kind of source the figures on show were counted for: another kind
    // chosen since names the chart only after a new count.
    std::optional<statistics::SourceKind> m_countedKind;
};

} // namespace qv
