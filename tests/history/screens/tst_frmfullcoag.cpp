// The coagulation history as staff use it: tests by code and units, flags at
// each sample's own age, what each group sees of unvalidated results, and the
// paged printout.
#include "CumulativeFixture.h"
#include "support/PdfText.h"
#include "frame/core/Colours.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/screens/frmFullCoag.h"
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace cumtest;
using qv::frmFullCoag;

namespace tst_frmfullcoag {

const QDate Dob(1970, 5, 1);

// The patient given here has to be the one the samples were added for. With no argument both sides
// use the fixture's default patient; a test with its own birth date passes the same Patient to
// addSample and to open. The empty string is the site text.
frmFullCoag& open(const Patient& p = Patient())
{
    return openHistory<frmFullCoag>(p, QString());
}

// The male and female limits are set alike, so no flag here depends on the patient's sex. The
// default age band of 0 to 43830 days covers about 120 years, so only a test that passes its own
// band has to think about age.
void coagDef(const QString& code, const QString& name, const QString& units, double low, double high, int dp = 1,
             int from = 0, int to = 43830, int priority = 1)
{
    db::exec(0, "INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP, InUse, AgeFromDays, AgeToDays, MaleLow, "
                "MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh, PrintPriority, Hospital) "
                "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 0, 100, ?, 'Pellbrook')",
             {code, name, units, dp, from, to, low, high, low, high, priority});
}

// The sample must exist under the same id as the results added by coagResult, which carry no
// patient or sample date of their own.
void coagSample(qint64 id, const QDate& day)
{
    addSample(id, QDateTime(day, QTime(9, 0)));
}

// The run date is today at 10:00 whatever the sample's date, so age and column order must be set
// through addSample. Passing 0 for valid stores an unvalidated result.
void coagResult(qint64 id, const QString& code, const QString& units, const QString& result, int valid = 1)
{
    db::exec(0, "INSERT INTO CoagResults (SampleID, Code, Units, Result, Valid, RunDate, RunTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {id, code, units, result, valid, QDate::currentDate(), QDateTime(QDate::currentDate(), QTime(10, 0))});
}

// The search starts at row 3 because rows 0 to 2 are headings. Two rows can bear the same name
// when their units differ, so a caller finds the second by starting one row after the first. A
// missing name gives -1.
int rowOf(frmFullCoag& f, const QString& name, int from = 3)
{
    for (int r = from; r < f.g->rows(); ++r)
        if (f.g->textMatrix(r, 0) == name)
            return r;
    return -1;
}

// Colour options are held as text, so they are converted before they can be compared with a cell's
// QColor.
QColor opt(const QString& v)
{
    return qv::StoredColour::fromText(v).toQColor();
}

// Definitions, samples and results go in before open(), because the tests read the grid straight
// after opening. A change made to the dates afterwards is followed by a click on cmdRefresh.
class TestFrmFullCoag : public QObject {
    Q_OBJECT
private slots:
    void init() { historytest::reset(); }
    void cleanup()
    {
        // A failed QCOMPARE leaves the test at once, so the form is unloaded here and not at the
        // end of each test. The check covers a test that stopped before opening it.
        if (qv::Screen::isLoaded<frmFullCoag>())
            qv::Screen::instance<frmFullCoag>().unload();
        // CUMSHOW lives outside the form and unloading does not touch it, so it is switched off
        // for the next test.
        qv::CUMSHOW.setAll(false);
    }

    void oneRowPerCodeAndUnits()
    {
        coagDef("3", "INR", "INR", 0.8, 1.2, 2);
        // Same code and name as the line above, different units: this alone must be enough to give
        // a second row.
        coagDef("3", "INR", "ratio", 0.8, 1.2, 2);
        coagSample(1, QDate::currentDate());
        coagResult(1, "3", "INR", "1.1");
        coagResult(1, "3", "ratio", "2");
        auto& f = open();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Full Coagulation History"));
        QCOMPARE(f.List1().size(), 2);
        // Three heading rows plus one row for each pair of code and units: 3 + 2 = 5.
        QCOMPARE(f.g->rows(), 5);
        QCOMPARE(f.g->textMatrix(2, 1), QStringLiteral("Units"));
        QCOMPARE(f.g->textMatrix(2, 2), QStringLiteral("Ref Ranges"));
        const int inr = rowOf(f, "INR");
        const int ratio = rowOf(f, "INR", inr + 1);
        QCOMPARE(f.g->textMatrix(inr, 1), QString()); // INR units shown blank
        // The definition's two decimals are applied to the stored text, so "1.1" becomes "1.10"
        // and, in the other row, "2" becomes "2.00".
        QCOMPARE(f.g->textMatrix(inr, 3), QStringLiteral("1.10"));
        QCOMPARE(f.g->textMatrix(ratio, 1), QStringLiteral("ratio"));
        QCOMPARE(f.g->textMatrix(ratio, 3), QStringLiteral("2.00"));
        QCOMPARE(f.g->textMatrix(inr, 2), QStringLiteral("( 0.8 - 1.2 ) "));
    }

    // Units stored with a tab (by an analyser's feed) stay in the units cell
    // and the range in its own.
    void unitsWithATabStayInTheirCell()
    {
        // Were the tab taken as a column break, "mg/" would stand in column 1, "L" in column 2 and
        // the range in column 3, where the result belongs. The three cells are therefore checked
        // one by one.
        coagDef("7", "DDimer", "mg/\tL", 0, 0.5, 2);
        coagSample(1, QDate::currentDate());
        coagResult(1, "7", "mg/\tL", "0.3");
        auto& f = open();
        const int row = rowOf(f, "DDimer");
        // Rules out the -1 of a missing row before the number is used as a grid index.
        QVERIFY(row > 0);
        QCOMPARE(f.g->textMatrix(row, 1), QStringLiteral("mg/\tL"));
        QCOMPARE(f.g->textMatrix(row, 2), QStringLiteral("( 0 - 0.5 ) "));
        QCOMPARE(f.g->textMatrix(row, 3), QStringLiteral("0.30"));
    }

    // Each row runs the test once: the first group sees only the mark, the second sees the value
    // with the mark after it.
    void unvalidatedResults_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Secretarys") << "Secretarys" << "NV";
        QTest::newRow("Users") << "Users" << "2.00 (NV)";
    }
    void unvalidatedResults()
    {
        QFETCH(QString, group);
        QFETCH(QString, shown);
        // The log-on comes before open(), so that the grid is filled for this group.
        historytest::logOn(group);
        coagDef("3", "INR", "INR", 0.8, 1.2, 2);
        coagSample(1, QDate::currentDate());
        coagResult(1, "3", "INR", "2", 0);
        auto& f = open();
        const int inr = rowOf(f, "INR");
        QCOMPARE(f.g->textMatrix(inr, 3), shown);
        // The same colour is expected for both groups: 2 is above 1.2, and the cell is flagged
        // high even where its value is withheld.
        QCOMPARE(f.g->cellBackColor(inr, 3), opt(qv::HIGHBACK()));
    }

    void flagsBySignAndExemptCodes()
    {
        coagDef("2", "APTT", "secs", 1.0, 40);
        coagDef("5", "PT", "secs", 10, 14);
        coagDef("13", "Fib", "g/L", 2, 4);
        coagSample(1, QDate::currentDate());
        // The number behind the sign decides the flag: 0.5 is below the lower limit of 1.0, so the
        // cell is expected in the low colour while its text keeps the "<".
        coagResult(1, "2", "secs", "<0.5");
        // 0 is below the lower limit of 10, yet the cell is expected to stay white.
        coagResult(1, "5", "secs", "0");
        coagResult(1, "13", "g/L", "9");
        auto& f = open();
        const int aptt = rowOf(f, "APTT");
        QCOMPARE(f.g->textMatrix(aptt, 3), QStringLiteral("<0.5"));
        QCOMPARE(f.g->cellBackColor(aptt, 3), opt(qv::LOWBACK()));
        QCOMPARE(f.g->cellBackColor(rowOf(f, "PT"), 3), QColor(Qt::white));
        const int fib = rowOf(f, "Fib");
        // Code 13 has a range of 2 to 4 in its definition, but the range cell stays empty and the
        // 9 keeps plain colours.
        QCOMPARE(f.g->textMatrix(fib, 2), QString());
        QCOMPARE(f.g->cellBackColor(fib, 3), QColor(Qt::white));
        QCOMPARE(f.g->cellForeColor(fib, 3), QColor(Qt::black));
    }

    void eachResultAtItsOwnAge()
    {
        // A baby band and an adult band; tested at 10 days old and as an adult.
        coagDef("5", "PT", "secs", 20, 30, 1, 0, 365, 1);
        // This band starts the day after the first one ends, 366 after 365, so an age in days
        // falls into exactly one of them.
        coagDef("5", "PT", "secs", 10, 14, 1, 366, 43830, 1);
        const QDate dob = QDate::currentDate().addYears(-30);
        Patient p;
        p.dob = dob;
        // Both samples carry p, so their ages are reckoned from its birth date: 10 days here,
        // about 10957 days for the next one.
        addSample(1, QDateTime(dob.addDays(10), QTime(9, 0)), p);
        addSample(2, QDateTime(QDate::currentDate(), QTime(9, 0)), p);
        coagResult(1, "5", "secs", "25");
        coagResult(2, "5", "secs", "25");
        auto& f = open(p);
        // The first sample is almost thirty years old, so the start date is moved back to the
        // birth date to bring it into the range before the refresh.
        f.dtFrom->setDate(dob);
        f.cmdRefresh->click();
        const int pt = rowOf(f, "PT");
        // The newest sample stands in column 3, the first one after name, units and range.
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("2"));
        QCOMPARE(f.g->cellBackColor(pt, 3), opt(qv::HIGHBACK()));   // the adult: 25 above 14
        QCOMPARE(f.g->cellBackColor(pt, 4), QColor(Qt::white));     // the baby: 25 within 20-30
        QCOMPARE(f.g->textMatrix(pt, 2), QStringLiteral("( 10 - 14 ) ")); // the newest sample's range
    }

