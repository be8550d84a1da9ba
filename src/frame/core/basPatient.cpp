/*
 * Finds a patient by chart number or by A and E number in two tables, PatientIFs and Demographics,
 * and answers with the fresher row. Both finders trim the number, refuse one that is too wide
 * before any query, read the newest row of each table and turn the winner into a FoundPatient.
 * They judge freshness differently: whole minutes with ties going to the sample for a chart, whole
 * clock hours with ties going to the feed for an A and E number. Errors are not trapped here, so a
 * failed read reaches the caller.
 */
#include "frame/core/basPatient.h"
#include "frame/core/TextWidths.h"
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/core/basShared.h"

namespace qv {

namespace {

namespace baspatient {
const QString kModule = QStringLiteral("basPatient");
} // namespace baspatient

QString dateText(const db::Field& f)
{
    if (f.isNull())
        return {};
    const QDateTime d = f.toDateTime();
    return d.isValid() ? Format(d.date(), QStringLiteral("dd/mm/yyyy")) : QString();
}

// Drops the seconds, so 10:15:02 and 10:15:59 compare as equal.
QDateTime toMinute(const QDateTime& d)
{
    return QDateTime(d.date(), QTime(d.time().hour(), d.time().minute()));
}

// Cuts to the clock hour, which is not the same as an hour's difference: 10:59 and 11:01 differ,
// 10:01 and 10:59 do not.
QDateTime toHour(const QDateTime& d)
{
    return QDateTime(d.date(), QTime(d.time().hour(), 0));
}

// The feed's newest row of a chart or A and E number (column from code).
std::optional<db::Row> newestFeedRow(const QString& column, const QString& value)
{
    // A placeholder cannot stand for a column, so the name is joined into the SQL; the callers
    // here pass only fixed names. NULLS LAST keeps an undated row from beating a dated one.
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM PatientIFs WHERE ") + column
                                              + QStringLiteral(" = ? ORDER BY DateTimeAmended DESC NULLS LAST LIMIT 1"),
                                       {value});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

// The latest sample of a chart or A and E number (newest run date).
std::optional<db::Row> latestSampleRow(const QString& column, const QString& value)
{
    // SampleID settles ties: of samples 1001 and 1007 with the same run date, 1007 is taken.
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE ") + column
                        + QStringLiteral(" = ? ORDER BY RunDate DESC NULLS LAST, SampleID DESC LIMIT 1"),
                 {value});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

FoundPatient fromFeed(const db::Row& r)
{
    FoundPatient p;
    p.source = FoundPatient::Source::Feed;
    p.Chart = r["Chart"].trimmed();
    p.AandE = r["AandE"].trimmed();
    p.PatName = r["PatName"].trimmed();
    p.Sex = r["Sex"].trimmed();
    p.DoB = dateText(r["Dob"]);
    p.Addr0 = r["Address0"].trimmed();
    p.Addr1 = r["Address1"].trimmed();
    p.Ward = r["Ward"].trimmed();
    p.Clinician = r["Clinician"].trimmed();
    p.Entity = r["Entity"].trimmed();
    return p;
}

FoundPatient fromSample(const db::Row& r)
{
    FoundPatient p;
    p.source = FoundPatient::Source::Sample;
    p.SampleID = r["SampleID"].toLongLong();
    p.Chart = r["Chart"].trimmed();
    p.AandE = r["AandE"].trimmed();
    p.PatName = r["PatName"].trimmed();
    p.Sex = r["Sex"].trimmed();
    p.DoB = dateText(r["DoB"]);
    p.Age = r["Age"].trimmed();
    p.Addr0 = r["Addr0"].trimmed();
    p.Addr1 = r["Addr1"].trimmed();
    p.Ward = r["Ward"].trimmed();
    p.Clinician = r["Clinician"].trimmed();
    p.GP = r["GP"].trimmed();
    // An empty flag leaves the optional unset, so "not recorded" stays distinct from a recorded
    // false.
    if (!r["RooH"].isEmpty())
        p.RooH = r["RooH"].toBool();
    return p;
}

} // namespace

bool EnableiPMSChartOption()
{
    const QString t = GetOptionSetting(QStringLiteral("EnableiPMSChart"), QStringLiteral("0")).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Checked before CDbl, so a setting such as "maybe" raises an error instead of silently
    // counting as on or off.
    if (!IsNumeric(t))
        fail(QStringLiteral("Type mismatch"));
    return CDbl(t) != 0;
}

// A caller has two things to test: whether there is a value at all, then whether its source is
// None, because a full search that finds nobody still returns a value.
std::optional<FoundPatient> FindPatientByChart(const QString& chart, bool feedOnly)
{
    const QString c = chart.trimmed();
    if (!FitsWidth(c, ChartWidth))
        return std::nullopt;
    const std::optional<db::Row> feed = newestFeedRow(QStringLiteral("Chart"), c);
    if (feedOnly) {
        if (!feed)
            return std::nullopt;
        return fromFeed(*feed);
    }
    const std::optional<db::Row> sample = latestSampleRow(QStringLiteral("Chart"), c);
    if (feed && sample) {
        // The feed wins when its last amendment lies in a later minute than the
        // creation of the chart's newest sample row (none recorded: 1900).
        const db::Field created =
            db::scalar(0, QStringLiteral("SELECT MAX(RecordDateTime) FROM Demographics WHERE Chart = ?"), {c});
        // This time is the newest over all the chart's samples, which need not belong to the row
        // chosen by run date.
        const QDateTime sampleTime =
            created.isNull() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : created.toDateTime();
        const db::Field amended = (*feed)["DateTimeAmended"];
        // With a sample created at 10:15:40, an amendment at 10:15:55 leaves the sample as winner
        // and one at 10:16:01 gives the feed. A feed row without an amendment time loses.
        FoundPatient p = !amended.isNull() && toMinute(sampleTime) < toMinute(amended.toDateTime())
                             ? fromFeed(*feed)
                             : fromSample(*sample);
        p.bothKnown = true;
        return p;
    }
    if (feed)
        return fromFeed(*feed);
    if (sample)
        return fromSample(*sample);
    return FoundPatient{};
}

// Newest here means the highest SampleID, not the latest run date. The chart is compared as
// passed, so any trimming is the caller's.
QString HospitalOfChart(const QString& chart)
{
    if (!FitsWidth(chart, ChartWidth))
        return {};
    return db::scalar(0,
                      QStringLiteral("SELECT Hospital FROM Demographics WHERE Chart = ? AND Hospital <> '' "
                                     "ORDER BY SampleID DESC LIMIT 1"),
                      {chart})
        .trimmed();
}

FoundPatient FindPatientByAandE(const QString& aande)
{
    const QString a = aande.trimmed();
    if (!FitsWidth(a, AandEWidth))
        return {};
    const std::optional<db::Row> feed = newestFeedRow(QStringLiteral("AandE"), a);
    const std::optional<db::Row> sample = latestSampleRow(QStringLiteral("AandE"), a);
    if (feed && sample) {
        const db::Field saved = (*sample)["DateTimeDemographics"];
        const db::Field amended = (*feed)["DateTimeAmended"];
        // The sample needs both times to win. Amended 09:59 and saved 10:01 gives the sample (hour
        // 9 before 10); amended 10:01 and saved 10:59 gives the feed.
        FoundPatient p = !saved.isNull() && !amended.isNull() && toHour(amended.toDateTime()) < toHour(saved.toDateTime())
                             ? fromSample(*sample)
                             : fromFeed(*feed);
        p.bothKnown = true;
        return p;
    }
    if (feed)
        return fromFeed(*feed);
    if (sample)
        return fromSample(*sample);
    return FoundPatient{};
}

} // namespace qv
