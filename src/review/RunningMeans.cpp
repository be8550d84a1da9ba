/*
 * Turns a test's stored results into the points and axis of a running-mean chart. rmParameters
 * offers the names, rmLatestValues resolves a chosen name to a column or code and reads its newest
 * numbers, and rmChart passes such a list through rmTrimmedMeans, rmSmoothed and rmAxis. The chart
 * functions touch no database and keep no state. Their input must be newest first, because
 * smoothing starts at the newest window and the order is turned round only at the end.
 */
#include "review/RunningMeans.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/Format.h"
#include "results/basBiochemistry.h"
#include "results/basCoagulation.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qv::review {

namespace runningmeans {

// Repeats are dropped by exact text while walking the rows, so a name keeps the place of its first
// row in the query's order, and names that differ only in case both stay.
QStringList distinctNames(const QString& sql, const QString& column)
{
    QStringList out;
    QSet<QString> seen;
    for (const db::Row& r : db::rows(0, sql)) {
        const QString name = r[column].toString();
        if (!seen.contains(name)) {
            seen.insert(name);
            out << name;
        }
    }
    return out;
}

// The HaemResults column an analyte names, as declared; empty unless the name
// is also a defined analyte and the column holds a result.
QString haemColumn(const QString& analyte)
{
    const db::schema::Table* haem = db::schema::find(QStringLiteral("HaemResults"));
    const db::schema::Column* col = haem ? haem->column(analyte.trimmed()) : nullptr;
    if (!col)
        return {};
    // Only text and number columns can feed a mean; a name that matches a column of another type
    // gives an empty answer.
    switch (col->type) {
    case db::schema::Type::Text:
    case db::schema::Type::TextCS:
    case db::schema::Type::Integer:
    case db::schema::Type::BigInt:
    case db::schema::Type::Double:
        break;
    default:
        return {};
    }
    if (!db::exists(0, QStringLiteral("SELECT 1 FROM HaemTestDefinitions WHERE AnalyteName = ?"), {analyte.trimmed()}))
        return {};
    // The declared name is returned, not the caller's text, because rmLatestValues builds it into
    // the SQL itself, where a bound parameter cannot stand for a column.
    return col->name;
}

// The column must be one that HaemResults declares, such as a non-empty answer of haemColumn: the
// look-up is used without a null check.
bool isTextColumn(const QString& column)
{
    const db::schema::Column* col = db::schema::find(QStringLiteral("HaemResults"))->column(column);
    return col->type == db::schema::Type::Text || col->type == db::schema::Type::TextCS;
}

// Reads the first field of each row, so a query passed here must select the result first. The row
// order is kept.
QList<double> valuesOf(const QList<db::Row>& rows)
{
    QList<double> out;
    for (const db::Row& r : rows) {
        const db::Field f = r[0];
        if (f.isNull())
            continue;
        if (const std::optional<double> v = rmLeadingNumber(f.toString()))
            out << *v;
    }
    return out;
}

} // namespace runningmeans

using namespace runningmeans;

// rmLatestValues does not apply this range itself; a caller that wants it passes its count through
// here first.
int rmDataPoints(int n)
{
    return std::clamp(n, kRmMinPoints, kRmMaxPoints);
}

QStringList rmParameters(RmDept dept)
{
    const QString tableOrder = db::Cnxn(0).dialect().rowIdentity();
    switch (dept) {
    case RmDept::Haem:
        return distinctNames(QStringLiteral("SELECT DISTINCT AnalyteName FROM HaemTestDefinitions "
                                            "WHERE AnalyteName IS NOT NULL ORDER BY AnalyteName"),
                             QStringLiteral("AnalyteName"));
    case RmDept::Bio:
        return distinctNames(QStringLiteral("SELECT LongName FROM BioTestDefinitions WHERE LongName IS NOT NULL ORDER BY ")
                                 + tableOrder,
                             QStringLiteral("LongName"));
    case RmDept::End:
        return distinctNames(QStringLiteral("SELECT LongName FROM EndTestDefinitions WHERE LongName IS NOT NULL ORDER BY ")
                                 + tableOrder,
                             QStringLiteral("LongName"));
    case RmDept::Coag:
        return distinctNames(QStringLiteral("SELECT TestName FROM CoagTestDefinitions WHERE TestName IS NOT NULL ORDER BY ")
                                 + tableOrder,
                             QStringLiteral("TestName"));
    case RmDept::Imm:
        return distinctNames(QStringLiteral("SELECT LongName FROM ImmTestDefinitions WHERE LongName IS NOT NULL "
                                            "ORDER BY PrintPriority, ")
                                 + tableOrder,
                             QStringLiteral("LongName"));
    }
    return {};
}

// Checks that a number begins before converting, so that a text without one stays distinct from a
// real 0. "-.5" passes by sign, point and digit; a lone "." runs out of text and gives none.
std::optional<double> rmLeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i < text.size() && text[i] == u'.')
        ++i;
    if (i >= text.size() || !(text[i] >= u'0' && text[i] <= u'9'))
        return std::nullopt;
    return Val(text);
}

