#pragma once
// What the GP, clinician and ward lists share: a hospital chosen from the
// hospital list, its sources in a grid in list order, cells that toggle or
// ask for a value on a click, the yellow row of the last click, a heading
// sort and move buttons that make a new order, the edit column that takes a
// row out into the add frame, and Save, shown exactly while the grid differs
// from what was loaded, writing only the rows changed, each only its changed
// columns over the values loaded. Another hospital asks before unsaved edits
// of the grid go; leaving the screen (Exit, Escape, the close box) asks
// "Cancel without saving?" while the grid differs or the add boxes hold
// typing (a row taken out and not added back too).
//
// GPs and wards also have a print-suppression list per code (fraGPPrinting),
// reached from a column that the system option shows, which writes at once.
#include "definitions/SourceLists.h"
#include "frame/widgets/Screen.h"
#include <QList>
#include <optional>

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qv {

class EditRecord;
class LeaveGuard;
class FlexGrid;

class SourceListScreen : public Screen {
    Q_OBJECT
public:
    enum class Click { Select, Edit, Toggle, Input, Printing };
    struct Column {
        QString heading;
        Click click = Click::Select;
        bool centred = false;
        // Toggle: `from` becomes `to`, anything else `otherwise`.
        QString from, to, otherwise;
        // Input: the input box's prompt.
        QString prompt;

        static Column select(const QString& h) { return plain(h, Click::Select); }
        static Column edit(const QString& h) { return plain(h, Click::Edit); }
        static Column printing(const QString& h) { return plain(h, Click::Printing); }
        static Column input(const QString& h, const QString& prompt)
        {
            Column c = plain(h, Click::Input);
            c.prompt = prompt;
            return c;
        }
        static Column toggle(const QString& h, bool centred, const QString& from, const QString& to,
                             const QString& otherwise)
        {
            Column c = plain(h, Click::Toggle);
            c.centred = centred;
            c.from = from;
            c.to = to;
            c.otherwise = otherwise;
            return c;
        }
        static Column plain(const QString& h, Click click)
        {
            Column c;
            c.heading = h;
            c.click = click;
            return c;
        }
    };
    struct Design {
        QString gridName;
        QList<Column> columns;
        int codeColumn = 0;
        int nameColumn = 1;
        QString editQuestion;
        bool heldMoves = false;
        QString saveCaption = QStringLiteral("Save");
        QString moveUp = QStringLiteral("Move Up");
        QString moveDown = QStringLiteral("Move Down");
        QString exitCaption = QStringLiteral("Exit");
        // The tip over column 0 when it toggles; empty: the grid has no tips.
        QString toggleTip;
        // "GP" or "WARD" for a list with a print-suppression column.
        QString printingType;
        QString printingOption;
    };

    SourceListScreen(const QString& module, const Design& design, QWidget* parent = nullptr);

    FlexGrid* g;
    QProgressBar* pb;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;
    QGroupBox* fraGPPrinting = nullptr;
    QListWidget* lstGpPrinting = nullptr;
    QPushButton* cmdPrintingSave = nullptr;
    QPushButton* cmdPrintingExit = nullptr;

    const SourceListGrid& model() const { return m_model; }
    bool savePending() const { return m_model.changed(); }
    // The add boxes as an edited record: typing there is work the screen asks about.
    EditRecord* addBoxes() const { return m_addBoxes; }
    // The hospital's code (list "HO") of the chosen hospital.
    QString hospitalCode() const;
    // The tip the grid shows over a cell.
    QString tipAt(int row, int col) const;

    void FillG();
    void cmdSave_Click();
    void cmdPrint_Click();
    void FillLstGpPrinting();

protected:
    // The chosen hospital's name.
    virtual QString hospitalText() const = 0;
    virtual QList<SourceRow> loadRows(const QString& hospitalCode, QList<StoredSource>* stored) = 0;
    // The table the grid is stored in.
    virtual const SourceTable& table() const = 0;
    // Fills the add frame from a row taken out of the grid.
    virtual void editRow(const SourceRow& row) = 0;
    // The lines of the printout, after the printer was set up.
    virtual void printList() = 0;

    // The add frame's boxes, watched as typed work once the subclass built
    // them (the state they hold now is the empty state).
    void watchAddBoxes(const QList<QWidget*>& boxes);
    // After the add frame was emptied: its boxes hold nothing typed.
    void addBoxesCleared();

    // A text box of the add frame, named; maxLength 0 leaves the length free.
    static QLineEdit* namedBox(QWidget* parent, const char* name, int maxLength = 0);
    // The add frame's code: trimmed and upper-cased, written back into the box;
    // "" after the critical message when it is blank or not three characters.
    static QString checkedNewCode(QLineEdit* box, const QString& blankMessage, const QString& lengthMessage);

    SourceListGrid& editModel() { return m_model; }
    // The "In Use" word a row added now takes: the one of the row taken out
    // for editing, so an edit never puts a retired source back in the pick
    // lists; "Yes" for a new row.
    QString inUseOfAdded(int inUseColumn) const;
    // Another hospital's list is about to replace this one: true when nothing
    // is unsaved or the user gives the edits up.
    bool mayReplaceList();
    // The hospital whose rows the grid shows.
    const QString& shownHospital() const { return m_shownHospital; }
    // Appends a row built by the add frame and shows Save.
    void appendRow(const SourceRow& row);
    void showGrid();
    void updateSave();
    const QString& module() const { return m_module; }
    QVBoxLayout* mainLayout() const { return m_main; }
    QHBoxLayout* topLayout() const { return m_top; }
    QVBoxLayout* sideLayout() const { return m_side; }
    // The column of the print-suppression list is as wide as a heading
    // (1200 twips) when the design's option reads true, else 0.
    void applyPrintingOption();

private:
    void gridClick();
    void moveMarked(bool up);
    void setMoveEnabled(bool on);
    void openPrinting(int index);
    void savePrinting();

    QString m_module;
    Design m_design;
    SourceListGrid m_model;
    QVBoxLayout* m_main = nullptr;
    QHBoxLayout* m_top = nullptr;
    QVBoxLayout* m_side = nullptr;
    QString m_printingCode;
    QString m_printingName;
    QStringList m_printingLoaded; // the departments ticked as read
    QString m_shownHospital;
    std::optional<SourceRow> m_takenOut;
    EditRecord* m_addBoxes = nullptr;
    // Asks before a row taken out replaces what the add boxes hold.
    LeaveGuard* m_boxGuard = nullptr;
};

} // namespace qv
