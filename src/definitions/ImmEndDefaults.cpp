#include "definitions/ImmEndDefaults.h"
#include "frame/core/BoxRules.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"

namespace qv {

namespace {

namespace immenddefaults {
const QString kCurrent = QStringLiteral("NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)");
} // namespace immenddefaults

bool isImm(const ImmEndKey& k) { return k.department == ImmEndDepartment::Immunology; }

namespace immenddefaults {
// The only two tables this file addresses.
QString tableOf(ImmEndDepartment d)
{
    return d == ImmEndDepartment::Immunology ? QStringLiteral("ImmTestDefinitions")
                                             : QStringLiteral("EndTestDefinitions");
}
} // namespace immenddefaults

namespace immenddefaults {
QString siteName(int site) { return HospName.at(size_t(site)); }
} // namespace immenddefaults

QString bandCategory(const QString& category)
{
    return category.trimmed().isEmpty() ? QStringLiteral("Default") : category;
}

// The test's rows of one band, sample type and category, with the analyser for
// immunology; the values in `params`.
QString bandWhere(const ImmEndKey& k, const AgeBand& band, const QString& category, db::Params& params)
{
    QString w = QStringLiteral("LongName = ? AND AgeFromDays = ? AND AgeToDays = ? AND SampleType = ? "
                               "AND COALESCE(Category, '') = ?");
    params << k.longName << band.from << band.to << k.sampleType << category;
    if (isImm(k)) {
        w += QStringLiteral(" AND COALESCE(Analyser, '') = ?");
        params << k.analyser;
    }
    return w + QStringLiteral(" AND ") + immenddefaults::kCurrent;
}

std::optional<db::Row> firstRow(const ImmEndKey& k, const QString& sql, const db::Params& params)
{
    const auto found = db::rows(k.site, sql, params);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

namespace immenddefaults {
// A typed limit as stored: an empty box is no limit (NULL, which the result
// screens read as open), never 0; a text that is not a plain number ("4,5",
// "2OO") has no value.
std::optional<QVariant> limitOf(const QString& text)
{
    const QVariant v = BoxRule::number().store(text);
    if (!v.isValid())
        return std::nullopt;
    return v;
}
} // namespace immenddefaults

} // namespace

QString ImmAnalyserCode(int choice)
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QString(),
                                   QStringLiteral("ImmunoCAP")};
    return codes.value(choice);
}

QString EndAnalyserCode(int choice, const QString& caption)
{
    if (caption.isEmpty())
        return {};
    switch (choice) {
    case 0:
        if (caption.toUpper() == QLatin1String("OLYMPUS"))
            return QStringLiteral("A");
        if (caption.toUpper() == QLatin1String("INTEGRA"))
            return QStringLiteral("I");
        return caption.left(1);
    case 1: return caption.left(1);
    case 2:
    case 3: return caption;
    default: return {};
    }
}

QStringList ImmEndTestNames(ImmEndDepartment d, const QString& sampleType, const QString& analyser, int site)
{
    QString sql = QStringLiteral("SELECT DISTINCT LongName FROM %1 WHERE SampleType = ? AND COALESCE(Analyser, '') = ? "
                                 "AND %2")
                      .arg(immenddefaults::tableOf(d), immenddefaults::kCurrent);
    db::Params params{sampleType, analyser};
    if (d == ImmEndDepartment::Immunology) {
        sql += QStringLiteral(" AND Hospital = ?");
        params << immenddefaults::siteName(site);
    }
    QStringList out;
    for (const db::Row& r : db::rows(site, sql + QStringLiteral(" ORDER BY LongName"), params))
        out << r["LongName"].toString();
    return out;
}

QStringList ImmEndCategories()
{
    QStringList out;
    bool hasDefault = false;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Cat FROM Categorys ORDER BY COALESCE(ListOrder, 0), Cat"))) {
        const QString c = r["Cat"].toString().trimmed();
        hasDefault = hasDefault || c.toUpper() == QLatin1String("DEFAULT");
        out << c;
    }
    if (!hasDefault)
        out.prepend(QStringLiteral("Default"));
    return out;
}

