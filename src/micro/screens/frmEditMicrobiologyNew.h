#pragma once
// The microbiology sample screen: one microbiology sample at a time is
// registered and its results entered. The typed number is shown; every row is
// stored under the typed number plus the microbiology offset. Tab 0 holds the
// demographics and the specimen site; the result tabs that the site uses are
// shown, each a MicroSection (MicroSection.h).
//
// Other screens load a sample by setting txtSampleID and calling
// txtSampleID_LostFocus(); the report opens its own instance to do so.
#include "frame/core/CommentEdits.h"
#include "frame/core/Doors.h"
#include "frame/widgets/PatientLookup.h"
#include "frame/widgets/Screen.h"
#include "micro/MicroDemographics.h"
#include "micro/MicroRequests.h"
#include "micro/MicroSample.h"
#include "micro/screens/MicroSection.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace qv {

class EditRecord;

// The texts of the tube label.
struct MicroLabelFields {
    QString lblDepartment, lblSampleID, lblPatName, lblSampleDate, lblAgeSexDoB;
};

// The patient handed to the microbiology history report.
struct MicroHistoryPatient {
    QString PatChart, PatName, PatDoB, PatSex, PatWard, PatClinician, PatGP;
};

// Screens of other areas that this screen opens (filled by the screen table);
// while one is unset its control is disabled and nothing happens.
struct MicroSideScreens {
    // The tab set-up of the sites (Lists > Tab Setup, and C && S > Micro Setup).
    static inline Door<void()> tabSetup{"MicroSideScreens::tabSetup"};
    // The five confirm-change options.
    static inline Door<void()> confirmMessages{"MicroSideScreens::confirmMessages"};
    // The patient search by name (byDoB false) or date of birth, handing back
    // into this screen's patient controls; false when it found nothing.
    static inline Door<bool(PatientLookupScreen&, const QString& text, bool byDoB)>
        patientSearch{"MicroSideScreens::patientSearch"};
    // The site's history of the patient.
    static inline Door<void(const QString& site)> siteHistory{"MicroSideScreens::siteHistory"};
    // The generic list editor of a list type with its entry name and plural.
    static inline Door<void(const QString& type, const QString& name, const QString& names)>
        genericList{"MicroSideScreens::genericList"};
    // The coloured-list editor of a list type with its entry name and plural.
    static inline Door<void(const QString& type, const QString& name, const QString& names)>
        colourList{"MicroSideScreens::colourList"};
    // The tube label screen, filled with these texts.
    static inline Door<void(const MicroLabelFields&)> printBarcodeLabel{"MicroSideScreens::printBarcodeLabel"};
    // The phone log: stored number, caller "Micro", the GP (or the ward) and
    // "GP" or "Ward".
    static inline Door<void(qint64 stored, const QString& caller, const QString& gp, const QString& wardOrGP)>
        phoneLog{"MicroSideScreens::phoneLog"};
    // The copy recipients: this screen, the original recipients, the stored number.
    static inline Door<void(QWidget* editScreen, const QString& original, qint64 stored)>
        copyTo{"MicroSideScreens::copyTo"};
    // The patient note pad: the typed number and caller "Microbiology".
    static inline Door<void(const QString& typed, const QString& caller)>
        patientNotePad{"MicroSideScreens::patientNotePad"};
    // The microbiology history report of the patient on show.
    static inline Door<void(const MicroHistoryPatient&)> historyReport{"MicroSideScreens::historyReport"};
    // The microbiology audit view of the typed number.
    static inline Door<void(const QString& typed)> auditMicro{"MicroSideScreens::auditMicro"};
    // The stored printed and faxed reports: stored number and department "N".
    static inline Door<void(qint64 stored, const QString& dept)> printedReports{"MicroSideScreens::printedReports"};
    // The laboratory's consultant list.
    static inline Door<void()> consultantList{"MicroSideScreens::consultantList"};
    // The referred tests of the typed number, with the sample date.
    static inline Door<void(const QString& typed, const QDate& sampleDate)> externals{"MicroSideScreens::externals"};
    // The microbiology code lists with one list chosen (its option: 3 Gram
    // stains, 4 wet preps, 5 casts, 6 crystals, 7 miscellaneous).
    static inline Door<void(int option)> microLists{"MicroSideScreens::microLists"};
    // The reference lists of the C && S menu: the specimen sites, the
    // organisms, the antibiotics and the antibiotic panels.
    static inline Door<void()> microSites{"MicroSideScreens::microSites"};
    static inline Door<void()> organisms{"MicroSideScreens::organisms"};
    static inline Door<void()> antibiotics{"MicroSideScreens::antibiotics"};
    static inline Door<void()> antibioticPanels{"MicroSideScreens::antibioticPanels"};
};

