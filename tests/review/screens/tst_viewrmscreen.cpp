// The running-means screen: the department's list, the chart drawn at a test's
// choice and redrawn at each step of the number of results.
#include "review/screens/frmViewRM.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "support/TestSupport.h"
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>

namespace tst_viewrmscreen {

// Run times are one minute apart from 08:00, so the results have a definite order; i = 60 gives
// 09:00.
QDateTime runAt(int i)
{
    return QDateTime(QDate(2024, 3, 12), QTime(8, 0)).addSecs(60 * i);
}

// The prefix picks the department's table, so one helper serves Bio and End. The code doubles as
// the short name, and the row is in use.
void definition(const QString& prefix, const QString& code, const QString& longName)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1TestDefinitions (Code, ShortName, LongName, InUse, PrintPriority) "
                            "VALUES (?, ?, ?, 1, 1)")
                 .arg(prefix),
             {code, code, longName});
}

// Samples are numbered from 1001. Every result holds the same value, so a running mean over them
// must equal that value. RunDate holds midnight of the day, while RunTime holds the full date and
// time.
void results(const QString& prefix, const QString& code, int count, const QString& value)
{
    for (int i = 1; i <= count; ++i)
        db::exec(0,
                 QStringLiteral("INSERT INTO %1Results (SampleID, Code, Result, RunDate, RunTime) VALUES (?, ?, ?, ?, ?)")
                     .arg(prefix),
                 {1000 + i, code, value, QDateTime(runAt(i).date(), QTime(0, 0)), runAt(i)});
}

// The handler is called directly, as a user's click would run it. A name missing from the list
// makes findText return -1, which leaves nothing selected.
void choose(qv::frmViewRM& f, const QString& name)
{
    f.lstParameter->setCurrentIndex(f.lstParameter->findText(name));
    f.lstParameter_Click();
}

QList<double> plotted(const qv::frmViewRM& f)
{
    QList<double> out;
    for (const QPointF& p : f.series->points())
        out << p.y();
    return out;
}

} // namespace tst_viewrmscreen

namespace vr = tst_viewrmscreen;

