// The immunology history and the paraprotein history. Every read goes to the
// patient's site (Tn).
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "history/Cumulative.h"
#include "history/CumulativeReads.h"
#include "results/BIEResults.h"
#include "results/basImmunology.h"
#include <QHash>
#include <QSet>

namespace qv::history {

// Lists the patient's samples that have at least one immunology result, each with its earliest run
// time. Samples without a date sort last, so a limit cuts them off first; the sample number
// settles equal dates and keeps the order stable.
QList<CumulativeSample> immSamples(const CumulativeKey& p, int limit)
{
    const PatientMatch m = patientMatch(p);
    const QString sql = QStringLiteral(
                      "SELECT D.SampleID, D.SampleDate, D.Sex, "
                      "(SELECT MIN(Q.RunTime) FROM ImmResults Q WHERE Q.SampleID = D.SampleID) AS RunDateTime "
                      "FROM Demographics D WHERE ") +
                  m.sql +
                  QStringLiteral(" AND EXISTS (SELECT 1 FROM ImmResults R WHERE R.SampleID = D.SampleID) "
                                 "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC");
    return readSamples(p.site, sql, m.values, limit);
}

// Gives one row per test and sample type the patient has results for, in print order, with the
// normal range of the patient's present age. fillImmResults later finds its rows by the code and
// sample type set here.
QList<CumulativeRow> immTestRows(const CumulativeKey& p)
{
    // The demographics table is called G in this query because D already stands for the test
    // definitions.
    const PatientMatch m = patientMatch(p, QStringLiteral("G"));
    // The grouping folds the many results of a test into one row, but definitions that differ in
    // priority or name still give several; the loop below keeps the first. Tests without a print
    // priority sort to the front.
    const QString sql = QStringLiteral("SELECT D.PrintPriority, D.LongName, D.Code, D.SampleType "
                                       "FROM ImmResults R JOIN ImmTestDefinitions D ON D.Code = R.Code "
                                       "JOIN Demographics G ON G.SampleID = R.SampleID WHERE ") +
                        m.sql +
                        QStringLiteral(" GROUP BY D.PrintPriority, D.LongName, D.Code, D.SampleType "
                                       "ORDER BY COALESCE(D.PrintPriority, -2147483647), D.LongName, D.Code, "
                                       "D.SampleType");
    // The range shown belongs to today's age, while fillImmResults flags each sample at the age on
    // its own day. A cell may therefore be flagged against other limits than the range beside it.
    const int age = ageAtSample(p, QDate::currentDate(), 9131);
    const SexColumns sx = sexColumns(p.sexLetter());
    // The bands holding the age, read once: the first of a test and sample
    // type by print priority gives its range. Where other hospitals'
    // definitions share the table the site's own come first, the rest in a
    // fixed order: the range never depends on the order a database happens
    // to return rows in.
    QHash<QString, QString> ranges;
    for (const db::Row& b : db::rows(p.site,
                                     QStringLiteral("SELECT Code, SampleType, %1 AS Low, %2 AS High FROM ImmTestDefinitions "
                                                    "WHERE AgeFromDays <= ? AND AgeToDays >= ? ORDER BY COALESCE(PrintPriority, -2147483647), "
                                                    "CASE WHEN Category = 'Default' THEN 0 ELSE 1 END, "
                                                    "CASE WHEN COALESCE(Hospital, '') = ? THEN 0 ELSE 1 END, "
                                                    "COALESCE(Hospital, ''), AgeFromDays DESC")
                                         .arg(sx.low, sx.high),
                                     {age, age, HospName[size_t(qBound(0, p.site, 2))]})) {
        // The tab keeps the two parts apart: without it, code "A" with type "BC" and code "AB"
        // with type "C" would share a key. The lookup below must build its key the same way.
        const QString key = db::boundKey(b[QStringLiteral("Code")].toString()) + QLatin1Char('\t') +
                            db::boundKey(b[QStringLiteral("SampleType")].toString());
        // The first row met wins, so the ORDER BY above decides which range is used. Limits 3 and
        // 9 give "3-9".
        if (!ranges.contains(key))
            ranges.insert(key, b[QStringLiteral("Low")].toString() + QLatin1Char('-') + b[QStringLiteral("High")].toString());
    }
    QList<CumulativeRow> out;
    for (const db::Row& r : db::rows(p.site, sql, m.values)) {
        CumulativeRow row;
        row.code = r[QStringLiteral("Code")].trimmed();
        row.shortName = r[QStringLiteral("LongName")].toString();
        row.sampleType = r[QStringLiteral("SampleType")].toString();
        bool known = false;
        // Code and sample type together identify a row; the same code with another sample type is
        // a row of its own.
        for (const CumulativeRow& o : out)
            known = known || (o.code == row.code && o.sampleType == row.sampleType);
        if (known)
            continue;
        // A test without a band for the age is laid without range.
        row.range = ranges.value(db::boundKey(row.code) + QLatin1Char('\t') + db::boundKey(row.sampleType));
        out << row;
    }
    return out;
}

// Fills the cells of rows that already carry their code and sample type, as immTestRows gives
// them, for the columns in grid.samples. Text, flag, colours and underline are set anew; cells
// from an earlier fill are discarded.
void fillImmResults(CumulativeGrid& grid, const CumulativeKey& p, const HighLowColours& colours)
{
    const int columns = blankCells(grid);
    // Stays false for every column: this grid marks an unvalidated result in its own cell with "
    // NV".
    grid.notValidated = QVector<bool>(columns, false);
    const SexColumns sx = sexColumns(p.sexLetter());
    // Every column's results with each definition of their test, a few hundred
    // samples a read; the age band is chosen per sample as the rows come.
    const QString sql =
        QStringLiteral("SELECT CR.SampleID, CR.Result, CR.Valid, CR.Code, CR.SampleType, CT.DP, CT.PlausibleLow, "
                       "CT.PlausibleHigh, CT.%1 AS Low, CT.%2 AS High, CT.AgeFromDays, CT.AgeToDays "
                       "FROM ImmResults CR JOIN ImmTestDefinitions CT "
                       "ON CT.Code = CR.Code AND CT.SampleType = CR.SampleType WHERE CR.SampleID IN (%3) "
                       "ORDER BY CR.SampleID, CR.Code, CR.SampleType, CASE WHEN CT.Category = 'Default' THEN 0 ELSE 1 END, "
                       "CASE WHEN COALESCE(CT.Hospital, '') = ? THEN 0 ELSE 1 END, COALESCE(CT.Hospital, ''), CT.AgeFromDays DESC");
    QList<qint64> ids;
    for (const CumulativeSample& s : grid.samples)
        ids.append(s.sampleId);
    QHash<qint64, QList<db::Row>> bySample;
    constexpr qsizetype perRead = 500;
    for (qsizetype first = 0; first < ids.size(); first += perRead) {
        db::Params part;
        for (qint64 id : ids.mid(first, perRead))
            part.append(id);
        // The hospital's mark stands in the ORDER BY, after the sample marks, so its value must be
        // bound last. It is no sample number, hence the size less one below: three samples give
        // four values but three marks in the IN list.
        part.append(HospName[size_t(qBound(0, p.site, 2))]);
        for (const db::Row& r : db::rows(p.site, sql.arg(sx.low, sx.high, db::marks(part.size() - 1)), part))
            bySample[r[QStringLiteral("SampleID")].toLongLong()].append(r);
    }
    const QSet<QPair<qint64, QString>> amended = AmendedResults(QStringLiteral("Imm"), ids, p.site);
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = grid.samples[c];
        // Each sample is flagged at the patient's age on its own day.
        const int age = ageAtSample(p, s.sampleDate.date(), 9131);
        QSet<QString> placed;
        for (const db::Row& r : bySample.value(s.sampleId)) {
            const db::Field from = r[QStringLiteral("AgeFromDays")], to = r[QStringLiteral("AgeToDays")];
            // Both ends of the band are inclusive, and a definition lacking either end is never
            // used. A result whose test has no band for the age leaves its cell blank.
            if (from.isNull() || to.isNull() || from.toLongLong() > age || to.toLongLong() < age)
                continue;
            const QString code = r[QStringLiteral("Code")].trimmed();
            const QString type = r[QStringLiteral("SampleType")].toString();
            // Upper case matches the row search below, which ignores case too.
            const QString key = code.toUpper() + QLatin1Char('\t') + type.toUpper();
            if (placed.contains(key))
                continue;
            // Marked before the row is looked for, so further definitions of the test, and further
            // results of it in the same sample, are passed over.
            placed.insert(key);
            auto it = std::find_if(grid.rows.begin(), grid.rows.end(), [&](const CumulativeRow& row) {
                return row.code.compare(code, Qt::CaseInsensitive) == 0 &&
                       row.sampleType.compare(type, Qt::CaseInsensitive) == 0;
            });
            if (it == grid.rows.end())
                continue;
            QString text = resultAtDecimals(r[QStringLiteral("Result")].toString(), r[QStringLiteral("DP")].toInt());
            // A lone ">" holds no value. It is cleared before flagging, so neither the flag nor
            // the chart number is drawn from it.
            if (text.trimmed() == QLatin1String(">"))
                text.clear();
            const Limits l = limitsOf(r);
            CumulativeCell& cell = it->cells[c];
            cell.isSet = true;
            cell.flag = flagOf(text, l);
            // The look gives the colours for every flag; the caller's colours then replace them
            // for High and Low only.
            const FlagLook look = bioFlagLook(cell.flag);
            cell.ownColours = true;
            cell.back = look.back;
            cell.fore = look.fore;
            if (cell.flag == CumulativeFlag::High) {
                cell.back = colours.highBack;
                cell.fore = colours.highFore;
            } else if (cell.flag == CumulativeFlag::Low) {
                cell.back = colours.lowBack;
                cell.fore = colours.lowFore;
            }
            // Only ever switched on here, so one cell that needs the legend is enough for the
            // whole grid.
            if (look.legend)
                grid.legend = true;
            // An implausible result is masked by asterisks and gets no chart number, so its value
            // does not reach the chart by that way either.
            cell.text = look.implausible ? QStringLiteral("*****") : text;
            if (!look.implausible)
                cell.number = chartNumber(text);
            // Appended after the chart number was read from the plain text: an unvalidated 12.5
            // shows "12.5 NV" and still has its number.
            if (r[QStringLiteral("Valid")].toInt() != 1)
                cell.text += QStringLiteral(" NV");
            // The amendments are looked up by sample and case-folded code, without the sample
            // type: an amended code is underlined under each of its sample types in that column.
            cell.underline = amended.contains({s.sampleId, code.toCaseFolded()});
        }
    }
}

