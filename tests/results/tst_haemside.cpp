// The haematology side screens' rules without widgets: the analyser flag
// decoders and which flag rows belong to a run, the manual differential's
// tally and save, and the repeat runs' swap, move and delete.
#include "ResultFixtures.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "results/Differentials.h"
#include "results/HaemFlags.h"
#include "results/HaemRepeatRuns.h"
#include "db/SqlError.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "db/GuardedWrite.h"
#include <QTest>

namespace {

namespace tst_haemside {
// The seconds are not zero on purpose: a flag row may be stamped later than its run and still
// share its minute. A match on the exact time or on a time cut to the minute would then give
// different results.
const QDateTime kRun(QDate(2026, 5, 4), QTime(10, 15, 2));
const QDateTime kRepeat(QDate(2026, 5, 4), QTime(11, 20, 30));
} // namespace tst_haemside

// Writes one flag row as an analyser would. The table decides the side: HaemFlags holds the flags
// of the current result, HaemFlagsRep those of repeats. The row has no link to a run except sample
// and time, so the time passed in decides which run it belongs to.
void flagRow(const QString& table, qint64 sample, const QString& flags, const QDateTime& at, const QString& type = {})
{
    db::insert(qvtest::conn(), table,
               {{"SampleID", sample}, {"Flags", flags}, {"FlagType", type}, {"DateTime", at}});
}

namespace tst_haemside {
// Adds one column to the repeat viewer's list. The code names a column of HaemResults and
// HaemRepeats, and the order fixes the index at which tests find it in HaemRepeatColumns().
void listColumn(const QString& code, const QString& text, int order, int inUse = 1)
{
    db::insert(qvtest::conn(), "Lists",
               {{"ListType", "HaemRepeatTests"}, {"Code", code}, {"Text", text}, {"ListOrder", order}, {"InUse", inUse}});
}
} // namespace tst_haemside

// A current result and two repeats of sample 5, with flags for the current
// run and for the first repeat.
void runsOfSample5()
{
    tst_haemside::listColumn("RunDateTime", "Run", 1);
    tst_haemside::listColumn("WBC", "WBC", 2);
    tst_haemside::listColumn("ESR", "ESR", 3);
    // A code that names no column of the result tables. It stays in the list as the fourth entry,
    // but repeatRuns expects its known field to be false, while loads, swaps and moves with the
    // same list still have to work.
    tst_haemside::listColumn("Nonsense; DROP TABLE Lists", "Bad", 4);
    db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 5}, {"RunDateTime", tst_haemside::kRun}, {"WBC", "5.1"}, {"ESR", "10"}});
    db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 5}, {"RunDateTime", tst_haemside::kRepeat}, {"WBC", "6.2"}, {"ESR", "20"}});
    // The second repeat runs at 11:30:30, ten minutes after the first. Its ESR is empty, so a
    // statement with ESR = '20' reaches the first repeat alone.
    db::insert(qvtest::conn(), "HaemRepeats",
               {{"SampleID", 5}, {"RunDateTime", tst_haemside::kRepeat.addSecs(600)}, {"WBC", "7.3"}, {"ESR", ""}});
    flagRow("HaemFlags", 5, "CURRENT", tst_haemside::kRun);
    flagRow("HaemFlagsRep", 5, "REPEAT", tst_haemside::kRepeat.addSecs(20)); // 11:20:50, the repeat's minute
    // Stamped 11:30:30, the time of the second repeat, so that run has a mark as well. Work on the
    // first repeat must leave this row where it is.
    flagRow("HaemFlagsRep", 5, "OTHER", tst_haemside::kRepeat.addSecs(600));
}

// Sorted by the flag text, so an expected list does not depend on the order in which a swap or
// move wrote the rows. The table name goes into the text because SQL cannot bind an identifier as
// a parameter.
QStringList flagsOf(const QString& table)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Flags FROM %1 WHERE SampleID = 5 ORDER BY Flags").arg(table)))
        out.append(r["Flags"].toString());
    return out;
}

namespace tst_haemside {
// Finds a run of sample 5 by its exact run time. When there is no such run, value(0) gives a
// default-built Row, which callers recognise by a count() of 0.
db::Row row(const QString& table, const QDateTime& run)
{
    return db::rows(0, QStringLiteral("SELECT * FROM %1 WHERE SampleID = 5 AND RunDateTime = ?").arg(table), {run}).value(0);
}
} // namespace tst_haemside

} // namespace

