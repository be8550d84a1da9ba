#pragma once
// The coagulation samples and tests of each clinician, ward or GP in a
// period, with the tests per sample and the department's own totals; printed
// and charted.
#include "frame/widgets/Screen.h"
#include "statistics/SourceTotals.h"

class QDateEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmCoagSourceTotals : public Screen {
    Q_OBJECT
public:
    explicit frmCoagSourceTotals(QWidget* parent = nullptr);

    void FillGrid();
    void obetween_Click(int index);
    void bGraph_Click();
    void bprint_Click();
    statistics::SourceKind kind() const;

    QDateEdit* calFromDate;
    QDateEdit* calToDate;
    QRadioButton* obetween[7];
    QPushButton* bRecalc;
    QProgressBar* PB;
    QRadioButton* o[3];
    FlexGrid* g;
    QPushButton* bGraph;
    QPushButton* bprint;
    QPushButton* bcancel;
private:
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
    // The kind of source the figures on show were counted for: another kind
    // chosen since names the chart only after a new count.
    std::optional<statistics::SourceKind> m_countedKind;
};

} // namespace qv
