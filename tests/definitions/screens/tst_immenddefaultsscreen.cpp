// The immunology and endocrinology parameter screens as a user works them:
// picking a test, a category and an analyser, typing limits and clicking
// switches, read back from the definition tables.
#include "db/Sql.h"
#include "definitions/screens/ImmEndDefaultsScreen.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;

namespace immenddefaults_fixture {

namespace tst_immenddefaultsscreen {
const QString Site = QStringLiteral("Site A");
} // namespace tst_immenddefaultsscreen

struct Def {
    QString table = "ImmTestDefinitions";
    QString code = "IGG";
    QString name = "IgG";
    QString analyser = "1";
    QString category = "Default";
    int from = 0;
    int to = 43830;
    QString hospital = tst_immenddefaultsscreen::Site;
    db::Values extra;
};

void define(const Def& d)
{
    db::Values v{{"Code", d.code},       {"ShortName", d.code},      {"LongName", d.name},
                 {"SampleType", "S"},    {"Analyser", d.analyser},   {"Category", d.category},
                 {"AgeFromDays", d.from}, {"AgeToDays", d.to},       {"Hospital", d.hospital},
                 {"InUse", 1},           {"MaleLow", 1},             {"MaleHigh", 2}};
    v += d.extra;
    db::insert(qvtest::conn(), d.table, v);
}

template <class T>
std::unique_ptr<T> open()
{
    return openScreen<T>();
}

namespace tst_immenddefaultsscreen {
void pick(ImmEndDefaultsScreen& f, const QString& name)
{
    const auto found = f.lstParameter->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    f.lstParameter->setCurrentItem(found.first());
    emit f.lstParameter->itemClicked(found.first());
}

// Types a female high of 5 on the second band (the one only Site B has) and
// gives back the row the working site then holds for it.
db::Row limitTypedOnSiteBsBand(ImmEndDefaultsScreen& f)
{
    f.g->clickCell(2, 1);
    QTest::keyClick(f.tFemaleHigh, '5');
    QTest::keyClick(f.tFemaleHigh, Qt::Key_Return);
    const QList<db::Row> rows = db::rows(0, "SELECT * FROM ImmTestDefinitions WHERE Hospital = ? AND AgeFromDays = 101", {Site});
    return rows.isEmpty() ? db::Row() : rows.first();
}
} // namespace tst_immenddefaultsscreen

void chooseAnalyser(ImmEndDefaultsScreen& f, int i)
{
    // On the indicator: a stretched button takes no click beside its text.
    QRadioButton* b = f.optAnalyser[i];
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void chooseCategory(ImmEndDefaultsScreen& f, const QString& cat)
{
    f.cCat->setCurrentIndex(f.cCat->findText(cat));
    emit f.cCat->activated(f.cCat->currentIndex());
}

QStringList names(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

double value(const QString& table, const QString& column, const QString& where)
{
    // Names come from the tests' own calls.
    return db::scalar(0, "SELECT " + column + " FROM " + table + " WHERE " + where).toDouble();
}

// Types a text into a box as the keys would and leaves the box by Enter.
void typeAndLeave(QLineEdit* e, const QString& text)
{
    e->setText(text);
    emit e->textEdited(text);
    QTest::keyClick(e, Qt::Key_Return);
}

// The boxes whose edits go to every band row of the test at the working site.
QList<QWidget*> siteBoxes(const ImmEndDefaultsScreen& f)
{
    QList<QWidget*> out{f.tPriority, f.tDP, f.tdelta, f.oDelta, f.cKnown, f.txtCheckTime, f.tUnits, f.lblBarCode,
                        f.cH, f.cJ, f.tPlausibleLow, f.tPlausibleHigh};
    if (f.chkLowLess)
        out << f.chkLowLess << f.chkHighGreater;
    return out;
}

std::unique_ptr<ImmEndDefaultsScreen> openFor(const QString& table)
{
    if (table.startsWith("Imm"))
        return openScreen<frmImmDefaults>();
    return openScreen<frmEndDefaults>();
}

class ImmEndTest : public QObject {
    Q_OBJECT
protected:
    void start()
    {
        qvtest::clean();
        m_site = HospName[0];
        HospName[0] = tst_immenddefaultsscreen::Site;
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "U", "Urine", 2);
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "Default"}, {"ListOrder", 1}});
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "Pregnant"}, {"ListOrder", 2}});
    }
    void finish() { HospName[0] = m_site; }

