/*
 * Lets a user change stored options on three screens: confirmation ticks, the user's own option
 * values, and the tab order, colours, font and tool tips. For ticks, values and colours, a screen
 * keeps what it read beside what it shows and hands both to the save routine. When that throws
 * db::ChangedElsewhere, the screen reads again and leaves the local changes on top. The values as
 * read must therefore be renewed after a load, a save or a re-read, or the next comparison is made
 * against old data. Tab order works on control lists that the entry forms supply through a
 * registry kept here.
 */
#include "shell/UserOptionScreens.h"
#include "db/SqlError.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Colours.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/SystemOptionUpdate.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// A static inside a function is built on first use, so a form may register itself while other
// files' static objects are still being set up.
QHash<QString, FormControlSource>& formSources()
{
    static QHash<QString, FormControlSource> sources;
    return sources;
}

// Besides naming the screens in error reports, these are lookup keys: an entry form has to
// register under exactly kEditAll or kEditHisto to be listed by frmFormOpt, and the stored tab
// order is read with kEditAll.
const QString kConfirm = QStringLiteral("frmConfirmMessages");
const QString kUserOpt = QStringLiteral("frmUserOpt");
const QString kFormOpt = QStringLiteral("frmFormOpt");
const QString kEditAll = QStringLiteral("frmEditAll");
const QString kEditHisto = QStringLiteral("frmEditHisto");

} // namespace

// ------------------------------------------------------------ control lists

QList<FormControl> ControlsOf(QWidget* form)
{
    QList<FormControl> out;
    if (!form)
        return out;
    int index = 0;
    // The focus chain is a ring through the window's widgets, so starting behind the form and
    // stopping on reaching it again visits each widget once and leaves the form itself out.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        // The count goes up for each tab stop, before the filter on type below, so the positions
        // listed can have gaps: a line edit, a check box and a button give 0 and 2, with 1 used by
        // the unlisted check box.
        const int position = index++;
        // The text field inside an editable combo box or a spin box is a QLineEdit as well, and
        // would otherwise be listed as a control of its own.
        const bool inner = qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        if (inner || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w)))
            continue;
        // Visibility is asked relative to the form, so a control that is not hidden counts as
        // visible even while the form itself is not on screen.
        out.append({w->objectName(), w->property("Tag").toString(), position, w->isVisibleTo(form)});
    }
    return out;
}

void RegisterFormControls(const QString& form, FormControlSource source)
{
    formSources().insert(form, std::move(source));
}

QList<FormControl> FormControls(const QString& form)
{
    const auto it = formSources().constFind(form);
    // A form that never registered, or registered without a list function, counts as having no
    // controls; the caller gets an empty list and no error.
    if (it == formSources().constEnd() || !it->controls)
        return {};
    return it->controls();
}

void CloseForm(const QString& form)
{
    const auto it = formSources().constFind(form);
    // Closing is optional for a form: without an entry or a close function nothing happens.
    if (it != formSources().constEnd() && it->close)
        it->close();
}

// ------------------------------------------------------- frmConfirmMessages

