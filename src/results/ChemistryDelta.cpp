#include "results/ChemistryDelta.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basOptions.h"
#include <cmath>

namespace qv {

namespace {

namespace chemistrydelta {
float single(double v)
{
    return static_cast<float>(v);
}
} // namespace chemistrydelta

// The patient conditions: chart and A and E number when given (A and E only
// where asked), name and date of birth when asked.
struct Where {
    QString sql;
    db::Params params;
};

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

QString DeltaLine(const QDate& earlierDate, qint64 earlierSample, const QString& shortName, const QString& earlierValue)
{
    return Format(earlierDate, QStringLiteral("dd/mm/yyyy")) + QStringLiteral(" (") + QString::number(earlierSample)
           + QStringLiteral(") ") + shortName + QLatin1Char(' ') + earlierValue + QLatin1Char('\r');
}

bool HasHistory(int tab, const DeltaPatient& p)
{
    const EntryDepartment* d = DepartmentOfTab(tab);
    if (!d || p.name.trimmed().isEmpty() || !p.dob.isValid())
        return false;
    const Where w = patientWhere(p, SiteIs(QStringLiteral("Dranwick")), true);
    db::Params params = w.params;
    params.append(p.sample);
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

QString DoDeltaCheckBio(const DeltaPatient& p)
{
    QString lines;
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
        const qint64 window = r["CheckTime"].isEmpty() ? 43830 : r["CheckTime"].toLongLong();
        if (std::llabs(earlierDate.daysTo(p.sampleDate)) > window)
            continue;
        const double oldV = Val(r["OldV"].toString());
        const double newV = Val(r["NewV"].toString());
        if (chemistrydelta::single(oldV) != 0 && std::abs(oldV - newV) > r["DV"].toDouble())
            lines += DeltaLine(earlierDate, earlier, r["ShortName"].trimmed(), ShortestSingle(oldV));
    }
    return lines;
}

namespace {

// The latest earlier result of the code in a results table (a fixed name).
std::optional<EarlierResult> earlierResult(const QString& table, const QString& code, const DeltaPatient& p)
{
    if (p.name.trimmed().isEmpty() || !p.dob.isValid())
        return std::nullopt;
    const Where w = patientWhere(p, true, true);
    db::Params params = w.params;
    params.append(p.moment);
    params.append(p.sample);
    params.append(code);
    const auto rs = db::rows(0,
                             QStringLiteral("SELECT D.SampleID, D.SampleDate, R.Result FROM Demographics D "
                                            "JOIN %1 R ON R.SampleID = D.SampleID WHERE 1 = 1%2 "
                                            "AND D.SampleDate < ? AND D.SampleID <> ? AND R.Code = ? "
                                            "ORDER BY D.SampleDate DESC, D.SampleID DESC LIMIT 1")
                                 .arg(table, w.sql),
                             params);
    if (rs.isEmpty())
        return std::nullopt;
    return EarlierResult{rs.first()["SampleID"].toLongLong(), rs.first()["SampleDate"].toDateTime(),
                         rs.first()["Result"].trimmed()};
}

} // namespace

std::optional<EarlierResult> DoDeltaCheck(ChemTab tab, const QString& code, const DeltaPatient& p)
{
    return earlierResult(ChemPrefix(tab) + QStringLiteral("Results"), code, p);
}

std::optional<EarlierResult> DoDeltaCheckCoag(const QString& code, const DeltaPatient& p)
{
    return earlierResult(QStringLiteral("CoagResults"), code, p);
}

namespace {

bool withinCheckTime(const BIEResult& r, const EarlierResult& earlier, const QDate& sampleDate)
{
    return earlier.sampleDate.date().daysTo(sampleDate) <= r.CheckTime;
}

} // namespace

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

std::optional<QString> ImmDelta(const BIEResult& r, const QString& shown, const EarlierResult& earlier,
                                const QDate& sampleDate)
{
    if (!r.DoDelta || !withinCheckTime(r, earlier, sampleDate))
        return std::nullopt;
    const bool shownNumber = IsNumeric(shown);
    const bool earlierNumber = IsNumeric(earlier.result);
    const double before = shownNumber ? Val(earlier.result) : 0;
    if (chemistrydelta::single(before) == 0) {
        // Two numbers against an earlier 0 are not compared.
        if (shownNumber && earlierNumber)
            return std::nullopt;
        const QString earlierText = !shownNumber && !earlierNumber ? earlier.result : QString();
        if (shown.trimmed().compare(earlierText.trimmed(), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        return DeltaLine(earlier.sampleDate.date(), earlier.sample, r.ShortName, earlierText);
    }
    if (std::abs(before - Val(shown)) <= r.DeltaLimit)
        return std::nullopt;
    return DeltaLine(earlier.sampleDate.date(), earlier.sample, r.ShortName, ShortestSingle(before));
}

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

std::optional<QString> BgaDelta(const BIEResult& r, const EarlierSample& earlier)
{
    if (!r.DoDelta || !IsNumeric(r.Result))
        return std::nullopt;
    const db::Field f = db::scalar(0, QStringLiteral("SELECT Result FROM BgaResults WHERE SampleID = ? AND Code = ? LIMIT 1"),
                                   {earlier.sample, r.Code});
    const QString before = f.trimmed();
    if (!IsNumeric(before))
        return std::nullopt;
    const double b = CDbl(before);
    if (chemistrydelta::single(b) == 0 || std::abs(b - CDbl(r.Result)) <= r.DeltaLimit)
        return std::nullopt;
    return DeltaLine(earlier.runDate, earlier.sample, r.ShortName, ShortestSingle(b));
}

} // namespace qv
