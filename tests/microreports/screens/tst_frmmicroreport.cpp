// The microbiology report screen: the patient's samples, sorting, the chosen
// sample's report, View/Edit and the print request.
#include "MicroReportFixture.h"
#include "frame/widgets/FlexGrid.h"
#include "microreports/screens/frmMicroReport.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace microreporttest;

namespace {

namespace tst_frmmicroreport {

// Adds one Demographics row for the same patient name that open() gives the screen, so a sample is
// listed or left out by its other fields alone. The typed number goes through stored() to become
// the SampleID, which lets the tests speak in the numbers shown in the grid. The run time fills
// both RunDate and SampleDate.
void patientSample(int typed, const QVariant& chart, const QVariant& sex, const QVariant& dob, const QDateTime& run,
                   const QString& year = {})
{
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Chart, Sex, DoB, RunDate, SampleDate, Valid, HYear, "
                "Addr0, Addr1) VALUES (?, 'Mary Walsh', ?, ?, ?, ?, ?, 1, ?, '1 Main St', 'Town')",
             {stored(typed), chart, sex, dob, run, run, year});
}

// Reads a grid column from row 1 down, since row 0 holds the headings. An empty list still has one
// blank row, so the result is then one entry and not an empty list.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Builds the screen with the identity set before show() and activate(). Samples must be in the
// database before this is called, as no test refreshes the list afterwards. With the defaults,
// chart, sex and birth date are blank, which matches samples stored without them. The ward,
// clinician and GP are the values printQueuesTheReport() expects in the queued row.
std::unique_ptr<qv::frmMicroReport> open(const QString& chart = {}, const QString& sex = {}, const QString& dob = {})
{
    auto f = std::make_unique<qv::frmMicroReport>();
    f->setPatName("Mary Walsh");
    f->setPatChart(chart);
    f->setPatSex(sex);
    f->setPatDoB(dob);
    f->PatWard = "Ward 3";
    f->PatClinician = "Dr Kelly";
    f->PatGP = "Dr Green";
    f->show();
    f->activate();
    return f;
}

// A time in March 2026. Tests give samples different days so that the latest-first order has no
// ties.
QDateTime at(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

} // namespace tst_frmmicroreport

} // namespace

