// The microbiology sample screen's report requests, releases, comments and
// side buttons, offscreen.
#include "MicroScreenFixture.h"
#include "frame/core/Colours.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/Settings.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroRequests.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace tst_microreportFile {

// Seeds a sample that is ready to load: a Demographics row plus the site Urine. The number is the
// stored one, which is the number typed on the screen plus 10000000, so 10000010 is loaded as
// "10". The sample time is 08:30 on purpose, because tests that want the sample time question move
// it to midnight. Ward and ForMicro are parameters because the results-service tests depend on
// them.
void addPatient(qint64 stored, const QString& ward = QStringLiteral("Ward A"), int forMicro = 0)
{
    db::insert(qvtest::conn(), QStringLiteral("Demographics"),
               {{QStringLiteral("SampleID"), stored}, {QStringLiteral("PatName"), QStringLiteral("Ann Smith")},
                {QStringLiteral("Sex"), QStringLiteral("F")}, {QStringLiteral("Ward"), ward},
                {QStringLiteral("GP"), QStringLiteral("Dr Who")}, {QStringLiteral("Hospital"), QStringLiteral("Pellbrook")},
                {QStringLiteral("RunDate"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                {QStringLiteral("SampleDate"), QDateTime(QDate(2026, 3, 2), QTime(8, 30))},
                {QStringLiteral("RecDate"), QDateTime(QDate(2026, 3, 2), QTime(9, 45))},
                {QStringLiteral("RooH"), 1}, {QStringLiteral("ForMicro"), forMicro}});
    addSiteDetails(stored, QStringLiteral("Urine"));
}

// Puts the sample on the consultant list with the given status, deleting any earlier row first so
// that one row stands for it. Username is left unset, and a later test relies on that to tell this
// seeded row from one written by the screen.
void addConsultantRow(qint64 stored, int status)
{
    db::exec(qvtest::conn(), QStringLiteral("DELETE FROM ConsultantList WHERE SampleID = ?"), {stored});
    db::insert(qvtest::conn(), QStringLiteral("ConsultantList"),
               {{QStringLiteral("SampleID"), stored}, {QStringLiteral("Department"), QStringLiteral("Micro")},
                {QStringLiteral("Status"), status}});
}

// Reads the sample's queued requests in Counter order, so an index in a test means the position in
// which the request was queued: [0] is the oldest.
QList<db::Row> requests(qint64 stored)
{
    return db::rows(qvtest::conn(), QStringLiteral("SELECT * FROM PrintPending WHERE SampleID = ? AND Department = 'N' "
                                                   "ORDER BY Counter"),
                    {stored});
}

// Reads a saved comment back from the database, matching the discipline without regard to case. A
// null or invalid value becomes an empty string through toString, so a deleted comment compares
// equal to QString().
QString stored(qint64 id, const QString& discipline)
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND "
                                                     "UPPER(Discipline) = UPPER(?)"),
                      {id, discipline})
        .toString();
}

// Reads the colour from the widget's dynamic property. A button that was never coloured has no
// such property and counts as vbButtonFace, so tests can compare with the default face without
// caring whether it was set or merely left alone.
long backColour(const QWidget* w)
{
    const QVariant v = w->property("backColour");
    return v.isValid() ? long(v.toLongLong()) : qv::vbButtonFace;
}

