/*
 * Runs an editable, ordered list of sources per hospital, with subclasses supplying the hospital,
 * the rows, the table, the add frame and the printout. The model holds the rows, the marked row
 * and the pending edits; the grid is a picture of it. A click or move therefore changes the model
 * first, then redraws the grid and refreshes the Save button. Saving writes the model's edits and
 * then tells the model they are stored. Print suppression runs beside this with its own state and
 * its own Save.
 */
#include "definitions/screens/SourceListScreen.h"
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "db/GuardedWrite.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

// The constructor builds the controls but loads nothing, because the virtual functions of the
// subclass cannot be reached from here. The subclass registers its add boxes with watchAddBoxes
// and calls FillG once its own controls exist.
SourceListScreen::SourceListScreen(const QString& module, const Design& design, QWidget* parent)
    : Screen(parent), m_module(module), m_design(design),
      m_model(int(design.columns.size()), design.codeColumn)
{
    g = new FlexGrid(this);
    g->setObjectName(design.gridName);
    g->setFixedCols(0);
    g->setCols(int(design.columns.size()));
    // The format string has one part per column, led by ^ for centred or < for left: a centred
    // Code and a plain Name give "^Code   |<Name   ". As the bar separates the parts, a heading
    // must not contain one.
    QStringList format;
    for (const Column& c : design.columns)
        format.append((c.centred ? QStringLiteral("^") : QStringLiteral("<")) + c.heading + QStringLiteral("   "));
    g->setFormatString(format.join(QLatin1Char('|')));
    g->setMinimumSize(520, 300);
    // Without tracking, Qt reports mouse moves only while a button is held, and the tool tip would
    // not follow the pointer.
    g->setMouseTracking(true);
    g->viewport()->setMouseTracking(true);

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setVisible(false);

    cmdMoveUp = namedButton(this, "cmdMoveUp", design.moveUp);
    cmdMoveDown = namedButton(this, "cmdMoveDown", design.moveDown);
    cmdSave = namedButton(this, "cmdSave", design.saveCaption);
    cmdPrint = namedButton(this, "cmdPrint", QStringLiteral("&Print"));
    cmdExit = namedButton(this, "cmdExit", design.exitCaption);

    m_side = new QVBoxLayout;
    m_side->addWidget(cmdMoveUp);
    m_side->addWidget(cmdMoveDown);
    m_side->addStretch();
    m_side->addWidget(cmdSave);
    m_side->addWidget(cmdPrint);
    m_side->addWidget(cmdExit);
    m_top = new QHBoxLayout;
    m_top->addWidget(g, 1);

    // Without a printing type the frame and its controls stay null, so code that touches them must
    // test fraGPPrinting first, as FillG and openPrinting do.
    if (!design.printingType.isEmpty()) {
        fraGPPrinting = new QGroupBox(this);
        fraGPPrinting->setObjectName(QStringLiteral("fraGPPrinting"));
        lstGpPrinting = new QListWidget(fraGPPrinting);
        lstGpPrinting->setObjectName(QStringLiteral("lstGpPrinting"));
        for (const QString& dept : PrintingDepartments()) {
            auto* item = new QListWidgetItem(dept, lstGpPrinting);
            // The items are not selectable, so a department's state is its tick alone.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        cmdPrintingSave = namedButton(fraGPPrinting, "cmdPrintingSave", QStringLiteral("Save"));
        cmdPrintingExit = namedButton(fraGPPrinting, "cmdPrintingExit", QStringLiteral("Exit"));
        auto* l = new QVBoxLayout(fraGPPrinting);
        l->addWidget(lstGpPrinting);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cmdPrintingSave);
        buttons->addWidget(cmdPrintingExit);
        l->addLayout(buttons);
        fraGPPrinting->setVisible(false);
        m_top->addWidget(fraGPPrinting);
        connect(cmdPrintingSave, &QPushButton::clicked, this, [this] { savePrinting(); });
        connect(cmdPrintingExit, &QPushButton::clicked, this, [this] { fraGPPrinting->setVisible(false); });
    }
    m_top->addLayout(m_side);
    m_main = new QVBoxLayout(this);
    m_main->addLayout(m_top, 1);
    m_main->addWidget(pb);
    setCancelButton(cmdExit);

    setMoveEnabled(false);
    QList<int> wordColumns;
    for (int c = 0; c < design.columns.size(); ++c)
        if (design.columns[c].click == Click::Toggle || design.columns[c].click == Click::Printing)
            wordColumns.append(c);
    m_model.setWordColumns(wordColumns);
    updateSave();

    // Every road off the screen asks only while the grid differs from what
    // was loaded or the add boxes hold typing; Yes gives the changes up, No
    // stays. Save is the screen's own button.
    m_addBoxes = new EditRecord(this, QStringLiteral("the row being added"));
    leaveGuard().watch(m_addBoxes);
    leaveGuard().watch(QStringLiteral("the list"), [this] { return m_model.changed(); },
                       [this] {
                           // The model is reverted first, since the two calls after it draw the
                           // grid and the Save button from it.
                           m_model.revert();
                           showGrid();
                           updateSave();
                       });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without saving?"));
    // This second guard watches the add boxes alone. Taking a row out for editing puts only their
    // contents at risk, so unsaved changes in the grid must not raise a question there.
    m_boxGuard = new LeaveGuard(this);
    m_boxGuard->watch(m_addBoxes);
    m_boxGuard->setDropQuestion(UnaddedEntryQuestion);

    // Both branches lead to moveMarked. Only one is wired, or a single press could move the row
    // twice.
    if (design.heldMoves) {
        new HeldRepeat(cmdMoveUp, [this] { moveMarked(true); });
        new HeldRepeat(cmdMoveDown, [this] { moveMarked(false); });
    } else {
        connect(cmdMoveUp, &QPushButton::clicked, this, [this] { moveMarked(true); });
        connect(cmdMoveDown, &QPushButton::clicked, this, [this] { moveMarked(false); });
    }
    connect(g, &FlexGrid::clicked, this, &SourceListScreen::gridClick);
    connect(g, &FlexGrid::mouseMoved, this, [this] { g->setToolTip(tipAt(g->mouseRow(), g->mouseCol())); });
    connect(cmdSave, &QPushButton::clicked, this, &SourceListScreen::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &SourceListScreen::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

// The code is looked up from the hospital chosen at the moment of the call, and both loading and
// saving use it. A subclass must therefore reload the grid when the choice changes, or the rows of
// one hospital would be saved under another.
QString SourceListScreen::hospitalCode() const
{
    return ListCodeFor(QStringLiteral("HO"), hospitalText());
}

// Row 0 is the heading and negative positions lie outside the cells, so neither has a tip.
QString SourceListScreen::tipAt(int row, int col) const
{
    if (m_design.toggleTip.isEmpty() || row < 1 || col < 0 || col >= m_design.columns.size())
        return {};
    if (col == 0 && m_design.columns[0].click == Click::Toggle)
        return m_design.toggleTip;
    if (m_design.columns[col].click == Click::Edit)
        return QStringLiteral("Click to Edit");
    return QStringLiteral("Click to Move");
}

// A width of 0 does more than hide the column: gridClick ignores columns of no width, so the
// suppression frame cannot be opened from it. A missing option counts as "0".
void SourceListScreen::applyPrintingOption()
{
    for (int c = 0; c < m_design.columns.size(); ++c)
        if (m_design.columns[c].click == Click::Printing)
            g->setColWidth(c, SourceOptionTrue(GetOptionSetting(m_design.printingOption, QStringLiteral("0"))) ? 1200 : 0);
}

// This replaces the rows without asking, so callers with possible unsaved edits go through
// mayReplaceList first. The model is emptied before the load, so a failure leaves an empty grid
// and not the previous hospital's rows under the new name.
void SourceListScreen::FillG()
{
    trap(m_module, QStringLiteral("FillG"), [&] {
        m_model.load({});
        if (fraGPPrinting)
            fraGPPrinting->setVisible(false);
        m_takenOut.reset();
        m_shownHospital = hospitalText();
        QList<StoredSource> stored;
        const QList<SourceRow> rows = loadRows(hospitalCode(), &stored);
        m_model.load(rows, stored);
        setMoveEnabled(false);
    });
    // A failed load still shows the grid.
    showGrid();
    updateSave();
}

// Redraws the whole grid from the model. Setting one row keeps the heading, so model row i is grid
// row i + 1. Save is not touched here; callers that changed the model also call updateSave.
void SourceListScreen::showGrid()
{
    const QColor yellow = colourFromStored(vbYellow);
    g->setUpdatesEnabled(false);
    g->setRows(1);
    for (const SourceRow& row : m_model.rows())
        g->addItem(row);
    const int marked = m_model.marked();
    if (marked >= 0) {
        const int r = marked + 1;
        g->setRowBackColor(r, yellow);
        g->setRow(r);
        if (r < g->topRow())
            g->setTopRow(r);
        else if (g->cellRect(r, 0).isEmpty() || r == g->rows() - 1) {
            // Scrolls so that the marked row comes last in view. With a viewport of 300 pixels and
            // rows of 20, fit is 15, heading included; row 40 gives a top row of 40 - 15 + 2 = 27,
            // and rows 27 to 40 fill the 14 places left. The inner max prevents a division by
            // zero.
            const int fit = std::max(1, g->viewport()->height() / std::max(1, g->cellRect(1, 0).height()));
            g->setTopRow(std::max(1, r - fit + 2));
        }
    }
    WidenCutColumns(g);
    g->setUpdatesEnabled(true);
}

void SourceListScreen::updateSave()
{
    cmdSave->setVisible(m_model.changed());
}

void SourceListScreen::setMoveEnabled(bool on)
{
    cmdMoveUp->setEnabled(on);
    cmdMoveDown->setEnabled(on);
}

// A taken-out row marked "No" gives "No" again. "Yes" also stands in when that row has no such
// column.
QString SourceListScreen::inUseOfAdded(int inUseColumn) const
{
    return m_takenOut ? m_takenOut->value(inUseColumn, QStringLiteral("Yes")) : QStringLiteral("Yes");
}

// This only asks. The edits are still in the model after a Yes and go when FillG loads the next
// list.
bool SourceListScreen::mayReplaceList()
{
    // The add boxes stay: the hospital box chooses where a row added goes.
    return !m_model.changed() || iMsg(QStringLiteral("Cancel without saving?"), vbYesNo + vbQuestion) == vbYes;
}

// A label is bound through functions that read and set its text, under its object name, so names
// must be set before this call. The functions keep the bare label pointer, so the labels must live
// as long as the record is used.
void SourceListScreen::watchAddBoxes(const QList<QWidget*>& boxes)
{
    for (QWidget* w : boxes) {
        if (auto* label = qobject_cast<QLabel*>(w))
            m_addBoxes->bindCustom(w->objectName(), [label] { return label->text(); },
                                   [label](const QString& t) { label->setText(t); });
        else
            m_addBoxes->watch(w, qobject_cast<QCheckBox*>(w) ? BoxRule::flag() : BoxRule::text());
    }
    m_addBoxes->loadAbsent();
}

// Call this after clearing the boxes, not before: whatever they hold now becomes the state that
// counts as empty.
void SourceListScreen::addBoxesCleared()
{
    m_addBoxes->loadAbsent();
}

// Once the row is back in the list, the taken-out row is forgotten. A subclass must ask
// inUseOfAdded while building the row, before this call, or an edited source would get "Yes" in
// place of its old word.
void SourceListScreen::appendRow(const SourceRow& row)
{
    m_takenOut.reset();
    m_model.append(row);
    showGrid();
    updateSave();
}

void SourceListScreen::gridClick()
{
    trap(m_module, QStringLiteral("g_Click"), [&] {
        const int r = g->mouseRow();
        const int c = g->mouseCol();
        if (r < 0 || c < 0 || c >= m_design.columns.size() || g->colWidth(c) == 0)
            return;
        // A click on the heading sorts. The new order is an edit like the others, so Save is
        // refreshed, and the move buttons wait until a row is clicked again.
        if (r == 0) {
            m_model.sortBy(c);
            showGrid();
            setMoveEnabled(false);
            updateSave();
            return;
        }
        const int i = r - 1;
        const Column& col = m_design.columns[c];
        switch (col.click) {
        case Click::Toggle:
            // With from "Yes", to "No" and otherwise "Yes", a "Yes" cell becomes "No", while "No"
            // or a blank cell becomes "Yes".
            m_model.toggle(i, c, col.from, col.to, col.otherwise);
            showGrid();
            updateSave();
            break;
        case Click::Input: {
            // Cancel keeps the cell as it was; an empty answer clears it.
            const std::optional<QString> answer = iBOXOrCancel(col.prompt, QStringLiteral("Quorvane"), m_model.cell(i, c));
            if (!answer)
                return;
            m_model.setCell(i, c, *answer);
            showGrid();
            updateSave();
            break;
        }
        case Click::Edit: {
            g->setEnabled(false);
            const long answer = iMsg(m_design.editQuestion, vbYesNo + vbQuestion);
            g->setEnabled(true);
            if (answer != vbYes)
                return;
            // The row goes into the add boxes over what they hold: an entry
            // typed there (or a row taken out before) is given up only when
            // the user says so.
            if (!m_boxGuard->mayLeave())
                return;
            // The row leaves the model here and lives on in m_takenOut and the add boxes until it
            // is added back. It is remembered before editRow runs, so inUseOfAdded already answers
            // for it there.
            const SourceRow row = m_model.takeOut(i);
            m_takenOut = row;
            editRow(row);
            showGrid();
            setMoveEnabled(false);
            updateSave();
            break;
        }
        // This cell marks its row just as a Select cell does, so the row can be moved while the
        // suppression frame is open.
        case Click::Printing:
            m_model.mark(i);
            showGrid();
            setMoveEnabled(true);
            openPrinting(i);
            break;
        case Click::Select:
            m_model.mark(i);
            showGrid();
            setMoveEnabled(true);
            break;
        }
    });
}

QLineEdit* SourceListScreen::namedBox(QWidget* parent, const char* name, int maxLength)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

// The text is trimmed before it is measured, so " ab1 " becomes "AB1" and passes. The box shows
// the tidied text even when the code is refused, and an empty result tells the caller to stop.
QString SourceListScreen::checkedNewCode(QLineEdit* box, const QString& blankMessage, const QString& lengthMessage)
{
    const QString code = box->text().trimmed().toUpper();
    box->setText(code);
    if (code.isEmpty()) {
        iMsg(blankMessage, vbCritical);
        return QString();
    }
    if (code.size() != 3) {
        iMsg(lengthMessage, vbCritical);
        return QString();
    }
    return code;
}

void SourceListScreen::moveMarked(bool up)
{
    trap(m_module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        const int i = m_model.marked();
        if (i < 0)
            return;
        // A negative result from the model means there is nothing to redraw, so the grid and Save
        // stay as they are.
        if ((up ? m_model.moveUp(i) : m_model.moveDown(i)) < 0)
            return;
        showGrid();
        updateSave();
    });
}

void SourceListScreen::cmdSave_Click()
{
    // Only the rows changed are written, each over what was loaded, all or
    // nothing. A row changed or deleted at another workstation meanwhile
    // refuses the save in one sentence; the grid then shows the rows as
    // stored now with the user's changes on top, so a second Save writes
    // them knowingly. Another failure says the list was not saved. The add
    // boxes keep what they hold
    // (a row taken out and not added back is still there to add).
    bool changedElsewhere = false;
    // A conflict is handled inside and has its own message. The changedElsewhere flag keeps the
    // general message away if reloading the rows after a conflict fails too.
    const bool saved = trap(m_module, QStringLiteral("cmdSave_Click"), [&] {
        const QString caption = cmdSave->text();
        // The guard puts back the caption and hides the bar however the block is left: after a
        // save, after a conflict or by an exception.
        auto restore = qScopeGuard([&] {
            pb->setVisible(false);
            cmdSave->setText(caption);
        });
        const QList<db::RowEdit> edits = m_model.edits(table(), hospitalCode());
        cmdSave->setText(QStringLiteral("Saving..."));
        // The maximum is at least 1 because a progress bar whose minimum and maximum are both 0
        // shows a busy indicator instead of progress.
        pb->setMaximum(std::max<int>(1, int(edits.size())));
        pb->setValue(0);
        pb->setVisible(true);
        try {
            SaveSourceEdits(edits, [&](int place) { pb->setValue(place); });
        } catch (const db::ChangedElsewhere& e) {
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("list"), QString(), e.columns()), vbExclamation);
            // The rows as stored now under the edits, so a second Save writes
            // them knowingly.
            QList<StoredSource> stored;
            const QList<SourceRow> rows = loadRows(hospitalCode(), &stored);
            m_model.retake(rows, stored);
            showGrid();
            updateSave();
            return;
        }
        // The same edits that were written are handed back, and only after the write has
        // succeeded. Telling the model earlier would hide Save for changes that a failed write had
        // not stored.
        m_model.saved(edits);
        showGrid();
        updateSave();
        // A row without a code cannot be stored; the user is told which, and
        // Save stays on show until the row gets its code or leaves the grid.
        const QList<int> unsaved = m_model.unsavedRows();
        if (!unsaved.isEmpty()) {
            QStringList lines{QStringLiteral("These rows have no code and were not saved:")};
            for (int i : unsaved) {
                const QString name = m_model.cell(i, m_design.nameColumn).trimmed();
                // Numbers are shown from 1: model row 2 named North reads "Row 3: North", and
                // without a name just "Row 3". The name is filled in last, so a percent sign in it
                // is not taken for a placeholder.
                lines.append(QStringLiteral("Row %1%2").arg(i + 1).arg(name.isEmpty() ? QString() : QStringLiteral(": ") + name));
            }
            iMsg(lines.join(QLatin1Char('\n')), vbExclamation);
        }
    });
    if (!saved && !changedElsewhere)
        iMsg(ListNotSavedMessage, vbExclamation);
}

