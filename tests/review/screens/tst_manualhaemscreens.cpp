// The haematology bench's batch entry as it is used: clicking cells, answering
// the input box, typing into the entry box, saving.
#include "../ReviewFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "review/screens/ManualHaemScreens.h"
#include "support/OpenScreen.h"
#include <QDateEdit>
#include <QLineEdit>
#include <array>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace reviewtest;

namespace tst_manualhaemscreens {

// The run date is stored as midnight of Day, the day on which openOnDay opens the screens, so each
// sample added here belongs to the day being listed. Ward, GP and clinician are fixed because no
// test here looks at them.
void addSample(qint64 sample, const QString& name)
{
    db::exec(0, QStringLiteral("INSERT INTO Demographics (SampleID, PatName, Ward, GP, Clinician, RunDate) "
                               "VALUES (?, ?, 'Ward A', 'DR GP', 'DR WHO', ?)"),
             {sample, name, QDateTime(Day, QTime(0, 0))});
}

// SampleID and Valid are already in the insert, so `columns` must not name them again. Valid
// defaults to 0, a row still open to typing; pass 1 for a sample whose cells must refuse entry.
void addHaem(qint64 sample, const QList<QPair<QString, QVariant>>& columns, int valid = 0)
{
    db::Values values{{QStringLiteral("SampleID"), sample}, {QStringLiteral("Valid"), valid}};
    values += columns;
    db::insert(db::Cnxn(0), QStringLiteral("HaemResults"), values);
}

// A column name cannot be bound as a parameter, so it is pasted into the SQL: pass only column
// names written in the test. A column with no value reads as an empty string, which the first test
// uses to show that nothing was written.
QString haem(qint64 sample, const QString& column)
{
    return db::scalar(0, QStringLiteral("SELECT %1 FROM HaemResults WHERE SampleID = ?").arg(column), {sample})
        .toString();
}

// Takes the first value of the query as a number. Text that is no number would read as 0, so the
// query should be a COUNT.
qint64 count(const QString& sql)
{
    return db::scalar(0, sql).toLongLong();
}

// The screen opens at ten in the morning of Day, so its date starts on the day the samples were
// filed under. Cleanup turns the manual clock off again.
template <class T>
T& openOnDay()
{
    return qvtest::openAt<T>(QDateTime(Day, QTime(10, 0)));
}

using qvtest::closeIfOpen;

} // namespace tst_manualhaemscreens

using namespace tst_manualhaemscreens;

