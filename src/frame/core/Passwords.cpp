/*
 * Turns passwords into salted hashes through libsodium and checks typed text against them. Hashing
 * and checking share the same start-up step and the same upper-casing, which is what makes letter
 * case irrelevant. Stored text without the scheme tag is compared directly instead.
 */
#include "frame/core/Passwords.h"
#include "db/SqlError.h"
#include <sodium.h>
#include <mutex>

namespace qv {

namespace {

void initSodium()
{
    static std::once_flag once;
    // When the start fails, the exception leaves the flag unset, so the next call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw Error(QStringLiteral("The password library could not start"));
    });
}

PasswordHashCost g_cost = PasswordHashCost::Interactive;

QByteArray upperBytes(const QString& password)
{
    // Changing this conversion would stop existing hashes from verifying, since they were made
    // from these bytes: "abc" and "ABC" both give "ABC".
    return password.toUpper().toUtf8();
}

} // namespace

QString HashPassword(const QString& password)
{
    initSodium();
    const QByteArray pw = upperBytes(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          g_cost == PasswordHashCost::Minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          g_cost == PasswordHashCost::Minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        fail(QStringLiteral("Not enough memory to store a password"));
    // The hash is zero-terminated ASCII, so Latin-1 carries it unchanged here and back again in
    // VerifyPassword.
    return QString::fromLatin1(out);
}

void setPasswordHashCost(PasswordHashCost cost)
{
    g_cost = cost;
}

bool IsHashedPassword(const QString& stored)
{
    return stored.startsWith(QLatin1String(PasswordSchemeTag));
}

bool VerifyPassword(const QString& typed, const QString& stored)
{
    if (!IsHashedPassword(stored))
        return typed.compare(stored, Qt::CaseInsensitive) == 0;
    initSodium();
    const QByteArray pw = upperBytes(typed);
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace qv
