/*
 * Handles the quality-control samples of biochemistry and coagulation: a control material is
 * stored as a patient row with a prefixed chart number, and its results sit in the ordinary result
 * tables. A chart's run is read as points with their results as text, which can be turned into
 * numbers, then into statistics, and from those into a caption and the limits of the chart's axis.
 * Removing a result first checks again that the chart is a control material and owns the sample.
 * Nothing is kept between calls; the department picks the tables and rules.
 */
#include "review/ControlCharts.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basText.h"
#include <algorithm>
#include <charconv>

namespace qv::review {

namespace controlcharts {

// Written as the ward on registration and required by the control material check, so changing this
// text would stop materials already stored from being recognised.
const QString kLaboratory = QStringLiteral("Laboratory");

// The test's code, as the department's dictionary gives it for the name
// (biochemistry: a definition in use before the others; coagulation: in use
// only); none for a name no definition carries.
std::optional<QString> codeOf(QcDept dept, const QString& parameter)
{
    const db::Field code =
        dept == QcDept::Bio
            ? db::scalar(0, QStringLiteral("SELECT Code FROM BioTestDefinitions WHERE LongName = ? "
                                           "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1"),
                         {parameter})
            : db::scalar(0, QStringLiteral("SELECT Code FROM CoagTestDefinitions WHERE TestName = ? AND InUse = 1 LIMIT 1"),
                         {parameter});
    // A null field means no usable code. Reading a run then falls back to a substitute code, while
    // removal skips its delete.
    if (code.isNull())
        return std::nullopt;
    return code.trimmed();
}

QString shortestSingle(float v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buf, r.ptr - buf);
}

} // namespace controlcharts

using namespace controlcharts;

QString qcPrefix(QcDept dept)
{
    return dept == QcDept::Bio ? QStringLiteral("QCB") : QStringLiteral("QCC");
}

QcRegistered registerControlMaterial(const QString& prefix, const QString& chart, const QString& name)
{
    if (name.trimmed().isEmpty())
        return QcRegistered::NoName;
    if (chart.trimmed().isEmpty())
        return QcRegistered::NoChart;
    // Both parts are trimmed before joining: QCB and " 12 " give QCB12.
    const QString full = prefix.trimmed() + chart.trimmed();
    db::Transaction tx;
    // Two workstations naming the same material at once add it once.
    db::holdUntilCommit(tx.connection(), QStringLiteral("ControlMaterial"));
    // Must follow the hold above, or two workstations could both find the chart free. The ward is
    // not looked at, so any patient row with this chart number counts as existing.
    if (db::exists(tx.connection(), QStringLiteral("SELECT 1 FROM PatientIFs WHERE Chart = ?"), {full}))
        return QcRegistered::Exists;
    db::insert(tx.connection(), QStringLiteral("PatientIFs"),
               {{"Chart", full},
                {"PatName", name.trimmed()},
                {"Dob", QDate(1900, 1, 1)},
                {"Address0", QString(QStringLiteral("Laboratory @ ") + initial2upper(HospName[0]))},
                {"Sex", QStringLiteral("M")},
                {"Ward", kLaboratory}});
    tx.commit();
    return QcRegistered::Registered;
}

bool isControlMaterial(QcDept dept, const QString& chart)
{
    const QString c = chart.trimmed();
    // The prefix is accepted in any case. A chart too wide for the column is refused before the
    // database is asked.
    if (!c.startsWith(qcPrefix(dept), Qt::CaseInsensitive) || !FitsWidth(c, ChartWidth))
        return false;
    return db::exists(0, QStringLiteral("SELECT 1 FROM PatientIFs WHERE Chart = ? AND Ward = ?"), {c, kLaboratory});
}

QStringList qcParameters(QcDept dept)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, dept == QcDept::Bio
                                            ? QStringLiteral("SELECT DISTINCT LongName FROM BioTestDefinitions "
                                                             "WHERE InUse = 1 ORDER BY LongName")
                                            : QStringLiteral("SELECT DISTINCT TestName FROM CoagTestDefinitions ORDER BY TestName")))
        if (!r[0].isNull())
            out << r[0].toString();
    return out;
}

QString QcPoint::listLine() const
{
    return Format(runDate, QStringLiteral("dd/mm/yyyy")) + QStringLiteral(":   ") + QString::number(sampleId)
           + QLatin1Char(' ') + result;
}

