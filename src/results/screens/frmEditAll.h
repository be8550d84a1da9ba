#pragma once
// The general laboratory results entry screen: a sample is loaded by number,
// its demographics are shown and stored, and the results of seven departments
// are entered on their tabs. The screen owns the frame (sample number,
// navigation, demographics, comments, captions, status bar, inactivity close);
// each department tab is an EditAllTab (EditAllTab.h).
//
// Other screens load a sample by setting txtSampleID and calling
// txtSampleID_LostFocus() before they show the screen.
#include "frame/core/CommentEdits.h"
#include "frame/widgets/Screen.h"
#include "results/screens/EditAllTab.h"
#include "results/screens/EntrySideScreens.h"
#include "results/EntryDepartments.h"
#include "results/PrintQueue.h"
#include "results/DemographicsStore.h"
#include "frame/widgets/PatientLookup.h"
#include <QHash>
#include <QMap>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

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

class EditRecord;
class FlexGrid;
class LeaveGuard;

class frmEditAll : public Screen, public PatientLookupScreen {
    Q_OBJECT
public:
    explicit frmEditAll(QWidget* parent = nullptr);
    ~frmEditAll() override;

    // Forced printer of the screen's print requests ("" = automatic).
    QString PrintToPrinter;

    // ---- the sample ----
    // The sample on show (the last one loaded, 0 when none): every save,
    // validation, print and hold of every tab acts on it, never on a number
    // typed in the sample box and not yet loaded.
    qint64 sampleID() const;
    qint64 shownSample() const { return m_shownSample; }
    // The number in the sample box (0 when it holds none): where the
    // navigation starts and what a load loads.
    qint64 typedSample() const;
    // The box holds a number other than the sample on show.
    bool typedSampleNotLoaded() const;
    // Opens a screen that reads the sample box (the electrophoresis order and
    // comments) for the sample on show: its number stands in the box while
    // the screen is open, and a number typed over it comes back after. With
    // no sample on show nothing opens.
    void openForShownSample(const std::function<void()>& open);
    // Leaving the sample box: a valid number loads that sample, anything else
    // empties the box. Other screens call this after setting txtSampleID.
    void txtSampleID_LostFocus();
    // Loads the sample in the sample box into the whole screen.
    void LoadAllDetails();
    // The tab captions of the departments that hold results: "<<Biochemistry>>".
    void CheckDepartments();
    void SetFormCaption();
    // Leaves an outstanding-requests grid with its heading and one empty row.
    static void ClearOutstandingGrid(FlexGrid* g);

    // ---- navigation ----
    void UpDown1_Click(bool up);
    void cMRU_Click(int index);
    void imgLast_Click();
    void iRelevant_Click(int index);
    void lblResultOrRequest_Click();
    SampleSearch sampleSearch() const { return m_search; }

    // ---- demographics ----
    void ClearDemographics();
    void LoadDemographics();
    // Stores the shown demographics and comments; false when nothing was stored.
    bool SaveDemographics();
    void EnableDemographicEntry(bool enabled);
    void FillLists();
    void FillCats();
    void SetWardClinGP();
    // "Save && Hold"; true when the demographics were stored.
    bool cmdSaveDemographics_Click();
    // "Save": stores and moves to the next sample.
    void cmdSaveInc_Click();
    // "Order Tests": offers to store changed demographics, opens the order
    // screen for the sample, then shows its requests and demographics again.
    void cmdDemoVal_Click();
    // False only when the demographics save that comes before a validation,
    // or the validation itself, was refused. A validation goes only while the
    // details hold what was shown (`shown`: columns as read; by default the
    // record's untouched details as read when it is called).
    bool ValidateDemographics(bool validate, std::optional<db::Values> shown = std::nullopt);
    void lblUrgent_Click();
    void showUrgentBox();
    void lblChartNumber_Click();
    bool demographicsValidated() const { return m_demoValid; }
    // The patient's details, the sources, dates and the demographic comment
    // differ from what was loaded.
    bool demographicsChanged() const;
    // An edit of the demographics: enables both demographic save buttons
    // (for the user's sake: what changed is computed, never read from them).
    void markDemographicsChanged();
    // Takes the demographic boxes as they stand as loaded.
    void demographicsLoaded();
    // Lost-focus handlers of the patient and source boxes.
    void txtChart_LostFocus();
    void txtAandE_LostFocus();
    void txtName_LostFocus();
    void txtDoB_LostFocus();
    void txtSex_LostFocus();
    void txtSex_Click();
    void cmbHospital_Click();
    void cmbHospital_LostFocus();
    void cmbWard_LostFocus();
    void cmbClinician_LostFocus();
    void cmbGP_LostFocus();
    void cmbGP_Click();
    void cClDetails_LostFocus();
    void taddress_LostFocus(int index);
    void txtDemographicComment_LostFocus();
    void txtDemographicComment_KeyDown(int key);
    void DateArrow_Click(QDateEdit* picker, int index);
    void iToday_Click(int index);

