/*
 * Runs an editor for a list of codes and texts: the rows live in m_model, and the grid is redrawn
 * from it after a change. A clicked row is marked and can then be moved; the add boxes put entries
 * into the model, and nothing reaches the database until Save. Grid row r stands for model row r -
 * 1, because row 0 is the heading. Two guards protect unsaved work, one for leaving the list and
 * one for overwriting the add boxes. Subclasses name the list through listType and hook into
 * clicks, adds, saves and printing; LoadList calls listType, so it runs after construction and not
 * from this constructor.
 */
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "db/GuardedWrite.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// ---- the screen ----


CodeListScreen::CodeListScreen(const QString& module, const Design& design, QWidget* parent)
    : Screen(parent), m_module(module), m_design(design), m_model(design.rules)
{
    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(2);
    g->setFormatString(QStringLiteral("<Code            |<Text                                        "));
    for (int c = 0; c < 2; ++c)
        g->setCellFontBold(0, c, true);
    g->setMinimumSize(420, 300);

    fraAdd = new QGroupBox(QStringLiteral("Add New "), this);
    fraAdd->setObjectName(QStringLiteral("fraAdd"));
    txtCode = new QLineEdit(fraAdd);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtText = new QLineEdit(fraAdd);
    txtText->setObjectName(QStringLiteral("txtText"));
    // A row taken out to be edited is shown whole; typing keeps to the widths.
    m_addBoxes = new EditRecord(this, QStringLiteral("the row being added"));
    m_addBoxes->watch(txtCode, BoxRule::text(design.codeLength), QStringLiteral("Code"));
    m_addBoxes->watch(txtText, BoxRule::text(design.textLength), design.textLabel);
    // Takes the empty boxes as the starting state, against which later typing is noticed.
    m_addBoxes->loadAbsent();
    cmdAdd = namedButton(fraAdd, "cmdAdd", design.add);
    auto* addLayout = new QVBoxLayout(fraAdd);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Code"), fraAdd));
    codeRow->addWidget(txtCode);
    codeRow->addWidget(new QLabel(design.textLabel, fraAdd));
    codeRow->addWidget(txtText, 1);
    codeRow->addWidget(cmdAdd);
    addLayout->addLayout(codeRow);

    cmdMoveUp = namedButton(this, "cmdMoveUp", design.moveUp);
    cmdMoveDown = namedButton(this, "cmdMoveDown", design.moveDown);
    cmdSave = namedButton(this, "cmdSave", design.save);
    cmdPrint = namedButton(this, "cmdPrint", QStringLiteral("&Print"));
    cmdExit = namedButton(this, "cmdExit", design.exit);

    auto* side = m_side = new QVBoxLayout;
    side->addWidget(cmdMoveUp);
    side->addWidget(cmdMoveDown);
    side->addStretch();
    side->addWidget(cmdSave);
    side->addWidget(cmdPrint);
    side->addWidget(cmdExit);
    auto* top = new QHBoxLayout;
    top->addWidget(g, 1);
    top->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(fraAdd);
    setCancelButton(cmdExit);

    // No row is marked yet, so there is nothing to move; a click on a data row turns the buttons
    // on.
    setMoveEnabled(false);
    updateButtons();

    // Every road off the list (Exit, Escape, the close box, another list)
    // asks only while the grid differs from what was loaded or the add
    // boxes hold typing; Yes gives the changes up, No stays.
    leaveGuard().watch(m_addBoxes);
    // The second function runs when the user gives the changes up: the model goes back to what was
    // loaded, and the grid and Save must be brought into line with it.
    leaveGuard().watch(QStringLiteral("the list"), [this] { return m_model.changed(); },
                       [this] {
                           m_model.revert();
                           showGrid();
                           updateButtons();
                       });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
    // A row put into the add boxes replaces only them: the list's own
    // changes stay, and typing is asked about only when there is some.
    m_boxGuard = new LeaveGuard(this);
    m_boxGuard->watch(m_addBoxes);
    m_boxGuard->setDropQuestion(UnaddedEntryQuestion);

    // Both branches end in moveMarked; they differ only in whether holding a button down repeats
    // the move.
    if (design.heldMoves) {
        new HeldRepeat(cmdMoveUp, [this] { moveMarked(true); });
        new HeldRepeat(cmdMoveDown, [this] { moveMarked(false); });
    } else {
        connect(cmdMoveUp, &QPushButton::clicked, this, [this] { moveMarked(true); });
        connect(cmdMoveDown, &QPushButton::clicked, this, [this] { moveMarked(false); });
    }
    connect(g, &FlexGrid::clicked, this, &CodeListScreen::gridClick);
    connect(g, &FlexGrid::doubleClicked, this, &CodeListScreen::gridDoubleClick);
    connect(cmdAdd, &QPushButton::clicked, this, &CodeListScreen::cmdAdd_Click);
    connect(cmdSave, &QPushButton::clicked, this, &CodeListScreen::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &CodeListScreen::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

void CodeListScreen::LoadList()
{
    trap(m_module, QStringLiteral("LoadList"), [&] {
        m_model.load(LoadCodeList(listType(), writesColours()));
        showGrid();
        updateButtons();
    });
}

void CodeListScreen::showGrid()
{
    const QColor yellow = colourFromStored(vbYellow);
    // Refilling the grid scrolls it to the top; the user keeps the place they were looking at.
    const int top = g->topRow();
    // Keeps the heading and drops the data rows; addItem then appends the model's rows in order,
    // so model row 0 lands on grid row 1.
    g->setRows(1);
    for (const CodeListItem& item : m_model.rows()) {
        g->addItem(QStringList{item.Code, item.Text});
        const int r = g->rows() - 1;
        // An entry's own colours go on the text cell only. The mark is painted afterwards, so on a
        // whole-row mark yellow covers the entry's background, while a mark on the code alone
        // leaves it visible.
        if (item.Colours) {
            g->setCellBackColor(r, 1, colourFromStored(item.Colours->back));
            g->setCellForeColor(r, 1, colourFromStored(item.Colours->fore));
        }
        if (item.Marked)
            g->setRowBackColor(r, yellow, 0, m_design.markWholeRow ? 1 : 0);
    }
    // The list may have become shorter than the row that was at the top; the old place is then not
    // restored.
    if (top < g->rows())
        g->setTopRow(top);
}

int CodeListScreen::visibleDataRows() const
{
    // Row heights are kept in twips; adding half a pixel's worth before the division rounds to the
    // nearest pixel.
    const auto pixels = [this](int r) { return (g->rowHeight(r) + FlexGrid::TwipsPerPixel / 2) / FlexGrid::TwipsPerPixel; };
    int heading = 0;
    for (int r = 0; r < g->fixedRows(); ++r)
        heading += pixels(r);
    // The first data row's height stands for all of them. The lower bound of 1 keeps the division
    // below from dividing by zero when there are no rows.
    const int rowHeight = std::max(1, g->rows() > g->fixedRows() ? pixels(g->fixedRows()) : 1);
    // A viewport 300 pixels high with a heading and rows of 20 each gives (300 - 20) / 20 = 14;
    // the result is at least 1 even in a tiny window.
    return std::max(1, (g->viewport()->height() - heading) / rowHeight);
}

bool CodeListScreen::rowInView(int gridRow) const
{
    // A row cut off by the lower edge counts as out of view, since its bottom must lie inside the
    // viewport.
    const QRect r = g->cellRect(gridRow, 0);
    return !r.isEmpty() && r.bottom() < g->viewport()->height();
}

void CodeListScreen::scrollToMoved(int gridRow, bool up)
{
    if (up) {
        if (!rowInView(gridRow))
            g->setTopRow(gridRow);
    } else if (!rowInView(gridRow) || gridRow == g->rows() - 1) {
        // Puts the moved row at the bottom: for row 30 with 14 rows showing, the top becomes 30 -
        // 14 + 1 = 17. The lower bound keeps the top off the heading when the list is short.
        g->setTopRow(std::max(g->fixedRows(), gridRow - visibleDataRows() + 1));
    }
}

void CodeListScreen::updateButtons()
{
    // Nothing refreshes Save by itself, so code that changes the model has to call this
    // afterwards.
    if (m_design.saveHidden)
        cmdSave->setVisible(m_model.changed());
    else
        cmdSave->setEnabled(m_model.changed());
}

void CodeListScreen::setMoveEnabled(bool on)
{
    cmdMoveUp->setEnabled(on);
    cmdMoveDown->setEnabled(on);
}

void CodeListScreen::insertButtonBefore(QPushButton* b, QPushButton* before)
{
    m_side->insertWidget(m_side->indexOf(before), b);
}

void CodeListScreen::clearBoxes()
{
    // The pair must go together with the texts, or a later entry that happened to equal it would
    // skip the width check in cmdAdd_Click.
    m_takenOut.reset();
    txtCode->clear();
    txtText->clear();
    m_addBoxes->loadAbsent();
}

void CodeListScreen::gridClick()
{
    trap(m_module, QStringLiteral("g_Click"), [&] {
        const int r = g->mouseRow();
        if (r < 0)
            return;
        // A click on the heading sorts the model itself and not just the display, so the order
        // Save would store may now differ and the button is refreshed.
        if (r == 0) {
            m_model.sortBy(std::max(0, g->mouseCol()));
            showGrid();
            updateButtons();
            return;
        }
        // Asked before the mark moves, so a No leaves both the boxes and the earlier mark as they
        // were.
        if (m_design.fillsBoxesOnClick && !m_boxGuard->mayLeave())
            return;
        m_model.mark(r - 1);
        showGrid();
        setMoveEnabled(true);
        rowClicked(r - 1);
    });
}

void CodeListScreen::gridDoubleClick()
{
    trap(m_module, QStringLiteral("g_DblClick"), [&] {
        const int r = g->mouseRow();
        // Only a double click on the text column of a data row takes the row out.
        if (!m_design.takeOutOnDoubleClick || r < 1 || g->mouseCol() != 1)
            return;
        if (!m_boxGuard->mayLeave())
            return;
        // The row leaves the model here and lives only in the boxes until it is added again, which
        // is why the question about earlier typing has to come first.
        const CodeListItem item = m_model.takeOut(r - 1);
        txtCode->setText(item.Code);
        txtText->setText(item.Text);
        // Remembers the exact texts so that cmdAdd_Click can tell an untouched row from an edited
        // one.
        m_takenOut = std::pair{item.Code, item.Text};
        showGrid();
        updateButtons();
    });
}

void CodeListScreen::moveMarked(bool up)
{
    trap(m_module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        const int i = m_model.marked();
        if (i < 0)
            return;
        // A negative result means the row could not move, as at the end of the list, and the grid
        // is left alone.
        const int moved = up ? m_model.moveUp(i) : m_model.moveDown(i);
        if (moved < 0)
            return;
        showGrid();
        // Has to follow showGrid, which puts back the old scroll position. The 1 added turns the
        // model index into a grid row.
        scrollToMoved(moved + 1, up);
        updateButtons();
    });
}

bool CodeListScreen::checkCode(const QString& code)
{
    const QString type = listType();
    // No other table files rows under this list's texts, so a changed text leaves nothing behind
    // and needs no question.
    if (FiledUnderText(type).isEmpty())
        return true;
    const QString text = txtText->text().trimmed();
    if (text.isEmpty())
        return true;
    // Looks for entries with the same code in any case but another text. The texts are compared
    // exactly, so changing only the capitals of a text is asked about as well.
    for (int i = 0; i < m_model.count(); ++i) {
        const CodeListItem& entry = m_model.at(i);
        if (entry.Code.trimmed().compare(code, Qt::CaseInsensitive) != 0 || entry.Text.trimmed() == text)
            continue;
        // A forbidden rename is refused outright, before the user is asked a question whose answer
        // could not matter.
        if (const QString why = RenameRefusal(type, entry.Text.trimmed(), text); !why.isEmpty()) {
            iMsg(why, vbExclamation);
            return false;
        }
        if (iMsg(ReplaceTextQuestion(type, entry.Code.trimmed(), entry.Text.trimmed(), text), vbYesNo + vbQuestion)
            != vbYes)
            return false;
    }
    return true;
}

void CodeListScreen::cmdAdd_Click()
{
    trap(m_module, QStringLiteral("cmdAdd_Click"), [&] {
        // Typing and pasting keep to the boxes' widths; a longer code or text
        // put there another way is refused with a word, never stored. A row
        // taken out of the grid and added back as it was keeps what it held.
        const bool asTakenOut = m_takenOut && m_takenOut->first == txtCode->text() && m_takenOut->second == txtText->text();
        // A stored row may be longer than the boxes allow; put back unchanged it must not be
        // refused, or taking it out would lose it from the list.
        if (!asTakenOut) {
            if (const QString why = m_addBoxes->refusal(); !why.isEmpty()) {
                iMsg(why, vbExclamation);
                return;
            }
        }
        QString code = txtCode->text().trimmed().toUpper();
        QString text = txtText->text();
        // An empty code is not checked here but passed on to the model's add. After a refusal the
        // boxes keep the entry, tidied, so that it can be corrected.
        if (!code.isEmpty() && !checkCode(code)) {
            txtCode->setText(code);
            txtText->setText(text.trimmed());
            return;
        }
        const bool added = m_model.add(code, text, addColours());
        txtCode->setText(code);
        txtText->setText(text);
        // An entry that was not added stays in the boxes; they are emptied only after it is in the
        // model.
        if (!added)
            return;
        clearBoxes();
        showGrid();
        updateButtons();
        afterAdd();
    });
}

void CodeListScreen::cmdSave_Click()
{
    // Only the rows changed are written, each over what was loaded, all or
    // nothing. A row changed or deleted at another workstation meanwhile
    // refuses the save in one sentence; the grid then shows the rows as
    // stored now with the user's changes on top, so a second Save writes
    // them knowingly. Another failure says the list was not saved. The add
    // boxes keep what they hold (a row taken out and not added again is
    // still there to add).
    bool changedElsewhere = false;
    // The flag is needed as well as the result: if reloading after a refused save fails too, the
    // user has already been told why and gets no second message.
    const bool saved = trap(m_module, QStringLiteral("cmdSave_Click"), [&] {
        try {
            SaveCodeList(listType(), m_model, writesColours());
        } catch (const db::ChangedElsewhere& e) {
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("list"), QString(), e.columns()), vbExclamation);
            m_model.retake(LoadCodeList(listType(), writesColours()));
            showGrid();
            updateButtons();
            return;
        }
        // Reading the list back makes the stored rows the new point of comparison, so Save goes
        // off until the next edit.
        m_model.load(LoadCodeList(listType(), writesColours()));
        showGrid();
        txtCode->setFocus();
        setMoveEnabled(false);
        updateButtons();
        afterSave();
    });
    if (!saved && !changedElsewhere)
        iMsg(ListNotSavedMessage, vbExclamation);
}

