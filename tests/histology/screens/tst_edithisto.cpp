// The histology and cytology case screen, offscreen: choosing a case, the
// tabs, the demographics and their checks, validation, the recent cases, the
// saves and the idle close.
#include "CaseScreenFixture.h"
#include "RecentListRoads.h"
#include "results/EntryFixture.h"
#include "frame/core/Format.h"
#include "db/StatementCount.h"
#include "db/TextAsTyped.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/frmEditHisto.h"
#include "support/RefuseWrites.h"
#include <QApplication>
#include <QCheckBox>
#include <QTextCursor>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>
#include "frame/core/Clock.h"
#include "frame/core/Settings.h"
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditHisto;

namespace {

namespace tst_edithisto {
// The caller owns the screen, and it goes when the pointer leaves scope. Settings, the log-on and
// the department switches a test needs are put in place before this call, because the screen takes
// them up as it opens.
std::unique_ptr<frmEditHisto> openScreen()
{
    auto f = std::make_unique<frmEditHisto>();
    f->show();
    f->activate();
    return f;
}
} // namespace tst_edithisto

// Setting text from code moves no focus, so the lost-focus handler is called by hand; that is the
// step that takes the number and loads the case. Both boxes are filled first, so the handler sees
// year and number together. It may ask about unsaved changes of the case before, so a test that
// expects the question queues its answer ahead of this call.
void loadCase(frmEditHisto& f, const QString& year, const QString& number)
{
    f.txtYear->setText(year);
    f.txtSampleID->setText(number);
    f.txtSampleID_LostFocus();
}

namespace tst_edithisto {
// A null value turns into 0 here, so a check for 0 on a column does not tell a null from a stored
// 0.
qint64 count(const QString& sql, const db::Params& params = {})
{
    return db::scalar(0, sql, params).toLongLong();
}

// A histology case of 2026 for Ann Byrne with a draft report, its details
// validated or open; gives back its stored number.
qint64 storeDraftCase(int number, bool validated)
{
    // The validation mark sits in histovalid on the patient's details, not on the report, so a
    // validated report takes both rows under the same number. The department is part of that
    // number: 45 in histology and 45 in cytology are different cases.
    const qint64 id = qv::StoredCaseNumber(number, "2026", qv::CaseDept::Histology);
    db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital, histovalid) "
                "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook', ?)",
             {id, validated ? 1 : 0});
    db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'Draft')", {id});
    return id;
}

