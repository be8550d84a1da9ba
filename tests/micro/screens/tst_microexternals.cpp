// Referred microbiology tests: the sample's grid, its edits, save, delete and
// print, the referral viewer, the test picker, the outside laboratories and
// the associated samples.
#include "MicroFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/ProgramStarter.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroExternals.h"
#include "micro/screens/MicroExternalScreens.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace microtest;

namespace tst_microexternalsFile {

// The order number decides the row in the grid, the first being row 1. Result and dates are left
// unset. The normal range is filled so that a test can see it survive a save. A department other
// than Micro makes a line this screen lists but does not keep.
void addExternal(qint64 id, const QString& analyte, int order, const QString& department = QStringLiteral("Micro"))
{
    db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("Analyte"), analyte},
                {QStringLiteral("OrderList"), order}, {QStringLiteral("Department"), department},
                {QStringLiteral("NormalRange"), QStringLiteral("<1")}});
}

// The number is typed before show and activate, so the grid is filled on return. As in the tables,
// "1" typed stands for SampleID 10000001.
void open(qv::frmEditMicroExternals& f, const QString& typed)
{
    f.txtSampleID->setText(typed);
    f.show();
    f.activate();
}

class TestMicroExternals : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so that queued answers and recorded texts belong to
    // one case only.
    void init()
    {
        reset();
        qv::BoxHook::reset();
    }

    // One pass over the editing screen: type a result, try to leave, save, then compare the stored
    // rows with what was typed and what was left alone.
    void editAndSave()
    {
        addExternal(10000001, QStringLiteral("Toxoplasma"), 1);
        addExternal(10000001, QStringLiteral("Rubella"), 2);
        addExternal(10000001, QStringLiteral("Ferritin"), 3, QStringLiteral("General"));
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("1"));
        // The heading and three referrals: the line of the General department is listed with the
        // others.
        QCOMPARE(f.grdExt->rows(), 4);
        QCOMPARE(f.grdExt->textMatrix(1, 0), QStringLiteral("Toxoplasma"));
        QVERIFY(!f.saveShown());

        // A cancelled box changes nothing; a typed result dates the return today.
        qv::BoxHook::pushCancel();
        f.grdExt_Click(1, 1);
        QCOMPARE(f.grdExt->textMatrix(1, 1), QString());
        QVERIFY(!f.saveShown());
        qv::BoxHook::push("Immune");
        f.grdExt_Click(1, 1);
        QCOMPARE(f.grdExt->textMatrix(1, 1), QStringLiteral("Immune"));
        // Column 6 is the return date. It comes from the program's own clock, which the test reads
        // too, so the two agree whatever the machine's date is.
        QCOMPARE(f.grdExt->textMatrix(1, 6), qv::Format(qv::Clock::now().date(), QStringLiteral("dd/mmm/yyyy")));
        QVERIFY(f.saveShown());
        // While something is unsaved the number box and the arrows are locked, so the typing
        // cannot end up under another sample.
        QVERIFY(!f.txtSampleID->isEnabled() && !f.udSampleID_up->isEnabled());
        // Written straight into the sent date cell of the Rubella line, past the screen's own
        // input. A text that is no date has to be stored as NULL, which is checked after the save.
        f.grdExt->setTextMatrix(2, 5, QStringLiteral("soon")); // no date

        // Exit with Save showing asks; No keeps the screen.
        qv::BoxHook::push(qv::vbNo);
        f.cmdCancel_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Cancel without Saving?"));
        QVERIFY(!f.isUnloaded());

        // A save that succeeds closes the screen, so the form's unloaded state is the sign of
        // success in the tests below as well.
        f.cmdSave_Click();
        QVERIFY(f.isUnloaded());
        const db::Row t = row(QStringLiteral("SELECT * FROM ExtResults WHERE SampleID = 10000001 AND Analyte = 'Toxoplasma'"),
                              {});
        QCOMPARE(t["Result"].toString(), QStringLiteral("Immune"));
        QCOMPARE(t["RetDate"].toDate(), qv::Clock::now().date());
        QCOMPARE(t["UserName"].toString(), QStringLiteral("Tester"));
        // The range was not edited, and saving the line must not lose it.
        QCOMPARE(t["NormalRange"].toString(), QStringLiteral("<1"));
        QVERIFY(row(QStringLiteral("SELECT SentDate FROM ExtResults WHERE Analyte = 'Rubella'"), {})["SentDate"].isNull());
        QVERIFY(row(QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Ferritin'"), {})["Result"].isEmpty());
    }

    // Another department's referral is listed but kept by that department:
    // typing into its line or deleting it is refused at once, saying where it
    // is done; nothing is offered to Save and nothing changes in the table.
    void anotherDepartmentsLineIsNotKeptHere_data()
    {
        // Column 1 is the result, 5 the sent date, 7 the SAP code and 10 the report comment; -1
        // takes the way over marking and Delete instead of a cell.
        QTest::addColumn<int>("col"); // the cell clicked; -1: marked and deleted
        QTest::addColumn<QString>("action");
        QTest::newRow("a result typed") << 1 << "edited";
        QTest::newRow("a sap code typed") << 7 << "edited";
        QTest::newRow("a date chosen") << 5 << "edited";
        QTest::newRow("a report comment written") << 10 << "edited";
        QTest::newRow("the line deleted") << -1 << "deleted";
    }
    void anotherDepartmentsLineIsNotKeptHere()
    {
        QFETCH(int, col);
        QFETCH(QString, action);
        addExternal(10000001, QStringLiteral("Toxoplasma"), 1);
        addExternal(10000001, QStringLiteral("Ferritin"), 2, QStringLiteral("General"));
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("1"));
        QCOMPARE(f.grdExt->textMatrix(2, 0), QStringLiteral("Ferritin"));
        const QString refusal = QStringLiteral("Ferritin was referred by the General department: it can be %1 only "
                                               "there, not with the microbiology referrals. Nothing was changed.")
                                    .arg(action);
        if (col < 0) {
            // A click in column 0 only marks the line, and that is allowed for any department:
            // Delete comes on, and the refusal follows when it is pressed.
            f.grdExt_Click(2, 0);
            QVERIFY(f.cmdDelete->isEnabled());
            f.cmdDelete_Click();
        } else {
            // No input is queued, because the refusal has to come at the click itself, before the
            // user has typed anything.
            f.grdExt_Click(2, col);
        }
        // value(0) gives an empty text when no box was shown, so that case fails the comparison
        // instead of reading past the end of the list.
        QCOMPARE(qv::BoxHook::texts().value(0), refusal);
        QCOMPARE(f.grdExt->textMatrix(2, 0), QStringLiteral("Ferritin"));
        if (col > 0)
            QCOMPARE(f.grdExt->textMatrix(2, col), QString());
        QVERIFY(!f.saveShown());
        // The four columns behind the cells clicked are checked at once, so a value landing in the
        // wrong one would be seen too.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Analyte = 'Ferritin' AND Result IS NULL "
                                      "AND SapCode IS NULL AND SentDate IS NULL AND InterimReportComment IS NULL"),
                       {}),
                 1);
        // Nor does the store take such a line silently: it raises and keeps nothing.
        QHash<QString, qv::micro::LoadedValues> read;
        // The list counts from 0, so lines[1] is Ferritin, the second referral, which stands in
        // grid row 2. The hash is filled with the values as read, by test name; a save or a delete
        // needs them to notice changes made since.
        QList<qv::micro::ExternalLine> lines = qv::micro::LoadExternalLines(10000001, &read);
        qv::micro::ExternalLine typed = lines[1];
        // Index 1 of a line is the result, as in the grid.
        typed[1] = QStringLiteral("99");
        // An edit goes in as three parts: the line as typed, the line as loaded and the values
        // read from the table. The store must raise on its own, since a caller other than this
        // screen would not have been stopped by the click.
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::micro::SaveExternalLines(10000001, {{typed, lines[1], read.value("Ferritin")}},
                                                                         QStringLiteral("Tester"), qv::Clock::now()));
        QVERIFY_THROWS_EXCEPTION(qv::Error, qv::micro::DeleteExternal(10000001, QStringLiteral("Ferritin"),
                                                                      read.value("Ferritin")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Analyte = 'Ferritin' AND Result IS NULL"),
                       {}),
                 1);
    }

    // Save writes only the lines and cells typed into, over what was read: a
    // result entered at another workstation meanwhile on another line stays;
    // the same result entered there refuses the save in one sentence, the
    // typing stays on show, and a second Save writes it knowingly.
    void saveOverAResultEnteredElsewhere_data()
    {
        // The column meanwhile is SQL that runs after the typing, as if at another workstation;
        // refused tells whether the save must then be turned down.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another line's result entered elsewhere stays")
            << "UPDATE ExtResults SET Result = 'Positive' WHERE Analyte = 'Rubella'" << false;
        // Same line, different cell: the save compares and writes by cell, so S77 and the typed
        // result both end up stored.
        QTest::newRow("another cell of the line changed elsewhere stays")
            << "UPDATE ExtResults SET SapCode = 'S77' WHERE Analyte = 'Toxoplasma'" << false;
        QTest::newRow("the same result entered elsewhere is refused, the typing kept")
            << "UPDATE ExtResults SET Result = 'Non-immune' WHERE Analyte = 'Toxoplasma'" << true;
        // With the row gone, an update would touch nothing. That must not pass for a successful
        // save.
        QTest::newRow("the line deleted elsewhere is refused, the typing kept")
            << "DELETE FROM ExtResults WHERE Analyte = 'Toxoplasma'" << true;
    }
    void saveOverAResultEnteredElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        addExternal(10000001, QStringLiteral("Toxoplasma"), 1);
        addExternal(10000001, QStringLiteral("Rubella"), 2);
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("1"));
        qv::BoxHook::push("Immune");
        f.grdExt_Click(1, 1);
        // Comes after the screen has read its lines, so what the save compares with is already out
        // of date.
        db::exec(qvtest::conn(), meanwhile);
        // Result and SAP code are joined into one text, with COALESCE because NULL would swallow
        // the whole. One comparison then shows that a refused save changed neither of them.
        const QString toxoplasma = QStringLiteral(
            "SELECT COALESCE(Result, '') || '|' || COALESCE(SapCode, '') FROM ExtResults WHERE Analyte = 'Toxoplasma'");
        const QString before = db::scalar(qvtest::conn(), toxoplasma).toString();
        // Read after the change made elsewhere: "Positive" in the first case, empty in the others.
        // The save must leave it exactly so, because that line was not typed into.
        const QString rubella = row(QStringLiteral("SELECT COALESCE(Result, '') FROM ExtResults WHERE Analyte = 'Rubella'"),
                                    {})[0]
                                    .toString();
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave_Click();
        QCOMPARE(f.isUnloaded(), !refused);
        QCOMPARE(row(QStringLiteral("SELECT COALESCE(Result, '') FROM ExtResults WHERE Analyte = 'Rubella'"), {})[0]
                     .toString(),
                 rubella);
        if (!refused) {
            QCOMPARE(row(QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Toxoplasma'"), {})[0].toString(),
                     QStringLiteral("Immune"));
            if (meanwhile.contains(QLatin1String("SapCode")))
                QCOMPARE(row(QStringLiteral("SELECT SapCode FROM ExtResults WHERE Analyte = 'Toxoplasma'"), {})[0]
                             .toString(),
                         QStringLiteral("S77"));
            return;
        }
        QVERIFY2(qv::BoxHook::texts().last().contains(QLatin1String("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().last()));
        QCOMPARE(f.grdExt->textMatrix(1, 1), QStringLiteral("Immune"));
        QVERIFY(f.saveShown());
        QCOMPARE(db::scalar(qvtest::conn(), toxoplasma).toString(), before);
        // Only a changed result can be written over. For the deleted line the test ends with the
        // refusal and the typing kept.
        if (meanwhile.startsWith(QLatin1String("UPDATE"))) {
            // A second Save writes the typed result over the one now read.
            f.cmdSave_Click();
            QVERIFY(f.isUnloaded());
            QCOMPARE(row(QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Toxoplasma'"), {})[0].toString(),
                     QStringLiteral("Immune"));
        }
    }

    // A save that fails (its table taken away) is told once; the screen
    // stays with the typing on show and nothing stored.
    void aSaveThatFailsIsTold()
    {
        addExternal(10000001, QStringLiteral("Toxoplasma"), 1);
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("1"));
        qv::BoxHook::push("Immune");
        f.grdExt_Click(1, 1);
        // The input box for "Immune" has been recorded too; emptied here, the list below holds
        // only what the save itself says.
        qv::BoxHook::reset();
        // Renaming the table makes the statements on it fail without any fault of the data, and
        // the rows come back untouched with the second rename.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE ExtResults RENAME TO ExtResultsAway"));
        f.cmdSave_Click();
        // Renamed back before the first comparison: QCOMPARE leaves the function on failure, and
        // the table would then be missing for the tests that follow.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE ExtResultsAway RENAME TO ExtResults"));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("\"Save Details\" could not be done. Nothing was changed.")});
        QVERIFY(!f.isUnloaded());
        QVERIFY(f.saveShown());
        QCOMPARE(f.grdExt->textMatrix(1, 1), QStringLiteral("Immune"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Result = 'Immune'"), {}), 0);
    }

    // A result typed and not saved is asked about by the close box as by
    // Exit; opened and closed unchanged, nothing is asked.
    void closeBoxAsksAboutTypedResults_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("a result typed") << true;
        QTest::newRow("nothing typed") << false;
    }
    void closeBoxAsksAboutTypedResults()
    {
        QFETCH(bool, typed);
        addExternal(10000001, QStringLiteral("Toxoplasma"), 1);
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("1"));
        if (typed) {
            qv::BoxHook::push("Immune");
            f.grdExt_Click(1, 1);
        }
        // Queued for both cases; with nothing typed the screen must close without using it.
        qv::BoxHook::push(qv::vbNo);
        f.close();
        QCOMPARE(f.isUnloaded(), !typed);
        if (!typed) {
            QVERIFY(!qv::BoxHook::texts().contains(QStringLiteral("Cancel without Saving?")));
            return;
        }
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Cancel without Saving?"));
        QCOMPARE(f.grdExt->textMatrix(1, 1), QStringLiteral("Immune"));
        // The first close was turned down with No, so the same form is closed again, this time
        // giving the typing up; the table must still hold no result.
        qv::BoxHook::push(qv::vbYes);
        f.close();
        QVERIFY(f.isUnloaded());
        QVERIFY(row(QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Toxoplasma'"), {})["Result"].isEmpty());
    }

    // Ordering more tests shows them beside the results typed and not saved.
    void orderingKeepsTypedResults()
    {
        addExternal(10000001, QStringLiteral("Toxoplasma"), 1);
        // Takes the place of the ordering step: it stores one more referral while the screen is
        // open, just as picked tests would be. The hook is static and shared by all forms of this
        // class, so it is cleared after use.
        qv::frmEditMicroExternals::addToTests = [](const qv::MicroReferredOrder&) {
            addExternal(10000001, QStringLiteral("Rubella"), 2);
        };
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("1"));
        qv::BoxHook::push("Immune");
        f.grdExt_Click(1, 1);
        f.cmdOrderTests_Click();
        qv::frmEditMicroExternals::addToTests = nullptr;
        // Heading, Toxoplasma and the new Rubella. The grid is read again after the order, and the
        // unsaved "Immune" has to be carried over that reading.
        QCOMPARE(f.grdExt->rows(), 3);
        QCOMPARE(f.grdExt->textMatrix(1, 0), QStringLiteral("Toxoplasma"));
        QCOMPARE(f.grdExt->textMatrix(1, 1), QStringLiteral("Immune"));
        QCOMPARE(f.grdExt->textMatrix(2, 0), QStringLiteral("Rubella"));
        // The carried result must still count as unsaved, or the save below would have nothing to
        // write.
        QVERIFY(f.changed());
        f.cmdSave_Click();
        QCOMPARE(row(QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Toxoplasma'"), {})["Result"].toString(),
                 QStringLiteral("Immune"));
    }

    // Tests ordered carry the patient as loaded and the sample date the
    // opener gave, whatever the screen's labels say by then.
    void orderCarriesTheSampleHandedOver()
    {
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000006LL}, {QStringLiteral("PatName"), QStringLiteral("Mary Walsh")},
                    {QStringLiteral("Sex"), QStringLiteral("F")}});
        QList<qv::MicroReferredOrder> seen;
        qv::frmEditMicroExternals::addToTests = [&](const qv::MicroReferredOrder& o) { seen << o; };
        // The hook refers to the local list, so it has to be cleared on each way out, including
        // the early return of a failed comparison.
        const auto restore = qScopeGuard([] { qv::frmEditMicroExternals::addToTests = nullptr; });
        qv::frmEditMicroExternals f;
        // Set before open, since the date is put on show as the sample loads.
        f.setSampleDate(QDate(2024, 5, 21));
        open(f, QStringLiteral("6"));
        QCOMPARE(f.lblSex->text(), QStringLiteral("Female"));
        QCOMPARE(f.lblSampleDate->text(), QStringLiteral("21/05/2024"));
        // From here the four labels hold false values. An order built from the labels would carry
        // them, one built from the loaded sample does not.
        f.lblSex->setText(QStringLiteral("Male"));
        f.lblSampleDate->setText(QStringLiteral("01/01/2001"));
        f.lblClinDetails->setText(QStringLiteral("Someone else's details"));
        f.lblSampleTime->setText(QStringLiteral("10:00"));
        f.cmdOrderTests_Click();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].SampleID, QStringLiteral("10000006"));
        QCOMPARE(seen[0].sex, QStringLiteral("Female"));
        QCOMPARE(seen[0].SampleDate, QStringLiteral("21/05/2024"));
        // The sample has no clinical details and no time stored, so both stay empty although the
        // labels now show some.
        QVERIFY(seen[0].ClinDetails.isEmpty());
        QVERIFY(seen[0].SampleTime.isEmpty());
    }

    // Each sample the arrows step to carries its own stored date, on show and
    // in the tests ordered; the opener's date serves only the sample opened on
    // while that has none stored.
    void steppingTakesEachSamplesOwnDate_data()
    {
        // An invalid QDate stands for a sample with no date stored. The column shown is the date
        // after the step from 6 to 7, and back the one after returning to 6.
        QTest::addColumn<QDate>("opened");  // stored date of the sample opened on
        QTest::addColumn<QDate>("next");    // stored date of the sample stepped to
        QTest::addColumn<QString>("shown"); // date on show and ordered after the step
        QTest::addColumn<QString>("back");  // ... after stepping back again
        QTest::newRow("the next sample's stored date")
            << QDate(2024, 5, 20) << QDate(2024, 6, 2) << "02/06/2024" << "20/05/2024";
        QTest::newRow("a next sample without a date carries none")
            << QDate(2024, 5, 20) << QDate() << "" << "20/05/2024";
        // Sample 6 has no date of its own and shows the opener's 21/05/2024. Sample 7 shows its
        // own, and on the way back the opener's date must return, not the 02/06/2024 just seen.
        QTest::newRow("the sample opened on without a date keeps the opener's")
            << QDate() << QDate(2024, 6, 2) << "02/06/2024" << "21/05/2024";
    }
    void steppingTakesEachSamplesOwnDate()
    {
        QFETCH(QDate, opened);
        QFETCH(QDate, next);
        QFETCH(QString, shown);
        QFETCH(QString, back);
        const auto sample = [](qint64 typed, const QDate& date) {
            db::Values v{{QStringLiteral("SampleID"), 10000000LL + typed},
                         {QStringLiteral("PatName"), QStringLiteral("Mary Walsh")}};
            // With no valid date the column is left out of the insert and stays NULL.
            if (date.isValid())
                v.append({QStringLiteral("SampleDate"), QDateTime(date, QTime(9, 15))});
            db::insert(qvtest::conn(), QStringLiteral("Demographics"), v);
        };
        sample(6, opened);
        sample(7, next);
        QList<qv::MicroReferredOrder> seen;
        qv::frmEditMicroExternals::addToTests = [&](const qv::MicroReferredOrder& o) { seen << o; };
        const auto restore = qScopeGuard([] { qv::frmEditMicroExternals::addToTests = nullptr; });
        qv::frmEditMicroExternals f;
        f.setSampleDate(QDate(2024, 5, 21)); // the date on the entry screen
        open(f, QStringLiteral("6"));
        f.udSampleID_up->click();
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("7"));
        QCOMPARE(f.lblSampleDate->text(), shown);
        f.cmdOrderTests_Click();
        // An order can leave Save on show, and the arrows are locked while it shows. It is hidden
        // here so that the down arrow takes the click.
        f.ShowSaveButton(false);
        f.udSampleID_down->click();
        QCOMPARE(f.lblSampleDate->text(), back);
        f.cmdOrderTests_Click();
        QCOMPARE(seen.size(), 2);
        // The orders are collected in the order of the steps: first the one for sample 7, then the
        // one for sample 6.
        QCOMPARE(seen[0].SampleID, QStringLiteral("10000007"));
        QCOMPARE(seen[0].SampleDate, shown);
        QCOMPARE(seen[1].SampleID, QStringLiteral("10000006"));
        QCOMPARE(seen[1].SampleDate, back);
    }

    // With two tests marked, Delete handles the first; No keeps it.
    void deleteFirstMarked()
    {
        addExternal(10000002, QStringLiteral("A test"), 1);
        addExternal(10000002, QStringLiteral("B test"), 2);
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("2"));
        // A click in column 0 marks a line for deletion; the second mark does not take the first
        // away.
        f.grdExt_Click(1, 0);
        f.grdExt_Click(2, 0);
        QVERIFY(f.markedForDeletion(1) && f.markedForDeletion(2));
        QVERIFY(f.cmdDelete->isEnabled());
        qv::BoxHook::push(qv::vbNo);
        f.cmdDelete_Click();
        // Only the first marked line is asked about. After No it stays marked, so the next press
        // of Delete starts with the same test.
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Delete A test?"));
        QCOMPARE(f.grdExt->rows(), 3);
        qv::BoxHook::push(qv::vbYes);
        f.cmdDelete_Click();
        QCOMPARE(f.grdExt->rows(), 2);
        // The line below moves up into row 1, so row numbers taken before a delete no longer hold
        // after it.
        QCOMPARE(f.grdExt->textMatrix(1, 0), QStringLiteral("B test"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE SampleID = 10000002"), {}), 1);
    }

    void printRequest()
    {
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("3"));
        // Needed for the message that nothing was printed; the two prints further down are
        // expected to go through without a box.
        qv::BoxHook::push(qv::vbOK);
        f.cmdPrint_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending"), {}), 0);
        // Nothing queued is said, not passed over.
        QCOMPARE(qv::BoxHook::texts().last(),
                 QStringLiteral("Nothing was printed: no patient details are stored for this sample."));
        // Stored while the screen is open and without loading it again: the print request looks
        // the patient up in the table at the time it is made.
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("Ward"), QStringLiteral("Ward A")}});
        f.cmdPrint_Click();
        // A second press for the same sample must not queue a second report; the count at the end
        // is still 1.
        f.cmdPrint_Click();
        const db::Row r = row(QStringLiteral("SELECT * FROM PrintPending WHERE SampleID = 10000003"), {});
        QCOMPARE(r["Department"].toString(), QStringLiteral("V"));
        QCOMPARE(r["Ward"].toString(), QStringLiteral("Ward A"));
        QVERIFY(!r["pTime"].isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending"), {}), 1);
    }

    // The report prints what is stored: with results typed and not saved the
    // user is asked first, and No queues nothing; with nothing typed (tests
    // only ordered) it prints without a question.
    void printWithUnsavedResults_data()
    {
        // The column typed chooses between a typed result and an order only. The answer 0 means
        // that no question may come, and queued is the number of print requests expected.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // 0: no question
        QTest::addColumn<qint64>("queued");
        QTest::newRow("a result typed, No: nothing printed") << true << int(qv::vbNo) << qint64(0);
        QTest::newRow("a result typed, Yes: the stored report printed") << true << int(qv::vbYes) << qint64(1);
        QTest::newRow("tests ordered, nothing typed: printed unasked") << false << 0 << qint64(1);
    }
    void printWithUnsavedResults()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(qint64, queued);
        addExternal(10000004, QStringLiteral("Toxoplasma"), 1);
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("Ward"), QStringLiteral("Ward A")}});
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("4"));
        if (typed) {
            qv::BoxHook::push("Immune");
            f.grdExt_Click(1, 1);
        } else {
            // Ordering alone brings Save up without any typed result. That separates the two
            // signs: Save is visible, yet changed() is false, and the print goes by the latter.
            qv::frmEditMicroExternals::addToTests = [](const qv::MicroReferredOrder&) {
                addExternal(10000004, QStringLiteral("Rubella"), 2);
            };
            f.cmdOrderTests_Click();
            qv::frmEditMicroExternals::addToTests = nullptr;
            QVERIFY(!f.cmdSave->isHidden());
        }
        QCOMPARE(f.changed(), typed);
        // The input box for the typed result has already been counted, so only the boxes added by
        // the print are compared.
        const qsizetype before = qv::BoxHook::shown().size();
        if (answer)
            qv::BoxHook::push(long(answer));
        f.cmdPrint_Click();
        QCOMPARE(qv::BoxHook::shown().size() - before, answer ? 1 : 0);
        if (answer)
            QCOMPARE(qv::BoxHook::texts().last(),
                     QStringLiteral("The results on screen are not saved. Print the stored report?"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending"), {}), queued);
        // Yes prints the stored report and does not save: the typing is still pending afterwards.
        QCOMPARE(f.changed(), typed);
    }

    // An emptied number shows no sample: neither its patient nor its tests.
    void emptiedNumberShowsNoTests()
    {
        addExternal(10000005, QStringLiteral("Toxoplasma"), 1);
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("5"));
        QCOMPARE(f.grdExt->textMatrix(1, 0), QStringLiteral("Toxoplasma"));
        f.txtSampleID->clear();
        // Clearing the box does not load anything by itself, so the load is called directly, as
        // leaving the box would otherwise bring it about.
        f.LoadSample();
        // An empty grid still has two rows, the heading and one blank line, so the test name in
        // row 1 is checked as well.
        QCOMPARE(f.grdExt->rows(), 2);
        QCOMPARE(f.grdExt->textMatrix(1, 0), QString());
    }

    void referralViewer()
    {
        QList<QStringList> started;
        // Records the arguments and reports success, so no program is started. The call returns
        // the starter in use before, which is kept to be put back.
        const auto before = qv::setProgramStarter([&](const QString&, const QStringList& args) {
            started << args;
            return true;
        });
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("4"));
        f.cmdQuillonResults_Click(); // not yellow: nothing
        QVERIFY(started.isEmpty());
        db::insert(qvtest::conn(), QStringLiteral("QuillonResults"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("TestName"), QStringLiteral("HIV")}});
        // The button gets its colour when the referrals are loaded; the result stored just above
        // does not show until then. The colour also decides whether the click does anything.
        f.LoadExt();
        QCOMPARE(f.cmdQuillonResults->property("backColour").toLongLong(), qlonglong(qv::vbYellow));
        f.cmdQuillonResults_Click();
        // Put back before the comparisons, because a failed one returns at once and would leave a
        // starter that refers to a local list already gone.
        qv::setProgramStarter(before);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0], (QStringList{QStringLiteral("/SampleID=10000004"), QStringLiteral("/UserName=Tester"),
                                          QStringLiteral("/Department=Quillon")}));
        // Arguments of a started program can be seen by others on the machine, so no password may
        // be among them.
        for (const QString& a : started[0])
            QVERIFY(!a.contains(QLatin1String("Password"), Qt::CaseInsensitive));
    }

    // A number typed over the sample on show and not yet taken (the box not
    // left) names no sample of the screen: a delete, a print request and the
    // referral viewer are for the sample shown, whose number goes back in the box.
    void anActionIsForTheSampleShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete: the test of the sample on show, not of the number typed") << "delete";
        QTest::newRow("print: the report of the sample on show") << "print";
        QTest::newRow("referral viewer: the sample on show") << "viewer";
    }
    void anActionIsForTheSampleShown()
    {
        QFETCH(QString, action);
        // Keeps just the first argument, the one with the sample number, which is all that the
        // viewer case compares.
        QStringList started;
        const auto before = qv::setProgramStarter([&](const QString&, const QStringList& args) {
            started << args.value(0);
            return true;
        });
        const auto restore = qScopeGuard([&] { qv::setProgramStarter(before); });
        // Both samples get the same test, patient row and viewer result. An action on the wrong
        // sample would therefore work and be noticed, instead of failing for want of data.
        for (const qint64 id : {10000002LL, 10000009LL}) {
            tst_microexternalsFile::addExternal(id, QStringLiteral("A test"), 1);
            db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Ward"), QStringLiteral("Ward A")}});
            db::insert(qvtest::conn(), QStringLiteral("QuillonResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("TestName"), QStringLiteral("HIV")}});
        }
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("2"));
        // The line is marked while sample 2 is on show; the delete case needs the mark, the other
        // two do not mind it.
        f.grdExt_Click(1, 0);
        f.txtSampleID->setText(QStringLiteral("9"));
        if (action == QLatin1String("delete")) {
            qv::BoxHook::push(qv::vbYes);
            f.cmdDelete_Click();
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE SampleID = 10000002"), {}), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE SampleID = 10000009"), {}), 1);
        } else if (action == QLatin1String("print")) {
            f.cmdPrint_Click();
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 10000002"), {}), 1);
            // The count over the whole table is also 1, so nothing was queued for sample 9 beside
            // the right request.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending"), {}), 1);
        } else {
            f.cmdQuillonResults_Click();
            QCOMPARE(started, QStringList{QStringLiteral("/SampleID=10000002")});
        }
        // Whatever the action, the box must end up naming the sample it was done for.
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("2"));
    }

    // Picks reach the grid as sent tests, never as results.
    void pickerAddsSentTests()
    {
        db::insert(qvtest::conn(), QStringLiteral("ExternalDefinitions"),
                   {{QStringLiteral("AnalyteName"), QStringLiteral("Mumps IgG")},
                    {QStringLiteral("Department"), QStringLiteral("Micro")},
                    {QStringLiteral("SendTo"), QStringLiteral("Virus Lab")}});
        qv::frmEditMicroExternals f;
        open(f, QStringLiteral("5"));
        qv::frmMicroOrderExternal pick;
        pick.target = &f;
        // The text is passed with a trailing blank, and the grid later shows "Mumps IgG" without
        // it: the name has to be trimmed before the definition is looked up or shown.
        pick.treTests_Click(QStringLiteral("Mumps IgG "));
        QCOMPARE(pick.lstOrder->count(), 1);
        // Until now the pick is checked only in the picker's own list. By the time this close
        // returns, it must stand in the grid of the target screen.
        pick.cmdCancel_Click();
        QCOMPARE(f.grdExt->textMatrix(1, 0), QStringLiteral("Mumps IgG"));
        QCOMPARE(f.grdExt->textMatrix(1, 1), QString());
        QCOMPARE(f.grdExt->textMatrix(1, 2), QString());
        // The laboratory comes from the stored definition, not from the pick, and the sent date
        // next to it must be a text the save can read back as a date.
        QCOMPARE(f.grdExt->textMatrix(1, 4), QStringLiteral("Virus Lab"));
        QVERIFY(qv::micro::ExternalCellDate(f.grdExt->textMatrix(1, 5)).isValid());
        f.cmdSave_Click();
        const db::Row r = row(QStringLiteral("SELECT * FROM ExtResults WHERE SampleID = 10000005"), {});
        // The test must be stored as sent and unanswered: a laboratory and a date, but no result.
        QVERIFY(r["Result"].isEmpty());
        QCOMPARE(r["SendTo"].toString(), QStringLiteral("Virus Lab"));
        QVERIFY(!r["SentDate"].isNull());
    }

    void outsideLabs()
    {
        qv::frmMicroExtRequestTo f;
        f.txtLabName->setText(QStringLiteral("Virus Lab"));
        f.txtAddress[0]->setText(QStringLiteral("1 Road"));
        f.cmdAdd_Click();
        QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("Virus Lab"));
        // The same name a second time must be caught before the write, with the message below, and
        // the table keeps its one row.
        f.txtLabName->setText(QStringLiteral("Virus Lab"));
        qv::BoxHook::push(qv::vbOK);
        f.cmdAdd_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Lab Name already entered!"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroExtLabName"), {}), 1);
    }

    // A laboratory entered at another workstation between the check and the
    // write is refused as one the check found, never with the server's words.
    void anOutsideLabEnteredMeanwhileElsewhereIsRefusedAsEntered()
    {
        qv::frmMicroExtRequestTo f;
        f.txtLabName->setText(QStringLiteral("Virus Lab"));
        qv::BoxHook::push(qv::vbOK);
        {
            // Writes the same laboratory after the screen's own check has passed and before its
            // insert. The capitals show that the table's key treats both spellings as one name.
            qvtest::KeyTakenMeanwhile other(QStringLiteral("INSERT INTO MicroExtLabName (LabName) VALUES (?)"),
                                            {QStringLiteral("VIRUS LAB")});
            f.cmdAdd_Click();
            // If the other row had not been written there would have been no clash, and the checks
            // below would prove nothing.
            QVERIFY2(other.written(), qPrintable(other.error()));
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Lab Name already entered!")});
        // On SQLite the other row is gone as well once the insert was refused, so 0 is expected
        // there; on the other engine it stays and counts as 1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroExtLabName"), {}),
                 qvtest::engine() == db::Engine::SQLite ? 0 : 1);
    }

    void associatedSamples()
    {
        qv::micro::LinkSamples(101, 100);
        qv::micro::LinkSamples(102, 101);
        // The reverse of the first link. It must be recognised as the same pair, so the table
        // still holds two rows.
        qv::micro::LinkSamples(100, 101); // already linked the other way
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AssociatedIDs"), {}), 2);
        // Links are followed along the chain in both directions: 102 reaches 100 through 101. The
        // list is in ascending order and includes the sample asked about.
        for (qint64 n : {100, 101, 102})
            QCOMPARE(qv::micro::LinkedSamples(n), (QList<qint64>{100, 101, 102}));
        // A sample without any link gives an empty list, not one holding just itself.
        QVERIFY(qv::micro::LinkedSamples(103).isEmpty());
        qv::frmAssociate f;
        f.setSample(102);
        f.show();
        f.activate();
        QCOMPARE(f.lstAss->count(), 3);
        // The list shows 100, 101 and 102 in that order, so index 1 is the middle of the chain.
        // Without 101 nothing ties 102 to 100, and its list becomes empty.
        f.lstAss->item(1)->setSelected(true); // 101
        f.cmdRemove_Click();
        QCOMPARE(qv::micro::LinkedSamples(102), QList<qint64>{});
    }

    // The links are made for the sample the screen was opened for; what the
    // label happens to show is only the user's view of it.
    void linksAreMadeForTheSampleOpened_data()
    {
        // The column opened is the sample handed to the screen, with 0 for none. The link must
        // depend on it alone, whatever text labelAfter puts in the label.
        QTest::addColumn<qint64>("opened");
        QTest::addColumn<QString>("labelAfter"); // null: the label as the opener left it
        QTest::addColumn<qint64>("linkedTo");   // 0: nothing may be linked
        QTest::newRow("opened for a sample, Add links that sample") << qint64(102) << QString() << qint64(102);
        QTest::newRow("label showing another number, Add still links the sample opened")
            << qint64(102) << QStringLiteral("103") << qint64(102);
        QTest::newRow("opened without a sample, Add links nothing, not sample 0")
            << qint64(0) << QString() << qint64(0);
        QTest::newRow("opened without a sample, a number in the label is not taken for one")
            << qint64(0) << QStringLiteral("103") << qint64(0);
    }
    void linksAreMadeForTheSampleOpened()
    {
        QFETCH(qint64, opened);
        QFETCH(QString, labelAfter);
        QFETCH(qint64, linkedTo);
        qv::frmAssociate f;
        f.setSample(opened);
        // Null and empty differ here: a null text leaves the label alone, as in the first and
        // third case.
        if (!labelAfter.isNull())
            f.lblSID->setText(labelAfter);
        f.show();
        f.activate();
        // A number typed here is linked as it stands: 101 stays 101, without the 10000000 added on
        // the other screens.
        f.txtAdd->setText(QStringLiteral("101"));
        f.cmdAdd_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AssociatedIDs"), {}), linkedTo ? 1 : 0);
        if (linkedTo) {
            // Ascending order again: 101 comes before the 102 opened, which is why row 0 is the
            // one to remove below.
            QCOMPARE(qv::micro::LinkedSamples(linkedTo), (QList<qint64>{101, linkedTo}));
            QCOMPARE(f.lstAss->count(), 2);
            f.lstAss->item(0)->setSelected(true); // 101
            f.cmdRemove_Click();
            // The only link is gone, so the table must be empty; no half of the pair may remain.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AssociatedIDs"), {}), 0);
        } else {
            QCOMPARE(f.lstAss->count(), 0);
        }
    }
};

QV_TEST(TestMicroExternals)

} // namespace tst_microexternalsFile

#include "tst_microexternals.moc"
