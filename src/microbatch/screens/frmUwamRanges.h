#pragma once
// The urine work station's ranges: a low limit, a high limit and a symbol for
// its crystal and epithelial cell counts, kept in a grid and saved whole.
#include "frame/widgets/Screen.h"
#include "microbatch/MicroGridRows.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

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

    // The grid's cells: test, low, high, symbol.
    const MicroGridRows& model() const { return m_rows; }

    void FillG();

protected:
    bool Form_QueryUnload() override;

private:
    void cmdAdd_Click();
    void g_DblClick();
    void cmdSave_Click();
    void clearEntries();
    void showGrid(int current);

    MicroGridRows m_rows{4};
};

} // namespace qv
