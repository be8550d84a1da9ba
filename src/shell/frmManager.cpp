/*
 * Logs a user on and, when that user is an administrator, turns the same window into the user
 * administration screen. Activation fills the name list; OK checks the password, sets the
 * logged-on user, asks for a new password when one is due, and then either opens the grid or loads
 * the user's options and hides. The grid keeps the values read from the database as cell data
 * beside the text, and edits are written against those values. A second form creates the first
 * administrator when there is none and hands the name back to the log-on view.
 */
#include "shell/frmManager.h"
#include "db/Connection.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "db/GuardedWrite.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/Passwords.h"
#include "frame/core/ProgramEnd.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include <utility>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmmanager {
const QString kModule = QStringLiteral("frmManager");
} // namespace frmmanager
const QString kCaption = QStringLiteral("Quorvane");

// The busy pointer while a list fills.
struct BusyCursor {
    // Qt stacks override cursors, so this must be matched by one restore. The destructor gives it
    // on an early return or an exception as well.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A focus change that the user made (not a window or a list popping up).
bool userLeft(QEvent* e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
    // Switching to another window or opening a list also sends FocusOut, though the user is still
    // busy with the box. Without this test the name check could put up its message at such a
    // moment.
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// A password input box; false when nobody was there to answer it.
bool askPassword(const QString& prompt, QString& answer)
{
    answer = iBOX(prompt, kCaption, QString(), true);
    // Read straight after the box, because the flag speaks of the last box shown. An empty answer
    // alone does not tell whether somebody was there.
    return BoxHook::lastAnswered();
}

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setEchoMode(QLineEdit::Password);
    return t;
}

QLineEdit* textBox(QWidget* parent, const char* name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    return t;
}

QCheckBox* showBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    // All the boxes start ticked, so the first FillG lists the users of the six groups that have a
    // box.
    c->setChecked(true);
    return c;
}

} // namespace

// ================================================================ frmManager

