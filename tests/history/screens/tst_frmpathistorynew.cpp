// The patient search screen as staff use it: searching, clicking rows and
// department cells, correcting a chart number, copying into an entry screen.
#include "HistoryFixture.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/PatientLookup.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/Pickers.h"
#include "history/SearchDoors.h"
#include "history/screens/frmPatHistoryNew.h"
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace historytest;
using qv::frmPatHistoryNew;

namespace tst_frmpathistorynew {

// An entry screen that the search copies into.
class FakeEntry : public QWidget, public qv::PatientLookupScreen {
public:
    FakeEntry()
    {
        // An editable combo box takes any text. A fixed one would ignore a copied ward or doctor
        // that is not in its list, and these lists are empty.
        for (QComboBox* c : {&ward, &gp, &clinician})
            c->setEditable(true);
        // The run date is fixed so that the copied age does not depend on the day the tests run:
        // someone born on 01/05/1970 is still 53 on 01/03/2024.
        runDate.setDate(QDate(2024, 3, 1));
    }
    // The pointers lead to this object's own members, so a FakeEntry must outlive the search that
    // copies into it.
    qv::PatientControls patientControls() override
    {
        qv::PatientControls c;
        c.txtAandE = &aandE;
        c.txtChart = &chart;
        c.txtName = &name;
        c.txtDoB = &dob;
        c.txtAge = &age;
        c.txtSex = &sex;
        c.taddress[0] = &addr0;
        c.taddress[1] = &addr1;
        c.cmbWard = &ward;
        c.cmbGP = &gp;
        c.cmbClinician = &clinician;
        c.dtRunDate = &runDate;
        return c;
    }
    void patientDetailsCopied() override { copied = true; }

