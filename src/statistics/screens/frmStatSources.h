#pragma once
// The samples each source panel sent in a period; and, per biochemistry test,
// how many of its results came with a GP, a clinician, a ward or an
// outpatient ward.
#include "frame/widgets/Screen.h"

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmStatSources : public Screen {
    Q_OBJECT
public:
    explicit frmStatSources(QWidget* parent = nullptr);
    void FillG();
    // "W", "C" or "G" after the chosen source button.
    QString panelType() const;

    QRadioButton* oSource[3];
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* bCalc;
    QPushButton* bCancel;
    QProgressBar* pb;
    FlexGrid* g;
};

class frmGPClinWard : public Screen {
    Q_OBJECT
public:
    explicit frmGPClinWard(QWidget* parent = nullptr);
    void FillG();
    void CalculateTotal();
    // gOPD alone; nothing on the screen calls it.
    void FillOPD();

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* cmdStart;
    QPushButton* cmdCancel;
    FlexGrid* g;
    FlexGrid* gOPD;
    QPushButton* cmdExcel[2];
    QLabel* lblCalculating;
    QLabel* lblExcelInfo;
};

} // namespace qv
