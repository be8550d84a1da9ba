#include "definitions/AgeBands.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "db/Dialect.h"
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

// One stored row of the band set: its bounds and its own identity.
struct StoredBand {
    AgeBand band;
    QVariant identity;
};

// The band set's rows as stored now, in band order, each with the identity
// that finds it again in this transaction (and held against other writers
// until it ends). Two rows may hold the same bounds, so a row is never found
// again by its bounds: a save that has just written one band's bounds would
// find that row a second time with the next band's old ones.
QList<StoredBand> heldBands(const BandSetKey& key)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    const db::Dialect& d = db::Cnxn(key.site).dialect();
    db::Params params;
    const QString w = where(key, params);
    QList<StoredBand> out;
    for (const db::Row& r :
         db::rows(key.site,
                  QStringLiteral("SELECT %2 AS AgeFrom, %3 AS AgeTo, %5 AS Id FROM %1 WHERE %4 ORDER BY 1, 2, %6%7")
                      .arg(QLatin1String(t.table), fromExpr(t), toExpr(t), w, d.readRowIdentity(), d.rowIdentity(),
                           d.rowLock()),
                  params))
        out.append({{r["AgeFrom"].toInt(), r["AgeTo"].toInt()}, d.rowIdentityValue(r["Id"].value())});
    return out;
}

// Refuses a change to a set whose bands repeat, read inside the change's
// transaction.
void refuseRepeated(const BandSetKey& key)
{
    if (BandsRepeat(key))
        throw BandsRepeated();
}

// The rows of the listed bands, refused when the set is no longer as listed.
QList<StoredBand> heldAsListed(const BandSetKey& key, const AgeBands& listed)
{
    refuseRepeated(key);
    const QList<StoredBand> stored = heldBands(key);
    AgeBands now;
    for (const StoredBand& s : stored)
        now.append(s.band);
    if (now != listed)
        throw BandsChanged();
    return stored;
}

void rewriteBand(const BandSetKey& key, const StoredBand& row, const AgeBand& now)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    const db::Dialect& d = db::Cnxn(key.site).dialect();
    const qint64 n =
        db::exec(key.site,
                 QStringLiteral("UPDATE %1 SET AgeFromDays = ?, AgeToDays = ? WHERE %2 = %3")
                     .arg(QLatin1String(t.table), d.rowIdentity(), d.boundRowIdentity()),
                 {now.from, now.to, row.identity});
    if (n != 1)
        throw BandsChanged();
}

// What the set holds after the writes must be what was meant, and follow on
// without gap or overlap; otherwise the save is given up whole.
void checkWritten(const BandSetKey& key, const AgeBands& meant)
{
    if (ListBands(key) != meant)
        throw BandsChanged();
    if (BandsGapOrOverlap(meant))
        throw BandsBroken();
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

bool BandsGapOrOverlap(const AgeBands& bands)
{
    for (int i = 0; i < bands.size(); ++i) {
        if (bands[i].to < bands[i].from)
            return true;
        if (i > 0 && bands[i].from != bands[i - 1].to + 1)
            return true;
    }
    return false;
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

bool BandsRepeat(const BandSetKey& key)
{
    // The editors that key a set by its analyser never mix two.
    if (key.byAnalyser)
        return false;
    const DepartmentTable& t = agebands::tableOf(key.department);
    db::Params params;
    const QString w = where(key, params);
    // Analysers are compared as the database compares them, blanks aside.
    const QString analysers = t.analyser ? QStringLiteral("COUNT(DISTINCT upper(TRIM(COALESCE(Analyser, ''))))")
                                         : QStringLiteral("1");
    const QList<db::Row> counts =
        db::rows(key.site,
                 QStringLiteral("SELECT %2 AS Analysers, COUNT(*) AS Bands, COUNT(DISTINCT %3) AS Starts FROM %1 WHERE %4")
                     .arg(QLatin1String(t.table), analysers, fromExpr(t), w),
                 params);
    if (counts.isEmpty())
        return false;
    const db::Row& r = counts.first();
    return r["Analysers"].toInt() > 1 || r["Bands"].toInt() != r["Starts"].toInt();
}

AgeBands SaveUpperBound(const BandSetKey& key, const AgeBands& listed, int index, int newTo)
{
    const AgeBands moved = MoveUpperBound(listed, index, newTo);
    if (BandsGapOrOverlap(moved))
        throw BandsBroken();
    db::Transaction tr(key.site);
    const QList<StoredBand> rows = heldAsListed(key, listed);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].band != moved[i])
            rewriteBand(key, rows[i], moved[i]);
    checkWritten(key, moved);
    tr.commit();
    return moved;
}

bool AddBand(const BandSetKey& key)
{
    const DepartmentTable& t = agebands::tableOf(key.department);
    db::Transaction tr(key.site);
    refuseRepeated(key);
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
    const db::Dialect& d = db::Cnxn(key.site).dialect();
    db::Transaction tr(key.site);
    const QList<StoredBand> rows = heldAsListed(key, listed);
    if (db::exec(key.site,
                 QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(QLatin1String(t.table), d.rowIdentity(), d.boundRowIdentity()),
                 {rows[index].identity})
        != 1)
        throw BandsChanged();
    // The band before reaches to the removed band's end, whatever lay between.
    AgeBands after = listed;
    after[index - 1].to = listed[index].to;
    after.removeAt(index);
    rewriteBand(key, rows[index - 1], after[index - 1]);
    checkWritten(key, after);
    tr.commit();
}

} // namespace qv
