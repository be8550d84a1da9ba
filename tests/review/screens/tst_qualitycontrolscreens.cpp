// Quality control as a scientist uses it: a material registered, chart
// windows opened on the parent window, their list, statistics and axes, a
// point clicked, a result removed, the window printed.
#include "QualityControlFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "review/screens/QualityControlScreens.h"
#include "support/OpenScreen.h"
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QValueAxis>

using namespace qv::review;

namespace tst_qualitycontrolscreens {

// Shared by the test of too few points and the test of a changed discipline, both of which compare
// it with the whole box text, line break included.
const QString TooFew = QStringLiteral("Less than 5 Data points.\nUnable to draw graph");

// The discipline is clicked in the callback handed to openScreen, but the period is set only once
// openScreen has returned, so nothing done while opening can overwrite the dates. Pass false for
// coagulation.
qv::frmQCparent& openParent(bool bio = true)
{
    auto& f = qvtest::openScreen<qv::frmQCparent>([bio](qv::frmQCparent& p) {
        (bio ? p.optBio : p.optCoag)->click();
    });
    f.calFromDate->setDate(qctest::From);
    f.calToDate->setDate(qctest::To);
    return f;
}

// Chooses the test and the chart and opens a window as the parameter list does.
qv::frcControl* chartOf(qv::frmQCparent& f, const QString& chart, const QString& parameter)
{
    // The chart goes in before the parameter is clicked, because lstpara_Click opens nothing while
    // the chart is empty. The newest window is taken as the last of chartWindows. A null result
    // therefore means a refused or closed window only if none was open before the call; otherwise
    // an older window comes back.
    f.tname->setText(chart);
    f.lstpara->setCurrentIndex(f.lstpara->findText(parameter));
    f.lstpara_Click();
    const QList<qv::frcControl*> open = f.chartWindows();
    return open.isEmpty() ? nullptr : open.last();
}

// Texts keep the order of the list box, so an index into the result is also a row number of
// lstResults.
QStringList listed(const qv::frcControl* c)
{
    QStringList out;
    for (int i = 0; i < c->lstResults->count(); ++i)
        out << c->lstResults->item(i)->text();
    return out;
}

} // namespace tst_qualitycontrolscreens

namespace qcscreens = tst_qualitycontrolscreens;

