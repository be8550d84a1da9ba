// What the result saves of the microbiology sample screen write: one button's
// writes all or nothing, only the boxes changed since the load (each over the
// value loaded), and typed work kept by the roads and rules that reload.
#include "MicroScreenFixture.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroDemographics.h"
#include "micro/screens/FaecesWorksheetSection.h"
#include "micro/screens/FluidSections.h"
#include "micro/screens/MicroCultureTab.h"
#include "micro/screens/UrineSection.h"
#include "micro/screens/frmValidateAll.h"
#include "db/TextAsTyped.h"
#include "support/RefuseWrites.h"
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace microtest;
using qv::frmEditMicrobiologyNew;
using namespace qv::micro;

namespace tst_microsavesFile {

constexpr qint64 Stored = 10000300;
const QString Typed = QStringLiteral("300");

void addComment(const QString& discipline, const QString& comment)
{
    db::insert(qvtest::conn(), QStringLiteral("Observations"),
               {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Discipline"), discipline},
                {QStringLiteral("Comment"), comment}});
}

QVariant comment(const QString& discipline)
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?"),
                      {Stored, discipline});
}

QVariant column(const QString& table, const QString& name, const QString& where = QStringLiteral("SampleID = ?"))
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(name, table, where), {Stored});
}

QVariant generic(const QString& test)
{
    return db::scalar(qvtest::conn(), QStringLiteral("SELECT Result FROM GenericResults WHERE SampleID = ? AND TestName = ?"),
                      {Stored, test});
}

void addGeneric(const QString& test, const QString& result)
{
    db::insert(qvtest::conn(), QStringLiteral("GenericResults"),
               {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("TestName"), test}, {QStringLiteral("Result"), result}});
}

// Another workstation's write between this one's load and save.
void elsewhere(const QString& sql, const db::Params& params)
{
    db::exec(qvtest::conn(), sql, params);
}

std::unique_ptr<frmEditMicrobiologyNew> openOn(int tab)
{
    auto f = openScreen();
    loadSample(*f, Typed);
    f->SSTab1->setCurrentIndex(tab);
    return f;
}

qv::CultureSection& culture(frmEditMicrobiologyNew& f)
{
    return sectionOf<qv::CultureSection>(f, TabCS);
}

qv::UrineSection& urine(frmEditMicrobiologyNew& f)
{
    return sectionOf<qv::UrineSection>(f, TabUrine);
}

bool askedChangedElsewhere()
{
    for (const QString& t : qv::BoxHook::texts())
        if (t.contains(QLatin1String("changed at another workstation")))
            return true;
    return false;
}

