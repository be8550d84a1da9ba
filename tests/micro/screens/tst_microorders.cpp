// The faecal and urine order screens and the shared faecal order procedures.
#include "MicroFixture.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroOrders.h"
#include "micro/screens/MicroOrderScreens.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace microtest;

namespace tst_microordersFile {

// Gives the indexes of the checked boxes in rising order, read over all 18, so comparing it with a
// list also fails on a tick that should not be there.
QList<int> ticked(const qv::frmMicroOrderFaecesNew& f)
{
    QList<int> out;
    for (int i = 0; i < 18; ++i)
        if (f.chkFaecal[size_t(i)]->isChecked())
            out << i;
    return out;
}

// The number goes into the box before the screen is shown and activated, so the screen comes up
// already holding that sample. Tests tick boxes only after this, on top of the order as it was
// loaded.
void open(qv::Screen& s, QLineEdit* number, const QString& typed)
{
    number->setText(typed);
    s.show();
    s.activate();
}

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data supplies rows. Screens and the faecal order procedures use the short sample number, while
// the tables hold it with 10000000 added: 4 typed in the box is SampleID 10000004 in the queries.
class TestMicroOrders : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Several tests count whole tables or compare the
    // complete list of box texts, so rows, texts or queued answers left by an earlier test would
    // upset them.
    void init()
    {
        reset();
        qv::BoxHook::reset();
    }
    // tickRules changes this global name. Qt Test calls cleanup even after a failed check has left
    // the test early, so the name is put back here and not at the end of that test.
    void cleanup() { qv::HospName[0] = QStringLiteral("Pellbrook"); }

