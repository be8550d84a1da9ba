// The entry screen reads a part of the sample again for other reasons than a
// refused save (a sex change, an added result, an un-validation, a deleted or
// ordered referred test): what is still typed on another part stays typed
// over the values it was typed over. A change another workstation made to
// one of them meanwhile is then refused by the save of the typing, in the
// one sentence, the typing kept; a second save writes it knowingly.
#include "EntryFixture.h"
#include "EntryScreenFixture.h"
#include "ResultFixtures.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllCoag.h"
#include "results/screens/EditAllExt.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/EntrySideScreens.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace tst_readagain {

// Runs ten roads, one per data row, through a single test body. The prefix of the row name picks a
// part of the screen and fills a Part with closures and SQL for it. The body then types 20, lets a
// second connection store 35, takes the road and saves twice. The answers queued in BoxHook are
// shared state: they must be pushed before the call that opens the box, and are reset between
// steps so that the texts read afterwards belong to one step only.
qv::EditAllHaem& haem(frmEditAll& f)
{
    // A cast to a reference throws std::bad_cast when the tab is of another type, so a wrong index
    // ends the test here instead of handing on a null.
    return dynamic_cast<qv::EditAllHaem&>(*f.departmentTab(qv::TabHaematology));
}

qv::EditAllCoag& coag(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllCoag&>(*f.departmentTab(qv::TabCoagulation));
}

qv::EditAllExt& ext(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllExt&>(*f.departmentTab(qv::TabExternals));
}

// The code must be numeric text, as it also gives the print priority: "2" becomes 2, while letters
// would become 0. The ranges differ by sex, so 14.5 lies inside the female range (11 to 15) and
// outside the male one (10 to 14).
void coagTest(const QString& code, const QString& name)
{
    db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
               {{"Code", code}, {"TestName", name}, {"Units", "secs"}, {"DP", 1}, {"InUse", 1}, {"AgeFromDays", 0},
                {"AgeToDays", 43830}, {"MaleLow", 10}, {"MaleHigh", 14}, {"FemaleLow", 11}, {"FemaleHigh", 15},
                {"PlausibleLow", 0}, {"PlausibleHigh", 100}, {"PrintPriority", code.toInt()}});
}

// Starts below the fixed rows so that a heading is not taken for a test. The first match wins, and
// -1 means the test is not in the grid; the callers here pass the row straight on, so the test has
// to be listed.
int rowOf(qv::FlexGrid* g, const QString& test)
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g->textMatrix(r, 0) == test)
            return r;
    return -1;
}

// Gives the value as text, so one comparison with "20" or "35" serves every part, whatever the
// type of its column.
QString stored(const QString& sql)
{
    return db::scalar(0, sql).toString();
}

// One part of the screen: how a value is typed into it, what another
// workstation changes under it, what is stored and shown, and its Save.
struct Part {
    // Leaves 20 on the screen, unsaved.
    std::function<void()> type;
    // Has to change the same column that the typing covers, or the save would have no conflict to
    // refuse.
    QString elsewhere;
    QString storedSql;
    // Reads the widget at each call, so it shows what is there after the part was read again.
    std::function<QString()> shown;
    // False when the save is refused, true when it went through.
    std::function<bool()> save;
};

} // namespace tst_readagain

