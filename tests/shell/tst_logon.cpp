// Log-on, password expiry and change, user administration and the first
// administrator.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Clock.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Globals.h"
#include "frame/core/Passwords.h"
#include "frame/core/modDbDesign.h"
#include "frame/core/ProgramEnd.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "shell/frmManager.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using qv::BoxHook;

namespace {

// A fixed moment for the calls that take the date as an argument, so that their day and month
// limits fall in the same place on whatever day the tests run. The log-on and administration tests
// mostly count from the machine's own date instead, because those screens are not handed one.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 30));

// Writes the row straight into Users, past the checks of the add panel, so a test can set up
// states the panel would not store: a plain-text password, an old password date, a user out of
// use. The password is hashed unless plain is true, and an invalid passDate is stored as the null
// date. The log-off delay is 7 minutes for everybody, which later tests count on (7 minutes, 420
// seconds).
void addUser(const QString& name, const QString& code, const QString& group, const QString& password,
             const QDateTime& passDate = QDateTime(), int inUse = 1, int listOrder = 999, bool plain = false)
{
    db::insert(db::Cnxn(0), QStringLiteral("Users"),
               {{QStringLiteral("Name"), name},
                {QStringLiteral("Code"), code},
                {QStringLiteral("MemberOf"), group},
                {QStringLiteral("PassWord"), plain ? password : qv::HashPassword(password)},
                {QStringLiteral("InUse"), inUse},
                {QStringLiteral("LogOffDelay"), 7},
                {QStringLiteral("ListOrder"), listOrder},
                {QStringLiteral("PassDate"), passDate.isValid() ? QVariant(passDate) : db::nullDateTime()}});
}

// Returns the column as it stands in the table. A hash is salted, so hashing a password again and
// comparing strings never matches it; check the result with VerifyPassword. Comparing strings is
// right only to show that a value was left alone, or for a row still in plain text.
QString storedPassword(const QString& name)
{
    return db::scalar(0, QStringLiteral("SELECT PassWord FROM Users WHERE Name = ?"), {name}).toString();
}

// Switches on all seven group flags of the form, which decide whose names the log-on list offers.
// It has to run before activate() or FillCombo(), since the list is filled from the flags as they
// stand at that moment.
void offerAll(qv::frmManager& f)
{
    f.LookUp = f.Operator = f.Manager = f.Secretary = f.Administrator = f.HistoLookUp = f.Microbiologists = true;
}

namespace tst_logon {
// Fills both boxes and presses OK without moving the focus, so nothing here relies on the name box
// being left first. The click runs its handler before it returns: answers to boxes that the log-on
// will ask must be queued in BoxHook before this call, and the result can be read straight after
// it.
void logOn(qv::frmManager& f, const QString& name, const QString& password)
{
    f.cmbUserName->setEditText(name);
    f.txtPassword->setText(password);
    f.cmdOK->click();
}

// Reads one column from top to bottom as the grid shows it, so a comparison checks the order as
// well as the content. It starts after the fixed rows, which keeps the headings out of the list.
QStringList column(qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}
} // namespace tst_logon

// Finds a user's row by the exact text of the name cell. The grid shows names in upper case, so
// they must be passed that way. The result is -1 when the user is not listed, and it holds only
// until the rows are sorted, dragged or read again; look the row up afresh after such a step.
int rowOf(qv::FlexGrid* g, const QString& name)
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g->textMatrix(r, qv::frmManager::colName) == name)
            return r;
    return -1;
}

