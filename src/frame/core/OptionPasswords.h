#pragma once
// The password options OPTPASS (the system options and maintenance screens)
// and PRINTALL (the printed-flag screen). Their values are stored hashed, in
// the same form as the users' passwords.
#include <QString>

namespace qv {

// True for the keys that hold a password (any letter case, blanks around ignored).
bool IsPasswordOption(const QString& key);

// What an option screen stores for a value typed for the key: for a password
// key its hashed form (a value already hashed, or an empty one, unchanged);
// for any other key the value itself.
QString StoredOptionValue(const QString& key, const QString& typed);

// The password check of a password option. No row, or an empty value: only an
// empty answer passes. A row that still holds the password in plain text is
// accepted when it equals the typed text without regard to case, and is then
// rewritten in hashed form.
bool CheckOptionPassword(const QString& key, const QString& typed);

// True when a password is stored for the key (the row CheckOptionPassword
// reads holds a value that is not blank).
bool OptionPasswordSet(const QString& key);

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
