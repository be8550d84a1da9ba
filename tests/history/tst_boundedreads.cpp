// The cumulative histories of a long-stay patient (haematology, coagulation,
// immunology, referred tests, endocrinology, blood gas, paraprotein): the grid reads in as many statements for forty samples as
// for two (options and definitions once, every sample's rows together), and
// what it reads together still lands in the right cell: values, flags and
// amendment marks.
#include "CumulativeFixture.h"
#include "db/StatementCount.h"
#include "frame/core/Globals.h"
#include "history/CumulativeCoag.h"
#include "history/CumulativeExt.h"
#include "history/CumulativeHaem.h"
#include <QTest>

using namespace cumtest;
using namespace qv::history;

namespace tst_boundedreads {

// The range is wide enough to take in every sample the helpers file around June 2024, so the date
// limits never decide what these tests find.
const QDate kFrom(2000, 1, 1);
const QDate kTo(2030, 1, 1);

// Builds the key the histories search by. The date of birth travels as day-first text, not as a
// date.
CumulativeKey keyOf(const Patient& p = Patient())
{
    CumulativeKey k;
    k.name = p.name;
    k.dob = p.dob.toString(QStringLiteral("dd/MM/yyyy"));
    k.chart = p.chart;
    k.sex = p.sex;
    return k;
}

void amendedMarksOn()
{
    // Deleting first leaves exactly one row for the option, whatever the database held before. The
    // underline checks depend on this option being on.
    db::exec(0, QStringLiteral("DELETE FROM Options WHERE Description = 'EnableAmendedTest'"));
    db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('EnableAmendedTest', '1')"));
}

// Sample `id`, `id` days before the newest, with a count whose platelets are `plt`.
void haemSample(qint64 id, const QString& plt)
{
    // A higher id means an older sample: 1 falls on 31 May 2024, 3 on 29 May and 40 on 22 April.
    // Newest-first lists therefore come out in id order, which lets the tests address column 0 as
    // sample 1.
    const QDateTime when(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0));
    addSample(id, when);
    db::exec(0, QStringLiteral("INSERT INTO HaemResults (SampleID, WBC, Plt, Valid, RunDateTime) VALUES (?, '7.5', ?, 1, ?)"),
             {id, plt, when});
}

void coagSample(qint64 id, const QString& inr)
{
    const QDateTime when(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0));
    addSample(id, when);
    // Code 3 and unit INR are the same pair that init() defines, so the result finds its name, its
    // decimals and its range.
    db::exec(0, QStringLiteral("INSERT INTO CoagResults (SampleID, Code, Units, Result, Valid, RunDate, RunTime) "
                               "VALUES (?, '3', 'INR', ?, 1, ?, ?)"),
             {id, inr, when, when});
}

// Also serves the paraprotein history, which reads the same table and is configured for the code
// IGG in these tests.
void immSample(qint64 id, const QString& igg)
{
    const QDateTime when(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0));
    addSample(id, when);
    db::exec(0, QStringLiteral("INSERT INTO ImmResults (SampleID, Code, SampleType, Result, Valid, RunTime) "
                               "VALUES (?, 'IGG', 'S', ?, 1, ?)"),
             {id, igg, when});
}

// Follows the order the fill needs: samples give the columns, test rows give the rows, and only
// then are results placed where the two meet. The limit of 0 asks for all samples.
CumulativeGrid immGrid()
{
    CumulativeGrid g;
    g.samples = immSamples(keyOf(), 0);
    g.rows = immTestRows(keyOf());
    fillImmResults(g, keyOf(), HighLowColours{});
    return g;
}

void extSample(qint64 id, const QString& value)
{
    addSample(id, QDateTime(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0)));
    db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, Result, OrderList) VALUES (?, 'Vitamin D', ?, 1)",
             {id, value});
}

// Referred tests take their rows from the analytes found in the samples. They are collected into a
// list first, and the fill makes the rows from that list, since none are set here.
CumulativeGrid extGrid()
{
    CumulativeGrid g;
    g.samples = extSamples(keyOf(), 0);
    QStringList analytes;
    addExtAnalytes(analytes, g.samples, 0);
    fillExtResults(g, keyOf(), analytes);
    return g;
}

