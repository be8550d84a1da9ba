// The end-of-day list and the daily summaries after the user sorts them: the
// sample the user chose stays the highlighted row through every heading click
// and Sort By choice, and each action of the list then takes that sample, not
// the one that now stands where it stood.
#include "../ReviewFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "review/ReviewDoors.h"
#include "review/screens/CoagBgaSummaryScreens.h"
#include "review/screens/EndOfDayScreens.h"
#include "review/screens/HaemSummaryScreens.h"
#include "support/OpenScreen.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace reviewtest;
using qv::review::EodDept;

namespace tst_sortedreviewlists {

// Sample 101 sorts last by name, so most sorts move it.
const QList<QPair<qint64, QString>> Patients{{101, QStringLiteral("ZOE")},
                                             {102, QStringLiteral("ADAM")},
                                             {103, QStringLiteral("MARY")}};

// Results in these tests are stamped 09:00 or 10:00, so opening at 17:00 of the same day puts them
// in the past.
template <class T>
T& openOn(const QDate& day)
{
    return qvtest::openAt<T>(QDateTime(day, QTime(17, 0)));
}

using qvtest::closeIfOpen;

// The search starts below the heading row and compares column 0 as trimmed text. It gives -1 when
// the sample is not listed.
int rowOf(const qv::FlexGrid* g, qint64 sample)
{
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, 0).trimmed() == QString::number(sample))
            return r;
    return -1;
}

// The user picks the sample with the mouse; `block` adds the row below (or
// above) with Shift, as a block is chosen for validation.
void choose(qv::FlexGrid* g, qint64 sample, bool block = false)
{
    // A row above 0 rules out both a missing sample and the heading.
    const int row = rowOf(g, sample);
    QVERIFY(row > 0);
    // The plain click sets the start of the selection and the Shift click extends it by one row.
    // On the last row there is nothing below, so the block grows upwards: a sample in row 3 of 3
    // takes row 2 with it.
    g->clickCell(row, 0);
    if (block)
        g->clickCell(row + 1 < g->rows() ? row + 1 : row - 1, 0, Qt::LeftButton, Qt::ShiftModifier);
}

// The sample is the one row highlighted.
bool onlyChosen(const qv::FlexGrid* g, qint64 sample)
{
    // Equal ends mean a selection of one row, so a block that merely contains the sample does not
    // pass.
    return g->row() == g->rowSel() && g->textMatrix(g->row(), 0).trimmed() == QString::number(sample);
}

// The table name is put into the text because SQL cannot bind it; the sample is bound. MAX counts
// a sample as valid once one of its rows is, and a Valid that is null reads back as an empty
// string.
QString validOf(const QString& table, qint64 sample)
{
    return db::scalar(0, QStringLiteral("SELECT MAX(Valid) FROM %1 WHERE SampleID = ?").arg(table), {sample}).toString();
}

// An invalid QVariant stands for a result nobody has validated yet and is stored as a null
// integer, not as 0.
void addHaem(qint64 sample, const QVariant& valid, bool film)
{
    db::exec(0,
             "INSERT INTO HaemResults (SampleID, RunDateTime, RunDate, Valid, cFilm) VALUES (?, ?, ?, ?, ?)",
             {sample, QDateTime(Day, QTime(9, 0)), QDateTime(Day, QTime(0, 0)),
              valid.isValid() ? valid : QVariant(db::nullInt()), film ? 1 : 0});
}

} // namespace tst_sortedreviewlists

namespace tsr = tst_sortedreviewlists;

