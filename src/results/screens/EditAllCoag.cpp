// The coagulation tab of the general entry screen.
#include "results/screens/EditAllCoag.h"
#include "definitions/AutoComments.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "results/PrintQueue.h"
#include "results/basCoagulation.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/EditAllHooks.h"
#include "results/screens/frmEditAll.h"
#include "results/ChemistryStore.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qv {

using namespace chemui;

namespace {

namespace editallcoag {
// The handlers below hand this to trap and to the guarded writes together with their own procedure
// name.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallcoag

namespace editallcoag::col {
// The order matches the captions of grdCoag's format string in buildPage. Count comes last, so it
// equals the number of columns (9) and also sizes the cell list LoadCoagulation fills for each
// row; a new column goes before Count and into the format string at the same position.
enum { Test, Result, Units, Range, Flag, V, P, Analyser, Print, Count };
}

} // namespace

// The order matters: connectHandlers uses the widgets and m_page that buildPage creates, and
// FillcParameter fills combo boxes that must exist by then. No sample is read here;
// LoadCoagulation does that.
EditAllCoag::EditAllCoag(frmEditAll& screen) : EditAllTab(screen, TabCoagulation)
{
    buildPage();
    connectHandlers();
    FillcParameter();
}

// Builds the page from the tab's own controls and from some that belong to the screen (reached
// through f). Nothing here depends on a sample: what the load decides later, such as whether
// repeats exist, starts hidden or disabled.
void EditAllCoag::buildPage()
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab()));

    grdCoag = new FlexGrid;
    grdCoag->setObjectName(QStringLiteral("grdCoag"));
    grdCoag->setCols(editallcoag::col::Count);
    grdCoag->setFixedCols(0);
    grdCoag->setFormatString(
        QStringLiteral("<Parameter          |>Result    |<Units      |<Range          |^Flag |^V  |^P  |<Analyser   |^Print "));
    // Leaves one blank data row below the heading. The code that fills and empties the grids keeps
    // at least one data row, blank when there is nothing to show, and lineOfRow answers null for
    // it.
    grdCoag->setRows(2);

    grdOutstandingCoag = new FlexGrid;
    grdOutstandingCoag->setObjectName(QStringLiteral("grdOutstandingCoag"));
    grdOutstandingCoag->setCols(1);
    grdOutstandingCoag->setFixedCols(0);
    grdOutstandingCoag->setFormatString(QStringLiteral("<Outstanding          "));
    grdOutstandingCoag->setRows(2);
    grdOutstandingCoag->setSelectionMode(GridSelection::ByRow);

    grdPrev = new FlexGrid;
    grdPrev->setObjectName(QStringLiteral("grdPrev"));
    grdPrev->setCols(3);
    grdPrev->setFixedCols(0);
    grdPrev->setFormatString(QStringLiteral("<Parameter          |>Result    |<Units      "));
    grdPrev->setRows(2);
    lblPrevCoag = new QLabel;
    lblPrevCoag->setObjectName(QStringLiteral("lblPrevCoag"));

    cParameter = combo(QStringLiteral("cParameter"), true);
    cParameter->setMinimumWidth(140);
    cCunits = combo(QStringLiteral("cCunits"), true);
    // Closed until a parameter is chosen; cParameter_Click then leaves it open for PT only.
    cCunits->setEnabled(false);
    tResult = new QLineEdit;
    tResult->setObjectName(QStringLiteral("tResult"));
    bAddCoag = button(QStringLiteral("bAddCoag"), QStringLiteral("Add Result"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(QStringLiteral("Parameter")));
    addRow->addWidget(cParameter);
    addRow->addWidget(new QLabel(QStringLiteral("Result")));
    addRow->addWidget(tResult);
    addRow->addWidget(new QLabel(QStringLiteral("Units")));
    addRow->addWidget(cCunits);
    addRow->addWidget(bAddCoag);
    addRow->addStretch();

    tWarfarin = new QLineEdit;
    tWarfarin->setObjectName(QStringLiteral("tWarfarin"));
    tWarfarin->setMaximumWidth(90);
    lCDate = new QLabel;
    lCDate->setObjectName(QStringLiteral("lCDate"));
    lIDelta_2 = new QLabel;
    lIDelta_2->setObjectName(QStringLiteral("lIDelta_2"));
    lIDelta_2->setStyleSheet(QStringLiteral("color: blue"));
    lIDelta_2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* deltaFrame = new QGroupBox(QStringLiteral("Delta Check"));
    (new QVBoxLayout(deltaFrame))->addWidget(lIDelta_2);

    bViewCoagRepeat = button(QStringLiteral("bViewCoagRepeat"), QStringLiteral("View Repeat"));
    // LoadCoagulation shows it when the sample has repeats, and ClearCoagulation hides it again.
    bViewCoagRepeat->hide();
    cmdPrintAll = button(QStringLiteral("cmdPrintAll"), QStringLiteral("Print All"));
    cmdPrintAll->hide();
    cmdSaveCoag = button(QStringLiteral("cmdSaveCoag"), QStringLiteral("Save Details"));
    cmdSaveCoag->setEnabled(false);
    cmdValidateCoag = button(QStringLiteral("cmdValidateCoag"), QStringLiteral("&Validate"));

    auto* right = new QVBoxLayout;
    right->addWidget(lCDate);
    auto* warfarinRow = new QHBoxLayout;
    warfarinRow->addWidget(new QLabel(QStringLiteral("Warfarin")));
    warfarinRow->addWidget(tWarfarin);
    right->addLayout(warfarinRow);
    right->addWidget(grdOutstandingCoag, 1);
    right->addWidget(bViewCoagRepeat);
    right->addWidget(cmdPrintAll);
    // This frame, the repeat button after it and txtCoagComment are the screen's controls. Putting
    // them in a layout of this page makes the page their Qt parent, so they appear on this tab
    // while the screen still addresses them through its own members.
    right->addWidget(f.fraSelectPrint[2]);
    right->addWidget(f.cmdViewCoagRep);
    right->addWidget(lblPrevCoag);
    right->addWidget(grdPrev, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSaveCoag);
    buttons->addWidget(cmdValidateCoag);
    buttons->addStretch();
    auto* commentBox = new QVBoxLayout;
    commentBox->addWidget(new QLabel(QStringLiteral("Coagulation Comments")));
    f.txtCoagComment->setMaximumHeight(70);
    commentBox->addWidget(f.txtCoagComment);
    auto* commentRow = new QHBoxLayout;
    commentRow->addLayout(commentBox, 1);
    commentRow->addLayout(buttons);

    // The side column beside the rows below the grid too, so that Save,
    // Validate and the comment box stay in view on a small display.
    auto* grid = new QGridLayout(m_page);
    grid->addWidget(grdCoag, 0, 0);
    grid->addLayout(right, 0, 1, 3, 1);
    grid->addLayout(addRow, 1, 0);
    grid->addWidget(deltaFrame, 2, 0);
    grid->addLayout(commentRow, 3, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
}

// The connections name m_page as context object, so Qt drops them when the page is destroyed and
// no lambda runs with the page gone.
void EditAllCoag::connectHandlers()
{
    // The box is editable but takes no typed keys: the user picks from the list, while the code
    // can still put in units the list lacks with setEditText, as a deletion for amending does.
    listOnly(cCunits);
    installAutoComplete(cParameter, false);
    installKeyFilter(tResult, 0, false);
    onLostFocus(cParameter, [this] { cParameter_LostFocus(); });
    // Qt sends activated only when the user chooses an entry, not when code sets the index. That
    // is why cParameter_LostFocus calls cParameter_Click itself after correcting a typed name.
    QObject::connect(cParameter, qOverload<int>(&QComboBox::activated), m_page, [this] { cParameter_Click(); });
    QObject::connect(bAddCoag, &QPushButton::clicked, m_page, [this] { bAddCoag_Click(); });
    QObject::connect(grdCoag, &FlexGrid::clicked, m_page,
                     [this] { grdCoag_Click(grdCoag->mouseRow(), grdCoag->mouseCol()); });
    QObject::connect(grdCoag, &FlexGrid::mouseMoved, m_page, [this] { f.resetInactivity(); });
    QObject::connect(grdOutstandingCoag, &FlexGrid::clicked, m_page, [this] {
        // When the grid reports no row under the mouse (a negative number), its current row is
        // taken instead.
        grdOutstandingCoag_Click(grdOutstandingCoag->mouseRow() >= 0 ? grdOutstandingCoag->mouseRow()
                                                                     : grdOutstandingCoag->row());
    });
    QObject::connect(bViewCoagRepeat, &QPushButton::clicked, m_page, [this] { bViewCoagRepeat_Click(); });
    QObject::connect(cmdSaveCoag, &QPushButton::clicked, m_page, [this] { cmdSaveCoag_Click(); });
    QObject::connect(cmdValidateCoag, &QPushButton::clicked, m_page, [this] { cmdValidateCoag_Click(); });
    QObject::connect(cmdPrintAll, &QPushButton::clicked, m_page, [this] { cmdPrintAll_Click(); });
    // textEdited comes from the user's typing and not from setText, so filling in the stored dose
    // during a load does not switch on the save button.
    QObject::connect(tWarfarin, &QLineEdit::textEdited, m_page, [this] { setSaveEnabled(true); });
    // The comment: F2 and F3, typed keys through the key filter; nothing while the tab reads "VALID".
    QPlainTextEdit* box = f.txtCoagComment;
    new EventHook(box, [this, box](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // F2 and F3 are swallowed here because they would change the text from code. Other keys go
        // on to the box, which LoadCoagulation has made read-only for a valid tab.
        if (m_valid)
            return k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3;
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
            txtCoagComment_KeyDown(k->key());
            return true;
        }
        // Keys without a printable character pass to the box unfiltered; Backspace, for example,
        // carries code 8. Only those that can alter the text switch on the save button, so moving
        // the caret with the arrows does not.
        if (k->text().isEmpty() || k->text().at(0).unicode() < 32) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace
                || k->key() == Qt::Key_Delete || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut))
                setSaveEnabled(true);
            return false;
        }
        // The filter answers the character to keep: 0 drops the key, the same code lets the box
        // insert it as usual, and a different code is inserted here in place of the typed one,
        // whose event is then swallowed.
        const int kept = FilterKeyAscii(k->text().at(0).unicode(), 3, false);
        if (kept == 0)
            return true;
        setSaveEnabled(true);
        if (kept != k->text().at(0).unicode()) {
            box->insertPlainText(QString(QChar(kept)));
            return true;
        }
        return false;
    });
}

