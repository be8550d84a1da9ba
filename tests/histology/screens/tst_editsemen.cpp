// The semen analysis screen: the number box, the actions with their checks
// and writes, un-validation, print requests, navigation and the patient feed.
#include "results/EntryFixture.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/Settings.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/frmDemogCheck.h"
#include "histology/SemenStore.h"
#include "histology/screens/frmEditSemen.h"
#include "support/RefuseWrites.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditSemen;

namespace {

namespace tst_editsemen {
constexpr qint64 Offset = 70000000;
} // namespace tst_editsemen

std::unique_ptr<frmEditSemen> openSemen(const QString& number = QStringLiteral("41"))
{
    qv::SaveSetting("StartUp", "LastUsedSemen", number);
    auto f = std::make_unique<frmEditSemen>();
    f->show();
    f->activate();
    return f;
}

namespace tst_editsemen {
void typePatient(frmEditSemen& f)
{
    f.txtName->setText(QStringLiteral("John Byrne"));
    f.txtSex->setText(QStringLiteral("Male"));
    f.cmbWard->setCurrentText(QStringLiteral("Ward A"));
}
} // namespace tst_editsemen

int scalar(const char* sql, qint64 id)
{
    return db::scalar(0, sql, {id}).toInt();
}

void validatedSample(qint64 typed)
{
    const qint64 id = typed + tst_editsemen::Offset;
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Valid, Hospital) "
                "VALUES (?, 'John Byrne', 'Ward A', 'M', 1, 'Pellbrook')",
             {id});
    db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Valid) VALUES (?, '3', '45', 1)", {id});
}

} // namespace