// Work of later sections that the frame runs at its points (unset: nothing).
struct MicroScreenHooks {
    // Choosing "Urine": the urine order screen for the typed number; answers
    // the site details chosen there ("" none) and whether it asked for
    // reducing substances.
    static inline std::function<std::pair<QString, bool>(const QString& typed)> orderUrine;
    // Choosing a faeces site: the faecal order of the sample.
    static inline std::function<void(frmEditMicrobiologyNew&)> orderFaeces;
    // "Order Tests" for other sites.
    static inline std::function<void(const QString& typed)> orderTests;
    // A blood culture ordered by choosing its site; runs inside the details'
    // save, so it raises on a failure.
    static inline std::function<void(frmEditMicrobiologyNew&)> bloodCultureRequest;
    // The gentamicin question before a culture is validated: true stops it.
    static inline std::function<bool(frmEditMicrobiologyNew&)> queryGentamicin;
};

class frmEditMicrobiologyNew : public Screen, public PatientLookupScreen {
    Q_OBJECT
public:
    explicit frmEditMicrobiologyNew(QWidget* parent = nullptr);
    ~frmEditMicrobiologyNew() override;

    // A typed number to open instead of the last used one.
    double ForcedSID = 0;
    // Printer forced for this screen's report requests.
    QString PrintToPrinter;

    // ---- the sample ----
    // The stored number of the sample on show (set by LoadAllDetails from the
    // box). GetSampleIDWithOffset puts a number typed over it and not yet
    // taken back in the box (with none on show, empties it); shownSample()
    // does so and answers the number (0: none on show).
    qint64 SampleIDWithOffset = 0;
    void GetSampleIDWithOffset();
    qint64 shownSample();
    qint64 shownTypedNumber()
    {
        GetSampleIDWithOffset();
        return typedNumber();
    }
    // The typed number of the box (0 when none).
    qint64 typedNumber() const;
    void txtSampleID_LostFocus();
    void LoadAllDetails();
    void GetTabsFromSetUp();
    // False when something could not be stored (logged).
    bool SaveMicro();
    bool tabLoaded(int tab) const { return m_loaded[size_t(tab)]; }
    MicroSection* section(int tab) const;
    int currentTab() const;
    void SSTab1_Click(int previousTab);

