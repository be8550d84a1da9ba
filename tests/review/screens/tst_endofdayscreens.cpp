// The end-of-day screens as the scientist uses them at day's end.
#include "ReviewFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "review/screens/EndOfDayScreens.h"
#include "review/screens/frmEndDayExtCommon.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/RefuseWrites.h"
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace reviewtest;
using namespace qv::review;

namespace tst_endofdayscreens {

// The end-of-day screens take the day they list from the clock, so the moment passed here decides
// which results a screen opens with. Seeded results are timed 09:00, so at 17:00 on Day they
// already lie in the past.
template <class T>
T& openOn(const QDate& day)
{
    return qvtest::openAt<T>(QDateTime(day, QTime(17, 0)));
}

using qvtest::closeIfOpen;

// Reading starts at row 1 because row 0 holds the headings. A list with nothing in it still keeps
// one blank row, so the tests compare it with a list of one empty string and not with an empty
// list.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// The values are uneven on purpose of the sort test: 102 holds 9 and its neighbours 10, which
// order differently as text and as numbers. The samples land on rows 1 to 3 in the order of their
// numbers, and the block tests select them by those rows.
void threeSamples(EodDept dept)
{
    addTest(dept, QStringLiteral("NA"), QStringLiteral("Na"));
    for (qint64 id : {101, 102, 103}) {
        addPatient(id, QStringLiteral("PATIENT %1").arg(id));
        addResult(dept, id, QStringLiteral("NA"), id == 102 ? QStringLiteral("9") : QStringLiteral("10"),
                  QDateTime(Day, QTime(9, 0)));
    }
}

} // namespace tst_endofdayscreens

using namespace tst_endofdayscreens;

