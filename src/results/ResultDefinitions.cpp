/*
 * Reads a department's test definitions once and then places any number of results against them in
 * memory. The constructor turns the rows into entries grouped by code key; placing() picks those
 * that fit a result's type, category and age, and firstInPrintOrder() reduces several picks to
 * one. Places are indexes into m_rows, so the row list and the priority list must keep the same
 * order. definitionLimits() then turns a chosen row into the limits for a patient's sex.
 */
#include "results/ResultDefinitions.h"

namespace qv::results {

namespace ResultDefinitionsFile {

// The callers pass 0 for a low limit and 9999 for a high one, so an empty limit leaves that side
// open.
double orDefault(const db::Field& f, double whenEmpty)
{
    return f.isEmpty() ? whenEmpty : f.toDouble();
}

} // namespace ResultDefinitionsFile

ResultDefinitions::ResultDefinitions(Chemistry dept, db::Connection& c, const QString& siteName, const QString& onlyCode)
{
    const QString pre = prefix(dept);
    const bool imm = dept == Chemistry::Imm;
    // Definitions kept as versions: the one in use (blood gas keeps none).
    const QString current = dept == Chemistry::Bga
                                ? QString()
                                : QStringLiteral(" AND NOT (COALESCE(D.InUse, 0) = 0 AND D.ActiveToDate IS NOT NULL)");
    // The site and the age band are not filtered here, since one read serves patients of all ages
    // and the choice between sites is made in placing(). PrnRR is asked for only in immunology, so
    // a caller must not expect it in other departments' rows.
    m_rows = db::rows(c, QStringLiteral("SELECT Code, SampleType, Category, Hospital, AgeFromDays, AgeToDays, LongName, "
                                        "ShortName, DoDelta, DeltaLimit, CheckTime, Printable, DP, PrintPriority, MaleLow, "
                                        "MaleHigh, FemaleLow, FemaleHigh, FlagMaleLow, FlagMaleHigh, FlagFemaleLow, "
                                        "FlagFemaleHigh, PlausibleLow, PlausibleHigh%1 FROM %2TestDefinitions D WHERE 1 = 1%3%4")
                                 .arg(imm ? QStringLiteral(", PrnRR") : QString(), pre, current,
                                      onlyCode.isEmpty() ? QString() : QStringLiteral(" AND D.Code = ?")),
                      onlyCode.isEmpty() ? db::Params{} : db::Params{onlyCode});
    const QString siteKey = db::boundKey(siteName);
    m_priority.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const db::Row& d = m_rows[i];
        const db::Field from = d["AgeFromDays"], to = d["AgeToDays"], type = d["SampleType"], category = d["Category"];
        Entry e;
        e.row = i;
        // A row lacking a band end, sample type or category stays in m_rows, so that indexes still
        // agree, but placing() passes over it.
        e.usable = !from.isNull() && !to.isNull() && !type.isNull() && !category.isNull();
        if (e.usable) {
            e.from = from.toLongLong();
            e.to = to.toLongLong();
            e.typeKey = db::boundKey(type.toString());
            e.categoryKey = db::boundKey(category.toString());
        }
        e.ownSite = db::boundKey(d["Hospital"].toString()) == siteKey;
        m_ofCode[db::boundKey(d["Code"].toString())].append(e);
        const db::Field priority = d["PrintPriority"];
        m_priority.append(Priority{priority.isNull(), priority.isNull() ? 0 : priority.toLongLong()});
    }
}

// The keys must come from db::boundKey, as the stored ones do, or equal codes may not meet. Both
// ends of the band count: with bands 0 to 30 and 31 to 365, an age of 30 falls in the first and 31
// in the second.
ResultDefinitions::Placing ResultDefinitions::placing(const QString& codeKey, const QString& typeKey,
                                                      const QString& categoryKey, int ageDays) const
{
    Placing holding;
    // The remembered pointer leads into m_ofCode, which is filled only in the constructor, so it
    // stays valid for the object's life. Changing the hash later would leave it dangling.
    if (!m_lastEntries || codeKey != m_lastCode) {
        const auto found = m_ofCode.constFind(codeKey);
        if (found == m_ofCode.cend())
            return holding;
        m_lastCode = codeKey;
        m_lastEntries = &*found;
    }
    const QList<Entry>& entries = *m_lastEntries;
    bool siteHolds = false;
    for (const Entry& e : entries) {
        if (!e.usable || e.from > ageDays || e.to < ageDays || e.typeKey != typeKey || e.categoryKey != categoryKey)
            continue;
        holding.append(e.row);
        siteHolds = siteHolds || e.ownSite;
    }
    if (!siteHolds)
        return holding;
    // One definition row per result: where two sites' rows hold the band, the read site's.
    Placing own;
    // If rows 4 and 7 both fit and only 7 belongs to the read site, the result is 7 alone.
    for (const Entry& e : entries)
        if (e.ownSite && holding.contains(e.row))
            own.append(e.row);
    return own;
}

int ResultDefinitions::firstInPrintOrder(const Placing& places) const
{
    int best = -1;
    for (int row : places) {
        if (best < 0) {
            best = row;
            continue;
        }
        const Priority& a = m_priority[row];
        const Priority& b = m_priority[best];
        // A row without a priority loses to one that has it, and only a strictly smaller value
        // replaces the best so far. Priorities none, 20, 10, 10 therefore give the third row.
        if (a.none != b.none ? b.none : (!a.none && a.value < b.value))
            best = row;
    }
    return best;
}

FrozenRanges definitionLimits(const db::Row& d, const QString& sexInitial)
{
    using ResultDefinitionsFile::orDefault;
    // The limit columns of the patient's sex; any other sex, or none: the widest pair.
    const bool male = sexInitial == QLatin1String("M");
    const bool female = sexInitial == QLatin1String("F");
    FrozenRanges r;
    // With male limits 13 to 17 and female limits 11 to 15, "M" gives 13 to 17, "F" gives 11 to
    // 15, and any other initial 11 to 17. The flag limits follow the same choice, while the
    // plausible limits do not depend on sex.
    r.NormalLow = frozenLimit(orDefault(male ? d["MaleLow"] : d["FemaleLow"], 0));
    r.NormalHigh = frozenLimit(orDefault(female ? d["FemaleHigh"] : d["MaleHigh"], 9999));
    r.FlagLow = frozenLimit(orDefault(male ? d["FlagMaleLow"] : d["FlagFemaleLow"], 0));
    r.FlagHigh = frozenLimit(orDefault(female ? d["FlagFemaleHigh"] : d["FlagMaleHigh"], 9999));
    r.PlausibleLow = frozenLimit(orDefault(d["PlausibleLow"], 0));
    r.PlausibleHigh = frozenLimit(orDefault(d["PlausibleHigh"], 9999));
    return r;
}

} // namespace qv::results
