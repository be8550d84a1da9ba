// The main window's panels without the window: urgent samples, the lists of
// samples not printed or without results, the workstation's log-on row and
// the user's own option rows.
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/OptionEdits.h"
#include "shell/MainWorkLists.h"
#include "support/TestSupport.h"
#include <QTest>
#include <tuple>

using namespace qv;

namespace {

// Turns a span in hours into a time that far back, counted in whole seconds: 0.1 becomes 360 s,
// 1.5 becomes 5400 s. The clock is read anew on each call, so two calls with the same argument can
// differ by a second; a test that needs two equal times must keep one value and reuse it.
QDateTime hoursAgo(double h)
{
    QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds, so calls made within the same second with the same argument give
    // equal times.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now.addSecs(-qRound64(h * 3600));
}

// Adds a sample that is already marked urgent. The receive date is a QVariant so that a test can
// leave it NULL, while a run date must be given. A test that needs an unmarked sample has to reset
// Urgent afterwards.
void urgent(qint64 id, const QVariant& recDate, const QDateTime& runDate)
{
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), id},
                {QStringLiteral("RecDate"), recDate},
                {QStringLiteral("RunDate"), runDate},
                {QStringLiteral("Urgent"), 1}});
}

namespace tst_mainworklists {
// Adds one result row. Valid 0 leaves the department's work open, 1 closes it. Except for
// haematology, several rows per sample can be told apart by code.
void result(const char* table, qint64 id, int valid, const QString& code = QStringLiteral("NA"))
{
    // The haematology row is written without a Code, so the code argument has no effect for this
    // table.
    if (QLatin1String(table) == QLatin1String("HaemResults")) {
        db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                   {{QStringLiteral("SampleID"), id}, {QStringLiteral("Valid"), valid}});
        return;
    }
    db::insert(qvtest::conn(), QLatin1String(table),
               {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), code}, {QStringLiteral("Valid"), valid}});
}
} // namespace tst_mainworklists

// Adds a request without a result, which is enough to make a department outstanding. The request
// time is not set here; tests of lists that depend on it insert their own rows.
void request(const char* table, qint64 id, const QString& code = QStringLiteral("NA"))
{
    if (QLatin1String(table) == QLatin1String("HaemRequests")) {
        db::insert(qvtest::conn(), QStringLiteral("HaemRequests"), {{QStringLiteral("SampleID"), id}});
        return;
    }
    db::insert(qvtest::conn(), QLatin1String(table), {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), code}});
}

// Keeps the order of the list, so a comparison with expected ids checks the sorting as well as the
// membership.
QList<qint64> ids(const QList<UrgentSample>& l)
{
    QList<qint64> out;
    for (const UrgentSample& s : l)
        out << s.SampleID;
    return out;
}

