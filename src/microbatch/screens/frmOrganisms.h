#pragma once
// The organisms of one group: adding them, changing their short, report and
// Mystria names, putting them in order; all waits for "&Save Details".
#include "microbatch/MicroGridRows.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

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

    const MicroGridRows& model() const { return m_rows; }

    void FillGroups();
    void FillSites();
    void FillList();
    // True when stored (or nothing was waiting).
    bool SaveDetails();
    void FireUp();
    void FireDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Form_QueryUnload() override;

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

    MicroGridRows m_rows{6};
};

} // namespace qv
