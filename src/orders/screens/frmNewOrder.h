#pragma once
// The test order screen: the tests and panels of a general-laboratory sample
// are picked in the lists and Save writes the request rows the analysers take
// (orders/OrderStore.h). Opened from the main menu (no sample; after each save
// the next number is offered) or from the entry screen's "Order Tests"
// (SampleID set and FromEdit true; it closes after one save).
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "orders/OrderBarcodes.h"
#include "orders/OrderLists.h"
#include "orders/OrderStore.h"
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv {

class frmNewOrder : public Screen {
    Q_OBJECT
public:
    explicit frmNewOrder(QWidget* parent = nullptr);

    // Set by the opener before showing.
    QString SampleID;
    bool FromEdit = false;

    QLineEdit* tSampleID;
    QSpinBox* UpDown1;
    QLineEdit* tinput;
    QListWidget* lstHaem;
    QListWidget* lstCoag;
    QLabel* lblCoagAnalyserName;
    QListWidget* LstHaePanel;
    QListWidget* lSerumPanel;
    QListWidget* lSerumTests;
    QListWidget* lPlasmaPanel;
    QListWidget* lPlasmaTests;
    QListWidget* lUrinePanel;
    QListWidget* lUrineTests;
    QListWidget* lCSFTests;
    QListWidget* lstFluid;
    QListWidget* lEndoPanel;
    QListWidget* lstEndoTests;
    QListWidget* lEndoPanelPlasma;
    QListWidget* lEndoTestsPlasma;
    QListWidget* lImmunoPanel;
    QListWidget* lstImmunoTests;
    QRadioButton* optSerum;
    QRadioButton* optPlasma;
    QRadioButton* optLong;
    QRadioButton* optShort;
    QRadioButton* oSorF[2]; // 0 Random, 1 Fasting
    QCheckBox* chkUrgent;
    QCheckBox* chkADM;
    QCheckBox* chkGBottle;
    QLabel* lAnalyserID;
    QPlainTextEdit* txtBioComment;
    QPlainTextEdit* txtImmComment;
    QPushButton* bsave;
    QLabel* lblSaved; // which sample the last Save ordered for
    QPushButton* bclear;
    QPushButton* bcancel;
    QProgressBar* pBar;

    // The change marks: a save writes only the departments whose mark is set.
    orders::ChangeMarks changes;

    void FillLists();
    void ClearRequests();
    // Asks to store the choice as every user's default display when it differs
    // from it. Without a stored default the opening asks once a run.
    void SetDisplay(const QString& choice);
    // Tests: the next opening without a stored default asks again.
    static void offerDefaultDisplayAgain();
    void FillCoagAnalyser();

    void tSampleID_LostFocus();
    // Runs the code in the code box (Enter or leaving the box).
    void tinput_LostFocus();
    void UpDown1_MouseUp();
    void bsave_Click();
    void bclear_Click();
    void optDisplay_Click(bool longNames);
    void optSampleType_Click();
    void lblCoagAnalyserName_Click();
    // F2 expands the comment code before the caret, F3 offers the comment list.
    void txtBioComment_KeyDown(int key);
    void txtImmComment_KeyDown(int key);

    // The loaders of the sample's existing orders.
    void FillKnownBioOrders();
    void FillKnownHaemOrders();
    void FillKnownCoagOrders();
    void FillKnownHaeOrders();
    void LoadComments();
    // The comment boxes painted from the rows loaded; after a refused save,
    // the stored comments under the typed ones.
    void paintComments();
    void refreshComments();

protected:
    void Form_Activate() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QListWidget* list(const QString& name, QListWidget** slot = nullptr);
    QList<QListWidget*> allLists() const;
    QList<QListWidget*> bioSideLists() const;
    void showSampleTypeLists();
    void panelClicked(QListWidget* panels, orders::PanelList kind, QListWidget* tests);
    void loadSample();
    // Before another sample is loaded: asks about the shown sample's unsaved
    // changes and clears its selections. False when the user chose to stay.
    bool leaveShownSample(qint64 next);
    // The sample box emptied: the shown sample is left through the guard
    // first; staying puts its number back.
    void sampleBoxEmptied();
    void forgetShownSample();
    orders::SaveOutcome saveShown(qint64 sample);
    // Yes to the guard's question: the shown sample's order saved, the screen
    // staying on it. False when nothing could be saved.
    bool saveForGuard();
    // Picks or comment typing not yet saved for the sample shown, against
    // what the screen showed when it loaded it.
    bool hasUnsavedChanges() const;
    bool picksChanged() const;
    // The departments whose picks differ from the loaded ones, with the
    // marks a scanned code or a click set.
    orders::ChangeMarks marksToSave() const;
    // The state of a department's picks, and the picks painted from one.
    QString picksState(const QList<QListWidget*>& lists) const;
    void paintPicks(const QList<QListWidget*>& lists, const QString& state);
    void loadAllOrders();
    orders::OrderSelection selection(qint64 sample) const;
    void setGlucoseBottleLook();
    void commentKey(QPlainTextEdit* box, int key, bool biochemistry);
    bool selectPanelMembers(QListWidget* panels, const QString& panel, orders::PanelList kind, QListWidget* tests);
    void runControl(orders::ControlWord w);
    void runLaterCheck(const orders::CodeAction& a);

    orders::OrderLists m_lists;
    orders::NameTable m_immNames, m_endNames;
    orders::ShownRequests m_shown;
    orders::OrderComments m_loadedComments; // the comment rows as loaded for SampleID
    // The shown sample's order as loaded: each department's picks, the
    // fasting choice, Urgent and the two comment boxes.
    EditRecord* m_order = nullptr;
    bool m_emptying = false;
    bool m_sampleLoaded = false;            // SampleID's orders are on show
    QStringList m_coagAnalysers;
    // The coagulation analyser the orders are for (lblCoagAnalyserName shows
    // it; a click steps to the next), and the one chosen when the screen opened.
    QString m_coagAnalyser;
    QString m_coagAnalyserOpened;
    QList<orders::BarCodeEntry> m_barCodes;
    bool m_runningCode = false;
    bool m_activated = false;
    bool m_settingDisplay = false;
};

} // namespace qv
