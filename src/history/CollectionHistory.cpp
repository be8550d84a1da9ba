// The histories filled from per-sample result collections: endocrinology and
// blood gas. Every read goes to the patient's site (Tn).
#include "db/Sql.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "history/Cumulative.h"
#include "history/CumulativeReads.h"
#include "results/BIEResults.h"
#include "results/basBiochemistry.h"
#include "results/basEndocrinology.h"
#include <QHash>
#include <QSet>

namespace qv::history {

namespace collectionhistory {

// One stored result row, kept apart from the BIEResults records because the fill functions place
// cells from these rows and use the records only for interpretation and, for virology, the short
// name. The analyser decides whether a result is treated as virology, and the sample type selects
// the definition that supplies the decimals.
struct RawResult {
    QString code, result, analyser, sampleType;
    bool valid = false;
    QDateTime runTime;
};

// The stored results of the samples by sample, each sample's by code and run time.
QHash<qint64, QList<RawResult>> rawResults(const QString& table, const QList<qint64>& sampleIds, bool validOnly, int site)
{
    // The table comes from the fixed list of the two callers.
    QString sql = QStringLiteral("SELECT SampleID, Code, Result, Valid, Analyser, SampleType, RunTime FROM %1 "
                                 "WHERE SampleID IN (%2)")
                      .arg(table, QStringLiteral("%1"));
    // With validOnly set, unvalidated results are never read, so their cells stay blank instead of
    // showing "NV". Both fill functions set it for a secretary.
    if (validOnly)
        sql += QStringLiteral(" AND COALESCE(Valid, 0) <> 0");
    // Of two results of one code the later is shown; one without a run time
    // counts as the earlier on either database.
    sql += QStringLiteral(" ORDER BY SampleID, Code, RunTime NULLS FIRST");
    // Rows are appended in query order. The fill functions write one cell per code and let a later
    // row overwrite an earlier one, so this order decides which of two results is seen.
    QHash<qint64, QList<RawResult>> out;
    for (const db::Row& r : rowsOfSamples(site, sql, sampleIds))
        out[r[QStringLiteral("SampleID")].toLongLong()]
            << RawResult{r[QStringLiteral("Code")].toString(),       r[QStringLiteral("Result")].toString(),
                         r[QStringLiteral("Analyser")].toString(),   r[QStringLiteral("SampleType")].toString(),
                         r[QStringLiteral("Valid")].toBool(),        r[QStringLiteral("RunTime")].toDateTime()};
    return out;
}

// Finds the loaded record that belongs to a raw result, ignoring case and taking the first match.
// A null pointer covers both a sample that was not loaded and a code without a record; callers
// then go on without an interpretation.
BIEResultPtr recordOf(const std::optional<BIEResults>& loaded, const QString& code)
{
    if (!loaded)
        return nullptr;
    for (const BIEResultPtr& r : *loaded)
        if (r && r->Code.compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

// The decimals and short names of a department's definitions, read once for a
// grid: the first definition of a code by print priority, of the result's own
// sample type first.
class Decimals {
public:
    Decimals(const QString& table, int site)
    {
        // The table comes from the fixed list of the two callers.
        for (const db::Row& r : db::rows(site, QStringLiteral("SELECT Code, SampleType, DP, ShortName FROM %1 "
                                                              "ORDER BY PrintPriority").arg(table)))
            m_byCode[db::boundKey(r[QStringLiteral("Code")].toString())].append(r);
    }
    // DP of the code's definition; -1 when none.
    int of(const QString& code, const QString& sampleType) const
    {
        // This copy of the list must live as long as the chosen pointer, which points at one of
        // its rows.
        const QList<db::Row> rows = m_byCode.value(db::boundKey(code));
        // The definition with the lowest print priority is the fallback. It is replaced only if a
        // definition has the result's own sample type, so a result with a blank or unknown type
        // still gets decimals.
        const db::Row* chosen = rows.isEmpty() ? nullptr : &rows.first();
        if (!sampleType.trimmed().isEmpty())
            for (const db::Row& r : rows)
                if (!r[QStringLiteral("SampleType")].isNull() &&
                    db::boundKey(r[QStringLiteral("SampleType")].toString()) == db::boundKey(sampleType)) {
                    chosen = &r;
                    break;
                }
        // A definition without DP gives the same -1 as no definition, and resultAtDp then leaves
        // the stored text alone.
        if (!chosen || (*chosen)[QStringLiteral("DP")].isNull())
            return -1;
        return (*chosen)[QStringLiteral("DP")].toInt();
    }
    QString shortName(const QString& code) const
    {
        // Unlike the decimals, the short name ignores the sample type and comes from the first
        // definition by print priority.
        const QList<db::Row> rows = m_byCode.value(db::boundKey(code));
        return rows.isEmpty() ? QString() : rows.first()[QStringLiteral("ShortName")].toString();
    }

private:
    QHash<QString, QList<db::Row>> m_byCode;
};

// Joins the limits of the columns chosen for the sex, for example "3.5 - 5.1". With both limits
// blank the text is still " - ", not empty.
QString rangeText(const db::Row& d, QChar sex)
{
    const SexColumns sx = sexColumns(sex);
    return d[sx.low].trimmed() + QStringLiteral(" - ") + d[sx.high].trimmed();
}

// The first row with the code, or -1, on which the fill functions skip the result. Endocrinology
// matches codes without regard to case, blood gas exactly.
int rowOfCode(const CumulativeGrid& grid, const QString& code, Qt::CaseSensitivity cs)
{
    for (int r = 0; r < grid.rows.size(); ++r)
        if (grid.rows[r].code.compare(code, cs) == 0)
            return r;
    return -1;
}

} // namespace collectionhistory

using namespace collectionhistory;

// Decides whether a result that is not validated shows its value with "(NV)" or just "NV". Both
// conditions are needed: CUMSHOW must be off and the group must not be a secretary's.
bool seesUnvalidatedCollection(const QString& group)
{
    return !CUMSHOW() && !isSecretary(group);
}

// Rounds a stored number for display: "12.345" with dp 1 uses the pattern "0.0" and becomes
// "12.3". Text that is not numeric, such as "Haemolysed", and a dp outside 0 to 4, including the
// -1 of a missing definition, return the stored text unchanged, spaces included.
QString resultAtDp(const QString& stored, int dp)
{
    if (dp < 0 || dp > 4 || !IsNumeric(stored.trimmed()))
        return stored;
    return Format(CDbl(stored.trimmed()), dp == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(dp, QLatin1Char('0')));
}

HighLowColours HighLowColours::ofUser()
{
    auto c = [](const QString& stored) { return StoredColour::fromText(stored).toQColor(); };
    // The values are given by position, high before low and background before text, so this order
    // must stay in step with the type's own.
    return {c(HIGHBACK()), c(HIGHFORE()), c(LOWBACK()), c(LOWFORE())};
}

// The age is in days, because the definition bands are looked up by days; 7300 is 20 years of 365
// days.
int ageToday(const CumulativeKey& p)
{
    const QDate dob = p.dobDate();
    // Without a date of birth the patient is taken for an adult, as the other
    // histories do: age 0 would judge every result by the newborn's range.
    return dob.isValid() ? int(dob.daysTo(QDate::currentDate())) : 7300;
}

// ------------------------------------------------------------------ endocrinology

QList<CumulativeSample> endSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit)
{
    // The patient condition comes first in the WHERE clause, so its values must be bound before
    // the two dates.
    const PatientMatch m = patientMatch(p);
    // EXISTS keeps one row per sample however many results it has, where a join would repeat the
    // sample. The earliest run time of its results comes along as RunDateTime.
    const QString sql = QStringLiteral(
                      "SELECT D.SampleID, D.Sex, D.SampleDate, D.Category, "
                      "(SELECT MIN(Q.RunTime) FROM EndResults Q WHERE Q.SampleID = D.SampleID) AS RunDateTime "
                      "FROM Demographics D WHERE ") +
                  m.sql +
                  QStringLiteral(" AND D.RunDate >= ? AND D.RunDate < ? "
                                 "AND EXISTS (SELECT 1 FROM EndResults R WHERE R.SampleID = D.SampleID) "
                                 "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC");
    db::Params values = m.values;
    // The upper bound is the start of the day after the last one and is itself excluded, so
    // samples run at any hour of the last day are included.
    values << dayStart(from) << dayStart(to.addDays(1));
    return readSamples(p.site, sql, values, limit, [](CumulativeSample& s, const db::Row& r) {
        s.category = r[QStringLiteral("Category")].trimmed();
        // The category is handed to BIEResults::LoadEach later, so a blank one is given a name
        // here.
        if (s.category.isEmpty())
            s.category = QStringLiteral("Default");
    });
}

// Lists the codes of each sample in print order. The join drops codes without a definition, and at
// a site outside the Brenlow role also those defined only for another hospital.
QHash<qint64, QStringList> endCodesOf(const QList<qint64>& sampleIds, int site)
{
    // A code can have several definitions, so grouping returns it once per sample with its lowest
    // priority. A missing priority counts as the largest 32-bit integer and sorts last; equal
    // priorities fall back to the code.
    QString sql = QStringLiteral("SELECT R.SampleID, R.Code, MIN(COALESCE(T.PrintPriority, 2147483647)) AS Priority "
                                 "FROM EndResults R JOIN EndTestDefinitions T ON T.Code = R.Code "
                                 "WHERE R.SampleID IN (%1)");
    db::Params values;
    // The site that plays the Brenlow role lists every hospital's tests.
    const QString siteName = HospName[size_t(qBound(0, site, 2))];
    if (siteName.trimmed().toUpper() != SiteNameForRole(QStringLiteral("Brenlow")).trimmed().toUpper()) {
        sql += QStringLiteral(" AND T.Hospital = ?");
        values << siteName;
    }
    sql += QStringLiteral(" GROUP BY R.SampleID, R.Code ORDER BY R.SampleID, Priority, R.Code");
    QHash<qint64, QStringList> out;
    for (const db::Row& r : rowsOfSamples(site, sql, sampleIds, {}, values))
        out[r[QStringLiteral("SampleID")].toLongLong()] << r[QStringLiteral("Code")].toString();
    return out;
}

// Copies a definition into a grid row. The code comes from the caller, so a row built from an
// empty definition can still be found by its code when results are placed.
CumulativeRow definedRow(const QString& code, const RowDefinition& d)
{
    CumulativeRow row;
    row.code = code;
    row.shortName = d.name;
    row.sampleType = d.sampleType;
    row.range = d.range;
    return row;
}

// Builds the rows in the order of the codes given, one for each code, including those without a
// definition. The reader passed in must key its result by db::boundKey, as endRowDefinitions does,
// or the lookup below finds nothing.
QList<CumulativeRow> definedRows(const QStringList& codes, const CumulativeKey& p, RowDefinitionRead read)
{
    // The age is today's, so older samples are shown beside the same range as new ones.
    const QHash<QString, RowDefinition> definitions = read(codes, ageToday(p), p.sexLetter(), p.site);
    QList<CumulativeRow> rows;
    for (const QString& code : codes)
        rows << definedRow(code, definitions.value(db::boundKey(code)));
    return rows;
}

QHash<QString, RowDefinition> endRowDefinitions(const QStringList& codes, int ageDays, QChar sexLetter, int site)
{
    QHash<QString, RowDefinition> out;
    for (const db::Row& r :
         definitionsInBand(site, QStringLiteral("EndTestDefinitions"),
                           QStringLiteral("LongName, SampleType, MaleLow, MaleHigh, FemaleLow, FemaleHigh"), codes, ageDays)) {
        const QString key = db::boundKey(r[QStringLiteral("Code")].toString());
        // The first definition returned for a code wins; later ones, for instance of another
        // sample type, are ignored.
        if (out.contains(key))
            continue;
        RowDefinition d;
        d.found = true;
        d.name = r[QStringLiteral("LongName")].toString();
        d.sampleType = r[QStringLiteral("SampleType")].toString();
        d.range = rangeText(r, sexLetter);
        out.insert(key, d);
    }
    return out;
}

// Fills the cells of a grid whose samples and rows are already set, since results are placed by
// matching their codes to existing rows. Everything is read for all samples together before the
// loop, so the number of queries does not grow with each cell. Validation decides the text, while
// the loaded record supplies the interpretation that colours it.
void fillEndResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                    const HighLowColours& colours)
{
    // Must run before any cell is written, as the loop indexes cells by the columns prepared here.
    const int columns = blankCells(grid);
    const bool secretary = isSecretary(group);
    const bool seesAll = seesUnvalidatedCollection(group);
    // Every column's results, records and amendments together; the definitions once.
    const QList<qint64> ids = sampleIdsOf(grid.samples);
    QList<std::pair<qint64, QString>> categories;
    for (const CumulativeSample& s : grid.samples)
        if (s.sampleId != 0)
            categories.append({s.sampleId, s.category});
    const QHash<qint64, BIEResults> loaded =
        BIEResults::LoadEach(QStringLiteral("End"), categories, QStringLiteral("Results"), secretary ? 1 : 0, 0, p.site);
    const QHash<qint64, QList<RawResult>> raws = rawResults(QStringLiteral("EndResults"), ids, secretary, p.site);
    const Decimals definitions(QStringLiteral("EndTestDefinitions"), p.site);
    const QSet<QPair<qint64, QString>> amended = AmendedResults(QStringLiteral("End"), ids, p.site);
    for (int c = 0; c < columns; ++c) {
        CumulativeSample& s = grid.samples[c];
        // A sample number of 0 marks a column without a sample; its cells are left as they are.
        if (s.sampleId == 0)
            continue;
        const auto found = loaded.constFind(s.sampleId);
        const std::optional<BIEResults> records =
            found == loaded.cend() ? std::nullopt : std::optional<BIEResults>(*found);
        // Every stored result is placed, also one whose definition is missing.
        for (const RawResult& raw : raws.value(s.sampleId)) {
            const int row = rowOfCode(grid, raw.code, Qt::CaseInsensitive);
            if (row < 0)
                continue;
            const BIEResultPtr rec = recordOf(records, raw.code);
            // A result's run time stands in only when the column has no run text of its own, and
            // only the hour and minute are kept.
            if (s.runText().isEmpty() && raw.runTime.isValid())
                s.runFallback = Format(raw.runTime, QStringLiteral("hh:mm"));
            CumulativeCell& cell = grid.rows[row].cells[c];
            cell.isSet = true;
            const bool virology = raw.analyser.trimmed().compare(QLatin1String("VIROLOGY"), Qt::CaseInsensitive) == 0;
            if (raw.valid || seesAll) {
                QString text = raw.result;
                if (virology) {
                    // The stored value is translated in place, so the text is no longer the raw
                    // result after this call.
                    TranslateEndResultVirology(raw.code, text);
                    // The record's short name is preferred; the definitions serve when the sample
                    // has no record for the code. The name found replaces the row's label for
                    // every column.
                    const QString shortName = rec ? rec->ShortName : definitions.shortName(raw.code);
                    if (!shortName.isEmpty())
                        grid.rows[row].shortName = shortName;
                } else {
                    text = resultAtDp(raw.result, definitions.of(raw.code, raw.sampleType));
                }
                // Taken before "(NV)" is added, so the mark is not part of the text from which the
                // chart's number is read.
                cell.number = chartNumber(text);
                if (!raw.valid)
                    text += QStringLiteral("(NV)");
                cell.text = text;
            } else {
                cell.text = QStringLiteral("NV");
            }
            // The code is trimmed and case-folded to fit the form of the keys in the amended set.
            cell.underline = amended.contains({s.sampleId, raw.code.trimmed().toCaseFolded()});
            // A result without a number ("Haemolysed", "<") is no 0 below the range.
            QString bare = raw.result.trimmed();
            // "<0.5" is judged as 0.5 and can be coloured, while a lone "<" leaves nothing to read
            // and gets an empty interpretation.
            if (bare.startsWith(QLatin1Char('<')) || bare.startsWith(QLatin1Char('>')))
                bare = bare.mid(1);
            // Virology results are left out, their text being a translation and not a measured
            // amount.
            if (!virology)
                colourByInterpretation(cell, rec && leadingNumber(bare) ? QuickInterpEnd(*rec) : QString(), colours);
        }
    }
}

// ------------------------------------------------------------------ blood gas

QList<CumulativeSample> bgaSamples(const CumulativeKey& p, int limit)
{
    // The chart or name condition is written for the alias D, which the query below must therefore
    // use for Demographics.
    const PatientMatch who = chartOrNameMatch(p, QStringLiteral("D"), p.matchesChart());
    const QString where = who.sql;
    db::Params values;
    values << who.values;
    // The run time is part of DISTINCT, so results of one sample with the same time fold into one
    // row, while two different times give two rows, the later first. Unlike the endocrinology list
    // there is no date range.
    const QString sql = QStringLiteral("SELECT DISTINCT D.SampleID, D.Sex, D.SampleDate, R.RunTime FROM Demographics D "
                                       "JOIN BgaResults R ON R.SampleID = D.SampleID WHERE ") +
                        where + QStringLiteral(" ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC, R.RunTime DESC NULLS LAST");
    return readSamples(p.site, sql, values, limit, [](CumulativeSample& s, const db::Row& r) {
        s.resultRunTime = r[QStringLiteral("RunTime")].toDateTime();
    });
}

// Pairs each code of a sample with the first letter of its result's sample type, in print order; a
// blank type becomes "S". The hospital condition applies at every site here, without the exception
// endCodesOf makes.
QHash<qint64, QList<QPair<QString, QString>>> bgaEntriesOf(const QList<qint64>& sampleIds, int site)
{
    const QString siteName = HospName[size_t(qBound(0, site, 2))];
    QHash<qint64, QList<QPair<QString, QString>>> out;
    for (const db::Row& r :
         rowsOfSamples(site,
                       QStringLiteral("SELECT R.SampleID, R.Code, R.SampleType FROM BgaResults R JOIN BgaTestDefinitions T "
                                      "ON T.Code = R.Code WHERE R.SampleID IN (%1) AND T.Hospital = ? "
                                      "ORDER BY R.SampleID, COALESCE(T.PrintPriority, 2147483647), R.Code"),
                       sampleIds, {}, {siteName})) {
        const QString type = r[QStringLiteral("SampleType")].trimmed();
        out[r[QStringLiteral("SampleID")].toLongLong()]
            << qMakePair(r[QStringLiteral("Code")].toString(), type.isEmpty() ? QStringLiteral("S") : type.left(1));
    }
    return out;
}

// Returns one definition per entry in the same order, so the caller can match the two lists by
// position. An entry without a match keeps its place with only the letter filled in.
QList<RowDefinition> bgaRowDefinitions(const QList<QPair<QString, QString>>& entries, int ageDays, QChar sexLetter,
                                       int site)
{
    // One code can occur with several letters, so it is asked for once and its definitions are
    // shared out below.
    QStringList codes;
    for (const auto& entry : entries)
        if (!codes.contains(entry.first))
            codes << entry.first;
    const QList<db::Row> rows =
        definitionsInBand(site, QStringLiteral("BgaTestDefinitions"),
                          QStringLiteral("LongName, SampleType, MaleLow, MaleHigh, FemaleLow, FemaleHigh"), codes, ageDays);
    QList<RowDefinition> out;
    for (const auto& [code, letter] : entries) {
        RowDefinition d;
        d.sampleType = letter;
        // Of the code's sample types the one starting with the letter; a blank one counts as serum.
        for (const db::Row& r : rows) {
            // Type and letter both go through db::boundKey, so they are compared in the same form:
            // "Serum" fits the letter S.
            const QString type = db::boundKey(r[QStringLiteral("SampleType")].toString());
            if (db::boundKey(r[QStringLiteral("Code")].toString()) != db::boundKey(code) ||
                !(type.startsWith(db::boundKey(letter)) || (letter == QLatin1String("S") && type.isEmpty())))
                continue;
            d.found = true;
            d.name = r[QStringLiteral("LongName")].toString();
            d.range = rangeText(r, sexLetter);
            break;
        }
        out << d;
    }
    return out;
}

// Fills a prepared grid as fillEndResults does, with the same validation rules, but matches codes
// exactly, has no virology translation or amendment underline, and uses fixed colours instead of
// the user's.
void fillBgaResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group)
{
    const int columns = blankCells(grid);
    const bool secretary = isSecretary(group);
    const bool seesAll = seesUnvalidatedCollection(group);
    // Every column's results and records together; the definitions once.
    const QList<qint64> ids = sampleIdsOf(grid.samples);
    QList<std::pair<qint64, QString>> samples;
    // Columns without a sample are left out, and the category stays empty because blood gas
    // samples carry none.
    for (qint64 id : ids)
        if (id != 0)
            samples.append({id, QString()});
    const QHash<qint64, BIEResults> loaded =
        BIEResults::LoadEach(QStringLiteral("Bga"), samples, QStringLiteral("Results"), secretary ? 1 : 0, 0, p.site);
    const QHash<qint64, QList<RawResult>> raws = rawResults(QStringLiteral("BgaResults"), ids, secretary, p.site);
    const Decimals definitions(QStringLiteral("BgaTestDefinitions"), p.site);
    for (int c = 0; c < columns; ++c) {
        CumulativeSample& s = grid.samples[c];
        if (s.sampleId == 0)
            continue;
        const auto found = loaded.constFind(s.sampleId);
        const std::optional<BIEResults> records =
            found == loaded.cend() ? std::nullopt : std::optional<BIEResults>(*found);
        for (const RawResult& raw : raws.value(s.sampleId)) {
            const int row = rowOfCode(grid, raw.code, Qt::CaseSensitive);
            if (row < 0)
                continue;
            // The time of the first usable result is kept, and only for a column without a sample
            // date.
            if (!s.sampleDate.isValid() && s.runFallback.isEmpty() && raw.runTime.isValid())
                s.runFallback = Format(raw.runTime, QStringLiteral("hh:mm"));
            CumulativeCell& cell = grid.rows[row].cells[c];
            cell.isSet = true;
            if (raw.valid || seesAll) {
                cell.text = resultAtDp(raw.result, definitions.of(raw.code, raw.sampleType));
                // As in endocrinology, the number is read before the mark is added.
                cell.number = chartNumber(cell.text);
                // Shown before validation, marked so, as the endocrinology
                // history marks it: it is no reported result yet.
                if (!raw.valid)
                    cell.text += QStringLiteral("(NV)");
            } else {
                cell.text = QStringLiteral("NV");
            }
            const BIEResultPtr rec = recordOf(records, raw.code);
            const QString interp = rec ? QuickInterpBio(*rec) : QString();
            // The comparison is exact, so the trailing space in "Low " matters: without it low
            // results would lose their colours.
            if (interp == QLatin1String("Low ")) {
                cell.ownColours = true;
                cell.back = QColor(0, 0, 255);
                cell.fore = QColor(255, 255, 0);
            } else if (interp == QLatin1String("High")) {
                cell.ownColours = true;
                cell.back = QColor(255, 0, 0);
                cell.fore = QColor(255, 255, 0);
            }
        }
    }
}

} // namespace qv::history