    // ---- comments ----
    void LoadComments();
    // Stores the comment boxes changed since the comments were read, each over
    // the comment as read; a comment changed at another workstation meanwhile,
    // or closed by a validation there (commentLocks), refuses the save in one
    // sentence, the typing kept. False when refused. `movedHere`: the
    // discipline whose validation the calling road has just given or
    // withdrawn itself, whose comment it stores as typed. `with`: a write that
    // goes with the comments, stored in their transaction (run even when no
    // comment changed).
    bool SaveComments(const QString& movedHere = {}, const std::function<void()>& with = {});
    // A comment box's text (trimmed) as the comments were last read.
    QString commentAsRead(const QPlainTextEdit* box) const;
    // The status line says what a Save or Validate of a department did, as the
    // screen moves on to the next number.
    void tellSaved(int tab, qint64 sample, bool validated);
    // The comment boxes as the comments store takes them, for a save that
    // stores them with the results: only the boxes changed here since the
    // comments were read, so that a comment another workstation stored
    // meanwhile is not written over by one this screen never touched.
    QList<QPair<QString, QString>> commentsToSave() const;
    // A store wrote these comments (discipline, text): what a later save of a
    // comment box compares with is the row now stored.
    void commentsStored(const QList<QPair<QString, QString>>& written);
    void commentsStored(const QList<CommentEdit>& written);
    // The comment boxes changed since the comments were read, each as an edit
    // of the comment row read (none for a box as read), for a save that
    // writes them with its own rows.
    QList<CommentEdit> commentEdits() const;
    // The locks of the comment boxes as the tabs read them (EditAllTab::commentLock),
    // which every save of the comments checks in its transaction.
    QList<CommentLock> commentLocks() const;
    // After a refused save: the boxes nobody touched show the stored
    // comments, the typed ones stay, and the stored rows are taken as read,
    // so that a second save writes knowingly.
    void showStoredCommentsUnderTyped();
    // The screen's own road (the phone log's sentence, the automatic comment
    // rules of a tab's load) appended to the stored comment of `box`: the
    // comment now stored is taken as read and shown, or, where the user
    // typed into the box, `typedWith` of the typing is (the typing with the
    // road's text after it), so nothing typed is lost, nothing is asked for
    // a box nobody touched, and a later save of the typing is not refused as
    // changed at another workstation.
    void commentAppended(QPlainTextEdit* box, const std::function<QString(const QString&)>& typedWith);
    // A screen this one opened stored comments of the sample: each box
    // nobody touched shows its comment as stored and takes it as read (by
    // the tabs too); a typed one keeps the typing over the comment it was
    // typed over.
    void commentsStoredElsewhereTaken();
    // A tab's load stored the automatic comments `added` (one a line, empty:
    // none) after the comment of `box`: taken as read (commentAppended).
    void autoCommentsAdded(QPlainTextEdit* box, const QString& added);

    // ---- print requests (EditAllPrint.cpp) ----
    // Queue the sample's report of the current tab: print moves on to the next
    // sample, print-and-hold stays; the demographics, the print selection and
    // the tab's results are stored first, and a failure queues nothing.
    void cmdPrint_Click();
    void cmdPrintHold_Click();
    void bFAX_Click();
    // Re-Print of endocrinology (0), immunology (1) and blood gas (2).
    void bImmRePrint_Click(int index);
    // Re-Print of biochemistry.
    void bReprint_Click();
    // "Unvalidated Report".
    void cmdUnvalPrint_Click();
    // The forced printer of the screen's requests.
    void cmdSetPrinter_Click();
    // "Select for Printing" of index 0 immunology, 1 biochemistry, 2
    // coagulation, 3 endocrinology: every row ticked, or every row crossed out.
    void cmdGreenTick_Click(int index);
    void cmdRedCross_Click(int index);
    // The comment box of the tab that counts as something to print.
    QString printComment(int tab) const;

