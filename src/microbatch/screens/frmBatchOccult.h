#pragma once
// The three occult blood results of many faeces samples, held by one
// workstation at a time.
#include "microbatch/screens/FaecesBatchScreen.h"

namespace qv {

class frmBatchOccult : public FaecesBatchScreen {
    Q_OBJECT
public:
    explicit frmBatchOccult(QWidget* parent = nullptr);

    FlexGrid* grdOccult;
    QPushButton* cmdSet[3] = {};
    QPushButton* cmdSetAll;
};

} // namespace qv
