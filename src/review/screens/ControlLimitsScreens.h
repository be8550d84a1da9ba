#pragma once
// The control limits of biochemistry (`frmLimits`, table Controls) and
// coagulation (`frmCoagLimits`, table CoagControls): one screen design, the
// department deciding the table, the control names and how a material is
// chosen (a combo box or a list). Each key typed into a Mean or 1 SD cell is
// written at once; "Copy Data" holds one material's values and "Paste Data"
// writes them onto another, test by test.
#include "frame/widgets/Screen.h"
#include "review/ControlLimits.h"
#include <QList>
#include <variant>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

class FlexGrid;

class LimitsScreen : public Screen {
    Q_OBJECT
public:
    struct Names {
        QString caption, grid, newButton, newName, copyPaste, cancel;
    };
    LimitsScreen(review::LimitsDept dept, const Names& names, QWidget* parent = nullptr);

    // The material chosen; empty when none.
    virtual QString material() const = 0;
    void filllname();
    void drawgrid();
    void newButton_Click();
    void newName_LostFocus();
    // A key typed into the current cell of the grid.
    void grid_KeyPress(const QString& key);
    void copyPaste_Click();

    FlexGrid* grid;            // g or grdLim
    QPushButton* newButton;    // bnew or cmdNew
    QLineEdit* newName;        // tnewname or txtNewName
    QPushButton* copyPaste;    // bcopypaste or cmdCopyPaste
    QPushButton* cancel;       // bcancel or cmdCancel

protected:
    // The choice a list starts with: none on the biochemistry combo, the first
    // material on the coagulation list.
    struct StartChoice {};
    // The materials offered: the one named chosen (found without regard to
    // case; an empty or unknown name chooses none), or the screen's own start.
    virtual void listNames(const QStringList& names, const std::variant<StartChoice, QString>& choose) = 0;
    virtual void showNewName(bool on);
    // Lays the screen out around the control that chooses the material.
    void layOut(QWidget* chooser, QWidget* chooserLabel);

private:
    // The tests the grid lists: each cell's value as it shows it (`asTyped`),
    // or as the cell was drawn or last written.
    QList<review::LimitRow> shownRows(bool asTyped) const;

    review::LimitsDept m_dept;
    QList<review::LimitRow> m_copied;
    bool m_holding = false;
};

class frmLimits : public LimitsScreen {
    Q_OBJECT
public:
    explicit frmLimits(QWidget* parent = nullptr);
    QString material() const override;

    QComboBox* cmbQc;
    QLabel* lmsg;

protected:
    void listNames(const QStringList& names, const std::variant<StartChoice, QString>& choose) override;
    void showNewName(bool on) override;
};

class frmCoagLimits : public LimitsScreen {
    Q_OBJECT
public:
    explicit frmCoagLimits(QWidget* parent = nullptr);
    QString material() const override;

    QListWidget* lstName;

protected:
    void listNames(const QStringList& names, const std::variant<StartChoice, QString>& choose) override;
};

} // namespace qv
