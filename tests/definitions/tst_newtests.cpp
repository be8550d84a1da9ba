// New chemistry tests and the sample categories.
#include "db/Sql.h"
#include "definitions/AgeBands.h"
#include "definitions/BgaDefinitions.h"
#include "definitions/HaemCoagDefinitions.h"
#include "definitions/NewTests.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace {

// Returns a test with the required boxes filled, which AddNewTest accepts as it stands, so a case
// changes only the fields it is about. The host code is left unset, and the analyser code comes
// out as A, the first letter of the name passed.
NewTest glucose(const QString& department = "Biochemistry")
{
    NewTest t;
    t.department = department;
    t.longName = "Glucose";
    t.shortName = "Glu";
    t.code = "GLU";
    t.units = "mmol/L";
    t.sampleType = "S";
    t.category = "DEFAULT";
    t.analyser = NewTestAnalyserCode(0, "Analyser One");
    return t;
}

namespace tst_newtests {
// Reads a row back by its code, or gives an empty Row if there is none. The query has no order, so
// the result is definite only while a single row has the code, as in the tests that use it.
db::Row stored(const QString& table, const QString& code)
{
    const auto r = db::rows(qvtest::conn(), "SELECT * FROM " + table + " WHERE Code = ?", {code});
    return r.isEmpty() ? db::Row() : r.first();
}
} // namespace tst_newtests

} // namespace

