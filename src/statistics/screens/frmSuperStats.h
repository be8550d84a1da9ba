#pragma once
// The general statistics by source: for one hospital, department and period,
// how many of each test every GP, clinician or ward asked for, with totals;
// sorted by a heading click, narrowed to tests that were asked for and
// exported to a spreadsheet.
#include "frame/widgets/Screen.h"
#include "statistics/SourceStatistics.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmSuperStats : public Screen {
    Q_OBJECT
public:
    explicit frmSuperStats(QWidget* parent = nullptr);

    void FillHosps();
    void LoadCombos();
    void cmdStart_Click();
    void cmdExcel_Click();
    void chkCriteria_Click(int index);
    void grdStats_Click();
    void HideTestsWithZeroCount(bool hide);
    // The full text of the chosen hospital (its button shows it shortened);
    // empty when none is chosen.
    QString chosenHospital() const;

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QRadioButton* optHosp[15];
    QRadioButton* optDisp[statistics::SuperStatsDepartmentCount];
    QRadioButton* optDoc[3];
    QRadioButton* cRooH[3];
    QCheckBox* chkCriteria[3];
    QComboBox* cmbList[3];
    QCheckBox* chkHideZeroCount;
    QPushButton* cmdStart;
    QPushButton* cmdExcel;
    QPushButton* cmdExit;
    QFrame* fraProgress;
    QProgressBar* pbProgress;
    QLabel* lblProgress;
    QLabel* lblExcelInfo;
    FlexGrid* grdStats;

private:
    void fillRun();
    int normalWidth() const;
    bool m_sortAscending = false;
    bool m_micro = false;
    // The total line of the count on show, column by column: a heading click
    // sorts it in among the sources, so it is not read back from the last row.
    QStringList m_totals;
};

} // namespace qv
