#pragma once
// The antibiotic reporting panels: one organism group's panel at one site at a
// time, its primary and secondary lists built from the available antibiotics,
// ordered, and marked for automatic report with a criterion and a priority;
// all waits for Save, which writes only what changed. While changes wait, the
// group, the site and the screens opened from here are locked.
#include "microbatch/AntibioticPanels.h"
#include "frame/widgets/Screen.h"
#include <array>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmAntibioticLists : public Screen {
    Q_OBJECT
public:
    explicit frmAntibioticLists(QWidget* parent = nullptr);

    QGroupBox* fraOrg;
    QComboBox* cmbOrganismGroup;
    QComboBox* cmbSite;
    QListWidget* lstAvailable;
    FlexGrid* gPrimary;
    FlexGrid* gSecondary;
    QPushButton* cmdMoveUpPri;
    QPushButton* cmdMoveDownPri;
    QPushButton* cmdMoveUpSec;
    QPushButton* cmdMoveDownSec;
    QPushButton* cmdTransferToPrimary;
    QPushButton* cmdRemoveFromPrimary;
    QPushButton* cmdTransferToSecondary;
    QPushButton* cmdRemoveFromSecondary;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdOrganisms;
    QPushButton* cmdNewSite;
    QPushButton* cmdNewOrganismGroup;
    QPushButton* cmdNewAntibiotic;
    // The in-cell editors of the ARP columns.
    QComboBox* cmbPriorityPri;
    QComboBox* cmbPrioritySec;

    // The lists as shown.
    const AntibioticPanel& panel() const { return m_panel; }
    const QStringList& available() const { return m_available; }
    // Whether the lists differ from those read (computed, never marked).
    bool panelChanged() const;

    void ClearLists();
    void FillAvailable();
    void FillOrganismGroups();
    void FillSites();
    void FillLists();
    void EnableSave(bool on);
    void FillPriorityCombo(FlexGrid* grid, QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each list with its grid, move buttons and priority drop-down.
    struct Side {
        FlexGrid* grid = nullptr;
        QComboBox* priority = nullptr;
        bool primary = true;
        int current = -1;
        int marked = -1;
    };
    PanelList& listOf(const Side& s) { return s.primary ? m_panel.Primary : m_panel.Secondary; }
    void cmbOrganismGroup_Click();
    void cmbSite_Click();
    void transfer(Side& s);
    void removeFrom(Side& s);
    void move(Side& s, bool up);
    void grid_Click(Side& s);
    void cmbPriority_Click(Side& s, int index);
    void cmdSave_Click();
    void cmdNewOrganismGroup_Click();
    void cmdOrganisms_Click();
    void cmdNewSite_Click();
    void cmdNewAntibiotic_Click();
    void showGrid(Side& s);
    void showAvailable();
    // The panel read again for the group and site shown.
    void reloadPanel();
    // After a refused save: the panel as stored now for the group and site,
    // the user's changes on top.
    void retakePanel(const QString& group, const QString& site);

    AntibioticPanel m_panel;
    QStringList m_available;
    std::array<Side, 2> m_sides;
    // The site box as the panel on show was read for: a site typed since is
    // asked about on leaving.
    EditRecord* m_siteBox = nullptr;
};

} // namespace qv
