#pragma once
// Creatinine clearance: a patient's serum sample paired with the same patient's
// timed (24-hour) urine sample. From the serum creatinine, the urine creatinine
// and the urinary protein on file and the total urine volume it works out the
// creatinine clearance and the 24-hour urinary protein, stores the two as
// biochemistry results of the urine sample (BioResults), keeps the calculation
// in table Creatinine (one row per serum and urine pair, every value the text
// shown) and queues the reports of both samples ("T" serum, "R" urine).
//
// The test codes are options: BIOCODEFORCREAT (serum creatinine),
// BIOCODEFORUCREAT (urine creatinine), BIOCODEFORUPROT (urinary protein),
// BIOCODEFORCREATCLEAR and BIOCODEFOR24UPROT (the two calculated results);
// URCREAVAL is the factor of the clearance formula. An empty code option
// matches nothing and stores nothing.
//
// Nothing is calculated, stored or queued for a pair of two patients: two
// panels are one patient when both show a sample, the names are equal as the
// database compares them (any letter case) and both show the same known date
// of birth.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::review {

namespace CreatMessages {
inline const QString MaximumSevenDays = QStringLiteral("Maximum Seven Days!");
inline const QString ChooseBoth = QStringLiteral("Choose a serum sample and a urine sample of the patient.");
inline const QString NotSamePatient = QStringLiteral("The serum and urine samples are not of the same patient.");
} // namespace CreatMessages

// The units of the five tests, each the Units of a BioTestDefinitions row of
// the option's code (an in-use row before one out of use); empty without one.
struct CreatUnits {
    QString serumCreat, urineCreat, urineProt, urineProt24, creatClear;
};
CreatUnits creatClearUnits();

// The lists cover at most seven days: the two dates at most 6 days apart,
// either way round.
bool creatPeriodTooLong(const QDate& from, const QDate& to);

// The samples with a serum creatinine result, and those with a urine creatinine
// or urinary protein result, run from `from` 00:00 up to the end of `to`, each
// once, by number. Empty lists for a period too long. Raises on a failure.
struct CreatSampleLists {
    QStringList serum, urine;
};
CreatSampleLists suggestCreatSamples(const QDate& from, const QDate& to);

// One side's sample and its patient as the panel shows them.
struct CreatPanel {
    qint64 sampleId = 0; // 0: no sample chosen
    QString runDate;     // dd/mm/yyyy, empty without a Demographics row
    QString chart;
    QString name;
    QString dob;         // dd/mm/yyyy, empty when not known
    QDate dobDate;       // invalid when not known
    QString comment;     // the panel's comment label: never filled
};
bool samePatient(const CreatPanel& a, const CreatPanel& b);

struct SerumSide {
    CreatPanel panel;
    QString creat;     // "####.0", empty when missing
    bool read = false; // read from the sample (a save checks it still holds it)
};
struct UrineSide {
    CreatPanel panel;
    QString creat; // "#0.0"
    QString prot;  // "#0.00"
    bool read = false;
};
// A sample chosen in a list: its Demographics row (the panel empty but for the
// number without one) and its results of the side's codes.
SerumSide readSerumSide(qint64 sampleId);
UrineSide readUrineSide(qint64 sampleId);

// The other list narrowed to the patient of a panel: the samples of that name
// and date of birth with a result of the side's codes in the period (as
// suggestCreatSamples), each once, by number. A patient without a known date
// of birth has none.
QStringList urineSamplesOf(const CreatPanel& patient, const QDate& from, const QDate& to);
QStringList serumSamplesOf(const CreatPanel& patient, const QDate& from, const QDate& to);

// Why the pair cannot be calculated, stored or printed; empty when it can.
QString creatPairRefusal(const SerumSide& serum, const UrineSide& urine);

// What a calculation shows: each value empty when an input it needs is 0 or
// missing, so a value of an earlier pair never stays on show.
struct CreatValues {
    QString volume;    // the volume text the values were worked out from
    QString prot24;    // up x V / 1000, "0.000"
    QString clearance; // uc x factor x V / (sc x 1440), "##0"
};
// The values read by their leading numbers (0 when none), the volume only as
// a plain number (timedVolume). Nothing for a refused pair.
CreatValues calculateCreat(const SerumSide& serum, const UrineSide& urine, const QString& volume, int factor);

// Stores the non-zero values as the urine sample's results of the options'
// codes (an empty code stores nothing): the row of the code updated, or added
// when there is none, with SampleType "U", not valid, not printed, HealthLink 0
// (a changed result is sent again), the units given, RunDate today and RunTime
// now to the minute. One transaction; returns the results written. Raises for a
// refused pair (nothing written) and on a failure; db::ChangedElsewhere
// (nothing written) when a creatinine or the protein the values were worked
// out from was changed at another workstation since it was read.
int saveCreatResults(const SerumSide& serum, const UrineSide& urine, const CreatValues& values,
                     const CreatUnits& units, const QDateTime& now);

enum class CreatReport { Serum, Urine };
// In one transaction: the pair's Creatinine row (added or updated) and the
// report of one side queued ("T" the serum sample, "R" the urine sample), a
// pending print row of that sample and letter taken over, with the user as
// initiator, the sample's ward, clinician and GP and the workstation's time.
// Raises for a refused pair (nothing written) and on a failure; as Save,
// db::ChangedElsewhere (nothing written or queued) when a creatinine or the
// protein the values were worked out from was changed at another workstation
// since it was read.
void queueCreatReport(const SerumSide& serum, const UrineSide& urine, const CreatValues& values,
                      CreatReport which, const QString& user);

// The one sentence of a print refused so (`changed`: "Urine Creatinine",
// ...): the screen then shows the pair as stored and the values worked out
// again from the volume in the box.
QString creatPrintRefusal(qint64 urineSample, const QStringList& changed);

} // namespace qv::review