frmConfirmMessages::frmConfirmMessages(QWidget* parent) : Screen(parent)
{
    setObjectName(kConfirm);
    setWindowTitle(QStringLiteral("Quorvane"));
    lblInfo = named(new QLabel(QStringLiteral("Ask for confirmation when the following details of Patients "
                                              "Demographics are changed"),
                               this),
                    "lblInfo");
    lblInfo->setWordWrap(true);
    chkName = named(new QCheckBox(QStringLiteral("Name"), this), "chkName");
    chkDoB = named(new QCheckBox(QStringLiteral("Date of Birth"), this), "chkDoB");
    chkChart = named(new QCheckBox(QStringLiteral("Chart"), this), "chkChart");
    chkWard = named(new QCheckBox(QStringLiteral("Ward"), this), "chkWard");
    chkClinician = named(new QCheckBox(QStringLiteral("Clinician"), this), "chkClinician");
    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), "cmdSave");
    cmdSave->hide();
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    setCancelButton(cmdCancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(lblInfo);
    for (QCheckBox* c : {chkName, chkDoB, chkChart, chkWard, chkClinician}) {
        main->addWidget(c);
        // The signal is clicked, not toggled, because readTicks sets the boxes by program and that
        // must not bring up Save.
        connect(c, &QCheckBox::clicked, this, [this] { cmdSave->show(); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    main->addLayout(buttons);
    resize(380, 260);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Comes last because it fills the check boxes, which have to exist by then.
    Form_Load();
}

namespace useroptionscreens {
// Paired by index with boxes(): key i belongs to check box i, both when reading and when saving. A
// change of order in one list has to be made in the other too.
const char* const kConfirmKeys[5] = {"MicroConfirmChangeName", "MicroConfirmChangeDoB", "MicroConfirmChangeChart",
                                     "MicroConfirmChangeWard", "MicroConfirmChangeClinician"};
} // namespace useroptionscreens

QList<QCheckBox*> frmConfirmMessages::boxes() const
{
    return {chkName, chkDoB, chkChart, chkWard, chkClinician};
}

// Reads the five options into the boxes and renews the values as read. With keepChanged, a box
// whose tick differs from the earlier reading keeps its tick while the reading beneath it moves
// on. Example: read True, cleared here, stored still True gives a cleared box over True, which
// still counts as a change.
void frmConfirmMessages::readTicks(bool keepChanged)
{
    trap(kConfirm, QStringLiteral("Form_Load"), [&] {
        const QList<QCheckBox*> all = boxes();
        QStringList texts;
        for (int i = 0; i < all.size(); ++i) {
            // The fallback "True" is the same one that cmdSave_Click passes to
            // SaveShownOptionSettings; the two must agree, or an option with no stored value would
            // be compared against a different text.
            const QString text = GetOptionSetting(QLatin1String(useroptionscreens::kConfirmKeys[i]), QStringLiteral("True"));
            texts << text;
            const bool changedHere = keepChanged && i < m_ticksRead.size() && all[i]->isChecked() != m_ticksRead[i];
            if (!changedHere)
                all[i]->setChecked(text == QLatin1String("True"));
        }
        // Taken over only when all five reads are through, so that a read failing halfway does not
        // leave a mixture of old and new texts.
        m_textsRead = texts;
    });
    m_ticksRead.clear();
    // The comparison is exact, so a stored text such as "true" or "1" counts as not ticked. The
    // texts themselves are kept as well, because a save needs them unaltered.
    for (int i = 0; i < m_textsRead.size(); ++i)
        m_ticksRead << (m_textsRead[i] == QLatin1String("True"));
}

void frmConfirmMessages::Form_Load()
{
    readTicks(false);
}

bool frmConfirmMessages::ticksChanged() const
{
    QList<bool> now;
    for (QCheckBox* c : boxes())
        now << c->isChecked();
    // The lists are compared by value and position, so m_ticksRead must follow the order of
    // boxes().
    return now != m_ticksRead;
}

void frmConfirmMessages::cmdSave_Click()
{
    trap(kConfirm, QStringLiteral("cmdSave_Click"), [&] {
        // The five ticks are saved together, each over the option as read: a
        // tick changed at another workstation meanwhile and not here stays.
        QList<ShownOptionLine> lines;
        const QList<QCheckBox*> all = boxes();
        // The second bound keeps out options that were never read, for instance after a load that
        // failed and left m_textsRead empty.
        for (int i = 0; i < all.size() && i < m_textsRead.size(); ++i) {
            const bool changed = all[i]->isChecked() != m_ticksRead[i];
            const QString value = all[i]->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
            // An untouched box sends back the very text that was read, not "True" or "False" made
            // from its tick. A stored "0" thus goes out as "0" over "0" and is no change, where
            // "False" over "0" would look like one.
            lines.append({QLatin1String(useroptionscreens::kConfirmKeys[i]), changed ? value : m_textsRead[i],
                          m_textsRead[i]});
        }
        try {
            SaveShownOptionSettings(lines, QStringLiteral("True"));
        } catch (const db::ChangedElsewhere& e) {
            iMsg(ChangedElsewhereText(QStringLiteral("confirmation options"), {}, e.columns()), vbExclamation);
            // The screen stays open with Save still showing, and the ticks changed here are now
            // measured against the newly read options, so pressing Save again can go through.
            readTicks(true);
            return;
        } catch (const Error&) {
            iMsg(QStringLiteral("The options could not be saved. Nothing was changed."), vbExclamation);
            return;
        }
        cmdSave->hide();
        // The saved ticks become the ones read before unload() is called, since Form_QueryUnload
        // compares with m_ticksRead and would otherwise ask about changes that are already stored.
        m_ticksRead.clear();
        for (QCheckBox* c : all)
            m_ticksRead << c->isChecked();
        unload();
    });
}

void frmConfirmMessages::cmdCancel_Click()
{
    unload();
}

bool frmConfirmMessages::Form_QueryUnload()
{
    // Starts as true so that an error trapped during the check lets the screen close and does not
    // hold the user in it.
    bool leave = true;
    trap(kConfirm, QStringLiteral("Form_QueryUnload"), [&] {
        // What the ticks hold, not whether Save shows: a box clicked twice is no change.
        if (ticksChanged())
            leave = iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
    });
    return leave;
}

// --------------------------------------------------------------- frmUserOpt

frmUserOpt::frmUserOpt(QWidget* parent) : Screen(parent)
{
    setObjectName(kUserOpt);
    grdOpt = named(new FlexGrid(this), "grdOpt");
    grdOpt->setFormatString(QStringLiteral("<Description|<Option"));
    grdOpt->setColWidth(0, 3600);
    grdOpt->setColWidth(1, 3600);
    cmdUpdate = named(new QPushButton(QStringLiteral("Save"), this), "cmdUpdate");
    cmdUpdate->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), "cmdCancel");
    setCancelButton(cmdCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdOpt, 1);
    main->addLayout(buttons);
    resize(540, 480);

    // The cell is taken from the mouse position, so a click on the heading arrives with a heading
    // row and grdOpt_Click can tell it from a click on an option.
    connect(grdOpt, &FlexGrid::clicked, this, [this] { grdOpt_Click(grdOpt->mouseRow(), grdOpt->mouseCol()); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Form_Load();
}

void frmUserOpt::Form_Load()
{
    trap(kUserOpt, QStringLiteral("Form_Load"), [&] {
        Set_Font(this, FONT());
        setWindowTitle(QStringLiteral("User Options for ") + UserName);
        ClearFGrid(grdOpt);
        // Each option takes one row: the key in column 0, the editable value in column 1. The cell
        // data of column 1 is the reference for finding changes and must not be touched when the
        // text is edited.
        for (const OptionLine& line : ReadUserOptions(UserName)) {
            grdOpt->addItem(QString());
            const int r = grdOpt->rows() - 1;
            grdOpt->setTextMatrix(r, 0, line.key);
            grdOpt->setTextMatrix(r, 1, line.value);
            // The value as read: a Save writes only what changed, over it.
            grdOpt->setCellData(r, 1, line.value);
        }
        FixG(grdOpt);
    });
}

bool frmUserOpt::valuesChanged() const
{
    // Rows without a key are passed over because they stand for no option; cmdUpdate_Click applies
    // the same test, so both agree on what a change is.
    for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r)
        if (!grdOpt->textMatrix(r, 0).isEmpty() && grdOpt->textMatrix(r, 1) != grdOpt->cellData(r, 1).toString())
            return true;
    return false;
}

void frmUserOpt::grdOpt_Click(int row, int col)
{
    trap(kUserOpt, QStringLiteral("grdOpt_Click"), [&] {
        if (row >= grdOpt->fixedRows() && row < grdOpt->rows() && col == 1) {
            const QString value = grdOpt->textMatrix(row, 1);
            // Just the exact texts "True" and "False" flip on a click; another spelling, such as
            // "true" or "1", is treated as free text and goes to the input box.
            if (value == QLatin1String("True")) {
                grdOpt->setTextMatrix(row, 1, QStringLiteral("False"));
            } else if (value == QLatin1String("False")) {
                grdOpt->setTextMatrix(row, 1, QStringLiteral("True"));
            } else {
                // Cancel leaves the value as it was; O. K. on an empty box empties it.
                if (const auto answer = iBOXOrCancel(QStringLiteral("Change"), QStringLiteral("Quorvane"), value))
                    grdOpt->setTextMatrix(row, 1, *answer);
            }
        }
        // Save lights up after a click even if no value changed, as with a cancelled box;
        // cmdUpdate_Click then finds nothing to write and puts the button out again.
        cmdUpdate->setEnabled(true);
    });
}

void frmUserOpt::cmdUpdate_Click()
{
    trap(kUserOpt, QStringLiteral("cmdUpdate_Click"), [&] {
        // Only the values changed here are written, each over the value read:
        // a value the same user changed at another workstation meanwhile is
        // not put back by a Save that did not touch it.
        QList<ShownOptionLine> changed;
        QList<int> changedRows;
        for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r) {
            const QString key = grdOpt->textMatrix(r, 0);
            if (key.isEmpty() || grdOpt->textMatrix(r, 1) == grdOpt->cellData(r, 1).toString())
                continue;
            changed.append({key, grdOpt->textMatrix(r, 1), grdOpt->cellData(r, 1).toString()});
            // The row numbers are kept so that after the write just these rows get new values as
            // read; they stay valid because no row is added or removed in between.
            changedRows.append(r);
        }
        // With nothing changed the database is not written, the options are not reloaded and no
        // change is stamped.
        if (!changed.isEmpty()) {
            try {
                UpdateShownUserOptions(UserName, changed);
            } catch (const db::ChangedElsewhere& e) {
                // Nothing is stored; the grid shows the user's options as
                // stored now with the values changed here on top, so that a
                // second Save writes them knowingly.
                iMsg(ChangedElsewhereText(QStringLiteral("user options"), {}, e.columns()), vbExclamation);
                retakeStored();
                return;
            } catch (const Error& e) {
                LogError(kUserOpt, QStringLiteral("cmdUpdate_Click"), e.line(), e.description(), e.sql());
                // The typed values and the lit button are left alone, so the user can try again
                // without entering them a second time.
                iMsg(QStringLiteral("The options could not be saved. Nothing was changed."), vbExclamation);
                return;
            }
            // Has to wait until the write has succeeded. Done earlier, a failed save would make
            // the new values look stored, and neither a second Save nor the question on closing
            // would notice them.
            TakeWrittenOptionValues(grdOpt, changedRows);
            LoadUserOpts();
            StampOptionChange();
        }
        cmdUpdate->setEnabled(false);
    });
}

void frmUserOpt::retakeStored()
{
    trap(kUserOpt, QStringLiteral("retakeStored"), [&] {
        RetakeOptionGrid(grdOpt, ReadUserOptions(UserName));
        // The button follows what is left to save: if the value typed here is the one now stored,
        // the row no longer differs and Save goes out.
        cmdUpdate->setEnabled(valuesChanged());
    });
}

bool frmUserOpt::Form_QueryUnload()
{
    bool leave = true;
    trap(kUserOpt, QStringLiteral("Form_QueryUnload"), [&] {
        // What the values hold, not whether Save is lit: a value toggled back is no change.
        if (valuesChanged())
            leave = iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
    });
    return leave;
}

// --------------------------------------------------------------- frmFormOpt

frmFormOpt::frmFormOpt(QWidget* parent) : Screen(parent)
{
    setObjectName(kFormOpt);

    // Radio buttons exclude one another within the same parent. These two belong to the screen
    // itself, while the colour and tool tip pairs sit in their own group boxes, so a choice in one
    // pair does not clear another.
    optForm[0] = named(new QRadioButton(QStringLiteral("General Chemistry"), this), "optForm_0");
    optForm[1] = named(new QRadioButton(QStringLiteral("Histology"), this), "optForm_1");
    grdForm = named(new FlexGrid(this), "grdForm");
    grdForm->setFixedCols(0);
    grdForm->setFormatString(QStringLiteral("<Form|<Control|<What Is|>Tabindex|<Visible"));
    // In the order of the headings above, which is also the order that ListControls fills through
    // the column constants.
    const int widths[5] = {1500, 2200, 2600, 1000, 800};
    for (int c = 0; c < 5; ++c)
        grdForm->setColWidth(c, widths[c]);
    cmdUp = named(new QPushButton(QStringLiteral("Up"), this), "cmdUp");
    Command2 = named(new QPushButton(QStringLiteral("Down"), this), "Command2");
    cmdUpdate = named(new QPushButton(QStringLiteral("Update Tab Order"), this), "cmdUpdate");
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), "cmdCancel");
    setCancelButton(cmdCancel);

    auto* fraFont = new QGroupBox(QStringLiteral("Font Selection"), this);
    txtTest = named(new QLineEdit(QStringLiteral("Quorvane"), fraFont), "txtTest");
    cmdFont = named(new QPushButton(QStringLiteral("Font Selection"), fraFont), "cmdFont");
    cmdUpdFont = named(new QPushButton(QStringLiteral("Set Font"), fraFont), "cmdUpdFont");
    auto* font = new QVBoxLayout(fraFont);
    font->addWidget(txtTest);
    font->addWidget(cmdFont);
    font->addWidget(cmdUpdFont);

    auto* fraColours = new QGroupBox(QStringLiteral("Range Colors"), this);
    optCol[0] = named(new QRadioButton(QStringLiteral("Fore"), fraColours), "optCol_0");
    optCol[1] = named(new QRadioButton(QStringLiteral("Back"), fraColours), "optCol_1");
    // One of the pair has to be chosen from the start, because lblColour_Click reads it to decide
    // which half of a label's colours to change.
    optCol[0]->setChecked(true);
    lblHigh = named(new QLabel(QStringLiteral("High"), fraColours), "lblHigh");
    lblPlas = named(new QLabel(QStringLiteral("Inplausible"), fraColours), "lblPlas");
    lblLow = named(new QLabel(QStringLiteral("Low"), fraColours), "lblLow");
    cmdUpdateCol = named(new QPushButton(QStringLiteral("Update Color"), fraColours), "cmdUpdateCol");
    auto* colours = new QGridLayout(fraColours);
    colours->addWidget(optCol[0], 0, 0);
    colours->addWidget(optCol[1], 0, 1);
    int row = 1;
    for (QLabel* l : {lblHigh, lblPlas, lblLow}) {
        l->setAlignment(Qt::AlignCenter);
        // A label does not paint its own background by default; without this the back colour set
        // by paintLabel would not show.
        l->setAutoFillBackground(true);
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter watches these labels for the release of
        // the mouse.
        l->installEventFilter(this);
        colours->addWidget(l, row++, 0, 1, 2);
    }
    // The labels took rows 1 to 3, so row is 4 here and the button comes below them.
    colours->addWidget(cmdUpdateCol, row, 0, 1, 2);

    auto* fraTip = new QGroupBox(QStringLiteral("Tool Tip Text"), this);
    optTip[0] = named(new QRadioButton(QStringLiteral("Off"), fraTip), "optTip_0");
    optTip[1] = named(new QRadioButton(QStringLiteral("On"), fraTip), "optTip_1");
    auto* tip = new QHBoxLayout(fraTip);
    tip->addWidget(optTip[0]);
    tip->addWidget(optTip[1]);

    auto* forms = new QHBoxLayout;
    forms->addWidget(optForm[0]);
    forms->addWidget(optForm[1]);
    forms->addStretch();
    auto* moves = new QVBoxLayout;
    moves->addWidget(cmdUp);
    moves->addWidget(Command2);
    moves->addStretch();
    moves->addWidget(cmdUpdate);
    auto* listing = new QHBoxLayout;
    listing->addWidget(grdForm, 1);
    listing->addLayout(moves);
    auto* side = new QVBoxLayout;
    side->addWidget(fraFont);
    side->addWidget(fraColours);
    side->addWidget(fraTip);
    side->addStretch();
    side->addWidget(cmdCancel);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(forms);
    left->addLayout(listing, 1);
    top->addLayout(left, 3);
    top->addLayout(side, 1);
    setLayout(top);
    resize(1000, 560);

    for (int i = 0; i < 2; ++i)
        connect(optForm[i], &QRadioButton::clicked, this, [this, i] { optForm_Click(i); });
    // Tied to clicked and not to toggled: Form_Load checks one of these by program, and toggled
    // would then store the option just by opening the screen. The same holds for optForm, which
    // optForm_Click sets back itself.
    for (QRadioButton* o : optTip)
        connect(o, &QRadioButton::clicked, this, [this] { optTip_Click(); });
    connect(grdForm, &FlexGrid::clicked, this, [this] { grdForm_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdUpdateCol, &QPushButton::clicked, this, [this] { cmdUpdateCol_Click(); });
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    connect(cmdUpdFont, &QPushButton::clicked, this, [this] { cmdUpdFont_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Form_Load();
}

void frmFormOpt::Form_Load()
{
    trap(kFormOpt, QStringLiteral("Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Form Tabbing Options for ") + UserName);
        Set_Font(this, FONT());
        const QList<std::tuple<QLabel*, QString, QString>> labels = {
            {lblLow, LOWFORE(), LOWBACK()}, {lblPlas, PLASFORE(), PLASBACK()}, {lblHigh, HIGHFORE(), HIGHBACK()}};
        for (const auto& [label, fore, back] : labels) {
            // A colour text that is not a number ends the load at this point, before a label is
            // painted or the tool tip choice is shown.
            if (!StoredColour::fromText(fore).isNumber() || !StoredColour::fromText(back).isNumber())
                fail(QStringLiteral("Type mismatch"));
            m_colours[label] = {fore, back};
        }
        // From here on m_colours follows the user's choices, while this copy stays at what was
        // read until a save or a re-read.
        m_coloursRead = m_colours;
        for (const auto& [label, fore, back] : labels)
            paintLabel(label);
        // Shown, not written: opening the screen stores nothing, so a choice
        // the user made at another workstation since logging on here stays.
        if (TOOLTIP())
            optTip[1]->setChecked(true);
        else
            optTip[0]->setChecked(true);
    });
}

