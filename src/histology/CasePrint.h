#pragma once
// Print requests of a histology or cytology case. The printing program (not
// ours) composes the report from a PrintPending row of letter "P" (histology)
// or "Y" (cytology); the case screen stores the case and queues the row in one
// go, so a request never names a report that was not stored.
#include "histology/CaseStore.h"
#include "results/PrintQueue.h"
#include <optional>

namespace qv {

// The copies box: a whole number from 1 to 9, else nothing (a request with
// another count is refused before anything is stored).
std::optional<int> CopiesFromText(const QString& typed);
inline const QString BadCopiesMessage = QStringLiteral("The number of copies must be from 1 to 9.");
// One step of the copies arrows, kept between 1 and 9 (a text that is not a
// number counts as 0).
QString StepCopies(const QString& typed, bool up);

// The letter of the department's report.
QString CasePrintLetter(CaseDept d);

struct CasePrintRequest {
    RequestSources sources;
    QString printer;      // the forced printer, empty for the automatic choice
    int copies = 1;
    QString user;         // the initiator
};

// In one transaction: the save (demographics and the department's report, as
// the screen hands it over), then the request row of the case's letter, stored
// number and year, pTime the workstation's second. A second request of the
// same case within that second overwrites the first. Raises on a failure;
// nothing is stored then.
QueuedRequest QueueCasePrint(const CaseSave& save, const CasePrintRequest& r);

} // namespace qv
