// Tests per department, per source panel and per GP, clinician and ward: the
// counts and the rows their screens show and print.
#include "StatisticsFixture.h"
#include "db/StatementCount.h"
#include "statistics/TestTotals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::statistics;
using namespace statisticstest;

namespace testtotalstest {

// Seeds test definitions, results and samples, then checks the figures counted from them by
// department, by source panel and by GP, clinician and ward, along with the screen rows and print
// lines built from those figures. The two insert helpers hide that coagulation's tables take other
// columns than the rest. Rows must be in place before the counting call, which reads the database
// afresh. Most cases count over one shared January and place some rows just inside or outside its
// end.
void ttDefinition(const QString& table, const QString& code, const QString& name, int inUse = 1, int priority = 0)
{
    const QString nameColumn = table == QLatin1String("CoagTestDefinitions") ? QStringLiteral("TestName")
                                                                             : QStringLiteral("LongName");
    // The coagulation insert sets neither a short name nor a print priority, so a priority passed
    // for that table is dropped.
    if (table == QLatin1String("CoagTestDefinitions"))
        db::exec(0, QStringLiteral("INSERT INTO CoagTestDefinitions (Code, TestName, InUse) VALUES (?, ?, ?)"),
                 {code, name, inUse});
    else
        db::exec(0, QStringLiteral("INSERT INTO %1 (Code, ShortName, %2, InUse, PrintPriority) VALUES (?, ?, ?, ?, ?)")
                        .arg(table, nameColumn),
                 {code, name, name, inUse, priority});
}

// Stores one result, with '1' as its value because the cases count results and do not read them.
// The same moment goes into RunDate and RunTime, and `units` reaches the coagulation insert only.
void ttResult(const QString& table, qint64 id, const QString& code, const QDateTime& run, const QString& analyser,
              const QString& units = {})
{
    if (table == QLatin1String("CoagResults"))
        db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime, Analyser) "
                    "VALUES (?, ?, '1', ?, ?, ?, ?)",
                 {id, code, units, run, run, analyser});
    else
        db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Code, Result, RunDate, RunTime, Analyser) "
                                   "VALUES (?, ?, '1', ?, ?, ?)")
                        .arg(table),
                 {id, code, run, run, analyser});
}

// Both days belong to the period: a result late on 31 January counts, one at the start of 1
// February does not.
const Period ttJanuary{QDate(2026, 1, 1), QDate(2026, 1, 31)};

// Turns grid rows into "name=count" texts in their own order, so comparing them checks the order
// as well. value() gives an empty string for a missing cell, so a short row shows up as a failed
// comparison rather than an index error.
QStringList ttRows(const QList<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out.append(r.value(0) + QLatin1Char('=') + r.value(1));
    return out;
}

} // namespace testtotalstest

using namespace testtotalstest;

