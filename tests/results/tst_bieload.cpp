// Loading chemistry results with their definitions for the patient's age band
// (a load writes nothing), and freezing the range that applies into the
// department's index table when the results are saved.
#include "ResultFixtures.h"
#include "definitions/AgeBands.h"
#include "definitions/NewTests.h"
#include "definitions/VersionedDefinitions.h"
#include "results/BIEResults.h"
#include "results/ResultSupport.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using fx::Band;

namespace {

namespace tst_bieload {
// Fixed run date, so that a birth date written as Run.addDays(-29) gives an age of exactly 29 days
// whenever the tests run. The expected texts 05/03/2024 further down depend on it.
const QDate Run(2024, 3, 5);
} // namespace tst_bieload

// Bands of code AGE: male low/high, female low/high. The first band is the day of birth alone.
void ageBands()
{
    // The bands meet without gap or overlap: day 0, days 1 to 28, 29 to 365, and from 366. No two
    // limits are equal, so one expected number tells both band and sex: 51 can come from nothing
    // but the female low of 29 to 365 days. A patient run on the day of birth counts as 1 day old,
    // so no test here expects the limits of the day 0 band.
    fx::definition("BioTestDefinitions", "AGE", {0, 0, 10, 20, 11, 21});
    fx::definition("BioTestDefinitions", "AGE", {1, 28, 30, 40, 31, 41});
    fx::definition("BioTestDefinitions", "AGE", {29, 365, 50, 60, 51, 61});
    fx::definition("BioTestDefinitions", "AGE", {366, 43830, 70, 80, 71, 81});
}

// Every field of every record, in list order.
QString describe(const std::optional<qv::BIEResults>& list)
{
    // A missing list gets a word of its own, because an empty list would join to an empty text.
    // The comparison in loadChecked() can thus tell a load that gave nothing from one that gave a
    // list without records.
    if (!list)
        return QStringLiteral("none");
    QStringList out;
    // The doubles go through QString::number with its default of six significant digits, so two
    // limits that differ further down, such as 123456.789 and 123456.8, give the same text here.
    // Tests that need more precision compare the fields themselves.
    for (const qv::BIEResultPtr& r : *list)
        out << QStringList{r->SampleID, r->Code, r->Result, r->Operator, r->Units, r->Rundate, r->RunTime, r->Flags,
                           r->SampleType, r->Analyser, r->UnitsText, r->SampleTypeText, QString::number(r->DefIndex),
                           QString::number(r->Low), QString::number(r->FlagLow), QString::number(r->PlausibleLow),
                           QString::number(r->High), QString::number(r->FlagHigh), QString::number(r->PlausibleHigh),
                           QString::number(r->Printformat), r->LongName, r->ShortName, QString::number(r->DoDelta),
                           QString::number(r->DeltaLimit), r->Comment, r->Pc, QString::number(r->Valid),
                           QString::number(r->Printed), QString::number(r->Printable), QString::number(r->PrnRR),
                           QString::number(r->CheckTime)}
                   .join(QLatin1Char('|'));
    return out.join(QLatin1Char('\n'));
}

// Loads of several samples together that gave other records than the one-sample load.
QStringList eachDiffers;

// The one-sample load, checked against the load of several samples at once.
std::optional<qv::BIEResults> loadChecked(const QString& dept, const QString& sample, const QString& word, int v, int p,
                                          const QString& cat)
{
    // This list is what the caller gets back. The second load below is made purely for comparison,
    // so each test that loads through this helper also covers LoadEach without code of its own.
    const std::optional<qv::BIEResults> one = qv::BIEResults::Load(dept, sample, word, v, p, 0, cat);
    // Text that is no sample number cannot be a key for LoadEach, which takes numbers, so the
    // comparison is skipped for it. Leading zeros do no harm: "00123" is looked up as 123.
    const std::optional<qint64> id = qv::results::sampleNumber(sample);
    if (id) {
        // The category travels with the sample in the pair, not as an argument for the whole call,
        // so samples of different categories can share one call.
        const QHash<qint64, qv::BIEResults> each = qv::BIEResults::LoadEach(dept, {{*id, cat}}, word, v, p, 0);
        // LoadEach leaves a sample with nothing to show out of the hash, where Load returns no
        // list. Turning the missing key into nullopt makes the two answers comparable; value()
        // alone would give an empty list and a false difference.
        const std::optional<qv::BIEResults> mine =
            each.contains(*id) ? std::optional<qv::BIEResults>(each.value(*id)) : std::nullopt;
        // Differences are collected, not checked on the spot: the QtTest macros leave a function
        // with a plain return, which does not compile in one that returns a value. cleanup() turns
        // what was collected into a failure of the running row.
        if (describe(one) != describe(mine))
            eachDiffers << describe(one) + QStringLiteral("\n  but together:\n") + describe(mine);
    }
    return one;
}

// v and p are the filters on valid and printed; 0 for both takes every row. The category stays
// empty, as biochemistry loads its results whatever category is passed.
std::optional<qv::BIEResults> loadBio(qint64 sample, const QString& word = QStringLiteral("Results"), int v = 0, int p = 0)
{
    return loadChecked(QStringLiteral("Bio"), QString::number(sample), word, v, p, QString());
}

// The save of a tab: the ranges its results were shown with are frozen.
void freeze(qint64 sample, const QString& dept = QStringLiteral("Bio"), const QString& cat = {})
{
    // Nothing comes back from here. A test sees the effect by loading the sample again or by
    // reading the index table and the DefIndex column of the results.
    qv::BIEResults::FreezeRanges(dept, sample, cat, db::Cnxn(0));
}

// The working site's name while a test lives; definitions without a hospital become that site's.
struct WorkingSiteNamed {
    // The old name is copied in the initialiser list, before the body overwrites it. Restoring it
    // in the destructor matters because a failing QVERIFY or QCOMPARE returns from the test at
    // once, and the name is global state that later tests would inherit.
    explicit WorkingSiteNamed(const QString& name) : saved(qv::HospName[0]) { qv::HospName[0] = name; }
    ~WorkingSiteNamed() { qv::HospName[0] = saved; }
    // Touches just the rows that have no hospital at the time of the call, so it has to follow the
    // inserts it is meant for. Rows already given to another site keep that site.
    void ownRows() { db::exec(0, "UPDATE BioTestDefinitions SET Hospital = ? WHERE Hospital IS NULL", {qv::HospName[0]}); }
    QString saved;
};

int indexRows(const QString& table = QStringLiteral("BioDefIndex"))
{
    // The table name is put into the text because SQL takes bound values for data, not for names
    // of tables.
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

qint64 storedIndex(const QString& table, qint64 sample, const QString& code)
{
    // A result without an index (NULL), one with index 0 and a missing result all read as 0, since
    // MAX gives one row even over no rows. Where NULL must be told from 0, a test reads the column
    // itself.
    return db::scalar(0, QStringLiteral("SELECT COALESCE(MAX(DefIndex), 0) FROM %1 WHERE SampleID = ? AND Code = ?").arg(table),
                      {sample, code})
        .toLongLong();
}

} // namespace

// Most tests follow one path: write definitions, demographics and results, load to see the range
// taken from the definition, freeze, and load again to see the range read from the index table. In
// a loaded record DefIndex tells the two apart: 0 means the limits come from the current
// definition, a higher number names the index row that holds them. Functions ending in _data
// supply the rows for the test of the same name.
class TestBIELoad : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each data row, not just once per function. Tests can
        // therefore reuse sample numbers and count the rows of whole tables.
        qvtest::clean();
        // Cleared here as the list is shared by the whole file; a difference found in one row
        // would otherwise fail every row after it.
        eachDiffers.clear();
    }
    // Runs after each data row, also when the test function has already failed, so a difference
    // between Load and LoadEach is reported for the row that caused it, with both texts side by
    // side.
    void cleanup() { QVERIFY2(eachDiffers.isEmpty(), qPrintable(eachDiffers.join(QLatin1Char('\n')))); }

    void ageInDaysCountsTheDayOfBirthAsOne_data()
    {
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("run");
        QTest::addColumn<QDate>("sample");
        QTest::addColumn<int>("days");
        // The age is the number of days between the dates, but at least 1. Birth on the run date
        // gives 0 days and birth the day before gives 1, and both count as 1; from two days on the
        // plain difference stands.
        QTest::newRow("run on the day of birth") << tst_bieload::Run << tst_bieload::Run << QDate() << 1;
        QTest::newRow("the next day") << tst_bieload::Run.addDays(-1) << tst_bieload::Run << QDate() << 1;
        QTest::newRow("two days") << tst_bieload::Run.addDays(-2) << tst_bieload::Run << QDate() << 2;
        // A null QDate stands for a missing date. The date to count to is the run date, else the
        // sample date, else today.
        QTest::newRow("no run date: the sample date") << tst_bieload::Run.addDays(-40) << QDate() << tst_bieload::Run << 40;
        // The birth date is counted back from today, so the 7 holds on whatever day the test runs.
        QTest::newRow("neither: today") << QDate::currentDate().addDays(-7) << QDate() << QDate() << 7;
    }
    void ageInDaysCountsTheDayOfBirthAsOne()
    {
        QFETCH(QDate, dob);
        QFETCH(QDate, run);
        QFETCH(QDate, sample);
        QFETCH(int, days);
        QCOMPARE(qv::results::ageInDays(dob, run, sample), days);
    }

    // The band that holds the age (both ends included) and the sex's pair are
    // shown by the load, which writes nothing, and frozen by the save.
    void freezesTheBandOfTheAgeAndSex_data()
    {
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("run");
        QTest::addColumn<QDate>("sampleDate");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("run on the day of birth: 1 day old") << tst_bieload::Run << tst_bieload::Run << QDate() << "M" << 30.0 << 40.0;
        // This row and the next sit on both sides of a band edge: 28 days still reads 30 to 40, 29
        // days reads 50 to 60. An edge taken as exclusive, or an age off by one, fails one of the
        // two.
        QTest::newRow("28 days: last day of a band") << tst_bieload::Run.addDays(-28) << tst_bieload::Run << QDate() << "M" << 30.0 << 40.0;
        QTest::newRow("29 days: first day of the next") << tst_bieload::Run.addDays(-29) << tst_bieload::Run << QDate() << "M" << 50.0 << 60.0;
        QTest::newRow("365 days") << tst_bieload::Run.addDays(-365) << tst_bieload::Run << QDate() << "M" << 50.0 << 60.0;
        QTest::newRow("366 days") << tst_bieload::Run.addDays(-366) << tst_bieload::Run << QDate() << "M" << 70.0 << 80.0;
        QTest::newRow("female") << tst_bieload::Run.addDays(-29) << tst_bieload::Run << QDate() << "F" << 51.0 << 61.0;
        // The leading blank and the small letter must not matter: the text gives the same female
        // pair as plain F.
        QTest::newRow("sex written out, lower case") << tst_bieload::Run.addDays(-29) << tst_bieload::Run << QDate() << " female" << 51.0 << 61.0;
        // With pairs 50 to 60 and 51 to 61 in this band, the expected range takes the higher of
        // the two lows and the lower of the two highs, 51 to 60.
        QTest::newRow("unknown sex: widest pair") << tst_bieload::Run.addDays(-29) << tst_bieload::Run << QDate() << "U" << 51.0 << 60.0;
        QTest::newRow("no run date: sample date") << tst_bieload::Run.addDays(-29) << QDate() << tst_bieload::Run << "M" << 50.0 << 60.0;
        // 400 days lies well inside the last band, which begins at 366, so the row does not depend
        // on the exact day it runs.
        QTest::newRow("no run or sample date: today") << QDate::currentDate().addDays(-400) << QDate() << QDate() << "M"
                                                      << 70.0 << 80.0;
    }
    void freezesTheBandOfTheAgeAndSex()
    {
        QFETCH(QDate, dob);
        QFETCH(QDate, run);
        QFETCH(QDate, sampleDate);
        QFETCH(QString, sex);
        QFETCH(double, low);
        QFETCH(double, high);
        ageBands();
        fx::demographics(100, dob, sex, run, sampleDate);
        fx::result("BioResults", 100, "AGE", "45");

        const auto shown = loadBio(100);
        QVERIFY(shown);
        QCOMPARE(shown->Count(), 1);
        const qv::BIEResult& s = *shown->Item(1);
        // Index 0 beside correct limits shows that they come straight from the definition. The two
        // checks after the limits confirm that the load left both the index table and the result
        // row as they were.
        QCOMPARE(s.DefIndex, 0);
        QCOMPARE(s.Low, low);
        QCOMPARE(s.High, high);
        QCOMPARE(indexRows(), 0);
        QCOMPARE(storedIndex("BioResults", 100, "AGE"), 0);

        freeze(100);
        const auto list = loadBio(100);
        QVERIFY(list);
        const qv::BIEResult& r = *list->Item(1);
        QCOMPARE(r.Low, low);
        QCOMPARE(r.High, high);
        // The flag limits are expected one outside the normal range: 30 to 40 gives 29 and 41.
        // They follow the chosen pair, so they show that flag and normal limits were taken for the
        // same sex and band.
        QCOMPARE(r.FlagLow, low - 1);
        QCOMPARE(r.FlagHigh, high + 1);
        QCOMPARE(r.PlausibleLow, 0.0);
        QCOMPARE(r.PlausibleHigh, 1000.0);
        QVERIFY(r.DefIndex > 0);
        QCOMPARE(storedIndex("BioResults", 100, "AGE"), r.DefIndex);
        // Reads the index row itself, since a record could show the right limits from the
        // definition while wrong ones had been stored. The AutoVal limits can be checked nowhere
        // else: the loaded record has no field for them in describe().
        const auto x = db::rows(0, "SELECT * FROM BioDefIndex WHERE DefIndex = ?", {r.DefIndex});
        QCOMPARE(x.size(), 1);
        QCOMPARE(x[0]["NormalLow"].toDouble(), low);
        QCOMPARE(x[0]["NormalHigh"].toDouble(), high);
        QCOMPARE(x[0]["FlagLow"].toDouble(), low - 1);
        QCOMPARE(x[0]["FlagHigh"].toDouble(), high + 1);
        QCOMPARE(x[0]["AutoValLow"].toDouble(), 0.0);
        QCOMPARE(x[0]["AutoValHigh"].toDouble(), 9999.0);

        // A second save reads the frozen row and adds none.
        freeze(100);
        const auto again = loadBio(100);
        QVERIFY(again);
        QCOMPARE(again->Item(1)->DefIndex, r.DefIndex);
        QCOMPARE(again->Item(1)->Low, low);
        QCOMPARE(indexRows(), 1);
    }

    // Without a known date of birth and sex nothing is frozen: open limits now,
    // frozen at the first save after the details are entered.
    void freezesNothingWithoutBirthDateOrSex_data()
    {
        // row says whether a Demographics row exists at all, so that a missing patient and a
        // patient with empty details are both covered.
        QTest::addColumn<bool>("row");
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QString>("sex");
        QTest::newRow("no demographics") << false << QDate() << "";
        QTest::newRow("no date of birth") << true << QDate() << "M";
        QTest::newRow("no sex") << true << tst_bieload::Run.addDays(-20000) << "";
        QTest::newRow("blank sex") << true << tst_bieload::Run.addDays(-20000) << "   ";
    }
    void freezesNothingWithoutBirthDateOrSex()
    {
        QFETCH(bool, row);
        QFETCH(QDate, dob);
        QFETCH(QString, sex);
        ageBands();
        if (row)
            db::insert(db::Cnxn(0), "Demographics",
                       {{"SampleID", 7}, {"DoB", fx::dateOrNull(dob)}, {"Sex", QVariant(sex)}, {"RunDate", tst_bieload::Run}});
        // Bound texts lose their blanks; a blank sex written by another program keeps them.
        if (sex == "   ")
            db::exec(0, "UPDATE Demographics SET Sex = '   ' WHERE SampleID = 7");
        fx::result("BioResults", 7, "AGE", "45");

        freeze(7);
        const auto list = loadBio(7);
        QVERIFY(list);
        const qv::BIEResult& r = *list->Item(1);
        QCOMPARE(r.DefIndex, 0);
        QCOMPARE(r.Low, 0.0);
        QCOMPARE(r.High, 9999.0);
        // The definition has a plausible high of 1000, as the test of the age bands shows. Getting
        // 9999 here means that none of the definition's limits is used, although the definition
        // itself was found and the result is listed.
        QCOMPARE(r.PlausibleHigh, 9999.0);
        QCOMPARE(indexRows(), 0);
        // Reads the column directly, because storedIndex() gives 0 for NULL and for 0 alike. A
        // save that cannot choose a range must leave the column empty, so that a later save still
        // finds the result unfrozen.
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioResults WHERE SampleID = 7").isNull());

        // Three of the four rows have already written demographics for sample 7, so they go first;
        // otherwise the sample would have two patients' details. With 20000 days and sex M the
        // next save takes the last band, low 70.
        db::exec(0, "DELETE FROM Demographics");
        fx::demographics(7, tst_bieload::Run.addDays(-20000), "M", tst_bieload::Run);
        freeze(7);
        const auto later = loadBio(7);
        QVERIFY(later);
        QVERIFY(later->Item(1)->DefIndex > 0);
        QCOMPARE(later->Item(1)->Low, 70.0);
    }

    // Equal limits share one index row, also limits that are no binary fractions,
    // which must read back equal on both engines.
    void equalLimitsShareOneIndexRow_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("storedLow"); // seven significant digits
        // The stored value is the limit rounded to seven significant digits: 1/3 becomes 0.3333333
        // and 123456.789 becomes 123456.8. The equal row has to be found by the rounded value;
        // comparing the full 1/3 with 0.3333333 would never match, and each save would add another
        // row.
        QTest::newRow("whole numbers") << 135.0 << 145.0 << 135.0;
        QTest::newRow("tenths") << 0.1 << 3.4 << 0.1;
        QTest::newRow("a third") << 1.0 / 3.0 << 2.0 / 3.0 << 0.3333333;
        QTest::newRow("more digits than a single holds") << 123456.789 << 999999.9 << 123456.8;
        // 3.4 held in single precision and widened to double is about 3.4000001. Seven digits
        // bring it back to 3.4, so it shares the row of a limit typed as 3.4.
        QTest::newRow("single-precision value of 3.4") << double(3.4f) << 5.3 << 3.4;
    }
    void equalLimitsShareOneIndexRow()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, storedLow);
        // T1 and T2 have equal limits and T3 has others, so three results must make two index
        // rows: one shared, one for T3.
        for (const char* code : {"T1", "T2"})
            fx::definition("BioTestDefinitions", code, {0, 43830, low, high, low, high});
        fx::definition("BioTestDefinitions", "T3", {0, 43830, 1, 2, 1, 2});
        // One patient is female and the other male, with the same pair defined for both sexes. The
        // index row depends on the limits alone, so both samples must end up with the same
        // numbers.
        fx::demographics(10, tst_bieload::Run.addDays(-9000), "F", tst_bieload::Run);
        fx::demographics(11, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        for (qint64 s : {10, 11})
            for (const char* code : {"T1", "T2", "T3"})
                fx::result("BioResults", s, code, "1");

        freeze(10);
        const auto first = loadBio(10);
        QVERIFY(first);
        QCOMPARE(first->Count(), 3);
        QCOMPARE(indexRows(), 2);
        QCOMPARE(first->Item(1)->DefIndex, first->Item(2)->DefIndex);
        QVERIFY(first->Item(3)->DefIndex != first->Item(1)->DefIndex);
        QCOMPARE(first->Item(1)->Low, storedLow);
        // Checks the table as well as the record, so that rounding done merely while loading would
        // not pass.
        QCOMPARE(db::scalar(0, "SELECT NormalLow FROM BioDefIndex WHERE DefIndex = ?", {first->Item(1)->DefIndex}).toDouble(),
                 storedLow);

        // Another sample, another save: the same rows again.
        freeze(11);
        // Sample 10 is saved once more after sample 11. Its results already carry their index, so
        // the count at the end must still be 2.
        freeze(10);
        const auto second = loadBio(11);
        QVERIFY(second);
        QCOMPARE(second->Item(1)->DefIndex, first->Item(1)->DefIndex);
        QCOMPARE(second->Item(3)->DefIndex, first->Item(3)->DefIndex);
        QVERIFY(loadBio(10));
        QCOMPARE(indexRows(), 2);
    }

    // A definition edited after freezing moves no frozen result; an unfrozen one
    // shows the new limits and its save freezes them.
    void editedDefinitionLeavesFrozenResults()
    {
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135, 145, 135, 145});
        fx::demographics(20, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::demographics(21, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result("BioResults", 20, "NA", "140");
        fx::result("BioResults", 21, "NA", "140");
        freeze(20);
        const auto before = loadBio(20);
        QVERIFY(before);
        const qint64 frozen = before->Item(1)->DefIndex;

        // Changes the one definition in the table. From here 135 can come from the frozen row and
        // 133 from the definition, so the low alone tells where a range was read.
        db::exec(0, "UPDATE BioTestDefinitions SET MaleLow = 133, MaleHigh = 146");
        const auto after = loadBio(20);
        QVERIFY(after);
        QCOMPARE(after->Item(1)->DefIndex, frozen);
        QCOMPARE(after->Item(1)->Low, 135.0);
        QCOMPARE(after->Item(1)->High, 145.0);

        QCOMPARE(loadBio(21)->Item(1)->Low, 133.0);
        freeze(21);
        const auto other = loadBio(21);
        QVERIFY(other);
        QCOMPARE(other->Item(1)->Low, 133.0);
        QCOMPARE(other->Item(1)->High, 146.0);
        // The new limits 133 to 146 equal no stored row, so sample 21 gets a row of its own.
        // Reusing or changing the old one would move the range of sample 20 as well.
        QVERIFY(other->Item(1)->DefIndex > 0 && other->Item(1)->DefIndex != frozen);
        // A frozen result keeps its range when the patient's details are corrected.
        db::exec(0, "UPDATE Demographics SET Sex = 'F', DoB = ? WHERE SampleID = 20", {tst_bieload::Run.addDays(-10)});
        QCOMPARE(loadBio(20)->Item(1)->Low, 135.0);
    }

    // Moving the age bands changes only what results not yet saved will take.
    void bandMoveLeavesFrozenResults()
    {
        // At 9000 days both patients start in the second band, whose low is 135. Sample 20 is
        // frozen there and sample 21 is not.
        fx::definition("BioTestDefinitions", "NA", {0, 8000, 130, 140, 130, 140});
        fx::definition("BioTestDefinitions", "NA", {8001, 43830, 135, 145, 135, 145});
        fx::demographics(20, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::demographics(21, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result("BioResults", 20, "NA", "140");
        fx::result("BioResults", 21, "NA", "140");
        WorkingSiteNamed site("Velmoor");
        // Called after both definitions are in, so that both bands belong to the working site
        // before they are listed and changed.
        site.ownRows();
        QCOMPARE(loadBio(20)->Item(1)->Low, 135.0);
        freeze(20);

        qv::BandSetKey key;
        // The fixture names a test by its code followed by " long", so this key finds both bands
        // of NA.
        key.analyte = "NA long";
        key.sampleType = "S";
        const qv::AgeBands listed = qv::ListBands(key);
        // Index 0 is the first band; its upper end moves from 8000 to 9500 days. An age of 9000
        // days now falls into it, so the unfrozen sample 21 reads 130 while sample 20 keeps 135
        // from its index row.
        qv::SaveUpperBound(key, listed, 0, 9500);
        QCOMPARE(loadBio(20)->Item(1)->Low, 135.0);
        QCOMPARE(loadBio(21)->Item(1)->Low, 130.0);
    }

    // A versioned save retires the band and adds a current copy: a result saved
    // before keeps its frozen range, one shown after takes the copy's, and each
    // result is listed once.
    void versionedSaveLeavesFrozenResults()
    {
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135, 145, 135, 145});
        fx::demographics(20, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::demographics(21, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result("BioResults", 20, "NA", "140");
        fx::result("BioResults", 21, "NA", "140");
        WorkingSiteNamed site("Velmoor");
        site.ownRows();
        QCOMPARE(loadBio(20)->Item(1)->Low, 135.0);
        freeze(20);

        // The site in the key is the one that ownRows() has just written into the definition.
        const qv::VersionedTest test{"Bio", "NA long", "NA", "S", "", "Velmoor"};
        QCOMPARE(qv::SaveNormal(test, 0, {"130", "150", "130", "150", "129", "151", "129", "151"}), 1);
        const auto frozen = loadBio(20);
        // The definition table now holds a retired and a current row for the same code and band. A
        // count of 1 shows that the frozen result is not joined to both.
        QCOMPARE(frozen->Count(), 1);
        QCOMPARE(frozen->Item(1)->Low, 135.0);
        const auto fresh = loadBio(21);
        QCOMPARE(fresh->Count(), 1);
        QCOMPARE(fresh->Item(1)->Low, 130.0);
        QCOMPARE(fresh->Item(1)->High, 150.0);
    }

    // One definition row per result: retired versions are left out, and of two
    // sites' rows for the band the site's own is read.
    void eachResultShowsOnce()
    {
        // Three rows for the same code, band and sample type. The code cannot tell them apart, so
        // the updates below pick each one by its male low: 135 stays the current row, 100 becomes
        // the retired one and 120 goes to another site.
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135, 145, 135, 145});
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 100, 200, 100, 200});
        db::exec(0, "UPDATE BioTestDefinitions SET InUse = 0, ActiveToDate = ? WHERE MaleLow = 100",
                 {QDateTime(QDate(2023, 1, 1), QTime(0, 0))});
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 120, 160, 120, 160});
        db::exec(0, "UPDATE BioTestDefinitions SET Hospital = 'Another Site' WHERE MaleLow = 120");
        fx::definition("BioTestDefinitions", "K", {0, 43830, 3, 5, 3, 5});
        db::exec(0, "UPDATE BioTestDefinitions SET Hospital = 'Another Site' WHERE Code = 'K'");
        fx::demographics(20, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result("BioResults", 20, "NA", "140");
        fx::result("BioResults", 20, "K", "4");
        WorkingSiteNamed site("Velmoor");
        // Gives the working site both rows still without a hospital, the current and the retired
        // one. The retired row is therefore left out because it is retired, not because it belongs
        // to another site.
        site.ownRows();
        const auto loaded = loadBio(20);
        QVERIFY(loaded);
        QCOMPARE(loaded->Count(), 2);
        for (int i = 1; i <= 2; ++i) {
            const auto r = loaded->Item(i);
            QCOMPARE(r->Low, r->Code == "NA" ? 135.0 : 3.0); // another site's row serves when it is the only one
        }
        // A test switched out of use still shows its results.
        db::exec(0, "UPDATE BioTestDefinitions SET InUse = 0 WHERE ActiveToDate IS NULL");
        // InUse is now 0 on all rows, yet both results still load. Being out of use does not hide
        // a definition by itself; the retired row is set apart by its end date.
        QCOMPARE(loadBio(20)->Count(), 2);
    }

    // The repeat table: a repeat frozen earlier keeps the range it was shown
    // with, the others show their definition's; the load writes nothing, and a
    // save of the tab freezes its results, not the repeats.
    void repeatsShowTheirFrozenOrCurrentRange()
    {
        fx::definition("BioTestDefinitions", "K", {0, 43830, 3.5, 5.3, 3.5, 5.3});
        fx::demographics(30, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        // Written by hand with 3.4 to 5.5, where the definition says 3.5 to 5.3, so each low shows
        // which source was used.
        const qint64 old = db::insertReturning(db::Cnxn(0), "BioDefIndex",
                                               {{"NormalLow", 3.4}, {"NormalHigh", 5.5}, {"FlagLow", 3.4},
                                                {"FlagHigh", 5.5}, {"PlausibleLow", 0}, {"PlausibleHigh", 10}},
                                               "DefIndex")
                               .toLongLong();
        // Three repeats of one code, an hour apart, to be listed in order of run time: one frozen,
        // one with NULL as index and one with 0. The last two both count as not frozen.
        fx::result("BioRepeats", 30, "K", "4.1", "S", old, QDateTime(tst_bieload::Run, QTime(9, 0)));
        fx::result("BioRepeats", 30, "K", "4.2", "S", db::nullInt(), QDateTime(tst_bieload::Run, QTime(10, 0)));
        fx::result("BioRepeats", 30, "K", "4.3", "S", 0, QDateTime(tst_bieload::Run, QTime(11, 0)));

        freeze(30);
        const auto list = loadBio(30, "Repeats");
        QVERIFY(list);
        QCOMPARE(list->Count(), 3);
        QCOMPARE(list->Item(1)->DefIndex, old);
        QCOMPARE(list->Item(1)->Low, 3.4);
        QCOMPARE(list->Item(2)->DefIndex, 0);
        QCOMPARE(list->Item(2)->Low, 3.5);
        QCOMPARE(list->Item(3)->Low, 3.5);
        // The two open repeats stay open after the save, and the index table keeps just the row
        // written by hand. A save that also froze repeats would fail both counts.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM BioRepeats WHERE COALESCE(DefIndex, 0) = 0"), 2);
        QCOMPARE(indexRows(), 1);
    }

    // Which results load: category (immunology and endocrinology), sample type, age band.
    void loadsOnlyMatchingDefinitions_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("defCategory");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("resultType");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("frozen"); // by a save with the same category
        // In biochemistry the category passed is not compared with the definition: "Default" is
        // asked for and the definition with an empty category loads. The next row is the reverse,
        // where equal texts do not help because the definition has a category.
        QTest::newRow("biochemistry, empty category") << "Bio" << "" << "Default" << "S" << true << true;
        QTest::newRow("biochemistry, category Default never matches") << "Bio" << "Default" << "Default" << "S" << false << false;
        QTest::newRow("blood gas, department in lower case") << "bga" << "" << "" << "S" << true << true;
        // Immunology and endocrinology do compare the category passed with the definition's,
        // without regard to letter case.
        QTest::newRow("immunology, same category") << "Imm" << "Default" << "Default" << "S" << true << true;
        QTest::newRow("immunology, category in another case") << "IMM" << "Default" << "default" << "S" << true << true;
        QTest::newRow("immunology, other category") << "Imm" << "Default" << "Allergy" << "S" << false << false;
        QTest::newRow("endocrinology, same category") << "End" << "Default" << "Default" << "S" << true << true;
        // The save takes the sample's own category then, "Default" without one.
        QTest::newRow("endocrinology, empty category passed") << "End" << "Default" << "" << "S" << false << true;
        // The definition is for sample type S and the result is of type U. Without a matching
        // definition the result neither loads nor freezes.
        QTest::newRow("other sample type") << "Bio" << "" << "" << "U" << false << false;
    }
    void loadsOnlyMatchingDefinitions()
    {
        QFETCH(QString, dept);
        QFETCH(QString, defCategory);
        QFETCH(QString, cat);
        QFETCH(QString, resultType);
        QFETCH(bool, loaded);
        QFETCH(bool, frozen);
        // The table names are built from the recognised department, not from the text given, so
        // "bga" and "IMM" reach the right tables in spite of their letter case.
        const QString pre = qv::results::prefix(qv::results::chemistry(dept));
        fx::definition(pre + "TestDefinitions", "X1", {0, 43830, 1, 2, 1, 2}, defCategory);
        fx::demographics(40, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result(pre + "Results", 40, "X1", "1.5", resultType);
        const auto list = loadChecked(dept, "40", "Results", 0, 0, cat);
        QCOMPARE(bool(list), loaded);
        // Counted between load and save, so an index row written by the load could not pass for
        // one written by the save.
        QCOMPARE(indexRows(pre + "DefIndex"), 0);
        freeze(40, dept, cat);
        QCOMPARE(indexRows(pre + "DefIndex"), frozen ? 1 : 0);
        QCOMPARE(storedIndex(pre + "Results", 40, "X1") > 0, frozen);
    }

    // The definition row a result loads with is the one of the sample's age band, with the
    // age as the frozen ranges take it; a result whose age has no band does not load.
    void loadsTheDefinitionOfTheAgeBand_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("run");
        QTest::addColumn<QDate>("sampleDate");
        QTest::addColumn<QString>("band"); // "" = not loaded
        QTest::newRow("run on the day of birth: 1 day") << true << tst_bieload::Run << tst_bieload::Run << QDate() << "1";
        QTest::newRow("28 days") << true << tst_bieload::Run.addDays(-28) << tst_bieload::Run << QDate() << "1";
        QTest::newRow("29 days") << true << tst_bieload::Run.addDays(-29) << tst_bieload::Run << QDate() << "29";
        QTest::newRow("366 days") << true << tst_bieload::Run.addDays(-366) << tst_bieload::Run << QDate() << "366";
        QTest::newRow("no run date: the sample date") << true << tst_bieload::Run.addDays(-40) << QDate() << tst_bieload::Run << "29";
        QTest::newRow("neither: today") << true << QDate::currentDate().addDays(-2) << QDate() << QDate() << "1";
        // Without a birth date the age is taken as 9125 days, which falls in the band from 366.
        // The result is thus listed with a definition, while the save still refuses to freeze a
        // range for it.
        QTest::newRow("no date of birth: 9125 days") << true << QDate() << tst_bieload::Run << QDate() << "366";
        QTest::newRow("no demographics: 9125 days") << false << QDate() << QDate() << QDate() << "366";
        // The age would be 3 days below zero here. It is not raised to 1 as for the day of birth,
        // so no band holds it and the result is not listed.
        QTest::newRow("born after the run") << true << tst_bieload::Run.addDays(3) << tst_bieload::Run << QDate() << "";
    }
    void loadsTheDefinitionOfTheAgeBand()
    {
        QFETCH(bool, row);
        QFETCH(QDate, dob);
        QFETCH(QDate, run);
        QFETCH(QDate, sampleDate);
        QFETCH(QString, band);
        ageBands();
        db::exec(0, "UPDATE BioTestDefinitions SET LongName = ?", {QStringLiteral("band")});
        // Gives each of the four bands its own first day as long name. The long name of the loaded
        // record then says directly which definition row was joined, without going through any
        // limits.
        for (int from : {0, 1, 29, 366})
            db::exec(0, "UPDATE BioTestDefinitions SET LongName = ? WHERE AgeFromDays = ?",
                     {QString::number(from), from});
        if (row)
            fx::demographics(70, dob, "M", run, sampleDate);
        // Frozen already: nothing but the statement chooses the band.
        fx::result("BioResults", 70, "AGE", "45", "S", 1);
        const auto list = loadBio(70);
        // A result that did not load gives a null QString, which compares equal to the empty text
        // in the band column.
        QCOMPARE(list ? list->Item(1)->LongName : QString(), band);
    }

    // Of several definitions in the band, the one of the result's sample type is frozen.
    void freezesTheDefinitionOfTheResultsSampleType()
    {
        // The row for U is written first and the one for S second, so taking the first row of the
        // code would give sample 50 a low of 20 where 60 is right. The row for PL matches neither
        // result and must not turn up.
        fx::definition("BioTestDefinitions", "CREA", {0, 43830, 20, 30, 20, 30}, {}, "U");
        fx::definition("BioTestDefinitions", "CREA", {0, 43830, 60, 100, 60, 100}, {}, "S");
        fx::definition("BioTestDefinitions", "CREA", {0, 43830, 5, 15, 5, 15}, {}, "PL");
        fx::demographics(50, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::demographics(51, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result("BioResults", 50, "CREA", "80", "S");
        fx::result("BioResults", 51, "CREA", "25", "U");
        QCOMPARE(loadBio(50)->Item(1)->Low, 60.0);
        QCOMPARE(loadBio(51)->Item(1)->Low, 20.0);
        freeze(50);
        freeze(51);
        // Follows the link from the result to its index row, so that it is the frozen low that is
        // checked and not the one a load would show.
        QCOMPARE(db::scalar(0, "SELECT X.NormalLow FROM BioResults R JOIN BioDefIndex X ON X.DefIndex = R.DefIndex "
                               "WHERE R.SampleID = 51").toDouble(),
                 20.0);
        QCOMPARE(loadBio(50)->Item(1)->Low, 60.0);
    }

    // A date of birth without a run date, an empty limit or an empty printable
    // switch do not hide a sample's results.
    void emptyValuesDoNotHideResults()
    {
        // The male pair is empty and the female pair is 1 to 2. The patient is male, so the empty
        // limits must open to 0 and 9999 and not fall back on the other sex.
        fx::definition("BioTestDefinitions", "E1", {0, 43830, db::nullDouble(), db::nullDouble(), 1, 2}, {}, "S", 1,
                       db::nullDouble(), db::nullDouble(), db::nullInt());
        db::exec(0, "UPDATE BioTestDefinitions SET DP = NULL, DoDelta = NULL, DeltaLimit = NULL, CheckTime = NULL");
        // Neither run date nor sample date is given, so the age counts to today. The single band
        // from 0 to 43830 days still holds it.
        fx::demographics(60, tst_bieload::Run.addDays(-9000), "M", QDate(), QDate());
        fx::result("BioResults", 60, "E1", "7");
        freeze(60);
        const auto list = loadBio(60);
        QVERIFY(list);
        const qv::BIEResult& r = *list->Item(1);
        // An open range is frozen like any other when birth date and sex are known. That differs
        // from a patient without these details, whose result keeps index 0 although it shows the
        // same 0 to 9999.
        QVERIFY(r.DefIndex > 0);
        QCOMPARE(r.Low, 0.0);
        QCOMPARE(r.High, 9999.0);
        QCOMPARE(r.FlagLow, 0.0);
        QCOMPARE(r.FlagHigh, 9999.0);
        QCOMPARE(r.PlausibleLow, 0.0);
        QCOMPARE(r.PlausibleHigh, 9999.0);
        QVERIFY(r.Printable);
        QCOMPARE(r.Printformat, 0);
        QVERIFY(!r.DoDelta);
        QCOMPARE(r.DeltaLimit, 9999.0);
        QCOMPARE(r.CheckTime, 1);
        // The empty values must be handled as part of a normal load; one that recovered from an
        // error would have left an entry here.
        QCOMPARE(fx::errors("BIEResults", "Load"), 0);
    }

    void filtersByValidAndPrinted_data()
    {
        // Both filters use the same code: 0 takes every row, 1 the rows with the mark set, 2 those
        // without it. The two are combined with AND, so 1 and 2 together leave just V.
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("p");
        QTest::addColumn<QString>("codes"); // in print order
        QTest::newRow("0 0: every row") << 0 << 0 << "VP,V,P,N,NUL";
        QTest::newRow("valid") << 1 << 0 << "VP,V";
        QTest::newRow("not valid (empty counts as not)") << 2 << 0 << "P,N,NUL";
        QTest::newRow("printed") << 0 << 1 << "VP,P";
        QTest::newRow("not printed") << 0 << 2 << "V,N,NUL";
        QTest::newRow("valid and printed") << 1 << 1 << "VP";
        QTest::newRow("valid, not printed") << 1 << 2 << "V";
        QTest::newRow("not valid, printed") << 2 << 1 << "P";
        QTest::newRow("neither") << 2 << 2 << "N,NUL";
    }
    void filtersByValidAndPrinted()
    {
        QFETCH(int, v);
        QFETCH(int, p);
        QFETCH(QString, codes);
        struct R {
            const char* code;
            QVariant valid, printed;
        };
        int priority = 1;
        // One result for each combination of the two marks, plus one with both empty. The rising
        // priority sets the print order to the order of this list, which lets the expected codes
        // be compared as one joined text.
        for (const R& r : {R{"VP", 1, 1}, R{"V", 1, 0}, R{"P", 0, 1}, R{"N", 0, 0}, R{"NUL", db::nullInt(), db::nullInt()}}) {
            fx::definition("BioTestDefinitions", r.code, {0, 43830, 1, 2, 1, 2}, {}, "S", priority++);
            // Sample 70 has no demographics, so its age is taken as 9125 days, which the band of
            // each definition covers.
            fx::result("BioResults", 70, r.code, "1");
            db::exec(0, "UPDATE BioResults SET Valid = ?, Printed = ? WHERE Code = ?", {r.valid, r.printed, QString(r.code)});
        }
        const auto list = loadBio(70, "Results", v, p);
        QVERIFY(list);
        QStringList got;
        for (const qv::BIEResultPtr& r : *list)
            got.append(r->Code);
        QCOMPARE(got.join(','), codes);
    }

    // Samples loaded together each take the band of their own patient's age and
    // the read site's definition where two sites define the band, in print order.
    void samplesLoadedTogetherEachAsAlone()
    {
        WorkingSiteNamed site(QStringLiteral("Example Hospital"));
        ageBands();
        // At this point just the AGE bands exist. The two rows of TWO come later and get their
        // hospitals from the updates below, one the other site and one the working site.
        site.ownRows();
        fx::definition("BioTestDefinitions", "TWO", {0, 43830, 1, 2, 1, 2}, QString(), "S", 0);
        fx::definition("BioTestDefinitions", "TWO", {0, 43830, 5, 6, 5, 6}, QString(), "S", 0);
        db::exec(0, "UPDATE BioTestDefinitions SET Hospital = 'Other Hospital', ShortName = 'Other' "
                    "WHERE Code = 'TWO' AND MaleLow = 1");
        db::exec(0, "UPDATE BioTestDefinitions SET Hospital = ? WHERE Code = 'TWO' AND MaleLow = 5", {qv::HospName[0]});
        // Ages of 10, 100 and 1000 days fall into three different bands, and the fourth patient
        // has no birth date. One age applied to all samples of the call would give at least two of
        // them a wrong low.
        const QList<std::pair<qint64, QDate>> born{{100, tst_bieload::Run.addDays(-10)},
                                                   {101, tst_bieload::Run.addDays(-100)},
                                                   {102, tst_bieload::Run.addDays(-1000)},
                                                   {103, QDate()}};
        QList<std::pair<qint64, QString>> samples;
        for (const auto& [id, dob] : born) {
            fx::demographics(id, dob, "M", tst_bieload::Run);
            // TWO ran an hour after AGE but is expected first, so print order goes before run
            // time.
            fx::result("BioResults", id, "TWO", "3", "S", db::nullInt(), QDateTime(tst_bieload::Run, QTime(9, 0)));
            fx::result("BioResults", id, "AGE", "45", "S", db::nullInt(), QDateTime(tst_bieload::Run, QTime(8, 0)));
            samples.append({id, QString()});
        }
        samples.append({104, QString()}); // no results: no entry
        const QHash<qint64, qv::BIEResults> each =
            qv::BIEResults::LoadEach(QStringLiteral("Bio"), samples, QStringLiteral("Results"), 0, 0, 0);
        QCOMPARE(each.size(), 4);
        for (const auto& [id, dob] : born) {
            // Calls Load directly, as loadChecked() would add a LoadEach of a single sample. Here
            // the records from the joint call are what must match.
            const auto alone = qv::BIEResults::Load(QStringLiteral("Bio"), QString::number(id), QStringLiteral("Results"), 0, 0, 0);
            QCOMPARE(describe(std::optional<qv::BIEResults>(each.value(id))), describe(alone));
        }
        QCOMPARE(each.value(100).Count(), 2);
        QCOMPARE(each.value(100).Item(1)->Code, "TWO");
        // 5 is the low of the working site's row for TWO; the other site's row, written first,
        // would give 1.
        QCOMPARE(each.value(100).Item(1)->Low, 5.0);
        QCOMPARE(each.value(100).Item(2)->Low, 30.0);
        QCOMPARE(each.value(101).Item(2)->Low, 50.0);
        QCOMPARE(each.value(102).Item(2)->Low, 70.0);
    }

    // The fields of a loaded record; records in print order.
    void recordsInPrintOrderWithTheirFields()
    {
        // IGA is written first but has priority 2, and IGG has 1, so the records must come out in
        // the opposite order to the inserts.
        fx::definition("ImmTestDefinitions", "IGA", {0, 43830, 0.8, 4, 0.8, 4}, "Default", "S", 2);
        fx::definition("ImmTestDefinitions", "IGG", {0, 43830, 6, 16, 6, 16}, "Default", "S", 1);
        db::exec(0, "UPDATE ImmTestDefinitions SET PrnRR = 0, DoDelta = 1, DeltaLimit = 2.5, CheckTime = 30 WHERE Code = 'IGG'");
        fx::demographics(123, tst_bieload::Run.addDays(-9000), "F", tst_bieload::Run);
        fx::result("ImmResults", 123, "IGA", " 2.1 ", "S", db::nullInt(), QDateTime(tst_bieload::Run, QTime(14, 20)));
        fx::result("ImmResults", 123, "IGG", "8", "S", db::nullInt(), QDateTime(tst_bieload::Run, QTime(14, 25, 33)));
        db::exec(0, "UPDATE ImmResults SET Valid = 1, Operator = 'AB', Flags = 'HL', Analyser = 'A', "
                    "Comment = 'Repeated', PC = 'PC' WHERE Code = 'IGG'");
        // The list texts of the codes, the code in any letter case; a code not in the lists has none.
        db::exec(0, "UPDATE ImmResults SET Units = 'g/L' WHERE Code = 'IGA'");
        // The code in the list is in capitals while the result has mmol/L; the text must be found
        // all the same.
        db::insert(qvtest::conn(), "Lists", {{"ListType", "UN"}, {"Code", "MMOL/L"}, {"Text", "millimoles per litre"}});
        db::insert(qvtest::conn(), "Lists", {{"ListType", "ST"}, {"Code", "S"}, {"Text", "Serum"}});
        // Has exactly the unit code of the IGA result but another list type. UnitsText must stay
        // empty for IGA, which shows that the type is part of the lookup.
        db::insert(qvtest::conn(), "Lists", {{"ListType", "CD"}, {"Code", "g/L"}, {"Text", "not a unit"}});
        // Department and table word are in small letters and the number has leading zeros. All are
        // accepted, and the record gives the sample as plain 123.
        const auto list = loadChecked("imm", "00123", "results", 0, 0, "Default");
        QVERIFY(list);
        QCOMPARE(list->Count(), 2);
        const qv::BIEResult& g = *list->Item(1);
        QCOMPARE(g.Code, "IGG");
        QCOMPARE(g.SampleID, "123");
        QCOMPARE(g.Result, "8");
        QCOMPARE(g.Rundate, "05/03/2024");
        // The stored time is 14:25:33; the text stops at the minute.
        QCOMPARE(g.RunTime, "05/03/2024 14:25");
        // The database holds 1, but the record shows a set mark as -1. Code that compares Valid
        // with 1 would miss it.
        QCOMPARE(g.Valid, -1);
        QCOMPARE(g.Printed, 0);
        QCOMPARE(g.Operator, "AB");
        QCOMPARE(g.Flags, "HL");
        QCOMPARE(g.Analyser, "A");
        QCOMPARE(g.Comment, "Repeated");
        QCOMPARE(g.Pc, "PC");
        QCOMPARE(g.Units, "mmol/L");
        QCOMPARE(g.UnitsText, "millimoles per litre");
        QCOMPARE(g.SampleType, "S");
        QCOMPARE(g.SampleTypeText, "Serum");
        QCOMPARE(g.ShortName, "IGGs");
        QCOMPARE(g.LongName, "IGG long");
        QCOMPARE(g.Printformat, 1);
        QVERIFY(g.DoDelta);
        QCOMPARE(g.DeltaLimit, 2.5);
        QCOMPARE(g.CheckTime, 30);
        QVERIFY(!g.PrnRR);
        const qv::BIEResult& a = *list->Item(2);
        QCOMPARE(a.Code, "IGA");
        QCOMPARE(a.Result, "2.1");
        QVERIFY(a.PrnRR); // empty counts as print the range
        QCOMPARE(a.UnitsText, "");
        QCOMPARE(a.SampleTypeText, "Serum");
        QCOMPARE(a.Low, 0.8);
    }

    // A test added by the new-test screen is read with its results, whatever
    // category was chosen there.
    void readsATestAddedAsNew()
    {
        qv::NewTest t;
        t.department = "Biochemistry";
        t.code = "NEW";
        t.shortName = "New";
        t.longName = "New Test";
        t.units = "mmol/L";
        t.sampleType = "S";
        // A biochemistry definition with a category of its own would not load, as the rows of
        // loadsOnlyMatchingDefinitions show. The result can be listed here just because the new
        // test is not stored with this text as its category.
        t.category = "DEFAULT";
        QCOMPARE(qv::AddNewTest(t), qv::NewTestCheck::Ok);
        fx::demographics(100, tst_bieload::Run.addDays(-400), "M", tst_bieload::Run);
        fx::result("BioResults", 100, "NEW", "45");
        const auto list = loadBio(100);
        QVERIFY(list);
        QCOMPARE(list->Count(), 1);
        // The test is added without limits, so 999 and 9999 are the values a new definition starts
        // with. They differ, which also shows that the normal and plausible highs are not mixed
        // up.
        QCOMPARE(list->Item(1)->High, 999.0);
        QCOMPARE(list->Item(1)->PlausibleHigh, 9999.0);
    }

    void nothingToLoad_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("word");
        // Finding nothing is a normal answer and records no error, even for text that is no
        // number. A department or table word that is not known is recorded once.
        QTest::addColumn<int>("errors");
        QTest::newRow("empty sample number") << "Bio" << "" << "Results" << 0;
        QTest::newRow("not a number") << "Bio" << "12a" << "Results" << 0;
        QTest::newRow("sample without results") << "Bio" << "81" << "Results" << 0;
        QTest::newRow("no repeats") << "Bio" << "80" << "Repeats" << 0;
        QTest::newRow("unknown department") << "Haem" << "80" << "Results" << 1;
        QTest::newRow("unknown table word") << "Bio" << "80" << "Requests" << 1;
    }
    void nothingToLoad()
    {
        QFETCH(QString, dept);
        QFETCH(QString, sample);
        QFETCH(QString, word);
        QFETCH(int, errors);
        // Sample 80 does have a loadable result, so the rows that name it come back empty because
        // of their department or table word and not for want of data.
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 1, 2, 1, 2});
        fx::result("BioResults", 80, "NA", "1");
        // Load is called directly, so that the error count belongs to this single call.
        QVERIFY(!qv::BIEResults::Load(dept, sample, word, 0, 0, 0));
        QCOMPARE(fx::errors("BIEResults", "Load"), errors);
    }

    // Each result takes the number of its own index row, even when another
    // workstation adds index rows at the same moment.
    void takesTheNumberOfItsOwnInsert()
    {
        db::Connection& c = db::Cnxn(0);
        // -1 marks the rival row, and the trigger skips rows with that low. Without this condition
        // the rival insert could set off the trigger again for its own row.
        const QString rival = "INSERT INTO BioDefIndex (NormalLow, NormalHigh, FlagLow, FlagHigh, PlausibleLow, PlausibleHigh) "
                              "VALUES (-1, -1, -1, -1, -1, -1)";
        // The trigger plays the other workstation: as soon as the row with low 135 is in, it adds
        // one with a higher number. Code that asked for the highest DefIndex after its insert
        // would then take the rival's number.
        if (c.dialect().isSQLite()) {
            db::exec(c, "CREATE TRIGGER qv_test_rival AFTER INSERT ON BioDefIndex WHEN NEW.NormalLow <> -1 BEGIN " + rival +
                            "; END");
        } else {
            // PostgreSQL needs a function for the trigger to call. Its return value is ignored
            // after an insert, so NULL is enough.
            db::exec(c, "CREATE FUNCTION qv_test_rival() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.NormalLow <> -1 THEN " +
                            rival + "; END IF; RETURN NULL; END $$");
            db::exec(c, "CREATE TRIGGER qv_test_rival AFTER INSERT ON BioDefIndex FOR EACH ROW EXECUTE FUNCTION qv_test_rival()");
        }
        fx::definition("BioTestDefinitions", "NA", {0, 43830, 135, 145, 135, 145});
        fx::demographics(90, tst_bieload::Run.addDays(-9000), "M", tst_bieload::Run);
        fx::result("BioResults", 90, "NA", "140");
        freeze(90);
        const auto list = loadBio(90);
        // Removed before the first check, because a failing check leaves the function at once and
        // the trigger would go on adding rows in later tests. PostgreSQL wants the table named
        // here, and the function can go only after the trigger that uses it.
        db::exec(c, "DROP TRIGGER qv_test_rival" + QString(c.dialect().isSQLite() ? "" : " ON BioDefIndex"));
        if (!c.dialect().isSQLite())
            db::exec(c, "DROP FUNCTION qv_test_rival()");

        QVERIFY(list);
        QCOMPARE(indexRows(), 2);
        const qint64 n = list->Item(1)->DefIndex;
        QCOMPARE(db::scalar(0, "SELECT NormalLow FROM BioDefIndex WHERE DefIndex = ?", {n}).toDouble(), 135.0);
        QCOMPARE(storedIndex("BioResults", 90, "NA"), n);
        // Proves that the rival row really came later. Were n the highest number, the test would
        // not tell the own number from the latest one.
        QVERIFY(n < db::scalar(0, "SELECT MAX(DefIndex) FROM BioDefIndex").toLongLong());
    }
};

QV_TEST(TestBIELoad)
#include "tst_bieload.moc"
