// What the chemistry tabs write and read besides the result records: the
// save with validation and withdrawal, the specimen condition, the sample's
// row, results typed in, comments, outstanding requests, duplicates, the
// site of a test and the delta checks.
#include "EntryFixture.h"
#include "ResultFixtures.h"
#include "db/StatementCount.h"
#include "db/Transaction.h"
#include "support/RefuseWrites.h"
#include "frame/core/Globals.h"
#include "results/ChemistryDelta.h"
#include "results/ChemistryStore.h"
#include "results/ExtEntry.h"
#include "results/PrintQueue.h"
#include "support/TestSupport.h"
#include "results/ResultSupport.h"
#include <QTest>
#include <atomic>
#include <latch>
#include <thread>

namespace {

// A fixed day, 5 March 2024, so expected dates and ages do not move with the clock. The tests
// derive their other dates from it: Today.addDays(-3) is 2 March, Today.addDays(3) is 8 March.
const QDate Today(2024, 3, 5);

// Gives a save with no more than the tab, the sample, the two dates and the time box at 09:15. A
// test then sets the one or two members it is about (validate, withdraw, shown, condition, typed
// and so on), so what it proves can be read from those lines alone.
qv::ChemistrySave saveOf(qv::ChemTab tab, qint64 sample)
{
    qv::ChemistrySave s;
    s.tab = tab;
    s.sample = sample;
    s.runDate = Today;
    s.sampleDate = Today;
    s.sampleTime = QTime(9, 15);
    return s;
}

namespace tst_chemistrystore {
// Takes the first row the query finds. When there is none, value(0) hands back a default-made row
// instead of failing, and the deletion test counts on that by checking that values() is empty. In
// other tests a missing row therefore shows up as a wrong column value.
db::Row row(const QString& sql, const db::Params& p)
{
    return db::rows(0, sql, p).value(0);
}
// The result rows of a sample as a tab shows them.
QList<qv::ShownRun> shownRuns(const QString& table, qint64 sample)
{
    // Stands in for the tab's own reading of the rows: RemoveDuplicates is handed this list, so it
    // must be taken before anything is changed "elsewhere". The table name goes in through arg()
    // because a name cannot be a bound parameter; a null Valid reads as not valid.
    QList<qv::ShownRun> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Result, RunTime, Valid FROM %1 WHERE SampleID = ? "
                                                       "ORDER BY Code, RunTime")
                                            .arg(table),
                                     {sample}))
        out.append({r["Code"].toString(), r["Result"].toString(), r["RunTime"].toDateTime(), r["Valid"].toInt() != 0});
    return out;
}
} // namespace tst_chemistrystore

// A patient sample: chart, name, date of birth, sampled at the given time.
void patientSample(qint64 id, const QDateTime& sampled, const QString& chart = QStringLiteral("C100"))
{
    // The name and date of birth are the same as in deltaPatient, which is what makes the stored
    // samples belong to the patient asked about. Change one without the other and the tests
    // expecting a delta line fail, while those expecting none would pass for the wrong reason.
    db::insert(db::Cnxn(0), QStringLiteral("Demographics"),
               {{"SampleID", id},
                {"Chart", chart},
                {"PatName", "Ann Other"},
                {"Sex", "F"},
                {"DoB", QDate(1960, 1, 1)},
                {"SampleDate", sampled},
                {"RunDate", sampled.date()}});
}

// The patient as the delta checks take it, separate from the stored row: a test can pass another
// moment or a blank chart than the sample was stored with. sampleDate holds the day and moment the
// day with the time. The A and E number is left for the test to fill.
qv::DeltaPatient deltaPatient(qint64 id, const QDateTime& sampled, const QString& chart = QStringLiteral("C100"))
{
    qv::DeltaPatient p;
    p.sample = id;
    p.chart = chart;
    p.name = QStringLiteral("Ann Other");
    p.dob = QDate(1960, 1, 1);
    p.sampleDate = sampled.date();
    p.moment = sampled;
    return p;
}

// Sets up one compared test: CREA with a limit of 20 and the given CheckTime in days, where null
// means no limit on age. The UPDATE has no WHERE, so a biochemistry definition stored earlier in
// the same test would get the same delta settings.
void creatinineDelta(const QVariant& checkTime)
{
    fx::definition("BioTestDefinitions", "CREA", {0, 43830, 45, 84, 45, 84});
    db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET DoDelta = 1, DeltaLimit = 20, CheckTime = ?"), {checkTime});
}

} // namespace

