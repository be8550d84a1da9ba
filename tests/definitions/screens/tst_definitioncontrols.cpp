// The controls the parameter screens share: the range grid that lists, marks
// and hit-tests a test's bands, and the four flag boxes a limit is typed into.
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "support/TestSupport.h"
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace qv;

// The grids are made without a parent and held in a unique_ptr, so each test frees its own.
// Message boxes are answered by BoxHook: the answer is pushed before the call that shows the box,
// and the texts shown are read back afterwards.
class TestDefinitionControls : public QObject {
    Q_OBJECT

    static AgeBands threeBands() { return {{0, 30}, {31, 365}, {366, 43830}}; }

private slots:
    // BoxHook keeps its boxes and answers between tests, and the tests below compare the whole
    // list of texts shown, so it has to start empty.
    void init() { BoxHook::reset(); }

    void listedBandsAreNumberedFromNought()
    {
        auto g = std::unique_ptr<FlexGrid>(rangeGrid(nullptr, "grdAge", false));
        ClearFGrid(g.get());
        listRangeBands(g.get(), threeBands());
        // One heading row and three bands.
        QCOMPARE(g->rows(), 4);
        // Band i stands in grid row i + 1 below the heading and is numbered from nought, so row 3
        // reads "2".
        for (int i = 0; i < 3; ++i)
            QCOMPARE(g->textMatrix(i + 1, 0), QString::number(i));
        QVERIFY(!g->textMatrix(3, 2).isEmpty());

        // No bands: the grid keeps only its heading and a blank row.
        ClearFGrid(g.get());
        listRangeBands(g.get(), {});
        QVERIFY(g->textMatrix(g->rows() - 1, 0).isEmpty());
    }

    void markingABandClearsTheOneBefore_data()
    {
        QTest::addColumn<bool>("wholeRow");
        QTest::newRow("number cell") << false;
        QTest::newRow("whole row") << true;
    }
    void markingABandClearsTheOneBefore()
    {
        QFETCH(bool, wholeRow);
        auto g = std::unique_ptr<FlexGrid>(rangeGrid(nullptr, "g", true));
        ClearFGrid(g.get());
        listRangeBands(g.get(), threeBands());
        // The vb colours are stored numbers and have to be turned into a QColor before they can be
        // compared with what a cell returns.
        const QColor yellow = colourFromStored(vbYellow);

        paintRangeBand(g.get(), 0, wholeRow);
        // Band 2 is grid row 3. Marking it has to take the mark off band 0, in row 1, without a
        // call to clear it.
        paintRangeBand(g.get(), 2, wholeRow);
        QCOMPARE(g->cellBackColor(3, 0), yellow);
        QCOMPARE(g->cellForeColor(3, 0), colourFromStored(vbBlue));
        // One check for both data rows: column 2 is yellow when the whole row is marked and plain
        // when just the number cell is.
        QCOMPARE(g->cellBackColor(3, 2) == yellow, wholeRow);
        QVERIFY(g->cellBackColor(1, 0) != yellow);
        QVERIFY(g->cellBackColor(1, 2) != yellow);

        // A band the grid does not show leaves every row plain.
        paintRangeBand(g.get(), 3, wholeRow);
        for (int r = 1; r < g->rows(); ++r)
            QVERIFY(g->cellBackColor(r, 0) != yellow);
    }

    void clickOffTheBandsChoosesNone()
    {
        auto g = std::unique_ptr<FlexGrid>(rangeGrid(nullptr, "g", false));
        QCOMPARE(clickedBand(g.get(), 3), -1); // nothing clicked yet: the heading row
    }

    void onlyABandOfTheListCountsAsSelected()
    {
        QVERIFY(bandSelected(0, 1));
        QVERIFY(BoxHook::shown().isEmpty());
        // No band chosen, an index one past the last of three bands, and a list with no bands at
        // all. Each is refused with the same message, which makes the three texts compared below.
        for (const auto& [selected, count] : {std::pair{-1, 3}, {3, 3}, {0, 0}}) {
            BoxHook::push(vbOK);
            QVERIFY(!bandSelected(selected, count));
        }
        QCOMPARE(BoxHook::texts(), QStringList(3, SelectAgeRangeMessage));
    }

    void bandRowFillsEachBoxFromItsOwnColumn()
    {
        // showBandRanges finds the boxes by these member names, so they have to match the ones it
        // uses. page is declared first because the boxes are created as its children, and it
        // deletes them.
        struct Boxes {
            QWidget page;
            QLineEdit* tMaleLow = new QLineEdit(&page);
            QLineEdit* tMaleHigh = new QLineEdit(&page);
            QLineEdit* tFemaleLow = new QLineEdit(&page);
            QLineEdit* tFemaleHigh = new QLineEdit(&page);
            std::array<QLineEdit*, 4> tfr{new QLineEdit(&page), new QLineEdit(&page), new QLineEdit(&page),
                                          new QLineEdit(&page)};
        } s;
        // The values 1 to 8 follow the order of the columns. The flag columns put high before low,
        // unlike the ranges, and the boxes in tfr follow that same order.
        const db::Row r({"MaleLow", "MaleHigh", "FemaleLow", "FemaleHigh", "FlagMaleHigh", "FlagMaleLow",
                         "FlagFemaleHigh", "FlagFemaleLow"},
                        {1, 2, 3, 4, 5, 6, 7, 8});
        showBandRanges(s, r);
        const QList<QLineEdit*> inOrder{s.tMaleLow, s.tMaleHigh, s.tFemaleLow, s.tFemaleHigh,
                                        s.tfr[0],   s.tfr[1],    s.tfr[2],     s.tfr[3]};
        // As the eight values differ, two boxes filled from each other's column would show here.
        for (int i = 0; i < inOrder.size(); ++i)
            QCOMPARE(inOrder[i]->text(), QString::number(i + 1));
    }

    void typedFlagLimits()
    {
        std::array<QLineEdit*, 4> boxes{};
        QWidget page;
        for (auto& b : boxes)
            b = new QLineEdit(&page);
        // Male high, male low, female high, female low.
        boxes[0]->setText("10");
        boxes[1]->setText("1");
        boxes[2]->setText("12");

        boxes[2]->setText("15");
        // Index 2 names the box just typed in, the female high. The result tests false when the
        // text is refused, and otherwise carries the limits.
        auto r = typeFlagLimit(boxes, 2, true);
        QVERIFY(r);
        QCOMPARE(r->femaleHigh, QString("15"));
        QCOMPARE(boxes[0]->text(), QString("15")); // the female high sets the male high
        QCOMPARE(boxes[1]->text(), QString("1"));
        QVERIFY(BoxHook::shown().isEmpty());

        // Text that is no number is refused with a message where numbers are asked for.
        const QString maleHigh = boxes[0]->text();
        // The same text is tried twice, first with numbers asked for and then without.
        boxes[3]->setText("abc");
        BoxHook::push(vbOK);
        QVERIFY(!typeFlagLimit(boxes, 3, true));
        QCOMPARE(BoxHook::texts(), QStringList{WrongInputMessage});
        // A refused text leaves the other boxes as they were.
        QCOMPARE(boxes[0]->text(), maleHigh);

        // Otherwise it is taken as it stands.
        r = typeFlagLimit(boxes, 3, false);
        QVERIFY(r);
        QCOMPARE(r->femaleLow, QString("abc"));
    }
};

QV_TEST(TestDefinitionControls)
#include "tst_definitioncontrols.moc"
