// The department test lists as a user works them: limits asked in a box,
// splits moved between grids, fasting texts following the limits, print
// priorities placed by number or moved, decimals and units by short name.
#include "db/Sql.h"
#include "definitions/screens/DeptTestListScreens.h"
#include "frame/core/Globals.h"
#include "frame/core/Clock.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include "support/PdfText.h"
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace deftest;

namespace tst_depttestlistscreens {

namespace tst_depttestlistscreens {
// Reads one column from the first row below the headings to the last, in the order shown. A grid
// with nothing listed still has a blank row, so it gives one empty string and not an empty list.
QStringList column(const FlexGrid* g, int col)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}
} // namespace tst_depttestlistscreens

// The tests share one pattern: store definitions, open the screen, push the answers for the boxes
// to come, click, then compare the grid and the stored rows. values() gives one string per row,
// with the columns joined by "/" and an empty column as "null", so "S/null" is sample type S with
// no split.
class TestDeptTestListScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Rows stored by one test would appear in the lists of the next, and an answer left in the
        // queue would be given to the wrong box, so both are cleared first.
        qvtest::clean();
        BoxHook::reset();
    }
    void cleanup() { Clock::setManual(false); }

    // An answer writes the line answered: every current row of it (each band
    // and site), never the other lines of the short name.
    void plausibleEditsAskAndWriteTheirLine()
    {
        // Three rows but two lines: the first two are age bands of the same serum test, one of
        // them at another hospital, and the third is the urine test of the same short name.
        bio({{"AgeToDays", 364}, {"PlausibleLow", 1}, {"PlausibleHigh", 200}});
        bio({{"AgeFromDays", 365}, {"PlausibleLow", 1}, {"PlausibleHigh", 200}, {"Hospital", "Elsewhere"}});
        bio({{"SampleType", "U"}, {"PlausibleLow", 2}, {"PlausibleHigh", 300}});
        auto f = openScreen<frmBioPlausible>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Biochemistry Plausible Ranges"));
        QCOMPARE(f->grid->objectName(), QString("grdPla"));
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 2), (QStringList{"200", "300"}));

        // The answer is queued first because the click itself opens the box and waits for it.
        BoxHook::push("500");
        // Row 2 is the urine line and column 2 its high limit.
        f->grid->clickCell(2, 2);
        QCOMPARE(BoxHook::last().text, QString("Na Plausible High?"));
        QCOMPARE(BoxHook::last().answer.toString(), QString("500"));
        // DISTINCT folds the two serum rows into one as long as they agree. Had the answer reached
        // either of them, a further string would appear here.
        QCOMPARE(values("SELECT DISTINCT PlausibleLow, PlausibleHigh FROM BioTestDefinitions ORDER BY PlausibleHigh"),
                 (QStringList{"1/200", "2/500"}));
        QCOMPARE(f->grid->textMatrix(2, 2), QString("500"));

        // Not a number, cancelled or emptied: nothing changes.
        BoxHook::push("abc");
        f->grid->clickCell(1, 1);
        BoxHook::pushCancel();
        f->grid->clickCell(1, 1);
        BoxHook::push("");
        f->grid->clickCell(1, 2);
        QCOMPARE(f->grid->textMatrix(1, 1), QString("1"));
        QCOMPARE(f->grid->textMatrix(1, 2), QString("200"));
        QCOMPARE(values("SELECT DISTINCT PlausibleLow, PlausibleHigh FROM BioTestDefinitions ORDER BY PlausibleHigh"),
                 (QStringList{"1/200", "2/500"}));
        // The grid has to be usable again after a box that led to nothing, or the list could not
        // be edited further.
        QVERIFY(f->grid->isEnabled());

        // The name is not asked about.
        const int shown = int(BoxHook::shown().size());
        f->grid->clickCell(1, 0);
        QCOMPARE(int(BoxHook::shown().size()), shown);

        // A reopened list shows each line as stored.
        f.reset();
        f = openScreen<frmBioPlausible>();
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 2), (QStringList{"200", "500"}));

        // A line changed at another workstation since it was listed is
        // refused in one sentence, and the list is read again.
        db::exec(0, "UPDATE BioTestDefinitions SET PlausibleHigh = 250 WHERE PlausibleHigh = 200");
        // The answer 220 is neither the limit shown nor the one now stored, so the checks below
        // can tell which of the three values ended up where: 250 has to stand both in the table
        // and in the grid.
        BoxHook::push("220");
        f->grid->clickCell(1, 2);
        QVERIFY2(BoxHook::last().text.startsWith("The range of Na was changed at another workstation"),
                 qPrintable(BoxHook::last().text));
        QCOMPARE(values("SELECT DISTINCT PlausibleLow, PlausibleHigh FROM BioTestDefinitions ORDER BY PlausibleHigh"),
                 (QStringList{"1/250", "2/500"}));
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 2), (QStringList{"250", "500"}));
    }

    void headingSortsDescendingFirstAndPrintsTheList()
    {
        // The three tests have different orders by print priority, by name and by high limit, so
        // each sort can be told from the one before.
        bio({{"ShortName", "Alb"}, {"PrintPriority", 1}, {"PlausibleHigh", 60}});
        bio({{"ShortName", "Urea"}, {"PrintPriority", 2}, {"PlausibleHigh", 80}});
        bio({{"ShortName", "K"}, {"PrintPriority", 3}, {"PlausibleHigh", 10}});
        auto f = openScreen<frmBioPlausible>();
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 0), (QStringList{"Alb", "Urea", "K"}));
        // The first click on a heading sorts downwards: 80, 60, 10 gives Urea, Alb, K.
        f->grid->clickCell(0, 2);
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 0), (QStringList{"Urea", "Alb", "K"}));
        // The second click sorts upwards although it is on another column, giving the names from
        // Alb to Urea.
        f->grid->clickCell(0, 0);
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 0), (QStringList{"Alb", "K", "Urea"}));

        // Printed after the sorting, so the first line of the list is Alb, the first row of the
        // grid at that moment.
        f->printButton->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        // Blank lines are dropped and runs of spaces reduced to one, so the checks depend on the
        // words and their order and not on the column widths of the page.
        QStringList lines;
        for (const QString& l : text.split('\n'))
            if (!l.trimmed().isEmpty())
                lines << l.simplified();
        // QVERIFY2 leaves the test when it fails, which keeps the indexes below within the list.
        QVERIFY2(lines.size() >= 3, qPrintable(text));
        QCOMPARE(lines[0], QString("List of Biochemistry Plausible Ranges."));
        QCOMPARE(lines[1], QString("Parameter Low High"));
        // Alb was stored without a low limit, so its low column prints empty and the high follows
        // the name directly.
        QCOMPARE(lines[2], QString("Alb 60"));
    }

    // An answer that is not a number is refused with a word and stores
    // nothing; the cell keeps the limit stored.
    void aLimitThatIsNotANumberIsRefusedWithAWord_data()
    {
        // The answers include some that a lenient conversion would accept in part: 12abc starts
        // with a number, 1,500 has a comma inside it, and &H10 is a number in Basic notation. The
        // whole text has to be a plain number.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("answer");
        QTest::newRow("plausible low of letters") << "plausible" << "abc";
        QTest::newRow("plausible low of a number and letters") << "plausible" << "12abc";
        QTest::newRow("auto-validation low of letters") << "autoval" << "abc";
        QTest::newRow("auto-validation low with a thousands comma") << "autoval" << "1,500";
        QTest::newRow("plausible low in hexadecimal") << "plausible" << "&H10";
    }
    void aLimitThatIsNotANumberIsRefusedWithAWord()
    {
        QFETCH(QString, screen);
        QFETCH(QString, answer);
        // One row carries both pairs of limits, so either screen can be opened on it and the last
        // check can read both low limits together.
        bio({{"PlausibleLow", 1}, {"PlausibleHigh", 200}, {"AutoValLow", 1}, {"AutoValHigh", 200}});
        // Both screens derive from LimitListScreen, so a pointer to the base lets the rest of the
        // test be written once.
        std::unique_ptr<LimitListScreen> f;
        if (screen == "plausible")
            f = openScreen<frmBioPlausible>();
        else
            f = openScreen<frmBioAutoVal>([](frmBioAutoVal& s) { s.Disp = "Bio"; });
        // Two boxes follow one another: the first takes the limit, the second is the refusal,
        // which is closed with OK. The answers are used in the order pushed.
        BoxHook::push(answer);
        BoxHook::push(vbOK);
        f->grid->clickCell(1, 1);
        QCOMPARE(BoxHook::last().text, answer + " is not a number");
        QCOMPARE(f->grid->textMatrix(1, 1), QString("1"));
        QCOMPARE(values("SELECT PlausibleLow, AutoValLow FROM BioTestDefinitions"), QStringList{"1/1"});
        QVERIFY(f->grid->isEnabled());
    }

    void immunologyAndEndocrinologyWriteTheirOwnTables()
    {
        // The same short name and limits stand in both tables, so a write that went to the wrong
        // one would show.
        def("ImmTestDefinitions", {{"ShortName", "IgG"}, {"PlausibleLow", 1}, {"PlausibleHigh", 30}});
        def("EndTestDefinitions", {{"ShortName", "IgG"}, {"PlausibleLow", 1}, {"PlausibleHigh", 30}});
        auto f = openScreen<frmImmPlausible>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Immunology Plausible Ranges"));
        BoxHook::push("0.5");
        f->grid->clickCell(1, 1);
        QCOMPARE(values("SELECT PlausibleLow FROM ImmTestDefinitions"), QStringList{"0.5"});
        QCOMPARE(values("SELECT PlausibleLow FROM EndTestDefinitions"), QStringList{"1"});
        f->printButton->click();
        QVERIFY(qvtest::pdfText(Printer().lastDocument()).contains("List of Immunology Plausible Ranges."));
    }

    void autoValidationWritesTheLineAnswered()
    {
        // The text is stored with a trailing blank, which the sample type box is expected to drop:
        // it shows "Serum".
        db::insert(qvtest::conn(), "Lists", {{"ListType", "ST"}, {"Code", "S"}, {"Text", "Serum "}, {"ListOrder", 1}, {"InUse", 1}});
        bio({{"AutoValLow", 1}, {"AutoValHigh", 10}});
        bio({{"SampleType", "U"}, {"AutoValLow", 2}, {"AutoValHigh", 20}});
        auto f = openScreen<frmBioAutoVal>([](frmBioAutoVal& s) { s.Disp = "Bio"; });
        QCOMPARE(f->cmbSampleType->currentText(), QString("Serum"));
        // A heading and two lines: the urine test is listed as well, although the box shows Serum.
        QCOMPARE(f->grid->rows(), 3);
        BoxHook::push("15");
        // Row 2 is the urine line, so 20 becomes 15 and the serum limits stay at 1 and 10.
        f->grid->clickCell(2, 2);
        QCOMPARE(BoxHook::last().text, QString("AutoValidate High?"));
        QCOMPARE(values("SELECT DISTINCT AutoValLow, AutoValHigh FROM BioTestDefinitions ORDER BY AutoValHigh"),
                 (QStringList{"1/10", "2/15"}));
        f->printButton->click();
        QVERIFY(qvtest::pdfText(Printer().lastDocument()).contains("List of Biochemistry AutoValidate Ranges."));
    }

    // The department set by the opener decides the table read and written
    // and the printed title; a cancelled or emptied box keeps the limit.
    void autoValidationOfTheDepartmentOpened_data()
    {
        QTest::addColumn<QString>("disp");
        QTest::addColumn<QString>("answer"); // "cancel": the box cancelled
        QTest::addColumn<QString>("high");   // the department's stored high after the answer
        QTest::addColumn<QString>("title");
        QTest::newRow("immunology answered")
            << "Imm" << "15" << "15" << "List of Immunology AutoValidate Ranges.";
        QTest::newRow("endocrinology answered")
            << "End" << "15" << "15" << "List of Endocrinology AutoValidate Ranges.";
        // The typed text 01.50 is stored as a number, and the cell has to show 1.5 as the table
        // holds it, not the text typed. An empty title means that printing is not tried for that
        // data row.
        QTest::newRow("a number shows in its cell as stored") << "End" << "01.50" << "1.5" << "";
        QTest::newRow("endocrinology box cancelled") << "End" << "cancel" << "10" << "";
        QTest::newRow("endocrinology box emptied") << "End" << "" << "10" << "";
    }
    void autoValidationOfTheDepartmentOpened()
    {
        QFETCH(QString, disp);
        QFETCH(QString, answer);
        // The table's name is put together from the department: "Imm" gives ImmTestDefinitions.
        const QString table = disp + "TestDefinitions";
        def(table, {{"ShortName", "TSH"}, {"AutoValLow", 1}, {"AutoValHigh", 10}});
        // The biochemistry table gets a test of the same name and limits. It has to keep its 10
        // whatever is answered for the other department.
        bio({{"ShortName", "TSH"}, {"AutoValLow", 1}, {"AutoValHigh", 10}});
        auto f = openScreen<frmBioAutoVal>([&](frmBioAutoVal& s) { s.Disp = disp; });
        QCOMPARE(f->windowTitle(), QString("Quorvane - Biochemistry AutoValidate Ranges"));
        QCOMPARE(tst_depttestlistscreens::column(f->grid, 0), QStringList{"TSH"});
        if (answer == QLatin1String("cancel"))
            BoxHook::pushCancel();
        else
            BoxHook::push(answer);
        f->grid->clickCell(1, 2);
        QCOMPARE(BoxHook::last().text, QString("AutoValidate High?"));
        // QTEST compares with the "high" column of the current data row: 15 or 1.5 after an
        // answer, and the old 10 after a cancelled or emptied box.
        QTEST(values("SELECT AutoValHigh FROM " + table).join(','), "high");
        QCOMPARE(f->grid->textMatrix(1, 2), values("SELECT AutoValHigh FROM " + table).join(','));
        QCOMPARE(values("SELECT AutoValHigh FROM BioTestDefinitions"), QStringList{"10"});
        QVERIFY(f->grid->isEnabled());
        QFETCH(QString, title);
        if (!title.isEmpty()) {
            f->printButton->click();
            QVERIFY(qvtest::pdfText(Printer().lastDocument()).contains(title));
        }
    }

    void splitsMoveByNameAndSampleType()
    {
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "U", "Urine", 2);
        // The two serum bands are split differently, the first into split 1 and the second into
        // none. The serum test is therefore listed in grid 0 and in grid 1 at once, as the checks
        // below expect.
        bio({{"AgeToDays", 364}, {"SplitList", 1}});
        bio({{"AgeFromDays", 365}});
        bio({{"SampleType", "U"}});
        auto f = openScreen<frmBioSplitList>([](frmBioSplitList& s) { s.Disp = "Bio"; });
        QCOMPARE(f->windowTitle(), QString("Quorvane - Biochemistry Splits"));
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[0], 0), (QStringList{"Serum", "Urine"}));
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[1], 1), QStringList{"Sodium"});
        // The blank row of an empty grid, not a line of the list.
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[2], 1), QStringList{""});
        QVERIFY(!f->cmdMove[0]->isEnabled() && !f->cmdMove[1]->isEnabled());

        // The blank row can be clicked but is no test, so it must not enable a move.
        f->grdSplit[2]->clickCell(1, 0); // an empty grid: nothing
        QVERIFY(!f->cmdMove[0]->isEnabled());
        // Urine is chosen in grid 0. A move to where it stands already is not offered, while a
        // move to split 2 is.
        f->grdSplit[0]->clickCell(2, 1);
        QVERIFY(!f->cmdMove[0]->isEnabled() && f->cmdMove[2]->isEnabled());
        f->cmdMove[2]->click();
        // The move uses up the choice: the button goes off until another line is clicked.
        QVERIFY(!f->cmdMove[2]->isEnabled());
        // Just the urine row has changed. The serum bands keep 1 and null, which shows that the
        // move goes by sample type as well as by name.
        QCOMPARE(values("SELECT SampleType, SplitList FROM BioTestDefinitions ORDER BY SampleType, AgeFromDays"),
                 (QStringList{"S/1", "S/null", "U/2"}));
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[2], 0), QStringList{"Urine"});

        // From grid 2 the way back to grid 0 is open but the way straight to split 1 is not. A
        // test changes split by way of the unsplit list.
        f->grdSplit[2]->clickCell(1, 0);
        QVERIFY(f->cmdMove[0]->isEnabled() && !f->cmdMove[1]->isEnabled());
        f->cmdMove[0]->click();
        // Taking a test out of a split stores 0, not null. A row with 0 and a row with null are
        // both listed in grid 0.
        QCOMPARE(values("SELECT SplitList FROM BioTestDefinitions WHERE SampleType = 'U'"), QStringList{"0"});
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[0], 0), (QStringList{"Serum", "Urine"}));

        // A move the database refuses is said, and the grids stay as stored.
        f->grdSplit[0]->clickCell(2, 1);
        // Empties the record of boxes, so that the comparison below proves exactly one message.
        BoxHook::reset();
        {
            // The refusal of writes lasts as long as this object, so the block ends it before the
            // next move is tried.
            RefuseWrites refuse("BioTestDefinitions", "UPDATE");
            f->cmdMove[1]->click();
        }
        QCOMPARE(BoxHook::texts(), QStringList{"The split was not saved."});
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[0], 0), (QStringList{"Serum", "Urine"}));
        QCOMPARE(values("SELECT SplitList FROM BioTestDefinitions WHERE SampleType = 'U'"), QStringList{"0"});

        // Moved at another workstation after the lists were shown: the move
        // is refused in one sentence and the lists show where the test is now.
        f->grdSplit[0]->clickCell(2, 1);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // The screen still believes the split to be 0 while 2 is stored. The move to split 1 has
        // to notice this and leave the 2 in place.
        db::exec(other, "UPDATE BioTestDefinitions SET SplitList = 2 WHERE SampleType = 'U'");
        BoxHook::push(vbOK);
        f->cmdMove[1]->click();
        QCOMPARE(BoxHook::last().text, QString("The split of Sodium was changed at another workstation after you opened it. "
                                               "Nothing was saved; your entries are still on the screen."));
        QCOMPARE(values("SELECT SplitList FROM BioTestDefinitions WHERE SampleType = 'U'"), QStringList{"2"});
        QCOMPARE(tst_depttestlistscreens::column(f->grdSplit[2], 0), QStringList{"Urine"});
    }

    void immunologySplitsWriteOnlyTheirTable()
    {
        addRow("ST", "S", "Serum", 1);
        // The same long name is stored in both tables with no split, so the null read at the end
        // shows that the biochemistry row was not touched.
        def("ImmTestDefinitions", {{"LongName", "IgG"}});
        bio({{"LongName", "IgG"}});
        auto f = openScreen<frmBioSplitList>([](frmBioSplitList& s) { s.Disp = "Imm"; });
        QCOMPARE(f->windowTitle(), QString("Quorvane - Immunology Splits"));
        f->grdSplit[0]->clickCell(1, 1);
        f->cmdMove[1]->click();
        QCOMPARE(values("SELECT SplitList FROM ImmTestDefinitions"), QStringList{"1"});
        QCOMPARE(values("SELECT SplitList FROM BioTestDefinitions"), QStringList{"null"});
    }

    void fastingTextFollowsTheLimitsUntilTypedOver()
    {
        // This option supplies the Code stored with the glucose range. It is a global, so the test
        // resets it at the end.
        BIOCODEFORGLUCOSE.setAll("GLUC");
        auto f = openScreen<frmFastings>();
        QVERIFY(!f->bSave->isEnabled());
        // The keys are sent one by one because typing makes a QLineEdit emit textEdited, which
        // setText does not.
        QTest::keyClicks(f->tLow[0], "3.5");
        QVERIFY(f->bSave->isEnabled());
        QTest::keyClicks(f->tHigh[0], "6.1");
        // The text is built from the two limits as they are typed, 3.5 and 6.1.
        QCOMPARE(f->tText[0]->text(), QString("( 3.5 - 6.1 )"));
        // Typing over the text makes it the user's own, and this wording is what has to be stored,
        // not the one built from the limits.
        f->tText[0]->clear();
        QTest::keyClicks(f->tText[0], "3.5-6.1 mmol/L fasting");
        f->bSave->click();
        QVERIFY(!f->bSave->isEnabled());
        QCOMPARE(values("SELECT TestName, Code, FastingLow, FastingHigh, FastingText FROM fastings WHERE TestName = 'GLU'"),
                 QStringList{"GLU/GLUC/3.5/6.1/3.5-6.1 mmol/L fasting"});
        // Only the name changed is written.
        QCOMPARE(values("SELECT COUNT(*) FROM fastings"), QStringList{"1"});

        // Loading shows the stored text, and loading enables nothing.
        f.reset();
        f = openScreen<frmFastings>();
        QCOMPARE(f->tText[0]->text(), QString("3.5-6.1 mmol/L fasting"));
        QVERIFY(!f->bSave->isEnabled());
        BIOCODEFORGLUCOSE.reset();
    }

    // Save stores the limits shown or refuses with a word and keeps Save on
    // show; closing with edits unsaved asks first.
    void fastingSaveStoresWhatIsShownOrSaysWhy_data()
    {
        // An empty refusal stands for a save that succeeds, and an empty stored value for no row
        // in the table. The two limits are judged together as well as singly: 6.1 to 3.5 are both
        // numbers but the wrong way round.
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("stored");
        QTest::newRow("both limits") << "3.5" << "6.1" << "" << "GLU/3.5/6.1";
        QTest::newRow("an empty high is no limit") << "3.5" << "" << "" << "GLU/3.5/null";
        QTest::newRow("a low that is not a number") << "abc" << "6.1" << "Glucose Low is not a number." << "";
        QTest::newRow("a high with a comma") << "3.5" << "6,1" << "Glucose High is not a number." << "";
        QTest::newRow("a high below the low") << "6.1" << "3.5" << "Glucose High is below Low." << "";
    }
    void fastingSaveStoresWhatIsShownOrSaysWhy()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        auto f = openScreen<frmFastings>();
        QTest::keyClicks(f->tLow[0], low);
        QTest::keyClicks(f->tHigh[0], high);
        // Answers the refusal where there is one.
        BoxHook::push(vbOK);
        f->bSave->click();
        // Save goes off after a successful save and stays on after a refusal, so the typing can be
        // put right and saved.
        QCOMPARE(f->bSave->isEnabled(), !refusal.isEmpty());
        QCOMPARE(values("SELECT TestName, FastingLow, FastingHigh FROM fastings WHERE TestName = 'GLU'"),
                 stored.isEmpty() ? QStringList{} : QStringList{stored});
        if (refusal.isEmpty())
            return;
        QCOMPARE(BoxHook::last().text, refusal);
        // No keeps the screen open, so unload returns false. The Yes below lets it close, and the
        // typing is given up without a row being stored.
        BoxHook::push(vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
        BoxHook::push(vbYes);
        QVERIFY(f->unload());
        QCOMPARE(values("SELECT COUNT(*) FROM fastings"), QStringList{"0"});
    }

    // Save writes only the boxes changed, over the values shown: what
    // another workstation stored in another column or name stays; the same
    // column changed meanwhile is refused in one sentence, the typing kept.
    void fastingSaveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run after the screen showed the ranges
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored"); // TestName/Code/low/high/text by name
        // The glucose code goes from G1 to G2 along with the new high limit, because the row is
        // written. The cholesterol row keeps C1 although its option now says C2, because nothing
        // in it was edited.
        QTest::newRow("nothing meanwhile") << "" << false
                                           << QStringList{"CHO/C1/1/5/chol", "GLU/G2/3/7/( 3 - 6 )"};
        QTest::newRow("another column changed meanwhile stays")
            << "UPDATE fastings SET FastingText = 'other' WHERE TestName = 'GLU'" << false
            << QStringList{"CHO/C1/1/5/chol", "GLU/G2/3/7/other"};
        QTest::newRow("another name changed meanwhile stays")
            << "UPDATE fastings SET FastingHigh = 9 WHERE TestName = 'CHO'" << false
            << QStringList{"CHO/C1/1/9/chol", "GLU/G2/3/7/( 3 - 6 )"};
        // Here both sides changed the high limit, from 6 to 7 on the screen and from 6 to 8 in the
        // table. The save is refused as a whole, so the code stays G1 too.
        QTest::newRow("the same column changed meanwhile is refused")
            << "UPDATE fastings SET FastingHigh = 8 WHERE TestName = 'GLU'" << true
            << QStringList{"CHO/C1/1/5/chol", "GLU/G1/3/8/( 3 - 6 )"};
        QTest::newRow("the row deleted meanwhile is refused")
            << "DELETE FROM fastings WHERE TestName = 'GLU'" << true << QStringList{"CHO/C1/1/5/chol"};
    }
    void fastingSaveWritesOnlyWhatChanged()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QStringList, stored);
        // The codes in the options differ from those in the stored rows, which makes it visible
        // which rows a Save has written.
        BIOCODEFORGLUCOSE.setAll("G2");
        BIOCODEFORCHOL.setAll("C2");
        db::insert(qvtest::conn(), "fastings",
                   {{"TestName", "GLU"}, {"Code", "G1"}, {"FastingLow", 3}, {"FastingHigh", 6}, {"FastingText", "( 3 - 6 )"}});
        db::insert(qvtest::conn(), "fastings",
                   {{"TestName", "CHO"}, {"Code", "C1"}, {"FastingLow", 1}, {"FastingHigh", 5}, {"FastingText", "chol"}});
        auto f = openScreen<frmFastings>();
        QVERIFY(!f->bSave->isEnabled());
        // Run after the screen has read its ranges, so the values it holds are out of date by the
        // time of the Save.
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        f->tHigh[0]->clear();
        QTest::keyClicks(f->tHigh[0], "7");
        // The printout text follows the limits but is put back as it was shown.
        f->tText[0]->setText("( 3 - 6 )");
        BoxHook::push(vbOK);
        f->bSave->click();
        QCOMPARE(BoxHook::last().text.startsWith("The list of fasting ranges was changed at another workstation"), refused);
        QCOMPARE(values("SELECT TestName, Code, FastingLow, FastingHigh, FastingText FROM fastings ORDER BY TestName"),
                 stored);
        QCOMPARE(f->tHigh[0]->text(), QString("7"));
        // Save stays offered after a refusal and goes off after a save, just as the typed 7 stays
        // in its box both times.
        QCOMPARE(f->bSave->isEnabled(), refused);
        BIOCODEFORGLUCOSE.reset();
        BIOCODEFORCHOL.reset();
    }

    // A range stored under another spelling of its name (small letters,
    // trailing blanks: the database's own comparison of names) is the range
    // shown, and the one the entry screen flags by: its boxes show it, and a
    // Save, a second one too, writes over it in place, never refused as
    // changed at another workstation and never beside it.
    void fastingStoredUnderAnotherSpellingIsTheRangeShown_data()
    {
        // The index of the range in the screen's boxes: 0 is glucose, 1 cholesterol, 2
        // triglyceride.
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("name"); // as an outside program stored it
        QTest::newRow("cholesterol in small letters") << 1 << "cho";
        QTest::newRow("glucose with trailing blanks") << 0 << "GLU  ";
        QTest::newRow("triglyceride in mixed letters with a trailing blank") << 2 << "Tri ";
    }
    void fastingStoredUnderAnotherSpellingIsTheRangeShown()
    {
        QFETCH(int, range);
        QFETCH(QString, name);
        const size_t i = size_t(range);
        // The name is put into the statement as it stands, small letters and trailing blanks
        // included.
        db::exec(qvtest::conn(), QStringLiteral("INSERT INTO fastings (TestName, FastingLow, FastingHigh, FastingText) "
                                                "VALUES ('%1', 1, 5, 'stored')")
                                     .arg(name));
        auto f = openScreen<frmFastings>();
        QCOMPARE(f->tLow[i]->text(), QString("1"));
        QCOMPARE(f->tHigh[i]->text(), QString("5"));
        QCOMPARE(f->tText[i]->text(), QString("stored"));
        // Two saves in a row, because the second has to compare with what the first one stored. If
        // it still compared with the 5 read on opening, it would be refused.
        for (const char* high : {"6", "7"}) {
            f->tHigh[i]->clear();
            QTest::keyClicks(f->tHigh[i], high);
            // Cleared before each Save, so that an empty list of texts afterwards means this Save
            // raised no box.
            BoxHook::reset();
            f->bSave->click();
            QCOMPARE(BoxHook::texts(), QStringList());
            // One row, still under its own spelling: the save neither renamed it nor added a
            // second one beside it.
            QCOMPARE(values("SELECT TestName, FastingLow, FastingHigh FROM fastings"),
                     QStringList{name + "/1/" + QLatin1String(high)});
        }
        QVERIFY(!f->bSave->isEnabled());
    }

    // A range stored meanwhile where none was shown is refused, and the
    // sentence names that range's boxes, not another's of the same columns.
    void fastingAddedElsewhereIsRefusedByItsOwnName_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("named");
        QTest::newRow("glucose") << 0 << "Glucose Low, Glucose High";
        QTest::newRow("cholesterol") << 1 << "Cholesterol Low, Cholesterol High";
    }
    void fastingAddedElsewhereIsRefusedByItsOwnName()
    {
        QFETCH(int, range);
        QFETCH(QString, named);
        auto f = openScreen<frmFastings>();
        // Stored after the screen has opened, so for this range the screen holds empty boxes while
        // the table has 1 and 2.
        db::insert(qvtest::conn(), "fastings",
                   {{"TestName", FastingNames[size_t(range)]}, {"FastingLow", 1}, {"FastingHigh", 2}});
        // Just the low limit is typed, yet the sentence names Low and High, since both were filled
        // elsewhere.
        QTest::keyClicks(f->tLow[size_t(range)], "3.5");
        BoxHook::push(vbOK);
        f->bSave->click();
        QCOMPARE(BoxHook::last().text, "The list of fasting ranges was changed at another workstation after you opened it ("
                                           + named + "). Nothing was saved; your entries are still on the screen.");
        QCOMPARE(values("SELECT TestName, FastingLow, FastingHigh FROM fastings"),
                 QStringList{FastingNames[size_t(range)] + "/1/2"});
        QCOMPARE(f->tLow[size_t(range)]->text(), QString("3.5"));
    }

    // A Save that fails for another reason than another workstation's
    // change (the table held or taken away) says so once; the typing stays,
    // Save stays offered, and nothing is stored.
    void fastingSaveThatFailsIsToldOnce()
    {
        db::insert(qvtest::conn(), "fastings",
                   {{"TestName", "GLU"}, {"Code", "G1"}, {"FastingLow", 3}, {"FastingHigh", 6}, {"FastingText", "( 3 - 6 )"}});
        auto f = openScreen<frmFastings>();
        f->tHigh[0]->clear();
        QTest::keyClicks(f->tHigh[0], "7");
        BoxHook::reset();
        // With the table renamed, the Save fails for a reason that is no change of values, so the
        // wording about another workstation would be wrong here.
        db::exec(0, "ALTER TABLE fastings RENAME TO fastingsAway");
        f->bSave->click();
        // The table is put back before the checks, as they read from it.
        db::exec(0, "ALTER TABLE fastingsAway RENAME TO fastings");
        // The comparison is with the whole list of texts, so a second message about the same
        // failure would fail the test.
        QCOMPARE(BoxHook::texts(),
                 QStringList{"The list of fasting ranges could not be saved. Nothing was changed."});
        QCOMPARE(values("SELECT TestName, FastingLow, FastingHigh FROM fastings"), QStringList{"GLU/3/6"});
        QCOMPARE(f->tHigh[0]->text(), QString("7"));
        QVERIFY(f->bSave->isEnabled());
        // The table back, the same Save stores the typing.
        BoxHook::reset();
        f->bSave->click();
        QCOMPARE(BoxHook::texts(), QStringList());
        QCOMPARE(values("SELECT TestName, FastingLow, FastingHigh FROM fastings"), QStringList{"GLU/3/7"});
    }

    void printPrioritiesPlaceByNumber()
    {
        // Four lines, of which two share code B2 and differ in sample type and analyser. The
        // priorities 4, 4, 9 and 12 have a tie and gaps, so they can be told from the positions 1
        // to 4 that a Save writes.
        bio({{"Code", "A1"}, {"PrintPriority", 4}});
        bio({{"Code", "B2"}, {"PrintPriority", 4}, {"SampleType", "U"}});
        bio({{"Code", "B2"}, {"PrintPriority", 9}, {"Analyser", "Z"}});
        bio({{"Code", "C3"}, {"PrintPriority", 12}});
        auto f = openScreen<frmPrintPriorities>();
        QCOMPARE(f->windowTitle(), QString("Quorvane --- Print Priorities"));
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), (QStringList{"A1", "B2", "B2", "C3"}));
        QVERIFY(f->cmdSave->isHidden());

        // The box shows the position in the list, 2, and not the stored priority, which is 4 for
        // this line. Updating to the position it already has is accepted without a word and is no
        // change.
        f->g->setRow(2);
        QCOMPARE(f->txtPrintPriority->text(), QString("2"));
        f->cmdUpdate->click();
        QVERIFY(BoxHook::shown().isEmpty());
        // With four lines the range is 1 to 4, so 0 and 5 lie just outside it. An empty box is
        // refused with the same words.
        for (const char* typed : {"0", "5", ""}) {
            f->txtPrintPriority->setText(typed);
            f->cmdUpdate->click();
            QCOMPARE(BoxHook::last().text, QString("Print priority should be in between 1 and 4"));
        }
        QCOMPARE(int(BoxHook::shown().size()), 3);
        QVERIFY(f->cmdSave->isHidden());

        // The line at 2 goes to 4 and the two below it move up: A1, urine B2, analyser Z's B2, C3
        // becomes A1, Z's B2, C3, urine B2. Column 0 is numbered afresh and the selection stays
        // with the moved line.
        f->txtPrintPriority->setText("4");
        f->cmdUpdate->click();
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), (QStringList{"A1", "B2", "C3", "B2"}));
        QCOMPARE(tst_depttestlistscreens::column(f->g, 0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(f->g->row(), 4);
        // The last line cannot go down, and further on the first cannot go up.
        QVERIFY(!f->cmdSave->isHidden() && !f->cmdMoveDown->isEnabled());
        f->g->setRow(1);
        QVERIFY(!f->cmdMoveUp->isEnabled());
        // A1 changes places with the B2 of analyser Z, which is now first.
        f->cmdMoveDown->click();
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), (QStringList{"B2", "A1", "C3", "B2"}));

        BoxHook::push(vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Changes are not saved. Are you sure you wish to exit without saving"));

        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("Print priorities saved sucessfully"));
        QVERIFY(f->cmdSave->isHidden());
        // The positions themselves are stored, 1 to 4, in place of 4, 4, 9 and 12. Analyser and
        // sample type are read too, to tell the two B2 rows apart.
        QCOMPARE(values("SELECT Code, Analyser, SampleType, PrintPriority FROM BioTestDefinitions ORDER BY PrintPriority, SampleType"),
                 (QStringList{"B2/Z/S/1", "A1/A/S/2", "C3/A/S/3", "B2/A/U/4"}));
    }

    // A position typed and not applied, or a move, is asked about on leaving
    // in the screen's own words; a move put back is no change.
    void printOrderNotSavedIsAskedAbout_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("asked");
        QTest::newRow("nothing changed") << "" << false;
        QTest::newRow("a position typed, not applied") << "typed" << true;
        QTest::newRow("a line moved") << "moved" << true;
        QTest::newRow("a line moved and moved back") << "moved back" << false;
    }
    void printOrderNotSavedIsAskedAbout()
    {
        QFETCH(QString, edit);
        QFETCH(bool, asked);
        bio({{"Code", "A1"}, {"PrintPriority", 1}});
        bio({{"Code", "B2"}, {"PrintPriority", 2}});
        auto f = openScreen<frmPrintPriorities>();
        f->g->setRow(2);
        // The number is typed but Update is not clicked, so the list has not changed while the box
        // has.
        if (edit == QLatin1String("typed")) {
            f->txtPrintPriority->clear();
            QTest::keyClicks(f->txtPrintPriority, "1");
        } else if (edit.startsWith(QLatin1String("moved"))) {
            // This branch takes both "moved" and "moved back", and the latter undoes its step
            // below. The order is then the one read, so leaving must not ask.
            f->cmdMoveUp->click();
            if (edit == QLatin1String("moved back"))
                f->cmdMoveDown->click();
        }
        BoxHook::reset();
        BoxHook::setRecording(true);
        // No is the answer where the question comes, and it keeps the screen open. Where no
        // question comes, unload returns true and the record of boxes stays empty.
        BoxHook::push(vbNo);
        QCOMPARE(f->unload(), !asked);
        QCOMPARE(!BoxHook::shown().isEmpty(), asked);
        if (asked)
            QCOMPARE(BoxHook::last().text, QString("Changes are not saved. Are you sure you wish to exit without saving"));
        QCOMPARE(values("SELECT Code, PrintPriority FROM BioTestDefinitions ORDER BY Code"), (QStringList{"A1/1", "B2/2"}));
    }

    // A save refused because the order changed at another workstation keeps
    // the user's move on top of the order as stored now (the untouched lines
    // in the stored order), and a second Save writes it knowingly.
    void refusedPrintOrderSaveKeepsTheMoves()
    {
        // Counted up before use, so A1 to D4 get priorities 1 to 4.
        int pp = 0;
        for (const char* code : {"A1", "B2", "C3", "D4"})
            bio({{"Code", code}, {"PrintPriority", ++pp}});
        auto f = openScreen<frmPrintPriorities>();
        // D4 is taken from the bottom to the top, the one move the user makes.
        f->g->setRow(4);
        f->txtPrintPriority->setText("1");
        f->cmdUpdate->click();
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), (QStringList{"D4", "A1", "B2", "C3"}));
        // The stored order is now A1, C3, D4, B2, with priorities 1, 3, 4 and 6, while the screen
        // was read with B2 second.
        db::exec(0, "UPDATE BioTestDefinitions SET PrintPriority = 6 WHERE Code = 'B2'");
        BoxHook::reset();
        BoxHook::setRecording(true);
        BoxHook::push(vbOK);
        f->cmdSave->click();
        QVERIFY2(BoxHook::last().text.contains("changed at another workstation"), qPrintable(BoxHook::last().text));
        QCOMPARE(values("SELECT Code, PrintPriority FROM BioTestDefinitions ORDER BY Code"),
                 (QStringList{"A1/1", "B2/6", "C3/3", "D4/4"}));
        // D4 keeps the first place the user gave it, and the other three follow in the stored
        // order, which puts B2 after C3.
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), (QStringList{"D4", "A1", "C3", "B2"}));
        QVERIFY(!f->cmdSave->isHidden());
        // The refusal has brought the screen up to date, so this Save goes through and numbers the
        // merged order: D4 1, A1 2, C3 3, B2 4.
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("Print priorities saved sucessfully"));
        QCOMPARE(values("SELECT Code, PrintPriority FROM BioTestDefinitions ORDER BY Code"),
                 (QStringList{"A1/2", "B2/4", "C3/3", "D4/1"}));
        QVERIFY(f->cmdSave->isHidden());
    }

    void printPrioritiesOfAnotherDepartment()
    {
        bio({{"Code", "A1"}});
        // Both tests have priority 3. After E2 is moved up, the Save has to replace the tie by 1
        // and 2.
        def("EndTestDefinitions", {{"Code", "E1"}, {"PrintPriority", 3}});
        def("EndTestDefinitions", {{"Code", "E2"}, {"PrintPriority", 3}});
        auto f = openScreen<frmPrintPriorities>();
        // Button 1 is the endocrinology list. Nothing has been moved yet, so the change of
        // department is made without a question.
        f->optDepartment[1]->click();
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), (QStringList{"E1", "E2"}));
        f->g->setRow(2);
        f->cmdMoveUp->click();
        f->cmdSave->click();
        QCOMPARE(values("SELECT Code, PrintPriority FROM EndTestDefinitions ORDER BY Code"), (QStringList{"E1/2", "E2/1"}));
        // The biochemistry test keeps its 5, since a Save writes the department on show.
        QCOMPARE(values("SELECT PrintPriority FROM BioTestDefinitions"), QStringList{"5"});
    }

    // Moves not yet saved are asked about before another department is
    // shown; a Save afterwards stores only the department that was moved.
    void changingTheDepartmentAsksBeforeDroppingMoves_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("bio");
        QTest::addColumn<QStringList>("end");
        // After No the department button goes back, the moved order B1, A1 is still there and is
        // saved as 1 and 2. After Yes the other list appears in its stored order, 3 before 7, and
        // both tables keep their numbers.
        QTest::newRow("No keeps the moves on show and saves them")
            << int(vbNo) << QStringList{"B1", "A1"} << QStringList{"A1/2", "B1/1"} << QStringList{"E1/7", "E2/3"};
        QTest::newRow("Yes drops the moves and saves nothing")
            << int(vbYes) << QStringList{"E2", "E1"} << QStringList{"A1/4", "B1/5"} << QStringList{"E1/7", "E2/3"};
    }
    void changingTheDepartmentAsksBeforeDroppingMoves()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, bio);
        QFETCH(QStringList, end);
        // Written in full because the QStringList fetched above is also called bio and hides the
        // function of that name.
        deftest::bio({{"Code", "A1"}, {"PrintPriority", 4}});
        deftest::bio({{"Code", "B1"}, {"PrintPriority", 5}});
        def("EndTestDefinitions", {{"Code", "E1"}, {"PrintPriority", 7}});
        def("EndTestDefinitions", {{"Code", "E2"}, {"PrintPriority", 3}});
        auto f = openScreen<frmPrintPriorities>();
        f->g->setRow(2);
        f->cmdMoveUp->click();
        // The click on the other department raises the question, so the answer has to be waiting.
        BoxHook::push(long(answer));
        f->optDepartment[1]->click();
        QCOMPARE(BoxHook::last().text,
                 QString("Changes are not saved. Are you sure you wish to change the department without saving"));
        QCOMPARE(tst_depttestlistscreens::column(f->g, 1), shown);
        QCOMPARE(f->optDepartment[answer == vbYes ? 1 : 0]->isChecked(), true);
        QCOMPARE(f->cmdSave->isHidden(), answer == vbYes);
        // Save is hidden after Yes, as there is nothing left to save, so it is clicked in the case
        // of No alone.
        if (!f->cmdSave->isHidden())
            f->cmdSave->click();
        QCOMPARE(values("SELECT Code, PrintPriority FROM BioTestDefinitions ORDER BY Code"), bio);
        QCOMPARE(values("SELECT Code, PrintPriority FROM EndTestDefinitions ORDER BY Code"), end);
    }

    // One line per short name, stored as shown; a units picker put away
    // unchosen changes nothing and frees the screen; a refused save says so.
    void printOrderLinesStoreWhatTheyShow_data()
    {
        // The road picks the steps taken below. An empty stored list stands for rows that must be
        // as they were before the screen opened.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("bands of one short name with other decimals")
            << "decimals" << QStringList{"K"} << QStringList{"K/1/2/mmol/L", "K/1/2/mmol/L"};
        QTest::newRow("units picker put away by Escape") << "escape" << QStringList{"K"} << QStringList{};
        QTest::newRow("keys typed in the units picker choose no units")
            << "keys" << QStringList{"K"} << QStringList{};
        QTest::newRow("a save the database refuses") << "refused" << QStringList{"K"} << QStringList{};
    }
    void printOrderLinesStoreWhatTheyShow()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, stored);
        addRow("UN", "1", "mmol/L", 1);
        addRow("UN", "2", "g/L", 2);
        // Two age bands of one short name that differ in decimals, 1 and 2. They share a line,
        // which shows the 1 of the first band.
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 1}, {"DP", 1}, {"Units", "mmol/L"}, {"AgeToDays", 364}});
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 1}, {"DP", 2}, {"Units", "mmol/L"}, {"AgeFromDays", 365}});
        const QStringList before =
            values("SELECT ShortName, PrintPriority, DP, Units FROM BioTestDefinitions ORDER BY AgeFromDays");
        auto f = openScreen<frmBioPODPU>();
        QCOMPARE(tst_depttestlistscreens::column(f->grdBio, 0), listed);
        if (road == QLatin1String("decimals")) {
            f->grdBio->clickCell(1, 1);
            // The click takes the decimals from 1 to 2. The second band already had 2, but the
            // first did not, and the Save has to give both the number shown.
            QCOMPARE(f->grdBio->textMatrix(1, 1), QString("2"));
            f->cmdSave->click();
        } else if (road == QLatin1String("escape")) {
            // Column 2 opens the units picker, and the grid is locked as long as it is open.
            // Escape has to hide the picker and unlock the grid, or the screen would be stuck.
            f->grdBio->clickCell(1, 2);
            QVERIFY(!f->lUnits->isHidden() && !f->grdBio->isEnabled());
            QTest::keyClick(f->lUnits, Qt::Key_Escape);
            QVERIFY(f->lUnits->isHidden());
            QVERIFY(f->grdBio->isEnabled() && f->cmdCancel->isEnabled());
            QCOMPARE(f->grdBio->textMatrix(1, 2), QString("mmol/L"));
            QVERIFY(f->cmdSave->isHidden());
        } else if (road == QLatin1String("keys")) {
            f->grdBio->clickCell(1, 2);
            // Arrow keys, End and a letter can move the highlight in a list box. None of them is a
            // choice, so the picker stays open and the cell keeps its units.
            for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_G, Qt::Key_Up})
                QTest::keyClick(f->lUnits, key);
            QVERIFY(!f->lUnits->isHidden() && !f->grdBio->isEnabled());
            QCOMPARE(f->grdBio->textMatrix(1, 2), QString("mmol/L"));
            QTest::keyClick(f->lUnits, Qt::Key_Escape);
            QVERIFY(f->cmdSave->isHidden());
        } else {
            f->grdBio->clickCell(1, 1);
            BoxHook::reset();
            {
                // Updates are refused for the length of this block. The edit is still unsaved
                // afterwards, so Save has to stay on show.
                RefuseWrites refuse("BioTestDefinitions", "UPDATE");
                f->cmdSave->click();
            }
            QCOMPARE(BoxHook::texts(), QStringList{"The list was not saved."});
            QVERIFY(!f->cmdSave->isHidden());
        }
        QCOMPARE(values("SELECT ShortName, PrintPriority, DP, Units FROM BioTestDefinitions ORDER BY AgeFromDays"),
                 stored.isEmpty() ? before : stored);
    }

    void decimalsUnitsAndOrderByShortName()
    {
        addRow("UN", "1", "mmol/L", 1);
        addRow("UN", "2", "g/L", 2);
        bio({{"ShortName", "Na"}, {"PrintPriority", 1}, {"DP", 3}, {"Units", "mmol/L"}});
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 2}, {"DP", 1}, {"Units", "mmol/L"}});
        auto f = openScreen<frmBioPODPU>();
        QCOMPARE(tst_depttestlistscreens::column(f->grdBio, 0), (QStringList{"Na", "K"}));
        QVERIFY(f->cmdSave->isHidden() && f->cmdUp->isHidden());
        QStringList cycle;
        // The decimals run from 0 to 4 and then start again: from 3 the five clicks give 4, 0, 1,
        // 2 and 3, which is the value read.
        for (int i = 0; i < 5; ++i) {
            f->grdBio->clickCell(1, 1);
            cycle << f->grdBio->textMatrix(1, 1);
        }
        QCOMPARE(cycle, (QStringList{"4", "0", "1", "2", "3"}));
        // Stepped round to the decimals read: nothing to save.
        QVERIFY(f->cmdSave->isHidden());
        // A sixth click leaves 4, which differs from the 3 read, so Save appears.
        f->grdBio->clickCell(1, 1);
        QVERIFY(!f->cmdSave->isHidden());

        f->grdBio->clickCell(2, 2);
        QVERIFY(!f->lUnits->isHidden());
        QVERIFY(!f->grdBio->isEnabled() && !f->cmdSave->isEnabled());
        // setCurrentIndex does not emit activated, the signal a user's choice sends, so the test
        // emits it by hand. Index 1 is g/L, the second unit by list order.
        f->lUnits->setCurrentIndex(1);
        emit f->lUnits->activated(1);
        QCOMPARE(f->grdBio->textMatrix(2, 2), QString("g/L"));
        QVERIFY(f->lUnits->isHidden() && f->grdBio->isEnabled());

        // A click on the name chooses the line for moving and brings up the move button.
        f->grdBio->clickCell(2, 0);
        QVERIFY(!f->cmdUp->isHidden());
        QTest::mousePress(f->cmdUp, Qt::LeftButton);
        QTest::mouseRelease(f->cmdUp, Qt::LeftButton);
        QCOMPARE(tst_depttestlistscreens::column(f->grdBio, 0), (QStringList{"K", "Na"}));
        // The mark goes with the line: K is now in row 1 and still yellow.
        QCOMPARE(f->grdBio->cellBackColor(1, 0), QColor(Qt::yellow));

        BoxHook::push(vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        // One Save has stored three kinds of edit: the new order, the 4 decimals of Na and the
        // units of K.
        QCOMPARE(values("SELECT ShortName, PrintPriority, DP, Units FROM BioTestDefinitions ORDER BY PrintPriority"),
                 (QStringList{"K/1/1/g/L", "Na/2/4/mmol/L"}));
    }

    // Leaving asks only when a line differs from what was read, whatever
    // road: a move and a move back, or decimals stepped round, is no change.
    void printOrderLeftAsksOnlyWhenChanged_data()
    {
        // The edit and the way of leaving vary separately. Escape and the close box are each tried
        // with and without a change, so neither can skip the question or ask it needlessly.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("asked");
        QTest::newRow("opened and left by Escape") << "" << "escape" << false;
        QTest::newRow("opened and left by the close box") << "" << "close" << false;
        QTest::newRow("a move and a move back, Cancel") << "back" << "cancel" << false;
        QTest::newRow("decimals stepped, Escape") << "decimals" << "escape" << true;
        QTest::newRow("decimals stepped, the close box") << "decimals" << "close" << true;
        QTest::newRow("a line moved, Cancel") << "move" << "cancel" << true;
    }
    void printOrderLeftAsksOnlyWhenChanged()
    {
        QFETCH(QString, edit);
        QFETCH(QString, road);
        QFETCH(bool, asked);
        bio({{"ShortName", "Na"}, {"PrintPriority", 1}, {"DP", 3}, {"Units", "mmol/L"}});
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 2}, {"DP", 1}, {"Units", "mmol/L"}});
        const QString sql = "SELECT ShortName, PrintPriority, DP, Units FROM BioTestDefinitions ORDER BY ShortName";
        const QStringList before = values(sql);
        auto f = openScreen<frmBioPODPU>();
        if (edit == QLatin1String("decimals")) {
            f->grdBio->clickCell(1, 1);
        } else if (edit == QLatin1String("move") || edit == QLatin1String("back")) {
            // The line has to be chosen first, as the two calls below move the chosen line. K goes
            // up to row 1 and, for "back", down again to row 2.
            f->grdBio->clickCell(2, 0);
            f->FireUp();
            if (edit == QLatin1String("back"))
                f->FireDown();
        }
        // Save is on show in just the cases where leaving asks: both depend on whether a line
        // differs from what was read.
        QCOMPARE(f->cmdSave->isHidden(), !asked);
        BoxHook::reset();
        // No is queued for all cases. Where the question comes it keeps the screen visible, and
        // where it does not the screen is gone.
        BoxHook::push(vbNo);
        if (road == QLatin1String("escape"))
            QTest::keyClick(f.get(), Qt::Key_Escape);
        else if (road == QLatin1String("close"))
            f->close();
        else
            f->cmdCancel->click();
        QCOMPARE(BoxHook::shown().size(), asked ? 1 : 0);
        QCOMPARE(f->isVisible(), asked);
        if (asked) {
            QCOMPARE(BoxHook::last().text, QString("Cancel without saving?"));
            // Yes closes the screen and drops the edit, so the rows read at the end are the same
            // as before in all the cases.
            BoxHook::push(vbYes);
            f->cmdCancel->click();
            QVERIFY(!f->isVisible());
        }
        BoxHook::reset();
        QCOMPARE(values(sql), before);
    }

    // A save refused because another workstation changed a column the user
    // changed says so in one sentence and keeps the typing; the cells nobody
    // touched take the stored values, so that a second Save writes knowingly.
    void printOrderRefusedKeepsTheTyping()
    {
        addRow("UN", "1", "mmol/L", 1);
        addRow("UN", "2", "g/L", 2);
        bio({{"ShortName", "Na"}, {"PrintPriority", 1}, {"DP", 3}, {"Units", "mmol/L"}});
        bio({{"ShortName", "K"}, {"Code", "K"}, {"PrintPriority", 2}, {"DP", 1}, {"Units", "mmol/L"}});
        auto f = openScreen<frmBioPODPU>();
        // The user changes one cell, the decimals of Na, from 3 to 4.
        f->grdBio->clickCell(1, 1);
        QCOMPARE(f->grdBio->textMatrix(1, 1), QString("4"));
        // Elsewhere the decimals of Na become 2, which clashes with the edit, and the units of
        // both tests become g/L, which the user has not touched.
        db::exec(0, "UPDATE BioTestDefinitions SET DP = 2, Units = 'g/L' WHERE ShortName = 'Na'");
        db::exec(0, "UPDATE BioTestDefinitions SET Units = 'g/L' WHERE ShortName = 'K'");
        f->cmdSave->click();
        QVERIFY(BoxHook::last().text.contains("changed at another workstation"));
        // The table holds the other workstation's values alone. Nothing of the refused Save has
        // got in, not even for part of a row.
        QCOMPARE(values("SELECT ShortName, DP, Units FROM BioTestDefinitions ORDER BY PrintPriority"),
                 (QStringList{"Na/2/g/L", "K/1/g/L"}));
        // The typed 4 stays in its cell, while both units have turned to g/L as now stored. Had
        // the old mmol/L stayed, the next Save could put it back over the other workstation's
        // change.
        QCOMPARE(tst_depttestlistscreens::column(f->grdBio, 1), (QStringList{"4", "1"}));
        QCOMPARE(tst_depttestlistscreens::column(f->grdBio, 2), (QStringList{"g/L", "g/L"}));
        QVERIFY(!f->cmdSave->isHidden());
        // The values read are now the current ones, so the same edit is accepted and 4 replaces
        // the 2.
        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(values("SELECT ShortName, DP, Units FROM BioTestDefinitions ORDER BY PrintPriority"),
                 (QStringList{"Na/4/g/L", "K/1/g/L"}));
    }
};

QV_TEST(TestDeptTestListScreens)

} // namespace tst_depttestlistscreens

#include "tst_depttestlistscreens.moc"