// ------------------------------------------------------------------ the tab and the frame

void EditAllCoag::clear()
{
    // This empties the boxes only. The values they are compared with are reset further down, so
    // that an emptied tab does not count as changed.
    ClearCoagulation();
    // The lines and the grid go together: a grid row finds its line through an index kept as row
    // data, and an index left behind could point at another sample's line.
    m_lines.clear();
    ClearFGrid(grdCoag);
    grdCoag->show();
    lIDelta_2->clear();
    frmEditAll::ClearOutstandingGrid(grdOutstandingCoag);
    m_valid = false;
    m_amending = false;
    // No dose read and an empty shown dose match the emptied box, so detailsChanged finds no typed
    // dose.
    m_warfarinRead.reset();
    m_warfarinShown.clear();
    m_commentStored.reset();
}

// What is unsaved is computed against what was loaded: a result typed through
// "Enter new Value for", the dose, the comment, and a value typed into the
// add boxes (a test deleted for amending waits there, stored nowhere else).
bool EditAllCoag::resultsChanged() const
{
    // The grid text is compared with the form in which the line was shown, not with the stored
    // value. A result stored as "32" and shown as "32.0" is therefore unchanged until the user
    // enters something else. Rows without a line are passed over.
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
        if (const CoagLine* l = lineOfRow(r);
            l && grdCoag->textMatrix(r, editallcoag::col::Result).trimmed() != l->result.trimmed())
            return true;
    return false;
}

// True when a typed result stands on a line that was stored as valid and that the user has not
// opened with the password. This arises when another workstation validates the line while the
// value is being typed: the reload keeps the typing, and reloadKeepingTyped uses this answer to
// switch the save button off.
bool EditAllCoag::lockedTyping() const
{
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
        if (const CoagLine* l = lineOfRow(r); l && !l->opened && db::lockValueSet(l->storedValid)
                                               && grdCoag->textMatrix(r, editallcoag::col::Result).trimmed() != l->result.trimmed())
            return true;
    return false;
}

// Gives the lock as this tab read it, for the saves to check. A tab that is not loaded answers
// nothing, since m_valid then says nothing about the sample on show.
std::optional<CommentLock> EditAllCoag::commentLock() const
{
    // The comment closes while every result shown is valid.
    if (!f.tabLoaded(tab()))
        return std::nullopt;
    return CommentLock{QStringLiteral("Coagulation"), m_valid};
}

// The base of the comparison is the comment this tab last stored, if it has stored one since the
// last reset, and otherwise the comment the screen read. Both sides are compared without
// surrounding blanks, so a trailing newline is no change.
bool EditAllCoag::commentChanged() const
{
    const QString now = f.txtCoagComment->toPlainText().trimmed();
    return now != (m_commentStored ? *m_commentStored : f.commentAsRead(f.txtCoagComment));
}

void EditAllCoag::commentTakenAsStored(QPlainTextEdit* box)
{
    // The comment as the screen now takes it as read.
    if (box == f.txtCoagComment)
        m_commentStored.reset();
}

// The units box does not count, because choosing a parameter fills it without any typing.
bool EditAllCoag::addBoxesTyped() const
{
    // A test named and not added is typing too, with or without its result.
    return !tResult->text().trimmed().isEmpty() || !cParameter->currentText().trimmed().isEmpty();
}

// The add boxes are left out on purpose: they have a question and a save of their own in
// pendingSaves, and "Save Details" does not store them.
bool EditAllCoag::detailsChanged() const
{
    return resultsChanged() || commentChanged() || tWarfarin->text().trimmed() != m_warfarinShown.trimmed();
}

