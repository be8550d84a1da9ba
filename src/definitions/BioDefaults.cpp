/*
 * Reads and edits the biochemistry test definitions in BioTestDefinitions, leaving retired rows
 * out of its lists and shared writes. A BioTestKey leads to the bands of a test, and a band to the
 * row shown, with the working site's own row preferred. Limits on a band go to that one row, while
 * other edits are spread by WriteFannedOut over the test's rows at the site or over all current
 * rows of a code.
 */
#include "definitions/BioDefaults.h"
#include "db/Transaction.h"
#include "definitions/DefinitionEdits.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"

namespace qv {

namespace {

namespace biodefaults {
// A row is retired only when it is out of use and also has an ActiveToDate. One out of use without
// that date is still current, and so is one in use with a date.
const QString kCurrent = QStringLiteral("NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)");
} // namespace biodefaults
// Takes name, start, end and sample type in that order. Missing ages are replaced as in
// BioTestBands, so a band listed from nulls is found again.
const QString kBand = QStringLiteral("LongName = ? AND COALESCE(AgeFromDays, 0) = ? AND COALESCE(AgeToDays, %1) = ? "
                                     "AND SampleType = ?")
                          .arg(TopAgeDays);

namespace biodefaults {
QString siteName(int site) { return HospName.at(size_t(site)); }

// The rows the test's common details, plausible range and Immulite code
// reach: every current row of the name at the site.
FanOut siteRows(const BioTestKey& key)
{
    // The key's sample type is not part of the condition: an edit made under one type reaches the
    // name's current rows of every type at the site.
    return {QStringLiteral("LongName = ? AND Hospital = ? AND %1").arg(kCurrent), {key.longName, siteName(key.site)}};
}
} // namespace biodefaults

} // namespace

// PrintPriority is selected only for the sort, as a DISTINCT query can be ordered only by columns
// it selects.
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

// Empty when the band is gone or its rows have all been retired since the list was read.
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

bool BioRowAtSite(const db::Row& row, int site)
{
    return row["Hospital"].toString().compare(biodefaults::siteName(site), Qt::CaseInsensitive) == 0;
}

QString BioBandElsewhereMessage(const QString& hospital)
{
    return QStringLiteral("This age band is kept only for %1: its limits cannot be changed here.").arg(hospital.trimmed());
}

// Boxes 0 and 1 are the male high and low, 2 and 3 the female ones. A female limit also overwrites
// the male one, but not the reverse: from highs of 20 and 18, typing 25 in box 2 makes both 25, in
// box 0 only the male. Another box number changes nothing.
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

QVariant PlausibleLimitOf(const QString& text, QString* refusal)
{
    return BoxRule::number().store(text, refusal);
}

// Writes the one row of the edit. A band kept at another site is not copied here first, as
// SaveBgaBandEdit does for blood gas.
void SaveBioBandEdit(const db::RowEdit& band, int site)
{
    db::writeEdit(db::Cnxn(site), band);
}

// An empty name is answered without a query. Otherwise the condition is the one SaveBioTestEdit
// writes with.
bool BioTestAtSite(const BioTestKey& key)
{
    return !key.longName.isEmpty()
           && FanOutHasRows(db::Cnxn(key.site), QStringLiteral("BioTestDefinitions"), biodefaults::siteRows(key));
}

void SaveBioTestEdit(const BioTestKey& key, const db::RowEdit& shown)
{
    WriteFannedOut(db::Cnxn(key.site), shown, biodefaults::siteRows(key));
}

void SaveBioCommonDetails(const BioTestKey& key, const QList<db::RowEdit>& shown)
{
    // The outer transaction joins the separate edits: if one is refused, the commit is not reached
    // and the earlier ones are not kept either.
    db::Transaction tx(db::Cnxn(key.site));
    for (const db::RowEdit& e : shown)
        SaveBioTestEdit(key, e);
    tx.commit();
}

void SaveBioCodeEdit(const QString& code, const db::RowEdit& shown, int site)
{
    // No site or name is in the condition, so the code's current rows at every site change, while
    // retired rows keep their values.
    WriteFannedOut(db::Cnxn(site), shown, {QStringLiteral("Code = ? AND %1").arg(biodefaults::kCurrent), {code}});
}

} // namespace qv