    QLineEdit aandE, chart, name, dob, age, sex, addr0, addr1;
    QComboBox ward, gp, clinician;
    QDateEdit runDate;
    bool copied = false;
};

frmPatHistoryNew& screen()
{
    return openScreen<frmPatHistoryNew>();
}

// Sets the whole text at once and clicks Search. The results are in the grid when the call
// returns, so tests read cells straight afterwards.
void searchName(frmPatHistoryNew& f, const QString& name)
{
    f.txtName->setText(name);
    f.bsearch->click();
}

// Boxes and dialogs open inside the click that causes them, so their answers are queued in BoxHook
// before that click, in the order the boxes will appear. Grid row 0 is the heading and results
// start at row 1.
class TestFrmPatHistoryNew : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        // The doors are static and departmentCells fills them with lambdas that refer to its local
        // variables. Clearing them here keeps one test's doors from being called in the next.
        qv::history::SearchDoors::viewResults = nullptr;
        qv::history::SearchDoors::microReport = nullptr;
    }
    void cleanup()
    {
        // The tests that go through SearchFromEntry end with the screen already closed, so there
        // may be nothing to unload.
        if (qv::Screen::isLoaded<frmPatHistoryNew>())
            qv::Screen::instance<frmPatHistoryNew>().unload();
    }

    void blankSearchAndBadDates()
    {
        auto& f = screen();
        searchName(f, QStringLiteral("   "));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("No criteria entered!"));
        // Option 2 searches by date of birth. Choosing it switches to exact matching and disables
        // Soundex, which has no meaning for a date.
        f.oFor[2]->click();
        QVERIFY(f.optExact->isChecked());
        QVERIFY(!f.chkSoundex->isEnabled());
        // The text has the shape of a date but February has no 31st day, so it must be refused
        // with a message.
        searchName(f, QStringLiteral("31/02/2001"));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Please provide valid date of birth"));
        addSample({.id = 9, .name = QStringLiteral("A B"), .dob = QDate(2003, 2, 1)});
        // Six digits are read as day, month and two-digit year: 010203 becomes 01/02/2003, is
        // written back into the box in that form, and finds sample 9.
        searchName(f, QStringLiteral("010203"));
        QCOMPARE(f.txtName->text(), QStringLiteral("01/02/2003"));
        QCOMPARE(f.g->textMatrix(1, 13), QStringLiteral("9"));
        f.oFor[0]->click();
        // Back on the name option, a lone SQL wildcard would match every name, so it is refused
        // instead of searched for.
        searchName(f, QStringLiteral("%"));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Invalid Search Criteria!"));
    }

    // A NUL (or another control character) pasted with the name is dropped in
    // the box, so the look-up finds the name; the server used to refuse the
    // statement and name the site as failed.
    void aNulPastedWithTheNameSearchesForTheName_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("a NUL after the name") << QStringLiteral("NOLAN") + QChar(0);
        QTest::newRow("a NUL inside the name") << QStringLiteral("NO") + QChar(0) + QStringLiteral("LAN");
        QTest::newRow("a tab and a bell") << QStringLiteral("\tNOLAN\a");
    }
    void aNulPastedWithTheNameSearchesForTheName()
    {
        QFETCH(QString, pasted);
        addSample({.id = 5, .name = QStringLiteral("NOLAN RAY")});
        auto& f = screen();
        // The text goes in through the clipboard and Ctrl+V because the path under test is a
        // user's paste, with the box's own handling of it.
        QApplication::clipboard()->setText(pasted);
        f.txtName->setFocus();
        QTest::keyClick(f.txtName, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.txtName->text(), QStringLiteral("NOLAN"));
        f.bsearch->click();
        // The stored name is in capitals and is shown as "Nolan Ray". Finding it proves that the
        // cleaned text was searched for, and the empty ErrorLog below proves that no statement
        // failed on the way.
        QCOMPARE(f.g->textMatrix(1, 16), QStringLiteral("Nolan Ray"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void oneRowSelectedAndNothingFound()
    {
        auto& f = screen();
        // The sample is added after the screen has opened, which works because the search reads
        // the database when Search is clicked.
        addSample({.id = 5, .name = QStringLiteral("NOLAN RAY")});
        searchName(f, QStringLiteral("nolan"));
        QCOMPARE(f.g->rows(), 2);
        QCOMPARE(f.g->row(), 1);
        // A single match is selected without a click: row 1, with the current cell in column 11.
        QCOMPARE(f.g->col(), 11);
        QCOMPARE(f.g->textMatrix(1, 16), QStringLiteral("Nolan Ray"));
        QVERIFY(f.lNoPrevious->isHidden());
        QVERIFY(!f.NoPreviousDetails);
        // The flag and the label must change together: both were clear after the match and both
        // are set once a search finds nobody.
        searchName(f, QStringLiteral("nobody"));
        QVERIFY(f.NoPreviousDetails);
        QVERIFY(!f.lNoPrevious->isHidden());
    }

    // A name an outside program stored with a tab in it stays in its own
    // cell: the date of birth, sex and ward beside it keep their columns.
    void aTabInAStoredNameStaysInItsCell()
    {
        addSample({.id = 5, .name = QStringLiteral("NOLAN\tRAY"), .dob = QDate(2003, 2, 1), .ward = QStringLiteral("Ward B")});
        auto& f = screen();
        searchName(f, QStringLiteral("nolan"));
        QCOMPARE(f.g->rows(), 2);
        // The tab must still be inside the name's cell. Were it taken as a column break, the date
        // of birth, sex and ward checked below would each move one column to the right.
        QVERIFY(f.g->textMatrix(1, 16).contains(QLatin1Char('\t')));
        QCOMPARE(f.g->textMatrix(1, 17), QStringLiteral("01/02/2003"));
        QCOMPARE(f.g->textMatrix(1, 19), QStringLiteral("M"));
        QCOMPARE(f.g->textMatrix(1, 22), QStringLiteral("Ward B"));
    }

    // The records' arrows step from the number typed in the box.
    void recordArrowsStepFromTheNumberTyped()
    {
        auto& f = screen();
        // The existing number is selected so that the typed 50 replaces it. One step up then gives
        // 60, a step of 10 counted from the typed text rather than from the value the arrows held
        // before.
        f.txtRecords->selectAll();
        QTest::keyClicks(f.txtRecords, QStringLiteral("50"));
        f.udRecords->stepBy(1);
        QCOMPARE(f.txtRecords->text(), QStringLiteral("60"));
    }

    void asYouTypeAndRecordsReset()
    {
        auto& f = screen();
        addSample({.id = 5, .name = QStringLiteral("NOLAN RAY")});
        // With this box ticked the search runs while typing, without the Search button. Three
        // letters leave the sample number cell blank and the fourth starts the search.
        f.chkType->setChecked(true);
        f.txtName->setFocus();
        QTest::keyClicks(f.txtName, QStringLiteral("nol"));
        QCOMPARE(f.g->textMatrix(1, 13), QString());
        QTest::keyClicks(f.txtName, QStringLiteral("a"));
        QCOMPARE(f.g->textMatrix(1, 13), QStringLiteral("5"));

        // The handler is called directly in place of a real mouse release. The value 9999 stays in
        // the box until then, and the release sets it back to 20.
        f.udRecords->setValue(9999);
        QCOMPARE(f.txtRecords->text(), QStringLiteral("9999"));
        f.udRecords_MouseUp();
        QCOMPARE(f.txtRecords->text(), QStringLiteral("20"));
    }

    void nameAndDateOfBirthDialog()
    {
        auto& f = screen();
        // The action is queued first because the dialog opens inside the click on option 3 and is
        // answered there. Cancelling must return the choice to option 0 and keep the date box
        // hidden.
        qv::BoxHook::pushAction([](QDialog& d) { static_cast<qv::frmGetDoB&>(d).cmdCancel->click(); });
        f.oFor[3]->click();
        QVERIFY(f.oFor[0]->isChecked());
        QVERIFY(f.txtDoB->isHidden());

        // Here the dialog is accepted with a date and the fuzzy option, so option 3 stays chosen,
        // the date is shown on the screen and the search window becomes 1 year.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& dob = static_cast<qv::frmGetDoB&>(d);
            dob.txtDoB->setText(QStringLiteral("01/05/1970"));
            dob.optFuzzy->click();
            dob.cmdOK->click();
        });
        f.oFor[3]->click();
        QVERIFY(f.oFor[3]->isChecked());
        QCOMPARE(f.txtDoB->text(), QStringLiteral("01/05/1970"));
        QVERIFY(!f.txtDoB->isHidden());
        QCOMPARE(f.dobWindowYears(), 1);
    }

    // Marked department cells open their door; unmarked ones only disable Copy.
    void departmentCells()
    {
        // Microbiology samples are stored with this offset added to their number: 500123 is shown
        // as 123 in column 13, as checked further down.
        qv::MICROOFFSET.setAll(500000);
        qv::DEPTMICRO.setAll(true);
        // The other hospital shows up as a letter before the chart in the grid, "E777", while the
        // door must receive the plain chart "777".
        addSample({.id = 7, .name = QStringLiteral("QUINN AL"), .chart = QStringLiteral("777"),
                   .hospital = QStringLiteral("Elsewhere")});
        // Dated 2023, this sample is listed on row 2, below sample 7.
        addSample({.id = 500123, .name = QStringLiteral("QUINN AL"), .sampleDate = QDate(2023, 1, 1)});
        addComment(7, QStringLiteral("Haematology"));
        QString opened, chart, site;
        qv::history::SearchDoors::viewResults = [&](const QString& run, const qv::history::SearchPatient& p,
                                                    const QString& siteName) {
            opened = run;
            chart = p.chart;
            site = siteName;
        };
        int micro = 0;
        qv::history::SearchDoors::microReport = [&](const qv::history::SearchPatient&) { ++micro; };

        auto& f = screen();
        f.FromEdit = true;
        searchName(f, QStringLiteral("quinn"));
        QCOMPARE(f.g->textMatrix(1, 15), QStringLiteral("E777"));
        // Copy is enabled first by a click on this cell, so that the next click can be seen to
        // disable it.
        f.g->clickCell(1, 12);
        QVERIFY(f.bcopy->isEnabled());
        f.g->clickCell(1, 0); // nothing of biochemistry
        QVERIFY(!f.bcopy->isEnabled());
        QVERIFY(opened.isEmpty());
        f.g->clickCell(1, 1); // a haematology comment only
        QCOMPARE(opened, QStringLiteral("7"));
        QCOMPARE(chart, QStringLiteral("777"));
        QCOMPARE(site, QStringLiteral("Pellbrook"));

        QCOMPARE(f.g->textMatrix(2, 13), QStringLiteral("123"));
        // The same cell is clicked under two logons. A HistoLookUp user gets the refusal and the
        // count stays 0; a Users member opens the report and it becomes 1.
        logOn(QStringLiteral("HistoLookUp"));
        f.g->clickCell(2, 8);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("You are not allowed to view micro results"));
        QCOMPARE(micro, 0);
        logOn(QStringLiteral("Users"));
        f.g->clickCell(2, 8);
        QCOMPARE(micro, 1);
    }

    void chartChange()
    {
        // Two samples share one name and chart, because a correction is applied to the patient's
        // samples together and not just to the row clicked.
        for (int i = 1; i <= 2; ++i)
            addSample({.id = i, .name = QStringLiteral("DOYLE KIT"), .chart = QStringLiteral("100")});
        // Reads the chart from the database, so the checks show what was stored and not merely
        // what the grid displays.
        auto chartOf = [](int id) {
            return db::scalar(0, QStringLiteral("SELECT Chart FROM Demographics WHERE SampleID = ?"), {id}).toString();
        };
        auto& f = screen();
        searchName(f, QStringLiteral("doyle"));

        // A LookUp user is stopped with one message and no question. That box is number 0 in the
        // record, which is why the question is looked up as number 1 below.
        logOn(QStringLiteral("LookUp"));
        f.g->clickCell(1, 15);
        QCOMPARE(qv::BoxHook::shown().size(), 1);
        QVERIFY(qv::BoxHook::last().text.contains(QStringLiteral("not allowed")));
        logOn(QStringLiteral("Users"));

        // Yes answers the question and the cancel ends the next box, where the new number is asked
        // for. The stored chart must still be 100.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::pushCancel();
        f.g->clickCell(1, 15);
        QVERIFY(qv::BoxHook::shown()[1].text.startsWith(QStringLiteral("Do you want to change the Chart Number?")));
        QVERIFY(qv::BoxHook::shown()[1].text.contains(QStringLiteral("2 sample(s)")));
        QCOMPARE(chartOf(1), QStringLiteral("100"));

        // The boxes come in this order: confirmation, new number, password. A wrong password must
        // leave the stored chart alone although a new number was given.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("200");
        qv::BoxHook::push("wrong");
        f.g->clickCell(1, 15);
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Invalid Password"));
        QCOMPARE(chartOf(1), QStringLiteral("100"));

        // With the right password both samples take the new chart, and the grid cell follows
        // without a new search.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("200");
        qv::BoxHook::push("secret");
        f.g->clickCell(1, 15);
        QCOMPARE(chartOf(1), QStringLiteral("200"));
        QCOMPARE(chartOf(2), QStringLiteral("200"));
        QCOMPARE(f.g->textMatrix(1, 15), QStringLiteral("200"));

        // Renamed at another workstation after the search: nothing takes the
        // number, and the screen says so.
        db::exec(0, QStringLiteral("UPDATE Demographics SET PatName = 'DOYLE KATE'"));
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push("300");
        qv::BoxHook::push("secret");
        f.g->clickCell(1, 15);
        // The message names the patient as the grid still shows them, Doyle Kit, since that is the
        // name the change looked for and no longer found.
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The Chart Number was not changed: no sample of Doyle Kit, born %1, is stored now.")
                     .arg(f.g->textMatrix(1, 17)));
        QCOMPARE(chartOf(1), QStringLiteral("200"));
    }

    void copyToEntryScreen()
    {
        qv::DEMOSHOW.setAll(true);
        addSample({.id = 11, .name = QStringLiteral("FOX ANN"), .dob = QDate(1970, 5, 1), .chart = QStringLiteral("C9"),
                   .sex = QStringLiteral("M"), .ward = QString(), .gp = QStringLiteral("DR GREEN")});
        FakeEntry e;
        // A chart is filled in beforehand so that the copy can be seen to replace it with C9.
        e.chart.setText(QStringLiteral("FEED1"));
        // SearchFromEntry does not return until the screen has closed, so the click on Copy has to
        // be queued before the call.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& f = static_cast<frmPatHistoryNew&>(d);
            QVERIFY(f.bcopy->isEnabled());
            f.bcopy->click();
        });
        QVERIFY(frmPatHistoryNew::SearchFromEntry(e, 0, QStringLiteral("fox"), false));
        QVERIFY(e.copied);
        QCOMPARE(e.name.text(), QStringLiteral("Fox Ann"));
        QCOMPARE(e.dob.text(), QStringLiteral("01/05/1970"));
        // The age is counted to the entry screen's run date, 01/03/2024. The birthday on 1 May has
        // not come yet that year, so it is 53 and not 54.
        QCOMPARE(e.age.text(), QStringLiteral("53Yr"));
        QCOMPARE(e.sex.text(), QStringLiteral("Male"));
        QCOMPARE(e.chart.text(), QStringLiteral("C9"));
        // The sample was stored with an empty ward and a GP, and the copy then gives "GP" as the
        // ward.
        QCOMPARE(e.ward.currentText(), QStringLiteral("GP"));
        QCOMPARE(e.gp.currentText(), QStringLiteral("Dr Green"));
        QCOMPARE(e.addr0.text(), QStringLiteral("1 Main Street"));
        QVERIFY(!qv::Screen::isLoaded<frmPatHistoryNew>());

        // With charts from the patient administration the chart stays.
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('EnableiPMSChart', '1')"));
        // The first copy left C9 here, so the box is filled again before checking that this copy
        // leaves it alone.
        e.chart.setText(QStringLiteral("FEED1"));
        qv::BoxHook::pushAction([](QDialog& d) { static_cast<frmPatHistoryNew&>(d).bcopy->click(); });
        QVERIFY(frmPatHistoryNew::SearchFromEntry(e, 0, QStringLiteral("fox"), false));
        QCOMPARE(e.chart.text(), QStringLiteral("FEED1"));
    }

    void validatedCallerCannotCopy()
    {
        addSample({.id = 11, .name = QStringLiteral("FOX ANN")});
        db::exec(0, QStringLiteral("INSERT INTO PatientIFs (Chart, PatName, Sex) VALUES ('F1', 'FOX ANN', 'F')"));
        FakeEntry e;
        // A failed check inside the queued action leaves only that action, so this flag shows that
        // it ran to its last steps.
        bool checked = false;
        qv::BoxHook::pushAction([&checked](QDialog& d) {
            auto& f = static_cast<frmPatHistoryNew&>(d);
            QVERIFY(!f.bcopy->isEnabled());
            // A click on a result row is what could enable Copy. It is tried on the history list
            // and again on the patient feed, because the last argument of SearchFromEntry must
            // block both.
            f.g->clickCell(1, 16);
            QVERIFY(!f.bcopy->isEnabled());
            f.oHD[0]->click(); // the patient feed
            QCOMPARE(f.g->textMatrix(1, 0), QStringLiteral("F1"));
            f.g->clickCell(1, 3);
            QVERIFY(!f.bcopy->isEnabled());
            checked = true;
            f.bCancel->click();
        });
        // The result is true although nothing was copied: it tells that the search found someone
        // and was shown, not that details were taken.
        QVERIFY(frmPatHistoryNew::SearchFromEntry(e, 0, QStringLiteral("fox"), true));
        QVERIFY(checked);
        QVERIFY(!e.copied);
        QCOMPARE(e.name.text(), QString());
    }

    // With no match SearchFromEntry returns false, opens no box and leaves no screen loaded, so
    // the caller can carry on with its new patient.
    void nothingFoundIsNotShown()
    {
        FakeEntry e;
        QVERIFY(!frmPatHistoryNew::SearchFromEntry(e, 2, QStringLiteral("01/01/1901"), false));
        QVERIFY(qv::BoxHook::shown().isEmpty());
        QVERIFY(!qv::Screen::isLoaded<frmPatHistoryNew>());
    }

    // The same option that makes a copy from the history keep the entry screen's chart does not
    // hold back a copy from the feed, whose chart F1 is written.
    void downloadCopyWritesTheFeedChart()
    {
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('EnableiPMSChart', '1')"));
        db::exec(0, QStringLiteral("INSERT INTO PatientIFs (Chart, PatName, Sex, Address0) "
                                   "VALUES ('F1', 'FOX ANN', 'F', '3 LOW ROAD')"));
        FakeEntry e;
        auto& f = screen();
        // The test opens the screen itself instead of using SearchFromEntry, so it sets the
        // caller's details by hand; Copy needs to know where to write.
        f.FromEdit = true;
        f.EditScreen = &e;
        // The feed is chosen before the search so that the name is looked up in PatientIFs. In
        // that list the chart is in column 0, not 15.
        f.oHD[0]->click();
        searchName(f, QStringLiteral("fox"));
        f.g->clickCell(1, 3);
        QVERIFY(f.bcopy->isEnabled());
        f.bcopy->click();
        QCOMPARE(e.chart.text(), QStringLiteral("F1"));
        QCOMPARE(e.sex.text(), QStringLiteral("F"));
        QCOMPARE(e.addr0.text(), QStringLiteral("3 Low Road"));
    }
};

QV_TEST(TestFrmPatHistoryNew)

} // namespace tst_frmpathistorynew

#include "tst_frmpathistorynew.moc"
