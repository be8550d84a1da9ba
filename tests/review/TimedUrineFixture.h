/*
 * Sets up the rows that timed-urine and creatinine calculations start from, and reads back what
 * they stored. A test first maps the option codes, then adds definitions, a patient and results,
 * runs the code it is testing, and looks in a table by sample and code. The sample number and the
 * test code tie the rows together, so the same values have to be used throughout a test. Nothing
 * here deletes rows, so a test needs a clean database before it starts.
 */
#pragma once
// What the creatinine clearance and 24-hour urine tests share: the options of
// the test codes, their definitions, and writers for samples and results.
#include "ReviewFixture.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include <QDateTime>

namespace timedurinetest {

// 1 to 8 March 2024.
inline const QDate March1(2024, 3, 1);

inline void setCodes()
{
    qv::BIOCODEFORCREAT.setAll(QStringLiteral("CRE"));
    qv::BIOCODEFORUCREAT.setAll(QStringLiteral("UCRE"));
    qv::BIOCODEFORUPROT.setAll(QStringLiteral("UPRO"));
    qv::BIOCODEFORCREATCLEAR.setAll(QStringLiteral("CCL"));
    qv::BIOCODEFOR24UPROT.setAll(QStringLiteral("24UPRO"));
    qv::BIOCODEFORUUREA.setAll(QStringLiteral("UUREA"));
    qv::BIOCODEFOR24UUREA.setAll(QStringLiteral("24UUREA"));
    qv::BIOCODEFORUNA.setAll(QStringLiteral("UNA"));
    qv::BIOCODEFOR24UNA.setAll(QStringLiteral("24UNA"));
    qv::BIOCODEFOR24UCREAT.setAll(QStringLiteral("24UCRE"));
    qv::BIOCODEFOR24VOL.setAll(QStringLiteral("24VOL"));
    qv::URCREAVAL.setAll(1000);
}

// One age band of 0 to 43830 days (120 years of 365.25 days) and limits of 0 to 9999 for both
// sexes keep ordinary values inside the range.
inline void definition(const QString& code, const QString& units, const QString& sampleType, int dp = 0)
{
    db::insert(db::Cnxn(0), "BioTestDefinitions",
               {{"Code", code},      {"ShortName", code},    {"LongName", code},      {"Units", units},
                {"SampleType", sampleType}, {"DP", dp},      {"InUse", 1},            {"AgeFromDays", 0},
                {"AgeToDays", 43830}, {"MaleLow", 0},        {"MaleHigh", 9999},      {"FemaleLow", 0},
                {"FemaleHigh", 9999}, {"PlausibleLow", 0},   {"PlausibleHigh", 99999}, {"PrintPriority", 1},
                {"Printable", 1},     {"Category", ""}});
}

// An invalid dob is stored as a null date, which gives a patient of unknown age. The sex is fixed
// at M.
inline void patient(qint64 sample, const QString& name, const QDate& dob, const QString& chart = QStringLiteral("C1"),
                    const QDate& run = March1)
{
    db::insert(db::Cnxn(0), "Demographics",
               {{"SampleID", sample},
                {"PatName", name},
                {"DoB", dob.isValid() ? QVariant(QDateTime(dob, QTime(0, 0))) : db::nullDateTime()},
                {"Chart", chart},
                {"Sex", "M"},
                {"Ward", "Ward 3"},
                {"Clinician", "DR KIDNEY"},
                {"GP", "DR GP"},
                {"RunDate", QDateTime(run, QTime(0, 0))},
                {"SampleDate", QDateTime(run, QTime(8, 0))}});
}

// Results of one run day share the time 10:30, so RunTime cannot tell them apart.
inline void result(qint64 sample, const QString& code, const QString& value, const QDate& run = March1,
                   const QString& sampleType = QStringLiteral("S"))
{
    db::insert(db::Cnxn(0), "BioResults",
               {{"SampleID", sample},
                {"Code", code},
                {"Result", value},
                {"SampleType", sampleType},
                {"RunDate", QDateTime(run, QTime(0, 0))},
                {"RunTime", QDateTime(run, QTime(10, 30))}});
}

// The table name goes into the SQL text because a placeholder can stand only for a value.
inline int count(const QString& table, qint64 sample, const QString& code)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND Code = ?").arg(table),
                      {sample, code})
        .toInt();
}

// Gives an empty Row when nothing matches. There is no ORDER BY, so check with count first where
// several rows could match.
inline db::Row row(const QString& table, qint64 sample, const QString& code)
{
    const QList<db::Row> rs = db::rows(
        0, QStringLiteral("SELECT * FROM %1 WHERE SampleID = ? AND Code = ?").arg(table), {sample, code});
    return rs.isEmpty() ? db::Row() : rs.first();
}

} // namespace timedurinetest
