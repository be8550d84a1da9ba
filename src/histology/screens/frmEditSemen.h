#pragma once
// The semen analysis screen: one analysis per semen sample (typed number plus
// the semen offset), its patient, requester and dates, its results and
// comments; saved, validated, un-validated with the user's password, and
// queued for printing as a "Z" report.
//
// Two records hold what the user edits: the patient, requester and dates
// (the Demographics row, with the demographic comment) and the analysis (the
// results row, with the morphology and the semen comment). Every road off the
// sample on show passes the screen's guard; a save writes only what changed,
// over what was loaded.
#include "frame/core/Doors.h"
#include "frame/widgets/PatientLookup.h"
#include "frame/widgets/Printers.h"
#include "frame/widgets/Screen.h"
#include "histology/SemenStore.h"
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

class EditRecord;
class frmEditSemen;

// Screens of other areas that the semen screen opens; a button whose screen
// is not set is disabled.
struct SemenSideScreens {
    // The patient search by "Name" or "D.o.B.": true when it found earlier details.
    static inline Door<bool(frmEditSemen&, const QString& searchFor, const QString& text)>
        patientSearch{"SemenSideScreens::patientSearch"};
    // The copy recipients of a sample (stored number, the present recipients).
    static inline Door<void(frmEditSemen&, qint64 stored, const QString& original)> copyTo{"SemenSideScreens::copyTo"};
    // The stored printed reports of a sample (stored number, department letter).
    static inline Door<void(qint64 stored, const QString& dept)> storedReports{"SemenSideScreens::storedReports"};
    // The transfusion details of a chart.
    static inline Door<void(const QString& chart)> viewBB{"SemenSideScreens::viewBB"};
    // The audit copies of a sample (the typed number, without the offset).
    static inline Door<void(qint64 typed)> auditMicro{"SemenSideScreens::auditMicro"};
};

class frmEditSemen : public Screen, public PatientLookupScreen, public PrinterForcing {
    Q_OBJECT
public:
    explicit frmEditSemen(QWidget* parent = nullptr);

    qint64 storedNumber() const;
    // The sample on show: its stored number and its number as typed.
    qint64 shownStored() const { return m_stored; }
    const QString& shownNumber() const { return m_typed; }
    void LoadAllDetails();
    void CheckPrevious();
    void CheckCC();

    // ---- the number ----
    void txtSampleID_LostFocus();
    void iRelevant_Click(int index);
    void UpDown1_Click(bool up);

    // ---- actions ----
    void cmdSave_Click();
    void cmdSaveHold_Click();
    void cmdValidate_Click();
    void bPrint_Click();
    void bPrintHold_Click();
    void cmdOrderSemen_Click();
    void lblSemenMorph_Click();
    void cmbCount_Click();
    void cmbConsistency_Key(const QString& key);
    void udMotility_Click(int index, bool up);
    void txtSemenComment_KeyDown(int key);

    // ---- patient ----
    void txtChart_LostFocus();
    void txtAandE_LostFocus();
    void txtName_LostFocus();
    void txtDoB_LostFocus();
    void txtSex_Click();
    void lblChartNumber_Click();
    void cmbWard_LostFocus();
    void cmbGP_LostFocus();
    void cmbClinician_LostFocus();
    void LoadDemo(const QString& number);
    void SetWardClinGP();
    void DateArrow_Click(QDateEdit* picker, int index);
    void iToday_Click(int index);
    void cmdDartViewer_Click();
    void cmdSetPrinter_Click();

    bool savesEnabled() const;
    bool validated() const;
    EditRecord* demographicsRecord() const { return m_demo; }
    EditRecord* analysisRecord() const { return m_results; }

    PatientControls patientControls() override;
    void patientDetailsCopied() override { enableSaves(true); }
    QString PrintToPrinter() const override { return m_printer; }
    void setPrintToPrinter(const QString& p) override { m_printer = p; }