// Drives the real screen against the test database. A test seeds rows, opens the screen, loads a
// sample, queues answers in BoxHook and then calls the handler, because the boxes take their
// answers in the order queued. The checks read the tables, the button colours and the number in
// txtSampleID. Slots ending in _data supply the rows for the slot of the same name.
class TestMicroReport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so rows of one
    // table do not build on one another's screen or site setup.
    void init()
    {
        startWithSite(QStringLiteral("U"), QStringLiteral("Urine"), {1, 4, 9, 10});
    }
    // Runs after a test even when a check failed and returned early. The hooks are static and
    // several tests fill them with lambdas that capture locals by reference, so a hook left in
    // place would point at variables that no longer exist. The program starter is not reset here;
    // tests that replace it put it back themselves.
    void cleanup()
    {
        qv::BoxHook::reset();
        qv::MicroSideScreens::printBarcodeLabel = nullptr;
        qv::MicroSideScreens::patientNotePad = nullptr;
        qv::MicroSideScreens::phoneLog = nullptr;
        qv::MicroSideScreens::copyTo = nullptr;
        qv::MicroSideScreens::externals = nullptr;
        qv::MicroSideScreens::auditMicro = nullptr;
        qv::MicroSideScreens::printedReports = nullptr;
        qv::MicroScreenHooks::orderTests = nullptr;
    }

    // Prints reuse the row of their action; a release and a fax add their own.
    void requestRows()
    {
        addPatient(10000010);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("10"));
        QVERIFY(f->PrintThis(qv::micro::MicroAction::Print));
        QVERIFY(f->PrintThis(qv::micro::MicroAction::Print));
        QCOMPARE(requests(10000010).size(), 1);
        // A plain print is stored with an empty action, and with interim not chosen the report is
        // marked F.
        QCOMPARE(requests(10000010)[0]["PrintAction"].toString(), QString());
        QCOMPARE(requests(10000010)[0]["FinalInterim"].toString(), QStringLiteral("F"));

        // The release has its own action, so it cannot share the print's row and the queue grows
        // from one to two. It also stores status 3 on the consultant list and turns the ward
        // button green.
        f->cmdReleasetoWard_Click();
        QCOMPARE(requests(10000010).size(), 2);
        QCOMPARE(requests(10000010)[1]["PrintAction"].toString(), QStringLiteral("SaveFinal"));
        QCOMPARE(backColour(f->cmdReleasetoWard), 0x00FF00L);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000010 AND Status = 3"), {}),
                 1);

        // Faxes: refused numbers queue nothing; a good one adds the fax row.
        for (const char* bad : {"123", "12a4"}) {
            // Answers are used in order: first the number typed for the fax, then OK for the
            // message refusing it. "123" has only three characters and "12a4" contains a letter;
            // the four digits "1234" below are accepted.
            qv::BoxHook::push(bad);
            qv::BoxHook::push(qv::vbOK);
            f->bFAX_Click();
            QCOMPARE(requests(10000010).size(), 2);
        }
        qv::BoxHook::push("1234");
        f->bFAX_Click();
        QCOMPARE(requests(10000010).size(), 3);
        // The fax is the third request: [0] is the print, [1] the ward release and [2] the fax.
        QCOMPARE(requests(10000010)[2]["FaxNumber"].toString(), QStringLiteral("1234"));
        QCOMPARE(requests(10000010)[2]["UsePrinter"].toString(), QStringLiteral("Fax"));

        // A consultant copy is interim whatever the marker says.
        QVERIFY(!f->interimChosen());
        // The marker is still on final here, as the check above proves, yet the SaveTemp request
        // at [3] must carry I.
        f->PrintThis(qv::micro::MicroAction::SaveTemp);
        QCOMPARE(requests(10000010)[3]["FinalInterim"].toString(), QStringLiteral("I"));

        // The batch printing's request takes the print row, never the fax row.
        qv::micro::PrintResultUrnWin(QStringLiteral("10"));
        // Still four rows, so the batch request reused an existing one. The fax row must keep its
        // number, since a print written over it would lose the fax.
        QCOMPARE(requests(10000010).size(), 4);
        QCOMPARE(requests(10000010)[2]["FaxNumber"].toString(), QStringLiteral("1234"));
    }

    // A sample time refused at the question queues nothing, and nothing is
    // then shown as released or printed: the sample stays on show.
    void refusedSampleTimeReleasesNothing_data()
    {
        // The two flags choose the button: print is looked at first, then consultant, and with
        // both false the ward release is clicked.
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("consultant");
        QTest::newRow("release to ward") << false << false;
        QTest::newRow("release to the consultant") << false << true;
        QTest::newRow("print") << true << false;
    }
    void refusedSampleTimeReleasesNothing()
    {
        QFETCH(bool, print);
        QFETCH(bool, consultant);
        addPatient(10000012);
        // Moves the sample time from 08:30 to midnight, which is what brings up the sample time
        // question in this test.
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET SampleDate = ? WHERE SampleID = 10000012"),
                 {QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("12"));
        f->ValidateDemographics(true);
        if (print)
            qv::BoxHook::pushAction([](QDialog& d) {
                // Closes the dialog that the print opens before it asks about the sample time. The
                // action has to be queued ahead of the two answers below, or the dialog would take
                // the first of them.
                if (auto* sc = qobject_cast<qv::Screen*>(&d))
                    sc->unload();
            });
        qv::BoxHook::push(qv::vbNo); // the sample time is not unknown
        qv::BoxHook::push("");       // and none is given
        if (print)
            f->bPrint_Click();
        else if (consultant)
            f->cmdReleaseReport_Click();
        else
            f->cmdReleasetoWard_Click();
        // Shows that the question was really reached. Without this check the empty queue below
        // could come from the handler stopping earlier for another reason.
        QVERIFY(qv::BoxHook::texts().contains(QStringLiteral("Is Sample Time unknown?")));
        QVERIFY(requests(10000012).isEmpty());
        // The status must not be stored ahead of the request: with the time refused the sample
        // does not appear on the consultant list at all.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000012"), {}), 0);
        QVERIFY(backColour(f->cmdReleasetoWard) != 0x00FF00L);
        // A print or a consultant release that goes through moves on to the next number, so an
        // unchanged 12 shows that the screen treated this one as not done.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("12"));
    }

    // Validating a section of a report with the consultant and re-releasing
    // it replaces the consultant's pages by a new copy: a sample time refused
    // queues no copy, so the pages the consultant is reading stay.
    void reReleaseWithARefusedSampleTimeKeepsTheConsultantsPages()
    {
        addPatient(10000014);
        db::exec(qvtest::conn(), QStringLiteral("UPDATE Demographics SET SampleDate = ? WHERE SampleID = 10000014"),
                 {QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
        // Status 0 means the report is with the consultant, which is what makes validating a
        // section ask about a re-release.
        addConsultantRow(10000014, 0);
        // Stands for the copy the consultant is reading. The test is about this row surviving.
        db::insert(qvtest::conn(), QStringLiteral("UnauthorisedReports"),
                   {{QStringLiteral("Sampleid"), 10000014LL}, {QStringLiteral("Dept"), QStringLiteral("N")},
                    {QStringLiteral("PageOne"), QStringLiteral("Page held for the consultant")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("14"));
        // cmdValidateMicro_Click works on the section of the current tab, so the tab has to be
        // chosen before the click.
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        // Four boxes are expected, and the answers must be queued in exactly this order. One
        // answer too few or too many would shift the rest onto the wrong question.
        qv::BoxHook::push(qv::vbNo);  // demographics
        qv::BoxHook::push(qv::vbYes); // re-release to the consultant
        qv::BoxHook::push(qv::vbNo);  // the sample time is not unknown
        qv::BoxHook::push("");        // and none is given
        f->cmdValidateMicro_Click();
        QVERIFY(qv::BoxHook::texts().contains(QStringLiteral("Is Sample Time unknown?")));
        // The old page may go only once a new copy is queued. Here the queue stays empty, so the
        // page must still be there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UnauthorisedReports WHERE Sampleid = 10000014"), {}), 1);
        QVERIFY(requests(10000014).isEmpty());
    }

    // The copies asked for are queued; none is at least one, so that a
    // report queued is printed.
    void copiesQueued_data()
    {
        // The typed text is a string, not a number, so that an empty box can be tested apart from
        // a 0. Both end as one copy, while 3 stays 3.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("copies");
        QTest::newRow("three") << QStringLiteral("3") << 3;
        QTest::newRow("none typed") << QString() << 1;
        QTest::newRow("nought") << QStringLiteral("0") << 1;
    }
    void copiesQueued()
    {
        QFETCH(QString, typed);
        QFETCH(int, copies);
        addPatient(10000013);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("13"));
        // Set after the load, so that the value tested is the typed one and not whatever loading
        // leaves in the box.
        f->txtNoCopies->setText(typed);
        QVERIFY(f->PrintThis(qv::micro::MicroAction::Print));
        QCOMPARE(requests(10000013).first()["NoOfCopies"].toInt(), copies);
    }

    // A final report under review is not printed; an interim one is.
    void printUnderReview()
    {
        addPatient(10000020);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("20"));
        f->ValidateDemographics(true);
        // Written after the sample was loaded, so the refusal below shows that the print looks at
        // the status as stored at the time of the click.
        addConsultantRow(10000020, 0);
        f->bPrint_Click();
        QVERIFY(requests(10000020).isEmpty());
        QVERIFY(qv::BoxHook::texts().last().startsWith(QStringLiteral("This report is being reviewed by consultant")));
        // The refused print leaves the sample on show.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("20"));

        f->lblInterim_Click();
        f->bPrint_Click();
        QCOMPARE(requests(10000020).size(), 1);
        QCOMPARE(requests(10000020)[0]["FinalInterim"].toString(), QStringLiteral("I"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("21"));
        QVERIFY(!f->interimChosen()); // every load chooses final
    }

    // The results-service release follows each sample's own state.
    void resultsServiceRelease()
    {
        // The ward named GP is what sets these samples apart from the default Ward A. Both start
        // with ForMicro 0, that is, not yet released to the results service.
        addPatient(10000030, QStringLiteral("GP"));
        addPatient(10000031, QStringLiteral("GP"));
        auto f = openScreen();
        loadSample(*f, QStringLiteral("30"));
        f->cmdReleasetoWard_Click();
        db::Row d = row(QStringLiteral("SELECT ForMicro, MicroHealthLinkReleaseTime FROM Demographics WHERE SampleID = ?"),
                        {10000030LL});
        // A release sets ForMicro to 2 and stamps the release time.
        QCOMPARE(d["ForMicro"].toInt(), 2);
        QVERIFY(!d["MicroHealthLinkReleaseTime"].isNull());

        // Sample 31 is still at 0, so its first release must also give 2. A state carried over
        // from sample 30 would make the screen withdraw it instead.
        loadSample(*f, QStringLiteral("31"));
        f->cmdReleasetoWard_Click();
        QCOMPARE(row(QStringLiteral("SELECT ForMicro FROM Demographics WHERE SampleID = ?"), {10000031LL})["ForMicro"]
                     .toInt(),
                 2);

        // Released already: a second release withdraws it.
        loadSample(*f, QStringLiteral("30"));
        // Sample 30 is at status 3 from its first release, so the click asks about a re-release.
        // Answering No still toggles the results service, and ForMicro goes from 2 back to 0.
        qv::BoxHook::push(qv::vbNo); // the button is green: no re-release
        f->cmdReleasetoWard_Click();
        QCOMPARE(row(QStringLiteral("SELECT ForMicro FROM Demographics WHERE SampleID = ?"), {10000030LL})["ForMicro"]
                     .toInt(),
                 0);
    }

    // A refused final release writes nothing, results service included.
    void refusedReleaseWritesNothing()
    {
        // ForMicro starts at 1, a value that neither a release (2) nor a withdrawal (0) leaves
        // behind, so a write of either kind would show.
        addPatient(10000040, QStringLiteral("GP"), 1);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("40"));
        addConsultantRow(10000040, 0); // sent to the consultant after the load
        f->cmdReleasetoWard_Click();
        // The refusal has to come before the results-service update, otherwise this value would
        // already have changed.
        QCOMPARE(row(QStringLiteral("SELECT ForMicro FROM Demographics WHERE SampleID = ?"), {10000040LL})["ForMicro"]
                     .toInt(),
                 1);
        QVERIFY(requests(10000040).isEmpty());
        // The query selects the Status itself, so the 0 expected here is the status "with the
        // consultant" and not a number of rows.
        QCOMPARE(count(QStringLiteral("SELECT Status FROM ConsultantList WHERE SampleID = 10000040"), {}), 0);
    }

    // Maps the stored status to the two button colours. Status 0 colours the consultant button, 1
    // and 3 both turn the ward button green, and 2 leaves both at the default face, as for a
    // report that is back in the laboratory.
    void releaseColours_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<long>("consultant");
        QTest::addColumn<long>("ward");
        QTest::newRow("with the consultant") << 0 << 0xFFFF00L << qv::vbButtonFace;
        QTest::newRow("authorised") << 1 << qv::vbButtonFace << 0x00FF00L;
        QTest::newRow("returned") << 2 << qv::vbButtonFace << qv::vbButtonFace;
        QTest::newRow("released") << 3 << qv::vbButtonFace << 0x00FF00L;
    }
    // The row is written before the screen opens, because the colours checked here are those that
    // loading the sample sets.
    void releaseColours()
    {
        QFETCH(int, status);
        QFETCH(long, consultant);
        QFETCH(long, ward);
        addPatient(10000050);
        addConsultantRow(10000050, status);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("50"));
        QCOMPARE(backColour(f->cmdReleaseReport), consultant);
        QCOMPARE(backColour(f->cmdReleasetoWard), ward);
    }

    // Release to the consultant: status 0, a consultant copy, the next number;
    // validating a section of that report and re-releasing queues another copy.
    void releaseToConsultant()
    {
        addPatient(10000060);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("60"));
        f->cmdReleaseReport_Click();
        // The sample was not on the list before, so the release has to create the row with status
        // 0, not just update one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000060 AND Status = 0"), {}),
                 1);
        QCOMPARE(requests(10000060).size(), 1);
        // The consultant's copy is queued as SaveTemp, whereas a ward release queues SaveFinal.
        QCOMPARE(requests(10000060)[0]["PrintAction"].toString(), QStringLiteral("SaveTemp"));
        // A release that goes through moves the screen on from 60 to 61, so the sample has to be
        // loaded again for the second half.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("61"));

        // Validating a section: declining the re-release returns it to the laboratory.
        loadSample(*f, QStringLiteral("60"));
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        // The first No leaves the demographics alone; the second declines the re-release, which
        // changes the status from 0 to 2 and clears the consultant button's colour.
        qv::BoxHook::push(qv::vbNo); // demographics
        qv::BoxHook::push(qv::vbNo); // re-release to the consultant
        f->cmdValidateMicro_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000060 AND Status = 2"), {}),
                 1);
        QCOMPARE(backColour(f->cmdReleaseReport), qv::vbButtonFace);
    }

    // A release and its question follow the consultant-list status as the
    // sample was shown, read again before the question and inside the
    // release's transaction: a status another workstation changed since (the
    // consultant authorising or returning the report) is told in one
    // sentence and nothing is released over it; the screen's own release is
    // the status shown from then on.
    void aReleaseFollowsTheStatusAsItStands_data()
    {
        // The columns fall into three groups: the road taken, what the other workstation does and
        // when, and the outcome in status, queue and message. Where a change is made meanwhile,
        // the expected status is always the other workstation's value.
        QTest::addColumn<int>("road");     // 0 Release to Consultant, 1 Release to Ward/GP, 2 validating a section,
                                           // 3 released to the ward here, then validating
        QTest::addColumn<int>("shown");    // the status as loaded; -1 not on the list
        QTest::addColumn<int>("meanwhile"); // written at another workstation after the load; -2 nothing
        QTest::addColumn<bool>("duringConfirmation"); // ... while the validate-all confirmation is open
        QTest::addColumn<bool>("interim");
        QTest::addColumn<int>("answer");   // to a re-release question; 0 none queued
        QTest::addColumn<int>("status");   // the status stored afterwards
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<bool>("told");
        // Traced: loaded as 0, changed to 1 elsewhere, No queued. Acting on the old status would
        // store 2 and undo the authorisation; instead 1 stays, nothing is queued and the user is
        // told.
        QTest::newRow("validated, with the consultant as shown, authorised meanwhile: not returned to the laboratory")
            << 2 << 0 << 1 << false << false << int(qv::vbNo) << 1 << QStringList{} << true;
        QTest::newRow("validated, on the ward as shown, returned to the laboratory meanwhile: no final copy")
            << 2 << 3 << 2 << false << false << int(qv::vbYes) << 2 << QStringList{} << true;
        // A sample that was not on the list when shown has no re-release to ask about, so no
        // answer is queued.
        QTest::newRow("validated, not released as shown, sent to the consultant meanwhile: told")
            << 2 << -1 << 0 << false << false << 0 << 0 << QStringList{} << true;
        // The one row without outside interference. The ward release here stores 3 and queues
        // SaveFinal; validating then asks about the re-release, and No stores 2 and queues
        // SaveBlank. No message may appear, because the screen must recognise the 3 as its own.
        QTest::newRow("validated, released to the ward here first: the re-release is asked, the No stored")
            << 3 << -1 << -2 << false << false << int(qv::vbNo) << 2 << QStringList{"SaveFinal", "SaveBlank"}
            << false;
        QTest::newRow("release to the consultant, with the consultant as shown, authorised meanwhile")
            << 0 << 0 << 1 << false << false << int(qv::vbYes) << 1 << QStringList{} << true;
        // The status still matches when the button is clicked and changes only while the
        // confirmation is open, so a check made just once at the start would miss it.
        QTest::newRow("release to the consultant, authorised while the confirmation is open")
            << 0 << 0 << 1 << true << false << int(qv::vbYes) << 1 << QStringList{} << true;
        QTest::newRow("release to the ward, released as shown, returned to the laboratory meanwhile")
            << 1 << 3 << 2 << false << false << int(qv::vbYes) << 2 << QStringList{} << true;
        QTest::newRow("interim release to the ward, not released as shown, sent to the consultant meanwhile")
            << 1 << -1 << 0 << false << true << 0 << 0 << QStringList{} << true;
        QTest::newRow("release to the ward, returned to the laboratory while the confirmation is open")
            << 1 << 3 << 2 << true << false << int(qv::vbYes) << 2 << QStringList{} << true;
    }
    void aReleaseFollowsTheStatusAsItStands()
    {
        QFETCH(int, road);
        QFETCH(int, shown);
        QFETCH(int, meanwhile);
        QFETCH(bool, duringConfirmation);
        QFETCH(bool, interim);
        QFETCH(int, answer);
        QFETCH(int, status);
        QFETCH(QStringList, queued);
        QFETCH(bool, told);
        addPatient(10000090);
        // With -1 no row is written, which leaves the sample off the list.
        if (shown >= 0)
            addConsultantRow(10000090, shown);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("90"));
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        if (interim)
            f->lblInterim_Click();
        if (road == 3) {
            f->cmdReleasetoWard_Click();
            // Makes sure that the release was stored, since the validation that follows is meant
            // to start from status 3.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000090 AND Status = 3"),
                           {}),
                     1);
        }
        // Writes through a second database connection, as another workstation would, so the screen
        // can learn of the change only by reading the table again. The row is deleted first and
        // inserted anew, so one row remains. A failed QVERIFY in here leaves just the lambda, not
        // the test.
        const auto anotherWorkstation = [meanwhile] {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, QStringLiteral("DELETE FROM ConsultantList WHERE SampleID = 10000090"));
            if (meanwhile >= 0)
                db::exec(second, QStringLiteral("INSERT INTO ConsultantList (SampleID, Department, Status) "
                                                "VALUES (10000090, 'Micro', ?)"),
                         {meanwhile});
        };
        // Comes after the load and before the click, so what the screen has shown is already out
        // of date when the handler starts.
        if (meanwhile != -2 && !duringConfirmation)
            anotherWorkstation();
        // Drops the boxes recorded so far, including those of the ward release on road 3, so that
        // the texts checked below belong to the click under test. It must come before the answers
        // are queued, as it would clear them too.
        qv::BoxHook::reset();
        if (road >= 2)
            qv::BoxHook::push(qv::vbNo); // demographics
        else if (duringConfirmation)
            qv::BoxHook::pushAction([&](QDialog& d) { // the validate-all confirmation
                // Runs while the confirmation is open, which places the change between the click
                // and the storing of the release. The dialog is closed afterwards so that the
                // handler can go on.
                anotherWorkstation();
                if (auto* sc = qobject_cast<qv::Screen*>(&d))
                    sc->unload();
            });
        // An answer is queued even where validating should stop before the question. If the
        // question were asked after all, the answer would be acted on and show up in the status or
        // the queue.
        if (answer)
            qv::BoxHook::push(long(answer));
        if (road == 0)
            f->cmdReleaseReport_Click();
        else if (road == 1)
            f->cmdReleasetoWard_Click();
        else
            f->cmdValidateMicro_Click();
        // The expected sentence comes from the program's own function and names the new status.
        // For -2 there is no new status, so 0 serves only to build a sentence, which must then be
        // absent.
        const QString sentence = qv::micro::ReleaseStatusChangedText(QStringLiteral("90"), meanwhile == -2 ? 0 : meanwhile);
        // Compares presence with the expected flag, so a needless message fails the test just as a
        // missing one does. On failure the boxes that were shown are printed.
        QVERIFY2(qv::BoxHook::texts().contains(sentence) == told, qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000090"), {}),
                 status >= 0 ? 1 : 0);
        if (status >= 0)
            QCOMPARE(count(QStringLiteral("SELECT Status FROM ConsultantList WHERE SampleID = 10000090"), {}), status);
        // Collects the actions in queue order and compares the whole list, so an extra request or
        // a wrong order fails as well.
        QStringList actions;
        for (const db::Row& r : requests(10000090))
            actions << r[QStringLiteral("PrintAction")].toString();
        QCOMPARE(actions, queued);
        // Limited to the two release buttons. The colours expected follow from the stored status
        // by the same rule as in releaseColours.
        if (told && road < 2) {
            // The sample stays on show, its buttons showing the status as it stands.
            QCOMPARE(f->txtSampleID->text(), QStringLiteral("90"));
            QCOMPARE(backColour(f->cmdReleaseReport), status == 0 ? 0xFFFF00L : qv::vbButtonFace);
            QCOMPARE(backColour(f->cmdReleasetoWard), status == 1 || status == 3 ? 0x00FF00L : qv::vbButtonFace);
        }
    }

    // A release is stored whole or not at all: when one of its tables is
    // taken away after the sample is shown, the user is told once, and the
    // consultant list, the consultant's held pages and the print queue stay
    // as they were, the buttons showing them so.
    void aReleaseThatCannotBeStoredLeavesNothingHalfDone_data()
    {
        // Each row takes one table away and names the action as the message quotes it. Between
        // them the rows break the queueing of the copy, the removal of the held pages and the
        // writing of the status, so the undoing is tested at different steps.
        QTest::addColumn<int>("road"); // 0 Release to Consultant, 1 Release to Ward/GP, 2 validating a section
        QTest::addColumn<int>("status"); // the consultant-list status as loaded; -1 none
        QTest::addColumn<int>("answer"); // to the re-release question; 0 none asked
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("caption");
        QTest::newRow("release to the consultant, no copy queued")
            << 0 << -1 << 0 << "PrintPending" << "Release to Consultant";
        QTest::newRow("re-release to the consultant, held pages not removable")
            << 0 << 0 << int(qv::vbYes) << "UnauthorisedReports" << "Release To Consultant";
        QTest::newRow("release to the ward, status not writable")
            << 1 << -1 << 0 << "ConsultantList" << "Release to Ward/GP";
        // The answer picks the caption here: Yes is reported as a re-release to the consultant,
        // and No, in the next row, as a return to the laboratory, though both fail on the same
        // table.
        QTest::newRow("validated, re-released to the consultant, held pages not removable")
            << 2 << 0 << int(qv::vbYes) << "UnauthorisedReports" << "Re-release report to Consultant";
        QTest::newRow("validated, returned to the laboratory, held pages not removable")
            << 2 << 0 << int(qv::vbNo) << "UnauthorisedReports" << "Return report to the laboratory";
        QTest::newRow("validated on the ward, returned to the laboratory, no blank copy queued")
            << 2 << 3 << int(qv::vbNo) << "PrintPending" << "Return report to the laboratory";
    }
    void aReleaseThatCannotBeStoredLeavesNothingHalfDone()
    {
        QFETCH(int, road);
        QFETCH(int, status);
        QFETCH(int, answer);
        QFETCH(QString, away);
        QFETCH(QString, caption);
        addPatient(10000080);
        if (status >= 0)
            addConsultantRow(10000080, status);
        // The held page is added for all rows, even where the sample is not on the consultant
        // list, so that the check for an untouched page holds throughout.
        db::insert(qvtest::conn(), QStringLiteral("UnauthorisedReports"),
                   {{QStringLiteral("Sampleid"), 10000080LL}, {QStringLiteral("Dept"), QStringLiteral("N")},
                    {QStringLiteral("PageOne"), QStringLiteral("Page held for the consultant")}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("80"));
        f->SSTab1->setCurrentIndex(qv::micro::TabCS);
        qv::BoxHook::reset();
        // Validating asks about the demographics first, while the release buttons open the
        // validate-all confirmation ahead of their question. The rows with no question to answer
        // queue nothing.
        if (road == 2)
            qv::BoxHook::push(qv::vbNo); // demographics
        else if (answer)
            qv::BoxHook::pushAction([](QDialog& d) { // the validate-all confirmation closes
                if (auto* sc = qobject_cast<qv::Screen*>(&d))
                    sc->unload();
            });
        if (answer)
            qv::BoxHook::push(long(answer));
        // Renaming makes statements on the table fail while its rows are kept. It is done after
        // the load, so that only the release meets the missing table.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(away));
        if (road == 0)
            f->cmdReleaseReport_Click();
        else if (road == 1)
            f->cmdReleasetoWard_Click();
        else
            f->cmdValidateMicro_Click();
        // The name is put back before the checks, which read these same tables. No check stands
        // between the two renames, because a failing one would return and leave the table renamed.
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(away));
        const QString told = QStringLiteral("\"%1\" could not be done. Nothing was changed.").arg(caption);
        // Exactly once: a failure reported at an inner step and again at the outer one would count
        // as two.
        QVERIFY2(qv::BoxHook::texts().count(told) == 1, qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        // The list row as it was (written rows carry the user).
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000080"), {}),
                 status >= 0 ? 1 : 0);
        // The empty Username proves that this is the seeded row and not one rewritten with the
        // same status. For status -1 there is no row, and zero matches are expected.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = 10000080 AND Status = ? "
                                      "AND Username IS NULL"),
                       {status}),
                 status >= 0 ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UnauthorisedReports WHERE Sampleid = 10000080"), {}), 1);
        // Holds even where PrintPending was not the table taken away: a request queued before the
        // failing step has to be undone with the rest.
        QVERIFY(requests(10000080).isEmpty());
        QCOMPARE(backColour(f->cmdReleaseReport), status == 0 ? 0xFFFF00L : qv::vbButtonFace);
        QCOMPARE(backColour(f->cmdReleasetoWard), status == 3 ? 0x00FF00L : qv::vbButtonFace);
        // Checked for the consultant release, which would otherwise have moved on to 81.
        if (road == 0)
            QCOMPARE(f->txtSampleID->text(), QStringLiteral("80")); // the sample stays on show
    }

    void comments()
    {
        addPatient(10000070);
        // Observations are kept under the stored number, so the text is "10000070" and not the
        // "70" typed on the screen.
        qv::Observations::Save(QStringLiteral("10000070"), true,
                               {{QStringLiteral("MicroCS"), QStringLiteral("Old note")}});
        // Two entries of the same list type, told apart by code and ordered by ListOrder: index 0
        // in the combo is G1 and index 1 is G2, as the picks below rely on.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("BA")}, {QStringLiteral("Code"), QStringLiteral("G1")},
                    {QStringLiteral("Text"), QStringLiteral("Heavy growth.")}, {QStringLiteral("ListOrder"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("BA")}, {QStringLiteral("Code"), QStringLiteral("G2")},
                    {QStringLiteral("Text"), QStringLiteral("Mixed flora.")}, {QStringLiteral("ListOrder"), 2}});
        auto f = openScreen();
        loadSample(*f, QStringLiteral("70"));
        // A stored comment is shown as it is, while a box with nothing stored shows its
        // placeholder text.
        QCOMPARE(f->txtMSC->toPlainText(), QStringLiteral("Old note"));
        QCOMPARE(f->txtConC->toPlainText(), qv::micro::ConsultantPlaceholder);

        // The placeholder saves as empty and so deletes the stored comment.
        f->txtMSC->setPlainText(qv::micro::MscPlaceholder);
        // The placeholder must never reach the table as if it were a comment, so saving it has to
        // leave nothing stored.
        f->SaveComments();
        QCOMPARE(stored(10000070, QStringLiteral("MicroCS")), QString());

        // Two picks append without a separator; a typed code gives its text.
        for (int i : {0, 1}) {
            // The button is clicked again before each pick. The first pick replaces the
            // placeholder and the second is added directly after it.
            f->cmdComment_Click(1);
            f->cmbComment[1]->setCurrentIndex(i);
            f->cmbComment_Click(1);
        }
        QCOMPARE(f->txtConC->toPlainText(), QStringLiteral("Heavy growth.Mixed flora."));
        // A pick counts as a change to the sample, so saving becomes possible.
        QVERIFY(f->cmdSaveMicro->isEnabled());
        f->cmdComment_Click(0);
        // Typing a code and leaving the box takes another path than picking: "G2" is looked up and
        // its text "Mixed flora." is put in the comment, not the code.
        f->cmbComment[0]->setEditText(QStringLiteral("G2"));
        f->cmbComment_LostFocus(0);
        QCOMPARE(f->txtMSC->toPlainText(), QStringLiteral("Mixed flora."));

        // Declining the cystic fibrosis mark removes only those words.
        f->txtDemographicComment->setPlainText(QStringLiteral("Lives alone. Cystic Fibrosis Patient"));
        qv::BoxHook::push(qv::vbNo);
        f->SaveComments();
        // The space in front of the removed words goes too, so the stored text ends at the full
        // stop.
        QCOMPARE(stored(10000070, QStringLiteral("Demographic")), QStringLiteral("Lives alone."));
        QCOMPARE(stored(10000070, QStringLiteral("MicroConsultant")), QStringLiteral("Heavy growth.Mixed flora."));

        // Written in small letters to show that the words are recognised whatever their case. This
        // time the mark is confirmed.
        f->txtDemographicComment->setPlainText(QStringLiteral("cystic fibrosis patient"));
        qv::BoxHook::push(qv::vbYes);
        f->SaveComments();
        // Confirming the mark leaves one row in ErrorLog; the declined question before it must not
        // have added one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog WHERE ErrorLineNumber = 70"), {}), 1);
        // Confirmed once: the next save of the same comment does not ask again.
        const auto asked = qv::BoxHook::shown().size();
        // The comment is unchanged since it was confirmed, so the number of boxes shown must stay
        // the same.
        f->SaveComments();
        QCOMPARE(qv::BoxHook::shown().size(), asked);
    }

    // The demographics' validate button saves, validates and moves on.
    void demographicsValidateButton()
    {
        addPatient(10000090);
        auto f = openScreen();
        loadSample(*f, QStringLiteral("90"));
        f->txtDemographicComment->setPlainText(QStringLiteral("Checked"));
        f->cmdDemoVal_Click();
        // The move from 90 to 91 must come after the saving, so the checks below read sample 90
        // from the database and not from the screen.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("91"));
        QCOMPARE(row(QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = ?"), {10000090LL})["Valid"].toInt(), 1);
        QCOMPARE(stored(10000090, QStringLiteral("Demographic")), QStringLiteral("Checked"));
        // Nothing is left to save for the sample now on show, so the button must be off again.
        QVERIFY(!f->cmdSaveDemographics->isEnabled());
    }

    // Covers where the words may stand. In the middle one space has to remain between the
    // neighbours: "Seen. CYSTIC FIBROSIS PATIENT on ward" becomes "Seen. on ward". When the words
    // are the whole comment, nothing is left.
    void cystic_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("left");
        QTest::newRow("at the end") << "Lives alone. Cystic Fibrosis Patient" << "Lives alone.";
        QTest::newRow("in the middle") << "Seen. CYSTIC FIBROSIS PATIENT on ward" << "Seen. on ward";
        QTest::newRow("alone") << "Cystic Fibrosis Patient" << "";
    }
    void cystic()
    {
        QFETCH(QString, comment);
        QFETCH(QString, left);
        // Recognition is checked along with removal, because a comment that is not recognised
        // would never lead to the question.
        QVERIFY(qv::micro::MentionsCysticFibrosis(comment));
        QCOMPARE(qv::micro::WithoutCysticFibrosis(comment), left);
    }

    void labelAndSideButtons()
    {
        addPatient(10000080);
        QList<qv::MicroLabelFields> labels;
        // Keeps the fields instead of printing. The lambda refers to the local list, which is why
        // cleanup has to clear the hook.
        qv::MicroSideScreens::printBarcodeLabel = [&](const qv::MicroLabelFields& l) { labels << l; };
        int notePads = 0;
        qv::MicroSideScreens::patientNotePad = [&](const QString&, const QString&) { ++notePads; };
        QStringList started;
        // The replacement records the arguments and reports success without starting a program.
        // The previous starter is returned and must be put back later.
        const auto before = qv::setProgramStarter([&](const QString&, const QStringList& args) {
            started = args;
            return true;
        });
        auto f = openScreen();
        loadSample(*f, QStringLiteral("80"));
        // The label carries the number without its unit: "45Yr" gives 45 and "3M" gives 3, each
        // followed by the sex F.
        for (const char* age : {"45Yr", "3M"}) {
            f->txtAge->setText(QLatin1String(age));
            f->cmdPrintBarcode_Click();
        }
        QCOMPARE(labels.size(), 2);
        QVERIFY(labels[0].lblAgeSexDoB.startsWith(QStringLiteral("A/S/DOB: 45 F")));
        QVERIFY(labels[1].lblAgeSexDoB.startsWith(QStringLiteral("A/S/DOB: 3 F")));
        QCOMPARE(labels[0].lblDepartment, QStringLiteral("Microbiology"));
        // Day before month, with seconds: 2 March 2026 at 08:30 as seeded by addPatient.
        QCOMPARE(labels[0].lblSampleDate, QStringLiteral("02/03/2026 08:30:00"));

        f->cmdDartViewer_Click();
        // The viewer gets the number as shown on the screen, padded to six digits, so 80 becomes
        // "000080" and not the stored 10000080.
        QCOMPARE(started, QStringList{QStringLiteral("000080")});
        qv::setProgramStarter(before);

        // The note pad depends on the user's group. Scientists must not open it, and the same
        // click opens it once the group is Microbiologists.
        qv::UserMemberOf = QStringLiteral("Scientists");
        f->cmdPatientNotePad_Click();
        QCOMPARE(notePads, 0);
        qv::UserMemberOf = QStringLiteral("Microbiologists");
        f->cmdPatientNotePad_Click();
        QCOMPARE(notePads, 1);

        // Added after the load, so CheckCC has to look in the table again to mark the button.
        db::insert(qvtest::conn(), QStringLiteral("SendCopyTo"), {{QStringLiteral("SampleID"), 10000080LL}});
        f->CheckCC();
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("++ cc ++"));
        QCOMPARE(backColour(f->cmdCopyTo), 8421631L);
    }

    // With no sample on show a side button does nothing: no screen of another
    // area opens for a number 0, the viewer is not started, and nothing is
    // stored under sample 0. A number typed and not yet taken (the box not
    // left) names no sample on show either: nothing opens for it.
    void noSampleShownOpensNothing_data()
    {
        // The door is the object name of a button, which the test uses to find it. The typed
        // column is either empty or a number left in the box without being taken.
        QTest::addColumn<QString>("door");
        QTest::addColumn<QString>("typed");
        QTest::newRow("phone log: nothing logged under sample 0") << "cmdPhone" << "";
        QTest::newRow("copy to: no recipient under sample 0") << "cmdCopyTo" << "";
        QTest::newRow("note pad: no note under sample 0") << "cmdPatientNotePad" << "";
        QTest::newRow("referred tests") << "cmdViewExternal" << "";
        QTest::newRow("audit trail") << "cmdArchive" << "";
        QTest::newRow("printed reports") << "cmdViewReports" << "";
        QTest::newRow("document viewer") << "cmdDartViewer" << "";
        QTest::newRow("order tests for a site chosen: no order for sample 0") << "cmdOrderTests" << "";
        QTest::newRow("phone log: nothing logged under a number typed") << "cmdPhone" << "42";
        QTest::newRow("copy to: no recipient under a number typed") << "cmdCopyTo" << "42";
        QTest::newRow("printed reports of a number typed") << "cmdViewReports" << "42";
        QTest::newRow("audit trail of a number typed") << "cmdArchive" << "42";
        QTest::newRow("document viewer for a number typed") << "cmdDartViewer" << "42";
        QTest::newRow("order tests for a number typed") << "cmdOrderTests" << "42";
    }
    void noSampleShownOpensNothing()
    {
        QFETCH(QString, door);
        QFETCH(QString, typed);
        QStringList opened;
        // This hook and the next also write a row, as the real screens would, so that opening one
        // shows up both in the list and in its table.
        qv::MicroSideScreens::phoneLog = [&](qint64 n, const QString&, const QString&, const QString&) {
            opened << "phone log";
            db::insert(qvtest::conn(), QStringLiteral("PhoneLog"),
                       {{QStringLiteral("SampleID"), n}, {QStringLiteral("PhonedTo"), QStringLiteral("Ward A")}});
        };
        qv::MicroSideScreens::copyTo = [&](QWidget*, const QString&, qint64 n) {
            opened << "copy to";
            db::insert(qvtest::conn(), QStringLiteral("SendCopyTo"),
                       {{QStringLiteral("SampleID"), n}, {QStringLiteral("Ward"), QStringLiteral("Ward B")}});
        };
        qv::MicroSideScreens::patientNotePad = [&](const QString&, const QString&) { opened << "note pad"; };
        qv::MicroSideScreens::externals = [&](const QString&, const QDate&) { opened << "externals"; };
        qv::MicroSideScreens::auditMicro = [&](const QString&) { opened << "audit"; };
        qv::MicroSideScreens::printedReports = [&](qint64, const QString&) { opened << "reports"; };
        qv::MicroScreenHooks::orderTests = [&](const QString&) { opened << "order"; };
        const auto before = qv::setProgramStarter([&](const QString&, const QStringList&) {
            opened << "viewer";
            return true;
        });
        // A failing check returns from the test at once, so the starter is put back by a guard and
        // not by a last statement that might be skipped.
        const auto restore = qScopeGuard([&] { qv::setProgramStarter(before); });
        // The group that may open the note pad, so that a closed note pad is due to the missing
        // sample and not to the user's rights.
        qv::UserMemberOf = QStringLiteral("Microbiologists");
        // The last used number is blanked before the screen opens, so that it starts with no
        // sample. The guard below removes the setting again.
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedMicro"), QString());
        const auto forget = qScopeGuard([] { qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedMicro")); });
        auto f = openScreen();
        // Confirms the starting point: without a sample on show the number is 0, the one under
        // which nothing may be stored.
        QCOMPARE(f->SampleIDWithOffset, qint64(0));
        // Ordering gets a site, so that a missing site cannot be the reason why nothing opens.
        if (door == QLatin1String("cmdOrderTests"))
            f->cmbSite->setEditText(QStringLiteral("Sputum"));
        // setText fills the box without the user leaving it, so the number stands there but has
        // not been taken as the sample on show.
        f->txtSampleID->setText(typed);
        auto* b = f->findChild<QPushButton*>(door);
        QVERIFY2(b, qPrintable(door));
        // Clicks the button itself instead of calling a handler, so the connection from button to
        // handler is part of the test.
        b->click();
        QCOMPARE(opened, QStringList());
        // Checks the tables for any row at all, so a row under 0 and one under the typed number
        // would both be found.
        for (const char* table : {"PhoneLog", "SendCopyTo"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}), 0);
    }
};

QV_TEST(TestMicroReport)

} // namespace tst_microreportFile

#include "tst_microreport.moc"
