#pragma once
// The urinalysis analyser's test definitions: the whole table in a grid,
// added to and changed there, and saved whole.
#include "frame/widgets/Screen.h"
#include "microbatch/MicroGridRows.h"
#include "microbatch/UrinalysisDefinitions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmIQ200TestDefinition : public Screen {
    Q_OBJECT
public:
    explicit frmIQ200TestDefinition(QWidget* parent = nullptr);

    // Named in the caption; no menu sets it.
    QString Department;

    FlexGrid* grdEnd;
    QLineEdit* tcode;
    QLineEdit* txtHost;
    QLineEdit* tLongName;
    QLineEdit* tShortName;
    QLineEdit* txtPrintPriority;
    QLineEdit* txtDP;
    QLineEdit* txtAnalyserName;
    QComboBox* cSampleType;
    QComboBox* cunits;
    QComboBox* cCat;
    QCheckBox* chkPrintAble;
    QCheckBox* chkKnownToAnalyser;
    QCheckBox* chkInUse;
    QPushButton* cmdAdd;
    QPushButton* bsave;
    QPushButton* bcancel;

    // The grid's cells in column order, the switches as "Yes" or "No".
    const MicroGridRows& model() const { return m_rows; }

    void FillLists();
    void FillGrid();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool Form_QueryUnload() override;

private:
    void cmdAdd_Click();
    void grdEnd_DblClick();
    void bsave_Click();
    void clearEntries();
    void showGrid(int current);

    MicroGridRows m_rows{13};
    IQ200DefinitionChoices m_choices;
};

} // namespace qv
