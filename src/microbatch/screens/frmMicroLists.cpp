/*
 * Shows one code list at a time in a grid, where entries can be added, sorted, moved, printed and
 * saved. Edits go to m_model, and showGrid then redraws the grid from it and shows Save only while
 * the model differs from what was read. m_shown is the option whose list the model holds; adding,
 * saving and printing go by it, because the ticked option can already be another one while a
 * question about unsaved changes is open. choose() has to come before the first activation, which
 * fills the grid once from the ticked option. After that, only a click on an option or a
 * successful save reads a list again.
 */
#include "microbatch/screens/frmMicroLists.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "db/GuardedWrite.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/Organisms.h"
#include "microbatch/screens/frmOrganisms.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmMicroListsFile {
const QString Module = QStringLiteral("frmMicroLists");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}
} // namespace frmMicroListsFile

frmMicroLists::frmMicroLists(QWidget* parent) : Screen(parent)
{
    using frmMicroListsFile::button;
    setWindowTitle(QStringLiteral("Quorvane - Micrbiology Lists"));

    auto* fraType = named(new QGroupBox(QStringLiteral("List Type"), this), QStringLiteral("fraListType"));
    auto* types = new QVBoxLayout(fraType);
    // Options count from 1 and the array from 0, so optList[0] is option 1. The array has eight
    // places, so MicroListTypeCount must not exceed 8, and microListType must know every option up
    // to it, as its result is used here without a null check.
    for (int i = 0; i < MicroListTypeCount; ++i) {
        const int option = i + 1;
        optList[size_t(i)] = named(new QRadioButton(QLatin1String(microListType(option)->caption), fraType),
                                   QStringLiteral("optList_%1").arg(option));
        types->addWidget(optList[size_t(i)]);
        // Connected to clicked, which setChecked does not emit: choose() can therefore move the
        // tick, also from within optList_MouseUp, without starting another change of list. A click
        // on the option already ticked does emit it and reads that list again.
        connect(optList[size_t(i)], &QRadioButton::clicked, this, [this, option] { optList_MouseUp(option); });
    }
    types->addStretch();

    grdList = named(new FlexGrid(this), QStringLiteral("grdList"));
    grdList->setFixedCols(0);
    grdList->setCols(2);
    grdList->setFormatString(QStringLiteral(
        "<Code   |Text                                                                                      "));
    QFont bold = grdList->font();
    bold.setBold(true);
    grdList->setFont(bold);
    grdList->setMinimumSize(560, 360);

    fraAdd = named(new QGroupBox(QStringLiteral("Add New Organism Group"), this), QStringLiteral("fraAdd"));
    txtCode = named(new QLineEdit(fraAdd), QStringLiteral("txtCode"));
    txtText = named(new QLineEdit(fraAdd), QStringLiteral("txtText"));
    m_addBoxes = new EditRecord(this, QStringLiteral("the entry being added"));
    m_addBoxes->watch(txtCode, BoxRule::text(5), QStringLiteral("Code"));
    m_addBoxes->watch(txtText, BoxRule::text(50), QStringLiteral("Text"));
    m_addBoxes->loadAbsent();
    cmdAdd = button(fraAdd, "cmdAdd", QStringLiteral("Add"));
    auto* addRow = new QHBoxLayout(fraAdd);
    addRow->addWidget(new QLabel(QStringLiteral("Code"), fraAdd));
    addRow->addWidget(txtCode);
    addRow->addWidget(new QLabel(QStringLiteral("Text"), fraAdd));
    addRow->addWidget(txtText, 1);
    addRow->addWidget(cmdAdd);

    cmdMoveUp = button(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = button(this, "cmdMoveDown", QStringLiteral("Move Down"));
    cmdSave = button(this, "cmdSave", QStringLiteral("Save"));
    cmdSave->setStyleSheet(QStringLiteral("background-color: yellow"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdOrganisms = button(this, "cmdOrganisms", QStringLiteral("Organisms"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"));

    auto* side = new QVBoxLayout;
    side->addWidget(fraType);
    side->addWidget(cmdMoveUp);
    side->addWidget(cmdMoveDown);
    side->addStretch();
    side->addWidget(cmdSave);
    side->addWidget(cmdPrint);
    side->addWidget(cmdOrganisms);
    side->addWidget(cmdCancel);
    auto* left = new QVBoxLayout;
    left->addWidget(grdList, 1);
    left->addWidget(fraAdd);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(side);
    setCancelButton(cmdCancel);

    cmdMoveUp->setEnabled(false);
    cmdMoveDown->setEnabled(false);
    cmdSave->setVisible(false);

    // Shared by the two guards below, so both judge and drop the grid's changes in the same way.
    // The redraw after revert() is needed to take the dropped rows off the grid and to hide Save.
    const auto gridChanged = [this] { return m_model.changed(); };
    const auto dropGrid = [this] {
        m_model.revert();
        showGrid();
    };
    // Leaving (Exit, Escape, the close box) asks only while the grid differs
    // from what was read or the add boxes hold typing: Yes gives the changes
    // up, No stays.
    leaveGuard().watch(m_addBoxes);
    leaveGuard().watch(QStringLiteral("the list"), gridChanged, dropGrid);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
    // Another list replaces the grid only: what the add boxes hold stays.
    m_listGuard = new LeaveGuard(this);
    m_listGuard->watch(QStringLiteral("the list"), gridChanged, dropGrid, [this] { return save(); });
    m_listGuard->setQuestion(QStringLiteral("Save Changes?"));

    new HeldRepeat(cmdMoveUp, [this] { FireUp(); });
    new HeldRepeat(cmdMoveDown, [this] { FireDown(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmMicroLists::cmdAdd_Click);
    connect(grdList, &FlexGrid::clicked, this, &frmMicroLists::grdList_Click);
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmMicroLists::cmdPrint_Click);
    connect(cmdOrganisms, &QPushButton::clicked, this, [this] {
        trap(frmMicroListsFile::Module, QStringLiteral("cmdOrganisms_Click"),
             [&] { Screen::instance<frmOrganisms>().showModal(); });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmMicroLists::choose(int option)
{
    // An option out of range leaves the ticks as they are; that includes 0, the value of m_shown
    // before the first fill.
    if (option >= 1 && option <= MicroListTypeCount)
        optList[size_t(option - 1)]->setChecked(true);
}

int frmMicroLists::selectedOption() const
{
    for (int i = 0; i < MicroListTypeCount; ++i)
        if (optList[size_t(i)]->isChecked())
            return i + 1;
    return 0;
}

void frmMicroLists::Form_Activate()
{
    // A window is activated again whenever it regains the focus, for instance after a message box
    // or the Organisms screen closes. Filling again then would replace unsaved changes with the
    // stored list.
    if (m_filled)
        return;
    // Set before the fill, so that an activation arriving while FillG runs does not start a second
    // one.
    m_filled = true;
    FillG();
}

void frmMicroLists::FillG()
{
    trap(frmMicroListsFile::Module, QStringLiteral("FillG"), [&] {
        const int option = selectedOption();
        const MicroListType* type = microListType(option);
        if (!type)
            return;
        // The list is read before m_shown changes: if LoadCodeList throws, m_shown still names the
        // list that the model holds, and a later save goes to the right list.
        m_model.load(LoadCodeList(QLatin1String(type->listType)));
        m_shown = option;
        showGrid();
        fraAdd->setTitle(MicroListAddCaption(option));
    });
}

void frmMicroLists::showGrid()
{
    QList<QStringList> rows;
    int marked = -1;
    for (const CodeListItem& item : m_model.rows()) {
        // Taken before the row is appended, so it is the entry's index in the model, counted from
        // 0 without the heading row. It stays -1 when no entry is marked.
        if (item.Marked)
            marked = int(rows.size());
        // Shown with each word capitalised; stored as it was kept.
        rows << QStringList{item.Code, initial2upper(item.Text)};
    }
    ShowListRows(grdList, rows, marked);
    cmdSave->setVisible(m_model.changed());
}

void frmMicroLists::optList_MouseUp(int option)
{
    trap(frmMicroListsFile::Module, QStringLiteral("optList_MouseUp"), [&] {
        // Unsaved additions and moves of the list shown are offered for saving
        // before another list, or this one read again, replaces them (Cancel,
        // or a refused save, stays).
        if (!m_listGuard->mayLeave()) {
            // The click has already moved the tick, so it is put back on the list still in the
            // grid.
            choose(m_shown);
            return;
        }
        choose(option);
        FillG();
        // Typing not yet added stays in the boxes, for this list.
        if (!m_addBoxes->changed())
            clearAddBoxes();
        // Moving needs a marked entry, so the buttons wait until a row of the new list is clicked.
        cmdMoveUp->setEnabled(false);
        cmdMoveDown->setEnabled(false);
        if (txtCode->isVisible())
            txtCode->setFocus();
    });
}

void frmMicroLists::cmdAdd_Click()
{
    trap(frmMicroListsFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        QString code = txtCode->text();
        QString text = txtText->text();
        // A code added again replaces its entry's text at Save: asked first,
        // saying what stays filed under the old text.
        const MicroListType* type = microListType(m_shown);
        for (int i = 0; i < m_model.count(); ++i) {
            const CodeListItem& entry = m_model.at(i);
            // Codes are compared without case or outer spaces, texts with case. With "AB" /
            // "First" in the list, typing " ab " / "Second" asks, and so does "ab" / "first"; "ab"
            // / "First" does not, nor does an empty text. The question comes last in the
            // condition, so it appears only when the rest holds, and any answer but Yes leaves
            // both list and boxes untouched.
            if (!entry.Code.trimmed().isEmpty() && !text.trimmed().isEmpty() &&
                entry.Code.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0 &&
                entry.Text.trimmed() != text.trimmed() &&
                iMsg(ReplaceTextQuestion(type ? QLatin1String(type->listType) : QString(), entry.Code.trimmed(),
                                         entry.Text.trimmed(), text.trimmed()),
                     vbYesNo + vbQuestion) != vbYes)
                return;
        }
        const bool added = m_model.add(code, text);
        // Written back before the result is looked at, so the boxes show the values as add() left
        // them even when it refuses the entry.
        txtCode->setText(code);
        txtText->setText(text);
        if (!added)
            return;
        clearAddBoxes();
        showGrid();
    });
}

void frmMicroLists::clearAddBoxes()
{
    txtCode->clear();
    txtText->clear();
    // Starts the record afresh on the empty boxes; otherwise text already added to the list could
    // still count as unsaved typing.
    m_addBoxes->loadAbsent();
}

void frmMicroLists::grdList_Click()
{
    trap(frmMicroListsFile::Module, QStringLiteral("grdList_Click"), [&] {
        const int r = grdList->mouseRow();
        if (r < 0)
            return;
        // Grid row 0 is the heading and sorts by the column clicked; entries start at row 1, so a
        // click on grid row 3 marks model entry 2.
        if (r == 0) {
            m_model.sortBy(std::max(0, grdList->mouseCol()));
            showGrid();
            return;
        }
        // A row below the last entry has nothing to mark: with an empty list, row 1 gives 0 >= 0
        // and stops here.
        if (r - 1 >= m_model.count())
            return;
        m_model.mark(r - 1);
        showGrid();
        cmdMoveUp->setEnabled(true);
        cmdMoveDown->setEnabled(true);
    });
}

void frmMicroLists::FireUp()
{
    move(true);
}

void frmMicroLists::FireDown()
{
    move(false);
}

void frmMicroLists::move(bool up)
{
    trap(frmMicroListsFile::Module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        // Asked of the model at each call, so a repeated move starts from where the marked entry
        // stands now. A negative result from the move itself means nothing moved, and the grid is
        // left alone.
        const int i = m_model.marked();
        if (i < 0)
            return;
        if ((up ? m_model.moveUp(i) : m_model.moveDown(i)) < 0)
            return;
        showGrid();
    });
}

bool frmMicroLists::save()
{
    // Only what changed is written, over what was read, all or nothing. An
    // entry changed or deleted at another workstation meanwhile refuses the
    // save in one sentence; the grid then shows the entries as stored now
    // with the user's changes on top, for a second Save. The add boxes keep
    // what they hold.
    bool changedElsewhere = false;
    const bool saved = trap(frmMicroListsFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        const MicroListType* type = microListType(m_shown);
        if (!type)
            return;
        try {
            SaveCodeList(QLatin1String(type->listType), m_model);
        } catch (const db::ChangedElsewhere& e) {
            // Set before the list is read again: should that reading fail too, the user is not
            // given a second message and save() still returns false.
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("list"), QString(), e.columns()), vbExclamation);
            m_model.retake(LoadCodeList(QLatin1String(type->listType)));
            showGrid();
            return;
        }
        // Reads the ticked option, not m_shown. After the Save button the two are the same; when
        // m_listGuard saves because option 3 was clicked while list 2 was shown, list 2 is written
        // and list 3 is loaded.
        FillG();
        cmdMoveUp->setEnabled(false);
        cmdMoveDown->setEnabled(false);
    });
    // A conflict is handled inside the trapped code, which then ends normally, so `saved` alone
    // does not tell it from success. Only other errors get the general message here; both cases
    // return false, which keeps m_listGuard from letting another list replace the grid.
    if (!saved && !changedElsewhere)
        TellListNotSaved();
    return saved && !changedElsewhere;
}

void frmMicroLists::cmdPrint_Click()
{
    trap(frmMicroListsFile::Module, QStringLiteral("cmdPrint_Click"), [&] {
        const MicroListType* type = microListType(m_shown);
        if (!type)
            return;
        LinePrinter& p = Printer().newDocument();
        p.printLine();
        p.printLine(QStringLiteral("List of ") + QLatin1String(type->printedName));
        // Prints the model as it stands, in the order shown and with additions not yet saved,
        // leaving out blank entries.
        for (const CodeListItem& item : m_model.rows()) {
            if (item.isBlank())
                continue;
            p.printRow({1, 10}, {item.Code, initial2upper(item.Text)});
        }
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmMicroLists.cpp"
