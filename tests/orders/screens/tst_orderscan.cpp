// Codes typed into the order screen's code box as a barcode reader sends
// them: control words, panels and tests, and the save that moves on to the
// next sample.
#include "NewOrderFixture.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace ordertest;
using qv::frmNewOrder;

namespace {

void scan(frmNewOrder& f, const QString& code)
{
    f.tinput->setFocus();
    QTest::keyClicks(f.tinput, code);
    QTest::keyClick(f.tinput, Qt::Key_Return);
}

QStringList bioRequests(qint64 sample)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Code, AnalyserID FROM BioRequests WHERE SampleID = ? ORDER BY Code",
                                     {sample}))
        out << r["Code"].toString() + "/" + r["AnalyserID"].toString();
    return out;
}

} // namespace

class TestOrderScan : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::DEPTEND.setAll(true);
        qv::DEPTIMM.setAll(true);
    }

    void controlWords()
    {
        control("ctlFBC", "CTLFBC");
        control("ctlFasting", "CTLFASTING");
        control("ctlA", "CTLA");
        control("ctlGlucose", "CTLGLUCOSE");
        control("ctlClear", "CTLCLEAR");
        control("ctlRandom", "PX"); // also a panel's barcode
        addBio("ALT", "ALT", "Alanine Transaminase");
        addPanel("Panels", "Liver", "S", "Alanine Transaminase");
        barCode("Panels", "PanelName", "Liver", "PX");
        auto f = openScreen();
        loadSample(*f, "5001");

        scan(*f, "ctlfbc");
        QCOMPARE(selected(f->lstHaem), QStringList{"FBC"});
        QCOMPARE(f->tinput->text(), QString());
        QVERIFY(f->tinput->hasFocus());
        scan(*f, "CTLFBC");
        QVERIFY(f->lstHaem->selectedItems().isEmpty());
        QVERIFY(f->changes.haem);
        QVERIFY(!f->changes.bio);

        scan(*f, "CTLFASTING");
        QVERIFY(f->oSorF[1]->isChecked());
        scan(*f, "CTLA");
        scan(*f, "CTLGLUCOSE");
        QVERIFY(!f->chkGBottle->isChecked());
        scan(*f, "PX");
        QVERIFY(f->oSorF[0]->isChecked());
        QVERIFY(f->lSerumPanel->selectedItems().isEmpty());
        QVERIFY(f->lSerumTests->selectedItems().isEmpty());

        // A code matching nothing is cleared without a word and marks biochemistry changed.
        scan(*f, "NOTHING");
        QCOMPARE(f->tinput->text(), QString());
        QVERIFY(f->changes.bio);
    }

    void panelsAndTests()
    {
        addBio("ALT", "ALT", "Alanine Transaminase");
        addBio("CA", "Ca", "Calcium");
        addBio("NA", "Na", "Sodium");
        barCode("BioTestDefinitions", "Code", "NA", "NA1");
        addPanel("Panels", "Liver", "S", "Alanine Transaminase");
        addPanel("Panels", "Bone", "S", "Calcium");
        barCode("Panels", "PanelName", "Liver", "PX");
        barCode("Panels", "PanelName", "Bone", "PX");
        auto f = openScreen();
        loadSample(*f, "5002");

        scan(*f, "px");
        QCOMPARE(selected(f->lSerumPanel), (QStringList{"Bone", "Liver"}));
        QCOMPARE(selected(f->lSerumTests), (QStringList{"Alanine Transaminase", "Calcium"}));

        // A serum test scanned while Plasma is chosen goes to the hidden
        // serum list, which a plasma save leaves out.
        f->bclear->click();
        f->optPlasma->click();
        scan(*f, "NA1");
        QCOMPARE(selected(f->lSerumTests), QStringList{"Sodium"});
        f->bsave->click();
        QCOMPARE(bioRequests(5002), QStringList());
    }

    // With immunology switched off, the site's analyser-4 tests are ordered by their barcode.
    void analyserFourTest()
    {
        qv::DEPTIMM.setAll(false);
        addBio("IGE", "IgE", "Total IgE", "S", "4");
        barCode("BioTestDefinitions", "Code", "IGE", "IM1");
        auto f = openScreen();
        loadSample(*f, "5003");
        scan(*f, "IM1");
        QCOMPARE(selected(f->lstImmunoTests), QStringList{"Total IgE"});
        f->bsave->click();
        QCOMPARE(bioRequests(5003), QStringList{"IGE/4"});
    }

    // From the menu, a scanned save offers the next number and the following
    // codes order for that sample.
    void saveMovesOn()
    {
        control("ctlSave", "CTLSAVE");
        control("ctlESR", "CTLESR");
        auto f = openScreen();
        loadSample(*f, "6001");
        scan(*f, "CTLESR");
        scan(*f, "CTLSAVE");
        QVERIFY(!f->isUnloaded());
        QCOMPARE(f->tSampleID->text(), QString("6002"));
        QVERIFY(f->tinput->hasFocus());
        QCOMPARE(f->SampleID, QString("6002"));
        QCOMPARE(db::scalar(0, "SELECT cESR FROM HaemResults WHERE SampleID = 6001").toInt(), 1);
        scan(*f, "CTLESR");
        scan(*f, "CTLSAVE");
        QCOMPARE(db::scalar(0, "SELECT cESR FROM HaemResults WHERE SampleID = 6002").toInt(), 1);
        QCOMPARE(f->tSampleID->text(), QString("6003"));
    }

    void cancelCloses()
    {
        control("ctlCancel", "CTLCANCEL");
        auto f = openScreen();
        scan(*f, "CTLCANCEL");
        QVERIFY(f->isUnloaded());
    }
};

QV_TEST(TestOrderScan)
#include "tst_orderscan.moc"