frmManager::frmManager(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmManager"));
    setWindowTitle(kCaption);

    // ---- log-on view
    auto* lblName = new QLabel(QStringLiteral("Name"), this);
    cmbUserName = new QComboBox(this);
    cmbUserName->setObjectName(QStringLiteral("cmbUserName"));
    cmbUserName->setEditable(true);
    // Typed text never becomes an entry, so the list holds just the names FillCombo put there.
    cmbUserName->setInsertPolicy(QComboBox::NoInsert);
    cmbUserName->setMinimumWidth(220);
    auto* lblPassword = new QLabel(QStringLiteral("Password"), this);
    txtPassword = passwordBox(this, "txtPassword");
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdHide = new QPushButton(QStringLiteral("E&xit"), this);
    cmdHide->setObjectName(QStringLiteral("cmdHide"));
    setCancelButton(cmdHide);

    auto* logOn = new QGridLayout;
    logOn->addWidget(lblName, 0, 0);
    logOn->addWidget(cmbUserName, 0, 1);
    logOn->addWidget(cmdOK, 0, 2);
    logOn->addWidget(lblPassword, 1, 0);
    logOn->addWidget(txtPassword, 1, 1);
    logOn->addWidget(cmdHide, 1, 2);

    // ---- administration view
    fraAdmin = new QWidget(this);
    fraAdmin->setObjectName(QStringLiteral("fraAdmin"));
    g = new FlexGrid(fraAdmin);
    g->setObjectName(QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(colCount);
    // Each "|" starts a column, "^" centres it and "<" aligns it left. The seven columns must keep
    // the order of the column constants and of the cells built in FillG; the last, without a
    // caption, is the guard column.
    g->setFormatString(QStringLiteral("^In Use |<Operator Name                  |<Code      |<Member Of           "
                                      "|^Log Off Delay |^Password |<"));
    // Zero width keeps the guard column out of sight. It carries the stored password value that a
    // reset is checked against.
    g->setColWidth(colGuard, 0);
    g->setMinimumSize(560, 260);

    fraShow = new QGroupBox(QStringLiteral("Show"), fraAdmin);
    fraShow->setObjectName(QStringLiteral("fraShow"));
    chkLookUp = showBox(fraShow, "chkLookUp", QStringLiteral("LookUp"));
    chkUsers = showBox(fraShow, "chkUsers", QStringLiteral("Users"));
    chkManagers = showBox(fraShow, "chkManagers", QStringLiteral("Managers"));
    chkSecretarys = showBox(fraShow, "chkSecretarys", QStringLiteral("Secretarys"));
    chkAdministrators = showBox(fraShow, "chkAdministrators", QStringLiteral("Administrators"));
    chkHistoLookUp = showBox(fraShow, "chkHistoLookUp", QStringLiteral("HistoLookUp"));
    auto* showLayout = new QVBoxLayout(fraShow);
    for (QCheckBox* c : {chkLookUp, chkUsers, chkManagers, chkSecretarys, chkAdministrators, chkHistoLookUp}) {
        showLayout->addWidget(c);
        // The clicked signal comes from the user's click and not from setChecked, so the handler
        // can tick a box itself without being called again.
        connect(c, &QCheckBox::clicked, this, [this, c] { chkShow_MouseUp(c); });
    }
    showLayout->addStretch();

    fraAdd = new QGroupBox(QStringLiteral("Add New Operator"), fraAdmin);
    fraAdd->setObjectName(QStringLiteral("fraAdd"));
    txtName = textBox(fraAdd, "txtName");
    txtCode = textBox(fraAdd, "txtCode");
    txtPass = passwordBox(fraAdd, "txtPass");
    txtConfirm = passwordBox(fraAdd, "txtConfirm");
    cmbMemberOf = new QComboBox(fraAdd);
    cmbMemberOf->setObjectName(QStringLiteral("cmbMemberOf"));
    txtLogOff = textBox(fraAdd, "txtLogOff");
    txtLogOff->setText(QStringLiteral("5"));
    txtLogOff->setMaximumWidth(50);
    udLogOffUp = new QToolButton(fraAdd);
    udLogOffUp->setObjectName(QStringLiteral("udLogOffUp"));
    udLogOffUp->setArrowType(Qt::UpArrow);
    udLogOffDown = new QToolButton(fraAdd);
    udLogOffDown->setObjectName(QStringLiteral("udLogOffDown"));
    udLogOffDown->setArrowType(Qt::DownArrow);
    cmdSave = new QPushButton(QStringLiteral("&Save"), fraAdd);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), fraAdd);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* add = new QGridLayout(fraAdd);
    add->addWidget(new QLabel(QStringLiteral("Name"), fraAdd), 0, 0);
    add->addWidget(txtName, 0, 1, 1, 4);
    add->addWidget(new QLabel(QStringLiteral("Code"), fraAdd), 1, 0);
    add->addWidget(txtCode, 1, 1, 1, 4);
    add->addWidget(new QLabel(QStringLiteral("Password"), fraAdd), 2, 0);
    add->addWidget(txtPass, 2, 1, 1, 4);
    add->addWidget(new QLabel(QStringLiteral("Confirm Password"), fraAdd), 3, 0);
    add->addWidget(txtConfirm, 3, 1, 1, 4);
    add->addWidget(new QLabel(QStringLiteral("Member Of"), fraAdd), 4, 0);
    add->addWidget(cmbMemberOf, 4, 1, 1, 4);
    add->addWidget(new QLabel(QStringLiteral("Auto Log Off in"), fraAdd), 5, 0);
    add->addWidget(txtLogOff, 5, 1);
    add->addWidget(udLogOffUp, 5, 2);
    add->addWidget(udLogOffDown, 5, 3);
    add->addWidget(new QLabel(QStringLiteral("Minutes"), fraAdd), 5, 4);
    auto* addButtons = new QHBoxLayout;
    addButtons->addStretch();
    addButtons->addWidget(cmdSave);
    addButtons->addWidget(cmdCancel);
    add->addLayout(addButtons, 6, 0, 1, 5);

    auto* side = new QVBoxLayout;
    side->addWidget(fraShow);
    side->addWidget(fraAdd);
    side->addStretch();
    auto* adminLayout = new QHBoxLayout(fraAdmin);
    adminLayout->setContentsMargins(0, 0, 0, 0);
    adminLayout->addWidget(g, 1);
    adminLayout->addLayout(side);

    auto* main = new QVBoxLayout(this);
    main->addLayout(logOn);
    main->addWidget(fraAdmin, 1);

    // ---- load
    cmbMemberOf->addItems(AllGroups());
    // Filling an empty combo box selects its first entry. Taking that selection away makes the
    // administrator choose a group, since cmdSave_Click refuses an index below 0.
    cmbMemberOf->setCurrentIndex(-1);
    txtPassword->clear();
    showCompact();

    // A user typed into the add panel and not saved is asked about on every
    // road off it (Exit, Escape, the close box, Cancel): Yes gives it up, No
    // stays. The log-on boxes hold nothing to keep.
    m_add = new EditRecord(this, QStringLiteral("The new operator"));
    m_add->watch(txtName, BoxRule::text(), QStringLiteral("Name"));
    m_add->watch(txtCode, BoxRule::text(), QStringLiteral("Code"));
    m_add->watch(txtPass, BoxRule::asTyped(), QStringLiteral("Password"));
    m_add->watch(txtConfirm, BoxRule::asTyped(), QStringLiteral("Confirm Password"));
    m_add->watch(cmbMemberOf, BoxRule::text(), QStringLiteral("Member Of"));
    m_add->watch(txtLogOff, BoxRule::text(), QStringLiteral("Auto Log Off in"));
    // Called once the panel has its starting values (delay 5, no group), so that these are what
    // later typing is compared with. Called earlier, an untouched panel could count as changed.
    m_add->loadAbsent();
    leaveGuard().watch(m_add);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    // ---- events
    cmbUserName->installEventFilter(this);
    if (cmbUserName->lineEdit())
        cmbUserName->lineEdit()->installEventFilter(this);
    txtPassword->installEventFilter(this);
    // The activated signal is sent for a choice by the user, not for changes made in code.
    // FillCombo can therefore rebuild the list without emptying the password box.
    connect(cmbUserName, &QComboBox::activated, this, [this] { cmbUserName_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { cmdHide_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(udLogOffUp, &QToolButton::clicked, this, [this] {
        // Text without a number counts as 0 and a negative one is raised to 0 before the step: ""
        // gives 1, "-3" gives 1, "5" gives 6, and "999" stays 999.
        txtLogOff->setText(QString::number(qMin<qint64>(999, qMax<qint64>(0, CLng(Val(txtLogOff->text()))) + 1)));
    });
    connect(udLogOffDown, &QToolButton::clicked, this, [this] {
        // The down arrow stops at 1: "5" gives 4, while "1" and an empty box both give 1.
        txtLogOff->setText(QString::number(qMax<qint64>(1, CLng(Val(txtLogOff->text())) - 1)));
    });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(g, &FlexGrid::mouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) { g_MouseDown(b); });
    connect(g, &FlexGrid::mouseMoved, this, [this](Qt::MouseButtons b, Qt::KeyboardModifiers) { g_MouseMove(b); });
    connect(g, &FlexGrid::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) { g_MouseUp(b); });
}

