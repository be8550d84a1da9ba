// The coagulation tab's lines and save, manual results and comment codes, and
// the referred-tests tab's save, without a screen.
#include "ResultFixtures.h"
#include "db/GuardedWrite.h"
#include "db/StatementCount.h"
#include "frame/core/basOptions.h"
#include "results/CoagEntry.h"
#include "results/ExtEntry.h"
#include "support/TestSupport.h"
#include <QTest>

namespace {

namespace tst_coagentry {
// The sample under test. init() gives it a demographics row and coagResult() stores results under
// it; the patient's earlier sample is 600.
const qint64 kSample = 700;
} // namespace tst_coagentry
// These units are stored with the letter Æ but shown as ug/ml. A save has to go by the stored
// spelling, or it would not find the row again.
const QString kMicro = QStringLiteral("\u00C6G/ML");

namespace tst_coagentry {
// A coagulation test of every age: male 10 - 14, female 11 - 15, plausible 0 - 100.
void coagTest(const QString& code, const QString& name, int dp, const QString& units = QStringLiteral("secs"),
              int inUse = 1, int priority = 1)
{
    // The limits differ by sex, so a range tells which pair was used: 10 - 14 can come from the
    // male one alone. Ages run from 0 to 43830 days, some 120 years. The priority fixes the order
    // of the lines, which the tests rely on when they pick a line by its index.
    db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
               {{"Code", code}, {"TestName", name}, {"Units", units}, {"DP", dp}, {"InUse", inUse},
                {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"MaleLow", 10}, {"MaleHigh", 14}, {"FemaleLow", 11},
                {"FemaleHigh", 15}, {"PlausibleLow", 0}, {"PlausibleHigh", 100}, {"PrintPriority", priority}});
}

void coagResult(const QString& code, const QString& result, const QString& units, int valid = 0)
{
    // UserName and HealthLink are left out on purpose of the counts later on: a UserName found in
    // a row then shows that a save, or the test itself, has written it.
    db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
               {{"SampleID", tst_coagentry::kSample}, {"Code", code}, {"Result", result}, {"Units", units}, {"Valid", valid},
                {"Printed", 0}, {"Analyser", "ACL"}, {"RunDate", QDate(2024, 3, 5)},
                {"RunTime", QDateTime(QDate(2024, 3, 5), QTime(9, 40))}});
}
} // namespace tst_coagentry

qv::CoagPatient patient(const QString& sex = QStringLiteral("M"))
{
    // What the screen hands to the load. Of the delta fields just the sample is set, so no earlier
    // results are compared until withEarlierSample() fills in the rest. An empty sex asks for
    // lines without ranges.
    qv::CoagPatient p;
    p.delta.sample = tst_coagentry::kSample;
    p.dobText = QStringLiteral("01/01/1970");
    p.screenSex = sex;
    p.runDate = QDate(2024, 3, 5);
    return p;
}

// Saves the lines as the load showed them, with the results given changed.
void saveShown(qv::CoagMark mark, const QMap<QString, QString>& changed = {}, const QString& warfarin = {},
               bool warfarinChanged = false)
{
    // Loads first, as the tab does, so that each line of the save carries what was read (stored
    // code, units, result and validity), then the text shown and the text now in the cell. The
    // last two tell a typed change from mere formatting; the stored values tell whether the row is
    // still as it was read.
    const qv::CoagShown shown = qv::LoadCoagulationLines(patient());
    qv::CoagSave s;
    s.sample = tst_coagentry::kSample;
    s.mark = mark;
    s.userCode = QStringLiteral("AB");
    s.warfarin = warfarin;
    // A dose passed in counts as a change by itself; the switch lets a caller report a change with
    // an empty text as well.
    s.warfarinChanged = warfarinChanged || !warfarin.isEmpty();
    // The dose as stored before the save goes along with the new one, in the same way as the
    // stored values of the lines.
    s.warfarinRead = qv::StoredWarfarinValue(tst_coagentry::kSample);
    // The changes are keyed by the test's shown name, not its code. A line without an entry
    // repeats its shown text and so counts as untouched.
    for (const qv::CoagLine& l : shown.lines)
        s.lines.append({l.storedCode, l.storedUnits, l.storedResult, l.storedValid, l.result,
                        changed.value(l.name, l.result)});
    qv::SaveCoag(s);
}

namespace tst_coagentry {
QStringList stored(const QString& code)
{
    // One entry for each stored row of the test, as result|units. Comparing with a list of one
    // entry therefore also shows that a save added no second row under the shown units.
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Result, Units FROM CoagResults WHERE SampleID = ? AND Code = ? "
                                                       "ORDER BY Units"),
                                     {tst_coagentry::kSample, code}))
        out.append(r["Result"].toString() + QLatin1Char('|') + r["Units"].toString());
    return out;
}

