#pragma once
// The sample categories and their order: add a name, move rows, save the
// order shown.
#include "frame/widgets/Screen.h"

class QLineEdit;
class QPushButton;

namespace qv {

class EditRecord;

class FlexGrid;

class frmAddCat : public Screen {
    Q_OBJECT
public:
    explicit frmAddCat(QWidget* parent = nullptr);

    FlexGrid* grdCat;
    QLineEdit* txtCat;
    QPushButton* cmdAdd;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

    void FillG();
    void cmdAdd_Click();
    void grdCat_Click();
    void move(int by);
    void cmdSave_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void enableMoves(bool on);
    // The names in the order the grid shows them.
    QStringList shownOrder() const;
    bool addCategory();
    bool saveOrder();
    EditRecord* m_new;        // the category typed and not added
    QStringList m_loadedOrder; // the order as read
    bool m_activated = false;
    bool m_descending = false;
};

} // namespace qv
