/*
 * Reads one named result of a sample into a plain record, which stays empty when the sample text
 * is no number or no row matches.
 */
#include "results/GenericResults.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"

namespace qv {

GenericResult LoadGenericResult(const QString& SampleID, const QString& TestName)
{
    GenericResult g;
    trap(QStringLiteral("GenericResults"), QStringLiteral("LoadGenericResult"), [&] {
        bool ok = false;
        // The sample arrives as text but is looked up as a number: " 123 " finds sample 123, while
        // "12a" ends here without a query.
        const qint64 id = SampleID.trimmed().toLongLong(&ok);
        if (!ok)
            return;
        const QList<db::Row> rows = db::rows(
            0, QStringLiteral("SELECT * FROM GenericResults WHERE SampleID = ? AND TestName = ?"), {id, TestName});
        if (rows.isEmpty())
            return;
        // Only the first row is used, relying on one row per sample and test.
        const db::Row& r = rows.first();
        g.SampleID = r["SampleID"].toString();
        g.TestName = r["TestName"].toString();
        g.Result = r["Result"].toString();
        g.UserName = r["UserName"].toString();
        g.HealthLink = r["HealthLink"].toString();
        g.TestDateTime = r["TestDateTime"].toString();
        g.DateTimeOfRecord = r["DateTimeOfRecord"].toString();
        g.Valid = r["Valid"].toBool();
        g.Printed = r["Printed"].toBool();
    });
    return g;
}

} // namespace qv
