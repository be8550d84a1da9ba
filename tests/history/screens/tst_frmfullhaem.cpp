// The haematology history as staff use it: blood counts side by side with
// their flags, what each group may see, the Film comment, the chart and the
// direct printout.
#include "CumulativeFixture.h"
#include "support/PdfText.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/screens/frmFullHaem.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace cumtest;
using qv::frmFullHaem;

namespace tst_frmfullhaem {

// The patient is always the fixture's default one, the same that haemSample stores; only the site
// text varies.
frmFullHaem& open(const QString& tn = QString())
{
    return openHistory<frmFullHaem>(Patient(), tn);
}

// A sample `daysAgo` before today with a haematology row.
void haemSample(qint64 id, int daysAgo, const QString& plt, int valid = 1, int site = 0,
                const QString& extra = QString(), const QVariant& extraValue = QVariant())
{
    // Days are counted back from today, so the samples keep their place in the form's date range
    // whenever the tests run.
    addSample(id, QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(9, 0)), Patient(), site);
    // The fixed values serve several tests: WBC 7.5 shows whether values are visible, MonoSpot 'P'
    // is a result in words, and tRA 'NEG' is looked for in the printout. The run time of 10:30
    // differs from the sample time of 9:00 so that a test can tell which one is shown.
    db::exec(site, QStringLiteral("INSERT INTO HaemResults (SampleID, WBC, Plt, Valid, MonoSpot, tRA, RunDateTime) "
                                  "VALUES (?, '7.5', ?, ?, 'P', 'NEG', ?)"),
             {id, plt, valid, QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(10, 30))});
    // Runs after the insert, so it can also replace a fixed value such as WBC. A column name
    // cannot be bound as a parameter and is put into the SQL text; the value itself is bound.
    if (!extra.isEmpty())
        db::exec(site, QStringLiteral("UPDATE HaemResults SET %1 = ? WHERE SampleID = ?").arg(extra), {extraValue, id});
}

// The limits are the same for both sexes and for ages up to 43830 days, so the flag depends on the
// count alone. The plausible limits of 1 and 5000 leave room for the 1000 used below.
void plateletRange(double low, double high, int site = 0)
{
    db::exec(site, "INSERT INTO HaemTestDefinitions (AnalyteName, AgeFromDays, AgeToDays, MaleLow, MaleHigh, "
                   "FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh) VALUES ('PLT', 0, 43830, ?, ?, ?, ?, 1, 5000)",
             {low, high, low, high});
}

// Searches from row 0, so heading labels are found as well as parameters. A label that is not in
// the grid gives -1.
int rowOf(frmFullHaem& f, const QString& label)
{
    for (int r = 0; r < f.g->rows(); ++r)
        if (f.g->textMatrix(r, 0) == label)
            return r;
    return -1;
}

// The tests set the group and the options first, then store samples, then open the form, because
// the grid is read as opening leaves it. Unlike the coagulation and external grids, this one has a
// single label column, so the newest sample is in column 1.
class TestFrmFullHaem : public QObject {
    Q_OBJECT
private slots:
    void init() { historytest::reset(); }
    void cleanup()
    {
        if (qv::Screen::isLoaded<frmFullHaem>())
            qv::Screen::instance<frmFullHaem>().unload();
        // Both options outlive the form, and tests below switch them on, so they are put back even
        // when a test stops half way.
        qv::CUMSHOW.setAll(false);
        qv::NOSEERF.setAll(false);
    }

