// The microbiology orders screen: tick rules, urine or faecal orders, and the
// analyser panels.
#include "MicroFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "micro/screens/frmMicroOrders.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>

using namespace microtest;

namespace tst_frmmicroordersFile {

// The number goes in before show and activate, so the sample is on screen when this returns. Tests
// type the short number and look in the tables for that number plus 10000000: "2" typed is
// SampleID 10000002.
void open(qv::frmMicroOrders& f, const QString& typed)
{
    f.txtSampleID->setText(typed);
    f.show();
    f.activate();
}

// The tests here call this before open, so the panel is already in the table when the screen first
// fills its grid.
void addPanel(const QString& hospital, const QString& name)
{
    db::insert(qvtest::conn(), QStringLiteral("MicroPanels"),
               {{QStringLiteral("Hospital"), hospital}, {QStringLiteral("PanelName"), name}});
}

// Finds a panel by name and hospital together, because one name can be listed under two hospitals.
// Row 0 is the heading, so the search starts at 1. The result is -1 when nothing matches, and
// callers hand it straight to the screen, so the panel has to be added beforehand.
int panelRow(const qv::frmMicroOrders& f, const QString& name, const QString& hospital)
{
    for (int r = 1; r < f.GrdMicroPanel->rows(); ++r)
        if (f.GrdMicroPanel->textMatrix(r, 1) == name && f.GrdMicroPanel->textMatrix(r, 0) == hospital)
            return r;
    return -1;
}

class TestFrmMicroOrders : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so neither
    // stored rows nor box texts and answers left over from one row reach the next.
    void init()
    {
        reset();
        qv::BoxHook::reset();
    }

    void tickRules()
    {
        qv::frmMicroOrders f;
        open(f, QStringLiteral("1"));
        // One click on box 0 ticks boxes 1 to 4 along with it, while chkKCandS stays clear.
        f.chkFaecal[0]->click();
        for (int i = 1; i <= 4; ++i)
            QVERIFY(f.chkFaecal[size_t(i)]->isChecked());
        QVERIFY(!f.chkKCandS->isChecked());
        // chkKCandS is looked at only after both clicks, so the test does not settle what box 5
        // alone would do to it.
        f.chkFaecal[5]->click();
        f.chkFaecal[6]->click();
        QVERIFY(f.chkKCandS->isChecked());
    }