// Tests hand AddNewTest a whole NewTest, compare the NewTestCheck it answers with, and then look
// at what the table holds. The department decides which table is written and whether the category
// counts, which is why several tests repeat a step for biochemistry and immunology.
class TestNewTests : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void newTestRowCarriesTheDefaults()
    {
        QCOMPARE(AddNewTest(glucose()), NewTestCheck::Ok);
        const db::Row r = tst_newtests::stored("BioTestDefinitions", "GLU");
        QCOMPARE(r["LongName"].toString(), QString("Glucose"));
        QCOMPARE(r["ShortName"].toString(), QString("Glu"));
        QCOMPARE(r["Units"].toString(), QString("mmol/L"));
        QCOMPARE(r["SampleType"].toString(), QString("S"));
        QCOMPARE(r["Category"].toString(), QString()); // biochemistry: the category the results read
        QCOMPARE(r["Hospital"].toString(), HospName[0]);
        QCOMPARE(r["ImmunoCode"].toString(), QString("GLU")); // a blank host code
        QCOMPARE(r["Analyser"].toString(), QString("A"));
        QCOMPARE(r["AgeFromDays"].toInt(), 0);
        QCOMPARE(r["AgeToDays"].toInt(), TopAgeDays);
        // Zero is checked together with not null, so a column that the insert left out cannot pass
        // for a stored 0.
        for (const char* c : {"MaleLow", "FemaleLow", "FlagMaleLow", "FlagFemaleLow", "LControlLow", "NControlLow",
                              "HControlLow", "PlausibleLow", "DoDelta", "DeltaLimit", "H", "S", "L", "O", "G", "J"})
            QVERIFY2(r[c].toDouble() == 0 && !r[c].isNull(), c);
        // PlausibleHigh is not in this list because it starts at 9999 and not at 999.
        for (const char* c : {"MaleHigh", "FemaleHigh", "FlagMaleHigh", "FlagFemaleHigh", "LControlHigh",
                              "NControlHigh", "HControlHigh"})
            QVERIFY2(r[c].toDouble() == 999, c);
        QCOMPARE(r["PlausibleHigh"].toDouble(), 9999.0);
        QCOMPARE(r["PrintPriority"].toInt(), 999);
        QCOMPARE(r["DP"].toInt(), 1);
        for (const char* c : {"KnownToAnalyser", "Printable", "InUse"})
            QVERIFY2(r[c].toInt() == 1, c);
        // A test added here has no definition number yet, and that is stored as null, not as 0.
        QVERIFY(r["DefIndex"].isNull());
        QVERIFY(r["BarCode"].toString().isEmpty());
    }

    void analyserAndHostCode()
    {
        // Choice 1 gives the first letter of the name and choice 2 the whole name. With no choice,
        // -1, the code is empty even though a name is passed.
        QCOMPARE(NewTestAnalyserCode(1, "Beta"), QString("B"));
        QCOMPARE(NewTestAnalyserCode(2, "Immulite"), QString("Immulite"));
        QCOMPARE(NewTestAnalyserCode(-1, "Beta"), QString());
        QCOMPARE(NewTestAnalyserOptions("Endocrinology"), (QStringList{"EndAn1", "EndAn2", "EndAn3"}));

        NewTest t = glucose("Immunology");
        // A host code made of blanks counts as missing, so the test's own code GLU is stored in
        // ImmunoCode.
        t.hostCode = "  ";
        t.analyser.clear();
        QCOMPARE(AddNewTest(t), NewTestCheck::Ok);
        QCOMPARE(tst_newtests::stored("ImmTestDefinitions", "GLU")["ImmunoCode"].toString(), QString("GLU"));
        // An analyser left empty is stored as null, not as an empty text.
        QVERIFY(tst_newtests::stored("ImmTestDefinitions", "GLU")["Analyser"].isNull());
        // Immunology stores the category it is given, where the same glucose in biochemistry gets
        // an empty one.
        QCOMPARE(tst_newtests::stored("ImmTestDefinitions", "GLU")["Category"].toString(), QString("DEFAULT"));

        // The same test under a second code is accepted, since the code and not the name decides
        // whether it is taken. This time the typed host code H2 is kept.
        t.code = "GL2";
        t.hostCode = "H2";
        QCOMPARE(AddNewTest(t), NewTestCheck::Ok);
        QCOMPARE(tst_newtests::stored("ImmTestDefinitions", "GL2")["ImmunoCode"].toString(), QString("H2"));
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("message");
        // typed is what the field under test is set to: nothing at all, or blanks only, which must
        // get the same answer.
        QTest::addColumn<QString>("typed");
        QTest::newRow("sample type") << "sampleType" << int(NewTestCheck::NoSampleType) << "SELECT Sample Type." << "";
        QTest::newRow("code") << "code" << int(NewTestCheck::NoCode) << "Enter Code." << "";
        QTest::newRow("short name") << "shortName" << int(NewTestCheck::NoShortName) << "Enter Short Name." << "";
        QTest::newRow("long name") << "longName" << int(NewTestCheck::NoLongName) << "Enter Long Name." << "";
        // The units message is a question, not a demand. Empty units can be confirmed, as
        // confirmedEmptyUnitsAreStored shows.
        QTest::newRow("units") << "units" << int(NewTestCheck::NoUnits) << "No Units Selected.\nIs this correct?" << "";
        QTest::newRow("code of blanks only") << "code" << int(NewTestCheck::NoCode) << "Enter Code." << "  ";
        QTest::newRow("short name of blanks only")
            << "shortName" << int(NewTestCheck::NoShortName) << "Enter Short Name." << "   ";
        QTest::newRow("long name of blanks only")
            << "longName" << int(NewTestCheck::NoLongName) << "Enter Long Name." << " ";
        QTest::newRow("units of blanks only")
            << "units" << int(NewTestCheck::NoUnits) << "No Units Selected.\nIs this correct?" << "  ";
    }
    void checksInOrder()
    {
        QFETCH(QString, field);
        QFETCH(int, check);
        QFETCH(QString, message);
        QFETCH(QString, typed);
        NewTest t = glucose();
        // Every later field is empty too: the first check in order speaks.
        bool blank = false;
        // The pairs stand in the order of the checks and point into t, so writing through value
        // changes the test itself. For shortName, the sample type and code stay filled, shortName
        // gets the typed text, and long name and units are cleared; the answer must still be
        // NoShortName.
        for (auto [name, value] : {std::pair{"sampleType", &t.sampleType}, {"code", &t.code},
                                   {"shortName", &t.shortName}, {"longName", &t.longName}, {"units", &t.units}}) {
            if (field == QLatin1String(name)) {
                blank = true;
                *value = typed;
            } else if (blank) {
                value->clear();
            }
        }
        QCOMPARE(int(AddNewTest(t)), check);
        QCOMPARE(NewTestMessage(NewTestCheck(check)), message);
        // A check that fails must come before the insert, including the units check, which lacks
        // only a confirmation.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 0);
    }

    void confirmedEmptyUnitsAreStored()
    {
        NewTest t = glucose();
        t.units.clear();
        // The same empty units are refused in checksInOrder; this flag alone turns the answer into
        // Ok.
        t.unitsConfirmed = true;
        QCOMPARE(AddNewTest(t), NewTestCheck::Ok);
        QCOMPARE(tst_newtests::stored("BioTestDefinitions", "GLU")["Units"].toString(), QString());
    }

    // Two workstations adding one code at once: the second waits for the
    // first and is told the code is used; one definition is stored, so one
    // result never shows on two lines.
    void aCodeAddedAtTheSameTimeElsewhereIsUsed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("a chemistry test") << "BioTestDefinitions";
        QTest::newRow("a blood gas test") << "BgaTestDefinitions";
        QTest::newRow("a coagulation test") << "CoagTestDefinitions";
    }
    void aCodeAddedAtTheSameTimeElsewhereIsUsed()
    {
        QFETCH(QString, table);
        const bool coag = table == QLatin1String("CoagTestDefinitions");
        // The rival gets the name of a lock, which includes the table, and the insert it runs
        // under it. The name has to match the lock the add functions take, or the two would not
        // wait for each other. Its row has the code of the add below but the name Other, so it can
        // be told apart afterwards.
        qvtest::RivalUnderLock other("quorvane new test " + table,
                                     coag ? QString("INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('1234', 'Other')")
                                          : QString("INSERT INTO %1 (Code, ShortName, LongName, Category) "
                                                    "VALUES ('GLU', 'Glu', 'Other', '')").arg(table),
                                     {});
        // The chemistry add names its reason, while the other two only return false. The blood gas
        // code is passed as glu against the rival's GLU, so a difference in case does not make a
        // code new.
        if (table == QLatin1String("BioTestDefinitions"))
            QCOMPARE(AddNewTest(glucose()), NewTestCheck::CodeUsed);
        else if (coag)
            QVERIFY(!AddCoagTest("1234", "Factor", "s", "F"));
        else
            QVERIFY(!AddBgaTest("B", "glu", "Glu", "Glucose", "mmol/L"));
        // The rival's own error is checked before the counts, because they say nothing if its
        // insert failed.
        const QString otherError = other.finish();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM " + table).toInt(), 1);
        // The one row must be the rival's. A count of 1 alone would also fit an add that had
        // replaced it.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM " + table + " WHERE "
                                                + (coag ? "TestName" : "LongName") + " = 'Other'").toInt(), 1);
    }

    void codeUsedInTheSameCategoryOnly()
    {
        QCOMPARE(AddNewTest(glucose()), NewTestCheck::Ok);
        NewTest again = glucose();
        again.category = "CHILD"; // biochemistry keeps one category
        QCOMPARE(AddNewTest(again), NewTestCheck::CodeUsed);
        QCOMPARE(NewTestMessage(NewTestCheck::CodeUsed), QString("Code already used."));

        // The department leads to another table, so GLU is free again although biochemistry has
        // it.
        NewTest imm = glucose("Immunology");
        QCOMPARE(AddNewTest(imm), NewTestCheck::Ok);
        QCOMPARE(AddNewTest(imm), NewTestCheck::CodeUsed);
        // Immunology keeps its categories apart: GLU is taken in DEFAULT and still free in CHILD,
        // which gives the two rows counted below.
        imm.category = "CHILD";
        QCOMPARE(AddNewTest(imm), NewTestCheck::Ok);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM ImmTestDefinitions").toInt(), 2);
    }

    void categories()
    {
        // A name of blanks is answered with an empty text and stores nothing; the count of 2
        // further down would show such a row.
        QCOMPARE(AddCategory("  "), QString());
        // The answer is the name as stored, trimmed and in capitals, so a caller should go on with
        // it and not with what was typed.
        QCOMPARE(AddCategory(" child "), QString("CHILD"));
        QCOMPARE(AddCategory("adult"), QString("ADULT"));
        QCOMPARE(CategoryNames(), (QStringList{"CHILD", "ADULT"}));
        // An existing name takes the last place instead of a second row.
        QCOMPARE(AddCategory("Child"), QString("CHILD"));
        QCOMPARE(CategoryNames(), (QStringList{"ADULT", "CHILD"}));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM Categorys").toInt(), 2);

        // DEFAULT is added last and so stands behind ADULT and CHILD. The saved order then moves
        // it to the front and turns the other two round, so all three places change.
        AddCategory("default");
        SaveCategoryOrder({"DEFAULT", "CHILD", "ADULT"});
        QCOMPARE(CategoryNames(), (QStringList{"DEFAULT", "CHILD", "ADULT"}));
    }
};

QV_TEST(TestNewTests)
#include "tst_newtests.moc"
