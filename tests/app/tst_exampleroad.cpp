// A newcomer's first road on the example site, with nothing set by hand: a user
// of the group Users loads a feed patient by chart, saves with Save && Hold,
// adds and validates a biochemistry result and queues its report; looking at a
// sample writes nothing; the manager the README names reaches every area.
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/UserStore.h"
#include "frame/core/Clock.h"
#include "frame/core/DepartmentOffsets.h"
#include "shell/frmMain.h"
#include "shell/frmManager.h"
#include "review/ControlCharts.h"
#include "review/EndOfDay.h"
#include "review/GlucoseSeries.h"
#include "review/UrineExcretion.h"
#include "statistics/UnfinishedSamples.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Globals.h"
#include "frame/core/Installation.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "results/EntryDepartments.h"
#include "orders/OrderLists.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllCoag.h"
#include "results/screens/frmEditAll.h"
#include "app/ScreenTable.h"
#include "history/PatientSearch.h"
#include "history/screens/CumulativeHistory.h"
#include "history/screens/frmViewResults.h"
#include "definitions/screens/ImmEndDefaultsScreen.h"
#include "definitions/screens/frmBgaDefaults.h"
#include "definitions/screens/frmBioDefaults.h"
#include "microreports/MicroReport.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "histology/screens/frmEditSemen.h"
#include "histology/screens/frmEditHisto.h"
#include "microbatch/screens/frmIQ200Worklist.h"
#include "microreports/screens/frmMicroSurveillanceSearches.h"
#include "statistics/TurnaroundStatistics.h"
#include "frame/widgets/FlexGrid.h"
#include "ShownWhole.h"
#include "frame/widgets/GridRoutines.h"
#include <QDateEdit>
#include <QListWidget>
#include "frame/widgets/Screen.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QPointer>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace qv;

namespace tst_exampleroad {
// The entry screen shown on an example sample, at one of its department tabs.
void showOnTab(frmEditAll& f, const QString& sample, int tab)
{
    // The screen is shown and activated before the number goes in, so the sample loads on a screen
    // that is already open, as it would for a user.
    f.show();
    f.activate();
    f.txtSampleID->setText(sample);
    // Setting the text by code moves no focus, so the handler that loads the sample has to be
    // called by hand. Without it the box would show the number while the tabs stayed on the former
    // sample.
    f.txtSampleID_LostFocus();
    // The tab is chosen last, so that its page is brought up for the sample just loaded.
    f.ssTabAll->setCurrentIndex(tab);
}
} // namespace tst_exampleroad
using tst_exampleroad::showOnTab;
using apptest::lineEditRoom;

// Qt Test runs each private slot as a test of its own, with init() before it and cleanup() after
// it, and does so again for each data row. A slot ending in _data supplies the rows of the slot
// with the same name. Since init() rebuilds the database each time, a test may change samples
// freely and must not count on what another test left. Most tests drive the widgets as a user
// would and then read the widgets or the database; a few call the reading functions directly.
class TestExampleRoad : public QObject {
    Q_OBJECT
private slots:
    // The order matters: the database is emptied, then filled, then the installation entries are
    // written, and only then are the options read from them. The log-on comes before the user's
    // own options are loaded.
    void init()
    {
        qvtest::clean();
        loadExampleData(db::Cnxn(0));
        loadExampleSamples(db::Cnxn(0));
        // A failed QVERIFY returns from init() at once, and Qt Test then does not run the test
        // function, so no test works on a half-prepared site.
        QVERIFY(WriteInstallationEntries(InstallationFile(), ExampleInstallationEntries()));
        // Only the first of the three names is filled, which makes this a laboratory with one
        // site. The surveillance test counts on that when it expects a single visible site tab.
        HospName = {ExampleSiteName(), QString(), QString()};
        LoadOptions();
        qvtest::logOnTester(QStringLiteral("Users"));
        LoadUserOpts();
    }

    // Any row in ErrorLog fails the test that has just run, even if its own checks passed. An
    // error that a screen caught and logged without telling the user therefore still comes to
    // light.
    void cleanup()
    {
        QStringList logged;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ProcedureName, ErrorDescription FROM ErrorLog")))
            logged.append(r["ProcedureName"].toString() + QStringLiteral(": ") + r["ErrorDescription"].toString());
        QCOMPARE(logged, QStringList());
        BoxHook::reset();
    }

