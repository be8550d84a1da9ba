#pragma once
// The password options OPTPASS (system options, maintenance, system
// functions) and PRINTALL (the bulk printed-flag screen). Their Contents hold
// the password in stored form (frame/Passwords.h); an older row that holds
// the password itself is accepted when it matches without regard to case and
// is then rewritten in stored form.
#include <QString>

namespace qv {

// True when a password is stored for the key (a row whose Contents is not blank).
bool OptionPasswordSet(const QString& key);
// True when the typed text is the key's password. A key with no password
// verifies nothing, the empty text included. A failed read is logged and
// verifies nothing.
bool CheckOptionPassword(const QString& key, const QString& typed);

// A limit on wrong answers at a password prompt: after `maxFailures` wrong
// answers in a row the prompt is refused for `lockSeconds` seconds of the
// program's clock. An empty answer (Cancel) is not counted.
class PasswordAttempts {
public:
    explicit PasswordAttempts(int maxFailures = 3, int lockSeconds = 300)
        : m_max(maxFailures), m_lockMs(qint64(lockSeconds) * 1000) {}
    bool locked() const;
    void failed();
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }

private:
    int m_max;
    qint64 m_lockMs;
    int m_failures = 0;
    qint64 m_lockedUntil = -1;
};

// The message shown while a prompt is refused.
inline const QString TooManyPasswordsMessage = QStringLiteral("Too many wrong passwords. Try again later.");

} // namespace qv