// Drops the tests without any text in any column. Only text counts, so a set cell that is blank
// does not hold its row, and a grid without columns loses all its rows.
void removeEmptyRows(CumulativeGrid& grid)
{
    // Runs from the end because removing a row moves the later ones up; going forward would skip
    // the row after each removal.
    for (int r = int(grid.rows.size()) - 1; r >= 0; --r) {
        const auto& cells = grid.rows[r].cells;
        if (std::none_of(cells.begin(), cells.end(), [](const CumulativeCell& c) { return !c.text.isEmpty(); }))
            grid.rows.removeAt(r);
    }
}

QHash<QString, QString> immShortNames(const QStringList& codes)
{
    QHash<QString, QString> out;
    QStringList unique;
    for (const QString& c : codes)
        if (!unique.contains(c)) {
            unique << c;
            out.insert(c, QStringLiteral("???"));
        }
    if (unique.isEmpty())
        return out;
    db::Params values;
    for (const QString& c : unique)
        values << c;
    // The rows in use come first: the first row met of a code names it.
    QSet<QString> named;
    // Reads from site 0 whatever the patient's site.
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Code, ShortName FROM ImmTestDefinitions WHERE Code IN (%1) "
                                                    "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END")
                                         .arg(db::marks(unique.size())),
                                     values)) {
        const QString key = db::boundKey(r[QStringLiteral("Code")].toString());
        for (const QString& c : unique)
            if (!named.contains(c) && db::boundKey(c) == key) {
                named.insert(c);
                out.insert(c, r[QStringLiteral("ShortName")].trimmed());
            }
    }
    return out;
}