// Each test seeds its tests, patients and results first and opens the screen afterwards, because
// the list is filled while the screen opens. Rows added later would not show until the list is
// read again.
class TestEndOfDayScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }
    // Qt Test runs this after each data row, also when a failed check has made the test return
    // early, so no screen stays open into the next test. A test opens one of the four at most,
    // hence the closing only of what is open.
    void cleanup()
    {
        closeIfOpen<qv::frmDayEndCommon>();
        closeIfOpen<qv::frmEndDayImmCommon>();
        closeIfOpen<qv::frmEndDayEndCommon>();
        closeIfOpen<qv::frmEndDayExtCommon>();
    }

    void theListOpensOnToday()
    {
        threeSamples(EodDept::Biochemistry);
        auto& f = openOn<qv::frmDayEndCommon>(Day);
        QCOMPARE(column(f.g, 0), (QStringList{"101", "102", "103"}));
        QCOMPARE(f.g->textMatrix(0, 6), QStringLiteral("Na"));
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("PATIENT 101"));
        // isHidden() is true only for a widget that was itself hidden, so this cannot pass merely
        // because a parent is not showing.
        QVERIFY(f.cmdStart->isHidden());
    }

    // A day chosen in the drop-down calendar refills the list, by the mouse
    // or by the keys (arrows, then Enter); so does a day typed in the box
    // itself and finished with Enter.
    void aDayChosenInTheCalendarRefillsTheList_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<bool>("inTheBox");
        QTest::newRow("clicked") << false << false;
        QTest::newRow("arrow keys and Enter") << true << false;
        // This row never reaches the byKeys choice, since the inTheBox branch returns before it.
        QTest::newRow("typed in the box and Enter") << true << true;
    }
    void aDayChosenInTheCalendarRefillsTheList()
    {
        QFETCH(bool, byKeys);
        QFETCH(bool, inTheBox);
        threeSamples(EodDept::Immunology);
        // Opening one day late gives an empty list, so samples 101 to 103 can appear only through
        // the choice of Day.
        auto& f = openOn<qv::frmEndDayImmCommon>(Day.addDays(1));
        QCOMPARE(column(f.g, 0), QStringList{""});
        if (inTheBox) {
            f.dtRunDate->setFocus();
            // Focus arrives through the event loop, so it is waited for and not checked at once.
            QTRY_VERIFY(f.dtRunDate->hasFocus());
            // With the day section selected, the typed digits replace the day and leave month and
            // year alone. Day is 12 March 2024 and the box opens on the 13th, so typing 12 is
            // enough to reach it.
            f.dtRunDate->setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(f.dtRunDate, QString::number(Day.day()));
            QCOMPARE(column(f.g, 0), QStringList{""}); // half typed chooses nothing yet
            QTest::keyClick(f.dtRunDate, Qt::Key_Return);
            QCOMPARE(f.dtRunDate->date(), Day);
            QCOMPARE(column(f.g, 0), (QStringList{"101", "102", "103"}));
            return;
        }
        // Qt returns this widget only while the box has its calendar popup switched on. It belongs
        // to the box, so the test must not delete it.
        QCalendarWidget* calendar = f.dtRunDate->calendarWidget();
        // The calendar drops down from the box's arrow.
        QTest::mouseClick(f.dtRunDate, Qt::LeftButton, {}, QPoint(f.dtRunDate->width() - 6, f.dtRunDate->height() / 2));
        QTRY_VERIFY(calendar->isVisible());
        if (byKeys) {
            // The keys have to go to the item view inside the calendar that shows the days, not to
            // the calendar widget around it.
            auto* days = calendar->findChild<QAbstractItemView*>();
            QVERIFY(days);
            // One step left goes from the 13th to the 12th, which is Day.
            QTest::keyClick(days, Qt::Key_Left);
            QCOMPARE(column(f.g, 0), QStringList{""}); // moving chooses nothing yet
            QTest::keyClick(days, Qt::Key_Return);
        } else {
            // Selecting a date from code does not emit clicked, so the signal a mouse press would
            // bring is sent by hand.
            calendar->setSelectedDate(Day);
            emit calendar->clicked(Day);
        }
        QVERIFY(!calendar->isVisible());
        QCOMPARE(f.dtRunDate->date(), Day);
        QCOMPARE(column(f.g, 0), (QStringList{"101", "102", "103"}));
    }

    void noEndOfDayTestSaysSo()
    {
        // The closing false defines the test without making it an end-of-day test, so the screen
        // finds none to list. The message comes up during opening, and no click is needed.
        addTest(EodDept::Immunology, QStringLiteral("IGG"), QStringLiteral("IgG"), false);
        openOn<qv::frmEndDayImmCommon>(Day);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No Tests Chosen!"));
    }

    // As text "9" is greater than "10", because the first characters decide, so descending order
    // gives 9, 10, 10; sorting by number would give 10, 10, 9. The second click on the same
    // heading turns the order round.
    void theFirstHeadingClickSortsDescendingAsText()
    {
        threeSamples(EodDept::Biochemistry);
        auto& f = openOn<qv::frmDayEndCommon>(Day);
        f.g->clickCell(0, 6);
        QCOMPARE(column(f.g, 6), (QStringList{"9", "10", "10"}));
        f.g->clickCell(0, 6);
        QCOMPARE(column(f.g, 6), (QStringList{"10", "10", "9"}));
    }

    void aBlockDraggedUpValidatesItsSamples_data()
    {
        QTest::addColumn<int>("dept");
        QTest::newRow("biochemistry") << int(EodDept::Biochemistry);
        QTest::newRow("endocrinology writes the user too") << int(EodDept::Endocrinology);
    }
    void aBlockDraggedUpValidatesItsSamples()
    {
        QFETCH(int, dept);
        const auto d = EodDept(dept);
        threeSamples(d);
        addPatient(104, QStringLiteral("NOT SELECTED"));
        // Sample 104 fills row 4, just below the block, so a block that reached one row too far
        // would validate it.
        addResult(d, 104, QStringLiteral("NA"), QStringLiteral("11"), QDateTime(Day, QTime(9, 0)));
        // Both branches must yield one type, so the first is cast to the shared base and the
        // second converts to it. Only the chosen branch runs, so one screen is opened.
        qv::EndOfDayScreen& f = d == EodDept::Biochemistry ? static_cast<qv::EndOfDayScreen&>(openOn<qv::frmDayEndCommon>(Day))
                                                           : openOn<qv::frmEndDayEndCommon>(Day);
        // The block starts at row 3 and ends at row 1, so the selection's start is greater than
        // its end. Rows 1 to 3 must still all be taken.
        f.g->setRow(3);
        f.g->setRowSel(1);
        f.bBlockValidate->click();
        const QString table = eodResultsTable(d);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1 AND Operator = ?").arg(table),
                            {qv::UserCode})
                     .toInt(),
                 3);
        // A NULL also reads as 0 here, so a Valid column never written counts as not validated.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM %1 WHERE SampleID = 104").arg(table)).toInt(), 0);
    }

    // A block validation that fails (the results taken away, a sample's write
    // refused) stops at that sample: the samples before it stay validated,
    // the rest are not, and one sentence says exactly that.
    void aFailedBlockValidationSaysHowFarItWent_data()
    {
        QTest::addColumn<QString>("failure"); // "away": the table renamed before the run; else the sample refused
        QTest::addColumn<QList<int>>("valid"); // 101, 102 and 103 afterwards
        QTest::addColumn<QString>("told");
        QTest::newRow("the results taken away before the run")
            << "away" << QList<int>{0, 0, 0} << "\"Block Validate\" could not be done. Nothing was changed.";
        QTest::newRow("the last sample refused")
            << "103" << QList<int>{1, 1, 0} << "Samples 101 and 102 were validated; 103 could not be. Nothing more was changed.";
        // The first three characters name the sample whose write is refused, here 103, and the
        // ending asks for 102 to be changed beforehand. So 101 is validated, 102 is passed over as
        // changed and 103 stops the run, giving 1, 0, 0.
        QTest::newRow("102 changed elsewhere, 103 refused: the list read again shows 102 as stored")
            << "103 after 102 changed" << QList<int>{1, 0, 0}
            << "Sample 101 was validated; 103 could not be. Nothing more was changed.\nThe results of sample 102 were "
               "changed at another workstation after the list was read, so it was not validated. The list now shows "
               "them as stored.";
    }
    void aFailedBlockValidationSaysHowFarItWent()
    {
        QFETCH(QString, failure);
        QFETCH(QList<int>, valid);
        QFETCH(QString, told);
        threeSamples(EodDept::Biochemistry);
        auto& f = openOn<qv::frmDayEndCommon>(Day);
        // Messages are cleared and recorded only once the screen is open, so the comparison below
        // sees just what the click brought up.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f.g->setRow(1);
        f.g->setRowSel(3);
        {
            // The refusal is set up only for the rows that name a sample, and it ends with this
            // block, before the stored values are checked.
            std::optional<RefuseWrites> refuse;
            // The table is changed behind the open screen, so the list still holds 9 for sample
            // 102 while the table holds 11.
            if (failure.endsWith(QLatin1String("after 102 changed")))
                db::exec(0, QStringLiteral("UPDATE BioResults SET Result = '11' WHERE SampleID = 102"));
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE BioResults RENAME TO BioResultsAway"));
            else
                refuse.emplace(QStringLiteral("BioResults"), QStringLiteral("UPDATE"),
                               QStringLiteral("old.SampleID = %1").arg(failure.left(3)));
            f.bBlockValidate->click();
            // The table needs its name back before the checks below, which read BioResults.
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE BioResultsAway RENAME TO BioResults"));
        }
        // Comparing the whole list also proves that a single box came up, even where the text has
        // two parts.
        QCOMPARE(qv::BoxHook::texts(), QStringList{told});
        for (int k = 0; k < 3; ++k)
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT COALESCE(Valid, 0) FROM BioResults WHERE SampleID = ?"), {101 + k})
                         .toInt(),
                     valid[k]);
        // A failed run must leave the list filled, also when the table was away during the click.
        QCOMPARE(column(f.g, 0), (QStringList{"101", "102", "103"}));
    }

    // On the immunology and endocrinology lists Block Validate is there before
    // any click and takes the current row alone: the first after filling.
    void blockValidateBeforeAnyClickTakesTheFirstRow_data()
    {
        QTest::addColumn<int>("dept");
        QTest::newRow("immunology") << int(EodDept::Immunology);
        QTest::newRow("endocrinology") << int(EodDept::Endocrinology);
    }
    void blockValidateBeforeAnyClickTakesTheFirstRow()
    {
        QFETCH(int, dept);
        const auto d = EodDept(dept);
        threeSamples(d);
        qv::EndOfDayScreen& f = d == EodDept::Immunology ? static_cast<qv::EndOfDayScreen&>(openOn<qv::frmEndDayImmCommon>(Day))
                                                         : openOn<qv::frmEndDayEndCommon>(Day);
        QVERIFY(f.bBlockValidate->isVisible());
        // No row is set before this click, so the screen's own starting row decides: row 1, sample
        // 101.
        f.bBlockValidate->click();
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT SampleID FROM %1 WHERE Valid = 1").arg(eodResultsTable(d))).toLongLong(),
                 101);
        // The query above reads one value and would still give 101 if further samples were
        // validated too; the count rules that out.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1").arg(eodResultsTable(d))).toInt(), 1);
    }

    void theListingPrintsTheWardsCode_data()
    {
        QTest::addColumn<QString>("ward");
        QTest::newRow("sample holds the ward's name") << QStringLiteral("Medical 1");
        QTest::newRow("sample holds the ward's code") << QStringLiteral("MED1");
    }
    // The sample may hold the ward as name or as code, and the listing must print MED1 for both.
    // With the name stored, the code has to be looked up in Wards.
    void theListingPrintsTheWardsCode()
    {
        QFETCH(QString, ward);
        db::exec(0, QStringLiteral("INSERT INTO Wards (Code, Text, HospitalCode, InUse, ListOrder) VALUES (?, ?, ?, 1, 1)"),
                 {QStringLiteral("MED1"), QStringLiteral("Medical 1"), QStringLiteral("P")});
        addTest(EodDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Na"));
        addPatient(101, QStringLiteral("ANNE"), ward);
        addResult(EodDept::Biochemistry, 101, QStringLiteral("NA"), QStringLiteral("140"), QDateTime(Day, QTime(9, 0)));
        auto& f = openOn<qv::frmDayEndCommon>(Day);
        f.bprint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("End of day report for 12/Mar/2024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("MED1")), qPrintable(text));
        // Without this check, a listing that printed the name beside the code would pass.
        QVERIFY2(!text.contains(QStringLiteral("Medical 1")), qPrintable(text));
    }

    void theExternalPrintKeepsTheListedDate()
    {
        addPatient(101, QStringLiteral("ANNE"));
        // Sent at 23:30, the record tests the late end of the day: a search that stopped at
        // midnight at its start, or at the clock's 17:00, would miss it.
        db::exec(0, QStringLiteral("INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (?, ?, ?)"),
                 {101, QStringLiteral("Vitamin D"), QDateTime(Day, QTime(23, 30))});
        auto& f = openOn<qv::frmEndDayExtCommon>(Day);
        // Here the list is filled by the start button.
        f.cmdStart->click();
        QCOMPARE(f.lblTotalRecords->text(), QStringLiteral("Total records found: 1"));
        // The date moves to 15 March without a new start, so the list still holds the records of
        // the 12th. The report must carry the date of what it lists, not the one now in the box.
        f.dtRunDate->setDate(Day.addDays(3));
        f.breport->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("External End of Day report for 12/Mar/2024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Vitamin D")), qPrintable(text));
    }
};

QV_TEST(TestEndOfDayScreens)
#include "tst_endofdayscreens.moc"
