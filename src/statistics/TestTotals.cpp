/*
 * Counts how often each test was run in a department, and lays the result out for the grid and for
 * print. CountTestTotals groups the result table by code, keeps the codes that are defined or
 * listed, and reads their names together; TestTotalsRows and TestTotalsPrintBody then work on text
 * alone. Codes and source names are matched through db::boundKey on both sides, so a lookup with a
 * raw text could miss its count. Two further counts stand apart: samples per set of sources, and
 * biochemistry results split by who asked for them.
 */
#include "statistics/TestTotals.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "definitions/SourceSets.h"
#include "frame/core/Format.h"
#include "results/basBiochemistry.h"
#include "results/basCoagulation.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"
#include <QHash>
#include <algorithm>

namespace qv::statistics {

namespace testtotals {

// TestTotalsKindOf indexes this table with the department's numeric value and no range check, so
// the entries must stand in the order of the enumeration. The texts are built during static
// initialisation, so no other static initialiser should depend on them.
const TestTotalsKind Kinds[4] = {
    {TestTotalsDept::Bio, "Quorvane 6 - Biochemistry Total Tests", {QStringLiteral("P1"), QStringLiteral("P2")}, false,
     false},
    {TestTotalsDept::Imm, "Quorvane 6 - Immunology Total Tests",
     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, true, false},
    {TestTotalsDept::Coag, "Quorvane 6 - Coagulation Total Tests", {}, false, false},
    {TestTotalsDept::End, "Quorvane 6 - Endocrinology Total Tests", {}, false, true},
};

// Counts per code of the period's rows of a result table: each row, or each
// sample once however many rows (units) it has of the code. Keyed as the
// tables compare codes (db::boundKey), so that a result stored as "na" counts
// under the definition "NA" as the department's totals already count it.
QHash<QString, qint64> countsByCode(const QString& table, const QString& timeColumn, bool samplesOnce,
                                    const Period& p, const QString& analyser)
{
    // Table, column and counting expression are spliced in and must be constants of the program;
    // dates and analyser are bound. With samplesOnce, three rows of one code on one sample count
    // as 1, without it as 3.
    QString sql = QStringLiteral("SELECT Code, %1 AS N FROM %2 WHERE %3 >= ? AND %3 < ?")
                      .arg(samplesOnce ? QStringLiteral("COUNT(DISTINCT SampleID)") : QStringLiteral("COUNT(*)"),
                           table, timeColumn);
    db::Params params{p.start(), p.end()};
    // An empty analyser means all of them. Its condition and its value are both added last, which
    // keeps the placeholders and the parameters in step.
    if (!analyser.isEmpty()) {
        sql += QStringLiteral(" AND Analyser = ?");
        params.append(analyser);
    }
    sql += QStringLiteral(" GROUP BY Code");
    QHash<QString, qint64> out;
    // Added and not assigned, because the database may return two groups that share a key: "na"
    // with 2 and "NA" with 3 give 5.
    for (const db::Row& r : db::rows(0, sql, params))
        out[db::boundKey(r["Code"].toString())] += r["N"].toLongLong();
    return out;
}

// The statement must take no parameters and return a column called Code; its ORDER BY decides the
// order of the rows later on.
QStringList definedCodes(const QString& sql)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, sql))
        out.append(r["Code"].toString());
    return out;
}

// The rows of the defined codes with results, in the order the codes come.
// Their names are read together, in one statement.
void addRows(TestTotals& t, const QStringList& codes, const QHash<QString, qint64>& counts,
             results::DefinitionTexts (*names)(const QStringList&))
{
    QStringList counted;
    QStringList keys; // one row a code, however its definitions write it
    for (const QString& code : codes) {
        const QString key = db::boundKey(code);
        // A code without results reads as 0 and gets no row. Of several spellings of one code the
        // first is kept, otherwise the same count would be listed, and summed, twice.
        if (counts.value(key) > 0 && !keys.contains(key)) {
            keys << key;
            counted << code;
        }
    }
    const results::DefinitionTexts name = names(counted);
    // The walk follows the definitions' order, so results whose code has no definition do not
    // appear.
    for (const QString& code : counted)
        t.rows.append({name.text(code), QString::number(counts.value(db::boundKey(code)))});
}

// Works from the number text in the second cell, so it covers exactly the rows listed and leaves
// out results without a row.
qint64 sumOfRows(const TestTotals& t)
{
    qint64 sum = 0;
    for (const QStringList& r : t.rows)
        sum += r.value(1).toLongLong();
    return sum;
}

} // namespace testtotals

