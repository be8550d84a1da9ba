// The maintenance screen (removing a sample) and the definition-index rebuild
// of the system functions screen.
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/DefIndexRebuild.h"
#include "frame/core/Globals.h"
#include "frame/core/OptionPasswords.h"
#include "shell/Maintenance.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "shell/frmMaintenance.h"
#include "shell/frmSystemFunctions.h"
#include "frame/core/modErrorHandler.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Rows of a sample in every table the removal names, and in some it leaves.
void fillSample(qint64 id)
{
    // One row goes into each table of the removal list, so rowsOf gives exactly 1 before a removal
    // and the tests can compare with 1 or 0. The list comes from the screen's own code: a table
    // added there is covered here too, as long as SampleID alone is enough for its insert.
    for (const QString& t : qv::SampleTables()) {
        db::Values v = {{"SampleID", id}};
        if (t == "ExtResults")
            v.append(qMakePair(QStringLiteral("Analyte"), QVariant("Lead")));
        db::insert(db::Cnxn(0), t, v);
    }
    // These two tables are outside the removal list. removeDeletesTheSampleFromEveryTable checks
    // that their rows outlive the sample.
    db::insert(db::Cnxn(0), "BioRepeats", {{"SampleID", id}, {"Code", "NA"}});
    db::insert(db::Cnxn(0), "Observations", {{"SampleID", id}, {"Discipline", "Biochemistry"}, {"Comment", "Kept"}});
}

// Counts a sample's rows in one table. The table name is put into the SQL text because a name
// cannot be bound as a parameter, so pass fixed names here; the sample number is bound.
int rowsOf(const QString& table, qint64 id)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ?").arg(table), {id}).toInt();
}

} // namespace

