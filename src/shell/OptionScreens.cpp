/*
 * Two screens for editing stored options: frmOption lists keys and values, frmOptions shows whole
 * option rows with filters and editors laid over the cells. Both keep the value as read in the
 * cell data beside the text on show; comparing the two finds what changed, drives the question on
 * leaving and gives the write an old value to check against. An update collects and checks the
 * changed rows and hands them over in one call. If a row was changed elsewhere, retakeStored fills
 * the grid again. New options go through separate boxes watched by m_add.
 */
#include "shell/OptionScreens.h"
#include "db/GuardedWrite.h"
#include "db/SqlError.h"
#include "frame/core/BoxRules.h"
#include "db/Transaction.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/AppInfo.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/OptionPasswords.h"
#include "frame/core/RetakeRows.h"
#include "frame/core/SystemOptionUpdate.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The two names serve both as object names and as the source passed to trap and LogError.
const QString kOption = QStringLiteral("frmOption");
const QString kOptions = QStringLiteral("frmOptions");
const QString kNotSaved = QStringLiteral("The options could not be saved. Nothing was changed.");

// Shared by the leave guards of both screens and by the filter change in cmbCategories_Click, so
// the user meets the same words in each case.
const QString kDropQuestion = QStringLiteral("Cancel without Saving?");

// Asked before changes that were not saved are dropped.
bool leaveWithoutSaving()
{
    return iMsg(kDropQuestion, vbYesNo + vbQuestion) == vbYes;
}

// The editor's columns a user may change, and the Options columns they show.
const QList<QPair<int, QString>>& editedColumns()
{
    // showRow, rowChanged, dropGridChanges, retakeStored and cmdUpdate_Click of frmOptions go
    // through this list, so a column added here is shown, compared, restored and written by them.
    // It still needs its own editor branch in LoadControls before a user can type in it.
    static const QList<QPair<int, QString>> columns{{frmOptions::colValue, QStringLiteral("Contents")},
                                                    {frmOptions::colDetails, QStringLiteral("Details")},
                                                    {frmOptions::colType, QStringLiteral("OptType")},
                                                    {frmOptions::colCategory, QStringLiteral("optCategory")}};
    return columns;
}

// Tells the user which saved changes show only after a new start.
void showRestartNotes(const QList<OptionLine>& changed)
{
    // Each note is told once: three changed options sharing one note give a single line. Options
    // without a note add nothing, and when no notes are left no box appears.
    QStringList notes;
    for (const OptionLine& line : changed)
        if (const QString note = RestartNote(line.key); !note.isEmpty() && !notes.contains(note))
            notes.append(note);
    if (!notes.isEmpty())
        iMsg(notes.join(QLatin1Char('\n')), vbInformation);
}

} // namespace

// ------------------------------------------------------------------ frmOption

frmOption::frmOption(QWidget* parent) : Screen(parent)
{
    setObjectName(kOption);
    setWindowTitle(QStringLiteral("Quorvane %1 - System Options").arg(appVersionDotted()));

    grdOpt = named(new FlexGrid(this), "grdOpt");
    grdOpt->setFormatString(QStringLiteral("<Description|<Contents"));
    grdOpt->setColWidth(0, 4200);
    grdOpt->setColWidth(1, 4200);
    cmdUpdate = named(new QPushButton(QStringLiteral("Update"), this), "cmdUpdate");
    // Off until the grid is clicked; grdOpt_Click turns it on.
    cmdUpdate->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), "cmdCancel");
    setCancelButton(cmdCancel);
    Frame1 = named(new QGroupBox(QStringLiteral("Add Options"), this), "Frame1");
    txtDescription = named(new QLineEdit(Frame1), "txtDescription");
    txtContent = named(new QLineEdit(Frame1), "txtContent");
    optSys[0] = named(new QRadioButton(QStringLiteral("System"), Frame1), "optSys_0");
    optSys[1] = named(new QRadioButton(QStringLiteral("Users"), Frame1), "optSys_1");
    cmdAdd = named(new QPushButton(QStringLiteral("Add"), Frame1), "cmdAdd");

    auto* add = new QGridLayout(Frame1);
    add->addWidget(new QLabel(QStringLiteral("Description"), Frame1), 0, 0);
    add->addWidget(txtDescription, 0, 1, 1, 3);
    add->addWidget(new QLabel(QStringLiteral("Content"), Frame1), 1, 0);
    add->addWidget(txtContent, 1, 1, 1, 3);
    add->addWidget(optSys[0], 2, 1);
    add->addWidget(optSys[1], 2, 2);
    add->addWidget(cmdAdd, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdOpt, 1);
    main->addWidget(Frame1);
    main->addLayout(buttons);
    resize(620, 600);

    connect(grdOpt, &FlexGrid::clicked, this, [this] { grdOpt_Click(grdOpt->mouseRow(), grdOpt->mouseCol()); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Values changed and not updated, and a key typed and not added, are asked
    // about on every road off the screen (Exit, Escape, the close box): Yes
    // gives them up, No stays.
    m_add = new EditRecord(this, QStringLiteral("The option being added"));
    m_add->watch(txtDescription, BoxRule::text(), QStringLiteral("Description"));
    m_add->watch(txtContent, BoxRule::text(), QStringLiteral("Content"));
    m_add->loadAbsent();
    leaveGuard().watch(m_add);
    leaveGuard().watch(QStringLiteral("The option values"), [this] { return hasChanges(); },
                       [this] {
                           // Giving up puts the value as read back over the typed one, after which
                           // hasChanges finds no difference. Rows without a key are passed over,
                           // as they are there.
                           for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r)
                               if (!grdOpt->textMatrix(r, 0).isEmpty())
                                   grdOpt->setTextMatrix(r, 1, grdOpt->cellData(r, 1).toString());
                       });
    leaveGuard().setDropQuestion(kDropQuestion);

    Load_Options();
}

