/*
 * Writes and reads back the rows the batch tests need, through the shared test connection. The
 * sample helpers take the number as typed and add Offset themselves, so typed 5 is stored and
 * looked up as SampleID 1000005. A test that lets the program turn typed numbers into SampleIDs
 * calls useOffset first, or the two sides would look at different samples.
 */
#pragma once
// What the urine and faeces batch tests share: requests, results, validation
// log rows and list rows written as the screens would find them, with the
// microbiology offset of 1,000,000.
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/basOptions.h"
#include "support/TestSupport.h"

namespace urinebatchtest {

inline constexpr qint64 Offset = 1000000;

// Gives all elements of MICROOFFSET the same value these helpers add to a typed number.
inline void useOffset()
{
    qv::MICROOFFSET.setAll(double(Offset));
}

// The code is cut from the text, so two texts that agree in their first ten characters get the
// same Code.
inline void addListRow(const QString& type, const QString& text, int order, const QString& dflt = QString())
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), type}, {QStringLiteral("Code"), text.left(10)},
                {QStringLiteral("Text"), text}, {QStringLiteral("Default"), dflt},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
}

// A request of the typed number logged in at the given time (now by default).
inline void addRequest(qint64 typed, bool pregnancy = false, const QDateTime& at = qv::Clock::now())
{
    db::insert(qvtest::conn(), QStringLiteral("UrineRequests"),
               {{QStringLiteral("SampleID"), typed + Offset}, {QStringLiteral("CS"), 1},
                {QStringLiteral("Pregnancy"), pregnancy ? 1 : 0}, {QStringLiteral("RedSub"), 0},
                {QStringLiteral("DateTimeOfRecord"), at}});
}

// The upsert is keyed on SampleID, so calls for different columns fill one row.
inline void addUrine(qint64 typed, const QString& column, const QString& value)
{
    db::upsert(qvtest::conn(), QStringLiteral("Urine"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), typed + Offset}, {column, value}});
}

inline void addValidation(qint64 typed, const QString& by, bool printed)
{
    db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
               {{QStringLiteral("SampleID"), typed + Offset}, {QStringLiteral("Department"), QStringLiteral("U")},
                {QStringLiteral("Valid"), 1}, {QStringLiteral("ValidatedBy"), by},
                {QStringLiteral("Printed"), printed ? 1 : 0}});
}

inline QString urine(qint64 typed, const QString& column)
{
    // A column name cannot be bound as a parameter, so it is put into the SQL text; pass literal
    // names.
    return db::scalar(0, QStringLiteral("SELECT %1 FROM Urine WHERE SampleID = ?").arg(column), {typed + Offset})
        .toString();
}

inline QString request(qint64 typed, const QString& column)
{
    return db::scalar(0, QStringLiteral("SELECT %1 FROM UrineRequests WHERE SampleID = ?").arg(column),
                      {typed + Offset})
        .toString();
}

// Valid|ValidatedBy|Printed of section U, empty without a row.
inline QString validation(qint64 typed)
{
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Valid, ValidatedBy, Printed FROM PrintValidLog WHERE SampleID = ? AND Department = 'U'"),
        {typed + Offset});
    if (rows.isEmpty())
        return QString();
    // A validated, unprinted sample reads as 1|name|0, the name without surrounding blanks.
    return QStringList{rows[0][0].toString(), rows[0][1].trimmed(), rows[0][2].toString()}.join(QLatin1Char('|'));
}

inline qint64 count(const QString& table)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

} // namespace urinebatchtest
