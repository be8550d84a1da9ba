/*
 * Builds three screens that read their pick lists from the database and write nothing back. A
 * helper pair makes the row of department buttons and the grids from a format string, and the
 * constructors lay these out and wire the signals. On the delta and reagent-amount screens,
 * Form_Activate fills the lists and then takes the result as the unchanged state, so the leave
 * guard asks only about what the user did afterwards. That order matters: a state taken before the
 * fill would count the filled values as the user's own.
 */
#include "definitions/screens/StockScreens.h"
#include "db/Sql.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The position in this array is the department number. It must stay in step with kPrefixes below
// and with ReagentDepartments, because button i shows entry i here and loads the tests of prefix
// i.
const char* const kDepartments[] = {"Biochemistry", "Coagulation", "Haematology", "Endocrinology", "Immunology", "Blood Gas"};
namespace stockscreens {
const char* const kPrefixes[] = {"Bio", "Coag", "Haem", "End", "Imm", "BGA"};
} // namespace stockscreens

// Fills opts by position and checks the first button, so a department is chosen from the start.
// The buttons share one parent box, which makes Qt treat them as exclusive. Checking a button in
// code does not emit clicked, so this starts no test lookup.
QGroupBox* departmentOptions(QWidget* parent, std::array<QRadioButton*, ReagentDepartments>& opts)
{
    auto* box = new QGroupBox(parent);
    auto* l = new QHBoxLayout(box);
    for (int i = 0; i < ReagentDepartments; ++i) {
        auto* o = new QRadioButton(QLatin1String(kDepartments[i]), box);
        o->setObjectName(QStringLiteral("optDisp_%1").arg(i));
        opts[size_t(i)] = o;
        l->addWidget(o);
    }
    opts[0]->setChecked(true);
    return box;
}

FlexGrid* grid(QWidget* parent, const char* name, const QString& format)
{
    auto* g = new FlexGrid(parent);
    g->setObjectName(QLatin1String(name));
    // Columns are counted from the separators, one more than the bars. The delta format has three
    // bars and so gets four columns; a bar inside a caption would add a column.
    g->setCols(int(format.count(QLatin1Char('|'))) + 1);
    g->setFixedCols(0);
    g->setFormatString(format);
    return g;
}

} // namespace

// ---- frmDelta