// Shows the label in its own chosen colours. The label does not follow m_colours by itself, so
// this has to be called after each change to its entry.
void frmFormOpt::paintLabel(QLabel* label)
{
    const LabelColours c = m_colours.value(label);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, StoredColour::fromText(c.fore).toQColor());
    p.setColor(QPalette::Window, StoredColour::fromText(c.back).toQColor());
    label->setPalette(p);
}

// Gives an empty text for a label whose colours were never loaded, which is how cmdUpdateCol_Click
// recognises one that it must leave out.
QString frmFormOpt::storedColour(QLabel* label, bool fore) const
{
    const LabelColours c = m_colours.value(label);
    return fore ? c.fore : c.back;
}

void frmFormOpt::optForm_Click(int index)
{
    trap(kFormOpt, QStringLiteral("optForm_Click"), [&] {
        if (m_orderChanged && iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) != vbYes) {
            // The click has already moved the mark to the other button, while m_form still holds
            // the form listed. Setting the mark by program emits no clicked signal, so this
            // handler is not entered again.
            optForm[m_form]->setChecked(true);
            return;
        }
        m_form = index;
        ListControls();
    });
}

// Rebuilds the grid for the form in m_form and drops moves not yet saved, so a caller must ask or
// save first. For General Chemistry a stored order takes precedence; with none stored, the
// positions in the form's focus chain are listed.
void frmFormOpt::ListControls()
{
    m_orderChanged = false;
    ClearFGrid(grdForm);
    auto line = [&](const QString& form, const FormControl& c, const QString& position, const QString& visible) {
        grdForm->addItem(QString());
        const int r = grdForm->rows() - 1;
        grdForm->setTextMatrix(r, colForm, form);
        grdForm->setTextMatrix(r, colControl, c.name);
        grdForm->setTextMatrix(r, colWhatIs, c.tag);
        grdForm->setTextMatrix(r, colTabIndex, position);
        grdForm->setTextMatrix(r, colVisible, visible);
    };
    auto visibleText = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    if (m_form == 0) {
        const QList<FormControl> controls = FormControls(kEditAll);
        const QList<TabOrderRow> stored = ReadTabOrder(UserName, kEditAll);
        if (stored.isEmpty()) {
            for (const FormControl& c : controls)
                line(kEditAll, c, QString::number(c.tabIndex), visibleText(c.visible));
        } else {
            // The stored row gives the position and the live control gives the name and tag. A
            // stored name that no longer matches a control on the form adds no line. Case is
            // ignored in the match, and the Visible column stays blank for these lines.
            for (const TabOrderRow& s : stored)
                for (const FormControl& c : controls)
                    if (c.name.compare(s.control, Qt::CaseInsensitive) == 0)
                        line(s.form, c, QString::number(s.position), QString());
        }
    } else if (m_form == 1) {
        for (const FormControl& c : FormControls(kEditHisto))
            line(kEditHisto, c, QString::number(c.tabIndex), visibleText(c.visible));
    }
    grdForm->setRow(grdForm->fixedRows());
    // The sort works on the current column, so the column is chosen first. It must be numeric:
    // compared as text, position 10 would come before position 2.
    grdForm->setCol(colTabIndex);
    grdForm->sort(GridSort::NumericAscending);
    FixG(grdForm);
}

