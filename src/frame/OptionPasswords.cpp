/*
 * Keeps the password options hashed: StoredOptionValue hashes what is about to be saved, and
 * CheckOptionPassword verifies an answer and converts a row still in plain text. Both ignore
 * letter case and outer blanks in the key.
 */
#include "frame/OptionPasswords.h"
#include "db/Sql.h"
#include "frame/Passwords.h"

namespace qv {

bool IsPasswordOption(const QString& key)
{
    const QString k = key.trimmed().toUpper();
    return k == QLatin1String("OPTPASS") || k == QLatin1String("PRINTALL");
}

QString StoredOptionValue(const QString& key, const QString& typed)
{
    // A value already hashed passes through; hashing it again would leave a stored value that the
    // password no longer matches.
    if (!IsPasswordOption(key) || typed.isEmpty() || IsHashedPassword(typed))
        return typed;
    return HashPassword(typed);
}

// A row without a user name sorts as 0 and one with a name as 1, so a user's row is read only when
// there is no system row; among equals the lowest OptionID wins.
bool CheckOptionPassword(const QString& key, const QString& typed)
{
    // The system row of the key comes first, as the loaders read it.
    const auto rows = db::rows(0,
                               QStringLiteral("SELECT OptionID, Contents FROM Options WHERE UPPER(TRIM(Description)) = ? "
                                              "ORDER BY CASE WHEN UserName IS NULL OR TRIM(UserName) = '' THEN 0 ELSE 1 END, "
                                              "OptionID LIMIT 1"),
                               {key.trimmed().toUpper()});
    const QString stored = rows.isEmpty() ? QString() : rows[0][QStringLiteral("Contents")].toString();
    if (stored.trimmed().isEmpty())
        return typed.isEmpty();
    if (!VerifyPassword(typed, stored))
        return false;
    if (!IsHashedPassword(stored)) {
        // Rewritten once, unless another workstation changed it meanwhile.
        db::exec(0, QStringLiteral("UPDATE Options SET Contents = ? WHERE OptionID = ? AND Contents = ?"),
                 {HashPassword(typed), rows[0][QStringLiteral("OptionID")].toLongLong(), stored});
    }
    return true;
}

} // namespace qv
