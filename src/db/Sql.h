#pragma once
#include <utility>
// Statements and queries with bound parameters. No value is ever spliced into
// SQL text: write ? where a value goes and pass the values in order.
//
// Values are bound as the old program quoted them: a text loses its leading
// and trailing spaces (tabs and line breaks stay); a bool binds as 0 or 1; a
// QDate or QDateTime binds as a timestamp (local time; a QDate at midnight).
// Every call raises db::SqlError, carrying the SQL text and the caller's line,
// when the server refuses the statement.
#include "db/Connection.h"
#include "db/SqlError.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <source_location>

namespace db {

using Params = QList<QVariant>;
using Loc = std::source_location;

// A NULL of a given type, for binding.
QVariant nullText();
QVariant nullInt();
QVariant nullDouble();
QVariant nullDateTime();

// The instant a stored local date and time names. Timestamps are kept as the
// wall clock read them, without a zone: a time the clock skips (the hour lost
// when the clocks go forward), written by an outside program, names no
// instant and is read as the first instant after the skipped hour, never as
// no time at all. Every read of a timestamp goes through it.
QDateTime localDateTime(const QDate& date, const QTime& time);
// True for a local date and time the clock never shows (inside the skipped
// hour): typed, it is refused as an impossible date is.
bool clockSkips(const QDate& date, const QTime& time);

// One value read from the database, with the conversions the screens need.
// A NULL reads as an empty text, 0, false or an invalid date.
class Field {
public:
    Field() = default;
    explicit Field(QVariant v) : m_v(std::move(v)) {}
    // The value `read` gives back, made where the field stands (a long read
    // takes hundreds of thousands of values, each otherwise moved twice).
    template <typename Read>
    Field(std::in_place_t, Read&& read) : m_v(read())
    {
    }
    const QVariant& value() const { return m_v; }
    bool isNull() const { return !m_v.isValid() || m_v.isNull(); }
    bool isEmpty() const { return isNull() || toString().isEmpty(); }
    // Dates as yyyy-MM-dd HH:mm:ss, numbers in their shortest form. A text is
    // handed over as read (a NULL the driver typed as text holds an empty one).
    QString toString() const
    {
        if (m_v.typeId() == QMetaType::QString)
            return *static_cast<const QString*>(m_v.constData());
        return convertedText();
    }
    QString trimmed() const { return toString().trimmed(); }
    int toInt() const { return static_cast<int>(toLongLong()); }
    qint64 toLongLong() const
    {
        if (m_v.typeId() == QMetaType::LongLong) // a NULL typed so holds 0
            return *static_cast<const qlonglong*>(m_v.constData());
        return convertedLongLong();
    }
    double toDouble() const;
    bool toBool() const;             // any non-zero number, "true" or "-1"
    QDateTime toDateTime() const;
    QDate toDate() const;
    // The date and the time of day of toDateTime, read from a stored timestamp text
    // without building the local date and time (both invalid when null).
    std::pair<QDate, QTime> toDateAndTime() const;
    QByteArray toByteArray() const;
    operator QVariant() const { return m_v; }

private:
    QString convertedText() const;
    qint64 convertedLongLong() const;

    QVariant m_v;
};

// A row of a query, fields by name without regard to case. A field is read in
// place (the reference lasts as long as the row).
class Row {
public:
    Row() = default;
    explicit Row(const QSqlRecord& r);
    Row(QStringList names, const QList<QVariant>& values);
    Row(QStringList names, QList<Field> values) : m_names(std::move(names)), m_values(std::move(values)) {}
    const Field& operator[](const QString& name) const;
    const Field& operator[](int index) const
    {
        if (index < 0 || index >= m_values.size()) [[unlikely]]
            noField(index);
        return m_values[index];
    }
    // A name written in the code ("SampleID"), compared without building a text.
    template <std::size_t N>
    const Field& operator[](const char (&name)[N]) const
    {
        return byName(QLatin1StringView(name, qsizetype(qstrnlen(name, size_t(N)))));
    }
    bool has(const QString& name) const;
    int count() const { return m_values.size(); }
    QString name(int index) const { return m_names.value(index); }
    QList<QVariant> values() const;

private:
    friend struct RowValues;
    const Field& byName(QLatin1StringView name) const;
    [[noreturn]] static void noField(int index);