    // ---- side buttons: other areas' screens, the document viewer, the link ----
    void bOrderTests_Click();
    // 0 the note pad, 1 the barcode label.
    void cmdPatientNotePad_Click(int index);
    void cmdPhone_Click();
    void cmdCopyTo_Click();
    // A "Reports" button: the stored printed reports of a department letter.
    void ViewPrintedReports(const QString& dept);
    void cmdAudit_Click();
    void bViewBB_Click();
    void cmdDartViewer_Click();
    void bHistory_Click();
    void cmdResend_Click();
    // What the barcode label screen is given for the sample on show.
    BarcodeLabelFields barcodeLabelFields() const;
    // What the cumulative history screen of a tab is given.
    HistoryPatient historyPatient(int tab) const;

    // ---- indicators ----
    void CheckIfPhoned();
    void CheckPatientNotePad();
    void CheckCC();
    void CheckAuditTrail();
    void EnableBarCodePrinting();
    void CheckCorvexStatus();
    void SetViewHistory();

    // ---- state shared with the department tabs ----
    bool SampleUrgent = false;
    bool tabLoaded(int tab) const { return tab >= 1 && tab < EntryTabCount && m_tabLoaded[size_t(tab)]; }
    void setTabLoaded(int tab, bool loaded);
    void setTabHasHistory(int tab, bool has);
    bool tabHasHistory(int tab) const;
    // Shows "Serum" in the add row's sample type box of the biochemistry,
    // endocrinology or immunology tab on show; other tabs keep theirs.
    void SetDefaultSampleType();
    // The department tab of an index 1 to 7 (null for 0).
    EditAllTab* departmentTab(int tab) const;
    int currentTab() const;
    // The sample is a fasting sample (the chemistry tabs' label).
    bool fasting() const { return m_fasting; }
    void setFasting(bool on) { m_fasting = on; }
    // This screen wrote columns of the sample's Demographics row (the
    // demographics save, a result tab's sample time, fasting mark or category,
    // the urgent mark): every record of the screen that keeps that row takes
    // the columns as written as loaded, so that only another workstation's
    // change refuses its next save. `by`: the tab that wrote (else the
    // demographics).
    void sampleRowWritten(const db::RowEdit& written, EditAllTab* by = nullptr);
    // What a save takes as loaded once its rows are written (a record taking
    // the row as stored, comments as read). Runs at once, except while a print
    // or fax request holds its transaction open: then it waits for the request
    // to be stored, and is dropped when the request fails and the save rolls
    // back with it, so that the typing stays unsaved.
    void afterStored(std::function<void()> take);
    // The print and fax requests hold the takes while their transaction is open
    // and release them when it ended: run (`stored`) or dropped.
    void holdTakes();
    void releaseTakes(bool stored);
    // The split view of the biochemistry ("Split"), endocrinology ("EndSplit")
    // and immunology ("ImmSplit") tabs: "All", "Pri" or "Sec". Read when the
    // screen opens, stored when it closes.
    QString splitView(const QString& key) const { return m_splitViews.value(key, QStringLiteral("All")); }
    void setSplitView(const QString& key, const QString& view) { m_splitViews.insert(key, view); }
    // Disables every save button of the screen.
    void markAllClean();
    // Asks once about every unsaved change (demographics first, then the
    // tabs) through the screen's guard, saving on Yes, dropping on No; false
    // for Cancel or when a save was refused and the changes stay.
    bool askToSaveChanges(bool demographicsToo);
    // Runs when another tab is chosen (also from the first paint).
    void ssTabAll_Click(int previousTab);
    // The first paint's work: the opening tab and focus.
    void firstPaint();

    PatientControls patientControls() override;
    void patientDetailsCopied() override { markDemographicsChanged(); }
    // The patient search by name (bsearch) or date of birth (bDoB).
    void bsearch_Click();
    void bDoB_Click();