    // The result save buttons.
    void cmdSaveMicro_Click();
    void cmdSaveHold_Click();
    // Validates the section of the current tab, or withdraws its validation
    // after the user's password.
    void cmdValidateMicro_Click();
    // Section locks: the stored state of a tab shown on its button and
    // entry (true when locked), a new state stored and shown, and a press.
    bool LoadLockStatus(int tab);
    void UpdateLockStatus(qint64 sampleId, bool lock, int tab);
    void cmdLock_Click(int tab);
    // Paints the tab's lock button (none: its design caption, whose press
    // stores the unlocked state) and remembers what it shows.
    void showLockState(int tab, std::optional<bool> locked);
    // An edit of a section: the save buttons enabled, the tab's lock button
    // shown offering to lock.
    void ShowUnlock(int tab);
    // Shows or hides the single-test tabs after the sample's faecal order.
    void LoadFaecalOrders();
    // Leaving a single-test tab with unsaved edits saves them all (and RSV);
    // false when one could not be stored for another reason than a refusal
    // (told), the typing kept.
    bool SaveSingleTests();
    // Validated: the lock buttons of tabs 1 and 4 to 11 are hidden.
    void SetUnlockButtons(bool validated);
    // The validate button's caption, the tab's marks and its frame from the
    // log; true when validated.
    bool CheckValidStatus(int tab);
    // The validated and printed marks of every section, and the entry of the
    // urine, culture and H. pylori sections, from the log.
    void ShowPrintValidFlags();
    // A section's validation and lock as the screen last read and showed
    // them: a save of the section goes only while they are as read.
    SectionAsRead sectionAsRead(int tab) const;
    bool sectionValidatedAsRead(int tab) const { return tab > 0 && tab < micro::MicroTabCount && m_validRead[size_t(tab)]; }
    // A save refused over a section validated or locked meanwhile: the marks,
    // the frames and the lock of the section read and shown again (closed to
    // entry now), the typing left on show.
    void showSectionStateAgain(int tab);
    // A screen opened on the sample (the blood-culture screens) wrote its
    // rows on this workstation: the comments, the identification and the
    // culture (when nothing is typed on them) and the sections' validation as stored now
    // are taken as loaded, the typing kept, so that this screen's next save
    // takes them for its own and not for another workstation's.
    void takeSideScreenWrites();
    // The audit boxes of a tab: hidden, then filled by the tab's section.
    void FillNamesForTab(int tab);
    // Shows who validated and who printed the sample's section of the letter.
    void FillNameValidPrinted(QChar letter);
    // An edit of a result section: enables both result save buttons.
    void markResultsChanged();
    void MoveCursorToSaveButton();
    bool resultsChanged() const;
    // The section of the tab differs from its state at load.
    bool sectionChanged(int tab) const;
    // An edit of the demographics: enables both demographic save buttons.
    void markDemographicsChanged();
    bool demographicsChangedMark() const;
    // Every road off the sample on show (another number, the arrows, the
    // recent list, the site search, a reload after a delete) passes the
    // screen's guard: nothing changed, no question; otherwise one question
    // naming what changed (the demographics alone: "Save Details"), Yes
    // saves, No puts the boxes back as loaded, Cancel stays. False when the
    // sample must stay (Cancel, or a save refused).
    bool askToSaveChanges();
    // The demographics record: the boxes of tab 0 and the site details, each
    // compared with its state at the sample's load.
    EditRecord* demographicsRecord() const { return m_demo; }
    // The words of the section locks ("validated", "locked") for a refusal.
    const EditRecord* sectionLocksRecord() const { return m_sectionLocks; }

    // ---- print, fax and label requests ----
    // Queues a request of the action for the sample; false when the sample
    // time check refused it.
    bool PrintThis(const QString& action);
    void bPrint_Click();
    void bFAX_Click();
    void lblInterim_Click();
    void lblFinal_Click();
    bool interimChosen() const { return m_interim; }
    void cmdSetPrinter_Click();
    void cmdPrintBarcode_Click();

    // ---- release ----
    void CheckReportReleasetoWard();
    void cmdReleaseReport_Click();
    void cmdReleasetoWard_Click();
    void cmdHealthLink_Click();
    void cmdAddToConsultantList_Click();
    void cmbConsultantVal_Click();
    void FillForConsultantValidation();
    void mnuConsultantList_Click();
    // The re-release after a section is validated.
    void ReleaseOnValidate();
    bool withConsultant() const { return m_release.withConsultant; }
    bool releasedToWard() const { return m_release.releasedToWard; }
    bool releasedToResultsService() const { return m_release.resultsService; }
    // Paints the release buttons from the release state.
    void paintRelease();

