#pragma once
// The microbiology samples with a section still unvalidated, run on or after
// a chosen day; a listed sample opens in the microbiology screen
// (OutstandingSideScreens::editMicro). Reads only.
#include "frame/widgets/Screen.h"
#include "statistics/UnfinishedSamples.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmUnfinished : public Screen {
    Q_OBJECT
public:
    explicit frmUnfinished(QWidget* parent = nullptr);

    void RefreshGrid();
    // Appends the unfinished samples of one section (1 to 9) to the grid.
    void ListSection(int section);
    void g_Click();
    // The grid's date comparison of two rows on the current column.
    int g_Compare(int row1, int row2) const;

    // optDept_0 "All", then the sections 1 to 9.
    QRadioButton* optDept[1 + statistics::UnfinishedSectionCount];
    QDateEdit* dt;
    FlexGrid* g;
    QLabel* lblSort;
    QPushButton* bcancel;

protected:
    void Form_Activate() override;

private:
    bool m_filled = false;
    int m_listed = 0;
    // Turned over by every click on the heading, whichever column.
    bool m_sortFlag = false;
};

} // namespace qv