    void fortyRowsPrintOnTwoPages()
    {
        // When the rows need several pages the first takes 25 and a full later page 27, so 40 rows
        // give 25 + 15 and 60 give 25 + 27 + 8. A list of 27 still fits on one page.
        QCOMPARE(frmFullCoag::pageRows(40), (QList<int>{25, 15}));
        QCOMPARE(frmFullCoag::pageRows(27), (QList<int>{27}));
        QCOMPARE(frmFullCoag::pageRows(60), (QList<int>{25, 27, 8}));
        coagSample(1, QDate::currentDate());
        for (int i = 0; i < 40; ++i) {
            const QString code = QString::number(100 + i);
            // Codes run from 100 to 139 with rising print priority, which makes T139 the last row.
            // Finding it in the printed text shows that the second page carries its rows.
            coagDef(code, QStringLiteral("T%1").arg(100 + i), "secs", 1, 100, 0, 0, 43830, i);
            coagResult(1, code, "secs", "5");
        }
        auto& f = open();
        QCOMPARE(f.g->rows(), 43);
        f.cmdPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Cumulative Coagulation Report")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Page 2 of 2")));
        qvtest::PrintoutRules rules;
        rules.heading = QStringLiteral("Cumulative Coagulation Report");
        // An empty list means the printout kept the rules; otherwise the faults become the failure
        // message, one to a line.
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument(), rules);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(text.contains(QStringLiteral("T139")));
        QVERIFY(!text.contains(QStringLiteral("Chart:")));
    }
};

QV_TEST(TestFrmFullCoag)

} // namespace tst_frmfullcoag

#include "tst_frmfullcoag.moc"