class TestTestTotals : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each case and each data row; the cases reuse the same sample
    // numbers and codes, so rows left behind would add to the next counts.
    void init() { qvtest::clean(); }

    void biochemistryRowsFollowTheAnalyserButNotTheTotals()
    {
        ttDefinition("BioTestDefinitions", "NA", "Sodium");
        // Joining results to definitions row by row would count each sodium twice; the 2 expected
        // below shows that a code's bands count as one test.
        ttDefinition("BioTestDefinitions", "NA", "Sodium", 0); // a second band of the code
        ttDefinition("BioTestDefinitions", "K", "Potassium");
        ttDefinition("BioTestDefinitions", "CL", "Chloride"); // no result: no row
        ttResult("BioResults", 1, "NA", at(2026, 1, 5), "P1");
        ttResult("BioResults", 1, "K", at(2026, 1, 5), "P2");
        ttResult("BioResults", 2, "NA", at(2026, 1, 31, 23), "P2");
        ttResult("BioResults", 3, "NA", at(2026, 2, 1, 0), "P1"); // after the period

        TestTotals all = CountTestTotals(TestTotalsDept::Bio, ttJanuary);
        // Sodium was defined first, so the expected order is not the order of insertion.
        QCOMPARE(ttRows(all.rows), (QStringList{"Potassium=1", "Sodium=2"}));
        QCOMPARE(all.tests, 3);
        QCOMPARE(all.samples, 2);

        TestTotals p2 = CountTestTotals(TestTotalsDept::Bio, ttJanuary, QStringLiteral("P2"));
        QCOMPARE(ttRows(p2.rows), (QStringList{"Potassium=1", "Sodium=1"}));
        // The rows for P2 add up to 2, but the totals still cover both analysers: three results on
        // two samples.
        QCOMPARE(p2.tests, 3);
        QCOMPARE(p2.samples, 2);
    }

    void testsPerSample_data()
    {
        QTest::addColumn<qint64>("tests");
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seven over two is 3.50") << qint64(7) << qint64(2) << QStringLiteral("3.50");
        QTest::newRow("one over two has no leading zero") << qint64(1) << qint64(2) << QStringLiteral(".50");
        // With no samples there is nothing to divide by, so the text is a plain "0" without
        // decimals.
        QTest::newRow("no sample shows 0") << qint64(0) << qint64(0) << QStringLiteral("0");
    }
    void testsPerSample()
    {
        QFETCH(qint64, tests);
        QFETCH(qint64, samples);
        QFETCH(QString, shown);
        QCOMPARE(TestsPerSample(tests, samples), shown);
    }

    void immunologyCountsSamplesPerRunDay()
    {
        ttDefinition("ImmTestDefinitions", "IGE", "IgE");
        ttDefinition("ImmTestDefinitions", "TTG", "tTG");
        ttDefinition("ImmTestDefinitions", "OLD", "Retired", 0);
        ttResult("ImmResults", 1, "IGE", at(2026, 1, 5), "1");
        ttResult("ImmResults", 1, "TTG", at(2026, 1, 6), "3");
        ttResult("ImmResults", 2, "OLD", at(2026, 1, 6), "1");
        TestTotals t = CountTestTotals(TestTotalsDept::Imm, ttJanuary);
        QCOMPARE(ttRows(t.rows), (QStringList{"IgE=1", "tTG=1"}));
        QCOMPARE(t.tests, 2); // the grid's sum: the retired test is not listed
        QCOMPARE(t.samples, 3); // sample 1 on two days, sample 2 once
        // Only sample 1's tTG ran on analyser 3, so the IgE row drops out instead of showing 0.
        QCOMPARE(ttRows(CountTestTotals(TestTotalsDept::Imm, ttJanuary, QStringLiteral("3")).rows),
                 (QStringList{"tTG=1"}));
    }

    void coagulationCountsSamplesPerDefinedCode()
    {
        ttDefinition("CoagTestDefinitions", "12000", "Anti Xa");
        ttDefinition("CoagTestDefinitions", "2", "INR");
        ttDefinition("CoagTestDefinitions", "10", "APTT");
        ttResult("CoagResults", 1, "2", at(2026, 1, 5), "", "S");
        ttResult("CoagResults", 1, "2", at(2026, 1, 5), "", "R"); // two units of one code count once
        ttResult("CoagResults", 1, "12000", at(2026, 1, 5), "");
        ttResult("CoagResults", 2, "10", at(2026, 1, 6), "");
        ttResult("CoagResults", 2, "77", at(2026, 1, 6), ""); // no definition
        ttResult("CoagResults", 3, "77", at(2026, 1, 7), "");
        TestTotals t = CountTestTotals(TestTotalsDept::Coag, ttJanuary);
        // The rows follow the codes as numbers: 2, 10, 12000. Sorted as text they would run 10,
        // 12000, 2 and put INR last.
        QCOMPARE(ttRows(t.rows), (QStringList{"INR=1", "APTT=1", "Anti Xa=1"}));
        // Tests add up the listed rows, so code 77 is left out, while the samples include sample
        // 3, whose only result has that code.
        QCOMPARE(t.tests, 3);
        QCOMPARE(t.samples, 3);
        QCOMPARE(TestsPerSample(t.tests, t.samples), QStringLiteral("1.00"));
    }

    void endocrinologyFollowsItsListAndEndsWithTotal()
    {
        ttDefinition("EndTestDefinitions", "E2", "FSH", 1, 2);
        ttDefinition("EndTestDefinitions", "E1", "TSH", 1, 1);
        ttDefinition("EndTestDefinitions", "E3", "LH", 0, 3);
        // The order comes from the print priority, TSH 1 before FSH 2, although FSH was inserted
        // first; LH is not in use and is left out.
        QCOMPARE(EndTestList(), (QStringList{"TSH", "FSH"}));
        // Without results the grid holds two empty rows before its Total, where a filled grid has
        // one.
        QCOMPARE(TestTotalsRows(TestTotalsDept::End, CountTestTotals(TestTotalsDept::End, ttJanuary, {}, EndTestList())),
                 (QList<QStringList>{{"", ""}, {"", ""}, {"Total", "0"}}));
        ttResult("EndResults", 1, "E1", at(2026, 1, 5), "");
        ttResult("EndResults", 1, "E1", at(2026, 1, 6), ""); // the same sample again
        ttResult("EndResults", 2, "E1", at(2026, 1, 6), "");
        ttResult("EndResults", 2, "E2", at(2026, 1, 6), "");
        const TestTotals t = CountTestTotals(TestTotalsDept::End, ttJanuary, {}, EndTestList());
        // Four results are stored, but sample 1's second TSH does not count again: TSH has samples
        // 1 and 2, FSH has sample 2, and the Total is 2 + 1.
        QCOMPARE(TestTotalsRows(TestTotalsDept::End, t),
                 (QList<QStringList>{{"TSH", "2"}, {"FSH", "1"}, {"", ""}, {"Total", "3"}}));
    }

    // Each department names its rows (endocrinology finds its listed names'
    // codes) in one read, however many tests it counts.
    void departmentsNameTheirRowsInOneRead_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<QString>("results");
        QTest::newRow("biochemistry") << int(TestTotalsDept::Bio) << "BioTestDefinitions" << "BioResults";
        QTest::newRow("immunology") << int(TestTotalsDept::Imm) << "ImmTestDefinitions" << "ImmResults";
        QTest::newRow("coagulation") << int(TestTotalsDept::Coag) << "CoagTestDefinitions" << "CoagResults";
        QTest::newRow("endocrinology") << int(TestTotalsDept::End) << "EndTestDefinitions" << "EndResults";
    }
    void departmentsNameTheirRowsInOneRead()
    {
        QFETCH(int, dept);
        QFETCH(QString, definitions);
        QFETCH(QString, results);
        QStringList names;
        // Codes 11 to 16, the names and the priorities all rise together, so one expected order
        // fits the four departments whichever of them they sort by.
        for (int t = 1; t <= 6; ++t) {
            ttDefinition(definitions, QString::number(10 + t), QStringLiteral("Test %1").arg(t), 1, t);
            names << QStringLiteral("Test %1").arg(t);
        }
        // Runs one count and reports the statements it took as the difference between two
        // readings, so figures from earlier counting do not matter. It returns the rows as well,
        // so a low number cannot come from rows that were never named.
        const auto counted = [&](const QStringList& endList, qint64& statements) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const TestTotals t = CountTestTotals(TestTotalsDept(dept), ttJanuary, {}, endList);
            db::countStatements(false);
            statements = db::statementCount().statements - before;
            return ttRows(t.rows);
        };
        ttResult(results, 1, QStringLiteral("11"), at(2026, 1, 5), "");
        qint64 one = 0, many = 0;
        QCOMPARE(counted(names.mid(0, 1), one), QStringList{"Test 1=1"});
        for (int t = 2; t <= 6; ++t)
            ttResult(results, t, QString::number(10 + t), at(2026, 1, 5), "");
        QStringList all;
        for (const QString& name : names)
            all << name + QStringLiteral("=1");
        QCOMPARE(counted(names, many), all);
        // Compares the six-test run with the one-test run instead of a fixed number: a department
        // may need several statements, but a lookup per row would add five here.
        QCOMPARE(many, one);
    }

    // A result counts under its test's row however the case of its code
    // differs from the definition's, as it counts in the totals.
    void aResultCountsUnderItsTestWhateverTheCase_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<QString>("results");
        QTest::newRow("biochemistry") << int(TestTotalsDept::Bio) << "BioTestDefinitions" << "BioResults";
        QTest::newRow("immunology") << int(TestTotalsDept::Imm) << "ImmTestDefinitions" << "ImmResults";
        QTest::newRow("endocrinology") << int(TestTotalsDept::End) << "EndTestDefinitions" << "EndResults";
    }
    void aResultCountsUnderItsTestWhateverTheCase()
    {
        QFETCH(int, dept);
        QFETCH(QString, definitions);
        QFETCH(QString, results);
        ttDefinition(definitions, QStringLiteral("ALB"), QStringLiteral("Albumin"), 1, 1);
        ttResult(results, 1, QStringLiteral("alb"), at(2026, 1, 5), "");
        ttResult(results, 2, QStringLiteral("Alb"), at(2026, 1, 6), "");
        const TestTotals t = CountTestTotals(TestTotalsDept(dept), ttJanuary, {}, EndTestList());
        // Grouping by the code as written would give two rows of 1 for "alb" and "Alb"; one row of
        // 2 shows that they were merged under ALB.
        QCOMPARE(ttRows(t.rows), QStringList{"Albumin=2"});
        QCOMPARE(t.tests, 2);
    }

    void printingPutsTwoEntriesToALine()
    {
        const QList<QStringList> grid{{"Parameter", "Tests"}, {"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}};
        const QList<PrintLine> body = TestTotalsPrintBody(grid, {"10", "4", "2.50"});
        // One opening line, three lines for the five grid entries (the heading counts as an
        // entry), and three lines of totals.
        QCOMPARE(body.size(), 1 + 3 + 3);
        // Each pair is a column and its text: the left entry prints at 1 and 25, the right one at
        // 40 and 65.
        QCOMPARE(body[1], (PrintLine{{1, "Parameter"}, {25, "Tests"}, {40, "A"}, {65, "1"}}));
        QCOMPARE(body[2], (PrintLine{{1, "B"}, {25, "2"}, {40, "C"}, {65, "3"}}));
        // The fifth entry has no partner, so the right half of its line is simply absent.
        QCOMPARE(body[3], (PrintLine{{1, "D"}, {25, "4"}}));
        // The label is padded on the left to the length of "Tests per Sample:", so the colons
        // stand under each other.
        QCOMPARE(body[4], (PrintLine{{1, "     Total Tests: 10"}}));
        QCOMPARE(body[6], (PrintLine{{1, "Tests per Sample: 2.50"}}));
        // Endocrinology prints no totals; an even count still closes with an empty line.
        QCOMPARE(TestTotalsPrintBody(grid.mid(0, 2), {}).last(), PrintLine{});
    }

    void panelsCountTheirMembersSamples()
    {
        // With no members stored there are no panels to list, so the result is empty.
        QVERIFY(CountPanels(QStringLiteral("C"), ttJanuary).isEmpty());
        auto member = [](const QString& type, const QString& panel, const QString& content) {
            db::exec(0, "INSERT INTO SourcePanels (SourcePanelName, SourcePanelType, Content, ListOrder) "
                        "VALUES (?, ?, ?, 1)",
                     {panel, type, content});
        };
        member("W", "Medical", "Ward 1");
        // The apostrophe would end a quoted text early if the name were pasted into the SQL.
        member("W", "Medical", "O'Brien Ward");
        member("W", "Surgical", "Ward 1"); // in two panels
        member("W", "Quiet", "Ward 9");
        member("C", "Medical", "Ward 1"); // another type
        sample({1, at(2026, 1, 5), {}, "Ward 1"});
        sample({2, at(2026, 1, 31, 23), {}, "O'Brien Ward"});
        sample({3, at(2026, 2, 1, 0), {}, "Ward 1"}); // after the To day
        result("BioResults", 1, "NA", at(2026, 1, 5));
        result("CoagResults", 2, "2", at(2026, 1, 31));
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate) VALUES (1, ?)", {at(2026, 1, 5)});
        const QList<PanelCount> w = CountPanels(QStringLiteral("W"), ttJanuary);
        QCOMPARE(w.size(), 3);
        QStringList shown;
        for (const PanelCount& c : w)
            shown.append(QStringLiteral("%1 %2 %3 %4 %5").arg(c.panel).arg(c.total).arg(c.coag).arg(c.bio).arg(c.haem));
        // The figures are total, coagulation, biochemistry and haematology. Medical holds samples
        // 1 and 2; Surgical shares Ward 1 and so counts sample 1 again; Quiet has no samples but
        // keeps its row of zeros.
        QCOMPARE(shown, (QStringList{"Medical 2 1 1 1", "Quiet 0 0 0 0", "Surgical 1 0 1 1"}));

        // A sample whose ward is written in another case than the member is
        // still the member's sample.
        sample({5, at(2026, 1, 7), {}, "WARD 9"});
        sample({6, at(2026, 1, 8), {}, "ward 9"});
        const QList<PanelCount> again = CountPanels(QStringLiteral("W"), ttJanuary);
        // Index 1 is Quiet because the panels come in name order, not in the order they were
        // added.
        QCOMPARE(again[1].panel, QStringLiteral("Quiet"));
        QCOMPARE(again[1].total, 2);
    }

    void gpClinicianAndWardColumns()
    {
        ttDefinition("BioTestDefinitions", "NA", "NA");
        ttDefinition("BioTestDefinitions", "NA", "NA", 0);
        sample({1, at(2026, 1, 5), "Dr Who", "GP", "Dr Green"});
        sample({2, at(2026, 1, 5), {}, "", {}});
        sample({3, at(2026, 1, 31, 23), {}, "Surg OPD", {}});
        // Inserted directly, without naming a ward, to set it apart from sample 2, whose ward is
        // an empty text.
        db::exec(0, "INSERT INTO Demographics (SampleID, RunDate) VALUES (4, ?)", {at(2026, 1, 6)}); // no ward
        for (qint64 id : {1, 2, 3, 4})
            result("BioResults", id, "NA", at(2026, 1, 5));
        result("BioResults", 3, "XX", at(2026, 1, 5)); // no definition
        const QList<SourceTestCount> c = CountGPClinWard(ttJanuary);
        // Code XX has no definition and so gets no row, and the second NA definition adds neither
        // a row nor a count.
        QCOMPARE(c.size(), 1);
        QCOMPARE(c[0].shortName, QStringLiteral("NA"));
        QCOMPARE(c[0].gp, 1);
        QCOMPARE(c[0].clinician, 1);
        QCOMPARE(c[0].ward, 2); // the empty ward and the OPD ward, not "GP" nor none
        QCOMPARE(c[0].opd, 1);
        // The total adds GP, clinician and ward, 1 + 1 + 2. Outpatients are already within the
        // ward figure, sample 1 counts under both GP and clinician, and sample 4 under none.
        QCOMPARE(c[0].total(), 4);
        // A period without results gives an empty list, not rows of zeros.
        QVERIFY(CountGPClinWard({QDate(2026, 3, 1), QDate(2026, 3, 2)}).isEmpty());
    }

    // An outpatient ward is one whose name holds "OPD", in any case, on both
    // engines alike.
    void outpatientWards_data()
    {
        QTest::addColumn<QString>("ward");
        QTest::addColumn<int>("opd");
        QTest::newRow("OPD at the end counts") << "Surg OPD" << 1;
        QTest::newRow("opd in lower case counts") << "surg opd" << 1;
        QTest::newRow("Opd at the start counts") << "Opd Clinic" << 1;
        QTest::newRow("a ward without it does not") << "Ward 1" << 0;
        QTest::newRow("the GP ward does not") << "GP" << 0;
    }
    void outpatientWards()
    {
        QFETCH(QString, ward);
        QFETCH(int, opd);
        ttDefinition("BioTestDefinitions", "NA", "NA");
        sample({1, at(2026, 1, 5), {}, ward});
        result("BioResults", 1, "NA", at(2026, 1, 5));
        const QList<SourceTestCount> c = CountGPClinWard(ttJanuary);
        // The NA row is expected for the GP ward as well, so an outpatient count of 0 is read from
        // a real row.
        QCOMPARE(c.size(), 1);
        QCOMPARE(c[0].opd, opd);
    }
};

QV_TEST(TestTestTotals)
#include "tst_testtotals.moc"
