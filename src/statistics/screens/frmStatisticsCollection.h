#pragma once
// The statistics collection: for one department and chosen tests, every
// sample registered in a period with a result for one of them, with its
// sources and its turnaround from receipt to result, painted red above a
// limit in hours; exported to a spreadsheet laid out for printing.
#include "frame/widgets/Screen.h"
#include "statistics/TurnaroundStatistics.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class FlexGrid;

class frmStatisticsCollection : public Screen {
    Q_OBJECT
public:
    explicit frmStatisticsCollection(QWidget* parent = nullptr);

    void lstSites_Click(int index);
    void FillTests();
    void optBetween_Click(int index);
    void cmdRecalc_Click();
    void FillG2();
    void cmdExcel_Click();
    // The department chosen in lstSites; -1 before one is chosen.
    int department() const { return m_department; }

    QListWidget* lstSites;
    QListWidget* lstDefinitions;
    QRadioButton* optBetween[7];
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* cmdRecalc;
    QCheckBox* chkGP;
    QCheckBox* chkClinician;
    QCheckBox* chkWard;
    QComboBox* cmbGp;
    QComboBox* cmbClinician;
    QComboBox* cmbWard;
    QComboBox* cmbHours;
    QLineEdit* txtResultTotal;
    QLineEdit* txtOver1hr;
    QTabWidget* tabResults;
    FlexGrid* G7;
    FlexGrid* G1;
    QFrame* fraCSProgressBar2;
    QProgressBar* CSProgressBar2;
    QLabel* lblCSProgressBar2;
    QPushButton* cmdExcel;
    QPushButton* cmdExit;
    QLabel* txtExporting;

private:
    void writeHeadings(FlexGrid* g);
    QList<statistics::TatTest> m_tests;
    int m_limitHours = 0;
    int m_department = -1;
};

} // namespace qv