// No rows are prepared for haematology. fillHaemResults lays them out itself, and the tests find
// them by name with rowOf.
CumulativeGrid haemGrid()
{
    CumulativeGrid g;
    g.samples = haemSamples(keyOf(), kFrom, kTo, 0);
    fillHaemResults(g, keyOf(), true);
    return g;
}

CumulativeGrid coagGrid()
{
    CumulativeGrid g;
    g.samples = coagSamples(keyOf(), kFrom, kTo, 0);
    QStringList tests;
    // The tests present in the samples have to be known before the fill, which turns this list
    // into the rows of the grid.
    addCoagTests(tests, g.samples, 0);
    fillCoagResults(g, keyOf(), tests, false);
    return g;
}

void endSample(qint64 id, const QString& tsh)
{
    const QDateTime when(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0));
    addSample(id, when);
    db::exec(0, QStringLiteral("INSERT INTO EndResults (SampleID, Code, SampleType, Result, Valid, RunDate, RunTime) "
                               "VALUES (?, 'TSH', 'S', ?, 1, ?, ?)"),
             {id, tsh, when, when});
}

// The endocrinology history as its screen opens it: samples, their codes, the
// rows and the cells.
CumulativeGrid endGrid()
{
    CumulativeGrid g;
    g.samples = endSamples(keyOf(), kFrom, kTo, 0);
    QStringList codes;
    // One call fetches the codes of all samples, keyed by sample id. The loop below only looks
    // them up, so it sends no statement per sample.
    const QHash<qint64, QStringList> found = endCodesOf(sampleIdsOf(g.samples), 0);
    for (const CumulativeSample& s : g.samples)
        for (const QString& code : found.value(s.sampleId))
            if (!codes.contains(code, Qt::CaseInsensitive))
                codes << code;
    // Rows follow the order in which codes are first met, starting with the newest sample. Codes
    // that differ only in case, such as TSH and tsh, share one row.
    g.rows = definedRows(codes, keyOf(), endRowDefinitions);
    fillEndResults(g, keyOf(), QString(), HighLowColours{});
    return g;
}

void bgaSample(qint64 id, const QString& ph)
{
    const QDateTime when(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0));
    addSample(id, when);
    db::exec(0, QStringLiteral("INSERT INTO BgaResults (SampleID, Code, SampleType, Result, Valid, RunDate, RunTime) "
                               "VALUES (?, 'PH', 'S', ?, 1, ?, ?)"),
             {id, ph, when, when});
}

CumulativeGrid bgaGrid()
{
    CumulativeGrid g;
    g.samples = bgaSamples(keyOf(), 0);
    // A blood gas row is identified by a pair and not by a code alone, so two entries count as the
    // same only when both parts agree.
    QList<QPair<QString, QString>> entries;
    const QHash<qint64, QList<QPair<QString, QString>>> found = bgaEntriesOf(sampleIdsOf(g.samples), 0);
    for (const CumulativeSample& s : g.samples)
        for (const auto& entry : found.value(s.sampleId))
            if (!entries.contains(entry))
                entries << entry;
    // The definitions come back in the order of the entries and are matched to them by index in
    // the loop below. Sorting or filtering one list without the other would give rows the wrong
    // names and ranges.
    const QList<RowDefinition> definitions = bgaRowDefinitions(entries, ageToday(keyOf()), QLatin1Char('F'), 0);
    for (int i = 0; i < entries.size(); ++i)
        g.rows << definedRow(entries[i].first, definitions[i]);
    fillBgaResults(g, keyOf(), QString());
    return g;
}

CumulativeGrid paraGrid()
{
    CumulativeGrid g;
    // Only configured codes count for this history. The same list goes to the sample search and to
    // the code search, so that the columns and rows are chosen by one rule.
    const QStringList configured{QStringLiteral("IGG")};
    g.samples = paraSamples(keyOf(), configured, 0);
    QStringList codes;
    const QHash<qint64, QStringList> found = paraCodesOf(sampleIdsOf(g.samples), configured, 0);
    for (const CumulativeSample& s : g.samples)
        for (const QString& code : found.value(s.sampleId))
            if (!codes.contains(code))
                codes << code;
    // The codes are put in list order before the rows are made, because the row order is fixed
    // from here on and the fill only places results in it.
    g.rows = definedRows(changeListOrder(codes, 0), keyOf(), paraRowDefinitions);
    fillParaResults(g, keyOf(), QString(), HighLowColours{});
    return g;
}

