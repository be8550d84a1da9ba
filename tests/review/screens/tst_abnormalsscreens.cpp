// The abnormal-result lists as a scientist uses them: a test, a period and a
// range, the marks and counts, the view of abnormals only, prints and reports.
#include "AbnormalsFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/DefIndex.h"
#include "frame/core/ExampleData.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "review/screens/AbnormalsScreens.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace reviewtest;
using namespace qv::review;

namespace tst_abnormalsscreens {

// With the clock held at this day, the screens' default period of one month runs from 20 February
// to 20 March 2024, the dates the print test looks for.
const QDate Today(2024, 3, 20);

// The clock is set before the screen opens, because the screen takes its default dates from it
// while opening.
template <class T>
T& openToday()
{
    qv::Clock::setManual(true);
    qv::Clock::setNow(QDateTime(Today, QTime(10, 0)));
    return qvtest::openScreen<T>();
}

using qvtest::closeIfOpen;

// The user picks the test from the list.
void pick(qv::AbnormalsScreen& f, const QString& name)
{
    // findText gives -1 for a name not in the list. The check then leaves only this helper, so the
    // calling test runs on with nothing picked and is still reported as failed.
    const int i = f.lAnalyte->findText(name);
    QVERIFY2(i >= 0, qPrintable(name));
    f.lAnalyte->setCurrentIndex(i);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit f.lAnalyte->activated(i);
}

// Starts at row 1, as row 0 holds the headings. The first entry of the list is therefore grid row
// 1.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Sodium, one decimal, normal 2 to 100 for both sexes, results run today in
// this order.
void sodium(AbnDept dept, const QStringList& results)
{
    addAbnTest(dept, QStringLiteral("NA"), QStringLiteral("Sodium"), 1, 0, 2, 100, 10);
    qint64 id = 101;
    for (const QString& r : results) {
        // Each result runs a minute after the one before: sample 101 at 08:01, 102 at 08:02.
        // Distinct times give the list a definite order to be checked against.
        addAbnResult(dept, id, QStringLiteral("NA"), r, QDateTime(Today, QTime(8, 0)).addSecs(60 * (id - 100)));
        ++id;
    }
}

// Written out as a stored number instead of being read from the screen, so a changed colour there
// fails the tests.
QColor overColour()
{
    return qv::StoredColour::fromValue(qint32(8421631)).toQColor();
}

// The counterpart for results under the range. A result within the range, or one that is only
// text, has no back colour at all, which the tests see as an invalid QColor.
QColor underColour()
{
    return qv::StoredColour::fromValue(qint32(16777088)).toQColor();
}

// Counts immunology reports waiting in the print queue. Rows of another department are left out,
// so a test that must exclude those counts the whole table as well.
int queued()
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE Department = 'I'")).toInt();
}