    // ---- comments and side buttons ----
    // Shows the sample's comments as stored and keeps the rows loaded.
    void LoadComments();
    // Stores the comments changed since the load (after the cystic fibrosis
    // question), each over the comment loaded.
    void SaveComments();
    // After the screen's own road stored a comment (a rule, the phone log's
    // sentence): the stored comments are shown again; the boxes typed into
    // and not saved keep what was typed, over the comments they were typed
    // over (a comment changed elsewhere meanwhile is refused by their save).
    // The box of `written`, the comment the road wrote, takes it as loaded
    // and shows it as stored, or, where it was typed into and `typedWith` is
    // given, what `typedWith` makes of the typing (the typing with the road's
    // text after it): nothing typed is replaced without a word, and the
    // typing stays to be saved. `refused`: after a refused save, every
    // stored comment is taken as loaded, so a second save writes knowingly.
    void reloadCommentsKeepingTyped(const QString& written,
                                    const std::function<QString(const QString&)>& typedWith = {},
                                    bool refused = false);
    // A rule stores the shown sample's comment of `discipline` at once: over
    // the comment as loaded, then shown as stored (the other boxes keep what
    // was typed). One changed, stored or deleted at another workstation
    // meanwhile is refused in one sentence, nothing written, the typing kept
    // and the stored comments taken as loaded; false then.
    bool storeRuleComment(const QString& discipline, const QString& text);
    // The section a comment of `discipline` stands in, as read (none for the
    // demographic comment): its validation, and for the urine comment its
    // lock, close the comment to every road that writes it.
    std::optional<SectionAsRead> commentSectionAsRead(const QString& discipline) const;
    // A rule adds `text` to the shown sample's stored comment of `discipline`
    // at once (after one blank), then shows it (a comment typed and not saved
    // keeps its typing, the rule's text after it). A failure says in one
    // sentence that the `what` comment could not be added, the boxes as they
    // were; false then.
    bool appendRuleComment(const QString& discipline, const QString& text, const QString& what);
    // The comment boxes that differ from their state at load, as edits of
    // the rows loaded (the culture comment only while its tab is shown).
    QList<CommentEdit> commentEdits() const;
    // Whether a comment box differs from its state at load: the demographic
    // comment (true) or a result comment (false).
    bool commentsChanged(bool demographic) const;
    // What a save of the sample writes besides its results, after the
    // questions before it (the cystic fibrosis mark; with `details` the
    // sample time and the patient details to confirm): none when no sample
    // is shown. `details` is cleared when the sample time is refused (told).
    std::optional<micro::MicroSampleWrites> sampleWrites(bool details);
    // The rows just written are the rows loaded now.
    void takeWritesAsLoaded(const micro::MicroSampleWrites& w, const std::optional<db::Row>& demographicsAsLoaded);
    void FillMSandConsultantComment();
    // The pick lists: 0 the medical scientist's, 1 the consultant's.
    void cmdComment_Click(int which);
    void cmbComment_Click(int which);
    void cmbComment_LostFocus(int which);
    void CheckExternals();
    void CheckIfPhoned();
    void CheckCC();
    void CheckPatientNotePad();
    void CheckButtonMarks();
    void showExternals(bool has);
    void showPhoned(bool phoned);
    void showCopies(bool has);
    void showNotePad(bool has);
    void cmdViewExternal_Click();
    void cmdPhone_Click();
    void cmdCopyTo_Click();
    void cmdPatientNotePad_Click();
    void bHistory_Click();
    void cmdDartViewer_Click();
    void cmdArchive_Click();
    void cmdViewReports_Click();
    // Lists > Titles: the coloured result lists of the single tests and RSV
    // (0 FOB ... 7 Cryptosporidium); the tabs' lists reload afterwards.
    void mnuListsTitlesSub_Click(int index);

    // ---- stepping ----
    void UpDown1_Click(bool up);
    void cMRU_Click(int index);
    void imgLast_Click();
    void iRelevant_Click(int index);

