#pragma once
// Stored passwords. A password is compared without regard to case: what is
// stored is a salted one-way hash (Argon2id) of the password in upper case,
// one text that starts with its scheme tag and carries the cost, the salt and
// the hash. Rows written before hashing hold the password itself in upper
// case; they still verify (without regard to case) until they are rewritten.
//
// Used for the users' passwords and for the password options.
#include <QString>

namespace qv {

// The tag that starts every hashed value.
inline constexpr char PasswordSchemeTag[] = "$argon2id$";

// The stored form of a password (of its upper-case text); a fresh salt every time.
QString HashPassword(const QString& password);

// True when the stored value is in hashed form (an older row holds plain text).
bool IsHashedPassword(const QString& stored);

// True when the typed text is the stored password: for a hashed value, the
// hash of the upper-cased text with that value's salt and cost; for an older
// plain value, the two texts equal without regard to case.
bool VerifyPassword(const QString& typed, const QString& stored);

// The cost of new hashes: Interactive for the program; tests choose Minimal so
// that hundreds of hashes take no time. A stored hash carries its own cost, so
// either kind verifies whatever the setting.
enum class PasswordHashCost { Interactive, Minimal };
void setPasswordHashCost(PasswordHashCost cost);

} // namespace qv
