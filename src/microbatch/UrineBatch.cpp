#include "microbatch/UrineBatch.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "micro/PrintValidLog.h"

namespace qv {

namespace UrineBatchFile {

const QString ResultsEmpty = QStringLiteral(
    "COALESCE(TRIM(u.WCC), '') = '' AND COALESCE(TRIM(u.RCC), '') = '' AND COALESCE(TRIM(u.Crystals), '') = '' AND "
    "COALESCE(TRIM(u.Casts), '') = '' AND COALESCE(TRIM(u.Misc0), '') = '' AND COALESCE(TRIM(u.Misc1), '') = '' AND "
    "COALESCE(TRIM(u.Misc2), '') = ''");

ColouredCell readColoured(const QString& stored)
{
    ColouredCell c = ColouredCell::parse(stored.trimmed());
    c.text = c.text.trimmed();
    return c;
}

QString storedColour(const StoredColour& c)
{
    return c.isEmpty() ? QStringLiteral("0") : c.text();
}

} // namespace UrineBatchFile

QList<UrineBatchRow> LoadUrineBatch(const BatchWindow& window, BatchSelection selection)
{
    const QString columns = QStringLiteral(
        "SELECT r.SampleID, u.WCC, u.RCC, u.Crystals, u.Casts, u.Misc0, u.Misc1, u.Misc2, COALESCE(p.Valid, 0) AS Valid ");
    const QString validJoin =
        QStringLiteral("LEFT JOIN PrintValidLog p ON p.SampleID = r.SampleID AND p.Department = 'U' ");
    const QString inWindow = QStringLiteral("r.DateTimeOfRecord >= ? AND r.DateTimeOfRecord < ? ");
    const QString sql =
        selection == BatchSelection::Unresulted
            ? columns + QStringLiteral("FROM UrineRequests r LEFT JOIN Urine u ON u.SampleID = r.SampleID ") +
                  validJoin + QStringLiteral("WHERE ") + inWindow + QStringLiteral("AND ") +
                  UrineBatchFile::ResultsEmpty + QStringLiteral(" ORDER BY r.SampleID")
            : columns + QStringLiteral("FROM Urine u JOIN UrineRequests r ON r.SampleID = u.SampleID ") + validJoin +
                  QStringLiteral("WHERE ") + inWindow + QStringLiteral("AND COALESCE(p.Valid, 0) = 0 AND NOT (") +
                  UrineBatchFile::ResultsEmpty + QStringLiteral(") ORDER BY r.SampleID");
    QList<UrineBatchRow> out;
    for (const db::Row& r : db::rows(0, sql, {window.from(), window.before()})) {
        UrineBatchRow row;
        row.sampleId = r[0].toLongLong();
        row.results.wcc = UrineBatchFile::readColoured(r[1].toString());
        row.results.rcc = UrineBatchFile::readColoured(r[2].toString());
        row.results.crystals = r[3].trimmed();
        row.results.casts = r[4].trimmed();
        for (int i = 0; i < 3; ++i)
            row.results.misc[size_t(i)] = r[5 + i].trimmed();
        row.validated = r[8].toBool();
        out.append(row);
    }
    return out;
}

QString StoredUrineColoured(const ColouredCell& cell)
{
    if (cell.text.trimmed().isEmpty())
        return QString();
    return cell.text + QLatin1Char('|') + UrineBatchFile::storedColour(cell.fore) + QLatin1Char('|') +
           UrineBatchFile::storedColour(cell.back);
}

bool SameUrineResults(const UrineMicroscopy& a, const UrineMicroscopy& b)
{
    auto plain = [](const QString& s) { return s.trimmed(); };
    return StoredUrineColoured(a.wcc) == StoredUrineColoured(b.wcc) &&
           StoredUrineColoured(a.rcc) == StoredUrineColoured(b.rcc) && plain(a.crystals) == plain(b.crystals) &&
           plain(a.casts) == plain(b.casts) && plain(a.misc[0]) == plain(b.misc[0]) &&
           plain(a.misc[1]) == plain(b.misc[1]) && plain(a.misc[2]) == plain(b.misc[2]);
}

void SaveUrineBatch(const QList<UrineBatchEdit>& edits, const QString& user, const QDateTime& now)
{
    db::Transaction t;
    for (const UrineBatchEdit& e : edits) {
        if (e.results) {
            const UrineMicroscopy& m = *e.results;
            auto plain = [](const QString& s) { return s.trimmed().isEmpty() ? QString() : s; };
            db::upsert(db::Cnxn(0), QStringLiteral("Urine"), {QStringLiteral("SampleID")},
                       {{QStringLiteral("SampleID"), e.sampleId},
                        {QStringLiteral("WCC"), StoredUrineColoured(m.wcc)},
                        {QStringLiteral("RCC"), StoredUrineColoured(m.rcc)},
                        {QStringLiteral("Crystals"), plain(m.crystals)},
                        {QStringLiteral("Casts"), plain(m.casts)},
                        {QStringLiteral("Misc0"), plain(m.misc[0])},
                        {QStringLiteral("Misc1"), plain(m.misc[1])},
                        {QStringLiteral("Misc2"), plain(m.misc[2])},
                        {QStringLiteral("UserName"), user}});
        }
        if (e.takeOut)
            db::exec(0, QStringLiteral("UPDATE UrineRequests SET DoNotDisplayInBatchEntry = 1 WHERE SampleID = ?"),
                     {e.sampleId});
        // A sample validated elsewhere since it was listed keeps who validated it.
        if (e.validate && !ValidStatus4MicroDept(e.sampleId, QStringLiteral("U")))
            UpdatePrintValidLog(e.sampleId, QStringLiteral("URINE"), LogSet, LogClear, user, now);
    }
    t.commit();
}

} // namespace qv
