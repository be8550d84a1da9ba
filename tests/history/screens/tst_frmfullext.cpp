// The referred-test history as staff use it: results as returned, tests still
// out, the newest samples whatever their dates, another site, the printout.
#include "CumulativeFixture.h"
#include "support/PdfText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/CumulativeExt.h"
#include "history/screens/frmFullExt.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace cumtest;
using qv::frmFullExt;

namespace tst_frmfullext {

// The argument is the site as text. It must name the site the test wrote its rows to; left empty,
// it goes with rows written to site 0.
frmFullExt& open(const QString& tn = QString())
{
    return openHistory<frmFullExt>(Patient(), tn);
}

// The result is a QVariant so that a test can store NULL for a referred test whose answer has not
// come back. The order value goes to OrderList, and the site chooses the database written to.
void extResult(qint64 id, const QString& analyte, const QVariant& result, int order, int site = 0)
{
    db::exec(site, "INSERT INTO ExtResults (SampleID, Analyte, Result, OrderList) VALUES (?, ?, ?, ?)",
             {id, analyte, result, order});
}

// Most tests store their samples and results first and then read the grid that opening the form
// has filled. Rows 0 to 2 are headings and columns 0 to 2 describe the test, so the first result
// is always at row 3, column 3.
class TestFrmFullExt : public QObject {
    Q_OBJECT
private slots:
    void init() { historytest::reset(); }
    void cleanup()
    {
        // Runs after a failed test too, so a form left open by an early return does not reach the
        // next one.
        if (qv::Screen::isLoaded<frmFullExt>())
            qv::Screen::instance<frmFullExt>().unload();
    }

    // Plain numbers are filled up to two decimals but never cut: "12" gives "12.00", while "0.005"
    // keeps its third decimal. Anything that is not a plain number, "<5" included, comes back as
    // stored, and a blank counts as still out.
    void resultTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "2.5" << "2.50";
        QTest::newRow("words") << "Not detected" << "Not detected";
        QTest::newRow("blank") << " " << "Out Standing";
        QTest::newRow("less than") << "<5" << "<5";
        QTest::newRow("a whole number gets two decimals") << "12" << "12.00";
        QTest::newRow("three decimals are not rounded away") << "0.005" << "0.005";
        QTest::newRow("a small result is not shown as nought") << "0.003" << "0.003";
        QTest::newRow("a large result keeps its decimals") << "1234.567" << "1234.567";
    }
    // Calls the text function directly, with no form or stored rows, so a failure here points to
    // the formatting alone.
    void resultTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(qv::history::extResultText(stored), shown);
    }

    void gridOfReferredTests()
    {
        addSample(1, QDateTime(QDate(2010, 1, 5), QTime(0, 0)));
        addSample(2, QDateTime(QDate(2011, 3, 7), QTime(8, 15)));
        extResult(1, "Vit D", "45", 1);
        // A NULL result, which the grid must show as "Out Standing" just like a blank one.
        extResult(2, "Zinc", QVariant(), 1);
        extResult(2, "Vit D", "Not detected, repeat advised", 2);
        auto& f = open();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Full External History"));
        // Each analyte is first in the order of one sample: Vit D in sample 1, Zinc in sample 2.
        // Zinc is expected on top, as in the newest sample.
        QCOMPARE(f.List1(), (QStringList{"Zinc", "Vit D"}));
        QCOMPARE(f.g->textMatrix(2, 1), QStringLiteral("S/T"));
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("2"));
        // Sample 1 was taken at midnight, and its heading is the date alone, day first.
        QCOMPARE(f.g->textMatrix(2, 4), QStringLiteral("05/01/10"));
        QCOMPARE(f.g->textMatrix(3, 0), QStringLiteral("Zinc"));
        QCOMPARE(f.g->textMatrix(3, 3), QStringLiteral("Out Standing"));
        QCOMPARE(f.g->textMatrix(4, 4), QStringLiteral("45.00"));
        // The longest text in this column, "Not detected, repeat advised", has 28 characters, and
        // the column must allow at least 120 units for each: 3360 in all.
        QVERIFY(f.g->colWidth(3) >= 120 * 28);
        f.cmdPrint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Cumulative Report from External Tests.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("----End of Report----")));
        const QStringList faults = qvtest::printoutFaults(qv::Printer().lastDocument());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(text.contains(QStringLiteral("45.00")));
    }

    void firstFiveIgnoresDates()
    {
        for (int i = 0; i < 7; ++i) {
            // Ids 10 to 16 fall on 1 January of 2001 to 2007, so the highest id is the newest
            // sample and all of them are years old.
            addSample(10 + i, QDateTime(QDate(2001 + i, 1, 1), QTime(0, 0)));
            extResult(10 + i, "Cu", QString::number(i), 1);
        }
        auto& f = open();
        // Changing the text is enough to fill the grid again; no refresh is clicked.
        f.cmbResultCount->setEditText(QStringLiteral("First 5"));
        // Three descriptive columns plus five samples.
        QCOMPARE(f.g->cols(), 8);
        QCOMPARE(f.g->textMatrix(0, 3), QStringLiteral("16"));
        QCOMPARE(f.g->rows(), 4); // one analyte, one row
    }

    void plotStartAfterItsEndDrawsNothing()
    {
        addSample(1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        addSample(2, QDateTime(QDate(2020, 6, 1), QTime(0, 0)));
        extResult(1, "Cu", "10", 1);
        extResult(2, "Cu", "12", 1);
        auto& f = open();
        // cmdGo charts the selected row, so the row is set first; row 3 is the only analyte.
        f.g->setRow(3);
        // The plot lists run from newest to oldest, so the last entry is the earliest date. This
        // first plot has its dates the right way round and must be drawn; without it the later
        // empty chart would prove little.
        f.cmbPlotFrom->setCurrentIndex(f.cmbPlotFrom->count() - 1);
        f.cmbPlotTo->setCurrentIndex(0);
        f.cmdGo->click();
        QVERIFY(f.chartTable().drawn());
        QCOMPARE(f.lblTest->text(), QStringLiteral("Cu"));
        f.cmbPlotFrom->setCurrentIndex(0);
        f.cmbPlotTo->setCurrentIndex(f.cmbPlotTo->count() - 1);
        f.cmdGo->click();
        // The reversed dates must also take away the chart drawn before.
        QVERIFY(!f.chartTable().drawn());
        // A start after the end is an ordinary choice by the user, so it must leave no entry in
        // the error log.
        QCOMPARE(int(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmFullExt'").toLongLong()), 0);
    }

    void anotherSiteIsRead()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // The patient is written out only because the site is the argument after it.
        addSample(5, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), Patient(), 1);
        extResult(5, "Se", "1.234", 1, 1);
        auto& f = open(QStringLiteral("1"));
        // Nothing was stored at site 0, so a value in this cell can only have come from site 1.
        QCOMPARE(f.g->textMatrix(3, 3), QStringLiteral("1.234"));
    }
};

QV_TEST(TestFrmFullExt)

} // namespace tst_frmfullext

#include "tst_frmfullext.moc"
