// The urine microscopy and pregnancy batch screens as a user works them: cells
// filled by keys and clicks, the Display and Valid cells, and saves that write
// only what the user changed.
#include "UrineBatchFixture.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/screens/frmBatchPregnancy.h"
#include "microbatch/screens/frmBatchUrine.h"
#include "support/RefuseWrites.h"
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace urinebatchtest;

namespace tst_urinebatchscreens {

using U = frmBatchUrine;

template <class T>
T& open()
{
    auto& f = Screen::instance<T>();
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    f.activate();
    return f;
}

// The value lists the grid offers.
void addLists()
{
    addListRow("CR", "Urates", 1);
    addListRow("CR", "Oxalates", 2);
    addListRow("CA", "Hyaline", 1);
    addListRow("MI", "Yeasts", 1);
    addListRow("WW", "<5", 1, "16777215|0");
    addListRow("WW", "5-10", 2, "65535|255");
    addListRow("PG", "Negative", 1);
    addListRow("PG", "Positive", 2);
    addListRow("PG", "Inconclusive", 3);
}

void pressOn(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(w, Qt::Key(key), mods);
}

// The grid's texts of one row, columns 0 to 8.
QString rowText(const FlexGrid* g, int row)
{
    QStringList out;
    for (int c = 0; c <= U::ColMisc2; ++c)
        out << g->textMatrix(row, c);
    return out.join(QLatin1Char('|'));
}

class TestUrineBatchScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        useOffset();
        qvtest::logOnTester();
        addLists();
    }
    void cleanup()
    {
        if (Screen::isLoaded<frmBatchUrine>()) {
            BoxHook::push(vbNo);
            Screen::instance<frmBatchUrine>().unload();
        }
        if (Screen::isLoaded<frmBatchPregnancy>()) {
            BoxHook::push(vbYes);
            Screen::instance<frmBatchPregnancy>().unload();
        }
    }

    void aStoredValueWithoutColoursTakesTheBoxColoursOnceEdited()
    {
        addRequest(11);
        addUrine(11, "WCC", "5");
        auto& f = open<frmBatchUrine>();
        f.optNotValid->click();
        QCOMPARE(rowText(f.grdUrn, 1), QString("11||5||||||"));
        QVERIFY(!f.grdUrn->cellBackColor(1, U::ColWCC).isValid());
        f.grdUrn->clickCell(1, U::ColWCC);
        QVERIFY(f.txtInput->isVisible());
        QCOMPARE(f.txtInput->selectedText(), QString("5"));
        f.grdUrn->clickCell(1, U::ColNumber); // left by the mouse
        QVERIFY(!f.txtInput->isVisible());
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColDisplay), GridPicture::SquareCross);
        f.cmdSave->click();
        QCOMPARE(urine(11, "WCC"), QString("5|-2147483640|-2147483643"));
        QCOMPARE(request(11, "DoNotDisplayInBatchEntry"), QString("1"));
    }

    void aValueTypedAndLeftByMouseTakesTheSampleOutOfTheBatch()
    {
        addRequest(12);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColWCC);
        f.txtInput->clear();
        QTest::keyClicks(f.txtInput, "20");
        f.grdUrn->clickCell(1, U::ColNumber);
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColWCC), QString("20"));
        f.cmdSave->click();
        QCOMPARE(request(12, "DoNotDisplayInBatchEntry"), QString("1"));
        QVERIFY(urine(12, "WCC").startsWith("20|"));
        QVERIFY(!BoxHook::shown().size());
        QCOMPARE(f.grdUrn->rows(), 1); // the unresulted list drops it
    }

    // A count typed in the box and not yet saved is asked about on every
    // road off the batch: Exit, the close box, Search and the other
    // selection; Cancel keeps it, No drops it, Yes stores it.
    void aTypedCountIsAskedAboutOnEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("Exit, Cancel") << "Exit" << long(vbCancel) << false;
        QTest::newRow("Exit, Yes") << "Exit" << long(vbYes) << true;
        QTest::newRow("close box, No") << "close" << long(vbNo) << false;
        QTest::newRow("Search, Cancel") << "Search" << long(vbCancel) << false;
        QTest::newRow("Search, Yes") << "Search" << long(vbYes) << true;
        QTest::newRow("the other selection, No") << "selection" << long(vbNo) << false;
    }
    void aTypedCountIsAskedAboutOnEveryRoad()
    {
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(bool, stored);
        addRequest(13);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColWCC);
        f.txtInput->clear();
        QTest::keyClicks(f.txtInput, "20");
        BoxHook::push(answer);
        if (road == QLatin1String("Exit"))
            f.cmdCancel->click();
        else if (road == QLatin1String("close"))
            f.close();
        else if (road == QLatin1String("Search"))
            f.bsearch->click();
        else
            f.optNotValid->click();
        QCOMPARE(BoxHook::shown().size(), 1);
        QCOMPARE(BoxHook::last().text, QString("Urine microscopy results have changed. Save?"));
        QCOMPARE(urine(13, "WCC").startsWith("20|"), stored);
        if (answer == vbCancel) {
            QVERIFY(f.isVisible());
            QCOMPARE(f.txtInput->text(), QString("20"));
        }
    }

    void aClickInTheBoxCyclesTheColourList()
    {
        addRequest(13);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColWCC);
        QTest::mouseClick(f.txtInput, Qt::LeftButton);
        QCOMPARE(f.txtInput->text(), QString("<5"));
        QTest::mouseClick(f.txtInput, Qt::LeftButton);
        QCOMPARE(f.txtInput->text(), QString("5-10"));
        f.grdUrn->clickCell(1, U::ColNumber);
        f.cmdSave->click();
        QCOMPARE(urine(13, "WCC"), QString("5-10|255|65535"));
    }

    // Two codes of the count list may share a text: clicks go on past the
    // second of them, and a count is stored in the colours of the entry the
    // box shows (text, text colour, background).
    void aClickedCountIsStoredInTheColoursOfTheEntryShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("saved");
        QTest::newRow("the second of a shared text keeps its own colours") << "" << 3 << false << "5-10|16777215|255";
        QTest::newRow("a click after a shared text reaches the next value") << "" << 4 << false << "Many|0|65280";
        QTest::newRow("a stored second of a shared text steps on to the next value")
            << "5-10|16777215|255" << 1 << false << "Many|0|65280";
        QTest::newRow("a coloured count opened and left keeps its colours")
            << "<5|0|16777215" << 0 << false << "<5|0|16777215";
        QTest::newRow("a clicked count left by a key keeps the colours shown") << "" << 3 << true << "5-10|16777215|255";
    }
    void aClickedCountIsStoredInTheColoursOfTheEntryShown()
    {
        QFETCH(QString, stored);
        QFETCH(int, clicks);
        QFETCH(bool, byKey);
        QFETCH(QString, saved);
        const auto addCount = [](const QString& code, const QString& text, int order, const QString& colours) {
            db::insert(qvtest::conn(), QStringLiteral("Lists"),
                       {{QStringLiteral("ListType"), QStringLiteral("WW")}, {QStringLiteral("Code"), code},
                        {QStringLiteral("Text"), text}, {QStringLiteral("Default"), colours},
                        {QStringLiteral("ListOrder"), order}, {QStringLiteral("InUse"), 1}});
        };
        addCount(QStringLiteral("510B"), QStringLiteral("5-10"), 3, QStringLiteral("255|16777215"));
        addCount(QStringLiteral("MANY"), QStringLiteral("Many"), 4, QStringLiteral("65280|0"));
        addRequest(14);
        if (!stored.isEmpty())
            addUrine(14, "WCC", stored);
        auto& f = open<frmBatchUrine>();
        if (!stored.isEmpty())
            f.optNotValid->click();
        f.grdUrn->clickCell(1, U::ColWCC);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(f.txtInput, Qt::LeftButton);
        if (byKey)
            pressOn(f.txtInput, Qt::Key_Down); // the only row: the box opens on it again
        f.grdUrn->clickCell(1, U::ColNumber);
        f.cmdSave->click();
        QCOMPARE(urine(14, "WCC"), saved);
    }

    void theKeyboardRoadThroughARow()
    {
        addRequest(21);
        addRequest(22);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColWCC);
        QTest::keyClicks(f.txtInput, "7");
        pressOn(f.txtInput, Qt::Key_Down); // written, same column one row down
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColWCC), QString("7"));
        QCOMPARE(f.grdUrn->row(), 2);
        pressOn(f.txtInput, Qt::Key_Down); // the last row stays
        QCOMPARE(f.grdUrn->row(), 2);
        pressOn(f.txtInput, Qt::Key_Up);
        QCOMPARE(f.grdUrn->row(), 1);
        pressOn(f.txtInput, Qt::Key_Tab); // WCC to RCC
        QCOMPARE(f.grdUrn->col(), int(U::ColRCC));
        pressOn(f.txtInput, Qt::Key_F3);
        QCOMPARE(f.txtInput->text(), QString(">200"));
        pressOn(f.txtInput, Qt::Key_Right); // RCC to the crystals list
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColRCC), QString(">200"));
        QVERIFY(!f.txtInput->isVisible());
        QVERIFY(f.lstU->isVisible());
        QCOMPARE(f.grdUrn->col(), int(U::ColCrystals));
        QCOMPARE(f.lstU->count(), 3); // Urates, Oxalates and the empty entry
        pressOn(f.lstU, Qt::Key_F2); // no quick values outside WCC and RCC
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColCrystals), QString());
        f.lstU->setCurrentRow(1);
        pressOn(f.lstU, Qt::Key_Return); // chosen, crossed, on to Casts
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColCrystals), QString("Oxalates"));
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColDisplay), GridPicture::SquareCross);
        QCOMPARE(f.grdUrn->col(), int(U::ColCasts));
        pressOn(f.lstU, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(f.grdUrn->row(), 2);
        pressOn(f.lstU, Qt::Key_Left);
        QCOMPARE(f.grdUrn->col(), int(U::ColCrystals));
        pressOn(f.lstU, Qt::Key_Left); // back into the box on RCC
        QVERIFY(f.txtInput->isVisible());
        QCOMPARE(f.grdUrn->col(), int(U::ColRCC));
        pressOn(f.txtInput, Qt::Key_Left);
        QCOMPARE(f.grdUrn->col(), int(U::ColWCC));
        QCOMPARE(f.grdUrn->textMatrix(2, U::ColWCC), QString());
        QCOMPARE(f.grdUrn->cellPicture(2, U::ColDisplay), GridPicture::SquareTick);
    }

    void enterInTheLastListMovesToWccAndEscapeLeavesTheList()
    {
        addRequest(23);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColMisc2);
        QVERIFY(f.lstU->isVisible());
        f.lstU->setCurrentRow(0);
        pressOn(f.lstU, Qt::Key_Return);
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColMisc2), QString("Yeasts"));
        QVERIFY(f.txtInput->isVisible());
        QCOMPARE(f.grdUrn->col(), int(U::ColWCC));
        f.grdUrn->clickCell(1, U::ColCasts);
        pressOn(f.lstU, Qt::Key_Escape);
        QVERIFY(!f.lstU->isVisible());
        QVERIFY(Screen::isLoaded<frmBatchUrine>());
    }

    void aDoubleClickedValueLeavesDisplayAndSwallowsTheNextClick()
    {
        addRequest(24);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColCasts);
        f.lstU->setCurrentRow(0);
        emit f.lstU->itemDoubleClicked(f.lstU->item(0));
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColCasts), QString("Hyaline"));
        QVERIFY(!f.lstU->isVisible());
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColDisplay), GridPicture::SquareTick);
        f.grdUrn->clickCell(1, U::ColValid);
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColValid), GridPicture::SquareCross);
        f.grdUrn->clickCell(1, U::ColValid);
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColValid), GridPicture::SquareTick);
    }

    void theNormalRowLeavesTheLastTwoMiscellaneous()
    {
        addRequest(25);
        addUrine(25, "Misc1", "Sperm");
        addUrine(25, "Misc2", "Mucus");
        auto& f = open<frmBatchUrine>();
        f.optNotValid->click();
        f.grdUrn->clickCell(1, U::ColNormal);
        QCOMPARE(rowText(f.grdUrn, 1), QString("25||Nill|Nill|None Seen|None Seen|-|Sperm|Mucus"));
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColValid), GridPicture::SquareTick);
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColDisplay), GridPicture::SquareTick);
        f.cmdSave->click();
        QCOMPARE(urine(25, "WCC"), QString("Nill|0|16777215"));
        QCOMPARE(urine(25, "Misc2"), QString("Mucus"));
        QCOMPARE(validation(25), QString("1|Tester|0"));
        QCOMPARE(request(25, "DoNotDisplayInBatchEntry"), QString());
    }

    void theRemovalQuestion_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("crossed");
        QTest::newRow("Yes crosses Display") << vbYes << true;
        QTest::newRow("No keeps it ticked") << vbNo << false;
    }
    void theRemovalQuestion()
    {
        QFETCH(long, answer);
        QFETCH(bool, crossed);
        addRequest(26);
        auto& f = open<frmBatchUrine>();
        BoxHook::push(answer);
        f.grdUrn->clickCell(1, U::ColDisplay);
        QCOMPARE(BoxHook::last().text, QString("Are you sure you wish remove \nSample ID 26 from batch urine report?"));
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColDisplay), crossed ? GridPicture::SquareCross : GridPicture::SquareTick);
        f.grdUrn->clickCell(1, U::ColDisplay); // a crossed square comes back without a question
        QCOMPARE(BoxHook::shown().size(), 1 + (crossed ? 0 : 1));
    }

    void anUntouchedRowIsNotWritten()
    {
        addRequest(31);
        addRequest(32);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColNormal);
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        db::exec(second, "INSERT INTO Urine (SampleID, WCC) VALUES (?, ?)", {32 + Offset, "8|0|0"});
        f.cmdSave->click();
        QCOMPARE(urine(32, "WCC"), QString("8|0|0"));
        QCOMPARE(urine(31, "WCC"), QString("Nill|0|16777215"));
        QCOMPARE(validation(32), QString());
    }

    // Results typed on a sample validated (and printed) when the list was read
    // are refused as the pregnancy batch refuses them: the batch cannot take
    // the validation back, and the report must not change under it. The
    // typing stays; the validation keeps its validator and printed mark.
    void aRowValidatedWhenListedTakesNoResults()
    {
        addRequest(33);
        addValidation(33, "Other", true);
        auto& f = open<frmBatchUrine>();
        QCOMPARE(f.grdUrn->cellPicture(1, U::ColValid), GridPicture::SquareTick);
        f.grdUrn->clickCell(1, U::ColNormal);
        f.cmdSave->click();
        QCOMPARE(BoxHook::texts(),
                 QStringList{"Sample 33 was validated when the list was read: its results cannot be changed here "
                             "while it stays validated. Nothing was saved; your entries are still on the screen."});
        QCOMPARE(count("Urine"), qint64(0));
        QCOMPARE(validation(33), QString("1|Other|1"));
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColRCC), QString("Nill"));
        QVERIFY(f.cmdSave->isEnabled());
    }

    void aCrossedValidatedRowKeepsItsValidation()
    {
        addRequest(34);
        addValidation(34, "Other", false);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColValid);
        f.cmdSave->click();
        QCOMPARE(validation(34), QString("1|Other|0"));
    }

    void aFailedSaveWritesNothingAndKeepsTheEntries()
    {
        addRequest(35);
        addRequest(36);
        auto& f = open<frmBatchUrine>();
        f.grdUrn->clickCell(1, U::ColNormal);
        f.grdUrn->clickCell(2, U::ColNormal);
        {
            RefuseWrites refuse("PrintValidLog", "INSERT", QStringLiteral("new.SampleID = %1").arg(36 + Offset));
            f.cmdSave->click();
        }
        QCOMPARE(count("Urine") + count("PrintValidLog"), qint64(0));
        QCOMPARE(BoxHook::texts(),
                 QStringList{"The batch was not saved: nothing of it was written. Your entries are kept."});
        QVERIFY(f.cmdSave->isEnabled());
        QCOMPARE(f.grdUrn->textMatrix(2, U::ColWCC), QString("Nill"));
        f.cmdSave->click();
        QCOMPARE(validation(36), QString("1|Tester|0"));
    }

    // Another workstation acts on a listed sample between the listing and
    // Save: only the cells typed here are written, over the values listed; a
    // section validated meanwhile takes nothing, not even by a second Save; a
    // tick validates only the results the user saw.
    void aSaveMeetsWhatAnotherWorkstationDidMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");   // SQL on the other connection, %1 the stored number
        QTest::addColumn<bool>("typeCasts");      // Casts picked here (else only the Valid cell ticked)
        QTest::addColumn<QString>("sentence");    // the start of the refusal, "" when saved
        QTest::addColumn<QString>("stored");      // WCC, Casts and validation after the save (and a second Save)
        QTest::newRow("another column stored elsewhere is kept, the pick written")
            << "UPDATE Urine SET WCC = '8|0|0' WHERE SampleID = %1" << true << ""
            << "8|0|0;Hyaline;";
        QTest::newRow("the same column changed elsewhere: refused, then written knowingly")
            << "UPDATE Urine SET Casts = 'Granular' WHERE SampleID = %1" << true
            << "The urine microscopy batch of sample 61 was changed at another workstation after you opened it (Casts)"
            << "5|0|0;Hyaline;";
        QTest::newRow("validated elsewhere: refused, also by a second Save")
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, Printed, ValidatedBy) VALUES (%1, 'U', 1, 0, 'Other')"
            << true << "Sample 61 was validated at another workstation after you opened it."
            << "5|0|0;;1|Other|0";
        QTest::newRow("ticked valid while a result changed elsewhere: nothing validated")
            << "UPDATE Urine SET WCC = '8|0|0' WHERE SampleID = %1" << false
            << "The urine microscopy batch of sample 61 was changed at another workstation after you opened it (WCC)"
            << "8|0|0;;1|Tester|0";
    }
    void aSaveMeetsWhatAnotherWorkstationDidMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, typeCasts);
        QFETCH(QString, sentence);
        QFETCH(QString, stored);
        addRequest(61);
        addUrine(61, "WCC", "5|0|0");
        auto& f = open<frmBatchUrine>();
        f.optNotValid->click();
        QCOMPARE(f.grdUrn->rows(), 2);
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        db::exec(second, meanwhile.arg(61 + Offset));
        if (typeCasts) {
            f.grdUrn->clickCell(1, U::ColCasts);
            QVERIFY(f.lstU->isVisible());
            f.lstU->setCurrentRow(0);
            Q_EMIT f.lstU->itemDoubleClicked(f.lstU->item(0));
            QCOMPARE(f.grdUrn->textMatrix(1, U::ColCasts), QString("Hyaline"));
        } else {
            f.grdUrn->clickCell(1, U::ColValid);
        }
        auto state = []() -> QString { return urine(61, "WCC") + ";" + urine(61, "Casts") + ";" + validation(61); };
        const QString before = state();
        f.cmdSave->click();
        if (sentence.isEmpty()) {
            QCOMPARE(state(), stored);
            return;
        }
        QVERIFY2(BoxHook::last().text.startsWith(sentence), qPrintable(BoxHook::last().text));
        QCOMPARE(state(), before);
        QCOMPARE(count("ErrorLog"), qint64(0));
        // The typing is still on show; a second Save either writes it knowingly
        // or, over a lock, is refused again.
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColCasts), typeCasts ? QString("Hyaline") : QString());
        const qsizetype told = BoxHook::shown().size();
        f.cmdSave->click();
        if (meanwhile.startsWith("INSERT INTO PrintValidLog")) {
            QCOMPARE(BoxHook::shown().size(), told + 1);
            QVERIFY2(BoxHook::last().text.startsWith(sentence), qPrintable(BoxHook::last().text));
            QCOMPARE(state(), stored);
        } else {
            QCOMPARE(state(), typeCasts ? QString("5|0|0;Hyaline;") : stored);
        }
    }

    // After a refused Save the row shows the results as stored now under the
    // cells typed here, cell by cell: a second Save writes only what was
    // typed, and a cell nobody touched keeps what the other workstation
    // stored. The refusal names what was changed there, never the cells typed.
    void aRetakeKeepsOnlyTheCellsTyped_data()
    {
        QTest::addColumn<QString>("typing");    // RCC typed over a listed row, the normal row or the Valid cell
        QTest::addColumn<QString>("meanwhile"); // SQL on the other connection, %1 the stored number
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("stored"); // WCC;RCC;Misc0;Misc1;validation after the second Save
        QTest::newRow("a count typed over one changed there: the other count changed there stays")
            << "RCC" << "UPDATE Urine SET RCC = '3|0|0', WCC = 'Few|0|0' WHERE SampleID = %1"
            << "The urine microscopy batch of sample 506 was changed at another workstation after you opened it "
               "(RCC). Nothing was saved; your entries are still on the screen."
            << "Few|0|0;9;;;";
        QTest::newRow("a row stored there under the normal row: only what it stored is named, and stays")
            << "normal" << "INSERT INTO Urine (SampleID, Misc1) VALUES (%1, 'Sperm')"
            << "The urine microscopy batch of sample 506 was changed at another workstation after you opened it "
               "(Misc1). Nothing was saved; your entries are still on the screen."
            << "Nill|0|16777215;Nill;-;Sperm;1|Tester|0";
        QTest::newRow("a row stored there under a tick: named, then validated as now shown")
            << "valid" << "INSERT INTO Urine (SampleID, Misc1) VALUES (%1, 'Sperm')"
            << "The urine microscopy batch of sample 506 was changed at another workstation after you opened it "
               "(Misc1). Nothing was saved; your entries are still on the screen."
            << ";;;Sperm;1|Tester|0";
    }
    void aRetakeKeepsOnlyTheCellsTyped()
    {
        QFETCH(QString, typing);
        QFETCH(QString, meanwhile);
        QFETCH(QString, sentence);
        QFETCH(QString, stored);
        const bool listedWithRow = typing == "RCC";
        addRequest(506);
        if (listedWithRow) {
            addUrine(506, "WCC", "Many|0|0");
            addUrine(506, "RCC", "1|0|0");
        }
        auto& f = open<frmBatchUrine>();
        if (listedWithRow)
            f.optNotValid->click();
        QCOMPARE(f.grdUrn->textMatrix(1, U::ColNumber), QString("506"));
        if (listedWithRow) {
            f.grdUrn->clickCell(1, U::ColRCC);
            f.txtInput->clear();
            QTest::keyClicks(f.txtInput, "9");
            f.grdUrn->clickCell(1, U::ColNumber);
            QCOMPARE(f.grdUrn->textMatrix(1, U::ColRCC), QString("9"));
        } else {
            f.grdUrn->clickCell(1, typing == "normal" ? U::ColNormal : U::ColValid);
        }
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, meanwhile.arg(506 + Offset));
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(BoxHook::texts(), QStringList{sentence});
        QCOMPARE(count("ErrorLog"), qint64(0));
        f.cmdSave->click();
        QCOMPARE(BoxHook::shown().size(), 1);
        const QString rcc = urine(506, "RCC");
        QCOMPARE(urine(506, "WCC") + ";" + rcc.left(rcc.indexOf('|')) + ";" + urine(506, "Misc0") + ";" +
                     urine(506, "Misc1") + ";" + validation(506),
                 stored);
    }

    // The Valid cell of a row the user never touched follows the stored
    // validation after a refused Save and is no tick of the user's: a
    // validation taken back there before the second Save stays taken back.
    void aValidCellNobodyTickedIsNotTakenAsTickedByTheRetake()
    {
        addRequest(61);
        addUrine(61, "WCC", "5|0|0");
        addRequest(62);
        addUrine(62, "WCC", "6|0|0");
        auto& f = open<frmBatchUrine>();
        f.optNotValid->click();
        QCOMPARE(f.grdUrn->rows(), 3);
        f.grdUrn->clickCell(1, U::ColCasts);
        f.lstU->setCurrentRow(0);
        Q_EMIT f.lstU->itemDoubleClicked(f.lstU->item(0));
        db::Connection second;
        QVERIFY(qvtest::openSecond(second));
        db::exec(second, "UPDATE Urine SET Casts = 'Granular' WHERE SampleID = ?", {61 + Offset});
        db::exec(second,
                 "INSERT INTO PrintValidLog (SampleID, Department, Valid, Printed, ValidatedBy) VALUES (?, 'U', 1, 0, "
                 "'Other')",
                 {62 + Offset});
        f.cmdSave->click();
        QVERIFY2(BoxHook::last().text.contains("(Casts)"), qPrintable(BoxHook::last().text));
        QCOMPARE(f.grdUrn->cellPicture(2, U::ColValid), GridPicture::SquareTick);
        db::exec(second, "UPDATE PrintValidLog SET Valid = 0 WHERE SampleID = ?", {62 + Offset});
        f.cmdSave->click();
        QCOMPARE(urine(61, "Casts"), QString("Hyaline"));
        QCOMPARE(validation(62), QString("0|Other|0"));
    }

    // A result picked on a sample validated when the list was read is
    // refused in a sentence saying so, the pick kept; a validation given at
    // another workstation after the list was read is told as that, naming
    // the sample.
    void aPickOnAValidatedSampleIsRefusedAsItHappened_data()
    {
        QTest::addColumn<bool>("validatedWhenListed");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("validated when listed")
            << true
            << "Sample 70 was validated when the list was read: its result can be changed only with its validation "
               "taken back (its Valid cell crossed). Nothing was saved; your entries are still on the screen.";
        QTest::newRow("validated at another workstation after the list was read")
            << false
            << "Sample 70 was validated at another workstation after you opened it. Nothing was saved; your entries "
               "are still on the screen.";
    }
    void aPickOnAValidatedSampleIsRefusedAsItHappened()
    {
        QFETCH(bool, validatedWhenListed);
        QFETCH(QString, sentence);
        addRequest(70, true);
        if (validatedWhenListed)
            addValidation(70, "Other", false);
        auto& f = open<frmBatchPregnancy>();
        QCOMPARE(f.grdBatch->textMatrix(1, 0), QString("70"));
        f.grdBatch->clickCell(1, 1);
        QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Negative"));
        if (!validatedWhenListed)
            addValidation(70, "Other", false);
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(BoxHook::texts(), QStringList{sentence});
        QCOMPARE(urine(70, "Pregnancy"), QString());
        QCOMPARE(validation(70), QString("1|Other|0"));
        QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Negative"));
        // Again at a second Save.
        f.cmdSave->click();
        QCOMPARE(BoxHook::last().text, sentence);
        QCOMPARE(urine(70, "Pregnancy"), QString());
    }

    // An empty selection leaves only the heading row: no blank row to click,
    // save or export, on the microscopy and the pregnancy batch alike.
    void anEmptyBatchSavesNothingAndHasNothingToExport()
    {
        auto& p = open<frmBatchPregnancy>();
        QCOMPARE(p.grdBatch->rows(), 1);
        p.unload();
        auto& f = open<frmBatchUrine>();
        QCOMPARE(f.grdUrn->rows(), 1);
        f.cmdSave->click();
        f.cmdXL->click();
        QCOMPARE(BoxHook::texts(), QStringList{"Nothing to export"});
    }

    // ---- pregnancy

    void pregnancyLettersShowAsWordsAndStayUntilChanged()
    {
        addRequest(41, true);
        addUrine(41, "Pregnancy", "P");
        addRequest(42, true);
        addUrine(42, "Pregnancy", "N");
        auto& f = open<frmBatchPregnancy>();
        QCOMPARE(f.windowTitle(), QString("Quorvane -Pregnancy Batch Entry "));
        f.optNotValid->click();
        QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Positive"));
        QCOMPARE(f.grdBatch->textMatrix(2, 1), QString("Negative"));
        f.grdBatch->clickCell(2, 1); // Negative to Positive
        f.cmdSave->click();
        QCOMPARE(urine(41, "Pregnancy"), QString("P"));
        QCOMPARE(urine(42, "Pregnancy"), QString("Positive"));
        QCOMPARE(urine(42, "UserName"), QString("Tester"));
    }

    void pregnancyResultsCycleThroughTheList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("the last goes back to empty") << "Inconclusive" << "";
        QTest::newRow("case is no matter") << "negative" << "Positive";
        QTest::newRow("a text outside the list stays") << "Weak" << "Weak";
    }
    void pregnancyResultsCycleThroughTheList()
    {
        QFETCH(QString, stored);
        QFETCH(QString, next);
        addRequest(43, true);
        addUrine(43, "Pregnancy", stored);
        auto& f = open<frmBatchPregnancy>();
        f.optNotValid->click();
        f.grdBatch->clickCell(1, 1);
        QCOMPARE(f.grdBatch->textMatrix(1, 1), next);
    }

    // A save writes only the results picked, each over the result listed: a
    // change another workstation made to the sample's other columns stays,
    // the same result changed there refuses the save with the pick kept (a
    // second Save writes knowingly), and a validation given there stays.
    void aPregnancySaveWritesOnlyPicksOverWhatWasListed_data()
    {
        QTest::addColumn<QString>("elsewhere"); // run on sample 46 by another workstation
        QTest::addColumn<QString>("stored");    // 46's Pregnancy|WCC after Save
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("valid");     // 46's section U after Save
        QTest::addColumn<QString>("second");    // 46's Pregnancy after a second Save
        QTest::newRow("picked result written, untouched row not")
            << QString() << "Positive|" << QString() << QString() << QString();
        QTest::newRow("another column changed elsewhere kept")
            << "UPDATE Urine SET WCC = '7' WHERE SampleID = ?" << "Positive|7" << QString() << QString() << QString();
        QTest::newRow("the same result changed elsewhere refused, pick kept")
            << "UPDATE Urine SET Pregnancy = 'I' WHERE SampleID = ?" << "I|"
            << "The pregnancy result of sample 46 was changed at another workstation after you opened it "
               "(Pregnancy). Nothing was saved; your entries are still on the screen."
            << QString() << "Positive";
        // Nothing is written over a validation given meanwhile, not even by a
        // second Save.
        QTest::newRow("row validated elsewhere refused as validated, pick kept")
            << "INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy, Printed) VALUES (?, 'U', 1, 'Other', 0)"
            << "N|"
            << "Sample 46 was validated at another workstation after you opened it. Nothing was saved; your entries "
               "are still on the screen."
            << "1|Other|0" << "N";
    }
    void aPregnancySaveWritesOnlyPicksOverWhatWasListed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        QFETCH(QString, valid);
        QFETCH(QString, second);
        for (const qint64 typed : {46, 47}) {
            addRequest(typed, true);
            addUrine(typed, "Pregnancy", "N");
            addUrine(typed, "UserName", "Before");
        }
        auto& f = open<frmBatchPregnancy>();
        f.optNotValid->click();
        QCOMPARE(f.grdBatch->textMatrix(1, 0), QString("46"));
        f.grdBatch->clickCell(1, 1); // Negative to Positive
        if (!elsewhere.isEmpty()) {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {46 + Offset});
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(urine(46, "Pregnancy") + "|" + urine(46, "WCC").trimmed(), stored);
        QCOMPARE(urine(47, "Pregnancy") + "|" + urine(47, "UserName"), QString("N|Before"));
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, said);
        QCOMPARE(validation(46), valid);
        if (!said.isEmpty()) {
            QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Positive"));
            f.cmdSave->click();
            QCOMPARE(urine(46, "Pregnancy"), second);
            QCOMPARE(validation(46), valid);
        }
    }

    // A sample listed without a Urine row whose row the log-in or the
    // microscopy batch stored meanwhile takes the pick over it, their values
    // kept; a pregnancy result stored there refuses the pick, naming it.
    void aPickOverAUrineRowStoredSinceTheListing_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored"); // Pregnancy|WCC|UserName after Save
        QTest::newRow("logged in again meanwhile: the pick written")
            << "INSERT INTO Urine (SampleID, UserName) VALUES (?, 'Other')" << QString() << "Negative||Tester";
        QTest::newRow("microscopy stored meanwhile: the pick written beside it")
            << "INSERT INTO Urine (SampleID, WCC) VALUES (?, '8|0|0')" << QString() << "Negative|8|0|0|Tester";
        QTest::newRow("a result stored meanwhile: refused, naming it")
            << "INSERT INTO Urine (SampleID, Pregnancy, UserName) VALUES (?, 'P', 'Other')"
            << "The pregnancy result of sample 71 was changed at another workstation after you opened it "
               "(Pregnancy). Nothing was saved; your entries are still on the screen."
            << "P||Other";
    }
    void aPickOverAUrineRowStoredSinceTheListing()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, said);
        addRequest(71, true);
        auto& f = open<frmBatchPregnancy>();
        QCOMPARE(f.grdBatch->textMatrix(1, 0), QString("71"));
        f.grdBatch->clickCell(1, 1);
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere, {71 + Offset});
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, said);
        QCOMPARE(count("ErrorLog"), qint64(0));
        QTEST(QString(urine(71, "Pregnancy") + "|" + urine(71, "WCC") + "|" + urine(71, "UserName").trimmed()),
              "stored");
    }

    // A Valid tick validates the result listed: one changed at another
    // workstation since refuses the save in the sentence, nothing validated.
    void aTickValidatesOnlyTheResultListed()
    {
        addRequest(53, true);
        addUrine(53, "Pregnancy", "N");
        auto& f = open<frmBatchPregnancy>();
        f.optNotValid->click();
        QCOMPARE(f.grdBatch->textMatrix(1, 0), QString("53"));
        f.grdBatch->clickCell(1, 2);
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, "UPDATE Urine SET Pregnancy = 'P' WHERE SampleID = ?", {53 + Offset});
        }
        BoxHook::reset();
        f.cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("The pregnancy result of sample 53 was changed at another workstation "
                                               "after you opened it (Pregnancy). Nothing was saved; your entries are "
                                               "still on the screen."));
        QCOMPARE(validation(53), QString());
        QCOMPARE(urine(53, "Pregnancy"), QString("P"));
    }

    void aSampleWithoutAUrineRowGetsOneWithTheTick()
    {
        addRequest(44, true);
        addRequest(45, false); // no pregnancy request: not listed
        auto& f = open<frmBatchPregnancy>();
        QCOMPARE(f.grdBatch->rows(), 2);
        f.grdBatch->clickCell(1, 1);
        QTest::keyClick(f.grdBatch, Qt::Key_A); // a key in the result column cycles too
        QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Positive"));
        f.grdBatch->clickCell(1, 2);
        f.cmdSave->click();
        QCOMPARE(urine(44, "Pregnancy") + "|" + urine(44, "Valid") + "|" + urine(44, "Printed"),
                 QString("Positive|1|0"));
        QCOMPARE(validation(44), QString("1|Tester|0"));
        QCOMPARE(f.grdBatch->rows(), 1); // resulted: gone from the list
    }

    void crossingAValidatedRowAsksThePasswordOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("a wrong password changes nothing") << "wrong" << "1|Other|1";
        QTest::newRow("the user's password clears the validation") << "secret" << "0||0";
    }
    void crossingAValidatedRowAsksThePasswordOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        addRequest(46, true);
        addValidation(46, "Other", true);
        addRequest(47, true);
        addValidation(47, "Other", true);
        auto& f = open<frmBatchPregnancy>();
        f.grdBatch->clickCell(1, 2);
        f.grdBatch->clickCell(2, 2);
        BoxHook::push(typed);
        f.cmdSave->click();
        QCOMPARE(BoxHook::texts(), QStringList{"Enter password to unValidate ?"});
        QCOMPARE(validation(46), after);
        QCOMPARE(validation(47), after);
    }

    // A Valid tick on a row without a pregnancy result validates nothing
    // (the urine section's validation would stand over no result).
    void aTickWithoutAResultValidatesNothing()
    {
        addRequest(50, true);
        addRequest(51, true);
        auto& f = open<frmBatchPregnancy>();
        f.grdBatch->clickCell(1, 2);
        f.grdBatch->clickCell(2, 1);
        f.grdBatch->clickCell(2, 2);
        f.cmdSave->click();
        QCOMPARE(validation(50), QString());
        QCOMPARE(urine(50, "Valid"), QString());
        QCOMPARE(validation(51), QString("1|Tester|0"));
    }

    // Picks not saved are asked about on every road that would drop them;
    // No keeps them and the selection they were made in.
    void unsavedPicksAreAskedAbout_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("Exit") << 0;
        QTest::newRow("Search") << 1;
        QTest::newRow("another selection") << 2;
    }
    void unsavedPicksAreAskedAbout()
    {
        QFETCH(int, road);
        addRequest(52, true);
        auto& f = open<frmBatchPregnancy>();
        f.grdBatch->clickCell(1, 1);
        BoxHook::push(vbNo);
        if (road == 0)
            f.cmdCancel->click();
        else if (road == 1)
            f.bsearch->click();
        else
            f.optNotValid->click();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QVERIFY(Screen::isLoaded<frmBatchPregnancy>());
        QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Negative"));
        QVERIFY(f.optUnResulted->isChecked());
    }

    void activationRefillsOnlyWhileNothingIsUnsaved()
    {
        addRequest(48, true);
        auto& f = open<frmBatchPregnancy>();
        f.grdBatch->clickCell(1, 1);
        addRequest(49, true);
        f.activate();
        QCOMPARE(f.grdBatch->rows(), 2);
        QCOMPARE(f.grdBatch->textMatrix(1, 1), QString("Negative"));
        f.grdBatch->clickCell(1, 1);
        f.grdBatch->clickCell(1, 1);
        f.grdBatch->clickCell(1, 1); // back to empty: nothing unsaved
        f.activate();
        QCOMPARE(f.grdBatch->rows(), 3);
    }
};

} // namespace tst_urinebatchscreens

using tst_urinebatchscreens::TestUrineBatchScreens;
QV_TEST(TestUrineBatchScreens)
#include "tst_urinebatchscreens.moc"
