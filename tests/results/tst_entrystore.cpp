// The widget-free parts of the general entry screen: sample numbers, the
// demographics row, the sample searches and the patient look-ups.
#include "EntryFixture.h"
#include "results/DemographicsStore.h"
#include "results/EntryDepartments.h"
#include "results/SampleNumber.h"
#include "frame/core/basPatient.h"
#include "db/SqlError.h"
#include "db/Soundex.h"
#include "db/Transaction.h"
#include <QTest>
#include <chrono>
#include <functional>

using namespace entrytest;

namespace {

// Reads the whole row, so that a save built from it can carry the loaded value of whichever column
// it changes. With no row for the sample, value(0) gives a default-made row instead of failing.
db::Row storedRow(qint64 n)
{
    return db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {n}).value(0);
}

// A demographics save of a sample read without a row: every column as shown.
qv::DemographicsSave firstSave(qint64 n, const QList<QPair<QString, QVariant>>& columns, const QString& user)
{
    // Table and key are filled in here for the other two helpers as well; saveOver starts from
    // this function with an empty column list.
    qv::DemographicsSave s;
    s.sample = n;
    s.user = user;
    s.row.table = QStringLiteral("Demographics");
    s.row.key = {{QStringLiteral("SampleID"), n}};
    // Marks the sample as one that had no row when it was read. saveOver turns it to true, and
    // that flag is what tells a later save from a first one.
    s.row.existed = false;
    // The old value is an invalid QVariant, because nothing was read that could be compared;
    // saveOver passes the loaded value in the same place.
    for (const auto& [column, value] : columns)
        s.row.set(column, QVariant(), value);
    return s;
}

// A save of the columns given over the row as `loaded` holds it.
qv::DemographicsSave saveOver(const db::Row& loaded, qint64 n, const QList<QPair<QString, QVariant>>& columns,
                              const QString& user)
{
    // The empty list leaves the row without columns, so the loop below can set each one together
    // with its loaded value.
    qv::DemographicsSave s = firstSave(n, {}, user);
    s.row.existed = true;
    // The old value comes from the copy passed in, not from the database. Handing over an outdated
    // copy is therefore how a test plays a workstation that read the row too early.
    for (const auto& [column, value] : columns)
        s.row.set(column, loaded[column].value(), value);
    return s;
}

// The same over the row as stored now.
qv::DemographicsSave laterSave(qint64 n, const QList<QPair<QString, QVariant>>& columns, const QString& user)
{
    // The row is read at the moment of the call, so the old values match what is stored. Tests
    // that need a stale copy keep an earlier storedRow and call saveOver themselves.
    return saveOver(storedRow(n), n, columns, user);
}

} // namespace

