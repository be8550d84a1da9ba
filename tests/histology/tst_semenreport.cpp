// A patient's semen samples, the composed report, the comment lines, the
// reprint request and the history rows.
#include "results/EntryFixture.h"
#include "db/StatementCount.h"
#include "frame/core/Clock.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "histology/SemenReport.h"
#include "histology/SemenStore.h"
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_semenreport {
// Added to the number a user types to get the stored SampleID: sample 5 is stored as 70000005.
constexpr qint64 Offset = 70000000;

// Chart, sex and date of birth are variants so that a test can store a null or an empty text,
// which the search has to treat alike. A filled year marks the row as a case, not a semen sample.
void sample(int typed, const QString& name, const QVariant& chart, const QVariant& sex, const QVariant& dob,
            const QVariant& run, const QVariant& sampleDate, int valid = 1, const QString& year = {})
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Chart, Sex, DoB, RunDate, SampleDate, Valid, HYear, Addr0, "
                "Addr1, Ward, GP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1 Main St', 'Town', 'Ward A', 'Dr Green')",
             {typed + tst_semenreport::Offset, name, chart, sex, dob, run, sampleDate, valid, year});
}

// Progressive motility is 40 and Motility a single blank, so each analysis has one value to print
// and one to leave out. Morphology is not stored here; the tests add it as rows of GenericResults.
void results(int typed, const QString& count, const QString& volume = QStringLiteral("3"))
{
    db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Consistency, MotilityPro, Motility) "
                "VALUES (?, ?, ?, 'Mucoid', '40', ' ')",
             {typed + tst_semenreport::Offset, volume, count});
}
} // namespace tst_semenreport

// A time in March 2026. Without hour and minute it is midnight, which the sample list shows as a
// date alone.
QDateTime at(int day, int h = 0, int m = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m));
}

} // namespace