// The tests fill the tables, open a screen, work it through its own controls and then compare both
// the grid and the stored rows. A box is answered inside the click that raises it, so its answer
// has to be pushed to BoxHook before that click. Pushed strings answer input boxes, pushed vb
// values answer questions.
class TestManualHaemScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Clears what an earlier test left in the hook, so an answer nobody asked for cannot reach
        // the first box of the next test.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
    }
    void cleanup()
    {
        tst_manualhaemscreens::closeIfOpen<qv::frmAsot>();
        // The immunology screen asks "Save?" when it closes with typed results. No drops them, so
        // closing neither stores anything nor waits for an answer.
        if (qv::Screen::isLoaded<qv::frmHaemImm>())
            qv::BoxHook::push(qv::vbNo); // results typed and kept by a test go
        tst_manualhaemscreens::closeIfOpen<qv::frmHaemImm>();
        // Comes after both screens are closed, so they still close under the time they were opened
        // with.
        qv::Clock::setManual(false);
    }

    // Grid columns 3, 4 and 5 are the ESR, the retics and the monospot, stored in ESR, RetA and
    // MonoSpot. The flags cESR, cRetics and cMonospot say which of them were requested.
    void typedCellsAreCheckedAndOnlyThoseSaved()
    {
        addSample(1, "ANNE");
        addSample(2, "BOB");
        addSample(3, "CARL");
        // An ESR of 30 without its request flag: the cell shows blank, and the save must leave 30
        // in place instead of writing that blank over it.
        addHaem(1, {{"ESR", "30"}, {"cMonospot", 1}});
        addHaem(2, {{"cESR", 1}, {"cRetics", 1}, {"cMonospot", 1}});
        // The last argument stores sample 3 as validated, for the refused click further down.
        addHaem(3, {{"cESR", 1}}, 1);
        auto& f = tst_manualhaemscreens::openOnDay<qv::frmAsot>();
        f.optView[0]->click();
        // The heading row and three samples make four rows; the validated sample is listed in this
        // view too.
        QCOMPARE(f.grdHaem->rows(), 4);
        QCOMPARE(f.grdHaem->textMatrix(1, 3), QString()); // stored but not requested
        // A monospot requested and without a result shows as X.
        QCOMPARE(f.grdHaem->textMatrix(1, 5), QStringLiteral("X"));

        qv::BoxHook::push("POS");
        f.grdHaem->clickCell(2, 5);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Incorrect Result. Resullt either P,N or I"));
        // The refused text does not reach the grid; the cell is left empty.
        QCOMPARE(f.grdHaem->textMatrix(2, 5), QString());
        qv::BoxHook::push("p");
        f.grdHaem->clickCell(2, 5);
        // The last box is the prompt itself, so no complaint followed the answer. A lower case p
        // is accepted and shown as P.
        QCOMPARE(qv::BoxHook::shown()[qv::BoxHook::shown().size() - 1].text, QStringLiteral("Enter IM for \nBOB"));
        QCOMPARE(f.grdHaem->textMatrix(2, 5), QStringLiteral("P"));
        qv::BoxHook::push("abc");
        f.grdHaem->clickCell(2, 3);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Result must be numeric!"));
        qv::BoxHook::push("12");
        f.grdHaem->clickCell(2, 3);
        qv::BoxHook::push("1.2");
        f.grdHaem->clickCell(2, 4);
        // Counted before the click on the validated sample, to show that only the refusal appears.
        // An input prompt ahead of it would make the difference two.
        const int boxes = int(qv::BoxHook::shown().size());
        f.grdHaem->clickCell(3, 3);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Result Valid. Can not be changed!"));
        QCOMPARE(int(qv::BoxHook::shown().size()), boxes + 1);

        f.cmdSave->click();
        // A save with nothing refused takes the screen away; either unloaded or merely hidden will
        // do.
        QVERIFY(!qv::Screen::isLoaded<qv::frmAsot>() || !f.isVisible());
        QCOMPARE(haem(1, "ESR"), QStringLiteral("30"));
        QCOMPARE(haem(1, "MonoSpot"), QString());
        QCOMPARE(haem(2, "ESR"), QStringLiteral("12"));
        QCOMPARE(haem(2, "RetA"), QStringLiteral("1.2"));
        QCOMPARE(haem(2, "MonoSpot"), QStringLiteral("P"));
        // Three cells typed for sample 2 leave one archive row, and the untouched samples 1 and 3
        // leave none.
        QCOMPARE(count("SELECT COUNT(*) FROM ArcHaemResults"), 1);
    }

    // What the column cannot hold is refused as it is typed; a sample
    // validated at another workstation while the list was open is named, the
    // screen stays open and shows what is stored.
    void whatCannotBeSavedIsSaidAndTheScreenStays()
    {
        addSample(1, "ANNE");
        addSample(2, "BOB");
        addHaem(1, {{"cRetics", 1}});
        addHaem(2, {{"cESR", 1}});
        auto& f = tst_manualhaemscreens::openOnDay<qv::frmAsot>();
        f.optView[0]->click();
        // 0.0856 has six characters, one more than the column holds. The 0.085 entered next has
        // five and is taken.
        qv::BoxHook::push("0.0856");
        f.grdHaem->clickCell(1, 4);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Retic holds at most 5 characters: 0.0856 was not entered."));
        QCOMPARE(f.grdHaem->textMatrix(1, 4), QString());
        qv::BoxHook::push("0.085");
        f.grdHaem->clickCell(1, 4);
        qv::BoxHook::push("12");
        f.grdHaem->clickCell(2, 3);
        // Runs after the list was read and the 12 typed, so the screen still believes sample 2 is
        // open when Save is clicked.
        db::exec(0, "UPDATE HaemResults SET Valid = 1, ESR = '7' WHERE SampleID = 2"); // another workstation
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("These samples were not saved:\n2: validated at another workstation after the list was read"));
        QVERIFY(qv::Screen::isLoaded<qv::frmAsot>() && f.isVisible());
        // One refused sample does not hold back the others: sample 1 is stored although sample 2
        // is not.
        QCOMPARE(haem(1, "RetA"), QStringLiteral("0.085"));
        QCOMPARE(haem(2, "ESR"), QStringLiteral("7"));
        // The typed 12 gives way to the stored 7, since a validated result can no longer be
        // overwritten from here.
        QCOMPARE(f.grdHaem->textMatrix(2, 3), QStringLiteral("7"));
    }

    // A save writes only the cells typed, each over the value listed: a
    // result another workstation stored meanwhile in another cell stays, the
    // same cell changed there refuses the save with the typing kept (the
    // other cells then show what is stored, and a second Save writes
    // knowingly), and a sample validated there keeps its results.
    void aSaveWritesOnlyTypedCellsOverWhatWasListed_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run on sample 1 by another workstation
        QTest::addColumn<QString>("stored");    // 1's ESR|RetA after Save
        QTest::addColumn<QString>("said");
        QTest::addColumn<qint64>("archived");
        QTest::addColumn<int>("view");          // 0 all, 1 incomplete
        // With no update from elsewhere the 12 replaces the listed 10. RetA was never filled, so
        // nothing follows the bar, and the one row written gives one archive row.
        QTest::newRow("typed cell written, untouched row not") << QString() << "12|" << QString() << qint64(1) << 0;
        // Only RetA changes elsewhere and only ESR was typed, so the two do not collide: 12 is
        // written and 0.5 survives beside it.
        QTest::newRow("another cell changed elsewhere kept")
            << "UPDATE HaemResults SET RetA = '0.5' WHERE SampleID = ?" << "12|0.5" << QString() << qint64(1) << 0;
        QTest::newRow("the same cell changed elsewhere refused, typing kept")
            << "UPDATE HaemResults SET ESR = '15', RetA = '0.5' WHERE SampleID = ?" << "15|0.5"
            << "The haematology results of sample 1 were changed at another workstation after you opened it (ESR). "
               "Nothing was saved; your entries are still on the screen."
            << qint64(0) << 0;
        // The update fills both requested tests, so sample 1 is complete and drops out of view 1
        // when the list is read again. The typed ESR has no row left to stand in, which is why the
        // message names it.
        QTest::newRow("the same cell changed elsewhere, the sample no longer incomplete: its typing named as gone")
            << "UPDATE HaemResults SET ESR = '15', RetA = '0.5' WHERE SampleID = ?" << "15|0.5"
            << "The haematology results of sample 1 were changed at another workstation after you opened it (ESR). "
               "Nothing was saved; the list now shows the results as stored, and what you typed for 1 ESR is no "
               "longer on it; your other entries are still on the screen."
            << qint64(0) << 1;
        // Validation refuses the whole row even though its ESR is still the 10 that was listed, so
        // nothing is written or archived.
        QTest::newRow("row validated elsewhere")
            << "UPDATE HaemResults SET Valid = 1 WHERE SampleID = ?" << "10|"
            << "These samples were not saved:\n1: validated at another workstation after the list was read"
            << qint64(0) << 0;
    }
    void aSaveWritesOnlyTypedCellsOverWhatWasListed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        QFETCH(qint64, archived);
        addSample(1, "ANNE");
        addSample(2, "BOB");
        addHaem(1, {{"cESR", 1}, {"cRetics", 1}, {"ESR", "10"}});
        addHaem(2, {{"cESR", 1}, {"ESR", "20"}});
        QFETCH(int, view);
        auto& f = tst_manualhaemscreens::openOnDay<qv::frmAsot>();
        f.optView[size_t(view)]->click();
        qv::BoxHook::push("12");
        f.grdHaem->clickCell(1, 3);
        QCOMPARE(f.grdHaem->textMatrix(1, 3), QStringLiteral("12"));
        if (!elsewhere.isEmpty()) {
            // The update goes through a connection of its own, as from another workstation, and
            // only after the cell was typed, so the list on screen is out of date when Save is
            // clicked.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {1});
        }
        // Drops the input prompt of the typing, so that an empty list of boxes after Save means
        // nothing was said.
        qv::BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(haem(1, "ESR").trimmed() + "|" + haem(1, "RetA").trimmed(), stored);
        // Sample 2 was listed with 20 and never typed into, so no case may change it.
        QCOMPARE(haem(2, "ESR"), QStringLiteral("20"));
        QCOMPARE(count("SELECT COUNT(*) FROM ArcHaemResults"), archived);
        QCOMPARE(qv::BoxHook::shown().isEmpty() ? QString() : qv::BoxHook::last().text, said);
        // Only the refusal for a changed cell in the full list keeps the row with its typing; in
        // view 1 the row has gone, and a validated row shows its stored values.
        if (said.startsWith("The haematology") && view == 0) {
            QCOMPARE(f.grdHaem->textMatrix(1, 3), QStringLiteral("12"));
            QCOMPARE(f.grdHaem->textMatrix(1, 4), QStringLiteral("0.5"));
            // The refusal has read the row again, so this Save is measured against 15, finds it
            // unchanged and writes the 12.
            f.cmdSave->click();
            QCOMPARE(haem(1, "ESR"), QStringLiteral("12"));
        }
    }

    // After a refusal the list keeps only the cells typed to another value: a
    // cell entered again at the value listed shows what another workstation
    // stored since, and the knowing second Save leaves that value alone.
    void aRefusalKeepsOnlyTheCellsTypedToAnotherValue()
    {
        addSample(1, "ANNE");
        addHaem(1, {{"cESR", 1}, {"cRetics", 1}, {"ESR", "10"}, {"RetA", "0.3"}});
        auto& f = tst_manualhaemscreens::openOnDay<qv::frmAsot>();
        f.optView[0]->click();
        qv::BoxHook::push("12");
        f.grdHaem->clickCell(1, 3);
        // 0.3 is typed over a listed 0.3, so this cell holds no change of its own, while 12 over
        // 10 does. The refusal below must tell the two apart.
        qv::BoxHook::push("0.3");
        f.grdHaem->clickCell(1, 4);
        {
            // Lives only in this block, so the second connection is gone before Save is clicked.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, "UPDATE HaemResults SET ESR = '15', RetA = '0.5' WHERE SampleID = 1");
        }
        qv::BoxHook::reset();
        f.cmdSave->click();
        QVERIFY(qv::BoxHook::last().text.startsWith("The haematology results of sample 1 were changed"));
        QCOMPARE(f.grdHaem->textMatrix(1, 3), QStringLiteral("12"));
        QCOMPARE(f.grdHaem->textMatrix(1, 4), QStringLiteral("0.5"));
        // Writes the ESR alone. Had the retyped 0.3 counted as an entry, it would now overwrite
        // the 0.5 from the other workstation.
        f.cmdSave->click();
        QCOMPARE(haem(1, "ESR").trimmed() + "|" + haem(1, "RetA").trimmed(), QStringLiteral("12|0.5"));
    }

    // Typing goes into the entry box and from there into the chosen cell, key by key. Print then
    // stores, validates and queues in one step, without Save being clicked first.
    void immunologyEntryStoresAndQueues()
    {
        // MONO has print priority 1 and RF 2; they take columns 6 and 7 in that order, headed by
        // their short names.
        db::exec(0, "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, Units, PrintPriority, Haem, InUse) "
                    "VALUES ('MONO', 'IM', 'Monospot', '', 1, 1, 1), ('RF', 'RF', 'Rheumatoid', 'IU/mL', 2, 1, 1)");
        addSample(1, "ANNE");
        db::exec(0, "INSERT INTO ImmRequests (SampleID, Code) VALUES (1, 'MONO'), (1, 'RF')");
        auto& f = tst_manualhaemscreens::openOnDay<qv::frmHaemImm>();
        QCOMPARE(f.grdHaem->textMatrix(0, 6), QStringLiteral("IM"));
        QCOMPARE(f.grdHaem->textMatrix(0, 7), QStringLiteral("RF"));
        // Yellow marks a cell whose test was requested for the sample.
        QCOMPARE(f.grdHaem->cellBackColor(1, 6), QColor(255, 255, 0));
        QVERIFY(!f.cmdSave->isEnabled());
        // With no result cell chosen the input takes no typing: it would go nowhere.
        QVERIFY(!f.txtInput->isEnabled());

        f.grdHaem->clickCell(1, 6);
        QVERIFY(f.txtInput->isEnabled());
        // In the monospot column the single key P is spelled out as Positive, in the box and in
        // the cell alike.
        QTest::keyClick(f.txtInput, Qt::Key_P, Qt::NoModifier);
        QCOMPARE(f.txtInput->text(), QStringLiteral("Positive"));
        QCOMPARE(f.grdHaem->textMatrix(1, 6), QStringLiteral("Positive"));
        QVERIFY(f.cmdSave->isEnabled());
        f.grdHaem->clickCell(1, 7);
        // The rheumatoid column takes the keys as they are typed. Backspace then shortens the cell
        // along with the box, so 1 is the result to be stored.
        QTest::keyClicks(f.txtInput, "12");
        QCOMPARE(f.grdHaem->textMatrix(1, 7), QStringLiteral("12"));
        QTest::keyClick(f.txtInput, Qt::Key_Backspace);
        QCOMPARE(f.grdHaem->textMatrix(1, 7), QStringLiteral("1"));

        f.cmdPrint->click();
        QCOMPARE(count("SELECT COUNT(*) FROM ImmResults WHERE Valid = 1"), 2);
        // The units come from the test definition; nobody typed them.
        QCOMPARE(count("SELECT COUNT(*) FROM ImmResults WHERE Code = 'RF' AND Result = '1' AND Units = 'IU/mL'"), 1);
        // The stored results use up their requests, which is why the refilled list below is empty.
        QCOMPARE(count("SELECT COUNT(*) FROM ImmRequests"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM PrintPending WHERE Department = 'J' AND SampleID = 1"), 1);
        QVERIFY(!f.cmdSave->isEnabled());
        QCOMPARE(f.grdHaem->textMatrix(1, 0), QString()); // refilled: nothing left requested
    }

    // Results typed and not saved: another view or Exit asks first; kept,
    // they stay on show with the grid's own view and can still be saved.
    // The immunology grid asks through the screen's guard (Yes saves, No
    // drops, Cancel stays).
    // A cell typed as it showed holds nothing to save: Exit asks nothing;
    // another value typed is asked about.
    void asotExitAsksOnlyWhenACellDiffers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        // The ESR is stored as 12, so 12 is the value that changes nothing and 13 the one that
        // does.
        QTest::newRow("typed as shown") << "12" << false;
        QTest::newRow("another value") << "13" << true;
    }
    void asotExitAsksOnlyWhenACellDiffers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        addSample(1, "ANNE");
        addHaem(1, {{"cESR", 1}, {"ESR", "12"}});
        auto& f = tst_manualhaemscreens::openOnDay<qv::frmAsot>();
        f.optView[0]->click();
        QCOMPARE(f.grdHaem->textMatrix(1, 3), QStringLiteral("12"));
        qv::BoxHook::push(typed);
        f.grdHaem->clickCell(1, 3);
        QCOMPARE(f.grdHaem->textMatrix(1, 3), typed);
        const qsizetype shown = qv::BoxHook::shown().size();
        // Pushed in both cases. Where no question is due it stays unused, and the count of boxes
        // shows that none came.
        qv::BoxHook::push(qv::vbNo);
        f.cmdCancel->click();
        QCOMPARE(qv::BoxHook::shown().size(), shown + (asked ? 1 : 0));
        // No refuses to discard, so the screen stays when it asked; when nothing differed it
        // closes at once.
        QCOMPARE(qv::Screen::isLoaded<qv::frmAsot>(), asked);
        if (asked) {
            qv::BoxHook::push(qv::vbYes);
            f.cmdCancel->click();
            QVERIFY(!qv::Screen::isLoaded<qv::frmAsot>());
        }
        // Holds in both cases: 12 typed over 12 changes nothing, and the 13 was discarded with
        // Yes.
        QCOMPARE(count("SELECT COUNT(*) FROM HaemResults WHERE ESR = '12'"), 1);
    }

    void typedResultsAreNotDroppedUnasked_data()
    {
        QTest::addColumn<bool>("immunology");
        QTest::addColumn<bool>("byExit");
        QTest::addColumn<bool>("dayByKeys");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("outcome"); // "kept", "discarded" or "saved"
        // The two screens ask opposite questions. frmAsot asks whether to discard, so No keeps and
        // Yes drops; frmHaemImm asks whether to save, so Cancel keeps and No drops.
        for (const bool imm : {false, true}) {
            const QString screen = imm ? QStringLiteral("frmHaemImm: ") : QStringLiteral("frmAsot: ");
            const int keep = imm ? int(qv::vbCancel) : int(qv::vbNo);
            const int discard = imm ? int(qv::vbNo) : int(qv::vbYes);
            QTest::newRow(qPrintable(screen + "another view, kept")) << imm << false << false << keep << "kept";
            QTest::newRow(qPrintable(screen + "another view, discarded")) << imm << false << false << discard << "discarded";
            QTest::newRow(qPrintable(screen + "another day stepped with the keys, kept"))
                << imm << false << true << keep << "kept";
            QTest::newRow(qPrintable(screen + "another day stepped with the keys, discarded"))
                << imm << false << true << discard << "discarded";
            QTest::newRow(qPrintable(screen + "Exit, kept")) << imm << true << false << keep << "kept";
            QTest::newRow(qPrintable(screen + "Exit, discarded")) << imm << true << false << discard << "discarded";
            // Only the immunology question can save by its answer, so it gets two more rows: six
            // for frmAsot and eight for frmHaemImm.
            if (imm) {
                QTest::newRow(qPrintable(screen + "another view, saved")) << imm << false << false << int(qv::vbYes) << "saved";
                QTest::newRow(qPrintable(screen + "Exit, saved")) << imm << true << false << int(qv::vbYes) << "saved";
            }
        }
    }
    void typedResultsAreNotDroppedUnasked()
    {
        QFETCH(bool, immunology);
        QFETCH(bool, byExit);
        QFETCH(bool, dayByKeys);
        QFETCH(int, answer);
        QFETCH(QString, outcome);
        addSample(1, "ANNE");
        addHaem(1, {{"cESR", 1}});
        db::exec(0, "INSERT INTO ImmTestDefinitions (Code, ShortName, LongName, Units, PrintPriority, Haem, InUse) "
                    "VALUES ('RF', 'RF', 'Rheumatoid', 'IU/mL', 1, 1, 1)");
        db::exec(0, "INSERT INTO ImmRequests (SampleID, Code) VALUES (1, 'RF')");
        auto loaded = [immunology] {
            return immunology ? qv::Screen::isLoaded<qv::frmHaemImm>() : qv::Screen::isLoaded<qv::frmAsot>();
        };
        // Both screens are reduced to the same few controls, so the checks below are written once.
        // The pointers belong to the screen and are good only while it is loaded.
        qv::FlexGrid* grid = nullptr;
        std::array<QRadioButton*, 3> views{};
        QPushButton* save = nullptr;
        QPushButton* exit = nullptr;
        QDateEdit* day = nullptr;
        int cell = 0;
        if (immunology) {
            auto& f = tst_manualhaemscreens::openOnDay<qv::frmHaemImm>();
            // The result cell has to be chosen first; until then the entry box is disabled and the
            // keys would be lost.
            f.grdHaem->clickCell(1, 6);
            QTest::keyClicks(f.txtInput, "12");
            grid = f.grdHaem, views = f.optView, save = f.cmdSave, exit = f.cmdCancel, day = f.dtDate, cell = 6;
        } else {
            auto& f = tst_manualhaemscreens::openOnDay<qv::frmAsot>();
            qv::BoxHook::push("12");
            f.grdHaem->clickCell(1, 3);
            grid = f.grdHaem, views = f.optView, save = f.cmdSave, exit = f.cmdCancel, day = f.dtDate, cell = 3;
        }
        QCOMPARE(grid->textMatrix(1, cell), QStringLiteral("12"));
        // The screens open in view 1, so the click on view 0 below is a real change, and a kept
        // list must be back on view 1.
        QVERIFY(views[1]->isChecked());

        const qsizetype shown = qv::BoxHook::shown().size();
        qv::BoxHook::push(answer);
        if (dayByKeys) {
            day->setFocus();
            // Focus may arrive only once events have run, so the test waits for it before sending
            // the key.
            QTRY_VERIFY(day->hasFocus());
            // With the day section selected, Down steps the date back by one day.
            day->setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClick(day, Qt::Key_Down);
        } else {
            (byExit ? exit : static_cast<QAbstractButton*>(views[0]))->click();
        }
        // Asked once: the day put back on a No is not taken for another choice.
        QCOMPARE(qv::BoxHook::shown().size(), shown + 1);
        QCOMPARE(qv::BoxHook::last().text, immunology
                                               ? QStringLiteral("Haematology immunology results have changed. Save?")
                                               : QStringLiteral("The results typed have not been saved. Discard them?"));
        const QString stored = immunology ? QStringLiteral("SELECT COUNT(*) FROM ImmResults WHERE Result = '12'")
                                          : QStringLiteral("SELECT COUNT(*) FROM HaemResults WHERE ESR = '12'");
        if (outcome == QLatin1String("saved")) {
            // Exit unloads the screen once the typing is dealt with, while another view or day
            // leaves it open.
            QCOMPARE(loaded(), !byExit);
            QCOMPARE(count(stored), 1);
            return;
        }
        if (outcome == QLatin1String("discarded")) {
            QCOMPARE(loaded(), !byExit);
            // After Exit the grid has gone with its screen, so it may be read only when the screen
            // stayed open.
            if (!byExit)
                QVERIFY(grid->textMatrix(1, cell) != QStringLiteral("12"));
            QCOMPARE(count(stored), 0);
            return;
        }
        // Kept means nothing moved: same cell, same view, same date. The Save that follows shows
        // the typing is still known as unsaved, not merely still displayed.
        QVERIFY(loaded());
        QCOMPARE(grid->textMatrix(1, cell), QStringLiteral("12"));
        QVERIFY(views[1]->isChecked());
        QCOMPARE(day->date(), Day);
        save->click();
        QCOMPARE(count(stored), 1);
    }
};

QV_TEST(TestManualHaemScreens)
#include "tst_manualhaemscreens.moc"
