/*
 * Finds, changes and adds the definition rows of immunology and endocrinology tests, kept in two
 * tables chosen by the key's department. A key and an age band become a WHERE text and a matching
 * parameter list, and the readers then either prefer or insist on the working site's row. A band
 * edit goes to one row, or adds that row when the site has none. Other edits are spread by
 * WriteFannedOut over a set of rows that depends on the kind of detail. The definition queries
 * share one test for current rows, except the reading by rowguid.
 */
#include "definitions/ImmEndDefaults.h"
#include "definitions/DefinitionEdits.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include <algorithm>

namespace qv {

namespace {

namespace immenddefaults {
// A row drops out when it is both out of use (0 or null) and has an end date; the date itself is
// not compared with today. A row with InUse 0 and no end date is thus still current and can be
// switched on again. The text has no parameter marks, so it can be put anywhere in a WHERE without
// shifting the bound values.
const QString kCurrent = QStringLiteral("NOT (COALESCE(InUse, 0) = 0 AND ActiveToDate IS NOT NULL)");
} // namespace immenddefaults

bool isImm(const ImmEndKey& k) { return k.department == ImmEndDepartment::Immunology; }

namespace immenddefaults {
// The only two tables this file addresses.
QString tableOf(ImmEndDepartment d)
{
    // A table name cannot be a bound parameter and has to be put into the SQL text, which is why
    // it comes from these two literals and not from a caller's string.
    return d == ImmEndDepartment::Immunology ? QStringLiteral("ImmTestDefinitions")
                                             : QStringLiteral("EndTestDefinitions");
}
} // namespace immenddefaults

namespace immenddefaults {
QString siteName(int site) { return HospName.at(size_t(site)); }
} // namespace immenddefaults

// Blank, including spaces alone, stands for "Default". Another category comes back untrimmed, as
// it is compared with the column as it stands.
QString bandCategory(const QString& category)
{
    return category.trimmed().isEmpty() ? QStringLiteral("Default") : category;
}

// The test's rows of one band, sample type and category, with the analyser for
// immunology; the values in `params`.
QString bandWhere(const ImmEndKey& k, const AgeBand& band, const QString& category, db::Params& params)
{
    // Appends to params in the order of the marks, so a caller that adds conditions or an ORDER BY
    // with a mark after this text must append its own values afterwards, not before.
    QString w = QStringLiteral("LongName = ? AND AgeFromDays = ? AND AgeToDays = ? AND SampleType = ? "
                               "AND COALESCE(Category, '') = ?");
    params << k.longName << band.from << band.to << k.sampleType << category;
    // Endocrinology rows are matched whatever their analyser, so more than one row can fit the
    // same band there.
    if (isImm(k)) {
        w += QStringLiteral(" AND COALESCE(Analyser, '') = ?");
        params << k.analyser;
    }
    return w + QStringLiteral(" AND ") + immenddefaults::kCurrent;
}

// Takes the top row, so the ORDER BY in the caller's statement is what states the preference
// between several matches.
std::optional<db::Row> firstRow(const ImmEndKey& k, const QString& sql, const db::Params& params)
{
    const auto found = db::rows(k.site, sql, params);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}


} // namespace

// The choice is a position in this list: 0 gives "1", 4 gives "ImmunoCAP". QStringList::value
// returns an empty string outside the list, so -1 or 5 reads the same as choice 3, no analyser.
QString ImmAnalyserCode(int choice)
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QString(),
                                   QStringLiteral("ImmunoCAP")};
    return codes.value(choice);
}

