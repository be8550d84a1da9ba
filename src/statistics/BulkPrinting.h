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
// The urines of the period that the range print queues, as typed (less
// MICROOFFSET), lowest first.
QList<qint64> UrineSamplesToPrint(const Period& p);
// The samples between two numbers (as typed) meeting the selection (faeces:
// every sample of the range).
qint64 CountRangeSamples(RangeDept d, RangeSelection s, qint64 from, qint64 to);
// Whether the number's sample is queued, judged on its first row (earliest
// run, then code): "Valid, not Printed" wants Valid set and Printed not 1
// (faeces: a valid, unprinted section), "Valid" any Valid but 0, "All" a row.
bool RangeSampleQualifies(RangeDept d, RangeSelection s, qint64 number);
// Queues the number's report: haematology as it stands; biochemistry,
// coagulation, endocrinology and immunology with their valid rows set not
// printed in the same transaction; urine and faeces as "N". Raises on a
// failure of a general department (nothing is written then).
void QueueRangeSample(RangeDept d, qint64 number);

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
// (reused when pending; a fax row is left alone), with the sample's ward,
// clinician and GP (empty without a Demographics row), the user, no forced
// printer and the workstation's time; one transaction per sample. Raises on a
// failure; the samples before it stay queued. Returns the number queued.
int QueueBatchPrints(const QList<qint64>& typed, const QString& user);

} // namespace qv::statistics
