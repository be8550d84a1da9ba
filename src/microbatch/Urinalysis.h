#pragma once
// The urinalysis analyser's results as the laboratory works them: the work
// list of urine samples that need microscopy, and the choice of a repeat run
// as a sample's result.
//
// The analyser's interface program writes `IQ200` (one row per sample and
// parameter) and `IQ200Repeats` (further runs, `Counter` telling their rows
// apart); this system only marks `IQ200.WorkListPrinted` and moves a repeat
// run into `IQ200`. Sample numbers here are stored ones, with the
// microbiology offset.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// ---- the work list

// The option that names the wards whose samples always go on the work list:
// names separated by "|", each compared exactly (same case, no trimming).
inline constexpr const char* IQ200WorkListWardsOption = "IQ200WORKLISTWARDS";
// The wards of the option; an empty or absent option gives the five wards the
// laboratory has always listed.
QStringList IQ200WorkListWards();

enum class WorkListShow { New, Previous, All };

// One analyser row of a candidate sample.
struct IQ200Count {
    QString ShortName;
    QString Result;
};

// A candidate sample: its analyser rows with the patient's details.
struct IQ200Candidate {
    qint64 SampleID = 0;       // stored
    QList<IQ200Count> counts;
    QDateTime firstRun;        // the earliest DateTimeOfRecord of its rows
    QString age;               // whole years at firstRun; empty without a date of birth
    bool pregnant = false;
    QString ward;
};

enum class WorkListing { NotListed, WithoutCounts, WithCounts };

// The number a result begins with: the text up to its first blank (when the
// blank is not its first character), else the whole text; false when that is
// no number ("[none]", "<5").
bool IQ200LeadingNumber(const QString& result, double* value);
// Whether and how the sample goes on the work list: with its counts for a
// listed ward, a child (below 16; no age counts as a child), a pregnancy or a
// count above its limit ("WBC" any case above 25, "BACT" above 2, "PC" above
// 8500, those two spelt exactly); without them when it has such a count at or
// below its limit; else not at all.
WorkListing IQ200Listing(const IQ200Candidate& sample, const QStringList& wards);

// One analyser row of a listed sample as the list read it (each value as
// the driver gave it): the table has no row identity, so these values are
// what tells the rows shown from rows the analyser stored since.
struct IQ200RowRead {
    QVariant TestCode, ShortName, Result, DateTimeOfRecord;
};

// One line of the work list, its cells as shown.
struct IQ200WorkListLine {
    qint64 SampleID = 0;       // stored, for the mark
    QString sampleNumber;      // without the offset
    QString runDate;           // dd/mm/yyyy
    QString WBC, BACT, PC;     // empty for a sample listed without its counts
    QString age;
    QString pregnant;          // "Yes" or "No"
    QString ward;
    QList<IQ200RowRead> rowsRead; // every analyser row of the sample read for the line
    QStringList cells() const { return {sampleNumber, runDate, WBC, BACT, PC, age, pregnant, ward}; }
};

// The validated samples with an analyser row recorded from `from` to the end
// of the minute `to`, new (not yet on a printed work list), previous or all,
// that the listing rule puts on the list, by sample number. Two statements
// whatever the number of samples: the option and the rows.
QList<IQ200WorkListLine> LoadIQ200WorkList(const QDateTime& from, const QDateTime& to, WorkListShow show);
// Marks the analyser rows the lines were read with as printed on a work list,
// in one transaction (one statement a sample): a failure marks none. A row
// the analyser added or changed since the list was read holds other values
// and stays new, so its sample comes on the next new work list.
void MarkIQ200WorkListed(const QList<IQ200WorkListLine>& lines);

// ---- repeat runs

// One repeat row as the repeat viewer shows it.
struct IQ200RepeatRow {
    QString TestCode;
    QString LongName;
    QString Result;
    QDateTime DateTimeOfRecord;
    qint64 Counter = 0;
    // Column 3 of the viewer: rows of one run agree to the minute.
    QString runText() const;
};

// The sample's repeat rows that hold a result (not "[none]"), by time, counter
// and code.
QList<IQ200RepeatRow> LoadIQ200Repeats(qint64 stored);
// Whether the sample's urine results are closed to a copy: validated, or
// locked with the urine tab's lock button.
bool UrineResultsClosed(qint64 stored);
// Makes the run of the rows shown (their counters) the sample's main results:
// its `IQ200` rows are deleted, the repeat rows of those counters copied into
// `IQ200` as they are and taken out of `IQ200Repeats`, all in one
// transaction, so that a failure leaves the main results as they were.
// Refused with db::ChangedElsewhere before anything is written when the
// urine results were validated or locked meanwhile (the lock taken), or when
// the run's rows are no longer stored as shown (copied or deleted at another
// workstation: the main results would go with nothing in their place).
void CopyIQ200RepeatRun(qint64 stored, const QList<IQ200RepeatRow>& shown);
// Deletes the repeat runs listed (every row of their counters); a run stored
// since the list was read stays.
void DeleteIQ200Repeats(qint64 stored, const QList<IQ200RepeatRow>& shown);

} // namespace qv