QList<double> rmLatestValues(RmDept dept, const QString& parameter, int n)
{
    if (parameter.isEmpty() || n <= 0)
        return {};
    if (dept == RmDept::Haem) {
        const QString column = haemColumn(parameter);
        if (column.isEmpty())
            return {};
        // Comparing with '' also drops NULL, since such a comparison is not true in SQL; number
        // columns need the explicit NULL test.
        const QString notEmpty = isTextColumn(column) ? QStringLiteral("%1 <> ''").arg(column)
                                                      : QStringLiteral("%1 IS NOT NULL").arg(column);
        return valuesOf(db::rows(0,
                                 QStringLiteral("SELECT %1 FROM HaemResults WHERE %2 AND RunDateTime IS NOT NULL "
                                                "ORDER BY RunDateTime DESC LIMIT ?")
                                     .arg(column, notEmpty),
                                 {n}));
    }
    QString code;
    QString table;
    switch (dept) {
    case RmDept::Bio:
        code = CodeForLongName(parameter);
        table = QStringLiteral("BioResults");
        break;
    case RmDept::End:
        code = eCodeForLongName(parameter);
        table = QStringLiteral("EndResults");
        break;
    case RmDept::Coag:
        code = CoagCodeFor(parameter);
        table = QStringLiteral("CoagResults");
        break;
    case RmDept::Imm:
        code = iCodeForLongName(parameter);
        table = QStringLiteral("ImmResults");
        break;
    case RmDept::Haem:
        break;
    }
    if (code.isEmpty() || code == QStringLiteral("???"))
        return {};
    return valuesOf(db::rows(0,
                             QStringLiteral("SELECT Result FROM %1 WHERE Code = ? AND Result <> '' AND RunTime IS NOT NULL "
                                            "ORDER BY RunTime DESC LIMIT ?")
                                 .arg(table),
                             {code, n}));
}

QList<double> rmTrimmedMeans(const QList<double>& newestFirst)
{
    QList<double> out;
    for (qsizetype i = 0; i + kRmWindow <= newestFirst.size(); ++i) {
        const auto first = newestFirst.cbegin() + i;
        const auto last = first + kRmWindow;
        double sum = 0;
        for (auto it = first; it != last; ++it)
            sum += *it;
        // Twenty values of 5 with a 1 and a 30 sum to 131; less 31 that is 100, over 20 gives 5.
        // When all are equal, two of them are still taken off, so the divisor holds.
        const auto [lo, hi] = std::minmax_element(first, last);
        out << (sum - *lo - *hi) / (kRmWindow - 2);
    }
    return out;
}

QList<double> rmSmoothed(const QList<double>& trimmed)
{
    QList<double> out;
    // The first mean starts the series unsmoothed. Means of 10 then 12 give 10 and 0.6 + 9.5 =
    // 10.1.
    for (const double t : trimmed)
        out << (out.isEmpty() ? t : 0.05 * t + 0.95 * out.back());
    return out;
}

RmAxis rmAxis(const QList<double>& points)
{
    RmAxis a;
    if (points.isEmpty())
        return a;
    const auto [lo, hi] = std::minmax_element(points.cbegin(), points.cend());
    const double low = *lo;
    const double high = *hi;
    // Means from 4 to 10 give a maximum of floor(11.0) = 11 and, below, a minimum of floor(3.3) =
    // 3.
    a.maximum = int(std::floor(high * 1.05 + 0.5));
    if (a.maximum == 0)
        a.maximum = 1;
    // The factor moves a negative high downwards: -11 gives floor(-11.05) = -12, and the added 1
    // brings it back to -11.
    if (high > a.maximum)
        a.maximum += 1;
    a.minimum = int(std::floor(low * 0.95 - 0.5));
    // The axis starts at 0 under results that are all positive; a test whose
    // results run below 0 (base excess) keeps its lowest running mean, which
    // 95 % of it would put above the axis, in sight.
    if (a.minimum < 0 && low >= 0)
        a.minimum = 0;
    // A low of -40 gives floor(-38.5) = -39, which would cut it off, so the minimum becomes -40.
    if (a.minimum > low)
        a.minimum = int(std::floor(low));
    // Means all at -11 give -11 for both ends; the maximum then becomes -10, so the axis has a
    // height.
    if (a.maximum <= a.minimum)
        a.maximum = a.minimum + 1;
    return a;
}

RmChart rmChart(const QList<double>& newestFirst)
{
    RmChart c;
    if (newestFirst.size() < kRmWindow) {
        c.tooFew = true;
        c.title = QStringLiteral("Fewer than 22 results");
        return c;
    }
    const QList<double> means = rmSmoothed(rmTrimmedMeans(newestFirst));
    // Reversed only after smoothing: each smoothed mean builds on the newer one before it, so
    // reversing earlier would give other values.
    c.points = QList<double>(means.crbegin(), means.crend());
    c.axis = rmAxis(c.points);
    return c;
}

} // namespace qv::review
