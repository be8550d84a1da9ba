// The read-only report view: who sees an unvalidated report, what is shown,
// and the reprint it queues.
#include "results/EntryFixture.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/basBoxes.h"
#include "histology/screens/frmHiCyReport.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::frmHiCyReport;

namespace {

namespace tst_hicyreport {
// Runs a single-value query on connection 0 and widens the result to qint64, so callers can
// compare it with 1LL: QCOMPARE needs the same type on both sides.
qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}
} // namespace tst_hicyreport

// Writes the two rows a cytology report is built from, joined by the same SampleID and year. The
// validated flag sits in Demographics, not beside the report text, and both specimen fields are
// filled because the form is expected to show them joined in one label.
void addCytology(qint64 id, bool valid)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Clinician, GP, Sex, cytovalid) "
                "VALUES (?, '2026', 'Ann Byrne', 'Dr Who', 'Dr Green', 'F', ?)",
             {id, valid ? 1 : 0});
    db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear, cytoreport, NatureOfSpecimen, natureofspecimenB) "
                "VALUES (?, '2026', 'No malignant cells.', 'Smear', 'Fluid')",
             {id});
}

// The histology counterpart of addCytology, with the flag in histovalid. ValidDate is written only
// for a validated report and is null otherwise, so the flag and the date never disagree in these
// tests.
void addHistology(qint64 id, bool valid)
{
    db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Clinician, histovalid) "
                "VALUES (?, '2026', 'Ann Byrne', 'Dr Who', ?)",
             {id, valid ? 1 : 0});
    db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, NatureOfSpecimen, UserName, ValidDate) "
                "VALUES (?, '2026', 'Benign.', 'Skin', 'AM', ?)",
             {id, valid ? QVariant(QDateTime(QDate(2026, 3, 5), QTime(9, 30))) : QVariant()});
}

namespace tst_hicyreport {
// Opens the report as a calling screen would: the patient's name is put in the label first, then
// the report is loaded. The year must match the '2026' written by the add functions. The form has
// to be shown, since isVisible() is false for every child of a hidden window. The caller owns the
// form, which is destroyed when the test returns.
std::unique_ptr<frmHiCyReport> open(const QString& dept, qint64 id)
{
    auto f = std::make_unique<frmHiCyReport>();
    f->lblName->setText(QStringLiteral("Ann Byrne"));
    f->Load_Report(dept, QString::number(id), QStringLiteral("2026"));
    f->show();
    return f;
}
} // namespace tst_hicyreport

} // namespace

