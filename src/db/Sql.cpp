#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include "db/StatementCount.h"
#include <QSqlError>
#include <QSqlField>
#include <QSet>
#include <QSqlQuery>
#include <QHash>
#include <QTime>
#include <QTimeZone>
#include <cmath>
#include <optional>

namespace db {

QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullInt() { return QVariant(QMetaType::fromType<qlonglong>()); }
QVariant nullDouble() { return QVariant(QMetaType::fromType<double>()); }
QVariant nullDateTime() { return QVariant(QMetaType::fromType<QDateTime>()); }
QVariant asTyped(const QString& text) { return QVariant::fromValue(TextAsTyped{text}); }

namespace {

QString trimSpaces(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString timestampText(const QDateTime& dt)
{
    const QTime t = dt.time();
    return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The first line of the message, and the server's error code. The lines after it
// quote the values of the row ("Key (PatName)=(...) already exists", "Failing row
// contains (...)"): a patient's details must not reach the error log.
QString describeError(const Connection& c, const QSqlError& e)
{
    const auto firstLine = [](const QString& text) { return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed(); };
    QString s = firstLine(e.databaseText());
    if (s.isEmpty())
        s = firstLine(e.text());
    if (s.isEmpty())
        s = QStringLiteral("The statement failed.");
    const QString state = e.nativeErrorCode().trimmed();
    if (!c.dialect().isSQLite() && !state.isEmpty() && !s.contains(state))
        s += QStringLiteral(" (SQLSTATE %1)").arg(state);
    return s;
}

// A failure that means the connection itself is gone, not the statement refused.
bool connectionLost(Connection& c, const QSqlError& e)
{
    if (c.dialect().isSQLite())
        return !c.isOpen();
    if (e.type() == QSqlError::ConnectionError || !c.isOpen())
        return true;
    static const char* const signs[] = {"terminating connection", "server closed the connection",
                                        "no connection to the server", "could not send data to server",
                                        "could not receive data from server", "connection to server was lost",
                                        "SSL SYSCALL error", "database not open"};
    const QString text = e.text();
    for (const char* sign : signs)
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

[[noreturn]] void raise(Connection& c, const QSqlError& e, const QString& sql, const Loc& loc)
{
    if (connectionLost(c, e)) {
        c.markBroken();
        throw ConnectionLostError(QStringLiteral("The connection to %1 was lost: %2").arg(c.config().describe(), describeError(c, e)),
                                  sql, static_cast<int>(loc.line()));
    }
    const QString code = e.nativeErrorCode().trimmed();
    if (c.dialect().isUniqueViolation(code, e.databaseText()))
        throw UniqueViolation(describeError(c, e), sql, static_cast<int>(loc.line()), code);
    throw SqlError(describeError(c, e), sql, static_cast<int>(loc.line()), code);
}

// Opens a broken connection again before a statement; raises when it cannot.
void requireOpen(Connection& c, const QString& sql, const Params& params, const Loc& loc)
{
    noteStatement(sql, params);
    if (c.ensureOpen())
        return;
    if (c.inService())
        throw ConnectionLostError(QStringLiteral("The connection to %1 was lost%2")
                                      .arg(c.config().describe(),
                                           c.lastError().isEmpty() ? QStringLiteral(".")
                                                                   : QStringLiteral(" and could not be made again: ") + c.lastError()),
                                  sql, static_cast<int>(loc.line()));
    throw SqlError(QStringLiteral("The connection is not open."), sql, static_cast<int>(loc.line()));
}

// A read: the only statements without values that are kept prepared (other
// statements without values, table changes among them, cannot all be prepared).
bool isRead(const QString& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    return sql.mid(i, 7).compare(QLatin1String("SELECT "), Qt::CaseInsensitive) == 0;
}

// Runs a statement: a read or one with values through the connection's prepared
// statements (prepared once per text), any other directly. The query it
// returns stays valid until the next statement with the same text. A borrowed
// statement is taken out of the connection's store while it is read (the rows
// are handed on while other statements run) and kept again afterwards.
class Statement {
public:
    Statement(Connection& c, const QString& sql, const Params& params, const Loc& loc, bool borrowed = false)
        : m_c(c), m_sql(sql), m_borrowed(borrowed)
    {
        requireOpen(c, sql, params, loc);
        // A write outside a transaction is saved as it runs: into a file that
        // is no longer the one opened, it is refused before it runs. (A
        // transaction is checked again at its commit.)
        if (c.transactionDepth() == 0 && !isRead(sql) && c.fileGone())
            throw SqlError(c.fileGoneText(), sql, static_cast<int>(loc.line()));
        if (params.isEmpty() && !isRead(sql)) {
            m_own.emplace(c.database());
            m_own->setForwardOnly(true);
            if (!m_own->exec(sql))
                raise(c, m_own->lastError(), sql, loc);
            m_q = &*m_own;
            return;
        }
        for (;;) {
            bool fresh = false;
            QSqlError error;
            QSqlQuery* q = nullptr;
            if (m_borrowed) {
                m_kept = c.borrow(sql, &fresh, &error);
                q = m_kept.query.get();
                m_names = &m_kept.names;
            } else {
                q = c.prepared(sql, &fresh, &error, &m_names);
            }
            if (!q)
                raise(c, error, sql, loc);
            for (int i = 0; i < params.size(); ++i)
                q->bindValue(i, bindable(c.dialect(), params[i]));
            if (q->exec()) {
                // A read kept from before a column was added to its table gives the new
                // column's name without its value on SQLite: prepared again, it reads it.
                // (PostgreSQL refuses the kept statement instead; see below.)
                if (!fresh && c.dialect().isSQLite() && !m_names->isEmpty()
                    && q->record().count() != m_names->size()) {
                    q->finish();
                    drop();
                    continue;
                }
                m_q = q;
                return;
            }
            error = q->lastError();
            q->finish();
            drop();
            // A statement kept from before a change of the table may fail where a
            // new one would not: prepare it again once (not inside a transaction,
            // which the failure has spoilt on PostgreSQL).
            if (fresh || c.transactionDepth() > 0)
                raise(c, error, sql, loc);
        }
    }
    ~Statement()
    {
        if (m_q && !m_own)
            m_q->finish();
        if (m_borrowed && m_kept.query)
            m_c.giveBack(m_sql, std::move(m_kept));
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    QSqlQuery& q() { return *m_q; }

    // The names of the columns. A kept statement remembers them from its first run
    // (one whose count has changed since is prepared again, above).
    const QStringList& columnNames()
    {
        QStringList& names = m_names && !m_own ? *m_names : m_ownNames;
        if (names.isEmpty()) {
            const QSqlRecord record = m_q->record();
            names.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                names.append(record.fieldName(i));
        }
        return names;
    }

private:
    // Forgets a kept statement that failed, so the next try prepares it anew.
    void drop()
    {
        if (m_borrowed)
            m_kept = {};
        else
            m_c.forget(m_sql);
        m_names = nullptr;
    }

    Connection& m_c;
    const QString& m_sql;
    bool m_borrowed = false;
    Connection::Kept m_kept;
    std::optional<QSqlQuery> m_own;
    QSqlQuery* m_q = nullptr;
    QStringList* m_names = nullptr;
    QStringList m_ownNames;
};

} // namespace

QVariant bindable(const Dialect& d, const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<TextAsTyped>()) {
        const QString s = v.value<TextAsTyped>().text;
        return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
    }
    switch (v.typeId()) {
    case QMetaType::QString:
    {
        if (v.isNull())
            return v; // a typed NULL (nullText())
        const QString s = trimSpaces(v.toString());
        return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s); // QString() is the empty text
    }
    case QMetaType::Bool:
        return v.isNull() ? nullInt() : QVariant(qlonglong(v.toBool() ? 1 : 0));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return d.isSQLite() ? nullText() : nullDateTime();
        if (d.isSQLite())
            return timestampText(dt.toLocalTime());
        return dt.toLocalTime();
    }
    case QMetaType::QDate: {
        const QDate date = v.toDate();
        if (!date.isValid())
            return d.isSQLite() ? nullText() : nullDateTime();
        const QDateTime dt(date, QTime(0, 0));
        return d.isSQLite() ? QVariant(timestampText(dt)) : QVariant(dt);
    }
    case QMetaType::QTime:
        return v.isNull() ? nullText() : QVariant(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    default:
        return v;
    }
}

// ---- Field ----

QString Field::convertedText() const
{
    if (isNull())
        return {};
    switch (m_v.typeId()) {
    case QMetaType::QDateTime:
        return timestampText(m_v.toDateTime());
    case QMetaType::QDate:
        return m_v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Bool:
        return m_v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return m_v.toString();
    }
}

namespace sqlfile {

// The whole number a driver handed over as one, read in place (a typed NULL
// holds 0); null for a value of another type.
const qlonglong* storedLongLong(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong ? static_cast<const qlonglong*>(v.constData()) : nullptr;
}

} // namespace sqlfile

qint64 Field::convertedLongLong() const
{
    if (isNull())
        return 0;
    switch (m_v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qRound64(m_v.toDouble());
    case QMetaType::QString: {
        const QString s = m_v.toString().trimmed();
        bool ok = false;
        qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        return ok ? qRound64(d) : 0;
    }
    default:
        return m_v.toLongLong();
    }
}

double Field::toDouble() const
{
    if (m_v.typeId() == QMetaType::Double)
        return *static_cast<const double*>(m_v.constData());
    if (const qlonglong* n = sqlfile::storedLongLong(m_v))
        return double(*n);
    if (isNull())
        return 0.0;
    bool ok = false;
    const double d = m_v.typeId() == QMetaType::QString ? m_v.toString().trimmed().toDouble(&ok) : m_v.toDouble(&ok);
    return ok ? d : 0.0;
}

bool Field::toBool() const
{
    if (const qlonglong* n = sqlfile::storedLongLong(m_v))
        return *n != 0;
    if (isNull())
        return false;
    if (m_v.typeId() == QMetaType::QString) {
        const QString s = m_v.toString().trimmed();
        if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    if (m_v.typeId() == QMetaType::Bool)
        return m_v.toBool();
    return m_v.toDouble() != 0.0;
}

namespace {

// The form both engines' timestamps are read back in as text, "yyyy-MM-dd HH:mm:ss"
// (or with a T), taken without the general ISO parser: a local date and time, or
// nothing when the text has another form or is not a real date and time.
std::optional<std::pair<QDate, QTime>> plainParts(const QString& s)
{
    if (s.size() != 19 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')
        || (s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')) || s[13] != QLatin1Char(':')
        || s[16] != QLatin1Char(':'))
        return std::nullopt;
    bool ok = true;
    auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t ch = s[i].unicode();
            if (ch < u'0' || ch > u'9')
                ok = false;
            n = n * 10 + (ch - u'0');
        }
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!ok || !date.isValid() || !time.isValid())
        return std::nullopt;
    return std::make_pair(date, time);
}

// The skipped stretches of the local clock near a day (the spring change), as
// wall-clock times read as UTC: from the last reading before the change to
// the first after it, and the instant the clock jumped.
struct ClockGap {
    QDateTime wallFrom, wallTo, after;
};

QList<ClockGap> clockGapsAround(const QDateTime& wall)
{
    QList<ClockGap> out;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.hasTransitions())
        return out;
    for (const QTimeZone::OffsetData& t : zone.transitions(wall.addDays(-2), wall.addDays(2))) {
        const int before = zone.offsetFromUtc(t.atUtc.addSecs(-1));
        if (t.offsetFromUtc > before)
            out.append({t.atUtc.addSecs(before), t.atUtc.addSecs(t.offsetFromUtc), t.atUtc.toLocalTime()});
    }
    return out;
}

// True on a day whose wall clock skips a stretch: the days are found once a
// year per thread, so reading a year's times costs one look-up each.
bool clockSkipsOn(const QDate& day)
{
    thread_local QHash<int, QList<QDate>> gapDays;
    auto it = gapDays.find(day.year());
    if (it == gapDays.end()) {
        QList<QDate> days;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (zone.hasTransitions()) {
            const QDateTime from(QDate(day.year(), 1, 1).addDays(-2), QTime(0, 0), Qt::UTC);
            const QDateTime to(QDate(day.year(), 12, 31).addDays(2), QTime(0, 0), Qt::UTC);
            for (const QTimeZone::OffsetData& t : zone.transitions(from, to)) {
                const int before = zone.offsetFromUtc(t.atUtc.addSecs(-1));
                if (t.offsetFromUtc > before)
                    days << t.atUtc.addSecs(before).date() << t.atUtc.addSecs(t.offsetFromUtc).date();
            }
        }
        it = gapDays.insert(day.year(), days);
    }
    return it->contains(day);
}

} // namespace

bool clockSkips(const QDate& date, const QTime& time)
{
    return date.isValid() && time.isValid() && clockSkipsOn(date) && !QDateTime(date, time).isValid();
}

QDateTime localDateTime(const QDate& date, const QTime& time)
{
    const QDateTime dt(date, time);
    if (dt.isValid() || !date.isValid() || !time.isValid())
        return dt;
    const QDateTime wall(date, time, Qt::UTC);
    for (const ClockGap& g : clockGapsAround(wall))
        if (wall >= g.wallFrom && wall < g.wallTo)
            return g.after;
    return dt;
}

namespace {

std::optional<QDateTime> plainTimestamp(const QString& s)
{
    if (const auto parts = plainParts(s))
        return localDateTime(parts->first, parts->second);
    return std::nullopt;
}

// A date and a time of day read from a stored text, moved past a stretch the
// clock skipped as localDateTime moves them.
std::pair<QDate, QTime> onTheClock(const std::pair<QDate, QTime>& parts)
{
    if (!clockSkipsOn(parts.first))
        return parts;
    const QDateTime dt = localDateTime(parts.first, parts.second);
    return {dt.date(), dt.time()};
}

} // namespace

QDateTime Field::toDateTime() const
{
    if (isNull())
        return {};
    switch (m_v.typeId()) {
    case QMetaType::QDateTime: {
        // The server's driver hands a stored wall-clock time over as a local
        // time, which Qt holds invalid when the clock skipped it.
        const QDateTime dt = m_v.toDateTime();
        if (!dt.isValid() && dt.timeSpec() == Qt::LocalTime)
            return localDateTime(dt.date(), dt.time());
        return dt.toLocalTime();
    }
    case QMetaType::QDate:
        return m_v.toDate().startOfDay();
    default:
        break;
    }
    QString s = m_v.toString().trimmed();
    if (s.isEmpty())
        return {};
    if (const std::optional<QDateTime> plain = plainTimestamp(s))
        return *plain;
    if (s.size() == 10)
        return QDate::fromString(s, Qt::ISODate).startOfDay();
    if (s.size() > 10 && s[10] == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid() && dt.timeSpec() == Qt::LocalTime)
        return localDateTime(dt.date(), dt.time());
    return dt.isValid() ? dt.toLocalTime() : dt;
}

QDate Field::toDate() const
{
    // A stored text's day, without building a local date and time from it.
    if (m_v.typeId() == QMetaType::QString && !isNull()) {
        const QString s = m_v.toString();
        if (const auto parts = plainParts(s))
            return onTheClock(*parts).first;
    }
    return toDateTime().date();
}

std::pair<QDate, QTime> Field::toDateAndTime() const
{
    if (m_v.typeId() == QMetaType::QString && !isNull()) {
        const QString s = m_v.toString();
        if (s.size() == 19)
            if (const auto parts = plainParts(s))
                return onTheClock(*parts);
    }
    const QDateTime dt = toDateTime();
    return {dt.date(), dt.time()};
}

QByteArray Field::toByteArray() const
{
    return isNull() ? QByteArray() : m_v.toByteArray();
}

// ---- Row ----

Row::Row(const QSqlRecord& r)
{
    m_names.reserve(r.count());
    m_values.reserve(r.count());
    for (int i = 0; i < r.count(); ++i) {
        m_names.append(r.fieldName(i));
        m_values.append(Field(r.value(i)));
    }
}

Row::Row(QStringList names, const QList<QVariant>& values) : m_names(std::move(names))
{
    m_values.reserve(values.size());
    for (const QVariant& v : values)
        m_values.append(Field(v));
}

QList<QVariant> Row::values() const
{
    QList<QVariant> out;
    out.reserve(m_values.size());
    for (const Field& f : m_values)
        out.append(f.value());
    return out;
}

namespace sqlfile {

// A column's name against the name the code asks for, case aside. Column
// names are ASCII nearly always (and folded to lower case by the server):
// letters are compared by their case bit, and only a name with other
// characters goes to the full comparison.
template <class Name>
bool sameName(const QString& column, Name name)
{
    const qsizetype n = column.size();
    if (n != name.size())
        return false;
    const QChar* a = column.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = QChar(name[i]).unicode();
        if (x == y)
            continue;
        if (x >= 128 || y >= 128)
            return column.compare(name, Qt::CaseInsensitive) == 0;
        const char16_t lx = x | 0x20;
        if (lx != (y | 0x20) || lx < u'a' || lx > u'z')
            return false;
    }
    return true;
}

} // namespace sqlfile

using sqlfile::sameName;

const Field& Row::operator[](const QString& name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (sameName(m_names[i], QStringView(name)))
            return m_values[i];
    throw qv::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name: %1").arg(name));
}

const Field& Row::byName(QLatin1StringView name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (sameName(m_names[i], name))
            return m_values[i];
    throw qv::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name: %1").arg(name));
}

// The values of a row, for the reads that fill one row in place.
struct RowValues {
    static QList<Field>& of(Row& r) { return r.m_values; }
};

void Row::noField(int index)
{
    throw qv::Error(QStringLiteral("No field at position %1.").arg(index));
}

bool Row::has(const QString& name) const
{
    for (const QString& n : m_names)
        if (sameName(n, QStringView(name)))
            return true;
    return false;
}

// ---- statements ----

qint64 exec(Connection& c, const QString& sql, const Params& params, Loc loc)
{
    Statement st(c, sql, params, loc);
    return st.q().numRowsAffected();
}

qint64 exec(int site, const QString& sql, const Params& params, Loc loc)
{
    return exec(Cnxn(site), sql, params, loc);
}

Field scalar(Connection& c, const QString& sql, const Params& params, Loc loc)
{
    Statement st(c, sql, params, loc);
    if (st.q().next())
        return Field(st.q().value(0));
    return Field();
}

Field scalar(int site, const QString& sql, const Params& params, Loc loc)
{
    return scalar(Cnxn(site), sql, params, loc);
}

bool exists(Connection& c, const QString& sql, const Params& params, Loc loc)
{
    Statement st(c, sql, params, loc);
    return st.q().next();
}

bool exists(int site, const QString& sql, const Params& params, Loc loc)
{
    return exists(Cnxn(site), sql, params, loc);
}

QList<Row> rows(Connection& c, const QString& sql, const Params& params, Loc loc)
{
    Statement st(c, sql, params, loc);
    QList<Row> out;
    if (!st.q().isActive())
        return out;
    const QStringList fieldNames = st.columnNames();
    while (st.q().next()) {
        QList<Field> values;
        values.reserve(fieldNames.size());
        for (int i = 0; i < fieldNames.size(); ++i)
            values.append(Field(st.q().value(i)));
        out.append(Row(fieldNames, std::move(values)));
    }
    return out;
}

QList<Row> rows(int site, const QString& sql, const Params& params, Loc loc)
{
    return rows(Cnxn(site), sql, params, loc);
}

void forEach(Connection& c, const QString& sql, const Params& params, const std::function<bool(const Row&)>& fn,
             Loc loc)
{
    // The callback may run other statements, the same text included: the kept
    // statement is borrowed, so such a one prepares its own.
    Statement st(c, sql, params, loc, true);
    if (!st.q().isActive())
        return;
    // One row whose values are replaced in place. A callback that keeps a copy of
    // the row keeps its own values: the next row then starts a list of its own
    // rather than copying the kept one only to overwrite it.
    Row row(st.columnNames(), QList<Field>(st.columnNames().size()));
    const int columns = int(row.count());
    while (st.q().next()) {
        QList<Field>& list = RowValues::of(row);
        if (list.isDetached()) {
            Field* values = list.data();
            for (int i = 0; i < columns; ++i) {
                values[i].~Field();
                try {
                    new (values + i) Field(std::in_place, [&] { return st.q().value(i); });
                } catch (...) {
                    new (values + i) Field();
                    throw;
                }
            }
        } else {
            QList<Field> fresh;
            fresh.reserve(columns);
            for (int i = 0; i < columns; ++i)
                fresh.emplace_back(std::in_place, [&] { return st.q().value(i); });
            list = std::move(fresh);
        }
        if (!fn(row))
            break;
    }
}

QString ident(const QString& name)
{
    static const QSet<QString> reserved = {
        QStringLiteral("default"), QStringLiteral("index"), QStringLiteral("order"), QStringLiteral("group"),
        QStringLiteral("user"), QStringLiteral("table"), QStringLiteral("check"), QStringLiteral("primary"),
        QStringLiteral("references"), QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"),
        QStringLiteral("to"), QStringLiteral("desc"), QStringLiteral("asc"), QStringLiteral("limit"),
        QStringLiteral("offset"), QStringLiteral("column"), QStringLiteral("constraint"), QStringLiteral("unique"),
        QStringLiteral("key"), QStringLiteral("values"), QStringLiteral("end"), QStringLiteral("case"),
        QStringLiteral("when"), QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("null"), QStringLiteral("in"),
        QStringLiteral("is"), QStringLiteral("on"), QStringLiteral("as"), QStringLiteral("all"),
        QStringLiteral("any"), QStringLiteral("both"), QStringLiteral("cast"), QStringLiteral("collate"),
        QStringLiteral("distinct"), QStringLiteral("do"), QStringLiteral("for"), QStringLiteral("foreign"),
        QStringLiteral("having"), QStringLiteral("into"), QStringLiteral("join"), QStringLiteral("natural"),
        QStringLiteral("only"), QStringLiteral("union"), QStringLiteral("using"), QStringLiteral("with"),
        QStringLiteral("window"), QStringLiteral("analyse"), QStringLiteral("analyze"), QStringLiteral("array"),
        QStringLiteral("current_date"), QStringLiteral("current_time"), QStringLiteral("current_user"),
        QStringLiteral("leading"), QStringLiteral("trailing"), QStringLiteral("returning"), QStringLiteral("some"),
        QStringLiteral("symmetric"), QStringLiteral("fetch"), QStringLiteral("grant"), QStringLiteral("placing"),
        QStringLiteral("session_user"), QStringLiteral("variadic"), QStringLiteral("lateral"),
        QStringLiteral("initially"), QStringLiteral("deferrable"), QStringLiteral("except"),
        QStringLiteral("intersect"), QStringLiteral("create"), QStringLiteral("false"), QStringLiteral("true"),
        QStringLiteral("localtime"), QStringLiteral("localtimestamp")};
    if (name.isEmpty())
        return name;
    if (name[0].isDigit() || reserved.contains(name.toLower()))
        return QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

namespace {

QString insertText(const QString& table, const Values& values, Params& params)
{
    QStringList cols, marks;
    for (const auto& [name, value] : values) {
        cols.append(ident(name));
        marks.append(QStringLiteral("?"));
        params.append(value);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                   marks.join(QStringLiteral(", ")));
}

} // namespace

qint64 insert(Connection& c, const QString& table, const Values& values, Loc loc)
{
    Params params;
    const QString sql = insertText(table, values, params);
    return exec(c, sql, params, loc);
}

Field insertReturning(Connection& c, const QString& table, const Values& values, const QString& returning, Loc loc)
{
    Params params;
    const QString sql = insertText(table, values, params) + QStringLiteral(" RETURNING ") + returning;
    return scalar(c, sql, params, loc);
}

namespace {

// " ON CONFLICT (keys) DO UPDATE SET ..." for an insert of these columns: the
// columns neither in the key nor left out by updateOnly take the new values.
QString conflictClause(const QStringList& keyColumns, const QStringList& columns, const QStringList& updateOnly)
{
    QStringList sets, keys;
    for (const QString& name : columns) {
        if (keyColumns.contains(name, Qt::CaseInsensitive))
            continue;
        if (!updateOnly.isEmpty() && !updateOnly.contains(name, Qt::CaseInsensitive))
            continue;
        sets.append(QStringLiteral("%1 = excluded.%1").arg(ident(name)));
    }
    for (const QString& k : keyColumns)
        keys.append(ident(k));
    return QStringLiteral(" ON CONFLICT (%1) ").arg(keys.join(QStringLiteral(", "))) +
           (sets.isEmpty() ? QStringLiteral("DO NOTHING") : QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", ")));
}

} // namespace