QcRun readControlRun(QcDept dept, const QString& chart, const QString& parameter, const QDate& from, const QDate& to)
{
    QcRun run;
    if (!FitsWidth(chart, ChartWidth))
        return run;
    // A parameter without a code still runs the query under this substitute, so the chart's
    // samples are counted even when no result joins.
    const QString code = codeOf(dept, parameter).value_or(QStringLiteral("???"));
    // The code is matched in the join, not in WHERE, so a sample without a result for the test
    // still returns a row. A biochemistry point is dated by the sample's run date, a coagulation
    // point by the result's own.
    const QString sql =
        dept == QcDept::Bio
            ? QStringLiteral("SELECT d.SampleID, d.RunDate AS SampleRun, r.Result, r.SampleID AS Found FROM Demographics d "
                             "LEFT JOIN BioResults r ON r.SampleID = d.SampleID AND r.Code = ? "
                             "WHERE d.Chart = ? AND d.RunDate >= ? AND d.RunDate < ? "
                             "ORDER BY d.RunDate, d.SampleID, r.RunTime NULLS FIRST")
            : QStringLiteral("SELECT d.SampleID, r.RunDate AS ResultRun, r.Result, r.SampleID AS Found FROM Demographics d "
                             "LEFT JOIN CoagResults r ON r.SampleID = d.SampleID AND r.Code = ? "
                             "AND EXISTS (SELECT 1 FROM CoagTestDefinitions t WHERE t.Code = r.Code AND t.Units = r.Units) "
                             "WHERE d.Chart = ? AND d.RunDate >= ? AND d.RunDate < ? "
                             "ORDER BY d.RunDate, d.SampleID, r.RunTime NULLS FIRST");
    // A sample's first result is its earliest run, one without a run time
    // before the others, on either engine.
    qint64 last = -1;
    // The upper bound is the start of the day after `to`, and is excluded, so the whole of the
    // last day is read whatever the time of day.
    for (const db::Row& r : db::rows(0, sql, {code, chart, from, to.addDays(1)})) {
        const qint64 sample = r["SampleID"].toLongLong();
        // Comparing with the previous row is enough because the sort keeps a sample's rows
        // together.
        if (sample == last)
            continue; // the first result of a sample only
        last = sample;
        ++run.samples;
        // Found is null only when no result row joined, which tells that apart from a row whose
        // Result is null. The sample is already counted: three samples, one without a result, give
        // samples 3 and two points.
        if (r["Found"].isNull())
            continue;
        QcPoint p;
        p.sampleId = sample;
        p.result = r["Result"].toString();
        p.runDate = (dept == QcDept::Bio ? r["SampleRun"] : r["ResultRun"]).toDate();
        run.points << p;
    }
    return run;
}

// Text that is not numeric gives no value instead of zero, which would distort the minimum and
// mean.
std::optional<float> qcValue(const QString& result)
{
    const QString t = result.trimmed();
    if (!IsNumeric(t))
        return std::nullopt;
    return float(CDbl(t));
}

QcStats qcStatistics(const QList<float>& values)
{
    QcStats s;
    if (values.isEmpty())
        return s;
    s.lowest = s.highest = values.first();
    for (float v : values) {
        s.lowest = std::min(s.lowest, v);
        s.highest = std::max(s.highest, v);
    }
    s.mean = calcmean(values);
    // The small addition keeps the deviation above zero when all values are equal, so the
    // coagulation axis still has a width: mean 5 and deviation 0 give about 4.99997 to 5.00003.
    s.sd = calcsd(values) + 0.00001;
    // The coefficient of variation stays unset for a zero mean, avoiding a division by zero; the
    // caption then shows a dash.
    if (s.mean != 0)
        s.cv = s.sd / s.mean * 100;
    return s;
}

QString qcStatsText(const QcStats& s)
{
    // The mean is narrowed to a float so that it prints with few digits: one third shows as
    // 0.33333334.
    return QStringLiteral("Minimum:") + shortestSingle(s.lowest) + QStringLiteral("   Maximum:") + shortestSingle(s.highest)
           + QStringLiteral("   Mean:") + shortestSingle(float(s.mean)) + QStringLiteral("   SD:")
           + Format(s.sd, QStringLiteral("0.0##")) + QStringLiteral("   CV:")
           + (s.cv ? Format(*s.cv, QStringLiteral("#0.00")) + QLatin1Char('%') : QStringLiteral("-"));
}

// Biochemistry takes the extremes widened by one unit, so 4.2 and 5.1 give 3.2 to 6.1 and each
// value fits. Coagulation takes three deviations either side of the mean, so mean 12 and deviation
// 0.5 give 10.5 to 13.5, and a value further out lies beyond the axis.
QcAxis qcAxis(QcDept dept, const QcStats& s)
{
    if (dept == QcDept::Bio)
        return {double(s.lowest) - 1, double(s.highest) + 1};
    return {s.mean - 3 * s.sd, s.mean + 3 * s.sd};
}

QcRemoved removeControlResult(QcDept dept, const QString& chart, const QString& parameter, qint64 sampleId,
                              const std::optional<QString>& shown)
{
    db::Transaction tx;
    // Keeps the delete away from patients' results: the chart must be a registered material of
    // this department, and the sample must be filed under that chart.
    if (!isControlMaterial(dept, chart)
        || !db::exists(tx.connection(), QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ? AND Chart = ?"),
                       {sampleId, chart}))
        return QcRemoved::NotAMaterial;
    const std::optional<QString> code = codeOf(dept, parameter);
    // The point the user chose is the result listed: one typed again at
    // another workstation since is a value the user never saw.
    if (shown
        && !db::exists(tx.connection(),
                       dept == QcDept::Bio
                           ? QStringLiteral("SELECT 1 FROM BioResults WHERE SampleID = ? AND Code = ? AND Result = ?")
                           : QStringLiteral("SELECT 1 FROM CoagResults WHERE SampleID = ? AND Code = ? AND Result = ?"),
                       {sampleId, code.value_or(QStringLiteral("???")), *shown}))
        return QcRemoved::ChangedElsewhere;
    // Deletes each of the sample's rows for the code, not just the earliest that the run lists, so
    // a repeat does not take the removed point's place.
    if (code)
        db::exec(tx.connection(),
                 dept == QcDept::Bio ? QStringLiteral("DELETE FROM BioResults WHERE SampleID = ? AND Code = ?")
                                     : QStringLiteral("DELETE FROM CoagResults WHERE SampleID = ? AND Code = ?"),
                 {sampleId, *code});
    tx.commit();
    return QcRemoved::Removed;
}

} // namespace qv::review
