/*
 * Reads and edits the blood gas test definitions kept in BgaTestDefinitions. A screen goes from
 * test names to the bands of one test, then to the row of one band, and hands its changes back as
 * a RowEdit that carries the loaded values. Limits typed on a band go to a single row, copied to
 * the working site first if needed. The plausible range, switches and common details are spread
 * over many rows by WriteFannedOut. The functions that list and find bands must agree on how
 * missing ages are read, or a listed band could not be found again.
 */
#include "definitions/BgaDefinitions.h"
#include "definitions/DefinitionEdits.h"
#include "db/Catalogue.h"
#include "definitions/BioDefaults.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"

namespace qv {

namespace {

namespace bgadefinitions {
// The name found here is what the Hospital column is compared with and filled with, so site must
// be a valid index into HospName.
QString siteName(int site) { return HospName.at(size_t(site)); }

// The rows the plausible range and the common details reach: every band and
// sample type of the test at the site.
FanOut siteRows(const QString& longName, int site)
{
    return {QStringLiteral("LongName = ? AND Hospital = ?"), {longName, siteName(site)}};
}
} // namespace bgadefinitions

// Returns fixed SQL text without placeholders, so callers can insert it anywhere in a query
// without shifting their bound parameters.
QString condition(BgaSample s)
{
    switch (s) {
    case BgaSample::Serum: return QStringLiteral("SampleType = 'S'");
    case BgaSample::Urine: return QStringLiteral("SampleType = 'U'");
    case BgaSample::Other: break;
    }
    // COALESCE brings rows without a sample type in here. NULL NOT IN (...) is not true in SQL, so
    // without it they would appear under none of the three samples.
    return QStringLiteral("COALESCE(SampleType, '') NOT IN ('S', 'U')");
}

// Reading under Other accepts many codes but a write needs one, so this gives "C" and BgaBands
// replaces it when it finds a row with another code.
QString writtenType(BgaSample s)
{
    return s == BgaSample::Serum ? QStringLiteral("S") : s == BgaSample::Urine ? QStringLiteral("U") : QStringLiteral("C");
}

namespace bgadefinitions {
// The band as listed: a row without bounds is listed from 0 to 43870 days.
const QString kBandWhere = QStringLiteral("LongName = ? AND COALESCE(AgeFromDays, 0) = ? "
                                          "AND COALESCE(AgeToDays, 43870) = ? AND SampleType = ?");
} // namespace bgadefinitions

} // namespace

// Grouping lists a test once even when its rows differ in priority, and the lowest one places it:
// priorities 5 and 2 sort as 2. A missing priority counts as 0 and so comes early.
QStringList BgaTestNames(BgaSample sample)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT LongName, MIN(COALESCE(PrintPriority, 0)) AS P FROM "
                                                       "BgaTestDefinitions WHERE %1 GROUP BY LongName ORDER BY P, LongName")
                                            .arg(condition(sample))))
        out << r["LongName"].toString();
    return out;
}

BgaBandList BgaBands(const QString& longName, BgaSample sample)
{
    BgaBandList out;
    // This stays the answer when the test has no row under the sample.
    out.sampleType = writtenType(sample);
    const auto rows = db::rows(0,
                               QStringLiteral("SELECT COALESCE(AgeFromDays, 0) AS F, COALESCE(AgeToDays, 43870) AS T, "
                                              "SampleType FROM BgaTestDefinitions WHERE LongName = ? AND %1 "
                                              "ORDER BY COALESCE(AgeFromDays, 0), COALESCE(AgeToDays, 43870)")
                                   .arg(condition(sample)),
                               {longName});
    for (const db::Row& r : rows)
        out.bands.append({r["F"].toInt(), r["T"].toInt()});
    // Under CSF/Other the rows shown may carry any code: edits go to theirs.
    if (!rows.isEmpty() && sample == BgaSample::Other)
        out.sampleType = rows.first()["SampleType"].toString();
    return out;
}