// Gives at most two entries, the add boxes before the details. Adding a result reloads the tab but
// keeps the typed results and dose, so the second save still finds them. Each save answers true
// when its part has nothing left unsaved. The const_cast is needed because this method is const
// while the saves change the tab.
QList<EditAllTab::PendingSave> EditAllCoag::pendingSaves() const
{
    QList<PendingSave> out;
    auto* self = const_cast<EditAllCoag*>(this);
    if (addBoxesTyped()) {
        const QString name = cParameter->currentText().trimmed();
        // A test deleted for amending exists only in the add boxes until it is added again, so its
        // question names the test. Without a name the general wording is used.
        out.append({m_amending && !name.isEmpty()
                        ? name + QStringLiteral(" was deleted for amending and not added again!")
                        : QStringLiteral("Coagulation Details have changed!"),
                    [self] {
                        if (self->tResult->text().trimmed().isEmpty()) {
                            // Nothing to add without a result: said, and the test stays typed.
                            iMsg(QStringLiteral("No result typed for %1: nothing was added.")
                                     .arg(self->cParameter->currentText().trimmed()),
                                 vbExclamation);
                            return false;
                        }
                        self->bAddCoag_Click();
                        // bAddCoag_Click returns nothing, so success is read from the boxes: it
                        // empties them only once the result is stored. A duplicate leaves them
                        // filled, and the answer is then false.
                        return !self->addBoxesTyped();
                    }});
    }
    if (detailsChanged())
        out.append({QStringLiteral("Coagulation Details have changed!"), [self] {
                        // Checked again when the save runs, since something may have stored the
                        // details after the list was made; then there is nothing to write and the
                        // answer is true.
                        return !self->detailsChanged() || self->cmdSaveCoag_Click();
                    }});
    return out;
}

// Only the button needs resetting. There is no changed flag, because detailsChanged compares the
// boxes with the loaded values each time it is asked.
void EditAllCoag::markClean()
{
    setSaveEnabled(false);
}

// Makes the values on show the base for the next comparison, so that what was just written no
// longer counts as typed. A line's storedResult is not moved here; cmdSaveCoag_Click reloads
// afterwards to get the rows as they now stand in the database.
void EditAllCoag::takeShownAsStored()
{
    // After a save: what is shown is stored.
    f.afterStored([this] {
        setSaveEnabled(false);
        for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
            if (lineOfRow(r))
                m_lines[grdCoag->rowData(r).toInt()].result = grdCoag->textMatrix(r, editallcoag::col::Result);
        // A dose is stored only when given; then it is the dose as read.
        if (const QString dose = tWarfarin->text().trimmed(); dose != m_warfarinShown.trimmed() && !dose.isEmpty())
            m_warfarinRead = QVariant(dose);
        m_warfarinShown = tWarfarin->text();
        m_commentStored = f.txtCoagComment->toPlainText().trimmed();
    });
}

// Suppose "3" was read and "4" is typed. If the row now holds "5", the method returns early: "4"
// stays typed over "3", and its save will be refused. If the row now holds "4", that becomes both
// the dose read and the dose shown, and nothing counts as typed. If no row existed before, the new
// dose becomes the base and the typing stays in the box.
void EditAllCoag::takeDoseRead(const std::optional<QVariant>& read)
{
    // Read with the haematology row, not after a refusal of this tab's save:
    // a dose still typed keeps the dose it was typed over, so its save is
    // refused where another workstation changed the dose meanwhile. A dose
    // the row now holds as typed (this screen stored it) is no longer typed,
    // and a dose read where no row was had nothing to be typed over.
    const QString stored = read ? read->toString().trimmed() : QString();
    const QString shown = tWarfarin->text().trimmed();
    const bool typed = shown != m_warfarinShown.trimmed();
    if (typed && shown != stored && m_warfarinRead)
        return;
    m_warfarinRead = read;
    m_warfarinShown = stored;
    if (!typed)
        tWarfarin->setText(stored);
}

void EditAllCoag::setSaveEnabled(bool on)
{
    cmdSaveCoag->setEnabled(on);
}

