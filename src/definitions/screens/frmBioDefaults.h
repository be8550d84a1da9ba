#pragma once
// The biochemistry parameters of one test name and sample type: the bands,
// each band's normal and flag ranges, and the name's common attributes. The
// ranges, plausible limits, Immulite code and the In use, End of day and
// Printable boxes are written when the box is left or clicked, each box alone
// over the value it showed; the other attributes wait for "Update", and the test list stays
// locked until then. Another band, another test, the age-band editor and Exit
// ask about what waits.
#include "definitions/BioDefaults.h"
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
class QTabWidget;

namespace qv {

class FlexGrid;

class frmBioDefaults : public Screen, public CommonDetailBoxes, public MaskTicks {
    Q_OBJECT
public:
    explicit frmBioDefaults(QWidget* parent = nullptr);

    QComboBox* cmbAnalyser;
    QComboBox* cmbSample;
    QListWidget* lstParameter;
    FlexGrid* grdAge;
    QTabWidget* SSTab1;
    QLineEdit* tMaleLow;
    QLineEdit* tMaleHigh;
    QLineEdit* tFemaleLow;
    QLineEdit* tFemaleHigh;
    QCheckBox* chkLowLess;
    QCheckBox* chkHighGreater;
    std::array<QLineEdit*, 4> tfr{};
    QLineEdit* tPlausibleLow;
    QLineEdit* tPlausibleHigh;
    QComboBox* cmbUnits;
    QLabel* lblBarCode;
    QLabel* lblHost;
    QCheckBox* cInUse;
    QCheckBox* cEOD;
    QCheckBox* chkPrintable;
    QGroupBox* fraImmulite;
    QLineEdit* tImmuliteCode;
    QPushButton* cmdUpdate;
    QPushButton* cmdAmendAgeRange;
    QPushButton* cmdCancel;

    const AgeBands& bands() const { return m_bands; }
    int selectedBand() const { return m_selected; }

    void FillParameters();
    void lstParameter_Click();
    void FillAges();
    void grdAge_Click();
    void SaveNormals();
    void tfr_KeyUp(int index);
    void SaveFlags();
    void SavePlausible(bool high);
    void SaveSwitch();
    void SaveImmulite();
    void cmdUpdate_Click();
    void cmdAmendAgeRange_Click();
    void cmbAnalyser_Click();
    void lblBarCode_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The test whose details the boxes show: taken when it is picked, so a
    // later choice of sample type or analyser (which only refills the list)
    // cannot send its edits to another test or to none.
    BioTestKey key() const { return m_shown; }
    BioTestKey pickedKey() const;
    void FillAllDetails();
    void FillDetails(int band, bool whole);
    void pendingEdit();
    void enableDetails(bool on);
    void offerParts();
    // Writes the record's changes at once (the typed ranges, plausible range,
    // Immulite code and switches); false when refused.
    bool saveAtOnce(EditRecord* rec, const QString& procedure);
    bool saveCommon();
    void reloadKeepingTyped(const QList<EditRecord*>& refused);

    EditRecord* m_limits;     // the band shown: normal and flag ranges
    EditRecord* m_common;     // the band shown: what "Update" writes to every band
    EditRecord* m_first;      // the first band: check time and the open-range ticks ("Update")
    EditRecord* m_plausible;  // the first band: plausible range and Immulite code
    EditRecord* m_switches;   // the first band: In use, End of day, Printable
    std::optional<db::Row> m_bandRow, m_firstRow;
    QString m_hostCode; // the first band's code, which lblHost shows: the switches are saved by it
    BioTestKey m_shown;
    AgeBands m_bands;
    int m_selected = -1;
    bool m_activated = false;
    bool m_filling = false;
};

} // namespace qv
