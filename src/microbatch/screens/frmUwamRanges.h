#pragma once
// The urine work station's ranges: a low limit, a high limit and a symbol for
// its crystal and epithelial cell counts, kept in a grid until Save, which
// writes only the ranges changed or added.
#include "frame/core/EditRows.h"
#include "frame/widgets/Screen.h"
#include "microbatch/ListedRows.h"
#include "microbatch/MicroGridRows.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmUwamRanges : public Screen {
    Q_OBJECT
public:
    explicit frmUwamRanges(QWidget* parent = nullptr);

    FlexGrid* g;
    QComboBox* cmbTest;
    QLineEdit* txtLow;
    QLineEdit* txtHigh;
    QLineEdit* txtSymbol;
    QPushButton* cmdAdd;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The grid's cells: test, low, high, symbol; then, not shown, the key of
    // the range it was loaded as (empty for a range added here).
    const MicroGridRows& model() const { return m_rows; }
    // Whether Save has anything to store (a sort stores nothing).
    bool listChanged() const;

    void FillG();

private:
    void cmdAdd_Click();
    void g_DblClick();
    void cmdSave_Click();
    void clearEntries();
    void showGrid(int current);

    QList<ListedRow> listed() const;

    MicroGridRows m_rows{5};
    EditRows m_loaded;
    EditRecord* m_addBoxes = nullptr;
};

} // namespace qv
