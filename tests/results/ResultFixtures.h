#pragma once
// Small fixtures of the result tests: a sample's demographics, result rows and
// chemistry definitions with chosen age bands and limits.
#include "db/Sql.h"
#include <QDate>
#include <QDateTime>
#include <QString>

namespace fx {

inline QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d) : db::nullDateTime();
}

// A Demographics row; an invalid date is stored as NULL, an empty sex as "".
inline void demographics(qint64 sample, const QDate& dob, const QString& sex, const QDate& runDate,
                         const QDate& sampleDate = {})
{
    db::insert(db::Cnxn(0), "Demographics",
               {{"SampleID", sample},
                {"DoB", dateOrNull(dob)},
                {"Sex", sex},
                {"RunDate", dateOrNull(runDate)},
                {"SampleDate", dateOrNull(sampleDate)}});
}

// A chemistry result row (table "BioResults", "ImmRepeats"...).
inline void result(const QString& table, qint64 sample, const QString& code, const QString& value,
                   const QString& sampleType = QStringLiteral("S"), const QVariant& defIndex = db::nullInt(),
                   const QDateTime& runTime = QDateTime(QDate(2024, 3, 5), QTime(10, 15)))
{
    db::insert(db::Cnxn(0), table,
               {{"SampleID", sample},
                {"Code", code},
                {"Result", value},
                {"Units", "mmol/L"},
                {"SampleType", sampleType},
                {"RunDate", runTime.date()},
                {"RunTime", runTime},
                {"DefIndex", defIndex}});
}

struct Band {
    int from, to;
    QVariant maleLow, maleHigh, femaleLow, femaleHigh;
};

// A flag limit one step outside a normal limit (NULL stays NULL).
inline QVariant widened(const QVariant& v, double by)
{
    return v.isNull() ? v : QVariant(v.toDouble() + by);
}

// One definition row of a chemistry department (table "BioTestDefinitions"...);
// the flag limits lie one unit outside the normal ones.
inline void definition(const QString& table, const QString& code, const Band& b, const QString& category = QString(),
                       const QString& sampleType = QStringLiteral("S"), int priority = 1,
                       const QVariant& plausibleLow = 0.0, const QVariant& plausibleHigh = 1000.0,
                       const QVariant& printable = 1)
{
    db::insert(db::Cnxn(0), table,
               {{"Code", code},
                {"ShortName", QString(code + QStringLiteral("s"))},
                {"LongName", QString(code + QStringLiteral(" long"))},
                {"Units", "mmol/L"},
                {"SampleType", sampleType},
                {"DP", 1},
                {"InUse", 1},
                {"AgeFromDays", b.from},
                {"AgeToDays", b.to},
                {"MaleLow", b.maleLow},
                {"MaleHigh", b.maleHigh},
                {"FemaleLow", b.femaleLow},
                {"FemaleHigh", b.femaleHigh},
                {"FlagMaleLow", widened(b.maleLow, -1)},
                {"FlagMaleHigh", widened(b.maleHigh, 1)},
                {"FlagFemaleLow", widened(b.femaleLow, -1)},
                {"FlagFemaleHigh", widened(b.femaleHigh, 1)},
                {"PlausibleLow", plausibleLow},
                {"PlausibleHigh", plausibleHigh},
                {"PrintPriority", priority},
                {"Printable", printable},
                {"Category", category}});
}

inline int count(const QString& sql, const db::Params& params = {})
{
    return int(db::scalar(0, sql, params).toLongLong());
}

inline int errors(const QString& module, const QString& procedure)
{
    return count(QStringLiteral("SELECT COALESCE(SUM(EventCounter), 0) FROM ErrorLog WHERE ModuleName = ? AND ProcedureName = ?"),
                 {module, procedure});
}

} // namespace fx
