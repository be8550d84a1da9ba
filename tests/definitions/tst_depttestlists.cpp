// One attribute of every test of a department: which rows each write reaches
// (every band, sample type and site of the name, never a retired version),
// what the listings show, and the fasting ranges.
#include "db/Sql.h"
#include "definitions/DeptTestLists.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include <QTest>

using namespace qv;
using namespace deftest;

namespace {

const QDateTime kRetiredOn(QDate(2020, 1, 1), QTime(0, 0));

namespace tst_depttestlists {
// Sodium: two serum bands, a urine row, another site's row, a retired version.
void sodium()
{
    bio({{"AgeToDays", 364}, {"PlausibleLow", 1}, {"PlausibleHigh", 200}});
    bio({{"AgeFromDays", 365}, {"PlausibleLow", 1}, {"PlausibleHigh", 200}});
    bio({{"SampleType", "U"}, {"PlausibleLow", 1}, {"PlausibleHigh", 300}});
    bio({{"Hospital", "Elsewhere"}, {"PlausibleLow", 1}, {"PlausibleHigh", 200}});
    bio({{"AgeToDays", 364}, {"InUse", 0}, {"ActiveToDate", kRetiredOn}, {"PlausibleLow", 2}, {"PlausibleHigh", 100}});
}
} // namespace tst_depttestlists

QStringList limitRows(const QList<LimitRow>& rows)
{
    QStringList out;
    for (const LimitRow& r : rows)
        out << r.shortName + "/" + r.low + "/" + r.high;
    return out;
}

} // namespace