    // ---- demographics ----
    void ClearDemographics();
    void LoadDemographics();
    void takeDemographicsRowAsLoaded();
    // The comments record holds the details' Valid as read: the demographic
    // comment is closed with the details it stands among.
    void holdDemographicCommentLock();
    // Saves the details and comments; `with` (an order that goes with the
    // details) is written in the same transaction, only when the details are.
    // False when the details were not stored; `failed` set on a failure
    // other than a refusal (which is told), for the caller's word.
    bool SaveDemographics(const std::function<void()>& with = {}, const QString& notSaved = {});
    // "Sample N saved" on the status line for a while, over the panels.
    void tellSaved(const QString& sample);
    bool CheckTimes();
    void ValidateDemographics(bool validate);
    void EnableDemographicEntry(bool enable);
    // False when the details were not stored (a check or a refusal).
    bool cmdSaveDemographics_Click();
    void cmdSaveInc_Click();
    void cmdDemoVal_Click();
    void FillNameDemographics();
    void SetWardClinGP();
    void LoadDemo(const QString& number);
    void lblChartNumber_Click();
    void txtChart_LostFocus();
    void txtAandE_LostFocus();
    void txtName_LostFocus();
    void txtDoB_LostFocus();
    void txtSex_Click();
    void cmbWard_LostFocus();
    void cmbHospital_Click();
    void cmbHospital_LostFocus();
    void FillDemographicLists();
    // The patient's current antibiotics: the picker's names, a pick, a removal.
    void FillCurrentABs();
    void cmdABsInUse_Click();
    void cmbABsInUse_Click();
    void lstABsInUse_Click(int row);
    // The current antibiotics as one line ("A B "), from the list entered;
    // lblABsInUse shows it and is never read back.
    QString currentAntibioticsLine() const;
    void chkPenicillin_Click();
    void appendDemographicComment(const QString& text);
    // The text typed into a picker taken into its box, as a choice from the
    // list is (a code becomes its list text); nothing when none is typed.
    void takeTypedClinicalDetails();
    void takeTypedDemographicComment();
    bool demographicsValidated() const { return m_demoValid; }
    micro::MicroDemographics shownDemographics() const;

    // ---- site ----
    void FillSites();
    void cmbSite_Click();
    void cmbSiteEffects();
    void cmbSite_LostFocus();
    void cmdOrderTests_Click();

    PatientControls patientControls() override;

    // ---- controls ----
    QLineEdit* txtSampleID;
    QToolButton* UpDown1_up;
    QToolButton* UpDown1_down;
    QComboBox* cMRU;
    QComboBox* cmbSiteSearch;
    QToolButton* imgLast;
    std::array<QToolButton*, 2> iRelevant;
    QTabWidget* SSTab1;
    // Tab 0.
    QLabel* lblChartNumber;
    QLineEdit* txtChart;
    QLabel* lblAandE;
    QLineEdit* txtAandE;
    QLabel* lblNameTitle;
    QLineEdit* txtName;
    QLineEdit* txtDoB;
    QLineEdit* txtAge;
    QLineEdit* txtSex;
    std::array<QLineEdit*, 2> tAddress;
    QComboBox* cmbWard;
    QComboBox* cmbClinician;
    QComboBox* cmbGP;
    QComboBox* cmbHospital;
    QLineEdit* txtClinDetails;
    QComboBox* cmbClinDetails;
    QComboBox* cmbDemogComment;
    std::array<QPushButton*, 3> iToday;
    std::array<QPushButton*, 2> iRunDate;
    std::array<QPushButton*, 2> iSampleDate;
    std::array<QPushButton*, 2> iRecDate;
    QPlainTextEdit* txtDemographicComment;
    QDateEdit* dtRunDate;
    QDateEdit* dtSampleDate;
    QDateEdit* dtRecDate;
    QLineEdit* tSampleTime;
    QLineEdit* tRecTime;
    std::array<QRadioButton*, 2> cRooH;
    QCheckBox* chkPregnant;
    QCheckBox* chkPenicillin;
    QComboBox* cmbSite;
    QLineEdit* txtSiteDetails;
    QLabel* lblSiteDetails;
    QListWidget* lstABsInUse;
    QComboBox* cmbABsInUse;   // the picker of current antibiotics, shown by cmdABsInUse
    QPushButton* cmdABsInUse;
    QLabel* lblABsInUse;
    QLabel* lblAddWardGP;
    QPushButton* cmdOrderTests;
    QPushButton* bsearch;
    QPushButton* bDoB;
    QPushButton* cmdDemoVal;
    QLineEdit* txtWhoSaved;
    QLineEdit* txtNoCopies;
    std::array<QPushButton*, 3> cmdObserva;
    QPushButton* cmdBloodCulture_1;
    // Report requests and release.
    QPushButton* bPrint;
    QPushButton* bFAX_0;
    QPushButton* lblInterim;
    QPushButton* lblFinal;
    QPushButton* cmdSetPrinter;
    QPushButton* cmdPrintBarcode;
    QPushButton* cmdReleaseReport;
    QPushButton* cmdReleasetoWard;
    QPushButton* cmdHealthLink;          // hidden
    QPushButton* cmdAddToConsultantList; // hidden
    QComboBox* cmbConsultantVal;         // hidden
    QPushButton* mnuConsultantList;
    // Comments: the frame's boxes, placed on their tabs by the sections.
    QPlainTextEdit* txtUrineComment;
    QPlainTextEdit* txtFluidComment;
    QPlainTextEdit* txtMSC;
    QPlainTextEdit* txtCDiffMSC;
    QPlainTextEdit* txtConC;
    std::array<QPushButton*, 2> cmdComment{}; // cmdMSC, cmdConC
    std::array<QComboBox*, 2> cmbComment{};   // cmbMSC, cmbConC
    // The urine cell counts, shown on the culture tab.
    QLabel* lblCells;
    // Side buttons.
    QPushButton* cmdPhone;
    QPushButton* cmdCopyTo;
    QPushButton* cmdPatientNotePad;
    QPushButton* bHistory;
    QPushButton* cmdDartViewer;
    QPushButton* cmdArchive;
    QPushButton* cmdViewReports;
    QPushButton* cmdViewExternal;
    // Buttons of the frame.
    std::array<QPushButton*, micro::MicroTabCount> cmdLock{}; // none for tabs 0 and 3
    // Per result tab: the frame of the entry controls that validation
    // disables (tabs 1, 4 to 11, 13) and the validated and printed marks
    // (lblPrinted also on tab 12). A section lays its entry out inside its
    // frame.
    std::array<QWidget*, micro::MicroTabCount> fraValid{};
    std::array<QLabel*, micro::MicroTabCount> lblValid{};
    std::array<QLabel*, micro::MicroTabCount> lblPrinted{};
    // The audit boxes under the tabs: who saved, validated and printed.
    QLineEdit* txtWhoValidated;
    QLineEdit* txtWhoPrinted;
    QPushButton* cmdSaveMicro;
    QPushButton* cmdSaveHold;
    QPushButton* cmdSaveDemographics;
    QPushButton* cmdSaveInc;
    QPushButton* cmdValidateMicro;
    QPushButton* bCancel;
    QPushButton* mnuListsTabSetup;
    QPushButton* mnuListsMessages;
    QToolButton* mnuListsTitles;
    QProgressBar* pBar;
    QStatusBar* StatusBar1;
    QLabel* StatusBar1_3; // "Check Demographics" / "Demographics Validated"

