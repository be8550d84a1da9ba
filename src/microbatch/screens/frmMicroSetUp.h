#pragma once
// The tab set-up: for each specimen site, which test tabs the microbiology
// entry screen shows for its samples.
#include "microbatch/MicroSites.h"
#include "frame/widgets/Screen.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qv {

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

protected:
    bool Form_QueryUnload() override;

private:
    void cmbSite_Click();
    void cmdSave_Click();
    // Writes the boxes under the site; false when refused or failed.
    bool saveShown(const QString& site);
    MicroTabs ticks() const;

    QString m_shown; // the site whose states the boxes show
};

} // namespace qv
