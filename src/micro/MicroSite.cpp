#include "micro/MicroSite.h"
#include "db/Sql.h"

namespace qv::micro {

namespace MicroSiteFile {

QStringList fourSlots(const QStringList& antibiotics)
{
    QStringList abSlots = antibiotics.mid(0, CurrentAntibioticSlots);
    while (abSlots.size() < CurrentAntibioticSlots)
        abSlots.append(QString());
    return abSlots;
}

} // namespace MicroSiteFile

std::optional<MicroSiteRecord> LoadMicroSiteDetails(qint64 storedId)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT Site, SiteDetails, UserName, PCA0, PCA1, PCA2, PCA3 FROM MicroSiteDetails "
                                   "WHERE SampleID = ?"),
                 {storedId});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    MicroSiteRecord rec;
    rec.Site = r["Site"].trimmed();
    rec.SiteDetails = r["SiteDetails"].toString();
    rec.UserName = r["UserName"].toString();
    for (int i = 0; i < CurrentAntibioticSlots; ++i) {
        const QString ab = r[QStringLiteral("PCA%1").arg(i)].toString();
        if (!ab.isEmpty())
            rec.antibiotics.append(ab);
    }
    return rec;
}

bool SaveMicroSiteDetails(qint64 storedId, const QString& typedSite, const QString& typedDetails,
                          const QStringList& antibiotics, const QString& user)
{
    // Texts are stored trimmed, so they are compared trimmed.
    const QString site = typedSite.trimmed();
    const QString details = typedDetails.trimmed();
    QStringList abSlots = MicroSiteFile::fourSlots(antibiotics);
    for (QString& s : abSlots)
        s = s.trimmed();
    const QList<db::Row> rows = db::rows(
        0, QStringLiteral("SELECT Site, SiteDetails, PCA0, PCA1, PCA2, PCA3 FROM MicroSiteDetails WHERE SampleID = ?"),
        {storedId});
    if (rows.isEmpty()) {
        if (QString(site + details + abSlots.join(QString())).trimmed().isEmpty())
            return false;
    } else {
        const db::Row& r = rows.first();
        bool differs = r["Site"].toString() != site || r["SiteDetails"].toString() != details;
        for (int i = 0; i < CurrentAntibioticSlots; ++i)
            differs = differs || r[QStringLiteral("PCA%1").arg(i)].toString() != abSlots[i];
        if (!differs)
            return false;
    }
    db::upsert(db::Cnxn(0), QStringLiteral("MicroSiteDetails"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), storedId},
                {QStringLiteral("Site"), site},
                {QStringLiteral("SiteDetails"), details},
                {QStringLiteral("UserName"), user},
                {QStringLiteral("PCA0"), abSlots[0]},
                {QStringLiteral("PCA1"), abSlots[1]},
                {QStringLiteral("PCA2"), abSlots[2]},
                {QStringLiteral("PCA3"), abSlots[3]}});
    return true;
}

QStringList MicroSites()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = 'SI' "
                                                       "ORDER BY COALESCE(ListOrder, 0), Text")))
        out.append(r[0].toString());
    return out;
}

bool IsKnownSite(const QString& typed)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM Lists WHERE ListType = 'SI' AND (Text = ? OR Code = ?)"),
                      {typed, typed});
}

std::optional<qint64> FindSampleOfSite(const QString& site, SiteStep step, qint64 currentStoredId)
{
    QString sql;
    db::Params params{site};
    switch (step) {
    case SiteStep::Latest:
        sql = QStringLiteral("SELECT MAX(SampleID) FROM MicroSiteDetails WHERE Site = ?");
        break;
    case SiteStep::Previous:
        sql = QStringLiteral("SELECT MAX(SampleID) FROM MicroSiteDetails WHERE Site = ? AND SampleID < ?");
        params.append(currentStoredId);
        break;
    case SiteStep::Next:
        sql = QStringLiteral("SELECT MIN(SampleID) FROM MicroSiteDetails WHERE Site = ? AND SampleID > ?");
        params.append(currentStoredId);
        break;
    }
    const db::Field f = db::scalar(0, sql, params);
    if (f.isNull())
        return std::nullopt;
    return f.toLongLong();
}

} // namespace qv::micro