// The patient seen before: sample 600 of "Ann Other", four days older than
// the sample shown, whose results the delta compares with.
void withEarlierSample(qv::CoagPatient& p)
{
    // The earlier sample belongs to the same patient by name and birth date, so these must agree
    // between the patient given to the load and the demographics of sample 600.
    p.delta.name = QStringLiteral("Ann Other");
    p.delta.dob = QDate(1970, 1, 1);
    p.delta.sampleDate = QDate(2024, 3, 5);
    p.delta.moment = QDateTime(p.delta.sampleDate, QTime(9, 0));
    // This is an UPDATE because init() has already stored the row of sample 700; without that row
    // it would change nothing.
    db::exec(0, QStringLiteral("UPDATE Demographics SET PatName = 'Ann Other', SampleDate = ? WHERE SampleID = ?"),
             {p.delta.moment, tst_coagentry::kSample});
    // Stores the demographics alone. The test adds the earlier results itself, under the codes it
    // wants compared.
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{"SampleID", 600}, {"PatName", "Ann Other"}, {"DoB", QDate(1970, 1, 1)},
                {"SampleDate", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
}
} // namespace tst_coagentry

} // namespace

// Each test puts rows straight into the tables or values into a structure, calls the function the
// tab would call, and checks what it returns or what is stored afterwards. Load and save are tied
// by the stored values that each line carries: a save is judged against what the load read, so a
// change from another workstation has to be made between the two. Functions ending in _data supply
// the rows for the test of the same name.
class TestCoagEntry : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each data row, so that counts over a whole table, with no sample named, see
        // just the rows of the current case.
        qvtest::clean();
        qv::InitOptions();
        // Has to follow the cleaning, so that the row is there when the test starts.
        fx::demographics(tst_coagentry::kSample, QDate(1970, 1, 1), QStringLiteral("M"), QDate(2024, 3, 5));
    }

    void shownResult_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        // A value that comes to zero at the decimals shown reads Check: 0 at two decimals, and
        // also 0.2 at none, since it rounds to 0.
        QTest::newRow("zero of two decimals") << "0" << 2 << "Check";
        QTest::newRow("zero of none") << "0.2" << 0 << "Check";
        QTest::newRow("rounded to two") << "1.234" << 2 << "1.23";
        QTest::newRow("one decimal") << "12" << 1 << "12.0";
        // With three decimals the stored text is left alone, so the fourth digit of 1.2345 stays,
        // while two decimals turn 1.234 into 1.23.
        QTest::newRow("three decimals as stored") << "1.2345" << 3 << "1.2345";
        QTest::newRow("a sign keeps the text") << "<0.5" << 1 << "<0.5";
    }

    void shownResult()
    {
        QFETCH(QString, stored);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QCOMPARE(qv::CoagShownResult(stored, decimals), shown);
    }

    void linesWithUnitsRangesAndFlags()
    {
        // PT has a plain range, RATIO and DDIMER have units that are shown in another form, and
        // OLD is not in use. The priorities 1 to 4 set the order in which the lines are checked
        // below.
        tst_coagentry::coagTest(QStringLiteral("2"), QStringLiteral("PT"), 1, QStringLiteral("secs"), 1, 1);
        tst_coagentry::coagTest(QStringLiteral("1"), QStringLiteral("RATIO"), 2, QStringLiteral("INR"), 1, 2);
        tst_coagentry::coagTest(QStringLiteral("13"), QStringLiteral("DDIMER"), 2, kMicro, 1, 3);
        tst_coagentry::coagTest(QStringLiteral("9"), QStringLiteral("OLD"), 1, QStringLiteral("secs"), 0, 4);
        tst_coagentry::coagResult(QStringLiteral("2"), QStringLiteral("16"), QStringLiteral("secs"));
        tst_coagentry::coagResult(QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("INR"));
        tst_coagentry::coagResult(QStringLiteral("13"), QStringLiteral("0.4"), kMicro);
        // A result of a test not in use gives no line, so the five stored results make four lines.
        tst_coagentry::coagResult(QStringLiteral("9"), QStringLiteral("12"), QStringLiteral("secs"));
        // No definition: shown last by its code, as stored, without range or flag.
        tst_coagentry::coagResult(QStringLiteral("77"), QStringLiteral("12.34"), QStringLiteral("secs"));

        const qv::CoagShown shown = qv::LoadCoagulationLines(patient());
        QVERIFY(shown.stored);
        QCOMPARE(shown.lines.size(), 4);
        QCOMPARE(shown.lines[3].name, QStringLiteral("77"));
        QCOMPARE(shown.lines[3].result, QStringLiteral("12.34"));
        QCOMPARE(shown.lines[3].range, QString());
        QCOMPARE(shown.lines[3].flag, QString());
        // 16 is above the male high of 14, which gives H and the high colour; one decimal makes it
        // 16.0.
        const qv::CoagLine& pt = shown.lines[0];
        QCOMPARE(pt.name, QStringLiteral("PT"));
        QCOMPARE(pt.result, QStringLiteral("16.0"));
        QCOMPARE(pt.range, QStringLiteral("10 - 14"));
        QCOMPARE(pt.flag, QStringLiteral("H"));
        QCOMPARE(int(pt.colour), int(qv::CoagColour::High));
        // Units of INR are shown as R, and the line has no range although its definition carries
        // the same 10 - 14 as PT.
        QCOMPARE(shown.lines[1].units, QStringLiteral("R"));
        QCOMPARE(shown.lines[1].range, QString());
        QCOMPARE(shown.lines[2].units, QStringLiteral("ug/ml"));
        // 0.4 is under the definition's low of 10 and would be L if that limit were applied; no
        // flag is expected for this line.
        QCOMPARE(shown.lines[2].flag, QString());
        QCOMPARE(shown.runText, QStringLiteral("05/03/2024 09:40"));

        // No sex on the screen: no ranges, no flags, no colours.
        for (const qv::CoagLine& l : qv::LoadCoagulationLines(patient(QString())).lines) {
            // The same stored results gave PT its range and H a moment ago, so the empty fields
            // come from the sex alone.
            QCOMPARE(l.range, QString());
            QCOMPARE(l.flag, QString());
            QCOMPARE(int(l.colour), int(qv::CoagColour::None));
        }
    }

    // A result whose code is stored in another case than its definition's
    // still shows its range and flag.
    void aResultFindsItsDefinitionWhateverTheCase()
    {
        // The codes differ in nothing but case. Matched by exact case, the result would be treated
        // like code 77 in the test before: shown by its code, with neither range nor flag.
        tst_coagentry::coagTest(QStringLiteral("PTX"), QStringLiteral("Prothrombin"), 1);
        tst_coagentry::coagResult(QStringLiteral("ptx"), QStringLiteral("16"), QStringLiteral("secs"));
        const qv::CoagShown shown = qv::LoadCoagulationLines(patient());
        QCOMPARE(shown.lines.size(), 1);
        QCOMPARE(shown.lines[0].range, QStringLiteral("10 - 14"));
        QCOMPARE(shown.lines[0].flag, QStringLiteral("H"));
    }

    // The tab reads its tests' definitions, names and decimals once for all
    // its results, and the patient's earlier results of the tests compared
    // together: six results cost the statements of one, shown without ranges
    // (no sex on the screen) or with their ranges and flags, each compared
    // with its earlier result.
    void definitionsReadOnceForTheTab_data()
    {
        QTest::addColumn<QString>("screenSex");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no sex on the screen: names and decimals") << QString() << false;
        QTest::newRow("sex on the screen: ranges and flags as well") << QStringLiteral("M") << false;
        QTest::newRow("a patient with earlier results: their delta lines as well") << QStringLiteral("M") << true;
    }
    void definitionsReadOnceForTheTab()
    {
        QFETCH(QString, screenSex);
        QFETCH(bool, earlier);
        qv::CoagPatient p = patient(screenSex);
        if (earlier) {
            tst_coagentry::withEarlierSample(p);
            // The earlier results of all six tests are in place before the first count, so the two
            // counts differ just in the number of results on sample 700.
            for (int t = 1; t <= 6; ++t)
                db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                           {{"SampleID", 600}, {"Code", QString::number(20 + t)}, {"Result", "5.5"}, {"Units", "secs"}});
        }
        // Counts the statements of a single load. The total is noted before and subtracted after,
        // so statements counted earlier do not matter. The lines are returned with the count, to
        // be checked without another load.
        const auto statementsOf = [&] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const qv::CoagShown shown = qv::LoadCoagulationLines(p);
            db::countStatements(false);
            return std::pair{db::statementCount().statements - before, shown};
        };
        // All six definitions exist before the first count. t % 3 spreads the decimals over 0, 1
        // and 2, so a line's text shows whether it got its own definition: T1 has one decimal, T2
        // two.
        for (int t = 1; t <= 6; ++t)
            tst_coagentry::coagTest(QString::number(20 + t), QStringLiteral("T%1").arg(t), t % 3, QStringLiteral("secs"),
                                    1, t);
        // The gap between 5.5 and 1.5 is 4, over the limit of 1, so each test yields a delta line.
        // The UPDATE has no condition and reaches the definitions stored so far, so it must follow
        // the loop above.
        if (earlier)
            db::exec(0, QStringLiteral("UPDATE CoagTestDefinitions SET DoDelta = 1, DeltaLimit = 1, CheckTime = 30"));
        tst_coagentry::coagResult(QStringLiteral("21"), QStringLiteral("1.5"), QStringLiteral("secs"));
        const auto [one, first] = statementsOf();
        for (int t = 2; t <= 6; ++t)
            tst_coagentry::coagResult(QString::number(20 + t), QStringLiteral("1.5"), QStringLiteral("secs"));
        const auto [six, all] = statementsOf();
        // A separate statement for each definition or each earlier result would make the second
        // count larger than the first.
        QCOMPARE(six, one);
        QCOMPARE(all.lines.size(), 6);
        QStringList deltas;
        for (int t = 1; t <= 6; ++t) {
            QCOMPARE(all.lines[t - 1].name, QStringLiteral("T%1").arg(t));
            // The expected text comes from CoagShownResult itself; its own cases are checked in
            // shownResult.
            QCOMPARE(all.lines[t - 1].result, qv::CoagShownResult(QStringLiteral("1.5"), t % 3));
            // The sample is a man's: his range, and 1.5 below it.
            QCOMPARE(all.lines[t - 1].range, screenSex.isEmpty() ? QString() : QStringLiteral("10 - 14"));
            QCOMPARE(all.lines[t - 1].flag, screenSex.isEmpty() ? QString() : QStringLiteral("L"));
            if (earlier)
                deltas.append(QStringLiteral("01/03/2024 (600) T%1 5.5\r").arg(t));
        }
        // One entry per test in the order of the lines: date, sample number, test name and the
        // earlier result, closed by a carriage return and joined with nothing between. Without an
        // earlier sample the list is empty, and so must deltaLines be.
        QCOMPARE(all.deltaLines, deltas.join(QString()));
    }

    // The shown forms never replace the stored ones; a changed result is written.
    void saveKeepsWhatIsStored()
    {
        // In each row the shown form differs from the stored one: 0 shows as Check, 1.234 as 1.23,
        // INR as R, and the Æ units as ug/ml. A save that wrote back what the tab shows would
        // damage all four.
        tst_coagentry::coagTest(QStringLiteral("2"), QStringLiteral("PT"), 2);
        tst_coagentry::coagTest(QStringLiteral("3"), QStringLiteral("APTT"), 2, QStringLiteral("secs"), 1, 2);
        tst_coagentry::coagTest(QStringLiteral("1"), QStringLiteral("INR"), 2, QStringLiteral("INR"), 1, 3);
        tst_coagentry::coagTest(QStringLiteral("13"), QStringLiteral("DDIMER"), 2, kMicro, 1, 4);
        tst_coagentry::coagResult(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("secs"));
        tst_coagentry::coagResult(QStringLiteral("3"), QStringLiteral("1.234"), QStringLiteral("secs"));
        tst_coagentry::coagResult(QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("INR"));
        tst_coagentry::coagResult(QStringLiteral("13"), QStringLiteral("0.4"), kMicro);
        QCOMPARE(qv::LoadCoagulationLines(patient()).lines[0].result, QStringLiteral("Check"));
        QCOMPARE(int(qv::LoadCoagulationLines(patient()).lines[0].colour), int(qv::CoagColour::Check));

        // Nothing changed: nothing written.
        saveShown(qv::CoagMark::Keep);
        QCOMPARE(tst_coagentry::stored(QStringLiteral("2")), QStringList{QStringLiteral("0|secs")});
        QCOMPARE(tst_coagentry::stored(QStringLiteral("3")), QStringList{QStringLiteral("1.234|secs")});
        QCOMPARE(tst_coagentry::stored(QStringLiteral("1")), QStringList{QStringLiteral("2.5|INR")});
        QCOMPARE(tst_coagentry::stored(QStringLiteral("13")), QStringList{QString(QStringLiteral("0.4|") + kMicro)});
        // coagResult() stores no UserName, so one found here would give away a row written without
        // a change. The count of four after it shows that no row was added either.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE UserName IS NOT NULL")), 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults")), 4);

        // The blanks around the typed result and the dose are dropped. The validation reaches the
        // three untouched rows as well as the typed one, and all four take the user's code.
        saveShown(qv::CoagMark::Validate, {{QStringLiteral("APTT"), QStringLiteral(" 31.5 ")}}, QStringLiteral(" 5mg "));
        QCOMPARE(tst_coagentry::stored(QStringLiteral("3")), QStringList{QStringLiteral("31.5|secs")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1 AND UserName = 'AB'")), 4);
        QCOMPARE(qv::StoredWarfarin(tst_coagentry::kSample), QStringLiteral("5mg"));

        // Puts the flag on each row, so that the next two saves show which of them clears it.
        db::exec(0, QStringLiteral("UPDATE CoagResults SET HealthLink = 1"));
        // A plain save keeps the validation; the un-validate button withdraws it.
        saveShown(qv::CoagMark::Keep);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1 AND HealthLink = 1")), 4);
        // Withdrawing clears HealthLink together with Valid, where the plain save just before left
        // both standing.
        saveShown(qv::CoagMark::Withdraw);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 0 AND HealthLink = 0")), 4);
        // An emptied warfarin box leaves the stored dose.
        saveShown(qv::CoagMark::Keep, {}, QStringLiteral("  "), true);
        // The switch reported a change, but a text of blanks is not taken as a new dose.
        QCOMPARE(qv::StoredWarfarin(tst_coagentry::kSample), QStringLiteral("5mg"));
    }

    // A save writes what this workstation changed, over what it read: what
    // another workstation stored meanwhile on other rows or columns stays, and
    // a row it changed under the save refuses the whole save.
    void saveWritesOnlyWhatChanged_data()
    {
        // An empty typedPT leaves PT as shown. "elsewhere" is a statement run over a second
        // connection between load and save; empty means none.
        QTest::addColumn<QString>("typedPT");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("expected");
        // The mark travels through the table as an int and is cast back in the test, so CoagMark
        // need not be declared as a meta-type.
        const int keep = int(qv::CoagMark::Keep), validate = int(qv::CoagMark::Validate),
                  withdraw = int(qv::CoagMark::Withdraw);
        // Rows: PT (2) 12.34 not valid, APTT (3) 30 valid by XY, both to be sent (HealthLink 1).
        QTest::newRow("a typed result is written; the other row keeps its validation and code")
            << "13" << keep << "" << false << "2|13|0|AB|0;3|30|1|XY|1";
        // Each expected row reads Code|Result|Valid|UserName|HealthLink. The other workstation
        // changes APTT while this save writes PT alone, so the save goes through and ZZ stays.
        QTest::newRow("a plain save keeps a validation stored elsewhere after the load")
            << "13" << keep << "UPDATE CoagResults SET Valid = 1, UserName = 'ZZ' WHERE Code = '3'" << false
            << "2|13|0|AB|0;3|30|1|ZZ|1";
        // Now the change falls on the row being written: PT was read as not valid and is valid by
        // the time of the save, so 13 is refused even though the stored result is still 12.34.
        QTest::newRow("a plain save of another row keeps a row validated elsewhere")
            << "13" << keep << "UPDATE CoagResults SET Valid = 1, UserName = 'ZZ' WHERE Code = '2'" << true
            << "2|12.34|1|ZZ|1;3|30|1|XY|1";
        // PT was read as 12.34 but holds 14 when the save comes. The user code stays XY and
        // HealthLink 1, so nothing of the refused save has gone in.
        QTest::newRow("a result entered elsewhere is never written over")
            << "13" << keep << "UPDATE CoagResults SET Result = '14' WHERE Code = '2'" << true
            << "2|14|0|XY|1;3|30|1|XY|1";
        // Nothing is typed, but marking PT valid is a write too. It would vouch for the 12.34 that
        // was on the screen, not for the 15 now stored.
        QTest::newRow("a validation validates only the result listed")
            << "" << validate << "UPDATE CoagResults SET Result = '15' WHERE Code = '2'" << true
            << "2|15|0|XY|1;3|30|1|XY|1";
        // APTT is valid already and keeps XY; PT takes AB. HealthLink stays 1 on both, whereas a
        // typed result sets it to 0, as in the first row.
        QTest::newRow("a validation marks the rows not yet valid")
            << "" << validate << "" << false << "2|12.34|1|AB|1;3|30|1|XY|1";
        // PT was not valid, so there is nothing to withdraw and it keeps XY and its HealthLink of
        // 1. APTT loses both marks and takes AB.
        QTest::newRow("the un-validate button withdraws every validation")
            << "" << withdraw << "" << false << "2|12.34|0|XY|1;3|30|0|AB|0";
        // Finding no row to update has to count as a change made elsewhere; inserting one instead
        // would bring the deleted result back.
        QTest::newRow("a row deleted elsewhere is not stored again")
            << "13" << keep << "DELETE FROM CoagResults WHERE Code = '2'" << true << "3|30|1|XY|1";
    }

    void saveWritesOnlyWhatChanged()
    {
        QFETCH(QString, typedPT);
        QFETCH(int, mark);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, expected);
        tst_coagentry::coagTest(QStringLiteral("2"), QStringLiteral("PT"), 2);
        tst_coagentry::coagTest(QStringLiteral("3"), QStringLiteral("APTT"), 0, QStringLiteral("secs"), 1, 2);
        tst_coagentry::coagResult(QStringLiteral("2"), QStringLiteral("12.34"), QStringLiteral("secs"));
        tst_coagentry::coagResult(QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"), 1);
        // Gives both rows a known user and flag, so that the final text shows column by column
        // what the save touched.
        db::exec(0, QStringLiteral("UPDATE CoagResults SET UserName = 'XY', HealthLink = 1"));

        // saveShown() does not serve here because it loads and saves in one go, and the other
        // workstation's change has to fall between the two.
        const qv::CoagShown shown = qv::LoadCoagulationLines(patient());
        QCOMPARE(shown.lines.size(), 2);
        qv::CoagSave s;
        s.sample = tst_coagentry::kSample;
        s.mark = qv::CoagMark(mark);
        s.userCode = QStringLiteral("AB");
        for (const qv::CoagLine& l : shown.lines)
            s.lines.append({l.storedCode, l.storedUnits, l.storedResult, l.storedValid, l.result,
                            l.name == QLatin1String("PT") && !typedPT.isEmpty() ? typedPT : l.result});
        if (!elsewhere.isEmpty()) {
            // The second connection lives just in this block, so its change is complete before
            // SaveCoag() starts.
            db::Connection other;
            qvtest::openSecond(other);
            db::exec(other, elsewhere);
        }
        bool wasRefused = false;
        // A refused save announces itself by this exception. It is caught so that the rows can be
        // compared in that case too: they must hold the other workstation's change and nothing of
        // this save.
        try {
            qv::SaveCoag(s);
        } catch (const db::ChangedElsewhere&) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        QStringList rows;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Result, Valid, UserName, HealthLink FROM "
                                                           "CoagResults WHERE SampleID = ? ORDER BY Code"),
                                         {tst_coagentry::kSample}))
            rows.append(QStringList{r["Code"].trimmed(), r["Result"].trimmed(), QString::number(r["Valid"].toInt()),
                                    r["UserName"].trimmed(), QString::number(r["HealthLink"].toInt())}
                            .join(QLatin1Char('|')));
        QCOMPARE(rows.join(QLatin1Char(';')), expected);
    }

    void manualResults()
    {
        tst_coagentry::coagTest(QStringLiteral("2"), QStringLiteral("PT"), 1);
        tst_coagentry::coagTest(QStringLiteral("99"), QStringLiteral("BAD SAMPLE"), 0);
        // Makes 99 the bad-sample code, so it has to be set before that test is added below.
        qv::COAGBAD.setAll(QStringLiteral("99"));
        qv::CoagManual m;
        m.sample = tst_coagentry::kSample;
        m.testName = QStringLiteral("PT");
        m.result = QStringLiteral("12.1");
        m.units = QStringLiteral("secs");
        m.userCode = QStringLiteral("AB");
        m.runDate = QDate(2024, 3, 5);
        // The 31 seconds are there to be dropped: the stored RunTime is expected to be 10:00
        // exactly.
        m.now = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 31));
        QCOMPARE(qv::AddManualCoag(m), qv::CoagAdded::Stored);
        // Stored meanwhile at another workstation: no second row of the test.
        m.result = QStringLiteral("13.0");
        QCOMPARE(qv::AddManualCoag(m), qv::CoagAdded::AlreadyStored);
        m.testName = QStringLiteral("BAD SAMPLE");
        m.result = QStringLiteral("Clotted");
        m.units = QString();
        // The bad sample is stored as well, and straight away as valid and printed, while the
        // ordinary manual result starts as not valid.
        QCOMPARE(qv::AddManualCoag(m), qv::CoagAdded::BadSample);
        const QList<db::Row> rows = db::rows(
            0, QStringLiteral("SELECT Code, Valid, Printed, UserName, Analyser, RunTime FROM CoagResults ORDER BY Code"));
        // Two rows from three calls: the refused 13.0 left none. The codes sort with 2 before 99,
        // so the first row is PT.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["Code"].toString(), QStringLiteral("2"));
        QCOMPARE(rows[0]["Valid"].toInt(), 0);
        QCOMPARE(rows[0]["Analyser"].toString(), QStringLiteral("Manual"));
        QCOMPARE(rows[0]["RunTime"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        QCOMPARE(rows[1]["Valid"].toInt(), 1);
        QCOMPARE(rows[1]["Printed"].toInt(), 1);
        QCOMPARE(rows[1]["UserName"].toString(), QStringLiteral("AB"));

        // Deleting a test takes it in every unit.
        tst_coagentry::coagResult(QStringLiteral("2"), QStringLiteral("1.1"), QStringLiteral("ratio"));
        // Test 2 now has one row in secs and one in ratio. No units are passed to the delete, and
        // both rows have to go.
        qv::DeleteCoagTest(tst_coagentry::kSample, QStringLiteral("2"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '2'")), 0);
    }

    void commentCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expanded"); // "-" nothing
        QTest::newRow("two-letter code at the end") << "See AB" << 6 << "See Abnormal clotting";
        QTest::newRow("three-letter code") << "x ANT" << 5 << "x Anticoagulated";
        // AB is a known code, so the caret is the reason for getting nothing: two characters
        // before it are not enough.
        QTest::newRow("caret after the second character") << "AB" << 2 << "-";
        // The caret stands between A and B, so no code ends at it. The code is found starting one
        // character earlier, and xy and q stay around the text put in its place.
        QTest::newRow("code starting before the caret") << "xyABq" << 3 << "xyAbnormal clottingq";
        QTest::newRow("text after the caret kept") << "See AB today" << 6 << "See Abnormal clotting today";
        // An unknown code still returns a value, the unchanged text, whereas the blank comment in
        // the next row returns nothing.
        QTest::newRow("no code: the text stays") << "hello world" << 5 << "hello world";
        QTest::newRow("blank comment") << "   " << 3 << "-";
        // The three characters before the caret are " AB", which match once the look-up has
        // trimmed them. Replacing all three would give "PatientAbnormal clotting".
        QTest::newRow("the blank before a two-letter code stays") << "Patient AB" << 10 << "Patient Abnormal clotting";
    }

    void commentCodes()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expanded);
        // As the list look-up matches: the code's outer blanks do not count.
        auto lookup = [](const QString& typed) {
            const QString code = typed.trimmed();
            if (code == QLatin1String("AB"))
                return QStringLiteral("Abnormal clotting");
            if (code == QLatin1String("ANT"))
                return QStringLiteral("Anticoagulated");
            return QString();
        };
        const auto e = qv::ExpandCoagComment(text, caret, lookup);
        // A dash marks the case without a value, so that it cannot be mistaken for an expansion
        // that returned an empty text.
        QCOMPARE(e ? e->text : QStringLiteral("-"), expanded);
    }

    void externalsSave()
    {
        // A stored test that none of the saved lines names. It has to outlast each save, and
        // validation must reach it as well; that is why the counts below are 3: this row, Vitamin
        // D and Zinc.
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                   {{"SampleID", tst_coagentry::kSample}, {"Analyte", "Hidden"}, {"OrderList", 9}, {"Valid", 1}, {"HealthLink", 1}});
        qv::ExtSave s;
        s.sample = tst_coagentry::kSample;
        s.userCode = QStringLiteral("AB");
        s.userName = QStringLiteral("Alice Brown");
        s.now = QDateTime(QDate(2024, 3, 6), QTime(12, 30, 15));
        // Two of the free texts, far apart, so that texts stored under a wrong index would show.
        s.etc[0] = QStringLiteral("first");
        s.etc[8] = QStringLiteral("last");
        qv::ExtLine a;
        a.analyte = QStringLiteral("Vitamin D");
        a.result = QStringLiteral(" 45 ");
        a.retDate = QStringLiteral("04/03/2024");
        a.sentDate = QStringLiteral("01/03/2024 08:15:00");
        a.sapCode = QStringLiteral("S1");
        // A line without a test name is not stored but keeps its place in the count: the last Zinc
        // line is the fourth, and its OrderList is expected to be 4.
        qv::ExtLine blank;
        qv::ExtLine b;
        b.analyte = QStringLiteral("Zinc");
        b.result = QStringLiteral("12");
        // The same test twice: the later line wins, so a single Zinc row with 13 is stored.
        qv::ExtLine b2 = b;
        b2.result = QStringLiteral("13");
        s.lines = {a, blank, b, b2};
        // The returned lines keep the places of those given, so index 2 is the first Zinc line. It
        // had no sent date and comes back with the moment of the save.
        const QList<qv::ExtLine> written = qv::SaveExtern(s);
        QCOMPARE(written[2].sentDate, QStringLiteral("06/Mar/2024 12:30:15"));

        const QList<qv::ExtLine> lines = qv::LoadExtLines(tst_coagentry::kSample);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].analyte, QStringLiteral("Vitamin D"));
        QCOMPARE(lines[0].result, QStringLiteral("45"));
        // Dates given with a number for the month are read back with its short name, and the
        // result above has lost its outer blanks.
        QCOMPARE(lines[0].retDate, QStringLiteral("04/Mar/2024"));
        QCOMPARE(lines[0].sentDate, QStringLiteral("01/Mar/2024 08:15:00"));
        QCOMPARE(lines[1].analyte, QStringLiteral("Zinc"));
        QCOMPARE(lines[1].result, QStringLiteral("13"));
        QCOMPARE(lines[1].retDate, QString());
        const db::Row zinc =
            db::rows(0, QStringLiteral("SELECT * FROM ExtResults WHERE SampleID = ? AND Analyte = 'Zinc'"), {tst_coagentry::kSample}).value(0);
        // An empty return date has to be stored as NULL, not as some default date.
        QVERIFY(zinc["RetDate"].isNull());
        QCOMPARE(zinc["SentDate"].toDateTime(), s.now);
        QCOMPARE(zinc["UserName"].toString(), QStringLiteral("Alice Brown"));
        QCOMPARE(zinc["OrderList"].toInt(), 4);
        const std::optional<qv::EtcFields> etc = qv::LoadEtc(tst_coagentry::kSample);
        QVERIFY(etc);
        QCOMPARE((*etc)[0], QStringLiteral("first"));
        QCOMPARE((*etc)[8], QStringLiteral("last"));

        // Validation marks every row; its withdrawal clears the results service's flag on every row.
        s.lines = {};
        // No lines are handed in, yet the stored rows stay and are marked. UserName now takes the
        // user's code, where the plain save wrote the full name.
        s.validate = true;
        qv::SaveExtern(s);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 1 AND UserName = 'AB'")), 3);
        db::exec(0, QStringLiteral("UPDATE ExtResults SET HealthLink = 1"));
        // The earlier request is cleared first, so that one save does not ask for both validation
        // and its withdrawal.
        s.validate = false;
        s.unvalidate = true;
        qv::SaveExtern(s);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 0 AND HealthLink = 0")), 3);
        // Three saves have gone by with the same free texts, and they share one row.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM etc")), 1);
    }

    // The referred test's sent date is the day it went to the outside laboratory.
    void sentDateIsNeverInvented_data()
    {
        QTest::addColumn<bool>("stored");     // a row of the test before the save
        QTest::addColumn<QString>("shown");   // the Sent Date cell
        QTest::addColumn<QDateTime>("expected"); // invalid: NULL
        const QDateTime now(QDate(2024, 3, 6), QTime(12, 30, 15));
        // An empty cell does not settle the date by itself: for a test already stored it means not
        // sent and stays NULL, for a new line it means sent now. The save has to look at the
        // stored row to tell them apart.
        QTest::newRow("a stored row never sent stays unsent") << true << QString() << QDateTime();
        QTest::newRow("a stored row keeps the date shown") << true << QStringLiteral("01/03/2024 08:15:00")
                                                          << QDateTime(QDate(2024, 3, 1), QTime(8, 15));
        QTest::newRow("a new line is sent now") << false << QString() << now;
    }
    void sentDateIsNeverInvented()
    {
        QFETCH(bool, stored);
        QFETCH(QString, shown);
        QFETCH(QDateTime, expected);
        // The stored row holds either NULL or the very moment that the cell spells out, so table
        // and cell agree before the save, as they would after a load.
        if (stored)
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                       {{"SampleID", tst_coagentry::kSample}, {"Analyte", "Copper"}, {"OrderList", 1},
                        {"SentDate", shown.isEmpty() ? db::nullDateTime() : QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 15)))}});
        qv::ExtSave s;
        s.sample = tst_coagentry::kSample;
        s.now = QDateTime(QDate(2024, 3, 6), QTime(12, 30, 15));
        qv::ExtLine l;
        l.analyte = QStringLiteral("Copper");
        l.result = QStringLiteral("15");
        l.sentDate = shown;
        s.lines = {l};
        qv::SaveExtern(s);
        const db::Field sent = db::scalar(0, QStringLiteral("SELECT SentDate FROM ExtResults WHERE SampleID = ?"), {tst_coagentry::kSample});
        QCOMPARE(sent.isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(sent.toDateTime(), expected);
        // The stored result proves that the save did write the line, so an unchanged sent date
        // cannot come from a save that did nothing.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM ExtResults WHERE SampleID = ?"), {tst_coagentry::kSample}).toString(),
                 QStringLiteral("15"));
    }

    // A result that holds no number ("Clotted", a sign alone) is neither
    // flagged nor compared with the patient's earlier result as 0.
    void aResultWithoutANumberIsNeverZero_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("delta");
        QTest::newRow("a number: flagged and compared") << "1.5" << "L" << true;
        // Read as 0, the word would lie under the low of 10 and 5.5 away from the earlier result,
        // giving both an L and a delta line.
        QTest::newRow("a word: no flag, no delta line") << "Clotted" << "" << false;
        QTest::newRow("less than nothing: no flag, no delta line") << "<" << "" << false;
        QTest::newRow("greater than a word: no flag, no delta line") << ">Clotted" << "" << false;
        // The 5 after the sign is under 10, which is enough for the flag, but the result is not
        // compared with the earlier 5.5.
        QTest::newRow("less than a number: flagged by its number") << "<5" << "L" << false;
    }
    void aResultWithoutANumberIsNeverZero()
    {
        QFETCH(QString, result);
        QFETCH(QString, flag);
        QFETCH(bool, delta);
        qv::CoagPatient p = patient();
        tst_coagentry::withEarlierSample(p);
        db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                   {{"SampleID", 600}, {"Code", "21"}, {"Result", "5.5"}, {"Units", "secs"}});
        tst_coagentry::coagTest(QStringLiteral("21"), QStringLiteral("PT"), 1);
        // Reaches just the definitions already stored, so it has to come after coagTest().
        db::exec(0, QStringLiteral("UPDATE CoagTestDefinitions SET DoDelta = 1, DeltaLimit = 1, CheckTime = 30"));
        tst_coagentry::coagResult(QStringLiteral("21"), result, QStringLiteral("secs"));
        const qv::CoagShown shown = qv::LoadCoagulationLines(p);
        QCOMPARE(shown.lines.size(), 1);
        QCOMPARE(shown.lines[0].flag, flag);
        // For 1.5 the gap to the earlier 5.5 is 4, over the limit of 1. The line quotes the
        // earlier result and not the gap.
        QCOMPARE(shown.deltaLines, delta ? QStringLiteral("01/03/2024 (600) PT 5.5\r") : QString());
    }
};

// As with any Q_OBJECT class in a .cpp file, the .moc include has to come after the class.
QV_TEST(TestCoagEntry)
#include "tst_coagentry.moc"
