// Versioned saving of a test's definitions: which rows are retired, how the
// copies are numbered, what they carry, and that a failed or concurrent save
// leaves the table sound.
#include "db/Sql.h"
#include "db/Transaction.h"
#include "definitions/VersionedDefinitions.h"
#include "frame/core/Globals.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include <QTest>

using namespace qv;

namespace {

namespace tst_versioneddefinitions {
// Inserts a sodium row in which the values passed win over those in base. A base column is
// appended only if v does not name it, so no column appears twice in the insert. Passing just a
// code and a long name gives another test with the ages, site and limits of sodium.
void bio(db::Values v)
{
    const db::Values base{{"Code", "NA"},       {"LongName", "Sodium"}, {"ShortName", "Na"},  {"SampleType", "S"},
                          {"Analyser", "A"},    {"AgeFromDays", 0},     {"AgeToDays", 43830}, {"Hospital", "Pellbrook"},
                          {"InUse", 1},         {"PrintPriority", 5},   {"MaleLow", 1},       {"MaleHigh", 2},
                          {"Units", "mmol/L"}};
    for (const auto& b : base)
        if (std::none_of(v.cbegin(), v.cend(), [&](const auto& p) { return p.first == b.first; }))
            v.append(b);
    db::insert(qvtest::conn(), "BioTestDefinitions", v);
}

// The bands 0 to 364, 365 to 6574 and 6575 to 43830 meet without a gap. The highest is inserted
// first, so copies numbered in the order of insertion and not of age would be noticed.
void threeBands(const QVariant& defIndex = db::nullInt())
{
    tst_versioneddefinitions::bio({{"AgeFromDays", 6575}, {"AgeToDays", 43830}, {"DefIndex", defIndex}});
    tst_versioneddefinitions::bio({{"AgeFromDays", 0}, {"AgeToDays", 364}, {"DefIndex", defIndex}});
    tst_versioneddefinitions::bio({{"AgeFromDays", 365}, {"AgeToDays", 6574}, {"DefIndex", defIndex}});
}

// The values must agree with those in bio: a save looks its rows up by them and returns 0 if none
// match. No connection is given, unlike in the test with two workstations.
VersionedTest sodium()
{
    return {"Bio", "Sodium", "NA", "S", "", "Pellbrook"};
}

// Only the units differ between calls. The code is fixed to NA, so a save for another test has to
// set its own code afterwards.
CodeValues codes(const QString& units)
{
    CodeValues v;
    v.code = "NA";
    v.units = units;
    v.dp = "2";
    v.printable = true;
    return v;
}
} // namespace tst_versioneddefinitions

} // namespace

