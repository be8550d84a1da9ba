#pragma once
// The patient look-ups of frame/core/basPatient.h on a sample screen. They fill
// whichever sample screen calls them through the controls it hands over
// (PatientLookupScreen); a control the screen does not have is null and is
// passed over.
#include "frame/core/basPatient.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace qv {

// The controls of a sample screen that the look-ups read and fill.
struct PatientControls {
    QLineEdit* txtChart = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtSex = nullptr;
    QLineEdit* txtDoB = nullptr;
    QLineEdit* txtAge = nullptr;
    QComboBox* cmbWard = nullptr;
    QComboBox* cmbClinician = nullptr;
    QComboBox* cmbGP = nullptr;
    QComboBox* cmbHospital = nullptr;
    QLineEdit* taddress[2] = {nullptr, nullptr};
    QWidget* bViewBB = nullptr;
    // The A and E look-up also uses these.
    QLineEdit* txtAandE = nullptr;
    QDateEdit* dtRunDate = nullptr;
    QLineEdit* txtSampleID = nullptr;
    QRadioButton* cRooH[2] = {nullptr, nullptr}; // 0 Routine, 1 Out of Hours
    QPlainTextEdit* txtDemographicComment = nullptr;
    QLineEdit* tSampleTime = nullptr;
};

// A screen the look-ups can fill.
class PatientLookupScreen {
public:
    virtual ~PatientLookupScreen() = default;
    virtual PatientControls patientControls() = 0;
    // Details were written into the controls from elsewhere (the patient
    // search's copy): the screen treats them as typed, to be saved by the user.
    virtual void patientDetailsCopied() {}
};

// The controls of a screen that has every one of them under the names above;
// a screen that lacks one, or names it otherwise, fills the struct itself.
template <class Form>
PatientControls PatientControlsOf(Form& f)
{
    PatientControls c;
    c.txtChart = f.txtChart;
    c.txtName = f.txtName;
    c.txtSex = f.txtSex;
    c.txtDoB = f.txtDoB;
    c.txtAge = f.txtAge;
    c.cmbWard = f.cmbWard;
    c.cmbClinician = f.cmbClinician;
    c.cmbGP = f.cmbGP;
    c.cmbHospital = f.cmbHospital;
    c.taddress[0] = f.taddress[0];
    c.taddress[1] = f.taddress[1];
    c.bViewBB = f.bViewBB;
    c.txtAandE = f.txtAandE;
    c.dtRunDate = f.dtRunDate;
    c.txtSampleID = f.txtSampleID;
    c.cRooH[0] = f.cRooH[0];
    c.cRooH[1] = f.cRooH[1];
    c.txtDemographicComment = f.txtDemographicComment;
    c.tSampleTime = f.tSampleTime;
    return c;
}

// Limits the chart, A and E, name, ward, clinician and GP boxes to the widths
// their look-ups take (frame/core/TextWidths.h); called once as a screen is built.
void LimitPatientBoxes(const PatientControls& c);

// ---- the look-ups on a screen ----

// Fills the screen from the chart number in its txtChart (the flag is unused).
void LoadPatientFromChart(PatientLookupScreen& frm, bool flag = true);
// Fills the screen from the A and E number in its txtAandE. flag True: the
// routine/out-of-hours choice follows the present time; False: the earlier
// sample's own choice when that sample is the one shown.
void LoadPatientFromAandE(PatientLookupScreen& frm, bool flag = true);

} // namespace qv
