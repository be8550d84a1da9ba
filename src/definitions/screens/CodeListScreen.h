#pragma once
// What the list editors share: a grid of code and text with the yellow mark
// of the row clicked last, an add frame, move buttons, Save shown while there
// are edits to store, and the question "Cancel without Saving?" on leaving
// while the grid differs from what was loaded or the add boxes hold typing.
// Each editor says which list it edits and how its buttons behave; the rows
// themselves live in a CodeListGrid and are written by SaveCodeList.
#include "definitions/CodeLists.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/Screen.h"
#include <optional>
#include <utility>

class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;
class LeaveGuard;

// Asked before a row is put into the add boxes over an entry typed there and
// not yet added: Yes gives the entry up, No keeps it and the row marked.
inline const QString UnaddedEntryQuestion =
    QStringLiteral("The entry in the boxes has not been added to the list. Give it up?");

class CodeListScreen : public Screen {
    Q_OBJECT
public:
    struct Design {
        CodeListGrid::Rules rules;
        int codeLength = 15;
        int textLength = 50;
        bool saveHidden = true;     // "Save" shown / hidden; otherwise enabled / disabled
        bool heldMoves = false;     // the move buttons repeat while held
        bool markWholeRow = true;   // the mark on every cell, or on the code only
        bool takeOutOnDoubleClick = false;
        bool fillsBoxesOnClick = false; // a click on a row puts it into the add boxes
        QString moveUp = QStringLiteral("Move Up");
        QString moveDown = QStringLiteral("Move Down");
        QString save = QStringLiteral("Save");
        QString add = QStringLiteral("Add");
        QString exit = QStringLiteral("Exit");
        QString textLabel = QStringLiteral("Text");
    };
    CodeListScreen(const QString& module, const Design& design, QWidget* parent = nullptr);

    FlexGrid* g;
    QGroupBox* fraAdd;
    QLineEdit* txtCode;
    QLineEdit* txtText;
    QPushButton* cmdAdd;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;

    const CodeListGrid& model() const { return m_model; }
    // True while there are edits that "Save" would store.
    bool savePending() const { return m_model.changed(); }
    // The add boxes as an edited record: typing there is work the screen asks about.
    EditRecord* addBoxes() const { return m_addBoxes; }

    void LoadList();
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdPrint_Click();

protected:
    // The list type in edit ("" when none).
    virtual QString listType() const = 0;
    virtual bool writesColours() const { return false; }
    // The heading printed after "List of ".
    virtual QString printHeading() const = 0;
    // The colours a row added now takes (colour lists).
    virtual std::optional<ListColours> addColours() { return std::nullopt; }
    // After a data row is clicked.
    virtual void rowClicked(int index) { Q_UNUSED(index); }
    // A trimmed, upper-cased code about to be added: false refuses it. A code
    // added again takes its entry's text at Save: where other tables file
    // rows under the list's texts (FiledUnderText) the user is asked first,
    // saying what stays under the old text (No refuses), and a rename
    // RenameRefusal forbids is refused with its reason.
    virtual bool checkCode(const QString& code);
    // After an add that stored nothing yet.
    virtual void afterAdd() {}
    // After a save and reload.
    virtual void afterSave() {}
    // Prints one row; by default the cells separated by a tab stop.
    virtual void printRow(const CodeListItem& item);
    virtual void printTitle();
    // False when "&Print" has nothing to print.
    virtual bool printable() const { return true; }

    // Another list is about to replace this one: true when nothing is unsaved
    // or the user gives the edits up.
    bool mayReplaceList();
    // Takes the row of a code deleted from the table off the grid, keeping
    // the other rows' unsaved edits.
    void dropDeleted(const QString& code);

    // Shows the model in the grid.
    void showGrid();
    void updateButtons();
    void setMoveEnabled(bool on);
    CodeListGrid& editModel() { return m_model; }
    const QString& module() const { return m_module; }
    // Empties the add boxes and takes them as empty (nothing typed).
    void clearBoxes();
    void moveMarked(bool up);
    // Brings a moved row into view: moved up and out of view, it becomes the
    // top row; moved down out of view or onto the last row, the last row in view.
    void scrollToMoved(int gridRow, bool up);
    bool rowInView(int gridRow) const;
    // The data rows the grid shows at once.
    int visibleDataRows() const;
    // Places a further button of the screen's side column before another.
    void insertButtonBefore(QPushButton* b, QPushButton* before);
    // Watches what a row put into the add boxes would replace: the boxes,
    // and what an editor adds to them (the colours chosen).
    LeaveGuard& boxGuard() { return *m_boxGuard; }

private:
    void gridClick();
    void gridDoubleClick();

    QString m_module;
    Design m_design;
    CodeListGrid m_model;
    EditRecord* m_addBoxes = nullptr;
    LeaveGuard* m_boxGuard = nullptr;
    // The code and text of the row last taken out of the grid into the boxes.
    std::optional<std::pair<QString, QString>> m_takenOut;
    QVBoxLayout* m_side = nullptr;
};

} // namespace qv
