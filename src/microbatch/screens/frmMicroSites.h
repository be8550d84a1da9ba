#pragma once
// The microbiology specimen sites: their codes, texts, order and number of
// antibiotics to report, and the laboratory's default number. Edits wait for
// Save, which writes only what changed over what was read; a delete and the
// default number are stored at once. Leaving while the grid or the add boxes
// hold changes asks "Cancel without Saving?".
#include "definitions/CodeLists.h"
#include "frame/widgets/Screen.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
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
    // The add boxes as an edited record: typing there is work the screen asks about.
    EditRecord* addBoxes() const { return m_addBoxes; }

    void FillG();
    void FireUp();
    void FireDown();

protected:
    void Form_Activate() override;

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
    void clearAddBoxes();

    CodeListGrid m_model;
    EditRecord* m_addBoxes = nullptr;
    bool m_filled = false;
};

} // namespace qv
