#pragma once
// Every semen analysis of one patient name in one grid.
#include "frame/widgets/Screen.h"

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmSemenHistory : public Screen {
    Q_OBJECT
public:
    explicit frmSemenHistory(QWidget* parent = nullptr);

    void FillG();

    QLabel* lblName; // set by the caller: the name searched for
    QLabel* lblChart;
    FlexGrid* grdHistory;
    QPushButton* bCancel;

protected:
    void Form_Activate() override;
};

} // namespace qv
