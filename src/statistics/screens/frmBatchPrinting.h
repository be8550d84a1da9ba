#pragma once
// The microbiology batch: the validated urine and faeces samples of a date
// range, each ticked (to be queued) or crossed (already printed, or taken out
// by a click); "&Print" queues the ticked samples of its grid.
#include "frame/widgets/Screen.h"
#include "statistics/BulkPrinting.h"

class QDateEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmBatchPrinting : public Screen {
    Q_OBJECT
public:
    explicit frmBatchPrinting(QWidget* parent = nullptr);

    void FillG();
    void grdBatchPrint_Click(int index);
    void cmdPrint_Click(int index);

    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QRadioButton* optDateValidated;
    QRadioButton* optDateRequested;
    QPushButton* bsearch;
    // 0 urine, 1 faeces.
    FlexGrid* grdBatchPrint[2];
    QPushButton* cmdPrint[2];
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;
    void Form_Unload() override { m_listed = false; }

private:
    bool m_listed = false;
};

} // namespace qv