bool frmManager::eventFilter(QObject* o, QEvent* e)
{
    if (userLeft(e)) {
        // The name box and its edit line both report the focus leaving.
        const bool nameBox = o == cmbUserName || (cmbUserName->lineEdit() && o == cmbUserName->lineEdit());
        // Qt already reports the widget receiving the focus while FocusOut is delivered. A move
        // between the combo box and its own parts is therefore recognised here and is not taken as
        // leaving.
        if (nameBox && !cmbUserName->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != cmbUserName)
            // After the box has finished with the edit (it may put a list entry's text back).
            QTimer::singleShot(0, this, [this] { cmbUserName_LostFocus(); });
        else if (o == txtPassword)
            txtPassword_LostFocus();
    }
    // The event is only observed: it goes on to the base class, so the boxes still handle their
    // own loss of focus.
    return Screen::eventFilter(o, e);
}

void frmManager::showCompact()
{
    m_adminView = false;
    // The log-on view has no administrator at work to time out, so the limit set by
    // showAdministration is taken off again.
    disableInactivityClose();
    fraAdmin->setVisible(false);
    // Comes after the hiding, because a hidden frame takes no room in the layout and the window
    // can then shrink to the log-on boxes.
    adjustSize();
}

void frmManager::showAdministration()
{
    // A delay of 0 or less would leave the administrator no time, so 10 is passed in its place;
    // otherwise LogOffDelaySecs is passed, with 1 as its lowest value. Both come from the
    // logged-on user, who must be set before this call.
    m_adminView = true;
    // The administrator is timed out as any user is on the main window.
    enableInactivityClose(nullptr, LogOffDelay <= 0 ? 10 : qMax(1, LogOffDelaySecs));
    // Must come before the size is worked out below: a hidden frame adds nothing to the layout's
    // size hint, and the window would be measured as the small log-on view.
    fraAdmin->setVisible(true);
    // Placed by the size it grows to, not by the size last reported: under a
    // window manager the new size is confirmed only later, and a window placed
    // by the old one ran below the display. Centred on the display, not kept
    // where the small log-on view stood: a view pushed against the display's
    // bottom ran below it by what the window manager's frame added after.
    const QSize grown = sizeHint().expandedTo(minimumSizeHint());
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (display) {
        // The available geometry leaves out the room taken by task bars and panels. It may start
        // at a point other than 0,0, which is why left and top are added further down.
        const QRect free = display->availableGeometry();
        // resize() takes the size without the window frame while move() places the frame, so the
        // difference is needed for both. With 1280 x 1000 free, a view of 900 x 600 and a frame
        // adding 10 x 40, the framed window is 910 x 640 and goes to 185,180.
        const QSize frameExtra = frameGeometry().size() - size();
        // A view larger than the display is cut to what fits inside the frame: a height of 1100 on
        // that display becomes 960, and the framed window then fills the 1000 exactly.
        const QSize fits = grown.boundedTo(free.size() - frameExtra);
        const QSize frame = fits + frameExtra;
        const QPoint at(free.left() + std::max(0, (free.width() - frame.width()) / 2),
                        free.top() + std::max(0, (free.height() - frame.height()) / 2));
        resize(fits);
        move(at);
    } else {
        adjustSize();
        keepWithinScreen();
    }
}

QStringList frmManager::groupsOffered() const
{
    // The switches decide which groups' names are listed for log-on. They narrow the list and
    // nothing else: cmdOK_Click looks up whatever name stands in the box.
    QStringList out;
    if (LookUp)
        out << GroupLookUp;
    if (Operator)
        out << GroupUsers;
    if (Manager)
        out << GroupManagers;
    if (Secretary)
        out << GroupSecretarys;
    if (Administrator)
        out << GroupAdministrators;
    if (HistoLookUp)
        out << GroupHistoLookUp;
    if (Microbiologists)
        out << GroupMicrobiologists;
    return out;
}

QStringList frmManager::groupsShown() const
{
    // There is no box for Microbiologists: they are never listed here.
    QStringList out;
    if (chkLookUp->isChecked())
        out << GroupLookUp;
    if (chkUsers->isChecked())
        out << GroupUsers;
    if (chkManagers->isChecked())
        out << GroupManagers;
    if (chkSecretarys->isChecked())
        out << GroupSecretarys;
    if (chkAdministrators->isChecked())
        out << GroupAdministrators;
    if (chkHistoLookUp->isChecked())
        out << GroupHistoLookUp;
    return out;
}

void frmManager::Form_Deactivate()
{
    // The flag is up just while cmdOK_Click shows its box about a failed log-on, so a deactivation
    // at that time is put down to the box. Form_Activate picks up the note made here.
    if (m_tellingOfFailure)
        m_boxOverFailure = true;
}