// Presses on one cell, moves over another with the button held and lets go.
void drag(qv::FlexGrid* g, int fromRow, int toRow, int col)
{
    // The mouse events go to the viewport and not to the grid itself, because the cell rectangles
    // are used as positions inside the viewport.
    QWidget* vp = g->viewport();
    const QPointF a = g->cellRect(fromRow, col).center();
    const QPointF b = g->cellRect(toRow, col).center();
    // The two button arguments follow Qt's convention: first the button that caused the event,
    // then the buttons held after it. A press therefore has the left button in both places, a move
    // has none as its cause but the left one held, and a release has it as the cause with none
    // held any more.
    QMouseEvent press(QEvent::MouseButtonPress, a, vp->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move1(QEvent::MouseMove, a, vp->mapToGlobal(a), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move2(QEvent::MouseMove, b, vp->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, b, vp->mapToGlobal(b), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The order is that of a real drag: press, a move still on the first cell, a move over the
    // target, release. sendEvent delivers each one before it returns, so the grid has finished
    // with the drop when this function ends and no waiting is needed.
    QApplication::sendEvent(vp, &press);
    QApplication::sendEvent(vp, &move1);
    QApplication::sendEvent(vp, &move2);
    QApplication::sendEvent(vp, &release);
}

} // namespace

// ---------------------------------------------------------------- stored passwords

class TestPasswords : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so rows added
    // for one case are not there for the next.
    void init() { qvtest::clean(); }

    // The columns are the stored value, what is typed, and whether the two should match. The rows
    // cover hashes, values from before hashing and a hash that cannot be read, all of which go
    // through the same VerifyPassword.
    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // The hash is made from mixed case while the rows below type it in upper and in lower
        // case. Both match only if the case is levelled when hashing and again when checking.
        const QString h = qv::HashPassword(QStringLiteral("Secret1"));
        QTest::newRow("hash, same case") << h << "SECRET1" << true;
        QTest::newRow("hash, any case") << h << "secret1" << true;
        QTest::newRow("hash, wrong") << h << "secret2" << false;
        QTest::newRow("hash, empty") << h << "" << false;
        // The sharp s has no single capital in the usual upper-casing and becomes SS, so a
        // seven-letter word turns into eight characters. Levelling the case one character at a
        // time would fail this row.
        QTest::newRow("sharp s") << qv::HashPassword(QStringLiteral("Straße1")) << "STRASSE1" << true;
        QTest::newRow("hash of non-ASCII, lower") << qv::HashPassword(QStringLiteral("ÆØÅ-bé")) << "æøå-BÉ" << true;
        QTest::newRow("plain, any case") << "SECRET1" << "Secret1" << true;
        QTest::newRow("plain, wrong") << "SECRET1" << "SECRET" << false;
        // The value begins like a hash but breaks off, and the typed text is the very same string.
        // If an unreadable hash were treated as a plain-text password the two would be equal and
        // the log-on would go through, so the expected result is false.
        QTest::newRow("damaged hash") << "$argon2id$v=19$m=65536,t=2,p=1$xx" << "$argon2id$v=19$m=65536,t=2,p=1$xx" << false;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // The typed text comes first and the stored value second. Both are plain strings, so the
        // compiler does not notice when they are swapped.
        QCOMPARE(qv::VerifyPassword(typed, stored), matches);
    }

    void hashesAreSaltedAndTagged()
    {
        // The two passwords differ only in case, so they count as one password, yet the hashes
        // must differ because each has its own salt. It follows that a password cannot be looked
        // up by its hash: code that searches a history has to verify row by row.
        const QString a = qv::HashPassword(QStringLiteral("secret1"));
        const QString b = qv::HashPassword(QStringLiteral("SECRET1"));
        QVERIFY(a.startsWith(QLatin1String(qv::PasswordSchemeTag)));
        QVERIFY(qv::IsHashedPassword(a));
        // A value without the scheme tag counts as plain text. The upgrade of older rows depends
        // on this distinction, since only values that are not yet hashed are to be hashed.
        QVERIFY(!qv::IsHashedPassword(QStringLiteral("SECRET1")));
        QVERIFY(a != b);
        QVERIFY(!a.contains(QLatin1String("SECRET1"), Qt::CaseInsensitive));
    }

    // The limit in these rows is 45 days and the last allowed day is day 45 itself: 45 is not due,
    // 46 is. The value -1 stands for a user without a password date, who is not asked for a change
    // even with expiry on.
    void expiry_data()
    {
        QTest::addColumn<bool>("pne");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("due");
        QTest::newRow("off, old date") << false << 400 << false;
        QTest::newRow("on, 45 days") << true << 45 << false;
        QTest::newRow("on, 46 days") << true << 46 << true;
        QTest::newRow("on, no date") << true << -1 << false;
    }
    void expiry()
    {
        QFETCH(bool, pne);
        QFETCH(int, daysAgo);
        QFETCH(bool, due);
        // The time of day does not count: 46 days back late in the evening is 46 days.
        const QDateTime pass = daysAgo < 0 ? QDateTime() : QDateTime(kNow.date().addDays(-daysAgo), QTime(23, 59));
        // Only calendar dates are subtracted. For the row of 46 days the password dates from 28
        // January 2026 at 23:59; up to midnight at the start of 15 March that is 45 days and one
        // minute, which would give 45 if whole periods of 24 hours were counted instead.
        QCOMPARE(qv::PasswordDue(pass, pne, 45, kNow.date()), due);
    }

    void reuse_data()
    {
        QTest::addColumn<QDateTime>("recorded");
        QTest::addColumn<QString>("auditName");
        QTest::addColumn<bool>("previouslyUsed");
        // Today is 15 March 2026: the last 12 calendar months start on 1 March 2025.
        QTest::newRow("last month") << QDateTime(QDate(2026, 2, 1), QTime(9, 0)) << "Ann Lee" << true;
        // The first moment inside the period. The next row lies one minute earlier and is outside
        // it, so the pair fixes the limit at the start of a calendar month and not at the same day
        // a year ago.
        QTest::newRow("12 calendar months") << QDateTime(QDate(2025, 3, 1), QTime(0, 0)) << "Ann Lee" << true;
        QTest::newRow("13 calendar months") << QDateTime(QDate(2025, 2, 28), QTime(23, 59)) << "Ann Lee" << false;
        QTest::newRow("another user's history") << QDateTime(QDate(2026, 2, 1), QTime(9, 0)) << "Bob Roe" << false;
        // The history is found by user name without regard to case, so rows recorded under a
        // differently written name still count.
        QTest::newRow("name in other case") << QDateTime(QDate(2026, 2, 1), QTime(9, 0)) << "ANN LEE" << true;
    }
    void reuse()
    {
        QFETCH(QDateTime, recorded);
        QFETCH(QString, auditName);
        QFETCH(bool, previouslyUsed);
        // The current password differs from the candidate on purpose: the result then has to come
        // from the history rows, and the check for the current password can be tested separately
        // at the end.
        addUser(QStringLiteral("Ann Lee"), QStringLiteral("AL"), qv::GroupUsers, QStringLiteral("CURRENT1"));
        // An older plain row and a hashed one, both holding the candidate.
        for (const QString& pw : {QStringLiteral("CANDIDATE"), qv::HashPassword(QStringLiteral("candidate"))})
            db::insert(db::Cnxn(0), QStringLiteral("UsersAudit"),
                       {{QStringLiteral("Name"), auditName}, {QStringLiteral("PassWord"), pw},
                        {QStringLiteral("DateTimeOfRecord"), recorded}});
        // The rows were inserted without an ArchiveDateTime, so the recorded date alone places
        // them inside or outside the period. The candidate is typed in yet another case than
        // either stored form.
        const qv::PasswordReuse r = qv::CheckPasswordReuse(QStringLiteral("Ann Lee"), QStringLiteral("Candidate"), kNow.date());
        QCOMPARE(r.previouslyUsed, previouslyUsed);
        // The two findings are kept apart: previouslyUsed comes from the audit rows, current from
        // the user's own row. The forced change shows a different message for each of them.
        QVERIFY(!r.current);
        QVERIFY(qv::CheckPasswordReuse(QStringLiteral("Ann Lee"), QStringLiteral("current1"), kNow.date()).current);
    }

    // Runs on the machine's date because ChangePassword is given no date and stamps the change
    // itself. Measuring from kNow would put the change and the check on different calendars.
    void aPasswordGivenUpWithinTheYearCounts()
    {
        // Set 14 months ago and changed last week: it was in use within the
        // last 12 calendar months, although its row was recorded before them.
        const QDateTime set = QDateTime::currentDateTime().addMonths(-14);
        // Inserted here and not through addUser because the row needs its own DateTimeOfRecord, 14
        // months back. That date goes with the old password when the change archives it.
        db::insert(db::Cnxn(0), QStringLiteral("Users"),
                   {{QStringLiteral("Name"), QStringLiteral("Ann Lee")}, {QStringLiteral("Code"), QStringLiteral("AL")},
                    {QStringLiteral("MemberOf"), qv::GroupUsers},
                    {QStringLiteral("PassWord"), qv::HashPassword(QStringLiteral("LONGHELD1"))},
                    {QStringLiteral("InUse"), 1}, {QStringLiteral("PassDate"), set},
                    {QStringLiteral("DateTimeOfRecord"), set}});
        // The change leaves a copy of the old row in UsersAudit with the moment it was replaced as
        // ArchiveDateTime. The check below depends on that moment, as the recorded date alone
        // would put the old password outside the period.
        qv::ChangePassword(QStringLiteral("Ann Lee"), QStringLiteral("NEWPASS1"));
        const QDate today = QDate::currentDate();
        QVERIFY(qv::CheckPasswordReuse(QStringLiteral("Ann Lee"), QStringLiteral("longheld1"), today).previouslyUsed);
        QVERIFY(qv::CheckPasswordReuse(QStringLiteral("Ann Lee"), QStringLiteral("newpass1"), today).current);
        // Given up more than 12 calendar months ago: free again.
        db::exec(0, QStringLiteral("UPDATE UsersAudit SET ArchiveDateTime = ? WHERE Name = ?"),
                 {set.addDays(10), QStringLiteral("Ann Lee")});
        // The archive date is now 14 months less 10 days ago. The period reaches back to the first
        // of a month, which is never more than 13 months, so the password lies outside it on
        // whatever day of the month the test runs.
        QVERIFY(!qv::CheckPasswordReuse(QStringLiteral("Ann Lee"), QStringLiteral("longheld1"), today).refused());
    }

    void otherUsersPasswordsAreNotLookedAt()
    {
        // Both users exist with different passwords, and one tries to take the password the other
        // has now. Refusing it would tell the first user what a colleague's password is.
        addUser(QStringLiteral("Ann Lee"), QStringLiteral("AL"), qv::GroupUsers, QStringLiteral("CURRENT1"));
        addUser(QStringLiteral("Bob Roe"), QStringLiteral("BR"), qv::GroupUsers, QStringLiteral("BOBSPASS"));
        QVERIFY(!qv::CheckPasswordReuse(QStringLiteral("Ann Lee"), QStringLiteral("bobspass"), kNow.date()).refused());
    }

    void verifyUserPassword()
    {
        addUser(QStringLiteral("Ann Lee"), QStringLiteral("AL"), qv::GroupUsers, QStringLiteral("CURRENT1"));
        QVERIFY(!qv::VerifyUserPassword(QStringLiteral("CURRENT1"))); // nobody logged on
        // VerifyUserPassword takes no name; it looks up the user in the global UserName. Setting
        // that global is enough here, and while it is empty even the right password is refused.
        qv::UserName = QStringLiteral("Ann Lee");
        QVERIFY(qv::VerifyUserPassword(QStringLiteral("CURRENT1")));
        QVERIFY(qv::VerifyUserPassword(QStringLiteral("current1")));
        QVERIFY(!qv::VerifyUserPassword(QStringLiteral("CURRENT2")));
        // An empty answer has to fail against a real hash, and further down against an empty
        // column too. Otherwise two empty strings could compare as equal and let anybody confirm
        // as this user.
        QVERIFY(!qv::VerifyUserPassword(QString()));
        // A row that holds no password verifies nothing, not even an empty answer.
        db::exec(0, QStringLiteral("UPDATE Users SET PassWord = ? WHERE Name = ?"), {QString(), QStringLiteral("Ann Lee")});
        QVERIFY(!qv::VerifyUserPassword(QString()));
    }

    // An administrator resets a password read from an older row still holding
    // it in plain text (the plain text is not sent to find the row).
    void resetOverAnOlderPlainPassword_data()
    {
        // The cases differ in what happens between reading the row and writing the reset. The
        // reset carries the value that was read and may write only while the row still holds it.
        QTest::addColumn<QString>("meanwhile"); // what another workstation stores after the list was read
        QTest::addColumn<bool>("reset");
        QTest::newRow("unchanged: the reset is stored") << QString() << true;
        QTest::newRow("the user logged on meanwhile (hashed): refused") << "hash" << false;
        QTest::newRow("the password emptied meanwhile: refused") << "empty" << false;
    }
    void resetOverAnOlderPlainPassword()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, reset);
        // Both rows hold plain text. The second user is there to show that the reset touches one
        // row only, even though neither row has a hash yet.
        addUser(QStringLiteral("Ann Lee"), QStringLiteral("AL"), qv::GroupUsers, QStringLiteral("OLDPLAIN"), {}, 1, 999, true);
        addUser(QStringLiteral("Bob Roe"), QStringLiteral("BR"), qv::GroupUsers, QStringLiteral("BOBPLAIN"), {}, 1, 999, true);
        // Stands for the moment the administrator's list is read. The password value kept from it
        // is handed to the reset later as proof of what the administrator saw.
        const auto read = qv::FindUserForLogOn(QStringLiteral("Ann Lee"));
        QVERIFY(read);
        // In the hash case the password itself stays the same and only its stored form changes, as
        // happens when the user logs on. The reset is still refused, because the comparison is
        // with the stored value and not with the password behind it.
        if (meanwhile == QLatin1String("hash"))
            db::exec(0, QStringLiteral("UPDATE Users SET PassWord = ? WHERE Name = ?"),
                     {qv::HashPassword(QStringLiteral("OLDPLAIN")), QStringLiteral("Ann Lee")});
        else if (meanwhile == QLatin1String("empty"))
            db::exec(0, QStringLiteral("UPDATE Users SET PassWord = '' WHERE Name = ?"), {QStringLiteral("Ann Lee")});
        // Taken after the other workstation's change and before the reset, so that the comparison
        // below shows the refused reset left that change in place.
        const QString before = storedPassword(QStringLiteral("Ann Lee"));
        bool refused = false;
        // ChangedElsewhere is the exception by which a guarded write reports that the row is no
        // longer as it was read. Only this type is caught; an error of another kind would still
        // fail the test.
        try {
            qv::ResetUserPassword(QStringLiteral("Ann Lee"), QStringLiteral("Fresh77"), read->PassWord, kNow.date());
        } catch (const db::ChangedElsewhere&) {
            refused = true;
        }
        QCOMPARE(refused, !reset);
        if (reset)
            QVERIFY(qv::VerifyPassword(QStringLiteral("FRESH77"), storedPassword(QStringLiteral("Ann Lee"))));
        else
            QCOMPARE(storedPassword(QStringLiteral("Ann Lee")), before);
        QCOMPARE(storedPassword(QStringLiteral("Bob Roe")), QStringLiteral("BOBPLAIN"));
    }
};

// ---------------------------------------------------------------- log-on screen

class TestLogOn : public QObject {
    Q_OBJECT
private:
    // Exit codes that the program asked for. The handler set in init() writes them here, so a test
    // can see that the program would have ended while the test run goes on.
    QList<int> m_exits;

    // An administrator, so that the first-administrator screen does not come up.
    void seedAdministrator()
    {
        // The password date is the present, so turning expiry on in a test does not make this
        // user's password due. List order 1 puts the row at the head of the log-on list.
        addUser(QStringLiteral("Administrator"), QStringLiteral("ADM"), qv::GroupAdministrators, QStringLiteral("ADMINPASS"),
                QDateTime::currentDateTime(), 1, 1);
    }

private slots:
    void init()
    {
        qvtest::clean();
        // Options live in global variables and the tests change them with setAll, so they are set
        // up again both before and after each test. Leaving out either call would let one test's
        // settings reach another.
        qv::InitOptions();
        qv::clearExitRequest();
        m_exits.clear();
        // The handler keeps a pointer to this object, so cleanup() takes it away again by setting
        // an empty one.
        qv::setExitHandler([this](int code) { m_exits.append(code); });
        seedAdministrator();
    }
    void cleanup()
    {
        qv::setExitHandler({});
        qv::clearExitRequest();
        qv::InitOptions();
        // An answer left in the queue means that a box the test expected never came up. It would
        // also be taken by the first box of the next test, so the failure is reported here, where
        // it belongs.
        QCOMPARE(BoxHook::pending(), 0);
    }