void frmFormOpt::grdForm_Click()
{
    trap(kFormOpt, QStringLiteral("grdForm_Click"), [&] {
        const int r = grdForm->row();
        // Leaves out the heading and rows without a control name, which have no position to set
        // and nothing to mark.
        if (r < grdForm->fixedRows() || grdForm->textMatrix(r, colControl).isEmpty())
            return;
        if (grdForm->col() == colTabIndex) {
            // Cancel leaves the position as it was.
            if (const auto answer = iBOXOrCancel(QStringLiteral("Set TabIndex"), QStringLiteral("Quorvane"),
                                                 grdForm->textMatrix(r, colTabIndex))) {
                grdForm->setTextMatrix(r, colTabIndex, *answer);
                m_orderChanged = true;
            }
        }
        MarkFlexGridRow(grdForm, r, 0, colVisible, QColor(255, 0, 0));
    });
}

// Moves one line by taking it out and putting it back in. The target counts rows after the
// removal: moving row 3 to 4 first lets the old row 4 slide up to 3, and the line then goes in at
// 4, below it.
void frmFormOpt::moveLine(int from, int to)
{
    QStringList cells;
    // The texts have to be copied first, because removing the row discards them.
    for (int c = 0; c <= colVisible; ++c)
        cells.append(grdForm->textMatrix(from, c));
    grdForm->removeItem(from);
    grdForm->addItem(cells, to);
    // The selection goes along with the line, so pressing Up or Down repeatedly keeps moving the
    // same one.
    grdForm->setRow(to);
    MarkFlexGridRow(grdForm, to, 0, colVisible, QColor(255, 255, 0));
    grdForm->setTopRow(to);
    m_orderChanged = true;
}

