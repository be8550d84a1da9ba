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
#include "frame/core/ResultNumbers.h"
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
struct CumulativeKey {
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
PatientMatch patientMatch(const CumulativeKey& p, const QString& alias = QStringLiteral("D"),
                          bool withChart = true);
// The blood gas and paraprotein histories' match: the chart number, or the
// name and date of birth on a sample that has no chart number. A sample of
// the same name and birth date under another chart is another patient's.
// Without a chart (or with `useChart` false) name and date of birth alone.
PatientMatch chartOrNameMatch(const CumulativeKey& p, const QString& alias, bool useChart);

// The number of newest samples a result-count text asks for: "First 5",
// "First 10", "First 20", "First 50" (any case), 0 for "ALL" (every sample);
// nothing for any other text, which fills nothing.
std::optional<int> resultCountLimit(const QString& text);

// A sample column's heading.
struct CumulativeSample {
    qint64 sampleId = 0;
    QDateTime sampleDate;
    QDateTime runDateTime; // invalid when the sample has no run time
    QString sex;           // the collection fills: the sample's Sex
    QDate runDay;          // coagulation: the sample's RunDate
    QString category;      // endocrinology: the sample's Category ("Default" when blank)
    QDateTime resultRunTime; // blood gas: the run time of this column's results
    QString runFallback;   // "hh:mm" of the first result placed, when the sample has no run time
    QString sampleText() const;
    QString runText() const;
};

// The sample numbers of the samples, in column order.
inline QList<qint64> sampleIdsOf(const QList<CumulativeSample>& samples)
{
    QList<qint64> ids;
    ids.reserve(samples.size());
    for (const CumulativeSample& s : samples)
        ids.append(s.sampleId);
    return ids;
}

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
// one holding "<" with every "<" removed, when a number is left to compare
// (">" alone, or "<Clotted", takes no flag). First match wins: above the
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
QList<CumulativeSample> bioSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit);

struct CumulativeTest {
    QString code;
    QString shortName;
};
// Every test the patient ever had a biochemistry result of, by print
// priority, short name and code (not limited to the shown samples).
QList<CumulativeTest> bioTests(const CumulativeKey& p);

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
int ageAtSample(const CumulativeKey& p, const QDate& sampleDate, int withoutDoB = 7300);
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
    // A result shown though not validated, its column marked "NV" on the
    // screen: the printout marks the value itself.
    bool notValidated = false;
    // Colours of a fill that paints by its own rule (invalid: the grid's own).
    bool ownColours = false;
    QColor back, fore;
    // The number the trend chart draws for the cell (chartNumber of the result
    // as shown, before any "NV" mark); none for a word, an empty cell, a result
    // withheld from the user ("NV", "Not") or an implausible one shown as "*****".
    std::optional<double> number;
};
struct CumulativeRow {
    QString code;
    QString shortName; // the name shown (a long name on some histories)
    QString range;
    QString sampleType;
    QVector<CumulativeCell> cells; // one per sample column
    QString units = {}; // shown in a column of their own (coagulation), never joined to the range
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

// Fills the cells of the biochemistry grid, one read for all sample columns;
// progress(column, columns) is called before each column is read.
void fillBioResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                    const std::function<void(int, int)>& progress = {});

// ---- the per-sample collection fills (endocrinology, blood gas) ----

// Results that are not validated are shown (marked) unless option CUMSHOW is
// on; the group Secretarys never sees them.
bool seesUnvalidatedCollection(const QString& group);
// A result at the definition's decimals 0 to 4; a text that is no number, or
// a definition without decimals in that range, as stored.
QString resultAtDp(const QString& stored, int dp);

// The user's high and low colours (options HIGHBACK, HIGHFORE, LOWBACK, LOWFORE).
struct HighLowColours {
    QColor highBack, highFore, lowBack, lowFore;
    static HighLowColours ofUser();
};

// The patient's endocrinology samples run in the range (whole To day), newest
// sample date first, with their sex and category, on the patient's site.
QList<CumulativeSample> endSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit);
// Each sample's test codes by print priority: of the definitions of the site's
// hospital, or of every hospital at the site that plays the Brenlow role. All
// samples are read together; a sample without codes has no entry.
QHash<qint64, QStringList> endCodesOf(const QList<qint64>& sampleIds, int site);

struct RowDefinition {
    bool found = false;
    QString name, sampleType, range;
};
// The definition of a code for an age in days: long name, sample type and the
// range of the sex ("F", "M", else female low to male high) as "low - high".
// A test row laid from the definition read for its code: its name, sample
// type and range.
CumulativeRow definedRow(const QString& code, const RowDefinition& d);
// The definitions of codes, read together: each code's (keyed by
// db::boundKey) is the first by print priority whose band holds the age.
using RowDefinitionRead = QHash<QString, RowDefinition> (*)(const QStringList& codes, int ageDays, QChar sexLetter,
                                                            int site);
// The test rows of the codes, each laid from the definition `read` gives for
// the patient's age today (ageToday) and sex.
QList<CumulativeRow> definedRows(const QStringList& codes, const CumulativeKey& p, RowDefinitionRead read);
QHash<QString, RowDefinition> endRowDefinitions(const QStringList& codes, int ageDays, QChar sexLetter, int site);
// The patient's age today in days (7300 without a date of birth), as the test
// rows of the collection fills take it.
int ageToday(const CumulativeKey& p);

// Fills the cells of the endocrinology grid: rows are laid (their codes set).
void fillEndResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                    const HighLowColours& colours);

