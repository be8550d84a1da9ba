#pragma once
// The histology and cytology case screen: a case is chosen by number, year
// and department letter (H or C), its patient and dates are registered on the
// Demographics tab, and its report is typed on the Histology Report or
// Cytology tab.
//
// Three records hold what the user edits: "Demographic Details" (the
// Demographics row with the demographic comment), "Histology Details" (the
// HistoResults row, the bench work and the histology comment) and "Cytology
// Details" (the CytoResults row and the cytology comment). Every road off the
// case on show passes the screen's one guard; a save writes only what
// changed, over what was loaded, for the case on show.
#include "frame/core/Doors.h"
#include "frame/widgets/PatientLookup.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/Screen.h"
#include "histology/CaseStore.h"
#include "histology/HistoWork.h"
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace qv {
class FlexGrid;
}

namespace qv {

class EditRecord;
class frmEditHisto;

// Screens of other areas that the case screen opens; a button whose screen is
// not set is disabled.
struct HistologySideScreens {
    // The patient search by "Name" or "D.o.B.": true when it found earlier
    // details (and was shown, able to copy them into the screen).
    static inline Door<bool(frmEditHisto&, const QString& searchFor, const QString& text)>
        patientSearch{"HistologySideScreens::patientSearch"};
    // The copy recipients of a case (stored number, the present recipients).
    static inline Door<void(frmEditHisto&, qint64 stored, const QString& original)>
        copyTo{"HistologySideScreens::copyTo"};
    // The stored printed reports of a case (stored number, department letter).
    static inline Door<void(qint64 stored, const QString& dept)> storedReports{"HistologySideScreens::storedReports"};
};

class frmEditHisto : public Screen, public PatientLookupScreen, public PrinterForcing {
    Q_OBJECT
public:
    explicit frmEditHisto(QWidget* parent = nullptr);

    // ---- the case ----
    // The department of the cases shown; lblDisp shows its letter and is
    // never read back.
    CaseDept mode() const { return m_mode; }
    void setMode(CaseDept d);            // the letter and the tabs of the department
    qint64 storedNumber(CaseDept d) const; // from the three case controls
    qint64 storedNumber() const { return storedNumber(mode()); }
    void LoadAllDetails();
    void CheckDepartments(CaseDept readNext); // the report read next is not looked for
    void markCytologyReport();
    void ClearAll();

    // ---- the case controls ----
    void txtSampleID_LostFocus();
    void txtYear_LostFocus();
    void lblDisp_Click();
    void UpDown1_Click(bool up);
    void iRelevant_Click(int index);
    void imgLast_Click();
    void cMRU_Click(int index);
    // The user's recent cases, newest first (filled at the first save).
    void FillMRU();

    // ---- demographics ----
    void LoadDemographics();
    // The demographics save with its checks; true when the row was stored.
    bool SaveDemographics_Click();
    void Set_Demo(bool enabled);
    void cmdDemoVal_Click();
    // The case's demographics are validated (their boxes locked).
    bool demographicsValidated() const { return m_demoValidated; }
    void LoadDemo(const QString& number);
    void txtChart_LostFocus();
    void txtAandE_LostFocus();
    void txtNOPAS_LostFocus();
    void txtName_LostFocus();
    void txtDoB_LostFocus();
    void txtSex_Click();
    void cmbWard_LostFocus();
    void cmbGP_LostFocus();
    void cmbClinician_LostFocus();
    void cmbHospital_Click();
    void cClDetails_LostFocus();
    void taddress_LostFocus(int index);
    void txtDemographicComment_KeyDown(int key);
    void txtDemographicComment_LostFocus();
    void lblChartNumber_Click();
    void DateArrow_Click(QDateEdit* picker, int index);
    void iToday_Click(int index);
    void SetWardClinGP();
    void CheckCC();

    // ---- reports and comments ----
    // caseJustRead: the case's load has just read its Demographics row, which
    // holds the report's validation mark.
    void LoadHisto(bool caseJustRead = false);
    void LoadCyto(bool caseJustRead = false);
    void LoadComments();
    void ssTab1_Click(int tab);
    void cmdSaveHisto_Click(int index);
    void cmdSaveHHold_Click(int index);
    void cmdSaveCyto_Click();
    void cmdSaveCHold_Click();
    void bSave_Click();
    void bSaveHold_Click();
    void SaveInc_Click();
    void cmdHVal_Click();
    void cmdCVal_Click();
    // ---- the bench work (Histology Work Screen) ----
    void Clear_HistoWork();
    void LoadHistoWorkTab();
    void c_Changed(int i);
    void upBlck_Click(int i, bool up);
    void upFS_Click(int i, bool up);
    void lblStatus_Click();
    void grdSpec_Click(int i);
    void tInput_Change(int i);
    void tInput_KeyDown(int i, int key);
    void cmbStain_Click(int i);
    const HistoWork& work() const { return m_work; }
    void LockRecord(bool locked);
    void LockCRecord(bool locked);
    void markReportAsRead(EditRecord* report, const QString& mark, bool locked);
    // Something typed on the case on show and not stored.
    bool anyUnsaved() const;
    EditRecord* demographicsRecord() const { return m_demo; }
    EditRecord* histologyRecord() const { return m_histo; }
    EditRecord* cytologyRecord() const { return m_cyto; }