void frmFormOpt::cmdUp_Click()
{
    trap(kFormOpt, QStringLiteral("cmdUp_Click"), [&] {
        const int r = grdForm->row();
        // The first line under the heading stays where it is, since one step further would put it
        // among the fixed rows.
        if (r > grdForm->fixedRows() && r < grdForm->rows())
            moveLine(r, r - 1);
    });
}

void frmFormOpt::Command2_Click()
{
    trap(kFormOpt, QStringLiteral("Command2_Click"), [&] {
        const int r = grdForm->row();
        // The last line, at rows() - 1, has nothing below it to change places with.
        if (r >= grdForm->fixedRows() && r < grdForm->rows() - 1)
            moveLine(r, r + 1);
    });
}

void frmFormOpt::cmdUpdate_Click()
{
    trap(kFormOpt, QStringLiteral("cmdUpdate_Click"), [&] {
        // The lines go into the list from top to bottom, so SaveTabOrder receives the order as the
        // position in this list.
        QList<QPair<QString, QString>> order;
        for (int r = grdForm->fixedRows(); r < grdForm->rows(); ++r)
            if (!grdForm->textMatrix(r, colControl).isEmpty())
                order.append({grdForm->textMatrix(r, colForm), grdForm->textMatrix(r, colControl)});
        if (order.isEmpty())
            return;
        try {
            SaveTabOrder(UserName, order);
        } catch (const Error& e) {
            LogError(kFormOpt, QStringLiteral("cmdUpdate_Click"), e.line(), e.description(), e.sql());
            iMsg(QStringLiteral("The tab order could not be saved. Nothing was changed."), vbExclamation);
            // Returning before the list is rebuilt keeps the moved lines and m_orderChanged, so
            // the order can be saved again and closing still asks.
            return;
        }
        // Reads the list back and also clears m_orderChanged, so closing or changing form no
        // longer asks.
        ListControls();
    });
}