    // The number and its navigation.
    QLineEdit* txtSampleID;
    QComboBox* cMRU;
    QToolButton* UpDown1_up;
    QToolButton* UpDown1_down;
    std::array<QToolButton*, 2> iRelevant{};
    // Patient.
    QLineEdit* txtChart;
    QLabel* lblChartNumber;
    QLineEdit* txtAandE;
    QLineEdit* txtName;
    QLineEdit* txtDoB;
    QLineEdit* txtAge;
    QLineEdit* txtSex;
    QPushButton* bsearch;
    QPushButton* bDoB;
    QLabel* lNoPrevious;
    QLabel* lblAddWardGP;
    QPushButton* cmdDartViewer;
    // Requester.
    QGroupBox* fraDemographics;
    QComboBox* cmbHospital;
    QComboBox* cmbWard;
    QComboBox* cmbClinician;
    QComboBox* cmbGP;
    std::array<QLineEdit*, 2> taddress{};
    QComboBox* cmbClinDetails;
    QPlainTextEdit* txtDemographicComment;
    QComboBox* cmbDemogComments;
    QPushButton* cmdCopyTo;
    QLabel* lblName;
    QLabel* lblChart;
    QLabel* lblDoB;
    QLabel* lblAge;
    QLabel* lblSex;
    // Dates.
    QGroupBox* fraDate;
    QDateEdit* dtSampleDate;
    QLineEdit* tSampleTime;
    QDateEdit* dtRecDate;
    QLineEdit* tRecTime;
    QDateEdit* dtRunDate;
    std::array<QRadioButton*, 2> cRooH{};
    std::array<QToolButton*, 2> iSampleDate{}, iRecDate{}, iRunDate{};
    std::array<QPushButton*, 3> iToday{};
    QLabel* lblDateError;
    // Results.
    QGroupBox* fraSpecimen;
    QComboBox* cmbVolume;
    QComboBox* cmbCount;
    QComboBox* cmbConsistency;
    QComboBox* cmbSpecimenType;
    QGroupBox* fraMotility;
    std::array<QLineEdit*, 5> txtMotility{};
    std::array<QToolButton*, 5> udMotility_up{}, udMotility_down{};
    QLineEdit* txtMorphology;
    QLabel* lblSemenMorph;
    QPlainTextEdit* txtSemenComment;
    QComboBox* cmbSemenComments;
    // Buttons.
    QPushButton* cmdSave;
    QPushButton* cmdSaveHold;
    QPushButton* cmdValidate;
    QPushButton* bPrint;
    QPushButton* bPrintHold;
    QPushButton* cmdOrderSemen;
    QPushButton* cmdSemenHistory;
    QPushButton* cmdArchive;
    QPushButton* cmdViewMicroRep;
    QPushButton* bViewBB;
    QPushButton* bFAX;
    QToolButton* cmdSetPrinter;
    QPushButton* bCancel;
    QProgressBar* pBar;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void Form_Unload() override;

private:
    QString m_titleOptionRead; // the option SemenMorphologyTitle as read: a click writes only over it
    void build();
    void wire();
    void bindRecords();
    void FillLists();
    void enableSaves(bool on);
    void setFramesLocked(bool locked);
    void showMotility(bool shown);
    // Loads the sample of the number box, or (keepTyped) reads the sample on
    // show again and keeps what was typed on top of the stored values.
    void loadSample(bool keepTyped);
    // Reads the sample on show again after a road that stored part of it or
    // nothing: what is still typed on the records `keep` keeps the values it
    // was typed over as loaded, so a change made to them elsewhere meanwhile
    // refuses their save; the boxes nobody typed into show the stored row.
    // (After a refusal, the records the refused action would have written
    // take the stored values under the typing: a second save writes knowingly.)
    void readAgainKeepingTyping(const QList<EditRecord*>& keep);
    void paintDemographics(const std::optional<db::Row>& row, const std::optional<db::Row>& comment);
    void paintAnalysis(const SemenRows& rows);
    // Shows another sample (typed number), after the guard.
    void goTo(qint64 typed);
    // Runs the checks of an action; false when the action ends here.
    bool checksPass(SemenAction a);
    // What an action stores: the changes of the records and the comments; the
    // analysis unless `analysis` is false; the validation marks set or
    // cleared where given; a print request.
    struct SaveWhat {
        bool analysis = true;
        std::optional<bool> demographicsValid, resultsValid;
        bool print = false;
    };
    SemenSave sampleSave(const SaveWhat& what) const;
    // Stores the action's writes for the sample on show; a refusal says why
    // and keeps the typing. True when stored.
    bool store(const SemenSave& s, const QString& procedure);
    // The guard's Yes: the checks of Save & Hold, then what changed.
    bool saveChanged();
    void setChartLabel(const QString& hospital);
    // The hospital typed taken as chosen: its lists offered.
    void takeHospital();

    QString m_printer;
    bool m_loading = false;
    bool m_foreign = false;
    // The morphology title on show (as loaded, from the option, or clicked
    // to); lblSemenMorph paints it and is never read back.
    QString m_morphTitle;
    // Save and Save && Hold are offered (lit); the buttons only show it.
    bool m_savesOffered = false;
    void showMorphTitle(const QString& title);
    // The chart label's caption as painted (the hospital whose chart number
    // is shown): the question before a save names it from here.
    QString m_chartCaption;
    // The hospital whose lists are offered: shown for the sample or chosen.
    QString m_hospitalShown;
    EditRecord* m_demo = nullptr;
    EditRecord* m_results = nullptr;
    // The sample on show and its rows as loaded (the morphology and comments
    // are written over these).
    qint64 m_stored = 0;
    QString m_typed;
    SemenRows m_rows;
};

} // namespace qv