// Fills column 0 with the key and column 1 with the value, and stores that value a second time as
// cell data. Any typed value not yet updated is lost here, so cmdAdd_Click gathers those before it
// calls this and puts them back afterwards.
void frmOption::Load_Options()
{
    trap(kOption, QStringLiteral("Load_Options"), [&] {
        ClearFGrid(grdOpt);
        for (const OptionLine& line : ReadSystemOptions()) {
            grdOpt->addItem(QString());
            const int r = grdOpt->rows() - 1;
            grdOpt->setTextMatrix(r, 0, line.key);
            grdOpt->setTextMatrix(r, 1, line.value);
            grdOpt->setCellData(r, 1, line.value); // the value as read, to find what changed
        }
        FixG(grdOpt);
    });
}

// Changes the value in the grid only; the cell data keeps the value as read until an update goes
// through. The test for True and False is exact and comes first: "True" flips to "False" at once,
// while "true" or "1" is edited in an input box like other text.
void frmOption::grdOpt_Click(int row, int col)
{
    trap(kOption, QStringLiteral("grdOpt_Click"), [&] {
        if (row >= grdOpt->fixedRows() && row < grdOpt->rows() && col == 1) {
            const QString key = grdOpt->textMatrix(row, 0);
            const QString value = grdOpt->textMatrix(row, 1);
            if (value == QLatin1String("True")) {
                grdOpt->setTextMatrix(row, 1, QStringLiteral("False"));
            } else if (value == QLatin1String("False")) {
                grdOpt->setTextMatrix(row, 1, QStringLiteral("True"));
            } else if (IsPasswordOption(key)) {
                // A password is typed unseen and kept only in its stored form.
                const QString answer = iBOX(QStringLiteral("Change"), QStringLiteral("Quorvane"), QString(), true);
                // The box opens empty instead of with the cell's text, and an empty answer leaves
                // the cell as it is. Otherwise the grid receives the result of StoredOptionValue,
                // not the typed password.
                if (!answer.isEmpty())
                    grdOpt->setTextMatrix(row, 1, StoredOptionValue(key, answer));
            } else {
                // Cancel leaves the value as it was; O. K. on an empty box empties it.
                if (const auto answer = iBOXOrCancel(QStringLiteral("Change"), QStringLiteral("Quorvane"), value)) {
                    // The check answers with the reason for refusing, or with empty text when the
                    // value may stand. A refused value never reaches the grid, so the cell keeps
                    // what it showed before the click.
                    if (const QString refused = RefusedOptionValue(key, *answer); !refused.isEmpty())
                        iMsg(refused, vbExclamation);
                    else
                        grdOpt->setTextMatrix(row, 1, *answer);
                }
            }
        }
        cmdUpdate->setEnabled(true);
    });
}

void frmOption::cmdUpdate_Click()
{
    trap(kOption, QStringLiteral("cmdUpdate_Click"), [&] {
        // The three lists are filled side by side. For a value read as 10 and now showing 15,
        // changed gets the key with 15, shown gets the key with 15 and the old 10, and changedRows
        // gets the grid row. The old value is what lets the write notice a change made elsewhere.
        QList<OptionLine> changed;
        QList<ShownOptionLine> shown;
        QList<int> changedRows;
        for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r) {
            const QString key = grdOpt->textMatrix(r, 0);
            if (key.isEmpty())
                continue;
            if (grdOpt->textMatrix(r, 1) != grdOpt->cellData(r, 1).toString()) {
                changed.append({key, grdOpt->textMatrix(r, 1)});
                shown.append({key, grdOpt->textMatrix(r, 1), grdOpt->cellData(r, 1).toString()});
                changedRows.append(r);
            }
        }
        // The changed options are checked together, in one list, before anything is written. A
        // refusal takes back all the changed cells, not just the one that caused it.
        if (const QString refused = RefusedOffsets(changed); !refused.isEmpty()) {
            iMsg(refused, vbExclamation);
            // Nothing was saved: the grid shows what is stored.
            for (int r : changedRows)
                grdOpt->setTextMatrix(r, 1, grdOpt->cellData(r, 1).toString());
            return;
        }
        // Both handlers return, so the steps after this block run only once the write has
        // succeeded.
        try {
            UpdateShownSystemOptions(shown);
        } catch (const db::ChangedElsewhere& e) {
            // A row deleted or changed at another workstation is not written
            // into nothing: nothing is stored, the grid shows the options as
            // stored now with the values typed on top, so that a second
            // Update writes them knowingly.
            iMsg(ChangedElsewhereText(QStringLiteral("option list"), {}, e.columns()), vbExclamation);
            retakeStored();
            return;
        } catch (const Error& e) {
            // The typed values stay in the grid with their old cell data, so they still count as
            // changed: the user can press Update again or give them up on leaving.
            LogError(kOption, QStringLiteral("cmdUpdate_Click"), e.line(), e.description(), e.sql());
            iMsg(kNotSaved, vbExclamation);
            return;
        }
        // The cell data has to move on to the written values here, or hasChanges would go on
        // reporting these rows. LoadOptions then brings the new values into the running program.
        TakeWrittenOptionValues(grdOpt, changedRows);
        LoadOptions();
        StampOptionChange();
        showRestartNotes(changed);
    });
}

