// The haematology tab of the entry screen, offscreen, driven with clicks and
// keys: values, ranges and colours; the stored mark of hyperchromia; the
// analyser marks and the repeat button; delta lines and words; the small tests'
// ticks and answers; save, validation and its withdrawal, the ESR button.
#include "EntryFixture.h"
#include "EntryScreenFixture.h"
#include "ResultFixtures.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "results/basHaematology.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/frmEditAll.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

// The sample loaded, on the haematology tab.
void loadHaem(frmEditAll& f, qint64 n)
{
    loadSample(f, n);
    f.ssTabAll->setCurrentIndex(qv::TabHaematology);
}

qv::EditAllHaem& haem(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllHaem&>(*f.departmentTab(qv::TabHaematology));
}

// The platelets typed as 321 and, unless "", the patient's condition, by keys.
void typePlateletsAndCondition(qv::EditAllHaem& h, const QString& condition)
{
    h.tPlt->setFocus();
    h.tPlt->selectAll();
    QTest::keyClicks(h.tPlt, "321");
    if (condition.isEmpty())
        return;
    h.txtCondition->setFocus();
    h.txtCondition->selectAll();
    QTest::keyClicks(h.txtCondition, condition);
}

namespace tst_haemtab {
// A band of all ages, plausible 0.5 - 99 unless given.
void haemDef(const QString& analyte, double mLow, double mHigh, double fLow, double fHigh, const QString& printFormat,
             int from = 0, double pLow = 0.5, double pHigh = 99)
{
    db::insert(qvtest::conn(), QStringLiteral("HaemTestDefinitions"),
               {{"AnalyteName", analyte},
                {"AgeFromDays", from},
                {"AgeToDays", 43830},
                {"MaleLow", mLow},
                {"MaleHigh", mHigh},
                {"FemaleLow", fLow},
                {"FemaleHigh", fHigh},
                {"PlausibleLow", pLow},
                {"PlausibleHigh", pHigh},
                {"Printformat", printFormat},
                {"DoDelta", 0},
                {"DeltaValue", 0}});
}

void haemRow(qint64 sample, const db::Values& values)
{
    db::Values v{{"SampleID", sample}, {"RunDateTime", QDateTime(qv::Clock::now().date(), QTime(9, 5))}};
    v.append(values);
    db::insert(qvtest::conn(), QStringLiteral("HaemResults"), v);
}

db::Row stored(qint64 sample)
{
    return db::rows(0, QStringLiteral("SELECT * FROM HaemResults WHERE SampleID = ?"), {sample}).value(0);
}
} // namespace tst_haemtab

QColor base(QLineEdit* b)
{
    return b->palette().color(QPalette::Base);
}