// The code follows from the button's position and its caption. At choice 0 "Olympus" gives "A",
// where the first letter would be "O", and "integra" gives a capital "I"; another caption there
// gives its first letter. Choice 1 takes the first letter without these exceptions, and choices 2
// and 3 use the whole caption.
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
    // Immunology lists the names of the working site alone; endocrinology names come from the rows
    // of whatever hospital the database holds. The site value is appended last because its mark
    // is.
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
        // Compared in upper case, so an entry spelled "default" counts and no second one is put in
        // front of it.
        hasDefault = hasDefault || c.toUpper() == QLatin1String("DEFAULT");
        out << c;
    }
    // Keeps the list from being empty: with no categories stored, the screen still gets "Default".
    if (!hasDefault)
        out.prepend(QStringLiteral("Default"));
    return out;
}

// A blank category lists the "Default" bands. The hospital is not part of the condition, so bands
// held for another site in the same database are listed too.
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
    // First try: a "Default" row with exactly these bounds. The CASE sorts the working site's row
    // to the top but still lets another site's row answer when there is none. Its mark stands
    // after the WHERE, hence the site name appended last.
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
        // The first round looks under "Default", the second under the key's own category, both
        // without the band. Say a category has a band of 0 to 30 and the "Default" row covers 0 to
        // 43830: the exact search finds nothing, and this round returns that "Default" row. The
        // site outranks the age, so the working site's lowest band wins over a lower one
        // elsewhere.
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
    // For "Default", in any case or blank, the category row would be the same one ImmEndDefaultRow
    // looks for, so none is reported.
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

// The two departments differ in how strict the site is. Immunology returns the working site's row
// or nothing; endocrinology falls back on another site's row. A caller that must know whether the
// site has its own row needs ImmEndSiteBandRow.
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

// Insists on the working site for both departments. The order by analyser matters for
// endocrinology, where the band condition does not name one: a row without an analyser comes
// first.
std::optional<db::Row> ImmEndSiteBandRow(const ImmEndKey& key, const AgeBand& band)
{
    db::Params params;
    const QString where = bandWhere(key, band, key.category, params) + QStringLiteral(" AND Hospital = ?");
    params << immenddefaults::siteName(key.site);
    return firstRow(key,
                    QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY COALESCE(Analyser, '')")
                        .arg(immenddefaults::tableOf(key.department), where),
                    params);
}

// Leaves out the test for current rows and the rest of the key, so a row already known is found
// again even after it was retired or its band or category changed.
std::optional<db::Row> ImmEndRowByGuid(const ImmEndKey& key, const QVariant& rowguid)
{
    return firstRow(key, QStringLiteral("SELECT * FROM %1 WHERE rowguid = ?").arg(immenddefaults::tableOf(key.department)),
                    {rowguid});
}

