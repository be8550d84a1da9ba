// Coagulation result records: loading with the definition of the patient's age
// band (each result once), repeats, storing rows identified by sample, code and units.
#include "ResultFixtures.h"
#include "db/StatementCount.h"
#include "results/CoagEntry.h"
#include "results/CoagResults.h"
#include "results/RepeatViewers.h"
#include "support/TestSupport.h"
#include <QTest>

namespace {

namespace tst_coagresults {
// Ages are built as Run.addDays(-n), so a patient's age in days at the run is exactly n and the
// band edges can be hit to the day.
const QDate Run(2024, 3, 5);
} // namespace tst_coagresults

// Inserts one age band of one test, so a test with several bands needs several calls with the same
// code. The reference ranges are the same in every band, which leaves the delta limit as the mark
// of the band that was used. The last three parameters are QVariant so that a test can store NULL
// in them.
void coagDefinition(const QString& code, const QString& name, int from, int to, int priority, const QVariant& deltaLimit,
                    const QVariant& checkTime = 1, const QVariant& doDelta = 1)
{
    db::insert(db::Cnxn(0), "CoagTestDefinitions",
               {{"Code", code},
                {"TestName", name},
                {"Units", "secs"},
                {"DP", 1},
                {"InUse", 1},
                {"AgeFromDays", from},
                {"AgeToDays", to},
                {"MaleLow", 11},
                {"MaleHigh", 14},
                {"FemaleLow", 11},
                {"FemaleHigh", 14},
                {"PlausibleLow", 0},
                {"PlausibleHigh", 999},
                {"PrintPriority", priority},
                {"CheckTime", checkTime},
                {"DoDelta", doDelta},
                {"DeltaLimit", deltaLimit}});
}

// PT in three age bands (the delta limit tells which band was joined), APTT in one.
void definitions()
{
    // The bands adjoin without gap or overlap, and both ends belong to the band: day 28 gives 1.0,
    // day 29 gives 2.0. An age of 9000 days falls in the third band and gives 3.0.
    coagDefinition("1", "PT", 0, 28, 1, 1.0);
    coagDefinition("1", "PT", 29, 6574, 1, 2.0);
    coagDefinition("1", "PT", 6575, 43830, 1, 3.0);
    coagDefinition("2", "APTT", 0, 43830, 2, 9.0);
}

// Writes the row straight into the table, past the checks in Save, so tests can set up rows that
// Save would not store, such as a test name in Code. The table is a parameter because CoagResults
// and CoagRepeats take the same columns.
void coagRow(const QString& table, qint64 sample, const QString& code, const QString& value, const QVariant& units = "secs",
             const QVariant& valid = 0, const QVariant& printed = 0)
{
    db::insert(db::Cnxn(0), table,
               {{"SampleID", sample},
                {"Code", code},
                {"Result", value},
                {"Units", units},
                {"RunDate", tst_coagresults::Run},
                {"RunTime", QDateTime(tst_coagresults::Run, QTime(9, 41, 12))},
                {"Analyser", "ACL"},
                {"Valid", valid},
                {"Printed", printed}});
}

namespace tst_coagresults {
// Builds a record in memory with its dates as day/month/year text, the form in which Save takes
// them. The time has no seconds, so a saved RunTime comes back as 09:41:00.
qv::CoagResultPtr record(const QString& sample, const QString& code, const QString& value, const QString& units = "secs")
{
    auto r = std::make_shared<qv::CoagResult>();
    r->SampleID = sample;
    r->Code = code;
    r->Result = value;
    r->Units = units;
    r->Rundate = "05/03/2024";
    r->RunTime = "05/03/2024 09:41";
    return r;
}

// The text returned by Save is dropped here, so tests that use this helper judge the outcome from
// the tables. A test of refusals has to call Save itself.
void save(std::initializer_list<qv::CoagResultPtr> records)
{
    qv::CoagResults list;
    for (const auto& r : records)
        list.Add(r);
    qv::CoagResults::Save(list);
}
} // namespace tst_coagresults

// Joins the codes in list order, so one comparison checks which results are present, that none is
// doubled, and their order. A missing list and an empty one both give "", so tests that care about
// the difference check the optional itself.
QString codes(const std::optional<qv::CoagResults>& list)
{
    QStringList c;
    if (list)
        for (const qv::CoagResultPtr& r : *list)
            c.append(r->Code);
    return c.join(',');
}

} // namespace

