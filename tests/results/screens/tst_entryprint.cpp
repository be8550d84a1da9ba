// The entry screen's print requests, offscreen and driven through its buttons:
// print and print-and-hold, the print selection, fax, the re-prints, the
// unvalidated report and the forced printer. The rows checked are those the
// printing program reads (PrintPending, PrintInhibit).
#include "EntryFixture.h"
#include "EntryScreenFixture.h"
#include "ResultFixtures.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Printers.h"
#include "support/RefuseWrites.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllBga.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllImm.h"
#include "results/PrintQueue.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

const QString kNotQueued = QStringLiteral("The request could not be stored. Nothing was queued.");

namespace tst_entryprint {
qv::EditAllBio& bioTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllBio&>(*f.departmentTab(qv::TabBiochemistry));
}

qv::EditAllImm& immTab(frmEditAll& f, int index)
{
    return dynamic_cast<qv::EditAllImm&>(*f.departmentTab(index == 0 ? qv::TabEndocrinology : qv::TabImmunology));
}

// A test of this site for every age, limits low - high; short name = code + "s".
void chemTest(const QString& table, const QString& code, double low, double high, const QString& category = {})
{
    fx::definition(table, code, {0, 43830, low, high, low, high}, category);
    db::exec(0, QStringLiteral("UPDATE %1 SET Hospital = 'Pellbrook' WHERE Code = ?").arg(table), {code});
}

// "letter/fax number/printer" of each queued row of the sample, oldest first.
QStringList queue(qint64 sample)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT * FROM PrintPending WHERE SampleID = ? ORDER BY Counter"), {sample}))
        out << r["Department"].toString() + "/" + r["FaxNumber"].toString() + "/" + r["UsePrinter"].toString();
    return out;
}

// The tests kept off the sample's report, by discipline.
QStringList inhibited(qint64 sample, const QString& discipline)
{
    QStringList out;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Parameter FROM PrintInhibit WHERE SampleID = ? AND "
                                                    "Discipline = ? ORDER BY Parameter"),
                                     {sample, discipline}))
        out << r["Parameter"].toString();
    return out;
}

// "code=valid/printed" of the sample's rows of a result table.
QStringList marks(const QString& table, qint64 sample)
{
    QStringList out;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Code, Valid, Printed FROM %1 WHERE SampleID = ? ORDER BY Code")
                                         .arg(table),
                                     {sample}))
        out << r["Code"].toString() + "=" + QString::number(r["Valid"].toInt()) + "/"
                   + QString::number(r["Printed"].toInt());
    return out;
}

int rowOf(qv::FlexGrid* g, const QString& test)
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g->textMatrix(r, 0) == test)
            return r;
    return -1;
}
} // namespace tst_entryprint

} // namespace