// The tests follow one pattern. Rows are stored through the fixtures, the tab's view of them is
// built by hand (shown results, loaded rows, edits), a second connection may then change the rows
// as another workstation would, and the store function is called. What is checked afterwards is
// the database itself, read back with plain SQL, and for a refusal also the db::ChangedElsewhere
// that was thrown. The order matters: what the tab read has to be captured before the other
// connection writes.
class TestChemistryStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. The tests reuse
    // sample numbers such as 15, 20 and 80 and count whole tables without naming a sample, so rows
    // left over from an earlier run would break them.
    void init()
    {
        entrytest::reset();
    }

    // Validation stamps every row of the sample with the user; withdrawal clears
    // Valid and HealthLink and keeps Printed (and, on immunology, names the
    // withdrawing user).
    // Whoever saves a tab keeps the ranges its results were shown with: every
    // save and validation freezes the sample's results not yet frozen (the
    // load left them alone); a result frozen earlier keeps its own.
    void savesFreezeTheRangesShown_data()
    {
        // dept is the prefix of the table names (BioResults, BioTestDefinitions, BioDefIndex) and
        // how picks the road into the store: a plain save, a validation or a print request.
        // Freezing must happen on all of them, also where nothing is validated.
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("how");
        QTest::newRow("biochemistry save") << "Bio" << "save";
        QTest::newRow("immunology validation") << "Imm" << "validate";
        QTest::newRow("endocrinology print validation") << "End" << "print";
        QTest::newRow("blood gas save") << "Bga" << "save";
        QTest::newRow("blood gas validate button") << "Bga" << "validate";
    }
    void savesFreezeTheRangesShown()
    {
        QFETCH(QString, dept);
        QFETCH(QString, how);
        // The definitions of these two departments are stored here under the category "Default",
        // and the tab save further down passes the same category, so that the range looked up is
        // the one defined.
        const bool categorised = dept == "Imm" || dept == "End";
        for (const char* code : {"T1", "T2"})
            fx::definition(dept + "TestDefinitions", code, {0, 43830, 3, 5, 2, 6}, categorised ? "Default" : "");
        // A woman 9000 days old. The age lies inside the definition's 0 to 43830 days, and the sex
        // decides that the frozen range must be 2 to 6 and not the first pair, 3 to 5.
        fx::demographics(15, Today.addDays(-9000), "F", Today);
        fx::result(dept + "Results", 15, "T1", "4");
        fx::result(dept + "Results", 15, "T2", "9", "S", 77); // frozen before
        // COALESCE turns a null DefIndex into 0, so 0 reads as "not frozen" whichever way the row
        // holds it. No sample is named in the query because sample 15 is the only one in the
        // table.
        const auto frozenOf = [&](const char* code) {
            return db::scalar(0, QStringLiteral("SELECT COALESCE(DefIndex, 0) FROM %1Results WHERE Code = ?").arg(dept),
                              {QString::fromLatin1(code)})
                .toLongLong();
        };
        QCOMPARE(frozenOf("T1"), 0);
        // SaveBloodGas returns a value that is not wanted here; the cast to void lets both arms of
        // the conditional have the same type.
        if (dept == "Bga")
            how == "save" ? void(qv::SaveBloodGas({15, false, {}, false, false, Today, Today, QTime(), std::nullopt, {}, {}}, "AB"))
                          : qv::ValidateBloodGas(15, {"T1", "T2"}, "AB");
        else if (how == "print") {
            // The print's validation is a step of the request, which freezes.
            qv::EntryPrint p;
            p.SampleID = 15;
            p.tab = 4;
            // The validation runs inside the request as its callback, which returns true for done.
            // It names T1 only, yet T2 is checked too: its 77 has to survive the freezing that the
            // request does for the sample.
            qv::QueueEntryPrint(p, [&] {
                qv::ValidateTests(dept, 15, {"T1"}, "AB");
                return true;
            });
        }
        else {
            // Blood gas and print requests were dealt with above, so this arm is the ordinary tab
            // save. With how as "save" nothing is validated, and the range still has to be frozen.
            qv::ChemistrySave s = saveOf(dept == "Bio" ? qv::ChemTab::Bio : dept == "Imm" ? qv::ChemTab::Imm : qv::ChemTab::End, 15);
            s.validate = how == "validate";
            s.category = categorised ? QStringLiteral("Default") : QString();
            qv::SaveChemistryTab(s, "AB");
        }
        // The number written to the result is the key of a row in the department's DefIndex table.
        // Following it there proves that the right range was kept, not merely that some number was
        // stored.
        const qint64 frozen = frozenOf("T1");
        QVERIFY(frozen > 0);
        QCOMPARE(frozenOf("T2"), 77);
        const db::Row range = tst_chemistrystore::row(
            QStringLiteral("SELECT NormalLow, NormalHigh FROM %1DefIndex WHERE DefIndex = ?").arg(dept), {frozen});
        QCOMPARE(range["NormalLow"].toDouble(), 2.0); // the female pair
        QCOMPARE(range["NormalHigh"].toDouble(), 6.0);
    }

    // Every row's Operator is set to XX before the withdrawal, so XX afterwards means the column
    // was left alone and TE means the withdrawing user was written, which is expected of
    // immunology alone.
    void validateAndWithdraw_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operatorAfterWithdraw");
        QTest::newRow("biochemistry") << int(qv::ChemTab::Bio) << "BioResults" << "XX";
        QTest::newRow("endocrinology") << int(qv::ChemTab::End) << "EndResults" << "XX";
        QTest::newRow("immunology") << int(qv::ChemTab::Imm) << "ImmResults" << "TE";
    }
    void validateAndWithdraw()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        // Two results on the sample being saved show that all its rows are stamped; the one on
        // sample 11 shows that the write stays within the sample.
        fx::result(table, 10, "A", "1");
        fx::result(table, 10, "B", "2");
        fx::result(table, 11, "A", "3");
        // Printed and HealthLink start at 1 on every row. Without that, "cleared" and "kept" could
        // not be told from values that were simply 0 all along.
        db::exec(0, QStringLiteral("UPDATE %1 SET Printed = 1, HealthLink = 1, Operator = 'XX'").arg(table));

        qv::ChemistrySave s = saveOf(qv::ChemTab(tab), 10);
        s.validate = true;
        qv::SaveChemistryTab(s, QStringLiteral("TE"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 10 AND Valid = 1 AND Operator = 'TE'")
                               .arg(table)),
                 2);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 11 AND Valid = 1").arg(table)), 0);

        // The validation above left TE in Operator. Putting XX back is needed to see whether the
        // withdrawal itself writes the user.
        db::exec(0, QStringLiteral("UPDATE %1 SET Operator = 'XX'").arg(table));
        s.validate = false;
        s.withdraw = true;
        qv::SaveChemistryTab(s, QStringLiteral("TE"));
        const db::Row a = tst_chemistrystore::row(QStringLiteral("SELECT * FROM %1 WHERE SampleID = 10 AND Code = 'A'").arg(table), {});
        QCOMPARE(a["Valid"].toInt(), 0);
        QCOMPARE(a["HealthLink"].toInt(), 0);
        QCOMPARE(a["Printed"].toInt(), 1);
        QTEST(a["Operator"].toString(), "operatorAfterWithdraw");
        // The neighbouring sample still has its HealthLink, so the withdrawal did not clear the
        // mark for the whole table.
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT HealthLink FROM %1 WHERE SampleID = 11").arg(table), {})["HealthLink"].toInt(), 1);
    }

    // Another workstation changing the sample's rows one by one (freezing ranges,
    // say) while this one validates: the validation waits for it instead of
    // locking the rows in another order (on PostgreSQL a deadlock that ended one
    // of the two).
    void validationWaitsForAnotherChangeOfTheSample()
    {
        fx::result("BioResults", 12, "A", "1");
        fx::result("BioResults", 12, "B", "2");
        // Keeps this thread from starting its validation before the other one holds the sample's
        // rows. The other thread also counts down when it cannot open its connection or fails
        // before that point, so that the wait below does not hang.
        std::latch holding(1);
        // QVERIFY only returns from the function it stands in, which would be the thread's lambda.
        // The thread therefore leaves its outcome in these flags, and the test function checks
        // them once the thread has ended.
        std::atomic<bool> opened{true}, committed{false};
        std::thread other([&] {
            db::Connection c;
            if (!qvtest::openSecond(c)) {
                opened = false;
                holding.count_down();
                return;
            }
            try {
                db::Transaction tx(c);
                // The hold on the sample's rows comes first in the transaction. The two updates
                // then go B before A, so a validation taking the rows as A then B without asking
                // for the same hold could end with each side waiting for the other.
                qv::results::holdSampleRows(c, QStringLiteral("BioResults"), 12);
                db::exec(c, "UPDATE BioResults SET DefIndex = 7 WHERE SampleID = 12 AND Code = 'B'");
                holding.count_down();
                // Keeps the transaction open, with B changed and A still to come, long enough for
                // the main thread to run into the hold. Without the pause the other side could
                // commit before the validation starts and the test would prove nothing.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                db::exec(c, "UPDATE BioResults SET DefIndex = 7 WHERE SampleID = 12 AND Code = 'A'");
                tx.commit();
                committed = true;
            } catch (const std::exception&) {
                holding.count_down();
            }
            c.close();
        });
        holding.wait();
        bool validated = true;
        qv::ChemistrySave s = saveOf(qv::ChemTab::Bio, 12);
        s.validate = true;
        // The exception is caught here so that join() is still reached: destroying a std::thread
        // that has not been joined ends the program.
        try {
            qv::SaveChemistryTab(s, QStringLiteral("TE"));
        } catch (const std::exception&) {
            validated = false;
        }
        // The join has to come before the first QVERIFY. A failing check returns from the
        // function, and the thread works on references to the local variables of that function.
        other.join();
        QVERIFY(opened);
        QVERIFY(committed);
        QVERIFY(validated);
        // Both changes must be on both rows: Valid from this side and DefIndex 7 from the other. A
        // count below 2 would mean that one of them overwrote the other's work or was lost.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioResults WHERE SampleID = 12 AND Valid = 1 AND DefIndex = 7"), 2);
    }

    // The condition row exists while a box is ticked; biochemistry keeps a run
    // date already stored, the other departments write theirs every time.
    void specimenCondition()
    {
        // Follows one sample through several saves. The flags of a condition stand in the order of
        // the condition columns, and the biochemistry save here ticks the first and the last of
        // the six.
        qv::ChemistrySave bio = saveOf(qv::ChemTab::Bio, 20);
        bio.condition = {true, false, false, false, false, true};
        qv::SaveChemistryTab(bio, QStringLiteral("TE"));
        std::optional<qv::SpecimenCondition> c = qv::LoadSpecimenCondition(qv::ChemTab::Bio, 20);
        QVERIFY(c);
        QCOMPARE(*c, (qv::SpecimenCondition{true, false, false, false, false, true}));
        // Each department's condition is looked up separately: sample 20 now has one for
        // biochemistry, and immunology still finds none and gets an empty optional.
        QVERIFY(!qv::LoadSpecimenCondition(qv::ChemTab::Imm, 20));

        // The second save moves the run date to 8 March and changes the ticked box. The box must
        // be the new one while Masks and Demographics both still say 5 March.
        bio.runDate = Today.addDays(3);
        bio.condition = {false, true, false, false, false, false};
        qv::SaveChemistryTab(bio, QStringLiteral("TE"));
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT Rundate FROM Masks WHERE SampleID = 20"), {})["Rundate"].toDate(), Today);
        QCOMPARE(*qv::LoadSpecimenCondition(qv::ChemTab::Bio, 20), (qv::SpecimenCondition{false, true, false, false, false, false}));
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT RunDate FROM Demographics WHERE SampleID = 20"), {})["RunDate"].toDate(), Today);

        // Endocrinology is saved twice on purpose. The first save makes its EndMasks row with 5
        // March, and the second must move the date to 8 March there and in Demographics, where
        // biochemistry had left it alone.
        qv::ChemistrySave end = saveOf(qv::ChemTab::End, 20);
        end.condition = {false, false, true, false, false, false};
        qv::SaveChemistryTab(end, QStringLiteral("TE"));
        end.runDate = Today.addDays(3);
        qv::SaveChemistryTab(end, QStringLiteral("TE"));
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT Rundate FROM EndMasks WHERE SampleID = 20"), {})["Rundate"].toDate(), Today.addDays(3));
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT RunDate FROM Demographics WHERE SampleID = 20"), {})["RunDate"].toDate(),
                 Today.addDays(3));

        // Empty braces clear all six boxes. The biochemistry row then has to disappear, and the
        // endocrinology row of the same sample has to stay.
        bio.condition = {};
        qv::SaveChemistryTab(bio, QStringLiteral("TE"));
        QVERIFY(!qv::LoadSpecimenCondition(qv::ChemTab::Bio, 20));
        QVERIFY(qv::LoadSpecimenCondition(qv::ChemTab::End, 20));
    }

    // A tab that keeps what it read writes only the condition boxes the user
    // changed, each over its loaded value: a row or a box stored at another
    // workstation after the tab read it stays, and a box changed there too
    // refuses the whole save (the validation with it).
    void conditionWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("storedAtLoad"); // the boxes h s l o g J as the tab read them ("" no row)
        QTest::addColumn<QString>("storedSince");  // the row when the save runs ("" no row)
        QTest::addColumn<QString>("shown");        // the boxes on the screen at the save
        QTest::addColumn<QString>("expected");     // the row after the save ("" no row)
        QTest::addColumn<bool>("refused");
        // A row of "000000" and no row at all are different starting points here, which is why the
        // empty string has a meaning of its own. With nothing read and nothing ticked there is
        // nothing to write, so the row stored meanwhile survives as it is.
        QTest::newRow("nothing ticked: a row stored meanwhile stays") << "" << "100000" << "000000" << "100000" << false;
        // The tab read 100000 and shows 110000, so the second box is its one change. The third was
        // ticked elsewhere, and the result is 111000: a blind write of the screen would have given
        // 110000 and lost it.
        QTest::newRow("one box ticked: a box ticked meanwhile stays") << "100000" << "101000" << "110000" << "111000" << false;
        QTest::newRow("first box ticked: the row added") << "" << "" << "010000" << "010000" << false;
        QTest::newRow("last box cleared: the row deleted") << "100000" << "100000" << "000000" << "" << false;
        // Both sides ticked the same box, so the values even agree. It is still refused, because
        // the stored 1 is no longer the 0 that this tab read.
        QTest::newRow("the same box changed meanwhile: refused") << "000000" << "010000" << "010000" << "010000" << true;
        // Clearing the last ticked box means deleting the row, and that would take the sixth box,
        // ticked elsewhere, with it. For a deletion the boxes the user did not touch count as
        // well.
        QTest::newRow("last box cleared, another ticked meanwhile: refused") << "100000" << "100001" << "000000" << "100001"
                                                                            << true;
        QTest::newRow("first box ticked, a row stored meanwhile: refused") << "" << "000001" << "100000" << "000001" << true;
    }
    void conditionWritesOnlyWhatChanged()
    {
        QFETCH(QString, storedAtLoad);
        QFETCH(QString, storedSince);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        // One index ties four things together in this test: the column name, the character in the
        // box strings, the flag in s.condition and the entry in the edit. The order of this list
        // is what keeps them in step.
        const QStringList cols = qv::SpecimenConditionColumns();
        // Puts the stored row into exactly the given state by deleting it and inserting it anew.
        // An empty string stops after the deletion and leaves no row.
        auto storeRow = [&](const QString& boxes) {
            db::exec(0, QStringLiteral("DELETE FROM Masks WHERE SampleID = 20"));
            if (boxes.isEmpty())
                return;
            db::Values v{{"SampleID", 20}};
            for (int i = 0; i < 6; ++i)
                v.append({cols[i], boxes.at(i) == QLatin1Char('1') ? 1 : 0});
            db::insert(db::Cnxn(0), QStringLiteral("Masks"), v);
        };
        // Gives the save something to validate. Whether this result ends up valid tells at the end
        // if a refused condition took the validation back with it.
        fx::result(QStringLiteral("BioResults"), 20, "NA", "140");
        storeRow(storedAtLoad);
        // What the tab read is captured between the two stored states. Read after the second
        // storeRow, the edit would carry the current values and no conflict could be seen.
        const std::optional<db::Row> loaded = qv::LoadSpecimenConditionRow(qv::ChemTab::Bio, 20);
        storeRow(storedSince);

        qv::ChemistrySave s = saveOf(qv::ChemTab::Bio, 20);
        s.validate = true;
        s.shown = QList<qv::ShownResult>{{QStringLiteral("NA"), QStringLiteral("140"), false}};
        // Describes the change the way the tab would: the row's table and key, whether the row
        // existed when read, the columns to write with their old and new values, and the columns
        // read but not changed.
        db::RowEdit e;
        e.table = QStringLiteral("Masks");
        e.key = {{"SampleID", 20}};
        e.existed = loaded.has_value();
        for (int i = 0; i < 6; ++i) {
            const bool now = shown.at(i) == QLatin1Char('1');
            s.condition[size_t(i)] = now;
            // With no row read there is no old value, so each box is set over a null, the unticked
            // ones too. With a row read, a box is set only where it differs: 100000 shown as
            // 110000 sets the second column from 0 to 1 and lists the other five as unchanged.
            const QVariant was = loaded ? (*loaded)[cols[i]].value() : QVariant();
            if (!loaded || (was.toInt() != 0) != now)
                e.set(cols[i], was, now ? 1 : 0);
            else
                e.unchanged.append({cols[i], was});
        }
        // The save carries the boxes twice: condition holds the whole screen, and this edit says
        // which of them the user changed. The expected rows can only come from the edit.
        s.conditionEdit = e;
        if (refused)
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SaveChemistryTab(s, QStringLiteral("TE")));
        else
            qv::SaveChemistryTab(s, QStringLiteral("TE"));

        const std::optional<db::Row> after = qv::LoadSpecimenConditionRow(qv::ChemTab::Bio, 20);
        // Turns the stored row back into the six-character form. When there is no row the string
        // stays empty, which is just what the data table writes for "no row".
        QString now;
        if (after)
            for (const QString& c : cols)
                now += (*after)[c].toInt() != 0 ? QLatin1Char('1') : QLatin1Char('0');
        // In the refused cases this is the row the other workstation stored, so the check also
        // shows that its values were not touched.
        QCOMPARE(now, expected);
        // A refused save keeps nothing of itself: the validation neither.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), refused ? 0 : 1);
    }

    // The sample's Demographics columns go only as the user changed them,
    // over what the tab read: a sample time or fasting mark corrected at
    // another workstation stays, and Faxed and the run date go only with a
    // change; the same column changed there refuses the save.
    void sampleRowWritesOnlyWhatChanged_data()
    {
        // "changed" names the one column the user edits on this tab, or none. The flag says
        // whether the other workstation corrects that same column or the other one of the pair.
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("changed"); // "", "Fasting", "SampleDate"
        QTest::addColumn<bool>("sameColumnElsewhere");
        QTest::newRow("biochemistry, nothing changed") << "Bio" << "" << false;
        QTest::newRow("biochemistry, fasting changed") << "Bio" << "Fasting" << false;
        QTest::newRow("immunology, the sample time changed") << "Imm" << "SampleDate" << false;
        QTest::newRow("blood gas, nothing changed") << "Bga" << "" << false;
        QTest::newRow("blood gas, the sample time changed") << "Bga" << "SampleDate" << false;
        QTest::newRow("biochemistry, fasting changed here and elsewhere") << "Bio" << "Fasting" << true;
        QTest::newRow("endocrinology, the sample time changed here and elsewhere") << "End" << "SampleDate" << true;
    }
    void sampleRowWritesOnlyWhatChanged()
    {
        QFETCH(QString, dept);
        QFETCH(QString, changed);
        QFETCH(bool, sameColumnElsewhere);
        // Three different times on the same day, so the value found at the end tells who wrote it:
        // 09:15 is what was read, 07:40 came from the other workstation and 11:05 was typed here.
        const QDateTime readTime(Today, QTime(9, 15));
        const QDateTime elsewhere(Today, QTime(7, 40));
        const QDateTime typed(Today, QTime(11, 5));
        // Faxed is 1 and the run date is the day before the save's, so a save that writes them
        // without being asked shows up in the checks below.
        db::insert(db::Cnxn(0), QStringLiteral("Demographics"),
                   {{"SampleID", 20}, {"Fasting", 0}, {"SampleDate", readTime}, {"RooH", 1}, {"Faxed", 1},
                    {"RunDate", Today.addDays(-1)}});
        // Has to be read before the other workstation's UPDATE: the old values handed to the edit
        // are the ones on the screen, not the ones stored by then.
        const qv::ChemistrySampleRow loaded = qv::LoadChemistrySampleRow(20);
        QVERIFY(loaded.existed);
        // Another workstation corrects the column the user did not touch (or the same one).
        const QString other = sameColumnElsewhere ? changed : changed == QLatin1String("Fasting") ? QStringLiteral("SampleDate")
                                                                                                 : QStringLiteral("Fasting");
        if (other == QLatin1String("Fasting"))
            db::exec(0, QStringLiteral("UPDATE Demographics SET Fasting = 1 WHERE SampleID = 20"));
        else
            db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = ? WHERE SampleID = 20"), {elsewhere});

        // The edit holds one changed column at most. In the "nothing changed" rows it goes to the
        // save with no column set, and the save then has to leave the sample's row alone.
        db::RowEdit e;
        e.table = QStringLiteral("Demographics");
        e.key = {{"SampleID", 20}};
        if (changed == QLatin1String("Fasting"))
            e.set(QStringLiteral("Fasting"), loaded.fasting, 1);
        else if (changed == QLatin1String("SampleDate"))
            e.set(QStringLiteral("SampleDate"), loaded.sampleDate, typed);
        // The boxes as the screen shows them: what a blind save would write.
        auto save = [&] {
            // Blood gas has its own save type and function, but takes the same kind of edit in
            // sampleRow and returns the same kind of answer, so the checks after the lambda serve
            // all departments.
            if (dept == QLatin1String("Bga")) {
                qv::BloodGasSave b{20, false, {}, false, true, Today, Today, QTime(9, 15), std::nullopt, {}, {}};
                b.sampleRow = e;
                return qv::SaveBloodGas(b, QStringLiteral("TE"));
            }
            qv::ChemistrySave s = saveOf(dept == QLatin1String("Bio")   ? qv::ChemTab::Bio
                                         : dept == QLatin1String("Imm") ? qv::ChemTab::Imm
                                                                        : qv::ChemTab::End,
                                         20);
            s.sampleRow = e;
            return qv::SaveChemistryTab(s, QStringLiteral("TE"));
        };
        // With the same column changed on both sides the save must throw, and Faxed still being 1
        // shows that nothing of the sample's row was written before the refusal.
        if (sameColumnElsewhere) {
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, save());
            QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT Faxed FROM Demographics WHERE SampleID = 20"), {})["Faxed"].toInt(), 1);
            return;
        }
        // The save's return value tells whether the sample's row was changed: false when the edit
        // held no column, true when it held one.
        QCOMPARE(save(), !changed.isEmpty());
        const db::Row d = tst_chemistrystore::row(QStringLiteral("SELECT * FROM Demographics WHERE SampleID = 20"), {});
        QCOMPARE(d["Fasting"].toInt(), 1); // typed here or corrected elsewhere
        QCOMPARE(d["SampleDate"].toDateTime(), changed == QLatin1String("SampleDate") ? typed
                                               : other == QLatin1String("SampleDate") ? elsewhere
                                                                                       : readTime);
        // No case edits this column, so it must keep its 1 even though each save also carries its
        // own box for it.
        QCOMPARE(d["RooH"].toInt(), 1);
        // Clearing the fax mark goes with a change to the row. A save that changes nothing leaves
        // the 1 in place.
        QCOMPARE(d["Faxed"].toInt(), changed.isEmpty() ? 1 : 0);
        // The run date: kept by biochemistry and blood gas, written with a change by the others.
        const bool runDateWritten = !changed.isEmpty() && (dept == QLatin1String("Imm") || dept == QLatin1String("End"));
        QCOMPARE(d["RunDate"].toDate(), runDateWritten ? Today : Today.addDays(-1));
    }

    // The category chosen on the endocrinology tab is written over the one
    // read: "Default" is stored as none, the same category sends nothing, and
    // one chosen at another workstation meanwhile refuses it.
    void categoryOverTheOneRead_data()
    {
        // "read" is the category on the screen, "since" the one stored by the time of the write,
        // "chosen" what the user picks and "stored" what must be there afterwards.
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("chosen over the one read") << "Adult" << "Adult" << "Pregnant" << "Pregnant" << false;
        QTest::newRow("Default stored as none") << "Adult" << "Adult" << "Default" << "" << false;
        // The user keeps Adult while another workstation has stored Child. Nothing is sent, so
        // there is no conflict to refuse and Child stays, although the screen said otherwise.
        QTest::newRow("the same one: nothing sent") << "Adult" << "Child" << "Adult" << "Child" << false;
        QTest::newRow("another chosen elsewhere: refused") << "Adult" << "Child" << "Pregnant" << "Child" << true;
    }
    void categoryOverTheOneRead()
    {
        QFETCH(QString, read);
        QFETCH(QString, since);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        db::insert(db::Cnxn(0), QStringLiteral("Demographics"), {{"SampleID", 20}, {"Category", read}});
        // Read before the UPDATE below, so loaded.category is the older value that the write is
        // checked against.
        const qv::ChemistrySampleRow loaded = qv::LoadChemistrySampleRow(20);
        db::exec(0, QStringLiteral("UPDATE Demographics SET Category = ? WHERE SampleID = 20"), {since});
        if (refused)
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SetSampleCategory(20, chosen, loaded.category));
        else
            QCOMPARE(qv::SetSampleCategory(20, chosen, loaded.category), read != chosen);
        // A null reads back as an empty string here, so the "Default" case passes however "none"
        // is held in the column.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Category FROM Demographics WHERE SampleID = 20")).toString(), stored);
    }

    // The save makes the sample's row when it has none, with the sample date and time.
    void sampleRow()
    {
        // No Demographics row is stored beforehand and no edit is given, so the save has to make
        // the row from its own members: the two boxes, and the date joined with the 09:15 of the
        // time box.
        qv::ChemistrySave s = saveOf(qv::ChemTab::Imm, 30);
        s.fasting = true;
        s.routine = true;
        qv::SaveChemistryTab(s, QStringLiteral("TE"));
        const db::Row d = tst_chemistrystore::row(QStringLiteral("SELECT * FROM Demographics WHERE SampleID = 30"), {});
        QCOMPARE(d["Fasting"].toInt(), 1);
        QCOMPARE(d["RooH"].toInt(), 1);
        QCOMPARE(d["Faxed"].toInt(), 0);
        QCOMPARE(d["SampleDate"].toDateTime(), QDateTime(Today, QTime(9, 15)));

        // Nothing at all for sample 0.
        qv::SaveChemistryTab(saveOf(qv::ChemTab::Bio, 0), QStringLiteral("TE"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE SampleID = 0")), 0);
    }

    // Two independent roads on one sample: the validation stamps the named result with Valid and
    // the user, and the save, which validates nothing here, writes the sample's row.
    void bloodGas()
    {
        fx::result(QStringLiteral("BgaResults"), 40, "PH", "7.4");
        qv::ValidateBloodGas(40, {QStringLiteral("PH")}, QStringLiteral("TE"));
        const db::Row r = tst_chemistrystore::row(QStringLiteral("SELECT Valid, Operator FROM BgaResults WHERE SampleID = 40"), {});
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["Operator"].toString(), QStringLiteral("TE"));

        // QTime() is a time box left empty. The sample date is then stored with midnight, 5 March
        // 00:00, not as a missing date.
        qv::BloodGasSave s{40, false, {}, false, true, Today, Today, QTime(), std::nullopt, {}, {}};
        qv::SaveBloodGas(s, QStringLiteral("TE"));
        const db::Row d = tst_chemistrystore::row(QStringLiteral("SELECT ForESR, SampleDate FROM Demographics WHERE SampleID = 40"), {});
        QCOMPARE(d["ForESR"].toInt(), 0);
        QCOMPARE(d["SampleDate"].toDateTime(), QDateTime(Today, QTime(0, 0)));
    }

    // A control material's limits are found by the test's code as the
    // database compares it: a parameter stored in small letters is the test's.
    void controlLimitsByTheCodeAsTheDatabaseComparesIt()
    {
        // Both look-ups use spellings other than the stored ones: name "qc1" for QC1 and code "NA"
        // for the parameter "na". The limits are the mean plus and minus two standard deviations,
        // so 140 and 2 give 136 and 144.
        db::insert(db::Cnxn(0), QStringLiteral("Controls"),
                   {{"ControlName", "QC1"}, {"Parameter", "na"}, {"mean", 140.0}, {"1sd", 2.0}});
        const auto limits = qv::ControlLimitsFor(QStringLiteral("qc1"), QStringLiteral("NA"));
        QVERIFY(limits);
        QCOMPARE(limits->low, 136.0);
        QCOMPARE(limits->high, 144.0);
        // The list of a control's limits is keyed by db::boundKey, and a third spelling, "Na",
        // must lead to the same entry. A look-up with the plain code would depend on how the
        // parameter was typed.
        QVERIFY(qv::ControlLimitsOf(QStringLiteral("QC1")).contains(db::boundKey(QStringLiteral("Na"))));
    }

    // Print validation: codes with a row not yet valid become valid; an empty
    // operator is filled; other codes stay.
    void validateTests()
    {
        // One result for each outcome: A is named and not yet valid, B is named but already valid
        // under OLD, and C is not named in the call.
        fx::result(QStringLiteral("BioResults"), 50, "A", "1");
        fx::result(QStringLiteral("BioResults"), 50, "B", "2");
        fx::result(QStringLiteral("BioResults"), 50, "C", "3");
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, Operator = 'OLD' WHERE Code = 'B'"));
        qv::ValidateTests(QStringLiteral("Bio"), 50, {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("TE"));
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT Valid, Operator FROM BioResults WHERE Code = 'A'"), {})["Operator"].toString(),
                 QStringLiteral("TE"));
        // B was among the codes passed, yet it keeps OLD: a row that is already valid is not
        // stamped again with the new user.
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT Operator FROM BioResults WHERE Code = 'B'"), {})["Operator"].toString(),
                 QStringLiteral("OLD"));
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT Valid FROM BioResults WHERE Code = 'C'"), {})["Valid"].toInt(), 0);
    }

    // Every validation of a tab's results takes each result only while it
    // holds the value the tab showed: a value changed, a result added or
    // deleted at another workstation meanwhile refuses the lot (its code
    // named), nothing validated and the stored value kept; a column nobody
    // showed changed meanwhile (the comment) is neither a refusal nor reverted.
    void validationTakesOnlyTheValuesShown_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("elsewhere"); // SQL on the results table (%1) run by another workstation
        QTest::addColumn<bool>("refused");
        // Each pair is a department and a road that ends in a validation. All eleven are run with
        // a changed value and with a changed comment, because several of them go through functions
        // of their own and each has to make the check.
        const char* roads[][2] = {{"Bio", "validate"}, {"Bio", "print"},     {"End", "validate"}, {"End", "print"},
                                  {"Imm", "validate"}, {"Imm", "print"},     {"Bga", "save"},     {"Bga", "validate"},
                                  {"Bga", "print"},    {"Bga", "re-print"}, {"Coag", "print"}};
        for (const auto& road : roads) {
            const QString name = QStringLiteral("%1 %2: ").arg(QLatin1String(road[0]), QLatin1String(road[1]));
            QTest::newRow(qPrintable(name + "a value changed meanwhile is refused"))
                << road[0] << road[1] << "UPDATE %1 SET Result = '7' WHERE Code = 'T1'" << true;
            QTest::newRow(qPrintable(name + "a comment changed meanwhile is kept"))
                << road[0] << road[1] << "UPDATE %1 SET Comment = 'E1' WHERE Code = 'T1'" << false;
        }
        // The shown test T1 gets a second row that nobody saw. Validating by code would take that
        // row along, so the whole lot is refused.
        QTest::newRow("Bio validate: a result of a shown test added meanwhile is refused")
            << "Bio" << "validate" << "INSERT INTO %1 (SampleID, Code, Result, Valid) VALUES (15, 'T1', '8', 0)" << true;
        QTest::newRow("Bio print: a result deleted meanwhile is refused")
            << "Bio" << "print" << "DELETE FROM %1 WHERE Code = 'T1'" << true;
        // The code is stored as "t1" this time and still counts as the shown T1. The refusal then
        // names it T1, as the tab shows it.
        QTest::newRow("Bio validate: a result of a shown test added meanwhile in small letters is refused")
            << "Bio" << "validate" << "INSERT INTO %1 (SampleID, Code, Result, Valid) VALUES (15, 't1', '8', 0)" << true;
        QTest::newRow("Bio validate: a test not shown is not validated") << "Bio" << "validate" << "" << false;
    }
    void validationTakesOnlyTheValuesShown()
    {
        QFETCH(QString, dept);
        QFETCH(QString, how);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        const QString table = dept + QStringLiteral("Results");
        // T3 is stored with the sample but left out of the shown list. It has to stay unvalidated
        // on every road, which the total count at the end checks.
        for (const auto& [code, value] : {std::pair{"T1", "4"}, {"T2", "5"}, {"T3", "6"}}) // T3 on no tab
            if (dept == "Coag")
                db::insert(db::Cnxn(0), table, {{"SampleID", 15}, {"Code", code}, {"Result", value}, {"Units", "s"}});
            else
                fx::result(table, 15, code, value);
        // The list holds what the screen had: code, value and whether it was shown valid. It is
        // written out by hand and so stays as it is when the stored rows change.
        const QList<qv::ShownResult> shown{{QStringLiteral("T1"), QStringLiteral("4"), false},
                                           {QStringLiteral("T2"), QStringLiteral("5"), false}};
        // The change goes through a connection of its own, so it reaches the store as another
        // workstation's would, separate from connection 0.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (!elsewhere.isEmpty())
            db::exec(other, elsewhere.arg(table));
        // Sends each department and road to its function. Blood gas is tested first because its
        // print does not use ValidateTestsAsShown, which serves the prints of the other
        // departments; what is left is a save of the tab.
        auto validate = [&] {
            if (dept == "Bga") {
                if (how == "save") {
                    qv::BloodGasSave b{15, true, shown, false, false, Today, Today, QTime(), std::nullopt, {}, {}};
                    qv::SaveBloodGas(b, "AB");
                } else if (how == "validate") {
                    qv::ValidateBloodGasAsShown(15, shown, "AB");
                } else if (how == "re-print") {
                    qv::QueueChemistryReprintAsShown(2, 15, qv::RequestSources{}, QString(), shown);
                } else {
                    qv::ValidateBloodGasForPrintAsShown(15, shown, "AB");
                }
            } else if (how == "print") {
                qv::ValidateTestsAsShown(dept, 15, shown, "AB");
            } else {
                qv::ChemistrySave s =
                    saveOf(dept == "Bio" ? qv::ChemTab::Bio : dept == "Imm" ? qv::ChemTab::Imm : qv::ChemTab::End, 15);
                s.validate = true;
                s.shown = shown;
                qv::SaveChemistryTab(s, "AB");
            }
        };
        const auto valid = [&] {
            return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1").arg(table));
        };
        if (refused) {
            // A plain try is used instead of the throwing macro because the exception's content
            // matters: it has to name T1 and must not present the change as a lock taken.
            try {
                validate();
                QFAIL("validated over a result changed elsewhere");
            } catch (const db::ChangedElsewhere& e) {
                QCOMPARE(e.columns(), QStringList{QStringLiteral("T1")});
                QVERIFY(!e.lockTaken());
            }
            // T2 had not been changed by anyone and is not validated either: the validation takes
            // the shown results together or not at all.
            QCOMPARE(valid(), 0);
            // In the cases that changed the value the other workstation's 7 must still be stored.
            // The added and deleted rows have no such value to look for.
            if (elsewhere.startsWith(QLatin1String("UPDATE")))
                QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM %1 WHERE Code = 'T1'").arg(table)).toString(),
                         QStringLiteral("7"));
            return;
        }
        validate();
        // Two counts are needed: the first shows that both shown results became valid, and the
        // second, over the whole table, that nothing else did.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1 AND Code IN ('T1', 'T2')").arg(table)), 2);
        QCOMPARE(valid(), 2); // T3 was on no tab
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM %1 WHERE Code = 'T1'").arg(table)).toString(),
                 QStringLiteral("4"));
        if (elsewhere.contains(QLatin1String("Comment")))
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM %1 WHERE Code = 'T1'").arg(table)).toString(),
                     QStringLiteral("E1"));
    }

    // A result row's writes (phone mark, comment, deletion, the bad-sample
    // mark) go over the row as the tab showed it: validated meanwhile (while
    // shown not valid) is refused as a lock taken; its value changed or the
    // row deleted meanwhile is refused naming it; nothing is written. A row
    // shown valid (the password given) takes the write.
    void resultRowWritesGoOverTheRowShown_data()
    {
        // Four kinds of write share the rule, so each is run in three situations: validated
        // meanwhile, value changed meanwhile, and shown valid from the start. A deleted row is
        // added for the comment.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("shownValid");
        QTest::addColumn<QString>("refusal"); // "lock", "row" or "" (written)
        for (const char* write : {"mark", "comment", "delete", "bad-sample mark"}) {
            const QString w = QLatin1String(write);
            QTest::newRow(qPrintable(w + ": validated meanwhile is refused"))
                << w << "UPDATE BioResults SET Valid = 1" << false << "lock";
            QTest::newRow(qPrintable(w + ": its value changed meanwhile is refused"))
                << w << "UPDATE BioResults SET Result = '7'" << false << "row";
            QTest::newRow(qPrintable(w + ": a row shown valid takes the write")) << w << "" << true << "";
        }
        QTest::newRow("comment: deleted meanwhile is refused") << "comment" << "DELETE FROM BioResults" << false << "row";
    }
    void resultRowWritesGoOverTheRowShown()
    {
        QFETCH(QString, write);
        QFETCH(QString, elsewhere);
        QFETCH(bool, shownValid);
        QFETCH(QString, refusal);
        fx::result(QStringLiteral("BioResults"), 70, "NA", "140");
        // Here the row is valid before the tab reads it, and asShown says so as well. Being valid
        // is no obstacle by itself; the refusal comes when the row is valid and the screen did not
        // know it.
        if (shownValid)
            db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (!elsewhere.isEmpty())
            db::exec(other, elsewhere);
        // Taken after the other workstation's change, so the comparison at the end asks whether
        // the refused write added anything of its own. After a deletion both rows are empty.
        const db::Row before = tst_chemistrystore::row(QStringLiteral("SELECT * FROM BioResults WHERE SampleID = 70"), {});
        // Value and validity as the screen had them, whatever the database holds by now. All four
        // writes get this same argument to check against.
        const qv::ShownResult asShown{QStringLiteral("NA"), QStringLiteral("140"), shownValid};
        auto run = [&] {
            if (write == "mark")
                qv::SetPhoneMark(qv::ChemTab::Bio, 70, QStringLiteral("NA"), QStringLiteral("P"), asShown);
            else if (write == "comment")
                qv::SetResultComment(qv::ChemTab::Bio, 70, QStringLiteral("NA"), QStringLiteral("Seen"), std::nullopt,
                                     asShown);
            else if (write == "delete")
                qv::DeleteResult(qv::ChemTab::Bio, 70, QStringLiteral("NA"), asShown);
            else
                qv::MarkResultValidPrinted(qv::ChemTab::Bio, 70, QStringLiteral("NA"), QStringLiteral("AB"), asShown);
        };
        if (refusal.isEmpty()) {
            run();
            // Each write leaves its own trace: the deletion no row at all, the bad-sample mark
            // Valid, Printed and the user together, the phone mark the column PC and the comment
            // the column Comment.
            const db::Row after = tst_chemistrystore::row(QStringLiteral("SELECT * FROM BioResults WHERE SampleID = 70"), {});
            if (write == "delete")
                QVERIFY(after.values().isEmpty());
            else if (write == "bad-sample mark")
                QCOMPARE(QStringList({after["Valid"].toString(), after["Printed"].toString(), after["Operator"].toString()}),
                         QStringList({"1", "1", "AB"}));
            else
                QCOMPARE(after[write == "mark" ? "PC" : "Comment"].toString(),
                         write == "mark" ? QStringLiteral("P") : QStringLiteral("Seen"));
            return;
        }
        try {
            run();
            QFAIL("written over a row changed elsewhere");
        } catch (const db::ChangedElsewhere& e) {
            // "lock" means the row was validated meanwhile, "row" that it no longer is what was
            // shown. The caller can tell the two apart through lockTaken().
            QCOMPARE(e.lockTaken(), refusal == "lock");
        }
        const db::Row after = tst_chemistrystore::row(QStringLiteral("SELECT * FROM BioResults WHERE SampleID = 70"), {});
        QCOMPARE(after.values(), before.values());
    }

    // The referred tests tab: its validation takes the rows it read, each
    // only with the result read; a line or the free-text fields typed before
    // another workstation validated the tests are refused as validated.
    void referredTestsAsRead_data()
    {
        // The road says what the user did on the tab, and the refusal which kind of conflict is
        // expected. zincValid allows one test to be valid already when the tab reads it.
        QTest::addColumn<QString>("road");      // "validate", "line" (a result typed) or "etc" (a field typed)
        QTest::addColumn<QString>("elsewhere"); // SQL by another workstation
        QTest::addColumn<QString>("refusal");   // "" stored, "row" or "lock"
        QTest::addColumn<int>("zincValid");     // Zinc as read: 1 valid
        QTest::newRow("validate: a result changed meanwhile is refused")
            << "validate" << "UPDATE ExtResults SET Result = '7' WHERE Analyte = 'Zinc'" << "row" << 0;
        QTest::newRow("validate: a referred test added meanwhile is refused")
            << "validate" << "INSERT INTO ExtResults (SampleID, Analyte, Result) VALUES (80, 'Copper', '3')" << "row" << 0;
        // The code column is changed while the result is not. The validation goes through, and the
        // new S9 must survive although the tab's lines still hold what was read before.
        QTest::newRow("validate: a code changed meanwhile stays")
            << "validate" << "UPDATE ExtResults SET SapCode = 'S9' WHERE Analyte = 'Zinc'" << "" << 0;
        QTest::newRow("line: validated meanwhile is refused") << "line" << "UPDATE ExtResults SET Valid = 1" << "lock" << 0;
        QTest::newRow("line: another line validated meanwhile is kept")
            << "line" << "UPDATE ExtResults SET Valid = 1 WHERE Analyte = 'Iron'" << "" << 0;
        // The free-text fields belong to the sample and not to one test. They are closed once
        // every test is valid; with Iron validated and Zinc still open, the next case stores them.
        QTest::newRow("etc: every test validated meanwhile is refused") << "etc" << "UPDATE ExtResults SET Valid = 1" << "lock" << 0;
        QTest::newRow("etc: one test validated meanwhile is stored")
            << "etc" << "UPDATE ExtResults SET Valid = 1 WHERE Analyte = 'Iron'" << "" << 0;
        QTest::newRow("validate: a test read valid and withdrawn meanwhile is refused")
            << "validate" << "UPDATE ExtResults SET Valid = 0 WHERE Analyte = 'Zinc'" << "row" << 1;
        QTest::newRow("validate: a test validated meanwhile is refused as a lock")
            << "validate" << "UPDATE ExtResults SET Valid = 1, UserName = 'XY' WHERE Analyte = 'Iron'" << "lock" << 0;
    }
    void referredTestsAsRead()
    {
        QFETCH(QString, road);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        QFETCH(int, zincValid);
        // OrderList puts Zinc first, although Iron comes first by name. The test relies on it
        // below, where lines[0] is taken to be Zinc.
        for (const auto& [analyte, result, order] : {std::tuple{"Zinc", "12", 1}, std::tuple{"Iron", "20", 2}})
            db::insert(db::Cnxn(0), QStringLiteral("ExtResults"),
                       {{"SampleID", 80}, {"Analyte", analyte}, {"Result", result}, {"OrderList", order},
                        {"Valid", QLatin1String(analyte) == QLatin1String("Zinc") ? zincValid : 0}});
        qv::ExtSave s;
        s.sample = 80;
        s.userCode = QStringLiteral("AB");
        s.userName = QStringLiteral("Alice Brown");
        s.now = QDateTime(Today, QTime(12, 30));
        // The lines are loaded before the other connection writes, and linesAsRead hands them to
        // the save as the state to compare with. Loaded later, they would already contain the
        // other change.
        s.lines = qv::LoadExtLines(80);
        s.linesAsRead = true;
        s.etcKnown = true;
        s.validate = road == "validate";
        // One field is edited per road, and "validate" edits none. Result 13 replaces Zinc's 12,
        // and the text goes into the first free-text field, which is stored as etc0.
        if (road == "line")
            s.lines[0].result = QStringLiteral("13");
        if (road == "etc")
            s.etc[0] = QStringLiteral("typed");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        // Puts all referred tests and the number of etc rows into one string, so a single
        // comparison shows that a refused save neither changed a test nor left a free-text row
        // behind.
        const auto snapshot = []() -> QString {
            QStringList out;
            for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Analyte, Result, Valid, SapCode FROM ExtResults "
                                                               "ORDER BY Analyte")))
                out.append(r["Analyte"].toString() + r["Result"].toString() + r["Valid"].toString() + r["SapCode"].toString());
            return out.join(QLatin1Char('|')) + QString::number(fx::count(QStringLiteral("SELECT COUNT(*) FROM etc")));
        };
        // Taken after the other workstation's change: what has to be unchanged is the state the
        // save met, with that change in it.
        const QString before = snapshot();
        if (!refusal.isEmpty()) {
            try {
                qv::SaveExtern(s);
                QFAIL("stored over referred tests changed elsewhere");
            } catch (const db::ChangedElsewhere& e) {
                QCOMPARE(e.lockTaken(), refusal == "lock");
            }
            QCOMPARE(snapshot(), before);
            return;
        }
        qv::SaveExtern(s);
        // Valid is 2 because both tests were taken, the one with the changed code too.
        if (road == "validate") {
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 1")), 2);
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT SapCode FROM ExtResults WHERE Analyte = 'Zinc'")).toString(),
                     QStringLiteral("S9"));
        } else if (road == "line") {
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Zinc'")).toString(),
                     QStringLiteral("13"));
        } else {
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT etc0 FROM etc WHERE SampleID = 80")).toString(),
                     QStringLiteral("typed"));
        }
    }

    // A typed result goes in unvalidated and takes its request away; a comment
    // is cut to 100 characters on biochemistry and sends the row again.
    void typedResultsAndComments()
    {
        // Two requests, of which only NA gets a result typed. One request left afterwards shows
        // that the right amount was removed, not the sample's whole list.
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"), {{"SampleID", 60}, {"Code", "NA"}, {"SampleType", "S"}});
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"), {{"SampleID", 60}, {"Code", "K"}, {"SampleType", "S"}});
        // The run time has seconds, 10:20:33, and is expected back as 10:20: a typed result is
        // stored to the minute.
        qv::TypedResult t{qv::ChemTab::Bio, 60, QStringLiteral("NA"), QStringLiteral("140"), QStringLiteral("mmol/L"),
                          QStringLiteral("S"), Today, QDateTime(Today, QTime(10, 20, 33))};
        qv::AddTypedResult(t);
        const db::Row r = tst_chemistrystore::row(QStringLiteral("SELECT * FROM BioResults WHERE SampleID = 60"), {});
        QCOMPARE(r["Result"].toString(), QStringLiteral("140"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(r["RunTime"].toDateTime(), QDateTime(Today, QTime(10, 20)));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 60")), 1);
        // The same test stored meanwhile at another workstation: refused, no second row.
        t.value = QStringLiteral("141");
        // The return value tells that nothing was stored. The sample already has an NA, so 141 is
        // turned down without an exception and the row count stays at 1.
        QVERIFY(!qv::AddTypedResult(t));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = 60 AND Code = 'NA'")), 1);

        // Marks the row as released first; otherwise a comment that cleared the mark could not be
        // seen.
        db::exec(0, QStringLiteral("UPDATE BioResults SET HealthLink = 1"));
        // 120 characters go in and 100 must be stored.
        qv::SetResultComment(qv::ChemTab::Bio, 60, QStringLiteral("NA"), QString(120, QLatin1Char('x')));
        const db::Row c = tst_chemistrystore::row(QStringLiteral("SELECT Comment, HealthLink FROM BioResults WHERE SampleID = 60"), {});
        QCOMPARE(c["Comment"].toString().size(), 100);
        // A comment edit leaves the electronic release as it was: only
        // withdrawing validation sends the results again.
        QCOMPARE(c["HealthLink"].toInt(), 1);

        // Blood gas marks the sample instead of removing a request.
        entrytest::addSample(61, QStringLiteral("Gas Patient"));
        qv::AddTypedResult({qv::ChemTab::Bga, 61, QStringLiteral("PH"), QStringLiteral("7.4"), QString(), QStringLiteral("A"),
                            Today, QDateTime(Today, QTime(8, 0))});
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT ForBGA FROM Demographics WHERE SampleID = 61"), {})["ForBGA"].toInt(), 1);
    }

    // Results typed in, the validation, the sample's row, the comments and the
    // recent samples go in one commit, or not at all.
    void saveAndValidateIsOneCommit_data()
    {
        QTest::addColumn<bool>("commentsRefused");
        QTest::newRow("stored together") << false;
        QTest::newRow("a refused comment keeps every result out") << true;
    }
    void saveAndValidateIsOneCommit()
    {
        QFETCH(bool, commentsRefused);
        // NA is requested and typed, CL is requested but not typed, and K and UREA are typed
        // without a request. After the save CL alone should be outstanding.
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"), {{"SampleID", 62}, {"Code", "NA"}, {"SampleType", "S"}});
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"), {{"SampleID", 62}, {"Code", "CL"}, {"SampleType", "S"}});
        qv::ChemistrySave s = saveOf(qv::ChemTab::Bio, 62);
        s.validate = true;
        // The typed results travel inside the save and are not stored one by one beforehand. With
        // validate set, the same save has to store them and make them valid.
        for (const char* code : {"NA", "K", "UREA"})
            s.typed.append({qv::ChemTab::Bio, 62, QLatin1String(code), QStringLiteral("5"), QStringLiteral("mmol/L"),
                            QStringLiteral("S"), Today, QDateTime(Today, QTime(10, 20))});
        s.comments = QList<QPair<QString, QString>>{{QStringLiteral("Biochemistry"), QStringLiteral("Haemolysed")}};
        s.recordRecent = true;
        // The refusal is set up only for the data row that asks for it. It hits the comment's
        // INSERT, so results, requests, the sample's row and the recent samples all have to be
        // taken back because of a failure in another table.
        std::optional<RefuseWrites> refuse;
        if (commentsRefused)
            refuse.emplace(QStringLiteral("Observations"), QStringLiteral("INSERT"));
        // Counting is switched on before the first figure is taken. The checks use the difference
        // between two readings, so commits made by the fixtures above do not matter.
        db::countStatements(true);
        const db::StatementCount before = db::statementCount();
        // The failure is noted and not checked inside the catch, so that counting is switched off
        // on both ways out before any check can return from the function.
        bool failed = false;
        try {
            qv::SaveChemistryTab(s, QStringLiteral("AB"));
        } catch (const qv::Error&) {
            failed = true;
        }
        db::countStatements(false);
        QCOMPARE(failed, commentsRefused);
        const auto count = [](const char* sql) { return fx::count(QLatin1String(sql)); };
        if (commentsRefused) {
            // Nothing may be committed in the refused case, and the counts that follow show the
            // same from the data: no results, both requests still there, no sample row and no
            // recent sample.
            QCOMPARE(db::statementCount().commits - before.commits, 0);
            QCOMPARE(count("SELECT COUNT(*) FROM BioResults WHERE SampleID = 62"), 0);
            QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 62"), 2);
            QCOMPARE(count("SELECT COUNT(*) FROM Demographics WHERE SampleID = 62"), 0);
            QCOMPARE(count("SELECT COUNT(*) FROM MRU"), 0);
            return;
        }
        // Exactly one commit for all the parts. A second one would mean that a failure between the
        // two could leave the save half stored.
        QCOMPARE(db::statementCount().commits - before.commits, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM BioResults WHERE SampleID = 62 AND Valid = 1 AND Operator = 'AB'"), 3);
        // The typed result removed its request; the other stays outstanding.
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 62 AND Code = 'CL'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 62"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Observations WHERE SampleID = 62 AND Discipline = 'Biochemistry'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM MRU WHERE SampleID = '62'"), 1);
    }

    // Requests by code and sample type (biochemistry) or one row per request row.
    void outstanding()
    {
        // NA is defined for two age ranges and requested under two sample types. Biochemistry must
        // still list one line: joining the request to both definitions would have shown it twice.
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135, 145, 135, 145});
        fx::definition("BioTestDefinitions", "NA", {0, 365, 130, 150, 130, 150});
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"), {{"SampleID", 70}, {"Code", "NA"}, {"SampleType", "S"}});
        db::insert(db::Cnxn(0), QStringLiteral("BioRequests"), {{"SampleID", 70}, {"Code", "NA"}, {"SampleType", "U"}});
        const QList<qv::OutstandingRequest> bio = qv::OutstandingRequests(qv::ChemTab::Bio, 70);
        QCOMPARE(bio.size(), 1);
        QCOMPARE(bio.first().shortName, QStringLiteral("NAs"));
        QCOMPARE(bio.first().code, QStringLiteral("NA"));

        fx::definition("EndTestDefinitions", "TSH", {0, 43830, 1, 4, 1, 4}, QStringLiteral("Default"));
        // Two requests for the same code on different analysers stay two lines on endocrinology.
        db::insert(db::Cnxn(0), QStringLiteral("EndRequests"), {{"SampleID", 70}, {"Code", "TSH"}, {"AnalyserID", "1"}});
        db::insert(db::Cnxn(0), QStringLiteral("EndRequests"), {{"SampleID", 70}, {"Code", "TSH"}, {"AnalyserID", "2"}});
        QCOMPARE(qv::OutstandingRequests(qv::ChemTab::End, 70).size(), 2);
        // The removal goes by code, so a single call takes both analysers' requests away.
        qv::RemoveRequest(qv::ChemTab::End, 70, QStringLiteral("TSH"));
        QCOMPARE(qv::OutstandingRequests(qv::ChemTab::End, 70).size(), 0);
    }

    // The outstanding requests are named from one read of the definitions,
    // however many there are: a definition in use before one out of use, the
    // code's "???" where none is defined.
    void outstandingRequestsAreNamedInOneRead_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<QString>("requests");
        QTest::newRow("endocrinology") << int(qv::ChemTab::End) << "EndTestDefinitions" << "EndRequests";
        QTest::newRow("immunology") << int(qv::ChemTab::Imm) << "ImmTestDefinitions" << "ImmRequests";
    }
    void outstandingRequestsAreNamedInOneRead()
    {
        QFETCH(int, tab);
        QFETCH(QString, definitions);
        QFETCH(QString, requests);
        for (const char* code : {"A1", "A2", "A3", "A4"})
            fx::definition(definitions, QLatin1String(code), {0, 43830, 1, 4, 1, 4});
        // An old definition of A1 out of use, under another name.
        db::insert(db::Cnxn(0), definitions, {{"Code", "A1"}, {"ShortName", "Old A1"}, {"InUse", 0}});
        const auto request = [&](qint64 sample, const QString& code) {
            db::insert(db::Cnxn(0), requests, {{"SampleID", sample}, {"Code", code}, {"DateTime", QDateTime(Today, QTime(9, 0))}});
        };
        const auto names = [&](qint64 sample, qint64& statements) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            QStringList out;
            for (const qv::OutstandingRequest& r : qv::OutstandingRequests(qv::ChemTab(tab), sample))
                out << r.shortName;
            db::countStatements(false);
            statements = db::statementCount().statements - before;
            out.sort();
            return out;
        };
        // Sample 71 has one request and sample 72 has five, among them ZZ, which has no definition
        // and must still be listed.
        request(71, "A1");
        for (const char* code : {"A1", "A2", "A3", "A4", "ZZ"})
            request(72, QLatin1String(code));
        qint64 one = 0, many = 0;
        QCOMPARE(names(71, one), QStringList{"A1s"});
        QCOMPARE(names(72, many), (QStringList{"???", "A1s", "A2s", "A3s", "A4s"}));
        // Five requests cost as many statements as one. A look-up for each request would make the
        // second number larger.
        QCOMPARE(many, one);
    }

    // Biochemistry removes one surplus row per click, the others keep only the latest.
    void duplicates()
    {
        // Three runs of the same test at 10:01, 10:02 and 10:03, with the minute as the result, so
        // the value left in the table tells which run survived.
        for (int m : {1, 2, 3}) {
            fx::result(QStringLiteral("BioResults"), 80, "A", QString::number(m), "S", db::nullInt(),
                       QDateTime(Today, QTime(10, m)));
            fx::result(QStringLiteral("EndResults"), 80, "A", QString::number(m), "S", db::nullInt(),
                       QDateTime(Today, QTime(10, m)));
        }
        // One call takes biochemistry from three rows to two, and the one that goes is the
        // earliest, result 1.
        qv::RemoveDuplicates(qv::ChemTab::Bio, 80, tst_chemistrystore::shownRuns(QStringLiteral("BioResults"), 80));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = 80")), 2);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = 80 AND Result = '1'")), 0);
        qv::RemoveDuplicates(qv::ChemTab::End, 80, tst_chemistrystore::shownRuns(QStringLiteral("EndResults"), 80));
        // Endocrinology goes from three rows to one in a single call. MAX is just a way to read
        // the result next to the count; the check after it makes sure that there is one row.
        QCOMPARE(tst_chemistrystore::row(QStringLiteral("SELECT COUNT(*) AS N, MAX(Result) AS R FROM EndResults WHERE SampleID = 80"), {})["R"]
                     .toString(),
                 QStringLiteral("3"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndResults WHERE SampleID = 80")), 1);
    }

    // Removing duplicates takes the rows the tab shows: a row stored after the
    // tab was read is not among them, and a shown row changed or validated at
    // another workstation meanwhile refuses the removal whole.
    void duplicatesTakeTheRowsShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("lockTaken");
        QTest::newRow("the earlier rows go, the latest stays") << QString() << QStringList{"3"} << false;
        // The new row's run time lies in 2020, before all the shown ones, so a removal working by
        // "all but the latest" would delete it. It stays because the tab had not shown it.
        QTest::newRow("a row stored after the tab was read stays")
            << "INSERT INTO EndResults (SampleID, Code, Result, RunTime) VALUES (80, 'A', '4', '2020-01-01 09:00:00')"
            << QStringList{"3", "4"} << false;
        // Result 1 was due to be removed anyway, but it now reads 1.5. The removal stops as a
        // whole, so the row with result 2 stays as well.
        QTest::newRow("a shown row changed meanwhile keeps them all")
            << "UPDATE EndResults SET Result = '1.5' WHERE Result = '1'" << QStringList{"1.5", "2", "3"} << false;
        QTest::newRow("a shown row validated meanwhile keeps them all")
            << "UPDATE EndResults SET Valid = 1 WHERE Result = '2'" << QStringList{"1", "2", "3"} << true;
    }
    void duplicatesTakeTheRowsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, left);
        QFETCH(bool, lockTaken);
        for (int m : {1, 2, 3})
            fx::result(QStringLiteral("EndResults"), 80, "A", QString::number(m), "S", db::nullInt(), QDateTime(Today, QTime(10, m)));
        // The list is read before the other connection writes, like the rows on an open tab.
        const QList<qv::ShownRun> shown = tst_chemistrystore::shownRuns(QStringLiteral("EndResults"), 80);
        if (!meanwhile.isEmpty()) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, meanwhile);
        }
        bool refused = false;
        try {
            qv::RemoveDuplicates(qv::ChemTab::End, 80, shown);
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            QCOMPARE(e.lockTaken(), lockTaken);
        }
        // Three rows left means that nothing was removed, which in this table happens only when
        // the removal was refused; the other two cases end with one and two rows.
        QCOMPARE(refused, left.size() == 3);
        QStringList stored;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Result FROM EndResults WHERE SampleID = 80 ORDER BY Result")))
            stored.append(r["Result"].toString());
        QCOMPARE(stored, left);
    }

    // A test belongs to this site when its definition's Hospital matches the site's name. The
    // stored "pellbrook " has small letters and a trailing blank and must still match, while
    // "Elsewhere" must not.
    void siteOfTest()
    {
        fx::demographics(90, QDate(1980, 1, 1), QStringLiteral("M"), Today);
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135, 145, 135, 145});
        fx::definition("BioTestDefinitions", "K", {0, 43830, 3, 5, 3, 5});
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Hospital = 'pellbrook ' WHERE Code = 'NA'"));
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Hospital = 'Elsewhere' WHERE Code = 'K'"));
        QVERIFY(qv::TestOfThisSite(qv::ChemTab::Bio, QStringLiteral("NA"), 90, QString()));
        QVERIFY(!qv::TestOfThisSite(qv::ChemTab::Bio, QStringLiteral("K"), 90, QString()));
        QCOMPARE(qv::GetAnyFieldFromTestDefinitions(QStringLiteral("Hospital"), QStringLiteral("K"), 90, qv::ChemTab::Bio,
                                                    QStringLiteral("Default")),
                 QStringLiteral("Elsewhere"));
        // Without a date of birth the age is the one the results were loaded with, so
        // a test of this site defined for adults only can still be changed.
        fx::demographics(91, QDate(), QStringLiteral("M"), Today);
        // The range starts at 6575 days, about 18 years (18 x 365.25 is 6574.5). Taking a missing
        // date of birth as age 0 would find no definition for CL, and the test would look like
        // another site's.
        fx::definition("BioTestDefinitions", "CL", {6575, 43830, 95, 105, 95, 105});
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Hospital = 'Pellbrook' WHERE Code = 'CL'"));
        QVERIFY(qv::TestOfThisSite(qv::ChemTab::Bio, QStringLiteral("CL"), 91, QString()));
    }

    // The sample type of the sample's first result.
    void sampleTypeOfFirstResult()
    {
        // B is stored first but run at 11:00, A second but run at 10:00. The expected type is A's
        // "S", so "first" does not mean the row stored first.
        fx::result(QStringLiteral("BioResults"), 95, "B", "1", "U", db::nullInt(), QDateTime(Today, QTime(11, 0)));
        fx::result(QStringLiteral("BioResults"), 95, "A", "1", "S", db::nullInt(), QDateTime(Today, QTime(10, 0)));
        QCOMPARE(qv::GetSampleType(QStringLiteral("Bio"), QStringLiteral("95")), QStringLiteral("S"));
        // A department in small letters is accepted, and a sample without results, like an empty
        // sample number, gives an empty string without an error being logged.
        QCOMPARE(qv::GetSampleType(QStringLiteral("bio"), QStringLiteral("96")), QString());
        QCOMPARE(qv::GetSampleType(QStringLiteral("Bio"), QString()), QString());
        QCOMPARE(fx::errors(QStringLiteral("ChemistryStore"), QStringLiteral("GetSampleType")), 0);
        // A department the function does not serve also gives an empty string, but logs one error.
        // The count before this call was 0, so the error comes from here.
        QCOMPARE(qv::GetSampleType(QStringLiteral("Haem"), QStringLiteral("95")), QString());
        QCOMPARE(fx::errors(QStringLiteral("ChemistryStore"), QStringLiteral("GetSampleType")), 1);
    }

    void splits()
    {
        // The codes are stored as B, A, C with the positions 2, 1, 3, and the split must list A
        // before B. C is in no split, and a split without codes gives an empty list.
        fx::definition("ImmTestDefinitions", "B", {0, 43830, 1, 2, 1, 2}, "Default", "S", 2);
        fx::definition("ImmTestDefinitions", "A", {0, 43830, 1, 2, 1, 2}, "Default", "S", 1);
        fx::definition("ImmTestDefinitions", "C", {0, 43830, 1, 2, 1, 2}, "Default", "S", 3);
        db::exec(0, QStringLiteral("UPDATE ImmTestDefinitions SET SplitList = 1 WHERE Code IN ('A', 'B')"));
        QCOMPARE(qv::SplitCodes(qv::ChemTab::Imm, 1), (QStringList{"A", "B"}));
        QCOMPARE(qv::SplitCodes(qv::ChemTab::Imm, 2), QStringList());
    }

    // Creatinine 100 earlier, limit 20: 125 now gives a line, 115 none.
    void biochemistryDelta_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("daysBetween");
        QTest::addColumn<QVariant>("checkTime");
        QTest::addColumn<bool>("reported");
        // The change is compared with the limit of 20: 125 against 100 is 25 and gives a line, 115
        // against 100 is 15 and gives none.
        QTest::newRow("moved by more than the limit") << "125" << 10 << QVariant(db::nullInt()) << true;
        QTest::newRow("within the limit") << "115" << 10 << QVariant(db::nullInt()) << false;
        // 31 days lie beyond a CheckTime of 30, so the same change of 25 is not reported. The next
        // row, with 10 days, is.
        QTest::newRow("earlier sample beyond CheckTime") << "125" << 31 << QVariant(30) << false;
        QTest::newRow("within CheckTime") << "125" << 10 << QVariant(30) << true;
        QTest::newRow("no CheckTime: any age") << "125" << 4000 << QVariant(db::nullInt()) << true;
        // Read as 0, a word would look like a drop of 100 and be reported. The same goes for the
        // lone sign in the next row, whereas "125 H" counts as 125.
        QTest::newRow("a word now is never compared as 0") << "Haemolysed" << 10 << QVariant(db::nullInt()) << false;
        QTest::newRow("a sign with no number now is never 0") << "<" << 10 << QVariant(db::nullInt()) << false;
        QTest::newRow("a number with a flag after it") << "125 H" << 10 << QVariant(db::nullInt()) << true;
    }
    void biochemistryDelta()
    {
        QFETCH(QString, now);
        QFETCH(int, daysBetween);
        QFETCH(QVariant, checkTime);
        QFETCH(bool, reported);
        creatinineDelta(checkTime);
        const QDateTime current(Today, QTime(9, 0));
        patientSample(1, current.addDays(-daysBetween));
        patientSample(2, current);
        fx::result(QStringLiteral("BioResults"), 1, "CREA", "100");
        fx::result(QStringLiteral("BioResults"), 2, "CREA", now);
        // A line is the day of the earlier sample, its number, the test's short name and the
        // earlier result, closed with a carriage return. For 10 days between the samples it reads
        // "24/02/2024 (1) CREAs 100".
        const QString line = QStringLiteral("%1 (1) CREAs 100\r").arg(current.addDays(-daysBetween).toString("dd/MM/yyyy"));
        QCOMPARE(qv::DoDeltaCheckBio(deltaPatient(2, current)), reported ? line : QString());
    }

    // A later sample, a sample without biochemistry, an earlier value of 0 and a
    // blank chart number give no line; with the time box empty the day starts
    // at midnight, so a sample of the same morning is not earlier.
    void biochemistryDeltaNotCompared()
    {
        // The samples are placed around number 2, taken at 09:00: number 1 earlier with a value of
        // 0, number 3 an hour later, number 4 earlier but without biochemistry. None of them may
        // give a line.
        creatinineDelta(db::nullInt());
        const QDateTime current(Today, QTime(9, 0));
        patientSample(1, current.addDays(-5));
        patientSample(2, current);
        patientSample(3, current.addSecs(3600));
        patientSample(4, current.addDays(-1));
        fx::result(QStringLiteral("BioResults"), 1, "CREA", "0");
        fx::result(QStringLiteral("BioResults"), 2, "CREA", "125");
        fx::result(QStringLiteral("BioResults"), 3, "CREA", "50");
        QCOMPARE(qv::DoDeltaCheckBio(deltaPatient(2, current)), QString());
        // Added only after the first check, because this sample does give a line: it was taken at
        // 08:00 with 100, which is 25 below the 125 of sample 2.
        patientSample(5, QDateTime(Today, QTime(8, 0)));
        fx::result(QStringLiteral("BioResults"), 5, "CREA", "100");
        QCOMPARE(qv::DoDeltaCheckBio(deltaPatient(2, current, QString())), QString());
        // With the moment at 00:00 the sample taken at 08:00 is no longer earlier than this one,
        // although the day is the same.
        QCOMPARE(qv::DoDeltaCheckBio(deltaPatient(2, QDateTime(Today, QTime(0, 0)))), QString());
        // The counter-check with the same data: with chart and time given the line does appear, so
        // the two empty answers before it come from the blank chart and the midnight and not from
        // the data.
        QVERIFY(qv::DoDeltaCheckBio(deltaPatient(2, current)).contains(QLatin1String("(5) CREAs 100")));
        // A test without any delta limit is not compared, and the check goes on without an error.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET DeltaLimit = NULL"));
        QCOMPARE(qv::DoDeltaCheckBio(deltaPatient(2, current)), QString());
    }

    // A validation takes the results as the tab showed them. One shown
    // valid and withdrawn at another workstation meanwhile (to be amended
    // there) is not validated again unseen by a validation of the tab, a save
    // of a tab reading "VALID" or a print: the lot is refused, its code named,
    // nothing validated. One shown not valid and validated there meanwhile is
    // a lock taken: a validation or a save of the tab is refused in the lock's
    // sentence with nothing written; a print validates the others and leaves
    // it with who validated it.
    void validationOverAResultChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("elsewhere"); // "", "withdrawn" (T1) or "validated" (T2, by XY)
        // The same eleven roads as in the test of changed values, here with three situations each,
        // 33 rows in all.
        const char* roads[][2] = {{"Bio", "validate"}, {"Bio", "print"}, {"End", "validate"}, {"End", "print"},
                                  {"Imm", "validate"}, {"Imm", "print"}, {"Bga", "save"},     {"Bga", "validate"},
                                  {"Bga", "print"},    {"Bga", "re-print"}, {"Coag", "print"}};
        for (const auto& road : roads) {
            const QString name = QStringLiteral("%1 %2: ").arg(QLatin1String(road[0]), QLatin1String(road[1]));
            // endsWith covers both "print" and "re-print". They differ from the other roads in one
            // situation only: a result validated elsewhere meanwhile.
            const bool print = QLatin1String(road[1]).endsWith(QLatin1String("print"));
            QTest::newRow(qPrintable(name + "a result withdrawn meanwhile is refused")) << road[0] << road[1] << "withdrawn";
            QTest::newRow(qPrintable(name + (print ? "a result validated meanwhile keeps its validator"
                                                   : "a result validated meanwhile is refused as a lock")))
                << road[0] << road[1] << "validated";
            QTest::newRow(qPrintable(name + "results as shown are validated")) << road[0] << road[1] << "";
        }
    }
    void validationOverAResultChangedMeanwhile()
    {
        QFETCH(QString, dept);
        QFETCH(QString, how);
        QFETCH(QString, elsewhere);
        const QString table = dept + QStringLiteral("Results");
        // Coagulation keeps the validating user in UserName and the other departments in Operator,
        // so the column's name is put into the SQL along with the table's.
        const QString user = dept == "Coag" ? QStringLiteral("UserName") : QStringLiteral("Operator");
        for (const auto& [code, value] : {std::pair{"T1", "4"}, {"T2", "5"}})
            if (dept == "Coag")
                db::insert(db::Cnxn(0), table, {{"SampleID", 15}, {"Code", code}, {"Result", value}, {"Units", "s"}});
            else
                fx::result(table, 15, code, value);
        // T1 is valid under VV before the tab reads it, and T2 is not valid. The shown list says
        // the same, so each of them can be changed elsewhere in its own direction.
        db::exec(0, QStringLiteral("UPDATE %1 SET Valid = 1, %2 = 'VV' WHERE Code = 'T1'").arg(table, user));
        const QList<qv::ShownResult> shown{{QStringLiteral("T1"), QStringLiteral("4"), true},
                                           {QStringLiteral("T2"), QStringLiteral("5"), false}};
        if (!elsewhere.isEmpty()) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            // The withdrawal clears Valid on T1, which the screen still shows valid. The
            // validation sets Valid on T2 under XY, which the screen still shows open.
            db::exec(other, elsewhere == "withdrawn"
                                ? QStringLiteral("UPDATE %1 SET Valid = 0 WHERE Code = 'T1'").arg(table)
                                : QStringLiteral("UPDATE %1 SET Valid = 1, %2 = 'XY' WHERE Code = 'T2'").arg(table, user));
        }
        auto validate = [&] {
            if (dept == "Bga") {
                if (how == "save")
                    qv::SaveBloodGas({15, true, shown, false, false, Today, Today, QTime(), std::nullopt, {}, {}, {}}, "AB");
                else if (how == "validate")
                    qv::ValidateBloodGasAsShown(15, shown, "AB");
                else if (how == "re-print")
                    qv::QueueChemistryReprintAsShown(2, 15, qv::RequestSources{}, QString(), shown);
                else
                    qv::ValidateBloodGasForPrintAsShown(15, shown, "AB");
            } else if (how == "print") {
                qv::ValidateTestsAsShown(dept, 15, shown, "AB");
            } else {
                qv::ChemistrySave s =
                    saveOf(dept == "Bio" ? qv::ChemTab::Bio : dept == "Imm" ? qv::ChemTab::Imm : qv::ChemTab::End, 15);
                s.validate = true;
                s.shown = shown;
                qv::SaveChemistryTab(s, "AB");
            }
        };
        // Each row's validation and who validated it.
        const auto stored = [&] {
            QStringList out;
            for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Valid, %2 FROM %1 ORDER BY Code").arg(table, user)))
                out.append(r["Code"].toString() + QLatin1Char(':') + QString::number(r["Valid"].toInt()) + QLatin1Char(':')
                           + r[user].toString());
            return out;
        };
        // Read after the other workstation's change, so a refusal has to leave that change in
        // place as well.
        const QStringList before = stored();
        // The cases that go through: nothing changed elsewhere, or a print meeting a result that
        // someone else has validated by now.
        if (elsewhere.isEmpty() || (elsewhere == "validated" && how.endsWith(QLatin1String("print")))) {
            validate();
            // The re-print validates under the user logged on.
            const QString by = how == "re-print" ? qv::UserCode : QStringLiteral("AB");
            // T1 keeps VV in both cases, since a result already valid is not stamped anew. T2 gets
            // the user of this validation, or keeps XY when it was validated elsewhere first.
            QCOMPARE(stored(), (QStringList{QStringLiteral("T1:1:VV"),
                                            QStringLiteral("T2:1:") + (elsewhere.isEmpty() ? by : QStringLiteral("XY"))}));
            return;
        }
        try {
            validate();
            QFAIL("validated over a validation changed elsewhere");
        } catch (const db::ChangedElsewhere& e) {
            // The two refusals read differently: a withdrawn result is reported as changed, by its
            // code, and a validated one as a lock taken, by the column Valid.
            if (elsewhere == "withdrawn") {
                QCOMPARE(e.columns(), QStringList{QStringLiteral("T1")});
                QVERIFY(!e.lockTaken());
            } else {
                QCOMPARE(e.locksTaken(), QStringList{QStringLiteral("Valid")});
            }
        }
        QCOMPARE(stored(), before);
    }

    // Two earlier samples taken at the same moment (a date without a time):
    // the one booked in last is the previous sample, on either engine, for
    // biochemistry and for the departments compared result by result.
    void deltaOfTwoEarlierSamplesTakenTogether()
    {
        creatinineDelta(db::nullInt());
        const QDateTime current(Today, QTime(9, 0));
        const QDateTime earlier(Today.addDays(-3), QTime(0, 0));
        // Sample 7 is stored before sample 4 and is still the one expected, so of two equal times
        // the higher sample number decides and not the order in which the rows were written.
        patientSample(7, earlier);
        patientSample(4, earlier);
        patientSample(10, current);
        fx::result(QStringLiteral("BioResults"), 4, "CREA", "100");
        fx::result(QStringLiteral("BioResults"), 7, "CREA", "300");
        fx::result(QStringLiteral("BioResults"), 10, "CREA", "125");
        // Both earlier values are more than 20 away from 125, so either sample would give a line.
        // The 300 and the number 7 in it show which one was compared.
        QCOMPARE(qv::DoDeltaCheckBio(deltaPatient(10, current)),
                 QStringLiteral("%1 (7) CREAs 300\r").arg(earlier.toString("dd/MM/yyyy")));
        fx::result(QStringLiteral("EndResults"), 4, "CREA", "100");
        fx::result(QStringLiteral("EndResults"), 7, "CREA", "300");
        // This check goes by code and returns the earlier result itself, not a finished line;
        // comparing it with the limit is left to the caller. No EndResults row is stored for
        // sample 10, so it works from the patient and code alone.
        const std::optional<qv::EarlierResult> end = qv::DoDeltaCheck(qv::ChemTab::End, QStringLiteral("CREA"),
                                                                      deltaPatient(10, current));
        QVERIFY(end);
        QCOMPARE(end->sample, 7);
    }

    // The earlier results of every code a tab compares, read together: each
    // code's own latest sample taken before this one by the same patient
    // (chart, A and E number, name and date of birth), of two taken together
    // the higher number; one statement whatever the number of codes.
    void earlierResultsOfEveryCodeAtOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("sample"); // 0: no earlier result
        QTest::addColumn<QString>("result");
        // Each case is one rule with a code of its own, so all the rules can lie in the same set
        // of samples. The expected value names code and sample: "a7" is the result of code A on
        // sample 7.
        const struct {
            const char* rule;
            const char* code;
            qint64 sample;
            const char* result;
        } cases[] = {
            {"of two samples taken together the higher number", "A", 7, "a7"},
            {"a code found only on an older sample", "B", 2, "b2"},
            {"a sample taken after this one plays no part", "C", 2, "c2"},
            {"this sample itself plays no part", "D", 0, ""},
            {"another patient's sample plays no part", "E", 2, "e2"},
            {"a sample without a sample date plays no part", "F", 4, "f4"},
            {"a code in other letters is the same test", "g", 4, "G4"},
            {"a code without an earlier result", "H", 0, ""},
        };
        // The eight cases are run on three tables, which makes 24 rows, and each of them reads all
        // the codes but checks just its own.
        for (const char* table : {"EndResults", "ImmResults", "CoagResults"})
            for (const auto& c : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(table), QLatin1String(c.rule))))
                    << table << c.code << c.sample << c.result;
    }
    void earlierResultsOfEveryCodeAtOnce()
    {
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(qint64, sample);
        QFETCH(QString, result);
        const QDateTime now(Today, QTime(9, 0));
        const QDateTime together(Today.addDays(-3), QTime(0, 0));
        // Remembers when each sample was stored as taken, so that the date handed back with a
        // result can be checked against the right sample.
        QHash<qint64, QDateTime> taken;
        auto sampleOf = [&](qint64 id, const QVariant& sampled, const QString& name = QStringLiteral("Ann Other"),
                            const QString& aande = QStringLiteral("A1"), const QString& chart = QStringLiteral("C100")) {
            db::insert(db::Cnxn(0), QStringLiteral("Demographics"),
                       {{"SampleID", id}, {"Chart", chart}, {"AandE", aande}, {"PatName", name},
                        {"DoB", QDate(1960, 1, 1)}, {"SampleDate", sampled}});
            taken.insert(id, sampled.toDateTime());
        };
        auto resultOf = [&](qint64 id, const QString& c, const QString& value) {
            db::insert(db::Cnxn(0), table, {{"SampleID", id}, {"Code", c}, {"Result", value}, {"Units", "u"}});
        };
        sampleOf(2, now.addDays(-20));
        sampleOf(4, together);
        sampleOf(7, together);
        // This sample as stored, before the moment its boxes show.
        sampleOf(10, now.addSecs(-3600));
        // Two later samples: one on the next day and one an hour later on the same day, which a
        // comparison by day alone would let through.
        sampleOf(11, now.addDays(1));
        sampleOf(12, now.addSecs(3600));
        // Three samples from the day before, each differing in one thing: the name, the A and E
        // number or the chart. They are later than sample 2, so if one of these were not compared,
        // code E would come back from the wrong sample.
        sampleOf(20, now.addDays(-1), QStringLiteral("Someone Else"));
        sampleOf(21, now.addDays(-1), QStringLiteral("Ann Other"), QStringLiteral("A2"));
        sampleOf(22, now.addDays(-1), QStringLiteral("Ann Other"), QStringLiteral("A1"), QStringLiteral("C200"));
        // The sample has no date at all. Its result f30 must not win over f4 of sample 4,
        // whichever way the database sorts nulls.
        sampleOf(30, QVariant(db::nullDateTime()));
        for (const auto& [id, c, value] : {std::tuple{2, "A", "a2"}, {7, "A", "a7"}, {4, "A", "a4"}, {2, "B", "b2"},
                                           {2, "C", "c2"}, {11, "C", "c11"}, {12, "C", "c12"}, {10, "D", "d10"},
                                           {2, "E", "e2"}, {20, "E", "e20"}, {21, "E", "e21"}, {22, "E", "e22"},
                                           {4, "F", "f4"}, {30, "F", "f30"}, {4, "G", "G4"}})
            resultOf(id, c, value);

        qv::DeltaPatient p = deltaPatient(10, now);
        // Set here because deltaPatient leaves it empty, while the samples are stored with A1.
        p.aande = QStringLiteral("A1");
        // "g" is asked for in small letters and stored as "G", and H has no result anywhere.
        const QStringList codes{"A", "B", "C", "D", "E", "F", "g", "H"};
        db::countStatements(true);
        const qint64 before = db::statementCount().statements;
        const qv::EarlierResults earlier = table == QLatin1String("CoagResults")
                                               ? qv::DoDeltaChecksCoag(codes, p)
                                               : qv::DoDeltaChecks(table == QLatin1String("EndResults") ? qv::ChemTab::End
                                                                                                         : qv::ChemTab::Imm,
                                                                   codes, p);
        const qint64 statements = db::statementCount().statements - before;
        db::countStatements(false);
        // Eight codes, one statement: a query for each code would be counted here as eight.
        QCOMPARE(statements, 1);
        const std::optional<qv::EarlierResult> e = earlier.of(code);
        if (sample == 0) {
            QVERIFY(!e);
            return;
        }
        QVERIFY(e);
        QCOMPARE(e->sample, sample);
        QCOMPARE(e->result, result);
        // The full moment comes back, not just the day; for A that is midnight three days earlier.
        QCOMPARE(e->sampleDate, taken.value(sample));
    }

    // Each blood gas result against the previous sample's result of its code,
    // all of them read in one statement, the lines in the order of the results.
    void bloodGasDeltaAgainstThePreviousSample()
    {
        patientSample(5, QDateTime(Today.addDays(-1), QTime(9, 0)));
        // PH, PO2 and BE have an earlier number to compare with. PCO2 "<3" is not a plain number
        // and HCO3 is 0, and both of those must give no line.
        for (const auto& [code, value] : {std::pair{"PH", "7.2"}, {"PO2", "12"}, {"PCO2", "<3"}, {"HCO3", "0"},
                                          {"BE", "4"}})
            fx::result(QStringLiteral("BgaResults"), 5, code, value);
        // A result as the tab holds it, with the limit at 0.1. The last argument switches the
        // comparison off for a single result.
        auto result = [](const QString& code, const QString& value, bool compared = true) {
            qv::BIEResult r;
            r.Code = code;
            r.ShortName = code + QStringLiteral("s");
            r.Result = value;
            r.DoDelta = compared;
            r.DeltaLimit = 0.1;
            return r;
        };
        // The order is deliberate: BE comes before PH here, and the lines must too. BE moved by 5
        // and PH by 0.3, both over 0.1, while PO2 moved by 0.05. The second BE would repeat the
        // first one's line if DoDelta were ignored.
        const QList<qv::BIEResult> shown{result("BE", "9"),    // moved: a line
                                         result("PO2", "12.05"), // within the limit
                                         result("PCO2", "5"),    // the earlier one a text
                                         result("HCO3", "24"),   // the earlier one 0
                                         result("NA", "140"),    // not on the earlier sample
                                         result("BE", "9", false), // not compared
                                         result("PH", "7.5")};   // moved: a line
        const qv::EarlierSample earlier{5, Today.addDays(-1)};
        db::countStatements(true);
        const qint64 before = db::statementCount().statements;
        const QString lines = qv::BgaDelta(shown, earlier);
        const qint64 statements = db::statementCount().statements - before;
        db::countStatements(false);
        const QString day = Today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        // The day appears in both lines from the one argument, since arg() replaces every %1 in
        // the text.
        QCOMPARE(lines, QStringLiteral("%1 (5) BEs 4\r%1 (5) PHs 7.2\r").arg(day));
        QCOMPARE(statements, 1);
    }

    void immunologyDelta_data()
    {
        // The limit is 5 in all rows, so 30 against 10 gives a line and 12 against 10 gives none.
        // Where one side is a text there is no difference to compute, and the change of kind is
        // reported by itself.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("value"); // "-" for no line
        QTest::newRow("numbers beyond the limit") << "30" << "10" << "10";
        QTest::newRow("numbers within the limit") << "12" << "10" << "-";
        QTest::newRow("number after a text: the earlier text as stored") << "12" << "Positive" << "Positive";
        QTest::newRow("text after a number: the earlier number") << "Positive" << "10" << "10";
        QTest::newRow("a sign with no number after a number") << "<" << "10" << "10";
        // An empty result is treated as not there yet; compared as a text it would differ from
        // "Positive" and give a line.
        QTest::newRow("a result not given yet is no change") << "" << "Positive" << "-";
        QTest::newRow("two texts that differ") << "Negative" << "Positive" << "Positive";
        QTest::newRow("two texts that agree, case aside") << "positive" << "Positive" << "-";
        QTest::newRow("an earlier 0 is not compared") << "12" << "0" << "-";
    }
    void immunologyDelta()
    {
        QFETCH(QString, shown);
        QFETCH(QString, earlier);
        QFETCH(QString, value);
        // The earlier sample is three days old, well inside a CheckTime of 30, so in the main
        // check the values alone decide.
        qv::BIEResult r;
        r.ShortName = QStringLiteral("IgG");
        r.DoDelta = true;
        r.DeltaLimit = 5;
        r.CheckTime = 30;
        const qv::EarlierResult e{7, QDateTime(Today.addDays(-3), QTime(8, 0)), earlier};
        const std::optional<QString> line = qv::ImmDelta(r, shown, e, Today);
        if (value == QLatin1String("-")) {
            QVERIFY(!line);
            return;
        }
        QVERIFY(line);
        // The line shows the earlier value as it was stored, number or text, for example
        // "02/03/2024 (7) IgG Positive".
        QCOMPARE(*line, QStringLiteral("%1 (7) IgG %2\r").arg(Today.addDays(-3).toString("dd/MM/yyyy"), value));
        // Beyond CheckTime nothing is compared.
        r.CheckTime = 2;
        QVERIFY(!qv::ImmDelta(r, shown, e, Today));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
// Without that include the class has no meta-object code, and Qt Test finds its private slots
// through the meta-object.
QV_TEST(TestChemistryStore)
#include "tst_chemistrystore.moc"