// Each slot ending in _data feeds the slot of the same name, which runs once for each row. The
// tests talk to the database through the store functions and then read the tables directly, so a
// wrong save cannot hide behind a matching wrong read.
class TestEntryStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and before each data row. Tests rely on it:
    // demographicsInsertThenUpdate counts the whole table and expects 1, and sampleSearches
    // inserts the same samples for each row.
    void init() { reset(); }

    void sampleNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("number"); // 0: refused
        QTest::newRow("zero") << "0" << 0LL;
        // This is 2 to the power 31, the first number a signed 32-bit integer cannot hold; the row
        // below it is the last one that fits.
        QTest::newRow("one above the largest") << "2147483648" << 0LL;
        QTest::newRow("the largest") << "2147483647" << 2147483647LL;
        // The decimal part is cut off, not rounded: 00123.9 gives 123, where rounding would give
        // 124.
        QTest::newRow("leading zeros and a decimal part") << "00123.9" << 123LL;
        QTest::newRow("decimal part") << "12.7" << 12LL;
        // Cutting the decimals leaves 0, which is refused just like a typed 0.
        QTest::newRow("below one") << "0.9" << 0LL;
        QTest::newRow("blanks") << "  42 " << 42LL;
        QTest::newRow("empty") << "" << 0LL;
        QTest::newRow("not a number") << "abc" << 0LL;
    }
    void sampleNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qlonglong, number);
        const std::optional<qint64> n = qv::ParseSampleNumber(typed);
        // A refusal is an empty optional; value_or turns it into 0 so that one column can hold
        // both outcomes.
        QCOMPARE(n.value_or(0), qint64(number));
    }

    // A new row is whole; a later save changes the patient but not who
    // created the row, when, or its validation.
    void demographicsInsertThenUpdate()
    {
        // The largest number ParseSampleNumber accepts, so the row's key is tried at the upper end
        // of its range.
        const qint64 n = 2147483647;
        const QDateTime sampled(QDate(2024, 3, 1), QTime(9, 15));
        // The apostrophe in the name has to reach the column unchanged. PatSound, Operator,
        // UserName, FAXed and the two save times are not in the list, so what the checks below
        // find in them was supplied by the save itself.
        qv::SaveDemographicsEdit(firstSave(n, {{"PatName", QStringLiteral("O'Brien Mary")},
                                               {"Sex", QStringLiteral("F")},
                                               {"Ward", QStringLiteral("Ward A")},
                                               {"RunDate", QDate(2024, 3, 1).startOfDay()},
                                               {"SampleDate", sampled},
                                               {"RecDate", QDateTime(QDate(2024, 3, 1), QTime(10, 0))},
                                               {"DoB", QDate(1950, 1, 2).startOfDay()},
                                               {"Urgent", 1}},
                                            QStringLiteral("Creator")));
        db::Row r = storedRow(n);
        QCOMPARE(r["PatName"].toString(), QStringLiteral("O'Brien Mary"));
        // The sound code is derived from the name during the save. It has to follow each change of
        // name, or searches by sound would go on finding the old one; the second save checks that.
        QCOMPARE(r["PatSound"].toString(), db::nameSound(QStringLiteral("O'Brien Mary")));
        // Operator and UserName start out equal. The second save separates them: UserName becomes
        // the editor, Operator stays with the creator.
        QCOMPARE(r["Operator"].toString(), QStringLiteral("Creator"));
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Creator"));
        QCOMPARE(r["FAXed"].toInt(), 0);
        QVERIFY(!r["DateTimeDemographics"].isNull());
        QVERIFY(!r["RecordDateTime"].isNull());
        QCOMPARE(r["SampleDate"].toDateTime(), sampled);
        QCOMPARE(r["DoB"].toDate(), QDate(1950, 1, 2));
        QCOMPARE(r["Urgent"].toInt(), 1);
        // Kept so that the check after the second save can show that the creation time did not
        // move.
        const QDateTime created = r["RecordDateTime"].toDateTime();

        // Sets both columns behind the store's back, before laterSave reads the row. The next save
        // does not name them, so they must still be 1 afterwards.
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1, FAXed = 1 WHERE SampleID = ?"), {n});
        // The birth date is emptied with a typed null, which must end up as NULL in the column and
        // not as some default date.
        qv::SaveDemographicsEdit(laterSave(n, {{"PatName", QStringLiteral("Smith John")},
                                               {"DoB", db::nullDateTime()},
                                               {"Urgent", 0}},
                                            QStringLiteral("Editor")));
        r = storedRow(n);
        // One row in the whole table shows that the second save updated the row instead of adding
        // another.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Demographics")).toInt(), 1);
        QCOMPARE(r["PatName"].toString(), QStringLiteral("Smith John"));
        QCOMPARE(r["PatSound"].toString(), db::nameSound(QStringLiteral("Smith John")));
        QVERIFY(r["DoB"].isNull());
        QCOMPARE(r["Urgent"].toInt(), 0);
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Editor"));
        QCOMPARE(r["Operator"].toString(), QStringLiteral("Creator"));
        QCOMPARE(r["RecordDateTime"].toDateTime(), created);
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["FAXed"].toInt(), 1);
        QCOMPARE(r["SampleDate"].toDateTime(), sampled);

        // Nothing changed: the row is not written, not even who saved it.
        qv::SaveDemographicsEdit(laterSave(n, {}, QStringLiteral("Nobody")));
        // laterSave with no columns carries no change, so the name Nobody must not replace Editor.
        QCOMPARE(storedRow(n)["UserName"].toString(), QStringLiteral("Editor"));
    }

    // Two workstations read the same details; the first corrects one column
    // and saves. The second, still showing the old value, saves a change of
    // another column: it is stored and the correction stays. Its change of
    // the corrected column itself is refused, naming it, and nothing of that
    // save is stored.
    void anOlderCopyCannotPutBackACorrection_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("corrected");
        QTest::newRow("a corrected sample date") << "SampleDate" << QVariant(QDateTime(QDate(2024, 2, 28), QTime(7, 5)));
        QTest::newRow("a corrected run date") << "RunDate" << QVariant(QDate(2024, 3, 2).startOfDay());
        // The first save stores this column from a null QString, so the older copy may hold NULL
        // here; the test has a separate value ready for that case.
        QTest::newRow("a corrected category") << "Category" << QVariant(QStringLiteral("Antenatal"));
        QTest::newRow("a fasting mark") << "Fasting" << QVariant(1);
        QTest::newRow("an urgent mark") << "Urgent" << QVariant(1);
        // This mark goes from 1 to 0, the reverse of the two above it, so clearing a mark is
        // protected as well as setting one.
        QTest::newRow("out of hours") << "RooH" << QVariant(0);
        QTest::newRow("a corrected name") << "PatName" << QVariant(QStringLiteral("Byrne Anne"));
    }
    void anOlderCopyCannotPutBackACorrection()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, corrected);
        const qint64 n = 7001;
        qv::SaveDemographicsEdit(firstSave(n, {{"PatName", QStringLiteral("Byrne Ann")},
                                               {"Sex", QStringLiteral("F")},
                                               {"Category", QString()},
                                               {"Urgent", 0},
                                               {"RooH", 1},
                                               {"RunDate", QDate(2024, 3, 1).startOfDay()},
                                               {"SampleDate", QDateTime(QDate(2024, 3, 1), QTime(9, 15))},
                                               {"RecDate", QDateTime(QDate(2024, 3, 1), QTime(10, 0))}},
                                            QStringLiteral("Creator")));
        // Taken before the correction and kept: this is the second workstation's view. Read any
        // later, it would hold the corrected value and no conflict could arise.
        const db::Row older = storedRow(n);
        // laterSave reads the row afresh, so the correction itself meets no conflict.
        qv::SaveDemographicsEdit(laterSave(n, {{column, corrected}}, QStringLiteral("Corrector")));
        // A column name cannot be bound as a parameter, so it is put into the text; the names come
        // from the data rows above.
        const QString sql = QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(column);
        // Read back from the table instead of using the corrected value, so that later comparisons
        // are between values of the type the database returns.
        const QVariant kept = db::scalar(0, sql, {n}).value();

        // Another column, over the older copy: stored, the correction kept.
        qv::SaveDemographicsEdit(saveOver(older, n, {{"Sex", QStringLiteral("M")}}, QStringLiteral("Older")));
        // The older copy's Sex still equals the stored one, so this column passes although another
        // column of the same row has moved on.
        QCOMPARE(db::scalar(0, "SELECT Sex FROM Demographics WHERE SampleID = ?", {n}).toString(), "M");
        QCOMPARE(db::scalar(0, sql, {n}).value(), kept);

        // The same column, over the older copy: refused, nothing stored.
        const QVariant again = older[column].isNull() ? QVariant(QStringLiteral("X")) : older[column].value();
        bool refused = false;
        try {
            // The value put back is the older copy's own, so against that copy nothing seems to
            // change; the conflict shows only against the stored row. Where the older value is
            // NULL, X is saved instead. Addr0 travels along to show that an unobjectionable column
            // is held back too.
            qv::SaveDemographicsEdit(saveOver(older, n, {{column, again}, {"Addr0", QStringLiteral("1 New Road")}},
                                              QStringLiteral("Older")));
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            QCOMPARE(e.columns().contains(column), true);
        }
        // Without this check a save that threw nothing would skip the catch block and go
        // unnoticed.
        QVERIFY(refused);
        QCOMPARE(db::scalar(0, sql, {n}).value(), kept);
        // The address was never stored before, so NULL here means that the refused save left no
        // part of itself behind.
        QVERIFY(db::scalar(0, "SELECT Addr0 FROM Demographics WHERE SampleID = ?", {n}).isNull());
    }

    // Two workstations store the first details of one new sample at once: one
    // row is stored, the other workstation is told and writes nothing.
    void twoFirstSavesOfOneSample()
    {
        QVERIFY(!qv::LoadDemographicsRow(7002));
        // Built while the sample has no row, and so marked as a first save. It must exist before
        // the other workstation inserts, or the two would not collide.
        const qv::DemographicsSave e = firstSave(7002, {{"PatName", QStringLiteral("This Workstation")},
                                                        {"Sex", QStringLiteral("F")}},
                                                 QStringLiteral("Second"));
        bool told = false;
        // The first function writes through the other connection it is given, the second is this
        // workstation's save. The return value is checked too, so that a failure in the helper
        // does not pass as a result.
        QVERIFY(qvtest::whileAnotherHolds(
            [](db::Connection& c) {
                db::exec(c, "INSERT INTO Demographics (SampleID, PatName, Sex) VALUES (7002, 'Other Workstation', 'M')");
            },
            [&] {
                // Caught inside the function, so that the exception does not travel out through
                // the helper that is running it.
                try {
                    qv::SaveDemographicsEdit(e);
                } catch (const db::ConcurrencyError&) {
                    told = true;
                }
            }));
        QVERIFY(told);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Demographics WHERE SampleID = 7002").toInt(), 1);
        // The first row stored wins: the later first save must neither overwrite the name nor add
        // a second row.
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = 7002").toString(),
                 QStringLiteral("Other Workstation"));
        // With the stored row read, the save goes through.
        qv::SaveDemographicsEdit(laterSave(7002, {{"PatName", QStringLiteral("This Workstation")}}, QStringLiteral("Second")));
        // laterSave took Other Workstation as the old name, so this time the change rests on what
        // is really stored.
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = 7002").toString(),
                 QStringLiteral("This Workstation"));
    }

    // Validation is a mark on an existing row. Without a row the call answers false instead of
    // throwing, and the same call succeeds once the sample has been added.
    void validationNeedsARow()
    {
        QVERIFY(!qv::SetDemographicsValid(5, true, QStringLiteral("Tester")));
        addSample(5, QStringLiteral("Smith John"));
        QVERIFY(qv::SetDemographicsValid(5, true, QStringLiteral("Tester")));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = 5")).toInt(), 1);
    }

    // Each row moves one date by a single day from 10 May 2024. Equal dates are in order; an empty
    // text means no refusal.
    void dateOrder_data()
    {
        QTest::addColumn<QDate>("sample");
        QTest::addColumn<QDate>("received");
        QTest::addColumn<QDate>("run");
        QTest::addColumn<QString>("refusal");
        const QDate d(2024, 5, 10);
        QTest::newRow("in order") << d << d << d << QString();
        // The order of the checks matters here. Sample 11 May, received 10 May, run 10 May breaks
        // two rules, and the message about the run date is the one that must come.
        QTest::newRow("sample after run") << d.addDays(1) << d << d << "Sample Date After Run Date. Please Amend!";
        QTest::newRow("received after run") << d << d.addDays(1) << d << "Rec. Date After Run Date. Please Amend!";
        // Received 9 May, sample and run 10 May: both dates respect the run date, so only the
        // comparison between the two is left to object.
        QTest::newRow("sample after received") << d << d.addDays(-1) << d
                                               << "Sample Date After Rec. Date. Please Amend!";
    }
    void dateOrder()
    {
        QFETCH(QDate, sample);
        QFETCH(QDate, received);
        QFETCH(QDate, run);
        QFETCH(QString, refusal);
        QCOMPARE(qv::DateOrderRefusal(sample, received, run), refusal);
    }

    // A time box as shown: blanks, a whole time, or something the save refuses.
    void timeBox_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QTime>("time");
        QTest::newRow("blank mask") << "__:__" << true << QTime();
        QTest::newRow("blanks as spaces") << "  :  " << true << QTime();
        QTest::newRow("nothing at all") << "" << true << QTime();
        QTest::newRow("whole time") << "12:30" << false << QTime(12, 30);
        // Midnight is a time like any other. QTime(0, 0) is valid while QTime() is not, so it must
        // not be taken for an empty box.
        QTest::newRow("midnight") << "00:00" << false << QTime(0, 0);
        // A part-typed box is neither empty nor a time, which is the combination that counts as
        // invalid; reading it as empty would silently drop what was typed.
        QTest::newRow("minute part-typed") << "12:3_" << false << QTime();
        QTest::newRow("hour part-typed") << "1_:30" << false << QTime();
        QTest::newRow("no such hour") << "25:00" << false << QTime();
        QTest::newRow("no such minute") << "23:60" << false << QTime();
    }
    void timeBox()
    {
        QFETCH(QString, shown);
        QFETCH(bool, empty);
        QFETCH(QTime, time);
        const qv::TypedTime t = qv::ReadTimeBox(shown);
        QCOMPARE(t.empty, empty);
        QCOMPARE(t.time, time);
        // The third state is derived from the other two, so the table needs no column for it:
        // 12:3_ is not empty and has no valid time, hence invalid.
        QCOMPARE(t.invalid(), !empty && !time.isValid());
    }

    // All rows search the same data, inserted by the test: results on samples 5 and 10 (NA,
    // validated) and 15 (K, not validated), and a request on sample 12.
    void sampleSearches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<qlonglong>("from");
        QTest::addColumn<QStringList>("split");
        QTest::addColumn<qlonglong>("found"); // 0: none
        // The starting sample is left out of its own search, or this would answer 10. Sample 12
        // has only a request and does not count as a result.
        QTest::newRow("next result") << "Results" << false << 10LL << QStringList() << 15LL;
        QTest::newRow("previous result") << "Results" << true << 10LL << QStringList() << 5LL;
        QTest::newRow("next request") << "Request" << false << 10LL << QStringList() << 12LL;
        // Sample 10 lies nearer but is validated, so it is passed over for 15.
        QTest::newRow("next unvalidated") << "UnValid" << false << 5LL << QStringList() << 15LL;
        // A film search on this tab looks for results: from 5 it stops at 10, which a search for
        // unvalidated samples would have skipped.
        QTest::newRow("film on biochemistry is results") << "Film" << false << 5LL << QStringList() << 10LL;
        QTest::newRow("split narrows") << "Results" << false << 5LL << QStringList{"K"} << 15LL;
        // The only unvalidated row is K on sample 15. Limiting the search to NA leaves nothing, so
        // code and validation must hold for the same row.
        QTest::newRow("split narrows unvalidated") << "UnValid" << false << 0LL << QStringList{"NA"} << 0LL;
        QTest::newRow("none after") << "Results" << false << 15LL << QStringList() << 0LL;
    }
    void sampleSearches()
    {
        QFETCH(QString, search);
        QFETCH(bool, previous);
        QFETCH(qlonglong, from);
        QFETCH(QStringList, split);
        QFETCH(qlonglong, found);
        auto result = [](qint64 id, const char* code, int valid) {
            db::insert(qvtest::conn(), QStringLiteral("BioResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QString::fromLatin1(code)},
                        {QStringLiteral("Valid"), valid}});
        };
        result(5, "NA", 1);
        result(10, "NA", 1);
        result(15, "K", 0);
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"),
                   {{QStringLiteral("SampleID"), 12}, {QStringLiteral("Code"), QStringLiteral("NA")}});
        const std::optional<qint64> n = qv::RelevantSample(qv::TabBiochemistry, qv::SampleSearchFromCaption(search),
                                                           previous, from, split);
        QCOMPARE(n.value_or(0), qint64(found));
    }

    void lastSampleOfDepartment()
    {
        // The last two numbers lie close together on either side of the limit that the third
        // argument switches on: with true, 9000001 is left out and 8999999 is the answer.
        for (qint64 id : {100LL, 8999999LL, 9000001LL})
            db::insert(qvtest::conn(), QStringLiteral("CoagResults"), {{QStringLiteral("SampleID"), id}});
        QCOMPARE(qv::LastSampleOfDepartment(qv::TabCoagulation, {}, false).value_or(0), 9000001);
        QCOMPARE(qv::LastSampleOfDepartment(qv::TabCoagulation, {}, true).value_or(0), 8999999);
        // A department without any rows gives an empty optional, not sample 0.
        QVERIFY(!qv::LastSampleOfDepartment(qv::TabBloodGas, {}, false));
    }

    void searchCaptions()
    {
        using qv::SampleSearch;
        // Film is a step of the cycle on the haematology tab, while biochemistry goes straight
        // from UnValid to Results.
        QCOMPARE(qv::NextSampleSearch(SampleSearch::UnValid, qv::TabHaematology), SampleSearch::Film);
        QCOMPARE(qv::NextSampleSearch(SampleSearch::UnValid, qv::TabBiochemistry), SampleSearch::Results);
        QCOMPARE(qv::NextSampleSearch(SampleSearch::Film, qv::TabHaematology), SampleSearch::Results);
        QCOMPARE(qv::MarkedTabCaption(qv::TabBloodGas), QStringLiteral("<<Blood Gas>>"));
    }

    // Which source a chart number's patient comes from.
    void chartLookUp_data()
    {
        QTest::addColumn<bool>("feed");
        QTest::addColumn<int>("feedMinutes");   // feed amended, minutes from now
        QTest::addColumn<bool>("sample");
        QTest::addColumn<int>("sampleMinutes"); // sample row created
        QTest::addColumn<QString>("name");
        QTest::newRow("feed only") << true << -60 << false << 0 << "FEED PATIENT";
        QTest::newRow("sample only") << false << 0 << true << -60 << "Sample Patient";
        QTest::newRow("feed newer") << true << -5 << true << -60 << "FEED PATIENT";
        QTest::newRow("sample newer") << true << -60 << true << -5 << "Sample Patient";
        // With equal times neither source is newer, and the tie goes to the sample row.
        QTest::newRow("same minute") << true << 0 << true << 0 << "Sample Patient";
        QTest::newRow("neither") << false << 0 << false << 0 << "";
    }
    void chartLookUp()
    {
        QFETCH(bool, feed);
        QFETCH(int, feedMinutes);
        QFETCH(bool, sample);
        QFETCH(int, sampleMinutes);
        QFETCH(QString, name);
        // One fixed moment serves both sources, so the minutes in the table give exact differences
        // and the test does not depend on the clock.
        const QDateTime now(QDate(2024, 6, 3), QTime(11, 30, 20));
        if (feed)
            addFeed(QStringLiteral("C100"), QStringLiteral("FEED PATIENT"), QStringLiteral("F"), now.addSecs(feedMinutes * 60));
        if (sample)
            addSample(40, QStringLiteral("Sample Patient"), QStringLiteral("M"), QStringLiteral("C100"),
                      now.addSecs(sampleMinutes * 60));
        // Asked for in small letters while the rows hold C100, so the look-up must ignore case.
        const std::optional<qv::FoundPatient> p = qv::FindPatientByChart(QStringLiteral("c100"), false);
        // A patient comes back even when neither source knows the chart; its name is then empty.
        // With true as the second argument an unknown chart gives nothing at all, as the next test
        // shows.
        QVERIFY(p);
        QCOMPARE(p->PatName, name);
    }

    // The feed may hold a chart twice: the newest row is the patient.
    void chartInTheFeedTwice()
    {
        const QDateTime t(QDate(2024, 6, 3), QTime(9, 0));
        addFeed(QStringLiteral("C200"), QStringLiteral("OLD NAME"), QStringLiteral("F"), t);
        addFeed(QStringLiteral("C200"), QStringLiteral("NEW NAME"), QStringLiteral("F"), t.addDays(2));
        // The sample is dated 4 June, between the feed rows of 3 and 5 June. If the older feed row
        // were used, the sample would be newer and its name would come back instead.
        addSample(41, QStringLiteral("Sample Patient"), QStringLiteral("F"), QStringLiteral("C200"), t.addDays(1));
        QCOMPARE(qv::FindPatientByChart(QStringLiteral("C200"), false)->PatName, QStringLiteral("NEW NAME"));
        QCOMPARE(qv::FindPatientByChart(QStringLiteral("C200"), true)->PatName, QStringLiteral("NEW NAME"));
        QVERIFY(!qv::FindPatientByChart(QStringLiteral("C999"), true));
    }

    // The A and E look-up takes the earlier sample only when the feed's last
    // change falls in an earlier clock hour than that sample's save.
    void aandeLookUp_data()
    {
        QTest::addColumn<QTime>("amended");
        QTest::addColumn<QTime>("saved");
        QTest::addColumn<QString>("name");
        // Two minutes are enough here because whole hours are compared, 9 against 10, and not the
        // time between them.
        QTest::newRow("feed in an earlier hour") << QTime(9, 59) << QTime(10, 1) << "Sample Patient";
        // Both fall in hour 10, so the feed's hour is not earlier and the feed is kept.
        QTest::newRow("same hour") << QTime(10, 59) << QTime(10, 1) << "FEED PATIENT";
        QTest::newRow("feed later") << QTime(11, 0) << QTime(10, 1) << "FEED PATIENT";
    }
    void aandeLookUp()
    {
        QFETCH(QTime, amended);
        QFETCH(QTime, saved);
        QFETCH(QString, name);
        const QDate d(2024, 6, 3);
        addFeed(QStringLiteral("C300"), QStringLiteral("FEED PATIENT"), QStringLiteral("M"), QDateTime(d, amended),
                QStringLiteral("AE7"));
        addSample(42, QStringLiteral("Sample Patient"), QStringLiteral("M"), QStringLiteral("C300"));
        // The sample was added without an A and E number, and the comparison needs an exact save
        // time, so both are written directly.
        db::exec(0, QStringLiteral("UPDATE Demographics SET AandE = 'AE7', DateTimeDemographics = ? WHERE SampleID = 42"),
                 {QDateTime(d, saved)});
        QCOMPARE(qv::FindPatientByAandE(QStringLiteral("ae7")).PatName, name);
        // An unknown number is reported through the source being None; this look-up returns the
        // patient itself and not an optional.
        QCOMPARE(qv::FindPatientByAandE(QStringLiteral("AE8")).source, qv::FoundPatient::Source::None);
    }
};

// The class is declared in a .cpp file, so the code moc generates for it has to be included below,
// after the declaration.
QV_TEST(TestEntryStore)
#include "tst_entrystore.moc"
