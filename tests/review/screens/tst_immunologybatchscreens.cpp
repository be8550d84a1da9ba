// The immunology batch screens offscreen, by keys and clicks: the autoimmune
// panel of a range of samples and the HIV results of a range of numbers.
#include "../ReviewFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "review/screens/ImmunologyBatchScreens.h"
#include "support/OpenScreen.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace reviewtest;

namespace tst_immunologybatchscreens {

// Puts a test on order for a sample. The autoimmune list shows requests as well as results, and a
// save that stores a result removes the matching request, which requests() lets a test count.
void request(qint64 sample, const QString& code)
{
    db::insert(db::Cnxn(0), "ImmRequests", {{"SampleID", sample}, {"Code", code}, {"SampleType", "S"}});
}

// Stores a result behind the screen's back, under operator "OLD". A row the screen writes carries
// qv::UserCode, so the Operator column tells a later check whether a save touched the row. Called
// after a list has been read, it plays the part of another workstation.
void immResult(qint64 sample, const QString& code, const QString& result, int valid = 0)
{
    db::insert(db::Cnxn(0), "ImmResults",
               {{"SampleID", sample}, {"Code", code}, {"Result", result}, {"Valid", valid}, {"Operator", "OLD"}});
}

// Gives the stored result of one test, or an empty Row when there is none. Tests use count() == 0
// on it to prove that nothing was written.
db::Row stored(qint64 sample, const QString& code)
{
    const QList<db::Row> r = db::rows(
        0, QStringLiteral("SELECT Result, Valid, Operator FROM ImmResults WHERE SampleID = ? AND Code = ?"),
        {sample, code});
    return r.isEmpty() ? db::Row() : r.first();
}

int requests(qint64 sample)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM ImmRequests WHERE SampleID = ?"), {sample}).toInt();
}

// Sets the current cell first and then raises the signal by hand. clicked() carries no arguments,
// so the row and column must already stand in the grid when the screen's handler runs.
void click(qv::FlexGrid* g, int row, int col)
{
    g->setRow(row);
    g->setCol(col);
    emit g->clicked();
}

QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    // Starts at row 1 because row 0 is the heading. A grid with nothing listed still has one blank
    // row, so it gives one empty string and not an empty list.
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

template <class T>
void unloadIfLoaded()
{
    // Asks isLoaded first because a test may already have left the screen by one of its roads. The
    // guard is dropped before the unload so that entries a test left unsaved raise no question
    // during cleanup.
    if (qv::Screen::isLoaded<T>()) {
        qv::Screen::instance<T>().leaveGuard().drop();
        qv::Screen::instance<T>().unload();
    }
}

// Leaves a screen by a road: Escape, the close box, Exit, or the screen's
// button for another range ("other").
void leaveBy(qv::Screen& s, const QString& road, QPushButton* exit, QPushButton* other)
{
    // A road that matches none of the three names falls through to the other button, so a new road
    // in a data table needs its own branch here.
    if (road == QLatin1String("Escape"))
        QTest::keyClick(&s, Qt::Key_Escape);
    else if (road == QLatin1String("close"))
        s.close();
    else if (road == QLatin1String("Exit"))
        exit->click();
    else
        other->click();
}

// Counts the recorded boxes whose text ends in "Save?". Other boxes, such as the one confirming
// positives or the one reporting stored results, do not count as a question about leaving.
int questions()
{
    int n = 0;
    for (const qv::ShownBox& b : qv::BoxHook::shown())
        n += b.text.endsWith(QLatin1String("Save?")) ? 1 : 0;
    return n;
}

// The autoimmune screen listing 100 to 103.
qv::frmImmBatch& listed()
{
    // The sample numbers land in grid rows 1 to 4, so a sample's row is its number less 99: 103 is
    // row 4. With the data of init() the tests stand in columns 2 ANA, 3 ASMA, 4 AMA and 5 GPC,
    // and the clicks in the tests rely on that order.
    auto& f = qvtest::openScreen<qv::frmImmBatch>();
    f.txtFrom->setText(QStringLiteral("100"));
    f.txtTo->setText(QStringLiteral("103"));
    f.cmdCo->click();
    return f;
}

} // namespace tst_immunologybatchscreens

