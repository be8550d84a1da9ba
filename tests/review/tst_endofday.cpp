// The end-of-day lists of the chemistry departments and their block validation.
#include "ReviewFixture.h"
#include "db/StatementCount.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace reviewtest;
using namespace qv::review;

// Lets a department be a column of test data, which Qt Test keeps by its metatype. The macro has
// to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(qv::review::EodDept)

namespace tst_endofday {

// The seconds are there for the tests that place results on the very edges of a day.
QDateTime at(const QDate& d, int h, int m = 0, int s = 0)
{
    return QDateTime(d, QTime(h, m, s));
}

// Keeps the order of the list, so comparing with it checks the order of the rows as well as their
// samples.
QStringList sampleIds(const EodList& list)
{
    QStringList ids;
    for (const EodRow& r : list.rows)
        ids << r.sampleId;
    return ids;
}

// The table name is put into the text because SQL placeholders can stand only for values; the
// sample and the code are bound. An operator that was never set reads as an empty string, which
// the tests take as validated by nobody.
QString operatorOf(EodDept dept, qint64 sample, const QString& code)
{
    return db::scalar(0, QStringLiteral("SELECT Operator FROM %1 WHERE SampleID = ? AND Code = ?").arg(eodResultsTable(dept)),
                      {sample, code})
        .toString();
}

// A NULL reads as 0 here, so 0 means not validated, whether or not a value was ever written.
int validOf(EodDept dept, qint64 sample, const QString& code)
{
    return db::scalar(0, QStringLiteral("SELECT Valid FROM %1 WHERE SampleID = ? AND Code = ?").arg(eodResultsTable(dept)),
                      {sample, code})
        .toInt();
}

// Shared by the _data slots of tests that must hold for all three departments. Each such test then
// runs three times, against a different results table each time.
void departments()
{
    QTest::addColumn<EodDept>("dept");
    QTest::newRow("biochemistry") << EodDept::Biochemistry;
    QTest::newRow("immunology") << EodDept::Immunology;
    QTest::newRow("endocrinology") << EodDept::Endocrinology;
}

} // namespace tst_endofday

using namespace tst_endofday;