// Both screens are driven through their visible controls and checked by grid, labels, message
// boxes, print and queue. Qt Test calls init and cleanup around each test, and around each row of
// a data-driven one, so no test may rely on rows or screens left by another.
class TestAbnormalsScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }
    // Runs after a failed test too, and closes whichever of the two screens is open, so that the
    // next test opens its own with fresh dates, range and list.
    void cleanup()
    {
        closeIfOpen<qv::frmAbnormals>();
        closeIfOpen<qv::frmImmAbnormals>();
    }

    // The two screens share the base AbnormalsScreen but differ in title, object names and button
    // texts. Those names are checked as literal strings, so renaming a control in one screen shows
    // up here.
    void theTwinsCarryTheirOwnNames()
    {
        auto& bio = openToday<qv::frmAbnormals>();
        QCOMPARE(bio.windowTitle(), QStringLiteral("Quorvane - Biochemistry Abnormals"));
        QCOMPARE(bio.grdAbn->objectName(), QStringLiteral("grdAbn"));
        QVERIFY(bio.findChild<QPushButton*>(QStringLiteral("cmdSort_5")));
        QCOMPARE(bio.cmdRecalc->text(), QStringLiteral("Recalculate"));
        auto& imm = openToday<qv::frmImmAbnormals>();
        QCOMPARE(imm.g->objectName(), QStringLiteral("g"));
        QVERIFY(imm.findChild<QPushButton*>(QStringLiteral("b_5")));
        QCOMPARE(imm.bRecalc->text(), QStringLiteral("Start"));
        QCOMPARE(imm.calFrom->date(), Today.addMonths(-1));
        QCOMPARE(imm.calTo->date(), Today);
    }

    // Both limits belong to the normal range: with 2 to 100, the results 100 and 2 stay unmarked.
    // Only >500 counts as over and 1.5 as under, so grid rows 2 and 5 are coloured and the other
    // four are not.
    void theMaleRangeMarksAndCountsTheList()
    {
        sodium(AbnDept::Biochemistry, {"50", ">500", "100", "2", "1.5", "Haemolysed"});
        auto& f = openToday<qv::frmAbnormals>();
        pick(f, QStringLiteral("Sodium"));
        f.rangeButtons[0]->click();
        QCOMPARE(f.tLow->text(), QStringLiteral("2"));
        QCOMPARE(f.tHigh->text(), QStringLiteral("100"));
        QCOMPARE(column(f.grdAbn, 2), (QStringList{"50.0", ">500", "100.0", "2.0", "1.5", "Haemolysed"}));
        QCOMPARE(column(f.grdAbn, 1), (QStringList{"101", "102", "103", "104", "105", "106"}));
        QCOMPARE(f.grdAbn->textMatrix(1, 0), QStringLiteral("20/03/2024"));
        QCOMPARE(f.lOver->text(), QStringLiteral("1"));
        QCOMPARE(f.lUnder->text(), QStringLiteral("1"));
        QCOMPARE(f.grdAbn->cellBackColor(2, 2), overColour());
        QCOMPARE(f.grdAbn->cellBackColor(5, 2), underColour());
        for (int r : {1, 3, 4, 6})
            QVERIFY2(!f.grdAbn->cellBackColor(r, 2).isValid(), qPrintable(QString::number(r)));
    }

    // Here the filter removes every result. The typed limits equal the test's own 2 to 100, so 50
    // and 60 are normal whichever of the two is in force.
    void onlyAbnormalsOfAnAllNormalPeriodLeavesAnEmptyList()
    {
        sodium(AbnDept::Biochemistry, {"50", "60"});
        auto& f = openToday<qv::frmAbnormals>();
        f.tLow->setText(QStringLiteral("2"));
        f.tHigh->setText(QStringLiteral("100"));
        pick(f, QStringLiteral("Sodium"));
        f.o[1]->click();
        // Fills the list again while the filter is on, so the filter has to hold for a new fill as
        // well as for rows already listed.
        f.cmdRecalc->click();
        QVERIFY(f.listIsEmpty());
        QCOMPARE(f.lOver->text(), QStringLiteral("0"));
        QCOMPARE(f.lUnder->text(), QStringLiteral("0"));
        QVERIFY(f.grdAbn->isVisible());
    }

    // The first and the last row both have to go, which catches a removal loop that skips an end.
    // Haemolysed goes too, since a text is neither over nor under.
    void onlyAbnormalsRemovesTheNormalRowsTheFirstIncluded()
    {
        sodium(AbnDept::Biochemistry, {"50", ">500", "60", "1.5", "Haemolysed"});
        auto& f = openToday<qv::frmAbnormals>();
        f.tLow->setText(QStringLiteral("2"));
        f.tHigh->setText(QStringLiteral("100"));
        pick(f, QStringLiteral("Sodium"));
        // Five results and the heading row.
        QCOMPARE(f.grdAbn->rows(), 6);
        f.o[1]->click();
        QCOMPARE(column(f.grdAbn, 1), (QStringList{"102", "104"}));
        QCOMPARE(f.lOver->text(), QStringLiteral("1"));
        QCOMPARE(f.lUnder->text(), QStringLiteral("1"));
        // "All" lists them again.
        f.o[0]->click();
        QCOMPARE(f.grdAbn->rows(), 6);
    }

    // The limits are 10 to 30 for men and 8 to 28 for women, so the single result 29 is over for
    // women only. That makes the count show which range is in force.
    void theFemaleButtonTakesTheFemaleLimitsUntilReleased()
    {
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("FE"), QStringLiteral("Iron"), 0, 0, 10, 30, 5);
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET FemaleLow = 8, FemaleHigh = 28"));
        addAbnResult(AbnDept::Biochemistry, 101, QStringLiteral("FE"), QStringLiteral("29"), QDateTime(Today, QTime(8, 0)));
        auto& f = openToday<qv::frmAbnormals>();
        pick(f, QStringLiteral("Iron"));
        QCOMPARE(f.l[3]->text(), QStringLiteral("8"));
        QCOMPARE(f.l[2]->text(), QStringLiteral("28"));
        // The range for both sexes takes the lower low and the higher high: 8 from 10 and 8, 30
        // from 30 and 28.
        QCOMPARE(f.l[4]->text(), QStringLiteral("30"));
        QCOMPARE(f.l[5]->text(), QStringLiteral("8"));
        QCOMPARE(f.l[11]->text(), QStringLiteral("5"));
        f.rangeButtons[1]->click();
        QCOMPARE(f.tLow->text(), QStringLiteral("8"));
        QCOMPARE(f.tHigh->text(), QStringLiteral("28"));
        // While a range button is down the limits come from the test, so the boxes cannot be typed
        // in.
        QVERIFY(!f.tLow->isEnabled());
        QVERIFY(!f.tHigh->isEnabled());
        QCOMPARE(f.lOver->text(), QStringLiteral("1"));

        // Another range released the first: one range is in force at a time.
        f.rangeButtons[2]->click();
        QVERIFY(!f.rangeButtons[1]->isChecked());
        QCOMPARE(f.tLow->text(), QStringLiteral("8"));
        QCOMPARE(f.tHigh->text(), QStringLiteral("30"));
        QCOMPARE(f.lOver->text(), QStringLiteral("0"));

        // Added behind the screen's back: if releasing the button filled the list again, this
        // result would appear as a third grid row.
        addAbnResult(AbnDept::Biochemistry, 102, QStringLiteral("FE"), QStringLiteral("50"), QDateTime(Today, QTime(9, 0)));
        // A click on the button that is down releases it. The limits stay in the boxes, and the
        // low one is selected, ready to be typed over.
        f.rangeButtons[2]->click();
        QVERIFY(!f.rangeButtons[2]->isChecked());
        QVERIFY(f.tLow->isEnabled());
        QVERIFY(f.tHigh->isEnabled());
        QCOMPARE(f.tLow->selectedText(), QStringLiteral("8"));
        QCOMPARE(f.grdAbn->rows(), 2); // not refilled
    }

    // A range button takes the limits of the test chosen, which the range
    // labels only show: labels painted over change nothing.
    void aRangeButtonTakesTheTestsLimitsNotTheLabels()
    {
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("FE"), QStringLiteral("Iron"), 0, 0, 10, 30, 5);
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET FemaleLow = 8, FemaleHigh = 28"));
        addAbnResult(AbnDept::Biochemistry, 101, QStringLiteral("FE"), QStringLiteral("29"), QDateTime(Today, QTime(8, 0)));
        auto& f = openToday<qv::frmAbnormals>();
        pick(f, QStringLiteral("Iron"));
        // If the button read these labels, the low limit would come out empty and 29 would not be
        // over 50. The checks below would then fail.
        f.l[2]->setText(QStringLiteral("50"));
        f.l[3]->clear();
        f.rangeButtons[1]->click();
        QCOMPARE(f.tLow->text(), QStringLiteral("8"));
        QCOMPARE(f.tHigh->text(), QStringLiteral("28"));
        QCOMPARE(f.lOver->text(), QStringLiteral("1"));
    }

    void choosingATestWithNoButtonDownKeepsTheTypedRange()
    {
        sodium(AbnDept::Immunology, {"50"});
        auto& f = openToday<qv::frmImmAbnormals>();
        f.rangeButtons[qv::AbnormalsScreen::BothNormal]->click(); // released: the user's own range
        QVERIFY(f.tLow->isEnabled());
        f.tLow->setText(QStringLiteral("60"));
        f.tHigh->setText(QStringLiteral("70"));
        // The typed limits must survive the choice: 50 is under 60 and counts as one under. With
        // the test's own limits of 2 to 100 it would count as none.
        pick(f, QStringLiteral("Sodium"));
        QCOMPARE(f.tLow->text(), QStringLiteral("60"));
        QCOMPARE(f.lUnder->text(), QStringLiteral("1"));
    }

    // The range judges the stored result, not the cell the decimals leave.
    void aResultIsJudgedByItsStoredNumber_data()
    {
        // The limits are 1 to 100 in each row. The shown text and the verdict are given apart
        // because they can disagree: 0.96 is shown as 1.0, which equals the low limit, yet it
        // counts as under.
        QTest::addColumn<int>("dp");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("over");
        QTest::addColumn<int>("under");
        QTest::newRow("0 at no decimals is an empty cell, under") << 0 << "0" << "" << 0 << 1;
        QTest::newRow("0.4 at no decimals is an empty cell, under 1") << 0 << "0.4" << "" << 0 << 1;
        QTest::newRow("0.96 shown as 1.0 is still under 1") << 1 << "0.96" << "1.0" << 0 << 1;
        QTest::newRow("100.4 at no decimals shown 100 is over") << 0 << "100.4" << "100" << 1 << 0;
        QTest::newRow("a text result counts neither") << 0 << "Haemolysed" << "Haemolysed" << 0 << 0;
        QTest::newRow("above the measuring range is over") << 0 << ">500" << ">500" << 1 << 0;
    }
    void aResultIsJudgedByItsStoredNumber()
    {
        QFETCH(int, dp);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, over);
        QFETCH(int, under);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("ALB"), QStringLiteral("Albumin"), dp, 0, 1, 100, 0);
        addAbnResult(AbnDept::Biochemistry, 101, QStringLiteral("ALB"), stored, QDateTime(Today, QTime(8, 0)));
        auto& f = openToday<qv::frmAbnormals>();
        pick(f, QStringLiteral("Albumin"));
        // Row 1 is the only result. Its cell is checked before the counts, so a failure tells a
        // formatting error from a judging error.
        QCOMPARE(f.grdAbn->textMatrix(1, 2), shown);
        QCOMPARE(f.lOver->text(), QString::number(over));
        QCOMPARE(f.lUnder->text(), QString::number(under));
        // "Only Abnormals" keeps what was counted.
        f.o[1]->click();
        // The filter has to use the same verdict as the counts: the list is empty exactly when the
        // result is neither over nor under, as with Haemolysed.
        QCOMPARE(f.listIsEmpty(), over + under == 0);
    }

    // A result is judged against the range its patient's result is flagged
    // against in the entry screen: frozen, else the age band and sex; the
    // row shows which range that is.
    void eachResultIsJudgedAgainstItsPatientsRange_data()
    {
        QTest::addColumn<QDate>("dob"); // none: the sample has no patient details
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("frozen"); // frozen at 3.0-5.0, flag 2.5-6.0
        QTest::addColumn<int>("button");  // the range button 0 to 5; -1: the range typed
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("over");
        QTest::addColumn<int>("under");
        // On the held day the adult is 68 years old and the newborn 10 days, which puts them in
        // the age bands 29 to 43830 and 0 to 28 days.
        const QDate adult(1956, 1, 10), newborn = Today.addDays(-10);
        QTest::newRow("K 5.9 of a 68-year-old is over the adult range")
            << adult << "M" << false << 2 << "5.9" << "3.5-5.3" << 1 << 0;
        QTest::newRow("K 5.9 of a newborn is within the newborn range")
            << newborn << "M" << false << 2 << "5.9" << "3.4-6" << 0 << 0;
        // 3.55 lies between the two low limits, 3.5 for men and 3.6 for women, so it is under only
        // if the patient's sex is used.
        QTest::newRow("a woman takes the female limits of her band")
            << adult << "F" << false << 2 << "3.55" << "3.6-5.1" << 0 << 1;
        // 5.2 is within the definition's 3.5 to 5.3 and over the frozen high of 5, so the count
        // shows which of the two was used.
        QTest::newRow("a frozen range stands, whatever the definition says")
            << adult << "M" << true << 2 << "5.2" << "3-5" << 1 << 0;
        QTest::newRow("the flag buttons take the patient's flag range")
            << adult << "M" << false << 5 << "5.9" << "3-6.5" << 0 << 0;
        // With neither age nor sex, the limits for both sexes apply: the low is the lesser of 3.5
        // and 3.6, the high the greater of 5.3 and 5.1.
        QTest::newRow("a patient not known takes the labels of the adult band")
            << QDate() << "" << false << 2 << "5.9" << "3.5-5.3" << 1 << 0;
        QTest::newRow("a typed range judges every result")
            << adult << "M" << false << -1 << "5.9" << "2-10" << 0 << 0;
    }
    void eachResultIsJudgedAgainstItsPatientsRange()
    {
        QFETCH(QDate, dob);
        QFETCH(QString, sex);
        QFETCH(bool, frozen);
        QFETCH(int, button);
        QFETCH(QString, result);
        QFETCH(QString, range);
        QFETCH(int, over);
        QFETCH(int, under);
        // Writes one definition row for one age band. The normal limits differ by sex, while the
        // flag limits are passed twice and so are the same for men and women.
        const auto band = [](int from, int to, double low, double high, double femaleLow, double femaleHigh,
                             double flagLow, double flagHigh) {
            db::exec(0,
                     QStringLiteral("INSERT INTO BioTestDefinitions (Code, ShortName, LongName, DP, InUse, SampleType, "
                                    "Category, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, FemaleHigh, "
                                    "FlagMaleLow, FlagMaleHigh, FlagFemaleLow, FlagFemaleHigh) "
                                    "VALUES ('K', 'K', 'Potassium', 2, 1, 'S', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {from, to, low, high, femaleLow, femaleHigh, flagLow, flagHigh, flagLow, flagHigh});
        };
        band(0, 28, 3.4, 6.0, 3.4, 6.0, 3.0, 7.0);
        // Starts at day 29, right after the first band ends at 28, so a patient's age in days
        // falls in one band only.
        band(29, 43830, 3.5, 5.3, 3.6, 5.1, 3.0, 6.5);
        // Stays 0 for a result that has no frozen range.
        qint64 defIndex = 0;
        if (frozen) {
            qv::FrozenRanges r;
            r.NormalLow = 3.0;
            r.NormalHigh = 5.0;
            r.FlagLow = 2.5;
            r.FlagHigh = 6.0;
            // The result row points to its frozen range by this index, so the range has to be
            // stored before the result is inserted.
            defIndex = qv::FindOrAddDefIndex(QStringLiteral("Bio"), r);
        }
        db::exec(0,
                 QStringLiteral("INSERT INTO BioResults (SampleID, Code, Result, SampleType, RunDate, RunTime, DefIndex) "
                                "VALUES (101, 'K', ?, 'S', ?, ?, ?)"),
                 {result, Today.startOfDay(), QDateTime(Today, QTime(8, 0)), defIndex});
        // Without a birth date no Demographics row is written, which makes the patient unknown to
        // the screen.
        if (dob.isValid())
            db::exec(0,
                     QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, Sex, RunDate) "
                                    "VALUES (101, 'PATIENT', ?, ?, ?)"),
                     {dob.startOfDay(), sex, Today.startOfDay()});
        auto& f = openToday<qv::frmAbnormals>();
        if (button < 0) {
            // The button for both sexes is down when the screen opens, so one click releases it.
            // This has to come before the pick, which would otherwise replace the typed 2 and 10
            // by the test's limits.
            f.rangeButtons[qv::AbnormalsScreen::BothNormal]->click(); // released: typed
            f.tLow->setText(QStringLiteral("2"));
            f.tHigh->setText(QStringLiteral("10"));
            pick(f, QStringLiteral("Potassium"));
        } else {
            pick(f, QStringLiteral("Potassium"));
            // Clicking a button that is already down would release it and unlock the typed range,
            // so it is clicked only when it is up.
            if (!f.rangeButtons[button]->isChecked())
                f.rangeButtons[button]->click();
        }
        QCOMPARE(f.grdAbn->textMatrix(0, 3).trimmed(), QStringLiteral("Range"));
        QCOMPARE(f.grdAbn->textMatrix(1, 3), range);
        QCOMPARE(f.lOver->text(), QString::number(over));
        QCOMPARE(f.lUnder->text(), QString::number(under));
    }

    // The example site's potassium (4.6, 5.1 and 5.9 in the month): each
    // result is marked against the range its row shows, and the 5.9 of a
    // 68-year-old, flagged high by the entry screen, is over the adult range.
    void theFirstFillAgreesWithTheRangeShown()
    {
        qvtest::clean();
        qv::loadExampleData(db::Cnxn(0));
        qv::loadExampleSamples(db::Cnxn(0));
        // The period offered on opening comes from the clock, which openToday holds at a fixed
        // day. Here the screen has to open on the real day.
        qv::Clock::setManual(false);
        auto& f = qvtest::openScreen<qv::frmAbnormals>();
        QVERIFY(f.rangeButtons[qv::AbnormalsScreen::BothNormal]->isChecked());
        pick(f, QStringLiteral("Potassium"));
        // Labels 5 and 4 show the low and high limits for both sexes. The boxes must hold the
        // same, and must not be empty, since two blanks would also compare equal.
        QCOMPARE(f.tLow->text(), f.l[5]->text());
        QCOMPARE(f.tHigh->text(), f.l[4]->text());
        QVERIFY(!f.tLow->text().isEmpty());
        QVERIFY(!f.listIsEmpty());
        int over = 0, under = 0;
        bool adultOver = false;
        for (int r = 1; r < f.grdAbn->rows(); ++r) {
            // A range such as 3.5-5.3 splits into two limits. The size check stops the test before
            // the indexing below if a row shows no range, or a negative limit whose minus sign
            // splits it further.
            const QStringList limits = f.grdAbn->textMatrix(r, 3).split('-');
            QCOMPARE(limits.size(), 2);
            const double low = limits[0].toDouble(), high = limits[1].toDouble();
            const double v = f.grdAbn->textMatrix(r, 2).toDouble();
            // Works out the verdict again from what the row itself shows. A value equal to a limit
            // is within the range and must have no colour.
            const QColor want = v > high ? overColour() : v < low ? underColour() : QColor();
            over += v > high;
            under += v < low;
            adultOver = adultOver || (f.grdAbn->textMatrix(r, 2) == QLatin1String("5.9") && v > high);
            QCOMPARE(f.grdAbn->cellBackColor(r, 2), want);
        }
        QCOMPARE(f.lOver->text(), QString::number(over));
        QCOMPARE(f.lUnder->text(), QString::number(under));
        // Makes sure that the loop really met a 5.9 over its range; matching colours alone would
        // not prove that.
        QVERIFY(adultOver);
    }

    void theClickedSampleShowsItsPatient_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("a sample with demographics") << true;
        QTest::newRow("a sample without demographics shows nothing") << false;
    }
    void theClickedSampleShowsItsPatient()
    {
        QFETCH(bool, known);
        sodium(AbnDept::Biochemistry, {"50"});
        if (known)
            addPatient(101, QStringLiteral("ANNE SMITH"));
        auto& f = openToday<qv::frmAbnormals>();
        pick(f, QStringLiteral("Sodium"));
        // Recording keeps the message boxes for the test to read. The reset first drops what was
        // recorded before, so an empty list means that this click showed nothing.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f.grdAbn->clickCell(1, 1);
        if (!known) {
            QVERIFY(qv::BoxHook::shown().isEmpty());
            return;
        }
        // Sections count from 0, so this is the second line of the message.
        QCOMPARE(qv::BoxHook::last().text.section(QLatin1Char('\n'), 1, 1), QStringLiteral("      Patient : ANNE SMITH"));
        // The bits 0x70 of the message box flags hold the icon. Masking them leaves the button and
        // default-button bits out of the comparison.
        QCOMPARE(qv::BoxHook::last().flags & 0x70, qv::vbInformation);
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        // Row 0 is the heading: a click there has no sample to look up and must show no box.
        f.grdAbn->clickCell(0, 1);
        QVERIFY(qv::BoxHook::shown().isEmpty());
    }

    void thePrintedListCarriesTestPeriodAndRows()
    {
        sodium(AbnDept::Biochemistry, {"50", ">500"});
        auto& f = openToday<qv::frmAbnormals>();
        pick(f, QStringLiteral("Sodium"));
        f.bPrintList->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Abnormal Report for Sodium")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("From 20/Feb/2024 to 20/Mar/2024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(">500")), qPrintable(text));
        // The paper says which results the screen paints over or under.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral(">500 +2-100 +Over range"))), qPrintable(text));
        // The end of line after the range shows that a normal row carries no remark. The row for
        // >500 above must end in Over range.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("50\\.0 +2-100 *(\n|$)"))), qPrintable(text));
        // In biochemistry this button prints a summary of the counts; in immunology the button of
        // the same name queues a report for each result.
        f.bPrintReports->click();
        const QString summary = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(summary.contains(QStringLiteral("High")) && summary.contains(QStringLiteral("Low")), qPrintable(summary));

        // Days typed in the boxes without a new list: the printouts still name
        // the period of the rows and counts they print.
        f.calFrom->setDate(QDate(2024, 1, 1));
        f.calTo->setDate(QDate(2024, 1, 31));
        f.bPrintList->click();
        const QString again = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(again.contains(QStringLiteral("From 20/Feb/2024 to 20/Mar/2024")), qPrintable(again));
        f.bPrintReports->click();
        const QString summaryAgain = qvtest::pdfText(qv::Printer().lastDocument());
        // January stands only in the date boxes, so finding it on paper would mean that the
        // summary read the boxes and not the period of its counts.
        QVERIFY2(!summaryAgain.contains(QStringLiteral("Jan/2024")), qPrintable(summaryAgain));
    }

    void manyImmunologyReportsAreConfirmedFirst_data()
    {
        // The question starts at 20 results, so 19 and 20 test both sides of the limit. An answer
        // of 0 means that no box is expected and none is prepared.
        QTest::addColumn<int>("listed");
        QTest::addColumn<long>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("queuedRows");
        QTest::newRow("19 results are queued without a question") << 19 << 0L << QString() << 19;
        QTest::newRow("20 results are asked for, Yes queues") << 20 << qv::vbYes << "Print 20 results?" << 20;
        QTest::newRow("20 results are asked for, No queues nothing") << 20 << qv::vbNo << "Print 20 results?" << 0;
    }
    void manyImmunologyReportsAreConfirmedFirst()
    {
        QFETCH(int, listed);
        QFETCH(long, answer);
        QFETCH(QString, asked);
        QFETCH(int, queuedRows);
        QStringList results;
        for (int i = 0; i < listed; ++i)
            results << QStringLiteral("50");
        sodium(AbnDept::Immunology, results);
        auto& f = openToday<qv::frmImmAbnormals>();
        pick(f, QStringLiteral("Sodium"));
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        // The answer has to be waiting before the click, because the box is raised and answered
        // while the click is being handled.
        if (answer)
            qv::BoxHook::push(answer);
        f.bPrintReports->click();
        // Compares the whole list of boxes, so an unexpected or repeated question fails as well.
        QCOMPARE(qv::BoxHook::texts(), asked.isEmpty() ? QStringList{} : QStringList{asked});
        QCOMPARE(queued(), queuedRows);
        // Each result belongs to its own sample. Counting distinct samples over the whole queue
        // shows that none was queued twice in place of another.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(DISTINCT SampleID) FROM PrintPending")).toInt(), queuedRows);
    }

    void anEmptyImmunologyListQueuesNothing()
    {
        // Adds the definition but no results, so the test can still be picked from the list.
        sodium(AbnDept::Immunology, {});
        auto& f = openToday<qv::frmImmAbnormals>();
        pick(f, QStringLiteral("Sodium"));
        f.bPrintReports->click();
        QCOMPARE(queued(), 0);
    }
};

QV_TEST(TestAbnormalsScreens)

} // namespace tst_abnormalsscreens
#include "tst_abnormalsscreens.moc"
