#pragma once
// Rota and adeno virus, C. difficile toxin and H. pylori results of many
// faeces samples in three grids, held by one workstation at a time.
#include "microbatch/screens/FaecesBatchScreen.h"

namespace qv {

class frmBatchERA : public FaecesBatchScreen {
    Q_OBJECT
public:
    explicit frmBatchERA(QWidget* parent = nullptr);

    // Elements 0, 2 and 3 (there is no element 1).
    FlexGrid* grdBatch[4] = {};
    QLabel* lblHeading[4] = {};
    QPushButton* cmdSet[4] = {};
};

} // namespace qv