// Most tests follow the path of the screen: tests and results are stored, readEndOfDay turns one
// day into rows and columns, and blockValidate marks samples as valid. blockValidate takes either
// bare sample numbers or the rows of a list, and the two behave differently: the first validates
// whatever the sample has, the second only what the rows showed. The last tests cover the printed
// listing, where wards and clinicians become codes and cells are set at columns.
class TestEndOfDay : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well, so the same sample numbers can be used again for every
    // department.
    void init() { reset(); }

    void theDaysSamplesAreListedAgainstTheEndOfDayTests_data() { departments(); }
    void theDaysSamplesAreListedAgainstTheEndOfDayTests()
    {
        QFETCH(EodDept, dept);
        addTest(dept, QStringLiteral("NA"), QStringLiteral("Na"));
        addTest(dept, QStringLiteral("K"), QStringLiteral("K"));
        // The false keeps this test off the end-of-day list. Its result on the same day must
        // therefore not bring up a column.
        addTest(dept, QStringLiteral("CL"), QStringLiteral("Cl"), false);
        addPatient(101, QStringLiteral("ANNE ONE"));
        addPatient(102, QStringLiteral("BOB TWO"));
        addPatient(100, QStringLiteral("YESTERDAY"));
        // The first second of the day, which still counts as that day; the last second follows
        // below for sample 102.
        addResult(dept, 101, QStringLiteral("NA"), QStringLiteral("140"), at(Day, 0, 0, 0));
        addResult(dept, 101, QStringLiteral("K"), QStringLiteral("4.1"), at(Day, 9));
        addResult(dept, 101, QStringLiteral("CL"), QStringLiteral("99"), at(Day, 9));
        addResult(dept, 102, QStringLiteral("K"), QStringLiteral("5.0"), at(Day, 23, 59, 59));
        // One second before the day begins, so sample 100 must not be listed.
        addResult(dept, 100, QStringLiteral("NA"), QStringLiteral("130"), at(Day.addDays(-1), 23, 59, 59));

        const EodList list = readEndOfDay(dept, Day);
        // The order of the columns is not part of what is checked here. The names are compared
        // sorted, and the cells are then found by the position of their test in the unsorted list.
        QStringList tests = list.tests;
        tests.sort();
        QCOMPARE(tests, (QStringList{QStringLiteral("K"), QStringLiteral("Na")}));
        QCOMPARE(sampleIds(list), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
        const int na = int(list.tests.indexOf(QStringLiteral("Na")));
        const int k = int(list.tests.indexOf(QStringLiteral("K")));
        QCOMPARE(list.rows[0].results[na], QStringLiteral("140"));
        QCOMPARE(list.rows[0].results[k], QStringLiteral("4.1"));
        // A test without a result on a listed sample leaves an empty cell, so the results of a row
        // stay in step with the tests.
        QCOMPARE(list.rows[1].results[na], QString());
        QCOMPARE(list.rows[1].results[k], QStringLiteral("5.0"));
        QCOMPARE(list.rows[0].name, QStringLiteral("ANNE ONE"));
        QCOMPARE(list.rows[0].dob, QStringLiteral("01/05/1970"));
        const QStringList cells = list.cells(dept, 0);
        // The cells of a row are the patient columns, whose number depends on the department,
        // followed by one cell per test, here Na and K.
        QCOMPARE(cells.size(), eodPatientColumns(dept) + 2);
        QCOMPARE(cells[eodPatientColumns(dept) + na], QStringLiteral("140"));
    }

    void aResultWithoutPatientDetailsIsStillListed_data() { departments(); }
    void aResultWithoutPatientDetailsIsStillListed()
    {
        QFETCH(EodDept, dept);
        addTest(dept, QStringLiteral("NA"), QStringLiteral("Na"));
        // No patient is added for this sample. The list must start from the results, since
        // starting from the patients would hide a result that still needs validating.
        addResult(dept, 555, QStringLiteral("NA"), QStringLiteral("141"), at(Day, 10));
        const EodList list = readEndOfDay(dept, Day);
        QCOMPARE(sampleIds(list), QStringList{QStringLiteral("555")});
        QCOMPARE(list.rows[0].name, QString());
        QCOMPARE(list.rows[0].results, QStringList{QStringLiteral("141")});
    }

    void noEndOfDayTestReadsNoResults_data() { departments(); }
    void noEndOfDayTestReadsNoResults()
    {
        QFETCH(EodDept, dept);
        addTest(dept, QStringLiteral("NA"), QStringLiteral("Na"), false);
        addResult(dept, 101, QStringLiteral("NA"), QStringLiteral("140"), at(Day, 9));
        const EodList list = readEndOfDay(dept, Day);
        // noTests tells a department without end-of-day tests apart from a day on which nothing
        // was resulted; the rows are empty in both cases.
        QVERIFY(list.noTests());
        QVERIFY(list.rows.isEmpty());
    }

    void sharedShortNames_data()
    {
        QTest::addColumn<EodDept>("dept");
        QTest::addColumn<int>("columns");
        // Two codes with one short name share a single column in biochemistry, and only the first
        // code is read for it. Immunology keeps a column per code but fills it by short name.
        QTest::newRow("biochemistry: one column, the first code's results") << EodDept::Biochemistry << 1;
        QTest::newRow("immunology: a column per code, each showing either") << EodDept::Immunology << 2;
    }
    void sharedShortNames()
    {
        QFETCH(EodDept, dept);
        QFETCH(int, columns);
        addTest(dept, QStringLiteral("GLU1"), QStringLiteral("Glu"));
        addTest(dept, QStringLiteral("GLU2"), QStringLiteral("Glu"));
        addPatient(101, QStringLiteral("ANNE"));
        addPatient(102, QStringLiteral("BOB"));
        addResult(dept, 101, QStringLiteral("GLU1"), QStringLiteral("5.1"), at(Day, 9));
        addResult(dept, 102, QStringLiteral("GLU2"), QStringLiteral("6.2"), at(Day, 9));
        const EodList list = readEndOfDay(dept, Day);
        QCOMPARE(list.tests.size(), columns);
        if (columns == 1) {
            // Sample 102 has a result for the second code only, so with a single column it does
            // not appear at all.
            QCOMPARE(sampleIds(list), QStringList{QStringLiteral("101")});
        } else {
            // The cells are filled by short name, so the one GLU1 result stands in both columns;
            // sample 102 shows its GLU2 result twice in the same way.
            QCOMPARE(list.rows[0].results, (QStringList{QStringLiteral("5.1"), QStringLiteral("5.1")}));
            QCOMPARE(list.rows[1].results, (QStringList{QStringLiteral("6.2"), QStringLiteral("6.2")}));
        }
    }

    // Two immunology codes of one short name, both resulted on one sample:
    // the later result fills both columns, so the other is on show nowhere
    // and a block validation leaves it unvalidated.
    void aResultNoColumnShowsIsNotValidated()
    {
        addTest(EodDept::Immunology, QStringLiteral("GLU1"), QStringLiteral("Glu"));
        addTest(EodDept::Immunology, QStringLiteral("GLU2"), QStringLiteral("Glu"));
        addPatient(103, QStringLiteral("CARL"));
        addResult(EodDept::Immunology, 103, QStringLiteral("GLU1"), QStringLiteral("5.1"), at(Day, 9));
        // Both results carry the same time, so it is not the time that decides which of them is
        // shown.
        addResult(EodDept::Immunology, 103, QStringLiteral("GLU2"), QStringLiteral("6.2"), at(Day, 9));
        const EodList list = readEndOfDay(EodDept::Immunology, Day);
        QCOMPARE(list.rows[0].results, (QStringList{QStringLiteral("6.2"), QStringLiteral("6.2")}));
        // The empty answer means that no sample was refused. It does not report the GLU1 result
        // that stays unvalidated, as the last check shows.
        QCOMPARE(blockValidate(EodDept::Immunology, list.rows, QStringLiteral("AB")), QStringList());
        QCOMPARE(validOf(EodDept::Immunology, 103, QStringLiteral("GLU2")), 1);
        QCOMPARE(validOf(EodDept::Immunology, 103, QStringLiteral("GLU1")), 0);
    }

    void everyEndOfDayTestGetsAColumn()
    {
        // The codes are padded to two digits and the short names are not: 3 gives T03 and Test3.
        // Only the last of the 25 tests gets a result, so a list cut off at fewer columns would
        // lose it.
        for (int i = 0; i < 25; ++i)
            addTest(EodDept::Immunology, QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Test%1").arg(i));
        addPatient(101, QStringLiteral("ANNE"));
        addResult(EodDept::Immunology, 101, QStringLiteral("T24"), QStringLiteral("pos"), at(Day, 9));
        const EodList list = readEndOfDay(EodDept::Immunology, Day);
        QCOMPARE(list.tests.size(), 25);
        QCOMPARE(list.rows[0].results[list.tests.indexOf(QStringLiteral("Test24"))], QStringLiteral("pos"));
    }

    void blockRowsRunAscendingWhicheverWayDragged_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("dragged down from 1 to 3") << 1 << 3 << QList<int>{1, 2, 3};
        QTest::newRow("dragged up from 3 to 1") << 3 << 1 << QList<int>{1, 2, 3};
        QTest::newRow("one row") << 2 << 2 << QList<int>{2};
        // Row 0 is the heading, so a block from 0 to 2 covers only rows 1 and 2.
        QTest::newRow("the heading is never part of it") << 0 << 2 << QList<int>{1, 2};
    }
    void blockRowsRunAscendingWhicheverWayDragged()
    {
        QFETCH(int, current);
        QFETCH(int, end);
        QFETCH(QList<int>, rows);
        QCOMPARE(blockRows(current, end), rows);
    }

    void blockValidationWritesValidAndTheUser_data() { departments(); }
    void blockValidationWritesValidAndTheUser()
    {
        QFETCH(EodDept, dept);
        addResult(dept, 101, QStringLiteral("NA"), QStringLiteral("140"), at(Day, 9));
        // Another date and a test not on the list: still the sample's result.
        addResult(dept, 101, QStringLiteral("CL"), QStringLiteral("99"), at(Day.addDays(-3), 9));
        // The last argument stores this result as already valid, with no operator. The block must
        // then leave the operator empty and not write AB.
        addResult(dept, 102, QStringLiteral("NA"), QStringLiteral("141"), at(Day, 9), 1);
        // Not part of the block, so it shows that validation stays with the samples it was given.
        addResult(dept, 103, QStringLiteral("NA"), QStringLiteral("142"), at(Day, 9));
        // This form takes only sample numbers and knows nothing of a list. It validates all the
        // results of a sample, whatever their date or test.
        blockValidate(dept, {QStringLiteral("101"), QStringLiteral("102")}, QStringLiteral("AB"));
        QCOMPARE(validOf(dept, 101, QStringLiteral("NA")), 1);
        QCOMPARE(validOf(dept, 101, QStringLiteral("CL")), 1);
        QCOMPARE(operatorOf(dept, 101, QStringLiteral("CL")), QStringLiteral("AB"));
        QCOMPARE(validOf(dept, 103, QStringLiteral("NA")), 0);
        QCOMPARE(operatorOf(dept, 103, QStringLiteral("NA")), QString());

        // A result already validated keeps who validated it.
        QCOMPARE(operatorOf(dept, 102, QStringLiteral("NA")), QString());
        // A second validation by someone else must not replace the first name, so AB stays.
        blockValidate(dept, {QStringLiteral("101")}, QStringLiteral("CD"));
        QCOMPARE(validOf(dept, 101, QStringLiteral("NA")), 1);
        QCOMPARE(operatorOf(dept, 101, QStringLiteral("NA")), QStringLiteral("AB"));
    }

    // What is validated is what was listed: a sample one of whose listed
    // results another workstation changed since is not validated at all (and
    // answered); a result validated there since keeps who validated it; an
    // untouched sample of the block is validated; a result not listed (of
    // another test, or stored in a blank cell since) is not.
    void blockValidationValidatesWhatWasListed_data()
    {
        QTest::addColumn<EodDept>("dept");
        QTest::addColumn<QString>("meanwhile"); // on sample 201's NA
        QTest::addColumn<int>("valid");         // 201's NA after the block
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("refused");
        // Each change is tried on two departments. The rows differ only in what happens between
        // listing and validating.
        for (EodDept d : {EodDept::Biochemistry, EodDept::Immunology}) {
            const QString name = d == EodDept::Biochemistry ? QStringLiteral("biochemistry") : QStringLiteral("immunology");
            QTest::addRow("%s: nothing changed: validated", qPrintable(name))
                << d << QString() << 1 << "AB" << QStringList();
            // The %1 stays in the text until the test puts in the results table of the department.
            // Here 140 was listed and 150 is stored, so the user never saw the value that would be
            // validated.
            QTest::addRow("%s: the listed result changed: not validated, answered", qPrintable(name))
                << d << "UPDATE %1 SET Result = '150' WHERE SampleID = 201 AND Code = 'NA'" << 0 << "" << QStringList{"201"};
            QTest::addRow("%s: validated elsewhere: who validated kept", qPrintable(name))
                << d << "UPDATE %1 SET Valid = 1, Operator = 'XY' WHERE SampleID = 201 AND Code = 'NA'" << 1 << "XY"
                << QStringList();
            // CL was not on the list, so a change to it is no reason to refuse the sample.
            QTest::addRow("%s: another test of the sample changed: the listed one validated", qPrintable(name))
                << d << "UPDATE %1 SET Result = '101' WHERE SampleID = 201 AND Code = 'CL'" << 1 << "AB" << QStringList();
            // K is an end-of-day test, so it had a column and an empty cell for sample 201. The
            // new result was not shown, so it stays unvalidated without holding back the NA
            // result.
            QTest::addRow("%s: a result stored in a blank cell since: the listed one validated", qPrintable(name))
                << d << "INSERT INTO %1 (SampleID, Code, Result, Valid) VALUES (201, 'K', '4.1', 0)" << 1 << "AB"
                << QStringList();
        }
    }
    void blockValidationValidatesWhatWasListed()
    {
        QFETCH(EodDept, dept);
        QFETCH(QString, meanwhile);
        QFETCH(int, valid);
        QFETCH(QString, validator);
        QFETCH(QStringList, refused);
        addTest(dept, QStringLiteral("NA"), QStringLiteral("Na"));
        addTest(dept, QStringLiteral("K"), QStringLiteral("K"));
        addResult(dept, 201, QStringLiteral("NA"), QStringLiteral("140"), at(Day, 9));
        addResult(dept, 201, QStringLiteral("CL"), QStringLiteral("99"), at(Day, 9)); // not an end-of-day test
        addResult(dept, 202, QStringLiteral("NA"), QStringLiteral("141"), at(Day, 9));
        // Sample 202 is not touched by any of the changes and shows what happens to the rest of
        // the block.
        addResult(dept, 202, QStringLiteral("K"), QStringLiteral("4.0"), at(Day, 9));
        const EodList list = readEndOfDay(dept, Day);
        QCOMPARE(sampleIds(list), (QStringList{QStringLiteral("201"), QStringLiteral("202")}));
        // The change has to come after the list is read and before the block is validated. It goes
        // through a second connection, as it would from another workstation.
        if (!meanwhile.isEmpty()) {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile.arg(eodResultsTable(dept)));
        }
        // The answer names the refused samples, so that the user can be told which ones to look at
        // again.
        QCOMPARE(blockValidate(dept, list.rows, QStringLiteral("AB")), refused);
        QCOMPARE(validOf(dept, 201, QStringLiteral("NA")), valid);
        QCOMPARE(operatorOf(dept, 201, QStringLiteral("NA")), validator);
        // A result the list did not show is never validated with it.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 201 AND Code <> 'NA' AND Valid = 1")
                                   .arg(eodResultsTable(dept)))
                     .toInt(),
                 0);
        // Holds in every row, also when sample 201 is refused: the refusal concerns one sample and
        // not the whole block.
        QCOMPARE(validOf(dept, 202, QStringLiteral("NA")), 1);
        if (!refused.isEmpty())
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM %1 WHERE SampleID = 201 AND Code = 'NA'")
                                       .arg(eodResultsTable(dept)))
                         .toString(),
                     QStringLiteral("150"));
    }

    void anEmptyListValidatesWithoutAStatement()
    {
        // The count is compared as a difference, so statements counted earlier do not matter.
        db::countStatements(true);
        const qint64 before = db::statementCount().statements;
        // The block holds one entry with no sample number. It has to be dropped before any
        // statement is built, not sent to the database as an empty value.
        blockValidate(EodDept::Biochemistry, {QString()}, QStringLiteral("AB"));
        const qint64 after = db::statementCount().statements;
        // Counting is switched off before the comparison, because a failing QCOMPARE returns from
        // the test at once and would leave it on for the tests after it.
        db::countStatements(false);
        QCOMPARE(after, before);
    }

    void listingPlacesFieldsAtTheirColumns()
    {
        ListingCodes codes;
        codes.addWard(QStringLiteral("W1"), QStringLiteral("Ward One"));
        codes.addClinician(QStringLiteral("DRW"), QStringLiteral("Dr Who"));
        // The true marks a heading, whose words Ward and Clin must be printed as they are and not
        // looked up as codes.
        const QStringList heading = listingLines(eodPatientHeadings(EodDept::Biochemistry) + QStringList{QStringLiteral("Na")},
                                                 true, codes);
        QCOMPARE(heading.size(), 1);
        QCOMPARE(heading[0].mid(40, 4), QStringLiteral("Ward"));
        QCOMPARE(heading[0].mid(47, 4), QStringLiteral("Clin"));
        // The Gp heading is padded to six characters, so Na starts at position 59 counted from 0.
        QCOMPARE(heading[0].mid(53), QStringLiteral("Gp    Na"));

        // The ward is given in lower case with a trailing blank and the clinician in capitals;
        // both must still find their codes. The ward and clinician columns print the short code
        // and not the name.
        const QStringList row = listingLines({QStringLiteral("101"), QStringLiteral("ANNE"), QStringLiteral("01/05/1970"),
                                              QStringLiteral("ward one "), QStringLiteral("DR WHO"),
                                              QStringLiteral("GPLONGNAME"), QStringLiteral("140")},
                                             false, codes);
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0].left(3), QStringLiteral("101"));
        QCOMPARE(row[0].mid(9, 4), QStringLiteral("ANNE"));
        QCOMPARE(row[0].mid(29, 10), QStringLiteral("01/05/1970"));
        // W1 is padded to six characters, and one more blank brings the next column to position
        // 47.
        QCOMPARE(row[0].mid(40, 6), QStringLiteral("W1    "));
        QCOMPARE(row[0].mid(47, 6), QStringLiteral("DRW   "));
        // The GP has ten characters and is printed whole. The result moves right to position 64,
        // with one blank between them.
        QCOMPARE(row[0].mid(53), QStringLiteral("GPLONGNAME 140"));
    }

    void aWardIsFoundByItsNameOrItsCode_data()
    {
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("code");
        QTest::newRow("by name") << QStringLiteral("Medical 1") << QStringLiteral("MED1");
        // A ward may also be stored on the sample by its code, in any case; the code comes back as
        // it is written in the Wards table.
        QTest::newRow("by code") << QStringLiteral("med1") << QStringLiteral("MED1");
        QTest::newRow("unknown") << QStringLiteral("Nowhere") << QString();
    }
    void aWardIsFoundByItsNameOrItsCode()
    {
        QFETCH(QString, ward);
        QFETCH(QString, code);
        // Inserted for each row, also for the unknown ward, so the empty answer there does not
        // come from an empty table. It has to be stored before ListingCodes::read, which takes the
        // codes from the database.
        db::exec(0, QStringLiteral("INSERT INTO Wards (Code, Text, HospitalCode, InUse, ListOrder) VALUES (?, ?, ?, 1, 1)"),
                 {QStringLiteral("MED1"), QStringLiteral("Medical 1"), QStringLiteral("P")});
        QCOMPARE(ListingCodes::read().wardCode(ward), code);
    }

    // One line per grid row, every cell whole and a blank from the next, the
    // columns in line down the list: a column moves right for the longest
    // text of the column before it.
    void everyRowIsOneLineWithItsCellsApart_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("words");
        // The name has exactly 20 characters. With the name at position 9 and the date at 29, as
        // in the plain layout, it would run straight into the date.
        QTest::newRow("a name of 20 characters before the date of birth")
            << QStringList{"101", "KOWALCZYK Dominic 21", "01/05/1950", "", "", "DR GP", "101.1"}
            << "101 KOWALCZYK Dominic 21 01/05/1950 DR GP 101.1";
        // Nine digits fill positions 0 to 8, so a name fixed at position 9 would follow without a
        // blank.
        QTest::newRow("a nine-digit sample before the name")
            << QStringList{"240512345", "ANNE", "01/05/1950", "", "", "GP", "1"} << "240512345 ANNE 01/05/1950 GP 1";
        QTest::newRow("five-character results side by side, the GP before them")
            << QStringList{"102", "BOB", "01/05/1950", "", "", "DR GP", "101.1", "101.1", "101.1"}
            << "102 BOB 01/05/1950 DR GP 101.1 101.1 101.1";
        QTest::newRow("a result longer than five characters is whole")
            << QStringList{"103", "CY", "01/05/1950", "", "", "G", "Haemolysed", "4"}
            << "103 CY 01/05/1950 G Haemolysed 4";
    }
    void everyRowIsOneLineWithItsCellsApart()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, words);
        // The second row has a nine-digit sample, a name of 30 characters and full results, so it
        // pushes the columns to the right. The row under test comes last and has to follow those
        // columns although its own texts may be shorter.
        const QList<QStringList> grid{{"Sample", "Name", "DoB", "Ward", "Clin", "Gp", "Na", "K", "Cl"},
                                      {"240512345", "A NAME OF THIRTY CHARACTERS XY", "01/05/1950", "", "", "DR GP",
                                       "101.1", "101.1", "101.1"},
                                      cells};
        QList<QStringList> printed;
        for (int r = 0; r < grid.size(); ++r)
            printed << listingCells(grid[r], r == 0, ListingCodes());
        // The columns depend on the longest text in each column of the whole list, so every row is
        // turned into its printed cells before any line is laid out.
        const QList<int> columns = listingColumns(printed);
        const QString line = listingLine(printed[2], columns);
        // simplified() shrinks each run of blanks to one, so this compares the words and not their
        // positions. Two cells that touch would become one word and fail.
        QCOMPARE(line.simplified(), words);
        // Each cell starts at its column, as in every other row.
        for (int k = 0; k < printed[2].size(); ++k)
            if (!printed[2][k].isEmpty())
                QCOMPARE(line.mid(columns[k] - 1, printed[2][k].size()), printed[2][k]);
        // The date is the third cell. The row with the longest name must start it at the same
        // column as the row under test.
        QCOMPARE(listingLine(printed[1], columns).mid(columns[2] - 1, 10), QStringLiteral("01/05/1950"));
    }
};

QV_TEST(TestEndOfDay)
#include "tst_endofday.moc"
