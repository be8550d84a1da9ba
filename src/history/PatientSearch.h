#pragma once
// The patient search: a patient's earlier samples (Historic, table
// Demographics) or the hospital's patient feed (Download, table PatientIFs),
// by name, chart number, date of birth, or name with a date of birth, on the
// working site or on every connected site. Each earlier sample carries, per
// department, whether it holds results (red) and a comment ("C"), read from
// the site the row was found on. Also the correction of a patient's chart
// number on every sample of that name and date of birth.
//
// Nothing here is stored: the rows are read afresh at every search.
#include "frame/core/TextWidths.h"
#include "frame/core/basText.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv::history {

enum class SearchSource { Download = 0, Historic = 1 };
enum class SearchFor { Name = 0, Chart = 1, DoB = 2, NameDoB = 3 };
enum class NameMatch { Exact = 0, Leading = 1, Trailing = 2 };

struct SearchCriteria {
    SearchSource source = SearchSource::Historic;
    SearchFor searchFor = SearchFor::Name;
    bool soundex = false;
    NameMatch how = NameMatch::Leading;
    QString text;             // a name, a chart number or a date of birth
    QString dob;              // the date of birth of a name and date of birth search
    int dobWindowYears = 0;   // years either side of dob; 0 the exact day
    QString records = QStringLiteral("20"); // the most rows read from each site
    bool otherSites = false;  // every connected site, not only the working one
};

// The department columns of an earlier sample, in grid order.
enum Department { DeptBio, DeptHaem, DeptCoag, DeptEnd, DeptImm, DeptBga, DeptExt, DeptQuillon,
                  DeptMicro, DeptSemen, DeptHisto, DeptCyto, DepartmentCount };

struct DepartmentMark {
    bool red = false;     // the department holds results for the sample
    bool comment = false; // the sample has a comment of the department
    bool marked() const { return red || comment; }
};

// One earlier sample, as the grid shows it.
struct HistoricRow {
    int site = 0;
    QString siteName;
    qint64 sampleID = 0;   // as stored, offsets included
    QString sampleDate;    // "dd/mm/yy"
    QString runNumber;     // the number as the laboratory knows it
    QString aandE;
    QString chart;         // as shown: another site's numeric chart carries its initial
    QString storedChart;
    QString name;          // proper-cased
    QString dob;           // "dd/mm/yyyy"
    QString age;
    QString sex;
    QString addr0, addr1, ward, clinician, gp;
    QString hospital;      // the Hospital column of the sample
    QString samp;          // the stored number of a microbiology, histology or cytology sample
    QString year;          // the case year of a histology or cytology sample
    std::array<DepartmentMark, DepartmentCount> marks{};
};

// One patient of the patient feed.
struct DownloadRow {
    int site = 0;
    QString siteName;
    QString chart, name, dob, sex, addr0, addr1, ward, clinician;
};

struct SearchOutcome {
    QString refusal;            // a message when nothing was searched
    QString refusalTitle;
    QList<HistoricRow> historic;
    QList<DownloadRow> download;
    QStringList failedSites;    // sites whose search failed (logged), the others were searched
    bool noPreviousDetails = true;
};

inline const QString InvalidCriteriaMessage = QStringLiteral("Invalid Search Criteria!");

// The longest text the search box takes (a name, a chart number or a date):
// the width of the names the laboratory stores. A longer text can match no
// patient and would hold every site's server while it is compared.
inline constexpr int SearchTextWidth = PatNameWidth;

// The message refusing a search text, or "" when it may be searched: "%" and
// "_" anywhere, a lone apostrophe, and a text longer than SearchTextWidth are
// refused.
QString SearchTextRefusal(const QString& text);

// The condition of a search with its bound values; nullopt when a date of
// birth is needed and is not a date.
std::optional<SqlCondition> SearchCondition(const SearchCriteria& c);

// The number of rows each site may return: the number the records text
// begins with; 20, the screen's own count, for a text that begins with no
// number of 1 or more.
int RecordsLimit(const QString& records);

// Runs the search on the working site, or on every open site in site order.
// A site whose search fails is logged and named in failedSites and gives no
// rows; the other sites are still searched.
SearchOutcome RunSearch(const SearchCriteria& c);

// The department marks and shown numbers of earlier samples, each found on a
// site: its comments and results are read from that site, for all the rows of
// a site together.
void MarkDepartments(QList<HistoricRow>& rows);

// The names that can carry a sound (the code soundex gives; "" for a name
// without letters), as ranges of PatName that do not overlap, each a condition
// with its bound values: a name beginning with an ASCII letter carries the
// sound of that letter only, so the ranges leave out the names filed under
// another letter in the case-folding order of the name column, and hold every
// name that begins otherwise (a blank, an apostrophe, a digit, an accented
// letter...). Used on SQLite, where nothing indexes the sound and the name
// index serves instead.
QList<SqlCondition> SoundInitialRanges(const QString& sound);

// ---- chart number correction ----

// Users who may look but not change: LookUp and HistoLookUp.
bool MayChangeChart(const QString& memberOf);
// The samples of that name and date of birth on the site.
int ChartSampleCount(int site, const QString& name, const QDate& dob);
// Gives every sample of that name and date of birth on the site the new chart
// number, in one transaction; returns how many changed. A blank chart number
// changes nothing.
int ChangeChart(int site, const QString& name, const QDate& dob, const QString& newChart);

// ---- copy into an entry screen ----

// What "Copy to Edit" writes into an entry screen; an unset value leaves the
// screen's box as it is.
struct CopiedPatient {
    std::optional<QString> aandE;
    std::optional<QString> chart;
    QString name;
    QString dob;
    std::optional<QString> sex;
    QString addr0, addr1;
    std::optional<QString> ward, gp, clinician;
};
// From an earlier sample: the chart only while option EnableiPMSChart is 0;
// the sex "M" as "Male", "F" as "Female", a blank one from the forename when
// that look-up finds it; ward, GP and clinician only with option DEMOSHOW (a
// blank ward with a GP becomes "GP").
CopiedPatient CopyFromHistoric(const HistoricRow& row);
// From the patient feed: the chart always, the sex as stored; ward and
// clinician with option DEMOSHOW.
CopiedPatient CopyFromDownload(const DownloadRow& row);

} // namespace qv::history
