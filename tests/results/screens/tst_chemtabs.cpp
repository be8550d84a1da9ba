// The chemistry tabs of the general entry screen, offscreen, driven with typed
// keys and clicks: rows, flags and colours; delta lines; the add row; save,
// validation and its withdrawal; the specimen condition; outstanding requests;
// grid clicks; immunology, endocrinology and blood gas.
#include "EntryFixture.h"
#include "EntryScreenFixture.h"
#include "ResultFixtures.h"
#include "db/StatementCount.h"
#include "definitions/AutoComments.h"
#include "frame/core/Colours.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Format.h"
#include "frame/core/Clock.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllBga.h"
#include "results/screens/EditAllBio.h"
#include "results/screens/EditAllImm.h"
#include "results/ChemistryStore.h"
#include "results/basBiochemistry.h"
#include "results/screens/frmComment.h"
#include "results/screens/frmEditAll.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

namespace tst_chemtabs {
// Casting to a reference makes a wrong tab index fail at once with std::bad_cast, before a test
// goes on with a pointer to nothing.
qv::EditAllBio& bioTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllBio&>(*f.departmentTab(qv::TabBiochemistry));
}

// One class serves both departments. Index 0 is endocrinology and 1 immunology, the same numbering
// as the boxes of txtImmComment on the screen.
qv::EditAllImm& immTab(frmEditAll& f, int index)
{
    return dynamic_cast<qv::EditAllImm&>(*f.departmentTab(index == 0 ? qv::TabEndocrinology : qv::TabImmunology));
}
} // namespace tst_chemtabs

// Blood gas has a class of its own, with other widget names than the two tabs above (cIAdd_2,
// tINewValue_2, cmdValBG).
qv::EditAllBga& bgaTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllBga&>(*f.departmentTab(qv::TabBloodGas));
}

namespace tst_chemtabs {
// A chemistry test of this site: normal limits low - high, flag limits one
// outside, plausible 0 - 1000; short name = code + "s".
void chemTest(const QString& table, const QString& code, double low, double high, const QString& category = QString(),
              const QString& sampleType = QStringLiteral("S"))
{
    // The same limits go in for both sexes and for ages 0 to 43830 days (120 years of 365.25
    // days). For low 10 and high 20 the flag limits become 9 and 21.
    fx::definition(table, code, {0, 43830, low, high, low, high}, category, sampleType);
    // A click on a result whose definition belongs to another hospital is refused, so the test is
    // given to this site. The update goes by code alone: a second definition of the same code in
    // another category gets the hospital too.
    db::exec(0, QStringLiteral("UPDATE %1 SET Hospital = 'Pellbrook' WHERE Code = ?").arg(table), {code});
}

// Gives the grid's own row number, ready for clickCell and textMatrix. The search starts after the
// header rows, so a row found is above 0 on a grid with a header and -1 means the test is not
// listed. Two tests of one short name give the first.
int rowOf(qv::FlexGrid* g, const QString& test)
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g->textMatrix(r, 0) == test)
            return r;
    return -1;
}

// Blank lines are kept: the request lists hold one empty line when nothing is outstanding, which
// comes back as a list with one empty string and not as an empty list.
QStringList column(qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}
} // namespace tst_chemtabs

// When no row matches, value(0) gives an empty Row, and the tests recognise a deleted result by
// values().isEmpty(). The table name is put in as text because it cannot be bound as a parameter.
db::Row resultRow(const QString& table, qint64 sample, const QString& code)
{
    return db::rows(0, QStringLiteral("SELECT * FROM %1 WHERE SampleID = ? AND Code = ?").arg(table), {sample, code}).value(0);
}

// Types a test name into an add row's test box and leaves it, as a user does.
void typeTest(QComboBox* box, QWidget* next, const QString& name)
{
    // Moving the focus makes the box run its own leave handler, which looks up the test and fills
    // in the units. That needs an active window, which is why these tests open the screen with
    // openScreen.
    box->setFocus();
    QTest::keyClicks(box, name);
    next->setFocus();
}

} // namespace