// Drives the removal screen by its own controls. The answers to its message boxes have to be
// queued in BoxHook before the click, because the click does not return until the boxes have been
// answered.
class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and before every data row, so each starts
    // from cleaned tables and an empty box record.
    void init() { qvtest::clean(); }

    void removeDeletesTheSampleFromEveryTable()
    {
        fillSample(4711);
        // Sample 4712 is the control: its rows must all survive, which shows that each delete is
        // limited to the number typed.
        fillSample(4712);
        qv::frmMaintenance f;
        f.txtSampleID->setText("4711");
        qv::BoxHook::push(qv::vbYes);
        f.cmdRemove->click();

        const qv::ShownBox q = qv::BoxHook::last();
        QVERIFY(q.text.startsWith("Are you sure?"));
        QVERIFY(q.text.contains("Sample Number 4711"));
        QCOMPARE(q.flags, qv::vbYesNo + qv::vbQuestion);
        for (const QString& t : qv::SampleTables()) {
            QCOMPARE(rowsOf(t, 4711), 0);
            QCOMPARE(rowsOf(t, 4712), 1);
        }
        // Repeats and comments stay.
        QCOMPARE(rowsOf("BioRepeats", 4711), 1);
        QCOMPARE(rowsOf("Observations", 4711), 1);
        QCOMPARE(f.txtSampleID->text(), QString());
        // The results removed keep their archive copies.
        for (const char* archive : {"ArcHaemResults", "ExtResultsAudit", "BioResultsAudit", "DemographicsAudit"}) {
            // A count of 1 means that each removed row left one copy, neither lost nor doubled.
            // The control sample has none, as nothing of it was deleted.
            QVERIFY2(rowsOf(archive, 4711) == 1, archive);
            QVERIFY2(rowsOf(archive, 4712) == 0, archive);
        }
    }

    // Makes one delete in the middle of the list fail and expects the whole removal to be undone.
    // The tables handled before CoagRequests had already lost their rows by then, so finding them
    // again proves that all the deletes share one transaction.
    void failureHalfWayChangesNothing()
    {
        fillSample(4711);
        {
            RefuseWrites refuse("CoagRequests", "DELETE"); // ninth of eleven
            qv::frmMaintenance f;
            f.txtSampleID->setText("4711");
            qv::BoxHook::push(qv::vbYes);
            // The second answer is for the failure message, which follows the confirmation.
            qv::BoxHook::push(qv::vbOK);
            f.cmdRemove->click();
            QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Sample Number 4711 could not be removed. Nothing was changed."));
            QCOMPARE(f.txtSampleID->text(), QStringLiteral("4711"));
        }
        // Counted after the inner block has ended, when the refusal and the form are both gone.
        for (const QString& t : qv::SampleTables())
            QCOMPARE(rowsOf(t, 4711), 1);
        // The archive copies made by the earlier deletes must be undone as well, or the archive
        // would hold a removal that did not happen.
        QCOMPARE(rowsOf("ArcHaemResults", 4711), 0);
        // The error entry has to outlive the undone transaction, so it cannot be written as part
        // of what is rolled back.
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog WHERE ModuleName = ?", {"frmMaintenance"}).toString(),
                 QStringLiteral("cmdRemove_Click"));
    }

    void autoSelectOffersTheHighestAndNeverMovesOn()
    {
        fillSample(10);
        fillSample(12);
        // HaemResults now holds 10, 12 and 30 while ExtResults holds 10 and 12. The two options
        // must therefore offer different numbers, 30 and 12, each from its own table.
        db::insert(db::Cnxn(0), "HaemResults", {{"SampleID", 30}});
        qv::frmMaintenance f;
        f.optAuto[0]->click(); // Haematology
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("30"));
        f.optAuto[3]->click(); // Externals
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("12"));

        // No: nothing deleted, the box keeps the sample.
        qv::BoxHook::push(qv::vbNo);
        f.cmdRemove->click();
        QCOMPARE(rowsOf("Demographics", 12), 1);
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("12"));

        // Yes: the box is emptied, not filled with the next sample.
        qv::BoxHook::push(qv::vbYes);
        // Sample 10 is still in the tables, so there is a next sample that could be offered. The
        // blank box shows that it is not.
        f.cmdRemove->click();
        QCOMPARE(rowsOf("Demographics", 12), 0);
        QCOMPARE(f.txtSampleID->text(), QString());
        // Both queued answers have been used, so each click on Remove did ask its question.
        QCOMPARE(qv::BoxHook::pending(), 0);

        // The box is already blank after the removal. With no rows there is no highest number, and
        // the option must not write a 0 in its place.
        db::exec(0, "DELETE FROM CoagResults");
        f.optAuto[2]->click(); // Coagulation, now empty
        QCOMPARE(f.txtSampleID->text(), QString());
    }

    // Input that gives no sample number: blanks, digits followed by a letter, and zero. The screen
    // must stop before its question, so no answer is queued.
    void noNumberNoQuestion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blank") << "  ";
        QTest::newRow("text") << "12a";
        QTest::newRow("zero") << "0";
    }
    void noNumberNoQuestion()
    {
        QFETCH(QString, typed);
        qv::frmMaintenance f;
        f.txtSampleID->setText(typed);
        f.cmdRemove->click();
        QVERIFY(qv::BoxHook::shown().isEmpty());
    }
};

// ---------------------------------------------------------------- rebuild