QList<qint64> ids(const QList<WorkListEntry>& l)
{
    QList<qint64> out;
    for (const WorkListEntry& e : l)
        out << e.SampleID;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, apart from init and the slots ending in _data, which
// supply the rows for the test of the same name.
class TestMainWorkLists : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and again before each data row, so sample ids can be reused: 2001 is
    // inserted anew for every row of marksByDepartment.
    void init() { qvtest::clean(); }

    void cutOffIsAFractionOfADay()
    {
        // A fixed time instead of the clock, so the expected cut-off can be worked out by hand.
        const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
        // 0.063 of a day is 90.72 minutes.
        QCOMPARE(UrgentCutOff(now, 0.063), now.addMSecs(-qint64(90.72 * 60000)));
        // 0.042 × 1440 minutes is 60.48 minutes, or 3,628,800 ms before noon.
        QCOMPARE(UrgentCutOff(now, 0.042), now.addMSecs(-qint64(60.48 * 60000)));
    }

    // Sets a sample with open work beside one whose work is all valid. Both were received after
    // the cut-off, so only the state of their work can decide which is listed.
    void onlySamplesWithWorkOutstandingStay()
    {
        const QDateTime cutOff = hoursAgo(1.5);
        // 1001: a haematology request without result.
        urgent(1001, hoursAgo(0.5), hoursAgo(0.5));
        request("HaemRequests", 1001);
        // 1002: haematology and biochemistry all valid, no coagulation rows.
        urgent(1002, hoursAgo(0.2), hoursAgo(0.2));
        tst_mainworklists::result("HaemResults", 1002, 1);
        tst_mainworklists::result("BioResults", 1002, 1, QStringLiteral("NA"));
        tst_mainworklists::result("BioResults", 1002, 1, QStringLiteral("K"));

        // The first flag switches endocrinology, as the "end-off" row of marksByDepartment shows.
        // With every flag on, no department is missing from the marks merely because it was
        // switched off.
        const QList<UrgentSample> l = UrgentSamples(cutOff, true, true, true);
        QCOMPARE(ids(l), QList<qint64>{1001});
        // A failed QCOMPARE returns from the test, so first() is reached only when the list holds
        // exactly sample 1001.
        const UrgentSample& s = l.first();
        QCOMPARE(s.marks[UrgHaem], UrgentMark::Outstanding);
        // The other five columns have neither request nor result, which must read as NotAsked and
        // not as Done.
        for (int c : {UrgBio, UrgCoag, UrgEnd, UrgBga, UrgImm})
            QCOMPARE(s.marks[static_cast<size_t>(c)], UrgentMark::NotAsked);
    }

    // Each row names a fixture that the test builds, then says whether the sample is listed and
    // which mark one column carries. Column and mark travel as int and are compared as int.
    void marksByDepartment_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("mark");
        const int out = int(UrgentMark::Outstanding), done = int(UrgentMark::Done), no = int(UrgentMark::NotLooked);
        // One row that is not valid outweighs the valid one: the department counts as done only
        // when all its rows are valid.
        QTest::newRow("one unvalidated biochemistry row of two") << "bio-mixed" << true << int(UrgBio) << out;
        QTest::newRow("coagulation request only") << "coag-request" << true << int(UrgCoag) << out;
        // The haematology request is what keeps this sample on the list. With the valid immunology
        // row alone it would drop out, and there would be no Done mark to look at.
        QTest::newRow("validated immunology beside a request") << "imm-done-haem-req" << true << int(UrgImm) << done;
        QTest::newRow("blood gas result not valid") << "bga-open" << true << int(UrgBga) << out;
        // The only work is an endocrinology request, so with that department off the sample is not
        // listed. Column and mark are then not compared; this row tests the absence alone.
        QTest::newRow("endocrinology off: not looked at") << "end-off" << false << int(UrgEnd) << no;
    }
    void marksByDepartment()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, listed);
        QFETCH(int, column);
        QFETCH(int, mark);
        // Received six minutes ago against a cut-off two hours back, so age plays no part in any
        // of the rows.
        urgent(2001, hoursAgo(0.1), hoursAgo(0.1));
        bool deptEnd = true;
        if (fixture == QLatin1String("bio-mixed")) {
            tst_mainworklists::result("BioResults", 2001, 1, QStringLiteral("NA"));
            tst_mainworklists::result("BioResults", 2001, 0, QStringLiteral("K"));
        } else if (fixture == QLatin1String("coag-request")) {
            request("CoagRequests", 2001);
        } else if (fixture == QLatin1String("imm-done-haem-req")) {
            tst_mainworklists::result("ImmResults", 2001, 1);
            request("HaemRequests", 2001);
        } else if (fixture == QLatin1String("bga-open")) {
            tst_mainworklists::result("BgaResults", 2001, 0);
        } else if (fixture == QLatin1String("end-off")) {
            request("EndRequests", 2001);
            deptEnd = false;
        }
        // Only the endocrinology flag varies between the rows; the other two stay on.
        const QList<UrgentSample> l = UrgentSamples(hoursAgo(2), deptEnd, true, true);
        QCOMPARE(!l.isEmpty(), listed);
        // An unlisted sample has no entry to read a mark from, so the comparison must be skipped
        // when the list is expected to be empty.
        if (listed)
            QCOMPARE(int(l.first().marks[static_cast<size_t>(column)]), mark);
    }

    // The marks of many samples are read together: each sample keeps its own,
    // also past the few hundred samples read in one go.
    void manySamplesKeepTheirOwnMarks()
    {
        // 450 samples in a cycle of four patterns chosen by id. Neighbouring ids differ in their
        // departments, so a mark given to the wrong sample shows up below.
        for (qint64 id = 5001; id <= 5450; ++id) {
            urgent(id, hoursAgo(0.1), hoursAgo(0.1));
            switch (id % 4) {
            case 0: request("HaemRequests", id); break;
            // Open biochemistry beside valid haematology: the sample must be listed with
            // Outstanding in one column and Done in the other.
            case 1: tst_mainworklists::result("BioResults", id, 0, QStringLiteral("NA")); tst_mainworklists::result("HaemResults", id, 1); break;
            case 2: tst_mainworklists::result("CoagResults", id, 1); request("ImmRequests", id); break;
            default: tst_mainworklists::result("EndResults", id, 1); break; // done: not listed
            }
        }
        const QList<UrgentSample> l = UrgentSamples(hoursAgo(2), true, true, true);
        qsizetype outstanding = 0;
        // Ids with remainder 3 have only a valid result and are left out. There are 112 of them
        // between 5001 and 5450, so 338 samples are expected.
        for (qint64 id = 5001; id <= 5450; ++id)
            outstanding += id % 4 != 3 ? 1 : 0;
        QCOMPARE(l.size(), outstanding);
        // The expected marks are worked out from the sample's own id, so this check does not
        // depend on the order of the list.
        for (const UrgentSample& s : l) {
            const auto mark = [&](UrgentColumn c) { return s.marks[static_cast<size_t>(c)]; };
            switch (s.SampleID % 4) {
            case 0:
                QCOMPARE(mark(UrgHaem), UrgentMark::Outstanding);
                QCOMPARE(mark(UrgBio), UrgentMark::NotAsked);
                break;
            case 1:
                QCOMPARE(mark(UrgBio), UrgentMark::Outstanding);
                QCOMPARE(mark(UrgHaem), UrgentMark::Done);
                break;
            case 2:
                QCOMPARE(mark(UrgCoag), UrgentMark::Done);
                QCOMPARE(mark(UrgImm), UrgentMark::Outstanding);
                QCOMPARE(mark(UrgEnd), UrgentMark::NotAsked);
                break;
            default: QFAIL("a sample with nothing outstanding is listed");
            }
        }
    }

    void oldMarksAreClearedAndUndatedSamplesStay()
    {
        // Two hours is past the 1.5 hour cut-off. The open request below does not save the sample:
        // age decides first.
        urgent(3001, hoursAgo(2), hoursAgo(2)); // received before the cut-off
        request("HaemRequests", 3001);
        // The run date is older than the cut-off too, yet the sample stays: the cut-off is held
        // against the receive date, and a missing one does not count as old.
        urgent(3002, QVariant(), hoursAgo(3)); // no receive date
        request("HaemRequests", 3002);
        urgent(3003, hoursAgo(0.1), hoursAgo(0.1));
        request("BioRequests", 3003);

        const QList<UrgentSample> l = UrgentSamples(hoursAgo(1.5), true, true, true);
        // Newest run first; the old sample is gone and no longer marked.
        QCOMPARE(ids(l), (QList<qint64>{3003, 3002}));
        // Leaving the list is not enough: the mark in the database must be reset as well, while
        // the undated sample keeps its own.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Urgent FROM Demographics WHERE SampleID = ?"), {3001}).toInt(), 0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Urgent FROM Demographics WHERE SampleID = ?"), {3002}).toInt(), 1);
    }

    // Counts audit rows to prove that clearing writes no sample needlessly. Checking Urgent alone
    // would not show it, since writing 0 over 0 leaves the same value.
    void clearingTouchesOnlyMarkedSamples()
    {
        urgent(3101, hoursAgo(3), hoursAgo(3)); // marked, older than the cut-off
        urgent(3102, hoursAgo(0.5), hoursAgo(0.5)); // marked, newer
        request("BioRequests", 3102);
        urgent(3103, hoursAgo(5), hoursAgo(5));
        // urgent() always sets the mark, so it is taken off here. The sample is older than the
        // cut-off, so a clearing step that looked at age alone would write it and add a second
        // audit row.
        db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 0 WHERE SampleID = ?"), {3103});
        // Read after the update above, so that whatever the set-up itself put in the audit is part
        // of the baseline.
        const qint64 auditBefore = db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM DemographicsAudit")).toLongLong();

        QCOMPARE(ids(UrgentSamples(hoursAgo(1.5), true, true, true)), (QList<qint64>{3102}));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Urgent FROM Demographics WHERE SampleID = ?"), {3101}).toInt(), 0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Urgent FROM Demographics WHERE SampleID = ?"), {3102}).toInt(), 1);
        // Only the sample whose mark was still set is written (and so copied to the audit).
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM DemographicsAudit")).toLongLong(), auditBefore + 1);
        // A second tick finds nothing left to clear.
        UrgentSamples(hoursAgo(1.5), true, true, true);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM DemographicsAudit")).toLongLong(), auditBefore + 1);
    }

    // A night's marks are cleared a batch a tick; those not yet cleared stay off the grid.
    void manyOldMarksAreClearedOverSeveralTicks()
    {
        {
            db::Transaction t(qvtest::conn());
            // Ten samples more than one batch, so a single call cannot clear them all. The ids
            // must stay below 4999, which is used for the recent sample and bounds the count
            // query; this holds while UrgentClearBatch is at most 989.
            for (qint64 id = 4000; id < 4000 + UrgentClearBatch + 10; ++id) {
                urgent(id, hoursAgo(5), hoursAgo(5));
                request("BioRequests", id);
            }
            t.commit();
        }
        urgent(4999, hoursAgo(0.2), hoursAgo(0.2));
        request("BioRequests", 4999);
        const QString stillMarked = QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE Urgent = 1 AND SampleID < 4999");

        // The first call clears one batch and leaves ten marked. Those ten still have open
        // requests, yet they must not be listed while they wait.
        QCOMPARE(ids(UrgentSamples(hoursAgo(1.5), true, true, true)), (QList<qint64>{4999}));
        QCOMPARE(db::scalar(0, stillMarked).toInt(), 10);
        // The second call clears the remaining ten; the recent sample is listed both times.
        QCOMPARE(ids(UrgentSamples(hoursAgo(1.5), true, true, true)), (QList<qint64>{4999}));
        QCOMPARE(db::scalar(0, stillMarked).toInt(), 0);
    }

    // Codes are matched without regard to case or surrounding blanks. P1 and P2 differ between the
    // two labels because only the result label is given names for them; an unknown or empty code
    // falls back to "General" in both.
    void analyserLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("result");
        QTest::newRow("4") << "4" << "Immuno" << "Immuno";
        QTest::newRow("a, lower case, blanks") << " a " << "Bio (A)" << "Bio (A)";
        QTest::newRow("B") << "B" << "Bio (B)" << "Bio (B)";
        QTest::newRow("P1") << "P1" << "General" << "Cobas One";
        QTest::newRow("p2") << "p2" << "General" << "Cobas Two";
        QTest::newRow("other") << "X" << "General" << "General";
        QTest::newRow("empty") << "" << "General" << "General";
    }
    void analyserLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, request);
        QFETCH(QString, result);
        QCOMPARE(RequestAnalyserLabel(code), request);
        // The first name belongs to P1 and the second to P2; swapping them would fail those two
        // rows.
        QCOMPARE(ResultAnalyserLabel(code, QStringLiteral("Cobas One"), QStringLiteral("Cobas Two")), result);
    }

    void biochemistryLists()
    {
        db::Connection& c = qvtest::conn();
        // Requests: one inside a 2-day period (twice, two codes), one outside.
        for (const auto& [id, code, an, h] : QList<std::tuple<int, const char*, const char*, double>>{
                 {10, "NA", "A", 5}, {10, "K", "A", 5}, {11, "GLU", "4", 30}, {12, "NA", "B", 72}})
            db::insert(c, QStringLiteral("BioRequests"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QString::fromLatin1(code)},
                        {QStringLiteral("AnalyserID"), QString::fromLatin1(an)}, {QStringLiteral("DateTime"), hoursAgo(h)}});
        // Two days reach back 48 hours: 10 (5 h) and 11 (30 h) are in, 12 (72 h) is out. Sample 10
        // has two codes on one analyser but appears once.
        const QList<WorkListEntry> req = BioNoResults(2);
        QCOMPARE(ids(req), (QList<qint64>{10, 11}));
        QCOMPARE(req[0].label, QStringLiteral("Bio (A)"));
        QCOMPARE(req[1].label, QStringLiteral("Immuno"));
        QVERIFY(BioNoResults(0).isEmpty()); // a day count of 0 lists nothing

        // Results: printable and not printed within 14 days, whatever the day count.
        db::insert(c, QStringLiteral("BioTestDefinitions"), {{QStringLiteral("Code"), QStringLiteral("NA")}, {QStringLiteral("Printable"), 1}});
        // The same code defined a second time. Samples 20 and 21 must still appear once each, so a
        // repeated definition must not multiply the results that match it.
        db::insert(c, QStringLiteral("BioTestDefinitions"), {{QStringLiteral("Code"), QStringLiteral("NA")}, {QStringLiteral("Printable"), 1}});
        // Printable is NULL here, which counts as not printable and keeps sample 24 off the list.
        db::insert(c, QStringLiteral("BioTestDefinitions"), {{QStringLiteral("Code"), QStringLiteral("CALC")}, {QStringLiteral("Printable"), QVariant()}});
        auto res = [&](int id, const char* code, const char* an, double hours, const QVariant& printed) {
            db::insert(c, QStringLiteral("BioResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QString::fromLatin1(code)},
                        {QStringLiteral("Analyser"), QString::fromLatin1(an)}, {QStringLiteral("RunTime"), hoursAgo(hours)},
                        {QStringLiteral("Printed"), printed}});
        };
        res(20, "NA", "P1", 1, 0);
        res(21, "NA", "A", 24 * 13, QVariant()); // printed NULL counts as not printed
        res(22, "NA", "A", 24 * 15, 0);          // older than 14 days
        res(23, "NA", "A", 1, 1);                // printed
        res(24, "CALC", "A", 1, 0);              // not printable
        res(25, "UNKNOWN", "A", 1, 0);           // no definition
        // Of the six results only 20 (1 h) and 21 (13 days, 312 h) pass, newest first. The name
        // given for P1 becomes the label of sample 20.
        const QList<WorkListEntry> np = BioNotPrinted(QStringLiteral("Cobas One"), QString());
        QCOMPARE(ids(np), (QList<qint64>{20, 21}));
        QCOMPARE(np[0].label, QStringLiteral("Cobas One"));
    }

    // The list is read newest first in slices; a pair comes at its latest run, and a
    // fortnight with more rows than a slice still gives the first hundred pairs.
    void notPrintedPairsComeAtTheirLatestRun()
    {
        db::Connection& c = qvtest::conn();
        db::insert(c, QStringLiteral("BioTestDefinitions"), {{QStringLiteral("Code"), QStringLiteral("NA")}, {QStringLiteral("Printable"), 1}});
        db::Transaction t(c);
        auto res = [&](qint64 id, const char* an, double hours) {
            db::insert(c, QStringLiteral("BioResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QStringLiteral("NA")},
                        {QStringLiteral("Analyser"), QString::fromLatin1(an)}, {QStringLiteral("RunTime"), hoursAgo(hours)},
                        {QStringLiteral("Printed"), 0}});
        };
        // Sample 900 on analyser A: a run yesterday and 2,500 runs in the last hour.
        res(900, "A", 24);
        // These rows are newer than those of the other pairs, so the list has to read past all of
        // them before it finds a second pair.
        for (int i = 0; i < 2500; ++i)
            res(900, "A", 0.5);
        res(900, "a", 0.5); // the same analyser in other case: one pair
        res(901, "B", 1);
        res(900, "B", 2);   // sample 900 again, on analyser B, earlier than 901
        // 200 samples spaced 36 seconds apart, from 3 to just under 5 hours ago. The gap keeps
        // their order fixed even if the clock moves on a little during the inserts.
        for (int id = 1000; id < 1200; ++id)
            res(id, "A", 3 + (id - 1000) / 100.0);
        res(902, "A", 24 * 15); // older than 14 days
        t.commit();

        const QList<WorkListEntry> np = BioNotPrinted(QString(), QString());
        QCOMPARE(np.size(), 100);
        // Latest runs: 900 on A at 0.5 h, 901 at 1 h, 900 on B at 2 h, 1000 at 3 h. Sample 900
        // appears twice because an entry stands for a sample and an analyser.
        QCOMPARE(ids(np.mid(0, 4)), (QList<qint64>{900, 901, 900, 1000}));
        QCOMPARE(np[0].label, QStringLiteral("Bio (A)"));
        QCOMPARE(np[2].label, QStringLiteral("Bio (B)"));
        // Three pairs come before the 1000 series, which leaves 97 of the hundred places: 1000 to
        // 1096.
        QCOMPARE(np.last().SampleID, qint64(1096));
    }

    void departmentLists()
    {
        db::Connection& c = qvtest::conn();
        auto haem = [&](int id, double hours, const QVariant& printed) {
            db::insert(c, QStringLiteral("HaemResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("RunDateTime"), hoursAgo(hours)},
                        {QStringLiteral("Printed"), printed}});
        };
        haem(1, 10, 0);
        haem(2, 2, QVariant());
        haem(3, 1, 1);
        haem(4, 24 * 3, 0);
        // Sample 2 has Printed NULL and counts as not printed; 3 is printed and 4, at 72 hours,
        // lies outside the two days. The newer run comes first.
        QCOMPARE(HaemNotPrinted(2), (QList<qint64>{2, 1}));

        auto coag = [&](int id, double hours, int printed) {
            db::insert(c, QStringLiteral("CoagResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QStringLiteral("PT")},
                        {QStringLiteral("RunTime"), hoursAgo(hours)}, {QStringLiteral("Printed"), printed}});
        };
        coag(20001, 5, 0);
        coag(20001, 4, 1); // one printed row: not listed
        coag(20002, 3, 0);
        coag(20003, 1, 0);
        coag(20003, 24 * 5, 1); // printed, but outside the period
        coag(20000, 1, 0);       // not above 20000
        // One printed row within the period takes the whole sample off, as for 20001. The printed
        // row of 20003 is 120 hours old and does not count, so its recent row keeps it listed.
        QCOMPARE(CoagNotPrinted(2), (QList<qint64>{20003, 20002}));
        for (int id : {5, 9, 7, 9})
            db::insert(c, QStringLiteral("CoagRequests"), {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QStringLiteral("PT")}});
        // The requests carry no time here, and the order is by sample number, highest first.
        // Sample 9 was requested twice but is listed once.
        QCOMPARE(CoagNoResults(), (QList<qint64>{9, 7, 5}));

        // A sample is listed once per request time; newest first, undated last.
        auto imm = [&](int id, const QString& code, const QVariant& when) {
            db::insert(c, QStringLiteral("ImmRequests"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), code}, {QStringLiteral("DateTime"), when}});
        };
        // t1 is kept in a variable because two rows of sample 31 must share exactly the same time.
        // Two calls to hoursAgo could fall in different seconds and give an extra entry.
        const QDateTime t1 = hoursAgo(3), t2 = hoursAgo(1);
        imm(31, QStringLiteral("IGG"), t1);
        imm(31, QStringLiteral("IGA"), t1);
        imm(31, QStringLiteral("IGM"), t2);
        imm(32, QStringLiteral("IGG"), QVariant());
        imm(33, QStringLiteral("IGG"), hoursAgo(2));
        // Request times run 1 h (31), 2 h (33), 3 h (31 again, its two codes as one entry), then
        // 32 without a time.
        QCOMPARE(ImmNoResults(), (QList<qint64>{31, 33, 31, 32}));

        auto end = [&](int id, double hours, int printed) {
            db::insert(c, QStringLiteral("EndResults"),
                       {{QStringLiteral("SampleID"), id}, {QStringLiteral("Code"), QStringLiteral("TSH")},
                        {QStringLiteral("RunTime"), hoursAgo(hours)}, {QStringLiteral("Printed"), printed}});
        };
        end(41, 1, 0);
        end(42, 30, 0);
        end(43, 2, 1);
        // Sample 42 ran 30 hours ago: outside one day, inside two. Sample 43 is printed and is
        // missing from both lists.
        QCOMPARE(EndNotPrinted(1), (QList<qint64>{41}));
        QCOMPARE(EndNotPrinted(2), (QList<qint64>{41, 42}));
    }

    void listsStopAtOneHundred()
    {
        db::Transaction t(qvtest::conn());
        // A higher id means a later request: 105 is 95 hours old, 1 is 199 hours old. The limit
        // must therefore cut at the old end, and the newest request comes first.
        for (int i = 1; i <= 105; ++i)
            db::insert(qvtest::conn(), QStringLiteral("EndRequests"),
                       {{QStringLiteral("SampleID"), i}, {QStringLiteral("Code"), QStringLiteral("TSH")},
                        {QStringLiteral("DateTime"), hoursAgo(200 - i)}});
        t.commit();
        const QList<qint64> l = EndNoResults();
        QCOMPARE(l.size(), 100);
        QCOMPARE(l.first(), 105);
    }

    // Machine names are matched without regard to case and stored in capitals, so the third call
    // reuses the row of the first instead of adding one.
    void oneLoggedOnRowPerMachine()
    {
        UpdateLoggedOnUser(QStringLiteral("ward-pc"), QStringLiteral("Mary Byrne"));
        UpdateLoggedOnUser(QStringLiteral("LAB-PC"), QStringLiteral("Tom Kane"));
        // An empty user name blanks the name but keeps the machine's row, which is why two rows
        // are still expected below.
        UpdateLoggedOnUser(QStringLiteral("Ward-PC"), QString());
        const QList<db::Row> r = db::rows(0, QStringLiteral("SELECT MachineName, UserName, AppName FROM LoggedOnUsers ORDER BY MachineName"));
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0][QStringLiteral("MachineName")].toString(), QStringLiteral("LAB-PC"));
        QCOMPARE(r[0][QStringLiteral("UserName")].toString(), QStringLiteral("Tom Kane"));
        QCOMPARE(r[1][QStringLiteral("MachineName")].toString(), QStringLiteral("WARD-PC"));
        QCOMPARE(r[1][QStringLiteral("UserName")].toString(), QString());
        QCOMPARE(r[1][QStringLiteral("AppName")].toString(), QStringLiteral("Quorvane"));
    }

    // User and option name are both matched without regard to case: the second call overwrites the
    // first one's value, while another user gets a row of their own.
    void userOptionRowIsUpdatedOrAdded()
    {
        SetUserOption(QStringLiteral("Mary Byrne"), QStringLiteral("AUTOREF"), QStringLiteral("1"));
        SetUserOption(QStringLiteral("MARY BYRNE"), QStringLiteral("AutoRef"), QStringLiteral("0"));
        SetUserOption(QStringLiteral("Tom Kane"), QStringLiteral("AUTOREF"), QStringLiteral("1"));
        const QList<db::Row> r = db::rows(
            0, QStringLiteral("SELECT UserName, Contents FROM Options WHERE Description = ? ORDER BY UserName"), {QStringLiteral("AUTOREF")});
        QCOMPARE(r.size(), 2);
        // Sorted by user name, so the first row is the one written twice and must hold the later
        // value.
        QCOMPARE(r[0][QStringLiteral("Contents")].toString(), QStringLiteral("0"));
        QCOMPARE(r[1][QStringLiteral("Contents")].toString(), QStringLiteral("1"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included below, after the
// class is defined.
QV_TEST(TestMainWorkLists)
#include "tst_mainworklists.moc"
