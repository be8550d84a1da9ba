/*
 * Reads and changes the rows of table Users on connection 0, for log-on, password upkeep and user
 * administration. Queries turn rows into UserRecord values through fromRow; SetLoggedOnUser
 * publishes one in the global user variables, which VerifyUserPassword reads later and
 * ForgetLoggedOnUser clears. Writes guarded by a value read earlier raise db::ChangedElsewhere
 * when the row no longer holds it. Changes that belong together run in one db::Transaction,
 * committed as the last step, so an early return or an exception on the way leaves them
 * uncommitted.
 */
#include "frame/core/UserStore.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Passwords.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/core/modErrorHandler.h"
#include <QSet>
#include <cmath>
#include <algorithm>
#include <limits>

namespace qv {

namespace {

// fromRow reads these columns by name, so a field added there needs its column here;
// FindUserForLogOn and UsersOfGroups both select this list.
const QString kColumns = QStringLiteral("Name, Code, MemberOf, PassWord, InUse, LogOffDelay, PassDate, ListOrder");

// Fills the converted fields and, beside them, the Read fields with the column values before
// conversion. A guarded write has to compare with the stored value: InUse, for one, becomes false
// for 0 and for 2 alike, which could not be told apart afterwards.
UserRecord fromRow(const db::Row& r)
{
    UserRecord u;
    u.Name = r[QStringLiteral("Name")].toString();
    u.Code = r[QStringLiteral("Code")].toString();
    u.MemberOf = r[QStringLiteral("MemberOf")].toString();
    const db::Field pw = r[QStringLiteral("PassWord")];
    // A null password stays a null QVariant and does not become an empty text, because
    // ResetUserPassword has to find the row by exactly what was stored.
    u.PassWord = pw.isNull() ? QVariant() : QVariant(pw.toString());
    u.InUse = r[QStringLiteral("InUse")].toInt() == 1;
    u.LogOffDelay = int(CLng(r[QStringLiteral("LogOffDelay")].toDouble()));
    u.PassDate = r[QStringLiteral("PassDate")].toDateTime();
    u.ListOrder = r[QStringLiteral("ListOrder")].toInt();
    u.InUseRead = r[QStringLiteral("InUse")].value();
    u.MemberOfRead = r[QStringLiteral("MemberOf")].value();
    u.LogOffDelayRead = r[QStringLiteral("LogOffDelay")].value();
    u.ListOrderRead = r[QStringLiteral("ListOrder")].value();
    return u;
}

QString orderBy(bool alphabetical)
{
    // Rows without a list order come first, as they always did.
    return alphabetical ? QStringLiteral(" ORDER BY Name")
                        : QStringLiteral(" ORDER BY COALESCE(ListOrder, -2147483647), Name");
}

// "MemberOf IN (?, ?, ...)" and its values; empty when no group is given.
QString groupFilter(const QStringList& groups, db::Params& params)
{
    // Two groups give "MemberOf IN (?, ?)" and add two values at the end of params, so in the
    // caller's statement these marks must follow those of the values already there.
    QStringList marks;
    for (const QString& g : groups) {
        marks.append(QStringLiteral("?"));
        params.append(g);
    }
    return QStringLiteral("MemberOf IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

QVariant storedValue(const QVariant& v)
{
    // The typed null lets "IS NOT DISTINCT FROM ?" find a row whose column is null.
    return v.isNull() || !v.isValid() ? db::nullText() : QVariant(v.toString());
}

} // namespace

QStringList AllGroups()
{
    return {GroupAdministrators, GroupLookUp, GroupManagers, GroupSecretarys,
            GroupUsers, GroupHistoLookUp, GroupMicrobiologists};
}

bool SameGroup(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- log-on

QStringList LogOnNames(const QStringList& groups, bool alphabetical)
{
    QStringList out;
    // Without a group the filter would read "IN ()", so the answer is given before any statement
    // is built.
    if (groups.isEmpty())
        return out;
    db::Params p;
    const QString sql = QStringLiteral("SELECT Name FROM Users WHERE InUse = 1 AND ") + groupFilter(groups, p) +
                        orderBy(alphabetical);
    for (const db::Row& r : db::rows(0, sql, p))
        out.append(r[0].toString().toUpper());
    return out;
}

QString CompleteUserName(const QString& text, bool alphabetical)
{
    if (text.trimmed().isEmpty())
        return {};
    // With the ESCAPE clause a backslash in the pattern makes a following % or _ stand for itself.
    // LIMIT 1 after the ordering picks the name that the list shows first. A row whose MemberOf is
    // null fails the <> test and is not offered.
    const db::Field f = db::scalar(
        0,
        QStringLiteral("SELECT Name FROM Users WHERE Name LIKE ? ESCAPE '\\' AND InUse = 1 AND MemberOf <> ?") +
            orderBy(alphabetical) + QStringLiteral(" LIMIT 1"),
        {db::likeStarts(text), GroupLookUp});
    return f.isNull() ? QString() : f.toString();
}

std::optional<UserRecord> FindUserForLogOn(const QString& name)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM Users WHERE Name = ? AND InUse = 1"), {name});
    if (rs.isEmpty())
        return std::nullopt;
    return fromRow(rs.first());
}

// An account whose stored password is null or empty is refused before VerifyPassword is asked, so
// not even an empty typed text opens it.
bool VerifyUserRecord(const UserRecord& user, const QString& typed)
{
    const QString stored = user.PassWord.toString();
    if (user.PassWord.isNull() || stored.isEmpty())
        return false;
    return VerifyPassword(typed, stored);
}

// The seconds are worked out in 64 bits and limited before they are narrowed: 40,000,000 minutes
// are 2,400,000,000 seconds, more than an int holds, and become 2,147,483,647. The audit user is
// set last, on connection 0, from the name just published.
void SetLoggedOnUser(const UserRecord& user)
{
    UserName = user.Name;
    UserMemberOf = user.MemberOf;
    UserCode = user.Code;
    LogOffDelay = user.LogOffDelay;
    // A delay stored longer than a whole number of seconds holds waits as long as it can.
    LogOffDelaySecs = int(std::clamp<qint64>(qint64(user.LogOffDelay) * 60, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max()));
    db::Cnxn(0).setAuditUser(UserName);
}

void ForgetLoggedOnUser()
{
    UserName.clear();
    UserCode.clear();
    UserMemberOf.clear();
    LogOffDelay = 0;
    LogOffDelaySecs = 0;
    // The connections of all sites are cleared, not only the one SetLoggedOnUser names, so that
    // none keeps the former user for its audit.
    for (int site = 0; site < db::MaxSites; ++site)
        db::Cnxn(site).setAuditUser(QString());
}

// The caller must have checked the password against this record first: it is hashed and stored
// here without being compared. A record whose password is null, empty or already hashed is left as
// it is.
void RehashPlainPassword(const UserRecord& user, const QString& password)
{
    const QString stored = user.PassWord.toString();
    if (user.PassWord.isNull() || stored.isEmpty() || IsHashedPassword(stored))
        return;
    // The copy this update leaves in UsersAudit takes the same hash in the same
    // transaction. On SQLite so does any older copy of the same plain text; on the
    // server the owner's upkeep hashes those (the login may not change an audit
    // copy).
    const QString hash = HashPassword(password);
    db::Transaction tx;
    for (const db::Dialect::Bound& b : db::Cnxn(0).dialect().rehashUserPassword(hash, user.Name, stored))
        db::exec(0, b.sql, b.values);
    tx.commit();
}

// ---------------------------------------------------------------- expiry and change

double PasswordExpiryDays()
{
    return Val(GetOptionSetting(QStringLiteral("PWDEXPIRYDAYS"), QStringLiteral("45")));
}

// Due only when more than expiryDays have passed: with 45, a password set on 1 January is not yet
// due on 15 February, day 45, but is on the 16th. A row without a valid date is never due.
bool PasswordDue(const QDateTime& passDate, bool expiryOn, double expiryDays, const QDate& today)
{
    if (!expiryOn || !passDate.isValid())
        return false;
    return double(passDate.date().daysTo(today)) > expiryDays;
}

// Goes back twelve months from the first of the current month, so 17 March 2024 gives 1 March
// 2023. The period thus holds twelve whole months and the current one so far.
QDate ReuseCutoff(const QDate& today)
{
    return QDate(today.year(), today.month(), 1).addMonths(-12);
}

PasswordReuse CheckPasswordReuse(const QString& name, const QString& password, const QDate& today)
{
    PasswordReuse out;
    // Earlier passwords of this user only; each distinct stored value once. An
    // audit row holds the row as it was before a change: its password was in
    // use from DateTimeOfRecord until the copy was made (ArchiveDateTime), so
    // it counts when either lies within the period. Rows brought over from
    // before the archive time was kept have only the first.
    const QDate cutoff = ReuseCutoff(today);
    // A salted hash differs each time the same password is hashed, so SQL cannot search for it;
    // each stored value is verified in turn, and the loop ends at the first match because every
    // check is costly.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT DISTINCT PassWord FROM UsersAudit WHERE Name = ? "
                                    "AND (DateTimeOfRecord >= ? OR ArchiveDateTime >= ?) AND PassWord IS NOT NULL"),
                  {name, cutoff, cutoff})) {
        const QString v = r[0].toString();
        if (!v.isEmpty() && VerifyPassword(password, v)) {
            out.previouslyUsed = true;
            break;
        }
    }
    // The password in use now is read from Users and reported in its own flag, so the caller can
    // tell it from an earlier one; both flags may be set.
    const db::Field current = db::scalar(0, QStringLiteral("SELECT PassWord FROM Users WHERE Name = ?"), {name});
    if (!current.isNull() && !current.toString().isEmpty())
        out.current = VerifyPassword(password, current.toString());
    return out;
}