// Tests share no data: init resets and seeds again before each one, and cleanup unloads whichever
// of the two screens a test left open.
class TestQualityControlScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset has to come first, or it would wipe the seeds that follow. Two biochemistry
        // tests and one coagulation test let the parameter list show that it follows the
        // discipline. QCB1 is the one material already on file, so registering another brings
        // PatientIFs to two rows.
        reviewtest::reset();
        qctest::bioTest(QStringLiteral("NA"), QStringLiteral("Sodium"));
        qctest::bioTest(QStringLiteral("K"), QStringLiteral("Potassium"));
        qctest::coagTest(QStringLiteral("PT"), QStringLiteral("Prothrombin Time"), QStringLiteral("secs"));
        qctest::feedRow(QStringLiteral("QCB1"));
    }
    void cleanup()
    {
        // Each screen is looked up only if it is loaded. A registration screen with typed text
        // asks before it unloads, so a test that leaves text there has to drop it before cleanup
        // runs.
        if (qv::Screen::isLoaded<qv::frmQCparent>())
            qv::Screen::instance<qv::frmQCparent>().unload();
        if (qv::Screen::isLoaded<qv::frmBioChart>())
            qv::Screen::instance<qv::frmBioChart>().unload();
    }

    void registeringAMaterialOnTheChartScreen()
    {
        auto& f = qvtest::openScreen<qv::frmBioChart>([](qv::frmBioChart& s) { s.setDiscipline(QcDept::Coag); });
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Control Chart for Coagulation"));
        QCOMPARE(f.lblType->text(), QStringLiteral("QCC"));
        // With both fields empty the name is asked for first. The chart number is asked for only
        // once a name is there, which fixes the order of the two checks.
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Chart must have name"));
        QTest::keyClicks(f.txtName, QStringLiteral("Normal Plasma"));
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("You must have Chart"));
        QTest::keyClicks(f.txtChart, QStringLiteral("12"));
        f.cmdSave->click();
        // The stored chart is the discipline's prefix followed by what was typed: QCC and 12 give
        // QCC12. The ward is filled in by the screen, not typed.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs WHERE Chart = 'QCC12' AND Ward = 'Laboratory'")), 1);
        // Empty fields after a save are ready for the next material and also leave nothing to ask
        // about on closing.
        QVERIFY(f.txtName->text().isEmpty());
        QVERIFY(f.txtChart->text().isEmpty());
        // Another name with the same number is still refused, so a duplicate is judged by the
        // chart and not by the name.
        QTest::keyClicks(f.txtName, QStringLiteral("Other"));
        QTest::keyClicks(f.txtChart, QStringLiteral("12"));
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Chart already Exists!"));
        // Two rows are the QCB1 seeded by init and the QCC12 saved above; the refused one added
        // nothing.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs")), 2);
        // Refused and still typed: leaving asks; No drops it.
        qv::BoxHook::push(qv::vbNo);
        // The answer No is queued before unload because the question is put during the call. True
        // means the screen agreed to close.
        QVERIFY(f.unload());
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The control material has changed. Save?"));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs")), 2);
    }

    // The discipline the opener named is kept: the prefix label only shows
    // it, and a label painted over registers the material all the same.
    void aMaterialIsRegisteredUnderTheDisciplineNamed()
    {
        auto& f = qvtest::openScreen<qv::frmBioChart>([](qv::frmBioChart& s) { s.setDiscipline(QcDept::Coag); });
        // Were the prefix read back from the label, this save would store QCB12. The two counts
        // below tell the cases apart.
        f.lblType->setText(QStringLiteral("QCB"));
        QTest::keyClicks(f.txtName, QStringLiteral("Normal Plasma"));
        QTest::keyClicks(f.txtChart, QStringLiteral("12"));
        f.cmdSave->click();
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs WHERE Chart = 'QCC12'")), 1);
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs WHERE Chart = 'QCB12'")), 0);
    }

    // A material typed and left by Escape is asked about: Yes registers it,
    // No drops it, Cancel stays; opened and left untyped, nothing is asked.
    void aMaterialTypedAndLeftIsAskedAbout_data()
    {
        // An answer of 0 means that no box is expected and none is answered. The registered column
        // counts rows for QCB7 after the Escape.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("registered");
        QTest::newRow("nothing typed: no question") << false << 0L << true << 0;
        QTest::newRow("Yes registers") << true << long(qv::vbYes) << true << 1;
        QTest::newRow("No drops") << true << long(qv::vbNo) << true << 0;
        QTest::newRow("Cancel stays") << true << long(qv::vbCancel) << false << 0;
    }
    void aMaterialTypedAndLeftIsAskedAbout()
    {
        QFETCH(bool, typed);
        QFETCH(long, answer);
        QFETCH(bool, closed);
        QFETCH(int, registered);
        auto& f = qvtest::openScreen<qv::frmBioChart>([](qv::frmBioChart& s) { s.setDiscipline(QcDept::Bio); });
        // Closing may delete the screen, and the QPointer then turns null instead of dangling. The
        // check below accepts either a deleted or a hidden screen as closed.
        QPointer<qv::frmBioChart> alive(&f);
        if (typed) {
            QTest::keyClicks(f.txtName, QStringLiteral("Lyphochek"));
            QTest::keyClicks(f.txtChart, QStringLiteral("7"));
        }
        if (answer)
            qv::BoxHook::push(answer);
        // The key goes to the name field, where the user would be typing, and still has to reach
        // the screen as a request to leave.
        QTest::keyClick(f.txtName, Qt::Key_Escape);
        // Lets closing work that was posted to the event loop run before the state is read.
        QApplication::processEvents();
        QCOMPARE(qv::BoxHook::shown().size(), typed ? 1 : 0);
        QCOMPARE(!alive || !alive->isVisible(), closed);
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs WHERE Chart = 'QCB7'")), registered);
        // After Cancel the text is still there, so cleanup would raise the question again. It is
        // answered here with No, which drops the material.
        if (alive && alive->isVisible()) {
            qv::BoxHook::push(qv::vbNo);
            QVERIFY(alive->unload());
        }
    }

    void aWindowNeedsBothTestAndChart()
    {
        auto& f = qcscreens::openParent();
        // Only Sodium and Potassium are listed; Prothrombin Time belongs to the other discipline.
        QCOMPARE(f.lstpara->count(), 2);
        f.lstpara->setCurrentIndex(f.lstpara->findText(QStringLiteral("Sodium")));
        // No chart has been entered. Clicking a parameter then does nothing and says nothing,
        // while the menu entry below, an outright request for a window, explains what is lacking.
        f.lstpara_Click();
        QVERIFY(f.chartWindows().isEmpty());
        QVERIFY(qv::BoxHook::shown().isEmpty());
        f.mnew->trigger();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Both Analyte and Chart number needed."));
        QCOMPARE(qv::BoxHook::last().flags, qv::vbExclamation);
        QVERIFY(f.chartWindows().isEmpty());
    }

    void aChartListsPlotsAndSumsUpTheRuns()
    {
        // The values become samples 1001 to 1005, one a day from 1 March, as the list lines below
        // show.
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"4.1", "4.3", "4.0", "4.4", "4.2"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        // Opening activates the window exactly once. Since activation redraws, a higher count
        // would mean the chart was drawn more than once.
        QCOMPARE(c->activationCount(), 1);
        QCOMPARE(c->lblName->text(), QStringLiteral("QCB1"));
        // The list runs from newest to oldest, while the plotted points run from oldest to newest.
        QCOMPARE(qcscreens::listed(c).first(), QStringLiteral("05/03/2024:   1005 4.2"));
        QCOMPARE(qcscreens::listed(c).last(), QStringLiteral("01/03/2024:   1001 4.1"));
        // The mean is 21.0 / 5 = 4.2. The squared deviations add up to 0.10, and 0.10 / 4 = 0.025
        // has the root 0.158, so the SD divides by one less than the number of results. CV is
        // 0.1581 / 4.2 = 3.76%.
        QCOMPARE(c->lblStats->text(), QStringLiteral("Minimum:4   Maximum:4.4   Mean:4.2   SD:0.158   CV:3.76%"));
        QCOMPARE(c->series->count(), 5);
        // Plotted values pass through float. 4.1f widened to double differs from 4.1 by more than
        // QCOMPARE tolerates, so the expected value has to take the same path.
        QCOMPARE(c->series->at(0).y(), double(4.1f));
        // Biochemistry axes leave one unit beyond the extremes: about 3 at the bottom and 5.4 at
        // the top.
        QCOMPARE(c->axisY->min(), double(4.0f) - 1);
        QCOMPARE(c->axisY2->max(), double(4.4f) + 1);
        // A click on the oldest point marks the list's last line.
        c->mscGraph_PointSelected(1);
        // Points count from 1 at the oldest and rows from 0 at the newest, so with five runs point
        // 1 is row 4.
        QCOMPARE(c->lstResults->currentRow(), 4);
    }

    // The runs' axis labels each run at its own place (1, 2, 3 ...), never at
    // fractions between runs; a long period labels every few runs.
    void theAxisLabelsEachRunAtItsRun_data()
    {
        // Up to twenty runs keep a label each, whereas 45 runs have to thin out to every third.
        QTest::addColumn<int>("runs");
        QTest::addColumn<double>("interval");
        QTest::newRow("six runs, a label each") << 6 << 1.0;
        QTest::newRow("twenty runs, a label each") << 20 << 1.0;
        QTest::newRow("forty-five runs, every third") << 45 << 3.0;
    }
    void theAxisLabelsEachRunAtItsRun()
    {
        QFETCH(int, runs);
        QFETCH(double, interval);
        QStringList values;
        const QStringList some{"4.1", "4.3", "4.0", "4.4", "4.2"};
        for (int i = 0; i < runs; ++i)
            values << some[i % 5];
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), values);
        auto& f = qcscreens::openParent();
        // The last run falls on From plus runs - 1, so this end date takes in all 45 days of the
        // longest row.
        f.calToDate->setDate(qctest::From.addDays(runs)); // a day a run
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        QCOMPARE(c->series->count(), runs);
        // Dynamic ticks stand at the anchor plus whole multiples of the interval. Anchor 1 with
        // interval 3 gives 1, 4, 7 and so on up to 43, each of them a real run. Fixed ticks would
        // split the range evenly and could land between runs.
        QCOMPARE(c->axisX->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(c->axisX->tickAnchor(), 1.0);
        QCOMPARE(c->axisX->tickInterval(), interval);
        QCOMPARE(c->axisX->min(), 1.0);
        QCOMPARE(c->axisX->max(), double(runs));
    }

    void aMeanOfZeroStillDraws()
    {
        // The five values add up to 0, so CV would divide by a zero mean. It is shown as a dash
        // instead, and the points and axis are drawn as usual.
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"-1", "1", "0", "-1", "1"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        QVERIFY(c->lblStats->text().endsWith(QStringLiteral("CV:-")));
        QCOMPARE(c->series->count(), 5);
        // The lowest result, -1, less the usual one unit.
        QCOMPARE(c->axisY->min(), -2.0);
    }

    // A result that is no number is listed but is no point and no part of the
    // figures; the rest are drawn, and a click on a point marks its own line.
    void aResultThatIsNoNumberIsNoPoint_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("below the measuring range") << "<5";
        QTest::newRow("a word") << "Haemolysed";
        QTest::newRow("a sign alone") << ">";
    }
    void aResultThatIsNoNumberIsNoPoint()
    {
        QFETCH(QString, word);
        // The word is the third of six runs. The other five are the numbers of the plain chart
        // test, so the figures expected below are the same.
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"4.1", "4.3", word, "4.4", "4.2", "4.0"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        QCOMPARE(qcscreens::listed(c).size(), 6);
        QCOMPARE(c->series->count(), 5);
        // Points close up over the word: 4.1, 4.3, 4.4, 4.2, 4.0. Index 2 is therefore the fourth
        // run and not a gap.
        QCOMPARE(c->series->at(2).y(), double(4.4f));
        QCOMPARE(c->lblStats->text(), QStringLiteral("Minimum:4   Maximum:4.4   Mean:4.2   SD:0.158   CV:3.76%"));
        // The word has to be passed over quietly, without an entry in the error log.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM ErrorLog")).toInt(), 0);
        // One point on either side of the word is clicked. Newest first, the rows are 4.0, 4.2,
        // 4.4, the word, 4.3, 4.1, so point 3 is row 2 and point 2 is row 4. Taking the point
        // number from 5 would put point 2 on the word, and taking it from 6 would put point 3
        // there.
        c->mscGraph_PointSelected(3);
        QVERIFY(qcscreens::listed(c).at(c->lstResults->currentRow()).endsWith(QLatin1String(" 4.4")));
        c->mscGraph_PointSelected(2);
        QVERIFY(qcscreens::listed(c).at(c->lstResults->currentRow()).endsWith(QLatin1String(" 4.3")));
    }

    // Redrawn over a longer period that brings in a result that is no number:
    // the points and figures are those of the numbers, as before.
    void aRedrawOverAWordKeepsThePointsOfTheNumbers()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"4.1", "4.3", "4.0", "4.4", "4.2", "Haemolysed"});
        auto& f = qcscreens::openParent();
        // The period ends on the fifth day at first, which leaves the sixth run, the word, outside
        // it.
        f.calToDate->setDate(qctest::From.addDays(4));
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        QCOMPARE(c->series->count(), 5);
        const QString figures = c->lblStats->text();
        QVERIFY(!figures.isEmpty());
        f.calToDate->setDate(qctest::To);
        // Changing the date on the parent does not redraw the open window by itself here;
        // activating it reads the longer period. The list then grows to six while points and
        // figures stay at five numbers.
        c->activate();
        QCOMPARE(qcscreens::listed(c).size(), 6);
        QCOMPARE(c->series->count(), 5);
        QCOMPARE(c->lblStats->text(), figures);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM ErrorLog")).toInt(), 0);
    }

    void coagulationScalesThreeSdAroundTheMean()
    {
        // Five equal results give an SD of 0, which would leave an axis without height. The
        // expected limits lie 0.00003 either side of 10, or three times 0.00001, so a tiny SD
        // stands in for zero.
        for (int i = 0; i < 5; ++i) {
            qctest::run(3001 + i, QStringLiteral("QCC1"), QDateTime(qctest::From.addDays(i), QTime(0, 0)));
            qctest::coagResult(3001 + i, QStringLiteral("PT"), QStringLiteral("10"), QStringLiteral("secs"), qctest::From.addDays(i));
        }
        auto& f = qcscreens::openParent(false);
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCC1"), QStringLiteral("Prothrombin Time"));
        QVERIFY(c);
        // The tolerance of 1e-9 is far below the 0.00003 being tested, so limits collapsed onto 10
        // would still fail.
        QVERIFY(qAbs(c->axisY->min() - 9.99997) < 1e-9);
        QVERIFY(qAbs(c->axisY->max() - 10.00003) < 1e-9);
    }

    void tooFewPointsCloseTheWindow_data()
    {
        // Of the runs, the first withResult carry Sodium and the remainder carry Potassium. The
        // last row has five runs but four points, so it is results and not runs that must reach
        // five.
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("withResult");
        QTest::addColumn<QString>("message");
        QTest::newRow("no run") << 0 << 0 << "No data.";
        QTest::newRow("four runs") << 4 << 4 << qcscreens::TooFew;
        QTest::newRow("five runs, one without the test") << 5 << 4 << qcscreens::TooFew;
    }
    void tooFewPointsCloseTheWindow()
    {
        QFETCH(int, runs);
        QFETCH(int, withResult);
        QFETCH(QString, message);
        for (int i = 0; i < runs; ++i) {
            qctest::run(1001 + i, QStringLiteral("QCB1"), QDateTime(qctest::From.addDays(i), QTime(0, 0)));
            qctest::bioResult(1001 + i, i < withResult ? QStringLiteral("NA") : QStringLiteral("K"), QStringLiteral("140"));
        }
        auto& f = qcscreens::openParent();
        // No window was open before, so null here does mean that the new one closed itself.
        QVERIFY(!qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium")));
        QCOMPARE(qv::BoxHook::last().text, message);
        QCOMPARE(qv::BoxHook::last().flags, qv::vbInformation);
        // The window leaves chartWindows at once, but its frame in the MDI area may go only when
        // events are processed, hence the retrying check.
        QTRY_VERIFY(f.mdi->subWindowList().isEmpty());
        QVERIFY(f.isVisible());
    }

    void anotherDisciplineRedrawsTheWindowAtItsNextActivation()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        // The period is set again after the click, so that the discipline is the only thing that
        // differs at the next activation.
        f.optCoag->click();
        f.calFromDate->setDate(qctest::From);
        f.calToDate->setDate(qctest::To);
        c->activate();
        // The message speaks of too few points and not of missing data: the runs of QCB1 are still
        // found, but none of them has a result of the newly chosen discipline.
        QCOMPARE(qv::BoxHook::last().text, qcscreens::TooFew);
        QVERIFY(f.chartWindows().isEmpty());
    }

    void removingAMaterialsResultAsksThenRedraws()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144", "145"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        // With no row selected, Remove neither asks nor deletes.
        c->cmdRemove->click();
        QVERIFY(qv::BoxHook::shown().isEmpty());
        // Row 0 is the newest run, sample 1006.
        c->lstResults->setCurrentRow(0);
        qv::BoxHook::push(qv::vbNo);
        c->cmdRemove->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Remove the Sodium result of sample 1006?"));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), 6);
        qv::BoxHook::push(qv::vbYes);
        c->cmdRemove->click();
        // Six runs were seeded so that five remain after the removal, just enough for the redraw
        // to keep the window open.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = 1006")), 0);
        QCOMPARE(c->lstResults->count(), 5);
        QCOMPARE(c->series->count(), 5);
        // A result typed again at another workstation after the chart was
        // drawn is not the point the user chose: it stays, and the chart shows it.
        c->lstResults->setCurrentRow(0);
        // After the redraw row 0 is sample 1005. Its result is changed directly in the database,
        // so the window still holds the old value when Remove is clicked.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Result = '150' WHERE SampleID = 1005"));
        qv::BoxHook::push(qv::vbYes);
        c->cmdRemove->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The Sodium result of sample 1005 was changed at another workstation after the chart "
                                "was drawn. Nothing was removed."));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = 1005")), 1);
        // The refusal also redraws the list, so the user sees the value that is now stored.
        QVERIFY(c->lstResults->item(0)->text().endsWith(QStringLiteral(" 150")));
    }

    // The window keeps the chart it was opened on: its name label only shows
    // it, and a label cleared still removes from and redraws that chart.
    void aChartWindowWorksOnTheChartItWasOpenedOn()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144", "145"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        // If the label were the source of the chart, the removal would find no sample and the
        // redraw no runs.
        c->lblName->clear();
        c->lstResults->setCurrentRow(0);
        qv::BoxHook::push(qv::vbYes);
        c->cmdRemove->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Remove the Sodium result of sample 1006?"));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = 1006")), 0);
        QCOMPARE(c->lstResults->count(), 5);
        // A redraw that found too few runs would have closed the window, so its staying open shows
        // that the chart was still known.
        QCOMPARE(f.chartWindows().size(), 1);
    }

    void aPatientsChartIsNeverTouched()
    {
        // The chart has the prefix of a control material but stands under a patient ward, so the
        // prefix alone must not allow removal.
        qctest::feedRow(QStringLiteral("QCB9"), QStringLiteral("Ward 3"));
        qctest::bioRuns(QStringLiteral("QCB9"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB9"), QStringLiteral("Sodium"));
        QVERIFY(c);
        c->lstResults->setCurrentRow(0);
        // Yes is queued so that a removal would go through if it were offered; the refusal and the
        // untouched count of five show that it was not.
        qv::BoxHook::push(qv::vbYes);
        c->cmdRemove->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("Only the results of a registered control material can be removed."));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), 5);
    }

    void printingPrintsTheWindowsPicture()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
        auto& f = qcscreens::openParent();
        qv::frcControl* c = qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium"));
        QVERIFY(c);
        // Files are counted as a difference, since earlier prints may already be in the list.
        const qsizetype before = qv::LinePrinter::pdfFiles().size();
        c->cmdPrint->click();
        QCOMPARE(qv::LinePrinter::pdfFiles().size(), before + 1);
    }

    void exitClosesTheChartsWithTheParent()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
        auto& f = qcscreens::openParent();
        // Asking twice for the same chart and parameter opens a second window and does not reuse
        // the first.
        QVERIFY(qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium")));
        QVERIFY(qcscreens::chartOf(f, QStringLiteral("QCB1"), QStringLiteral("Sodium")));
        QCOMPARE(f.chartWindows().size(), 2);
        f.marrange[1]->trigger();
        // Three ways out are tried in turn: the window's own button, Escape inside a window, and
        // Escape on the parent. Escape in the chart list must close that chart alone, because the
        // parent is still used afterwards.
        f.chartWindows().first()->cmdCancel->click();
        QCOMPARE(f.chartWindows().size(), 1);
        QTest::keyClick(f.chartWindows().first()->lstResults, Qt::Key_Escape);
        QVERIFY(f.chartWindows().isEmpty());
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!qv::Screen::isLoaded<qv::frmQCparent>());
        // The parent is gone by now and its old reference must not be used, so a new one is opened
        // to try the exit menu.
        auto& again = qcscreens::openParent();
        again.mexit->trigger();
        QVERIFY(!qv::Screen::isLoaded<qv::frmQCparent>());
    }
};

QV_TEST(TestQualityControlScreens)

#include "tst_qualitycontrolscreens.moc"
