#pragma once
// The infection-surveillance screen: a period, the specimen sites and a result
// type; Start lists and counts the period's microbiology samples on the result
// tabs, and the tab in front goes to a spreadsheet.
#include "frame/widgets/Screen.h"
#include "microreports/Surveillance.h"
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <array>
#include <optional>
#include <vector>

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
    // The ward whose lines the last Start copied to the GP/Clinician tab (empty
    // when it copied by GP or clinician): its export is titled by it.
    QString StartWard;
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
    // The C & S counts.
    void getDemographics();
    // The working grids filled at Start.
    void InitGrid();
    void InitGrid3();
    void FillG();
    void FillGFaeces();
    void SortG3();
    void g_DblClick(int row, int col);
    // The grids that no run fills.
    void InitGrid4();
    void InitGrid6();
    void FillG3();
    void FillG4();
    void SortG5();
    std::optional<int> RealColPos(int col, FlexGrid* grid);
    void g5_DblClick(int row, int col);
    void g5_MouseMove(int row, int col);
    void Command_Click();
    // The site and organism lists.
    bool SiteExistsInList(const QString& text) const;
    bool OrganismExistsInList(const QString& text) const;
    bool SiteAndOrganismEnabled(const QString& site, const QString& organism) const;
    void OrganismAndSiteFilter();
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
    QLabel* lblMainProgressBar;
    QFrame* fraProgress;
    QProgressBar* prgFetchingResults;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void layGeneral(FlexGrid* grid);
    void startProgress(int maximum);
    void stepProgress();
    void startProgress(QFrame* frame, QProgressBar* bar, int maximum);
    void stepProgress(QProgressBar* bar, QLabel* label);
    void widenToText(FlexGrid* grid, int col, int row);
    // The counts already stand for this Start: FillG need not count again.
    bool countsCurrent = false;
    // When a progress bar was last drawn, and the steps each bar has counted
    // with the value it was last given.
    QElapsedTimer progressShown;
    struct Steps {
        int done = 0;
        int given = 0;
    };
    QHash<const QProgressBar*, Steps> stepsDone;
    // The bar stepped last and its count in stepsDone (until a bar is started).
    std::pair<const QProgressBar*, Steps*> lastStepped{};
    // The frame each bar stands in, shown once its fill has run 100 ms.
    QHash<const QProgressBar*, QFrame*> progressFrames;
    // What a Start shows, made from one read of the period, while it fills its
    // tabs: each fill takes its own part (and lets go of it with its grid
    // filled). Outside a Start each tab reads for itself.
    std::shared_ptr<microreports::SurveillanceTabs> startTabs;
    // The widths of the texts the working lists' columns were measured by, in
    // the font they were measured in: the next Start meets most of them again
    // (the same organisms, sites, days and codes) and measures only the new
    // ones. Let go of when the font changes or too many are kept.
    QHash<QString, int> widthsMeasured;
    // The results list's data rows as this Start laid them (shared with the
    // grid, not copied), for spreading its antibiotics without reading the
    // grid back a cell at a time; let go of once spread.
    std::optional<std::pair<QList<microreports::WorkingRow>, QList<QStringList>>> laidResults;
    QFont widthsFont;
    std::vector<int> letterWidths; // the first 256 letters' in that font, then the widest's
};

} // namespace qv
