#pragma once
// The read-only view of a case's stored report, opened from the patient
// search, and its reprint through the print queue.
#include "histology/CaseNumbers.h"
#include "results/PrintQueue.h"
#include <QString>

namespace qv {

// Who may read a report that is not yet validated.
bool MayReadUnvalidated(const QString& group);

struct ReportView {
    bool found = false;        // the case's Demographics row
    QString Clinician, GP, Address, Age, Sex, SampleDate, RunDate, RecDate;
    bool validated = false;
    bool shown = false;        // the report text is shown (the access rule allows it)
    QString nature;
    QString report;            // "Not Validated" when the rule hides it
    QString validDate;         // "" when none is shown
    QString validatedBy;       // "Validated by " and the validator, for a validated report
};

// The report of a case (stored number with the department offset, case year)
// as the user of the given group may see it. A cytology number of 0 loads nothing.
ReportView LoadReportView(CaseDept d, qint64 stored, const QString& year, const QString& group);

// A reprint request: the department's letter, the user, the forced printer,
// the shown clinician and GP, the copies, pTime the workstation's second (a
// second request of the case within it overwrites the first). The copies are
// kept as the option HistologyCopies, in the same transaction, over the
// option as the screen read it (`copiesRead`, GetOptionSetting with an empty
// default): one stored at another workstation meanwhile raises
// db::ChangedElsewhere, and nothing is queued.
QueuedRequest QueueReportReprint(CaseDept d, qint64 stored, const QString& year, const QString& clinician,
                                 const QString& gp, const QString& printer, int copies, const QString& copiesRead);

} // namespace qv
