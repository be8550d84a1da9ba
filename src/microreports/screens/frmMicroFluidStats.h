#pragma once
// The fluid work of a period: fungal elements seen or not on KOH preparations
// and the pneumococcal and legionella antigen results, one count to a label.
#include "frame/widgets/Screen.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace qv {

class frmMicroFluidStats : public Screen {
    Q_OBJECT
public:
    explicit frmMicroFluidStats(QWidget* parent = nullptr);

    void Calculate();

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* bCalc;
    QPushButton* cmdCancel;
    QLabel* lblFungalSeen;
    QLabel* lblNoFungalSeen;
    QLabel* lblPneuATPos;
    QLabel* lblPneuATNeg;
    QLabel* lblLegionellaATPos;
    QLabel* lblLegionellaATNeg;
};

} // namespace qv
