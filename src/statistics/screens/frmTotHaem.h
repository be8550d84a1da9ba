#pragma once
// The haematology samples per clinician, ward or GP of a hospital in a
// period, with the full blood counts and requested tests of the whole
// laboratory beside them; printed, exported and charted.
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

class frmTotHaem : public Screen {
    Q_OBJECT
public:
    explicit frmTotHaem(QWidget* parent = nullptr);

    void ClearTotals();
    void FillHosp();
    void Filllstsource();
    void FilllTotal();
    void cmdRecalc_Click();
    void oBetween_Click(int index);
    void cmdGraph_Click();
    void cmdPrint_Click();
    void cmdXL_Click();
    // The chosen kind of source; none before one is chosen.
    int kindIndex() const;

    QComboBox* cmbHosp;
    QRadioButton* o[3];
    QRadioButton* oBetween[7];
    QDateEdit* calFrom;
    QDateEdit* calTo;
    QPushButton* cmdRecalc;
    QListWidget* lstSource;
    FlexGrid* grdHaem;
    QPushButton* cmdPrint;
    QPushButton* cmdGraph;
    QPushButton* cmdXL;
    QPushButton* cmdCancel;
    QFrame* fraProgress;
    QProgressBar* pbProgress;
    QLabel* lblProgress;
    QLabel* lblExcelInfo;
    QLabel* lblFbc;
    QLabel* lblRetics;
    QLabel* lblEsr;
    QLabel* lblMonospot;
    QLabel* lblMalaria;
    QLabel* lblSickle;
    QLabel* lblAsot;
    QLabel* lblRa;
    QLabel* lblFilm;
    QLabel* lblTot;
private:
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
};

} // namespace qv