// Has its own trap, so a failure while reading again is reported under this name and not as a
// failure of the update that called it.
void frmOption::retakeStored()
{
    trap(kOption, QStringLiteral("retakeStored"), [&] {
        RetakeOptionGrid(grdOpt, ReadSystemOptions());
    });
}

// Compares texts instead of keeping a flag, so a value changed and then changed back counts as
// unchanged: a True clicked twice is True again, and leaving asks nothing.
bool frmOption::hasChanges() const
{
    for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r)
        if (!grdOpt->textMatrix(r, 0).isEmpty() && grdOpt->textMatrix(r, 1) != grdOpt->cellData(r, 1).toString())
            return true;
    return false;
}

void frmOption::cmdAdd_Click()
{
    trap(kOption, QStringLiteral("cmdAdd_Click"), [&] {
        // If either box is empty or holds only blanks, the click does nothing and tells nothing.
        if (txtDescription->text().trimmed().isEmpty() || txtContent->text().trimmed().isEmpty())
            return;
        if (const QString refused = RefusedOptionValue(txtDescription->text(), txtContent->text()); !refused.isEmpty()) {
            iMsg(refused, vbExclamation);
            return;
        }
        // The check takes a list, so the single new option is handed over as a list of one, just
        // as cmdUpdate_Click hands over its changed rows.
        if (const QString refused = RefusedOffsets({{txtDescription->text(), txtContent->text()}}); !refused.isEmpty()) {
            iMsg(refused, vbExclamation);
            return;
        }
        // Taken before the boxes are cleared, because the restart note at the end still needs the
        // key.
        const QString added = txtDescription->text();
        // An add that fails is told, the boxes keeping what was typed.
        if (!writeOrTell(kOption, QStringLiteral("cmdAdd_Click"), cmdAdd->text(), [&] {
                // Only the second button is asked about. With neither button chosen the option is
                // added as a system option.
                if (optSys[1]->isChecked())
                    AddOptionForEveryUser(txtDescription->text(), txtContent->text());
                else
                    AddSystemOption(txtDescription->text(), txtContent->text());
            }))
            return;
        // Reached only when the write succeeded. The boxes are emptied before loadAbsent, so that
        // m_add starts afresh and the text just added is not asked about on leaving.
        txtDescription->clear();
        txtContent->clear();
        m_add->loadAbsent();
        // The list is read again with the new row; values changed and not yet
        // updated are kept on show, still to be updated.
        QHash<QString, QString> pending;
        // Kept by key and not by row number, since the new option may shift the rows. A value read
        // as 10 and typed as 15 shows 10 after the reload and then 15 again, while its cell data
        // stays 10, so it still counts as changed. A kept key that is no longer in the list is
        // dropped.
        for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r)
            if (!grdOpt->textMatrix(r, 0).isEmpty() && grdOpt->textMatrix(r, 1) != grdOpt->cellData(r, 1).toString())
                pending.insert(grdOpt->textMatrix(r, 0), grdOpt->textMatrix(r, 1));
        Load_Options();
        for (int r = grdOpt->fixedRows(); r < grdOpt->rows(); ++r)
            if (const auto it = pending.constFind(grdOpt->textMatrix(r, 0)); it != pending.cend())
                grdOpt->setTextMatrix(r, 1, *it);
        // An option added takes effect as an updated one does (BADRES shows its
        // menu item once the screen closes), not at the next start.
        LoadOptions();
        showRestartNotes({{added, QString()}});
    });
}

// ----------------------------------------------------------------- frmOptions

