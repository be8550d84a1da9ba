#pragma once
// Versioned saving of a chemistry test's definitions: a save retires the
// test's current rows (InUse 0, ActiveToDate the moment retired) and adds
// copies numbered above every DefIndex of the table, which become current
// and take the new values. Earlier versions stay readable in the table.
//
// Each save runs in one transaction, and the base number is read under a
// hold (SQLite's write transaction, a transaction-scoped advisory lock on
// PostgreSQL), so two workstations never take the same numbers.
#include <QString>

namespace db {
class Connection;
}

namespace qv {

// Which test's current rows: the department's table prefix ("Bio", "Imm",
// "End"), long name, code, sample-type code, category and hospital (empty
// matches empty or missing).
struct VersionedTest {
    QString prefix;
    QString longName;
    QString code;
    QString sampleType;
    QString category;
    QString hospital;
    db::Connection* connection = nullptr; // the working site's when none
};

struct CodeValues {
    QString code, barCode, immunoCode, units, analyser;
    QString dp; // the number the text begins with
    bool printable = false, known = false, eod = false;
};
// Normal and flag limits (texts; the numbers they begin with are stored).
struct NormalValues {
    QString maleLow, maleHigh, femaleLow, femaleHigh;
    QString flagMaleLow, flagMaleHigh, flagFemaleLow, flagFemaleHigh;
};
struct PlausibleValues {
    QString plausibleLow, plausibleHigh, autoValLow, autoValHigh, deltaLimit;
    bool doDelta = false;
};
struct MaskValues {
    QString lipaemic, icteric, haemolysed; // "n+" or empty
    bool old = false;
};

// The base number: the highest DefIndex of the table + 1, 0 when none.
int NextDefIndex(const QString& prefix, db::Connection* connection = nullptr);

// Every current band of the test: copies n + 1, n + 2, ... in age order.
// Each returns the number of copies made.
int SaveCodesNew(const VersionedTest& test, const CodeValues& v);
int SavePlausible(const VersionedTest& test, const PlausibleValues& v);
int SaveMasks(const VersionedTest& test, const MaskValues& v);
// The band starting at ageFromDays only: its copy takes n + 1.
int SaveNormal(const VersionedTest& test, int ageFromDays, const NormalValues& v);

// 100 x lipaemic + 10 x icteric + haemolysed, each the number before "+".
int LihFromGrades(const QString& lipaemic, const QString& icteric, const QString& haemolysed);
// The three grades of a stored LIH ("n+" or empty).
struct Grades {
    QString lipaemic, icteric, haemolysed;
};
Grades GradesFromLih(int lih);
// Empty, "1+" ... "5+", then empty; any other text gives empty.
QString NextGrade(const QString& grade);

} // namespace qv
