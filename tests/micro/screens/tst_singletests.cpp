// The single-test tabs of the microbiology sample screen: loading, clicking
// through the coloured lists, saving, and the joint save on leaving a tab.
#include "MicroScreenFixture.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "micro/LockStatus.h"
#include "micro/screens/SingleTestSections.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace tst_singletestsFile {

// A colour list entry: back and fore colour numbers.
void addColourEntry(const QString& list, const QString& text, int order, long back, long fore)
{
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), list}, {QStringLiteral("Code"), text.left(3)},
                {QStringLiteral("Text"), text}, {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1},
                {QStringLiteral("Default"), QStringLiteral("%1|%2").arg(back).arg(fore)}});
}

QString faeces(qint64 id, const QString& column)
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT %1 FROM Faeces WHERE SampleID = ?").arg(column), {id})
        .toString();
}

bool faecesNull(qint64 id, const QString& column)
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT %1 FROM Faeces WHERE SampleID = ?").arg(column), {id})
        .isNull();
}

QWidget* control(frmEditMicrobiologyNew& f, int tab, const char* name)
{
    return qv::SingleTestControl(f.section(tab), QLatin1String(name));
}

// Sample 5, a faeces sample whose C. difficile comment reads "Sample
// leaked.", under the laboratory's negative GDH comment, shown on its
// C. difficile tab.
std::unique_ptr<frmEditMicrobiologyNew> leakedSampleOnCDiff()
{
    qv::SaveOptionSetting(QStringLiteral("MicrobiologyCDiffGDHNegativeComment"), QStringLiteral("GDH not detected."));
    addSiteDetails(10000005, QStringLiteral("Faeces"));
    qv::Observations::Save(QStringLiteral("10000005"), true, {{QStringLiteral("MICROCDIFF"), QStringLiteral("Sample leaked.")}});
    auto f = openScreen();
    loadSample(*f, QStringLiteral("5"));
    f->SSTab1->setCurrentIndex(qv::micro::TabCDiff);
    return f;
}

// Sample 5's C. difficile comment as stored.
QString storedCDiffComment()
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 10000005 "
                                                     "AND UPPER(Discipline) = 'MICROCDIFF'"))
        .toString();
}

QString text(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return qobject_cast<QLineEdit*>(w)->text();
}

