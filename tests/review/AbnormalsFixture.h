#pragma once
// Writers for the abnormal-result and bad-sample tests: chemistry definitions
// with ranges, and results run at a given moment.
#include "ReviewFixture.h"
#include "review/Abnormals.h"

namespace reviewtest {

// A definition row of the test: normal ranges low..high for both sexes, flag
// ranges `flagMargin` wider on each side.
inline void addAbnTest(qv::review::AbnDept dept, const QString& code, const QString& longName, int dp, int ageFromDays,
                       double low, double high, double flagMargin, bool inUse = true)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1 (Code, ShortName, LongName, DP, InUse, AgeFromDays, AgeToDays, MaleLow, "
                            "MaleHigh, FemaleLow, FemaleHigh, FlagMaleLow, FlagMaleHigh, FlagFemaleLow, FlagFemaleHigh) "
                            "VALUES (?, ?, ?, ?, ?, ?, 43830, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(qv::review::abnDefinitionsTable(dept)),
             {code, code, longName, dp, inUse ? 1 : 0, ageFromDays, low, high, low, high, low - flagMargin,
              high + flagMargin, low - flagMargin, high + flagMargin});
}

inline void addAbnResult(qv::review::AbnDept dept, qint64 sample, const QString& code, const QString& result,
                         const QDateTime& when)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1 (SampleID, Code, Result, RunDate, RunTime) VALUES (?, ?, ?, ?, ?)")
                 .arg(qv::review::abnResultsTable(dept)),
             {sample, code, result, QDateTime(when.date(), QTime(0, 0)), when});
}

} // namespace reviewtest