namespace ib = tst_immunologybatchscreens;

// Drives the two batch screens against a small database and checks three things after each action:
// the grid, the boxes shown and the rows stored. Qt Test runs init() and cleanup() around every
// test function and every data row, so no test sees another's rows or screens. Answers to boxes
// are queued with BoxHook::push before the click that raises them, in the order the boxes will
// appear.
class TestImmunologyBatchScreens : public QObject {
    Q_OBJECT
private slots:
    // The base data covers the cases the lists must tell apart: 100 has two open requests and one
    // result without a request, 101 has a request and a result for the same test, 102 and 103 have
    // a request but no patient. Two rows in ImmResults is the count other tests start from, so an
    // added result here changes their expectations.
    void init()
    {
        reset();
        // Boxes are recorded instead of waiting for a person, which is what lets last() and
        // shown() be read after a click.
        qv::BoxHook::setRecording(true);
        addPatient(100, QStringLiteral("BROWN ANN "));
        ib::request(100, "ANA");
        ib::request(100, "AMA");
        ib::immResult(100, "ASMA", "Negative");
        addPatient(101, QStringLiteral("GREEN BOB"));
        ib::request(101, "ANA");
        ib::immResult(101, "ANA", "Positive");
        ib::request(102, "GPC");
        ib::request(103, "ANA");
        // The list text has blanks around it on purpose: the F2 test expects "Homogeneous" without
        // them.
        db::insert(db::Cnxn(0), "Lists", {{"ListType", "IR"}, {"Code", "HOM"}, {"Text", " Homogeneous "}});
    }
    void cleanup()
    {
        ib::unloadIfLoaded<qv::frmImmBatch>();
        ib::unloadIfLoaded<qv::frmBatchHiv>();
        qv::BoxHook::reset();
    }

    void anEmptyToListsNothing()
    {
        auto& f = qvtest::openScreen<qv::frmImmBatch>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.cmdCo->click();
        // Two rows means the heading and one blank line, the grid's empty state.
        QCOMPARE(f.gBio->rows(), 2);
        QCOMPARE(f.gBio->textMatrix(1, 1), QString());
        QVERIFY(qv::BoxHook::shown().isEmpty());
        // Filling negatives and saving on an empty list must be harmless: the count stays at the
        // two results init() stored.
        f.cmdNeg[0]->click();
        f.cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmResults").toInt(), 2);
    }

    void aRangeBoxRefusesText()
    {
        auto& f = qvtest::openScreen<qv::frmImmBatch>();
        f.txtFrom->setText(QStringLiteral("12a"));
        // setText() does not raise editingFinished, so the check that normally runs when the box
        // is left has to be triggered here.
        emit f.txtFrom->editingFinished();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Number not numeric!"));
        QCOMPARE(f.txtFrom->text(), QString());
    }

    void typedResultsAreStoredUnvalidated()
    {
        auto& f = ib::listed();
        // 102 and 103 have no patient, so they are listed with an empty name. The name of 100 is
        // stored with a trailing blank and shown without it.
        QCOMPARE(ib::column(f.gBio, 0), (QStringList{"BROWN ANN", "GREEN BOB", "", ""}));
        QCOMPARE(ib::column(f.gBio, 1), (QStringList{"100", "101", "102", "103"}));
        QCOMPARE(ib::column(f.gBio, 3), (QStringList{"Negative", "", "", ""}));

        // Clicking an open cell brings the input box over it and enables Save. Typing then goes to
        // tInput, not to the grid.
        ib::click(f.gBio, 1, 2);
        QVERIFY(f.tInput->isVisible());
        QVERIFY(f.cmdSave->isEnabled());
        QTest::keyClicks(f.tInput, QStringLiteral("1/80+"));
        ib::click(f.gBio, 4, 5); // elsewhere: the last "+" is in the cell all the same
        QCOMPARE(f.gBio->textMatrix(1, 2), QStringLiteral("1/80+"));
        f.cmdSave->click();

        const db::Row ana = ib::stored(100, "ANA");
        QCOMPARE(ana["Result"].toString(), QStringLiteral("1/80+"));
        // Valid stays 0: on this screen a save enters a result but does not validate it, unlike
        // the HIV screen, which stores Valid = 1.
        QCOMPARE(ana["Valid"].toInt(), 0);
        QCOMPARE(ana["Operator"].toString(), qv::UserCode);
        QCOMPARE(ib::stored(100, "ASMA")["Operator"].toString(), QStringLiteral("OLD")); // shown, not entered
        QCOMPARE(ib::requests(100), 1); // AMA still on order
        // 101 already had a result and nothing was typed for it, so its request is left as it was.
        QCOMPARE(ib::requests(101), 1);
        QCOMPARE(f.gBio->textMatrix(1, 2), QStringLiteral("1/80+")); // the grid keeps its contents
    }