    bool ObservaEnabled = false;
    bool Bactek3DEnabled = false;
    bool HealthlinkOnValidate = false;

protected:
    void Form_Activate() override;
    void Form_Deactivate() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildScreen();
    void buildReportControls();
    QWidget* buildSideButtons();
    void connectReportHandlers();
    micro::MicroRequestSources requestSources() const;
    QPlainTextEdit* commentBox(int which) const { return which == 0 ? txtMSC : txtConC; }
    // The results-service release toggled; false (told) when it could not be stored.
    bool toggleResultsService(const QString& caption);
    // Writes one release of the report in one transaction (with a request:
    // after the sample time's question, with the details on show, as any
    // request); false when nothing was written (a refusal or failure told
    // naming `caption`).
    // The release is decided from the consultant-list status as the sample
    // was shown, and stored only while it stands (StoreMicroRelease): a status
    // changed since at another workstation refuses it in one sentence, and
    // the buttons then show the status as it stands. What the screen itself
    // wrote is taken as shown.
    bool storeRelease(const QString& caption, micro::MicroRelease r);
    // The status read again before a release's question: as shown, true; else
    // told (when `tell`), shown as it stands now, false (a failed read told
    // naming `caption`).
    bool releaseStatusAsShown(const QString& caption, bool tell = true);
    bool commentEvent(QObject* watched, QEvent* e);
    QWidget* buildDemographicsTab();
    void connectHandlers();
    void Form_Load();
    void applySiteLayout();
    void loadNumber(const QString& typed);
    void setResultButtons(bool on);
    void setDemographicButtons(bool on);
    void setTabVisible(int tab, bool visible);
    bool tabVisible(int tab) const;
    void loadSection(int tab, bool setsFlag);
    // Reads a section and offers its lock button exactly when the section
    // holds something stored (the fluids' stays hidden), showing the lock as
    // stored unless the caller reads it next (`lockReadAfter`). `stored` says
    // whether it holds anything; answers the section's load (results present).
    bool readSection(int tab, bool& stored, bool lockReadAfter = false);
    void setChartLabel(const QString& hospital, bool foreign);
    // The site details and demographics of a save, after the sample time
    // check and the confirmed changes of patient details: false when the
    // time was refused (told) and only the comments are to be written.
    bool demographicsDetails(micro::MicroSampleWrites& w);
    // Writes a save's sample writes and then `results` in one transaction;
    // false when nothing was kept: a row changed elsewhere, or a failure
    // (logged), each told in one sentence (a failure by `notSaved` when the
    // caller has its own word for it).
    bool writeSample(const micro::MicroSampleWrites& w, const QString& procedure,
                     const std::function<void()>& results = {}, const QString& notSaved = {});
    void showPatient(const micro::FeedPatient& p);
    void showStoredDemographics(const micro::StoredMicroDemographics& stored);
    // The records and sections on the screen's guard, each with its save.
    void watchEdits();
    bool saveDemographicsOnLeaving();
    bool saveCommentsOnLeaving();
    bool saveSectionOnLeaving(int tab);
    void revertSection(int tab);
    void buildCommentRecord();
    bool closedQuietly() const;

