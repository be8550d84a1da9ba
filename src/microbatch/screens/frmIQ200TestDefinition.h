#pragma once
// The urinalysis analyser's test definitions: the whole table in a grid,
// added to and changed there; Save writes only the definitions changed or
// added.
#include "frame/core/EditRows.h"
#include "frame/widgets/Screen.h"
#include "microbatch/ListedRows.h"
#include "microbatch/MicroGridRows.h"
#include "microbatch/UrinalysisDefinitions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class EditRecord;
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

    // The grid's cells in column order, the switches as "Yes" or "No"; then,
    // not shown, the key of the definition it was loaded as (empty for one
    // added here).
    const MicroGridRows& model() const { return m_rows; }
    // Whether Save has anything to store (a sort stores nothing).
    bool listChanged() const;

    void FillLists();
    void FillGrid();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void cmdAdd_Click();
    void grdEnd_DblClick();
    void bsave_Click();
    void clearEntries();
    void showGrid(int current);

    QList<ListedRow> listed() const;

    MicroGridRows m_rows{14};
    EditRows m_loaded;
    EditRecord* m_addBoxes = nullptr;
    IQ200DefinitionChoices m_choices;
};

} // namespace qv