// ------------------------------------------------------------------ paraprotein

QStringList paraproteinCodes()
{
    // Codes that are blank are left out, so the list can be empty; the paraprotein reads below
    // then return without a query.
    QStringList out;
    for (const QString& code : {IMMPROT(), IMMALB(), IMMPARA1(), IMMPARA2(), IMMPARA3(), IMMIGG(), IMMIGA(),
                                IMMUPARA(), IMMIGM(), IMB2M(), IMMIGGP(), IMMIGAP(), IMMIGMP()})
        if (!code.trimmed().isEmpty())
            out << code.trimmed();
    return out;
}

namespace {

// "?, ?, ?" for the codes, appended to the values.
QString placeholders(const QStringList& codes, db::Params& values)
{
    // Adds the values while the text is built, so it must be called at the point where its marks
    // fall in the order of the bound values.
    QStringList marks;
    for (const QString& c : codes) {
        marks << QStringLiteral("?");
        values << c;
    }
    return marks.join(QStringLiteral(", "));
}

} // namespace

QList<CumulativeSample> paraSamples(const CumulativeKey& p, const QStringList& codes, int limit)
{
    if (codes.isEmpty())
        return {};
    const PatientMatch match = chartOrNameMatch(p, QStringLiteral("D"), true);
    db::Params values;
    const QString who = match.sql;
    // The values follow the marks in the statement: the patient match, the earliest run date, then
    // the codes.
    values << match.values;
    QString sql = QStringLiteral("SELECT D.SampleID, D.RecDate, D.SampleDate, D.Sex, D.RunDate FROM Demographics D "
                                 "WHERE ") +
                  who + QStringLiteral(" AND D.RunDate > ? AND EXISTS (SELECT 1 FROM ImmResults I WHERE "
                                       "I.SampleID = D.SampleID AND I.Code IN (");
    // The comparison is strict, so a run date of exactly this midnight is left out, as is a sample
    // without a run date.
    values << QDateTime(QDate(2005, 5, 1), QTime(0, 0));
    sql += placeholders(codes, values) + QStringLiteral(")) ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC");
    return readSamples(p.site, sql, values, limit, [](CumulativeSample& s, const db::Row& r) {
        // Without a sample date the row shows the received date, else the run date.
        if (!s.sampleDate.isValid())
            s.runFallback = Format(r[QStringLiteral("RecDate")].isNull() ? r[QStringLiteral("RunDate")].toDateTime()
                                                                          : r[QStringLiteral("RecDate")].toDateTime(),
                                   QStringLiteral("dd/mm/yy"));
    });
}

