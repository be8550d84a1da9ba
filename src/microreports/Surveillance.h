#pragma once
// The infection-surveillance search: a period's microbiology samples of the
// chosen specimen sites, listed one line per sample and organism group (the
// General and GP/Clinician tabs) and counted by site, age group and sex (the
// Other Counts tab). Widget-free: the surveillance screen paints what these
// give back. Reads Demographics, MicroSiteDetails, Isolates, Sensitivities,
// Urine, Faeces, CSFResults, GenericResults, Observations, PrintValidLog and
// the patient feed PatientIFs; writes nothing.
#include <QDate>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace microreports {

enum class SurveillanceResult { All = 0, Positive = 1, Negative = 2 };

// Which lines the General search copies into the GP/Clinician grid.
enum class SurveillanceCopy { None = -1, GP = 0, Clinician = 1, Ward = 2 };

// The specimen sites offered for a search: the in-use texts of list MicroSS in
// list order.
QStringList SurveillanceSites();

struct SurveillanceQuery {
    QStringList sites;       // the selected specimen sites, in list order
    QDate from, to;          // whole days, both included
    SurveillanceResult result = SurveillanceResult::All;
    bool fluCovid = false;   // every record on its own line
    SurveillanceCopy copy = SurveillanceCopy::None;
    QString ward;            // for SurveillanceCopy::Ward
};

// What one Start reads, once: the period's samples of the chosen sites with
// every column the tabs show, their isolates (the result type's filter
// applied) with their sensitivities, and their generic results. Each list and
// count below can be made from it instead of reading the period again; the
// forms without it read for themselves (the counts and the working grids only
// the rows they show, each in one statement).
struct SurveillanceRead;
std::shared_ptr<const SurveillanceRead> ReadSurveillance(const SurveillanceQuery& q);

// The General grid's fixed columns 0 to 69: heading and width in twips.
struct SurveillanceColumn {
    QString heading;
    int width;
};
const QList<SurveillanceColumn>& GeneralColumns();
constexpr int GeneralFixedColumns = 70;
// The grid's 200 columns leave room for 65 antibiotic pairs; more codes widen it.
constexpr int GeneralGridColumns = 200;
int GeneralColumnCount(int antibioticCodes);

struct SurveillanceLine {
    QStringList cells; // columns 0 to GeneralFixedColumns - 1, up to the last with a text
    // The antibiotic cells, each with its column, in column order: a code's
    // S/I/R in the first column of its pair, its result in the second (the
    // cells the grid keeps beside the line's texts).
    QList<std::pair<int, QString>> antibiotics;
    bool toGPClinician = false;
};

struct GeneralSearch {
    QStringList antibioticCodes; // in column order, each one pair of columns from column 70
    QList<SurveillanceLine> lines;
    int records = 0;             // records read (for the progress bar)
};

// The General search (nothing read when no site is chosen). MicroOffset is
// taken from the laboratory number shown.
GeneralSearch RunGeneralSearch(const SurveillanceQuery& q, double microOffset);
GeneralSearch RunGeneralSearch(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset);

// ---- Other Counts ----

// Whole years of age at the sample date, counted on the calendar (a patient on
// the morning of the 61st birthday is 61); -1 without a date of birth or when
// it falls after the sample date.
int WholeYearsOfAge(const QDate& dob, const QDate& on);
// '0-4', '5-14', '15-44', '45-60', '60+' or empty.
QString AgeGroup(const QDate& dob, const QDate& on);

// Columns 3 to 17 of the Other Counts grid.
inline constexpr int OtherCountColumns = 15;
const QStringList& OtherCountHeadings(); // the grid's 19 headings

struct OtherCountsRow {
    QString site, ageGroup, sex;
    std::array<qint64, OtherCountColumns> counts{};
    qint64 total() const;
};

// One row per site, age group and sex (ordered so), counting each sample once
// in each column where it has a value. Empty when no site is chosen.
QList<OtherCountsRow> OtherCounts(const SurveillanceQuery& q);
QList<OtherCountsRow> OtherCounts(const SurveillanceRead& read, const SurveillanceQuery& q);
// The Totals row: the column sums of the rows.
OtherCountsRow OtherCountsTotals(const QList<OtherCountsRow>& rows);

// ---- the C & S counts grid ----