bool frmFormOpt::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease)
        for (QLabel* l : {lblHigh, lblPlas, lblLow})
            if (o == l) {
                lblColour_Click(l);
                // The release is used up here; other events, and events of other widgets, go on to
                // the base class.
                return true;
            }
    return Screen::eventFilter(o, e);
}

void frmFormOpt::lblColour_Click(QLabel* label)
{
    trap(kFormOpt, QStringLiteral("lblColour_Click"), [&] {
        const bool fore = optCol[0]->isChecked();
        QColorDialog dlgColor(StoredColour::fromText(storedColour(label, fore)).toQColor(), this);
        dlgColor.setObjectName(QStringLiteral("dlgColor"));
        if (runModal(dlgColor) != QDialog::Accepted)
            return;
        // Converted to the text form used by the options, so that it can be compared with the
        // colour read and written without another conversion.
        const QString stored = StoredColour::fromQColor(dlgColor.selectedColor()).text();
        if (fore)
            m_colours[label].fore = stored;
        else
            m_colours[label].back = stored;
        paintLabel(label);
        // An accepted dialog counts as a change even if the same colour was picked again; the flag
        // does not compare.
        m_coloursChanged = true;
    });
}

namespace useroptionscreens {
// Ties an option key to the half of a label's colours that it stores: the text colour when fore is
// true, otherwise the background.
struct ColourKey {
    const char* key;
    bool fore;
};
// The range colours in the order they are written, by label: low, implausible, high.
constexpr ColourKey kColourKeys[3][2] = {{{"LOWFORE", true}, {"LOWBACK", false}},
                                        {{"PLASFORE", true}, {"PLASBACK", false}},
                                        {{"HIGHFORE", true}, {"HIGHBACK", false}}};
} // namespace useroptionscreens

