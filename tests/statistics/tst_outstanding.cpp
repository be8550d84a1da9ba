// The outstanding-work lists: unvalidated and unprinted samples with their
// queueing, the daily work list and the unfinished microbiology samples.
#include "OutstandingFixture.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "statistics/DailyWorkList.h"
#include "statistics/UnfinishedSamples.h"
#include "statistics/UnvalidatedLists.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv::statistics;
using namespace outstandingtest;

namespace tstoutstanding {

// The tests of the unvalidated lists build their run times from these two days, so the edge cases
// move along when the dates change. The work list and microbiology tests use dates of their own.
const QDate From(2026, 3, 9);
const QDate To(2026, 3, 10);

// Both days belong to the period: a run at midnight on From and one late on To are expected in the
// lists.
Period period()
{
    return {From, To};
}

// Keeps the order of the rows, so comparing against a literal list checks the order of the samples
// as well as which ones are there.
QStringList samplesOf(const QList<ListedSample>& rows)
{
    QStringList out;
    for (const ListedSample& r : rows)
        out << r.SampleID;
    return out;
}

// The tests address these rows by index. They rely on the order by sample, and by Counter among
// several requests of one sample.
QList<db::Row> printRows()
{
    return db::rows(0, "SELECT * FROM PrintPending ORDER BY SampleID, Counter");
}

} // namespace tstoutstanding

using namespace tstoutstanding;

// The enums travel through QTest data columns as QVariant, which needs them known as metatypes.
// The macro has to stand at global scope, hence the fully qualified names.
Q_DECLARE_METATYPE(qv::statistics::ListDiscipline)
Q_DECLARE_METATYPE(qv::statistics::ListState)
Q_DECLARE_METATYPE(qv::statistics::WorkDiscipline)