// The rows that collapse under the site group whose first row is `row`, given
// column 0 of every grid row: from row + 1 up to the row before the next
// non-empty site (or the last row). Empty (first > last) when `row` does not
// start a group or its group has no rows.
std::pair<int, int> SiteGroupRows(const QStringList& column0, int row);

// ---- C & S counts: isolates by site, organism group, sex and age band ----

// The five age bands of the counts: whole years on the calendar at the sample
// date, as the headings and the Other Counts tab read them (under 5, 5 to 14,
// 15 to 44, 45 to 60, over 60: a patient of 60 is in "45 - 60" on both tabs);
// -1 without a date of birth or when it falls after the sample date.
int CountsAgeBand(const QDate& dob, const QDate& on);

// One line of the counts grid: "Male" then "Female" for each organism group.
struct IsolateCountLine {
    QString site;   // on the site's first line only
    QString group;  // on the group's "Male" line only
    bool male = true;
    std::array<int, 5> bands{};
    int total = 0;       // the line's five bands
    int groupTotal = -1; // the "Male" line: both lines of the group
    int siteTotal = -1;  // the site's first line: every group of the site
    // The grid's 11 texts; a band of 0 is an empty cell.
    QStringList cells() const;
};

// Isolate rows (not samples) of the period per chosen site, in the order the
// sites are chosen, and organism group (case-blind, alphabetical), "Positive"
// leaving out 'Negative Results' and "Negative" keeping only it. Patients
// without a date of birth or with a sex other than M or F count nowhere, but
// their group keeps its two lines; a site without isolates has no line. Empty
// when no site is chosen.
QList<IsolateCountLine> IsolateCounts(const SurveillanceQuery& q);
QList<IsolateCountLine> IsolateCounts(const SurveillanceRead& read, const SurveillanceQuery& q);

// ---- the working grids: isolate line list g and results list g3 ----

constexpr int IsolateListColumns = 10;
constexpr int ResultsListColumns = 198;
// The results list's antibiotic pairs: the code heads column k (26, 28, ...,
// 196), its result stands in k and its S/I/R in k + 1, under "S/I/R".
constexpr int FirstAntibioticPair = 26;
constexpr int LastAntibioticPair = 196;
const QStringList& ResultsListHeadings(); // 198 headings

// One isolate and antibiotic (or one isolate without sensitivities). A year
// holds 300,000, so a row keeps only its own cells beside lists it shares
// with the other rows of its isolate.
struct WorkingRow {
    // The 10 cells of g and cells 0 to 26 of g3 as the isolate has them, each
    // one list shared by the isolate's rows.
    QStringList isolateCells, resultCells;
    // The row's own cells, each with its column, where it has a text: in g
    // its result, antibiotic code and S/I/R (5 to 7), in g3 the code, result
    // and S/I/R (9 to 11).
    QList<std::pair<int, QString>> ownIsolateCells, ownResultCells;
    bool hasComments = false; // a scientist or consultant comment with text
    QString organism;
    // Cell `col` of g and of g3, and all their cells.
    const QString& isolateCell(int col) const;
    const QString& resultCell(int col) const;
    QStringList isolateLine() const;
    QStringList resultLine() const;
};

// The period's isolates of the chosen sites, sample date newest first.
QList<WorkingRow> WorkingIsolateRows(const SurveillanceQuery& q, double microOffset);
QList<WorkingRow> WorkingIsolateRows(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset);
// The faeces results (rota, adeno, crypto, giardia, GDH detail, toxin, PCR and
// its detail) of samples validated in section A, cells 0 to 26 of g3; nothing
// unless the result type is "All".
QList<QStringList> WorkingFaecesRows(const SurveillanceQuery& q, double microOffset);
QList<QStringList> WorkingFaecesRows(const SurveillanceRead& read, const SurveillanceQuery& q, double microOffset);
// Each organism name once, in the order first met.
QStringList FirstMetOrganisms(const QList<WorkingRow>& rows);

