// The outstanding-work screens, offscreen: the unvalidated and unprinted
// list, the daily work list and the unfinished microbiology samples, as a
// user drives them.
#include "../OutstandingFixture.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/Format.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/screens/OutstandingSideScreens.h"
#include "statistics/screens/frmDaily.h"
#include "statistics/screens/frmNotValidatedPrinted.h"
#include "statistics/screens/frmUnfinished.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace outstandingtest;

namespace tstoutstandingscreens {

// The loaded check comes first because a screen may already be gone when cleanup runs: clicking a
// sample number, for one, unloads the unvalidated list by itself.
template <class T>
void closeIfLoaded()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

// Reads a column as the user sees it, from row 1 down, since row 0 holds the headings. A grid with
// only its heading row gives an empty list, while one blank row gives a list of one empty string;
// the refused-start test relies on that difference.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Clicks the heading of a column as the mouse does.
void clickHeading(qv::FlexGrid* g, int col)
{
    g->clickCell(0, col);
}

} // namespace tstoutstandingscreens

using namespace tstoutstandingscreens;

// The tests put their own samples in the database, open a screen, work it through its widgets and
// then read back the grid, the labels, the recorded message boxes, the printed document or the
// tables. Qt Test runs init before and cleanup after each test function and each data row, so no
// test may count on what another left behind. Data goes in before the screen lists it, and answers
// to boxes are pushed before the click that raises them.
class TestOutstandingScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // With recording on, the boxes a screen raises can be read back through shown() and
        // last(), and their answers come from push().
        qv::BoxHook::setRecording(true);
        // Gives the code NA its name, which the daily list shows as "Sodium".
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), QStringLiteral("Sodium"));
    }
    void cleanup()
    {
        closeIfLoaded<qv::frmNotValidatedPrinted>();
        closeIfLoaded<qv::frmDaily>();
        closeIfLoaded<qv::frmUnfinished>();
        // The tests set these editors to lambdas that hold references to their own local
        // variables. Left in place, a later click would write to variables that no longer exist.
        qv::OutstandingSideScreens::editAll = nullptr;
        qv::OutstandingSideScreens::editMicro = nullptr;
        // Only the microbiology test sets the offsets; undoing them here keeps its 500000 out of
        // the tests that follow.
        qv::MICROOFFSET.reset();
    }

    // ---- unvalidated and unprinted samples

    void externalFallsBackToNotValidated()
    {
        auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Biochemistry Unvalidated / Not Printed Samples"));
        f.optExt->click();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - External Unvalidated / Not Printed Samples"));
        // The boxes are counted before the click so that the check proves the refusal raised
        // exactly one, not just that the last text matches.
        const int boxes = int(qv::BoxHook::shown().size());
        f.optNotPrinted->click();
        QCOMPARE(qv::BoxHook::shown().size(), boxes + 1);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Only unvalidated samples can be searched for externals"));
        // The refused choice doesn't stay selected: the option falls back to the unvalidated
        // search.
        QVERIFY(f.optNotValidated->isChecked());
    }

    void oneListedSampleIsCountedAndQueuedOnYes()
    {
        // A user has to be logged on here because the queued row's Initiator is compared with
        // UserName below.
        qvtest::logOnTester();
        const QDate today = QDate::currentDate();
        patient(21, on(today, 9), QStringLiteral("Ann Example"), QStringLiteral("Ward 1"));
        result(QStringLiteral("BioResults"), 21, QStringLiteral("NA"), on(today, 9), 0, 0);
        auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
        f.cmdRefresh->click();
        QCOMPARE(column(f.g, 0), QStringList{"21"});
        QCOMPARE(f.lblTotal->text(), QStringLiteral("Total samples : 1"));

        // No queues nothing.
        qv::BoxHook::push(qv::vbNo);
        f.cmdPrintSamples->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Are you sure you want to send 1 samples for printing?"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);

        // Answers are taken in the order the boxes appear: Yes for the question, then OK for the
        // message that reports the count.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        f.cmdPrintSamples->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("1 Samples sent for printing"));
        const db::Row row = db::rows(0, "SELECT * FROM PrintPending").value(0);
        QCOMPARE(row[QStringLiteral("Department")].toString(), QStringLiteral("B"));
        QCOMPARE(row[QStringLiteral("Initiator")].toString(), qv::UserName);
        QCOMPARE(row[QStringLiteral("Ward")].toString(), QStringLiteral("Ward 1"));
        // The results stay unvalidated and unprinted: the sample is listed again.
        QCOMPARE(column(f.g, 0), QStringList{"21"});
    }

    // A Yes whose queueing fails (the print queue held at another
    // workstation) is told; nothing is queued and the list stays as it was.
    void samplesThatCannotBeQueuedAreToldNotSent()
    {
        qvtest::logOnTester();
        const QDate today = QDate::currentDate();
        // Two samples, so that the check after the failure shows that the whole list stayed, not
        // just a single row.
        for (qint64 id : {21, 22}) {
            patient(id, on(today, 9), QStringLiteral("Ann Example"), QStringLiteral("Ward 1"));
            result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), on(today, 9), 0, 0);
        }
        auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
        f.cmdRefresh->click();
        QCOMPARE(column(f.g, 0), (QStringList{"21", "22"}));
        // With the table renamed, the queueing has nowhere to write and fails. The name is put
        // back straight after the click and before any check, because the count below reads the
        // table and a failed QCOMPARE returns from the test at once, which would leave the table
        // renamed.
        db::exec(0, "ALTER TABLE PrintPending RENAME TO PrintPendingAway");
        qv::BoxHook::push(qv::vbYes);
        f.cmdPrintSamples->click();
        db::exec(0, "ALTER TABLE PrintPendingAway RENAME TO PrintPending");
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("\"Print Samples\" could not be done. Nothing was changed."));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);
        QCOMPARE(column(f.g, 0), (QStringList{"21", "22"}));
    }

    void aClickOnTheNumberOpensTheSampleForAUserOnly()
    {
        const QDate today = QDate::currentDate();
        // 5 and 40 tell a numeric sort from a text sort. Descending by number gives 40, 5, but as
        // text "5" comes after "4", so descending would give 5, 40.
        for (qint64 id : {5, 40}) {
            patient(id, on(today, 9));
            result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), on(today, 9), 0, 0);
        }
        QString opened;
        qv::OutstandingSideScreens::editAll = [&](const QString& s) { opened = s; };
        auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
        f.cmdRefresh->click();
        // The heading sorts descending first, then ascending.
        clickHeading(f.g, 0);
        QCOMPARE(column(f.g, 0), (QStringList{"40", "5"}));
        clickHeading(f.g, 0);
        QCOMPARE(column(f.g, 0), (QStringList{"5", "40"}));

        // After the second sort row 2 holds sample 40. Nobody is logged on yet, so the click only
        // brings up the message and the editor is not called.
        f.g->clickCell(2, 0);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Please logon to system to view sample"));
        QVERIFY(opened.isEmpty());
        qvtest::logOnTester();
        f.g->clickCell(2, 1); // not the number's column
        QVERIFY(opened.isEmpty());
        f.g->clickCell(2, 0);
        QCOMPARE(opened, QStringLiteral("40"));
        // Opening the sample unloads the list, so f must not be used after that click.
        QVERIFY(!qv::Screen::isLoaded<qv::frmNotValidatedPrinted>());
    }

    void theListPrintsItsRows()
    {
        const QDate today = QDate::currentDate();
        patient(77, on(today, 9), QStringLiteral("Printed Patient"));
        result(QStringLiteral("BioResults"), 77, QStringLiteral("NA"), on(today, 9), 0, 0);
        auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
        f.cmdRefresh->click();
        f.bprint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Unvalidated / Not Printed Samples List")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Printed Patient")));
        QVERIFY(text.contains(QStringLiteral("Patient Name")));
    }

    // A sample number or chart longer than its printed column widens the
    // column for the whole list: neither is cut.
    void theListPrintsNumbersAndChartsWhole_data()
    {
        // Each row makes one of the two columns too long for its usual width and leaves the other
        // short.
        QTest::addColumn<qint64>("sample");
        QTest::addColumn<QString>("chart");
        QTest::newRow("a chart longer than its column") << qint64(78) << "MRN-2026-00123456";
        // 12345678901 is also beyond the 32-bit limit of 2147483647, so the number has to stay a
        // qint64 all the way from the table to the printout.
        QTest::newRow("a sample number longer than its column") << qint64(12345678901) << "C1";
    }
    void theListPrintsNumbersAndChartsWhole()
    {
        QFETCH(qint64, sample);
        QFETCH(QString, chart);
        const QDate today = QDate::currentDate();
        // Sample 77 is the ordinary row beside the long one, so the widened column is tried on a
        // list of more than one row.
        for (qint64 id : {qint64(77), sample}) {
            patient(id, on(today, 9), QStringLiteral("Printed Patient"));
            result(QStringLiteral("BioResults"), id, QStringLiteral("NA"), on(today, 9), 0, 0);
        }
        db::exec(0, "UPDATE Demographics SET Chart = ? WHERE SampleID = ?", {chart, sample});
        auto& f = qvtest::openScreen<qv::frmNotValidatedPrinted>();
        f.cmdRefresh->click();
        f.bprint->click();
        // Both patients share one name, which picks their lines out from the headings; the count
        // of 2 then shows that each sample printed on one line.
        QStringList rows;
        for (const qvtest::PdfPage& page : qvtest::pdfPages(qv::Printer().lastDocument()))
            for (const QString& line : page.lines())
                if (line.contains(QStringLiteral("Printed Patient")))
                    rows << line;
        QCOMPARE(rows.size(), 2);
        // Anchored at the line start and closed by the column bars, so a cut value cannot match.
        // For the first data row it wants 78, a bar, the name, a bar, the full MRN-2026-00123456
        // and a bar, with only spaces as padding. The chart is escaped so that its characters are
        // taken literally.
        const QRegularExpression wanted(QStringLiteral("^%1\\s*\\|Printed Patient\\s*\\|%2\\s*\\|")
                                            .arg(sample)
                                            .arg(QRegularExpression::escape(chart)));
        QVERIFY2(rows.filter(wanted).size() == 1, qPrintable(rows.join('\n')));
    }

    // ---- the daily work list

    void startWithoutADisciplineAsksForOne()
    {
        auto& f = qvtest::openScreen<qv::frmDaily>();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Daily Report"));
        QVERIFY(!f.optMicro->isEnabled());
        f.cmdRefresh->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No Discipline Choosen!"));
        // The refused start still leaves the grid on show.
        QVERIFY(f.g->isVisible());
        f.bprint->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Nothing to print"));
    }

    void aFromTimeAfterTheToTimeIsRefused()
    {
        auto& f = qvtest::openScreen<qv::frmDaily>();
        f.tFromTime->setText(QStringLiteral("12:00:00"));
        f.tToTime->setText(QStringLiteral("08:00:00"));
        // The check under test runs when the To box loses the focus, so the box must really have
        // it first. Focus may arrive late, hence the wait.
        f.tToTime->setFocus();
        QTRY_VERIFY(f.tToTime->hasFocus());
        // Moving on to the button triggers the check: 12:00 to 08:00 is refused and the focus goes
        // back to the To box.
        f.cmdRefresh->setFocus();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Start Time should less than End Time"));
        QTRY_VERIFY(f.tToTime->hasFocus());
        // 13:00 is after 12:00, so the same box now passes. The validators are called directly
        // from here on, without moving the focus.
        f.tToTime->setText(QStringLiteral("13:00:00"));
        QVERIFY(f.tToTime_Validate());
        f.tFromTime->setText(QStringLiteral("25:00:00"));
        QVERIFY(!f.tFromTime_Validate());
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Please Enter a Valid Time"));
    }

    // A list started on a window of time that is none says so instead of
    // showing an empty list, as if nothing were outstanding; referred tests
    // go by their whole day whatever the boxes hold.
    void aWindowThatIsNoneIsRefusedAtStart_data()
    {
        QTest::addColumn<bool>("referred");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The message expected on Start; an empty text means that no box should appear and the
        // list should fill.
        QTest::addColumn<QString>("said");
        QTest::newRow("a From time that is none") << false << "25:00:00" << "23:59:59" << "Please Enter a Valid Time";
        QTest::newRow("a To time that is none") << false << "00:00:00" << "23:61:00" << "Please Enter a Valid Time";
        QTest::newRow("a From time after the To time")
            << false << "12:00:00" << "08:00:00" << "Start Time should less than End Time";
        QTest::newRow("referred tests whatever the boxes hold") << true << "25:00:00" << "08:00:00" << "";
    }
    void aWindowThatIsNoneIsRefusedAtStart()
    {
        QFETCH(bool, referred);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, said);
        const QDate today = QDate::currentDate();
        // Sample 50 gets both a biochemistry request and a referred test, so either discipline
        // lists the same single sample.
        patient(50, on(today, 9), QStringLiteral("Work Patient"));
        request(QStringLiteral("BioRequests"), 50, QStringLiteral("NA"), 0);
        db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (50, 'Zinc', ?)", {on(today, 9)});
        auto& f = qvtest::openScreen<qv::frmDaily>();
        (referred ? f.optExt : f.optBio)->click();
        // Choosing the discipline already fills the list, before the times are changed. A refused
        // Start therefore has to clear rows that were there, not merely fail to add some.
        QCOMPARE(f.lblTotal->text(), QStringLiteral("Total samples : 1"));
        f.tFromTime->setText(from);
        f.tToTime->setText(to);
        const qsizetype before = qv::BoxHook::shown().size();
        f.cmdRefresh->click();
        QCOMPARE(qv::BoxHook::shown().size() - before, qsizetype(said.isEmpty() ? 0 : 1));
        if (!said.isEmpty())
            QCOMPARE(qv::BoxHook::last().text, said);
        // A refused start leaves one blank row, read as a single empty string, and not a grid
        // without rows.
        QCOMPARE(column(f.g, 0), QStringList{said.isEmpty() ? "50" : ""});
        QCOMPARE(f.lblTotal->text(), said.isEmpty() ? QStringLiteral("Total samples : 1") : QString());
        QVERIFY(f.g->isVisible());
        f.bprint->click();
        // Compares two truths: printing is turned down exactly when the start was refused.
        QCOMPARE(qv::BoxHook::last().text == QLatin1String("Nothing to print"), !said.isEmpty());
    }

    void aDisciplineListsAndPrints()
    {
        const QDate today = QDate::currentDate();
        patient(50, on(today, 9), QStringLiteral("Work Patient"));
        request(QStringLiteral("BioRequests"), 50, QStringLiteral("NA"), 0);
        // Puts the same sample on the haematology list too, dated by its run.
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate) VALUES (50, ?)", {on(today, 9)});
        auto& f = qvtest::openScreen<qv::frmDaily>();
        f.optBio->click();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Daily Biochemistry Worklist"));
        QCOMPARE(f.g->textMatrix(1, 6), QStringLiteral("Sodium"));
        QCOMPARE(f.lblTotal->text(), QStringLiteral("Total samples : 1"));
        f.bprint->click();
        const QString text = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(text.contains(QStringLiteral("Daily worklist for")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Work Patient")));
        // Another day in the box without Start: the printout names the day listed.
        f.dt->setDate(today.addDays(-3));
        f.bprint->click();
        const QString again = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(again.contains(QStringLiteral("Daily worklist for ") + qv::Format(today, QStringLiteral("dd/mmm/yyyy"))),
                 qPrintable(again));
        // The box goes back to today, the day of the sample, before another discipline is listed.
        f.dt->setDate(today);

        f.optHaem->click();
        // Haematology hides the tests column by giving it no width. The external list, chosen
        // next, must bring it back to 2500.
        QCOMPARE(f.g->colWidth(6), 0);
        QCOMPARE(column(f.g, 0), QStringList{"50"});
        f.optExt->click();
        QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane - Daily External Outstanding"));
        // This sample has no referred test, so the external list is empty and its total is blank,
        // not "0".
        QCOMPARE(f.lblTotal->text(), QString());
        QCOMPARE(f.g->colWidth(6), 2500);
    }

    // The work list's last page never holds its last row alone: a list one
    // row longer than the first page holds takes two rows over.
    void theWorkListsLastRowNeverStandsAlone()
    {
        const QDate today = QDate::currentDate();
        // Empties both tables, lists the given number of samples and returns how many rows each
        // printed page holds. Closing the screen at the end lets the next call start on a fresh
        // one.
        const auto listOf = [&](int samples) {
            db::exec(0, "DELETE FROM Demographics");
            db::exec(0, "DELETE FROM BioRequests");
            for (int k = 0; k < samples; ++k) {
                patient(1000 + k, on(today, 9), QStringLiteral("Work Patient"));
                request(QStringLiteral("BioRequests"), 1000 + k, QStringLiteral("NA"), 0);
            }
            auto& f = qvtest::openScreen<qv::frmDaily>();
            f.optBio->click();
            f.bprint->click();
            // The rows of each page.
            QList<int> rows;
            for (const qvtest::PdfPage& page : qvtest::pdfPages(qv::Printer().lastDocument())) {
                rows << 0;
                // Sample numbers run from 1000, so a row is a line that starts with 1, three more
                // digits and a space. This holds for up to 1000 samples.
                for (const QString& line : page.lines())
                    if (QRegularExpression(QStringLiteral("^1\\d{3} ")).match(line).hasMatch())
                        ++rows.last();
            }
            closeIfLoaded<qv::frmDaily>();
            return rows;
        };
        // 150 samples must spill onto a second page; only then does the first page's count show
        // how many rows a page takes.
        const QList<int> full = listOf(150);
        QVERIFY(full.size() >= 2);
        const int firstPage = full.first();
        // If the first page took 40 rows, 41 samples would have to print as 39 and 2, not 40 and
        // 1. The sum checked last shows that no row is lost or repeated in the move.
        const QList<int> oneMore = listOf(firstPage + 1);
        QCOMPARE(oneMore.size(), 2);
        QCOMPARE(oneMore.last(), 2);
        QCOMPARE(oneMore.first() + oneMore.last(), firstPage + 1);
    }

    // ---- unfinished microbiology samples

    void unfinishedSectionsSortAndOpen()
    {
        // Microbiology samples are stored with the offset added and shown without it: 500001 is
        // listed as 1.
        qv::MICROOFFSET.setAll(500000);
        const QDate today = QDate::currentDate();
        patient(500001, on(today.addDays(-1), 9));
        section(500001, QStringLiteral("U"), 0);
        section(500001, QStringLiteral("D"), 0);
        patient(500002, on(today, 9));
        section(500002, QStringLiteral("F"), 0);
        qint64 opened = 0;
        qv::OutstandingSideScreens::editMicro = [&](qint64 typed) { opened = typed; };

        auto& f = qvtest::openScreen<qv::frmUnfinished>();
        QCOMPARE(f.dt->date(), today.addDays(-3));
        // There is one row for each unfinished section, not for each sample, so sample 1 appears
        // twice, for urine and for C & S.
        QCOMPARE(column(f.g, 0), (QStringList{"1", "1", "2"}));
        QCOMPARE(column(f.g, 1), (QStringList{"Urine", "C & S", "Faeces"}));

        // "Date" twice: oldest first, then newest first; the number next
        // sorts descending, the flag having turned over twice.
        clickHeading(f.g, 2);
        QCOMPARE(column(f.g, 0).last(), QStringLiteral("2"));
        clickHeading(f.g, 2);
        QCOMPARE(column(f.g, 0).first(), QStringLiteral("2"));
        clickHeading(f.g, 1);
        QCOMPARE(column(f.g, 1), (QStringList{"Urine", "Faeces", "C & S"}));

        f.optDept[8]->click();
        QCOMPARE(column(f.g, 1), QStringList{"C & S"});
        // In a Qt button text a single ampersand marks a shortcut key and is not shown, so the
        // caption doubles it, while the grid cell holds the plain "C & S".
        QCOMPARE(f.optDept[8]->text(), QStringLiteral("C && S"));
        // Clicks the section column: here, unlike the unvalidated list, the number's column is not
        // the only one that opens the sample.
        f.g->clickCell(1, 1);
        // The editor receives the number as typed, 1, and not the stored 500001.
        QCOMPARE(opened, 1);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file: its
// generated code, through which Qt Test finds the slots, has to be compiled here.
QV_TEST(TestOutstandingScreens)
#include "tst_outstandingscreens.moc"
