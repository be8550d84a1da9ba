#pragma once
// The user store: the Users table, the log-on rules and the password checks,
// widget-free. The log-on and user administration screen (frmManager) and
// every screen that asks for the user's password again use it.
//
// Passwords are stored in hashed form (frame/Passwords.h) and are never placed
// in SQL text: a row is read by name and the typed text is verified here.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

// The groups, spelled as stored; group names compare without regard to case.
inline const QString GroupAdministrators = QStringLiteral("Administrators");
inline const QString GroupLookUp = QStringLiteral("LookUp");
inline const QString GroupManagers = QStringLiteral("Managers");
inline const QString GroupSecretarys = QStringLiteral("Secretarys");
inline const QString GroupUsers = QStringLiteral("Users");
inline const QString GroupHistoLookUp = QStringLiteral("HistoLookUp");
inline const QString GroupMicrobiologists = QStringLiteral("Microbiologists");

// The seven groups in the order the add panel offers them.
QStringList AllGroups();
bool SameGroup(const QString& a, const QString& b);

// One row of Users.
struct UserRecord {
    QString Name;
    QString Code;
    QString MemberOf;
    QVariant PassWord;   // as stored (a hash, an older plain text or NULL)
    bool InUse = false;
    int LogOffDelay = 0; // minutes
    QDateTime PassDate;  // invalid when the row has none
    int ListOrder = 0;
    // As read, for a write over them: InUse, MemberOf and LogOffDelay.
    QVariant InUseRead, MemberOfRead, LogOffDelayRead, ListOrderRead;
};

// ---- log-on

// The names of the in-use users of the groups, upper case, by name or by list order.
QStringList LogOnNames(const QStringList& groups, bool alphabetical);
// The stored name of the first in-use user, not of group LookUp, whose name
// begins with the text; empty when there is none.
QString CompleteUserName(const QString& text, bool alphabetical);
// The in-use user of that name (compared without regard to case).
std::optional<UserRecord> FindUserForLogOn(const QString& name);
// True when the typed text is the record's password. A row that holds no
// password (NULL or empty) verifies nothing.
bool VerifyUserRecord(const UserRecord& user, const QString& typed);
// Sets UserName, UserCode, UserMemberOf, LogOffDelay and LogOffDelaySecs from
// the record and names the user in the audit copies of the working site.
void SetLoggedOnUser(const UserRecord& user);
// Forgets the logged-on user: every user global is emptied and the audit copies
// of every open site name nobody, so that a later write is never put down to the
// user who left.
void ForgetLoggedOnUser();
// Rewrites an older plain password in hashed form (PassDate kept), in one
// transaction; on SQLite the user's audit copies that hold the same plain text
// take the hash too. Nothing happens when the row holds a hash meanwhile. The
// plain text is never sent to a server: there the owner's function replaces the
// plain text it finds, and the plain copies (the one this change leaves
// included) are hashed by the owner's schema upkeep (HashPlainAuditPasswords,
// run by quorvane-setup --owner).
void RehashPlainPassword(const UserRecord& user, const QString& password);

// ---- password expiry and change

// Days a password lasts when expiry is on (option PWDEXPIRYDAYS, read each time, default 45).
double PasswordExpiryDays();
// True when expiry is on and more than expiryDays days lie between the day of
// passDate and today. A row without a date is never due.
bool PasswordDue(const QDateTime& passDate, bool expiryOn, double expiryDays, const QDate& today);

// The passwords a user may not choose again: the current one and those held in
// the user's own audit rows of the last 12 calendar months (recorded, or
// given up, within them).
// Other users' passwords are never looked at.
struct PasswordReuse {
    bool previouslyUsed = false; // in an audit row of the last 12 calendar months
    bool current = false;        // the user's current password
    bool refused() const { return previouslyUsed || current; }
};
PasswordReuse CheckPasswordReuse(const QString& name, const QString& password, const QDate& today);
// The first day that still counts as "within the last 12 calendar months".
QDate ReuseCutoff(const QDate& today);
// Stores a new password for the user: PassDate (and the row's time of record)
// become the server's current time.
void ChangePassword(const QString& name, const QString& password);

// True when the typed text is the logged-on user's password, verified against
// the stored value; false when nobody is logged on or the read fails (logged).
bool VerifyUserPassword(const QString& typed);
inline bool CheckUserPassword(const QString& typed) { return VerifyUserPassword(typed); }

// ---- administration

// Every user of the groups (in use or not), by name or by list order.
QList<UserRecord> UsersOfGroups(const QStringList& groups, bool alphabetical);
// The group after this one when the group cell is clicked: Users, Managers,
// Secretarys, LookUp, Users...; any other group stays as it is.
QString NextGroup(const QString& group);
void SetUserInUse(const QString& name, bool inUse);
void SetUserGroup(const QString& name, const QString& group);
void SetUserLogOffDelay(const QString& name, int minutes);
// The longest inactivity limit a user may hold: its seconds are counted in a
// whole number, so no more minutes than that holds. A typed delay outside 0 to
// this is refused with LogOffDelayRange's sentence, never stored cut.
constexpr qint64 MaxLogOffDelayMinutes = 2147483647 / 60;
QString LogOffDelayRange();
// Writes one column of the named user's row (InUse, MemberOf or LogOffDelay:
// a name from code) only while it still holds the value the administration
// grid read: a row changed or removed at another workstation since raises
// db::ChangedElsewhere naming the user, and nothing is written.
void SetUserColumnOverRead(const QString& name, const QString& column, const QVariant& read, const QVariant& now);
// The PassDate given to a password an administrator sets: today less (expiry
// days + 5), so that it is due at the user's next log-on whenever expiry is on.
QDate AdministratorPassDate(double expiryDays, const QDate& today);
// The shortest password a user may be given, by a change or by a reset.
inline constexpr int MinPasswordLength = 6;
// Resets the password of the named user, provided the row still holds the
// value read with the grid (guard): true when it was reset; a password
// shorter than MinPasswordLength is refused (false) and nothing is written. A
// user whose password was changed (or who was removed) at another workstation
// since raises db::ChangedElsewhere naming the user, and nothing is written.
bool ResetUserPassword(const QString& name, const QString& password, const QVariant& guard, const QDate& passDate);
// Sets ListOrder to 1, 2, 3... in the order of the names, each only while it
// still holds the order read with the list (`orderRead`, one for each name):
// a user moved, added to the list or taken off at another workstation since
// raises db::ChangedElsewhere, and nothing is written.
void SetListOrder(const QStringList& namesInOrder, const QList<QVariant>& orderRead);
bool UserNameExists(const QString& name);
bool UserCodeExists(const QString& code);
// Adds a user (in use, list order 999). Nothing is written when a user of that
// name, or another user of that code, is stored (another workstation may have
// added one since the screen's check): the code names the validator on
// reports, so two workstations adding one code at once follow each other and
// the second finds the first's.
enum class AddUserResult { Added, NameTaken, CodeTaken };
AddUserResult AddUser(const QString& name, const QString& code, const QString& password, const QString& group,
                      int logOffDelay, const QDate& passDate);

// ---- the first administrator

// True when Users holds an administrator (in use or not).
bool HasAdministrator();
// Creates the first administrator, whose password is new today. False when an
// administrator exists by then (another workstation was quicker).
bool CreateFirstAdministrator(const QString& name, const QString& code, const QString& password, int logOffDelay);

} // namespace qv