    // The columns are what is typed, what the box shows after it is left, and the messages that
    // came up. A beginning that fits a user allowed to log on is replaced by the full stored name;
    // otherwise the box is emptied and the message quotes the typed text with capitals put in.
    void nameBoxCompletes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("beginning") << "jo" << "John Smith" << QStringList();
        QTest::newRow("upper case from the list") << "JOHN SMITH" << "John Smith" << QStringList();
        QTest::newRow("McName") << "mary mc" << "Mary McCarthy" << QStringList();
        // This user's group is among those the form offers and the list can show such users, but
        // completing the name by typing is still refused.
        QTest::newRow("LookUp refused") << "jane" << "" << QStringList{"User Name Jane is incorrect !"};
        QTest::newRow("not in use") << "old" << "" << QStringList{"User Name Old is incorrect !"};
        QTest::newRow("unknown") << "zed" << "" << QStringList{"User Name Zed is incorrect !"};
        // The typed text ends up in a search by beginning. If the percent sign kept its SQL
        // meaning, this would find the user whose name starts with J; it has to count as an
        // ordinary character and find nobody.
        QTest::newRow("a wildcard is a letter") << "j%" << "" << QStringList{"User Name J% is incorrect !"};
        // Blanks alone count as nothing entered: no message, and the box is left as it was.
        QTest::newRow("blanks") << "   " << "   " << QStringList();
    }
    void nameBoxCompletes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"));
        addUser(QStringLiteral("Mary McCarthy"), QStringLiteral("MM"), qv::GroupManagers, QStringLiteral("PASSWORD1"));
        addUser(QStringLiteral("Jane Doe"), QStringLiteral("JD"), qv::GroupLookUp, QStringLiteral("PASSWORD1"));
        addUser(QStringLiteral("Old Timer"), QStringLiteral("OT"), qv::GroupUsers, QStringLiteral("PASSWORD1"), {}, 0);
        qv::frmManager f;
        offerAll(f);
        f.cmbUserName->setEditText(typed);
        // The handler is called directly, so these rows need no visible window and no focus. That
        // the handler really runs when the focus leaves the box is checked in the next test.
        f.cmbUserName_LostFocus();
        QCOMPARE(f.cmbUserName->currentText(), shown);
        QCOMPARE(BoxHook::texts(), messages);
    }

    void leavingTheNameBoxCompletes()
    {
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"));
        qv::frmManager f;
        offerAll(f);
        f.show();
        QApplication::setActiveWindow(&f);
        // Focus changes are only delivered in an active window. Without this wait the Tab below
        // could be sent too early and the name would stay as typed.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.cmbUserName->setFocus();
        QTest::keyClicks(f.cmbUserName, QStringLiteral("john"));
        QTest::keyClick(f.cmbUserName, Qt::Key_Tab);
        // Compares repeatedly until the text is right or the time is up, so the completion may
        // follow the Tab with a short delay.
        QTRY_COMPARE(f.cmbUserName->currentText(), QStringLiteral("John Smith"));
        QTest::keyClicks(f.txtPassword, QStringLiteral("password1"));
        f.cmdOK->setFocus();
        // Typed in small letters but held in capitals once the focus has left the password box, in
        // keeping with passwords that take no account of case.
        QCOMPARE(f.txtPassword->text(), QStringLiteral("PASSWORD1"));
        f.cmdOK->click();
        QCOMPARE(qv::UserName, QStringLiteral("John Smith"));
        QVERIFY(BoxHook::texts().isEmpty());
    }

    // The same four users are expected in two orders: by ListOrder (1, 2, 3, 4) or by name. Names
    // stand in upper case in the list, and the fifth user with list order 5 is missing from both
    // because he is not in use.
    void logOnList_data()
    {
        QTest::addColumn<bool>("alphabetical");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("list order") << false << QStringList{"ADMINISTRATOR", "ZOE ZHU", "ALAN AHERN", "MIKE MOORE"};
        QTest::newRow("by name") << true << QStringList{"ADMINISTRATOR", "ALAN AHERN", "MIKE MOORE", "ZOE ZHU"};
    }
    void logOnList()
    {
        QFETCH(bool, alphabetical);
        QFETCH(QStringList, names);
        addUser(QStringLiteral("Zoe Zhu"), QStringLiteral("ZZ"), qv::GroupUsers, QStringLiteral("PASSWORD1"), {}, 1, 2);
        addUser(QStringLiteral("Alan Ahern"), QStringLiteral("AA"), qv::GroupMicrobiologists, QStringLiteral("PASSWORD1"), {}, 1, 3);
        addUser(QStringLiteral("Mike Moore"), QStringLiteral("MO"), qv::GroupLookUp, QStringLiteral("PASSWORD1"), {}, 1, 4);
        addUser(QStringLiteral("Not Used"), QStringLiteral("NU"), qv::GroupUsers, QStringLiteral("PASSWORD1"), {}, 0, 5);
        qv::ALPHAORDERTECHNICIANS.setAll(alphabetical);
        qv::frmManager f;
        offerAll(f);
        // Put in before the list is filled, to show that filling it does not overwrite what
        // somebody has begun to type.
        f.cmbUserName->setEditText(QStringLiteral("typed"));
        f.activate();
        QStringList listed;
        for (int k = 0; k < f.cmbUserName->count(); ++k)
            listed.append(f.cmbUserName->itemText(k));
        QCOMPARE(listed, names);
        QCOMPARE(f.cmbUserName->currentText(), QStringLiteral("typed"));

        // Only the groups offered.
        f.LookUp = f.Microbiologists = false;
        // Changing the flags does nothing by itself; the list has to be filled again. Without the
        // LookUp and microbiologist groups two of the four names go, which leaves Administrator
        // and one from the Users group.
        f.FillCombo();
        QCOMPARE(f.cmbUserName->count(), 2);
    }

    void successfulLogOn()
    {
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"),
                QDateTime::currentDateTime());
        // An option row that belongs to this user and switches the tooltips off. The check further
        // down sees the value change only if the log-on reads the options again for the user who
        // has just been recognised.
        db::insert(db::Cnxn(0), QStringLiteral("Options"),
                   {{QStringLiteral("Description"), QStringLiteral("TOOLTIP")},
                    {QStringLiteral("Contents"), QStringLiteral("0")},
                    {QStringLiteral("UserName"), QStringLiteral("John Smith")}});
        qv::frmManager f;
        offerAll(f);
        f.activate();
        // The name is typed in capitals, but the globals must take the spelling from the stored
        // row, since later look-ups and audit entries are made under that name.
        tst_logon::logOn(f, QStringLiteral("JOHN SMITH"), QStringLiteral("password1"));
        QCOMPARE(qv::UserName, QStringLiteral("John Smith"));
        QCOMPARE(qv::UserCode, QStringLiteral("JS"));
        QCOMPARE(qv::UserMemberOf, qv::GroupUsers);
        QCOMPARE(qv::LogOffDelay, 7);
        // The delay is stored in minutes and counted in seconds: 7 times 60 is 420.
        QCOMPARE(qv::LogOffDelaySecs, 420);
        // The connection has to know the user from here on, because the audit copies of changed
        // rows name whoever is set on it.
        QCOMPARE(db::Cnxn(0).auditUser(), QStringLiteral("John Smith"));
        QVERIFY(!qv::TOOLTIP()); // the user's own options are loaded
        QCOMPARE(f.result(), int(QDialog::Accepted)); // hidden, back to the opener
        QVERIFY(!f.adminView());
        QVERIFY(BoxHook::texts().isEmpty());
    }

    void threeFailuresEndTheProgram()
    {
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"));
        qv::frmManager f;
        offerAll(f);
        f.activate();
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
        // An unknown name counts as a failure just like a wrong password and gets the same
        // sentence, so the message does not tell which of the two was wrong.
        tst_logon::logOn(f, QStringLiteral("Nobody"), QStringLiteral("PASSWORD1"));
        QCOMPARE(f.failedAttempts(), 2);
        // The password box is emptied after a failure while the count goes on. Two failures alone
        // must not ask for the program's end.
        QVERIFY(f.txtPassword->text().isEmpty());
        QVERIFY(m_exits.isEmpty());
        // Each failure says why and how many tries are left.
        const QString twoLeft = QStringLiteral("User Name or Password is incorrect!\n2 more tries before the program closes.");
        const QString oneLeft = QStringLiteral("User Name or Password is incorrect!\n1 more try before the program closes.");
        QCOMPARE(BoxHook::texts(), (QStringList{twoLeft, oneLeft}));
        // Clears the record of boxes so that the second round can be compared from its own
        // beginning.
        BoxHook::reset();

        // A new activation starts the count again.
        f.activate();
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
        QVERIFY(m_exits.isEmpty());
        // Queued just before the third failure because the closing message is a box that waits for
        // OK. The request to end the program is looked at after it.
        BoxHook::push(qv::vbOK);
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
        QCOMPARE(m_exits.size(), 1);
        QVERIFY(qv::exitRequested());
        QCOMPARE(BoxHook::texts(), (QStringList{twoLeft, oneLeft,
                                                "3 Logins tried! Program will now close!\nContact System Administrator!"}));
        QCOMPARE(BoxHook::last().caption, QStringLiteral("Quorvane"));
        QVERIFY(qv::UserName.isEmpty());
    }

    // The box telling of a failure is shown for real and takes the screen's
    // activation; its closing does not start the count afresh, so the third
    // failure still ends the program.
    void theBoxOfAFailureKeepsTheCount()
    {
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"));
        qv::frmManager f;
        offerAll(f);
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        for (int k = 0; k < 2; ++k) {
            // The action runs while the message box is open and gets the dialog itself. It tells
            // the form that it has lost the activation, as a real window in front would do, and
            // then closes the box.
            BoxHook::pushAction([&f](QDialog& d) {
                f.deactivate(); // the box in front
                d.accept();
            });
            tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
            // This is the same call that starts the count again in the test above. Here it follows
            // a box of the form's own, so the count has to go on: 1 after the first round and 2
            // after the second.
            f.activate(); // the box closed over the screen
            QCOMPARE(f.failedAttempts(), k + 1);
        }
        BoxHook::push(qv::vbOK);
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
        QCOMPARE(m_exits.size(), 1);
    }

    void failedQueryIsNoAttempt()
    {
        qv::frmManager f;
        offerAll(f);
        f.activate();
        // With the table renamed, the query for the user fails with an error instead of finding
        // nobody. That must not use up one of the three tries, since the user has not got anything
        // wrong.
        db::exec(0, QStringLiteral("ALTER TABLE Users RENAME TO UsersAway"));
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("WRONG"));
        // The table gets its name back before the first check. A failing check leaves the function
        // at once, and the tests that follow would then find no Users table.
        db::exec(0, QStringLiteral("ALTER TABLE UsersAway RENAME TO Users"));
        QCOMPARE(f.failedAttempts(), 0);
        QVERIFY(qv::UserName.isEmpty());
        // The failure does not go unnoticed: it is written to ErrorLog under the form and the
        // handler in which it happened.
        QVERIFY(db::exists(0, QStringLiteral("SELECT 1 FROM ErrorLog WHERE ModuleName = ? AND ProcedureName = ?"),
                           {QStringLiteral("frmManager"), QStringLiteral("cmdOK_Click")}));
    }

    // The same limit as in the test of PasswordDue, but seen from the log-on screen: day 45 lets
    // the user straight in, day 46 asks for a new password first. With expiry off, the age does
    // not matter.
    void expiry_data()
    {
        QTest::addColumn<bool>("pne");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("forced");
        QTest::newRow("expiry off, a year old") << false << 365 << false;
        QTest::newRow("45 days") << true << 45 << false;
        QTest::newRow("46 days") << true << 46 << true;
    }
    void expiry()
    {
        QFETCH(bool, pne);
        QFETCH(int, daysAgo);
        QFETCH(bool, forced);
        qv::PNE.setAll(pne);
        qv::SaveOptionSetting(QStringLiteral("PWDEXPIRYDAYS"), QStringLiteral("45"));
        // The date is counted back from today because the screen uses the machine's own date.
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"),
                QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(8, 0)));
        qv::frmManager f;
        offerAll(f);
        f.activate();
        if (forced) {
            // Six characters are enough.
            BoxHook::push("newpa1");
            // The second answer is for the prompt that asks for the new password again; the OK
            // that follows is for the closing message. All three must be queued before the log-on,
            // whose click does not return until the change is done.
            BoxHook::push("newpa1");
            BoxHook::push(qv::vbOK);
        }
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("PASSWORD1"));
        QCOMPARE(qv::UserName, QStringLiteral("John Smith"));
        if (!forced) {
            QVERIFY(BoxHook::texts().isEmpty());
            return;
        }
        QCOMPARE(BoxHook::texts(), (QStringList{"Enter New PassWord", "Verify New PassWord",
                                                "John Smith your Password is now Changed. Thank You!"}));
        QCOMPARE(BoxHook::shown().at(0).flags, 1L); // asterisks
        QCOMPARE(BoxHook::last().flags, qv::vbInformation);
        QVERIFY(qv::VerifyPassword(QStringLiteral("NEWPA1"), storedPassword(QStringLiteral("John Smith"))));
        // The change has to restart the expiry, so the password date is now. Two minutes of
        // difference are allowed for a slow machine.
        const QDateTime passDate =
            db::scalar(0, QStringLiteral("SELECT PassDate FROM Users WHERE Name = ?"), {QStringLiteral("John Smith")}).toDateTime();
        QVERIFY(qAbs(passDate.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void forcedChangeRefusals()
    {
        qv::PNE.setAll(true);
        // No PWDEXPIRYDAYS is saved here, so the test depends on 100 days being more than the
        // limit the options start with. Lowering the age needs care for that reason.
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"),
                QDateTime::currentDateTime().addDays(-100));
        addUser(QStringLiteral("Bob Roe"), QStringLiteral("BR"), qv::GroupUsers, QStringLiteral("BOBSPASS"));
        // Puts an earlier password into the history, two months back and so inside the last 12
        // calendar months. One of the attempts below tries to use it again.
        db::insert(db::Cnxn(0), QStringLiteral("UsersAudit"),
                   {{QStringLiteral("Name"), QStringLiteral("John Smith")},
                    {QStringLiteral("PassWord"), qv::HashPassword(QStringLiteral("OLDPASS1"))},
                    {QStringLiteral("DateTimeOfRecord"), QDateTime::currentDateTime().addMonths(-2)}});
        qv::frmManager f;
        offerAll(f);
        f.activate();
        // The answers are taken in pairs, new and repeated. The first pair is too short with five
        // characters, the second differs in its last letter, the third is empty and counts as too
        // short, and the fourth agrees apart from case but is in the history.
        for (const char* answer : {"abcde", "abcde", "abcdef", "abcdeg", "", "", "oldpass1", "OLDPASS1"})
            BoxHook::push(answer);
        BoxHook::push(qv::vbOK); // "Password previously used"
        BoxHook::push("password1");
        BoxHook::push("password1");
        BoxHook::push(qv::vbOK); // "Password in use or been used!"
        // The other user's current password. It is accepted, so this pair ends the change and the
        // next OK belongs to the closing message.
        BoxHook::push("bobspass");
        BoxHook::push("bobspass");
        BoxHook::push(qv::vbOK);
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("PASSWORD1"));
        const QString six = QStringLiteral("Password must be at least six Characters.\nEnter New PassWord");
        const QString differ = QStringLiteral("Passwords don't match!\nEnter New PassWord");
        // Refusals come in two forms. Too short or not matching is told inside the next prompt, so
        // no extra box appears; a reused password gets a box of its own, after which the plain
        // prompt returns.
        QCOMPARE(BoxHook::texts(), (QStringList{"Enter New PassWord", "Verify New PassWord",
                                                six, "Verify New PassWord",
                                                differ, "Verify New PassWord",
                                                six, "Verify New PassWord",
                                                "Password previously used",
                                                "Enter New PassWord", "Verify New PassWord",
                                                "Password in use or been used!",
                                                "Enter New PassWord", "Verify New PassWord",
                                                "John Smith your Password is now Changed. Thank You!"}));
        // Entry 8 is the box for the previously used password: four pairs of prompts take up
        // entries 0 to 7.
        QCOMPARE(BoxHook::shown().at(8).flags, qv::vbExclamation);
        QVERIFY(qv::VerifyPassword(QStringLiteral("BOBSPASS"), storedPassword(QStringLiteral("John Smith"))));
    }

    void changeCannotBeSkipped()
    {
        // With nobody to answer, the change cannot finish and nobody is logged on.
        qv::PNE.setAll(true);
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("PASSWORD1"),
                QDateTime::currentDateTime().addDays(-100));
        qv::frmManager f;
        offerAll(f);
        f.activate();
        // The two empty answers use up one round. The prompt then comes back, finds the queue
        // empty and cannot be answered.
        BoxHook::push("");
        BoxHook::push("");
        // One warning is expected from the unanswered box. Qt Test also fails the test if that
        // warning does not come, so this line checks that the prompt really was repeated.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("PASSWORD1"));
        // The right password was given, but the user counts as logged on only after the change.
        // All three globals and the connection's audit user must therefore be empty, and the old
        // password must still be the stored one.
        QVERIFY(qv::UserName.isEmpty() && qv::UserCode.isEmpty() && qv::UserMemberOf.isEmpty());
        QVERIFY(db::Cnxn(0).auditUser().isEmpty());
        QVERIFY(qv::VerifyPassword(QStringLiteral("PASSWORD1"), storedPassword(QStringLiteral("John Smith"))));
        QCOMPARE(BoxHook::texts().first(), QStringLiteral("Enter New PassWord"));
    }

    void olderPlainRowIsRehashed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("upper") << "SECRET1";
        QTest::newRow("lower") << "secret1";
        QTest::newRow("mixed") << "Secret1";
    }
    void olderPlainRowIsRehashed()
    {
        QFETCH(QString, typed);
        const QDateTime passDate(QDate(2025, 11, 2), QTime(9, 15));
        // The last argument stores the password as plain text. The password date is a fixed day in
        // the past, so that a change to it could be noticed.
        addUser(QStringLiteral("John Smith"), QStringLiteral("JS"), qv::GroupUsers, QStringLiteral("SECRET1"), passDate, 1,
                999, true);
        // An earlier password, from before hashing, in the audit copies.
        db::insert(db::Cnxn(0), QStringLiteral("UsersAudit"),
                   {{QStringLiteral("Name"), QStringLiteral("John Smith")}, {QStringLiteral("PassWord"), QStringLiteral("OLDER1")},
                    {QStringLiteral("DateTimeOfRecord"), QDateTime::currentDateTime().addMonths(-1)}});
        qv::frmManager f;
        offerAll(f);
        f.activate();
        tst_logon::logOn(f, QStringLiteral("John Smith"), typed);
        QCOMPARE(qv::UserName, QStringLiteral("John Smith"));
        const QString stored = storedPassword(QStringLiteral("John Smith"));
        // The right password in plain text is let in, and the same log-on replaces the stored text
        // by its hash. The user sees nothing of this: no box and no new password.
        QVERIFY(qv::IsHashedPassword(stored));
        QVERIFY(qv::VerifyPassword(QStringLiteral("secret1"), stored));
        // Hashing the same password is not a change of password. If the date were renewed here,
        // the user's expiry would start again without a new password having been chosen.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT PassDate FROM Users WHERE Name = ?"), {QStringLiteral("John Smith")})
                     .toDateTime(),
                 passDate);
        // The copy the log-on's change made, and the earlier plain password, are
        // hashed by the schema upkeep (the log-on itself sends no plain text to a
        // server, and on the server the login may not change an audit copy); the
        // history still counts.
        const QString copySql = QStringLiteral("SELECT PassWord FROM UsersAudit WHERE Name = ? AND ArchiveDateTime IS NOT NULL");
        qv::HashPlainAuditPasswords();
        QVERIFY(qv::VerifyPassword(QStringLiteral("secret1"), db::scalar(0, copySql, {QStringLiteral("John Smith")}).toString()));
        const auto audit = db::rows(0, QStringLiteral("SELECT PassWord FROM UsersAudit WHERE Name = ?"), {QStringLiteral("John Smith")});
        // Two rows: the one inserted above and the copy of the user's row from before hashing.
        // Both held plain text, and both must now carry a hash.
        QCOMPARE(audit.size(), 2);
        for (const db::Row& r : audit)
            QVERIFY2(qv::IsHashedPassword(r[0].toString()), qPrintable(r[0].toString()));
        // The copy names the user himself, so the connection must already know him when the log-on
        // writes the hash.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT ArchivedBy FROM UsersAudit WHERE Name = ? AND ArchiveDateTime IS NOT NULL"),
                            {QStringLiteral("John Smith")}).toString(),
                 QStringLiteral("John Smith"));
        QVERIFY(qv::CheckPasswordReuse(QStringLiteral("John Smith"), QStringLiteral("older1"), QDate::currentDate()).previouslyUsed);
        QVERIFY(qv::CheckPasswordReuse(QStringLiteral("John Smith"), QStringLiteral("secret1"), QDate::currentDate()).current);

        // It logs on again with the hash.
        qv::UserName.clear();
        tst_logon::logOn(f, QStringLiteral("John Smith"), QStringLiteral("SECRET1"));
        QCOMPARE(qv::UserName, QStringLiteral("John Smith"));
    }

    void firstAdministrator()
    {
        // Removes the administrator that init() added. With Users empty, the next activation
        // brings up the screen for the first administrator.
        db::exec(0, QStringLiteral("DELETE FROM Users"));
        qv::frmManager f;
        offerAll(f);
        // The action runs inside f.activate() while the screen is open. The cast requires that
        // this screen is the first box to come up; a message shown earlier would receive the
        // action instead.
        BoxHook::pushAction([](QDialog& d) {
            auto& a = static_cast<qv::frmFirstAdministrator&>(d);
            a.txtName->setText(QStringLiteral("pat o'neill"));
            a.txtCode->setText(QStringLiteral("po"));
            a.txtPass->setText(QStringLiteral("short"));
            a.txtConfirm->setText(QStringLiteral("short"));
            // The first OK fails on five characters and opens a message on top of the screen,
            // which stays open with its entries. The second OK uses nine characters, the
            // confirmation in capitals, and closes it.
            a.cmdOK->click();
            a.txtPass->setText(QStringLiteral("firstpass"));
            a.txtConfirm->setText(QStringLiteral("FIRSTPASS"));
            a.cmdOK->click();
        });
        f.activate();
        // The message came up over the screen, which is recorded when it closes.
        QCOMPARE(BoxHook::shown().size(), 2);
        // The message closes before the screen under it, so it is the first entry although it was
        // opened second.
        QCOMPARE(BoxHook::shown().at(0).text, QStringLiteral("Password must be at least six Characters."));
        QCOMPARE(BoxHook::shown().at(1).kind, QStringLiteral("frmFirstAdministrator"));
        const auto rows = db::rows(0, QStringLiteral("SELECT Name, Code, MemberOf, InUse, PassWord, PassDate FROM Users"));
        QCOMPARE(rows.size(), 1);
        // Name and code are put in order before they are stored: capitals at the start of each
        // part, also after the apostrophe, and the code in upper case.
        QCOMPARE(rows[0][QStringLiteral("Name")].toString(), QStringLiteral("Pat O'Neill"));
        QCOMPARE(rows[0][QStringLiteral("Code")].toString(), QStringLiteral("PO"));
        QCOMPARE(rows[0][QStringLiteral("MemberOf")].toString(), qv::GroupAdministrators);
        QVERIFY(qv::IsHashedPassword(rows[0][QStringLiteral("PassWord")].toString()));
        // The new name is already in the name box and in the list, so the first log-on can follow
        // at once.
        QCOMPARE(f.cmbUserName->currentText(), QStringLiteral("Pat O'Neill"));
        QCOMPARE(f.cmbUserName->count(), 1);

        // Asked once per showing; the new administrator logs on, with no change due.
        qv::PNE.setAll(true);
        // A second activation of the same form does not ask again: the number of boxes is still 2
        // at the end. Expiry is on for the log-on as well, so the new row must not count as
        // overdue.
        f.activate();
        tst_logon::logOn(f, QStringLiteral("Pat O'Neill"), QStringLiteral("firstpass"));
        QCOMPARE(qv::UserMemberOf, qv::GroupAdministrators);
        QVERIFY(f.adminView());
        QCOMPARE(BoxHook::shown().size(), 2);
    }

    void noFirstAdministratorWhenOneExists()
    {
        // An administrator who may not log on still counts: nobody at a
        // workstation can make himself administrator.
        db::exec(0, QStringLiteral("UPDATE Users SET InUse = 0"));
        qv::frmManager f;
        offerAll(f);
        f.activate();
        // No box has come up, which shows that the check looks for an administrator row of any
        // kind and not for one able to log on.
        QVERIFY(BoxHook::shown().isEmpty());

        // Cancelled on a new database: nothing is created.
        db::exec(0, QStringLiteral("DELETE FROM Users"));
        // A new form, because the question comes once per showing and the first form has been
        // activated already.
        qv::frmManager f2;
        offerAll(f2);
        BoxHook::pushAction([](QDialog& d) { static_cast<qv::frmFirstAdministrator&>(d).cmdCancel->click(); });
        f2.activate();
        QVERIFY(!db::exists(0, QStringLiteral("SELECT 1 FROM Users")));
    }

    // What was typed for the first administrator is not dropped without a
    // question: No stays with it, Yes gives it up and creates nobody.
    void firstAdministratorTypedAndLeftAsks_data()
    {
        // Each road is a different way to close the screen, and all three must lead through the
        // same question. The form is closed once untouched and once with something typed.
        QTest::addColumn<QString>("road");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("the close box") << "close box";
    }
    void firstAdministratorTypedAndLeftAsks()
    {
        QFETCH(QString, road);
        db::exec(0, QStringLiteral("DELETE FROM Users"));
        // The first form stays empty and has to unload without a word. It cannot be used again
        // after that, so the second half works with a form of its own.
        qv::frmFirstAdministrator a;
        a.show();
        auto leave = [&] {
            if (road == "Cancel")
                a.cmdCancel->click();
            else if (road == "Escape")
                QTest::keyClick(a.txtCode, Qt::Key_Escape);
            else
                a.close();
        };
        // Nothing typed: nothing asked.
        leave();
        QVERIFY(BoxHook::shown().isEmpty());
        QVERIFY(a.isUnloaded());

        qv::frmFirstAdministrator b;
        b.show();
        b.txtCode->setText(QStringLiteral("po"));
        // The same three roads as above, but for the second form, since the first lambda closes
        // over the first one.
        auto leaveB = [&] {
            if (road == "Cancel")
                b.cmdCancel->click();
            else if (road == "Escape")
                QTest::keyClick(b.txtCode, Qt::Key_Escape);
            else
                b.close();
        };
        // No must leave everything as it was: the form still loaded and the typed code still in
        // its box. The same road is then taken again with Yes.
        BoxHook::push(qv::vbNo);
        leaveB();
        QCOMPARE(BoxHook::last().text, QStringLiteral("Cancel without Saving?"));
        QVERIFY(!b.isUnloaded());
        QCOMPARE(b.txtCode->text(), QStringLiteral("po"));
        BoxHook::push(qv::vbYes);
        leaveB();
        QVERIFY(b.isUnloaded());
        QVERIFY(!db::exists(0, QStringLiteral("SELECT 1 FROM Users")));
        // An empty CreatedName tells the opener that nobody was created, and the table confirms
        // it.
        QVERIFY(b.CreatedName.isEmpty());
    }
};

