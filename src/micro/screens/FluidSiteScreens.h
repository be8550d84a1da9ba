#pragma once
// The fluid site list (specimen sites regarded as fluids) and the count of
// microbiology samples per specimen site between two run dates.
#include "frame/widgets/Screen.h"

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

namespace qv {

class FlexGrid;

class frmMicroFluidSites : public Screen {
    Q_OBJECT
public:
    explicit frmMicroFluidSites(QWidget* parent = nullptr);
    QListWidget* lstKnown;
    QListWidget* lstFluid;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* cmdCancel;
    void FillFluidSiteLists();
    void cmdAdd_Click();
    void cmdRemove_Click();
};

class frmMicroGeneral : public Screen {
    Q_OBJECT
public:
    explicit frmMicroGeneral(QWidget* parent = nullptr);
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    FlexGrid* g;
    QPushButton* cmdXL;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;
    void FillSites();

protected:
    void Form_Activate() override;
};

} // namespace qv