const TestTotalsKind& TestTotalsKindOf(TestTotalsDept dept)
{
    return testtotals::Kinds[int(dept)];
}

QStringList EndTestList()
{
    QStringList out;
    // Grouping by both columns removes repeated definitions, yet a name with two print priorities
    // still comes once for each.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ShortName, PrintPriority FROM EndTestDefinitions "
                                                       "WHERE InUse = 1 GROUP BY ShortName, PrintPriority "
                                                       "ORDER BY PrintPriority, ShortName")))
        out.append(r["ShortName"].toString());
    return out;
}

// The analyser narrows only the biochemistry and immunology rows, and endList matters only for
// endocrinology. The totals do not all mean the same: biochemistry takes its tests from the whole
// result table, the other departments add up the rows listed, and endocrinology sets no number of
// samples.
TestTotals CountTestTotals(TestTotalsDept dept, const Period& p, const QString& analyser, const QStringList& endList)
{
    using namespace testtotals;
    TestTotals t;
    switch (dept) {
    case TestTotalsDept::Bio: {
        // Every biochemistry definition with a code takes part, in use or not; immunology below
        // asks for those in use.
        const QStringList codes = definedCodes(
            QStringLiteral("SELECT DISTINCT Code FROM BioTestDefinitions WHERE Code IS NOT NULL ORDER BY Code"));
        addRows(t, codes, countsByCode(QStringLiteral("BioResults"), QStringLiteral("RunTime"), false, p, analyser),
                LongNamesforCodes);
        // Neither the analyser nor the definitions limit these totals, so they can exceed the sum
        // of the rows. An aggregate without GROUP BY returns one row even for an empty period,
        // which is why first() can be taken directly.
        const db::Row all = db::rows(0, QStringLiteral("SELECT COUNT(DISTINCT SampleID) AS Samples, COUNT(*) AS Tests "
                                                       "FROM BioResults WHERE RunTime >= ? AND RunTime < ?"),
                                     {p.start(), p.end()})
                                .first();
        t.samples = all["Samples"].toLongLong();
        t.tests = all["Tests"].toLongLong();
        break;
    }
    case TestTotalsDept::Imm: {
        const QStringList codes = definedCodes(QStringLiteral(
            "SELECT DISTINCT Code FROM ImmTestDefinitions WHERE InUse = 1 AND Code IS NOT NULL ORDER BY Code"));
        addRows(t, codes, countsByCode(QStringLiteral("ImmResults"), QStringLiteral("RunTime"), false, p, analyser),
                ImmLongNamesFor);
        // A sample run on two days counts once for each day.
        t.samples = db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT SampleID, RunDate FROM "
                                                 "ImmResults WHERE RunDate >= ? AND RunDate < ?) x"),
                               {p.start(), p.end()})
                        .toLongLong();
        // This sum follows the chosen analyser and the codes in use, while the samples just above
        // cover every immunology result of the period.
        t.tests = sumOfRows(t);
        break;
    }
    case TestTotalsDept::Coag: {
        // Only codes with a definition are listed, by their numeric value; a
        // sample counts once per code whatever units it holds.
        const QHash<QString, qint64> counts =
            countsByCode(QStringLiteral("CoagResults"), QStringLiteral("RunDate"), true, p, {});
        QList<std::pair<qint64, QString>> numeric;
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            bool ok = false;
            // Codes that are not whole numbers are left out here. Sorting on the number puts "9"
            // before "10", which text order would reverse.
            const qint64 n = it.key().trimmed().toLongLong(&ok);
            if (ok)
                numeric.append({n, it.key()});
        }
        // Equal numbers are ordered by their text, so "07" comes before "7" and the listing does
        // not depend on the hash's order.
        std::sort(numeric.begin(), numeric.end());
        QStringList defined;
        // The definitions are read only when there is something to match. They are turned into
        // keys because the codes in numeric are already keys of the counts.
        if (!numeric.isEmpty()) {
            for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Code FROM CoagTestDefinitions "
                                                               "WHERE Code IS NOT NULL")))
                defined.append(db::boundKey(r["Code"].toString()));
        }
        QStringList listed;
        for (const auto& [n, code] : numeric)
            if (defined.contains(code))
                listed << code;
        // The names in one read, however many codes are counted.
        const CoagCodeFacts facts(listed);
        // The code came out of the counts as a key, so it is looked up as it is.
        for (const QString& code : listed)
            t.rows.append({facts.name(code), QString::number(counts.value(code))});
        // Counts samples whatever their codes, even those whose results gave no row above.
        t.samples = db::scalar(0, QStringLiteral("SELECT COUNT(DISTINCT SampleID) FROM CoagResults "
                                                 "WHERE RunDate >= ? AND RunDate < ?"),
                               {p.start(), p.end()})
                        .toLongLong();
        // Since a sample counts once per code, this is the number of pairs of sample and listed
        // code, not of stored result rows.
        t.tests = sumOfRows(t);
        break;
    }
    case TestTotalsDept::End: {
        const QHash<QString, qint64> counts =
            countsByCode(QStringLiteral("EndResults"), QStringLiteral("RunTime"), true, p, {});
        // The codes of the listed names in one read, however long the list.
        const results::DefinitionTexts codeOf = eCodesForShortNames(endList);
        for (const QString& name : endList) {
            // The list holds short names but the results hold codes, so each name goes through its
            // code to reach a count.
            const qint64 n = counts.value(db::boundKey(codeOf.text(name)));
            // The order is that of the caller's list; names without results are left out.
            if (n != 0)
                t.rows.append({name, QString::number(n)});
        }
        t.tests = sumOfRows(t);
        break;
    }
    }
    return t;
}

