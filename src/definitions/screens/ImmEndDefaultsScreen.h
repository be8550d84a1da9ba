#pragma once
// The immunology and endocrinology parameter screens: a test picked by sample
// type and analyser, its bands in the chosen category, and boxes that write
// when they are left or clicked, each only what the user changed over what it
// showed. The first band's details come from the "Default" category with the
// chosen category's ranges over them; a category change lists that category's
// bands first. Another test, band, category or analyser, the age-band editor
// and Exit ask about a box whose change could not be stored.
#include "definitions/ImmEndDefaults.h"
#include "definitions/screens/ParameterPages.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class FlexGrid;

class ImmEndDefaultsScreen : public Screen, public CommonDetailBoxes, public MaskTicks {
    Q_OBJECT
public:
    ImmEndDefaultsScreen(ImmEndDepartment department, QWidget* parent = nullptr);

    QComboBox* cmbSample;
    QListWidget* lstParameter;
    QList<QRadioButton*> optAnalyser;
    QComboBox* cCat;
    FlexGrid* g;
    QTabWidget* SSTab1;
    QLineEdit* tMaleLow;
    QLineEdit* tMaleHigh;
    QLineEdit* tFemaleLow;
    QLineEdit* tFemaleHigh;
    QCheckBox* chkLowLess = nullptr;     // endocrinology
    QCheckBox* chkHighGreater = nullptr; // endocrinology
    std::array<QLineEdit*, 4> tfr{};
    QLineEdit* tPlausibleLow;
    QLineEdit* tPlausibleHigh;
    QLineEdit* tUnits;
    QLabel* lblBarCode;
    QLabel* lblShortName;
    QLabel* lblSample = nullptr; // immunology
    QLabel* lblHost;
    QCheckBox* cInUse;
    QCheckBox* cEOD;
    QCheckBox* chkPrintable = nullptr; // immunology
    QCheckBox* chkVward = nullptr;     // immunology
    QCheckBox* chkHaem = nullptr;      // immunology
    QCheckBox* cRR = nullptr;          // immunology
    QGroupBox* fraImmulite;
    QLineEdit* tImmuliteCode;
    QPushButton* bAmendAgeRange;
    QPushButton* bexit;

    const AgeBands& bands() const { return m_bands; }
    int selectedBand() const { return m_selected; }
    // The keys as the boxes give them now.
    ImmEndKey key() const;
    QString analyserCode() const;

    void FilllParameter();
    void lstParameter_Click();
    void FillAges();
    void FillAllDetails();
    void g_Click();
    void SaveNormals();
    // What a band row added for the working site carries from the boxes.
    ImmEndNewRow newRow() const;
    void tfr_KeyUp(int index);
    void SaveFlags();
    void SavePlausible(bool high);
    void SaveSwitch();
    void SaveImmulite();
    void SaveCommonDetails();
    void bAmendAgeRange_Click();
    void optAnalyser_Click(int index);
    void cCat_Click();
    void lblBarCode_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool immunology() const { return m_department == ImmEndDepartment::Immunology; }
    void FillDetails(int band);
    void fillBand(const db::Row& r);
    void enableDetails(bool on);
    void offerParts();
    void emptyGrid();
    // The band's limits as the working site's row holds them, or as shown
    // when the site has none (a first save adds it).
    void takeLimits(int band);
    // Writes a record saved when its box is left or clicked; false when refused.
    bool saveLeft(EditRecord* rec, const QString& procedure);
    bool saveCommon();
    void reloadKeepingTyped(const QList<EditRecord*>& refused);
    // The keys of the test the boxes show, taken when it was filled: a later
    // choice of sample type or analyser only refills the list.
    ImmEndKey m_shown;
    EditRecord* m_limits;    // the band shown: normal and flag ranges
    EditRecord* m_common;    // masks, print and delta attributes, units, bar code, check time
    EditRecord* m_print;     // endocrinology: the "< high" and "> low" ticks
    EditRecord* m_plausible; // the first band (category over Default): plausible range
    EditRecord* m_immulite;  // the first band's Immulite code
    EditRecord* m_switches;  // the first band's switches
    // The test's short name and code as its first row holds them, which
    // lblShortName and lblHost show: the switches are saved by the code, and
    // a band row added carries both.
    QString m_shortName;
    QString m_hostCode;

    ImmEndDepartment m_department;
    QString m_module;
    AgeBands m_bands;
    int m_selected = -1;
    int m_listedChoice = -1; // the analyser choice the test list was read under
    bool m_activated = false;
    bool m_filling = false;
};

class frmImmDefaults : public ImmEndDefaultsScreen {
    Q_OBJECT
public:
    explicit frmImmDefaults(QWidget* parent = nullptr);
};

class frmEndDefaults : public ImmEndDefaultsScreen {
    Q_OBJECT
public:
    explicit frmEndDefaults(QWidget* parent = nullptr);
};

} // namespace qv
