#pragma once
// The haematology daily summaries: every haematology result row run on a day
// with its main counts, and the day's samples with a blood film requested and
// their film comment, filtered by validation state. Reads HaemResults (the one
// wide row per sample), Demographics and the haematology comment in
// Observations; block validation writes `Valid` and the user on
// Demographics and HaemResults, copying each haematology row into
// ArcHaemResults before it changes; un-validation clears `Valid` and
// `HealthLink` so the results service sends the row again. Unvalidated reports
// are queued as "K" rows of the print queue.
//
// Also the daily summary printout's words and row layouts, shared with the
// coagulation and blood gas summaries.
#include "db/Sql.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

// ---- Sort By (all daily summaries) ----

enum class SummarySort { RunNumber = 0, Name = 1, Clinician = 2, Chart = 3 };

// The grid column a sort order sorts on in the haematology summaries: "Lab #",
// "Name", "Clinician", "Chart".
int haemSortColumn(SummarySort sort);
// The printout's words for the order: "Lab Run Number", "Patient Name",
// "Clinician", "Chart".
QString sortedByText(SummarySort sort);

// ---- the lists ----

// The blood film list's validation filter (`v(0)` to `v(3)`).
enum class FilmView { ValidNotPrinted = 0, Valid = 1, All = 2, NotValid = 3 };

QStringList haemSummaryHeadings();
QStringList filmSummaryHeadings();

// Column of the film comment on the blood film list.
constexpr int FilmCommentColumn = 7;

// What a list showed of a sample, as read: the haematology row's columns the
// list shows with its `Valid` and `Operator`, and on the blood film list the
// haematology comment. A block action writes the row only while it still
// holds them, so what is validated (or un-validated) is what was listed.
struct HaemListed {
    db::Values row;                  // HaemResults columns as read
    std::optional<QVariant> comment; // the film list's comment as read (null: none)
};
// By sample number. Every daily summary of the day's results keeps one.
using HaemListing = QHash<qint64, HaemListed>;
// What the coagulation and blood gas summaries listed of each sample: its
// result rows as read (the columns the list shows, as stored, with `Valid`),
// so that a validation validates only what the user saw. By sample number.
using SummaryListing = QHash<qint64, QStringList>;

// The haematology summary of a day: one row of cells (as haemSummaryHeadings)
// per HaemResults row whose RunDateTime lies on the day, by sample (the screen
// sorts them by its Sort By choice). A sample without a Demographics row
// is listed with empty patient cells. Counts are shown through their display
// patterns ("#0.0", "0.00", "###"), so a zero MCV shows as an empty cell.
// One statement. Raises on a database failure. `listed`, when given,
// receives each listed sample's row as read.
QList<QStringList> readHaemSummary(const QDate& day, HaemListing* listed = nullptr);

// The blood film list of a day: the HaemResults rows of the day with `cFilm`
// set, narrowed by the view (an empty flag reads as 0), with the sample's
// haematology comment; by sample. One statement. Raises on failure.
QList<QStringList> readFilmSummary(const QDate& day, FilmView view, HaemListing* listed = nullptr);

// ---- block actions ----
// Each takes the sample numbers of a block as the grid shows them and what the
// list read of them; a text that is no sample number (an empty list's blank
// row) is passed over without a statement, and a haematology row the list did
// not show is never written. Samples are done in the order given, each in its
// own transaction committed at once, so a failure leaves the samples before
// it done and raises. A sample whose haematology row no longer holds what was
// listed (a count, the comment, its validation or operator changed at another
// workstation since, or the row deleted) raises db::ChangedElsewhere, with
// `Valid` as the lock taken when the row was validated meanwhile, and nothing
// of that sample is written. What a block action writes onto a listed row is
// kept in the listing once committed: the list's own validation is what it
// loaded, so a second action on the same rows holds what this one wrote.

// "Validate Selected Rows" on the haematology summary: the sample's
// Demographics row not yet valid gets `Valid` 1 and `UserName` = userName; its
// HaemResults row listed not valid is copied into ArcHaemResults, then gets
// `Valid` 1 and `Operator` = userCode. Rows listed valid keep their user.
void validateHaemSummary(const QStringList& samples, HaemListing& listed, const QString& userName,
                         const QString& userCode);

// "Validate Selected Rows" on the blood film list: the sample's Demographics
// row gets `Valid` 1 and `Operator` = userCode whatever its state; its listed
// HaemResults row is copied into ArcHaemResults and gets `Valid` 1 and
// `Operator` = userCode, even when it was listed valid already.
void validateFilms(const QStringList& samples, HaemListing& listed, const QString& userCode);

// "Unvalidate Selected Rows": the sample's listed HaemResults row is copied
// into ArcHaemResults and gets `Valid` 0, `HealthLink` 0 and `Operator` =
// userCode. Demographics is not changed. The caller has checked the user's
// password.
void unvalidateFilms(const QStringList& samples, HaemListing& listed, const QString& userCode);

// One sample of "&Print Unvalidated" with the sources the list shows.
struct UnvalidatedRequest {
    QString sample;
    QString ward;
    QString gp;
    QString clinician;
};

// Queues an unvalidated report ("K") per sample: the sample's pending "K" print
// row is reused, else one is added; `Initiator` is the user's code, the
// sources as given; the request time is not written. One transaction: a
// failure queues none of the block and raises.
void queueUnvalidatedReports(const QList<UnvalidatedRequest>& requests, const QString& userCode);

// ---- the daily summary printout ----

// "Haematology - Summary " and the listed day.
QString haemSummaryTitle(const QDate& listedDay);

// The printed lines of one haematology summary row (row 0 the heading):
// sample 1, chart 10, date of birth 20, name 34 (19 characters), clinician 55
// (19 and two blanks), GP 77, then WBC, RBC, Hgb, MCV, Pla, ESR from 84 seven
// columns apart, Film 126 and IM 133, six characters each, so a row ends
// within a landscape page at 10 pt; "Retic" is not printed. A text longer than
// its room moves the fields after it right: the row stays one line.
QStringList haemSummaryLines(const QStringList& cells);

// The printed lines of one blood film row: the first six fields as the
// haematology summary, the ward at 84 (12 characters) and the comment from 97
// to the end of the line.
QStringList filmSummaryLines(const QStringList& cells);

} // namespace qv::review