    void theDepartmentsAreSwitchedOn()
    {
        // The loop begins at TabHaematology, so a tab numbered below it is not asked about. The
        // caption in the message tells which department was off.
        for (int tab = TabHaematology; tab < EntryTabCount; ++tab)
            QVERIFY2(DepartmentSwitchedOn(tab), qPrintable(PlainTabCaption(tab)));
        // For each of the six departments at least one result must belong to a sample registered
        // under the example site; results without a demographics row would not count. The table
        // name is put into the text because SQL cannot bind a name, while the site is bound as a
        // value.
        for (int tab : {TabHaematology, TabBiochemistry, TabCoagulation, TabEndocrinology, TabImmunology, TabBloodGas})
            QVERIFY(db::exists(0, QStringLiteral("SELECT 1 FROM Demographics D WHERE D.Hospital = ? AND EXISTS "
                                                 "(SELECT 1 FROM %1 R WHERE R.SampleID = D.SampleID)")
                                      .arg(DepartmentOfTab(tab)->resultTable),
                               {ExampleSiteName()}));
        // The other departments, each in its own band of numbers.
        for (bool on : {DEPTMICRO(), DEPTSEMEN(), DEPTHISTO(), DEPTCYTO()})
            QVERIFY(on);
        // A set drops duplicates, so a size of 4 proves that no two departments share an offset.
        // If two of them did, the set would hold 3.
        const QList<qint64> bands{qint64(MICROOFFSET()), qint64(SEMENOFFSET()), qint64(HISTOOFFSET()),
                                  qint64(CYTOOFFSET())};
        QCOMPARE(QSet<qint64>(bands.begin(), bands.end()).size(), 4);
        // With an offset of nought, number 1 of that department would be the same SampleID as
        // number 1 of the general samples.
        QVERIFY(!bands.contains(0));
        // Biochemistry can be ordered, and one patient's histories have three samples.
        QVERIFY(!orders::ReadOrderLists(false).serumTests.isEmpty());
        // DISTINCT is needed because a sample can have one row per test: a sample with sodium and
        // potassium gives two rows in BioResults but must count once.
        for (const char* table : {"BioResults", "HaemResults"})
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(DISTINCT R.SampleID) FROM %1 R JOIN Demographics D "
                                                  "ON D.SampleID = R.SampleID WHERE D.Chart = 'EX100001'")
                                       .arg(QLatin1String(table)))
                         .toInt(),
                     3);
    }

    // As the screen opens (within 1280 by 800) the patient's boxes and the banner's labels show their
    // longest ordinary content whole; Tab leads from the sample number to the
    // chart; Enter presses a focused button; no key shows a hidden page.
    void keyboardAndBoxesOfTheEntryScreen()
    {
        // Switched off before the screen is built, so that the screen has a hidden page. The key
        // presses further down would prove nothing if there were no hidden page to land on.
        DEPTHAEM.setAll(false); // a department this laboratory does not run
        frmEditAll f;
        f.show();
        f.activateWindow();
        // hasFocus() is true only in the active window, so the focus checks below would fail on a
        // window still waiting to be activated.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.activate();
        // The minimum size is checked as well as the actual size below: a layout that cannot
        // shrink to 1280 by 800 would not fit such a display, whatever size the window has here.
        QVERIFY(f.minimumSizeHint().height() <= 800 && f.minimumSizeHint().width() <= 1280);
        QVERIFY(f.width() <= 1280 && f.height() <= 800);

        // Compares the text's width in the widget's own font with the room it has. A line edit
        // gives up 10 pixels for its frame and margins, so a box 80 wide has room for 70; a label
        // offers its whole contents rectangle.
        auto fits = [](QWidget* w, const QString& text) {
            const int room = qobject_cast<QLineEdit*>(w) ? w->width() - 10 : w->contentsRect().width();
            return w->fontMetrics().horizontalAdvance(text) <= room;
        };
        // Date of birth, age and sex appear twice, once for the edit boxes and once for the
        // labels, because the two can have different widths and fonts.
        const QList<std::pair<QWidget*, QString>> longest{
            {f.txtSampleID, QStringLiteral("2147483647")}, {f.txtDoB, QStringLiteral("28/12/1984")},
            {f.txtAge, QStringLiteral("120Yr")},          {f.txtSex, QStringLiteral("Female")},
            {f.lDoB, QStringLiteral("28/12/1984")},       {f.lAge, QStringLiteral("120Yr")},
            {f.lSex, QStringLiteral("Female")}};
        // A page that has not been shown may not be laid out yet, so the page is brought to the
        // front before its boxes are measured.
        f.ssTabAll->setCurrentIndex(TabDemographics);
        for (const auto& [w, text] : longest)
            QVERIFY2(fits(w, text), qPrintable(w->objectName()));

        f.txtSampleID->setText(QStringLiteral("2"));
        f.txtSampleID_LostFocus();
        f.txtSampleID->setFocus();
        // Each Tab is sent to whatever has the focus at that moment, as the target moves with
        // every press. The loop ends as soon as the chart box is reached; if twelve presses are
        // not enough, the check after it fails.
        for (int i = 0; i < 12 && !f.txtChart->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(f.txtChart->hasFocus());

        QVERIFY(!f.ssTabAll->isTabVisible(TabHaematology));
        // With Shift held down Qt reports the Tab key as Key_Backtab, so the backward step has to
        // be sent under that name.
        const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> pageKeys{
            {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_PageDown, Qt::ControlModifier},
            {Qt::Key_PageUp, Qt::ControlModifier}};
        // Each key is pressed as many times as there are tabs, so a walk of one page per press
        // would come upon the hidden page's place wherever it began.
        for (const auto& [key, mods] : pageKeys)
            for (int i = 0; i < EntryTabCount; ++i) {
                QWidget* inPage = nullptr; // a box on the page shown
                // Looks for the first widget of the page that is visible, enabled and reachable
                // with Tab. The focus has to be inside the page, because a page key typed there
                // travels up through the parents to the tab widget, which is the path to be
                // tested.
                for (QWidget* w : f.ssTabAll->currentWidget()->findChildren<QWidget*>())
                    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                        inPage = w;
                        break;
                    }
                QVERIFY(inPage);
                inPage->setFocus();
                QTest::keyClick(QApplication::focusWidget(), key, mods);
                QVERIFY(f.ssTabAll->isTabVisible(f.ssTabAll->currentIndex()));
                // The tab bar handles the arrow keys itself, by a different path from the page
                // keys, so it is tried separately. Even rounds press Left and odd rounds Right:
                // Left for i = 0, Right for i = 1.
                f.ssTabAll->tabBar()->setFocus();
                QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Right : Qt::Key_Left);
                QVERIFY(f.ssTabAll->isTabVisible(f.ssTabAll->currentIndex()));
                // Boxes that come up while the pages change are not what is being checked here, so
                // their record is cleared in each round.
                BoxHook::reset();
            }

        f.ssTabAll->setCurrentIndex(TabBiochemistry);
        // A cast to a reference throws if the tab is of another class, so no test for null is
        // needed.
        auto& t = dynamic_cast<EditAllBio&>(*f.departmentTab(TabBiochemistry));
        t.cAdd->setFocus();
        QTest::keyClicks(t.cAdd, QStringLiteral("K"));
        t.tnewvalue->setFocus();
        QTest::keyClicks(t.tnewvalue, QStringLiteral("4.4"));
        t.bAddBio->setFocus();
        // Return goes to the focused button and not to the value box, which shows that the button
        // acts on Enter without a mouse.
        QTest::keyClick(t.bAddBio, Qt::Key_Return);
        // The result is read from the database although no save was pressed: adding a result is
        // expected to write it at once.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM BioResults WHERE SampleID = 2 AND Code = 'K'")).toString(),
                 QStringLiteral("4.4"));
    }

    // On a small display the biochemistry tab shows its save, validate and
    // comment box without scrolling inside the tab.
    void theBiochemistryTabNeedsNoScrolling()
    {
        frmEditAll f;
        f.show();
        f.activate();
        f.txtSampleID->setText(QStringLiteral("1"));
        f.txtSampleID_LostFocus();
        f.ssTabAll->setCurrentIndex(TabBiochemistry);
        // Lets the pending layout and paint events run, so that the regions measured below are the
        // final ones.
        QApplication::processEvents();
        auto& t = dynamic_cast<EditAllBio&>(*f.departmentTab(TabBiochemistry));
        for (QWidget* w : {static_cast<QWidget*>(t.cmdSaveBio), static_cast<QWidget*>(t.bValidateBio), static_cast<QWidget*>(f.txtBioComment)}) {
            // visibleRegion() leaves out what the surrounding scroll area clips. A button 30
            // pixels high with its lower half below the edge reports 15, and the comparison with
            // its full height fails.
            const QRect shown = w->visibleRegion().boundingRect();
            QVERIFY2(shown.height() == w->height(),
                     qPrintable(QStringLiteral("%1 shows %2 of %3; the page needs %4, has %5")
                                    .arg(w->objectName())
                                    .arg(shown.height())
                                    .arg(w->height())
                                    .arg(t.page()->minimumSizeHint().height())
                                    .arg(t.page()->parentWidget()->height())));
        }
    }

    // No department page of the entry screen scrolls on a display of 1280 by
    // 800: each shows its grid, save, validate and comment box at once.
    void noDepartmentTabScrolls_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("sample");
        // Each value must have exactly the type of its column, so the tab constants are turned
        // into int. Samples 1 to 6 are paired here with the same departments as in the result
        // viewer's test further down.
        QTest::newRow("biochemistry") << int(TabBiochemistry) << "1";
        QTest::newRow("endocrinology") << int(TabEndocrinology) << "2";
        QTest::newRow("immunology") << int(TabImmunology) << "3";
        QTest::newRow("blood gas") << int(TabBloodGas) << "4";
        QTest::newRow("haematology") << int(TabHaematology) << "5";
        QTest::newRow("coagulation") << int(TabCoagulation) << "6";
    }
    void noDepartmentTabScrolls()
    {
        QFETCH(int, tab);
        QFETCH(QString, sample);
        frmEditAll f;
        showOnTab(f, sample, tab);
        QVERIFY(f.width() <= 1280 && f.height() <= 800);
        QApplication::processEvents();
        // Each department page is itself a scroll area. The cast gives null for anything else,
        // which the next check catches before the scroll bars are used.
        auto* page = qobject_cast<QScrollArea*>(f.ssTabAll->currentWidget());
        QVERIFY(page);
        // A scroll bar's maximum is the distance that can be scrolled, and 0 means the page fits.
        // A page 620 high in a viewport of 600 gives 20, and the message reports both heights.
        QVERIFY2(page->verticalScrollBar()->maximum() == 0 && page->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("scrolls %1 down, %2 across: the page needs %3, has %4")
                                .arg(page->verticalScrollBar()->maximum())
                                .arg(page->horizontalScrollBar()->maximum())
                                .arg(page->widget()->minimumSizeHint().height())
                                .arg(page->viewport()->height())));
    }

    // The result viewer shows an example sample's departments without
    // scrolling sideways on a display of 1280 by 800.
    void theResultViewerDoesNotScrollSideways()
    {
        frmViewResults f;
        // The viewer is given its sample and its patient by the caller, and both are set before it
        // is shown.
        f.setSample(QStringLiteral("1"));
        f.setPatient(QStringLiteral("EX100001"), QStringLiteral("Example Anne"), QStringLiteral("14/03/1958"),
                     ExampleSiteName());
        f.show();
        f.activate();
        QApplication::processEvents();
        QVERIFY(f.width() <= 1280 && f.height() <= 800);
        auto* panels = f.findChild<QScrollArea*>(QStringLiteral("fraPanels_Scroll"));
        QVERIFY(panels);
        // Only the sideways bar is checked here; a long list of departments may still scroll down
        // without failing this test.
        QVERIFY2(panels->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("scrolls %1 across: the departments need %2, have %3")
                                .arg(panels->horizontalScrollBar()->maximum())
                                .arg(panels->widget()->minimumSizeHint().width())
                                .arg(panels->viewport()->width())));
    }

    // The result viewer shows every result of each department's example
    // sample whole and in view on a display of 1280 by 800: each result cell
    // of a department's list, and each haematology box with its count.
    void theResultViewerShowsEveryResultWhole_data()
    {
        QTest::addColumn<qint64>("sample");
        QTest::addColumn<QString>("grid"); // none: the haematology boxes
        QTest::newRow("biochemistry") << qint64(1) << "gBio";
        QTest::newRow("endocrinology") << qint64(2) << "gEnd";
        QTest::newRow("immunology") << qint64(3) << "gImm";
        QTest::newRow("blood gas") << qint64(4) << "gBga";
        // The empty name sends this row to the branch that looks at line edits, since the
        // haematology results stand in boxes and not in a grid.
        QTest::newRow("haematology") << qint64(5) << "";
        QTest::newRow("coagulation") << qint64(6) << "gCoag";
    }
    void theResultViewerShowsEveryResultWhole()
    {
        QFETCH(qint64, sample);
        QFETCH(QString, grid);
        // The patient is read from the sample's own demographics, so each row of the data shows
        // the right person without naming her in the test. Exactly one row is required before
        // patient[0] is used.
        const QList<db::Row> patient =
            db::rows(0, QStringLiteral("SELECT Chart, PatName, DoB FROM Demographics WHERE SampleID = ?"), {sample});
        QCOMPARE(patient.size(), 1);
        frmViewResults f;
        f.setSample(QString::number(sample));
        f.setPatient(patient[0]["Chart"].toString(), patient[0]["PatName"].toString(),
                     patient[0]["DoB"].toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")), ExampleSiteName());
        f.show();
        f.activate();
        QApplication::processEvents();
        QVERIFY(f.width() <= 1280 && f.height() <= 800);
        auto* panels = f.findChild<QScrollArea*>(QStringLiteral("fraPanels_Scroll"));
        QVERIFY(panels);
        // What the departments' page shows without scrolling.
        const QRect inView(panels->viewport()->mapTo(&f, QPoint(0, 0)), panels->viewport()->size());
        // Moves a rectangle from the widget's coordinates to the screen's and asks whether it lies
        // wholly inside the view. A box with only its last row of pixels below the edge counts as
        // out of sight.
        auto inSight = [&](const QWidget* w, const QRect& r) {
            return inView.contains(QRect(w->mapTo(&f, r.topLeft()), r.size()));
        };
        // Faults are collected and not checked one by one, so that a single failure lists every
        // result that is cut or out of sight.
        QStringList cut;
        // Counts the results actually examined. Without a lower limit on it, a department that
        // showed nothing at all would pass, as nothing would be cut.
        int shown = 0;
        if (grid.isEmpty()) {
            for (QLineEdit* box : f.fraHaem->findChildren<QLineEdit*>()) {
                const QString t = box->text();
                if (t.isEmpty())
                    continue;
                ++shown;
                // Position is judged first and width second, so each box is reported once at most.
                // A box whose text needs 52 pixels but has 48 is reported with both figures.
                if (!box->isVisible() || !inSight(box, box->rect()))
                    cut << QStringLiteral("%1 \"%2\" out of sight").arg(box->objectName(), t);
                else if (const int needed = box->fontMetrics().horizontalAdvance(t); needed > lineEditRoom(box))
                    cut << QStringLiteral("%1 \"%2\" needs %3, has %4")
                               .arg(box->objectName(), t)
                               .arg(needed)
                               .arg(lineEditRoom(box));
            }
            QVERIFY2(shown >= 6, qPrintable(QString::number(shown)));
        } else {
            auto* g = f.findChild<FlexGrid*>(grid);
            QVERIFY(g);
            QVERIFY(g->isVisible());
            // Starts below the fixed heading rows and reads column 1, which holds the results;
            // rows with a blank result are passed over and not counted.
            for (int r = g->fixedRows(); r < g->rows(); ++r) {
                if (g->cellText(r, 1).trimmed().isEmpty())
                    continue;
                ++shown;
                // cellCut() gives the reason as text, or an empty text if the cell is whole. The
                // cell's rectangle is relative to the grid's viewport, which is why the viewport
                // and not the grid is passed to inSight.
                if (const QString why = apptest::cellCut(g, r, 1); !why.isEmpty())
                    cut << QStringLiteral("row %1: %2").arg(r).arg(why);
                else if (!inSight(g->viewport(), g->cellRect(r, 1)))
                    cut << QStringLiteral("row %1: \"%2\" out of sight").arg(r).arg(g->cellText(r, 1));
            }
            QVERIFY2(shown >= 2, qPrintable(QString::number(shown)));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Leaving the name box of an example patient changes nothing; a change
    // refused at the question leaves the screen, so it is asked once.
    void refusedDemographicChangesAreAskedOnce()
    {
        frmEditAll f;
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.activate();
        f.txtSampleID->setText(QStringLiteral("2"));
        f.txtSampleID_LostFocus();
        f.ssTabAll->setCurrentIndex(TabDemographics);
        f.txtName->setFocus();
        // Passing through the box without typing must not count as an edit: the name stays as
        // loaded and Save stays disabled.
        QTest::keyClick(f.txtName, Qt::Key_Tab);
        QCOMPARE(f.txtName->text(), QStringLiteral("Example Brian"));
        QVERIFY(!f.cmdSaveDemographics->isEnabled());

        f.txtName->setFocus();
        // One typed letter is enough to make the demographics count as changed, which shows in the
        // Save button.
        QTest::keyClicks(f.txtName, QStringLiteral("x"));
        QVERIFY(f.cmdSaveDemographics->isEnabled());
        // The answer has to be queued before the tab is changed, because the question comes up
        // inside that call.
        BoxHook::push(vbNo);
        f.ssTabAll->setCurrentIndex(TabBiochemistry);
        // The whole list of box texts is compared, so this proves both the wording and that just
        // one box was shown.
        QCOMPARE(BoxHook::texts(), QStringList{QStringLiteral("Demographic Details have changed!\nSave?")});
        // Refusing puts the loaded name back and disables Save again. If the typed letter stayed,
        // the next change of tab would ask the same question.
        QCOMPARE(f.txtName->text(), QStringLiteral("Example Brian"));
        QVERIFY(!f.cmdSaveDemographics->isEnabled());
        // Goes back and leaves by another tab, with no answer queued this time; the count of boxes
        // must stay at 1.
        f.ssTabAll->setCurrentIndex(TabDemographics);
        f.ssTabAll->setCurrentIndex(TabEndocrinology);
        QCOMPARE(BoxHook::texts().size(), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT PatName FROM Demographics WHERE SampleID = 2")).toString(),
                 QStringLiteral("Example Brian"));
    }

    // From a sample of the patient with three, History on the biochemistry
    // and haematology tabs opens her cumulative history with all three.
    void theCumulativeHistoriesShowThreeSamples_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("sample");
        QTest::newRow("biochemistry") << int(TabBiochemistry) << "1";
        QTest::newRow("haematology") << int(TabHaematology) << "5";
    }
    void theCumulativeHistoriesShowThreeSamples()
    {
        QFETCH(int, tab);
        QFETCH(QString, sample);
        // The openers let the History button find the window it opens. They are cleared before and
        // again after the click, so what is registered here does not remain for another test.
        clearScreenOpeners();
        RegisterScreens();
        frmEditAll f;
        showOnTab(f, sample, tab);
        // Stays at -1 if some other dialog opens or none does, which tells that case apart from a
        // history with 0 samples.
        int samples = -1;
        QString title;
        // The history is a dialog that holds up click() until it closes, so what to do with it
        // must be queued beforehand. The action takes the number of samples while the dialog is
        // open, notes its name for the message and closes it.
        BoxHook::pushAction([&](QDialog& d) {
            if (auto* h = qobject_cast<CumulativeHistory*>(&d))
                samples = int(h->grid().samples.size());
            title = d.objectName();
            d.reject();
        });
        // click() does nothing on a disabled button, so this check tells a disabled button apart
        // from a history that did not open.
        QVERIFY(f.bHistory->isEnabled());
        f.bHistory->click();
        clearScreenOpeners();
        QVERIFY2(samples == 3, qPrintable(title + QStringLiteral(": %1 samples").arg(samples)));
    }

    // A barcode scanner ends the number with Enter: the sample loads as when
    // the box is left.
    void enterInTheNumberBoxLoadsTheSample_data()
    {
        // The column screen selects the class: 0 general entry, 1 microbiology, 2 semen and 3
        // histology. The same typed number may mean different patients, as each screen has its own
        // numbering: 1 is Anne in microbiology and Brian in semen.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("patient");
        QTest::newRow("general entry") << 0 << "2" << "EXAMPLE BRIAN";
        QTest::newRow("microbiology urine") << 1 << "1" << "EXAMPLE ANNE";
        QTest::newRow("microbiology wound swab") << 1 << "2" << "SAMPLE-EXAMPLE DECLAN";
        QTest::newRow("semen") << 2 << "1" << "EXAMPLE BRIAN";
        QTest::newRow("histology case of this year") << 3 << "1" << "EXAMPLE BRIAN";
    }
    void enterInTheNumberBoxLoadsTheSample()
    {
        QFETCH(int, screen);
        QFETCH(QString, typed);
        QFETCH(QString, patient);
        // The pointer s owns the screen, while number and name point at boxes inside it and are
        // valid only as long as it lives. They let the steps after the branches be the same for
        // the four classes.
        std::unique_ptr<Screen> s;
        QLineEdit *number = nullptr, *name = nullptr;
        if (screen == 0) {
            auto* f = new frmEditAll;
            number = f->txtSampleID;
            name = f->txtName;
            s.reset(f);
        } else if (screen == 1) {
            auto* f = new frmEditMicrobiologyNew;
            number = f->txtSampleID;
            name = f->txtName;
            s.reset(f);
        } else if (screen == 2) {
            auto* f = new frmEditSemen;
            number = f->txtSampleID;
            name = f->txtName;
            s.reset(f);
        } else {
            auto* f = new frmEditHisto;
            // A histology case is known by its year and its number, so the year is filled in
            // before the number is typed.
            f->txtYear->setText(QString::number(QDate::currentDate().year()));
            number = f->txtSampleID;
            name = f->txtName;
            s.reset(f);
        }
        s->show();
        s->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.get()));
        s->activate();
        number->setFocus();
        // Selecting the old text makes the typed number replace it. With a 7 already in the box,
        // typing 2 could otherwise give 72.
        number->selectAll();
        QTest::keyClicks(number, typed);
        QTest::keyClick(number, Qt::Key_Return);
        // The comparison is made in upper case, so it does not depend on how a screen writes the
        // name.
        QCOMPARE(name->text().toUpper(), patient);
        // Enter must also move the focus on. If it stayed, the digits of the next scan would go
        // into this same box.
        QVERIFY(!number->hasFocus());
        // The microbiology screen shows the patient's details without scrolling.
        if (auto* micro = qobject_cast<frmEditMicrobiologyNew*>(s.get())) {
            micro->SSTab1->setCurrentIndex(0);
            QApplication::processEvents();
            auto* page = qobject_cast<QScrollArea*>(micro->SSTab1->widget(0));
            QVERIFY(page);
            QVERIFY(!page->horizontalScrollBar()->isVisible() && !page->verticalScrollBar()->isVisible());
        }
    }

    // The semen sample is a semen sample everywhere: the patient search marks
    // it S with its semen number, and Micro Reports lists only the patient's
    // microbiology samples, by their microbiology numbers.
    void theSemenSampleIsNeverTakenForMicrobiology()
    {
        // This is the number as stored, with the semen band's offset in it. The run number checked
        // below is the 1 that a user would type.
        const qint64 semen = db::scalar(0, QStringLiteral("SELECT SampleID FROM SemenResults")).toLongLong();
        // One empty row with only its sample number set: the marks and the run number must come
        // from MarkDepartments, which fills the row in place.
        QList<history::HistoricRow> rows(1);
        rows[0].sampleID = semen;
        history::MarkDepartments(rows);
        QVERIFY(rows[0].marks[history::DeptSemen].red);
        QVERIFY(!rows[0].marks[history::DeptMicro].marked());
        QCOMPARE(rows[0].runNumber, QStringLiteral("1"));

        // Asks Micro Reports for one patient's samples by name, chart, date of birth and sex, and
        // keeps only the numbers as they are shown to the user.
        const auto numbers = [](const char* name, const char* chart, const QDate& dob, const char* sex) {
            QStringList out;
            for (const MicroReportSample& s :
                 MicroReportSamples({QLatin1String(name), QLatin1String(chart), dob.toString(QStringLiteral("dd/MM/yyyy")),
                                     QLatin1String(sex)}))
                out << s.number;
            return out;
        };
        // His faeces sample, never his semen sample 1.
        QCOMPARE(numbers("Example Brian", "EX100002", QDate(1984, 11, 2), "M"), QStringList{QStringLiteral("3")});
        QCOMPARE(numbers("Example Anne", "EX100001", QDate(1958, 3, 14), "F"), QStringList{QStringLiteral("1")});
    }

    // Looking at a sample writes nothing: each example sample opened on every
    // tab of its screen and closed by Escape leaves no row in any audit copy,
    // and no range is frozen until somebody saves.
    void lookingAtASampleWritesNothing()
    {
        // Gives one text per table, the name followed by its row count, so two snapshots can be
        // compared as lists and a difference names its table. The audit copies are counted because
        // a row changed in place leaves the count of its own table as it was.
        const auto written = [] {
            QStringList counts;
            for (const db::schema::Table& t : db::schema::tables())
                if (t.audited)
                    counts << t.name + QLatin1Char(' ')
                                  + db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1Audit").arg(t.name)).toString();
            for (const char* frozen : {"BioDefIndex", "EndDefIndex", "ImmDefIndex", "BgaDefIndex"})
                counts << QLatin1String(frozen) + QLatin1Char(' ')
                              + db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(frozen))).toString();
            return counts;
        };
        // Taken after init() has loaded the example, so the rows written by the loading are in
        // both snapshots and cancel out.
        const QStringList before = written();
        // Takes over the screen it is given: it shows it, loads each sample in turn, walks through
        // the tabs and closes it. The samples share one screen, so moving from one sample to the
        // next is covered as well.
        const auto lookAt = [](Screen* s, QLineEdit* number, QTabWidget* tabs, const QStringList& samples) {
            // A QPointer becomes null when the object is destroyed. The screen may or may not
            // delete itself on closing, and this lets the code below tell the two cases apart
            // without touching a dead object.
            const QPointer<Screen> shown(s);
            s->show();
            s->activate();
            for (const QString& typed : samples) {
                number->setFocus();
                number->selectAll();
                QTest::keyClicks(number, typed);
                QTest::keyClick(number, Qt::Key_Tab); // the number box left: the sample loads
                // Which tabs are shown can depend on the sample, so visibility is asked again for
                // each one. A hidden or disabled tab is passed over, as a user could not reach it.
                for (int tab = 0; tab < tabs->count(); ++tab)
                    if (tabs->isTabVisible(tab) && tabs->isTabEnabled(tab)) {
                        tabs->setCurrentIndex(tab);
                        // Work that the change of tab has posted runs now, while the tab is still
                        // in front, and so falls within what is counted.
                        QApplication::processEvents();
                    }
            }
            QTest::keyClick(s, Qt::Key_Escape);
            QApplication::processEvents();
            // Either end is accepted: the screen is gone, or it still exists and says it is
            // unloaded, in which case it is deleted here.
            QVERIFY(!shown || shown->isUnloaded());
            if (shown)
                delete shown.data();
        };
        auto* general = new frmEditAll;
        lookAt(general, general->txtSampleID, general->ssTabAll, {"1", "2", "3", "4", "5", "6", "7", "11", "14"});
        auto* micro = new frmEditMicrobiologyNew;
        lookAt(micro, micro->txtSampleID, micro->SSTab1, {"1", "2"});
        // No question may have come up either. One about saving would mean that a screen took mere
        // looking for a change.
        QCOMPARE(BoxHook::texts(), QStringList());
        QCOMPARE(written(), before);
    }

    // The Managers user the README names reaches every area the example site
    // sets up, and each shows something.
    void theReadmesManagerReachesEveryArea()
    {
        // Starts from an empty set of openers and registers the program's screens, so that the
        // menu choice below can open the log-on window.
        clearScreenOpeners();
        RegisterScreens();
        const QDate today = Clock::now().date();
        // As the README says: the first administrator adds the manager.
        AddUser(QStringLiteral("Admin"), QStringLiteral("AD"), QStringLiteral("root99"), QStringLiteral("Administrators"), 10,
                today);
        AddUser(ExampleManagerName(), QStringLiteral("EM"), QStringLiteral("secret"), QStringLiteral("Managers"), 10,
                today);
        {
            // The inner block destroys the main window before the openers are cleared and before
            // the data of the areas is read.
            frmMain w;
            w.applyStartUpMenus();
            w.activate();
            // Queued before the menu item is chosen, as the log-on window comes up inside
            // choose(). The action fills in the name and password and presses OK, so the log-on
            // goes through the window itself and not through a helper.
            BoxHook::pushAction([](QDialog& d) {
                auto& f = static_cast<frmManager&>(d);
                f.cmbUserName->setEditText(ExampleManagerName());
                f.txtPassword->setText(QStringLiteral("secret"));
                f.cmdOK->click();
            });
            QVERIFY(w.choose(QStringLiteral("mLogOn")));
            // One box is the log-on window itself. A message after it, such as one refusing the
            // password, would make two.
            QCOMPARE(BoxHook::shown().size(), 1);
            // init() had logged on a member of Users, so this shows that the log-on replaced that
            // user and that the menus below are judged for the manager.
            QCOMPARE(UserName, ExampleManagerName());
            for (const char* item : {"mnuStatsCol", "mnuBad", "mnuIQ200Worklist", "mglucose", "mGluByName", "mnueodRpt_0",
                                     "mnueodRpt_3", "mnueodRpt_5", "mqcview", "mnuCoagView", "mnu24Urn", "mnuOutStand",
                                     "mworklist", "mnuArc", "mlists"})
                QVERIFY2(w.reachable(QLatin1String(item)), item);
            // isHidden() tells whether the button itself was hidden. isVisible() would also need
            // the main window to be on the screen, and this test does not call show() on it.
            QVERIFY(!w.cmdMicroSurveillanceSearches->isHidden() && w.cmdMicroSurveillanceSearches->isEnabled());
            // The log-on window may still be loaded as the shared instance, so it is unloaded
            // before the main window goes.
            if (Screen::isLoaded<frmManager>())
                Screen::instance<frmManager>().unload();
        }
        clearScreenOpeners();

        // What the areas show.
        QCOMPARE(review::glucosePatientsOfDay(today).size(), 1);
        QCOMPARE(review::glucoseSetOfDay(review::glucosePatientsOfDay(today).first(), today).rows.size(), 3);
        // The days are counted back from today, which works because the example's samples are
        // dated relative to the day it is loaded: biochemistry is looked for two days back and
        // immunology one.
        QVERIFY(!review::readEndOfDay(review::EodDept::Biochemistry, today.addDays(-2)).rows.isEmpty());
        QVERIFY(!review::readEndOfDay(review::EodDept::Immunology, today.addDays(-1)).rows.isEmpty());
        // Each entry holds a department, the chart that stands for a control material, and one of
        // its tests. The chart must be recognised as a control before its run over the last seven
        // days is read.
        for (const auto& [dept, chart, test] : {std::tuple{review::QcDept::Bio, "QCB1", "Potassium"},
                                                std::tuple{review::QcDept::Coag, "QCC1", "PT"}}) {
            QVERIFY(review::isControlMaterial(dept, QLatin1String(chart)));
            QVERIFY2(review::readControlRun(dept, QLatin1String(chart), QLatin1String(test), today.addDays(-7), today)
                             .points.size() >= review::kQcFewest,
                     chart);
        }
        // Sample 14 is followed from loading to calculation: its volume must be read as 1650, and
        // the rows, volume and hours together must give a first result that is not blank.
        const review::UrineSample urine = review::loadUrineSample(14);
        QCOMPARE(urine.volume, QStringLiteral("1650"));
        QVERIFY(!review::calculateUrine(urine.rows, urine.volume, urine.hours)[0].isEmpty());
        QVERIFY(!statistics::ReadUnfinishedSection(8, today.addDays(-7)).isEmpty()); // C & S
    }

    // Every area the example opens shows its samples: the surveillance of the
    // last 30 days, the turnaround statistics of biochemistry, the work list
    // of the urinalysis analyser, and each kind of microbiology sample.
    void theExampleFillsWhatItOpens_data()
    {
        // The text in this column picks the branch below. Faeces and blood culture share the last
        // branch, as they differ only in sample, tab and control.
        QTest::addColumn<QString>("area");
        QTest::newRow("surveillance of the last 30 days lists the microbiology samples") << "surveillance";
        QTest::newRow("statistics collection counts the biochemistry") << "statistics";
        QTest::newRow("the urinalysis work list of today lists the analyser's urine") << "urinalysis";
        QTest::newRow("the faeces sample opens on its worksheet") << "faeces";
        QTest::newRow("the blood culture opens on its bottles") << "blood culture";
    }
    void theExampleFillsWhatItOpens()
    {
        QFETCH(QString, area);
        const QDate today = QDate::currentDate();
        if (area == QLatin1String("surveillance")) {
            frmMicroSurveillanceSearches f;
            f.show();
            f.activate();
            // A one-site laboratory sees its own site's tab only.
            QStringList siteTabs;
            for (int k = 0; k < f.tabHospitals->count(); ++k)
                if (f.tabHospitals->isTabVisible(k))
                    siteTabs << f.tabHospitals->tabText(k);
            QCOMPARE(siteTabs, QStringList{ExampleSiteName()});
            QVERIFY(f.lstSites->count() >= 4);
            // Every site in the list is selected, so no sample is left out because of where it was
            // taken.
            for (int k = 0; k < f.lstSites->count(); ++k)
                f.lstSites->item(k)->setSelected(true);
            // The period is set by hand to the last 30 days up to today, and nothing is read for
            // it until the button is clicked.
            f.dtFrom->setDate(today.addDays(-30));
            f.dtTo->setDate(today);
            f.cmdRecalc->click();
            // Column 3 holds the sample number. A set is used because a sample may take more than
            // one row, and the loop starts at 1 to pass over the heading.
            QSet<QString> numbers;
            for (int r = 1; r < f.GeneralG->rows(); ++r)
                numbers.insert(f.GeneralG->textMatrix(r, 3));
            for (const char* n : {"1", "2", "3", "4", "5"})
                QVERIFY2(numbers.contains(QLatin1String(n)), n);
        } else if (area == QLatin1String("statistics")) {
            const QList<statistics::TatTest> tests = statistics::CreateTestArray(0, {QStringLiteral("Sodium")});
            QCOMPARE(tests.size(), 1);
            const statistics::TatList found =
                statistics::ReadTurnaround(0, tests, {}, {today.addDays(-31), today}, 24);
            QSet<qint64> samples;
            for (const statistics::TatRow& r : found.rows)
                samples.insert(r.sampleId);
            // Only these three samples have to be present. Others may be too, as control materials
            // are run among the patients' samples.
            for (qint64 patientSample : {1, 7, 8})
                QVERIFY2(samples.contains(patientSample), qPrintable(QString::number(patientSample)));
        } else if (area == QLatin1String("urinalysis")) {
            frmIQ200Worklist f;
            f.show();
            f.activate();
            // The first search uses the dates the screen opens with, which must already cover
            // today's urine.
            f.cmdSearch->click();
            QCOMPARE(f.grdReport->textMatrix(1, 0), QStringLiteral("5"));
            // The second search covers days for which the example has no such urine. The list must
            // then say that nothing was found and not keep the row of the first search.
            f.calFrom->setDate(today.addDays(-9));
            f.calTo->setDate(today.addDays(-8));
            f.cmdSearch->click();
            QCOMPARE(f.grdReport->textMatrix(1, 0), NoneFound());
        } else {
            // In microbiology numbers, 3 is the faeces sample and 4 the blood culture.
            const bool faeces = area == QLatin1String("faeces");
            frmEditMicrobiologyNew f;
            f.show();
            f.activate();
            f.txtSampleID->setText(faeces ? QStringLiteral("3") : QStringLiteral("4"));
            f.txtSampleID_LostFocus();
            const int tab = faeces ? micro::TabFaeces : micro::TabBloodCulture;
            // Which tabs show depends on the kind of sample, so the tab is checked to be visible
            // before it is selected; selecting it by code would not prove that a user could.
            QVERIFY(f.SSTab1->isTabVisible(tab));
            f.SSTab1->setCurrentIndex(tab);
            QApplication::processEvents();
            if (faeces) {
                auto* cell = f.findChild<QComboBox*>(QStringLiteral("cmbDay1_11"));
                QVERIFY(cell);
                QCOMPARE(cell->currentText(), QStringLiteral("NLF"));
            } else {
                auto* bottles = f.findChild<FlexGrid*>(QStringLiteral("gBC"));
                QVERIFY(bottles);
                // The results of the bottles are gathered from column 3, and one Positive among
                // them is enough; the message lists what was found instead.
                QStringList results;
                for (int r = 1; r < bottles->rows(); ++r)
                    results << bottles->textMatrix(r, 3);
                QVERIFY2(results.contains(QStringLiteral("Positive")), qPrintable(results.join(", ")));
            }
            QVERIFY(f.SSTab1->isTabVisible(micro::TabCS));
        }
    }

    // Each chemistry department's normal ranges open on the example's tests:
    // the list as the screen opens holds them, and the first one picked shows
    // its range.
    void theNormalRangesOpenOnTheExampleTests_data()
    {
        QTest::addColumn<QString>("department");
        QTest::newRow("biochemistry") << "bio";
        QTest::newRow("endocrinology") << "end";
        QTest::newRow("immunology") << "imm";
        QTest::newRow("blood gas") << "bga";
    }
    void theNormalRangesOpenOnTheExampleTests()
    {
        QFETCH(QString, department);
        // Held by the base class, so one set of steps serves the four screens. That is why the
        // list and the range box are looked up by object name below.
        std::unique_ptr<Screen> f;
        if (department == QLatin1String("bio"))
            f = std::make_unique<frmBioDefaults>();
        else if (department == QLatin1String("end"))
            f = std::make_unique<frmEndDefaults>();
        else if (department == QLatin1String("imm"))
            f = std::make_unique<frmImmDefaults>();
        else
            f = std::make_unique<frmBgaDefaults>();
        f->show();
        f->activate();
        QApplication::processEvents();
        auto* list = f->findChild<QListWidget*>(QStringLiteral("lstParameter"));
        QVERIFY(list);
        QVERIFY(list->count() > 0);
        list->setCurrentRow(0);
        // Choosing a row by code does not emit itemClicked, so the signal is sent by hand to do
        // what a user's click would do.
        Q_EMIT list->itemClicked(list->item(0));
        auto* low = f->findChild<QLineEdit*>(QStringLiteral("tMaleLow"));
        QVERIFY(low);
        // An empty box would mean that the picked test has no range or that the click did not load
        // it; the message names the test.
        QVERIFY2(!low->text().trimmed().isEmpty(), qPrintable(list->item(0)->text()));
    }

    // No example sample is run before it is received: the turnaround list of
    // each department (the control materials' runs among its samples) holds
    // no time below nought.
    void noExampleSampleIsRunBeforeItIsReceived_data()
    {
        QTest::addColumn<int>("department");
        // The rows are made from the department table itself, so a department added there is
        // tested with no change here.
        for (int d = 0; d < statistics::TatDepartmentCount; ++d)
            QTest::newRow(statistics::TatDepartmentAt(d)->caption) << d;
    }
    void noExampleSampleIsRunBeforeItIsReceived()
    {
        QFETCH(int, department);
        const QDate today = QDate::currentDate();
        // Takes every test name of the department, so no sample is missed because its test was not
        // chosen.
        const QList<statistics::TatTest> tests =
            statistics::CreateTestArray(department, statistics::TatTestNames(department));
        const statistics::TatList found =
            statistics::ReadTurnaround(department, tests, {}, {today.addDays(-40), today}, 24);
        // Without this check an empty list would pass, since the loop below would have nothing to
        // look at.
        QVERIFY(!found.rows.isEmpty());
        // A row without a turnaround time passes, and so does a time of 0. A negative time such as
        // -5 would mean a run five minutes before receipt, and fails.
        for (const statistics::TatRow& r : found.rows)
            QVERIFY2(!r.tat || *r.tat >= 0,
                     qPrintable(QStringLiteral("sample %1 turns round in %2 minutes").arg(r.sampleId).arg(*r.tat)));
    }

    // The example's samples carry the age the entry screens store, so each
    // sample screen shows it beside the date of birth.
    void theSampleScreensShowThePatientsAge_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("age");
        // The expected age is worked out for the sample's date and not for today. On 15 March a
        // sample of two days ago is dated 13 March, the day before a birthday on the 14th, so the
        // patient is still a year younger on it. A fixed text would also go wrong as the years
        // pass.
        const auto yearsOld = [](const QDate& dob, int daysAgo) {
            return CalcAge(dob.toString(QStringLiteral("dd/MM/yyyy")),
                           QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("dd/MM/yyyy")));
        };
        QTest::newRow("microbiology urine") << 0 << yearsOld(QDate(1958, 3, 14), 2);
        QTest::newRow("histology case") << 1 << yearsOld(QDate(1984, 11, 2), 3);
        QTest::newRow("glucose tolerance set") << 2 << yearsOld(QDate(1984, 11, 2), 0);
    }
    void theSampleScreensShowThePatientsAge()
    {
        QFETCH(int, screen);
        QFETCH(QString, age);
        // Checks the expected value itself. If CalcAge gave an empty text, an empty age box would
        // match it and the test would prove nothing.
        QVERIFY(age.endsWith(QLatin1String("Yr")));
        if (screen == 0) {
            frmEditMicrobiologyNew f;
            f.show();
            f.activate();
            f.txtSampleID->setText(QStringLiteral("1"));
            f.txtSampleID_LostFocus();
            QCOMPARE(f.txtAge->text(), age);
        } else if (screen == 1) {
            frmEditHisto f;
            f.show();
            f.activate();
            // As on the entry road, the year goes in before the number, because the two together
            // identify the case.
            f.txtYear->setText(QString::number(QDate::currentDate().year()));
            f.txtSampleID->setText(QStringLiteral("1"));
            f.txtSampleID_LostFocus();
            QCOMPARE(f.txtAge->text(), age);
        } else {
            const QDate today = QDate::currentDate();
            const review::GlucoseSet set = review::glucoseSetOfDay(review::glucosePatientsOfDay(today).value(0), today);
            // The set must have patient details before the age is read from them.
            QVERIFY(set.details);
            QCOMPARE(set.details->age, age);
        }
    }

    // Save and Validate say on the status line what they did, as the screen
    // moves on to the next number.
    void theStatusLineSaysWhatWasSaved_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("validate");
        QTest::addColumn<QString>("said");
        QTest::newRow("biochemistry saved") << int(TabBiochemistry) << "1" << false << "Sample 1: Biochemistry saved.";
        QTest::newRow("biochemistry validated") << int(TabBiochemistry) << "1" << true
                                                << "Sample 1: Biochemistry validated.";
        QTest::newRow("coagulation saved") << int(TabCoagulation) << "6" << false << "Sample 6: Coagulation saved.";
        QTest::newRow("coagulation validated") << int(TabCoagulation) << "6" << true << "Sample 6: Coagulation validated.";
    }
    void theStatusLineSaysWhatWasSaved()
    {
        QFETCH(int, tab);
        QFETCH(QString, sample);
        QFETCH(bool, validate);
        QFETCH(QString, said);
        frmEditAll f;
        showOnTab(f, sample, tab);
        // Queued before either branch runs, because the question would come up inside the handler.
        BoxHook::push(vbYes); // validate the demographics too
        if (tab == TabBiochemistry) {
            auto& t = dynamic_cast<EditAllBio&>(*f.departmentTab(tab));
            // Both arms of the conditional must have the same type, so the value returned by the
            // save is discarded with void().
            validate ? t.bValidateBio_Click() : void(t.cmdSaveBio_Click());
        } else {
            auto& t = dynamic_cast<EditAllCoag&>(*f.departmentTab(tab));
            validate ? t.cmdValidateCoag_Click() : void(t.cmdSaveCoag_Click());
        }
        auto* line = f.findChild<QLabel*>(QStringLiteral("StatusBar1_Panel2"));
        QVERIFY(line);
        // The text must name the sample just dealt with, even though the screen has by then moved
        // on to the next number.
        QCOMPARE(line->text(), said);
        // Asks whether the sample has any validated result and compares the answer with the flag
        // of the data row. After validating, a count of 1 or more gives true; after a plain save
        // the count must be 0, so saving may not validate anything by itself.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND Valid = 1")
                                   .arg(tab == TabBiochemistry ? QStringLiteral("BioResults") : QStringLiteral("CoagResults")),
                            {sample.toLongLong()})
                         .toInt()
                     > 0,
                 validate);
    }

    // The steps form one test because each needs what the one before it wrote: the result needs
    // the saved patient, the validation needs the result, and the report is printed for the
    // validated sample.
    void aFeedPatientFromChartToQueuedReport()
    {
        auto f = std::make_unique<frmEditAll>();
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        f->activate();
        for (int tab : {TabBiochemistry, TabEndocrinology, TabImmunology, TabBloodGas})
            QVERIFY(f->ssTabAll->isTabVisible(tab));

        f->txtSampleID->setText(QStringLiteral("10"));
        f->txtSampleID_LostFocus();
        f->txtChart->setFocus();
        QTest::keyClicks(f->txtChart, QStringLiteral("EX100002"));
        // Leaving the chart box is what looks the patient up; name, hospital and ward are then
        // filled in without being typed.
        f->txtChart_LostFocus();
        QCOMPARE(f->txtName->text(), QStringLiteral("Example Brian"));
        QCOMPARE(f->cmbHospital->currentText().toUpper(), ExampleSiteName().toUpper());
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Example Ward B"));

        QVERIFY(f->cmdSaveDemographics->isEnabled());
        // A real mouse click is used and not a call of the handler, so the button itself has to be
        // enabled and connected.
        QTest::mouseClick(f->cmdSaveDemographics, Qt::LeftButton);
        QCOMPARE(BoxHook::texts(), QStringList());
        // value(0) gives an empty row if nothing was saved, so the next check fails cleanly where
        // indexing an empty list would not be allowed.
        const db::Row d = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = 10")).value(0);
        QVERIFY(!d.values().isEmpty());
        QCOMPARE(d["Chart"].toString(), QStringLiteral("EX100002"));
        QCOMPARE(d["Hospital"].toString().toUpper(), ExampleSiteName().toUpper());
        QCOMPARE(d["Ward"].toString(), QStringLiteral("Example Ward B"));

        f->ssTabAll->setCurrentIndex(TabBiochemistry);
        auto& t = dynamic_cast<EditAllBio&>(*f->departmentTab(TabBiochemistry));
        t.cAdd->setFocus();
        // The test is typed as Na and looked up below under the stored code NA, so the entry must
        // be matched without regard to case.
        QTest::keyClicks(t.cAdd, QStringLiteral("Na"));
        t.tnewvalue->setFocus();
        QTest::keyClicks(t.tnewvalue, QStringLiteral("141"));
        QTest::mouseClick(t.bAddBio, Qt::LeftButton);
        // No box may have come up while the result was added, for instance one refusing the test
        // or the value.
        QCOMPARE(BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM BioResults WHERE SampleID = 10 AND Code = 'NA'")).toString(),
                 QStringLiteral("141"));

        BoxHook::push(vbYes); // validate the demographics too
        QTest::mouseClick(t.bValidateBio, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM BioResults WHERE SampleID = 10 AND Code = 'NA'")).toInt(), 1);

        // Validating moves on to the next sample (the site's default); back to
        // the validated one to print it.
        BoxHook::reset();
        f->txtSampleID->setText(QStringLiteral("10"));
        f->txtSampleID_LostFocus();
        // Makes sure that sample 10 is really the one shown, since the print button acts on the
        // sample on the screen.
        QCOMPARE(f->shownSample(), 10);
        // The picture of the screen in the README is taken here.
        if (const QString shot = qEnvironmentVariable("QV_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(f->grab().save(shot));
        // click() would work on a hidden button too and would do nothing on a disabled one, so
        // both are checked before it is used.
        QVERIFY(f->cmdPrintHold->isVisible() && f->cmdPrintHold->isEnabled());
        f->cmdPrintHold->click();
        QCOMPARE(BoxHook::texts(), QStringList());
        // Exactly one row must be waiting for department B: none would mean the report was not
        // queued, and two that it was queued twice.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 10 AND Department = 'B'"))
                     .toInt(),
                 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it;
// without it the slots would not be known to Qt Test and the program would not link.
QV_TEST(TestExampleRoad)
#include "tst_exampleroad.moc"
