// The histology and cytology case screen, offscreen: choosing a case, the
// tabs, the demographics and their checks, validation, the recent cases, the
// saves and the idle close.
#include "CaseScreenFixture.h"
#include "results/EntryFixture.h"
#include "frame/core/Format.h"
#include "frame/widgets/basBoxes.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/frmEditHisto.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include "frame/core/Clock.h"
#include "frame/core/Settings.h"
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditHisto;

namespace {

namespace tst_edithisto {
std::unique_ptr<frmEditHisto> openScreen()
{
    auto f = std::make_unique<frmEditHisto>();
    f->show();
    f->activate();
    return f;
}
} // namespace tst_edithisto

void loadCase(frmEditHisto& f, const QString& year, const QString& number)
{
    f.txtYear->setText(year);
    f.txtSampleID->setText(number);
    f.txtSampleID_LostFocus();
}

namespace tst_edithisto {
qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}

void typePatient(frmEditHisto& f)
{
    f.txtName->setFocus();
    QTest::keyClicks(f.txtName, "Ann Byrne");
    f.txtSex->setText(QStringLiteral("Female"));
    f.cmbWard->setEditText(QStringLiteral("Ward A"));
}
} // namespace tst_edithisto

} // namespace

class TestEditHisto : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        histotest::setUpCaseScreen();
    }

    void numberBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::newRow("leading zeros go") << "007" << "7";
        QTest::newRow("zero empties the box") << "0" << "";
        QTest::newRow("above the largest empties the box") << "2147483648" << "";
    }
    void numberBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", typed);
        QCOMPARE(f->txtSampleID->text(), box);
    }

    // The mode shows the histology tabs even where the department is switched off.
    void opensInHistologyMode()
    {
        qv::DEPTHISTO.setAll(false);
        auto f = tst_edithisto::openScreen();
        QCOMPARE(f->lblDisp->text(), QStringLiteral("H"));
        QVERIFY(f->ssTab1->isTabVisible(1));
        QVERIFY(f->ssTab1->isTabVisible(2));
        QVERIFY(!f->ssTab1->isTabVisible(3));
        QVERIFY(!f->bSave->isEnabled());
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("Fernhollow")));
    }

    void secretariesOpenOnDemographics()
    {
        logOn(QStringLiteral("Secretarys"));
        auto f = tst_edithisto::openScreen();
        for (int tab : {1, 2, 3})
            QVERIFY(!f->ssTab1->isTabVisible(tab));
        f->lblDisp_Click();
        QCOMPARE(f->lblDisp->text(), QStringLiteral("C"));
        QVERIFY(f->ssTab1->isTabVisible(3));
    }

    void newCaseAndForeignHospital()
    {
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "31");
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("GP"));
        QCOMPARE(f->dtSampleDate->date(), qv::Clock::now().date());
        QCOMPARE(f->dtRecDate->date(), qv::Clock::now().date());
        QCOMPARE(f->lblChartNumber->text(), QStringLiteral("Pellbrook Chart #"));
        QVERIFY(f->lblChartNumber->palette().color(QPalette::Window) != QColor(Qt::red));

        const qint64 id = qv::StoredCaseNumber(32, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Hospital) VALUES (?, '2026', 'Ann', 'Dranwick')",
                 {id});
        loadCase(*f, "2026", "32");
        QCOMPARE(f->lblChartNumber->text(), QStringLiteral("Dranwick Chart #"));
        QCOMPARE(f->lblChartNumber->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(f->lblChartNumber->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    }

    // A workstation that never opened a case starts in this year; one that
    // did starts in the year it left.
    void theYearBoxStartsInTheYearLastUsedOrThisYear()
    {
        qv::DeleteSetting("StartUp", "LastYear");
        {
            auto f = tst_edithisto::openScreen();
            QCOMPARE(f->txtYear->text(), QString::number(qv::Clock::now().date().year()));
        }
        qv::SaveSetting("StartUp", "LastYear", "2019");
        auto f = tst_edithisto::openScreen();
        QCOMPARE(f->txtYear->text(), QStringLiteral("2019"));
    }

    // A row without a case year keeps the year typed.
    void rowWithoutYear()
    {
        const qint64 id = qv::StoredCaseNumber(40, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, 'Ann')", {id});
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "40");
        QCOMPARE(f->txtName->text(), QStringLiteral("Ann"));
        QCOMPARE(f->txtYear->text(), QStringLiteral("2026"));
    }

    void saveAndHold()
    {
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "12");
        tst_edithisto::typePatient(*f);
        f->tSampleTime->setText(QStringLiteral("09:15"));
        f->tRecTime->setText(QStringLiteral("10:30"));
        QVERIFY(f->bSaveHold->isEnabled());
        f->bSaveHold->click();
        const qint64 id = qv::StoredCaseNumber(12, "2026", qv::CaseDept::Histology);
        const db::Row r = db::rows(0, "SELECT * FROM Demographics WHERE SampleID = ?", {id}).value(0);
        QCOMPARE(r["PatName"].toString(), QStringLiteral("Ann Byrne"));
        QCOMPARE(r["HYear"].toString(), QStringLiteral("2026"));
        QCOMPARE(r["RecDate"].toDateTime(), QDateTime(qv::Clock::now().date(), QTime(10, 30)));
        QVERIFY(!f->bSaveHold->isEnabled());
        QCOMPARE(f->cMRU->itemText(0), QStringLiteral("2026H12"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("12"));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("sampleTime");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("message");
        QTest::newRow("sample time 25:00") << "25:00" << "Ward A" << "Invalid Time";
        QTest::newRow("no ward") << "" << "" << "Must have Ward entry.";
    }
    void refusedSaves()
    {
        QFETCH(QString, sampleTime);
        QFETCH(QString, ward);
        QFETCH(QString, message);
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "13");
        tst_edithisto::typePatient(*f);
        f->cmbWard->setEditText(ward);
        f->tSampleTime->setText(sampleTime);
        f->bSaveHold->click();
        QCOMPARE(qv::BoxHook::texts().value(0), message);
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM HMRU"), 0LL);
        // Validation runs the same checks first: nothing changes.
        f->cmdDemoVal->click();
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("Validate"));
    }

    void validation()
    {
        qv::DEMOVAL.setAll(true);
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "14");
        tst_edithisto::typePatient(*f);
        f->cmdDemoVal->click();
        const qint64 id = qv::StoredCaseNumber(14, "2026", qv::CaseDept::Histology);
        QCOMPARE(tst_edithisto::count("SELECT Valid FROM Demographics WHERE SampleID = ?", {id}), 1LL);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtName->isReadOnly());
        // A wrong password changes nothing.
        qv::BoxHook::push(QStringLiteral("wrong"));
        f->cmdDemoVal->click();
        QCOMPARE(tst_edithisto::count("SELECT Valid FROM Demographics WHERE SampleID = ?", {id}), 1LL);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdDemoVal->click();
        QCOMPARE(tst_edithisto::count("SELECT Valid FROM Demographics WHERE SampleID = ?", {id}), 0LL);
        QVERIFY(!f->txtName->isReadOnly());
    }

    void recentCaseOfTheOtherDepartment()
    {
        db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear, cytoreport) VALUES (?, '2026', 'Benign cells')",
                 {qv::StoredCaseNumber(45, "2026", qv::CaseDept::Cytology)});
        db::exec(0, "INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES ('2026C45', ?, 'TE')", {qv::Clock::now()});
        auto f = tst_edithisto::openScreen();
        f->FillMRU();
        f->cMRU_Click(0);
        QCOMPARE(f->lblDisp->text(), QStringLiteral("C"));
        QVERIFY(f->ssTab1->isTabVisible(3));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("45"));
        f->ssTab1->setCurrentIndex(3);
        QCOMPARE(f->txtCyto->toPlainText(), QStringLiteral("Benign cells"));
    }

    // The cytology tab is marked for a case that has a cytology report only:
    // the mark of the case shown before goes with it.
    void cytologyReportMark_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a case without a report after one with") << "46" << "Cytology";
        QTest::newRow("a case with a report after one with") << "47" << "<<Cytology>>";
    }
    void cytologyReportMark()
    {
        QFETCH(QString, next);
        for (qint64 n : {45, 47})
            db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear, cytoreport) VALUES (?, '2026', 'Benign cells')",
                     {qv::StoredCaseNumber(n, "2026", qv::CaseDept::Cytology)});
        db::exec(0, "INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES ('2026C45', ?, 'TE')", {qv::Clock::now()});
        auto f = tst_edithisto::openScreen();
        f->FillMRU();
        f->cMRU_Click(0);
        QCOMPARE(f->ssTab1->tabText(3), QStringLiteral("<<Cytology>>"));
        loadCase(*f, "2026", next);
        QTEST(f->ssTab1->tabText(3), "caption");
    }

    void previousFromTheFirstCase()
    {
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear) VALUES (?, '2026')",
                 {qv::StoredCaseNumber(1, "2026", qv::CaseDept::Histology)});
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "1");
        f->iRelevant[0]->click();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("1"));
    }

    void histologySaveMovesOn()
    {
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "20");
        f->t->setFocus();
        QTest::keyClicks(f->t, "Benign");
        f->txtHistoComment->setPlainText(QStringLiteral("See me"));
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
        f->cmdSaveHisto[0]->click();
        const qint64 id = qv::StoredCaseNumber(20, "2026", qv::CaseDept::Histology);
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Benign"));
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Observations WHERE SampleID = ?", {id}), 1LL);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("21"));
        QCOMPARE(f->ssTab1->currentIndex(), 0);
    }

    // A failed save keeps nothing and the case stays on show.
    void failedSaveKeepsTheCase()
    {
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "22");
        f->t->setFocus();
        QTest::keyClicks(f->t, "Malignant");
        f->txtHistoComment->setPlainText(QStringLiteral("Urgent"));
        {
            RefuseWrites refuse(QStringLiteral("HistoResults"), QStringLiteral("INSERT"));
            f->cmdSaveHisto[0]->click();
        }
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The case could not be saved. Nothing was stored."));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("22"));
        QCOMPARE(f->t->toPlainText(), QStringLiteral("Malignant"));
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM HistoResults"), 0LL);
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Observations"), 0LL);
    }

    // Moving to another case with unsaved changes asks first; Yes stores the
    // case that was on show.
    void changingCaseAsks()
    {
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "23");
        f->t->setFocus();
        QTest::keyClicks(f->t, "Report");
        qv::BoxHook::push(qv::vbYes);
        loadCase(*f, "2026", "24");
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Histology Details have changed!\nSave?"));
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?",
                            {qv::StoredCaseNumber(23, "2026", qv::CaseDept::Histology)})
                     .toString(),
                 QStringLiteral("Report"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("24"));
        QCOMPARE(f->t->toPlainText(), QString());
    }

    // A save that moves on to the next case never loses what was typed on
    // another tab: the cytology save stores the patient's details with the
    // report; the demographics save asks about a report typed beside them.
    void noRoadOffACaseLosesWhatWasTyped_data()
    {
        QTest::addColumn<bool>("cytology");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("save"); // the button pressed
        QTest::addColumn<long>("answer");  // to the question asked; 0 when none is asked
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("storedReport"); // "-" for none
        const QString histo = QStringLiteral("Histology Details have changed!\nSave?");
        const QString cyto = QStringLiteral("Cytology Details have changed!\nSave?");
        QTest::newRow("demographics Save Details asks about a histology report, Yes stores it")
            << false << "Carcinoma" << "bSave" << qv::vbYes << histo << "Carcinoma";
        QTest::newRow("demographics Save Details asks about a histology report, No leaves it")
            << false << "Carcinoma" << "bSave" << qv::vbNo << histo << "-";
        QTest::newRow("histology Save Details stores the details typed with it")
            << false << "Carcinoma" << "cmdSaveHisto_0" << 0L << "" << "Carcinoma";
        QTest::newRow("demographics Save Details asks about a cytology report")
            << true << "Atypical cells" << "bSave" << qv::vbYes << cyto << "Atypical cells";
        QTest::newRow("cytology Save Details stores the name typed with the report")
            << true << "Atypical cells" << "cmdSaveCyto" << 0L << "" << "Atypical cells";
        QTest::newRow("a cytology report is stored as typed, blanks and all")
            << true << " Smear " << "cmdSaveCyto" << 0L << "" << " Smear ";
    }
    void noRoadOffACaseLosesWhatWasTyped()
    {
        QFETCH(bool, cytology);
        QFETCH(QString, report);
        QFETCH(QString, save);
        QFETCH(long, answer);
        QFETCH(QString, question);
        QFETCH(QString, storedReport);
        qv::BoxHook::setRecording(true);
        auto f = tst_edithisto::openScreen();
        if (cytology)
            f->lblDisp_Click();
        loadCase(*f, "2026", "32");
        const qv::CaseDept dept = cytology ? qv::CaseDept::Cytology : qv::CaseDept::Histology;
        f->ssTab1->setCurrentIndex(cytology ? 3 : 2);
        QPlainTextEdit* box = cytology ? f->txtCyto : f->t;
        box->setFocus();
        QTest::keyClicks(box, report);
        f->ssTab1->setCurrentIndex(0);
        tst_edithisto::typePatient(*f);
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        if (answer != 0)
            qv::BoxHook::push(answer);
        f->findChild<QPushButton*>(save)->click();
        QCOMPARE(qv::BoxHook::texts(), question.isEmpty() ? QStringList() : QStringList{question});
        const qint64 id = qv::StoredCaseNumber(32, "2026", dept);
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Ann Byrne"));
        const QString sql = cytology ? QStringLiteral("SELECT cytoreport FROM CytoResults WHERE SampleID = ?")
                                     : QStringLiteral("SELECT historeport FROM HistoResults WHERE SampleID = ?");
        const QList<db::Row> stored = db::rows(0, sql, {id});
        QCOMPARE(stored.isEmpty() ? QStringLiteral("-") : stored.first()[0].toString(), storedReport);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("33"));
    }

    // Alt+D puts one date into the report text of the tab on show; on the
    // Demographics tab it does nothing.
    void altDInsertsTheDate()
    {
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(0);
        QTest::keyClick(f.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(f->t->toPlainText(), QString());
        f->ssTab1->setCurrentIndex(2);
        f->t->setFocus();
        QTest::keyClick(f->t, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(f->t->toPlainText(), qv::Format(qv::Clock::now().date(), QStringLiteral("dd/mm/yyyy")));
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
    }

    void idleCloseAsksNothing()
    {
        qv::Clock::setManual(true);
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "25");
        f->t->setFocus();
        QTest::keyClicks(f->t, "x");
        qv::Clock::advance(599'000);
        QVERIFY(!f->isUnloaded());
        qv::Clock::advance(1'000);
        QVERIFY(f->isUnloaded());
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        QCOMPARE(qv::GetSetting("StartUp", "LastHisto"), QStringLiteral("25"));
        QCOMPARE(qv::GetSetting("StartUp", "LastYear"), QStringLiteral("2026"));
        QCOMPARE(qv::GetSetting("StartUp", "LastDisp"), QStringLiteral("H"));
    }
};

QV_TEST(TestEditHisto)
#include "tst_edithisto.moc"