    // A save must mark its cells as written. If the second one wrote the same cell again, the
    // Printed flag or the operator of a result already reported could change with no new entry.
    void aSecondSaveWritesOnlyWhatWasEnteredSinceTheFirst()
    {
        auto& f = ib::listed();
        ib::click(f.gBio, 1, 2);
        QTest::keyClicks(f.tInput, QStringLiteral("1/80"));
        f.cmdSave->click();
        QCOMPARE(ib::stored(100, "ANA")["Operator"].toString(), qv::UserCode);
        // Printed meanwhile; another scientist sits down and presses Save.
        db::exec(0, "UPDATE ImmResults SET Printed = 1 WHERE SampleID = 100 AND Code = 'ANA'");
        // Changing the user makes a rewrite visible: a row written again by the second save would
        // read "XX" in place of "TE".
        qv::UserCode = QStringLiteral("XX");
        f.cmdSave->click();
        const auto printedBy = [](qint64 sample, const char* code) {
            // value(0) gives an empty Row when the query finds nothing, so a missing result fails
            // the comparison instead of reading past the end of the list.
            const db::Row r = db::rows(0, "SELECT Printed, Operator FROM ImmResults WHERE SampleID = ? AND Code = ?",
                                       {sample, code})
                                  .value(0);
            return QStringList{r["Printed"].toString(), r["Operator"].toString()};
        };
        QCOMPARE(printedBy(100, "ANA"), (QStringList{"1", "TE"}));
        // A cell entered after the first save is the only one written by the next.
        ib::click(f.gBio, 4, 2);
        QTest::keyClicks(f.tInput, QStringLiteral("Negative"));
        f.cmdSave->click();
        QCOMPARE(printedBy(100, "ANA"), (QStringList{"1", "TE"}));
        QCOMPARE(printedBy(103, "ANA"), (QStringList{"0", "XX"}));
    }

    void arrowsCopyAndMove()
    {
        auto& f = ib::listed();
        ib::click(f.gBio, 1, 2);
        QTest::keyClicks(f.tInput, QStringLiteral("1/40"));
        // Down puts "1/40" into row 1 and moves the box to row 2, where it opens with the result
        // already there, "Positive". The steps after it go back up to row 1 and then sideways.
        QTest::keyClick(f.tInput, Qt::Key_Down);
        QCOMPARE(f.gBio->row(), 2);
        QCOMPARE(f.tInput->text(), QStringLiteral("Positive"));
        QTest::keyClick(f.tInput, Qt::Key_Up);
        QTest::keyClick(f.tInput, Qt::Key_Left); // column 2 is the first test: stays
        QCOMPARE(f.gBio->col(), 2);
        QTest::keyClick(f.tInput, Qt::Key_Right);
        QCOMPARE(f.gBio->col(), 3);
        // Read last, after four moves, to show that walking over the cells did not disturb what
        // was typed in the first one.
        QCOMPARE(f.gBio->textMatrix(1, 2), QStringLiteral("1/40"));
    }