// Several sites may keep the same band, so the row of site 0 is sorted first and another site's
// row is used only when it has none. Empty means that no row has the band any longer.
std::optional<db::Row> BgaBandRow(const QString& longName, BgaSample sample, const AgeBand& band)
{
    const auto found = db::rows(0,
                                QStringLiteral("SELECT * FROM BgaTestDefinitions WHERE LongName = ? AND COALESCE(AgeFromDays, 0) = ? "
                                               "AND COALESCE(AgeToDays, 43870) = ? AND %1 "
                                               "ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END")
                                    .arg(condition(sample)),
                                {longName, band.from, band.to, bgadefinitions::siteName(0)});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// There are two ways through. A row of the working site is updated directly. For a row of another
// site, the code checks that the band is still missing here and the row shown is unchanged, copies
// that row, and puts the typed values on the copy; the other site's row keeps its limits.
void SaveBgaBandEdit(const QString& longName, const QString& sampleType, const AgeBand& band,
                     const db::RowEdit& shown, bool atSite, int site)
{
    if (!shown.changed())
        return;
    db::Connection& c = db::Cnxn(site);
    if (atSite) {
        db::writeEdit(c, shown);
        return;
    }
    // The order follows the placeholders of kBandWhere: name, start, end, sample type. Hospital
    // comes last because both statements using atThisSite add it at the end.
    const db::Params bandParams{longName, band.from, band.to, sampleType};
    const db::Params atThisSite = bandParams + db::Params{bgadefinitions::siteName(site)};
    db::Transaction tx(c);
    // The list shows every site's bands; one this site lacks gets a copy of the
    // row shown, so the typed limit is stored rather than lost. A copy made
    // meanwhile at another workstation, or a row shown that changed since, is
    // a change made elsewhere.
    const QString mine = QStringLiteral("SELECT 1 FROM BgaTestDefinitions WHERE %1 AND Hospital = ?")
                             .arg(bgadefinitions::kBandWhere);
    // Without this test a second row for the same band and site could be inserted, and the update
    // below would then change both.
    if (db::exists(c, mine, atThisSite))
        throw db::ChangedElsewhere(shown.table, shown.key, shown.columns(), mine, __LINE__);
    // Looks for the row shown under its rowguid, with each changed column still at its loaded
    // value. The first pair of shown.key must therefore be the rowguid. Columns the user did not
    // change are not compared.
    QString check = QStringLiteral("SELECT 1 FROM BgaTestDefinitions WHERE rowguid = ?");
    db::Params checkParams{shown.key.value(0).second};
    for (const db::ColumnChange& ch : shown.changes) {
        check += QStringLiteral(" AND ");
        db::appendSameAsLoaded(c.dialect(), ch.column, ch.loaded, check, checkParams);
    }
    if (!db::exists(c, check, checkParams))
        throw db::ChangedElsewhere(shown.table, shown.key, shown.columns(), check, __LINE__);
    // The column list is read from the database, so a column added to the table later is copied
    // without a change here. rowguid is left out because the copy must not carry the identity of
    // its source, and Hospital because the working site's name is put in its place.
    QStringList copied;
    for (const QString& col : db::columns(c, QStringLiteral("BgaTestDefinitions")))
        if (col.compare(QLatin1String("rowguid"), Qt::CaseInsensitive) != 0
            && col.compare(QLatin1String("Hospital"), Qt::CaseInsensitive) != 0)
            copied << db::ident(col);
    const QString cols = copied.join(QStringLiteral(", "));
    // Both uses of %1 receive the same list, which keeps the inserted and selected columns in
    // step. The site name fills the first placeholder and the source row's rowguid the second.
    db::exec(c,
             QStringLiteral("INSERT INTO BgaTestDefinitions (%1, Hospital) SELECT %1, ? FROM BgaTestDefinitions "
                            "WHERE rowguid = ?")
                 .arg(cols),
             {bgadefinitions::siteName(site), shown.key.value(0).second});
    // The copy still holds the other site's limits at this point; only the changed columns are now
    // set to the typed values.
    QStringList sets;
    db::Params values;
    for (const db::ColumnChange& ch : shown.changes) {
        sets << db::ident(ch.column) + QStringLiteral(" = ?");
        values << ch.now;
    }
    // The ages and sample type were copied as they stood, so the band condition finds the new row.
    // The SET values are bound ahead of the condition's because their placeholders come first.
    db::exec(c,
             QStringLiteral("UPDATE BgaTestDefinitions SET %1 WHERE %2 AND Hospital = ?")
                 .arg(sets.join(QStringLiteral(", ")), bgadefinitions::kBandWhere),
             values + atThisSite);
    // The checks, the copy and the update count as one step: a throw on the way never reaches this
    // commit, so no copy without the typed limit is left.
    tx.commit();
}

// Tells the caller which value of atSite to pass to SaveBgaBandEdit. Spaces around the name and
// its case make no difference.
bool BgaRowAtSite(const db::Row& row, int site)
{
    return row["Hospital"].toString().trimmed().compare(bgadefinitions::siteName(site).trimmed(), Qt::CaseInsensitive) == 0;
}

// Asks with the same condition the plausible range and common details are written with, so true
// means those writes have a row to reach.
bool BgaTestAtSite(const QString& longName, int site)
{
    return FanOutHasRows(db::Cnxn(site), QStringLiteral("BgaTestDefinitions"), bgadefinitions::siteRows(longName, site));
}

void SaveBgaPlausibleEdit(const QString& longName, const db::RowEdit& shown, int site)
{
    WriteFannedOut(db::Cnxn(site), shown, bgadefinitions::siteRows(longName, site));
}

void SaveBgaSwitchEdit(const QString& code, const db::RowEdit& shown, int site)
{
    // The condition names neither site nor long name, unlike siteRows, so a switch clicked at one
    // site changes the code's rows at the others too.
    WriteFannedOut(db::Cnxn(site), shown, {QStringLiteral("Code = ?"), {code}});
}

void SaveBgaCommonDetails(const QString& longName, const db::RowEdit& shown, int site)
{
    WriteFannedOut(db::Cnxn(site), shown, bgadefinitions::siteRows(longName, site));
}

// Stops at the first empty field and returns its message, and text of spaces alone counts as
// empty. Whether the code is already taken is not looked at here: BgaCodeUsed answers that.
QString CheckNewBgaTest(const QString& sampleTypeText, const QString& code, const QString& shortName,
                        const QString& longName)
{
    if (sampleTypeText.trimmed().isEmpty())
        return QStringLiteral("SELECT Sample Type.");
    if (code.trimmed().isEmpty())
        return QStringLiteral("Enter Code.");
    if (shortName.trimmed().isEmpty())
        return QStringLiteral("Enter Short Name.");
    if (longName.trimmed().isEmpty())
        return QStringLiteral("Enter Long Name.");
    return {};
}

// Holds nothing after answering, so it serves as an early warning only; AddBgaTest asks again
// under its lock.
bool BgaCodeUsed(const QString& code)
{
    return db::exists(0, "SELECT 1 FROM BgaTestDefinitions WHERE Code = ?", {code.trimmed()});
}

bool AddBgaTest(const QString& sampleTypeCode, const QString& code, const QString& shortName, const QString& longName,
                const QString& units, int site)
{
    db::Connection& c = db::Cnxn(site);
    db::Transaction tx(c);
    // The hold must come before the test for the code. Two workstations could otherwise both find
    // the code free and both insert it.
    db::holdUntilCommit(c, QStringLiteral("quorvane new test BgaTestDefinitions"));
    if (db::exists(c, "SELECT 1 FROM BgaTestDefinitions WHERE Code = ?", {code.trimmed()}))
        return false;
    // One row is written, for the given site and sample type, with limits wide open: 0 to 999 for
    // the normal and flag ranges and 0 to 9999 for the plausible one. Print priority 999 puts the
    // test behind those with a lower number.
    db::insert(c, "BgaTestDefinitions",
               {{"Code", code.trimmed().toUpper()}, {"ShortName", shortName.trimmed()}, {"LongName", longName.trimmed()},
                {"SampleType", sampleTypeCode}, {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"MaleLow", 0},
                {"MaleHigh", 999}, {"FemaleLow", 0}, {"FemaleHigh", 999}, {"FlagMaleLow", 0}, {"FlagMaleHigh", 999},
                {"FlagFemaleLow", 0}, {"FlagFemaleHigh", 999}, {"PlausibleLow", 0}, {"PlausibleHigh", 9999},
                {"DoDelta", 0}, {"DeltaLimit", 0}, {"DP", 1}, {"PrintPriority", 999}, {"Units", units},
                {"BarCode", QString()}, {"KnownToAnalyser", 1}, {"InUse", 1}, {"h", 0}, {"s", 0}, {"l", 0}, {"o", 0},
                {"g", 0}, {"J", 0}, {"Printable", 0}, {"LControlLow", 0}, {"LControlHigh", 999}, {"NControlLow", 0},
                {"NControlHigh", 999}, {"HControlLow", 0}, {"HControlHigh", 999}, {"Hospital", bgadefinitions::siteName(site)},
                {"Category", QString()}});
    tx.commit();
    return true;
}

// A missing InUse counts as in use: null and 1 read as true, 0 as false.
QList<BgaListedTest> BgaTests()
{
    QList<BgaListedTest> out;
    for (const db::Row& r : db::rows(0, "SELECT DISTINCT LongName, Code, InUse FROM BgaTestDefinitions "
                                        "ORDER BY LongName, Code"))
        out.append({r["LongName"].trimmed(), r["Code"].toString(), r["InUse"].isNull() || r["InUse"].toBool()});
    return out;
}

} // namespace qv
