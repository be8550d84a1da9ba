/*
 * Finds which kind of number was typed by trying it against four columns of PatientIFs, and reads
 * one patient once the kind is known. FindFeedKinds gathers the matches, single() on its result
 * gives a kind when there is no doubt, and that kind can be passed to ReadFeedPatient. Both
 * queries put the column name into the SQL text from a fixed set and bind the typed number as a
 * parameter.
 */
#include "histology/CaseFeed.h"
#include "db/Sql.h"
#include "frame/core/Format.h"

namespace qv {

namespace {

QString column(FeedKind k)
{
    switch (k) {
    case FeedKind::Chart: return QStringLiteral("Chart");
    case FeedKind::NOPAS: return QStringLiteral("NOPAS");
    case FeedKind::MRN: return QStringLiteral("Mrn");
    case FeedKind::AandE: return QStringLiteral("AandE");
    }
    return QStringLiteral("Chart");
}

QString dobText(const db::Field& f)
{
    return f.isNull() ? QString() : Format(f.toDateTime(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

std::optional<FeedKind> FeedKindMatches::single() const
{
    // Rows are counted, not kinds: two rows under Chart, or one row holding the number as both
    // Chart and Mrn, make 2 and so no answer.
    if (rows != 1)
        return std::nullopt;
    for (int k = 1; k <= 4; ++k)
        if (kind[size_t(k)].matched)
            return FeedKind(k);
    return std::nullopt;
}

FeedKindMatches FindFeedKinds(const QString& number)
{
    FeedKindMatches m;
    if (number.trimmed().isEmpty())
        return m;
    for (int k = 1; k <= 4; ++k) {
        // Rows never amended sort first and the latest amended last, because the loop below
        // overwrites the match with each row and the last one stays.
        const QList<db::Row> found = db::rows(
            0,
            QStringLiteral("SELECT PatName, Dob, Address0, Address1 FROM PatientIFs WHERE %1 = ? "
                           "ORDER BY (DateTimeAmended IS NOT NULL), DateTimeAmended")
                .arg(column(FeedKind(k))),
            {number.trimmed()});
        for (const db::Row& r : found) {
            FeedKindMatch& match = m.kind[size_t(k)];
            match.matched = true;
            match.name = r["PatName"].toString();
            match.address = r["Address0"].toString() + QLatin1Char(' ') + r["Address1"].toString();
            match.dob = dobText(r["Dob"]);
            ++m.rows;
        }
    }
    return m;
}

std::optional<FeedPatient> ReadFeedPatient(FeedKind kind, const QString& number)
{
    // The reverse of the order in FindFeedKinds, so LIMIT 1 keeps the latest amended row; one
    // without an amendment date is taken only when no dated row matches.
    const QList<db::Row> rs = db::rows(0,
                                       QStringLiteral("SELECT * FROM PatientIFs WHERE %1 = ? "
                                                      "ORDER BY (DateTimeAmended IS NULL), DateTimeAmended DESC LIMIT 1")
                                           .arg(column(kind)),
                                       {number.trimmed()});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    FeedPatient p;
    // A row without a chart number is given its MRN instead.
    p.Chart = r["Chart"].trimmed().isEmpty() ? r["Mrn"].trimmed() : r["Chart"].trimmed();
    p.AandE = r["AandE"].trimmed();
    p.NOPAS = r["NOPAS"].trimmed();
    p.PatName = r["PatName"].trimmed();
    p.DoB = dobText(r["Dob"]);
    const QString sex = r["Sex"].trimmed().toUpper();
    p.Sex = sex == QLatin1String("M") ? QStringLiteral("Male") : sex == QLatin1String("F") ? QStringLiteral("Female") : QString();
    p.Addr0 = r["Address0"].trimmed();
    p.Addr1 = r["Address1"].trimmed();
    p.Ward = r["Ward"].trimmed();
    p.Clinician = r["Clinician"].trimmed();
    return p;
}

} // namespace qv