    // Urine and faecal boxes together: a urine order only.
    void urineWinsOverFaeces()
    {
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("PatName"), QStringLiteral("Ann Smith")},
                    {QStringLiteral("Sex"), QStringLiteral("f")}});
        qv::frmMicroOrders f;
        open(f, QStringLiteral("2"));
        QCOMPARE(f.txtName->text(), QStringLiteral("Ann Smith"));
        // Stored as a small "f", shown as the full word: the screen turns the code into text
        // without regard to its case.
        QCOMPARE(f.txtSex->text(), QStringLiteral("Female"));
        f.chkUrine[1]->click();
        f.chkFaecal[12]->click();
        // The answer has to wait in the hook before the save starts, because the message comes up
        // inside cmdSave_Click and the test gets no chance to answer it there.
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave_Click();
        // The faecal ticks not ordered are not passed over in silence.
        QCOMPARE(qv::BoxHook::texts().last(),
                 QStringLiteral("Only the urine tests were ordered: a sample takes urine or faecal tests, not both."));
        // Box 1 of chkUrine is the Pregnancy column. The order also makes a row in Urine, while
        // both faecal tables must stay empty although a faecal box was ticked too.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE SampleID = 10000002 AND Pregnancy = 1"), {}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Faeces"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine WHERE SampleID = 10000002"), {}), 1);
        // No urine type chosen: empty site details.
        const db::Row site = row(QStringLiteral("SELECT Site, SiteDetails FROM MicroSiteDetails WHERE SampleID = ?"),
                                 {10000002LL});
        QCOMPARE(site["Site"].toString(), QStringLiteral("Urine"));
        QCOMPARE(site["SiteDetails"].toString(), QString());
        // With the order stored there is nothing left to save, so the button goes off again.
        QVERIFY(!f.cmdSave->isEnabled());
    }

    void faecalOrder()
    {
        qv::frmMicroOrders f;
        open(f, QStringLiteral("3"));
        // Box 10 of chkFaecal is the OP column; the data rows further down rely on the same
        // numbering.
        f.chkFaecal[10]->click();
        f.cmdSave_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests WHERE SampleID = 10000003 AND OP = 1"), {}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Faeces WHERE SampleID = 10000003"), {}), 1);
        // No site was stored for this sample, so the order itself writes one that fits its kind.
        QCOMPARE(row(QStringLiteral("SELECT Site FROM MicroSiteDetails WHERE SampleID = ?"), {10000003LL})["Site"]
                     .toString(),
                 QStringLiteral("Faeces"));
    }

    // Takes one sample through ordering, unticking and saving again with two requests that differ
    // in Programmed: UC has it at 1 and is beyond recall, UA is saved with 0 and can still be
    // withdrawn.
    void panels()
    {
        addPanel(QStringLiteral("Pellbrook"), QStringLiteral("UA"));
        addPanel(QStringLiteral("Velmoor"), QStringLiteral("UA"));
        addPanel(QStringLiteral("Pellbrook"), QStringLiteral("UC"));
        // UC is already taken by the interface.
        db::insert(qvtest::conn(), QStringLiteral("MicRequests"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("Code"), QStringLiteral("UC")},
                    {QStringLiteral("SampleType"), QStringLiteral("U")}, {QStringLiteral("Programmed"), 1}});
        qv::frmMicroOrders f;
        open(f, QStringLiteral("4"));
        QCOMPARE(f.GrdMicroPanel->rows(), 4); // UA twice, UC
        // The stored request names no hospital, yet the panel row shows it: a request is matched
        // to its row by the code.
        const int uc = panelRow(f, QStringLiteral("UC"), QStringLiteral("Pellbrook"));
        QVERIFY(f.panelTicked(uc));
        // Of the two UA rows the Velmoor one is clicked, and the hospital of that row must be the
        // one stored with the request.
        f.GrdMicroPanel_Click(panelRow(f, QStringLiteral("UA"), QStringLiteral("Velmoor")));
        f.cmdSave_Click();
        // The UC request from the start and the new UA. A count of 3 would mean that UC, ticked
        // since loading, had been ordered again.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicRequests WHERE SampleID = 10000004"), {}), 2);
        const db::Row ua = row(QStringLiteral("SELECT * FROM MicRequests WHERE SampleID = 10000004 AND Code = 'UA'"), {});
        QCOMPARE(ua["Hospital"].toString(), QStringLiteral("Velmoor"));
        QCOMPARE(ua["AnalyserID"].toString(), QStringLiteral("abc"));
        QCOMPARE(ua["OrderControl"].toString(), QStringLiteral("NW"));
        QCOMPARE(ua["Programmed"].toInt(), 0);

        // Unticking everything: the untaken request goes, the taken one stays ticked.
        f.LoadMicroPanel();
        // The request was stored for Velmoor, but after the reload the click goes to the Pellbrook
        // row. The count can fall to 1 only if that click takes a tick off, so the reloaded
        // request shows on the Pellbrook row, whatever hospital it was stored with.
        f.GrdMicroPanel_Click(panelRow(f, QStringLiteral("UA"), QStringLiteral("Pellbrook")));
        f.GrdMicroPanel_Click(panelRow(f, QStringLiteral("UC"), QStringLiteral("Pellbrook")));
        f.cmdSave_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicRequests WHERE SampleID = 10000004"), {}), 1);
        // The save left UC stored although it was unticked; loading the grid again has to bring
        // its tick back.
        f.LoadMicroPanel();
        QVERIFY(f.panelTicked(panelRow(f, QStringLiteral("UC"), QStringLiteral("Pellbrook"))));
        // Saved again with it ticked: not ordered a second time.
        f.GrdMicroPanel_Click(1);
        // The second click on row 1 undoes the first, so the save below runs with no panel newly
        // chosen and UC still ticked.
        f.GrdMicroPanel_Click(1);
        f.cmdSave_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicRequests WHERE SampleID = 10000004 AND Code = 'UC'"), {}),
                 1);
    }

    // A panel listed under no hospital and under one: the row without a
    // hospital comes first and shows the request, on both engines.
    void aPanelWithoutHospitalIsListedFirst()
    {
        // The hospital is stored as NULL here, not as an empty text; the grid must show such a row
        // with a blank first cell.
        db::insert(qvtest::conn(), QStringLiteral("MicroPanels"),
                   {{QStringLiteral("Hospital"), db::nullText()}, {QStringLiteral("PanelName"), QStringLiteral("UA")}});
        addPanel(QStringLiteral("Pellbrook"), QStringLiteral("UA"));
        db::insert(qvtest::conn(), QStringLiteral("MicRequests"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("Code"), QStringLiteral("UA")},
                    {QStringLiteral("SampleType"), QStringLiteral("U")}, {QStringLiteral("Programmed"), 0}});
        qv::frmMicroOrders f;
        open(f, QStringLiteral("4"));
        QCOMPARE(f.GrdMicroPanel->rows(), 3);
        QCOMPARE(f.GrdMicroPanel->textMatrix(1, 0), QString());
        // Both rows carry the code UA and so both fit the request, but just one of them may show
        // it. Two ticks would make one order look like two.
        QVERIFY(f.panelTicked(1) && !f.panelTicked(2));
    }

    // An order of one kind does not change the stored site of a sample of
    // another kind (its tabs and report follow the site).
    void orderKeepsASiteOfAnotherKind_data()
    {
        // An empty site means that no site row is stored at all. The column urine picks the kind
        // of test ordered, and saved tells whether the order may go through.
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("urine");
        QTest::addColumn<bool>("saved");
        QTest::newRow("urine tests on a sputum sample") << QStringLiteral("Sputum") << true << false;
        QTest::newRow("faecal tests on a urine sample") << QStringLiteral("Urine") << false << false;
        // The small first letter is deliberate in effect: the stored site has to match the kind of
        // order without regard to case.
        QTest::newRow("urine tests on a urine sample") << QStringLiteral("urine") << true << true;
        // The site need not be the bare word "Faeces": a longer text that begins with it still
        // takes a faecal order.
        QTest::newRow("faecal tests on a faeces swab") << QStringLiteral("Faeces swab") << false << true;
        QTest::newRow("urine tests on a sample without site") << QString() << true << true;
    }
    void orderKeepsASiteOfAnotherKind()
    {
        QFETCH(QString, site);
        QFETCH(bool, urine);
        QFETCH(bool, saved);
        if (!site.isEmpty())
            addSiteDetails(10000005, site, QStringLiteral("Expectorated"));
        qv::frmMicroOrders f;
        open(f, QStringLiteral("5"));
        if (urine)
            f.chkUrine[0]->click();
        else
            f.chkFaecal[10]->click();
        // Queued for each row, though only a refused order is sure to need it. An answer not used
        // is dropped by init before the next row.
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave_Click();
        // Only one kind is ticked per row, so the sum over both tables is 1 when the order went
        // through and 0 when it was refused, whichever kind it was.
        const qint64 orders = count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE SampleID = 10000005"), {}) +
                              count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests WHERE SampleID = 10000005"), {});
        QCOMPARE(orders, saved ? 1 : 0);
        QCOMPARE(f.cmdSave->isEnabled(), !saved);
        if (!saved) {
            QVERIFY(qv::BoxHook::texts().last().startsWith(QStringLiteral("This sample's site is ")));
            // A refused order leaves the site as it was, down to the text.
            QCOMPARE(row(QStringLiteral("SELECT Site FROM MicroSiteDetails WHERE SampleID = ?"), {10000005LL})["Site"]
                         .toString(),
                     site);
        }
    }

    // Ticks not saved are asked about before another number loads, with the
    // screen's one question: Yes gives them up and the other number loads,
    // No stays on the number they were made for with the ticks; neither
    // writes. A panel ticked counts as a tick.
    void unsavedTicksBeforeAnotherNumber_data()
    {
        // The column up chooses the arrow, panel chooses between a panel row and a urine box as
        // the unsaved tick, and answer is the button pressed in the question.
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<int>("answer");
        QTest::newRow("up arrow, given up") << true << false << int(qv::vbYes);
        QTest::newRow("up arrow, stayed") << true << false << int(qv::vbNo);
        QTest::newRow("down arrow, given up") << false << false << int(qv::vbYes);
        QTest::newRow("down arrow, stayed") << false << false << int(qv::vbNo);
        QTest::newRow("a panel, given up") << true << true << int(qv::vbYes);
        QTest::newRow("a panel, stayed") << true << true << int(qv::vbNo);
    }
    void unsavedTicksBeforeAnotherNumber()
    {
        QFETCH(bool, up);
        QFETCH(bool, panel);
        QFETCH(int, answer);
        if (panel)
            addPanel(QStringLiteral("Pellbrook"), QStringLiteral("UA"));
        qv::frmMicroOrders f;
        open(f, QStringLiteral("5"));
        if (panel) {
            f.GrdMicroPanel_Click(panelRow(f, QStringLiteral("UA"), QStringLiteral("Pellbrook")));
        } else {
            f.chkUrine[1]->click();
        }
        QVERIFY(f.changed());
        qv::BoxHook::push(long(answer));
        (up ? f.UpDown1_up : f.UpDown1_down)->click();
        // The whole list is compared, so a second question or another message would fail the test
        // as well.
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Cancel without Saving?")}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests"), {}), qint64(0));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicRequests"), {}), qint64(0));
        if (answer == qv::vbYes) {
            // From 5 the up arrow leads to 6 and the down arrow to 4. After Yes the new sample
            // must start without the old tick and count as unchanged.
            QCOMPARE(f.txtSampleID->text(), up ? QStringLiteral("6") : QStringLiteral("4"));
            QVERIFY(!f.chkUrine[1]->isChecked());
            QVERIFY(!f.changed());
        } else {
            QCOMPARE(f.txtSampleID->text(), QStringLiteral("5"));
            QVERIFY(f.changed());
            // In the panel rows the urine box was not ticked in the first place, so it must be
            // clear; there changed() alone speaks for the panel tick that was kept.
            QCOMPARE(f.chkUrine[1]->isChecked(), !panel);
        }
    }

    // Exit, Escape and the close box ask the screen's one question once about
    // ticks not saved: No stays with the ticks, Yes leaves; neither writes.
    void everyRoadOutAsksOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        // Three ways out times two answers make six rows, each named after both, as in "Escape,
        // stayed".
        for (const QString& road : {QStringLiteral("Exit"), QStringLiteral("Escape"), QStringLiteral("close box")}) {
            QTest::newRow(qPrintable(road + QStringLiteral(", stayed"))) << road << int(qv::vbNo);
            QTest::newRow(qPrintable(road + QStringLiteral(", given up"))) << road << int(qv::vbYes);
        }
    }
    void everyRoadOutAsksOnce()
    {
        QFETCH(QString, road);
        QFETCH(int, answer);
        qv::frmMicroOrders f;
        open(f, QStringLiteral("5"));
        f.chkFaecal[9]->click();
        // Emptied after the tick, so that the list compared below holds only what the way out
        // itself asked.
        qv::BoxHook::reset();
        qv::BoxHook::push(long(answer));
        // Exit is pressed through its button, Escape is sent to the form as a key, and the close
        // box is a plain close(). The three enter the screen at different points and must still
        // end in the same single question.
        if (road == QLatin1String("Exit"))
            f.cmdCancel->click();
        else if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else
            f.close();
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Cancel without Saving?")}));
        // After No the form has to be still loaded, otherwise the ticks checked next would belong
        // to a screen that is gone.
        QCOMPARE(f.isUnloaded(), answer == qv::vbYes);
        if (answer == qv::vbNo)
            QVERIFY(f.chkFaecal[9]->isChecked() && f.changed());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests"), {}), qint64(0));
    }

    // The close box asks about ticks not saved as Exit does: No stays, Yes
    // leaves without a write. Opened and closed unchanged, nothing is asked.
    void closeBoxAsksAboutUnsavedTicks_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("a tick not saved") << true;
        QTest::newRow("nothing changed") << false;
    }
    void closeBoxAsksAboutUnsavedTicks()
    {
        QFETCH(bool, ticked);
        qv::frmMicroOrders f;
        open(f, QStringLiteral("5"));
        if (ticked)
            f.chkUrine[1]->click();
        // No is queued for both rows. With nothing changed the screen must close without taking
        // it, which the empty list of texts confirms.
        qv::BoxHook::push(qv::vbNo);
        f.close();
        QCOMPARE(f.isUnloaded(), !ticked);
        if (!ticked) {
            QVERIFY(qv::BoxHook::texts().isEmpty());
            return;
        }
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Cancel without Saving?")}));
        QVERIFY(f.chkUrine[1]->isChecked());
        // The refused close leaves the same form usable: closing it again asks again, and this
        // time Yes lets it go.
        qv::BoxHook::push(qv::vbYes);
        f.close();
        QVERIFY(f.isUnloaded());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests"), {}), qint64(0));
    }

    // A save that fails says so and keeps the ticks and Save.
    void aFailedSaveSaysSo()
    {
        qv::frmMicroOrders f;
        open(f, QStringLiteral("7"));
        f.chkUrine[1]->click();
        {
            // Inserts into UrineRequests fail only while this object lives. The block ends before
            // the second save, which therefore meets a working table.
            RefuseWrites refuse(QStringLiteral("UrineRequests"), QStringLiteral("INSERT"));
            qv::BoxHook::push(qv::vbOK);
            f.cmdSave_Click();
        }
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("The orders could not be saved."));
        QVERIFY(f.cmdSave->isEnabled() && f.chkUrine[1]->isChecked());
        // The order and its site are kept or dropped together: a site without an order would mark
        // the sample for tests nobody has stored.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MicroSiteDetails"), {}), qint64(0));
        // Nothing is ticked again in between, so this save succeeds only if the failed one kept
        // the screen's state whole.
        f.cmdSave_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE SampleID = 10000007"), {}), qint64(1));
    }

    // A number typed over the one loaded and not yet taken: Save stores the
    // ticks under the number they were made for.
    void saveOfANumberNotTaken()
    {
        qv::frmMicroOrders f;
        open(f, QStringLiteral("5"));
        f.chkUrine[1]->click();
        // setText alone does not load sample 9: the screen still holds sample 5 and its ticks.
        f.txtSampleID->setText(QStringLiteral("9"));
        f.cmdSave_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE SampleID = 10000005"), {}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE SampleID = 10000009"), {}), 0);
        // The box goes back to the number the orders were stored under, so what the user reads
        // agrees with what was saved.
        QCOMPARE(f.txtSampleID->text(), QStringLiteral("5"));
    }

    // Only what the user changed is written, over what was read: another
    // workstation's orders made meanwhile stay, the same order changed there
    // too refuses the save in one sentence with the ticks kept, and a second
    // Save then writes them over what is stored now. A site stored already
    // keeps its text and details.
    void ordersChangedElsewhereMeanwhile_data()
    {
        // The SQL in before runs ahead of opening, and meanwhile runs on a second connection after
        // the clicks. A click is "P:" with a panel name, or U, F or O with an index into chkUrine,
        // chkFaecal or optU: "F12" clicks chkFaecal[12].
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("afterSave");   // a query counting 1 row
        QTest::addColumn<QString>("afterSecond"); // after a second Save, when refused
        const QString urine = QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE SampleID = 10000020 AND ");
        const QString faecal = QStringLiteral("SELECT COUNT(*) FROM FaecalRequests WHERE SampleID = 10000020 AND ");
        const QString site = QStringLiteral("SELECT COUNT(*) FROM MicroSiteDetails WHERE SampleID = 10000020 AND ");
        // The first place takes the kind of order, the second the tests in dispute in brackets,
        // with its leading space so that it can be left empty.
        const QString refused = QStringLiteral(
            "The %1 of sample 20 was changed at another workstation after you opened it%2. Nothing was saved; your "
            "entries are still on the screen.");
        // Two rows are expected here, but the test compares with 1, so the query turns the count
        // of 2 into a 1 and anything else into 0.
        QTest::newRow("a panel ordered elsewhere stays when another is ticked")
            << QStringList{} << "INSERT INTO MicRequests (SampleID, Code, SampleType, Programmed) VALUES (10000020, 'UC', 'U', 0)"
            << QStringList{"P:UA"} << ""
            << "SELECT CASE WHEN COUNT(*) = 2 THEN 1 ELSE 0 END FROM MicRequests WHERE SampleID = 10000020 AND Code IN "
               "('UA', 'UC')"
            << "";
        // UC was read as ticked and is gone from the table by the time of the save. Since the user
        // did not touch it, it must not be written back; only UA may be there.
        QTest::newRow("a panel unticked elsewhere stays unticked when another is ticked")
            << QStringList{"INSERT INTO MicRequests (SampleID, Code, SampleType, Programmed) VALUES (10000020, 'UC', 'U', 0)"}
            << "DELETE FROM MicRequests" << QStringList{"P:UA"} << ""
            << "SELECT CASE WHEN COUNT(*) = 1 AND MIN(Code) = 'UA' THEN 1 ELSE 0 END FROM MicRequests WHERE SampleID = "
               "10000020"
            << "";
        // Read with CS alone; U2 adds RedSub here while Pregnancy is set elsewhere. Writing the
        // whole row as read would put Pregnancy back to 0, so only the column clicked may be
        // written.
        QTest::newRow("a urine test ordered elsewhere stays when another is ticked")
            << QStringList{"INSERT INTO UrineRequests (SampleID, CS, Pregnancy, RedSub) VALUES (10000020, 1, 0, 0)"}
            << "UPDATE UrineRequests SET Pregnancy = 1" << QStringList{"U2"} << ""
            << urine + "CS = 1 AND Pregnancy = 1 AND RedSub = 1" << "";
        QTest::newRow("a faecal test changed elsewhere and left alone here keeps that change")
            << QStringList{"INSERT INTO FaecalRequests (SampleID, OP) VALUES (10000020, 1)"}
            << "UPDATE FaecalRequests SET OP = 0" << QStringList{"F12"} << "" << faecal + "OP = 0 AND HPylori = 1"
            << "";
        // OP was read as 1 and goes to 0 on both sides. Even this agreement counts as a clash, and
        // OP is the one test named. Rota, changed only elsewhere, is not named, and it survives
        // the second save that adds ToxinAB.
        QTest::newRow("a faecal test changed both here and elsewhere is refused")
            << QStringList{"INSERT INTO FaecalRequests (SampleID, OP, HPylori) VALUES (10000020, 1, 0)"}
            << "UPDATE FaecalRequests SET OP = 0, Rota = 1" << QStringList{"F10", "F11"}
            << refused.arg(QStringLiteral("faecal order"), QStringLiteral(" (O / P)"))
            << faecal + "OP = 0 AND Rota = 1 AND COALESCE(ToxinAB, 0) = 0"
            << faecal + "OP = 0 AND Rota = 1 AND ToxinAB = 1";
        // No order existed when the screen opened, so the row found at the save is new as a whole
        // and the message names its three columns, not just the Pregnancy clicked here. The second
        // save adds Pregnancy and keeps the CS stored elsewhere.
        QTest::newRow("a urine order stored elsewhere first is refused")
            << QStringList{} << "INSERT INTO UrineRequests (SampleID, CS, Pregnancy, RedSub) VALUES (10000020, 1, 0, 0)"
            << QStringList{"U1"} << refused.arg(QStringLiteral("urine order"), QStringLiteral(" (C & S, Pregnancy, Red Sub)"))
            << urine + "CS = 1 AND Pregnancy = 0" << urine + "CS = 1 AND Pregnancy = 1";
        QTest::newRow("a faeces swab keeps its site and details")
            << QStringList{"INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (10000020, 'Faeces swab', 'Formed')"}
            << "" << QStringList{"F10"} << "" << site + "Site = 'Faeces swab' AND SiteDetails = 'Formed'" << "";
        QTest::newRow("urine details without a type button stay when no type is chosen")
            << QStringList{"INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (10000020, 'Urine', 'Clean catch')"}
            << "" << QStringList{"U0"} << "" << site + "Site = 'Urine' AND SiteDetails = 'Clean catch'" << "";
        // Button 1 of optU stands for "CSU", which replaces the stored details; without such a
        // choice, as in the row before, they stay.
        QTest::newRow("a urine type chosen is stored as the site details")
            << QStringList{"INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (10000020, 'Urine', 'Clean catch')"}
            << "" << QStringList{"O1", "U0"} << "" << site + "Site = 'Urine' AND SiteDetails = 'CSU'" << "";
    }
    void ordersChangedElsewhereMeanwhile()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, clicks);
        QFETCH(QString, refusal);
        QFETCH(QString, afterSave);
        QFETCH(QString, afterSecond);
        // Both panels exist for each data row. The urine and faecal rows do not use them, but a
        // "P:" click needs its row in the grid.
        addPanel(QStringLiteral("Pellbrook"), QStringLiteral("UA"));
        addPanel(QStringLiteral("Pellbrook"), QStringLiteral("UC"));
        for (const QString& sql : before)
            db::exec(qvtest::conn(), sql, {});
        qv::frmMicroOrders f;
        open(f, QStringLiteral("20"));
        for (const QString& c : clicks) {
            // The number after the first letter; for a "P:" click the conversion fails and gives
            // 0, which that branch does not use.
            const int i = c.mid(1).toInt();
            if (c.startsWith(QLatin1String("P:")))
                f.GrdMicroPanel_Click(panelRow(f, c.mid(2), QStringLiteral("Pellbrook")));
            else if (c.startsWith(QLatin1Char('U')))
                f.chkUrine[size_t(i)]->click();
            else if (c.startsWith(QLatin1Char('F')))
                f.chkFaecal[size_t(i)]->click();
            else
                f.optU[size_t(i)]->click();
        }
        // This has to come after open and the clicks: the screen must have read the old state, or
        // there would be nothing for the save to find changed.
        if (!meanwhile.isEmpty()) {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile, {});
        }
        qv::BoxHook::reset();
        f.cmdSave_Click();
        // An empty refusal demands that no box at all was shown; otherwise exactly this one
        // sentence.
        QCOMPARE(qv::BoxHook::texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        QCOMPARE(count(afterSave, {}), 1);
        if (refusal.isEmpty()) {
            QVERIFY(!f.changed());
            return;
        }
        // The ticks stay, on top of the orders as stored now.
        QVERIFY(f.changed() && f.cmdSave->isEnabled());
        qv::BoxHook::reset();
        // The refused save also took in what is stored now, so the same ticks, saved again without
        // a further click, no longer clash.
        f.cmdSave_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{});
        QCOMPARE(count(afterSecond, {}), 1);
        QVERIFY(!f.changed());
    }

    // An order is not cleared on this screen: every tick of a stored order
    // taken off, Save stores nothing of it, shows it ticked again and says so.
    void aStoredOrderUntickedStaysOrderedAndSaysSo_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("box"); // urine box when below 10, else faecal box
        QTest::addColumn<QString>("kind");
        QTest::newRow("urine order")
            << "INSERT INTO UrineRequests (SampleID, CS, Pregnancy, RedSub) VALUES (10000021, 1, 0, 0)" << 0 << "urine";
        QTest::newRow("faecal order") << "INSERT INTO FaecalRequests (SampleID, OP) VALUES (10000021, 1)" << 10
                                      << "faecal";
    }
    void aStoredOrderUntickedStaysOrderedAndSaysSo()
    {
        QFETCH(QString, before);
        QFETCH(int, box);
        QFETCH(QString, kind);
        db::exec(qvtest::conn(), before, {});
        qv::frmMicroOrders f;
        open(f, QStringLiteral("21"));
        // The two ranges do not meet: 0 is chkUrine[0], the CS test, and 10 is chkFaecal[10], the
        // OP test.
        QCheckBox* b = box < 10 ? f.chkUrine[size_t(box)] : f.chkFaecal[size_t(box)];
        QVERIFY(b->isChecked());
        // The box was the only tick of its order, so after this click nothing of that kind is
        // ticked.
        b->click();
        qv::BoxHook::reset();
        f.cmdSave_Click();
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The %1 tests stay ordered: an order is not cleared on this screen.").arg(kind)});
        QVERIFY(b->isChecked() && !f.changed());
        // Only one of the two tables holds a row in each case, so the sum stays 1 as long as the
        // order is untouched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests WHERE CS = 1"), {}) +
                     count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests WHERE OP = 1"), {}),
                 1);
    }

    void numberRequired()
    {
        qv::frmMicroOrders f;
        // A typed 0 opens the screen but does not count as a lab number, so the tick can be made
        // and only the save is turned down.
        open(f, QStringLiteral("0"));
        f.chkUrine[0]->click();
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Must have Lab Number."));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests"), {}), 0);
        // "Cancel without Saving?" answered No keeps the ticks, also after activation.
        qv::BoxHook::push(qv::vbNo);
        f.cmdCancel_Click();
        // Activation is also the step that loads the sample on opening. Coming back to a screen
        // with unsaved ticks must not load afresh and wipe them.
        f.activate();
        QVERIFY(f.chkUrine[0]->isChecked());
    }
};

QV_TEST(TestFrmMicroOrders)

} // namespace tst_frmmicroordersFile

#include "tst_frmmicroorders.moc"
