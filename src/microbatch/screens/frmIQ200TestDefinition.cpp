/*
 * Edits a table of analyser test definitions in memory and writes it back only on Save. FillGrid
 * loads the stored definitions into m_loaded and their cells into m_rows, where each row ends in a
 * hidden cell that ties it to its loaded definition. Adding, sorting and double-click editing
 * change m_rows alone, and showGrid then redraws the grid from it. listed() turns m_rows into the
 * form in which listChanged, the duplicate checks and bsave_Click compare it with m_loaded. So
 * m_rows and m_loaded must be loaded together: a row's hidden cell means nothing against another
 * load.
 */
#include "microbatch/screens/frmIQ200TestDefinition.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmIQ200TestDefinitionFile {
const QString Module = QStringLiteral("frmIQ200TestDefinition");
// Thirteen columns parted by '|'. Their order is also the order of the cells that cmdAdd_Click
// builds and of the prompts in grdEnd_DblClick, so a column moved here must move there too.
const QString Heading = QStringLiteral(
    "<Test Code |< Host Code |< Sampe Type  |< Long Name                 |< Short Name |< Print Priority |< DP    "
    "|< Units    |< Category  |< Printable |< Known to Anayser |< In Use |< Analyser Name     ");
// Columns 9 to 11 hold the Yes/No switches, which a double click flips instead of asking for text.
constexpr int FirstSwitch = 9;
constexpr int LastSwitch = 11;
constexpr int ColAnalyser = 12;
// Shown is a count and Origin an index, hence the same number: cells 0 to 12 are shown, and cell
// 13, the fourteenth, is the hidden one.
constexpr int Shown = 13;
constexpr int Origin = 13;

// grdEnd_DblClick compares cells with exactly "Yes", so the spelling here and there must stay the
// same.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QLineEdit* box(QWidget* parent, const char* name, int length)
{
    // The length is kept as a property as well, because the constructor reads it back to give the
    // edit record the same limit as the typing.
    auto* t = named(new QLineEdit(parent), QLatin1String(name));
    LimitTyping(t, length);
    t->setProperty("qvWidth", length);
    return t;
}