namespace {
namespace immenddefaults {

// Adds the band's row for the working site, with the edit's limits: only
// while the site still has none (one added meanwhile is a change made
// elsewhere).
void addBandRow(db::Connection& c, const ImmEndKey& key, const AgeBand& band, const db::RowEdit& edit,
                const ImmEndNewRow& added)
{
    // The same condition as in ImmEndSiteBandRow, so a row that reader would find is one this
    // check stops at.
    db::Params params;
    const QString where = bandWhere(key, band, key.category, params) + QStringLiteral(" AND Hospital = ?");
    params << siteName(key.site);
    const QString table = tableOf(key.department);
    const QString find = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, where);
    // Inserting regardless would leave the site with two rows for one band. The exception also
    // carries control past the commit in SaveImmEndBandEdit.
    if (db::exists(c, find, params))
        throw db::ChangedElsewhere(table, edit.key, edit.columns(), find, __LINE__);
    // The column list is built in layers: the key and the fixed fields here, then the copied
    // switches, then the edit's values, then such details as are still missing. InUse is 1 from
    // the start, so the new row passes the test for current rows and shows up in the band list.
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
    // Picks one model row for the switches, with the site ahead of the category: a row of this
    // site in another category is taken before a row of the same category at another site. Ages
    // and analyser do not count.
    const auto like = db::rows(c,
                               QStringLiteral("SELECT %1 FROM %2 WHERE LongName = ? AND SampleType = ? AND %3 "
                                              "ORDER BY CASE WHEN Hospital = ? THEN 0 ELSE 1 END, "
                                              "CASE WHEN COALESCE(Category, '') = ? THEN 0 ELSE 1 END LIMIT 1")
                                   .arg(switches.join(QStringLiteral(", ")), table, kCurrent),
                               {key.longName, key.sampleType, siteName(key.site), key.category});
    // A switch that is null in the model row is left out of the insert and not copied as 0. If the
    // test has no current row, none of the switches is named.
    if (!like.isEmpty())
        for (const QString& col : switches)
            if (!like.first()[col].isNull())
                v.append({col, like.first()[col].toInt()});
    // Appended without looking for duplicates, so the edit must not name a column already in the
    // list, such as Code or a copied switch.
    for (const db::ColumnChange& ch : edit.changes)
        v.append({ch.column, ch.now});
    // Looks at v as it stands at the time of the call, so details added a moment ago count too.
    // Case is ignored because SQL takes "Code" and "code" for one column, and an INSERT may not
    // name a column twice.
    const auto has = [&v](const QString& column) {
        return std::any_of(v.cbegin(), v.cend(),
                           [&](const auto& cv) { return cv.first.compare(column, Qt::CaseInsensitive) == 0; });
    };
    // Details fill gaps and do not override: where the edit and the details both carry MaleLow,
    // the edit's value is the one inserted.
    for (const auto& [column, value] : added.details)
        if (!has(column))
            v.append({column, value});
    db::insert(c, table, v);
}

// The rows a test's common details reach: every band of the name, sample
// type, site and category (immunology: and analyser).
FanOut commonRows(const ImmEndKey& key)
{
    FanOut out{QStringLiteral("LongName = ? AND SampleType = ? AND Hospital = ? AND COALESCE(Category, '') = ?"),
               {key.longName, key.sampleType, siteName(key.site), key.category}};
    if (isImm(key)) {
        out.where += QStringLiteral(" AND COALESCE(Analyser, '') = ?");
        out.params << key.analyser;
    }
    out.where += QStringLiteral(" AND ") + kCurrent;
    return out;
}

// The rows the plausible range reaches: immunology every row of the code at
// the site in the category; endocrinology of the name.
FanOut plausibleRows(const ImmEndKey& key, const QString& code)
{
    // Sample type and ages are not compared, so the range also reaches rows of the same code or
    // name under another sample type. The code argument has no effect for endocrinology.
    const QString by = isImm(key) ? QStringLiteral("Code") : QStringLiteral("LongName");
    return {QStringLiteral("%1 = ? AND Hospital = ? AND COALESCE(Category, '') = ? AND %2").arg(by, kCurrent),
            {isImm(key) ? code : key.longName, siteName(key.site), key.category}};
}

// The rows the Immulite code reaches: immunology by code, endocrinology by
// name, at the site.
FanOut immunoCodeRows(const ImmEndKey& key, const QString& code)
{
    // Wider than plausibleRows by one condition: the category is missing, so one Immulite code
    // holds across the categories of the site.
    const QString by = isImm(key) ? QStringLiteral("Code") : QStringLiteral("LongName");
    return {QStringLiteral("%1 = ? AND Hospital = ? AND %2").arg(by, kCurrent),
            {isImm(key) ? code : key.longName, siteName(key.site)}};
}

// The rows a switch reaches: In use, Printable and View on Ward every row of
// the code; End of day, Immunohaem and Print Ref Range every row of the name
// (immunology: with the analyser).
FanOut switchRows(const ImmEndKey& key, const QString& code, const QString& column)
{
    // Columns in this list go by code, without site, department key or analyser, so one change
    // reaches the code's current rows at other hospitals in the table too. A column not listed,
    // KnownToAnalyser among them, falls through to the rules by name below.
    static const QStringList byCode{QStringLiteral("InUse"), QStringLiteral("Printable"), QStringLiteral("vward")};
    if (byCode.contains(column, Qt::CaseInsensitive))
        return {QStringLiteral("Code = ? AND %1").arg(kCurrent), {code}};
    if (isImm(key))
        return {QStringLiteral("LongName = ? AND COALESCE(Analyser, '') = ? AND %1").arg(kCurrent),
                {key.longName, key.analyser}};
    return {QStringLiteral("LongName = ? AND %1").arg(kCurrent), {key.longName}};
}

} // namespace immenddefaults
} // namespace

