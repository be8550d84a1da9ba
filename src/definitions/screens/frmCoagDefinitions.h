#pragma once
// The coagulation tests: per band of this site the normal, flag and plausible
// ranges, for the test its specifics (code, units, decimals, delta rule, print
// priority, bar code, switches), each saved when its box is left or clicked;
// and the screen that adds a test with its analyser code.
#include "definitions/HaemCoagDefinitions.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qv {

class FlexGrid;

class frmCoagDefinitions : public Screen {
    Q_OBJECT
public:
    explicit frmCoagDefinitions(QWidget* parent = nullptr);

    QListWidget* lstParameter;
    FlexGrid* grdAge;
    QPushButton* cmdAmendAgeRange;
    QLineEdit* tCode;
    QLineEdit* tTestName;
    QComboBox* cmbUnits;
    QLabel* lDP;
    QLineEdit* lblPrint;
    QSpinBox* upPP;
    QLabel* lblBarCode;
    QCheckBox* cPrintable;
    QCheckBox* chkInuse;
    QTabWidget* SSTab1;
    QLineEdit* tMaleLow;
    QLineEdit* tMaleHigh;
    QLineEdit* tFemaleLow;
    QLineEdit* tFemaleHigh;
    QLineEdit* tFlagMaleLow;
    QLineEdit* tFlagMaleHigh;
    QLineEdit* tFlagFemaleLow;
    QLineEdit* tFlagFemaleHigh;
    QLineEdit* tPlausibleLow;
    QLineEdit* tPlausibleHigh;
    QCheckBox* oDelta;
    QLineEdit* tdelta;
    QLineEdit* txtCheckTime;
    QPushButton* cmdCancel;

    const AgeBands& bands() const { return m_bands; }
    int selectedBand() const { return m_selected; }

    void FillParameters();
    void FillAges();
    void FillDetails();
    void SaveDetails();
    void grdAge_Click();
    void lDP_Click();
    void lblBarCode_Click();
    void cmdAmendAgeRange_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString testName() const;
    // Writes what changed since the load; false when refused (a box that is
    // not a number, a change made elsewhere, the specifics under another code).
    bool saveChanged();
    void reloadKeepingTyped();

    EditRecord* m_band;      // the selected band's ranges
    EditRecord* m_specifics; // what applies to every band of the test
    QString m_shownTest;     // the test whose rows the boxes show
    bool m_rowShown = false; // a band's row is on show
    AgeBands m_bands;
    int m_selected = -1;
    QString m_ownCode;
    bool m_loaded = false;
    bool m_filling = false;
};

class frmAddCoagTest : public Screen {
    Q_OBJECT
public:
    explicit frmAddCoagTest(QWidget* parent = nullptr);

    QComboBox* cmbUnits;
    QLineEdit* txtCode;
    QLineEdit* txtTestName;
    QLineEdit* txtAnalyser;
    QPushButton* cmdAddUnit;
    FlexGrid* grdCoag;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void FillLists();
    void FillG();
    void txtCode_LostFocus();
    void cmdAddUnit_Click();
    void cmdSave_Click();

private:
    // The checks, then the test added; false (the form stays) when refused.
    bool save();
    // The boxes of the test to add: typed and not added is asked about on
    // leaving (Escape, Exit, the close box).
    EditRecord* m_new;
};

} // namespace qv