class TestSemenReport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // The same constant is used by sample() and results(), so the rows they store fall into
        // the range searched.
        qv::SEMENOFFSET.setAll(double(tst_semenreport::Offset));
        // Lies above the semen numbers used here. samplesOfAPatient sets the two offsets equal and
        // then expects no samples.
        qv::MICROOFFSET.setAll(90000000.0);
    }

    // A patient is matched on name, chart, date of birth and sex together. An empty field matches
    // samples where it is missing, and does not stand for any value.
    void samplesOfAPatient()
    {
        const QDateTime dob(QDate(1980, 6, 7), QTime(0, 0));
        tst_semenreport::sample(1, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2, 9, 15));
        // Empty texts where sample 1 has nulls; both must be found by the same search.
        tst_semenreport::sample(2, "John Byrne", "", "", db::nullDateTime(), at(5), at(5));
        tst_semenreport::sample(3, "John Byrne", "C1", "M", dob, at(3), db::nullDateTime());
        tst_semenreport::sample(4, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(4), at(4), 1, "2026"); // a case
        // Sample 3 has the same name but also a chart, sex and date of birth, so it is another
        // patient for this search. Sample 4 carries a year and is left out as a case.
        QList<qv::SemenSampleRow> rows = qv::SemenSamplesOf({"John Byrne", "", "", ""});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].number, QStringLiteral("2")); // newest run first
        QCOMPARE(rows[0].sampleDateText, QStringLiteral("05/03/2026"));
        // The time is shown because it is not midnight, unlike that of the row above.
        QCOMPARE(rows[1].sampleDateText, QStringLiteral("02/03/2026 09:15"));
        QCOMPARE(rows[1].address, QStringLiteral("1 Main St Town"));

        // The date of birth is given as day/month/year, so this is 7 June 1980, as stored for
        // sample 3.
        rows = qv::SemenSamplesOf({"John Byrne", "C1", "07/06/1980", "M"});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].sampleDateText, QStringLiteral("Not Specified"));
        // The date of birth is known, but the sample has no sample date, and the age is left
        // empty.
        QCOMPARE(rows[0].age, QString());

        qv::MICROOFFSET.setAll(double(tst_semenreport::Offset));
        QVERIFY(qv::SemenSamplesOf({"John Byrne", "", "", ""}).isEmpty());
    }

    // A sample not yet run is listed after the run ones on either database.
    void aSampleNotYetRunIsListedLast()
    {
        tst_semenreport::sample(1, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2));
        // It has the newest sample date of the three, so an order by sample date would put it
        // first. By run date the order is 4 March, 2 March, then the one without.
        tst_semenreport::sample(2, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), db::nullDateTime(),
                                at(6));
        tst_semenreport::sample(3, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(4), at(4));
        QStringList numbers;
        for (const qv::SemenSampleRow& r : qv::SemenSamplesOf({"John Byrne", "", "", ""}))
            numbers << r.number;
        QCOMPARE(numbers, (QStringList{"3", "1", "2"}));
    }

    void report()
    {
        // The last argument stores the demographics as not validated, which puts the warning at
        // the top of the report.
        tst_semenreport::sample(5, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2), 0);
        db::exec(0, "UPDATE Demographics SET ClDetails = 'Post vasectomy'");
        tst_semenreport::results(5, "45");
        QString text = qv::PlainText(qv::SemenReportRuns(5 + tst_semenreport::Offset));
        QVERIFY(text.startsWith("DEMOGRAPHICS NOT VALIDATED\nClinical Details: Post vasectomy\nSemen Analysis\n\n"));
        // Labels are filled with blanks to twenty characters before the colon, so the values line
        // up. The unit is added to the stored count.
        QVERIFY2(text.contains("Spermatozoa Count   :45 Million per mL"), qPrintable(text));
        QVERIFY(text.contains("Volume              :3 mL"));
        QVERIFY(text.contains("Progressive         :40 %"));
        QVERIFY(!text.contains("Motile              :")); // blank
        QVERIFY(!text.contains("Morphology"));
        QVERIFY(text.endsWith(".________________________End of Report________________________.\n"));
        const QList<qv::ReportRun> runs = qv::SemenReportRuns(5 + tst_semenreport::Offset);
        // The warning is the first run, with a format of its own, so it stands out from the text
        // that follows.
        QCOMPARE(runs[0].colour, 255);
        QVERIFY(runs[0].bold && runs[0].underline);

        db::exec(0, "UPDATE SemenResults SET SemenCount = 'Aspermatazoa/None Seen'");
        db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, 'SemenMorphResult', '4')",
                 {5 + tst_semenreport::Offset});
        text = qv::PlainText(qv::SemenReportRuns(5 + tst_semenreport::Offset));
        // This stored text is printed without the unit: after it come blanks at most, then the end
        // of the line.
        QVERIFY(text.contains(QRegularExpression("Spermatozoa Count   :Aspermatazoa/None Seen *\n")));
        QVERIFY(!text.contains("Morphology")); // one row alone
        // Morphology takes two rows, the figure and its description. With both present they are
        // joined as "4 % Normal Forms"; with the figure alone the line was left out.
        db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, 'SemenMorphDescription', "
                    "'% Normal Forms')",
                 {5 + tst_semenreport::Offset});
        QVERIFY(qv::PlainText(qv::SemenReportRuns(5 + tst_semenreport::Offset)).contains("Morphology          :4 % Normal Forms"));
        // A sample that does not exist gives no runs at all, not a heading and an end line.
        QVERIFY(qv::SemenReportRuns(99 + tst_semenreport::Offset).isEmpty());
    }

    // What the laboratory stored reaches the report whole: a result longer
    // than its column, a comment longer than eight lines.
    void nothingStoredIsCutFromTheReport()
    {
        tst_semenreport::sample(7, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2));
        // Free text of 32 characters. It is printed in full and still followed by the unit, unlike
        // the "None Seen" text in the test above.
        tst_semenreport::results(7, "Too numerous to count accurately");
        QStringList words;
        // Twelve words of 79 characters, each of a different letter. Two do not fit on one line of
        // 80, so the comment needs twelve lines, and a lost one is named by its letter.
        for (int i = 0; i < 12; ++i)
            words << QString(79, QChar('a' + i));
        qv::Observations::Save(QString::number(7 + tst_semenreport::Offset), true, {{"Semen", words.join(' ')}});
        const QString text = qv::PlainText(qv::SemenReportRuns(7 + tst_semenreport::Offset));
        QVERIFY2(text.contains("Spermatozoa Count   :Too numerous to count accurately Million per mL\n"), qPrintable(text));
        for (const QString& w : words)
            QVERIFY2(text.contains(w), qPrintable(w));
    }

    // The function gives a fixed number of lines: text beyond them is dropped and unused ones are
    // empty.
    void commentLines()
    {
        QStringList nine;
        // The letters run from b to j, so the eighth line is made of i, and the ninth, of j, has
        // no place left.
        for (int i = 1; i <= 9; ++i)
            nine << QString(70, QChar('a' + i));
        QStringList lines = qv::FillCommentLines(nine.join("\r\n"), 8, 80);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[7], QString(70, QChar('a' + 8)));
        // A text without blanks has no place to break, so it is cut at the width: 200 characters
        // give 80, 80 and 40.
        lines = qv::FillCommentLines(QString(200, 'x'), 8, 80);
        QCOMPARE(lines[0].size(), 80);
        QCOMPARE(lines[1].size(), 80);
        QCOMPARE(lines[2].size(), 40);
        QCOMPARE(lines[3], QString());
        // Blanks at both ends go, and a tab or several blanks inside become one. The second line
        // is empty because the text fits on the first.
        QCOMPARE(qv::FillCommentLines("  one\ttwo   three ", 2, 80), (QStringList{"one two three", ""}));
    }

    // Two prints leave one row with the second time; without sources the
    // sample's own go into it.
    void reprint()
    {
        tst_semenreport::sample(6, "John Byrne", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2));
        // The clock moves only when told to, so the stored time can be compared with the present
        // one exactly.
        qv::Clock::setManual(true);
        qv::QueueSemenReprint(6 + tst_semenreport::Offset, {}, {}, {}, "TE");
        // The second request gets a later time than the first, so the row shows which of the two
        // it holds.
        qv::Clock::advance(65000);
        qv::QueueSemenReprint(6 + tst_semenreport::Offset, {}, {}, {}, "TE");
        const QList<db::Row> rows = db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = ?", {6 + tst_semenreport::Offset});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), QStringLiteral("Z"));
        // Ward and GP were passed empty and come from the sample's Demographics row, as sample()
        // stored it.
        QCOMPARE(rows[0]["Ward"].toString(), QStringLiteral("Ward A"));
        QCOMPARE(rows[0]["GP"].toString(), QStringLiteral("Dr Green"));
        QCOMPARE(rows[0]["NoOfCopies"].toInt(), 1);
        QCOMPARE(rows[0]["FinalInterim"].toString(), QStringLiteral("F"));
        // Compared in whole seconds, so a database that keeps less of the fraction still passes.
        QCOMPARE(rows[0]["pTime"].toDateTime().toSecsSinceEpoch(), qv::Clock::now().toSecsSinceEpoch());
    }

    void history()
    {
        // The apostrophe in the name would end the text early if the name were put into the SQL
        // unquoted.
        tst_semenreport::sample(7, "Sean O'Brien", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2, 9, 5));
        tst_semenreport::sample(8, "Sean O'Brien", db::nullText(), db::nullText(), db::nullDateTime(), at(3), at(3));
        tst_semenreport::sample(9, "Other", db::nullText(), db::nullText(), db::nullDateTime(), at(3), at(3));
        // An empty volume, for which the history still shows the unit alone.
        tst_semenreport::results(7, "45", "");
        tst_semenreport::results(8, "20");
        tst_semenreport::results(9, "20");
        // A figure without a description. The history shows it with a blank after it, while the
        // report leaves such a line out.
        db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, 'SemenMorphResult', '4')", {7 + tst_semenreport::Offset});
        const QList<qv::SemenHistoryRow> rows = qv::SemenHistory("Sean O'Brien");
        // Sample 9 belongs to another name and is not listed. The other two come with the newest
        // run first.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].number, QStringLiteral("8"));
        QCOMPARE(rows[1].sampleDate, QStringLiteral("02/03/26 09:05"));
        QCOMPARE(rows[1].volume, QStringLiteral("ml"));
        QCOMPARE(rows[1].motility[0], QStringLiteral("40%"));
        QCOMPARE(rows[1].motility[3], QString()); // blank, not "%"
        QCOMPARE(rows[1].morphology, QStringLiteral("4 "));
        QCOMPARE(rows[0].morphology, QString());
    }

    // The history reads as many statements for twenty analyses as for two, and
    // each analysis still shows its own morphology.
    void historyReadsAllAnalysesTogether()
    {
        const auto add = [](int typed) {
            tst_semenreport::sample(typed, "Sean O'Brien", db::nullText(), db::nullText(), db::nullDateTime(), at(2), at(2));
            tst_semenreport::results(typed, "20");
            // The morphology figure is the sample's own number, so a figure joined to the wrong
            // analysis shows up in the last check.
            db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, 'SemenMorphResult', ?)",
                     {typed + tst_semenreport::Offset, QString::number(typed)});
            db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result) VALUES (?, 'SemenMorphDescription', 'normal')",
                     {typed + tst_semenreport::Offset});
        };
        // The readings are taken around one call, and their difference is that call's share,
        // whatever was counted before.
        const auto statements = [] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            qv::SemenHistory("Sean O'Brien");
            db::countStatements(false);
            return db::statementCount().statements - before;
        };
        add(1);
        add(2);
        // Has to be read while two analyses are stored; it is the figure that twenty must not
        // exceed.
        const qint64 two = statements();
        for (int typed = 3; typed <= 20; ++typed)
            add(typed);
        QCOMPARE(statements(), two);
        const QList<qv::SemenHistoryRow> rows = qv::SemenHistory("Sean O'Brien");
        QCOMPARE(rows.size(), 20);
        // Sample 12 must show "12 normal". The samples share one run date, so each row is checked
        // against its own number and the order does not matter.
        for (const qv::SemenHistoryRow& r : rows)
            QCOMPARE(r.morphology, r.number + QStringLiteral(" normal"));
    }
};

QV_TEST(TestSemenReport)
#include "tst_semenreport.moc"
