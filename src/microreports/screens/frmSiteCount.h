#pragma once
// The microbiology samples of every sample site over a period.
#include "frame/widgets/Screen.h"

class QDateEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmSiteCount : public Screen {
    Q_OBJECT
public:
    explicit frmSiteCount(QWidget* parent = nullptr);

    void cmdStart_Click();

    QDateEdit* dtStart;
    QDateEdit* dtStop;
    FlexGrid* g;
    QPushButton* cmdStart;
    QPushButton* cmdCancel;
};

} // namespace qv
