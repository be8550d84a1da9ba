// The entry screen's side buttons, offscreen, with stand-in screens of the
// other areas: what each is given, the indicators and reloads afterwards, the
// buttons disabled without their screen, the document viewer and the link's
// resend.
#include "EntryFixture.h"
#include "EntryScreenFixture.h"
#include "ResultFixtures.h"
#include "frame/core/IniFile.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllCoag.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/EditAllChemistry.h"
#include "results/screens/EditAllExt.h"
#include "frame/core/Settings.h"
#include "results/screens/EntrySideScreens.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::EntrySideScreens;
using qv::frmEditAll;

namespace {

void forgetOpeners()
{
    EntrySideScreens::newOrder = {};
    EntrySideScreens::printBarcodeLabel = {};
    EntrySideScreens::phoneLog = {};
    EntrySideScreens::patientNotePad = {};
    EntrySideScreens::copyTo = {};
    EntrySideScreens::printedReports = {};
    EntrySideScreens::audit = {};
    EntrySideScreens::viewBB = {};
    EntrySideScreens::addToTests = {};
    // These openers share one type, so one loop empties them. The list holds pointers because the
    // assignment has to reach the static members and not copies of them.
    for (auto* h : {&EntrySideScreens::fullHaem, &EntrySideScreens::fullBio, &EntrySideScreens::fullCoag,
                    &EntrySideScreens::fullEnd, &EntrySideScreens::fullBga, &EntrySideScreens::fullImm,
                    &EntrySideScreens::fullExt})
        *h = {};
    EntrySideScreens::haemGraphs = {};
}

// The QVERIFY in this helper returns from the helper alone: a failed save is recorded as a test
// failure, but the calling test still runs on to its next line.
void viewerSetting(const QString& path)
{
    // The file is loaded before the one value is set, so that saving it again keeps whatever else
    // it holds.
    qv::IniFile ini;
    ini.load(qv::InstallationFile());
    ini.setValue(QStringLiteral("Installation"), QStringLiteral("DocumentViewerPath"), path);
    QVERIFY(ini.save(qv::InstallationFile()));
}

} // namespace