class TestDeptTestLists : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void tableComesFromTheFixedList()
    {
        QCOMPARE(DeptDefinitionTable("Imm"), QString("ImmTestDefinitions"));
        bool refused = false;
        try {
            DeptDefinitionTable("Bio; DROP TABLE Lists");
        } catch (const Error&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // An answer reaches every current row of its line (each band and site of
    // the name with the limits listed), never the name's other variant nor
    // a retired version, and only the limit answered.
    void plausibleReachesTheCurrentRowsOfItsLine()
    {
        tst_depttestlists::sodium();
        const QList<LimitRow> lines = LoadLimitRows("Bio", LimitKind::Plausible, true);
        QCOMPARE(limitRows(lines), (QStringList{"Na/1/200", "Na/1/300"}));
        QVERIFY(SaveLimitEdit("Bio", LimitKind::Plausible, lines[0], true, true, "500"));
        QCOMPARE(values("SELECT PlausibleLow, PlausibleHigh FROM BioTestDefinitions WHERE ActiveToDate IS NULL "
                        "ORDER BY PlausibleHigh"),
                 (QStringList{"1/300", "1/500", "1/500", "1/500"}));
        QCOMPARE(values("SELECT PlausibleLow, PlausibleHigh FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL"),
                 QStringList{"2/100"});
        QCOMPARE(limitRows(LoadLimitRows("Bio", LimitKind::Plausible, true)), (QStringList{"Na/1/300", "Na/1/500"}));
    }

    void refusedAndEmptyLimits()
    {
        tst_depttestlists::sodium();
        const QList<LimitRow> lines = LoadLimitRows("Bio", LimitKind::Plausible, true);
        const QStringList before = values("SELECT PlausibleLow, PlausibleHigh FROM BioTestDefinitions ORDER BY SampleType, AgeFromDays, Hospital, InUse");
        QVERIFY(!SaveLimitEdit("Bio", LimitKind::Plausible, lines[0], true, true, "abc"));
        QVERIFY(!SaveLimitEdit("Bio", LimitKind::Plausible, lines[0], true, false, "12abc"));
        QCOMPARE(values("SELECT PlausibleLow, PlausibleHigh FROM BioTestDefinitions ORDER BY SampleType, AgeFromDays, Hospital, InUse"), before);
        // An empty answer is no limit, not 0.
        QVERIFY(SaveLimitEdit("Bio", LimitKind::Plausible, lines[0], true, false, ""));
        QCOMPARE(values("SELECT DISTINCT PlausibleLow, PlausibleHigh FROM BioTestDefinitions WHERE InUse = 1 "
                        "ORDER BY PlausibleHigh"),
                 (QStringList{"null/200", "1/300"}));
        // Where a missing limit sorts is the engine's.
        QStringList listed = limitRows(LoadLimitRows("Bio", LimitKind::Plausible, true));
        listed.sort();
        QCOMPARE(listed, (QStringList{"Na//200", "Na/1/300"}));
    }

    // Immunology and endocrinology list a name once, with its first row's
    // limits in print-priority order.
    void immunologyListsEachNameOnce()
    {
        def("ImmTestDefinitions", {{"ShortName", "IgG"}, {"PrintPriority", 2}, {"PlausibleLow", 1}, {"PlausibleHigh", 30}});
        def("ImmTestDefinitions", {{"ShortName", "IgG"}, {"PrintPriority", 9}, {"PlausibleLow", 0}, {"PlausibleHigh", 50}});
        def("ImmTestDefinitions", {{"ShortName", "IgA"}, {"PrintPriority", 4}});
        QCOMPARE(limitRows(LoadLimitRows("Imm", LimitKind::Plausible, false)), (QStringList{"IgG/1/30", "IgA//"}));
    }

    // An edit of one line of a name listed twice writes that line's rows only.
    void autoValidationWritesOnlyItsLine()
    {
        bio({{"AutoValLow", 1}, {"AutoValHigh", 10}});
        bio({{"SampleType", "U"}, {"AutoValLow", 2}, {"AutoValHigh", 20}});
        const QList<LimitRow> lines = LoadLimitRows("Bio", LimitKind::AutoVal, true);
        QCOMPARE(limitRows(lines), (QStringList{"Na/1/10", "Na/2/20"}));
        QVERIFY(SaveLimitEdit("Bio", LimitKind::AutoVal, lines[1], true, false, "3"));
        QCOMPARE(values("SELECT AutoValLow, AutoValHigh, PlausibleHigh FROM BioTestDefinitions ORDER BY AutoValHigh"),
                 (QStringList{"1/10/null", "3/20/null"}));
    }

    // An answer is written over the limits listed: a line whose rows another
    // workstation changed meanwhile is refused and nothing is written; a
    // change to another line of the name is no hindrance and stays.
    void answerWrittenOverTheLimitsListed_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("perVariant");
        QTest::addColumn<QString>("elsewhere"); // run after the list was read
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after"); // low/high of every row, by print priority
        QTest::newRow("another line of the name changed meanwhile stays")
            << "Bio" << true << "UPDATE BioTestDefinitions SET PlausibleHigh = 77 WHERE PrintPriority = 9" << false
            << QStringList{"1/500", "0/77"};
        QTest::newRow("the line's own limit changed meanwhile is refused")
            << "Bio" << true << "UPDATE BioTestDefinitions SET PlausibleHigh = 77 WHERE PrintPriority = 2" << true
            << QStringList{"1/77", "0/50"};
        QTest::newRow("the line's other limit changed meanwhile is refused")
            << "Bio" << true << "UPDATE BioTestDefinitions SET PlausibleLow = 7 WHERE PrintPriority = 2" << true
            << QStringList{"7/30", "0/50"};
        QTest::newRow("the line's rows deleted meanwhile is refused")
            << "Bio" << true << "DELETE FROM BioTestDefinitions WHERE PrintPriority = 2" << true << QStringList{"0/50"};
        QTest::newRow("a name listed once writes only the rows of the limits listed")
            << "Imm" << false << "" << false << QStringList{"1/500", "0/50"};
    }
    void answerWrittenOverTheLimitsListed()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, perVariant);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QStringList, after);
        const QString table = DeptDefinitionTable(prefix);
        def(table, {{"PrintPriority", 2}, {"PlausibleLow", 1}, {"PlausibleHigh", 30}});
        def(table, {{"PrintPriority", 9}, {"PlausibleLow", 0}, {"PlausibleHigh", 50}});
        const QList<LimitRow> lines = LoadLimitRows(prefix, LimitKind::Plausible, perVariant);
        QCOMPARE(limitRows(lines).first(), QString("Na/1/30"));
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        bool wasRefused = false;
        try {
            QVERIFY(SaveLimitEdit(prefix, LimitKind::Plausible, lines.first(), perVariant, true, "500"));
        } catch (const db::ChangedElsewhere&) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        // The table name comes from the fixed list.
        QCOMPARE(values("SELECT PlausibleLow, PlausibleHigh FROM " + table + " ORDER BY PrintPriority"), after);
    }

    void splitsByNameAndSampleType()
    {
        addList("ST", "S", "Serum");
        addList("ST", "U", "Urine");
        bio({{"AgeToDays", 364}, {"SplitList", 1}});
        bio({{"AgeFromDays", 365}, {"SplitList", db::nullInt()}});
        bio({{"SampleType", "U"}, {"SplitList", 0}});
        bio({{"LongName", "Odd"}, {"SplitList", 7}});
        bio({{"InUse", 0}, {"ActiveToDate", kRetiredOn}, {"SplitList", 2}});
        QStringList shown;
        for (const SplitRow& r : LoadSplitRows("Bio"))
            shown << QString("%1 %2 %3").arg(r.split).arg(r.longName, r.sampleText);
        // A band in split 1 and one in none show once in each; a split the
        // views do not know is listed with the tests in none.
        QCOMPARE(shown, (QStringList{"0 Odd Serum", "0 Sodium Serum", "1 Sodium Serum", "0 Sodium Urine"}));

        SaveSplit("Bio", "Sodium", "U", 0, 2);
        QCOMPARE(values("SELECT SampleType, SplitList FROM BioTestDefinitions WHERE LongName = 'Sodium' AND ActiveToDate IS NULL "
                        "ORDER BY SampleType, AgeFromDays"),
                 (QStringList{"S/1", "S/null", "U/2"}));
        SaveSplit("Bio", "Sodium", "U", 2, 0);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT SplitList FROM BioTestDefinitions WHERE SampleType = 'U'").toString(),
                 QString("0"));
        // Shown in a split it has left meanwhile: refused, nothing written.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, SaveSplit("Bio", "Sodium", "U", 2, 1));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT SplitList FROM BioTestDefinitions WHERE SampleType = 'U'").toString(),
                 QString("0"));
        // A split the lists do not know was shown with the tests in none.
        SaveSplit("Bio", "Odd", "S", 0, 1);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT SplitList FROM BioTestDefinitions WHERE LongName = 'Odd'").toInt(), 1);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT SplitList FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL").toInt(), 2);
    }

    // A range is found by its name as the database compares it, as the
    // save finds it: outer blanks and small letters count for nothing.
    void fastingsLoadByTheNameAsTheDatabaseComparesIt()
    {
        db::exec(qvtest::conn(), "INSERT INTO fastings (TestName, FastingLow, FastingHigh, FastingText) "
                                 "VALUES ('GLU  ', 3.5, 6.1, 'glucose text')");
        db::exec(qvtest::conn(), "INSERT INTO fastings (TestName, FastingLow, FastingHigh, FastingText) "
                                 "VALUES ('cho', 1, 5, 'lower case')");
        db::exec(qvtest::conn(), "INSERT INTO fastings (TestName, FastingLow, FastingHigh, FastingText) "
                                 "VALUES ('TRIG', 1, 2, 'another test')");
        const FastingSet set = LoadFastings();
        QCOMPARE(set[0].low, QString("3.5"));
        QCOMPARE(set[0].high, QString("6.1"));
        QCOMPARE(set[0].text, QString("glucose text"));
        QCOMPARE(set[1].text, QString("lower case"));
        QCOMPARE(set[1].high, QString("5"));
        QVERIFY(set[2].low.isEmpty() && set[2].text.isEmpty());
        QCOMPARE(FastingIndex(" tri "), 2);
        QCOMPARE(FastingIndex("TRIG"), -1);
        QCOMPARE(FastingText("3.5", "6.1"), QString("( 3.5 - 6.1 )"));
    }

    void fastingsSaveOneRowPerNameWithTheOptionCodes()
    {
        BIOCODEFORGLUCOSE.setAll("GLUC");
        BIOCODEFORCHOL.setAll("CHOL");
        BIOCODEFORTRIG.setAll("TRIG");
        FastingSet set;
        set[0] = {"3.5", "", "typed text"};
        SaveFastings(set);
        QCOMPARE(values("SELECT TestName, Code, FastingLow, FastingHigh, FastingText FROM fastings ORDER BY TestName"),
                 (QStringList{"CHO/CHOL/null/null/", "GLU/GLUC/3.5/null/typed text", "TRI/TRIG/null/null/"}));
        // A stored name with blanks or small letters is the row saved again.
        db::exec(qvtest::conn(), "DELETE FROM fastings WHERE TestName = 'GLU'");
        db::exec(qvtest::conn(), "INSERT INTO fastings (TestName, FastingLow) VALUES ('glu  ', 1)");
        BIOCODEFORCHOL.setAll("CHOL2");
        set[0] = {"4", "7", "( 4 - 7 )"};
        SaveFastings(set);
        QCOMPARE(values("SELECT TestName, Code, FastingLow, FastingHigh FROM fastings ORDER BY TestName"),
                 (QStringList{"CHO/CHOL2/null/null", "GLU/GLUC/4/7", "TRI/TRIG/null/null"}));
        BIOCODEFORGLUCOSE.reset();
        BIOCODEFORCHOL.reset();
        BIOCODEFORTRIG.reset();
    }

    // A fasting limit is a number as the laboratory writes it.
    void fastingLimitsTypedAsNumbers_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("plain numbers") << "3.5" << "6.1" << "";
        QTest::newRow("a thousands comma is no number") << "1,500" << "" << "Glucose Low is not a number.";
        QTest::newRow("an exponent is no number") << "" << "6e1" << "Glucose High is not a number.";
    }
    void fastingLimitsTypedAsNumbers()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        FastingSet set;
        set[0] = {low, high, ""};
        QTEST(FastingRefusal(set).value_or(QString()), "refusal");
    }

    void prioritiesBecomeOneToNByCodeAndAnalyser()
    {
        bio({{"Code", "K"}, {"PrintPriority", 7}});
        bio({{"Code", "K"}, {"PrintPriority", 7}, {"SampleType", "U"}, {"Hospital", "Elsewhere"}});
        bio({{"Code", "NA"}, {"PrintPriority", 7}});
        bio({{"Code", "NA"}, {"PrintPriority", 7}, {"Analyser", "B"}});
        bio({{"Code", "CL"}, {"PrintPriority", 20}, {"Analyser", db::nullText()}});
        bio({{"Code", "K"}, {"PrintPriority", 3}, {"InUse", 0}, {"ActiveToDate", kRetiredOn}});
        QList<PriorityRow> rows = LoadPriorityRows("Bio");
        QStringList shown;
        for (const PriorityRow& r : rows)
            shown << r.code + "/" + r.analyser;
        QCOMPARE(shown, (QStringList{"K/A", "NA/A", "NA/B", "CL/"}));
        rows.move(3, 0);
        SavePriorities("Bio", rows);
        QCOMPARE(values("SELECT Code, Analyser, SampleType, PrintPriority FROM BioTestDefinitions WHERE ActiveToDate IS NULL "
                        "ORDER BY PrintPriority, SampleType"),
                 (QStringList{"CL/null/S/1", "K/A/S/2", "K/A/U/2", "NA/A/S/3", "NA/B/S/4"}));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT PrintPriority FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL").toInt(), 3);
    }

    // Each line's rows are found before any line is written: a line moved to
    // the priority another line of its code still holds does not take that
    // line's rows along.
    void priorityLinesOfOneCodeKeepTheirOwnRows_data()
    {
        QTest::addColumn<int>("moveTo");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("two names of one code swap places") << 0 << QStringList{"Kalium/1", "Potassium/2"};
        QTest::newRow("unmoved") << 1 << QStringList{"Potassium/1", "Kalium/2"};
    }
    void priorityLinesOfOneCodeKeepTheirOwnRows()
    {
        QFETCH(int, moveTo);
        bio({{"Code", "K"}, {"LongName", "Potassium"}, {"PrintPriority", 1}});
        bio({{"Code", "K"}, {"LongName", "Kalium"}, {"PrintPriority", 2}});
        QList<PriorityRow> rows = LoadPriorityRows("Bio");
        QCOMPARE(rows.size(), 2);
        rows.move(1, moveTo);
        SavePriorities("Bio", rows);
        QTEST(values("SELECT LongName, PrintPriority FROM BioTestDefinitions ORDER BY PrintPriority, LongName"), "stored");
    }

    void priorityPositions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("first") << "1" << false;
        QTest::newRow("last") << "4" << false;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("one past the last") << "5" << true;
        QTest::newRow("empty") << "" << true;
    }
    void priorityPositions()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        const auto r = PriorityPositionRefusal(typed, 4);
        QCOMPARE(bool(r), refused);
        if (r)
            QCOMPARE(*r, QString("Print priority should be in between 1 and 4"));
    }

    void decimalsCycle_data()
    {
        QTest::addColumn<QString>("dp");
        QTest::addColumn<QString>("next");
        QTest::newRow("0") << "0" << "1";
        QTest::newRow("3") << "3" << "4";
        QTest::newRow("4 back to 0") << "4" << "0";
        QTest::newRow("outside 0 to 4") << "7" << "0";
        QTest::newRow("text") << "x" << "0";
        QTest::newRow("empty") << "" << "0";
    }
    void decimalsCycle()
    {
        QFETCH(QString, dp);
        QTEST(NextDecimals(dp), "next");
    }

    // A short name is one line, as its first row reads: the save writes by
    // short name, so a second line would be stored over the first. Only the
    // column changed reaches every current row of the name; the others keep
    // what each row holds.
    void printOrderDecimalsAndUnitsByShortName()
    {
        bio({{"ShortName", "Na"}, {"PrintPriority", 1}, {"DP", 1}, {"Units", "mmol/L"}});
        bio({{"ShortName", "Na"}, {"PrintPriority", 3}, {"DP", 2}, {"Units", "mmol/L"}, {"SampleType", "U"}});
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 2}, {"DP", 1}});
        bio({{"ShortName", "Na"}, {"PrintPriority", 9}, {"DP", 4}, {"InUse", 0}, {"ActiveToDate", kRetiredOn}});
        QList<PodpuRow> rows = LoadPodpuRows();
        QStringList shown;
        for (const PodpuRow& r : rows)
            shown << r.shortName + "/" + r.dp + "/" + r.units;
        QCOMPARE(shown, (QStringList{"Na/1/mmol/L", "K/1/"}));
        const QList<PodpuRow> listed = rows;
        rows[0].units = "umol/L";
        SavePodpu(listed, rows);
        QCOMPARE(values("SELECT ShortName, PrintPriority, DP, Units FROM BioTestDefinitions WHERE ActiveToDate IS NULL "
                        "ORDER BY ShortName, SampleType"),
                 (QStringList{"K/2/1/null", "Na/1/1/umol/L", "Na/3/2/umol/L"}));
        QCOMPARE(values("SELECT PrintPriority, DP FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL"),
                 QStringList{"9/4"});
    }

    // A save writes only the columns the user changed, each name's rows only
    // while its line still holds what was read: a column another workstation
    // changed meanwhile and the user did not is kept; the same column changed
    // there refuses the save, and nothing of it is stored.
    void printOrderSaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("edit"); // decimals, units, move, round (decimals stepped back), none,
                                           // retired (units, beside a retired version), others (a
                                           // third line moved above the second, the first kept)
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after"); // ShortName/PrintPriority/DP/Units, by name and sample type
        QTest::newRow("nothing changed writes nothing")
            << "none" << "UPDATE BioTestDefinitions SET DP = 3 WHERE ShortName = 'Na'" << false
            << QStringList{"K/2/1/mmol/L", "Na/1/3/mmol/L", "Na/3/3/mmol/L"};
        QTest::newRow("decimals stepped round to where they were is no change")
            << "round" << "UPDATE BioTestDefinitions SET DP = 3 WHERE ShortName = 'Na'" << false
            << QStringList{"K/2/1/mmol/L", "Na/1/3/mmol/L", "Na/3/3/mmol/L"};
        QTest::newRow("decimals reach every row of the name, units kept as stored elsewhere")
            << "decimals" << "UPDATE BioTestDefinitions SET Units = 'g/L' WHERE ShortName = 'Na'" << false
            << QStringList{"K/2/1/mmol/L", "Na/1/2/g/L", "Na/3/2/g/L"};
        QTest::newRow("units written, decimals kept as stored elsewhere")
            << "units" << "UPDATE BioTestDefinitions SET DP = 3 WHERE ShortName = 'Na'" << false
            << QStringList{"K/2/1/mmol/L", "Na/1/3/umol/L", "Na/3/3/umol/L"};
        QTest::newRow("units changed elsewhere too is refused")
            << "units" << "UPDATE BioTestDefinitions SET Units = 'g/L' WHERE ShortName = 'Na'" << true
            << QStringList{"K/2/1/mmol/L", "Na/1/1/g/L", "Na/3/1/g/L"};
        QTest::newRow("decimals changed elsewhere too is refused")
            << "decimals" << "UPDATE BioTestDefinitions SET DP = 4 WHERE ShortName = 'Na'" << true
            << QStringList{"K/2/1/mmol/L", "Na/1/4/mmol/L", "Na/3/4/mmol/L"};
        QTest::newRow("a name deleted elsewhere is refused")
            << "units" << "DELETE FROM BioTestDefinitions WHERE ShortName = 'Na'" << true
            << QStringList{"K/2/1/mmol/L"};
        QTest::newRow("a move numbers the lines 1 to N, decimals kept as stored elsewhere")
            << "move" << "UPDATE BioTestDefinitions SET DP = 3 WHERE ShortName = 'Na'" << false
            << QStringList{"K/1/1/mmol/L", "Na/2/3/mmol/L", "Na/2/3/mmol/L"};
        QTest::newRow("a retired version holding the value read does not hide a change made elsewhere")
            << "retired" << "UPDATE BioTestDefinitions SET Units = 'g/L' WHERE ShortName = 'Na' AND ActiveToDate IS NULL"
            << true << QStringList{"K/2/1/mmol/L", "Na/1/1/g/L", "Na/3/1/g/L", "Na/9/1/mmol/L"};
        QTest::newRow("a line kept at its place while others move brings every row of its name there")
            << "others" << "UPDATE BioTestDefinitions SET DP = 3 WHERE ShortName = 'Na'" << false
            << QStringList{"Cl/2/1/mmol/L", "K/3/1/mmol/L", "Na/1/3/mmol/L", "Na/1/3/mmol/L"};
        QTest::newRow("a moved line reordered elsewhere is refused")
            << "move" << "UPDATE BioTestDefinitions SET PrintPriority = 5 WHERE ShortName = 'K'" << true
            << QStringList{"K/5/1/mmol/L", "Na/1/1/mmol/L", "Na/3/1/mmol/L"};
    }
    void printOrderSaveWritesOnlyWhatChanged()
    {
        QFETCH(QString, edit);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QStringList, after);
        bio({{"ShortName", "Na"}, {"PrintPriority", 1}, {"DP", 1}, {"Units", "mmol/L"}});
        bio({{"ShortName", "Na"}, {"PrintPriority", 3}, {"DP", 1}, {"Units", "mmol/L"}, {"SampleType", "U"}});
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 2}, {"DP", 1}, {"Units", "mmol/L"}});
        if (edit == QLatin1String("retired"))
            bio({{"ShortName", "Na"}, {"PrintPriority", 9}, {"DP", 1}, {"Units", "mmol/L"}, {"SampleType", "X"},
                 {"InUse", 0}, {"ActiveToDate", kRetiredOn}});
        if (edit == QLatin1String("others"))
            bio({{"ShortName", "Cl"}, {"Code", "Cl"}, {"PrintPriority", 4}, {"DP", 1}, {"Units", "mmol/L"}});
        const QList<PodpuRow> listed = LoadPodpuRows();
        QList<PodpuRow> rows = listed;
        if (edit == QLatin1String("decimals"))
            rows[0].dp = NextDecimals(rows[0].dp);
        else if (edit == QLatin1String("round"))
            for (int i = 0; i < 5; ++i)
                rows[0].dp = NextDecimals(rows[0].dp);
        else if (edit == QLatin1String("units") || edit == QLatin1String("retired"))
            rows[0].units = "umol/L";
        else if (edit == QLatin1String("move"))
            rows.move(1, 0);
        else if (edit == QLatin1String("others"))
            rows.move(2, 1);
        QCOMPARE(PodpuEdits(listed, rows).isEmpty(), edit == QLatin1String("none") || edit == QLatin1String("round"));
        db::exec(0, elsewhere);
        bool wasRefused = false;
        try {
            SavePodpu(listed, rows);
        } catch (const db::ChangedElsewhere&) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        QCOMPARE(values("SELECT ShortName, PrintPriority, DP, Units FROM BioTestDefinitions ORDER BY ShortName, SampleType"),
                 after);
    }

    // A save writes only the lines whose number changed, each over the
    // priority listed: a line left at its place keeps what another
    // workstation stored; a moved line changed meanwhile refuses the save.
    void prioritySaveWritesOnlyTheLinesMoved_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run after the list was read
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("nothing meanwhile") << "" << false << QStringList{"A1/1", "B2/2", "C3/4", "D4/3"};
        QTest::newRow("a line left at its place keeps a change made meanwhile")
            << "UPDATE BioTestDefinitions SET PrintPriority = 7 WHERE Code = 'A1'" << false
            << QStringList{"A1/7", "B2/2", "C3/4", "D4/3"};
        QTest::newRow("a moved line changed meanwhile is refused")
            << "UPDATE BioTestDefinitions SET PrintPriority = 9 WHERE Code = 'D4'" << true
            << QStringList{"A1/1", "B2/2", "C3/3", "D4/9"};
    }
    void prioritySaveWritesOnlyTheLinesMoved()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QStringList, after);
        int pp = 0;
        for (const char* code : {"A1", "B2", "C3", "D4"})
            bio({{"Code", code}, {"PrintPriority", ++pp}});
        QList<PriorityRow> rows = LoadPriorityRows("Bio");
        rows.move(3, 2);
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        bool wasRefused = false;
        try {
            SavePriorities("Bio", rows);
        } catch (const db::ChangedElsewhere&) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        QCOMPARE(values("SELECT Code, PrintPriority FROM BioTestDefinitions ORDER BY Code"), after);
    }

    // After a refused save the user's moves are laid over the order as
    // stored now: a moved line keeps its place, the untouched lines take
    // the stored order (a line stored meanwhile included), a moved line no
    // longer stored goes, and every line carries its priority as stored now.
    void movesOverStoredOrder_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedNow");
        QTest::addColumn<QString>("result");
        QTest::newRow("nothing moved: the stored order") << "A B" << "A B" << "B A" << "B/1 A/2";
        QTest::newRow("a line moved to the top, a line stored meanwhile")
            << "A B C" << "C A B" << "A B C D" << "C/3 A/1 B/2 D/4";
        QTest::newRow("a line moved to the top, the others reordered elsewhere")
            << "A B C D" << "D A B C" << "B A C D" << "D/4 B/1 A/2 C/3";
        QTest::newRow("a line moved to the end, a line stored meanwhile")
            << "A B C" << "B C A" << "A B C D" << "B/2 C/3 A/1 D/4";
        QTest::newRow("a moved line deleted elsewhere") << "A B C" << "C A B" << "A B" << "A/1 B/2";
        QTest::newRow("an untouched line deleted elsewhere") << "A B C" << "C A B" << "A C" << "C/2 A/1";
    }
    void movesOverStoredOrder()
    {
        QFETCH(QString, listed);
        QFETCH(QString, shown);
        QFETCH(QString, storedNow);
        QFETCH(QString, result);
        // Listed and shown lines carry their listed priorities; the lines
        // stored now carry their place in the stored order.
        auto lines = [](const QString& codes, bool storedPlaces) {
            QList<PriorityRow> out;
            const QStringList list = codes.split(' ', Qt::SkipEmptyParts);
            for (int i = 0; i < list.size(); ++i)
                out << PriorityRow{list[i], list[i] + "long", list[i], "A", storedPlaces ? i + 1 : 100 + i};
            return out;
        };
        QStringList got;
        for (const PriorityRow& r : MovesOverStoredOrder(lines(listed, false), lines(shown, false), lines(storedNow, true)))
            got << r.code + "/" + QString::number(r.printPriority);
        QCOMPARE(got.join(' '), result);
    }

    // A save stopped half-way leaves every row as it was.
    void prioritySaveIsOneTransaction()
    {
        bio({{"Code", "K"}, {"PrintPriority", 7}});
        bio({{"Code", "NA"}, {"PrintPriority", 8}});
        const QList<PriorityRow> rows = LoadPriorityRows("Bio");
        {
            RefuseWrites refuse("BioTestDefinitions", "UPDATE", "old.Code = 'K'");
            bool failed = false;
            try {
                SavePriorities("Bio", {rows[1], rows[0]});
            } catch (const Error&) {
                failed = true;
            }
            QVERIFY(failed);
        }
        QCOMPARE(values("SELECT Code, PrintPriority FROM BioTestDefinitions ORDER BY Code"), (QStringList{"K/7", "NA/8"}));
    }

private:
    static void addList(const QString& type, const QString& code, const QString& text)
    {
        db::insert(qvtest::conn(), "Lists", {{"ListType", type}, {"Code", code}, {"Text", text}, {"ListOrder", 1}, {"InUse", 1}});
    }
};

QV_TEST(TestDeptTestLists)

#include "tst_depttestlists.moc"
