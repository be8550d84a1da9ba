#pragma once
// The blood gas parameters of one test under a sample condition (Serum, Urine
// or CSF/Other): its bands at every site, each band's normal and flag ranges
// written at this site when their box is left, the plausible range alike, the
// switches at once, and the common details on "Update"; each over the values
// shown. frmAddBgaCode adds a test.
#include "definitions/BgaDefinitions.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qv {

class FlexGrid;

class frmBgaDefaults : public Screen {
    Q_OBJECT
public:
    explicit frmBgaDefaults(QWidget* parent = nullptr);

    std::array<QRadioButton*, 3> oSU{};
    QListWidget* lstParameter;
    FlexGrid* grdAge;
    QLabel* lblHost;
    QCheckBox* cInUse;
    QCheckBox* cEOD;
    QPushButton* cmdAmendAgeRange;
    QComboBox* cmbUnits;
    QLabel* lblBarCode;
    QCheckBox* cKnown;
    QCheckBox* oDelta;
    QLineEdit* tdelta;
    QLineEdit* tDP;
    QSpinBox* UpDown1;
    QLineEdit* tPriority;
    QTabWidget* SSTab1;
    QLineEdit* tMaleLow;
    QLineEdit* tMaleHigh;
    QLineEdit* tFemaleLow;
    QLineEdit* tFemaleHigh;
    std::array<QLineEdit*, 4> tfr{};
    QLineEdit* tPlausibleLow;
    QLineEdit* tPlausibleHigh;
    QPushButton* cmdUpdate;
    QPushButton* cmdCancel;

    const AgeBands& bands() const { return m_bands.bands; }
    QString shownSampleType() const { return m_bands.sampleType; }
    int selectedBand() const { return m_selected; }

    void FilllParameter();
    void lstParameter_Click();
    void FillAges();
    void FillAllDetails();
    void grdAge_Click();
    void SaveNormals();
    void tfr_KeyUp(int index);
    void SaveFlags();
    void SavePlausible(bool high);
    void SaveSwitch();
    void cmdUpdate_Click();
    void cmdAmendAgeRange_Click();
    void lblBarCode_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    BgaSample sample() const;
    void enableDetails(bool on);
    bool saveCommon();
    // Writes a record of boxes saved when left (the band's ranges, the
    // plausible range); false when refused.
    bool saveLeft(EditRecord* rec, const QString& procedure);
    void reloadKeepingTyped(const QList<EditRecord*>& refused);
    // What "Update" writes to every band of the test: the band shown's row.
    EditRecord* m_common;
    // The band shown's normal and flag ranges, and the first band's plausible range.
    EditRecord* m_limits;
    EditRecord* m_plausible;
    // The first band's In use and End of day, stored at each click.
    EditRecord* m_switches;
    std::optional<db::Row> m_bandRow;
    QString m_hostCode; // the test's code, which lblHost shows: the switches are saved by it
    // The test and sample condition the boxes show, taken when the test is
    // picked: choosing another sample condition only refills the list.
    QString testName() const { return m_shownName; }

    QString m_shownName;
    BgaSample m_shownSample = BgaSample::Serum;
    void FillDetails(int band, bool whole);
    void offerParts();
    void pendingEdit();

    BgaBandList m_bands;
    int m_selected = -1;
    bool m_activated = false;
    bool m_filling = false;
};

class frmAddBgaCode : public Screen {
    Q_OBJECT
public:
    explicit frmAddBgaCode(QWidget* parent = nullptr);

    QComboBox* cmbSampleType;
    QComboBox* cmbUnits;
    QLineEdit* txtCode;
    QLineEdit* txtShortName;
    QLineEdit* txtLongName;
    FlexGrid* grdTest;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void FillLists();
    void FillTest();
    void cmdSave_Click();

private:
    // The checks, then the test added; false (the form stays) when refused.
    bool save();
    // The boxes of the test to add: typed and not added is asked about on
    // leaving (Escape, Exit, the close box).
    EditRecord* m_new;
};

} // namespace qv
