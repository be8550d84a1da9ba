// The entry screen with a sample number typed in its box and not yet left:
// no save, validation, print or hold of any tab, by its Alt key or a click,
// writes the sample on show onto the typed one. The box is left first (the
// shown sample's unsaved changes asked about), the typed sample loaded, and
// the button's action is not done to a sample nobody has seen.
#include "EntryFixture.h"
#include "EntryScreenFixture.h"
#include "ResultFixtures.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/frmEditAll.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace entrytest;
using qv::frmEditAll;

namespace {

namespace tst_typedsample {

// The message in NotDone and one query further down spell out 721 and 720, so changing either
// number means changing those too.
constexpr qint64 Shown = 720;
constexpr qint64 Typed = 721;

// Every department's result of both samples, unvalidated; 720 has a
// haematology row with WBC 8.8, 721 none.
void fixture()
{
    addSample(Shown, QStringLiteral("SHOWN PATIENT"), QStringLiteral("F"));
    addSample(Typed, QStringLiteral("OTHER PATIENT"), QStringLiteral("M"));
    // Only the shown sample gets this row, so any WBC found under 721 must have been written there
    // by the screen.
    db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
               {{"SampleID", Shown}, {"WBC", "8.8"}, {"Valid", 0}, {"Printed", 0},
                {"RunDateTime", QDateTime(qv::Clock::now().date(), QTime(9, 5))}});
    // Both samples get the same rows, none validated, so validRows() starts at 0 for each and a
    // validation on either sample shows up.
    for (const qint64 n : {Shown, Typed}) {
        for (const char* table : {"BioResults", "EndResults", "ImmResults", "BgaResults"})
            fx::result(QLatin1String(table), n, QStringLiteral("T1"), QStringLiteral("5"));
        db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
                   {{"SampleID", n}, {"Code", "2"}, {"Result", "12.5"}, {"Units", "secs"}, {"Valid", 0},
                    {"Printed", 0}, {"RunDate", QDate(2024, 3, 5)}});
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                   {{"SampleID", n}, {"Analyte", "Copper"}, {"Result", "15"}, {"Valid", 0}});
    }
}

// Adds up the validated rows of one sample over the seven result tables. A NULL in Valid counts as
// not validated, and a table without rows for the sample adds 0.
int validRows(qint64 n)
{
    int valid = 0;
    for (const char* table : {"HaemResults", "BioResults", "EndResults", "ImmResults", "BgaResults", "CoagResults",
                              "ExtResults"})
        valid += fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND COALESCE(Valid, 0) <> 0")
                               .arg(QLatin1String(table)),
                           {n});
    return valid;
}

// Gives an empty string when the sample has no haematology row, which is how the test sees that
// 721 still has none.
QString storedWbc(qint64 n)
{
    return db::scalar(0, QStringLiteral("SELECT WBC FROM HaemResults WHERE SampleID = ?"), {n}).toString();
}

QString storedName(qint64 n)
{
    return db::scalar(0, QStringLiteral("SELECT PatName FROM Demographics WHERE SampleID = ?"), {n}).toString();
}

// Compared word for word with the recorded messages, so a change to the screen's wording has to be
// made here as well.
const QString NotDone = QStringLiteral("The sample number changed to 721 before this was pressed: sample 721 is now "
                                       "on show and nothing was saved, validated or printed for it.");

} // namespace tst_typedsample

namespace tts = tst_typedsample;

} // namespace