void ChangePassword(const QString& name, const QString& password)
{
    // This is an SQL expression, not a value, so it goes into the text and fills both places of
    // %1. The expiry period restarts by the database's clock, not the workstation's.
    const QString now = db::Cnxn(0).dialect().now();
    db::exec(0,
             QStringLiteral("UPDATE Users SET PassWord = ?, PassDate = %1, DateTimeOfRecord = %1 WHERE Name = ?").arg(now),
             {HashPassword(password), name});
}

// Reads the stored password again instead of trusting the record from log-on, so a password
// changed since then counts at once. A database error is logged and answered with false: a failed
// look-up never passes as a match.
bool VerifyUserPassword(const QString& typed)
{
    if (UserName.trimmed().isEmpty())
        return false;
    const QString sql = QStringLiteral("SELECT PassWord FROM Users WHERE Name = ?");
    try {
        const db::Field f = db::scalar(0, sql, {UserName});
        if (f.isNull() || f.toString().isEmpty())
            return false;
        return VerifyPassword(typed, f.toString());
    } catch (const Error& e) {
        LogError(QStringLiteral("UserStore"), QStringLiteral("VerifyUserPassword"), e.line(), e.description(),
                 e.sql().isEmpty() ? sql : e.sql());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("UserStore"), QStringLiteral("VerifyUserPassword"), 0, QString::fromLocal8Bit(e.what()), sql);
    }
    return false;
}

