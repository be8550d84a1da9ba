#pragma once
// Pregnancy batch entry: the urine pregnancy results of many samples, picked
// from the result list, validated and saved at once.
#include "frame/widgets/Screen.h"
#include "microbatch/PregnancyBatch.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmBatchPregnancy : public Screen {
    Q_OBJECT
public:
    explicit frmBatchPregnancy(QWidget* parent = nullptr);

    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QRadioButton* optUnResulted;
    QRadioButton* optNotValid;
    QPushButton* bsearch;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdXL;
    QLabel* lblExcelInfo;
    FlexGrid* grdBatch;

    void FillG();
    // The rows whose result or Valid cell differ from what was listed.
    QList<PregnancyBatchEdit> changedRows() const;

protected:
    void Form_Activate() override;

private:
    void grdBatch_Click();
    // Search and the two selections fill the grid again; picks not saved are
    // asked about first (No keeps them and the selection they were made in).
    void refill();
    bool m_filledUnresulted = true;
    void cmdSave_Click();
    // After a refused save: the listed rows as stored now, the picks kept.
    void rereadKeepingTyped();
    BatchSelection selection() const;

    QStringList m_results;            // the result list, entry 0 empty
    QList<PregnancyBatchRow> m_listed; // as listed, one per data row
    QList<bool> m_validatedWhenListed; // section U when the list was filled
};

} // namespace qv
