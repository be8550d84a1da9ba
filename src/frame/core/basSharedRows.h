#pragma once
// The raising forms of three of basShared's writes on a sample's shared rows
// (ReleaseMicro, RemoveReport, UpdateConsultantList), on a named site, for a
// caller whose own transaction must not stand without them (the consultant's
// release). They raise on a failure instead of logging it.
#include <QString>

namespace qv {

// Sets the microbiology release state and the release time (the server's) on
// the sample's Demographics row.
void ReleaseMicroRow(qint64 SampleID, long ReleaseState, int site = 0);
// Deletes the sample's stored pages of the department letter: Which 1 from
// Reports, 0 from UnauthorisedReports; any other does nothing.
void RemoveReportRows(int site, qint64 SampleID, const QString& Dept, int Which);
// Puts the sample on the consultant list with the department, status, user
// and acknowledgements given: its one row is added, or rewritten when there.
void UpdateConsultantListRow(qint64 SampleID, const QString& Department, long Status, long Ack, long ConAck,
                             const QString& user, int site = 0);

} // namespace qv
