#include "definitions/BioDefaults.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"

namespace qv {

namespace {

namespace biodefaults {
const QString kCurrent = QStringLiteral("NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)");
} // namespace biodefaults
const QString kBand = QStringLiteral("LongName = ? AND COALESCE(AgeFromDays, 0) = ? AND COALESCE(AgeToDays, %1) = ? "
                                     "AND SampleType = ?")
                          .arg(TopAgeDays);

namespace biodefaults {
QString siteName(int site) { return HospName.at(size_t(site)); }
} // namespace biodefaults

namespace biodefaults {
// A typed limit as it is stored: an empty box is 0, a text that is not a
// number has no value.
std::optional<double> limitOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    if (!IsNumeric(text))
        return std::nullopt;
    return CDbl(text);
}

bool writeBand(const BioTestKey& key, const AgeBand& band, const QStringList& columns, const QStringList& texts)
{
    db::Params params;
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i) {
        const auto v = biodefaults::limitOf(texts[i]);
        if (!v)
            return false;
        sets << columns[i] + QStringLiteral(" = ?");
        params << *v;
    }
    params << key.longName << band.from << band.to << key.sampleType << biodefaults::siteName(key.site);
    db::exec(key.site,
             QStringLiteral("UPDATE BioTestDefinitions SET %1 WHERE %2 AND Hospital = ? AND %3")
                 .arg(sets.join(QStringLiteral(", ")), kBand, biodefaults::kCurrent),
             params);
    return true;
}
} // namespace biodefaults

} // namespace

QStringList BioTestNames(const QString& sampleType, const QString& analyser, int site)
{
    QStringList out;
    for (const db::Row& r : db::rows(site,
                                     QStringLiteral("SELECT DISTINCT LongName, PrintPriority FROM BioTestDefinitions "
                                                    "WHERE SampleType = ? AND Analyser = ? AND %1 "
                                                    "ORDER BY PrintPriority, LongName")
                                         .arg(biodefaults::kCurrent),
                                     {sampleType, analyser}))
        out << r["LongName"].toString();
    return out;
}

AgeBands BioTestBands(const BioTestKey& key)
{
    AgeBands out;
    for (const db::Row& r :
         db::rows(key.site,
                  QStringLiteral("SELECT COALESCE(AgeFromDays, 0) AS F, COALESCE(AgeToDays, %1) AS T "
                                 "FROM BioTestDefinitions WHERE LongName = ? AND SampleType = ? AND %2 "
                                 "ORDER BY COALESCE(AgeFromDays, 0)")
                      .arg(TopAgeDays)
                      .arg(biodefaults::kCurrent),
                  {key.longName, key.sampleType}))
        out.append({r["F"].toInt(), r["T"].toInt()});
    return out;
}

std::optional<db::Row> BioBandRow(const BioTestKey& key, const AgeBand& band)
{
    // The working site's own row first, then any other.
    const auto found = db::rows(key.site,
                                QStringLiteral("SELECT * FROM BioTestDefinitions WHERE %1 AND %2 "
                                               "ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END")
                                    .arg(kBand, biodefaults::kCurrent),
                                {key.longName, band.from, band.to, key.sampleType, biodefaults::siteName(key.site)});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool SaveBioNormals(const BioTestKey& key, const AgeBand& band, const QString& maleLow, const QString& maleHigh,
                    const QString& femaleLow, const QString& femaleHigh)
{
    return biodefaults::writeBand(key, band, {"MaleLow", "MaleHigh", "FemaleLow", "FemaleHigh"},
                     {maleLow, maleHigh, femaleLow, femaleHigh});
}

FlagRange TypeFlagLimit(FlagRange range, int box, const QString& text)
{
    switch (box) {
    case 0: range.maleHigh = text; break;
    case 1: range.maleLow = text; break;
    case 2: range.femaleHigh = range.maleHigh = text; break;
    case 3: range.femaleLow = range.maleLow = text; break;
    default: break;
    }
    return range;
}

bool SaveBioFlags(const BioTestKey& key, const AgeBand& band, const FlagRange& r)
{
    return biodefaults::writeBand(key, band, {"FlagMaleLow", "FlagMaleHigh", "FlagFemaleLow", "FlagFemaleHigh"},
                     {r.maleLow, r.maleHigh, r.femaleLow, r.femaleHigh});
}

void SaveBioPlausible(const BioTestKey& key, bool high, const QString& text)
{
    db::exec(key.site,
             QStringLiteral("UPDATE BioTestDefinitions SET %1 = ? WHERE LongName = ? AND Hospital = ? AND %2")
                 .arg(high ? QStringLiteral("PlausibleHigh") : QStringLiteral("PlausibleLow"), biodefaults::kCurrent),
             {PlausibleLimitOf(text), key.longName, biodefaults::siteName(key.site)});
}

QVariant PlausibleLimitOf(const QString& text)
{
    return text.trimmed().isEmpty() ? db::nullDouble() : QVariant(Val(text));
}

void SaveBioSwitch(const QString& code, BioCodeSwitch which, bool on, int site)
{
    const char* column = which == BioCodeSwitch::InUse      ? "InUse"
                         : which == BioCodeSwitch::EndOfDay ? "Eod"
                                                            : "Printable";
    db::exec(site,
             QStringLiteral("UPDATE BioTestDefinitions SET %1 = ? WHERE Code = ? AND %2").arg(QLatin1String(column), biodefaults::kCurrent),
             {on ? 1 : 0, code});
}

void SaveBioImmunoCode(const BioTestKey& key, const QString& text)
{
    db::exec(key.site,
             QStringLiteral("UPDATE BioTestDefinitions SET ImmunoCode = ? WHERE LongName = ? AND Hospital = ? AND %1")
                 .arg(biodefaults::kCurrent),
             {text.trimmed(), key.longName, biodefaults::siteName(key.site)});
}

void SaveBioCommonDetails(const BioTestKey& key, const BioCommonDetails& d)
{
    const int checkTime = d.checkTime.trimmed().isEmpty() ? 1 : int(Val(d.checkTime));
    db::exec(key.site,
             QStringLiteral("UPDATE BioTestDefinitions SET H = ?, S = ?, L = ?, O = ?, G = ?, J = ?, "
                            "KnownToAnalyser = ?, PrintPriority = ?, DP = ?, DeltaLimit = ?, DoDelta = ?, Units = ?, "
                            "BarCode = ?, CheckTime = ?, ShowLessThan = ?, ShowMoreThan = ? "
                            "WHERE LongName = ? AND Hospital = ? AND %1")
                 .arg(biodefaults::kCurrent),
             {int(d.h), int(d.s), int(d.l), int(d.o), int(d.g), int(d.j), int(d.known), int(Val(d.priority)),
              int(Val(d.dp)), Val(d.deltaLimit), int(d.doDelta), d.units, d.barCode, checkTime, int(d.showLessThan),
              int(d.showMoreThan), key.longName, biodefaults::siteName(key.site)});
}

} // namespace qv