// ---------------------------------------------------------------- administration

class TestUserAdministration : public QObject {
    Q_OBJECT
private:
    // A new form for each test. Pointers such as the grid belong to it and are gone once it is
    // reset or replaced, so they must be fetched again after openAsAdministrator().
    std::unique_ptr<qv::frmManager> f;

    // Logs on as a user would and ends in the administration view, which opens only for a member
    // of the administrators. The grid is filled in the course of this, so rows changed in the
    // database afterwards differ from what it shows; several tests use exactly that.
    void openAsAdministrator()
    {
        f = std::make_unique<qv::frmManager>();
        offerAll(*f);
        f->show();
        f->activate();
        tst_logon::logOn(*f, QStringLiteral("Administrator"), QStringLiteral("adminpass"));
        QVERIFY(f->adminView());
        QVERIFY(f->g->isVisible());
    }

private slots:
    void init()
    {
        qvtest::clean();
        qv::InitOptions();
        // Five users, and later checks count on that number. Their list orders run from 1 to 5,
        // one is out of use and one is a microbiologist, so the grid shows four rows while the
        // table holds five.
        addUser(QStringLiteral("Administrator"), QStringLiteral("ADM"), qv::GroupAdministrators, QStringLiteral("ADMINPASS"),
                QDateTime::currentDateTime(), 1, 1);
        addUser(QStringLiteral("Ann Lee"), QStringLiteral("AL"), qv::GroupUsers, QStringLiteral("ANNSPASS"), {}, 1, 2);
        addUser(QStringLiteral("Bob Roe"), QStringLiteral("BR"), qv::GroupManagers, QStringLiteral("BOBSPASS"), {}, 0, 3);
        addUser(QStringLiteral("Cora Dunne"), QStringLiteral("CD"), qv::GroupMicrobiologists, QStringLiteral("CORASPASS"), {}, 1, 4);
        addUser(QStringLiteral("Dan Ely"), QStringLiteral("DE"), qv::GroupLookUp, QStringLiteral("DANSPASS"), {}, 1, 5);
        openAsAdministrator();
    }
    void cleanup()
    {
        // The form goes first, so that it is no longer there when the options are set back.
        f.reset();
        qv::InitOptions();
        QCOMPARE(BoxHook::pending(), 0);
    }