// The first entry of that text, ignoring case; -1 when there is none.
int indexOfText(const QComboBox* c, const QString& text)
{
    // The comparison is done by hand because QComboBox::findText heeds case by default. The -1 can
    // go straight to setCurrentIndex, where it means no choice.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace frmIQ200TestDefinitionFile

frmIQ200TestDefinition::frmIQ200TestDefinition(QWidget* parent) : Screen(parent)
{
    using namespace frmIQ200TestDefinitionFile;
    grdEnd = named(new FlexGrid(this), QStringLiteral("grdEnd"));
    grdEnd->setFixedCols(0);
    grdEnd->setCols(13);
    grdEnd->setFormatString(Heading);
    grdEnd->setMinimumSize(1180, 360);

    auto* fraAdd = new QGroupBox(this);
    tcode = box(fraAdd, "tcode", 10);
    txtHost = box(fraAdd, "txtHost", 10);
    tLongName = box(fraAdd, "tLongName", 40);
    tShortName = box(fraAdd, "tShortName", 6);
    txtPrintPriority = box(fraAdd, "txtPrintPriority", 6);
    txtDP = box(fraAdd, "txtDP", 6);
    txtAnalyserName = box(fraAdd, "txtAnalyserName", 10);
    cSampleType = named(new QComboBox(fraAdd), QStringLiteral("cSampleType"));
    cunits = named(new QComboBox(fraAdd), QStringLiteral("cunits"));
    cCat = named(new QComboBox(fraAdd), QStringLiteral("cCat"));
    for (QComboBox* c : {cSampleType, cunits, cCat})
        c->setMinimumContentsLength(12);
    chkPrintAble = named(new QCheckBox(QStringLiteral("Printable"), fraAdd), QStringLiteral("chkPrintAble"));
    chkKnownToAnalyser =
        named(new QCheckBox(QStringLiteral("Known to Analyser"), fraAdd), QStringLiteral("chkKnownToAnalyser"));
    chkInUse = named(new QCheckBox(QStringLiteral("In Use"), fraAdd), QStringLiteral("chkInUse"));
    cmdAdd = named(new QPushButton(QStringLiteral("Add"), fraAdd), QStringLiteral("cmdAdd"));

    auto* entries = new QGridLayout(fraAdd);
    // Each caption and its box take two layout columns: place(1, 3, ...) puts the label in column
    // 6 and the box in column 7.
    const auto place = [&](int row, int col, const QString& caption, QWidget* w) {
        entries->addWidget(new QLabel(caption, fraAdd), row, col * 2);
        entries->addWidget(w, row, col * 2 + 1);
    };
    place(0, 0, QStringLiteral("Code"), tcode);
    place(0, 1, QStringLiteral("Host Code"), txtHost);
    place(0, 2, QStringLiteral("SampleType"), cSampleType);
    place(0, 3, QStringLiteral("Long Name"), tLongName);
    place(1, 0, QStringLiteral("Short Name"), tShortName);
    place(1, 1, QStringLiteral("Print Priority"), txtPrintPriority);
    place(1, 2, QStringLiteral("DP"), txtDP);
    place(1, 3, QStringLiteral("Units"), cunits);
    place(2, 0, QStringLiteral("Category"), cCat);
    place(2, 1, QStringLiteral("Analyser Name"), txtAnalyserName);
    auto* switches = new QHBoxLayout;
    switches->addWidget(chkPrintAble);
    switches->addWidget(chkKnownToAnalyser);
    switches->addWidget(chkInUse);
    switches->addStretch();
    switches->addWidget(cmdAdd);
    entries->addLayout(switches, 2, 4, 1, 4);

    bsave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("bsave"));
    bsave->setDefault(true);
    bcancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("bcancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bsave);
    buttons->addWidget(bcancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(grdEnd, 1);
    main->addWidget(fraAdd);
    main->addLayout(buttons);
    setCancelButton(bcancel);

    // Needed for eventFilter to see the category box's keys before the box does.
    cCat->installEventFilter(this);
    // A definition typed and not added is work the roads off the screen ask
    // about, as the grid's changes are; Yes gives them up, No stays.
    m_addBoxes = new EditRecord(this, QStringLiteral("the definition being added"));
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {tcode, "Code"},           {txtHost, "Host Code"}, {tLongName, "Long Name"},        {tShortName, "Short Name"},
        {txtPrintPriority, "Print Priority"}, {txtDP, "DP"}, {txtAnalyserName, "Analyser Name"}};
    // The record watches the seven text boxes, each under the name the user knows it by and with
    // the length box() stored.
    for (const auto& [b, label] : boxes)
        m_addBoxes->watch(b, BoxRule::text(b->property("qvWidth").toInt()), QLatin1String(label));
    m_addBoxes->loadAbsent();
    leaveGuard().watch(m_addBoxes);
    // The grid's edits are watched apart from the entry boxes: listChanged tells whether there are
    // any, and FillGrid gives them up by loading the stored definitions again.
    leaveGuard().watch(QStringLiteral("the definitions"), [this] { return listChanged(); }, [this] { FillGrid(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    connect(cmdAdd, &QPushButton::clicked, this, &frmIQ200TestDefinition::cmdAdd_Click);
    connect(grdEnd, &FlexGrid::doubleClicked, this, &frmIQ200TestDefinition::grdEnd_DblClick);
    connect(bsave, &QPushButton::clicked, this, &frmIQ200TestDefinition::bsave_Click);
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });

    FillLists();
    FillGrid();
}

// The caption is put together at showing time because Department is a public field that can only
// be set once the constructor has run.
void frmIQ200TestDefinition::showEvent(QShowEvent* e)
{
    setWindowTitle(QStringLiteral("Quorvane - Add ") + Department + QStringLiteral(" Test"));
    Screen::showEvent(e);
}

bool frmIQ200TestDefinition::eventFilter(QObject* watched, QEvent* e)
{
    // The category is chosen from the list only: a typed key picks nothing.
    if (watched == cCat && e->type() == QEvent::KeyPress) {
        // Only printable text is swallowed. A typed "D" stops here, while an arrow key has no text
        // and Enter gives a control character, so both still reach the box.
        const QString typed = static_cast<QKeyEvent*>(e)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint())
            return true;
    }
    return Screen::eventFilter(watched, e);
}

void frmIQ200TestDefinition::FillLists()
{
    trap(frmIQ200TestDefinitionFile::Module, QStringLiteral("FillLists"), [&] {
        using frmIQ200TestDefinitionFile::indexOfText;
        // Kept in a member because cmdAdd_Click later needs it to turn the chosen sample type's
        // text back into its code.
        m_choices = LoadIQ200DefinitionChoices();
        cSampleType->clear();
        for (const auto& st : m_choices.sampleTypes)
            cSampleType->addItem(st.second);
        cunits->clear();
        cunits->addItems(m_choices.units);
        // Filling an empty combo box selects its first entry. Taking that back leaves the units
        // unset, so that cmdAdd_Click can ask about a missing unit.
        cunits->setCurrentIndex(-1);
        cCat->clear();
        cCat->addItems(m_choices.categories);
        // Should the list have no such entry, indexOfText gives -1 and nothing is chosen; Add then
        // asks for the sample type.
        cSampleType->setCurrentIndex(indexOfText(cSampleType, QStringLiteral("SERUM")));
        cCat->setCurrentIndex(indexOfText(cCat, QStringLiteral("DEFAULT")));
    });
}

// Loads the stored definitions afresh, which drops every edit in m_rows that was not saved.
void frmIQ200TestDefinition::FillGrid()
{
    trap(frmIQ200TestDefinitionFile::Module, QStringLiteral("FillGrid"), [&] {
        QList<QStringList> rows;
        const QList<IQ200TestDefinition> defs = LoadIQ200TestDefinitions(&m_loaded);
        // The position in the load becomes the hidden fourteenth cell: the first definition
        // carries "0", the second "1". It travels with the row through a sort, so the row can
        // still be matched with what was loaded.
        for (int i = 0; i < defs.size(); ++i)
            rows.append(IQ200DefinitionCells(defs[i]) << QString::number(i));
        m_rows.load(rows);
        showGrid(-1);
    });
}

// Redraws the grid from m_rows without the hidden cell. The argument counts data rows from 0, and
// -1 selects none.
void frmIQ200TestDefinition::showGrid(int current)
{
    QList<QStringList> shown;
    for (const QStringList& r : m_rows.rows())
        shown.append(r.mid(0, frmIQ200TestDefinitionFile::Shown));
    ShowListRows(grdEnd, shown, -1);
    // The heading is grid row 0, so data row 0 is selected as grid row 1. The bound keeps out a
    // row the grid does not have.
    if (current >= 0 && current + 1 < grdEnd->rows())
        grdEnd->setRow(current + 1);
}

QList<ListedRow> frmIQ200TestDefinition::listed() const
{
    QList<ListedRow> out;
    // value() gives an empty text where a row has no hidden cell, the same mark that an added
    // definition carries.
    for (const QStringList& r : m_rows.rows())
        out.append(ListedRow{r.mid(0, frmIQ200TestDefinitionFile::Shown), r.value(frmIQ200TestDefinitionFile::Origin)});
    return out;
}

// Works out the same edits that bsave_Click would write and stops at the first real change, so the
// question on leaving and Save agree on what is unsaved.
bool frmIQ200TestDefinition::listChanged() const
{
    for (const db::RowEdit& e : IQ200DefinitionEdits(m_loaded, listed()))
        if (e.changed())
            return true;
    return false;
}

// Empties the combo boxes too, without going back to the SERUM and DEFAULT that FillLists chose,
// so the sample type must be picked again for the next definition.
void frmIQ200TestDefinition::clearEntries()
{
    for (QLineEdit* t : {tcode, txtHost, tLongName, tShortName, txtPrintPriority, txtDP, txtAnalyserName})
        t->clear();
    for (QComboBox* c : {cSampleType, cunits, cCat})
        c->setCurrentIndex(-1);
    for (QCheckBox* c : {chkPrintAble, chkKnownToAnalyser, chkInUse})
        c->setChecked(false);
    // Done after the boxes are emptied, so that the blank boxes are the new starting point and do
    // not count as typed work.
    m_addBoxes->loadAbsent();
}

// Puts the typed definition into m_rows only; the table is not touched until Save. Category and
// analyser name may stay empty, and missing units need a Yes.
void frmIQ200TestDefinition::cmdAdd_Click()
{
    trap(frmIQ200TestDefinitionFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        using frmIQ200TestDefinitionFile::yesNo;
        const std::pair<QString, QString> required[] = {
            {tcode->text(), QStringLiteral("Enter Code.")},
            {txtHost->text(), QStringLiteral("Enter Host Code.")},
            {cSampleType->currentText(), QStringLiteral("SELECT Sample Type.")},
            {tLongName->text(), QStringLiteral("Enter Long Name.")},
            {tShortName->text(), QStringLiteral("Enter Short Name.")},
            {txtPrintPriority->text(), QStringLiteral("Enter Print Priority.")},
            {txtDP->text(), QStringLiteral("Enter DP.")}};
        // Checked in the order listed, stopping at the first empty entry, so the user gets one
        // message at a time. Blanks alone count as empty.
        for (const auto& [text, message] : required)
            if (text.trimmed().isEmpty()) {
                iMsg(message, vbCritical + vbOKOnly, QStringLiteral("Quorvane"));
                return;
            }
        if (cunits->currentText().trimmed().isEmpty() &&
            iMsg(QStringLiteral("No Units Selected.\nIs this correct?"), vbQuestion + vbYesNo,
                 QStringLiteral("Quorvane")) != vbYes)
            return;
        // The cells follow the heading's order, with the sample type stored as its code, not its
        // text. The empty last cell marks a definition that was not loaded; without it the row
        // would fall short of the fourteen cells m_rows is made for.
        const QStringList row{tcode->text(),
                              txtHost->text().trimmed(),
                              m_choices.sampleTypeCode(cSampleType->currentText()),
                              tLongName->text().trimmed(),
                              tShortName->text().trimmed(),
                              txtPrintPriority->text().trimmed(),
                              txtDP->text().trimmed(),
                              cunits->currentText().trimmed(),
                              cCat->currentText().trimmed(),
                              yesNo(chkPrintAble->isChecked()),
                              yesNo(chkKnownToAnalyser->isChecked()),
                              yesNo(chkInUse->isChecked()),
                              txtAnalyserName->text(),
                              QString()};
        // A definition listed already would find its twin at Save and refuse
        // the list for ever: the user is told now and keeps the entries.
        if (const QString listed = IQ200DefinitionAddRefusal(m_loaded, this->listed(), row.mid(0, frmIQ200TestDefinitionFile::Shown));
            !listed.isEmpty()) {
            iMsg(listed, vbExclamation);
            return;
        }
        // An empty list starts from no rows at all, so that nothing m_rows may hold in that state
        // ends up in front of the new definition.
        QList<QStringList> rows = m_rows.isEmptyList() ? QList<QStringList>{} : m_rows.rows();
        rows.append(row);
        m_rows.load(rows);
        clearEntries();
        showGrid(-1);
    });
}