// The blood gas samples: one per sample and result run time, matched on the
// chart (unless ignored or blank) or on name and date of birth.
QList<CumulativeSample> bgaSamples(const CumulativeKey& p, int limit);
// Each sample's codes with the first letter of their sample type ("S" when
// blank), by print priority, of the definitions of the site's hospital; all
// samples read together.
QHash<qint64, QList<QPair<QString, QString>>> bgaEntriesOf(const QList<qint64>& sampleIds, int site);
// The definition of each entry (code and sample-type letter), in the entries' order, read together.
QList<RowDefinition> bgaRowDefinitions(const QList<QPair<QString, QString>>& entries, int ageDays, QChar sexLetter,
                                       int site);
void fillBgaResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group);

// ---- immunology ----

// The patient's immunology samples, newest first (no date range).
QList<CumulativeSample> immSamples(const CumulativeKey& p, int limit);
// One row per test and sample type the patient ever had, by print priority,
// long name, code and sample type, with the range of the band holding the
// patient's age today (9131 days without a date of birth); a test without
// such a band is laid without range.
QList<CumulativeRow> immTestRows(const CumulativeKey& p);
// The cells: each sample's results by code and sample type, flagged at the
// patient's age at that sample; every user sees unvalidated results, marked
// " NV"; high and low in the user's colours.
void fillImmResults(CumulativeGrid& grid, const CumulativeKey& p, const HighLowColours& colours);
// Removes the test rows without any result in the shown samples.
void removeEmptyRows(CumulativeGrid& grid);
// The printed short name of each code (the working site's definitions, a
// definition in use first; "???" for a code without one), all in one read.
QHash<QString, QString> immShortNames(const QStringList& codes);

// The paraprotein and immunoglobulin codes of the options IMMPROT ... IMMIGMP
// (an unset option adds nothing), in option order.
QStringList paraproteinCodes();
// The samples holding one of the codes and run after 01/May/2005, matched on
// the chart or on name and date of birth, newest first.
QList<CumulativeSample> paraSamples(const CumulativeKey& p, const QStringList& codes, int limit);
// Each sample's codes among those, of the definitions of the site's hospital;
// all samples read together.
QHash<qint64, QStringList> paraCodesOf(const QList<qint64>& sampleIds, const QStringList& codes, int site);
// The codes ordered by print priority (each once); a code without a
// definition drops out.
QStringList changeListOrder(const QStringList& codes, int site);
// Short name, sample type and, when the definition prints it (PrnRR), the range.
QHash<QString, RowDefinition> paraRowDefinitions(const QStringList& codes, int ageDays, QChar sexLetter, int site);
void fillParaResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                     const HighLowColours& colours);

// ---- the members of the family ----

// How a member's hidden test list matches: the entry's form and the row of a match.
enum class ListMatch {
    None,           // no list (biochemistry)
    Code,           // entry = code
    CodeIgnoreCase, // entry = code, any case
    Name,           // entry = analyte name
    CodeAndUnits,   // entry = code + " " + units; a row by the code before the first blank
    CodeAndType,    // entry = code + " " + sample-type letter; matched on the entry less its last two characters
};
enum class UnvalidatedRule {
    ManagersAndUsers, // others see "NV" in the cell
    Everyone,         // shown to everyone (marked where the member marks)
    NotSecretarys,    // not to Secretarys, and to nobody while option CUMSHOW is on
    NotSecretarysOrLookUp,
};
// What each history screen does differently from the frame.
struct CumulativeMember {
    const char* screen;
    const char* caption;
    const char* startCount;        // cmbResultCount's starting text
    bool dateRange;                // has dtFrom/dtTo
    bool rangeResetOnActivation;   // back to today - WARDVAL days at every activation
    bool chartNumberBox;           // has "Ignore chart number"
    bool checksDateOrder;          // the refresh refuses From after To
    bool plotCombosRefuseTyping;
    int firstSampleColumn;
    int dateRow;                   // the grid row holding the sample dates
    int firstTestRow;
    ListMatch list;
    int listRowOffset;             // row of list entry i: i + offset
    UnvalidatedRule unvalidated;
    const char* exportTitle;       // "" when the member has no export
};
// The member of that screen name; null for any other.
const CumulativeMember* cumulativeMember(const QString& screen);
// Whether a user of the group sees unvalidated results on the member.
bool seesUnvalidated(const CumulativeMember& m, const QString& group);
// The hidden list: whether an entry matches the text (false for an empty
// list), and the grid row of the entry matching the key (0 when none).
bool InList(const CumulativeMember& m, const QStringList& entries, const QString& text);
int GetRow(const CumulativeMember& m, const QStringList& entries, const QString& key);

// ---- chart ----

struct ChartPosition {
    int x = 0;
    int y = 0;
    float value = 0;
    QString date; // "dd/mmm/yyyy"; empty for a day without a point
    QString qualifier; // "<" or ">" of a result drawn at its number, shown by the tip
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

// A sample column as the chart reads it: its sample date, the number of the
// charted row's cell (none: no point) and the cell's text for the tip.
struct ChartColumn {
    QDate date;
    std::optional<double> number;
    QString text;
    ChartColumn() = default;
    ChartColumn(const QDate& d, std::optional<double> n, const QString& cell) : date(d), number(n), text(cell) {}
    // A column read from a shown cell alone: its number as chartNumber reads it.
    ChartColumn(const QDate& d, const QString& cell) : date(d), number(chartNumber(cell)), text(cell) {}
};
// The point table of the columns (newest first) between two plot dates in a
// box of the given size in twips. Each value is placed at its own sample's
// date; a column without a number is no point. A span of `minDays` days or
// less draws nothing (0: only an empty or reversed span).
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
