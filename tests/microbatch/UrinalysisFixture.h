#pragma once
// What the urinalysis tests share: samples with their demographics and the
// analyser's rows as its interface program writes them, with the
// microbiology offset of 1,000,000.
#include "UrineBatchFixture.h"

namespace urinalysistest {

using urinebatchtest::Offset;

// The day the analyser ran in these tests.
inline QDateTime runAt(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(hour, minute, second));
}

// A sample's demographics; dob NULL for none.
inline void addSample(qint64 typed, const QVariant& dob, int pregnant = 0, const QString& ward = QStringLiteral("Ward 3"),
                      int valid = 1)
{
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), typed + Offset}, {QStringLiteral("DoB"), dob},
                {QStringLiteral("Pregnant"), pregnant}, {QStringLiteral("Ward"), ward},
                {QStringLiteral("Valid"), valid}});
}

// An adult (born 1970) on an ordinary ward, not pregnant, validated.
inline void addAdult(qint64 typed, const QString& ward = QStringLiteral("Ward 3"))
{
    addSample(typed, QDateTime(QDate(1970, 1, 1), QTime(0, 0)), 0, ward);
}

// One analyser row of the main results (IQ200) or of a repeat run.
inline void addCount(const QString& table, qint64 typed, const QString& shortName, const QString& result,
                     const QDateTime& at, qint64 counter = 0, int worklisted = 0)
{
    db::Values v{{QStringLiteral("SampleID"), typed + Offset},
                 {QStringLiteral("TestCode"), shortName.toUpper()},
                 {QStringLiteral("ShortName"), shortName},
                 {QStringLiteral("LongName"), QString(shortName + QStringLiteral(" count"))},
                 {QStringLiteral("Result"), result},
                 {QStringLiteral("WorkListPrinted"), worklisted},
                 {QStringLiteral("DateTimeOfRecord"), at}};
    if (table == QLatin1String("IQ200Repeats"))
        v.append({QStringLiteral("Counter"), counter});
    db::insert(qvtest::conn(), table, v);
}

inline void addCount(qint64 typed, const QString& shortName, const QString& result, const QDateTime& at = runAt(9, 15))
{
    addCount(QStringLiteral("IQ200"), typed, shortName, result, at);
}

// ShortName=Result of a sample's rows in a table, by name.
inline QStringList stored(const QString& table, qint64 typed)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ShortName, Result FROM %1 WHERE SampleID = ? "
                                                       "ORDER BY ShortName, Result")
                                             .arg(table),
                                     {typed + Offset}))
        out.append(r[0].toString() + QLatin1Char('=') + r[1].toString());
    return out;
}

} // namespace urinalysistest