// What SortG3 needs of one data row of the results list.
struct SpreadRow {
    QString received, sampleDate, number, organism; // the group key
    QString code, result, rsi;
};
struct SpreadCell {
    int row; // index into the rows given
    int col;
    QString text;
};
struct AntibioticSpread {
    QList<SpreadCell> cells; // results and S/I/R written into the groups' first rows
    QList<bool> hidden;      // per row
};
// Groups the data rows by date received, sample date, laboratory number and
// organism, and writes each member's antibiotic result and S/I/R into the
// group's first row under the code's pair, claiming the next free pair (its
// heading) for a new code. Once a pair is claimed, the member rows after a
// group's first row are hidden, but for a row whose code found no free pair
// (it stays shown with its result). A row without a code spreads nothing.
AntibioticSpread SpreadAntibiotics(QStringList& headings, const QList<SpreadRow>& rows);
// The same over rows read where they stand (a filled grid's texts): text(j, f)
// is data row j's field f.
enum class SpreadField { Received, SampleDate, Number, Organism, Code, Result, Rsi };
// The results list's column of each field.
constexpr int ResultsListColumn(SpreadField f)
{
    constexpr int columnOf[] = {1, 0, 3, 17, 9, 10, 11}; // in SpreadField's order
    return columnOf[int(f)];
}
using SpreadText = std::function<const QString&(int row, SpreadField field)>;
AntibioticSpread SpreadAntibiotics(QStringList& headings, int rows, const SpreadText& text);
// The same, each result and S/I/R handed to `write` (data row, column, text)
// as it is found rather than kept; answers which rows are hidden.
using SpreadWrite = std::function<void(int row, int col, const QString& text)>;
QList<bool> SpreadAntibiotics(QStringList& headings, int rows, const SpreadText& text, const SpreadWrite& write);
// The same over the results list's data rows as a Start lays them: the
// isolates' working rows, then the faeces rows. The rows of one isolate share
// their key's texts, so they are grouped without reading them.
QList<bool> SpreadAntibiotics(QStringList& headings, const QList<WorkingRow>& isolates,
                              const QList<QStringList>& faeces, const SpreadWrite& write);
// The first column from `from` to `last` whose heading is empty; -1 when none.
int FirstEmptyHeading(const QStringList& headings, int from, int last);

// ---- grids that no run fills ----

// The results list filled from every text of list MicroSS (in use or not):
// the isolates with sensitivities recorded in the period, by site then newest
// first, as cells 0 to 12 (record date, number, chart, DoB, sex, GP, site,
// group, organism, qualifier, result, antibiotic, RSI). Nothing is read
// unless the result type is "All"; `sites` is empty when the list has none.
struct ListedSiteResults {
    QStringList sites;
    QList<QStringList> rows;
};
ListedSiteResults ResultsOfListedSites(const SurveillanceQuery& q, double microOffset);

// The per-sample count list g4: every sample of the period, whatever its site
// or department, one row each: number, name, sex, age, date, then counts of
// the faeces, urine and RedSub/RSV results. Empty unless the result type is
// "All".
const QStringList& SampleCountHeadings(); // 20 headings
QList<QStringList> SampleCounts(const SurveillanceQuery& q, double microOffset);

// The left position, in twips, of column `col` given every column's width;
// nothing for column 0 or a column with only hidden columns before it.
std::optional<int> RealColPos(const QList<int>& widths, int col);

// ---- what the screen's Start shows ----

// Every tab of one Start from one read of the period, made while its sample
// rows still come: each block of sample rows and each sample's isolates and
// generic results are let go of once its lines and rows are made, so a year's
// tabs take the memory its rows leave. Each list is what the form of its tab
// taking a read gives.
struct SurveillanceTabs {
    GeneralSearch general;
    QList<IsolateCountLine> counts;
    QList<WorkingRow> isolateRows;
    QList<QStringList> faecesRows;
    QList<OtherCountsRow> otherCounts;
};
SurveillanceTabs ReadSurveillanceTabs(const SurveillanceQuery& q, double microOffset);
// Whether a Start reads beside its sample rows and makes its tabs on threads
// of their own: by default when the program may run on more than one core (on
// one, the threads would only take turns with the read). The tabs are the same
// either way; a value given holds for every Start after it, none goes back to
// the default (tests).
void SetSurveillanceThreads(std::optional<bool> threads);

// ---- the comments view ----

// Its six tabs: "Demographic", "General", "Scientist", "Consultant", "CDiff",
// "CSFFluid", each showing the comment whose stored discipline is written
// exactly so ("MICROCDIFF" for C. difficile).
constexpr int CommentTabCount = 6;
const QStringList& CommentTabCaptions();
// The texts of the six tabs for the stored sample number; empty where none.
std::array<QString, CommentTabCount> SurveillanceComments(qint64 sampleId);

} // namespace microreports
