#pragma once
// Errors raised by the database layer. A handler's error trap catches them and
// hands module, procedure, line, description and the SQL text to LogError.
#include <QString>
#include <source_location>
#include <stdexcept>

namespace qv {

// Any failure that a handler's trap should log. `line` is the source line of
// the statement that failed (0 when unknown).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description, int line = 0, QString sql = {})
        : std::runtime_error(description.toStdString()), m_description(description),
          m_sql(std::move(sql)), m_line(line) {}
    const QString& description() const { return m_description; }
    const QString& sql() const { return m_sql; }
    int line() const { return m_line; }

private:
    QString m_description;
    QString m_sql;
    int m_line;
};

// Raises an Error that records the caller's source line.
[[noreturn]] inline void fail(const QString& description,
                              std::source_location loc = std::source_location::current())
{
    throw Error(description, static_cast<int>(loc.line()));
}

} // namespace qv

namespace db {

// A statement the server refused, or a recordset update that found its row
// changed by another workstation.
class SqlError : public qv::Error {
public:
    SqlError(const QString& description, const QString& sql, int line, QString code = {})
        : qv::Error(description, line, sql), m_code(std::move(code)) {}
    // The engine's own code of the failure (SQLite's result code, the server's
    // SQLSTATE); empty when the layer itself refused.
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// A write refused because a row already stored holds its unique key: another
// workstation added it between this one's check and its write. Recognised on
// either engine by Dialect::isUniqueViolation.
class UniqueViolation : public SqlError {
public:
    using SqlError::SqlError;
};

// A statement that failed because the connection to the database was lost (the
// server restarted, the session was ended). The connection is opened again
// before its next statement.
class ConnectionLostError : public SqlError {
public:
    using SqlError::SqlError;
};

// An optimistic update or delete whose row was changed or removed since it was read.
class ConcurrencyError : public SqlError {
public:
    using SqlError::SqlError;
};

} // namespace db
