#pragma once
// The general statistics by source: for one hospital, one department and a
// period, how many of each test (of each sample site, for microbiology) every
// GP, clinician or ward asked for, with row and column totals. Everything here
// only reads; a failure at the database raises db::SqlError.
#include "statistics/SourceTotals.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::statistics {

// The departments of the Discipline buttons, in their order: the caption and
// the word the tables are named from ("Bio" gives BioResults and
// BioTestDefinitions); none for an index outside the seven.
struct SuperStatsDepartment {
    const char* caption;
    const char* word;
    const char* results;     // result table (microbiology: MicroSiteDetails)
    const char* definitions; // test definitions (none for haematology and microbiology)
};
std::optional<SuperStatsDepartment> SuperStatsDepartmentAt(int index);
std::optional<SuperStatsDepartment> SuperStatsDepartmentOf(const QString& word);
constexpr int SuperStatsDepartmentCount = 7;

// The Group By buttons: the caption is also the Demographics column grouped on.
enum class SuperGroup { Gp = 0, Clinician = 1, Ward = 2 };
QString SuperGroupWord(SuperGroup g);

// The When buttons.
enum class WhenRun { Routine = 0, OutOfHours = 1, All = 2 };

struct SuperStatsRequest {
    QString hospital; // the hospital's full text; empty counts samples without one
    QString deptWord; // one of the seven words
    SuperGroup group = SuperGroup::Gp;
    WhenRun when = WhenRun::All;
    // A ticked filter with its chosen text; the screen refuses a ticked one
    // without a text before asking for a count.
    std::optional<QString> gp, clinician, ward;
    Period period;
};

// The hospitals of the list ("HO"): distinct, non-empty, in text order, at
// most fifteen, each as stored (trimmed) and as its button shows it.
struct SuperStatsHospital {
    QString text;
    QString caption; // name-cased, cut to 25 characters
};
QList<SuperStatsHospital> SuperStatsHospitals();

// The texts of the GP, clinician and ward lists, each in text order.
QStringList SuperStatsSourceTexts(SuperGroup g);

// The test name of a code in the department's definitions, in use:
// coagulation's TestName, the others' ShortName; empty when there is none.
QString GetSCode(const QString& code, const QString& deptWord);

struct SuperStatsRow {
    QString source;                    // as first met; empty for "Not Assigned"
    QList<std::optional<qint64>> cells; // one per test column; none where the source asked for nothing
};

struct SuperStats {
    QString sourceHeading;   // the grouping word followed by " Name"
    QStringList codes;       // one per test column (haematology: the result columns)
    QStringList headings;    // what each test column shows
    SuperStatsRow notAssigned;
    QList<SuperStatsRow> sources; // in order of first appearance
};

// The count, one calendar month at a time; `progress` is told each month.
// An unknown department word raises; a period whose To day is before its From
// day counts nothing.
SuperStats CountSuperStats(const SuperStatsRequest& request, const Progress& progress = {});

// The grid as the screen shows it: the heading row, "Not Assigned", a row per
// source, an empty row and "TOTAL"; the last column is "Totals".
QList<QStringList> SuperStatsGrid(const SuperStats& s);

} // namespace qv::statistics