    // ---- controls ----
    // Sample bar.
    QLineEdit* txtSampleID;
    QWidget* UpDown1;
    QToolButton* UpDown1_up;
    QToolButton* UpDown1_down;
    QComboBox* cMRU;
    QLabel* lblResultOrRequest;
    QToolButton* imgLast;
    std::array<QToolButton*, 2> iRelevant;
    std::array<QPushButton*, 2> cmdPatientNotePad;
    // Patient details.
    QGroupBox* Frame1;
    QLabel* lblChartNumber;
    QLineEdit* txtChart;
    QLabel* lblAandE;
    QLineEdit* txtAandE;
    QLineEdit* txtName;
    QLineEdit* txtDoB;
    QLineEdit* txtAge;
    QLineEdit* txtSex;
    QPushButton* bDoB;
    QPushButton* bsearch;
    QLabel* lblUrgent;
    QLabel* lblDemographicComment;
    QLabel* lblSampledate;
    QLabel* lblRundate;
    QLabel* lblAddWardGP;
    QLabel* lNoPrevious;
    QPushButton* cmdDartViewer;
    // Tabs.
    QTabWidget* ssTabAll;
    // Demographics tab.
    QGroupBox* Frame4; // sources
    QComboBox* cmbHospital;
    QComboBox* cmbWard;
    QComboBox* cmbClinician;
    QComboBox* cmbGP;
    QLineEdit* txtGpId;
    std::array<QLineEdit*, 2> taddress;
    QComboBox* cClDetails;
    QPlainTextEdit* txtDemographicComment;
    QLabel* lChart;
    QLabel* lName;
    QLabel* lDoB;
    QLabel* lAge;
    QLabel* lSex;
    QPushButton* cmdCopyTo;
    QGroupBox* fraDate;
    QDateEdit* dtRunDate;
    QDateEdit* dtSampleDate;
    QDateEdit* dtRecDate;
    QLineEdit* tSampleTime;
    QLineEdit* tRecTime;
    std::array<QToolButton*, 2> iRunDate;
    std::array<QToolButton*, 2> iSampleDate;
    std::array<QToolButton*, 2> iRecDate;
    std::array<QToolButton*, 3> iToday;
    std::array<QLabel*, 2> lblDate;
    QLabel* lblDateError;
    QGroupBox* Frame5; // urgency
    QCheckBox* chkUrgent;
    std::array<QRadioButton*, 2> cRooH;
    QGroupBox* Frame10_0; // category
    QComboBox* cCat_0;
    QPushButton* cmdSaveDemographics;
    QPushButton* cmdSaveInc;
    QPushButton* cmdDemoVal;
    // Comment boxes of the department tabs (placed on their pages).
    QPlainTextEdit* txtHaemComment;
    QPlainTextEdit* txtBioComment;
    QPlainTextEdit* txtCoagComment;
    std::array<QPlainTextEdit*, 2> txtImmComment; // 0 endocrinology, 1 immunology
    QPlainTextEdit* txtBGaComment;
    // Print selection frames ("Select for Printing"), placed on the pages of
    // their tabs: 0 immunology, 1 biochemistry, 2 coagulation, 3 endocrinology.
    std::array<QGroupBox*, 4> fraSelectPrint;
    std::array<QPushButton*, 4> cmdGreenTick;
    std::array<QPushButton*, 4> cmdRedCross;
    // "Unvalidated Report", placed on the haematology page.
    QPushButton* cmdUnvalPrint;
    // The "Reports" buttons (stored printed reports), placed on the pages of
    // haematology, biochemistry, coagulation, endocrinology, immunology and
    // externals; shown with option RTFView.
    QPushButton* cmdViewHaemRep;
    QPushButton* cmdViewBioReps;
    QPushButton* cmdViewCoagRep;
    QPushButton* cmdViewReports;
    QPushButton* cmdViewImmRep;
    QPushButton* cmdViewExtReport;
    // Buttons outside the tabs.
    QPushButton* bOrderTests;
    QPushButton* cmdSetPrinter;
    QPushButton* cmdPrintHold;
    QPushButton* bViewBB;
    QPushButton* bHistory;
    QPushButton* cmdPrint;
    QPushButton* bFAX;
    QPushButton* bCancel;
    QPushButton* cmdAudit;
    QPushButton* cmdPhone;
    QPushButton* cmdResend;
    // Bottom.
    QStatusBar* StatusBar1;
    std::array<QLabel*, 7> statusPanel; // panels 1 to 6
    QProgressBar* pBar;
    QLabel* imgGreenTick;
    QLabel* imgRedCross;

protected:
    void Form_Activate() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    bool event(QEvent* e) override;

private:
    void buildScreen();
    QWidget* buildDemographicsPage();
    // The screen's guard, the demographics' and the tabs': what each road asks about.
    void watchEdits();
    // A guard asked with the sample on show in the sample box (its saves act on it).
    bool mayLeaveBy(LeaveGuard& g);
    void connectHandlers();
    void Form_Load();
    void applyUserTabOrder();
    void applySiteLayout();