class TestMicroSaves : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWithSite(QStringLiteral("W"), QStringLiteral("Wound"),
                      {TabUrine, TabIdentification, TabCS, TabFOB, TabRSV, TabFluids});
        addSiteDetails(Stored, QStringLiteral("Wound"));
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("PatName"), QStringLiteral("Smith John")},
                    {QStringLiteral("Sex"), QStringLiteral("M")}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                    {QStringLiteral("ClDetails"), QStringLiteral("Old details")},
                    {QStringLiteral("RunDate"), QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                    {QStringLiteral("SampleDate"), QDateTime(QDate(2026, 3, 2), QTime(8, 30))},
                    {QStringLiteral("RecDate"), QDateTime(QDate(2026, 3, 2), QTime(9, 45))}});
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("OR")}, {QStringLiteral("Code"), QStringLiteral("STA")},
                    {QStringLiteral("Text"), QStringLiteral("Staphylococci")}, {QStringLiteral("ListOrder"), 1},
                    {QStringLiteral("InUse"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
                   {{QStringLiteral("AntibioticName"), QStringLiteral("Gentamicin")}, {QStringLiteral("Code"), QStringLiteral("GEN")},
                    {QStringLiteral("ListOrder"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Staphylococci")},
                    {QStringLiteral("OrganismName"), QStringLiteral("Staphylococcus capitis")}});
        db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 1},
                    {QStringLiteral("AntibioticCode"), QStringLiteral("GEN")}, {QStringLiteral("Antibiotic"), QStringLiteral("Gentamicin")},
                    {QStringLiteral("RSI"), QStringLiteral("S")}});
        addComment(QStringLiteral("MicroCS"), QStringLiteral("Old culture comment"));
    }
    void cleanup() { qv::BoxHook::reset(); }

    // "Save && Hold" on the culture tab writes the comment, the demographics
    // and the culture together: a failure at any of their statements keeps
    // none of them, so an old isolate never stands beside a new comment.
    void saveAndHoldIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        // Whether the save surely writes there (else: whatever it writes
        // there is all or nothing with the rest).
        QTest::addColumn<bool>("writesThere");
        QTest::newRow("nothing refused") << QString() << QString() << false;
        QTest::newRow("the comment refused") << QStringLiteral("Observations") << QStringLiteral("UPDATE") << true;
        QTest::newRow("the demographics refused") << QStringLiteral("Demographics") << QStringLiteral("UPDATE") << true;
        QTest::newRow("the isolate refused") << QStringLiteral("Isolates") << QStringLiteral("UPDATE") << true;
        QTest::newRow("the demographics insert refused") << QStringLiteral("Demographics") << QStringLiteral("INSERT") << false;
        QTest::newRow("the isolate insert refused") << QStringLiteral("Isolates") << QStringLiteral("INSERT") << false;
        QTest::newRow("a sensitivity insert refused") << QStringLiteral("Sensitivities") << QStringLiteral("INSERT") << false;
        QTest::newRow("a sensitivity update refused") << QStringLiteral("Sensitivities") << QStringLiteral("UPDATE") << false;
        QTest::newRow("the site panel refused") << QStringLiteral("ABDefinitions") << QStringLiteral("INSERT") << false;
    }
    void saveAndHoldIsAllOrNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(bool, writesThere);
        auto f = openOn(TabCS);
        f->txtMSC->setPlainText(QStringLiteral("New culture comment"));
        f->txtClinDetails->setText(QStringLiteral("New details"));
        culture(*f).cmbOrgName[1]->setEditText(QStringLiteral("Staphylococcus epidermidis"));
        f->markResultsChanged();
        {
            std::unique_ptr<RefuseWrites> refuse;
            if (!table.isEmpty())
                refuse = std::make_unique<RefuseWrites>(table, event);
            qv::BoxHook::push(qv::vbOK);
            f->cmdSaveHold_Click();
        }
        const bool commentNew = comment(QStringLiteral("MicroCS")).toString() == QLatin1String("New culture comment");
        const bool detailsNew = column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString() ==
                                QLatin1String("New details");
        const bool isolateNew = column(QStringLiteral("Isolates"), QStringLiteral("OrganismName")).toString() ==
                                QLatin1String("Staphylococcus epidermidis");
        QCOMPARE(detailsNew, commentNew);
        QCOMPARE(isolateNew, commentNew);
        if (table.isEmpty())
            QVERIFY(commentNew);
        if (!writesThere)
            return;
        QVERIFY(!commentNew);
        QVERIFY(qv::BoxHook::texts().contains(QStringLiteral("The results could not be saved.")));
        // The typing stays on show, and a second save stores it all.
        QCOMPARE(f->txtMSC->toPlainText(), QStringLiteral("New culture comment"));
        QCOMPARE(culture(*f).cmbOrgName[1]->currentText(), QStringLiteral("Staphylococcus epidermidis"));
        f->cmdSaveHold_Click();
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("New culture comment"));
        QCOMPARE(column(QStringLiteral("Isolates"), QStringLiteral("OrganismName")).toString(),
                 QStringLiteral("Staphylococcus epidermidis"));
    }

    // A result save writes only the comment boxes changed since the load:
    // a consultant's comment stored meanwhile at another workstation stays;
    // a comment changed meanwhile in the box typed into is refused with the
    // sentence and the typing kept, and a second save writes it knowingly.
    void resultSaveWritesOnlyTheCommentsChanged_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a consultant's comment added") << QStringLiteral("INSERT INTO Observations (SampleID, Discipline, "
                                                                        "Comment) VALUES (?, 'MicroConsultant', 'See me')")
                                                      << false;
        QTest::newRow("the culture comment changed")
            << QStringLiteral("UPDATE Observations SET Comment = 'See me' WHERE SampleID = ? AND Discipline = 'MicroCS'")
            << true;
    }
    void resultSaveWritesOnlyTheCommentsChanged()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        auto f = openOn(TabCS);
        f->txtMSC->setPlainText(QStringLiteral("New culture comment"));
        f->markResultsChanged();
        elsewhere(meanwhile, {Stored});
        f->cmdSaveHold_Click();
        QCOMPARE(askedChangedElsewhere(), refused);
        if (!refused) {
            QCOMPARE(comment(QStringLiteral("MicroConsultant")).toString(), QStringLiteral("See me"));
            QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("New culture comment"));
            return;
        }
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("See me"));
        QCOMPARE(f->txtMSC->toPlainText(), QStringLiteral("New culture comment"));
        qv::BoxHook::reset();
        f->cmdSaveHold_Click();
        QVERIFY(!askedChangedElsewhere());
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("New culture comment"));
    }

    // Leaving a single-test tab writes only the results clicked since the
    // load: an RSV result changed meanwhile at another workstation stays.
    void leavingASingleTestTabWritesOnlyWhatWasEdited()
    {
        addGeneric(QStringLiteral("RSV"), QStringLiteral("Positive"));
        auto f = openOn(TabRSV);
        elsewhere(QStringLiteral("UPDATE GenericResults SET Result = 'Negative' WHERE SampleID = ? AND TestName = 'RSV'"),
                  {Stored});
        f->SSTab1->setCurrentIndex(TabFOB);
        f->SSTab1->setCurrentIndex(TabDemographics);
        QCOMPARE(generic(QStringLiteral("RSV")).toString(), QStringLiteral("Negative"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Faeces"), {}), qint64(0));
        QVERIFY(qv::BoxHook::texts().isEmpty());
    }

    // The urine and fluid saves write the boxes changed, over the values
    // loaded: a count stored longer than its box is kept byte for byte, and
    // a column another workstation changed meanwhile stays as it stored it.
    void sectionSavesWriteOnlyTheBoxesChanged_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("urine") << int(TabUrine);
        QTest::newRow("fluids") << int(TabFluids);
    }
    void sectionSavesWriteOnlyTheBoxesChanged()
    {
        QFETCH(int, tab);
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("WCC"), QStringLiteral("Too numerous to count")},
                    {QStringLiteral("RCC"), QStringLiteral("3")}, {QStringLiteral("Crystals"), db::asTyped(QStringLiteral(" Urates"))}});
        addGeneric(QStringLiteral("FluidGram"), QStringLiteral("Gram positive cocci"));
        addGeneric(QStringLiteral("CSFHaem1"), QStringLiteral("12"));
        auto f = openOn(tab);
        if (tab == TabUrine) {
            QCOMPARE(urine(*f).txtWCC->text(), QStringLiteral("Too numerous to count"));
            QTest::keyClicks(urine(*f).txtHCGLevel, "7");
            elsewhere(QStringLiteral("UPDATE Urine SET RCC = '9' WHERE SampleID = ?"), {Stored});
        } else {
            QTest::keyClicks(sectionOf<qv::FluidsSection>(*f, TabFluids).txtHaem[0], "5");
            elsewhere(QStringLiteral("UPDATE GenericResults SET Result = 'Gram negative rods' WHERE SampleID = ? AND "
                                     "TestName = 'FluidGram'"),
                      {Stored});
        }
        f->cmdSaveHold_Click();
        QVERIFY(!askedChangedElsewhere());
        QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("WCC")).toString(), QStringLiteral("Too numerous to count"));
        QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("Crystals")).toString(), QStringLiteral(" Urates"));
        if (tab == TabUrine) {
            QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("RCC")).toString(), QStringLiteral("9"));
            QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString(), QStringLiteral("7"));
        } else {
            QCOMPARE(generic(QStringLiteral("FluidGram")).toString(), QStringLiteral("Gram negative rods"));
            QCOMPARE(generic(QStringLiteral("CSFHaem0")).toString(), QStringLiteral("5"));
            QCOMPARE(generic(QStringLiteral("CSFHaem1")).toString(), QStringLiteral("12"));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GenericResults WHERE SampleID = ?"), {Stored}), qint64(3));
        }
    }

    // A demographics save writes only the boxes changed: clinical details
    // stored longer than the box (with an outer blank) are shown whole and
    // kept byte for byte, and a ward changed meanwhile at another workstation
    // stays.
    void demographicsSaveWritesOnlyTheBoxesChanged()
    {
        const QString details = QStringLiteral(" Pyrexia of unknown origin, recent travel abroad, on antibiotics");
        QVERIFY(details.size() > qv::micro::MicroClDetailsWidth);
        elsewhere(QStringLiteral("UPDATE Demographics SET ClDetails = ? WHERE SampleID = ?"), {db::asTyped(details), Stored});
        auto f = openOn(TabDemographics);
        QCOMPARE(f->txtClinDetails->text(), details);
        f->txtAandE->setText(QStringLiteral("A123"));
        elsewhere(QStringLiteral("UPDATE Demographics SET Ward = 'Ward B' WHERE SampleID = ?"), {Stored});
        QVERIFY(f->SaveDemographics());
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("AandE")).toString(), QStringLiteral("A123"));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString(), details);
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("Ward")).toString(), QStringLiteral("Ward B"));
        // Typed, the details keep within the box's width.
        f->txtClinDetails->clear();
        QTest::keyClicks(f->txtClinDetails, QString(60, QLatin1Char('y')));
        QCOMPARE(f->txtClinDetails->text().size(), qv::micro::MicroClDetailsWidth);
    }

    // The hospital is shown as stored, outer blanks and all, and a save of
    // another box leaves it byte for byte; none stored shows the
    // laboratory's own and writes nothing there.
    void hospitalShownAsStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with outer blanks") << db::asTyped(QStringLiteral(" Northside  Hospital ")) << QStringLiteral(" Northside  Hospital ");
        QTest::newRow("none stored") << QVariant(QMetaType::fromType<QString>()) << qv::HospName[0];
    }
    void hospitalShownAsStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        elsewhere(QStringLiteral("UPDATE Demographics SET Hospital = ? WHERE SampleID = ?"), {stored, Stored});
        const QVariant before = column(QStringLiteral("Demographics"), QStringLiteral("Hospital"));
        auto f = openOn(TabDemographics);
        QCOMPARE(f->cmbHospital->currentText(), shown);
        QVERIFY(!f->demographicsChangedMark());
        f->txtAandE->setText(QStringLiteral("A123"));
        QVERIFY(f->SaveDemographics());
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("AandE")).toString(), QStringLiteral("A123"));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("Hospital")), before);
    }

    // A demographics save over a box changed at another workstation since the
    // load is refused with the one sentence: the boxes nobody touched show
    // what is stored now, the typed ones keep the typing, and a second save
    // writes it knowingly.
    void refusedDemographicsSaveShowsWhatIsStoredNow()
    {
        auto f = openOn(TabDemographics);
        f->txtClinDetails->setText(QStringLiteral("Typed here"));
        elsewhere(QStringLiteral("UPDATE Demographics SET ClDetails = 'Stored there', Ward = 'Ward B', "
                                 "PatName = 'Smith Jane' WHERE SampleID = ?"),
                  {Stored});
        qv::BoxHook::reset();
        QVERIFY(!f->SaveDemographics());
        QVERIFY(askedChangedElsewhere());
        QVERIFY(qv::BoxHook::texts().last().contains(QLatin1String("(Clinical Details)")));
        QCOMPARE(f->txtClinDetails->text(), QStringLiteral("Typed here"));
        QCOMPARE(f->txtName->text(), QStringLiteral("Smith Jane"));
        QCOMPARE(f->cmbWard->currentText(), QStringLiteral("Ward B"));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString(), QStringLiteral("Stored there"));
        QVERIFY(f->demographicsChangedMark());
        QVERIFY(f->SaveDemographics());
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString(), QStringLiteral("Typed here"));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("PatName")).toString(), QStringLiteral("Smith Jane"));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("Ward")).toString(), QStringLiteral("Ward B"));
        QVERIFY(!f->demographicsChangedMark());
    }

    // After a save the record holds as loaded what it wrote and, for every
    // other column, what it read at the load: a box still showing the old
    // text over a change made at another workstation (before or after the
    // save) is refused with the sentence when it is edited and saved; with nothing
    // changed elsewhere, a second save of either box goes through.
    void saveKeepsTheOtherColumnsAsRead_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("beforeTheSave");
        QTest::addColumn<bool>("refused");
        const QString details = QStringLiteral("UPDATE Demographics SET ClDetails = 'Stored there' WHERE SampleID = ?");
        QTest::newRow("a number saved, the details changed elsewhere before")
            << QStringLiteral("AandE") << details << true << true;
        QTest::newRow("a time saved, the details changed elsewhere before")
            << QStringLiteral("SampleTime") << details << true << true;
        QTest::newRow("a number saved, the details changed elsewhere after")
            << QStringLiteral("AandE") << details << false << true;
        QTest::newRow("a time saved, the details changed elsewhere after")
            << QStringLiteral("SampleTime") << details << false << true;
        QTest::newRow("a number saved, nothing changed elsewhere") << QStringLiteral("AandE") << QString() << false << false;
        QTest::newRow("a time saved, nothing changed elsewhere") << QStringLiteral("SampleTime") << QString() << false << false;
    }
    void saveKeepsTheOtherColumnsAsRead()
    {
        QFETCH(QString, first);
        QFETCH(QString, meanwhile);
        QFETCH(bool, beforeTheSave);
        QFETCH(bool, refused);
        auto f = openOn(TabDemographics);
        if (beforeTheSave)
            elsewhere(meanwhile, {Stored});
        auto typeFirst = [&](const QString& text, const QString& time) {
            if (first == QLatin1String("AandE"))
                f->txtAandE->setText(text);
            else
                f->tSampleTime->setText(time);
        };
        typeFirst(QStringLiteral("A123"), QStringLiteral("10:15"));
        QVERIFY(f->SaveDemographics());
        QCOMPARE(f->txtClinDetails->text(), QStringLiteral("Old details"));
        if (!meanwhile.isEmpty() && !beforeTheSave)
            elsewhere(meanwhile, {Stored});
        qv::BoxHook::reset();
        f->txtClinDetails->setText(QStringLiteral("Typed here"));
        QCOMPARE(f->SaveDemographics(), !refused);
        QCOMPARE(askedChangedElsewhere(), refused);
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString(),
                 refused ? QStringLiteral("Stored there") : QStringLiteral("Typed here"));
        if (refused) {
            QVERIFY(qv::BoxHook::texts().last().contains(QLatin1String("(Clinical Details)")));
            QCOMPARE(f->txtClinDetails->text(), QStringLiteral("Typed here"));
            return;
        }
        // The column written is held as written: changed again, it saves.
        typeFirst(QStringLiteral("A456"), QStringLiteral("11:20"));
        QVERIFY(f->SaveDemographics());
        QVERIFY(!askedChangedElsewhere());
        if (first == QLatin1String("AandE"))
            QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("AandE")).toString(), QStringLiteral("A456"));
        else
            QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("SampleDate")).toDateTime().time(), QTime(11, 20));
    }

    // After a result save the comments written are held as written and the
    // others as read: a consultant's comment changed at another workstation
    // before or after the save, under a box still showing the old text, is
    // refused with the sentence when that box is then typed into and saved.
    void resultSaveKeepsTheOtherCommentsAsRead_data()
    {
        QTest::addColumn<bool>("beforeTheSave");
        QTest::newRow("changed elsewhere before the save") << true;
        QTest::newRow("changed elsewhere after the save") << false;
    }
    void resultSaveKeepsTheOtherCommentsAsRead()
    {
        QFETCH(bool, beforeTheSave);
        addComment(QStringLiteral("MicroConsultant"), QStringLiteral("Old consultant comment"));
        const QString there = QStringLiteral(
            "UPDATE Observations SET Comment = 'Stored there' WHERE SampleID = ? AND Discipline = 'MicroConsultant'");
        auto f = openOn(TabCS);
        if (beforeTheSave)
            elsewhere(there, {Stored});
        f->txtMSC->setPlainText(QStringLiteral("New culture comment"));
        f->markResultsChanged();
        f->cmdSaveHold_Click();
        QVERIFY(!askedChangedElsewhere());
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("New culture comment"));
        if (!beforeTheSave)
            elsewhere(there, {Stored});
        // The culture comment written is held as written: changed again, it saves.
        f->txtMSC->setPlainText(QStringLiteral("Newer culture comment"));
        f->markResultsChanged();
        f->cmdSaveHold_Click();
        QVERIFY(!askedChangedElsewhere());
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("Newer culture comment"));
        f->txtConC->setPlainText(QStringLiteral("Typed here"));
        f->markResultsChanged();
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        f->cmdSaveHold_Click();
        QVERIFY(askedChangedElsewhere());
        QCOMPARE(comment(QStringLiteral("MicroConsultant")).toString(), QStringLiteral("Stored there"));
        QCOMPARE(f->txtConC->toPlainText(), QStringLiteral("Typed here"));
    }

    // Passing through a box leaves a value as loaded as it is stored, also
    // one the box would put right if typed (a clinician, GP or ward no longer
    // listed, a chart or name in lower case, a date of birth without its
    // age): nothing changes, nothing is asked on leaving, nothing is written.
    void passingThroughAStoredValueChangesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("box");
        QTest::newRow("a clinician no longer listed") << QStringLiteral("Clinician") << QVariant(QStringLiteral("Dr Retired"))
                                                      << QStringLiteral("cmbClinician");
        QTest::newRow("a GP no longer listed") << QStringLiteral("GP") << QVariant(QStringLiteral("Dr Gone"))
                                               << QStringLiteral("cmbGP");
        QTest::newRow("a ward no longer in use") << QStringLiteral("Ward") << QVariant(QStringLiteral("Old Ward"))
                                                 << QStringLiteral("cmbWard");
        QTest::newRow("a chart in lower case") << QStringLiteral("Chart") << QVariant(QStringLiteral("ab123"))
                                               << QStringLiteral("txtChart");
        QTest::newRow("a name in lower case") << QStringLiteral("PatName") << QVariant(QStringLiteral("smith john"))
                                              << QStringLiteral("txtName");
        QTest::newRow("a date of birth without its age")
            << QStringLiteral("DoB") << QVariant(QDateTime(QDate(1970, 2, 1), QTime(0, 0))) << QStringLiteral("txtDoB");
    }
    void passingThroughAStoredValueChangesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        elsewhere(QStringLiteral("UPDATE Demographics SET %1 = ? WHERE SampleID = ?").arg(field), {stored, Stored});
        const QVariant before = column(QStringLiteral("Demographics"), field);
        auto f = openOn(TabDemographics);
        QWidget* w = f->findChild<QWidget*>(box);
        QVERIFY(w);
        auto text = [&] {
            if (auto* c = qobject_cast<QComboBox*>(w))
                return c->currentText();
            return qobject_cast<QLineEdit*>(w)->text();
        };
        const QString shown = text();
        const QString age = f->txtAge->text();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
        QCOMPARE(text(), shown);
        QCOMPARE(f->txtAge->text(), age);
        QVERIFY(!f->demographicsChangedMark());
        qv::BoxHook::reset();
        f->close();
        QVERIFY(f->isUnloaded());
        QVERIFY(qv::BoxHook::texts().isEmpty());
        QCOMPARE(column(QStringLiteral("Demographics"), field), before);
    }

    // A urine list entry stored as its code is left as stored when the box is
    // passed through; a code typed there is expanded to its text.
    void urineCodeExpandedOnlyWhenTyped_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("stored as a code, passed through") << false;
        QTest::newRow("a code typed") << true;
    }
    void urineCodeExpandedOnlyWhenTyped()
    {
        QFETCH(bool, typed);
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("CR")}, {QStringLiteral("Code"), QStringLiteral("UR")},
                    {QStringLiteral("Text"), QStringLiteral("Urates")}, {QStringLiteral("ListOrder"), 1},
                    {QStringLiteral("InUse"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Crystals"), typed ? QString() : QStringLiteral("UR")}});
        auto f = openOn(TabUrine);
        QComboBox* box = urine(*f).cmbCrystals;
        if (typed)
            box->setEditText(QStringLiteral("ur"));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
        QCOMPARE(box->currentText(), typed ? QStringLiteral("Urates") : QStringLiteral("UR"));
        QCOMPARE(f->resultsChanged(), typed);
    }

    // Leaving an organism group, organism name or Gram stain box looks up
    // what was typed there; a value as stored (a code, an E. coli O157 whose
    // comment is not on the sample) is left byte for byte when the box is
    // only passed through: nothing changes, nothing is written.
    void cultureBoxesPutRightOnlyWhatIsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a group stored as its code, passed through")
            << QStringLiteral("group") << QStringLiteral("STA") << QString() << QStringLiteral("STA");
        QTest::newRow("a group code typed") << QStringLiteral("group") << QStringLiteral("Streptococci")
                                            << QStringLiteral("STA") << QStringLiteral("Staphylococci");
        QTest::newRow("an organism stored as its code, passed through")
            << QStringLiteral("name") << QStringLiteral("SCAP") << QString() << QStringLiteral("SCAP");
        QTest::newRow("an organism stored with an outer blank, passed through")
            << QStringLiteral("name") << QStringLiteral(" Staphylococcus capitis ") << QString()
            << QStringLiteral(" Staphylococcus capitis ");
        QTest::newRow("an organism code typed") << QStringLiteral("name") << QStringLiteral("Staphylococcus aureus")
                                                << QStringLiteral("SCAP") << QStringLiteral("Staphylococcus capitis");
        QTest::newRow("an E. coli O157 stored without its comment, passed through")
            << QStringLiteral("name") << QStringLiteral("Escherichia coli O157") << QString()
            << QStringLiteral("Escherichia coli O157");
        QTest::newRow("a Gram stain stored as its code, passed through")
            << QStringLiteral("gram") << QStringLiteral("GPC") << QString() << QStringLiteral("GPC");
        QTest::newRow("a Gram stain code typed") << QStringLiteral("gram") << QString() << QStringLiteral("GPC")
                                                 << QStringLiteral("Gram positive cocci");
    }
    void cultureBoxesPutRightOnlyWhatIsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        qv::SaveOptionSetting(QStringLiteral("MicrobiologyEColi0157Comment"), QStringLiteral("Notify public health."));
        db::insert(qvtest::conn(), QStringLiteral("Organisms"),
                   {{QStringLiteral("Name"), QStringLiteral("Staphylococcus capitis")}, {QStringLiteral("Code"), QStringLiteral("SCAP")},
                    {QStringLiteral("GroupName"), QStringLiteral("Staphylococci")}});
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{QStringLiteral("ListType"), QStringLiteral("GS")}, {QStringLiteral("Code"), QStringLiteral("GPC")},
                    {QStringLiteral("Text"), QStringLiteral("Gram positive cocci")}, {QStringLiteral("ListOrder"), 1},
                    {QStringLiteral("InUse"), 1}});
        const bool identification = box == QLatin1String("gram");
        if (identification)
            db::insert(qvtest::conn(), QStringLiteral("UrineIdent"),
                       {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Isolate"), 1}, {QStringLiteral("Gram"), stored}});
        else
            elsewhere(QStringLiteral("UPDATE Isolates SET %1 = ? WHERE SampleID = ? AND IsolateNumber = 1")
                          .arg(box == QLatin1String("group") ? QStringLiteral("OrganismGroup") : QStringLiteral("OrganismName")),
                      {db::asTyped(stored), Stored});
        auto f = openOn(identification ? TabIdentification : TabCS);
        QComboBox* c = identification ? sectionOf<qv::IdentificationSection>(*f, TabIdentification).cmbGram[1]
                       : box == QLatin1String("group") ? culture(*f).cmbOrgGroup[1]
                                                      : culture(*f).cmbOrgName[1];
        if (!typed.isEmpty())
            c->setEditText(typed);
        Q_EMIT c->lineEdit()->editingFinished();
        QCOMPARE(c->currentText(), shown);
        QCOMPARE(f->resultsChanged(), !typed.isEmpty());
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("Old culture comment"));
        if (!typed.isEmpty())
            return;
        qv::BoxHook::reset();
        f->close();
        QVERIFY(f->isUnloaded());
        QVERIFY(qv::BoxHook::texts().isEmpty());
        QCOMPARE(identification ? column(QStringLiteral("UrineIdent"), QStringLiteral("Gram"))
                                : column(QStringLiteral("Isolates"), box == QLatin1String("group") ? QStringLiteral("OrganismGroup")
                                                                                                  : QStringLiteral("OrganismName")),
                 QVariant(stored));
    }

    // A comment rule that stores its comment shows the comments again, and a
    // comment typed in another box and not saved stays on show and is saved.
    void commentRuleKeepsTypedComments()
    {
        qv::SaveOptionSetting(QStringLiteral("MicrobiologyEColi0157Comment"), QStringLiteral("Notify public health."));
        auto f = openOn(TabCS);
        f->txtConC->setPlainText(QStringLiteral("Consultant typed"));
        culture(*f).cmbOrgName[1]->setEditText(QStringLiteral("Escherichia coli O157"));
        culture(*f).cmbOrgName_LostFocus(1);
        QVERIFY(f->txtMSC->toPlainText().contains(QLatin1String("Notify public health.")));
        QCOMPARE(f->txtConC->toPlainText(), QStringLiteral("Consultant typed"));
        QVERIFY(f->resultsChanged());
        f->cmdSaveHold_Click();
        QCOMPARE(comment(QStringLiteral("MicroConsultant")).toString(), QStringLiteral("Consultant typed"));
        QVERIFY(comment(QStringLiteral("MicroCS")).toString().contains(QLatin1String("Notify public health.")));
    }

    // The E. coli O157 comment joins a culture comment typed and not yet
    // saved instead of replacing it; the comment stored with it is taken as
    // loaded, so a Save of the typing is not refused as changed at another
    // workstation and holds the rule's text once.
    void eColiCommentJoinsTheTyping_data()
    {
        QTest::addColumn<QString>("typed"); // the culture comment typed over the stored one ("" none)
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing typed: shown as stored") << "" << "Old culture comment Notify public health.";
        QTest::newRow("typed: kept, the rule's text after it")
            << "Old culture comment, heavy growth" << "Old culture comment, heavy growth Notify public health.";
    }
    void eColiCommentJoinsTheTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        qv::SaveOptionSetting(QStringLiteral("MicrobiologyEColi0157Comment"), QStringLiteral("Notify public health."));
        auto f = openOn(TabCS);
        if (!typed.isEmpty())
            f->txtMSC->setPlainText(typed);
        culture(*f).cmbOrgName[1]->setEditText(QStringLiteral("Escherichia coli O157"));
        culture(*f).cmbOrgName_LostFocus(1);
        QCOMPARE(f->txtMSC->toPlainText(), shown);
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("Old culture comment Notify public health."));
        QCOMPARE(f->commentsChanged(false), !typed.isEmpty());
        qv::BoxHook::reset();
        f->cmdSaveHold_Click();
        QVERIFY(!askedChangedElsewhere());
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), shown);
        QVERIFY(!f->commentsChanged(false));
    }

    // "No" on a tab change drops the edits: the boxes show the stored
    // results again and the next road asks nothing, writes nothing.
    void noOnATabChangeDropsTheEdits()
    {
        auto f = openOn(TabUrine);
        QTest::keyClicks(urine(*f).txtHCGLevel, "5");
        f->txtUrineComment->setPlainText(QStringLiteral("Typed urine comment"));
        qv::BoxHook::push(qv::vbNo);
        f->SSTab1->setCurrentIndex(TabCS);
        QCOMPARE(qv::BoxHook::texts(), (QStringList{QStringLiteral("Comments and Urine results have changed. Save?")}));
        QCOMPARE(urine(*f).txtHCGLevel->text(), QString());
        QCOMPARE(f->txtUrineComment->toPlainText(), QString());
        QVERIFY(!f->resultsChanged());
        loadSample(*f, QStringLiteral("301"));
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine"), {}), qint64(0));
        QVERIFY(!comment(QStringLiteral("MicroGeneral")).isValid());
    }

    // Work put in without a key press counts as typed: the close box asks
    // about it (No leaves without a write); opened and closed, nothing is asked.
    void closeBoxAsksAboutWorkNotTyped_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("question");
        QTest::newRow("clinical details from their list") << int(TabDemographics) << QStringLiteral("Save Details");
        QTest::newRow("an organism typed over") << int(TabCS) << QStringLiteral("C & S results have changed. Save?");
        QTest::newRow("a Gram stain from its list") << int(TabIdentification)
                                                    << QStringLiteral("Identification results have changed. Save?");
        QTest::newRow("crystals from their list") << int(TabUrine) << QStringLiteral("Urine results have changed. Save?");
        QTest::newRow("nothing changed") << int(TabUrine) << QString();
    }
    void closeBoxAsksAboutWorkNotTyped()
    {
        QFETCH(int, tab);
        QFETCH(QString, question);
        auto f = openOn(tab);
        if (!question.isEmpty()) {
            if (tab == TabDemographics)
                f->txtClinDetails->setText(QStringLiteral("Cellulitis;"));
            else if (tab == TabCS)
                culture(*f).cmbOrgName[1]->setEditText(QStringLiteral("Escherichia coli"));
            else if (tab == TabIdentification)
                sectionOf<qv::IdentificationSection>(*f, TabIdentification).cmbGram[1]->setEditText(QStringLiteral("Gram positive cocci"));
            else
                urine(*f).cmbCrystals->setEditText(QStringLiteral("Urates"));
        }
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        f->close();
        QVERIFY(f->isUnloaded());
        QCOMPARE(qv::BoxHook::texts(), question.isEmpty() ? QStringList() : QStringList{question});
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString(), QStringLiteral("Old details"));
        QCOMPARE(column(QStringLiteral("Isolates"), QStringLiteral("OrganismName")).toString(),
                 QStringLiteral("Staphylococcus capitis"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Urine"), {}) + count(QStringLiteral("SELECT COUNT(*) FROM UrineIdent"), {}),
                 qint64(0));
    }

    // A faeces worksheet cell changed is typed work as a box of any other
    // section is: the close box asks, No writes nothing; put back, nothing
    // is asked.
    void faecesWorksheetCellIsTypedWork_data()
    {
        QTest::addColumn<bool>("typedBack");
        QTest::newRow("a cell changed") << false;
        QTest::newRow("a cell typed back") << true;
    }
    void faecesWorksheetCellIsTypedWork()
    {
        QFETCH(bool, typedBack);
        auto f = openOn(TabUrine);
        QComboBox* cell = sectionOf<qv::FaecesWorksheetSection>(*f, TabFaeces).cell(QStringLiteral("Day111"));
        QVERIFY(cell);
        const QString was = cell->currentText();
        cell->setEditText(QStringLiteral("NLF"));
        if (typedBack)
            cell->setEditText(was);
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        f->close();
        QVERIFY(f->isUnloaded());
        QCOMPARE(qv::BoxHook::texts(),
                 typedBack ? QStringList() : QStringList{QStringLiteral("Faeces results have changed. Save?")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FaecesWorksheet"), {}), qint64(0));
    }

    // Every road off the sample passes the screen's one guard: one question
    // naming what changed; Cancel stays with the typing, No drops it and
    // takes the road without a write, Yes stores it and takes the road.
    void everyRoadPassesOneGuard_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        const QStringList roads = {QStringLiteral("number box"), QStringLiteral("up arrow"), QStringLiteral("down arrow"),
                                   QStringLiteral("recent list"), QStringLiteral("latest of the site"),
                                   QStringLiteral("tab"), QStringLiteral("Exit"), QStringLiteral("Escape"),
                                   QStringLiteral("close box"), QStringLiteral("release to the consultant")};
        for (const QString& road : roads)
            for (const auto& [name, answer] : {std::pair{"Cancel", qv::vbCancel}, std::pair{"No", qv::vbNo},
                                               std::pair{"Yes", qv::vbYes}})
                QTest::newRow(qPrintable(road + QStringLiteral(", ") + QLatin1String(name))) << road << int(answer);
    }
    void everyRoadPassesOneGuard()
    {
        QFETCH(QString, road);
        QFETCH(int, answer);
        auto f = openOn(TabUrine);
        QTest::keyClicks(urine(*f).txtHCGLevel, "5");
        qv::BoxHook::reset();
        qv::BoxHook::push(answer);
        if (road == QLatin1String("number box")) {
            loadSample(*f, QStringLiteral("301"));
        } else if (road == QLatin1String("up arrow")) {
            f->UpDown1_Click(true);
        } else if (road == QLatin1String("down arrow")) {
            f->UpDown1_Click(false);
        } else if (road == QLatin1String("recent list")) {
            f->cMRU->addItem(QStringLiteral("301"));
            f->cMRU_Click(f->cMRU->count() - 1);
        } else if (road == QLatin1String("latest of the site")) {
            f->imgLast_Click();
        } else if (road == QLatin1String("tab")) {
            f->SSTab1->setCurrentIndex(TabCS);
        } else if (road == QLatin1String("Exit")) {
            f->bCancel->click();
        } else if (road == QLatin1String("Escape")) {
            QTest::keyClick(f.get(), Qt::Key_Escape);
        } else if (road == QLatin1String("release to the consultant")) {
            if (answer != qv::vbCancel)
                qv::BoxHook::pushAction([](QDialog& d) { // the validate-all confirmation, cancelled
                    if (auto* sc = qobject_cast<qv::Screen*>(&d))
                        sc->unload();
                });
            f->cmdReleaseReport_Click();
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ConsultantList WHERE SampleID = ?"), {Stored}),
                     qint64(answer == qv::vbCancel ? 0 : 1));
        } else {
            f->close();
        }
        // (The release then shows its validate-all confirmation.)
        QCOMPARE(qv::BoxHook::texts().mid(0, 1), (QStringList{QStringLiteral("Urine results have changed. Save?")}));
        if (road != QLatin1String("release to the consultant") || answer == qv::vbCancel)
            QCOMPARE(qv::BoxHook::texts().size(), 1);
        const QVariant stored = column(QStringLiteral("Urine"), QStringLiteral("HCGLevel"));
        if (answer == qv::vbCancel) {
            QVERIFY(!f->isUnloaded());
            QCOMPARE(f->SampleIDWithOffset, Stored);
            QCOMPARE(f->currentTab(), int(TabUrine));
            QCOMPARE(urine(*f).txtHCGLevel->text(), QStringLiteral("5"));
            QVERIFY(f->resultsChanged());
            QVERIFY(!stored.isValid());
            return;
        }
        QCOMPARE(stored.toString(), answer == qv::vbYes ? QStringLiteral("5") : QString());
        if (road == QLatin1String("Exit") || road == QLatin1String("Escape") || road == QLatin1String("close box"))
            QVERIFY(f->isUnloaded());
        else if (road == QLatin1String("tab"))
            QCOMPARE(f->currentTab(), int(TabCS));
        else if (road != QLatin1String("latest of the site"))
            QVERIFY(f->SampleIDWithOffset != Stored);
        if (!f->isUnloaded())
            QVERIFY(!f->resultsChanged());
    }

    // Release to the ward stays on the sample while its validate-all
    // confirmation may validate the section on show: entries not yet stored
    // are asked about before it, and the section then shows validated by this
    // workstation, so that the next validate or save is not told another
    // workstation validated it.
    void releaseToWardValidatesWhatIsStoredAndShowsIt_data()
    {
        QTest::addColumn<int>("answer"); // to the question about the typed entry; 0: nothing typed
        QTest::newRow("nothing typed: validated and shown validated") << 0;
        QTest::newRow("typed, saved first: the stored entry validated") << int(qv::vbYes);
        QTest::newRow("typed, given up: the entry as stored validated") << int(qv::vbNo);
        QTest::newRow("typed, cancelled: nothing released") << int(qv::vbCancel);
    }
    void releaseToWardValidatesWhatIsStoredAndShowsIt()
    {
        QFETCH(int, answer);
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("HCGLevel"), QStringLiteral("2")}});
        auto f = openOn(TabUrine);
        if (answer)
            QTest::keyClicks(urine(*f).txtHCGLevel, "5");
        qv::BoxHook::reset();
        if (answer)
            qv::BoxHook::push(answer);
        if (answer != qv::vbCancel)
            qv::BoxHook::pushAction([](QDialog& d) { // the confirmation: urine ticked
                if (auto* confirm = qobject_cast<qv::frmValidateAll*>(&d)) {
                    confirm->chkSections[0]->setChecked(true);
                    confirm->cmdValidateMicro_Click();
                }
            });
        f->cmdReleasetoWard_Click();

        const QString stored = column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString();
        if (answer == qv::vbCancel) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE SampleID = ?"), {Stored}), qint64(0));
            QCOMPARE(urine(*f).txtHCGLevel->text(), QStringLiteral("25"));
            QVERIFY(f->resultsChanged());
            QCOMPARE(stored, QStringLiteral("2"));
            return;
        }
        QCOMPARE(stored, answer == qv::vbYes ? QStringLiteral("25") : QStringLiteral("2"));
        QCOMPARE(column(QStringLiteral("PrintValidLog"), QStringLiteral("Valid"),
                        QStringLiteral("SampleID = ? AND Department = 'U'"))
                     .toInt(),
                 1);
        // Shown as stored and validated by this workstation.
        QCOMPARE(urine(*f).txtHCGLevel->text(), stored);
        QVERIFY(!f->resultsChanged());
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        QVERIFY(!f->fraValid[TabUrine]->isEnabled());
        QCOMPARE(f->SampleIDWithOffset, Stored);
    }

    // A section locked with its own button takes no save: entries not yet
    // stored are asked about before the lock (Cancel leaves it unlocked with
    // the typing), never left on show as locked by another workstation.
    void lockingASectionAsksAboutUnsavedEntries_data()
    {
        QTest::addColumn<int>("answer"); // 0: nothing typed
        QTest::newRow("nothing typed: locked without a question") << 0;
        QTest::newRow("typed, saved: the entry stored, then locked") << int(qv::vbYes);
        QTest::newRow("typed, given up: the entry as stored, locked") << int(qv::vbNo);
        QTest::newRow("typed, cancelled: not locked, the typing kept") << int(qv::vbCancel);
    }
    void lockingASectionAsksAboutUnsavedEntries()
    {
        QFETCH(int, answer);
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("HCGLevel"), QStringLiteral("2")}});
        auto f = openOn(TabUrine);
        if (answer)
            QTest::keyClicks(urine(*f).txtHCGLevel, "5");
        qv::BoxHook::reset();
        if (answer)
            qv::BoxHook::push(answer);
        f->cmdLock_Click(TabUrine);

        QCOMPARE(qv::BoxHook::texts(),
                 answer ? QStringList{QStringLiteral("Urine results have changed. Save?")} : QStringList());
        const bool locked = answer != qv::vbCancel;
        QCOMPARE(column(QStringLiteral("LockStatus"), QStringLiteral("Lock"), QStringLiteral("SampleID = ? AND DeptIndex = 1"))
                     .toInt(),
                 locked ? 1 : 0);
        QCOMPARE(f->cmdLock[TabUrine]->text(), locked ? QStringLiteral("Un&Lock Result") : QStringLiteral("&Lock Result"));
        const QString stored = column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString();
        QCOMPARE(stored, answer == qv::vbYes ? QStringLiteral("25") : QStringLiteral("2"));
        QCOMPARE(urine(*f).txtHCGLevel->text(), answer == qv::vbYes || answer == qv::vbCancel ? QStringLiteral("25")
                                                                                               : QStringLiteral("2"));
        QCOMPARE(f->resultsChanged(), answer == qv::vbCancel);
        // Leaving a locked section asks nothing more.
        qv::BoxHook::reset();
        if (locked) {
            loadSample(*f, QStringLiteral("301"));
            QCOMPARE(qv::BoxHook::texts(), QStringList());
        }
    }

    // Typed work in several parts is one question naming them all (the
    // demographics alone keep their own "Save Details"); Yes stores each.
    void oneQuestionNamesEveryPartChanged_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("consultant");
        QTest::addColumn<QString>("question");
        QTest::newRow("the demographics alone") << true << false << false << QStringLiteral("Save Details");
        QTest::newRow("a result alone") << false << true << false << QStringLiteral("Urine results have changed. Save?");
        QTest::newRow("the demographics and a result")
            << true << true << false << QStringLiteral("Demographic Details and Urine results have changed. Save?");
        QTest::newRow("all three") << true << true << true
                                   << QStringLiteral("Demographic Details, Comments and Urine results have changed. Save?");
    }
    void oneQuestionNamesEveryPartChanged()
    {
        QFETCH(bool, details);
        QFETCH(bool, result);
        QFETCH(bool, consultant);
        QFETCH(QString, question);
        auto f = openOn(TabUrine);
        if (details)
            f->txtClinDetails->setText(QStringLiteral("New details"));
        if (result)
            QTest::keyClicks(urine(*f).txtHCGLevel, "5");
        if (consultant)
            f->txtConC->setPlainText(QStringLiteral("Consultant typed"));
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        f->UpDown1_Click(true);
        QCOMPARE(qv::BoxHook::texts().value(0), question);
        QCOMPARE(f->SampleIDWithOffset, Stored + 1);
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ClDetails")).toString(),
                 details ? QStringLiteral("New details") : QStringLiteral("Old details"));
        QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString(), result ? QStringLiteral("5") : QString());
        QCOMPARE(comment(QStringLiteral("MicroConsultant")).toString(), consultant ? QStringLiteral("Consultant typed") : QString());
    }

    // A section validated or locked at another workstation after the screen
    // showed it: Save && Hold is refused in the lock's sentence with nothing
    // of the button's work written (the comment typed neither), the typing
    // kept and the section shown closed; a second Save is refused too; the
    // Part's own road (un-validating with the password, the lock button)
    // then stores the typing.
    void aSectionClosedMeanwhileIsNotWrittenOver_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("word");
        const QString validated =
            QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (?, '%1', 1, 'Other')");
        QTest::newRow("urine validated") << int(TabUrine) << validated.arg(QLatin1Char('U')) << "validated";
        QTest::newRow("urine locked") << int(TabUrine)
                                      << "INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (?, 1, 1)" << "locked";
        QTest::newRow("culture validated") << int(TabCS) << validated.arg(QLatin1Char('D')) << "validated";
        QTest::newRow("fluids validated") << int(TabFluids) << validated.arg(QLatin1Char('C')) << "validated";
    }
    void aSectionClosedMeanwhileIsNotWrittenOver()
    {
        QFETCH(int, tab);
        QFETCH(QString, meanwhile);
        QFETCH(QString, word);
        auto f = openOn(tab);
        // What each section's typing stores, as a read of the stored row.
        std::function<QString()> stored;
        if (tab == TabUrine) {
            QTest::keyClicks(urine(*f).txtHCGLevel, "7");
            stored = [] { return column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString(); };
        } else if (tab == TabCS) {
            culture(*f).cmbOrgName[1]->setEditText(QStringLiteral("Staphylococcus epidermidis"));
            stored = [] { return column(QStringLiteral("Isolates"), QStringLiteral("OrganismName")).toString(); };
        } else {
            QTest::keyClicks(sectionOf<qv::FluidsSection>(*f, TabFluids).txtHaem[0], "5");
            stored = [] { return generic(QStringLiteral("CSFHaem0")).toString(); };
        }
        const QString before = stored();
        f->txtMSC->setPlainText(QStringLiteral("New culture comment"));
        f->markResultsChanged();
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile, {Stored});
        }
        qv::BoxHook::reset();
        f->cmdSaveHold_Click();
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("Sample 300 was %1 at another workstation after you opened it. Nothing was "
                                            "saved; your entries are still on the screen.")
                                 .arg(word)});
        QCOMPARE(stored(), before);
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("Old culture comment"));
        QCOMPARE(f->txtMSC->toPlainText(), QStringLiteral("New culture comment"));
        QVERIFY(f->resultsChanged());
        if (word == QLatin1String("validated"))
            QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("Un&Validate"));
        else
            QCOMPARE(f->cmdLock[size_t(tab)]->text(), QStringLiteral("Un&Lock Result"));

        qv::BoxHook::reset();
        f->cmdSaveHold_Click();
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QCOMPARE(stored(), before);
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("Old culture comment"));

        if (word == QLatin1String("validated")) {
            qv::BoxHook::push(QStringLiteral("secret"));
            f->cmdValidateMicro_Click();
        } else {
            f->cmdLock_Click(tab);
            f->cmdSaveHold_Click();
        }
        QVERIFY(stored() != before);
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("New culture comment"));
    }

    // A comment carries the lock of the section it stands in: typed alone on
    // a section validated at another workstation since the screen showed
    // it, Save Details is refused in the lock's sentence, the comment not
    // stored and kept on show, and a second Save is refused too. The
    // culture's lock closes its isolates, not the comments beside them: a
    // comment typed there is still saved.
    void aCommentIsNotWrittenIntoASectionClosedMeanwhile_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("word"); // "" saved
        const QString validated = QStringLiteral(
            "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (?, '%1', 1, 'Other')");
        const QString locked = QStringLiteral("INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (?, %1, 1)");
        QTest::newRow("culture validated: the medical scientist's comment refused")
            << int(TabCS) << "txtMSC" << "MicroCS" << validated.arg(QLatin1Char('D')) << "validated";
        QTest::newRow("culture validated: the consultant's comment refused")
            << int(TabCS) << "txtConC" << "MicroConsultant" << validated.arg(QLatin1Char('D')) << "validated";
        QTest::newRow("urine validated: the urine comment refused")
            << int(TabUrine) << "txtUrineComment" << "MicroGeneral" << validated.arg(QLatin1Char('U')) << "validated";
        QTest::newRow("urine locked: the urine comment refused")
            << int(TabUrine) << "txtUrineComment" << "MicroGeneral" << locked.arg(int(TabUrine)) << "locked";
        QTest::newRow("fluids validated: the fluid comment refused")
            << int(TabFluids) << "txtFluidComment" << "CSFFluid" << validated.arg(QLatin1Char('C')) << "validated";
        QTest::newRow("culture locked: the comment beside its isolates saved")
            << int(TabCS) << "txtMSC" << "MicroCS" << locked.arg(int(TabCS)) << "";
        QTest::newRow("urine validated: the culture's comment saved")
            << int(TabCS) << "txtMSC" << "MicroCS" << validated.arg(QLatin1Char('U')) << "";
    }
    void aCommentIsNotWrittenIntoASectionClosedMeanwhile()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, discipline);
        QFETCH(QString, meanwhile);
        QFETCH(QString, word);
        auto f = openOn(tab);
        const QVariant before = comment(discipline);
        auto* edit = f->findChild<QPlainTextEdit*>(box);
        QVERIFY(edit);
        edit->setPlainText(QStringLiteral("Added by B"));
        f->markResultsChanged();
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile, {Stored});
        }
        for (int save = 0; save < (word.isEmpty() ? 1 : 2); ++save) {
            qv::BoxHook::reset();
            f->cmdSaveMicro_Click();
            if (word.isEmpty()) {
                QCOMPARE(comment(discipline).toString(), QStringLiteral("Added by B"));
                return;
            }
            // The second Save is refused by the section now shown closed.
            QCOMPARE(qv::BoxHook::texts().size(), 1);
            if (save == 0)
                QCOMPARE(qv::BoxHook::texts().first(),
                         QStringLiteral("Sample 300 was %1 at another workstation after you opened it. Nothing was "
                                        "saved; your entries are still on the screen.")
                             .arg(word));
            QCOMPARE(comment(discipline), before);
            QCOMPARE(edit->toPlainText(), QStringLiteral("Added by B"));
            QVERIFY(!f->StatusBar1->currentMessage().contains(QLatin1String("saved")));
            QCOMPARE(f->txtSampleID->text(), Typed);
        }
    }

    // The validate button validates what the section shows: a result changed
    // at another workstation since the load (one the user did not touch)
    // refuses the validation in the sentence, nothing validated and the
    // stored result kept; a section validated there meanwhile is refused in
    // the lock's sentence and keeps who validated it.
    void validationValidatesOnlyWhatWasShown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("said"); // the start of the refusal
        const QString changed = QStringLiteral("The microbiology sample of sample 300 was changed");
        QTest::newRow("urine count changed") << int(TabUrine) << "U" << "UPDATE Urine SET RCC = '9' WHERE SampleID = ?"
                                             << changed;
        QTest::newRow("fluid Gram stain changed")
            << int(TabFluids) << "C"
            << "UPDATE GenericResults SET Result = 'Gram negative rods' WHERE SampleID = ? AND TestName = 'FluidGram'"
            << changed;
        QTest::newRow("sensitivity changed") << int(TabCS) << "D"
                                             << "UPDATE Sensitivities SET RSI = 'R' WHERE SampleID = ?" << changed;
        QTest::newRow("isolate changed") << int(TabCS) << "D"
                                         << "UPDATE Isolates SET OrganismName = 'Staphylococcus aureus' WHERE SampleID = ?"
                                         << changed;
        QTest::newRow("urine validated")
            << int(TabUrine) << "U"
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (?, 'U', 1, 'Other')"
            << "Sample 300 was validated at another workstation";
    }
    void validationValidatesOnlyWhatWasShown()
    {
        QFETCH(int, tab);
        QFETCH(QString, letter);
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("RCC"), QStringLiteral("3")}});
        addGeneric(QStringLiteral("FluidGram"), QStringLiteral("Gram positive cocci"));
        auto f = openOn(tab);
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("&Validate"));
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile, {Stored});
        }
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo); // the demographics question
        f->cmdValidateMicro_Click();
        QVERIFY2(!qv::BoxHook::texts().isEmpty() && qv::BoxHook::last().text.startsWith(said),
                 qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = ? AND Department = ? AND "
                                      "Valid = 1 AND ValidatedBy = 'Tester'"),
                       {Stored, letter}),
                 qint64(0));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sensitivities WHERE SampleID = ? AND Valid = 1"), {Stored}),
                 qint64(0));
        QCOMPARE(f->txtSampleID->text(), Typed);
        // The stored results stay as the other workstation left them.
        QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("RCC")).toString(),
                 meanwhile.contains(QLatin1String("RCC = '9'")) ? QStringLiteral("9") : QStringLiteral("3"));
    }

    // A write that rides on a button or a box's rule and cannot be stored (its
    // table held or gone) is told once: the results service's mark goes with
    // the validation it follows, so neither is stored; the E. coli O157
    // comment is stored at once, so its failure is said in its own sentence
    // and the comment box shows the comment as stored.
    void aRuleWriteThatFailsIsToldOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("told");
        QTest::newRow("validating marks the sample for the results service: no mark, nothing validated")
            << "validate" << "Demographics" << "The results could not be saved, so the section was not validated.";
        QTest::newRow("an E. coli O157 brings its comment: not added, the comment box as stored")
            << "E. coli" << "Observations" << "The E. coli O157 comment could not be added to the comment of sample 300.";
    }
    void aRuleWriteThatFailsIsToldOnce()
    {
        QFETCH(QString, road);
        QFETCH(QString, away);
        QFETCH(QString, told);
        qv::SaveOptionSetting(QStringLiteral("ReleaseToHealthlinkOnValidate"), QStringLiteral("1"));
        qv::SaveOptionSetting(QStringLiteral("MicrobiologyEColi0157Comment"), QStringLiteral("Notify public health."));
        auto f = openOn(TabCS);
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("&Validate"));
        const QString released = column(QStringLiteral("Demographics"), QStringLiteral("ForMicro")).toString();
        qv::BoxHook::reset();
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(away));
        if (road == QLatin1String("validate")) {
            qv::BoxHook::push(qv::vbNo); // the demographics question
            f->cmdValidateMicro_Click();
        } else {
            culture(*f).cmbOrgName[1]->setEditText(QStringLiteral("Escherichia coli O157"));
            culture(*f).cmbOrgName_LostFocus(1);
        }
        db::exec(qvtest::conn(), QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(away));
        QVERIFY2(qv::BoxHook::texts().count(told) == 1, qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QVERIFY(!askedChangedElsewhere());
        // Nothing stored of either write.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = ? AND Valid = 1"), {Stored}),
                 qint64(0));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("ForMicro")).toString(), released);
        QVERIFY(column(QStringLiteral("Demographics"), QStringLiteral("MicroHealthLinkReleaseTime")).isNull());
        QCOMPARE(comment(QStringLiteral("MicroCS")).toString(), QStringLiteral("Old culture comment"));
        // The screen shows it so: the same sample, not validated, the comment as stored.
        QCOMPARE(f->txtSampleID->text(), Typed);
        QCOMPARE(f->cmdValidateMicro->text(), QStringLiteral("&Validate"));
        QCOMPARE(f->txtMSC->toPlainText(), QStringLiteral("Old culture comment"));
    }

    // A road that reads the comments or the details again without refusing
    // them (a rule's comment stored, the consultant list, a save of the
    // comments refused for another comment) keeps what is typed beside it
    // over the values it was typed over: a change another workstation made to
    // them meanwhile refuses the save of the typing in the one sentence, the
    // typing kept, and a second save writes it knowingly.
    void typingBesideARoadStaysOverWhatItWasTypedOver_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a comment typed beside a rule's comment") << "rule";
        QTest::newRow("a comment typed while the consultant list was open") << "consultant list";
        QTest::newRow("the details typed beside a refused save of the comments") << "refused comments";
    }
    void typingBesideARoadStaysOverWhatItWasTypedOver()
    {
        QFETCH(QString, road);
        addComment(QStringLiteral("Demographic"), QStringLiteral("as read"));
        addComment(QStringLiteral("MicroGeneral"), QStringLiteral("urine as read"));
        auto f = openOn(TabDemographics);
        const bool details = road == QLatin1String("refused comments");
        // What the user types, what is stored of it and its save.
        std::function<QString()> stored, shown;
        std::function<void()> save;
        QString elsewhere;
        if (details) {
            f->txtAandE->setText(QStringLiteral("A123"));
            f->txtUrineComment->setPlainText(QStringLiteral("urine typed"));
            stored = [] { return column(QStringLiteral("Demographics"), QStringLiteral("AandE")).toString(); };
            shown = [&f] { return f->txtAandE->text(); };
            save = [&f] { f->SaveDemographics(); };
            elsewhere = QStringLiteral("UPDATE Demographics SET AandE = 'B999' WHERE SampleID = ?");
        } else {
            f->txtDemographicComment->setPlainText(QStringLiteral("typed comment"));
            stored = [] { return comment(QStringLiteral("Demographic")).toString(); };
            shown = [&f] { return f->txtDemographicComment->toPlainText(); };
            save = [&f] { f->SaveComments(); };
            elsewhere = QStringLiteral("UPDATE Observations SET Comment = 'changed elsewhere' WHERE SampleID = ? AND "
                                       "Discipline = 'Demographic'");
        }
        const QString typed = shown();
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {Stored});
            if (details)
                db::exec(second, QStringLiteral("UPDATE Observations SET Comment = 'urine elsewhere' WHERE SampleID = ? "
                                                "AND Discipline = 'MicroGeneral'"),
                         {Stored});
        }
        const QString before = stored();
        qv::BoxHook::reset();
        if (road == QLatin1String("rule")) {
            QVERIFY(f->storeRuleComment(QStringLiteral("MICROCDIFF"), QStringLiteral("Rule text")));
            QCOMPARE(comment(QStringLiteral("MICROCDIFF")).toString(), QStringLiteral("Rule text"));
        } else if (road == QLatin1String("consultant list")) {
            qv::MicroSideScreens::consultantList = [] {
                db::insert(qvtest::conn(), QStringLiteral("Observations"),
                           {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("Discipline"), QStringLiteral("MicroConsultant")},
                            {QStringLiteral("Comment"), QStringLiteral("Seen")}});
            };
            f->mnuConsultantList_Click();
            qv::MicroSideScreens::consultantList = nullptr;
        } else {
            // The save of the comments is refused for the urine comment: the
            // details typed beside it were no part of it.
            f->SaveComments();
            QVERIFY(askedChangedElsewhere());
            QCOMPARE(comment(QStringLiteral("MicroGeneral")).toString(), QStringLiteral("urine elsewhere"));
        }
        QCOMPARE(shown(), typed);
        QCOMPARE(stored(), before);

        qv::BoxHook::reset();
        save();
        QVERIFY2(askedChangedElsewhere(), qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QCOMPARE(stored(), before);
        QCOMPARE(shown(), typed);
        qv::BoxHook::reset();
        save();
        QVERIFY2(!askedChangedElsewhere(), qPrintable(qv::BoxHook::texts().join(QLatin1Char('|'))));
        QCOMPARE(stored(), typed);
    }

    // Demographics validated at another workstation after they were read:
    // the save is refused in the lock's sentence with the typing kept, the
    // boxes shown closed, a second save refused too; un-validating with the
    // password lets the typing be saved.
    void demographicsValidatedMeanwhileAreNotWrittenOver()
    {
        auto f = openOn(TabDemographics);
        QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("&Validate"));
        f->txtAandE->setText(QStringLiteral("A123"));
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, QStringLiteral("UPDATE Demographics SET Valid = 1, UserName = 'Other' WHERE SampleID = ?"),
                     {Stored});
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            qv::BoxHook::reset();
            QVERIFY(!f->SaveDemographics());
            QCOMPARE(qv::BoxHook::texts(),
                     QStringList{QStringLiteral("Sample 300 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.")});
            QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("AandE")).toString(), QString());
            QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("UserName")).toString(), QStringLiteral("Other"));
            QCOMPARE(f->txtAandE->text(), QStringLiteral("A123"));
            QCOMPARE(f->cmdDemoVal->text(), QStringLiteral("VALID"));
            QVERIFY(!f->txtAandE->isEnabled());
        }
        qv::BoxHook::push(QStringLiteral("secret"));
        f->ValidateDemographics(false);
        QVERIFY(f->txtAandE->isEnabled());
        QVERIFY(f->SaveDemographics());
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("AandE")).toString(), QStringLiteral("A123"));
        QCOMPARE(column(QStringLiteral("Demographics"), QStringLiteral("Valid")).toInt(), 0);
    }

    // Typing on a section closed since the load (refused by its save) cannot
    // be saved: leaving only offers to give it up, in the lock's own word; No
    // stays with the typing, Yes drops it and nothing is written.
    void leavingASectionClosedMeanwhileOnlyOffersToGiveItUp_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("question");
        const QString validated =
            QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy) VALUES (?, '%1', 1, 'Other')");
        const QString asked = QStringLiteral(
            "%1 results were %2 at another workstation, so your entries cannot be saved. Leave without saving them?");
        QTest::newRow("urine validated") << int(TabUrine) << validated.arg(QLatin1Char('U'))
                                         << asked.arg(QStringLiteral("Urine"), QStringLiteral("validated"));
        QTest::newRow("urine locked with its button")
            << int(TabUrine) << "INSERT INTO LockStatus (SampleID, DeptIndex, Lock) VALUES (?, 1, 1)"
            << asked.arg(QStringLiteral("Urine"), QStringLiteral("locked"));
        QTest::newRow("fluids validated") << int(TabFluids) << validated.arg(QLatin1Char('C'))
                                          << asked.arg(QStringLiteral("Fluids"), QStringLiteral("validated"));
    }
    void leavingASectionClosedMeanwhileOnlyOffersToGiveItUp()
    {
        QFETCH(int, tab);
        QFETCH(QString, meanwhile);
        QFETCH(QString, question);
        auto f = openOn(tab);
        QLineEdit* box = tab == TabUrine ? urine(*f).txtHCGLevel : sectionOf<qv::FluidsSection>(*f, TabFluids).txtHaem[0];
        QTest::keyClicks(box, "7");
        const QString typed = box->text();
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile, {Stored});
        }
        qv::BoxHook::reset();
        f->cmdSaveHold_Click();
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY(qv::BoxHook::last().text.contains(QLatin1String("Nothing was saved")));
        for (const long answer : {long(qv::vbNo), long(qv::vbYes)}) {
            qv::BoxHook::reset();
            qv::BoxHook::push(answer);
            QCOMPARE(f->leaveGuard().mayLeave(), answer == qv::vbYes);
            QCOMPARE(qv::BoxHook::texts(), QStringList{question});
            QCOMPARE(box->text() == typed, answer == qv::vbNo);
        }
        QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString(), QString());
        QCOMPARE(generic(QStringLiteral("CSFHaem0")).toString(), QString());
    }

    // The details carry the lock of the sample they show: one validated
    // (meanwhile, or as read) never lends its lock to the next sample shown,
    // nor an open one its openness to a validated one.
    void theDetailsCarryTheLockOfTheSampleShown_data()
    {
        QTest::addColumn<bool>("firstValidated");
        QTest::addColumn<bool>("secondValidated");
        QTest::newRow("validated meanwhile, then an open sample") << true << false;
        QTest::newRow("open, then a sample validated as read") << false << true;
    }
    void theDetailsCarryTheLockOfTheSampleShown()
    {
        QFETCH(bool, firstValidated);
        QFETCH(bool, secondValidated);
        constexpr qint64 next = Stored + 1;
        db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), next}, {QStringLiteral("PatName"), QStringLiteral("Jones Mary")},
                    {QStringLiteral("Sex"), QStringLiteral("F")}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                    {QStringLiteral("Valid"), secondValidated ? 1 : 0}});
        auto f = openOn(TabDemographics);
        if (firstValidated) {
            f->txtAandE->setText(QStringLiteral("A123"));
            {
                db::Connection second;
                QVERIFY(qvtest::openSecond(second));
                db::exec(second, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = ?"), {Stored});
            }
            QVERIFY(!f->SaveDemographics());
            QVERIFY(f->demographicsRecord()->locked());
            qv::BoxHook::reset();
            qv::BoxHook::push(qv::vbYes);
        }
        loadSample(*f, QStringLiteral("301"));
        QCOMPARE(f->SampleIDWithOffset, next);
        QCOMPARE(f->demographicsRecord()->locked(), secondValidated);
        f->txtAandE->setText(QStringLiteral("B456"));
        const QString leaving = f->leaveGuard().question();
        QCOMPARE(leaving.startsWith(QLatin1String("Demographic Details were validated")), secondValidated);
        qv::BoxHook::reset();
        QCOMPARE(f->SaveDemographics(), !secondValidated);
        QCOMPARE(db::scalar(qvtest::conn(), QStringLiteral("SELECT AandE FROM Demographics WHERE SampleID = ?"), {next})
                     .toString(),
                 secondValidated ? QString() : QStringLiteral("B456"));
    }

    // Opened and left, the sample is not written; "Save Details" says on the
    // status line which sample it saved.
    void saveDetailsSaysSoOnTheStatusLine()
    {
        auto f = openOn(TabUrine);
        QTest::keyClicks(urine(*f).txtHCGLevel, "5");
        f->cmdSaveMicro_Click();
        QCOMPARE(f->StatusBar1->currentMessage(), QStringLiteral("Sample 300 saved"));
        QCOMPARE(f->txtSampleID->text(), QStringLiteral("301"));
        QCOMPARE(column(QStringLiteral("Urine"), QStringLiteral("HCGLevel")).toString(), QStringLiteral("5"));
    }
};

QV_TEST(TestMicroSaves)

} // namespace tst_microsavesFile

#include "tst_microsaves.moc"