// Returns "0" when there are no samples, which also avoids the division. The conversion to double
// keeps the fraction: 15 tests on 4 samples are formatted from 3.75, not 3.
QString TestsPerSample(qint64 tests, qint64 samples)
{
    if (samples == 0)
        return QStringLiteral("0");
    return Format(double(tests) / double(samples), QStringLiteral(".00"));
}

QList<QStringList> TestTotalsRows(TestTotalsDept dept, const TestTotals& t)
{
    QList<QStringList> out = t.rows;
    // Without any result one blank row of two cells stands in, so the caller always gets at least
    // one row.
    if (out.isEmpty())
        out.append(QStringList(2));
    // Endocrinology alone carries its total inside the grid, after a spacer row.
    if (dept == TestTotalsDept::End) {
        out.append(QStringList(2));
        out.append({QStringLiteral("Total"), QString::number(t.tests)});
    }
    return out;
}

// Prints two grid rows side by side, the first at columns 1 and 25, the second at 40 and 65, under
// a heading with the same positions. Three rows give one full line and one with only its left
// half.
QList<PrintLine> TestTotalsPrintBody(const QList<QStringList>& gridRows, const QStringList& totals)
{
    QList<PrintLine> out;
    out.append({{1, QStringLiteral("Test Name")}, {25, QStringLiteral("Number")},
                {40, QStringLiteral("Test Name")}, {65, QStringLiteral("Number")}});
    PrintLine line;
    for (const QStringList& row : gridRows) {
        // The line is cleared once both halves are in, so whether it is empty tells which half
        // comes next.
        const bool second = !line.isEmpty();
        line.append({second ? 40 : 1, row.value(0)});
        line.append({second ? 65 : 25, row.value(1)});
        if (second) {
            out.append(line);
            line.clear();
        }
    }
    // Appended in either case: after an odd number of rows it holds the last one, after an even
    // number it is an empty line that sets the totals apart.
    out.append(line);
    // The totals are printed only when exactly three are given, in the order tests, samples, tests
    // per sample.
    if (totals.size() == 3) {
        out.append({{1, QStringLiteral("     Total Tests: ") + totals[0]}});
        out.append({{1, QStringLiteral("   Total Samples: ") + totals[1]}});
        out.append({{1, QStringLiteral("Tests per Sample: ") + totals[2]}});
    }
    return out;
}

