// The haematology side screens offscreen, with typed keys and clicks: the
// differential counter's keys, beeps and save; the repeats viewer's rows,
// choice, move, swap and delete; the flag screens' lists and views; and their
// doors on the haematology tab.
#include "EntryFixture.h"
#include "ResultFixtures.h"
#include "db/GuardedWrite.h"
#include "frame/core/Format.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/frmDifferentials.h"
#include "results/screens/frmEditAll.h"
#include "results/screens/frmHaemErrors.h"
#include "results/screens/frmViewHaemRep.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_haemsidescreens {
const QDateTime kRun(QDate(2026, 5, 4), QTime(10, 15, 2));
// The seconds matter to the flag rows: 29 seconds on is 11:20:59, still in the run's minute, while
// 30 seconds on is 11:21:00 and falls outside it.
const QDateTime kRepeat(QDate(2026, 5, 4), QTime(11, 20, 30));
} // namespace tst_haemsidescreens

// Gives the first six key boxes one letter each, so six must hold at least six characters. With
// "NLMEBU", N counts in row 0 and L in row 1.
void keys(qv::frmDifferentials& d, const char* six)
{
    for (int i = 0; i < 6; ++i)
        d.tKey[size_t(i)]->setText(QString(QChar(six[i])));
}

namespace tst_haemsidescreens {
// The counter opened from the haematology tab for sample 12 with its white count.
void openCounter(qv::frmDifferentials& d, const QString& wbc = QStringLiteral("8.2"))
{
    // Sample and white count are handed over before Form_Load, as a caller must do. The window is
    // shown because a hidden widget cannot take the focus the key tests rely on.
    d.SampleID = QStringLiteral("12");
    d.setWBC(wbc);
    d.Form_Load();
    d.show();
}
} // namespace tst_haemsidescreens

namespace tst_haemsidescreens {
// Adds one grid column to the repeats viewer: code is the result column to read, text its heading,
// and order its place from grid column 1 on, since column 0 holds the flag mark.
void listColumn(const QString& code, const QString& text, int order)
{
    db::insert(qvtest::conn(), "Lists",
               {{"ListType", "HaemRepeatTests"}, {"Code", code}, {"Text", text}, {"ListOrder", order}, {"InUse", 1}});
}
} // namespace tst_haemsidescreens

} // namespace

class TestHaemSideScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and again before each data row. The tests reuse samples
    // 5 and 12 and count whole tables, so they depend on starting from nothing.
    void init() { reset(); }

    void counting()
    {
        qv::frmDifferentials d;
        tst_haemsidescreens::openCounter(d);
        keys(d, "NLMEBU");
        d.tCell[1]->setFocus();
        // The keys were set in upper case and are typed here in lower case: three N and one L
        // still count as 3 and 1.
        QTest::keyClicks(d.tCell[1], "nnnl");
        QCOMPARE(d.tCount[0]->text(), QStringLiteral("3"));
        QCOMPARE(d.tCount[1]->text(), QStringLiteral("1"));
        // Absolutes stand qv::DiffRows places after their counts and are rounded to one decimal: 3
        // x 8.2 / 100 = 0.246 shows 0.2, and 1 x 8.2 / 100 = 0.082 shows 0.1.
        QCOMPARE(d.tCount[15]->text(), QStringLiteral("0.2"));
        QCOMPARE(d.tCount[16]->text(), QStringLiteral("0.1"));
        QCOMPARE(d.tCell[1]->text(), QStringLiteral("Lymphocytes")); // no key reached the box
        // Keys count wherever the focus is.
        d.cPrint->setFocus();
        QTest::keyClick(d.cPrint, Qt::Key_N);
        QCOMPARE(d.tCount[0]->text(), QStringLiteral("4"));
        // Puts the count back to 3, so the running total checked below is 3 + 1 = 4.
        d.tCount[0]->setText(QStringLiteral("3"));
        // An unknown key is silent and changes nothing.
        QTest::keyClicks(d.tCell[1], "z");
        QCOMPARE(qv::beepCount(), 0);
        QCOMPARE(d.runningTotal(), qint64(4));
        // The hundredth cell beeps; the next key beeps and changes nothing.
        d.tCount[0]->setText(QStringLiteral("98"));
        // 98 neutrophils and 1 lymphocyte make 99, so this key is the hundredth cell and still
        // counts. The L after it would be the 101st: it beeps, and the lymphocytes stay at 1.
        QTest::keyClick(d.tCell[1], Qt::Key_N);
        QCOMPARE(qv::beepCount(), 1);
        QTest::keyClick(d.tCell[1], Qt::Key_L);
        QCOMPARE(qv::beepCount(), 2);
        QCOMPARE(d.tCount[1]->text(), QStringLiteral("1"));
        // Changing keys: the keys reach the boxes, upper-cased in the key boxes.
        d.oEnter[1]->click();
        d.bClear_Click();
        d.tKey[6]->setFocus();
        QTest::keyClicks(d.tKey[6], "x");
        QCOMPARE(d.tKey[6]->text(), QStringLiteral("X"));
        // Clearing emptied the hundred cells, and the x typed into the key box was not counted
        // either.
        QCOMPARE(d.runningTotal(), qint64(0));
    }

    // Cells counted and not saved are not left without a question; nothing
    // counted closes without one.
    void exitAsksForAnUnsavedCount()
    {
        {
            // The inner block ends this counter before the second one opens. An empty list of box
            // texts means that closing it asked nothing.
            qv::frmDifferentials d;
            d.SampleID = QStringLiteral("12");
            d.Form_Load();
            d.show();
            d.bCancel->click();
            QVERIFY(d.isUnloaded());
            QCOMPARE(qv::BoxHook::texts(), QStringList());
        }
        qv::frmDifferentials d;
        tst_haemsidescreens::openCounter(d);
        // The key letters are set while the counter is in its typing mode, and counting is
        // switched back on before the first cell.
        d.oEnter[1]->click();
        keys(d, "NLMEBU");
        d.oEnter[0]->click();
        d.cPrint->setFocus();
        for (int i = 0; i < 57; ++i)
            QTest::keyClick(d.cPrint, Qt::Key_N);
        // An answer is queued before the click that raises the question, because the box takes it
        // while the click is still running.
        qv::BoxHook::push(qv::vbNo);
        d.bCancel->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("The differential has not been saved.\nLeave it without saving?")});
        // No must leave both the window and the 57 counted cells as they were; only the Yes below
        // unloads the counter.
        QVERIFY(!d.isUnloaded());
        QCOMPARE(d.tCount[0]->text(), QStringLiteral("57"));
        qv::BoxHook::push(qv::vbYes);
        d.bCancel->click();
        QVERIFY(d.isUnloaded());
    }

    // An absolute of a high white count is shown whole, as it is stored.
    void absolutesAreShownWhole_data()
    {
        // The row number picks the key to press and also finds the absolute, at row +
        // qv::DiffRows. 40 x 25 / 100 = 10.0 and 60 x 250 / 100 = 150.0; both counts stay under
        // the hundred cells at which counting stops.
        QTest::addColumn<QString>("wbc");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QString>("absolute");
        QTest::newRow("lymphocytes of a white count of 25") << "25.0" << 1 << 40 << "10.0";
        QTest::newRow("neutrophils of a white count of 250") << "250" << 0 << 60 << "150.0";
    }
    void absolutesAreShownWhole()
    {
        QFETCH(QString, wbc);
        QFETCH(int, row);
        QFETCH(int, cells);
        qv::frmDifferentials d;
        tst_haemsidescreens::openCounter(d, wbc);
        keys(d, "NLMEBU");
        d.cPrint->setFocus();
        for (int i = 0; i < cells; ++i)
            QTest::keyClick(d.cPrint, row == 0 ? Qt::Key_N : Qt::Key_L);
        // QTEST compares with the "absolute" column of the current data row, which is why that
        // column is not fetched above.
        QTEST(d.tCount[size_t(row + qv::DiffRows)]->text(), "absolute");
    }

    // However a count is entered (counted by key, typed over, emptied), its
    // absolute is count x WBC / 100 on screen and in the stored row, and an
    // empty count is stored as nothing, not as 0.
    void typedCountsKeepTheirAbsolutes_data()
    {
        // With a white count of 8.2, 60 gives 4.92, stored as 4.9, and 40 gives 3.28, stored as
        // 3.3; 70 gives 5.74 and 30 gives 2.46, stored as 5.7 and 2.5. In the last row 50 gives
        // 4.1, and the emptied count loses its absolute as well.
        QTest::addColumn<int>("neutrophilKeys");
        QTest::addColumn<QString>("typedNeutrophils"); // "-" leaves the box as counted
        QTest::addColumn<QString>("typedLymphocytes");
        QTest::addColumn<QStringList>("stored"); // P0, A0, P1, A1; "" is NULL
        QTest::newRow("typed over counted keys") << 50 << "60" << "40" << QStringList{"60", "4.9", "40", "3.3"};
        QTest::newRow("typed without a key counted") << 0 << "70" << "30" << QStringList{"70", "5.7", "30", "2.5"};
        QTest::newRow("a count emptied by hand") << 50 << "-" << "" << QStringList{"50", "4.1", "", ""};
    }
    void typedCountsKeepTheirAbsolutes()
    {
        QFETCH(int, neutrophilKeys);
        QFETCH(QString, typedNeutrophils);
        QFETCH(QString, typedLymphocytes);
        QFETCH(QStringList, stored);
        qv::frmDifferentials d;
        tst_haemsidescreens::openCounter(d);
        keys(d, "NLMEBU");
        // No L is pressed, so this 9 stands until typeOver replaces or empties it. If its absolute
        // outlived it, the checks on tCount[16] would fail.
        d.tCount[1]->setText(QStringLiteral("9")); // a count typed before the keys
        d.tCell[2]->setFocus();
        for (int i = 0; i < neutrophilKeys; ++i)
            QTest::keyClick(d.tCell[2], Qt::Key_N);
        d.oEnter[1]->click();
        // Edits the box with real keys, as a user would. Selecting all makes the typing replace
        // the old count instead of adding to it. An empty text needs the Backspace, since
        // keyClicks with no characters would send nothing and leave the old count.
        auto typeOver = [&](QLineEdit* box, const QString& typed) {
            if (typed == QLatin1String("-"))
                return;
            box->setFocus();
            box->selectAll();
            if (typed.isEmpty())
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, typed);
        };
        typeOver(d.tCount[0], typedNeutrophils);
        typeOver(d.tCount[1], typedLymphocytes);
        // The screen is checked before the save and the row after it, both against the same
        // expected values, so the two cannot drift apart.
        QCOMPARE(d.tCount[15]->text(), stored[1]);
        QCOMPARE(d.tCount[16]->text(), stored[3]);
        // An empty count reads as 0 here, so only the emptied row (50 + 0) falls short and brings
        // the question; 60 + 40 and 70 + 30 save unasked.
        if (stored[0].toInt() + stored[2].toInt() < 100)
            qv::BoxHook::push(qv::vbYes); // "Diff less than 100%. Continue"
        d.bSave->click();
        const db::Row r = db::rows(0, "SELECT P0, A0, P1, A1 FROM Differentials WHERE RunNumber = 12").value(0);
        // value(0) gives an empty row if nothing was stored. QCOMPARE leaves the test when it
        // fails, so the loop below does not read fields that are not there.
        QCOMPARE(r.count(), 4);
        QStringList got;
        // The fields alternate between count and absolute, so odd positions are formatted with one
        // decimal. NULL becomes an empty text, which keeps it apart from a stored 0.
        for (int i = 0; i < 4; ++i)
            got.append(r[i].isNull() ? QString() : qv::Format(r[i].toDouble(), i % 2 ? "0.0" : "0"));
        QCOMPARE(got, stored);
    }

    // A differential opened again shows the absolutes a save would store:
    // those of the white count on the tab now.
    void reopenedAbsolutesAreTheOnesStored_data()
    {
        // The stored neutrophil count is 50, so 4.9 gives 2.45, shown as 2.5, and 3.6 gives 1.8.
        // Without a white count there is no absolute: the box is empty and NULL is stored.
        QTest::addColumn<QString>("wbc");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the same white count") << "4.9" << "2.5";
        QTest::newRow("another white count") << "3.6" << "1.8";
        QTest::newRow("no white count") << "" << "";
    }
    void reopenedAbsolutesAreTheOnesStored()
    {
        QFETCH(QString, wbc);
        QFETCH(QString, shown);
        {
            qv::frmDifferentials first;
            tst_haemsidescreens::openCounter(first, QStringLiteral("4.9"));
            // Were the label read, 50 cells would give 4.95 instead of the 2.45 that rounds to the
            // 2.5 expected below.
            first.lWBC->setText(QStringLiteral("9.9")); // the label only shows the white count
            keys(first, "NLMEBU");
            first.oEnter[1]->click();
            // Two counts of 50 make a full hundred, so the save below has no question to ask.
            for (int i : {0, 1}) {
                first.tCount[size_t(i)]->setFocus();
                QTest::keyClicks(first.tCount[size_t(i)], QStringLiteral("50"));
            }
            QCOMPARE(first.tCount[qv::DiffRows]->text(), QStringLiteral("2.5"));
            first.bSave->click();
        }
        // The row holds the rounded 2.5 seen on the screen, not 2.45.
        QCOMPARE(db::scalar(0, "SELECT A0 FROM Differentials WHERE RunNumber = 12").toDouble(), 2.5);
        qv::frmDifferentials again;
        again.SampleID = QStringLiteral("12");
        // LoadDiff makes Form_Load fetch the stored differential, so it is set first, together
        // with the white count the absolutes are worked out from.
        again.LoadDiff = true;
        again.setWBC(wbc);
        again.Form_Load();
        QCOMPARE(again.tCount[qv::DiffRows]->text(), shown);
        // Saving without touching a count must replace the old absolute: with a white count of 3.6
        // the stored 2.5 becomes 1.8, and with none it becomes NULL.
        again.bSave->click();
        const db::Field stored = db::scalar(0, "SELECT A0 FROM Differentials WHERE RunNumber = 12");
        QCOMPARE(stored.isNull() ? QString() : qv::Format(stored.toDouble(), "0.0"), shown);
    }

    void saving()
    {
        qv::frmDifferentials d;
        // No white count is set here: the save's checks look at the counts alone, so a
        // differential can be stored without one.
        d.SampleID = QStringLiteral("12");
        d.Form_Load();
        bool saved = false;
        d.onSaved = [&] { saved = true; };
        d.bSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("You must enter a\nDifferential first."));
        // 99 is one short of the hundred. The same save is tried twice: No must leave the table
        // empty, and Yes must store the row and call onSaved.
        d.tCount[0]->setText(QStringLiteral("99"));
        qv::BoxHook::push(qv::vbNo);
        d.bSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Diff less than 100%. Continue"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM Differentials"), 0);
        qv::BoxHook::push(qv::vbYes);
        d.bSave->click();
        QVERIFY(saved);
        QCOMPARE(db::scalar(0, "SELECT P0 FROM Differentials WHERE RunNumber = 12").toDouble(), 99.0);

        // 120 typed by hand is stored unasked.
        qv::frmDifferentials again;
        again.SampleID = QStringLiteral("12");
        again.LoadDiff = true;
        again.Form_Load();
        QCOMPARE(again.tCount[0]->text(), QStringLiteral("99"));
        QCOMPARE(again.lblOper->text().isEmpty(), false);
        // Drops the boxes recorded so far, so the empty list checked below speaks for the next
        // save alone.
        qvtest::clean();
        again.tCount[0]->setText(QStringLiteral("120"));
        again.bSave->click();
        QVERIFY(qv::BoxHook::shown().isEmpty());
        QCOMPARE(db::scalar(0, "SELECT P0 FROM Differentials WHERE RunNumber = 12").toDouble(), 120.0);

        // A validated result: the counter only shows.
        qv::frmDifferentials shown;
        shown.SampleID = QStringLiteral("12");
        shown.LoadDiff = true;
        // Set before Form_Load, which turns off saving and makes the counts read-only for a
        // validated result.
        shown.HaemValidated = true;
        shown.Form_Load();
        QVERIFY(!shown.bSave->isEnabled());
        QVERIFY(shown.tCount[0]->isReadOnly());
    }

    // The viewer lists the runs of the sample handed over, whatever its
    // sample label shows.
    void repeatsViewer()
    {
        tst_haemsidescreens::listColumn("RunDateTime", "Run", 1);
        tst_haemsidescreens::listColumn("WBC", "WBC", 2);
        tst_haemsidescreens::listColumn("ESR", "ESR", 3);
        tst_haemsidescreens::listColumn("NoSuchColumn", "None", 4);
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRun}, {"WBC", "5.1"}, {"ESR", "10"}});
        db::insert(qvtest::conn(), "HaemRepeats",
                   {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRepeat}, {"WBC", "6.2"}, {"ESR", "20"}, {"Analyser", "1"}});
        db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRepeat.addSecs(600)}, {"WBC", "7.3"}});
        // Stamped 11:20:59, within the minute of the first repeat at 11:20:30, so that repeat gets
        // the Y in column 0.
        db::insert(qvtest::conn(), "HaemFlagsRep", {{"SampleID", 5}, {"Flags", "AS "}, {"DateTime", tst_haemsidescreens::kRepeat.addSecs(29)}});
        qv::frmViewHaemRep v;
        v.setSample(5);
        QCOMPARE(v.lSampleID->text(), QStringLiteral("5"));
        // Sample 6 has no rows, so a viewer that read its label would find none of the runs
        // checked below.
        v.lSampleID->setText(QStringLiteral("6")); // the label only shows the sample
        v.show();
        v.activate();
        // Row 2 is the current result, row 3 stays blank and the repeats start at row 4, so two
        // repeats make 6 rows. Row 1 is there but has no height.
        QCOMPARE(v.g->rows(), 6);
        QCOMPARE(v.g->textMatrix(2, 2), QStringLiteral("5.1"));
        QCOMPARE(v.g->textMatrix(3, 2), QString());
        QCOMPARE(v.g->textMatrix(4, 2), QStringLiteral("6.2"));
        QCOMPARE(v.g->textMatrix(5, 2), QStringLiteral("7.3"));
        QCOMPARE(v.g->textMatrix(4, 0), QStringLiteral("Y"));
        QCOMPARE(v.g->textMatrix(4, 4), QString()); // not a column: nothing shown
        QCOMPARE(v.g->rowHeight(1), 0);
        // The current row chooses nothing; a repeat row shows the choice.
        v.g->clickCell(2, 2);
        QVERIFY(!v.bswap->isVisible());
        v.g->clickCell(4, 2);
        QVERIFY(v.bswap->isVisible() && v.bmove->isVisible() && v.chkESR->isVisible());
        // The flag column of a flagged repeat opens its flags.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& rep = static_cast<qv::frmHaemErrorsRep&>(d);
            QCOMPARE(rep.Analyser->text(), QStringLiteral("1"));
            QCOMPARE(rep.Datetime, QStringLiteral("04/May/2026 11:20:30"));
            rep.bCancel->click();
        });
        v.g->clickCell(4, 0);
        QCOMPARE(qv::BoxHook::last().kind, QStringLiteral("frmHaemErrorsRep"));
        // Delete asks first; No keeps the repeat.
        qv::BoxHook::push(qv::vbNo);
        v.bdelete->click();
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats"), 2);
        // Move with the ESR only.
        v.chkESR->setChecked(true);
        v.bmove->click();
        QVERIFY(v.isUnloaded());
        QCOMPARE(db::scalar(0, "SELECT ESR FROM HaemResults WHERE SampleID = 5").toString(), QStringLiteral("20"));
        QCOMPARE(db::scalar(0, "SELECT WBC FROM HaemResults WHERE SampleID = 5").toString(), QStringLiteral("5.1"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats"), 1);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemFlags WHERE Flags = 'AS'"), 1);
    }

    void repeatsViewerAtVelmoor()
    {
        // The hospital's name decides what the viewer offers: for Velmoor a chosen repeat can be
        // swapped but not moved. It is set before the viewer is built.
        qv::HospName = {QStringLiteral("Velmoor"), QString(), QString()};
        tst_haemsidescreens::listColumn("WBC", "WBC", 1);
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRun}, {"WBC", "5.1"}});
        db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRepeat}, {"WBC", "6.2"}});
        qv::frmViewHaemRep v;
        v.setSample(5);
        v.show();
        v.activate();
        v.g->clickCell(4, 1);
        QVERIFY(v.bswap->isVisible());
        QVERIFY(!v.bmove->isVisible());
        // Delete, after Yes, refills the grid.
        qv::BoxHook::push(qv::vbYes);
        v.bdelete->click();
        QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemRepeats"), 0);
        // The four rows before the first repeat remain. The refill also drops the choice, so the
        // swap button is hidden again.
        QCOMPARE(v.g->rows(), 4);
        QVERIFY(!v.bswap->isVisible());
    }

    // A result validated before the viewer opened offers no swap or move; one
    // validated at another workstation after the grid was filled refuses the
    // swap in the lock's words, moves nothing, and is then offered no more.
    void repeatsViewerOfAValidatedResult_data()
    {
        QTest::addColumn<bool>("meanwhile");
        QTest::newRow("validated before the viewer opened") << false;
        QTest::newRow("validated after the grid was filled") << true;
    }
    void repeatsViewerOfAValidatedResult()
    {
        QFETCH(bool, meanwhile);
        tst_haemsidescreens::listColumn("WBC", "WBC", 1);
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRun}, {"WBC", "5.1"}});
        db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRepeat}, {"WBC", "6.2"}});
        // Validated before the grid is filled, so the viewer already knows of it when the repeat
        // is clicked.
        if (!meanwhile)
            db::exec(0, "UPDATE HaemResults SET Valid = 1");
        qv::frmViewHaemRep v;
        v.setSample(5);
        v.show();
        v.activate();
        v.g->clickCell(4, 1);
        // Deleting a repeat stays on offer in both cases; validation takes away only swap and
        // move.
        QVERIFY(v.bdelete->isVisible());
        if (meanwhile) {
            QVERIFY(v.bswap->isVisible() && v.bmove->isVisible());
            // A second connection plays the other workstation: the viewer's grid and buttons still
            // show the result as not validated when the swap is clicked.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, "UPDATE HaemResults SET Valid = 1");
            qv::BoxHook::setRecording(true);
            v.chkFBCRec->setChecked(true);
            v.bswap->click();
            QCOMPARE(qv::BoxHook::texts(),
                     QStringList{QStringLiteral("Sample 5 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.")});
            QVERIFY(!v.isUnloaded());
            // Both rows keep their own white count, so the refused swap did not write one half and
            // leave the other.
            QCOMPARE(db::scalar(0, "SELECT WBC FROM HaemResults").toString(), QStringLiteral("5.1"));
            QCOMPARE(db::scalar(0, "SELECT WBC FROM HaemRepeats").toString(), QStringLiteral("6.2"));
            // Clicking the repeat again makes the viewer decide afresh what to offer, now for a
            // validated result.
            v.g->clickCell(4, 1);
        }
        QVERIFY(!v.bswap->isVisible());
        QVERIFY(!v.bmove->isVisible());
        // The refusal is an expected answer to the user, so it must not be logged as an error.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog"), 0);
    }

    void flagScreens()
    {
        qv::HAEMAN1.setAll(QStringLiteral("CELLDYN"));
        {
            qv::frmHaemErrors e;
            // 5 is a mask, 4 + 1, and each set bit gives one entry in the list, hence two. The
            // analyser name and the mask are in place before activate fills the screen.
            e.ErrorNumber = QStringLiteral("5");
            e.activate();
            QCOMPARE(e.List1->count(), 2);
            QCOMPARE(e.List1->item(1)->text(), QStringLiteral("Blast Flag"));
            QVERIFY(e.optList->isChecked());
            QCOMPARE(e.gFlags->rows(), 3);
        }
        // With no such option stored, the screen above opened on its list. The new screen is
        // checked without activate, so the option is read as the screen is built.
        db::insert(qvtest::conn(), "Options", {{"Description", "HaemFlagsDefaultView"}, {"Contents", "Grid"}});
        qv::frmHaemErrors g;
        QVERIFY(g.optGrid->isChecked());
    }

    // A repeat's flag screen, given the run's time as the viewer writes it,
    // lists the flag rows of that run's minute and the run's morphology.
    void repeatFlagScreenListsItsRun_data()
    {
        // The second time is five minutes after the only repeat, so neither its flags nor its
        // morphology may appear.
        QTest::addColumn<QString>("datetime");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("morphology");
        QTest::newRow("the repeat's run") << "04/May/2026 11:20:30" << QStringList{"AS"} << QStringList{"Blasts +"};
        QTest::newRow("a time of no repeat") << "04/May/2026 11:25:30" << QStringList{} << QStringList{};
    }
    void repeatFlagScreenListsItsRun()
    {
        QFETCH(QString, datetime);
        QFETCH(QStringList, system);
        QFETCH(QStringList, morphology);
        // The repeat is marked as run on analyser 2 below, so it is the second analyser's name
        // that is set.
        qv::HAEMAN2.setAll(QStringLiteral("ADVIA"));
        db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 5}, {"RunDateTime", tst_haemsidescreens::kRepeat}, {"bl", "+"}});
        db::insert(qvtest::conn(), "HaemFlagsRep", {{"SampleID", 5}, {"Flags", "AS "}, {"DateTime", tst_haemsidescreens::kRepeat.addSecs(29)}});
        // Only a second later than the AS row, but already 11:21:00, so PL must not be listed with
        // the run of 11:20.
        db::insert(qvtest::conn(), "HaemFlagsRep", {{"SampleID", 5}, {"Flags", "PL "}, {"DateTime", tst_haemsidescreens::kRepeat.addSecs(30)}});
        qv::frmHaemErrorsRep rep;
        rep.SampleID = QStringLiteral("5");
        rep.Datetime = datetime;
        rep.Analyser->setText(QStringLiteral("2"));
        rep.activate();
        // List1 holds the analyser's flags, with the stored trailing blank gone. List2 holds the
        // morphology, where "+" in the bl column reads "Blasts +".
        QStringList listed, morph;
        for (int i = 0; i < rep.List1->count(); ++i)
            listed.append(rep.List1->item(i)->text());
        for (int i = 0; i < rep.List2->count(); ++i)
            morph.append(rep.List2->item(i)->text());
        QCOMPARE(listed, system);
        QCOMPARE(morph, morphology);
    }

    // The doors on the haematology tab: FLAGS gives the mask, Film the counter.
    void doorsOnTheTab()
    {
        addSources();
        // The department and its analyser are set before the form is built, and the sample is
        // stored before its number is entered.
        qv::DEPTHAEM.setAll(true);
        qv::HAEMAN1.setAll(QStringLiteral("CELLDYN"));
        addSample(30, "GREEN TOM", "M");
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 30}, {"WBC", "8.2"}, {"LongError", 5}});
        auto f = std::make_unique<qv::frmEditAll>();
        f->show();
        f->activate();
        f->txtSampleID->setText(QStringLiteral("30"));
        // Setting the text alone does not load the sample; leaving the box does, so that step is
        // called by hand.
        f->txtSampleID_LostFocus();
        f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        // A cast to a reference throws if the tab is of another class, so the test stops here
        // instead of going on with a wrong object. The tab belongs to the form and must not
        // outlive f.
        auto& h = dynamic_cast<qv::EditAllHaem&>(*f->departmentTab(qv::TabHaematology));
        QVERIFY(h.lHaemErrors->isVisible());
        QStringList listed;
        // Runs while lHaemErrors_Click is still waiting on the screen, so listed is filled by the
        // time the click returns. The mask 5 stored as LongError gives the two names.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& e = static_cast<qv::frmHaemErrors&>(d);
            e.activate();
            for (int i = 0; i < e.List1->count(); ++i)
                listed << e.List1->item(i)->text();
            e.bCancel->click();
        });
        h.lHaemErrors_Click();
        QCOMPARE(listed, (QStringList{"Moving Average", "Blast Flag"}));
        // Film: a white button starts an empty count; a saved count turns it blue.
        QVERIFY(!h.bFilm->property("blue").toBool());
        // The tab hands its white count of 8.2 to the counter, whose label shows two decimals. A
        // count of 100 is complete, so the save asks nothing.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& c = static_cast<qv::frmDifferentials&>(d);
            QCOMPARE(c.lWBC->text(), QStringLiteral("8.20"));
            c.tCount[0]->setText(QStringLiteral("100"));
            c.bSave->click();
        });
        h.bFilm->click();
        // The button turns blue when the counter returns, without the sample being loaded again.
        // The row is stored with the sample number as its RunNumber.
        QVERIFY(h.bFilm->property("blue").toBool());
        QCOMPARE(fx::count("SELECT COUNT(*) FROM Differentials WHERE RunNumber = 30"), 1);
    }
};

// A class with Q_OBJECT in a .cpp needs its .moc file included after the class, as the last line
// does.
QV_TEST(TestHaemSideScreens)
#include "tst_haemsidescreens.moc"