    void gridListsUsersButNeverMicrobiologists()
    {
        // The microbiologist with list order 4 is left out although in use, while the manager who
        // is not in use is listed and can be switched on again.
        QCOMPARE(tst_logon::column(f->g, qv::frmManager::colName), (QStringList{"ADMINISTRATOR", "ANN LEE", "BOB ROE", "DAN ELY"}));
        QCOMPARE(tst_logon::column(f->g, qv::frmManager::colInUse), (QStringList{"Yes", "Yes", "No", "Yes"}));
        QCOMPARE(tst_logon::column(f->g, qv::frmManager::colPassword), (QStringList{"*****", "*****", "*****", "*****"}));
        QCOMPARE(tst_logon::column(f->g, qv::frmManager::colLogOffDelay), (QStringList{"7", "7", "7", "7"}));
        // The guard column has no width, so it takes up no room on the screen. The loop below
        // reads each cell's text, hidden columns too; a stored hash contains dollar signs and none
        // of the test data shown here does, so one dollar sign would give it away.
        QCOMPARE(f->g->colWidth(qv::frmManager::colGuard), 0);
        // No stored value stands in any cell's text.
        for (int r = 0; r < f->g->rows(); ++r)
            for (int c = 0; c < f->g->cols(); ++c)
                QVERIFY(!f->g->textMatrix(r, c).contains(QLatin1Char('$')));
        QCOMPARE(f->g->cellToolTip(2, qv::frmManager::colInUse), QStringLiteral("Click to Toggle Yes/No"));
        QCOMPARE(f->g->cellToolTip(2, qv::frmManager::colName), QStringLiteral("Drag to change List Order"));

        // The "Show" boxes: at least one stays ticked.
        for (QCheckBox* c : {f->chkLookUp, f->chkUsers, f->chkManagers, f->chkSecretarys, f->chkAdministrators, f->chkHistoLookUp})
            c->click();
        // The loop clicked this box as well, yet it ends up ticked: with no box ticked the grid
        // would be empty, and the administrators are what it falls back on.
        QVERIFY(f->chkAdministrators->isChecked());
        QCOMPARE(tst_logon::column(f->g, qv::frmManager::colName), QStringList{"ADMINISTRATOR"});
        f->chkUsers->click();
        QCOMPARE(tst_logon::column(f->g, qv::frmManager::colName), (QStringList{"ADMINISTRATOR", "ANN LEE"}));
    }

