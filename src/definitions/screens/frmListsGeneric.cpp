/*
 * Adds deleting and Excel export to the shared code list screen, for a list whose type and names
 * are set from outside before the first activation. GenericListScreen holds the common behaviour;
 * frmListsGeneric is the plain form, and frmListsGenericColour adds a back and a fore colour for
 * each item. Clicking a row enables Delete, and a save or a finished delete disables it again. In
 * the colour form m_current holds the colours in hand and m_clickedColours those of the row last
 * clicked, which is how the leave guards tell a changed choice.
 */
#include "definitions/screens/frmListsGeneric.h"
#include "frame/widgets/LeaveGuard.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {

// One flag separates the two forms. With colour set, a clicked row fills the boxes and adding its
// code again replaces that row; without it, the whole row is marked instead.
CodeListScreen::Design genericDesign(bool colour)
{
    CodeListScreen::Design d;
    d.rules.blankStaysOnAdd = !colour;
    d.rules.replaceSameCode = colour;
    d.rules.sortChanges = false;
    d.heldMoves = true;
    d.markWholeRow = !colour;
    d.exit = QStringLiteral("&Cancel");
    d.fillsBoxesOnClick = colour;
    return d;
}

// Black is stored as 1: a colour of 0 would read as "no colour of its own".
constexpr long kStoredBlack = 1;

} // namespace

GenericListScreen::GenericListScreen(const QString& module, const Design& design, QWidget* parent)
    : CodeListScreen(module, design, parent)
{
    cmdDelete = namedButton(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdDelete->setEnabled(false);
    cmdXL = namedButton(this, "cmdXL", QStringLiteral("Export to Excel"));
    insertButtonBefore(cmdDelete, cmdPrint);
    insertButtonBefore(cmdXL, cmdExit);
    setWindowTitle(QStringLiteral("Quorvane - List of Generic"));
    connect(cmdDelete, &QPushButton::clicked, this, &GenericListScreen::cmdDelete_Click);
    connect(cmdXL, &QPushButton::clicked, this, [this] {
        trap(this->module(), QStringLiteral("cmdXL_Click"), [this] { ExportGridToExcel(g, this, QString()); });
    });
}

void GenericListScreen::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The three texts are needed before this point: the titles below are built from them, and
    // ListType is what cmdDelete_Click deletes from.
    if (ListType.isEmpty())
        iMsg(QStringLiteral("pListType not set"));
    if (ListTypeName.isEmpty())
        iMsg(QStringLiteral("pListTypeName not set"));
    if (ListTypeNames.isEmpty())
        iMsg(QStringLiteral("pListTypeNames not set"));
    setWindowTitle(QStringLiteral("Quorvane - List of ") + ListTypeNames);
    fraAdd->setTitle(QStringLiteral("Add New ") + ListTypeName);
    LoadList();
}

void GenericListScreen::Form_Unload()
{
    ListType.clear();
    ListTypeName.clear();
    ListTypeNames.clear();
}

void GenericListScreen::rowClicked(int)
{
    cmdDelete->setEnabled(true);
}

void GenericListScreen::afterSave()
{
    cmdDelete->setEnabled(false);
}

void GenericListScreen::cmdDelete_Click()
{
    trap(module(), QStringLiteral("cmdDelete_Click"), [&] {
        const int i = model().marked();
        if (i >= 0) {
            // Copied, not referenced: the refresh below may replace the model's rows while the
            // item is still needed for the delete.
            const CodeListItem item = model().at(i);
            const QString question = QStringLiteral("Delete ") + item.Text + QLatin1Char('\n') + QStringLiteral("From ")
                                     + ListTypeNames + QStringLiteral(" ?");
            // Leaves only the trapped lambda; the row stays marked and Delete stays enabled.
            if (iMsg(question, vbYesNo + vbQuestion) != vbYes)
                return;
            // The question named the text read: a row renamed elsewhere since
            // is not deleted under it; the grid shows the rows as stored now,
            // the user's changes on top.
            const bool deleted = changeOrTell(module(), QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                                              QStringLiteral("list"), QString(),
                                              [&] { DeleteListItem(ListType, item); }, [&] {
                                                editModel().retake(LoadCodeList(ListType, writesColours()));
                                                editModel().mark(-1);
                                                showGrid();
                                                updateButtons();
                                            });
            // No row is taken out here; Delete and the move buttons go off until a row is clicked
            // again.
            if (!deleted) {
                cmdDelete->setEnabled(false);
                setMoveEnabled(false);
                return;
            }
            // Rows added or moved and not yet saved stay on show: reading the
            // list again would drop them without a word.
            if (savePending()) {
                // Only the deleted row leaves the model. The index still holds, because the model
                // is not changed between reading the mark and a successful delete.
                editModel().drop(i);
                editModel().mark(-1);
                showGrid();
                cmdDelete->setEnabled(false);
                setMoveEnabled(false);
                return;
            }
        }
        cmdDelete->setEnabled(false);
        setMoveEnabled(false);
        // With nothing pending the list can be read afresh. A click with no row marked also ends
        // here.
        LoadList();
    });
}

