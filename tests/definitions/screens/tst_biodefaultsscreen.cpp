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
std::unique_ptr<frmBioDefaults> openPicked()
{
    addRow("BioAnalysers", "A", "Alpha", 1);
    addRow("ST", "S", "Serum", 1);
    tst_biodefaultsscreen::band(0, 364);
    tst_biodefaultsscreen::band(365, 6574);
    tst_biodefaultsscreen::band(6575, 43830);
    auto f = std::make_unique<frmBioDefaults>();
    f->show();
    f->activate();
    f->lstParameter->setCurrentRow(0);
    f->lstParameter_Click();
    return f;
}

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
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT MaleLow FROM BioTestDefinitions WHERE AgeFromDays = 365").toDouble(),
                 12.0);
        QVERIFY(db::scalar(qvtest::conn(), "SELECT MaleLow FROM BioTestDefinitions WHERE AgeFromDays = 0").isNull());
        QVERIFY(f->lstParameter->isEnabled()); // not an edit that waits for Update

        QTest::keyClicks(f->tfr[2], "4.5");
        QCOMPARE(f->tfr[0]->text(), QString("4.5"));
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
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT MIN(CheckTime) FROM BioTestDefinitions").toInt(), 1);
    }

    // Edits of the common details wait for Update: a road off the test
    // (another sample type or analyser, Exit) never drops or misdirects them.
    void commonDetailsWaitingForUpdateAreNotLost_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("another sample type, then Update") << "sample" << int(vbOK) << 2;
        QTest::newRow("another analyser, then Update") << "analyser" << int(vbOK) << 2;
        QTest::newRow("Exit asks; No keeps the screen and the edit") << "exit" << int(vbNo) << 2;
        QTest::newRow("Exit asks; Yes gives the edit up") << "exit" << int(vbYes) << 1;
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
            QCOMPARE(f->unload(), answer == vbYes);
            QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
            if (answer == vbNo)
                f->cmdUpdate->click();
        }
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE DP = ?", {stored}).toInt(), 3);
    }

    void barCodeScan()
    {
        auto f = openPicked();
        QCOMPARE(f->lblBarCode->text(), QString("BC1"));
        BoxHook::pushCancel();
        f->lblBarCode_Click();
        QCOMPARE(f->lblBarCode->text(), QString("BC1"));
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
