#include "definitions/AgeBands.h"
#include "db/Catalogue.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include <cmath>

namespace qv {

namespace {

struct DepartmentTable {
    BandDepartment department;
    const char* name;
    const char* table;
    const char* analyteColumn;
    bool sampleType;
    bool category;      // category = Cat (missing counts as empty)
    bool analyser;      // immunology
    bool versions;      // the table keeps retired versions (ActiveToDate)
    bool fillMissing;   // a missing AgeFromDays reads 0, a missing AgeToDays 43870
};

// The only tables these functions address.
const DepartmentTable kTables[] = {
    {BandDepartment::Biochemistry, "Biochemistry", "BioTestDefinitions", "LongName", true, true, false, true, true},
    {BandDepartment::Immunology, "Immunology", "ImmTestDefinitions", "LongName", true, true, true, true, false},
    {BandDepartment::Endocrinology, "Endocrinology", "EndTestDefinitions", "LongName", true, true, false, true, false},
    {BandDepartment::BloodGas, "Blood Gas", "BgaTestDefinitions", "LongName", true, true, false, false, true},
    {BandDepartment::Coagulation, "Coagulation", "CoagTestDefinitions", "TestName", false, false, false, false, false},
    {BandDepartment::Haematology, "Haematology", "HaemTestDefinitions", "AnalyteName", false, false, false, false,
     false},
};

namespace agebands {
const DepartmentTable& tableOf(BandDepartment d)
{
    for (const auto& t : kTables)
        if (t.department == d)
            return t;
    return kTables[0];
}
} // namespace agebands

constexpr int kMissingTop = 43870;

QString fromExpr(const DepartmentTable& t)
{
    Q_UNUSED(t);
    return QStringLiteral("COALESCE(AgeFromDays, 0)");
}

QString toExpr(const DepartmentTable& t)
{
    return t.fillMissing ? QStringLiteral("COALESCE(AgeToDays, %1)").arg(kMissingTop)
                         : QStringLiteral("COALESCE(AgeToDays, 0)");
}

// The WHERE clause of a band set and its values.
QString where(const BandSetKey& key, db::Params& params)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    QStringList parts;
    parts << QStringLiteral("%1 = ?").arg(QLatin1String(t.analyteColumn));
    params << key.analyte;
    if (t.sampleType) {
        parts << QStringLiteral("SampleType = ?");
        params << key.sampleType;
    }
    if (t.category) {
        parts << QStringLiteral("COALESCE(Category, '') = ?");
        params << (key.department == BandDepartment::Immunology && key.category.trimmed().isEmpty() && !key.hospital
                       ? QStringLiteral("Default")
                       : key.category);
    }
    if (t.analyser && key.byAnalyser) {
        parts << QStringLiteral("COALESCE(Analyser, '') = ?");
        params << key.analyser;
    }
    parts << QStringLiteral("COALESCE(Hospital, '') = ?");
    params << key.hospital.value_or(HospName.at(size_t(key.site)));
    if (t.versions)
        parts << QStringLiteral("NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)");
    return parts.join(QStringLiteral(" AND "));
}

void checkUnchanged(const BandSetKey& key, const AgeBands& listed)
{
    if (ListBands(key) != listed)
        throw BandsChanged();
}

void rewriteBand(const BandSetKey& key, const AgeBand& old, const AgeBand& now)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    db::Params params{now.from, now.to};
    const QString w = where(key, params);
    params << old.from << old.to;
    const qint64 n = db::exec(key.site,
                              QStringLiteral("UPDATE %1 SET AgeFromDays = ?, AgeToDays = ? WHERE %2 AND %3 = ? AND %4 = ?")
                                  .arg(QLatin1String(t.table), w, fromExpr(t), toExpr(t)),
                              params);
    if (n == 0)
        throw BandsChanged();
}

} // namespace

bool BandDepartmentFromName(const QString& name, BandDepartment* out)
{
    for (const auto& t : kTables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            *out = t.department;
            return true;
        }
    return false;
}