// A double click on the heading sorts by that column, on a switch flips it, and on another cell
// asks for a new text. Only m_rows changes.
void frmIQ200TestDefinition::grdEnd_DblClick()
{
    trap(frmIQ200TestDefinitionFile::Module, QStringLiteral("grdEnd_DblClick"), [&] {
        using namespace frmIQ200TestDefinitionFile;
        const int r = grdEnd->mouseRow();
        const int c = grdEnd->mouseCol();
        if (r < 0 || c < 0)
            return;
        if (r == 0) {
            m_rows.sortBy(c);
            showGrid(-1);
            return;
        }
        // Takes off the heading row: grid row 3 is data row 2. A grid row beyond the definitions
        // has nothing to edit.
        const int i = r - 1;
        if (i >= m_rows.count())
            return;
        if (c >= FirstSwitch && c <= LastSwitch) {
            // Whatever is not exactly "Yes", an empty cell included, turns into "Yes".
            m_rows.setCell(i, c, yesNo(m_rows.cell(i, c) != QLatin1String("Yes")));
        } else {
            // Indexed by column 0 to 8. Columns 9 to 11 went the other way above and column 12 has
            // its own prompt, so a new column needs its place here or the index runs past the end.
            static const QString prompts[] = {
                QStringLiteral("Enter Test Code "),  QStringLiteral("Enter Host Code "),
                QStringLiteral("Enter Sample Type "), QStringLiteral("Enter Long Name "),
                QStringLiteral("Enter Short Name "), QStringLiteral("Enter Print Priority Val "),
                QStringLiteral("Enter DP "),          QStringLiteral("Enter Units "),
                QStringLiteral("Enter Category ")};
            const QString prompt = c == ColAnalyser ? QStringLiteral("Enter Analyser Name ") : prompts[c];
            const std::optional<QString> answer = iBOXOrCancel(prompt, QStringLiteral("Quorvane"), m_rows.cell(i, c));
            // Cancel keeps the cell; an empty "O. K." empties it.
            if (answer)
                m_rows.setCell(i, c, *answer);
        }
        // Redrawn with the edited row selected, so the user keeps their place.
        showGrid(i);
    });
}