// Qt Test calls each slot by name: init() before every test, and a slot ending in _data to fill
// the table for the test it is named after. Since the class with Q_OBJECT sits in a .cpp file, the
// .moc file has to be included at the end.
class TestHaemSide : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before each data row, so the fixed sample numbers
    // and runsOfSample5() can be used anew each time.
    void init() { qvtest::clean(); qv::InitOptions(); }

    void decoders()
    {
        // The mask is read bit by bit: 5 is binary 101, so bits 0 and 2 are set and give the first
        // and third names.
        QCOMPARE(qv::CellDynFlagNames(5), (QStringList{"Moving Average", "Blast Flag"}));
        QCOMPARE(qv::CellDynFlagNames(0), QStringList());
        // Bit 26 has no name and adds nothing to the list, not even an empty entry; bit 25,
        // checked next, still has one.
        QCOMPARE(qv::CellDynFlagNames(qint64(1) << 26), QStringList());
        QCOMPARE(qv::CellDynFlagNames(qint64(1) << 25), QStringList{"Sampling Error"});
        // Codes are split at blanks. A code without a text, here ZZ, is shown as it came, and the
        // blank at the end adds no empty entry.
        QCOMPARE(qv::AdviaFlagTexts("L1 G2 ZZ "), (QStringList{"Abnormal Lypm Count Check Film",
                                                               "Abnormal Gran Count Check Film", "ZZ"}));
        // The code is matched whatever its case. With the second argument true, AS is not turned
        // into CAS, which is the difference listings() expects between the current and the repeat
        // screen.
        QCOMPARE(qv::FlagCodeToText("as"), QStringLiteral("CAS"));
        QCOMPARE(qv::FlagCodeToText("AS", true), QStringLiteral("AS"));
        // One flag a line; a known code gets its text and any other line passes unchanged. The
        // next check drops the last line break and must give the same two entries.
        QCOMPARE(qv::Advia60FlagTexts("PL\r\nFragments\r\n"), (QStringList{"Laser Power Low", "Fragments"}));
        QCOMPARE(qv::Advia60FlagTexts("PL\r\nFragments"), (QStringList{"Laser Power Low", "Fragments"}));
        qv::HaemRow r;
        // A value of blanks is no flag, so "he" is left out and two of the three remain. Left
        // Shift comes first although "ig" is given first: the order is the decoder's own.
        r.values = {{"ig", "3"}, {"ls", "+"}, {"he", "  "}};
        const QList<qv::MorphFlag> m = qv::MorphFlags(r);
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0].listText, QStringLiteral("Left Shift +"));
        QCOMPARE(m[1].listText, QStringLiteral("Immature Granulocytes 3"));
        // The grid text leaves out the value but keeps the blank before it, so a comparison has to
        // include that blank.
        QCOMPARE(m[1].gridText, QStringLiteral("Immature Granulocytes "));
    }

    // Flag rows belong to a run by its minute.
    void runMinute()
    {
        const qv::HaemRow empty;
        // 10:15:59 is 57 seconds after the run but in the same clock minute, so it counts.
        flagRow("HaemFlagsRep", 7, "A", QDateTime(tst_haemside::kRun.date(), QTime(10, 15, 59)));
        QCOMPARE(qv::HaemFlagsExist(true, 7, tst_haemside::kRun, empty), QStringLiteral("Y"));
        db::exec(0, "DELETE FROM HaemFlagsRep");
        // One second later than the row before, and in the next clock minute. The rule is the
        // minute on the clock, not a span of sixty seconds from the run.
        flagRow("HaemFlagsRep", 7, "A", QDateTime(tst_haemside::kRun.date(), QTime(10, 16, 0)));
        QCOMPARE(qv::HaemFlagsExist(true, 7, tst_haemside::kRun, empty), QString());
        // With false the current run is asked about. HaemFlags has no row for it and the passed
        // result has no morphology values, so there is no mark.
        QCOMPARE(qv::HaemFlagsExist(false, 7, tst_haemside::kRun, empty), QString());
        // Old ADVIA morphology columns count as flags unless switched off.
        qv::HAEMAN1.setAll(QStringLiteral("ADVIA"));
        qv::HaemRow morph;
        morph.values = {{"bl", "+"}};
        QCOMPARE(qv::HaemFlagsExist(false, 7, tst_haemside::kRun, morph), QStringLiteral("Y"));
        // The option takes effect as soon as its row is stored: InitOptions() is not called again
        // before the next check expects the mark to be gone.
        db::insert(qvtest::conn(), "Options", {{"Description", "EnableAdviaOldFlags"}, {"Contents", "0"}});
        QCOMPARE(qv::HaemFlagsExist(false, 7, tst_haemside::kRun, morph), QString());
    }

    void listings()
    {
        qv::HAEMAN1.setAll(QStringLiteral("ADVIA"));
        qv::HAEMAN2.setAll(QStringLiteral("ADVIA"));
        // The current result is given no run time, and ListCurrentHaemFlags is passed none either,
        // yet the flags stamped kRun are expected in its listing.
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 8}, {"iG", "2"}});
        db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 8}, {"RunDateTime", tst_haemside::kRepeat}, {"bl", "+"}});
        flagRow("HaemFlags", 8, "AS L1 ", tst_haemside::kRun);
        // A row with a flag type is an extended flag. Its text is kept whole, where "AS L1 " from
        // the row above is split at the blank into two codes.
        flagRow("HaemFlags", 8, "WBC EXT", tst_haemside::kRun, "IPU");
        flagRow("HaemFlagsRep", 8, "AS ", tst_haemside::kRepeat.addSecs(5));
        // Gives the extended flag a second name, which appears in the grid's middle column only;
        // the system list keeps WBC EXT.
        db::insert(qvtest::conn(), "CorvexMapping",
                   {{"MappingType", "HaematologyFlagType"}, {"TargetHospital", "Brenlow"}, {"SourceValue", "WBC EXT"},
                    {"TargetValue", "Blast"}});
        const qv::HaemFlagListing cur = qv::ListCurrentHaemFlags(8, 0);
        QCOMPARE(cur.system, (QStringList{"CAS", "Abnormal Lypm Count Check Film", "WBC EXT"}));
        QCOMPARE(cur.morphology, QStringList{"Immature Granulocytes 2"});
        // A grid row is flag, meaning, type. Rows 0 and 1 are taken by the two decoded codes, so
        // the extended flag is at 2 and the morphology, which has no type, at 3.
        QCOMPARE(cur.grid.value(2), (QStringList{"WBC EXT", "Blast", "IPU"}));
        QCOMPARE(cur.grid.value(3), (QStringList{"Immature Granulocytes ", "Morphology", ""}));
        // The repeat screen: "AS" stays; a run of another analyser lists no extended flags.
        const qv::HaemFlagListing rep = qv::ListRepeatHaemFlags(8, tst_haemside::kRepeat, "2");
        QCOMPARE(rep.system, QStringList{"AS"});
        QCOMPARE(rep.morphology, QStringList{"Blasts +"});
        // CELL-DYN on the current screen decodes the mask.
        qv::HAEMAN1.setAll(QStringLiteral("CELLDYN"));
        // The stored rows are unchanged; only the analyser setting differs. The system list now
        // comes from the mask 5 (bits 0 and 2) and no longer from the flag texts.
        QCOMPARE(qv::ListCurrentHaemFlags(8, 5).system, (QStringList{"Moving Average", "Blast Flag"}));
    }

    // The white cell count is read as the number the check accepted: a
    // count written with a thousands comma is not cut at the comma.
    void anAbsoluteReadsTheWhiteCountWhole_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("wbc");
        QTest::addColumn<QString>("absolute");
        // The count is a percentage of the white cells: 50 % of 8.2 is 4.1, given as text with one
        // decimal.
        QTest::newRow("plain") << "50" << "8.2" << "4.1";
        // 10 % of 1500 is 150.0; cut at the comma, the count would be 1 and the result 0.1.
        QTest::newRow("a thousands comma") << "10" << "1,500" << "150.0";
        QTest::newRow("blanks round the count") << "50" << " 8.2 " << "4.1";
        QTest::newRow("no number") << "50" << "clotted" << "";
        QTest::newRow("no count") << "" << "8.2" << "";
        QTest::newRow("a count that is a word has no absolute, never 0.0") << "abc" << "8.2" << "";
        // A true 0 keeps its 0.0, which is why an unreadable count must give empty text: the two
        // would otherwise look the same.
        QTest::newRow("a count of 0 is 0.0") << "0" << "8.2" << "0.0";
    }
    void anAbsoluteReadsTheWhiteCountWhole()
    {
        QFETCH(QString, count);
        QFETCH(QString, wbc);
        QFETCH(QString, absolute);
        QCOMPARE(qv::DiffAbsolute(count, wbc), absolute);
    }

    void counter()
    {
        qv::DiffCounter c;
        const char* keys[] = {"N", "L", "M", "E", "B", "U"};
        for (int i = 0; i < 6; ++i)
            c.rows[size_t(i)].key = QString::fromLatin1(keys[i]);
        // A key press goes to the first row with that key, so this row's count must still be empty
        // after three presses of N.
        c.rows[7].key = QStringLiteral("N"); // a second row with the same key never counts
        c.rows[7].cell = QStringLiteral("Other");
        for (const char* k : {"n", "n", "n", "l"})
            QCOMPARE(c.press(QString::fromLatin1(k), "8.2"), qv::DiffCounter::Press::Counted);
        // Keys are pressed in lower case and match the rows' capitals.
        QCOMPARE(c.rows[0].count, QStringLiteral("3"));
        // The count is taken as a percentage even before the tally reaches a hundred: 3 % of 8.2
        // is 0.246, shown as 0.2, and the single L gives 0.082, shown as 0.1.
        QCOMPARE(c.rows[0].absolute, QStringLiteral("0.2"));
        QCOMPARE(c.rows[1].count, QStringLiteral("1"));
        QCOMPARE(c.rows[1].absolute, QStringLiteral("0.1"));
        QCOMPARE(c.rows[7].count, QString());
        QCOMPARE(c.press("z", "8.2"), qv::DiffCounter::Press::Ignored);
        // Three N and one L; the key that matched no row did not add to the total.
        QCOMPARE(c.total, qint64(4));
        // Without a white count there is no absolute (0.0 would read as no cells).
        c.press("m", "abc");
        QCOMPARE(c.rows[2].absolute, QString());
        c.press("m", "");
        QCOMPARE(c.rows[2].absolute, QString());
        // A word typed over a count is left as it is, never counted as 0.
        c.rows[4].count = QStringLiteral("abc");
        // The press is refused as a whole, since adding one to a word could only start again from
        // 0 and lose what was typed.
        QCOMPARE(c.press("b", "8.2"), qv::DiffCounter::Press::Ignored);
        QCOMPARE(c.rows[4].count, QStringLiteral("abc"));
        c.rows[4].count.clear();
        // The tally has to start from zero here. Anything left from the earlier presses would
        // bring it to a hundred before the loop ends.
        c.clearCounts();
        for (int i = 0; i < 99; ++i)
            c.press("n", "5");
        QVERIFY(!c.reachedHundred);
        // The hundredth press is still counted and sets reachedHundred. The one after it returns
        // Full and leaves its row as it was.
        c.press("n", "5");
        QVERIFY(c.reachedHundred);
        QCOMPARE(c.press("l", "5"), qv::DiffCounter::Press::Full);
        QCOMPARE(c.rows[1].count, QString());
        // A stored differential of 100 reopened: the counter starts from its counts.
        qv::DiffCounter reopened;
        // Only the rows are copied, so total is still 0. The next press has to take the tally from
        // the counts in the rows, where N already holds 100; trusting total would make it 101.
        reopened.rows = c.rows;
        QCOMPARE(reopened.total, qint64(0));
        QCOMPARE(reopened.press("n", "5"), qv::DiffCounter::Press::Full);
        QCOMPARE(reopened.rows[0].count, QStringLiteral("100"));
    }

    void saveDifferential()
    {
        qv::DiffTable t = qv::DefaultDiffTable();
        // The fields are key, cell name, count and absolute, the counts being text as typed.
        t[0] = {"N", "Neutrophils", "60", "4.2"};
        t[1] = {"L", "Lymphocytes", "39", "2.7"};
        t[8] = {"X", "", "1", "0.1"}; // counted, but without a name
        // 60 + 39 + 1: a row without a name still counts towards the hundred.
        QCOMPARE(qv::DifferentialTotal(t), qint64(100));
        qv::SaveDifferential(9, t, "7", true, true, "TE");
        db::Row r = db::rows(0, "SELECT * FROM Differentials WHERE RunNumber = 9").value(0);
        QCOMPARE(r["P0"].toDouble(), 60.0);
        // 39 % of the white count 7 is 2.73, stored as 2.7.
        QCOMPARE(r["A1"].toDouble(), 2.7);
        QCOMPARE(r["Wording0"].toString(), QStringLiteral("Neutrophils"));
        // A row without a cell name is stored as four nulls in the differential. Its key still
        // goes to the titles, as the check on titles[8] at the end shows.
        QVERIFY(r["Key8"].isNull() && r["P8"].isNull() && r["A8"].isNull() && r["Wording8"].isNull());
        QCOMPARE(r["prndiff"].toInt(), 1);
        QCOMPARE(r["Operator"].toString(), QStringLiteral("TE"));
        // Saving a differential also stores the keys as the titles for later ones.
        QCOMPARE(db::scalar(0, "SELECT K0 FROM DifferentialTitles").toString(), QStringLiteral("N"));

        // Again: one row, the second count; the titles row is updated, not added.
        t[0].count = QStringLiteral("61");
        t[0].key = QStringLiteral("Q");
        qv::SaveDifferential(9, t, "7", false, true, "TE");
        QCOMPARE(fx::count("SELECT COUNT(*) FROM Differentials WHERE RunNumber = 9"), 1);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM DifferentialTitles"), 1);
        QCOMPARE(db::scalar(0, "SELECT K0 FROM DifferentialTitles").toString(), QStringLiteral("Q"));
        QCOMPARE(qv::LoadDifferential(9, qv::DefaultDiffTable())->rows[0].count, QStringLiteral("61"));

        // No white count: the counts are stored, the absolutes left empty, never 0.0.
        qv::SaveDifferential(10, t, "", false, false, "TE");
        // The table still carries the absolutes 4.2 and 2.7 from above, so nulls here show that
        // the save goes by the white count it is given and not by those texts.
        const db::Row noWbc = db::rows(0, "SELECT * FROM Differentials WHERE RunNumber = 10").value(0);
        QCOMPARE(noWbc["P0"].toDouble(), 61.0);
        QVERIFY(noWbc["A0"].isNull() && noWbc["A1"].isNull());

        // A refused insert keeps the earlier count.
        t[0].count = QStringLiteral("70");
        {
            // Lasts for this block only, so later writes are let through. Saving run 9 again
            // inserts its row anew, and the refused insert must therefore not leave the run
            // without the row it had.
            RefuseWrites refuse("Differentials", "INSERT");
            QVERIFY_THROWS_EXCEPTION(db::SqlError, qv::SaveDifferential(9, t, "7", false, false, "TE"));
        }
        QCOMPARE(db::scalar(0, "SELECT P0 FROM Differentials WHERE RunNumber = 9").toDouble(), 61.0);
        // A count that is a word is refused, never stored as 0 cells; the
        // earlier count stays.
        t[0].count = QStringLiteral("abc");
        QCOMPARE(qv::DiffCountRefusal(t), QStringLiteral("abc is not a number."));
        // The save makes the same check itself and throws qv::Error, so a caller that did not ask
        // DiffCountRefusal first cannot store the word either.
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveDifferential(9, t, "7", false, false, "TE"));
        QCOMPARE(db::scalar(0, "SELECT P0 FROM Differentials WHERE RunNumber = 9").toDouble(), 61.0);
        t[0].count = QStringLiteral("61");
        QCOMPARE(qv::DiffCountRefusal(t), QString());
        // The titles: keys of every row and names of rows 5 on.
        const qv::DiffTable titles = qv::LoadDifferentialTitles();
        QCOMPARE(titles[0].key, QStringLiteral("Q"));
        // The key was changed to Q by the second save, but the name is still the standard one: for
        // the first five rows the titles hold keys alone.
        QCOMPARE(titles[0].cell, QStringLiteral("Neutrophils"));
        QCOMPARE(titles[8].key, QStringLiteral("X"));
    }

    void repeatRuns()
    {
        runsOfSample5();
        const QList<qv::HaemRepeatColumn> cols = qv::HaemRepeatColumns();
        QCOMPARE(cols.size(), 4);
        QVERIFY(!cols[3].known);
        // The current result comes first, then the repeats from the earliest to the latest. The
        // tests below rely on this order when they use runs[0], runs[1] and runs[2].
        const QList<qv::HaemRun> runs = qv::LoadHaemRuns(5, cols);
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0].mark, QStringLiteral("Y"));
        // The first repeat's flags are stamped 20 seconds after it and are found through the
        // shared minute.
        QCOMPARE(runs[1].mark, QStringLiteral("Y"));
        QCOMPARE(runs[2].mark, QStringLiteral("Y"));
        QCOMPARE(runs[1].text("WBC"), QStringLiteral("6.2"));

        // Move with only the ESR: the ESR comes over, the repeat goes, and its
        // flags replace the current ones.
        qv::MoveHaemRepeat(runs[0], runs[1], cols, {false, true});
        // Found under kRun, so the current result also keeps its run time when the blood count is
        // not ticked.
        db::Row cur = tst_haemside::row("HaemResults", tst_haemside::kRun);
        QCOMPARE(cur["ESR"].toString(), QStringLiteral("20"));
        QCOMPARE(cur["WBC"].toString(), QStringLiteral("5.1"));
        // The repeat is removed whole, with the WBC of 6.2 that was not taken over.
        QVERIFY(tst_haemside::row("HaemRepeats", tst_haemside::kRepeat).count() == 0);
        QCOMPARE(flagsOf("HaemFlags"), QStringList{"REPEAT"});
        QCOMPARE(flagsOf("HaemFlagsRep"), QStringList{"OTHER"});
    }

    // The viewer reads a sample's runs and their flag marks in a fixed number
    // of statements, however many repeat runs the sample has.
    void runsAreReadInAFixedNumberOfStatements()
    {
        runsOfSample5();
        const QList<qv::HaemRepeatColumn> cols = qv::HaemRepeatColumns();
        // Loads the runs with counting switched on and returns the statements used together with
        // the runs. The number is the difference of two readings, so statements counted earlier do
        // not matter.
        auto statementsOfALoad = [&] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const QList<qv::HaemRun> runs = qv::LoadHaemRuns(5, cols);
            const qint64 n = db::statementCount().statements - before;
            db::countStatements(false);
            return std::pair{n, runs};
        };
        // The measure to compare with: one current result and two repeats.
        const qint64 threeRuns = statementsOfALoad().first;
        // Starts at 2 because 600 seconds after kRepeat is already the second repeat's time. The
        // five new runs are at 11:40:30 to 12:20:30, and those with an even i get flags in their
        // minute.
        for (int i = 2; i <= 6; ++i) {
            const QDateTime run = tst_haemside::kRepeat.addSecs(600 * i);
            db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 5}, {"RunDateTime", run}, {"WBC", "8"}});
            if (i % 2 == 0)
                flagRow("HaemFlagsRep", 5, "MORE", run.addSecs(5));
        }
        const auto [n, runs] = statementsOfALoad();
        // Eight runs must take as many statements as three. A query for each run's flags would add
        // five here.
        QCOMPARE(n, threeRuns);
        QStringList marks;
        for (const qv::HaemRun& r : runs)
            marks.append(r.mark);
        // The three runs of the fixture are all marked; then i = 2 to 6 gives mark, none, mark,
        // none, mark. This also shows that each mark stays with its own run.
        QCOMPARE(marks, (QStringList{"Y", "Y", "Y", "Y", "", "Y", "", "Y"}));
    }

    void swapRuns()
    {
        runsOfSample5();
        const QList<qv::HaemRepeatColumn> cols = qv::HaemRepeatColumns();
        QList<qv::HaemRun> runs = qv::LoadHaemRuns(5, cols);
        // Refused half-way: nothing changes.
        {
            // A swap has to write the current flags into HaemFlagsRep. Refusing that insert makes
            // it fail with part of its work possibly done, and the two checks after the block
            // expect all of it to be undone.
            RefuseWrites refuse("HaemFlagsRep", "INSERT");
            QVERIFY_THROWS_EXCEPTION(db::SqlError, qv::SwapHaemRuns(runs[0], runs[1], cols, {true, true}));
        }
        QCOMPARE(tst_haemside::row("HaemResults", tst_haemside::kRun)["WBC"].toString(), QStringLiteral("5.1"));
        QCOMPARE(flagsOf("HaemFlags"), QStringList{"CURRENT"});
        // Both ticks: values, run times and flags change places.
        qv::SwapHaemRuns(runs[0], runs[1], cols, {true, true});
        // Looked up by sample alone: the swap also exchanges the run times, so the current result
        // is no longer found under kRun.
        const db::Row cur = db::rows(0, "SELECT * FROM HaemResults WHERE SampleID = 5").value(0);
        QCOMPARE(cur["WBC"].toString(), QStringLiteral("6.2"));
        QCOMPARE(cur["ESR"].toString(), QStringLiteral("20"));
        QCOMPARE(cur["RunDateTime"].toDateTime(), tst_haemside::kRepeat);
        const db::Row rep = tst_haemside::row("HaemRepeats", tst_haemside::kRun);
        QCOMPARE(rep["WBC"].toString(), QStringLiteral("5.1"));
        QCOMPARE(flagsOf("HaemFlags"), QStringList{"REPEAT"});
        // The second repeat took no part in the swap, and its flags stay beside those that came
        // over.
        QCOMPARE(flagsOf("HaemFlagsRep"), (QStringList{"CURRENT", "OTHER"}));
        // Neither tick: no values move, the flags still do.
        runs = qv::LoadHaemRuns(5, cols);
        qv::SwapHaemRuns(runs[0], runs[1], cols, {false, false});
        QCOMPARE(db::scalar(0, "SELECT WBC FROM HaemResults WHERE SampleID = 5").toString(), QStringLiteral("6.2"));
        QCOMPARE(flagsOf("HaemFlags"), QStringList{"CURRENT"});
    }

    // A run another workstation changed (or validated) after the viewer read
    // it: a swap or move gives up whole, and neither run's values are lost.
    void runChangedMeanwhileMovesNothing_data()
    {
        QTest::addColumn<bool>("swap");
        QTest::addColumn<QString>("change");
        // ESR = '20' picks the first repeat, the one being swapped; the second is left in place.
        QTest::newRow("swap after the repeat was removed") << true << "DELETE FROM HaemRepeats WHERE SampleID = 5 AND ESR = '20'";
        QTest::newRow("swap after a new current run")
            << true << "UPDATE HaemResults SET RunDateTime = ?, WBC = '5.5' WHERE SampleID = 5";
        QTest::newRow("move after a new current run")
            << false << "UPDATE HaemResults SET RunDateTime = ?, WBC = '5.5' WHERE SampleID = 5";
        QTest::newRow("swap after the sample was validated") << true << "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 5";
        QTest::newRow("move after the sample was validated") << false << "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 5";
        QTest::newRow("swap after the current values were changed") << true << "UPDATE HaemResults SET WBC = '5.5' WHERE SampleID = 5";
        QTest::newRow("swap after the repeat's values were changed")
            << true << "UPDATE HaemRepeats SET WBC = '6.9' WHERE SampleID = 5 AND ESR = '20'";
        QTest::newRow("move after the repeat's values were changed")
            << false << "UPDATE HaemRepeats SET WBC = '6.9' WHERE SampleID = 5 AND ESR = '20'";
    }
    void runChangedMeanwhileMovesNothing()
    {
        QFETCH(bool, swap);
        QFETCH(QString, change);
        runsOfSample5();
        const QList<qv::HaemRepeatColumn> cols = qv::HaemRepeatColumns();
        const QList<qv::HaemRun> runs = qv::LoadHaemRuns(5, cols);
        // Only the statements that set a new run time hold a placeholder. It gets 10:16:02, a
        // minute after the run the viewer read.
        db::exec(0, change, change.contains(QLatin1Char('?')) ? db::Params{tst_haemside::kRun.addSecs(60)} : db::Params{});
        // Taken after the other workstation's change, as that is the state to be kept: 5.5 where
        // the change wrote it, 5.1 otherwise.
        const QString wbc = db::scalar(0, "SELECT WBC FROM HaemResults WHERE SampleID = 5").toString();
        const int repeats = fx::count("SELECT COUNT(*) FROM HaemRepeats WHERE SampleID = 5");
        if (swap)
            QVERIFY_THROWS_EXCEPTION(db::ConcurrencyError, qv::SwapHaemRuns(runs[0], runs[1], cols, {true, true}));
        else
            QVERIFY_THROWS_EXCEPTION(db::ConcurrencyError, qv::MoveHaemRepeat(runs[0], runs[1], cols, {true, true}));
        QCOMPARE(db::scalar(0, "SELECT WBC FROM HaemResults WHERE SampleID = 5").toString(), wbc);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats WHERE SampleID = 5"), repeats);
        // 5.1 is the WBC the viewer read for the current result. Found among the repeats, it would
        // mean that half of a swap had been stored.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats WHERE SampleID = 5 AND WBC = '5.1'"), 0);
        QCOMPARE(flagsOf("HaemFlags"), QStringList{"CURRENT"});
    }

    // A validated result keeps the values and flags it was validated with:
    // read validated, or validated at another workstation after the viewer
    // read it, no run takes its place (even with nothing ticked, when only the
    // flags would move), and a second try is refused as the first.
    void aValidatedResultTakesNoOtherRun_data()
    {
        // "fbc" sets both ticks alike, and "readValidated" tells whether the sample was validated
        // before the runs were read or after.
        QTest::addColumn<bool>("swap");
        QTest::addColumn<bool>("fbc");
        QTest::addColumn<bool>("readValidated");
        QTest::newRow("swap after the sample was validated") << true << true << false;
        QTest::newRow("swap of nothing ticked after the sample was validated") << true << false << false;
        QTest::newRow("move after the sample was validated") << false << true << false;
        QTest::newRow("swap of a sample read validated") << true << true << true;
        QTest::newRow("move of a sample read validated") << false << true << true;
    }
    void aValidatedResultTakesNoOtherRun()
    {
        QFETCH(bool, swap);
        QFETCH(bool, fbc);
        QFETCH(bool, readValidated);
        runsOfSample5();
        const QList<qv::HaemRepeatColumn> cols = qv::HaemRepeatColumns();
        if (readValidated)
            db::exec(0, "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 5");
        const QList<qv::HaemRun> runs = qv::LoadHaemRuns(5, cols);
        if (!readValidated) {
            // A connection of its own plays the other workstation, so the change reaches the
            // database outside the connection the swap or move uses.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 5");
        }
        // Both attempts use the runs read at the start. The first refusal must not change anything
        // that would let the second one through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (swap)
                    qv::SwapHaemRuns(runs[0], runs[1], cols, {fbc, fbc});
                else
                    qv::MoveHaemRepeat(runs[0], runs[1], cols, {fbc, fbc});
                QFAIL("a validated result took another run");
            } catch (const db::ChangedElsewhere& e) {
                QVERIFY(e.lockTaken());
            }
        }
        const db::Row cur = tst_haemside::row("HaemResults", tst_haemside::kRun);
        // Both values in one comparison, so a failure shows them together.
        QCOMPARE(cur["WBC"].toString() + QLatin1Char('|') + cur["ESR"].toString(), QStringLiteral("5.1|10"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats WHERE SampleID = 5"), 2);
        QCOMPARE(flagsOf("HaemFlags"), QStringList{"CURRENT"});
        QCOMPARE(flagsOf("HaemFlagsRep"), (QStringList{"OTHER", "REPEAT"}));
    }

    void deleteRepeat()
    {
        runsOfSample5();
        const QList<qv::HaemRun> runs = qv::LoadHaemRuns(5, qv::HaemRepeatColumns());
        // Removes the run at 11:20:30 and, through the shared minute, its flags of 11:20:50.
        qv::DeleteHaemRepeat(runs[1]);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats WHERE SampleID = 5"), 1);
        // Flags stamped seconds after the run go with it.
        QCOMPARE(flagsOf("HaemFlagsRep"), QStringList{"OTHER"});
        // A repeat changed at another workstation since it was shown stays, with its flags.
        db::exec(0, "UPDATE HaemRepeats SET WBC = '7.9' WHERE SampleID = 5");
        // Only one repeat is left, so the update above hit this one. runs[2] still holds the WBC
        // 7.3 it was read with, the row now has 7.9, and the delete is refused on that difference.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::DeleteHaemRepeat(runs[2]));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats WHERE SampleID = 5"), 1);
        QCOMPARE(flagsOf("HaemFlagsRep"), QStringList{"OTHER"});
    }
};

QV_TEST(TestHaemSide)
#include "tst_haemside.moc"
