// Consultant review of held reports: the consultant's lists and pages, the
// authorisation and its guard, the comment save, the return to the
// laboratory, and the laboratory's list and worklist.
#include "ConsultantFixture.h"
#include "frame/core/Observations.h"
#include "microreports/ConsultantReview.h"
#include "support/RefuseWrites.h"
#include "db/GuardedWrite.h"
#include "db/Transaction.h"
#include "support/TestSupport.h"
#include <QTest>
#include <chrono>

using namespace consultanttest;

namespace {
namespace tst_consultantreview {

// Keeps the rows in the order the list returned them, so comparing the result checks the sorting
// as well as which samples were listed.
QList<qint64> storedOf(const QList<qv::ConsultantSample>& rows)
{
    QList<qint64> out;
    for (const qv::ConsultantSample& r : rows)
        out << r.stored;
    return out;
}

// Counts requests for sample 77 alone, in department N and for one print action. A test can
// therefore tell the interim request ("SaveTemp") from the final one ("PrintSaveFinal"); a test on
// another sample number has to run its own query.
qint64 requests(int site, const QString& action)
{
    return count(site, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = ? AND Department = 'N' AND PrintAction = ?",
                 {stored(77), action});
}

// Takes the department because sample 77 may hold pages of several: the consultant's pages are
// stored under "N", and a "B" page serves as the one that has to survive an authorisation.
qint64 pagesOf(int site, const QString& dept)
{
    return count(site, "SELECT COUNT(*) FROM UnauthorisedReports WHERE Sampleid = ? AND Dept = ?", {stored(77), dept});
}

// Reads the status column itself through the count helper, which returns whatever single number
// the query yields. The typed number is turned into its stored form here, so callers pass 77 and
// not stored(77).
int status(int site, int typed = 77)
{
    return int(count(site, "SELECT Status FROM ConsultantList WHERE SampleID = ?", {stored(typed)}));
}

} // namespace tst_consultantreview
} // namespace

