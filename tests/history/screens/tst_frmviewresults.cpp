// The result viewer as staff use it: opened on a sample, walked through the
// patient's samples, a report sent again, a list exported.
#include "ViewerFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Printers.h"
#include <QListWidget>
#include "frame/widgets/modExportExcel.h"
#include "history/ViewerDoors.h"
#include "history/screens/frmViewResults.h"
#include "support/RefuseWrites.h"
#include "support/XlsxRead.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace historytest;
using qv::frmViewResults;

namespace tst_frmviewresults {

// The sample and patient are set inside the callback given to openScreen, not on the screen it
// returns. Chart V100 and the name Doe Jane are the same in every test. The hospital name decides
// the site: a test that puts "Dranmore" in HospName[1] and passes it here gets a screen whose
// site() is 1.
frmViewResults& open(const QString& sample, const QString& hosp = QStringLiteral("Pellbrook"),
                     const QString& dob = QStringLiteral("01/01/1980"))
{
    return openScreen<frmViewResults>([&](frmViewResults& f) {
        f.setSample(sample);
        f.setPatient(QStringLiteral("V100"), QStringLiteral("Doe Jane"), dob, hosp);
    });
}

// Asks for the widget's own hidden flag. isVisible() would also be false whenever a parent is not
// on screen, so the answer would depend on the window and not on what the viewer decided for this
// button.
bool shown(QWidget* w)
{
    return !w->isHidden();
}

// QTest runs the private slots as tests, with init before and cleanup after each one, and again
// for each row of a slot that has a matching _data slot. The tests share one object, so whatever a
// test leaves in a member or in static state reaches the next one unless init or cleanup resets
// it.
class TestFrmViewResults : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        for (auto* o : {&qv::DEPTBIO, &qv::DEPTHAEM, &qv::DEPTCOAG, &qv::DEPTIMM, &qv::DEPTEND, &qv::DEPTBGA})
            o->setAll(true);
        // The recorder is a member and outlives a single test. Without this, the exact list
        // comparisons would also see entries from earlier tests.
        cumOpened.clear();
        // Each cumulative door is replaced by a recorder that writes department, name, sex and
        // site as one string, so biochemistry at the main site gives "0 Doe Jane Female 0". The
        // department is captured by value because the closure is called long after the loop has
        // ended.
        for (int d = 0; d < 6; ++d)
            qv::history::ViewerDoors::cumulative[size_t(d)] = [this, d](const qv::history::CumulativePatient& p,
                                                                       int site) {
                cumOpened << QStringLiteral("%1 %2 %3 %4").arg(d).arg(p.name, p.sex).arg(site);
            };
    }
    void cleanup()
    {
        // The doors are static and some tests put in closures that hold references to their own
        // local variables. They are emptied before the screen is unloaded, so no closure can be
        // called once its variables are gone.
        for (auto& door : qv::history::ViewerDoors::cumulative)
            door = nullptr;
        qv::history::ViewerDoors::haemGraphs = nullptr;
        // A test can end with the screen already closed, as the one for the user's time limit
        // does, so its presence is asked first.
        if (qv::Screen::isLoaded<frmViewResults>())
            qv::Screen::instance<frmViewResults>().unload();
        // QTest calls cleanup even when a check has failed and left the test early, so the next
        // test gets the running clock back in that case too.
        qv::Clock::setManual(false);
    }

    void walkingThroughThePatientsSamples()
    {
        // Two of the dates carry midnight and one 08:30. The viewer treats midnight as no time
        // given: sample 11 reads "Not Specified" and sample 12 reads "01/02/24 08:30".
        addViewerSample({.id = 11, .sampleDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        addViewerSample({.id = 12, .sampleDate = QDateTime(QDate(2024, 2, 1), QTime(8, 30))});
        addViewerSample({.id = 13, .sampleDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
        // Sample 13 gets no result on purpose. Biochemistry then has two samples to compare, which
        // is enough for its cumulative button, while the latest sample has nothing to print.
        for (qint64 id : {11, 12})
            fx::result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), QStringLiteral("140"));
        // Opens in the middle of the three, the one place where all four walking buttons have
        // somewhere to go.
        frmViewResults& f = open(QStringLiteral("12"));
        QCOMPARE(f.lblRecordInfo->text(), QStringLiteral("Record 2 of 3"));
        QCOMPARE(f.lblTimeTaken->text(), QStringLiteral("01/02/24 08:30"));
        for (QPushButton* b : {f.imgEarliest, f.imgPrevious, f.imgNext, f.imgLatest})
            QVERIFY(shown(b));
        QVERIFY(shown(f.cmdCum[qv::history::VdBio]));
        QVERIFY(!shown(f.cmdCum[qv::history::VdHaem]));
        f.imgPrevious->click();
        QCOMPARE(f.lblRecordInfo->text(), QStringLiteral("Earliest Record."));
        QCOMPARE(f.lblSampleID->text(), QStringLiteral("11"));
        QCOMPARE(f.lblTimeTaken->text(), QStringLiteral("Not Specified"));
        QVERIFY(!shown(f.imgEarliest) && !shown(f.imgPrevious));
        QVERIFY(shown(f.imgNext) && shown(f.imgLatest));
        // Goes from sample 11 straight to 13, passing over 12, so this is a jump to the end and
        // not a single step.
        f.imgLatest->click();
        QCOMPARE(f.lblRecordInfo->text(), QStringLiteral("Most Recent Record."));
        QVERIFY(!shown(f.imgNext) && !shown(f.imgLatest));
        QVERIFY(!f.cmdPrint[qv::history::VdBio]->isEnabled()); // no biochemistry on sample 13
        // The cumulative history belongs to the patient and not to the sample on screen, so its
        // button still works here on sample 13, which has no biochemistry of its own.
        f.cmdCum[qv::history::VdBio]->click();
        QCOMPARE(cumOpened, QStringList{QStringLiteral("0 Doe Jane Female 0")});
    }

    // A lone sample is both the first and the last. The viewer must then say "Most Recent Record."
    // and neither "Earliest Record." nor a count, and one set of results is too few for a
    // cumulative history in any of the six departments.
    void oneSampleShowsNoWayToWalkNorCumulative()
    {
        addViewerSample({.id = 21});
        fx::result(QStringLiteral("BioResults"), 21, QStringLiteral("NA"), QStringLiteral("140"));
        frmViewResults& f = open(QStringLiteral("21"));
        QCOMPARE(f.lblRecordInfo->text(), QStringLiteral("Most Recent Record."));
        for (QPushButton* b : {f.imgEarliest, f.imgPrevious, f.imgNext, f.imgLatest})
            QVERIFY(!shown(b));
        for (int d = 0; d < 6; ++d)
            QVERIFY(!shown(f.cmdCum[size_t(d)]));
    }

    // Sample 21 is given a result and a comment so that there is something in the database which
    // could wrongly appear. Opening on 0 must leave the first result row (row 0 is the heading)
    // and the comment empty.
    void zeroSampleLoadsNothing()
    {
        addViewerSample({.id = 21});
        fx::result(QStringLiteral("BioResults"), 21, QStringLiteral("NA"), QStringLiteral("140"));
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (21, 'Biochemistry', 'x')");
        frmViewResults& f = open(QStringLiteral("0"));
        QCOMPARE(f.gBio->textMatrix(1, 0), QString());
        QCOMPARE(f.lblBioComment->text(), QString());
    }

    // Walking on to a sample whose list cannot be read shows nothing of the
    // sample before and offers no print.
    void unreadableListShowsNothingOfTheSampleBefore_data()
    {
        // The column types must match the QFETCH types in the test. The department travels as an
        // int because it is used both to choose the grid and to index cmdPrint.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("department");
        QTest::newRow("coagulation") << "CoagResults" << int(qv::history::VdCoag);
        QTest::newRow("biochemistry") << "BioResults" << int(qv::history::VdBio);
    }
    void unreadableListShowsNothingOfTheSampleBefore()
    {
        QFETCH(QString, table);
        QFETCH(int, department);
        coagDefinition(QStringLiteral("5"), QStringLiteral("PT"), 10, 13);
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"));
        // Sample 41 has a row in both departments and sample 42 has none, so any text left in the
        // grid after the walk can only have come from 41.
        addViewerSample({.id = 41});
        addViewerSample({.id = 42, .sampleDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0))});
        coagRow(41, QStringLiteral("5"), QStringLiteral("12.1"), 1);
        fx::result(QStringLiteral("BioResults"), 41, QStringLiteral("NA"), QStringLiteral("140"));
        frmViewResults& f = open(QStringLiteral("41"));
        qv::FlexGrid* g = department == qv::history::VdCoag ? f.gCoag : f.gBio;
        // Without this the later checks for empty cells would also pass if the grid had never been
        // filled.
        QVERIFY(!g->textMatrix(1, 0).isEmpty());
        // Renaming the table makes the read during the next click fail, for example with
        // CoagResults gone and only CoagResultsAway there. The name is put back before any check,
        // because a failing QCOMPARE leaves the function at once and would leave the table
        // renamed.
        db::exec(0, QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
        f.imgNext->click();
        db::exec(0, QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
        QCOMPARE(f.lblSampleID->text(), QStringLiteral("42"));
        QCOMPARE(g->textMatrix(1, 0), QString());
        QCOMPARE(g->textMatrix(1, 1), QString());
        QVERIFY(!f.cmdPrint[size_t(department)]->isEnabled());
    }

    // The button goes off after one request, so a second click cannot queue the same report twice.
    // Loading the sample again brings it back: walking to 32 and returning to 31 is enough,
    // without closing the screen.
    void printOnceThenWalkBack()
    {
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"));
        addViewerSample({.id = 31});
        addViewerSample({.id = 32, .sampleDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0))});
        fx::result(QStringLiteral("BioResults"), 31, QStringLiteral("NA"), QStringLiteral("140"));
        frmViewResults& f = open(QStringLiteral("31"));
        QPushButton* print = f.cmdPrint[qv::history::VdBio];
        QVERIFY(print->isEnabled());
        print->click();
        QVERIFY(!print->isEnabled());
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 31 AND Department = 'B'"), 1);
        f.imgNext->click();
        f.imgPrevious->click();
        QVERIFY(print->isEnabled());
    }

    // A print or fax request the queue refuses leaves the results unmarked,
    // says so and keeps the button to try again.
    void refusedRequestIsSaid_data()
    {
        QTest::addColumn<bool>("fax");
        QTest::addColumn<QString>("message");
        QTest::newRow("print") << false << "The report could not be sent for printing.";
        QTest::newRow("fax") << true << "The report could not be sent for faxing.";
    }
    void refusedRequestIsSaid()
    {
        QFETCH(bool, fax);
        QFETCH(QString, message);
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"));
        addViewerSample({.id = 36});
        fx::result(QStringLiteral("BioResults"), 36, QStringLiteral("NA"), QStringLiteral("140"));
        // The mark starts at 1, so a refused request that touched it would be seen: the check
        // below expects 1 still.
        db::exec(0, "UPDATE BioResults SET Printed = 1 WHERE SampleID = 36");
        frmViewResults& f = open(QStringLiteral("36"));
        {
            // The refusal lasts only as long as this block, so the checks below run with the table
            // working normally again.
            RefuseWrites refuse("PrintPending", "INSERT");
            // Answers are queued before the click because the boxes open while the click is being
            // handled. They are used in order: a fax first asks for the number and then shows the
            // message, so the number goes in before the OK, while a print needs the OK alone.
            if (fax)
                qv::BoxHook::push(QStringLiteral("0211234567"));
            qv::BoxHook::push(qv::vbOK);
            if (fax)
                f.cmdFax[qv::history::VdBio]->click();
            else
                f.cmdPrint[qv::history::VdBio]->click();
        }
        QCOMPARE(qv::BoxHook::last().text, message);
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending"), 0);
        QCOMPARE(rowsOf("SELECT Printed FROM BioResults WHERE SampleID = 36"), 1);
        QVERIFY(f.cmdPrint[qv::history::VdBio]->isEnabled());
    }

    void rightClickChoosesThePrinterOfTheRequest()
    {
        db::exec(0, "INSERT INTO InstalledPrinters (PrinterName, Location) VALUES ('HAEMLASER', 'Lab')");
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"));
        addViewerSample({.id = 35});
        fx::result(QStringLiteral("BioResults"), 35, QStringLiteral("NA"), QStringLiteral("140"));
        frmViewResults& f = open(QStringLiteral("35"));
        // The action runs on the next dialog that opens. The static_cast is not checked at run
        // time, so the printer chooser must be that dialog. A failing QVERIFY in here leaves only
        // the lambda, not the test.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& s = static_cast<qv::frmForcePrinter&>(d);
            const auto found = s.lstPrinters->findItems(QStringLiteral("HAEMLASER"), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            s.lstPrinters->setCurrentItem(found.first());
            s.cmdSave->click();
        });
        // A right click only sets the printer for the screen and queues nothing. The left click
        // that follows makes the request and carries the chosen name into UsePrinter.
        QTest::mouseClick(f.cmdPrint[qv::history::VdBio], Qt::RightButton);
        QCOMPARE(f.PrintToPrinter(), QStringLiteral("HAEMLASER"));
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending"), 0);
        f.cmdPrint[qv::history::VdBio]->click();
        QCOMPARE(db::scalar(0, "SELECT UsePrinter FROM PrintPending WHERE SampleID = 35").toString(),
                 QStringLiteral("HAEMLASER"));
    }

    void cancelledFaxQueuesNothing()
    {
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"));
        addViewerSample({.id = 41});
        fx::result(QStringLiteral("BioResults"), 41, QStringLiteral("NA"), QStringLiteral("140"));
        db::exec(0, "UPDATE BioResults SET Printed = 1");
        frmViewResults& f = open(QStringLiteral("41"));
        // A null string stands for the box being cancelled. The viewer then says so in a second
        // box, which is why two texts are expected from one click.
        qv::BoxHook::push(QString());
        f.cmdFax[qv::history::VdBio]->click();
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Faxnumber ", "Fax Cancelled!"}));
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending"), 0);
        // Printed was set to 1 for the row above, and a cancelled fax must leave it so.
        QCOMPARE(db::scalar(0, "SELECT Printed FROM BioResults").toInt(), 1);
        // The same screen is used again, which shows that cancelling does not block a later fax. A
        // fax that is queued turns off the print button but leaves the fax button on, so the
        // report can go to another number.
        qv::BoxHook::push(QStringLiteral("0123456"));
        f.cmdFax[qv::history::VdBio]->click();
        QCOMPARE(rowsOf("SELECT COUNT(*) FROM PrintPending WHERE FaxNumber = '0123456'"), 1);
        QVERIFY(!f.cmdPrint[qv::history::VdBio]->isEnabled());
        QVERIFY(f.cmdFax[qv::history::VdBio]->isEnabled());
    }

    void haematologyPanelColoursAndClearsBetweenSamples()
    {
        haemDefinition(QStringLiteral("plt"), 150, 400, 5, 1000);
        addViewerSample({.id = 51});
        addViewerSample({.id = 52, .sampleDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0))});
        // The stored text is not a plain number. The viewer has to set the sign aside and compare
        // 500 with the upper limit of 400, which makes the box red, while the text itself keeps
        // the ">".
        haemRow(51, {{"Plt", ">500"}, {"Valid", 1}});
        frmViewResults& f = open(QStringLiteral("51"));
        QCOMPARE(f.tPlt->text(), QStringLiteral(">500"));
        QCOMPARE(f.tPlt->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(f.lblHaemValid->text(), QStringLiteral("VALID"));
        QVERIFY(f.tPlt->isReadOnly());
        QVERIFY(f.cmdPrint[qv::history::VdHaem]->isEnabled());
        // Sample 52 has no haematology row, so text, colour, the validity label and the print
        // button must all go back to their empty state and not keep what 51 showed.
        f.imgNext->click();
        QCOMPARE(f.tPlt->text(), QString());
        QCOMPARE(f.tPlt->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(f.lblHaemValid->text(), QString());
        QVERIFY(!f.cmdPrint[qv::history::VdHaem]->isEnabled());
    }

    // No haematology box of the viewer takes typing: what it shows is the
    // stored result.
    void haematologyBoxIsReadOnly_data()
    {
        QTest::addColumn<QString>("box");
        // The strings are the object names of the boxes, since the test finds each one with
        // findChild. A box renamed in the form has to be renamed here, or the QVERIFY on the
        // pointer fails.
        for (const char* b : {"tHgb", "tMCH", "tRDWCV", "tRDWSD", "tHypo", "tPlt", "tNeutA"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void haematologyBoxIsReadOnly()
    {
        QFETCH(QString, box);
        addViewerSample({.id = 53});
        // Only MCH has a stored value, so tMCH is tested with text in it and the other boxes
        // without a value of their own.
        haemRow(53, {{"MCH", "29.1"}, {"Valid", 1}});
        frmViewResults& f = open(QStringLiteral("53"));
        QLineEdit* b = f.findChild<QLineEdit*>(box);
        QVERIFY(b);
        QVERIFY(b->isReadOnly());
        // Compared with itself before and after typing, so the test needs no knowledge of how each
        // box formats its value.
        const QString before = b->text();
        b->setFocus();
        QTest::keyClicks(b, "9.9");
        QCOMPARE(b->text(), before);
    }

    void secretaryDoesNotSeeUnvalidatedHaematology()
    {
        // The row is stored with Valid 0. A secretary gets neither the value nor a way to send it
        // on by print or fax, although the row is there and 200 lies within the limits.
        logOn(QStringLiteral("Secretarys"));
        haemDefinition(QStringLiteral("plt"), 150, 400, 5, 1000);
        addViewerSample({.id = 61});
        haemRow(61, {{"Plt", "200"}, {"Valid", 0}});
        frmViewResults& f = open(QStringLiteral("61"));
        QCOMPARE(f.tPlt->text(), QString());
        QVERIFY(!f.cmdPrint[qv::history::VdHaem]->isEnabled());
        QVERIFY(!f.cmdFax[qv::history::VdHaem]->isEnabled());
    }

    void listsAreColouredByTheirOwnRow()
    {
        addViewerSample({.id = 71});
        // K has limits of 3.5 to 5.5 and a plausible range of 0 to 10. The result of 12 is outside
        // both, and the plausible range wins: the cell shows "***" and is neither red nor blue,
        // though 12 is also above 5.5.
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), {0, 43830, 3.5, 5.5, 3.5, 5.5}, {},
                       QStringLiteral("S"), 1, 0.0, 10.0);
        // The 150 stored for NA is above 145, so row 2 must be red directly beneath the uncoloured
        // row 1. A colour set on the wrong row would show up here.
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), {0, 43830, 135, 145, 135, 145}, {},
                       QStringLiteral("S"), 2);
        fx::result(QStringLiteral("BioResults"), 71, QStringLiteral("K"), QStringLiteral("12"));
        fx::result(QStringLiteral("BioResults"), 71, QStringLiteral("NA"), QStringLiteral("150"));
        // The lower limit is 1.0 and the stored result "<0.5". As with ">" in haematology, the
        // number behind the sign is compared, so 0.5 gives the flag L and a blue row.
        coagDefinition(QStringLiteral("2"), QStringLiteral("APTT"), 1.0, 40);
        coagRow(71, QStringLiteral("2"), QStringLiteral("<0.5"));
        frmViewResults& f = open(QStringLiteral("71"));
        QCOMPARE(f.gBio->textMatrix(1, 1), QStringLiteral("***"));
        QVERIFY(f.gBio->cellBackColor(1, 1) != QColor(255, 0, 0) && f.gBio->cellBackColor(1, 1) != QColor(0, 0, 255));
        QCOMPARE(f.gBio->cellBackColor(2, 1), QColor(255, 0, 0));
        QCOMPARE(f.gCoag->textMatrix(1, 3), QStringLiteral("L"));
        QCOMPARE(f.gCoag->cellBackColor(1, 0), QColor(0, 0, 255));

        // The spreadsheet of each list keeps the high and low colours (three
        // title lines, the heading, then the results).
        const auto exported = [&](int index) {
            // Each list is exported into a folder of its own, so the file found is the one just
            // written and cannot be mixed up with the other list's. If nothing was written,
            // value(0) gives an empty name instead of reading past the end of the list.
            const QString folder = qvtest::tempDir() + QStringLiteral("/list%1").arg(index);
            QDir().mkpath(folder);
            qv::setExportFolder(folder);
            f.cmdExcel[size_t(index)]->click();
            QDir dir(qv::exportFolder());
            return xlsxtest::readSheet(
                dir.filePath(dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time).value(0)));
        };
        const auto bio = exported(qv::history::VdBio);
        // Rows 1 to 3 are titles and row 4 the heading, so the first result is row 5 and NA, the
        // second, is row 6. K in B5 has no fill, just as in the grid.
        QCOMPARE(bio.text.value(QStringLiteral("B6")), QStringLiteral("150.0"));
        QCOMPARE(bio.fill.value(QStringLiteral("B6")), QStringLiteral("#ff0000"));
        QCOMPARE(bio.fontColour.value(QStringLiteral("B6")), QStringLiteral("#ffff00"));
        QCOMPARE(bio.fill.value(QStringLiteral("B5")), QString());
        const auto coag = exported(qv::history::VdCoag);
        QCOMPARE(coag.fill.value(QStringLiteral("A5")), QStringLiteral("#0000ff"));
    }

    // Tests whose names share a beginning longer than the list's name column
    // (immunoglobulins G, A and M) never read alike: a name that does not fit
    // shows the test's short name, one that fits is shown whole, and the
    // spreadsheet still holds the full names. An immunology list without a
    // comment gives the comment column's room to the names.
    void testsOfOnePanelNeverReadAlike_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("category");
        QTest::newRow("immunology") << "ImmTestDefinitions" << "ImmResults" << "gImm" << "Default";
        QTest::newRow("biochemistry") << "BioTestDefinitions" << "BioResults" << "gBio" << "";
        QTest::newRow("endocrinology") << "EndTestDefinitions" << "EndResults" << "gEnd" << "Default";
    }
    void testsOfOnePanelNeverReadAlike()
    {
        QFETCH(QString, table);
        QFETCH(QString, results);
        QFETCH(QString, grid);
        QFETCH(QString, category);
        // The three long names differ only in their last letter, so cutting them to the column's
        // width would make them identical. Potassium is the contrast: it fits, and must not be
        // replaced by its short name K.
        const QString shared = QStringLiteral("Immunoglobulin, serum, by rate nephelometry, class ");
        const QStringList shorts{QStringLiteral("IgG"), QStringLiteral("IgA"), QStringLiteral("IgM"), QStringLiteral("K")};
        const QStringList longs{shared + QStringLiteral("G"), shared + QStringLiteral("A"), shared + QStringLiteral("M"),
                                QStringLiteral("Potassium")};
        addViewerSample({.id = 91});
        // Code is the short name in capitals, IgG becoming IGG, and the result must be stored
        // under the same code to meet its definition. PrintPriority runs from 1 to 4, which fixes
        // the row order expected below, and the values 1 to 4 stay within every limit.
        for (int i = 0; i < shorts.size(); ++i) {
            db::insert(qvtest::conn(), table,
                       {{"Code", shorts[i].toUpper()}, {"ShortName", shorts[i]}, {"LongName", longs[i]},
                        {"SampleType", "S"}, {"DP", 1}, {"InUse", 1}, {"AgeFromDays", 0}, {"AgeToDays", 43830},
                        {"MaleLow", 0}, {"MaleHigh", 1000}, {"FemaleLow", 0}, {"FemaleHigh", 1000},
                        {"PlausibleLow", 0}, {"PlausibleHigh", 1000}, {"PrintPriority", i + 1}, {"Printable", 1},
                        {"Category", category}});
            fx::result(results, 91, shorts[i].toUpper(), QString::number(i + 1));
        }
        frmViewResults& f = open(QStringLiteral("91"));
        // Which name is shown depends on the width of the column, so pending events are handled
        // before the grid is read.
        QApplication::processEvents();
        auto* g = f.findChild<qv::FlexGrid*>(grid);
        QVERIFY(g);
        // One heading row and four tests.
        QCOMPARE(g->rows(), 5);
        QStringList shownNames;
        for (int r = 1; r < g->rows(); ++r)
            shownNames << g->textMatrix(r, 0);
        QCOMPARE(shownNames, (QStringList{QStringLiteral("IgG"), QStringLiteral("IgA"), QStringLiteral("IgM"),
                                          QStringLiteral("Potassium")}));
        // Column 3 is the comment column of the immunology list. No comment is stored for sample
        // 91, so its width must be 0.
        if (grid == QLatin1String("gImm"))
            QCOMPARE(g->colWidth(3), 0);

        qv::setExportFolder(qvtest::tempDir());
        // cmdExcel is indexed by department: 5 for immunology, 0 for biochemistry and 3 for
        // endocrinology.
        const int index = grid == QLatin1String("gImm") ? 5 : grid == QLatin1String("gBio") ? 0 : 3;
        f.cmdExcel[size_t(index)]->click();
        QDir dir(qv::exportFolder());
        const QStringList files = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        const auto sheet = xlsxtest::readSheet(dir.filePath(files.first()));
        QStringList exported;
        // Looks through all cells for the shared beginning, so the test does not depend on where
        // the names stand in the sheet. Potassium drops out here. The hits are sorted before
        // comparing, which puts A before G before M and explains the order 1, 0, 2 of the expected
        // names.
        for (const QString& cell : sheet.text)
            if (cell.startsWith(shared))
                exported << cell;
        exported.sort();
        QCOMPARE(exported, (QStringList{longs[1], longs[0], longs[2]}));
        // The export needs the full names but must not leave them in the grid, so the first row is
        // read once more afterwards.
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("IgG"));
    }

    void exportTitles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::newRow("endocrinology") << 3 << "Endocrinology History";
        QTest::newRow("blood gas") << 4 << "Blood Gas History";
    }
    void exportTitles()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        qv::setExportFolder(qvtest::tempDir());
        // Both departments get a definition and a result in each run, so both lists have something
        // to export and a button wired to the wrong list would show the other title.
        chemDefinition(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), 0, QStringLiteral("Default"));
        chemDefinition(QStringLiteral("BgaTestDefinitions"), QStringLiteral("PH"));
        addViewerSample({.id = 81});
        fx::result(QStringLiteral("EndResults"), 81, QStringLiteral("TSH"), QStringLiteral("2"));
        fx::result(QStringLiteral("BgaResults"), 81, QStringLiteral("PH"), QStringLiteral("7.4"));
        frmViewResults& f = open(QStringLiteral("81"));
        // click() does nothing on a disabled button, and the folder may hold exports from other
        // tests. This check keeps an old file from being taken for the new one.
        QVERIFY(f.cmdExcel[size_t(index)]->isEnabled());
        f.cmdExcel[size_t(index)]->click();
        QDir dir(qv::exportFolder());
        // QDir::Time sorts the newest file first, so first() is the export just made.
        const QStringList files = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
        QVERIFY(!files.isEmpty());
        const auto sheet = xlsxtest::readSheet(dir.filePath(files.first()));
        QCOMPARE(sheet.text.value(QStringLiteral("A1")), title);
        QCOMPARE(sheet.text.value(QStringLiteral("A2")), QStringLiteral("Patient Name: Doe Jane"));
    }

    // What the viewer hands on (the patient of a cumulative history, the fax
    // number offered, the export's title) is the patient it loaded, whatever
    // its labels show meanwhile.
    void actionsTakeThePatientLoadedNotItsLabels()
    {
        // The fax number is reached in steps: the sample names Dr Gee, the GP row ties him to
        // hospital code P, and this list entry ties P to Pellbrook, the hospital the screen is
        // opened with.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('HO', 'P', 'Pellbrook')");
        db::exec(0, "INSERT INTO GPs (Code, Text, HospitalCode, InUse, Fax) VALUES ('G1', 'Dr Gee', 'P', 1, '0111')");
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"));
        addViewerSample({.id = 101, .gp = QStringLiteral("Dr Gee")});
        addViewerSample(
            {.id = 102, .sampleDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0)), .gp = QStringLiteral("Dr Gee")});
        // Both samples need a result, since the cumulative button is offered only when there is
        // more than one to compare.
        for (qint64 id : {101, 102})
            fx::result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), QStringLiteral("140"));
        qv::history::CumulativePatient handed;
        // Takes the place of the recorder set by init, because the whole patient record is needed
        // here and not just name and sex. It writes to a local variable, and cleanup empties the
        // door.
        qv::history::ViewerDoors::cumulative[qv::history::VdBio] =
            [&](const qv::history::CumulativePatient& p, int) { handed = p; };
        frmViewResults& f = open(QStringLiteral("102"));
        QCOMPARE(f.position(), 2);
        // Read before the labels are overwritten. The date handed on must have the same text as
        // the label had.
        const QString dobShown = f.lblDoB->text();
        QVERIFY(!dobShown.isEmpty());
        // Every label now holds a wrong value, so an action that read its data back from the
        // screen would hand on "Other".
        for (QLabel* l : {f.lblChart, f.lblName, f.lblDoB, f.lblSex, f.lblGP, f.lblWard, f.lblHosp, f.lblRunDate})
            l->setText(QStringLiteral("Other"));

        f.cmdCum[qv::history::VdBio]->click();
        QCOMPARE(handed.chart, QStringLiteral("V100"));
        QCOMPARE(handed.name, QStringLiteral("Doe Jane"));
        QCOMPARE(handed.dob, dobShown);
        QCOMPARE(handed.sex, QStringLiteral("Female"));

        QString offered;
        // The offered number can be read only while the box is open, so it is copied out inside
        // the action. The box is then cancelled, and the OK pushed next answers the message that
        // follows.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& box = static_cast<qv::fvqxInputBox&>(d);
            offered = box.txtInput->text();
            box.cmdCancel->click();
        });
        qv::BoxHook::push(qv::vbOK);
        f.cmdFax[qv::history::VdBio]->click();
        QCOMPARE(offered, QStringLiteral("0111"));

        // A folder of its own holds only this export, so the file list needs no sorting by time.
        const QString folder = qvtest::tempDir() + QStringLiteral("/loaded");
        QDir().mkpath(folder);
        qv::setExportFolder(folder);
        f.cmdExcel[qv::history::VdBio]->click();
        QDir dir(qv::exportFolder());
        const auto sheet =
            xlsxtest::readSheet(dir.filePath(dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files).value(0)));
        QCOMPARE(sheet.text.value(QStringLiteral("A2")), QStringLiteral("Patient Name: Doe Jane"));
    }

    void secondSiteSampleIsReadThere()
    {
        // The second site's database must stay in place for the whole test, so its guard is a
        // local that lives to the end of the function.
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // This name is what links the hospital given to open() with site 1.
        qv::HospName[1] = QStringLiteral("Dranmore");
        chemDefinition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 1);
        addViewerSample({.id = 91, .ward = QStringLiteral("Far Ward")}, 1);
        addViewerSample({.id = 92, .sampleDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0))}, 1);
        // Samples, definition and results all go to the second site only. If the viewer read the
        // main site it would find nothing, and the ward, record position and comment checks would
        // fail.
        for (qint64 id : {91, 92})
            db::insert(db::Cnxn(1), "BioResults", {{"SampleID", id}, {"Code", "NA"}, {"Result", "140"}, {"SampleType", "S"}});
        // The discipline is stored in capitals here and as "Biochemistry" in another test. The
        // comment must be found in this spelling too.
        db::exec(1, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (91, 'BIOCHEMISTRY', 'Far comment')");
        frmViewResults& f = open(QStringLiteral("91"), QStringLiteral("Dranmore"));
        QCOMPARE(f.site(), 1);
        QCOMPARE(f.lblWard->text(), QStringLiteral("Far Ward"));
        QCOMPARE(f.lblRecordInfo->text(), QStringLiteral("Earliest Record."));
        QCOMPARE(f.lblBioComment->text(), QStringLiteral("Far comment"));
        QVERIFY(shown(f.cmdCum[qv::history::VdBio]));
        f.cmdCum[qv::history::VdBio]->click();
        QCOMPARE(cumOpened, QStringList{QStringLiteral("0 Doe Jane Female 1")});
        f.cmdPrint[qv::history::VdBio]->click();
        // The request is queued in the main site's table even for a sample from the other site.
        // UseConnection 1 records where the sample is to be read.
        QCOMPARE(db::scalar(0, "SELECT UseConnection FROM PrintPending WHERE SampleID = 91").toInt(), 1);
    }

    // The graphs of a sample shown from another site are asked of that site.
    void graphsOfASecondSiteSampleAreAskedOfItsSite()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        qv::HospName[1] = QStringLiteral("Dranmore");
        QString asked;
        // Records the sample number and the site in one string, so "91 1" shows that the right
        // sample was asked of the right place.
        qv::history::ViewerDoors::haemGraphs = [&](const QString& sample, int site) {
            asked = sample + QLatin1Char(' ') + QString::number(site);
        };
        addViewerSample({.id = 91}, 1);
        // The haematology row exists only at site 1, so the graph button can appear only if the
        // viewer looked there.
        db::insert(db::Cnxn(1), "HaemResults", {{"SampleID", 91}, {"WBC", "7.5"}, {"gRBC", "ABC"}});
        frmViewResults& f = open(QStringLiteral("91"), QStringLiteral("Dranmore"));
        QVERIFY(shown(f.imgHaemGraphs));
        f.imgHaemGraphs->click();
        QCOMPARE(asked, QStringLiteral("91 1"));
    }

    void closesAfterTheUsersLimit()
    {
        // The limit is in seconds, whereas Clock::advance takes milliseconds: 30 here is 30'000
        // there. The manual clock lets the test pass that time without waiting.
        qv::LogOffDelaySecs = 30;
        qv::Clock::setManual(true);
        addViewerSample({.id = 95});
        addViewerSample({.id = 96, .sampleDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0))});
        // A QPointer turns null when the screen is deleted. The last check can therefore accept
        // either a deleted screen or one merely unloaded, without touching freed memory.
        QPointer<frmViewResults> f = &open(QStringLiteral("95"));
        qv::Clock::advance(20'000);
        // The click restarts the count. After the next advance 40 seconds have passed since
        // opening but only 20 since the click, so the screen must still be there. Another 10
        // seconds make 30 since the click, and it closes.
        f->imgNext->click();
        qv::Clock::advance(20'000);
        QVERIFY(f && !f->isUnloaded());
        qv::Clock::advance(10'000);
        QVERIFY(!f || f->isUnloaded());
    }

private:
    // Filled by the doors set in init, one entry for each cumulative history opened, in the order
    // of the clicks.
    QStringList cumOpened;
};

QV_TEST(TestFrmViewResults)

} // namespace tst_frmviewresults

#include "tst_frmviewresults.moc"
