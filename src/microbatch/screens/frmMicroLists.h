#pragma once
// The microbiology code lists (organism groups, ova, Gram stains, wet preps,
// casts, crystals, miscellaneous findings, qualifiers): adding entries and
// putting them in order; entries are never removed here. The opener chooses
// the list with choose() before showing the screen.
#include "definitions/CodeLists.h"
#include "frame/widgets/Screen.h"
#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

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

    void FillG();
    void FireUp();
    void FireDown();

protected:
    void Form_Activate() override;
    bool Form_QueryUnload() override;

private:
    int selectedOption() const;
    void optList_MouseUp(int option);
    void cmdAdd_Click();
    void grdList_Click();
    bool save();
    void cmdPrint_Click();
    void showGrid();
    void move(bool up);

    CodeListGrid m_model;
    int m_shown = 0;
    bool m_filled = false;
};

} // namespace qv