    void tickRules()
    {
        qv::frmMicroOrderFaecesNew f;
        open(f, f.txtSampleID, QStringLiteral("1"));
        // Box 0 brings boxes 1 to 3 with it under the hospital name cleanup sets; box 4 joins them
        // only under the other name used further down.
        f.chkFaecal[0]->click();
        QCOMPARE(ticked(f), (QList<int>{0, 1, 2, 3}));
        QVERIFY(!f.chkKCandS->isChecked());
        f.chkFaecal[5]->click();
        f.chkFaecal[6]->click();
        // The combined box follows the single ones: with 0 to 3 ticked it was still off, and
        // adding 5 and 6 turns it on although box 4 was never clicked.
        QVERIFY(f.chkKCandS->isChecked());
        QVERIFY(f.cmdSave->isEnabled());

        // Set before the next two screens are made, so both g and k work under this name.
        qv::HospName[0] = QStringLiteral("Dranwick");
        qv::frmMicroOrderFaecesNew g;
        open(g, g.txtSampleID, QStringLiteral("2"));
        g.chkFaecal[0]->click();
        QCOMPARE(ticked(g), (QList<int>{0, 1, 2, 3, 4}));

        qv::frmMicroOrderFaecesNew k;
        open(k, k.txtSampleID, QStringLiteral("3"));
        // The same link in the other direction: clicking the combined box ticks its members, and
        // under this hospital name they include box 4.
        k.chkKCandS->click();
        QCOMPARE(ticked(k), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    }

    void saveFaecalOrder()
    {
        // The sample starts as a urine one, so the save below has a site and details to replace.
        addSiteDetails(10000004, QStringLiteral("Urine"), QStringLiteral("MSU"));
        qv::frmMicroOrderFaecesNew f;
        open(f, f.txtSampleID, QStringLiteral("4"));
        // Queues the answer to the next message box. With no box ticked, Save only tells the user
        // so and writes no row.
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Nothing to Save!"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests"), {}), 0);

        f.chkFaecal[17]->click(); // "Gardia lambila" alone
        f.cmdSave_Click();
        // Asking for cS = 0 also shows that an unticked test is stored as 0, because a null would
        // not match.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests WHERE SampleID = 10000004 AND GL = 1 AND "
                                      "cS = 0"),
                       {}),
                 1);
        const db::Row site = row(QStringLiteral("SELECT Site, SiteDetails FROM MicroSiteDetails WHERE SampleID = ?"),
                                 {10000004LL});
        QCOMPARE(site["Site"].toString(), QStringLiteral("Faeces"));
        // QString() equals an empty string in a comparison, so a null and an empty column both
        // pass here.
        QCOMPARE(site["SiteDetails"].toString(), QString());
        // Takes the short number 4 and finds the row stored under 10000004; flag 17 is the GL
        // column, in the same position as box 17.
        QVERIFY(qv::micro::GetFaecalOrder(4).flags[17]);
    }

    // The order screen has no box for the site details: a faeces site's
    // details typed on the sample screen survive its Save; another site's
    // (a urine type) do not describe a faeces sample.
    void aFaecalOrderKeepsTheSiteDetailsItCannotShow_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a faeces site keeps its details") << "Faeces" << "Rectal swab" << "Rectal swab";
        QTest::newRow("a faeces site named otherwise keeps its details") << "Faeces swab" << "Ward 3" << "Ward 3";
        QTest::newRow("a urine type goes with the urine site") << "Urine" << "MSU" << "";
        QTest::newRow("no site yet") << "" << "" << "";
    }
    void aFaecalOrderKeepsTheSiteDetailsItCannotShow()
    {
        QFETCH(QString, site);
        QFETCH(QString, details);
        QFETCH(QString, kept);
        // With no site given no row is added at all, so in that case the save has to create the
        // site row itself.
        if (!site.isEmpty())
            addSiteDetails(10000004, site, details);
        qv::frmMicroOrderFaecesNew f;
        open(f, f.txtSampleID, QStringLiteral("4"));
        f.chkFaecal[10]->click();
        f.cmdSave_Click();
        const db::Row r = row(QStringLiteral("SELECT Site, SiteDetails FROM MicroSiteDetails WHERE SampleID = ?"),
                              {10000004LL});
        // The site is always written as plain "Faeces", also where it was "Faeces swab"; only the
        // details depend on what was stored before.
        QCOMPARE(r["Site"].toString(), QStringLiteral("Faeces"));
        QCOMPARE(r["SiteDetails"].toString(), kept);
        // The save went through without showing any box.
        QCOMPARE(qv::BoxHook::texts(), QStringList());
    }

    // "Cancel without Saving?" answered No keeps the ticks, also when the
    // screen is activated again after the question.
    void cancelKeepsTicks()
    {
        qv::frmMicroOrderFaecesNew f;
        open(f, f.txtSampleID, QStringLiteral("5"));
        f.chkFaecal[12]->click();
        qv::BoxHook::push(qv::vbNo);
        f.cmdCancel_Click();
        // Sample 5 has no stored order, so reading it again on this activation would clear box 12.
        f.activate();
        QCOMPARE(ticked(f), (QList<int>{12}));
        QVERIFY(f.cmdSave->isEnabled());
    }

    void faecalOrderProcedures()
    {
        // A sample without a row gives an order with no flag set.
        QVERIFY(!qv::micro::GetFaecalOrder(6).any());
        // A row from before the later flags existed: nulls read as not ordered.
        db::insert(qvtest::conn(), QStringLiteral("FaecalRequests"),
                   {{QStringLiteral("SampleID"), 10000006LL}, {QStringLiteral("cS"), 1}, {QStringLiteral("HPylori"), 1}});
        // cS is flag 0 and HPylori is flag 12. Flags 13 to 17 belong to columns the insert did not
        // name.
        qv::micro::FaecalOrder o = qv::micro::GetFaecalOrder(6);
        QVERIFY(o.flags[0] && o.flags[12]);
        for (int i = 13; i < 18; ++i)
            QVERIFY(!o.flags[size_t(i)]);
        // Flag 15 is the GDH column. The order is changed as it was read and then saved whole, so
        // flags 0 and 12 go back with it.
        o.flags[15] = true;
        qv::micro::SaveFaecalOrder(6, o, QStringLiteral("Tester"), QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        const db::Row r = row(QStringLiteral("SELECT * FROM FaecalRequests WHERE SampleID = ?"), {10000006LL});
        QCOMPARE(r["GDH"].toInt(), 1);
        QCOMPARE(r["UserName"].toString(), QStringLiteral("Tester"));
        // Still one row: saving over an existing order updates it and does not add another.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests"), {}), 1);
    }

    // A test changed both here and at another workstation meanwhile refuses
    // the save in one sentence, storing nothing, with the ticks kept over the
    // order as stored now; a second Save writes them, and the test changed
    // only elsewhere keeps that change.
    void anOrderChangedElsewhereMeanwhile_data()
    {
        QTest::addColumn<bool>("urine");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("afterSecond");
        // The refusal names the kind of order and, in brackets, the test changed on both sides.
        // The test changed only at the other workstation is not listed.
        const QString refused = QStringLiteral("The %1 of sample 30 was changed at another workstation after you "
                                               "opened it (%2). Nothing was saved; your entries are still on the screen.");
        // OP starts at 1 and is unticked here and set to 0 elsewhere, so it is refused although
        // both sides chose the same value. Rota is changed only elsewhere and ToxinAB only here;
        // after the second save the row holds OP 0, Rota 1 and ToxinAB 1.
        QTest::newRow("faecal order")
            << false << "INSERT INTO FaecalRequests (SampleID, OP) VALUES (10000030, 1)"
            << "UPDATE FaecalRequests SET OP = 0, Rota = 1" << refused.arg(QStringLiteral("faecal order"), QStringLiteral("O / P"))
            << "SELECT COUNT(*) FROM FaecalRequests WHERE OP = 0 AND Rota = 1 AND ToxinAB = 1";
        // The same pattern for urine: CS is changed on both sides, RedSub only elsewhere and
        // Pregnancy only here, giving 0, 1 and 1 in the end.
        QTest::newRow("urine order")
            << true << "INSERT INTO UrineRequests (SampleID, CS, Pregnancy, RedSub) VALUES (10000030, 1, 0, 0)"
            << "UPDATE UrineRequests SET CS = 0, RedSub = 1" << refused.arg(QStringLiteral("urine order"), QStringLiteral("C & S"))
            << "SELECT COUNT(*) FROM UrineRequests WHERE CS = 0 AND Pregnancy = 1 AND RedSub = 1";
    }
    void anOrderChangedElsewhereMeanwhile()
    {
        QFETCH(bool, urine);
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        QFETCH(QString, afterSecond);
        db::exec(qvtest::conn(), before, {});
        const QString table = urine ? QStringLiteral("UrineRequests") : QStringLiteral("FaecalRequests");
        // Matches the row exactly as the other workstation left it. ToxinAB is still null because
        // neither statement named it, so a refused save that had written its flags would not
        // match.
        const QString asBefore = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(table) +
                                 (urine ? QStringLiteral("CS = 0 AND Pregnancy = 0 AND RedSub = 1")
                                        : QStringLiteral("OP = 0 AND Rota = 1 AND ToxinAB IS NULL"));
        qv::frmMicroOrderFaecesNew faecal;
        qv::frmMicroOrderUrine urineScreen;
        // Both screens are made but only one is opened. The casts give the two branches one type,
        // so the rest of the test can use either through the base class.
        qv::Screen& screen = urine ? static_cast<qv::Screen&>(urineScreen) : static_cast<qv::Screen&>(faecal);
        open(screen, urine ? urineScreen.txtSampleID : faecal.txtSampleID, QStringLiteral("30"));
        QCheckBox* untick = urine ? urineScreen.chkUrine[0] : faecal.chkFaecal[10];
        QCheckBox* tick = urine ? urineScreen.chkUrine[1] : faecal.chkFaecal[11];
        // Not clicked by the test. It starts unticked and must show ticked after the refusal,
        // which proves that the other workstation's change was brought onto the screen.
        QCheckBox* leftAlone = urine ? urineScreen.chkUrine[2] : faecal.chkFaecal[5];
        untick->click();
        tick->click();
        {
            // The change is made over a connection of its own after the screen has loaded its
            // order, so the screen cannot know of it until it saves. The block ends that
            // connection's life before the save.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile, {});
        }
        const auto save = [&] { urine ? urineScreen.cmdSave_Click() : faecal.cmdSave_Click(); };
        qv::BoxHook::reset();
        save();
        QCOMPARE(qv::BoxHook::texts(), QStringList{refusal});
        QCOMPARE(count(asBefore, {}), 1);
        QVERIFY(screen.isVisible());
        QVERIFY(!untick->isChecked() && tick->isChecked() && leftAlone->isChecked());
        qv::BoxHook::reset();
        // Goes through without a question, as the other workstation's values are now on the screen
        // together with the tick made here.
        save();
        QCOMPARE(qv::BoxHook::texts(), QStringList{});
        QCOMPARE(count(afterSecond, {}), 1);
    }

    // A save that fails (its table taken away) is told once; the screen
    // stays with the ticks on show and nothing stored.
    void aSaveThatFailsIsTold_data()
    {
        QTest::addColumn<bool>("urine");
        QTest::newRow("faecal order") << false;
        QTest::newRow("urine order") << true;
    }
    void aSaveThatFailsIsTold()
    {
        QFETCH(bool, urine);
        const QString table = urine ? QStringLiteral("UrineRequests") : QStringLiteral("FaecalRequests");
        qv::frmMicroOrderFaecesNew faecal;
        qv::frmMicroOrderUrine urineScreen;
        qv::Screen& screen = urine ? static_cast<qv::Screen&>(urineScreen) : static_cast<qv::Screen&>(faecal);
        open(screen, urine ? urineScreen.txtSampleID : faecal.txtSampleID, QStringLiteral("31"));
        QCheckBox* tick = urine ? urineScreen.chkUrine[1] : faecal.chkFaecal[11];
        tick->click();
        qv::BoxHook::reset();
        // The table is taken away only after the screen has opened and been ticked, so loading
        // works and the save is the step that fails.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
        urine ? urineScreen.cmdSave_Click() : faecal.cmdSave_Click();
        // Put back before the first check, because a failing QCOMPARE leaves the function at once
        // and later tests would then find no table. The count below needs it too.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("The orders could not be saved.")});
        QVERIFY(screen.isVisible());
        QVERIFY(tick->isChecked());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}), 0);
    }

    void urineOrder()
    {
        for (const char* code : {"BAC", "RBC"})
            db::insert(qvtest::conn(), QStringLiteral("IQ200TestDefinitions"),
                       {{QStringLiteral("Code"), QLatin1String(code)}, {QStringLiteral("LongName"), QLatin1String(code)},
                        {QStringLiteral("InUse"), 1}});
        // Not in use, so it gets no line in the grid.
        db::insert(qvtest::conn(), QStringLiteral("IQ200TestDefinitions"),
                   {{QStringLiteral("Code"), QStringLiteral("OLD")}, {QStringLiteral("InUse"), 0}});
        // RBC is requested already, stored in another case: ticking it adds
        // no second request.
        db::insert(qvtest::conn(), QStringLiteral("IQ200Requests"),
                   {{QStringLiteral("SampleID"), 10000007LL}, {QStringLiteral("Code"), QStringLiteral("rbc")}});
        qv::frmMicroOrderUrine f;
        open(f, f.txtSampleID, QStringLiteral("7"));
        // A heading row plus the two tests in use, which is why the clicks below use rows 1 and 2.
        QCOMPARE(f.grdUrineTests->rows(), 3);
        // No site is stored for this sample, so MSU is what the screen offers by itself.
        QCOMPARE(f.SiteDetails(), QStringLiteral("MSU"));
        f.chkUrine[0]->click();
        f.grdUrineTests_Click(2);
        QVERIFY(f.ticked(2));
        f.cmdSave_Click();
        // Reads the sample again on the open screen, so the next save runs over rows the first one
        // has already written.
        f.LoadDetails();
        f.grdUrineTests_Click(2);
        f.grdUrineTests_Click(1);
        f.cmdSave_Click();
        // Two saves with RBC ticked leave its single request, and the second adds the one for BAC,
        // making two in all.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IQ200Requests WHERE SampleID = 10000007"), {}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IQ200Requests WHERE SampleID = 10000007 AND Code = 'RBC'"), {}),
                 1);
        const db::Row order = row(QStringLiteral("SELECT * FROM UrineRequests WHERE SampleID = ?"), {10000007LL});
        QCOMPARE(order["CS"].toInt(), 1);
        QCOMPARE(order["Pregnancy"].toInt(), 0);
        // Saving the order also makes the sample's Urine row, with the user's name but with WCC
        // left empty.
        const db::Row urine = row(QStringLiteral("SELECT * FROM Urine WHERE SampleID = ?"), {10000007LL});
        QCOMPARE(urine["UserName"].toString(), QStringLiteral("Tester"));
        QVERIFY(urine["WCC"].isEmpty());
        QCOMPARE(row(QStringLiteral("SELECT SiteDetails FROM MicroSiteDetails WHERE SampleID = ?"), {10000007LL})
                     ["SiteDetails"]
                         .toString(),
                 QStringLiteral("MSU"));

        // Exit after a change, answered Yes: nothing stored, no urine type handed back.
        f.LoadDetails();
        f.optU[1]->click();
        qv::BoxHook::push(qv::vbYes);
        f.cmdCancel_Click();
        QCOMPARE(f.SiteDetails(), QString());
        QCOMPARE(row(QStringLiteral("SELECT SiteDetails FROM MicroSiteDetails WHERE SampleID = ?"), {10000007LL})
                     ["SiteDetails"]
                         .toString(),
                 QStringLiteral("MSU"));
    }

    // A number typed over the order on show and not yet taken (the box not
    // left): Save stores the ticks under the sample they were made for, whose
    // number goes back in the box.
    void saveOfANumberNotTaken_data()
    {
        QTest::addColumn<bool>("urine");
        QTest::newRow("faecal order") << false;
        QTest::newRow("urine order") << true;
    }
    void saveOfANumberNotTaken()
    {
        QFETCH(bool, urine);
        // Held outside the branches because number points to a box of this screen and is read
        // again at the end, after both branches have closed.
        std::unique_ptr<qv::Screen> screen;
        QLineEdit* number = nullptr;
        if (urine) {
            auto* f = new qv::frmMicroOrderUrine;
            screen.reset(f);
            number = f->txtSampleID;
            open(*f, number, QStringLiteral("5"));
            f->chkUrine[0]->click();
            // In Qt, setText does not send editingFinished, so this stands for a number typed
            // while the cursor is still in the box. The order on show is still that of sample 5.
            number->setText(QStringLiteral("9"));
            f->cmdSave_Click();
        } else {
            auto* f = new qv::frmMicroOrderFaecesNew;
            screen.reset(f);
            number = f->txtSampleID;
            open(*f, number, QStringLiteral("5"));
            f->chkFaecal[17]->click();
            number->setText(QStringLiteral("9"));
            f->cmdSave_Click();
        }
        const QString table = urine ? QStringLiteral("UrineRequests") : QStringLiteral("FaecalRequests");
        // The tick must be stored under 10000005, with nothing under 10000009.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 10000005").arg(table), {}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 10000009").arg(table), {}), 0);
        QCOMPARE(number->text(), QStringLiteral("5"));
    }

    // The close box asks about ticks not saved as Exit does: No stays with
    // the ticks, Yes leaves without a write. Nothing changed: nothing asked.
    void closeBoxAsksAboutUnsavedTicks_data()
    {
        QTest::addColumn<bool>("urine");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("faecal order ticked") << false << true;
        QTest::newRow("faecal order unchanged") << false << false;
        QTest::newRow("urine order ticked") << true << true;
        QTest::newRow("urine order unchanged") << true << false;
    }
    void closeBoxAsksAboutUnsavedTicks()
    {
        QFETCH(bool, urine);
        QFETCH(bool, ticked);
        // Gives the urine screen a stored type to load, so the checks on SiteDetails below can
        // tell a kept type from an emptied one.
        addSiteDetails(10000008, QStringLiteral("Urine"), QStringLiteral("MSU"));
        qv::frmMicroOrderFaecesNew faeces;
        qv::frmMicroOrderUrine urineOrder;
        qv::Screen& s = urine ? static_cast<qv::Screen&>(urineOrder) : faeces;
        open(s, urine ? urineOrder.txtSampleID : faeces.txtSampleID, QStringLiteral("8"));
        if (ticked)
            (urine ? urineOrder.chkUrine[1] : faeces.chkFaecal[12])->click();
        // Queued in the unchanged case as well: if the screen asked there, the No would keep it
        // open and the check that it has unloaded would fail.
        qv::BoxHook::push(qv::vbNo);
        s.close();
        if (!ticked) {
            QVERIFY(qv::BoxHook::texts().isEmpty());
            QVERIFY(s.isUnloaded());
            return;
        }
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Cancel without Saving?")}));
        // No has to stop the close itself, not only keep the ticks.
        QVERIFY(!s.isUnloaded());
        if (urine)
            QCOMPARE(urineOrder.SiteDetails(), QStringLiteral("MSU"));
        qv::BoxHook::push(qv::vbYes);
        s.close();
        QVERIFY(s.isUnloaded());
        // Adding up both tables covers whichever screen the row uses, as neither may have written
        // anything.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecalRequests"), {}) +
                     count(QStringLiteral("SELECT COUNT(*) FROM UrineRequests"), {}),
                 qint64(0));
        // Left without saving: no urine type is handed back.
        if (urine)
            QCOMPARE(urineOrder.SiteDetails(), QString());
    }

    // "No" to Exit's question keeps the urine type chosen as it was loaded.
    void noAtExitKeepsTheUrineType()
    {
        // CSU and not MSU, because MSU is what the screen shows when nothing is stored; only a
        // type really loaded from this row, and kept after No, passes the checks.
        addSiteDetails(10000009, QStringLiteral("Urine"), QStringLiteral("CSU"));
        qv::frmMicroOrderUrine f;
        open(f, f.txtSampleID, QStringLiteral("9"));
        QCOMPARE(f.SiteDetails(), QStringLiteral("CSU"));
        f.chkUrine[0]->click();
        qv::BoxHook::push(qv::vbNo);
        f.cmdCancel_Click();
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Cancel without Saving?")}));
        QCOMPARE(f.SiteDetails(), QStringLiteral("CSU"));
        QVERIFY(f.chkUrine[0]->isChecked());
    }
};

QV_TEST(TestMicroOrders)

} // namespace tst_microordersFile

#include "tst_microorders.moc"