    // Moves to another sample, asking first about unsaved changes; the same
    // sample with unsaved changes is kept as it is.
    void gotoSample(qint64 n);
    // Runs fn with the shown sample's number in the sample box.
    template <class F> bool onShownSample(F&& fn);
    // A button pressed by its Alt key while a number typed in the sample box
    // was not left: the box is left first, as a click leaves it (asking about
    // the shown sample's unsaved changes, then loading the typed one), and
    // true is returned when the button's action must not run, for the sample
    // now on show was not seen when it was pressed.
    bool leaveTypedSample();
    void tellPressNotDone();
    // The focus left the sample box.
    void sampleBoxLeft();
    void setDemographicsSaveEnabled(bool on);
    void setDemoValidCaption(bool valid);
    void setChartLabel(const QString& hospital, bool foreign);
    void numLenWarning(qint64 n);
    QDate today() const;
    QString runDateText() const;
    QPlainTextEdit* commentBox(int index) const;
    void setPrintButtonsForTab(int tab);
    // Side buttons.
    void buildSideControls();
    void connectSideHandlers();
    // Print requests.
    void buildPrintControls();
    void connectPrintHandlers();
    RequestSources requestSources() const;
    bool printChecks(bool entriesOK);
    bool validateDemographicsFirst(const QString& question, bool onlyWithOption);
    void printRequest(bool hold);
    void reloadTab(int tab);
    void showForcedPrinter();

    std::vector<std::unique_ptr<EditAllTab>> m_tabs; // tabs 1 to 7
    std::array<bool, EntryTabCount> m_tabLoaded{};
    std::array<bool, EntryTabCount> m_tabHasHistory{};
    std::array<QWidget*, EntryTabCount> m_pages{};
    int m_currentTab = 0;
    qint64 m_shownSample = 0;
    // Leaving the sample box by a click on a button loaded another sample:
    // that press does nothing.
    bool m_pressAfterLoad = false;
    SampleSearch m_search = SampleSearch::Results;
    int m_upDownMax = 99999999;
    bool m_loading = false;
    bool m_inTabChange = false;
    bool m_firstPaintDone = false;
    bool m_demoValid = false;
    bool m_fasting = false;
    bool m_chartForeign = false;
    // The chart label's caption as last painted (the hospital whose chart
    // number is shown): a click and the save's question read it here.
    QString m_chartCaption = QStringLiteral("Pellbrook Chart #");
    // The details' save is offered (its buttons lit, as they are until the
    // first sample is read): validating saves them first.
    bool m_demoSaveOffered = true;
    // The status bar's demographics panel says whether the details are checked
    // (it is blank until a sample's details were first shown).
    bool m_demoPanelShown = false;
    bool m_demographicsCleared = false;
    // The seven comment boxes as last read, by discipline's place (a box
    // saved since still counts as changed: a save may be undone by the
    // transaction around it).
    QStringList m_commentsAsStored;
    // The comment rows as read, by discipline in lower case (a guarded save
    // writes over these).
    QHash<QString, db::Row> m_commentRows;
    void rememberStoredComments();
    // The demographics save's edit of the sample's row (every column as shown
    // when the row was absent at load).
    db::RowEdit demographicsEdit() const;
    // The sample's row as a tab added it after the demographics were read
    // absent.
    std::optional<db::Row> m_rowAddedByTab;
    // The takes waiting for a print or fax request to be stored (afterStored).
    std::optional<QList<std::function<void()>>> m_heldTakes;
    void bindDemographics();
    QString m_aandeAtFocus;
    // The demographic boxes as loaded: a change is one that differs from them.
    EditRecord* m_demo = nullptr;
    // The screen's guard: every road off the sample (the number box, arrows,
    // recent list, Exit, Escape, the close box through Form_QueryUnload).
    // Leaving the demographics tab asks about them alone; a save that goes on
    // to another sample asks about the tabs alone.
    LeaveGuard* m_screenGuard = nullptr;
    LeaveGuard* m_demoGuard = nullptr;
    LeaveGuard* m_tabsGuard = nullptr;
    // The category as stored (a tab stores one chosen there at once).
    QString m_categoryStored;
    QMap<QString, QString> m_splitViews;
};

} // namespace qv