class TestHiCyReport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // With the clock under manual control, time stands still until a test advances it. The
        // reprint test depends on this to make two clicks fall at the same moment.
        qv::Clock::setManual(true);
        qv::Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)));
    }

    void unvalidatedReport_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("shown");
        QTest::newRow("secretary") << "Secretarys" << false;
        QTest::newRow("manager") << "Managers" << true;
        QTest::newRow("user") << "Users" << true;
    }
    void unvalidatedReport()
    {
        QFETCH(QString, group);
        QFETCH(bool, shown);
        // The user is logged on before the form is opened, because the text shown and the state of
        // the Print button are expected to follow the user's group.
        logOn(group);
        addCytology(40000005, false);
        auto f = tst_hicyreport::open(QStringLiteral("C"), 40000005);
        // A secretary gets the words "Not Validated" in place of the report text, while the other
        // two groups read the text itself.
        QCOMPARE(f->txtReport->toPlainText(), shown ? QStringLiteral("No malignant cells.") : QStringLiteral("Not Validated"));
        // The status label is the same for every group: being allowed to read the text does not
        // make the report look validated.
        QVERIFY(f->lblNotValid->isVisible());
        QVERIFY(!f->lblValid->isVisible());
        QCOMPARE(f->cmdPrint->isEnabled(), shown);
        QCOMPARE(f->lblClinician->text(), QStringLiteral("Dr Who"));
        QVERIFY(f->txtReport->isReadOnly());
        // The specimen label is checked only for groups that may read the report; what a secretary
        // sees there is not fixed by this test.
        if (shown)
            QCOMPARE(f->lblNatureOfSpecimen->text(), QStringLiteral("Smear  :  Fluid"));
    }

    void validatedHistology()
    {
        // This is the group that is refused an unvalidated report, so the text appearing below
        // shows that validation opens it to them.
        logOn(QStringLiteral("Secretarys"));
        addHistology(10000007, true);
        auto f = tst_hicyreport::open(QStringLiteral("H"), 10000007);
        QCOMPARE(f->txtReport->toPlainText(), QStringLiteral("Benign."));
        QVERIFY(f->lblValid->isVisible());
        // Only the start of the label is compared, leaving the wording of the validator's name
        // open.
        QVERIFY(f->lblValid->text().startsWith(QStringLiteral("Validated by ")));
        QVERIFY(!f->lblNotValid->isVisible());
        QCOMPARE(f->lblValDate->text(), QStringLiteral("Date : 05/Mar/2026 09:30"));
        QVERIFY(f->lblValDate->isVisible());
        // The comparison is exact, so the letter before the specimen and the spaces after it are
        // both part of the expected text.
        QCOMPARE(f->lblNatureOfSpecimen->text(), QStringLiteral("A: Skin     "));
    }

    // A manager reading an unvalidated histology report is not told it was validated.
    void unvalidatedHistologyForAManager()
    {
        logOn(QStringLiteral("Managers"));
        addHistology(10000008, false);
        auto f = tst_hicyreport::open(QStringLiteral("H"), 10000008);
        QCOMPARE(f->txtReport->toPlainText(), QStringLiteral("Benign."));
        QVERIFY(!f->lblValid->isVisible());
        QVERIFY(f->lblNotValid->isVisible());
    }

    void numberZeroShowsOnlyTheCallersLabels()
    {
        logOn(QStringLiteral("Managers"));
        // A validated report really is stored under number 0. The blank clinician and text below
        // therefore come from the form not loading that number, not from a failed search.
        addCytology(0, true);
        auto f = tst_hicyreport::open(QStringLiteral("C"), 0);
        QCOMPARE(f->lblName->text(), QStringLiteral("Ann Byrne"));
        QCOMPARE(f->lblClinician->text(), QString());
        QCOMPARE(f->txtReport->toPlainText(), QString());
    }

    // The letter follows the department asked for, whatever the number; the
    // year, clinician and GP are the report's as loaded, whatever the labels
    // showing them say by then.
    void reprint()
    {
        logOn(QStringLiteral("Managers"));
        addCytology(30000005, true);
        auto f = tst_hicyreport::open(QStringLiteral("C"), 30000005);
        QCOMPARE(f->lblGp->text(), QStringLiteral("Dr Green"));
        // The labels are altered after loading, so a print that read them back would queue 1999,
        // Dr Elsewhere and an empty GP, and fail the comparisons below.
        f->lblYear->setText(QStringLiteral("1999"));
        f->lblClinician->setText(QStringLiteral("Dr Elsewhere"));
        f->lblGp->clear();
        f->txtNoCopies->setText(QStringLiteral("2"));
        f->cmdPrint->click();
        // The clock has not moved since the first click, so this repeat must add no second row.
        f->cmdPrint->click();
        QCOMPARE(tst_hicyreport::count("SELECT COUNT(*) FROM PrintPending"), 1LL);
        const db::Row r = db::rows(0, "SELECT * FROM PrintPending").value(0);
        // The form was opened with department "C", but the queue row carries "Y".
        QCOMPARE(r["Department"].toString(), QStringLiteral("Y"));
        QCOMPARE(r["SampleID"].toLongLong(), 30000005LL);
        QCOMPARE(r["Hyear"].toString(), QStringLiteral("2026"));
        QCOMPARE(r["NoOfCopies"].toInt(), 2);
        QCOMPARE(r["Clinician"].toString(), QStringLiteral("Dr Who"));
        QCOMPARE(r["GP"].toString(), QStringLiteral("Dr Green"));
        // The demographics row has no ward, and the queue must hold null for it, not an empty
        // string.
        QVERIFY(r["Ward"].isNull());
        // Printing also keeps the number of copies, under HistologyCopies even though this is a
        // cytology report.
        QCOMPARE(qv::GetOptionSetting(QStringLiteral("HistologyCopies"), QString()), QStringLiteral("2"));
        // Once the clock has moved on, the same click counts as a new request and the queue grows
        // from one row to two.
        qv::Clock::advance(1000);
        f->cmdPrint->click();
        QCOMPARE(tst_hicyreport::count("SELECT COUNT(*) FROM PrintPending"), 2LL);

        f->txtNoCopies->setText(QStringLiteral("x"));
        // The clock is advanced here too, so that the unchanged count of 2 can only be put down to
        // the bad number of copies, not to a repeated click.
        qv::Clock::advance(1000);
        f->cmdPrint->click();
        QCOMPARE(tst_hicyreport::count("SELECT COUNT(*) FROM PrintPending"), 2LL);
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The number of copies must be from 1 to 9."));
    }

    // The copies kept for reprints, set at another workstation after this one
    // opened the report, are not written over unseen: the Print is refused in
    // one sentence with nothing queued, and a second Print writes knowingly.
    void copiesKeptElsewhereAreNotWrittenOver()
    {
        logOn(QStringLiteral("Managers"));
        addCytology(30000005, true);
        // The option is stored before the form opens, so 1 is the value the form starts from. The
        // direct update after opening plays the part of the other workstation.
        db::exec(0, "INSERT INTO Options (Description, Contents) VALUES ('HistologyCopies', '1')");
        auto f = tst_hicyreport::open(QStringLiteral("C"), 30000005);
        db::exec(0, "UPDATE Options SET Contents = '4' WHERE Description = 'HistologyCopies'");
        f->txtNoCopies->setText(QStringLiteral("2"));
        // The answer to the message box is queued before the click, because the box comes up while
        // click() is still running.
        qv::BoxHook::push(qv::vbOK);
        f->cmdPrint->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The number of copies was changed at another workstation after you opened it "
                                "(HistologyCopies). Nothing was saved; your entries are still on the screen."));
        // The refusal must leave both tables as they were: no print row, and the other
        // workstation's 4 still in the option.
        QCOMPARE(tst_hicyreport::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
        QCOMPARE(qv::GetOptionSetting(QStringLiteral("HistologyCopies"), QString()), QStringLiteral("4"));
        // The clock still stands where it was at the refused click, yet this one must queue a row.
        // A refused Print therefore does not count as the earlier half of a repeated click. The
        // option then goes from 4 to 2.
        f->cmdPrint->click();
        QCOMPARE(tst_hicyreport::count("SELECT COUNT(*) FROM PrintPending"), 1LL);
        QCOMPARE(qv::GetOptionSetting(QStringLiteral("HistologyCopies"), QString()), QStringLiteral("2"));
    }
};

QV_TEST(TestHiCyReport)
#include "tst_hicyreport.moc"