    std::vector<std::unique_ptr<MicroSection>> m_sections; // tabs 1 to 13
    std::array<QWidget*, micro::MicroTabCount> m_pages{};
    std::array<bool, micro::MicroTabCount> m_visible{};
    std::array<bool, micro::MicroTabCount> m_loaded{};
    // The sections the load found a stored result in: their tabs stay shown
    // whatever a site choice or the faecal order says afterwards.
    std::array<bool, micro::MicroTabCount> m_holdsResult{};
    int m_shownTab = 0;
    bool m_demoValid = false;
    bool m_interim = false;
    micro::ReleaseState m_release;
    // What each tab's lock button shows; none while it shows its design caption.
    std::array<std::optional<bool>, micro::MicroTabCount> m_lockShown{};
    // The section of the shown tab is validated: the validate button withdraws.
    bool m_sectionValidated = false;
    // Each tab's section validated in the log and locked, as last read.
    std::array<bool, micro::MicroTabCount> m_validRead{};
    std::array<bool, micro::MicroTabCount> m_lockRead{};
    // The words of the sections' locks in a refusal ("validated", "locked").
    EditRecord* m_sectionLocks = nullptr;
    // The hidden consultant-list button offers to remove the sample (its design caption) until it is added again.
    bool m_onConsultantList = true;
    // The results-service state read with the demographics of the sample being loaded.
    std::optional<bool> m_releasedAtLoad;
    QString m_cysticConfirmed; // sample and comment whose cystic fibrosis mark was confirmed
    // The comment boxes as loaded: one record of the boxes (each showing
    // what it would store) and the Observations rows by discipline in lower case.
    EditRecord* m_comments = nullptr;
    QHash<QString, db::Row> m_commentRows;
    // The sample's Demographics row as loaded (none: not stored) and the
    // boxes as the load left them: a save writes only what differs.
    std::optional<db::Row> m_demoRow;
    // The sample's site row as loaded (none: not stored): a save writes the
    // site boxes only where they differ from it, over its values.
    std::optional<micro::MicroSiteRecord> m_siteRow;
    // An order screen opened from here stored the site and its details: its
    // write is this screen's own, not another workstation's.
    void takeOrderScreenSiteWrite();
    EditRecord* m_demo = nullptr;
    micro::MicroDemographics m_demoAtLoad;
    bool m_loading = false;
    // While a sample loads, the locks and the print-validation marks of all its
    // sections from one read each (at the first section that asks); outside a
    // load each tab reads its own.
    bool m_oneReadPerLoad = false;
    std::optional<QHash<int, bool>> m_loadLocks;
    std::optional<micro::PrintValidLogRows> m_loadLog;
    micro::SectionMarks sectionMarks(QChar letter);
    QList<micro::PrintValidRow> printValidRows();
    bool m_forcedShown = false;
    QList<QObject*> m_pointerHelp; // the sample-number controls of the pointer help
};

} // namespace qv
