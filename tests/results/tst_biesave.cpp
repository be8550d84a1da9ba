// Storing chemistry results: the first result of a code is the result row, any
// further one a repeat row; the request it satisfies goes. And the collection itself.
#include "ResultFixtures.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "results/BIEResults.h"
#include "results/ResultSupport.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "frame/core/modErrorHandler.h"
#include <QElapsedTimer>
#include <QFile>
#include <optional>
#include <QTest>
#include <chrono>

namespace {

namespace tst_biesave {
// Builds a record with the text fields a save reads and leaves the rest, such as Valid and
// Printed, at their defaults. Each call gives a new record, so a test can change one without
// touching the others.
qv::BIEResultPtr record(const QString& sample, const QString& code, const QString& value)
{
    auto r = std::make_shared<qv::BIEResult>();
    r->SampleID = sample;
    r->Code = code;
    r->Result = value;
    r->Units = QStringLiteral("mmol/L");
    r->SampleType = QStringLiteral("S");
    r->Analyser = QStringLiteral("Calc");
    r->Rundate = QStringLiteral("05/03/2024");
    r->RunTime = QStringLiteral("05/03/2024 14:20");
    return r;
}

// Adds the records in the order given, because that order decides which of two records of one code
// becomes the result and which the repeat. A failure comes back as false, not as an exception.
bool save(const QString& dept, std::initializer_list<qv::BIEResultPtr> records)
{
    qv::BIEResults list;
    for (const auto& r : records)
        list.Add(r);
    return qv::BIEResults::Save(dept, list);
}

// The table name goes into the SQL text because a placeholder cannot stand for a table; the sample
// number and the code are bound.
int rowsOf(const QString& table, qint64 sample, const QString& code)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND Code = ?").arg(table), {sample, code});
}
} // namespace tst_biesave

} // namespace

