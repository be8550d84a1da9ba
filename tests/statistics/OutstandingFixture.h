/*
 * Inline helpers that write test rows through db::exec, apart from on(), which builds the time
 * stamps handed to them. Rows belong together when a test passes the same sample id to patient(),
 * result() and request(), and the same code to definition(). Table names are put into the SQL text
 * while values are bound, so the caller picks the department by naming its table. An invalid
 * QVariant for a state column is stored as NULL, which stays distinct from 0.
 */
#pragma once
// The rows the outstanding-work lists read: samples with their patient
// details, results in a state, requests, referred tests and microbiology
// sections.
#include "db/Sql.h"
#include <QDateTime>

namespace outstandingtest {

inline QDateTime on(const QDate& d, int h, int m = 0, int s = 0)
{
    return QDateTime(d, QTime(h, m, s));
}

inline void patient(qint64 id, const QDateTime& run, const QString& name = QStringLiteral("Ann Example"),
                    const QString& ward = QStringLiteral("Ward 1"), const QString& clinician = QStringLiteral("Dr Who"),
                    const QString& gp = QStringLiteral("Dr Gee"))
{
    db::exec(0,
             "INSERT INTO Demographics (SampleID, RunDate, PatName, Chart, Ward, Clinician, GP) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {id, run, name, QStringLiteral("C%1").arg(id), ward, clinician, gp});
}

// A printable test of a chemistry-like department (one row per age band).
inline void definition(const QString& table, const QString& code, const QString& name, int printable = 1,
                       int bands = 1)
{
    // Tables whose name starts with Coag keep the test's name in TestName; the others use
    // ShortName.
    const QString nameColumn = table.startsWith(QLatin1String("Coag")) ? QStringLiteral("TestName")
                                                                       : QStringLiteral("ShortName");
    // Bands are 100 days wide and do not overlap: with bands = 2 the rows cover days 0 to 99 and
    // 100 to 199, both under one code.
    for (int b = 0; b < bands; ++b)
        db::exec(0,
                 QStringLiteral("INSERT INTO %1 (Code, %2, Printable, AgeFromDays, AgeToDays) VALUES (?, ?, ?, ?, ?)")
                     .arg(table, nameColumn),
                 {code, name, printable, b * 100, b * 100 + 99});
}

// A result row in a state (NULL where the value is invalid).
inline void result(const QString& table, qint64 id, const QString& code, const QDateTime& run, const QVariant& valid,
                   const QVariant& printed)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1 (SampleID, Code, Result, RunDate, RunTime, Valid, Printed) "
                            "VALUES (?, ?, '1', ?, ?, ?, ?)")
                 .arg(table),
             {id, code, run, run, valid.isValid() ? valid : db::nullInt(),
              printed.isValid() ? printed : db::nullInt()});
}

inline void request(const QString& table, qint64 id, const QString& code, const QVariant& programmed)
{
    db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Code, Programmed) VALUES (?, ?, ?)").arg(table),
             {id, code, programmed.isValid() ? programmed : db::nullInt()});
}

inline void section(qint64 stored, const QString& letter, const QVariant& valid)
{
    db::exec(0, "INSERT INTO PrintValidLog (SampleID, Department, Valid) VALUES (?, ?, ?)",
             {stored, letter, valid.isValid() ? valid : db::nullInt()});
}

} // namespace outstandingtest