void EditAllCoag::setValidCaption(bool valid)
{
    // The button shows the state; what the tab decides on is m_valid.
    m_valid = valid;
    cmdValidateCoag->setText(valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
}

// The lines are worked out with the sex on the screen, which patient() hands over, so a loaded tab
// must read them again. The true keeps typed results tied to the values they were typed over,
// since this reload does not follow a refusal. A tab not loaded yet will pick up the new sex when
// it loads.
void EditAllCoag::sexChanged()
{
    if (f.tabLoaded(tab())) {
        reloadKeepingTyped(true);
        f.setTabLoaded(tab(), true);
    }
}

// Remembers what is typed, loads the tab afresh and puts the typing back. The flag decides what
// the next save is measured against. Say "30" was read, "35" typed, and another workstation stored
// "32". With false, used after a refusal or a save, "35" now stands over the "32" just read and
// can be saved. With true it still stands over "30", so the save is refused and the user learns of
// the change.
void EditAllCoag::reloadKeepingTyped(bool overAsRead)
{
    QHash<QString, QString> typed;    // code and units as stored -> result typed
    QHash<QString, QVariant> typedOver; // and the result as read under it
    QSet<QString> opened;             // lines opened with the password
    // Row numbers can shift between two loads, so lines are matched by code and units. The units
    // belong in the key because one test can be stored in more than one unit.
    auto keyOf = [](const CoagLine& l) -> QString { return l.record.Code + QLatin1Char('\t') + l.record.Units; };
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
        if (const CoagLine* l = lineOfRow(r)) {
            const QString now = grdCoag->textMatrix(r, editallcoag::col::Result);
            if (now.trimmed() != l->result.trimmed()) {
                typed.insert(keyOf(*l), now);
                typedOver.insert(keyOf(*l), l->storedResult);
            }
            if (l->opened)
                opened.insert(keyOf(*l));
        }
    const bool doseTyped = tWarfarin->text().trimmed() != m_warfarinShown.trimmed();
    const QString dose = tWarfarin->text();
    const std::optional<QVariant> doseOver = m_warfarinRead;
    // The add boxes have to be remembered too, because LoadCoagulation empties them through
    // ClearCoagulation.
    const QString name = cParameter->currentText();
    const QString value = tResult->text();
    const QString units = cCunits->currentText();
    LoadCoagulation();
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
        if (const CoagLine* l = lineOfRow(r)) {
            CoagLine& line = m_lines[grdCoag->rowData(r).toInt()];
            if (typed.contains(keyOf(*l))) {
                const QString now = typed.value(keyOf(*l));
                // Only the grid text is replaced. The line keeps the result just loaded, so
                // resultsChanged goes on reporting the typed value, or stops when the stored
                // result has meanwhile become the same.
                grdCoag->setTextMatrix(r, editallcoag::col::Result, now);
                // Still typed after a read that was not a refusal: it is
                // written over the result it was typed over.
                if (overAsRead && now.trimmed() != line.result.trimmed())
                    line.storedResult = typedOver.value(keyOf(*l));
            }
            // A line validated meanwhile was not opened by this user.
            line.opened = opened.contains(keyOf(*l));
        }
    if (doseTyped) {
        // The load has just set the box and m_warfarinShown to the stored dose. The older base
        // returns only if the typed dose still differs from that; if the two agree, there is
        // nothing left to protect.
        tWarfarin->setText(dose);
        if (overAsRead && dose.trimmed() != m_warfarinShown.trimmed())
            m_warfarinRead = doseOver;
    }
    // The three boxes return only when a result was typed. bAddCoag_Click relies on this: it
    // empties the name and the result before its reload, so an added result does not reappear
    // here.
    if (!value.trimmed().isEmpty()) {
        cParameter->setEditText(name);
        tResult->setText(value);
        cCunits->setEditText(units);
    }
    // Typing kept on a line validated meanwhile is not offered for saving.
    if (lockedTyping())
        setSaveEnabled(false);
}

// Maps a grid row to its line by the index kept as row data, not by the row number, so the rows
// left after a deletion still find their own lines. Null for the heading, a blank row or a row
// outside the grid. The pointer holds only until m_lines is next changed or reloaded.
const CoagLine* EditAllCoag::lineOfRow(int row) const
{
    if (row < grdCoag->fixedRows() || row >= grdCoag->rows())
        return nullptr;
    bool ok = false;
    // The ok flag matters: a row without data would otherwise convert to 0 and be taken for the
    // first line.
    const int i = grdCoag->rowData(row).toInt(&ok);
    return ok && i >= 0 && i < m_lines.size() ? &m_lines[i] : nullptr;
}

// Collects the patient from the boxes as they stand on the screen, typing included, and not from
// stored details.
CoagPatient EditAllCoag::patient() const
{
    CoagPatient p;
    p.delta.sample = f.sampleID();
    p.delta.chart = f.txtChart->text().trimmed();
    p.delta.aande = f.txtAandE->text().trimmed();
    p.delta.name = f.txtName->text().trimmed();
    const QString dob = f.txtDoB->text().trimmed();
    // Text that is no date leaves the date of birth invalid, and LoadCoagulation then reports no
    // history for the patient.
    if (IsDate(dob))
        p.delta.dob = CDate(dob).date();
    p.delta.sampleDate = f.dtSampleDate->date();
    // An empty or unreadable time counts as midnight, so the moment is still a valid one on the
    // sample date.
    const QTime t = QTime::fromString(f.tSampleTime->text(), QStringLiteral("HH:mm"));
    p.delta.moment = QDateTime(p.delta.sampleDate, t.isValid() ? t : QTime(0, 0));
    p.dobText = f.txtDoB->text();
    p.screenSex = f.txtSex->text();
    p.runDate = f.dtRunDate->date();
    return p;
}

// An empty answer, which is also what cancelling gives, counts as refused without asking
// VerifyUserPassword.
bool EditAllCoag::passwordAgain(const QString& prompt)
{
    const QString typed = iBOX(prompt, QStringLiteral("Quorvane"), QString(), true);
    return !typed.isEmpty() && VerifyUserPassword(typed);
}

// The question about unsaved changes comes first, and a refusal leaves the sample on show
// untouched. The number must be in the box before LoadAllDetails, because the loads take the
// sample from there. Everything is marked clean last, once the new values are in.
void EditAllCoag::reloadSample(qint64 number)
{
    if (!f.askToSaveChanges(true))
        return;
    f.txtSampleID->setText(QString::number(number));
    f.LoadAllDetails();
    f.markAllClean();
}

// ------------------------------------------------------------------ filling and loading

void EditAllCoag::FillcParameter()
{
    trap(editallcoag::kModule, QStringLiteral("FillcParameter"), [&] {
        cParameter->clear();
        // A test can have several definition rows, so names and units go in once each;
        // MatchFixedString ignores case, so "PT" and "pt" would make a single entry.
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT TestName, Units FROM CoagTestDefinitions"))) {
            const QString name = r["TestName"].toString().trimmed();
            const QString units = r["Units"].toString().trimmed();
            if (!name.isEmpty() && cParameter->findText(name, Qt::MatchFixedString) < 0)
                cParameter->addItem(name);
            if (!units.isEmpty() && cCunits->findText(units, Qt::MatchFixedString) < 0)
                cCunits->addItem(units);
        }
        // Qt makes the first entry added to an empty combo box current. The index is taken back so
        // that no test looks chosen before the user picks one.
        cParameter->setCurrentIndex(-1);
        cCunits->setCurrentIndex(-1);
    });
}

// Empties the add boxes, the dose, the run text and the repeat button. The edit texts are cleared
// separately because text that matches no entry can stand there with the index already at -1. The
// dose's base values are left to the callers.
void EditAllCoag::ClearCoagulation()
{
    cParameter->setCurrentIndex(-1);
    cParameter->setEditText(QString());
    cCunits->setCurrentIndex(-1);
    cCunits->setEditText(QString());
    tResult->clear();
    tWarfarin->clear();
    bViewCoagRepeat->hide();
    lCDate->clear();
}

