/*
 * Checks typed answers against passwords kept in the Options table and gives new ones their hashed
 * form. The check and the question whether a password is set read one row through the same helper,
 * so both judge the same value. A plain-text row is replaced by its hash after a correct answer.
 * The attempt counter keeps its own state and touches no row.
 */
#include "frame/core/OptionPasswords.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Passwords.h"

namespace qv {

namespace {
// The system row of the key comes first, as the loaders read it.
QList<db::Row> passwordRow(const QString& key)
{
    // A null or blank UserName sorts as 0, so a system row with OptionID 90 wins over a user's row
    // with OptionID 12; within a group the lowest OptionID wins.
    return db::rows(0,
                    QStringLiteral("SELECT OptionID, Contents FROM Options WHERE UPPER(TRIM(Description)) = ? "
                                   "ORDER BY CASE WHEN UserName IS NULL OR TRIM(UserName) = '' THEN 0 ELSE 1 END, "
                                   "OptionID LIMIT 1"),
                    {key.trimmed().toUpper()});
}
} // namespace

bool IsPasswordOption(const QString& key)
{
    const QString k = key.trimmed().toUpper();
    return k == QLatin1String("OPTPASS") || k == QLatin1String("PRINTALL");
}

QString StoredOptionValue(const QString& key, const QString& typed)
{
    // Hashing a value that is already hashed would make the hash text itself the password, and the
    // real one would no longer match.
    if (!IsPasswordOption(key) || typed.isEmpty() || IsHashedPassword(typed))
        return typed;
    return HashPassword(typed);
}

bool CheckOptionPassword(const QString& key, const QString& typed)
{
    const auto rows = passwordRow(key);
    const QString stored = rows.isEmpty() ? QString() : rows[0][QStringLiteral("Contents")].toString();
    if (stored.trimmed().isEmpty())
        return typed.isEmpty();
    if (!VerifyPassword(typed, stored))
        return false;
    if (!IsHashedPassword(stored)) {
        // Rewritten once, unless another workstation hashed it meanwhile; the copy
        // the change leaves in OptionsAudit takes the hash too, in the same
        // transaction.
        const QString hash = HashPassword(typed);
        const qint64 id = rows[0][QStringLiteral("OptionID")].toLongLong();
        db::Transaction tx;
        for (const db::Dialect::Bound& b : db::Cnxn(0).dialect().rehashOptionPassword(hash, id, stored))
            db::exec(0, b.sql, b.values);
        tx.commit();
    }
    return true;
}

bool OptionPasswordSet(const QString& key)
{
    bool set = false;
    trap(QStringLiteral("OptionPasswords"), QStringLiteral("OptionPasswordSet"), [&] {
        const QList<db::Row> r = passwordRow(key);
        set = !r.isEmpty() && !r.first()[QStringLiteral("Contents")].trimmed().isEmpty();
    });
    return set;
}

bool PasswordAttempts::locked() const
{
    return m_lockedUntil >= 0 && Clock::msecs() < m_lockedUntil;
}

void PasswordAttempts::failed()
{
    // With a maximum of 3, the third failure sets the lock's end to now plus 300000 ms for 300
    // seconds. The count restarts at 0, so after the lock runs out it takes three more failures to
    // lock again.
    if (++m_failures >= m_max) {
        m_lockedUntil = Clock::msecs() + m_lockMs;
        m_failures = 0;
    }
}

} // namespace qv