namespace {

const QDate kRun(2024, 3, 5);

// Adds the Demographics row from which the rebuild takes sex, birth date and run date. The birth
// date is a QVariant so that a test can pass a database null.
void patient(qint64 id, const QVariant& dob, const QString& sex, const QDateTime& run = QDateTime(kRun, QTime(9, 30)))
{
    db::insert(db::Cnxn(0), "Demographics", {{"SampleID", id}, {"DoB", dob}, {"Sex", sex}, {"RunDate", run}});
}

// Derives every limit from the male pair, with a different shift for each column, so a value read
// back tells which column it came from. PlausibleLow is left null and rangesOf shows it as 0. The
// default upper age of 43800 days is 120 years of 365 days.
void definition(const QString& dept, const QString& code, const QString& category, double maleLow, double maleHigh,
                int ageFrom = 0, int ageTo = 43800)
{
    db::insert(db::Cnxn(0), dept + "TestDefinitions2",
               {{"Code", code}, {"SampleType", "S"}, {"category", category}, {"AgeFromDays", ageFrom},
                {"AgeToDays", ageTo}, {"MaleLow", maleLow}, {"MaleHigh", maleHigh}, {"FemaleLow", maleLow - 1},
                {"FemaleHigh", maleHigh + 1}, {"FlagMaleLow", maleLow - 10}, {"FlagMaleHigh", maleHigh + 10},
                {"FlagFemaleLow", maleLow - 11}, {"FlagFemaleHigh", maleHigh + 11}, {"PlausibleLow", db::nullDouble()},
                {"PlausibleHigh", 500.0}, {"PrintPriority", 1}});
}

namespace tst_maintenance {
// Adds a result that has no frozen ranges unless an index is given. SampleType must be the same
// "S" that definition() writes.
void result(const QString& table, qint64 id, const QString& code, const QVariant& defIndex = db::nullInt())
{
    db::insert(db::Cnxn(0), table,
               {{"SampleID", id}, {"Code", code}, {"SampleType", "S"}, {"Result", "1"}, {"DefIndex", defIndex}});
}
} // namespace tst_maintenance

// A null DefIndex is returned as 0 here, the same as a stored 0. Tests that need to tell them
// apart ask the database value itself with isNull().
qint64 defIndexOf(const QString& table, qint64 id, const QString& code)
{
    return db::scalar(0, QStringLiteral("SELECT DefIndex FROM %1 WHERE SampleID = ? AND Code = ?").arg(table),
                      {id, code})
        .toLongLong();
}

// Gives the eight limits in the order of the SELECT, with nulls as 0, or an empty list if there is
// no such row. Callers that use first() need the row to exist.
QList<double> rangesOf(const QString& dept, qint64 defIndex)
{
    const auto r = db::rows(0,
                            QStringLiteral("SELECT NormalLow, NormalHigh, FlagLow, FlagHigh, PlausibleLow, PlausibleHigh, "
                                           "AutoValLow, AutoValHigh FROM %1DefIndex WHERE DefIndex = ?").arg(dept),
                            {defIndex});
    QList<double> out;
    if (!r.isEmpty())
        for (int i = 0; i < 8; ++i)
            out.append(r[0][i].toDouble());
    return out;
}

} // namespace

