#pragma once
// The infection-surveillance screen: a period, the specimen sites and a result
// type; Start lists and counts the period's microbiology samples on the result
// tabs, and the tab in front goes to a spreadsheet.
#include "frame/widgets/Screen.h"
#include "microreports/Surveillance.h"
#include <array>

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
class QTabBar;
class QTabWidget;

namespace qv {

class FlexGrid;

class frmMicroSurveillanceSearches : public Screen {
    Q_OBJECT
public:
    explicit frmMicroSurveillanceSearches(QWidget* parent = nullptr);

    // Screen state of the last Start.
    QString FromDateText, ToDateText;
    std::array<int, 5> AgeBandFromDays{}, AgeBandToDays{};
    int ShownRowCount = 0;

    void cmdRecalc_Click();
    void cmdExcel_Click();
    void optBetween_Click(int index);
    void optGPClinician_Click(int index);
    void InitGeneralG();
    void FillGeneralG();
    void InitGrid2();
    void InitGrid7();
    void FillG7();
    void SortG7();
    void InitGPClinician();
    void g2_MouseDown(int row, int col);
    void ExpotToExcell(int number, const QString& title);
    QString ExportFlexGrid(FlexGrid* grid, const QString& title);
    // The search as the controls stand.
    microreports::SurveillanceQuery query() const;

    QTabBar* tabHospitals;
    QRadioButton* optBetween[7];
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* cmdRecalc;
    QRadioButton* optType[3];
    QLineEdit* txtResultTotal;
    QRadioButton* optGPClinician[3];
    QComboBox* cmbWard;
    QComboBox* cmbGP;
    QComboBox* cmbClinician;
    QCheckBox* SSCheckFlu;
    QListWidget* lstSites;
    QListWidget* lstOrganismGroup;
    QPushButton* cmdFilterOrganisms;
    QTabWidget* tabResults;
    FlexGrid* g;
    FlexGrid* g2;
    FlexGrid* g3;
    FlexGrid* g4;
    FlexGrid* g5;
    FlexGrid* G6;
    FlexGrid* G7;
    FlexGrid* GeneralG;
    FlexGrid* GPClinician;
    QPushButton* cmdExcel;
    QPushButton* cmdExit;
    QLabel* txtExporting;
    QPushButton* Command[2];
    QFrame* fraCSProgressBar;
    QProgressBar* CSProgressBar;
    QLabel* lblCSProgressBar;
    QFrame* fraMainProgressBar;
    QProgressBar* MainProgressBar;
    QFrame* fraProgress;
    QProgressBar* prgFetchingResults;

private:
    void layGeneral(FlexGrid* grid);
    void startProgress(int maximum);
    void stepProgress();
};

} // namespace qv
