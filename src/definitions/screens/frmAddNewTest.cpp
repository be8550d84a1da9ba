/*
 * Adds a new test to the department held in Department, which must be set before the screen is
 * first activated. The first activation fills the choices, the list of existing tests and the
 * analyser buttons, then takes that as the unchanged state. save gathers the boxes into a NewTest,
 * has it checked, asks about missing units and writes it. Both the Save button and the leave guard
 * go through save, but the button alone then clears the boxes for another test.
 */
#include "definitions/screens/frmAddNewTest.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "definitions/NewTests.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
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
namespace frmaddnewtest {
const QString kModule = QStringLiteral("frmAddNewTest");
} // namespace frmaddnewtest

QLineEdit* namedEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// With typing on, the user can enter a value the list lacks, as for units and sample type; the
// category can just be picked.
QComboBox* namedCombo(QWidget* parent, const char* name, bool typing)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(typing);
    return c;
}
} // namespace

frmAddNewTest::frmAddNewTest(QWidget* parent) : Screen(parent)
{
    tLongName = namedEdit(this, "tLongName");
    tShortName = namedEdit(this, "tShortName");
    tcode = namedEdit(this, "tcode");
    txtHost = namedEdit(this, "txtHost");
    cunits = namedCombo(this, "cunits", true);
    cSampleType = namedCombo(this, "cSampleType", true);
    cCat = namedCombo(this, "cCat", false);
    auto* analysers = new QGroupBox(QStringLiteral("Analysers"), this);
    auto* analyserRow = new QHBoxLayout(analysers);
    // The buttons are made without captions because the analyser names depend on the department;
    // Form_Load supplies them and hides the buttons left over.
    for (size_t i = 0; i < optAnal.size(); ++i) {
        optAnal[i] = new QRadioButton(analysers);
        optAnal[i]->setObjectName(QStringLiteral("optAnal_%1").arg(i));
        analyserRow->addWidget(optAnal[i]);
    }
    grdEnd = new FlexGrid(this);
    grdEnd->setObjectName(QStringLiteral("grdEnd"));
    grdEnd->setCols(2);
    grdEnd->setFixedCols(0);
    grdEnd->setFormatString(QStringLiteral("<Test Code |<Test Name                     "));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("Save"));
    cmdExit = namedButton(this, "cmdExit", QStringLiteral("Exit"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Long Name"), tLongName);
    form->addRow(QStringLiteral("Short Name"), tShortName);
    form->addRow(QStringLiteral("Code"), tcode);
    form->addRow(QStringLiteral("Host Code"), txtHost);
    form->addRow(QStringLiteral("Units"), cunits);
    form->addRow(QStringLiteral("SampleType"), cSampleType);
    form->addRow(QStringLiteral("Category"), cCat);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(analysers);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    left->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(grdEnd, 1);
    setCancelButton(cmdExit);

    m_new = new EditRecord(this, QStringLiteral("The new test"));
    m_new->bind(tLongName, QStringLiteral("LongName"), BoxRule::text(), QStringLiteral("Long Name"));
    m_new->bind(tShortName, QStringLiteral("ShortName"), BoxRule::text(), QStringLiteral("Short Name"));
    m_new->bind(tcode, QStringLiteral("Code"), BoxRule::text(), QStringLiteral("Code"));
    m_new->bind(txtHost, QStringLiteral("HostCode"), BoxRule::text(), QStringLiteral("Host Code"));
    // The units and sample type typed are the new test's too: against what
    // the lists offer when filled.
    m_new->watch(cunits, BoxRule::text(), QStringLiteral("Units"));
    m_new->watch(cSampleType, BoxRule::text(), QStringLiteral("SampleType"));
    m_new->loadAbsent();
    leaveGuard().watch(m_new);
    // The guard calls save and not cmdSave_Click, as there is no need to clear the boxes of a
    // screen that is closing.
    leaveGuard().setSave([this] { return save(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmAddNewTest::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

void frmAddNewTest::Form_Activate()
{
    if (m_activated)
        return;
    // Set before loading, so a message that closes over the screen and activates it again cannot
    // start a second load. A later reload would also wipe units and sample type already entered.
    m_activated = true;
    Form_Load();
}

void frmAddNewTest::Form_Load()
{
    setWindowTitle(QStringLiteral("Quorvane - Add ") + Department + QStringLiteral(" Test"));
    trap(frmaddnewtest::kModule, QStringLiteral("Form_Load"), [&] {
        const NewTestChoices choices = NewTestChoicesOf(Department);
        cSampleType->clear();
        cSampleType->addItems(choices.sampleTypes);
        // If SERUM is not in the list, indexOf gives -1 and the box starts with nothing selected.
        // The category below works the same way with DEFAULT.
        cSampleType->setCurrentIndex(int(choices.sampleTypes.indexOf(QStringLiteral("SERUM"))));
        cunits->clear();
        cunits->addItems(choices.units);
        // Adding the units selects the first one; -1 leaves the box blank, so a unit is not taken
        // by accident.
        cunits->setCurrentIndex(-1);
        const QStringList cats = CategoryNames();
        cCat->clear();
        cCat->addItems(cats);
        cCat->setCurrentIndex(int(cats.indexOf(QStringLiteral("DEFAULT"))));
        // Biochemistry results are read from the empty category only.
        cCat->setEnabled(NewTestPrefix(Department) != QLatin1String("Bio"));
        ClearFGrid(grdEnd);
        for (const auto& [code, name] : choices.tests)
            grdEnd->addItem(QStringList{code, name});
        FixG(grdEnd);
        WidenCutColumns(grdEnd);
        const QStringList options = NewTestAnalyserOptions(Department);
        // An analyser the laboratory has not named is no choice to offer.
        for (size_t i = 0; i < optAnal.size(); ++i) {
            // Buttons beyond the options get an empty caption, and so does an option with no
            // setting; the next line hides both. With two options, buttons 0 and 1 can be named
            // and those from 2 on stay hidden.
            optAnal[i]->setText(i < size_t(options.size()) ? GetOptionSetting(options[qsizetype(i)], QString()) : QString());
            optAnal[i]->setVisible(!optAnal[i]->text().isEmpty());
        }
        // The buttons exclude one another, so after this one is checked and the loop in save finds
        // a single analyser.
        optAnal[0]->setChecked(true);
    });
    // Comes after the fill, so the preselected sample type is not taken for the user's entry.
    m_new->takeState();
}

// Returns true just when the test was added. Each return inside the lambda leaves the lambda
// alone, with added still false, so a declined question, a failed write and a refused test all
// report false.
bool frmAddNewTest::save()
{
    bool added = false;
    trap(frmaddnewtest::kModule, QStringLiteral("cmdSave_Click"), [&] {
        NewTest t;
        t.department = Department;
        t.longName = tLongName->text();
        t.shortName = tShortName->text();
        t.code = tcode->text();
        t.hostCode = txtHost->text();
        t.units = cunits->currentText();
        // The box shows the list text, while the test carries the code that ListCodeFor finds for
        // it in list ST.
        t.sampleType = ListCodeFor(QStringLiteral("ST"), cSampleType->currentText());
        t.category = cCat->currentText();
        for (size_t i = 0; i < optAnal.size(); ++i)
            if (optAnal[i]->isChecked())
                t.analyser = NewTestAnalyserCode(int(i), optAnal[i]->text());

        NewTestCheck c = CheckNewTest(t);
        // Missing units are the one result that the user can override here. The yes is recorded in
        // the test itself, so AddNewTest receives it too. Other results are not handled at this
        // point: c is set again by AddNewTest and tested after the write.
        if (c == NewTestCheck::NoUnits) {
            if (iMsg(NewTestMessage(c), vbYesNo + vbQuestion) != vbYes)
                return;
            t.unitsConfirmed = true;
        }
        // A false result means the write did not go through, and save ends with the boxes as
        // typed.
        if (!writeOrTell(frmaddnewtest::kModule, QStringLiteral("cmdSave_Click"), cmdSave->text(),
                         [&] { c = AddNewTest(t); }))
            return;
        // The write step can finish without an error and still refuse the test, so its answer is
        // looked at separately.
        if (c != NewTestCheck::Ok) {
            iMsg(NewTestMessage(c), vbCritical);
            return;
        }
        added = true;
    });
    return added;
}

// The form stays open for the next test.
void frmAddNewTest::cmdSave_Click()
{
    // After a failed or declined save the boxes keep their text, ready to be corrected.
    if (!save())
        return;
    // Units, sample type, category and analyser are kept, which suits a run of similar tests.
    // Taking the state afterwards makes the kept values the new starting point, so leaving now
    // asks nothing.
    for (QLineEdit* e : {tcode, tShortName, tLongName, txtHost})
        e->clear();
    m_new->takeState();
}

} // namespace qv

#include "moc_frmAddNewTest.cpp"