frmOptions::frmOptions(QWidget* parent) : Screen(parent)
{
    setObjectName(kOptions);
    setWindowTitle(QStringLiteral("Quorvane --- System Options"));

    g = named(new FlexGrid(this), "g");
    g->setFormatString(QStringLiteral("<     |<Description|<Option|<Value|<Description|<Type|<Category|<Created By"));
    // The column of width 0 stays out of sight; showRow keeps the option's key in the text of a
    // hidden column and the row's OptionID in its cell data. resetGrid repeats this heading and
    // these widths, so a change here must be made there too.
    const int widths[colCount] = {300, 0, 2400, 2000, 3600, 1200, 2400, 1500};
    for (int c = 0; c < colCount; ++c)
        g->setColWidth(c, widths[c]);

    fraFilter = named(new QGroupBox(this), "fraFilter");
    cmbTypes = named(new DropDownCombo(fraFilter), "cmbTypes");
    cmbCategories = named(new DropDownCombo(fraFilter), "cmbCategories");
    auto* filter = new QGridLayout(fraFilter);
    filter->addWidget(new QLabel(QStringLiteral("Type"), fraFilter), 0, 0);
    filter->addWidget(cmbTypes, 0, 1);
    filter->addWidget(new QLabel(QStringLiteral("Category"), fraFilter), 0, 2);
    filter->addWidget(cmbCategories, 0, 3);

    txtDescription = named(new QPlainTextEdit(this), "txtDescription");
    txtDescription->setReadOnly(true);
    txtDescription->setMaximumHeight(70);
    // Both editors are children of the grid's viewport, so the rectangle cellRect gives can be
    // used directly as their geometry and they lie exactly over the cell.
    txtText = named(new QLineEdit(g->viewport()), "txtText");
    txtText->hide();
    txtText->installEventFilter(this);
    cmbCombo = named(new QComboBox(g->viewport()), "cmbCombo");
    cmbCombo->setEditable(true);
    cmbCombo->hide();
    cmdUpdate = named(new QPushButton(QStringLiteral("&Update"), this), "cmdUpdate");

    Frame1 = named(new QGroupBox(QStringLiteral("Add New Option"), this), "Frame1");
    txtOptionName = named(new QLineEdit(Frame1), "txtOptionName");
    txtOptionValue = named(new QLineEdit(Frame1), "txtOptionValue");
    txtOptionDetail = named(new QLineEdit(Frame1), "txtOptionDetail");
    cmbOptionType = named(new DropDownCombo(Frame1), "cmbOptionType");
    cmbOptionType->setEditable(true);
    cmbOptionCategory = named(new DropDownCombo(Frame1), "cmbOptionCategory");
    cmbOptionCategory->setEditable(true);
    txtOptionUsername = named(new QLineEdit(Frame1), "txtOptionUsername");
    txtOptionUsername->setReadOnly(true);
    cmdSave = named(new QPushButton(QStringLiteral("&Save"), Frame1), "cmdSave");
    auto* add = new QGridLayout(Frame1);
    const QList<QPair<const char*, QWidget*>> fields = {
        {"Option Name", txtOptionName}, {"Value", txtOptionValue},         {"Details", txtOptionDetail},
        {"Type", cmbOptionType},        {"Category", cmbOptionCategory},   {"Username", txtOptionUsername}};
    // Three fields stand side by side, each under its label. For the sixth, i = 5, the label row
    // is 5 / 3 * 2 = 2 and the column 5 % 3 = 2, so the box goes to row 3, column 2, with cmdSave
    // beside it in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        add->addWidget(new QLabel(QLatin1String(fields[i].first), Frame1), i / 3 * 2, i % 3);
        add->addWidget(fields[i].second, i / 3 * 2 + 1, i % 3);
    }
    add->addWidget(cmdSave, 3, 3);

    fraProgress = named(new QGroupBox(this), "fraProgress");
    pbProgress = named(new QProgressBar(fraProgress), "pbProgress");
    lblProgress = named(new QLabel(QStringLiteral("Fetching results ..."), fraProgress), "lblProgress");
    auto* progress = new QVBoxLayout(fraProgress);
    progress->addWidget(lblProgress);
    progress->addWidget(pbProgress);
    fraProgress->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    auto* main = new QVBoxLayout(this);
    main->addWidget(fraFilter);
    main->addWidget(g, 1);
    main->addWidget(fraProgress);
    main->addWidget(txtDescription);
    main->addLayout(buttons);
    main->addWidget(Frame1);
    resize(980, 640);

    // The lists of types and categories are read each time a combo box is opened, not when the
    // screen is built, so an option saved meanwhile can bring its new type or category into them.
    cmbTypes->onDropDown = [this] { cmbTypes_DropDown(); };
    cmbCategories->onDropDown = [this] { cmbCategories_DropDown(); };
    cmbOptionType->onDropDown = [this] {
        trap(kOptions, QStringLiteral("cmbOptionType_DropDown"), [&] {
            cmbOptionType->clear();
            cmbOptionType->addItems(OptionTypes());
        });
    };
    cmbOptionCategory->onDropDown = [this] {
        trap(kOptions, QStringLiteral("cmbOptionCategory_DropDown"), [&] {
            cmbOptionCategory->clear();
            cmbOptionCategory->addItems(OptionCategories());
        });
    };
    // Choosing a category is what reads the rows again. A type picked in cmbTypes has no handler
    // of its own here and takes effect with the next choice of a category.
    connect(cmbCategories, &QComboBox::activated, this, [this] { cmbCategories_Click(); });
    // The editor lies over one cell, so it has to be placed anew whenever the current cell changes
    // or the grid scrolls; otherwise it would stand over a cell it does not belong to.
    connect(g, &FlexGrid::clicked, this, [this] { LoadControls(); });
    connect(g, &FlexGrid::rowColChanged, this, [this] { LoadControls(); });
    connect(g, &FlexGrid::scrolled, this, [this] { LoadControls(); });
    // textEdited reports typing but not setText, so filling the editor in LoadControls does not
    // mark the cell as changed.
    connect(txtText, &QLineEdit::textEdited, this, [this](const QString& t) { copyEditorText(t); });
    connect(cmbCombo, &QComboBox::textActivated, this, [this](const QString& t) { copyEditorText(t); });
    // Unlike textEdited, this signal also comes when the program changes the text. The visibility
    // test keeps the clearing in hideEditors, which hides the box first, from emptying the cell.
    connect(cmbCombo, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (cmbCombo->isVisible())
            copyEditorText(t);
    });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    // Cells changed and not updated, and an option typed and not saved, are
    // asked about on every road off the screen (Escape, the close box): Yes
    // gives them up, No stays.
    m_add = new EditRecord(this, QStringLiteral("The option being added"));
    m_add->watch(txtOptionName, BoxRule::text(), QStringLiteral("Option Name"));
    m_add->watch(txtOptionValue, BoxRule::text(), QStringLiteral("Value"));
    m_add->watch(txtOptionDetail, BoxRule::text(), QStringLiteral("Details"));
    m_add->watch(cmbOptionType, BoxRule::text(), QStringLiteral("Type"));
    m_add->watch(cmbOptionCategory, BoxRule::text(), QStringLiteral("Category"));
    // The user name box is not watched, because it is read only and Form_Load fills it.
    m_add->loadAbsent();
    leaveGuard().watch(m_add);
    leaveGuard().watch(QStringLiteral("The option values"), [this] { return gridChanged(); },
                       [this] { dropGridChanges(); });
    leaveGuard().setDropQuestion(kDropQuestion);
}

