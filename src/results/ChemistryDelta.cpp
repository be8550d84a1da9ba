/*
 * Searches a patient's earlier samples and words the delta lines that set an earlier value beside
 * the one on show. The searches go through Demographics with conditions from one shared builder,
 * and each search passes the switches that decide how the patient is identified. Biochemistry and
 * blood gas get their whole text from one call. For endocrinology and immunology the caller first
 * reads the earlier results by code and then hands each one, with the shown text, to the function
 * that words the line. Nothing is written to the database and no state is kept between calls.
 */
#include "results/ChemistryDelta.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basOptions.h"
#include <QSet>
#include <cmath>

namespace qv {

namespace {

namespace chemistrydelta {
// Narrows to single precision, so an earlier value too small for a float counts as 0 in the zero
// tests below: 1e-50 becomes 0 and is not compared.
float single(double v)
{
    return static_cast<float>(v);
}
} // namespace chemistrydelta

// The patient conditions: chart and A and E number when given (A and E only
// where asked), name and date of birth when asked.
struct Where {
    // Either empty or a run of conditions that each begin with " AND ", so it can only follow a
    // condition already in the statement.
    QString sql;
    db::Params params;
};

// The order of the blocks is the order of the ? marks. Callers append their own values after
// these, so their own marks must stand after this fragment in the statement. With nothing given
// and nothing asked the fragment is empty and would match every patient, which is why callers
// first insist on a chart number or on a name and date of birth.
Where patientWhere(const DeltaPatient& p, bool aandeToo, bool nameAndDoB)
{
    Where w;
    if (!p.chart.trimmed().isEmpty()) {
        w.sql += QStringLiteral(" AND D.Chart = ?");
        w.params.append(p.chart.trimmed());
    }
    if (aandeToo && !p.aande.trimmed().isEmpty()) {
        w.sql += QStringLiteral(" AND D.AandE = ?");
        w.params.append(p.aande.trimmed());
    }
    if (nameAndDoB) {
        w.sql += QStringLiteral(" AND D.PatName = ? AND D.DoB = ?");
        w.params.append(p.name.trimmed());
        w.params.append(p.dob);
    }
    return w;
}

} // namespace

// The carriage return belongs to the line, so callers build a text of several lines by plain
// appending.
QString DeltaLine(const QDate& earlierDate, qint64 earlierSample, const QString& shortName, const QString& earlierValue)
{
    return Format(earlierDate, QStringLiteral("dd/mm/yyyy")) + QStringLiteral(" (") + QString::number(earlierSample)
           + QStringLiteral(") ") + shortName + QLatin1Char(' ') + earlierValue + QLatin1Char('\r');
}

// Only existence matters, so the search ends at the first match. The results table comes from the
// department's record and goes into the text of the statement; the patient's values are bound.
bool HasHistory(int tab, const DeltaPatient& p)
{
    const EntryDepartment* d = DepartmentOfTab(tab);
    if (!d || p.name.trimmed().isEmpty() || !p.dob.isValid())
        return false;
    const Where w = patientWhere(p, SiteIs(QStringLiteral("Dranwick")), true);
    db::Params params = w.params;
    params.append(p.sample);
    // Without HistView, sample 100 has history in 99 but not in 101; with it both count.
    const QString other = HistView() ? QStringLiteral("D.SampleID <> ?") : QStringLiteral("D.SampleID < ?");
    return db::exists(0, QStringLiteral("SELECT 1 FROM Demographics D WHERE EXISTS (SELECT 1 FROM %1 R "
                                        "WHERE R.SampleID = D.SampleID)%2 AND %3 LIMIT 1")
                             .arg(d->resultTable, w.sql, other),
                      params);
}

bool HasHistory(ChemTab tab, const DeltaPatient& p)
{
    return HasHistory(ChemTabIndex(tab), p);
}

// Works in two reads: the one latest earlier sample of this chart with biochemistry results, then
// the pairs of results whose code both samples hold. A test missing from that sample is not looked
// for on older ones, unlike DoDeltaChecks, which goes back separately for each code.
QString DoDeltaCheckBio(const DeltaPatient& p)
{
    QString lines;
    // Name and date of birth are not asked for in this search, so with chart and A and E number
    // both blank it would take any patient's sample.
    if (p.chart.trimmed().isEmpty())
        return lines;
    const Where w = patientWhere(p, true, false);
    db::Params params = w.params;
    params.append(p.moment);
    params.append(p.sample);
    const auto prev = db::rows(0,
                               QStringLiteral("SELECT D.SampleID, D.SampleDate FROM Demographics D WHERE EXISTS "
                                              "(SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID)%1 "
                                              "AND D.SampleDate < ? AND D.SampleID <> ? ORDER BY D.SampleDate DESC, D.SampleID DESC LIMIT 1")
                                   .arg(w.sql),
                               params);
    if (prev.isEmpty())
        return lines;
    const qint64 earlier = prev.first()["SampleID"].toLongLong();
    const QDate earlierDate = prev.first()["SampleDate"].toDate();
    // The grouping folds definition rows of a code that share short name and CheckTime into one,
    // and MAX takes the widest limit among them: limits of 5 and 10 give 10. Rows that differ in
    // either stay apart and can each give a line.
    const auto pairs = db::rows(0,
                                QStringLiteral("SELECT P.Code, P.Result AS OldV, C.Result AS NewV, D.ShortName, D.CheckTime, "
                                               "MAX(D.DeltaLimit) AS DV FROM BioResults P "
                                               "JOIN BioResults C ON C.Code = P.Code AND C.SampleID = ? "
                                               "JOIN BioTestDefinitions D ON D.Code = C.Code AND D.DoDelta = 1 "
                                               "WHERE P.SampleID = ? "
                                               "GROUP BY P.Code, P.Result, C.Result, D.ShortName, D.CheckTime "
                                               "ORDER BY P.Code, D.ShortName"),
                                {p.sample, earlier});
    for (const db::Row& r : pairs) {
        // A test without a limit is not compared.
        if (r["DV"].isEmpty())
            continue;
        // 43830 days are about 120 years, so a test without a CheckTime is in practice compared
        // whatever the gap.
        const qint64 window = r["CheckTime"].isEmpty() ? 43830 : r["CheckTime"].toLongLong();
        if (std::llabs(earlierDate.daysTo(p.sampleDate)) > window)
            continue;
        // Results are compared by the number they begin with; a result without
        // one ("Haemolysed", "<5") has moved from nothing and is never compared.
        const std::optional<double> oldV = leadingNumber(r["OldV"].toString());
        const std::optional<double> newV = leadingNumber(r["NewV"].toString());
        if (!oldV || !newV)
            continue;
        // The difference must exceed the limit: with a limit of 10, an earlier 140 against 151
        // gives a line and against 150 gives none.
        if (chemistrydelta::single(*oldV) != 0 && std::abs(*oldV - *newV) > r["DV"].toDouble())
            lines += DeltaLine(earlierDate, earlier, r["ShortName"].trimmed(), ShortestSingle(*oldV));
    }
    return lines;
}

void EarlierResults::insert(const QString& code, const EarlierResult& e)
{
    // Insert and lookup must fold the code in the same way, or a code spelt in another case would
    // not be found again.
    const QString key = db::boundKey(code);
    if (!m_byCode.contains(key))
        m_byCode.insert(key, e);
}

std::optional<EarlierResult> EarlierResults::of(const QString& code) const
{
    const auto it = m_byCode.constFind(db::boundKey(code));
    if (it == m_byCode.constEnd())
        return std::nullopt;
    return *it;
}

namespace {

namespace chemistrydelta {
// The codes once each, as a statement compares them.
db::Params distinctCodes(const QStringList& codes)
{
    db::Params out;
    QSet<QString> seen;
    for (const QString& code : codes)
        if (!seen.contains(db::boundKey(code))) {
            seen.insert(db::boundKey(code));
            // The folded key decides what is a duplicate, but the code is bound trimmed in the
            // spelling met first. Callers count their marks from this list, not from the one
            // passed in.
            out.append(code.trimmed());
        }
    return out;
}
} // namespace chemistrydelta

// The latest earlier result of each code in a results table (a fixed name),
// all codes in one statement: per code the first row by sample date from the
// latest, then sample number from the highest.
EarlierResults earlierResults(const QString& table, const QStringList& codes, const DeltaPatient& p)
{
    EarlierResults out;
    if (p.name.trimmed().isEmpty() || !p.dob.isValid())
        return out;
    // An empty list returns here because IN () without a mark is not valid SQL.
    const db::Params keys = chemistrydelta::distinctCodes(codes);
    if (keys.isEmpty())
        return out;
    const Where w = patientWhere(p, true, true);
    // Values follow the marks from left to right: the patient, the moment, the sample, then the
    // codes.
    db::Params params = w.params;
    params.append(p.moment);
    params.append(p.sample);
    params += keys;
    // The row number starts again at 1 for each code, so the codes may come from different
    // samples: one from sample 90 and another from 85 when 90 did not have it. WHERE 1 = 1 is
    // there for the patient fragment, which begins with AND.
    const auto rs = db::rows(0,
                             QStringLiteral("SELECT E.Code, E.SampleID, E.SampleDate, E.Result FROM (SELECT R.Code, "
                                            "D.SampleID, D.SampleDate, R.Result, ROW_NUMBER() OVER (PARTITION BY R.Code "
                                            "ORDER BY D.SampleDate DESC, D.SampleID DESC) AS Latest FROM Demographics D "
                                            "JOIN %1 R ON R.SampleID = D.SampleID WHERE 1 = 1%2 "
                                            "AND D.SampleDate < ? AND D.SampleID <> ? AND R.Code IN (%3)) E "
                                            "WHERE E.Latest = 1")
                                 .arg(table, w.sql, db::marks(keys.size())),
                             params);
    for (const db::Row& r : rs)
        out.insert(r["Code"].toString(),
                   EarlierResult{r["SampleID"].toLongLong(), r["SampleDate"].toDateTime(), r["Result"].trimmed()});
    return out;
}

} // namespace

EarlierResults DoDeltaChecks(ChemTab tab, const QStringList& codes, const DeltaPatient& p)
{
    return earlierResults(ChemPrefix(tab) + QStringLiteral("Results"), codes, p);
}

EarlierResults DoDeltaChecksCoag(const QStringList& codes, const DeltaPatient& p)
{
    return earlierResults(QStringLiteral("CoagResults"), codes, p);
}

// Runs the list read for a single code, so a loop over this costs one statement per code; a whole
// tab is better served by DoDeltaChecks.
std::optional<EarlierResult> DoDeltaCheck(ChemTab tab, const QString& code, const DeltaPatient& p)
{
    return DoDeltaChecks(tab, {code}, p).of(code);
}

std::optional<EarlierResult> DoDeltaCheckCoag(const QString& code, const DeltaPatient& p)
{
    return DoDeltaChecksCoag({code}, p).of(code);
}

namespace {

// Counts calendar days and ignores the time of day. With a CheckTime of 30, an earlier sample 30
// days back still counts and one 31 days back does not.
bool withinCheckTime(const BIEResult& r, const EarlierResult& earlier, const QDate& sampleDate)
{
    return earlier.sampleDate.date().daysTo(sampleDate) <= r.CheckTime;
}

} // namespace

// IsNumeric is asked first so that CDbl meets only numeric text. No line results when the
// difference equals the limit.
std::optional<QString> EndDelta(const BIEResult& r, const QString& shown, const EarlierResult& earlier,
                                const QDate& sampleDate)
{
    if (!r.DoDelta || !IsNumeric(shown) || !withinCheckTime(r, earlier, sampleDate))
        return std::nullopt;
    const double before = Val(earlier.result);
    if (chemistrydelta::single(before) == 0 || std::abs(before - CDbl(shown)) <= r.DeltaLimit)
        return std::nullopt;
    return DeltaLine(earlier.sampleDate.date(), earlier.sample, r.ShortName, ShortestSingle(before));
}

// Chooses between two comparisons. When either side is not a number the texts are compared and
// DeltaLimit plays no part: "Negative" before "Positive" gives a line, "positive" before
// "Positive" gives none. Otherwise the numbers are compared against the limit. DoDelta and the day
// window apply to both.
std::optional<QString> ImmDelta(const BIEResult& r, const QString& shown, const EarlierResult& earlier,
                                const QDate& sampleDate)
{
    if (!r.DoDelta || !withinCheckTime(r, earlier, sampleDate))
        return std::nullopt;
    const bool shownNumber = IsNumeric(shown);
    const bool earlierNumber = IsNumeric(earlier.result);
    // A word on either side ("Positive", "<5") is compared as a text and the
    // line names the earlier result as stored; a word is never the number 0,
    // nor an earlier word an empty one.
    if (!shownNumber || !earlierNumber) {
        // A result not given yet is no change.
        if (shown.trimmed().isEmpty())
            return std::nullopt;
        if (shown.trimmed().compare(earlier.result.trimmed(), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        return DeltaLine(earlier.sampleDate.date(), earlier.sample, r.ShortName, earlier.result.trimmed());
    }
    const double before = Val(earlier.result);
    // Two numbers against an earlier 0 are not compared.
    if (chemistrydelta::single(before) == 0)
        return std::nullopt;
    if (std::abs(before - Val(shown)) <= r.DeltaLimit)
        return std::nullopt;
    return DeltaLine(earlier.sampleDate.date(), earlier.sample, r.ShortName, ShortestSingle(before));
}

// A sample must have both a lower number and an earlier sampling moment, so a lower number sampled
// later is passed over. Among those left the run date decides, samples without one come last, and
// the higher number wins on the same run date.
std::optional<EarlierSample> PreviousSample(int tab, const DeltaPatient& p)
{
    const EntryDepartment* d = DepartmentOfTab(tab);
    if (!d || p.name.trimmed().isEmpty() || !p.dob.isValid())
        return std::nullopt;
    const Where w = patientWhere(p, SiteIs(QStringLiteral("Dranwick")), true);
    db::Params params = w.params;
    params.append(p.sample);
    params.append(p.moment);
    const auto rs = db::rows(0,
                             QStringLiteral("SELECT D.SampleID, D.RunDate FROM Demographics D WHERE EXISTS "
                                            "(SELECT 1 FROM %1 R WHERE R.SampleID = D.SampleID)%2 "
                                            "AND D.SampleID < ? AND D.SampleDate < ? "
                                            "ORDER BY D.RunDate DESC NULLS LAST, D.SampleID DESC LIMIT 1")
                                 .arg(d->resultTable, w.sql),
                             params);
    if (rs.isEmpty())
        return std::nullopt;
    return EarlierSample{rs.first()["SampleID"].toLongLong(), rs.first()["RunDate"].toDate()};
}

std::optional<EarlierSample> PreviousBloodGasSample(const DeltaPatient& p)
{
    return PreviousSample(TabBloodGas, p);
}

// Goes over the results twice: first to gather the codes worth reading, then to word the lines in
// the order of the results. Both passes apply the same test, so a result skipped in the first gets
// no line in the second.
QString BgaDelta(const QList<BIEResult>& results, const EarlierSample& earlier)
{
    QStringList codes;
    for (const BIEResult& r : results)
        if (r.DoDelta && IsNumeric(r.Result))
            codes.append(r.Code);
    const db::Params keys = chemistrydelta::distinctCodes(codes);
    if (keys.isEmpty())
        return QString();
    // The earlier sample's result of each code (the first row of a code read).
    QHash<QString, QString> before;
    db::Params params{earlier.sample};
    params += keys;
    for (const db::Row& row :
         db::rows(0, QStringLiteral("SELECT Code, Result FROM BgaResults WHERE SampleID = ? AND Code IN (%1)")
                         .arg(db::marks(keys.size())),
                  params))
        if (!before.contains(db::boundKey(row["Code"].toString())))
            before.insert(db::boundKey(row["Code"].toString()), row["Result"].trimmed());
    QString lines;
    for (const BIEResult& r : results) {
        if (!r.DoDelta || !IsNumeric(r.Result))
            continue;
        // A code the earlier sample does not hold gives an empty text, which the number test
        // drops.
        const QString was = before.value(db::boundKey(r.Code));
        if (!IsNumeric(was))
            continue;
        const double b = CDbl(was);
        if (chemistrydelta::single(b) == 0 || std::abs(b - CDbl(r.Result)) <= r.DeltaLimit)
            continue;
        // The line carries the earlier sample's run date, where the other departments' lines carry
        // its sample date.
        lines += DeltaLine(earlier.runDate, earlier.sample, r.ShortName, ShortestSingle(b));
    }
    return lines;
}

} // namespace qv