bool SaveImmEndBandEdit(const ImmEndKey& key, const AgeBand& band, const db::RowEdit& edit, const ImmEndNewRow& added)
{
    // No test picked (the sample type changed under the band): no row to write.
    if (key.longName.trimmed().isEmpty() || !edit.changed())
        return false;
    db::Connection& c = db::Cnxn(key.site);
    // The edit of a row that was loaded carries its own key, so band and added are not needed on
    // this path; they serve the insert below.
    if (edit.existed)
        return db::writeEdit(c, edit);
    // Checking for a row, reading the model row and inserting belong together, hence the
    // transaction on this path.
    db::Transaction tx(c);
    immenddefaults::addBandRow(c, key, band, edit, added);
    tx.commit();
    return true;
}

void SaveImmEndCommonEdits(const ImmEndKey& key, const QList<db::RowEdit>& shown)
{
    if (key.longName.isEmpty())
        return;
    db::Connection& c = db::Cnxn(key.site);
    db::Transaction tx(c);
    // The edits share one transaction, so when a later one is refused because its row changed
    // elsewhere, the earlier ones are not committed on their own.
    for (const db::RowEdit& e : shown)
        WriteFannedOut(c, e, immenddefaults::commonRows(key));
    tx.commit();
}

ImmEndSiteParts ImmEndRowsAtSite(const ImmEndKey& key, const QString& code)
{
    ImmEndSiteParts out;
    if (key.longName.isEmpty())
        return out;
    db::Connection& c = db::Cnxn(key.site);
    const QString table = immenddefaults::tableOf(key.department);
    // Asks with the same row sets the saves use, so each answer tells whether the matching save
    // would have rows to reach at this site. If one of those conditions changes, both sides
    // follow. With an empty name the function has already returned the parts as they start out.
    out.common = FanOutHasRows(c, table, immenddefaults::commonRows(key));
    out.plausible = FanOutHasRows(c, table, immenddefaults::plausibleRows(key, code));
    out.immunoCode = FanOutHasRows(c, table, immenddefaults::immunoCodeRows(key, code));
    return out;
}

void SaveImmEndPlausibleEdit(const ImmEndKey& key, const QString& code, const db::RowEdit& shown)
{
    // For immunology the code chooses the rows, so it must be the code of the test shown;
    // endocrinology goes by the key's name.
    WriteFannedOut(db::Cnxn(key.site), shown, immenddefaults::plausibleRows(key, code));
}

void SaveImmEndImmunoCodeEdit(const ImmEndKey& key, const QString& code, const db::RowEdit& shown)
{
    WriteFannedOut(db::Cnxn(key.site), shown, immenddefaults::immunoCodeRows(key, code));
}

void SaveImmEndSwitchEdit(const ImmEndKey& key, const QString& code, const db::RowEdit& shown)
{
    db::Connection& c = db::Cnxn(key.site);
    db::Transaction tx(c);
    // The edit is split by column because the rows to reach depend on the column. With InUse and
    // Eod both changed, InUse goes to the rows of the code and Eod to the rows of the name. Each
    // part is a copy of the shown edit, so it keeps that edit's row key, and the shared
    // transaction commits the parts together.
    for (const db::ColumnChange& ch : shown.changes) {
        db::RowEdit one = shown;
        one.changes = {ch};
        WriteFannedOut(c, one, immenddefaults::switchRows(key, code, ch.column));
    }
    tx.commit();
}

} // namespace qv
