#pragma once
// The test order screen: the tests and panels of a general-laboratory sample
// are picked in the lists and Save writes the request rows the analysers take
// (orders/OrderStore.h). Opened from the main menu (no sample; after each save
// the next number is offered) or from the entry screen's "Order Tests"
// (SampleID set and FromEdit true; it closes after one save).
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
    orders::SaveOutcome saveShown(qint64 sample);
    // Picks or comment typing not yet saved for the sample shown.
    bool hasUnsavedChanges() const;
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
    orders::OrderComments m_loadedComments; // the comment boxes as loaded for SampleID
    bool m_sampleLoaded = false;            // SampleID's orders are on show
    QStringList m_coagAnalysers;
    QList<orders::BarCodeEntry> m_barCodes;
    bool m_runningCode = false;
    bool m_activated = false;
    bool m_settingDisplay = false;
};

} // namespace qv