class TestCoagResults : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. The tests
    // depend on it: rows of one data table insert the same sample number again, and whole tables
    // and logged errors are counted from zero.
    void init() { qvtest::clean(); }

    // A test with several age bands shows its result once, with the band of the patient's age.
    void eachResultOnceWithTheBandOfTheAge_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("run");
        QTest::addColumn<QDate>("sampleDate");
        QTest::addColumn<double>("deltaLimit");
        QTest::newRow("adult") << true << tst_coagresults::Run.addDays(-9000) << tst_coagresults::Run << QDate() << 3.0;
        QTest::newRow("child") << true << tst_coagresults::Run.addDays(-400) << tst_coagresults::Run << QDate() << 2.0;
        // Age 0 is the lower end of the first band, so the band must include its first day.
        QTest::newRow("run on the day of birth") << true << tst_coagresults::Run << tst_coagresults::Run << QDate() << 1.0;
        QTest::newRow("28 days") << true << tst_coagresults::Run.addDays(-28) << tst_coagresults::Run << QDate() << 1.0;
        QTest::newRow("29 days") << true << tst_coagresults::Run.addDays(-29) << tst_coagresults::Run << QDate() << 2.0;
        // With no run date the age is taken at the sample date: 400 days, which lies in 29 to 6574
        // and gives 2.0.
        QTest::newRow("no run date: the sample date") << true << tst_coagresults::Run.addDays(-400) << QDate() << tst_coagresults::Run << 2.0;
        // Without a date of birth there is no age to compare, and the adult band is expected. The
        // next row expects the same when the sample has no demographics at all.
        QTest::newRow("no date of birth") << true << QDate() << tst_coagresults::Run << QDate() << 3.0;
        QTest::newRow("no demographics") << false << QDate() << QDate() << QDate() << 3.0;
        // The age comes to -5 days, below every AgeFromDays, so a plain range match would find no
        // band.
        QTest::newRow("born after the run: youngest band") << true << tst_coagresults::Run.addDays(5) << tst_coagresults::Run << QDate() << 1.0;
    }
    void eachResultOnceWithTheBandOfTheAge()
    {
        QFETCH(bool, row);
        QFETCH(QDate, dob);
        QFETCH(QDate, run);
        QFETCH(QDate, sampleDate);
        QFETCH(double, deltaLimit);
        definitions();
        if (row)
            fx::demographics(600, dob, "M", run, sampleDate);
        // The rows go in against their print priority (APTT is 2, PT is 1), so "1,2" below shows
        // that Load sorts. It also shows that the three PT bands did not turn one result into
        // three.
        coagRow("CoagResults", 600, "2", "31.0");
        coagRow("CoagResults", 600, "1", "12.5");
        const auto list = qv::CoagResults::Load("600", 0, 0, "False", 0);
        QVERIFY(list);
        QCOMPARE(codes(list), "1,2");
        QCOMPARE(list->Item(1)->DeltaLimit, deltaLimit);
        // APTT has a single band from 0 to 43830, so its limit stays 9.0 whatever the patient's
        // age, even in the rows where no age can be worked out.
        QCOMPARE(list->Item(2)->DeltaLimit, 9.0);
        QCOMPARE(fx::errors("CoagResults", "Load"), 0);
    }

    void definitionsByCodeOrName()
    {
        definitions();
        // Priority 0 puts this test ahead of PT, so the expected order starts with code 4 although
        // its result is inserted third.
        coagDefinition("4", "Fibrinogen", 0, 43830, 0, 5.0);
        fx::demographics(601, tst_coagresults::Run.addDays(-9000), "F", tst_coagresults::Run);
        coagRow("CoagResults", 601, "APTT", "31.0"); // an old row holding the test name
        coagRow("CoagResults", 601, "1", "12.5");
        coagRow("CoagResults", 601, "4", "3.1");
        coagRow("CoagResults", 601, "99", "1.0");    // no definition: still a stored result, listed last
        const auto list = qv::CoagResults::Load("601", 0, 0, "True", 0);
        QCOMPARE(codes(list), "4,1,APTT,99");
        // The row holding "APTT" takes the limit of the definition with code 2, while its own Code
        // stays as stored.
        QCOMPARE(list->Item(3)->DeltaLimit, 9.0);
        QVERIFY(list->Item(3)->Defined);
        QVERIFY(!list->Item(4)->Defined);
        // DoDelta is set in every definition of this test, so false here shows that an undefined
        // result takes nothing from the definitions of the others.
        QVERIFY(!list->Item(4)->DoDelta);
        QCOMPARE(list->Item(4)->Result, "1.0");
    }

    // A result whose code or old test name is stored in another case than
    // its definition's is still a defined test, with its band.
    void aResultFindsItsDefinitionWhateverTheCase()
    {
        definitions();
        fx::demographics(602, tst_coagresults::Run.addDays(-9000), "F", tst_coagresults::Run);
        coagRow("CoagResults", 602, "aptt", "31.0");
        const auto list = qv::CoagResults::Load("602", 0, 0, "True", 0);
        // The match ignores case, but the record keeps the code as it was stored and does not take
        // the definition's spelling.
        QCOMPARE(codes(list), "aptt");
        QVERIFY(list->Item(1)->Defined);
        QCOMPARE(list->Item(1)->DeltaLimit, 9.0);
    }

    // The definitions are read for the sample's results together: a full screen
    // of tests costs the statements of one, and each still takes its own band.
    void definitionsReadOnceWhateverTheResults()
    {
        // Returns the number of statements one Load ran together with the list it gave. The count
        // is a difference between two readings, so statements counted earlier do not matter, and
        // counting is on only around the Load.
        const auto statementsOf = [](const QString& sample) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const auto list = qv::CoagResults::Load(sample, 0, 0, "False", 0);
            db::countStatements(false);
            return std::pair{db::statementCount().statements - before, list};
        };
        // The limit tells both the test and the band: test 7 gives 7 for a child and 107 for an
        // adult.
        for (int t = 1; t <= 12; ++t) {
            coagDefinition(QString::number(t), QStringLiteral("Test %1").arg(t), 0, 6574, t, t);
            coagDefinition(QString::number(t), QStringLiteral("Test %1").arg(t), 6575, 43830, t, 100 + t);
        }
        fx::demographics(610, tst_coagresults::Run.addDays(-400), "M", tst_coagresults::Run);
        fx::demographics(611, tst_coagresults::Run.addDays(-9000), "F", tst_coagresults::Run);
        coagRow("CoagResults", 610, "1", "12.5");
        // Inserted from 12 down to 1, so the order checked at the end must come from the print
        // priority and not from insertion.
        for (int t = 12; t >= 1; --t)
            coagRow("CoagResults", 611, QString::number(t), "1.0");
        coagRow("CoagResults", 611, "Test 3", "2.0"); // an old row holding the test name
        const auto [one, child] = statementsOf("610");
        const auto [all, adult] = statementsOf("611");
        // Sample 611 has thirteen results and sample 610 has one. A lookup made per result would
        // make the first count larger.
        QCOMPARE(all, one);
        QVERIFY(child && adult);
        QCOMPARE(child->Item(1)->DeltaLimit, 1.0);
        QCOMPARE(adult->Count(), 13);
        // Removing "Test " turns the old row's "Test 3" into 3 and leaves plain codes as they are,
        // so both rows of test 3 must show 103. The removal works on a copy, so the record keeps
        // its code.
        for (const qv::CoagResultPtr& r : *adult)
            QCOMPARE(r->DeltaLimit, 100.0 + QString(r->Code).remove("Test ").toInt());
        // "3" and "Test 3" share one definition and so one priority; they take positions 3 and 4,
        // with the plain code first.
        QCOMPARE(adult->Item(4)->Code, "Test 3");
    }

    // The outstanding requests and the repeats name their tests from one read
    // of the definitions, however many they list: the name of the definition
    // by its code, the code itself where none is defined; a repeat of a test no
    // longer in use is not offered.
    void listsNameTheirTestsInOneRead_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("outstanding requests") << "requests";
        QTest::newRow("repeats") << "repeats";
    }
    void listsNameTheirTestsInOneRead()
    {
        QFETCH(QString, list);
        for (int t = 1; t <= 6; ++t)
            coagDefinition(QString::number(t), QStringLiteral("Test %1").arg(t), 0, 43830, t, 1.0);
        // Only code 6 is taken out of use. The requests still name it "Test 6", while the repeats
        // leave it out.
        db::exec(0, "UPDATE CoagTestDefinitions SET InUse = 0 WHERE Code = '6'");
        const auto add = [&](qint64 sample, const QString& code) {
            if (list == "requests")
                db::insert(db::Cnxn(0), "CoagRequests", {{"SampleID", sample}, {"Code", code}});
            else
                coagRow("CoagRepeats", sample, code, "1.0");
        };
        // Counts the statements used to fetch the list and name its tests, and hands the count
        // back through the second parameter. The names are sorted so that the comparison does not
        // depend on the order of the list.
        const auto names = [&](qint64 sample, qint64& statements) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            QStringList out;
            if (list == "requests")
                for (const qv::CoagRequest& r : qv::OutstandingCoag(sample))
                    out << r.name;
            else
                for (const qv::RepeatRow& r : qv::CoagRepeatRows(sample, false))
                    out << r.test;
            db::countStatements(false);
            statements = db::statementCount().statements - before;
            out.sort();
            return out;
        };
        add(620, "1");
        // Code 77 has no definition. The requests show it as "77", which sorts before the names
        // because digits come before letters. The repeats show neither 6 nor 77, so five of the
        // seven rows remain.
        for (const char* code : {"1", "2", "3", "4", "5", "6", "77"})
            add(621, QString::fromLatin1(code));
        qint64 one = 0, many = 0;
        QCOMPARE(names(620, one), QStringList{"Test 1"});
        const QStringList all = names(621, many);
        QCOMPARE(many, one);
        if (list == "requests")
            QCOMPARE(all, (QStringList{"77", "Test 1", "Test 2", "Test 3", "Test 4", "Test 5", "Test 6"}));
        else
            QCOMPARE(all, (QStringList{"Test 1", "Test 2", "Test 3", "Test 4", "Test 5"}));
    }

    void fieldsOfALoadedRecord()
    {
        // Delta limit, check time and delta flag are all NULL here. The checks below fix what they
        // load as: 9999.0, 1 and false.
        coagDefinition("3", "INR", 0, 43830, 1, db::nullDouble(), db::nullInt(), db::nullInt());
        coagRow("CoagResults", 602, "3", "2.4", "", 1, 1);
        // The row was inserted with empty units, so this update is what makes them NULL. The
        // record must then hold an empty text.
        db::exec(0, "UPDATE CoagResults SET Units = NULL");
        const auto list = qv::CoagResults::Load("602", 0, 0, "False", 0);
        QVERIFY(list);
        // The reference points into a record held by the list, so the list has to stay alive as
        // long as r is used.
        const qv::CoagResult& r = *list->Item(1);
        QCOMPARE(r.SampleID, "602");
        QCOMPARE(r.Result, "2.4");
        QCOMPARE(r.Units, "");
        QCOMPARE(r.Analyser, "ACL");
        QCOMPARE(r.Rundate, "05/03/2024");
        // The stored time is 09:41:12; the loaded text stops at the minute.
        QCOMPARE(r.RunTime, "05/03/2024 09:41");
        QVERIFY(r.Valid);
        QVERIFY(r.Printed);
        QVERIFY(!r.DoDelta);
        QCOMPARE(r.DeltaLimit, 9999.0);
        QCOMPARE(r.CheckTime, 1);
    }

    void filters_data()
    {
        QTest::addColumn<int>("valid");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QString>("expected");
        // The three results are code 1 valid and printed, code 2 valid but not printed, and code 4
        // neither. In both filters 0 sets no condition and 2 asks for the flag to be off, so the
        // pair 1 and 2 leaves only code 2.
        QTest::newRow("everything") << 0 << 0 << "1,2,4";
        QTest::newRow("valid") << 1 << 0 << "1,2";
        QTest::newRow("valid, not printed") << 1 << 2 << "2";
        QTest::newRow("not valid") << 2 << 0 << "4";
        // No row is both not valid and printed, so applying both conditions would give nothing.
        // The full list shows that this pair sets no filter at all.
        QTest::newRow("any other pair: everything") << 2 << 1 << "1,2,4";
    }
    void filters()
    {
        QFETCH(int, valid);
        QFETCH(int, printed);
        QFETCH(QString, expected);
        definitions();
        coagDefinition("4", "Fibrinogen", 0, 43830, 3, 5.0);
        coagRow("CoagResults", 603, "1", "12", "secs", 1, 1);
        coagRow("CoagResults", 603, "2", "30", "secs", 1, 0);
        coagRow("CoagResults", 603, "4", "3", "secs", 0, 0);
        QCOMPARE(codes(qv::CoagResults::Load("603", valid, printed, "False", 0)), expected);
    }

    void nothingToLoad()
    {
        definitions();
        // A sample without rows gives an empty optional and not a list of length zero, so callers
        // must test it before use. An empty sample number behaves the same, and neither case logs
        // an error.
        QVERIFY(!qv::CoagResults::Load("604", 0, 0, "False", 0));
        QVERIFY(!qv::CoagResults::Load("", 0, 0, "False", 0));
        QVERIFY(!qv::CoagResults::LoadRepeats("604", 0, 0, "False"));
        // A result of a code without a definition is loaded all the same.
        coagRow("CoagResults", 604, "77", "1");
        QCOMPARE(codes(qv::CoagResults::Load("604", 0, 0, "False", 0)), "77");
        QCOMPARE(fx::errors("CoagResults", "Load"), 0);
    }

    void repeats()
    {
        // No definitions are inserted in this test: repeats load without them. Both rows have the
        // same sample and code, and both must be listed.
        coagRow("CoagRepeats", 605, "1", "12.9", db::nullText());
        coagRow("CoagRepeats", 605, "1", "13.1", "secs", 1, 0);
        const auto all = qv::CoagResults::LoadRepeats("605", 0, 0, "False");
        QVERIFY(all);
        QCOMPARE(all->Count(), 2);
        const qv::CoagResult& noUnits = *all->Item(1);
        QCOMPARE(noUnits.Units, "");
        QCOMPARE(noUnits.Result, "12.9");
        QCOMPARE(noUnits.Rundate, "05/03/2024");
        // coagRow stored a run time and an analyser in the repeat row too, yet the loaded record
        // has both blank. Code that needs them cannot take them from LoadRepeats.
        QCOMPARE(noUnits.RunTime, "");
        QCOMPARE(noUnits.Analyser, "");
        const auto valid = qv::CoagResults::LoadRepeats("605", 1, 0, "False");
        QVERIFY(valid);
        QCOMPARE(valid->Count(), 1);
        QCOMPARE(valid->Item(1)->Result, "13.1");
    }

    // Rows are identified by sample, code and units; only numeric codes are stored.
    void saveStoresByCodeAndUnits()
    {
        // The three requests differ in units or in the form of the code, so each save below shows
        // exactly which of them it clears.
        db::insert(db::Cnxn(0), "CoagRequests", {{"SampleID", 606}, {"Code", "1"}, {"Units", "secs"}});
        db::insert(db::Cnxn(0), "CoagRequests", {{"SampleID", 606}, {"Code", "1"}, {"Units", "R"}});
        db::insert(db::Cnxn(0), "CoagRequests", {{"SampleID", 606}, {"Code", "PT"}, {"Units", "secs"}});

        // The first save stores the result and removes only the request with the same code and
        // units, leaving two of the three.
        tst_coagresults::save({tst_coagresults::record("606", "1", "12.345")});
        QCOMPARE(db::scalar(0, "SELECT Result FROM CoagResults").toString(), "12.345");
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagRequests WHERE Code = '1' AND Units = 'secs'"), 0);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagRequests"), 2);

        // Three outcomes in one list: "13" meets a stored row with the same code and units and
        // goes to CoagRepeats; "1.1" has other units and becomes a second result; the record coded
        // "PT" is passed over and its request stays.
        tst_coagresults::save({tst_coagresults::record("606", "1", "13"), tst_coagresults::record("606", "1", "1.1", "R"), tst_coagresults::record("606", "PT", "12")});
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagResults"), 2);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagResults WHERE Units = 'R'"), 1);
        QCOMPARE(db::scalar(0, "SELECT Result FROM CoagRepeats").toString(), "13");
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagRequests"), 1); // the test-name record stored nothing
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagRequests WHERE Code = 'PT'"), 1);
    }

    // A result or code is stored whole or refused, never cut to another value;
    // one refused record stores nothing of the list.
    void saveStoresWholeOrRefuses_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("storedCode");   // "" refused
        QTest::addColumn<QString>("storedResult");
        // A result may have up to six characters and a code up to four. "12.345" has six and is
        // stored, "1.23456" has seven and is refused; the decimal point counts.
        QTest::newRow("number longer than six characters is refused") << "1" << "12.3456789" << "" << "";
        QTest::newRow("a decimal of seven characters is refused") << "1" << "1.23456" << "" << "";
        QTest::newRow("text longer than six is refused") << "1" << "Clotted sample" << "" << "";
        QTest::newRow("five-digit code is refused") << "12345" << "1" << "" << "";
        QTest::newRow("six characters are stored") << "1" << "12.345" << "1" << "12.345";
        // Text that reads as a number loses its trailing zeros, so "12.50" is stored as "12.5".
        // Text such as ">120" in the next row is kept as it is.
        QTest::newRow("a number in its shortest form") << "1" << "12.50" << "1" << "12.5";
        QTest::newRow("sign") << "1" << ">120" << "1" << ">120";
        QTest::newRow("four-digit code") << "1234" << "1" << "1234" << "1";
    }
    void saveStoresWholeOrRefuses()
    {
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(QString, storedCode);
        QFETCH(QString, storedResult);
        // The leading zero is deliberate: the sample is stored as a number, so "0607" must come
        // back as 607.
        auto r = tst_coagresults::record("0607", code, result);
        r->Valid = true;
        qv::CoagResults list;
        // This valid record stands first in the list. If Save wrote records one by one before
        // checking them all, it would be left in the table and the count of 0 after a refusal
        // would fail.
        list.Add(tst_coagresults::record("0607", "2", "30"));
        list.Add(r);
        const QString refusal = qv::CoagResults::Save(list);
        if (storedCode.isEmpty()) {
            // The message must quote the value that was refused. A code longer than four
            // characters picks the code, as with "12345"; otherwise it is the result, such as
            // "Clotted sample".
            QVERIFY(refusal.contains(code.size() > 4 ? code : result));
            QVERIFY(refusal.endsWith("nothing was stored."));
            QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagResults"), 0);
            return;
        }
        QCOMPARE(refusal, QString());
        const auto rs = db::rows(0, "SELECT * FROM CoagResults WHERE Code <> '2'");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["SampleID"].toLongLong(), 607);
        QCOMPARE(rs[0]["Code"].toString(), storedCode);
        QCOMPARE(rs[0]["Result"].toString(), storedResult);
        QCOMPARE(rs[0]["Valid"].toInt(), 1);
        QCOMPARE(rs[0]["Printed"].toInt(), 0);
        // RunDate is stored at midnight, and the time of day is kept only in RunTime.
        QCOMPARE(rs[0]["RunDate"].toDateTime(), QDateTime(tst_coagresults::Run, QTime(0, 0)));
        QCOMPARE(rs[0]["RunTime"].toDateTime(), QDateTime(tst_coagresults::Run, QTime(9, 41)));
    }

    void deleteAndPrinted()
    {
        coagRow("CoagResults", 608, "1", "12", "secs");
        coagRow("CoagResults", 608, "1", "1.1", "R");
        coagRow("CoagResults", 609, "1", "12", "secs");
        // The units are part of the key: the row of sample 608 with the same code in "secs" stays,
        // and so does sample 609.
        qv::CoagResults::DELETE("608", "1", "R");
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagResults"), 2);
        qv::CoagResults::LogAsPrinted(0, "608");
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagResults WHERE Printed = 1"), 1);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM CoagResults WHERE Printed = 1 AND SampleID = 608"), 1);
    }

    void positions()
    {
        qv::CoagResults list;
        // Add returns the shared pointer to the record, which lets the test compare identity later
        // and keep a record beyond the life of its place in the list.
        auto a = list.Add(tst_coagresults::record("1", "1", "12"));
        auto b = list.Add(tst_coagresults::record("1", "2", "30"));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Item(2), b);
        // Positions start at 1. Position 0 gives a null pointer and one logged error, so a caller
        // with an unchecked position must test the result.
        QVERIFY(!list.Item(0));
        QCOMPARE(fx::errors("CoagResults", "Item"), 1);
        // Removing the first record moves the second down, so b is now at position 1. Positions
        // noted before a Remove no longer hold after it.
        list.Remove(1);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list(1), b);
        // One record is left, so position 3 is out of range: the call logs an error and does not
        // throw.
        list.Remove(3);
        QCOMPARE(fx::errors("CoagResults", "Remove"), 1);
        list.Clear();
        QCOMPARE(list.Count(), 0);
        // The list has dropped this record, but a still shares ownership of it, so it stays valid.
        QCOMPARE(a->Code, "1");
    }
};

// The .moc file is included below because a class with Q_OBJECT is defined in this .cpp; the code
// moc generates needs the full class definition before it.
QV_TEST(TestCoagResults)
#include "tst_coagresults.moc"