// The fields must be set before showModal, because the first showing runs Form_Load, which reads
// the type and category from them. With EditDescription off, the details column gets no editor.
// The filter combos are hidden, not filled, and readRows counts an empty combo as filtering.
void frmOptions::ShowDocumentControlNumbers()
{
    auto& f = Screen::instance<frmOptions>();
    f.EditDescription = false;
    f.SelectedType = QStringLiteral("User");
    f.SelectedCategory = QStringLiteral("Document Control Numbers");
    f.fraFilter->hide();
    f.showModal();
}

// Loading waits for the first showing instead of happening in the constructor, so that a caller
// can set the type, category and editing switches in between.
void frmOptions::showEvent(QShowEvent* e)
{
    if (!m_loaded)
        Form_Load();
    Screen::showEvent(e);
}

void frmOptions::Form_Load()
{
    // Set before the work starts, so a load that fails is not tried again at the next showing.
    m_loaded = true;
    trap(kOptions, QStringLiteral("Form_Load"), [&] {
        g->setColWidth(colKey, 0);
        // Unless both a type and a category were given, the grid stays unfilled until the user
        // chooses a category in the filter.
        if (!SelectedType.isEmpty() && !SelectedCategory.isEmpty()) {
            setWindowTitle(QStringLiteral("Quorvane --- System Options --> ") + SelectedCategory);
            LoadAllOptions(SelectedType, SelectedCategory);
        }
        txtOptionUsername->setText(UserName);
        SetComboDropWidth(cmbTypes);
        SetComboDropWidth(cmbCategories);
    });
}

// Fills the grid with the rows of one filter, dropping whatever was typed; callers that must not
// lose edits ask beforehand. The editors are hidden first, since they belong to cells about to
// disappear.
void frmOptions::LoadAllOptions(const QString& type, const QString& category)
{
    hideEditors();
    fraProgress->hide();
    const bool ok = trap(kOptions, QStringLiteral("LoadAllOptions"), [&] {
        resetGrid();
        const QList<db::Row> rows = readRows(type, category);
        if (rows.isEmpty())
            return;
        // The grid is hidden while rows are added and shown again when done. An empty result
        // returns before this point, leaving the blank row from resetGrid on show.
        g->hide();
        fraProgress->show();
        // The bar runs to one more than the number of rows and starts at 1. With 3 rows the
        // maximum is 4, and the label reads 50, 75 and 100 percent as they are added.
        pbProgress->setRange(0, int(rows.size()) + 1);
        pbProgress->setValue(1);
        lblProgress->setText(QStringLiteral("Fetching results ... (0%)"));
        for (const db::Row& r : rows) {
            g->addItem(QString());
            showRow(g->rows() - 1, r);
            pbProgress->setValue(pbProgress->value() + 1);
            lblProgress->setText(QStringLiteral("Fetching results ... (%1 %)")
                                     .arg(100 * pbProgress->value() / pbProgress->maximum()));
            // The loop does not go back to the event loop, so the label has to be repainted at
            // once to show its progress.
            lblProgress->repaint();
        }
        fraProgress->hide();
        g->show();
        // The rows were added behind the blank row that resetGrid leaves at position 1, so that
        // one is taken out. A single stored row makes three rows with the heading, and two remain.
        if (g->rows() > 2)
            g->removeItem(1);
    });
    // An error part way through leaves the grid hidden and the progress box open; both are put
    // right here, outside the trap.
    if (!ok) {
        fraProgress->hide();
        g->show();
    }
}

// A filter is off only while its combo shows its "All" line. An empty combo counts as filtering,
// so when the filters were never opened the type and category passed in both apply.
QList<db::Row> frmOptions::readRows(const QString& type, const QString& category) const
{
    const bool byType = cmbTypes->currentText() != QLatin1String("All Types");
    const bool byCategory = cmbCategories->currentText() != QLatin1String("All Categories");
    return ReadOptionsFiltered(byType, type, byCategory, category);
}

// Leaves exactly two rows, the heading and one blank row. LoadAllOptions and retakeStored rely on
// this: they add their rows behind the blank one and then remove it.
void frmOptions::resetGrid()
{
    g->setRows(2);
    g->clear();
    g->setFormatString(QStringLiteral("<     |<Description|<Option|<Value|<Description|<Type|<Category|<Created By"));
    const int widths[colCount] = {300, 0, 2400, 2000, 3600, 1200, 2400, 1500};
    for (int c = 0; c < colCount; ++c)
        g->setColWidth(c, widths[c]);
    g->update();
}