AgeBands ImmEndBands(const ImmEndKey& key)
{
    db::Params params{key.longName, key.sampleType, bandCategory(key.category)};
    QString sql = QStringLiteral("SELECT AgeFromDays, AgeToDays FROM %1 WHERE LongName = ? AND SampleType = ? "
                                 "AND COALESCE(Category, '') = ? AND %2")
                      .arg(immenddefaults::tableOf(key.department), immenddefaults::kCurrent);
    if (isImm(key)) {
        sql += QStringLiteral(" AND COALESCE(Analyser, '') = ?");
        params << key.analyser;
    }
    AgeBands out;
    for (const db::Row& r : db::rows(key.site, sql + QStringLiteral(" ORDER BY AgeFromDays, AgeToDays"), params))
        out.append({r["AgeFromDays"].toInt(), r["AgeToDays"].toInt()});
    return out;
}

std::optional<db::Row> ImmEndDefaultRow(const ImmEndKey& key, const AgeBand& band)
{
    db::Params params;
    const QString where = bandWhere(key, band, QStringLiteral("Default"), params);
    params << immenddefaults::siteName(key.site);
    if (auto exact = firstRow(key,
                              QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END")
                                  .arg(immenddefaults::tableOf(key.department), where),
                              params))
        return exact;
    // A category with bands of its own: the "Default" rows have other bounds.
    // The test's units, decimals, short name and code are still those of its
    // "Default" rows (their first band), else of the category's own row, never
    // nothing: boxes left empty would be written back as empties.
    for (const QString& category : {QStringLiteral("Default"), key.category}) {
        db::Params p{key.longName, key.sampleType, category};
        QString w = QStringLiteral("LongName = ? AND SampleType = ? AND COALESCE(Category, '') = ?");
        if (isImm(key)) {
            w += QStringLiteral(" AND COALESCE(Analyser, '') = ?");
            p << key.analyser;
        }
        p << immenddefaults::siteName(key.site);
        if (auto any = firstRow(key,
                                QStringLiteral("SELECT * FROM %1 WHERE %2 AND %3 ORDER BY CASE WHEN Hospital = ? THEN 0 "
                                               "ELSE 1 END, COALESCE(AgeFromDays, 0)")
                                    .arg(immenddefaults::tableOf(key.department), w, immenddefaults::kCurrent),
                                p))
            return any;
    }
    return std::nullopt;
}

std::optional<db::Row> ImmEndCategoryRow(const ImmEndKey& key, const AgeBand& band)
{
    if (bandCategory(key.category).toUpper() == QLatin1String("DEFAULT"))
        return std::nullopt;
    db::Params params;
    const QString where = bandWhere(key, band, key.category, params);
    params << immenddefaults::siteName(key.site);
    return firstRow(key,
                    QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END")
                        .arg(immenddefaults::tableOf(key.department), where),
                    params);
}

std::optional<db::Row> ImmEndBandRow(const ImmEndKey& key, const AgeBand& band)
{
    db::Params params;
    QString where = bandWhere(key, band, key.category, params);
    if (isImm(key)) {
        where += QStringLiteral(" AND Hospital = ?");
        params << immenddefaults::siteName(key.site);
        return firstRow(key, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(immenddefaults::tableOf(key.department), where), params);
    }
    params << immenddefaults::siteName(key.site);
    return firstRow(key,
                    QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END")
                        .arg(immenddefaults::tableOf(key.department), where),
                    params);
}