// Prepares the log-on view whenever the window becomes active. The note left by Form_Deactivate is
// read and cleared in one step, so one activation is skipped for a failure box and the next one
// again starts a fresh count.
void frmManager::Form_Activate()
{
    // Back from the box that told of a failed log-on: the count goes on.
    if (std::exchange(m_boxOverFailure, false))
        return;
    if (!m_firstAdminAsked) {
        // Set before the question is asked, because the modal form closing activates this window
        // again and would otherwise bring the question back.
        m_firstAdminAsked = true;
        AskFirstAdministrator();
    }
    // FillCombo keeps the text in the box, so the name of an administrator just created survives
    // this second filling.
    FillCombo();
    // An administrator who is logged on keeps the grid when coming back to the window; for anyone
    // else, or nobody, the window goes back to the log-on boxes.
    if (!SameGroup(UserMemberOf, GroupAdministrators))
        showCompact();
    txtPassword->clear();
    m_failures = 0;
}

void frmManager::AskFirstAdministrator()
{
    trap(frmmanager::kModule, QStringLiteral("AskFirstAdministrator"), [&] {
        if (HasAdministrator())
            return;
        // The form lives on the stack so that CreatedName can still be read after it has closed.
        frmFirstAdministrator f(this);
        f.showModal();
        // The name stays empty when the form was left without creating anybody. Otherwise it is
        // entered for the user, who has just the password left to type.
        if (!f.CreatedName.isEmpty()) {
            FillCombo();
            cmbUserName->setEditText(f.CreatedName);
            txtPassword->setFocus();
        }
    });
}

void frmManager::FillCombo()
{
    trap(frmmanager::kModule, QStringLiteral("FillCombo"), [&] {
        BusyCursor busy;
        // Clearing the list also clears the edit line, and adding entries selects the first of
        // them. The text is therefore saved here and put back last, so a refill does not change
        // the name being entered.
        const QString keep = cmbUserName->currentText();
        cmbUserName->clear();
        cmbUserName->addItems(LogOnNames(groupsOffered(), ALPHAORDERTECHNICIANS()));
        cmbUserName->setEditText(keep);
    });
}

void frmManager::cmbUserName_Click()
{
    txtPassword->clear();
}

void frmManager::cmbUserName_LostFocus()
{
    trap(frmmanager::kModule, QStringLiteral("cmbUserName_LostFocus"), [&] {
        const QString typed = cmbUserName->currentText();
        // A blank name may be left without a message, so the user can move on to Exit. It also
        // ends a repeated call: the combo box and its edit line can both queue one, and the first
        // may have emptied the box.
        if (typed.trimmed().isEmpty())
            return;
        const QString name = initial2upper(typed);
        // Gives the name as stored for what was typed, or an empty string when no user matches.
        const QString stored = CompleteUserName(name, ALPHAORDERTECHNICIANS());
        if (stored.isEmpty()) {
            // Emptied before the message, so that if the focus leaves once more because of the
            // box, the blank test above ends the call.
            cmbUserName->setEditText(QString());
            iMsg(QStringLiteral("User Name ") + name + QStringLiteral(" is incorrect !"), vbOKOnly, kCaption);
            cmbUserName->setFocus();
            return;
        }
        cmbUserName->setEditText(stored);
    });
}

void frmManager::txtPassword_LostFocus()
{
    // New passwords are put in capitals before they are stored (NewPass, cmdSave_Click), so the
    // one typed at log-on is put in the same form.
    txtPassword->setText(txtPassword->text().toUpper());
}

void frmManager::cmdOK_Click()
{
    trap(frmmanager::kModule, QStringLiteral("cmdOK_Click"), [&] {
        const QString typed = txtPassword->text();
        const std::optional<UserRecord> user = FindUserForLogOn(cmbUserName->currentText().trimmed());
        // An unknown name and a wrong password take the same path: both count as a failure and
        // bring the same message, which does not say which of the two was wrong.
        if (!user || !VerifyUserRecord(*user, typed)) {
            ++m_failures;
            // The count runs over the activations caused by the failure box. The first failure
            // leaves "2 more tries", the second "1 more try", and the third ends the program.
            if (m_failures >= 3) {
                iMsg(QStringLiteral("3 Logins tried! Program will now close!\nContact System Administrator!"), vbOKOnly,
                     kCaption);
                requestExit();
                return;
            }
            txtPassword->clear();
            // The user is told why, and how many tries are left. The box closing
            // over the screen activates it again, which must not start the count
            // afresh (Form_Activate).
            const int left = 3 - m_failures;
            // Must be up for as long as the box is open, since Form_Deactivate looks at it then.
            // The activation that follows may come after it has been lowered, which is why
            // Form_Activate goes by the second flag.
            m_tellingOfFailure = true;
            iMsg(QStringLiteral("User Name or Password is incorrect!\n%1 more %2 before the program closes.")
                     .arg(left)
                     .arg(left == 1 ? QStringLiteral("try") : QStringLiteral("tries")),
                 vbOKOnly + vbExclamation, kCaption);
            m_tellingOfFailure = false;
            txtPassword->setFocus();
            return;
        }

        // Set before the expiry check because NewPass works on the global UserName.
        SetLoggedOnUser(*user);
        cmbUserName->setEditText(user->Name);
        // A stored value that is not hashed yet is replaced while the typed password is at hand.
        // The step has a trap of its own, so that an error in it does not keep a user with the
        // right password from logging on.
        if (!IsHashedPassword(user->PassWord.toString()))
            trap(frmmanager::kModule, QStringLiteral("cmdOK_Click"), [&] { RehashPlainPassword(*user, typed); });

        if (PNE() && PasswordDue(user->PassDate, true, PasswordExpiryDays(), Clock::now().date())) {
            // The user was already set as logged on above, so a password change left unfinished
            // has to take that back. The log-on view stays open.
            if (!NewPass()) {
                // Nobody there to finish the change: nobody is logged on.
                ForgetLoggedOnUser();
                return;
            }
        }

        // An administrator stays in this window. The grid is filled first and the view grown after
        // it; the other groups get their options loaded and the window hidden.
        if (SameGroup(UserMemberOf, GroupAdministrators)) {
            FillG();
            showAdministration();
            return;
        }
        LoadUserOpts();
        hideScreen();
    });
}

