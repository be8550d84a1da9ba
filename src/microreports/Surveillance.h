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
    QStringList cells;                            // GeneralFixedColumns texts
    QMap<int, std::pair<QString, QString>> antibiotics; // first column of the code's pair -> (RSI, Result)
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
// The Totals row: the column sums of the rows.
OtherCountsRow OtherCountsTotals(const QList<OtherCountsRow>& rows);

// ---- the C & S counts grid ----

// The rows that collapse under the site group whose first row is `row`, given
// column 0 of every grid row: from row + 1 up to the row before the next
// non-empty site (or the last row). Empty (first > last) when `row` does not
// start a group or its group has no rows.
std::pair<int, int> SiteGroupRows(const QStringList& column0, int row);

} // namespace microreports
