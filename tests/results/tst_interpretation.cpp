// The rules that turn a result into a mark for display: quick interpretation
// of chemistry results, coagulation flags, specimen conditions, virology words.
#include "ResultFixtures.h"
#include "frame/core/ExampleData.h"
#include "frame/core/basOptions.h"
#include "results/basBiochemistry.h"
#include "results/basCoagulation.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"
#include "support/TestSupport.h"
#include <QTest>

// Each check is a pair of slots: the one ending in _data fills a table of inputs and the expected
// mark, and the slot of the same name runs once per row, fetches the columns by name and compares
// one call's answer with the expected text. Quick interpretation, condition texts and virology
// words work on values built in memory, while the coagulation flags, the affected tests and the
// definition ranges first load the example definitions into database 0 and then adjust them.
// Expected marks are compared exactly, so their padding blanks count.
class TestInterpretation : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, not just once per slot. Slots that load the
    // example data and insert their own definitions do so again on each row and count on this
    // fresh start.
    void init() { qvtest::clean(); }

    // Normal 10 to 20, plausible 1 to 100.
    void quickInterpretation_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("expected");
        // The label is built from the inputs, so a failing row names itself, for example Bio(<5,
        // "<").
        auto row = [](const char* f, const char* r, const char* s, const char* e) {
            QTest::addRow("%s(%s, \"%s\")", f, r, s) << QString(f) << QString(r) << QString(s) << QString(e);
        };
        // Plain numbers get the same mark from all three functions. The limits belong to the
        // range: 10 and 20 give four blanks like 15. Plausibility goes first: 0.5 is below 10 but
        // also below 1, so "***" is expected and not "Low ".
        for (const char* f : {"Bio", "Imm", "End"}) {
            row(f, "5", "", "Low ");
            row(f, "25", "", "High");
            row(f, "0.5", "", "***");
            row(f, "150", "", "***");
            row(f, "15", "", "    ");
            row(f, "10", "", "    ");
            row(f, "20", "", "    ");
        }
        // Results behind a sign.
        row("Bio", "<5", "", "<5");
        // Without a sign argument, Bio hands back a result that is not a number as its own text,
        // where Imm gives an empty mark for the same input.
        row("Bio", "Positive", "", "Positive");
        // Passing the sign makes the function read the number behind it: "<5" becomes 5, which is
        // under 10.
        row("Bio", "<5", "<", "Low ");
        row("Bio", ">150", ">", "***");
        row("Imm", "Negative", "", "");
        row("Imm", "<5", "", "");
        row("Imm", "<5", "<", "Low ");
        // The sign argument need not match the one in the result: ">25" with "<" is still read as
        // 25 and marked high.
        row("Imm", ">25", "<", "High");
        // End finds the sign in the result itself. A signed number outside the range is marked as
        // usual, but one inside it, such as ">15", gives an empty mark and not four blanks.
        row("End", ">25", "", "High");
        row("End", "<5", "", "Low ");
        row("End", ">15", "", "");
        row("End", "<150", "", "***");
        // A word, or a sign with no number after it, is read against no range,
        // never as 0; a real 0 still is.
        row("End", "Positive", "", "");
        row("End", "Haemolysed", "", "");
        row("End", "<", "", "");
        row("End", ">Not", "", "");
        // The number 0 lies under the plausible low of 1, so it is implausible; that keeps it
        // apart from the words and bare signs above, which give no mark.
        row("End", "0", "", "***");
        // Once a sign is passed, Bio no longer echoes the text: with no number behind the sign the
        // mark is empty.
        row("Bio", "<", "<", "");
        row("Bio", "<Haemolysed", "<", "");
        row("Bio", "0", "", "***");
        row("Imm", ">", ">", "");
        row("Imm", "<Not", "<", "");
    }
    void quickInterpretation()
    {
        QFETCH(QString, function);
        QFETCH(QString, result);
        QFETCH(QString, sign);
        QFETCH(QString, expected);
        qv::BIEResult br;
        br.Result = result;
        br.Low = 10;
        br.High = 20;
        br.PlausibleLow = 1;
        br.PlausibleHigh = 100;
        // QuickInterpEnd takes no sign, so the sign column plays no part in the End rows. A
        // function name other than Bio or Imm falls through to End.
        const QString got = function == "Bio" ? qv::QuickInterpBio(br, sign)
                            : function == "Imm" ? qv::QuickInterpImm(br, sign)
                                                : qv::QuickInterpEnd(br);
        QCOMPARE(got, expected);
    }

    void quickInterpretationComparesInSinglePrecision()
    {
        // A limit frozen as 3.4 and a result typed as 3.4 are equal.
        qv::BIEResult br;
        // As a float, 3.4 is about 3.4000001, slightly above the double 3.4. With one side a float
        // and the other a double, equal-looking values would differ, so both the double limit and
        // the widened float limit below must give the in-range mark.
        br.Low = 3.4;
        br.High = 5.3;
        br.PlausibleLow = 0;
        br.PlausibleHigh = 10;
        br.Result = "3.4";
        QCOMPARE(qv::QuickInterpBio(br), "    ");
        br.Low = double(3.4f);
        QCOMPARE(qv::QuickInterpBio(br), "    ");
        // The same at the upper limit: 5.3 as a float is about 5.3000002, which would count as
        // above a High held as the double 5.3.
        br.Result = "5.3";
        QCOMPARE(qv::QuickInterpImm(br), "    ");
    }

    // Example PT: 11 to 15 for children, 11 to 14 for adults, plausible 0 to 999;
    // test 9: male 10 to 20, female 12 to 22.
    void coagulationFlags_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        // Ages are in days: 9000 is about 24 and a half years, 400 a little over one year.
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("greater");
        QTest::addColumn<bool>("less");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << "M" << "2" << "12.5" << 9000 << false << false << "";
        QTest::newRow("high") << "M" << "2" << "16" << 9000 << false << false << "H";
        QTest::newRow("low") << "M" << "2" << "10" << 9000 << false << false << "L";
        QTest::newRow("implausible") << "M" << "2" << "1000" << 9000 << false << false << "X";
        // 14.5 lies between the adult high of 14 and the child high of 15, so this row and the
        // next differ only by the age band that was picked.
        QTest::newRow("high for an adult only") << "M" << "2" << "14.5" << 9000 << false << false << "H";
        QTest::newRow("normal for a child") << "M" << "2" << "14.5" << 400 << false << false << "";
        QTest::newRow("by test name") << "F" << "PT" << "16" << 9000 << false << false << "H";
        // A plain 0 gets no flag although it is below 11, unlike a small number such as 10, which
        // is low.
        QTest::newRow("zero without sign") << "M" << "2" << "0" << 9000 << false << false << "";
        // 1200 is over the plausible 999 and would be "X" as a plain number. With the greater flag
        // set, being above the high limit is what counts.
        QTest::newRow("greater than: above plausible still H") << "M" << "2" << ">1200" << 9000 << true << false << "H";
        QTest::newRow("less than") << "M" << "2" << "<5" << 9000 << false << true << "L";
        // The number behind the sign is compared as it stands: 12 is within 11 to 14, so "<12" is
        // not flagged even though the true value may be lower.
        QTest::newRow("less than, in range") << "M" << "2" << "<12" << 9000 << false << true << "";
        QTest::newRow("less than nothing is no value, not 0") << "M" << "2" << "<" << 9000 << false << true << "";
        QTest::newRow("less than a word is no value") << "M" << "2" << "<Clotted" << 9000 << false << true << "";
        QTest::newRow("greater than nothing is no value") << "M" << "2" << ">" << 9000 << true << false << "";
        QTest::newRow("a word is no value") << "M" << "2" << "Clotted" << 9000 << false << false << "";
        QTest::newRow("no band holds the age") << "M" << "2" << "16" << -3 << false << false << "";
        QTest::newRow("unknown code") << "M" << "77" << "16" << 9000 << false << false << "";
        QTest::newRow("male low") << "M" << "9" << "11" << 9000 << false << false << "";
        QTest::newRow("female low") << "F" << "9" << "11" << 9000 << false << false << "L";
        // 21 is above the male high of 20 but under the female high of 22, so an empty flag shows
        // that the lower-case word was taken as female.
        QTest::newRow("female, lower case") << "female" << "9" << "21" << 9000 << false << false << "";
        // With no usable sex the limits are mixed, female low 12 with male high 20. So 11 is low
        // here though a male's would be normal, and 21 in the next row is high though a female's
        // would be normal.
        QTest::newRow("other sex: female low") << "U" << "9" << "11" << 9000 << false << false << "L";
        QTest::newRow("other sex: male high") << "" << "9" << "21" << 9000 << false << false << "H";
    }
    void coagulationFlags()
    {
        QFETCH(QString, sex);
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(int, age);
        QFETCH(bool, greater);
        QFETCH(bool, less);
        QFETCH(QString, expected);
        qv::loadExampleData(db::Cnxn(0));
        // One age band from birth to 43830 days (120 years) leaves the sex as the only thing that
        // can change the limits of test 9.
        db::insert(db::Cnxn(0), "CoagTestDefinitions",
                   {{"Code", "9"}, {"TestName", "Nine"}, {"InUse", 1}, {"AgeFromDays", 0}, {"AgeToDays", 43830},
                    {"MaleLow", 10}, {"MaleHigh", 20}, {"FemaleLow", 12}, {"FemaleHigh", 22},
                    {"PlausibleLow", 0}, {"PlausibleHigh", 100}});
        QCOMPARE(qv::InterpCoag(sex, code, result, age, greater, less), expected);
    }

    void coagulationRangeMark_data()
    {
        // QTest wants each value in the exact type of its column, so the literals carry the f
        // suffix; a plain 5.0 would be a double.
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below") << 5.0f << 10.0f << 0.0f << "CL";
        // Taken literally, 50 is above a high of 0 and would be "CH".
        QTest::newRow("high of 0 means none") << 50.0f << 10.0f << 0.0f << "";
        QTest::newRow("above") << 50.0f << 10.0f << 40.0f << "CH";
        QTest::newRow("within") << 20.0f << 10.0f << 40.0f << "";
        // The limits contradict each other: 50 is under the low of 60 and over the high of 40, so
        // the order of the two tests decides.
        QTest::newRow("both: CH wins") << 50.0f << 60.0f << 40.0f << "CH";
    }
    void coagulationRangeMark()
    {
        QFETCH(float, value);
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(QString, expected);
        QCOMPARE(qv::InterC(value, low, high), expected);
    }

    void conditionText_data()
    {
        QTest::addColumn<QString>("set"); // positions set, "0" haemolysed ... "5" icteric
        QTest::addColumn<QString>("expected");
        // The line break is there even with no condition set.
        QTest::newRow("none") << "" << "\n\r";
        // Only one haemolysis sentence appears. Grossly (4) beats plain (0), which beats slightly
        // (1).
        QTest::newRow("haemolysed and slightly") << "01" << "Sample Haemolysed: Please Repeat.\n\r";
        QTest::newRow("slightly") << "1" << "Sample slightly Haemolysed: Interference with this test.\n\r";
        QTest::newRow("grossly wins") << "014" << "Sample grossly haemolysed: Unsuitable for analysis.\n\r";
        // Everything besides haemolysis follows the line break behind a single "!* ", in the order
        // lipaemic, old, bilirubin.
        QTest::newRow("lipaemic and old") << "23" << "\n\r!* Sample Lipaemic. Sample old:Unsuitable. ";
        QTest::newRow("old") << "3" << "\n\r!* Sample old:Unsuitable. ";
        QTest::newRow("icteric") << "5" << "\n\r!* Possible Bilirubin interference.";
        QTest::newRow("everything") << "012345"
                                    << "Sample grossly haemolysed: Unsuitable for analysis.\n\r!* Sample Lipaemic. "
                                       "Sample old:Unsuitable. Possible Bilirubin interference.";
    }
    void conditionText()
    {
        QFETCH(QString, set);
        QFETCH(QString, expected);
        std::array<bool, 6> c{};
        // Each digit is used directly as an index into the six flags, so a set may hold only the
        // characters 0 to 5.
        for (QChar ch : set)
            c[size_t(ch.digitValue())] = true;
        QCOMPARE(qv::TextFor(c), expected);
    }

    void virologyWords_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("106 below 1") << "106" << "0.5" << "Negative";
        // The threshold itself is not negative: 0.5 is below 1, but exactly 1 is already
        // inconclusive.
        QTest::newRow("106 at 1") << "106" << "1" << "Inconclusive *";
        QTest::newRow("841 at 1") << "841" << "1.0" << "Inconclusive *";
        QTest::newRow("841 below") << "841" << "0.99" << "Negative";
        QTest::newRow("118 below 10") << "118" << "9.9" << "Negative";
        QTest::newRow("118 12") << "118" << "12" << "Positive";
        // Code 126 runs the other way: the low value 0.5 is inconclusive and 2 is negative, while
        // 5 stays a number.
        QTest::newRow("126 0.5") << "126" << "0.5" << "Inconclusive *";
        QTest::newRow("126 2") << "126" << "2" << "Negative";
        QTest::newRow("126 5 unchanged") << "126" << "5" << "5";
        QTest::newRow("817 below 0.9") << "817" << "0.89" << "Negative";
        QTest::newRow("817 at 0.9") << "817" << "0.9" << "Inconclusive *";
        QTest::newRow("already a word") << "118" << "Negative" << "Negative";
        // A value with a sign is not read as a number, so it stays as typed although 0.1 is far
        // below 10.
        QTest::newRow("a text") << "118" << "<0.1" << "<0.1";
        QTest::newRow("other code") << "TSH" << "0.5" << "0.5";
    }
    void virologyWords()
    {
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(QString, expected);
        // The function gives its answer twice, as the return value and by changing its second
        // argument in place, so both are compared.
        QString r = result;
        QCOMPARE(qv::TranslateEndResultVirology(code, r), expected);
        QCOMPARE(r, expected);
    }

    // Specimen conditions of the sample (Masks) against the conditions of the test's definitions.
    void conditionsAffectTests_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("longName");
        QTest::addColumn<bool>("masks");
        QTest::addColumn<bool>("affected");
        QTest::newRow("haemolysed sample, potassium") << "TestAffected" << "K" << "" << true << true;
        // Sodium is set up with only the L condition and the sample has l = 0, so nothing
        // overlaps.
        QTest::newRow("haemolysed sample, sodium") << "TestAffected" << "NA" << "" << true << false;
        QTest::newRow("no conditions recorded") << "TestAffected" << "K" << "" << false << false;
        QTest::newRow("new rule, potassium") << "TestAffectedNew" << "K" << "" << true << true;
        QTest::newRow("new rule, sodium") << "TestAffectedNew" << "NA" << "" << true << false;
        // The immunology rule compares long names with outer blanks removed. The next row shows
        // that the code does not help: "CRP" as the long name finds nothing.
        QTest::newRow("immunology by long name") << "ImmTestAffected" << "CRP" << " C-Reactive Protein " << true << true;
        QTest::newRow("immunology, other long name") << "ImmTestAffected" << "CRP" << "CRP" << true << false;
        QTest::newRow("immunology, no conditions") << "ImmTestAffected" << "CRP" << "C-Reactive Protein" << false << false;
    }
    void conditionsAffectTests()
    {
        QFETCH(QString, function);
        QFETCH(QString, code);
        QFETCH(QString, longName);
        QFETCH(bool, masks);
        QFETCH(bool, affected);
        qv::loadExampleData(db::Cnxn(0));
        db::exec(0, "UPDATE BioTestDefinitions SET H = 1 WHERE Code = 'K'");
        db::exec(0, "UPDATE BioTestDefinitions SET L = 1 WHERE Code = 'NA'");
        // CRP gets two conditions, but the sample has only h of them; one shared condition is
        // enough to affect the test.
        db::exec(0, "UPDATE ImmTestDefinitions SET L = 1, H = 1 WHERE Code = 'CRP'");
        if (masks)
            db::insert(db::Cnxn(0), "Masks", {{"SampleID", 950}, {"h", 1}, {"s", 0}, {"l", 0}, {"o", 1}});
        qv::BIEResult br;
        br.SampleID = "950";
        br.Code = code;
        br.LongName = longName;
        const bool got = function == "TestAffected" ? qv::TestAffected(br)
                         : function == "TestAffectedNew" ? qv::TestAffectedNew(br)
                                                         : qv::ImmTestAffected(br);
        QCOMPARE(got, affected);
        // A list asks for the sample's affected tests at once, codes in any case.
        if (function == "TestAffected") {
            const QSet<QString> all = qv::AffectedTests(br.SampleID);
            QCOMPARE(qv::IsAffected(all, code), affected);
            QCOMPARE(qv::IsAffected(all, code.toLower() + QStringLiteral(" ")), affected);
        }
    }

    // The range routines that read the definitions themselves (example creatinine:
    // adult male 59 to 104, female 45 to 84, plausible 5 to 3000).
    void definitionRanges()
    {
        qv::loadExampleData(db::Cnxn(0));
        // Each band gets an index that follows from its first day, so index 30 below is the band
        // starting at day 29.
        db::exec(0, "UPDATE BioTestDefinitions SET DefIndex = AgeFromDays + 1 WHERE Code = 'CREA'");
        // The last argument is a definition index; 0 lets age and sex choose the range.
        QCOMPARE(qv::QuickInterpBioRes("CREA", "50", 9000, "M", 0), "Low ");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "50", 9000, "F", 0), "    ");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "90", 9000, "Female", 0), "High");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "100", 9000, "", 0), "    ");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "50", 400, "M", 30), "    "); // the child band by its index
        QCOMPARE(qv::QuickInterpBioRes("CREA", "50", 9000, "M", 30), "");   // which does not hold an adult
        QCOMPARE(qv::QuickInterpBioRes("CREA", "50", -1, "M", 0), "");
        // A word or a sign alone is read against no range, never as 0 ("Low ").
        QCOMPARE(qv::QuickInterpBioRes("CREA", "Haemolysed", 9000, "M", 0), "");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "<", 9000, "M", 0), "");
        // Here the normal range is checked before the plausible one: 0 is under the plausible low
        // of 5 and is still "Low ", where QuickInterpBio would give "***".
        QCOMPARE(qv::QuickInterpBioRes("CREA", "0", 9000, "M", 0), "Low ");
        // Inside the normal range but outside a narrower plausible one: "*** " (with its blank).
        db::exec(0, "UPDATE BioTestDefinitions SET PlausibleHigh = 80 WHERE Code = 'CREA'");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "90", 9000, "M", 0), "*** ");
        db::exec(0, "UPDATE BioTestDefinitions SET PlausibleHigh = 3000 WHERE Code = 'CREA'");

        QCOMPARE(qv::CheckBioFlag("CREA", 120, 9000, "M", 0, "False"), "H");
        QCOMPARE(qv::CheckBioFlag("CREA", 50, 9000, "M", 0, "False"), "L");
        QCOMPARE(qv::CheckBioFlag("CREA", 80, 9000, "M", 0, "False"), "");
        // CheckBioFlag puts plausibility first: 4000 is over 104 as well as 3000 and gives "X",
        // not "H".
        QCOMPARE(qv::CheckBioFlag("CREA", 4000, 9000, "M", 0, "False"), "X");
        // Plausible limits left empty are none: nothing is implausible for them.
        db::exec(0, "UPDATE BioTestDefinitions SET PlausibleLow = NULL, PlausibleHigh = NULL WHERE Code = 'CREA'");
        // If the empty limits were read as 0, a result of 120 would be above the plausible high
        // and give "X".
        QCOMPARE(qv::CheckBioFlag("CREA", 120, 9000, "M", 0, "False"), "H");
        QCOMPARE(qv::QuickInterpBioRes("CREA", "80", 9000, "M", 0), "    ");
        db::exec(0, "UPDATE BioTestDefinitions SET PlausibleLow = 5, PlausibleHigh = 3000 WHERE Code = 'CREA'");

        QCOMPARE(qv::CheckBioNR("CREA", 9000, "M", 0, "False"), "59 - 104");
        QCOMPARE(qv::CheckBioNR("CREA", 9000, "F", 0, "False"), "45 - 84");
        // Without a sex the text joins the female low with the male high, the same mix the "100"
        // case above relies on.
        QCOMPARE(qv::CheckBioNR("CREA", 9000, "", 0, "False"), "45 - 104");

        QCOMPARE(qv::GetDefIndex("CREA", 9000, "M"), 6575 + 1);
        // Unlike the range routines, the index lookup does not fall back on mixed limits for an
        // unknown sex; it answers 0.
        QCOMPARE(qv::GetDefIndex("CREA", 9000, "U"), 0);
        QCOMPARE(qv::GetDefIndex("CREA", -1, "M"), 0);

        // Fasting glucose takes the fasting range.
        qv::BIOCODEFORGLUCOSE.setAll("GLU");
        db::insert(db::Cnxn(0), "fastings",
                   {{"TestName", "GLU"}, {"FastingLow", 3.0}, {"FastingHigh", 6.0}, {"FastingText", "3.0 - 6.0 (fasting)"}});
        // The answers are collected first and compared after the reset. A failing QCOMPARE leaves
        // the function at once, which would keep the glucose code set for whatever runs next.
        const QString fastingFlag = qv::CheckBioFlag("GLU", 6.5, 9000, "M", 0, "True");
        const QString randomFlag = qv::CheckBioFlag("GLU", 6.5, 9000, "M", 0, "False");
        const QString fastingRange = qv::CheckBioNR("GLU", 9000, "M", 0, "True");
        // An empty fasting high limit is no limit.
        db::exec(0, "UPDATE fastings SET FastingHigh = NULL");
        const QString noHighFlag = qv::CheckBioFlag("GLU", 6.5, 9000, "M", 0, "True");
        qv::BIOCODEFORGLUCOSE.reset();
        QCOMPARE(noHighFlag, "");
        QCOMPARE(fastingFlag, "H");
        QCOMPARE(randomFlag, "");
        // The fasting range is the stored text itself, not one built from the two limits.
        QCOMPARE(fastingRange, "3.0 - 6.0 (fasting)");
    }
};

QV_TEST(TestInterpretation)
#include "tst_interpretation.moc"
