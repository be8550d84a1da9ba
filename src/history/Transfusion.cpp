/*
 * Fetches one patient's transfusion details by chart number through the CnxnBB connection, copying
 * each column into a text field; an unknown chart gives an empty optional, not blank details.
 */
#include "history/Transfusion.h"
#include "db/Sql.h"
#include "frame/core/modNoConstant.h"

namespace qv::history {

std::optional<TransfusionDetails> TransfusionRecord(const QString& chart)
{
    const QList<db::Row> found = db::rows(
        CnxnBB(),
        QStringLiteral("SELECT Name, Procedure, conditions, fgroup, anti3reported, Comment, aidr "
                       "FROM PatientDetails WHERE PatNum = ?"),
        {chart});
    if (found.isEmpty())
        return std::nullopt;
    // Only the first row is used, should several carry the same PatNum.
    const db::Row& r = found.first();
    TransfusionDetails d;
    d.name = r[QStringLiteral("Name")].toString();
    d.procedure = r[QStringLiteral("Procedure")].toString();
    d.conditions = r[QStringLiteral("conditions")].toString();
    d.group = r[QStringLiteral("fgroup")].toString();
    d.antibodiesReported = r[QStringLiteral("anti3reported")].toString();
    d.comment = r[QStringLiteral("Comment")].toString();
    d.antibodyID = r[QStringLiteral("aidr")].toString();
    return d;
}

} // namespace qv::history