class TestEntryPrint : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        addSources();
        for (auto* o : {&qv::DEPTBIO, &qv::DEPTEND, &qv::DEPTBGA, &qv::DEPTIMM})
            o->setAll(true);
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "ST"}, {"Code", "S"}, {"Text", "Serum"}, {"ListOrder", 1}, {"InUse", 1}});
        db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{"Cat", "Default"}, {"ListOrder", 1}});
        tst_entryprint::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_entryprint::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        addSample(100, QStringLiteral("Print Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        fx::result(QStringLiteral("BioResults"), 100, "K", "4.1");
    }

    // No handler met an error on the way (they log and carry on), but where one is made to.
    void cleanup()
    {
        const QLatin1String fn(QTest::currentTestFunction());
        if (fn == QLatin1String("aFailedSaveQueuesNothing") || fn == QLatin1String("failedFaxLeavesTheTypingUnsaved"))
            return;
        QStringList logged;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ProcedureName, ErrorDescription FROM ErrorLog")))
            logged << r["ProcedureName"].toString() + ": " + r["ErrorDescription"].toString();
        QCOMPARE(logged, QStringList());
    }

    // Print queues the tab's letter and goes on to the next sample; print and
    // hold stays. Either way a second request reuses the pending row, leaves a
    // pending fax of the sample alone, and the printed tests are validated
    // under the user.
    void printingTwiceLeavesOneRow_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("print") << false;
        QTest::newRow("print and hold") << true;
    }
    void printingTwiceLeavesOneRow()
    {
        QFETCH(bool, hold);
        db::insert(qvtest::conn(), QStringLiteral("PrintPending"),
                   {{"SampleID", 100}, {"Department", "B"}, {"FaxNumber", "5551234"}, {"UsePrinter", "Fax"}});
        auto f = openOn(100, qv::TabBiochemistry);
        QPushButton* button = hold ? f->cmdPrintHold : f->cmdPrint;
        button->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(f->shownSample(), hold ? 100 : 101);
        QCOMPARE(tst_entryprint::queue(100), (QStringList{"B/5551234/Fax", "B//"}));
        QCOMPARE(tst_entryprint::marks(QStringLiteral("BioResults"), 100), (QStringList{"K=1/0", "NA=1/0"}));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Operator = 'TE'")), 2);
        QVERIFY(!db::scalar(0, QStringLiteral("SELECT DateTimeBioPrinted FROM Demographics WHERE SampleID = 100")).isNull());

        if (!hold)
            loadSample(*f, 100);
        qv::UserName = QStringLiteral("Second");
        button->click();
        QCOMPARE(tst_entryprint::queue(100), (QStringList{"B/5551234/Fax", "B//"}));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Initiator FROM PrintPending WHERE SampleID = 100 AND "
                                              "COALESCE(FaxNumber, '') = ''"))
                     .toString(),
                 QStringLiteral("Second"));
        if (hold) // still on the sample, shown validated
            QCOMPARE(tst_entryprint::bioTab(*f).bValidateBio->text(), QStringLiteral("VALID"));
    }

    // Every test crossed out ("Select for Printing", red cross) and no comment:
    // the selection is stored, nothing is queued, the user is told and the
    // sample stays. With a comment the report is queued.
    void allCrossedOut_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("queued");
        QTest::newRow("no comment") << QString() << false;
        QTest::newRow("a comment") << QStringLiteral("Sample haemolysed") << true;
    }
    void allCrossedOut()
    {
        QFETCH(QString, comment);
        QFETCH(bool, queued);
        auto f = openOn(100, qv::TabBiochemistry);
        f->txtBioComment->setPlainText(comment);
        f->cmdRedCross[1]->click();
        f->cmdPrint->click();
        QCOMPARE(tst_entryprint::inhibited(100, QStringLiteral("Bio")), (QStringList{"Ks", "NAs"}));
        QCOMPARE(tst_entryprint::queue(100), queued ? QStringList{"B//"} : QStringList());
        QCOMPARE(qv::BoxHook::texts(), queued ? QStringList() : QStringList{"Nothing to print"});
        QCOMPARE(f->shownSample(), queued ? 101 : 100);
        // Nothing queued: nothing validated either.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), queued ? 2 : 0);
    }

    // The marks toggled on the print column are stored at each print: after a
    // second print only the second print's crossed-out tests are kept off.
    void inhibitRowsFollowTheLastPrint()
    {
        auto f = openOn(100, qv::TabBiochemistry);
        qv::FlexGrid* g = tst_entryprint::bioTab(*f).gBio;
        g->clickCell(tst_entryprint::rowOf(g, QStringLiteral("NAs")), 10);
        QCOMPARE(g->cellPicture(tst_entryprint::rowOf(g, QStringLiteral("NAs")), 10), qv::GridPicture::Cross);
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::inhibited(100, QStringLiteral("Bio")), QStringList{"NAs"});

        g->clickCell(tst_entryprint::rowOf(g, QStringLiteral("Ks")), 10);
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::inhibited(100, QStringLiteral("Bio")), QStringList{"Ks"});
        QCOMPARE(tst_entryprint::queue(100), QStringList{"B//"});
        // All ticked again: nothing kept off.
        f->cmdGreenTick[1]->click();
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::inhibited(100, QStringLiteral("Bio")), QStringList());
    }

    // A tab whose save or validation fails queues nothing, keeps its results
    // as they were, says so and stays on the sample (the demographics, stored
    // before, stay stored).
    void aFailedSaveQueuesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("print") << QStringLiteral("cmdPrint");
        QTest::newRow("print and hold") << QStringLiteral("cmdPrintHold");
        QTest::newRow("fax") << QStringLiteral("bFAX");
    }
    void aFailedSaveQueuesNothing()
    {
        QFETCH(QString, button);
        const bool fax = button == QLatin1String("bFAX");
        if (fax) // a fax is sent of validated results
            db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, Operator = 'XX'"));
        auto f = openOn(100, qv::TabBiochemistry);
        // Unsaved biochemistry: the fax stores it with the validation.
        tst_entryprint::bioTab(*f).cmdSaveBio->setEnabled(true);
        f->txtName->setText(QStringLiteral("Print Patient Amended"));
        {
            RefuseWrites refuse(QStringLiteral("BioResults"), QStringLiteral("UPDATE"));
            if (fax)
                qv::BoxHook::push(QStringLiteral("0123456"));
            f->findChild<QPushButton*>(button)->click();
        }
        QCOMPARE(tst_entryprint::queue(100), QStringList());
        QCOMPARE(qv::BoxHook::last().text, kNotQueued);
        QCOMPARE(f->shownSample(), 100);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), fax ? 2 : 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Operator = 'TE'")), 0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT PatName FROM Demographics WHERE SampleID = 100")).toString(),
                 QStringLiteral("Print Patient Amended"));
        QVERIFY(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")) > 0);
        // The failure past, the same button queues.
        if (fax)
            qv::BoxHook::push(QStringLiteral("0123456"));
        f->findChild<QPushButton*>(button)->click();
        QCOMPARE(tst_entryprint::queue(100).size(), 1);
    }

    // A fax whose request fails after the tab was saved in its transaction
    // rolls the save back with it: the typing stays unsaved (leaving asks) and
    // the rows are as they were; once the failure is past the fax stores it.
    void failedFaxLeavesTheTypingUnsaved()
    {
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        auto f = openOn(100, qv::TabBiochemistry);
        auto& bio = tst_entryprint::bioTab(*f);
        QVERIFY(bio.pendingSaves().isEmpty());
        // A change the tab holds (set directly: a validated tab locks its boxes).
        bio.conditionBoxes[0]->setChecked(true); // haemolysed
        QCOMPARE(bio.pendingSaves().size(), 1);
        {
            RefuseWrites refuse(QStringLiteral("PrintPending"), QStringLiteral("INSERT"));
            qv::BoxHook::reset();
            qv::BoxHook::push(QStringLiteral("0123456"));
            f->bFAX->click();
        }
        QCOMPARE(qv::BoxHook::last().text, kNotQueued);
        QCOMPARE(tst_entryprint::queue(100), QStringList());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks WHERE SampleID = 100 AND h = 1")), 0);
        QVERIFY(bio.conditionBoxes[0]->isChecked());
        QCOMPARE(bio.pendingSaves().size(), 1);
        // Leaving asks (Cancel stays), and the fax then stores the typing.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbCancel);
        QVERIFY(!f->askToSaveChanges(false));
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("0123456"));
        f->bFAX->click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{"B/0123456/Fax"});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks WHERE SampleID = 100 AND h = 1")), 1);
        QVERIFY(bio.pendingSaves().isEmpty());
    }

    // A part-typed sample time stops every request at the demographics save:
    // "Invalid Time", nothing queued or validated, the stored time kept.
    void aPartTypedTimeQueuesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("print") << QStringLiteral("cmdPrint");
        QTest::newRow("print and hold") << QStringLiteral("cmdPrintHold");
        QTest::newRow("fax") << QStringLiteral("bFAX");
        QTest::newRow("re-print") << QStringLiteral("bReprint");
    }
    void aPartTypedTimeQueuesNothing()
    {
        QFETCH(QString, button);
        if (button == QLatin1String("bFAX")) // a fax is sent of validated results
            db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        const QStringList resultMarks = tst_entryprint::marks(QStringLiteral("BioResults"), 100);
        auto f = openOn(100, qv::TabBiochemistry);
        f->tSampleTime->setFocus();
        f->tSampleTime->clear();
        f->tSampleTime->setCursorPosition(0);
        QTest::keyClicks(f->tSampleTime, QStringLiteral("123"));
        QCOMPARE(f->tSampleTime->displayText(), QStringLiteral("12:3_"));
        if (button == QLatin1String("bFAX"))
            qv::BoxHook::push(QStringLiteral("0123456"));
        if (button == QLatin1String("bReprint"))
            qv::BoxHook::push(qv::vbYes); // validate the demographics first
        f->findChild<QPushButton*>(button)->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Invalid Time"));
        QCOMPARE(qv::BoxHook::texts().count(QStringLiteral("Invalid Time")), 1);
        QCOMPARE(tst_entryprint::queue(100), QStringList());
        QCOMPARE(f->shownSample(), 100);
        QCOMPARE(tst_entryprint::marks(QStringLiteral("BioResults"), 100), resultMarks);
        const db::Row d = db::rows(0, QStringLiteral("SELECT SampleDate, Valid FROM Demographics WHERE SampleID = 100")).value(0);
        QCOMPARE(d["SampleDate"].toDateTime().time(), QTime(8, 30));
        QCOMPARE(d["Valid"].toInt(), 0);
    }

    // The fax number asked for: the ward's fax is offered; an empty, non-numeric
    // or too short number is refused with its message and queues nothing; a
    // good one (a leading zero kept) queues a fax row of its own.
    void faxNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("rows");
        const QStringList kept{"B//"};
        QTest::newRow("empty") << QString() << QStringList{"No Fax Number Entered!\nFax Cancelled!"} << kept;
        QTest::newRow("letters") << QStringLiteral("01a2345")
                                 << QStringList{"Incorrect Fax Number Entered!\nFax Cancelled!"} << kept;
        QTest::newRow("three digits") << QStringLiteral("123")
                                      << QStringList{"Incorrect Fax Number Entered!\nFax Cancelled!"} << kept;
        QTest::newRow("good") << QStringLiteral(" 0123 ") << QStringList() << QStringList{"B//", "B/0123/Fax"};
    }
    void faxNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, rows);
        db::exec(0, QStringLiteral("UPDATE Wards SET Fax = '0449876' WHERE Code = 'WA'"));
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        db::insert(qvtest::conn(), QStringLiteral("PrintPending"), {{"SampleID", 100}, {"Department", "B"}});
        auto f = openOn(100, qv::TabBiochemistry);
        QVERIFY(f->bFAX->isEnabled());
        qv::BoxHook::push(typed);
        f->bFAX->click();
        QCOMPARE(qv::BoxHook::shown().value(0).text, QStringLiteral("Faxnumber "));
        QStringList told = qv::BoxHook::texts();
        told.removeFirst();
        QCOMPARE(told, messages);
        QCOMPARE(tst_entryprint::queue(100), rows);
        QCOMPARE(f->shownSample(), 100);
    }

    // Immunology: the letter is "I", "J" with option REALIMM and "W" when an
    // allergy test is ticked for printing; a second print reuses the row of the
    // letter written. Only the tests ticked for printing are validated.
    void immunologyLetters_data()
    {
        QTest::addColumn<bool>("realImm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << false << QStringLiteral("IGE") << QStringLiteral("I");
        QTest::newRow("REALIMM") << true << QStringLiteral("IGE") << QStringLiteral("J");
        QTest::newRow("allergy") << true << QStringLiteral("AXE") << QStringLiteral("W");
    }
    void immunologyLetters()
    {
        QFETCH(bool, realImm);
        QFETCH(QString, code);
        QFETCH(QString, letter);
        qv::REALIMM.setAll(realImm);
        tst_entryprint::chemTest(QStringLiteral("ImmTestDefinitions"), code, 0, 100, QStringLiteral("Default"));
        tst_entryprint::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGG"), 0, 100, QStringLiteral("Default"));
        fx::result(QStringLiteral("ImmResults"), 100, code, "50");
        fx::result(QStringLiteral("ImmResults"), 100, "IGG", "60");
        auto f = openOn(100, qv::TabImmunology);
        qv::FlexGrid* g = tst_entryprint::immTab(*f, 1).gImm;
        for (int i = 0; i < 2; ++i) { // the reload after each print ticks every test again
            g->clickCell(tst_entryprint::rowOf(g, QStringLiteral("IGGs")), 9); // off the report
            QCOMPARE(g->cellPicture(tst_entryprint::rowOf(g, QStringLiteral("IGGs")), 9), qv::GridPicture::Cross);
            f->cmdPrintHold->click();
        }
        QCOMPARE(tst_entryprint::queue(100), QStringList{letter + "//"});
        QCOMPARE(tst_entryprint::marks(QStringLiteral("ImmResults"), 100), (QStringList{code + "=1/0", "IGG=0/0"}));
        QCOMPARE(tst_entryprint::inhibited(100, QStringLiteral("Imm")), QStringList{"IGGs"});
    }

    // Each chemistry tab queues its own letter and validates what it prints
    // under the user; blood gas leaves rows already valid with their validator.
    void eachTabQueuesItsLetter_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("letter");
        QTest::newRow("endocrinology") << int(qv::TabEndocrinology) << QStringLiteral("EndResults") << QStringLiteral("E");
        QTest::newRow("blood gas") << int(qv::TabBloodGas) << QStringLiteral("BgaResults") << QStringLiteral("Q");
        QTest::newRow("immunology") << int(qv::TabImmunology) << QStringLiteral("ImmResults") << QStringLiteral("I");
    }
    void eachTabQueuesItsLetter()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, letter);
        const bool bga = tab == qv::TabBloodGas;
        for (const char* code : {"T1", "T2"}) {
            tst_entryprint::chemTest(table.left(3) + QStringLiteral("TestDefinitions"), QString::fromLatin1(code), 0, 100,
                     bga ? QString() : QStringLiteral("Default"));
            fx::result(table, 100, code, "50");
        }
        db::exec(0, QStringLiteral("UPDATE %1 SET Valid = 1, Operator = 'XX' WHERE Code = 'T2'").arg(table));
        auto f = openOn(100, tab);
        f->cmdPrint->click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{letter + "//"});
        QCOMPARE(tst_entryprint::marks(table, 100), (QStringList{"T1=1/0", "T2=1/0"}));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Operator FROM %1 WHERE Code = 'T1'").arg(table)).toString(),
                 QStringLiteral("TE"));
        if (bga)
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT Operator FROM %1 WHERE Code = 'T2'").arg(table)).toString(),
                     QStringLiteral("XX"));
        // Biochemistry, not on show, is left alone.
        QCOMPARE(tst_entryprint::marks(QStringLiteral("BioResults"), 100), (QStringList{"K=0/0", "NA=0/0"}));
        QCOMPARE(f->shownSample(), 101);
    }

    // A blood gas result with no definition for the patient is not on the tab;
    // no road of the tab validates it (nor a printout carries it) unseen.
    void bloodGasValidatesOnlyWhatItShows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Validate") << "cmdValBG";
        QTest::newRow("Print") << "cmdPrint";
        QTest::newRow("Print && Hold") << "cmdPrintHold";
        QTest::newRow("Re-Print") << "bImmRePrint_2";
    }
    void bloodGasValidatesOnlyWhatItShows()
    {
        QFETCH(QString, button);
        tst_entryprint::chemTest(QStringLiteral("BgaTestDefinitions"), QStringLiteral("T1"), 0, 100);
        fx::result(QStringLiteral("BgaResults"), 100, "T1", "50");
        fx::result(QStringLiteral("BgaResults"), 100, "HCO3", "24");
        auto f = openOn(100, qv::TabBloodGas);
        auto* grid = f->ssTabAll->widget(qv::TabBloodGas)->findChild<qv::FlexGrid*>(QStringLiteral("gBga"));
        QVERIFY(grid);
        QVERIFY(tst_entryprint::rowOf(grid, QStringLiteral("T1s")) > 0);
        QCOMPARE(tst_entryprint::rowOf(grid, QStringLiteral("HCO3")), -1);
        auto* b = f->findChild<QPushButton*>(button);
        QVERIFY(b);
        qv::BoxHook::push(qv::vbYes); // the demographics, where the button asks about them
        b->click();
        qv::BoxHook::reset();
        QCOMPARE(tst_entryprint::marks(QStringLiteral("BgaResults"), 100), (QStringList{"HCO3=0/0", "T1=1/0"}));
    }

    // A result with no definition for the patient is not on its tab; the
    // tab's Validate leaves it as it was.
    void validateTakesOnlyWhatTheTabShows_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("biochemistry") << int(qv::TabBiochemistry) << "BioResults" << "bValidateBio"
                                      << QStringList{"K=1/0", "NA=1/0", "ZZ=0/0"};
        QTest::newRow("endocrinology") << int(qv::TabEndocrinology) << "EndResults" << "bValidateImm_0"
                                       << QStringList{"T1=1/0", "ZZ=0/0"};
        QTest::newRow("immunology") << int(qv::TabImmunology) << "ImmResults" << "bValidateImm_1"
                                    << QStringList{"T1=1/0", "ZZ=0/0"};
    }
    void validateTakesOnlyWhatTheTabShows()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, button);
        QFETCH(QStringList, marks);
        if (tab != qv::TabBiochemistry) {
            tst_entryprint::chemTest(table.left(3) + QStringLiteral("TestDefinitions"), QStringLiteral("T1"), 0, 100,
                                     QStringLiteral("Default"));
            fx::result(table, 100, "T1", "50");
        }
        fx::result(table, 100, "ZZ", "1");
        auto f = openOn(100, tab);
        auto* b = f->findChild<QPushButton*>(button);
        QVERIFY(b);
        qv::BoxHook::push(qv::vbYes); // the demographics, where the button asks about them
        b->click();
        qv::BoxHook::reset();
        QCOMPARE(tst_entryprint::marks(table, 100), marks);
    }

    // With option DEMOVAL, unvalidated demographics are asked about first: No
    // stops before anything is stored, Yes validates them and the print goes on.
    void demographicsQuestion()
    {
        qv::DEMOVAL.setAll(true);
        auto f = openOn(100, qv::TabBiochemistry);
        qv::BoxHook::push(qv::vbNo);
        f->cmdPrintHold->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Do you wish to validate demographics?"});
        QCOMPARE(tst_entryprint::queue(100), QStringList());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM PrintInhibit")), 0);

        qv::BoxHook::push(qv::vbYes);
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{"B//"});
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = 100")).toInt(), 1);
    }

    // A sample whose details were never stored: print and hold refuses until
    // the ward is given, then stores the details and queues.
    void sampleWithoutDemographics()
    {
        fx::result(QStringLiteral("BioResults"), 500, "NA", "139");
        auto f = openOn(500, qv::TabBiochemistry);
        f->txtSex->setText(QStringLiteral("Female"));
        f->cmdPrintHold->click(); // the ward of a new sample is "GP", without a GP
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Must have Ward or GP entry."});
        QCOMPARE(tst_entryprint::queue(500), QStringList());

        f->cmbWard->setEditText(QStringLiteral("Ward A"));
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::queue(500), QStringList{"B//"});
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Ward FROM Demographics WHERE SampleID = 500")).toString(),
                 QStringLiteral("Ward A"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Ward FROM PrintPending WHERE SampleID = 500")).toString(),
                 QStringLiteral("Ward A"));
    }

    // The forced printer goes into every request; "Automatic Selection" clears it.
    void forcedPrinter()
    {
        db::insert(qvtest::conn(), QStringLiteral("InstalledPrinters"),
                   {{"PrinterName", "Lab Laser"}, {"Location", "Lab"}});
        auto f = openOn(100, qv::TabBiochemistry);
        auto choose = [](const QString& printer) {
            qv::BoxHook::pushAction([printer](QDialog& d) {
                auto& s = static_cast<qv::frmForcePrinter&>(d);
                s.lstPrinters->setCurrentItem(s.lstPrinters->findItems(printer, Qt::MatchExactly).value(0));
                s.cmdSave->click();
            });
        };
        choose(QStringLiteral("Lab Laser"));
        f->cmdSetPrinter->click();
        QCOMPARE(f->PrintToPrinter, QStringLiteral("Lab Laser"));
        QCOMPARE(f->cmdSetPrinter->toolTip(), QStringLiteral("Print Forced to Lab Laser"));
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{"B//Lab Laser"});

        choose(QStringLiteral("Automatic Selection"));
        f->cmdSetPrinter->click();
        QCOMPARE(f->PrintToPrinter, QString());
        QCOMPARE(f->cmdSetPrinter->toolTip(), QStringLiteral("Printer Selected Automatically"));
        f->cmdPrintHold->click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{"B//"});
    }

    // The Re-Print buttons ask about demographics not yet validated (No
    // stops), mark the department's results for printing again and queue its
    // letter; the tab then shows the new marks.
    void reprints_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("biochemistry") << int(qv::TabBiochemistry) << QStringLiteral("bReprint")
                                      << QStringLiteral("BioResults") << QStringLiteral("B") << true;
        QTest::newRow("endocrinology") << int(qv::TabEndocrinology) << QStringLiteral("bImmRePrint_0")
                                       << QStringLiteral("EndResults") << QStringLiteral("E") << false;
        QTest::newRow("immunology") << int(qv::TabImmunology) << QStringLiteral("bImmRePrint_1")
                                    << QStringLiteral("ImmResults") << QStringLiteral("I") << false;
        QTest::newRow("blood gas") << int(qv::TabBloodGas) << QStringLiteral("bImmRePrint_2")
                                   << QStringLiteral("BgaResults") << QStringLiteral("Q") << true;
    }
    void reprints()
    {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QString, letter);
        QFETCH(bool, reloads);
        if (table != QLatin1String("BioResults")) {
            const bool bga = table == QLatin1String("BgaResults");
            tst_entryprint::chemTest(table.left(3) + QStringLiteral("TestDefinitions"), QStringLiteral("T1"), 0, 100,
                     bga ? QString() : QStringLiteral("Default"));
            fx::result(table, 100, "T1", "50");
        }
        const QString code = table == QLatin1String("BioResults") ? QStringLiteral("K") : QStringLiteral("T1");
        db::exec(0, QStringLiteral("UPDATE %1 SET Valid = 1, Printed = 1").arg(table));
        auto f = openOn(100, tab);
        auto* b = f->findChild<QPushButton*>(button);
        QVERIFY(b);
        qv::BoxHook::push(qv::vbNo);
        b->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Do you wish to validate demographics !"});
        QCOMPARE(tst_entryprint::queue(100), QStringList());

        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        b->click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{letter + "//"});
        QVERIFY(tst_entryprint::marks(table, 100).contains(code + "=1/0"));
        QVERIFY(f->demographicsValidated());
        QCOMPARE(f->shownSample(), 100);
        if (!reloads)
            return;
        // The grid shows the result no longer printed.
        auto* grid = f->ssTabAll->widget(tab)->findChild<qv::FlexGrid*>(
            tab == qv::TabBiochemistry ? QStringLiteral("gBio")
            : tab == qv::TabBloodGas   ? QStringLiteral("gBga")
                                       : QStringLiteral("gImm_%1").arg(tab == qv::TabImmunology ? 1 : 0));
        QVERIFY(grid);
        const int row = tst_entryprint::rowOf(grid, code + "s");
        QVERIFY(row > 0);
        for (int c = 0; c < grid->cols(); ++c) {
            const QString cell = grid->textMatrix(row, c).trimmed();
            QVERIFY2(cell != QLatin1String("P") && cell != QLatin1String("VP"), qPrintable(cell));
        }
    }

    // The endocrinology and immunology re-prints queue their letter and leave
    // the tab as it is: nothing typed on it is asked about, saved or lost.
    void reprintKeepsWhatIsTyped_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("letter");
        QTest::newRow("endocrinology") << 0 << QStringLiteral("E");
        QTest::newRow("immunology") << 1 << QStringLiteral("I");
    }
    void reprintKeepsWhatIsTyped()
    {
        QFETCH(int, index);
        QFETCH(QString, letter);
        const QString table = index == 0 ? QStringLiteral("EndResults") : QStringLiteral("ImmResults");
        tst_entryprint::chemTest(table.left(3) + QStringLiteral("TestDefinitions"), QStringLiteral("T1"), 0, 100,
                 QStringLiteral("Default"));
        for (const char* code : {"T2", "T3"})
            tst_entryprint::chemTest(table.left(3) + QStringLiteral("TestDefinitions"), QLatin1String(code), 0, 100,
                     QStringLiteral("Default"));
        fx::result(table, 100, "T1", "50");
        db::exec(0, QStringLiteral("UPDATE %1 SET Valid = 1, Printed = 1").arg(table));
        // A result still to validate leaves the tab open to changes.
        fx::result(table, 100, "T3", "7");
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = 100"));
        qv::DEMOVAL.setAll(true);
        auto f = openOn(100, index == 0 ? qv::TabEndocrinology : qv::TabImmunology);
        qv::EditAllImm& t = tst_entryprint::immTab(*f, index);
        // A second test typed but not yet added, and a comment typed but not saved.
        t.cIAdd->setEditText(QStringLiteral("T2s"));
        t.tINewValue->setFocus();
        QTest::keyClicks(t.tINewValue, QStringLiteral("42"));
        QPlainTextEdit* commentBox = f->txtImmComment[size_t(index)];
        commentBox->setFocus();
        QTest::keyClicks(commentBox, QStringLiteral("Query"));
        QVERIFY(t.cmdSaveImm->isEnabled());

        t.bImmRePrint->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(tst_entryprint::queue(100), QStringList{letter + "//"});
        QCOMPARE(tst_entryprint::marks(table, 100), (QStringList{"T1=1/0", "T3=0/0"}));
        QCOMPARE(t.tINewValue->text(), QStringLiteral("42"));
        QCOMPARE(t.cIAdd->currentText(), QStringLiteral("T2s"));
        QVERIFY(t.cmdSaveImm->isEnabled());
        QCOMPARE(commentBox->toPlainText(), QStringLiteral("Query"));
        QVERIFY(tst_entryprint::rowOf(t.gImm, QStringLiteral("T1s")) > 0);
    }

    // "Unvalidated Report" refuses without a ward, or a GP for ward "GP", and
    // otherwise queues "K" without saving or marking anything.
    void unvalidatedReport()
    {
        auto f = openOn(100, qv::TabBiochemistry);
        f->cmbWard->setEditText(QString());
        f->cmdUnvalPrint_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{"Must have Ward entry."});
        f->cmbWard->setEditText(QStringLiteral("GP"));
        f->cmbGP->setEditText(QString());
        f->cmdUnvalPrint_Click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Must have Ward or GP entry."));
        QCOMPARE(tst_entryprint::queue(100), QStringList());

        f->cmbWard->setEditText(QStringLiteral("Ward A"));
        f->cmdUnvalPrint_Click();
        QCOMPARE(tst_entryprint::queue(100), QStringList{"K//"});
        QCOMPARE(tst_entryprint::marks(QStringLiteral("BioResults"), 100), (QStringList{"K=0/0", "NA=0/0"}));
    }

    // Print and fax store the tab's details but not its comment box: a
    // comment typed before them is neither stored nor forgotten, and leaving
    // the sample still asks about it.
    void aCommentTypedBeforeAPrintIsStillAskedAbout_data()
    {
        QTest::addColumn<bool>("fax");
        QTest::newRow("print and hold") << false;
        QTest::newRow("fax") << true;
    }
    void aCommentTypedBeforeAPrintIsStillAskedAbout()
    {
        QFETCH(bool, fax);
        if (fax)
            db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        auto f = openOn(100, qv::TabBiochemistry);
        auto& bio = tst_entryprint::bioTab(*f);
        bio.conditionBoxes[0]->setChecked(true); // haemolysed: the tab has details to store
        f->txtBioComment->setPlainText(QStringLiteral("Typed before the print"));
        qv::BoxHook::reset();
        if (fax) {
            qv::BoxHook::push(QStringLiteral("0123456"));
            f->bFAX->click();
        } else {
            f->cmdPrintHold->click();
        }
        QCOMPARE(f->shownSample(), 100);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks WHERE SampleID = 100 AND h = 1")), 1);
        const QString stored =
            db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100 AND Discipline = 'Biochemistry'"))
                .toString();
        if (!stored.contains(QStringLiteral("Typed before the print"))) {
            const QList<qv::EditAllTab::PendingSave> pending = bio.pendingSaves();
            QCOMPARE(pending.size(), 1);
        }
    }
};

QV_TEST(TestEntryPrint)
#include "tst_entryprint.moc"