frmListsGeneric::frmListsGeneric(QWidget* parent)
    : GenericListScreen(QStringLiteral("frmListsGeneric"), genericDesign(false), parent)
{
}

// ---- the colour form ----

const std::array<long, 10>& frmListsGenericColour::Palette()
{
    // The order matters: entries 0, 1 and 9 are picked by index elsewhere as button face, white
    // and black, and an entry's position is also its button's number.
    static const std::array<long, 10> p{vbButtonFace, 0xFFFFFF, 0x00FFFF, 0x00FF00, 0x800080,
                                        0x0000FF,     0x0080FF, 0xFFFF00, 0xFF0000, kStoredBlack};
    return p;
}

frmListsGenericColour::frmListsGenericColour(QWidget* parent)
    : GenericListScreen(QStringLiteral("frmListsGenericColour"), genericDesign(true), parent)
{
    auto* palette = new QGridLayout;
    palette->addWidget(new QLabel(QStringLiteral("Back Colour"), fraAdd), 0, 0);
    palette->addWidget(new QLabel(QStringLiteral("Fore Colour"), fraAdd), 1, 0);
    for (int i = 0; i < 10; ++i) {
        const QColor c = colourFromStored(Palette()[size_t(i)]);
        // Row 0 sets the back colour and row 1 the fore colour. Column 0 holds the captions, so
        // button i sits in column i + 1: cmdBack_3 is in row 0, column 4.
        for (int which = 0; which < 2; ++which) {
            auto* b = new QPushButton(fraAdd);
            b->setObjectName(QStringLiteral("%1_%2").arg(which == 0 ? "cmdBack" : "cmdFore").arg(i));
            b->setAutoDefault(false);
            b->setFixedSize(22, 22);
            b->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
            palette->addWidget(b, which, i + 1);
            (which == 0 ? cmdBack : cmdFore)[size_t(i)] = b;
            // i and which are captured by value, since both loop variables are gone when a button
            // is clicked. The choice changes m_current and the look of the text box, not the list.
            connect(b, &QPushButton::clicked, this, [this, i, which] {
                (which == 0 ? m_current.back : m_current.fore) = Palette()[size_t(i)];
                paintTextBox(m_current);
            });
        }
    }
    // The cast is unchecked and relies on fraAdd having a vertical box layout.
    static_cast<QVBoxLayout*>(fraAdd->layout())->addLayout(palette);
    m_current = {Palette()[1], Palette()[9]};
    paintTextBox(m_current);
    // textEdited comes from typing and not from setText, so filling the box from a row does not
    // repaint it; rowClicked does that itself.
    connect(txtText, &QLineEdit::textEdited, this, [this] { paintTextBox(m_current); });
    // Other colours chosen for a clicked row are work not yet added, as typing is.
    for (LeaveGuard* guard : {&leaveGuard(), &boxGuard()})
        guard->watch(QStringLiteral("the colours chosen"),
                     [this] { return m_clickedColours && m_current != *m_clickedColours; },
                     [this] {
                         // Giving up the choice goes back to the clicked row's colours. The two
                         // then match, so the guard has nothing left to report. Before any row is
                         // clicked m_clickedColours is empty and a choice of colours does not
                         // count as work.
                         m_current = *m_clickedColours;
                         paintTextBox(m_current);
                     });
}

void frmListsGenericColour::paintTextBox(const ListColours& c)
{
    QPalette p = txtText->palette();
    p.setColor(QPalette::Base, colourFromStored(c.back));
    p.setColor(QPalette::Text, colourFromStored(c.fore));
    txtText->setPalette(p);
}

void frmListsGenericColour::rowClicked(int index)
{
    GenericListScreen::rowClicked(index);
    const CodeListItem& item = model().at(index);
    txtCode->setText(item.Code);
    txtText->setText(item.Text);
    // The row as it stands in the grid is no typing: leaving loses nothing,
    // and its stored text goes back whole when added again.
    addBoxes()->takeState();
    // A row stored without colours shows as the readers show it: button face on black.
    m_current = item.Colours.value_or(ListColours{vbButtonFace, kStoredBlack});
    // The starting point for the guards: picking another colour makes m_current differ, and
    // picking the old one again makes them equal.
    m_clickedColours = m_current;
    paintTextBox(m_current);
}

void frmListsGenericColour::afterAdd()
{
    // The item is in the list now, so there is no clicked row left to compare with. Without this
    // the reset of m_current below could itself count as a colour chosen.
    m_clickedColours.reset();
    m_current = {Palette()[0], Palette()[9]};
    paintTextBox(m_current);
}

void frmListsGenericColour::afterSave()
{
    GenericListScreen::afterSave();
    paintTextBox({Palette()[1], Palette()[9]});
}

} // namespace qv

#include "moc_frmListsGeneric.cpp"
