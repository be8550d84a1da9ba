/*
 * Turns the joined rows of samples, specimen sites and isolates into one entry per sample, and
 * looks up the patient details of a single sample. The day count read from the options serves as
 * the reach of the list, and a sample number taken from the list leads to its patient. The folding
 * of rows into entries relies on the sort order of the query, so the two must be changed together.
 */
#include "history/MicroSiteHistory.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"

namespace qv::history {

int MicroSiteLookbackDays()
{
    // An option that is no number of days would list today's samples only,
    // which reads as "nothing earlier": the 90 days are kept instead.
    const QString days = GetOptionSetting(QStringLiteral("LookbackdaysforMicro"), QStringLiteral("90")).trimmed();
    // A fraction is cut off: "30.7" gives 30, while "-5" gives 90. Zero is kept and starts the
    // list at today's midnight.
    return IsNumeric(days) && CDbl(days) >= 0 ? int(CDbl(days)) : 90;
}

QList<MicroSiteSample> MicroSiteHistory(const QString& site, int lookbackDays, const QDate& today)
{
    // Starting at midnight takes in the whole first day: 90 days before 31/03/2024 is 01/01/2024
    // 00:00. No upper bound is set.
    const QDateTime from(today.addDays(-lookbackDays), QTime(0, 0));
    // One row per sample and isolate; the names are joined here, in the order
    // the isolates were numbered.
    const QList<db::Row> found = db::rows(
        0,
        QStringLiteral("SELECT d.SampleID, d.SampleDate, m.Site, i.OrganismName "
                       "FROM Demographics d "
                       "JOIN MicroSiteDetails m ON m.SampleID = d.SampleID "
                       "JOIN Isolates i ON i.SampleID = d.SampleID "
                       "WHERE d.SampleDate >= ? AND %1 "
                       "AND COALESCE(TRIM(i.OrganismName), '') <> '' "
                       "ORDER BY d.SampleDate DESC, d.SampleID DESC, i.IsolateNumber")
            .arg(db::Cnxn(0).dialect().likeCaseBlind(QStringLiteral("m.Site"))),
        {from, db::likeStarts(site)});

    QList<MicroSiteSample> out;
    for (const db::Row& r : found) {
        const qint64 id = r[QStringLiteral("SampleID")].toLongLong();
        const QString organism = r[QStringLiteral("OrganismName")].trimmed();
        // The sort keeps a sample's rows together, so looking at the last entry is enough. Rows 7
        // "E. coli", 7 "S. aureus", 6 "E. coli" give two entries, the first reading "E. coli, S.
        // aureus".
        if (!out.isEmpty() && out.last().sampleID == id) {
            out.last().organisms += QStringLiteral(", ") + organism;
            continue;
        }
        MicroSiteSample s;
        s.sampleID = id;
        const auto [date, time] = r[QStringLiteral("SampleDate")].toDateAndTime();
        s.sampleDate = Format(date, QStringLiteral("dd/mm/yyyy"));
        // Seconds don't count here: 00:00:30 is shown as a date alone.
        if (time.isValid() && (time.hour() != 0 || time.minute() != 0))
            s.sampleDate += QStringLiteral(" ") + Format(time, QStringLiteral("hh:mm"));
        s.site = r[QStringLiteral("Site")].toString();
        s.organisms = organism;
        out << s;
    }
    return out;
}

std::optional<MicroSitePatient> MicroSitePatientOf(qint64 sampleID)
{
    const QList<db::Row> found =
        db::rows(0, QStringLiteral("SELECT Chart, PatName, DoB, Sex FROM Demographics WHERE SampleID = ?"), {sampleID});
    if (found.isEmpty())
        return std::nullopt;
    const db::Row& r = found.first();
    MicroSitePatient p;
    p.chart = r[QStringLiteral("Chart")].toString();
    p.name = r[QStringLiteral("PatName")].toString();
    const QDate dob = r[QStringLiteral("DoB")].toDate();
    p.dob = dob.isValid() ? Format(dob, QStringLiteral("dd/mm/yyyy")) : QString();
    p.sex = r[QStringLiteral("Sex")].toString();
    return p;
}

} // namespace qv::history