frmDelta::frmDelta(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Delta Checking"));
    fraSampleType = new QGroupBox(QStringLiteral("Sample Type"), this);
    cmbSampleType = new QComboBox(fraSampleType);
    cmbSampleType->setObjectName(QStringLiteral("cmbSampleType"));
    (new QHBoxLayout(fraSampleType))->addWidget(cmbSampleType);
    grdDelta = grid(this, "grdDelta", QStringLiteral("<Parameter           |^Delta Check|^Change %|<Interval   "));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdSave->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(fraSampleType);
    main->addWidget(grdDelta, 1);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Nothing here is stored: a sample type chosen other than the one the
    // screen showed is asked about before Cancel, Escape or the close box
    // give it up; left as shown, nothing is asked.
    m_choice = new EditRecord(this, QStringLiteral("The sample type"));
    m_choice->watch(cmbSampleType, BoxRule::text(), QStringLiteral("Sample Type"));
    m_choice->loadAbsent();
    leaveGuard().watch(m_choice);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

// Runs on each activation, not just the first, so it has to tell a first fill from a return to a
// screen where the user has already chosen something.
void frmDelta::Form_Activate()
{
    // A question closing over the screen activates it again: a sample type
    // chosen since survives the refill, and is still asked about.
    const bool chosen = m_choice->changed();
    // Read before the list is touched, since the refill below moves the current entry and the
    // user's choice would be lost.
    const QString choice = cmbSampleType->currentText();
    // A sample type set from outside replaces the whole list. Clearing first keeps it to one entry
    // however often the screen is activated, and taking the state afterwards means the fixed value
    // is not asked about on leaving.
    if (!SampleType.isEmpty()) {
        cmbSampleType->clear();
        cmbSampleType->addItem(SampleType);
        cmbSampleType->setCurrentIndex(0);
        fraSampleType->setEnabled(false);
        m_choice->takeState();
        return;
    }
    // Every activation adds the sample types again, as the screen always did.
    const auto rows = db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'ST' ORDER BY COALESCE(ListOrder, 0), Code"));
    for (const db::Row& r : rows)
        cmbSampleType->addItem(r["Text"].trimmed());
    if (cmbSampleType->count() > 0)
        cmbSampleType->setCurrentIndex(0);
    // The user's choice is put back without taking the state, so it still differs from what the
    // screen first showed and is asked about. Taking the state here would turn it into the
    // screen's own choice. With repeated entries findText returns the first match.
    if (chosen)
        cmbSampleType->setCurrentIndex(cmbSampleType->findText(choice));
    else
        m_choice->takeState();
}

// Both values are emptied, so a sample type set for one showing does not carry over to a later one
// of the same object.
void frmDelta::Form_Unload()
{
    Discipline.clear();
    SampleType.clear();
}

// ---- frmReagentSet

frmReagentSet::frmReagentSet(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Set Reagent Levels"));
    QGroupBox* departments = departmentOptions(this, optDisp);
    auto* info = new QGroupBox(QStringLiteral("Reagent INformation"), this);
    cmbReagents = new QComboBox(info);
    cmbReagents->setObjectName(QStringLiteral("cmbReagents"));
    cmbReagents->setEditable(true);
    cmbTest = new QComboBox(info);
    cmbTest->setObjectName(QStringLiteral("cmbTest"));
    txtAmount = new QLineEdit(info);
    txtAmount->setObjectName(QStringLiteral("txtAmount"));
    cmdAdd = namedButton(info, "cmdAdd", QStringLiteral("&Add"));
    cmdAdd->setEnabled(false);
    auto* form = new QFormLayout(info);
    form->addRow(QStringLiteral("Reagent Name"), cmbReagents);
    form->addRow(QStringLiteral("Test Name"), cmbTest);
    form->addRow(QStringLiteral("Amount"), txtAmount);
    form->addRow(cmdAdd);
    grdReg = grid(this, "grdReg", QStringLiteral("^Reagent Name        |^Test Name           |^Amount    "));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("Save"));
    cmdExit = namedButton(this, "cmdExit", QStringLiteral("Exit"));
    // Nothing stores reagent levels: Save is never offered.
    cmdSave->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(departments);
    main->addWidget(info);
    main->addWidget(grdReg, 1);
    main->addLayout(buttons);
    setCancelButton(cmdExit);

    // The index is captured by value, so each button keeps its own prefix: button 1 asks for
    // "Coag". The signal is clicked, so just a user's action loads tests here; the first
    // department is loaded by Form_Activate.
    for (int i = 0; i < ReagentDepartments; ++i)
        connect(optDisp[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { FillTests(QLatin1String(stockscreens::kPrefixes[i])); });
    // Fires for typed text, for a picked entry and for changes made while the list is filled,
    // which is why Form_Activate switches Add off again at the end.
    connect(cmbReagents, &QComboBox::currentTextChanged, this, [this] { cmdAdd->setEnabled(true); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmReagentSet::cmdAdd_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });

    // Nothing here is stored: the boxes typed into and the lines added are
    // asked about before Exit, Escape or the close box give them up.
    m_add = new EditRecord(this, QStringLiteral("The reagent boxes"));
    m_add->watch(cmbReagents, BoxRule::text(), QStringLiteral("Reagent Name"));
    m_add->watch(cmbTest, BoxRule::text(), QStringLiteral("Test Name"));
    m_add->watch(txtAmount, BoxRule::text(), QStringLiteral("Amount"));
    m_add->loadAbsent();
    leaveGuard().watch(m_add);
    // Added lines are not held by an EditRecord, so the guard gets its own test and its own way to
    // drop them. Row 0 is the heading, and a blank row 1 does not count as a line. cmdAdd_Click
    // refuses an empty reagent name, so column 0 is filled in the lines it adds.
    leaveGuard().watch(
        QStringLiteral("The reagent lines"), [this] { return grdReg->rows() > 1 && !grdReg->textMatrix(1, 0).isEmpty(); },
        [this] {
            ClearFGrid(grdReg);
            FixG(grdReg);
        });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

void frmReagentSet::Form_Activate()
{
    // The fill runs once. A second run would empty the grid of lines already added and append the
    // reagents to the list again.
    if (m_loaded)
        return;
    m_loaded = true;
    ClearFGrid(grdReg);
    FixG(grdReg);
    // Matches the first button, which departmentOptions leaves checked.
    FillTests(QStringLiteral("Bio"));
    FillReagents();
    // Has to follow FillReagents, whose changes to the current text enable Add through the signal.
    cmdAdd->setEnabled(false);
    // Last, so that the test selected by the fill is part of the starting state and not taken for
    // typing.
    m_add->takeState();
}

// Looks the prefix up without regard to case and builds the table name from the matching constant,
// not from the argument: "COAG" gives CoagTestDefinitions. A table name cannot be passed as a
// bound value, so this lookup is what limits the names that reach the SQL text.
void frmReagentSet::FillTests(const QString& prefix)
{
    trap(QStringLiteral("frmReagentSet"), QStringLiteral("FillTests"), [&] {
        QString table;
        for (const char* p : stockscreens::kPrefixes)
            if (prefix.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                table = QLatin1String(p) + QStringLiteral("TestDefinitions");
        // A prefix outside the list leaves the name empty and goes to fail.
        if (table.isEmpty())
            fail(QStringLiteral("No test definitions for \"%1\"").arg(prefix));
        for (const db::Row& r :
             db::rows(0, QStringLiteral("SELECT DISTINCT ShortName FROM %1 WHERE ShortName IS NOT NULL ORDER BY ShortName").arg(table)))
            cmbTest->addItem(r["ShortName"].toString());
    });
}

void frmReagentSet::FillReagents()
{
    trap(QStringLiteral("frmReagentSet"), QStringLiteral("FillReagents"), [&] {
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'RG' ORDER BY COALESCE(ListOrder, 0), Code")))
            cmbReagents->addItem(r["Text"].toString());
        // Adding to an empty combo box selects its first entry; -1 undoes that, so the user starts
        // with no reagent named.
        cmbReagents->setCurrentIndex(-1);
    });
}

// Adds one line when all three values are present after trimming, and otherwise does nothing and
// shows no message. The amount is carried as text.
void frmReagentSet::cmdAdd_Click()
{
    const QString reagent = cmbReagents->currentText().trimmed();
    const QString test = cmbTest->currentText().trimmed();
    const QString amount = txtAmount->text().trimmed();
    if (reagent.isEmpty() || test.isEmpty() || amount.isEmpty())
        return;
    grdReg->addItem(QStringList{reagent, test, amount});
    FixG(grdReg);
}

// ---- frmReagentLevel

frmReagentLevel::frmReagentLevel(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Reagent Levels"));
    QGroupBox* departments = departmentOptions(this, optDisp);
    grdCat = grid(this, "grdCat", QStringLiteral("<Reagent Name        |<In Stock   |<Min Stock  "));
    // No leave guard is set up on this screen: it offers department buttons, a grid and Exit, with
    // no box to type in.
    cmdExit = namedButton(this, "cmdExit", QStringLiteral("Exit"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(departments);
    main->addWidget(grdCat, 1);
    main->addWidget(cmdExit);
    setCancelButton(cmdExit);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

} // namespace qv

#include "moc_StockScreens.cpp"