qint64 upsert(Connection& c, const QString& table, const QStringList& keyColumns, const Values& values,
              const QStringList& updateOnly, Loc loc)
{
    Params params;
    const QString sql = insertText(table, values, params);
    QStringList columns;
    for (const auto& [name, value] : values)
        columns.append(name);
    return exec(c, sql + conflictClause(keyColumns, columns, updateOnly), params, loc);
}

namespace {

// The values one statement of a list carries at most: below the smallest limit
// an SQLite build may have (999), far below the server's.
constexpr int MaxValuesPerStatement = 900;

// Runs INSERT INTO table (columns) VALUES (...), (...) [tail] over the rows in
// as few statements as the limit allows.
qint64 insertInChunks(Connection& c, const QString& table, const QStringList& columns, const QList<Params>& rows,
                      const QString& tail, const Loc& loc)
{
    if (columns.isEmpty() || rows.isEmpty())
        return 0;
    for (const Params& row : rows)
        if (row.size() != columns.size())
            throw SqlError(QStringLiteral("A row of %1 values for %2 columns.").arg(row.size()).arg(columns.size()),
                           table, static_cast<int>(loc.line()));
    QStringList cols;
    for (const QString& name : columns)
        cols.append(ident(name));
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, cols.join(QStringLiteral(", ")));
    const QString one = QLatin1Char('(') + marks(columns.size()) + QLatin1Char(')');
    const qsizetype perStatement = qMax<qsizetype>(1, MaxValuesPerStatement / columns.size());
    qint64 touched = 0;
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const qsizetype count = qMin(perStatement, rows.size() - first);
        Params params;
        params.reserve(count * columns.size());
        for (qsizetype r = first; r < first + count; ++r)
            params += rows[r];
        touched += exec(c, head + marks(count, one) + tail, params, loc);
    }
    return touched;
}

} // namespace

qint64 insertRows(Connection& c, const QString& table, const QStringList& columns, const QList<Params>& rows, Loc loc)
{
    return insertInChunks(c, table, columns, rows, {}, loc);
}

qint64 upsertRows(Connection& c, const QString& table, const QStringList& keyColumns, const QStringList& columns,
                  const QList<Params>& rows, const QStringList& updateOnly, Loc loc)
{
    return insertInChunks(c, table, columns, rows, conflictClause(keyColumns, columns, updateOnly), loc);
}

QString marks(qsizetype n, const QString& one)
{
    QStringList all;
    all.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        all.append(one);
    return all.join(QStringLiteral(", "));
}

QString boundKey(const QString& text)
{
    return trimSpaces(text).toCaseFolded();
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out.append(QLatin1Char('\\'));
        out.append(ch);
    }
    return out;
}

QString likeContains(const QString& text)
{
    return QLatin1Char('%') + likeLiteral(text.trimmed()) + QLatin1Char('%');
}

QString likeStarts(const QString& text)
{
    return likeLiteral(text.trimmed()) + QLatin1Char('%');
}

} // namespace db
