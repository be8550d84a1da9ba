// The blood gas definition screens as a user works them: choosing the sample
// condition, typing ranges, updating the common details and adding a test.
#include "db/Sql.h"
#include "definitions/screens/frmBgaDefaults.h"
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
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;

namespace {

namespace tst_bgascreens {
const QString Site = QStringLiteral("Site A");
} // namespace tst_bgascreens

void bgaRow(const QString& code, const QString& name, const QString& sampleType, const QVariant& from,
            const QVariant& to, const QString& hospital = tst_bgascreens::Site)
{
    db::insert(qvtest::conn(), "BgaTestDefinitions",
               {{"Code", code}, {"LongName", name}, {"ShortName", code}, {"SampleType", sampleType},
                {"AgeFromDays", from}, {"AgeToDays", to}, {"Hospital", hospital}, {"InUse", 1}, {"MaleLow", 1},
                {"FlagMaleLow", 1}, {"FlagFemaleLow", 1}, {"PrintPriority", 1}, {"Category", QString()}});
}

namespace tst_bgascreens {
QStringList items(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

void pick(frmBgaDefaults& f, const QString& name)
{
    const auto found = f.lstParameter->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    f.lstParameter->setCurrentItem(found.first());
    emit f.lstParameter->itemClicked(found.first());
}
} // namespace tst_bgascreens

// Typed, then left by Enter: a limit box stores what it shows once it is left.
void type(QLineEdit* e, const QString& text)
{
    e->setText(text);
    emit e->textEdited(text);
    QTest::keyClick(e, Qt::Key_Return);
}

double number(const QString& sql) { return db::scalar(0, sql).toDouble(); }

} // namespace

class TestBgaScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        m_site = HospName[0];
        HospName[0] = tst_bgascreens::Site;
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "A", "Arterial", 2);
        addRow("UN", "K", "kPa", 1);
    }
    void cleanup() { HospName[0] = m_site; }

    void sampleConditionChoosesTheTests()
    {
        bgaRow("PH", "pH", "S", 0, 43830);
        bgaRow("UPH", "Urine pH", "U", 0, 43830);
        bgaRow("PO2", "pO2", "A", 0, 43830);
        auto f = openScreen<frmBgaDefaults>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Blood Gas Parameter Definitions"));
        QVERIFY(f->oSU[0]->isChecked());
        QCOMPARE(tst_bgascreens::items(f->lstParameter), QStringList{"pH"});
        QTest::mouseClick(f->oSU[1], Qt::LeftButton);
        QCOMPARE(tst_bgascreens::items(f->lstParameter), QStringList{"Urine pH"});
        QTest::mouseClick(f->oSU[2], Qt::LeftButton);
        QCOMPARE(tst_bgascreens::items(f->lstParameter), QStringList{"pO2"});
    }

    void bandsOfEverySiteEditsOfThisSite()
    {
        bgaRow("PH", "pH", "S", 0, 0);
        bgaRow("PH", "pH", "S", 1, 43830, "Site B");
        bgaRow("PH", "pH", "S", 1, 43830);
        bgaRow("PH", "pH", "S", 43831, QVariant());
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        QCOMPARE(f->bands().size(), 4);
        QCOMPARE(f->bands().at(3).to, 43870);
        QCOMPARE(f->lblHost->text(), QString("PH"));
        f->grdAge->clickCell(2, 1);
        type(f->tMaleHigh, "7.45");
        QCOMPARE(number("SELECT MaleHigh FROM BgaTestDefinitions WHERE AgeFromDays = 1 AND Hospital = 'Site A'"), 7.45);
        QVERIFY(db::scalar(0, "SELECT MaleHigh FROM BgaTestDefinitions WHERE Hospital = 'Site B'").isNull());
        // A text that is not a number writes nothing, with a word; empty is no limit.
        type(f->tMaleHigh, "7.4x");
        QCOMPARE(BoxHook::last().text, QString("7.4x is not a number"));
        QCOMPARE(number("SELECT MaleHigh FROM BgaTestDefinitions WHERE AgeFromDays = 1 AND Hospital = 'Site A'"), 7.45);
        type(f->tMaleHigh, "");
        QCOMPARE(number("SELECT MaleHigh FROM BgaTestDefinitions WHERE AgeFromDays = 1 AND Hospital = 'Site A'"), 0.0);
        // A female flag limit sets the male one; a male one stays alone.
        type(f->tfr[2], "8");
        QCOMPARE(f->tfr[0]->text(), QString("8"));
        const db::Row r = db::rows(0, "SELECT * FROM BgaTestDefinitions WHERE AgeFromDays = 1 AND Hospital = 'Site A'").first();
        QCOMPARE(r["FlagMaleHigh"].toDouble(), 8.0);
        QCOMPARE(r["FlagFemaleHigh"].toDouble(), 8.0);
        type(f->tfr[1], "2");
        QCOMPARE(f->tfr[3]->text(), QString("1"));
        QCOMPARE(number("SELECT FlagFemaleLow FROM BgaTestDefinitions WHERE AgeFromDays = 1 AND Hospital = 'Site A'"), 1.0);

        // Common details wait for Update, with the test list locked.
        type(f->tPriority, "5");
        QVERIFY(f->cmdUpdate->isEnabled());
        QVERIFY(!f->lstParameter->isEnabled());
        f->cmdUpdate->click();
        QVERIFY(f->lstParameter->isEnabled());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE PrintPriority = 5").toInt(), 3);
        // In Use reaches every site.
        f->cInUse->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE InUse = 0").toInt(), 4);
    }

    // The switches are saved by the code of the test as loaded: the host
    // code label only shows it.
    void aSwitchIsSavedByTheCodeLoadedNotTheLabel()
    {
        bgaRow("PH", "pH", "S", 0, 43830);
        bgaRow("PH", "pH", "S", 0, 43830, "Site B");
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        f->lblHost->clear();
        f->cInUse->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE InUse = 0 AND Code = 'PH'").toInt(), 2);
    }

    void otherSampleTypesKeepTheirCode()
    {
        bgaRow("PO2", "pO2", "A", 0, 43830);
        auto f = openScreen<frmBgaDefaults>();
        QTest::mouseClick(f->oSU[2], Qt::LeftButton);
        tst_bgascreens::pick(*f, "pO2");
        QCOMPARE(f->shownSampleType(), QString("A"));
        type(f->tFemaleLow, "10");
        QCOMPARE(number("SELECT FemaleLow FROM BgaTestDefinitions WHERE Code = 'PO2'"), 10.0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions").toInt(), 1);
        // Cancel on the scan keeps the bar code.
        f->lblBarCode->setText("B1");
        BoxHook::pushCancel();
        f->lblBarCode_Click();
        QCOMPARE(f->lblBarCode->text(), QString("B1"));
    }

    // A limit typed on a listed band is stored on the working site's row of
    // that band, whatever the band's stored bounds or site.
    void typedLimitReachesTheBandShown_data()
    {
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QString>("hospital");
        QTest::newRow("band of this site") << QVariant(0) << QVariant(43830) << tst_bgascreens::Site;
        QTest::newRow("band without an upper bound") << QVariant(0) << QVariant() << tst_bgascreens::Site;
        QTest::newRow("band without a lower bound") << QVariant() << QVariant(43830) << tst_bgascreens::Site;
        QTest::newRow("band of another site only") << QVariant(0) << QVariant(43830) << QString("Site B");
    }
    void typedLimitReachesTheBandShown()
    {
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QString, hospital);
        bgaRow("PH", "pH", "S", from, to, hospital);
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        QCOMPARE(f->selectedBand(), 0);
        type(f->tMaleHigh, "7.45");
        type(f->tfr[2], "7.5");
        const auto here = db::rows(0, "SELECT * FROM BgaTestDefinitions WHERE Hospital = ?", {tst_bgascreens::Site});
        QCOMPARE(int(here.size()), 1);
        QCOMPARE(here.first()["MaleHigh"].toDouble(), 7.45);
        QCOMPARE(here.first()["FlagFemaleHigh"].toDouble(), 7.5);
        QCOMPARE(here.first()["Code"].toString(), QString("PH"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions").toInt(),
                 hospital == tst_bgascreens::Site ? 1 : 2);
    }

    // A band limit writes only its column over the value the screen showed;
    // a band kept only at another site is copied to this one first, while
    // this site still has none and the row shown is as it was shown.
    void bandLimitWritesItsColumnOverWhatWasShown_data()
    {
        QTest::addColumn<QString>("hospital");
        QTest::addColumn<QString>("elsewhere"); // set to 77 after the screen showed the band
        QTest::addColumn<QString>("check");     // rows of this site after
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another limit changed elsewhere stays")
            << tst_bgascreens::Site << "MaleHigh" << "MaleLow = 4 AND MaleHigh = 77" << 1 << false;
        QTest::newRow("the same limit changed elsewhere is refused")
            << tst_bgascreens::Site << "MaleLow" << "MaleLow = 77" << 1 << true;
        QTest::newRow("a band of another site is copied with the limit typed")
            << "Site B" << "MaleHigh" << "MaleLow = 4 AND MaleHigh = 77" << 1 << false;
        QTest::newRow("a band of another site changed meanwhile is not copied")
            << "Site B" << "MaleLow" << "1 = 1" << 0 << true;
    }
    void bandLimitWritesItsColumnOverWhatWasShown()
    {
        QFETCH(QString, hospital);
        QFETCH(QString, elsewhere);
        QFETCH(QString, check);
        QFETCH(int, rows);
        QFETCH(bool, refused);
        bgaRow("PH", "pH", "S", 0, 43830, hospital);
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        // The name comes from the rows above.
        db::exec(0, "UPDATE BgaTestDefinitions SET " + elsewhere + " = 77");
        BoxHook::push(vbOK);
        type(f->tMaleLow, "4");
        QCOMPARE(BoxHook::last().text.startsWith("The definition of pH was changed at another workstation"), refused);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE Hospital = ? AND " + check,
                            {tst_bgascreens::Site})
                     .toInt(),
                 rows);
        QCOMPARE(f->tMaleLow->text(), QString("4"));
    }

    // Edits of the common details wait for Update: neither another sample
    // condition nor closing the screen may drop them without a word.
    void commonDetailsWaitingForUpdateAreNotLost_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("another sample condition, then Update") << "condition" << int(vbOK) << 2;
        QTest::newRow("Exit asks; Cancel keeps the screen and the edit") << "exit" << int(vbCancel) << 2;
        QTest::newRow("Exit asks; No gives the edit up") << "exit" << int(vbNo) << 0;
        QTest::newRow("Exit asks; Yes stores the edit") << "exit" << int(vbYes) << 2;
        QTest::newRow("another band asks; Cancel keeps the band and the edit") << "band" << int(vbCancel) << 2;
        QTest::newRow("another band asks; No gives the edit up") << "band" << int(vbNo) << 0;
        QTest::newRow("another band asks; Yes stores the edit") << "band" << int(vbYes) << 2;
        QTest::newRow("Amend Age Range asks; Cancel keeps the edit") << "amend" << int(vbCancel) << 2;
        QTest::newRow("Amend Age Range asks; No gives the edit up") << "amend" << int(vbNo) << 0;
    }
    void commonDetailsWaitingForUpdateAreNotLost()
    {
        QFETCH(QString, road);
        QFETCH(int, answer);
        QFETCH(int, stored);
        bgaRow("PH", "pH", "S", 0, 365);
        bgaRow("PH", "pH", "S", 366, 43830);
        bgaRow("UPH", "Urine pH", "U", 0, 43830);
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        type(f->tDP, "2");
        QVERIFY(f->cmdUpdate->isEnabled());
        if (road == QLatin1String("condition")) {
            QTest::mouseClick(f->oSU[1], Qt::LeftButton);
            f->cmdUpdate->click();
        } else if (road == QLatin1String("exit")) {
            BoxHook::push(answer);
            QCOMPARE(f->unload(), answer != vbCancel);
            QCOMPARE(BoxHook::last().text, QString("The test's details have changed. Save?"));
            if (answer == vbCancel)
                f->cmdUpdate->click();
        } else {
            const qsizetype before = BoxHook::shown().size();
            BoxHook::push(answer);
            if (answer != vbCancel)
                BoxHook::pushAction([](QDialog& d) { static_cast<Screen&>(d).unload(); });
            if (road == QLatin1String("band"))
                f->grdAge->clickCell(2, 0);
            else
                f->cmdAmendAgeRange->click();
            QVERIFY(BoxHook::shown().size() > before);
            QCOMPARE(BoxHook::shown().at(before).text, QString("The test's details have changed. Save?"));
            QCOMPARE(f->tDP->text(), answer == vbNo ? QString() : QString("2"));
            if (answer == vbCancel)
                f->cmdUpdate->click();
        }
        QCOMPARE(db::scalar(0, "SELECT MIN(DP) FROM BgaTestDefinitions WHERE Code = 'PH'").toInt(), stored);
        QCOMPARE(db::scalar(0, "SELECT MAX(DP) FROM BgaTestDefinitions WHERE Code = 'PH'").toInt(), stored);
        QVERIFY(db::scalar(0, "SELECT DP FROM BgaTestDefinitions WHERE Code = 'UPH'").isNull());
    }

    // In Use and End Of Day are stored at the click, over what the screen
    // showed, on every row of the code; once stored nothing is asked on
    // leaving. Another workstation's switch of the other box stays; its switch
    // of the same box refuses the click in one sentence, the box keeps the
    // click and a second click writes knowingly.
    void switchClickWritesOverWhatWasShown_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("elsewhere"); // set on every row after the screen showed them
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("after");     // rows of the code after the click
        QTest::newRow("in use, nothing meanwhile") << "cInUse" << "" << false << "InUse = 0 AND Eod = 0";
        QTest::newRow("end of day, nothing meanwhile") << "cEOD" << "" << false << "InUse = 1 AND Eod = 1";
        QTest::newRow("in use; end of day switched elsewhere stays") << "cInUse" << "Eod = 1" << false
                                                                     << "InUse = 0 AND Eod = 1";
        QTest::newRow("in use switched elsewhere refuses the click") << "cInUse" << "InUse = 0" << true
                                                                     << "InUse = 0 AND Eod = 0";
        QTest::newRow("end of day switched elsewhere refuses the click") << "cEOD" << "Eod = 1" << true
                                                                         << "InUse = 1 AND Eod = 1";
    }
    void switchClickWritesOverWhatWasShown()
    {
        QFETCH(QString, box);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, after);
        bgaRow("PH", "pH", "S", 0, 43830);
        bgaRow("PH", "pH", "U", 0, 43830, "Site B");
        bgaRow("PO2", "pO2", "S", 0, 43830);
        db::exec(0, "UPDATE BgaTestDefinitions SET Eod = 0");
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        auto* tick = f->findChild<QCheckBox*>(box);
        QVERIFY(tick && tick->isEnabled());
        const bool was = tick->isChecked();
        if (!elsewhere.isEmpty()) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            // The settings come from the rows above.
            db::exec(other, "UPDATE BgaTestDefinitions SET " + elsewhere + " WHERE Code = 'PH'");
        }
        const qsizetype before = BoxHook::shown().size();
        BoxHook::push(vbOK);
        tick->click();
        QCOMPARE(tick->isChecked(), !was);
        QCOMPARE(BoxHook::shown().size() > before, refused);
        if (refused)
            QVERIFY(BoxHook::last().text.startsWith("The definition of pH was changed at another workstation"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE Code = 'PH' AND " + after).toInt(), 2);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE Code = 'PO2' AND InUse = 1 AND Eod = 0").toInt(),
                 1);
        if (refused) {
            // The stored switch is now what the box shows over: a second click writes it.
            tick->click();
            QCOMPARE(tick->isChecked(), was);
            QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE Code = 'PH' AND "
                                   + QString(box == "cInUse" ? "InUse" : "Eod") + " = " + QString(was ? "1" : "0"))
                         .toInt(),
                     2);
        }
        // Nothing waits: leaving asks nothing.
        const qsizetype shown = BoxHook::shown().size();
        QVERIFY(f->unload());
        QCOMPARE(BoxHook::shown().size(), shown);
    }

    // A test kept only at another site has no row here for its plausible
    // range and common details: those boxes are not offered until a limit
    // typed on a band copies the band here; then Update stores them on that
    // copy. A test without a code offers no switch.
    void onlyWhatCanBeStoredIsOffered()
    {
        bgaRow("PH", "pH", "S", 0, 43830, "Site B");
        bgaRow("", "pCO2", "S", 0, 43830);
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        QVERIFY(f->SSTab1->isEnabled());
        QVERIFY(f->tMaleLow->isEnabled());
        QVERIFY(f->cInUse->isEnabled());
        for (QWidget* w : std::initializer_list<QWidget*>{f->tPriority, f->tDP, f->tdelta, f->cKnown, f->oDelta,
                                                         f->cmbUnits, f->lblBarCode, f->tPlausibleLow,
                                                         f->tPlausibleHigh})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        type(f->tMaleLow, "4");
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE Code = 'PH' AND Hospital = 'Site A'").toInt(), 1);
        QVERIFY(f->tPriority->isEnabled());
        QVERIFY(f->tPlausibleHigh->isEnabled());
        type(f->tPriority, "5");
        f->cmdUpdate->click();
        type(f->tPlausibleHigh, "14");
        const db::Row copy = db::rows(0, "SELECT * FROM BgaTestDefinitions WHERE Code = 'PH' AND Hospital = 'Site A'").first();
        QCOMPARE(copy["PrintPriority"].toInt(), 5);
        QCOMPARE(copy["PlausibleHigh"].toDouble(), 14.0);
        QVERIFY(db::scalar(0, "SELECT PrintPriority FROM BgaTestDefinitions WHERE Hospital = 'Site B'").toInt() != 5);

        tst_bgascreens::pick(*f, "pCO2");
        QVERIFY(f->tPriority->isEnabled());
        QVERIFY(!f->cInUse->isEnabled());
        QVERIFY(!f->cEOD->isEnabled());
    }

    // The rows an Update reaches went meanwhile (the test's bands of this site
    // removed at another workstation): refused in one sentence, the typing
    // kept, never told stored.
    void updateWhoseRowsWentMeanwhileIsRefused()
    {
        bgaRow("PH", "pH", "S", 0, 365, "Site B");
        bgaRow("PH", "pH", "S", 366, 43830);
        auto f = openScreen<frmBgaDefaults>();
        tst_bgascreens::pick(*f, "pH");
        QVERIFY(f->tPriority->isEnabled());
        db::exec(0, "DELETE FROM BgaTestDefinitions WHERE Hospital = 'Site A'");
        type(f->tPriority, "5");
        BoxHook::push(vbOK);
        f->cmdUpdate->click();
        QVERIFY(BoxHook::last().text.startsWith("The definition of pH was changed at another workstation"));
        QCOMPARE(f->tPriority->text(), QString("5"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions WHERE PrintPriority = 5").toInt(), 0);
    }

    void amendWithoutATestAsksForOne()
    {
        auto f = openScreen<frmBgaDefaults>();
        BoxHook::push(vbOK);
        f->cmdAmendAgeRange_Click();
        QCOMPARE(BoxHook::last().text, QString("Please pick a Test!"));
    }

    void addingChecksInOrderAndAddsOneSafeRow()
    {
        bgaRow("PH", "pH", "U", 0, 43830, "Site B");
        db::exec(0, "UPDATE BgaTestDefinitions SET InUse = 0");
        auto f = openScreen<frmAddBgaCode>();
        QCOMPARE(f->grdTest->textMatrix(1, 1), QString("PH"));
        QCOMPARE(f->grdTest->cellBackColor(1, 0), QColor(Qt::green));
        f->cmbSampleType->setCurrentIndex(1);
        f->txtCode->setText("ph");
        f->txtShortName->setText("pH");
        f->txtLongName->setText("pH new");
        BoxHook::push(vbOK);
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("Code already used."));
        f->txtCode->setText("hco");
        f->cmbUnits->setCurrentIndex(-1);
        BoxHook::push(vbNo);
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("No SELECT Units. Ok ?"));
        QCOMPARE(f->txtCode->text(), QString("hco"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM BgaTestDefinitions").toInt(), 1);
        f->cmbUnits->setCurrentIndex(0);
        f->cmdSave->click();
        QVERIFY(f->txtCode->text().isEmpty());
        const db::Row r = db::rows(0, "SELECT * FROM BgaTestDefinitions WHERE Code = 'HCO'").first();
        QCOMPARE(r["SampleType"].toString(), QString("A"));
        QCOMPARE(r["AgeFromDays"].toInt(), 0);
        QCOMPARE(r["AgeToDays"].toInt(), 43830);
        QCOMPARE(r["InUse"].toInt(), 1);
        QCOMPARE(r["Printable"].toInt(), 0);
        QCOMPARE(r["Category"].toString(), QString());
        QCOMPARE(r["Units"].toString(), QString("kPa"));
        QCOMPARE(f->grdTest->rows(), 3);
    }

private:
    QString m_site;
};

QV_TEST(TestBgaScreens)
#include "tst_bgascreens.moc"