// Row n must exist already. The OptionID kept on colKey also tells a filled row from the blank
// one, because retakeStored skips rows where that cell data is null.
void frmOptions::showRow(int n, const db::Row& r)
{
    g->setTextMatrix(n, colKey, r[QStringLiteral("Description")].toString());
    g->setCellData(n, colKey, r[QStringLiteral("OptionID")].toLongLong()); // the row an edit writes to
    g->setTextMatrix(n, colOption, r[QStringLiteral("OptionName")].toString());
    // Each edited column keeps the value read: what changed is found
    // against it, and an update writes over it.
    for (const auto& [col, column] : editedColumns()) {
        g->setTextMatrix(n, col, r[column].toString());
        g->setCellData(n, col, r[column].value());
    }
    g->setTextMatrix(n, colUser, r[QStringLiteral("UserName")].toString());
}

// Called when an update finds a row changed elsewhere. It copies the present grid into the input,
// reads the stored rows with the same filter, lets RetakeRows match the two by OptionID and builds
// the grid anew from the outcome.
void frmOptions::retakeStored()
{
    hideEditors();
    trap(kOptions, QStringLiteral("retakeStored"), [&] {
        // Lays a stored row out by grid column, so that it can be compared cell by cell with the
        // texts of the grid. The mark column stays empty.
        const auto cellsOf = [](const db::Row& r) {
            QStringList cells(colCount);
            cells[colKey] = r[QStringLiteral("Description")].toString();
            cells[colOption] = r[QStringLiteral("OptionName")].toString();
            for (const auto& [col, column] : editedColumns())
                cells[col] = r[column].toString();
            cells[colUser] = r[QStringLiteral("UserName")].toString();
            return cells;
        };
        RetakeInput in;
        QList<int> gridRows; // the grid row of each row handed over
        for (int r = g->fixedRows(); r < g->rows(); ++r) {
            if (g->cellData(r, colKey).isNull())
                continue; // the blank row of an empty list
            QStringList cells;
            for (int c = 0; c < colCount; ++c)
                cells.append(g->textMatrix(r, c));
            in.grid.append({cells, int(in.loadedIds.size())});
            in.loadedIds.append(QString::number(g->cellData(r, colKey).toLongLong()));
            gridRows.append(r);
        }
        const QList<db::Row> stored = readRows(SelectedType, SelectedCategory);
        for (const db::Row& r : stored) {
            in.storedCells.append(cellsOf(r));
            in.storedIds.append(QString::number(r[QStringLiteral("OptionID")].toLongLong()));
        }
        // The index i counts the rows handed over, which need not be grid rows: with one heading
        // row, i = 0 is grid row 1. gridRows translates it. Columns outside editedColumns never
        // count as typed.
        in.typed = [&](int i, int c) {
            for (const auto& [col, column] : editedColumns())
                if (col == c)
                    return g->textMatrix(gridRows[i], c) != g->cellData(gridRows[i], c).toString();
            return false;
        };
        // Must run before resetGrid, because in.typed looks into the live grid and would find
        // nothing typed once it is emptied.
        const QList<RetakenRow> rows = RetakeRows(in);
        resetGrid();
        for (const RetakenRow& row : rows) {
            // A row changed here and removed elsewhere has no row an Update
            // could write: it goes.
            if (row.stored < 0)
                continue;
            g->addItem(QString());
            const int n = g->rows() - 1;
            showRow(n, stored[row.stored]);
            // A cell that differs from the stored row carries typed text and is marked again. Say
            // a value was read as 10, typed as 15 and stored elsewhere as 12: the cell shows 15,
            // but showRow has set its cell data to 12, so the next update writes 15 over 12.
            for (const auto& [col, column] : editedColumns())
                if (row.cells.value(col) != in.storedCells[row.stored][col]) {
                    g->setTextMatrix(n, col, row.cells.value(col));
                    g->setCellForeColor(n, col, QColor(255, 0, 0));
                    g->setTextMatrix(n, colMark, QStringLiteral("*"));
                }
        }
        if (g->rows() > 2)
            g->removeItem(1);
    });
}

// Hiding comes before clearing, so that the combo's change signal finds it invisible and leaves
// the cell alone. The row and column of -1 mean that no editor is open, and copyEditorText then
// does nothing. No text is lost, as it was copied to the grid while being typed.
void frmOptions::hideEditors()
{
    txtText->hide();
    txtText->clear();
    cmbCombo->hide();
    cmbCombo->clear();
    m_editRow = m_editCol = -1;
}

