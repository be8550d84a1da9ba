// The test order screen, offscreen: entries clicked as a user does, the
// sample box, Clear, the name display, panels, the comment boxes, the
// analyser label, closing after a save from the entry screen and the idle close.
#include "NewOrderFixture.h"
#include "db/TextAsTyped.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "orders/screens/frmNewOrder.h"
#include "support/RefuseWrites.h"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace ordertest;
using qv::frmNewOrder;

namespace {

QListWidgetItem* entry(QListWidget* l, const QString& text)
{
    const auto found = l->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void click(QListWidget* l, const QString& text)
{
    QListWidgetItem* it = entry(l, text);
    QVERIFY2(it, qPrintable(text));
    l->scrollToItem(it);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(it).center());
}

} // namespace

class TestNewOrder : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::DEPTEND.setAll(true);
        qv::DEPTIMM.setAll(true);
    }

    // Asot alone: the flag on the results row and Urgent from the box; the
    // next number is offered.
    void asotWithUrgentBox()
    {
        qv::URGENT.setAll(true);
        auto f = openScreen();
        loadSample(*f, "5001");
        click(f->lstHaem, "Asot");
        f->chkUrgent->setChecked(true);
        f->bsave->click();
        QCOMPARE(db::scalar(0, "SELECT cASot FROM HaemResults WHERE SampleID = 5001").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT Urgent FROM Demographics WHERE SampleID = 5001").toInt(), 1);
        QCOMPARE(f->tSampleID->text(), QString("5002"));
        QVERIFY(f->lstHaem->selectedItems().isEmpty());
        QVERIFY(!f->isUnloaded());
        // The screen has moved on: its line says what the save did.
        QCOMPARE(f->lblSaved->text(), QString("Sample 5001: order saved."));
    }

    void sampleBox()
    {
        db::insert(qvtest::conn(), "HaePanels", {{"PanelName", "Retic Panel"}, {"ListOrder", 1}, {"Hospital", Site}});
        db::insert(qvtest::conn(), "HaeRequests", {{"SampleId", 7}, {"Code", "Retic Panel"}});
        auto f = openScreen();
        loadSample(*f, "007");
        QCOMPARE(f->tSampleID->text(), QString("7"));
        QCOMPARE(selected(f->LstHaePanel), QStringList{"Retic Panel"});

        qv::BoxHook::push(qv::vbOK);
        qv::BoxHook::push(qv::vbOK);
        loadSample(*f, "abc");
        QCOMPARE(qv::BoxHook::last().text, QString("Sample Id must be Numeric!"));
        QCOMPARE(f->tSampleID->text(), QString());

        f->bsave->click();
        QCOMPARE(qv::BoxHook::last().text, QString("Sample Number Required."));
    }

    // A number the box cannot order for as typed is refused, and the sample
    // on show stays the one loaded.
    void sampleBoxRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters after the number") << "12a";
        QTest::newRow("a sign") << "-5";
        QTest::newRow("a fraction") << "1.5";
        QTest::newRow("beyond the largest sample") << "99999999999";
        QTest::newRow("nought") << "0";
    }
    void sampleBoxRefuses()
    {
        QFETCH(QString, typed);
        auto f = openScreen();
        loadSample(*f, "7");
        qv::BoxHook::push(qv::vbOK);
        loadSample(*f, typed);
        QCOMPARE(qv::BoxHook::last().text, QString("Sample Id must be Numeric!"));
        QCOMPARE(f->tSampleID->text(), QString());
        QCOMPARE(f->SampleID, QString("7"));
    }

    // Typing another number over a loaded sample: its unsaved selections
    // are saved or dropped as the user answers, never carried onto the next
    // sample, and the next sample's Urgent box is its own.
    void movingToAnotherSample_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");       // the sample on show afterwards
        QTest::addColumn<int>("savedFor500");     // K requests stored for 500
        QTest::addColumn<QStringList>("selected"); // serum tests selected afterwards
        QTest::addColumn<bool>("urgent");
        QTest::newRow("Yes saves them for the sample they were chosen for")
            << int(qv::vbYes) << "501" << 1 << QStringList{} << false;
        QTest::newRow("No drops them") << int(qv::vbNo) << "501" << 0 << QStringList{} << false;
        QTest::newRow("Cancel stays on the sample") << int(qv::vbCancel) << "500" << 0 << QStringList{"Potassium"}
                                                    << true;
    }
    void movingToAnotherSample()
    {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, savedFor500);
        QFETCH(QStringList, selected);
        QFETCH(bool, urgent);
        qv::URGENT.setAll(true);
        addBio("K", "K", "Potassium");
        db::insert(qvtest::conn(), "Demographics", {{"SampleID", 500}, {"Urgent", 1}});
        db::insert(qvtest::conn(), "Demographics", {{"SampleID", 501}, {"Urgent", 0}});
        auto f = openScreen();
        loadSample(*f, "500");
        QVERIFY(f->chkUrgent->isChecked());
        click(f->lSerumTests, "Potassium");
        qv::BoxHook::push(answer);
        loadSample(*f, "501");
        QCOMPARE(qv::BoxHook::last().text, QString("Save the changes to the order of sample 500?"));
        QCOMPARE(f->tSampleID->text(), shown);
        QCOMPARE(ordertest::selected(f->lSerumTests), selected);
        QCOMPARE(f->chkUrgent->isChecked(), urgent);
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 500"), qint64(savedFor500));
        if (shown != QLatin1String("501"))
            return;
        // A save on the next sample writes nothing of the first one's.
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 501"), qint64(0));
        QCOMPARE(count("SELECT Urgent FROM Demographics WHERE SampleID = 501"), qint64(0));
    }

    // Picks and a comment made before any sample was chosen belong to no
    // sample: loading one asks; No shows its order and comment as stored,
    // Yes adds them to what it holds as changes (asked about on leaving,
    // written by Save), its own picks and comment staying on show.
    void picksMadeBeforeASampleAreAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("changed");
        QTest::newRow("No: the order and comment as stored")
            << int(qv::vbNo) << QStringList{"Potassium"} << "Haemolysed" << false;
        QTest::newRow("Yes: added to the order, still to be saved")
            << int(qv::vbYes) << QStringList{"Potassium", "Sodium"} << "Haemolysed\nQuery" << true;
    }
    void picksMadeBeforeASampleAreAskedAbout()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, selected);
        QFETCH(QString, comment);
        QFETCH(bool, changed);
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        db::insert(qvtest::conn(), "BioRequests", {{"SampleID", 90}, {"Code", "K"}, {"SampleType", "S"}, {"Programmed", 0}});
        db::insert(qvtest::conn(), "Observations", {{"SampleID", 90}, {"Discipline", "Biochemistry"}, {"Comment", "Haemolysed"}});
        qv::BoxHook::setRecording(true);
        auto f = openScreen();
        click(f->lSerumTests, "Sodium");
        f->txtBioComment->setPlainText("Query");
        qv::BoxHook::push(answer);
        loadSample(*f, "90");
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{"Tests were picked or comments typed before a sample was chosen. Add them to the order "
                             "of sample 90? (No shows its order as stored.)"});
        QCOMPARE(ordertest::selected(f->lSerumTests), selected);
        QCOMPARE(f->txtBioComment->toPlainText(), comment);
        QCOMPARE(f->leaveGuard().changed(), changed);
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 90"), qint64(1));
    }

    // A department that could not be saved keeps the sample and its picks on
    // show, to be saved again; a full save moves on.
    void refusedDepartmentKeepsThePicks_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("line");
        QTest::newRow("biochemistry refused") << true << "40" << QStringList{"Sodium"}
                                              << "Sample 40: order not saved in full.";
        QTest::newRow("all saved") << false << "41" << QStringList{} << "Sample 40: order saved.";
    }
    void refusedDepartmentKeepsThePicks()
    {
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        QFETCH(QStringList, picked);
        QFETCH(QString, line);
        addBio("NA", "Na", "Sodium");
        auto f = openScreen();
        loadSample(*f, "40");
        click(f->lSerumTests, "Sodium");
        {
            std::unique_ptr<RefuseWrites> refuse;
            if (refused) {
                refuse = std::make_unique<RefuseWrites>("BioRequests", "INSERT");
                qv::BoxHook::push(qv::vbOK);
            }
            f->bsave->click();
        }
        QCOMPARE(f->tSampleID->text(), shown);
        QCOMPARE(ordertest::selected(f->lSerumTests), picked);
        QCOMPARE(f->lblSaved->text(), line);
        if (refused) {
            f->bsave->click();
            QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 40"), qint64(1));
            QCOMPARE(f->tSampleID->text(), QString("41"));
        }
    }

    // Leaving the sample box again on the sample shown keeps what was picked
    // and typed for it; with nothing pending it reads the sample again.
    void leavingTheBoxAgainOnTheSameSample_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("comment");
        QTest::newRow("picks and a comment not yet saved stay") << true << QStringList{"Sodium"} << "Check K";
        QTest::newRow("nothing pending: read again") << false << QStringList{"Potassium"} << "Haemolysed";
    }
    void leavingTheBoxAgainOnTheSameSample()
    {
        QFETCH(bool, pending);
        QFETCH(QStringList, picked);
        QFETCH(QString, comment);
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        auto f = openScreen();
        loadSample(*f, "50");
        if (pending) {
            click(f->lSerumTests, "Sodium");
            f->txtBioComment->setPlainText("Check K");
        }
        // Meanwhile the sample gets an order and a comment elsewhere.
        db::insert(qvtest::conn(), "BioRequests", {{"SampleID", 50}, {"Code", "K"}, {"SampleType", "S"}});
        db::insert(qvtest::conn(), "Observations", {{"SampleID", 50}, {"Discipline", "Biochemistry"}, {"Comment", "Haemolysed"}});
        loadSample(*f, "50");
        QCOMPARE(ordertest::selected(f->lSerumTests), picked);
        QCOMPARE(f->txtBioComment->toPlainText(), comment);
        if (!pending)
            return;
        // The comment stored meanwhile refuses the first save with one
        // sentence; the second writes knowingly.
        qv::BoxHook::push(qv::vbOK);
        f->bsave->click();
        QVERIFY(qv::BoxHook::last().text.contains("changed at another workstation after you opened it"));
        QCOMPARE(f->txtBioComment->toPlainText(), comment);
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 50 AND Code = 'NA'"), qint64(1));
    }

    // After a save from the menu the next number is offered but nothing of it
    // is loaded: a change of names shows none of the saved sample's orders.
    void nextNumberShowsNothingOfTheSaved()
    {
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        auto f = openScreen();
        loadSample(*f, "20");
        click(f->lSerumTests, "Sodium");
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 20"), qint64(1));
        QCOMPARE(f->tSampleID->text(), QString("21"));
        qv::BoxHook::push(qv::vbNo);
        f->optShort->click();
        QVERIFY(f->lSerumTests->selectedItems().isEmpty());
        click(f->lSerumTests, "K");
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 21"), qint64(1));
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 21 AND Code = 'K'"), qint64(1));
    }

    // A comment box left as loaded is not written back: a comment the entry
    // screen stored meanwhile stays.
    void untouchedCommentBoxKeepsACommentStoredMeanwhile()
    {
        addBio("NA", "Na", "Sodium");
        auto f = openScreen();
        loadSample(*f, "30");
        f->tinput->setFocus(); // the sample box left, as a user goes on to the tests
        QVERIFY(f->txtBioComment->toPlainText().isEmpty());
        db::insert(qvtest::conn(), "Observations", {{"SampleID", 30}, {"Discipline", "Biochemistry"}, {"Comment", "Lipaemic"}});
        click(f->lSerumTests, "Sodium");
        f->txtImmComment->setPlainText("TFT noted");
        QVERIFY(f->txtBioComment->toPlainText().isEmpty());
        f->bsave->click();
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 30 AND Discipline = 'Biochemistry'")
                     .toString(),
                 QString("Lipaemic"));
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 30 AND Discipline = 'Endocrinology'")
                     .toString(),
                 QString("TFT noted"));
    }

    void fbcAfterClear()
    {
        qv::ALWAYSREQUESTFBC.setAll(true);
        auto f = openScreen();
        QCOMPARE(selected(f->lstHaem), QStringList{"FBC"});
        f->tinput->setFocus();
        f->bclear->click();
        QVERIFY(f->lstHaem->selectedItems().isEmpty());
        f->tSampleID->setFocus();
        QCOMPARE(selected(f->lstHaem), QStringList{"FBC"});
    }

    // Switching to short names shows the biochemistry orders by short name
    // and keeps the coagulation and haematology orders on show.
    void longToShortKeepsOrders()
    {
        addBio("NA", "Na", "Sodium");
        addCoag("1", "PT");
        db::insert(qvtest::conn(), "BioRequests", {{"SampleID", 9}, {"Code", "NA"}, {"SampleType", "S"}});
        db::insert(qvtest::conn(), "CoagRequests", {{"SampleID", 9}, {"Code", "1"}, {"Analyser", ""}});
        db::insert(qvtest::conn(), "HaemResults", {{"SampleID", 9}, {"cMalaria", 1}});
        auto f = openScreen();
        loadSample(*f, "9");
        QCOMPARE(selected(f->lSerumTests), QStringList{"Sodium"});
        qv::BoxHook::push(qv::vbNo);
        f->optShort->click();
        QCOMPARE(qv::BoxHook::last().text, QString("Do you want to reset the Default Display to Short Names?"));
        QCOMPARE(qv::LONGORSHORTBIONAMES(), QString("Long"));
        QCOMPARE(selected(f->lSerumTests), QStringList{"Na"});
        QCOMPARE(selected(f->lstCoag), QStringList{"PT"});
        QCOMPARE(selected(f->lstHaem), QStringList{"Malaria"});
    }

    // Without a stored display the first activation chooses short names and
    // offers to keep that, once: a No is not asked again at the next opening.
    void firstActivationOffersShortOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Yes stores Short") << int(qv::vbYes) << "Short";
        QTest::newRow("No stores nothing and is not asked again") << int(qv::vbNo) << "";
    }
    void firstActivationOffersShortOnce()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        qv::frmNewOrder::offerDefaultDisplayAgain();
        qv::LONGORSHORTBIONAMES.setAll(QString());
        qv::BoxHook::push(answer);
        {
            auto f = openScreen();
            QVERIFY(f->optShort->isChecked());
            QCOMPARE(qv::BoxHook::texts(), QStringList{"Do you want to reset the Default Display to Short Names?"});
            QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'LongOrShortBioNames'").toString(),
                     stored);
        }
        qv::BoxHook::reset();
        auto again = openScreen();
        QVERIFY(again->optShort->isChecked());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
    }

    // A default display set at another workstation after this one read it is
    // not written over unseen: refused in one sentence, the names chosen stay
    // on show, and asked again the reset writes knowingly.
    void aDefaultDisplaySetElsewhereIsNotWrittenOver()
    {
        qv::frmNewOrder::offerDefaultDisplayAgain();
        qv::LONGORSHORTBIONAMES.setAll(QString());
        qv::BoxHook::push(qv::vbNo); // the first opening's offer of short names
        auto f = openScreen();
        QVERIFY(f->optShort->isChecked());
        option("LongOrShortBioNames", "Short");
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        f->optLong->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QString("The default display was changed at another workstation after you opened it "
                         "(LongOrShortBioNames). Nothing was saved; your entries are still on the screen."));
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'LongOrShortBioNames'").toString(),
                 QString("Short"));
        QVERIFY(f->optLong->isChecked());
        f->optShort->click();
        qv::BoxHook::push(qv::vbYes);
        f->optLong->click();
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'LongOrShortBioNames'").toString(),
                 QString("Long"));
    }

    void serumPanelSelectsMembers()
    {
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        addBio("CA", "Ca", "Calcium");
        addPanel("Panels", "U&E", "S", "sodium");
        addPanel("Panels", "U&E", "S", "Potassium");
        addPanel("Panels", "U&E", "S", "Not Listed");
        auto f = openScreen();
        loadSample(*f, "11");
        click(f->lSerumPanel, "U&E");
        QCOMPARE(selected(f->lSerumTests), (QStringList{"Potassium", "Sodium"}));
        click(f->lSerumPanel, "U&E"); // deselects the panel, selects the members again
        QCOMPARE(selected(f->lSerumTests), (QStringList{"Potassium", "Sodium"}));
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 11"), 2);
    }

    void commentBoxes()
    {
        db::insert(qvtest::conn(), "Lists", {{"ListType", "BI"}, {"Code", "hl"}, {"Text", "Haemolysed"}});
        db::insert(qvtest::conn(), "Observations",
                   {{"SampleID", 12}, {"Discipline", "Biochemistry"}, {"Comment", "Old comment"}});
        auto f = openScreen();
        loadSample(*f, "12");
        QCOMPARE(f->txtBioComment->toPlainText(), QString("Old comment"));
        f->txtBioComment->clear();
        f->txtBioComment->setFocus();
        QTest::keyClicks(f->txtBioComment, "it's hl");
        QTest::keyClick(f->txtBioComment, Qt::Key_F2);
        QCOMPARE(f->txtBioComment->toPlainText(), QString("its Haemolysed"));
        f->txtBioComment->clear();
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM Observations WHERE SampleID = 12"), 0);
    }

    void coagulationAnalyserLabel()
    {
        option("CoagAnalyserName1", "ACL");
        option("CoagAnalyserName2", "STA");
        addCoag("1", "PT");
        db::insert(qvtest::conn(), "CoagRequests", {{"SampleID", 13}, {"Code", "1"}, {"Analyser", "STA"}});
        auto f = openScreen();
        loadSample(*f, "13");
        QCOMPARE(f->lblCoagAnalyserName->text(), QString("ACL"));
        QVERIFY(f->lstCoag->selectedItems().isEmpty());
        QTest::mouseClick(f->lblCoagAnalyserName, Qt::LeftButton);
        QCOMPARE(f->lblCoagAnalyserName->text(), QString("STA"));
        QCOMPARE(selected(f->lstCoag), QStringList{"PT"});
        f->bcancel->click();
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'CoagAnalyserDefault'").toString(),
                 QString("STA"));
    }

    // The coagulation tests are ordered for the analyser the user stepped to,
    // whatever its label says by the time Save is pressed.
    void coagulationOrderIsForTheAnalyserChosen()
    {
        option("CoagAnalyserName1", "ACL");
        option("CoagAnalyserName2", "STA");
        addCoag("1", "PT");
        auto f = openScreen();
        loadSample(*f, "15");
        QTest::mouseClick(f->lblCoagAnalyserName, Qt::LeftButton);
        QCOMPARE(f->lblCoagAnalyserName->text(), QString("STA"));
        f->lblCoagAnalyserName->setText("ACL");
        click(f->lstCoag, "PT");
        f->bsave->click();
        QCOMPARE(db::scalar(0, "SELECT Analyser FROM CoagRequests WHERE SampleID = 15").toString(), QString("STA"));
        QCOMPARE(count("SELECT COUNT(*) FROM CoagRequests WHERE SampleID = 15"), 1);
    }

    // Closing keeps the analyser the user stepped to for the next opening;
    // opened and left on the analyser it showed, the screen writes nothing.
    void closingStoresOnlyAnAnalyserChanged_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("stored");
        QTest::newRow("opened and left") << 0 << "OTHER";
        QTest::newRow("stepped to the next: the analyser chosen elsewhere is not written over") << 1 << "OTHER";
        QTest::newRow("stepped round to the one it opened with") << 2 << "OTHER";
    }
    void closingStoresOnlyAnAnalyserChanged()
    {
        QFETCH(int, steps);
        QFETCH(QString, stored);
        option("CoagAnalyserName1", "ACL");
        option("CoagAnalyserName2", "STA");
        option("CoagAnalyserDefault", "ACL");
        const int id = db::scalar(0, "SELECT OptionID FROM Options WHERE Description = 'CoagAnalyserDefault'").toInt();
        // Changed at another workstation after this one opened: an untouched
        // label never writes it back.
        auto f = openScreen();
        db::exec(0, "UPDATE Options SET Contents = 'OTHER' WHERE OptionID = ?", {id});
        for (int k = 0; k < steps; ++k)
            QTest::mouseClick(f->lblCoagAnalyserName, Qt::LeftButton);
        f->bcancel->click();
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'CoagAnalyserDefault'").toString(),
                 stored);
        QCOMPARE(count("SELECT COUNT(*) FROM Options WHERE Description = 'CoagAnalyserDefault'"), 1);
    }

    void fromEntryScreenClosesAfterSave()
    {
        addCoag("1", "PT");
        auto f = openScreen("14", true);
        QCOMPARE(f->tSampleID->text(), QString("14"));
        click(f->lstCoag, "PT");
        f->bsave->click();
        QVERIFY(f->isUnloaded());
        QCOMPARE(count("SELECT COUNT(*) FROM CoagRequests WHERE SampleID = 14"), 1);
    }

    void idleClose()
    {
        qv::Clock::setManual(true);
        auto f = openScreen();
        qv::Clock::advance(599'000);
        QVERIFY(!f->isUnloaded());
        qv::Clock::advance(1'000);
        QVERIFY(f->isUnloaded());
        QVERIFY(f->closedByInactivity());
    }

    // A comment stored with CR LF is shown with the box's line ends and is
    // not a change: leaving asks nothing and writes nothing, and a save of a
    // pick leaves it byte for byte.
    void untouchedMultiLineCommentIsNoChange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("two lines") << "Haemolysed\r\nRepeat requested";
        QTest::newRow("a blank line between") << "Haemolysed\r\n\r\nRepeat requested";
        QTest::newRow("an outer blank") << " Haemolysed\r\nRepeat requested";
    }
    void untouchedMultiLineCommentIsNoChange()
    {
        QFETCH(QString, stored);
        addBio("NA", "Na", "Sodium");
        db::insert(qvtest::conn(), "Observations", {{"SampleID", 60}, {"Discipline", "Biochemistry"}, {"Comment", db::asTyped(stored)}});
        qv::BoxHook::setRecording(true);
        {
            auto f = openScreen();
            loadSample(*f, "60");
            QVERIFY(!f->leaveGuard().changed());
            f->bcancel->click();
            QVERIFY(f->isUnloaded());
            QVERIFY(qv::BoxHook::shown().isEmpty());
        }
        auto f = openScreen();
        loadSample(*f, "60");
        click(f->lSerumTests, "Sodium");
        f->bsave->click();
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 60"), qint64(1));
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 60").toString(), stored);
    }

    // A changed comment is written over the comment it showed, with CR LF
    // line ends as every comment writer stores them; one changed at another
    // workstation meanwhile refuses the save with the one sentence, and the
    // typing stays on the screen.
    void changedCommentWrittenOverWhatItShowed_data()
    {
        QTest::addColumn<QString>("elsewhere"); // stored meanwhile ("" none)
        QTest::addColumn<QString>("stored");    // afterwards
        QTest::addColumn<bool>("refused");
        QTest::newRow("as loaded: the typed lines stored with CR LF") << "" << "Lipaemic\r\nRepeat" << false;
        QTest::newRow("changed elsewhere: refused, theirs kept") << "Clotted" << "Clotted" << true;
    }
    void changedCommentWrittenOverWhatItShowed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        db::insert(qvtest::conn(), "Observations", {{"SampleID", 61}, {"Discipline", "Biochemistry"}, {"Comment", "Haemolysed"}});
        qv::BoxHook::setRecording(true);
        auto f = openScreen();
        loadSample(*f, "61");
        f->txtBioComment->setPlainText("Lipaemic\nRepeat");
        if (!elsewhere.isEmpty())
            db::exec(qvtest::conn(), "UPDATE Observations SET Comment = ? WHERE SampleID = 61", {elsewhere});
        if (refused)
            qv::BoxHook::push(qv::vbOK);
        f->bsave->click();
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 61").toString(), stored);
        QCOMPARE(qv::BoxHook::last().text.contains("changed at another workstation after you opened it"), refused);
        if (refused) {
            QCOMPARE(f->tSampleID->text(), QString("61"));
            QCOMPARE(f->txtBioComment->toPlainText(), QString("Lipaemic\nRepeat"));
            // A second save writes knowingly.
            f->bsave->click();
            QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 61").toString(),
                     QString("Lipaemic\r\nRepeat"));
        }
    }

    // Emptying the sample box leaves the shown sample through the guard
    // before anything is cleared: Cancel keeps it, No drops the picks, Yes
    // saves what was picked for it; nothing stored is deleted, and with
    // nothing changed nothing is asked.
    void emptyingTheSampleBox_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("box");
        QTest::addColumn<qint64>("sodium");
        QTest::newRow("nothing changed: no question") << false << 0 << 0 << "" << qint64(0);
        QTest::newRow("Cancel stays on the sample") << true << int(qv::vbCancel) << 1 << "70" << qint64(0);
        QTest::newRow("No drops the pick") << true << int(qv::vbNo) << 1 << "" << qint64(0);
        QTest::newRow("Yes saves the pick, not an emptied order") << true << int(qv::vbYes) << 1 << "" << qint64(1);
    }
    void emptyingTheSampleBox()
    {
        QFETCH(bool, pick);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(QString, box);
        QFETCH(qint64, sodium);
        addBio("NA", "Na", "Sodium");
        addBio("K", "K", "Potassium");
        db::insert(qvtest::conn(), "BioRequests", {{"SampleID", 70}, {"Code", "K"}, {"SampleType", "S"}, {"Programmed", 0}});
        db::insert(qvtest::conn(), "Observations", {{"SampleID", 70}, {"Discipline", "Biochemistry"}, {"Comment", "Haemolysed\r\nRepeat"}});
        qv::BoxHook::setRecording(true);
        auto f = openScreen();
        loadSample(*f, "70");
        if (pick)
            click(f->lSerumTests, "Sodium");
        if (answer)
            qv::BoxHook::push(answer);
        f->tSampleID->setFocus();
        f->tSampleID->selectAll();
        QTest::keyClick(f->tSampleID, Qt::Key_Delete);
        QCOMPARE(int(qv::BoxHook::shown().size()), questions);
        QCOMPARE(f->tSampleID->text(), box);
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 70 AND Code = 'K'"), qint64(1));
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 70 AND Code = 'NA'"), sodium);
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 70").toString(),
                 QString("Haemolysed\r\nRepeat"));
    }

    // Exit, Escape and the close box ask about a pick or a comment not yet
    // saved, and nothing else.
    void leavingTheScreen_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed"); // "pick", "comment" or ""
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<qint64>("written");
        QTest::newRow("Exit, nothing changed") << "Exit" << "" << 0 << true << qint64(0);
        QTest::newRow("Exit, a pick, Cancel") << "Exit" << "pick" << int(qv::vbCancel) << false << qint64(0);
        QTest::newRow("Exit, a pick, No") << "Exit" << "pick" << int(qv::vbNo) << true << qint64(0);
        QTest::newRow("Exit, a pick, Yes") << "Exit" << "pick" << int(qv::vbYes) << true << qint64(1);
        QTest::newRow("Escape, a comment, Yes") << "Escape" << "comment" << int(qv::vbYes) << true << qint64(1);
        QTest::newRow("close box, a comment, No") << "close" << "comment" << int(qv::vbNo) << true << qint64(0);
    }
    void leavingTheScreen()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(qint64, written);
        addBio("NA", "Na", "Sodium");
        qv::BoxHook::setRecording(true);
        auto f = openScreen();
        loadSample(*f, "80");
        if (typed == QLatin1String("pick"))
            click(f->lSerumTests, "Sodium");
        else if (typed == QLatin1String("comment"))
            f->txtBioComment->setPlainText("Query\nrepeat");
        if (answer)
            qv::BoxHook::push(answer);
        if (road == QLatin1String("Exit"))
            f->bcancel->click();
        else if (road == QLatin1String("Escape"))
            QTest::keyClick(f.get(), Qt::Key_Escape);
        else
            f->close();
        QCOMPARE(int(qv::BoxHook::shown().size()), answer ? 1 : 0);
        if (answer)
            QCOMPARE(qv::BoxHook::last().text, QString("Save the changes to the order of sample 80?"));
        QCOMPARE(f->isUnloaded(), closed);
        QCOMPARE(count("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 80") +
                     count("SELECT COUNT(*) FROM Observations WHERE SampleID = 80"),
                 written);
        if (typed == QLatin1String("comment") && written)
            QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 80").toString(), QString("Query\r\nrepeat"));
    }
};

QV_TEST(TestNewOrder)
#include "tst_neworder.moc"
