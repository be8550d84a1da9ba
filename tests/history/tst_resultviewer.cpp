// The result viewer without its screen: the patient's samples, the panels and
// lists of a sample, and the print and fax requests.
#include "ViewerFixture.h"
#include "history/ResultViewer.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace historytest;
using namespace qv::history;

namespace {

// Samples added with little more than an id are found under this key, so these three texts have to
// agree with the fixture's defaults. A test makes a sample that is not Jane's by overriding a
// single field.
const ViewerPatient Jane{QStringLiteral("V100"), QStringLiteral("Doe Jane"), QStringLiteral("01/01/1980")};

// Keeps the order of the list, so comparing the ids checks the sorting as well as which samples
// were found.
QList<qint64> ids(const QList<ViewerSample>& samples)
{
    QList<qint64> out;
    for (const ViewerSample& s : samples)
        out << s.SampleID;
    return out;
}

// A table name cannot be a bound value, so it is put into the SQL text while the id is bound. Only
// one value is read, which is enough because the tests here store one result per sample in the
// table they ask about.
QString printedOf(const QString& table, qint64 id, int site = 0)
{
    return db::scalar(site, QStringLiteral("SELECT Printed FROM %1 WHERE SampleID = ?").arg(table), {id}).toString();
}

} // namespace

