// The day's manual haematology tests and the haematology immunology tests:
// what the grids list and what storing writes.
#include "ReviewFixture.h"
#include "db/Sql.h"
#include "review/ManualHaem.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::review;
using reviewtest::Day;

namespace tst_manualhaem {

// Demographics are written without a haematology row, so a test can have a sample that exists but
// has no results. The chart is derived from the number: sample 1 gets C1. RunDate is stored at
// midnight.
void addSample(qint64 sample, const QString& name, const QDate& runDate = Day)
{
    db::exec(0,
             QStringLiteral("INSERT INTO Demographics (SampleID, Chart, PatName, Ward, GP, Clinician, RunDate) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {sample, QStringLiteral("C%1").arg(sample), name, QStringLiteral("Ward A"), QStringLiteral("DR GP"),
              QStringLiteral("DR WHO"), QDateTime(runDate, QTime(0, 0))});
}

// A haematology row with the given columns set (names from the tests).
void addHaem(qint64 sample, const QList<QPair<QString, QVariant>>& columns, int valid = 0)
{
    // SampleID and Valid are always set here, so columns must not name them again, or the insert
    // would name a column twice.
    db::Values values{{QStringLiteral("SampleID"), sample}, {QStringLiteral("Valid"), valid}};
    values += columns;
    db::insert(db::Cnxn(0), QStringLiteral("HaemResults"), values);
}

// A column name cannot be bound as a parameter, so it is put into the text with arg(). NULL and a
// blank both compare equal to QString(), so a check against QString() means "no value" and does
// not tell the two apart.
QString haem(qint64 sample, const QString& column)
{
    return db::scalar(0, QStringLiteral("SELECT %1 FROM HaemResults WHERE SampleID = ?").arg(column), {sample})
        .toString();
}

qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}

