#pragma once
// The order of a site's negative-result wordings as the screen read it, and
// its save over what was read: only the wordings whose place changed are
// written, each over its ListOrder as read, in one transaction; a wording
// changed or deleted at another workstation meanwhile refuses the whole save
// (db::ChangedElsewhere), so a new order never lands on rows it was not made
// from.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

struct ReadNegativeResult {
    QVariant code, name, site, listOrder; // as stored
};

// The site's wordings in ListOrder, as stored (the rows LoadNegativeResults lists).
QList<ReadNegativeResult> ReadNegativeResults(const QString& site);

// The wordings take the places of `names` (1 for the first): nothing is
// written when the names stand in the order read; else each wording whose
// number differs from its place gets its place.
void SaveNegativeResultOrder(const QList<ReadNegativeResult>& read, const QStringList& names);

// After an order refused because another workstation changed the site's list
// meanwhile: the wordings stored now (`now`, as ReadNegativeResults reads
// them) in the order the user gave the wordings read (`shown`: code and name
// of each, as shown). A wording still stored with its code and name keeps the
// user's place; one stored no more leaves; wordings stored meanwhile follow at
// the end. Shown in the order read (no new order), the stored order stands.
QList<ReadNegativeResult> RetakeNegativeResultOrder(const QList<ReadNegativeResult>& read,
                                                    const QList<QStringList>& shown,
                                                    const QList<ReadNegativeResult>& now);

} // namespace qv