// Loads the whole tab for the sample in the number box: comment rules, dose, result lines,
// validity, outstanding requests, previous results and print marks, in that order. Whatever was
// typed in the grid and the boxes is lost here, so callers that must keep it go through
// reloadKeepingTyped.
void EditAllCoag::LoadCoagulation()
{
    trap(editallcoag::kModule, QStringLiteral("LoadCoagulation"), [&] {
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        // The automatic comment rules write before the results and comment are read.
        f.autoCommentsAdded(f.txtCoagComment, CheckAutoComments(QString::number(f.sampleID()), QStringLiteral("Coagulation")));
        m_lines.clear();
        ClearFGrid(grdCoag);
        // The blank row that remains must not keep an old index, or lineOfRow would tie it to one
        // of the lines loaded next.
        grdCoag->setRowData(grdCoag->fixedRows(), QVariant());
        lIDelta_2->clear();
        setValidCaption(false);
        m_valid = false;
        f.txtCoagComment->setReadOnly(false);
        const CoagPatient p = patient();
        // History is looked up only for a patient with both a name and a valid date of birth;
        // otherwise HasHistory is not called at all.
        f.setTabHasHistory(tab(), !p.delta.name.isEmpty() && p.delta.dob.isValid() && HasHistory(tab(), p.delta));
        // Must come before the dose is filled in below, since it empties that box as well.
        ClearCoagulation();
        f.ssTabAll->setTabText(tab(), QStringLiteral("Coagulation"));
        // The dose belongs to the haematology row: shown as stored.
        m_warfarinRead = StoredWarfarinValue(p.delta.sample);
        tWarfarin->setText(StoredWarfarin(p.delta.sample));
        // The base for telling typing apart is the text as the box now holds it, while
        // m_warfarinRead keeps the value as read for the save to check against.
        m_warfarinShown = tWarfarin->text();

        const CoagShown shown = LoadCoagulationLines(p);
        if (shown.stored)
            f.ssTabAll->setTabText(tab(), QStringLiteral(">>Coagulation<<"));
        const UserColours u = UserColours::current();
        for (const CoagLine& l : shown.lines) {
            QStringList cells(editallcoag::col::Count);
            cells[editallcoag::col::Test] = l.name;
            cells[editallcoag::col::Result] = l.result;
            cells[editallcoag::col::Units] = l.units;
            cells[editallcoag::col::Range] = l.range;
            cells[editallcoag::col::Flag] = l.flag;
            cells[editallcoag::col::V] = l.valid ? QStringLiteral("V") : QString();
            cells[editallcoag::col::P] = l.printed ? QStringLiteral("P") : QString();
            cells[editallcoag::col::Analyser] = l.analyser;
            m_lines.append(l);
            grdCoag->addItem(cells);
            const int row = grdCoag->rows() - 1;
            // Ties the grid row to the line just appended. The last index is size - 1, so the
            // first line gets 0.
            grdCoag->setRowData(row, int(m_lines.size() - 1));
            QColor back(Qt::white), fore(Qt::black);
            // High, low and implausible lines take the user's own colours; a line to check has two
            // fixed colours. A line without a colour is not painted at all.
            switch (l.colour) {
            case CoagColour::Implausible: back = u.plasBack; fore = u.plasFore; break;
            case CoagColour::High: back = u.highBack; fore = u.highFore; break;
            case CoagColour::Low: back = u.lowBack; fore = u.lowFore; break;
            case CoagColour::Check: back = colourFromStored(0xFF0000); fore = colourFromStored(0x00FFFF); break;
            case CoagColour::None: break;
            }
            // The colour stops at the analyser column, leaving the print column with its own
            // background behind the tick or cross.
            if (l.colour != CoagColour::None) {
                grdCoag->setRowBackColor(row, back, 0, editallcoag::col::Analyser);
                grdCoag->setRowForeColor(row, fore, 0, editallcoag::col::Analyser);
            }
        }
        lCDate->setText(shown.runText.trimmed());
        // Carriage returns become newlines so that the label breaks its lines there. The trim
        // comes after that and removes a break left at the end.
        lIDelta_2->setText(QString(shown.deltaLines).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
        FixG(grdCoag);
        // A comment is enough to mark the tab's title, even when the sample has no coagulation
        // result.
        if (grdCoag->rows() > 2 || !f.txtCoagComment->toPlainText().isEmpty())
            f.ssTabAll->setTabText(tab(), QStringLiteral(">>Coagulation<<"));

        // "VALID" while every named line carries "V".
        const int first = grdCoag->fixedRows();
        // A first row without a name means there are no results, and the tab then stays open
        // rather than valid. Otherwise one named line without "V" is enough to open it: V, V and
        // blank gives false.
        if (!grdCoag->textMatrix(first, editallcoag::col::Test).isEmpty()) {
            m_valid = true;
            for (int r = first; r < grdCoag->rows(); ++r)
                if (!grdCoag->textMatrix(r, editallcoag::col::Test).isEmpty()
                    && !grdCoag->textMatrix(r, editallcoag::col::V).contains(QLatin1Char('V')))
                    m_valid = false;
        }
        setValidCaption(m_valid);
        // The comment closes and opens with the results. The key handler of the box relies on
        // this, because on a valid tab it lets ordinary keys through to the box.
        f.txtCoagComment->setReadOnly(m_valid);
        f.lblUrgent->setVisible(!m_valid && f.SampleUrgent);

        bViewCoagRepeat->setVisible(shown.repeats);
        LoadOutstandingrdCoag();
        grdPrev->setVisible(!DONTCOAG());
        lblPrevCoag->setVisible(!DONTCOAG());
        if (!DONTCOAG())
            LoadPreviousCoag();

        QList<PrintMarkRow> marks;
        // Each row is handed over, even a blank one, because the answers are matched to the rows
        // by position below: mark i belongs to grid row first + i. The third text joins both
        // states, so a validated and printed line gives "VP".
        for (int r = first; r < grdCoag->rows(); ++r)
            marks.append({grdCoag->textMatrix(r, editallcoag::col::Test), grdCoag->textMatrix(r, editallcoag::col::Result),
                          grdCoag->textMatrix(r, editallcoag::col::V) + grdCoag->textMatrix(r, editallcoag::col::P), false, QString(),
                          PrintMark::None});
        const QList<PrintMark> initial = InitialPrintMarks(QStringLiteral("Coa"), marks);
        for (int i = 0; i < initial.size(); ++i)
            if (initial[i] != PrintMark::None)
                grdCoag->setCellPicture(first + i, editallcoag::col::Print,
                                        initial[i] == PrintMark::Tick ? GridPicture::Tick : GridPicture::Cross);
        f.CheckAuditTrail();
        f.EnableBarCodePrinting();
        f.CheckCorvexStatus();
        f.bFAX->setEnabled(m_valid);
    });
}

// Each row keeps its request's code as row data, so that a removal need not look it up by name. A
// sample number of 0 leaves the grid empty.
void EditAllCoag::LoadOutstandingrdCoag()
{
    frmEditAll::ClearOutstandingGrid(grdOutstandingCoag);
    trap(editallcoag::kModule, QStringLiteral("LoadOutstandingrdCoag"), [&] {
        const qint64 n = f.sampleID();
        if (n == 0)
            return;
        const QList<CoagRequest> list = OutstandingCoag(n);
        for (const CoagRequest& r : list) {
            grdOutstandingCoag->addItem(QStringList{r.name});
            grdOutstandingCoag->setRowData(grdOutstandingCoag->rows() - 1, r.code);
        }
        // The blank row goes only once real rows stand below it, so the grid keeps at least one
        // data row.
        if (!list.isEmpty())
            grdOutstandingCoag->removeItem(1);
    });
}

void EditAllCoag::LoadPreviousCoag()
{
    trap(editallcoag::kModule, QStringLiteral("LoadPreviousCoag"), [&] {
        ClearFGrid(grdPrev);
        grdPrev->show();
        // The qv:: is needed: inside the class the plain name finds this method, which takes no
        // arguments, and hides the free function that reads the results.
        const PreviousCoag prev = qv::LoadPreviousCoag(patient().delta);
        for (const QStringList& r : prev.rows)
            grdPrev->addItem(r);
        FixG(grdPrev);
        lblPrevCoag->setText(prev.caption);
    });
}

// ------------------------------------------------------------------ add row

void EditAllCoag::cParameter_Click()
{
    trap(editallcoag::kModule, QStringLiteral("cParameter_Click"), [&] {
        // Picks the units defined for the test, provided the list has them. At the end the box
        // stays open for PT only.
        cCunits->setEnabled(true);
        const QString units = ACoagUnitsFor(cParameter->currentText());
        if (!units.isEmpty()) {
            const int i = cCunits->findText(units, Qt::MatchFixedString);
            if (i >= 0)
                cCunits->setCurrentIndex(i);
        }
        cCunits->setEnabled(cParameter->currentText().trimmed() == QLatin1String("PT"));
    });
}

// A name that QueryCombo does not recognise is wiped, so the add row cannot keep an unknown test.
// A recognised name written differently is replaced by the list's form, and its units are then
// filled in as if it had been chosen from the list.
void EditAllCoag::cParameter_LostFocus()
{
    trap(editallcoag::kModule, QStringLiteral("cParameter_LostFocus"), [&] {
        const QString typed = cParameter->currentText();
        const QString known = QueryCombo(cParameter);
        if (known.isEmpty()) {
            cParameter->setEditText(QString());
            return;
        }
        if (known != typed) {
            cParameter->setCurrentIndex(cParameter->findText(known));
            cParameter->setEditText(known);
            cParameter_Click();
        }
    });
}

// Stores the result typed in the add boxes, deletes the test's outstanding request and reloads.
// The boxes are emptied only after the store succeeded, which is how pendingSaves tells whether it
// did. A missing name, result or sample number ends the method silently.
void EditAllCoag::bAddCoag_Click()
{
    trap(editallcoag::kModule, QStringLiteral("bAddCoag_Click"), [&] {
        f.resetInactivity();
        const QString name = cParameter->currentText().trimmed();
        const QString value = tResult->text().trimmed();
        const qint64 n = f.sampleID();
        if (name.isEmpty() || value.isEmpty() || n == 0)
            return;
        // Catches a test already on show without touching the database. AddManualCoag can still
        // report a duplicate when another workstation has stored the test since the load.
        for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
            if (grdCoag->textMatrix(r, editallcoag::col::Test) == name) {
                iMsg(QStringLiteral("Result already exists!"));
                return;
            }
        CoagManual m;
        m.sample = n;
        m.testName = name;
        m.result = value;
        m.units = cCunits->currentText();
        m.userCode = UserCode;
        m.runDate = f.dtRunDate->date();
        m.now = Clock::now();
        const CoagAdded added = AddManualCoag(m);
        // The reload brings the row stored elsewhere onto the screen, while the typed result goes
        // back into the add boxes for the user to decide on.
        if (added == CoagAdded::AlreadyStored) {
            iMsg(QStringLiteral("Result already exists!"));
            reloadKeepingTyped(true);
            return;
        }
        // The result stays added whether or not its requests could be deleted.
        if (added == CoagAdded::BadSample
            && iMsg(QStringLiteral("Do you wish all outstanding requests Deleted!"), vbYesNo + vbQuestion) == vbYes)
            writeOrTell(editallcoag::kModule, QStringLiteral("bAddCoag_Click"),
                        QStringLiteral("Delete all outstanding requests"), [&] { RemoveAllCoagRequests(n); });
        // A request without a kept code is found by the test's name. The loop must stop after the
        // removal, because LoadOutstandingrdCoag has rebuilt the grid it is walking through.
        for (int r = grdOutstandingCoag->fixedRows(); r < grdOutstandingCoag->rows(); ++r)
            if (grdOutstandingCoag->textMatrix(r, 0) == name) {
                const QString code = grdOutstandingCoag->rowData(r).toString();
                RemoveCoagRequest(n, code.isEmpty() ? CoagCodeFor(name) : code);
                LoadOutstandingrdCoag();
                break;
            }
        // Emptied before the reload, which would otherwise put the added result back into the
        // boxes.
        cParameter->setCurrentIndex(-1);
        cParameter->setEditText(QString());
        tResult->clear();
        reloadKeepingTyped(true);
        f.setTabLoaded(tab(), true);
        cCunits->setCurrentIndex(-1);
        cCunits->setEditText(QString());
        cmdValidateCoag->setEnabled(true);
        setValidCaption(false);
        m_valid = false;
        m_amending = false;
    });
}

// ------------------------------------------------------------------ grids

void EditAllCoag::grdCoag_Click(int row, int column)
{
    trap(editallcoag::kModule, QStringLiteral("grdCoag_Click"), [&] {
        f.resetInactivity();
        const qint64 n = f.sampleID();
        if (n == 0 || row < grdCoag->fixedRows() || row >= grdCoag->rows() || column < 0)
            return;
        const QString name = grdCoag->textMatrix(row, editallcoag::col::Test);
        if (name.isEmpty())
            return;
        // Handled before the password question, so choosing what to print asks for nothing even on
        // a valid line. A tick becomes a cross; a cross or an empty cell becomes a tick.
        if (column == editallcoag::col::Print) {
            grdCoag->setCellPicture(row, editallcoag::col::Print,
                                    grdCoag->cellPicture(row, editallcoag::col::Print) == GridPicture::Tick ? GridPicture::Cross
                                                                                                : GridPicture::Tick);
            return;
        }
        // On a valid line a click in any column but the print column asks for the password. The
        // opened mark it sets goes along with the save and keeps lockedTyping from holding the new
        // value back.
        if (grdCoag->textMatrix(row, editallcoag::col::V).contains(QLatin1Char('V'))) {
            if (!passwordAgain(QStringLiteral("Valid Result! Enter Password")))
                return;
            // The password opens the valid result to a new value.
            if (lineOfRow(row))
                m_lines[grdCoag->rowData(row).toInt()].opened = true;
        }
        switch (column) {
        case editallcoag::col::Result: {
            const QString answer = iBOX(QStringLiteral("Enter new Value for ") + name, QStringLiteral("Quorvane"),
                                        grdCoag->textMatrix(row, editallcoag::col::Result));
            // Cancel answers empty too: a result goes only by deleting its test
            // (the name column), never by an empty answer stored over it.
            if (answer.trimmed().isEmpty())
                return;
            grdCoag->setTextMatrix(row, editallcoag::col::Result, answer);
            setSaveEnabled(true);
            break;
        }
        case editallcoag::col::V:
            grdCoag->setTextMatrix(row, editallcoag::col::V,
                                   grdCoag->textMatrix(row, editallcoag::col::V).contains(QLatin1Char('V')) ? QString()
                                                                                                : QStringLiteral("V"));
            setSaveEnabled(true);
            break;
        case editallcoag::col::Test: {
            if (iMsg(QStringLiteral("DELETE ") + name + QStringLiteral("?"), vbYesNo + vbQuestion) != vbYes)
                return;
            // A row without a line has no code of its own, so the code is looked up by the test's
            // name.
            const CoagLine* l = lineOfRow(row);
            const QString code = l ? l->record.Code.trimmed() : CoagCodeFor(name);
            const QString units = grdCoag->textMatrix(row, editallcoag::col::Units);
            // The rows shown go only while they hold what was read; a result
            // stored at another workstation meanwhile stays, and is shown.
            QList<CoagReadRow> read;
            // Gathers all lines of the test, whatever their units, each with its values as stored.
            // A test held in two units gives two entries, and both must still match for the
            // deletion to go through.
            for (const CoagLine& other : m_lines)
                if (other.record.Code.trimmed().compare(code, Qt::CaseInsensitive) == 0)
                    read.append({other.storedCode, other.storedUnits, other.storedResult, other.storedValid});
            // A refusal reloads the tab, which replaces m_lines and leaves l pointing at nothing
            // usable, so the method must return here. The add boxes are filled only after the
            // deletion has gone through.
            if (!read.isEmpty()
                && !SaveOrTell(editallcoag::kModule, QStringLiteral("grdCoag_Click"),
                               QStringLiteral("coagulation results"), QString::number(n),
                               [&] { DeleteCoagRows(n, read); }, [&] { reloadKeepingTyped(); }))
                return;
            cParameter->setEditText(name);
            // The value as stored, never its shown form ("Check", a rounding).
            tResult->setText(l ? l->record.Result.trimmed() : grdCoag->textMatrix(row, editallcoag::col::Result));
            cCunits->setEditText(units.isEmpty() ? CoagUnitsFor(code) : units);
            // The test goes in every unit, so do all its lines.
            for (int r = grdCoag->rows() - 1; r >= grdCoag->fixedRows(); --r) {
                // The loop runs from the bottom up, since removing a row moves only the rows below
                // it and so leaves the clicked row's number right. The clicked row goes even when
                // it has no line.
                const CoagLine* other = lineOfRow(r);
                if (r != row && !(other && other->record.Code.trimmed().compare(code, Qt::CaseInsensitive) == 0))
                    continue;
                // The last data row is blanked instead of removed. Its index and print mark must
                // go too, or the blank row would still count as a line.
                if (grdCoag->rows() - grdCoag->fixedRows() > 1) {
                    grdCoag->removeItem(r);
                } else {
                    for (int c = 0; c < grdCoag->cols(); ++c)
                        grdCoag->setTextMatrix(r, c, QString());
                    grdCoag->setRowData(r, QVariant());
                    grdCoag->setCellPicture(r, editallcoag::col::Print, GridPicture::None);
                }
            }
            // With no line of this code on show there was nothing to compare, so the test is
            // deleted by its code alone.
            if (read.isEmpty())
                DeleteCoagTest(n, code);
            // From now on the only copy of the result is in the add boxes, and pendingSaves asks
            // about it by name until it is added again.
            m_amending = true;
            setSaveEnabled(true);
            break;
        }
        default:
            break;
        }
    });
}

// Withdraws one request after asking. The grid row goes only when the deletion in the database
// succeeded, so the grid does not hide a request that is still stored. The last row is blanked
// rather than removed, as in the results grid.
void EditAllCoag::grdOutstandingCoag_Click(int row)
{
    trap(editallcoag::kModule, QStringLiteral("grdOutstandingCoag_Click"), [&] {
        FlexGrid* g = grdOutstandingCoag;
        if (row < g->fixedRows() || row >= g->rows())
            return;
        const QString name = g->textMatrix(row, 0);
        if (name.trimmed().isEmpty())
            return;
        if (iMsg(QStringLiteral("Remove ") + name + QStringLiteral(" from Requests?"), vbYesNo + vbQuestion) != vbYes)
            return;
        const QString code = g->rowData(row).toString();
        if (!writeOrTell(editallcoag::kModule, QStringLiteral("grdOutstandingCoag_Click"),
                         QStringLiteral("Remove ") + name + QStringLiteral(" from Requests"),
                         [&] { RemoveCoagRequest(f.sampleID(), code.isEmpty() ? CoagCodeFor(name) : code); }))
            return;
        if (g->rows() - g->fixedRows() == 1) {
            g->setTextMatrix(row, 0, QString());
            g->setRowData(row, QVariant());
        } else {
            g->removeItem(row);
        }
    });
}

// F2 expands a code at the caret with the texts of list "CO", and F3 offers that same list to pick
// from. When F2 finds nothing to expand, the text stays as it is and the save button is not
// touched.
void EditAllCoag::txtCoagComment_KeyDown(int key)
{
    trap(editallcoag::kModule, QStringLiteral("txtCoagComment_KeyDown"), [&] {
        QPlainTextEdit* box = f.txtCoagComment;
        if (m_valid)
            return;
        if (key == Qt::Key_F2) {
            const auto e = ExpandCoagComment(box->toPlainText(), box->textCursor().position(),
                                             [](const QString& code) { return ListText(QStringLiteral("CO"), code); });
            if (!e)
                return;
            box->setPlainText(e->text);
            // setPlainText puts the caret back at the start, so it is moved to the place the
            // expansion worked out.
            placeCaret(box, e->caret);
        } else if (key == Qt::Key_F3) {
            PickCannedComment(&f, box, ListTexts(QStringLiteral("CO"), false));
        }
        setSaveEnabled(true);
    });
}

// ------------------------------------------------------------------ save, validation, print all

void EditAllCoag::SaveCoag(CoagMark mark)
{
    // Gathers the dose, the lines, the comments and the mark into one request for the free
    // function SaveCoag. It catches nothing itself: a failure or refusal reaches the caller, and
    // the steps after the write are then skipped, so nothing is taken as stored that was not.
    const qint64 n = f.sampleID();
    f.txtSampleID->setText(QString::number(n));
    if (n == 0)
        return;
    CoagSave s;
    s.sample = n;
    s.mark = mark;
    s.userCode = UserCode;
    s.warfarin = tWarfarin->text();
    // The change is judged against the dose as shown, while the value as read goes along so that a
    // dose changed at another workstation can be noticed.
    s.warfarinChanged = tWarfarin->text().trimmed() != m_warfarinShown.trimmed();
    s.warfarinRead = m_warfarinRead;
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r) {
        const CoagLine* l = lineOfRow(r);
        if (!l || grdCoag->textMatrix(r, editallcoag::col::Test).isEmpty())
            continue;
        // Each line carries three forms of its result: as stored, as shown and as the grid has it
        // now. With "32" stored and "32.0" both shown and in the grid, nothing was typed; with
        // "33" in the grid, the result was changed and is to replace "32".
        s.lines.append({l->storedCode, l->storedUnits, l->storedResult, l->storedValid, l->result,
                        grdCoag->textMatrix(r, editallcoag::col::Result), l->opened});
    }
    // The comments go with the rows, in their transaction; the coagulation
    // comment's own lock is moved by a validation or its withdrawal.
    s.commentEdits = f.commentEdits();
    s.commentLocks = f.commentLocks();
    if (mark != CoagMark::Keep)
        s.commentLocks.removeIf([](const CommentLock& l) { return l.discipline == QLatin1String("Coagulation"); });
    s.userName = UserName;
    qv::SaveCoag(s);
    f.commentsStored(s.commentEdits);
    // The dose went onto the haematology row (added when there was none):
    // the haematology tab takes it as loaded, keeping what is typed there.
    if (s.warfarinChanged && !s.warfarin.trimmed().isEmpty())
        f.afterStored([this] {
            if (auto* haem = dynamic_cast<EditAllHaem*>(f.departmentTab(TabHaematology));
                haem && f.tabLoaded(TabHaematology))
                haem->doseWritten();
        });
}

