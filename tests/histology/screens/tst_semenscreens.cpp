// The semen report screen (grid, composed report, sorting, reprint) and the
// semen history screen.
#include "results/EntryFixture.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "histology/screens/frmSemenHistory.h"
#include "histology/screens/frmSemenReport.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace entrytest;

namespace {

namespace tst_semenscreens {
// Added to a typed number to give the stored SampleID: sample 3 is stored as 70000003. The tests
// expect the grids to show the typed number again, so this value and the one init puts into
// SEMENOFFSET must agree.
constexpr qint64 Offset = 70000000;

// Stores one sample as a Demographics row and a SemenResults row with a fixed volume of 3 and
// count of 45. The run date and the sample date both take run, so an order by either gives the
// same list.
void sample(int typed, const QString& name, const QDateTime& run, const QString& age = {})
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, RunDate, SampleDate, Valid, Ward, Age) "
                "VALUES (?, ?, ?, ?, 1, 'Ward A', ?)",
             {typed + tst_semenscreens::Offset, name, run, run, age});
    db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount) VALUES (?, '3', '45')", {typed + tst_semenscreens::Offset});
}
} // namespace tst_semenscreens

// Reads a grid column from row 1 down, since row 0 holds the headings. A grid without data rows
// gives an empty list.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// The name is set before the form is activated, and the samples must be stored before this call,
// because the tests read the grid as soon as it returns. The caller owns the form.
std::unique_ptr<qv::frmSemenReport> openReport()
{
    auto f = std::make_unique<qv::frmSemenReport>();
    f->setPatName("John Byrne");
    f->show();
    f->activate();
    return f;
}

} // namespace

class TestSemenScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::SEMENOFFSET.setAll(double(tst_semenscreens::Offset));
        qv::MICROOFFSET.setAll(90000000.0);
    }

    void reportScreen()
    {
        // The run dates are 2 March, 5 January and 9 February, so newest first is 1, 3, 2, which
        // differs from both the order of insertion and the order of the numbers.
        tst_semenscreens::sample(1, "John Byrne", QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        tst_semenscreens::sample(2, "John Byrne", QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        tst_semenscreens::sample(3, "John Byrne", QDateTime(QDate(2026, 2, 9), QTime(9, 0)));
        auto f = openReport();
        QCOMPARE(f->lblName->text(), QStringLiteral("John Byrne"));
        QCOMPARE(column(f->grdSID, 0), (QStringList{"1", "3", "2"}));

        // Run Date twice: oldest first, then newest first.
        f->grdSID->clickCell(0, 1);
        QCOMPARE(column(f->grdSID, 0), (QStringList{"2", "3", "1"}));
        f->grdSID->clickCell(0, 1);
        QCOMPARE(column(f->grdSID, 0), (QStringList{"1", "3", "2"}));

        // Row 2 holds sample 3 here. The click lands in column 2 and the colour is checked in
        // column 1, so the highlight has to reach beyond the clicked cell.
        f->grdSID->clickCell(2, 2);
        QCOMPARE(f->grdSID->cellBackColor(2, 1), QColor(255, 255, 0));
        QVERIFY(f->txtReport->toPlainText().contains("Spermatozoa Count   :45 Million per mL"));
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), 3 + tst_semenscreens::Offset);
    }

    // Born on 7 June 1980, the patient is 19 at the run of 1 January 2000 and 39 at the run of 1
    // January 2020. Neither sample has a SemenResults row, and both are still expected in the
    // list.
    void ageSortsDescendingFirst()
    {
        auto f = std::make_unique<qv::frmSemenReport>();
        f->setPatName("John Byrne");
        f->setPatDoB("07/06/1980");
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, DoB, RunDate, SampleDate) VALUES "
                    "(?, 'John Byrne', ?, ?, ?), (?, 'John Byrne', ?, ?, ?)",
                 {1 + tst_semenscreens::Offset, QDateTime(QDate(1980, 6, 7), QTime()), QDateTime(QDate(2000, 1, 1), QTime()),
                  QDateTime(QDate(2000, 1, 1), QTime()), 2 + tst_semenscreens::Offset, QDateTime(QDate(1980, 6, 7), QTime()),
                  QDateTime(QDate(2020, 1, 1), QTime()), QDateTime(QDate(2020, 1, 1), QTime())});
        f->show();
        f->activate();
        // Newest first is also oldest age first, so the first click on the age heading leaves the
        // order as it was; the second click is the one that visibly turns it.
        QCOMPARE(column(f->grdSID, 0), (QStringList{"2", "1"}));
        f->grdSID->clickCell(0, 3);
        QCOMPARE(column(f->grdSID, 0), (QStringList{"2", "1"}));
        f->grdSID->clickCell(0, 3);
        QCOMPARE(column(f->grdSID, 0), (QStringList{"1", "2"}));
    }

    // The highlighted row, the report on show and Print are one sample,
    // after a sort and after the arrow keys.
    void printTakesTheSampleOnShow()
    {
        tst_semenscreens::sample(10, "John Byrne", QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        tst_semenscreens::sample(12, "John Byrne", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        // Sample 10 keeps the count 45, so the count in the report text tells which sample is on
        // show.
        db::exec(0, "UPDATE SemenResults SET SemenCount = '12' WHERE SampleID = ?", {12 + tst_semenscreens::Offset});
        auto f = openReport();
        QCOMPARE(column(f->grdSID, 0), (QStringList{"12", "10"}));
        // Row 2 is sample 10. The sort then moves it to row 1 and puts sample 12 in row 2, so a
        // Print that went by the old row number would queue 12.
        f->grdSID->clickCell(2, 1);
        f->grdSID->clickCell(0, 1); // Run Date: oldest first
        QCOMPARE(column(f->grdSID, 0), (QStringList{"10", "12"}));
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), 10 + tst_semenscreens::Offset);
        // Down reaches row 2 only if the current row followed sample 10 to row 1 in the sort.
        QTest::keyClick(f->grdSID, Qt::Key_Down);
        QCOMPARE(f->grdSID->row(), 2);
        QVERIFY(f->txtReport->toPlainText().contains("Spermatozoa Count   :12 Million per mL"));
        // The request for sample 10 is removed first, so that the single value read below can come
        // only from the second Print.
        db::exec(0, "DELETE FROM PrintPending");
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), 12 + tst_semenscreens::Offset);
    }

    // Print before any click queues the first listed sample.
    void printBeforeAnyClick()
    {
        tst_semenscreens::sample(4, "John Byrne", QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        auto f = openReport();
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), 4 + tst_semenscreens::Offset);
        QCOMPARE(db::scalar(0, "SELECT Ward FROM PrintPending").toString(), QStringLiteral("Ward A"));
    }

    // The history lists every analysis of the name handed over, never of what
    // the name label shows, newest first, refilled at each activation.
    void historyScreen()
    {
        // The apostrophe in the name also checks that the history query takes it as data and not
        // as the end of a quoted text.
        tst_semenscreens::sample(5, "Sean O'Brien", QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        tst_semenscreens::sample(6, "Sean O'Brien", QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
        tst_semenscreens::sample(8, "Other Patient", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        qv::frmSemenHistory h;
        h.setName("Sean O'Brien");
        QCOMPARE(h.lblName->text(), QStringLiteral("Sean O'Brien"));
        h.lblName->setText("Other Patient"); // the label only shows the name
        h.show();
        h.activate();
        QCOMPARE(h.grdHistory->textMatrix(0, 5), QStringLiteral("Motile Progressive"));
        QCOMPARE(h.grdHistory->textMatrix(0, 6), QStringLiteral("Motile Non Progressive"));
        QCOMPARE(column(h.grdHistory, 0), (QStringList{"6", "5"}));
        QCOMPARE(h.grdHistory->textMatrix(1, 3), QStringLiteral("3 ml"));
        // Stored after the first activation. A second activation that added to the grid without
        // emptying it would list 6 and 5 twice.
        tst_semenscreens::sample(7, "Sean O'Brien", QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        h.activate(); // refilled at each activation
        QCOMPARE(column(h.grdHistory, 0), (QStringList{"7", "6", "5"}));
    }
};

QV_TEST(TestSemenScreens)
#include "tst_semenscreens.moc"