// Qt Test runs init() before and cleanup() after each test slot, so each test opens its own screen
// on freshly written definitions.
class TestViewRMScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::InitOptions();
        qv::InitUserOpts();
        qvtest::logOnTester();
        // WBC has two age rows but must be offered once: the list is expected to hold 2 names from
        // these 3 rows.
        db::exec(0, QStringLiteral("INSERT INTO HaemTestDefinitions (AnalyteName, AgeFromDays) VALUES "
                                   "('WBC', 0), ('WBC', 31), ('Hgb', 0)"));
        vr::definition(QStringLiteral("Bio"), QStringLiteral("NA"), QStringLiteral("Sodium"));
        vr::definition(QStringLiteral("End"), QStringLiteral("TSH"), QStringLiteral("Thyroid Stimulating Hormone"));
    }
    void cleanup()
    {
        // The tests open the screen through instance(), so isLoaded() is asked first; otherwise
        // the cleanup itself could open one. Unloading keeps a changed number of results out of
        // the next test.
        if (qv::Screen::isLoaded<qv::frmViewRM>())
            qv::Screen::instance<qv::frmViewRM>().unload();
    }

    void opensOnHaematologyWithoutDrawing()
    {
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        QVERIFY(f.optHaem->isChecked());
        QCOMPARE(f.lstParameter->count(), 2);
        QVERIFY(f.lstParameter->currentText().isEmpty());
        QVERIFY(f.series->points().isEmpty());
        QCOMPARE(f.lblDataPoints->text(), QStringLiteral("100"));
        QCOMPARE(f.UpDown1->minimum(), 50);
        QCOMPARE(f.UpDown1->maximum(), 500);
        QCOMPARE(f.UpDown1->singleStep(), 10);
    }

    void choosingATestDrawsItsRunningMeans()
    {
        // The first mean needs 22 results, so n results give n - 21 points: 30 give 9, each 5.0.
        vr::results(QStringLiteral("Bio"), QStringLiteral("NA"), 30, QStringLiteral("5.0"));
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        f.optBio->click();
        QCOMPARE(f.lstParameter->count(), 1);
        QVERIFY(f.lstParameter->currentText().isEmpty());
        vr::choose(f, QStringLiteral("Sodium"));
        QCOMPARE(vr::plotted(f), QList<double>(9, 5.0));
        QVERIFY(!f.g->isHidden());
        QCOMPARE(f.axisY->min(), 4.0);
        QCOMPARE(f.axisY->max(), 5.0);
    }

    void fewerThan22ResultsPlotNothingAndSaySo()
    {
        // 21 results are one short of the first point, so the title takes the place of a line.
        vr::results(QStringLiteral("Bio"), QStringLiteral("NA"), 21, QStringLiteral("5.0"));
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        f.optBio->click();
        vr::choose(f, QStringLiteral("Sodium"));
        QVERIFY(f.series->points().isEmpty());
        QCOMPARE(f.g->chart()->title(), QStringLiteral("Fewer than 22 results"));
    }

    void anEmptyParameterChangesNothing()
    {
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        f.optBio->click();
        // The chart is hidden by hand so that a redraw would give itself away by showing it.
        // Changing the number must update the label, yet neither that nor a click without a test
        // may draw.
        f.g->setVisible(false);
        f.UpDown1->setValue(150);
        QVERIFY(f.g->isHidden());
        QCOMPARE(f.lblDataPoints->text(), QStringLiteral("150"));
        f.lstParameter_Click();
        QVERIFY(f.g->isHidden());
        QVERIFY(f.series->points().isEmpty());
    }

    void theUpDownRedrawsTheChosenDepartment()
    {
        // Both departments hold 60 results but with different values, so points at 2.0 prove that
        // the step redraws the chosen test and not the other department's.
        vr::results(QStringLiteral("End"), QStringLiteral("TSH"), 60, QStringLiteral("2.0"));
        vr::results(QStringLiteral("Bio"), QStringLiteral("NA"), 60, QStringLiteral("140"));
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        f.optEnd->click();
        vr::choose(f, QStringLiteral("Thyroid Stimulating Hormone"));
        QCOMPARE(vr::plotted(f).size(), 60 - 21);
        // 50 of the 60 results are now read, which leaves 50 - 21 = 29 means.
        f.UpDown1->setValue(50);
        QCOMPARE(f.lblDataPoints->text(), QStringLiteral("50"));
        QCOMPARE(vr::plotted(f), QList<double>(29, 2.0));
    }

    void theNumberIsForcedInto50To500()
    {
        vr::results(QStringLiteral("Bio"), QStringLiteral("NA"), 60, QStringLiteral("140"));
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        f.optBio->click();
        // A number set from code is kept and shown as it is, even below 50; it is forced into the
        // range only when a chart is drawn. An unforced 20 would plot nothing.
        f.setDataPoints(20);
        QCOMPARE(f.lblDataPoints->text(), QStringLiteral("20"));
        vr::choose(f, QStringLiteral("Sodium"));
        QCOMPARE(f.lblDataPoints->text(), QStringLiteral("50"));
        QCOMPARE(f.dataPoints(), 50);
        QCOMPARE(vr::plotted(f).size(), 29);
    }

    // The label only shows the number: a label painted over still draws the
    // number kept, and is painted from it again.
    void theChartUsesTheNumberKeptNotTheLabel()
    {
        vr::results(QStringLiteral("Bio"), QStringLiteral("NA"), 60, QStringLiteral("140"));
        auto& f = qv::Screen::instance<qv::frmViewRM>();
        f.optBio->click();
        // Were the label read back, 50 results would give 29 points. The 39 expected come from the
        // 100 kept, which covers all 60 results.
        f.lblDataPoints->setText(QStringLiteral("50"));
        vr::choose(f, QStringLiteral("Sodium"));
        QCOMPARE(vr::plotted(f).size(), 60 - 21);
        QCOMPARE(f.lblDataPoints->text(), QStringLiteral("100"));
    }
};

// A Q_OBJECT class defined in a source file needs its generated code compiled with it, hence the
// .moc include below.
QV_TEST(TestViewRMScreen)
#include "tst_viewrmscreen.moc"