QHash<qint64, QStringList> paraCodesOf(const QList<qint64>& sampleIds, const QStringList& codes, int site)
{
    if (codes.isEmpty())
        return {};
    // These values are bound after the sample numbers, so the hospital comes first and the codes
    // follow, as their marks do. %1 stays in the text until rowsOfSamples fills it for each batch.
    db::Params values{HospName[size_t(qBound(0, site, 2))]};
    // Only codes defined under the site's own hospital count. DISTINCT is needed because a code
    // with several definitions, one per age band for instance, would otherwise be listed
    // repeatedly. A sample without such a code has no entry.
    const QString sql = QStringLiteral("SELECT DISTINCT I.SampleID, I.Code FROM ImmResults I JOIN ImmTestDefinitions T "
                                       "ON T.Code = I.Code WHERE I.SampleID IN (%1) AND T.Hospital = ? AND I.Code IN (") +
                        placeholders(codes, values) + QStringLiteral(") ORDER BY I.SampleID, I.Code");
    QHash<qint64, QStringList> out;
    for (const db::Row& r : rowsOfSamples(site, sql, sampleIds, {}, values))
        out[r[QStringLiteral("SampleID")].toLongLong()] << r[QStringLiteral("Code")].toString();
    return out;
}

// Sorts the codes by their lowest print priority: A with 5 and 2 comes before B with 3. Codes
// without a priority go last, unlike in immTestRows, and equal priorities fall back to the code.
QStringList changeListOrder(const QStringList& codes, int site)
{
    if (codes.isEmpty())
        return codes;
    db::Params values;
    const QString sql = QStringLiteral("SELECT Code, MIN(COALESCE(PrintPriority, 2147483647)) AS Priority "
                                       "FROM ImmTestDefinitions WHERE Code IN (") +
                        placeholders(codes, values) + QStringLiteral(") GROUP BY Code ORDER BY Priority, Code");
    QStringList out;
    for (const db::Row& r : db::rows(site, sql, values))
        out << r[QStringLiteral("Code")].trimmed();
    // A code without a definition drops out of the list, but if none is found the codes come back
    // in the order given.
    return out.isEmpty() ? codes : out;
}

