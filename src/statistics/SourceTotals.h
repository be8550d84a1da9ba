#pragma once
// The workload counts per requesting source: how many samples and tests each
// clinician, ward or GP sent a department in a period, beside the department's
// own totals, and the rows the totals screens show and print. Everything here
// only reads; a failure at the database raises db::SqlError.
#include "statistics/Periods.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv::statistics {

// The kinds of source, as the screens' option buttons number them.
enum class SourceKind { Clinicians = 0, Wards = 1, GPs = 2 };

// The Demographics column and the source list of a kind.
QString SourceColumn(SourceKind kind);
QString SourceTable(SourceKind kind);

// The hospitals of the list, the working site first, the others in list order.
QStringList Hospitals();
// The texts of a kind's list at a hospital: distinct and in text order
// (department totals), or trimmed, once each, GPs in list order and the others
// as stored (haematology totals).
QStringList SourceNames(SourceKind kind, const QString& hospital);
QStringList SourceNamesInListOrder(SourceKind kind, const QString& hospital);

// Told the step reached and the number of steps, while a count runs.
using Progress = std::function<void(int value, int maximum)>;

struct SourceCount {
    QString source;
    qint64 samples = 0;
    qint64 tests = 0;
};

// ---- department totals (biochemistry, coagulation, endocrinology, immunology)

// The result table of a department word ("Bio" gives BioResults); none for a
// word not among the four.
std::optional<QString> TotalsResultTable(const QString& totDept);

struct DepartmentTotals {
    QList<SourceCount> sources; // in order of first appearance
    qint64 deptSamples = 0;     // every sample of the department with a result run in the period
    qint64 deptTests = 0;
};

// The samples of the hospital whose source is on the hospital's list, counted
// by the samples' run day, a month at a time; and the department's totals by
// the results' run time. An unknown department word raises.
DepartmentTotals CountDepartmentTotals(const QString& totDept, SourceKind kind, const QString& hospital,
                                       const Period& p, const Progress& progress = {});
// The grid rows below the heading: a row per source, an empty row, "Sub Total",
// an empty row and "Total" (the five rows the chart leaves out).
QList<QStringList> DepartmentTotalsRows(const DepartmentTotals& t);
constexpr int DepartmentTotalsClosingRows = 5;

// ---- haematology totals

struct HaemRequestTotals {
    qint64 fbc = 0, retics = 0, esr = 0, monospot = 0, malaria = 0, sickle = 0, asot = 0, ra = 0, film = 0;
};

// The full blood counts, reticulocyte counts and requested tests of every
// haematology row run in the period, at every hospital.
HaemRequestTotals CountHaemRequests(const Period& p);

struct HaemTotals {
    HaemRequestTotals requests;
    QList<SourceCount> sources; // samples only
    qint64 total = 0;           // sum of the sources' samples
    qint64 hospitalSamples = 0; // the hospital's samples with a haematology row, by run day
};

HaemTotals CountHaemTotals(SourceKind kind, const QString& hospital, const Period& p, const Progress& progress = {});
// The grid rows below the heading: a row per source, then "Total".
QList<QStringList> HaemTotalsRows(const HaemTotals& t);
constexpr int HaemTotalsClosingRows = 2;

// ---- coagulation source totals

struct CoagSourceTotals {
    QList<SourceCount> sources; // in the order first met
    qint64 samplesCounted = 0;  // samples of the period with coagulation results, before sources are taken
    qint64 deptSamples = 0;
    qint64 deptTests = 0;
};

// Each sample run in the period with a coagulation result counts for its
// source (trimmed, exact); its tests are its results run at the sample's run
// time whose code has a definition, each once however many age bands the
// definition has.
CoagSourceTotals CountCoagSourceTotals(SourceKind kind, const Period& p, const Progress& progress = {});
// The grid rows below the heading: a row per source, an empty row, "Total
// above", an empty row, "Total Samples" and "Total Tests"; none when the
// period had no coagulation sample.
QList<QStringList> CoagSourceTotalsRows(const CoagSourceTotals& t);
constexpr int CoagSourceTotalsClosingRows = 6;

} // namespace qv::statistics
