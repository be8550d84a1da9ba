#pragma once
// The histology department's code lists: stains ("SH"), natures of specimen
// ("NA") and report phrases ("PH"); rows added, reordered and saved in order.
// The grid keeps the rows as read; a save writes only what changed, over what
// was read, and leaving while the rows or the add boxes hold changes asks
// "Cancel without Saving?".
#include "definitions/CodeLists.h"
#include "frame/widgets/Screen.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmHistList : public Screen {
    Q_OBJECT
public:
    explicit frmHistList(QWidget* parent = nullptr);

    // The list type of the chosen option ("" when none is chosen).
    QString listType() const;
    const CodeListGrid& model() const { return m_model; }

    void o_MouseUp(int index);
    void FillG();
    void bAdd_Click();
    void g_Click();
    void g_DblClick();
    void bMoveUp_Click();
    void bMoveDown_Click();
    void bSave_Click();
    void bPrint_Click();

    QRadioButton* o[3];
    QGroupBox* FrameAdd;
    QLineEdit* tCode;
    QLineEdit* tText;
    QPushButton* bAdd;
    FlexGrid* g;
    QPushButton* bMoveUp;
    QPushButton* bMoveDown;
    QPushButton* bSave;
    QPushButton* bPrint;
    QPushButton* bCancel;

protected:
    void Form_Activate() override;

private:
    void showRows(int current = -1);
    // Empties the add boxes and takes them as empty (nothing typed).
    void clearBoxes();
    EditRecord* m_addBoxes = nullptr;

    CodeListGrid m_model;
    bool m_activated = false;
    int m_shownType = -1; // the option whose list is on show
};

} // namespace qv
