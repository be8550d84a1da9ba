// The blood-culture tab of the microbiology sample screen and the
// blood-culture identification screen, offscreen. The rows the instrument
// interfaces write are written here as they would be.
#include "MicroFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "support/RefuseWrites.h"
#include "db/TextAsTyped.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "micro/BloodCulture.h"
#include "micro/LockStatus.h"
#include "micro/Isolates.h"
#include "micro/screens/MicroCultureTab.h"
#include "micro/screens/frmEditBloodCulture.h"
#include "micro/screens/frmEditIdentification.h"
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using namespace microtest;
using qv::frmEditMicrobiologyNew;
using qv::micro::ReportMark;

namespace tst_bloodcultureFile {

// Checks how bottle readings, isolates, sensitivities, comments and print requests pass between
// the tables and three screens: the sample screen's blood-culture tab, the blood-culture screen
// and the identification screen. A test usually writes rows straight into the tables, opens a
// screen, drives its handlers or widgets, then compares widgets, recorded message boxes and
// tables. Another workstation is played by writing to the tables after the screen has loaded.
// Answers to boxes must be queued in BoxHook before the step that asks. Screens fetched through
// Screen::instance are shared between tests, so they have to be unloaded again.
constexpr qint64 Typed = 300;
// One sample has two numbers. Orders (BactOrders) and requests (BloodCultureRequests) are looked
// up under Typed; readings, isolates, sensitivities, demographics, comments and print rows under
// Stored. Some SQL texts below spell Stored out as 10000300 and some messages say "Sample 300", so
// a change of Typed must be made there as well.
constexpr qint64 Stored = Offset + Typed;

// Shows the sample screen and then calls activate() itself, so the activation step does not depend
// on the window system. The caller owns the screen, and it goes when the pointer leaves the test's
// scope.
std::unique_ptr<frmEditMicrobiologyNew> openScreen()
{
    auto f = std::make_unique<frmEditMicrobiologyNew>();
    f->show();
    f->activate();
    return f;
}

// Enters the number, runs the lost-focus handler directly and turns to the blood-culture tab.
// Calling it again with the same number is how the tests read the sample afresh after changing the
// tables. A test about which tab gets shown must not use it, since it picks the tab itself.
void loadSample(frmEditMicrobiologyNew& f, qint64 typed)
{
    f.txtSampleID->setText(QString::number(typed));
    f.txtSampleID_LostFocus();
    f.SSTab1->setCurrentIndex(qv::micro::TabBloodCulture);
}

// Writes one reading of a bottle, dated 2 March 2026, so that only the time given decides which
// reading is newer. A bottle gets several readings by calling this again with the same bottle
// number; valid is 0 unless the test passes 1.
void addReading(qint64 stored, const QString& bottle, const QString& type, const QString& result, const QTime& at,
                int valid = 0)
{
    db::insert(qvtest::conn(), QStringLiteral("BloodCultureResults"),
               {{QStringLiteral("SampleID"), stored}, {QStringLiteral("BottleNumber"), bottle},
                {QStringLiteral("TypeOfTest"), type}, {QStringLiteral("Result"), result},
                {QStringLiteral("RunDateTime"), QDateTime(QDate(2026, 3, 2), at)},
                {QStringLiteral("TTD"), 12.5}, {QStringLiteral("Valid"), valid}});
}

// The grid of readings, found by object name; findChild gives null if no such widget exists, and
// callers use the result unchecked. Row 0 is the heading. The tests rely on column 0 for the run
// time, 1 for the bottle, 3 for the result in words and 5 for the Valid picture.
qv::FlexGrid* gBC(frmEditMicrobiologyNew& f)
{
    return f.findChild<qv::FlexGrid*>(QStringLiteral("gBC"));
}

// The order button of a reading. Buttons count from 0 and grid rows from 1, so button i belongs to
// row i + 1: with B1, B2 and B3 on rows 1 to 3, vitek(f, 2) is the button of B3.
QPushButton* vitek(frmEditMicrobiologyNew& f, int i)
{
    return f.findChild<QPushButton*>(QStringLiteral("cmdVitek_%1").arg(i));
}

// Tests of the tab on the sample screen and of the identification screen. Qt Test runs init() and
// cleanup() around each data row, so the rows of a table-driven test do not see each other's
// database changes. cleanup() closes no screen here, so a test that opens the identification
// screen has to close it itself.
class TestBloodCulture : public QObject {
    Q_OBJECT
private slots:
    // Gives the sample its site before a test starts, so loading it shows a blood culture straight
    // away. A test in which the site is to be chosen by hand must first delete these site details.
    void init()
    {
        reset();
        qv::BoxHook::reset();
        addSite(QStringLiteral("BC"), QStringLiteral("Blood Culture"), 1);
        setUpSite(QStringLiteral("Blood Culture"), {12});
        addSiteDetails(Stored, QStringLiteral("Blood Culture"));
    }
    // Drops answers and messages left over, so that an answer queued but not used is not taken by
    // a box of a later test.
    void cleanup() { qv::BoxHook::reset(); }

    // The option column holds the configured code of the aerobic bottle, empty when the setting is
    // left alone. Case is ignored on both sides: "bsn" as a reading's type gives N, and the
    // setting "aer" matches the type "AER". A type that matches no code gives an empty letter.
    void bottleLettersIgnoreCase_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("letter");
        QTest::newRow("default aerobic") << "" << "BSA" << "A";
        QTest::newRow("lower-case code") << "" << "bsn" << "N";
        QTest::newRow("FAN") << "" << "BFA" << "F";
        QTest::newRow("lower-case option") << "aer" << "AER" << "A";
        QTest::newRow("unknown") << "" << "XYZ" << "";
    }
    void bottleLettersIgnoreCase()
    {
        QFETCH(QString, option);
        QFETCH(QString, type);
        QFETCH(QString, letter);
        // The setting is written only when the row names one; the other rows check the codes that
        // hold without it, such as BSA for A.
        if (!option.isEmpty())
            qv::SaveOptionSetting(QStringLiteral("BcAerobicBottle"), option);
        QCOMPARE(qv::micro::BottleLetter(type), letter);
    }

    // The identification Observa button of a blood culture turns to the
    // bottles' tab and orders nothing.
    void observaButtonOfABloodCulture()
    {
        auto f = openScreen();
        // The number is entered by hand here because loadSample() would already turn to the
        // blood-culture tab, and the check of the current tab below would then pass without the
        // button doing anything.
        f->txtSampleID->setText(QString::number(Typed));
        f->txtSampleID_LostFocus();
        f->cmbSite->setEditText(QStringLiteral("Blood Culture"));
        // QPushButton::click() does nothing on a disabled button, so the button is enabled by
        // force to make sure that its handler runs.
        f->cmdObserva[0]->setEnabled(true);
        f->cmdObserva[0]->click();
        QCOMPARE(f->SSTab1->currentIndex(), int(qv::micro::TabBloodCulture));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders"), {}), 0);
    }