// Repeats until a password is accepted and stored. The outer loop starts over after a password
// refused as used before, the inner one after a mismatch or a short entry. False comes back just
// when a box went unanswered, and then nothing has been changed.
bool frmManager::NewPass()
{
    const QString enter = QStringLiteral("Enter New PassWord");
    const QString verify = QStringLiteral("Verify New PassWord");
    for (;;) {
        QString first, second;
        if (!askPassword(enter, first) || !askPassword(verify, second))
            return false;
        // Put in capitals before the comparison, so "abc123" and "ABC123" count as the same entry,
        // and the check for earlier use sees the text that will be stored.
        first = first.toUpper();
        second = second.toUpper();
        // A mismatch is named before a short length, so two different short entries are told that
        // they do not match. Two empty answers do match but are too short, and the question
        // returns.
        while (first != second || first.length() < MinPasswordLength) {
            const QString why = first != second ? QStringLiteral("Passwords don't match!")
                                                : QStringLiteral("Password must be at least six Characters.");
            if (!askPassword(why + QLatin1Char('\n') + enter, first) || !askPassword(verify, second))
                return false;
            first = first.toUpper();
            second = second.toUpper();
        }
        const PasswordReuse reuse = CheckPasswordReuse(UserName, first, Clock::now().date());
        if (reuse.previouslyUsed)
            iMsg(QStringLiteral("Password previously used"), vbExclamation, kCaption);
        if (reuse.current)
            iMsg(QStringLiteral("Password in use or been used!"), vbExclamation, kCaption);
        // Both reasons above can apply at once, and each has then shown its own message before the
        // questions start again.
        if (reuse.refused())
            continue;
        ChangePassword(UserName, first);
        iMsg(UserName + QStringLiteral(" your Password is now Changed. Thank You!"), vbInformation, kCaption);
        return true;
    }
}

void frmManager::cmdHide_Click()
{
    unload();
}

void frmManager::cmdCancel_Click()
{
    // Cancel leaves the window open, so no closing step asks about an unsaved operator; the
    // question is put here before anything is cleared.
    if (!leaveGuard().mayLeave())
        return;
    trap(frmmanager::kModule, QStringLiteral("cmdCancel_Click"), [&] {
        FillCombo();
        // FillCombo puts the old name back into the box, so the name is taken out after it and not
        // before.
        cmbUserName->setCurrentIndex(-1);
        cmbUserName->setEditText(QString());
        txtPassword->clear();
        // The administrator leaves.
        ForgetLoggedOnUser();
        showCompact();
    });
}

// ---------------------------------------------------------------- administration grid

void frmManager::setRowTips(int row)
{
    g->setCellToolTip(row, colInUse, QStringLiteral("Click to Toggle Yes/No"));
    // The tip is empty when the list is alphabetical, since g_MouseUp stores no dragged order
    // then.
    g->setCellToolTip(row, colName, ALPHAORDERTECHNICIANS() ? QString() : QStringLiteral("Drag to change List Order"));
}

void frmManager::FillG()
{
    trap(frmmanager::kModule, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        for (const UserRecord& u : UsersOfGroups(groupsShown(), ALPHAORDERTECHNICIANS())) {
            // The cells follow the column order of the format string. The name is in capitals, and
            // takeStoredListOrder depends on that when it matches rows to users. The password
            // column holds a fixed text whatever is stored.
            const QStringList cells{u.InUse ? QStringLiteral("Yes") : QStringLiteral("No"),
                                    u.Name.toUpper(),
                                    u.Code,
                                    u.MemberOf,
                                    QString::number(u.LogOffDelay),
                                    QStringLiteral("*****"),
                                    QString()};
            g->addItem(cells);
            // addItem without a position appends, so the new row is the last one.
            const int r = g->rows() - 1;
            // The stored value guards a password reset; it is never shown.
            g->setCellData(r, colGuard, u.PassWord);
            // The values read, which a click writes over.
            g->setCellData(r, colInUse, u.InUseRead);
            g->setCellData(r, colMemberOf, u.MemberOfRead);
            g->setCellData(r, colLogOffDelay, u.LogOffDelayRead);
            // The name column carries the list order as read, not the name, because dragging a row
            // by its name is what changes that order.
            g->setCellData(r, colName, u.ListOrderRead);
            setRowTips(r);
        }
        FixG(g);
    });
    // Stands outside the trap so that the grid is visible even when filling it failed.
    g->setVisible(true);
}

void frmManager::chkShow_MouseUp(QCheckBox* box)
{
    Q_UNUSED(box);
    // The list must cover at least one group. Unticking the last box ticks Administrators, so if
    // Administrators was that last box it goes straight back on.
    if (groupsShown().isEmpty())
        chkAdministrators->setChecked(true);
    FillG();
}

