#pragma once
// Cumulative histories: one patient's results of one department over time,
// tests down the side and samples across, newest first. What every history
// screen shares lives here without widgets: the patient key and its match on
// Demographics, the result-count choice, the sample headings, the flag rules
// of the biochemistry history, the trend chart's point table and the page
// split of the printed report. The biochemistry history's own reads (sample
// list, test rows, results per sample) are here too.
//
// Nothing is stored: every opening reads afresh.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace qv::history {

// The patient as the opening screen hands it over (labels as text).
struct CumulativePatient {
    QString chart;
    QString name;
    QString dob;   // a date of birth as text; anything else means none
    QString sex;   // its first letter "M" or "F" chooses the ranges
    QString aandE; // shown only
    int site = 0;  // the site connection read (Tn)
    bool ignoreChart = false;

    bool hasDoB() const;
    QDate dobDate() const;
    // The chart number takes part in the match.
    bool matchesChart() const { return !ignoreChart && !chart.trimmed().isEmpty(); }
    // The sex letter that chooses the ranges: 'M', 'F' or 0 for the mixed pair.
    QChar sexLetter() const;
};

// The site index held in a Tn label ("" or not a number: the working site).
int siteOfTn(const QString& tn);

// A WHERE fragment on Demographics (alias D) with its values: name, chart
// unless ignored, date of birth (or none: DoB IS NULL).
struct PatientMatch {
    QString sql;
    QVariantList values;
};
PatientMatch patientMatch(const CumulativePatient& p, const QString& alias = QStringLiteral("D"),
                          bool withChart = true);

// The number of newest samples a result-count text asks for: "First 5",
// "First 10", "First 20", "First 50" (any case), 0 for "ALL" (every sample);
// nothing for any other text, which fills nothing.
std::optional<int> resultCountLimit(const QString& text);

// A sample column's heading.
struct CumulativeSample {
    qint64 sampleId = 0;
    QDateTime sampleDate;
    QDateTime runDateTime; // invalid when the sample has no run time
    QString sampleText() const;
    QString runText() const;
};

// "dd/mm/yy", then " hh:mm" unless the time is 00:00; "" for an invalid one.
QString headingDateText(const QDateTime& when);

// The previous-samples count of the print frame for n samples: shown
// (at most 6) and the up-down's maximum (n - 1).
struct PreviousCount {
    int shown = 0;
    int maximum = 0;
};
PreviousCount previousCount(int samples);

// ---- flags ----

enum class CumulativeFlag { None, AbovePlausible, BelowPlausible, High, Low };

struct Limits {
    std::optional<double> low, high, plausibleLow, plausibleHigh;
};

// The flag of a shown result: a number is compared as it stands; a text
// holding ">" is compared with every ">" removed, and then, independently,
// one holding "<" with every "<" removed. First match wins: above the
// plausible high, below the plausible low, above the high, below the low.
CumulativeFlag flagOf(const QString& text, const Limits& limits);

// How the biochemistry history shows a flag: back and text colours (an
// invalid back colour is the grid's own), whether the text becomes "*****"
// and whether the high/low legend shows.
struct FlagLook {
    QColor back;
    QColor fore;
    bool implausible = false;
    bool legend = false;
};
FlagLook bioFlagLook(CumulativeFlag flag);

// ---- the biochemistry history's reads ----

// The newest `limit` (0: all) samples of the patient with biochemistry
// results whose sample date lies from `from` to the whole `to` day, newest first.
QList<CumulativeSample> bioSamples(const CumulativePatient& p, const QDate& from, const QDate& to, int limit);

struct CumulativeTest {
    QString code;
    QString shortName;
};
// Every test the patient ever had a biochemistry result of, by print
// priority, short name and code (not limited to the shown samples).
QList<CumulativeTest> bioTests(const CumulativePatient& p);

// One result of a sample with the definition of the patient's age at that
// sample: the result as shown (numbers at the definition's decimals).
struct CumulativeResult {
    QString code;
    QString shortName;
    QString result;
    bool valid = false;
    Limits limits;
    QString lowText, highText;
    QString range() const { return lowText + QLatin1Char('-') + highText; }
};
// Age in days at the sample date: days from the date of birth, 7300 without one.
int ageAtSample(const CumulativePatient& p, const QDate& sampleDate, int withoutDoB = 7300);
QList<CumulativeResult> bioResultsOf(qint64 sampleId, int ageDays, QChar sexLetter, int site);
// The same for many samples (sample, age in days at the sample) in one statement,
// by sample.
QHash<qint64, QList<CumulativeResult>> bioResultsOfSamples(const QList<QPair<qint64, int>>& samples, QChar sexLetter,
                                                           int site);

// A result formatted at a number of decimals when it is a number ("+" and
// "." are not), else as stored.
QString resultAtDecimals(const QString& stored, int dp);

// ---- the grid of a history ----

struct CumulativeCell {
    QString text;
    CumulativeFlag flag = CumulativeFlag::None;
    bool underline = false;
    bool isSet = false;
};
struct CumulativeRow {
    QString code;
    QString shortName;
    QString range;
    QVector<CumulativeCell> cells; // one per sample column
};
struct CumulativeGrid {
    QList<CumulativeSample> samples;
    QVector<bool> notValidated; // "NV" over the column
    QList<CumulativeRow> rows;
    bool legend = false;        // a result above or below its range is shown
};

// Managers and Users see unvalidated biochemistry results (with "NV" over
// the column); everyone else sees "NV" in their place.
bool seesUnvalidatedBio(const QString& group);

// Fills the cells of the biochemistry grid, one read per sample column;
// progress(column, columns) is called before each column is read.
void fillBioResults(CumulativeGrid& grid, const CumulativePatient& p, const QString& group,
                    const std::function<void(int, int)>& progress = {});

// ---- chart ----

struct ChartPosition {
    int x = 0;
    int y = 0;
    float value = 0;
    QString date; // "dd/mmm/yyyy"; empty for a day without a point
};
struct ChartTable {
    int days = 0; // 0 while nothing is drawn
    QVector<ChartPosition> points;
    double top = 0;
    int widthTwips = 0;
    int heightTwips = 0;
    QString maxText, meanText;
    bool drawn() const { return days > 0 && top > 0; }
};
// A sample column as the chart reads it: its sample date and the cell of the
// charted row.
struct ChartColumn {
    QDate date;
    QString cell;
};
// The point table of the columns (newest first) between two plot dates in a
// box of the given size in twips. A span of `minDays` days or less draws
// nothing (0: only an empty or reversed span).
ChartTable buildChart(const QList<ChartColumn>& columns, const QDate& from, const QDate& to, int widthTwips,
                      int heightTwips, int minDays = 0);
// The index of the point nearest a position (rounded distance, halves to even,
// ties to the lower index), among the days that have a point; -1 for none.
int nearestPoint(const ChartTable& t, int x, int y);
QString chartTip(const ChartTable& t, int index);

// The default plot start: of the sample dates (newest first), the oldest less
// than 365 days before the newest; invalid when there is none.
QDate defaultPlotFrom(const QList<QDate>& dates);

// ---- printout ----

// Test rows per page: all on one page up to 27; otherwise 24 on the first,
// 27 on each middle page and the rest (up to 30) on the last.
QList<int> cumulativePageRows(int testRows);

} // namespace qv::history
