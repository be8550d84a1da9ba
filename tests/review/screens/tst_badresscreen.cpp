// The bad-sample list as a scientist uses it: a discipline and a period, Start,
// the total, and the export.
#include "AbnormalsFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/Desktop.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "review/screens/frmBadRes.h"
#include "support/OpenScreen.h"
#include "support/XlsxRead.h"
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace reviewtest;

namespace tst_badresscreen {

// Mid-March makes the previous month a whole February of 28 days, which the preset test relies on.
const QDate Today(2025, 3, 15);

// Holds the clock before opening, since the period first offered is the current day.
qv::frmBadRes& openToday()
{
    qv::Clock::setManual(true);
    qv::Clock::setNow(QDateTime(Today, QTime(10, 0)));
    return qvtest::openScreen<qv::frmBadRes>();
}

// The flag cbad = 1 is what puts a sample on the list. Demographics are optional, because a sample
// without them has to be left out.
void badHaem(qint64 sample, const QDate& day, bool withDemographics = true)
{
    db::exec(0, QStringLiteral("INSERT INTO HaemResults (SampleID, RunDateTime, RunDate, cbad) VALUES (?, ?, ?, 1)"),
             {sample, QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(0, 0))});
    if (withDemographics)
        addPatient(sample, QStringLiteral("PATIENT %1").arg(sample));
}

// Skips the heading row, so entry 0 is grid row 1.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Follows the Start button through its states: it is visible while the choices differ from the
// list shown, and hidden once they agree.
class TestBadResScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup()
    {
        // Cleanup also runs when a test stopped before opening the screen, so it asks first
        // whether there is one to unload.
        if (qv::Screen::isLoaded<qv::frmBadRes>())
            qv::Screen::instance<qv::frmBadRes>().unload();
    }

    void startListsTodaysBadHaematology()
    {
        badHaem(101, Today);
        // Yesterday's sample must stay out, as the period offered covers today only.
        badHaem(102, Today.addDays(-1));
        auto& f = openToday();
        QVERIFY(f.cmdRecalc->isVisible());
        QVERIFY(f.optDept[0]->isChecked());
        QVERIFY(!f.optDept[3]->isEnabled());
        QVERIFY(!f.optDept[4]->isEnabled());
        // An unfilled grid has the heading and one blank row.
        QCOMPARE(f.grdBad->rows(), 2);
        QVERIFY(f.grdBad->textMatrix(1, 0).isEmpty());
        f.cmdRecalc->click();
        QVERIFY(!f.cmdRecalc->isVisible());
        // One sample, a spacer row and the total, which puts the count in row 3, column 1.
        QCOMPARE(column(f.grdBad, 0), (QStringList{"101", "", "Total"}));
        QCOMPARE(f.grdBad->textMatrix(1, 2), QStringLiteral("BAD"));
        QCOMPARE(f.grdBad->textMatrix(3, 1), QStringLiteral("1"));
    }

    // Sample 102 is bad but has no demographics, so it is missing from the rows and the total is
    // 2, not 3.
    void aSampleWithoutDemographicsIsNotCounted()
    {
        badHaem(101, Today);
        badHaem(102, Today, false);
        badHaem(103, Today);
        auto& f = openToday();
        f.cmdRecalc->click();
        QCOMPARE(column(f.grdBad, 0), (QStringList{"101", "103", "", "Total"}));
        QCOMPARE(f.grdBad->textMatrix(4, 1), QStringLiteral("2"));
    }

    void thePresetChangesTheListOnlyAfterStart()
    {
        // The samples of 1 and 28 February test both ends of the preset month; the one of 1 March
        // falls just outside it.
        badHaem(101, Today);
        badHaem(102, QDate(2025, 2, 1));
        badHaem(103, QDate(2025, 2, 28));
        badHaem(104, QDate(2025, 3, 1));
        auto& f = openToday();
        f.cmdRecalc->click();
        // value(0) gives an empty string for an empty list, so a missing row fails the comparison
        // instead of stopping the program.
        QCOMPARE(column(f.grdBad, 0).value(0), QStringLiteral("101"));
        f.optBetween[2]->click();
        QCOMPARE(f.dtFrom->date(), QDate(2025, 2, 1));
        QCOMPARE(f.dtTo->date(), QDate(2025, 2, 28));
        QVERIFY(f.cmdRecalc->isVisible());
        // The preset moved the dates, but the old list stays until Start is clicked.
        QCOMPARE(column(f.grdBad, 0).value(0), QStringLiteral("101"));
        f.cmdRecalc->click();
        QCOMPARE(column(f.grdBad, 0), (QStringList{"102", "103", "", "Total"}));
        // Back to the choices listed: Start goes again.
        f.dtTo->setDate(QDate(2025, 3, 1));
        QVERIFY(f.cmdRecalc->isVisible());
        f.dtTo->setDate(QDate(2025, 2, 28));
        QVERIFY(!f.cmdRecalc->isVisible());
        f.optDept[1]->click();
        QVERIFY(f.cmdRecalc->isVisible());
    }

    void aDepartmentWithoutAListLeavesTheGridEmpty()
    {
        badHaem(101, Today);
        auto& f = openToday();
        f.cmdRecalc->click();
        QCOMPARE(f.grdBad->rows(), 4);
        // Set directly, because click() does nothing on a disabled button.
        f.optDept[3]->setChecked(true);
        f.cmdRecalc->click();
        // The four rows of the earlier list have to be cleared, or they would pass for this
        // department's result.
        QCOMPARE(f.grdBad->rows(), 2);
        QVERIFY(f.grdBad->textMatrix(1, 0).isEmpty());
        QVERIFY(f.grdBad->isHidden());
    }

    // The message takes the single blank row, and two rows in all show that no total was added.
    void noBadSampleSaysNoneFoundAndGivesNoTotal()
    {
        auto& f = openToday();
        f.cmdRecalc->click();
        QCOMPARE(f.grdBad->rows(), 2);
        QCOMPARE(f.grdBad->textMatrix(1, 0), QStringLiteral("None Found"));
        QVERIFY(f.grdBad->isVisible());
    }

    void theExportReadsBackWithTheGridsRows()
    {
        badHaem(101, Today);
        badHaem(102, Today);
        db::exec(0, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (101, 'Haematology', ?)"),
                 {QStringLiteral("Clotted")});
        auto& f = openToday();
        f.cmdRecalc->click();
        // The folder and the list of opened documents are set up before the click, so the first
        // entry afterwards is this export.
        qv::setExportFolder(qvtest::tempDir());
        qv::clearOpenedDocuments();
        f.cmdExcel->click();
        const QString file = qv::openedDocuments().value(0);
        QVERIFY2(!file.isEmpty(), "no export opened");
        const xlsxtest::Sheet sheet = xlsxtest::readSheet(file);
        // The heading is sheet row 1, so grid row 1 lands in sheet row 2. Sample 102 is then in
        // A3, the spacer in row 4 and the total in row 5.
        QCOMPARE(sheet.text.value(QStringLiteral("A1")), QStringLiteral("Sample Id"));
        QCOMPARE(sheet.text.value(QStringLiteral("D2")), QStringLiteral("Clotted"));
        QCOMPARE(sheet.text.value(QStringLiteral("A3")), QStringLiteral("102"));
        QCOMPARE(sheet.text.value(QStringLiteral("A5")), QStringLiteral("Total"));
        QCOMPARE(sheet.text.value(QStringLiteral("B5")), QStringLiteral("2"));
    }
};

QV_TEST(TestBadResScreen)

} // namespace tst_badresscreen
#include "tst_badresscreen.moc"