// QTest calls init() before each test function and again before each row of a _data table, so no
// row sees the samples or print requests of the one before.
class TestFrmMicroReport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // Some tests set this shared hook to a lambda that captures a local variable by reference.
        // Clearing it keeps a later test from calling into a variable that is gone.
        qv::MicroReportSideScreens::editMicro = nullptr;
    }

    void blankIdentityMatchesOnlyBlank_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QStringList>("listed");
        // Sample 2 ran on 3 March and sample 1 on 2 March, so the later run comes first.
        QTest::newRow("blank chart, sex and birth date: only samples without them") << "" << "" << ""
                                                                                    << QStringList{"2", "1"};
        // The date is day first: 07/06/1980 has to match the stored 7 June 1980. Reading it month
        // first would give 6 July and list nothing.
        QTest::newRow("a chart, sex and birth date: only that patient's")
            << "C77" << "F" << "07/06/1980" << QStringList{"3"};
    }
    void blankIdentityMatchesOnlyBlank()
    {
        QFETCH(QString, chart);
        QFETCH(QString, sex);
        QFETCH(QString, dob);
        QFETCH(QStringList, listed);
        // Samples 1 and 2 are both blank but stored differently, one with nulls and one with empty
        // strings; the blank search has to find both.
        tst_frmmicroreport::patientSample(1, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(2));
        tst_frmmicroreport::patientSample(2, "", "", db::nullDateTime(), tst_frmmicroreport::at(3));
        tst_frmmicroreport::patientSample(3, "C77", "F", QDateTime(QDate(1980, 6, 7), QTime()), tst_frmmicroreport::at(4));
        // Its identity is blank and its run is the latest, so it would head the blank list if its
        // HYear did not keep it out.
        tst_frmmicroreport::patientSample(4, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(5),
                                          "2026"); // a histology case
        auto f = tst_frmmicroreport::open(chart, sex, dob);
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), listed);
    }

    void listAndSorting()
    {
        // The day doubles as the sample number. Inserting 4, 2, 6 means the expected 6, 4, 2
        // cannot come from insertion order, forwards or backwards.
        for (int day : {4, 2, 6})
            tst_frmmicroreport::patientSample(day, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(day));
        db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site, SiteDetails) VALUES (?, 'Urine', 'MSU')", {stored(4)});
        // Only the requests set to 1 may appear in the text: C & S and Red Sub are added after the
        // site and its details, while the null Pregnancy adds nothing.
        db::exec(0, "INSERT INTO UrineRequests (SampleID, CS, Pregnancy, RedSub) VALUES (?, 1, NULL, 1)", {stored(4)});
        auto f = tst_frmmicroreport::open();
        QCOMPARE(f->windowTitle(), QStringLiteral("Quorvane - Micro Reports"));
        QCOMPARE(f->lblName->text(), QStringLiteral("Mary Walsh"));
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), (QStringList{"6", "4", "2"}));
        // Row 2 is sample 4, the middle one of 6, 4, 2 and the only one with a site and requests.
        QCOMPARE(f->grdSID->textMatrix(2, 3), QStringLiteral("Urine MSU C & S Red Sub"));
        QCOMPARE(f->grdSID->textMatrix(2, 2), QStringLiteral("04/03/2026 09:00"));
        QCOMPARE(f->grdSID->textMatrix(2, 5), QStringLiteral("1 Main St Town"));

        // Run Date: the first click the earliest first, the next the latest first.
        f->grdSID->clickCell(0, 1);
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), (QStringList{"2", "4", "6"}));
        f->grdSID->clickCell(0, 1);
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), (QStringList{"6", "4", "2"}));
    }

    void choosingASampleShowsItsReport()
    {
        tst_frmmicroreport::patientSample(5, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(5));
        db::exec(0, "UPDATE Demographics SET ClDetails = 'Fever' WHERE SampleID = ?", {stored(5)});
        db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, 'Urine')", {stored(5)});
        int opened = 0;
        // Stands in for the microbiology screen and records the number handed over, which must be
        // the typed 5 and not the stored SampleID.
        qv::MicroReportSideScreens::editMicro = [&](qint64 typed) { opened = int(typed); };
        auto f = tst_frmmicroreport::open();
        // View/Edit stays hidden until a sample is chosen, even though the list already has a row.
        QVERIFY(f->cmdView->isHidden());
        f->grdSID->clickCell(1, 3);
        // The click was in column 3 but the yellow is checked in column 1, so the highlight has to
        // reach beyond the clicked cell.
        QCOMPARE(f->grdSID->cellBackColor(1, 1), QColor(255, 255, 0));
        QCOMPARE(f->lblClDetails->text(), QStringLiteral("Fever"));
        QVERIFY(f->txtReport->toPlainText().contains("Clinical Details:Fever"));
        QVERIFY(f->txtReport->toPlainText().contains("COMMENTS"));
        // The microbiology number, as the microbiology screen knows the sample.
        QCOMPARE(f->cmdView->text(), QStringLiteral("View/Edit 5"));
        QVERIFY(!f->cmdView->isHidden());
        f->cmdView->click();
        QCOMPARE(opened, 5);
    }

    // Only the patient's microbiology samples are listed: never another
    // department's sample shown less the microbiology offset.
    void onlyMicrobiologySamplesAreListed_data()
    {
        // The SampleID exactly as stored, without stored(), because these numbers belong to other
        // departments.
        QTest::addColumn<qint64>("other");
        QTest::addColumn<double>("semenOffset");
        QTest::addColumn<int>("histoOffset");
        QTest::newRow("a general sample") << qint64(12) << 0.0 << 0;
        QTest::newRow("a semen sample below the microbiology numbers") << qint64(80000001) << 80000000.0 << 0;
        QTest::newRow("a semen sample above them (offsets out of order)")
            << qint64(95000001) << 95000000.0 << 0;
        // With no HYear to give it away, this sample can only be told apart by its number against
        // the histology offset: 99000001 lies just above 99000000.
        QTest::newRow("a histology number above them, without its year")
            << qint64(99000001) << 0.0 << 99000000;
    }
    void onlyMicrobiologySamplesAreListed()
    {
        QFETCH(qint64, other);
        QFETCH(double, semenOffset);
        QFETCH(int, histoOffset);
        // The offsets are set before the screen opens, since the list is read with them in force.
        qv::SEMENOFFSET.setAll(semenOffset);
        qv::HISTOOFFSET.setAll(histoOffset);
        tst_frmmicroreport::patientSample(5, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(5));
        // Same name, no chart, sex or birth date, and a run one day later than sample 5. It passes
        // the identity match, so it would stand first in the list if its number were not checked.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, RunDate, Valid) VALUES (?, 'Mary Walsh', ?, 1)",
                 {other, tst_frmmicroreport::at(6)});
        auto f = tst_frmmicroreport::open();
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), QStringList{"5"});
    }

    void printQueuesTheReport()
    {
        tst_frmmicroreport::patientSample(7, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(7));
        tst_frmmicroreport::patientSample(8, db::nullText(), db::nullText(), db::nullDateTime(), tst_frmmicroreport::at(8));
        // The consultant's pending render of the latest sample stays as it is.
        db::exec(0, "INSERT INTO PrintPending (SampleID, Department, PrintAction, Initiator) VALUES (?, 'N', 'SaveTemp', 'Cons')",
                 {stored(8)});
        auto f = tst_frmmicroreport::open();
        f->cmdPrint->click(); // before any click: the first row, the latest run
        // The second click must not add another request: the count below stays at two, the
        // consultant's row and one from Print.
        f->cmdPrint->click();
        // Ordering by Counter puts the consultant's earlier row at index 0 and the print request
        // at index 1.
        const QList<db::Row> rows = db::rows(0, "SELECT SampleID, Department, PrintAction, Initiator, Ward, Clinician, GP, "
                                                "NoOfCopies, FinalInterim, UsePrinter, pTime FROM PrintPending ORDER BY Counter");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["PrintAction"].toString(), QStringLiteral("SaveTemp"));
        QCOMPARE(rows[0]["Initiator"].toString(), QStringLiteral("Cons"));
        const db::Row& queued = rows[1];
        QCOMPARE(queued["SampleID"].toLongLong(), stored(8));
        QCOMPARE(queued["Department"].toString(), QStringLiteral("N"));
        // A null PrintAction marks an ordinary print, as opposed to the SaveTemp render.
        QVERIFY(queued["PrintAction"].isNull());
        QCOMPARE(queued["Initiator"].toString(), qv::UserName);
        QCOMPARE(queued["Ward"].toString(), QStringLiteral("Ward 3"));
        QCOMPARE(queued["Clinician"].toString(), QStringLiteral("Dr Kelly"));
        QCOMPARE(queued["GP"].toString(), QStringLiteral("Dr Green"));
        QCOMPARE(queued["NoOfCopies"].toInt(), 1);
        QCOMPARE(queued["FinalInterim"].toString(), QStringLiteral("F"));
        QVERIFY(queued["pTime"].toDateTime().isValid());

        // Row 2 is sample 7, the earlier run. The count below is limited to that sample because
        // sample 8 already has two rows.
        f->grdSID->clickCell(2, 0);
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", {stored(7)}).toInt(), 1);
    }

    // After a heading click the chosen sample stays highlighted and Print
    // takes it, not the sample now standing where it stood.
    void printAfterASortTakesTheChosenSample()
    {
        for (int typed : {7, 8})
            tst_frmmicroreport::patientSample(typed, db::nullText(), db::nullText(), db::nullDateTime(),
                                              tst_frmmicroreport::at(typed));
        auto f = tst_frmmicroreport::open();
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), (QStringList{"8", "7"}));
        // Chooses sample 8 while it stands in row 1; the sort then moves it to row 2.
        f->grdSID->clickCell(1, 3);
        // The test does not depend on which direction the first heading click sorts. It clicks
        // until 8 has left row 1, twice at most, and the check after it confirms the order.
        for (int k = 0; k < 2 && f->grdSID->textMatrix(1, 0) == QStringLiteral("8"); ++k)
            f->grdSID->clickCell(0, 0);
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), (QStringList{"7", "8"}));
        // The current row has to follow the sample from 1 to 2. Had it stayed at 1, Print would
        // take sample 7.
        QCOMPARE(f->grdSID->row(), 2);
        QCOMPARE(f->grdSID->cellBackColor(2, 1), QColor(255, 255, 0));
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), stored(8));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 1);
    }

    // A row reached with the arrow keys shows its report as a click does, and
    // Print and View/Edit take the sample shown.
    void arrowKeysShowTheRowThatActionsTake_data()
    {
        // Sample 9 ran later than 8, so 9 is in row 1 and 8 in row 2 for all the cases below.
        QTest::addColumn<int>("clicked");  // the row clicked first
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("shown");    // the sample then shown
        QTest::newRow("down from 9 shows 8") << 1 << QList<int>{Qt::Key_Down} << 8;
        QTest::newRow("up from 8 shows 9") << 2 << QList<int>{Qt::Key_Up} << 9;
        QTest::newRow("down and up again shows 9") << 1 << QList<int>{Qt::Key_Down, Qt::Key_Up} << 9;
        // There is no row below 2, so the key must leave both the selection and the report as they
        // were.
        QTest::newRow("down on the last row keeps 8") << 2 << QList<int>{Qt::Key_Down} << 8;
        QTest::newRow("sideways keeps 9") << 1 << QList<int>{Qt::Key_Right} << 9;
    }
    void arrowKeysShowTheRowThatActionsTake()
    {
        QFETCH(int, clicked);
        QFETCH(QList<int>, keys);
        QFETCH(int, shown);
        // The differing clinical details show which sample's report is on screen, apart from which
        // row is highlighted.
        for (const auto& [typed, details] : {std::pair{8, "Cough"}, std::pair{9, "Fever"}}) {
            tst_frmmicroreport::patientSample(typed, db::nullText(), db::nullText(), db::nullDateTime(),
                                              tst_frmmicroreport::at(typed));
            db::exec(0, "UPDATE Demographics SET ClDetails = ? WHERE SampleID = ?", {QString(details), stored(typed)});
            db::exec(0, "INSERT INTO MicroSiteDetails (SampleID, Site) VALUES (?, 'Urine')", {stored(typed)});
        }
        qint64 opened = 0;
        qv::MicroReportSideScreens::editMicro = [&](qint64 typed) { opened = typed; };
        auto f = tst_frmmicroreport::open();
        QCOMPARE(tst_frmmicroreport::column(f->grdSID, 0), (QStringList{"9", "8"}));
        f->grdSID->clickCell(clicked, 3);
        for (int key : keys)
            QTest::keyClick(f->grdSID, Qt::Key(key));
        const int row = shown == 9 ? 1 : 2;
        QCOMPARE(f->grdSID->row(), row);
        QCOMPARE(f->grdSID->cellBackColor(row, 1), QColor(255, 255, 0));
        // 3 - row is the other of the two rows: 2 for 1, and 1 for 2. An invalid QColor means no
        // colour is set, so the old highlight must be removed and not just joined by a new one.
        QCOMPARE(f->grdSID->cellBackColor(3 - row, 1), QColor());
        QCOMPARE(f->lblClDetails->text(), QString(shown == 9 ? "Fever" : "Cough"));
        QCOMPARE(f->cmdView->text(), QStringLiteral("View/Edit %1").arg(shown));
        f->cmdView->click();
        QCOMPARE(opened, qint64(shown));
        f->cmdPrint->click();
        // The query has no WHERE, so it names the right sample only if there is a single request;
        // the count below makes sure of that.
        QCOMPARE(db::scalar(0, "SELECT SampleID FROM PrintPending").toLongLong(), stored(shown));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 1);
    }

    void emptyListPrintsNothing()
    {
        auto f = tst_frmmicroreport::open();
        // The heading and one blank row remain when nothing matches, so a click on row 1 is
        // possible and must not count as choosing a sample.
        QCOMPARE(f->grdSID->rows(), 2);
        f->grdSID->clickCell(1, 1);
        QCOMPARE(f->txtReport->toPlainText(), QString());
        f->cmdPrint->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 0);
        QVERIFY(!f->cmdView->isEnabled()); // no door to the microbiology screen
    }
};

// The moc output is included at the end of this source because the Q_OBJECT class is declared here
// and not in a header.
QV_TEST(TestFrmMicroReport)
#include "tst_frmmicroreport.moc"
