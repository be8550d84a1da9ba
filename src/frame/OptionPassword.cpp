/*
 * Checks a typed password against the one kept in the Options table and limits wrong answers. Both
 * checks read the row through passwordRow and start from false, so leaving early means no. The
 * limit is separate and lives in memory only: the caller asks locked before prompting and reports
 * each wrong answer to failed.
 */
#include "frame/OptionPassword.h"
#include "db/Sql.h"
#include "frame/Clock.h"
#include "frame/ErrorTrap.h"
#include "frame/Passwords.h"

namespace qv {

namespace {
// The key's system row (the first one, as the options store reads it).
QList<db::Row> passwordRow(const QString& key)
{
    return db::rows(0,
                    QStringLiteral("SELECT OptionID, Contents FROM Options WHERE Description = ? "
                                   "AND (UserName IS NULL OR UserName = '') ORDER BY OptionID LIMIT 1"),
                    {key});
}
} // namespace

bool OptionPasswordSet(const QString& key)
{
    bool set = false;
    trap(QStringLiteral("OptionPassword"), QStringLiteral("OptionPasswordSet"), [&] {
        const QList<db::Row> r = passwordRow(key);
        set = !r.isEmpty() && !r.first()[QStringLiteral("Contents")].trimmed().isEmpty();
    });
    return set;
}

bool CheckOptionPassword(const QString& key, const QString& typed)
{
    bool ok = false;
    trap(QStringLiteral("OptionPassword"), QStringLiteral("CheckOptionPassword"), [&] {
        const QList<db::Row> r = passwordRow(key);
        if (r.isEmpty())
            return;
        const QString stored = r.first()[QStringLiteral("Contents")].trimmed();
        if (stored.isEmpty() || typed.isEmpty())
            return;
        ok = VerifyPassword(typed, stored);
        if (ok && !IsHashedPassword(stored)) {
            // An older plain row: store it hashed, provided nobody changed it meanwhile.
            db::exec(0, QStringLiteral("UPDATE Options SET Contents = ? WHERE OptionID = ? AND Contents = ?"),
                     {HashPassword(typed), r.first()[QStringLiteral("OptionID")].toLongLong(), stored});
        }
    });
    return ok;
}

bool PasswordAttempts::locked() const
{
    // A time of -1 means no lock was ever set; a lock ends by itself once the clock reaches the
    // stored time.
    return m_lockedUntil >= 0 && Clock::msecs() < m_lockedUntil;
}

void PasswordAttempts::failed()
{
    // With the defaults the third wrong answer locks for 300 seconds. The count then restarts at
    // 0, so three more are needed to set the next lock.
    if (++m_failures >= m_max) {
        m_lockedUntil = Clock::msecs() + m_lockMs;
        m_failures = 0;
    }
}

} // namespace qv