// Runs the save and answers whether it was stored. On a refusal the tab is read again with the
// typing on top, now standing over the rows just read, so a second save replaces what the user has
// since seen.
bool EditAllCoag::saveOrTell(const QString& procedure, CoagMark mark)
{
    const qint64 n = f.sampleID();
    // A comment changed or closed at another workstation refuses the save
    // with the rows; the sample stays on the screen with the typing.
    return SaveOrTell(editallcoag::kModule, procedure, QStringLiteral("coagulation results"), QString::number(n),
                      [&] { SaveCoag(mark); },
                      [&] {
                          reloadKeepingTyped();
                          f.showStoredCommentsUnderTyped();
                      });
}

// Answers true only when the whole save went through. No sample, a refusal or an error caught by
// the trap leaves it false, and pendingSaves passes that on so the screen can stay on the sample.
bool EditAllCoag::cmdSaveCoag_Click()
{
    bool saved = false;
    trap(editallcoag::kModule, QStringLiteral("cmdSaveCoag_Click"), [&] {
        f.resetInactivity();
        const qint64 n = f.sampleID();
        f.txtSampleID->setText(QString::number(n));
        if (n == 0)
            return;
        // A plain save never withdraws a validation: only the un-validate
        // button does, with the password.
        if (!saveOrTell(QStringLiteral("cmdSaveCoag_Click"), CoagMark::Keep))
            return;
        f.tellSaved(tab(), n, false);
        // Has a trap of its own, so that trouble with the list of recent samples does not keep the
        // tab from taking the stored results as stored.
        trap(editallcoag::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
        // The rows as now stored are what the next save writes over. What
        // the save wrote is no longer typed, also where the tab shows the
        // stored result in another form ("32" typed, "32.0" shown by the
        // test's decimals): only what it left (the add boxes) stays typed.
        const QString comment = f.txtCoagComment->toPlainText().trimmed();
        // Must come before the reload: it makes the saved values count as no longer typed, and
        // otherwise the reload would put them back over the stored rows. The comment was noted
        // beforehand because the reload runs the automatic comment rules, which can act on that
        // box.
        takeShownAsStored();
        reloadKeepingTyped();
        m_commentStored = comment;
        setSaveEnabled(false);
        saved = true;
    });
    return saved;
}

// Validates an open tab or, with the password, withdraws the validation of a valid one. After a
// validation the next sample number is loaded (1000 leads to 1001); after a withdrawal the same
// one is loaded again, unless typed results keep the tab open. A password not accepted writes
// nothing and also ends in loading the same number.
void EditAllCoag::cmdValidateCoag_Click()
{
    trap(editallcoag::kModule, QStringLiteral("cmdValidateCoag_Click"), [&] {
        f.resetInactivity();
        const qint64 n = f.sampleID();
        f.txtSampleID->setText(QString::number(n));
        if (n == 0)
            return;
        qint64 next = n;
        if (!m_valid) {
            // The patient details are validated once the results are: a
            // validation refused writes nothing at all.
            const bool demographicsToo = !f.demographicsValidated();
            // Declining the patient details stops the whole validation: nothing has been written
            // at this point.
            if (demographicsToo && iMsg(QStringLiteral("Do you wish to validate demographics !"), vbYesNo) != vbYes)
                return;
            if (!saveOrTell(QStringLiteral("cmdValidateCoag_Click"), CoagMark::Validate))
                return;
            if (demographicsToo)
                f.ValidateDemographics(true);
            f.tellSaved(tab(), n, true);
            trap(editallcoag::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
            next = n + 1;
            // Without this the question in reloadSample would still find the results just stored
            // as unsaved changes. Typing left in the add boxes is still asked about.
            takeShownAsStored();
        } else if (passwordAgain(QStringLiteral("Unvalidate ! Enter Password"))) {
            if (!saveOrTell(QStringLiteral("cmdValidateCoag_Click"), CoagMark::Withdraw))
                return;
            setValidCaption(false);
            if (resultsChanged()) {
                // Only the validations were withdrawn: the results typed stay
                // on the open tab for its Save, over what they were typed over.
                reloadKeepingTyped(true);
                setSaveEnabled(true);
                return;
            }
            takeShownAsStored();
        }
        reloadSample(next);
    });
}

// The checks on sex, ward and GP come before the first write, so a print stopped by one of them
// stores nothing.
void EditAllCoag::cmdPrintAll_Click()
{
    trap(editallcoag::kModule, QStringLiteral("cmdPrintAll_Click"), [&] {
        f.resetInactivity();
        const qint64 n = f.sampleID();
        f.txtSampleID->setText(QString::number(n));
        if (n == 0)
            return;
        // Yes stops the print so that the sex can be filled in; any other answer goes on without
        // it.
        if (SexMissing(f.txtSex->text()) && iMsg(PrintMessages::SexQuestion, vbYesNo + vbQuestion) == vbYes)
            return;
        const QString ward = f.cmbWard->currentText().trimmed();
        if (ward.isEmpty()) {
            iMsg(PrintMessages::NoWard);
            return;
        }
        if (ward.compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 && f.cmbGP->currentText().trimmed().isEmpty()) {
            iMsg(PrintMessages::NoWardOrGP);
            return;
        }
        f.SaveDemographics();
        const RequestSources sources{f.cmbWard->currentText(), f.cmbClinician->currentText(), f.cmbGP->currentText()};
        // The results are validated inside the queueing, through the function passed in. If that
        // save fails, the trap ends the method, and the tab is neither taken as stored nor moved
        // on to the next sample.
        QueueCoagPrintAll(n, sources, f.PrintToPrinter, [&] {
            SaveCoag(CoagMark::Validate);
            return true;
        });
        takeShownAsStored();
        reloadSample(n + 1);
    });
}

// The repeat viewer comes from another module; while none has been set, the button does nothing.
void EditAllCoag::bViewCoagRepeat_Click()
{
    trap(editallcoag::kModule, QStringLiteral("bViewCoagRepeat_Click"), [&] {
        f.resetInactivity();
        if (ChemistrySideScreens::viewRepeats)
            ChemistrySideScreens::viewRepeats(f, QStringLiteral("Coag"));
    });
}

// ------------------------------------------------------------------ print requests

QList<PrintSelectionRow> EditAllCoag::printSelection() const
{
    // Lists the lines in grid order with their marks. A blank row has no line and is left out, so
    // a position in this list is not a row number.
    QList<PrintSelectionRow> rows;
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r) {
        if (!lineOfRow(r))
            continue;
        const GridPicture p = grdCoag->cellPicture(r, editallcoag::col::Print);
        rows.append({grdCoag->textMatrix(r, editallcoag::col::Test),
                     p == GridPicture::Tick ? PrintMark::Tick : p == GridPicture::Cross ? PrintMark::Cross : PrintMark::None});
    }
    return rows;
}

// Sets one mark on all result lines; the blank row keeps its empty cell. The marks live only in
// the grid, and a reload works them out afresh.
void EditAllCoag::setPrintMarks(PrintMark mark)
{
    for (int r = grdCoag->fixedRows(); r < grdCoag->rows(); ++r)
        if (lineOfRow(r))
            grdCoag->setCellPicture(r, editallcoag::col::Print, mark == PrintMark::Tick    ? GridPicture::Tick
                                                   : mark == PrintMark::Cross ? GridPicture::Cross
                                                                              : GridPicture::None);
}

// Answers false only when there is no sample. Failures are not caught here, so the print request
// that calls this has to deal with them.
bool EditAllCoag::saveForPrint(bool)
{
    const qint64 n = f.sampleID();
    if (n == 0)
        return false;
    // What the report prints is validated as shown, with what was typed.
    const bool validate = !m_valid;
    // A valid tab with nothing typed is not written again. An open one is validated even when
    // nothing was typed, and typing on a valid tab is stored with its validation kept.
    if (detailsChanged() || validate) {
        SaveCoag(validate ? CoagMark::Validate : CoagMark::Keep);
        takeShownAsStored();
    }
    return true;
}

// Stores what was typed but validates nothing, unlike the save before a print. LoadCoagulation
// enables the fax button only for a valid tab.
bool EditAllCoag::saveForFax()
{
    if (f.sampleID() == 0)
        return false;
    if (detailsChanged()) {
        SaveCoag(CoagMark::Keep);
        takeShownAsStored();
    }
    return true;
}

} // namespace qv