// The save functions share one way of working: the current rows are retired with their old values,
// and copies with the new values get fresh numbers in DefIndex. The tests read both sides back,
// telling them apart by InUse and ActiveToDate, and the last two check that the steps hold
// together when a write fails or another save runs.
class TestVersionedDefinitions : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void firstSaveNumbersFromOne()
    {
        tst_versioneddefinitions::threeBands();
        // In a table without numbers the answer is 0, and the first copy gets 1. The copies start
        // one above what NextDefIndex returns, here as in the tests below.
        QCOMPARE(NextDefIndex("Bio"), 0);
        QCOMPARE(SaveCodesNew(tst_versioneddefinitions::sodium(), tst_versioneddefinitions::codes("umol/L")), 3);
        // Columns are joined by a slash, and the unit contains one too: 1/0/umol/L/2/1 is number
        // 1, age 0, unit umol/L, 2 decimals, printable.
        QCOMPARE(values("SELECT DefIndex, AgeFromDays, Units, DP, Printable FROM BioTestDefinitions WHERE InUse = 1 "
                        "AND ActiveToDate IS NULL ORDER BY DefIndex"),
                 (QStringList{"1/0/umol/L/2/1", "2/365/umol/L/2/1", "3/6575/umol/L/2/1"}));
        // The old rows are retired with their values; the copies have their own guid.
        QCOMPARE(values("SELECT DefIndex, AgeFromDays, Units, InUse FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL "
                        "ORDER BY AgeFromDays"),
                 (QStringList{"null/0/mmol/L/0", "null/365/mmol/L/0", "null/6575/mmol/L/0"}));
        // Three retired rows and three copies make six guids; a copy that took over the guid of
        // its source would lower the count.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(DISTINCT rowguid) FROM BioTestDefinitions").toInt(), 6);
        // CodeValues says nothing of the normal limits, so the copies must carry 1 and 2 over from
        // the old rows.
        QCOMPARE(values("SELECT DISTINCT MaleLow, MaleHigh FROM BioTestDefinitions"), QStringList{"1/2"});
    }

    void numbersFollowTheHighestOfTheTable()
    {
        tst_versioneddefinitions::threeBands(7);
        tst_versioneddefinitions::bio({{"Code", "K"}, {"LongName", "Potassium"}, {"DefIndex", 40}});
        // The highest number, 40, belongs to potassium, so counting runs over the whole table and
        // not over one test. Next is 41, and the sodium copies take 42 to 44.
        QCOMPARE(NextDefIndex("Bio"), 41);
        SaveCodesNew(tst_versioneddefinitions::sodium(), tst_versioneddefinitions::codes("umol/L"));
        QCOMPARE(values("SELECT DefIndex FROM BioTestDefinitions WHERE InUse = 1 AND Code = 'NA' ORDER BY AgeFromDays"),
                 (QStringList{"42", "43", "44"}));
        // Another category, sample type or hospital is another test.
        QCOMPARE(SaveCodesNew({"Bio", "Sodium", "NA", "U", "", "Pellbrook"}, tst_versioneddefinitions::codes("x")), 0);
        // No row matches, so the save returns 0.
        QCOMPARE(SaveCodesNew({"Bio", "Sodium", "NA", "S", "", "Elsewhere"}, tst_versioneddefinitions::codes("x")), 0);
    }

    void normalSaveVersionsOneBand()
    {
        tst_versioneddefinitions::threeBands(5);
        // The texts stand in the order of the limit columns in the query below: male, female, flag
        // male, flag female, each with low before high.
        NormalValues v{"3", "4", "5", "6", "2", "7", "4", "8"};
        // The band is named by its first day, 365. Only its row is retired and copied; the highest
        // number was 5, so the copy gets 7, and the other two bands keep 5 and their limits.
        QCOMPARE(SaveNormal(tst_versioneddefinitions::sodium(), 365, v), 1);
        QCOMPARE(values("SELECT AgeFromDays, DefIndex, InUse, MaleLow, MaleHigh, FemaleLow, FemaleHigh, FlagMaleLow, "
                        "FlagMaleHigh, FlagFemaleLow, FlagFemaleHigh FROM BioTestDefinitions WHERE ActiveToDate IS NULL "
                        "ORDER BY AgeFromDays"),
                 (QStringList{"0/5/1/1/2/null/null/null/null/null/null", "365/7/1/3/4/5/6/2/7/4/8",
                              "6575/5/1/1/2/null/null/null/null/null/null"}));
        QCOMPARE(values("SELECT AgeFromDays, DefIndex, MaleLow FROM BioTestDefinitions WHERE ActiveToDate IS NOT NULL"),
                 QStringList{"365/5/1"});
        QCOMPARE(NextDefIndex("Bio"), 8);
    }

    void plausibleSaveWritesEveryBand()
    {
        tst_versioneddefinitions::threeBands();
        // Plausible limits belong to the whole test, not to one band. The three copies must agree,
        // which is why the DISTINCT query gives a single line.
        PlausibleValues v{"0.5", "300", "1", "250", "12", true};
        QCOMPARE(SavePlausible(tst_versioneddefinitions::sodium(), v), 3);
        QCOMPARE(values("SELECT DISTINCT PlausibleLow, PlausibleHigh, AutoValLow, AutoValHigh, DeltaLimit, DoDelta "
                        "FROM BioTestDefinitions WHERE InUse = 1"),
                 QStringList{"0.5/300/1/250/12/1"});
    }

    void masksStoreTheGrades()
    {
        tst_versioneddefinitions::threeBands();
        // The grades are packed into one number, lipaemic as hundreds, icteric as tens and
        // haemolysed as units. With 2+, empty and 3+ that is 203, and the last value goes to O as
        // 1.
        QCOMPARE(SaveMasks(tst_versioneddefinitions::sodium(), {"2+", "", "3+", true}), 3);
        QCOMPARE(values("SELECT DISTINCT LIH, O FROM BioTestDefinitions WHERE InUse = 1"), QStringList{"203/1"});
        const Grades g = GradesFromLih(203);
        QCOMPARE(QStringList({g.lipaemic, g.icteric, g.haemolysed}), (QStringList{"2+", "", "3+"}));
        // Clearing the grades stores 0 and not null, and 0 unpacks to three empty grades again.
        SaveMasks(tst_versioneddefinitions::sodium(), {"", "", "", false});
        QCOMPARE(values("SELECT DISTINCT LIH, O FROM BioTestDefinitions WHERE InUse = 1"), QStringList{"0/0"});
        const Grades none = GradesFromLih(0);
        QVERIFY(none.lipaemic.isEmpty() && none.icteric.isEmpty() && none.haemolysed.isEmpty());
        const Grades all = GradesFromLih(555);
        QCOMPARE(QStringList({all.lipaemic, all.icteric, all.haemolysed}), (QStringList{"5+", "5+", "5+"}));
    }

    void gradeCycle_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty") << "" << "1+";
        QTest::newRow("4+") << "4+" << "5+";
        QTest::newRow("5+ back to empty") << "5+" << "";
        // A text outside the cycle goes to empty, from where the next step is 1+, so an unknown
        // grade does not stay stuck.
        QTest::newRow("foreign") << "7+" << "";
    }
    void gradeCycle()
    {
        QFETCH(QString, grade);
        QTEST(NextGrade(grade), "next");
    }

    // A refused copy leaves the test as it was: current rows, nothing added.
    void failedSaveChangesNothing()
    {
        tst_versioneddefinitions::threeBands(3);
        // The query takes all columns, so a changed InUse or end date would show as well as an
        // added row.
        const QStringList before = values("SELECT * FROM BioTestDefinitions ORDER BY AgeFromDays");
        {
            // Only inserts are refused, so an update that retires the old rows could still go
            // through; the comparison at the end shows that it did not last. The braces end the
            // refusal before the table is read again.
            RefuseWrites refuse("BioTestDefinitions", "INSERT");
            bool failed = false;
            try {
                SaveCodesNew(tst_versioneddefinitions::sodium(), tst_versioneddefinitions::codes("x"));
            } catch (const Error&) {
                // The flag is checked after the block, because a save that did not throw would
                // never enter the catch.
                failed = true;
            }
            QVERIFY(failed);
        }
        QCOMPARE(values("SELECT * FROM BioTestDefinitions ORDER BY AgeFromDays"), before);
    }

    // Another workstation saving at the same time waits for this one's
    // numbers: no number is taken twice.
    void twoWorkstationsTakeDistinctNumbers()
    {
        tst_versioneddefinitions::threeBands(1);
        tst_versioneddefinitions::bio({{"Code", "K"}, {"LongName", "Potassium"}, {"DefIndex", 1}});
        // The first function saves potassium on the other connection, while the second saves
        // sodium here and has to wait for it.
        QVERIFY(qvtest::whileAnotherHolds(
            [](db::Connection& c) {
                // The last member is the connection, which makes this save part of the other
                // workstation's work.
                VersionedTest k{"Bio", "Potassium", "K", "S", "", "Pellbrook", &c};
                CodeValues v = tst_versioneddefinitions::codes("x");
                v.code = "K";
                SaveCodesNew(k, v);
            },
            [] { SaveCodesNew(tst_versioneddefinitions::sodium(), tst_versioneddefinitions::codes("y")); }));
        // The highest number was 1, so potassium takes 3. Sodium then counts on from 3 and takes 5
        // to 7; had it not waited, it would have started at 3 too.
        QCOMPARE(values("SELECT Code, DefIndex FROM BioTestDefinitions WHERE InUse = 1 ORDER BY DefIndex"),
                 (QStringList{"K/3", "NA/5", "NA/6", "NA/7"}));
    }
};

QV_TEST(TestVersionedDefinitions)
#include "tst_versioneddefinitions.moc"