// The statements a read sends.
template <class F>
qint64 statementsOf(F read)
{
    // Takes the difference between two readings of a running counter, so earlier counts do not
    // matter. Counting is switched off before the second reading, which keeps later statements out
    // of the total.
    db::countStatements(true);
    const qint64 before = db::statementCount().statements;
    read();
    db::countStatements(false);
    return db::statementCount().statements - before;
}

// Finds a row by its exact short name, case included, and returns -1 when there is none. A caller
// that uses the result as an index needs the row to exist.
int rowOf(const CumulativeGrid& g, const QString& name)
{
    for (int i = 0; i < g.rows.size(); ++i)
        if (g.rows[i].shortName == name)
            return i;
    return -1;
}

// A sample of the history a row names, with one result.
void sampleOf(const QString& grid, qint64 id)
{
    // Maps the grid names of the data tables to the helper that files a result for them. "para"
    // shares the immunology sample, and any name not listed falls through to the referred tests,
    // so a new grid needs its own branch here.
    if (grid == QLatin1String("haem"))
        haemSample(id, QStringLiteral("200"));
    else if (grid == QLatin1String("coag"))
        coagSample(id, QStringLiteral("1.0"));
    else if (grid == QLatin1String("imm") || grid == QLatin1String("para"))
        immSample(id, QStringLiteral("10"));
    else if (grid == QLatin1String("end"))
        endSample(id, QStringLiteral("2.5"));
    else if (grid == QLatin1String("bga"))
        bgaSample(id, QStringLiteral("7.40"));
    else
        extSample(id, QStringLiteral("55"));
}

} // namespace tst_boundedreads

