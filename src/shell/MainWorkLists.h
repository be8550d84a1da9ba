#pragma once
// What the main window's panels show, widget-free: the urgent samples that
// still have work outstanding, the lists of samples not printed or still
// without results by department, and this workstation's row of
// LoggedOnUsers. Every statement runs on the working connection and raises
// db::SqlError; the main window's timers trap and log it.
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

namespace qv {

// ---- urgent samples

// The department columns of the urgent grid, numbered as the grid's columns.
enum UrgentColumn { UrgHaem = 1, UrgBio, UrgCoag, UrgEnd, UrgBga, UrgImm, UrgColumns };

// How one department's cell of an urgent row looks.
enum class UrgentMark {
    NotLooked,   // the department is switched off: the cell is left as it is
    NotAsked,    // neither results nor requests: white
    Outstanding, // a request without result, or a result not validated: red
    Done,        // every result validated: the grid's own colour
};

struct UrgentSample {
    qint64 SampleID = 0;
    std::array<UrgentMark, UrgColumns> marks{}; // index 1..6; 0 unused
    bool outstanding() const;
};

// The time before which a sample loses its urgent mark: now less
// AUTOVALURGENT days (a fraction of a day).
QDateTime UrgentCutOff(const QDateTime& now, double autoValUrgentDays);

// The most urgent marks one call clears.
constexpr int UrgentClearBatch = 20;

// Clears the urgent mark of the samples received before the cut-off (the oldest
// UrgentClearBatch of them; later calls clear the rest), then returns every
// sample marked urgent and received after the cut-off (or without a receive
// date) that has work outstanding in at least one department, newest run first. Endocrinology, blood gas and
// immunology are looked at only when their department is switched on.
QList<UrgentSample> UrgentSamples(const QDateTime& cutOff, bool deptEnd, bool deptBga, bool deptImm);

// ---- not printed and no results

// A sample of a list with the analyser label it is listed under.
struct WorkListEntry {
    qint64 SampleID = 0;
    QString label;
};

// The label of a requested analyser: "4" Immuno, "A" Bio (A), "B" Bio (B),
// anything else General (compared trimmed, without regard to case).
QString RequestAnalyserLabel(const QString& analyserId);
// The label of the analyser of a result: as above, and "P1" / "P2" the names
// given (options BION1 and BION2).
QString ResultAnalyserLabel(const QString& analyser, const QString& bion1, const QString& bion2);

// Biochemistry requests of the last `days` days (server time), one entry per
// sample and analyser, newest first; not capped.
QList<WorkListEntry> BioNoResults(double days);
// The first 100 samples and analysers with unprinted biochemistry results of
// printable tests run in the last 14 days, newest first.
QList<WorkListEntry> BioNotPrinted(const QString& bion1, const QString& bion2);
// The first 100 unprinted haematology results run in the period, newest first
// (a sample once per run time).
QList<qint64> HaemNotPrinted(double days);
// The first 100 samples with coagulation requests, highest first.
QList<qint64> CoagNoResults();
// Samples above 20000 whose coagulation results run in the period are all
// unprinted, latest run first.
QList<qint64> CoagNotPrinted(double days);
// Immunology and endocrinology: the first 100 requests (a sample once per
// request time), and the first 100 unprinted results of the period (once per
// run time), newest first.
QList<qint64> ImmNoResults();
QList<qint64> ImmNotPrinted(double days);
QList<qint64> EndNoResults();
QList<qint64> EndNotPrinted(double days);

// ---- this workstation

// Writes the workstation's row of LoggedOnUsers (machine name upper-cased,
// program "Quorvane") with the user's name, empty after a log-off.
void UpdateLoggedOnUser(const QString& machineName, const QString& userName);

} // namespace qv