QList<PanelCount> CountPanels(const QString& panelType, const Period& p)
{
    // Any type other than "C" or "G" is counted by ward.
    const QString column = panelType == QLatin1String("C")   ? QStringLiteral("Clinician")
                           : panelType == QLatin1String("G") ? QStringLiteral("GP")
                                                             : QStringLiteral("Ward");
    const QList<SourceSet> sets = LoadSourceSets(panelType);
    QList<PanelCount> out;
    QStringList members;
    for (const SourceSet& s : sets) {
        // One entry per set, in the same order, because the last loop adds to out[i] from sets[i].
        // A set without members keeps its entry with zero counts.
        out.append({s.name});
        for (const QString& m : s.members)
            if (!members.contains(m, Qt::CaseInsensitive))
                members.append(m);
    }
    // With no member the IN list would be empty, which is not valid SQL.
    if (members.isEmpty())
        return out;
    // The members come first and the dates after them, as the placeholders stand in the statement.
    db::Params params;
    for (const QString& m : members)
        params.append(m);
    params.append(p.start());
    params.append(p.end());
    // Demographics is not joined to the result tables, since a sample with ten results would then
    // count ten times; each EXISTS adds at most 1. A sample with both biochemistry and haematology
    // adds 1 to each of those and 1 to the total, and one with neither still adds to the total.
    const QString sql =
        QStringLiteral("SELECT d.%1 AS Member, COUNT(*) AS Total, "
                       "SUM(CASE WHEN EXISTS (SELECT 1 FROM CoagResults c WHERE c.SampleID = d.SampleID) THEN 1 ELSE 0 END) AS Coag, "
                       "SUM(CASE WHEN EXISTS (SELECT 1 FROM BioResults b WHERE b.SampleID = d.SampleID) THEN 1 ELSE 0 END) AS Bio, "
                       "SUM(CASE WHEN EXISTS (SELECT 1 FROM HaemResults h WHERE h.SampleID = d.SampleID) THEN 1 ELSE 0 END) AS Haem "
                       "FROM Demographics d WHERE d.%1 IN (%2) AND d.RunDate >= ? AND d.RunDate < ? GROUP BY d.%1")
            .arg(column, db::marks(members.size()));
    // The samples a member's name matched, found again as the source column
    // compared them: a sample whose ward is written "ward 1" is one of the
    // member "Ward 1"'s samples.
    QHash<QString, PanelCount> byMember;
    for (const db::Row& r : db::rows(0, sql, params)) {
        // Groups that differ only in a way the key ignores are added together.
        PanelCount& c = byMember[db::boundKey(r["Member"].toString())];
        c.total += r["Total"].toLongLong();
        c.coag += r["Coag"].toLongLong();
        c.bio += r["Bio"].toLongLong();
        c.haem += r["Haem"].toLongLong();
    }
    // A sample counts once for every member row naming its source.
    for (int i = 0; i < sets.size(); ++i) {
        for (const QString& m : sets[i].members) {
            // A member without samples gives an empty count and adds nothing.
            const PanelCount c = byMember.value(db::boundKey(m));
            out[i].total += c.total;
            out[i].coag += c.coag;
            out[i].bio += c.bio;
            out[i].haem += c.haem;
        }
    }
    return out;
}

// Counts biochemistry results, not samples, by the run date of their sample. The four figures
// overlap: a result whose sample names a GP, a clinician and a ward adds to all three, and a ward
// containing OPD also adds to the fourth, so they must not be summed. The definitions are reduced
// to distinct pairs of code and short name before the join, or repeated definition rows would
// multiply the results.
QList<SourceTestCount> CountGPClinWard(const Period& p)
{
    // "Contains OPD" without regard to case on both engines, as the ward's
    // other comparisons ("GP") and the usage screen's "Out Patients" row take it.
    const QString sql = QStringLiteral(
        "SELECT r.Code AS Code, t.ShortName AS ShortName, "
        "SUM(CASE WHEN COALESCE(d.GP, '') <> '' THEN 1 ELSE 0 END) AS TotGP, "
        "SUM(CASE WHEN COALESCE(d.Clinician, '') <> '' THEN 1 ELSE 0 END) AS TotClin, "
        "SUM(CASE WHEN d.Ward IS NOT NULL AND d.Ward <> 'GP' THEN 1 ELSE 0 END) AS TotWard, "
        "SUM(CASE WHEN d.Ward IS NOT NULL AND %1 THEN 1 ELSE 0 END) AS TotOPD "
        "FROM BioResults r JOIN Demographics d ON d.SampleID = r.SampleID "
        "JOIN (SELECT DISTINCT Code, ShortName FROM BioTestDefinitions) t ON t.Code = r.Code "
        "WHERE d.RunDate >= ? AND d.RunDate < ? "
        "GROUP BY r.Code, t.ShortName ORDER BY t.ShortName, r.Code")
                            .arg(db::Cnxn(0).dialect().likeCaseBlind(QStringLiteral("d.Ward")));
    QList<SourceTestCount> out;
    // The OPD pattern is bound first because its placeholder stands in the select list, ahead of
    // the dates in the WHERE.
    for (const db::Row& r : db::rows(0, sql, {db::likeContains(QStringLiteral("OPD")), p.start(), p.end()})) {
        SourceTestCount c;
        c.code = r["Code"].toString();
        c.shortName = r["ShortName"].toString();
        c.gp = r["TotGP"].toLongLong();
        c.clinician = r["TotClin"].toLongLong();
        c.ward = r["TotWard"].toLongLong();
        c.opd = r["TotOPD"].toLongLong();
        out.append(c);
    }
    return out;
}

} // namespace qv::statistics