    void gridClicks()
    {
        qv::FlexGrid* g = f->g;
        using M = qv::frmManager;
        // Reads the value from the table and not from the grid, so a click that only changed the
        // display would be noticed. A column name cannot be bound as a parameter, so it is set
        // into the text and must be a constant from this test.
        auto field = [](const QString& name, const char* col) {
            return db::scalar(0, QStringLiteral("SELECT %1 FROM Users WHERE Name = ?").arg(QLatin1String(col)), {name});
        };
        // In use: toggled, but never for Administrator.
        g->clickCell(rowOf(g, QStringLiteral("BOB ROE")), M::colInUse);
        QCOMPARE(field(QStringLiteral("Bob Roe"), "InUse").toInt(), 1);
        QCOMPARE(g->textMatrix(rowOf(g, QStringLiteral("BOB ROE")), M::colInUse), QStringLiteral("Yes"));
        // After the click the current row is still that of the clicked user.
        QCOMPARE(g->row(), rowOf(g, QStringLiteral("BOB ROE")));
        g->clickCell(rowOf(g, QStringLiteral("ADMINISTRATOR")), M::colInUse);
        // A user who is not in use cannot log on, so switching this one off could leave nobody
        // able to administer. The click is simply without effect.
        QCOMPARE(field(QStringLiteral("Administrator"), "InUse").toInt(), 1);

        // Group: Users -> Managers -> Secretarys -> LookUp -> Users; Administrators stay.
        const int ann = rowOf(g, QStringLiteral("ANN LEE"));
        QStringList seen;
        // Four clicks go once round, so the user ends in the group she started from. Each step is
        // read back from the table, which shows that each click is stored by itself.
        for (int k = 0; k < 4; ++k) {
            g->clickCell(ann, M::colMemberOf);
            seen.append(field(QStringLiteral("Ann Lee"), "MemberOf").toString());
        }
        QCOMPARE(seen, (QStringList{"Managers", "Secretarys", "LookUp", "Users"}));
        g->clickCell(rowOf(g, QStringLiteral("ADMINISTRATOR")), M::colMemberOf);
        QCOMPARE(g->textMatrix(rowOf(g, QStringLiteral("ADMINISTRATOR")), M::colMemberOf), qv::GroupAdministrators);

        // Log-off delay: empty changes nothing, a word stores 0.
        BoxHook::push("");
        // An empty answer is the same as giving up: the 7 minutes stay. This differs from a word,
        // which has no number in it and is stored as 0 further down.
        g->clickCell(ann, M::colLogOffDelay);
        QCOMPARE(field(QStringLiteral("Ann Lee"), "LogOffDelay").toInt(), 7);
        QCOMPARE(BoxHook::last().text, QStringLiteral("Log Off Delay. (Minutes)"));
        QCOMPARE(BoxHook::last().answer.toString(), QString());
        BoxHook::push("12");
        g->clickCell(ann, M::colLogOffDelay);
        QCOMPARE(field(QStringLiteral("Ann Lee"), "LogOffDelay").toInt(), 12);
        QCOMPARE(g->textMatrix(ann, M::colLogOffDelay), QStringLiteral("12"));
        BoxHook::push("soon");
        g->clickCell(ann, M::colLogOffDelay);
        QCOMPARE(field(QStringLiteral("Ann Lee"), "LogOffDelay").toInt(), 0);
        // The grid has to take clicks again once the prompts are done, whichever way they ended.
        QVERIFY(g->isEnabled());
    }