class TestBoundedReads : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset comes first, so that the option and the definitions below are added to a fresh
        // database and hold for each test alike.
        historytest::reset();
        tst_boundedreads::amendedMarksOn();
        // The age limit of 43830 days is 120 years, so the range applies to a patient of any
        // likely age. Platelets from 150 to 400 are normal, which the flag tests rely on.
        db::exec(0, "INSERT INTO HaemTestDefinitions (AnalyteName, AgeFromDays, AgeToDays, MaleLow, MaleHigh, "
                    "FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh) VALUES ('PLT', 0, 43830, 150, 400, 150, 400, 1, 5000)");
        // The range of 0.8 to 1.2 is what makes 0.5 low and 2.0 high in the coagulation test. The
        // hospital is the one the program runs as, HospName[0].
        db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP, InUse, AgeFromDays, AgeToDays, MaleLow, "
                    "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, Hospital) "
                    "VALUES ('3', 'INR', 'INR', 1, 1, 0, 43830, 0.8, 1.2, 0.8, 1.2, 0, 100, 1, ?)",
                 {qv::HospName[0]});
        db::exec(0, "INSERT INTO ImmTestDefinitions (Code, LongName, ShortName, SampleType, DP, InUse, AgeFromDays, "
                    "AgeToDays, MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, "
                    "Category) VALUES ('IGG', 'Immunoglobulin G', 'IgG', 'S', 1, 1, 0, 43830, 7, 16, 7, 16, 0, 100, 1, "
                    "'Default')");
        // Sets the hospital on every row of the table, which the insert above leaves out.
        db::exec(0, "UPDATE ImmTestDefinitions SET Hospital = ?", {qv::HospName[0]});
        db::exec(0, "INSERT INTO EndTestDefinitions (Code, LongName, ShortName, SampleType, DP, InUse, AgeFromDays, "
                    "AgeToDays, MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, "
                    "Category, Hospital) VALUES ('TSH', 'Thyroid stimulating hormone', 'TSH', 'S', 2, 1, 0, 43830, "
                    "0.3, 4, 0.3, 4, 0, 100, 1, 'Default', ?)",
                 {qv::HospName[0]});
        db::exec(0, "INSERT INTO BgaTestDefinitions (Code, LongName, ShortName, SampleType, DP, InUse, AgeFromDays, "
                    "AgeToDays, MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, "
                    "Category, Hospital) VALUES ('PH', 'pH', 'pH', 'S', 2, 1, 0, 43830, 7.35, 7.45, 7.35, 7.45, 6, 8, 1, "
                    "'', ?)",
                 {qv::HospName[0]});
    }

    void statementsDoNotGrowWithTheSamples_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("haematology grid") << "haem";
        QTest::newRow("coagulation grid") << "coag";
        QTest::newRow("immunology grid") << "imm";
        QTest::newRow("referred tests grid") << "ext";
        QTest::newRow("endocrinology grid") << "end";
        QTest::newRow("blood gas grid") << "bga";
        QTest::newRow("paraprotein grid") << "para";
    }
    void statementsDoNotGrowWithTheSamples()
    {
        QFETCH(QString, grid);
        // Adding and reading are both chosen by the grid name, so one test body covers all seven
        // histories and a failure names the history in its data row.
        const auto add = [&](qint64 id) { tst_boundedreads::sampleOf(grid, id); };
        const auto read = [&] {
            return grid == QLatin1String("haem")   ? tst_boundedreads::haemGrid()
                   : grid == QLatin1String("coag") ? tst_boundedreads::coagGrid()
                   : grid == QLatin1String("imm")  ? tst_boundedreads::immGrid()
                   : grid == QLatin1String("end")  ? tst_boundedreads::endGrid()
                   : grid == QLatin1String("bga")  ? tst_boundedreads::bgaGrid()
                   : grid == QLatin1String("para") ? tst_boundedreads::paraGrid()
                                                   : tst_boundedreads::extGrid();
        };
        // The first opening after results arrive freezes the ranges not yet
        // frozen, once for each result, as the entry screen does; the reads
        // are counted after it.
        add(1);
        add(2);
        read();
        // The baseline is measured with two samples and not one, so a statement sent once per
        // sample would already show as a difference at forty.
        const qint64 two = tst_boundedreads::statementsOf(read);
        for (qint64 id = 3; id <= 40; ++id)
            add(id);
        // The 38 new results also have ranges to freeze. This uncounted read does that, so the
        // next one is compared with the baseline on equal terms.
        read();
        const qint64 forty = tst_boundedreads::statementsOf(read);
        const CumulativeGrid filled = read();
        // Equal statement counts would prove nothing if the read had missed the samples. The forty
        // columns, and the filled cells below, show that the work was really done.
        QCOMPARE(filled.samples.size(), 40);
        QCOMPARE(forty, two);
        // Every column has its result.
        for (int c = 0; c < 40; ++c)
            QVERIFY(filled.rows.value(0).cells.value(c).isSet);
    }

    // The test rows of the coagulation grid take their definitions from one
    // read, however many tests the samples hold.
    void coagTestRowsDoNotReadPerTest()
    {
        // Defines one test and gives each of samples 1 to 3 a result of 15 for it. The code
        // doubles as the print priority, and the name is built from it, which lets the rows be
        // checked at the end.
        const auto addTest = [](int code) {
            db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP, InUse, AgeFromDays, AgeToDays, "
                        "MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, Hospital) "
                        "VALUES (?, ?, 's', 2, 1, 0, 43830, 10, 20, 10, 20, 0, 100, ?, ?)",
                     {QString::number(code), QStringLiteral("Test %1").arg(code), code, qv::HospName[0]});
            for (qint64 id = 1; id <= 3; ++id)
                db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Units, Result, Valid, RunDate, RunTime) "
                            "VALUES (?, ?, 's', '15', 1, ?, ?)",
                         {id, QString::number(code), QDateTime(QDate(2024, 6, 1), QTime(9, 0)),
                          QDateTime(QDate(2024, 6, 1), QTime(9, 0))});
        };
        // The samples are filed once, outside addTest, because that runs for each code and would
        // otherwise file them again and again.
        for (qint64 id = 1; id <= 3; ++id)
            addSample(id, QDateTime(QDate(2024, 6, 1).addDays(-int(id)), QTime(9, 0)));
        addTest(50);
        addTest(51);
        const qint64 two = tst_boundedreads::statementsOf(tst_boundedreads::coagGrid);
        // Adds ten codes to the first two, twelve in all. If the definitions were read one test at
        // a time, the second count would be higher by at least ten.
        for (int code = 52; code < 62; ++code)
            addTest(code);
        const qint64 twelve = tst_boundedreads::statementsOf(tst_boundedreads::coagGrid);
        QCOMPARE(twelve, two);
        const CumulativeGrid g = tst_boundedreads::coagGrid();
        QCOMPARE(g.rows.size(), 12);
        for (const CumulativeRow& row : g.rows) {
            // Only the part of row.code before the first blank is compared, so that a row for code
            // 50 must be called "Test 50". This catches a definition matched to the wrong row.
            QCOMPARE(row.shortName, QStringLiteral("Test ") + row.code.section(QLatin1Char(' '), 0, 0));
            // The definition asks for two decimals, so the stored 15 is shown as 15.00.
            QCOMPARE(row.cells[0].text, QStringLiteral("15.00"));
        }
    }

    void haemValuesFlagsAndAmendmentsLandInTheirCells()
    {
        tst_boundedreads::haemSample(1, QStringLiteral("100"));
        tst_boundedreads::haemSample(2, QStringLiteral("200"));
        tst_boundedreads::haemSample(3, QStringLiteral("900"));
        // Sample 2's platelets were 250 before they were amended; sample 3's
        // archive copy holds the same value as the row.
        db::exec(0, QStringLiteral("INSERT INTO ArcHaemResults (SampleID, WBC, Plt) VALUES (2, '7.5', '250')"));
        db::exec(0, QStringLiteral("INSERT INTO ArcHaemResults (SampleID, WBC, Plt) VALUES (3, '7.5', '900')"));
        const CumulativeGrid g = tst_boundedreads::haemGrid();
        // Rows are looked up by name because the haematology fill decides their order.
        const int plt = tst_boundedreads::rowOf(g, QStringLiteral("Plt"));
        const int wbc = tst_boundedreads::rowOf(g, QStringLiteral("WBC"));
        // Newest first: samples 1, 2, 3.
        QCOMPARE(g.rows[plt].cells[0].text, QStringLiteral("100"));
        // Against the range of 150 to 400, 100 is low, 200 carries no flag and 900 is high. A
        // result placed in a neighbouring column would change at least one of the three.
        QCOMPARE(g.rows[plt].cells[0].flag, CumulativeFlag::Low);
        QCOMPARE(g.rows[plt].cells[1].flag, CumulativeFlag::None);
        QCOMPARE(g.rows[plt].cells[2].flag, CumulativeFlag::High);
        // Sample 1 has no archive copy at all, so there is nothing to mark.
        QVERIFY(!g.rows[plt].cells[0].underline);
        QVERIFY(g.rows[plt].cells[1].underline);
        // An archive copy alone is not an amendment: 900 before and 900 now leaves the cell
        // without a mark.
        QVERIFY(!g.rows[plt].cells[2].underline);
        // The comparison is made per test. Sample 2's archive row differs in platelets, but its
        // WBC is 7.5 in both, so that cell stays plain.
        QVERIFY(!g.rows[wbc].cells[1].underline);
    }

    void coagValuesFlagsAndAmendmentsLandInTheirCells()
    {
        tst_boundedreads::coagSample(1, QStringLiteral("0.5"));
        tst_boundedreads::coagSample(2, QStringLiteral("1.0"));
        tst_boundedreads::coagSample(3, QStringLiteral("2.0"));
        // The database keeps the old result when a result changes.
        db::exec(0, QStringLiteral("UPDATE CoagResults SET Result = '1.1' WHERE SampleID = 2"));
        // Nothing is written to an archive table by this test. The mark expected on sample 2 can
        // only come from what the update itself left behind.
        const CumulativeGrid g = tst_boundedreads::coagGrid();
        QCOMPARE(g.rows.size(), 1);
        const CumulativeRow& inr = g.rows.first();
        // The cell shows the current value, 1.1, while the older 1.0 serves just for the mark.
        QCOMPARE(inr.cells[1].text, QStringLiteral("1.1"));
        // With a range of 0.8 to 1.2, 0.5 is low, 1.1 is normal and 2.0 is high.
        QCOMPARE(inr.cells[0].flag, CumulativeFlag::Low);
        QCOMPARE(inr.cells[1].flag, CumulativeFlag::None);
        QCOMPARE(inr.cells[2].flag, CumulativeFlag::High);
        QVERIFY(!inr.cells[0].underline);
        QVERIFY(inr.cells[1].underline);
        QVERIFY(!inr.cells[2].underline);
    }

    // Of two results of one code in a sample, the later is shown; one without
    // a run time counts as the earlier on either database.
    void aResultWithoutARunTimeCountsAsTheEarlier_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("endocrinology grid") << "end";
        QTest::newRow("blood gas grid") << "bga";
    }
    void aResultWithoutARunTimeCountsAsTheEarlier()
    {
        QFETCH(QString, grid);
        const bool end = grid == QLatin1String("end");
        end ? tst_boundedreads::endSample(1, QStringLiteral("2.50")) : tst_boundedreads::bgaSample(1, QStringLiteral("7.40"));
        // The table name is put in with arg() because a placeholder can stand for a value but not
        // for a table. This row is added after the timed one and holds 9.99, so a read that went
        // by order of entry would show the wrong result.
        db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Code, SampleType, Result, Valid, RunDate, RunTime) "
                                   "VALUES (1, ?, 'S', '9.99', 1, ?, NULL)")
                        .arg(end ? QStringLiteral("EndResults") : QStringLiteral("BgaResults")),
                 {end ? QStringLiteral("TSH") : QStringLiteral("PH"), QDateTime(QDate(2024, 5, 31), QTime(0, 0))});
        const CumulativeGrid g = end ? tst_boundedreads::endGrid() : tst_boundedreads::bgaGrid();
        // Two results of one code must share one row. A second row would mean they were treated as
        // different tests.
        QCOMPARE(g.rows.size(), 1);
        QCOMPARE(g.rows.first().cells[0].text, end ? QStringLiteral("2.50") : QStringLiteral("7.40"));
    }

    // A sample without a sample date is listed after the dated ones on
    // either database, so it neither heads the grid nor takes a place of a
    // "First n" choice from a dated sample.
    void anUndatedSampleIsListedLast_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("haematology list") << "haem";
        QTest::newRow("coagulation list") << "coag";
        QTest::newRow("immunology list") << "imm";
        QTest::newRow("paraprotein list") << "para";
        QTest::newRow("referred tests list") << "ext";
        QTest::newRow("endocrinology list") << "end";
        QTest::newRow("blood gas list") << "bga";
    }
    void anUndatedSampleIsListedLast()
    {
        QFETCH(QString, grid);
        for (qint64 id = 1; id <= 3; ++id)
            tst_boundedreads::sampleOf(grid, id);
        // Sample 1 is the newest; sample 2 loses its sample date (its run
        // date stays, so the run-date ranges still take it).
        db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = NULL WHERE SampleID = 2"));
        // Returns the sample ids in list order for the chosen history, so that order and limit can
        // be checked with one comparison. A limit of 0 means no limit.
        const auto idsOf = [&](int limit) {
            const CumulativeKey k = tst_boundedreads::keyOf();
            const QList<CumulativeSample> found =
                grid == QLatin1String("haem")   ? haemSamples(k, tst_boundedreads::kFrom, tst_boundedreads::kTo, limit)
                : grid == QLatin1String("coag") ? coagSamples(k, tst_boundedreads::kFrom, tst_boundedreads::kTo, limit)
                : grid == QLatin1String("imm")  ? immSamples(k, limit)
                : grid == QLatin1String("para") ? paraSamples(k, {QStringLiteral("IGG")}, limit)
                : grid == QLatin1String("end")  ? endSamples(k, tst_boundedreads::kFrom, tst_boundedreads::kTo, limit)
                : grid == QLatin1String("bga")  ? bgaSamples(k, limit)
                                                : extSamples(k, limit);
            QList<qint64> ids;
            for (const CumulativeSample& s : found)
                ids << s.sampleId;
            return ids;
        };
        // By date alone the order would be 1, 2, 3. Without its date sample 2 moves behind sample
        // 3, but it is still listed.
        QCOMPARE(idsOf(0), (QList<qint64>{1, 3, 2}));
        // The limit has to be applied after the sorting: the first two are 1 and 3, and the
        // undated sample is the one dropped.
        QCOMPARE(idsOf(2), (QList<qint64>{1, 3}));
    }
};

QV_TEST(TestBoundedReads)
#include "tst_boundedreads.moc"