    PatientControls patientControls() override;
    QString PrintToPrinter() const override { return m_printer; }
    void setPrintToPrinter(const QString& p) override { m_printer = p; }
    void rememberForcedPrinter(const QString& p) override;

    // ---- print requests ----
    void bPrint_Click();
    void bPrintHold_Click();
    void udNoCopies_Click(bool up);
    void cmdSetPrinter_Click();

    // ---- controls ----
    QGroupBox* Frame1;
    QLineEdit* txtSampleID;
    QLineEdit* txtYear;
    QLabel* lblDisp;
    QToolButton* UpDown1_up;
    QToolButton* UpDown1_down;
    std::array<QToolButton*, 2> iRelevant;
    QToolButton* imgLast;
    QComboBox* cMRU;
    QLabel* lblChartNumber;
    QLineEdit* txtChart;
    QLabel* lblAandE;
    QLineEdit* txtAandE;
    QLabel* lblNOPAS;
    QLineEdit* txtNOPAS;
    QLabel* lblName;
    QLineEdit* txtName;
    QLineEdit* txtDoB;
    QLineEdit* txtAge;
    QLineEdit* txtSex;
    QPushButton* bsearch;
    QPushButton* bDoB;
    QLabel* lblDemographicComment;
    QLabel* lAddWardGP;
    QLabel* lNoPrevious;

