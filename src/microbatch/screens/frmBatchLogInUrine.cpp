/*
 * Logs in a range of urine sample numbers with one sample type and the tests ticked for all of
 * them. The radio buttons set m_sampleType, while the tests and the range are read from their
 * boxes at the time of saving. SaveTestsRequested() serves both the Save button and the question
 * on leaving, and its result tells the latter whether the log-in was written. m_logIn compares the
 * screen with its state when opened or last saved.
 */
#include "microbatch/screens/frmBatchLogInUrine.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/BatchScreenKit.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmBatchLogInUrineFile {
const QString Module = QStringLiteral("frmBatchLogInUrine");
// The small handlers log under the screen's shorter name.
const QString HandlerModule = QStringLiteral("frmBatchLogIn");
// These texts are also the stored values: a click copies the button's text into m_sampleType, so
// rewording one changes what is saved.
const char* const Types[6] = {"MSU", "CSU", "BSU", "SPA", "FVU", "EMU"};
const char* const Tests[3] = {"C && S", "Pregnancy", "Red Sub"};
} // namespace frmBatchLogInUrineFile

frmBatchLogInUrine::frmBatchLogInUrine(QWidget* parent) : Screen(parent)
{
    using namespace frmBatchLogInUrineFile;
    setWindowTitle(QStringLiteral("Quorvane - Urine Batch Sample Log In"));
    auto* types = new QGroupBox(QStringLiteral("Urine Sample"), this);
    auto* typeGrid = new QGridLayout(types);
    for (int i = 0; i < 6; ++i) {
        optU[i] = named(new QRadioButton(QLatin1String(Types[i]), types), QStringLiteral("optU_%1").arg(i));
        // Three buttons to a row: button 4 goes to row 1, column 1.
        typeGrid->addWidget(optU[i], i / 3, i % 3);
        connect(optU[i], &QRadioButton::clicked, this, [this, i] {
            trap(HandlerModule, QStringLiteral("optU_Click"), [&] {
                m_sampleType = optU[i]->text();
                cmdSave->setEnabled(true);
            });
        });
    }
    // setChecked() does not raise clicked, so the handler above does not run. It must not run yet,
    // because it uses cmdSave, which is created further down.
    optU[0]->setChecked(true);
    auto* tests = new QGroupBox(QStringLiteral("Urine Requests"), this);
    auto* testRow = new QHBoxLayout(tests);
    for (int i = 0; i < 3; ++i) {
        chkUrine[i] = named(new QCheckBox(QLatin1String(Tests[i]), tests), QStringLiteral("chkUrine_%1").arg(i));
        testRow->addWidget(chkUrine[i]);
        connect(chkUrine[i], &QCheckBox::clicked, this, [this] { cmdSave->setEnabled(true); });
    }
    QGroupBox* numbers = LogInNumbers(this, txtFromNumber, txtToNumber);
    // textChanged also fires when code sets the text, not only when the user types. No text may
    // therefore be put into these boxes before cmdSave exists.
    for (QLineEdit* box : {txtFromNumber, txtToNumber})
        connect(box, &QLineEdit::textChanged, this, [this] { cmdSave->setEnabled(true); });

    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(types);
    main->addWidget(tests);
    main->addWidget(numbers);
    main->addLayout(buttons);
    setCancelButton(cmdCancel);

    // The result is not needed here, as SaveTestsRequested() disables the button itself when it
    // succeeds.
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveTestsRequested(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A log-in chosen and not saved is asked about at Exit, Escape and the close box.
    m_logIn = new EditRecord(this, QStringLiteral("Urine batch log-in"));
    // One of the six types is chosen: the choice is one value.
    m_logIn->bindCustom(
        QStringLiteral("optU"), [this] { return m_sampleType; },
        [this](const QString& type) {
            // Finds the button by its text; a value that matches none of the six leaves the choice
            // as it is.
            for (QRadioButton* o : optU)
                if (o->text() == type) {
                    // Checking a button from code raises no click, so m_sampleType has to be set
                    // beside it, or the screen would show one type and save another.
                    o->setChecked(true);
                    m_sampleType = type;
                }
        },
        {}, BoxRule::text(), QStringLiteral("Urine Sample"));
    for (QCheckBox* c : chkUrine)
        m_logIn->watch(c, BoxRule::flag(), c->text());
    m_logIn->watch(txtFromNumber, BoxRule::text(), QStringLiteral("From"));
    m_logIn->watch(txtToNumber, BoxRule::text(), QStringLiteral("To"));
    // Has to come after the type, tests and numbers are registered, so that all of them are part
    // of the starting state.
    m_logIn->takeState();
    leaveGuard().watch(m_logIn);
    leaveGuard().setSave([this] { return SaveTestsRequested(); });
}

bool frmBatchLogInUrine::SaveTestsRequested()
{
    // The range is judged first, then the tests, so a user with both wrong hears about the range
    // first. Either refusal returns before anything is written.
    const LogInRange range = CheckLogInRange(txtFromNumber->text(), txtToNumber->text(), UrineLogInMax);
    if (!AcceptLogInRange(range))
        return false;
    UrineLogIn tests;
    // The indexes follow the order of Tests: 0 is C && S, 1 Pregnancy and 2 Red Sub.
    tests.cs = chkUrine[0]->isChecked();
    tests.pregnancy = chkUrine[1]->isChecked();
    tests.redSub = chkUrine[2]->isChecked();
    tests.sampleType = m_sampleType;
    if (!tests.anyTest()) {
        iMsg(QStringLiteral("No tests requested!"), vbOKOnly + vbExclamation);
        return false;
    }
    LogInLeft left;
    // A failed save returns before the button and m_logIn are touched, so Save stays enabled and
    // leaving still asks about the entries.
    if (!trap(frmBatchLogInUrineFile::Module, QStringLiteral("SaveTestsRequested"),
              [&] { left = SaveUrineLogIn(range, tests, UserName); })) {
        TellBatchNotSaved();
        return false;
    }
    // Reached only once the range is written. The button stays off until something is changed
    // again, and takeState() makes the saved entries the new starting point.
    cmdSave->setEnabled(false);
    m_logIn->takeState();
    TellLogInSaved(range, left);
    return true;
}

} // namespace qv

#include "moc_frmBatchLogInUrine.cpp"