// Drives the screen with real key and mouse events, because the case under test depends on focus
// still being in the sample box when the key or button is pressed.
class TestTypedSample : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        addSources();
        // The seven departments whose tables fixture() fills are all switched on, so that their
        // tabs can be opened.
        for (auto* o : {&qv::DEPTBIO, &qv::DEPTHAEM, &qv::DEPTCOAG, &qv::DEPTEND, &qv::DEPTBGA, &qv::DEPTIMM,
                        &qv::DEPTEXT})
            o->setAll(true);
        // Also on, so demographics validation takes part: the last test expects its question.
        qv::DEMOVAL.setAll(true);
        qv::BoxHook::setRecording(true);
    }

    // Rows with an edit expect a question about the shown sample, and the answer decides what is
    // stored for 720. Rows without one expect no question and leave 720 as fixture() stored it.
    void typedNumberNeverTakesTheShownSample_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("edit");    // "wbc" 6.6, "name", or "" nothing
        QTest::addColumn<QString>("press");   // "Alt+<key>" or the name of a button clicked
        QTest::addColumn<int>("answer");      // to the question about the shown sample; 0 none asked
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("wbc720");  // stored afterwards
        QTest::addColumn<QString>("name720");

        const QString haem = QStringLiteral("Haematology Details have changed!\nSave?");
        const QString demo = QStringLiteral("Demographic Details have changed!\nSave?");
        const int h = qv::TabHaematology;
        // With Yes the typed 6.6 is saved on 720; with No, in the next row, the stored 8.8 stays.
        // In both, the validation itself is not carried out.
        QTest::newRow("haematology validate key: the edit saved on the shown sample")
            << h << "wbc" << "Alt+V" << int(qv::vbYes) << haem << "6.6" << "SHOWN PATIENT";
        QTest::newRow("haematology validate key: the edit refused")
            << h << "wbc" << "Alt+V" << int(qv::vbNo) << haem << "8.8" << "SHOWN PATIENT";
        QTest::newRow("haematology print key") << h << "wbc" << "Alt+P" << int(qv::vbYes) << haem << "6.6"
                                               << "SHOWN PATIENT";
        QTest::newRow("haematology save and hold clicked")
            << h << "wbc" << "cmdHSaveH" << int(qv::vbYes) << haem << "6.6" << "SHOWN PATIENT";
        QTest::newRow("haematology validate clicked") << h << "wbc" << "bValidateHaem" << int(qv::vbYes) << haem
                                                      << "6.6" << "SHOWN PATIENT";
        QTest::newRow("print and hold clicked") << h << "wbc" << "cmdPrintHold" << int(qv::vbYes) << haem << "6.6"
                                                << "SHOWN PATIENT";
        const int d = qv::TabDemographics;
        // The edit adds an "s" to the name, so a saved change reads SHOWN PATIENTS and a refused
        // one SHOWN PATIENT. WBC stays at 8.8 because haematology is not touched.
        QTest::newRow("demographics save key asks about the shown sample")
            << d << "name" << "Alt+S" << int(qv::vbYes) << demo << "8.8" << "SHOWN PATIENTS";
        QTest::newRow("demographics save and hold key") << d << "name" << "Alt+H" << int(qv::vbYes) << demo << "8.8"
                                                        << "SHOWN PATIENTS";
        QTest::newRow("demographics save key, the change refused")
            << d << "name" << "Alt+S" << int(qv::vbNo) << demo << "8.8" << "SHOWN PATIENT";
        QTest::newRow("demographics validate key") << d << "name" << "Alt+V" << int(qv::vbYes) << demo << "8.8"
                                                   << "SHOWN PATIENTS";
        // From here on nothing is edited, so the answer is 0 and the question is empty: just the
        // notice that the sample changed may appear.
        QTest::newRow("biochemistry validate key") << int(qv::TabBiochemistry) << "" << "Alt+V" << 0 << ""
                                                   << "8.8" << "SHOWN PATIENT";
        QTest::newRow("biochemistry print key") << int(qv::TabBiochemistry) << "" << "Alt+P" << 0 << "" << "8.8"
                                                << "SHOWN PATIENT";
        QTest::newRow("coagulation validate key") << int(qv::TabCoagulation) << "" << "Alt+V" << 0 << "" << "8.8"
                                                  << "SHOWN PATIENT";
        QTest::newRow("coagulation print key") << int(qv::TabCoagulation) << "" << "Alt+P" << 0 << "" << "8.8"
                                               << "SHOWN PATIENT";
        QTest::newRow("endocrinology validate key") << int(qv::TabEndocrinology) << "" << "Alt+V" << 0 << ""
                                                    << "8.8" << "SHOWN PATIENT";
        QTest::newRow("blood gas validate key") << int(qv::TabBloodGas) << "" << "Alt+V" << 0 << "" << "8.8"
                                                << "SHOWN PATIENT";
        QTest::newRow("immunology validate key") << int(qv::TabImmunology) << "" << "Alt+V" << 0 << "" << "8.8"
                                                 << "SHOWN PATIENT";
        QTest::newRow("externals validate key") << int(qv::TabExternals) << "" << "Alt+V" << 0 << "" << "8.8"
                                                << "SHOWN PATIENT";
    }
    // Loads 720, makes the edit, types 721 without leaving the box, then presses the key or
    // button. It checks the messages first, then that 721 is shown but unchanged, then what 720
    // has stored.
    void typedNumberNeverTakesTheShownSample()
    {
        QFETCH(int, tab);
        QFETCH(QString, edit);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, wbc720);
        QFETCH(QString, name720);
        tts::fixture();
        auto f = openScreen();
        loadSample(*f, tts::Shown);
        f->ssTabAll->setCurrentIndex(tab);
        QCOMPARE(f->currentTab(), tab);
        // A cast to a reference throws if the tab is of another type, so no null check is needed.
        auto& h = dynamic_cast<qv::EditAllHaem&>(*f->departmentTab(qv::TabHaematology));
        if (edit == QLatin1String("wbc")) {
            h.tWBC->setFocus();
            // Selected first so that the typing replaces 8.8; otherwise the digits would be added
            // to it.
            h.tWBC->selectAll();
            QTest::keyClicks(h.tWBC, "6.6");
        } else if (edit == QLatin1String("name")) {
            f->txtName->setFocus();
            // Moves the cursor to the end without selecting, so the "s" is added and the name is
            // kept.
            f->txtName->end(false);
            QTest::keyClicks(f->txtName, "s");
        }
        f->txtSampleID->setFocus();
        f->txtSampleID->selectAll();
        // Typed key by key, and focus stays in the box, so 721 is on the screen while 720 is still
        // the loaded sample.
        QTest::keyClicks(f->txtSampleID, QString::number(tts::Typed));
        // Drops whatever was recorded while loading, so the list compared below starts with the
        // press. It comes before the answer is queued, as it would clear that too.
        qv::BoxHook::reset();
        // Queued only when a question is expected.
        if (answer)
            qv::BoxHook::push(answer);
        if (press.startsWith(QLatin1String("Alt+"))) {
            // The letter follows "Alt+", so it is at index 4: "Alt+V" gives V. It is sent to the
            // sample box, where the user's focus would be.
            QTest::keyClick(f->txtSampleID, press.at(4).toLatin1(), Qt::AltModifier);
        } else {
            auto* b = f->findChild<QPushButton*>(press);
            // The button must be visible on the chosen tab, or the click would prove nothing.
            QVERIFY(b && b->isVisible());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::qWait(250); // a button's animated click would land by now
        // The question about 720 comes first and the notice about 721 second. The whole list is
        // compared, so an extra box, such as one asking to validate, fails the test.
        QStringList texts{tts::NotDone};
        if (!question.isEmpty())
            texts.prepend(question);
        QCOMPARE(qv::BoxHook::texts(), texts);
        QCOMPARE(f->shownSample(), tts::Typed);
        QCOMPARE(f->txtSampleID->text(), QString::number(tts::Typed));
        // Nothing reached the typed sample, and nothing was validated unseen.
        QCOMPARE(tts::validRows(tts::Typed), 0);
        QCOMPARE(tts::storedWbc(tts::Typed), QString());
        QCOMPARE(tts::storedName(tts::Typed), QStringLiteral("OTHER PATIENT"));
        // Counts over all samples: a print key must queue nothing for 720 either.
        QCOMPARE(fx::count("SELECT COUNT(*) FROM PrintPending"), 0);
        // The shown sample has what its question's answer said, unvalidated.
        QCOMPARE(tts::validRows(tts::Shown), 0);
        QCOMPARE(tts::storedWbc(tts::Shown), wbc720);
        // Upper-cased before comparing because the edit typed a small "s".
        QCOMPARE(tts::storedName(tts::Shown).toUpper(), name720);
    }

    // A box emptied or holding no number: the key acts on the sample on show.
    void noNumberInTheBoxActsOnTheShownSample()
    {
        tts::fixture();
        auto f = openScreen();
        loadSample(*f, tts::Shown);
        f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        auto& h = dynamic_cast<qv::EditAllHaem&>(*f->departmentTab(qv::TabHaematology));
        h.tWBC->setFocus();
        h.tWBC->selectAll();
        QTest::keyClicks(h.tWBC, "6.6");
        f->txtSampleID->setFocus();
        // Emptied while focus stays in it, so there is no new number to load when the key is
        // pressed.
        f->txtSampleID->clear();
        qv::BoxHook::reset();
        // Answers the question about validating demographics, the one box expected here.
        qv::BoxHook::push(qv::vbYes);
        QTest::keyClick(f->txtSampleID, 'V', Qt::AltModifier);
        QTest::qWait(250);
        // No "have changed" question appears, although WBC was edited: the validation saves the
        // edit itself, as the next two checks show.
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Do you wish to validate demographics?")});
        QCOMPARE(tts::storedWbc(tts::Shown), QStringLiteral("6.6"));
        // Here the key does its work: 720 is validated with the new value, and 721 is left alone.
        QCOMPARE(db::scalar(0, "SELECT Valid FROM HaemResults WHERE SampleID = 720").toInt(), 1);
        QCOMPARE(tts::validRows(tts::Typed), 0);
    }
};

QV_TEST(TestTypedSample)
#include "tst_typedsample.moc"
