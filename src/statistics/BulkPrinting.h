#pragma once
// Reports queued in bulk for the outside printing program: a range of sample
// numbers of one department (or a period's urines), and the microbiology
// batch of validated urine and faeces samples. Reads the result tables, the
// microbiology tables and PrintValidLog; writes PrintPending rows through the
// print queue and, before a general department's report is queued again, sets
// Printed back to 0 on the sample's rows that are already valid (never
// validating anything here).
#include "statistics/Periods.h"
#include <QList>
#include <QString>
#include <optional>

namespace qv::statistics {

// As the range screen's option buttons number them.
enum class RangeDept { Haematology, Biochemistry, Coagulation, Endocrinology, Immunology, Urine, Faeces };
// Which samples of a range qualify.
enum class RangeSelection { ValidNotPrinted, Valid, All };

constexpr int RangeLimit = 50;    // more samples than this are refused
constexpr int RangeQuestion = 20; // more numbers than this are asked about

struct RangeNumbers {
    int count = 0;   // samples found; 0 leaves both numbers empty
    qint64 from = 0; // as shown: urine and faeces less MICROOFFSET
    qint64 to = 0;
};

// The first and last numbers of the department's samples of the period (by
// their run day; urine and faeces by the sample's run day, with a valid,
// unprinted section in the log) that meet the selection.
RangeNumbers FillToAndFrom(RangeDept d, RangeSelection s, const Period& p);
// A run's samples, as typed (urine and faeces less MICROOFFSET), lowest
// first: those it queues and those it passes over, by why.
struct RangeRun {
    QList<qint64> queue;
    QList<qint64> notQualifying;  // in the range, but not meeting the selection
    QList<qint64> withConsultant; // microbiology reports still held for the consultant
};

// The urines of the period that the range print queues: a valid, unprinted
// report section; one read. A urine still with the consultant is passed over.
RangeRun UrineRun(const Period& p);
// A sample number typed as an end of a range: digits only, blanks around them
// allowed; nothing for any other text ("abc", "-3", "1.5", an empty box).
std::optional<qint64> RangeNumber(const QString& typed);
// The samples that exist between two numbers (as typed), in one read of the
// department's table, each judged by all its rows as the range's own list
// (FillToAndFrom) selects them: "Valid, not Printed" wants a result with Valid
// 1 and Printed 0 or empty, "Valid" a result with Valid 1, "All" a row; faeces
// a valid, unprinted section in the log, and not still with the consultant.
RangeRun RangeSamples(RangeDept d, RangeSelection s, qint64 from, qint64 to);
// Queues the number's report in one transaction: haematology as it stands;
// biochemistry, coagulation, endocrinology and immunology with their valid
// rows set not printed (a row not printed yet is not written again), their
// ranges frozen with the request; urine and faeces as "N" on a print row
// without a print action (a consultant's render or release is never taken
// over), unless the report is with the consultant by then: false, and nothing
// is written. Raises on a failure (nothing is written then).
bool QueueRangeSample(RangeDept d, qint64 number);

// A run that ended at a sample whose report could not be queued (a table held
// by another workstation, the connection lost): that sample, and how many of
// the run (it included) were not queued.
struct RangeFailure {
    qint64 sample = 0;
    int notQueued = 0;
};

// What a run did, for the user at its end: how many were queued, and the
// samples passed over with why ("3 reports queued.", "Skipped, still with the
// consultant: 41"). A stopped run says how far it went; a failed one says, in
// one sentence, at which sample it stopped, how many were queued and how many
// were not ("Sample 105 could not be queued, so printing stopped: 3 reports
// were queued and 5 were not.").
QString RangeRunSummary(RangeDept d, RangeSelection s, const RangeRun& run, int queued, bool stopped,
                        const std::optional<RangeFailure>& failed = std::nullopt);

// ---- the microbiology batch

enum class BatchKind { Urine, Faeces };
enum class BatchFilter { DateValidated, DateRequested };

struct BatchRow {
    qint64 typed = 0;     // less MICROOFFSET
    bool printed = false; // the log's Printed (empty as 0)
};

// The validated samples of the days from start to end (both whole): urines by
// their "U" section, faeces once for each validated section; by the section's
// validation time or by the request's record time; lowest first.
QList<BatchRow> ReadBatchList(BatchKind k, BatchFilter f, const QDate& start, const QDate& end);
// Queues each number's microbiology report ("N") on a print row of its own
// (a pending row without a print action is reused; a fax row, a consultant's
// render "SaveTemp" and a release are left alone), with the sample's ward,
// clinician and GP (empty without a Demographics row), the user, no forced
// printer and the workstation's time; one transaction per sample. A sample
// with the consultant when its turn comes is passed over. Raises on a failure; the samples
// before it stay queued, and `run` holds them (a sample enters `queue` once
// its report is queued), so the caller can say how far the run went.
void QueueBatchPrints(const QList<qint64>& typed, const QString& user, RangeRun& run);
// The stored numbers of those samples whose report is still with the
// consultant (their consultant-list status 0 or empty); a read per 500.
QList<qint64> HeldForConsultant(const QList<qint64>& stored);

} // namespace qv::statistics