// Checks how results are tied to the reference ranges valid for their patient: FreezeSampleRanges
// finds the definition, FindOrAddDefIndex supplies a shared range row, and the result stores that
// row's number. The last tests reach the same work through the screen and its access rules.
class TestDefIndexRebuild : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // Sets the limit that screenRunsTheTickedTablesOfTheDays relies on: its sample 2000000
        // lies above it. The option is a global, so cleanupTestCase puts it back after the last
        // test.
        qv::SEMENOFFSET.setAll(1000000);
    }
    void cleanupTestCase() { qv::SEMENOFFSET.reset(); }

    void freezesBySexAndSharesEqualRanges_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QList<double>>("ranges");
        // Male 135-145, female 134-146, flags 125-155 (male) and 124-156 (female).
        QTest::newRow("male") << "Male" << QList<double>{135, 145, 125, 155, 0, 500, 0, 9999};
        // The leading blank and the small letter must not matter: " f" still selects the female
        // limits.
        QTest::newRow("female") << " f" << QList<double>{134, 146, 124, 156, 0, 500, 0, 9999};
        // With any other letter each limit is the smaller of the two sexes' values: 134 from 135
        // and 134, 145 from 145 and 146, and likewise 124 and 155 for the flags.
        QTest::newRow("other letter") << "U" << QList<double>{134, 145, 124, 155, 0, 500, 0, 9999};
    }
    void freezesBySexAndSharesEqualRanges()
    {
        QFETCH(QString, sex);
        QFETCH(QList<double>, ranges);
        definition("End", "TSH", "Default", 135, 145);
        patient(1, QDate(1980, 1, 1), sex);
        patient(2, QDate(1990, 6, 1), sex);
        tst_maintenance::result("EndResults", 1, "TSH");
        tst_maintenance::result("EndResults", 2, "TSH");
        // A row given by hand with a large number: the next identity is not "the largest".
        db::insert(db::Cnxn(0), "EndDefIndex",
                   {{"DefIndex", 900}, {"NormalLow", 1.0}, {"NormalHigh", 2.0}, {"FlagLow", 0.0}, {"FlagHigh", 3.0},
                    {"PlausibleLow", 0.0}, {"PlausibleHigh", 9.0}});

        // The return value is the number of results that were given an index, here one per sample.
        QCOMPARE(qv::FreezeSampleRanges("End", 1, false), 1);
        QCOMPARE(qv::FreezeSampleRanges("End", 2, false), 1);
        const qint64 i1 = defIndexOf("EndResults", 1, "TSH");
        QVERIFY(i1 != 0 && i1 != 900);
        QCOMPARE(defIndexOf("EndResults", 2, "TSH"), i1);
        QCOMPARE(rangesOf("End", i1), ranges);
        // Two rows in all: number 900 added by hand and the one shared by both samples. A third
        // would mean that equal ranges were stored twice.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM EndDefIndex").toInt(), 2);
    }

    void decimalsMakeANewRowAndExistingIndexesStay()
    {
        definition("Imm", "IGG", "Default", 7, 16);
        definition("Imm", "IGA", "Default", 7.5, 16);
        definition("Imm", "IGM", "Default", 7, 16);
        definition("Imm", "C3", "Other", 1, 2); // another category
        patient(5, QDate(1970, 2, 2), "M");
        tst_maintenance::result("ImmResults", 5, "IGG");
        tst_maintenance::result("ImmResults", 5, "IGA");
        tst_maintenance::result("ImmResults", 5, "IGM", 0);
        tst_maintenance::result("ImmResults", 5, "C3");
        const qint64 frozen = qv::FindOrAddDefIndex("Imm", {1, 2, 3, 4, 5, 6});
        tst_maintenance::result("ImmResults", 5, "KAPPA", frozen);
        definition("Imm", "KAPPA", "Default", 50, 60);

        // Three of the five results are frozen: IGG, IGA and IGM, whose stored 0 counts as no
        // index. C3 is left out because of its category, and KAPPA because it already has an
        // index.
        QCOMPARE(qv::FreezeSampleRanges("Imm", 5, false), 3);
        const qint64 igg = defIndexOf("ImmResults", 5, "IGG");
        QCOMPARE(defIndexOf("ImmResults", 5, "IGM"), igg);
        QVERIFY(defIndexOf("ImmResults", 5, "IGA") != igg);
        QCOMPARE(rangesOf("Imm", defIndexOf("ImmResults", 5, "IGA")).first(), 7.5);
        QCOMPARE(defIndexOf("ImmResults", 5, "KAPPA"), frozen);
        // Limits are kept to seven significant digits, so equal limits meet again.
        const qint64 fine = qv::FindOrAddDefIndex("Imm", {1.23456789, 2, 3, 4, 5, 6});
        QCOMPARE(rangesOf("Imm", fine).first(), 1.234568);
        // Looking up the rounded value finds the row stored for 1.23456789, so the comparison is
        // made on rounded limits too.
        QCOMPARE(qv::FindOrAddDefIndex("Imm", {1.234568, 2, 3, 4, 5, 6}), fine);
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM ImmResults WHERE Code = ?", {"C3"}).isNull());
    }

    void biochemistryUsesTheEmptyCategoryAndRepeats()
    {
        definition("Bio", "NA", "", 135, 145);
        definition("Bio", "K", "Default", 3.5, 5);
        patient(7, QDate(1950, 1, 1), "M");
        tst_maintenance::result("BioRepeats", 7, "NA");
        tst_maintenance::result("BioRepeats", 7, "K");
        tst_maintenance::result("BioResults", 7, "NA");
        // The third argument selects the repeats table, so the NA row in BioResults stays null. K
        // is passed over because its definition has the category "Default", while biochemistry
        // looks for the empty one.
        QCOMPARE(qv::FreezeSampleRanges("Bio", 7, true), 1);
        QVERIFY(defIndexOf("BioRepeats", 7, "NA") > 0);
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioRepeats WHERE Code = ?", {"K"}).isNull());
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioResults WHERE Code = ?", {"NA"}).isNull());
    }

    void withoutBirthDateOrSexNothingIsFrozen_data()
    {
        QTest::addColumn<QVariant>("dob");
        QTest::addColumn<QString>("sex");
        QTest::newRow("no date of birth") << QVariant(db::nullDateTime()) << "M";
        QTest::newRow("no sex") << QVariant(QDate(1980, 1, 1)) << " ";
    }
    void withoutBirthDateOrSexNothingIsFrozen()
    {
        QFETCH(QVariant, dob);
        QFETCH(QString, sex);
        definition("End", "TSH", "Default", 1, 2);
        patient(1, dob, sex);
        tst_maintenance::result("EndResults", 1, "TSH");
        // Both age and sex are needed to pick limits. Without either the result is left null, not
        // tied to a guessed range.
        QCOMPARE(qv::FreezeSampleRanges("End", 1, false), 0);
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM EndResults").isNull());
    }

    void ageBandsByRunDate()
    {
        // Ten days old at the run: the band 0-30 days applies, not the adult one.
        definition("End", "TSH", "Default", 1, 2, 0, 30);
        definition("End", "TSH", "Default", 5, 6, 31, 43800);
        // The birth date is 24 February 2024, ten days before the run. Age counted to the present
        // day would pick the adult band, whose male low limit is 5 and not 1.
        patient(1, kRun.addDays(-10), "M");
        tst_maintenance::result("EndResults", 1, "TSH");
        qv::FreezeSampleRanges("End", 1, false);
        QCOMPARE(rangesOf("End", defIndexOf("EndResults", 1, "TSH")).first(), 1.0);
    }

    void screenRunsTheTickedTablesOfTheDays()
    {
        qv::PasswordAttempts attempts;
        definition("End", "TSH", "Default", 1, 2);
        definition("Bio", "NA", "", 135, 145);
        // The run at 23:59:30 belongs to the chosen day and the one at midnight does not, so the
        // To date covers its whole day and ends before the next.
        patient(1, QDate(1980, 1, 1), "M", QDateTime(kRun, QTime(23, 59, 30)));
        patient(2, QDate(1980, 1, 1), "M", QDateTime(kRun.addDays(1), QTime(0, 0)));  // the day after
        patient(2000000, QDate(1980, 1, 1), "M");                                       // above the offset
        for (qint64 id : {1, 2, 2000000}) {
            tst_maintenance::result("EndResults", id, "TSH");
            tst_maintenance::result("EndRepeats", id, "TSH");
            tst_maintenance::result("BioResults", id, "NA");
        }

        qv::UserMemberOf = "Managers";
        qv::BoxHook::push("");               // no options password set
        // The action works on the dialog while ShowForManager is waiting for it. A failed QCOMPARE
        // in here returns from the lambda alone, not from the test.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& f = static_cast<qv::frmSystemFunctions&>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("System Functions"));
            f.dtFrom->setDate(kRun);
            f.dtTo->setDate(kRun);
            f.chkEnd->setChecked(true);
            f.cmdUpdate->click();
            QCOMPARE(f.cmdUpdate->text(), QStringLiteral("Update Def Index"));
            // Closes the dialog, so that ShowForManager can return and the results can be checked.
            f.unload();
        });
        QVERIFY(qv::frmSystemFunctions::ShowForManager(attempts));

        QVERIFY(defIndexOf("EndResults", 1, "TSH") > 0);
        // Each null below has a reason of its own: repeats not ticked, biochemistry not ticked,
        // run on the next day, number above the offset.
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM EndRepeats WHERE SampleID = ?", {1}).isNull());
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioResults WHERE SampleID = ?", {1}).isNull());
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM EndResults WHERE SampleID = ?", {2}).isNull());
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM EndResults WHERE SampleID = ?", {2000000}).isNull());
    }

    void onlyManagersWithThePasswordReachTheRebuild()
    {
        qv::PasswordAttempts attempts;
        db::insert(db::Cnxn(0), "Options", {{"Description", "OPTPASS"}, {"Contents", "SECRET"}});
        qv::UserMemberOf = "Users";
        QVERIFY(!qv::frmSystemFunctions::ShowForManager(attempts));
        QCOMPARE(qv::BoxHook::texts(), QStringList{"System Functions not available at this time!"});

        // Cleaning also empties the record of boxes, so the next list holds this attempt alone.
        // The password row is lost with it and has to be added again.
        qvtest::clean();
        db::insert(db::Cnxn(0), "Options", {{"Description", "OPTPASS"}, {"Contents", "SECRET"}});
        qv::UserMemberOf = "Managers";
        qv::BoxHook::push("wrong");
        QVERIFY(!qv::frmSystemFunctions::ShowForManager(attempts));
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Enter Password!", "Incorrect password"}));
        QCOMPARE(qv::BoxHook::shown().first().flags, 1L); // asked in password mode
        qv::BoxHook::push("");
        QVERIFY(!qv::frmSystemFunctions::ShowForManager(attempts)); // an empty answer is no password

        // The stored password is in capitals, so upper and lower case do not matter in the answer.
        qv::BoxHook::push("secret");
        QVERIFY(qv::frmSystemFunctions::ShowForManager(attempts));
        QCOMPARE(qv::BoxHook::last().kind, QStringLiteral("frmSystemFunctions"));

        // Shown without the way in, the screen does not run the rebuild.
        definition("End", "TSH", "Default", 1, 2);
        patient(1, QDate(1980, 1, 1), "M");
        tst_maintenance::result("EndResults", 1, "TSH");
        // The form is built directly, without ShowForManager. Definition, patient and result would
        // all fit a rebuild, so the null at the end can come from nothing but the closed way in.
        qv::frmSystemFunctions f;
        f.dtFrom->setDate(kRun);
        f.dtTo->setDate(kRun);
        f.chkEnd->setChecked(true);
        f.cmdUpdate->click();
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM EndResults").isNull());
    }

    void failureAbandonsOnlyThatSamplesTable()
    {
        definition("End", "TSH", "Default", 1, 2);
        patient(1, QDate(1980, 1, 1), "M");
        patient(2, QDate(1980, 1, 1), "M");
        tst_maintenance::result("EndResults", 1, "TSH");
        tst_maintenance::result("EndResults", 2, "TSH");
        qv::frmSystemFunctions f;
        // An unknown discipline is logged inside LoadResults and not thrown to the caller, so a
        // loop over samples can go on: the next call freezes its sample as usual. LoadResults
        // itself does not ask how the form was opened; the Update button does.
        f.LoadResults("Xyz", 1, "Results"); // not a discipline: logged
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("LoadResults"));
        f.LoadResults("End", 2, "Results");
        QVERIFY(defIndexOf("EndResults", 2, "TSH") > 0);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the generated .moc has to be included after
// them, or the program would not link.
QV_TEST(TestMaintenance)
QV_TEST(TestDefIndexRebuild)
#include "tst_maintenance.moc"
