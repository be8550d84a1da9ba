#pragma once
// The organisms of one group: adding them, changing their short, report and
// Mystria names, putting them in order; all waits for "&Save Details", which
// writes only what changed over what was read (OrganismGrid). Leaving while
// the grid or the add boxes hold changes asks "Cancel without Saving?" (No
// saves the grid and closes); another group asks "Save Changes?" first.
#include "microbatch/Organisms.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;
class LeaveGuard;

class frmOrganisms : public Screen {
    Q_OBJECT
public:
    explicit frmOrganisms(QWidget* parent = nullptr);

    QComboBox* cmbGroups;
    FlexGrid* grdOrg;
    QLineEdit* txtCode;
    QLineEdit* txtNewOrg;
    QLineEdit* txtShortName;
    QLineEdit* txtReportName;
    QComboBox* cmbSite;
    QLineEdit* txtMystriaName;
    QPushButton* cmdAdd;
    QPushButton* cmdAddSite;
    QPushButton* cmdNewGroup;
    QPushButton* bMoveUp;
    QPushButton* bMoveDown;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdXL;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;

    const OrganismGrid& model() const { return m_rows; }
    // The add boxes as an edited record: typing there is work the screen asks about.
    EditRecord* addBoxes() const { return m_addBoxes; }

    void FillGroups();
    void FillSites();
    void FillList();
    // True when stored (or nothing was waiting).
    bool SaveDetails();
    void FireUp();
    void FireDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmbGroups_GotFocus();
    void grdOrg_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdNewGroup_Click();
    void cmdAddSite_Click();
    void showAddButton();
    void showGrid();
    void move(bool up);
    void editCell(int index, int col);
    void groupChosen();
    void clearAddBoxes();

    OrganismGrid m_rows;
    EditRecord* m_addBoxes = nullptr;
    // Asks "Save Changes?" about the grid before another group replaces it.
    LeaveGuard* m_groupGuard = nullptr;
    QString m_shownGroup;
};

} // namespace qv