void clickAt(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

class TestHaemTab : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        addSources();
        qv::DEPTHAEM.setAll(true);
        qv::HIGHBACK.setAll(QStringLiteral("65535")); // yellow
        qv::InterpTable().fill(QString());
    }

    void valuesRangesAndColours()
    {
        addSample(10, "SMITH JOHN", "M", "C10");
        tst_haemtab::haemDef("WBC", 4, 11, 3, 9, "1");
        tst_haemtab::haemDef("RBC", 4.5, 6.5, 3.8, 5.8, "2");
        tst_haemtab::haemDef("Hgb", 13, 17, 12, 15, "1");
        tst_haemtab::haemRow(10, {{"WBC", "12"}, {"RBC", "5"}, {"Hgb", "100"}, {"MCV", "88"}, {"Plt", "250"}, {"RDWCV", "0"},
                     {"NeutA", "3.1"}, {"NeutP", "50"}, {"LymA", "2"}, {"LymP", ""}});
        auto f = openScreen();
        loadHaem(*f, 10);
        auto& h = haem(*f);
        QCOMPARE(f->ssTabAll->tabText(qv::TabHaematology), QStringLiteral(">>Haematology<<"));
        // WBC 12 against 4 - 11: high, shown with two decimals.
        QCOMPARE(h.tWBC->text(), QStringLiteral("12.00"));
        QCOMPARE(base(h.tWBC), QColor(Qt::yellow));
        // Printformat 2 shows 5 as 5.00; the male range beside it.
        QCOMPARE(h.gRbc->textMatrix(1, 1), QStringLiteral("5.00"));
        QCOMPARE(h.gRbc->textMatrix(1, 2), QStringLiteral("4.5 - 6.5"));
        // 100 is beyond the plausible high: the implausible colours.
        QCOMPARE(h.gRbc->cellBackColor(2, 1), qv::StoredColour::fromText(qv::PLASBACK()).toQColor());
        QCOMPARE(h.gRbc->cellFontSize(2, 1), 12.0);
        // RDW of 0 leaves its row empty; a differential row needs both values.
        QCOMPARE(h.gRbc->textMatrix(9, 1), QString());
        QCOMPARE(h.grdH->textMatrix(1, 0), QStringLiteral("3.1"));
        QCOMPARE(h.grdH->textMatrix(1, 3), QStringLiteral("50"));
        QCOMPARE(h.grdH->textMatrix(2, 0), QStringLiteral("2"));
        QVERIFY(h.bValidateHaem->isEnabled());
        QVERIFY(!h.cmdSaveHaem->isEnabled());
        QVERIFY(!h.lblAgeSex->isVisible());

        // No sex: no range, the box keeps its colours, grid cells still coloured.
        db::exec(0, "UPDATE Demographics SET Sex = '' WHERE SampleID = 10");
        loadHaem(*f, 11);
        loadHaem(*f, 10);
        QCOMPARE(h.gRbc->textMatrix(1, 2), QString());
        QCOMPARE(base(h.tWBC), QColor(Qt::white));
        QCOMPARE(h.gRbc->cellBackColor(2, 1), qv::StoredColour::fromText(qv::PLASBACK()).toQColor());
        QCOMPARE(h.lblAgeSex->text(), QStringLiteral("Ref Range Not Sex Related"));

        // A sample without a row: nothing to validate.
        loadHaem(*f, 11);
        QVERIFY(!h.bValidateHaem->isEnabled());
        QCOMPARE(h.tWBC->text(), QString());
        QCOMPARE(f->ssTabAll->tabText(qv::TabHaematology), QStringLiteral("Haematology"));
    }

    void storedMarksAndIndicators()
    {
        addSample(20, "SMITH JOHN", "M");
        addSample(21, "SMITH JOHN", "M");
        tst_haemtab::haemRow(20, {{"MCHC", "36.0"}, {"ipMessage", "1"}});
        tst_haemtab::haemRow(21, {{"MCHC", "36.1"}, {"Valid", 1}, {"Printed", 1}});
        db::insert(qvtest::conn(), "HaemRepeats", {{"SampleID", 21}, {"WBC", "5"}});
        auto f = openScreen();
        loadHaem(*f, 20);
        auto& h = haem(*f);
        QCOMPARE(tst_haemtab::stored(20)["he"].toString(), QString());
        QVERIFY(h.ipflag[0]->isEnabled());
        for (int i = 1; i < 6; ++i)
            QVERIFY(!h.ipflag[size_t(i)]->isEnabled());
        QVERIFY(!h.bViewHaemRepeat->isVisible());
        QCOMPARE(h.lblHaemPrinted->text(), QStringLiteral("Not Printed"));

        loadHaem(*f, 21);
        QCOMPARE(tst_haemtab::stored(21)["he"].toString(), QStringLiteral("+"));
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("VALID"));
        QVERIFY(!h.Panel3D4->isEnabled() && !h.Panel3D7->isEnabled());
        QVERIFY(f->txtHaemComment->isReadOnly());
        QVERIFY(h.bViewHaemRepeat->isVisible());
        QVERIFY(!h.bViewHaemRepeat->isEnabled());
        QCOMPARE(h.lblHaemPrinted->text(), QStringLiteral("Already Printed"));
        qv::VIEW.setAll(true);
        loadHaem(*f, 20);
        loadHaem(*f, 21);
        QVERIFY(h.bViewHaemRepeat->isEnabled());
    }

    void deltaAndWords()
    {
        addSample(30, "BROWN ANN", "F", "C30");
        addSample(31, "BROWN ANN", "F", "C30");
        db::exec(0, "UPDATE Demographics SET SampleDate = ? WHERE SampleID = 30",
                 {QDateTime(qv::Clock::now().date().addDays(-1), QTime(8, 0))});
        tst_haemtab::haemDef("Hgb", 13, 17, 12, 15, "1", 1);
        db::exec(0, "UPDATE HaemTestDefinitions SET DoDelta = 1, DeltaValue = 2, CheckTime = 3");
        tst_haemtab::haemRow(30, {{"Hgb", "13"}});
        tst_haemtab::haemRow(31, {{"Hgb", "9.5"}, {"Plt", "100"}});
        qv::InterpTable()[21] = QStringLiteral("11.5");
        qv::InterpTable()[23] = QStringLiteral("150");
        auto f = openScreen();
        loadHaem(*f, 31);
        auto& h = haem(*f);
        QVERIFY(h.HaemPrevious);
        const QStringList lines = h.deltaLines();
        const QString delta = qv::Format(qv::Clock::now().date().addDays(-1), QStringLiteral("dd/mm/yyyy"))
                              + QStringLiteral("(30) ") + QStringLiteral("Hgb:").leftJustified(25) + "13";
        QCOMPARE(lines.value(0), delta);
        QCOMPARE(h.deltaLineColour(0), QColor(Qt::blue));
        // An empty line, then seven lines of words in red.
        QCOMPARE(lines.value(1), QString());
        QCOMPARE(lines.value(2), QStringLiteral("Anaemia        Thrombopaenia  "));
        QCOMPARE(lines.size(), 9);
        QCOMPARE(h.deltaLineColour(2), QColor(Qt::red));
    }

    void ticksAndAnswers()
    {
        addSample(40, "GREEN TOM", "M");
        tst_haemtab::haemRow(40, {{"Malaria", "Seen"}});
        auto f = openScreen();
        loadHaem(*f, 40);
        auto& h = haem(*f);
        // Ticking ESR on an empty result puts "?", unticking clears it.
        h.cESR->click();
        QCOMPARE(h.tESR->text(), QStringLiteral("?"));
        h.cESR->click();
        QCOMPARE(h.tESR->text(), QString());
        QVERIFY(!h.cESR->isChecked());
        // A result keeps its tick.
        h.tESR->setText(QStringLiteral("12"));
        QVERIFY(h.cESR->isChecked());
        h.cESR->click();
        QVERIFY(h.cESR->isChecked());
        QCOMPARE(h.tESR->text(), QStringLiteral("12"));
        QVERIFY(h.cmdSaveHaem->isEnabled());
        // Letters in the ESR are refused on leaving; "*" passes.
        h.tESR->clear();
        h.tESR->setFocus();
        QTest::keyClicks(h.tESR, "abc");
        h.tPlt->setFocus();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Result must be numeric"));
        QCOMPARE(h.tESR->text(), QStringLiteral("?"));
        qvtest::clean();
        h.tESR->setText(QStringLiteral("*"));
        h.tESR_LostFocus();
        QCOMPARE(h.tESR->text(), QStringLiteral("*"));
        QVERIFY(qv::BoxHook::shown().isEmpty());
        // Reticulocytes: both boxes.
        h.cRetics->click();
        QCOMPARE(h.tRetA->text(), QStringLiteral("?"));
        QCOMPARE(h.tRetP->text(), QStringLiteral("?"));
        // Answer boxes: clicks and keys give words; the key never enters the box.
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            clickAt(h.tMonospot);
            seen << h.tMonospot->text();
        }
        QCOMPARE(seen, (QStringList{"Negative", "Positive", "Inconclusive", ""}));
        h.tRa->setText(QStringLiteral("Negative"));
        h.tRa->setFocus();
        QTest::keyClick(h.tRa, Qt::Key_X);
        QCOMPARE(h.tRa->text(), QStringLiteral("Positive"));
        QVERIFY(h.cRA->isChecked());
        // Malaria: a stored word that is no answer stays.
        QCOMPARE(h.lblMalaria->text(), QStringLiteral("Seen"));
        clickAt(h.lblMalaria);
        QCOMPARE(h.lblMalaria->text(), QStringLiteral("Seen"));
        // A click steps on from the answer held, whatever the label shows.
        h.lblSickledex->setText(QStringLiteral("Seen"));
        clickAt(h.lblSickledex);
        QCOMPARE(h.lblSickledex->text(), QStringLiteral("Positive"));
        QVERIFY(h.chkSickledex->isChecked());
    }

    void hgbLabelAndComment()
    {
        addSample(50, "GREEN TOM", "M");
        tst_haemtab::haemRow(50, {{"WBC", "5"}, {"Hgb", "14"}, {"Plt", "200"}, {"ESR", "7"}, {"NeutA", "3"}, {"NeutP", "60"}});
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "HA"}, {"Code", "FS"}, {"Text", "Film seen"}, {"ListOrder", 1}, {"InUse", 1}});
        auto f = openScreen();
        loadHaem(*f, 50);
        auto& h = haem(*f);
        h.gRbc->clickCell(2, 0);
        QCOMPARE(h.gRbc->textMatrix(2, 1), QString());
        QCOMPARE(h.tWBC->text(), QString());
        QCOMPARE(h.tPlt->text(), QString());
        QCOMPARE(h.grdH->textMatrix(1, 0), QString());
        QCOMPARE(h.tESR->text(), QStringLiteral("7"));
        // F2 expands a code of list "HA" before the caret.
        f->txtHaemComment->setFocus();
        QTest::keyClicks(f->txtHaemComment, "See fs");
        QTest::keyClick(f->txtHaemComment, Qt::Key_F2);
        QCOMPARE(f->txtHaemComment->toPlainText(), QStringLiteral("See Film seen"));
        QVERIFY(h.cmdSaveComm->isEnabled());
    }

    // A click on a value cell lays the edit box over it; typed text goes into
    // the cell; Enter hides the box. The quick-entry box writes the selected row.
    void inPlaceEditing()
    {
        addSample(55, "GREEN TOM", "M");
        tst_haemtab::haemRow(55, {{"Hct", "0.41"}, {"MCV", "88"}});
        auto f = openScreen();
        loadHaem(*f, 55);
        auto& h = haem(*f);
        h.gRbc->clickCell(3, 1);
        QVERIFY(h.txtText->isVisible());
        QCOMPARE(h.txtText->text(), QStringLiteral("0.41"));
        QTest::keyClicks(h.txtText, "0.456");
        QCOMPARE(h.gRbc->textMatrix(3, 1), QStringLiteral("0.456"));
        QVERIFY(h.cmdSaveHaem->isEnabled());
        QTest::keyClick(h.txtText, Qt::Key_Return);
        QVERIFY(!h.txtText->isVisible());
        // The quick-entry box: an emptied value empties the range too.
        h.gRbc->setTextMatrix(4, 2, QStringLiteral("80 - 100"));
        h.gRbc->setRow(4);
        h.txtInput->setText(QStringLiteral(" "));
        QCOMPARE(h.gRbc->textMatrix(4, 1), QString());
        QCOMPARE(h.gRbc->textMatrix(4, 2), QString());
        QVERIFY(h.cmdHSaveH_Click());
        // HCT is stored as typed; the emptied MCV as empty text.
        QCOMPARE(tst_haemtab::stored(55)["Hct"].toString(), QStringLiteral("0.456"));
        QCOMPARE(tst_haemtab::stored(55)["MCV"].toString(), QString());
    }

    // A typed value is stored as the tab shows it: one the row cannot keep
    // (more than five characters, a Retic A of two decimals) is refused with a
    // word, nothing stored and the typing kept, never stored as another number.
    void typedValuesAreStoredAsShownOrRefused_data()
    {
        QTest::addColumn<QString>("column"); // Hct and MCV typed over their grid cells, RetA into its box
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("HCT of five characters") << "Hct" << "0.456" << "0.456" << "";
        QTest::newRow("HCT of six characters") << "Hct" << "0.4567" << "0.41" << "HCT holds at most 5 characters: 0.4567 was not saved.";
        QTest::newRow("MCV of six characters") << "MCV" << "100.55" << "88" << "MCV holds at most 5 characters: 100.55 was not saved.";
        QTest::newRow("Retic A of one decimal") << "RetA" << "0.5" << ".5" << "";
        QTest::newRow("Retic A, a whole number") << "RetA" << "12" << "12.0" << "";
        QTest::newRow("Retic A of two decimals") << "RetA" << "0.55" << ".4" << "Retic A holds one decimal place: 0.55 was not saved.";
    }
    void typedValuesAreStoredAsShownOrRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        addSample(57, "GREEN TOM", "M");
        tst_haemtab::haemRow(57, {{"Hct", "0.41"}, {"MCV", "88"}, {"RetA", ".4"}});
        auto f = openScreen();
        loadHaem(*f, 57);
        auto& h = haem(*f);
        if (column == QLatin1String("RetA")) {
            h.tRetA->setFocus();
            h.tRetA->selectAll();
            QTest::keyClicks(h.tRetA, typed);
        } else {
            h.gRbc->clickCell(column == QLatin1String("Hct") ? 3 : 4, 1);
            QTest::keyClicks(h.txtText, typed);
        }
        QVERIFY(h.cmdHSaveH->isEnabled());
        qv::BoxHook::reset();
        QCOMPARE(h.cmdHSaveH_Click(), refusal.isEmpty());
        QCOMPARE(qv::BoxHook::texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(tst_haemtab::stored(57)[column].toString(), stored);
        if (!refusal.isEmpty())
            QVERIFY(h.cmdHSaveH->isEnabled());
    }

    void saveAndResave()
    {
        addSample(60, "GREEN TOM", "M", "C60");
        tst_haemtab::haemDef("WBC", 4, 11, 3, 9, "2");
        auto f = openScreen();
        loadHaem(*f, 60);
        auto& h = haem(*f);
        h.tWBC->setFocus();
        QTest::keyClicks(h.tWBC, "7.2");
        h.tRetA->setText(QStringLiteral("0.5"));
        h.tMonospot->setText(QStringLiteral("Positive"));
        h.txtCondition->setText(QStringLiteral("Sickle cell trait"));
        QVERIFY(h.cmdHSaveH->isEnabled());
        QVERIFY(h.cmdHSaveH_Click());
        db::Row r = tst_haemtab::stored(60);
        QCOMPARE(r["printed"].toInt(), 0);
        QCOMPARE(r["WBC"].toString(), QStringLiteral("7.2"));
        QCOMPARE(r["RetA"].toString(), QStringLiteral(".5"));
        QCOMPARE(r["MonoSpot"].toString(), QStringLiteral("P"));
        QCOMPARE(r["Operator"].toString(), QStringLiteral("TE"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(qv::HaemConditionOf("C60"), QStringLiteral("Sickle cell trait"));
        const QDateTime run = r["RunDateTime"].toDateTime();

        // A stored WBC of 7.456 shows as 7.46 and survives a save of the comment only.
        db::exec(0, "UPDATE HaemResults SET WBC = '7.456' WHERE SampleID = 60");
        loadHaem(*f, 61);
        loadHaem(*f, 60);
        QCOMPARE(h.tWBC->text(), QStringLiteral("7.46"));
        QCOMPARE(h.tMonospot->text(), QStringLiteral("Positive"));
        f->txtHaemComment->setFocus();
        QTest::keyClicks(f->txtHaemComment, "ok");
        QVERIFY(h.cmdSaveHaem->isEnabled());
        qv::Clock::advance(120000);
        QVERIFY(h.cmdHSaveH_Click());
        r = tst_haemtab::stored(60);
        QCOMPARE(r["WBC"].toString(), QStringLiteral("7.456"));
        QCOMPARE(r["RunDateTime"].toDateTime(), run);
        // The row was not written, so there was nothing to archive; a result
        // changed archives the row it replaces.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 60"), 0);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "250");
        QVERIFY(h.cmdHSaveH_Click());
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 60"), 1);
        QCOMPARE(tst_haemtab::stored(60)["WBC"].toString(), QStringLiteral("7.456"));
    }

    void validation()
    {
        addSample(70, "GREEN TOM", "M");
        addSample(71, "GREEN TOM", "M");
        tst_haemtab::haemRow(70, {{"WBC", "5"}});
        auto f = openScreen();
        loadHaem(*f, 70);
        auto& h = haem(*f);
        // No to the demographics question: nothing saved, still on the sample.
        qv::BoxHook::push(qv::vbNo);
        h.bValidateHaem->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Do you wish to validate demographics?"));
        QCOMPARE(tst_haemtab::stored(70)["Valid"].toInt(), 0);
        QCOMPARE(f->shownSample(), 70);
        // Yes: validated, and on to the next sample, whose comment box is open
        // even with option COMMVAL.
        qv::COMMVAL.setAll(true);
        qv::BoxHook::push(qv::vbYes);
        h.bValidateHaem->click();
        QCOMPARE(tst_haemtab::stored(70)["Valid"].toInt(), 1);
        QCOMPARE(f->shownSample(), 71);
        QVERIFY(f->txtHaemComment->isEnabled());
        loadHaem(*f, 70);
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("VALID"));
        QVERIFY(!f->txtHaemComment->isEnabled());
        // A wrong password leaves it valid; the right one in lower case withdraws it.
        qv::BoxHook::push(QStringLiteral("wrong"));
        h.bValidateHaem->click();
        QCOMPARE(tst_haemtab::stored(70)["Valid"].toInt(), 1);
        qv::BoxHook::push(QStringLiteral("secret"));
        h.bValidateHaem->click();
        QCOMPARE(tst_haemtab::stored(70)["Valid"].toInt(), 0);
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("&Validate"));
        QVERIFY(h.Panel3D4->isEnabled());
        QVERIFY(!f->txtHaemComment->isReadOnly());
    }

    void esrButton()
    {
        addSample(80, "GREEN TOM", "M");
        tst_haemtab::haemRow(80, {{"ESR", "12"}});
        auto f = openScreen();
        loadHaem(*f, 80);
        auto& h = haem(*f);
        h.cmdPrintEsr->click();
        db::Row r = tst_haemtab::stored(80);
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["Printed"].toInt(), 1);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending"), 0);
        // Without a ward nothing is stored.
        addSample(81, "GREEN TOM", "M");
        db::exec(0, "UPDATE Demographics SET Ward = '' WHERE SampleID = 81");
        tst_haemtab::haemRow(81, {{"ESR", "12"}});
        loadHaem(*f, 81);
        h.cmdPrintEsr->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Must have Ward entry."));
        QCOMPARE(tst_haemtab::stored(81)["Valid"].toInt(), 0);
    }

    // Print and hold stores the typed value, validates the row and queues "H";
    // the fax button waits for a validated result.
    void printRequests()
    {
        addSample(95, "GREEN TOM", "M");
        tst_haemtab::haemRow(95, {{"WBC", "5"}, {"Plt", "300"}});
        auto f = openScreen();
        loadHaem(*f, 95);
        auto& h = haem(*f);
        QVERIFY(!f->bFAX->isEnabled());
        // Other tabs fax as before.
        f->ssTabAll->setCurrentIndex(qv::TabDemographics);
        QVERIFY(f->bFAX->isEnabled());
        f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        QVERIFY(!f->bFAX->isEnabled());
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "1");
        f->cmdPrintHold->click();
        db::Row r = tst_haemtab::stored(95);
        QCOMPARE(r["Plt"].toString(), QStringLiteral("3001"));
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["Printed"].toInt(), 1);
        QCOMPARE(r["WBC"].toString(), QStringLiteral("5"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 95 AND Department = 'H'"), 1);
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("VALID"));
        QVERIFY(f->bFAX->isEnabled());
    }

    // Whatever is typed on the haematology tab brings one question on
    // leaving the sample, never a second about the comments.
    void oneQuestionForTheTab_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("an ESR") << "tESR";
        QTest::newRow("a comment") << "txtHaemComment";
        QTest::newRow("MPXI") << "txtMPXI";
        QTest::newRow("LI") << "txtLI";
    }
    void oneQuestionForTheTab()
    {
        QFETCH(QString, box);
        addSample(96, "GREEN TOM", "M");
        tst_haemtab::haemRow(96, {{"Plt", "250"}});
        auto f = openScreen();
        loadHaem(*f, 96);
        QWidget* w = f->findChild<QWidget*>(box);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClicks(w, "12");
        qv::BoxHook::push(qv::vbNo);
        loadHaem(*f, 97);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Haematology Details have changed!\nSave?")});
        QCOMPARE(f->sampleID(), 97);
    }

    // What changed is worked out from the tab as loaded: a result, a tick or
    // the condition typed and put back asks nothing on leaving.
    void typedBackIsNoChange_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a result") << "result";
        QTest::newRow("a tick") << "tick";
        QTest::newRow("the condition") << "condition";
    }
    void typedBackIsNoChange()
    {
        QFETCH(QString, what);
        addSample(97, "GREEN TOM", "M", "C97");
        tst_haemtab::haemRow(97, {{"Plt", "250"}});
        auto f = openScreen();
        loadHaem(*f, 97);
        auto& h = haem(*f);
        const auto change = [&](bool back) {
            if (what == QLatin1String("result")) {
                h.tPlt->setFocus();
                h.tPlt->selectAll();
                QTest::keyClicks(h.tPlt, back ? "250" : "321");
            } else if (what == QLatin1String("tick")) {
                h.chkBad->setChecked(!back);
            } else {
                h.txtCondition->setText(back ? QString() : QStringLiteral("Anaemia"));
            }
        };
        change(false);
        QCOMPARE(h.pendingSaves().size(), 1);
        change(true);
        QVERIFY(h.pendingSaves().isEmpty());
        qv::BoxHook::reset();
        loadHaem(*f, 98);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(f->sampleID(), 98);
    }

    // A box offered for typing shows what is stored, whichever analysers the
    // site names: a value typed, saved and read again is on show, and leaving
    // the sample then asks nothing.
    void aStoredValueIsShownWhereItIsTyped_data()
    {
        QTest::addColumn<QString>("analyser"); // option HAEMAN1
        QTest::addColumn<QString>("box");      // the box typed into
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("LI at a site whose first analyser is no ADVIA") << "CELLDYN" << "txtLI" << "li" << "3.3";
        QTest::newRow("MPXI at a site whose first analyser is no ADVIA") << "CELLDYN" << "txtMPXI" << "mpxi" << "1.2";
        QTest::newRow("LI at a site naming no analyser") << "" << "txtLI" << "li" << "3.3";
        QTest::newRow("HDW at a site naming no analyser") << "" << "gRbc_5" << "hdw" << "2.6";
        QTest::newRow("CHCM at a site naming no analyser") << "" << "gRbc_8" << "ch" << "33.1";
        QTest::newRow("RF at a site naming no analyser") << "" << "tRa" << "tRA" << "Negative";
        QTest::newRow("ASOT and its tick at a site naming no analyser") << "" << "tASOt" << "tASOT" << "Negative";
    }
    void aStoredValueIsShownWhereItIsTyped()
    {
        QFETCH(QString, analyser);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        qv::HAEMAN1.setAll(analyser);
        addSample(85, "GREEN TOM", "M");
        addSample(86, "BLUE TIM", "M");
        tst_haemtab::haemRow(85, {{"Hgb", "13.2"}});
        auto f = openScreen();
        loadHaem(*f, 85);
        auto& h = haem(*f);
        auto shown = [&]() -> QString {
            if (box.startsWith(QLatin1String("gRbc_")))
                return h.gRbc->textMatrix(box.mid(5).toInt(), 1);
            return f->findChild<QLineEdit*>(box)->text();
        };
        if (box.startsWith(QLatin1String("gRbc_"))) {
            h.gRbc->clickCell(box.mid(5).toInt(), 1);
            QTest::keyClicks(h.txtText, stored);
        } else if (box == QLatin1String("tRa") || box == QLatin1String("tASOt")) {
            clickAt(f->findChild<QLineEdit*>(box)); // the first answer
        } else {
            auto* b = f->findChild<QLineEdit*>(box);
            b->setFocus();
            QTest::keyClicks(b, stored);
        }
        QCOMPARE(shown(), stored);
        QVERIFY(h.cmdHSaveH_Click());
        QCOMPARE(tst_haemtab::stored(85)[column].toString(), stored);
        loadHaem(*f, 86);
        loadHaem(*f, 85);
        QCOMPARE(shown(), stored);
        if (box == QLatin1String("tASOt"))
            QVERIFY(h.cASot->isChecked());
        QVERIFY(h.pendingSaves().isEmpty());
        qv::BoxHook::reset();
        loadHaem(*f, 86);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(f->sampleID(), 86);
    }

    // The patient's condition is typed into on every sample of the chart, so
    // it is shown on every one, also before the sample has haematology
    // results, and leaving asks nothing.
    void theConditionIsShownWithoutResults()
    {
        addSample(88, "GREEN TOM", "M", "C88");
        addSample(89, "BLUE TIM", "M");
        db::insert(qvtest::conn(), QStringLiteral("HaemCondition"), {{"Chart", "C88"}, {"Condition", "Thalassaemia"}});
        auto f = openScreen();
        loadHaem(*f, 88);
        auto& h = haem(*f);
        QCOMPARE(h.txtCondition->text(), QStringLiteral("Thalassaemia"));
        QVERIFY(h.pendingSaves().isEmpty());
        loadHaem(*f, 89);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(h.txtCondition->text(), QString());
    }

    // The condition typed on the tab is saved over the condition the tab
    // showed, by every road that saves the tab: one changed, added or removed
    // for the chart at another workstation meanwhile refuses the whole save in
    // one sentence, nothing stored, the typing kept, and a second save writes
    // knowingly; also when the tab was read again for the sex in between. A
    // condition left as shown writes nothing for it.
    void conditionSavedOverTheConditionShown_data()
    {
        QTest::addColumn<QString>("road");      // the button
        QTest::addColumn<QString>("shown");     // stored at load ("<none>": no row)
        QTest::addColumn<QString>("typed");     // into the condition box ("" none)
        QTest::addColumn<QString>("elsewhere"); // SQL run by another workstation after the load
        QTest::addColumn<bool>("readAgain");    // the sex changed after that
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("after"); // the chart's condition after the first save
        const QString changed = QStringLiteral("UPDATE HaemCondition SET Condition = 'Sickle cell trait' WHERE Chart = 'C98'");
        const QString added = QStringLiteral("INSERT INTO HaemCondition (Chart, Condition) VALUES ('C98', 'Sickle cell trait')");
        const QString removed = QStringLiteral("DELETE FROM HaemCondition WHERE Chart = 'C98'");
        const QString hold = QStringLiteral("cmdHSaveH");
        QTest::newRow("unchanged elsewhere: written")
            << hold << "Anaemia" << "Thalassaemia" << "" << false << false << "Thalassaemia";
        QTest::newRow("none shown, none elsewhere: added")
            << hold << "<none>" << "Thalassaemia" << "" << false << false << "Thalassaemia";
        QTest::newRow("changed elsewhere: refused")
            << hold << "Anaemia" << "Thalassaemia" << changed << false << true << "Sickle cell trait";
        QTest::newRow("added elsewhere over none shown: refused")
            << hold << "<none>" << "Thalassaemia" << added << false << true << "Sickle cell trait";
        QTest::newRow("removed elsewhere: refused")
            << hold << "Anaemia" << "Thalassaemia" << removed << false << true << "<none>";
        QTest::newRow("changed elsewhere, then read again for the sex: refused")
            << hold << "Anaemia" << "Thalassaemia" << changed << true << true << "Sickle cell trait";
        QTest::newRow("left as shown: the change elsewhere kept, the result saved")
            << hold << "Anaemia" << "" << changed << false << false << "Sickle cell trait";
        QTest::newRow("Validate, changed elsewhere: refused")
            << "bValidateHaem" << "Anaemia" << "Thalassaemia" << changed << false << true << "Sickle cell trait";
        QTest::newRow("Print && Hold, changed elsewhere: refused, nothing queued")
            << "cmdPrintHold" << "Anaemia" << "Thalassaemia" << changed << false << true << "Sickle cell trait";
    }
    void conditionSavedOverTheConditionShown()
    {
        QFETCH(QString, road);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, elsewhere);
        QFETCH(bool, readAgain);
        QFETCH(bool, refused);
        QFETCH(QString, after);
        const QString none = QStringLiteral("<none>");
        addSample(98, "GREEN TOM", "M", "C98");
        tst_haemtab::haemRow(98, {{"Plt", "250"}});
        if (shown != none)
            db::insert(qvtest::conn(), QStringLiteral("HaemCondition"), {{"Chart", "C98"}, {"Condition", shown}});
        auto f = openScreen();
        loadHaem(*f, 98);
        auto& h = haem(*f);
        QCOMPARE(h.txtCondition->text(), shown == none ? QString() : shown);
        typePlateletsAndCondition(h, typed);
        if (!elsewhere.isEmpty()) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, elsewhere);
        }
        if (readAgain) {
            QTest::mouseClick(f->txtSex, Qt::LeftButton);
            QCOMPARE(h.txtCondition->text(), typed);
        }
        auto condition = [] { return qv::StoredHaemCondition(QStringLiteral("C98")).value_or(QStringLiteral("<none>")); };
        qv::BoxHook::reset();
        if (road == QLatin1String("bValidateHaem"))
            qv::BoxHook::push(qv::vbYes); // the demographics validated too
        qv::BoxHook::push(qv::vbOK);
        auto* button = f->findChild<QPushButton*>(road);
        QVERIFY(button);
        button->click();
        QCOMPARE(condition(), after);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog"), 0);
        if (!refused) {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(tst_haemtab::stored(98)["Plt"].toString(), QStringLiteral("321"));
            return;
        }
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The haematology results of sample 98 were changed at another workstation after you "
                                "opened it (Condition). Nothing was saved; your entries are still on the screen."));
        const db::Row r = tst_haemtab::stored(98);
        QCOMPARE(r["Plt"].toString(), QStringLiteral("250"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 98"), 0);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 98"), 0);
        QCOMPARE(f->shownSample(), 98);
        QCOMPARE(h.txtCondition->text(), typed);
        QCOMPARE(h.tPlt->text(), QStringLiteral("321"));
        // The condition now stored was shown under the typing: a second save writes knowingly.
        QVERIFY(h.cmdHSaveH_Click());
        QCOMPARE(condition(), typed);
        QCOMPARE(tst_haemtab::stored(98)["Plt"].toString(), QStringLiteral("321"));
    }

    // A chart corrected in the demographics after the tab read the condition:
    // a condition then typed goes to the corrected chart where it holds none,
    // is refused (and shown under the typing) where it holds one the tab never
    // showed, and the condition left as shown is written nowhere.
    void conditionTypedAfterTheChartWasCorrected_data()
    {
        QTest::addColumn<QString>("typed");      // "" none
        QTest::addColumn<QString>("newHolds");   // the corrected chart's condition ("" none)
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("newAfter");   // its condition after the first save ("<none>")
        QTest::newRow("typed, the corrected chart holds none: written there") << "Thalassaemia" << "" << false
                                                                              << "Thalassaemia";
        QTest::newRow("typed, the corrected chart holds one not shown: refused") << "Thalassaemia" << "Diabetes"
                                                                                 << true << "Diabetes";
        QTest::newRow("left as shown: written nowhere") << "" << "" << false << "<none>";
    }
    void conditionTypedAfterTheChartWasCorrected()
    {
        QFETCH(QString, typed);
        QFETCH(QString, newHolds);
        QFETCH(bool, refused);
        QFETCH(QString, newAfter);
        addSample(98, "GREEN TOM", "M", "C98");
        tst_haemtab::haemRow(98, {{"Plt", "250"}});
        db::insert(qvtest::conn(), QStringLiteral("HaemCondition"), {{"Chart", "C98"}, {"Condition", "Anaemia"}});
        if (!newHolds.isEmpty())
            db::insert(qvtest::conn(), QStringLiteral("HaemCondition"), {{"Chart", "C99"}, {"Condition", newHolds}});
        auto f = openScreen();
        loadHaem(*f, 98);
        auto& h = haem(*f);
        QCOMPARE(h.txtCondition->text(), QStringLiteral("Anaemia"));
        f->txtChart->setText(QStringLiteral("c99"));
        f->txtChart_LostFocus();
        typePlateletsAndCondition(h, typed);
        auto condition = [](const char* chart) {
            return qv::StoredHaemCondition(QLatin1String(chart)).value_or(QStringLiteral("<none>"));
        };
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        for (int i = 0; i < 4; ++i)
            qv::BoxHook::push(qv::vbOK);
        QVERIFY(h.cmdHSaveH_Click() != refused);
        QCOMPARE(condition("C98"), QStringLiteral("Anaemia"));
        QCOMPARE(condition("C99"), newAfter);
        if (!refused)
            return;
        QVERIFY(qv::BoxHook::texts().join(QLatin1Char('\n')).contains(QLatin1String("(Condition)")));
        QCOMPARE(h.txtCondition->text(), typed);
        // The corrected chart's condition was shown under the typing: a second save writes knowingly.
        QVERIFY(h.cmdHSaveH_Click());
        QCOMPARE(condition("C99"), typed);
    }

    void pendingSaveOnLeaving()
    {
        addSample(90, "GREEN TOM", "M");
        auto f = openScreen();
        loadHaem(*f, 90);
        auto& h = haem(*f);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "321");
        const auto pending = h.pendingSaves();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().message, QStringLiteral("Haematology Details have changed!"));
        qv::BoxHook::push(qv::vbYes);
        loadHaem(*f, 91);
        QCOMPARE(tst_haemtab::stored(90)["Plt"].toString(), QStringLiteral("321"));
    }

    // The repeats viewer shows the tab again from the stored row when it
    // closes: typed values are offered for saving before it opens.
    void repeatViewerOffersTheSaveFirst()
    {
        addSample(92, "GREEN TOM", "M");
        tst_haemtab::haemRow(92, {{"Plt", "250"}});
        auto f = openScreen();
        loadHaem(*f, 92);
        auto& h = haem(*f);
        h.tPlt->setFocus();
        h.tPlt->selectAll();
        QTest::keyClicks(h.tPlt, "321");
        qv::BoxHook::push(qv::vbYes);
        h.bViewHaemRepeat_Click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Haematology Details have changed!\nSave?"));
        QCOMPARE(tst_haemtab::stored(92)["Plt"].toString(), QStringLiteral("321"));
        QCOMPARE(h.tPlt->text(), QStringLiteral("321"));
    }

    // A save writes only the results changed, each over the value read: a
    // result changed at another workstation meanwhile is kept; the same
    // result changed there refuses the save in one sentence, the typing kept,
    // and a second save writes knowingly. Nothing changed writes nothing; a
    // long stored value is shown whole and kept.
    void saveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("box");       // typed into ("" none)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("elsewhere"); // column changed at another workstation ("" none)
        QTest::addColumn<bool>("refused");
        QTest::newRow("a result edited") << "tWBC" << "9.8" << "WBC" << "" << false;
        QTest::newRow("another result changed elsewhere is kept") << "tWBC" << "9.8" << "WBC" << "Plt" << false;
        QTest::newRow("MPXI typed, LI changed elsewhere") << "txtMPXI" << "12" << "mpxi" << "li" << false;
        QTest::newRow("the same result changed elsewhere is refused") << "tWBC" << "9.8" << "WBC" << "WBC" << true;
        QTest::newRow("the same ESR changed elsewhere is refused") << "tESR" << "12" << "ESR" << "ESR" << true;
        QTest::newRow("a red cell edited, another result changed elsewhere is kept") << "gRbc" << "0.45" << "Hct" << "Plt" << false;
        QTest::newRow("the same red cell changed elsewhere is refused") << "gRbc" << "0.45" << "Hct" << "Hct" << true;
        QTest::newRow("nothing changed writes nothing") << "" << "" << "" << "" << false;
        QTest::newRow("nothing changed, a change elsewhere kept") << "" << "" << "" << "Hgb" << false;
    }
    void saveWritesOnlyWhatChanged()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addSample(94, "GREEN TOM", "M");
        const QString longEsr = QStringLiteral("Too viscous to read");
        tst_haemtab::haemRow(94, {{"Hgb", "13.24"}, {"WBC", "6.1"}, {"Plt", "250"}, {"ESR", longEsr},
                                  {"mpxi", "3"}, {"li", "2"}, {"Hct", "0.41"}, {"Operator", "XX"}});
        auto f = openScreen();
        loadHaem(*f, 94);
        auto& h = haem(*f);
        QCOMPARE(h.tESR->text(), longEsr);
        // The HCT cell of the red cells, or a box.
        auto shownIn = [&] {
            return box == QLatin1String("gRbc") ? h.gRbc->textMatrix(3, 1) : f->findChild<QLineEdit*>(box)->text();
        };
        if (box == QLatin1String("gRbc")) {
            h.gRbc->clickCell(3, 1);
            QTest::keyClicks(h.txtText, typed);
        } else if (!box.isEmpty()) {
            auto* line = f->findChild<QLineEdit*>(box);
            QVERIFY(line);
            line->setText(typed);
        }
        if (!elsewhere.isEmpty())
            db::exec(0, QStringLiteral("UPDATE HaemResults SET %1 = 'E1' WHERE SampleID = 94").arg(elsewhere));
        const db::Row before = tst_haemtab::stored(94);
        qv::BoxHook::reset();
        QCOMPARE(h.cmdHSaveH_Click(), !refused);
        const db::Row after = tst_haemtab::stored(94);
        if (refused) {
            QCOMPARE(qv::BoxHook::texts().size(), 1);
            QVERIFY(qv::BoxHook::last().text.startsWith(
                QStringLiteral("The haematology results of sample 94 were changed at another workstation after you opened it (")));
            for (int i = 0; i < before.count(); ++i)
                QCOMPARE(after[i].value(), before[i].value());
            QCOMPARE(shownIn(), typed);
            QVERIFY(h.cmdHSaveH_Click());
            QCOMPARE(tst_haemtab::stored(94)[column].toString(), typed);
            return;
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        // Written with a change only: the result typed, who saved, the resend
        // marks, the white-count channels; the ESR tick follows a typed ESR.
        const QStringList stamps{"Operator", "ccoag", "HealthLink", "wp", "wb", "cesr"};
        for (int i = 0; i < before.count(); ++i) {
            const QString name = before.name(i);
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                QCOMPARE(after[i].toString(), typed);
            else if (!box.isEmpty() && stamps.contains(name, Qt::CaseInsensitive))
                continue;
            else
                QCOMPARE(after[i].value(), before[i].value());
        }
        QCOMPARE(after["Operator"].toString(), box.isEmpty() ? QStringLiteral("XX") : QStringLiteral("TE"));
        QCOMPARE(after["ESR"].toString(), longEsr);
        if (!elsewhere.isEmpty())
            QCOMPARE(after[elsewhere].toString(), QStringLiteral("E1"));
    }

    // The haematology comment is written only when changed, over the comment
    // as read: a comment changed, stored or deleted at another workstation
    // meanwhile refuses the save in one sentence, the typing kept, and a
    // second save writes knowingly; another discipline's comment changed
    // there is kept. By the comment's own button and by Save && Hold.
    void commentSavedOverTheCommentRead_data()
    {
        QTest::addColumn<QString>("button");    // "comment" or "hold"
        QTest::addColumn<QString>("loaded");    // haematology comment stored at load ("" none)
        QTest::addColumn<QString>("elsewhere"); // SQL run by another workstation ("" none)
        QTest::addColumn<bool>("refused");
        const QString changed =
            QStringLiteral("UPDATE Observations SET Comment = 'E1' WHERE SampleID = 96 AND Discipline = 'Haematology'");
        const QString added = QStringLiteral(
            "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (96, 'Haematology', 'E1')");
        const QString deleted =
            QStringLiteral("DELETE FROM Observations WHERE SampleID = 96 AND Discipline = 'Haematology'");
        const QString bio = QStringLiteral(
            "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (96, 'Biochemistry', 'E1')");
        for (const char* button : {"comment", "hold"}) {
            const QString b = QLatin1String(button);
            QTest::newRow(qPrintable(b + ": a new comment")) << b << "" << "" << false;
            QTest::newRow(qPrintable(b + ": a comment amended")) << b << "Old words" << "" << false;
            QTest::newRow(qPrintable(b + ": another discipline's comment stored meanwhile is kept"))
                << b << "Old words" << bio << false;
            QTest::newRow(qPrintable(b + ": the comment changed elsewhere is refused"))
                << b << "Old words" << changed << true;
            QTest::newRow(qPrintable(b + ": a comment stored elsewhere where none was is refused"))
                << b << "" << added << true;
            QTest::newRow(qPrintable(b + ": the comment deleted elsewhere is refused"))
                << b << "Old words" << deleted << true;
        }
    }
    void commentSavedOverTheCommentRead()
    {
        QFETCH(QString, button);
        QFETCH(QString, loaded);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addSample(96, "GREEN TOM", "M");
        tst_haemtab::haemRow(96, {{"WBC", "5"}});
        if (!loaded.isEmpty())
            db::insert(qvtest::conn(), QStringLiteral("Observations"),
                       {{"SampleID", 96}, {"Discipline", "Haematology"}, {"Comment", loaded}});
        auto f = openScreen();
        loadHaem(*f, 96);
        auto& h = haem(*f);
        QCOMPARE(f->txtHaemComment->toPlainText(), loaded);
        f->txtHaemComment->setFocus();
        QTest::keyClick(f->txtHaemComment, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f->txtHaemComment, " Film seen");
        const QString typed = f->txtHaemComment->toPlainText();
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        auto comment = [](const char* discipline) {
            return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 96 AND Discipline = ?"),
                              {QString::fromLatin1(discipline)});
        };
        const QVariant before = comment("Haematology");
        auto save = [&] { return button == QLatin1String("comment") ? h.cmdSaveComm_Click() : h.cmdHSaveH_Click(); };
        qv::BoxHook::reset();
        QCOMPARE(save(), !refused);
        if (refused) {
            QCOMPARE(qv::BoxHook::texts().size(), 1);
            // Save && Hold stores the results and the comment together: the
            // refusal names what the button saves.
            QCOMPARE(qv::BoxHook::last().text,
                     QStringLiteral("The %1 of sample 96 %2 changed at another workstation after you opened it "
                                    "(haematology comment). Nothing was saved; your entries are still on the screen.")
                         .arg(button == QLatin1String("comment") ? QStringLiteral("comment") : QStringLiteral("haematology results"),
                              button == QLatin1String("comment") ? QStringLiteral("was") : QStringLiteral("were")));
            QCOMPARE(comment("Haematology"), before);
            QCOMPARE(f->txtHaemComment->toPlainText(), typed);
            QCOMPARE(f->shownSample(), 96);
            qv::BoxHook::reset();
            QVERIFY(save());
            QCOMPARE(qv::BoxHook::texts(), QStringList());
        } else {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
        }
        QCOMPARE(comment("Haematology").toString(), typed.trimmed());
        if (elsewhere.contains(QLatin1String("Biochemistry")))
            QCOMPARE(comment("Biochemistry").toString(), QStringLiteral("E1"));
        // Saved and read again: nothing left to write.
        QCOMPARE(save(), true);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
    }

    // A comment the demographics save stored is what the comment's own save
    // then writes over: no refusal of this workstation's own change.
    void commentStoredByTheDemographicsSaveIsTheOneRead()
    {
        addSample(98, "GREEN TOM", "M");
        tst_haemtab::haemRow(98, {{"WBC", "5"}});
        auto f = openScreen();
        loadHaem(*f, 98);
        auto& h = haem(*f);
        f->txtHaemComment->setFocus();
        QTest::keyClicks(f->txtHaemComment, "Film seen");
        qv::BoxHook::reset();
        QVERIFY(f->cmdSaveDemographics_Click());
        QTest::keyClicks(f->txtHaemComment, " twice");
        QVERIFY(h.cmdSaveComm_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 98 AND Discipline = 'Haematology'")
                     .toString(),
                 QStringLiteral("Film seen twice"));
    }

    // A result changed at another workstation refuses Print and Print && Hold
    // in one sentence (never the error trap): nothing queued, nothing stored,
    // the typing kept; a second request goes through.
    void printRefusedForAResultChangedElsewhere_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Print && Hold") << "cmdPrintHold";
        QTest::newRow("Print") << "cmdPrint";
    }
    void printRefusedForAResultChangedElsewhere()
    {
        QFETCH(QString, button);
        addSample(97, "GREEN TOM", "M");
        tst_haemtab::haemRow(97, {{"WBC", "5"}, {"Plt", "300"}});
        auto f = openScreen();
        loadHaem(*f, 97);
        auto& h = haem(*f);
        auto* print = f->findChild<QPushButton*>(button);
        QVERIFY(print);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "1");
        db::exec(0, "UPDATE HaemResults SET Plt = '280' WHERE SampleID = 97");
        qv::BoxHook::reset();
        print->click();
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY(qv::BoxHook::last().text.startsWith(
            QStringLiteral("The haematology results of sample 97 were changed at another workstation after you opened it (")));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 97"), 0);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog"), 0);
        const db::Row r = tst_haemtab::stored(97);
        QCOMPARE(r["Plt"].toString(), QStringLiteral("280"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(f->shownSample(), 97);
        QCOMPARE(h.tPlt->text(), QStringLiteral("3001"));
        qv::BoxHook::reset();
        print->click();
        QCOMPARE(tst_haemtab::stored(97)["Plt"].toString(), QStringLiteral("3001"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 97 AND Department = 'H'"), 1);
    }

    // A print whose request fails after the tab was saved in its transaction
    // (here the queue row is refused) rolls the save back with it: the typing
    // stays unsaved, so leaving the sample asks, and the row and the
    // patient's condition are as they were.
    void failedPrintLeavesTheTypingUnsaved_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Print && Hold") << "cmdPrintHold";
        QTest::newRow("Print") << "cmdPrint";
    }
    void failedPrintLeavesTheTypingUnsaved()
    {
        QFETCH(QString, button);
        addSample(97, "GREEN TOM", "M", "C97");
        tst_haemtab::haemRow(97, {{"WBC", "5"}, {"Plt", "300"}});
        auto f = openScreen();
        loadHaem(*f, 97);
        auto& h = haem(*f);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "1");
        h.txtCondition->setFocus();
        QTest::keyClicks(h.txtCondition, "Thalassaemia");
        {
            RefuseWrites refuse(QStringLiteral("PrintPending"), QStringLiteral("INSERT"));
            qv::BoxHook::reset();
            f->findChild<QPushButton*>(button)->click();
        }
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The request could not be stored. Nothing was queued."));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 97"), 0);
        const db::Row r = tst_haemtab::stored(97);
        QCOMPARE(r["Plt"].toString(), QStringLiteral("300"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(f->shownSample(), 97);
        QCOMPARE(h.tPlt->text(), QStringLiteral("3001"));
        QVERIFY(!qv::StoredHaemCondition(QStringLiteral("C97")));
        QCOMPARE(h.pendingSaves().size(), 1);
        // Leaving asks; Yes stores the typing, the condition with it.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        loadHaem(*f, 98);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Haematology Details have changed!\nSave?")});
        QCOMPARE(tst_haemtab::stored(97)["Plt"].toString(), QStringLiteral("3001"));
        QCOMPARE(qv::StoredHaemCondition(QStringLiteral("C97")), std::optional<QString>(QStringLiteral("Thalassaemia")));
    }

    // A Save that fails for another reason than another workstation's change
    // (the results table held or taken away) says so once, by either button;
    // the sample stays on show with the typing, nothing is stored, and the
    // same Save then stores it.
    void aSaveThatFailsIsToldOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << "cmdSaveHaem";
        QTest::newRow("Save && Hold") << "cmdHSaveH";
    }
    void aSaveThatFailsIsToldOnce()
    {
        QFETCH(QString, button);
        addSample(97, "GREEN TOM", "M");
        tst_haemtab::haemRow(97, {{"WBC", "5"}, {"Plt", "300"}});
        auto f = openScreen();
        loadHaem(*f, 97);
        auto& h = haem(*f);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "1");
        qv::BoxHook::reset();
        db::exec(0, "ALTER TABLE HaemResults RENAME TO HaemResultsAway");
        f->findChild<QPushButton*>(button)->click();
        db::exec(0, "ALTER TABLE HaemResultsAway RENAME TO HaemResults");
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The haematology results of sample 97 could not be saved. Nothing was changed.")});
        QCOMPARE(tst_haemtab::stored(97)["Plt"].toString(), QStringLiteral("300"));
        QCOMPARE(f->shownSample(), 97);
        QCOMPARE(h.tPlt->text(), QStringLiteral("3001"));
        QCOMPARE(h.pendingSaves().size(), 1);
        qv::BoxHook::reset();
        f->findChild<QPushButton*>(button)->click();
        QCOMPARE(tst_haemtab::stored(97)["Plt"].toString(), QStringLiteral("3001"));
    }

    // Save Comments marks the sample's results, sent already, to go out again
    // with the comment: when the mark cannot be stored (the results row held
    // by another workstation) neither is, the failure is told once, and the
    // comment stays typed with the button lit.
    void aCommentSavedWithoutItsResendMarkIsNotSaved()
    {
        addSample(97, "GREEN TOM", "M");
        tst_haemtab::haemRow(97, {{"WBC", "5"}, {"HealthLink", 1}});
        auto f = openScreen();
        loadHaem(*f, 97);
        auto& h = haem(*f);
        f->txtHaemComment->setFocus();
        QTest::keyClicks(f->txtHaemComment, "Film seen");
        qv::BoxHook::reset();
        {
            RefuseWrites refuse("HaemResults", "UPDATE");
            QVERIFY(!h.cmdSaveComm_Click());
        }
        QCOMPARE(tst_haemtab::stored(97)["HealthLink"].toInt(), 1);
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The comment of sample 97 could not be saved. Nothing was changed.")});
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Observations WHERE SampleID = 97").toInt(), 0);
        QCOMPARE(f->txtHaemComment->toPlainText(), QStringLiteral("Film seen"));
        QVERIFY(h.cmdSaveComm->isEnabled());
    }

    // A value that holds no number ("Clumped", ">" alone) takes no flag, never
    // the low colours of 0: in a box, in a red-cell cell, in a differential cell;
    // a real number below the range still does.
    void aWordTakesNoFlag_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("low");
        QTest::newRow("a white count that is a word") << "WBC" << "Clumped" << false;
        QTest::newRow("a white count of a sign alone") << "WBC" << ">" << false;
        QTest::newRow("a white count below the range") << "WBC" << "2" << true;
        QTest::newRow("a red count that is a word") << "RBC" << "Clumped" << false;
        QTest::newRow("a red count below the range") << "RBC" << "2" << true;
        QTest::newRow("a neutrophil count that is a word") << "NeutA" << "Not" << false;
        QTest::newRow("a neutrophil count below the range") << "NeutA" << "1" << true;
    }
    void aWordTakesNoFlag()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(bool, low);
        addSample(12, "SMITH JOHN", "M", "C12");
        tst_haemtab::haemDef("WBC", 4, 11, 3, 9, "0");
        tst_haemtab::haemDef("RBC", 4.5, 6.5, 3.8, 5.8, "0");
        tst_haemtab::haemDef("NeutA", 2, 7.5, 2, 7.5, "0");
        tst_haemtab::haemRow(12, {{"Plt", "250"}, {"NeutA", "3"}, {"NeutP", "50"}});
        db::exec(0, QStringLiteral("UPDATE HaemResults SET %1 = ? WHERE SampleID = 12").arg(column), {stored});
        auto f = openScreen();
        loadHaem(*f, 12);
        auto& h = haem(*f);
        const QColor back = column == QLatin1String("WBC")   ? base(h.tWBC)
                            : column == QLatin1String("RBC") ? h.gRbc->cellBackColor(1, 1)
                                                             : h.grdH->cellBackColor(1, 0);
        const QString shown = column == QLatin1String("WBC")   ? h.tWBC->text()
                              : column == QLatin1String("RBC") ? h.gRbc->textMatrix(1, 1)
                                                               : h.grdH->textMatrix(1, 0);
        // A word is shown as stored (a number in its print format).
        if (!low)
            QCOMPARE(shown, stored);
        QCOMPARE(back, low ? qv::StoredColour::fromText(qv::LOWBACK()).toQColor() : QColor(Qt::white));
    }

    // A save writes only what the tab changed: what it shows in another form
    // (a print format, a word for a letter) or does not show at all (an RDW
    // of 0) keeps its stored value; the ASOT of the first analyser is shown
    // at every site, as its box is.
    void saveKeepsWhatTheTabOnlyShows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // "" not shown
        QTest::newRow("an RBC shown to two places") << "RBC" << "5" << "5.00";
        QTest::newRow("a WBC shown to two places") << "WBC" << "7.456" << "7.46";
        QTest::newRow("an RDW of 0 not shown") << "RDWCV" << "0" << "";
        QTest::newRow("an RDW that is no number shown as it stands") << "RDWCV" << "Clumped" << "Clumped";
        QTest::newRow("a monospot letter shown as its word") << "MonoSpot" << "N" << "Negative";
        QTest::newRow("an ASOT result shown without the first analyser") << "tASOT" << "Positive" << "Positive";
        QTest::newRow("an ASOT request shown without the first analyser") << "cASOT" << "1" << "1";
    }
    void saveKeepsWhatTheTabOnlyShows()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        addSample(99, "GREEN TOM", "M");
        tst_haemtab::haemDef("RBC", 4.5, 6.5, 3.8, 5.8, "2");
        tst_haemtab::haemRow(99, {{"Plt", "250"}});
        db::exec(0, QStringLiteral("UPDATE HaemResults SET %1 = ? WHERE SampleID = 99").arg(column),
                 {column.startsWith(QLatin1Char('c')) ? QVariant(stored.toInt()) : QVariant(stored)});
        auto f = openScreen();
        loadHaem(*f, 99);
        auto& h = haem(*f);
        const QHash<QString, QString> on{{"RBC", h.gRbc->textMatrix(1, 1)}, {"WBC", h.tWBC->text()},
                                          {"RDWCV", h.gRbc->textMatrix(9, 1)}, {"MonoSpot", h.tMonospot->text()},
                                          {"tASOT", h.tASOt->text()}, {"cASOT", h.cASot->isChecked() ? "1" : ""}};
        QCOMPARE(on.value(column), shown);
        h.tPlt->setFocus();
        h.tPlt->selectAll();
        QTest::keyClicks(h.tPlt, "321");
        qv::BoxHook::reset();
        QVERIFY(h.cmdHSaveH_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        const db::Row r = tst_haemtab::stored(99);
        QCOMPARE(r["Plt"].toString(), QStringLiteral("321"));
        QCOMPARE(r[column].toString(), stored);
    }

    // No on leaving the tab puts it back as it was loaded, the comment as
    // read with it, and nothing is asked again; the tab shown when the
    // sample loaded, its comment read after it, as well as a tab shown later.
    void noOnLeavingTheTabPutsItBackAsLoaded_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("shownAtLoad");
        for (const bool shown : {false, true}) {
            const QString on = shown ? QStringLiteral(", the tab shown at load") : QStringLiteral(", the tab shown after");
            QTest::newRow(qPrintable(QStringLiteral("a result") + on)) << "tWBC" << shown;
            QTest::newRow(qPrintable(QStringLiteral("a red cell") + on)) << "gRbc" << shown;
            QTest::newRow(qPrintable(QStringLiteral("the comment") + on)) << "txtHaemComment" << shown;
        }
    }
    void noOnLeavingTheTabPutsItBackAsLoaded()
    {
        QFETCH(QString, box);
        QFETCH(bool, shownAtLoad);
        addSample(101, "GREEN TOM", "M");
        tst_haemtab::haemRow(101, {{"WBC", "5"}, {"Hct", "0.41"}});
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 101}, {"Discipline", "Haematology"}, {"Comment", "Old words"}});
        auto f = openScreen();
        loadHaem(*f, 101);
        if (shownAtLoad)
            loadHaem(*f, 101);
        auto& h = haem(*f);
        QCOMPARE(f->txtHaemComment->toPlainText(), QStringLiteral("Old words"));
        const QString wbc = h.tWBC->text();
        if (box == QLatin1String("gRbc")) {
            h.gRbc->clickCell(3, 1);
            QTest::keyClicks(h.txtText, "0.5");
            QCOMPARE(h.gRbc->textMatrix(3, 1), QStringLiteral("0.5"));
        } else {
            QWidget* w = f->findChild<QWidget*>(box);
            w->setFocus();
            QTest::keyClicks(w, "12");
        }
        QCOMPARE(h.pendingSaves().size(), 1);
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        f->ssTabAll->setCurrentIndex(qv::TabDemographics);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Haematology Details have changed!\nSave?")});
        QCOMPARE(f->currentTab(), int(qv::TabDemographics));
        QCOMPARE(h.tWBC->text(), wbc);
        QCOMPARE(h.gRbc->textMatrix(3, 1), QStringLiteral("0.41"));
        QCOMPARE(f->txtHaemComment->toPlainText(), QStringLiteral("Old words"));
        QVERIFY(h.pendingSaves().isEmpty());
        qv::BoxHook::reset();
        f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        loadHaem(*f, 102);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(tst_haemtab::stored(101)["WBC"].toString(), QStringLiteral("5"));
    }

    // The sex changed on the demographics reads the tab again against the
    // other sex's ranges; a result typed and not saved stays on top, still
    // a change to save.
    void sexChangedKeepsWhatWasTyped()
    {
        addSample(100, "GREEN TOM", "M");
        tst_haemtab::haemDef("RBC", 4.5, 6.5, 3.8, 5.8, "2");
        tst_haemtab::haemRow(100, {{"RBC", "5"}, {"Plt", "250"}});
        auto f = openScreen();
        loadHaem(*f, 100);
        auto& h = haem(*f);
        QCOMPARE(h.gRbc->textMatrix(1, 2), QStringLiteral("4.5 - 6.5"));
        h.tPlt->setFocus();
        h.tPlt->selectAll();
        QTest::keyClicks(h.tPlt, "321");
        QTest::mouseClick(f->txtSex, Qt::LeftButton);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Female"));
        QCOMPARE(h.gRbc->textMatrix(1, 2), QStringLiteral("3.8 - 5.8"));
        QCOMPARE(h.tPlt->text(), QStringLiteral("321"));
        QCOMPARE(h.pendingSaves().size(), 1);
        QVERIFY(h.cmdHSaveH_Click());
        QCOMPARE(tst_haemtab::stored(100)["Plt"].toString(), QStringLiteral("321"));
    }

    // A sample validated at another workstation after the tab read it is
    // locked: Save is refused in the lock's sentence and nothing is written;
    // the tab reads VALID with its panels locked and the typing on show,
    // Save is not offered and a second Save is refused too; leaving only
    // offers to drop the typing; the un-validate button (with the password)
    // opens the row, writing only the validation, and a Save then stores the
    // typing.
    void aSampleValidatedMeanwhileStaysValidated_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save && Hold") << "cmdHSaveH";
        QTest::newRow("Save") << "cmdSaveHaem";
    }
    void aSampleValidatedMeanwhileStaysValidated()
    {
        QFETCH(QString, button);
        addSample(93, "GREEN TOM", "M");
        tst_haemtab::haemRow(93, {{"Hgb", "13.2"}, {"Operator", "XX"}});
        auto f = openScreen();
        loadHaem(*f, 93);
        auto& h = haem(*f);
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("&Validate"));
        h.tESR->setFocus();
        QTest::keyClicks(h.tESR, "20");
        auto* save = f->findChild<QPushButton*>(button);
        QVERIFY(save && save->isEnabled());
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, "UPDATE HaemResults SET Valid = 1 WHERE SampleID = 93");
        const db::Row before = tst_haemtab::stored(93);
        const QString sentence = QStringLiteral("Sample 93 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        save->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        auto unchangedRow = [&] {
            const db::Row r = tst_haemtab::stored(93);
            for (int i = 0; i < before.count(); ++i)
                QCOMPARE(r[i].value(), before[i].value());
            QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 93"), 0);
        };
        unchangedRow();
        QCOMPARE(f->shownSample(), 93);
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("VALID"));
        QVERIFY(!h.Panel3D7->isEnabled());
        QVERIFY(!h.Panel3D4->isEnabled());
        QCOMPARE(h.tESR->text(), QStringLiteral("20"));
        QVERIFY(!h.cmdSaveHaem->isEnabled());
        QVERIFY(!h.cmdHSaveH->isEnabled());
        // A second Save (and the guard's) is refused in the same sentence.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        QVERIFY(!h.cmdHSaveH_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        unchangedRow();
        QCOMPARE(h.tESR->text(), QStringLiteral("20"));
        // Leaving asks only whether to drop the typing; No stays with it.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->askToSaveChanges(true));
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral(
            "Haematology Details were validated at another workstation, so your entries cannot be saved. Leave without "
            "saving them?")});
        unchangedRow();
        QCOMPARE(h.tESR->text(), QStringLiteral("20"));
        // The un-validate button opens the row and writes only the validation.
        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("secret"));
        h.bValidateHaem->click();
        db::Row r = tst_haemtab::stored(93);
        QCOMPARE(r["Valid"].toInt(), 0);
        QVERIFY(r["ESR"].toString().isEmpty());
        QCOMPARE(h.bValidateHaem->text(), QStringLiteral("&Validate"));
        QVERIFY(h.Panel3D7->isEnabled());
        QCOMPARE(h.tESR->text(), QStringLiteral("20"));
        QVERIFY(h.cmdHSaveH->isEnabled());
        QVERIFY(h.cmdHSaveH_Click());
        r = tst_haemtab::stored(93);
        QCOMPARE(r["ESR"].toString(), QStringLiteral("20"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(r["Hgb"].toString(), QStringLiteral("13.2"));
    }

    // Every validation road validates the row only while each value is as
    // the tab showed it: a result changed at another workstation meanwhile
    // refuses it (the stored result kept, nothing validated); a column the
    // tab does not show changed there is kept by the validation; a row
    // validated there refuses it in the lock's sentence. A result typed here
    // is validated with it.
    void validationValidatesWhatWasShown_data()
    {
        QTest::addColumn<QString>("road");      // button clicked
        QTest::addColumn<QString>("elsewhere"); // SET clause run by another workstation
        QTest::addColumn<QString>("refusal");   // start of the sentence ("" validated)
        const QString changed = QStringLiteral("The haematology results of sample 92 were changed at another workstation "
                                               "after you opened it (ESR)");
        const QString locked = QStringLiteral("Sample 92 was validated at another workstation after you opened it.");
        for (const char* road : {"bValidateHaem", "cmdPrintEsr", "cmdPrintHold"}) {
            const QString r = QLatin1String(road);
            QTest::newRow(qPrintable(r + QStringLiteral(": a result changed elsewhere is kept, nothing validated")))
                << r << "ESR = '30'" << changed;
            QTest::newRow(qPrintable(r + QStringLiteral(": a column not shown changed elsewhere is not reverted")))
                << r << "RDWSD = '44'" << "";
            QTest::newRow(qPrintable(r + QStringLiteral(": a row validated elsewhere is refused")))
                << r << "Valid = 1, Operator = 'ZZ'" << locked;
        }
    }
    void validationValidatesWhatWasShown()
    {
        QFETCH(QString, road);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        addSample(92, "GREEN TOM", "M");
        tst_haemtab::haemRow(92, {{"Hgb", "13.2"}, {"ESR", "12"}, {"RDWSD", "40"}, {"Operator", "XX"}});
        auto f = openScreen();
        loadHaem(*f, 92);
        auto& h = haem(*f);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "250");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE HaemResults SET %1 WHERE SampleID = 92").arg(elsewhere));
        const db::Row before = tst_haemtab::stored(92);
        qv::BoxHook::reset();
        if (road == QLatin1String("bValidateHaem"))
            qv::BoxHook::push(qv::vbYes); // the demographics validated too
        qv::BoxHook::push(qv::vbOK);
        auto* b = f->findChild<QPushButton*>(road);
        QVERIFY(b);
        b->click();
        const db::Row r = tst_haemtab::stored(92);
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ErrorLog"), 0);
        if (!refusal.isEmpty()) {
            QVERIFY2(qv::BoxHook::last().text.startsWith(refusal), qPrintable(qv::BoxHook::last().text));
            for (int i = 0; i < before.count(); ++i)
                QCOMPARE(r[i].value(), before[i].value());
            QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending WHERE SampleID = 92"), 0);
            QCOMPARE(f->shownSample(), 92);
            QCOMPARE(h.tPlt->text(), QStringLiteral("250"));
            return;
        }
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["Plt"].toString(), QStringLiteral("250"));
        QCOMPARE(r["ESR"].toString(), QStringLiteral("12"));
        QCOMPARE(r["RDWSD"].toString(), QStringLiteral("44"));
    }

    // A save writes only the columns it changes: the white-count channels
    // and the resend marks of a row not yet sent stay as they were (no
    // empty text or 0 over NULL); a channel the tab cleared is emptied (never
    // one whose label alone was emptied), and a row sent is marked to be sent
    // again.
    void saveLeavesUntouchedColumns_data()
    {
        QTest::addColumn<QString>("stored");  // SET clause of the row as the analyser left it
        QTest::addColumn<bool>("clearDiff");  // Clear Diff clicked (the channels cleared)
        QTest::addColumn<bool>("labelsEmptied"); // the channels' labels emptied, the channels kept
        QTest::addColumn<QString>("wp");
        QTest::addColumn<QString>("wb");
        QTest::addColumn<QString>("healthLink"); // "" NULL
        QTest::newRow("empty channels and a row not sent stay untouched") << "Hgb = '13'" << false << false << "<null>" << "<null>" << "<null>";
        QTest::newRow("a row sent is marked to be sent again") << "HealthLink = 1" << false << false << "<null>" << "<null>" << "0";
        QTest::newRow("channels shown stay") << "wp = '6.1', wb = '6.2'" << false << false << "6.1" << "6.2" << "<null>";
        QTest::newRow("channels shown stay whatever their labels say") << "wp = '6.1', wb = '6.2'" << false << true << "6.1" << "6.2" << "<null>";
        QTest::newRow("channels cleared on the tab are emptied") << "wp = '6.1', wb = '6.2'" << true << false << "" << "" << "<null>";
    }
    void saveLeavesUntouchedColumns()
    {
        QFETCH(QString, stored);
        QFETCH(bool, clearDiff);
        QFETCH(bool, labelsEmptied);
        QFETCH(QString, wp);
        QFETCH(QString, wb);
        QFETCH(QString, healthLink);
        addSample(91, "GREEN TOM", "M");
        tst_haemtab::haemRow(91, {{"Hgb", "13.2"}});
        db::exec(0, "UPDATE HaemResults SET HealthLink = NULL, wp = NULL, wb = NULL, cCoag = NULL WHERE SampleID = 91");
        db::exec(0, QStringLiteral("UPDATE HaemResults SET %1 WHERE SampleID = 91").arg(stored));
        auto f = openScreen();
        loadHaem(*f, 91);
        auto& h = haem(*f);
        h.tPlt->setFocus();
        QTest::keyClicks(h.tPlt, "250");
        if (clearDiff)
            h.bClearDiff->click();
        if (labelsEmptied) {
            QCOMPARE(h.lWOC->text(), QStringLiteral("6.1"));
            h.lWIC->clear();
            h.lWOC->clear();
        }
        QVERIFY(h.cmdHSaveH_Click());
        const db::Row r = tst_haemtab::stored(91);
        auto text = [&](const char* c) { return r[c].isNull() ? QStringLiteral("<null>") : r[c].toString(); };
        QCOMPARE(r["Plt"].toString(), QStringLiteral("250"));
        QCOMPARE(text("wp"), wp);
        QCOMPARE(text("wb"), wb);
        QCOMPARE(text("HealthLink"), healthLink);
        QCOMPARE(text("cCoag"), QStringLiteral("<null>"));
        QCOMPARE(fx::count("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = 91"), 1);
    }
};

QV_TEST(TestHaemTab)
#include "tst_haemtab.moc"