    // A bottle's mark and its order are shown only once stored: when the
    // write cannot be made (its table taken away) the user is told once and
    // the tab shows what is stored.
    void aBottleMarkNotStoredIsNotShown_data()
    {
        QTest::addColumn<bool>("order");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a bottle marked valid") << false << "BloodCultureResults" << "Mark bottle B1 valid";
        QTest::newRow("a bottle ordered on the identification instrument") << true << "BactOrders" << "Order on Vitek";
    }
    // Makes the write fail by renaming its table for the length of one click. Afterwards the
    // picture, the button's text and both tables must be as they were before the click.
    void aBottleMarkNotStoredIsNotShown()
    {
        QFETCH(bool, order);
        QFETCH(QString, away);
        QFETCH(QString, caption);
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(10, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        // An order is refused without a name and a date of birth. Both are filled in so that the
        // order gets as far as its write, and the message checked below is that of the failed
        // write and not that of missing patient details.
        f->txtName->setText(QStringLiteral("Doe, Jane"));
        f->txtDoB->setText(QStringLiteral("01/02/1970"));
        auto* g = gBC(*f);
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Cross);
        // Clears what loading the sample may have recorded, so the list compared below holds just
        // what the click said.
        qv::BoxHook::reset();
        // With away set to BactOrders this runs ALTER TABLE BactOrders RENAME TO BactOrdersAway. A
        // statement on the old name then fails as a real database error, while the rows stay
        // intact for the way back.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(away));
        if (order)
            vitek(*f, 0)->click();
        else
            g->clickCell(1, 5);
        // The table gets its name back before any check, because the counts below read it, and a
        // check that fails leaves the test at once.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(away));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(caption)});
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Cross);
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Order on Vitek"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders"), {}), 0);
    }

    // Readings "**" are never listed; "No info available" only with a request.
    void hiddenReadingsAndRequests()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("**"), QTime(10, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        // Two rows are the heading and one blank row: a grid with nothing to list keeps an empty
        // line, and that line later carries "No info available".
        QCOMPARE(gBC(*f)->rows(), 2);
        QVERIFY(gBC(*f)->textMatrix(1, 1).isEmpty());
        QVERIFY(gBC(*f)->textMatrix(1, 3).isEmpty());

        // The request is recorded under the typed number, not the stored one, and the query below
        // looks it up the same way.
        qv::micro::SaveBloodCultureRequest(Typed, qv::UserName);
        loadSample(*f, Typed);
        QCOMPARE(gBC(*f)->textMatrix(1, 3), QStringLiteral("No info available"));
        QCOMPARE(row(QStringLiteral("SELECT RequestedBy FROM BloodCultureRequests WHERE SampleID = ?"), {Typed})[0]
                     .toString(),
                 qv::UserName);
    }

    // Newest reading first; order buttons from the bottle's order state; two
    // aerobic bottles share one order row; an isolate makes "Resulted".
    void readingsAndOrders()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(14, 0), 1);
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSN"), QStringLiteral("+"), QTime(12, 0));
        addReading(Stored, QStringLiteral("B3"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(11, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        // Row 1 is the 14:00 reading although it was inserted second, and row 4 is the 10:00 one.
        // The stored "+" is shown as "Positive" and "*" as "Negative to date. Still under Test";
        // the run time is shown with day, month and two-digit year.
        QCOMPARE(g->textMatrix(1, 3), QStringLiteral("Positive"));
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("02/03/26 14:00"));
        QCOMPARE(g->textMatrix(4, 3), QStringLiteral("Negative to date. Still under Test"));
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Tick);
        QVERIFY(vitek(*f, 0)->isEnabled());
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Order on Vitek"));

        // Without name or date of birth nothing is ordered.
        vitek(*f, 0)->click();
        QCOMPARE(qv::BoxHook::texts().last(),
                 QStringLiteral("Patient name and date of birth must be provided before ordering to vitek"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders"), {}), 0);

        f->txtName->setText(QStringLiteral("Doe, Jane"));
        f->txtDoB->setText(QStringLiteral("01/02/1970"));
        vitek(*f, 0)->click();
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Requested"));
        vitek(*f, 2)->click(); // the other aerobic bottle
        // The order is kept per sample and bottle letter, not per bottle number. B1 and B3 both
        // give the letter A, so one row stands for both after the two clicks.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders WHERE SampleID = ? AND TestRequested = 'A'"),
                       {Typed}),
                 1);

        // Isolate 4 belongs to the anaerobic bottle: it turns the button of B2 to "Resulted",
        // while button 0 of the aerobic B1 still says "Requested".
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 4},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Coliforms")}});
        qv::BoxHook::push(qv::vbNo); // the name and date of birth typed are not saved
        loadSample(*f, Typed);
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Requested"));
        QCOMPARE(vitek(*f, 1)->text(), QStringLiteral("Resulted"));
        QVERIFY(!vitek(*f, 1)->isEnabled());
        // IsVitekOrdered takes both numbers, since orders are kept under the typed one and
        // isolates under the stored one. Letter F has neither an order nor an isolate here, which
        // gives -1.
        QCOMPARE(qv::micro::IsVitekOrdered(Typed, Stored, QStringLiteral("F")), -1);
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 2},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Coliforms")}});
        // Letter A still has its order row from above, yet the answer is 2 once isolate 2 exists:
        // a result outranks an order.
        QCOMPARE(qv::micro::IsVitekOrdered(Typed, Stored, QStringLiteral("A")), 2);
    }

    // The "Valid" cell toggles the stored validity of every reading of the bottle.
    // A reading without a run time counts as the oldest on either database:
    // it is listed after the timed ones and never stands as the bottle's
    // newest reading over the isolates.
    void aReadingWithoutARunTimeIsTheOldest_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("readings listed newest first") << "list";
        QTest::newRow("newest reading of each bottle") << "newest";
    }
    // The "+" reading gets the latest time first and then loses it. If a missing time sorted as
    // newest, or if the old time still counted, "+" would come first; the expected order is "-"
    // (12:00), "*" (10:00), "+" (no time).
    void aReadingWithoutARunTimeIsTheOldest()
    {
        QFETCH(QString, read);
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(14, 0));
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSA"), QStringLiteral("-"), QTime(12, 0));
        // Just one reading is "+", so the result is enough to pick the row that loses its time.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE BloodCultureResults SET RunDateTime = NULL WHERE Result = '+'"));
        if (read == QLatin1String("list")) {
            QStringList results;
            for (const qv::micro::BottleReading& b : qv::micro::LoadBottleReadings(Stored))
                results << b.result;
            QCOMPARE(results, (QStringList{"-", "*", "+"}));
        } else {
            const QMap<int, qv::micro::BottleSummary> newest = qv::micro::NewestBottleReadings(Stored);
            // The key stands for the type of bottle, not its number. B1 and B2 are both BSA, and
            // the newest timed reading among them is the "-" of B2 at 12:00, so key 1 gives "-"
            // and not the "*" of B1.
            QCOMPARE(newest.value(1).result, QStringLiteral("-"));
        }
    }

    // Clicks the Valid cell of row 1 on and off again. Both readings of B1 are written although
    // one row is clicked, which is why the count goes from 0 to 2 and back to 0. A click in
    // another column writes nothing.
    void validCellToggles()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("-"), QTime(14, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        g->clickCell(1, 3); // another column: nothing
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);
        g->clickCell(1, 5);
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Tick);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 2);
        g->clickCell(1, 5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);

        // A locked section disables the whole frame.
        qv::StoreSectionLock(Stored, qv::micro::TabBloodCulture, true);
        loadSample(*f, Typed);
        QVERIFY(!f->findChild<QWidget*>(QStringLiteral("fraBC"))->isEnabled());
    }

    // Choosing the blood-culture site (any case) with the instrument in use
    // asks whether to order one; Yes needs the patient's name, date of birth
    // and sex, saves the details and records the request under the typed
    // number.
    void choosingBloodCultureOrdersIt_data()
    {
        QTest::addColumn<QString>("inUse");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("away");
        const QString ask = QStringLiteral("Order Blood Culture?");
        const QString notDone = QStringLiteral("\"Order Blood Culture\" could not be done. Nothing was changed.");
        QTest::newRow("instrument not in use: nothing asked") << "0" << "Male" << 0 << QStringList{} << false << "";
        QTest::newRow("No: nothing ordered") << "1" << "Male" << int(qv::vbNo) << QStringList{ask} << false << "";
        QTest::newRow("Yes without the sex: refused")
            << "1" << "" << int(qv::vbYes) << QStringList{ask, QStringLiteral("Must have patient Name, DoB, and Sex")}
            << false << "";
        QTest::newRow("Yes with the patient: ordered")
            << "1" << "Male" << int(qv::vbYes) << QStringList{ask} << true << "";
        // The order goes with the details: neither is stored without the other.
        QTest::newRow("Yes, the details cannot be saved: told, nothing ordered")
            << "1" << "Male" << int(qv::vbYes) << QStringList{ask, notDone} << false << "Demographics";
        QTest::newRow("Yes, the order cannot be stored: told, the details not saved either")
            << "1" << "Male" << int(qv::vbYes) << QStringList{ask, notDone} << false << "BloodCultureRequests";
    }
    // Loads a sample without a site, types the patient, enters the site and runs the handler of
    // the site box. The request and the demographics are then counted together, because both must
    // be there or both missing.
    void choosingBloodCultureOrdersIt()
    {
        QFETCH(QString, inUse);
        QFETCH(QString, sex);
        QFETCH(int, answer);
        QFETCH(QStringList, said);
        QFETCH(bool, requested);
        QFETCH(QString, away);
        qv::SaveOptionSetting(QStringLiteral("Bactek3DInUse"), inUse);
        // init() has already given the sample its site. It is removed so that entering "blood
        // culture" below is a first choice of site.
        db::exec(qvtest::conn(), QStringLiteral("DELETE FROM MicroSiteDetails"));
        auto f = openScreen();
        f->txtSampleID->setText(QString::number(Typed));
        f->txtSampleID_LostFocus();
        f->txtName->setText(QStringLiteral("Doe Jane"));
        f->txtDoB->setText(QStringLiteral("01/02/1970"));
        f->txtSex->setText(sex);
        // The text is set in lower case to check that the site is recognised in any case. The
        // handler is called separately below, after the answer is queued and the table hidden.
        f->cmbSite->setEditText(QStringLiteral("blood culture"));
        // The reset comes after the entries, so boxes from loading and typing are not counted, and
        // before the push, since it would also drop a queued answer.
        qv::BoxHook::reset();
        if (answer)
            qv::BoxHook::push(long(answer));
        if (!away.isEmpty())
            db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(away));
        f->cmbSite_Click();
        if (!away.isEmpty())
            db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(away));
        QCOMPARE(qv::BoxHook::texts(), said);
        if (!away.isEmpty())
            QCOMPARE(f->cmbSite->currentText(), QStringLiteral("blood culture")); // the choice stays, as typed
        // The two counts use different numbers: the request is found under Typed, with Programmed
        // still 0, and the patient's details under Stored.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureRequests WHERE SampleID = ? AND RequestedBy = ? "
                                      "AND Programmed = 0"),
                       {Typed, qv::UserName}),
                 requested ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE SampleID = ? AND PatName = 'Doe Jane'"),
                       {Stored}),
                 requested ? 1 : 0);
        // Of the data rows, just the one without the sex has two boxes and no hidden table. There
        // the site box is emptied again, whereas after a failed write the choice stays.
        if (said.size() == 2 && away.isEmpty())
            QCOMPARE(f->cmbSite->currentText(), QString());
    }

    // A bottle shown on two rows (two readings) is one bottle: a mark set on
    // one row shows on both, and a second click on the other takes it off.
    // Two bottles of one type share their order: both buttons say so.
    void aBottleShownTwiceHasOneState()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(14, 0));
        addReading(Stored, QStringLiteral("B3"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(12, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        g->clickCell(1, 5);
        QCOMPARE(g->cellPicture(3, 5), qv::GridPicture::Tick);
        g->clickCell(3, 5);
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Cross);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);

        f->txtName->setText(QStringLiteral("Doe, Jane"));
        f->txtDoB->setText(QStringLiteral("01/02/1970"));
        vitek(*f, 0)->click();
        // Button 1 belongs to B3, which was not clicked. It changes because B3 is of type BSA like
        // B1, and the order is kept by type; it is disabled too, so the same order cannot be
        // placed twice.
        QCOMPARE(vitek(*f, 1)->text(), QStringLiteral("Requested"));
        QVERIFY(!vitek(*f, 1)->isEnabled());
    }

    // A bottle's mark is not stored over a lock of the section taken at
    // another workstation since the bottles were shown; the tab is then
    // shown locked and a second click stores nothing either.
    void aBottleMarkIsNotWrittenOverALockTakenMeanwhile()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(14, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        qv::StoreSectionLock(Stored, qv::micro::TabBloodCulture, true);
        // The first round meets the lock and gets its message. It also disables the frame, so the
        // second round gets no box at all, which shows that the tab took over the lock without the
        // sample being loaded again.
        for (int click = 0; click < 2; ++click) {
            qv::BoxHook::reset();
            g->clickCell(1, 5);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);
            // Once refused, the tab shows the lock and takes no click.
            QCOMPARE(qv::BoxHook::texts().size(), click == 0 ? 1 : 0);
            if (click == 0)
                QCOMPARE(qv::BoxHook::texts().first(),
                         QStringLiteral("Sample 300 was locked at another workstation after you opened it. Nothing was "
                                        "saved; your entries are still on the screen."));
            QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Cross);
            QVERIFY(!f->findChild<QWidget*>(QStringLiteral("fraBC"))->isEnabled());
        }
    }

    // A Valid click marks the readings of the bottle the tab shows, and only
    // while they are what it shows: a reading the instrument added or
    // changed since, or a mark set at another workstation, refuses the click
    // in one sentence and the tab is read again; a withheld ("**") reading,
    // never shown, is never marked.
    void aBottleIsMarkedOnlyAsShown_data()
    {
        QTest::addColumn<QString>("meanwhile"); // run on another connection after the load
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("validAfter");    // readings stored valid afterwards
        QTest::addColumn<int>("rowsAfter");     // readings listed afterwards
        QTest::newRow("as shown: both readings marked") << "" << false << 2 << 2;
        // The new reading is listed when the tab is read again, so B1 has three rows afterwards.
        // None is valid: the two readings already on show must not be marked when the bottle has
        // meanwhile turned positive.
        QTest::newRow("a positive reading added by the instrument since: refused")
            << "INSERT INTO BloodCultureResults (SampleID, BottleNumber, TypeOfTest, Result, RunDateTime, TTD, Valid) "
               "VALUES (10000300, 'B1', 'BSA', '+', '2026-03-02 18:00:00', 20.5, 0)"
            << true << 0 << 3;
        QTest::newRow("a reading changed to positive since: refused")
            << "UPDATE BloodCultureResults SET Result = '+' WHERE SampleID = 10000300 AND Result = '*'" << true << 0 << 2;
        // One valid reading is left: the mark set at the other workstation stays, and the refused
        // click neither removes it nor adds the second one.
        QTest::newRow("marked valid at another workstation since: refused")
            << "UPDATE BloodCultureResults SET Valid = 1 WHERE BottleNumber = 'B1' AND Result = '-'" << true << 1 << 2;
        // A "**" reading is not listed, so its arrival is no change to what the user sees. The
        // click goes through and marks the two listed readings; the count of 2 shows that the
        // hidden third was left out.
        QTest::newRow("a withheld reading added since: the readings shown marked, not it")
            << "INSERT INTO BloodCultureResults (SampleID, BottleNumber, TypeOfTest, Result, RunDateTime, TTD, Valid) "
               "VALUES (10000300, 'B1', 'BSA', '**', '2026-03-02 18:00:00', 20.5, 0)"
            << false << 2 << 2;
    }
    // Loads the sample, makes the change over a second connection, then clicks the Valid cell of
    // row 1, which is B1's reading of 14:00. The boxes, the stored marks and the grid are compared
    // in turn.
    void aBottleIsMarkedOnlyAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        QFETCH(int, validAfter);
        QFETCH(int, rowsAfter);
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("-"), QTime(14, 0));
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSN"), QStringLiteral("-"), QTime(12, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        if (!meanwhile.isEmpty()) {
            // The change goes in over a connection of its own, which is closed at the end of this
            // block, so nothing of it is still open when the click writes.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile);
        }
        qv::BoxHook::reset();
        g->clickCell(1, 5);
        QCOMPARE(qv::BoxHook::texts(),
                 refused ? QStringList{qv::micro::BottleChangedText(QString::number(Typed), QStringLiteral("B1"))}
                         : QStringList{});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE BottleNumber = 'B1' AND Valid = 1"),
                       {}),
                 validAfter);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE BottleNumber = 'B2' AND Valid = 1"),
                       {}),
                 0);
        // The grid shows the readings as stored: rows and marks.
        QCOMPARE(g->rows(), 1 + rowsAfter + 1); // B1's readings and B2's
        // The ticks on B1's rows are counted and must equal the stored marks, so a tick left on a
        // refused row, or a mark made elsewhere and not shown, would both be noticed.
        int ticked = 0;
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, 1) == QLatin1String("B1") && g->cellPicture(r, 5) == qv::GridPicture::Tick)
                ++ticked;
        QCOMPARE(ticked, validAfter);
    }

    // The identification screen works on isolates 1 to 6: emptying isolate 2
    // deletes its row and keeps 5 and 6; the sample screen's tab never
    // touches 5 and 6.
    void identificationScreen()
    {
        for (int n : {2, 5, 6}) {
            qv::micro::IdentEntry e;
            e.gram = QStringLiteral("Gram negative rods %1").arg(n);
            qv::micro::SaveIdent(Stored, n, e, qv::UserName);
        }
        auto& s = qv::Screen::instance<qv::frmEditIdentification>();
        // The header hands over the sample number as the text the user typed, and the screen finds
        // the rows stored under Stored from it. It is set before show(), so that the screen knows
        // its sample when it loads.
        qv::BloodCultureHeader h;
        h.lblSampleID = QString::number(Typed);
        h.lblName = QStringLiteral("Doe, Jane");
        s.setHeader(h);
        s.show();
        QCOMPARE(s.cmbGram[5]->currentText(), QStringLiteral("Gram negative rods 5"));
        // Isolate 2 was saved with a Gram stain and nothing else, so clearing that box leaves it
        // empty, and the save has to delete its row.
        s.cmbGram[2]->setEditText(QString());
        // The box is changed by clicking it, and two clicks bring it to "Done". This also makes
        // isolate 1, which has no stored row, the one that the save must insert.
        QTest::mouseClick(s.txtReincubation[1], Qt::LeftButton);
        QTest::mouseClick(s.txtReincubation[1], Qt::LeftButton);
        QCOMPARE(s.txtReincubation[1]->text(), QStringLiteral("Done"));
        // An activation (back from another screen) keeps what is not saved.
        s.activate();
        QCOMPARE(s.txtReincubation[1]->text(), QStringLiteral("Done"));
        // Cancel over unsaved entries asks; No keeps them on show.
        qv::BoxHook::push(qv::vbNo);
        s.cmdCancel_Click();
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Cancel without Saving?"));
        QVERIFY(s.isVisible());
        // A save that fails says so and keeps the entries.
        {
            // Refusing INSERT on UrineIdent is enough to make the save fail, because isolate 1
            // needs a new row. The refusal ends with this block, so the save further down can
            // succeed with the same entries.
            RefuseWrites refuse(QStringLiteral("UrineIdent"), QStringLiteral("INSERT"));
            qv::BoxHook::push(qv::vbOK);
            s.cmdSaveMicro_Click();
        }
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("The identification tests could not be saved."));
        QCOMPARE(s.txtReincubation[1]->text(), QStringLiteral("Done"));
        QVERIFY(s.unsaved());
        s.cmdSaveMicro_Click();
        const auto stored = qv::micro::LoadIdent(Stored, 1, 6);
        // Isolate 1 was inserted, 2 deleted, and 5 and 6 kept. Had the failed save dropped the
        // entries from the screen, 1 would be missing here.
        QCOMPARE(stored.keys(), (QList<int>{1, 5, 6}));
        QVERIFY(!s.unsaved());
        // With nothing left unsaved, Cancel closes the screen without a question, so no answer is
        // queued for it.
        s.cmdCancel_Click();
        QVERIFY(!s.isVisible());
    }

    // The identification screen's save writes only the isolates changed
    // since the load: tests stored meanwhile at another workstation for
    // another isolate stay.
    void identificationSaveWritesOnlyTheIsolatesChanged()
    {
        qv::micro::IdentEntry e;
        e.gram = QStringLiteral("Gram negative rods");
        qv::micro::SaveIdent(Stored, 5, e, qv::UserName);
        auto& s = qv::Screen::instance<qv::frmEditIdentification>();
        qv::BloodCultureHeader h;
        h.lblSampleID = QString::number(Typed);
        s.setHeader(h);
        s.show();
        s.cmbGram[1]->setEditText(QStringLiteral("Gram positive cocci"));
        db::exec(qvtest::conn(), QStringLiteral("UPDATE UrineIdent SET Gram = 'Gram variable' WHERE SampleID = ? AND Isolate = 5"),
                 {Stored});
        s.cmdSaveMicro_Click();
        QCOMPARE(row(QStringLiteral("SELECT Gram FROM UrineIdent WHERE SampleID = ? AND Isolate = 5"), {Stored})[0].toString(),
                 QStringLiteral("Gram variable"));
        QCOMPARE(row(QStringLiteral("SELECT Gram FROM UrineIdent WHERE SampleID = ? AND Isolate = 1"), {Stored})[0].toString(),
                 QStringLiteral("Gram positive cocci"));
        QVERIFY(!s.unsaved());
        s.cmdCancel_Click();
        QVERIFY(qv::BoxHook::texts().isEmpty());
    }

    // Each test is written over the value read: another test of the isolate
    // changed elsewhere stays; the same test changed there, or the row
    // deleted there, refuses the save in one sentence, the typing stays on
    // show, and a second save writes it knowingly.
    void identificationSaveOverAChangeMadeElsewhere_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another test changed elsewhere stays")
            << "UPDATE UrineIdent SET Oxidase = 'Negative'" << false;
        QTest::newRow("the same test changed elsewhere is refused, the typing kept")
            << "UPDATE UrineIdent SET Gram = 'Gram variable'" << true;
        QTest::newRow("the row deleted elsewhere is refused, the typing kept") << "DELETE FROM UrineIdent" << true;
    }
    // Saves once after the change made elsewhere. If that is refused, it saves a second time
    // without typing anything new, and this time the Gram stain must be stored.
    void identificationSaveOverAChangeMadeElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        qv::micro::IdentEntry e;
        e.gram = QStringLiteral("Gram negative rods");
        qv::micro::SaveIdent(Stored, 1, e, QStringLiteral("Earlier"));
        auto& s = qv::Screen::instance<qv::frmEditIdentification>();
        qv::BloodCultureHeader h;
        h.lblSampleID = QString::number(Typed);
        s.setHeader(h);
        s.show();
        s.cmbGram[1]->setEditText(QStringLiteral("Gram positive cocci"));
        db::exec(qvtest::conn(), meanwhile);
        // Puts both tests into one text such as "Gram positive cocci|Negative". COALESCE is needed
        // because joining with NULL gives NULL, which would hide the other value.
        const QString stored = QStringLiteral(
            "SELECT COALESCE(Gram, '') || '|' || COALESCE(Oxidase, '') FROM UrineIdent WHERE SampleID = ? AND Isolate = 1");
        // Read after the change made elsewhere, so a refused save is compared with what the other
        // workstation left. For the deleted row this is an empty text, and a row created again by
        // the refused save would show up as a difference.
        const QString before = db::scalar(qvtest::conn(), stored, {Stored}).toString();
        qv::BoxHook::push(qv::vbOK);
        s.cmdSaveMicro_Click();
        if (!refused) {
            QCOMPARE(db::scalar(qvtest::conn(), stored, {Stored}).toString(), QStringLiteral("Gram positive cocci|Negative"));
            QVERIFY(!s.unsaved());
        } else {
            QCOMPARE(db::scalar(qvtest::conn(), stored, {Stored}).toString(), before);
            QVERIFY2(qv::BoxHook::texts().last().contains(QLatin1String("changed at another workstation")),
                     qPrintable(qv::BoxHook::texts().last()));
            QCOMPARE(qv::BoxHook::texts().size(), 1); // one sentence, no second message
            QCOMPARE(s.cmbGram[1]->currentText(), QStringLiteral("Gram positive cocci"));
            QVERIFY(s.unsaved());
            // The first refusal has told the user about the change, so the same entry is now
            // accepted. The deleted row is written anew as well. Only the part before the bar, the
            // Gram stain, is compared.
            s.cmdSaveMicro_Click();
            QCOMPARE(db::scalar(qvtest::conn(), stored, {Stored}).toString().section(QLatin1Char('|'), 0, 0),
                     QStringLiteral("Gram positive cocci"));
        }
        // The screen object is shared, so it is unloaded here; otherwise the next data row would
        // start with this one's entries.
        qv::BoxHook::reset();
        s.unload();
    }
};