void frmFormOpt::cmdUpdateCol_Click()
{
    trap(kFormOpt, QStringLiteral("cmdUpdateCol_Click"), [&] {
        // Each colour is written over the one the screen showed: a colour the
        // same user set at another workstation meanwhile, and not changed
        // here, stays.
        QList<ShownOptionLine> lines;
        // Index l is shared with kColourKeys, so this order must stay low, implausible, high; a
        // swap would store one range's colours under the keys of another.
        QLabel* const labels[3] = {lblLow, lblPlas, lblHigh};
        for (int l = 0; l < 3; ++l)
            for (const useroptionscreens::ColourKey& k : useroptionscreens::kColourKeys[l]) {
                QLabel* label = labels[l];
                const QString value = storedColour(label, k.fore);
                if (value.isEmpty()) // never read (a load that stopped): nothing to store
                    continue;
                const LabelColours read = m_coloursRead.value(label);
                // Unchanged colours are sent too, with the same text as value and as read, so a
                // line is a change just where the two differ.
                lines.append({QLatin1String(k.key), value, k.fore ? read.fore : read.back});
            }
        try {
            SetShownUserOptions(UserName, lines);
        } catch (const db::ChangedElsewhere& e) {
            iMsg(ChangedElsewhereText(QStringLiteral("range colours"), {}, e.columns()), vbExclamation);
            retakeColours();
            return;
        }
        // Reached only after the write went through. The colours shown are now the ones stored and
        // serve as the reference for the next Update.
        m_coloursRead = m_colours;
        m_coloursChanged = false;
        LoadUserOpts();
    });
}

