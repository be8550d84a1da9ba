/*
 * Finds glucose series in the database by run day or by patient name, reads one patient's set for
 * display and queues its report. The configured codes of the four points drive the searches: they
 * are bound into the SQL and matched again in memory to place a result at its point. The run-day
 * path groups joined rows into patients, then reads the chosen patient's day again and loads full
 * results to work out flags. The name path matches on name and run date alone and takes its
 * results straight from the joined rows. No state is kept between calls, so a set reflects the
 * database when it is read, not when its list was built.
 */
#include "review/GlucoseSeries.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "results/BIEResults.h"
#include "results/PrintQueue.h"
#include "results/basBiochemistry.h"
#include "review/Abnormals.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv::review {

namespace glucoseseries {

// "?, ?, ?" for n values.
QString marks(qsizetype n)
{
    // Zero gives an empty string and so an empty IN list, which is why callers deal with an empty
    // code list before using this.
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// The form in which names, charts and codes are compared here, so " Smith" and "SMITH" count as
// equal. The stored text itself is left as it is.
QString folded(const QString& s)
{
    return s.trimmed().toCaseFolded();
}

bool hasCode(const QStringList& codes, const QString& code)
{
    const QString c = folded(code);
    return std::any_of(codes.cbegin(), codes.cend(), [&](const QString& x) { return folded(x) == c; });
}

// A null field and an unreadable date both come back as no date, so patientOf falls back on the
// chart number in either case.
std::optional<QDate> dateOf(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    const QDate d = f.toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

GlucosePatient patientOf(const db::Row& r)
{
    GlucosePatient p;
    p.name = r["PatName"].toString();
    p.dob = dateOf(r["DoB"]);
    // The chart is filled only without a date of birth, so samples with the same name and date of
    // birth but different charts still group as one patient.
    if (!p.dob)
        p.chart = r["Chart"].trimmed();
    return p;
}

GlucoseDetails detailsOf(const db::Row& r)
{
    GlucoseDetails d;
    d.name = r["PatName"].toString();
    d.chart = r["Chart"].toString();
    const std::optional<QDate> dob = dateOf(r["DoB"]);
    d.dob = dob ? dob->toString(QStringLiteral("dd/MM/yyyy")) : QString();
    d.age = r["Age"].toString();
    d.sex = r["Sex"].toString();
    d.addr0 = r["Addr0"].toString();
    d.addr1 = r["Addr1"].toString();
    d.clinician = r["Clinician"].toString();
    d.ward = r["Ward"].toString();
    d.gp = r["GP"].toString();
    return d;
}

// The columns carry the prefix d, so a statement using this list must alias Demographics as d.
// detailsOf and patientOf read these columns by name, and one dropped here would be missing there.
const QString kDetails = QStringLiteral("d.SampleID, d.PatName, d.DoB, d.Chart, d.Age, d.Sex, d.Addr0, d.Addr1, "
                                        "d.Clinician, d.Ward, d.GP, d.SampleDate, d.TimeTaken, d.RunDate");

// The day's samples with a series result, one row per result, by sample.
QList<db::Row> seriesResultsOfDay(const QDate& day, const QStringList& codes)
{
    // The range is half open, from midnight of the day up to but not including the next midnight,
    // so a run date with a time of day still falls in it. The values must stay in the order of the
    // statement's question marks: the two dates, then the codes.
    db::Params params{QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
    for (const QString& c : codes)
        params << c;
    // Sorted here: an order by sample in the statement leads SQLite to walk every
    // sample by number instead of the day's through the run-date index.
    QList<db::Row> rows =
        db::rows(0,
                 QStringLiteral("SELECT %1, r.Code FROM Demographics d JOIN BioResults r ON r.SampleID = d.SampleID "
                                "WHERE d.RunDate >= ? AND d.RunDate < ? AND r.Code IN (%2)")
                     .arg(kDetails, marks(codes.size())),
                 params);
    // The numeric order matters to glucoseSetOfDay, which takes the first match for a point and so
    // gets the lowest sample number. Being stable, the sort leaves several results of one sample
    // in the order they were read.
    std::stable_sort(rows.begin(), rows.end(), [](const db::Row& a, const db::Row& b) {
        return a["SampleID"].toLongLong() < b["SampleID"].toLongLong();
    });
    return rows;
}

QString resultText(const QString& result)
{
    return Format(result, QStringLiteral("0.0"));
}

} // namespace glucoseseries

using namespace glucoseseries;

// A known date of birth never equals an unknown one. When both are known and equal the chart is
// ignored; when both are unknown the charts decide, and two blank charts count as equal.
bool GlucosePatient::operator==(const GlucosePatient& o) const
{
    if (folded(name) != folded(o.name) || dob != o.dob)
        return false;
    return dob || folded(chart) == folded(o.chart);
}

// The answer has four entries even when a point has no code set: its list is then empty, so an
// index still means the same point.
QList<QStringList> glucosePointCodes()
{
    const QString pairs[4][2] = {{BIOCODEFORFASTGLUCOSE(), BIOCODEFORFASTGLUCOSEP()},
                                 {BIOCODEFORGLUCOSE1(), BIOCODEFORGLUCOSE1P()},
                                 {BIOCODEFORGLUCOSE2(), BIOCODEFORGLUCOSE2P()},
                                 {BIOCODEFORGLUCOSE3(), BIOCODEFORGLUCOSE3P()}};
    QList<QStringList> out;
    for (const auto& pair : pairs) {
        QStringList codes;
        for (const QString& c : pair)
            if (!c.trimmed().isEmpty())
                codes << c.trimmed();
        out << codes;
    }
    return out;
}

QStringList glucoseSeriesCodes()
{
    QStringList all;
    for (const QStringList& point : glucosePointCodes())
        all += point;
    return all;
}

// Counts results per patient, keeps those with two or more, and sorts them by name and then date
// of birth.
QList<GlucosePatient> glucosePatientsOfDay(const QDate& day)
{
    const QStringList codes = glucoseSeriesCodes();
    if (codes.isEmpty())
        return {};
    QList<GlucosePatient> patients;
    // Runs parallel to patients: the count at an index belongs to the patient at that index, so
    // both lists must grow together.
    QList<int> results;
    for (const db::Row& r : seriesResultsOfDay(day, codes)) {
        const GlucosePatient p = patientOf(r);
        const auto at = std::find(patients.cbegin(), patients.cend(), p);
        if (at == patients.cend()) {
            patients << p;
            results << 1;
        } else {
            ++results[at - patients.cbegin()];
        }
    }
    QList<GlucosePatient> out;
    for (qsizetype i = 0; i < patients.size(); ++i)
        if (results[i] >= 2)
            out << patients[i];
    // A missing date of birth is compared as a null QDate, which sorts before every valid date, so
    // that patient comes ahead of namesakes with one.
    std::stable_sort(out.begin(), out.end(), [](const GlucosePatient& a, const GlucosePatient& b) {
        const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.dob.value_or(QDate()) < b.dob.value_or(QDate());
    });
    return out;
}

// Works in two steps: the joined rows decide which sample stands for each point, then the full
// results of those samples supply the rows shown.
GlucoseSet glucoseSetOfDay(const GlucosePatient& patient, const QDate& day)
{
    GlucoseSet set;
    const QStringList codes = glucoseSeriesCodes();
    if (codes.isEmpty())
        return set;
    QList<db::Row> mine;
    for (const db::Row& r : seriesResultsOfDay(day, codes))
        if (patientOf(r) == patient)
            mine << r;
    // Each point's first sample, then the results of those samples in one read.
    const QList<QStringList> points = glucosePointCodes();
    // Holds one pointer per point, null where the point has no sample. The pointers lead into
    // mine, which must not be changed from here on.
    QList<const db::Row*> chosen;
    QList<std::pair<qint64, QString>> samples;
    for (const QStringList& point : points) {
        const auto at = std::find_if(mine.cbegin(), mine.cend(),
                                     [&](const db::Row& r) { return hasCode(point, r["Code"].toString()); });
        chosen << (at == mine.cend() ? nullptr : &*at);
        if (at == mine.cend())
            continue;
        const qint64 id = (*at)["SampleID"].toLongLong();
        // One sample may serve several points, but its number is asked for only once.
        if (std::none_of(samples.cbegin(), samples.cend(), [&](const auto& s) { return s.first == id; }))
            samples.append({id, QString()});
    }
    const QHash<qint64, BIEResults> loaded = BIEResults::LoadEach(QStringLiteral("Bio"), samples, QStringLiteral("Results"), 0, 0);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const db::Row* row = chosen[i];
        if (!row)
            continue;
        // Details come from the first point that has a sample, and are set before its results are
        // looked up, so a set can have details and no rows.
        if (!set.details)
            set.details = detailsOf(*row);
        const qint64 id = (*row)["SampleID"].toLongLong();
        const auto results = loaded.constFind(id);
        if (results == loaded.cend())
            continue;
        const QString taken = Format((*row)["SampleDate"].toDateTime(), QStringLiteral("dd/mm/yyyy hh:mm"));
        for (const BIEResultPtr& br : *results) {
            const QString type = br->SampleType.trimmed().toUpper();
            // Filtering by the current point's codes keeps rows in point order. A sample with
            // fasting and point 1 results gives its fasting row in the first pass and its point 1
            // row in the second.
            if (!hasCode(points[i], br->Code) || (type != QLatin1String("S") && type != QLatin1String("PL")))
                continue;
            // A text result ("Haemolysed", "Lipaemic") has no place in the
            // range: its first letter would read as a high or low flag. One
            // beyond the measuring range (">27.8", "<1.1") is marked as the
            // abnormal list counts it.
            QString flag;
            if (IsNumeric(br->Result)) {
                flag = QuickInterpBio(*br).left(1);
            } else {
                const RangeMark mark = markOutsideRange(br->Result, br->Low, br->High);
                flag = mark == RangeMark::Over    ? QStringLiteral("H")
                       : mark == RangeMark::Under ? QStringLiteral("L")
                                                  : QString();
            }
            set.rows.append({QString::number(id), taken, resultText(br->Result), flag});
        }
    }
    return set;
}

QList<GlucoseNameDay> glucoseDaysByName(const QString& typed, const QDate& from, const QDate& to)
{
    const QStringList codes = glucoseSeriesCodes();
    // A blank entry finds nothing, instead of being searched as a prefix.
    if (codes.isEmpty() || typed.trimmed().isEmpty())
        return {};
    // The end date is moved on a day because the statement compares with "<": a period of 1 to 3
    // March runs up to midnight at the start of 4 March.
    db::Params params{db::likeStarts(typed), QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
    for (const QString& c : codes)
        params << c;
    // The samples of the names and period with a series result of their own run
    // date, newest day first; the days with two or more such samples are kept.
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT d.PatName, d.RunDate, d.SampleID FROM Demographics d WHERE %1 "
                       "AND d.RunDate >= ? AND d.RunDate < ? AND EXISTS (SELECT 1 FROM BioResults r "
                       "WHERE r.SampleID = d.SampleID AND r.RunDate = d.RunDate AND r.Code IN (%2)) "
                       "ORDER BY d.RunDate DESC, d.PatName")
            .arg(db::Cnxn(0).dialect().likeCaseBlind(QStringLiteral("d.PatName")), marks(codes.size())),
        params);
    QList<GlucoseNameDay> days;
    // Parallel to days. EXISTS does not multiply rows, so a sample with two series results adds
    // one here, whereas glucosePatientsOfDay would count two.
    QList<int> samples;
    for (const db::Row& r : rows) {
        const GlucoseNameDay day{r["PatName"].toString(), r["RunDate"].toDate()};
        // Names differing only in case or outer blanks share an entry, which keeps the spelling
        // read first.
        const auto at = std::find_if(days.cbegin(), days.cend(), [&](const GlucoseNameDay& d) {
            return d.runDate == day.runDate && folded(d.name) == folded(day.name);
        });
        if (at == days.cend()) {
            days << day;
            samples << 1;
        } else {
            ++samples[at - days.cbegin()];
        }
    }
    QList<GlucoseNameDay> out;
    for (qsizetype i = 0; i < days.size(); ++i)
        if (samples[i] >= 2)
            out << days[i];
    return out;
}

GlucoseSet glucoseSetByName(const GlucoseNameDay& day)
{
    GlucoseSet set;
    const QStringList codes = glucoseSeriesCodes();
    // Every sample of the name and day, each with its series results of that run
    // date (none when the codes are not set).
    db::Params params;
    // The codes are bound first because their question marks stand in the join condition, ahead of
    // the name and dates in the WHERE clause.
    for (const QString& c : codes)
        params << c;
    params << day.name << QDateTime(day.runDate, QTime(0, 0)) << QDateTime(day.runDate.addDays(1), QTime(0, 0));
    // With no codes set the join matches nothing, yet the LEFT JOIN still returns the samples, so
    // the details can be shown without rows.
    const QString results = codes.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("r.Code IN (%1)").arg(marks(codes.size()));
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT %1, r.Code, r.Result FROM Demographics d LEFT JOIN BioResults r "
                       "ON r.SampleID = d.SampleID AND r.RunDate = d.RunDate AND %2 "
                       "WHERE d.PatName = ? AND d.RunDate >= ? AND d.RunDate < ? "
                       "ORDER BY d.TimeTaken NULLS FIRST, d.SampleID")
            .arg(kDetails, results),
        params);
    if (rows.isEmpty())
        return set;
    set.details = detailsOf(rows.first());
    const QList<QStringList> points = glucosePointCodes();
    // Keeps the statement's time order, which the hash would lose. The join repeats a sample for
    // each matching result, hence the check before adding.
    QList<qint64> order;
    QHash<qint64, QList<const db::Row*>> bySample;
    for (const db::Row& r : rows) {
        const qint64 id = r["SampleID"].toLongLong();
        if (!order.contains(id))
            order << id;
        // A null code is the LEFT JOIN's row for a sample without a matching result; the sample
        // stays in order but gives no row.
        if (!r["Code"].isNull())
            bySample[id] << &r;
    }
    for (qint64 id : order) {
        const QList<const db::Row*> found = bySample.value(id);
        const db::Row* first = nullptr;
        // Points are the outer loop, so point order wins over read order: a sample with fasting
        // and point 2 results shows only the fasting one.
        for (const QStringList& point : points) {
            for (const db::Row* r : found)
                if (hasCode(point, (*r)["Code"].toString())) {
                    first = r;
                    break;
                }
            if (first)
                break;
        }
        if (!first)
            continue;
        // The flag stays blank on this path, since no limits or interpretation are read for the
        // result.
        set.rows.append({QString::number(id), Format((*first)["TimeTaken"].toDateTime(), QStringLiteral("hh:mm")),
                         resultText((*first)["Result"].toString()), QString()});
    }
    return set;
}

void queueGlucoseReport(qint64 sampleId, const QString& letter, const QString& user)
{
    PrintRequest r;
    r.SampleID = sampleId;
    r.Department = letter;
    r.Initiator = user;
    const QList<db::Row> d =
        db::rows(0, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {sampleId});
    // A sample without a Demographics row is still queued, with ward, clinician and GP blank.
    r.Ward = d.isEmpty() ? QString() : d.first()["Ward"].toString();
    r.Clinician = d.isEmpty() ? QString() : d.first()["Clinician"].toString();
    r.GP = d.isEmpty() ? QString() : d.first()["GP"].toString();
    r.time = PrintTime::Keep;
    QueuePrintRequest(r, PrintReuse::PrintRow);
}

} // namespace qv::review
