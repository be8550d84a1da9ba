/*
 * Records that a sample's results were telephoned: to which ward or GP, to whom by name, by which
 * user and for which disciplines. The opener sets SampleID, Caller, WardOrGP and GP before showing
 * the screen, and the first activation fills the boxes from them. call gathers the boxes into a
 * PhoneCall, and recordCall checks and stores it, both for Save and for the question asked on
 * leaving. The EditRecord m_call holds the state the boxes are compared with, so it is taken anew
 * after filling and after each successful save.
 */
#include "history/screens/frmPhoneLog.h"
#include "frame/core/Clock.h"
#include "frame/core/ClockTimer.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "history/screens/frmPhoneLogHistory.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {
namespace frmphonelog {
const QString kModule = QStringLiteral("frmPhoneLog");
} // namespace frmphonelog
}

frmPhoneLog::frmPhoneLog(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Phone Log"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    lblSampleID = new QLabel(this);
    lblSampleID->setObjectName(QStringLiteral("lblSampleID"));
    lblPhonedBy = new QLabel(this);
    lblPhonedBy->setObjectName(QStringLiteral("lblPhonedBy"));
    lblDateTime = new QLabel(this);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    head->addWidget(new QLabel(QStringLiteral("Sample ID"), this), 0, 0);
    head->addWidget(lblSampleID, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Phoned By"), this), 1, 0);
    head->addWidget(lblPhonedBy, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Date/Time"), this), 2, 0);
    head->addWidget(lblDateTime, 2, 1);

    optWard = new QRadioButton(QStringLiteral("Wards"), this);
    optWard->setObjectName(QStringLiteral("optWard"));
    optGP = new QRadioButton(QStringLiteral("GP's"), this);
    optGP->setObjectName(QStringLiteral("optGP"));
    cmbWard = new QComboBox(this);
    cmbWard->setObjectName(QStringLiteral("cmbWard"));
    cmbWard->setEditable(true);
    cmbGP = new QComboBox(this);
    cmbGP->setObjectName(QStringLiteral("cmbGP"));
    cmbGP->setEditable(true);
    auto* to = new QHBoxLayout;
    to->addWidget(optWard);
    to->addWidget(optGP);
    head->addLayout(to, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("Phone To"), this), 4, 0);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cmbWard);
    boxes->addWidget(cmbGP);
    head->addLayout(boxes, 4, 1);
    cmbTitle = new QComboBox(this);
    cmbTitle->setObjectName(QStringLiteral("cmbTitle"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    head->addWidget(new QLabel(QStringLiteral("Grade"), this), 5, 0);
    auto* person = new QHBoxLayout;
    person->addWidget(cmbTitle);
    person->addWidget(txtName);
    head->addLayout(person, 5, 1);
    txtComment = new QLineEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    head->addWidget(new QLabel(QStringLiteral("Comment"), this), 6, 0);
    head->addWidget(txtComment, 6, 1);
    top->addLayout(head);

    auto* fra = new QGroupBox(QStringLiteral("Discipline"), this);
    fra->setObjectName(QStringLiteral("fraDiscipline"));
    auto* fl = new QGridLayout(fra);
    // The position is the department's number throughout: it becomes the index in
    // PhoneCall::ticked, and Form_Activate enables boxes by it, with 5 for External and 6 for
    // Microbiology. Reordering the captions would record calls under the wrong department.
    static const char* captions[PhoneDepartments] = {
        "Haematology Results Phoned", "Biochemistry Results Phoned", "Coagulation Results Phoned",
        "Immunology Results Phoned",  "Blood Gas Results Phoned",    "External Results Phoned",
        "Microbiology Results Phoned", "Endcrinology Results Phoned"};
    for (int i = 0; i < PhoneDepartments; ++i) {
        auto* c = new QCheckBox(QString::fromLatin1(captions[i]), fra);
        c->setObjectName(QStringLiteral("chkDiscipline_%1").arg(i));
        chkDiscipline[size_t(i)] = c;
        // Fills downwards, four to a column: box 5 lands in row 1 of the second column.
        fl->addWidget(c, i % 4, i / 4);
        // The clicked signal comes from the user alone, so the unticking done in Form_Activate
        // does not enable Save.
        connect(c, &QCheckBox::clicked, this, [this] { cmdSave->setEnabled(true); });
    }
    top->addWidget(fra);

    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    cmdHistory = new QPushButton(QStringLiteral("View Previous Details"), this);
    cmdHistory->setObjectName(QStringLiteral("cmdHistory"));
    cmdCancel = new QPushButton(QStringLiteral("Exit"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdHistory);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    setCancelButton(cmdCancel);

    // Every 30 seconds is often enough for a label that shows minutes. It is display only, as call
    // reads the clock again for the time recorded.
    Timer1 = new ClockTimer(30000, this);
    connect(Timer1, &ClockTimer::timeout, this, [this] { showClock(); });
    connect(cmbGP, &QComboBox::activated, this, [this] { cmdSave->setEnabled(true); });
    connect(cmbTitle, &QComboBox::activated, this, [this] { cmdSave->setEnabled(true); });
    connect(txtName, &QLineEdit::textChanged, this, [this] { cmdSave->setEnabled(true); });
    connect(txtComment, &QLineEdit::textEdited, this, [this] { cmdSave->setEnabled(true); });
    connect(optWard, &QRadioButton::clicked, this, [this] { optWard_MouseUp(); });
    connect(optGP, &QRadioButton::clicked, this, [this] { optGP_MouseUp(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdHistory, &QPushButton::clicked, this, [this] { cmdHistory_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A call typed and not recorded is asked about on leaving.
    m_call = new EditRecord(this, QStringLiteral("Telephone call"));
    m_call->watch(cmbTitle, BoxRule::text(), QStringLiteral("Title"));
    m_call->watch(txtName, BoxRule::text(), QStringLiteral("Name"));
    // The two radio buttons are watched as one value, "1" for GP and "0" for ward. Checking one
    // unchecks the other, since they share a parent, so putting a value back needs a single
    // setChecked.
    m_call->bindCustom(
        QStringLiteral("optGP"), [this] { return optGP->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
        [this](const QString& st) { (st == QLatin1String("1") ? optGP : optWard)->setChecked(true); }, {}, BoxRule::flag(),
        QStringLiteral("Phoned To"));
    m_call->watch(cmbWard, BoxRule::text(), QStringLiteral("Ward"));
    m_call->watch(cmbGP, BoxRule::text(), QStringLiteral("GP"));
    m_call->watch(txtComment, BoxRule::text(), QStringLiteral("Comment"));
    for (QCheckBox* c : chkDiscipline)
        m_call->watch(c, BoxRule::flag(), c->text());
    m_call->takeState();
    leaveGuard().watch(m_call);
    // Saving from the leave question takes the same path as the Save button; a false result means
    // that the call was refused or not stored.
    leaveGuard().setSave([this] { return recordCall(); });
}

void frmPhoneLog::fillBoxes()
{
    FillGPsWard(this, HospName[0]);
}

void frmPhoneLog::showClock()
{
    lblDateTime->setText(Format(Clock::now(), QStringLiteral("dd/mmm/yyyy hh:mm")));
}

void frmPhoneLog::Form_Activate()
{
    trap(frmphonelog::kModule, QStringLiteral("Form_Activate"), [&] {
        // Stands before the m_prepared test so that it is looked up at each activation, and the
        // button can appear or go while the screen is open.
        cmdHistory->setVisible(CheckPhoneLog(SampleID));
        // Prepared once per opening: coming back from the history or a
        // message keeps what was typed.
        if (m_prepared)
            return;
        // Set before the filling starts, so an error partway does not cause a second filling over
        // what the user has typed since.
        m_prepared = true;
        fillBoxes();
        for (QCheckBox* c : chkDiscipline)
            c->setChecked(false);
        FillGenericList(cmbTitle, QStringLiteral("PersonTitles"), true);

        // SampleID stays the stored number, which call and the history use; only the label has the
        // microbiology offset taken off. Were the offset 1000, a stored 1025 would show as 25.
        const qint64 stored = qint64(Val(SampleID));
        lblSampleID->setText(QString::number(Caller == QLatin1String("Micro") ? stored - qint64(MICROOFFSET())
                                                                              : stored));
        // The user is fixed at opening, so the name recorded is the one on the label even if
        // UserName changes while the screen is open.
        m_phonedBy = UserName;
        lblPhonedBy->setText(m_phonedBy);
        showClock();
        Timer1->start();
        // Any value other than "GP" opens the screen for a ward. The text in GP goes into
        // whichever box is shown, so it may be a ward's name.
        const bool toGP = WardOrGP == QLatin1String("GP");
        optGP->setChecked(toGP);
        optWard->setChecked(!toGP);
        cmbWard->setVisible(!toGP);
        cmbGP->setVisible(toGP);
        (toGP ? cmbGP : cmbWard)->setEditText(GP);
        txtComment->clear();
        for (int i = 0; i < PhoneDepartments; ++i) {
            // General callers may tick all but 5 and 6, Micro only 6 and External only 5. An
            // unrecognised Caller leaves every box enabled.
            bool on = true;
            if (Caller == QLatin1String("General"))
                on = i != 5 && i != 6;
            else if (Caller == QLatin1String("Micro"))
                on = i == 6;
            else if (Caller == QLatin1String("External"))
                on = i == 5;
            chkDiscipline[size_t(i)]->setEnabled(on);
        }
        // Comes after all the filling: the opening values become the state to compare with, so
        // leaving an untouched screen asks nothing and Save waits for a change.
        cmdSave->setEnabled(false);
        m_call->takeState();
    });
}

void frmPhoneLog::Form_Unload()
{
    Timer1->stop();
}

// Switching to wards starts with an empty ward, whereas optGP_MouseUp keeps the GP's name already
// there.
void frmPhoneLog::optWard_MouseUp()
{
    fillBoxes();
    cmbWard->setEditText(QString());
    cmbWard->show();
    cmbGP->hide();
}

void frmPhoneLog::optGP_MouseUp()
{
    // Read before fillBoxes and put back after it, so that the name survives whatever refilling
    // does to the box.
    const QString gp = cmbGP->currentText();
    fillBoxes();
    cmbGP->setEditText(gp);
    cmbWard->hide();
    cmbGP->show();
}

// Builds the call from the boxes as they stand, stamped with the present time. The recipient comes
// from the box matching the checked radio button, trimmed; text left in the hidden one is ignored.
PhoneCall frmPhoneLog::call() const
{
    PhoneCall c;
    c.sampleId = qint64(Val(SampleID));
    c.when = Clock::now();
    c.phonedTo = (optGP->isChecked() ? cmbGP : cmbWard)->currentText().trimmed();
    c.phonedBy = m_phonedBy;
    c.comment = txtComment->text();
    for (int i = 0; i < PhoneDepartments; ++i)
        c.ticked[size_t(i)] = chkDiscipline[size_t(i)]->isChecked();
    c.title = cmbTitle->currentText();
    c.personName = txtName->text();
    return c;
}

void frmPhoneLog::cmdSave_Click()
{
    if (recordCall())
        unload();
}

// Returns true only when the call was stored. A refusal shows its own reason and returns from the
// trapped block normally, so the general message further down appears for errors alone. In both
// cases the screen stays open with its boxes as typed.
bool frmPhoneLog::recordCall()
{
    bool saved = false;
    const bool ran = trap(frmphonelog::kModule, QStringLiteral("cmdsave_Click"), [&] {
        const PhoneCall c = call();
        const QString refusal = phoneCallRefusal(c);
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbCritical, QStringLiteral("Quorvane"));
            return;
        }
        savePhoneCall(c, Boxes);
        // Follows the save, so that closing afterwards raises no question; taken earlier, a failed
        // save would leave the typed call looking as if it were already recorded.
        m_call->takeState();
        saved = true;
    });
    if (!ran)
        iMsg(QStringLiteral("The call was not recorded."), vbCritical, QStringLiteral("Quorvane"));
    return saved;
}

void frmPhoneLog::cmdHistory_Click()
{
    trap(frmphonelog::kModule, QStringLiteral("cmdHistory_Click"), [&] {
        auto& f = Screen::instance<frmPhoneLogHistory>();
        // Handed over before the modal show, in its stored form with any microbiology offset
        // included. On return Form_Activate may run again, and m_prepared then keeps the typed
        // call.
        f.SampleID = SampleID;
        f.showModal();
    });
}

} // namespace qv

#include "moc_frmPhoneLog.cpp"