// The short name doubles as the long name. The unit is the same for each test, and the storing
// test looks for it again in the saved results.
void addImmTest(const QString& code, const QString& shortName, int priority, int haem = 1, int inUse = 1)
{
    db::exec(0,
             QStringLiteral("INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, Units, PrintPriority, Haem, "
                            "InUse) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, shortName, shortName, QStringLiteral("U/mL"), priority, haem, inUse});
}

void request(qint64 sample, const QString& code)
{
    db::exec(0, QStringLiteral("INSERT INTO ImmRequests (SampleID, Code, Programmed) VALUES (?, ?, 0)"),
             {sample, code});
}

} // namespace tst_manualhaem

using namespace tst_manualhaem;

// Two grids are tested here. The Asot functions work on the columns of one HaemResults row per
// sample, with c columns marking what is requested; the HaemImm functions work on ImmRequests and
// ImmResults, with one row per test.
class TestManualHaem : public QObject {
    Q_OBJECT
private slots:
    void init() { reviewtest::reset(); }

    void cellsShowRequestedValuesAndMarkTheMissing()
    {
        addSample(1, QStringLiteral("ANNE"));
        // The sample has two reticulocyte values, RetA 1.2 and Retics 9, and the grid must show
        // RetA. MonoSpot is requested with a blank result and cRA with none at all; both are to
        // appear as X.
        addHaem(1, {{"cESR", 1}, {"ESR", "12"}, {"cRetics", 1}, {"RetA", "1.2"}, {"Retics", "9"}, {"cMonospot", 1},
                    {"MonoSpot", ""}, {"tASOt", "P"}, {"cRA", 1}});
        const QList<AsotRow> rows = readAsotGrid(Day, AsotView::All);
        QCOMPARE(rows.size(), 1);
        // The unrequested ASOT keeps its stored P out of sight; RF requested without a result.
        QCOMPARE(rows[0].tests, (QStringList{"12", "1.2", "X", "", "", "", "X"}));
        QCOMPARE(rows[0].Chart, QStringLiteral("C1"));
    }

    void viewsChooseTheSamples_data()
    {
        // The view is passed as an int in the data table and turned back into AsotView where the
        // grid is read.
        QTest::addColumn<int>("view");
        QTest::addColumn<QList<qint64>>("listed");
        // 1 nothing requested; 2 ASOT only, no result; 3 ESR done; 4 ESR "?"; 5 ESR blank; 6 another day.
        QTest::newRow("all: every sample of the day") << int(AsotView::All) << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("ordered: any of the seven requested, ASOT included")
            << int(AsotView::Ordered) << QList<qint64>{2, 3, 4, 5};
        // A "?" counts as still missing, so sample 4 is listed along with the blank of 5, while
        // sample 3 with its ESR of 7 drops out.
        QTest::newRow("incomplete: requested and missing, blank or ?, ASOT included")
            << int(AsotView::Incomplete) << QList<qint64>{2, 4, 5};
    }
    void viewsChooseTheSamples()
    {
        QFETCH(int, view);
        QFETCH(QList<qint64>, listed);
        // Sample 6 belongs to the next day but has an open ESR request, so it would turn up in
        // each of the three views if the date were not applied.
        for (qint64 s = 1; s <= 6; ++s)
            addSample(s, QStringLiteral("P%1").arg(s), s == 6 ? Day.addDays(1) : Day);
        addHaem(1, {});
        addHaem(2, {{"cASot", 1}});
        addHaem(3, {{"cESR", 1}, {"ESR", "7"}});
        addHaem(4, {{"cESR", 1}, {"ESR", "?"}});
        addHaem(5, {{"cESR", 1}, {"ESR", ""}});
        addHaem(6, {{"cESR", 1}});
        QList<qint64> got;
        for (const AsotRow& r : readAsotGrid(Day, AsotView(view)))
            got << r.SampleID;
        // Lists are compared in order, so the samples must also come back by rising number.
        QCOMPARE(got, listed);
    }

    void answersAreChecked_data()
    {
        // Column numbers are those of the grid: 3 is ESR, 4 Retic, 5 IM, 6 Asot and 7 Sickledex.
        // The message is compared letter for letter, so the spelling in the expected texts must
        // match that of the program.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString pni = QStringLiteral("Incorrect Result. Resullt either P,N or I");
        const QString numeric = QStringLiteral("Result must be numeric!");
        QTest::newRow("IM p is upper-cased") << 5 << " p " << false << true << "P" << "";
        QTest::newRow("IM POS refused") << 5 << "POS" << false << false << "" << pni;
        QTest::newRow("Asot I") << 6 << "i" << false << true << "I" << "";
        QTest::newRow("ESR whole number") << 3 << "12" << false << true << "12" << "";
        QTest::newRow("ESR ?") << 3 << "?" << false << true << "?" << "";
        QTest::newRow("ESR abc refused") << 3 << "abc" << false << false << "" << numeric;
        QTest::newRow("Retic decimal") << 4 << "1.2" << false << true << "1.2" << "";
        // The limit counts characters, the decimal point included: 0.085 has five and fits, 0.0856
        // has six and is refused rather than shortened.
        QTest::newRow("Retic of five characters fits") << 4 << "0.085" << false << true << "0.085" << "";
        QTest::newRow("Retic longer than its column refused")
            << 4 << "0.0856" << false << false << "" << "Retic holds at most 5 characters: 0.0856 was not entered.";
        QTest::newRow("ESR longer than its column refused")
            << 3 << "123456" << false << false << "" << "ESR holds at most 5 characters: 123456 was not entered.";
        // Cancelling is treated like a wrong answer: nothing accepted, an empty value, and the
        // same message a wrong entry in that column would give.
        QTest::newRow("cancel on ESR tells and empties") << 3 << "" << true << false << "" << numeric;
        QTest::newRow("cancel on IM tells and empties") << 5 << "" << true << false << "" << pni;
        // Sickledex is refused without a message, as there is no entry the user could correct.
        QTest::newRow("Sickledex takes no input") << 7 << "POS" << false << false << "" << "";
    }
    void answersAreChecked()
    {
        QFETCH(int, column);
        QFETCH(QString, answer);
        QFETCH(bool, cancelled);
        QFETCH(bool, accepted);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const AsotAnswer a = checkAsotAnswer(column, answer, cancelled);
        QCOMPARE(a.accepted, accepted);
        QCOMPARE(a.value, value);
        QCOMPARE(a.message, message);
        QCOMPARE(asotColumnTakesInput(column), column >= 3 && column <= 6);
    }

    void savingWritesOnlyTypedCells()
    {
        addSample(1, QStringLiteral("ANNE"));
        addSample(2, QStringLiteral("BOB"));
        // Sample 1: an ESR stored without a request (shown blank), an X for IM.
        addHaem(1, {{"ESR", "30"}, {"cMonospot", 1}});
        // MonoSpot holds N without being requested; the save below replaces it, which makes the
        // old value visible in the archive.
        addHaem(2, {{"cESR", 1}, {"cRetics", 1}, {"MonoSpot", "N"}});
        // A number longer than its column is refused whole: nothing of the
        // save is written, never a shorter, different number.
        try {
            // The valid Retic comes before the ESR that is too long, so the empty RetA checked
            // below proves that one bad entry holds back the whole save.
            saveAsotEntries({{2, 4, "1.2"}, {2, 3, "12345678"}});
            QFAIL("an ESR of eight characters was taken");
        } catch (const qv::Error& e) {
            QCOMPARE(e.description(), QStringLiteral("ESR holds at most 5 characters: 12345678 was not entered."));
        }
        QCOMPARE(haem(2, "ESR"), QString());
        QCOMPARE(haem(2, "RetA"), QString());
        QCOMPARE(count("SELECT COUNT(*) FROM ArcHaemResults"), 0);
        QList<AsotNotSaved> notSaved;
        // The IM entry also carries N, the value the table holds for it at this point. The
        // Sickledex entry is for a column that takes no input: it must be neither written nor
        // reported in notSaved.
        const QList<qint64> written =
            saveAsotEntries({{2, 3, "12345"}, {2, 4, "1.2"}, {2, 5, "P", "N"}, {2, 7, "POS"}}, &notSaved);
        // Three cells of sample 2 are written, but the sample is listed once.
        QCOMPARE(written, QList<qint64>{2});
        QVERIFY(notSaved.isEmpty());
        QCOMPARE(haem(1, "ESR"), QStringLiteral("30"));
        // The IM of sample 1 is requested and shown as X in the grid. That mark is not a result,
        // and with no entry for the sample it must not reach the table.
        QCOMPARE(haem(1, "MonoSpot"), QString());
        QCOMPARE(haem(2, "ESR"), QStringLiteral("12345"));
        // A Retic answer goes to RetA, the column the grid reads; Retics stays empty.
        QCOMPARE(haem(2, "RetA"), QStringLiteral("1.2"));
        QCOMPARE(haem(2, "Retics"), QString());
        QCOMPARE(haem(2, "MonoSpot"), QStringLiteral("P"));
        QCOMPARE(haem(2, "Sickledex"), QString());
        // The archive gets one row for the sample, not one per cell, and the next check finds the
        // old N in it, so the copy has to be taken before the update.
        QCOMPARE(count("SELECT COUNT(*) FROM ArcHaemResults"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 2 AND MonoSpot = 'N'"), 1);
    }

    void aSampleValidatedSinceTheFillIsSkipped()
    {
        addSample(1, QStringLiteral("ANNE"));
        addHaem(1, {{"cESR", 1}}, 0);
        QVERIFY(asotSampleEditable(1));
        // This stands for a validation made after the grid was filled: the sample was editable a
        // moment ago and no longer is.
        db::exec(0, "UPDATE HaemResults SET Valid = 1");
        QVERIFY(!asotSampleEditable(1));
        // Sample 2 has demographics but no HaemResults row, which also makes it not editable,
        // though for the other reason that notSaved gives below.
        QVERIFY(!asotSampleEditable(2));
        QList<AsotNotSaved> notSaved;
        // Refused samples do not throw here. The save returns an empty list and names each sample
        // with its reason: Validated for 1, NoRow for 2.
        QVERIFY(saveAsotEntries({{1, 3, "9"}, {2, 3, "9"}}, &notSaved).isEmpty());
        QCOMPARE(notSaved.size(), 2);
        QCOMPARE(notSaved[0].SampleID, 1);
        QCOMPARE(notSaved[0].why, AsotNotSaved::Validated);
        QCOMPARE(notSaved[1].SampleID, 2);
        QCOMPARE(notSaved[1].why, AsotNotSaved::NoRow);
        QCOMPARE(haem(1, "ESR"), QString());
        QCOMPARE(count("SELECT COUNT(*) FROM ArcHaemResults"), 0);
    }

    void immunologyColumnsAreEveryHaemTestInPriorityOrder()
    {
        // Priorities run against the codes: T0 gets 10 and T9 gets 1, so S9 must come first and S0
        // last, the reverse of the order of insertion.
        for (int i = 0; i < 10; ++i)
            addImmTest(QStringLiteral("T%1").arg(i), QStringLiteral("S%1").arg(i), 10 - i);
        addImmTest("T0", "S0", 99); // a second band of the same test
        // Both of these have priority 0, so they would head the list if let in: one is not a
        // haematology test, the other is not in use.
        addImmTest("X1", "NOTHAEM", 0, 0);
        addImmTest("X2", "RETIRED", 0, 1, 0);
        const QList<HaemImmTest> tests = readHaemImmTests();
        // Eleven rows qualify, but T0 accounts for two of them and must give one column.
        QCOMPARE(tests.size(), 10);
        QCOMPARE(tests.first().ShortName, QStringLiteral("S9"));
        QCOMPARE(tests.last().ShortName, QStringLiteral("S0"));
        QCOMPARE(tests.last().Code, QStringLiteral("T0"));
    }

    void immunologyGridListsTheDaysRequests()
    {
        addImmTest("MONO", "IM", 1);
        addImmTest("RF", "RF", 2);
        addSample(1, "ANNE");
        // Sample 2 has a valid request but was run the day before, and sample 3 was run on the day
        // but has a request for a code outside the test list. Neither may appear.
        addSample(2, "BOB", Day.addDays(-1));
        addSample(3, "CARL");
        request(1, "RF");
        request(1, "MONO");
        request(2, "MONO");
        request(3, "OTHER");
        const QList<HaemImmRow> rows = readHaemImmGrid(Day, readHaemImmTests());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].SampleID, 1);
        QCOMPARE(rows[0].Ward, QStringLiteral("Ward A"));
        // RF was requested first, yet MONO leads, as it does in the test list with its priority of
        // 1.
        QCOMPARE(rows[0].requested, (QStringList{"MONO", "RF"}));
    }

    void entryBoxKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        // P and N replace what is in the box: "12" followed by p gives "Positive", not
        // "12Positive". Other keys are added at the end, so "1" and "2" give "12".
        QTest::newRow("p gives Positive") << "12" << "p" << "Positive";
        QTest::newRow("N gives Negative") << "" << "N" << "Negative";
        QTest::newRow("other keys append") << "1" << "2" << "12";
    }
    void entryBoxKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, result);
        QCOMPARE(haemImmKey(text, key), result);
    }

    void threeResultsStoreThreeRowsAndOneReport()
    {
        addImmTest("A", "TA", 1);
        addImmTest("B", "TB", 2);
        addImmTest("C", "TC", 3);
        addSample(1, "ANNE");
        for (const char* c : {"A", "B", "C"})
            request(1, c);
        // A pending fax of the report is not taken over by the print.
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department, FaxNumber) VALUES (1, 'J', '0123456')");
        // An entry holds the sample, its ward, GP and clinician, and pairs of code and result. The
        // arguments after it ask for printing, on LAB2; "Tester" ends up as Initiator of the print
        // and "TS" as Operator of the results.
        const int stored = saveHaemImmResults({{1, "Ward A", "DR GP", "DR WHO", {{"A", "Positive"}, {"B", "12"},
                                                                               {"C", "Negative"}}}},
                                              true, "LAB2", "Tester", "TS");
        QCOMPARE(stored, 3);
        QCOMPARE(count("SELECT COUNT(*) FROM ImmRequests"), 0);
        // The unit was not passed to the save, so it has to come from the test definition. Printed
        // stays 0, since the report has just been queued.
        QCOMPARE(count("SELECT COUNT(*) FROM ImmResults WHERE SampleID = 1 AND Valid = 1 AND Printed = 0 "
                       "AND SampleType = 'S' AND Units = 'U/mL' AND Operator = 'TS'"),
                 3);
        // Three results of one sample ask for one report. It must be a new row without a fax
        // number, which together with the fax makes the two rows counted next.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE Department = 'J' AND COALESCE(FaxNumber, '') = '' "
                       "AND UsePrinter = 'LAB2' AND Initiator = 'Tester' AND Ward = 'Ward A'"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending"), 2);
        // The grid lists requests, so once the three are taken off, the sample leaves it although
        // its results exist.
        QVERIFY(readHaemImmGrid(Day, readHaemImmTests()).isEmpty());
    }

    void aResultOverAStoredOneOverwritesIt()
    {
        addImmTest("A", "TA", 1);
        addImmTest("B", "TB", 2);
        addSample(1, "ANNE");
        request(1, "A");
        request(1, "B");
        // Printed and HealthLink are both 1 here so that the checks after the save can show them
        // being set back to 0 for the new result.
        db::exec(0, "INSERT INTO ImmResults (SampleID, Code, Result, Valid, Printed, HealthLink, Operator) "
                    "VALUES (1, 'A', 'Negative', 1, 1, 1, 'OLD')");
        const QList<HaemImmRow> listed = readHaemImmGrid(Day, readHaemImmTests());
        // Listing names A as already validated. Handing that list back to the save is what allows
        // the validated result to be overwritten, because the user has seen it.
        QCOMPARE(listed.value(0).validated, QStringList{"A"});
        // The blank entry for B is passed over: one result is counted, and the request for B
        // survives.
        QCOMPARE(saveHaemImmResults({{1, "", "", "", {{"A", "Positive"}, {"B", "  "}}, listed.value(0).validated}},
                                    false, "", "Tester", "TS"),
                 1);
        // One row is left, so the new result has replaced the old one and was not added beside it.
        QCOMPARE(count("SELECT COUNT(*) FROM ImmResults"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ImmResults WHERE Result = 'Positive' AND HealthLink = 0 AND Printed = 0 "
                       "AND Operator = 'TS'"),
                 1);
        // The save was called with printing off, so no report may be waiting.
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending"), 0);
        // The other test stays requested.
        const QList<HaemImmRow> rows = readHaemImmGrid(Day, readHaemImmTests());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].requested, QStringList{"B"});
    }

    // A result validated at another workstation after the list was read is
    // not written over: it keeps its value and who validated it, its request
    // stays, and the save names it; the other results of the save are stored.
    void aResultValidatedSinceTheListingIsKept_data()
    {
        // The column meanwhile is SQL run after the listing, and kept lists what the save must
        // report as not written. The two rows differ in Valid alone: 1 protects the result stored
        // elsewhere, 0 lets it be overwritten.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("validated elsewhere") << "INSERT INTO ImmResults (SampleID, Code, Result, Valid, Operator) VALUES "
                                                "(1, 'A', 'Negative', 1, 'XY')"
                                             << QStringList{"1 A"};
        QTest::newRow("stored unvalidated elsewhere: overwritten")
            << "INSERT INTO ImmResults (SampleID, Code, Result, Valid, Operator) VALUES (1, 'A', 'Negative', 0, 'XY')"
            << QStringList();
    }
    void aResultValidatedSinceTheListingIsKept()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, kept);
        addImmTest("A", "TA", 1);
        addImmTest("B", "TB", 2);
        addSample(1, "ANNE");
        request(1, "A");
        request(1, "B");
        const QList<HaemImmRow> listed = readHaemImmGrid(Day, readHaemImmTests());
        // Nothing was validated at the time of listing, so the save below has no leave to write
        // over a validated result.
        QVERIFY(listed.value(0).validated.isEmpty());
        {
            // The change is made over a connection of its own, like one from another workstation.
            // The braces end that connection's life before the save starts.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile);
        }
        QStringList said;
        // Both results are stored when nothing is kept; otherwise B alone is, as a kept result
        // must not hold back the others.
        QCOMPARE(saveHaemImmResults({{1, "", "", "", {{"A", "Positive"}, {"B", "12"}}, listed.value(0).validated}},
                                    false, "", "Tester", "TS", &said),
                 kept.isEmpty() ? 2 : 1);
        QCOMPARE(said, kept);
        // Result and operator are read as one text, so a mix of the two, such as the old result
        // under the new operator, fails as well.
        QCOMPARE(db::scalar(0, "SELECT Result || '|' || Operator FROM ImmResults WHERE SampleID = 1 AND Code = 'A'")
                     .toString(),
                 kept.isEmpty() ? QStringLiteral("Positive|TS") : QStringLiteral("Negative|XY"));
        // The request goes away just when its result was stored; for a kept result it stays, so
        // the test remains listed.
        QCOMPARE(count("SELECT COUNT(*) FROM ImmRequests WHERE Code = 'A'"), kept.isEmpty() ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ImmResults WHERE SampleID = 1 AND Code = 'B' AND Result = '12'"), 1);
    }
};

QV_TEST(TestManualHaem)
#include "tst_manualhaem.moc"
