#pragma once
// Versioned saving of a chemistry test's definitions: a save retires the
// test's current rows (InUse 0, ActiveToDate the moment retired) and adds
// copies numbered above every DefIndex of the table, which become current
// and take the new values. Earlier versions stay readable in the table.
//
// Each save runs in one transaction, and the base number is read under a
// hold (SQLite's write transaction, a transaction-scoped advisory lock on
// PostgreSQL), so two workstations never take the same numbers.
#include "db/Sql.h"
#include <QList>
#include <QString>
#include <QStringList>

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

// ---- what the versioned editor lists ----

// A selection of the editor: the department's prefix, sample-type code,
// category and hospital (empty matches empty or missing).
struct DefinitionSelection {
    QString prefix, sampleType, category, hospital;
};
// The in-use rows of the selection in print-priority order (then age).
QList<db::Row> InUseDefinitionRows(const DefinitionSelection& s);
// The first row met of each distinct value of a column (Code, LongName, ShortName).
QList<db::Row> FirstRowOfEach(const QList<db::Row>& rows, const QString& column);

// The print sequence: every in-use short and long name pair of the
// department, once, ordered by the pair's highest print priority.
struct SequenceItem {
    QString shortName, longName;
};
QList<SequenceItem> LoadPrintSequence(const QString& prefix);
// Row i (from 0) takes print priority i + 1 on every row of its short name
// that is not a retired version. One transaction.
void SavePrintSequence(const QString& prefix, const QList<SequenceItem>& items);

} // namespace qv
