// The coagulation and blood gas daily summaries as the benches use them.
#include "../ReviewFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "review/screens/CoagBgaSummaryScreens.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/RefuseWrites.h"
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <optional>
#include <QToolButton>

using namespace reviewtest;

namespace tst_coagbgasummaryscreens {

// A patient whose sample was run on `runDay`.
void addRunPatient(qint64 sample, const QString& name, const QDate& runDay = Day, const QString& ward = QStringLiteral("Ward A"))
{
    addPatient(sample, name, ward);
    // The patient row has to exist first, since this UPDATE only fills in what addPatient left
    // out. RunDate is stored as midnight of the run day. Chart is "C" and the sample number, so
    // sample 101 has chart C101, which later tests look for in column 1 of the coagulation grid
    // and on the printout.
    db::exec(0, QStringLiteral("UPDATE Demographics SET RunDate = ?, Chart = ? WHERE SampleID = ?"),
             {QDateTime(runDay, QTime(0, 0)), QStringLiteral("C%1").arg(sample), sample});
}

// Defines one coagulation test. The summary tests pass codes and names separately, so a test can
// be given a code that differs from the name its column goes by. The default units are the same
// "s" that addCoag stores, so a result matches its definition unless the caller says otherwise.
void addCoagTest(const QString& code, const QString& name, int dp, const QString& units = QStringLiteral("s"))
{
    db::exec(0, QStringLiteral("INSERT INTO CoagTestDefinitions (Code, TestName, Units, DP) VALUES (?, ?, ?, ?)"),
             {code, name, units, dp});
}

void addCoag(qint64 sample, const QString& code, const QString& result, const QString& units = QStringLiteral("s"))
{
    // The result is stored unvalidated with its run date on Day but its run time at 22:00 the
    // evening before. A list that picked its results by run time instead of run date would miss
    // these rows, so keep the two apart when changing this helper.
    db::exec(0,
             QStringLiteral("INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime, Valid) "
                            "VALUES (?, ?, ?, ?, ?, ?, 0)"),
             {sample, code, result, units, QDateTime(Day, QTime(0, 0)), QDateTime(Day.addDays(-1), QTime(22, 0))});
}

void addBga(qint64 sample, const QString& code, const QString& result, const QDate& day = Day)
{
    // Here run date and run time fall on the same day, the time at 10:00. The day is a parameter
    // because one test gives the same sample runs on two days and checks that they are validated
    // separately.
    db::exec(0,
             QStringLiteral("INSERT INTO BgaResults (SampleID, Code, Result, RunDate, RunTime, Valid) VALUES (?, ?, ?, ?, ?, 0)"),
             {sample, code, result, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(10, 0))});
}

template <class T>
T& openOn(const QDate& day)
{
    // The screen is opened with the time set to 17:00 of the wanted day, and the list is then
    // filled by an explicit FillG. Rows must therefore be in the database before this is called;
    // anything stored afterwards counts as a change made since the list was read, which several
    // tests rely on. The returned reference stays usable until cleanup closes the screen.
    T& f = qvtest::openAt<T>(QDateTime(day, QTime(17, 0)));
    f.FillG();
    return f;
}

using qvtest::closeIfOpen;

QStringList gridColumn(const qv::FlexGrid* g, int col)
{
    // Starts at row 1 because row 0 holds the headings. Index 0 of the returned list is therefore
    // grid row 1, the first sample.
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// The INR test, and samples of the run's day each with its patient
// ("<name> <sample>") and one result: a blood gas pH, or an INR.
void samplesWithOneResult(const QList<qint64>& samples, const QString& name, bool bloodGas)
{
    // INR is defined for the blood gas case as well, where it plays no part. The patients are
    // named from the given name and their own number, so "PAT" with sample 201 gives "PAT 201".
    addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
    for (qint64 sample : samples) {
        addRunPatient(sample, QStringLiteral("%1 %2").arg(name).arg(sample));
        if (bloodGas)
            addBga(sample, QStringLiteral("PH"), QStringLiteral("7.41"));
        else
            addCoag(sample, QStringLiteral("INR"), QStringLiteral("1.1"));
    }
}

} // namespace tst_coagbgasummaryscreens

namespace tcb = tst_coagbgasummaryscreens;

class TestCoagBgaSummaryScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test runs init before each data row as well as before each plain test, so no row sees
        // another's patients, results or recorded boxes. Recording is switched on here because the
        // tests compare the texts of the message boxes and answer them from a queue.
        reset();
        qv::BoxHook::setRecording(true);
    }
    void cleanup()
    {
        // Closing belongs here and not at the end of the tests, because a failed QCOMPARE returns
        // from the test function at once while cleanup still runs. Both screens are tried, as a
        // test may have opened either one or both.
        tcb::closeIfOpen<qv::frmCoagSummary>();
        tcb::closeIfOpen<qv::frmBGSummary>();
    }

    void coagulationResultsShowByTheirDecimals_data()
    {
        // The col value is the grid column where the result is expected: PT in 7, INR in 8, APTT
        // in 9, D-dimer in 10 and fibrinogen in 11. The decimals 0 to 3 each have a row that
        // formats the number, such as 12.6 shown as 13 with dp 0 and 30 shown as 30.0 with dp 1.
        // With dp 5 the stored text 1.2345 comes through unchanged.
        QTest::addColumn<QString>("testName");
        QTest::addColumn<int>("dp");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("shown");
        QTest::newRow("INR to two decimals") << "INR" << 2 << "1.234" << 8 << "1.23";
        QTest::newRow("PT to whole seconds") << "PT" << 0 << "12.6" << 7 << "13";
        QTest::newRow("APTT to one decimal") << "APTT" << 1 << "30" << 9 << "30.0";
        QTest::newRow("D-dimer under its other name") << "DDIMERS" << 3 << "0.5" << 10 << "0.500";
        QTest::newRow("fibrinogen by Clauss, name in any case") << "fib-clauss" << 1 << "2.94" << 11 << "2.9";
        QTest::newRow("decimals outside the four show the stored text") << "INR" << 5 << "1.2345" << 8 << "1.2345";
    }
    void coagulationResultsShowByTheirDecimals()
    {
        QFETCH(QString, testName);
        QFETCH(int, dp);
        QFETCH(QString, stored);
        QFETCH(int, col);
        QFETCH(QString, shown);
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        // The code is a neutral T1 in each data row and only the test name varies, so a value in
        // the right column proves that the column was found by the definition's name and not by
        // the result's code.
        tcb::addCoagTest(QStringLiteral("T1"), testName, dp);
        tcb::addCoag(101, QStringLiteral("T1"), stored);
        auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
        QCOMPARE(f.g->textMatrix(1, col), shown);
        QCOMPARE(f.g->textMatrix(1, 1), QStringLiteral("C101"));
    }

    void otherTestsOrUnitsLeaveTheCellsEmpty_data()
    {
        QTest::addColumn<bool>("exp");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("shown");
        // The result is stored in the units of the row while the INR definition keeps its default
        // "s". "ratio" therefore differs from the definition and "s" agrees with it, and the
        // difference matters only in the rows where EXP is on.
        QTest::newRow("units not compared without EXP") << false << "ratio" << "1.23";
        QTest::newRow("with EXP a result in other units is not shown") << true << "ratio" << "";
        QTest::newRow("with EXP the same units show") << true << "s" << "1.23";
    }
    void otherTestsOrUnitsLeaveTheCellsEmpty()
    {
        QFETCH(bool, exp);
        QFETCH(QString, units);
        QFETCH(QString, shown);
        // The option is saved and then loaded again before the screen is opened, so the list is
        // filled under the setting of this data row. Without the reload the options already in
        // memory could still decide the outcome.
        qv::SaveOptionSetting(QStringLiteral("EXP"), exp ? QStringLiteral("1") : QStringLiteral("0"));
        qv::LoadOptions();
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        tcb::addRunPatient(102, QStringLiteral("ONLY OTHER TESTS"));
        tcb::addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
        tcb::addCoagTest(QStringLiteral("F8"), QStringLiteral("Factor VIII"), 0);
        tcb::addCoag(101, QStringLiteral("INR"), QStringLiteral("1.234"), units);
        tcb::addCoag(102, QStringLiteral("F8"), QStringLiteral("80"));
        auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
        // Sample 102 has nothing but a Factor VIII result, which has no column on this screen. It
        // is still listed as a row, and so is 101 when its INR is held back for its units.
        QCOMPARE(tcb::gridColumn(f.g, 0), (QStringList{"101", "102"}));
        QCOMPARE(f.g->textMatrix(1, 8), shown);
        // gridColumn has already dropped the heading, so mid(1) drops sample 101 and leaves the
        // cells of 102. Joining the PT and INR columns into one string checks both for emptiness
        // at once: a Factor VIII value of 80 landing in either would show up here.
        QCOMPARE(QStringList(tcb::gridColumn(f.g, 7).mid(1) + tcb::gridColumn(f.g, 8).mid(1)).join(QString()), QString());
    }

    void theWardFilterIgnoresCaseAndWaitsForTheSearch()
    {
        // The wards are tied to the hospital by code: this list entry gives EGH the same text as
        // HospName[0], and the wards below carry EGH as their HospitalCode. The combo is then
        // expected to hold three entries, "All" and the two wards.
        db::exec(0, QStringLiteral("INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('HO', 'EGH', ?, 1)"),
                 {QStringLiteral("Example General Hospital")});
        qv::HospName[0] = QStringLiteral("Example General Hospital");
        for (const auto& [code, text] : {std::pair{"W3", "WARD 3"}, std::pair{"W1", "Ward 1"}})
            db::exec(0, QStringLiteral("INSERT INTO Wards (Code, Text, HospitalCode, InUse, ListOrder) VALUES (?, ?, 'EGH', 1, 1)"),
                     {QString::fromLatin1(code), QString::fromLatin1(text)});
        tcb::addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
        // The patient's ward is written "ward 3" while the ward list says "WARD 3". The filter has
        // to match them in spite of the case, or the final list would be empty.
        tcb::addRunPatient(101, QStringLiteral("ANNE"), Day, QStringLiteral("ward 3"));
        tcb::addRunPatient(102, QStringLiteral("BRIAN"), Day, QStringLiteral("Ward 1"));
        tcb::addCoag(101, QStringLiteral("INR"), QStringLiteral("1"));
        tcb::addCoag(102, QStringLiteral("INR"), QStringLiteral("1"));
        auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
        QCOMPARE(f.cmbWard->itemText(0), QStringLiteral("All"));
        QCOMPARE(f.cmbWard->count(), 3);
        QCOMPARE(tcb::gridColumn(f.g, 0), (QStringList{"101", "102"}));
        // Choosing a ward does not refill the list by itself: both samples are still shown after
        // this line, and only the click on Start narrows them to 101. The check in between would
        // fail if the combo were wired straight to the search.
        f.cmbWard->setCurrentIndex(f.cmbWard->findText(QStringLiteral("WARD 3")));
        QCOMPARE(tcb::gridColumn(f.g, 0), (QStringList{"101", "102"}));
        f.tbButtons[1]->click(); // "Start"
        QCOMPARE(tcb::gridColumn(f.g, 0), QStringList{"101"});
    }

    void validatingCoagulationKeepsValidDemographics()
    {
        tcb::addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        // The demographics are validated beforehand under another name. The test answers Yes to
        // validating demographics and then expects that name to be unchanged, so a row that is
        // already valid must not be stamped again with the current user.
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1, UserName = 'Earlier' WHERE SampleID = 101"));
        tcb::addCoag(101, QStringLiteral("INR"), QStringLiteral("1"));
        tcb::addCoag(101, QStringLiteral("F8"), QStringLiteral("80"));
        db::exec(0, QStringLiteral("UPDATE CoagResults SET Valid = 1, UserName = 'OLD' WHERE Code = 'F8'"));
        auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
        f.g->setRow(1);
        // The answers are queued before the click because the boxes are asked while the click is
        // being handled. The first Yes is for the results and the second for the demographics.
        // With a single row selected the first question names the sample, here 101.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbYes);
        f.tbButtons[0]->click();
        QCOMPARE(qv::BoxHook::texts(),
                 (QStringList{"Validate Lab # 101?", "Validate all demographics for SELECTED rows?"}));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT UserName FROM Demographics WHERE SampleID = 101")).toString(),
                 QStringLiteral("Earlier"));
        // F8 has no definition and is not on the list: it keeps its own validation.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1 AND UserName = ?"), {qv::UserCode})
                     .toInt(),
                 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT UserName FROM CoagResults WHERE Code = 'F8'")).toString(),
                 QStringLiteral("OLD"));
    }

    // Validate on the list validates what the list shows of the sample; a
    // result it does not show is never validated unseen.
    void validatingCoagulationTouchesOnlyListedResults_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("definedAs"); // "" no definition
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("valid");
        // The three rows cover a test that has a column, one that is defined but has no column,
        // and a code with no definition at all. Only the first is visible on the list, so only its
        // result is expected to become valid.
        QTest::newRow("a test with a column") << "INR" << "INR" << "s" << 1;
        QTest::newRow("a test without a column") << "F8" << "Factor VIII" << "s" << 0;
        QTest::newRow("a code without a definition") << "X9" << "" << "s" << 0;
    }
    void validatingCoagulationTouchesOnlyListedResults()
    {
        QFETCH(QString, code);
        QFETCH(QString, definedAs);
        QFETCH(QString, units);
        QFETCH(int, valid);
        tcb::addCoagTest(QStringLiteral("PT"), QStringLiteral("PT"), 1);
        if (!definedAs.isEmpty())
            tcb::addCoagTest(code, definedAs, 2);
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        tcb::addCoag(101, QStringLiteral("PT"), QStringLiteral("12"));
        tcb::addCoag(101, code, QStringLiteral("80"), units);
        auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
        f.g->setRow(1);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbYes);
        f.tbButtons[0]->click();
        // PT is stored in each data row and has a column, so it must come out validated. It shows
        // that the validation really ran, without which a 0 for the other code would prove
        // nothing.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM CoagResults WHERE Code = 'PT'")).toInt(), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM CoagResults WHERE Code = ?"), {code}).toInt(), valid);
    }

    void aBloodGasSampleIsOneRowOfItsTests()
    {
        // Results reach their columns in two ways here. BG1 has a definition whose short name is
        // PCO2 and goes to column 5 through it. PH and po2 have no definition and go to columns 4
        // and 6 by their own codes, po2 in spite of its lower case.
        db::exec(0, QStringLiteral("INSERT INTO BgaTestDefinitions (Code, ShortName) VALUES ('BG1', 'PCO2')"));
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        tcb::addBga(101, QStringLiteral("PH"), QStringLiteral("7.41"));
        tcb::addBga(101, QStringLiteral("BG1"), QStringLiteral("5.2"));
        tcb::addBga(101, QStringLiteral("po2"), QStringLiteral("11.9"));
        // The patient's run date is the day before while the blood gas result is of Day. The
        // result still brings the sample onto the list, but the demographics do not match that
        // day, so columns 1 to 3 of its row stay blank.
        tcb::addRunPatient(102, QStringLiteral("RUN ANOTHER DAY"), Day.addDays(-1));
        tcb::addBga(102, QStringLiteral("PH"), QStringLiteral("7.30"));
        auto& f = tcb::openOn<qv::frmBGSummary>(Day);
        QCOMPARE(tcb::gridColumn(f.grdBga, 0), (QStringList{"101", "102"}));
        QCOMPARE(f.grdBga->textMatrix(1, 2), QStringLiteral("ANNE"));
        QCOMPARE(f.grdBga->textMatrix(1, 4) + "|" + f.grdBga->textMatrix(1, 5) + "|" + f.grdBga->textMatrix(1, 6),
                 QStringLiteral("7.41|5.2|11.9"));
        QCOMPARE(f.grdBga->textMatrix(2, 1) + f.grdBga->textMatrix(2, 2) + f.grdBga->textMatrix(2, 3), QString());

        // A day typed in the box without a new list validates the runs listed,
        // never the sample's runs of the typed day, which no one has seen.
        f.grdBga->setRow(1);
        // Row and RowSel are the two ends of the selected block, so 1 and 2 take in both samples.
        // One Yes is enough because the blood gas screen asks a single question for the whole
        // block.
        f.grdBga->setRowSel(2);
        qv::BoxHook::push(qv::vbYes);
        // The date box now says the day before, but FillG has not been called, so the grid still
        // lists the runs of Day. The HCO3 result stored next gives sample 101 a run on the typed
        // day, which a validation going by the date box would wrongly pick up.
        f.dtRunDate->setDate(Day.addDays(-1));
        tcb::addBga(101, QStringLiteral("HCO3"), QStringLiteral("24"), Day.addDays(-1));
        f.cmdValidate->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Validate all SELECTed rows?"));
        const QString validated =
            QStringLiteral("SELECT COUNT(*) FROM BgaResults WHERE SampleID = 101 AND RunDate = ? AND Valid = 1 AND Operator = ?");
        // Three results of 101 belong to the listed day: PH, BG1 and po2. The HCO3 of the day
        // before has to stay unvalidated until it is listed, which the refill further down does;
        // it then counts as 1.
        QCOMPARE(db::scalar(0, validated, {QDateTime(Day, QTime(0, 0)), qv::UserCode}).toInt(), 3);
        QCOMPARE(db::scalar(0, validated, {QDateTime(Day.addDays(-1), QTime(0, 0)), qv::UserCode}).toInt(), 0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM BgaResults WHERE SampleID = 102 AND Valid = 1")).toInt(), 1);

        // Listed, the other day's run is validated as shown.
        f.FillG();
        QCOMPARE(tcb::gridColumn(f.grdBga, 0), QStringList{"101"});
        f.grdBga->setRow(1);
        f.grdBga->setRowSel(1);
        qv::BoxHook::push(qv::vbYes);
        f.cmdValidate->click();
        QCOMPARE(db::scalar(0, validated, {QDateTime(Day.addDays(-1), QTime(0, 0)), qv::UserCode}).toInt(), 1);
    }

    // Validation validates what the list showed: a sample whose results
    // changed at another workstation after the list was read is refused with
    // the one sentence and nothing of it validated; one validated there
    // meanwhile keeps who validated it. The samples before it are validated.
    void validationValidatesOnlyWhatWasListed_data()
    {
        QTest::addColumn<bool>("bloodGas");
        QTest::addColumn<QString>("elsewhere"); // the statement run after listing
        QTest::addColumn<int>("valid102");
        QTest::addColumn<QString>("told");      // what the refusal says; "": none
        // These are only parts of the sentences, because the test looks for them inside the box
        // text. A changed or deleted result and one that was validated meanwhile are told apart by
        // different wording.
        const QString changed = QStringLiteral("of sample 102 was changed at another workstation");
        const QString locked = QStringLiteral("Sample 102 was validated at another workstation");
        QTest::newRow("coagulation as listed") << false << "" << 1 << "";
        QTest::newRow("coagulation result changed")
            << false << "UPDATE CoagResults SET Result = '3.5' WHERE SampleID = 102" << 0 << changed;
        QTest::newRow("coagulation result deleted") << false << "DELETE FROM CoagResults WHERE SampleID = 102" << 0
                                                     << changed;
        QTest::newRow("coagulation result validated meanwhile keeps its validator")
            << false << "UPDATE CoagResults SET Valid = 1, UserName = 'ZZ' WHERE SampleID = 102" << 1 << locked;
        QTest::newRow("blood gas as listed") << true << "" << 1 << "";
        QTest::newRow("blood gas result changed")
            << true << "UPDATE BgaResults SET Result = '7.10' WHERE SampleID = 102" << 0 << changed;
        // This row leaves Result alone and changes the PCO2 column of the same record. The refusal
        // must come here too, so comparing Result alone is not enough to detect a change.
        QTest::newRow("blood gas value column changed")
            << true << "UPDATE BgaResults SET PCO2 = '9.9' WHERE SampleID = 102" << 0 << changed;
        QTest::newRow("blood gas result validated meanwhile keeps its validator")
            << true << "UPDATE BgaResults SET Valid = 1, Operator = 'ZZ' WHERE SampleID = 102" << 1 << locked;
    }
    void validationValidatesOnlyWhatWasListed()
    {
        QFETCH(bool, bloodGas);
        QFETCH(QString, elsewhere);
        QFETCH(int, valid102);
        QFETCH(QString, told);
        tcb::addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        tcb::addRunPatient(102, QStringLiteral("BRID"));
        for (qint64 sample : {101, 102}) {
            if (bloodGas)
                tcb::addBga(sample, QStringLiteral("PH"), QStringLiteral("7.41"));
            else
                tcb::addCoag(sample, QStringLiteral("INR"), QStringLiteral("1.1"));
        }
        const QString table = bloodGas ? QStringLiteral("BgaResults") : QStringLiteral("CoagResults");
        const QString user = bloodGas ? QStringLiteral("Operator") : QStringLiteral("UserName");
        // Counts validated rows instead of reading the Valid column, so a sample whose result was
        // deleted gives 0 like one that was left unvalidated.
        const auto valid = [&](qint64 sample) {
            return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND Valid = 1").arg(table), {sample})
                .toInt();
        };
        qv::FlexGrid* grid = nullptr;
        // The two screens differ in type, button and number of questions, one for blood gas and
        // two for coagulation. A stored function lets the rest of the test treat them alike. The
        // lambdas are called after the block that made them, which works because the screen they
        // refer to stays open until cleanup. An extra OK is queued when another workstation
        // interferes, for the box that says so.
        std::function<void()> validate;
        if (bloodGas) {
            auto& f = tcb::openOn<qv::frmBGSummary>(Day);
            grid = f.grdBga;
            validate = [&f, &elsewhere] {
                qv::BoxHook::push(qv::vbYes);
                if (!elsewhere.isEmpty())
                    qv::BoxHook::push(qv::vbOK); // the refusal
                f.cmdValidate->click();
            };
        } else {
            auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
            grid = f.g;
            validate = [&f, &elsewhere] {
                qv::BoxHook::push(qv::vbYes);
                qv::BoxHook::push(qv::vbYes);
                if (!elsewhere.isEmpty())
                    qv::BoxHook::push(qv::vbOK); // the refusal
                f.tbButtons[0]->click();
            };
        }
        QCOMPARE(tcb::gridColumn(grid, 0), (QStringList{"101", "102"}));
        if (!elsewhere.isEmpty()) {
            // The statement runs over a second connection after the list was read and before
            // Validate is pressed. That order is the point of the test: done before openOn, the
            // change would simply have been listed.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere);
        }
        grid->setRow(1);
        grid->setRowSel(2);
        validate();
        // Sample 101 comes first in the block and was not touched elsewhere, so it must be
        // validated whatever happens to 102.
        QCOMPARE(valid(101), 1);
        QCOMPARE(valid(102), valid102);
        if (told.isEmpty())
            QVERIFY(!qv::BoxHook::last().text.contains(QStringLiteral("at another workstation")));
        else
            QVERIFY2(qv::BoxHook::last().text.contains(told), qPrintable(qv::BoxHook::last().text));
        // Valid alone cannot show who validated the sample: in the rows validated meanwhile it is
        // 1 either way. Here the current user must not appear on 102, so the other workstation's
        // ZZ has not been replaced.
        if (!told.isEmpty())
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 102 AND %2 = ?").arg(table, user),
                                {qv::UserCode})
                         .toInt(),
                     0);
    }

    // The list's own validation is what it loaded: a block validated again
    // after one of its samples was validated on this screen validates the
    // rest, and says nothing about another workstation.
    void theListsOwnValidationIsWhatItLoaded_data()
    {
        QTest::addColumn<bool>("bloodGas");
        QTest::newRow("coagulation: 201 validated, then 201 and 202") << false;
        QTest::newRow("blood gas: 201 validated, then 201 and 202") << true;
    }
    void theListsOwnValidationIsWhatItLoaded()
    {
        QFETCH(bool, bloodGas);
        tcb::samplesWithOneResult({201, 202}, QStringLiteral("PAT"), bloodGas);
        const QString table = bloodGas ? QStringLiteral("BgaResults") : QStringLiteral("CoagResults");
        qv::FlexGrid* grid = nullptr;
        std::function<void()> validate;
        if (bloodGas) {
            auto& f = tcb::openOn<qv::frmBGSummary>(Day);
            grid = f.grdBga;
            validate = [&f] {
                qv::BoxHook::push(qv::vbYes);
                f.cmdValidate->click();
            };
        } else {
            auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
            grid = f.g;
            validate = [&f] {
                qv::BoxHook::push(qv::vbYes);
                qv::BoxHook::push(qv::vbYes);
                f.tbButtons[0]->click();
            };
        }
        // First 201 is validated alone, then the block 201 to 202. The list is not refilled in
        // between, so the screen has to remember its own validation of 201, or it would take that
        // for a change made elsewhere.
        grid->setRow(1);
        grid->setRowSel(1);
        validate();
        grid->setRow(1);
        grid->setRowSel(2);
        // The boxes of the first validation are already recorded, so only the difference counts.
        // One more for blood gas or two more for coagulation are the questions themselves; a
        // refusal would add another.
        const qsizetype before = qv::BoxHook::shown().size();
        validate();
        QCOMPARE(qv::BoxHook::shown().size() - before, qsizetype(bloodGas ? 1 : 2)); // the questions only
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1").arg(table)).toInt(), 2);
        // Un-validated at another workstation since, a sample is refused: the
        // list holds it as this screen validated it.
        db::exec(0, QStringLiteral("UPDATE %1 SET Valid = 0 WHERE SampleID = 202").arg(table));
        grid->setRow(2);
        grid->setRowSel(2);
        validate();
        QVERIFY2(qv::BoxHook::last().text.contains(QStringLiteral("of sample 202 was changed at another workstation")),
                 qPrintable(qv::BoxHook::last().text));
        // Of the two validated samples 201 remains. 202 was set back to 0 by the UPDATE above and
        // the refused validation must not set it again.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1").arg(table)).toInt(), 1);
    }

    // A validation that fails (the results table taken away, a sample's write
    // refused) stops at that sample: the samples before it stay validated,
    // the rest are not, and one sentence says exactly that.
    void aFailedValidationSaysHowFarItWent_data()
    {
        QTest::addColumn<bool>("bloodGas");
        QTest::addColumn<QString>("failure"); // "away": the table renamed before the run; else the sample refused
        QTest::addColumn<QList<int>>("valid"); // 101, 102 and 103 afterwards
        QTest::addColumn<QString>("told");
        // The placeholder takes the name of the action, which differs between the screens:
        // "Validate" for coagulation and "Validate Selected Rows" for blood gas. This sentence is
        // for a run that got nowhere; the other one names the last sample done, 101, and the first
        // that failed, 102.
        const QString none = QStringLiteral("\"%1\" could not be done. Nothing was changed.");
        const QString partly = QStringLiteral("Sample 101 was validated; 102 and after could not be. Nothing more was changed.");
        QTest::newRow("coagulation: results taken away before the run")
            << false << "away" << QList<int>{0, 0, 0} << none.arg(QStringLiteral("Validate"));
        QTest::newRow("coagulation: the second sample refused") << false << "102" << QList<int>{1, 0, 0} << partly;
        QTest::newRow("blood gas: results taken away before the run")
            << true << "away" << QList<int>{0, 0, 0} << none.arg(QStringLiteral("Validate Selected Rows"));
        QTest::newRow("blood gas: the second sample refused") << true << "102" << QList<int>{1, 0, 0} << partly;
    }
    void aFailedValidationSaysHowFarItWent()
    {
        QFETCH(bool, bloodGas);
        QFETCH(QString, failure);
        QFETCH(QList<int>, valid);
        QFETCH(QString, told);
        tcb::samplesWithOneResult({101, 102, 103}, QStringLiteral("PATIENT"), bloodGas);
        const QString table = bloodGas ? QStringLiteral("BgaResults") : QStringLiteral("CoagResults");
        qv::FlexGrid* grid = nullptr;
        std::function<void()> validate;
        QStringList asked;
        if (bloodGas) {
            auto& f = tcb::openOn<qv::frmBGSummary>(Day);
            grid = f.grdBga;
            validate = [&f] { f.cmdValidate->click(); };
            asked << QStringLiteral("Validate all SELECTed rows?");
        } else {
            auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
            grid = f.g;
            validate = [&f] { f.tbButtons[0]->click(); };
            asked << QStringLiteral("Validate all SELECTED rows?") << QStringLiteral("Validate all demographics for SELECTED rows?");
        }
        // One Yes is queued for each question the screen will ask. The same list later gives the
        // expected texts in order, with the failure sentence added at the end.
        for (qsizetype k = 0; k < asked.size(); ++k)
            qv::BoxHook::push(qv::vbYes);
        grid->setRow(1);
        grid->setRowSel(3);
        {
            // The optional is filled only when a single sample is to be refused; its condition
            // matches updates of rows with SampleID 102, so 101 goes through first. The inner
            // block ends its life before the results are checked.
            std::optional<RefuseWrites> refuse;
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE %1 RENAME TO %1Away").arg(table));
            else
                refuse.emplace(table, QStringLiteral("UPDATE"), QStringLiteral("old.SampleID = %1").arg(failure));
            validate();
            // The table gets its own name back before the checks, as the counts below read it
            // under that name.
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE %1Away RENAME TO %1").arg(table));
        }
        QCOMPARE(qv::BoxHook::texts(), asked << told);
        for (int k = 0; k < 3; ++k) {
            const qint64 sample = 101 + k;
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND Valid = 1").arg(table), {sample})
                         .toInt(),
                     valid[k]);
            // The coagulation validation takes the sample's demographics with
            // its results, or neither.
            if (!bloodGas)
                QCOMPARE(db::scalar(0, QStringLiteral("SELECT COALESCE(Valid, 0) FROM Demographics WHERE SampleID = ?"), {sample})
                             .toInt(),
                         valid[k]);
        }
    }

    // Of two results of one column, the later is shown; one without a run
    // time counts as the earlier on either database.
    void aResultWithoutARunTimeCountsAsTheEarliest_data()
    {
        // Each screen is tried with both storing orders, so the right answer cannot come from the
        // order in which the rows happen to be read.
        QTest::addColumn<bool>("bloodGas");
        QTest::addColumn<bool>("timedFirst"); // the timed row stored before the untimed one
        QTest::newRow("coagulation, untimed stored last") << false << true;
        QTest::newRow("coagulation, untimed stored first") << false << false;
        QTest::newRow("blood gas, untimed stored last") << true << true;
        QTest::newRow("blood gas, untimed stored first") << true << false;
    }
    void aResultWithoutARunTimeCountsAsTheEarliest()
    {
        QFETCH(bool, bloodGas);
        QFETCH(bool, timedFirst);
        tcb::addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        const QString insert =
            bloodGas ? QStringLiteral("INSERT INTO BgaResults (SampleID, Code, Result, RunDate, RunTime, Valid) "
                                      "VALUES (101, 'PH', ?, ?, ?, 0)")
                     : QStringLiteral("INSERT INTO CoagResults (SampleID, Code, Result, Units, RunDate, RunTime, Valid) "
                                      "VALUES (101, 'INR', ?, 's', ?, ?, 0)");
        const QDateTime day(Day, QTime(0, 0));
        const auto timed = [&] { db::exec(0, insert, {QStringLiteral("2.25"), day, QDateTime(Day, QTime(10, 0))}); };
        // A null run time needs care because databases differ in whether nulls sort before or
        // after other values. The untimed 1.10 must lose to the 2.25 of 10:00 in each case, so
        // 2.25 is expected in the pH column of the one screen and the INR column of the other.
        const auto untimed = [&] { db::exec(0, insert, {QStringLiteral("1.10"), day, db::nullDateTime()}); };
        if (timedFirst) {
            timed();
            untimed();
        } else {
            untimed();
            timed();
        }
        if (bloodGas) {
            auto& f = tcb::openOn<qv::frmBGSummary>(Day);
            QCOMPARE(f.grdBga->textMatrix(1, 4), QStringLiteral("2.25"));
        } else {
            auto& f = tcb::openOn<qv::frmCoagSummary>(Day);
            QCOMPARE(f.g->textMatrix(1, 8), QStringLiteral("2.25"));
        }
    }

    void thePrintoutsCarryTheirTitles()
    {
        // The two printouts take their first line from different places: coagulation prints the
        // hospital name, while blood gas prints the heading saved in the option. The two texts
        // differ so that a mix-up would show.
        qv::HospName[0] = QStringLiteral("Example General Hospital");
        qv::SaveOptionSetting(QStringLiteral("BGASUMMARYHEADING"), QStringLiteral("St Example Infirmary"));
        tcb::addCoagTest(QStringLiteral("INR"), QStringLiteral("INR"), 2);
        tcb::addRunPatient(101, QStringLiteral("ANNE"));
        tcb::addCoag(101, QStringLiteral("INR"), QStringLiteral("1.234"));
        tcb::addBga(101, QStringLiteral("PH"), QStringLiteral("7.41"));
        tcb::addBga(101, QStringLiteral("PCO2"), QStringLiteral("5.2"));

        auto& c = tcb::openOn<qv::frmCoagSummary>(Day);
        c.tbButtons[3]->click();
        const QStringList coag = qvtest::pdfPages(qv::Printer().lastDocument()).value(0).lines();
        QCOMPARE(coag.mid(0, 3), (QStringList{"Example General Hospital", "Coagulation - Summary 12/03/2024",
                                              "Sorted by Lab Run Number"}));
        // The line is the grid row as printed text. The cells of tests without a result leave
        // nothing between the general practitioner and the INR, which appears with its two
        // decimals as 1.23 and not as the stored 1.234.
        QVERIFY2(coag.contains(QStringLiteral("101 C101 01/05/1970 ANNE DR WHO Ward A DR GP 1.23")),
                 qPrintable(coag.join(QLatin1Char('\n'))));

        auto& b = tcb::openOn<qv::frmBGSummary>(Day);
        // Sorting by name is chosen before printing because the third heading line states the
        // order in use. The coagulation printout above was made without touching the sort and says
        // Lab Run Number.
        b.oSort[1]->click();
        b.cmdPrint->click();
        const QStringList bga = qvtest::pdfPages(qv::Printer().lastDocument()).value(0).lines();
        QCOMPARE(bga.mid(0, 3), (QStringList{"St Example Infirmary", "Blood Gas - Summary 12/03/2024",
                                             "Sorted by Patient Name"}));
        QVERIFY2(bga.contains(QStringLiteral("Lab # DoB Name Clinician Ph PCO2 PO2 HCO3 BE")),
                 qPrintable(bga.join(QLatin1Char('\n'))));
        // The date of birth keeps a blank before the name.
        QVERIFY2(bga.contains(QStringLiteral("101 01/05/70 ANNE DR WHO 7.41 5.2")), qPrintable(bga.join(QLatin1Char('\n'))));
    }
};

QV_TEST(TestCoagBgaSummaryScreens)
#include "tst_coagbgasummaryscreens.moc"