class TestBIESave : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row as well as every test, so a count of rows or of
    // logged errors below belongs to that row alone.
    void init() { qvtest::clean(); }

    void secondResultOfACodeIsARepeat_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::newRow("biochemistry") << "Bio";
        // The department may come in any letter case and must still reach the Bio tables.
        QTest::newRow("biochemistry in lower case") << "bio";
        QTest::newRow("immunology") << "Imm";
        QTest::newRow("endocrinology") << "End";
        QTest::newRow("blood gas") << "Bga";
    }
    void secondResultOfACodeIsARepeat()
    {
        QFETCH(QString, dept);
        // Works out the table prefix from the department: "bio" gives "B" and "io", so "Bio", and
        // the tables BioResults, BioRepeats and BioRequests.
        const QString pre = dept.left(1).toUpper() + dept.mid(1).toLower();
        // Two requests of one sample, so the test can tell the removal of the satisfied one from a
        // removal of all the sample's requests.
        db::insert(db::Cnxn(0), pre + "Requests", {{"SampleID", 500}, {"Code", "PSAR"}});
        db::insert(db::Cnxn(0), pre + "Requests", {{"SampleID", 500}, {"Code", "OTHER"}});

        tst_biesave::save(dept, {tst_biesave::record("500", "PSAR", "0.25")});
        QCOMPARE(tst_biesave::rowsOf(pre + "Results", 500, "PSAR"), 1);
        QCOMPARE(tst_biesave::rowsOf(pre + "Repeats", 500, "PSAR"), 0);
        QCOMPARE(tst_biesave::rowsOf(pre + "Requests", 500, "PSAR"), 0);
        QCOMPARE(tst_biesave::rowsOf(pre + "Requests", 500, "OTHER"), 1);

        // The same code again with another value. The stored 0.25 must stay the result and 0.31
        // must go to the repeats; an overwrite would leave 0.31 in both checks or no repeat at
        // all.
        tst_biesave::save(dept, {tst_biesave::record("500", "PSAR", "0.31")});
        QCOMPARE(tst_biesave::rowsOf(pre + "Results", 500, "PSAR"), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM %1Results WHERE SampleID = 500").arg(pre)).toString(), "0.25");
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM %1Repeats WHERE SampleID = 500").arg(pre)).toString(), "0.31");
        // Becoming a repeat is a normal outcome of a save, so it leaves no error row.
        QCOMPARE(fx::errors("BIEResults", "Save"), 0);
    }

    void twoRecordsOfOneCodeInOneCall()
    {
        // Both CHR records travel in one list, so the second must see the row the first wrote
        // earlier in the same call: 4.1 becomes the result and 4.2 the repeat. The NA record shows
        // that the list is carried on after a repeat.
        tst_biesave::save("Bio", {tst_biesave::record("501", "CHR", "4.1"), tst_biesave::record("501", "CHR", "4.2"), tst_biesave::record("501", "NA", "140")});
        QCOMPARE(db::scalar(0, "SELECT Result FROM BioResults WHERE Code = 'CHR'").toString(), "4.1");
        QCOMPARE(db::scalar(0, "SELECT Result FROM BioRepeats WHERE Code = 'CHR'").toString(), "4.2");
        QCOMPARE(tst_biesave::rowsOf("BioResults", 501, "NA"), 1);
    }

    // What a stored row holds.
    void storedColumns_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("rundate");
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<qint64>("storedSample");
        QTest::addColumn<QDateTime>("storedRunDate");
        QTest::addColumn<QDateTime>("storedRunTime");
        const QDateTime day(QDate(2009, 3, 5), QTime(0, 0));
        // With no run date, the day is taken from the run time: 05/03/2009 14:20 gives 5 March
        // 2009 at midnight. The day comes before the month.
        QTest::newRow("run date from the run time") << "502" << "" << "05/03/2009 14:20" << qint64(502) << day
                                                    << QDateTime(QDate(2009, 3, 5), QTime(14, 20));
        // The seconds are cut off, not rounded: 14:20:45 is stored as 14:20, where rounding would
        // give 14:21.
        QTest::newRow("seconds are not kept") << "502" << "05/03/2009" << "05/03/2009 14:20:45" << qint64(502) << day
                                              << QDateTime(QDate(2009, 3, 5), QTime(14, 20));
        // A run time of blanks counts as none and is stored as null. The run date here also shows
        // that a month may be written by its name.
        QTest::newRow("no run time") << "502" << "05/Mar/2009" << "  " << qint64(502) << day << QDateTime();
        QTest::newRow("leading zeros") << "00123" << "05/03/2009" << "" << qint64(123) << day << QDateTime();
    }
    void storedColumns()
    {
        QFETCH(QString, sample);
        QFETCH(QString, rundate);
        QFETCH(QString, runtime);
        QFETCH(qint64, storedSample);
        QFETCH(QDateTime, storedRunDate);
        QFETCH(QDateTime, storedRunTime);
        auto r = tst_biesave::record(sample, "PSAR", "0.25");
        r->Rundate = rundate;
        r->RunTime = runtime;
        // A true flag may be held as -1 in a record; the column must hold 1, as checked below.
        r->Valid = -1;
        r->Printed = 0;
        tst_biesave::save("Bio", {r});
        const auto rs = db::rows(0, "SELECT * FROM BioResults");
        // A failed comparison leaves the test here, so the reads of the first row below never meet
        // an empty list.
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["SampleID"].toLongLong(), storedSample);
        QCOMPARE(rs[0]["RunDate"].toDateTime(), storedRunDate);
        QCOMPARE(rs[0]["RunTime"].toDateTime(), storedRunTime);
        // An invalid expected time stands for a null column. This is checked on its own because
        // the comparison above does not show whether the column itself was null.
        QCOMPARE(rs[0]["RunTime"].isNull(), !storedRunTime.isValid());
        QCOMPARE(rs[0]["Valid"].toInt(), 1);
        QCOMPARE(rs[0]["Printed"].toInt(), 0);
        QCOMPARE(rs[0]["Faxed"].toInt(), 0);
        QCOMPARE(rs[0]["Units"].toString(), "mmol/L");
        QCOMPARE(rs[0]["SampleType"].toString(), "S");
        QCOMPARE(rs[0]["Analyser"].toString(), "Calc");
        // Not written: no operator, no frozen range, not released.
        QVERIFY(rs[0]["Operator"].isNull());
        QVERIFY(rs[0]["DefIndex"].isNull());
        QCOMPARE(rs[0]["HealthLink"].toInt(), 0);
    }

    // The night the clocks go forward (Europe/Dublin, 29 March 2026) has no
    // 01:00 to 01:59: a run time typed in that hour is refused as an impossible
    // date is, never stored as no run time; either side of it is stored.
    void aRunTimeTheClockSkipsIsRefused_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("stored");
        QTest::newRow("the skipped hour") << "29/03/2026 01:30" << false;
        QTest::newRow("the skipped hour's first minute") << "29/03/2026 01:00" << false;
        QTest::newRow("the last minute before the change") << "29/03/2026 00:59" << true;
        QTest::newRow("the first minute after it") << "29/03/2026 02:00" << true;
        QTest::newRow("the autumn's hour that comes twice") << "25/10/2026 01:30" << true;
    }
    void aRunTimeTheClockSkipsIsRefused()
    {
        // Asks Qt whether 01:30 exists on that night in the local time zone. Where it does, there
        // is no gap to refuse, and the rows expecting a refusal would fail.
        if (QDateTime(QDate(2026, 3, 29), QTime(1, 30)).isValid())
            QSKIP("The workstation's clock skips no hour that night (TZ=Europe/Dublin, as test.sh sets it)");
        QFETCH(QString, runtime);
        QFETCH(bool, stored);
        auto r = tst_biesave::record("504", "NA", "140");
        // Without a run date the day comes from the run time, so the fixed 2024 date of the helper
        // cannot contradict the 2026 times.
        r->Rundate.clear();
        r->RunTime = runtime;
        QCOMPARE(tst_biesave::save("Bio", {r}), stored);
        const auto rs = db::rows(0, "SELECT RunTime FROM BioResults WHERE SampleID = 504");
        QCOMPARE(rs.size(), stored ? 1 : 0);
        if (stored) {
            // The expected time is read by qv::CDate from the same text, so for the autumn hour
            // that comes twice the test does not choose by itself which 01:30 is meant.
            QCOMPARE(rs[0]["RunTime"].toDateTime(), qv::CDate(runtime));
            return;
        }
        // The logged text must hold the typed run time followed by "does not exist", which tells
        // this refusal from a save that failed for another reason.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'BIEResults' AND ErrorDescription LIKE ?",
                           {QString(QStringLiteral("%") + runtime + QStringLiteral(" does not exist%"))}),
                 1);
    }

    // An outside program's row in the skipped hour is read as the first
    // minute after it, so the result keeps a run time.
    void anOutsideRunTimeInTheSkippedHourReadsAsTheHourAfter()
    {
        if (QDateTime(QDate(2026, 3, 29), QTime(1, 30)).isValid())
            QSKIP("The workstation's clock skips no hour that night (TZ=Europe/Dublin, as test.sh sets it)");
        fx::demographics(505, QDate(1970, 1, 1), "F", QDate(2026, 3, 29));
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135.0, 145.0, 135.0, 145.0});
        // The row is written by plain SQL because BIEResults::Save refuses such a time. The times
        // are bound as text, since a QDateTime for a local time that does not exist would be
        // invalid.
        db::exec(0, "INSERT INTO BioResults (SampleID, Code, Result, SampleType, RunDate, RunTime) "
                    "VALUES (505, 'NA', '140', 'S', ?, ?)",
                 {QStringLiteral("2026-03-29 00:00:00"), QStringLiteral("2026-03-29 01:30:00")});
        const auto loaded = qv::BIEResults::Load(QStringLiteral("Bio"), QStringLiteral("505"), QStringLiteral("Results"), 0, 0);
        QVERIFY(loaded);
        // The reading moves to 02:00, the first minute that exists, and not by a full hour to
        // 02:30.
        QCOMPARE(loaded->Item(1)->RunTime, QStringLiteral("29/03/2026 02:00"));
    }

    // One save is all or nothing: a record that cannot be stored, or one the
    // database refuses, leaves none of the list stored and the requests in place.
    void aFailedRecordLeavesNoneStored_data()
    {
        QTest::addColumn<bool>("refusedByTheDatabase");
        QTest::newRow("a run time that is not a time") << false;
        QTest::newRow("the third row refused by the database") << true;
    }
    void aFailedRecordLeavesNoneStored()
    {
        QFETCH(bool, refusedByTheDatabase);
        // The request for A would go if the first record's work were kept, so its survival shows
        // that the removal of requests is undone together with the rows.
        db::insert(db::Cnxn(0), "BioRequests", {{"SampleID", 503}, {"Code", "A"}});
        auto third = tst_biesave::record("503", "C", "1");
        // Optional, so that the refusal is set up only for the row that needs it and can be ended
        // before the test does.
        std::optional<RefuseWrites> refuse;
        // Only code C is refused, so A and B are accepted first and there are two written rows to
        // undo.
        if (refusedByTheDatabase)
            refuse.emplace(QStringLiteral("BioResults"), QStringLiteral("INSERT"), QStringLiteral("new.Code = 'C'"));
        else
            third->RunTime = "not a time";
        QVERIFY(!tst_biesave::save("Bio", {tst_biesave::record("503", "A", "1"), tst_biesave::record("503", "B", "1"), third}));
        // The refusal is lifted here because the last save of this test stores a C record and must
        // succeed.
        refuse.reset();
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioResults"), 0);
        QCOMPARE(tst_biesave::rowsOf("BioRequests", 503, "A"), 1);
        // One error row for the whole save, not one for each record, and it outlives the undone
        // transaction.
        QCOMPARE(fx::errors("BIEResults", "Save"), 1);

        qv::BIEResults none;
        // A department without chemistry tables is refused even when the list is empty, and that
        // is logged as a second error.
        QVERIFY(!qv::BIEResults::Save("Haem", none));
        QCOMPARE(fx::errors("BIEResults", "Save"), 2);
        // A plain record saves straight after the failures, so they left nothing open that would
        // block the next save.
        QVERIFY(tst_biesave::save("Bio", {tst_biesave::record("503", "C", "1")}));
    }

    // Another workstation is storing the first result of the code (its row is
    // written, its transaction still open) when this one stores another: this one
    // waits, and its result becomes the repeat instead of a second result row.
    void anotherWorkstationStoringTheSameCode()
    {
        bool saved = false;
        QVERIFY(qvtest::whileAnotherHolds(
            [](db::Connection& c) {
                // The hold is taken with the code in small letters and the save below uses
                // capitals, so the test also covers codes that differ only in case.
                qv::results::holdResultCode(c, qv::results::Chemistry::Bio, 510, "crea");
                db::insert(c, "BioResults", {{"SampleID", 510}, {"Code", "CREA"}, {"Result", "71"}});
            },
            [&] { saved = tst_biesave::save("Bio", {tst_biesave::record("510", "CREA", "72")}); }));
        QVERIFY(saved);
        QCOMPARE(tst_biesave::rowsOf("BioResults", 510, "CREA"), 1);
        // The other workstation came first, so its 71 stays the result and the 72 that waited is
        // the repeat.
        QCOMPARE(db::scalar(0, "SELECT Result FROM BioResults WHERE SampleID = 510").toString(), "71");
        QCOMPARE(db::scalar(0, "SELECT Result FROM BioRepeats WHERE SampleID = 510").toString(), "72");
    }

    // A sample number the load would refuse is refused by the save too, and
    // nothing of the list is stored (it was stored as sample 0, 12 or a cut number).
    void aSampleNumberTheLoadRefusesIsNotStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "abc";
        QTest::newRow("negative") << "-5";
        // A reading that stops at the first letter would take this as sample 12.
        QTest::newRow("digits then letters") << "12abc";
        // Too large for a 64-bit sample number, so it must be refused and not cut to fit.
        QTest::newRow("twenty-four digits") << "123456789012345678901234";
        QTest::newRow("empty") << "";
    }
    void aSampleNumberTheLoadRefusesIsNotStored()
    {
        QFETCH(QString, typed);
        QVERIFY(!qv::BIEResults::Load("Bio", typed, "Results", 0, 0, 0, QString(), QString()));
        // The first record is good and the second is not, so an empty table afterwards shows that
        // sample 520 was held back too.
        QVERIFY(!tst_biesave::save("Bio", {tst_biesave::record("520", "NA", "140"), tst_biesave::record(typed, "K", "4.1")}));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioResults"), 0);
        QCOMPARE(fx::errors("BIEResults", "Save"), 1);
        QVERIFY(db::exists(0, "SELECT 1 FROM ErrorLog WHERE ErrorDescription LIKE ?",
                           {db::likeContains(qv::results::NotASampleNumber(typed))}));
    }

    // Another workstation holds the results table and stops answering: the save
    // fails after one wait, not a second one for its error row (kept on this
    // workstation and written to ErrorLog once the database takes writes again).
    void aFrozenHolderFailsTheSaveWithinOneWait()
    {
        // A file left by an earlier run would be written to ErrorLog below and spoil the count of
        // one.
        QFile::remove(qv::KeptErrorsFile());
        db::Connection holder;
        QVERIFY(qvtest::openSecond(holder));
        db::exec(holder, "BEGIN");
        // In SQLite one uncommitted write locks the whole database against other writers. The
        // other engine locks by row, so there the table itself is locked in a mode that still lets
        // others read.
        if (qvtest::engine() == db::Engine::SQLite)
            db::exec(holder, "INSERT INTO BioResults (SampleID, Code, Result) VALUES (530, 'HELD', '1')");
        else
            db::exec(holder, "LOCK TABLE BioResults IN EXCLUSIVE MODE");
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!tst_biesave::save("Bio", {tst_biesave::record("531", "NA", "140")}));
        // Read before the holder lets go, so the figure covers the save alone.
        const qint64 ms = waited.elapsed();
        // The holder must let go before the checks: its HELD row would not be gone otherwise, and
        // WriteKeptErrors could not write the error row.
        db::exec(holder, "ROLLBACK");
        holder.close();
        QVERIFY2(ms < 15000, qPrintable(QStringLiteral("the save waited %1 ms").arg(ms)));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioResults"), 0);
        // Moves the error kept on this workstation into ErrorLog, after which the file must be
        // gone.
        qv::WriteKeptErrors();
        QCOMPARE(fx::errors("BIEResults", "Save"), 1);
        QVERIFY(!QFile::exists(qv::KeptErrorsFile()));
    }

    // Positions count from 1. Item answers a position outside the list with null, while RemoveItem
    // leaves the list as it is and logs an error.
    void collectionPositions()
    {
        qv::BIEResults list;
        QCOMPARE(list.Count(), 0);
        list.Clear();
        QVERIFY(!list.Item(1));
        auto a = list.Add(tst_biesave::record("1", "A", "1"));
        auto b = list.Add(tst_biesave::record("1", "B", "1"));
        auto c = list.Add(tst_biesave::record("1", "C", "1"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(1), a);
        QCOMPARE(list(3), c);
        // Outside the list: nothing, and nothing logged.
        QVERIFY(!list.Item(0));
        QVERIFY(!list.Item(4));
        QCOMPARE(fx::errors("BIEResults", "Item"), 0);
        // Records are shared, not copied.
        a->Result = "2";
        QCOMPARE(list.Item(1)->Result, "2");

        // Removal closes the gap: with A, B and C in the list, taking out 2 moves C from position
        // 3 to 2.
        list.RemoveItem(2);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Item(2), c);
        // Two records are left, so position 5 does not exist: the count stays at 2 and one error
        // is logged.
        list.RemoveItem(5);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(fx::errors("BIEResults", "RemoveItem"), 1);

        QStringList codes;
        for (const qv::BIEResultPtr& r : list)
            codes.append(r->Code);
        QCOMPARE(codes, QStringList({"A", "C"}));

        list.Clear();
        QCOMPARE(list.Count(), 0);
        QVERIFY(!list.Item(1));
        QCOMPARE(b->Code, "B"); // still alive where it is held
    }
};

QV_TEST(TestBIESave)
#include "tst_biesave.moc"