private:
    QString m_site;
};

} // namespace immenddefaults_fixture
using namespace immenddefaults_fixture;

class TestImmDefaultsScreen : public ImmEndTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // A limit typed key by key is written once its box is left, with the
    // common details changed meanwhile: no beginning of it is ever stored.
    void typedLimitIsWrittenWhenLeftWithTheCommonDetails()
    {
        define({.extra = {{"Units", "g/L"}, {"DP", 1}}});
        auto f = open<frmImmDefaults>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Immunology Parameter Definitions"));
        QVERIFY(!f->SSTab1->isEnabled());
        tst_immenddefaultsscreen::pick(*f, "IgG");
        QVERIFY(f->SSTab1->isEnabled());
        QCOMPARE(f->cCat->currentText(), QString("Default"));
        QCOMPARE(f->tUnits->text(), QString("g/L"));
        f->tUnits->setText("mg/L");
        f->tMaleLow->clear();
        QTest::keyClick(f->tMaleLow, '3');
        QTest::keyClick(f->tMaleLow, '2');
        QCOMPARE(value("ImmTestDefinitions", "MaleLow", "Code = 'IGG'"), 1.0);
        QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        QCOMPARE(value("ImmTestDefinitions", "MaleLow", "Code = 'IGG'"), 32.0);
        QCOMPARE(db::scalar(0, "SELECT Units FROM ImmTestDefinitions").toString(), QString("mg/L"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions").toInt(), 1);

        // A limit box that holds no number writes nothing, with a word: the
        // box never shows "abc" over a stored 0.
        f->tMaleHigh->clear();
        QTest::keyClicks(f->tMaleHigh, "abc");
        QTest::keyClick(f->tMaleHigh, Qt::Key_Return);
        QCOMPARE(BoxHook::last().text, QString("abc is not a number"));
        QCOMPARE(value("ImmTestDefinitions", "MaleHigh", "Code = 'IGG'"), 2.0);
        f->tMaleHigh->setText("2");
        f->tfr[0]->setText("9");
        emit f->tfr[0]->textEdited("9");
        QTest::keyClick(f->tfr[0], Qt::Key_Return);
        QCOMPARE(value("ImmTestDefinitions", "FlagMaleHigh", "Code = 'IGG'"), 9.0);
        BoxHook::push(vbOK);
        f->tfr[0]->setText("abc");
        emit f->tfr[0]->textEdited("abc");
        QCOMPARE(BoxHook::last().text, QString("Wrong input"));
        QCOMPARE(value("ImmTestDefinitions", "FlagMaleHigh", "Code = 'IGG'"), 9.0);
    }

    void bandOfAnotherSiteGetsARowAtTheWorkingSite()
    {
        define({.to = 100, .extra = {{"H", 1}, {"ImmunoCode", "IM1"}}});
        define({.from = 101, .to = 43830, .hospital = "Site B", .extra = {}});
        // The test list reads the working site only.
        define({.code = "IGA", .name = "IgA", .hospital = "Site B", .extra = {}});
        auto f = open<frmImmDefaults>();
        QCOMPARE(names(f->lstParameter), QStringList{"IgG"});
        tst_immenddefaultsscreen::pick(*f, "IgG");
        QCOMPARE(f->bands().size(), 2);
        QVERIFY(f->cH->isChecked());
        QCOMPARE(f->lblHost->text(), QString("IGG"));
        f->g->clickCell(2, 1);
        QCOMPARE(f->selectedBand(), 1);
        f->tPriority->setText("7");
        QTest::keyClick(f->tFemaleHigh, '5');
        QTest::keyClick(f->tFemaleHigh, Qt::Key_Return);
        const db::Row r =
            db::rows(0, "SELECT * FROM ImmTestDefinitions WHERE Hospital = ? AND AgeFromDays = 101", {tst_immenddefaultsscreen::Site}).first();
        QCOMPARE(r["Code"].toString(), QString("IGG"));
        QCOMPARE(r["ShortName"].toString(), QString("IGG"));
        QCOMPARE(r["Analyser"].toString(), QString("1"));
        QCOMPARE(r["Category"].toString(), QString("Default"));
        QCOMPARE(r["InUse"].toInt(), 1);
        QCOMPARE(r["H"].toInt(), 1);
        QCOMPARE(r["ImmunoCode"].toString(), QString("IM1"));
        QCOMPARE(r["FemaleHigh"].toDouble(), 5.0);
        QCOMPARE(r["PrintPriority"].toInt(), 7);
        QCOMPARE(value("ImmTestDefinitions", "FemaleHigh", "Hospital = 'Site B' AND Code = 'IGG'"), 0.0);
    }

    // The test's code and short name as loaded go with its switches and with
    // a band row added at the working site: their labels only show them.
    void theCodeAndShortNameLoadedAreWrittenNotTheLabels()
    {
        define({.to = 100, .extra = {}});
        define({.from = 101, .to = 43830, .hospital = "Site B", .extra = {}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        f->lblHost->clear();
        f->lblShortName->setText("XX");
        f->cEOD->click();
        QCOMPARE(db::scalar(0, "SELECT Eod FROM ImmTestDefinitions WHERE Hospital = ? AND AgeFromDays = 0",
                            {tst_immenddefaultsscreen::Site})
                     .toInt(),
                 1);
        const db::Row r = tst_immenddefaultsscreen::limitTypedOnSiteBsBand(*f);
        QCOMPARE(r["Code"].toString(), QString("IGG"));
        QCOMPARE(r["ShortName"].toString(), QString("IGG"));
    }

    void analyserChoiceListsItsTests()
    {
        define({.code = "A1", .name = "Immage test", .extra = {}});
        define({.code = "N1", .name = "No analyser", .analyser = "", .extra = {}});
        define({.code = "N2", .name = "Null analyser", .extra = {}});
        db::exec(0, "UPDATE ImmTestDefinitions SET Analyser = NULL WHERE Code = 'N2'");
        define({.code = "C1", .name = "CAP test", .analyser = "ImmunoCAP", .extra = {}});
        auto f = open<frmImmDefaults>();
        QVERIFY(f->optAnalyser[0]->isChecked());
        QCOMPARE(names(f->lstParameter), QStringList{"Immage test"});
        chooseAnalyser(*f, 3);
        QCOMPARE(names(f->lstParameter), (QStringList{"No analyser", "Null analyser"}));
        chooseAnalyser(*f, 4);
        QCOMPARE(names(f->lstParameter), QStringList{"CAP test"});
        QVERIFY(f->fraImmulite->isHidden());
        chooseAnalyser(*f, 1);
        QVERIFY(!f->fraImmulite->isHidden());
    }

    void switchesGoByCodeOrByNameAndAnalyser()
    {
        define({});
        define({.analyser = "2", .category = "Pregnant", .extra = {}});
        define({.hospital = "Site B", .extra = {}});
        define({.code = "OTH", .name = "Other", .extra = {}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        // Empty PrnRR and vward read as ticked and nothing is written by showing them.
        QVERIFY(f->cRR->isChecked());
        QVERIFY(f->chkVward->isChecked());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE PrnRR IS NOT NULL OR vward IS NOT NULL").toInt(), 0);
        f->cInUse->setChecked(true);
        f->cInUse->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE InUse = 0").toInt(), 3);
        f->cEOD->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE Eod = 1").toInt(), 2);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE Eod = 1 AND Analyser = '1'").toInt(), 2);
    }

    void categoryRowsOverTheDefaultRow()
    {
        define({.extra = {{"H", 1}, {"PrintPriority", 4}, {"PlausibleHigh", 100}}});
        define({.category = "Pregnant", .extra = {{"H", 0}, {"PrintPriority", 9}, {"PlausibleHigh", 50}}});
        db::exec(0, "UPDATE ImmTestDefinitions SET MaleLow = 3 WHERE Category = 'Pregnant'");
        define({.category = "Pregnant", .from = 43831, .to = 50000, .extra = {}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        QCOMPARE(f->bands().size(), 1);
        chooseCategory(*f, "Pregnant");
        // The new category's bands are listed with its ranges, and the test's
        // details as that category holds them: its rows are where they are saved.
        QCOMPARE(f->bands().size(), 2);
        QVERIFY(!f->cH->isChecked());
        QCOMPARE(f->tPriority->text(), QString("9"));
        QCOMPARE(f->tMaleLow->text(), QString("3"));
        QCOMPARE(f->tPlausibleHigh->text(), QString("50"));
        f->tFemaleLow->setText("8");
        emit f->tFemaleLow->textEdited("8");
        QTest::keyClick(f->tFemaleLow, Qt::Key_Return);
        QCOMPARE(value("ImmTestDefinitions", "FemaleLow", "Category = 'Pregnant' AND AgeFromDays = 0"), 8.0);
        QCOMPARE(value("ImmTestDefinitions", "FemaleLow", "Category = 'Default'"), 0.0);
    }

    // The units shown for a category are those its rows hold (the ones a
    // save writes over), not the Default rows': a change is stored on the
    // category's rows at once, without a refusal, the Default rows untouched.
    void aCategoryShowsAndKeepsItsOwnUnits_data()
    {
        QTest::addColumn<bool>("sameBands");
        QTest::newRow("the category's bands as the Default ones") << true;
        QTest::newRow("the category with bands of its own") << false;
    }
    void aCategoryShowsAndKeepsItsOwnUnits()
    {
        QFETCH(bool, sameBands);
        define({.code = "IGM", .name = "IgM", .extra = {{"Units", "g/L"}, {"DP", 2}}});
        define({.code = "IGM", .name = "IgM", .category = "Pregnant", .to = sameBands ? 43830 : 6000,
                .extra = {{"Units", "mg/dL"}, {"DP", 1}}});
        if (!sameBands)
            define({.code = "IGM", .name = "IgM", .category = "Pregnant", .from = 6001, .to = 43830,
                    .extra = {{"Units", "mg/dL"}, {"DP", 1}}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgM");
        QCOMPARE(f->tUnits->text(), QString("g/L"));
        chooseCategory(*f, "Pregnant");
        QCOMPARE(f->tUnits->text(), QString("mg/dL"));
        QCOMPARE(f->tDP->text(), QString("1"));
        const qsizetype before = BoxHook::shown().size();
        typeAndLeave(f->tUnits, "mg/L");
        QCOMPARE(BoxHook::shown().size(), before);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE Units = 'mg/L' AND Category = 'Pregnant'")
                     .toInt(),
                 sameBands ? 1 : 2);
        QCOMPARE(db::scalar(0, "SELECT Units FROM ImmTestDefinitions WHERE Category = 'Default'").toString(), QString("g/L"));
    }

    // A category whose bands differ from the Default ones still shows the
    // test's units, decimals and short name, and a limit typed there writes no
    // empties over them; a plausible limit typed there is stored.
    // A number box of the common details holding a text is refused with a
    // word, never stored as the number it begins with.
    void commonNumberTypedAsTextIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("print priority with a trailing text") << "tPriority" << "12abc";
        QTest::newRow("check time with a comma") << "txtCheckTime" << "4,5";
    }
    void commonNumberTypedAsTextIsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        define({.extra = {{"PrintPriority", 4}, {"CheckTime", 2}}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        auto* e = f->findChild<QLineEdit*>(box);
        QVERIFY(e);
        BoxHook::push(vbOK);
        e->setText(typed);
        emit e->textEdited(typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(BoxHook::last().text, typed + " is not a number");
        QCOMPARE(db::scalar(0, "SELECT PrintPriority || '/' || CheckTime FROM ImmTestDefinitions").toString(), QString("4/2"));
    }

    void categoryWithItsOwnBandsKeepsTheTestsDetails()
    {
        define({.extra = {{"Units", "g/L"}, {"DP", 2}, {"PlausibleHigh", 100}}});
        define({.category = "Pregnant", .from = 0, .to = 6000, .extra = {{"Units", "g/L"}, {"DP", 2}}});
        define({.category = "Pregnant", .from = 6001, .to = 43830, .extra = {{"Units", "g/L"}, {"DP", 2}}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        chooseCategory(*f, "Pregnant");
        QCOMPARE(f->bands().size(), 2);
        QCOMPARE(f->tUnits->text(), QString("g/L"));
        QCOMPARE(f->tDP->text(), QString("2"));
        QCOMPARE(f->lblShortName->text(), QString("IGG"));
        f->tFemaleLow->setText("0.45");
        emit f->tFemaleLow->textEdited("0.45");
        QTest::keyClick(f->tFemaleLow, Qt::Key_Return);
        QCOMPARE(value("ImmTestDefinitions", "FemaleLow", "Category = 'Pregnant' AND AgeFromDays = 0"), 0.45);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE Units = 'g/L' AND DP = 2").toInt(), 3);
        f->tPlausibleHigh->setText("70");
        emit f->tPlausibleHigh->textEdited("70");
        QTest::keyClick(f->tPlausibleHigh, Qt::Key_Return);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE PlausibleHigh = 70 AND Category = 'Pregnant'")
                     .toInt(),
                 2);
    }

    void missingValuesShowEmptyAndNothingOfTheLastTestIsWritten()
    {
        define({.extra = {{"Units", "g/L"}, {"DP", 2}, {"DeltaLimit", 5}}});
        define({.code = "IGA", .name = "IgA", .extra = {}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        QCOMPARE(f->tUnits->text(), QString("g/L"));
        tst_immenddefaultsscreen::pick(*f, "IgA");
        QCOMPARE(f->tUnits->text(), QString());
        QCOMPARE(f->tdelta->text(), QString());
        f->g->clickCell(1, 1);
        QCOMPARE(f->tUnits->text(), QString());
        QCOMPARE(db::scalar(0, "SELECT COALESCE(Units, '') FROM ImmTestDefinitions WHERE Code = 'IGA'").toString(), QString());
        QVERIFY(db::scalar(0, "SELECT DP FROM ImmTestDefinitions WHERE Code = 'IGA'").isNull());
        // Cancel on the scan keeps the bar code.
        f->lblBarCode->setText("BC1");
        BoxHook::pushCancel();
        f->lblBarCode_Click();
        QCOMPARE(f->lblBarCode->text(), QString("BC1"));
        QCOMPARE(db::scalar(0, "SELECT BarCode FROM ImmTestDefinitions WHERE Code = 'IGA'").toString(), QString("BC1"));
        QCOMPARE(db::scalar(0, "SELECT Units FROM ImmTestDefinitions WHERE Code = 'IGA'").toString(), QString());
        QCOMPARE(db::scalar(0, "SELECT Units FROM ImmTestDefinitions WHERE Code = 'IGG'").toString(), QString("g/L"));
    }

    // Each box writes only its own column, over the value the screen showed:
    // a limit on the band shown alone, a common detail or the plausible range
    // on every row its rule reaches; a column another workstation changed
    // meanwhile in another column stays, the same column is refused with one
    // sentence and the typing stays on the screen.
    void typedFieldWritesItsColumnOverWhatWasShown_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("elsewhere"); // set to 77 on every row after the screen showed them
        QTest::addColumn<QString>("check");     // what the rows hold after
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        const QString imm = "ImmTestDefinitions", end = "EndTestDefinitions";
        QTest::newRow("immunology limit typed; another limit changed elsewhere stays")
            << imm << "tMaleLow" << "4" << "MaleHigh" << "MaleLow = 4 AND MaleHigh = 77 AND AgeFromDays = 0" << 1 << false;
        QTest::newRow("immunology limit typed over the same limit changed elsewhere")
            << imm << "tMaleLow" << "4" << "MaleLow" << "MaleLow = 77" << 2 << true;
        QTest::newRow("immunology print priority to every band; the delta elsewhere stays")
            << imm << "tPriority" << "5" << "DeltaLimit" << "PrintPriority = 5 AND DeltaLimit = 77" << 2 << false;
        QTest::newRow("immunology print priority over one changed elsewhere")
            << imm << "tPriority" << "5" << "PrintPriority" << "PrintPriority = 77" << 2 << true;
        QTest::newRow("endocrinology flag limit typed; another limit changed elsewhere stays")
            << end << "tfr_3" << "0.5" << "FlagMaleHigh"
            << "FlagFemaleLow = 0.5 AND FlagMaleLow = 0.5 AND FlagMaleHigh = 77 AND AgeFromDays = 0" << 1 << false;
        QTest::newRow("endocrinology delta to every band; the decimals elsewhere stay")
            << end << "tdelta" << "3" << "DP" << "DeltaLimit = 3 AND DP = 77" << 2 << false;
        QTest::newRow("endocrinology plausible high over one changed elsewhere")
            << end << "tPlausibleHigh" << "70" << "PlausibleHigh" << "PlausibleHigh = 77" << 2 << true;
    }
    void typedFieldWritesItsColumnOverWhatWasShown()
    {
        QFETCH(QString, table);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, elsewhere);
        QFETCH(QString, check);
        QFETCH(int, rows);
        QFETCH(bool, refused);
        const bool imm = table.startsWith("Imm");
        const QString name = imm ? "IgG" : "TSH";
        for (const int from : {0, 366})
            define({.table = table, .code = name.toUpper(), .name = name, .analyser = imm ? "1" : "ADM",
                    .from = from, .to = from == 0 ? 365 : 43830, .extra = {}});
        std::unique_ptr<ImmEndDefaultsScreen> f;
        if (imm)
            f = open<frmImmDefaults>();
        else
            f = open<frmEndDefaults>();
        tst_immenddefaultsscreen::pick(*f, name);
        QCOMPARE(f->selectedBand(), 0);
        // Names come from the rows above.
        db::exec(0, "UPDATE " + table + " SET " + elsewhere + " = 77");
        auto* e = f->findChild<QLineEdit*>(box);
        QVERIFY(e);
        BoxHook::push(vbOK);
        e->setText(typed);
        emit e->textEdited(typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(BoxHook::last().text.startsWith("The definition of " + name + " was changed at another workstation"),
                 refused);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM " + table + " WHERE " + check).toInt(), rows);
        QCOMPARE(e->text(), typed);
        // Nothing else was written: each row still holds what it was given.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM " + table + " WHERE MaleLow = 1 OR MaleLow = 77 OR MaleLow = 4")
                     .toInt(),
                 2);
    }

    void limitWithoutABandAsksForOne()
    {
        auto f = open<frmImmDefaults>();
        BoxHook::push(vbOK);
        f->tMaleLow->setText("4");
        f->SaveNormals();
        QCOMPARE(BoxHook::last().text, QString("SELECT Age Range"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions").toInt(), 0);
    }
};

// What the screen offers for a test the working site keeps no row of in the
// chosen category, immunology and endocrinology alike.
class TestImmEndSiteRows : public ImmEndTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // The common details and the plausible range go to the working site's
    // rows of the category: kept only at another site, they are not offered
    // (typed, they were neither stored nor refused). A limit typed on the band
    // adds the band's row here, carrying the test's details as shown; from
    // then on the details are offered and stored there alone.
    void categoryKeptElsewhereIsOfferedOnceALimitAddsItsRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("defaultSite"); // where the Default row is kept
        QTest::newRow("immunology category kept at another site") << "ImmTestDefinitions" << "Pregnant" << "Site A";
        QTest::newRow("endocrinology category kept at another site") << "EndTestDefinitions" << "Pregnant" << "Site A";
        QTest::newRow("endocrinology test kept only at another site") << "EndTestDefinitions" << "Default" << "Site B";
    }
    void categoryKeptElsewhereIsOfferedOnceALimitAddsItsRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, category);
        QFETCH(QString, defaultSite);
        const bool imm = table.startsWith("Imm");
        const QString name = imm ? "IgG" : "TSH";
        const Def test{.table = table, .code = name.toUpper(), .name = name, .analyser = imm ? "1" : "ADM",
                       .hospital = defaultSite,
                       .extra = {{"Units", "g/L"}, {"DP", 2}, {"PrintPriority", 4}, {"CheckTime", 3}, {"H", 1},
                                 {"PlausibleHigh", 100}}};
        define(test);
        if (category != "Default") {
            Def other = test;
            other.category = category;
            other.hospital = "Site B";
            define(other);
        }
        auto f = openFor(table);
        tst_immenddefaultsscreen::pick(*f, name);
        if (category != "Default")
            chooseCategory(*f, category);
        QCOMPARE(f->bands().size(), 1);
        QVERIFY(f->tMaleLow->isEnabled());
        QVERIFY(f->cEOD->isEnabled());
        for (QWidget* w : siteBoxes(*f))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));

        typeAndLeave(f->tFemaleHigh, "5");
        const QString added = "Hospital = 'Site A' AND Category = '" + category + "'";
        // The names come from the rows above.
        const auto here = db::rows(0, "SELECT * FROM " + table + " WHERE " + added);
        QCOMPARE(int(here.size()), 1);
        QCOMPARE(here.first()["FemaleHigh"].toDouble(), 5.0);
        QCOMPARE(here.first()["Units"].toString(), QString("g/L"));
        QCOMPARE(here.first()["DP"].toInt(), 2);
        QCOMPARE(here.first()["PrintPriority"].toInt(), 4);
        QCOMPARE(here.first()["CheckTime"].toInt(), 3);
        QCOMPARE(here.first()["H"].toInt(), 1);
        for (QWidget* w : siteBoxes(*f))
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

        typeAndLeave(f->tPriority, "6");
        typeAndLeave(f->tPlausibleHigh, "70");
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM " + table + " WHERE PrintPriority = 6 AND " + added).toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM " + table + " WHERE PlausibleHigh = 70 AND " + added).toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM " + table + " WHERE PrintPriority = 4").toInt(),
                 category == "Default" ? 1 : 2);
        const qsizetype shown = BoxHook::shown().size();
        QVERIFY(f->unload());
        QCOMPARE(BoxHook::shown().size(), shown);
    }

    // A category without any row of the test has no band: nothing typed there
    // could be stored, so nothing is offered but the age-band editor.
    void categoryWithoutTheTestOffersOnlyTheBandEditor_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("immunology") << "ImmTestDefinitions";
        QTest::newRow("endocrinology") << "EndTestDefinitions";
    }
    void categoryWithoutTheTestOffersOnlyTheBandEditor()
    {
        QFETCH(QString, table);
        const bool imm = table.startsWith("Imm");
        const QString name = imm ? "IgG" : "TSH";
        define({.table = table, .code = name.toUpper(), .name = name, .analyser = imm ? "1" : "ADM", .extra = {}});
        auto f = openFor(table);
        tst_immenddefaultsscreen::pick(*f, name);
        QVERIFY(f->tPriority->isEnabled());
        chooseCategory(*f, "Pregnant");
        QVERIFY(f->bands().isEmpty());
        QVERIFY(!f->SSTab1->isEnabled());
        for (QWidget* w : siteBoxes(*f) + QList<QWidget*>{f->cInUse, f->cEOD, f->tImmuliteCode})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(f->bAmendAgeRange->isEnabled());
        chooseCategory(*f, "Default");
        QVERIFY(f->tPriority->isEnabled());
        QVERIFY(f->cInUse->isEnabled());
    }

    // The rows a common detail goes to went meanwhile (the category's bands
    // of this site removed at another workstation) while the row it was shown
    // from stayed: refused in one sentence, the typing kept, never told stored.
    void detailsWhoseRowsWentMeanwhileAreRefused()
    {
        define({.extra = {{"PrintPriority", 4}}});
        define({.category = "Pregnant", .extra = {{"PrintPriority", 4}}});
        auto f = open<frmImmDefaults>();
        tst_immenddefaultsscreen::pick(*f, "IgG");
        chooseCategory(*f, "Pregnant");
        QVERIFY(f->tPriority->isEnabled());
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, "DELETE FROM ImmTestDefinitions WHERE Category = 'Pregnant'");
        BoxHook::push(vbOK);
        typeAndLeave(f->tPriority, "6");
        QVERIFY2(BoxHook::last().text.startsWith("The definition of IgG was changed at another workstation"),
                 qPrintable(BoxHook::last().text));
        QCOMPARE(f->tPriority->text(), QString("6"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE PrintPriority = 6").toInt(), 0);
    }
};

class TestEndDefaultsScreen : public ImmEndTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void analyserCaptionsComeFromOptions()
    {
        SaveOptionSetting("EndAn1", "Roche");
        SaveOptionSetting("EndAn3", "Immulite");
        define({.table = "EndTestDefinitions", .code = "TSH", .name = "TSH", .analyser = "R", .extra = {}});
        define({.table = "EndTestDefinitions", .code = "FT4", .name = "FT4", .analyser = "Immulite", .hospital = "Site B", .extra = {}});
        define({.table = "EndTestDefinitions", .code = "PRL", .name = "Prolactin", .analyser = "ADM", .extra = {}});
        auto f = open<frmEndDefaults>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Endocrinology Parameter Definitions"));
        QVERIFY(f->optAnalyser[3]->isChecked());
        QCOMPARE(f->optAnalyser[0]->text(), QString("Roche"));
        QCOMPARE(names(f->lstParameter), QStringList{"Prolactin"});
        chooseAnalyser(*f, 0);
        QCOMPARE(names(f->lstParameter), QStringList{"TSH"});
        chooseAnalyser(*f, 2);
        QCOMPARE(names(f->lstParameter), QStringList{"FT4"});
        // An empty caption lists the tests without analyser.
        f->optAnalyser[1]->setChecked(true);
        f->optAnalyser_Click(1);
        QCOMPARE(names(f->lstParameter), QStringList());
        QCOMPARE(EndAnalyserCode(0, "Olympus"), QString("A"));
        QCOMPARE(EndAnalyserCode(0, "integra"), QString("I"));
        QCOMPARE(EndAnalyserCode(1, "Roche"), QString("R"));
    }

    void writesGoByNameSampleTypeCategoryAndSite()
    {
        define({.table = "EndTestDefinitions", .code = "TSH", .name = "TSH", .analyser = "ADM", .extra = {}});
        define({.table = "EndTestDefinitions", .code = "TSH", .name = "TSH", .analyser = "R", .from = 43831, .to = 50000, .extra = {}});
        define({.table = "EndTestDefinitions", .code = "TSH", .name = "TSH", .analyser = "ADM", .category = "Pregnant", .extra = {}});
        define({.table = "EndTestDefinitions", .code = "TSX", .name = "TSH", .analyser = "R", .hospital = "Site B", .extra = {}});
        auto f = open<frmEndDefaults>();
        tst_immenddefaultsscreen::pick(*f, "TSH");
        // Every analyser's and site's band shows.
        QCOMPARE(f->bands().size(), 3);
        f->g->clickCell(3, 1);
        f->tMaleHigh->clear();
        QTest::keyClick(f->tMaleHigh, '6');
        QTest::keyClick(f->tMaleHigh, Qt::Key_Return);
        QCOMPARE(value("EndTestDefinitions", "MaleHigh", "AgeFromDays = 43831 AND Analyser = 'R'"), 6.0);

        f->chkLowLess->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM EndTestDefinitions WHERE ShowLessThan = 1").toInt(), 2);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM EndTestDefinitions WHERE ShowLessThan = 1 AND Category = 'Default' "
                               "AND Hospital = 'Site A'")
                     .toInt(),
                 2);
        f->cEOD->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM EndTestDefinitions WHERE Eod = 1").toInt(), 4);
        // Picking another test writes nothing.
        define({.table = "EndTestDefinitions", .code = "FT4", .name = "FT4", .analyser = "ADM", .extra = {}});
        f->FilllParameter();
        tst_immenddefaultsscreen::pick(*f, "FT4");
        QVERIFY(!f->chkLowLess->isChecked());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM EndTestDefinitions WHERE ShowLessThan = 1").toInt(), 2);
    }

    // Another analyser chosen while a detail waits unsaved: "Cancel" keeps
    // the test, its typing and the analyser it was listed under, whatever the
    // other choices' captions.
    void analyserChoiceGivenUpKeepsTheChoiceShown_data()
    {
        QTest::addColumn<QString>("secondCaption");
        QTest::newRow("a choice without caption") << "";
        QTest::newRow("every choice captioned") << "Rx";
    }
    void analyserChoiceGivenUpKeepsTheChoiceShown()
    {
        QFETCH(QString, secondCaption);
        SaveOptionSetting("EndAn1", "Roche");
        SaveOptionSetting("EndAn2", secondCaption);
        define({.table = "EndTestDefinitions", .code = "TSH", .name = "TSH", .analyser = "ADM", .extra = {{"Units", "g/L"}}});
        define({.table = "EndTestDefinitions", .code = "FT4", .name = "FT4", .analyser = "R", .extra = {}});
        auto f = open<frmEndDefaults>();
        tst_immenddefaultsscreen::pick(*f, "TSH");
        f->tUnits->setText("mg/L");
        BoxHook::push(vbCancel);
        chooseAnalyser(*f, 0);
        QCOMPARE(BoxHook::shown().size(), 1);
        QVERIFY(f->optAnalyser[3]->isChecked());
        QCOMPARE(names(f->lstParameter), QStringList{"TSH"});
        QCOMPARE(f->tUnits->text(), QString("mg/L"));
        BoxHook::reset();
        // Listed again (another sample type chosen and back) under the choice shown.
        f->FilllParameter();
        QCOMPARE(names(f->lstParameter), QStringList{"TSH"});
    }

    void categoryWithoutATestWritesNothing()
    {
        define({.table = "EndTestDefinitions", .code = "TSH", .name = "TSH", .analyser = "ADM", .extra = {}});
        auto f = open<frmEndDefaults>();
        f->tMaleLow->setText("keep");
        chooseCategory(*f, "Pregnant");
        QCOMPARE(f->tMaleLow->text(), QString("keep"));
        QCOMPARE(value("EndTestDefinitions", "MaleLow", "Code = 'TSH'"), 1.0);
    }
};

QV_TEST(TestImmDefaultsScreen)
QV_TEST(TestEndDefaultsScreen)
QV_TEST(TestImmEndSiteRows)
#include "tst_immenddefaultsscreen.moc"
