#pragma once
// The microbiology code lists (organism groups, ova, Gram stains, wet preps,
// casts, crystals, miscellaneous findings, qualifiers): adding entries and
// putting them in order; entries are never removed here. The opener chooses
// the list with choose() before showing the screen. Save writes only what
// changed over what was read (SaveCodeList); another list asks "Save
// Changes?" about the grid first, and leaving while the grid or the add boxes
// hold changes asks "Cancel without Saving?".
#include "definitions/CodeLists.h"
#include "frame/widgets/Screen.h"
#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
class FlexGrid;
class LeaveGuard;

class frmMicroLists : public Screen {
    Q_OBJECT
public:
    explicit frmMicroLists(QWidget* parent = nullptr);

    // optList[i] is option i + 1 (objectName optList_<i + 1>).
    std::array<QRadioButton*, 8> optList{};
    FlexGrid* grdList;
    QGroupBox* fraAdd;
    QLineEdit* txtCode;
    QLineEdit* txtText;
    QPushButton* cmdAdd;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdOrganisms;
    QPushButton* cmdCancel;

    // Ticks the list's option (1 to 8) without filling the grid.
    void choose(int option);
    // The option shown in the grid (0 before the first fill).
    int shownOption() const { return m_shown; }
    const CodeListGrid& model() const { return m_model; }
    // The add boxes as an edited record: typing there is work the screen asks about.
    EditRecord* addBoxes() const { return m_addBoxes; }

    void FillG();
    void FireUp();
    void FireDown();

protected:
    void Form_Activate() override;

private:
    int selectedOption() const;
    void optList_MouseUp(int option);
    void cmdAdd_Click();
    void grdList_Click();
    bool save();
    void cmdPrint_Click();
    void showGrid();
    void move(bool up);

    void clearAddBoxes();

    CodeListGrid m_model;
    EditRecord* m_addBoxes = nullptr;
    // Asks "Save Changes?" about the grid before another list replaces it.
    LeaveGuard* m_listGuard = nullptr;
    int m_shown = 0;
    bool m_filled = false;
};

} // namespace qv
