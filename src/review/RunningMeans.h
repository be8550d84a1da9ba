#pragma once
// Running means of a test's latest patient results: a drifting analyser or
// reagent shows as a drift of the smoothed mean. The latest N results of one
// test (newest first) are cut into windows of 22 consecutive results; each
// window gives a trimmed mean (its lowest and highest left out), and the
// trimmed means are smoothed from the newest window towards the oldest. Reads
// the department's test definitions and results tables; writes nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

enum class RmDept { Haem, Bio, End, Coag, Imm };

inline constexpr int kRmWindow = 22;
inline constexpr int kRmMinPoints = 50;
inline constexpr int kRmMaxPoints = 500;
inline constexpr int kRmStartPoints = 100;
inline constexpr int kRmStep = 10;

// N forced into 50..500.
int rmDataPoints(int n);

// The names the parameter list offers, each once (exact text), in the order the
// definitions are read: haematology the analyte names by name; biochemistry,
// endocrinology and coagulation every definition row in table order (long name,
// coagulation the test name); immunology by print priority. Every version and
// in-use state counts. One statement. Raises on failure.
QStringList rmParameters(RmDept dept);

// The number a result text begins with (blanks before it aside); none when the
// text does not begin with one ("<5", "Haemolysed", ">500", ""): such a result
// carries no value.
std::optional<double> rmLeadingNumber(const QString& text);

// The values of the latest `n` non-empty results of the test named
// `parameter`, newest first (biochemistry, endocrinology, coagulation and
// immunology by `RunTime`, haematology by `RunDateTime`; a row without that
// time has no place among the latest and is not read). Only `n` rows are
// read; a result without a leading number is passed over, so fewer values may
// come back. A name the department's look-up does not know, and a haematology
// analyte that is not both a defined analyte and a HaemResults column, read
// nothing. Raises on failure.
QList<double> rmLatestValues(RmDept dept, const QString& parameter, int n);

// One trimmed mean per window of 22 consecutive values, the window of the
// newest 22 first: count - 21 of them, none for fewer than 22 values.
QList<double> rmTrimmedMeans(const QList<double>& newestFirst);

// R(1) = T(1), R(i) = 0.05 T(i) + 0.95 R(i - 1), in the order given.
QList<double> rmSmoothed(const QList<double>& trimmed);

// The value axis: maximum floor(high x 1.05 + 0.5), 1 when that is 0, one more
// when high lies above it; minimum floor(low x 0.95 - 0.5), not below 0 while
// every mean is 0 or more, and never above low (means below 0); the maximum
// always above the minimum. No points: 0 to 1.
struct RmAxis {
    int minimum = 0;
    int maximum = 1;
};
RmAxis rmAxis(const QList<double>& points);

// What the chart shows.
struct RmChart {
    QList<double> points; // every running mean, the oldest window first (left)
    RmAxis axis;
    bool tooFew = false;  // fewer than 22 values: nothing plotted
    QString title;        // "Fewer than 22 results" then, else empty
};
RmChart rmChart(const QList<double>& newestFirst);

} // namespace qv::review