// Closes any open editor and opens the one that fits the current cell, if its column may be
// edited. The box below the grid shows the details of the row whichever column is current, which
// helps where the cell is too narrow for them.
void frmOptions::LoadControls()
{
    trap(kOptions, QStringLiteral("LoadControls"), [&] {
        hideEditors();
        const int r = g->row(), c = g->col();
        if (r < g->fixedRows() || r >= g->rows())
            return;
        txtDescription->setPlainText(g->textMatrix(r, colDetails));
        const QRect cell = g->cellRect(r, c);
        // A cell with no visible area gets no editor.
        if (cell.isEmpty())
            return;
        auto showText = [&](int maxLength) {
            m_editRow = r;
            m_editCol = c;
            // The cell is shown whole, however long its stored value; only
            // typing keeps within the column's length.
            if (const QValidator* v = txtText->validator()) {
                // QLineEdit does not delete a validator it lets go of, so the one of the previous
                // cell is detached first and then deleted; otherwise one could be left behind for
                // each cell opened.
                txtText->setValidator(nullptr);
                delete v;
            }
            LimitTyping(txtText, maxLength);
            txtText->setGeometry(cell);
            txtText->setText(g->textMatrix(r, c));
            txtText->show();
            txtText->selectAll();
            txtText->setFocus();
        };
        auto showCombo = [&](const QStringList& items) {
            // Adding items and setting the text would send change signals; they are blocked so
            // that filling the box does not pass for a choice by the user.
            cmbCombo->blockSignals(true);
            cmbCombo->addItems(items);
            cmbCombo->setCurrentText(g->textMatrix(r, c));
            cmbCombo->blockSignals(false);
            m_editRow = r;
            m_editCol = c;
            cmbCombo->setGeometry(cell.x(), cell.y(), cell.width(), cmbCombo->sizeHint().height());
            cmbCombo->show();
            cmbCombo->lineEdit()->selectAll();
            cmbCombo->setFocus();
        };
        // Values can be edited whenever the grid is on show; details, type and category only when
        // their switch is on. The remaining columns, among them the option name and the user, get
        // no editor.
        if (c == colValue)
            showText(50);
        else if (c == colDetails && EditDescription)
            showText(1000);
        else if (c == colType && EditType)
            showCombo(OptionTypes());
        else if (c == colCategory && EditCategory)
            showCombo(OptionCategories());
    });
}

// Each change in an editor goes into the grid at once, so closing an editor needs no step to save
// it. The red text and the star are only signs for the user: a cell typed back to its value as
// read keeps them, but rowChanged no longer counts it and it is not written.
void frmOptions::copyEditorText(const QString& text)
{
    if (m_editRow < g->fixedRows() || m_editRow >= g->rows() || m_editCol < 0)
        return;
    g->setTextMatrix(m_editRow, m_editCol, text);
    g->setCellForeColor(m_editRow, m_editCol, QColor(255, 0, 0));
    g->setTextMatrix(m_editRow, colMark, QStringLiteral("*"));
}

// Installed on the text editor only, so the combo keeps its own arrow keys. Up and Down reopen the
// editor in the same column of the next row; at the first or last row they are swallowed and the
// editor stays. Left and Right are swallowed too, and Return closes the editor and moves to
// Update.
bool frmOptions::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtText && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        switch (key) {
        case Qt::Key_Up:
            if (g->row() > g->fixedRows()) {
                hideEditors();
                g->setRow(g->row() - 1);
                LoadControls();
            }
            return true;
        case Qt::Key_Down:
            if (g->row() < g->rows() - 1) {
                hideEditors();
                g->setRow(g->row() + 1);
                LoadControls();
            }
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            hideEditors();
            cmdUpdate->setFocus();
            return true;
        default:
            break;
        }
    }
    return Screen::eventFilter(o, e);
}

void frmOptions::cmbTypes_DropDown()
{
    trap(kOptions, QStringLiteral("cmbTypes_DropDown"), [&] {
        // Adding to an emptied combo box makes the first line current, so opening the list turns
        // its text to "All Types", which readRows takes as no filter by type.
        cmbTypes->clear();
        cmbTypes->addItem(QStringLiteral("All Types"));
        cmbTypes->addItems(OptionTypes());
        SelectedType = cmbTypes->currentText();
    });
}

void frmOptions::cmbCategories_DropDown()
{
    trap(kOptions, QStringLiteral("cmbCategories_DropDown"), [&] {
        cmbCategories->clear();
        cmbCategories->addItem(QStringLiteral("All Categories"));
        cmbCategories->addItems(OptionCategories());
    });
}

void frmOptions::cmbCategories_Click()
{
    trap(kOptions, QStringLiteral("cmbCategories_Click"), [&] {
        // The type combo stays empty until its list has been opened once, as its items are filled
        // in only then.
        if (cmbTypes->currentText().isEmpty()) {
            iMsg(QStringLiteral("Please select option type first"), vbInformation);
            cmbTypes->setFocus();
            return;
        }
        if (cmbCategories->currentText().isEmpty())
            return;
        // Another filter reads the rows again: edits not yet updated are asked about.
        if (gridChanged() && !leaveWithoutSaving()) {
            cmbTypes->setCurrentText(SelectedType);
            cmbCategories->setCurrentText(SelectedCategory);
            return;
        }
        // Kept in the members because cmdUpdate_Click and retakeStored later read the rows again
        // with the same type and category.
        SelectedType = cmbTypes->currentText();
        SelectedCategory = cmbCategories->currentText();
        LoadAllOptions(SelectedType, SelectedCategory);
    });
}

// Compares as text. A null QVariant gives empty text, so an untouched null column shown as empty
// is no change, and neither is the blank row of an empty list.
bool frmOptions::rowChanged(int r) const
{
    for (const auto& [col, column] : editedColumns())
        if (g->textMatrix(r, col) != g->cellData(r, col).toString())
            return true;
    return false;
}

bool frmOptions::gridChanged() const
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (rowChanged(r))
            return true;
    return false;
}