    QTabWidget* ssTab1;
    // Demographics tab.
    QGroupBox* Frame4;
    QGroupBox* Frame5;
    QGroupBox* Frame7;
    QComboBox* cmbHospital;
    QComboBox* cmbWard;
    QComboBox* cmbClinician;
    QComboBox* cmbGP;
    QComboBox* cClDetails;
    std::array<QLineEdit*, 2> taddress;
    QPlainTextEdit* txtDemographicComment;
    QPushButton* cmdCopyTo;
    std::array<QRadioButton*, 2> cRooH;
    QDateEdit* dtRunDate;
    QDateEdit* dtSampleDate;
    QDateEdit* dtRecDate;
    QLineEdit* tSampleTime;
    QLineEdit* tRecTime;
    std::array<QToolButton*, 2> iRunDate;
    std::array<QToolButton*, 2> iSampleDate;
    std::array<QToolButton*, 2> iRecDate;
    std::array<QPushButton*, 3> iToday;
    QLabel* lChart;
    QLabel* lName;
    QLabel* lDoB;
    QLabel* lAge;
    QLabel* lSex;
    QPushButton* cmdDemoVal;
    QPushButton* bSave;
    QPushButton* bSaveHold;
    // Histology work and report tabs.
    QGroupBox* fraNature;
    QLabel* lblStatus;
    std::array<QLabel*, 6> lblBlock{};
    std::array<QLabel*, 6> lblFS{};
    std::array<QToolButton*, 6> upBlck_up{}, upBlck_down{}, upFS_up{}, upFS_down{};
    std::array<QGroupBox*, 6> fraSpec{};
    std::array<FlexGrid*, 6> grdSpec{};
    std::array<QLineEdit*, 6> tInput{};
    std::array<QComboBox*, 6> cmbStain{};
    std::array<QLineEdit*, 6> txtHist{};
    std::array<QComboBox*, 14> c{}; // 0-5 histology natures, 6-9 cytology natures, 13 case comment
    std::array<QPushButton*, 2> cmdSaveHisto;
    std::array<QPushButton*, 2> cmdSaveHHold;
    QPlainTextEdit* t;
    QPlainTextEdit* txtHistoComment;
    std::array<QCheckBox*, 2> chkNCRI;
    QLabel* lblA;
    QLabel* lblB;
    QLabel* lblC;
    QLabel* lblD;
    QLabel* lblVal;
    QPushButton* cmdHVal;
    QPushButton* cmdViewHistoRep;
    // Cytology tab.
    QGroupBox* Frame3;
    QPlainTextEdit* txtCyto;
    QPlainTextEdit* txtCytoComment;
    QPushButton* cmdCVal;
    QPushButton* cmdSaveCyto;
    QPushButton* cmdSaveCHold;
    QPushButton* cmdViewMicroRep;
    // Below the tabs.
    QPushButton* bHistory;
    QPushButton* bPrint;
    QPushButton* bPrintHold;
    QPushButton* bFAX;
    QPushButton* bCancel;
    QPushButton* cmdSetPrinter;
    QLineEdit* txtNoCopies;
    QToolButton* udNoCopies_up;
    QToolButton* udNoCopies_down;
    QPushButton* bViewBB;
    QProgressBar* pBar;
    QStatusBar* StatusBar1;
    std::array<QLabel*, 6> statusPanel{}; // 1 to 5

protected:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    CaseDept m_mode = CaseDept::Histology;
    void buildTop();
    void buildDemographicsTab();
    void buildReportTabs();
    void wire();
    void FillLists();
    void applySiteLayout();
    void showDepartmentTabs(CaseDept d);
    void setChartLabel(const QString& hospital);
    // The chart label's caption as painted (the hospital whose chart number
    // is shown): a click on the label colours it from here.
    QString m_chartCaption;
    void enableDemographicSaves(bool on);
    // The details' Save is offered (bSave lit); the buttons only show it.
    bool m_demoSaveOffered = true;
    void enableHistoSaves(bool on);
    void enableCytoSaves(bool on);
    void disableAllSaves();
    void bindRecords();
    CaseDemographics demographicsEntry() const;
    // The checks of the demographics save (the sex question, the refusals, the
    // sample time); true when the details may be stored.
    bool demographicsChecksPass(bool askSex = true);
    // A typed value of a record to be saved that cannot be stored as shown:
    // said, and false.
    bool storable(std::initializer_list<EditRecord*> records);
    // Print (hold = false: then the next case is shown) and print and hold.
    void printRequest(bool hold);
    // The printer button's colour and tooltip for the forced printer.
    void showForcedPrinter();
    // What a save stores for the case on show: the records named, each only
    // where it changed (the demographics of a case not yet stored as shown
    // when `wholeDemographics`), the comments of those records, and the
    // validation marks where given.
    struct SaveWhat {
        bool demographics = false, histology = false, cytology = false;
        bool wholeDemographics = false;
        // The demographic comment without the rest of the demographics.
        bool demographicComment = false;
        // The comment of the report of the case's department goes with the
        // demographics, as the laboratory's comment save stores both.
        bool departmentComment = false;
        std::optional<bool> demographicsValid, reportValid;
        bool recordRecent = false;
    };
    CaseSave caseSave(const SaveWhat& w) const;
    // Stores a save (through `write`, SaveCase by default); a row changed
    // elsewhere is refused with the one sentence and the typing kept, another
    // failure says `failed`. True when stored.
    bool store(const CaseSave& s, const QString& procedure, const QString& failed = {},
               const std::function<void()>& write = {});
    // The guard's Yes: the checks of each changed part, then one save.
    bool saveChanged();
    // After a save that stored the case on show: the records saved take the
    // stored rows; every other record keeps the row it read (so a change
    // made to it elsewhere meanwhile still refuses its own save), taking only
    // what this save wrote for it (its comment, a report's marks).
    void refreshShown(std::initializer_list<EditRecord*> saved);
    // After a save refused because the case changed elsewhere: the records
    // that save would have written take the stored rows, with what was typed
    // kept on top of them (a second save writes knowingly); the others keep
    // the rows they read.
    void refreshAfterRefusal(const CaseSave& refused);
    void reread(const QList<EditRecord*>& saved, const QList<EditRecord*>& refused);
    void paintDemographics(const std::optional<db::Row>& row);
    void paintHistology(const std::optional<db::Row>& row);
    void paintCytology(const std::optional<db::Row>& row);
    void paintComment(QPlainTextEdit* box, const QString& discipline);
    // The case on show in a department's numbering.
    qint64 shownStored(CaseDept d) const;
    // No case on show, or the number box emptied: the side buttons do nothing.
    bool noCaseShown() const;
    // Shows the next case; `ask`: through the guard.
    bool nextCase(bool ask = true);
    void rememberShownCase();
    void insertDate(QPlainTextEdit* box);
    void buildWorkTab(QWidget* page);
    void showSpecimen(int i);
    void validateReport(CaseDept d);
    // The bench work with the natures the boxes hold, and its check: false
    // (after saying why) when it is refused.
    HistoWork workNow() const;
    bool workAccepted();
    // Alt+D (today's date into the report text) and Alt+W (into the report
    // text) on the report tabs; true when the key was used.
    bool reportShortcut(QKeyEvent* e);

    QString m_printer;
    HistoWork m_work;
    HistoWork m_workAtLoad;
    bool m_firstPaint = false;
    bool m_loading = false;
    bool m_histoLocked = false;
    bool m_cytoLocked = false;
    bool m_demoValidated = false;
    EditRecord* m_demo = nullptr;
    EditRecord* m_histo = nullptr;
    EditRecord* m_cyto = nullptr;
    // The case on show and its rows as loaded (the comments are written over these).
    QString m_shownNumber, m_shownYear;
    CaseDept m_shownDept = CaseDept::Histology;
    CaseRows m_rows;
    // The report rows as the records read them (none where the case has none).
    std::optional<db::Row> m_histoRow, m_cytoRow;
    // What the last save that succeeded wrote.
    CaseSave m_written;
};

} // namespace qv
