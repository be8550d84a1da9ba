// The general entry screen, offscreen: sample numbers, navigation, the
// demographics panel, its save and validation, the patient look-up, the tab
// markers, closing and unsaved changes.
#include "EntryFixture.h"
#include "db/TextAsTyped.h"
#include "frame/core/Format.h"
#include "frame/widgets/basBoxes.h"
#include "results/DemographicsStore.h"
#include "results/screens/frmEditAll.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include "results/screens/EditAllHooks.h"
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

namespace tst_entryscreen {
// The screen as a user opens it: shown, active, on its last sample.
std::unique_ptr<frmEditAll> openScreen()
{
    auto f = std::make_unique<frmEditAll>();
    f->show();
    f->activate();
    return f;
}
} // namespace tst_entryscreen

void loadSample(frmEditAll& f, const QString& typed)
{
    f.txtSampleID->setText(typed);
    f.txtSampleID_LostFocus();
}

db::Row demographics(qint64 id)
{
    return db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {id}).value(0);
}

// Fills the patient and source boxes as a user types them.
void typePatient(frmEditAll& f, const QString& name)
{
    f.txtName->setFocus();
    QTest::keyClicks(f.txtName, name);
    f.txtSex->setText(QStringLiteral("Female"));
    f.cmbWard->setEditText(QStringLiteral("Ward A"));
    f.cmbGP->setEditText(QString());
}

} // namespace

class TestEntryScreen : public QObject {
    Q_OBJECT
private slots:

    // The search buttons hand the patient's name or date of birth to the
    // patient search; when it finds nothing "No Previous Details" blinks.
    void patientSearchButtons()
    {
        qv::EntrySideScreens::patientSearch = nullptr;
        {
            auto f = tst_entryscreen::openScreen();
            QVERIFY(!f->bsearch->isEnabled());
            QVERIFY(!f->bDoB->isEnabled());
        }
        QList<QPair<int, QString>> asked;
        bool found = false;
        qv::EntrySideScreens::patientSearch = [&](frmEditAll&, int searchFor, const QString& text) {
            asked.append({searchFor, text});
            return found;
        };
        auto f = tst_entryscreen::openScreen();
        f->txtName->setText(QStringLiteral(" Kelly Ann "));
        f->txtDoB->setText(QStringLiteral("01/05/1970"));
        int shown = 0;
        new qv::EventHook(f->lNoPrevious, [&shown](QEvent* e) {
            shown += e->type() == QEvent::Show;
            return false;
        });
        f->bsearch->click();
        QCOMPARE(shown, 5);
        QVERIFY(f->lNoPrevious->isHidden());
        found = true;
        f->bDoB->click();
        QCOMPARE(shown, 5);
        QCOMPARE(asked, (QList<QPair<int, QString>>{{0, QStringLiteral("Kelly Ann")}, {2, QStringLiteral("01/05/1970")}}));
        // A patient copied in is an unsaved change of the demographics.
        QVERIFY(!f->cmdSaveDemographics->isEnabled());
        f->patientDetailsCopied();
        QVERIFY(f->cmdSaveDemographics->isEnabled());
        qv::EntrySideScreens::patientSearch = nullptr;
    }
    void init()
    {
        reset();
        addSources();
        qv::DEPTBIO.setAll(true);
        qv::DEPTHAEM.setAll(true);
    }

