#pragma once
// The two split views of a chemistry department: three grids of test name and
// sample type (no split, "Primary", "Secondary") and the buttons that move the
// marked test between them. The opener sets Disp ("Bio", "Imm", "End").
#include "definitions/DeptTestLists.h"
#include "frame/widgets/Screen.h"
#include <array>

class QPushButton;

namespace qv {

class FlexGrid;

class frmBioSplitList : public Screen {
    Q_OBJECT
public:
    explicit frmBioSplitList(QWidget* parent = nullptr);

    QString Disp;
    std::array<FlexGrid*, 3> grdSplit{};
    std::array<QPushButton*, 3> cmdMove{}; // "Remove Item", "Move to Split 1", "Move to Split 2"
    QPushButton* cmdCancel;

    void FillGrids();
    void grdSplit_Click(int index);
    void cmdMove_Click(int index);

protected:
    void Form_Activate() override;

private:
    void enableMoves(bool remove, bool move);

    bool m_loaded = false;
    int m_grid = -1; // the grid of the marked row
    int m_row = -1;
};

} // namespace qv
