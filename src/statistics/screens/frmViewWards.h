#pragma once
// The viewed-reports log: what the wards looked at in the ward result-enquiry
// program over a period of whole days, chosen by department boxes ("All"
// lists every event). The ticks of the first four boxes are kept per
// workstation.
#include "frame/widgets/Screen.h"
#include "statistics/WardEnquiries.h"
#include <array>

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmViewWards : public Screen {
    Q_OBJECT
public:
    explicit frmViewWards(QWidget* parent = nullptr);

    void FillG();
    void g_Click();

    std::array<QCheckBox*, statistics::WardBoxCount> optDept{};
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* cmdRefresh;
    QPushButton* bCancel;
    FlexGrid* g;

protected:
    void Form_Activate() override { m_activated = true; }
    void Form_Unload() override;

private:
    statistics::WardBoxes ticked() const;

    bool m_activated = false;
    bool m_sortDescending = false;
};

} // namespace qv