void CodeListScreen::printTitle()
{
    LinePrinter& p = Printer();
    p.printLine();
    p.printLine(QStringLiteral("List of ") + printHeading());
}

void CodeListScreen::printRow(const CodeListItem& item)
{
    // The text starts three columns past the code's width: with 15 characters the code fills
    // columns 1 to 15 and the text begins at 18.
    Printer().printRow({1, m_design.codeLength + 3}, {item.Code, item.Text});
}

void CodeListScreen::cmdPrint_Click()
{
    trap(m_module, QStringLiteral("cmdPrint_Click"), [&] {
        // Checked before a document is begun, so an editor with nothing to print does not start
        // one.
        if (!printable())
            return;
        Printer().newDocument();
        printTitle();
        // Prints the model as it stands, edits not yet saved included, in the order the grid
        // shows.
        for (const CodeListItem& item : m_model.rows())
            printRow(item);
        Printer().endDoc();
    });
}

// Uses the same guard as leaving the screen, so a Yes also reverts the model and redraws the grid
// before the other list is loaded.
bool CodeListScreen::mayReplaceList() { return leaveGuard().mayLeave(); }

void CodeListScreen::dropDeleted(const QString& code)
{
    const QString key = code.trimmed().toUpper();
    // Runs from the end because dropping a row shifts those after it: going forwards, dropping row
    // 2 would move row 3 into its place and skip it.
    for (int i = m_model.count() - 1; i >= 0; --i)
        if (m_model.at(i).Code.trimmed().toUpper() == key)
            m_model.drop(i);
    // The marked index may now point at another row, so the mark is cleared; moveMarked does
    // nothing while the index is negative.
    m_model.mark(-1);
    showGrid();
    setMoveEnabled(false);
    updateButtons();
}

} // namespace qv

#include "moc_CodeListScreen.cpp"
