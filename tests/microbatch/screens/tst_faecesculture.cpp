// The faeces culture batches as a user works them: results cycled by clicks
// and set-all buttons, saved on the rows the user changed, and the lactose
// readings' five characters and bit sums.
#include "UrineBatchFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "microbatch/FaecesCulture.h"
#include "db/TextAsTyped.h"
#include "microbatch/screens/frmBatECPS.h"
#include "microbatch/screens/frmBatLactose.h"
#include "support/OpenScreen.h"
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace urinebatchtest;

namespace tst_faecesculture {

// Stores a request under the typed number plus Offset, the number the tables hold. The tests pass
// and compare typed numbers throughout, so the offset is added here and in the two helpers below
// and nowhere else in the set-up by helper. The two flags decide which of the screen's grids can
// list the sample.
void addFaecalRequest(qint64 typed, bool coli0157, bool camp)
{
    db::insert(qvtest::conn(), QStringLiteral("FaecalRequests"),
               {{QStringLiteral("SampleID"), typed + Offset}, {QStringLiteral("Coli0157"), coli0157 ? 1 : 0},
                {QStringLiteral("Campylobacter"), camp ? 1 : 0}});
}

// Upserts on SampleID: the first call for a sample creates its Faeces row, a later one changes the
// one named column and leaves the others. The tests lean on both, to make a row that can be listed
// and, once a screen is open, to play a change made at another workstation.
void setFaeces(qint64 typed, const QString& column, const QVariant& value)
{
    db::upsert(qvtest::conn(), QStringLiteral("Faeces"), {QStringLiteral("SampleID")},
               {{QStringLiteral("SampleID"), typed + Offset}, {column, value}});
}

// The column name is put into the SQL text because a placeholder can stand for a value but not for
// a name. A NULL column turns into an empty string, so a compare with "" cannot tell a column
// never written from one written empty; where that matters the tests count rows instead.
QString faeces(qint64 typed, const QString& column)
{
    return db::scalar(0, QStringLiteral("SELECT %1 FROM Faeces WHERE SampleID = ?").arg(column), {typed + Offset})
        .toString();
}

// The typed numbers in listed order. Row 0 holds the headings, so reading starts at row 1.
QStringList numbers(const FlexGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, 0);
    return out;
}

