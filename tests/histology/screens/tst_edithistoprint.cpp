// The case screen's print requests, offscreen: what Print and Print & Hold
// queue in PrintPending, their refusals, the copies and the forced printer.
#include "CaseScreenFixture.h"
#include "results/EntryFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/Settings.h"
#include "frame/widgets/basBoxes.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/frmEditHisto.h"
#include "support/RefuseWrites.h"
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditHisto;

namespace {

// A fixed moment for the manual clock that init() sets. The tests of requests within the same
// second move the clock from here by hand, so their result doesn't depend on how fast the machine
// runs.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0, 0));

namespace tst_edithistoprint {
// The caller owns the screen, and it goes when the pointer does. It is shown before activate() is
// called, so a test that reads isVisible() on a button sees a real, open window.
std::unique_ptr<frmEditHisto> openScreen()
{
    auto f = std::make_unique<frmEditHisto>();
    f->show();
    f->activate();
    return f;
}

// Parameters are bound to the question marks in order. The result is a qint64, which is why the
// expected counts are written as 2LL: QCOMPARE wants both sides to have one type.
qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}
} // namespace tst_edithistoprint

// A histology case on its report tab, its patient typed and a report written.
std::unique_ptr<frmEditHisto> caseOnReportTab(const QString& number)
{
    auto f = tst_edithistoprint::openScreen();
    f->ssTab1->setCurrentIndex(2);
    // The year goes in before the number is taken, because StoredCaseNumber() builds the stored
    // number from both, together with the department.
    f->txtYear->setText(QStringLiteral("2026"));
    f->txtSampleID->setText(number);
    // setText() moves no focus, so the handler is called by hand; this is the step that makes 17
    // the case on show. The patient and report are filled in after it, so they belong to that
    // case.
    f->txtSampleID_LostFocus();
    f->txtName->setText(QStringLiteral("Ann Byrne"));
    f->txtSex->setText(QStringLiteral("Female"));
    f->cmbWard->setEditText(QStringLiteral("Ward A"));
    f->t->setPlainText(QStringLiteral("Benign naevus."));
    return f;
}

} // namespace