// Merges each label's two colours separately. With 255 read and 0 now stored, a colour still
// showing 255 was not touched here and becomes 0; one showing 128 stays 128, now measured against
// 0, and counts as changed.
void frmFormOpt::retakeColours()
{
    // The colours as stored now become the ones shown at load; those changed
    // here stay on show, so that a second Update writes them knowingly.
    LoadUserOpts();
    // Has to follow the reload, because these functions give the option values held in memory.
    const QList<std::tuple<QLabel*, QString, QString>> stored = {
        {lblLow, LOWFORE(), LOWBACK()}, {lblPlas, PLASFORE(), PLASBACK()}, {lblHigh, HIGHFORE(), HIGHBACK()}};
    m_coloursChanged = false;
    for (const auto& [label, fore, back] : stored) {
        // The earlier reading is needed for both comparisons below and is replaced only after
        // them; replaced sooner, an untouched colour would look like one changed here.
        const LabelColours read = m_coloursRead.value(label);
        LabelColours& shown = m_colours[label];
        if (shown.fore == read.fore)
            shown.fore = fore;
        if (shown.back == read.back)
            shown.back = back;
        m_coloursRead[label] = {fore, back};
        // The flag is worked out afresh from the merged result: if the colour chosen here is also
        // the one now stored, there is nothing left to save for it.
        m_coloursChanged = m_coloursChanged || shown.fore != fore || shown.back != back;
        paintLabel(label);
    }
}

void frmFormOpt::cmdFont_Click()
{
    trap(kFormOpt, QStringLiteral("cmdFont_Click"), [&] {
        QFontDialog dlgFonts(txtTest->font(), this);
        dlgFonts.setObjectName(QStringLiteral("dlgFonts"));
        dlgFonts.setOption(QFontDialog::ScalableFonts, true);
        if (runModal(dlgFonts) != QDialog::Accepted)
            return;
        QFont f = txtTest->font();
        // The family alone is taken over; a size or style picked in the dialog is dropped, since
        // cmdUpdFont_Click stores just the family name. Until then the choice shows in the sample
        // box and nowhere else.
        f.setFamily(dlgFonts.selectedFont().family());
        txtTest->setFont(f);
    });
}

void frmFormOpt::cmdUpdFont_Click()
{
    trap(kFormOpt, QStringLiteral("cmdUpdFont_Click"), [&] {
        SetUserOption(UserName, QStringLiteral("FONT"), txtTest->font().family());
        // The order matters: the option is written, then reloaded, and only then does FONT() give
        // the new family to apply to this screen.
        LoadUserOpts();
        Set_Font(this, FONT());
    });
}

void frmFormOpt::optTip_Click()
{
    trap(kFormOpt, QStringLiteral("optTip_Click"), [&] {
        // Stored at once on the click, "0" for Off and "1" for On, without an Update button; that
        // is why the question on closing does not cover it.
        ReplaceUserOption(UserName, QStringLiteral("TOOLTIP"),
                          optTip[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    });
}

void frmFormOpt::cmdCancel_Click()
{
    unload();
}

bool frmFormOpt::Form_QueryUnload()
{
    bool leave = true;
    trap(kFormOpt, QStringLiteral("Form_QueryUnload"), [&] {
        // This screen goes by flags and compares nothing here, so code that alters the order or a
        // colour has to set the matching flag, and a save or a re-read has to bring it up to date.
        if (m_orderChanged || m_coloursChanged)
            leave = iMsg(QStringLiteral("Cancel without Saving?"), vbYesNo + vbQuestion) == vbYes;
    });
    return leave;
}

void frmFormOpt::Form_Unload()
{
    trap(kFormOpt, QStringLiteral("Form_Unload"), [&] {
        // Takes in the tool tip choice as well, which optTip_Click stores without reloading the
        // options.
        LoadUserOpts();
        CloseForm(kEditAll);
    });
}

} // namespace qv

#include "moc_UserOptionScreens.cpp"