namespace {
namespace immenddefaults {
// The typed limits as stored, or nothing when one is not a number.
std::optional<db::Params> limitsOf(const QStringList& texts)
{
    db::Params out;
    for (const QString& text : texts) {
        const auto v = limitOf(text);
        if (!v)
            return std::nullopt;
        out << *v;
    }
    return out;
}

// Writes `sets` (values first in `set`) on the band's row at the working site,
// adding the row first when the site has none: a limit typed over another
// site's band must reach a row, never vanish while the box shows it.
void writeBandRow(const ImmEndKey& key, const AgeBand& band, const ImmEndNewRow& added, const QString& sets,
                  const db::Params& set)
{
    db::Transaction t(db::Cnxn(key.site));
    db::Params params;
    const QString where = bandWhere(key, band, key.category, params) + QStringLiteral(" AND Hospital = ?");
    params << siteName(key.site);
    const QString table = tableOf(key.department);
    if (!db::exists(key.site, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, where), params)) {
        db::Values v{{"LongName", key.longName}, {"AgeFromDays", band.from}, {"AgeToDays", band.to},
                     {"SampleType", key.sampleType}, {"Hospital", siteName(key.site)}, {"Category", key.category},
                     {"H", int(added.h)}, {"S", int(added.s)}, {"L", int(added.l)}, {"O", int(added.o)},
                     {"G", int(added.g)}, {"J", int(added.j)}, {"ShortName", added.shortName}, {"Code", added.code},
                     {"InUse", 1}, {"ImmunoCode", added.immunoCode}};
        if (isImm(key))
            v.append({"Analyser", key.analyser});
        // A blank Printable reads as "not printed" and a blank Known to
        // Analyser keeps the test off the order screens: the new band takes
        // the switches the test's other rows carry.
        QStringList switches{QStringLiteral("Printable"), QStringLiteral("Eod"), QStringLiteral("KnownToAnalyser")};
        if (isImm(key))
            switches << QStringLiteral("PrnRR") << QStringLiteral("vward") << QStringLiteral("Haem");
        const auto like = db::rows(key.site,
                                   QStringLiteral("SELECT %1 FROM %2 WHERE LongName = ? AND SampleType = ? AND %3 "
                                                  "ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END, "
                                                  "CASE WHEN COALESCE(Category, '') = ? THEN 0 ELSE 1 END LIMIT 1")
                                       .arg(switches.join(QStringLiteral(", ")), table, kCurrent),
                                   {key.longName, key.sampleType, siteName(key.site), key.category});
        if (!like.isEmpty())
            for (const QString& c : switches)
                if (!like.first()[c].isNull())
                    v.append({c, like.first()[c].toInt()});
        db::insert(db::Cnxn(key.site), table, v);
    }
    db::exec(key.site, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets, where), set + params);
    t.commit();
}
} // namespace immenddefaults
} // namespace

bool SaveImmEndNormals(const ImmEndKey& key, const AgeBand& band, const QStringList& limits, const ImmEndNewRow& added)
{
    // No test picked (the sample type changed under the band): no row to write.
    if (key.longName.trimmed().isEmpty())
        return false;
    const auto set = immenddefaults::limitsOf(limits.mid(0, 4));
    if (!set || limits.size() < 4)
        return false;
    immenddefaults::writeBandRow(key, band, added,
                                 QStringLiteral("MaleLow = ?, MaleHigh = ?, FemaleLow = ?, FemaleHigh = ?"), *set);
    return true;
}

bool SaveImmEndFlags(const ImmEndKey& key, const AgeBand& band, const FlagRange& r, const ImmEndNewRow& added)
{
    if (key.longName.trimmed().isEmpty())
        return false;
    const auto set = immenddefaults::limitsOf({r.maleLow, r.maleHigh, r.femaleLow, r.femaleHigh});
    if (!set)
        return false;
    immenddefaults::writeBandRow(key, band, added,
                                 QStringLiteral("FlagMaleLow = ?, FlagMaleHigh = ?, FlagFemaleLow = ?, FlagFemaleHigh = ?"),
                                 *set);
    return true;
}

bool SaveImmEndPlausible(const ImmEndKey& key, const QString& code, bool high, const QString& text, QString* refusal)
{
    const QVariant limit = PlausibleLimitOf(text, refusal);
    if (!limit.isValid())
        return false;
    const QString column = high ? QStringLiteral("PlausibleHigh") : QStringLiteral("PlausibleLow");
    const QString by = isImm(key) ? QStringLiteral("Code") : QStringLiteral("LongName");
    db::exec(key.site,
             QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND Hospital = ? AND COALESCE(Category, '') = ? AND %4")
                 .arg(immenddefaults::tableOf(key.department), column, by, immenddefaults::kCurrent),
             {limit, isImm(key) ? code : key.longName, immenddefaults::siteName(key.site), key.category});
    return true;
}

