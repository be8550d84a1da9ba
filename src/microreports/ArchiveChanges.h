#pragma once
// The older archive of a microbiology or semen sample: the `...Arc` tables,
// `ArcDemographics` and `CommentsArc`, each row a copy of a row as it was
// before a change, with when and by whom. This system only reads them. The
// writers put who first entered the data and every change, newest first,
// into a report writer, as the archive viewer shows and prints them.
// Every function raises on a failed read; what was written stays.
#include "microreports/ChangeHistory.h"

namespace qv {

enum class ArchiveDepartment { Micro, Semen };

// MICROOFFSET or SEMENOFFSET.
double ArchiveOffset(ArchiveDepartment dept);

// The twelve options of the archive viewer (captions as the audit viewer's),
// for a stored number, in one read: red where the archive table has rows of
// the sample, black where only the current table has. "Micro" offers every
// option but "Semen"; "Semen" offers "Semen", and "Demographics" only where
// `ArcDemographics` has rows.
QList<HistoryOptionState> ArchiveOptionStates(qint64 stored, ArchiveDepartment dept);

// "Original Entry by " and the user (two line breaks after), from the archive
// table's oldest row when the option is red, else from the current table; the
// generic results of several users give "Multiple original entries :- " and
// their names. Nothing when the read finds no row, or for "Urine", which opens
// the audit viewer instead. `procedure` names the read for the error log.
void WriteEnteredBy(ReportWriter& w, int option, HistoryOptionState state, qint64 stored);
QString EnteredByProcedure(int option, HistoryOptionState state);

// The change lines of one option: every archive row newest first, headed by
// its time ("dd/MM/yy HH:mm:ss"), with one line per field that differs from
// the next newer version: the label, " changed from ", the old value in red,
// " to ", the newer value in blue, " by ", the user in green.
void DoFaeces(ReportWriter& w, qint64 stored);
void DoSiteDetails(ReportWriter& w, qint64 stored);
void DoUrine(ReportWriter& w, qint64 stored);
void DoGeneric(ReportWriter& w, qint64 stored);
void DoIsolates(ReportWriter& w, qint64 stored);
void DoSensitivities(ReportWriter& w, qint64 stored);
void DoUrineRequests(ReportWriter& w, qint64 stored);
void DoFaecalRequests(ReportWriter& w, qint64 stored);
void DoIdent(ReportWriter& w, qint64 stored);
void DoDemographics(ReportWriter& w, qint64 stored);
void DoComments(ReportWriter& w, qint64 stored);
void DoSemen(ReportWriter& w, qint64 stored);
void DoGenericSemen(ReportWriter& w, qint64 stored);

// The writers an option runs, by the names the error log knows, in order
// ("Semen" runs DoSemen, then DoGenericSemen); none for "Urine".
struct ArchiveWriter {
    const char* name;
    void (*write)(ReportWriter&, qint64);
};
QList<ArchiveWriter> ArchiveWritersOf(int option);

// A sensitivity result as the archive lines read it.
QString DecodeRSI(const QString& rsi);

} // namespace qv