class TestFaecesCulture : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        useOffset();
        qvtest::logOnTester();
    }
    // Closes what a test left open, whether on purpose or because a check failed halfway, so that
    // the next test opens a fresh screen. The culture screen asks before it drops entered results,
    // so its Yes is queued before unload; the lactose screen has its guard dropped instead and so
    // asks nothing.
    void cleanup()
    {
        if (Screen::isLoaded<frmBatECPS>()) {
            BoxHook::push(vbYes);
            Screen::instance<frmBatECPS>().unload();
        }
        if (Screen::isLoaded<frmBatLactose>()) {
            Screen::instance<frmBatLactose>().leaveGuard().drop();
            Screen::instance<frmBatLactose>().unload();
        }
    }

    // The cycle runs empty, Neg, Pos, empty. Results loaded from the table show as the long words
    // and clicked ones as the short, so both forms have to be understood: "Negative" goes on to
    // "Pos" just as "Neg" does. A text outside the cycle is returned as it came, so a click cannot
    // destroy it.
    void cultureResultsCycle_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty to Neg") << "" << "Neg";
        QTest::newRow("Negative to Pos") << "Negative" << "Pos";
        QTest::newRow("Pos to empty") << "Positive" << "";
        QTest::newRow("another text stays") << "Mixed" << "Mixed";
    }
    void cultureResultsCycle()
    {
        QFETCH(QString, shown);
        QFETCH(QString, next);
        QCOMPARE(NextCultureResult(shown), next);
    }

    // Three samples take the three ways through a save: 1 is clicked to Neg, 2 is clicked twice to
    // Pos and 3 is left alone.
    void aPositiveO157StaysListedAndANegativeLeaves()
    {
        addFaecalRequest(1, true, false);
        addFaecalRequest(2, true, false);
        addFaecalRequest(3, true, false);
        auto& f = qvtest::openScreen<frmBatECPS>();
        QCOMPARE(numbers(f.grdCul[0]), (QStringList{"1", "2", "3"}));
        f.grdCul[0]->clickCell(1, 1); // Neg
        f.grdCul[0]->clickCell(2, 1);
        f.grdCul[0]->clickCell(2, 1); // Pos
        f.cmdSave->click();
        QVERIFY(!Screen::isLoaded<frmBatECPS>());
        // A negative is final and gets its report text along with the letter N. A positive is
        // stored as P with an empty report.
        QCOMPARE(faeces(1, "pc0157") + "|" + faeces(1, "pc0157report"), QString("N|E Coli 0157 Not Isolated"));
        QCOMPARE(faeces(2, "pc0157") + "|" + faeces(2, "pc0157report"), QString("P|"));
        QCOMPARE(count("Faeces"), qint64(2)); // the empty result is not written
        auto& again = qvtest::openScreen<frmBatECPS>();
        // Opened again, the list has lost 1, which is resulted negative. The positive 2 stays
        // beside the untouched 3, and now shows the long word because it comes from the table.
        QCOMPARE(numbers(again.grdCul[0]), (QStringList{"2", "3"}));
        QCOMPARE(again.grdCul[0]->textMatrix(1, 1), QString("Positive"));
    }

    void campylobacterNeedsAFaecesRowAndLeavesOnceResulted()
    {
        addFaecalRequest(5, false, true);
        addFaecalRequest(6, false, true); // no Faeces row: not listed
        // UserName is only a column to write so that the Faeces row exists; no camp value is set,
        // which leaves sample 5 still to be resulted. Sample 6 has the same request and differs in
        // the missing row alone.
        setFaeces(5, "UserName", "LOGIN");
        auto& f = qvtest::openScreen<frmBatECPS>();
        QCOMPARE(numbers(f.grdCul[1]), QStringList{"5"});
        // The set-all button with index 1 fills the grid with index 1, and the result it sets is
        // saved like a clicked one.
        f.cmdSet[1]->click();
        QCOMPARE(f.grdCul[1]->textMatrix(1, 1), QString("Neg"));
        f.cmdSave->click();
        QCOMPARE(faeces(5, "camp") + "|" + faeces(5, "CampCulture"), QString("N|Not Isolated"));
        QVERIFY(LoadCampBatch().isEmpty());
    }

    // A sample validated, or resulted at another workstation, after it was
    // listed keeps its stored result (a positive saved over another's
    // negative would stand beside its "Not Isolated" report); the user is
    // told which, and the others are written.
    void aSampleValidatedSinceTheListKeepsItsResult_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("resultedElsewhere");
        QTest::newRow("E. coli O157, culture section validated") << 0 << false;
        QTest::newRow("Campylobacter, Faeces row validated") << 1 << false;
        QTest::newRow("E. coli O157 resulted at another workstation") << 0 << true;
        QTest::newRow("Campylobacter resulted at another workstation") << 1 << true;
    }
    // Samples 7 and 8 are listed alike, then 7 alone is changed behind the open screen. Set-all
    // puts Neg on both, so the save has one row to leave out and one to write.
    void aSampleValidatedSinceTheListKeepsItsResult()
    {
        QFETCH(int, grid);
        QFETCH(bool, resultedElsewhere);
        for (qint64 n : {7, 8}) {
            addFaecalRequest(n, grid == 0, grid == 1);
            setFaeces(n, "UserName", "LOGIN");
        }
        auto& f = qvtest::openScreen<frmBatECPS>();
        QCOMPARE(numbers(f.grdCul[grid]), (QStringList{"7", "8"}));
        const QString column = grid == 0 ? "pc0157" : "camp";
        // The change must come after the screen has read its list, otherwise 7 would not be
        // offered at all. For O157 the lock is a PrintValidLog row for the sample, for
        // Campylobacter it is the Valid column of the Faeces row, so the save has to look in a
        // different place for each grid.
        if (resultedElsewhere)
            setFaeces(7, column, "P");
        else if (grid == 0)
            db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                       {{QStringLiteral("SampleID"), 7 + Offset}, {QStringLiteral("Department"), QStringLiteral("D")},
                        {QStringLiteral("Valid"), 1}});
        else
            setFaeces(7, "Valid", 1);
        f.cmdSet[grid]->click();
        // The answer is queued before the click because Save shows its message while it runs.
        BoxHook::push(vbOK);
        f.cmdSave->click();
        // With a result from elsewhere the stored P survives the Neg set here. With a validation
        // the column stays unset, as it was when listed.
        QCOMPARE(faeces(7, column), resultedElsewhere ? QString("P") : QString());
        QCOMPARE(faeces(8, column), QString("N"));
        // The message names the sample by its typed number, without Offset.
        QCOMPARE(BoxHook::last().text, QString("Validated or stored at another workstation meanwhile, so not changed here: 7"));
        // One sample left out does not hold the screen open: the rest is stored and it closes as
        // after a full save.
        QVERIFY(!Screen::isLoaded<frmBatECPS>());
    }

    // Results entered and not saved are asked about when the screen closes.
    void exitAsksAboutEnteredResults()
    {
        addFaecalRequest(9, true, false);
        auto& f = qvtest::openScreen<frmBatECPS>();
        f.cmdSet[0]->click();
        // No to this question means stay, so the screen is still loaded afterwards with the Neg in
        // its cell. The cleanup then closes it with a Yes.
        BoxHook::push(vbNo);
        f.cmdCancel->click();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(Screen::isLoaded<frmBatECPS>());
        QCOMPARE(f.grdCul[0]->textMatrix(1, 1), QString("Neg"));
    }

    // With nothing to list, row 1 is still there as a blank row without a sample number. Set-all
    // has to pass over it, or Save would have a result that belongs to no sample.
    void setAllOnAnEmptyGridChangesNothing()
    {
        auto& f = qvtest::openScreen<frmBatECPS>();
        f.cmdSet[0]->click();
        QCOMPARE(f.grdCul[0]->textMatrix(1, 1), QString());
        f.cmdSave->click();
        QCOMPARE(count("Faeces"), qint64(0));
    }

    // The twenty columns are five groups of four: Up, lactose, urea, purity, for organisms 1 to 4
    // and then selenite. Lactose is thus columns 2, 6, 10, 14 and 18. Lactose and urea are stored
    // as five characters, one a group, with a blank for no reading; Screen and purity are stored
    // as sums of 1, 2, 4, 8 and 16.
    void lactoseReadingsAreStoredByGroup_data()
    {
        QTest::addColumn<QList<int>>("clicks"); // grid columns clicked once each, in order
        QTest::addColumn<QString>("lact");
        QTest::addColumn<QString>("urea");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("purity");
        // A column whose readings nobody set is not written: it stays as stored (none).
        QTest::newRow("a lactose Pos for organism 2 only") << QList<int>{6, 6} << " P   " << "" << "" << "";
        // Column 1 is Up for the first group and column 17 Up for the fifth: 1 + 16 = 17.
        QTest::newRow("Up on organism 1 and selenite") << QList<int>{1, 17} << "" << "" << "17" << "";
        // A purity cell goes from empty to OK to Con. Column 4, clicked twice, ends at Con and
        // adds nothing; column 8, clicked once, is OK for organism 2 and gives the 2.
        QTest::newRow("Con purity is not OK") << QList<int>{4, 4, 8} << "" << "" << "" << "2";
        // Column 19 is urea in the fifth group, so the N stands in the fifth place after four
        // blanks.
        QTest::newRow("urea Neg on selenite") << QList<int>{19} << "" << "    N" << "" << "";
    }
    void lactoseReadingsAreStoredByGroup()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, lact);
        QFETCH(QString, urea);
        QFETCH(QString, screen);
        QFETCH(QString, purity);
        // This is the one sample in the table, so it stands in grid row 1, where the clicks below
        // go.
        setFaeces(9, "Pc", "P");
        auto& f = qvtest::openScreen<frmBatLactose>();
        QCOMPARE(f.windowTitle(), QString("Quorvane - Batch Entry - Lactose/Urea & Purity"));
        // A column named twice is clicked twice and moves on two steps of its cycle: 6, 6 takes
        // lactose from empty through Neg to Pos.
        for (int c : clicks)
            f.grdLact->clickCell(1, c);
        f.cmdSave->click();
        QVERIFY(!Screen::isLoaded<frmBatLactose>());
        QCOMPARE(faeces(9, "lact"), lact);
        QCOMPARE(faeces(9, "urea"), urea);
        QCOMPARE(faeces(9, "Screen"), screen);
        QCOMPARE(faeces(9, "purity"), purity);
    }

    void storedReadingsShowAgainAndConReadsBackEmpty()
    {
        setFaeces(10, "selenite", "P");
        db::exec(0, "UPDATE Faeces SET lact = ' P  N', urea = 'N    ', Screen = '3', purity = '16' WHERE SampleID = ?",
                 {10 + Offset});
        // Reads the stored forms back into cells, counted from 0 where the grid columns count from
        // 1. Screen 3 is 1 + 2, Up in cells 0 and 4; the P in second place is cell 5 and the N in
        // fifth place cell 17; the urea N is cell 2; purity 16 is the fifth group, cell 19.
        QCOMPARE(LactoseCells("3", " P  N", "N    ", "16"),
                 (QStringList{"Up", "", "Neg", "", "Up", "Pos", "", "", "", "", "", "", "", "", "", "", "", "Neg", "",
                              "OK"}));
        auto& f = qvtest::openScreen<frmBatLactose>();
        QCOMPARE(f.grdLact->textMatrix(1, 6), QString("Pos"));
        f.grdLact->clickCell(1, 20); // OK to Con
        QCOMPARE(f.grdLact->textMatrix(1, 20), QString("Con"));
        f.cmdSave->click();
        // Taking OK away from selenite leaves 16 - 16 = 0. The column was changed, so the 0 is
        // written and is not the same as a column never set.
        QCOMPARE(faeces(10, "purity"), QString("0"));
        QCOMPARE(faeces(10, "lact"), QString(" P  N"));
        // Con has no mark of its own in the sum, so after a save it cannot be told from a cell
        // nobody set. Cell 19 is grid column 20.
        QCOMPARE(LoadLactoseBatch().first().cells.at(19), QString());
    }

    void lactoseWritesOnlyChangedRows()
    {
        setFaeces(11, "Pc", "P");
        setFaeces(12, "Pc", "P");
        auto& f = qvtest::openScreen<frmBatLactose>();
        // The button fills column 10 on both rows, so both differ from the list at this point.
        f.bl[3]->click(); // Lac Neg on organism 3 for every row
        // Two clicks take Neg through Pos to empty, which is what was listed. The row then counts
        // as unchanged and its lact column stays unset, not five blanks.
        f.grdLact->clickCell(2, 10); // and back to empty on the second row
        f.grdLact->clickCell(2, 10);
        f.cmdSave->click();
        QCOMPARE(faeces(11, "lact"), QString("  N  "));
        QCOMPARE(faeces(12, "lact"), QString());
    }

    // Readings are written over the row as listed: a reading changed, a row
    // validated or removed at another workstation since refuses the save in one
    // sentence, nothing is stored and the readings set stay on the screen; a
    // change elsewhere to a column the save does not touch stays.
    void lactoseSaveOverARowChangedElsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("lact");
        QTest::addColumn<QString>("urea");
        QTest::newRow("the lactose readings changed") << "UPDATE Faeces SET lact = 'P' WHERE SampleID = ?" << true << "P"
                                                      << "N    ";
        QTest::newRow("the row validated") << "UPDATE Faeces SET Valid = 1 WHERE SampleID = ?" << true << " P   "
                                           << "N    ";
        // The save touches lactose alone, so the urea stored meanwhile is no conflict and must not
        // be put back to the value listed.
        QTest::newRow("the urea readings changed, not set here")
            << "UPDATE Faeces SET urea = 'P    ' WHERE SampleID = ?" << false << "NP   " << "P    ";
        QTest::newRow("nothing changed elsewhere") << "" << false << "NP   " << "N    ";
    }
    void lactoseSaveOverARowChangedElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, lact);
        QFETCH(QString, urea);
        setFaeces(13, "Pc", "P");
        // The blanks carry the position of a reading: " P   " without its first blank would read
        // as organism 1.
        db::exec(0, "UPDATE Faeces SET lact = ?, urea = ? WHERE SampleID = ?",
                 {db::asTyped(" P   "), db::asTyped("N    "), 13 + Offset});
        auto& f = qvtest::openScreen<frmBatLactose>();
        f.grdLact->clickCell(1, 2); // lactose Neg on organism 1
        // Runs between the reading entered and the Save, so the table no longer matches what the
        // screen read when it opened.
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere, {13 + Offset});
        // Clears earlier boxes and answers, then queues the OK that a refusal needs.
        BoxHook::reset();
        BoxHook::push(vbOK);
        f.cmdSave->click();
        QCOMPARE(faeces(13, "lact"), lact);
        QCOMPARE(faeces(13, "urea"), urea);
        // An accepted save closes the screen; a refused one keeps it, because the readings entered
        // exist nowhere else.
        QCOMPARE(Screen::isLoaded<frmBatLactose>(), refused);
        if (refused) {
            // A row validated meanwhile is refused in the lock's own sentence.
            QCOMPARE(BoxHook::last().text,
                     elsewhere.contains(QLatin1String("Valid = 1"))
                         ? QString("Sample 13 was validated at another workstation after you opened it. Nothing "
                                   "was saved; your entries are still on the screen.")
                         : QString("The lactose and urea readings of sample 13 were changed at another workstation "
                                   "after you opened it (lactose). Nothing was saved; your entries are still on the "
                                   "screen."));
            // Also a row validated meanwhile, which the list no longer takes.
            QCOMPARE(f.grdLact->textMatrix(1, 0), QString("13"));
            QCOMPARE(f.grdLact->textMatrix(1, 2), QString("Neg"));
            // A second Save writes nothing over the lock.
            if (elsewhere.contains(QLatin1String("Valid = 1"))) {
                // The first OK was used up by the first refusal, so the second needs its own.
                BoxHook::push(vbOK);
                f.cmdSave->click();
                QCOMPARE(faeces(13, "lact"), lact);
                QVERIFY(BoxHook::last().text.startsWith("Sample 13 was validated at another workstation"));
            }
        }
    }

    // Readings set and not saved are asked about at Exit, Escape and the close
    // box; readings left as listed ask nothing and write nothing.
    void lactoseAsksAboutReadingsLeftUnsaved_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("set");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("stored");
        QTest::newRow("as listed, Escape") << "Escape" << false << 0L << false << "";
        QTest::newRow("as listed, close box") << "close" << false << 0L << false << "";
        QTest::newRow("set, Escape, No") << "Escape" << true << long(vbNo) << false << "";
        QTest::newRow("set, close box, Cancel") << "close" << true << long(vbCancel) << true << "";
        QTest::newRow("set, Exit, Yes") << "Exit" << true << long(vbYes) << false << "  N  ";
    }
    void lactoseAsksAboutReadingsLeftUnsaved()
    {
        QFETCH(QString, road);
        QFETCH(bool, set);
        QFETCH(long, answer);
        QFETCH(bool, stays);
        QFETCH(QString, stored);
        setFaeces(11, "Pc", "P");
        auto& f = qvtest::openScreen<frmBatLactose>();
        if (set)
            f.bl[3]->click();
        // Emptied here so that the boxes counted below are those of the closing alone.
        BoxHook::reset();
        if (answer != 0)
            BoxHook::push(answer);
        if (road == QLatin1String("Escape"))
            QTest::keyClick(&f, Qt::Key_Escape);
        else if (road == QLatin1String("close"))
            f.close();
        else
            f.cmdCancel->click();
        // Checks both directions: one question when a reading was set, and none at all when the
        // rows are as listed.
        QCOMPARE(BoxHook::shown().size(), answer != 0 ? 1 : 0);
        if (answer != 0)
            QVERIFY(BoxHook::shown().first().text.endsWith(QLatin1String("Save?")));
        // The loaded check stands first because f refers to the screen itself; once that is
        // unloaded, f must not be used, and the && stops before it.
        QCOMPARE(Screen::isLoaded<frmBatLactose>() && f.isVisible(), stays);
        QCOMPARE(faeces(11, "lact"), stored);
        if (stays)
            QCOMPARE(f.grdLact->textMatrix(1, 10), QString("Neg"));
    }
};

} // namespace tst_faecesculture

using tst_faecesculture::TestFaecesCulture;
// The moc file is included at the end because the Q_OBJECT class is declared in this source file
// and not in a header.
QV_TEST(TestFaecesCulture)
#include "tst_faecesculture.moc"