// Opens the shared blood-culture screen for the sample. The header and SampleScreen are set before
// show(). Tests that print pass the sample screen they opened; others leave it null. The reference
// is valid until the screen is unloaded, which cleanup() does if the test has not.
qv::frmEditBloodCulture& openCulture(frmEditMicrobiologyNew* sampleScreen = nullptr)
{
    auto& s = qv::Screen::instance<qv::frmEditBloodCulture>();
    qv::BloodCultureHeader h;
    h.lblSampleID = QString::number(Typed);
    h.lblWard = QStringLiteral("Ward A");
    s.setHeader(h);
    s.SampleScreen = sampleScreen;
    s.show();
    return s;
}

// Sets up the Staphylococci panel with Oxacillin first and Gentamicin second; the tests count on
// this order when they read abRows(n)[0] and abRows(n)[1]. The entry in Lists makes the group
// selectable: without it findText() would return -1 and the box would be left with no group.
void addAntibioticPanel()
{
    for (const auto& [name, code, order] : {std::tuple{"Oxacillin", "OXA", 1}, std::tuple{"Gentamicin", "GEN", 2}}) {
        db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
                   {{QStringLiteral("AntibioticName"), QLatin1String(name)}, {QStringLiteral("Code"), QLatin1String(code)},
                    {QStringLiteral("ListOrder"), order}});
        db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
                   {{QStringLiteral("Site"), QStringLiteral("Generic")}, {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("AntibioticName"), QLatin1String(name)}, {QStringLiteral("ListOrder"), order},
                    {QStringLiteral("PriSec"), QStringLiteral("P")}});
    }
    db::insert(qvtest::conn(), QStringLiteral("Lists"),
               {{QStringLiteral("ListType"), QStringLiteral("OR")}, {QStringLiteral("Code"), QStringLiteral("STA")},
                {QStringLiteral("Text"), QStringLiteral("Staphylococci")}, {QStringLiteral("ListOrder"), 1}});
}

