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

namespace qv::history {

namespace {

struct RawResult {
    QString code, result, analyser, sampleType;
    bool valid = false;
    QDateTime runTime;
};

// The stored results of a sample, each with its collection record (limits,
// names) when the collection holds one.
QList<RawResult> rawResults(const QString& table, qint64 sampleId, bool validOnly, int site)
{
    // The table comes from the fixed list of the two callers.
    QString sql = QStringLiteral("SELECT Code, Result, Valid, Analyser, SampleType, RunTime FROM %1 WHERE SampleID = ?")
                      .arg(table);
    if (validOnly)
        sql += QStringLiteral(" AND COALESCE(Valid, 0) <> 0");
    sql += QStringLiteral(" ORDER BY Code, RunTime");
    QList<RawResult> out;
    for (const db::Row& r : db::rows(site, sql, {sampleId}))
        out << RawResult{r[QStringLiteral("Code")].toString(),       r[QStringLiteral("Result")].toString(),
                         r[QStringLiteral("Analyser")].toString(),   r[QStringLiteral("SampleType")].toString(),
                         r[QStringLiteral("Valid")].toBool(),        r[QStringLiteral("RunTime")].toDateTime()};
    return out;
}

BIEResultPtr recordOf(const std::optional<BIEResults>& loaded, const QString& code)
{
    if (!loaded)
        return nullptr;
    for (const BIEResultPtr& r : *loaded)
        if (r && r->Code.compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

// DP of the first definition of the code (of the sample type when given); -1 when none.
int decimalsOf(const QString& table, const QString& code, const QString& sampleType, int site)
{
    QString sql = QStringLiteral("SELECT DP FROM %1 WHERE Code = ?").arg(table);
    db::Params values{code};
    if (!sampleType.trimmed().isEmpty()) {
        sql += QStringLiteral(" ORDER BY CASE WHEN SampleType = ? THEN 0 ELSE 1 END, PrintPriority LIMIT 1");
        values << sampleType.trimmed();
    } else {
        sql += QStringLiteral(" ORDER BY PrintPriority LIMIT 1");
    }
    const QList<db::Row> rows = db::rows(site, sql, values);
    if (rows.isEmpty() || rows.first()[0].isNull())
        return -1;
    return rows.first()[0].toInt();
}

QString rangeText(const db::Row& d, QChar sex)
{
    const SexColumns sx = sexColumns(sex);
    return d[sx.low].trimmed() + QStringLiteral(" - ") + d[sx.high].trimmed();
}

int rowOfCode(const CumulativeGrid& grid, const QString& code, Qt::CaseSensitivity cs)
{
    for (int r = 0; r < grid.rows.size(); ++r)
        if (grid.rows[r].code.compare(code, cs) == 0)
            return r;
    return -1;
}

} // namespace

bool seesUnvalidatedCollection(const QString& group)
{
    return !CUMSHOW() && !isSecretary(group);
}

QString resultAtDp(const QString& stored, int dp)
{
    if (dp < 0 || dp > 4 || !IsNumeric(stored.trimmed()))
        return stored;
    return Format(CDbl(stored.trimmed()), dp == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(dp, QLatin1Char('0')));
}

HighLowColours HighLowColours::ofUser()
{
    auto c = [](const QString& stored) { return StoredColour::fromText(stored).toQColor(); };
    return {c(HIGHBACK()), c(HIGHFORE()), c(LOWBACK()), c(LOWFORE())};
}

int ageToday(const CumulativeKey& p)
{
    const QDate dob = p.dobDate();
    return dob.isValid() ? int(dob.daysTo(QDate::currentDate())) : 0;
}

// ------------------------------------------------------------------ endocrinology

QList<CumulativeSample> endSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit)
{
    const PatientMatch m = patientMatch(p);
    const QString sql = QStringLiteral(
                      "SELECT D.SampleID, D.Sex, D.SampleDate, D.Category, "
                      "(SELECT MIN(Q.RunTime) FROM EndResults Q WHERE Q.SampleID = D.SampleID) AS RunDateTime "
                      "FROM Demographics D WHERE ") +
                  m.sql +
                  QStringLiteral(" AND D.RunDate >= ? AND D.RunDate < ? "
                                 "AND EXISTS (SELECT 1 FROM EndResults R WHERE R.SampleID = D.SampleID) "
                                 "ORDER BY D.SampleDate DESC, D.SampleID DESC");
    db::Params values = m.values;
    values << dayStart(from) << dayStart(to.addDays(1));
    return readSamples(p.site, sql, values, limit, [](CumulativeSample& s, const db::Row& r) {
        s.category = r[QStringLiteral("Category")].trimmed();
        if (s.category.isEmpty())
            s.category = QStringLiteral("Default");
    });
}

QStringList endCodesOf(qint64 sampleId, int site)
{
    QString sql = QStringLiteral("SELECT R.Code, MIN(COALESCE(T.PrintPriority, 2147483647)) AS Priority "
                                 "FROM EndResults R JOIN EndTestDefinitions T ON T.Code = R.Code WHERE R.SampleID = ?");
    db::Params values{sampleId};
    // The site that plays the Brenlow role lists every hospital's tests.
    const QString siteName = HospName[size_t(qBound(0, site, 2))];
    if (siteName.trimmed().toUpper() != SiteNameForRole(QStringLiteral("Brenlow")).trimmed().toUpper()) {
        sql += QStringLiteral(" AND T.Hospital = ?");
        values << siteName;
    }
    sql += QStringLiteral(" GROUP BY R.Code ORDER BY Priority, R.Code");
    QStringList out;
    for (const db::Row& r : db::rows(site, sql, values))
        out << r[QStringLiteral("Code")].toString();
    return out;
}

CumulativeRow definedRow(const QString& code, const RowDefinition& d)
{
    CumulativeRow row;
    row.code = code;
    row.shortName = d.name;
    row.sampleType = d.sampleType;
    row.range = d.range;
    return row;
}

QList<CumulativeRow> definedRows(const QStringList& codes, const CumulativeKey& p, RowDefinitionRead read)
{
    const int age = ageToday(p);
    QList<CumulativeRow> rows;
    for (const QString& code : codes)
        rows << definedRow(code, read(code, age, p.sexLetter(), p.site));
    return rows;
}

RowDefinition endRowDefinition(const QString& code, int ageDays, QChar sexLetter, int site)
{
    RowDefinition d;
    const QList<db::Row> rows = db::rows(
        site,
        QStringLiteral("SELECT LongName, SampleType, MaleLow, MaleHigh, FemaleLow, FemaleHigh FROM EndTestDefinitions "
                       "WHERE Code = ? AND AgeFromDays <= ? AND AgeToDays >= ? ORDER BY PrintPriority LIMIT 1"),
        {code, ageDays, ageDays});
    if (rows.isEmpty())
        return d;
    d.found = true;
    d.name = rows.first()[QStringLiteral("LongName")].toString();
    d.sampleType = rows.first()[QStringLiteral("SampleType")].toString();
    d.range = rangeText(rows.first(), sexLetter);
    return d;
}

void fillEndResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                    const HighLowColours& colours)
{
    const int columns = blankCells(grid);
    const bool secretary = isSecretary(group);
    const bool seesAll = seesUnvalidatedCollection(group);
    for (int c = 0; c < columns; ++c) {
        CumulativeSample& s = grid.samples[c];
        if (s.sampleId == 0)
            continue;
        const std::optional<BIEResults> loaded =
            BIEResults::Load(QStringLiteral("End"), QString::number(s.sampleId), QStringLiteral("Results"),
                             secretary ? 1 : 0, 0, p.site, s.category);
        // Every stored result is placed, also one whose definition is missing.
        for (const RawResult& raw : rawResults(QStringLiteral("EndResults"), s.sampleId, secretary, p.site)) {
            const int row = rowOfCode(grid, raw.code, Qt::CaseInsensitive);
            if (row < 0)
                continue;
            const BIEResultPtr rec = recordOf(loaded, raw.code);
            if (s.runText().isEmpty() && raw.runTime.isValid())
                s.runFallback = Format(raw.runTime, QStringLiteral("hh:mm"));
            CumulativeCell& cell = grid.rows[row].cells[c];
            cell.isSet = true;
            const bool virology = raw.analyser.trimmed().compare(QLatin1String("VIROLOGY"), Qt::CaseInsensitive) == 0;
            if (raw.valid || seesAll) {
                QString text = raw.result;
                if (virology) {
                    TranslateEndResultVirology(raw.code, text);
                    const QString shortName =
                        rec ? rec->ShortName
                            : db::scalar(p.site, QStringLiteral("SELECT ShortName FROM EndTestDefinitions WHERE Code = ? "
                                                                "ORDER BY PrintPriority LIMIT 1"),
                                         {raw.code})
                                  .toString();
                    if (!shortName.isEmpty())
                        grid.rows[row].shortName = shortName;
                } else {
                    text = resultAtDp(raw.result,
                                      decimalsOf(QStringLiteral("EndTestDefinitions"), raw.code, raw.sampleType, p.site));
                }
                if (!raw.valid)
                    text += QStringLiteral("(NV)");
                cell.text = text;
            } else {
                cell.text = QStringLiteral("NV");
            }
            cell.underline = IsResultAmended(QStringLiteral("End"), s.sampleId, raw.code, raw.result, p.site);
            if (!virology)
                colourByInterpretation(cell, rec ? QuickInterpEnd(*rec) : QString(), colours);
        }
    }
}

// ------------------------------------------------------------------ blood gas

QList<CumulativeSample> bgaSamples(const CumulativeKey& p, int limit)
{
    // Chart number, or name and date of birth.
    const PatientMatch byName = patientMatch(p, QStringLiteral("D"), false);
    QString where = QStringLiteral("(") + byName.sql + QLatin1Char(')');
    db::Params values;
    if (p.matchesChart()) {
        where = QStringLiteral("(D.Chart = ? OR ") + where + QLatin1Char(')');
        values << p.chart;
    }
    values << byName.values;
    const QString sql = QStringLiteral("SELECT DISTINCT D.SampleID, D.Sex, D.SampleDate, R.RunTime FROM Demographics D "
                                       "JOIN BgaResults R ON R.SampleID = D.SampleID WHERE ") +
                        where + QStringLiteral(" ORDER BY D.SampleDate DESC, D.SampleID DESC, R.RunTime DESC");
    return readSamples(p.site, sql, values, limit, [](CumulativeSample& s, const db::Row& r) {
        s.resultRunTime = r[QStringLiteral("RunTime")].toDateTime();
    });
}

QList<QPair<QString, QString>> bgaEntriesOf(qint64 sampleId, int site)
{
    const QString siteName = HospName[size_t(qBound(0, site, 2))];
    QList<QPair<QString, QString>> out;
    for (const db::Row& r :
         db::rows(site,
                  QStringLiteral("SELECT R.Code, R.SampleType FROM BgaResults R JOIN BgaTestDefinitions T "
                                 "ON T.Code = R.Code WHERE R.SampleID = ? AND T.Hospital = ? "
                                 "ORDER BY COALESCE(T.PrintPriority, 2147483647), R.Code"),
                  {sampleId, siteName})) {
        const QString type = r[QStringLiteral("SampleType")].trimmed();
        out << qMakePair(r[QStringLiteral("Code")].toString(), type.isEmpty() ? QStringLiteral("S") : type.left(1));
    }
    return out;
}

RowDefinition bgaRowDefinition(const QString& code, const QString& letter, int ageDays, QChar sexLetter, int site)
{
    RowDefinition d;
    const QList<db::Row> rows = db::rows(
        site,
        QStringLiteral("SELECT LongName, MaleLow, MaleHigh, FemaleLow, FemaleHigh FROM BgaTestDefinitions "
                       "WHERE Code = ? AND (SampleType LIKE ? ESCAPE '\\' OR (? = 'S' AND COALESCE(SampleType, '') = '')) "
                       "AND AgeFromDays <= ? AND AgeToDays >= ? ORDER BY PrintPriority LIMIT 1"),
        {code, db::likeStarts(letter), letter, ageDays, ageDays});
    if (rows.isEmpty())
        return d;
    d.found = true;
    d.name = rows.first()[QStringLiteral("LongName")].toString();
    d.sampleType = letter;
    d.range = rangeText(rows.first(), sexLetter);
    return d;
}

void fillBgaResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group)
{
    const int columns = blankCells(grid);
    const bool secretary = isSecretary(group);
    const bool seesAll = seesUnvalidatedCollection(group);
    for (int c = 0; c < columns; ++c) {
        CumulativeSample& s = grid.samples[c];
        if (s.sampleId == 0)
            continue;
        const std::optional<BIEResults> loaded = BIEResults::Load(
            QStringLiteral("Bga"), QString::number(s.sampleId), QStringLiteral("Results"), secretary ? 1 : 0, 0, p.site);
        for (const RawResult& raw : rawResults(QStringLiteral("BgaResults"), s.sampleId, secretary, p.site)) {
            const int row = rowOfCode(grid, raw.code, Qt::CaseSensitive);
            if (row < 0)
                continue;
            if (!s.sampleDate.isValid() && s.runFallback.isEmpty() && raw.runTime.isValid())
                s.runFallback = Format(raw.runTime, QStringLiteral("hh:mm"));
            CumulativeCell& cell = grid.rows[row].cells[c];
            cell.isSet = true;
            if (raw.valid || seesAll)
                cell.text = resultAtDp(raw.result,
                                       decimalsOf(QStringLiteral("BgaTestDefinitions"), raw.code, raw.sampleType, p.site));
            else
                cell.text = QStringLiteral("NV");
            const BIEResultPtr rec = recordOf(loaded, raw.code);
            const QString interp = rec ? QuickInterpBio(*rec) : QString();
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
