#pragma once
// The microbiology specimen sites: their codes, texts, order and number of
// antibiotics to report, and the laboratory's default number. Edits wait for
// Save; a delete and the default number are stored at once.
#include "definitions/CodeLists.h"
#include "frame/widgets/Screen.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmMicroSites : public Screen {
    Q_OBJECT
public:
    explicit frmMicroSites(QWidget* parent = nullptr);

    FlexGrid* g;
    QLineEdit* txtCode;
    QLineEdit* txtText;
    QRadioButton* optABs[4];
    QPushButton* cmdAdd;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

    const CodeListGrid& model() const { return m_model; }

    void FillG();
    void FireUp();
    void FireDown();

protected:
    void Form_Activate() override;
    bool Form_QueryUnload() override;

private:
    void cmdAdd_Click();
    void optABs_MouseUp(int index);
    void g_Click();
    void cmdDelete_Click();
    void cmdSave_Click();
    void cmdPrint_Click();
    void showGrid();
    void move(bool up);
    void setChosenEnabled(bool on);
    void askNumber(int index);

    CodeListGrid m_model;
    bool m_filled = false;
};

} // namespace qv