int DaysFromYmd(int years, int months, int days, bool dropFraction)
{
    const double d = years * 365.25 + months * 30.42 + days;
    return dropFraction ? int(std::trunc(d)) : int(CLng(d));
}

Ymd YmdPreset(int days)
{
    Ymd out;
    out.years = days / 365;
    const int rest = days - 365 * out.years;
    out.months = rest / 30;
    out.days = int(CLng(rest - 30.42 * out.months));
    return out;
}

AgeBands MoveUpperBound(const AgeBands& bands, int index, int newTo)
{
    AgeBands out = bands;
    if (index < 0 || index >= out.size())
        return out;
    out[index].to = newTo;
    for (int i = 0; i + 1 < out.size(); ++i) {
        out[i + 1].from = out[i].to + 1;
        if (out[i + 1].to < out[i + 1].from)
            out[i + 1].to = out[i + 1].from;
    }
    return out;
}

AgeBands ListBands(const BandSetKey& key)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    db::Params params;
    const QString w = where(key, params);
    AgeBands out;
    for (const db::Row& r : db::rows(key.site,
                                     QStringLiteral("SELECT %2 AS AgeFrom, %3 AS AgeTo FROM %1 WHERE %4 ORDER BY 1, 2")
                                         .arg(QLatin1String(t.table), fromExpr(t), toExpr(t), w),
                                     params))
        out.append({r["AgeFrom"].toInt(), r["AgeTo"].toInt()});
    return out;
}

AgeBands SaveUpperBound(const BandSetKey& key, const AgeBands& listed, int index, int newTo)
{
    const AgeBands moved = MoveUpperBound(listed, index, newTo);
    db::Transaction tr(key.site);
    checkUnchanged(key, listed);
    for (int i = 0; i < listed.size(); ++i)
        if (listed[i] != moved[i])
            rewriteBand(key, listed[i], moved[i]);
    tr.commit();
    return moved;
}

bool AddBand(const BandSetKey& key)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    db::Transaction tr(key.site);
    db::Params params;
    const QString w = where(key, params);
    const db::Field top = db::scalar(key.site,
                                     QStringLiteral("SELECT MAX(%2) FROM %1 WHERE %3").arg(QLatin1String(t.table), toExpr(t), w),
                                     params);
    if (top.isNull())
        return false;
    const int day = top.toInt() + 1;
    QStringList into, select;
    db::Params values;
    for (const QString& c : db::columns(db::Cnxn(key.site), QLatin1String(t.table))) {
        if (c.compare(QLatin1String("rowguid"), Qt::CaseInsensitive) == 0)
            continue;
        into << db::ident(c);
        if (c.compare(QLatin1String("AgeFromDays"), Qt::CaseInsensitive) == 0
            || c.compare(QLatin1String("AgeToDays"), Qt::CaseInsensitive) == 0) {
            select << QStringLiteral("?");
            values << day;
        } else {
            select << db::ident(c);
        }
    }
    values << params << top.toInt();
    db::exec(key.site,
             QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 AND %5 = ? LIMIT 1")
                 .arg(QLatin1String(t.table), into.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), w,
                      toExpr(t)),
             values);
    tr.commit();
    return true;
}

void RemoveBand(const BandSetKey& key, const AgeBands& listed, int index)
{
    if (index <= 0 || index >= listed.size())
        return;
    const DepartmentTable& t = agebands::tableOf(key.department);
    const AgeBand gone = listed[index];
    db::Transaction tr(key.site);
    checkUnchanged(key, listed);
    db::Params params;
    const QString w = where(key, params);
    db::exec(key.site,
             QStringLiteral("DELETE FROM %1 WHERE %2 AND %3 = ? AND %4 = ?").arg(QLatin1String(t.table), w, fromExpr(t), toExpr(t)),
             params + db::Params{gone.from, gone.to});
    db::Params extend{gone.to};
    const QString w2 = where(key, extend);
    db::exec(key.site,
             QStringLiteral("UPDATE %1 SET AgeToDays = ? WHERE %2 AND %3 = ?").arg(QLatin1String(t.table), w2, toExpr(t)),
             extend + db::Params{gone.from - 1});
    tr.commit();
}

} // namespace qv