// Finds name, sample type and range of each code at the given age. The result is keyed by
// db::boundKey, so callers must look codes up through it; a code without a band for the age has no
// entry.
QHash<QString, RowDefinition> paraRowDefinitions(const QStringList& codes, int ageDays, QChar sexLetter, int site)
{
    const SexColumns sx = sexColumns(sexLetter);
    QHash<QString, RowDefinition> out;
    for (const db::Row& r : definitionsInBand(site, QStringLiteral("ImmTestDefinitions"),
                                              QStringLiteral("ShortName, SampleType, PrnRR, %1 AS Low, %2 AS High")
                                                  .arg(sx.low, sx.high),
                                              codes, ageDays)) {
        const QString key = db::boundKey(r[QStringLiteral("Code")].toString());
        // The rows come by print priority and the key holds no sample type, so each code keeps
        // only its first definition.
        if (out.contains(key))
            continue;
        RowDefinition d;
        d.found = true;
        d.name = r[QStringLiteral("ShortName")].toString();
        d.sampleType = r[QStringLiteral("SampleType")].toString();
        // The range is filled only where the definition asks for it to be printed; limits 3 and 9
        // give "3 - 9".
        if (r[QStringLiteral("PrnRR")].toBool())
            d.range = r[QStringLiteral("Low")].trimmed() + QStringLiteral(" - ") + r[QStringLiteral("High")].trimmed();
        out.insert(key, d);
    }
    return out;
}

// Fills the paraprotein cells from result records loaded in one go. The rows must already carry
// their codes, since results for other codes are ignored.
void fillParaResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                     const HighLowColours& colours)
{
    const int columns = blankCells(grid);
    const bool secretary = isSecretary(group);
    const bool seesAll = seesUnvalidatedCollection(group);
    // Every column's records together, the definitions once.
    QList<std::pair<qint64, QString>> samples;
    for (const CumulativeSample& s : grid.samples)
        if (s.sampleId != 0)
            samples.append({s.sampleId, QStringLiteral("Default")});
    const QHash<qint64, BIEResults> loaded =
        BIEResults::LoadEach(QStringLiteral("Imm"), samples, QStringLiteral("Results"), secretary ? 1 : 0, 0, p.site);
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = grid.samples[c];
        const auto found = s.sampleId == 0 ? loaded.cend() : loaded.constFind(s.sampleId);
        if (found == loaded.cend())
            continue;
        for (const BIEResultPtr& r : *found) {
            if (!r)
                continue;
            // The code must match exactly, case included. Should a sample hold several records of
            // a code, the last one stays in the cell.
            const auto it = std::find_if(grid.rows.begin(), grid.rows.end(),
                                         [&](const CumulativeRow& row) { return row.code == r->Code; });
            if (it == grid.rows.end())
                continue;
            CumulativeCell& cell = it->cells[c];
            cell.isSet = true;
            // A result the group may not see shows "NV" in place of its value, not after it as in
            // the immunology grid, and it gets no chart number.
            cell.text = (r->Valid != 0 || seesAll) ? resultAtDp(r->Result, r->Printformat) : QStringLiteral("NV");
            if (r->Valid != 0 || seesAll)
                cell.number = chartNumber(cell.text);
            // The interpretation is passed on untrimmed because the colours are chosen by exact
            // text, "Low " with its trailing blank included.
            colourByInterpretation(cell, QuickInterpImm(*r), colours);
        }
    }
}

} // namespace qv::history