class TestEditSemen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::SEMENOFFSET.setAll(double(tst_editsemen::Offset));
    }

    void numberBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("beyond 31 bits") << "2147483648" << "";
        QTest::newRow("decimal") << "12.7" << "12";
    }
    void numberBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto f = openSemen();
        f->txtSampleID->setText(typed);
        f->txtSampleID_LostFocus();
        QCOMPARE(f->txtSampleID->text(), shown);
    }

    // F2 in the demographic comment puts the comment of the two characters
    // before the caret in their place and keeps what was typed after it.
    void demographicCommentCodeKeepsWhatFollowsTheCaret()
    {
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('DE', 'XY', 'Fasting', 1)");
        auto f = openSemen();
        f->txtDemographicComment->setPlainText(QStringLiteral("abc XY tail"));
        QTextCursor cur = f->txtDemographicComment->textCursor();
        cur.setPosition(6);
        f->txtDemographicComment->setTextCursor(cur);
        f->txtDemographicComment->setFocus();
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("abc Fasting tail"));
        QCOMPARE(f->txtDemographicComment->textCursor().position(), 11);
        QVERIFY(f->cmdSave->isEnabled());

        // The blank before a one-letter code is the user's: the two characters
        // are no code, and the blank stays.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('DE', 'N', 'Normal', 1)");
        f->txtDemographicComment->setPlainText(QStringLiteral("Seen N"));
        cur = f->txtDemographicComment->textCursor();
        cur.setPosition(6);
        f->txtDemographicComment->setTextCursor(cur);
        QTest::keyClick(f->txtDemographicComment, Qt::Key_F2);
        QCOMPARE(f->txtDemographicComment->toPlainText(), QStringLiteral("Seen N"));
    }

    // Save stores the sample, remembers its number and moves to the next.
    void saveMovesOn()
    {
        auto f = openSemen("41");
        tst_editsemen::typePatient(*f);
        f->cmbVolume->setCurrentText("12.345");
        f->txtMorphology->setText("4");
        f->lblSemenMorph_Click(); // "% Normal Forms", kept as the option
        QCOMPARE(f->lblSemenMorph->text(), qv::NormalFormsTitle);
        f->cmdSave->click();
        QCOMPARE(scalar("SELECT COUNT(*) FROM SemenResults WHERE SampleID = ?", 41 + tst_editsemen::Offset), 1);
        QCOMPARE(db::scalar(0, "SELECT Volume FROM SemenResults WHERE SampleID = ?", {41 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("12.34"));
        QCOMPARE(qv::GetSetting("StartUp", "LastUsedSemen"), QStringLiteral("41"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("42"));
        QVERIFY(f->cmdSave->isEnabled() && f->cmdSaveHold->isEnabled());

        // The stored title comes back though the option was toggled back.
        f->lblSemenMorph_Click();
        QCOMPARE(qv::SemenMorphologyTitleOption(), qv::AbnormalFormsTitle);
        qv::BoxHook::push(qv::vbNo); // the title clicked on 42 is not kept
        f->txtSampleID->setText("41");
        f->txtSampleID_LostFocus();
        QCOMPARE(f->lblSemenMorph->text(), qv::NormalFormsTitle);
        QCOMPARE(f->txtMorphology->text(), QStringLiteral("4"));
    }

    // Every road to another sample, and Exit, asks about what was typed on
    // the sample on show: Yes stores it there, No drops it; a save its checks
    // refuse keeps the sample on show.
    void noRoadOffASampleLosesWhatWasTyped_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("ward");     // the ward typed, which the save needs
        QTest::addColumn<bool>("stored");   // the name typed, under 41
        QTest::addColumn<QString>("shown"); // the number box afterwards; "" when the screen closed
        QTest::newRow("the up arrow, Yes stores the name") << "up" << qv::vbYes << true << true << "42";
        QTest::newRow("the next-sample arrow, No drops it") << "next" << qv::vbNo << true << false << "41";
        QTest::newRow("another number typed, Yes") << "number" << qv::vbYes << true << true << "45";
        QTest::newRow("a recent sample, Yes without a ward stays") << "recent" << qv::vbYes << false << false << "41";
        QTest::newRow("Exit, Yes without a ward stays") << "exit" << qv::vbYes << false << false << "41";
        QTest::newRow("Exit, Yes stores and closes") << "exit" << qv::vbYes << true << true << "";
    }
    void noRoadOffASampleLosesWhatWasTyped()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(bool, ward);
        QFETCH(bool, stored);
        QFETCH(QString, shown);
        auto f = openSemen("41");
        f->cMRU->addItem(QStringLiteral("44"));
        tst_editsemen::typePatient(*f);
        if (!ward)
            f->cmbWard->setCurrentText(QString());
        f->txtName->setFocus();
        QTest::keyClicks(f->txtName, " Jr");
        QVERIFY(f->cmdSave->isEnabled());
        qv::BoxHook::push(answer);
        bool closed = false;
        if (road == "up") {
            f->UpDown1_up->click();
        } else if (road == "next") {
            f->iRelevant[1]->click();
        } else if (road == "number") {
            f->txtSampleID->setText("45");
            f->txtSampleID_LostFocus();
        } else if (road == "recent") {
            f->cMRU->setCurrentIndex(f->cMRU->count() - 1);
            emit f->cMRU->activated(f->cMRU->count() - 1);
        } else {
            closed = f->unload();
        }
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Semen Details have changed!\nSave?"));
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {41 + tst_editsemen::Offset})
                     .toString(),
                 stored ? QStringLiteral("John Byrne Jr") : QString());
        QCOMPARE(closed, shown.isEmpty());
        if (!closed)
            QCOMPARE(f->txtSampleID->text(), shown);
        if (shown == "41")
            QCOMPARE(f->txtName->text().endsWith("Jr"), !ward); // kept on show while its save was refused
    }

    void saveKeepsValidation()
    {
        validatedSample(43);
        auto f = openSemen("43");
        QVERIFY(f->validated());
        QVERIFY(!f->fraSpecimen->isEnabled());
        f->cmdSaveHold->setEnabled(true);
        f->cmdSaveHold->click();
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", 43 + tst_editsemen::Offset), 1);
        QCOMPARE(scalar("SELECT Valid FROM Demographics WHERE SampleID = ?", 43 + tst_editsemen::Offset), 1);
    }

    void invalidTimeWritesNothing()
    {
        auto f = openSemen("44");
        tst_editsemen::typePatient(*f);
        f->tSampleTime->setText("25:99");
        f->cmdSaveHold->setEnabled(true);
        f->cmdSaveHold->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Invalid Time"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Demographics WHERE SampleID = ?", 44 + tst_editsemen::Offset), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM SemenResults WHERE SampleID = ?", 44 + tst_editsemen::Offset), 0);
    }

    void failedWriteStaysOnTheSample()
    {
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Hospital) VALUES (?, 'John Byrne', 'Ward A', 'Pellbrook')",
                 {45 + tst_editsemen::Offset});
        auto f = openSemen("45");
        f->txtName->setText("Changed Name");
        {
            RefuseWrites refuse("SemenResults", "INSERT");
            f->cmdSave->setEnabled(true);
            f->cmdSave->click();
        }
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("45"));
        QCOMPARE(db::scalar(0, "SELECT PatName FROM Demographics WHERE SampleID = ?", {45 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("John Byrne"));
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("The sample could not be saved."));
    }

    void unvalidation()
    {
        validatedSample(46);
        auto f = openSemen("46");
        QCOMPARE(f->cMRU->findText(QStringLiteral("46")), -1);
        // Another workstation changed the count meanwhile: a wrong password
        // still reloads the sample and puts it on the recent list.
        db::exec(0, "UPDATE SemenResults SET SemenCount = '60' WHERE SampleID = ?", {46 + tst_editsemen::Offset});
        qv::BoxHook::push(QStringLiteral("wrong"));
        f->cmdValidate->click();
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Unvalidate ! Enter Password"}));
        QVERIFY(f->validated());
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", 46 + tst_editsemen::Offset), 1);
        QCOMPARE(f->cmbCount->currentText(), QStringLiteral("60"));
        QVERIFY(f->cMRU->findText(QStringLiteral("46")) >= 0);
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdValidate->click();
        QVERIFY(!f->validated());
        QCOMPARE(scalar("SELECT Valid FROM SemenResults WHERE SampleID = ?", 46 + tst_editsemen::Offset), 0);
        QCOMPARE(scalar("SELECT Valid FROM Demographics WHERE SampleID = ?", 46 + tst_editsemen::Offset), 0);
        // Validation again.
        f->cmdValidate->click();
        QVERIFY(f->validated());
        QCOMPARE(scalar("SELECT Valid FROM Demographics WHERE SampleID = ?", 46 + tst_editsemen::Offset), 1);
    }

    void printQueuesWithoutResults()
    {
        auto f = openSemen("47");
        tst_editsemen::typePatient(*f);
        f->txtSex->clear();
        qv::BoxHook::push(qv::vbYes); // "Do you want to enter sex now?": the print stops
        f->bPrint->click();
        QVERIFY(qv::BoxHook::texts().value(0).startsWith("Sex not entered."));
        QCOMPARE(scalar("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?", 47 + tst_editsemen::Offset), 0);
        f->txtSex->setText("Male");
        f->cmbCount->setCurrentText("45");
        f->bPrint->click();
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("48"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM SemenResults WHERE SampleID = ?", 47 + tst_editsemen::Offset), 0);
        f->txtSampleID->setText("47");
        f->txtSampleID_LostFocus();
        f->bPrint->click();
        const QList<db::Row> rows = db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = ?", {47 + tst_editsemen::Offset});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), QStringLiteral("Z"));
        QCOMPARE(rows[0]["Ward"].toString(), QStringLiteral("Ward A"));
    }

    void foreignHospital()
    {
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward A', 'M', 'Farley')",
                 {49 + tst_editsemen::Offset});
        auto f = openSemen("49");
        QCOMPARE(f->lblChartNumber->text(), QStringLiteral("Farley Chart #"));
        qv::BoxHook::push(qv::vbNo);
        f->cmdSaveHold->setEnabled(true);
        f->cmdSaveHold->click();
        QVERIFY(qv::BoxHook::texts().value(0).startsWith("Confirm this Patient has"));
        QCOMPARE(db::scalar(0, "SELECT Hospital FROM Demographics WHERE SampleID = ?", {49 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("Farley"));
        qv::BoxHook::push(qv::vbYes);
        f->cmdSaveHold->click();
        QCOMPARE(db::scalar(0, "SELECT Hospital FROM Demographics WHERE SampleID = ?", {49 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("Pellbrook"));
    }

    // Leaving the ward box looks the ward up among the in-use wards whatever
    // the hospital box says: the saved hospital is always this site.
    void wardLookUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("this site's ward on another hospital's sample") << "Ward A" << "Ward A";
        QTest::newRow("a ward's code gives its text") << "WA" << "Ward A";
        QTest::newRow("a ward out of use becomes GP") << "Ward Old" << "GP";
        QTest::newRow("an unknown ward becomes GP") << "Ward Z" << "GP";
        QTest::newRow("an empty ward becomes GP") << "" << "GP";
    }
    void wardLookUp()
    {
        QFETCH(QString, typed);
        entrytest::addSources();
        db::exec(0, "INSERT INTO Wards (Code, Text, HospitalCode, InUse) VALUES ('WO', 'Ward Old', 'P', 0)");
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Sex, Hospital) "
                    "VALUES (?, 'John Byrne', 'Ward B', 'M', 'Farley')",
                 {48 + tst_editsemen::Offset});
        auto f = openSemen("48");
        QCOMPARE(f->cmbHospital->currentText(), QStringLiteral("Farley"));
        f->cmbWard->setCurrentText(typed);
        f->cmbWard_LostFocus();
        QTEST(f->cmbWard->currentText(), "shown");
    }

    void orderAndNavigation()
    {
        validatedSample(50);
        validatedSample(53);
        auto f = openSemen("53");
        f->cmdOrderSemen->click();
        QCOMPARE(db::scalar(0, "SELECT Volume FROM SemenResults WHERE SampleID = ?", {53 + tst_editsemen::Offset}).toString(),
                 QStringLiteral("3"));
        f->iRelevant[1]->click(); // the highest: reloaded
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("53"));
        f->iRelevant[0]->click(); // 52 and 51 have no results
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("50"));
        f->txtSampleID->setText("60");
        f->txtSampleID_LostFocus();
        f->cmdOrderSemen->click();
        QVERIFY(qv::LoadSemenResult(60 + tst_editsemen::Offset)->ordered);
    }

    void aspermiaHidesMotility()
    {
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('SemenCount', 'A', 'Aspermatazoa/None Seen', 1)");
        auto f = openSemen("55");
        f->txtMotility[0]->setText("40");
        f->cmbCount->setCurrentIndex(f->cmbCount->findText(qv::AspermiaCount));
        f->cmbCount_Click();
        QVERIFY(!f->fraMotility->isVisibleTo(f.get()));
        QCOMPARE(f->txtMotility[0]->text(), QString());
        f->udMotility_Click(1, true);
        f->cmbConsistency_Key("w");
        QCOMPARE(f->cmbConsistency->currentText(), QStringLiteral("Watery"));
        f->cmbConsistency_Key("x");
        QCOMPARE(f->cmbConsistency->currentText(), QString());
    }

    // The viewer is started with the typed number as its one argument, no shell.
    void documentViewer()
    {
        qv::IniFile ini;
        ini.load(qv::InstallationFile());
        ini.setValue(QStringLiteral("Installation"), QStringLiteral("DocumentViewerPath"), QStringLiteral("/opt/viewer"));
        QVERIFY(ini.save(qv::InstallationFile()));
        QStringList started;
        qv::setProgramStarter([&](const QString& program, const QStringList& args) {
            started << program << args;
            return true;
        });
        auto f = openSemen("41; rm -rf x");
        f->txtSampleID->setText("41");
        f->cmdDartViewer->click();
        QCOMPARE(started, (QStringList{"/opt/viewer", "41"}));
        qv::setProgramStarter({});
        QFile::remove(qv::InstallationFile());
    }

    void feedNameWithDoubledQuote()
    {
        db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Sex, Address0) VALUES ('C77', 'AE9', 'O''''NEILL JOHN', 'M', "
                    "'1 MAIN ST')");
        auto f = openSemen("56");
        f->LoadDemo("C77");
        QCOMPARE(f->txtName->text(), QStringLiteral("O'Neill John"));
        QCOMPARE(db::scalar(0, "SELECT PatName FROM PatientIFs").toString(), QStringLiteral("O''NEILL JOHN"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
    }

    // A number that is one patient's chart and another's casualty number: the
    // user is asked which, and the screen takes that patient.
    void feedNumberOfTwoPatientsAsksWhich()
    {
        db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Sex, Address0) VALUES ('N5', '', 'SMITH ANN', 'F', "
                    "'2 QUAY RD')");
        db::exec(0, "INSERT INTO PatientIFs (Chart, AandE, PatName, Sex, Address0) VALUES ('C9', 'N5', 'BROWN TOM', 'M', "
                    "'3 HILL ST')");
        auto f = openSemen("57");
        QStringList offered;
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& c = static_cast<qv::frmDemogCheck&>(d);
            QVERIFY(c.bSelect[1]->isVisible() && c.bSelect[2]->isVisible());
            offered << c.lName[1]->text() << c.lName[2]->text();
            c.bSelect[2]->click();
        });
        f->LoadDemo("N5");
        QCOMPARE(offered, (QStringList{"SMITH ANN", "BROWN TOM"}));
        QCOMPARE(f->txtName->text(), QStringLiteral("Brown Tom"));
        QCOMPARE(f->txtChart->text(), QStringLiteral("C9"));
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
    }
};

QV_TEST(TestEditSemen)
#include "tst_editsemen.moc"
