#pragma once
// The general laboratory's samples still not validated, not printed, or
// neither, for one discipline and a period, and their reports queued in one
// action. The reads touch the discipline's result table (from a fixed list),
// its test definitions and Demographics; the queueing writes PrintPending rows
// and the first print times of Demographics, never a result's Valid or Printed
// (the printing program sets Printed once the report is out).
#include "statistics/Periods.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::statistics {

// As the screen's option buttons list them.
enum class ListDiscipline { Biochemistry, Haematology, Coagulation, External, Endocrinology, Immunology, BloodGas };

enum class ListState { NotValidated, NotPrinted, NeitherValidatedNorPrinted };

// "Biochemistry", "Haematology", ... as the option buttons read.
QString ListDisciplineCaption(ListDiscipline d);
// Referred tests are listed only while not validated: they carry no printed flag.
bool ListStateAllowed(ListDiscipline d, ListState s);

struct ListedSample {
    QString SampleID;
    QString PatName;
    QString Chart;
    QString GP;
    QString Ward;
    QString Clinician;
    // The grid's six cells in column order.
    QStringList cells() const;
};

// One row per sample with a result of the discipline in the state, run (for
// referred tests: returned) on a day of the period, both days whole; results
// of tests not printable on the report are left out. Ordered by sample.
// External with another state than "Not validated" raises.
QList<ListedSample> ReadNotValidatedPrinted(ListDiscipline d, ListState s, const Period& p);

// The print queue's letter of the discipline: "J" for immunology when option
// REALIMM is set, "X" for referred tests.
QString ListQueueLetter(ListDiscipline d, bool realImm);

// Queues the report of each listed sample (an empty or unreadable number is
// passed over): per sample, in one transaction, the department's first print
// time (where still empty) and a print request of the letter with the user as
// initiator, the row's ward, clinician and GP, no forced printer and the
// server's time; a pending print row of that letter is reused, a fax row is
// left alone. A failure raises; the samples before it stay queued. Returns
// the number of samples queued.
int QueueListedSamples(ListDiscipline d, const QList<ListedSample>& rows, const QString& user);

// "Total samples : n", or empty when fewer than one sample is listed.
QString ListTotalCaption(int samples);
// The printed line of a grid row: number 10, name 30, chart 10, GP 20, ward
// 20, each followed by "|", then the clinician in 20.
QString ListPrintLine(const QStringList& cells);
// The widths of a printed list's columns: those above, a number or chart
// longer than its column widening it for the whole list, so that none is cut
// and the bars stay in line; the names are cut to their columns.
QList<int> ListPrintWidths(const QList<QStringList>& rows);
QString ListPrintLine(const QStringList& cells, const QList<int>& widths);

} // namespace qv::statistics