class TestReadAgain : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, so no road starts from what the one before it
    // stored.
    void init()
    {
        reset();
        addSources();
        qv::DEPTCOAG.setAll(true);
        qv::DEPTEXT.setAll(true);
        qv::DEMOVAL.setAll(true);
        // PT has a definition but no result, which leaves it free for the roads that add one. APTT
        // is the test whose stored result gets typed over.
        tst_readagain::coagTest(QStringLiteral("2"), QStringLiteral("PT"));
        tst_readagain::coagTest(QStringLiteral("3"), QStringLiteral("APTT"));
    }

    // The hooks are static and outlive a row, so they are cleared here; otherwise the next test
    // would inherit leftover answers or an order function bound to this sample.
    void cleanup()
    {
        qv::BoxHook::reset();
        qv::EntrySideScreens::addToTests = {};
        qv::EntrySideScreens::newOrder = nullptr;
        // Catches an error that was only written to the log while the checks on screen and
        // database still held.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")), 0);
    }

    // The row name is itself the datum and steers the test by its wording. "coagulation: a result
    // added by hand that another workstation stored first" selects the coagulation part by its
    // prefix, the adding road by "a result added", and the extra insert by "stored first".
    // Rewording a row can therefore send it down another branch.
    void readingAgainKeepsWhatTheTypingWasOver_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road :
             {"haematology: the sex changed", "haematology: un-validated to correct it",
              "coagulation: the sex changed", "coagulation: a result added by hand",
              "coagulation: a result added by hand that another workstation stored first",
              "referred tests: a test deleted",
              "referred tests: a test ordered", "referred test fields: a test deleted",
              "patient details: un-validated to correct them", "comments: tests ordered"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    void readingAgainKeepsWhatTheTypingWasOver()
    {
        QFETCH(QString, road);
        // The SQL texts below spell out 80, so this number and those texts have to change
        // together.
        const qint64 n = 80;
        addSample(n, QStringLiteral("Again Patient"));
        // ESR is left out, so its box starts empty and the keys typed into it give exactly 20.
        db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                   {{"SampleID", n}, {"RunDateTime", QDateTime(qv::Clock::now().date(), QTime(9, 5))}, {"Hgb", "13.2"}});
        db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                   {{"SampleID", n}, {"Code", "3"}, {"Result", "30"}, {"Units", "secs"}, {"Valid", 0}, {"Printed", 0},
                    {"RunDate", QDate(2024, 3, 5)}, {"RunTime", QDateTime(QDate(2024, 3, 5), QTime(9, 0))}});
        // The order numbers put Vitamin D in grid row 1 and Zinc in row 2; the typing and the
        // deletion below rely on those fixed rows.
        for (const auto& [analyte, order] : {std::pair{"Vitamin D", 1}, std::pair{"Zinc", 2}})
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                       {{"SampleID", n}, {"Analyte", analyte}, {"Result", "40"}, {"OrderList", order}});
        db::insert(qvtest::conn(), QStringLiteral("etc"), {{"SampleID", n}, {"etc1", "as read"}});
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", n}, {"Discipline", "Haematology"}, {"Comment", "as read"}});
        // An order that adds nothing, so that the comments road tests the reading again and no new
        // rows.
        qv::EntrySideScreens::newOrder = [](qint64) {};
        // Plays the part of the ordering screen by storing one more referred test; the count of
        // Copper at the end of that road shows it was called.
        qv::EntrySideScreens::addToTests = [n](const qv::ReferredTestOrder&) {
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"), {{"SampleID", n}, {"Analyte", "Copper"}, {"OrderList", 3}});
        };

        const bool haemRoad = road.startsWith(QLatin1String("haematology"));
        const bool coagRoad = road.startsWith(QLatin1String("coagulation"));
        const bool extRoad = road.startsWith(QLatin1String("referred"));
        // Patient details and comments match none of the three prefixes, so both fall through to
        // the demographics tab.
        const int tab = haemRoad ? qv::TabHaematology : coagRoad ? qv::TabCoagulation : extRoad ? qv::TabExternals
                                                                                            : qv::TabDemographics;
        auto f = openScreen();
        loadSample(*f, n);
        f->ssTabAll->setCurrentIndex(tab);

        // The closures hold references to the screen and its tabs, so the Part is declared after
        // the screen and goes away before it.
        tst_readagain::Part part;
        if (haemRoad) {
            auto& h = tst_readagain::haem(*f);
            part = {[&h] {
                        // Key presses raise textEdited in a QLineEdit as a user's typing does,
                        // which setText would not.
                        h.tESR->setFocus();
                        QTest::keyClicks(h.tESR, QStringLiteral("20"));
                    },
                    QStringLiteral("UPDATE HaemResults SET ESR = '35' WHERE SampleID = 80"),
                    QStringLiteral("SELECT ESR FROM HaemResults WHERE SampleID = 80"), [&h] { return h.tESR->text(); },
                    [&h] { return h.cmdHSaveH_Click(); }};
        } else if (coagRoad) {
            auto& t = tst_readagain::coag(*f);
            part = {[&t] {
                        // The value is queued first because the click on the cell opens the box
                        // that takes it. The row is looked up by name on each use, since an added
                        // PT may shift APTT.
                        qv::BoxHook::push(QStringLiteral("20"));
                        t.grdCoag_Click(tst_readagain::rowOf(t.grdCoag, QStringLiteral("APTT")), 1);
                    },
                    QStringLiteral("UPDATE CoagResults SET Result = '35' WHERE SampleID = 80 AND Code = '3'"),
                    QStringLiteral("SELECT Result FROM CoagResults WHERE SampleID = 80 AND Code = '3'"),
                    [&t] { return t.grdCoag->textMatrix(tst_readagain::rowOf(t.grdCoag, QStringLiteral("APTT")), 1); },
                    [&t] { return t.cmdSaveCoag_Click(); }};
        } else if (road.startsWith(QLatin1String("referred tests"))) {
            auto& t = tst_readagain::ext(*f);
            part = {[&t] {
                        qv::BoxHook::push(QStringLiteral("20"));
                        t.grdExt_Click(1, 1);
                    },
                    QStringLiteral("UPDATE ExtResults SET Result = '35' WHERE SampleID = 80 AND Analyte = 'Vitamin D'"),
                    QStringLiteral("SELECT Result FROM ExtResults WHERE SampleID = 80 AND Analyte = 'Vitamin D'"),
                    [&t] { return t.grdExt->textMatrix(1, 1); }, [&t] { return t.cmdSaveImm_Click(); }};
        } else if (extRoad) {
            auto& t = tst_readagain::ext(*f);
            part = {[&t] {
                        t.txtEtc[1]->setFocus();
                        // The box already holds "as read"; without selecting it the keys would add
                        // to that text instead of replacing it.
                        t.txtEtc[1]->selectAll();
                        QTest::keyClicks(t.txtEtc[1], QStringLiteral("20"));
                    },
                    QStringLiteral("UPDATE etc SET etc1 = '35' WHERE SampleID = 80"),
                    QStringLiteral("SELECT etc1 FROM etc WHERE SampleID = 80"), [&t] { return t.txtEtc[1]->text(); },
                    [&t] { return t.cmdSaveImm_Click(); }};
        } else if (road.startsWith(QLatin1String("comments"))) {
            part = {[&f] { f->txtHaemComment->setPlainText(QStringLiteral("20")); },
                    QStringLiteral("UPDATE Observations SET Comment = '35' WHERE SampleID = 80 AND Discipline = 'Haematology'"),
                    QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 80 AND Discipline = 'Haematology'"),
                    [&f] { return f->txtHaemComment->toPlainText(); }, [&f] { return f->SaveComments(); }};
        } else {
            part = {[&f] {
                        f->taddress[0]->setFocus();
                        QTest::keyClicks(f->taddress[0], QStringLiteral("20"));
                    },
                    QStringLiteral("UPDATE Demographics SET Addr0 = '35' WHERE SampleID = 80"),
                    QStringLiteral("SELECT Addr0 FROM Demographics WHERE SampleID = 80"),
                    [&f] { return f->taddress[0]->text(); }, [&f] { return f->cmdSaveDemographics_Click(); }};
        }
        part.type();
        QCOMPARE(part.shown(), QStringLiteral("20"));
        // A connection of its own, so that its writes reach the database without passing through
        // the screen.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));

        const bool unvalidate = road.contains(QLatin1String("un-validated"));
        if (unvalidate) {
            // Validated elsewhere: the save is refused and the typing waits
            // on the screen for the un-validation.
            const QString table = haemRoad ? QStringLiteral("HaemResults")
                                  : coagRoad ? QStringLiteral("CoagResults")
                                             : QStringLiteral("Demographics");
            db::exec(other, QStringLiteral("UPDATE %1 SET Valid = 1 WHERE SampleID = 80").arg(table));
            qv::BoxHook::reset();
            qv::BoxHook::push(qv::vbOK);
            QVERIFY(!part.save());
            QVERIFY(qv::BoxHook::texts().value(0).startsWith(QStringLiteral("Sample 80 was validated at another workstation")));
            QCOMPARE(part.shown(), QStringLiteral("20"));
        }
        // Another workstation changes what was typed over.
        db::exec(other, part.elsewhere);
        // Taken after the other workstation's change, so it holds 35. Comparing with it after the
        // road shows that reading again wrote nothing by itself.
        const QString before = tst_readagain::stored(part.storedSql);

        qv::BoxHook::reset();
        if (road == QLatin1String("haematology: the sex changed")) {
            tst_readagain::haem(*f).sexChanged();
        } else if (road == QLatin1String("coagulation: the sex changed")) {
            tst_readagain::coag(*f).sexChanged();
        } else if (road.startsWith(QLatin1String("coagulation: a result added"))) {
            if (road.contains(QLatin1String("stored first"))) {
                // PT is stored with 12 after the screen was loaded, so adding 13 by hand meets a
                // row the screen has not read. The OK queued below answers the message this
                // brings.
                db::insert(other, QStringLiteral("CoagResults"),
                           {{"SampleID", n}, {"Code", "2"}, {"Result", "12"}, {"Units", "secs"}, {"Valid", 0},
                            {"Printed", 0}, {"RunDate", QDate(2024, 3, 5)}});
                qv::BoxHook::push(qv::vbOK);
            }
            auto& t = tst_readagain::coag(*f);
            t.cParameter->setEditText(QStringLiteral("PT"));
            t.tResult->setText(QStringLiteral("13"));
            t.cCunits->setEditText(QStringLiteral("secs"));
            t.bAddCoag_Click();
        } else if (road == QLatin1String("haematology: un-validated to correct it")) {
            qv::BoxHook::push(QStringLiteral("secret"));
            // QPushButton::click does nothing on a disabled button, so this also needs the button
            // to be enabled after the refused save.
            tst_readagain::haem(*f).bValidateHaem->click();
        } else if (road == QLatin1String("patient details: un-validated to correct them")) {
            qv::BoxHook::push(QStringLiteral("secret"));
            f->cmdDemoVal->click();
        } else if (road.endsWith(QLatin1String("a test deleted"))) {
            auto& t = tst_readagain::ext(*f);
            // Deletes Zinc and not the row typed into, so Vitamin D stays in row 1 where the Part
            // looks for it. The road for the referred test fields shares this deletion, with its
            // typing in a box outside the grid.
            t.grdExt->setRow(2);
            qv::BoxHook::push(qv::vbYes);
            t.cmdDel_Click();
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Analyte = 'Zinc'")), 0);
        } else if (road == QLatin1String("comments: tests ordered")) {
            f->bOrderTests_Click();
        } else {
            tst_readagain::ext(*f).baddtotests_Click(0);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Analyte = 'Copper'")), 1);
        }
        // The road must stay on the same sample, or the checks that follow would look at another
        // one.
        QCOMPARE(f->sampleID(), n);
        QCOMPARE(part.shown(), QStringLiteral("20"));
        QCOMPARE(tst_readagain::stored(part.storedSql), before);

        // The save of the typing is refused in the one sentence: nothing is
        // written over the other workstation's change, the typing stays.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        QVERIFY(!part.save());
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY2(qv::BoxHook::texts().value(0).contains(QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().value(0)));
        // Compared with the literal 35, which also proves that the change from elsewhere was
        // really stored.
        QCOMPARE(tst_readagain::stored(part.storedSql), QStringLiteral("35"));
        QCOMPARE(part.shown(), QStringLiteral("20"));
        // Told, the user saves again: the typing is written knowingly.
        qv::BoxHook::reset();
        // No answer is queued and the list of texts must stay empty: the second save has to pass
        // without asking anything.
        QVERIFY(part.save());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(tst_readagain::stored(part.storedSql), QStringLiteral("20"));
    }
};

QV_TEST(TestReadAgain)
#include "tst_readagain.moc"