void frmIQ200TestDefinition::bsave_Click()
{
    // Only the definitions changed or added are written, each over what was
    // loaded, all or nothing; one changed at another workstation meanwhile
    // refuses the save in one sentence, and the grid shows the definitions as
    // stored now with the user's edits on top, for a second Save.
    bool changedElsewhere = false;
    const bool saved = trap(frmIQ200TestDefinitionFile::Module, QStringLiteral("bsave_Click"), [&] {
        // Cell edits are not checked for duplicates when made, so the whole list is checked here
        // before anything is written.
        if (const QString repeated = IQ200DefinitionsRepeated(m_loaded, listed()); !repeated.isEmpty()) {
            iMsg(repeated, vbExclamation); // the grid keeps its rows for mending
            return;
        }
        try {
            SaveListedEdits(IQ200DefinitionEdits(m_loaded, listed()));
        } catch (const db::ChangedElsewhere& e) {
            // Set before anything else in the handler: if reading the definitions again fails too,
            // trap returns false, and this flag keeps a second message from following the first.
            changedElsewhere = true;
            iMsg(ChangedElsewhereText(QStringLiteral("list of test definitions"), QString(), e.columns()), vbExclamation);
            // listed() is read while m_rows still holds the user's edits; load() then replaces
            // them with the merged rows.
            m_rows.load(ListedGridRows(RetakeIQ200TestDefinitions(m_loaded, listed())));
            showGrid(-1);
            return;
        }
        // Loading again makes the stored state the new base for comparison and gives added
        // definitions their hidden cell, so a second Save does not add them twice.
        FillGrid();
    });
    if (!saved && !changedElsewhere)
        TellListNotSaved();
}

} // namespace qv

#include "moc_frmIQ200TestDefinition.cpp"