class TestOutstanding : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and again before each data row, so no row sees
    // samples left by the one before.
    void init()
    {
        qvtest::clean();
        // The code NA exists in each of these disciplines, so a test can file a result or request
        // under it without defining it first. Tests that need further codes add them themselves.
        for (const char* t : {"BioTestDefinitions", "CoagTestDefinitions", "EndTestDefinitions", "ImmTestDefinitions",
                              "BgaTestDefinitions"})
            definition(QLatin1String(t), QStringLiteral("NA"), QStringLiteral("Sodium"));
    }
    // The option values are global and outlive a test. Resetting them here rather than at the end
    // of a test body matters because a failing QCOMPARE returns at once and would skip the reset.
    void cleanup()
    {
        qv::REALIMM.reset();
        qv::SEMENOFFSET.reset();
        qv::MICROOFFSET.reset();
        qv::HISTOOFFSET.reset();
        qv::CYTOOFFSET.reset();
    }

    // ---- unvalidated and unprinted samples

    void thePeriodHoldsTheWholeToDay_data()
    {
        QTest::addColumn<ListDiscipline>("discipline");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QDateTime>("run");
        QTest::addColumn<bool>("listed");
        // A comparison against midnight at the start of To would lose this run; the whole last day
        // has to count.
        QTest::newRow("biochemistry run at 23:59:30 on the To day")
            << ListDiscipline::Biochemistry << "BioResults" << on(To, 23, 59, 30) << true;
        QTest::newRow("coagulation run at 14:00 on the To day")
            << ListDiscipline::Coagulation << "CoagResults" << on(To, 14) << true;
        QTest::newRow("endocrinology run at midnight on the From day")
            << ListDiscipline::Endocrinology << "EndResults" << on(From, 0) << true;
        // Midnight of 11 March is the first moment after the period, so the upper end must not
        // include it.
        QTest::newRow("immunology run the day after the To day")
            << ListDiscipline::Immunology << "ImmResults" << on(To.addDays(1), 0) << false;
        QTest::newRow("blood gas run the day before the From day")
            << ListDiscipline::BloodGas << "BgaResults" << on(From.addDays(-1), 23, 59, 59) << false;
    }
    void thePeriodHoldsTheWholeToDay()
    {
        QFETCH(ListDiscipline, discipline);
        QFETCH(QString, table);
        QFETCH(QDateTime, run);
        QFETCH(bool, listed);
        // The sample and its result get the same run time, so both lie inside the period or both
        // lie outside it.
        patient(7, run);
        result(table, 7, QStringLiteral("NA"), run, 0, 0);
        const QList<ListedSample> rows = ReadNotValidatedPrinted(discipline, ListState::NotValidated, period());
        QCOMPARE(samplesOf(rows), listed ? QStringList{"7"} : QStringList());
    }

    void theStateChoosesTheRows_data()
    {
        QTest::addColumn<ListState>("state");
        QTest::addColumn<QStringList>("samples");
        // Valid/Printed of samples 1 to 6: 0/0, 0/1, 1/0, 1/1, empty/0, 0/empty.
        QTest::newRow("not validated") << ListState::NotValidated << QStringList{"1", "2", "6"};
        // An empty flag does not count as 0. Sample 6 (0/empty) is therefore missing here although
        // it was never marked printed, just as sample 5 (empty/0) is missing from the unvalidated
        // list.
        QTest::newRow("not printed") << ListState::NotPrinted << QStringList{"1", "3", "5"};
        // Both flags must be 0 in the same result, which leaves sample 1: samples 5 and 6 each
        // have one 0 and one empty flag.
        QTest::newRow("neither") << ListState::NeitherValidatedNorPrinted << QStringList{"1"};
    }
    void theStateChoosesTheRows()
    {
        QFETCH(ListState, state);
        QFETCH(QStringList, samples);
        // A default QVariant is null and reaches the database as NULL, which is how the empty
        // flags are written.
        const QVariant none;
        const QVariant states[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {none, 0}, {0, none}};
        for (int i = 0; i < 6; ++i) {
            patient(i + 1, on(From, 9));
            result(QStringLiteral("BioResults"), i + 1, QStringLiteral("NA"), on(From, 9), states[i][0], states[i][1]);
        }
        QCOMPARE(samplesOf(ReadNotValidatedPrinted(ListDiscipline::Biochemistry, state, period())), samples);
    }

    void aSampleIsListedOnceWithItsPatient()
    {
        // The ward, clinician and GP are handed over in this order, while the listed cells below
        // run GP, ward, clinician.
        patient(12, on(From, 9), QStringLiteral("Bea Sample"), QStringLiteral("Ward 9"), QStringLiteral("Dr No"),
                QStringLiteral("Dr Green"));
        // The last two arguments make this a printable test with three age bands, that is, three
        // definition rows for one code. Joined row by row, the three results would give 1 + 3 + 1
        // = 5 lines for sample 12; one is expected.
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), QStringLiteral("Potassium"), 1, 3);
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("CL"), QStringLiteral("Chloride"));
        for (const char* code : {"NA", "K", "CL"})
            result(QStringLiteral("BioResults"), 12, QLatin1String(code), on(From, 9), 0, 0);
        const QList<ListedSample> rows =
            ReadNotValidatedPrinted(ListDiscipline::Biochemistry, ListState::NotValidated, period());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].cells(), (QStringList{"12", "Bea Sample", "C12", "Dr Green", "Ward 9", "Dr No"}));
    }

    void aTestNotPrintedOnTheReportIsLeftOut()
    {
        // The closing 0 marks the test as not printed on the report. Its result is unvalidated and
        // inside the period, so this flag alone must keep sample 3 off the list.
        definition(QStringLiteral("CoagTestDefinitions"), QStringLiteral("XX"), QStringLiteral("Hidden"), 0);
        patient(3, on(From, 9));
        result(QStringLiteral("CoagResults"), 3, QStringLiteral("XX"), on(From, 9), 0, 0);
        QVERIFY(ReadNotValidatedPrinted(ListDiscipline::Coagulation, ListState::NotValidated, period()).isEmpty());
        // Haematology has no test definitions: its one row per sample counts.
        db::exec(0, "INSERT INTO HaemResults (SampleID, RunDate, Valid, Printed) VALUES (3, ?, 0, 0)", {on(To, 18)});
        QCOMPARE(samplesOf(ReadNotValidatedPrinted(ListDiscipline::Haematology, ListState::NotPrinted, period())),
                 QStringList{"3"});
    }

    // Both samples are unvalidated or validated by their Valid value and dated by RetDate. Sample
    // 4, returned at 23:59:30 on To, shows that the whole last day counts here too; sample 5 drops
    // out because its Valid is 1.
    void referredTestsGoByTheirReturnAndValidationOnly()
    {
        patient(4, on(From, 9));
        patient(5, on(From, 9));
        db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, Valid, RetDate) VALUES (4, 'Zinc', 0, ?)",
                 {on(To, 23, 59, 30)});
        db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, Valid, RetDate) VALUES (5, 'Zinc', 1, ?)",
                 {on(To, 10)});
        QCOMPARE(samplesOf(ReadNotValidatedPrinted(ListDiscipline::External, ListState::NotValidated, period())),
                 QStringList{"4"});
        // Referred tests have no printed state to list by. A caller can ask beforehand whether a
        // state is allowed; reading with a forbidden one throws instead of returning an empty list
        // that would look like "nothing outstanding".
        QVERIFY(!ListStateAllowed(ListDiscipline::External, ListState::NotPrinted));
        QVERIFY_THROWS_EXCEPTION(qv::Error, ReadNotValidatedPrinted(ListDiscipline::External, ListState::NotPrinted,
                                                                    period()));
    }

    void theTotalCountsOneSampleToo_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("caption");
        // An empty list gets no caption at all rather than a total of 0.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one sample") << 1 << "Total samples : 1";
        QTest::newRow("two samples") << 2 << "Total samples : 2";
    }
    void theTotalCountsOneSampleToo()
    {
        QFETCH(int, samples);
        QFETCH(QString, caption);
        QCOMPARE(ListTotalCaption(samples), caption);
    }

    void theQueueLetterFollowsTheDiscipline_data()
    {
        QTest::addColumn<ListDiscipline>("discipline");
        QTest::addColumn<bool>("realImm");
        QTest::addColumn<QString>("letter");
        // The flag is on here on purpose: REALIMM must not change the letter of biochemistry.
        QTest::newRow("biochemistry") << ListDiscipline::Biochemistry << true << "B";
        QTest::newRow("haematology") << ListDiscipline::Haematology << false << "H";
        QTest::newRow("coagulation") << ListDiscipline::Coagulation << false << "C";
        QTest::newRow("endocrinology") << ListDiscipline::Endocrinology << false << "E";
        QTest::newRow("immunology") << ListDiscipline::Immunology << false << "I";
        QTest::newRow("immunology with REALIMM") << ListDiscipline::Immunology << true << "J";
        QTest::newRow("blood gas") << ListDiscipline::BloodGas << false << "Q";
        QTest::newRow("referred tests") << ListDiscipline::External << false << "X";
    }
    void theQueueLetterFollowsTheDiscipline()
    {
        QFETCH(ListDiscipline, discipline);
        QFETCH(bool, realImm);
        QFETCH(QString, letter);
        QCOMPARE(ListQueueLetter(discipline, realImm), letter);
    }

    // Covers a sample with nothing pending (21), one whose pending print must be reused (22), and
    // a blank row that must be skipped.
    void queueingWritesOneRequestPerSample()
    {
        patient(21, on(From, 9));
        patient(22, on(From, 9));
        // Sample 22 has a pending print of the letter and a fax of it.
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department, Initiator) VALUES (22, 'B', 'Earlier')");
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department, FaxNumber) VALUES (22, 'B', '0123456')");
        // Two minutes of slack keep the pTime check from failing when the stored time loses its
        // fraction of a second or comes from a slightly different clock.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
        // The fields of a listed sample are sample number, name, chart, GP, ward and clinician.
        // The Ward, Clinician and GP checks further down depend on this order.
        const QList<ListedSample> listed{{"21", "Ann", "C21", "Dr Gee", "Ward 1", "Dr Who"},
                                         {"22", "Bea", "C22", "Dr Green", "Ward 2", "Dr No"},
                                         {"", "", "", "", "", ""}};
        // The result counts the samples queued, not the rows passed in: three go in, and the one
        // without a sample number is left out.
        QCOMPARE(QueueListedSamples(ListDiscipline::Biochemistry, listed, QStringLiteral("Tester")), 2);

        const QList<db::Row> rows = printRows();
        // One new request for 21, the reused print of 22 and its fax. Adding a second print for 22
        // instead of reusing the first would make four.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][QStringLiteral("SampleID")].toLongLong(), 21);
        // For sample 22 the initiator "Earlier" must have given way to "Tester", and the reused
        // row must still come before the fax in Counter order.
        for (const db::Row& r : {rows[0], rows[1]}) {
            QCOMPARE(r[QStringLiteral("Department")].toString(), QStringLiteral("B"));
            QCOMPARE(r[QStringLiteral("Initiator")].toString(), QStringLiteral("Tester"));
            // A NULL and an empty text both read as an empty string here, so either passes as "no
            // printer chosen".
            QCOMPARE(r[QStringLiteral("UsePrinter")].toString(), QString());
            QVERIFY(r[QStringLiteral("pTime")].toDateTime() >= before);
        }
        QCOMPARE(rows[0][QStringLiteral("Ward")].toString(), QStringLiteral("Ward 1"));
        QCOMPARE(rows[0][QStringLiteral("Clinician")].toString(), QStringLiteral("Dr Who"));
        QCOMPARE(rows[0][QStringLiteral("GP")].toString(), QStringLiteral("Dr Gee"));
        // The pending print was taken over; the fax stays as it was.
        QCOMPARE(rows[1][QStringLiteral("SampleID")].toLongLong(), 22);
        QCOMPARE(rows[1][QStringLiteral("Ward")].toString(), QStringLiteral("Ward 2"));
        QCOMPARE(rows[2][QStringLiteral("FaxNumber")].toString(), QStringLiteral("0123456"));
        // The fax was inserted without an initiator. Finding it still null shows that the
        // take-over matches more than sample and department, which the fax shares with the print.
        QVERIFY(rows[2][QStringLiteral("Initiator")].isNull());
        // Nothing of the results is marked.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BioResults").toInt(), 0);
    }

    void immunologyWithRealImmReusesItsPendingJ()
    {
        // The option has to be set before queueing, because QueueListedSamples takes no flag for
        // it, unlike ListQueueLetter.
        qv::REALIMM.setAll(true);
        patient(31, on(From, 9));
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department) VALUES (31, 'J')");
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department) VALUES (31, 'I')");
        QueueListedSamples(ListDiscipline::Immunology, {{"31", "", "", "", "Ward 3", ""}}, QStringLiteral("Tester"));
        const QList<db::Row> rows = printRows();
        // Still two rows: the J request was filled in rather than joined by a third.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][QStringLiteral("Department")].toString(), QStringLiteral("J"));
        QCOMPARE(rows[0][QStringLiteral("Ward")].toString(), QStringLiteral("Ward 3"));
        // A pending "I" is another report, left as it was.
        QCOMPARE(rows[1][QStringLiteral("Department")].toString(), QStringLiteral("I"));
        QVERIFY(rows[1][QStringLiteral("Ward")].isNull());
    }

    // Sample 41 has no print time and gets one on queueing; sample 42 already carries 08:00 and
    // must keep it, so that a reprint does not overwrite the time of the first print.
    void theFirstPrintTimeIsStampedWhereEmpty()
    {
        const QDateTime first = on(From, 8);
        patient(41, on(From, 9));
        patient(42, on(From, 9));
        db::exec(0, "UPDATE Demographics SET DateTimeBioPrinted = ? WHERE SampleID = 42", {first});
        QueueListedSamples(ListDiscipline::Biochemistry, {{"41", "", "", "", "", ""}, {"42", "", "", "", "", ""}}, QStringLiteral("Tester"));
        QVERIFY(db::scalar(0, "SELECT DateTimeBioPrinted FROM Demographics WHERE SampleID = 41").toDateTime().isValid());
        QCOMPARE(db::scalar(0, "SELECT DateTimeBioPrinted FROM Demographics WHERE SampleID = 42").toDateTime(), first);
        // A department without a first print time of its own stamps nothing.
        QueueListedSamples(ListDiscipline::Endocrinology, {{"41", "", "", "", "", ""}}, QStringLiteral("Tester"));
        // Sample 41 has been queued for biochemistry and endocrinology by now, and neither may
        // touch the haematology column.
        QVERIFY(db::scalar(0, "SELECT DateTimeHaemPrinted FROM Demographics WHERE SampleID = 41").isNull());
    }

    // The widths are 10, 30, 10, 20, 20 and 20 characters with a bar between fields and none at
    // the end. The name is cut after 30 characters, which leaves the blank after "that" in place;
    // the last field is padded as well.
    void thePrintedLineCutsAndPadsEachField()
    {
        const QString line = ListPrintLine({"123", "A very long patient name that runs on", "C1", "Dr Gee", "Ward 1",
                                            "Dr Who"});
        QCOMPARE(line, QStringLiteral("123       |A very long patient name that |C1        |Dr Gee              |"
                                      "Ward 1              |Dr Who              "));
    }

    // ---- the daily work list

    void requestsStillOpenAreListed()
    {
        const QDate day(2026, 3, 10);
        // Three age bands again give three definition rows for K, yet the name may appear just
        // once in the Tests cell.
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), QStringLiteral("K"), 1, 3);
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("CL"), QStringLiteral("Cl"));
        definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("UR"), QStringLiteral("Urea"));
        patient(50, on(day, 9), QStringLiteral("Ann"));
        patient(51, on(day, 9), QStringLiteral("Bea"));
        // The last argument is the state of the request: 0, 1 and empty count as open, 2 as
        // programmed. Unlike the Valid and Printed flags of the lists above, an empty value is
        // included here.
        request(QStringLiteral("BioRequests"), 50, QStringLiteral("NA"), 0);
        request(QStringLiteral("BioRequests"), 50, QStringLiteral("K"), 1);
        request(QStringLiteral("BioRequests"), 50, QStringLiteral("CL"), QVariant());
        request(QStringLiteral("BioRequests"), 50, QStringLiteral("UR"), 2);
        // With its single request already programmed, sample 51 has nothing open and must not
        // appear even as a row without tests.
        request(QStringLiteral("BioRequests"), 51, QStringLiteral("UR"), 2);
        const QList<WorkListRow> rows =
            ReadWorkList(WorkDiscipline::Biochemistry, day, QTime(0, 0), QTime(23, 59, 59));
        QCOMPARE(rows.size(), 1);
        // Three open requests, a test of three age bands named once, the
        // programmed one left out.
        QCOMPARE(rows[0].cells(), (QStringList{"50", "Ann", "C50", "Dr Gee", "Ward 1", "Dr Who", "Cl, K, Sodium"}));
    }

    void theWindowOfTheDayKeepsItsSamples_data()
    {
        QTest::addColumn<QTime>("run");
        QTest::addColumn<bool>("listed");
        QTest::newRow("at the From time") << QTime(8, 0) << true;
        // The To time stands for its whole second: with a window of 08:00 to 12:00, a run at
        // 12:00:00.500 is still in and one at 12:00:01 is out.
        QTest::newRow("in the last second of the To time") << QTime(12, 0, 0, 500) << true;
        QTest::newRow("a second before the window") << QTime(7, 59, 59) << false;
        QTest::newRow("a second after the window") << QTime(12, 0, 1) << false;
    }
    void theWindowOfTheDayKeepsItsSamples()
    {
        QFETCH(QTime, run);
        QFETCH(bool, listed);
        const QDate day(2026, 3, 10);
        patient(60, QDateTime(day, run));
        request(QStringLiteral("CoagRequests"), 60, QStringLiteral("NA"), 0);
        const QList<WorkListRow> rows = ReadWorkList(WorkDiscipline::Coagulation, day, QTime(8, 0), QTime(12, 0));
        QCOMPARE(rows.size(), listed ? 1 : 0);
    }

    void eachDisciplineShowsItsOwnNumbers()
    {
        const QDate day(2026, 3, 10);
        // Samples are stored with the offset of their discipline added and shown without it, so
        // 300012 appears as 300012 - 300000 = 12.
        qv::SEMENOFFSET.setAll(300000);
        qv::HISTOOFFSET.setAll(7000000);
        patient(300012, on(day, 9));
        db::exec(0, "INSERT INTO SemenResults (SampleID, Motility) VALUES (300012, '')");
        patient(300013, on(day, 9));
        db::exec(0, "INSERT INTO SemenResults (SampleID, Motility) VALUES (300013, '40')");
        // value(0) yields a default row when the list is empty, so a missing sample fails the
        // comparison instead of reading past the end.
        QCOMPARE(ReadWorkList(WorkDiscipline::Semen, day, QTime(0, 0), QTime(23, 59, 59)).value(0).shown,
                 QStringLiteral("12"));

        // Histology case 2026/5: stored under the offset and the year's part.
        const qint64 stored = 7000000 + 6202000 + 5;
        // The stored number is 7000000 + 6202000 + 5 = 13202005. The list has to turn it back into
        // the year, the case number 5 and the letter H.
        patient(stored, on(day, 9));
        db::exec(0, "UPDATE Demographics SET HYear = '2026' WHERE SampleID = ?", {stored});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear) VALUES (?, '2026')", {stored});
        QCOMPARE(ReadWorkList(WorkDiscipline::Histology, day, QTime(0, 0), QTime(23, 59, 59)).value(0).shown,
                 QStringLiteral("2026/5H"));
        // A validation date finishes the case, and it leaves the work list although its run day
        // still matches.
        db::exec(0, "UPDATE HistoResults SET ValidDate = ?", {on(day, 10)});
        QVERIFY(ReadWorkList(WorkDiscipline::Histology, day, QTime(0, 0), QTime(23, 59, 59)).isEmpty());
        QVERIFY(ReadWorkList(WorkDiscipline::Cytology, day, QTime(0, 0), QTime(23, 59, 59)).isEmpty());
    }

    void referredTestsWithoutResultGoByTheirSendingDay()
    {
        const QDate day(2026, 3, 10);
        // Sample 70 was run the day before, so it can be listed for this day by its SentDate
        // alone.
        patient(70, on(day.addDays(-1), 9));
        patient(71, on(day, 9));
        // The two sending times are the first and the last second of the day. Both must be found,
        // and the two tests share one row for the sample.
        db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (70, 'Zinc', ?)", {on(day, 0)});
        db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (70, 'Copper', ?)", {on(day, 23, 59, 59)});
        // This test has a result and is no longer outstanding, which keeps sample 71 off the list
        // even though it was sent on the same day.
        db::exec(0, "INSERT INTO ExtResults (SampleID, Analyte, SentDate, Result) VALUES (71, 'Zinc', ?, '12')",
                 {on(day, 9)});
        // The window of times does not apply.
        const QList<WorkListRow> rows = ReadWorkList(WorkDiscipline::External, day, QTime(8, 0), QTime(9, 0));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Tests, QStringLiteral("Copper, Zinc"));
    }

    void workListFieldsArePrintedAtTheirColumns()
    {
        // The chart number has blanks around it to check trimming; the name and the GP are too
        // long for their columns.
        const QList<PrintField> f = WorkListPrintFields(
            {"50", "A name longer than seventeen", " C50 ", "A GP longer than sixteen", "Ward", "Dr Who", "Na, K"});
        QCOMPARE(f.size(), 7);
        QCOMPARE(f[1].column, 17);
        // The name is cut to 17 characters and the GP below to 16, so that neither runs into the
        // next column.
        QCOMPARE(f[1].text, QStringLiteral("A name longer tha"));
        QCOMPARE(f[2].text, QStringLiteral("C50"));
        QCOMPARE(f[3].text, QStringLiteral("A GP longer than"));
        QCOMPARE(f[6].column, 110);
        // An hour that does not exist gives an invalid QTime, which callers can test for, not
        // midnight or a wrapped time.
        QVERIFY(!WorkListTime(QStringLiteral("25:00:00")).isValid());
        QCOMPARE(WorkListTime(QStringLiteral("08:30:00")), QTime(8, 30));
    }

    // ---- unfinished microbiology samples

    void unfinishedSectionsOfRecentSamples()
    {
        qv::MICROOFFSET.setAll(500000);
        const QDate since(2026, 3, 7);
        // Midnight at the start of the since day is the earliest run that still counts. With the
        // offset of 500000 the sample is shown as 1.
        patient(500001, on(since, 0));
        section(500001, QStringLiteral("U"), 0);
        section(500001, QStringLiteral("D"), 0);
        // The 1 marks this section as finished, so sample 500001 contributes two rows, not three.
        section(500001, QStringLiteral("F"), 1);
        // Run the day before: not listed however old its open section.
        patient(500002, on(since.addDays(-1), 23, 59));
        section(500002, QStringLiteral("U"), 0);
        // An empty Valid is not unfinished.
        patient(500003, on(since, 10));
        section(500003, QStringLiteral("U"), QVariant());

        QList<UnfinishedRow> all;
        // Sections are numbered from 1, and the rows are collected in that order: Urine, section
        // 4, comes before C & S, section 8, whatever the order of insertion.
        for (int s = 1; s <= UnfinishedSectionCount; ++s)
            all += ReadUnfinishedSection(s, since);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].cells(), (QStringList{"1", "Urine", "07/03/2026"}));
        QCOMPARE(all[1].cells(), (QStringList{"1", "C & S", "07/03/2026"}));
        QCOMPARE(UnfinishedSectionLetter(4), QStringLiteral("U"));
        QCOMPARE(ReadUnfinishedSection(8, since).size(), 1);
        // A number beyond the last section throws rather than giving an empty list, which would
        // read as "no unfinished samples".
        QVERIFY_THROWS_EXCEPTION(qv::Error, ReadUnfinishedSection(10, since));
    }
};

QV_TEST(TestOutstanding)
#include "tst_outstanding.moc"