class TestChemistryTabs : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        addSources();
        // The departments are switched on before a screen is built, since the tests go straight to
        // these tabs.
        for (auto* o : {&qv::DEPTBIO, &qv::DEPTEND, &qv::DEPTBGA, &qv::DEPTIMM})
            o->setAll(true);
        int order = 1;
        // Result rows carry the code (S or A) while the sample type boxes show the text, so both
        // types used below need an entry in the list.
        for (const auto& [code, text] : {std::pair{"S", "Serum"}, std::pair{"A", "Arterial Blood"}})
            db::insert(qvtest::conn(), QStringLiteral("Lists"),
                       {{"ListType", "ST"}, {"Code", code}, {"Text", text}, {"ListOrder", order++}, {"InUse", 1}});
        // Endocrinology and immunology look up definitions by category; the tests store theirs
        // under "Default", the category listed here.
        db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{"Cat", "Default"}, {"ListOrder", 1}});
    }

    // No handler met an error on the way (they log and carry on).
    void cleanup()
    {
        // The messages themselves are compared with an empty list, so a failure prints which
        // handler logged what. A test that causes an error on purpose has to delete its entry
        // before it ends.
        QStringList logged;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ModuleName, ProcedureName, ErrorDescription FROM ErrorLog")))
            logged.append(r["ModuleName"].toString() + QLatin1Char('.') + r["ProcedureName"].toString() + QStringLiteral(": ")
                          + r["ErrorDescription"].toString());
        QCOMPARE(logged, QStringList());
    }

    // Each row shows its flag in the user's colours: low, high, implausible and
    // normal; the marks of a valid and printed row; printed rows crossed out.
    void rowsFlagsAndColours()
    {
        // The stored number holds red in its lowest byte: 65535 is red 255 plus green 255. It is
        // set before the screen opens so that the grid is painted with it.
        qv::HIGHBACK.setAll(QStringLiteral("65535")); // yellow: the user's own choice
        for (const char* code : {"LO", "HI", "IMP", "NOR"})
            tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QString::fromLatin1(code), 10, 20);
        addSample(100, QStringLiteral("Flag Patient"));
        // With normal limits 10 - 20, flag limits 9 and 21 and plausible values 0 - 1000: 5 is
        // low, 30 is high, 1500 is implausible (which goes before high) and 15 has no flag.
        fx::result(QStringLiteral("BioResults"), 100, "LO", "5");
        fx::result(QStringLiteral("BioResults"), 100, "HI", "30");
        fx::result(QStringLiteral("BioResults"), 100, "IMP", "1500");
        fx::result(QStringLiteral("BioResults"), 100, "NOR", "15");
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, Printed = 1 WHERE Code = 'NOR'"));

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::FlexGrid* g = tst_chemtabs::bioTab(*f).gBio;
        QCOMPARE(f->ssTabAll->tabText(qv::TabBiochemistry), QStringLiteral(">>Biochemistry<<"));

        // A back colour of -1 stands for "the cell has no colour of its own", which is checked as
        // an invalid QColor.
        struct Expect {
            const char* test;
            const char* flag;
            long back;
            long fore;
        };
        const Expect rows[] = {{"LOs", "L", 16711680, 65535},
                               {"HIs", "H", 65535, 65535},
                               {"IMPs", "X", 65280, 16777215},
                               {"NORs", "", -1, -1}};
        for (const Expect& e : rows) {
            const int r = tst_chemtabs::rowOf(g, QString::fromLatin1(e.test));
            QVERIFY2(r > 0, e.test);
            QCOMPARE(g->textMatrix(r, 4), QString::fromLatin1(e.flag));
            // Name, value and comment cells stand for the coloured part of the row. The print
            // column 10 keeps its plain background even on a flagged row.
            for (int c : {0, 1, 9}) {
                if (e.back < 0) {
                    QVERIFY(!g->cellBackColor(r, c).isValid());
                } else {
                    QCOMPARE(g->cellBackColor(r, c), qv::colourFromStored(e.back));
                    QCOMPARE(g->cellForeColor(r, c), qv::colourFromStored(e.fore));
                }
            }
            QVERIFY(!g->cellBackColor(r, 10).isValid());
        }
        const int normal = tst_chemtabs::rowOf(g, QStringLiteral("NORs"));
        // One decimal place comes from the definition's DP of 1, so the stored "15" is shown as
        // "15.0".
        QCOMPARE(g->textMatrix(normal, 1), QStringLiteral("15.0"));
        QCOMPARE(g->textMatrix(normal, 3), QStringLiteral("10 - 20"));
        QCOMPARE(g->textMatrix(normal, 6), QStringLiteral("VP"));
        // The marks keep their two places: a row neither valid nor printed shows two blanks, not
        // an empty text.
        QCOMPARE(g->textMatrix(tst_chemtabs::rowOf(g, QStringLiteral("LOs")), 6), QStringLiteral("  "));
        // A printed row starts crossed out, an unprinted one ticked for the next print.
        QCOMPARE(g->cellPicture(normal, 10), qv::GridPicture::Cross);
        QCOMPARE(g->cellPicture(tst_chemtabs::rowOf(g, QStringLiteral("LOs")), 10), qv::GridPicture::Tick);
        // Three of the four results are still unvalidated, so the button goes on offering to
        // validate, although the single valid one is enough to close the details below.
        QCOMPARE(tst_chemtabs::bioTab(*f).bValidateBio->text(), QStringLiteral("&Validate"));
        // One valid result fixes the specimen condition and the comment.
        QVERIFY(!tst_chemtabs::bioTab(*f).Frame2->isEnabled());
        QVERIFY(f->txtBioComment->isReadOnly());
    }

    // Creatinine 100 on the patient's previous sample, limit 20: 125 shows the
    // delta line, 115 does not.
    void deltaLine_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("shown");
        // The difference decides: 125 - 100 = 25 is over the limit of 20, 115 - 100 = 15 is not.
        QTest::newRow("125 against 100") << "125" << true;
        QTest::newRow("115 against 100") << "115" << false;
    }
    void deltaLine()
    {
        QFETCH(QString, now);
        QFETCH(bool, shown);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("CREA"), 45, 84);
        // CREA is the one definition in the table, so the update needs no condition.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET DoDelta = 1, DeltaLimit = 20"));
        // Name, chart number and the fixture's date of birth are the same on both samples, which
        // makes them samples of one patient.
        addSample(1, QStringLiteral("Delta Patient"), QStringLiteral("M"), QStringLiteral("C100"));
        addSample(2, QStringLiteral("Delta Patient"), QStringLiteral("M"), QStringLiteral("C100"));
        const QDateTime earlier(qv::Clock::now().date().addDays(-10), QTime(8, 0));
        // Both samples were created with today's 08:30; moving sample 1 ten days back makes it the
        // previous one.
        db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = ? WHERE SampleID = 1"), {earlier});
        fx::result(QStringLiteral("BioResults"), 1, "CREA", "100");
        fx::result(QStringLiteral("BioResults"), 2, "CREA", now);

        auto f = openScreen();
        loadSample(*f, 2);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        // A delta line holds the earlier sample's date, its number in brackets, the test's short
        // name and the earlier value.
        const QString line = qv::Format(earlier.date(), QStringLiteral("dd/mm/yyyy")) + QStringLiteral(" (1) CREAs 100");
        QCOMPARE(tst_chemtabs::bioTab(*f).ldelta->text(), shown ? line : QString());
    }

    // A tab's load compares every result with the patient's earlier result of
    // its test, all read together: six results compared cost the statements
    // of two, each shows its delta line, and the run time shown is still the
    // last result's.
    void deltaLinesReadTogether_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::newRow("endocrinology") << "End";
        QTest::newRow("immunology") << "Imm";
        QTest::newRow("blood gas") << "Bga";
    }
    void deltaLinesReadTogether()
    {
        QFETCH(QString, dept);
        const bool gas = dept == QLatin1String("Bga");
        const QString table = dept + QStringLiteral("Results");
        // Blood gas tests belong to sample type A and have no category, the other two departments
        // use serum and "Default".
        const QString type = gas ? QStringLiteral("A") : QStringLiteral("S");
        for (int t = 1; t <= 6; ++t)
            tst_chemtabs::chemTest(dept + QStringLiteral("TestDefinitions"), QStringLiteral("T%1").arg(t), 1, 100,
                                   gas ? QString() : QStringLiteral("Default"), type);
        db::exec(0, QStringLiteral("UPDATE %1TestDefinitions SET DoDelta = 1, DeltaLimit = 5, CheckTime = 30").arg(dept));
        // Sample 1 is the earlier one, sample 2 will hold two results and sample 3 six.
        for (qint64 n : {1, 2, 3})
            addSample(n, QStringLiteral("Delta Patient"), QStringLiteral("M"), QStringLiteral("C100"));
        const QDateTime earlier(qv::Clock::now().date().addDays(-10), QTime(8, 0));
        db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = ?, RunDate = ? WHERE SampleID = 1"),
                 {earlier, earlier.date()});
        for (int t = 1; t <= 6; ++t) {
            const QString code = QStringLiteral("T%1").arg(t);
            // 50 against 10 differs by 40, well over the limit of 5, so each result compared gives
            // a line. Sample 2 has the same sample time as sample 3; were its 50 taken as the
            // earlier value for T1 or T2, the difference would be 0 and a line would be missing
            // from the six.
            fx::result(table, 1, code, QStringLiteral("10"), type);
            fx::result(table, 3, code, QStringLiteral("50"), type);
            if (t <= 2)
                fx::result(table, 2, code, QStringLiteral("50"), type);
        }

        // The other results keep the fixture's run time of 10:15, so 11:45 on the label can come
        // from T6 alone, the last result.
        db::exec(0, QStringLiteral("UPDATE %1 SET RunTime = ? WHERE SampleID = 3 AND Code = 'T6'").arg(table),
                 {QDateTime(QDate(2024, 3, 5), QTime(11, 45))});

        auto f = openScreen();
        const int tab = gas ? qv::TabBloodGas : dept == QLatin1String("End") ? qv::TabEndocrinology : qv::TabImmunology;
        // Loading the sample and choosing the tab are done before counting starts, so the number
        // covers one call of load() and nothing of the way there.
        auto loadCounted = [&](qint64 n) {
            loadSample(*f, n);
            f->ssTabAll->setCurrentIndex(tab);
            db::countStatements(true);
            // The counter is read before and after and the difference taken, so it does not matter
            // what it held already.
            const qint64 before = db::statementCount().statements;
            if (gas)
                bgaTab(*f).load();
            else
                tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).load();
            const qint64 sent = db::statementCount().statements - before;
            db::countStatements(false);
            const QLabel* label = gas ? bgaTab(*f).lBgaDelta : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).lIDelta;
            return std::pair{sent, label->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
        };
        // Two results are loaded first and six after. Equal counts mean that no statement is sent
        // per result; one extra query for each would make the second count larger by four.
        const auto [two, twoLines] = loadCounted(2);
        const auto [six, sixLines] = loadCounted(3);
        QCOMPARE(six, two);
        QCOMPARE(twoLines.size(), 2);
        QCOMPARE(sixLines.size(), 6);
        const QString day = qv::Format(earlier.date(), QStringLiteral("dd/mm/yyyy"));
        QVERIFY(sixLines.contains(day + QStringLiteral(" (1) T6s 10")));
        const QLabel* runTime = gas ? bgaTab(*f).lblBgaDate : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).lblRunDate;
        QCOMPARE(runTime->text(), QStringLiteral("05/03/2024 11:45:00"));
    }

    // The sex moved on by a click, as by a key, moves the ranges shown with
    // it: no result is judged against a sex the box no longer shows.
    void sexByClickMovesTheRanges()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(150, QStringLiteral("Click Patient"), QStringLiteral("F"));
        fx::result(QStringLiteral("BioResults"), 150, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 150);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::FlexGrid* g = tst_chemtabs::bioTab(*f).gBio;
        // The row is searched for on each call because a sex change fills the grid again.
        auto range = [&] { return g->textMatrix(tst_chemtabs::rowOf(g, QStringLiteral("NAs")), 3); };
        QCOMPARE(range(), QStringLiteral("135 - 145"));
        // One click takes the box from female to empty, the next from empty to "Male". Without a
        // sex there is no range to judge by, so the range cell is empty in between.
        QTest::mouseClick(f->txtSex, Qt::LeftButton);
        QCOMPARE(f->txtSex->text(), QString());
        QCOMPARE(range(), QString());
        QTest::mouseClick(f->txtSex, Qt::LeftButton);
        QCOMPARE(f->txtSex->text(), QStringLiteral("Male"));
        // The definition has the same limits for both sexes, so the range that comes back equals
        // the first one.
        QCOMPARE(range(), QStringLiteral("135 - 145"));
    }

    // A test already on the grid is refused; a new one typed into the add row
    // is stored, shown and leaves the outstanding requests.
    void addRow()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        addSample(100, QStringLiteral("Add Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", 100}, {"Code", "K"}, {"SampleType", "S"}});

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        QCOMPARE(tst_chemtabs::column(t.grdOutstanding, 0), QStringList{QStringLiteral("Ks")});
        // The box is moved off serum first, so that the text checked next proves
        // SetDefaultSampleType put it back.
        t.cISampleType_3->setCurrentIndex(t.cISampleType_3->findText(QStringLiteral("Arterial Blood")));
        f->SetDefaultSampleType();
        QCOMPARE(t.cISampleType_3->currentText(), QStringLiteral("Serum"));

        typeTest(t.cAdd, t.tnewvalue, QStringLiteral("NAs"));
        QCOMPARE(t.cAdd->currentText(), QStringLiteral("NAs"));
        // The units were not typed: leaving the test box brought them in from the definition.
        QCOMPARE(t.cUnits->currentText(), QStringLiteral("mmol/L"));
        QTest::keyClicks(t.tnewvalue, QStringLiteral("141"));
        // A message box would wait for its answer, so the answer is queued before the click that
        // raises it.
        qv::BoxHook::push(qv::vbOK);
        QTest::mouseClick(t.bAddBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Test already Exists. Please delete before adding!")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), 1);

        // The refused test is still in the add row. Both boxes are emptied, or the next keys would
        // be added to "NAs" and "141".
        t.cAdd->setEditText(QString());
        t.tnewvalue->clear();
        // Typed in lower case on purpose: leaving the box finds the test regardless of case and
        // writes its name as defined.
        typeTest(t.cAdd, t.tnewvalue, QStringLiteral("ks"));
        QCOMPARE(t.cAdd->currentText(), QStringLiteral("Ks"));
        // Without a value nothing is stored and the request stays outstanding.
        QTest::mouseClick(t.bAddBio, Qt::LeftButton);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), 1);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests")), 1);
        // The list still holds the one text from the refusal above: pressing Add without a value
        // raises no message.
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QTest::keyClicks(t.tnewvalue, QStringLiteral("4.2"));
        QTest::mouseClick(t.bAddBio, Qt::LeftButton);
        // Units and sample type of the stored row come from the add row's boxes, filled by the
        // definition and the default type. A result added by hand starts unvalidated.
        const db::Row k = resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("K"));
        QCOMPARE(k["Result"].toString(), QStringLiteral("4.2"));
        QCOMPARE(k["Units"].toString(), QStringLiteral("mmol/L"));
        QCOMPARE(k["SampleType"].toString(), QStringLiteral("S"));
        QCOMPARE(k["Valid"].toInt(), 0);
        QVERIFY(tst_chemtabs::rowOf(t.gBio, QStringLiteral("Ks")) > 0);
        // With the last request gone the list keeps one blank line. The add row is emptied as
        // well, which marks the value as taken over.
        QCOMPARE(tst_chemtabs::column(t.grdOutstanding, 0), QStringList{QString()});
        QCOMPARE(t.cAdd->currentText(), QString());
        QCOMPARE(t.tnewvalue->text(), QString());
    }

    // Saving keeps the rows unvalidated; validating marks every row of the
    // sample valid with the user's code; withdrawing asks the password again:
    // a wrong one changes nothing, the right one clears Valid and HealthLink.
    void saveValidateUnvalidate()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        addSample(100, QStringLiteral("Valid Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        fx::result(QStringLiteral("BioResults"), 100, "K", "4.1");
        // Both rows are marked in HealthLink beforehand, so that clearing the mark on withdrawal
        // can be seen.
        db::exec(0, QStringLiteral("UPDATE BioResults SET HealthLink = 1"));

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // Typing the comment is what enables Save; after the save the button is disabled again, as
        // nothing is left to store.
        f->txtBioComment->setFocus();
        QTest::keyClicks(f->txtBioComment, QStringLiteral("Checked twice"));
        QVERIFY(t.cmdSaveBio->isEnabled());
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QVERIFY(!t.cmdSaveBio->isEnabled());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), 0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100 AND Discipline = "
                                              "'Biochemistry'"))
                     .toString(),
                 QStringLiteral("Checked twice"));

        qv::BoxHook::push(qv::vbYes); // validate the demographics too
        QTest::mouseClick(t.bValidateBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Do you wish to validate demographics ?")});
        // 'TE' is the code of the user that reset logged on. Both rows are counted, so one press
        // validated the whole sample.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1 AND Operator = 'TE'")), 2);
        // The sample stays on show because option BioValFore is not set here; with it, validation
        // goes on to the next number.
        QCOMPARE(f->shownSample(), 100);
        QCOMPARE(t.bValidateBio->text(), QStringLiteral("VALID"));
        QVERIFY(t.isValidated());
        QVERIFY(!t.Frame2->isEnabled());
        QVERIFY(f->txtBioComment->isReadOnly());

        qv::BoxHook::reset();
        // For an input box the queued answer is the text typed. The same button that validates
        // asks for the password once the sample is valid.
        qv::BoxHook::push(QStringLiteral("wrong"));
        QTest::mouseClick(t.bValidateBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Unvalidate ! Enter Password")});
        QCOMPARE(qv::BoxHook::last().flags, 1L);
        // The wrong password must leave both columns as they were, hence the check of Valid and
        // HealthLink together.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1 AND HealthLink = 1")), 2);
        QCOMPARE(t.bValidateBio->text(), QStringLiteral("VALID"));

        qv::BoxHook::push(QStringLiteral("secret"));
        QTest::mouseClick(t.bValidateBio, Qt::LeftButton);
        // Withdrawal clears HealthLink in the same step as Valid, and the button, the condition
        // frame and its caption go back to the open state.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 0 AND HealthLink = 0")), 2);
        QCOMPARE(t.bValidateBio->text(), QStringLiteral("&Validate"));
        QVERIFY(t.Frame2->isEnabled());
    }

    // Answering No to the demographics question validates nothing.
    void validationNeedsTheAnswer()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Valid Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        // The demographics of this sample are not validated, so the question comes up; No stops
        // the results too, not just the demographics.
        qv::BoxHook::push(qv::vbNo);
        tst_chemtabs::bioTab(*f).bValidateBio->click();
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), 0);
        // With option BioValFore validation moves on to the next sample.
        qv::BioValFore.setAll(true);
        // The question comes again, since the No before left the demographics unvalidated.
        qv::BoxHook::push(qv::vbYes);
        tst_chemtabs::bioTab(*f).bValidateBio->click();
        // No sample 101 is stored in this test, so the move is to the next number and not to the
        // next sample on file.
        QCOMPARE(f->shownSample(), 101);
    }

    // The specimen-condition row is written while a box is ticked and deleted
    // with the last one; unticking asks first.
    void specimenCondition()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Mask Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // The order of conditionBoxes matters to the tests: index 0 is oH and belongs to column h
        // of Masks. Other tests use 1 for s, 2 for l and 3 for o.
        QCheckBox* oH = t.conditionBoxes[0];
        QCOMPARE(oH->objectName(), QStringLiteral("oH"));

        QTest::mouseClick(oH, Qt::LeftButton);
        QVERIFY(oH->isChecked());
        // Ticking also writes the box's caption into the comment, so a tick changes two things
        // that Save has to store.
        QCOMPARE(f->txtBioComment->toPlainText(), QStringLiteral("Haemolysed"));
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT h FROM Masks WHERE SampleID = 100")).toInt(), 1);

        // Going to another number and back makes the tab read the row from the database; without
        // it the tick could just be the one left on the screen.
        loadSample(*f, 101);
        loadSample(*f, 100);
        QVERIFY(oH->isChecked());

        // After No the box must be ticked again, and Save stays disabled, as nothing was changed.
        qv::BoxHook::push(qv::vbNo);
        QTest::mouseClick(oH, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Are you sure you want to unmask this sample?")});
        QVERIFY(oH->isChecked());
        QVERIFY(!t.cmdSaveBio->isEnabled());

        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(oH, Qt::LeftButton);
        QVERIFY(!oH->isChecked());
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        // The row is gone altogether: with no box ticked none is kept with zeros.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks")), 0);
    }

    // Leaving the tab with unsaved changes asks, and Yes saves.
    void leavingAsks()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Leave Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        // One tick is enough to count as a change. Index 2 is the box stored in column l, which is
        // checked at the end.
        QTest::mouseClick(tst_chemtabs::bioTab(*f).conditionBoxes[2], Qt::LeftButton);
        // The question comes up inside setCurrentIndex, before the tab changes, so the answer has
        // to be waiting.
        qv::BoxHook::push(qv::vbYes);
        f->ssTabAll->setCurrentIndex(qv::TabDemographics);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Biochemistry Details have changed!\nSave?")});
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT l FROM Masks WHERE SampleID = 100")).toInt(), 1);
    }

    // A test requested twice on endocrinology or immunology is listed twice;
    // removing it deletes both request rows, and both lines go from the list.
    void aRequestListedTwiceGoesAtOnce_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("endocrinology") << 0;
        QTest::newRow("immunology") << 1;
    }
    void aRequestListedTwiceGoesAtOnce()
    {
        QFETCH(int, index);
        const QString prefix = index == 0 ? QStringLiteral("End") : QStringLiteral("Imm");
        for (const char* code : {"T1", "T2"})
            tst_chemtabs::chemTest(prefix + QStringLiteral("TestDefinitions"), QLatin1String(code), 1, 4,
                                   QStringLiteral("Default"));
        addSample(100, QStringLiteral("Request Patient"));
        // T1 is requested for two analysers, which makes two rows with the same code and sample.
        for (const auto& [code, analyser] : {std::pair{"T1", "1"}, std::pair{"T2", "1"}, std::pair{"T1", "2"}})
            db::insert(qvtest::conn(), prefix + QStringLiteral("Requests"),
                       {{"SampleID", 100}, {"Code", code}, {"AnalyserID", analyser}});
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(index == 0 ? qv::TabEndocrinology : qv::TabImmunology);
        qv::EditAllImm& t = tst_chemtabs::immTab(*f, index);
        QStringList listed = tst_chemtabs::column(t.grdOutstandings, 0);
        // The list is sorted before comparing because the order of the lines is not what this test
        // is about.
        listed.sort();
        QCOMPARE(listed, (QStringList{"T1s", "T1s", "T2s"}));

        qv::BoxHook::push(qv::vbYes);
        // rowOf finds the first of the two T1 lines. One click and one Yes are to take both away,
        // leaving one row in the table: T2.
        t.grdOutstandings->clickCell(tst_chemtabs::rowOf(t.grdOutstandings, QStringLiteral("T1s")), 0);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Remove T1s from Requests?")});
        QCOMPARE(tst_chemtabs::column(t.grdOutstandings, 0), QStringList{QStringLiteral("T2s")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1Requests WHERE SampleID = 100").arg(prefix)), 1);

        // The last line removed leaves one empty line.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        // Row 1 is now the T2 line, the one request left.
        t.grdOutstandings->clickCell(1, 0);
        QCOMPARE(tst_chemtabs::column(t.grdOutstandings, 0), QStringList{QString()});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1Requests WHERE SampleID = 100").arg(prefix)), 0);
    }

    // Outstanding requests go as their results are stored; a click removes one.
    void outstandingRequests()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("CL"), 95, 105);
        addSample(100, QStringLiteral("Request Patient"));
        for (const char* code : {"NA", "K", "CL"})
            db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", 100}, {"Code", code}, {"SampleType", "S"}});
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // Inserted as NA, K, CL and listed the other way round, so the lines do not follow the
        // order of insertion.
        QCOMPARE(tst_chemtabs::column(t.grdOutstanding, 0), (QStringList{"CLs", "Ks", "NAs"}));

        // A result stored by the analyser programme's route.
        qv::BIEResults rs;
        auto r = std::make_shared<qv::BIEResult>();
        r->SampleID = QStringLiteral("100");
        r->Code = QStringLiteral("K");
        r->Result = QStringLiteral("4.0");
        r->SampleType = QStringLiteral("S");
        r->RunTime = QStringLiteral("05/03/2024 10:00");
        rs.Add(r);
        qv::BIEResults::Save(QStringLiteral("Bio"), rs);
        // The tab does not know of a result stored behind it, so it is loaded again; the request
        // for K has gone with the result.
        t.load();
        QCOMPARE(tst_chemtabs::column(t.grdOutstanding, 0), (QStringList{"CLs", "NAs"}));

        qv::BoxHook::push(qv::vbYes);
        // Row 1 is the line of CL, the first in the list.
        t.grdOutstanding->clickCell(1, 0);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Remove CLs from Requests?")});
        QCOMPARE(tst_chemtabs::column(t.grdOutstanding, 0), QStringList{QStringLiteral("NAs")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 100")), 1);

        // A removal said Yes to that fails (the requests held at another
        // workstation) is told; the request stays listed and stored.
        db::exec(0, "ALTER TABLE BioRequests RENAME TO BioRequestsAway");
        // The table has been renamed, so the delete statement that follows this Yes cannot
        // succeed.
        qv::BoxHook::push(qv::vbYes);
        t.grdOutstanding->clickCell(1, 0);
        // The name is put back before the checks, which read the table again.
        db::exec(0, "ALTER TABLE BioRequestsAway RENAME TO BioRequests");
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("\"Remove NAs from Requests\" could not be done. Nothing was changed."));
        QCOMPARE(tst_chemtabs::column(t.grdOutstanding, 0), QStringList{QStringLiteral("NAs")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = 100")), 1);
        // The failure is in the error log, and only it.
        QCOMPARE(int(db::exec(0, "DELETE FROM ErrorLog WHERE ProcedureName = 'grdOutstanding_Click'")), 1);
    }

    // Grid clicks: the mark cycles and is stored; the comment editor's text is
    // stored; a result is deleted into the add row; another site's test and a
    // valid row without the password are left alone.
    void gridClicks()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("CL"), 95, 105);
        // CL is given to another hospital after chemTest put it at this site, to try a click that
        // must be refused.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET Hospital = 'Elsewhere' WHERE Code = 'CL'"));
        addSample(100, QStringLiteral("Click Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        fx::result(QStringLiteral("BioResults"), 100, "K", "4.1");
        fx::result(QStringLiteral("BioResults"), 100, "CL", "100");
        db::exec(0, QStringLiteral("UPDATE BioResults SET HealthLink = 1"));
        // K alone is valid, so clicks on it ask for the password while those on NA do not.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1 WHERE Code = 'K'"));
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        qv::FlexGrid* g = t.gBio;

        const int na = tst_chemtabs::rowOf(g, QStringLiteral("NAs"));
        // Column 7 holds the mark. It goes from empty to P, C, PC and back to empty, so four
        // clicks pass through the whole cycle and leave the row as it began.
        for (const char* mark : {"P", "C", "PC", ""}) {
            g->clickCell(na, 7);
            QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("NA"))["PC"].toString(), QString::fromLatin1(mark));
        }
        QCOMPARE(g->cellToolTip(na, 7), QString());
        // Validated at another workstation since the tab was shown: that
        // workstation's lock, refused in one sentence (no password asked).
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, PC = '' WHERE Code = 'NA'"));
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        g->clickCell(na, 7);
        // One text means that the lock was told once and no password box followed it.
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY2(qv::BoxHook::texts().first().contains(QLatin1String("validated at another workstation")),
                 qPrintable(qv::BoxHook::texts().first()));
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("NA"))["PC"].toString(), QString());
        // The validation is taken back and the sample loaded again, so that the following clicks
        // start from an open row that the tab has read.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 0 WHERE Code = 'NA'"));
        loadSample(*f, 100);
        qv::BoxHook::reset();

        // A comment longer than the row holds goes back to be shortened, never cut.
        qv::BoxHook::pushAction([](QDialog& d) {
            // The queue is worked off in order: this editor sends 120 characters, the OK answers
            // the message about the length, and the next action meets the editor opened a second
            // time.
            auto& c = static_cast<qv::frmComment&>(d);
            c.txtComment->setPlainText(QString(120, QLatin1Char('c')));
            c.cmdSave->click();
        });
        qv::BoxHook::push(qv::vbOK);
        QString givenBack;
        qv::BoxHook::pushAction([&givenBack](QDialog& d) {
            // The reopened editor still holds the full 120 characters. It is the test that cuts
            // them to 100, the longest comment accepted.
            auto& c = static_cast<qv::frmComment&>(d);
            givenBack = c.txtComment->toPlainText();
            c.txtComment->setPlainText(givenBack.left(100));
            c.cmdSave->click();
        });
        // HealthLink is set once more right before the edit, so the 1 found afterwards is known to
        // have survived the comment, whatever the clicks before did to it.
        db::exec(0, QStringLiteral("UPDATE BioResults SET HealthLink = 1 WHERE SampleID = 100"));
        g->clickCell(na, 9);
        QCOMPARE(givenBack, QString(120, QLatin1Char('c')));
        QVERIFY(qv::BoxHook::texts().contains(
            QStringLiteral("A comment holds at most 100 characters: this one has 120. Please shorten it.")));
        // The row and the grid are both checked for the 100 characters: the text is stored at
        // once, without the tab's Save.
        const db::Row stored = resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("NA"));
        QCOMPARE(stored["Comment"].toString(), QString(100, QLatin1Char('c')));
        QCOMPARE(stored["HealthLink"].toInt(), 1); // a comment edit does not send the result again
        QCOMPARE(g->textMatrix(na, 9), QString(100, QLatin1Char('c')));

        // Exit leaves the comment as it was.
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& c = static_cast<qv::frmComment&>(d);
            c.txtComment->setPlainText(QStringLiteral("dropped"));
            c.cmdExit->click();
        });
        g->clickCell(na, 9);
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("NA"))["Comment"].toString(),
                 QString(100, QLatin1Char('c')));

        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        // The refusal comes before anything is written, so the mark of CL stays empty.
        g->clickCell(tst_chemtabs::rowOf(g, QStringLiteral("CLs")), 7);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("You are not authorised to change this test")});
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("CL"))["PC"].toString(), QString());

        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("wrong"));
        // A click on the value column asks to delete the result. For a valid one the password
        // comes first, and a wrong one ends the matter before the delete question.
        g->clickCell(tst_chemtabs::rowOf(g, QStringLiteral("Ks")), 1);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Valid Result! Enter Password")});
        QVERIFY(!resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("K")).values().isEmpty());

        qv::BoxHook::reset();
        // Two answers in the order they are asked: the password, then Yes to deleting.
        qv::BoxHook::push(QStringLiteral("secret"));
        qv::BoxHook::push(qv::vbYes);
        g->clickCell(tst_chemtabs::rowOf(g, QStringLiteral("Ks")), 1);
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Valid Result! Enter Password", "DELETE Ks ?"}));
        QVERIFY(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("K")).values().isEmpty());
        QCOMPARE(tst_chemtabs::rowOf(g, QStringLiteral("Ks")), -1);
        // The deleted result moves to the add row with name, value and units, ready to be
        // corrected. Until it is added again it exists nowhere else.
        QCOMPARE(t.cAdd->currentText(), QStringLiteral("Ks"));
        QCOMPARE(t.tnewvalue->text(), QStringLiteral("4.1"));
        QCOMPARE(t.cUnits->currentText(), QStringLiteral("mmol/L"));

        // The print column switches its mark.
        const int naNow = tst_chemtabs::rowOf(g, QStringLiteral("NAs"));
        // The mark is compared with what it was and not with a fixed picture, as the test is about
        // the switch alone.
        const qv::GridPicture before = g->cellPicture(naNow, 10);
        g->clickCell(naNow, 10);
        QVERIFY(g->cellPicture(naNow, 10) != before);

        // The result deleted for amending waits only in the add row: leaving
        // the sample asks, and Yes stores it again.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        // The sample to be left is 100, and the row is expected back on 100 although the screen is
        // already on its way to 101.
        loadSample(*f, 101);
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Ks was deleted for amending and not added again!\nSave?"));
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("K"))["Result"].toString(), QStringLiteral("4.1"));
    }

    // A grid click that marks or deletes a result, and the blood gas
    // Validate, go over what the tab showed: a result validated at another
    // workstation since is refused as that workstation's lock, a mark or the
    // sample's blood gas mark changed since as a change; one sentence,
    // nothing written, the comment typed on the tab still there.
    void clicksAndBloodGasValidateOverAChangeMeanwhile_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("column");    // the grid cell clicked; -1 the Validate button
        // SQL run over a second connection after the tab was loaded, so the tab still shows the
        // state before it.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("stored"); // a statement whose answer the press left as it was
        QTest::newRow("biochemistry mark over a mark changed meanwhile")
            << int(qv::TabBiochemistry) << 7 << "UPDATE BioResults SET PC = 'C'" << "changed at another workstation"
            << "SELECT PC FROM BioResults";
        QTest::newRow("biochemistry mark over a result validated meanwhile")
            << int(qv::TabBiochemistry) << 7 << "UPDATE BioResults SET Valid = 1, Operator = 'XY'"
            << "validated at another workstation" << "SELECT PC FROM BioResults";
        QTest::newRow("biochemistry delete of a result validated meanwhile")
            << int(qv::TabBiochemistry) << 1 << "UPDATE BioResults SET Valid = 1, Operator = 'XY'"
            << "validated at another workstation" << "SELECT COUNT(*) FROM BioResults";
        QTest::newRow("immunology mark over a mark changed meanwhile")
            << int(qv::TabImmunology) << 7 << "UPDATE ImmResults SET PC = 'P'" << "changed at another workstation"
            << "SELECT PC FROM ImmResults";
        QTest::newRow("immunology delete of a result validated meanwhile")
            << int(qv::TabImmunology) << 1 << "UPDATE ImmResults SET Valid = 1, Operator = 'XY'"
            << "validated at another workstation" << "SELECT COUNT(*) FROM ImmResults";
        // In endocrinology the delete is tried from the name column 0, in the other two from the
        // value column 1: both cells lead to the same question.
        QTest::newRow("endocrinology delete of a result validated meanwhile")
            << int(qv::TabEndocrinology) << 0 << "UPDATE EndResults SET Valid = 1, Operator = 'XY'"
            << "validated at another workstation" << "SELECT COUNT(*) FROM EndResults";
        QTest::newRow("blood gas Validate over details validated meanwhile")
            << int(qv::TabBloodGas) << -1 << "UPDATE Demographics SET Valid = 1" << "validated at another workstation"
            << "SELECT COUNT(*) FROM BgaResults WHERE Valid = 1";
        // Blood gas keeps a mark on the sample's Demographics row, ForBGA, so its Validate also
        // has to notice a change there and not just in the result rows.
        QTest::newRow("blood gas Validate over its mark changed meanwhile")
            << int(qv::TabBloodGas) << -1 << "UPDATE Demographics SET ForBGA = 2" << "changed at another workstation"
            << "SELECT ForBGA FROM Demographics";
    }
    void clicksAndBloodGasValidateOverAChangeMeanwhile()
    {
        QFETCH(int, tab);
        QFETCH(int, column);
        QFETCH(QString, elsewhere);
        QFETCH(QString, sentence);
        QFETCH(QString, stored);
        addSample(500, QStringLiteral("Meanwhile Patient"));
        QPlainTextEdit* comment = nullptr;
        qv::FlexGrid* grid = nullptr;
        auto f = openScreen();
        // The rows are inserted before loadSample, since the tab shows what it reads at the load.
        // The branches differ in tables, sample type, category and in which comment box belongs to
        // the tab.
        if (tab == qv::TabBiochemistry) {
            tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
            fx::result(QStringLiteral("BioResults"), 500, "NA", "140");
            loadSample(*f, 500);
            f->ssTabAll->setCurrentIndex(tab);
            grid = tst_chemtabs::bioTab(*f).gBio;
            comment = f->txtBioComment;
        } else if (tab == qv::TabBloodGas) {
            tst_chemtabs::chemTest(QStringLiteral("BgaTestDefinitions"), QStringLiteral("PH"), 7.35, 7.45, QString(),
                                   QStringLiteral("A"));
            fx::result(QStringLiteral("BgaResults"), 500, "PH", "7.4", QStringLiteral("A"));
            loadSample(*f, 500);
            f->ssTabAll->setCurrentIndex(tab);
            comment = f->txtBGaComment;
        } else {
            const bool imm = tab == qv::TabImmunology;
            const QString table = imm ? QStringLiteral("Imm") : QStringLiteral("End");
            tst_chemtabs::chemTest(table + QStringLiteral("TestDefinitions"), QStringLiteral("IGG"), 10, 20,
                                   QStringLiteral("Default"));
            fx::result(table + QStringLiteral("Results"), 500, "IGG", "15");
            loadSample(*f, 500);
            f->ssTabAll->setCurrentIndex(tab);
            grid = tst_chemtabs::immTab(*f, imm ? 1 : 0).gImm;
            comment = f->txtImmComment[imm ? 1 : 0];
        }
        // The comment is typed before the other workstation's change: it is the unsaved work that
        // a refusal followed by a reload must not lose.
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("typed"));
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        // Read after the other workstation's change, so an equal answer at the end means that the
        // press wrote nothing over it.
        const QVariant before = db::scalar(0, stored);
        qv::BoxHook::reset();
        // Yes is queued for as many questions as may come (delete, demographics), so that the
        // press is stopped by the change found and not by an answer.
        for (int i = 0; i < 4; ++i)
            qv::BoxHook::push(qv::vbYes);
        // A column of -1 marks the rows of the table that press Validate; they have no grid set.
        if (column < 0)
            QTest::mouseClick(bgaTab(*f).cmdValBG, Qt::LeftButton);
        else
            grid->clickCell(grid->fixedRows(), column);
        // The questions answered with Yes are in the list of texts as well, so the refusals are
        // picked out by their wording before they are counted.
        QStringList refusals;
        for (const QString& text : qv::BoxHook::texts())
            if (text.contains(QLatin1String("another workstation")))
                refusals.append(text);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(sentence), qPrintable(refusals.first()));
        QCOMPARE(db::scalar(0, stored), before);
        QCOMPARE(comment->toPlainText(), QStringLiteral("typed"));
    }

    // Two tests of one short name (a serum and a fluid glucose): the mark, the
    // comment and the deletion reach the row clicked, found by its own code.
    void sharedShortName()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("GLU"), 3.5, 7.8);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("GLUF"), 2.5, 4.5);
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGE"), 0, 100, QStringLiteral("Default"));
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGEX"), 0, 100, QStringLiteral("Default"));
        // The print priority fixes the order of two rows that look the same: GLU and IGE come
        // first, GLUF and IGEX second. The tests below rely on that position.
        for (const char* table : {"BioTestDefinitions", "ImmTestDefinitions"})
            db::exec(0, QStringLiteral("UPDATE %1 SET ShortName = 'Shared', PrintPriority = "
                                       "CASE WHEN Code IN ('GLU', 'IGE') THEN 1 ELSE 2 END")
                            .arg(QLatin1String(table)));
        addSample(100, QStringLiteral("Shared Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "GLU", "5.0");
        fx::result(QStringLiteral("BioResults"), 100, "GLUF", "3.0");
        fx::result(QStringLiteral("ImmResults"), 100, "IGE", "20");
        fx::result(QStringLiteral("ImmResults"), 100, "IGEX", "30");

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        qv::FlexGrid* g = t.gBio;
        QCOMPARE(tst_chemtabs::column(g, 0), (QStringList{"Shared", "Shared"}));
        QCOMPARE(tst_chemtabs::column(g, 1), (QStringList{"5.0", "3.0"}));
        // The second data row is the fluid glucose. rowOf would not do here, as it stops at the
        // first "Shared".
        const int fluid = g->fixedRows() + 1;

        g->clickCell(fluid, 7);
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("GLUF"))["PC"].toString(), QStringLiteral("P"));
        // The other row of the same name is checked after each of the three clicks; a lookup by
        // short name would have reached it.
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("GLU"))["PC"].toString(), QString());

        qv::BoxHook::pushAction([](QDialog& d) {
            auto& c = static_cast<qv::frmComment&>(d);
            c.txtComment->setPlainText(QStringLiteral("Fluid sample"));
            c.cmdSave->click();
        });
        g->clickCell(fluid, 9);
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("GLUF"))["Comment"].toString(),
                 QStringLiteral("Fluid sample"));
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("GLU"))["Comment"].toString(), QString());

        qv::BoxHook::push(qv::vbYes);
        g->clickCell(fluid, 1);
        QVERIFY(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("GLUF")).values().isEmpty());
        QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("GLU"))["Result"].toString(), QStringLiteral("5.0"));
        // With the fluid glucose deleted, the value 5.0 tells which of the two rows is left, which
        // the name could not.
        QCOMPARE(tst_chemtabs::column(g, 1), QStringList{QStringLiteral("5.0")});

        // The fluid glucose waits in the add row: leaving the tab asks, and No drops it.
        qv::BoxHook::push(qv::vbNo);
        f->ssTabAll->setCurrentIndex(qv::TabImmunology);
        // The same three steps on immunology, where the mark is in column 7 too.
        qv::EditAllImm& imm = tst_chemtabs::immTab(*f, 1);
        QCOMPARE(tst_chemtabs::column(imm.gImm, 0), (QStringList{"Shared", "Shared"}));
        imm.gImm->clickCell(imm.gImm->fixedRows() + 1, 7);
        QCOMPARE(resultRow(QStringLiteral("ImmResults"), 100, QStringLiteral("IGEX"))["PC"].toString(), QStringLiteral("P"));
        QCOMPARE(resultRow(QStringLiteral("ImmResults"), 100, QStringLiteral("IGE"))["PC"].toString(), QString());
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& c = static_cast<qv::frmComment&>(d);
            c.txtComment->setPlainText(QStringLiteral("Repeated"));
            c.cmdSave->click();
        });
        // The comment column differs from tab to tab: 8 here, 9 on biochemistry, 7 on
        // endocrinology.
        imm.gImm->clickCell(imm.gImm->fixedRows() + 1, 8);
        QCOMPARE(resultRow(QStringLiteral("ImmResults"), 100, QStringLiteral("IGEX"))["Comment"].toString(),
                 QStringLiteral("Repeated"));
        QCOMPARE(resultRow(QStringLiteral("ImmResults"), 100, QStringLiteral("IGE"))["Comment"].toString(), QString());
    }

    // Immunology: flags by the mode, the less-than result against its own
    // limits, a duplicate add refused, validation and its withdrawal.
    void immunology()
    {
        qv::REALIMM.setAll(true);
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGG"), 10, 20, QStringLiteral("Default"));
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGA"), 1, 2, QStringLiteral("Default"));
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGM"), 0.5, 2, QStringLiteral("Default"));
        db::exec(0, QStringLiteral("UPDATE ImmTestDefinitions SET PrnRR = 1"));
        addSample(200, QStringLiteral("Imm Patient"));
        db::insert(qvtest::conn(), QStringLiteral("ImmRequests"), {{"SampleID", 200}, {"Code", "IGM"}, {"SampleType", "S"}});
        // The sign does not keep the result from being judged: 5 is below the low limit of 10, and
        // below its flag limit 9 as well, so "<5" is flagged "L". IGA at 1.5 lies within 1 - 2.
        fx::result(QStringLiteral("ImmResults"), 200, "IGG", "<5");
        fx::result(QStringLiteral("ImmResults"), 200, "IGA", "1.5");
        // Marked beforehand, so that the withdrawal further down can be seen to clear it.
        db::exec(0, QStringLiteral("UPDATE ImmResults SET HealthLink = 1"));

        auto f = openScreen();
        loadSample(*f, 200);
        f->ssTabAll->setCurrentIndex(qv::TabImmunology);
        qv::EditAllImm& t = tst_chemtabs::immTab(*f, 1);
        // The object name carries the index of the department, which the tests that search for
        // grids by name depend on.
        QCOMPARE(t.gImm->objectName(), QStringLiteral("gImm_1"));
        const int igg = tst_chemtabs::rowOf(t.gImm, QStringLiteral("IGGs"));
        QCOMPARE(t.gImm->textMatrix(igg, 4), QStringLiteral("L"));
        QCOMPARE(t.gImm->textMatrix(igg, 10), QStringLiteral("IGG long"));
        QCOMPARE(t.gImm->textMatrix(tst_chemtabs::rowOf(t.gImm, QStringLiteral("IGAs")), 4), QString());
        // Column 8 is the comment cell: the low colour reaches across the row up to there.
        QCOMPARE(t.gImm->cellBackColor(igg, 8), qv::colourFromStored(16711680));

        typeTest(t.cIAdd, t.tINewValue, QStringLiteral("IGAs"));
        QTest::keyClicks(t.tINewValue, QStringLiteral("3"));
        qv::BoxHook::push(qv::vbOK);
        QTest::mouseClick(t.cmdIAdd, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Test already in List!")});
        // The refused 3 was not stored beside the 1.5: there are still the two rows of the start.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults")), 2);

        // A requested test typed in is stored and leaves the outstanding requests.
        QCOMPARE(tst_chemtabs::column(t.grdOutstandings, 0), QStringList{QStringLiteral("IGMs")});
        // The refused entry stays in the add row and has to be emptied before another test is
        // typed.
        t.cIAdd->setEditText(QString());
        t.tINewValue->clear();
        typeTest(t.cIAdd, t.tINewValue, QStringLiteral("IGMs"));
        QTest::keyClicks(t.tINewValue, QStringLiteral("1.1"));
        QTest::mouseClick(t.cmdIAdd, Qt::LeftButton);
        QCOMPARE(resultRow(QStringLiteral("ImmResults"), 200, QStringLiteral("IGM"))["Result"].toString(), QStringLiteral("1.1"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmRequests")), 0);
        QCOMPARE(tst_chemtabs::column(t.grdOutstandings, 0), QStringList{QString()});
        QVERIFY(tst_chemtabs::rowOf(t.gImm, QStringLiteral("IGMs")) > 0);
        // IGM is taken out again, so the counts of two below refer to IGG and IGA.
        db::exec(0, QStringLiteral("DELETE FROM ImmResults WHERE Code = 'IGM'"));
        t.load();

        // An allergy test ticked for printing makes an allergy report.
        QVERIFY(!t.IsAllergy());
        // The definition is changed without loading the tab again, so IsAllergy has to look it up
        // when asked.
        db::exec(0, QStringLiteral("UPDATE ImmTestDefinitions SET IsAllergy = 1 WHERE Code = 'IGA'"));
        QVERIFY(t.IsAllergy());
        // Column 9 is the print column here. With the tick taken off, the allergy test no longer
        // counts for the report although it is still on the grid.
        t.gImm->clickCell(tst_chemtabs::rowOf(t.gImm, QStringLiteral("IGAs")), 9);
        QVERIFY(!t.IsAllergy());

        qv::BoxHook::reset();
        QTest::mouseClick(t.bValidateImm, Qt::LeftButton); // DEMOVAL off: no question
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults WHERE Valid = 1 AND Operator = 'TE'")), 2);
        // Immunology stays on the sample after validating, unlike endocrinology, which goes on to
        // the next.
        QCOMPARE(f->shownSample(), 200);
        QCOMPARE(t.bValidateImm->text(), QStringLiteral("VALID"));
        QVERIFY(f->txtImmComment[1]->isReadOnly());
        QVERIFY(!t.Frame12->isEnabled());
        // Valid immunology rows fix the immunology condition, not the biochemistry one.
        QVERIFY(tst_chemtabs::bioTab(*f).Frame2->isEnabled());

        // Another operator is written in first, so that 'TE' afterwards proves that the withdrawal
        // records who took the validation back.
        db::exec(0, QStringLiteral("UPDATE ImmResults SET Operator = 'XX'"));
        qv::BoxHook::push(QStringLiteral("secret"));
        QTest::mouseClick(t.bValidateImm, Qt::LeftButton);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults WHERE Valid = 0 AND HealthLink = 0 "
                                          "AND Operator = 'TE'")),
                 2);
        QVERIFY(t.Frame12->isEnabled());

        // Each tick of a condition box adds its caption to the comment, and the box is stored.
        QTest::mouseClick(t.conditionBoxes[2], Qt::LeftButton);
        // The middle one of the three clicks unticks the box. It takes no caption out of the
        // comment, so the two ticks leave the word there twice.
        QTest::mouseClick(t.conditionBoxes[2], Qt::LeftButton);
        QTest::mouseClick(t.conditionBoxes[2], Qt::LeftButton);
        QCOMPARE(f->txtImmComment[1]->toPlainText(), QStringLiteral("Lipaemic Lipaemic"));
        QTest::mouseClick(t.cmdSaveImm, Qt::LeftButton);
        // After tick, untick, tick the box ends ticked, and this is the state stored.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT l FROM ImmMasks WHERE SampleID = 200")).toInt(), 1);

        // A result deleted for amending and left in the add row is asked
        // about when the sample is left; Yes stores it again.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        // Column 0 asks to delete, like the value column on biochemistry.
        t.gImm->clickCell(tst_chemtabs::rowOf(t.gImm, QStringLiteral("IGAs")), 0);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("DELETE IGAs !")});
        QVERIFY(resultRow(QStringLiteral("ImmResults"), 200, QStringLiteral("IGA")).values().isEmpty());
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        // The queued Yes answers the question about leaving. The result must go back to sample
        // 200, the one being left, with its old value 1.5.
        loadSample(*f, 201);
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("IGAs was deleted for amending and not added again!\nSave?"));
        QCOMPARE(resultRow(QStringLiteral("ImmResults"), 200, QStringLiteral("IGA"))["Result"].toString(), QStringLiteral("1.5"));
    }

    // Endocrinology: the ranges of the sample's category, a virology index in
    // words and uncoloured, validation moving on to the next sample; the
    // category chosen on the tab is stored at once.
    void endocrinology()
    {
        tst_chemtabs::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), 1, 4, QStringLiteral("Default"));
        // The value 5 stored for this test is far above its range 0 - 1, so an ordinary result
        // would be coloured; the next update makes it one of the virology analyser.
        tst_chemtabs::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("106"), 0, 1, QStringLiteral("Default"));
        db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{"Cat", "Pregnant"}, {"ListOrder", 2}});
        addSample(300, QStringLiteral("End Patient"));
        fx::result(QStringLiteral("EndResults"), 300, "TSH", "5.5");
        fx::result(QStringLiteral("EndResults"), 300, "106", "5");
        db::exec(0, QStringLiteral("UPDATE EndResults SET Analyser = 'VIROLOGY' WHERE Code = '106'"));

        auto f = openScreen();
        loadSample(*f, 300);
        f->ssTabAll->setCurrentIndex(qv::TabEndocrinology);
        qv::EditAllImm& t = tst_chemtabs::immTab(*f, 0);
        const int tsh = tst_chemtabs::rowOf(t.gImm, QStringLiteral("TSHs"));
        // 5.5 is above both the normal limit 4 and the flag limit 4 + 1 = 5.
        QCOMPARE(t.gImm->textMatrix(tsh, 4), QStringLiteral("H"));
        QCOMPARE(t.gImm->cellBackColor(tsh, 7), qv::colourFromStored(255));
        const int vir = tst_chemtabs::rowOf(t.gImm, QStringLiteral("106s"));
        // The index is shown as words in the value column and no longer reads as a number, and its
        // row stays without colour.
        QVERIFY(!qv::IsNumeric(t.gImm->textMatrix(vir, 1)));
        QVERIFY(!t.gImm->cellBackColor(vir, 0).isValid());
        QCOMPARE(t.cCat_1->currentText(), QStringLiteral("Default"));

        t.cCat_1->setCurrentIndex(t.cCat_1->findText(QStringLiteral("Pregnant")));
        // Choosing an entry is followed by a direct call of the handler that stores it; no Save is
        // pressed before the table is read.
        t.cCat_1_Click();
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Category FROM Demographics WHERE SampleID = 300")).toString(),
                 QStringLiteral("Pregnant"));
        // The category box on the screen itself follows the one on the tab, as both stand for the
        // same column of the sample.
        QCOMPARE(f->cCat_0->currentText(), QStringLiteral("Pregnant"));
        // Leaving the category box shows the tab in the category chosen, which
        // has none of these tests: its Validate validates none of them unseen.
        QTest::mouseClick(t.bValidateImm, Qt::LeftButton);
        // Neither test has a definition in category "Pregnant", so neither is shown. Validating
        // rows the user cannot see would be the mistake looked for here.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndResults WHERE Valid = 1")), 0);

        // Back in the category of its tests, the sample shows them and Validate takes them.
        loadSample(*f, 300);
        f->ssTabAll->setCurrentIndex(qv::TabEndocrinology);
        t.cCat_1->setCurrentIndex(t.cCat_1->findText(QStringLiteral("Default")));
        t.cCat_1_Click();
        // The category is stored by the click; loading the sample again brings back the rows that
        // belong to it.
        loadSample(*f, 300);
        QVERIFY(tst_chemtabs::rowOf(t.gImm, QStringLiteral("TSHs")) > 0);
        QTest::mouseClick(t.bValidateImm, Qt::LeftButton);
        // Both rows are taken, the virology index included, although it has no colour or number on
        // the grid.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndResults WHERE Valid = 1 AND Operator = 'TE'")), 2);
        // Endocrinology goes on to the next number after validating, without an option being set.
        QCOMPARE(f->shownSample(), 301);
    }

    // A category typed in the endocrinology box and not stored does not
    // change the tests shown: a click on a result takes the site of its
    // definition as shown, and the tab's Save keeps each result's range as
    // shown (the category it was read with), not one of the category typed.
    void aTypedCategoryKeepsTheRangesShown()
    {
        tst_chemtabs::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), 1, 4, QStringLiteral("Default"));
        // The same code is defined twice with different ranges, 1 - 4 and 2 - 8. chemTest gave
        // both to this site, so the next line moves the "Pregnant" one away.
        tst_chemtabs::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), 2, 8, QStringLiteral("Pregnant"));
        db::exec(0, QStringLiteral("UPDATE EndTestDefinitions SET Hospital = 'Elsewhere' WHERE Category = 'Pregnant'"));
        db::insert(qvtest::conn(), QStringLiteral("Categorys"), {{"Cat", "Pregnant"}, {"ListOrder", 2}});
        addSample(300, QStringLiteral("End Patient"));
        fx::result(QStringLiteral("EndResults"), 300, "TSH", "5.5");
        // The results start from DefIndex 0, so the range read through EndDefIndex at the end is
        // one that the tab's Save stored.
        db::exec(0, QStringLiteral("UPDATE EndResults SET DefIndex = 0"));
        auto f = openScreen();
        loadSample(*f, 300);
        f->ssTabAll->setCurrentIndex(qv::TabEndocrinology);
        qv::EditAllImm& t = tst_chemtabs::immTab(*f, 0);
        const int tsh = tst_chemtabs::rowOf(t.gImm, QStringLiteral("TSHs"));
        QCOMPARE(t.gImm->textMatrix(tsh, 3), QStringLiteral("1 - 4"));
        t.cCat_1->setEditText(QStringLiteral("Pregnant"));
        // Setting the text from code does not emit textEdited, which Qt sends for typing alone, so
        // the signal is sent by hand to stand for the keys.
        emit t.cCat_1->lineEdit()->textEdited(QStringLiteral("Pregnant"));
        QCOMPARE(f->cCat_0->currentText(), QStringLiteral("Pregnant"));
        QVERIFY(t.cmdSaveImm->isEnabled());
        // No to the delete question: the test wants to know whether the click gets that far, not
        // to lose the result.
        qv::BoxHook::push(qv::vbNo);
        t.gImm->clickCell(tsh, 2);
        // Judged by the "Pregnant" definition, which belongs to another hospital, the click would
        // have been refused with this text.
        QVERIFY(!qv::BoxHook::texts().contains(QStringLiteral("You are not authorised to change this test")));
        QCOMPARE(qv::BoxHook::texts().size(), 1); // the question whether to delete it
        qv::BoxHook::reset();
        t.cmdSaveImm->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        // The join follows the result to the range stored for it. 1 and 4 are those of "Default",
        // under which the row was read; 2 and 8 would be those of the category typed.
        const db::Row frozen = db::rows(0, QStringLiteral("SELECT D.NormalLow, D.NormalHigh FROM EndResults R "
                                                          "JOIN EndDefIndex D ON D.DefIndex = R.DefIndex WHERE R.SampleID = 300"))
                                   .value(0);
        QCOMPARE(frozen["NormalLow"].toDouble(), 1.0);
        QCOMPARE(frozen["NormalHigh"].toDouble(), 4.0);
    }

    // Blood gas: validation records the validator; a result added by hand
    // shows with its definition; a validated one needs the password to go.
    void bloodGas()
    {
        tst_chemtabs::chemTest(QStringLiteral("BgaTestDefinitions"), QStringLiteral("PH"), 7.35, 7.45, QString(), QStringLiteral("A"));
        tst_chemtabs::chemTest(QStringLiteral("BgaTestDefinitions"), QStringLiteral("PO2"), 11, 13, QString(), QStringLiteral("A"));
        addSample(400, QStringLiteral("Gas Patient"));
        fx::result(QStringLiteral("BgaResults"), 400, "PH", "7.5", QStringLiteral("A"));

        auto f = openScreen();
        loadSample(*f, 400);
        f->ssTabAll->setCurrentIndex(qv::TabBloodGas);
        qv::EditAllBga& t = bgaTab(*f);
        // 7.5 is above the normal limit 7.45 but below the flag limit 8.45, so this "H" cannot
        // come from the flag limit.
        QCOMPARE(t.gBga->textMatrix(1, 4), QStringLiteral("H"));

        // The sample type has to be chosen before the test is typed, as both blood gas tests are
        // defined for type A.
        t.cISampleType_2->setCurrentIndex(t.cISampleType_2->findText(QStringLiteral("Arterial Blood")));
        f->SetDefaultSampleType(); // not on the blood gas tab
        QCOMPARE(t.cISampleType_2->currentText(), QStringLiteral("Arterial Blood"));
        typeTest(t.cIAdd_2, t.tINewValue_2, QStringLiteral("PO2s"));
        QTest::keyClicks(t.tINewValue_2, QStringLiteral("12"));
        QTest::mouseClick(t.cmdIAdd_2, Qt::LeftButton);
        QCOMPARE(resultRow(QStringLiteral("BgaResults"), 400, QStringLiteral("PO2"))["SampleType"].toString(),
                 QStringLiteral("A"));
        QVERIFY(tst_chemtabs::rowOf(t.gBga, QStringLiteral("PO2s")) > 0);
        // Adding a result by hand also sets the blood gas mark on the sample's row. addSample
        // leaves it out.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT ForBGA FROM Demographics WHERE SampleID = 400")).toInt(), 1);

        // Yes to the question whether to validate the demographics as well.
        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(t.cmdValBG, Qt::LeftButton);
        // The result from the fixture and the one typed in are both validated by the press.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BgaResults WHERE Valid = 1 AND Operator = 'TE'")), 2);
        QCOMPARE(t.cmdValBG->text(), QStringLiteral("VALID"));
        QCOMPARE(t.gBga->textMatrix(1, 5), QStringLiteral("V"));

        qv::BoxHook::reset();
        // Here the delete question comes first and the password second, the reverse of the order
        // on biochemistry; the answers are queued to match.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(QStringLiteral("wrong"));
        t.gBga->clickCell(tst_chemtabs::rowOf(t.gBga, QStringLiteral("PO2s")), 0);
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"DELETE PO2s !", "Valid Result! Enter Password"}));
        // Yes to deleting is not enough: the wrong password keeps both rows.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BgaResults")), 2);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(QStringLiteral("secret"));
        t.gBga->clickCell(tst_chemtabs::rowOf(t.gBga, QStringLiteral("PO2s")), 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BgaResults")), 1);
        QCOMPARE(t.cIAdd_2->currentText(), QStringLiteral("PO2s"));
        // The value waits in the add row as typed, "12", and is stored as the same text when the
        // sample is left.
        QCOMPARE(t.tINewValue_2->text(), QStringLiteral("12"));
        // Leaving the sample with the deleted result still in the add row asks;
        // Yes stores it again on this sample.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        // The sample being left is 400. The row is looked for there, not on 401, where the screen
        // is going.
        loadSample(*f, 401);
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("PO2s was deleted for amending and not added again!\nSave?"));
        QCOMPARE(resultRow(QStringLiteral("BgaResults"), 400, QStringLiteral("PO2"))["Result"].toString(), QStringLiteral("12"));
    }

    // Every road that loads the biochemistry tab again keeps a ticked, unsaved
    // specimen condition (and a fasting label clicked), and Save Details then
    // stores it: nothing reads the save button back.
    void reloadsKeepTheTickedCondition_data()
    {
        QTest::addColumn<QString>("road");
        // Each name is both the label of the data row and the key by which the test picks the road
        // to take; a name changed here has to be changed in the branches too.
        for (const char* road : {"Add Result", "delete for amending", "remove duplicates", "repeat viewer",
                                 "fasting label", "sex change", "toxicology sample type", "immunology's Get Bio Tests"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    void reloadsKeepTheTickedCondition()
    {
        QFETCH(QString, road);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("CL"), 95, 105);
        // The list needs a third sample type for the toxicology road, which switches the add row's
        // box to it.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "ST"}, {"Code", "T"}, {"Text", "Toxicology"}, {"ListOrder", 3}, {"InUse", 1}});
        addSample(100, QStringLiteral("Road Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        fx::result(QStringLiteral("BioResults"), 100, "K", "4.1");
        // Duplicates are removed from the rows the tab shows: the second NA is there when it loads.
        if (road == QLatin1String("remove duplicates"))
            fx::result(QStringLiteral("BioResults"), 100, "NA", "141");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // Box 1 is stored in column s of Masks. It is ticked and left unsaved, so any reload that
        // takes the boxes from the database would clear it.
        QCheckBox* oS = t.conditionBoxes[1];
        QTest::mouseClick(oS, Qt::LeftButton);
        QVERIFY(oS->isChecked());

        if (road == QLatin1String("Add Result")) {
            // Adding a result stores it at once and fills the grid again, while the tick above is
            // still waiting for Save Details.
            typeTest(t.cAdd, t.tnewvalue, QStringLiteral("CLs"));
            QTest::keyClicks(t.tnewvalue, QStringLiteral("101"));
            QTest::mouseClick(t.bAddBio, Qt::LeftButton);
            QCOMPARE(resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("CL"))["Result"].toString(), QStringLiteral("101"));
        } else if (road == QLatin1String("delete for amending")) {
            // Yes deletes K, and the tab is loaded again with the value moved to the add row.
            qv::BoxHook::push(qv::vbYes);
            t.gBio->clickCell(tst_chemtabs::rowOf(t.gBio, QStringLiteral("Ks")), 1);
            QCOMPARE(t.tnewvalue->text(), QStringLiteral("4.1"));
        } else if (road == QLatin1String("remove duplicates")) {
            QTest::mouseClick(t.bremoveduplicates, Qt::LeftButton);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Code = 'NA'")), 1);
        } else if (road == QLatin1String("repeat viewer")) {
            // The handler is called directly, since opening the viewer and coming back is what
            // reloads the tab.
            t.bViewBioRepeat_Click();
        } else if (road == QLatin1String("fasting label")) {
            // The fasting label is unsaved work of its own and sits beside the ticked box: the
            // reload must keep both.
            QTest::mouseClick(t.lRandom, Qt::LeftButton);
            QCOMPARE(t.lRandom->text(), QStringLiteral("Fasting Sample"));
        } else if (road == QLatin1String("sex change")) {
            t.sexChanged();
        } else if (road == QLatin1String("toxicology sample type")) {
            t.cISampleType_3->setCurrentIndex(t.cISampleType_3->findText(QStringLiteral("Toxicology")));
            // Setting the index from code is followed by the handler that a user's choice would
            // run.
            t.cISampleType_Click();
        } else {
            // This road starts from another tab and reloads biochemistry from there.
            tst_chemtabs::immTab(*f, 1).cmdGetBio_Click();
        }
        QVERIFY(oS->isChecked());
        // Besides the tick itself, the tab must still know that it has something to save; a box
        // that stays ticked but counts as stored would be lost on leaving.
        QVERIFY(t.detailsChanged());
        if (road == QLatin1String("fasting label"))
            QCOMPARE(t.lRandom->text(), QStringLiteral("Fasting Sample"));

        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT s FROM Masks WHERE SampleID = 100")).toInt(), 1);
        // On the other roads the fasting mark must stay off: Save Details may not write it because
        // of the tick alone.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Fasting FROM Demographics WHERE SampleID = 100")).toInt(),
                 road == QLatin1String("fasting label") ? 1 : 0);
        QVERIFY(!t.detailsChanged());
    }

    // The same roads on endocrinology and immunology keep a ticked condition
    // and a clicked fasting label; on blood gas a validation or a sex change
    // keeps what is typed in the add row.
    void otherTabsReloadsKeepTypedWork_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("road");
        // Five roads for each of two tabs, plus two for blood gas below: twelve runs. The name of
        // the run joins tab and road so that a failure tells both.
        for (int tab : {int(qv::TabEndocrinology), int(qv::TabImmunology)})
            for (const char* road : {"Add Result", "delete for amending", "remove duplicates", "fasting label", "sex change"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                             .arg(tab == qv::TabImmunology ? QStringLiteral("immunology")
                                                                           : QStringLiteral("endocrinology"),
                                                  QString::fromLatin1(road))))
                    << tab << QString::fromLatin1(road);
        for (const char* road : {"validate", "sex change"})
            QTest::newRow(qPrintable(QStringLiteral("blood gas, %1").arg(QString::fromLatin1(road))))
                << int(qv::TabBloodGas) << QString::fromLatin1(road);
    }
    void otherTabsReloadsKeepTypedWork()
    {
        QFETCH(int, tab);
        QFETCH(QString, road);
        const bool gas = tab == qv::TabBloodGas;
        // The prefix picks the tables: definitions, results and, further down, the condition table
        // (EndMasks or ImmMasks).
        const QString dept = gas ? QStringLiteral("Bga") : tab == qv::TabImmunology ? QStringLiteral("Imm") : QStringLiteral("End");
        const QString type = gas ? QStringLiteral("A") : QStringLiteral("S");
        for (const char* code : {"XA", "XB", "XC"})
            tst_chemtabs::chemTest(dept + QStringLiteral("TestDefinitions"), QString::fromLatin1(code), 1, 9,
                                   gas ? QString() : QStringLiteral("Default"), type);
        addSample(100, QStringLiteral("Road Patient"));
        fx::result(dept + QStringLiteral("Results"), 100, "XA", "5", type);
        fx::result(dept + QStringLiteral("Results"), 100, "XB", "6", type);
        // Duplicates are removed from the rows the tab shows: the second XA is there when it loads.
        if (road == QLatin1String("remove duplicates"))
            fx::result(dept + QStringLiteral("Results"), 100, "XA", "5.1", type);
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        if (gas) {
            // What can be lost on blood gas is the add row: a test chosen and a value typed, but
            // not added.
            qv::EditAllBga& t = bgaTab(*f);
            t.cISampleType_2->setCurrentIndex(t.cISampleType_2->findText(QStringLiteral("Arterial Blood")));
            typeTest(t.cIAdd_2, t.tINewValue_2, QStringLiteral("XCs"));
            QTest::keyClicks(t.tINewValue_2, QStringLiteral("7"));
            if (road == QLatin1String("validate")) {
                qv::BoxHook::push(qv::vbYes);
                QTest::mouseClick(t.cmdValBG, Qt::LeftButton);
                // Two rows are valid: the stored ones. The test typed in the add row is neither
                // stored nor validated by this press.
                QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BgaResults WHERE Valid = 1")), 2);
            } else {
                t.sexChanged();
            }
            QCOMPARE(t.cIAdd_2->currentText(), QStringLiteral("XCs"));
            QCOMPARE(t.tINewValue_2->text(), QStringLiteral("7"));
            // The boxes must still count as typed work after the reload, or leaving the sample
            // would drop them without a question.
            QVERIFY(t.addRowChanged());
            return;
        }
        qv::EditAllImm& t = tst_chemtabs::immTab(*f, tab == qv::TabImmunology ? 1 : 0);
        // Box 2 is stored in column l, which is read back from the department's own table at the
        // end.
        QCheckBox* box = t.conditionBoxes[2];
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        if (road == QLatin1String("Add Result")) {
            typeTest(t.cIAdd, t.tINewValue, QStringLiteral("XCs"));
            // This road empties the add row by storing it, so the tick is the one piece of unsaved
            // work left.
            QTest::keyClicks(t.tINewValue, QStringLiteral("7"));
            QTest::mouseClick(t.cmdIAdd, Qt::LeftButton);
            QCOMPARE(resultRow(dept + QStringLiteral("Results"), 100, QStringLiteral("XC"))["Result"].toString(), QStringLiteral("7"));
        } else if (road == QLatin1String("delete for amending")) {
            qv::BoxHook::push(qv::vbYes);
            t.gImm->clickCell(tst_chemtabs::rowOf(t.gImm, QStringLiteral("XBs")), 1);
            QCOMPARE(t.tINewValue->text(), QStringLiteral("6"));
        } else if (road == QLatin1String("remove duplicates")) {
            QTest::mouseClick(t.cmdIremoveduplicates, Qt::LeftButton);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1Results WHERE Code = 'XA'").arg(dept)), 1);
        } else if (road == QLatin1String("fasting label")) {
            // The label is clicked after the box, so the reload it causes finds a tick not yet
            // saved.
            QTest::mouseClick(t.lImmRan, Qt::LeftButton);
            QCOMPARE(t.lImmRan->text(), QStringLiteral("Fasting Sample"));
        } else {
            t.sexChanged();
        }
        QVERIFY(box->isChecked());
        if (road == QLatin1String("fasting label"))
            QCOMPARE(t.lImmRan->text(), QStringLiteral("Fasting Sample"));
        // Save has to store the tick on the roads that reloaded the tab in between, and the
        // fasting mark on the one road that changed it.
        QTest::mouseClick(t.cmdSaveImm, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT l FROM %1Masks WHERE SampleID = 100").arg(dept)).toInt(), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Fasting FROM Demographics WHERE SampleID = 100")).toInt(),
                 road == QLatin1String("fasting label") ? 1 : 0);
    }

    // What is typed in an add row is typed work: leaving the sample asks, and
    // Yes adds it; a click that deletes a result for amending asks about it
    // first instead of writing over it.
    void typedAddRowIsAskedAbout_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sampleType");
        QTest::newRow("biochemistry") << int(qv::TabBiochemistry) << "Bio" << "S";
        QTest::newRow("endocrinology") << int(qv::TabEndocrinology) << "End" << "S";
        QTest::newRow("immunology") << int(qv::TabImmunology) << "Imm" << "S";
        QTest::newRow("blood gas") << int(qv::TabBloodGas) << "Bga" << "A";
    }
    void typedAddRowIsAskedAbout()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, sampleType);
        // Category "Default" goes with the two departments that look up definitions by category;
        // the others have none.
        const QString category = table == QLatin1String("End") || table == QLatin1String("Imm") ? QStringLiteral("Default") : QString();
        for (const char* code : {"XA", "XB"})
            tst_chemtabs::chemTest(table + QStringLiteral("TestDefinitions"), QString::fromLatin1(code), 1, 9, category,
                                   sampleType);
        addSample(100, QStringLiteral("Typed Patient"));
        addSample(101, QStringLiteral("Next Patient"));
        fx::result(table + QStringLiteral("Results"), 100, "XB", "5", sampleType);
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        // From here the test works through the common base class, so the same steps run on four
        // tabs whose widgets have different names.
        auto* t = dynamic_cast<qv::ChemistryTab*>(f->departmentTab(tab));
        // The boxes are found by the start of their object names, within the tab's own page:
        // cISampleType_2 on blood gas, cISampleType_3 on biochemistry.
        QComboBox* typeBox = t->page()->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^cISampleType"))).value(0);
        // The type is set to match the definitions before the test name is typed.
        typeBox->setCurrentIndex(typeBox->findText(sampleType == QLatin1String("A") ? QStringLiteral("Arterial Blood")
                                                                                     : QStringLiteral("Serum")));
        // This pattern takes cAdd as well as cIAdd and cIAdd_2; the one below takes tnewvalue,
        // tINewValue and tINewValue_2.
        auto* testBox = t->page()->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^c(I)?Add"))).value(0);
        auto* valueBox = t->page()->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^t(I)?[Nn]ew[Vv]alue"))).value(0);
        QVERIFY(testBox && valueBox);
        typeTest(testBox, valueBox, QStringLiteral("XAs"));
        QTest::keyClicks(valueBox, QStringLiteral("3"));
        // Nothing is stored yet, but the tab already counts the row as work to ask about.
        QVERIFY(t->addRowChanged());

        // Deleting another result for amending: Cancel leaves both where they are.
        auto* grid = t->page()->findChildren<qv::FlexGrid*>(QRegularExpression(QStringLiteral("^g(Bio|Imm_\\d|Bga)$"))).value(0);
        QVERIFY(grid);
        // Yes agrees to the deletion, then Cancel answers the question about the value already
        // typed in the add row, which the deleted result would replace.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbCancel);
        grid->clickCell(tst_chemtabs::rowOf(grid, QStringLiteral("XBs")), 1);
        // The deletion is given up together with the question: XB is still stored and the typed 3
        // is still in the box.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1Results WHERE Code = 'XB'").arg(table)), 1);
        QCOMPARE(valueBox->text(), QStringLiteral("3"));

        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        loadSample(*f, 101);
        // The question names the entry by the add row's own wording, so the check holds for each
        // department.
        QCOMPARE(qv::BoxHook::texts().value(0), t->addRowRecord()->what() + QStringLiteral(" was not added!\nSave?"));
        // Yes adds the typed value to sample 100, the one being left.
        QCOMPARE(resultRow(table + QStringLiteral("Results"), 100, QStringLiteral("XA"))["Result"].toString(), QStringLiteral("3"));
        QCOMPARE(f->shownSample(), 101);
    }

    // Save Details writes the sample's time and fasting mark only when changed
    // here, over what the tab read: a sample time corrected at another
    // workstation stays, and the screen's own demographics save still finds a
    // name changed there (the tab does not take the whole row as read).
    void saveDetailsKeepsTheSampleRowCorrectedElsewhere()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Stamp Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        QTest::mouseClick(t.conditionBoxes[0], Qt::LeftButton);
        // The label gives the tab a change of the sample's row to write. Without it the save would
        // have no reason to touch Demographics.
        QTest::mouseClick(t.lRandom, Qt::LeftButton);
        // 07:40 stands against the 08:30 that the tab read, so a save that wrote its own sample
        // time would show.
        const QDateTime corrected(qv::Clock::now().date(), QTime(7, 40));
        db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = ?, PatName = 'Corrected Elsewhere' WHERE SampleID = 100"),
                 {corrected});
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        const db::Row d = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = 100")).value(0);
        // The same save stored the fasting mark in this row and left the corrected time alone: it
        // writes the column changed here, not the row as it was read.
        QCOMPARE(d["SampleDate"].toDateTime(), corrected);
        QCOMPARE(d["Fasting"].toInt(), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT h FROM Masks WHERE SampleID = 100")).toInt(), 1);

        // The name on the screen is still "Stamp Patient" and was not edited here, so this save
        // must not put it back over the corrected one.
        f->SaveDemographics();
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT PatName FROM Demographics WHERE SampleID = 100")).toString(),
                 QStringLiteral("Corrected Elsewhere"));
    }

    // A sample time changed in the demographics and stored by their own save
    // is not this tab's to write again: Save Details then stores the
    // condition without a refusal; a sample time changed and not stored goes
    // with Save Details.
    void sampleTimeStoredByTheDemographicsSave_data()
    {
        QTest::addColumn<bool>("demographicsSaved");
        QTest::newRow("stored by the demographics save") << true;
        QTest::newRow("left to Save Details") << false;
    }
    void sampleTimeStoredByTheDemographicsSave()
    {
        QFETCH(bool, demographicsSaved);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Time Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        f->tSampleTime->setFocus();
        // The box already holds the sample's time; selecting it first lets the keys replace it.
        // Four digits are enough: "0955" is stored as 09:55.
        f->tSampleTime->selectAll();
        QTest::keyClicks(f->tSampleTime, QStringLiteral("0955"));
        // In this run the time is already stored when the tab saves. If the tab still took it for
        // a change, it would compare with the time it read, 08:30, and refuse.
        if (demographicsSaved)
            QVERIFY(f->SaveDemographics());
        QTest::mouseClick(t.conditionBoxes[0], Qt::LeftButton);
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        // No box at all came up, so the save was neither refused nor questioned.
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT h FROM Masks WHERE SampleID = 100")).toInt(), 1);
        // Both runs end with 09:55, once from the demographics save and once from the tab.
        QCOMPARE(db::rows(0, QStringLiteral("SELECT SampleDate FROM Demographics WHERE SampleID = 100")).value(0)["SampleDate"].toDateTime(),
                 QDateTime(qv::Clock::now().date(), QTime(9, 55)));
    }

    // The demographics save and the biochemistry Save Details both write the
    // sample's row in one session, in either order and again: each takes
    // what the other wrote as loaded, so neither is refused as changed
    // elsewhere, and each change is stored.
    void bothSavesOfTheSampleRowInOneSession_data()
    {
        QTest::addColumn<bool>("demographicsFirst");
        QTest::newRow("the demographics, then the tab, then the demographics") << true;
        QTest::newRow("the tab, then the demographics, then the tab") << false;
    }
    void bothSavesOfTheSampleRowInOneSession()
    {
        QFETCH(bool, demographicsFirst);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Both Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        qv::BoxHook::reset();
        const auto typeTime = [&](const QString& time) {
            f->tSampleTime->setFocus();
            f->tSampleTime->selectAll();
            QTest::keyClicks(f->tSampleTime, time);
        };
        const auto demographics = [&] { QVERIFY(f->SaveDemographics()); };
        // The label is clicked on each turn, so the tab has a change of its own in the row besides
        // the time typed on the screen.
        const auto tab = [&] {
            QTest::mouseClick(t.lRandom, Qt::LeftButton);
            QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        };
        const auto storedTime = [] {
            return db::rows(0, QStringLiteral("SELECT SampleDate FROM Demographics WHERE SampleID = 100"))
                .value(0)["SampleDate"]
                .toDateTime()
                .time();
        };
        // Three turns with a new time each, 09:55, 10:05 and 10:15, alternating between the two
        // saves. From the second turn on, the one saving finds a row that the other wrote after it
        // was loaded.
        typeTime(QStringLiteral("0955"));
        demographicsFirst ? demographics() : tab();
        QCOMPARE(storedTime(), QTime(9, 55));
        typeTime(QStringLiteral("1005"));
        demographicsFirst ? tab() : demographics();
        QCOMPARE(storedTime(), QTime(10, 5));
        typeTime(QStringLiteral("1015"));
        demographicsFirst ? demographics() : tab();
        // Checked after the third turn: none of the three saves raised a message.
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(storedTime(), QTime(10, 15));
        // The fasting label was clicked once or twice, and stored each time.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Fasting FROM Demographics WHERE SampleID = 100")).toInt(),
                 demographicsFirst ? 1 : 0);
        // Another workstation's change of the sample time is still refused.
        db::exec(0, QStringLiteral("UPDATE Demographics SET SampleDate = ? WHERE SampleID = 100"),
                 {QDateTime(qv::Clock::now().date(), QTime(6, 0))});
        // The screen last knew 10:15, while the row now holds 06:00 from outside this session, so
        // the time typed here would overwrite a change nobody on this screen has seen.
        typeTime(QStringLiteral("1025"));
        QVERIFY(!f->SaveDemographics());
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY(qv::BoxHook::last().text.startsWith(QStringLiteral("The patient details of sample 100 were changed")));
        // The refused save leaves the other workstation's time in place.
        QCOMPARE(storedTime(), QTime(6, 0));
    }

    // Validation stores the comment boxes changed, each over the comment as
    // read: an untouched box writes nothing, so a comment stored meanwhile
    // elsewhere stays; the same comment changed, stored or deleted there
    // refuses the whole validation in one sentence, the typing kept, and a
    // second Validate writes knowingly. By the biochemistry, endocrinology
    // and immunology tabs.
    void validationWritesCommentsOverTheCommentRead_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("loaded");    // the tab's comment stored at load ("" none)
        QTest::addColumn<QString>("typed");     // typed at the end of the tab's comment box ("" none)
        QTest::addColumn<QString>("elsewhere"); // "same", "added", "deleted" or "haematology" ("" none)
        QTest::addColumn<bool>("refused");
        const std::pair<int, const char*> tabs[] = {{qv::TabBiochemistry, "biochemistry"},
                                                    {qv::TabEndocrinology, "endocrinology"},
                                                    {qv::TabImmunology, "immunology"}};
        for (const auto& [tab, name] : tabs) {
            const QString n = QLatin1String(name);
            // The rows that are not refused cover what must pass: no typing, typing with nothing
            // changed elsewhere, and a change in another discipline's comment.
            QTest::newRow(qPrintable(n + ": an untouched comment changed elsewhere stays"))
                << tab << "Old words" << "" << "same" << false;
            QTest::newRow(qPrintable(n + ": a typed comment is written")) << tab << "" << "Film seen" << "" << false;
            QTest::newRow(qPrintable(n + ": a comment amended")) << tab << "Old words" << " twice" << "" << false;
            QTest::newRow(qPrintable(n + ": another discipline's comment stored meanwhile is kept"))
                << tab << "Old words" << " twice" << "haematology" << false;
            QTest::newRow(qPrintable(n + ": the comment changed elsewhere is refused"))
                << tab << "Old words" << " twice" << "same" << true;
            // No comment existed at the load, so there is no text to compare with. The row stored
            // meanwhile has to be noticed all the same.
            QTest::newRow(qPrintable(n + ": a comment stored elsewhere where none was is refused"))
                << tab << "" << "Film seen" << "added" << true;
            QTest::newRow(qPrintable(n + ": the comment deleted elsewhere is refused"))
                << tab << "Old words" << " twice" << "deleted" << true;
        }
    }
    void validationWritesCommentsOverTheCommentRead()
    {
        QFETCH(int, tab);
        QFETCH(QString, loaded);
        QFETCH(QString, typed);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        const bool bio = tab == qv::TabBiochemistry;
        const QString discipline = bio ? QStringLiteral("Biochemistry")
                                   : tab == qv::TabEndocrinology ? QStringLiteral("Endocrinology")
                                                                 : QStringLiteral("Immunology");
        // The first three letters of the discipline are the prefix of its tables: Endocrinology
        // gives EndResults, Immunology ImmResults.
        const QString results = bio ? QStringLiteral("BioResults") : discipline.left(3) + QStringLiteral("Results");
        qv::REALIMM.setAll(true);
        tst_chemtabs::chemTest(discipline.left(3) + QStringLiteral("TestDefinitions"), QStringLiteral("T1"), 1, 9,
                               bio ? QString() : QStringLiteral("Default"));
        addSample(100, QStringLiteral("Comment Patient"));
        // The demographics are valid from the start, so the validation concerns the results and
        // the comments.
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = 100"));
        fx::result(results, 100, "T1", "5");
        if (!loaded.isEmpty())
            db::insert(qvtest::conn(), QStringLiteral("Observations"),
                       {{"SampleID", 100}, {"Discipline", discipline}, {"Comment", loaded}});
        // The value is returned as it is and not as text, so that a comment that does not exist
        // can be told from an empty one when it is compared with "before".
        auto comment = [](const QString& d) {
            return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100 AND Discipline = ?"),
                              {d});
        };
        auto validated = [&] { return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1").arg(results)); };

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        QPlainTextEdit* box = bio ? f->txtBioComment : f->txtImmComment[tab == qv::TabEndocrinology ? 0 : 1];
        QCOMPARE(box->toPlainText(), loaded);
        if (!typed.isEmpty()) {
            box->setFocus();
            // Ctrl+End puts the caret behind the loaded text, so " twice" gives "Old words twice".
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
        }
        // Kept before the other workstation's change, to check after a refusal that the box still
        // holds the typing.
        const QString shown = box->toPlainText();
        // The change is made after the tab has read the comment. "haematology" touches a
        // discipline whose box was not typed in.
        if (elsewhere == QLatin1String("same"))
            db::exec(0, QStringLiteral("UPDATE Observations SET Comment = 'E1' WHERE SampleID = 100 AND Discipline = ?"),
                     {discipline});
        else if (elsewhere == QLatin1String("added"))
            db::insert(qvtest::conn(), QStringLiteral("Observations"),
                       {{"SampleID", 100}, {"Discipline", discipline}, {"Comment", "E1"}});
        else if (elsewhere == QLatin1String("deleted"))
            db::exec(0, QStringLiteral("DELETE FROM Observations WHERE SampleID = 100 AND Discipline = ?"), {discipline});
        else if (elsewhere == QLatin1String("haematology"))
            db::insert(qvtest::conn(), QStringLiteral("Observations"),
                       {{"SampleID", 100}, {"Discipline", "Haematology"}, {"Comment", "E1"}});
        // Taken after the change, so it is what the other workstation left, including no row at
        // all in the "deleted" case.
        const QVariant before = comment(discipline);
        // Biochemistry asks first to validate the demographics: Yes.
        const QString question = QStringLiteral("Do you wish to validate demographics ?");
        auto validate = [&] {
            qv::BoxHook::reset();
            QPushButton* b = bio ? static_cast<QPushButton*>(tst_chemtabs::bioTab(*f).bValidateBio)
                                 : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).bValidateImm;
            // The answer is queued only when the question will come; one left over would answer
            // the next box instead.
            if (bio && !f->demographicsValidated())
                qv::BoxHook::push(qv::vbYes);
            QTest::mouseClick(b, Qt::LeftButton);
            QStringList told = qv::BoxHook::texts();
            // The question about the demographics is not a refusal and is taken out of the texts
            // returned.
            told.removeAll(question);
            return told;
        };
        const QStringList told = validate();
        if (refused) {
            QCOMPARE(told.size(), 1);
            // Only the end of the sentence is compared. It names the comment that stood in the
            // way, in lower case.
            QVERIFY2(told.first().endsWith(
                         QStringLiteral(" of sample 100 was changed at another workstation after you opened it (%1 comment). "
                                        "Nothing was saved; your entries are still on the screen.")
                             .arg(discipline.toLower())),
                     qPrintable(told.first()));
            QCOMPARE(comment(discipline), before);
            // The refusal covers the results as well: none was validated although none of them had
            // changed.
            QCOMPARE(validated(), 0);
            QCOMPARE(f->shownSample(), 100);
            QCOMPARE(box->toPlainText(), shown);
            // The second press finds the comment of the other workstation as the one now read, so
            // it goes through and the typed text replaces it.
            QCOMPARE(validate(), QStringList());
        } else {
            QCOMPARE(told, QStringList());
        }
        QCOMPARE(validated(), 1);
        if (typed.isEmpty())
            QCOMPARE(comment(discipline), before);
        else
            QCOMPARE(comment(discipline).toString(), shown.trimmed());
        if (elsewhere == QLatin1String("haematology"))
            QCOMPARE(comment(QStringLiteral("Haematology")).toString(), QStringLiteral("E1"));
    }

    // Save Details stores the specimen condition and the comment in one
    // transaction: a comment changed at another workstation meanwhile refuses
    // the whole save in one sentence (nothing stored, the ticks and the typing
    // kept), and a second Save stores both knowingly.
    void saveDetailsStoresConditionAndCommentTogether_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("changedElsewhere");
        const std::pair<int, const char*> tabs[] = {{qv::TabBiochemistry, "biochemistry"},
                                                    {qv::TabEndocrinology, "endocrinology"},
                                                    {qv::TabImmunology, "immunology"}};
        for (const auto& [tab, name] : tabs) {
            const QString n = QLatin1String(name);
            QTest::newRow(qPrintable(n + ": a condition ticked and a comment typed are stored together")) << tab << false;
            QTest::newRow(qPrintable(n + ": the comment changed elsewhere refuses the condition too")) << tab << true;
        }
    }
    void saveDetailsStoresConditionAndCommentTogether()
    {
        QFETCH(int, tab);
        QFETCH(bool, changedElsewhere);
        const bool bio = tab == qv::TabBiochemistry;
        const QString discipline = bio ? QStringLiteral("Biochemistry")
                                   : tab == qv::TabEndocrinology ? QStringLiteral("Endocrinology")
                                                                 : QStringLiteral("Immunology");
        // Names the department for the program's own functions, which give the condition table and
        // its columns below.
        const qv::ChemTab dept = bio ? qv::ChemTab::Bio : tab == qv::TabEndocrinology ? qv::ChemTab::End : qv::ChemTab::Imm;
        const QString results = bio ? QStringLiteral("BioResults") : discipline.left(3) + QStringLiteral("Results");
        qv::REALIMM.setAll(true);
        tst_chemtabs::chemTest(discipline.left(3) + QStringLiteral("TestDefinitions"), QStringLiteral("T1"), 1, 9,
                               bio ? QString() : QStringLiteral("Default"));
        addSample(100, QStringLiteral("Comment Patient"));
        fx::result(results, 100, "T1", "5");
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 100}, {"Discipline", discipline}, {"Comment", "Old words"}});
        auto comment = [&] {
            return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100 AND Discipline = ?"),
                              {discipline})
                .toString();
        };
        const QString masks = qv::SpecimenConditionTable(dept);
        auto conditionStored = [&] {
            // A row with zeros does not count as a stored condition. The first column belongs to
            // the first box, the one ticked below.
            return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = 100 AND COALESCE(%2, 0) <> 0")
                                 .arg(masks, qv::SpecimenConditionColumns().first()));
        };

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        const int index = tab == qv::TabEndocrinology ? 0 : 1;
        QCheckBox* tick = bio ? tst_chemtabs::bioTab(*f).conditionBoxes[0] : tst_chemtabs::immTab(*f, index).conditionBoxes[0];
        QPushButton* save = bio ? tst_chemtabs::bioTab(*f).cmdSaveBio : tst_chemtabs::immTab(*f, index).cmdSaveImm;
        QPlainTextEdit* box = bio ? f->txtBioComment : f->txtImmComment[size_t(index)];
        // The tick adds its caption to the comment box, so the text kept in "shown" holds the old
        // words, the caption and the typing.
        QTest::mouseClick(tick, Qt::LeftButton);
        QVERIFY(tick->isChecked());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box, " Film seen");
        const QString shown = box->toPlainText();
        // The condition itself is changed nowhere else. It is the comment that gets in the way,
        // and the tick has to wait with it.
        if (changedElsewhere)
            db::exec(0, QStringLiteral("UPDATE Observations SET Comment = 'E1' WHERE SampleID = 100 AND Discipline = ?"),
                     {discipline});
        qv::BoxHook::reset();
        QTest::mouseClick(save, Qt::LeftButton);
        if (changedElsewhere) {
            QCOMPARE(qv::BoxHook::texts().size(), 1);
            QVERIFY2(qv::BoxHook::last().text.contains(QStringLiteral("changed at another workstation after you opened it")),
                     qPrintable(qv::BoxHook::last().text));
            QCOMPARE(comment(), QStringLiteral("E1"));
            // With two separate transactions the condition would already be in its table here,
            // while the comment was refused.
            QCOMPARE(conditionStored(), 0);
            QVERIFY(tick->isChecked());
            QCOMPARE(box->toPlainText(), shown);
            qv::BoxHook::reset();
            // The second press is made with the other comment known, so tick and text are both
            // written and no message comes up.
            QTest::mouseClick(save, Qt::LeftButton);
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(comment(), shown.trimmed());
        QCOMPARE(conditionStored(), 1);
    }

    // A result's comment edited from the grid is written over the comment the
    // tab showed: another result's comment changed meanwhile is kept; the
    // same comment changed, stored or cleared elsewhere, or the result
    // deleted there, is refused in one sentence naming the test, nothing
    // written, the tab showing the stored rows; the next edit of that comment
    // opens with what was typed and writes it knowingly.
    void resultCommentWrittenOverTheCommentRead_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("loaded");    // T1's comment at load ("" none)
        // The statement is run after the tab was loaded. Those on T2 must not disturb an edit of
        // T1.
        QTest::addColumn<QString>("elsewhere"); // SQL on T1 or T2 run by another workstation, %1 the table ("" none)
        QTest::addColumn<bool>("refused");
        const std::pair<int, const char*> tabs[] = {{qv::TabBiochemistry, "biochemistry"},
                                                    {qv::TabEndocrinology, "endocrinology"},
                                                    {qv::TabImmunology, "immunology"}};
        for (const auto& [tab, name] : tabs) {
            const QString n = QLatin1String(name);
            QTest::newRow(qPrintable(n + ": a comment written")) << tab << "" << "" << false;
            QTest::newRow(qPrintable(n + ": a comment amended")) << tab << "Old words" << "" << false;
            QTest::newRow(qPrintable(n + ": another result's comment changed meanwhile is kept"))
                << tab << "Old words" << "UPDATE %1 SET Comment = 'E1' WHERE Code = 'T2'" << false;
            QTest::newRow(qPrintable(n + ": the comment changed elsewhere is refused"))
                << tab << "Old words" << "UPDATE %1 SET Comment = 'E1' WHERE Code = 'T1'" << true;
            QTest::newRow(qPrintable(n + ": a comment stored elsewhere where none was is refused"))
                << tab << "" << "UPDATE %1 SET Comment = 'E1' WHERE Code = 'T1'" << true;
            QTest::newRow(qPrintable(n + ": the comment cleared elsewhere is refused"))
                << tab << "Old words" << "UPDATE %1 SET Comment = NULL WHERE Code = 'T1'" << true;
            // The last case leaves no row to write to, so the edit ends with the refusal and no
            // second try follows.
            QTest::newRow(qPrintable(n + ": the result deleted elsewhere is refused"))
                << tab << "Old words" << "DELETE FROM %1 WHERE Code = 'T1'" << true;
        }
    }
    void resultCommentWrittenOverTheCommentRead()
    {
        QFETCH(int, tab);
        QFETCH(QString, loaded);
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        const bool bio = tab == qv::TabBiochemistry;
        const QString prefix = bio ? QStringLiteral("Bio") : tab == qv::TabEndocrinology ? QStringLiteral("End")
                                                                                         : QStringLiteral("Imm");
        const QString results = prefix + QStringLiteral("Results");
        qv::REALIMM.setAll(true);
        // Two results in one table, so that the change to a neighbour can be told from a change to
        // the row being edited.
        for (const char* code : {"T1", "T2"}) {
            tst_chemtabs::chemTest(prefix + QStringLiteral("TestDefinitions"), QString::fromLatin1(code), 1, 9,
                                   bio ? QString() : QStringLiteral("Default"));
            fx::result(results, 100, code, "5");
        }
        addSample(100, QStringLiteral("Comment Patient"));
        // An empty QVariant stores NULL, the state of a result that has no comment yet.
        db::exec(0, QStringLiteral("UPDATE %1 SET Comment = ? WHERE Code = 'T1'").arg(results),
                 {loaded.isEmpty() ? QVariant() : QVariant(loaded)});
        db::exec(0, QStringLiteral("UPDATE %1 SET Comment = 'Other' WHERE Code = 'T2'").arg(results));
        auto comment = [&](const char* code) { return resultRow(results, 100, QString::fromLatin1(code))["Comment"]; };

        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        qv::FlexGrid* g = bio ? tst_chemtabs::bioTab(*f).gBio
                              : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).gImm;
        // The comment column of the tab: 9 on biochemistry, 7 on endocrinology, 8 on immunology.
        const int col = bio ? 9 : tab == qv::TabEndocrinology ? 7 : 8;
        const int row = tst_chemtabs::rowOf(g, QStringLiteral("T1s"));
        QVERIFY(row > 0);
        QCOMPARE(g->textMatrix(row, col), loaded);
        g->setFocus(); // the sample number left before the other workstation's change
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere.arg(results));
        // The row as the other workstation left it, or an empty Row when it was deleted.
        const db::Row before = resultRow(results, 100, QStringLiteral("T1"));
        QString opened;
        auto edit = [&](const QString& text) {
            qv::BoxHook::reset();
            // The editor opens inside clickCell. Its first text is kept in "opened" before it is
            // overwritten, which shows what the user was offered to edit.
            qv::BoxHook::pushAction([&opened, text](QDialog& d) {
                auto& c = static_cast<qv::frmComment&>(d);
                opened = c.txtComment->toPlainText();
                c.txtComment->setPlainText(text);
                c.cmdSave->click();
            });
            // The row is looked up at each edit, since a refusal loads the tab again.
            g->clickCell(tst_chemtabs::rowOf(g, QStringLiteral("T1s")), col);
        };
        edit(QStringLiteral("Typed note"));
        // The editor opens with the comment the tab showed, even when another one is stored by
        // now; that is the text the write is compared with.
        QCOMPARE(opened, loaded);
        if (refused) {
            // The first, empty text is the entry of the editor itself, which has no message; the
            // second is the refusal.
            QCOMPARE(qv::BoxHook::texts(),
                     (QStringList{QString(), QStringLiteral("The %1 entry of sample 100 was changed at another workstation after you "
                                                "opened it (T1s comment). Nothing was saved; your entries are still on "
                                                "the screen.")
                                     .arg(bio ? QStringLiteral("biochemistry") : prefix == QLatin1String("End")
                                                                                  ? QStringLiteral("endocrinology")
                                                                                  : QStringLiteral("immunology"))}));
            const db::Row after = resultRow(results, 100, QStringLiteral("T1"));
            // A deleted row must not come back because of the comment written to it.
            QCOMPARE(after.values().isEmpty(), before.values().isEmpty());
            if (before.values().isEmpty())
                return; // nothing left to comment on
            QCOMPARE(after["Comment"].value(), before["Comment"].value());
            const int shownRow = tst_chemtabs::rowOf(g, QStringLiteral("T1s"));
            // After the refusal the grid shows the stored comment, no longer the one read at the
            // load.
            QCOMPARE(g->textMatrix(shownRow, col), before["Comment"].trimmed());
            edit(QStringLiteral("Typed note again"));
            // The text typed before the refusal is offered again, so the user need not type it
            // twice. This time it is written, as the stored comment has been shown.
            QCOMPARE(opened, QStringLiteral("Typed note"));
            QCOMPARE(comment("T1").toString(), QStringLiteral("Typed note again"));
        } else {
            QCOMPARE(comment("T1").toString(), QStringLiteral("Typed note"));
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{QString()}); // the editor alone
        // T2 keeps whatever it last got: "E1" where the other workstation changed it, "Other"
        // everywhere else.
        QCOMPARE(comment("T2").toString(), elsewhere.contains(QLatin1String("'T2'")) ? QStringLiteral("E1")
                                                                                      : QStringLiteral("Other"));
    }

    // A validation with no box changed leaves a specimen condition stored at
    // another workstation after the tab was read.
    void validationKeepsAConditionStoredElsewhere()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Mask Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        // The row is inserted after the tab was read with no condition, so the tab's boxes are all
        // empty while l is stored as 1.
        db::insert(qvtest::conn(), QStringLiteral("Masks"), {{"SampleID", 100}, {"h", 0}, {"s", 0}, {"l", 1}, {"o", 0}, {"g", 0}, {"J", 0}});
        // Yes to validating the demographics.
        qv::BoxHook::push(qv::vbYes);
        QTest::mouseClick(tst_chemtabs::bioTab(*f).bValidateBio, Qt::LeftButton);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), 1);
        // Writing the boxes as shown would have cleared l or deleted the row; with no box changed
        // the validation leaves it alone.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT l FROM Masks WHERE SampleID = 100")).toInt(), 1);
    }

    // A result deleted for amending comes back with its units as stored (the
    // code "UL", shown as "U/L"), so the amend question's Yes adds it again
    // with them.
    void amendAddsTheStoredUnitsBack_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sampleType");
        QTest::newRow("biochemistry") << int(qv::TabBiochemistry) << "Bio" << "S";
        QTest::newRow("immunology") << int(qv::TabImmunology) << "Imm" << "S";
        QTest::newRow("blood gas") << int(qv::TabBloodGas) << "Bga" << "A";
    }
    void amendAddsTheStoredUnitsBack()
    {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, sampleType);
        // The list of units gives code UL the text U/L. Rows hold the code and the screen shows
        // the text, so the two differ and a mix-up becomes visible.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "UN"}, {"Code", "UL"}, {"Text", "U/L"}, {"ListOrder", 1}, {"InUse", 1}});
        tst_chemtabs::chemTest(table + QStringLiteral("TestDefinitions"), QStringLiteral("ALT"), 5, 40,
                               table == QLatin1String("Imm") ? QStringLiteral("Default") : QString(), sampleType);
        // The fixture stores "mmol/L" in definitions and results; here and below both are changed
        // to the code.
        db::exec(0, QStringLiteral("UPDATE %1TestDefinitions SET Units = 'UL'").arg(table));
        addSample(100, QStringLiteral("Units Patient"));
        fx::result(table + QStringLiteral("Results"), 100, "ALT", "33", sampleType);
        db::exec(0, QStringLiteral("UPDATE %1Results SET Units = 'UL'").arg(table));
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        auto* t = dynamic_cast<qv::ChemistryTab*>(f->departmentTab(tab));
        auto* grid = t->page()->findChildren<qv::FlexGrid*>(QRegularExpression(QStringLiteral("^g(Bio|Imm_\\d|Bga)$"))).value(0);
        const int row = tst_chemtabs::rowOf(grid, QStringLiteral("ALTs"));
        QCOMPARE(grid->textMatrix(row, 2), QStringLiteral("U/L"));
        qv::BoxHook::push(qv::vbYes);
        grid->clickCell(row, 1);
        // The click has taken the row out of the table. Until it is added again, its units exist
        // in the add row alone.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM %1Results").arg(table)), 0);

        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        loadSample(*f, 101);
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("ALTs was deleted for amending and not added again!\nSave?"));
        // One text means that the units were accepted. "U/L" taken from the box as a code would
        // have raised a second message.
        QCOMPARE(qv::BoxHook::texts().size(), 1); // no "Units is incorrect!"
        const db::Row back = resultRow(table + QStringLiteral("Results"), 100, QStringLiteral("ALT"));
        QCOMPARE(back["Result"].toString(), QStringLiteral("33"));
        // The code is stored again, not the text that was on show.
        QCOMPARE(back["Units"].toString(), QStringLiteral("UL"));
    }

    // A chart number naming a control material shows the run against the
    // material's limits instead of the patient's ranges; the Roche haemolysis
    // index ticks one condition box.
    void controlRun()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("91"), 0, 1000);
        // The option is written straight into the table. The index of test 91 is read as a
        // haemolysis index with it.
        db::exec(0, QStringLiteral("INSERT INTO Options (Description, Contents) VALUES ('BioAn1', 'ROCHE')"));
        // The limits are the mean plus and minus two standard deviations: 140 - 4 = 136 and 140 +
        // 4 = 144.
        db::insert(qvtest::conn(), QStringLiteral("Controls"),
                   {{"ControlName", "QC LEVEL 1"}, {"Parameter", "NA"}, {"mean", 140.0}, {"1sd", 2.0}});
        // Reads the control names into the global list, which has to happen after the row above is
        // stored and before the sample is loaded.
        qv::GetControlNames();
        // The chart number is in lower case and the control's name in upper case: they match all
        // the same.
        addSample(500, QStringLiteral("Control Run"), QStringLiteral("M"), QStringLiteral("qc level 1"));
        fx::result(QStringLiteral("BioResults"), 500, "NA", "150");
        fx::result(QStringLiteral("BioResults"), 500, "91", "95");

        auto f = openScreen();
        loadSample(*f, 500);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // On a control run the first column shows the long name, so the row is not found under
        // "NAs".
        const int na = tst_chemtabs::rowOf(t.gBio, QStringLiteral("NA long"));
        QVERIFY(na > 0);
        // The value stands as stored, "150"; on a patient's row the definition's decimal place
        // would make it "150.0".
        QCOMPARE(t.gBio->textMatrix(na, 1), QStringLiteral("150"));
        // 150 is above 144. The flag stands in the column that holds the units on a patient's row,
        // and the row stays without colour.
        QCOMPARE(t.gBio->textMatrix(na, 2), QStringLiteral("CH"));
        QCOMPARE(t.gBio->textMatrix(na, 3), QStringLiteral("136  -  144"));
        QVERIFY(!t.gBio->cellBackColor(na, 0).isValid());
        QVERIFY(t.conditionBoxes[0]->isChecked());  // haemolysed: above 80
        QVERIFY(!t.conditionBoxes[4]->isChecked()); // not grossly
        // No comparison with an earlier sample is made for a control.
        QCOMPARE(t.ldelta->text(), QString());

        // The material's limits are read once, however many tests the run holds.
        auto statementsOfALoad = [&] {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            t.load();
            db::countStatements(false);
            return db::statementCount().statements - before;
        };
        // Taken with two tests in the run, NA and 91. The load after it has four.
        const qint64 twoTests = statementsOfALoad();
        // Each new test gets a definition, limits and a result, so its row has to go through the
        // same lookup as NA.
        for (const char* code : {"K", "CL"}) {
            tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QLatin1String(code), 1, 200);
            db::insert(qvtest::conn(), QStringLiteral("Controls"),
                       {{"ControlName", "QC LEVEL 1"}, {"Parameter", code}, {"mean", 100.0}, {"1sd", 1.0}});
            fx::result(QStringLiteral("BioResults"), 500, code, "100");
        }
        const qint64 fourTests = statementsOfALoad();
        // 100 plus and minus twice 1.0. It shows that the limits of a test added later were read,
        // not left out to save a statement.
        QCOMPARE(t.gBio->textMatrix(tst_chemtabs::rowOf(t.gBio, QStringLiteral("K long")), 3), QStringLiteral("98  -  102"));
        QCOMPARE(fourTests, twoTests);
        // The list of control names is global and is put back to one empty name, so that later
        // tests do not take a chart number for a control.
        qv::ControlNames = QStringList{QString()};
    }

    // The bad-sample test is stored valid and printed, may clear the requests,
    // and its comment joins the biochemistry comment.
    void badSample()
    {
        // The option names the code that stands for a bad sample. It is set before the screen
        // opens.
        qv::BIOBAD.setAll(QStringLiteral("BAD"));
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("BAD"), 0, 0);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Bad Patient"));
        // An outstanding request for another test gives the first question something to delete.
        db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", 100}, {"Code", "NA"}, {"SampleType", "S"}});
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        typeTest(t.cAdd, t.tnewvalue, QStringLiteral("BADs"));
        // The result of this test is a text, not a number.
        QTest::keyClicks(t.tnewvalue, QStringLiteral("Clotted"));
        // Two boxes follow each other: Yes to deleting the requests, then the comment typed into
        // the input box.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(QStringLiteral("Sample clotted"));
        QTest::mouseClick(t.bAddBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Do you wish all outstanding requests Deleted!", "Enter Bad Comment"}));
        const db::Row bad = resultRow(QStringLiteral("BioResults"), 100, QStringLiteral("BAD"));
        // An ordinary result typed in starts with Valid 0; this one is stored valid and printed,
        // with the user's code, without pressing Validate.
        QCOMPARE(bad["Valid"].toInt(), 1);
        QCOMPARE(bad["Printed"].toInt(), 1);
        QCOMPARE(bad["Operator"].toString(), QStringLiteral("TE"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests")), 0);
        QCOMPARE(f->txtBioComment->toPlainText(), QStringLiteral("Sample clotted"));
        // The comment is already in the table although Save was not pressed.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE Discipline = 'Biochemistry'")).toString(),
                 QStringLiteral("Sample clotted"));
    }

    // The fasting label reloads the tab with the fasting ranges and reaches
    // the sample's row at the next save, as clicked, whatever its caption
    // says by then.
    void fastingLabel()
    {
        qv::BIOCODEFORGLUCOSE.setAll(QStringLiteral("GLU"));
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("GLU"), 3.5, 7.8);
        // The fasting limits stand in a table of their own, by test code. The text is what the
        // range column shows and the two numbers are what the value is judged by.
        db::insert(qvtest::conn(), QStringLiteral("fastings"),
                   {{"TestName", "GLU"}, {"FastingLow", 3.5}, {"FastingHigh", 6.0}, {"FastingText", "3.5 - 6.0 (fasting)"}});
        addSample(100, QStringLiteral("Fasting Patient"));
        // 7.0 is chosen to lie between the two high limits: normal under 7.8, too high for a
        // fasting sample over 6.0.
        fx::result(QStringLiteral("BioResults"), 100, "GLU", "7.0");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        const int glu = tst_chemtabs::rowOf(t.gBio, QStringLiteral("GLUs"));
        QCOMPARE(t.lRandom->text(), QStringLiteral("Random Sample"));
        QCOMPARE(t.gBio->textMatrix(glu, 4), QString());

        QTest::mouseClick(t.lRandom, Qt::LeftButton);
        QCOMPARE(t.lRandom->text(), QStringLiteral("Fasting Sample"));
        // The row is searched for again, as the click has loaded the grid anew.
        QCOMPARE(t.gBio->textMatrix(tst_chemtabs::rowOf(t.gBio, QStringLiteral("GLUs")), 3), QStringLiteral("3.5 - 6.0 (fasting)"));
        QCOMPARE(t.gBio->textMatrix(tst_chemtabs::rowOf(t.gBio, QStringLiteral("GLUs")), 4), QStringLiteral("H"));
        QVERIFY(t.cmdSaveBio->isEnabled());
        // The caption is set back by hand without a click. Save must still store the sample as
        // fasting, from the state it keeps and not from the label's text.
        t.lRandom->setText(QStringLiteral("Random Sample"));
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Fasting FROM Demographics WHERE SampleID = 100")).toInt(), 1);
        QVERIFY(f->fasting());

        // Another number in between makes the tab read the mark from the sample's row.
        loadSample(*f, 101);
        loadSample(*f, 100);
        QCOMPARE(t.lRandom->text(), QStringLiteral("Fasting Sample"));
    }

    // An empty fasting high limit is no limit: a high glucose of a fasting
    // sample is not flagged "H" against it.
    void fastingWithoutHighLimit()
    {
        qv::BIOCODEFORGLUCOSE.setAll(QStringLiteral("GLU"));
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("GLU"), 3.5, 7.8);
        // The high limit is NULL. Read as 0 it would make every positive value too high.
        db::insert(qvtest::conn(), QStringLiteral("fastings"),
                   {{"TestName", "GLU"}, {"FastingLow", 3.5}, {"FastingHigh", db::nullDouble()}, {"FastingText", "( 3.5 -  )"}});
        addSample(100, QStringLiteral("Fasting Patient"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Fasting = 1 WHERE SampleID = 100"));
        // 12 is also above the ordinary high limit of 7.8 and its flag limit 8.8, so an empty flag
        // shows that the fasting limits replace the ordinary ones and are not added to them.
        fx::result(QStringLiteral("BioResults"), 100, "GLU", "12");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        QCOMPARE(t.lRandom->text(), QStringLiteral("Fasting Sample"));
        const int glu = tst_chemtabs::rowOf(t.gBio, QStringLiteral("GLUs"));
        QCOMPARE(t.gBio->textMatrix(glu, 3), QStringLiteral("( 3.5 -  )"));
        QCOMPARE(t.gBio->textMatrix(glu, 4), QString());
    }

    // The automatic comment rules run at the load: a raised potassium brings
    // its comment into the tab's comment box. A tab first shown after the
    // comments were read shows it too and holds it as read: nothing asked,
    // and a Save of typing after it not refused as changed at another
    // workstation.
    void autoCommentAtLoad_data()
    {
        QTest::addColumn<bool>("shownAtLoad");
        QTest::addColumn<QString>("typed"); // into the comment once shown
        QTest::newRow("the tab shown when the sample loads") << true << "";
        QTest::newRow("the tab shown later: the comment shown, nothing asked") << false << "";
        QTest::newRow("the tab shown later, then typed: saved, not refused") << false << " Lipaemic";
    }
    void autoCommentAtLoad()
    {
        QFETCH(bool, shownAtLoad);
        QFETCH(QString, typed);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        qv::AutoCommentRule rule;
        // The rule goes by the short name "Ks", not by the code, and fires above 6.5; the result
        // below is 7.0.
        rule.discipline = QStringLiteral("Biochemistry");
        rule.parameter = QStringLiteral("Ks");
        rule.criteria = QStringLiteral("Greater than");
        rule.value0 = QStringLiteral("6.5");
        rule.comment = QStringLiteral("Potassium raised: repeat");
        rule.dateStart = QDateTime(qv::Clock::now().date().addDays(-1), QTime(0, 0));
        // The end date is midnight at the start of today, and the rule is still expected to take a
        // result run later today.
        rule.dateEnd = QDateTime(qv::Clock::now().date(), QTime(0, 0));
        qv::AddAutoCommentRule(rule);
        addSample(100, QStringLiteral("Potassium Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "K", "7.0");
        // The fixture's run time lies in March 2024, before the rule's start date, so the run is
        // moved to now.
        db::exec(0, QStringLiteral("UPDATE BioResults SET RunTime = ? WHERE SampleID = 100"), {qv::Clock::now()});
        auto f = openScreen();
        // In the second and third run the sample is loaded while the demographics are on show, and
        // biochemistry is opened afterwards.
        f->ssTabAll->setCurrentIndex(shownAtLoad ? qv::TabBiochemistry : int(qv::TabDemographics));
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        QCOMPARE(f->txtBioComment->toPlainText().trimmed(), QStringLiteral("Potassium raised: repeat"));
        // The text came from a rule and not from the user, so the tab must not count it as a
        // change.
        QVERIFY(!tst_chemtabs::bioTab(*f).isDirty());
        qv::BoxHook::reset();
        if (!typed.isEmpty()) {
            f->txtBioComment->setFocus();
            QTest::keyClick(f->txtBioComment, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(f->txtBioComment, typed);
            // Typing after the automatic text is the user's own change and is what makes Save
            // available.
            QVERIFY(tst_chemtabs::bioTab(*f).isDirty());
            QTest::mouseClick(tst_chemtabs::bioTab(*f).cmdSaveBio, Qt::LeftButton);
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            // The stored comment may hold Windows line ends, while the text box gives single line
            // feeds, so these are made alike before comparing.
            QCOMPARE(db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = 100 AND Discipline = 'Biochemistry'")
                         .toString()
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         .trimmed(),
                     f->txtBioComment->toPlainText().trimmed());
        }
        QVERIFY(!tst_chemtabs::bioTab(*f).isDirty());
    }

    // F2 expands the comment code before the caret; too little text changes nothing.
    void commentCode()
    {
        // List BI holds the comment codes of biochemistry: "hb" stands for the whole text.
        db::insert(qvtest::conn(), QStringLiteral("Lists"),
                   {{"ListType", "BI"}, {"Code", "hb"}, {"Text", "Haemolysed sample"}, {"ListOrder", 1}, {"InUse", 1}});
        addSample(100, QStringLiteral("Comment Patient"));
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        f->txtBioComment->setFocus();
        // F2 on an empty box: there is no code before the caret, so nothing is put in and Save
        // stays disabled.
        QTest::keyClick(f->txtBioComment, Qt::Key_F2);
        QVERIFY(!t.cmdSaveBio->isEnabled());
        QTest::keyClicks(f->txtBioComment, QStringLiteral("See hb"));
        QTest::keyClick(f->txtBioComment, Qt::Key_F2);
        // Only the code before the caret is replaced; "See" in front of it stays.
        QCOMPARE(f->txtBioComment->toPlainText(), QStringLiteral("See Haemolysed sample"));
        QVERIFY(t.cmdSaveBio->isEnabled());
        // The apostrophe is refused in comments.
        QTest::keyClicks(f->txtBioComment, QStringLiteral("'"));
        QCOMPARE(f->txtBioComment->toPlainText(), QStringLiteral("See Haemolysed sample"));
    }

    // The split views narrow the arrows and are kept for the next opening.
    void splitViews()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        // K belongs to split 1. NA keeps no split, so it is seen under "Viewing All" alone.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET SplitList = 1 WHERE Code = 'K'"));
        addSample(10, QStringLiteral("Split One"));
        addSample(20, QStringLiteral("Split Two"));
        addSample(30, QStringLiteral("Split Three"));
        fx::result(QStringLiteral("BioResults"), 10, "K", "4");
        fx::result(QStringLiteral("BioResults"), 20, "NA", "140");
        {
            auto f = openScreen();
            loadSample(*f, 30);
            f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
            qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
            QCOMPARE(t.lblViewSplit->text(), QStringLiteral("Viewing All"));
            // Arrow 0 goes back. Without a split the nearest lower sample with results is 20,
            // whichever test it has.
            f->iRelevant[0]->click();
            QCOMPARE(f->shownSample(), 20);
            QTest::mouseClick(t.lblViewSplit, Qt::LeftButton);
            QCOMPARE(t.lblViewSplit->text(), QStringLiteral("Viewing Primary Split"));
            f->iRelevant[0]->click();
            // Sample 20 was passed through before, but in the primary split only sample 10, which
            // has K, can be reached.
            QCOMPARE(f->shownSample(), 10);
            QTest::mouseClick(t.lblViewSplit, Qt::LeftButton);
            QCOMPARE(t.lblViewSplit->text(), QStringLiteral("Viewing Secondary Split"));
            // No definition carries the secondary split, so there are no codes to look for.
            QCOMPARE(t.navigationSplitCodes(), QStringList());
            QTest::mouseClick(t.lblViewSplit, Qt::LeftButton);
            // The second of two clicks: the view goes from secondary to all and on to primary,
            // which is the one to be kept.
            QTest::mouseClick(t.lblViewSplit, Qt::LeftButton);
            // The screen is closed by its own button, and the block then destroys it, before the
            // setting is read and a new screen opened.
            f->bCancel->click();
        }
        QCOMPARE(qv::GetSetting(QStringLiteral("StartUp"), QStringLiteral("Split")), QStringLiteral("Pri"));
        auto f = openScreen();
        QCOMPARE(tst_chemtabs::bioTab(*f).lblViewSplit->text(), QStringLiteral("Viewing Primary Split"));
    }

    // The biochemistry details close while a result is valid. Typed before
    // another workstation validated the sample: Save Details is refused in
    // the lock's sentence with nothing stored, the tab is read again closed
    // with the typing on show, a second Save is refused too and leaving only
    // offers to give the typing up; the un-validation (its password) then
    // stores the typing.
    void biochemistryDetailsOverASampleValidatedMeanwhile_data()
    {
        QTest::addColumn<QString>("typed");   // "comment" or "condition" (Lipaemic, which the comment takes too)
        QTest::addColumn<QString>("validated"); // the rows validated elsewhere
        // The second text is added to the end of the UPDATE: empty, it validates both results;
        // with a condition, just one of them.
        QTest::newRow("a comment over every result validated: refused twice, saved once un-validated")
            << "comment" << "";
        QTest::newRow("a condition over every result validated: refused twice, saved once un-validated")
            << "condition" << "";
        QTest::newRow("a comment over one result validated: refused twice") << "comment" << " WHERE Code = 'NA'";
    }
    void biochemistryDetailsOverASampleValidatedMeanwhile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, validated);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("K"), 3.5, 5.3);
        addSample(100, QStringLiteral("Lock Patient"));
        // The demographics are valid already, so the question about them does not mix with the
        // texts compared below.
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = 100"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        fx::result(QStringLiteral("BioResults"), 100, "K", "4.1");
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // The starting point: with no result valid the details are open.
        QVERIFY(!t.detailsRecord()->locked());
        if (typed == QLatin1String("comment")) {
            f->txtBioComment->setFocus();
            QTest::keyClicks(f->txtBioComment, QStringLiteral("Film seen"));
        } else {
            QTest::mouseClick(t.conditionBoxes[2], Qt::LeftButton);
        }
        QVERIFY(t.cmdSaveBio->isEnabled());
        // Ticking the condition puts its caption into the comment too, so in both runs there is a
        // comment that must not be lost.
        const QString shown = f->txtBioComment->toPlainText();
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // The tab still shows the results as open. It learns of the validation when Save is
        // pressed.
        db::exec(other, QStringLiteral("UPDATE BioResults SET Valid = 1, Operator = 'XY'") + validated);

        const QString sentence = QStringLiteral("Sample 100 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        // Comment and condition go into two tables; a refusal has to leave both empty.
        auto nothingStored = [] {
            return fx::count(QStringLiteral("SELECT COUNT(*) FROM Observations")) == 0
                   && fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks")) == 0;
        };
        qv::BoxHook::reset();
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(nothingStored());
        // Read again closed, the typing on show.
        QCOMPARE(f->txtBioComment->toPlainText(), shown);
        QCOMPARE(t.conditionBoxes[2]->isChecked(), typed == QLatin1String("condition"));
        QVERIFY(!t.Frame2->isEnabled());
        QVERIFY(!t.lRandom->isEnabled());
        QVERIFY(f->txtBioComment->isReadOnly());
        QVERIFY(!t.cmdSaveBio->isEnabled());
        // The details are locked and changed at the same time: closed to editing, with typing that
        // is not stored anywhere.
        QVERIFY(t.detailsRecord()->locked());
        QVERIFY(t.detailsChanged());

        qv::BoxHook::reset();
        // The button is disabled by now, so the handler is called directly. It must refuse by
        // itself and give false, not rely on the button.
        QVERIFY(!t.cmdSaveBio_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QVERIFY(nothingStored());
        // With the lock in place the question on leaving no longer offers to save.
        QCOMPARE(f->leaveGuard().question(),
                 QStringLiteral("Biochemistry Details were validated at another workstation, so your entries cannot be "
                                "saved. Leave without saving them?"));
        // The run with one valid result ends here; the withdrawal is tried with both results
        // valid.
        if (!validated.isEmpty())
            return;

        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("secret"));
        QTest::mouseClick(t.bValidateBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Unvalidate ! Enter Password")});
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE Valid = 1")), 0);
        // No Save was pressed after the refusals: the withdrawal itself stored the typing that had
        // been waiting.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100 AND Discipline = "
                                              "'Biochemistry'"))
                     .toString(),
                 shown.trimmed());
        if (typed == QLatin1String("condition"))
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT l FROM Masks WHERE SampleID = 100")).toInt(), 1);
        QVERIFY(!t.detailsChanged());
    }

    // The immunology comment closes once every immunology result is valid:
    // a comment typed before another workstation validated the last of them
    // is refused in the lock's sentence with nothing stored (the condition
    // typed with it neither), read again closed with the typing on show, a
    // second Save is refused and leaving only offers to give it up; the
    // un-validation stores it. Validated in part, the comment stays open and
    // is saved.
    void immunologyCommentOverResultsValidatedMeanwhile_data()
    {
        QTest::addColumn<QString>("validated"); // the rows validated elsewhere
        QTest::addColumn<bool>("refused");
        // IGG and IGA are the two results of the sample, so an empty condition makes them both
        // valid and the other row leaves IGA open.
        QTest::newRow("every result validated: refused twice, saved once un-validated") << "" << true;
        QTest::newRow("one result validated: saved") << " WHERE Code = 'IGG'" << false;
    }
    void immunologyCommentOverResultsValidatedMeanwhile()
    {
        QFETCH(QString, validated);
        QFETCH(bool, refused);
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGG"), 10, 20, QStringLiteral("Default"));
        tst_chemtabs::chemTest(QStringLiteral("ImmTestDefinitions"), QStringLiteral("IGA"), 1, 2, QStringLiteral("Default"));
        addSample(210, QStringLiteral("Imm Patient"));
        fx::result(QStringLiteral("ImmResults"), 210, "IGG", "12");
        fx::result(QStringLiteral("ImmResults"), 210, "IGA", "1.5");
        auto f = openScreen();
        loadSample(*f, 210);
        f->ssTabAll->setCurrentIndex(qv::TabImmunology);
        qv::EditAllImm& t = tst_chemtabs::immTab(*f, 1);
        // Open at first, as neither result is valid.
        QVERIFY(!t.detailsRecord()->locked());
        QPlainTextEdit* comment = f->txtImmComment[1];
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("Film seen"));
        // The tick is a second piece of work beside the comment, and adds its caption to it. Both
        // have to share the comment's fate.
        QTest::mouseClick(t.conditionBoxes[2], Qt::LeftButton);
        QVERIFY(t.cmdSaveImm->isEnabled());
        const QString shown = comment->toPlainText();
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE ImmResults SET Valid = 1, Operator = 'XY'") + validated);
        auto storedComment = [] {
            return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 210 AND Discipline = "
                                                "'Immunology'"))
                .toString();
        };

        qv::BoxHook::reset();
        QTest::mouseClick(t.cmdSaveImm, Qt::LeftButton);
        // With IGA still open the comment is not closed, and Save stores comment and condition as
        // usual.
        if (!refused) {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(storedComment(), shown.trimmed());
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmMasks WHERE SampleID = 210 AND l = 1")), 1);
            return;
        }
        const QString sentence = QStringLiteral("Sample 210 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QCOMPARE(storedComment(), QString());
        // The condition was not stored either, although it is the comment that the validation
        // closed.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmMasks")), 0);
        QCOMPARE(comment->toPlainText(), shown);
        QVERIFY(comment->isReadOnly());
        QVERIFY(!t.cmdSaveImm->isEnabled());
        QVERIFY(t.detailsRecord()->locked());

        qv::BoxHook::reset();
        // Called directly because the button is disabled; false tells the caller that nothing was
        // stored.
        QVERIFY(!t.cmdSaveImm_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QCOMPARE(storedComment(), QString());
        // The refused saves did not touch the result rows: both still carry the other
        // workstation's operator.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults WHERE Operator = 'XY'")), 2);
        QCOMPARE(f->leaveGuard().question(),
                 QStringLiteral("Immunology Details were validated at another workstation, so your entries cannot be "
                                "saved. Leave without saving them?"));

        qv::BoxHook::reset();
        // The password of the user logged on is enough to withdraw a validation made by someone
        // else.
        qv::BoxHook::push(QStringLiteral("secret"));
        QTest::mouseClick(t.bValidateImm, Qt::LeftButton);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults WHERE Valid = 1")), 0);
        QCOMPARE(storedComment(), shown.trimmed());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmMasks WHERE SampleID = 210 AND l = 1")), 1);
        // Comment and condition were both stored with the withdrawal, so there is nothing left to
        // ask about on leaving.
        QVERIFY(!f->leaveGuard().changed());
    }

    // A comment closed by a validation taken at another workstation is never
    // written by another road that stores the comments: a save of another tab
    // (which stores every changed comment with its own rows) is refused with
    // nothing of it stored; the patient's details are stored without it, the
    // comment staying typed and asked about; the comment's own save is refused.
    void aClosedCommentIsWrittenByNoOtherRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("the endocrinology tab's Save") << "endocrinology";
        QTest::newRow("the patient details' Save") << "demographics";
        QTest::newRow("the comments' own Save") << "comments";
    }
    void aClosedCommentIsWrittenByNoOtherRoad()
    {
        QFETCH(QString, road);
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        tst_chemtabs::chemTest(QStringLiteral("EndTestDefinitions"), QStringLiteral("TSH"), 0.5, 5, QStringLiteral("Default"));
        addSample(110, QStringLiteral("Lock Patient"));
        fx::result(QStringLiteral("BioResults"), 110, "NA", "140");
        fx::result(QStringLiteral("EndResults"), 110, "TSH", "2.1");
        auto f = openScreen();
        loadSample(*f, 110);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        f->txtBioComment->setFocus();
        // The comment is typed on biochemistry and left unsaved, then the screen goes to another
        // tab. From there on, three different saves could carry it along.
        QTest::keyClicks(f->txtBioComment, QStringLiteral("Film seen"));
        f->ssTabAll->setCurrentIndex(qv::TabEndocrinology);
        qv::EditAllImm& end = tst_chemtabs::immTab(*f, 0);
        // Gives the endocrinology tab something of its own to store, so that its refusal can be
        // seen in EndMasks.
        QTest::mouseClick(end.conditionBoxes[2], Qt::LeftButton);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // Validating the biochemistry results closes the biochemistry comment, not the
        // endocrinology tab.
        db::exec(other, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        auto bioComment = [] {
            return fx::count(QStringLiteral("SELECT COUNT(*) FROM Observations WHERE SampleID = 110 AND Discipline = "
                                            "'Biochemistry'"));
        };
        const QString sentence = QStringLiteral("Sample 110 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        qv::BoxHook::reset();
        if (road == QLatin1String("endocrinology")) {
            // The tab's own tick is refused together with the foreign comment: the save is one
            // transaction.
            QVERIFY(!end.cmdSaveImm_Click());
            QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndMasks")), 0);
        } else if (road == QLatin1String("demographics")) {
            // A changed name gives this save work to do. It goes through without a message and
            // leaves the closed comment out.
            f->txtName->setText(QStringLiteral("Lock Patient Again"));
            QVERIFY(f->SaveDemographics());
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            // The case of a stored name is left open, so both sides are compared in capitals.
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT PatName FROM Demographics WHERE SampleID = 110")).toString().toUpper(),
                     QStringLiteral("LOCK PATIENT AGAIN"));
        } else {
            QVERIFY(!f->SaveComments());
            QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        }
        QCOMPARE(bioComment(), 0);
        QCOMPARE(f->txtBioComment->toPlainText(), QStringLiteral("Film seen"));
        // The comment must still be listed as an edit not stored; otherwise the screen could be
        // left without a question about it.
        QVERIFY(f->commentEdits().size() >= 1);
        QCOMPARE(f->commentEdits().first().discipline, QStringLiteral("Biochemistry"));
    }

    // The biochemistry Save stores the comments in the transaction of the
    // tab's rows: a comment changed at another workstation meanwhile refuses
    // the whole save, and the specimen condition typed with it is not stored
    // either; a second Save stores both knowingly.
    void biochemistrySaveStoresItsCommentWithTheTab()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(120, QStringLiteral("Comment Patient"));
        fx::result(QStringLiteral("BioResults"), 120, "NA", "140");
        auto f = openScreen();
        loadSample(*f, 120);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        f->txtBioComment->setFocus();
        QTest::keyClicks(f->txtBioComment, QStringLiteral("Typed here"));
        // Box 3 is the one stored in column o.
        QTest::mouseClick(t.conditionBoxes[3], Qt::LeftButton); // Old Sample, which the comment takes too
        const QString shown = f->txtBioComment->toPlainText();
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // No comment existed when the tab was loaded, so this is an insert by the other
        // workstation, not an update.
        db::insert(other, QStringLiteral("Observations"),
                   {{"SampleID", 120}, {"Discipline", "Biochemistry"}, {"Comment", "Stored elsewhere"}});
        qv::BoxHook::reset();
        QVERIFY(!t.cmdSaveBio_Click());
        QVERIFY2(qv::BoxHook::last().text.contains(QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::last().text));
        // The condition was not changed elsewhere, yet it must not be stored alone: it belongs to
        // the same transaction as the refused comment.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks")), 0);
        QCOMPARE(f->txtBioComment->toPlainText(), shown);
        qv::BoxHook::reset();
        // The first refusal has told the user of the stored comment, so this press replaces it.
        QVERIFY(t.cmdSaveBio_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Masks WHERE SampleID = 120 AND o = 1")), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 120")).toString(),
                 shown.trimmed());
        QVERIFY(!f->leaveGuard().changed());
    }

    // Each validation road of a chemistry tab validates the results only while
    // they hold the values shown: a value changed at another workstation
    // meanwhile is refused in one sentence naming the test, nothing
    // validated, the stored value kept and then shown, so a second Validate
    // takes it knowingly; a comment changed meanwhile is no refusal and stays.
    // A result validated there meanwhile is refused in the lock's sentence,
    // nothing written; read again valid, the second Validate takes the
    // others and leaves it with who validated it.
    void validationTakesTheValuesShown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("elsewhere"); // SQL on the results table (%1) by another workstation
        QTest::addColumn<QString>("refused");   // "" validated, "value" or "lock"
        const std::pair<int, const char*> tabs[] = {{qv::TabBiochemistry, "biochemistry"},
                                                    {qv::TabEndocrinology, "endocrinology"},
                                                    {qv::TabImmunology, "immunology"},
                                                    {qv::TabBloodGas, "blood gas"}};
        for (const auto& [tab, name] : tabs) {
            const QString n = QLatin1String(name);
            // T1 is changed from 5 to 7 in the database while the tab shows 5. Validating would
            // put the user's name to a value not seen.
            QTest::newRow(qPrintable(n + ": a value changed meanwhile is refused"))
                << tab << "UPDATE %1 SET Result = '7' WHERE Code = 'T1'" << "value";
            QTest::newRow(qPrintable(n + ": a comment changed meanwhile stays"))
                << tab << "UPDATE %1 SET Comment = 'E1' WHERE Code = 'T1'" << "";
            QTest::newRow(qPrintable(n + ": a result validated meanwhile is refused as a lock"))
                << tab << "UPDATE %1 SET Valid = 1, Operator = 'XY' WHERE Code = 'T1'" << "lock";
        }
    }
    void validationTakesTheValuesShown()
    {
        QFETCH(int, tab);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refused);
        const QString prefix = tab == qv::TabBiochemistry    ? QStringLiteral("Bio")
                               : tab == qv::TabEndocrinology ? QStringLiteral("End")
                               : tab == qv::TabImmunology    ? QStringLiteral("Imm")
                                                             : QStringLiteral("Bga");
        // Endocrinology and immunology find their definitions by category, biochemistry and blood
        // gas without one.
        const bool categorised = prefix == QLatin1String("End") || prefix == QLatin1String("Imm");
        const QString results = prefix + QStringLiteral("Results");
        qv::REALIMM.setAll(true);
        for (const char* code : {"T1", "T2"}) {
            tst_chemtabs::chemTest(prefix + QStringLiteral("TestDefinitions"), QString::fromLatin1(code), 1, 9,
                                   categorised ? QStringLiteral("Default") : QString());
            fx::result(results, 100, code, "5");
        }
        addSample(100, QStringLiteral("Value Patient"));
        // The lock's road begins with "Yes" to validating the patient details
        // too (where the tab asks), which a refusal does not store either.
        const bool askDemographics = refused == QLatin1String("lock");
        // In the runs without a lock the demographics are valid from the start, so their question
        // does not come up.
        if (!askDemographics)
            db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = 100"));
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        QPushButton* validate = tab == qv::TabBiochemistry ? tst_chemtabs::bioTab(*f).bValidateBio
                                : tab == qv::TabBloodGas   ? bgaTab(*f).cmdValBG
                                                           : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).bValidateImm;
        qv::FlexGrid* g = tab == qv::TabBiochemistry ? tst_chemtabs::bioTab(*f).gBio
                          : tab == qv::TabBloodGas   ? bgaTab(*f).gBga
                                                     : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).gImm;
        g->setFocus(); // the sample number left before the other workstation's change
        // Compared as a number, so it does not matter with how many decimals the tab shows the 5.
        QCOMPARE(g->textMatrix(tst_chemtabs::rowOf(g, QStringLiteral("T1s")), 1).toDouble(), 5.0);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere.arg(results));
        auto valid = [&] { return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Valid = 1").arg(results)); };
        // Biochemistry and blood gas ask first to validate the demographics: Yes.
        const QStringList questions{QStringLiteral("Do you wish to validate demographics ?"),
                                    QStringLiteral("Do you wish to validate demographics?")};
        auto told = [&] {
            QStringList t = qv::BoxHook::texts();
            for (const QString& q : questions)
                t.removeAll(q);
            return t;
        };
        auto click = [&] {
            qv::BoxHook::reset();
            // Asked afresh at each press, since a validation that went through has also validated
            // the demographics.
            if (!f->demographicsValidated() && (tab == qv::TabBiochemistry || tab == qv::TabBloodGas))
                qv::BoxHook::push(qv::vbYes);
            QTest::mouseClick(validate, Qt::LeftButton);
            return told();
        };
        auto stored = [&](const char* column) {
            return resultRow(results, 100, QStringLiteral("T1"))[QString::fromLatin1(column)].toString();
        };

        const QStringList first = click();
        if (refused.isEmpty()) {
            QCOMPARE(first, QStringList());
            QCOMPARE(valid(), 2);
            QCOMPARE(stored("Comment"), QStringLiteral("E1"));
            // T1 is validated with its value unchanged, and the comment from the other workstation
            // is not written over.
            QCOMPARE(stored("Result"), QStringLiteral("5"));
            return;
        }
        if (refused == QLatin1String("lock")) {
            auto demographicsValid = [] {
                return fx::count(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE SampleID = 100 AND Valid = 1"));
            };
            // The two tabs that ask about the demographics are the ones where Yes can validate
            // them.
            const bool asked = tab == qv::TabBiochemistry || tab == qv::TabBloodGas;
            QCOMPARE(first, QStringList{QStringLiteral("Sample 100 was validated at another workstation after you opened "
                                                       "it. Nothing was saved; your entries are still on the screen.")});
            // The one valid row is T1, validated elsewhere. T2 must not have been validated on the
            // way to the refusal.
            QCOMPARE(valid(), 1);
            QCOMPARE(stored("Operator"), QStringLiteral("XY"));
            // The Yes to validating the demographics was given before the refusal, and it must not
            // have been stored.
            QCOMPARE(demographicsValid(), 0);
            QCOMPARE(f->shownSample(), 100);
            // The refusal loaded the tab again, so T1 now shows as valid and the second press
            // concerns T2.
            QCOMPARE(click(), QStringList());
            QCOMPARE(demographicsValid(), asked ? 1 : 0);
            QCOMPARE(valid(), 2);
            // T1 keeps the operator who validated it; T2 gets the user logged on here.
            QCOMPARE(stored("Operator"), QStringLiteral("XY"));
            QCOMPARE(resultRow(results, 100, QStringLiteral("T2"))[QStringLiteral("Operator")].toString(), qv::UserCode);
            return;
        }
        QCOMPARE(first.size(), 1);
        QVERIFY2(first.first().endsWith(QStringLiteral(
                     " of sample 100 was changed at another workstation after you opened it (T1s result). "
                     "Nothing was saved; your entries are still on the screen.")),
                 qPrintable(first.first()));
        QCOMPARE(valid(), 0);
        // Neither the refusal nor the second press may put the 5 of the screen back over the 7.
        QCOMPARE(stored("Result"), QStringLiteral("7"));
        QCOMPARE(f->shownSample(), 100);
        // The grid shows the stored 7 without the user loading the sample again, so the next press
        // validates a value that has been seen.
        QCOMPARE(g->textMatrix(tst_chemtabs::rowOf(g, QStringLiteral("T1s")), 1).toDouble(), 7.0);

        QCOMPARE(click(), QStringList());
        QCOMPARE(valid(), 2);
        QCOMPARE(stored("Result"), QStringLiteral("7"));
    }

    // A result row's comment is written only over the row as shown: the row
    // validated at another workstation while the comment was typed is refused
    // in the lock's sentence and shown valid, so the next edit asks for the
    // password; its value changed meanwhile is refused naming the result.
    void resultCommentOverARowChangedMeanwhile_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("refusal");
        const std::pair<int, const char*> tabs[] = {{qv::TabBiochemistry, "biochemistry"},
                                                    {qv::TabEndocrinology, "endocrinology"},
                                                    {qv::TabImmunology, "immunology"}};
        for (const auto& [tab, name] : tabs) {
            const QString n = QLatin1String(name);
            QTest::newRow(qPrintable(n + ": validated meanwhile is refused, then asks the password"))
                << tab << "UPDATE %1 SET Valid = 1 WHERE Code = 'T1'"
                << "Sample 100 was validated at another workstation after you opened it. Nothing was saved; your "
                   "entries are still on the screen.";
            QTest::newRow(qPrintable(n + ": its value changed meanwhile is refused"))
                << tab << "UPDATE %1 SET Result = '7' WHERE Code = 'T1'"
                << "(T1s result). Nothing was saved; your entries are still on the screen.";
        }
    }
    void resultCommentOverARowChangedMeanwhile()
    {
        QFETCH(int, tab);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        const bool bio = tab == qv::TabBiochemistry;
        const QString prefix = bio ? QStringLiteral("Bio") : tab == qv::TabEndocrinology ? QStringLiteral("End")
                                                                                         : QStringLiteral("Imm");
        const QString results = prefix + QStringLiteral("Results");
        qv::REALIMM.setAll(true);
        tst_chemtabs::chemTest(prefix + QStringLiteral("TestDefinitions"), QStringLiteral("T1"), 1, 9,
                               bio ? QString() : QStringLiteral("Default"));
        fx::result(results, 100, "T1", "5");
        addSample(100, QStringLiteral("Row Patient"));
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(tab);
        qv::FlexGrid* g = bio ? tst_chemtabs::bioTab(*f).gBio
                              : tst_chemtabs::immTab(*f, tab == qv::TabEndocrinology ? 0 : 1).gImm;
        // The same comment columns as in the test above: 9, 7 and 8.
        const int col = bio ? 9 : tab == qv::TabEndocrinology ? 7 : 8;
        g->setFocus();
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        qv::BoxHook::reset();
        qv::BoxHook::pushAction([&](QDialog& d) {
            // Another workstation while the comment is typed.
            db::exec(other, elsewhere.arg(results));
            auto& c = static_cast<qv::frmComment&>(d);
            c.txtComment->setPlainText(QStringLiteral("Typed note"));
            c.cmdSave->click();
        });
        g->clickCell(tst_chemtabs::rowOf(g, QStringLiteral("T1s")), col);
        // Two entries: the editor and the refusal after it.
        QCOMPARE(qv::BoxHook::texts().size(), 2);
        QVERIFY2(qv::BoxHook::last().text.endsWith(refusal), qPrintable(qv::BoxHook::last().text));
        QCOMPARE(resultRow(results, 100, QStringLiteral("T1"))["Comment"].toString(), QString());
        // The runs that change the value end here; what follows is about a row that has become
        // valid.
        if (!elsewhere.contains(QLatin1String("Valid")))
            return;
        // Shown valid now: the next edit needs the password, a wrong one writes nothing.
        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("wrong"));
        // The editor is not opened this time. The password comes first, which shows that the grid
        // has taken over the validation.
        g->clickCell(tst_chemtabs::rowOf(g, QStringLiteral("T1s")), col);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Valid Result! Enter Password")});
        QCOMPARE(resultRow(results, 100, QStringLiteral("T1"))["Comment"].toString(), QString());
    }

    // Save stores the tab's details, then its comment over the comment read.
    // A comment changed at another workstation meanwhile is refused; the
    // typed comment is still the user's unsaved work, asked about on leaving
    // and written by a second Save.
    void refusedCommentOfASaveIsStillUnsaved()
    {
        tst_chemtabs::chemTest(QStringLiteral("BioTestDefinitions"), QStringLiteral("NA"), 135, 145);
        addSample(100, QStringLiteral("Comment Patient"));
        fx::result(QStringLiteral("BioResults"), 100, "NA", "140");
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 100}, {"Discipline", "Biochemistry"}, {"Comment", "Old words"}});
        auto f = openScreen();
        loadSample(*f, 100);
        f->ssTabAll->setCurrentIndex(qv::TabBiochemistry);
        qv::EditAllBio& t = tst_chemtabs::bioTab(*f);
        // Set from code and not clicked: Qt sends no clicked signal for this, and no caption is
        // added to the comment, which stays "Old words" plus the typing.
        t.conditionBoxes[0]->setChecked(true); // haemolysed: details of the tab's own
        f->txtBioComment->setFocus();
        QTest::keyClick(f->txtBioComment, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f->txtBioComment, QStringLiteral(" and mine"));
        // Made after the typing, so the comment read at the load ("Old words") is no longer the
        // stored one.
        db::exec(0, QStringLiteral("UPDATE Observations SET Comment = 'E1' WHERE SampleID = 100"));
        qv::BoxHook::reset();
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY(qv::BoxHook::texts().first().contains(QStringLiteral("changed at another workstation")));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100")).toString(),
                 QStringLiteral("E1"));
        QCOMPARE(f->txtBioComment->toPlainText(), QStringLiteral("Old words and mine"));
        // One save is still pending: the comment. Were the list empty, leaving the sample would
        // drop the typed text without a question.
        QCOMPARE(t.pendingSaves().size(), 1);

        qv::BoxHook::reset();
        // The second press writes over 'E1', and nothing is left pending after it.
        QTest::mouseClick(t.cmdSaveBio, Qt::LeftButton);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = 100")).toString(),
                 QStringLiteral("Old words and mine"));
        QVERIFY(t.pendingSaves().isEmpty());
    }
};

QV_TEST(TestChemistryTabs)
#include "tst_chemtabs.moc"
