// Repeat results: what the viewers list, copying a repeat into the main result
// and deleting every repeat; and the toxicology results of a sample.
#include "ResultFixtures.h"
#include "results/RepeatViewers.h"
#include "db/GuardedWrite.h"
#include "db/StatementCount.h"
#include "support/TestSupport.h"
#include <QTest>

namespace {

namespace tst_repeats {
// The data rows of deleteAllTakesTheRepeatsListed write this number as a literal 800 inside their
// INSERT text, so the two must change together.
const qint64 kSample = 800;
} // namespace tst_repeats

// The department prefix builds the table name: "End" gives EndTestDefinitions. Biochemistry and
// blood gas rows get an empty last argument, the others "Default", which the endocrinology and
// immunology lists below ask for by name.
void define(const QString& dept, const QString& code, int dp = 1)
{
    const QString table = dept + QStringLiteral("TestDefinitions");
    fx::definition(table, code, {0, 43830, 0, 100, 0, 100},
                   dept == QLatin1String("Bio") || dept == QLatin1String("Bga") ? QString() : QStringLiteral("Default"));
    // DP is set afterwards by code alone, so it reaches each definition row of that code, whatever
    // its age band.
    db::exec(0, QStringLiteral("UPDATE %1 SET DP = ? WHERE Code = ?").arg(table), {dp, code});
}

// Stores one repeat of kSample in two steps: the fixture writes the row with its run time, then an
// UPDATE gives it its Valid flag.
void repeat(const QString& table, const QString& code, const QString& value, const QDateTime& runTime, int valid = 0)
{
    fx::result(table, tst_repeats::kSample, code, value, QStringLiteral("S"), db::nullInt(), runTime);
    // The row is found again by sample, code and result, not by run time, so the flag lands on
    // each repeat of the test that holds the same value.
    db::exec(0, QStringLiteral("UPDATE %1 SET Valid = ? WHERE SampleID = ? AND Code = ? AND Result = ?").arg(table),
             {valid, tst_repeats::kSample, code, value});
}

const QDateTime kEarly(QDate(2024, 3, 5), QTime(10, 15));
const QDateTime kLate(QDate(2024, 3, 5), QTime(11, 45));
// Four days after both runs, and with 33 seconds, so a test can tell a copy stamped with the
// current moment from one that keeps its run time, and can see the seconds being dropped.
const QDateTime kNow(QDate(2024, 3, 9), QTime(16, 20, 33));

namespace tst_repeats {
// Returns the sample's rows as text, one string a row with the cells joined by a bar, such as
// "TSH|3.10|0". The column list also serves as the ORDER BY, so expected lists follow the order of
// the columns asked for and not the order of insertion.
QStringList rowsOf(const QString& table, const QString& columns = QStringLiteral("Code, Result"))
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ? ORDER BY %1").arg(columns, table),
                                     {tst_repeats::kSample})) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells.append(r[i].toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}
} // namespace tst_repeats

namespace tst_repeats {
// Two tests of the department, each with an unvalidated main result 11.0 and
// a repeat 12.0 (coagulation in seconds), listed as the viewer lists them.
QList<qv::RepeatRow> twoRepeats(const QString& dept)
{
    // Coagulation rows are written directly because they carry units, which take part in finding
    // the main result. Valid is not given here; the validation test below expects it to read 0.
    if (dept == QLatin1String("Coag")) {
        for (const QString& code : {QStringLiteral("2"), QStringLiteral("3")}) {
            db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                       {{"Code", code}, {"TestName", QString(QStringLiteral("T") + code)}, {"InUse", 1},
                        {"AgeFromDays", 0}, {"AgeToDays", 43830}});
            db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                       {{"SampleID", kSample}, {"Code", code}, {"Result", "11.0"}, {"Units", "secs"}});
            db::insert(qvtest::conn(), QStringLiteral("CoagRepeats"),
                       {{"SampleID", kSample}, {"Code", code}, {"Result", "12.0"}, {"Units", "secs"}});
        }
        return qv::CoagRepeatRows(kSample, false);
    }
    // The codes T1 and T2 are listed under the short names T1s and T2s, the same code plus "s"
    // that the other tests expect from the definition fixture.
    for (const char* code : {"T1", "T2"}) {
        define(dept, QString::fromLatin1(code));
        fx::result(dept + QStringLiteral("Results"), kSample, QString::fromLatin1(code), QStringLiteral("11.0"));
        repeat(dept + QStringLiteral("Repeats"), QString::fromLatin1(code), QStringLiteral("12.0"), kLate);
    }
    return qv::ChemistryRepeatRows(dept, kSample, {QStringLiteral("T1s"), QStringLiteral("T2s")}, QStringLiteral("Default"));
}