    // A delay the limit's seconds cannot hold is refused in a sentence, the
    // stored delay kept, never stored cut to another number.
    void logOffDelayKeepsToItsRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        // The delay is turned into seconds and held in an int, which ends at 2147483647. 35791394
        // minutes are 2147483640 seconds and fit; one minute more gives 2147483700 and does not.
        QTest::newRow("the largest that holds") << "35791394" << 35791394 << false;
        QTest::newRow("one above it") << "35791395" << 7 << true;
        // Too large even before it is turned into seconds: the number itself does not fit into an
        // int and must not be cut to one that does. The 7 in the refused rows is the delay the
        // user already had.
        QTest::newRow("eleven nines") << "99999999999" << 7 << true;
        QTest::newRow("below nothing") << "-5" << 7 << true;
    }
    void logOffDelayKeepsToItsRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        qv::FlexGrid* g = f->g;
        const int ann = rowOf(g, QStringLiteral("ANN LEE"));
        BoxHook::push(typed);
        g->clickCell(ann, qv::frmManager::colLogOffDelay);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT LogOffDelay FROM Users WHERE Name = 'Ann Lee'")).toLongLong(),
                 qint64(stored));
        QCOMPARE(g->textMatrix(rowOf(g, QStringLiteral("ANN LEE")), qv::frmManager::colLogOffDelay),
                 QString::number(stored));
        // Compares in both directions: the sentence must appear for a refused value and must not
        // appear for an accepted one.
        QCOMPARE(BoxHook::last().text == qv::LogOffDelayRange(), refused);
        if (!refused) {
            // Its seconds are counted whole when the user logs on.
            qv::UserRecord u;
            u.LogOffDelay = stored;
            qv::SetLoggedOnUser(u);
            // The expected product is worked out in 64 bits. In an int, a mistake in the limit
            // could overflow on both sides in the same way and go unnoticed.
            QCOMPARE(qint64(qv::LogOffDelaySecs), qint64(stored) * 60);
        }
    }

    // A click writes its cell over the value the grid read: a user changed at
    // another workstation since is refused in one sentence, and the grid
    // shows what is stored; another user's change is no bar.
    void gridClickOverAUserChangedElsewhere_data()
    {
        // Each row names the cell clicked, the statement run at the other workstation, whether the
        // click is refused, and the value that must be in the table afterwards. The refused rows
        // expect the other workstation's value, not the old one and not the one clicked.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        using M = qv::frmManager;
        QTest::newRow("in use, taken out of use there")
            << int(M::colInUse) << "UPDATE Users SET InUse = 0 WHERE Name = 'Ann Lee'" << true << "InUse" << "0";
        QTest::newRow("group, changed there") << int(M::colMemberOf)
                                              << "UPDATE Users SET MemberOf = 'Secretarys' WHERE Name = 'Ann Lee'" << true
                                              << "MemberOf" << "Secretarys";
        QTest::newRow("log-off delay, changed there")
            << int(M::colLogOffDelay) << "UPDATE Users SET LogOffDelay = 30 WHERE Name = 'Ann Lee'" << true
            << "LogOffDelay" << "30";
        // The change elsewhere concerns another row, so the click goes through and moves the user
        // from Users to Managers. The other user's new group must survive it as well.
        QTest::newRow("group, another user changed there")
            << int(M::colMemberOf) << "UPDATE Users SET MemberOf = 'Secretarys' WHERE Name = 'Bob Roe'" << false
            << "MemberOf" << "Managers";
        // With the user gone there is nothing to update, and this is refused like a changed value.
        // The query for the stored value finds no row and gives an empty text.
        QTest::newRow("group, the user removed there")
            << int(M::colMemberOf) << "DELETE FROM Users WHERE Name = 'Ann Lee'" << true << "MemberOf" << "";
    }
    void gridClickOverAUserChangedElsewhere()
    {
        QFETCH(int, col);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        qv::FlexGrid* g = f->g;
        // Runs after the grid was read and without telling the form, so the grid still shows the
        // old values when the click comes.
        db::exec(0, elsewhere);
        // The prompt for the minutes comes before the refusal, so its answer has to be queued
        // first. The other columns ask nothing.
        if (col == qv::frmManager::colLogOffDelay)
            BoxHook::push("12");
        if (refused)
            BoxHook::push(qv::vbOK);
        g->clickCell(rowOf(g, QStringLiteral("ANN LEE")), col);
        const QString now = db::scalar(0, QStringLiteral("SELECT %1 FROM Users WHERE Name = 'Ann Lee'").arg(column)).toString();
        if (refused) {
            QCOMPARE(BoxHook::last().text,
                     QStringLiteral("The user list was changed at another workstation after you opened it (ANN LEE). "
                                    "Nothing was saved; your entries are still on the screen."));
            QCOMPARE(now, stored);
            // The grid is read again after a refusal, so a removed user has no row any more and
            // rowOf gives -1. Row 0 is the heading, hence the test for more than 0.
            if (rowOf(g, QStringLiteral("ANN LEE")) > 0)
                QCOMPARE(g->textMatrix(rowOf(g, QStringLiteral("ANN LEE")), col),
                         col == qv::frmManager::colInUse ? QStringLiteral("No") : stored);
        } else {
            QCOMPARE(now, stored);
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT MemberOf FROM Users WHERE Name = 'Bob Roe'")).toString(),
                     QStringLiteral("Secretarys"));
        }
        QVERIFY(g->isEnabled());
    }

    void passwordReset()
    {
        qv::FlexGrid* g = f->g;
        using M = qv::frmManager;
        const int ann = rowOf(g, QStringLiteral("ANN LEE"));
        // An empty answer leaves the password alone. The flag checked below is the one that shows
        // asterisks, as at the forced change.
        BoxHook::push("");
        g->clickCell(ann, M::colPassword);
        QVERIFY(qv::VerifyPassword(QStringLiteral("ANNSPASS"), storedPassword(QStringLiteral("Ann Lee"))));
        QCOMPARE(BoxHook::last().flags, 1L);

        qv::SaveOptionSetting(QStringLiteral("PWDEXPIRYDAYS"), QStringLiteral("30"));
        BoxHook::push("reset123");
        g->clickCell(ann, M::colPassword);
        QVERIFY(qv::VerifyPassword(QStringLiteral("RESET123"), storedPassword(QStringLiteral("Ann Lee"))));
        // The reset dates the password back by the limit and five days: 30 and 5 make 35. It is
        // therefore overdue from the start, and with expiry on the user has to choose a new one at
        // the next log-on.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT PassDate FROM Users WHERE Name = ?"), {QStringLiteral("Ann Lee")}).toDate(),
                 QDate::currentDate().addDays(-35));

        // Another workstation changed the password after the grid was read:
        // left alone, and refused in the one sentence the other cells say.
        db::exec(0, QStringLiteral("UPDATE Users SET PassWord = ? WHERE Name = ?"),
                 {qv::HashPassword(QStringLiteral("ELSEWHERE")), QStringLiteral("Bob Roe")});
        // Two answers in the order in which they are asked: the new password first, then OK for
        // the refusal.
        BoxHook::push("reset456");
        BoxHook::push(qv::vbOK);
        g->clickCell(rowOf(g, QStringLiteral("BOB ROE")), M::colPassword);
        // The password set at the other workstation is still the valid one, so the refused reset
        // wrote nothing.
        QVERIFY(qv::VerifyPassword(QStringLiteral("ELSEWHERE"), storedPassword(QStringLiteral("Bob Roe"))));
        QCOMPARE(BoxHook::last().text,
                 QStringLiteral("The user list was changed at another workstation after you opened it (BOB ROE). "
                                "Nothing was saved; your entries are still on the screen."));
        // The grid read again holds the stored password: a second reset goes through.
        BoxHook::push("reset456");
        g->clickCell(rowOf(g, QStringLiteral("BOB ROE")), M::colPassword);
        QVERIFY(qv::VerifyPassword(QStringLiteral("RESET456"), storedPassword(QStringLiteral("Bob Roe"))));

        // Shorter than a change allows: refused and told, nothing written.
        BoxHook::push("abc12");
        BoxHook::push(qv::vbOK);
        // Five characters, one fewer than needed. The password from the earlier reset must still
        // be valid after the message.
        g->clickCell(ann, M::colPassword);
        QCOMPARE(BoxHook::last().text, QStringLiteral("Password must be at least six Characters."));
        QVERIFY(qv::VerifyPassword(QStringLiteral("RESET123"), storedPassword(QStringLiteral("Ann Lee"))));
    }

    // The administrator is timed out as any user is: the administration view
    // closes after the log-off delay without activity.
    void administrationClosesAfterTheLogOffDelay()
    {
        // The form from init() was opened on the real clock. It is closed first and opened again
        // after the switch, so that its waiting time is counted on the manual clock from the
        // beginning.
        f.reset();
        qv::Clock::setManual(true);
        // Puts the real clock back on each way out, including a failed check, which leaves the
        // function early. A clock still on manual would stop time for the tests that follow.
        auto back = qScopeGuard([] { qv::Clock::setManual(false); });
        openAsAdministrator();
        // A delay of 0 or less is taken as 10 seconds here, since there are no minutes to count.
        // With the 7 minutes of the test user it is 420 seconds.
        const int seconds = qv::LogOffDelay <= 0 ? 10 : qv::LogOffDelaySecs;
        // After 419 seconds the view is still open, and the 420th closes it. The two steps
        // together fix the limit to the second, and advance() counts in milliseconds.
        qv::Clock::advance(qint64(seconds - 1) * 1000);
        QVERIFY(!f->closedByInactivity());
        qv::Clock::advance(1000);
        QVERIFY(f->closedByInactivity());
    }

    void sortByHeader()
    {
        qv::FlexGrid* g = f->g;
        // A click on the heading row sorts by that column. The first click gives descending order,
        // and each further one turns it round; ADM stands before AL in ascending order because D
        // comes before L.
        g->clickCell(0, qv::frmManager::colCode);
        QCOMPARE(tst_logon::column(g, qv::frmManager::colCode), (QStringList{"DE", "BR", "AL", "ADM"}));
        g->clickCell(0, qv::frmManager::colCode);
        QCOMPARE(tst_logon::column(g, qv::frmManager::colCode), (QStringList{"ADM", "AL", "BR", "DE"}));
        g->clickCell(0, qv::frmManager::colCode);
        QCOMPARE(tst_logon::column(g, qv::frmManager::colCode), (QStringList{"DE", "BR", "AL", "ADM"}));
    }

    // The order is stored only by a drag, and only over the order the list
    // showed: a click is no move, and a user moved at another workstation
    // since is not moved back; told once, the list shown as stored.
    void listOrderIsStoredOnlyAsShown_data()
    {
        // Both rows expect the same stored order, the one made at the other workstation: a click
        // must not write at all, and the drag must not write over it.
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("a click on a name: nothing written")
            << false << QStringList{"Bob Roe", "Administrator", "Ann Lee", "Dan Ely"};
        QTest::newRow("a drag over a move elsewhere: refused")
            << true << QStringList{"Bob Roe", "Administrator", "Ann Lee", "Dan Ely"};
    }
    void listOrderIsStoredOnlyAsShown()
    {
        QFETCH(bool, dragged);
        QFETCH(QStringList, stored);
        // The order is stored only while the list is shown by list order, so the option is
        // switched off and the grid filled again before anything is moved.
        qv::ALPHAORDERTECHNICIANS.setAll(false);
        f->FillG();
        qv::FlexGrid* g = f->g;
        // A connection of its own plays the other workstation, so the change comes from outside
        // the one the form works with.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Bob Roe moved to the top of the technicians elsewhere.
        db::exec(other, QStringLiteral("UPDATE Users SET ListOrder = -1 WHERE Name = 'Bob Roe'"));
        // Clears the record of boxes, so that an empty one after the click means the click itself
        // raised none.
        BoxHook::reset();
        if (dragged)
            drag(g, rowOf(g, QStringLiteral("DAN ELY")), rowOf(g, QStringLiteral("ANN LEE")), qv::frmManager::colName);
        else
            g->clickCell(rowOf(g, QStringLiteral("DAN ELY")), qv::frmManager::colName);
        QStringList now;
        // The same order as the grid uses, with the name deciding between equal numbers, and
        // without the microbiologists, whom the grid does not list.
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Name FROM Users WHERE MemberOf <> ? ORDER BY ListOrder, Name"),
                                         {qv::GroupMicrobiologists}))
            now.append(r[0].toString());
        QCOMPARE(now, stored);
        if (!dragged) {
            QVERIFY(BoxHook::shown().isEmpty());
            return;
        }
        QVERIFY2(BoxHook::last().text.contains(QStringLiteral("at another workstation")), qPrintable(BoxHook::last().text));
        // The order dragged stays on show; a second drag stores it knowingly.
        const QStringList shown{"ADMINISTRATOR", "DAN ELY", "ANN LEE", "BOB ROE"};
        // The dragged user takes the place of the row she or he is dropped on, and the rows below
        // move down by one. This is the grid's own order; the table still has the other
        // workstation's.
        QCOMPARE(tst_logon::column(g, qv::frmManager::colName), shown);
        // After the refusal the form knows the stored order, so this drag is no longer made over
        // an unseen change. It stores the whole order as shown, including the place of the user
        // dragged first.
        drag(g, rowOf(g, QStringLiteral("BOB ROE")), rowOf(g, QStringLiteral("ANN LEE")), qv::frmManager::colName);
        now.clear();
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Name FROM Users WHERE MemberOf <> ? ORDER BY ListOrder, Name"),
                                         {qv::GroupMicrobiologists}))
            now.append(r[0].toString());
        QCOMPARE(now, (QStringList{"Administrator", "Dan Ely", "Bob Roe", "Ann Lee"}));
    }

    void dragChangesListOrder_data()
    {
        // The drag is the same in both rows and so is its effect on the screen. The difference
        // lies in the table: with the list by name the drag is for show only.
        QTest::addColumn<bool>("alphabetical");
        QTest::newRow("list order") << false;
        QTest::newRow("by name: nothing stored") << true;
    }
    void dragChangesListOrder()
    {
        QFETCH(bool, alphabetical);
        qv::ALPHAORDERTECHNICIANS.setAll(alphabetical);
        f->FillG();
        qv::FlexGrid* g = f->g;
        drag(g, rowOf(g, QStringLiteral("DAN ELY")), rowOf(g, QStringLiteral("ANN LEE")), qv::frmManager::colName);
        QCOMPARE(tst_logon::column(g, qv::frmManager::colName), (QStringList{"ADMINISTRATOR", "DAN ELY", "ANN LEE", "BOB ROE"}));
        QStringList stored;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Name FROM Users WHERE MemberOf <> ? ORDER BY ListOrder, Name"),
                                         {qv::GroupMicrobiologists}))
            stored.append(r[0].toString());
        if (alphabetical)
            QCOMPARE(stored, (QStringList{"Administrator", "Ann Lee", "Bob Roe", "Dan Ely"}));
        else
            QCOMPARE(stored, (QStringList{"Administrator", "Dan Ely", "Ann Lee", "Bob Roe"}));
        // The guard of the password reset moved with its row.
        BoxHook::push("moved123");
        // The reset compares the stored password with the one kept for that row. If the hidden
        // value had stayed in its old place while the names moved, this reset would be refused or
        // would meet another user.
        g->clickCell(rowOf(g, QStringLiteral("DAN ELY")), qv::frmManager::colPassword);
        QVERIFY(qv::VerifyPassword(QStringLiteral("MOVED123"), storedPassword(QStringLiteral("Dan Ely"))));
        // In the list by name the tip is left out, because there a drag would promise an order
        // that is not stored.
        QCOMPARE(g->cellToolTip(2, qv::frmManager::colName),
                 alphabetical ? QString() : QStringLiteral("Drag to change List Order"));
    }

    void addPanelChecks_data()
    {
        // The last three columns are the boxes as they stand after the refusal. What was right is
        // kept in its corrected form, capitals for code and password; what was wrong is emptied to
        // be typed again.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("message");
        QTest::addColumn<long>("icon");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("codeAfter");
        QTest::addColumn<QString>("passAfter");
        // A blank alone counts as no name. The password here is a single letter, as in most rows,
        // and still the message is about something else: these checks come before the one for
        // length.
        QTest::newRow("no name") << " " << "x" << "p" << "p" << 4 << "Must have Name, Code,\nand Password." << qv::vbCritical
                                 << "" << "X" << "P";
        QTest::newRow("no code") << "Eve" << "" << "p" << "p" << 4 << "Must have Name, Code,\nand Password." << qv::vbCritical
                                 << "Eve" << "" << "P";
        // Index -1 means that nothing is chosen in the group box.
        QTest::newRow("no group") << "Eve" << "ev" << "p" << "p" << -1 << "Member Of ???" << qv::vbCritical << "Eve" << "EV" << "P";
        QTest::newRow("mismatch") << "Eve" << "ev" << "pass1" << "pass2" << 4
                                  << "Password/Confirm don't match.\nRetype Password and Confirmation" << qv::vbCritical
                                  << "Eve" << "EV" << "";
        // Matches an existing user although blanks surround the name and the case differs, so the
        // text is put in order before it is compared.
        QTest::newRow("name used") << " ann lee " << "ev" << "p" << "p" << 4 << "Name already used." << qv::vbExclamation
                                   << "" << "EV" << "P";
        // The code belongs to the microbiologist, who is not in the grid. The check must therefore
        // look in the table and not in the rows on show.
        QTest::newRow("code used") << "Eve" << "cd" << "p" << "p" << 4 << "Code already used." << qv::vbExclamation
                                   << "Eve" << "" << "P";
    }
    void addPanelChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, pass);
        QFETCH(QString, confirm);
        QFETCH(int, group);
        QFETCH(QString, message);
        QFETCH(long, icon);
        QFETCH(QString, nameAfter);
        QFETCH(QString, codeAfter);
        QFETCH(QString, passAfter);
        f->txtName->setText(name);
        f->txtCode->setText(code);
        f->txtPass->setText(pass);
        f->txtConfirm->setText(confirm);
        f->cmbMemberOf->setCurrentIndex(group);
        f->cmdSave->click();
        // Exactly one message: the first check that fails ends the save, and the later ones are
        // not reached.
        QCOMPARE(BoxHook::texts(), QStringList{message});
        QCOMPARE(BoxHook::last().flags, icon);
        QCOMPARE(f->txtName->text(), nameAfter);
        QCOMPARE(f->txtCode->text(), codeAfter);
        QCOMPARE(f->txtPass->text(), passAfter);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 5);
    }

    // A user of the same name added at another workstation between the
    // screen's check and its save is named as used, as the check would have.
    void aNameAddedMeanwhileElsewhereIsNamedAsUsed()
    {
        const int before = db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Users")).toInt();
        f->txtName->setText(QStringLiteral("eve ryan"));
        f->txtCode->setText(QStringLiteral("er"));
        f->txtPass->setText(QStringLiteral("evespass"));
        f->txtConfirm->setText(QStringLiteral("evespass"));
        f->cmbMemberOf->setCurrentIndex(4);
        {
            // Sees to it that the other row is written after the screen has looked for the name
            // and before it saves. The code differs from the one typed, so only the name can
            // collide. The braces end the arrangement before the results are read.
            qvtest::KeyTakenMeanwhile other(
                QStringLiteral("INSERT INTO Users (Name, Code, MemberOf, InUse, LogOffDelay) VALUES (?, ?, ?, 1, 5)"),
                {QStringLiteral("Eve Ryan"), QStringLiteral("RY"), qv::GroupUsers});
            f->cmdSave->click();
            // Makes sure the other row really was written. Without it the save would have
            // succeeded or failed for another reason, and the checks below would say nothing about
            // the case meant here.
            QVERIFY2(other.written(), qPrintable(other.error()));
        }
        QCOMPARE(BoxHook::texts(), QStringList{QStringLiteral("Name already used.")});
        QVERIFY(f->txtName->text().isEmpty());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = 'ER'")).toInt(), 0);
        // The user typed here is not stored on either engine. On SQLite the other row is not there
        // afterwards either, so the count is unchanged; on the server it remains and makes one
        // more.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(),
                 before + (qvtest::engine() == db::Engine::SQLite ? 0 : 1));
    }

    // Two workstations adding one code at the same instant: the code names the
    // validator on reports, so the second waits for the first and is told the
    // code is used, as the screen's check would have told it.
    void aCodeAddedAtTheSameTimeElsewhereIsNamedAsUsed()
    {
        f->txtName->setText(QStringLiteral("eve ryan"));
        // Typed in small letters but stored as ER, the code the other workstation is adding. The
        // names differ, so the message can only come from the code.
        f->txtCode->setText(QStringLiteral("er"));
        f->txtPass->setText(QStringLiteral("evespass"));
        f->txtConfirm->setText(QStringLiteral("evespass"));
        f->cmbMemberOf->setCurrentIndex(4);
        // The other workstation is in the middle of adding "Eli Roe" under ER
        // when this one's Save is pressed, and commits half a second later.
        qvtest::RivalUnderLock other(QStringLiteral("user code"),
                                     "INSERT INTO Users (Name, Code, MemberOf, InUse, LogOffDelay) VALUES (?, ?, ?, 1, 5)",
                                     {QStringLiteral("Eli Roe"), QStringLiteral("ER"), qv::GroupUsers});
        f->cmdSave->click();
        // Waits for the other side to end and returns its error, if any. An error there would mean
        // that there was no rival at all, so it is checked before the message is.
        const QString otherError = other.finish();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(BoxHook::texts(), QStringList{QStringLiteral("Code already used.")});
        QVERIFY(f->txtCode->text().isEmpty());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Name FROM Users WHERE Code = 'ER'")).toString(),
                 QStringLiteral("Eli Roe"));
        // Exactly one row has the code, and the query before it shows that it is the other
        // workstation's. The save that waited wrote nothing.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Users WHERE Code = 'ER'")).toInt(), 1);
    }

    // A user typed into the add panel and not saved is asked about on every
    // road off the panel; with nothing typed nothing is asked. No stays with
    // the typing; Yes gives it up and stores nothing.
    void addPanelTypedAndLeftAsks_data()
    {
        // Road is the way out and typed is the part of the panel touched. Each row pairs one with
        // another, so that each kind of entry and each way out is used at least once.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Exit, a name typed") << "Exit" << "name";
        QTest::newRow("Escape, a password typed") << "Escape" << "password";
        QTest::newRow("the close box, a group chosen") << "close box" << "group";
        QTest::newRow("Cancel back to the log-on, a code typed") << "Cancel" << "code";
        QTest::newRow("Exit, the log-off minutes changed") << "Exit" << "minutes";
    }
    void addPanelTypedAndLeftAsks()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        // Cancel goes back to the log-on view of the same form, so there leaving means that the
        // administration view is closed. The other roads unload the form.
        auto left = [&] { return road == "Cancel" ? !f->adminView() : f->isUnloaded(); };
        auto leave = [&] {
            if (road == "Exit")
                f->cmdHide->click();
            else if (road == "Escape")
                QTest::keyClick(f->txtName, Qt::Key_Escape);
            else if (road == "close box")
                f->close();
            else
                f->cmdCancel->click();
        };
        // Each branch changes a single part and leaves the rest untouched, so that one alone has
        // to be enough for the question. The minutes already hold a number; there it is the change
        // from it that counts.
        if (typed == "name")
            QTest::keyClicks(f->txtName, "eve");
        else if (typed == "password")
            QTest::keyClicks(f->txtPass, "secret1");
        else if (typed == "group")
            f->cmbMemberOf->setCurrentIndex(2);
        else if (typed == "code")
            QTest::keyClicks(f->txtCode, "ev");
        else
            f->udLogOffUp->click();
        // Queued before leaving, since the question comes up inside the click, key or close. No
        // comes first, because after Yes there would be no panel left to try.
        BoxHook::push(qv::vbNo);
        leave();
        QCOMPARE(BoxHook::texts(), QStringList{QStringLiteral("Cancel without Saving?")});
        QVERIFY(!left());
        QVERIFY(f->adminView());
        BoxHook::push(qv::vbYes);
        leave();
        QVERIFY(left());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 5);
    }

    void addPanelUntouchedOrSavedAsksNothing()
    {
        // Typed and typed back: nothing to ask about.
        QTest::keyClicks(f->txtName, "x");
        // The panel is judged by what it holds and not by whether it was touched, so a letter
        // typed and taken away again leaves nothing to ask about.
        QTest::keyClick(f->txtName, Qt::Key_Backspace);
        f->cmdCancel->click();
        QVERIFY(BoxHook::shown().isEmpty());
        QVERIFY(!f->adminView());

        // A user added: the emptied panel is nothing to ask about either.
        openAsAdministrator();
        f->txtName->setText(QStringLiteral("eve ryan"));
        f->txtCode->setText(QStringLiteral("er"));
        f->txtPass->setText(QStringLiteral("evespass"));
        f->txtConfirm->setText(QStringLiteral("evespass"));
        f->cmbMemberOf->setCurrentIndex(4);
        f->cmdSave->click();
        QVERIFY(db::exists(0, QStringLiteral("SELECT 1 FROM Users WHERE Code = 'ER'")));
        // Saving has emptied the panel, and that state must count as untouched. Otherwise each
        // user added would be followed by a question on leaving.
        f->cmdHide->click();
        QVERIFY(BoxHook::shown().isEmpty());
        QVERIFY(f->isUnloaded());
    }

    void addedUserChangesPasswordAtFirstLogOn()
    {
        // The group box offers seven groups, the microbiologists last. They can be added here
        // although the grid beside it does not list them.
        QCOMPARE(f->cmbMemberOf->count(), 7);
        QCOMPARE(f->cmbMemberOf->itemText(6), qv::GroupMicrobiologists);
        // The blanks at both ends go, and the name gets its capitals, with the one after Mc as
        // well.
        f->txtName->setText(QStringLiteral("  eve mcnamara "));
        f->txtCode->setText(QStringLiteral("em"));
        // Another user's password is not refused: nobody learns a colleague's password.
        f->txtPass->setText(QStringLiteral("annspass"));
        // The confirmation is typed in capitals and still agrees, because passwords are compared
        // without regard to case.
        f->txtConfirm->setText(QStringLiteral("ANNSPASS"));
        f->cmbMemberOf->setCurrentIndex(6);
        // A delay of 0 is not taken over: the row is stored with 5 minutes, which is also what the
        // box shows again after the save.
        f->txtLogOff->setText(QStringLiteral("0"));
        f->cmdSave->click();
        QVERIFY(BoxHook::texts().isEmpty());
        const auto rows = db::rows(0, QStringLiteral("SELECT Name, Code, PassWord, MemberOf, InUse, ListOrder, LogOffDelay, PassDate "
                                                     "FROM Users WHERE Code = ?"),
                                   {QStringLiteral("EM")});
        QCOMPARE(rows.size(), 1);
        const db::Row& r = rows[0];
        QCOMPARE(r[QStringLiteral("Name")].toString(), QStringLiteral("Eve McNamara"));
        QCOMPARE(r[QStringLiteral("MemberOf")].toString(), qv::GroupMicrobiologists);
        QCOMPARE(r[QStringLiteral("InUse")].toInt(), 1);
        QCOMPARE(r[QStringLiteral("ListOrder")].toInt(), 999);
        QCOMPARE(r[QStringLiteral("LogOffDelay")].toInt(), 5);
        // The password is dated 50 days back, so that it is overdue when the new user first logs
        // on. The administrator knows this password, and the user is to replace it.
        QCOMPARE(r[QStringLiteral("PassDate")].toDate(), QDate::currentDate().addDays(-50));
        QVERIFY(qv::VerifyPassword(QStringLiteral("annspass"), r[QStringLiteral("PassWord")].toString()));
        // After a successful save the panel returns to its starting state: empty boxes, 5 minutes,
        // no group chosen.
        QVERIFY(f->txtName->text().isEmpty());
        QCOMPARE(f->txtLogOff->text(), QStringLiteral("5"));
        QCOMPARE(f->cmbMemberOf->currentIndex(), -1);
        QVERIFY(rowOf(f->g, QStringLiteral("EVE MCNAMARA")) < 0); // a microbiologist

        // Cancel: back to the log-on view, nobody logged on.
        f->cmdCancel->click();
        QVERIFY(!f->adminView());
        // Going back to the log-on view logs the administrator off completely: the three globals,
        // the audit user of the connection and the name box are all empty. Changes made afterwards
        // cannot be recorded under the administrator.
        QVERIFY(qv::UserName.isEmpty() && qv::UserCode.isEmpty() && qv::UserMemberOf.isEmpty());
        QVERIFY(db::Cnxn(0).auditUser().isEmpty());
        QVERIFY(f->cmbUserName->currentText().isEmpty());

        // With expiry on, the new user must change the password at once.
        qv::PNE.setAll(true);
        // The same form is used again for a log-on, so it is activated as it would be on coming to
        // the front. The three answers are for the two prompts and the closing message.
        f->activate();
        BoxHook::push("mynewpass");
        BoxHook::push("mynewpass");
        BoxHook::push(qv::vbOK);
        tst_logon::logOn(*f, QStringLiteral("Eve McNamara"), QStringLiteral("annspass"));
        QCOMPARE(BoxHook::texts(), (QStringList{"Enter New PassWord", "Verify New PassWord",
                                                "Eve McNamara your Password is now Changed. Thank You!"}));
        // The user is logged on as soon as the change is finished, without having to enter the new
        // password once more.
        QCOMPARE(qv::UserMemberOf, qv::GroupMicrobiologists);
    }
};

// Each class has to be listed here to be run. The include at the end brings in the code that moc
// generates for classes declared in a source file; it must follow the classes, because that code
// needs their full definitions.
QV_TEST(TestPasswords)
QV_TEST(TestLogOn)
QV_TEST(TestUserAdministration)
#include "tst_logon.moc"