// ---------------------------------------------------------------- administration

QList<UserRecord> UsersOfGroups(const QStringList& groups, bool alphabetical)
{
    QList<UserRecord> out;
    if (groups.isEmpty())
        return out;
    db::Params p;
    const QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM Users WHERE ") +
                        groupFilter(groups, p) + orderBy(alphabetical);
    for (const db::Row& r : db::rows(0, sql, p))
        out.append(fromRow(r));
    return out;
}

// Steps round a ring: GroupUsers, GroupManagers, GroupSecretarys, GroupLookUp and back to
// GroupUsers. A group outside it, such as GroupAdministrators, comes back unchanged, so stepping
// can neither give nor take away that membership.
QString NextGroup(const QString& group)
{
    if (SameGroup(group, GroupUsers))
        return GroupManagers;
    if (SameGroup(group, GroupManagers))
        return GroupSecretarys;
    if (SameGroup(group, GroupSecretarys))
        return GroupLookUp;
    if (SameGroup(group, GroupLookUp))
        return GroupUsers;
    return group;
}

void SetUserInUse(const QString& name, bool inUse)
{
    db::exec(0, QStringLiteral("UPDATE Users SET InUse = ? WHERE Name = ?"), {inUse ? 1 : 0, name});
}

void SetUserGroup(const QString& name, const QString& group)
{
    db::exec(0, QStringLiteral("UPDATE Users SET MemberOf = ? WHERE Name = ?"), {group, name});
}

