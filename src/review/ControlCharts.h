#pragma once
// Control charts. A control material (a sample of known value run on the
// analysers like a patient's) is registered as a pseudo-patient of the patient
// feed, its chart number the department's prefix ("QCB" biochemistry, "QCC"
// coagulation) and the number typed; each run is an ordinary sample of that
// chart. A chart plots one test of one material over whole days, with the
// values' statistics. Reads Demographics, BioResults, CoagResults and the test
// definitions; writes a material's PatientIFs row and deletes a material's
// result when asked. Every function raises on a database failure.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

enum class QcDept { Bio, Coag };

// "QCB" or "QCC".
QString qcPrefix(QcDept dept);

// ---- registering a material ----

enum class QcRegistered { NoName, NoChart, Exists, Registered };

// Adds the material's PatientIFs row: `Chart` the prefix and the typed chart,
// the name, born 1 January 1900, of the laboratory at the working site
// (`Address0` "Laboratory @ " and the site's name in initial capitals), sex
// "M", ward "Laboratory". Name and chart are trimmed; a chart number already
// in the feed (a patient's too) adds nothing. One transaction.
QcRegistered registerControlMaterial(const QString& prefix, const QString& chart, const QString& name);

// True when the chart is a material registered for the department: it carries
// the department's prefix and the feed holds it as a laboratory's row.
bool isControlMaterial(QcDept dept, const QString& chart);

// ---- one chart ----

// The tests a chart is drawn for, by name: biochemistry the long names of the
// definitions in use, coagulation the test names of every definition.
QStringList qcParameters(QcDept dept);

// A result of the material's run.
struct QcPoint {
    QDate runDate;    // biochemistry the sample's run date, coagulation the result's
    qint64 sampleId = 0;
    QString result;   // as stored
    // "dd/mm/yyyy:   <sample> <result>": the date in characters 1 to 10, the
    // sample number from character 15.
    QString listLine() const;
};

struct QcRun {
    int samples = 0;        // the material's samples run in the period
    QList<QcPoint> points;  // their results of the test, oldest run first
};

// The material's samples whose `RunDate` falls on the days `from` to `to`, and
// the first result of each for the test named `parameter` (the long name of a
// biochemistry test, the test name of a coagulation one); a sample without
// that result is left out, and a coagulation result counts only in the units
// of a definition of its code. Two statements (the test's code, then the
// samples with their results).
QcRun readControlRun(QcDept dept, const QString& chart, const QString& parameter, const QDate& from, const QDate& to);

// Fewer than this many samples or results draw no chart.
inline constexpr int kQcFewest = 5;

// The value of a control's result; none for a result that is no number
// ("Haemolysed", "<5"), which is no point on the chart and no part of its
// figures, never a point at 0.
std::optional<float> qcValue(const QString& result);

struct QcStats {
    float lowest = 0;
    float highest = 0;
    double mean = 0;
    // The sample standard deviation plus 0.00001 (so it is never 0).
    double sd = 0;
    // SD / mean x 100; none when the mean is 0.
    std::optional<double> cv;
};
// The values' statistics (at least two values).
QcStats qcStatistics(const QList<float>& values);
// "Minimum:4   Maximum:4.4   Mean:4.2   SD:0.158   CV:3.76%": lowest, highest
// and mean in the shortest form of a single-precision number, the SD "0.0##",
// the CV "#0.00" (without a CV: "CV:-").
QString qcStatsText(const QcStats& s);

// The value axis: biochemistry lowest - 1 to highest + 1, coagulation mean -/+
// 3 SD.
struct QcAxis {
    double minimum = 0;
    double maximum = 1;
};
QcAxis qcAxis(QcDept dept, const QcStats& s);

// ---- removing a result ----

enum class QcRemoved { Removed, NotAMaterial, ChangedElsewhere };

// Deletes the sample's result rows of the test named `parameter` (every units
// of a coagulation test), when the chart is a material of the department
// (isControlMaterial) and the sample is one of its runs; otherwise deletes
// nothing. `shown`, when given, is the result as the chart listed it: a
// result changed or removed at another workstation since is not deleted
// (ChangedElsewhere). One transaction.
QcRemoved removeControlResult(QcDept dept, const QString& chart, const QString& parameter, qint64 sampleId,
                              const std::optional<QString>& shown = std::nullopt);

} // namespace qv::review
