#pragma once
// The ova and parasite (Cryptosporidium) result of many faeces samples, held
// by one workstation at a time.
#include "microbatch/screens/FaecesBatchScreen.h"

namespace qv {

class frmBatchOva : public FaecesBatchScreen {
    Q_OBJECT
public:
    explicit frmBatchOva(QWidget* parent = nullptr);

    FlexGrid* grdOva;
    QLabel* Label1;
    QPushButton* cmdSetAll;
};

} // namespace qv
