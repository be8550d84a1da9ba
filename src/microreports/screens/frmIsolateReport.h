#pragma once
// The isolate report: the samples of a range of run dates with an alert
// organism or a positive toxin A/B, refilled whenever the screen comes to the
// front, and printed on the default printer.
#include "frame/widgets/Screen.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmIsolateReport : public Screen {
    Q_OBJECT
public:
    explicit frmIsolateReport(QWidget* parent = nullptr);

    void FillG();
    void cmdPrint_Click();

    QDateEdit* calFromDate;
    QDateEdit* calToDate;
    FlexGrid* g;
    QPushButton* bGen;
    QPushButton* cmdPrint;
    QPushButton* bcancel;
    QLabel* lblTotal;

protected:
    void Form_Activate() override;
};

} // namespace qv