using namespace tst_consultantreview;

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself
// but fills the table for the slot of the same name, which then runs once for each row.
class TestConsultantReview : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and again before every data row. Tests that
    // change the logged-on group or count a whole table rely on starting afresh here.
    void init() { resetAs(); }

    void readyListHoldsSamplesStillWithTheConsultant()
    {
        // The five samples cover the statuses 0, -1, 1, 2 and 3. Statuses 0 and -1 are listed, the
        // others are not. Sample 11 is stored after 10 but expected before it, because its last
        // argument, 10, is lower than 30.
        held(10, 0, 0, 1, 30);
        held(11, -1, 0, 1, 10);
        held(12, 1);
        held(13, 2);
        held(14, 3);
        // Sample 11 alone gets a rendered page, which is what makes its row ready; sample 10 is
        // listed as well, but as not ready.
        page(11, "A11", 1, "text");
        const QList<qv::ConsultantSample> rows = qv::ConsultantReadyList(0);
        QCOMPARE(storedOf(rows), (QList<qint64>{stored(11), stored(10)}));
        QCOMPARE(rows[0].number, QStringLiteral("11"));
        QCOMPARE(rows[0].runDate, QStringLiteral("02/03/2026"));
        QCOMPARE(rows[0].sampleDate, QStringLiteral("02/03/2026 08:15"));
        QVERIFY(rows[0].ready);
        QVERIFY(!rows[1].ready);
    }

    void acknowledgedListHoldsReturnedReportsTheLabAcknowledged()
    {
        held(20, 2);
        held(21, 2);
        held(22, 0);
        // Sample 22 has the acknowledgement but status 0, and 21 has status 2 but no
        // acknowledgement. Listing 20 alone shows that both conditions are needed.
        db::exec(0, "UPDATE ConsultantList SET Ack = 1 WHERE SampleID IN (?, ?)", {stored(20), stored(22)});
        QCOMPARE(storedOf(qv::ConsultantAckList(0)), QList<qint64>{stored(20)});
    }

    void newestReportIsTheSetOfTheLatestPrint_data()
    {
        QTest::addColumn<QStringList>("repNos");
        QTest::addColumn<QList<int>>("minutes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("pages of one rendering numbered after the first letter")
            << QStringList{"A77", "B77"} << QList<int>{10, 20} << QStringList{"A77 page", "B77 page"};
        QTest::newRow("an older rendering is left out")
            << QStringList{"A76", "A77", "B77"} << QList<int>{5, 10, 20} << QStringList{"A77 page", "B77 page"};
        // The newest print, at 40, is B76. Its number after the first letter is 76, so A76 and B76
        // form the set and A77, printed at 20, is left out although its number is higher.
        QTest::newRow("the latest print decides the set")
            << QStringList{"A76", "B76", "A77"} << QList<int>{30, 40, 20} << QStringList{"A76 page", "B76 page"};
    }
    void newestReportIsTheSetOfTheLatestPrint()
    {
        QFETCH(QStringList, repNos);
        QFETCH(QList<int>, minutes);
        QFETCH(QStringList, expected);
        held(77);
        // Each page's text carries its own report number, so the comparison below shows which
        // pages were picked and in what order. The page number simply counts up with the row.
        for (int i = 0; i < repNos.size(); ++i)
            page(77, repNos[i], i + 1, repNos[i] + " page", minutes[i]);
        QStringList got;
        for (const qv::ConsultantPage& p : qv::NewestReportPages(stored(77), 0))
            got << p.Report;
        QCOMPARE(got, expected);
    }

    void authorisingReleasesTheReportOnTheWorkingSite()
    {
        held(77);
        page(77, "A77", 1, "page");
        // A page of the same report number under department B: the authorisation must clear the
        // held pages by department, not by sample or report number alone.
        page(77, "A77", 1, "lab copy", 0, 0, "B");
        QCOMPARE(qv::AuthenticateConsultantList(0, stored(77), "Tester"), qv::ConsultantOutcome::Done);
        QCOMPARE(status(0), 1);
        QCOMPARE(db::scalar(0, "SELECT Username FROM ConsultantList WHERE SampleID = ?", {stored(77)}).toString(),
                 QStringLiteral("Tester"));
        // The release on the working site is seen in Demographics: the authorising user, the
        // ForMicro flag and a release time are set together with the status change in
        // ConsultantList.
        const db::Row d = db::rows(0, "SELECT UserName, ForMicro, MicroHealthLinkReleaseTime FROM Demographics "
                                      "WHERE SampleID = ?", {stored(77)}).first();
        QCOMPARE(d["UserName"].toString(), QStringLiteral("Tester"));
        QCOMPARE(d["ForMicro"].toInt(), 1);
        QVERIFY(d["MicroHealthLinkReleaseTime"].toDateTime().isValid());
        QCOMPARE(pagesOf(0, "N"), 0);
        QCOMPARE(pagesOf(0, "B"), 1);
        QCOMPARE(requests(0, "PrintSaveFinal"), 1);
        // The request carries "F" for a final report, where a comment save queues "I". Ward and GP
        // are expected with the patient's own values, although the caller passes just the site,
        // the sample and the user.
        const db::Row p = db::rows(0, "SELECT FinalInterim, Initiator, Ward, Clinician, GP, NoOfCopies FROM PrintPending "
                                      "WHERE SampleID = ?", {stored(77)}).first();
        QCOMPARE(p["FinalInterim"].toString(), QStringLiteral("F"));
        QCOMPARE(p["Initiator"].toString(), QStringLiteral("Tester"));
        QCOMPARE(p["Ward"].toString(), QStringLiteral("Ward 3"));
        QCOMPARE(p["GP"].toString(), QStringLiteral("Dr Green"));
        QCOMPARE(p["NoOfCopies"].toInt(), 1);
    }

    void authorisingOnAnotherSiteWritesThereAndReleasesNothing()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // The same sample number is held on both sites, so a write that went to the wrong database
        // would show up as a changed status or a request on site 0.
        held(77, 0, 1);
        held(77, 0, 0);
        page(77, "A77", 1, "page", 0, 1);
        QCOMPARE(qv::AuthenticateConsultantList(1, stored(77), "Tester"), qv::ConsultantOutcome::Done);
        QCOMPARE(status(1), 1);
        QCOMPARE(status(0), 0);
        QCOMPARE(requests(1, "PrintSaveFinal"), 1);
        QCOMPARE(requests(0, "PrintSaveFinal"), 0);
        QCOMPARE(pagesOf(1, "N"), 0);
        // Status, pages and request change on site 1 just as they would on site 0, but the release
        // does not follow: ForMicro stays 0 and the release time stays null.
        QCOMPARE(count(1, "SELECT ForMicro FROM Demographics WHERE SampleID = ?", {stored(77)}), 0);
        QVERIFY(db::scalar(1, "SELECT MicroHealthLinkReleaseTime FROM Demographics WHERE SampleID = ?", {stored(77)})
                    .isNull());
    }

    void authorisingIsRefusedWithoutChangingAnything_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<qint64>("sample");
        QTest::addColumn<int>("outcome");
        QTest::newRow("a user of group Users") << "Users" << stored(77) << int(qv::ConsultantOutcome::NotAllowed);
        QTest::newRow("a secretary") << "Secretarys" << stored(77) << int(qv::ConsultantOutcome::NotAllowed);
        // The group here is Managers, which may authorise, so the refusal can come from nothing
        // but the sample number 0.
        QTest::newRow("nothing selected") << "Managers" << qint64(0) << int(qv::ConsultantOutcome::NoSample);
    }
    void authorisingIsRefusedWithoutChangingAnything()
    {
        QFETCH(QString, group);
        QFETCH(qint64, sample);
        QFETCH(int, outcome);
        qvtest::logOnTester(group);
        held(77);
        page(77, "A77", 1, "page");
        QCOMPARE(int(qv::AuthenticateConsultantList(0, sample, "Tester")), outcome);
        // A refusal has to leave every place a successful authorisation writes as it was, so the
        // status, the held page, the print queue and the release flag are each checked.
        QCOMPARE(status(0), 0);
        QCOMPARE(pagesOf(0, "N"), 1);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
        QCOMPARE(count(0, "SELECT ForMicro FROM Demographics WHERE SampleID = ?", {stored(77)}), 0);
    }

    void aManagerMayAuthorise()
    {
        qvtest::logOnTester("Managers");
        held(77);
        QCOMPARE(qv::AuthenticateConsultantList(0, stored(77), "Tester"), qv::ConsultantOutcome::Done);
    }

    void twoWorkstationsAuthorisingOneSampleQueueOneReport()
    {
        // The second workstation's connection to the same database, as site 1.
        QVERIFY(db::Cnxn(1).open(qvtest::config()));
        held(77);
        page(77, "A77", 1, "page");
        // The first call moves the status to 1. The second reaches the same row over the other
        // connection, finds it no longer with the consultant and must write nothing.
        QCOMPARE(qv::AuthenticateConsultantList(1, stored(77), "Tester"), qv::ConsultantOutcome::Done);
        QCOMPARE(qv::AuthenticateConsultantList(0, stored(77), "Tester"), qv::ConsultantOutcome::NoLongerThere);
        // Closed before the test ends, so that site 1 is not left open on the main database for
        // the tests that follow.
        db::Cnxn(1).close();
        QCOMPARE(requests(0, "PrintSaveFinal"), 1);
        // The successful call came in as site 1, which releases nothing. A ForMicro of 1 here
        // would mean that the refused call on site 0 had still written its release.
        QCOMPARE(count(0, "SELECT ForMicro FROM Demographics WHERE SampleID = ?", {stored(77)}), 0);
    }

    void aRefusedRequestLeavesTheSampleWithTheConsultant()
    {
        held(77);
        page(77, "A77", 1, "page");
        {
            // Inserts into PrintPending are refused while this object lives. The inner block ends
            // that before the checks, which then look at what the failed authorisation left
            // behind.
            RefuseWrites refuse("PrintPending", "INSERT");
            QVERIFY_THROWS_EXCEPTION(std::exception, qv::AuthenticateConsultantList(0, stored(77), "Tester"));
        }
        // The status, the page deletion and the Demographics update have to be undone along with
        // the refused request. If they were not one unit, the sample would leave the consultant
        // with no report queued.
        QCOMPARE(status(0), 0);
        QCOMPARE(pagesOf(0, "N"), 1);
        QVERIFY(db::scalar(0, "SELECT UserName FROM Demographics WHERE SampleID = ?", {stored(77)}).toString().isEmpty());
        QCOMPARE(count(0, "SELECT ForMicro FROM Demographics WHERE SampleID = ?", {stored(77)}), 0);
    }

    void revertingReturnsTheSampleOnlyWhileWithTheConsultant()
    {
        held(77);
        page(77, "A77", 1, "page");
        // The return sets status 2 and deletes the held pages. From then on the status no longer
        // matches, so a second return and a late authorisation both end as NoLongerThere and queue
        // nothing.
        QCOMPARE(qv::RevertToLab(0, stored(77)), qv::ConsultantOutcome::Done);
        QCOMPARE(status(0), 2);
        QCOMPARE(pagesOf(0, "N"), 0);
        QCOMPARE(qv::RevertToLab(0, stored(77)), qv::ConsultantOutcome::NoLongerThere);
        QCOMPARE(qv::AuthenticateConsultantList(0, stored(77), "Tester"), qv::ConsultantOutcome::NoLongerThere);
        QCOMPARE(status(0), 2);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
    }

    void savingTheCommentRendersTheReportAgain()
    {
        held(77);
        page(77, "A77", 1, "page");
        // Saving stores the comment, drops the pages rendered without it and queues an interim
        // request, so the consultant's next pages will include the new text.
        qv::SaveConsultantComment(0, stored(77), "Treat with amoxicillin", "Tester");
        QCOMPARE(qv::ConsultantComment(stored(77), 0), QStringLiteral("Treat with amoxicillin"));
        QCOMPARE(pagesOf(0, "N"), 0);
        QCOMPARE(requests(0, "SaveTemp"), 1);
        QCOMPARE(db::scalar(0, "SELECT FinalInterim FROM PrintPending WHERE SampleID = ?", {stored(77)}).toString(),
                 QStringLiteral("I"));
        // A second save while the first request waits reuses it; an empty
        // comment deletes the stored one.
        qv::SaveConsultantComment(0, stored(77), "", "Tester");
        QCOMPARE(requests(0, "SaveTemp"), 1);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM Observations WHERE SampleID = ?", {stored(77)}), 0);
        // The final request is a row of its own.
        QCOMPARE(qv::AuthenticateConsultantList(0, stored(77), "Tester"), qv::ConsultantOutcome::Done);
        QCOMPARE(requests(0, "SaveTemp"), 1);
        QCOMPARE(requests(0, "PrintSaveFinal"), 1);
    }

    // A comment is taken only while the report is with the consultant, as an
    // authorisation is: one saved on a stale screen stores nothing, renders
    // nothing and leaves the held pages.
    void commentIsRefusedOnceTheReportLeftTheConsultant_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("authorised on another workstation") << 1;
        QTest::newRow("returned to the laboratory") << 2;
        QTest::newRow("released by the laboratory") << 3;
    }
    void commentIsRefusedOnceTheReportLeftTheConsultant()
    {
        // The local variable hides the status() helper for the rest of the function, so the helper
        // cannot be called here.
        QFETCH(int, status);
        held(77, status);
        page(77, "A77", 1, "page");
        QCOMPARE(qv::SaveConsultantComment(0, stored(77), "Too late", "Tester"), qv::ConsultantOutcome::NoLongerThere);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM Observations"), 0);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM PrintPending"), 0);
        QCOMPARE(pagesOf(0, "N"), 1);
        // Sample 78 has no row in ConsultantList and gets the same answer as one that has moved
        // on. Number 0 is told apart as NoSample.
        QCOMPARE(qv::SaveConsultantComment(0, stored(78), "Not held", "Tester"), qv::ConsultantOutcome::NoLongerThere);
        QCOMPARE(qv::SaveConsultantComment(0, 0, "No sample", "Tester"), qv::ConsultantOutcome::NoSample);
    }

    // Another road writes the consultant's comment while this save is under
    // way: the save waits for it, finds the comment no longer as loaded and
    // is refused, so the other writer's comment is never lost under it.
    void aCommentWrittenMeanwhileIsNotLostUnderTheSave_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("kept");
        QTest::newRow("changed by another road")
            << "UPDATE Observations SET Comment = 'Other road' WHERE SampleID = ? AND Discipline = 'MicroConsultant'"
            << "Other road";
        // Expecting an empty text guards against the save putting back a comment that somebody
        // else has just deleted.
        QTest::newRow("deleted by another road")
            << "DELETE FROM Observations WHERE SampleID = ? AND Discipline = 'MicroConsultant'" << "";
    }
    void aCommentWrittenMeanwhileIsNotLostUnderTheSave()
    {
        QFETCH(QString, elsewhere);
        held(77);
        // The first save creates the row that the other connection then changes or deletes; the
        // update needs an existing row to act on.
        qv::SaveConsultantComment(0, stored(77), "First", "Tester");
        bool refused = false;
        QVERIFY(qvtest::whileAnotherHolds([&](db::Connection& c) { db::exec(c, elsewhere, {stored(77)}); }, [&] {
            try {
                // The last argument is the comment as the screen loaded it. By the time the save
                // gets through, the stored text is "Other road" or gone, which differs from
                // "First", so ChangedElsewhere is thrown. Saves that leave the argument out, as in
                // the test of a second save above, replace an existing comment without that check.
                qv::SaveConsultantComment(0, stored(77), "Mine", "Tester", QStringLiteral("First"));
            } catch (const db::ChangedElsewhere&) {
                refused = true;
            }
        }));
        QVERIFY(refused);
        QTEST(qv::ConsultantComment(stored(77), 0), "kept");
    }

    void commentIsSavedOnTheSitesOwnDatabase()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        held(77, 0, 1);
        qv::SaveConsultantComment(1, stored(77), "Site one comment", "Tester");
        QCOMPARE(qv::ConsultantComment(stored(77), 1), QStringLiteral("Site one comment"));
        // Counts the whole table on site 0, so a comment written there under any sample number
        // would be noticed.
        QCOMPARE(count(0, "SELECT COUNT(*) FROM Observations"), 0);
        QCOMPARE(requests(1, "SaveTemp"), 1);
    }

    // The acknowledgement is of a report still on the consultant's list: one
    // authorised or returned at another workstation since the list was shown
    // is left unacknowledged and the consultant told.
    void acknowledgingMarksTheConsultantsAck_data()
    {
        QTest::addColumn<int>("statusNow");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("still with the consultant: acknowledged") << 0 << true;
        QTest::newRow("a status never set reads as with the consultant") << -1 << true;
        QTest::newRow("authorised meanwhile: not acknowledged") << 1 << false;
        QTest::newRow("returned to the laboratory meanwhile: not acknowledged") << 2 << false;
    }
    void acknowledgingMarksTheConsultantsAck()
    {
        QFETCH(int, statusNow);
        QFETCH(bool, acknowledged);
        held(77, statusNow);
        QVERIFY(!qv::ConsultantAcknowledged(stored(77), 0));
        QCOMPARE(qv::ConAck(0, stored(77)),
                 acknowledged ? qv::ConsultantOutcome::Done : qv::ConsultantOutcome::NoLongerThere);
        QCOMPARE(qv::ConsultantAcknowledged(stored(77), 0), acknowledged);
        // A sample that was never held reads as not acknowledged; it is not an error.
        QVERIFY(!qv::ConsultantAcknowledged(stored(78), 0));
    }

    // ---- the laboratory's list

    void labListFiltersByStatusAndPeriod_data()
    {
        // The filter numbers are not the status numbers: status 3 is found under filter 4, while
        // filter 3 lists every status. Sample 35, with status -1, is listed with those of status
        // 0.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("with the consultant") << 0 << QList<qint64>{stored(30), stored(35)};
        QTest::newRow("released by the consultant") << 1 << QList<qint64>{stored(31)};
        QTest::newRow("in the lab for review") << 2 << QList<qint64>{stored(32)};
        QTest::newRow("released by the lab") << 4 << QList<qint64>{stored(33)};
        QTest::newRow("all") << 3 << QList<qint64>{stored(30), stored(31), stored(32), stored(33), stored(35)};
    }
    void labListFiltersByStatusAndPeriod()
    {
        QFETCH(int, filter);
        QFETCH(QList<qint64>, expected);
        // The last argument rises from 0 to 6, and the expected lists follow that order. The
        // fourth is the age in days: 5 falls inside the ten-day period used below, 12 does not.
        held(30, 0, 0, 5, 0);
        held(31, 1, 0, 5, 1);
        held(32, 2, 0, 5, 2);
        held(33, 3, 0, 5, 3);
        held(34, 0, 0, 12);  // sent before the period
        held(35, -1, 0, 5, 5);
        held(36, 0, 0, 5, 6);
        db::exec(0, "DELETE FROM MicroSiteDetails WHERE SampleID = ?", {stored(36)}); // no site: not listed
        QList<qint64> got;
        // Taken once, so that both ends of the period are measured from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        for (const qv::LabConsultantRow& r :
             qv::LabConsultantList(now.addDays(-10), now, qv::LabConsultantFilter(filter)))
            got << r.stored;
        QCOMPARE(got, expected);
    }

    void labListRowReadsAsTheLaboratoryKnowsIt()
    {
        held(31, 1);
        held(33, 3);
        // Set on sample 33 only, so the two rows show the flag both ways. Their statuses, 1 and 3,
        // differ but read the same to the laboratory.
        db::exec(0, "UPDATE ConsultantList SET ConAck = 1 WHERE SampleID = ?", {stored(33)});
        const QDateTime now = QDateTime::currentDateTime();
        const QList<qv::LabConsultantRow> rows = qv::LabConsultantList(now.addDays(-10), now, qv::LabConsultantFilter::All);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].number, QStringLiteral("31"));
        QCOMPARE(rows[0].siteDetail, QStringLiteral("Urine MSU"));
        QCOMPARE(rows[0].statusText(), QStringLiteral("Released to Ward"));
        QCOMPARE(rows[1].statusText(), QStringLiteral("Released to Ward"));
        QVERIFY(!rows[0].conAck);
        QVERIFY(rows[1].conAck);
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("with the consultant") << 0 << "With Consultant";
        QTest::newRow("authorised") << 1 << "Released to Ward";
        QTest::newRow("returned") << 2 << "In Lab for Review";
        QTest::newRow("released by the lab") << 3 << "Released to Ward";
        // A number without a wording gives an empty text, not a neighbouring status's wording.
        QTest::newRow("an unknown status") << 7 << "";
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(qv::ConsultantStatusText(status), text);
    }

    void removingTakesRowAndPagesTogether()
    {
        held(77, 2);
        page(77, "A77", 1, "page");
        {
            // With the page deletion refused, the ConsultantList row must still be there
            // afterwards: row and pages go in one unit, whichever is deleted first. The second
            // call, with deletes allowed again, removes both.
            RefuseWrites refuse("UnauthorisedReports", "DELETE");
            QVERIFY_THROWS_EXCEPTION(std::exception, qv::RemoveFromConsultantReview(stored(77), qv::ConsultantListStatus::ReturnedToLab));
        }
        QCOMPARE(count(0, "SELECT COUNT(*) FROM ConsultantList"), 1);
        qv::RemoveFromConsultantReview(stored(77), qv::ConsultantListStatus::ReturnedToLab);
        QCOMPARE(count(0, "SELECT COUNT(*) FROM ConsultantList"), 0);
        QCOMPARE(pagesOf(0, "N"), 0);
    }

    void worklistLinesAre135CharactersWithNamesCutAt26()
    {
        // The name has 31 characters; cut at 26 it ends in "Fitzgerald-Don", which the test looks
        // for between two column bars.
        held(31, 1, 0, 1, 0, "Bartholomew Fitzgerald-Donnelly");
        const QDateTime now = QDateTime::currentDateTime();
        const QStringList lines = qv::MicroWorklistLines(
            qv::LabConsultantList(now.addDays(-10), now, qv::LabConsultantFilter::All));
        // One heading line and one line for the single sample. Both must be 135 characters long
        // for the columns to stand under each other; the number column, for example, centres "31"
        // in 12, as wide as "  SampleID  ".
        QCOMPARE(lines.size(), 2);
        for (const QString& l : lines)
            QCOMPARE(l.size(), 135);
        QVERIFY(lines[0].startsWith("|  SampleID  |Site Detail"));
        QVERIFY(lines[1].startsWith("|     31     |Urine MSU"));
        QVERIFY(lines[1].contains("|Bartholomew Fitzgerald-Don|"));
        QVERIFY(lines[1].endsWith("|Released to Ward  |"));
    }
};

// The include after it brings in the meta-object code for the class. It is needed because a class
// with Q_OBJECT is declared here in a source file, not in a header.
QV_TEST(TestConsultantReview)
#include "tst_consultantreview.moc"
