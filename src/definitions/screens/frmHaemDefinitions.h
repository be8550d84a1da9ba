#pragma once
// The haematology analytes of this site: per band the normal and plausible
// ranges and the delta rule, for the analyte its decimals and View on Ward.
// Every change is saved when its box is left or clicked, and stamped for the
// programs outside.
#include "definitions/HaemCoagDefinitions.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qv {

class FlexGrid;

class frmHaemDefinitions : public Screen {
    Q_OBJECT
public:
    explicit frmHaemDefinitions(QWidget* parent = nullptr);

    QListWidget* lstParameter;
    FlexGrid* g;
    QPushButton* bAmendAgeRange;
    QLineEdit* tTestName;
    QLabel* lDP;
    QCheckBox* chkWard;
    QTabWidget* SSTab1;
    QLineEdit* tMaleLow;
    QLineEdit* tMaleHigh;
    QLineEdit* tFemaleLow;
    QLineEdit* tFemaleHigh;
    QLineEdit* tPlausibleLow;
    QLineEdit* tPlausibleHigh;
    QCheckBox* oDelta;
    QLineEdit* tdelta;
    QLineEdit* txtCheckTime;
    QPushButton* bCancel;

    const AgeBands& bands() const { return m_bands; }
    int selectedBand() const { return m_selected; }

    void FillParameters();
    void FillAges();
    void FillDetails();
    void SaveDetails();
    void g_Click();
    void lDP_Click();
    void bAmendAgeRange_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString analyte() const;
    // Writes what changed since the load; false when refused (a box that is
    // not a number, a change made elsewhere).
    bool saveChanged();
    void reloadKeepingTyped();

    EditRecord* m_band;    // the selected band's ranges and delta rule
    EditRecord* m_analyte; // decimals and View on Ward: every band of the analyte
    QString m_shownAnalyte;
    bool m_rowShown = false; // a band's row is on show
    AgeBands m_bands;
    int m_selected = -1;
    bool m_loaded = false;
    bool m_filling = false;
};

} // namespace qv