void SaveImmEndSwitch(const ImmEndKey& key, const QString& code, ImmEndSwitch which, bool on)
{
    QString column;
    bool byCode = true;
    switch (which) {
    case ImmEndSwitch::InUse: column = QStringLiteral("InUse"); break;
    case ImmEndSwitch::Printable: column = QStringLiteral("Printable"); break;
    case ImmEndSwitch::ViewOnWard: column = QStringLiteral("vward"); break;
    case ImmEndSwitch::EndOfDay: column = QStringLiteral("Eod"); byCode = false; break;
    case ImmEndSwitch::Immunohaem: column = QStringLiteral("Haem"); byCode = false; break;
    case ImmEndSwitch::PrintRefRange: column = QStringLiteral("PrnRR"); byCode = false; break;
    }
    const QString table = immenddefaults::tableOf(key.department);
    if (byCode) {
        db::exec(key.site, QStringLiteral("UPDATE %1 SET %2 = ? WHERE Code = ? AND %3").arg(table, column, immenddefaults::kCurrent),
                 {on ? 1 : 0, code});
        return;
    }
    if (isImm(key))
        db::exec(key.site,
                 QStringLiteral("UPDATE %1 SET %2 = ? WHERE LongName = ? AND COALESCE(Analyser, '') = ? AND %3")
                     .arg(table, column, immenddefaults::kCurrent),
                 {on ? 1 : 0, key.longName, key.analyser});
    else
        db::exec(key.site, QStringLiteral("UPDATE %1 SET %2 = ? WHERE LongName = ? AND %3").arg(table, column, immenddefaults::kCurrent),
                 {on ? 1 : 0, key.longName});
}

void SaveImmEndImmunoCode(const ImmEndKey& key, const QString& code, const QString& text)
{
    const QString by = isImm(key) ? QStringLiteral("Code") : QStringLiteral("LongName");
    db::exec(key.site,
             QStringLiteral("UPDATE %1 SET ImmunoCode = ? WHERE %2 = ? AND Hospital = ? AND %3")
                 .arg(immenddefaults::tableOf(key.department), by, immenddefaults::kCurrent),
             {text.trimmed(), isImm(key) ? code : key.longName, immenddefaults::siteName(key.site)});
}

void SaveImmEndCommonDetails(const ImmEndKey& key, const BioCommonDetails& d, const QString& shortName)
{
    if (key.longName.isEmpty())
        return;
    const int checkTime = d.checkTime.trimmed().isEmpty() ? 1 : int(Val(d.checkTime));
    QString sets = QStringLiteral("H = ?, S = ?, L = ?, O = ?, G = ?, J = ?, KnownToAnalyser = ?, PrintPriority = ?, "
                                  "DP = ?, DeltaLimit = ?, DoDelta = ?, Units = ?, BarCode = ?, ShortName = ?, "
                                  "CheckTime = ?");
    db::Params params{int(d.h), int(d.s), int(d.l), int(d.o), int(d.g), int(d.j), int(d.known), int(Val(d.priority)),
                      int(Val(d.dp)), Val(d.deltaLimit), int(d.doDelta), d.units, d.barCode, shortName, checkTime};
    if (!isImm(key)) {
        sets += QStringLiteral(", ShowLessThan = ?, ShowMoreThan = ?");
        params << int(d.showLessThan) << int(d.showMoreThan);
    }
    QString where = QStringLiteral("LongName = ? AND SampleType = ? AND Hospital = ? AND COALESCE(Category, '') = ?");
    params << key.longName << key.sampleType << immenddefaults::siteName(key.site) << key.category;
    if (isImm(key)) {
        where += QStringLiteral(" AND COALESCE(Analyser, '') = ?");
        params << key.analyser;
    }
    db::exec(key.site,
             QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4").arg(immenddefaults::tableOf(key.department), sets, where, immenddefaults::kCurrent),
             params);
}

} // namespace qv