// The tests work the screen through its own buttons and boxes, then read the tables directly to
// see what was stored. BoxHook stands in for message boxes and keeps their texts. QtTest runs
// init() before each test function and data row, and the counts over whole tables rely on that
// fresh start.
class TestEditHistoPrint : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        histotest::setUpCaseScreen();
        qv::Clock::setManual(true);
        qv::Clock::setNow(kNow);
    }

    // Print stores the case and its report with the request, then shows the
    // next case; Print & Hold keeps the case.
    void printAndHold()
    {
        auto f = caseOnReportTab("17");
        QVERIFY(f->bPrint->isVisible());
        // Nobody typed this 3; it is what the box offers, and the queued row is expected to carry
        // it as NoOfCopies.
        QCOMPARE(f->txtNoCopies->text(), QStringLiteral("3"));
        f->bPrintHold->click();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("17"));
        // Rows are kept under a number made from case number, year and department, not under the
        // typed 17, so the test works it out with the same function.
        const qint64 id = qv::StoredCaseNumber(17, "2026", qv::CaseDept::Histology);
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Benign naevus."));
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Ann Byrne"));
        // QList::value(0) gives an empty row when nothing was queued, where indexing would run
        // past the end of the list.
        const db::Row r = db::rows(0, "SELECT * FROM PrintPending").value(0);
        QCOMPARE(r["SampleID"].toLongLong(), id);
        QCOMPARE(r["Department"].toString(), QStringLiteral("P"));
        QCOMPARE(r["Hyear"].toString(), QStringLiteral("2026"));
        QCOMPARE(r["NoOfCopies"].toInt(), 3);
        QCOMPARE(r["Ward"].toString(), QStringLiteral("Ward A"));
        // Print & Hold has stored what was typed, so nothing is left for the save button and it is
        // disabled while the case stays on show.
        QVERIFY(!f->cmdSaveHisto[0]->isEnabled());

        // The press waited a second: the next one is another request.
        f->bPrintHold->click();
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 2LL);
        // Within the same second it is the same request.
        qv::Clock::setNow(kNow.addSecs(1));
        f->bPrintHold->click();
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 2LL);

        f->bPrint->click();
        // The third row comes from Print. Unlike the presses of Print & Hold before it, this one
        // also steps the screen on from 17 to 18.
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 3LL);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("18"));
        QVERIFY(qv::BoxHook::shown().isEmpty());
    }

    void cytologyCase()
    {
        auto f = tst_edithistoprint::openScreen();
        // Turns the screen to cytology before the tab and number are set. The department is part
        // of the stored number, so case 5 ends up under its cytology number and is queued with
        // Department Y, where the histology case had P.
        f->lblDisp_Click();
        f->ssTab1->setCurrentIndex(3);
        f->txtYear->setText(QStringLiteral("2026"));
        f->txtSampleID->setText(QStringLiteral("5"));
        f->txtSampleID_LostFocus();
        f->txtName->setText(QStringLiteral("Ann Byrne"));
        f->txtSex->setText(QStringLiteral("F"));
        f->cmbWard->setEditText(QStringLiteral("Ward A"));
        f->txtCyto->setPlainText(QStringLiteral("Negative."));
        // Differs from the offered 3, so the NoOfCopies = 1 in the query below can have come from
        // the box alone.
        f->txtNoCopies->setText(QStringLiteral("1"));
        f->bPrintHold->click();
        const qint64 id = qv::StoredCaseNumber(5, "2026", qv::CaseDept::Cytology);
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending WHERE Department = 'Y' AND SampleID = ? AND NoOfCopies = 1",
                       {id}),
                 1LL);
        QCOMPARE(db::scalar(0, "SELECT cytoreport FROM CytoResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Negative."));
    }

    // Each refusal comes before anything is stored.
    void refusals_data()
    {
        // The button, ward and copies of a row lead to one message. Rows with two things wrong
        // show the order of the checks: with a ward of spaces and copies "x", Print complains of
        // the copies, but Print & Hold complains of the ward.
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("message");
        const QString noWard = QStringLiteral("Must have Ward entry.");
        const QString badCopies = QStringLiteral("The number of copies must be from 1 to 9.");
        QTest::newRow("print: copies not a number") << false << "Ward A" << "x" << badCopies;
        QTest::newRow("print: no copies") << false << "Ward A" << "0" << badCopies;
        QTest::newRow("hold: copies above 9") << true << "Ward A" << "12" << badCopies;
        QTest::newRow("print: empty ward") << false << "" << "3" << noWard;
        // Print's own test takes a ward of spaces; the copies are looked at next.
        QTest::newRow("print: ward of spaces passes its own test") << false << "   " << "x" << badCopies;
        QTest::newRow("print: ward of spaces meets the demographics' check") << false << "   " << "3" << noWard;
        QTest::newRow("hold: ward of spaces") << true << "   " << "x" << noWard;
        QTest::newRow("hold: GP without a GP") << true << "GP" << "3" << "Must have Ward or GP entry.";
    }
    void refusals()
    {
        QFETCH(bool, hold);
        QFETCH(QString, ward);
        QFETCH(QString, copies);
        QFETCH(QString, message);
        auto f = caseOnReportTab("17");
        f->cmbWard->setEditText(ward);
        // Emptied so that the row whose ward is "GP" has no GP to go with it, which is the case
        // its message is about.
        f->cmbGP->setEditText(QString());
        f->txtNoCopies->setText(copies);
        (hold ? f->bPrintHold : f->bPrint)->click();
        // The first box shown must be the refusal; value(0) gives an empty text, and so a failed
        // comparison, if no box came up.
        QCOMPARE(qv::BoxHook::texts().value(0), message);
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM HistoResults"), 0LL);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("17"));
    }

    // A request is for the case on show: a number typed over it and not yet
    // taken changes nothing; with no case on show a number typed is refused
    // before anything is stored or queued.
    void aRequestIsForTheCaseShown_data()
    {
        QTest::addColumn<bool>("caseShown");
        QTest::newRow("another number typed: the case on show is queued") << true;
        QTest::newRow("no case on show, a number typed: refused") << false;
    }
    void aRequestIsForTheCaseShown()
    {
        QFETCH(bool, caseShown);
        // With the remembered number blank, openScreen() starts with no case on show. The guard
        // deletes the setting however the test ends, since a failing QCOMPARE returns from the
        // function early.
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto"), QString());
        const auto forget = qScopeGuard([] { qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto")); });
        auto f = caseShown ? caseOnReportTab("17") : tst_edithistoprint::openScreen();
        // The patient is complete here, so the missing lab number is what remains to be refused.
        if (!caseShown) {
            f->ssTab1->setCurrentIndex(2);
            f->txtName->setText(QStringLiteral("Ann Byrne"));
            f->txtSex->setText(QStringLiteral("Female"));
            f->cmbWard->setEditText(QStringLiteral("Ward A"));
        }
        // The lost-focus handler is not called, so 18 stands in the box but has not been taken as
        // the case.
        f->txtSampleID->setText(QStringLiteral("18"));
        f->bPrintHold->click();
        if (!caseShown) {
            QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Must have Lab Number."));
            QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
            QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM Demographics"), 0LL);
            return;
        }
        const qint64 id = qv::StoredCaseNumber(17, "2026", qv::CaseDept::Histology);
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", {id}), 1LL);
        // One row for case 17 and one row in the whole table: together they show that nothing was
        // queued for 18.
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 1LL);
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Ann Byrne"));
    }

    void failedSaveQueuesNothing()
    {
        auto f = caseOnReportTab("17");
        {
            // Inserts into HistoResults are refused until the closing brace. The tables are read
            // after that, with writing back to normal.
            RefuseWrites refuse(QStringLiteral("HistoResults"), QStringLiteral("INSERT"));
            f->bPrint->click();
        }
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The request could not be stored. Nothing was queued."));
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
        // The refused write was to another table, yet the patient is gone too: details, report and
        // request are stored together or not at all.
        QCOMPARE(tst_edithistoprint::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("17"));
        QCOMPARE(f->t->toPlainText(), QStringLiteral("Benign naevus."));
    }

    void copiesArrows()
    {
        auto f = tst_edithistoprint::openScreen();
        for (int i = 0; i < 8; ++i)
            f->udNoCopies_up->click();
        // Eight steps up from the offered 3 would make 11, so the arrow has to stop at 9. Twelve
        // steps down from 9 would make -3, and it stops at 1.
        QCOMPARE(f->txtNoCopies->text(), QStringLiteral("9"));
        for (int i = 0; i < 12; ++i)
            f->udNoCopies_down->click();
        QCOMPARE(f->txtNoCopies->text(), QStringLiteral("1"));
    }

    // The chooser's automatic entry and its empty line force nothing; a
    // printer is forced, written on the request and kept for the next opening.
    void forcedPrinter_data()
    {
        // The row is the line in the chooser's list: 0 is the automatic entry, 1 the empty line
        // and 2 the printer that the test inserts.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("forced");
        QTest::newRow("automatic") << 0 << "";
        QTest::newRow("empty line") << 1 << "";
        QTest::newRow("a laboratory printer") << 2 << "HISTOLASER";
    }
    void forcedPrinter()
    {
        QFETCH(int, row);
        QFETCH(QString, forced);
        db::exec(0, "INSERT INTO InstalledPrinters (PrinterName, Location) VALUES (?, ?)", {"HISTOLASER", "Lab"});
        auto f = caseOnReportTab("17");
        // Queued before the click, because the click doesn't come back until the dialog is closed;
        // the action works the dialog from inside. It casts the dialog it is given, so the next
        // one opened has to be the printer chooser.
        qv::BoxHook::pushAction([row](QDialog& d) {
            auto& s = static_cast<qv::frmForcePrinter&>(d);
            s.lstPrinters->setCurrentRow(row);
            s.cmdSave->click();
        });
        f->cmdSetPrinter->click();
        // No event loop runs between the steps of a test, so objects marked with deleteLater() are
        // deleted here on request.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f->PrintToPrinter(), forced);
        QCOMPARE(f->cmdSetPrinter->toolTip(), forced.isEmpty() ? QStringLiteral("Printer SELECTed Automatically")
                                                               : QStringLiteral("Print Forced to ") + forced);
        QCOMPARE(f->cmdSetPrinter->styleSheet().contains(QLatin1String("red")), !forced.isEmpty());
        f->bPrintHold->click();
        QCOMPARE(db::scalar(0, "SELECT UsePrinter FROM PrintPending").toString(), forced);
        // The first screen is destroyed before the second is opened, so a printer found there can
        // have come from what was kept and not from a live screen.
        f.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto again = tst_edithistoprint::openScreen();
        QCOMPARE(again->PrintToPrinter(), forced);
        // The kept printer is in force again, but the button isn't coloured: the red belongs to
        // the opening in which the printer was chosen.
        QVERIFY(again->cmdSetPrinter->styleSheet().isEmpty());
    }
};

QV_TEST(TestEditHistoPrint)
#include "tst_edithistoprint.moc"
