/*
 * Reads a site's negative-result wordings with their places, writes a new order back, and carries
 * the user's order over to a list that has changed meanwhile. The raw values from the read are the
 * expected values of each write, so the save must be given the list the screen was filled from.
 * Retaking pairs wordings by folded code and name, saving by the exact name; both use each stored
 * row once, so equal wordings pair up in turn.
 */
#include "microbatch/NegativeResultOrder.h"
#include "db/GuardedWrite.h"
#include "db/Transaction.h"
#include "microbatch/Organisms.h"

namespace qv {

// COALESCE lets an empty site find rows holding NULL there; the raw site is kept, so the save can
// tell the two apart.
QList<ReadNegativeResult> ReadNegativeResults(const QString& site)
{
    QList<ReadNegativeResult> out;
    for (const db::Row& r : db::rows(0,
                                     "SELECT Code, Name, Site, ListOrder FROM Organisms WHERE GroupName = ? AND "
                                     "COALESCE(Site, '') = ? ORDER BY COALESCE(ListOrder, 0), Name",
                                     {NegativeResultsGroup, site}))
        out.append({r["Code"].value(), r["Name"].value(), r["Site"].value(), r["ListOrder"].value()});
    return out;
}

namespace NegativeResultOrderFile {
// A wording as the database compares its code and name.
QString identity(const QVariant& code, const QVariant& name)
{
    // The line break keeps code and name apart: "A" with "BC" is not "AB" with "C".
    return code.toString().trimmed().toCaseFolded() + QLatin1Char('\n') + name.toString().trimmed().toCaseFolded();
}
} // namespace NegativeResultOrderFile

QList<ReadNegativeResult> RetakeNegativeResultOrder(const QList<ReadNegativeResult>& read,
                                                    const QList<QStringList>& shown,
                                                    const QList<ReadNegativeResult>& now)
{
    using NegativeResultOrderFile::identity;
    QStringList readIds, shownIds;
    for (const ReadNegativeResult& r : read)
        readIds.append(identity(r.code, r.name));
    for (const QStringList& s : shown)
        shownIds.append(identity(s.value(0), s.value(1)));
    if (shownIds == readIds)
        return now;
    // Shown C, A, B over A, C, D stored now gives C, A, D: B has left and D follows.
    QList<bool> placed(now.size(), false);
    QList<ReadNegativeResult> out;
    for (const QString& id : shownIds)
        for (int j = 0; j < now.size(); ++j)
            if (!placed[j] && identity(now[j].code, now[j].name) == id) {
                placed[j] = true;
                out.append(now[j]);
                break;
            }
    for (int j = 0; j < now.size(); ++j)
        if (!placed[j])
            out.append(now[j]);
    return out;
}

void SaveNegativeResultOrder(const QList<ReadNegativeResult>& read, const QStringList& names)
{
    QStringList readNames;
    for (const ReadNegativeResult& r : read)
        readNames.append(r.name.toString());
    // An unchanged order writes nothing, even where the stored numbers have gaps.
    if (readNames == names)
        return;
    QList<bool> used(read.size(), false);
    QList<db::RowEdit> edits;
    for (int place = 1; place <= names.size(); ++place) {
        // With A, B, C read at places 1, 2, 3 and given as B, A, C, B gets 1 and A gets 2; C
        // already holds 3 and is not written.
        for (int i = 0; i < read.size(); ++i) {
            if (used[i] || read[i].name.toString() != names[place - 1])
                continue;
            // Marked even when no write is needed, so a second wording of the same name takes the
            // next row read.
            used[i] = true;
            if (read[i].listOrder.isNull() || read[i].listOrder.toInt() != place) {
                db::RowEdit e;
                e.table = QStringLiteral("Organisms");
                e.key = {{QStringLiteral("GroupName"), NegativeResultsGroup}};
                // A wording stored without a site (or code) is found as one
                // still holding nothing there.
                const std::pair<const char*, QVariant> found[] = {
                    {"Site", read[i].site}, {"Code", read[i].code}, {"Name", read[i].name}};
                for (const auto& [column, value] : found)
                    (value.isNull() ? e.unchanged : e.key).append({QString::fromLatin1(column), value});
                e.set(QStringLiteral("ListOrder"), read[i].listOrder, place);
                edits.append(e);
            }
            break;
        }
    }
    db::saveEdits(db::Cnxn(0), edits);
}

} // namespace qv