void frmManager::g_Click()
{
    trap(frmmanager::kModule, QStringLiteral("g_Click"), [&] {
        const int r = g->mouseRow();
        const int c = g->mouseCol();
        // A position outside the cells gives a negative row or column, and there is nothing to act
        // on.
        if (r < 0 || c < 0)
            return;
        if (r < g->fixedRows()) {
            // The selection is stretched from the first row under the heading to the last, so the
            // sort takes in the whole list.
            g->setRow(g->fixedRows());
            g->setRowSel(g->rows() - 1);
            g->setCol(c);
            g->sort(m_nextSortDescending ? GridSort::GenericDescending : GridSort::GenericAscending);
            // One direction is kept for all columns: a click on any heading reverses it, whichever
            // column was sorted before.
            m_nextSortDescending = !m_nextSortDescending;
            return;
        }
        const QString name = g->textMatrix(r, colName);
        if (name.isEmpty())
            return;
        // Each click writes its cell over the value read with the grid: a user
        // changed at another workstation since is refused in one sentence and
        // the grid shows what is stored.
        auto write = [&](const QString& column, const QVariant& now) {
            // The old value is the data of the clicked cell. A column can use this helper only if
            // FillG stored the value read in that same column, as it does for In Use, Member Of
            // and Log Off Delay.
            return SaveOrTell(frmmanager::kModule, QStringLiteral("g_Click"), QStringLiteral("user list"), QString(),
                              [&] { SetUserColumnOverRead(name, column, g->cellData(r, c), now); });
        };
        switch (c) {
        case colInUse: {
            // The account of this name cannot be switched in or out of use here, whatever its
            // capitals. The comparison ignores case because the grid shows names in capitals.
            if (name.compare(QStringLiteral("Administrator"), Qt::CaseInsensitive) == 0)
                break;
            const bool inUse = g->textMatrix(r, colInUse) != QLatin1String("Yes");
            // This changes the text alone. The cell data keeps the value read, which the write on
            // the next line still needs for its comparison.
            g->setTextMatrix(r, colInUse, inUse ? QStringLiteral("Yes") : QStringLiteral("No"));
            write(QStringLiteral("InUse"), inUse ? 1 : 0);
            break;
        }
        case colMemberOf: {
            const QString now = g->textMatrix(r, colMemberOf);
            const QString next = NextGroup(now);
            // When NextGroup has no other group to offer there is nothing to write.
            if (next == now)
                break;
            g->setTextMatrix(r, colMemberOf, next);
            write(QStringLiteral("MemberOf"), next);
            break;
        }
        case colLogOffDelay: {
            // Disabled while the input box is open so that no second click reaches the grid.
            // Should the box throw, the line after the trap enables it again.
            g->setEnabled(false);
            const QString answer = iBOX(QStringLiteral("Log Off Delay. (Minutes)"), kCaption, g->textMatrix(r, colLogOffDelay));
            g->setEnabled(true);
            // An empty answer leaves the delay as it was; 0 has to be typed to be stored.
            if (answer.isEmpty())
                break;
            const double typed = Val(answer);
            // 0 is within the range here, and showAdministration passes 10 for an administrator
            // who has it. Text that does not begin with a number also reads as 0.
            if (typed < 0 || typed > double(MaxLogOffDelayMinutes)) {
                iMsg(LogOffDelayRange(), vbExclamation, kCaption);
                break;
            }
            const int minutes = int(CLng(typed));
            g->setTextMatrix(r, colLogOffDelay, QString::number(minutes));
            write(QStringLiteral("LogOffDelay"), minutes);
            break;
        }
        case colPassword: {
            g->setEnabled(false);
            const QString answer = iBOX(QStringLiteral("Reset Password"), kCaption, QString(), true);
            g->setEnabled(true);
            if (answer.isEmpty())
                break;
            if (answer.length() < MinPasswordLength) {
                iMsg(QStringLiteral("Password must be at least six Characters."), vbCritical, kCaption);
                break;
            }
            // The check uses the guard column and not the clicked cell, because the password
            // column holds nothing but asterisks and has no value read stored with it.
            SaveOrTell(frmmanager::kModule, QStringLiteral("g_Click"), QStringLiteral("user list"), QString(), [&] {
                ResetUserPassword(name, answer, g->cellData(r, colGuard),
                                  AdministratorPassDate(PasswordExpiryDays(), Clock::now().date()));
            });
            break;
        }
        // The Code and Name columns have nothing to change by a click, so the list is not read
        // again. A click ending a drag on the name also stops here.
        default:
            return;
        }
        // Read again after a write, a refusal or a dropped entry alike, so that the text set in
        // advance gives way to what is stored.
        FillG();
        // The new list can be shorter, for instance when the user has just moved into a group that
        // is not ticked, so the old row is selected only if it still exists.
        if (r < g->rows()) {
            g->setRow(r);
            g->setCol(c);
        }
    });
    // Outside the trap, so an error raised while an input box was open cannot leave the grid
    // disabled.
    g->setEnabled(true);
}

void frmManager::g_MouseDown(Qt::MouseButton button)
{
    // A drag can begin with the left button on a filled name cell below the heading. Nothing moves
    // yet: the press only arms it, and g_MouseMove does the work.
    m_dragArmed = button == Qt::LeftButton && g->mouseRow() >= g->fixedRows() && g->mouseCol() == colName &&
                  !g->textMatrix(g->mouseRow(), colName).isEmpty();
    m_pressRow = m_dragArmed ? g->mouseRow() : -1;
    m_dragCells.clear();
    m_dragRow = -1;
}