// QTest calls the private slots by itself; a slot ending in _data supplies the rows for the slot
// of the same name. The tests write their own records through the fixture, call the viewer's
// functions directly and then look at the returned values or at the tables those functions
// changed.
class TestResultViewer : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this before each test and also before each row of a data-driven test. The tests
    // use the same low sample ids again and again, so they depend on starting from a reset state.
    void init() { reset(); }

    void samplesOfThePatientOldestFirst()
    {
        // Added in the reverse of the expected order, so insertion order cannot produce the right
        // answer. Samples 20 and 10 share one date and time, which leaves the sample number to
        // decide between them.
        addViewerSample({.id = 30, .sampleDate = QDateTime(QDate(2024, 3, 2), QTime(14, 5))});
        addViewerSample({.id = 20, .sampleDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
        addViewerSample({.id = 10, .sampleDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
        // This sample and the next each differ from Jane in one field, the name here and the chart
        // there. With a chart given, either difference is enough to keep a sample out.
        addViewerSample({.id = 40, .name = QStringLiteral("Other Ann")});
        addViewerSample({.id = 50, .chart = QStringLiteral("X9")});
        const QList<ViewerSample> s = PatientSamples(0, Jane);
        QCOMPARE(ids(s), (QList<qint64>{10, 20, 30}));
        // Sample 10 is stored at midnight, which is read as a date without a time, while sample 30
        // at 14:05 shows both.
        QCOMPARE(s[0].timeTaken, QStringLiteral("Not Specified"));
        QCOMPARE(s[2].timeTaken, QStringLiteral("02/03/24 14:05"));
        QCOMPARE(s[0].dob, QStringLiteral("01/Jan/1980"));
        QCOMPARE(s[0].sex, QStringLiteral("Female"));
        // Without a chart the name and date of birth find the patient.
        QCOMPARE(ids(PatientSamples(0, {QString(), Jane.name, Jane.dob})), (QList<qint64>{10, 20, 50, 30}));
    }

    // A sample without a sample date stands before the dated ones on either
    // database, as the oldest.
    void anUndatedSampleIsTheOldest()
    {
        addViewerSample({.id = 30, .sampleDate = QDateTime(QDate(2024, 3, 2), QTime(14, 5))});
        addViewerSample({.id = 20});
        addViewerSample({.id = 10});
        // The NULL is written afterwards because the fixture dates a sample when the test gives no
        // date. Sample 20 then has to come before 10 despite its higher number, which shows that
        // the missing date is weighed before the id.
        db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = NULL WHERE SampleID = 20"));
        QCOMPARE(ids(PatientSamples(0, Jane)), (QList<qint64>{20, 10, 30}));
    }

    // The lists of a shown sample are read with the patient context its row in
    // the sample list carries: it must be what the results loader reads itself
    // (age at the run date, else the sample date; a baby on its birthday is one
    // day old; no date of birth; a blank or lower-case sex).
    void sampleRowsCarryTheLoadersPatient()
    {
        addViewerSample({.id = 1});
        // Born on the day of the sample, so the plain difference is 0 days and the one-day rule
        // applies. The lower-case sex tests the initial at the same time.
        addViewerSample({.id = 2, .sampleDate = QDateTime(QDate(2024, 3, 1), QTime(9, 0)), .dob = QDate(2024, 3, 1),
                         .sex = QStringLiteral("m")});
        addViewerSample({.id = 3, .dob = QDate(), .sex = QString()});
        // With its run date removed below, this sample can only take its age from the sample date.
        // That date lies in another year than the run date would, so using the wrong one changes
        // ageDays.
        addViewerSample({.id = 4, .sampleDate = QDateTime(QDate(2023, 7, 9), QTime(8, 0))});
        db::exec(0, "UPDATE Demographics SET RunDate = NULL WHERE SampleID = 4");
        // The date of birth is part of the patient key, so one lookup cannot return all four
        // samples. The first finds 1 and 4, the second the baby, and the third the sample without
        // a date of birth.
        QList<ViewerSample> all = PatientSamples(0, Jane);
        all += PatientSamples(0, {Jane.chart, Jane.name, QStringLiteral("01/03/2024")});
        all += PatientSamples(0, {Jane.chart, Jane.name, QString()});
        // Checked before the loop, because a sample missing from the lookups would otherwise just
        // not be compared.
        QCOMPARE(all.size(), 4);
        for (const ViewerSample& s : all) {
            // Reads the same sample again from the database by its id alone, independently of the
            // list row it is compared with.
            const qv::results::Patient read = qv::results::patientOf(db::Cnxn(0), s.SampleID);
            QCOMPARE(s.patient.found, read.found);
            QCOMPARE(s.patient.dobKnown, read.dobKnown);
            QCOMPARE(s.patient.ageDays, read.ageDays);
            QCOMPARE(s.patient.sexInitial, read.sexInitial);
        }
    }

    void blankDateOfBirthFindsTheSamplesWithoutOne()
    {
        // A blank date of birth in the key is a condition of its own and does not mean any date:
        // sample 2 has the same chart and name but is left out because it has a date.
        addViewerSample({.id = 1, .dob = QDate()});
        addViewerSample({.id = 2});
        QCOMPARE(ids(PatientSamples(0, {QStringLiteral("V100"), QStringLiteral("Doe Jane"), QString()})),
                 QList<qint64>{1});
    }

    void sexTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The first letter decides, in either case: "male" gives Male and "F" gives Female. Other
        // letters and a blank give an empty text, not the stored one.
        QTest::newRow("lower case male") << "male" << "Male";
        QTest::newRow("F") << "F" << "Female";
        QTest::newRow("other letter") << "U" << "";
        QTest::newRow("blank") << "" << "";
    }
    void sexTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        addViewerSample({.id = 1, .sex = stored});
        QCOMPARE(PatientSamples(0, Jane).value(0).sex, shown);
    }

    void recordTexts()
    {
        // The arguments are the record's position, counted from 1 with the oldest first, and the
        // number of records.
        QCOMPARE(RecordText(3, 3), QStringLiteral("Most Recent Record."));
        QCOMPARE(RecordText(1, 3), QStringLiteral("Earliest Record."));
        QCOMPARE(RecordText(2, 3), QStringLiteral("Record 2 of 3"));
        // A single record is both first and last. The test for the last has to win, so 1 of 1
        // reads as the most recent.
        QCOMPARE(RecordText(1, 1), QStringLiteral("Most Recent Record."));
    }

    void cumulativeNeedsTwoSamplesWithResults()
    {
        // Set before CumulativeOffered is called, since the department options decide whether a
        // department gets an answer at all.
        qv::DEPTIMM.setAll(false);
        qv::DEPTEND.setAll(true);
        for (qint64 id : {1, 2, 3})
            addViewerSample({.id = id});
        for (qint64 id : {1, 2})
            fx::result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), QStringLiteral("140"));
        // Gives sample 2 a second biochemistry result. Samples are what counts, not results:
        // endocrinology and immunology each have one sample here, biochemistry has two.
        fx::result(QStringLiteral("BioResults"), 2, QStringLiteral("K"), QStringLiteral("4"));
        fx::result(QStringLiteral("EndResults"), 3, QStringLiteral("TSH"), QStringLiteral("2"));
        fx::result(QStringLiteral("ImmResults"), 3, QStringLiteral("IGG"), QStringLiteral("9"));
        const QList<ViewerSample> samples = PatientSamples(0, Jane);
        const auto offered = CumulativeOffered(samples);
        // The answer has three states. Biochemistry has results in samples 1 and 2 and is offered;
        // endocrinology with one sample and haematology with none are refused; a department whose
        // option is off has no value.
        QCOMPARE(offered[VdBio], std::optional<bool>(true));
        QCOMPARE(offered[VdEnd], std::optional<bool>(false));
        QCOMPARE(offered[VdHaem], std::optional<bool>(false));
        QVERIFY(!offered[VdImm]); // its option is off: left as designed
        // Each sample's row says which departments hold its results (the
        // lists of the others are not read).
        QCOMPARE(samples.size(), 3);
        // Builds the whole expected array with the departments not named left false, so the
        // comparison also fails when a sample claims a department it has no results for.
        auto with = [&](std::initializer_list<int> depts) {
            std::array<bool, ViewerDeptCount> a{};
            for (int d : depts)
                a[size_t(d)] = true;
            return a;
        };
        QCOMPARE(samples[0].holds, with({VdBio}));
        QCOMPARE(samples[1].holds, with({VdBio}));
        QCOMPARE(samples[2].holds, with({VdEnd, VdImm}));
        // Sample 3 has no biochemistry, so passing its row gives an empty list. For sample 2,
        // which has some, passing the row must give as many rows as leaving it out: the row may
        // save a read but not change the list.
        QCOMPARE(BioList(0, 3, false, false, QString(), &samples[2]).rows.size(), 0);
        QCOMPARE(BioList(0, 2, false, false, QString(), &samples[1]).rows.size(),
                 BioList(0, 2, false, false, QString()).rows.size());
    }

    void haemFlagsTheNumberAfterTheGreaterThanSign()
    {
        // The checks below show the use of the four numbers: 150 to 400 is the normal range, and a
        // value beyond 1000 is marked as implausible.
        haemDefinition(QStringLiteral("plt"), 150, 400, 5, 1000);
        haemDefinition(QStringLiteral("WBC"), 4, 11, 0.5, 99);
        // The sign is dropped and 500 is compared: above 400 but within 1000, hence H.
        QCOMPARE(ViewerHaemFlag(QStringLiteral(">500"), QStringLiteral("plt"), "F", "01/01/1980", 0, QDate()), QStringLiteral("H"));
        QCOMPARE(ViewerHaemFlag(QStringLiteral("100"), QStringLiteral("plt"), "F", "01/01/1980", 0, QDate()), QStringLiteral("L"));
        // 2000 is also above 400, yet the result is X, so the outer limit is tested before the
        // normal range. It needs neither sex nor date of birth.
        QCOMPARE(ViewerHaemFlag(QStringLiteral("2000"), QStringLiteral("plt"), "", "", 0, QDate()), QStringLiteral("X"));
        QCOMPARE(ViewerHaemFlag(QStringLiteral("7.5"), QStringLiteral("WBC"), "M", "01/01/1980", 0, QDate()), QString());
        QCOMPARE(ViewerHaemFlag(QStringLiteral(" "), QStringLiteral("WBC"), "M", "01/01/1980", 0, QDate()), QString());
        // Hgb has no definition in this test, and without a range there is nothing to flag.
        QCOMPARE(ViewerHaemFlag(QStringLiteral("50"), QStringLiteral("Hgb"), "M", "01/01/1980", 0, QDate()), QString());
        // A value without a number is no 0 below the range: no flag.
        QCOMPARE(ViewerHaemFlag(QStringLiteral("Clumped"), QStringLiteral("plt"), "F", "01/01/1980", 0, QDate()), QString());
        // Once the sign is dropped nothing is left, which is no number either.
        QCOMPARE(ViewerHaemFlag(QStringLiteral(">"), QStringLiteral("plt"), "F", "01/01/1980", 0, QDate()), QString());
    }

    void haemPanel()
    {
        haemDefinition(QStringLiteral("plt"), 150, 400, 5, 1000);
        // The columns each stand for a case: a value with a sign, a stored nought, a word, a
        // letter that is translated, and Li, which is shown only for one kind of analyser.
        haemRow(1, {{"Plt", ">500"}, {"WBC", "7.5"}, {"RDWCV", "0"}, {"RDWSD", "----"}, {"MonoSpot", "P"},
                    {"Valid", 1}, {"NeutA", "4.1"}, {"NeutP", "60"}, {"Li", "2.1"}, {"gRBC", "abc"}});
        HaemPanel p = LoadViewerHaem(0, 1, false, "F", "01/01/1980", QDate(2024, 3, 1));
        QVERIFY(p.found);
        QVERIFY(p.valid);
        QVERIFY(p.graphs);
        // The column Plt fills the box tPlt and finds its range under "plt", so the differing case
        // of the names must not matter.
        QCOMPARE(p.boxes[QStringLiteral("tPlt")].value, QStringLiteral(">500"));
        QCOMPARE(p.boxes[QStringLiteral("tPlt")].flag, QStringLiteral("H"));
        // A nought leaves the box out of the map altogether. That is asked with contains, because
        // reading a missing key with [] would just give an empty value.
        QVERIFY(!p.boxes.contains(QStringLiteral("tRDWCV")));
        // Only a stored nought is left blank: a word is shown as stored.
        QCOMPARE(p.boxes[QStringLiteral("tRDWSD")].value, QStringLiteral("----"));
        QCOMPARE(p.boxes[QStringLiteral("tNeutA")].value, QStringLiteral("4.1"));
        QCOMPARE(p.texts[QStringLiteral("lmonospot")], QStringLiteral("Positive"));
        QVERIFY(!p.texts.contains(QStringLiteral("tLI"))); // not an ADVIA
        // Users who see validated results only see nothing of an unvalidated row.
        db::exec(0, "UPDATE HaemResults SET Valid = 0");
        // With the third argument true an unvalidated row is reported as not found, rather than as
        // found but not valid.
        QVERIFY(!LoadViewerHaem(0, 1, true, "F", "01/01/1980", QDate()).found);
    }

    void manualDifferentialReplacesTheAnalysers()
    {
        // The analyser's figures differ from the manual ones below, so any that survive the
        // replacement can be recognised.
        haemRow(1, {{"NeutA", "4.1"}, {"NeutP", "60"}, {"LymA", "2"}, {"LymP", "30"}});
        // Each numbered slot holds a wording, a percentage (P) and an absolute count (A), and
        // RunNumber carries the sample id. The spaces around the first wording must be trimmed
        // before it is shown or matched to a cell type.
        db::insert(db::Cnxn(0), "Differentials",
                   {{"RunNumber", 1}, {"prndiff", 1}, {"Wording0", " Lymphocytes "}, {"P0", "40"}, {"A0", "3.2"},
                    {"Wording1", "Neutrophils"}, {"P1", "0"}, {"A1", "2.5"}});
        const HaemPanel p = LoadViewerHaem(0, 1, false, "F", "01/01/1980", QDate());
        QVERIFY(p.manual);
        // The list has 15 rows although only two slots are filled, so code that reads it can index
        // the rows without regard to how many counts were entered.
        QCOMPARE(p.manualRows.size(), 15);
        QCOMPARE(p.manualRows[0], (QStringList{"Lymphocytes", "40", "3.2"}));
        QCOMPARE(p.manualRows[1], (QStringList{"Neutrophils", "", "2.5"})); // 0 is blank
        // The manual 3.2 and 40 take the place of the analyser's 2 and 30. A manual percentage of
        // 0 leaves tNeutP blank and does not bring back the analyser's 60.
        QCOMPARE(p.boxes[QStringLiteral("tLymA")].value, QStringLiteral("3.2"));
        QCOMPARE(p.boxes[QStringLiteral("tLymP")].value, QStringLiteral("40"));
        QCOMPARE(p.boxes[QStringLiteral("tNeutP")].value, QString()); // 0 is blank
        QCOMPARE(p.boxes[QStringLiteral("tMonoA")].value, QString());
    }

    // The manual count of a cell type goes to its own boxes, not to those of a
    // type whose name only holds the word.
    void manualCountOfItsOwnCellType_data()
    {
        QTest::addColumn<QString>("first");  // the wording listed first
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("lymA");
        QTest::addColumn<QString>("lymP");
        // "Atyp Lymph" also holds the word for lymphocytes. In either order the lymphocytes' own
        // 30 and 2.4 must win; only when no such wording exists does the atypical count, 5 and
        // 0.4, fill the boxes.
        QTest::newRow("atypical listed before lymphocytes") << "Atyp Lymph" << "Lymphocytes" << "2.4" << "30";
        QTest::newRow("lymphocytes listed first") << "Lymphocytes" << "Atyp Lymph" << "2.4" << "30";
        QTest::newRow("only the atypical count") << "Atyp Lymph" << "Blasts" << "0.4" << "5";
    }
    void manualCountOfItsOwnCellType()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, lymA);
        QFETCH(QString, lymP);
        // 9 and 90 belong to none of the manual counts, so they would show at once if the
        // analyser's values stayed in the boxes.
        haemRow(1, {{"LymA", "9"}, {"LymP", "90"}});
        // Gives the percentage first and the absolute count second, with a different pair for each
        // wording, so the value in a box tells which slot it came from.
        auto count = [](const QString& w) {
            return w == "Lymphocytes" ? QStringList{"30", "2.4"} : w == "Atyp Lymph" ? QStringList{"5", "0.4"}
                                                                                      : QStringList{"1", "0.1"};
        };
        db::insert(db::Cnxn(0), "Differentials",
                   {{"RunNumber", 1}, {"prndiff", 1}, {"Wording0", first}, {"P0", count(first)[0]}, {"A0", count(first)[1]},
                    {"Wording1", second}, {"P1", count(second)[0]}, {"A1", count(second)[1]}});
        const HaemPanel p = LoadViewerHaem(0, 1, false, "F", "01/01/1980", QDate());
        QCOMPARE(p.boxes[QStringLiteral("tLymA")].value, lymA);
        QCOMPARE(p.boxes[QStringLiteral("tLymP")].value, lymP);
    }

    void biochemistryList()
    {
        addViewerSample({.id = 1});
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), {0, 43830, 135, 145, 135, 145}, {},
                       QStringLiteral("S"), 1);
        // The last two numbers, 0 and 10, bound the results that may be shown. The 12 stored below
        // lies outside them and is therefore masked.
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), {0, 43830, 3.5, 5.5, 3.5, 5.5}, {},
                       QStringLiteral("S"), 2, 0.0, 10.0);
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("CL"), {0, 43830, 95, 105, 95, 105}, {},
                       QStringLiteral("S"), 3);
        // Two decimals turn the stored "5" into "5.00" in the list.
        db::exec(0, "UPDATE BioTestDefinitions SET DP = 2 WHERE Code = 'NA'");
        fx::result(QStringLiteral("BioResults"), 1, QStringLiteral("NA"), QStringLiteral("5"));
        fx::result(QStringLiteral("BioResults"), 1, QStringLiteral("K"), QStringLiteral("12"));
        fx::result(QStringLiteral("BioResults"), 1, QStringLiteral("CL"), QStringLiteral("<90"));
        // Only NA is validated. That gives it the V in its third cell and makes it the one row
        // left in the list of validated results.
        db::exec(0, "UPDATE BioResults SET Valid = 1 WHERE Code = 'NA'");
        const DeptList l = BioList(0, 1, false, false, QStringLiteral("01/03/2024"));
        QVERIFY(l.any);
        QCOMPARE(l.rows.size(), 3);
        QCOMPARE(l.rows[0].cells, (QStringList{"NA long", "5.00", "V"}));
        // 5 lies under the lower limit of 135.
        QCOMPARE(l.rows[0].flag, QStringLiteral("Low"));
        // The value and the flag are both replaced, so a masked result is not given away by a High
        // or Low beside it.
        QCOMPARE(l.rows[1].cells[1], QStringLiteral("***"));
        QCOMPARE(l.rows[1].flag, QStringLiteral("***"));
        // A result with a sign is no plain number and is shown as stored, without decimals being
        // applied.
        QCOMPARE(l.rows[2].cells[1], QStringLiteral("<90"));
        // Validated results only.
        QCOMPARE(BioList(0, 1, true, true, QString()).rows.size(), 1);
        QVERIFY(!BioList(0, 2, false, false, QString()).any);
    }

    void resultTexts_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("shown");
        // The format is the number of decimals, but 7 gives three and not seven. Text that is not
        // wholly a number, such as "<5" or "POS", passes unchanged whatever the format.
        QTest::newRow("format 0") << "5.4" << 0 << "5";
        QTest::newRow("format 2") << "5" << 2 << "5.00";
        QTest::newRow("format 7 as three") << "5" << 7 << "5.000";
        QTest::newRow("less than") << "<5" << 2 << "<5";
        QTest::newRow("text") << "POS" << 1 << "POS";
    }
    void resultTexts()
    {
        QFETCH(QString, result);
        QFETCH(int, format);
        QFETCH(QString, shown);
        QCOMPARE(ViewerResultText(result, format), shown);
    }

    // Each coagulation result is judged by the definition of its own units and
    // age, and only a number is flagged.
    void coagulationFlagOfItsOwn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        // Converted to a number, "Clotted" would become 0 and fall under the lower limit of 25, so
        // the text has to be recognised as no number before the comparison.
        QTest::newRow("a result in words is not below the range")
            << "2" << "Clotted" << "secs" << "01/01/1980" << "APTT" << "";
        QTest::newRow("a number below the range") << "2" << "20" << "secs" << "01/01/1980" << "APTT" << "L";
        // PT has two definitions. 1.1 is within the ratio's 0.8 to 1.2 but would be L by the
        // seconds' 10 to 13, so the units have to choose between them.
        QTest::newRow("a ratio by the ratio's range") << "5" << "1.1" << "ratio" << "01/01/1980" << "PT" << "";
        QTest::newRow("seconds by the seconds' range") << "5" << "9" << "secs" << "01/01/1980" << "PT" << "L";
        // The date has no leading zeros. On 02/03/2024 this patient is one day old and falls in
        // the band of 0 to 28 days, where 7 is above the upper limit of 2. If the date could not
        // be read, neither the name nor the flag would be found.
        QTest::newRow("a newborn's date of birth written short") << "4" << "7" << "secs" << "1/3/2024" << "Baby" << "H";
    }
    void coagulationFlagOfItsOwn()
    {
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(QString, units);
        QFETCH(QString, dob);
        QFETCH(QString, name);
        QFETCH(QString, flag);
        addViewerSample({.id = 1});
        coagDefinition(QStringLiteral("2"), QStringLiteral("APTT"), 25, 37, 1);
        coagDefinition(QStringLiteral("5"), QStringLiteral("PT"), 10, 13, 1);
        coagDefinition(QStringLiteral("5"), QStringLiteral("PT"), 0.8, 1.2, 2);
        // Both definitions of code 5 were added without units of their own. The lower limit tells
        // them apart: 0.8 is under 1 and 10 is not, so only the second becomes the ratio.
        db::exec(0, "UPDATE CoagTestDefinitions SET Units = 'ratio' WHERE Code = '5' AND MaleLow < 1");
        coagDefinition(QStringLiteral("4"), QStringLiteral("Baby"), 1, 2, 1, 0, 28);
        coagRow(1, code, result, 1, 0, units);
        const DeptList l = CoagList(0, 1, false, dob, QStringLiteral("02/03/2024"), "F");
        QCOMPARE(l.rows.size(), 1);
        // The name comes from the definition that was matched, so this also shows that the right
        // band was found.
        QCOMPARE(l.rows[0].cells[0], name);
        QCOMPARE(l.rows[0].flag, flag);
    }

    void coagulationList()
    {
        addViewerSample({.id = 1});
        coagDefinition(QStringLiteral("2"), QStringLiteral("APTT"), 1.0, 40, 1);
        coagDefinition(QStringLiteral("13"), QStringLiteral("Fib"), 1.0, 4, 2);
        coagDefinition(QStringLiteral("3"), QStringLiteral("INR"), 0.8, 1.2, 2);
        coagDefinition(QStringLiteral("4"), QStringLiteral("Baby"), 1, 2, 1, 0, 28);
        // The last two arguments mark the row as validated and printed, which the list shows
        // together as VP. The number after the sign, 0.5, is under 1.0 and gives L while the text
        // stays as stored.
        coagRow(1, QStringLiteral("2"), QStringLiteral("<0.5"), 1, 1);
        coagRow(1, QStringLiteral("13"), QStringLiteral("99"));
        // INR is its own unit: the units cell is left empty, and the result is shown with the
        // definition's two decimals as 1.00.
        coagRow(1, QStringLiteral("3"), QStringLiteral("1"), 1, 0, QStringLiteral("INR"));
        coagRow(1, QStringLiteral("4"), QStringLiteral("7"));
        const DeptList l = CoagList(0, 1, false, QStringLiteral("01/01/1980"), QStringLiteral("01/03/2024"), "F");
        QVERIFY(l.any);
        QCOMPARE(l.rows.size(), 4);
        // The rows are looked up by their first cell so that the checks do not depend on the order
        // of the list. A row without a matching definition is found under its code.
        QMap<QString, ListRow> byName;
        for (const ListRow& r : l.rows)
            byName.insert(r.cells[0], r);
        QCOMPARE(byName[QStringLiteral("APTT")].cells, (QStringList{"APTT", "<0.5", "secs", "L", "VP"}));
        // 99 is far above the upper limit of 4, so a flag would appear here if this test were
        // judged like the others.
        QCOMPARE(byName[QStringLiteral("Fib")].flag, QString());   // never flagged
        QCOMPARE(byName[QStringLiteral("INR")].cells, (QStringList{"INR", "1.00", "", "", "V"}));
        // No band for the patient's age: listed as stored, unflagged.
        QCOMPARE(byName[QStringLiteral("4")].cells, (QStringList{"4", "7", "secs", "", ""}));
        // A patient without a date of birth is looked up as 12783 days old;
        // a baby on the day of birth as one day old.
        QVERIFY(CoagList(0, 1, false, QString(), QString(), "F").rows.size() == 4);
        // The same result that was listed only by its code for the adult now finds the band of 0
        // to 28 days and gets its name and flag: 7 is above 2.
        const DeptList baby = CoagList(0, 1, false, QStringLiteral("01/03/2024"), QStringLiteral("01/03/2024"), "F");
        // The flag is compared only if the row is met in the loop. This records that it was, so a
        // missing row fails the test.
        bool babyFound = false;
        for (const ListRow& r : baby.rows)
            if (r.cells[0] == QLatin1String("Baby")) {
                babyFound = true;
                QCOMPARE(r.flag, QStringLiteral("H"));
            }
        QVERIFY(babyFound);
    }

    void printRequests()
    {
        addViewerSample({.id = 1, .ward = QStringLiteral("Ward B"), .gp = QStringLiteral("Dr Gee")});
        fx::result(QStringLiteral("BioResults"), 1, QStringLiteral("NA"), QStringLiteral("140"));
        fx::result(QStringLiteral("ImmResults"), 1, QStringLiteral("IGG"), QStringLiteral("10"));
        coagRow(1, QStringLiteral("2"), QStringLiteral("30"), 1, 1);
        // The marks start at 1, so that a request which clears them can be told from one which
        // leaves them alone.
        db::exec(0, "UPDATE BioResults SET Printed = 1");
        db::exec(0, "UPDATE ImmResults SET Printed = 1");
        // A pending fax of the report is not taken over by the print.
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department, FaxNumber) VALUES (1, 'B', '0123456')");

        // The returned text is the department letter under which the request was queued.
        QCOMPARE(QueueViewerPrint(VdBio, 1, 0, QStringLiteral("LASER")), QStringLiteral("B"));
        QCOMPARE(printedOf(QStringLiteral("BioResults"), 1), QStringLiteral("0"));
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE Department = 'B' AND FaxNumber = '0123456'"), 1);
        // A print row may hold NULL or an empty text as its fax number, so COALESCE covers both
        // and the fax row is kept out.
        const db::Row row = db::rows(0, "SELECT * FROM PrintPending WHERE Department = 'B' "
                                        "AND COALESCE(FaxNumber, '') = ''").value(0);
        // Ward and GP are not passed in by the caller: they are taken from the sample's own
        // record.
        QCOMPARE(row[QStringLiteral("Ward")].toString(), QStringLiteral("Ward B"));
        QCOMPARE(row[QStringLiteral("GP")].toString(), QStringLiteral("Dr Gee"));
        QCOMPARE(row[QStringLiteral("UsePrinter")].toString(), QStringLiteral("LASER"));
        QCOMPARE(row[QStringLiteral("Initiator")].toString(), qv::UserName);
        QCOMPARE(row[QStringLiteral("UseConnection")].toInt(), 0);
        // A second print reuses the row.
        QueueViewerPrint(VdBio, 1, 0, QString());
        // The two rows are the fax and the single print request. Adding a row for each print would
        // make three.
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE Department = 'B'"), 2);

        // Coagulation print marks nothing; immunology is "J" with REALIMM.
        QCOMPARE(QueueViewerPrint(VdCoag, 1, 0, QString()), QStringLiteral("C"));
        QCOMPARE(printedOf(QStringLiteral("CoagResults"), 1), QStringLiteral("1"));
        qv::REALIMM.setAll(true);
        QCOMPARE(QueueViewerPrint(VdImm, 1, 0, QString()), QStringLiteral("J"));
        QCOMPARE(printedOf(QStringLiteral("ImmResults"), 1), QStringLiteral("0"));
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE Department = 'I'"), 0);
        QCOMPARE(QueueViewerPrint(VdBga, 1, 0, QString()), QStringLiteral("G"));
    }

    // With REALIMM an immunology print leaves one pending print row of the
    // sample: a pending "I" row becomes the "J" one; a fax row stays a fax.
    void immunologyPrintLeavesOnePendingRow_data()
    {
        QTest::addColumn<QStringList>("pending"); // letter, or letter:fax number
        QTest::addColumn<QStringList>("after");   // letter/fax number of each row, by Counter
        QTest::newRow("nothing pending") << QStringList{} << QStringList{"J/"};
        QTest::newRow("a pending I row") << QStringList{"I"} << QStringList{"J/"};
        QTest::newRow("a pending J row") << QStringList{"J"} << QStringList{"J/"};
        // The fax number protects the row: it keeps its letter, and the print gets a row of its
        // own.
        QTest::newRow("an I fax stays a fax") << QStringList{"I:0123456"} << QStringList{"I/0123456", "J/"};
        QTest::newRow("I and J pending: no third row") << QStringList{"I", "J"} << QStringList{"I/", "J/"};
    }
    void immunologyPrintLeavesOnePendingRow()
    {
        QFETCH(QStringList, pending);
        QFETCH(QStringList, after);
        addViewerSample({.id = 1});
        fx::result(QStringLiteral("ImmResults"), 1, QStringLiteral("IGG"), QStringLiteral("10"));
        for (const QString& p : pending) {
            const QStringList parts = p.split(QLatin1Char(':'));
            // An entry without a colon has no fax number and is stored with NULL, which makes it a
            // print request.
            db::exec(0, "INSERT INTO PrintPending (SampleID, Department, FaxNumber) VALUES (1, ?, ?)",
                     {parts[0], parts.size() > 1 ? QVariant(parts[1]) : db::nullText()});
        }
        qv::REALIMM.setAll(true);
        QCOMPARE(QueueViewerPrint(VdImm, 1, 0, QString()), QStringLiteral("J"));
        QStringList rows;
        // Counter gives the order in which the rows were added, so an updated row keeps its place.
        // A NULL fax number becomes an empty text, giving "J/".
        for (const db::Row& r : db::rows(0, "SELECT Department, FaxNumber FROM PrintPending ORDER BY Counter"))
            rows << r[0].toString() + QLatin1Char('/') + r[1].toString();
        QCOMPARE(rows, after);
    }

    void faxRequests()
    {
        addViewerSample({.id = 1});
        coagRow(1, QStringLiteral("2"), QStringLiteral("30"), 1, 1);
        // Stands in for a print already waiting under the same sample and letter, which the fax
        // must not turn into a fax.
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department) VALUES (1, 'C')");
        QCOMPARE(QueueViewerFax(VdCoag, 1, 0, QStringLiteral("0123456")), QStringLiteral("C"));
        // Unlike a coagulation print, a coagulation fax clears the printed mark.
        QCOMPARE(printedOf(QStringLiteral("CoagResults"), 1), QStringLiteral("0"));
        // The pending print stays a print; the fax has its own row.
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE Department = 'C' AND FaxNumber IS NULL"), 1);
        QCOMPARE(db::scalar(0, "SELECT UsePrinter FROM PrintPending WHERE FaxNumber = '0123456'").toString(),
                 QStringLiteral("Fax"));
        QCOMPARE(QueueViewerFax(VdImm, 1, 0, QStringLiteral("0123456")), QStringLiteral("J"));
        // Blood gas cannot be faxed: the empty text says that nothing was queued, and the count
        // below confirms that no row was written.
        QCOMPARE(QueueViewerFax(VdBga, 1, 0, QStringLiteral("0123456")), QString());
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE Department NOT IN ('C', 'J')"), 0);

        // The combined fax marks nothing.
        db::exec(0, "UPDATE CoagResults SET Printed = 1");
        // From here on the fax covers the whole sample under the letter M instead of the
        // department's own. The mark was set back to 1 just before, so it would show if this
        // request cleared it.
        qv::FAXCOM.setAll(true);
        QCOMPARE(QueueViewerFax(VdCoag, 1, 0, QStringLiteral("0999")), QStringLiteral("M"));
        QCOMPARE(printedOf(QStringLiteral("CoagResults"), 1), QStringLiteral("1"));
        const db::Row m = db::rows(0, "SELECT * FROM PrintPending WHERE Department = 'M'").value(0);
        QCOMPARE(m[QStringLiteral("UsePrinter")].toString(), QStringLiteral("FAX"));
        QVERIFY(m[QStringLiteral("pTime")].toDateTime().isValid());
    }

    void refusedRequestLeavesThePrintedMarks()
    {
        addViewerSample({.id = 1});
        fx::result(QStringLiteral("BioResults"), 1, QStringLiteral("NA"), QStringLiteral("140"));
        db::exec(0, "UPDATE BioResults SET Printed = 1");
        {
            // Inserts into PrintPending fail while this object lives, so both requests break at
            // the point where they add their row.
            RefuseWrites refuse(QStringLiteral("PrintPending"), QStringLiteral("INSERT"));
            QVERIFY_THROWS_EXCEPTION(db::SqlError, QueueViewerPrint(VdBio, 1, 0, QString()));
            QVERIFY_THROWS_EXCEPTION(db::SqlError, QueueViewerFax(VdBio, 1, 0, QStringLiteral("0123")));
        }
        // The marks may be cleared only together with a stored request. Otherwise a result would
        // count as not printed while nothing waits to print it.
        QCOMPARE(printedOf(QStringLiteral("BioResults"), 1), QStringLiteral("1"));
    }

    void faxNumberOffered()
    {
        // The viewer passes the hospital by name, while GPs and wards hold its code. This entry
        // links the two, so "Pellbrook" leads to P.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('HO', 'P', 'Pellbrook')");
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, InUse, Fax) VALUES ('G1', 'Dr Gee', 'P', 1, ' 0111 ')");
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, Fax) VALUES ('W1', 'Ward A', 'P', '0222')");
        // The GP's number goes before the ward's and is trimmed of its stored spaces. The ward is
        // used when no GP is given, and with neither the offer is empty.
        QCOMPARE(ViewerFaxNumber("Dr Gee", "Ward A", "Pellbrook"), QStringLiteral("0111"));
        QCOMPARE(ViewerFaxNumber("", "Ward A", "Pellbrook"), QStringLiteral("0222"));
        QCOMPARE(ViewerFaxNumber("", "", "Pellbrook"), QString());
    }

    void secondSiteIsReadAndPrintedFromTheWorkingQueue()
    {
        qvtest::SecondSite site1;
        // Everything below reads or writes the second database, so the test stops here if it could
        // not be set up.
        QVERIFY(site1.ok());
        // The site is found by comparing names with this list. An unknown or empty name gives site
        // 0, the local one.
        qv::HospName[1] = QStringLiteral("Dranmore");
        QCOMPARE(ViewerSiteFor(QStringLiteral("Dranmore")), 1);
        QCOMPARE(ViewerSiteFor(QStringLiteral("Nowhere")), 0);
        QCOMPARE(ViewerSiteFor(QString()), 0);
        // The last argument puts the sample in the database of site 1. The same patient has no
        // samples at site 0, so each lookup shows which database it read.
        addViewerSample({.id = 7, .ward = QStringLiteral("Far Ward")}, 1);
        addViewerSample({.id = 8}, 1);
        db::insert(db::Cnxn(1), "BioResults", {{"SampleID", 7}, {"Code", "NA"}, {"Result", "140"}, {"Printed", 1}});
        QCOMPARE(ids(PatientSamples(1, Jane)), (QList<qint64>{7, 8}));
        QVERIFY(PatientSamples(0, Jane).isEmpty());
        // A print touches both databases: the mark is cleared where the result is stored, at site
        // 1, and the request joins the queue of site 0. UseConnection tells which site to read the
        // sample from, and the ward comes from the record at site 1.
        QCOMPARE(QueueViewerPrint(VdBio, 7, 1, QString()), QStringLiteral("B"));
        QCOMPARE(printedOf(QStringLiteral("BioResults"), 7, 1), QStringLiteral("0"));
        QCOMPARE(db::scalar(0, "SELECT UseConnection FROM PrintPending WHERE SampleID = 7").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT Ward FROM PrintPending WHERE SampleID = 7").toString(), QStringLiteral("Far Ward"));
        // A fax goes the other way from a print and is queued in the database of the sample's own
        // site, with no row at site 0.
        QueueViewerFax(VdBio, 7, 1, QStringLiteral("0123"));
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE FaxNumber = '0123'", {}, 1), 1);
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE FaxNumber = '0123'"), 0);
    }
};

// The class has Q_OBJECT but is declared in a source file, so the generated meta-object code has
// to be included after it. Without that the test would not link.
QV_TEST(TestResultViewer)
#include "tst_resultviewer.moc"