    QStringList m_names;
    QList<Field> m_values;
};

// Converts a value to the form bound on the given engine.
QVariant bindable(const Dialect& d, const QVariant& v);

// Runs a statement; returns the number of rows it touched.
qint64 exec(Connection& c, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
qint64 exec(int site, const QString& sql, const Params& params = {}, Loc loc = Loc::current());

// The first column of the first row, or an invalid QVariant when there is no row.
Field scalar(Connection& c, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
Field scalar(int site, const QString& sql, const Params& params = {}, Loc loc = Loc::current());

// True when the query returns at least one row.
bool exists(Connection& c, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
bool exists(int site, const QString& sql, const Params& params = {}, Loc loc = Loc::current());

// All rows of a query.
QList<Row> rows(Connection& c, const QString& sql, const Params& params = {}, Loc loc = Loc::current());
QList<Row> rows(int site, const QString& sql, const Params& params = {}, Loc loc = Loc::current());

// Calls fn for every row as it is read (for long reads); fn returns false to stop.
void forEach(Connection& c, const QString& sql, const Params& params, const std::function<bool(const Row&)>& fn,
             Loc loc = Loc::current());

// A table or column name as SQL text: unquoted (so both engines fold it) unless
// it is a reserved word or starts with a digit ("Default", "Index", "1sd").
QString ident(const QString& name);

// Column/value pairs for the statement builders below (names from code, never from input).
using Values = QList<QPair<QString, QVariant>>;

// INSERT INTO table (columns) VALUES (...); returns the rows touched.
qint64 insert(Connection& c, const QString& table, const Values& values, Loc loc = Loc::current());
// INSERT ... RETURNING <returning>; returns the value of that column for the new row.
Field insertReturning(Connection& c, const QString& table, const Values& values, const QString& returning,
                      Loc loc = Loc::current());
// One statement that inserts the row, or updates it when a row with the same key
// exists (the key columns must carry a unique index or be the primary key).
// updateOnly: the columns to change on an existing row (empty = every non-key column).
qint64 upsert(Connection& c, const QString& table, const QStringList& keyColumns, const Values& values,
              const QStringList& updateOnly = {}, Loc loc = Loc::current());

// Many rows of the same columns, in as few statements as the engines take
// values in one (a few hundred each); returns the rows touched. For a list
// written row by row in a loop.
qint64 insertRows(Connection& c, const QString& table, const QStringList& columns, const QList<Params>& rows,
                  Loc loc = Loc::current());
// As upsert, for many rows: each row is inserted, or updates the stored row of
// its key (updateOnly as for upsert). Two rows of one key in one call are the
// caller's fault: the server refuses them, so keep the last of a key yourself.
qint64 upsertRows(Connection& c, const QString& table, const QStringList& keyColumns, const QStringList& columns,
                  const QList<Params>& rows, const QStringList& updateOnly = {}, Loc loc = Loc::current());

// `n` value marks separated by commas ("?, ?, ?"), each `one`: the list of an
// IN (...) or the rows of a VALUES list whose values are bound.
QString marks(qsizetype n, const QString& one = QStringLiteral("?"));

// A text as a case-blind column compares it once bound (without its outer
// blanks), case folded: the key for matching in code the rows a statement
// matched that way.
QString boundKey(const QString& text);

// A LIKE pattern that matches `text` literally, with % or _ added where asked;
// use it with "LIKE ? ESCAPE '\'".
QString likeContains(const QString& text);
QString likeStarts(const QString& text);
QString likeLiteral(const QString& text);

} // namespace db
