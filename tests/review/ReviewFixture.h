#pragma once
// What the end-of-day tests share: a clean database with the tester logged on,
// and small writers for definitions, samples and results.
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "review/EndOfDay.h"
#include "support/TestSupport.h"
#include <QDateTime>

namespace reviewtest {

// The day the lists are read for.
inline const QDate Day(2024, 3, 12);

inline void reset()
{
    qvtest::clean();
    qv::InitOptions();
    qv::InitUserOpts();
    qvtest::logOnTester();
}

// The tests' own fixed list of departments.
inline QString prefixOf(qv::review::EodDept dept)
{
    return qv::review::eodPrefix(dept);
}

inline void addTest(qv::review::EodDept dept, const QString& code, const QString& shortName, bool eod = true)
{
    db::exec(0, QStringLiteral("INSERT INTO %1TestDefinitions (Code, ShortName, LongName, Eod) VALUES (?, ?, ?, ?)")
                    .arg(prefixOf(dept)),
             {code, shortName, shortName, eod ? 1 : 0});
}

inline void addPatient(qint64 sample, const QString& name, const QString& ward = QStringLiteral("Ward A"),
                       const QString& clinician = QStringLiteral("DR WHO"), const QString& gp = QStringLiteral("DR GP"))
{
    db::exec(0,
             QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, Ward, Clinician, GP) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {sample, name, QDateTime(QDate(1970, 5, 1), QTime(0, 0)), ward, clinician, gp});
}

// A result run at `when`: RunTime the moment, RunDate its day.
inline void addResult(qv::review::EodDept dept, qint64 sample, const QString& code, const QString& result,
                      const QDateTime& when, int valid = 0)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1Results (SampleID, Code, Result, RunDate, RunTime, Valid) "
                            "VALUES (?, ?, ?, ?, ?, ?)")
                 .arg(prefixOf(dept)),
             {sample, code, result, QDateTime(when.date(), QTime(0, 0)), when, valid});
}

} // namespace reviewtest
