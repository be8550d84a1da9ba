#pragma once
// Every faeces and urine request row still held, with the patient's name and
// the tests asked for.
#include "frame/widgets/Screen.h"

class QPushButton;

namespace qv {

class FlexGrid;

class frmOutstandingMicro : public Screen {
    Q_OBJECT
public:
    explicit frmOutstandingMicro(QWidget* parent = nullptr);

    void LoadDetails();

    FlexGrid* grd;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;
};

} // namespace qv
