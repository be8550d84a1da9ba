#pragma once
// Freezing the reference ranges of chemistry results (biochemistry,
// immunology, endocrinology, blood gas): a result row that has no frozen range
// yet (DefIndex empty or 0) is pointed at the row of <Prefix>DefIndex that holds
// the six limits it is shown with now, so that a later edit of the test
// definitions no longer changes what was validated or sent out.
//
// The range shown is the one BIEResults::Load shows for a result without a
// frozen range: the definition of the result's code, sample type and category
// (biochemistry and blood gas: the empty category; immunology and
// endocrinology: the category given, else the sample's own, "Default" when it
// has none) whose age band holds the patient's age at the run date, the read
// site's definition where two sites' rows hold the band, the limits of the
// patient's sex (the female low and male high pair for any other sex). Nothing
// is frozen for a sample without a date of birth or a sex. A result already
// frozen keeps its range.
//
// Every road that validates such a result or queues its department's report
// freezes inside its own transaction: the entry screen's saves and
// validations, every print, fax and re-print request (QueuePrintRequest, by the
// request's letter), block validation, the blood gas daily summary, the batch
// entries and the calculated results.
#include "db/Dialect.h"
#include "db/Sql.h"
#include "results/ResultSupport.h"
#include <QList>
#include <QString>

namespace qv::results {

// Freezes the ranges of the given samples' results of the department that
// have none, on the site's connection: two statements a few hundred samples,
// whatever the number of results (the range rows not stored yet are added,
// then the results point at the lowest equal row). An equal range row is
// shared; range rows are only ever added. Raises.
void FreezeShownRanges(Chemistry dept, const QList<qint64>& samples, int site = 0, const QString& category = {});

// The two statements of the freeze of a few hundred samples on an engine, with
// their values: the range rows added, then the results pointed at them (the
// benchmark's bare side sends the same).
struct FreezeStatements {
    QString addRanges;
    db::Params addValues;
    QString pointResults;
    db::Params pointValues;
};
FreezeStatements FreezeShownRangesSql(Chemistry dept, const db::Dialect& d, const QList<qint64>& samples,
                                      const QString& siteName, const QString& category = {});

// The departments whose frozen ranges a report of this print letter shows:
// "B", the combined fax "M" and the biochemistry series reports ("S", "R",
// "T") biochemistry; "E" endocrinology; "I", "J", "W" immunology; "Q" blood
// gas; "G" (blood gas routine, glucose tolerance) blood gas and biochemistry.
// None for any other letter.
QList<Chemistry> FrozenDepartmentsOfLetter(const QString& letter);

} // namespace qv::results