void frmManager::g_MouseMove(Qt::MouseButtons buttons)
{
    trap(frmmanager::kModule, QStringLiteral("g_MouseMove"), [&] {
        if (!m_dragArmed || !(buttons & Qt::LeftButton))
            return;
        // The texts are copied at the first movement and not at the press. From then on m_dragRow
        // is no longer -1, which is how g_MouseUp tells a drag from a plain click.
        if (m_dragCells.isEmpty()) {
            for (int c = 0; c < g->cols(); ++c)
                m_dragCells.append(g->textMatrix(m_pressRow, c));
            m_dragRow = m_pressRow;
        }
        const int r = g->mouseRow();
        // The heading, the area past the last row and the row's present place cause no move, so
        // the rows are rebuilt just when the pointer reaches another row.
        if (r < g->fixedRows() || r >= g->rows() || r == m_dragRow)
            return;
        // The values read travel with the row.
        QList<QVariant> read;
        // Gathered before the row is removed, because its cell data goes with it and addItem
        // brings back the texts alone.
        for (int c = 0; c < g->cols(); ++c)
            read.append(g->cellData(m_dragRow, c));
        g->removeItem(m_dragRow);
        // Taking the row out first makes the target index right in both directions. Dragging row 2
        // to row 4 moves old rows 3 and 4 up to 2 and 3, and inserting at 4 puts the dragged row
        // after them.
        g->addItem(m_dragCells, r);
        for (int c = 0; c < g->cols(); ++c)
            g->setCellData(r, c, read.value(c));
        // The row in the new place is a new one, so its tips have to be set again.
        setRowTips(r);
        // The next movement starts from here, while m_pressRow keeps the starting place for the
        // comparison in g_MouseUp.
        m_dragRow = r;
        g->setRow(r);
    });
}

void frmManager::takeStoredListOrder()
{
    // Brings the order values in the grid up to what is stored without touching the order on show.
    // g_MouseUp passes it to changeOrTell for a refused save, so the next drag is compared with
    // the newer values.
    QHash<QString, QVariant> stored;
    // The ticked groups are the same ones FillG lists. Their sequence does not matter here, as the
    // rows are matched by name in capitals.
    for (const UserRecord& u : UsersOfGroups(groupsShown(), false))
        stored.insert(u.Name.toUpper(), u.ListOrderRead);
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (const auto it = stored.constFind(g->textMatrix(r, colName)); it != stored.cend())
            g->setCellData(r, colName, *it);
}

void frmManager::g_MouseUp(Qt::MouseButton button)
{
    Q_UNUSED(button);
    trap(frmmanager::kModule, QStringLiteral("g_MouseUp"), [&] {
        // Only a row dragged to another place writes the order: a click is
        // no move. The order shown is stored over the order read with the
        // list; moved at another workstation since, it is told, the order
        // dragged stays on show and the stored order becomes the one read, so
        // a second drag stores it knowingly.
        if (!ALPHAORDERTECHNICIANS() && m_dragRow >= 0 && m_dragRow != m_pressRow) {
            // The two lists run in step: the entry at a position in the second is the order read
            // for the user at that position in the first. Their sequence is the new order from top
            // to bottom. A row dragged away and back to its starting place does not get here.
            QStringList names;
            QList<QVariant> read;
            for (int r = g->fixedRows(); r < g->rows(); ++r)
                if (!g->textMatrix(r, colName).isEmpty()) {
                    names.append(g->textMatrix(r, colName));
                    read.append(g->cellData(r, colName));
                }
            if (!names.isEmpty())
                changeOrTell(frmmanager::kModule, QStringLiteral("g_MouseUp"), QStringLiteral("List Order"),
                             QStringLiteral("list order"), QString(), [&] { SetListOrder(names, read); },
                             [this] { takeStoredListOrder(); });
        }
    });
    // Reset outside the trap, so a failed save leaves no half-finished drag for the next mouse
    // movement to carry on.
    m_dragCells.clear();
    m_dragArmed = false;
    m_dragRow = -1;
}

// ---------------------------------------------------------------- add panel