    void gridOfParametersNewestFirst()
    {
        plateletRange(150, 400);
        // The samples are stored out of date order, 2, 1 and 3 days ago, so the columns 2, 1, 3
        // can only come from sorting by date.
        haemSample(1, 2, "200");
        haemSample(2, 1, ">1000");
        haemSample(3, 3, "Clumped");
        auto& f = open();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Full Haematology History"));
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("3"));
        QCOMPARE(f.g->textMatrix(0, 0), QStringLiteral("SAMPLE ID"));
        QCOMPARE(f.g->textMatrix(0, 1), QStringLiteral("2"));
        QCOMPARE(f.g->textMatrix(0, 2), QStringLiteral("1"));
        // The heading shows the time of the run, not the 9:00 of the sample.
        QCOMPARE(f.g->textMatrix(2, 1).right(5), QStringLiteral("10:30"));
        QCOMPARE(f.g->textMatrix(3, 0), QStringLiteral("WBC"));
        // Three heading rows and 23 rows below them.
        QCOMPARE(f.g->rows(), 26);
        const int plt = rowOf(f, QStringLiteral("Plt"));
        QCOMPARE(f.g->textMatrix(plt, 1), QStringLiteral(">1000"));
        // ">1000" is flagged on 1000: above the range, in the user's high colours.
        QCOMPARE(f.g->cellBackColor(plt, 1), qv::StoredColour::fromText(qv::HIGHBACK()).toQColor());
        // 200 lies within 150 to 400, so the cell stays plain.
        QCOMPARE(f.g->cellBackColor(plt, 2), QColor(Qt::white));
        // A count without a number is no 0 below the range.
        QCOMPARE(f.g->textMatrix(plt, 3), QStringLiteral("Clumped"));
        QCOMPARE(f.g->cellBackColor(plt, 3), QColor(Qt::white));
        // The stored letter 'P' is turned into a word for the screen.
        QCOMPARE(f.g->textMatrix(rowOf(f, QStringLiteral("Monospot")), 1), QStringLiteral("Positive"));
    }

    // Only the first row expects values. The last one is the same group with CUMSHOW on, which is
    // enough to withhold them.
    void whatEachGroupSeesOfAnUnvalidatedSample_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("cumShow");
        QTest::addColumn<bool>("values");
        QTest::newRow("Users") << "Users" << false << true;
        QTest::newRow("Secretarys") << "Secretarys" << false << false;
        QTest::newRow("LookUp") << "LookUp" << false << false;
        QTest::newRow("Users with CUMSHOW") << "Users" << true << false;
    }
    void whatEachGroupSeesOfAnUnvalidatedSample()
    {
        QFETCH(QString, group);
        QFETCH(bool, cumShow);
        QFETCH(bool, values);
        historytest::logOn(group);
        // Set in every run, off as well as on, and before open() fills the grid.
        qv::CUMSHOW.setAll(cumShow);
        haemSample(1, 1, "200", 0);
        auto& f = open();
        if (values) {
            // Where the values are shown, the sample's heading must warn that they are not
            // validated: "NV" after the number, in blue on yellow.
            QCOMPARE(f.g->textMatrix(0, 1), QStringLiteral("1 NV"));
            QCOMPARE(f.g->cellBackColor(0, 1), QColor(255, 255, 0));
            QCOMPARE(f.g->cellForeColor(0, 1), QColor(0, 0, 255));
            QCOMPARE(f.g->textMatrix(3, 1), QStringLiteral("7.5"));
        } else {
            QCOMPARE(f.g->textMatrix(0, 1), QStringLiteral("1"));
            // The words "Not" and "Valid" take the place of the first two parameters, rows 3 and
            // 4, and the heading above carries no "NV".
            QCOMPARE(f.g->textMatrix(3, 1), QStringLiteral("Not"));
            QCOMPARE(f.g->textMatrix(4, 1), QStringLiteral("Valid"));
            // A count of 200 is stored, so an empty cell shows that it is held back and not merely
            // absent.
            QCOMPARE(f.g->textMatrix(rowOf(f, QStringLiteral("Plt")), 1), QString());
        }
    }

    void countChoice()
    {
        for (int i = 0; i < 12; ++i)
            haemSample(100 + i, i, "200");
        auto& f = open();
        f.cmbResultCount->setEditText(QStringLiteral("First 10"));
        // One label column plus ten samples; with "all" below, 1 + 12 = 13.
        QCOMPARE(f.g->cols(), 11);
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("10"));
        f.cmbResultCount->setEditText(QStringLiteral("all"));
        QCOMPARE(f.g->cols(), 13);
    }

    void rangeReturnsToWardvalDaysAtEveryActivation()
    {
        // WARDVAL is the number of days the range goes back. With 30, the sample of 10 days ago is
        // inside and the one of 40 days ago is not.
        qv::WARDVAL.setAll(30);
        haemSample(1, 10, "200");
        haemSample(2, 40, "200");
        auto& f = open();
        QCOMPARE(f.dtFrom->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("1"));
        // Fifty days take in both samples, so the count rises to 2 after the refresh.
        f.dtFrom->setDate(QDate::currentDate().addDays(-50));
        f.cmdRefresh->click();
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("2"));
        // Activating the form again drops the user's dates: the start returns to 30 days ago and
        // the grid is filled anew, without a click on refresh.
        f.activate();
        QCOMPARE(f.dtFrom->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("1"));
        // The option outlasts the form, so a wide range is set again for the tests that follow.
        qv::WARDVAL.setAll(7300);
    }

    void filmTooltipOnlyOverYes()
    {
        // Only this sample has cFilm set. Sample 2 gets a comment as well but no film mark, which
        // separates having a comment from being allowed to show it.
        haemSample(1, 1, "200", 1, 0, QStringLiteral("cFilm"), 1);
        haemSample(2, 2, "200");
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (1, 'Haematology', 'Target cells')");
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (2, 'Haematology', 'Other')");
        auto& f = open();
        const int film = rowOf(f, QStringLiteral("Film"));
        QCOMPARE(f.g->textMatrix(film, 1), QStringLiteral("Yes"));
        // The handler is called with row and column, so the test needs no real pointer movement.
        f.grdHaem_MouseMove(film, 1);
        QCOMPARE(f.g->toolTip(), QStringLiteral("Target cells"));
        // Over sample 2 the tip of the cell before must be cleared, although a comment is stored
        // for it.
        f.grdHaem_MouseMove(film, 2);
        QCOMPARE(f.g->toolTip(), QString());
        // The column is that of the sample with a film, but the row is WBC: both must fit before
        // the comment appears.
        f.grdHaem_MouseMove(3, 1);
        QCOMPARE(f.g->toolTip(), QString());
    }

    void chartingWordsDrawsNothing()
    {
        haemSample(1, 3, "200");
        haemSample(2, 1, "300");
        auto& f = open();
        // The last entry is the oldest date and the first the newest, so the plot covers both
        // samples.
        f.cmbPlotFrom->setCurrentIndex(f.cmbPlotFrom->count() - 1);
        f.cmbPlotTo->setCurrentIndex(0);
        f.g->setRow(rowOf(f, QStringLiteral("Plt")));
        f.cmdGo->click();
        QVERIFY(f.chartTable().drawn());
        QCOMPARE(f.lblTest->text(), QStringLiteral("Plt"));
        // The row holds "Positive" for both samples and has no number to plot. The platelet chart
        // drawn just before must disappear as well.
        f.g->setRow(rowOf(f, QStringLiteral("Monospot")));
        f.cmdGo->click();
        QVERIFY(!f.chartTable().drawn());
    }

    // The WBC chart of three samples (today, 3 and 6 days ago), the newest as
    // the row gives it: its point (the tip), or none; the older two are
    // always drawn at their own dates.
    void chartDrawsOnlyNumbersAtTheirOwnDates_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("newestWbc");
        QTest::addColumn<int>("newestValid");
        QTest::addColumn<QString>("newestTip"); // "" : no point on the newest date
        QTest::newRow("a validated count") << "Users" << "9.5" << 1 << "9.5";
        // The sign stays in the tip while the point is placed at 12; the trailing zero of "12.0"
        // is dropped.
        QTest::newRow("a count above the analyser's range at its number") << "Users" << ">12.0" << 1 << ">12";
        // The number is stored, but this group may not see it, so the chart must not give it away.
        QTest::newRow("a withheld unvalidated count is no point") << "LookUp" << "9.5" << 0 << "";
        QTest::newRow("a sample without a count leaves the newest value at its own date")
            << "Users" << "" << 1 << "";
    }
    void chartDrawsOnlyNumbersAtTheirOwnDates()
    {
        QFETCH(QString, group);
        QFETCH(QString, newestWbc);
        QFETCH(int, newestValid);
        QFETCH(QString, newestTip);
        historytest::logOn(group);
        // The extra column replaces the fixed WBC of 7.5, giving each sample its own count.
        haemSample(1, 6, "200", 1, 0, QStringLiteral("WBC"), QStringLiteral("5.0"));
        haemSample(2, 3, "200", 1, 0, QStringLiteral("WBC"), QStringLiteral("6.5"));
        haemSample(3, 0, "200", newestValid, 0, QStringLiteral("WBC"), newestWbc);
        auto& f = open();
        f.cmbPlotFrom->setCurrentIndex(f.cmbPlotFrom->count() - 1);
        f.cmbPlotTo->setCurrentIndex(0);
        f.g->setRow(rowOf(f, QStringLiteral("WBC")));
        f.cmdGo->click();
        const qv::history::ChartTable& t = f.chartTable();
        QVERIFY(t.drawn());
        // The span runs from the oldest to the newest chosen date, so it is 6 days even when the
        // newest sample has no point.
        QCOMPARE(t.days, 6);
        // Builds the date as the tip writes it, so that whole tips can be compared.
        const auto day = [](int daysAgo) {
            return qv::Format(QDate::currentDate().addDays(-daysAgo), QStringLiteral("dd/mmm/yyyy"));
        };
        QStringList tips;
        // The index grows with the date, so counting down lists the newest point first. Places
        // with an empty date have no sample and are passed over.
        for (int i = t.days; i >= 0; --i)
            if (!t.points[i].date.isEmpty())
                tips << qv::history::chartTip(t, i);
        // Numbers lose trailing zeros in the tip: "5.0" reads "5".
        QStringList expected{day(3) + QStringLiteral(" 6.5"), day(6) + QStringLiteral(" 5")};
        if (!newestTip.isEmpty())
            expected.prepend(day(0) + QLatin1Char(' ') + newestTip);
        QCOMPARE(tips, expected);
        // No point lies on the chart's floor as a 0 would.
        for (const qv::history::ChartPosition& p : t.points)
            QVERIFY(p.date.isEmpty() || p.value > 0);
    }

    // An opener that leaves the site empty has the working site read, and the
    // site label shows it as "0".
    void anEmptySiteLabelShowsTheWorkingSite()
    {
        haemSample(1, 1, "200");
        auto& f = open();
        // The site is cleared after opening, so it is the refresh that has to fall back to the
        // working site and write "0" into the label.
        f.Tn->setText(QString());
        f.cmdRefresh->click();
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("1"));
        QCOMPARE(f.Tn->text(), QStringLiteral("0"));
    }

    // The printout carries the "NV" the screen shows over a sample whose
    // values are shown though not validated; a validated sample has none.
    void printoutMarksAnUnvalidatedSample_data()
    {
        // The sample number has nine digits, so the test also shows that "NV" still finds room in
        // the cell after a long number.
        QTest::addColumn<int>("valid");
        QTest::addColumn<QString>("sampleCell");
        QTest::newRow("not validated") << 0 << "123456789 NV";
        QTest::newRow("validated") << 1 << "123456789";
    }
    void printoutMarksAnUnvalidatedSample()
    {
        QFETCH(int, valid);
        // This group sees unvalidated values, the case in which the mark is needed on paper.
        historytest::logOn(QStringLiteral("Users"));
        haemSample(123456789, 1, "200", valid);
        auto& f = open();
        f.cmdPrint->click();
        QString cell;
        // In the printed text the cells of a line are parted by "|", so section 1 is the first
        // sample after the label. If no such line is found, the cell stays empty and the
        // comparison fails.
        for (const QString& line : qvtest::pdfText(qv::Printer().lastDocument()).split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("SAMPLE ID")))
                cell = line.section(QLatin1Char('|'), 1, 1).trimmed();
        // QTEST compares with the "sampleCell" entry of the current data row, so no QFETCH is
        // needed for it.
        QTEST(cell, "sampleCell");
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Report from Haematology Dept.");
        rules.values = {QStringLiteral("123456789")};
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void rfHiddenOnScreenButPrintedAndSevenNewestPrinted()
    {
        qv::NOSEERF.setAll(true);
        // Id 100 is today's sample and 109 the oldest. The seven newest are therefore 100 to 106,
        // which is why 106 must be in the printout and 107 must not.
        for (int i = 0; i < 10; ++i)
            haemSample(100 + i, i, "200");
        auto& f = open();
        const int rf = rowOf(f, QStringLiteral("RF"));
        // The row is hidden by a height of 0 and stays in the grid, so its text is still there for
        // the printout.
        QCOMPARE(f.g->rowHeight(rf), 0);
        f.cmdPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Cumulative Report from Haematology Dept.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Name : Mary Byrne")));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Report from Haematology Dept.");
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(text.contains(QStringLiteral("RF")));
        // "NEG" is stored only in tRA, so finding it shows that the hidden row is printed with its
        // value and not just its label.
        QVERIFY(text.contains(QStringLiteral("NEG")));
        QVERIFY(text.contains(QStringLiteral("106")));
        QVERIFY(!text.contains(QStringLiteral("107")));
    }

    void anotherSiteIsReadWithItsDefinitions()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // The range is stored at site 1 only. The count of 100 is below 150, so the low colour at
        // the end shows that definitions as well as results were read from that site.
        plateletRange(150, 400, 1);
        haemSample(1, 1, "100", 1, 1);
        auto& f = open(QStringLiteral("1"));
        QCOMPARE(f.lblNoRes->text(), QStringLiteral("1"));
        const int plt = rowOf(f, QStringLiteral("Plt"));
        QCOMPARE(f.g->textMatrix(plt, 1), QStringLiteral("100"));
        QCOMPARE(f.g->cellBackColor(plt, 1), qv::StoredColour::fromText(qv::LOWBACK()).toQColor());
    }
};

QV_TEST(TestFrmFullHaem)

} // namespace tst_frmfullhaem

#include "tst_frmfullhaem.moc"