// Data rows for tests that run once a department. The value is the table prefix, so "Imm" leads to
// ImmResults and ImmRepeats.
void departments()
{
    QTest::addColumn<QString>("dept");
    QTest::newRow("biochemistry") << "Bio";
    QTest::newRow("blood gas") << "Bga";
    QTest::newRow("endocrinology") << "End";
    QTest::newRow("immunology") << "Imm";
    QTest::newRow("coagulation") << "Coag";
}
} // namespace tst_repeats

// Finds a row by the result as the viewer shows it, which may differ from the stored text: a
// stored "12" with one decimal is looked up as "12.0" in the immunology test. The first match
// wins, and a result that is not listed gives a default row instead of a failure here.
qv::RepeatRow rowFor(const QList<qv::RepeatRow>& rows, const QString& result)
{
    for (const qv::RepeatRow& r : rows)
        if (r.result == result)
            return r;
    return {};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table from which the
// test of the same name fetches its values, one run for each row.
class TestRepeats : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and before each data row, so no test sees another's
    // rows. This is why some statements below can do without a WHERE clause.
    void init()
    {
        qvtest::clean();
        // The two dates lie 19787 days apart, well within the 0 to 43830 days that define() gives
        // its tests.
        fx::demographics(tst_repeats::kSample, QDate(1970, 1, 1), QStringLiteral("M"), QDate(2024, 3, 5));
    }

    void listedRows()
    {
        define(QStringLiteral("Bio"), QStringLiteral("NA"));
        define(QStringLiteral("Bio"), QStringLiteral("K"));
        // The blanks around the value are deliberate: the list must show "140". Although the
        // definition has one decimal, biochemistry does not turn it into "140.0".
        repeat(QStringLiteral("BioRepeats"), QStringLiteral("NA"), QStringLiteral(" 140 "), kEarly);
        repeat(QStringLiteral("BioRepeats"), QStringLiteral("K"), QStringLiteral("4.1"), kEarly);
        // Only the tests the tab shows.
        const QList<qv::RepeatRow> bio = qv::ChemistryRepeatRows(QStringLiteral("Bio"), tst_repeats::kSample, {QStringLiteral("NAs")});
        QCOMPARE(bio.size(), 1);
        QCOMPARE(bio[0].test, QStringLiteral("NAs"));
        QCOMPARE(bio[0].result, QStringLiteral("140"));

        // An empty list of short names means no filter, so both tests are expected. Endocrinology
        // values are shown with the decimals of their definition: 1.2345 with DP 2 becomes 1.23,
        // while "<5" is no plain number and stays as it is.
        define(QStringLiteral("End"), QStringLiteral("TSH"), 2);
        define(QStringLiteral("End"), QStringLiteral("FT4"), 2);
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("1.2345"), kEarly);
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("FT4"), QStringLiteral("<5"), kEarly);
        QStringList shown;
        for (const qv::RepeatRow& r : qv::ChemistryRepeatRows(QStringLiteral("End"), tst_repeats::kSample, {}, QStringLiteral("Default")))
            shown.append(r.test + QLatin1Char('=') + r.result);
        // Sorted here so that the check does not depend on the order in which the viewer lists the
        // tests.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("FT4s=<5"), QStringLiteral("TSHs=1.23")}));
    }

    void biochemistryCopyIsUnvalidatedAndToday()
    {
        define(QStringLiteral("Bio"), QStringLiteral("NA"));
        fx::result(QStringLiteral("BioResults"), tst_repeats::kSample, QStringLiteral("NA"), QStringLiteral("130"));
        // The row starts as printed and with an operator, so that the checks below can show the
        // copy clearing the one and keeping the other.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 0, Printed = 1, Operator = 'XY'"));
        repeat(QStringLiteral("BioRepeats"), QStringLiteral("NA"), QStringLiteral("141"), kEarly);
        repeat(QStringLiteral("BioRepeats"), QStringLiteral("NA"), QStringLiteral("142"), kLate);
        const QList<qv::RepeatRow> rows = qv::ChemistryRepeatRows(QStringLiteral("Bio"), tst_repeats::kSample, {QStringLiteral("NAs")});
        // A validated main result takes no repeat, so the copy below depends on this being false.
        QVERIFY(!qv::MainResultValidated(QStringLiteral("Bio"), tst_repeats::kSample, rows[0]));
        qv::CopyRepeatsToMain(QStringLiteral("Bio"), tst_repeats::kSample, {rowFor(rows, QStringLiteral("142"))}, kNow);
        const db::Row r = db::rows(0, QStringLiteral("SELECT * FROM BioResults WHERE SampleID = ?"), {tst_repeats::kSample}).value(0);
        QCOMPARE(r["Result"].toString(), QStringLiteral("142"));
        QCOMPARE(r["Valid"].toInt(), 0);
        // The printed flag goes back from 1 to 0, because the value that was printed is no longer
        // the one held.
        QCOMPARE(r["Printed"].toInt(), 0);
        QCOMPARE(r["RunDate"].toDateTime().date(), kNow.date());
        // The run time is the moment of the copy cut to the minute: 16:20:33 is stored as
        // 16:20:00. The repeat's own 11:45 is not kept.
        QCOMPARE(r["RunTime"].toDateTime(), QDateTime(kNow.date(), QTime(16, 20)));
        QCOMPARE(r["Operator"].toString(), QStringLiteral("XY"));
        // In biochemistry, copying one repeat removes the test's other repeats too: 141 was not
        // chosen and is gone as well. Endocrinology and immunology keep the ones not chosen.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRepeats")), 0);
        // The copy changes the existing main row; a second row for the test would give 2 here.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), 1);
    }

    // A repeat another workstation deleted after the list was read copies
    // nothing: the main result keeps what it had.
    void aRepeatGoneMeanwhileIsNotCopied_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::newRow("biochemistry") << "Bio";
        QTest::newRow("coagulation") << "Coag";
        QTest::newRow("endocrinology") << "End";
    }
    void aRepeatGoneMeanwhileIsNotCopied()
    {
        QFETCH(QString, dept);
        QList<qv::RepeatRow> rows;
        if (dept == QLatin1String("Coag")) {
            db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                       {{"Code", "2"}, {"TestName", "PT"}, {"InUse", 1}, {"AgeFromDays", 0}, {"AgeToDays", 43830}});
            db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                       {{"SampleID", tst_repeats::kSample}, {"Code", "2"}, {"Result", "11.0"}, {"Units", "secs"}});
            db::insert(qvtest::conn(), QStringLiteral("CoagRepeats"),
                       {{"SampleID", tst_repeats::kSample}, {"Code", "2"}, {"Result", "12.0"}, {"Units", "secs"}});
            rows = qv::CoagRepeatRows(tst_repeats::kSample, false);
        } else {
            const QString code = dept == QLatin1String("Bio") ? QStringLiteral("NA") : QStringLiteral("TSH");
            define(dept, code);
            fx::result(dept + QStringLiteral("Results"), tst_repeats::kSample, code, QStringLiteral("11.0"));
            repeat(dept + QStringLiteral("Repeats"), code, QStringLiteral("12.0"), kLate);
            rows = qv::ChemistryRepeatRows(dept, tst_repeats::kSample, {code + QStringLiteral("s")}, QStringLiteral("Default"));
        }
        // With an empty list the copy would have nothing to refuse, and the test would no longer
        // show what happens to a missing repeat.
        QCOMPARE(rows.size(), 1);
        const QString repeats = dept + QStringLiteral("Repeats");
        // The delete comes after the list was read, so rows still describes a repeat that the
        // table no longer holds.
        db::exec(0, QStringLiteral("DELETE FROM %1").arg(repeats));
        QVERIFY_THROWS_EXCEPTION(std::exception, qv::CopyRepeatsToMain(dept, tst_repeats::kSample, rows, kNow));
        // The exception alone is not enough: the main result must still be 11.0 and not 12.0, with
        // no row added or lost.
        QCOMPARE(tst_repeats::rowsOf(dept + QStringLiteral("Results"), QStringLiteral("Result")), QStringList{QStringLiteral("11.0")});
    }

    void endocrinologyCopyKeepsTheRepeatsRow()
    {
        define(QStringLiteral("End"), QStringLiteral("TSH"), 2);
        // This repeat is stored as valid and the other is not, so the checks can show that the
        // flag travels with the repeat.
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("2.50"), kLate, 1);
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("3.10"), kEarly);
        // No main row yet: the repeat makes it.
        const QList<qv::RepeatRow> rows = qv::ChemistryRepeatRows(QStringLiteral("End"), tst_repeats::kSample, {}, QStringLiteral("Default"));
        qv::CopyRepeatsToMain(QStringLiteral("End"), tst_repeats::kSample, {rowFor(rows, QStringLiteral("2.50"))}, kNow);
        const db::Row r = db::rows(0, QStringLiteral("SELECT * FROM EndResults WHERE SampleID = ?"), {tst_repeats::kSample}).value(0);
        QCOMPARE(r["Result"].toString(), QStringLiteral("2.50"));
        // Unlike the biochemistry copy, which sets Valid to 0 and stamps the current time, this
        // one takes the repeat's own flag and run time.
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["RunTime"].toDateTime(), kLate);
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("EndRepeats")), QStringList{QStringLiteral("TSH|3.10")});
        // Onto an existing main row (unvalidated again: a validated one takes no repeat).
        db::exec(0, QStringLiteral("UPDATE EndResults SET Valid = 0"));
        // The list was read before the first copy and can still be used, because the 3.10 repeat
        // it describes has not changed since.
        qv::CopyRepeatsToMain(QStringLiteral("End"), tst_repeats::kSample, {rowFor(rows, QStringLiteral("3.10"))}, kNow);
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("EndResults"), QStringLiteral("Code, Result, Valid")),
                 QStringList{QStringLiteral("TSH|3.10|0")});
        // Each copy removed the repeat it took: 2.50 went with the first and 3.10 with this one.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndRepeats")), 0);
    }

    // Of two runs with one result, the highlighted run is the one copied.
    void theHighlightedRunIsCopied()
    {
        define(QStringLiteral("End"), QStringLiteral("TSH"), 2);
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("2.50"), kEarly, 0);
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("2.50"), kLate, 1);
        const QList<qv::RepeatRow> rows = qv::ChemistryRepeatRows(QStringLiteral("End"), tst_repeats::kSample, {}, QStringLiteral("Default"));
        QCOMPARE(rows.size(), 2);
        // The order of the list is not assumed: the run is picked by its time, and the next check
        // fails if neither row is the late one.
        qv::RepeatRow later = rows[0].runTime == kLate ? rows[0] : rows[1];
        QCOMPARE(later.runTime, kLate);
        qv::CopyRepeatsToMain(QStringLiteral("End"), tst_repeats::kSample, {later}, kNow);
        const db::Row r = db::rows(0, QStringLiteral("SELECT * FROM EndResults WHERE SampleID = ?"), {tst_repeats::kSample}).value(0);
        QCOMPARE(r["Valid"].toInt(), 1);
        // Both repeats hold 2.50, so the result cannot tell which was taken; the run time can.
        QCOMPARE(r["RunTime"].toDateTime(), kLate);
    }

    void immunologyCopiesTheHighlightedRepeatOnly()
    {
        define(QStringLiteral("Imm"), QStringLiteral("IGE"));
        fx::result(QStringLiteral("ImmResults"), tst_repeats::kSample, QStringLiteral("IGE"), QStringLiteral("10"));
        repeat(QStringLiteral("ImmRepeats"), QStringLiteral("IGE"), QStringLiteral("11"), kEarly);
        repeat(QStringLiteral("ImmRepeats"), QStringLiteral("IGE"), QStringLiteral("12"), kLate);
        const QList<qv::RepeatRow> rows = qv::ChemistryRepeatRows(QStringLiteral("Imm"), tst_repeats::kSample, {}, QStringLiteral("Default"));
        QCOMPARE(rows.size(), 2);
        // The row is chosen by its shown value "12.0", but the main result receives the stored
        // text "12", as the next check expects.
        qv::CopyRepeatsToMain(QStringLiteral("Imm"), tst_repeats::kSample, {rowFor(rows, QStringLiteral("12.0"))}, kNow);
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("ImmResults")), QStringList{QStringLiteral("IGE|12")});
        // The repeat that was not highlighted stays, where biochemistry would have removed it.
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("ImmRepeats")), QStringList{QStringLiteral("IGE|11")});
    }

    void bloodGasAndCoagulationCopies()
    {
        define(QStringLiteral("Bga"), QStringLiteral("PH"), 2);
        fx::result(QStringLiteral("BgaResults"), tst_repeats::kSample, QStringLiteral("PH"), QStringLiteral("7.30"));
        repeat(QStringLiteral("BgaRepeats"), QStringLiteral("PH"), QStringLiteral("7.41"), kLate);
        const QList<qv::RepeatRow> bga = qv::ChemistryRepeatRows(QStringLiteral("Bga"), tst_repeats::kSample, {QStringLiteral("PHs")});
        QCOMPARE(bga.size(), 1);
        qv::CopyRepeatsToMain(QStringLiteral("Bga"), tst_repeats::kSample, bga, kNow);
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("BgaResults")), QStringList{QStringLiteral("PH|7.41")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BgaRepeats")), 0);

        db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                   {{"Code", "2"}, {"TestName", "PT"}, {"InUse", 1}, {"AgeFromDays", 0}, {"AgeToDays", 43830}});
        db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                   {{"Code", "8"}, {"TestName", "OLD"}, {"InUse", 0}, {"AgeFromDays", 0}, {"AgeToDays", 43830}});
        // Code 2 has two repeats that differ in units, and code 8 belongs to a test not in use.
        // The list must therefore hold two of these three rows.
        for (const auto& [code, result, units] :
             {std::tuple{"2", "12.0", "secs"}, std::tuple{"2", "1.1", "ratio"}, std::tuple{"8", "5", "secs"}})
            db::insert(qvtest::conn(), QStringLiteral("CoagRepeats"),
                       {{"SampleID", tst_repeats::kSample}, {"Code", code}, {"Result", result}, {"Units", units}});
        // The validated main result is in seconds, so it should lock the repeat in seconds and
        // leave the ratio free.
        db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                   {{"SampleID", tst_repeats::kSample}, {"Code", "2"}, {"Result", "11.0"}, {"Units", "secs"}, {"Valid", 1}});
        const QList<qv::RepeatRow> coag = qv::CoagRepeatRows(tst_repeats::kSample, false);
        QCOMPARE(coag.size(), 2);
        const qv::RepeatRow secs = rowFor(coag, QStringLiteral("12.0"));
        const qv::RepeatRow ratio = rowFor(coag, QStringLiteral("1.1"));
        QVERIFY(qv::MainResultValidated(QStringLiteral("Coag"), tst_repeats::kSample, secs));
        // The main result is looked up by code and units together. There is no ratio row for code
        // 2 yet, which counts as not validated.
        QVERIFY(!qv::MainResultValidated(QStringLiteral("Coag"), tst_repeats::kSample, ratio));
        qv::CopyRepeatsToMain(QStringLiteral("Coag"), tst_repeats::kSample, {ratio}, kNow);
        // The ratio is added as a row of its own beside the seconds. Matching by code alone would
        // have met the validated 11.0.
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("CoagResults"), QStringLiteral("Code, Result, Units, Valid")),
                 (QStringList{QStringLiteral("2|1.1|ratio|0"), QStringLiteral("2|11.0|secs|1")}));
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("CoagRepeats"), QStringLiteral("Code, Units")),
                 (QStringList{QStringLiteral("2|secs"), QStringLiteral("8|secs")}));
        // Delete All takes the repeats listed: the one of a test no longer in use stays.
        qv::DeleteAllRepeats(QStringLiteral("Coag"), tst_repeats::kSample, qv::CoagRepeatRows(tst_repeats::kSample, false));
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("CoagRepeats"), QStringLiteral("Code, Units")), QStringList{QStringLiteral("8|secs")});
    }

    // The coagulation viewer lists the repeats of tests in use, named, in a
    // fixed number of statements however many repeats the sample holds.
    void coagulationRepeatsAreListedInAFixedNumberOfStatements()
    {
        // Returns the number of statements one listing took, with the names sorted. The counter is
        // read before and after and subtracted, so the result does not depend on it starting at
        // zero.
        auto listed = [] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            QStringList names;
            for (const qv::RepeatRow& r : qv::CoagRepeatRows(tst_repeats::kSample, false))
                names.append(r.test + QLatin1Char('=') + r.result);
            const qint64 n = db::statementCount().statements - before;
            db::countStatements(false);
            names.sort();
            return std::pair{n, names};
        };
        tst_repeats::twoRepeats(QStringLiteral("Coag"));
        // The baseline is measured with two repeats stored and compared below with five, so no
        // fixed number is written into the test. One query more for each repeat or definition
        // would make the two counts differ.
        const qint64 two = listed().first;
        // Code 5 is not in use, so T5 must be absent from the names while T4 and T6 appear.
        for (const auto& [code, inUse] : {std::pair{"4", 1}, std::pair{"5", 0}, std::pair{"6", 1}}) {
            db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                       {{"Code", code}, {"TestName", QString(QStringLiteral("T") + QLatin1String(code))}, {"InUse", inUse},
                        {"AgeFromDays", 0}, {"AgeToDays", 43830}});
            db::insert(qvtest::conn(), QStringLiteral("CoagRepeats"),
                       {{"SampleID", tst_repeats::kSample}, {"Code", code}, {"Result", "9.0"}, {"Units", "secs"}});
        }
        const auto [n, names] = listed();
        QCOMPARE(n, two);
        QCOMPARE(names, (QStringList{"T2=12.0", "T3=12.0", "T4=9.0", "T6=9.0"}));
    }

    // A main result validated at another workstation after its repeat was
    // highlighted keeps the values it was validated with: the copy of every
    // highlighted repeat is refused in the lock's words, and again on a second try.
    void aMainResultValidatedMeanwhileTakesNoRepeat_data() { tst_repeats::departments(); }
    void aMainResultValidatedMeanwhileTakesNoRepeat()
    {
        QFETCH(QString, dept);
        // The list has to be read before the other connection validates, as a user would have it
        // on screen at that moment.
        const QList<qv::RepeatRow> rows = tst_repeats::twoRepeats(dept);
        QCOMPARE(rows.size(), 2);
        const QString results = dept + QStringLiteral("Results");
        const QString repeats = dept + QStringLiteral("Repeats");
        // The second test is the one validated, so the first could still be copied by itself. This
        // makes the test show that the refusal covers the whole selection.
        const QString second = dept == QLatin1String("Coag") ? QStringLiteral("3") : QStringLiteral("T2");
        // A second connection plays the other workstation, so the change does not come through the
        // connection that the code under test uses.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE %1 SET Valid = 1 WHERE Code = ?").arg(results), {second});
        // The second round checks that the first refusal left nothing behind, such as a refreshed
        // copy of the row, that would let a retry through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                qv::CopyRepeatsToMain(dept, tst_repeats::kSample, rows, kNow);
                QFAIL("copied over a validated result");
            } catch (const db::ChangedElsewhere& e) {
                // ChangedElsewhere alone does not say why the copy was refused; lockTaken() must
                // also be true for it to be the validation lock.
                QVERIFY(e.lockTaken());
            }
        }
        // The first test also keeps 11.0, although its own main result was not validated: either
        // the whole selection is copied or none of it.
        QCOMPARE(tst_repeats::rowsOf(results, QStringLiteral("Result, Valid")),
                 (QStringList{QStringLiteral("11.0|0"), QStringLiteral("11.0|1")}));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(repeats)), 2);
    }

    // "Delete All Repeats" removes the repeats the viewer lists and no other:
    // one stored after the list was read stays; a listed one removed or
    // changed meanwhile refuses the lot.
    void deleteAllTakesTheRepeatsListed_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("left");
        for (const char* dept : {"Bio", "End", "Coag"}) {
            const QString d = QString::fromLatin1(dept);
            const QString code = d == QLatin1String("Coag") ? QStringLiteral("2") : QStringLiteral("T1");
            // An empty statement means that nothing happens between reading the list and deleting.
            QTest::addRow("%s: every listed repeat goes", dept) << d << QString() << QStringList();
            // The new repeat uses the code of a listed one and differs in its result, so deleting
            // by sample and code alone would take it too and fail this row.
            QTest::addRow("%s: a repeat stored after the list stays", dept)
                << d << QStringLiteral("INSERT INTO %1Repeats (SampleID, Code, Result, Units) VALUES (800, '%2', '13.0', 'secs')").arg(d, code)
                << QStringList{code + QStringLiteral("|13.0")};
            // Just the first repeat is changed, from 12.0 to 12.5. The second still matches the
            // list, and its presence in the expected rows shows that no part of the delete was
            // carried out.
            QTest::addRow("%s: a listed repeat changed meanwhile keeps them all", dept)
                << d << QStringLiteral("UPDATE %1Repeats SET Result = '12.5' WHERE Code = '%2'").arg(d, code)
                << QStringList{code + QStringLiteral("|12.5"), (d == QLatin1String("Coag") ? QStringLiteral("3") : QStringLiteral("T2")) + QStringLiteral("|12.0")};
        }
    }
    void deleteAllTakesTheRepeatsListed()
    {
        QFETCH(QString, dept);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, left);
        const QList<qv::RepeatRow> rows = tst_repeats::twoRepeats(dept);
        QCOMPARE(rows.size(), 2);
        if (!meanwhile.isEmpty()) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, meanwhile);
        }
        // The expected outcome is read from the first word of the statement. A new data row whose
        // statement starts otherwise, such as a DELETE, is treated as one that must not be
        // refused.
        const bool refused = meanwhile.startsWith(QLatin1String("UPDATE"));
        if (refused)
            QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::DeleteAllRepeats(dept, tst_repeats::kSample, rows));
        else
            qv::DeleteAllRepeats(dept, tst_repeats::kSample, rows);
        // Checked after the refusal as well as after the delete, so a refusal that had already
        // removed a row would show here.
        QCOMPARE(tst_repeats::rowsOf(dept + QStringLiteral("Repeats")), left);
    }

    // Two runs alike in every listed column are two repeats: Delete All removes both.
    void deleteAllRemovesEqualRuns()
    {
        define(QStringLiteral("End"), QStringLiteral("TSH"), 2);
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("2.50"), kLate);
        // Same code, result and run time as the line above, so nothing in the listed columns tells
        // the two rows apart. The delete must neither stop after one nor take the second match for
        // a change made elsewhere.
        repeat(QStringLiteral("EndRepeats"), QStringLiteral("TSH"), QStringLiteral("2.50"), kLate);
        const QList<qv::RepeatRow> rows = qv::ChemistryRepeatRows(QStringLiteral("End"), tst_repeats::kSample, {}, QStringLiteral("Default"));
        QCOMPARE(rows.size(), 2);
        qv::DeleteAllRepeats(QStringLiteral("End"), tst_repeats::kSample, rows);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndRepeats")), 0);
    }

    void toxicology()
    {
        // Sample type "T" marks the tests that the toxicology list takes. NA is defined below
        // without it and must not appear.
        for (const char* code : {"AMP", "COC"})
            fx::definition(QStringLiteral("BioTestDefinitions"), QString::fromLatin1(code), {0, 365, 0, 1, 0, 1}, QString(),
                           QStringLiteral("T"));
        // AMP gets a second age band, 366 days and up, next to the 0 to 365 of the loop. It must
        // still be listed once, so three rows of type T give two tests.
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("AMP"), {366, 43830, 0, 1, 0, 1}, QString(),
                       QStringLiteral("T"));
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), {0, 43830, 0, 1, 0, 1});
        // The priority puts AMP after COC, against the order of both their codes and their
        // insertion, so the checks below show that PrintPriority decides the order.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET PrintPriority = 2 WHERE Code = 'AMP'"));
        const QList<qv::ToxicologyTest> tests = qv::ToxicologyTests();
        QCOMPARE(tests.size(), 2);
        QCOMPARE(tests[0].code, QStringLiteral("COC"));
        QCOMPARE(tests[1].code, QStringLiteral("AMP"));
        QCOMPARE(tests[1].shortName, QStringLiteral("AMPs"));

        // Only AMP has an open request. Saving must remove it, and must store COC even though
        // nothing was requested for it.
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", tst_repeats::kSample}, {"Code", "AMP"}});
        qv::SaveToxicology(tst_repeats::kSample, {{QStringLiteral("COC"), QStringLiteral("Positive")}, {QStringLiteral("AMP"), QStringLiteral("Negative")}},
                           QDate(2024, 3, 5), kNow);
        // Saved results start unvalidated and unprinted and carry the sample type T. The rows come
        // back ordered by code, so AMP is first here although COC was saved first.
        QCOMPARE(tst_repeats::rowsOf(QStringLiteral("BioResults"), QStringLiteral("Code, Result, SampleType, Valid, Printed")),
                 (QStringList{QStringLiteral("AMP|Negative|T|0|0"), QStringLiteral("COC|Positive|T|0|0")}));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests")), 0);
    }
};

// The moc file included below has to stay, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same file.
QV_TEST(TestRepeats)
#include "tst_repeats.moc"
