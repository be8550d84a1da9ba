#pragma once
// The turnaround statistics: for one department and chosen tests, every sample
// registered in a period with a result for one of them, with its sources, the
// time it was received, the time of its results and the minutes between,
// against a limit in hours. Everything here only reads; a failure at the
// database raises db::SqlError.
#include "statistics/Periods.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::statistics {

// The departments of the list, in its order (0 Biochemistry .. 4 Immunology):
// the definitions table, its name column, the result table and its run time.
struct TatDepartment {
    const char* caption;
    const char* definitions;
    const char* nameColumn;
    const char* results;
    const char* runTime;
};
constexpr int TatDepartmentCount = 5;
std::optional<TatDepartment> TatDepartmentAt(int index);

// The names of the department's tests in use, once each, in name order.
QStringList TatTestNames(int department);
// The code in use for a test name; none when no definition in use has it.
std::optional<QString> FindTestCode(int department, const QString& name);

struct TatTest {
    QString name;
    QString code;   // haematology: the HaemResults column read
    QString alias;  // what the grid's heading shows
};

// The alias of a test name: its digits and ASCII letters, upper-cased; when an
// earlier alias is the same, the cleaned name as written followed by "1".
QString TatAlias(const QString& name, const QStringList& earlier);

// The chosen tests in list order, each with its code and alias. A name
// without a code in use is left out: it has no column. For haematology a code
// is kept only when it names a column of HaemResults ("RDW" reads RDWCV).
QList<TatTest> CreateTestArray(int department, const QStringList& names);

// A ticked source filter: its chosen text, or an empty text for "any source".
struct TatFilter {
    std::optional<QString> gp, clinician, ward;
};

struct TatRow {
    qint64 sampleId = 0;
    QDateTime dob;
    QString sex, gp, ward, clinician;
    QDateTime runDate;
    QDateTime timeIn;  // RecDate
    QDateTime timeOut; // the latest run time of the sample's results in the department
    std::optional<qint64> tat; // minutes, counted on the clock; none when either time is missing
    bool over = false;
    QStringList results; // one per test, empty where the sample has none
};

struct TatList {
    QList<TatTest> tests;
    QList<TatRow> rows; // newest sample number first
    int over = 0;
};

// Minutes from one time to another counted on the clock: the minute changes
// between them, seconds ignored.
qint64 ClockMinutes(const QDateTime& from, const QDateTime& to);

// The samples registered (DateTimeDemographics) in the period with at least
// one result for the tests: a numeric one for the chemistry departments, any
// value for haematology. A turnaround above limitHours x 60 is over.
TatList ReadTurnaround(int department, const QList<TatTest>& tests, const TatFilter& filter, const Period& p,
                       int limitHours);

// The limit typed in the hours box: a whole number, else raises.
int TatLimitHours(const QString& text);
// What the user is told when the limit is no whole number: the run stops
// before it reads anything.
QString TatLimitRefusal(const QString& text);

} // namespace qv::statistics
