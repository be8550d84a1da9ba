#pragma once
// The tab set-up: for each specimen site, which test tabs the microbiology
// entry screen shows for its samples. The ticks are a record of the site's
// MicroSetup row: Save writes only the ticks changed over what was read;
// another site asks "Save Changes?" first, and leaving with changed ticks asks
// "Cancel without Saving?".
#include "microbatch/MicroSites.h"
#include "frame/widgets/Screen.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qv {

class EditRecord;

class frmMicroSetUp : public Screen {
    Q_OBJECT
public:
    explicit frmMicroSetUp(QWidget* parent = nullptr);

    QComboBox* cmbSite;
    // In the order of MicroSetup's columns: chkUrine, chkUrIn, chkFae, chkCS,
    // chkFob, chkRA, chkRedSub, chkRSV, chkFluids, chkCdiff, chkOP, chkBC, chkHPylori.
    QCheckBox* chk[MicroTabCount];
    QPushButton* cmdSave;
    QPushButton* bcancel;

    void FillSites();
    EditRecord* ticksRecord() const { return m_ticks; }

private:
    void cmbSite_Click();
    void cmdSave_Click();
    // How a site came on show: it was already; it was read with nothing to
    // ask; a question was answered and its row shown as stored; the ticks
    // made before any site was chosen were put on it (Yes); or the user
    // stayed on the site shown.
    enum class Shown { Already, Read, Asked, WithTicks, Stayed };
    // Shows `chosen` as choosing it in the box does: ticks changed on the
    // site shown are asked about ("Save Changes?"), ticks made before any
    // site was chosen too (put on this one, or dropped).
    Shown showSite(const QString& chosen);
    // Writes the boxes under the site shown; false when refused or failed.
    bool saveShown();
    // Reads the site's row into the boxes (none: every box cleared); with
    // keepTyped, the ticks changed stay on top of it.
    void loadSite(const QString& site, bool keepTyped = false);
    MicroTabs ticks() const;

    EditRecord* m_ticks = nullptr;
    QString m_shown; // the site whose states the boxes show
};

} // namespace qv