// printList runs between opening and closing the document, so a subclass only prints lines. The
// font has a fixed pitch, so columns padded with spaces line up.
void SourceListScreen::cmdPrint_Click()
{
    trap(m_module, QStringLiteral("cmdPrint_Click"), [&] {
        LinePrinter& p = Printer().newDocument();
        p.printLine();
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(12);
        printList();
        p.endDoc();
    });
}

// Code and name are copied when the frame opens, so its Save still applies to this source if the
// rows are moved or another one is marked meanwhile.
void SourceListScreen::openPrinting(int index)
{
    if (!fraGPPrinting)
        return;
    m_printingCode = m_model.cell(index, m_design.codeColumn).trimmed();
    m_printingName = m_model.cell(index, m_design.nameColumn);
    fraGPPrinting->setTitle(m_printingName);
    fraGPPrinting->setVisible(true);
    FillLstGpPrinting();
}

// A tick means that printing is suppressed for that department. The ticks found are kept in the
// list's own spelling, although the match ignores case, and savePrinting passes them on as the
// state that was read. They are cleared before the read, so a failed one leaves no departments of
// the previous source behind.
void SourceListScreen::FillLstGpPrinting()
{
    m_printingLoaded.clear();
    trap(m_module, QStringLiteral("FillLstGpPrinting"), [&] {
        for (int i = 0; i < lstGpPrinting->count(); ++i)
            lstGpPrinting->item(i)->setCheckState(Qt::Unchecked);
        const QStringList off = SuppressedDepartments(m_printingCode, m_design.printingType);
        for (int i = 0; i < lstGpPrinting->count(); ++i)
            if (off.contains(lstGpPrinting->item(i)->text(), Qt::CaseInsensitive)) {
                lstGpPrinting->item(i)->setCheckState(Qt::Checked);
                m_printingLoaded.append(lstGpPrinting->item(i)->text());
            }
    });
}

// This writes at once and does not depend on the main Save. The frame closes after the write, so
// it stays open with its ticks if the write fails; with a blank code it closes and nothing is
// written.
void SourceListScreen::savePrinting()
{
    trap(m_module, QStringLiteral("cmdPrintingSave_Click"), [&] {
        // A row without a code has nothing to suppress.
        if (!m_printingCode.isEmpty()) {
            QStringList ticked;
            for (int i = 0; i < lstGpPrinting->count(); ++i)
                if (lstGpPrinting->item(i)->checkState() == Qt::Checked)
                    ticked.append(lstGpPrinting->item(i)->text());
            SaveSuppressedDepartments(m_printingCode, m_printingName, m_design.printingType, ticked, m_printingLoaded);
        }
        fraGPPrinting->setVisible(false);
    });
}

} // namespace qv

#include "moc_SourceListScreen.cpp"
