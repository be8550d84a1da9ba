/*
 * Writes test definitions and patient results for several departments into the database of a
 * chosen site. A sample row and its results are joined only by the SampleID that the test passes
 * to each function, while results and definitions meet through the test code or, for haematology,
 * the analyte name. The functions insert without looking for an existing row, so a test starts
 * from a clean database.
 */
#pragma once
// A patient's samples with results in several departments, for the result viewer.
#include "HistoryFixture.h"
#include "results/ResultFixtures.h"

namespace historytest {

struct ViewerSampleRow {
    qint64 id = 0;
    QDateTime sampleDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    QString chart = QStringLiteral("V100");
    QString name = QStringLiteral("Doe Jane");
    QDate dob = QDate(1980, 1, 1);
    QString sex = QStringLiteral("F");
    QString ward = QStringLiteral("Ward A");
    QString gp = QString();
};

// RunDate is taken from the sample date without its time, so moving a sample to another day moves
// both.
inline void addViewerSample(const ViewerSampleRow& s, int site = 0)
{
    db::insert(db::Cnxn(site), "Demographics",
               {{"SampleID", s.id},
                {"SampleDate", s.sampleDate},
                {"RunDate", s.sampleDate.date()},
                {"Chart", s.chart},
                {"PatName", s.name},
                {"DoB", fx::dateOrNull(s.dob)},
                {"Sex", s.sex},
                {"Ward", s.ward},
                {"GP", s.gp},
                {"Clinician", QStringLiteral("DR WHO")},
                {"Hospital", QStringLiteral("Pellbrook")}});
}

// A haematology definition: one band for every age, the same limits for both sexes.
inline void haemDefinition(const QString& analyte, double low, double high, double plausLow, double plausHigh,
                           int site = 0)
{
    db::insert(db::Cnxn(site), "HaemTestDefinitions",
               {{"AnalyteName", analyte},
                {"AgeFromDays", 0},
                {"AgeToDays", 43830},
                {"MaleLow", low},
                {"MaleHigh", high},
                {"FemaleLow", low},
                {"FemaleHigh", high},
                {"PlausibleLow", plausLow},
                {"PlausibleHigh", plausHigh}});
}

// The SampleID is put in first, so a caller passes only the analyte columns and their values.
inline void haemRow(qint64 id, const db::Values& values, int site = 0)
{
    db::Values v{{"SampleID", id}};
    v += values;
    db::insert(db::Cnxn(site), "HaemResults", v);
}

// The default band runs from 0 to 43830 days, which is 120 years of 365.25 days. A test of age
// limits passes a narrower one.
inline void coagDefinition(const QString& code, const QString& name, double low, double high, int dp = 1,
                           int from = 0, int to = 43830, int site = 0)
{
    db::insert(db::Cnxn(site), "CoagTestDefinitions",
               {{"Code", code},
                {"TestName", name},
                {"Units", "secs"},
                {"DP", dp},
                {"InUse", 1},
                {"AgeFromDays", from},
                {"AgeToDays", to},
                {"MaleLow", low},
                {"MaleHigh", high},
                {"FemaleLow", low},
                {"FemaleHigh", high},
                {"PlausibleLow", 0},
                {"PlausibleHigh", 9999},
                {"PrintPriority", 1}});
}

// The run date and time are fixed at 1 March 2024, 9:00, and do not follow the sample. They match
// the default sample date, but not that of a sample moved to another day.
inline void coagRow(qint64 id, const QString& code, const QString& value, int valid = 0, int printed = 0,
                    const QString& units = QStringLiteral("secs"), int site = 0)
{
    db::insert(db::Cnxn(site), "CoagResults",
               {{"SampleID", id},
                {"Code", code},
                {"Result", value},
                {"Units", units},
                {"RunDate", QDate(2024, 3, 1)},
                {"RunTime", QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
                {"Valid", valid},
                {"Printed", printed}});
}

// A chemistry definition for every age and sample type "S" on a site (table
// "BioTestDefinitions", "EndTestDefinitions"...), ranges 0 to 1000;
// endocrinology and immunology are read in the category "Default".
inline void chemDefinition(const QString& table, const QString& code, int site = 0,
                           const QString& category = QString())
{
    // LongName is wrapped in QString because + on strings can yield a QStringBuilder expression,
    // which is not itself a value for a QVariant. Category stays a null string unless passed, so
    // the departments read by category need it from the caller.
    db::insert(db::Cnxn(site), table,
               {{"Code", code},
                {"ShortName", code},
                {"LongName", QString(code + QStringLiteral(" long"))},
                {"SampleType", "S"},
                {"DP", 1},
                {"InUse", 1},
                {"AgeFromDays", 0},
                {"AgeToDays", 43830},
                {"MaleLow", 0},
                {"MaleHigh", 1000},
                {"FemaleLow", 0},
                {"FemaleHigh", 1000},
                {"PlausibleLow", 0},
                {"PlausibleHigh", 1000},
                {"PrintPriority", 1},
                {"Printable", 1},
                {"Category", category}});
}

// The query should return a single number, such as a COUNT(*). A NULL reads as 0, so it cannot be
// told from a count of zero.
inline int rowsOf(const QString& sql, const db::Params& params = {}, int site = 0)
{
    return int(db::scalar(site, sql, params).toLongLong());
}

} // namespace historytest
