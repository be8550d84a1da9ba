// The outstanding-work lists after the user sorts them: the sample last
// chosen stays the highlighted row through every heading, and a click on the
// highlighted row opens that sample.
#include "../OutstandingFixture.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "statistics/screens/OutstandingSideScreens.h"
#include "statistics/screens/frmDaily.h"
#include "statistics/screens/frmNotValidatedPrinted.h"
#include "statistics/screens/frmUnfinished.h"
#include "support/OpenScreen.h"
#include "support/TestSupport.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace outstandingtest;

namespace tst_sortedoutstandinglists {

// Lets cleanup name every screen of this file whichever one the data row opened.
template <class T>
void closeIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Finds a sample by the number in the first column, below the heading and without regard to
// padding. The result is -1 if it is not listed. The test passes the result straight to clickCell,
// so the sample must be in the grid.
int rowOf(const qv::FlexGrid* g, const QString& number)
{
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, 0).trimmed() == number)
            return r;
    return -1;
}

} // namespace tst_sortedoutstandinglists

namespace tso = tst_sortedoutstandinglists;

// One test runs over three screens. Its data row picks the screen, a branch fills the database and
// opens it, and the loop that follows works on the grid alone, whichever screen it belongs to.
class TestSortedOutstandingLists : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qvtest::logOnTester();
        qv::BoxHook::setRecording(true);
        // The results and requests added below use the code NA.
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), QStringLiteral("Sodium"));
    }
    void cleanup()
    {
        tso::closeIfLoaded<qv::frmNotValidatedPrinted>();
        tso::closeIfLoaded<qv::frmDaily>();
        tso::closeIfLoaded<qv::frmUnfinished>();
        // These callbacks capture a local variable of the test by reference. They have to be
        // dropped here, before another test can set them off after that variable is gone.
        qv::OutstandingSideScreens::editAll = nullptr;
        qv::OutstandingSideScreens::editMicro = nullptr;
        // One data row sets the offset. Without the reset the next test would start with it.
        qv::MICROOFFSET.reset();
    }

    // The text in the column chooses the branch in the test. "daily" is the one taken by the last
    // else.
    void theChosenSampleStaysHighlightedThroughEverySort_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("unvalidated and unprinted samples") << "unvalidated";
        QTest::newRow("unfinished microbiology samples") << "unfinished";
        QTest::newRow("daily work list") << "daily";
    }
    void theChosenSampleStaysHighlightedThroughEverySort()
    {
        QFETCH(QString, list);
        const QDate today = QDate::currentDate();
        // 7 sorts after 30 and 5 by number, and its name and ward come first.
        const QList<std::tuple<qint64, QString, QString>> samples{
            {5, QStringLiteral("Mary Middle"), QStringLiteral("Ward 2")},
            {7, QStringLiteral("Adam First"), QStringLiteral("Ward 1")},
            {30, QStringLiteral("Zoe Last"), QStringLiteral("Ward 3")}};
        // Both callbacks write here what the screen asks to open, and no editing screen is needed.
        QString opened;
        qv::OutstandingSideScreens::editAll = [&](const QString& s) { opened = s; };
        // The microbiology callback gets the number without the offset: 500007 in the database is
        // expected here as 7.
        qv::OutstandingSideScreens::editMicro = [&](qint64 typed) { opened = QString::number(typed); };
        qv::FlexGrid* g = nullptr;
        int chooseColumn = 1; // a column whose click does not open the sample
        if (list == "unvalidated") {
            for (const auto& [id, name, ward] : samples) {
                patient(id, on(today, 9), name, ward);
                result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), on(today, 9), 0, 0);
            }
            auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
            // This list is filled by its button. The unfinished list is read straight after
            // opening.
            f.cmdRefresh->click();
            g = f.g;
        } else if (list == "unfinished") {
            // Set before the samples are added and the screen opens. The samples are stored as
            // 500005, 500007 and 500030, and the grid shows them as 5, 7 and 30.
            qv::MICROOFFSET.setAll(500000);
            for (const auto& [id, name, ward] : samples) {
                // Gives the samples different days: 5 % 3 = 2 days ago, 7 % 3 = 1 day ago and 30 %
                // 3 = 0, today. A sort by date therefore has something to order.
                patient(500000 + id, on(today.addDays(-int(id % 3)), 9), name, ward);
                section(500000 + id, QStringLiteral("U"), 0);
            }
            auto& f = qvtest::openScreen<qv::frmUnfinished>();
            g = f.g;
            chooseColumn = -1; // a click opens the sample: it is chosen with the arrow keys
        } else {
            for (const auto& [id, name, ward] : samples) {
                patient(id, on(today, 9), name, ward);
                request(QStringLiteral("BioRequests"), id, QStringLiteral("NA"), 0);
            }
            auto& f = qvtest::openScreen<qv::frmDaily>();
            f.optBio->click();
            g = f.g;
        }
        // The heading and the three samples. The loop below would prove little on a shorter list.
        QCOMPARE(g->rows(), 4);

        for (int c = 0; c < g->cols(); ++c) {
            // A column of no width or without a heading offers the user nothing to click.
            if (g->colWidth(c) == 0 || g->textMatrix(0, c).trimmed().isEmpty())
                continue;
            // Two clicks on the same heading cover both directions of the sort. Sample 7 is chosen
            // afresh before each.
            for (int turn = 0; turn < 2; ++turn) {
                if (chooseColumn >= 0) {
                    g->clickCell(tso::rowOf(g, "7"), chooseColumn);
                } else {
                    // The grid needs the focus for the arrow keys to be handled by it.
                    g->setFocus();
                    auto onSeven = [g] { return g->textMatrix(g->row(), 0).trimmed() == QStringLiteral("7"); };
                    // Goes up until sample 7 or the first row is reached, then down until sample 7
                    // or the last row. This finds it from any starting row, and the row limits end
                    // the loops if it is missing.
                    while (!onSeven() && g->row() > 1)
                        QTest::keyClick(g, Qt::Key_Up);
                    while (!onSeven() && g->row() + 1 < g->rows())
                        QTest::keyClick(g, Qt::Key_Down);
                }
                g->clickCell(0, c);
                const QString why = QStringLiteral("after sorting by ") + g->textMatrix(0, c);
                // The current row and the end of the selection must agree, so that a single row is
                // highlighted and not a range.
                QVERIFY2(g->row() == g->rowSel(), qPrintable(why));
                QVERIFY2(g->textMatrix(g->row(), 0).trimmed() == QStringLiteral("7"), qPrintable(why));
            }
        }
        if (list == "daily")
            return; // its list opens nothing
        // Forgets what earlier clicks may have opened, so the value compared comes from the click
        // below.
        opened.clear();
        // Uses the grid's own current row, not rowOf, because the point is that the highlighted
        // row is the one that opens.
        g->clickCell(g->row(), 0);
        QCOMPARE(opened, QStringLiteral("7"));
    }
};

QV_TEST(TestSortedOutstandingLists)
#include "tst_sortedoutstandinglists.moc"
