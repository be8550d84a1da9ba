// The biochemistry parameter screen as a user works it.
#include "db/Sql.h"
#include "definitions/screens/frmBioDefaults.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

namespace tst_biodefaultsscreen {
void band(int from, int to)
{
    db::insert(qvtest::conn(), "BioTestDefinitions",
               {{"Code", "NA"}, {"LongName", "Sodium"}, {"SampleType", "S"}, {"Analyser", "A"},
                {"AgeFromDays", from}, {"AgeToDays", to}, {"Hospital", HospName[0]}, {"InUse", 1},
                {"PrintPriority", 3}, {"BarCode", "BC1"}, {"DP", 1}});
}
} // namespace tst_biodefaultsscreen

// Three bands of Sodium (serum, analyser Alpha), the screen open and the test picked.
std::unique_ptr<frmBioDefaults> openPickedWith(const db::Values& first)
{
    if (!db::exists(qvtest::conn(), "SELECT 1 FROM BioTestDefinitions")) {
        addRow("BioAnalysers", "A", "Alpha", 1);
        addRow("ST", "S", "Serum", 1);
        tst_biodefaultsscreen::band(0, 364);
        tst_biodefaultsscreen::band(365, 6574);
        tst_biodefaultsscreen::band(6575, 43830);
        for (const auto& [column, value] : first)
            db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET " + column + " = ? WHERE AgeFromDays = 0", {value});
    }
    auto f = std::make_unique<frmBioDefaults>();
    f->show();
    f->activate();
    f->lstParameter->setCurrentRow(0);
    f->lstParameter_Click();
    return f;
}

std::unique_ptr<frmBioDefaults> openPicked() { return openPickedWith({}); }

QString stamp()
{
    QStringList out;
    for (const db::Row& r : db::rows(qvtest::conn(), "SELECT * FROM BioTestDefinitions ORDER BY AgeFromDays"))
        for (const QVariant& v : r.values())
            out << v.toString();
    return out.join('|');
}

} // namespace

class TestBioDefaultsScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        BoxHook::reset();
    }

    void pickingListsTheBandsAndWritesNothing()
    {
        addRow("BioAnalysers", "A", "Alpha", 1);
        addRow("ST", "S", "Serum", 1);
        tst_biodefaultsscreen::band(0, 364);
        tst_biodefaultsscreen::band(365, 6574);
        tst_biodefaultsscreen::band(6575, 43830);
        const QString before = stamp();
        auto f = std::make_unique<frmBioDefaults>();
        f->show();
        f->activate();
        QCOMPARE(f->lstParameter->count(), 1);
        f->lstParameter->setCurrentRow(0);
        f->lstParameter_Click();
        QCOMPARE(f->grdAge->rows(), 4);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f->grdAge->textMatrix(i + 1, 0), QString::number(i));
        QCOMPARE(f->grdAge->textMatrix(3, 2), QString("120Y 0D"));
        QVERIFY(f->cInUse->isChecked());
        QCOMPARE(f->lblHost->text(), QString("NA"));
        QVERIFY(f->cmdAmendAgeRange->isEnabled());
        QCOMPARE(stamp(), before);
    }

    void typedNormalRangeGoesToTheSelectedBand()
    {
        auto f = openPicked();
        f->grdAge->clickCell(2, 0);
        QCOMPARE(f->selectedBand(), 1);
        f->tMaleLow->clear();
        QTest::keyClicks(f->tMaleLow, "12");
        QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT MaleLow FROM BioTestDefinitions WHERE AgeFromDays = 365").toDouble(),
                 12.0);
        QVERIFY(db::scalar(qvtest::conn(), "SELECT MaleLow FROM BioTestDefinitions WHERE AgeFromDays = 0").isNull());
        QVERIFY(f->lstParameter->isEnabled()); // not an edit that waits for Update

        QTest::keyClicks(f->tfr[2], "4.5");
        QCOMPARE(f->tfr[0]->text(), QString("4.5"));
        QTest::keyClick(f->tfr[2], Qt::Key_Return);
        QCOMPARE(
            db::scalar(qvtest::conn(), "SELECT FlagMaleHigh FROM BioTestDefinitions WHERE AgeFromDays = 365").toDouble(),
            4.5);
        BoxHook::push(vbOK);
        QTest::keyClicks(f->tfr[1], "x");
        QCOMPARE(BoxHook::last().text, WrongInputMessage);
    }

    void pendingEditLocksTheListUntilUpdate()
    {
        auto f = openPicked();
        QVERIFY(!f->cmdUpdate->isEnabled());
        f->cH->click();
        QVERIFY(!f->lstParameter->isEnabled());
        QVERIFY(f->cmdUpdate->isEnabled());
        f->chkHighGreater->click();
        f->cmdUpdate->click();
        QVERIFY(f->lstParameter->isEnabled());
        QVERIFY(!f->cmdUpdate->isEnabled());
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE H = 1").toInt(), 3);
        // Each tick reaches its own column and no other.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE ShowMoreThan = 1").toInt(), 3);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions "
                                            "WHERE S = 1 OR J = 1 OR ShowLessThan = 1").toInt(), 0);
        // A column nobody touched is not written.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE CheckTime IS NOT NULL").toInt(), 0);
    }

    // Update writes the columns changed and no other: a column another
    // workstation changed meanwhile keeps its value; an emptied check time is
    // stored as one day.
    void updateWritesOnlyWhatWasChanged()
    {
        auto f = openPicked();
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET PrintPriority = 9, BarCode = 'BC2'");
        f->cJ->click();
        f->cmdUpdate->click();
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE J = 1 AND PrintPriority = 9 "
                                            "AND BarCode = 'BC2'").toInt(), 3);

        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET CheckTime = 3");
        auto g = openPicked();
        QCOMPARE(g->txtCheckTime->text(), QString("3"));
        g->txtCheckTime->clear();
        emit g->txtCheckTime->textEdited(QString());
        g->cmdUpdate->click();
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE CheckTime = 1").toInt(), 3);
    }

    // Edits of the common details wait for Update: a road off the test
    // (another sample type or analyser) never drops or misdirects them; Exit
    // asks: Cancel keeps the screen and the edit, No gives it up, Yes stores it.
    void commonDetailsWaitingForUpdateAreNotLost_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("another sample type, then Update") << "sample" << int(vbOK) << 2;
        QTest::newRow("another analyser, then Update") << "analyser" << int(vbOK) << 2;
        QTest::newRow("Exit asks; Cancel keeps the screen and the edit") << "exit" << int(vbCancel) << 2;
        QTest::newRow("Exit asks; No gives the edit up") << "exit" << int(vbNo) << 1;
        QTest::newRow("Exit asks; Yes stores the edit") << "exit" << int(vbYes) << 2;
    }
    void commonDetailsWaitingForUpdateAreNotLost()
    {
        QFETCH(QString, road);
        QFETCH(int, answer);
        QFETCH(int, stored);
        addRow("BioAnalysers", "B", "Beta", 2);
        addRow("ST", "U", "Urine", 2);
        auto f = openPicked();
        f->tDP->setText("2");
        emit f->tDP->textEdited("2");
        QVERIFY(f->cmdUpdate->isEnabled());
        if (road == QLatin1String("sample")) {
            f->cmbSample->setCurrentIndex(1);
            emit f->cmbSample->activated(1);
            QCOMPARE(f->lstParameter->count(), 0);
            f->cmdUpdate->click();
        } else if (road == QLatin1String("analyser")) {
            f->cmbAnalyser->setCurrentIndex(1);
            emit f->cmbAnalyser->activated(1);
            f->cmdUpdate->click();
        } else {
            BoxHook::push(answer);
            QCOMPARE(f->unload(), answer != vbCancel);
            QCOMPARE(BoxHook::last().text, QString("The test's details have changed. Save?"));
            if (answer == vbCancel)
                f->cmdUpdate->click();
        }
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE DP = ?", {stored}).toInt(), 3);
    }

    // Another band clicked, or the age-band editor opened, while an edit waits
    // for Update: one question; Cancel stays on the band with the edit, No
    // gives it up, Yes stores it first.
    void roadsOffABandAsk_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("band");     // the band shown after
        QTest::addColumn<QString>("dp");   // what the box shows after
        QTest::addColumn<int>("stored");   // rows holding DP 3
        QTest::newRow("another band, Cancel") << "band" << int(vbCancel) << 0 << "3" << 0;
        QTest::newRow("another band, No") << "band" << int(vbNo) << 1 << "1" << 0;
        QTest::newRow("another band, Yes") << "band" << int(vbYes) << 1 << "3" << 3;
        QTest::newRow("Amend Age Range, Cancel") << "amend" << int(vbCancel) << 0 << "3" << 0;
        QTest::newRow("Amend Age Range, No") << "amend" << int(vbNo) << 0 << "1" << 0;
        QTest::newRow("Amend Age Range, Yes") << "amend" << int(vbYes) << 0 << "3" << 3;
    }
    void roadsOffABandAsk()
    {
        QFETCH(QString, road);
        QFETCH(int, answer);
        QFETCH(int, band);
        QFETCH(QString, dp);
        QFETCH(int, stored);
        auto f = openPicked();
        f->tDP->setText("3");
        emit f->tDP->textEdited("3");
        const qsizetype before = BoxHook::shown().size();
        BoxHook::push(answer);
        bool editorOpened = false;
        if (answer != vbCancel)
            BoxHook::pushAction([&](QDialog& d) {
                editorOpened = true;
                static_cast<Screen&>(d).unload();
            });
        if (road == QLatin1String("band"))
            f->grdAge->clickCell(2, 0);
        else
            f->cmdAmendAgeRange->click();
        QVERIFY(BoxHook::shown().size() > before);
        QCOMPARE(BoxHook::shown().at(before).text, QString("The test's details have changed. Save?"));
        for (qsizetype i = before + 1; i < BoxHook::shown().size(); ++i)
            QVERIFY(!BoxHook::shown().at(i).text.endsWith("?"));
        QCOMPARE(f->selectedBand(), band);
        QCOMPARE(f->tDP->text(), dp);
        QCOMPARE(editorOpened, road == QLatin1String("amend") && answer != vbCancel);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE DP = 3").toInt(), stored);
    }

    // A typed limit writes its own column of the band shown, over the value
    // it showed: another limit changed meanwhile stays; the same one changed
    // meanwhile is refused with one sentence and the typing stays.
    void typedLimitWritesItsColumnOverWhatItShowed_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<double>("maleLow");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another limit changed meanwhile") << "MaleHigh" << 4.0 << false;
        QTest::newRow("the same limit changed meanwhile") << "MaleLow" << 9.0 << true;
    }
    void typedLimitWritesItsColumnOverWhatItShowed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(double, maleLow);
        QFETCH(bool, refused);
        auto f = openPicked();
        f->grdAge->clickCell(2, 0);
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET " + elsewhere + " = 9 WHERE AgeFromDays = 365");
        BoxHook::push(vbOK);
        QTest::keyClicks(f->tMaleLow, "4");
        QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT MaleLow FROM BioTestDefinitions WHERE AgeFromDays = 365").toDouble(),
                 maleLow);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT MaleHigh FROM BioTestDefinitions WHERE AgeFromDays = 365").toDouble(),
                 elsewhere == "MaleHigh" ? 9.0 : 0.0);
        QCOMPARE(BoxHook::last().text.startsWith("The definition of Sodium was changed at another workstation"), refused);
        QCOMPARE(f->tMaleLow->text(), QString("4"));
        // No other band and no other column was written.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE MaleLow IS NOT NULL OR "
                                            "FlagMaleHigh IS NOT NULL OR FemaleLow IS NOT NULL").toInt(), 1);
    }

    // A limit refused because another workstation changed it reads the test
    // again; the check time typed beside it was no part of that save and
    // stays typed over the value it was typed over: changed elsewhere too, its
    // Update is refused in the one sentence, and a second Update writes it.
    void typingBesideARefusedLimitStaysOverWhatItWasTypedOver()
    {
        auto f = openPickedWith({{"CheckTime", 3}});
        f->grdAge->clickCell(2, 0);
        f->txtCheckTime->setText("5");
        emit f->txtCheckTime->textEdited("5");
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET CheckTime = 7 WHERE AgeFromDays = 0");
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET MaleLow = 9 WHERE AgeFromDays = 365");
        auto checkTime = [] {
            return db::scalar(qvtest::conn(), "SELECT CheckTime FROM BioTestDefinitions WHERE AgeFromDays = 0").toInt();
        };
        BoxHook::push(vbOK);
        QTest::keyClicks(f->tMaleLow, "4");
        QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        QVERIFY(BoxHook::last().text.startsWith("The definition of Sodium was changed at another workstation"));
        QCOMPARE(f->txtCheckTime->text(), QString("5"));
        BoxHook::reset();
        BoxHook::push(vbOK);
        f->cmdUpdate->click();
        QVERIFY(!BoxHook::texts().isEmpty());
        QVERIFY2(BoxHook::last().text.startsWith("The definition of Sodium was changed at another workstation"),
                 qPrintable(BoxHook::texts().join('|')));
        QCOMPARE(checkTime(), 7);
        QCOMPARE(f->txtCheckTime->text(), QString("5"));
        BoxHook::reset();
        f->cmdUpdate->click();
        QCOMPARE(checkTime(), 5);
    }

    // What a limit box shows is what is stored, or a word says why not: an
    // emptied flag box is no limit (never 0), a text is refused, and a band
    // kept only at another site is not written over unseen. Typed key by key,
    // nothing is stored until the box is left: "4,5" is never stored as 4 at
    // its first key, nor "2OO" as 2.
    void limitBoxStoresWhatItShows_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("loaded");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("said");
        QTest::newRow("emptied flag box is no limit") << "tfr_0" << "" << "FlagMaleHigh" << QVariant(7.0) << QVariant()
                                                    << "";
        QTest::newRow("plausible limit typed as text") << "tPlausibleHigh" << "abc" << "PlausibleHigh" << QVariant(7.0)
                                                     << QVariant(7.0) << "abc is not a number";
        QTest::newRow("plausible limit with a letter O") << "tPlausibleHigh" << "2OO" << "PlausibleHigh"
                                                       << QVariant(7.0) << QVariant(7.0) << "2OO is not a number";
        QTest::newRow("normal limit with a comma") << "tMaleHigh" << "4,5" << "MaleHigh" << QVariant() << QVariant()
                                                 << "4,5 is not a number";
        QTest::newRow("normal limit typed key by key") << "tMaleHigh" << "45" << "MaleHigh" << QVariant()
                                                     << QVariant(45.0) << "";
        QTest::newRow("emptied plausible limit is no limit") << "tPlausibleHigh" << "" << "PlausibleHigh"
                                                           << QVariant(7.0) << QVariant() << "";
    }
    void limitBoxStoresWhatItShows()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QVariant, loaded);
        QFETCH(QVariant, stored);
        QFETCH(QString, said);
        auto f = openPickedWith({{"FlagMaleHigh", 7}, {"PlausibleHigh", 7}});
        auto* e = f->findChild<QLineEdit*>(box);
        QVERIFY(e);
        const auto storedNow = [&] {
            return db::scalar(qvtest::conn(), "SELECT " + column + " FROM BioTestDefinitions WHERE AgeFromDays = 0");
        };
        const auto holds = [](const db::Field& v, const QVariant& want) {
            return want.isValid() ? !v.isNull() && v.toDouble() == want.toDouble() : v.isNull();
        };
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        for (int i = 0; i < 4; ++i)
            BoxHook::push(vbOK);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), typed);
        QVERIFY2(holds(storedNow(), loaded), qPrintable(storedNow().toString()));
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY2(holds(storedNow(), stored), qPrintable(storedNow().toString()));
        if (!said.isEmpty())
            QCOMPARE(BoxHook::last().text, said);
        // What is shown and not stored is asked about on leaving.
        BoxHook::reset();
        BoxHook::setRecording(true);
        BoxHook::push(vbNo);
        QVERIFY(f->unload());
        QCOMPARE(BoxHook::last().text.endsWith("Save?"), !said.isEmpty());
    }

    void aBandKeptOnlyAtAnotherSiteIsNotWritten()
    {
        addRow("BioAnalysers", "A", "Alpha", 1);
        addRow("ST", "S", "Serum", 1);
        db::insert(qvtest::conn(), "BioTestDefinitions",
                   {{"Code", "NA"}, {"LongName", "Sodium"}, {"SampleType", "S"}, {"Analyser", "A"}, {"AgeFromDays", 0},
                    {"AgeToDays", 43830}, {"Hospital", "Elsewhere"}, {"InUse", 1}, {"MaleLow", 1}});
        auto f = std::make_unique<frmBioDefaults>();
        f->show();
        f->activate();
        f->lstParameter->setCurrentRow(0);
        f->lstParameter_Click();
        QCOMPARE(f->tMaleLow->text(), QString("1"));
        BoxHook::push(vbOK);
        QTest::keyClicks(f->tMaleLow, "2");
        QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        QCOMPARE(BoxHook::last().text, BioBandElsewhereMessage("Elsewhere"));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT MaleLow FROM BioTestDefinitions").toDouble(), 1.0);
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 1);
    }

    // The common details, plausible range and Immulite code go to the test's
    // rows at this site: for a test kept only at another site they are not
    // offered (typed, Update stored nothing and said nothing). Its switches go
    // by its code, everywhere; a test without a code offers none.
    void aTestKeptOnlyAtAnotherSiteOffersOnlyItsSwitches_data()
    {
        QTest::addColumn<QString>("hospital");
        QTest::addColumn<QString>("code");
        QTest::newRow("kept only at another site") << "Elsewhere" << "NA";
        QTest::newRow("kept here") << "" << "NA";
        QTest::newRow("kept here without a code") << "" << "";
    }
    void aTestKeptOnlyAtAnotherSiteOffersOnlyItsSwitches()
    {
        QFETCH(QString, hospital);
        QFETCH(QString, code);
        addRow("BioAnalysers", "A", "Alpha", 1);
        addRow("ST", "S", "Serum", 1);
        db::insert(qvtest::conn(), "BioTestDefinitions",
                   {{"Code", code}, {"LongName", "Sodium"}, {"SampleType", "S"}, {"Analyser", "A"}, {"AgeFromDays", 0},
                    {"AgeToDays", 43830}, {"Hospital", hospital.isEmpty() ? HospName[0] : hospital}, {"InUse", 1}});
        auto f = std::make_unique<frmBioDefaults>();
        f->show();
        f->activate();
        f->lstParameter->setCurrentRow(0);
        f->lstParameter_Click();
        const bool here = hospital.isEmpty();
        for (QWidget* w : std::initializer_list<QWidget*>{f->tPriority, f->tDP, f->tdelta, f->oDelta, f->cKnown,
                                                         f->txtCheckTime, f->cmbUnits, f->lblBarCode, f->cH,
                                                         f->chkLowLess, f->tPlausibleHigh, f->tImmuliteCode})
            QVERIFY2(w->isEnabled() == here, qPrintable(w->objectName()));
        QCOMPARE(f->cInUse->isEnabled(), !code.isEmpty());
        QCOMPARE(f->chkPrintable->isEnabled(), !code.isEmpty());
        if (code.isEmpty())
            return;
        f->cInUse->click();
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT InUse FROM BioTestDefinitions").toInt(), 0);
        QVERIFY(f->unload());
    }

    // The switches are saved by the code of the test as loaded: the host
    // code label only shows it.
    void aSwitchIsSavedByTheCodeLoadedNotTheLabel()
    {
        auto f = openPicked();
        f->lblHost->clear();
        f->cInUse->click();
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE InUse = 0").toInt(), 3);
        QVERIFY(f->unload());
    }

    void barCodeScan()
    {
        auto f = openPicked();
        QCOMPARE(f->lblBarCode->text(), QString("BC1"));
        BoxHook::pushCancel();
        f->lblBarCode_Click();
        QCOMPARE(f->lblBarCode->text(), QString("BC1"));
        QVERIFY(!f->cmdUpdate->isEnabled()); // the bar code shown is the one stored
        BoxHook::push(QString("BC9"));
        f->lblBarCode_Click();
        QVERIFY(f->cmdUpdate->isEnabled());
        BoxHook::push(QString());
        f->lblBarCode_Click();
        QCOMPARE(f->lblBarCode->text(), QString());
    }

    void amendWithoutATest()
    {
        addRow("BioAnalysers", "A", "Alpha", 1);
        auto f = std::make_unique<frmBioDefaults>();
        f->show();
        f->activate();
        BoxHook::push(vbOK);
        f->cmdAmendAgeRange_Click();
        QCOMPARE(BoxHook::last().text, PickATestMessage);
    }
};

QV_TEST(TestBioDefaultsScreen)
#include "tst_biodefaultsscreen.moc"