    void sampleBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");   // what the box holds afterwards
        QTest::addColumn<qlonglong>("shown");
        QTest::newRow("zero is refused") << "0" << "" << 1LL;
        QTest::newRow("above the largest is refused") << "2147483648" << "" << 1LL;
        QTest::newRow("the largest loads") << "2147483647" << "2147483647" << 2147483647LL;
        QTest::newRow("leading zeros and a decimal part") << "00123.9" << "123" << 123LL;
    }
    void sampleBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(qlonglong, shown);
        addSample(2147483647, QStringLiteral("LARGEST SAMPLE"));
        addSample(123, QStringLiteral("SMALL SAMPLE"));
        auto f = tst_entryscreen::openScreen();
        QCOMPARE(f->shownSample(), 1);
        loadSample(*f, typed);
        QCOMPARE(f->txtSampleID->text(), box);
        QCOMPARE(f->shownSample(), qint64(shown));
        if (shown == 2147483647)
            QCOMPARE(f->txtName->text(), QStringLiteral("Largest Sample"));
        if (shown == 123)
            QCOMPARE(f->txtName->text(), QStringLiteral("Small Sample"));
        QVERIFY(!f->cmdSaveDemographics->isEnabled());
    }

    // Save on a new sample stores a whole row and offers the next number; the
    // name with its apostrophe reads back as typed.
    void saveNewSample()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("500"));
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("GP"));
        typePatient(*f, QStringLiteral("O'Brien Mary"));
        f->txtDoB->setText(QStringLiteral("020350"));
        f->txtDoB_LostFocus();
        QCOMPARE(f->txtDoB->text(), QStringLiteral("02/03/1950"));
        QVERIFY(f->cmdSaveInc->isEnabled());
        f->cmdSaveInc->click();
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("501"));
        QCOMPARE(f->txtName->text(), QString());

        const db::Row r = demographics(500);
        QCOMPARE(r["PatName"].toString(), QStringLiteral("O'Brien Mary"));
        QCOMPARE(r["Sex"].toString(), QStringLiteral("F"));
        QCOMPARE(r["Ward"].toString(), QStringLiteral("Ward A"));
        QCOMPARE(r["DoB"].toDate(), QDate(1950, 3, 2));
        QCOMPARE(r["RunDate"].toDate(), qv::Clock::now().date());
        QCOMPARE(r["Operator"].toString(), QStringLiteral("Tester"));
        QCOMPARE(r["FAXed"].toInt(), 0);
        QVERIFY(!r["DateTimeDemographics"].isNull());
        QVERIFY(!r["RecordDateTime"].isNull());
        QVERIFY(!r["RecDate"].isNull());
        QCOMPARE(r["Hospital"].toString(), QStringLiteral("Pellbrook"));

        loadSample(*f, QStringLiteral("500"));
        QCOMPARE(f->txtName->text(), QStringLiteral("O'Brien Mary"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Ward A"));
    }

    // Clinical details longer than the stored column are refused as they are
    // typed, so the stored text is the one shown.
    void clinicalDetailsStoredAsShown()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("502"));
        typePatient(*f, QStringLiteral("Long Details"));
        f->cClDetails->lineEdit()->setFocus();
        QTest::keyClicks(f->cClDetails->lineEdit(), QString(40, QLatin1Char('d')));
        const QString shown = f->cClDetails->currentText();
        QCOMPARE(shown.size(), 30);
        f->cmdSaveInc->click();
        QCOMPARE(demographics(502)["ClDetails"].toString(), shown);
    }

    // Two workstations have one sample open; the first corrects the name and
    // saves; the second's save of another box from its older copy is stored
    // and keeps the correction; its save of the name is refused, says so and
    // keeps what it typed. Its next save is stored.
    void demographicsChangedElsewhereAreNotOverwritten()
    {
        auto first = tst_entryscreen::openScreen();
        loadSample(*first, QStringLiteral("500"));
        typePatient(*first, QStringLiteral("Byrne Ann"));
        first->cmdSaveDemographics->click();
        QCOMPARE(demographics(500)["PatName"].toString(), QStringLiteral("Byrne Ann"));

        auto second = tst_entryscreen::openScreen();
        loadSample(*second, QStringLiteral("500"));
        loadSample(*first, QStringLiteral("500"));
        first->txtName->clear();
        QTest::keyClicks(first->txtName, QStringLiteral("Burns Ann"));
        first->cmdSaveDemographics->click();
        QCOMPARE(demographics(500)["PatName"].toString(), QStringLiteral("Burns Ann"));
        // The same workstation saves again from what it stored itself.
        QTest::keyClicks(first->txtName, QStringLiteral("e"));
        first->cmdSaveDemographics->click();
        QCOMPARE(demographics(500)["PatName"].toString(), QStringLiteral("Burns Anne"));

        // The second's save of another box is stored over what it read; the
        // name corrected meanwhile stays.
        qv::BoxHook::reset();
        second->txtDoB->clear();
        QTest::keyClicks(second->txtDoB, QStringLiteral("020350"));
        second->txtDoB_LostFocus();
        second->cmdSaveDemographics->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(demographics(500)["DoB"].toDate(), QDate(1950, 3, 2));
        QCOMPARE(demographics(500)["PatName"].toString(), QStringLiteral("Burns Anne"));

        // Its change of the name itself, from the older copy, is refused: the
        // typing stays, and a second save writes it knowingly.
        second->txtName->setFocus();
        second->txtName->selectAll();
        QTest::keyClicks(second->txtName, QStringLiteral("Byrne Anna"));
        first->txtName->setFocus();
        first->txtName->selectAll();
        QTest::keyClicks(first->txtName, QStringLiteral("Burns Annie"));
        QVERIFY(first->SaveDemographics());
        QVERIFY(!second->SaveDemographics());
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY(qv::BoxHook::last().text.startsWith(
            QStringLiteral("The patient details of sample 500 were changed at another workstation after you opened it (Name)")));
        QCOMPARE(demographics(500)["PatName"].toString(), QStringLiteral("Burns Annie"));
        QCOMPARE(second->txtName->text(), QStringLiteral("Byrne Anna"));
        QVERIFY(second->SaveDemographics());
        QCOMPARE(demographics(500)["PatName"].toString(), QStringLiteral("Byrne Anna"));
        QCOMPARE(demographics(500)["DoB"].toDate(), QDate(1950, 3, 2));
    }

    void saveChecks()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("600"));
        f->markDemographicsChanged();
        // Save && Hold without a name needs no ward.
        f->txtSex->setText(QStringLiteral("Male"));
        f->cmbWard->setEditText(QString());
        QVERIFY(f->cmdSaveDemographics_Click());
        QVERIFY(!demographics(600).values().isEmpty());
        // Save refuses a sample without a name.
        f->markDemographicsChanged();
        f->cmdSaveInc_Click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Name not entered."));
        QCOMPARE(f->shownSample(), 600);
        // A run date of yesterday is asked about; No keeps the changes unsaved.
        qv::BoxHook::reset();
        typePatient(*f, QStringLiteral("Late Run"));
        f->dtRunDate->setDate(qv::Clock::now().date().addDays(-1));
        f->dtSampleDate->setDate(qv::Clock::now().date().addDays(-1));
        f->dtRecDate->setDate(qv::Clock::now().date().addDays(-1));
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->cmdSaveDemographics_Click());
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Rundate not today. Proceed ?"));
        QVERIFY(f->cmdSaveDemographics->isEnabled());
        QCOMPARE(demographics(600)["PatName"].toString(), QString());
    }

    // A time box holding part of a time, or no time of day, refuses the save
    // with "Invalid Time" instead of storing midnight (sample time) or the
    // time now (received time); an empty sample box stores midnight.
    void timeBoxes_data()
    {
        QTest::addColumn<QString>("sampleKeys");   // typed into the emptied box
        QTest::addColumn<QString>("receivedKeys");
        QTest::addColumn<QString>("stored");       // the stored sample time, "" when refused
        QTest::newRow("part-typed sample time") << "123" << "0900" << "";
        QTest::newRow("no hour of the day") << "2500" << "0900" << "";
        QTest::newRow("part-typed received time") << "1230" << "09" << "";
        QTest::newRow("empty sample time") << "" << "0900" << "00:00";
        QTest::newRow("whole sample time") << "1230" << "0900" << "12:30";
    }
    void timeBoxes()
    {
        QFETCH(QString, sampleKeys);
        QFETCH(QString, receivedKeys);
        QFETCH(QString, stored);
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("650"));
        typePatient(*f, QStringLiteral("Time Patient"));
        for (const auto& [box, keys] : {std::pair{f->tSampleTime, sampleKeys}, std::pair{f->tRecTime, receivedKeys}}) {
            box->setFocus();
            box->clear();
            box->setCursorPosition(0);
            QTest::keyClicks(box, keys);
        }
        const bool saved = f->cmdSaveDemographics_Click();
        QCOMPARE(saved, !stored.isEmpty());
        if (stored.isEmpty()) {
            QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Invalid Time")});
            QVERIFY(demographics(650).values().isEmpty());
            QVERIFY(f->cmdSaveDemographics->isEnabled());
            return;
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        const db::Row r = demographics(650);
        QCOMPARE(qv::Format(r["SampleDate"].toDateTime(), QStringLiteral("hh:mm")), stored);
        QCOMPARE(qv::Format(r["RecDate"].toDateTime(), QStringLiteral("hh:mm")), QStringLiteral("09:00"));
        loadSample(*f, QStringLiteral("650"));
        QCOMPARE(f->tSampleTime->text(), stored == QLatin1String("00:00") ? QStringLiteral(":") : stored);
    }

    // A date of birth typed and saved at once (an Alt key, the box not left)
    // is stored as the box then shows it; one that is no date is refused and
    // the stored date of birth kept.
    void dateOfBirthSavedFromTheBox_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("stored"); // invalid: NULL
        QTest::addColumn<bool>("refused");
        QTest::newRow("no such day is refused") << "31/02/1950" << QDate(1950, 2, 1) << true;
        QTest::newRow("a birth after today is refused")
            << qv::Format(qv::Clock::now().date().addDays(1), "dd/mm/yyyy") << QDate(1950, 2, 1) << true;
        QTest::newRow("six digits read as on leaving the box") << "020350" << QDate(1950, 3, 2) << false;
        QTest::newRow("a whole date") << "02/03/1951" << QDate(1951, 3, 2) << false;
        QTest::newRow("emptied: no date of birth") << "" << QDate() << false;
    }
    void dateOfBirthSavedFromTheBox()
    {
        QFETCH(QString, keys);
        QFETCH(QDate, stored);
        QFETCH(bool, refused);
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("660"));
        typePatient(*f, QStringLiteral("Birth Patient"));
        f->txtDoB->setText(QStringLiteral("01/02/1950"));
        QVERIFY(f->cmdSaveDemographics_Click());
        qv::BoxHook::reset();
        f->txtDoB->setFocus();
        f->txtDoB->clear();
        QTest::keyClicks(f->txtDoB, keys);
        f->markDemographicsChanged();
        QCOMPARE(f->cmdSaveDemographics_Click(), !refused);
        QCOMPARE(qv::BoxHook::texts(), refused ? QStringList{QStringLiteral("Invalid Date of Birth")} : QStringList());
        const db::Row r = demographics(660);
        QCOMPARE(r["DoB"].isNull(), !stored.isValid());
        if (stored.isValid())
            QCOMPARE(r["DoB"].toDate(), stored);
        if (!refused && stored.isValid())
            QCOMPARE(f->txtDoB->text(), qv::Format(stored, QStringLiteral("dd/mm/yyyy")));
        QCOMPARE(f->cmdSaveDemographics->isEnabled(), refused);
    }

    // Clinical details are kept whole: the box takes no more than the row keeps.
    void clinicalDetailsAreNeverCut()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("670"));
        typePatient(*f, QStringLiteral("Details Patient"));
        f->cClDetails->setFocus();
        QTest::keyClicks(f->cClDetails->lineEdit(), QString(40, QLatin1Char('x')));
        const QString shown = f->cClDetails->currentText();
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(demographics(670)["ClDetails"].toString(), shown);
    }

    // A change typed on the demographics is asked about before another
    // sample loads; the same number keeps it.
    void unsavedChangesAsked()
    {
        addSample(10, QStringLiteral("Ten Patient"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("10"));
        f->txtName->setFocus();
        QTest::keyClicks(f->txtName, QStringLiteral("x"));
        QVERIFY(f->demographicsChanged());

        loadSample(*f, QStringLiteral("10"));
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        QCOMPARE(f->txtName->text(), QStringLiteral("Ten Patientx"));

        qv::BoxHook::push(qv::vbNo);
        loadSample(*f, QStringLiteral("11"));
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Demographic Details have changed!\nSave?")});
        QCOMPARE(f->shownSample(), 11);
        QCOMPARE(demographics(10)["PatName"].toString(), QStringLiteral("Ten Patient"));

        // Yes saves the sample that was on show, then moves.
        loadSample(*f, QStringLiteral("10"));
        f->txtName->setFocus();
        QTest::keyClicks(f->txtName, QStringLiteral("y"));
        qv::BoxHook::push(qv::vbYes);
        loadSample(*f, QStringLiteral("12"));
        QCOMPARE(f->shownSample(), 12);
        QCOMPARE(demographics(10)["PatName"].toString(), QStringLiteral("Ten Patienty"));
        QVERIFY(demographics(12).values().isEmpty());

        // A refused save keeps the sample and its changes on show.
        loadSample(*f, QStringLiteral("10"));
        f->txtName->setFocus();
        QTest::keyClicks(f->txtName, QStringLiteral("z"));
        f->dtRunDate->setDate(qv::Clock::now().date().addDays(-1));
        qv::BoxHook::push(qv::vbYes);
        loadSample(*f, QStringLiteral("13"));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Sample Date After Run Date. Please Amend!"));
        QCOMPARE(f->shownSample(), 10);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("10"));
        QCOMPARE(f->txtName->text(), QStringLiteral("Ten Patientyz"));
    }

    void closingAsks()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("20"));
        typePatient(*f, QStringLiteral("Close Me"));
        // A save refused by its checks keeps the screen open with the changes.
        f->dtRunDate->setDate(qv::Clock::now().date().addDays(-1));
        qv::BoxHook::push(qv::vbYes);
        f->bCancel->click();
        QVERIFY(!f->isUnloaded());
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Sample Date After Run Date. Please Amend!"));
        QVERIFY(f->demographicsChanged());
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        f->bCancel->click();
        QVERIFY(f->isUnloaded());
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Demographic Details have changed!\nSave?")});
        QVERIFY(demographics(20).values().isEmpty());
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed")), QStringLiteral("20"));
    }

    // The inactivity close asks nothing and keeps the last number.
    void inactivityClose()
    {
        qv::LogOffDelaySecs = 60;
        qv::Clock::setManual(true);
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("Split"), QStringLiteral("Pri"));
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("ImmSplit"), QStringLiteral("Other"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("77"));
        f->ssTabAll->setCurrentIndex(qv::TabDemographics);
        f->markDemographicsChanged();
        qv::Clock::advance(59'000);
        QVERIFY(!f->isUnloaded());
        qv::Clock::advance(1'000);
        QVERIFY(f->isUnloaded());
        QVERIFY(f->closedByInactivity());
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed")), QStringLiteral("77"));
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastDepartment")), QStringLiteral("0"));
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("Split")), QStringLiteral("Pri"));
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("ImmSplit")), QStringLiteral("All"));
        // The next opening shows that sample.
        auto g = tst_entryscreen::openScreen();
        QCOMPARE(g->shownSample(), 77);
    }

    void tabMarkers()
    {
        qv::DEPTCOAG.setAll(false);
        db::insert(qvtest::conn(), QStringLiteral("BioResults"),
                   {{QStringLiteral("SampleID"), 30}, {QStringLiteral("Code"), QStringLiteral("NA")}});
        db::insert(qvtest::conn(), QStringLiteral("CoagResults"), {{QStringLiteral("SampleID"), 30}});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("30"));
        QCOMPARE(f->ssTabAll->tabText(qv::TabBiochemistry), QStringLiteral("<<Biochemistry>>"));
        QCOMPARE(f->ssTabAll->tabText(qv::TabHaematology), QStringLiteral("Haematology"));
        QCOMPARE(f->ssTabAll->tabText(qv::TabCoagulation), QStringLiteral("Coagulation"));
        QVERIFY(!f->ssTabAll->isTabVisible(qv::TabCoagulation));
        loadSample(*f, QStringLiteral("31"));
        QCOMPARE(f->ssTabAll->tabText(qv::TabBiochemistry), QStringLiteral("Biochemistry"));
    }

    void chartLookUpOnScreen()
    {
        qv::DEMOSHOW.setAll(true);
        addFeed(QStringLiteral("C500"), QStringLiteral("O'NEILL, PATRICK"), QStringLiteral("M"),
                qv::Clock::now().addDays(-1));
        addFeed(QStringLiteral("C500"), QStringLiteral("O'NEILL, PADRAIG"), QStringLiteral("M"), qv::Clock::now());
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("40"));
        f->txtChart->setText(QStringLiteral("c500"));
        f->txtChart_LostFocus();
        QCOMPARE(f->txtChart->text(), QStringLiteral("C500"));
        QCOMPARE(f->txtName->text(), QStringLiteral("O'Neill, Padraig"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
        QCOMPARE(f->txtDoB->text(), QStringLiteral("03/02/1961"));
        QCOMPARE(f->taddress[0]->text(), QStringLiteral("1 Main Street"));
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Feed Ward"));
        QCOMPARE(f->cmbHospital->currentText(), QStringLiteral("DRANWICK"));
        QVERIFY(!f->txtAge->text().isEmpty());
        // Nothing is written into the feed.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PatientIFs")).toInt(), 2);

        // Once a name is there, the chart box takes no keys.
        f->txtChart->setFocus();
        QTest::keyClicks(f->txtChart, QStringLiteral("9"));
        QCOMPARE(f->txtChart->text(), QStringLiteral("C500"));
    }

    // At Dranwick the A and E box fills the patient: from the feed (a blank
    // ward shown as the A and E department), or, for a number nobody knows,
    // empty patient boxes, the ward "GP" and no sample time.
    void aandeLookUpOnScreen_data()
    {
        QTest::addColumn<QString>("aande");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("address");
        QTest::newRow("known to the feed, blank ward") << "ae5" << "C900" << "Feed Patient" << "Accident & Emergency"
                                                       << "1 Main Street";
        QTest::newRow("known to nobody") << "AE404" << "" << "" << "GP" << "";
    }
    void aandeLookUpOnScreen()
    {
        QFETCH(QString, aande);
        QFETCH(QString, chart);
        QFETCH(QString, name);
        QFETCH(QString, ward);
        QFETCH(QString, address);
        qv::DEMOSHOW.setAll(true);
        qv::HospName = {QStringLiteral("Dranwick"), QString(), QString()};
        addFeed(QStringLiteral("C900"), QStringLiteral("FEED PATIENT"), QStringLiteral("F"), qv::Clock::now(),
                QStringLiteral("AE5"));
        db::exec(0, QStringLiteral("UPDATE PatientIFs SET Ward = '' WHERE AandE = 'AE5'"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("54"));
        typePatient(*f, QStringLiteral("Typed Name"));
        f->tSampleTime->setText(QStringLiteral("09:15"));
        f->txtAandE->setText(aande);
        f->txtAandE_LostFocus();
        QCOMPARE(f->txtChart->text(), chart);
        QCOMPARE(f->txtName->text(), name);
        QCOMPARE(f->cmbWard->currentText(), ward);
        QCOMPARE(f->taddress[0]->text(), address);
        QCOMPARE(f->tSampleTime->text().remove(QLatin1Char(':')).trimmed().isEmpty(), name.isEmpty());
        // Nothing is written until the user saves.
        QVERIFY(demographics(54).values().isEmpty());
    }

    // Validated demographics are the patient as checked: passing through the A
    // and E box or the chart box, or clicking the chart label, looks nobody up
    // over them (not even over validated details without a name).
    void validatedPatientIsNotLookedUp_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("name");
        QTest::newRow("leaving the A and E box") << 0 << "Valid Patient";
        QTest::newRow("clicking the chart label") << 1 << "Valid Patient";
        QTest::newRow("leaving the chart box of details without a name") << 2 << "";
    }
    void validatedPatientIsNotLookedUp()
    {
        QFETCH(int, road);
        QFETCH(QString, name);
        qv::DEMOVAL.setAll(true);
        qv::DEMOSHOW.setAll(true);
        qv::HospName = {QStringLiteral("Dranwick"), QString(), QString()};
        addFeed(QStringLiteral("C700"), QStringLiteral("FEED PATIENT"), QStringLiteral("F"), qv::Clock::now(),
                QStringLiteral("AE9"));
        addSample(52, QStringLiteral("Valid Patient"), QStringLiteral("M"), QStringLiteral("C700"),
                  qv::Clock::now().addDays(-1));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1, AandE = 'AE9', PatName = ? WHERE SampleID = 52"),
                 {name});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("52"));
        QVERIFY(f->txtName->isReadOnly());
        if (road == 0)
            f->txtAandE_LostFocus();
        else if (road == 1)
            f->lblChartNumber_Click();
        else
            f->txtChart_LostFocus();
        QCOMPARE(f->txtName->text(), name);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Ward A"));
        QCOMPARE(f->taddress[0]->text(), QString());
        // Nothing to save, so moving on asks nothing.
        loadSample(*f, QStringLiteral("53"));
        QVERIFY(qv::BoxHook::texts().isEmpty());
        QCOMPARE(f->shownSample(), 53);
    }

    // A chart known to the feed and to an earlier sample fills the patient from
    // the newer of the two: the sample's row brings its GP, the feed has none.
    void chartInFeedAndSamples_data()
    {
        QTest::addColumn<int>("feedDays");   // feed amended, days from now
        QTest::addColumn<int>("sampleDays"); // sample row created
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gp");
        QTest::newRow("sample newer") << -2 << -1 << "Sample Patient" << "Dr Green";
        QTest::newRow("feed newer") << -1 << -2 << "Feed Patient" << "";
    }
    void chartInFeedAndSamples()
    {
        QFETCH(int, feedDays);
        QFETCH(int, sampleDays);
        QFETCH(QString, name);
        QFETCH(QString, gp);
        qv::DEMOSHOW.setAll(true);
        addFeed(QStringLiteral("C600"), QStringLiteral("FEED PATIENT"), QStringLiteral("F"),
                qv::Clock::now().addDays(feedDays));
        addSample(45, QStringLiteral("Sample Patient"), QStringLiteral("F"), QStringLiteral("C600"),
                  qv::Clock::now().addDays(sampleDays));
        db::exec(0, QStringLiteral("UPDATE Demographics SET GP = 'Dr Green' WHERE SampleID = 45"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("46"));
        f->txtChart->setText(QStringLiteral("C600"));
        f->txtChart_LostFocus();
        QCOMPARE(f->txtName->text(), name);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QCOMPARE(f->cmbGP->currentText(), gp);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("46"));
        QVERIFY(demographics(46).values().isEmpty());
    }

    // With the demographics validated, a wrong password changes nothing and
    // says nothing; the right one takes the validation back.
    void unvalidate()
    {
        qv::DEMOVAL.setAll(true);
        addSample(50, QStringLiteral("Valid Patient"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = 50"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("50"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtName->isReadOnly());

        qv::BoxHook::push(QStringLiteral("wrong"));
        f->cmdDemoVal->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Enter password to unValidate ?")});
        QCOMPARE(demographics(50)["Valid"].toInt(), 1);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtName->isReadOnly());

        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdDemoVal->click();
        QCOMPARE(demographics(50)["Valid"].toInt(), 0);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
        QVERIFY(!f->txtName->isReadOnly());
        QCOMPARE(f->shownSample(), 50);
    }

    void secretaryCannotUnvalidate()
    {
        logOn(QStringLiteral("secretarys"));
        qv::DEMOVAL.setAll(true);
        db::insert(qvtest::conn(), QStringLiteral("Options"),
                   {{QStringLiteral("Description"), QStringLiteral("DEMOUNVALIDATE")}, {QStringLiteral("Contents"), QStringLiteral("1")}});
        addSample(51, QStringLiteral("Valid Patient"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = 51"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("51"));
        f->cmdDemoVal->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("You do not have permissions to unvalidate this record"));
        QCOMPARE(demographics(51)["Valid"].toInt(), 1);
    }

    // Validation stops when the save it runs first is refused.
    void validateNeedsTheSave()
    {
        qv::DEMOVAL.setAll(true);
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("60"));
        typePatient(*f, QStringLiteral("Run Yesterday"));
        const QDate yesterday = qv::Clock::now().date().addDays(-1);
        f->dtRunDate->setDate(yesterday);
        f->dtSampleDate->setDate(yesterday);
        f->dtRecDate->setDate(yesterday);
        qv::BoxHook::push(qv::vbNo);
        f->cmdDemoVal->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Rundate not today. Proceed ?")});
        QVERIFY(demographics(60).values().isEmpty());
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
        QCOMPARE(f->shownSample(), 60);

        // Yes saves, validates and moves on.
        qv::BoxHook::push(qv::vbYes);
        f->cmdDemoVal->click();
        QCOMPARE(demographics(60)["Valid"].toInt(), 1);
        QCOMPARE(demographics(60)["UserName"].toString(), QStringLiteral("Tester"));
        QCOMPARE(f->shownSample(), 61);
    }

    // Details validated at another workstation after this one opened them
    // stay as validated: a Save by either button is refused in one sentence
    // and writes nothing, the details show validated with the typing kept, a
    // second Save is refused too, and the un-validation (with the password)
    // lets the typing be saved.
    void detailsValidatedMeanwhileStayValidated_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save && Hold") << "cmdSaveDemographics";
        QTest::newRow("Save") << "cmdSaveInc";
    }
    void detailsValidatedMeanwhileStayValidated()
    {
        QFETCH(QString, button);
        qv::DEMOVAL.setAll(true);
        addSample(70, QStringLiteral("Lock Patient"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("70"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
        f->taddress[0]->setFocus();
        QTest::keyClicks(f->taddress[0], QStringLiteral("1 New Road"));
        {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, QStringLiteral("UPDATE Demographics SET Valid = 1, UserName = 'Other' WHERE SampleID = 70"));
        }
        const QString sentence = QStringLiteral("Sample 70 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        qv::BoxHook::reset();
        f->findChild<QPushButton*>(button)->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(demographics(70)["Addr0"].toString().isEmpty());
        QCOMPARE(demographics(70)["UserName"].toString(), QStringLiteral("Other"));
        QCOMPARE(f->shownSample(), 70);
        // Shown validated, the typing kept.
        QCOMPARE(f->taddress[0]->text(), QStringLiteral("1 New Road"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtName->isReadOnly());
        QVERIFY(f->taddress[0]->isReadOnly());
        QVERIFY(!f->cmdSaveDemographics->isEnabled());

        qv::BoxHook::reset();
        QVERIFY(!f->SaveDemographics());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(demographics(70)["Addr0"].toString().isEmpty());

        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdDemoVal->click();
        QCOMPARE(demographics(70)["Valid"].toInt(), 0);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
        QCOMPARE(f->taddress[0]->text(), QStringLiteral("1 New Road"));
        QVERIFY(!f->taddress[0]->isReadOnly());
        QVERIFY(f->cmdSaveDemographics->isEnabled());
        f->cmdSaveDemographics->click();
        QCOMPARE(demographics(70)["Addr0"].toString(), QStringLiteral("1 New Road"));
        QCOMPARE(demographics(70)["Valid"].toInt(), 0);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Enter password to unValidate ?")});
    }

    // What is validated is what was shown: a detail another workstation
    // changed after the screen read it is neither validated unseen nor
    // reverted by the save before the validation; what the department tabs
    // write on the row (the urgency) is no reason to refuse.
    void validationValidatesWhatWasShown_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("validated");
        QTest::newRow("the clinician changed elsewhere: refused, the stored clinician kept")
            << "UPDATE Demographics SET Clinician = 'Dr Other' WHERE SampleID = 71" << false;
        QTest::newRow("the urgent mark set elsewhere: validated")
            << "UPDATE Demographics SET Urgent = 1 WHERE SampleID = 71" << true;
    }
    void validationValidatesWhatWasShown()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, validated);
        qv::DEMOVAL.setAll(true);
        addSample(71, QStringLiteral("Shown Patient"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("71"));
        f->taddress[0]->setFocus();
        QTest::keyClicks(f->taddress[0], QStringLiteral("2 Side Road"));
        {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, elsewhere);
        }
        qv::BoxHook::reset();
        f->cmdDemoVal->click();
        const db::Row r = demographics(71);
        // The typed address is stored by the save before the validation; the
        // clinician nobody touched here is not written back.
        QCOMPARE(r["Addr0"].toString(), QStringLiteral("2 Side Road"));
        QCOMPARE(r["Valid"].toInt(), validated ? 1 : 0);
        if (validated) {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(r["Clinician"].toString(), QStringLiteral("Dr Who"));
            QCOMPARE(f->shownSample(), 72);
            return;
        }
        QCOMPARE(r["Clinician"].toString(), QStringLiteral("Dr Other"));
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The patient details of sample 71 were changed at another workstation after "
                                            "you opened it (Clinician). Nothing was saved; your entries are still on "
                                            "the screen.")});
        QCOMPARE(f->shownSample(), 71);
        QCOMPARE(f->cmbClinician->currentText(), QStringLiteral("Dr Other"));
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
        // Seen now: the next validation goes.
        f->cmdDemoVal->click();
        QCOMPARE(demographics(71)["Valid"].toInt(), 1);
    }

    void urgentLabel()
    {
        qv::URGENT.setAll(true);
        addSample(70, QStringLiteral("Urgent Patient"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 1 WHERE SampleID = 70"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("70"));
        QVERIFY(f->chkUrgent->isChecked());
        QVERIFY(f->SampleUrgent);
        f->lblUrgent_Click();
        QCOMPARE(demographics(70)["Urgent"].toInt(), 0);
        QVERIFY(!f->chkUrgent->isChecked());
        // The next save keeps the sample not urgent.
        f->markDemographicsChanged();
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(demographics(70)["Urgent"].toInt(), 0);
    }

    // Taking the urgent mark off a sample whose row cannot be written (the
    // table held or gone) is told once, and the mark stays on show, as stored.
    void anUrgentMarkNotClearedStaysOnShow()
    {
        qv::URGENT.setAll(true);
        addSample(70, QStringLiteral("Urgent Patient"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 1 WHERE SampleID = 70"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("70"));
        QVERIFY(f->lblUrgent->isVisibleTo(f.get()));
        qv::BoxHook::reset();
        db::exec(0, QStringLiteral("ALTER TABLE Demographics RENAME TO DemographicsAway"));
        f->lblUrgent_Click();
        db::exec(0, QStringLiteral("ALTER TABLE DemographicsAway RENAME TO Demographics"));
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("\"URGENT\" could not be done. Nothing was changed.")});
        QCOMPARE(demographics(70)["Urgent"].toInt(), 1);
        QVERIFY(f->lblUrgent->isVisibleTo(f.get()));
        QVERIFY(f->chkUrgent->isChecked());
        QVERIFY(f->SampleUrgent);
    }

    // Urgent is offered only where the laboratory marks urgent samples: with
    // option URGENT off no box is there to tick, a stored mark shows no tick
    // and none is carried to the next sample; with it on a tick is stored.
    void urgentBoxFollowsTheOption_data()
    {
        QTest::addColumn<bool>("option");
        QTest::newRow("URGENT off: no box, nothing stored") << false;
        QTest::newRow("URGENT on: the tick stored") << true;
    }
    void urgentBoxFollowsTheOption()
    {
        QFETCH(bool, option);
        qv::URGENT.setAll(option);
        addSample(70, QStringLiteral("Urgent Patient"));
        addSample(71, QStringLiteral("Next Patient"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 1 WHERE SampleID = 71"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("70"));
        QCOMPARE(f->chkUrgent->isVisibleTo(f.get()), option);
        if (option) {
            f->chkUrgent->click();
            QVERIFY(f->cmdSaveDemographics_Click());
        }
        QCOMPARE(demographics(70)["Urgent"].toInt(), option ? 1 : 0);
        loadSample(*f, QStringLiteral("71"));
        QCOMPARE(f->chkUrgent->isChecked(), option);
        loadSample(*f, QStringLiteral("70"));
        QCOMPARE(f->chkUrgent->isChecked(), option);
        qv::URGENT.setAll(false);
    }

    void dateOfBirth_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("hasAge");
        const QDate next = qv::Clock::now().date().addYears(1);
        QTest::newRow("six digits") << "010190" << "01/01/1990" << true;
        QTest::newRow("six digits in the future")
            << qv::Format(next, "ddmmyy") << qv::Format(next.addYears(-100), "dd/mm/yyyy") << true;
        QTest::newRow("with slashes") << "5/6/1971" << "5/6/1971" << true;
        QTest::newRow("not a date") << "31/02/1990" << "" << false;
    }
    void dateOfBirth()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, hasAge);
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("80"));
        f->txtDoB->setText(typed);
        f->txtDoB_LostFocus();
        QCOMPARE(f->txtDoB->text(), shown);
        QCOMPARE(!f->txtAge->text().isEmpty(), hasAge);
    }

    // What is typed into any demographic box counts as a change: leaving the
    // sample asks once, No stores nothing; the GP id box takes no typing.
    void typedDemographicsAsk_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("road");
        QTest::newRow("A and E number, another number") << "txtAandE" << "number";
        QTest::newRow("hospital, another number") << "cmbHospital" << "number";
        QTest::newRow("GP, another number") << "cmbGP" << "number";
        QTest::newRow("clinical details, another number") << "cClDetails" << "number";
        QTest::newRow("address, another number") << "taddress_0" << "number";
        QTest::newRow("A and E number, Escape") << "txtAandE" << "escape";
        QTest::newRow("GP, the close box") << "cmbGP" << "close";
    }
    void typedDemographicsAsk()
    {
        QFETCH(QString, box);
        QFETCH(QString, road);
        addSample(120, QStringLiteral("TYPED PATIENT"));
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("120"));
        QVERIFY(f->txtGpId->isReadOnly());
        const db::Row before = demographics(120);
        QWidget* w = f->findChild<QWidget*>(box);
        QVERIFY(w);
        QLineEdit* line = qobject_cast<QLineEdit*>(w);
        if (auto* c = qobject_cast<QComboBox*>(w))
            line = c->lineEdit();
        QVERIFY(line);
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("Qz"));
        QVERIFY(f->demographicsChanged());
        // Cancel stays with the typing; No goes without storing it.
        qv::BoxHook::push(qv::vbCancel);
        qv::BoxHook::push(qv::vbNo);
        for (int i = 0; i < 2; ++i) {
            if (road == QLatin1String("number"))
                loadSample(*f, QStringLiteral("121"));
            else if (road == QLatin1String("escape"))
                QTest::keyClick(f.get(), Qt::Key_Escape);
            else
                f->close();
            QCOMPARE(f->sampleID(), i == 0 ? 120 : (road == QLatin1String("number") ? 121 : 120));
            QCOMPARE(f->isVisible(), i == 0 || road == QLatin1String("number"));
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList(2, QStringLiteral("Demographic Details have changed!\nSave?")));
        const db::Row after = demographics(120);
        for (const char* column : {"AandE", "Hospital", "GP", "ClDetails", "Addr0", "Ward"})
            QCOMPARE(after[QLatin1String(column)].toString(), before[QLatin1String(column)].toString());
    }

    // A box nobody touched stores what was read: clinical details longer
    // than the box takes are shown whole and kept, a ward keeps its case;
    // what is typed is cut and cased as the laboratory writes it.
    void untouchedDemographicsKeptAsRead()
    {
        addSample(125, QStringLiteral("KEPT PATIENT"));
        const QString longDetails = QStringLiteral("Chest pain since Tuesday, on warfarin, query DVT");
        db::exec(0, QStringLiteral("UPDATE Demographics SET ClDetails = ?, Ward = 'ward b' WHERE SampleID = 125"),
                 {longDetails});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("125"));
        QCOMPARE(f->cClDetails->currentText(), longDetails);
        QVERIFY(!f->demographicsChanged());
        f->txtAandE->setFocus();
        QTest::keyClicks(f->txtAandE, QStringLiteral("A125"));
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(demographics(125)["ClDetails"].toString(), longDetails);
        QCOMPARE(demographics(125)["Ward"].toString(), QStringLiteral("ward b"));
        QCOMPARE(demographics(125)["AandE"].toString(), QStringLiteral("A125"));
        // Typed: cut to the box and cased.
        f->cmbWard->setEditText(QStringLiteral("ward c"));
        f->cClDetails->setEditText(longDetails + QStringLiteral(" again"));
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(demographics(125)["ClDetails"].toString(), longDetails.left(qv::DemographicsClDetailsWidth));
        QCOMPARE(demographics(125)["Ward"].toString(), QStringLiteral("Ward C"));
    }

    // The demographics save writes only the boxes changed, each over the
    // value loaded, and nothing else: a column another workstation changed
    // meanwhile is kept; the same column changed there refuses the save in
    // one sentence with the typing kept, and a second Save writes knowingly.
    // Long and blank-edged stored texts are shown whole and left byte for byte.
    void demographicsSaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("box");       // typed into ("" none)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");    // its column
        QTest::addColumn<QString>("elsewhere"); // column another workstation changes ("" none)
        QTest::addColumn<bool>("refused");
        QTest::newRow("a box edited") << "txtAandE" << "A125" << "AandE" << "" << false;
        QTest::newRow("another box changed elsewhere is kept") << "txtAandE" << "A125" << "AandE" << "Addr0" << false;
        QTest::newRow("the ward changed elsewhere is kept") << "taddress_0" << "1 New Road" << "Addr0" << "Ward" << false;
        QTest::newRow("the same box changed elsewhere is refused") << "txtAandE" << "A125" << "AandE" << "AandE" << true;
        QTest::newRow("the same list changed elsewhere is refused") << "cClDetails" << "Cough" << "ClDetails" << "ClDetails"
                                                                   << true;
        QTest::newRow("nothing changed writes nothing") << "" << "" << "" << "" << false;
        QTest::newRow("nothing changed, a change elsewhere kept") << "" << "" << "" << "Chart" << false;
    }
    void demographicsSaveWritesOnlyWhatChanged()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addSample(130, QStringLiteral("EDIT PATIENT"));
        const QString longDetails = QStringLiteral("Chest pain since Tuesday, on warfarin, query DVT, seen in clinic");
        const QString longName = QStringLiteral("Featherstonehaugh-Cholmondeley Maria Anastasia Philippa");
        db::exec(0,
                 QStringLiteral("UPDATE Demographics SET ClDetails = ?, PatName = ?, Addr1 = ?, Ward = 'ward b ', "
                                "UserName = 'Someone', AandE = 'A1' WHERE SampleID = 130"),
                 {longDetails, longName, db::asTyped(QStringLiteral(" 2 Lane\r\nEnd "))});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("130"));
        QCOMPARE(f->cClDetails->currentText(), longDetails);
        QCOMPARE(f->txtName->text().size(), longName.size());
        QVERIFY(!f->demographicsChanged());
        if (!box.isEmpty()) {
            QWidget* w = f->findChild<QWidget*>(box);
            QLineEdit* line = qobject_cast<QLineEdit*>(w);
            if (auto* c = qobject_cast<QComboBox*>(w))
                line = c->lineEdit();
            QVERIFY(line);
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, typed);
            QVERIFY(f->demographicsChanged());
        }
        if (!elsewhere.isEmpty())
            db::exec(0, QStringLiteral("UPDATE Demographics SET %1 = 'Elsewhere' WHERE SampleID = 130").arg(elsewhere));
        const db::Row before = demographics(130);
        qv::BoxHook::reset();
        QCOMPARE(f->SaveDemographics(), !refused);
        const db::Row after = demographics(130);
        if (refused) {
            QCOMPARE(qv::BoxHook::texts().size(), 1);
            QVERIFY(qv::BoxHook::last().text.startsWith(
                QStringLiteral("The patient details of sample 130 were changed at another workstation")));
            // Nothing stored; the typing stays, the untouched boxes show what is stored.
            for (int i = 0; i < before.count(); ++i)
                QCOMPARE(after[i].value(), before[i].value());
            QWidget* w = f->findChild<QWidget*>(box);
            auto* c = qobject_cast<QComboBox*>(w);
            QCOMPARE(c ? c->currentText() : qobject_cast<QLineEdit*>(w)->text(), typed);
            QVERIFY(f->demographicsChanged());
            // A second Save writes knowingly.
            QVERIFY(f->SaveDemographics());
            QCOMPARE(demographics(130)[column].toString().trimmed().compare(typed, Qt::CaseInsensitive), 0);
            return;
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        for (int i = 0; i < before.count(); ++i) {
            const QString name = before.name(i);
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                QCOMPARE(after[i].toString().trimmed().compare(typed, Qt::CaseInsensitive), 0);
            else if (name.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0)
                QCOMPARE(after[i].toString(), box.isEmpty() ? QStringLiteral("Someone") : QStringLiteral("Tester"));
            else if (name.compare(QLatin1String("DateTimeDemographics"), Qt::CaseInsensitive) == 0)
                QCOMPARE(after[i].isNull(), box.isEmpty()); // the first save's time, only when something was stored
            else
                QCOMPARE(after[i].value(), before[i].value());
        }
        QCOMPARE(after["ClDetails"].toString(), column == QLatin1String("ClDetails") ? typed : longDetails);
        QCOMPARE(after["Addr1"].toString(), QStringLiteral(" 2 Lane\r\nEnd "));
        QCOMPARE(after["Ward"].toString(), elsewhere == QLatin1String("Ward") ? QStringLiteral("Elsewhere")
                                                                              : QStringLiteral("ward b "));
        if (!elsewhere.isEmpty())
            QCOMPARE(after[elsewhere].toString(), QStringLiteral("Elsewhere"));
        QVERIFY(!f->demographicsChanged());
    }

    // The demographics save writes a changed demographic comment over the
    // comment it read: one stored meanwhile elsewhere is refused (the typing
    // stays and a second Save writes it); untouched, another workstation's
    // comment stays.
    void demographicCommentSavedOverTheCommentRead_data()
    {
        QTest::addColumn<bool>("typedHere");
        QTest::addColumn<bool>("refused");
        QTest::newRow("typed here, changed elsewhere: refused") << true << true;
        QTest::newRow("untouched here, changed elsewhere: kept") << false << false;
    }
    void demographicCommentSavedOverTheCommentRead()
    {
        QFETCH(bool, typedHere);
        QFETCH(bool, refused);
        addSample(131, QStringLiteral("COMMENT PATIENT"));
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 131}, {"Discipline", "Demographic"}, {"Comment", "Called ward"}});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("131"));
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Called ward"));
        if (typedHere) {
            f->txtDemographicComment->setFocus();
            QTest::keyClick(f->txtDemographicComment, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(f->txtDemographicComment, " twice");
        } else {
            f->txtAandE->setFocus();
            f->txtAandE->selectAll();
            QTest::keyClicks(f->txtAandE, "A131");
        }
        db::exec(0, "UPDATE Observations SET Comment = 'Theirs' WHERE SampleID = 131 AND Discipline = 'Demographic'");
        auto stored = [] {
            return db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 131 AND Discipline = 'Demographic'")
                .toString();
        };
        qv::BoxHook::reset();
        QCOMPARE(f->SaveDemographics(), !refused);
        if (!refused) {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(stored(), QStringLiteral("Theirs"));
            return;
        }
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY2(qv::BoxHook::last().text.contains(QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::last().text));
        QCOMPARE(stored(), QStringLiteral("Theirs"));
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Called ward twice"));
        QVERIFY(f->SaveDemographics());
        QCOMPARE(stored(), QStringLiteral("Called ward twice"));
    }

    void sexAndSources()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("90"));
        f->txtSex->setFocus();
        QTest::keyClick(f->txtSex, Qt::Key_F);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
        QVERIFY(f->demographicsChanged());
        QTest::keyClick(f->txtSex, Qt::Key_F);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QTest::keyClick(f->txtSex, Qt::Key_F);
        QCOMPARE(f->txtSex->text(), QString());
        // Turned back to what was loaded: nothing changed.
        QVERIFY(!f->demographicsChanged());

        f->cmbWard->setEditText(QStringLiteral("wa"));
        f->cmbWard_LostFocus();
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Ward A"));
        f->cmbWard->setEditText(QStringLiteral("Nowhere"));
        f->cmbWard_LostFocus();
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("GP"));
        f->cmbClinician->setEditText(QStringLiteral("dw"));
        f->cmbClinician_LostFocus();
        QCOMPARE(f->cmbClinician->currentText(), QStringLiteral("Dr Who"));
        f->cmbClinician->setEditText(QStringLiteral("Dr Nobody"));
        f->cmbClinician_LostFocus();
        QCOMPARE(f->cmbClinician->currentText(), QString());
        f->cmbGP->setEditText(QStringLiteral("gg"));
        f->cmbGP_LostFocus();
        QCOMPARE(f->cmbGP->currentText(), QStringLiteral("Dr Green"));
        f->SetWardClinGP();
        QVERIFY(f->lblAddWardGP->text().contains(QStringLiteral("Green Surgery")));
        // An apostrophe goes into the name but not into an address line.
        f->taddress[0]->setFocus();
        QTest::keyClicks(f->taddress[0], QStringLiteral("o'hara"));
        QCOMPARE(f->taddress[0]->text(), QStringLiteral("ohara"));
    }

    // Leaving a box for another runs its handler, as a user's Tab does.
    void leavingBoxes()
    {
        addSample(120, QStringLiteral("Focus Patient"));
        auto f = tst_entryscreen::openScreen();
        QApplication::setActiveWindow(f.get());
        f->txtSampleID->setFocus();
        f->txtSampleID->setText(QStringLiteral("0120"));
        f->cmbWard->setFocus();
        QCOMPARE(f->shownSample(), 120);
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("120"));
        f->cmbWard->setEditText(QStringLiteral("wa"));
        f->txtName->setFocus();
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Ward A"));
    }

    void comments()
    {
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("95"));
        typePatient(*f, QStringLiteral("Comment Patient"));
        f->txtDemographicComment->setPlainText(QStringLiteral("Patient's own note"));
        f->txtHaemComment->setPlainText(QStringLiteral("Film seen"));
        f->txtBioComment->setPlainText(QStringLiteral("Haemolysed"));
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Observations WHERE SampleID = 95")).toInt(), 3);
        loadSample(*f, QStringLiteral("96"));
        QCOMPARE(f->txtHaemComment->toPlainText(), QString());
        loadSample(*f, QStringLiteral("95"));
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Patient's own note"));
        QCOMPARE(f->lblDemographicComment->text(), QStringLiteral("Patient's own note"));
        QCOMPARE(f->txtHaemComment->toPlainText(), QStringLiteral("Film seen"));
        // Emptying one box and saving from anywhere removes that comment only.
        f->txtHaemComment->clear();
        f->SaveComments();
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Observations WHERE SampleID = 95")).toInt(), 2);
        // Comments another workstation stored after this screen read them are
        // not written over (nor removed) by a save of another box here.
        loadSample(*f, QStringLiteral("95"));
        db::exec(0, QStringLiteral("UPDATE Observations SET Comment = 'Haemolysed, repeat' WHERE SampleID = 95 "
                                   "AND Discipline = 'Biochemistry'"));
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 95}, {"Discipline", "Coagulation"}, {"Comment", "On warfarin"}});
        f->txtDemographicComment->setPlainText(QStringLiteral("Patient's own note, seen"));
        QVERIFY(f->cmdSaveDemographics_Click());
        auto comment = [](const char* discipline) {
            return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 95 AND Discipline = ?"),
                              {QString::fromLatin1(discipline)})
                .toString();
        };
        QCOMPARE(comment("Biochemistry"), QStringLiteral("Haemolysed, repeat"));
        QCOMPARE(comment("Coagulation"), QStringLiteral("On warfarin"));
        QCOMPARE(comment("Demographic"), QStringLiteral("Patient's own note, seen"));
    }

    // A box passed through keeps what is stored: the case and the look-ups
    // of leaving a box apply to what the user typed, so nothing changed and a
    // save writes nothing.
    void storedBoxesPassedThroughKeepWhatIsStored_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("box"); // which box is left
        QTest::newRow("a comment in small letters") << "Comment" << "seen by dr x" << 0;
        QTest::newRow("a name in small letters") << "PatName" << "mc donald jo" << 1;
        QTest::newRow("a chart in small letters") << "Chart" << "c123" << 2;
        QTest::newRow("a ward not in the list") << "Ward" << "old ward 7" << 3;
        QTest::newRow("an address in small letters") << "Addr0" << "1 main st" << 4;
        QTest::newRow("a GP not in the list") << "GP" << "dr gone" << 5;
    }
    void storedBoxesPassedThroughKeepWhatIsStored()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(int, box);
        addSample(131, QStringLiteral("COMMENT PATIENT"));
        if (column == QLatin1String("Comment"))
            db::insert(qvtest::conn(), QStringLiteral("Observations"),
                       {{"SampleID", 131}, {"Discipline", "Demographic"}, {"Comment", stored}});
        else
            db::exec(0, QStringLiteral("UPDATE Demographics SET %1 = ? WHERE SampleID = 131").arg(column), {stored});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("131"));
        switch (box) {
        case 0: f->txtDemographicComment_LostFocus(); break;
        case 1: f->txtName_LostFocus(); break;
        case 2: f->txtChart_LostFocus(); break;
        case 3: f->cmbWard_LostFocus(); break;
        case 4: f->taddress_LostFocus(0); break;
        default: f->cmbGP_LostFocus(); break;
        }
        QVERIFY(!f->demographicsChanged());
        const db::Row before = demographics(131);
        QVERIFY(f->SaveDemographics());
        const db::Row after = demographics(131);
        for (int i = 0; i < before.count(); ++i)
            QCOMPARE(after[i].value(), before[i].value());
        if (column == QLatin1String("Comment"))
            QCOMPARE(f->txtDemographicComment->toPlainText(), stored);
        else
            QCOMPARE(after[column].toString(), stored);
    }

    void navigation()
    {
        qv::NUMLEN.setAll(2);
        db::insert(qvtest::conn(), QStringLiteral("BioResults"),
                   {{QStringLiteral("SampleID"), 150}, {QStringLiteral("Code"), QStringLiteral("NA")}});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("99"));
        f->iRelevant[1]->click();
        QCOMPARE(f->shownSample(), 100);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Sample Id longer then recommended!"));
        f->imgLast_Click();
        QCOMPARE(f->shownSample(), 101);
        f->UpDown1_Click(false);
        QCOMPARE(f->shownSample(), 100);
        // The search mode does not move on the demographics tab.
        f->lblResultOrRequest_Click();
        QCOMPARE(f->lblResultOrRequest->text(), QStringLiteral("Results"));
        // A used sample comes back from the list.
        f->markDemographicsChanged();
        f->txtSex->setText(QStringLiteral("Male"));
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(f->cMRU->itemText(0), QStringLiteral("100"));
        loadSample(*f, QStringLiteral("5"));
        f->cMRU_Click(0);
        QCOMPARE(f->shownSample(), 100);
    }

    void captionAndOpeningTab()
    {
        int pending = 0;
        {
            frmEditAll probe;
            for (int t = qv::TabHaematology; t <= qv::TabExternals && pending == 0; ++t)
                if (!probe.departmentTab(t)->isBuilt())
                    pending = t;
        }
        if (pending == 0)
            QSKIP("Every department tab is built");
        for (auto* o : {&qv::DEPTHAEM, &qv::DEPTBIO, &qv::DEPTCOAG, &qv::DEPTEND, &qv::DEPTBGA, &qv::DEPTIMM,
                        &qv::DEPTEXT})
            o->setAll(true);
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastDepartment"), QString::number(pending));
        auto f = tst_entryscreen::openScreen();
        // A department that is not built yet opens on the demographics tab.
        QCOMPARE(f->currentTab(), int(qv::TabDemographics));
        QCOMPARE(f->windowTitle(), QStringLiteral("Quorvane - Demographics"));
        QVERIFY(!f->ssTabAll->isTabEnabled(pending));
        QVERIFY(!f->cmdPrint->isVisible());
        QVERIFY(!f->bFAX->isVisible());
    }

    void secretaryTabs()
    {
        logOn(QStringLiteral("Secretarys"));
        qv::DEPTEXT.setAll(true);
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastDepartment"), QStringLiteral("7"));
        auto f = tst_entryscreen::openScreen();
        for (int t = qv::TabHaematology; t <= qv::TabImmunology; ++t)
            QVERIFY(!f->ssTabAll->isTabVisible(t));
        QVERIFY(f->ssTabAll->isTabVisible(qv::TabExternals));
        QCOMPARE(f->currentTab(), int(qv::TabDemographics));
    }

    // F2 expands the code typed before the caret; characters that are no code stay.
    void commentCodes()
    {
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("DE")}, {QStringLiteral("Code"), QStringLiteral("NF")},
                    {QStringLiteral("Text"), QStringLiteral("Not fasting")}, {QStringLiteral("ListOrder"), 1}});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("97"));
        f->txtDemographicComment->setFocus();
        QTest::keyClicks(f->txtDemographicComment, QStringLiteral("Seen nf"));
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Seen Not fasting"));
        QTest::keyClicks(f->txtDemographicComment, QStringLiteral(" zq"));
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Seen Not fasting zq"));
        QVERIFY(f->demographicsChanged());
        // A code expanded in the middle keeps what was typed after it.
        f->txtDemographicComment->setPlainText(QStringLiteral("Seen nf today"));
        QTextCursor c = f->txtDemographicComment->textCursor();
        c.setPosition(7);
        f->txtDemographicComment->setTextCursor(c);
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Seen Not fasting today"));
        QCOMPARE(f->txtDemographicComment->textCursor().position(), 16);
    }

    // Order Tests: offers to store changed demographics, opens the order
    // screen for the sample and shows the demographics again afterwards: what
    // the order screen stored in the boxes nobody touched, and what was typed
    // and not saved (the answer No) still typed, for a save that stores both
    // without calling the order screen's write another workstation's.
    void orderTests()
    {
        QVERIFY(!tst_entryscreen::openScreen()->bOrderTests->isEnabled());
        qint64 opened = 0;
        qv::EntrySideScreens::newOrder = [&](qint64 sample) {
            opened = sample;
            db::exec(0, QStringLiteral("UPDATE Demographics SET Ward = 'Ordered Ward' WHERE SampleID = ?"), {sample});
        };
        addSample(98, QStringLiteral("ORDER PATIENT"));
        auto f = tst_entryscreen::openScreen();
        QVERIFY(f->bOrderTests->isEnabled());
        loadSample(*f, QStringLiteral("98"));
        f->txtAandE->setText(QStringLiteral("A98"));
        qv::BoxHook::push(qv::vbNo);
        f->bOrderTests->click();
        qv::EntrySideScreens::newOrder = nullptr;
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Save Demographics!"));
        QCOMPARE(opened, 98);
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Ordered Ward"));
        QCOMPARE(f->txtAandE->text(), QStringLiteral("A98"));
        QVERIFY(f->demographicsChanged());
        qv::BoxHook::reset();
        QVERIFY(f->cmdSaveDemographics_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QVERIFY(!f->demographicsChanged());
        const db::Row stored = db::rows(0, QStringLiteral("SELECT AandE, Ward FROM Demographics WHERE SampleID = 98")).value(0);
        QCOMPARE(stored["AandE"].toString(), QStringLiteral("A98"));
        QCOMPARE(stored["Ward"].toString(), QStringLiteral("Ordered Ward"));
    }

    // The date order is checked whenever a date or time box changes (picked,
    // stepped, typed, the box not left) and whenever a sample is shown, so
    // no mark of the sample shown before stays.
    void theDateOrderIsCheckedWhenADateOrTimeChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("error");
        QTest::newRow("a received date picked before the sample date") << "received date" << true;
        QTest::newRow("a run date picked before the received date") << "run date" << true;
        QTest::newRow("a received time typed before the sample time") << "received time" << true;
        QTest::newRow("a sample stored out of order, shown") << "load" << true;
        QTest::newRow("a sample in order shown after one out of order") << "load again" << false;
    }
    void theDateOrderIsCheckedWhenADateOrTimeChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, error);
        const QDate today = qv::Clock::now().date();
        addSample(651, QStringLiteral("ORDER ANN"));
        addSample(652, QStringLiteral("ORDER BEN"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET RecDate = ? WHERE SampleID = 652"),
                 {QDateTime(today.addDays(-1), QTime(9, 0))});
        auto f = tst_entryscreen::openScreen();
        loadSample(*f, QStringLiteral("651"));
        QVERIFY(f->lblDateError->isHidden());
        if (change == QLatin1String("received date")) {
            f->dtRecDate->setDate(today.addDays(-1));
        } else if (change == QLatin1String("run date")) {
            f->dtRunDate->setDate(today.addDays(-1));
        } else if (change == QLatin1String("received time")) {
            f->tRecTime->setFocus();
            f->tRecTime->clear();
            f->tRecTime->setCursorPosition(0);
            QTest::keyClicks(f->tRecTime, "0800");
        } else {
            loadSample(*f, QStringLiteral("652"));
            if (change == QLatin1String("load again"))
                loadSample(*f, QStringLiteral("651"));
        }
        QCOMPARE(!f->lblDateError->isHidden(), error);
    }
};

QV_TEST(TestEntryScreen)
#include "tst_entryscreen.moc"