// Restores all edited columns of a changed row, which does no harm to cells that were not touched.
// The editors close first, so that none is left showing a text the grid has given up.
void frmOptions::dropGridChanges()
{
    hideEditors();
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (rowChanged(r)) {
            for (const auto& [col, column] : editedColumns()) {
                g->setTextMatrix(r, col, g->cellData(r, col).toString());
                g->setCellForeColor(r, col, QColor(0, 0, 0));
            }
            g->setTextMatrix(r, colMark, QString());
        }
}

// All changed rows are collected and checked before the one call that writes them. A refused value
// leaves the typed cells in place to be corrected, whereas refused offsets read the stored rows
// again and drop the typed ones.
void frmOptions::cmdUpdate_Click()
{
    trap(kOptions, QStringLiteral("cmdUpdate_Click"), [&] {
        hideEditors();
        QList<OptionLine> changed;
        try {
            QList<int> rows;
            for (int r = g->fixedRows(); r < g->rows(); ++r)
                if (rowChanged(r))
                    rows.append(r);
            for (int r : rows) {
                const QString refused = RefusedOptionValue(g->textMatrix(r, colKey), g->textMatrix(r, colValue));
                if (!refused.isEmpty()) {
                    iMsg(refused, vbExclamation);
                    return;
                }
                changed.append({g->textMatrix(r, colKey), g->textMatrix(r, colValue)});
            }
            if (const QString refused = RefusedOffsets(changed); !refused.isEmpty()) {
                iMsg(refused, vbExclamation);
                // Nothing was saved: the grid shows what is stored.
                LoadAllOptions(SelectedType, SelectedCategory);
                return;
            }
            // Each edited row is written to the row it shows, not to every row of
            // its key (the same key may be listed for several users), and only
            // the cells changed, over the values read.
            QList<OptionRowEdit> edits;
            for (int r : rows) {
                const QString key = g->textMatrix(r, colKey);
                // The last member is the row's place in the list counted from 1: the first row
                // below the heading has r equal to fixedRows and gets 1.
                OptionRowEdit e{g->cellData(r, colKey).toLongLong(), key, {}, r - g->fixedRows() + 1};
                for (const auto& [col, column] : editedColumns()) {
                    const QString shown = g->textMatrix(r, col);
                    if (shown == g->cellData(r, col).toString())
                        continue;
                    // TypedOptionValue is applied first and StoredOptionValue to its result, the
                    // same pair cmdSave_Click uses, so a value takes the same form whether it is
                    // edited or added. The other columns are written as shown.
                    const QVariant now = col == colValue ? QVariant(StoredOptionValue(key, TypedOptionValue(key, shown)))
                                                         : QVariant(shown);
                    // The old value goes along as the QVariant read, not as the text on show, so a
                    // null stays distinct from an empty text when the stored row is compared.
                    e.changes.append({column, g->cellData(r, col), now});
                }
                edits.append(e);
            }
            UpdateOptionRows(edits, UserName);
            for (int r : rows)
                g->setCellForeColor(r, colMark, QColor(0, 0, 0));
        } catch (const db::ChangedElsewhere& e) {
            // A row changed or removed at another workstation is not written
            // over: nothing is stored, and the grid shows the rows as stored
            // now with the cells typed on top, so that a second Update writes
            // them knowingly.
            iMsg(ChangedElsewhereText(QStringLiteral("option list"), {}, e.columns()), vbExclamation);
            retakeStored();
            return;
        } catch (const Error& e) {
            // The grid is not read again here, so the typed cells stay and another Update can try
            // them once more.
            LogError(kOptions, QStringLiteral("cmdUpdate_Click"), e.line(), e.description(), e.sql());
            iMsg(kNotSaved, vbExclamation);
            return;
        }
        // Reading again gives the rows fresh cell data and clears the stars, so the next change is
        // measured against what has just been stored.
        LoadAllOptions(SelectedType, SelectedCategory);
        showRestartNotes(changed);
    });
}

// Runs the same two checks as an update before saving, and each refusal leaves the boxes as typed.
// Success is told by the return value: false brings a message, and takeState is not reached, so
// the text still counts as unsaved on leaving.
void frmOptions::cmdSave_Click()
{
    trap(kOptions, QStringLiteral("cmdSave_Click"), [&] {
        const QString key = txtOptionName->text();
        // A row without a name is no option: nothing reads it, and a second
        // one would be written over it.
        if (key.trimmed().isEmpty()) {
            iMsg(QStringLiteral("Enter the option's name."), vbExclamation);
            txtOptionName->setFocus();
            return;
        }
        if (const QString refused = RefusedOptionValue(key, txtOptionValue->text()); !refused.isEmpty()) {
            iMsg(refused, vbExclamation);
            return;
        }
        if (const QString refused = RefusedOffsets({{key, txtOptionValue->text()}}); !refused.isEmpty()) {
            iMsg(refused, vbExclamation);
            return;
        }
        if (SaveOptionSettingFull(key, StoredOptionValue(key, TypedOptionValue(key, txtOptionValue->text())),
                                  txtOptionDetail->text(), cmbOptionCategory->currentText(),
                                  cmbOptionType->currentText(), 0)) {
            // What was added is no longer work to ask about on leaving.
            m_add->takeState();
            showRestartNotes({{key, QString()}});
        } else
            iMsg(QStringLiteral("The option could not be saved."), vbExclamation);
    });
}

} // namespace qv

#include "moc_OptionScreens.cpp"