// One test body serves all the screens. The data row names the screen and the action, and the body
// fills in a grid, a results table, the ways to sort and a function that performs the action.
class TestSortedReviewLists : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Boxes are recorded and answered from the queue, so no dialog waits for a user.
        qv::BoxHook::setRecording(true);
    }
    void cleanup()
    {
        tsr::closeIfOpen<qv::frmDayEndCommon>();
        tsr::closeIfOpen<qv::frmHaemSummary>();
        tsr::closeIfOpen<qv::frmHaemBSummary>();
        tsr::closeIfOpen<qv::frmCoagSummary>();
        tsr::closeIfOpen<qv::frmBGSummary>();
        // The doors are global and are given lambdas that refer to a local variable of the test,
        // so they must be emptied before the next test can call them.
        qv::review::ReviewDoors::editSample = {};
        qv::review::ReviewDoors::haemHistory = {};
        qv::review::ReviewDoors::viewResults = {};
        qv::Clock::setManual(false);
    }

    void eachActionTakesTheChosenSampleAfterEverySort_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("action");
        QTest::newRow("end of day: Block Validate") << "end of day" << "validate";
        QTest::newRow("haematology summary: Validate") << "haematology" << "validate";
        QTest::newRow("haematology summary: View") << "haematology" << "view";
        QTest::newRow("blood films: Validate") << "films" << "validate";
        QTest::newRow("blood films: Unvalidate") << "films" << "unvalidate";
        QTest::newRow("blood films: Print Unvalidated") << "films" << "print";
        QTest::newRow("blood films: View") << "films" << "view";
        QTest::newRow("coagulation summary: Validate") << "coagulation" << "validate";
        QTest::newRow("coagulation summary: View Results") << "coagulation" << "view";
        QTest::newRow("blood gas summary: Validate") << "blood gas" << "validate";
    }
    void eachActionTakesTheChosenSampleAfterEverySort()
    {
        QFETCH(QString, screen);
        QFETCH(QString, action);
        // Unvalidate needs results that are valid to begin with; the other actions start from
        // results that are not.
        const bool validBefore = action == "unvalidate";
        QString viewed;
        // Whichever door the action opens leaves its argument in viewed. The history door is
        // handed the patient's name and the other two the sample number.
        qv::review::ReviewDoors::editSample = [&](const QString& id) { viewed = id; };
        qv::review::ReviewDoors::haemHistory = [&](const QString& name, const QString&) { viewed = name; };
        qv::review::ReviewDoors::viewResults = [&](const QString&, const QString&, const QString& id) { viewed = id; };
        for (const auto& [sample, name] : tsr::Patients) {
            // Name, ward and doctor share a first letter, so they sort alike, with 101 last.
            // Sample number and chart put 101 first, so changing between the two kinds of order
            // moves it.
            addPatient(sample, name, QStringLiteral("Ward ") + name.left(1), QStringLiteral("DR ") + name.left(1));
            db::exec(0, "UPDATE Demographics SET RunDate = ?, Chart = ? WHERE SampleID = ?",
                     {QDateTime(Day, QTime(0, 0)), QStringLiteral("C%1").arg(sample), sample});
        }

        qv::FlexGrid* g = nullptr;
        QString table;
        QList<QRadioButton*> sortBy;
        bool headingsSort = false;
        std::function<void()> act;
        if (screen == "end of day") {
            // The result is the sample number itself, so the three rows also differ in the result
            // column.
            addTest(EodDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Na"));
            for (const auto& p : tsr::Patients)
                addResult(EodDept::Biochemistry, p.first, QStringLiteral("NA"), QString::number(p.first),
                          QDateTime(Day, QTime(9, 0)));
            auto& f = tsr::openOn<qv::frmDayEndCommon>(Day);
            g = f.g;
            table = QStringLiteral("BioResults");
            headingsSort = true;
            act = [&f] { f.bBlockValidate->click(); };
        } else if (screen == "haematology" || screen == "films") {
            const bool films = screen == "films";
            for (const auto& p : tsr::Patients)
                tsr::addHaem(p.first, validBefore ? QVariant(1) : QVariant(), films);
            qv::HaemSummaryScreen* f = nullptr;
            if (films) {
                auto& b = tsr::openOn<qv::frmHaemBSummary>(Day);
                // Clicked ahead of the FillG below, so that the list is filled under this choice.
                if (action == "print")
                    b.v[3]->click();
                f = &b;
                act = [&b, action] {
                    if (action == "validate" || action == "unvalidate") {
                        // Unvalidating wants a typed answer too, queued ahead of the two Yes
                        // answers. Answers are queued inside the action and not earlier, so the
                        // sorting before it cannot use them up.
                        if (action == "unvalidate")
                            qv::BoxHook::push("secret");
                        qv::BoxHook::push(qv::vbYes);
                        qv::BoxHook::push(qv::vbYes);
                        (action == "validate" ? static_cast<QPushButton*>(b.bValidate) : b.cmdUnValidate)->click();
                    } else if (action == "print") {
                        b.cmdPrintUn->click();
                    } else {
                        b.bview->click();
                    }
                };
            } else {
                auto& h = tsr::openOn<qv::frmHaemSummary>(Day);
                f = &h;
                act = [&h, action] {
                    qv::BoxHook::push(qv::vbYes);
                    qv::BoxHook::push(qv::vbYes);
                    (action == "validate" ? h.bValidate : h.bview)->click();
                };
            }
            // Both haematology screens are filled through their common base, after the rows and
            // options are in place.
            f->FillG();
            g = f->g;
            table = QStringLiteral("HaemResults");
            // Of these two screens only the blood films list is sorted by its headings; both have
            // Sort By choices.
            headingsSort = films;
            for (QRadioButton* o : f->oSort)
                sortBy << o;
        } else if (screen == "coagulation") {
            // The test is defined before its results are added, so that INR is a known code when
            // the summary is filled.
            db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP) VALUES ('INR', 'INR', 's', 2)");
            for (const auto& p : tsr::Patients)
                db::exec(0,
                         "INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime, Valid) "
                         "VALUES (?, 'INR', '1', 's', ?, ?, 0)",
                         {p.first, QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(9, 0))});
            auto& f = tsr::openOn<qv::frmCoagSummary>(Day);
            f.FillG();
            g = f.g;
            table = QStringLiteral("CoagResults");
            for (QRadioButton* o : f.oSort)
                sortBy << o;
            act = [&f, action] {
                qv::BoxHook::push(qv::vbYes);
                qv::BoxHook::push(qv::vbYes);
                f.tbButtons[action == "validate" ? 0 : 2]->click();
            };
        } else {
            for (const auto& p : tsr::Patients)
                db::exec(0, "INSERT INTO BgaResults (SampleID, Code, Result, RunDate, RunTime, Valid) "
                            "VALUES (?, 'PH', '7.41', ?, ?, 0)",
                         {p.first, QDateTime(Day, QTime(0, 0)), QDateTime(Day, QTime(10, 0))});
            auto& f = tsr::openOn<qv::frmBGSummary>(Day);
            f.FillG();
            g = f.grdBga;
            table = QStringLiteral("BgaResults");
            for (QRadioButton* o : f.oSort)
                sortBy << o;
            // One Yes is queued here, against two on the haematology and coagulation screens.
            act = [&f] {
                qv::BoxHook::push(qv::vbYes);
                f.cmdValidate->click();
            };
        }
        // The heading and the three samples. A short list would make the checks below mean little.
        QCOMPARE(g->rows(), 4);

        // Every heading and every Sort By choice keeps the chosen sample highlighted.
        if (headingsSort)
            for (int c = 0; c < g->cols(); ++c) {
                // Hidden columns cannot be clicked by a user, and columns without a heading are
                // not sorted on.
                if (g->colWidth(c) == 0 || g->textMatrix(0, c).trimmed().isEmpty())
                    continue;
                // The sample is chosen anew before each sort, so every heading is tried from a
                // single highlighted row.
                tsr::choose(g, 101);
                g->clickCell(0, c);
                QVERIFY2(tsr::onlyChosen(g, 101), qPrintable(QStringLiteral("after sorting by ") + g->textMatrix(0, c)));
            }
        for (QRadioButton* o : sortBy) {
            tsr::choose(g, 101);
            o->click();
            QVERIFY2(tsr::onlyChosen(g, 101), qPrintable(QStringLiteral("after sorting by ") + o->text()));
        }

        // Then the sample is chosen, moved by a sort, and the action taken.
        if (!sortBy.isEmpty())
            sortBy[0]->click();
        // Only the end-of-day list acts on a block. The neighbour is selected as well, and the
        // sort has to bring the selection back to 101 alone, or validation would take the
        // neighbour too.
        const bool block = screen == "end of day";
        tsr::choose(g, 101, block);
        const int before = g->row();
        if (sortBy.isEmpty()) {
            // The first click may leave 101 where it was if the list already had that order. A
            // second click on the same heading is made only in that case.
            for (int k = 0; k < 2 && tsr::rowOf(g, 101) == before; ++k)
                g->clickCell(0, 1);
        } else {
            // Choice 0 was clicked before the sample was picked, so choice 1 is a real change of
            // order.
            sortBy[1]->click();
        }
        // Without this move an action that went by the old row position would pass unnoticed. A
        // sample missing from the list would get past this check but not the next.
        QVERIFY(tsr::rowOf(g, 101) != before);
        QVERIFY(tsr::onlyChosen(g, 101));
        act();

        if (action == "view") {
            // The haematology summary opens the history by name, so ZOE stands for sample 101
            // there.
            QCOMPARE(viewed, screen == "haematology" ? QStringLiteral("ZOE") : QStringLiteral("101"));
        } else if (action == "print") {
            // Exactly one print request, so a neighbour queued along with 101 would fail.
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 1);
            QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), 101);
        } else {
            const QString done = validBefore ? QStringLiteral("0") : QStringLiteral("1");
            QCOMPARE(tsr::validOf(table, 101), done);
            // The others are only required to differ from the finished state, because their
            // untouched value varies: 0 in coagulation and blood gas, null and so an empty string
            // in haematology.
            for (qint64 other : {102, 103})
                QVERIFY2(tsr::validOf(table, other) != done, qPrintable(QString::number(other)));
        }
    }
};

QV_TEST(TestSortedReviewLists)
#include "tst_sortedreviewlists.moc"