// Fills the least a save of the details accepts. The ward matters most: without one the save is
// refused with "Must have Ward entry." The name goes in by keys, as a user's would, so the screen
// sees an edit.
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
    // QTest runs this before every test function and again before every data row, so no row sees
    // the cases, switches or recent entries of the one before. A test that needs another setting
    // changes it after this and before it opens the screen.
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
        // One more than 2147483647, the largest signed 32-bit number. The box is emptied, as for
        // zero, rather than left holding a number no case can have.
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
        // The tab indexes used by all these tests: 0 is the demographics, 2 the histology report
        // and 3 cytology. Tab 1 is shown and hidden together with the histology report here.
        QVERIFY(f->ssTab1->isTabVisible(1));
        QVERIFY(f->ssTab1->isTabVisible(2));
        QVERIFY(!f->ssTab1->isTabVisible(3));
        // Nothing has been typed yet, so there is nothing to save.
        QVERIFY(!f->bSave->isEnabled());
        QVERIFY(f->windowTitle().endsWith(QStringLiteral("Fernhollow")));
    }

    void secretariesOpenOnDemographics()
    {
        // The log-on comes before the screen is made, because the tabs it hides are checked
        // straight after opening.
        logOn(QStringLiteral("Secretarys"));
        auto f = tst_edithisto::openScreen();
        for (int tab : {1, 2, 3})
            QVERIFY(!f->ssTab1->isTabVisible(tab));
        // A click on the letter switches the department, here from histology to cytology. The
        // cytology tab then appears, although the same log-on opened the screen with it hidden.
        f->lblDisp_Click();
        QCOMPARE(f->lblDisp->text(), QStringLiteral("C"));
        QVERIFY(f->ssTab1->isTabVisible(3));
        // The department is the screen's, never read back from the letter
        // showing it: the cases stay cytology ones.
        f->lblDisp->setText(QStringLiteral("H"));
        QCOMPARE(f->mode(), qv::CaseDept::Cytology);
        // Without an argument storedNumber() goes by the screen's own department. If it read the
        // letter just overwritten with H, the two numbers would differ.
        QCOMPARE(f->storedNumber(), f->storedNumber(qv::CaseDept::Cytology));
    }

    void newCaseAndForeignHospital()
    {
        auto f = tst_edithisto::openScreen();
        // Nothing is stored for 31, so the screen fills in what a new case starts with: the ward
        // GP, today for both dates and the site's own hospital in the chart label. It also gives
        // the label's ordinary colour to set against the next case.
        loadCase(*f, "2026", "31");
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("GP"));
        QCOMPARE(f->dtSampleDate->date(), qv::Clock::now().date());
        QCOMPARE(f->dtRecDate->date(), qv::Clock::now().date());
        QCOMPARE(f->lblChartNumber->text(), QStringLiteral("Pellbrook Chart #"));
        QVERIFY(f->lblChartNumber->palette().color(QPalette::Window) != QColor(Qt::red));

        const qint64 id = qv::StoredCaseNumber(32, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Hospital) VALUES (?, '2026', 'Ann', 'Dranwick')",
                 {id});
        // Dranwick is not the site's hospital, Pellbrook, so the label names it and turns yellow
        // on red as a warning that the chart number belongs elsewhere.
        loadCase(*f, "2026", "32");
        QCOMPARE(f->lblChartNumber->text(), QStringLiteral("Dranwick Chart #"));
        QCOMPARE(f->lblChartNumber->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(f->lblChartNumber->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    }

    // A workstation that never opened a case starts in this year; one that
    // did starts in the year it left.
    void theYearBoxStartsInTheYearLastUsedOrThisYear()
    {
        // The set-up has just saved 2026 as the last year, so it is removed to stand for a
        // workstation that never opened a case.
        qv::DeleteSetting("StartUp", "LastYear");
        {
            // The block ends this screen before 2019 is saved, so nothing it does on its way out
            // can replace that year.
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
        // The number is still made from 2026, so the case is found by it although its HYear is
        // null. Reading that null must not blank the year box, since the year and the number
        // together identify the case.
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
        // The times are typed apart from the dates. The received time 10:30 is joined to the date
        // box, which a new case fills with today, and that is what RecDate is checked against
        // further down.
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
        // A recent entry is the year, the department's letter and the number run together: 2026, H
        // and 12. A save puts the case at the top of the list.
        QCOMPARE(f->cMRU->itemText(0), QStringLiteral("2026H12"));
        // Save and Hold stays on the case it saved, while the plain saves go on to the next
        // number.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("12"));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("sampleTime");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("message");
        // The first row has a good ward, so the time alone can refuse it. The second leaves the
        // time empty and is refused for the ward, which shows that an empty time is accepted.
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
        // value(0) gives an empty string when no message came up, so a save that wrongly passed
        // fails this comparison instead of reading past the end of the list.
        QCOMPARE(qv::BoxHook::texts().value(0), message);
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Demographics"), 0LL);
        // The recent list counts too: a refused save must not leave an entry for a case that was
        // not stored.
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
        // No save comes before this click. Validating a new case stores its details and sets Valid
        // in one step, so the row read next exists only because of it.
        f->cmdDemoVal->click();
        const qint64 id = qv::StoredCaseNumber(14, "2026", qv::CaseDept::Histology);
        QCOMPARE(tst_edithisto::count("SELECT Valid FROM Demographics WHERE SampleID = ?", {id}), 1LL);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtName->isReadOnly());
        // A wrong password changes nothing.
        qv::BoxHook::push(QStringLiteral("wrong"));
        // The password is asked for inside the click, so the answer has to be queued before it.
        // The same order holds wherever a test answers a question.
        f->cmdDemoVal->click();
        QCOMPARE(tst_edithisto::count("SELECT Valid FROM Demographics WHERE SampleID = ?", {id}), 1LL);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdDemoVal->click();
        QCOMPARE(tst_edithisto::count("SELECT Valid FROM Demographics WHERE SampleID = ?", {id}), 0LL);
        QVERIFY(!f->txtName->isReadOnly());
    }

    // Validated details are the patient as checked: a click on the chart label,
    // or leaving the chart or A and E box of validated details that hold no
    // name, does not fill them from the patient feed.
    void validatedPatientIsNotLookedUp_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("name");
        QTest::newRow("clicking the chart label") << 0 << "Ann Byrne";
        QTest::newRow("leaving the chart box of details without a name") << 1 << "";
        QTest::newRow("leaving the A and E box of details without a name") << 2 << "";
    }
    void validatedPatientIsNotLookedUp()
    {
        QFETCH(int, road);
        QFETCH(QString, name);
        qv::DEMOVAL.setAll(true);
        // The feed amended after the details were saved: it would be the newer source.
        addFeed(QStringLiteral("C800"), QStringLiteral("FEED PATIENT"), QStringLiteral("M"), qv::Clock::now().addSecs(3600),
                QStringLiteral("AE800"));
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "14");
        tst_edithisto::typePatient(*f);
        f->txtChart->setText(QStringLiteral("C800"));
        f->cmdDemoVal->click();
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        // The name is blanked in the table behind the screen's back. Going to 15 and back to 14
        // makes the screen read the row again, so it shows validated details without a name, the
        // state in which a lookup would be tempted to fill them.
        if (name.isEmpty()) {
            db::exec(0, QStringLiteral("UPDATE Demographics SET PatName = '' WHERE SampleID = ?"),
                     {qv::StoredCaseNumber(14, "2026", qv::CaseDept::Histology)});
            loadCase(*f, "2026", "15");
            loadCase(*f, "2026", "14");
            QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
            QCOMPARE(f->txtName->text(), QString());
        }
        if (road == 0) {
            f->lblChartNumber_Click();
        } else if (road == 1) {
            f->txtChart_LostFocus();
        } else {
            f->txtAandE->setText(QStringLiteral("AE800"));
            f->txtAandE_LostFocus();
        }
        // A lookup would have brought in FEED PATIENT and the sex M. The name, the sex and the
        // still empty address together show that no part of the feed's record reached the boxes.
        QCOMPARE(f->txtName->text(), name);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QCOMPARE(f->taddress[0]->text(), QString());
    }

    // A case's details validated at another workstation after the case was
    // opened stay as validated: either save of the Demographics tab is
    // refused in one sentence and writes nothing, the details show validated
    // with the typing kept, a second save is refused too, and the
    // un-validation (with the password) stores the typing with it.
    void detailsValidatedMeanwhileStayValidated_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("comment"); // the demographic comment typed alone; else the address
        QTest::newRow("Save Details: the address") << "bSave" << false;
        QTest::newRow("Save && Hold: the address") << "bSaveHold" << false;
        QTest::newRow("Save && Hold: the demographic comment alone") << "bSaveHold" << true;
    }
    void detailsValidatedMeanwhileStayValidated()
    {
        QFETCH(QString, button);
        QFETCH(bool, comment);
        qv::DEMOVAL.setAll(true);
        const qint64 id = qv::StoredCaseNumber(15, "2026", qv::CaseDept::Histology);
        // The row is stored open, with no Valid mark, so the screen loads details it may edit. The
        // mark comes later, from the second connection.
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital, Clinician) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook', 'Dr Who')",
                 {id});
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "15");
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("Validate"));
        // The two boxes are of different classes, so one is cast to QWidget* to give the
        // conditional a common type.
        QWidget* typedBox = comment ? static_cast<QWidget*>(f->txtDemographicComment) : f->taddress[0];
        typedBox->setFocus();
        QTest::keyClicks(typedBox, "1 New Road");
        const auto typed = [&] {
            return comment ? f->txtDemographicComment->toPlainText() : f->taddress[0]->text();
        };
        // The demographic comment is kept in Observations and the address in Demographics. The row
        // with the comment alone therefore checks that a mark on Demographics also holds back a
        // write to the other table.
        const auto storedTyped = [&] {
            return comment ? db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = ?", {id}).toString()
                           : db::scalar(0, "SELECT Addr0 FROM Demographics WHERE SampleID = ?", {id}).toString();
        };
        {
            // A second connection stands for the other workstation and is gone before the save. It
            // writes Other as the user name, a trace that a save slipping through from this screen
            // could replace.
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, "UPDATE Demographics SET Valid = 1, UserName = 'Other' WHERE SampleID = ?", {id});
        }
        const QString sentence = QStringLiteral("Sample 2026/15H was validated at another workstation after you opened "
                                                "it. Nothing was saved; your entries are still on the screen.");
        const auto stored = [&](const char* column) {
            return db::scalar(0, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(QLatin1String(column)),
                              {id});
        };
        qv::BoxHook::reset();
        QPushButton* save = f->findChild<QPushButton*>(button);
        // A click on a disabled button does nothing, so the button is enabled by hand. The test
        // then proves that the save itself refuses, whatever state the typing left the button in.
        save->setEnabled(true);
        save->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(storedTyped().isEmpty());
        QCOMPARE(stored("UserName").toString(), QStringLiteral("Other"));
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM HMRU"), 0LL);
        // A successful Save Details would have gone on to the next number, so 15 still in the box
        // shows that the refusal stopped that too.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("15"));
        QCOMPARE(typed(), QStringLiteral("1 New Road"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtName->isReadOnly());

        qv::BoxHook::reset();
        // Called directly, so that it runs whatever state the buttons are in now that the details
        // show as validated. It returns false for a refused save, which callers can use to stay on
        // the case.
        QVERIFY(!f->SaveDemographics_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(storedTyped().isEmpty());

        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdDemoVal->click();
        QCOMPARE(stored("Valid").toInt(), 0);
        QCOMPARE(storedTyped(), QStringLiteral("1 New Road"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("Validate"));
        QVERIFY(!f->txtName->isReadOnly());
    }

    // What is validated is what was shown: a detail another workstation
    // changed after the case was read refuses the validation, which stores
    // nothing (the typed details go with it) and puts nothing back.
    void validationValidatesWhatWasShown()
    {
        qv::DEMOVAL.setAll(true);
        const qint64 id = qv::StoredCaseNumber(16, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital, Clinician) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook', 'Dr Who')",
                 {id});
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "16");
        f->taddress[0]->setFocus();
        QTest::keyClicks(f->taddress[0], "2 Side Road");
        // The two changes touch different columns: the user typed the address, the other
        // workstation changed the clinician. Validation is refused all the same, because it
        // vouches for the whole of the details and not just for the column typed.
        db::exec(0, "UPDATE Demographics SET Clinician = 'Dr Other' WHERE SampleID = ?", {id});
        qv::BoxHook::reset();
        f->cmdDemoVal->click();
        const auto stored = [&](const char* column) {
            return db::scalar(0, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(QLatin1String(column)),
                              {id});
        };
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The case of sample 2026/16H was changed at another workstation after you "
                                            "opened it (Clinician). Nothing was saved; your entries are still on the "
                                            "screen.")});
        QCOMPARE(stored("Valid").toInt(), 0);
        QCOMPARE(stored("Clinician").toString(), QStringLiteral("Dr Other"));
        QVERIFY(stored("Addr0").toString().isEmpty());
        // The refusal has read the row again. The clinician box, which the user had not touched,
        // takes the new value, while the typed address stays. The second click then compares
        // against the row as it now is and goes through.
        QCOMPARE(f->cmbClinician->currentText(), QStringLiteral("Dr Other"));
        QCOMPARE(f->taddress[0]->text(), QStringLiteral("2 Side Road"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("Validate"));
        // Seen now: the validation goes, with the typing.
        f->cmdDemoVal->click();
        QCOMPARE(stored("Valid").toInt(), 1);
        QCOMPARE(stored("Addr0").toString(), QStringLiteral("2 Side Road"));
    }

    // Keys typed into the recent-case list choose nothing: the case on show
    // stays and nothing is asked.
    void theRecentListTakesNoKeys_data()
    {
        recentroads::addRoadRows();
    }
    void theRecentListTakesNoKeys()
    {
        QFETCH(QString, road);
        // Three cases are stored but only 13 and 14 are put in the recent list. The one on show,
        // 12, is not in it, so a choice made by any of the keys would change the number box and be
        // noticed.
        for (int n : {12, 13, 14})
            tst_edithisto::storeDraftCase(n, false);
        // 14 saved last: the list reads 14, then 13.
        db::exec(0, "INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES ('2026H13', ?, 'TE')",
                 {qv::Clock::now().addSecs(-60)});
        // The sixty seconds between the two entries settle their order, newest first, and so make
        // index 1 the case 13 used at the end.
        db::exec(0, "INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES ('2026H14', ?, 'TE')", {qv::Clock::now()});
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "12");
        f->FillMRU();
        QCOMPARE(f->cMRU->count(), 2);
        // The roads cover keys on the closed list, keys on its open entries and the wheel, since
        // an ordinary combo changes its current entry by each of these ways.
        recentroads::press(f->cMRU, road);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("12"));
        QVERIFY(qv::BoxHook::texts().isEmpty());
        // A click on an entry still chooses.
        f->cMRU_Click(1);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("13"));
    }

    void recentCaseOfTheOtherDepartment()
    {
        // The case has a report but no details, so what the screen shows of it comes from the
        // cytology report and the recent entry.
        db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear, cytoreport) VALUES (?, '2026', 'Benign cells')",
                 {qv::StoredCaseNumber(45, "2026", qv::CaseDept::Cytology)});
        db::exec(0, "INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES ('2026C45', ?, 'TE')", {qv::Clock::now()});
        auto f = tst_edithisto::openScreen();
        f->FillMRU();
        // The screen opened in histology. The entry reads 2026C45, and choosing it takes all three
        // parts from that text: the year, the letter, which switches the department and brings up
        // its tab, and the number 45.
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
        // Choosing 2026C45 also puts the screen in cytology, and it stays there. The next number
        // is therefore looked up among the cytology cases, where 47 has a report and 46 has none.
        f->cMRU_Click(0);
        QCOMPARE(f->ssTab1->tabText(3), QStringLiteral("<<Cytology>>"));
        loadCase(*f, "2026", next);
        // QTEST compares with the named column of the current row directly, so the caption needs
        // no QFETCH.
        QTEST(f->ssTab1->tabText(3), "caption");
    }

    void previousFromTheFirstCase()
    {
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear) VALUES (?, '2026')",
                 {qv::StoredCaseNumber(1, "2026", qv::CaseDept::Histology)});
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "1");
        // The first of the two arrows goes back and the second goes on. From number 1 there is
        // nothing to go back to, so the box must stay at 1 and not fall to 0 or become empty.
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
        // The comment goes to Observations and the report to HistoResults. One press of the
        // report's save has to store both.
        f->txtHistoComment->setPlainText(QStringLiteral("See me"));
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
        f->cmdSaveHisto[0]->click();
        const qint64 id = qv::StoredCaseNumber(20, "2026", qv::CaseDept::Histology);
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Benign"));
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Observations WHERE SampleID = ?", {id}), 1LL);
        // The save goes on from 20 to 21 and returns to the demographics tab, where the details of
        // the next case are entered.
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
            // The refusal covers just the click, so the checks after it read the tables under
            // ordinary conditions.
            RefuseWrites refuse(QStringLiteral("HistoResults"), QStringLiteral("INSERT"));
            f->cmdSaveHisto[0]->click();
        }
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The case could not be saved. Nothing was stored."));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("22"));
        QCOMPARE(f->t->toPlainText(), QStringLiteral("Malignant"));
        // The save stays enabled, so the user can try again without having to type something
        // first.
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM HistoResults"), 0LL);
        // The comment belongs to a table that was not refusing writes. Its absence shows that the
        // save is all or nothing: a failure on the report leaves no comment behind without it.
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
        // The question comes up inside the next loadCase, while the case is being changed, so the
        // answer must be waiting already.
        qv::BoxHook::push(qv::vbYes);
        loadCase(*f, "2026", "24");
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Histology Details have changed!\nSave?"));
        // By the time the question is asked the number box already holds 24. The report must still
        // be stored under 23, so the save has to go by the case that was loaded and not by what
        // the box says.
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?",
                            {qv::StoredCaseNumber(23, "2026", qv::CaseDept::Histology)})
                     .toString(),
                 QStringLiteral("Report"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("24"));
        // Case 24 has no report. Text left over from 23 would look like its report and could be
        // saved under the wrong number.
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
        // The column is a long, so the rows write 0L: QTest rejects a value whose type differs
        // from its column's.
        QTest::addColumn<long>("answer");  // to the question asked; 0 when none is asked
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("storedReport"); // "-" for none
        const QString histo = QStringLiteral("Histology Details have changed!\nSave?");
        const QString cyto = QStringLiteral("Cytology Details have changed!\nSave?");
        QTest::newRow("demographics Save Details asks about a histology report, Yes stores it")
            << false << "Carcinoma" << "bSave" << qv::vbYes << histo << "Carcinoma";
        // No gives up the report alone. The details are still stored and the screen still goes on
        // to 33, as in the other rows.
        QTest::newRow("demographics Save Details asks about a histology report, No leaves it")
            << false << "Carcinoma" << "bSave" << qv::vbNo << histo << "-";
        // This road asks nothing because the report's save takes the unsaved details along, so
        // nothing is left behind when the case changes.
        QTest::newRow("histology Save Details stores the details typed with it")
            << false << "Carcinoma" << "cmdSaveHisto_0" << 0L << "" << "Carcinoma";
        QTest::newRow("demographics Save Details asks about a cytology report")
            << true << "Atypical cells" << "bSave" << qv::vbYes << cyto << "Atypical cells";
        QTest::newRow("cytology Save Details stores the name typed with the report")
            << true << "Atypical cells" << "cmdSaveCyto" << 0L << "" << "Atypical cells";
        // The blanks at both ends have to reach the table, so nothing on the way may trim the
        // text.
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
        // The department is switched before the number is loaded, so 32 is looked up as a cytology
        // case and the typing belongs to it.
        if (cytology)
            f->lblDisp_Click();
        loadCase(*f, "2026", "32");
        const qv::CaseDept dept = cytology ? qv::CaseDept::Cytology : qv::CaseDept::Histology;
        f->ssTab1->setCurrentIndex(cytology ? 3 : 2);
        QPlainTextEdit* box = cytology ? f->txtCyto : f->t;
        box->setFocus();
        QTest::keyClicks(box, report);
        // The report is left unsaved on its own tab while the patient is typed on this one. Both
        // parts are then pending when the button is pressed, which is the state in which going on
        // to the next case could lose one of them.
        f->ssTab1->setCurrentIndex(0);
        tst_edithisto::typePatient(*f);
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        if (answer != 0)
            qv::BoxHook::push(answer);
        // The button is found by its object name and pressed whichever tab is in front. Members of
        // an array carry their index in that name, as in cmdSaveHisto_0.
        f->findChild<QPushButton*>(save)->click();
        QCOMPARE(qv::BoxHook::texts(), question.isEmpty() ? QStringList() : QStringList{question});
        const qint64 id = qv::StoredCaseNumber(32, "2026", dept);
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Ann Byrne"));
        const QString sql = cytology ? QStringLiteral("SELECT cytoreport FROM CytoResults WHERE SampleID = ?")
                                     : QStringLiteral("SELECT historeport FROM HistoResults WHERE SampleID = ?");
        const QList<db::Row> stored = db::rows(0, sql, {id});
        // The dash stands for no row at all. Without it a report row stored empty could not be
        // told from a report that was not stored.
        QCOMPARE(stored.isEmpty() ? QStringLiteral("-") : stored.first()[0].toString(), storedReport);
        // In all six rows the save has to end on the next number, 32 + 1, with or without a
        // question and whichever way it was answered.
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("33"));
    }

    // Alt+D puts one date into the report text of the tab on show; on the
    // Demographics tab it does nothing.
    void altDInsertsTheDate()
    {
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(0);
        // The key goes to the screen itself with the demographics in front. The report must stay
        // empty, since text added to a tab out of sight would go unnoticed.
        QTest::keyClick(f.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(f->t->toPlainText(), QString());
        f->ssTab1->setCurrentIndex(2);
        f->t->setFocus();
        QTest::keyClick(f->t, Qt::Key_D, Qt::AltModifier);
        // The whole text is compared, so a date put in twice, once by the box and once by the
        // screen behind it, would fail as surely as none.
        QCOMPARE(f->t->toPlainText(), qv::Format(qv::Clock::now().date(), QStringLiteral("dd/mm/yyyy")));
        // The date counts as a change to the report, so it must enable the save as typed text
        // does.
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
    }

    void idleCloseAsksNothing()
    {
        // The clock is made manual before the screen opens, so that the idle time is measured on
        // it from the start and the test need not wait.
        qv::Clock::setManual(true);
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "25");
        f->t->setFocus();
        QTest::keyClicks(f->t, "x");
        // The two steps make 599'000 + 1'000 = 600'000. The screen must still be there after the
        // first and be gone after the second, which fixes the limit to within the last step.
        qv::Clock::advance(599'000);
        QVERIFY(!f->isUnloaded());
        qv::Clock::advance(1'000);
        QVERIFY(f->isUnloaded());
        // The typed x was not saved, and still no box may come up: with nobody at the workstation
        // a question would keep the screen open.
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        // The case left is remembered by its number, year and department letter, from which the
        // next opening starts.
        QCOMPARE(qv::GetSetting("StartUp", "LastHisto"), QStringLiteral("25"));
        QCOMPARE(qv::GetSetting("StartUp", "LastYear"), QStringLiteral("2026"));
        QCOMPARE(qv::GetSetting("StartUp", "LastDisp"), QStringLiteral("H"));
    }
    // Whatever was typed on a case, every road off it asks once, naming only
    // what changed, and Yes stores it: the A and E number, the hospital and
    // the clinical details typed and left by Escape or the close box; a box of
    // a cytology case asks about the cytology alone; the report and the
    // patient typed together are named together.
    void everyRoadAsksOnceAboutWhatWasTyped_data()
    {
        QTest::addColumn<bool>("cytology");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("sql"); // reads what Yes stored
        QTest::addColumn<QString>("stored");
        const QString demo = QStringLiteral("Demographic Details have changed!\nSave?");
        const QString cyto = QStringLiteral("Cytology Details have changed!\nSave?");
        QTest::newRow("the A and E number typed, then Escape")
            << false << "A and E" << "Escape" << demo << "SELECT AandE FROM Demographics WHERE SampleID = ?" << "AE77";
        QTest::newRow("the hospital typed, then the close box")
            << false << "hospital" << "close box" << demo << "SELECT Hospital FROM Demographics WHERE SampleID = ?"
            << "Farley";
        QTest::newRow("the clinical details typed, then Escape")
            << false << "clinical details" << "Escape" << demo << "SELECT ClDetails FROM Demographics WHERE SampleID = ?"
            << "Biopsy of the left arm";
        QTest::newRow("a cytology nature typed in a cytology case, then the next arrow")
            << true << "cytology nature" << "next" << cyto << "SELECT NatureOfSpecimen FROM CytoResults WHERE SampleID = ?"
            << "Pleural fluid";
        QTest::newRow("the cytology report typed, then Exit")
            << true << "cytology report" << "Exit" << cyto << "SELECT cytoreport FROM CytoResults WHERE SampleID = ?"
            << "Atypical cells";
        QTest::newRow("the case comment typed in a cytology case, then the close box")
            << true << "case comment" << "close box" << cyto << "SELECT cytocomment FROM CytoResults WHERE SampleID = ?"
            << "Repeat";
        // The query joins both tables and runs the two values together, Carcinoma and Ann Byrne
        // Jr. It gives the expected text only if the one Yes stored the report as well as the
        // name; a missing report row would give nothing.
        QTest::newRow("the report and the name typed, then another number: one question naming both")
            << false << "report and name" << "number"
            << "Demographic Details and Histology Details have changed. Save?"
            << "SELECT historeport || PatName FROM HistoResults h JOIN Demographics d ON d.SampleID = h.SampleID "
               "WHERE h.SampleID = ?"
            << "CarcinomaAnn Byrne Jr";
    }
    void everyRoadAsksOnceAboutWhatWasTyped()
    {
        QFETCH(bool, cytology);
        QFETCH(QString, edit);
        QFETCH(QString, road);
        QFETCH(QString, question);
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        const qv::CaseDept dept = cytology ? qv::CaseDept::Cytology : qv::CaseDept::Histology;
        const qint64 id = qv::StoredCaseNumber(41, "2026", dept);
        // The stored details already have a ward, so a save answered with Yes is not turned back
        // by the ward check and the test sees just the question about the typing.
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook')",
                 {id});
        auto f = tst_edithisto::openScreen();
        if (cytology)
            f->lblDisp_Click();
        f->ssTab1->setCurrentIndex(cytology ? 3 : 2);
        loadCase(*f, "2026", "41");
        // Typing goes through focus and keys rather than setText, so the screen learns of the
        // change in the way it does from a user.
        const auto typeInto = [](QWidget* box, const QString& text) {
            box->setFocus();
            QTest::keyClicks(box, text);
        };
        if (edit == "A and E") {
            typeInto(f->txtAandE, "AE77");
        } else if (edit == "hospital") {
            // The box already shows Pellbrook. Selecting it all makes the typed Farley replace it
            // instead of being added to it.
            f->cmbHospital->lineEdit()->selectAll();
            typeInto(f->cmbHospital->lineEdit(), "Farley");
        } else if (edit == "clinical details") {
            typeInto(f->cClDetails->lineEdit(), "Biopsy of the left arm");
        } else if (edit == "cytology nature") {
            typeInto(f->c[6], "Pleural fluid"); // keys to the list box, as a user's
        } else if (edit == "cytology report") {
            typeInto(f->txtCyto, "Atypical cells");
        } else if (edit == "case comment") {
            typeInto(f->c[13], "Repeat");
        } else {
            typeInto(f->t, "Carcinoma");
            // Puts the caret at the end without selecting anything, so the name becomes Ann Byrne
            // Jr.
            f->txtName->end(false);
            typeInto(f->txtName, " Jr");
        }
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        // One answer is queued, and the list of texts is later compared whole. A second question,
        // or one naming a part that was not changed, would fail the test.
        qv::BoxHook::push(qv::vbYes);
        if (road == "number") {
            loadCase(*f, "2026", "42");
        } else if (road == "next") {
            f->iRelevant[1]->click();
        } else if (road == "Exit") {
            f->bCancel->click();
        } else if (road == "Escape") {
            // The key is sent to the screen and not to the box typed in, so this tests the
            // screen's own handling of Escape.
            QTest::keyClick(f.get(), Qt::Key_Escape);
        } else {
            f->close();
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{question});
        QCOMPARE(db::scalar(0, sql, {id}).toString(), stored);
    }

    // A NOPAS number is looked up, not stored: typed and left, it is asked
    // about; No leaves it and writes nothing.
    void aNopasNumberTypedIsAskedAbout()
    {
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "43");
        f->txtNOPAS->setText(QStringLiteral("N123"));
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        qv::BoxHook::push(qv::vbNo);
        f->close();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Demographic Details have changed!\nSave?")});
        // No lets the screen close; it declines the save, not the leaving.
        QVERIFY(f->isUnloaded());
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM Demographics"), 0LL);
    }

    // A report validated at another workstation after the case was loaded is
    // not written over by the text on screen, by any road: the save is refused
    // with the one sentence, the validated report and its marks stay, and the
    // typing stays on the screen; a second save is refused too, and the
    // report's un-validation lets the typing be saved. A report nobody
    // touched is not written.
    void aReportValidatedElsewhereIsNotWrittenOver_data()
    {
        QTest::addColumn<bool>("cytology");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("typed"); // the report typed into; else only the name
        QTest::newRow("histology: the report tab's Save & Hold") << false << "save and hold" << true;
        QTest::newRow("histology: Print && Hold") << false << "print and hold" << true;
        QTest::newRow("histology: Exit answered Yes") << false << "exit" << true;
        QTest::newRow("cytology: the report tab's Save & Hold") << true << "save and hold" << true;
        QTest::newRow("cytology: Print && Hold") << true << "print and hold" << true;
        QTest::newRow("cytology: Exit answered Yes") << true << "exit" << true;
        // The report is not typed into here, so its validation elsewhere is no reason to refuse.
        // The name must be saved and the print asked for, with the report left as the other
        // workstation stored it.
        QTest::newRow("histology: the name typed, Print && Hold leaves the report") << false << "print and hold" << false;
    }
    void aReportValidatedElsewhereIsNotWrittenOver()
    {
        QFETCH(bool, cytology);
        QFETCH(QString, road);
        QFETCH(bool, typed);
        const qv::CaseDept dept = cytology ? qv::CaseDept::Cytology : qv::CaseDept::Histology;
        const QString table = cytology ? QStringLiteral("CytoResults") : QStringLiteral("HistoResults");
        const QString text = cytology ? QStringLiteral("cytoreport") : QStringLiteral("historeport");
        const QString mark = cytology ? QStringLiteral("cytovalid") : QStringLiteral("histovalid");
        const qint64 id = qv::StoredCaseNumber(44, "2026", dept);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook')",
                 {id});
        db::exec(0, QStringLiteral("INSERT INTO %1 (SampleID, Hyear, %2) VALUES (?, '2026', 'Draft')").arg(table, text), {id});
        // The report is un-validated at the end of the test, and that is done under this log-on.
        logOn(QStringLiteral("Managers"));
        auto f = tst_edithisto::openScreen();
        if (cytology)
            f->lblDisp_Click();
        f->ssTab1->setCurrentIndex(cytology ? 3 : 2);
        loadCase(*f, "2026", "44");
        // Another workstation amends and validates the report.
        db::exec(0, QStringLiteral("UPDATE %1 SET %2 = 'Final', ValidDate = ?, UserName = 'AB' WHERE SampleID = ?").arg(table, text),
                 {QDateTime(QDate(2026, 3, 6), QTime(11, 0)), id});
        db::exec(0, QStringLiteral("UPDATE Demographics SET %1 = 1 WHERE SampleID = ?").arg(mark), {id});
        QPlainTextEdit* box = cytology ? f->txtCyto : f->t;
        if (typed) {
            box->setFocus();
            // The caret goes to the end, so that the typing gives Draft amended and not a text
            // with the new words in front.
            box->moveCursor(QTextCursor::End);
            QTest::keyClicks(box, " amended");
        } else {
            f->txtName->setText(QStringLiteral("Ann Byrne-Kelly"));
        }
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        if (road == "save and hold") {
            (cytology ? f->cmdSaveCHold : f->cmdSaveHHold[0])->click();
        } else if (road == "print and hold") {
            f->bPrintHold->click();
        } else {
            // Only Exit asks whether to save. An answer queued for the other roads would be left
            // over and could be taken by a later box.
            qv::BoxHook::push(qv::vbYes);
            f->bCancel->click();
        }
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(text, table), {id}).toString(),
                 QStringLiteral("Final"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(mark), {id}).toInt(), 1);
        // A save stamps the report with the user's own code, so AB still in place shows that no
        // write came through, not even one that stored the same text.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT UserName FROM %1 WHERE SampleID = ?").arg(table), {id}).toString(),
                 QStringLiteral("AB"));
        if (!typed) {
            QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("Ann Byrne-Kelly"));
            // Print and Hold saves first and then asks for the print. One pending print shows that
            // the road was followed to its end.
            QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM PrintPending"), 1LL);
            return;
        }
        const QString sentence = QStringLiteral("Sample 2026/44%1 was validated at another workstation after you "
                                                "opened it. Nothing was saved; your entries are still on the screen.")
                                     .arg(cytology ? QLatin1Char('C') : QLatin1Char('H'));
        // The sentence is searched for rather than compared with the whole list, because Exit has
        // put its own question before it.
        QVERIFY2(qv::BoxHook::texts().contains(sentence), qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        // A print after a refused save would give out a report that differs from what is on the
        // screen, so the refusal has to stop the printing as well.
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM PrintPending"), 0LL);
        // This matters for Exit: Yes asked for a save, the save failed, and closing now would
        // throw the typing away.
        QVERIFY(!f->isUnloaded());
        QCOMPARE(box->toPlainText(), QStringLiteral("Draft amended"));
        // The report is shown validated now, and cannot be edited.
        QVERIFY(box->isReadOnly());
        QCOMPARE((cytology ? f->cmdCVal : f->cmdHVal)->text(), QStringLiteral("VALID"));

        // A second save of the report tab is refused the same way.
        QPushButton* saveHold = cytology ? f->cmdSaveCHold : f->cmdSaveHHold[0];
        // The report shows as validated, so the button is enabled by hand to reach the save behind
        // it. The refusal must not wear off after having been told once.
        saveHold->setEnabled(true);
        qv::BoxHook::reset();
        saveHold->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(text, table), {id}).toString(),
                 QStringLiteral("Final"));

        // Leaving only offers to give the typing up (it cannot be saved):
        // No stays with it.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        // Asks the guard directly what the screen asks before it is left, so the answer can be
        // checked without closing anything.
        QVERIFY(!f->leaveGuard().mayLeave());
        // The usual question offers to save, which is impossible here. This one offers to leave
        // without saving instead, so No is the answer that keeps the typing.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("%1 Details were validated at another workstation, so your entries cannot "
                                            "be saved. Leave without saving them?")
                                 .arg(cytology ? QStringLiteral("Cytology") : QStringLiteral("Histology"))});
        QCOMPARE(box->toPlainText(), QStringLiteral("Draft amended"));

        // Un-validated with the password, the report takes the typing.
        qv::BoxHook::push(QStringLiteral("secret"));
        (cytology ? f->cmdCVal : f->cmdHVal)->click();
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(mark), {id}).toInt(), 0);
        // Un-validating must not bring the stored Final into the box, or the typing kept through
        // both refusals would be lost at the last step.
        QCOMPARE(box->toPlainText(), QStringLiteral("Draft amended"));
        QVERIFY(!box->isReadOnly());
        saveHold->setEnabled(true);
        // This save replaces Final with the typing. It is accepted because the user has been told
        // of the validation and has lifted it with the password.
        saveHold->click();
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT %1 FROM %2 WHERE SampleID = ?").arg(text, table), {id}).toString(),
                 QStringLiteral("Draft amended"));
    }

    // The report carries the mark of the case it shows: a validated case
    // shown first never lends its mark to the next case, nor an open one its
    // openness to a validated one.
    void theReportCarriesTheMarkOfTheCaseShown_data()
    {
        QTest::addColumn<bool>("firstValidated");
        QTest::addColumn<bool>("secondValidated");
        QTest::newRow("a validated case, then an open one") << true << false;
        QTest::newRow("an open case, then a validated one") << false << true;
    }
    void theReportCarriesTheMarkOfTheCaseShown()
    {
        QFETCH(bool, firstValidated);
        QFETCH(bool, secondValidated);
        // The number is fixed and the mark comes from the row: 44 is shown first, 45 second. The
        // two rows of data swap the marks, so both directions of a leftover state are covered.
        for (const auto& [number, validated] : {std::pair{44, firstValidated}, std::pair{45, secondValidated}})
            tst_edithisto::storeDraftCase(number, validated);
        logOn(QStringLiteral("Managers"));
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "44");
        QCOMPARE(f->cmdHVal->text(), firstValidated ? QStringLiteral("VALID") : QStringLiteral("Validate"));
        loadCase(*f, "2026", "45");
        QCOMPARE(f->t->isReadOnly(), secondValidated);
        // Read-only stops the user and not the program, so this changes the text even on a
        // validated case. Both rows then have an unsaved change for the guard to judge.
        f->t->setPlainText(QStringLiteral("Draft amended"));
        // question() gives the text the guard would show without showing it. For a validated
        // report it is the offer to give the typing up; for an open one it is the ordinary
        // question.
        QCOMPARE(f->leaveGuard().question().startsWith(QLatin1String("Histology Details were validated")), secondValidated);
        qv::BoxHook::reset();
        // saveChanged() reports whether everything changed was stored. It is false for a validated
        // second case, which keeps Draft, and true for an open one, which takes Draft amended.
        QCOMPARE(f->leaveGuard().saveChanged(), !secondValidated);
        const qint64 second = qv::StoredCaseNumber(45, "2026", qv::CaseDept::Histology);
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {second}).toString(),
                 secondValidated ? QStringLiteral("Draft") : QStringLiteral("Draft amended"));
    }

    // A case opens reading each of its rows once: the report's validation mark
    // comes with the details as read, its presence with the report itself;
    // the tabs' marks and the lock stay as they were.
    void aCaseOpensReadingEachRowOnce_data()
    {
        QTest::addColumn<bool>("validated");
        QTest::newRow("an open report") << false;
        QTest::newRow("a validated report") << true;
    }
    void aCaseOpensReadingEachRowOnce()
    {
        QFETCH(bool, validated);
        tst_edithisto::storeDraftCase(44, validated);
        logOn(QStringLiteral("Managers"));
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        db::countStatements(true);
        // Counting is switched on after the screen has opened and the count so far is taken off,
        // so that the statements of the opening do not enter the sum.
        const qint64 before = db::statementCount().statements;
        loadCase(*f, "2026", "44");
        db::countStatements(false);
        // The details, their comments, the copies, one list, the bench work's
        // three tables and the report: no row read twice.
        QCOMPARE(db::statementCount().statements - before, 8);
        QCOMPARE(f->ssTab1->tabText(2), QStringLiteral("<< Histology Report >>"));
        QVERIFY(!f->ssTab1->isTabVisible(3));
        QCOMPARE(f->cmdHVal->text(), validated ? QStringLiteral("VALID") : QStringLiteral("Validate"));
        QCOMPARE(f->t->isReadOnly(), validated);
        QCOMPARE(f->t->toPlainText(), QStringLiteral("Draft"));
    }

    // Validation stamps the report, also one validated before it was ever saved.
    void validationStampsTheReport()
    {
        logOn(QStringLiteral("Managers"));
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "45");
        tst_edithisto::typePatient(*f);
        f->t->setPlainText(QStringLiteral("Benign"));
        // Nothing has been stored for 45 yet and no save is pressed. The validation therefore has
        // to create the report's row with its text before there is anything to stamp.
        f->cmdHVal->click();
        const qint64 id = qv::StoredCaseNumber(45, "2026", qv::CaseDept::Histology);
        const db::Row r = db::rows(0, "SELECT * FROM HistoResults WHERE SampleID = ?", {id}).value(0);
        QCOMPARE(r["historeport"].toString(), QStringLiteral("Benign"));
        QCOMPARE(r["UserName"].toString(), QStringLiteral("TE"));
        // The row needs the date and the user together: they are what says later who validated the
        // report and when.
        QVERIFY(!r["ValidDate"].isNull());
        QVERIFY(f->t->isReadOnly());
    }

    // What another program stored longer than a box, in another case, not in
    // the lists or with runs of line breaks is shown whole, and leaving its
    // box untouched, then saving another box, writes it nowhere.
    void anUntouchedBoxIsShownWholeAndNeverWritten_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        // The text is 64 characters long. A box that cut it at fifty would lose "to be reported",
        // and the save of another box could then write the shortened text back.
        QTest::newRow("clinical details longer than fifty characters")
            << "ClDetails" << "Excision of a lesion of the left forearm, margins to be reported" << "cClDetails";
        QTest::newRow("a ward not in the list, in small letters") << "Ward" << "old ward" << "cmbWard";
        QTest::newRow("a clinician not in the list") << "Clinician" << "Dr Gone" << "cmbClinician";
        QTest::newRow("a GP not in the list") << "GP" << "Dr Away" << "cmbGP";
        QTest::newRow("a name in capitals") << "PatName" << "ANN BYRNE" << "txtName";
        QTest::newRow("an address in capitals") << "Addr0" << "1 MAIN ST" << "taddress_0";
        // Here the box shows something the row does not hold. The default is for the eye alone,
        // and the empty value must still be there after the save.
        QTest::newRow("no hospital: the site's is shown") << "Hospital" << "" << "cmbHospital";
        // Stored line ends are a carriage return with a line feed, which a text box does not give
        // back as such. What is shown is therefore compared through ShownLines, and what is stored
        // with the value itself.
        QTest::newRow("a demographic comment over lines") << "Comment" << "Line one\r\n\r\n\r\nLine two"
                                                           << "txtDemographicComment";
    }
    void anUntouchedBoxIsShownWholeAndNeverWritten()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, box);
        const qint64 id = qv::StoredCaseNumber(46, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital, Age) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook', '40Yr')",
                 {id});
        // The comment is the one value of the table kept in Observations. The others go into the
        // column named in the row, whose name is put into the statement's text because a
        // placeholder can stand for a value but not for a column.
        const bool comment = column == "Comment";
        if (comment)
            db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'Demographic', ?)",
                     {id, db::asTyped(value)});
        else
            db::exec(0, QStringLiteral("UPDATE Demographics SET %1 = ? WHERE SampleID = ?").arg(column), {value, id});
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "46");
        QWidget* w = f->findChild<QWidget*>(box);
        // A wrong object name in the data would give null here. The test then fails with a message
        // instead of crashing at the first use.
        QVERIFY(w);
        // The box may be of three kinds. The combo and the multi-line box are recognised by their
        // casts, and what remains is taken to be a line edit, so a box of another class in the
        // data would need a branch here.
        const QString shown = qobject_cast<QComboBox*>(w)       ? static_cast<QComboBox*>(w)->currentText()
                              : qobject_cast<QPlainTextEdit*>(w) ? static_cast<QPlainTextEdit*>(w)->toPlainText()
                                                                 : static_cast<QLineEdit*>(w)->text();
        QCOMPARE(shown, column == "Hospital" ? QStringLiteral("Pellbrook") : qv::ShownLines(value));
        // Through the box and out again.
        w->setFocus();
        // Moving to the age box makes the tested box lose the focus, the moment at which it could
        // tidy, shorten or recase its text. Pending events are run next, so that such work is
        // finished before the save.
        f->txtAge->setFocus();
        QApplication::processEvents();
        f->txtAge->setText(QStringLiteral("41Yr"));
        f->bSaveHold->click();
        // Shows that the save really took place. If it had stored nothing, the unchanged value
        // checked next would prove nothing.
        QCOMPARE(db::scalar(0, "SELECT Age FROM Demographics WHERE SampleID = ?", {id}).toString(), QStringLiteral("41Yr"));
        const QString sql = comment ? QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ?")
                                    : QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ?").arg(column);
        QCOMPARE(db::scalar(0, sql, {id}).toString(), value);
    }

    // A save of one part of the case takes only its own writes as read: a
    // part it did not store keeps the values this workstation read, so a
    // change another workstation made to that part meanwhile refuses its
    // later save instead of being written over unseen.
    void aPartNotSavedKeepsWhatWasRead_data()
    {
        QTest::addColumn<QString>("typed");    // "report" or "name"
        QTest::addColumn<QString>("first");    // the road that stores another part first
        QTest::addColumn<QString>("second");   // the save of the part typed
        QTest::newRow("the report typed, the details saved: the report changed elsewhere is not written over")
            << "report" << "bSaveHold" << "cmdSaveHHold_0";
        QTest::newRow("the name typed, the report saved: the name changed elsewhere is not written over")
            << "name" << "cmdSaveHHold_0" << "bSaveHold";
        QTest::newRow("the name typed, the report un-validated: the name changed elsewhere is not written over")
            << "name" << "cmdHVal" << "bSaveHold";
    }
    void aPartNotSavedKeepsWhatWasRead()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const qint64 id = qv::StoredCaseNumber(52, "2026", qv::CaseDept::Histology);
        // The third row saves nothing by its first button but lifts the report's validation, so
        // its case must start out validated.
        const bool validated = first == "cmdHVal";
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital, histovalid) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook', ?)",
                 {id, validated ? 1 : 0});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'Draft')", {id});
        logOn(QStringLiteral("Managers"));
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "52");
        // Adds to what the box shows instead of replacing it. The results are Draft amended and
        // Ann Byrne Jr, which differ both from what was read and from what the other workstation
        // stores.
        const auto typeAtEnd = [](QWidget* box, const QString& text) {
            box->setFocus();
            if (auto* p = qobject_cast<QPlainTextEdit*>(box))
                p->moveCursor(QTextCursor::End);
            else
                static_cast<QLineEdit*>(box)->end(false);
            QTest::keyClicks(box, text);
        };
        // The part saved first has a change of its own.
        if (typed == "report") {
            typeAtEnd(f->t, " amended");
            typeAtEnd(f->txtAge, "40Yr");
        } else {
            typeAtEnd(f->txtName, " Jr");
            // On a validated case the report cannot be edited, so the name is the only thing typed
            // there.
            if (!validated)
                typeAtEnd(f->t, " amended");
        }
        // Another workstation changes the part typed.
        if (typed == "report")
            db::exec(0, "UPDATE HistoResults SET historeport = 'Final' WHERE SampleID = ?", {id});
        else
            db::exec(0, "UPDATE Demographics SET PatName = 'Ann Kelly' WHERE SampleID = ?", {id});
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        if (validated)
            qv::BoxHook::push(QStringLiteral("secret"));
        f->findChild<QPushButton*>(first)->click();
        // The other workstation did not touch the part saved first, so this save has no conflict
        // to report. The check looks for that phrase alone, as the password box of the third row
        // is in the list too.
        QVERIFY2(!qv::BoxHook::texts().join(QLatin1Char('|')).contains(QStringLiteral("another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        // Each branch checks that the first road did its work: the mark lifted, the report stored
        // or the age stored. Otherwise the refusal that follows could have another cause.
        if (validated)
            QCOMPARE(db::scalar(0, "SELECT histovalid FROM Demographics WHERE SampleID = ?", {id}).toInt(), 0);
        else if (typed == "name")
            QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("Draft amended"));
        else
            QCOMPARE(db::scalar(0, "SELECT Age FROM Demographics WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("40Yr"));

        // The typing is still on show, and its save is refused: the other
        // workstation's value stays.
        QCOMPARE(typed == "report" ? f->t->toPlainText() : f->txtName->text(),
                 typed == "report" ? QStringLiteral("Draft amended") : QStringLiteral("Ann Byrne Jr"));
        QPushButton* save = f->findChild<QPushButton*>(second);
        save->setEnabled(true);
        qv::BoxHook::reset();
        save->click();
        // The second save compares the row with what was read when the case was opened: Draft
        // against Final, or Ann Byrne against Ann Kelly. Had the first save taken the whole case
        // as read again, the two would match here and the other workstation's value would be
        // overwritten.
        QVERIFY2(qv::BoxHook::texts().value(0).contains(QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        if (typed == "report")
            QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("Final"));
        else
            QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {id}).toString(),
                     QStringLiteral("Ann Kelly"));
    }

    // The comment of the case's report saved with its details is taken as
    // read: leaving asks nothing about it.
    void aCommentSavedWithTheDetailsIsNotAskedAbout()
    {
        const qint64 id = qv::StoredCaseNumber(53, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook')",
                 {id});
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "53");
        f->txtHistoComment->setFocus();
        // The comment is typed on the report's tab, but the save pressed below is that of the
        // details. It is stored under the discipline Histology, apart from the demographic comment
        // of the same case in the same table.
        QTest::keyClicks(f->txtHistoComment, "Urgent case");
        f->ssTab1->setCurrentIndex(0);
        f->txtAge->setText(QStringLiteral("40Yr"));
        f->bSaveHold->click();
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = 'Histology'", {id})
                     .toString(),
                 QStringLiteral("Urgent case"));
        // The comment was written by a save belonging to another tab. Its box must be counted as
        // saved all the same, or Exit would ask about a comment that is already stored.
        QVERIFY(!f->anyUnsaved());
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f->bCancel->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QVERIFY(f->isUnloaded());
    }

    // The copy-to button marks a case with copies by the stored number of
    // the letter on show: "++ cc ++" in bold with copies, "cc" without; the
    // copy-to screen is given that number and the recipients on show, and the
    // mark follows what it stored.
    void theCopyToButtonMarksACaseWithCopies()
    {
        const qint64 id = qv::StoredCaseNumber(7, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Clinician, Sex, Hospital) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'Dr Who', 'F', 'Pellbrook')",
                 {id});
        qint64 given = 0;
        QString original;
        // Stands in for the copy-to screen. It notes what it was given and stores one recipient,
        // so the button has something new to show when the call returns.
        qv::HistologySideScreens::copyTo = [&](frmEditHisto&, qint64 stored, const QString& shown) {
            given = stored;
            original = shown;
            db::exec(0, "INSERT INTO SendCopyTo (SampleID, Ward, Device) VALUES (?, 'Ward B', 'Printer')", {stored});
        };
        // The hook outlives this test, while its lambda refers to local variables. A failed
        // QCOMPARE returns at once, so the hook is cleared by a scope guard and not by a last line
        // that might not be reached.
        const auto closeDoor = qScopeGuard([] { qv::HistologySideScreens::copyTo = nullptr; });
        auto f = tst_edithisto::openScreen();
        loadCase(*f, "2026", "7");
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("cc"));
        f->cmdCopyTo->click();
        QCOMPARE(given, id);
        // The recipients on show are the ward and the clinician, joined by a blank; the case has
        // no GP.
        QCOMPARE(original, QStringLiteral("Ward A Dr Who"));
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("++ cc ++"));
        QVERIFY(f->cmdCopyTo->font().bold());
        loadCase(*f, "2026", "8");
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("cc"));
        // The bold type has to go as well as the plus signs, so both are set anew for each case
        // loaded.
        QVERIFY(!f->cmdCopyTo->font().bold());
        loadCase(*f, "2026", "7");
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("++ cc ++"));
        // The same number under the other letter is another case.
        f->lblDisp_Click();
        // The recipient is stored under the histology number of 7. In cytology the same 7 makes
        // another stored number, so the mark has to be worked out again when the letter changes
        // and not just when a number is loaded.
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("cc"));
    }

    // A save refused for the details reads again only the details: the
    // report typed beside them keeps the row it read, so the report changed
    // elsewhere too is not written over by its own save later.
    void aRefusedSaveReadsAgainOnlyWhatItWouldHaveWritten()
    {
        const qint64 id = qv::StoredCaseNumber(54, "2026", qv::CaseDept::Histology);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, '2026', 'Ann Byrne', 'Ward A', 'F', 'Pellbrook')",
                 {id});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'Draft')", {id});
        auto f = tst_edithisto::openScreen();
        f->ssTab1->setCurrentIndex(2);
        loadCase(*f, "2026", "54");
        f->t->setFocus();
        f->t->moveCursor(QTextCursor::End);
        QTest::keyClicks(f->t, " amended");
        f->txtName->setFocus();
        f->txtName->end(false);
        QTest::keyClicks(f->txtName, " Jr");
        // Both parts are changed elsewhere while both have unsaved typing here. The save pressed
        // next would write the details, so it finds the conflict in the name and has to leave the
        // report's one for later.
        db::exec(0, "UPDATE Demographics SET PatName = 'Ann Kelly' WHERE SampleID = ?", {id});
        db::exec(0, "UPDATE HistoResults SET historeport = 'Final' WHERE SampleID = ?", {id});
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f->bSaveHold->click();
        QVERIFY(qv::BoxHook::texts().value(0).contains(QStringLiteral("changed at another workstation")));
        QCOMPARE(f->t->toPlainText(), QStringLiteral("Draft amended"));
        qv::BoxHook::reset();
        f->cmdSaveHHold[0]->setEnabled(true);
        f->cmdSaveHHold[0]->click();
        // The report's save still compares with the Draft it read. If the earlier refusal had read
        // the report again too, Final would count as seen and be written over without the user
        // having been told of it.
        QVERIFY2(qv::BoxHook::texts().value(0).contains(QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Final"));
        // Told now, a second save of the report writes knowingly.
        qv::BoxHook::reset();
        f->cmdSaveHHold[0]->setEnabled(true);
        // The refusal just before has read Final, so the stored row now matches what the screen
        // knows and the save goes through without a message.
        f->cmdSaveHHold[0]->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {id}).toString(),
                 QStringLiteral("Draft amended"));
    }

    // With no case on show a side button does nothing: no screen opens for a
    // case number 0 and no copy recipient is stored under it.
    void noCaseShownOpensNothing_data()
    {
        QTest::addColumn<QString>("door");
        QTest::newRow("copy to: no recipient stored") << "cmdCopyTo";
        QTest::newRow("cytology printed reports") << "cmdViewMicroRep";
        QTest::newRow("histology printed reports") << "cmdViewHistoRep";
    }
    void noCaseShownOpensNothing()
    {
        QFETCH(QString, door);
        QStringList opened;
        // Stores a recipient under whatever number it is given. If the button opened it with no
        // case on show, the row would be there to count as well as the entry in the list.
        qv::HistologySideScreens::copyTo = [&](frmEditHisto&, qint64 stored, const QString&) {
            opened << "copy to";
            db::exec(0, "INSERT INTO SendCopyTo (SampleID, Ward, Device) VALUES (?, 'Ward B', 'Printer')", {stored});
        };
        qv::HistologySideScreens::storedReports = [&](qint64, const QString&) { opened << "reports"; };
        const auto closeDoors = qScopeGuard([] {
            qv::HistologySideScreens::copyTo = nullptr;
            qv::HistologySideScreens::storedReports = nullptr;
        });
        // With no last number remembered the screen opens without a case. The setting is removed
        // again by a scope guard, so it goes even when a check fails halfway.
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto"), QString());
        const auto forget = qScopeGuard([] { qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto")); });
        auto f = tst_edithisto::openScreen();
        // Makes sure of the starting point: with a number in the box the rest would test something
        // else.
        QVERIFY(f->txtSampleID->text().isEmpty());
        auto* b = f->findChild<QPushButton*>(door);
        QVERIFY2(b, qPrintable(door));
        b->click();
        QCOMPARE(opened, QStringList());
        QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM SendCopyTo"), 0);
    }

    // A side button acts on the case on show, never on a number or year typed
    // over it and not yet taken (the box not left): the copy recipients and
    // the printed reports are those of the case the user is looking at. With
    // no case on show, a number typed opens nothing.
    void aSideButtonActsOnTheCaseShown_data()
    {
        QTest::addColumn<QString>("door");
        QTest::addColumn<QString>("shown"); // the case loaded; "" none
        QTest::addColumn<QString>("typedNumber");
        QTest::addColumn<QString>("typedYear"); // "" leaves the year box as loaded
        QTest::addColumn<QString>("opened");    // "" nothing
        QTest::addColumn<int>("dept");          // the department of the stored number given
        // The department travels through the table as an int and is turned back into a CaseDept
        // when the expected number is made.
        const int h = int(qv::CaseDept::Histology);
        const int c = int(qv::CaseDept::Cytology);
        QTest::newRow("copy to: the case on show, not the number typed") << "cmdCopyTo" << "41" << "42" << "" << "copy to" << h;
        // The number typed equals the one on show and only the year differs, so this row fails if
        // the year is read from its box even though the number is right.
        QTest::newRow("copy to: the case on show, not the year typed") << "cmdCopyTo" << "41" << "41" << "2025" << "copy to" << h;
        QTest::newRow("copy to: the case on show, its number emptied") << "cmdCopyTo" << "41" << "" << "" << "copy to" << h;
        QTest::newRow("histology reports: the case on show") << "cmdViewHistoRep" << "41" << "42" << "" << "reports P" << h;
        // The screen is in histology here, yet the number handed over must be the cytology one.
        // The button decides the department; the case on show decides the number and the year.
        QTest::newRow("cytology reports: the case on show") << "cmdViewMicroRep" << "41" << "42" << "2025" << "reports Y" << c;
        // The number is typed but no case has been loaded, so a button that read the box would
        // open something for 42.
        QTest::newRow("copy to: none on show, a number typed opens nothing") << "cmdCopyTo" << "" << "42" << "" << "" << h;
        QTest::newRow("histology reports: none on show, a number typed") << "cmdViewHistoRep" << "" << "42" << "" << "" << h;
        QTest::newRow("cytology reports: none on show, a number typed") << "cmdViewMicroRep" << "" << "42" << "" << "" << c;
    }
    void aSideButtonActsOnTheCaseShown()
    {
        QFETCH(QString, door);
        QFETCH(QString, shown);
        QFETCH(QString, typedNumber);
        QFETCH(QString, typedYear);
        QFETCH(QString, opened);
        QFETCH(int, dept);
        QStringList doors;
        qint64 at = 0;
        qv::HistologySideScreens::copyTo = [&](frmEditHisto&, qint64 stored, const QString&) {
            doors << QStringLiteral("copy to");
            at = stored;
            db::exec(0, "INSERT INTO SendCopyTo (SampleID, Ward, Device) VALUES (?, 'Ward B', 'Printer')", {stored});
        };
        qv::HistologySideScreens::storedReports = [&](qint64 stored, const QString& d) {
            doors << QStringLiteral("reports ") + d;
            at = stored;
        };
        const auto closeDoors = qScopeGuard([] {
            qv::HistologySideScreens::copyTo = nullptr;
            qv::HistologySideScreens::storedReports = nullptr;
        });
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto"), QString());
        const auto forget = qScopeGuard([] { qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto")); });
        auto f = tst_edithisto::openScreen();
        if (!shown.isEmpty())
            loadCase(*f, "2026", shown);
        // The boxes are filled without the lost-focus handler that loadCase calls, so the new
        // number is on the screen but has not been taken. The case loaded before is still the one
        // on show.
        f->txtSampleID->setText(typedNumber);
        if (!typedYear.isEmpty())
            f->txtYear->setText(typedYear);
        auto* b = f->findChild<QPushButton*>(door);
        QVERIFY2(b, qPrintable(door));
        b->click();
        QCOMPARE(doors, opened.isEmpty() ? QStringList() : QStringList{opened});
        if (opened.isEmpty()) {
            QCOMPARE(tst_edithisto::count("SELECT COUNT(*) FROM SendCopyTo"), 0);
            return;
        }
        // Every row that opens something has 2026/41 on show, so the expected number is made from
        // that and the row's department, whatever was typed over it.
        QCOMPARE(at, qv::StoredCaseNumber(41, "2026", qv::CaseDept(dept)));
        // The button is marked again after the recipient is stored. With 42 or nothing in the
        // number box the mark still has to be that of 41.
        if (door == QLatin1String("cmdCopyTo"))
            QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("++ cc ++")); // the mark of the case on show
    }
};

QV_TEST(TestEditHisto)
#include "tst_edithisto.moc"