    // A code found in the list closes the input box, while an unknown one leaves it open with the
    // text untouched. In both cases the text in the cell is what a save stores.
    void f2TurnsAListCodeIntoItsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("boxShown");
        QTest::newRow("a code of the list gives its text") << "HOM" << "Homogeneous" << false;
        QTest::newRow("an unknown code keeps the typed text") << "XYZ." << "XYZ." << true;
    }
    void f2TurnsAListCodeIntoItsText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(bool, boxShown);
        auto& f = ib::listed();
        ib::click(f.gBio, 4, 2);
        QTest::keyClicks(f.tInput, typed);
        QTest::keyClick(f.tInput, Qt::Key_F2);
        QCOMPARE(f.gBio->textMatrix(4, 2), cell);
        QCOMPARE(f.tInput->isVisible(), boxShown);
        f.cmdSave->click();
        QCOMPARE(ib::stored(103, "ANA")["Result"].toString(), cell);
    }

    void negativeFillsOnlyEmptyRequestedCells()
    {
        auto& f = ib::listed();
        f.cmdNeg[0]->click();
        // The first button fills column 2. 100 and 103 have an open ANA request and get
        // "Negative", 101 keeps "Positive", and 102 stays blank because ANA was not asked for
        // there.
        QCOMPARE(ib::column(f.gBio, 2), (QStringList{"Negative", "Positive", "", "Negative"}));
        f.cmdSave->click();
        // Still "OLD": a cell the button skipped does not count as entered, so the save leaves its
        // row alone.
        QCOMPARE(ib::stored(101, "ANA")["Operator"].toString(), QStringLiteral("OLD"));
        QCOMPARE(ib::stored(102, "ANA").count(), 0);
        QCOMPARE(ib::stored(103, "ANA")["Result"].toString(), QStringLiteral("Negative"));
        // The stored result used up the request for 103.
        QCOMPARE(ib::requests(103), 0);
    }

    void aValidatedResultIsNeverChanged()
    {
        // Inserted before the list is read, so the screen already knows this result is validated.
        // The AMA result further down arrives after the list, so there the save itself has to
        // notice it.
        ib::immResult(102, "GPC", "Weak", 1);
        auto& f = ib::listed();
        ib::click(f.gBio, 3, 5); // validated: no box
        QVERIFY(!f.tInput->isVisible());
        ib::click(f.gBio, 1, 4);
        QTest::keyClicks(f.tInput, QStringLiteral("1/40"));
        // Resulted and validated at the bench meanwhile: "Save" leaves it alone.
        ib::immResult(100, "AMA", "1/160", 1);
        f.cmdSave->click();
        const db::Row ama = ib::stored(100, "AMA");
        QCOMPARE(ama["Result"].toString(), QStringLiteral("1/160"));
        QCOMPARE(ama["Valid"].toInt(), 1);
        // The user is told which typed result was not stored, by sample and test.
        QVERIFY(qv::BoxHook::last().text.contains(QStringLiteral("100 AMA")));
        QCOMPARE(ib::stored(102, "GPC")["Result"].toString(), QStringLiteral("Weak"));
    }

    // A result changed at another workstation after the list was read
    // refuses the save in one sentence and stores nothing; the list is read
    // again with the typing kept, and a second Save writes knowingly.
    void aResultChangedElsewhereRefusesTheSaveKeepingTheTyping()
    {
        auto& f = ib::listed();
        ib::click(f.gBio, 1, 2);
        QTest::keyClicks(f.tInput, QStringLiteral("1/80"));
        ib::click(f.gBio, 4, 2);
        QTest::keyClicks(f.tInput, QStringLiteral("Neg"));
        // Meanwhile: 103's ANA entered at the bench, 100's ASMA (not typed here) corrected.
        ib::immResult(103, "ANA", "Pos");
        db::exec(0, "UPDATE ImmResults SET Result = 'Weak' WHERE SampleID = 100 AND Code = 'ASMA'");
        // Queues the answer to the refusal box that the next click raises.
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave->click();
        // The message names 103 ANA because that cell was typed here and changed elsewhere. 100's
        // ASMA also changed but was not typed here, so it is not named.
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The list of autoimmune results was changed at another workstation after you opened it "
                                "(103 ANA). Nothing was saved; your entries are still on the screen."));
        // The refusal covers the whole save: 100 ANA had no conflict of its own and still was not
        // stored.
        QCOMPARE(ib::stored(100, "ANA").count(), 0);
        QCOMPARE(ib::stored(103, "ANA")["Result"].toString(), QStringLiteral("Pos"));
        QCOMPARE(f.gBio->textMatrix(1, 2), QStringLiteral("1/80"));
        QCOMPARE(f.gBio->textMatrix(4, 2), QStringLiteral("Neg"));
        // The refused save read the list again: a cell without typing now shows the stored value,
        // while the two typed cells above kept theirs.
        QCOMPARE(f.gBio->textMatrix(1, 3), QStringLiteral("Weak"));
        QVERIFY(f.leaveGuard().changed());
        // The list now holds the stored "Pos" as its starting point, so the same typing no longer
        // conflicts and replaces it.
        f.cmdSave->click();
        QCOMPARE(ib::stored(100, "ANA")["Result"].toString(), QStringLiteral("1/80"));
        QCOMPARE(ib::stored(103, "ANA")["Result"].toString(), QStringLiteral("Neg"));
        // The correction made elsewhere survives, because a save writes typed cells and not the
        // whole list.
        QCOMPARE(ib::stored(100, "ASMA")["Result"].toString(), QStringLiteral("Weak"));
        QVERIFY(!f.leaveGuard().changed());
    }

    // A refusal is told once the list is read again, and says what it shows:
    // a result typed here that the list cannot keep on show (validated or
    // stored there since) is named, the rest of the typing stays.
    void aRefusalNamesTheTypingTheListCouldNotKeep_data()
    {
        QTest::addColumn<bool>("hiv");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("dropped");
        QTest::newRow("autoimmune: a result typed for 100 ANA, validated there since")
            << false << "The list of autoimmune results was changed at another workstation after you opened it (100 ANA)."
            << "100 ANA";
        QTest::newRow("HIV: number 100 switched to Pos, its result stored there since")
            << true << "The list of HIV results was changed at another workstation after you opened it (100)." << "100";
    }
    void aRefusalNamesTheTypingTheListCouldNotKeep()
    {
        QFETCH(bool, hiv);
        QFETCH(QString, head);
        QFETCH(QString, dropped);
        if (hiv) {
            // The HIV screen works under this code, so it is set before the range is listed. The
            // rows inserted with code "HIV" match it.
            qv::HIVCODE.setAll(QStringLiteral("HIV"));
            auto& f = qvtest::openScreen<qv::frmBatchHiv>();
            f.txtFrom->setText(QStringLiteral("100"));
            f.txtTo->setText(QStringLiteral("101"));
            f.cmdSet->click();
            // Both numbers are switched to "Pos", but a result for 100 is stored before Save. That
            // leaves one switch the list must give up and one it must keep.
            ib::click(f.grdHiv, 1, 3);
            ib::click(f.grdHiv, 2, 3);
            ib::immResult(100, "HIV", "Neg", 1);
            // The order matters: the positives are confirmed first, and the refusal comes after
            // that.
            qv::BoxHook::push(qv::vbYes); // the positives
            qv::BoxHook::push(qv::vbOK);
            f.cmdSave->click();
            // 100 shows the stored "Neg" and its switch is gone, while 101 keeps "Pos".
            QCOMPARE(ib::column(f.grdHiv, 3), (QStringList{"Neg", "Pos"}));
        } else {
            auto& f = ib::listed();
            ib::click(f.gBio, 1, 2);
            QTest::keyClicks(f.tInput, QStringLiteral("1/80"));
            ib::click(f.gBio, 4, 2);
            QTest::keyClicks(f.tInput, QStringLiteral("Neg"));
            ib::immResult(100, "ANA", "Pos", 1);
            qv::BoxHook::push(qv::vbOK);
            f.cmdSave->click();
            // The validated "Pos" takes the place of the typed "1/80". The entry for 103 was not
            // touched elsewhere and stays typed.
            QCOMPARE(f.gBio->textMatrix(1, 2), QStringLiteral("Pos"));
            QCOMPARE(f.gBio->textMatrix(4, 2), QStringLiteral("Neg"));
        }
        QCOMPARE(qv::BoxHook::last().text,
                 head + QStringLiteral(" Nothing was saved; the list now shows the results as stored, and what you typed "
                                       "for %1 is no longer on it; your other entries are still on the screen.")
                            .arg(dropped));
    }

    // Here the number stored elsewhere, 100, was not switched on this screen. Nothing typed is
    // lost, so the message is the plain one that names no dropped entry.
    void hivResultStoredElsewhereRefusesTheSaveKeepingTheSwitches()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        auto& f = qvtest::openScreen<qv::frmBatchHiv>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.txtTo->setText(QStringLiteral("101"));
        f.cmdSet->click();
        ib::click(f.grdHiv, 2, 3);
        QCOMPARE(ib::column(f.grdHiv, 3), (QStringList{"Neg", "Pos"}));
        ib::immResult(100, "HIV", "Pos", 1); // stored at another workstation meanwhile
        qv::BoxHook::push(qv::vbYes); // the positives
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The list of HIV results was changed at another workstation after you opened it (100). "
                                "Nothing was saved; your entries are still on the screen."));
        // 101 had no conflict but is not stored either, as the save is refused as a whole.
        QCOMPARE(ib::stored(101, "HIV").count(), 0);
        QCOMPARE(ib::column(f.grdHiv, 3), (QStringList{"Pos", "Pos"}));
        // The switch of 101 is still in place, so the second save asks about the positives again
        // and needs its own pair of answers.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        f.cmdSave->click();
        QCOMPARE(ib::stored(101, "HIV")["Result"].toString(), QStringLiteral("Pos"));
        // The second save skips 100, which now has a result, so its operator is unchanged.
        QCOMPARE(ib::stored(100, "HIV")["Operator"].toString(), QStringLiteral("OLD"));
    }

    // Results typed and not saved are asked about on every road off the list
    // (another list, Exit, Escape, the close box), judged against the list as
    // filled: a result typed and erased again asks nothing; No leaves the
    // stored results alone, Yes stores the typed one, Cancel keeps it typed.
    void autoimmuneRoadsAskAboutTypedResults_data()
    {
        // An answer of 0 means no question is expected. "stays" tells whether the screen is still
        // open afterwards, and "written" counts rows carrying the current user's code. The values
        // need the long type (0L, long(...)) because Qt Test checks each against the type of its
        // column.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("written");
        QTest::newRow("unchanged, Escape") << "Escape" << "" << 0L << false << 0;
        QTest::newRow("unchanged, another list") << "other" << "" << 0L << true << 0;
        QTest::newRow("typed and erased, close box") << "close" << "x\b" << 0L << false << 0;
        QTest::newRow("typed, Escape, No") << "Escape" << "1/80" << long(qv::vbNo) << false << 0;
        QTest::newRow("typed, close box, Cancel") << "close" << "1/80" << long(qv::vbCancel) << true << 0;
        QTest::newRow("typed, Exit, Yes") << "Exit" << "1/80" << long(qv::vbYes) << false << 1;
        QTest::newRow("typed, another list, Cancel") << "other" << "1/80" << long(qv::vbCancel) << true << 0;
        QTest::newRow("typed, another list, No") << "other" << "1/80" << long(qv::vbNo) << true << 0;
        QTest::newRow("typed, another list, Yes") << "other" << "1/80" << long(qv::vbYes) << true << 1;
    }
    void autoimmuneRoadsAskAboutTypedResults()
    {
        QFETCH(QString, road);
        QFETCH(QString, typed);
        QFETCH(long, answer);
        QFETCH(bool, stays);
        QFETCH(int, written);
        auto& f = ib::listed();
        if (!typed.isEmpty()) {
            ib::click(f.gBio, 4, 2);
            // Characters are sent one at a time so that "\b" can be pressed as the Backspace key.
            // "x\b" ends with an empty cell, the same as when it was listed.
            for (const QChar c : typed)
                if (c == QLatin1Char('\b'))
                    QTest::keyClick(f.tInput, Qt::Key_Backspace);
                else
                    QTest::keyClick(f.tInput, c.toLatin1());
        }
        // Starts the record of boxes afresh, so questions() counts what the road itself raises.
        qv::BoxHook::reset();
        if (answer != 0)
            qv::BoxHook::push(answer);
        ib::leaveBy(f, road, f.cmdCancel, f.cmdCo);
        QCOMPARE(ib::questions(), answer != 0 ? 1 : 0);
        // isLoaded has to come first: after an unload, f must not be used, and && stops before
        // reaching it.
        QCOMPARE(qv::Screen::isLoaded<qv::frmImmBatch>() && f.isVisible(), stays);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmResults WHERE Operator = ?", {qv::UserCode}).toInt(), written);
        if (stays && written)
            QCOMPARE(ib::column(f.gBio, 1), (QStringList{"100", "101", "102"})); // 103 stored, its request gone
        else if (stays)
            QCOMPARE(f.gBio->textMatrix(4, 2), answer == long(qv::vbCancel) ? typed : QString());
    }

    // A switched HIV result is asked about before another range, at Exit,
    // Escape and the close box; a range listed and left as shown, or switched
    // back, asks nothing and stores nothing.
    void hivRoadsAskAboutSwitchedResults_data()
    {
        // "switches" is the number of clicks on the result of 101: one turns "Neg" into "Pos", two
        // bring it back. "written" is 2 for Yes because 100, left at "Neg", is stored along with
        // 101.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("switches");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("written");
        QTest::newRow("as listed, Escape") << "Escape" << 0 << 0L << false << 0;
        QTest::newRow("as listed, another range") << "other" << 0 << 0L << true << 0;
        QTest::newRow("switched back, close box") << "close" << 2 << 0L << false << 0;
        QTest::newRow("switched, Escape, No") << "Escape" << 1 << long(qv::vbNo) << false << 0;
        QTest::newRow("switched, close box, Cancel") << "close" << 1 << long(qv::vbCancel) << true << 0;
        QTest::newRow("switched, Exit, Yes") << "Exit" << 1 << long(qv::vbYes) << false << 2;
        QTest::newRow("switched, another range, Cancel") << "other" << 1 << long(qv::vbCancel) << true << 0;
        QTest::newRow("switched, another range, No") << "other" << 1 << long(qv::vbNo) << true << 0;
    }
    void hivRoadsAskAboutSwitchedResults()
    {
        QFETCH(QString, road);
        QFETCH(int, switches);
        QFETCH(long, answer);
        QFETCH(bool, stays);
        QFETCH(int, written);
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        auto& f = qvtest::openScreen<qv::frmBatchHiv>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.txtTo->setText(QStringLiteral("101"));
        f.cmdSet->click();
        for (int i = 0; i < switches; ++i)
            ib::click(f.grdHiv, 2, 3);
        qv::BoxHook::reset();
        if (answer != 0)
            qv::BoxHook::push(answer);
        // Saving on the way out still asks about the positives, so Yes needs a second answer
        // queued behind the first.
        if (answer == long(qv::vbYes))
            qv::BoxHook::push(qv::vbYes); // the positives are confirmed
        ib::leaveBy(f, road, f.cmdCancel, f.cmdSet);
        QCOMPARE(ib::questions(), answer != 0 ? 1 : 0);
        QCOMPARE(qv::Screen::isLoaded<qv::frmBatchHiv>() && f.isVisible(), stays);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmResults WHERE Code = 'HIV'").toInt(), written);
        // Cancel leaves the switch in place. On the other roads that stay, the range is listed
        // again and 101 is back to "Neg".
        if (stays)
            QCOMPARE(f.grdHiv->textMatrix(2, 3), answer == long(qv::vbCancel) ? QString("Pos") : QString("Neg"));
    }

    void hivRangeIsChecked()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        auto& f = qvtest::openScreen<qv::frmBatchHiv>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.txtTo->setText(QStringLiteral("100"));
        f.cmdSet->click();
        // The two ends may not be equal, so a range of a single number is refused.
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("From must be less than to !"));
        QVERIFY(!f.cmdSave->isEnabled());
        // 100 to 1100 counts both ends and makes 1001 numbers, one more than allowed.
        f.txtTo->setText(QStringLiteral("1100"));
        f.cmdSet->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("At most 1000 numbers can be entered at once."));
        // A refused range lists nothing: the first line of the grid is still blank.
        QCOMPARE(f.grdHiv->textMatrix(1, 0), QString());
    }

    void hivStoresNewResultsOnly()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        // With these two patients the range holds each kind of number: 100, 101 and 104 are
        // registered and new, 102 already has a result, and 103 is not registered.
        addPatient(102, QStringLiteral("WHITE CAL"));
        addPatient(104, QStringLiteral("BLACK DOT"));
        ib::immResult(102, "HIV", "Pos", 1);
        auto& f = qvtest::openScreen<qv::frmBatchHiv>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.txtTo->setText(QStringLiteral("104"));
        f.cmdSet->click();
        QCOMPARE(ib::column(f.grdHiv, 0), (QStringList{"100", "101", "102", "103", "104"}));
        QCOMPARE(ib::column(f.grdHiv, 2), (QStringList{"BROWN ANN", "GREEN BOB", "WHITE CAL", "", "BLACK DOT"}));
        // New numbers start at "Neg", and so does 103, although nothing will be stored for it. 102
        // shows its stored "Pos".
        QCOMPARE(ib::column(f.grdHiv, 3), (QStringList{"Neg", "Neg", "Pos", "Neg", "Neg"}));
        ib::click(f.grdHiv, 3, 3); // stored: locked
        ib::click(f.grdHiv, 2, 2); // not the result column
        ib::click(f.grdHiv, 2, 3);
        QCOMPARE(ib::column(f.grdHiv, 3), (QStringList{"Neg", "Pos", "Pos", "Neg", "Neg"}));

        // Answering No to the positives stops the save. The box lists 101 but not 102, whose "Pos"
        // was stored before, and the count of 1 is that earlier row.
        qv::BoxHook::push(qv::vbNo);
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The following numbers were positive : \n101"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmResults WHERE Code = 'HIV'").toInt(), 1);

        // Switches 101 back to "Neg", so the next save has no new positive to confirm.
        ib::click(f.grdHiv, 2, 3);
        f.cmdSave->click(); // no positive: nothing asked
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("3 result(s) stored.\nAlready resulted, kept: 102\nNot registered, not stored: 103"));
        // The three new numbers are stored validated at once and under the current user.
        for (qint64 n : {100, 101, 104}) {
            const db::Row r = ib::stored(n, "HIV");
            QCOMPARE(r["Result"].toString(), QStringLiteral("Neg"));
            QCOMPARE(r["Valid"].toInt(), 1);
            QCOMPARE(r["Operator"].toString(), qv::UserCode);
        }
        QCOMPARE(ib::stored(102, "HIV")["Result"].toString(), QStringLiteral("Pos"));
        QCOMPARE(ib::stored(103, "HIV").count(), 0);
        // After a completed save the screen clears itself: the range box is empty, the grid is
        // back to one blank line and Save is disabled until another range is listed.
        QCOMPARE(f.txtFrom->text(), QString());
        QCOMPARE(f.grdHiv->rows(), 2);
        QVERIFY(!f.cmdSave->isEnabled());
    }

    // A number listed unregistered is grey and cannot be switched: registered
    // at another workstation before Save, it gets no result from this list
    // (it would be a validated "Neg" nobody entered).
    void aNumberRegisteredAfterTheListGetsNoResult()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        auto& f = qvtest::openScreen<qv::frmBatchHiv>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.txtTo->setText(QStringLiteral("103"));
        f.cmdSet->click();
        // The patient appears between listing and saving. The save goes by what the list showed,
        // so 103 is still reported as not registered, along with 102, which has a request but no
        // patient.
        addPatient(103, QStringLiteral("LATE LEN"));
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("2 result(s) stored.\nNot registered, not stored: 102, 103"));
        QCOMPARE(ib::stored(103, "HIV").count(), 0);
        QCOMPARE(ib::stored(100, "HIV")["Result"].toString(), QStringLiteral("Neg"));
    }

    void hivWithoutATestCodeStoresNothing()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        auto& f = qvtest::openScreen<qv::frmBatchHiv>();
        f.txtFrom->setText(QStringLiteral("100"));
        f.txtTo->setText(QStringLiteral("101"));
        f.cmdSet->click();
        // The code is taken away after the list was built, so Save has to check it again for
        // itself. Listing a range then refuses with the same message.
        qv::HIVCODE.setAll(QString());
        f.cmdSave->click();
        QCOMPARE(qv::BoxHook::last().text, qv::review::hivNoCode());
        f.cmdSet->click();
        QCOMPARE(qv::BoxHook::last().text, qv::review::hivNoCode());
        // Looks for rows under an empty code as well, so a result written without a code would
        // also be caught.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmResults WHERE Code = 'HIV' OR Code = ''").toInt(), 0);
    }
};

// The generated .moc file is included after the class because Q_OBJECT is used in a .cpp file, and
// its code needs the full class definition.
QV_TEST(TestImmunologyBatchScreens)
#include "tst_immunologybatchscreens.moc"