QString LogOffDelayRange()
{
    return QStringLiteral("The Log Off Delay must be a number of minutes from 0 to %1.").arg(MaxLogOffDelayMinutes);
}

// Stores the minutes as given; keeping them within the range that LogOffDelayRange states is the
// caller's part.
void SetUserLogOffDelay(const QString& name, int minutes)
{
    db::exec(0, QStringLiteral("UPDATE Users SET LogOffDelay = ? WHERE Name = ?"), {minutes, name});
}

// Unlike the plain setters above, this hands db::writeEdit the value read along with the new one.
// A refusal is raised again with the user's name in it and the refused statement kept.
void SetUserColumnOverRead(const QString& name, const QString& column, const QVariant& read, const QVariant& now)
{
    db::RowEdit e{QStringLiteral("Users"), {{QStringLiteral("Name"), name}}};
    e.changes = {{column, read, now}};
    try {
        db::writeEdit(db::Cnxn(0), e);
    } catch (const db::ChangedElsewhere& changed) {
        throw db::ChangedElsewhere(e.table, e.key, {name}, changed.sql(), __LINE__);
    }
}

// Dates a password far enough back to be due at once under PasswordDue: 45 days give 50 days back,
// and 50 is more than 45. With 45.5 the sum of 50.5 is rounded up to 51.
QDate AdministratorPassDate(double expiryDays, const QDate& today)
{
    // A part of a day counts as a whole one, as the old date arithmetic did.
    return today.addDays(-qint64(std::ceil(expiryDays + 5)));
}

// The guard is the PassWord value as the caller read it. False means only that the new password is
// too short; a row changed or deleted since the reading raises db::ChangedElsewhere instead.
bool ResetUserPassword(const QString& name, const QString& password, const QVariant& guard, const QDate& passDate)
{
    if (password.length() < MinPasswordLength)
        return false;
    const QString now = db::Cnxn(0).dialect().now();
    // The values follow the order of the marks in the statement. The guard becomes the fourth only
    // in the else branch, because the condition for a plain-text row has no mark.
    db::Params params{HashPassword(password), passDate, name};
    // A plain "=" would never match a null, and a user without a password could then not be given
    // one.
    QString asRead = QStringLiteral("PassWord IS NOT DISTINCT FROM ?");
    const QString read = guard.toString();
    if (!guard.isNull() && guard.isValid() && !read.isEmpty() && !IsHashedPassword(read)) {
        // An older row still holding its password in plain text: the plain text
        // never goes to the server, not even to find the row. Any change made
        // meanwhile (a log-on, a reset, a change) leaves a hash in its place.
        asRead = QStringLiteral("PassWord IS NOT NULL AND PassWord <> '' AND SUBSTR(PassWord, 1, 10) <> '$argon2id$'");
    } else {
        params << storedValue(guard);
    }
    const QString sql = QStringLiteral("UPDATE Users SET PassWord = ?, PassDate = ?, DateTimeOfRecord = %1 "
                                       "WHERE Name = ? AND %2")
                            .arg(now, asRead);
    if (db::exec(0, sql, params) == 0)
        throw db::ChangedElsewhere(QStringLiteral("Users"), {{QStringLiteral("Name"), name}}, {name}, sql, __LINE__);
    return true;
}

