#pragma once
// What the quality-control tests share: tests of both departments, control
// materials in the patient feed, their runs and results.
#include "ReviewFixture.h"

namespace qctest {

// The period the charts are drawn for.
inline const QDate From(2024, 3, 1);
inline const QDate To(2024, 3, 10);

inline void bioTest(const QString& code, const QString& longName, bool inUse = true)
{
    db::exec(0, QStringLiteral("INSERT INTO BioTestDefinitions (Code, ShortName, LongName, InUse) VALUES (?, ?, ?, ?)"),
             {code, code, longName, inUse ? 1 : 0});
}

inline void coagTest(const QString& code, const QString& testName, const QString& units, bool inUse = true)
{
    db::exec(0, QStringLiteral("INSERT INTO CoagTestDefinitions (Code, TestName, Units, InUse) VALUES (?, ?, ?, ?)"),
             {code, testName, units, inUse ? 1 : 0});
}

// A row of the patient feed: a control material has the ward "Laboratory".
inline void feedRow(const QString& chart, const QString& ward = QStringLiteral("Laboratory"))
{
    db::exec(0, QStringLiteral("INSERT INTO PatientIFs (Chart, PatName, Ward) VALUES (?, ?, ?)"),
             {chart, QStringLiteral("CONTROL"), ward});
}

inline void run(qint64 sample, const QString& chart, const QDateTime& runDate)
{
    db::exec(0, QStringLiteral("INSERT INTO Demographics (SampleID, Chart, PatName, RunDate) VALUES (?, ?, ?, ?)"),
             {sample, chart, QStringLiteral("CONTROL"), runDate});
}

inline void bioResult(qint64 sample, const QString& code, const QString& result)
{
    db::exec(0, QStringLiteral("INSERT INTO BioResults (SampleID, Code, Result) VALUES (?, ?, ?)"), {sample, code, result});
}

inline void coagResult(qint64 sample, const QString& code, const QString& result, const QString& units,
                       const QDate& runDate)
{
    db::exec(0, QStringLiteral("INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate) VALUES (?, ?, ?, ?, ?)"),
             {sample, code, result, units, runDate});
}

// Runs of the chart on consecutive days from `From`, samples 1001, 1002...,
// each with its biochemistry result of the code.
inline void bioRuns(const QString& chart, const QString& code, const QStringList& results, qint64 first = 1001)
{
    for (qsizetype i = 0; i < results.size(); ++i) {
        run(first + i, chart, QDateTime(From.addDays(int(i)), QTime(0, 0)));
        bioResult(first + i, code, results[i]);
    }
}

inline int count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toInt();
}

} // namespace qctest