class TestSingleTests : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWithSite(QStringLiteral("F"), QStringLiteral("Faeces"), {5, 10, 13});
        addColourEntry(QStringLiteral("OccultBlood"), QStringLiteral("Positive"), 1, 255, 0);
        addColourEntry(QStringLiteral("OccultBlood"), QStringLiteral("Negative"), 2, 65280, 0);
        addColourEntry(QStringLiteral("CDiffGDH"), QStringLiteral("GDH Negative"), 1, 65280, 0);
    }

    void occultBloodLoad()
    {
        addSiteDetails(10000001, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("OB1"), QStringLiteral("Positive|0|255")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("1"));
        QVERIFY(f->section(qv::micro::TabFOB)->load());
        QCOMPARE(text(control(*f, qv::micro::TabFOB, "lblFOB_1")), QStringLiteral("Positive"));
        QCOMPARE(text(control(*f, qv::micro::TabFOB, "lblFOB_0")), QString());
        QCOMPARE(control(*f, qv::micro::TabFOB, "lblFOB_1")->property("backColour").toString(), QStringLiteral("255"));
        QVERIFY(f->SSTab1->tabText(qv::micro::TabFOB).contains(QLatin1String("<<")));
    }

    // Leaving an occult blood tab writes what was edited; a rota result that
    // batch entry stored, on a tab this site does not show, stays.
    void leavingTheTabKeepsOtherMembers()
    {
        addSiteDetails(10000002, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("Rota"), QStringLiteral("Pos|0|255")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFOB);
        QWidget* ob0 = control(*f, qv::micro::TabFOB, "lblFOB_0");
        QTest::mouseClick(ob0, Qt::LeftButton);
        QCOMPARE(text(ob0), QStringLiteral("Positive"));
        QVERIFY(f->cmdSaveMicro->isEnabled());
        QVERIFY(f->cmdLock[5]->isVisibleTo(f.get()));
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        QCOMPARE(faeces(10000002, QStringLiteral("OB0")), QStringLiteral("Positive|0|255"));
        QCOMPARE(faeces(10000002, QStringLiteral("Rota")), QStringLiteral("Pos|0|255"));
        QVERIFY(faecesNull(10000002, QStringLiteral("HPylori")));
        QCOMPARE(faeces(10000002, QStringLiteral("UserName")), QStringLiteral("Tester"));
        QVERIFY(!f->cmdSaveMicro->isEnabled());
    }

    // Leaving the tab saves the tests clicked; a save that fails for another
    // reason than another workstation's change (the table held or taken
    // away) says so once and stays on the tab, the click on show, to be
    // saved, with Save lit.
    void leavingTheTabWhenTheSaveFailsSaysSo()
    {
        addSiteDetails(10000002, QStringLiteral("Faeces"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("2"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFOB);
        QWidget* ob0 = control(*f, qv::micro::TabFOB, "lblFOB_0");
        QTest::mouseClick(ob0, Qt::LeftButton);
        qv::BoxHook::reset();
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE Faeces RENAME TO FaecesAway"));
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE FaecesAway RENAME TO Faeces"));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The microbiology sample of sample 2 could not be saved. Nothing was changed.")});
        QCOMPARE(f->SSTab1->currentIndex(), int(qv::micro::TabFOB));
        QCOMPARE(db::scalar(qvtest::conn(), QStringLiteral("SELECT COUNT(*) FROM Faeces")).toInt(), 0);
        QCOMPARE(text(ob0), QStringLiteral("Positive"));
        QVERIFY(f->cmdSaveMicro->isEnabled());
    }

    // A test validated (here or at another workstation after the load) is
    // not written over from the screen when another test's tab is left.
    void leavingTheTabLeavesValidatedTests()
    {
        addSiteDetails(10000003, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("GDH"), QStringLiteral("GDH Negative|0|65280")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("3"));
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Faeces SET GDH = 'GDH Positive|0|255' WHERE SampleID = 10000003"));
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("Department"), QStringLiteral("G")},
                    {QStringLiteral("Valid"), 1}});
        f->SSTab1->setCurrentIndex(qv::micro::TabFOB);
        QTest::mouseClick(control(*f, qv::micro::TabFOB, "lblFOB_0"), Qt::LeftButton);
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        QCOMPARE(faeces(10000003, QStringLiteral("OB0")), QStringLiteral("Positive|0|255"));
        QCOMPARE(faeces(10000003, QStringLiteral("GDH")), QStringLiteral("GDH Positive|0|255"));
    }

    // A test validated at another workstation after it was shown, then
    // clicked here: leaving its tab writes nothing and says so in the lock's
    // sentence; a Yes to the question over the typing left unsaved writes
    // nothing either, and the tab stays on show.
    void leavingATestValidatedMeanwhileWritesNothing()
    {
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFOB);
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second,
                     QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid) VALUES (10000004, 'F', 1)"));
        }
        QTest::mouseClick(control(*f, qv::micro::TabFOB, "lblFOB_0"), Qt::LeftButton);
        QCOMPARE(text(control(*f, qv::micro::TabFOB, "lblFOB_0")), QStringLiteral("Positive"));
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes); // the question over the typing still unsaved
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        QVERIFY(!qv::BoxHook::texts().isEmpty());
        QCOMPARE(qv::BoxHook::texts().first(),
                 QStringLiteral("Sample 4 was validated at another workstation after you opened it. Nothing was "
                                "saved; your entries are still on the screen."));
        QCOMPARE(db::scalar(qvtest::conn(), QStringLiteral("SELECT COUNT(*) FROM Faeces")).toInt(), 0);
        QCOMPARE(f->SSTab1->currentIndex(), int(qv::micro::TabFOB));
    }

    // A test shown with its results and not edited here keeps what batch
    // entry stored since the load when another test's tab is left.
    void leavingTheTabKeepsAResultStoredSinceTheLoad()
    {
        addColourEntry(QStringLiteral("HPylori"), QStringLiteral("Positive"), 1, 255, 0);
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("HPylori"), QStringLiteral("Positive|0|255")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        QCOMPARE(text(control(*f, qv::micro::TabHPylori, "lblHPylori")), QStringLiteral("Positive"));
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Faeces SET HPylori = 'Negative|0|65280' WHERE SampleID = 10000004"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFOB);
        QTest::mouseClick(control(*f, qv::micro::TabFOB, "lblFOB_0"), Qt::LeftButton);
        f->SSTab1->setCurrentIndex(qv::micro::TabDemographics);
        QCOMPARE(faeces(10000004, QStringLiteral("OB0")), QStringLiteral("Positive|0|255"));
        QCOMPARE(faeces(10000004, QStringLiteral("HPylori")), QStringLiteral("Negative|0|65280"));
    }

    // A value of an older list cycles to the empty entry, which saves as null.
    void unknownValueCyclesToEmpty()
    {
        addSiteDetails(10000003, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("OB2"), QStringLiteral("Old|0|255")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("3"));
        f->SSTab1->setCurrentIndex(qv::micro::TabFOB);
        QWidget* ob2 = control(*f, qv::micro::TabFOB, "lblFOB_2");
        QTest::mouseClick(ob2, Qt::LeftButton);
        QCOMPARE(text(ob2), QString());
        f->section(qv::micro::TabFOB)->save();
        QVERIFY(faecesNull(10000003, QStringLiteral("OB2")));
    }

    // A stored H. pylori value offers its lock button, with or without its
    // colours, so that a locked section can be unlocked here; without its
    // colours it is no result until saved here. The same when another
    // sample was shown on the screen first.
    void hpyloriLockAndColours_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("before"); // a sample shown first on the same screen; "" none
        QTest::newRow("stored with its colours, locked") << "Detected|0|255" << true << true << "";
        QTest::newRow("stored without colour parts, locked") << "Detected" << true << false << "";
        QTest::newRow("stored with its colours, not locked") << "Detected|0|255" << false << true << "";
        QTest::newRow("stored without colour parts, not locked") << "Detected" << false << false << "";
        QTest::newRow("without colour parts, after a sample without H. pylori")
            << "Positive" << false << false << "5";
        QTest::newRow("without colour parts, locked, after a sample without H. pylori")
            << "Positive" << true << false << "5";
        QTest::newRow("without colour parts, after one with its colours")
            << "Positive" << false << false << "6";
        QTest::newRow("with its colours, after one without colour parts") << "Positive|0|255" << false << true << "7";
    }
    void hpyloriLockAndColours()
    {
        QFETCH(QString, stored);
        QFETCH(bool, locked);
        QFETCH(bool, result);
        QFETCH(QString, before);
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        for (qint64 other : {10000005LL, 10000006LL, 10000007LL})
            addSiteDetails(other, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000006LL}, {QStringLiteral("HPylori"), QStringLiteral("Negative|0|65280")}});
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000007LL}, {QStringLiteral("HPylori"), QStringLiteral("Negative")}});
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("HPylori"), stored}});
        if (locked)
            db::insert(qvtest::conn(), QStringLiteral("LockStatus"),
                       {{QStringLiteral("SampleID"), 10000004LL},
                        {QStringLiteral("DeptIndex"), int(qv::micro::TabHPylori)},
                        {QStringLiteral("Lock"), 1}});
        auto f = openScreen();
        if (!before.isEmpty()) {
            loadSample(*f, before);
            f->SSTab1->setCurrentIndex(qv::micro::TabHPylori);
        }
        loadSample(*f, QStringLiteral("4"));
        QPushButton* lock = f->cmdLock[qv::micro::TabHPylori];
        QVERIFY(!lock->isHidden());
        QCOMPARE(lock->text(), locked ? QStringLiteral("Un&Lock Result") : QStringLiteral("&Lock Result"));
        // Offered still once its tab is shown (the tab's first load reads it again).
        f->SSTab1->setCurrentIndex(qv::micro::TabHPylori);
        QVERIFY(lock->isVisible());
        lock->click();
        QCOMPARE(lock->text(), locked ? QStringLiteral("&Lock Result") : QStringLiteral("Un&Lock Result"));
        QCOMPARE(qv::IsSectionLocked(10000004, qv::micro::TabHPylori), !locked);
        QCOMPARE(f->section(qv::micro::TabHPylori)->load(), result);
    }

    // H. pylori stored without colours shows but is no result until saved here.
    void hpyloriNeedsItsColours()
    {
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("HPylori"), QStringLiteral("Detected")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("4"));
        qv::MicroSection* s = f->section(qv::micro::TabHPylori);
        QVERIFY(!s->load());
        QCOMPARE(text(control(*f, qv::micro::TabHPylori, "lblHPylori")), QStringLiteral("Detected"));
        s->save();
        QVERIFY(faeces(10000004, QStringLiteral("HPylori")).startsWith(QStringLiteral("Detected|")));
        QVERIFY(s->load());
    }

    // A tab's first opening after the load reads its section again (an
    // H. pylori without its colours at every first opening, a test that held
    // nothing at the load): the H. pylori lock button follows what that read
    // finds when another workstation stored or removed the result in between.
    // The screen showed another sample first.
    void lockFollowsTheTabsFirstOpening_data()
    {
        QTest::addColumn<QString>("atLoad");  // H. pylori as stored at the load; "" no row
        QTest::addColumn<QString>("column");  // what another workstation stores before the tab is opened
        QTest::addColumn<QVariant>("value");  // (a null removes it; no column: nothing)
        QTest::addColumn<bool>("lockedMeanwhile");
        QTest::addColumn<QString>("lockCaption"); // "" the lock button is not offered
        const QVariant removed(QMetaType(QMetaType::QString));
        QTest::newRow("H. pylori without colours stored after the load")
            << QString() << "HPylori" << QVariant("Positive") << false << "&Lock Result";
        QTest::newRow("H. pylori without colours stored and locked after the load")
            << QString() << "HPylori" << QVariant("Positive") << true << "Un&Lock Result";
        QTest::newRow("H. pylori without colours removed after the load")
            << "Negative" << "HPylori" << removed << false << "";
        QTest::newRow("nothing stored, nothing in between") << QString() << QString() << QVariant() << false << "";
    }
    void lockFollowsTheTabsFirstOpening()
    {
        const int tab = qv::micro::TabHPylori;
        QFETCH(QString, atLoad);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, lockedMeanwhile);
        QFETCH(QString, lockCaption);
        addSiteDetails(10000004, QStringLiteral("Faeces"));
        addSiteDetails(10000005, QStringLiteral("Faeces"));
        db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                   {{QStringLiteral("SampleID"), 10000005LL}, {QStringLiteral("HPylori"), QStringLiteral("Negative")}});
        if (!atLoad.isEmpty())
            db::insert(qvtest::conn(), QStringLiteral("Faeces"),
                       {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("HPylori"), atLoad}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("5"));
        loadSample(*f, QStringLiteral("4"));
        if (!column.isEmpty())
            db::upsert(qvtest::conn(), QStringLiteral("Faeces"), {QStringLiteral("SampleID")},
                       {{QStringLiteral("SampleID"), 10000004LL}, {column, value}});
        if (lockedMeanwhile)
            db::insert(qvtest::conn(), QStringLiteral("LockStatus"),
                       {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("DeptIndex"), tab},
                        {QStringLiteral("Lock"), 1}});
        f->SSTab1->setCurrentIndex(tab);
        QPushButton* lock = f->cmdLock[size_t(tab)];
        QCOMPARE(lock->isVisible(), !lockCaption.isEmpty());
        if (lockCaption.isEmpty())
            return;
        QCOMPARE(lock->text(), lockCaption);
        // The lock as shown is the one a press turns over.
        lock->click();
        QCOMPARE(qv::IsSectionLocked(10000004, tab), !lockedMeanwhile);
    }

    // An edited colour list is used by the next click.
    void titlesMenuReloadsTheList()
    {
        qv::MicroSideScreens::colourList = [](const QString& type, const QString&, const QString&) {
            addColourEntry(type, QStringLiteral("Trace"), 0, 65535, 0);
        };
        addSiteDetails(10000006, QStringLiteral("Faeces"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("6"));
        f->mnuListsTitlesSub_Click(0); // FOB
        qv::MicroSideScreens::colourList = nullptr;
        QWidget* ob0 = control(*f, qv::micro::TabFOB, "lblFOB_0");
        QTest::mouseClick(ob0, Qt::LeftButton);
        QCOMPARE(text(ob0), QStringLiteral("Trace"));
    }

    // A negative GDH adds the laboratory's comment once; moving the result
    // on from negative takes back what that click added (it would stand
    // beside another result), and leaves the rest of the comment.
    void negativeGdhComment()
    {
        auto f = leakedSampleOnCDiff();
        QWidget* gdh = control(*f, qv::micro::TabCDiff, "lblGDH");
        QTest::mouseClick(gdh, Qt::LeftButton); // "GDH Negative"
        QCOMPARE(f->txtCDiffMSC->toPlainText(), QStringLiteral("Sample leaked. GDH not detected."));
        QTest::mouseClick(gdh, Qt::LeftButton); // back to empty
        QCOMPARE(f->txtCDiffMSC->toPlainText(), QStringLiteral("Sample leaked."));
        QCOMPARE(storedCDiffComment(),
                 QStringLiteral("Sample leaked."));
        QTest::mouseClick(gdh, Qt::LeftButton); // negative again
        QCOMPARE(f->txtCDiffMSC->toPlainText(), QStringLiteral("Sample leaked. GDH not detected."));
    }

    // The negative comment rule writes the C. difficile comment at once: not
    // into a section validated at another workstation since it was shown,
    // neither added nor taken back; told in the lock's sentence, the stored
    // comment kept.
    void aNegativeCommentIsNotWrittenIntoASectionValidatedMeanwhile_data()
    {
        QTest::addColumn<bool>("takeBack"); // validated after the comment was added, then moved on from negative
        QTest::newRow("added") << false;
        QTest::newRow("taken back") << true;
    }
    void aNegativeCommentIsNotWrittenIntoASectionValidatedMeanwhile()
    {
        QFETCH(bool, takeBack);
        auto f = leakedSampleOnCDiff();
        QWidget* gdh = control(*f, qv::micro::TabCDiff, "lblGDH");
        if (takeBack)
            QTest::mouseClick(gdh, Qt::LeftButton); // "GDH Negative": added
        const QString before = storedCDiffComment();
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second,
                     QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid) VALUES (10000005, 'G', 1)"));
        }
        qv::BoxHook::reset();
        QTest::mouseClick(gdh, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("Sample 5 was validated at another workstation after you opened it. Nothing "
                                            "was saved; your entries are still on the screen.")});
        QCOMPARE(storedCDiffComment(),
                 before);
    }

    // A negative comment that cannot be added (the comments' table held or
    // gone) is said once; the box shows the comment as stored, and moving the
    // result on from negative takes nothing back.
    void aNegativeCommentNotAddedIsTold()
    {
        auto f = leakedSampleOnCDiff();
        QWidget* gdh = control(*f, qv::micro::TabCDiff, "lblGDH");
        qv::BoxHook::reset();
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE Observations RENAME TO ObservationsAway"));
        QTest::mouseClick(gdh, Qt::LeftButton); // "GDH Negative"
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE ObservationsAway RENAME TO Observations"));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The negative comment could not be added to the comment of sample 5.")});
        QCOMPARE(f->txtCDiffMSC->toPlainText(), QStringLiteral("Sample leaked."));
        QTest::mouseClick(gdh, Qt::LeftButton); // on from negative
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QCOMPARE(f->txtCDiffMSC->toPlainText(), QStringLiteral("Sample leaked."));
        QCOMPARE(storedCDiffComment(),
                 QStringLiteral("Sample leaked."));
    }

    // The negative comment joins a C. difficile comment typed and not yet
    // saved instead of replacing it; the stored comment holds it at once and
    // is what the screen then holds as loaded: a box nobody touched asks
    // nothing on leaving, and a Save of the typing is not refused as changed
    // at another workstation and keeps the comment once.
    void negativeCommentJoinsTheTyping_data()
    {
        QTest::addColumn<QString>("typed"); // before the click ("" none)
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved"); // the comment after a Save ("" no Save: leaving asks nothing)
        QTest::newRow("nothing typed: shown as stored, nothing asked")
            << "" << "Sample leaked. GDH not detected." << "";
        QTest::newRow("typed after the stored comment: kept, the rule's text after it")
            << " Urgent" << "Sample leaked. Urgent GDH not detected." << "Sample leaked. Urgent GDH not detected.";
        QTest::newRow("typed holding the rule's text: kept as typed")
            << " GDH not detected." << "Sample leaked. GDH not detected." << "Sample leaked. GDH not detected.";
    }
    void negativeCommentJoinsTheTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        auto f = leakedSampleOnCDiff();
        if (!typed.isEmpty()) {
            f->txtCDiffMSC->setFocus();
            QTest::keyClick(f->txtCDiffMSC, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(f->txtCDiffMSC, typed);
        }
        QTest::mouseClick(control(*f, qv::micro::TabCDiff, "lblGDH"), Qt::LeftButton); // "GDH Negative"
        QCOMPARE(f->txtCDiffMSC->toPlainText(), shown);
        QCOMPARE(storedCDiffComment(), typed.contains(QLatin1String("GDH")) ? QStringLiteral("Sample leaked.")
                                                                            : QStringLiteral("Sample leaked. GDH not detected."));
        QCOMPARE(f->commentsChanged(false), !typed.isEmpty());
        qv::BoxHook::reset();
        if (!saved.isEmpty()) {
            f->cmdSaveHold_Click();
            QCOMPARE(storedCDiffComment(), saved);
        }
        // Nothing is left to ask about: the result clicked was saved, or is given up.
        qv::BoxHook::push(qv::vbNo);
        f->close();
        for (const QString& t : qv::BoxHook::texts())
            QVERIFY2(!t.contains(QLatin1String("Comment")) && !t.contains(QLatin1String("another workstation")), qPrintable(t));
        QCOMPARE(storedCDiffComment(), saved.isEmpty() ? QStringLiteral("Sample leaked. GDH not detected.") : saved);
    }

    // The negative comment taken back is written over the C. difficile
    // comment as the screen read it: what was typed there goes with it, the
    // other comments are not written; one changed or deleted at another
    // workstation meanwhile is refused in one sentence, the typing kept, and
    // the next move on from negative takes the comment back from the one
    // then stored.
    void negativeCommentTakenBackOverTheCommentRead_data()
    {
        QTest::addColumn<QString>("typed");     // after the negative comment ("" none)
        QTest::addColumn<QString>("elsewhere"); // SQL run by another workstation ("" none)
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");    // the C. difficile comment in the end
        const QString changed = QStringLiteral("UPDATE Observations SET Comment = 'Sample leaked. GDH not detected. "
                                               "Seen by AB.' WHERE SampleID = 10000007 AND Discipline = 'MICROCDIFF'");
        const QString deleted =
            QStringLiteral("DELETE FROM Observations WHERE SampleID = 10000007 AND Discipline = 'MICROCDIFF'");
        QTest::newRow("taken back") << "" << "" << false << "Sample leaked.";
        QTest::newRow("typed after it, written with it") << " Urgent" << "" << false << "Sample leaked. Urgent";
        QTest::newRow("another comment stored meanwhile is kept")
            << "" << "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (10000007, 'MicroCS', 'E1')"
            << false << "Sample leaked.";
        QTest::newRow("an untouched comment changed meanwhile is kept")
            << "" << "UPDATE Observations SET Comment = 'E1' WHERE SampleID = 10000007 AND Discipline = 'Demographic'"
            << false << "Sample leaked.";
        QTest::newRow("the comment changed elsewhere is refused") << "" << changed << true << "Sample leaked. Seen by AB.";
        QTest::newRow("typed, the comment changed elsewhere is refused")
            << " Urgent" << changed << true << "Sample leaked. Urgent";
        QTest::newRow("the comment deleted elsewhere is refused") << "" << deleted << true << "";
    }
    void negativeCommentTakenBackOverTheCommentRead()
    {
        QFETCH(QString, typed);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        qv::SaveOptionSetting(QStringLiteral("MicrobiologyCDiffGDHNegativeComment"), QStringLiteral("GDH not detected."));
        addSiteDetails(10000007, QStringLiteral("Faeces"));
        for (const auto& [discipline, text] : {std::pair{"MICROCDIFF", "Sample leaked."}, std::pair{"Demographic", "Demo"}})
            db::insert(qvtest::conn(), QStringLiteral("Observations"),
                       {{QStringLiteral("SampleID"), 10000007LL}, {QStringLiteral("Discipline"), QString::fromLatin1(discipline)},
                        {QStringLiteral("Comment"), QString::fromLatin1(text)}});
        auto comment = [](const char* discipline) {
            return db::scalar(qvtest::conn(),
                              QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 10000007 AND Discipline = ?"),
                              {QString::fromLatin1(discipline)})
                .toString();
        };
        auto f = openScreen();
        loadSample(*f, QStringLiteral("7"));
        f->SSTab1->setCurrentIndex(qv::micro::TabCDiff);
        QWidget* gdh = control(*f, qv::micro::TabCDiff, "lblGDH");
        QTest::mouseClick(gdh, Qt::LeftButton); // "GDH Negative"
        QCOMPARE(comment("MICROCDIFF"), QStringLiteral("Sample leaked. GDH not detected."));
        if (!typed.isEmpty()) {
            f->txtCDiffMSC->setFocus();
            QTest::keyClick(f->txtCDiffMSC, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(f->txtCDiffMSC, typed);
        }
        const QString shown = f->txtCDiffMSC->toPlainText();
        if (!elsewhere.isEmpty())
            db::exec(qvtest::conn(), elsewhere);
        const QString before = comment("MICROCDIFF");
        qv::BoxHook::reset();
        QTest::mouseClick(gdh, Qt::LeftButton); // moved on from negative
        if (refused) {
            QCOMPARE(qv::BoxHook::texts(),
                     QStringList{QStringLiteral("The comment of sample 7 was changed at another workstation after you opened "
                                                "it (C. difficile Comment). Nothing was saved; your entries are still on "
                                                "the screen.")});
            QCOMPARE(comment("MICROCDIFF"), before);
            QCOMPARE(f->txtCDiffMSC->toPlainText(), typed.isEmpty() ? before : shown);
            qv::BoxHook::reset();
            QTest::mouseClick(gdh, Qt::LeftButton); // negative again
            QTest::mouseClick(gdh, Qt::LeftButton); // and on
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(comment("MICROCDIFF"), stored);
        QCOMPARE(comment("Demographic"), elsewhere.contains(QLatin1String("Demographic")) ? QStringLiteral("E1")
                                                                                          : QStringLiteral("Demo"));
        if (elsewhere.contains(QLatin1String("MicroCS")))
            QCOMPARE(comment("MicroCS"), QStringLiteral("E1"));
        QCOMPARE(f->txtCDiffMSC->toPlainText(), stored);
    }
};

QV_TEST(TestSingleTests)

} // namespace tst_singletestsFile

#include "tst_singletests.moc"
