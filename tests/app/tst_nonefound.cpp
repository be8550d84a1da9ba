// A list that finds nothing says so, in the same words on every screen:
// "None Found" where its first row would be (or, for a range of numbers, where
// their count would be), never an empty grid that reads as not yet filled.
#include "ExampleSite.h"
#include "app/ScreenTable.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace qv;

namespace tst_nonefound {

// The first shown cell of a grid's first data row.
QString firstCell(QWidget& screen, const char* grid)
{
    auto* g = screen.findChild<FlexGrid*>(QLatin1String(grid));
    // A missing or hidden grid comes back as text instead of failing here, so the comparison in
    // the test prints the reason where the cell's words were expected.
    if (!g || !g->isVisible())
        return QStringLiteral("(no grid %1 shown)").arg(QLatin1String(grid));
    int col = g->fixedCols();
    // The search stops at the last column even if that one is hidden too, so the index stays
    // inside the grid: with one fixed column of four and columns 1 and 2 hidden, col goes 1, 2, 3.
    while (col < g->cols() - 1 && g->colHidden(col))
        ++col;
    return g->textMatrix(g->fixedRows(), col);
}

using Reading = std::function<QString(QWidget&)>;

class TestNoneFound : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each data row, so no screen starts with what an earlier one left; without
        // samples the searches have nothing to find.
        apptest::openExampleSite(QStringLiteral("Managers"), apptest::Samples::None);
        clearScreenOpeners();
        RegisterScreens();
    }
    void cleanupTestCase() { clearScreenOpeners(); }

    void anEmptyListSaysNoneFound_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Reading>("read");
        QTest::newRow("glucose patients of the day") << "mglucose" << Reading([](QWidget& s) {
            return firstCell(s, "gNames");
        });
        QTest::newRow("glucose days of a name") << "mGluByName" << Reading([](QWidget& s) {
            // Typed key by key, because setText would not emit textEdited as a user's typing does.
            QTest::keyClicks(s.findChild<QLineEdit*>(QStringLiteral("tName")), QStringLiteral("Nobody Known"));
            return firstCell(s, "gName");
        });
        QTest::newRow("outstanding microbiology") << "mnuOutStand" << Reading([](QWidget& s) {
            return firstCell(s, "g");
        });
        QTest::newRow("bad results of the period") << "mnuBad" << Reading([](QWidget& s) {
            s.findChild<QPushButton*>(QStringLiteral("cmdRecalc"))->click();
            return firstCell(s, "grdBad");
        });
        QTest::newRow("urinalysis work list of the day") << "mnuIQ200Worklist" << Reading([](QWidget& s) {
            s.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
            return firstCell(s, "grdReport");
        });
        QTest::newRow("numbers of a range to print") << "mBatch" << Reading([](QWidget& s) {
            s.findChild<QPushButton*>(QStringLiteral("cmdGet"))->click();
            auto* count = s.findChild<QLabel*>(QStringLiteral("lblNum2Print"));
            // A hidden label can still hold the right words, so its text counts only if it would
            // show with the screen.
            return count->isVisibleTo(&s) ? count->text() : QStringLiteral("(count hidden)");
        });
    }
    void anEmptyListSaysNoneFound()
    {
        QFETCH(QString, item);
        QFETCH(Reading, read);
        // Stays as it is when no dialog runs the action below, which makes the comparison fail.
        QString shown = QStringLiteral("(not opened)");
        // Queued before openScreen, since the comparison follows directly after it; the action
        // writes to this function's locals by reference.
        BoxHook::pushAction([&](QDialog& d) {
            QApplication::processEvents();
            shown = read(d);
            d.reject();
        });
        openScreen(item);
        QCOMPARE(shown, NoneFound());
        // Pins the wording itself: the comparison above would still pass if NoneFound() changed
        // for screen and test alike.
        QCOMPARE(NoneFound(), QStringLiteral("None Found"));
    }
};

} // namespace tst_nonefound

using tst_nonefound::TestNoneFound;
QV_TEST(TestNoneFound)
#include "tst_nonefound.moc"