void frmManager::cmdSave_Click()
{
    trap(frmmanager::kModule, QStringLiteral("cmdSave_Click"), [&] {
        // The tidied texts go back into the boxes, so the checks, AddUser and the user all see the
        // same values. Both passwords are in capitals before they are compared.
        txtName->setText(txtName->text().trimmed());
        txtCode->setText(txtCode->text().trimmed().toUpper());
        txtPass->setText(txtPass->text().trimmed().toUpper());
        txtConfirm->setText(txtConfirm->text().trimmed().toUpper());
        // An empty box, text without a number and anything below 1 become 5, so the test for the
        // highest value sees a usable number.
        if (Val(txtLogOff->text()) < 1)
            txtLogOff->setText(QStringLiteral("5"));
        if (Val(txtLogOff->text()) > double(MaxLogOffDelayMinutes)) {
            iMsg(LogOffDelayRange(), vbExclamation, kCaption);
            return;
        }

        if (txtName->text().isEmpty() || txtCode->text().isEmpty() || txtPass->text().isEmpty()) {
            iMsg(QStringLiteral("Must have Name, Code,\nand Password."), vbCritical, kCaption);
            return;
        }
        if (cmbMemberOf->currentIndex() < 0) {
            iMsg(QStringLiteral("Member Of ???"), vbCritical, kCaption);
            return;
        }
        if (txtPass->text() != txtConfirm->text()) {
            txtPass->clear();
            txtConfirm->clear();
            iMsg(QStringLiteral("Password/Confirm don't match.\nRetype Password and Confirmation"), vbCritical, kCaption);
            return;
        }
        // The name and code are looked up first so that the message can name the box at fault, and
        // just that box is emptied. AddUser reports the same two cases again for a user added in
        // between.
        if (UserNameExists(txtName->text())) {
            iMsg(QStringLiteral("Name already used."), vbExclamation, kCaption);
            txtName->clear();
            return;
        }
        if (UserCodeExists(txtCode->text())) {
            iMsg(QStringLiteral("Code already used."), vbExclamation, kCaption);
            txtCode->clear();
            return;
        }
        const AddUserResult added = AddUser(txtName->text(), txtCode->text(), txtPass->text(),
                                            cmbMemberOf->currentText(), int(CLng(Val(txtLogOff->text()))),
                                            AdministratorPassDate(PasswordExpiryDays(), Clock::now().date()));
        // Added at another workstation since the checks above: the same words.
        if (added == AddUserResult::NameTaken) {
            iMsg(QStringLiteral("Name already used."), vbExclamation, kCaption);
            txtName->clear();
            // Read again so that the user who took the name meanwhile can appear in the list,
            // provided the box of that user's group is ticked.
            FillG();
            return;
        }
        if (added == AddUserResult::CodeTaken) {
            iMsg(QStringLiteral("Code already used."), vbExclamation, kCaption);
            txtCode->clear();
            FillG();
            return;
        }
        // Reached only after a successful addition. If AddUser throws, the boxes keep what was
        // typed.
        FillG();
        txtName->clear();
        txtCode->clear();
        txtPass->clear();
        txtConfirm->clear();
        cmbMemberOf->setCurrentIndex(-1);
        txtLogOff->setText(QStringLiteral("5"));
        // Taken after the boxes are back at their starting values, so the saved operator is not
        // asked about on leaving.
        m_add->loadAbsent();
    });
}

// ================================================================ frmFirstAdministrator

frmFirstAdministrator::frmFirstAdministrator(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmFirstAdministrator"));
    setWindowTitle(kCaption);
    lblNote = new QLabel(QStringLiteral("No administrator has been set up yet.\n"
                                        "Enter the name, code and password of the first administrator."),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    txtName = textBox(this, "txtName");
    txtCode = textBox(this, "txtCode");
    txtPass = passwordBox(this, "txtPass");
    txtConfirm = passwordBox(this, "txtConfirm");
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setCancelButton(cmdCancel);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    form->addWidget(txtName, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Code"), this), 1, 0);
    form->addWidget(txtCode, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Password"), this), 2, 0);
    form->addWidget(txtPass, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Confirm Password"), this), 3, 0);
    form->addWidget(txtConfirm, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblNote);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // What was typed is asked about on Cancel, Escape and the close box: Yes
    // gives it up, No stays.
    m_typed = new EditRecord(this, QStringLiteral("The first administrator"));
    m_typed->watch(txtName, BoxRule::text(), QStringLiteral("Name"));
    m_typed->watch(txtCode, BoxRule::text(), QStringLiteral("Code"));
    m_typed->watch(txtPass, BoxRule::asTyped(), QStringLiteral("Password"));
    m_typed->watch(txtConfirm, BoxRule::asTyped(), QStringLiteral("Confirm Password"));
    // Called while the four boxes are empty, so closing the form untouched raises no question.
    m_typed->loadAbsent();
    leaveGuard().watch(m_typed);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

void frmFirstAdministrator::cmdOK_Click()
{
    // The checks run from missing entries to a mismatch to the length, and each one that fails
    // leaves the form open. The last two also empty both password boxes, so that neither is
    // retyped against an old entry.
    trap(QStringLiteral("frmFirstAdministrator"), QStringLiteral("cmdOK_Click"), [&] {
        txtName->setText(txtName->text().trimmed());
        txtCode->setText(txtCode->text().trimmed().toUpper());
        txtPass->setText(txtPass->text().trimmed().toUpper());
        txtConfirm->setText(txtConfirm->text().trimmed().toUpper());
        if (txtName->text().isEmpty() || txtCode->text().isEmpty() || txtPass->text().isEmpty()) {
            iMsg(QStringLiteral("Must have Name, Code,\nand Password."), vbCritical, kCaption);
            return;
        }
        if (txtPass->text() != txtConfirm->text()) {
            txtPass->clear();
            txtConfirm->clear();
            iMsg(QStringLiteral("Password/Confirm don't match.\nRetype Password and Confirmation"), vbCritical, kCaption);
            return;
        }
        if (txtPass->text().length() < MinPasswordLength) {
            txtPass->clear();
            txtConfirm->clear();
            iMsg(QStringLiteral("Password must be at least six Characters."), vbCritical, kCaption);
            return;
        }
        // Either way nothing typed is left to ask about as the form closes.
        if (!CreateFirstAdministrator(txtName->text(), txtCode->text(), txtPass->text(), 5)) {
            // False means that an administrator exists after all, for example one created
            // elsewhere while this form was open. CreatedName stays empty, so the log-on view
            // fills in no name.
            iMsg(QStringLiteral("An administrator has been set up already."), vbExclamation, kCaption);
            m_typed->takeState();
            unload();
            return;
        }
        // This is the form's one result, read by AskFirstAdministrator after the form has closed,
        // so it is set before unload. The name gets the same capitals that cmbUserName_LostFocus
        // gives to a typed one.
        CreatedName = initial2upper(txtName->text());
        m_typed->takeState();
        unload();
    });
}

} // namespace qv

#include "moc_frmManager.cpp"