// Both lists run in parallel: orderRead holds at each place the order read for the name there.
// Positions are stored from 1, and one row whose order no longer matches raises before the commit,
// so no half of a new order remains.
void SetListOrder(const QStringList& namesInOrder, const QList<QVariant>& orderRead)
{
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx;
    for (int k = 0; k < namesInOrder.size(); ++k) {
        QString sql = QStringLiteral("UPDATE Users SET ListOrder = ? WHERE Name = ? AND ");
        db::Params params{k + 1, namesInOrder.at(k)};
        db::appendSameAsLoaded(c.dialect(), QStringLiteral("ListOrder"), orderRead.value(k), sql, params);
        if (db::exec(c, sql, params) < 1)
            throw db::ChangedElsewhere(QStringLiteral("Users"), {{QStringLiteral("Name"), namesInOrder.at(k)}},
                                       {QStringLiteral("ListOrder")}, sql, __LINE__);
    }
    tx.commit();
}

bool UserNameExists(const QString& name)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Users WHERE Name = ?"), {name});
}

bool UserCodeExists(const QString& code)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Users WHERE Code = ?"), {code});
}

// A new user starts in use with list order 999, which sorts below the positions SetListOrder gives
// as long as these stay under 999. The answer tells a taken name from a taken code.
AddUserResult AddUser(const QString& name, const QString& code, const QString& password, const QString& group,
                      int logOffDelay, const QDate& passDate)
{
    // Hashing is slow by design, so it is done before the transaction opens; otherwise other
    // workstations would wait for it at the user code lock.
    const QString hash = HashPassword(password);
    db::Transaction tx;
    // No key holds the code unique: every adding of a user takes this lock, so
    // the check below sees a code another workstation added a moment ago.
    db::holdUntilCommit(tx.connection(), QStringLiteral("user code"));
    if (UserNameExists(name))
        return AddUserResult::NameTaken;
    if (UserCodeExists(code))
        return AddUserResult::CodeTaken;
    // The code was found free under the lock, so a refused insert is answered as a taken name.
    if (!db::writeUnlessTaken(tx.connection(), [&] {
            db::insert(tx.connection(), QStringLiteral("Users"),
                       {{QStringLiteral("LogOffDelay"), logOffDelay},
                        {QStringLiteral("Code"), code},
                        {QStringLiteral("Name"), initial2upper(name)},
                        {QStringLiteral("PassWord"), hash},
                        {QStringLiteral("MemberOf"), group},
                        {QStringLiteral("InUse"), 1},
                        {QStringLiteral("ListOrder"), 999},
                        {QStringLiteral("PassDate"), passDate}});
        }))
        return AddUserResult::NameTaken;
    tx.commit();
    return AddUserResult::Added;
}

// ---------------------------------------------------------------- first administrator

bool HasAdministrator()
{
    // InUse is not asked, so an administrator put out of use still counts and
    // CreateFirstAdministrator goes on refusing.
    return db::exists(0, QStringLiteral("SELECT 1 FROM Users WHERE MemberOf = ?"), {GroupAdministrators});
}

bool CreateFirstAdministrator(const QString& name, const QString& code, const QString& password, int logOffDelay)
{
    const QString hash = HashPassword(password);
    db::Transaction tx;
    // Two workstations starting on a new database at once: the second waits
    // here and then finds the first one's administrator.
    db::holdUntilCommit(tx.connection(), QStringLiteral("first administrator"));
    // This check has to follow the lock: made before it, two workstations could both find no
    // administrator and both add one.
    if (HasAdministrator())
        return false;
    // The password date is the database's present time, so this password runs its full period,
    // unlike one dated by AdministratorPassDate.
    db::exec(0,
             QStringLiteral("INSERT INTO Users (Name, Code, PassWord, MemberOf, InUse, LogOffDelay, ListOrder, PassDate) "
                            "VALUES (?, ?, ?, ?, 1, ?, 999, %1)")
                 .arg(db::Cnxn(0).dialect().now()),
             {initial2upper(name), code, hash, GroupAdministrators, logOffDelay});
    tx.commit();
    return true;
}

} // namespace qv