// The panel, and a stored staphylococcus whose oxacillin and gentamicin
// results are not reported, gentamicin excluded for a child.
void addStaphylococcusWithAChildExclusion()
{
    addAntibioticPanel();
    db::insert(qvtest::conn(), QStringLiteral("Isolates"),
               {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 1},
                {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")}});
    // The order follows the panel, so index 0 is oxacillin and index 1 gentamicin. The flag "C"
    // brings up the question "Report Gentamicin on a Child?", and Report 0 makes both rows start
    // with a cross.
    for (const auto& [code, name, cpo] : {std::tuple{"OXA", "Oxacillin", ""}, std::tuple{"GEN", "Gentamicin", "C"}})
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("AntibioticCode"), QLatin1String(code)},
                    {QStringLiteral("Antibiotic"), QLatin1String(name)}, {QStringLiteral("RSI"), QStringLiteral("S")},
                    {QStringLiteral("CPOFlag"), QLatin1String(cpo)}, {QStringLiteral("Report"), 0}});
}

// Tests of the blood-culture screen with its six isolates, and of how it shares a sample with the
// sample screen. The screen is one shared object, so most tests leave closing it to cleanup(); a
// test unloads it itself where the next step needs it gone.
class TestBloodCultureScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::BoxHook::reset();
        addSite(QStringLiteral("BC"), QStringLiteral("Blood Culture"), 1);
        setUpSite(QStringLiteral("Blood Culture"), {4, 12});
        addSiteDetails(Stored, QStringLiteral("Blood Culture"));
    }
    // Also runs when a test stops at a failed check, so a screen left open with entries does not
    // reach the next test. isLoaded() is asked first because instance() would create a screen just
    // to close it.
    void cleanup()
    {
        if (qv::Screen::isLoaded<qv::frmEditBloodCulture>()) {
            // The guard is dropped before the unload, so that entries a test left unsaved do not
            // bring up the question whether to save them.
            qv::Screen::instance<qv::frmEditBloodCulture>().leaveGuard().drop();
            qv::Screen::instance<qv::frmEditBloodCulture>().unload();
        }
        qv::BoxHook::reset();
    }

    // The newest reading of each bottle shows; only a bottle whose newest
    // reading is negative gets its sterile isolate, once.
    void negativeBottles()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("-"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSN"), QStringLiteral("+"), QTime(11, 0));
        addReading(Stored, QStringLiteral("B3"), QStringLiteral("BFA"), QStringLiteral("-"), QTime(9, 0));
        addReading(Stored, QStringLiteral("B3"), QStringLiteral("bfa"), QStringLiteral("*"), QTime(15, 0));
        auto& s = openCulture();
        QCOMPARE(s.lblBC[1]->text(), QStringLiteral("BSA Negative"));
        QCOMPARE(s.lblBC[3]->text(), QStringLiteral("BSN Positive"));
        QCOMPARE(s.lblBC[5]->text(), QStringLiteral("bfa Neg to date"));
        QCOMPARE(s.cmbOrgName[1]->currentText(), QStringLiteral("Sterile after 5 days"));
        // A second load of the same readings must find the sterile isolate already there; the
        // count stays at 1.
        s.LoadCultureDetails();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE SampleID = ?"), {Stored}), 1);
        QCOMPARE(row(QStringLiteral("SELECT OrganismGroup FROM Isolates WHERE IsolateNumber = 1"), {})[0].toString(),
                 QStringLiteral("Negative Results"));

        // A later positive over an earlier "*": positive, nothing added.
        db::exec(qvtest::conn(), QStringLiteral("DELETE FROM BloodCultureResults"));
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSN"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSN"), QStringLiteral("+"), QTime(14, 0));
        // The readings were replaced behind the open screen, so they are loaded again by hand. The
        // 14:00 positive must win over the 10:00 "*", and isolate 3 must not be added.
        s.LoadCultureDetails();
        QCOMPARE(s.lblBC[3]->text(), QStringLiteral("BSN Positive"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE IsolateNumber = 3"), {}), 0);
    }

    // Isolates 5 and 6 are kept here only; report-all ticks every row and the
    // set-all buttons cross; the user is written on every row a save changes.
    void isolatesAndGrids()
    {
        addAntibioticPanel();
        auto& s = openCulture();
        s.cmbOrgGroup[5]->setCurrentIndex(s.cmbOrgGroup[5]->findText(QStringLiteral("Staphylococci")));
        // Filling the grid from the panel is the work of this handler, so it is called after the
        // group is selected. The two rows expected next are the two antibiotics of the panel.
        s.cmbOrgGroup_Click(5);
        QCOMPARE(s.abRows(5).size(), 2);
        s.findChild<QPushButton*>(QStringLiteral("cmdReportAll_5"))->click();
        QCOMPARE(s.abRows(5)[0].report, ReportMark::Tick);
        QCOMPARE(s.abRows(5)[1].report, ReportMark::Tick);
        // Sets both rows to R and takes off the ticks that "Report all" has just set. A result
        // changed by this button therefore has to be marked for reporting again.
        s.findChild<QPushButton*>(QStringLiteral("lblSetAllR_5"))->click();
        QCOMPARE(s.abRows(5)[0].rsi, QStringLiteral("R"));
        QCOMPARE(s.abRows(5)[0].report, ReportMark::Cross);
        s.cmbOrgName[5]->setEditText(QStringLiteral("Staphylococcus aureus"));
        s.cmdSaveMicro_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE IsolateNumber = 5 AND Report = 0"), {}), 2);
        // The name was entered without the addition. With the antibiotics at R, the save stores
        // Staphylococcus aureus with "(MRSA)" after it.
        QCOMPARE(row(QStringLiteral("SELECT OrganismName FROM Isolates WHERE IsolateNumber = 5"), {})[0].toString(),
                 QStringLiteral("Staphylococcus aureus (MRSA)"));
        // Replaces the user on the saved rows with another name, so that any row the screen writes
        // from here on can be told by the current user's name.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Sensitivities SET UserName = 'Earlier'"));
        s.cmdSaveMicro_Click(); // nothing changed: no row written, no user stamped
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE UserName = ?"), {qv::UserName}), 0);
        s.findChild<QPushButton*>(QStringLiteral("lblSetAllS_5"))->click();
        s.cmdSaveMicro_Click();
        // Setting the results from R to S changes both rows, so both now carry the current user.
        // Together with the 0 above, this shows that the user is stamped on changed rows alone.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE UserName = ?"), {qv::UserName}), 2);
        s.unload();

        auto f = openScreen();
        f->txtSampleID->setText(QString::number(Typed));
        f->txtSampleID_LostFocus();
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        for (int n = 1; n <= 4; ++n)
            QVERIFY(f->findChild<QComboBox*>(QStringLiteral("cmbOrgGroup_%1").arg(n))->currentText().isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE IsolateNumber = 5"), {}), 1);
    }

    // A group whose panel does not show the isolate's stored results asks
    // first, as on the sample screen: Yes and the save removes them, No keeps
    // the group and its grid.
    void groupChangeAsksAboutTheOldGroupsResults_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("oxacillinRows");
        QTest::newRow("Yes: the old group's results go") << int(qv::vbYes) << "Coliforms" << 0;
        QTest::newRow("No: the group and its results stay") << int(qv::vbNo) << "Staphylococci" << 1;
    }
    // Isolate 5 has an oxacillin result stored under Staphylococci. The Coliforms panel set up
    // here has gentamicin alone, so the new group could not show that result, and this is what
    // sets off the question.
    void groupChangeAsksAboutTheOldGroupsResults()
    {
        QFETCH(int, answer);
        QFETCH(QString, group);
        QFETCH(int, oxacillinRows);
        addAntibioticPanel();
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("OR")}, {QStringLiteral("Code"), QStringLiteral("COL")},
                    {QStringLiteral("Text"), QStringLiteral("Coliforms")}, {QStringLiteral("ListOrder"), 2}});
        db::insert(qvtest::conn(), QStringLiteral("ABDefinitions"),
                   {{QStringLiteral("Site"), QStringLiteral("Generic")}, {QStringLiteral("OrganismGroup"), QStringLiteral("Coliforms")},
                    {QStringLiteral("AntibioticName"), QStringLiteral("Gentamicin")}, {QStringLiteral("ListOrder"), 1},
                    {QStringLiteral("PriSec"), QStringLiteral("P")}});
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 5},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus aureus")}});
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 5},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("OXA")},
                    {QStringLiteral("Antibiotic"), QStringLiteral("Oxacillin")}, {QStringLiteral("RSI"), QStringLiteral("R")},
                    {QStringLiteral("Report"), 1}});
        auto& s = openCulture();
        QCOMPARE(s.abRows(5)[0].rsi, QStringLiteral("R"));
        // The answer is queued before the group is changed, because the handler asks at once and
        // not at the save.
        qv::BoxHook::push(answer);
        s.cmbOrgGroup[5]->setCurrentIndex(s.cmbOrgGroup[5]->findText(QStringLiteral("Coliforms")));
        s.cmbOrgGroup_Click(5);
        QVERIFY(qv::BoxHook::last().text.startsWith(
            QStringLiteral("Isolate 5 has results stored under Staphylococci that the Coliforms panel does not show: "
                           "Oxacillin.")));
        QCOMPARE(s.cmbOrgGroup[5]->currentText(), group);
        // A name is entered after either answer so that the save has something to write. The group
        // is then read back from the table, which shows that No restored it for the save as well
        // as on the screen.
        s.cmbOrgName[5]->setEditText(QStringLiteral("E. coli"));
        s.cmdSaveMicro_Click();
        QCOMPARE(row(QStringLiteral("SELECT OrganismGroup FROM Isolates WHERE SampleID = ? AND IsolateNumber = 5"), {Stored})[0]
                     .toString(),
                 group);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND AntibioticCode = 'OXA'"),
                       {Stored}),
                 oxacillinRows);
    }

    // A stored row excluded for the patient is ticked by "Report all" only
    // after its question; No leaves it crossed and the others ticked.
    void reportAllAsksForAnExcludedRow()
    {
        addStaphylococcusWithAChildExclusion();
        auto& s = openCulture();
        QCOMPARE(s.abRows(1).size(), 2);
        QCOMPARE(s.abRows(1)[1].cpo, QStringLiteral("C"));
        qv::BoxHook::push(qv::vbNo);
        s.findChild<QPushButton*>(QStringLiteral("cmdReportAll_1"))->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Report Gentamicin on a Child?")});
        QCOMPARE(s.abRows(1)[0].report, ReportMark::Tick);
        QCOMPARE(s.abRows(1)[1].report, ReportMark::Cross);
        qv::BoxHook::push(qv::vbYes);
        s.findChild<QPushButton*>(QStringLiteral("cmdReportAll_1"))->click();
        QCOMPARE(s.abRows(1)[1].report, ReportMark::Tick);
    }

    // Validating saves the two panel rows as valid, writes a valid entry for department "B" and
    // closes the entry frame. Taking it back asks for a password: the first answer is wrong and
    // changes nothing, the second opens the frame again. The button's caption tells which of the
    // two states the screen is in.
    void validateThenUnvalidate()
    {
        addAntibioticPanel();
        auto& s = openCulture();
        s.cmbOrgGroup[1]->setCurrentIndex(s.cmbOrgGroup[1]->findText(QStringLiteral("Staphylococci")));
        s.cmbOrgGroup_Click(1);
        s.cmdValidateMicro_Click();
        QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        QVERIFY(!s.fraBC[0]->isEnabled());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE Valid = 1"), {}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE Department = 'B' AND Valid = 1"), {}), 1);
        qv::BoxHook::push("wrong");
        s.cmdValidateMicro_Click();
        QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        qv::BoxHook::push("secret");
        s.cmdValidateMicro_Click();
        QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("&Validate"));
        // Both rows must have lost the authoriser along with the valid mark; COALESCE lets a NULL
        // count as empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE Valid = 0 AND "
                                      "COALESCE(AuthoriserCode, '') = ''"),
                       {}),
                 2);
        QVERIFY(s.fraBC[0]->isEnabled());
    }

    // The blood-culture section validated at another workstation after the
    // screen read it: Save is refused in the lock's sentence with nothing
    // written and the typing kept, the section shown closed, a second Save
    // refused too; un-validating with the password stores the typing. A
    // validation over an isolate changed there since is refused, nothing
    // validated.
    void aSectionValidatedMeanwhileIsNotWrittenOver()
    {
        addAntibioticPanel();
        auto& s = openCulture();
        s.cmbOrgGroup[5]->setCurrentIndex(s.cmbOrgGroup[5]->findText(QStringLiteral("Staphylococci")));
        s.cmbOrgGroup_Click(5);
        s.cmbOrgName[5]->setEditText(QStringLiteral("Staphylococcus capitis"));
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second,
                     QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (?, "
                                    "'B', 1, 'Other')"),
                     {Stored});
        }
        const QString said = QStringLiteral("Sample %1 was validated at another workstation after you opened it. "
                                            "Nothing was saved; your entries are still on the screen.")
                                 .arg(Typed);
        // The first save meets the validation at the time of writing and closes the frame. The
        // second is called on the closed section and must give the same sentence again, still with
        // no isolate stored.
        for (int attempt = 0; attempt < 2; ++attempt) {
            qv::BoxHook::reset();
            s.cmdSaveMicro_Click();
            QCOMPARE(qv::BoxHook::texts(), QStringList{said});
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE SampleID = ?"), {Stored}), 0);
            QCOMPARE(s.cmbOrgName[5]->currentText(), QStringLiteral("Staphylococcus capitis"));
            QVERIFY(!s.fraBC[0]->isEnabled());
            QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        }
        qv::BoxHook::push("secret");
        s.cmdValidateMicro_Click();
        // No separate save was made. Un-validating stored the name that the two refused saves had
        // left on the screen.
        QCOMPARE(row(QStringLiteral("SELECT OrganismName FROM Isolates WHERE IsolateNumber = 5"), {})[0].toString(),
                 QStringLiteral("Staphylococcus capitis"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE Department = 'B' AND Valid = 1"), {}), 0);

        // Shown unvalidated now; an isolate renamed elsewhere refuses the validation.
        QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("&Validate"));
        // Changes the isolate after the screen stored it, so what the screen holds as read
        // ("capitis") no longer matches the table ("hominis"). Validating now would confirm a name
        // that the user has not seen.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Isolates SET OrganismName = 'Staphylococcus hominis' WHERE "
                                                "IsolateNumber = 5"));
        qv::BoxHook::reset();
        s.cmdValidateMicro_Click();
        QVERIFY(!qv::BoxHook::texts().isEmpty());
        QVERIFY(qv::BoxHook::last().text.contains(QLatin1String("changed at another workstation")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE Department = 'B' AND Valid = 1"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE Valid = 1"), {}), 0);
        QCOMPARE(row(QStringLiteral("SELECT OrganismName FROM Isolates WHERE IsolateNumber = 5"), {})[0].toString(),
                 QStringLiteral("Staphylococcus hominis"));
    }

    // An emptied isolate goes with its results only as the screen read them:
    // a result validated at another workstation since refuses the save in the
    // lock's sentence, and a second Save too; one added there is refused once.
    void anEmptiedIsolateGoesOnlyAsShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("leftAfterSecondSave");
        QTest::newRow("as read: the isolate and its results go") << QString() << QString() << 0;
        QTest::newRow("a result validated since: refused, a second Save too")
            << "UPDATE Sensitivities SET Valid = 1, AuthoriserCode = 'Other' WHERE AntibioticCode = 'GEN'"
            << "Sample 300 was validated at another workstation after you opened it" << 1;
        QTest::newRow("a result added since: refused once")
            << "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, Antibiotic, RSI) "
               "VALUES (10000300, 1, 'VAN', 'Vancomycin', 'S')"
            << "changed at another workstation after you opened it" << 0;
    }
    // Empties the group box of isolate 1 and saves up to twice. Either the isolate and its results
    // are all gone, or all of them are still there; a half-done removal would fail one of the two
    // counts.
    void anEmptiedIsolateGoesOnlyAsShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        QFETCH(int, leftAfterSecondSave);
        addStaphylococcusWithAChildExclusion();
        auto& s = openCulture();
        QCOMPARE(s.cmbOrgGroup[1]->currentText(), QStringLiteral("Staphylococci"));
        s.cmbOrgGroup[1]->setEditText(QString());
        if (!meanwhile.isEmpty())
            db::exec(qvtest::conn(), meanwhile);
        // Counted after the change made elsewhere: two results, or three with the added
        // vancomycin. A refused save must leave exactly this number.
        const qint64 stored = count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {});
        for (int attempt = 0; attempt < 2; ++attempt) {
            qv::BoxHook::reset();
            // Both kinds of answer, a Yes and a password, are queued in every round, because the
            // rows differ in what gets asked. The reset at the top of the loop drops those not
            // used.
            qv::BoxHook::push(qv::vbYes);
            qv::BoxHook::push("secret");
            s.cmdSaveMicro_Click();
            // Worked through: "as read" has no text, so the first save succeeds and the test
            // returns. The validated result is refused in both rounds. The added result is refused
            // in round 0; in round 1 the remaining number is 0, so the save must succeed.
            const bool refused = !said.isEmpty() && (attempt == 0 || leftAfterSecondSave > 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), refused ? 1 : 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities"), {}), refused ? stored : 0);
            if (!refused)
                return;
            QVERIFY2(qv::BoxHook::last().text.contains(said), qPrintable(qv::BoxHook::last().text));
            // The emptied box must stay empty after a refusal, as the second save depends on it.
            QVERIFY(s.cmbOrgGroup[1]->currentText().isEmpty());
        }
    }

    // A forced antibiotic's result is not removed from a blood culture
    // validated at another workstation since the screen read it.
    void aForcedResultStaysInACultureValidatedMeanwhile()
    {
        addAntibioticPanel();
        db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
                   {{QStringLiteral("AntibioticName"), QStringLiteral("Vancomycin")}, {QStringLiteral("Code"), QStringLiteral("VAN")},
                    {QStringLiteral("ListOrder"), 3}});
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus capitis")}});
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("VAN")},
                    {QStringLiteral("Antibiotic"), QStringLiteral("Vancomycin")}, {QStringLiteral("RSI"), QStringLiteral("R")},
                    {QStringLiteral("Forced"), 1}});
        auto& s = openCulture();
        // Looks for the forced row by its flag and not by a fixed place. The value kept is i + 1
        // because grid rows count from 1, row 0 being the heading; -1 would mean that the row was
        // not shown.
        int at = -1;
        for (int i = 0; i < s.abRows(1).size(); ++i)
            if (s.abRows(1)[i].forced)
                at = i + 1;
        QVERIFY(at > 0);
        db::exec(qvtest::conn(), QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) "
                                                "VALUES (?, 'B', 1, 'Other')"),
                 {Stored});
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        // A click in column 0 of a forced row asks to remove it, and the Yes queued above
        // confirms. The report marks are in column 2.
        s.grdAB_Click(1, at, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE AntibioticCode = 'VAN'"), {}), 1);
        QVERIFY2(qv::BoxHook::last().text.startsWith(QLatin1String("Sample 300 was validated at another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QVERIFY(!s.fraBC[0]->isEnabled());
    }

    // A save or validation that fails (a table taken away) is told, and the
    // typing stays on show unstored, the section not validated.
    void aSaveThatFailsIsTold_data()
    {
        QTest::addColumn<bool>("validate");
        QTest::addColumn<QString>("told");
        QTest::newRow("Save") << false << "The results could not be saved.";
        QTest::newRow("Validate") << true << "The results could not be saved, so the section was not validated.";
    }
    void aSaveThatFailsIsTold()
    {
        QFETCH(bool, validate);
        QFETCH(QString, told);
        addAntibioticPanel();
        auto& s = openCulture();
        // A failed check returns from the test at once. The guard unloads the screen on that way
        // out as well.
        auto unload = qScopeGuard([&] { s.unload(); });
        s.cmbOrgGroup[5]->setCurrentIndex(s.cmbOrgGroup[5]->findText(QStringLiteral("Staphylococci")));
        s.cmbOrgGroup_Click(5);
        s.cmbOrgName[5]->setEditText(QStringLiteral("Staphylococcus capitis"));
        qv::BoxHook::reset();
        // Isolates is missing for the length of one call and gets its name back right after,
        // before the counts below read it.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE Isolates RENAME TO IsolatesAway"));
        if (validate)
            s.cmdValidateMicro_Click();
        else
            s.cmdSaveMicro_Click();
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE IsolatesAway RENAME TO Isolates"));
        QCOMPARE(qv::BoxHook::texts(), QStringList{told});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE Department = 'B' AND Valid = 1"), {}), 0);
        QCOMPARE(s.cmbOrgName[5]->currentText(), QStringLiteral("Staphylococcus capitis"));
        QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("&Validate"));
    }

    // A report mark set by hand is recorded first and shown only once
    // stored: a record that cannot be written (its table taken away) or a
    // blood culture validated at another workstation since it was read is
    // told once, and the row keeps the mark it had.
    void aReportMarkNotRecordedIsNotShown_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("recorded");
        const QString away = QStringLiteral("away");
        // Builds the whole sentence from the caption of the action, so the rows also check that
        // the message names the antibiotic and the direction, such as "Do not report Oxacillin".
        const auto notDone = [](const char* caption) {
            return QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(QLatin1String(caption));
        };
        QTest::newRow("a tick set by hand") << 0 << away << 0 << int(ReportMark::Cross) << notDone("Report Oxacillin") << 0;
        // This row starts from a tick that was recorded properly. Taking it off cannot be
        // recorded, so both the tick and its one record must remain.
        QTest::newRow("a cross set by hand")
            << 1 << away << 0 << int(ReportMark::Tick) << notDone("Do not report Oxacillin") << 1;
        QTest::newRow("an excluded antibiotic after its Yes")
            << 2 << away << 1 << int(ReportMark::Cross) << notDone("Report Gentamicin") << 0;
        QTest::newRow("Make All Reportable's excluded antibiotic after its Yes")
            << 3 << away << 1 << int(ReportMark::Cross) << notDone("Make All Reportable") << 0;
        QTest::newRow("a tick over a blood culture validated elsewhere")
            << 0
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (10000300, 'B', 1, 'Other')"
            << 0 << int(ReportMark::Cross) << "Sample 300 was validated at another workstation" << 0;
    }
    // Makes the record impossible in one of two ways, tries the mark, and compares the row on the
    // screen with the records. Both must still agree on the state before the click.
    void aReportMarkNotRecordedIsNotShown()
    {
        QFETCH(int, action);
        QFETCH(QString, meanwhile);
        QFETCH(int, at);
        QFETCH(int, shown);
        QFETCH(QString, told);
        QFETCH(int, recorded);
        addStaphylococcusWithAChildExclusion();
        auto& s = openCulture();
        auto unload = qScopeGuard([&] { s.unload(); });
        QCOMPARE(s.abRows(1).size(), 2);
        if (action == 1)
            s.grdAB_Click(1, 1, 2); // ticked and recorded
        QCOMPARE(s.abRows(1)[at].report, action == 1 ? ReportMark::Tick : ReportMark::Cross);
        qv::BoxHook::reset();
        // The column meanwhile holds either the word "away", meaning that the table is renamed, or
        // an SQL statement to run as it stands.
        const bool takenAway = meanwhile == QLatin1String("away");
        db::exec(qvtest::conn(), takenAway ? QStringLiteral("ALTER TABLE ForcedABReport RENAME TO ForcedABReportAway")
                                           : meanwhile);
        qv::BoxHook::push(qv::vbYes); // the exclusion's question, where asked
        if (action == 3)
            s.findChild<QPushButton*>(QStringLiteral("cmdReportAll_1"))->click();
        else
            s.grdAB_Click(1, at + 1, 2);
        if (takenAway)
            db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE ForcedABReportAway RENAME TO ForcedABReport"));
        // Counts the boxes that contain the expected text instead of comparing the whole list,
        // because the excluded antibiotic also brings up its question, and that is recorded too.
        int saying = 0;
        for (const QString& t : qv::BoxHook::texts())
            saying += t.contains(told) ? 1 : 0;
        QVERIFY2(saying == 1, qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QCOMPARE(int(s.abRows(1)[at].report), shown);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE SampleID = ? AND Report = 1"), {Stored}),
                 recorded);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ForcedABReport WHERE SampleID = ? AND Report = 0"), {Stored}),
                 0);
    }

    // The screen's own validation is what it loaded: Print after it, with
    // nothing typed since, queues the report (no "validated at another
    // workstation"); so does Print on a section validated when opened. A
    // comment typed on a section validated at another workstation since is
    // still refused, nothing queued.
    void printAfterTheScreensOwnValidation_data()
    {
        QTest::addColumn<int>("road"); // 0 validated here, 1 validated when opened, 2 validated elsewhere meanwhile
        QTest::addColumn<bool>("queued");
        QTest::newRow("validated here, then Print") << 0 << true;
        QTest::newRow("validated when opened, Print") << 1 << true;
        QTest::newRow("a comment typed, validated elsewhere meanwhile: refused") << 2 << false;
    }
    // Sets up the patient, opens the sample screen and from it the blood-culture screen, takes one
    // of the three roads and prints. What counts is whether a row was added to PrintPending.
    void printAfterTheScreensOwnValidation()
    {
        QFETCH(int, road);
        QFETCH(bool, queued);
        addAntibioticPanel();
        // The demographics are stored as valid, so the print does not stop to ask about validating
        // them first, as it does in printAddsItsOwnRow().
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("PatName"), QStringLiteral("Doe, Jane")},
                    {QStringLiteral("Sex"), QStringLiteral("F")}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                    {QStringLiteral("Valid"), 1},
                    {QStringLiteral("RunDate"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                    {QStringLiteral("SampleDate"), QDateTime(QDate(2026, 3, 2), QTime(8, 30))}});
        const QString validated =
            QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (?, 'B', 1, 'Other')");
        // Inserted before either screen is opened, so the validation is part of what they read.
        if (road == 1)
            db::exec(qvtest::conn(), validated, {Stored});
        auto f = openScreen();
        f->txtSampleID->setText(QString::number(Typed));
        f->txtSampleID_LostFocus();
        auto& s = openCulture(f.get());
        if (road == 0) {
            s.cmbOrgGroup[1]->setCurrentIndex(s.cmbOrgGroup[1]->findText(QStringLiteral("Staphylococci")));
            s.cmbOrgGroup_Click(1);
            s.cmdValidateMicro_Click();
            QCOMPARE(s.cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        } else if (road == 2) {
            s.txtMSC->setPlainText(QStringLiteral("Typed before the validation"));
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, validated, {Stored});
        }
        qv::BoxHook::reset();
        s.bPrint_Click();
        // One row if the report was queued, none if refused. On road 2 the comment must not have
        // been stored either, since print and save are refused together.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?"), {Stored}), queued ? 1 : 0);
        if (queued) {
            // Only the validate-all confirmation was shown.
            QCOMPARE(qv::BoxHook::texts(), QStringList{QString()});
        } else {
            QCOMPARE(qv::BoxHook::texts(),
                     QStringList{QStringLiteral("Sample 300 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.")});
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Observations WHERE SampleID = ?"), {Stored}), 0);
        }
    }

    // What the blood-culture screen stores, opened from the sample screen on
    // this workstation, is the sample screen's own write: its comment, its
    // isolates and its validation are taken as loaded when it closes, so a
    // save on the sample screen afterwards is not refused as changed at
    // another workstation.
    void theBloodCultureScreensWritesAreTheSampleScreensOwn_data()
    {
        QTest::addColumn<int>("road"); // 0 a comment saved there, 1 an isolate saved there, 2 validated there
        QTest::newRow("a comment saved there, another typed here") << 0;
        QTest::newRow("an isolate saved there, its organism typed here") << 1;
        QTest::newRow("validated there, the comment typed here") << 2;
    }
    // Opens the blood-culture screen from the sample screen with its button, stores something
    // there, closes it and then saves on the sample screen. If the sample screen still held its
    // old values as read, this save would be refused as a change made elsewhere.
    void theBloodCultureScreensWritesAreTheSampleScreensOwn()
    {
        QFETCH(int, road);
        addAntibioticPanel();
        // A culture already on the sample: its tab is not read again when shown.
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 2},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus aureus")}});
        auto f = openScreen();
        f->txtSampleID->setText(QString::number(Typed));
        f->txtSampleID_LostFocus();
        f->SSTab1->setCurrentIndex(qv::micro::TabBloodCulture);
        // The action stands for the user of the screen that the button opens. It is queued before
        // the click, because that screen is run while the click is still being handled. It ends
        // with unload(), which gives control back to the sample screen.
        qv::BoxHook::pushAction([road](QDialog& d) {
            auto& s = static_cast<qv::frmEditBloodCulture&>(d);
            if (road == 0) {
                s.txtMSC->setPlainText(QStringLiteral("From the blood-culture screen"));
                s.cmdSaveMicro_Click();
            } else if (road == 1) {
                s.cmbOrgGroup[1]->setCurrentIndex(s.cmbOrgGroup[1]->findText(QStringLiteral("Staphylococci")));
                s.cmbOrgGroup_Click(1);
                s.cmdSaveMicro_Click();
            } else {
                s.cmdValidateMicro_Click();
            }
            s.unload();
        });
        f->findChild<QPushButton*>(QStringLiteral("cmdBloodCulture_0"))->click();
        qv::BoxHook::reset();
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        // Isolate 1 was stored by the other screen on road 1, so its name is typed over there. On
        // the other roads the comment is typed, which road 0 has just stored from the other side.
        if (road == 1)
            static_cast<qv::CultureSection*>(f->section(qv::micro::TabCS))
                ->cmbOrgName[1]
                ->setEditText(QStringLiteral("Staphylococcus capitis"));
        else
            f->txtMSC->setPlainText(QStringLiteral("Typed on the sample screen"));
        // The entries were set by code and not by a user, so the sample screen is told that there
        // is something to save.
        f->markResultsChanged();
        f->cmdSaveMicro_Click();
        // An empty list is the main check: a refusal would appear here as a message. The value in
        // the table then shows that the save did write.
        QVERIFY2(qv::BoxHook::texts().isEmpty(), qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        if (road == 1)
            QCOMPARE(db::scalar(qvtest::conn(),
                                QStringLiteral("SELECT OrganismName FROM Isolates WHERE SampleID = ? AND IsolateNumber = 1"),
                                {Stored})
                         .toString(),
                     QStringLiteral("Staphylococcus capitis"));
        else
            QCOMPARE(db::scalar(qvtest::conn(),
                                QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = 'MicroCS'"),
                                {Stored})
                         .toString(),
                     QStringLiteral("Typed on the sample screen"));
    }

    // A print never takes over a request waiting for the consultant: it adds
    // its own row, with the time.
    void printAddsItsOwnRow()
    {
        db::insert(qvtest::conn(), QStringLiteral("PrintPending"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Department"), QStringLiteral("N")},
                    {QStringLiteral("PrintAction"), QStringLiteral("SaveTemp")}, {QStringLiteral("FinalInterim"), QStringLiteral("I")}});
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("PatName"), QStringLiteral("Doe, Jane")},
                    {QStringLiteral("Sex"), QStringLiteral("F")}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                    {QStringLiteral("RunDate"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                    {QStringLiteral("SampleDate"), QDateTime(QDate(2026, 3, 2), QTime(8, 30))}});
        auto f = openScreen();
        f->txtSampleID->setText(QString::number(Typed));
        f->txtSampleID_LostFocus();
        auto& s = openCulture(f.get());
        // Demographics not validated: the print asks, checks the entries
        // (no ward: refused, nothing queued), then validates them.
        f->cmbWard->setEditText(QString());
        // Two answers in the order they are needed: Yes to validating the demographics, then OK to
        // the message about the missing ward.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        s.bPrint_Click();
        QVERIFY(qv::BoxHook::texts().contains(QStringLiteral("Must have Ward entry.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?"), {Stored}), 1);
        QVERIFY(!f->demographicsValidated());
        // Validates the demographics directly on the sample screen, so the second print does not
        // come back to that question.
        f->ValidateDemographics(true);
        QVERIFY(f->demographicsValidated());
        // The print now opens a screen of its own, which is closed by unloading it. The cast makes
        // the action do nothing on a dialog that is not a Screen.
        qv::BoxHook::pushAction([](QDialog& d) {
            if (auto* sc = qobject_cast<qv::Screen*>(&d))
                sc->unload();
        });
        s.bPrint_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?"), {Stored}), 2);
        // The waiting row has "SaveTemp" as its action, so an empty action picks out the row that
        // the print has added.
        const db::Row r = row(QStringLiteral("SELECT * FROM PrintPending WHERE COALESCE(PrintAction, '') = ''"), {});
        QVERIFY(r[QStringLiteral("pTime")].toDateTime().isValid());
        QCOMPARE(r[QStringLiteral("FinalInterim")].toString(), QStringLiteral("F"));
        QCOMPARE(r[QStringLiteral("Ward")].toString(), QStringLiteral("Ward A"));
    }

    // The comment lists: a chosen comment replaces the placeholder; the
    // list editor's changes show at once.
    void commentLists()
    {
        QString opened;
        qv::MicroSideScreens::genericList = [&](const QString& type, const QString&, const QString&) {
            opened = type;
            db::insert(qvtest::conn(), QStringLiteral("Lists"),
                       {{QStringLiteral("ListType"), type}, {QStringLiteral("Code"), QStringLiteral("X")},
                        {QStringLiteral("Text"), QStringLiteral("Contaminant likely")}, {QStringLiteral("ListOrder"), 1}});
        };
        auto& s = openCulture();
        // The placeholder is real text in the box, not a hint drawn behind it. The screen
        // therefore has to tell it apart from a comment when it is replaced, entered or saved.
        QCOMPARE(s.txtMSC->toPlainText(), QStringLiteral("Medical Scientist Comments"));
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        // The focus events are sent by hand, since an offscreen window cannot be relied on to get
        // the keyboard focus. Entering clears the placeholder, and leaving the box empty brings it
        // back.
        QApplication::sendEvent(s.txtConC, &in);
        QVERIFY(s.txtConC->toPlainText().isEmpty());
        QApplication::sendEvent(s.txtConC, &out);
        QCOMPARE(s.txtConC->toPlainText(), QStringLiteral("Consultant Comments"));
        // Merely passing through the consultant's box is not a change, so there must be nothing to
        // save yet.
        QVERIFY(!s.cmdSaveMicro->isEnabled());
        s.mnuCommentList_Click(0);
        QCOMPARE(opened, QStringLiteral("MSComment"));
        QCOMPARE(s.cmbMSC->count(), 1);
        s.cmbMSC->setCurrentIndex(0);
        s.cmbComment_Click(0);
        QCOMPARE(s.txtMSC->toPlainText(), QStringLiteral("Contaminant likely"));
        // The first choice replaced the placeholder; the same choice made again is added after a
        // blank, because the box now holds a comment.
        s.cmbComment_Click(0);
        QCOMPARE(s.txtMSC->toPlainText(), QStringLiteral("Contaminant likely Contaminant likely"));
        s.cmdSaveMicro_Click();
        QCOMPARE(row(QStringLiteral("SELECT Comment FROM Observations WHERE Discipline = 'MicroCS'"), {})[0].toString(),
                 QStringLiteral("Contaminant likely Contaminant likely"));
        // The function refers to the local variable opened, so it must be taken out before the
        // test returns.
        qv::MicroSideScreens::genericList = nullptr;
    }

    // Coming back from the reports viewer keeps what is not saved.
    void unsavedCommentSurvivesTheReportsViewer()
    {
        bool opened = false;
        qv::MicroSideScreens::printedReports = [&](qint64 id, const QString& dept) {
            // The viewer must be asked for the stored number, not the typed one, and for
            // department "N".
            opened = id == Stored && dept == QLatin1String("N");
        };
        auto& s = openCulture();
        s.txtMSC->setPlainText(QStringLiteral("Coagulase negative"));
        // Enabled by force, because click() on a disabled button does nothing and the viewer would
        // then not be asked for.
        s.cmdViewReports->setEnabled(true);
        s.cmdViewReports->click();
        s.activate();
        QVERIFY(opened);
        QCOMPARE(s.txtMSC->toPlainText(), QStringLiteral("Coagulase negative"));
        qv::MicroSideScreens::printedReports = nullptr;
    }

    // Leaving a blood culture's organism group or name, or an identification
    // screen's Gram stain, looks up a code typed there; a value as stored
    // is left byte for byte when the box is only passed through, and
    // leaving asks nothing.
    void boxesPutRightOnlyWhatIsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a group stored as its code, passed through")
            << QStringLiteral("group") << QStringLiteral("STA") << QString() << QStringLiteral("STA");
        QTest::newRow("a group code typed") << QStringLiteral("group") << QString() << QStringLiteral("STA")
                                            << QStringLiteral("Staphylococci");
        QTest::newRow("an organism stored as its code, passed through")
            << QStringLiteral("name") << QStringLiteral("SCAP") << QString() << QStringLiteral("SCAP");
        QTest::newRow("an organism stored with outer blanks, passed through")
            << QStringLiteral("name") << QStringLiteral(" Staphylococcus capitis ") << QString()
            << QStringLiteral(" Staphylococcus capitis ");
        QTest::newRow("an organism code typed") << QStringLiteral("name") << QString() << QStringLiteral("SCAP")
                                                << QStringLiteral("Staphylococcus capitis");
        QTest::newRow("a Gram stain stored as its code, passed through")
            << QStringLiteral("gram") << QStringLiteral("GPC") << QString() << QStringLiteral("GPC");
        QTest::newRow("a Gram stain code typed") << QStringLiteral("gram") << QString() << QStringLiteral("GPC")
                                                 << QStringLiteral("Gram positive cocci");
    }
    // Runs the same steps on three boxes on two screens. Box decides which table and column hold
    // the value, so that one query at the end can read it back.
    void boxesPutRightOnlyWhatIsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        addAntibioticPanel();
        db::insert(qvtest::conn(), QStringLiteral("Organisms"),
                   {{QStringLiteral("Name"), QStringLiteral("Staphylococcus capitis")}, {QStringLiteral("Code"), QStringLiteral("SCAP")},
                    {QStringLiteral("GroupName"), QStringLiteral("Staphylococci")}});
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("GS")}, {QStringLiteral("Code"), QStringLiteral("GPC")},
                    {QStringLiteral("Text"), QStringLiteral("Gram positive cocci")}, {QStringLiteral("ListOrder"), 1}});
        const bool gram = box == QLatin1String("gram");
        // The isolate's number has a different column name in the two tables, Isolate in
        // UrineIdent and IsolateNumber in Isolates, so it is chosen along with the table.
        const QString column = gram ? QStringLiteral("Gram")
                               : box == QLatin1String("group") ? QStringLiteral("OrganismGroup")
                                                               : QStringLiteral("OrganismName");
        const QString table = gram ? QStringLiteral("UrineIdent") : QStringLiteral("Isolates");
        const QString number = gram ? QStringLiteral("Isolate") : QStringLiteral("IsolateNumber");
        // The row is written directly, not through a screen, so the value reaches the table just
        // as given, outer blanks included. Rows with something typed start with no isolate at all.
        if (!stored.isEmpty())
            db::exec(qvtest::conn(), QStringLiteral("INSERT INTO %1 (SampleID, %2, %3) VALUES (?, 1, ?)").arg(table, number, column),
                     {Stored, db::asTyped(stored)});
        qv::Screen* screen = nullptr;
        QComboBox* c = nullptr;
        if (gram) {
            auto& s = qv::Screen::instance<qv::frmEditIdentification>();
            qv::BloodCultureHeader h;
            h.lblSampleID = QString::number(Typed);
            s.setHeader(h);
            s.show();
            screen = &s;
            c = s.cmbGram[1];
        } else {
            auto& s = openCulture();
            screen = &s;
            c = box == QLatin1String("group") ? s.cmbOrgGroup[1] : s.cmbOrgName[1];
        }
        if (!typed.isEmpty())
            c->setEditText(typed);
        // This signal is what a line edit sends when the user leaves it, so the look-up runs
        // without moving the focus.
        Q_EMIT c->lineEdit()->editingFinished();
        QCOMPARE(c->currentText(), shown);
        // After typing there is unsaved work. The identification screen has to be closed here, its
        // question answered Yes, because cleanup() unloads only the blood-culture screen.
        if (!typed.isEmpty()) {
            if (gram) {
                qv::BoxHook::push(qv::vbYes); // Cancel without Saving? Yes
                screen->unload();
                QVERIFY(!screen->isVisible());
            }
            return;
        }
        // A value that was only passed through must not count as a change: closing asks nothing,
        // and the stored text is the same as before.
        screen->close();
        QApplication::processEvents();
        QVERIFY(qv::BoxHook::texts().isEmpty());
        QCOMPARE(db::scalar(qvtest::conn(), QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ? AND %3 = 1").arg(column, table, number),
                            {Stored}),
                 QVariant(stored));
    }

    // A comment or an isolate typed and not saved is asked about by Cancel,
    // Escape and the close box: Cancel stays, No leaves without a write, Yes
    // saves. Opened and left unchanged, nothing is asked.
    void typedWorkIsAskedAboutOnLeaving_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        for (const char* road : {"Cancel", "Escape", "close box"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, a comment").arg(QLatin1String(road))))
                << QString::fromLatin1(road) << QStringLiteral("comment");
            QTest::newRow(qPrintable(QStringLiteral("%1, an organism").arg(QLatin1String(road))))
                << QString::fromLatin1(road) << QStringLiteral("organism");
        }
        QTest::newRow("close box, nothing typed") << QStringLiteral("close box") << QString();
    }
    // Leaves the screen three times in one run, once for each answer to the question, and each
    // time checks whether it is still open and whether anything was written.
    void typedWorkIsAskedAboutOnLeaving()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        addAntibioticPanel();
        auto leave = [&](qv::frmEditBloodCulture& s) {
            if (road == QLatin1String("Cancel"))
                s.cmdCancel->click();
            else if (road == QLatin1String("Escape"))
                QTest::keyClick(&s, Qt::Key_Escape);
            else
                s.close();
            // Lets events that the closing has queued take place before the checks.
            QApplication::processEvents();
        };
        // Yes has to come last: it is the one answer that stores something, and the counts below
        // would still find that in a later round.
        for (const long answer : {long(qv::vbCancel), long(qv::vbNo), long(qv::vbYes)}) {
            qv::BoxHook::reset();
            auto& s = openCulture();
            if (typed == QLatin1String("comment"))
                s.txtMSC->setPlainText(QStringLiteral("Coagulase negative"));
            else if (typed == QLatin1String("organism")) {
                s.cmbOrgGroup[1]->setEditText(QStringLiteral("Staphylococci"));
                s.cmbOrgName[1]->setEditText(QStringLiteral("Escherichia coli"));
            }
            qv::BoxHook::push(answer);
            leave(s);
            if (typed.isEmpty()) {
                // Without an entry there is no question, so the other two answers would test
                // nothing and the test ends in the first round.
                QVERIFY(qv::BoxHook::texts().isEmpty());
                QVERIFY(!qv::Screen::isLoaded<qv::frmEditBloodCulture>());
                return;
            }
            QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Culture and Sensitivities have changed. Save?")}));
            const bool open = qv::Screen::isLoaded<qv::frmEditBloodCulture>();
            QCOMPARE(open, answer == qv::vbCancel);
            // Adds the two places an entry can go to, a comment in Observations or the organism in
            // Isolates, so the same sum serves both kinds: 1 after Yes and 0 otherwise.
            const qint64 written = count(QStringLiteral("SELECT COUNT(*) FROM Observations"), {}) +
                                   count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE OrganismName = 'Escherichia coli'"), {});
            QCOMPARE(written, qint64(answer == qv::vbYes ? 1 : 0));
            // Cancel has left the screen open with its entry. It is dropped and unloaded, so the
            // next round starts from a freshly loaded one.
            if (open) {
                s.leaveGuard().drop();
                s.unload();
            }
        }
    }

    // Save writes the isolates and only the comments changed since the load,
    // together: a consultant's comment stored meanwhile stays, and a failed
    // isolate write keeps the new comment out as well.
    void saveWritesTheChangedCommentsWithTheCulture()
    {
        addAntibioticPanel();
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Discipline"), QStringLiteral("MicroCS")},
                    {QStringLiteral("Comment"), QStringLiteral("Old")}});
        auto& s = openCulture();
        s.txtMSC->setPlainText(QStringLiteral("New"));
        s.cmbOrgGroup[1]->setCurrentIndex(s.cmbOrgGroup[1]->findText(QStringLiteral("Staphylococci")));
        s.cmbOrgGroup_Click(1);
        // Added after the screen was loaded, so the screen still takes the consultant's comment as
        // missing. Saving both comments instead of the changed one would overwrite or remove "See
        // me".
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Discipline"), QStringLiteral("MicroConsultant")},
                    {QStringLiteral("Comment"), QStringLiteral("See me")}});
        {
            // The isolate cannot be inserted while this block lasts. The comment could be written
            // on its own, so finding "Old" afterwards shows that the two writes stand or fall
            // together.
            RefuseWrites refuse(QStringLiteral("Isolates"), QStringLiteral("INSERT"));
            s.cmdSaveMicro_Click();
        }
        QCOMPARE(row(QStringLiteral("SELECT Comment FROM Observations WHERE Discipline = 'MicroCS'"), {})[0].toString(),
                 QStringLiteral("Old"));
        QCOMPARE(s.txtMSC->toPlainText(), QStringLiteral("New"));
        s.cmdSaveMicro_Click();
        QCOMPARE(row(QStringLiteral("SELECT Comment FROM Observations WHERE Discipline = 'MicroCS'"), {})[0].toString(),
                 QStringLiteral("New"));
        QCOMPARE(row(QStringLiteral("SELECT Comment FROM Observations WHERE Discipline = 'MicroConsultant'"), {})[0].toString(),
                 QStringLiteral("See me"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Isolates WHERE SampleID = ? AND IsolateNumber = 1"), {Stored}),
                 qint64(1));
        QVERIFY(!s.unsaved());
    }

    // Opened with no sample number, the reports button looks for no reports
    // of a number 0.
    void noSampleNoReports_data()
    {
        QTest::addColumn<bool>("identification");
        QTest::newRow("blood culture screen") << false;
        QTest::newRow("identification screen") << true;
    }
    // Opens either screen with a header that has a ward but no sample number and presses the
    // reports button. An empty number read as 0 would otherwise be passed on as a sample to look
    // for.
    void noSampleNoReports()
    {
        QFETCH(bool, identification);
        QList<qint64> asked;
        qv::MicroSideScreens::printedReports = [&](qint64 n, const QString&) { asked << n; };
        // The function above refers to the local list asked, so it is removed on every way out of
        // the test, a failed check included.
        const auto closeDoor = qScopeGuard([] { qv::MicroSideScreens::printedReports = nullptr; });
        qv::BloodCultureHeader h;
        h.lblWard = QStringLiteral("Ward A");
        if (identification) {
            auto& s = qv::Screen::instance<qv::frmEditIdentification>();
            s.setHeader(h);
            s.show();
            s.cmdViewReports->click();
            // The identification screen is unloaded here, while the blood-culture screen below is
            // left to cleanup().
            s.unload();
        } else {
            auto& s = qv::Screen::instance<qv::frmEditBloodCulture>();
            s.setHeader(h);
            s.show();
            s.cmdViewReports->click();
        }
        QCOMPARE(asked, QList<qint64>());
    }
};

// Both classes have Q_OBJECT and are declared in a source file, not a header, which is why the moc
// file has to be included at the end; without it their slots and meta-objects would be undefined.
QV_TEST(TestBloodCulture)
QV_TEST(TestBloodCultureScreen)

} // namespace tst_bloodcultureFile

#include "tst_bloodculture.moc"