class TestEntrySideButtons : public QObject {
    Q_OBJECT
private slots:
    // reset() comes first because everything after it builds on a clean start. Tests rely on what
    // is set up here: sample 100 for Side Patient, with NA as its one biochemistry result.
    void init()
    {
        reset();
        addSources();
        forgetOpeners();
        qv::DEPTBIO.setAll(true);
        qv::DEPTEND.setAll(true);
        qv::DEPTCOAG.setAll(true);
        qv::PhoneLog.setAll(true);
        // K gets a definition but no result, so that a test can add a K result or request later
        // and see it appear.
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), {0, 43830, 135, 145, 135, 145});
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), {0, 43830, 3.5, 5.3, 3.5, 5.3});
        // The update has no WHERE and so covers both definitions. It must stay below them, as a
        // definition added later would miss the hospital.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Hospital = 'Pellbrook'"));
        addSample(100, QStringLiteral("Side Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
    }
    void cleanup()
    {
        forgetOpeners();
        qv::setProgramStarter({});
        QFile::remove(qv::InstallationFile());
        qv::DeleteSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"));
    }

    // Without the other areas' screens their buttons cannot be pressed.
    void buttonsWithoutTheirScreen()
    {
        auto f = openOn(100, qv::TabBiochemistry);
        // The object name goes into the failure message, as the loop would otherwise not tell
        // which button was enabled.
        for (QPushButton* b : {f->bOrderTests, f->cmdPhone, f->cmdCopyTo, f->cmdAudit, f->bViewBB,
                               f->cmdPatientNotePad[0], f->cmdPatientNotePad[1], f->cmdViewBioReps})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Empty lambdas are enough: what counts for the button is that an opener is set, not what
        // it does. A second screen is opened because the first one was built while the openers
        // were still empty.
        EntrySideScreens::phoneLog = [](qint64, const QString&, const QString&, const QString&) {};
        EntrySideScreens::printedReports = [](qint64, const QString&) {};
        auto g = openOn(100, qv::TabBiochemistry);
        QVERIFY(g->cmdPhone->isEnabled());
        QVERIFY(g->cmdViewBioReps->isEnabled());
    }

    // The phone log and copy screens turn their indicators at once when they
    // close; a note pad entry shows only at the next load.
    void indicatorsAfterTheirScreens()
    {
        QStringList phoneArgs;
        EntrySideScreens::phoneLog = [&](qint64 n, const QString& caller, const QString& gp, const QString& wardOrGP) {
            phoneArgs << QString::number(n) << caller << gp << wardOrGP;
            db::insert(qvtest::conn(), QStringLiteral("PhoneLog"), {{"SampleID", n}, {"PhonedTo", "Ward A"}});
        };
        QString original;
        EntrySideScreens::copyTo = [&](QWidget* screen, const QString& o, qint64 n) {
            // A failed check in here leaves the lambda and not the test. The insert below it is
            // then skipped.
            QCOMPARE(screen->objectName(), QStringLiteral("frmEditAll"));
            original = o;
            db::insert(qvtest::conn(), QStringLiteral("SendCopyTo"), {{"SampleID", n}, {"Ward", "Ward B"}});
        };
        EntrySideScreens::patientNotePad = [](qint64 n, const QString& caller) {
            QCOMPARE(caller, QStringLiteral("General"));
            db::insert(qvtest::conn(), QStringLiteral("PatientNotePad"),
                       {{"SampleID", n}, {"Comment", "Rang ward"}, {"UserName", "Tester"}});
        };
        auto f = openOn(100, qv::TabBiochemistry);
        QCOMPARE(f->cmdPhone->text(), QStringLiteral("Phone Results"));
        f->cmdPhone->click();
        QCOMPARE(phoneArgs, (QStringList{"100", "General", "Ward A", "Ward"}));
        QCOMPARE(f->cmdPhone->text(), QStringLiteral("Results Phoned"));
        QVERIFY(f->cmdPhone->styleSheet().contains(QStringLiteral("yellow")));

        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("cc"));
        f->cmdCopyTo->click();
        QCOMPARE(original, QStringLiteral("Ward A Dr Who"));
        QCOMPARE(f->cmdCopyTo->text(), QStringLiteral("++ cc ++"));

        f->cmdPatientNotePad[0]->click();
        // The note is already in the table at this point and the flag is still down. It is the
        // LoadAllDetails() below that raises it.
        QVERIFY(!f->cmdPatientNotePad[0]->property("hasNotes").toBool());
        f->txtSampleID->setText(QStringLiteral("100"));
        f->LoadAllDetails();
        QVERIFY(f->cmdPatientNotePad[0]->property("hasNotes").toBool());
    }

    // The audit trail of the tab's results table; the tab reads its results
    // again afterwards. The haematology tab has none.
    void auditReloadsTheTab()
    {
        QStringList asked;
        EntrySideScreens::audit = [&](const QString& table, qint64 n) {
            asked << table + "/" + QString::number(n);
            fx::result(QStringLiteral("BioResults"), 100, "K", "4.0");
        };
        // The audit row goes in before the screen opens, so that the first load already finds a
        // trail for this sample.
        db::insert(qvtest::conn(), QStringLiteral("BioResultsAudit"), {{"SampleID", 100}, {"Code", "NA"}});
        auto f = openOn(100, qv::TabBiochemistry);
        QVERIFY(f->cmdAudit->isVisibleTo(f.get()));
        auto& bio = dynamic_cast<qv::EditAllBio&>(*f->departmentTab(qv::TabBiochemistry));
        // The count is taken from the grid and not written as a number, since rows() takes in more
        // than the result rows, such as fixed rows.
        const int before = bio.gBio->rows();
        f->cmdAudit->click();
        QCOMPARE(asked, QStringList{"BioResults/100"});
        QCOMPARE(bio.gBio->rows(), before + 1);
        f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        QVERIFY(!f->cmdAudit->isVisibleTo(f.get()));
        // The handler is called directly, so that the check covers the handler itself and not just
        // the hidden button. The list still holds the one entry from biochemistry.
        f->cmdAudit_Click();
        QCOMPARE(asked.size(), 1);
    }

    // The audit trail only reads: the tab shows the stored results again, and
    // what was typed on it and not yet saved stays on show, still to be saved.
    void auditKeepsWhatIsTyped_data()
    {
        // QFETCH and the rows must use exactly the column's type, hence the casts to int below.
        QTest::addColumn<int>("tab");
        QTest::newRow("biochemistry: a condition ticked and a test typed") << int(qv::TabBiochemistry);
        QTest::newRow("coagulation: a result typed over the stored one") << int(qv::TabCoagulation);
    }
    void auditKeepsWhatIsTyped()
    {
        QFETCH(int, tab);
        const bool bioTab = tab == qv::TabBiochemistry;
        EntrySideScreens::audit = [&](const QString&, qint64) {};
        // The ages run from 0 to 43830 days, which is 120 years of 365.25 days, so the definition
        // fits the patient at any likely age. The 14.2 typed later is above MaleHigh (14) but well
        // inside the plausible range of 0 to 100.
        db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                   {{"Code", "2"}, {"TestName", "PT"}, {"Units", "secs"}, {"DP", 1}, {"InUse", 1}, {"AgeFromDays", 0},
                    {"AgeToDays", 43830}, {"MaleLow", 10}, {"MaleHigh", 14}, {"FemaleLow", 10}, {"FemaleHigh", 14},
                    {"PlausibleLow", 0}, {"PlausibleHigh", 100}, {"PrintPriority", 2}});
        // The stored 12.5 differs from the 14.2 typed later, so the last check can tell a kept
        // entry from one overwritten by the reload.
        db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                   {{"SampleID", 100}, {"Code", "2"}, {"Result", "12.5"}, {"Units", "secs"}, {"Valid", 0},
                    {"Printed", 0}, {"RunDate", QDate(2024, 3, 5)}, {"RunTime", QDateTime(QDate(2024, 3, 5), QTime(9, 0))}});
        db::insert(qvtest::conn(), bioTab ? QStringLiteral("BioResultsAudit") : QStringLiteral("CoagResultsAudit"),
                   {{"SampleID", 100}, {"Code", bioTab ? "NA" : "2"}});
        auto f = openOn(100, tab);
        QVERIFY(f->cmdAudit->isVisibleTo(f.get()));
        // The search starts below the fixed rows and leaves -1 if PT is not listed. The check for
        // a row above 0 stops the test before a click on a row that is not there.
        int coagRow = -1;
        if (bioTab) {
            auto& bio = dynamic_cast<qv::EditAllBio&>(*f->departmentTab(qv::TabBiochemistry));
            // A ticked condition, a test name and a new value are three separate unsaved entries.
            // Each is looked at again after the audit, as a reload could drop one and keep the
            // others.
            bio.conditionBoxes[0]->setChecked(true);
            bio.cAdd->setEditText(QStringLiteral("Ks"));
            bio.tnewvalue->setText(QStringLiteral("4.4"));
        } else {
            auto& coag = dynamic_cast<qv::EditAllCoag&>(*f->departmentTab(qv::TabCoagulation));
            for (int r = coag.grdCoag->fixedRows(); r < coag.grdCoag->rows(); ++r)
                if (coag.grdCoag->textMatrix(r, 0) == QLatin1String("PT"))
                    coagRow = r;
            QVERIFY(coagRow > 0);
            // The new result is queued before the click because the click asks for it in a box and
            // takes the waiting answer.
            qv::BoxHook::push(QStringLiteral("14.2"));
            coag.grdCoag_Click(coagRow, 1);
        }
        qv::EditAllTab* t = f->departmentTab(tab);
        // Without this check the one after the audit would prove little: there has to be something
        // unsaved before the press.
        QVERIFY(!t->pendingSaves().isEmpty());

        f->cmdAudit->click();
        QCOMPARE(t->pendingSaves().size() > 0, true);
        if (bioTab) {
            auto& bio = dynamic_cast<qv::EditAllBio&>(*t);
            QVERIFY(bio.conditionBoxes[0]->isChecked());
            QCOMPARE(bio.cAdd->currentText(), QStringLiteral("Ks"));
            QCOMPARE(bio.tnewvalue->text(), QStringLiteral("4.4"));
        } else {
            auto& coag = dynamic_cast<qv::EditAllCoag&>(*t);
            QCOMPARE(coag.grdCoag->textMatrix(coagRow, 1), QStringLiteral("14.2"));
        }
        // Leaving the sample still asks about it.
        qv::BoxHook::reset();
        // The reset above empties the recorded texts, so that what is found below was asked on
        // leaving the sample. Cancel means stay: 101 is in the number box, yet sample 100 remains
        // the one shown.
        qv::BoxHook::push(qv::vbCancel);
        f->txtSampleID->setText(QStringLiteral("101"));
        // Setting the text does not take the new number. The test calls the lost focus handler
        // itself, so it does not depend on real focus changes offscreen.
        f->txtSampleID_LostFocus();
        QVERIFY(!qv::BoxHook::texts().isEmpty());
        QCOMPARE(f->shownSample(), 100);
    }

    // On the demographics tab the button shows once the sample's details were
    // changed, and opens their audit view.
    void auditOfTheDemographics()
    {
        QStringList asked;
        EntrySideScreens::audit = [&](const QString& table, qint64 n) { asked << table + "/" + QString::number(n); };
        auto f = openOn(100, qv::TabDemographics);
        QVERIFY(!f->cmdAudit->isVisibleTo(f.get()));
        // The row is added while the screen is open, so it is the following LoadAllDetails() that
        // has to find it and show the button. The opener is then given "Demographics", the name
        // without the Audit ending.
        db::insert(qvtest::conn(), QStringLiteral("DemographicsAudit"), {{"SampleID", 100}, {"PatName", "Side Patient"}});
        f->LoadAllDetails();
        QVERIFY(f->cmdAudit->isVisibleTo(f.get()));
        f->cmdAudit->click();
        QCOMPARE(asked, QStringList{"Demographics/100"});
    }

    // The barcode label: the tab's department by its name (whatever arrows its
    // caption shows, so the same label printer serves it with or without
    // results), the sample's time, the age without its unit, the sex letter
    // and the birth date as yyyyMMdd.
    void barcodeLabel()
    {
        // An optional tells a label that was not printed from one printed with blank fields.
        std::optional<qv::BarcodeLabelFields> label;
        EntrySideScreens::printBarcodeLabel = [&](const qv::BarcodeLabelFields& l) { label = l; };
        // The age is stored as '45Yr' and has to come out as 45; the birth date 9 March 1979 has
        // to come out as 19790309.
        db::exec(0, QStringLiteral("UPDATE Demographics SET Age = '45Yr', DoB = ? WHERE SampleID = 100"),
                 {QDateTime(QDate(1979, 3, 9), QTime(0, 0))});
        auto f = openOn(100, qv::TabBiochemistry);
        // Index 1 of this pair prints the label; index 0 opens the note pad.
        QVERIFY(f->cmdPatientNotePad[1]->isVisibleTo(f.get()));
        f->cmdPatientNotePad[1]->click();
        QVERIFY(label);
        QCOMPARE(f->ssTabAll->tabText(qv::TabBiochemistry), QStringLiteral(">>Biochemistry<<"));
        QCOMPARE(label->lblDepartment, QStringLiteral("Biochemistry"));
        QCOMPARE(label->lblSampleID, QStringLiteral("100"));
        QCOMPARE(label->lblPatName, QStringLiteral("Side Patient"));
        // Just the time at the end is compared; the form of the date before it is left open.
        QVERIFY(label->lblSampledate.endsWith(QStringLiteral(" 08:30:00")));
        QCOMPARE(label->lblAgeSexDoB, QStringLiteral("A/S/DOB: 45 M 19790309"));
        // A number typed over the sample and not yet taken: the label is the
        // one of the sample on show, whose name and dates it carries.
        label.reset();
        // setText() alone leaves the typed number untaken, so 200 stands in the box while sample
        // 100 is still shown.
        f->txtSampleID->setText(QStringLiteral("200"));
        f->cmdPatientNotePad[1]->click();
        QVERIFY(label);
        QCOMPARE(label->lblSampleID, QStringLiteral("100"));
        // The number is put back so that the empty name is the one thing left that can hold back
        // the next label.
        f->txtSampleID->setText(QStringLiteral("100"));
        // No name: no label.
        label.reset();
        f->txtName->clear();
        f->cmdPatientNotePad[1]->click();
        QVERIFY(!label);
        f->ssTabAll->setCurrentIndex(qv::TabExternals);
        QVERIFY(!f->cmdPatientNotePad[1]->isVisibleTo(f.get()));
    }

    // A screen opened for the sample (electrophoresis order and comments,
    // referred tests ordered from the status bar) is for the sample on show,
    // never for a number typed over it and not yet taken; that number stays
    // in the box. With no sample on show nothing opens.
    void aSideScreenOpensForTheSampleShown_data()
    {
        // A door is the object name of a button, or "referred", which is opened through the
        // externals tab's OrderExternalTests().
        QTest::addColumn<QString>("door");
        QTest::addColumn<bool>("sampleShown");
        QTest::newRow("electrophoresis order: the sample on show") << "cmdOrderPhoresis" << true;
        QTest::newRow("electrophoresis comments: the sample on show") << "cmdPhoresisComments" << true;
        QTest::newRow("referred tests from the status bar: the sample on show") << "referred" << true;
        QTest::newRow("electrophoresis order: none on show, a number typed") << "cmdOrderPhoresis" << false;
        QTest::newRow("referred tests: none on show, a number typed") << "referred" << false;
    }
    void aSideScreenOpensForTheSampleShown()
    {
        QFETCH(QString, door);
        QFETCH(bool, sampleShown);
        QStringList seen;
        // The electrophoresis openers are handed the whole entry screen and read the number box
        // themselves. For them to see 100 while 200 is typed, the box has to hold the shown sample
        // during the call and get the typed number back afterwards. The referred tests order
        // carries its sample number in a field of its own.
        qv::ChemistrySideScreens::orderPhoresis = [&](frmEditAll& e) { seen << e.txtSampleID->text(); };
        qv::ChemistrySideScreens::phoresisComments = [&](frmEditAll& e) { seen << e.txtSampleID->text(); };
        EntrySideScreens::addToTests = [&](const qv::ReferredTestOrder& o) { seen << o.SampleID; };
        // These two openers belong to ChemistrySideScreens, which forgetOpeners() does not touch.
        // The guard empties them on every way out, including the return of a failed check.
        const auto forget = qScopeGuard([] {
            qv::ChemistrySideScreens::orderPhoresis = {};
            qv::ChemistrySideScreens::phoresisComments = {};
        });
        // The last used sample is cleared before the screen is opened, so that openScreen() comes
        // up with no sample on show.
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), QString());
        auto f = sampleShown ? openOn(100, qv::TabBiochemistry) : openScreen();
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        f->txtSampleID->setText(QStringLiteral("200"));
        if (door == QLatin1String("referred")) {
            dynamic_cast<qv::EditAllExt&>(*f->departmentTab(qv::TabExternals)).OrderExternalTests();
        } else {
            auto* b = f->findChild<QPushButton*>(door);
            QVERIFY2(b, qPrintable(door));
            b->click();
        }
        // The whole list is compared, so a screen opened twice fails as well as one opened for
        // 200.
        QCOMPARE(seen, sampleShown ? QStringList{QStringLiteral("100")} : QStringList());
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("200"));
    }

    // Order Tests: unsaved demographics are asked about; a save refused by its
    // checks opens nothing and keeps what was typed; afterwards the tabs show
    // the new requests.
    void orderTests()
    {
        int opened = 0;
        EntrySideScreens::newOrder = [&](qint64 n) {
            ++opened;
            db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", n}, {"Code", "K"}, {"SampleType", "S"}});
        };
        auto f = openOn(100, qv::TabBiochemistry);
        auto& bio = dynamic_cast<qv::EditAllBio&>(*f->departmentTab(qv::TabBiochemistry));
        f->txtName->setText(QStringLiteral("Side Patient Amended"));
        // The empty ward is what makes the save fail its checks in the first press.
        f->cmbWard->setEditText(QString());
        // The change is marked by hand because setText() does not emit textEdited, as real typing
        // does.
        f->markDemographicsChanged();
        // One answer is queued though two boxes come up: Yes goes to the question about saving,
        // and the ward message after it is just shown.
        qv::BoxHook::push(qv::vbYes);
        f->bOrderTests->click();
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Save Demographics!", "Must have Ward entry."}));
        QCOMPARE(opened, 0);
        QCOMPARE(f->txtName->text(), QStringLiteral("Side Patient Amended"));

        qv::BoxHook::reset();
        // No goes on to the order without saving. The name must therefore survive the reload as an
        // unsaved change.
        qv::BoxHook::push(qv::vbNo);
        f->bOrderTests->click();
        QCOMPARE(opened, 1);
        // Row 1 is filled only if the requests were read again after the opener returned, since
        // the K request did not exist before the press.
        QCOMPARE(bio.grdOutstanding->textMatrix(1, 0).trimmed().isEmpty(), false);
        // The details are read again under what was typed: the unsaved name
        // stays on show, still to be saved.
        QCOMPARE(f->txtName->text(), QStringLiteral("Side Patient Amended"));
        QVERIFY(f->demographicsChanged());
        QVERIFY(f->cmdSaveDemographics->isEnabled());
    }

    // The History button shows by the tab's flag; it hands the tab's history
    // screen the patient, with the A and E number on biochemistry only.
    void historyButton()
    {
        // An earlier sample under the same name, with a result of its own, gives the patient a
        // biochemistry history.
        addSample(90, QStringLiteral("Side Patient"));
        fx::result(QStringLiteral("BioResults"), 90, "NA", "139");
        auto f = openOn(100, qv::TabBiochemistry);
        QVERIFY(f->bHistory->isVisibleTo(f.get()));
        // Being visible and being enabled are separate here: the button shows for the patient's
        // history, but stays disabled while fullBio has no opener.
        QVERIFY(!f->bHistory->isEnabled());

        std::optional<qv::HistoryPatient> given;
        EntrySideScreens::fullBio = [&](const qv::HistoryPatient& h) { given = h; };
        auto g = openOn(100, qv::TabBiochemistry);
        g->txtAandE->setText(QStringLiteral("AE1"));
        QVERIFY(g->bHistory->isEnabled());
        g->bHistory->click();
        QVERIFY(given);
        QCOMPARE(given->lblName, QStringLiteral("Side Patient"));
        QCOMPARE(given->lblDoB, QStringLiteral("01/05/1970"));
        QCOMPARE(given->lblAandE, QStringLiteral("AE1"));
        QCOMPARE(given->lblSex, QStringLiteral("Male"));
        QCOMPARE(given->Tn, QString());
        // historyPatient() is asked directly, so coagulation and immunology need no opener.
        // Coagulation leaves the A and E number and the sex blank and sets Tn to "0", where
        // biochemistry left Tn blank; immunology does carry the sex.
        const qv::HistoryPatient coag = g->historyPatient(qv::TabCoagulation);
        QCOMPARE(coag.lblAandE, QString());
        QCOMPARE(coag.lblSex, QString());
        QCOMPARE(coag.Tn, QStringLiteral("0"));
        QCOMPARE(g->historyPatient(qv::TabImmunology).lblSex, QStringLiteral("Male"));
    }

    // Resend Results shows on the biochemistry tab for a message waiting in
    // state 4, not on the coagulation or endocrinology tab; pressing it hands
    // back the biochemistry messages only and hides it.
    void linkResend()
    {
        // The state 4 row is the one that makes the button show. The state 2 row and the
        // endocrinology row are there to see how far the press reaches.
        for (const auto& [dept, state] : {std::pair{"Biochemistry", 4}, std::pair{"Biochemistry", 2},
                                          std::pair{"Endocrinology", 1}})
            db::insert(qvtest::conn(), QStringLiteral("CorvexCommunication"),
                       {{"SampleID", "100"}, {"Department", dept}, {"MessageState", state}});
        auto f = openOn(100, qv::TabBiochemistry);
        QVERIFY(f->cmdResend->isVisibleTo(f.get()));
        for (int tab : {qv::TabCoagulation, qv::TabEndocrinology}) {
            f->ssTabAll->setCurrentIndex(tab);
            QVERIFY(!f->cmdResend->isVisibleTo(f.get()));
        }
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        f->cmdResend->click();
        QVERIFY(!f->cmdResend->isVisibleTo(f.get()));
        // Both biochemistry messages end in state 3, the one that was in state 2 included, so the
        // press goes by sample and department and not by state 4. The endocrinology message keeps
        // its state 1.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CorvexCommunication WHERE MessageState = 3 AND "
                                          "Status = 'Request Received' AND Department = 'Biochemistry'")),
                 2);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CorvexCommunication WHERE MessageState = 1")), 1);
    }

    // The document viewer is started with the sample number as its one
    // argument; a viewer that is not there is said so.
    void documentViewer()
    {
        QStringList started;
        qv::setProgramStarter([&](const QString& program, const QStringList& args) {
            started << program << args;
            return true;
        });
        viewerSetting(qvtest::tempDir() + QStringLiteral("/no-such-viewer"));
        auto f = openOn(100, qv::TabBiochemistry);
        f->cmdDartViewer->click();
        // The message is compared word for word, so a change to its wording has to be made here as
        // well. That nothing was started shows the path is checked before the starter is called.
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{"Dart client not installed on this machine. Please contact you system administrator"});
        QVERIFY(started.isEmpty());

        const QString viewer = qvtest::tempDir() + QStringLiteral("/viewer");
        QFile file(viewer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        viewerSetting(viewer);
        // The same screen is used after the setting changed, so the path has to be read at the
        // press and not kept from when the screen was opened.
        f->cmdDartViewer->click();
        QCOMPARE(started, (QStringList{viewer, "100"}));
    }

    // With no sample on show (the number box empty) a button for the sample
    // on show does nothing: no screen of this or another area opens, nothing
    // is started, and nothing is stored under a sample number 0.
    void noSampleShownOpensNothing_data()
    {
        QTest::addColumn<QString>("door");
        QTest::addColumn<int>("tab");
        const int bio = qv::TabBiochemistry;
        const int haem = qv::TabHaematology;
        QTest::newRow("phone log: nothing logged under sample 0") << "cmdPhone" << bio;
        QTest::newRow("note pad: no note under sample 0") << "cmdPatientNotePad(0)" << bio;
        QTest::newRow("copy to: no recipient under sample 0") << "cmdCopyTo" << bio;
        QTest::newRow("order tests: no order for sample 0") << "bOrderTests" << bio;
        QTest::newRow("printed reports of sample 0 are not looked for") << "cmdViewBioReps" << bio;
        QTest::newRow("audit trail of a results table") << "cmdAudit" << bio;
        QTest::newRow("audit trail of the demographics") << "cmdAudit" << int(qv::TabDemographics);
        QTest::newRow("document viewer is not started for sample 0") << "cmdDartViewer" << bio;
        QTest::newRow("link resend changes no message of sample 0") << "cmdResend" << bio;
        QTest::newRow("film count: no differential under sample 0") << "bFilm" << haem;
        QTest::newRow("haematology graphs") << "bHaemGraphs" << haem;
        QTest::newRow("haematology analyser errors") << "lHaemErrors" << haem;
        QTest::newRow("haematology repeats") << "bViewHaemRepeat" << haem;
    }
    void noSampleShownOpensNothing()
    {
        QFETCH(QString, door);
        QFETCH(int, tab);
        // init() does not switch haematology on, and several rows press buttons of that tab.
        qv::DEPTHAEM.setAll(true);
        QStringList opened;
        const auto store = [](const char* table, qint64 n, db::Values more) {
            more.prepend({QStringLiteral("SampleID"), n});
            db::insert(qvtest::conn(), QLatin1String(table), more);
        };
        EntrySideScreens::phoneLog = [&](qint64 n, const QString&, const QString&, const QString&) {
            opened << "phone log";
            store("PhoneLog", n, {{"PhonedTo", "Ward A"}});
        };
        EntrySideScreens::patientNotePad = [&](qint64 n, const QString&) {
            opened << "note pad";
            store("PatientNotePad", n, {{"Comment", "Rang ward"}, {"UserName", "Tester"}});
        };
        EntrySideScreens::copyTo = [&](QWidget*, const QString&, qint64 n) {
            opened << "copy to";
            store("SendCopyTo", n, {{"Ward", "Ward B"}});
        };
        EntrySideScreens::newOrder = [&](qint64) { opened << "order"; };
        EntrySideScreens::printedReports = [&](qint64, const QString&) { opened << "reports"; };
        EntrySideScreens::audit = [&](const QString&, qint64) { opened << "audit"; };
        EntrySideScreens::haemGraphs = [&](const QString&) { opened << "graphs"; };
        qv::setProgramStarter([&](const QString&, const QStringList&) {
            opened << "viewer";
            return true;
        });
        // The viewer file is made to exist, so that a missing viewer cannot be the reason why
        // nothing starts.
        const QString viewer = qvtest::tempDir() + QStringLiteral("/viewer");
        QFile file(viewer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        viewerSetting(viewer);
        // A waiting message is stored under sample 0 on purpose. A resend that took the empty box
        // for sample 0 would move it out of state 4, and the last count would drop from 1 to 0.
        db::insert(qvtest::conn(), QStringLiteral("CorvexCommunication"),
                   {{"SampleID", "0"}, {"Department", "Biochemistry"}, {"MessageState", 4}});
        qv::SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), QString());

        auto f = openScreen();
        f->ssTabAll->setCurrentIndex(tab);
        QVERIFY(f->txtSampleID->text().isEmpty());
        // An empty box reads as number 0, which is why a handler that does not check first could
        // store rows under sample 0.
        QCOMPARE(f->sampleID(), qint64(0));
        // Recording is switched on and cleared after the screen has opened, so that a box shown
        // during opening is not counted against the button.
        qv::BoxHook::setRecording(true);
        qv::BoxHook::reset();
        auto& h = dynamic_cast<qv::EditAllHaem&>(*f->departmentTab(qv::TabHaematology));
        // Two doors are not looked up by name as push buttons: the analyser errors go through
        // their click handler, and the note pad through its index in the array.
        if (door == QLatin1String("lHaemErrors"))
            h.lHaemErrors_Click();
        else if (door == QLatin1String("cmdPatientNotePad(0)"))
            f->cmdPatientNotePad[0]->click();
        else {
            auto* b = f->findChild<QPushButton*>(door);
            QVERIFY2(b, qPrintable(door));
            // click() does nothing on a disabled button, so a button disabled for want of a sample
            // passes just as one whose handler returns early.
            b->click();
        }
        QCOMPARE(opened, QStringList());
        QCOMPARE(qv::BoxHook::shown().size(), 0);
        for (const char* table : {"PhoneLog", "PatientNotePad", "SendCopyTo"})
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Differentials")), 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CorvexCommunication WHERE MessageState = 4")), 1);
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QV_TEST(TestEntrySideButtons)
#include "tst_entrysidebuttons.moc"
