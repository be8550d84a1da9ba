// The list editors as a user works them: adding, marking, moving, saving,
// deleting and closing, read back from the database.
#include "db/Sql.h"
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/frmComments.h"
#include "definitions/screens/frmHospital.h"
#include "definitions/screens/frmLists.h"
#include "definitions/screens/frmListsGeneric.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/Desktop.h"
#include "support/RefuseWrites.h"
#include "screens/ScreenFixture.h"
#include "support/TestSupport.h"
#include "DefinitionsFixture.h"
#include "support/XlsxRead.h"
#include "support/PdfText.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using namespace qv;

namespace tst_listscreens {

std::unique_ptr<frmListsGeneric> openGeneric(const QString& type = "BioAnalysers")
{
    return openScreen<frmListsGeneric>([&](frmListsGeneric& f) {
        f.ListType = type;
        f.ListTypeName = "Biochemistry Analyser";
        f.ListTypeNames = "Biochemistry Analysers";
    });
}

void typeItem(CodeListScreen& f, const QString& code, const QString& text)
{
    f.txtCode->setText(code);
    f.txtText->setText(text);
    f.cmdAdd->click();
}

QStringList gridCodes(const FlexGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out.append(g->textMatrix(r, 0));
    return out;
}

// Code = ListOrder of the type, in list order.
QStringList storedOrder(const QString& type)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, "SELECT Code, ListOrder FROM Lists WHERE ListType = ? ORDER BY ListOrder, Code", {type}))
        out.append(r["Code"].toString() + "=" + r["ListOrder"].toString());
    return out;
}

class TestGenericListScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }
    void cleanup() { Clock::setManual(false); }

    void emptyListKeepsItsBlankRowAboveTheFirstItem()
    {
        auto f = openGeneric();
        QCOMPARE(f->windowTitle(), QString("Quorvane - List of Biochemistry Analysers"));
        QCOMPARE(f->fraAdd->title(), QString("Add New Biochemistry Analyser"));
        QCOMPARE(f->g->rows(), 2);
        QVERIFY(f->g->textMatrix(1, 0).isEmpty());
        QVERIFY(f->cmdSave->isHidden());
        QVERIFY(!f->cmdMoveUp->isEnabled() && !f->cmdDelete->isEnabled());

        typeItem(*f, " ab1 ", " Analyser 'one' ");
        QVERIFY(f->txtCode->text().isEmpty());
        QVERIFY(!f->cmdSave->isHidden());
        typeItem(*f, "", "ignored");
        QCOMPARE(f->g->rows(), 3);
        f->cmdSave->click();
        QCOMPARE(storedOrder("BioAnalysers"), QStringList{"AB1=2"});
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE Code = 'AB1'").toString(), QString("Analyser 'one'"));
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(gridCodes(f->g), QStringList{"AB1"});
    }

    // The add boxes hold a code of 15 characters and a text of 50: typing and
    // pasting keep to them, and a longer one put into a box another way is
    // refused at Add with a word, nothing added.
    void addBoxesKeepToTheirWidths_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("typed") << "typed" << "";
        QTest::newRow("pasted") << "pasted" << "";
        QTest::newRow("a code put in another way")
            << "code set" << "Code holds at most 15 characters: this one has 16. Please shorten it.";
        QTest::newRow("a text put in another way")
            << "text set" << "Text holds at most 50 characters: this one has 51. Please shorten it.";
    }
    void addBoxesKeepToTheirWidths()
    {
        QFETCH(QString, how);
        QFETCH(QString, refusal);
        auto f = openGeneric();
        const QString code(16, 'K'), text(51, 't');
        for (const auto& [box, typed] : {std::pair{f->txtCode, code}, std::pair{f->txtText, text}}) {
            box->setFocus();
            if (how == "pasted") {
                QGuiApplication::clipboard()->setText(typed);
                box->paste();
            } else if (how == "typed" || !how.startsWith(box == f->txtCode ? "code" : "text")) {
                QTest::keyClicks(box, typed);
            } else {
                box->setText(typed);
            }
        }
        f->cmdAdd->click();
        if (!refusal.isEmpty()) {
            QCOMPARE(BoxHook::last().text, refusal);
            QCOMPARE(f->g->textMatrix(1, 0), QString());
            QVERIFY(f->cmdSave->isHidden());
            return;
        }
        f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT Code FROM Lists WHERE ListType = 'BioAnalysers'").toString(), code.left(15));
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'BioAnalysers'").toString(), text.left(50));
    }

    void codeAddedAgainIsStoredOnceWithTheLaterTextAndPlace_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("asked");
        QTest::newRow("an analyser takes the new text without a question") << "BioAnalysers" << "";
        // Organisms and panels are filed under a group's text, samples,
        // panels and tab set-up under a site's: the user is asked first.
        QTest::newRow("an organism group is asked about, saying what stays under the old text")
            << "OR" << "A1 is the code of Old. Its organisms and antibiotic panels stay under Old. Replace it with New?";
        QTest::newRow("a specimen site is asked about, saying what stays under the old text")
            << "SI" << "A1 is the code of Old. Its samples, antibiotic panels and tab set-up stay under Old. "
                       "Replace it with New?";
    }
    void codeAddedAgainIsStoredOnceWithTheLaterTextAndPlace()
    {
        QFETCH(QString, type);
        QFETCH(QString, asked);
        addRow(type, "A1", "Old", 1);
        addRow(type, "B2", "Other", 2);
        auto f = openGeneric(type);
        if (!asked.isEmpty()) {
            // No adds nothing and keeps the typing.
            BoxHook::push(vbNo);
            typeItem(*f, "a1", "New");
            QCOMPARE(BoxHook::texts(), QStringList{asked});
            QCOMPARE(gridCodes(f->g), (QStringList{"A1", "B2"}));
            QCOMPARE(f->txtText->text(), QString("New"));
            BoxHook::push(vbYes);
        }
        typeItem(*f, "a1", "New");
        f->cmdSave->click();
        QCOMPARE(storedOrder(type), (QStringList{"B2=2", "A1=3"}));
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE Code = 'A1'").toString(), QString("New"));
        QCOMPARE(gridCodes(f->g), (QStringList{"B2", "A1"}));
    }

    void unsetPropertiesAreNamed()
    {
        BoxHook::push(vbOK);
        BoxHook::push(vbOK);
        BoxHook::push(vbOK);
        auto f = openScreen<frmListsGeneric>();
        QCOMPARE(BoxHook::texts(),
                 (QStringList{"pListType not set", "pListTypeName not set", "pListTypeNames not set"}));
        QCOMPARE(f->g->rows(), 2);
    }

    void deleteAsksAndKeepsWhatIsNotSaved()
    {
        addRow("BioAnalysers", "A1", "First", 1);
        addRow("BioAnalysers", "B2", "Second", 2);
        auto f = openGeneric();
        typeItem(*f, "C3", "Unsaved");
        f->g->clickCell(1, 1);
        QVERIFY(f->cmdDelete->isEnabled());
        BoxHook::push(vbNo);
        f->cmdDelete->click();
        QCOMPARE(BoxHook::last().text, QString("Delete First\nFrom Biochemistry Analysers ?"));
        // The row added and not saved is neither dropped nor stored.
        QCOMPARE(gridCodes(f->g), (QStringList{"A1", "B2", "C3"}));
        QVERIFY(!f->cmdSave->isHidden());

        f->g->clickCell(2, 0);
        BoxHook::push(vbYes);
        f->cmdDelete->click();
        QCOMPARE(storedOrder("BioAnalysers"), QStringList{"A1=1"});
        QCOMPARE(gridCodes(f->g), (QStringList{"A1", "C3"}));
        QVERIFY(!f->cmdDelete->isEnabled());
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        QCOMPARE(storedOrder("BioAnalysers"), (QStringList{"A1=1", "C3=2"}));

        // With nothing unsaved the list is read again.
        f->g->clickCell(1, 0);
        BoxHook::push(vbYes);
        f->cmdDelete->click();
        QCOMPARE(gridCodes(f->g), QStringList{"C3"});
        QVERIFY(f->cmdSave->isHidden());
    }

    // The question names the text read: a row another workstation renamed
    // since is not deleted under the old name; the one sentence says so and
    // the grid shows the new name. A row untouched elsewhere goes.
    void deleteTakesOnlyTheRowAsAsked_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("renamed there: refused, the new name shown")
            << "UPDATE Lists SET Text = 'Renamed' WHERE Code = 'A1'" << true << QStringList{"A1=Renamed", "B2=Second"}
            << QStringList{"Renamed", "Second"};
        QTest::newRow("another row renamed there: deleted")
            << "UPDATE Lists SET Text = 'Other' WHERE Code = 'B2'" << false << QStringList{"B2=Other"}
            << QStringList{"Other"};
        QTest::newRow("removed there: refused, gone from the grid")
            << "DELETE FROM Lists WHERE Code = 'A1'" << true << QStringList{"B2=Second"} << QStringList{"Second"};
    }
    void deleteTakesOnlyTheRowAsAsked()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        addRow("BioAnalysers", "A1", "First", 1);
        addRow("BioAnalysers", "B2", "Second", 2);
        auto f = openGeneric();
        db::exec(0, elsewhere);
        f->g->clickCell(1, 1);
        BoxHook::push(vbYes);
        if (refused)
            BoxHook::push(vbOK);
        f->cmdDelete->click();
        QCOMPARE(BoxHook::shown().at(BoxHook::shown().size() - (refused ? 2 : 1)).text,
                 QString("Delete First\nFrom Biochemistry Analysers ?"));
        if (refused)
            QCOMPARE(BoxHook::last().text, QString("The list was changed at another workstation after you opened it "
                                                   "(Text). Nothing was saved; your entries are still on the screen."));
        QStringList stored;
        for (const db::Row& r : db::rows(0, "SELECT Code, Text FROM Lists WHERE ListType = 'BioAnalysers' ORDER BY Code"))
            stored << r["Code"].toString() + "=" + r["Text"].toString();
        QTEST(stored, "stored");
        QStringList shown;
        for (int r = 1; r < f->g->rows(); ++r)
            shown << f->g->textMatrix(r, 1);
        QTEST(shown, "shown");
        QVERIFY(!f->cmdDelete->isEnabled());
        QVERIFY(f->cmdSave->isHidden());
    }

    void closingWithUnsavedMovesAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes closes and stores nothing") << long(vbYes) << true;
        QTest::newRow("No keeps the screen") << long(vbNo) << false;
    }
    void closingWithUnsavedMovesAsks()
    {
        addRow("BioAnalysers", "A1", "First", 1);
        addRow("BioAnalysers", "B2", "Second", 2);
        auto f = openGeneric();
        f->g->clickCell(2, 0);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        QCOMPARE(gridCodes(f->g), (QStringList{"B2", "A1"}));
        QVERIFY(!f->cmdSave->isHidden());
        QFETCH(long, answer);
        BoxHook::push(answer);
        QTEST(f->unload(), "closed");
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QCOMPARE(storedOrder("BioAnalysers"), (QStringList{"A1=1", "B2=2"}));
    }

    void heldMoveRepeatsFasterFromTheSixthRepeat()
    {
        for (int i = 0; i < 12; ++i)
            addRow("BioAnalysers", QString("C%1").arg(i, 2, 10, QChar('0')), "Item", i + 1);
        Clock::setManual(true);
        auto f = openGeneric();
        f->g->clickCell(1, 0);
        auto place = [&] { return f->model().marked(); };
        QTest::mousePress(f->cmdMoveDown, Qt::LeftButton);
        QCOMPARE(place(), 1); // at the press
        Clock::advance(249);
        QCOMPARE(place(), 1);
        Clock::advance(1);
        QCOMPARE(place(), 2);
        Clock::advance(4 * 250); // repeats 2 to 5
        QCOMPARE(place(), 6);
        Clock::advance(99);
        QCOMPARE(place(), 6);
        Clock::advance(1); // the sixth repeat, 100 ms on
        QCOMPARE(place(), 7);
        Clock::advance(200);
        QCOMPARE(place(), 9);
        QTest::mouseRelease(f->cmdMoveDown, Qt::LeftButton);
        Clock::advance(1000);
        QCOMPARE(place(), 9);
        QCOMPARE(f->g->textMatrix(10, 0), QString("C00"));
        QCOMPARE(f->g->cellBackColor(10, 1), QColor(Qt::yellow));
    }

    // A click on the heading sorts by the clicked column, descending first and
    // reversed by the next click; the sort is no edit, so Save stays hidden.
    // A colour list's rows carry their colours with them.
    void headingClickSortsAndTheNextReverses_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("generic list by code") << false << 0 << QStringList{"C3", "B2", "A1"} << QStringList{"A1", "B2", "C3"};
        QTest::newRow("generic list by text") << false << 1 << QStringList{"A1", "C3", "B2"} << QStringList{"B2", "C3", "A1"};
        QTest::newRow("colour list by code") << true << 0 << QStringList{"C3", "B2", "A1"} << QStringList{"A1", "B2", "C3"};
    }
    void headingClickSortsAndTheNextReverses()
    {
        QFETCH(bool, colour);
        QFETCH(int, column);
        addRow("WW", "A1", "Zinc", 1, "255|1");
        addRow("WW", "C3", "Bravo", 2);
        addRow("WW", "B2", "Alpha", 3);
        std::unique_ptr<GenericListScreen> f;
        if (colour)
            f = openScreen<frmListsGenericColour>([](frmListsGenericColour& f) {
                f.ListType = "WW";
                f.ListTypeName = "WCC Entry";
                f.ListTypeNames = "WCC Entries";
            });
        else
            f = openGeneric("WW");
        f->g->clickCell(0, column);
        QTEST(gridCodes(f->g), "first");
        QVERIFY(f->cmdSave->isHidden());
        if (colour)
            QCOMPARE(f->g->cellBackColor(gridCodes(f->g).indexOf("A1") + 1, 1), QColor(Qt::red));
        f->g->clickCell(0, column);
        QTEST(gridCodes(f->g), "second");
        QVERIFY(f->cmdSave->isHidden());
        QVERIFY(f->unload()); // nothing to ask
        QCOMPARE(storedOrder("WW"), (QStringList{"A1=1", "C3=2", "B2=3"}));
    }

    // A moved row stays in view: moved down out of view it becomes the last
    // row shown, moved up out of view the top one; a move in view scrolls nothing.
    void movedRowIsScrolledIntoView()
    {
        for (int i = 0; i < 60; ++i)
            addRow("BioAnalysers", QString("C%1").arg(i, 2, 10, QChar('0')), "Item", i + 1);
        auto f = openGeneric();
        FlexGrid* g = f->g;
        const auto inView = [g](int r) {
            const QRect rect = g->cellRect(r, 0);
            return !rect.isEmpty() && rect.bottom() < g->viewport()->height();
        };
        const auto moveDown = [&] {
            QTest::mousePress(f->cmdMoveDown, Qt::LeftButton);
            QTest::mouseRelease(f->cmdMoveDown, Qt::LeftButton);
        };
        int shown = 0;
        while (inView(shown + 1))
            ++shown;
        QVERIFY2(shown > 3 && shown < 50, qPrintable(QString::number(shown)));

        g->clickCell(1, 0);
        for (int i = 1; i < shown; ++i)
            moveDown();
        QCOMPARE(f->model().marked(), shown - 1);
        QCOMPARE(g->topRow(), 1); // the row reached the bottom of the view without leaving it
        moveDown();
        const int row = f->model().marked() + 1;
        QCOMPARE(row, shown + 1);
        QVERIFY(inView(row));
        QVERIFY(!inView(row + 1));
        QCOMPARE(g->topRow(), 2);

        // Onto the last row of the list: it is the last row shown.
        g->clickCell(g->rows() - 2, 0);
        g->setTopRow(1);
        QVERIFY(!inView(g->rows() - 2));
        moveDown();
        QCOMPARE(f->model().marked(), g->rows() - 2);
        QVERIFY(inView(g->rows() - 1));

        g->setTopRow(20);
        const QString code = g->textMatrix(20, 0);
        g->clickCell(20, 0);
        QTest::mousePress(f->cmdMoveUp, Qt::LeftButton);
        QTest::mouseRelease(f->cmdMoveUp, Qt::LeftButton);
        QCOMPARE(f->model().marked(), 18);
        QCOMPARE(g->topRow(), 19);
        QCOMPARE(g->textMatrix(19, 0), code);
    }

    // A colour row stored without a pair shows in the grid's own colours and,
    // saved unchanged, keeps its [Default]; clicked and added again it takes
    // the colours the entry screens show it in: button face on black.
    void colourRowWithoutAPair()
    {
        addRow("WW", "N", "None seen", 1);
        addRow("WW", "F", "Few", 2, "odd value");
        addRow("WW", "M", "Many", 3, "255|1");
        auto f = openScreen<frmListsGenericColour>([](frmListsGenericColour& f) {
            f.ListType = "WW";
            f.ListTypeName = "WCC Entry";
            f.ListTypeNames = "WCC Entries";
        });
        QVERIFY(!f->g->cellBackColor(1, 1).isValid());
        QVERIFY(!f->g->cellBackColor(2, 1).isValid());
        QCOMPARE(f->g->cellBackColor(3, 1), QColor(Qt::red));
        const auto defaults = [] {
            QStringList out;
            for (const db::Row& r :
                 db::rows(0, "SELECT Code, \"Default\" FROM Lists WHERE ListType = 'WW' ORDER BY ListOrder"))
                out.append(r["Code"].toString() + " " + (r["Default"].isNull() ? QString("null") : r["Default"].toString()));
            return out;
        };
        f->g->clickCell(3, 0);
        QTest::mousePress(f->cmdMoveUp, Qt::LeftButton);
        QTest::mouseRelease(f->cmdMoveUp, Qt::LeftButton);
        f->cmdSave->click();
        QCOMPARE(defaults(), (QStringList{"N null", "M 255|1", "F odd value"}));

        f->g->clickCell(1, 0);
        QCOMPARE(f->current(), (ListColours{vbButtonFace, 1}));
        QCOMPARE(f->txtText->palette().color(QPalette::Base), colourFromStored(vbButtonFace));
        f->cmdAdd->click();
        f->cmdSave->click();
        QCOMPARE(defaults(), (QStringList{"M 255|1", "F odd value", "N -2147483633|1"}));
    }

    // A click on a colour row puts it in the add boxes as it stands: that is
    // no typing, so leaving asks nothing; the boxes edited, or other colours
    // chosen for the row, are work not yet added, and leaving asks first. A
    // row whose stored text is longer than the box goes back whole.
    void colourRowClickedIsNoTyping_data()
    {
        QTest::addColumn<QString>("then"); // what the user does after the click
        QTest::addColumn<bool>("asks");
        QTest::newRow("a row clicked and left as it stands: no question") << "" << false;
        QTest::newRow("its text edited in the box: asked") << "text" << true;
        QTest::newRow("another back colour chosen for it: asked") << "back" << true;
        QTest::newRow("a long stored text added back whole: no question") << "add" << false;
    }
    void colourRowClickedIsNoTyping()
    {
        QFETCH(QString, then);
        QFETCH(bool, asks);
        const QString longText(60, 'p');
        addRow("HPylori", "N", "Negative", 1, "65280|1");
        addRow("HPylori", "P", longText, 2, "255|16777215");
        auto f = openScreen<frmListsGenericColour>([](frmListsGenericColour& f) {
            f.ListType = "HPylori";
            f.ListTypeName = "H. Pylori Entry";
            f.ListTypeNames = "H. Pylori Entries";
        });
        f->g->clickCell(2, 1);
        QCOMPARE(f->txtText->text(), longText);
        const qsizetype before = BoxHook::shown().size();
        if (then == "text")
            f->txtText->setText("Weak positive");
        else if (then == "back")
            f->cmdBack[3]->click();
        else if (then == "add")
            f->cmdAdd->click();
        BoxHook::push(vbNo);
        if (then == "add") {
            QCOMPARE(BoxHook::shown().size(), before); // nothing refused
            QCOMPARE(gridCodes(f->g), (QStringList{"N", "P"}));
            f->cmdSave->click();
            QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'HPylori' AND Code = 'P'").toString(), longText);
        }
        QCOMPARE(f->unload(), !asks);
        QCOMPARE(BoxHook::shown().size(), before + (asks ? 1 : 0));
        if (asks)
            QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        BoxHook::reset();
    }

    // A click on a colour row puts it into the add boxes over what they hold:
    // an entry typed there and not added (or a row clicked and then edited, or
    // given other colours) is asked about first; No keeps it, with the row
    // marked before; nothing typed, the row goes in without a question.
    void colourRowClickedOverAnEntryTypedAsks_data()
    {
        QTest::addColumn<QString>("before"); // what the user did before clicking the second row
        QTest::addColumn<int>("answer");     // 0: nothing asked
        QTest::newRow("nothing typed: filled without a question") << "" << 0;
        QTest::newRow("a row clicked and left as it stands: no question") << "row" << 0;
        QTest::newRow("a new entry typed, No: the typing and the mark stay") << "typed" << int(vbNo);
        QTest::newRow("a new entry typed, Yes: the row replaces it") << "typed" << int(vbYes);
        QTest::newRow("a row clicked and its text edited, No: the edit stays") << "edited" << int(vbNo);
        QTest::newRow("a row clicked and given another colour, No: the colour stays") << "colour" << int(vbNo);
    }
    void colourRowClickedOverAnEntryTypedAsks()
    {
        QFETCH(QString, before);
        QFETCH(int, answer);
        addRow("Rota", "N", "Negative", 1, "65280|1");
        addRow("Rota", "P", "Positive", 2, "255|16777215");
        auto f = openScreen<frmListsGenericColour>([](frmListsGenericColour& f) {
            f.ListType = "Rota";
            f.ListTypeName = "Rota Virus Entry";
            f.ListTypeNames = "Rota Virus Entries";
        });
        if (before == "typed") {
            f->txtCode->setText("W");
            f->txtText->setText("Weak positive");
        } else if (!before.isEmpty()) {
            f->g->clickCell(1, 1);
            if (before == "edited")
                f->txtText->setText("Negative (edited)");
            else if (before == "colour")
                f->cmdBack[2]->click();
        }
        const QString code = f->txtCode->text();
        const QString text = f->txtText->text();
        const ListColours colours = f->current();
        const int marked = f->model().marked();
        BoxHook::reset();
        BoxHook::setRecording(true);
        if (answer)
            BoxHook::push(answer);
        f->g->clickCell(2, 1);
        QCOMPARE(BoxHook::shown().size(), answer ? 1 : 0);
        if (answer)
            QCOMPARE(BoxHook::last().text, UnaddedEntryQuestion);
        if (answer == vbNo) {
            QCOMPARE(f->txtCode->text(), code);
            QCOMPARE(f->txtText->text(), text);
            QCOMPARE(f->current(), colours);
            QCOMPARE(f->model().marked(), marked);
            // Still work to ask about on leaving.
            BoxHook::push(vbNo);
            QVERIFY(!f->unload());
            BoxHook::reset();
            return;
        }
        QCOMPARE(f->txtCode->text(), QString("P"));
        QCOMPARE(f->txtText->text(), QString("Positive"));
        QCOMPARE(f->current(), (ListColours{255, 16777215}));
        QCOMPARE(f->model().marked(), 1);
        // The row as it stands is no typing: leaving asks nothing.
        QVERIFY(f->unload());
    }

    void printsAndExportsTheList()
    {
        addRow("BioAnalysers", "A1", "First analyser", 1);
        auto f = openGeneric();
        f->cmdPrint->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY2(text.contains("List of Biochemistry Analysers"), qPrintable(text));
        QVERIFY(text.contains("First analyser"));

        const int before = int(openedDocuments().size());
        f->cmdXL->click();
        QCOMPARE(openedDocuments().size(), before + 1);
        const xlsxtest::Sheet s = xlsxtest::readSheet(openedDocuments().last());
        QCOMPARE(s.text.value("A1").trimmed(), QString("Code"));
        QCOMPARE(s.text.value("B2"), QString("First analyser"));
    }

    void colourItemsSaveTheirPairs()
    {
        auto f = openScreen<frmListsGenericColour>([](frmListsGenericColour& f) {
            f.ListType = "WW";
            f.ListTypeName = "WCC Entry";
            f.ListTypeNames = "WCC Entries";
        });
        typeItem(*f, "n", "None seen");
        typeItem(*f, "f", "Few");
        f->cmdBack[5]->click(); // red
        f->cmdFore[9]->click(); // black
        typeItem(*f, "m", "Many");
        QCOMPARE(f->g->rows(), 4); // no blank row left above
        f->cmdSave->click();
        const auto defaults = [] {
            QStringList out;
            for (const db::Row& r :
                 db::rows(0, "SELECT Code, \"Default\" FROM Lists WHERE ListType = 'WW' ORDER BY ListOrder"))
                out.append(r["Code"].toString() + " " + r["Default"].toString());
            return out;
        };
        QCOMPARE(defaults(), (QStringList{"N 16777215|1", "F -2147483633|1", "M 255|1"}));

        // Clicking a row and adding it again moves it last with its colours.
        f->g->clickCell(1, 0);
        QCOMPARE(f->txtCode->text(), QString("N"));
        f->cmdAdd->click();
        QCOMPARE(gridCodes(f->g), (QStringList{"F", "M", "N"}));
        f->cmdSave->click();
        QCOMPARE(defaults(), (QStringList{"F -2147483633|1", "M 255|1", "N 16777215|1"}));
    }
};

class TestListingsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        for (SiteOption<bool>* o : {&DEPTBIO, &DEPTCOAG, &DEPTEND, &DEPTBGA, &DEPTIMM, &DEPTMICRO, &DEPTSEMEN,
                                    &DEPTHISTO, &DEPTCYTO})
            o->setAll(true);
    }
    void cleanupTestCase() { InitOptions(); }

    void unitsOpenedByItsOptionAndAddsSaveAtOnce()
    {
        addRow("UN", "MG", "mg/l", 1);
        auto f = openScreen<frmLists>([](frmLists& f) { f.optList[5]->setChecked(true); });
        QCOMPARE(f->fraAdd->title(), QString("Add New "));
        QCOMPARE(gridCodes(f->g), QStringList{"MG"});
        f->optList[5]->click();
        QCOMPARE(f->fraAdd->title(), QString("Add New Unit"));
        typeItem(*f, "gl", "g/l");
        QCOMPARE(storedOrder("UN"), (QStringList{"MG=1", "GL=2"}));
        QVERIFY(f->cmdSave->isHidden());

        // A double click takes a row out; closing without saving leaves it stored.
        f->g->doubleClickCell(1, 1);
        QCOMPARE(f->txtCode->text(), QString("MG"));
        QCOMPARE(gridCodes(f->g), QStringList{"GL"});
        BoxHook::push(vbYes);
        QVERIFY(f->unload());
        QCOMPARE(storedOrder("UN"), (QStringList{"MG=1", "GL=2"}));
    }

    // Each general list prints under its own heading, its rows whole.
    void listingsPrintTheirHeading_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("heading");
        QTest::newRow("ovae print as ova") << 2 << "OV" << "List of Ova.";
        QTest::newRow("antibiotics without a full stop") << 4 << "AC" << "List of Antibiotics";
    }
    void listingsPrintTheirHeading()
    {
        QFETCH(int, option);
        QFETCH(QString, type);
        QFETCH(QString, heading);
        const QString text = QString("A text of fifty characters, printed whole to its e").left(50);
        addRow(type, "ABCDE", text, 1);
        auto f = openScreen<frmLists>([&](frmLists& f) { f.optList[size_t(option)]->setChecked(true); });
        f->cmdPrint->click();
        const QString printed = qvtest::pdfText(Printer().lastDocument());
        QVERIFY2(printed.contains(heading), qPrintable(printed));
        QVERIFY2(printed.contains("ABCDE") && printed.contains(text), qPrintable(printed));
    }

    void commentCodesNeedThreeCharacters()
    {
        auto f = openScreen<frmComments>([](frmComments& f) { f.optType[8]->setChecked(true); });
        BoxHook::push(vbOK);
        typeItem(*f, "ab", "Too short");
        QCOMPARE(BoxHook::last().text, QString("Please Make Code 3 to 5 Characters"));
        QCOMPARE(f->g->rows(), 2);
        typeItem(*f, "abc", "Accepted");
        QVERIFY(f->cmdSave->isEnabled());
        f->cmdSave->click();
        QCOMPARE(storedOrder("IM"), QStringList{"ABC=1"});
        // Typing keeps to the list's width (a comment taken out shows whole).
        const auto typedWidth = [&] {
            f->txtText->clear();
            f->txtText->setFocus();
            QTest::keyClicks(f->txtText, QString(330, 'c'));
            const qsizetype n = f->txtText->text().size();
            f->txtText->clear();
            return n;
        };
        QCOMPARE(typedWidth(), 320);
        f->optType[4]->click();
        QCOMPARE(typedWidth(), 160);
        QCOMPARE(f->fraAdd->title(), QString("Add New Demographic Comment"));

        // Delete removes the code in the box at once and from the grid, so a
        // later Save cannot write it back.
        f->optType[8]->click();
        typeItem(*f, "def", "Unsaved");
        f->txtCode->setText("ABC");
        f->cmdDelete->click();
        QVERIFY(storedOrder("IM").isEmpty());
        QCOMPARE(gridCodes(f->g), QStringList{"DEF"});
        f->cmdSave->click();
        QCOMPARE(storedOrder("IM"), QStringList{"DEF=1"});
    }

    // Delete takes the code in the box as the list holds it: blanks typed
    // around it still delete the stored comment, a code not listed deletes
    // nothing, and the grid drops exactly what was deleted.
    void commentDeleteTakesTheCodeAsListed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored"); // the immunology list after Delete
        QTest::newRow("the code with blanks around it") << " ABC " << QStringList{"DEF=2"};
        QTest::newRow("a code not listed deletes nothing") << "ABD" << QStringList{"ABC=1", "DEF=2"};
    }
    void commentDeleteTakesTheCodeAsListed()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        addRow("IM", "ABC", "Repeat requested", 1);
        addRow("IM", "DEF", "Haemolysed", 2);
        auto f = openScreen<frmComments>([](frmComments& f) { f.optType[8]->setChecked(true); });
        f->txtCode->setText(typed);
        f->cmdDelete->click();
        QTEST(storedOrder("IM"), "stored");
        QStringList shown;
        for (const QString& s : stored)
            shown << s.section('=', 0, 0);
        QCOMPARE(gridCodes(f->g), shown);
        QVERIFY(f->txtCode->text().isEmpty());
    }

    // A comment that cannot be deleted (the lists' table held or gone) is told
    // once; the list and the code in the box stay as stored.
    void aCommentDeleteThatFailsIsTold()
    {
        addRow("IM", "ABC", "Repeat requested", 1);
        addRow("IM", "DEF", "Haemolysed", 2);
        auto f = openScreen<frmComments>([](frmComments& f) { f.optType[8]->setChecked(true); });
        f->txtCode->setText("ABC");
        BoxHook::reset();
        db::exec(qvtest::conn(), "ALTER TABLE Lists RENAME TO ListsAway");
        f->cmdDelete->click();
        db::exec(qvtest::conn(), "ALTER TABLE ListsAway RENAME TO Lists");
        QCOMPARE(BoxHook::texts(), QStringList{"\"Delete\" could not be done. Nothing was changed."});
        QCOMPARE(storedOrder("IM"), (QStringList{"ABC=1", "DEF=2"}));
        QCOMPARE(gridCodes(f->g), (QStringList{"ABC", "DEF"}));
        QCOMPARE(f->txtCode->text(), QString("ABC"));
    }

    // Choosing another list, or the list on show again, while it holds
    // unsaved edits asks first; No keeps the list and its edits on show.
    void anotherListAsksBeforeUnsavedEditsGo_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("same"); // the list on show clicked again
        QTest::newRow("comments: No keeps the added row") << "comments" << int(vbNo) << false;
        QTest::newRow("comments: Yes shows the other list") << "comments" << int(vbYes) << false;
        QTest::newRow("listings: No keeps the moved order") << "listings" << int(vbNo) << false;
        QTest::newRow("listings: Yes shows the other list") << "listings" << int(vbYes) << false;
        QTest::newRow("comments: the same list again, No keeps the added row") << "comments" << int(vbNo) << true;
        QTest::newRow("listings: the same list again, Yes reads it again") << "listings" << int(vbYes) << true;
    }
    void anotherListAsksBeforeUnsavedEditsGo()
    {
        QFETCH(QString, screen);
        QFETCH(int, answer);
        QFETCH(bool, same);
        addRow("ST", "S", "Serum", 1);
        addRow("ST", "U", "Urine", 2);
        addRow("UN", "MG", "mg/l", 1);
        std::unique_ptr<CodeListScreen> f;
        QRadioButton* other = nullptr;
        QStringList kept;
        if (screen == QLatin1String("comments")) {
            auto c = openScreen<frmComments>([](frmComments& f) { f.optType[8]->setChecked(true); });
            typeItem(*c, "abc", "Unsaved");
            kept = QStringList{"ABC"};
            other = c->optType[same ? 8 : 0];
            f = std::move(c);
        } else {
            auto l = openScreen<frmLists>([](frmLists& f) { f.optList[3]->setChecked(true); });
            QCOMPARE(gridCodes(l->g), (QStringList{"S", "U"}));
            l->g->clickCell(2, 0);
            QTest::mousePress(l->cmdMoveUp, Qt::LeftButton);
            QTest::mouseRelease(l->cmdMoveUp, Qt::LeftButton);
            kept = QStringList{"U", "S"};
            other = l->optList[same ? 3 : 5];
            f = std::move(l);
        }
        QVERIFY(f->savePending());
        BoxHook::push(answer);
        other->click();
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QCOMPARE(other->isChecked(), answer == vbYes || same);
        if (answer == vbNo) {
            QCOMPARE(gridCodes(f->g), kept);
            QVERIFY(f->savePending());
        } else {
            QVERIFY(gridCodes(f->g) != kept);
            QVERIFY(!f->savePending());
        }
    }

    void departmentsSwitchedOffCannotBeChosen()
    {
        DEPTIMM.setAll(false);
        auto f = openScreen<frmComments>();
        for (int i : {8, 13})
            QVERIFY(!f->optType[size_t(i)]->isEnabled());
        for (int i : {4, 6, 12, 15, 16})
            QVERIFY(f->optType[size_t(i)]->isEnabled());
        QVERIFY(f->optType[0]->isEnabled());
    }

    // The blood-culture lists have no heading of their own: their captions head the printout.
    void commentListPrintsItsHeading_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("heading");
        QTest::newRow("consultant comments print their caption") << 15 << "ConsComment" << "List of B/C Consultant Comment";
        QTest::newRow("scientist comments print their caption") << 16 << "MSComment" << "List of B/C M.Scient. Comment";
        QTest::newRow("a fixed heading") << 11 << "BA" << "List of C&S Comments";
    }
    void commentListPrintsItsHeading()
    {
        QFETCH(int, option);
        QFETCH(QString, type);
        QFETCH(QString, heading);
        addRow(type, "AAA", "See consultant", 1);
        auto f = openScreen<frmComments>([&](frmComments& f) { f.optType[size_t(option)]->setChecked(true); });
        f->cmdPrint->click();
        const QString text = qvtest::pdfText(Printer().lastDocument());
        QVERIFY2(text.contains(heading), qPrintable(text));
        QVERIFY(text.contains("AAA") && text.contains("See consultant"));
        const int before = LinePrinter::pdfFiles().size();
        f->optType[1]->click(); // an empty list prints nothing
        f->cmdPrint->click();
        QCOMPARE(LinePrinter::pdfFiles().size(), before);
    }

    // Samples keep their hospital by name, so renaming a hospital asks first,
    // saying they stay under the old name. The site's own hospital is never
    // renamed here: the entry screens find its GPs, clinicians and wards by
    // the name the site's configuration gives it.
    void renamingAHospital_data()
    {
        QTest::addColumn<QString>("siteName"); // the site's own hospital as configured
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("answer"); // to the box that tells
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored");
        const QString refused = "Velmoor is this site's own hospital and cannot be renamed: its GPs, clinicians and "
                                "wards are found by that name in the site's configuration.";
        QTest::newRow("another hospital: asked, Yes stores the new name")
            << "Velmoor" << "A" << "Aldmoor General" << int(vbYes)
            << "A is the code of Aldmoor. Its samples stay under Aldmoor. Replace it with Aldmoor General?"
            << "Aldmoor General";
        QTest::newRow("another hospital: asked, No keeps the list as it was")
            << "Velmoor" << "A" << "Aldmoor General" << int(vbNo)
            << "A is the code of Aldmoor. Its samples stay under Aldmoor. Replace it with Aldmoor General?"
            << "Aldmoor";
        QTest::newRow("the site's own hospital: refused, nothing stored")
            << "Velmoor" << "V" << "Velmoor North" << int(vbOK) << refused << "Velmoor";
        QTest::newRow("the site's own hospital configured in another case: refused")
            << " VELMOOR" << "V" << "Velmoor North" << int(vbOK) << refused << "Velmoor";
    }
    void renamingAHospital()
    {
        QFETCH(QString, siteName);
        QFETCH(QString, code);
        QFETCH(QString, newName);
        QFETCH(int, answer);
        QFETCH(QString, told);
        QFETCH(QString, stored);
        const QString configured = HospName[0];
        HospName[0] = siteName;
        const auto restore = qScopeGuard([configured] { HospName[0] = configured; });
        addRow("HO", "A", "Aldmoor", 1);
        addRow("HO", "V", "Velmoor", 2);
        auto f = openScreen<frmHospital>();
        BoxHook::push(answer);
        typeItem(*f, code, newName);
        QCOMPARE(BoxHook::texts(), QStringList{told});
        const bool added = answer == vbYes;
        QCOMPARE(gridCodes(f->g), added ? (QStringList{"A", "V", code}) : (QStringList{"A", "V"}));
        // Refused or declined, the typing stays in the boxes.
        QCOMPARE(f->txtText->text(), added ? QString() : newName);
        QCOMPARE(f->cmdSave->isEnabled(), added);
        if (added)
            f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'HO' AND Code = ?", {code}).toString(), stored);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'HO'").toInt(), 2);
    }

    void hospitalsSortWithoutSaving()
    {
        addRow("HO", "A", "Aldmoor", 1);
        addRow("HO", "B", "Brenlow", 2);
        auto f = openScreen<frmHospital>();
        f->txtText->setFocus();
        QTest::keyClicks(f->txtText, QString(40, 'h'));
        QCOMPARE(f->txtText->text().size(), 30); // typing keeps to the column
        f->txtText->clear();
        QVERIFY(!f->cmdSave->isEnabled());
        f->g->clickCell(0, 1);
        QCOMPARE(gridCodes(f->g), (QStringList{"B", "A"}));
        QVERIFY(!f->cmdSave->isEnabled());
        QVERIFY(f->unload()); // nothing asked

        f = openScreen<frmHospital>();
        f->g->clickCell(2, 0);
        f->cmdMoveUp->click();
        QVERIFY(f->cmdSave->isEnabled());
        f->cmdSave->click();
        QCOMPARE(storedOrder("HO"), (QStringList{"B=1", "A=2"}));
        f->cmdPrint->click();
        QVERIFY(qvtest::pdfText(Printer().lastDocument()).contains("List of Hospitals"));
    }

    // A row taken out to edit is no change to save by itself: it stays
    // stored and in the boxes, and leaving asks. A code stored at another
    // workstation since the list was read refuses the save in one sentence,
    // the grid kept.
    void takenOutRowAndChangeElsewhere()
    {
        addRow("UN", "MG", "mg/l", 1);
        addRow("UN", "GL", "g/l", 2);
        auto f = openScreen<frmLists>([](frmLists& f) { f.optList[5]->setChecked(true); });
        f->optList[5]->click();
        f->g->doubleClickCell(1, 1);
        QCOMPARE(f->txtCode->text(), QString("MG"));
        f->txtText->setText("milligrams per litre");
        QVERIFY(f->cmdSave->isHidden());
        BoxHook::push(vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        QCOMPARE(f->txtText->text(), QString("milligrams per litre"));
        f->cmdAdd->click(); // stored at once
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'UN' AND Code = 'MG'").toString(),
                 QString("milligrams per litre"));
        QVERIFY(f->unload()); // nothing left to ask about

        auto h = openScreen<frmHospital>();
        typeItem(*h, "z", "Zenith");
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::insert(other, "Lists", {{"ListType", "HO"}, {"Code", "Z"}, {"Text", "Zed"}, {"ListOrder", 1}, {"InUse", 1}});
        h->cmdSave->click();
        QVERIFY2(BoxHook::last().text.startsWith("The list was changed at another workstation after you opened it"),
                 qPrintable(BoxHook::last().text));
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'HO' AND Code = 'Z'").toString(), QString("Zed"));
        QCOMPARE(gridCodes(h->g), QStringList{"Z"});
        QVERIFY(h->cmdSave->isEnabled());
        // The grid now stands on what is stored: a second Save writes the typing over it.
        h->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT Text FROM Lists WHERE ListType = 'HO' AND Code = 'Z'").toString(), QString("Zenith"));
        QCOMPARE(gridCodes(h->g), QStringList{"Z"});
    }

    // A double click takes a row out into the add boxes over what they hold:
    // an entry typed there and not added is asked about first, and No keeps
    // it with the row left in the list.
    void rowTakenOutOverAnEntryTypedAsks_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // 0: nothing asked
        QTest::newRow("nothing typed: taken out without a question") << false << 0;
        QTest::newRow("an entry typed, No: the typing stays and the row with it") << true << int(vbNo);
        QTest::newRow("an entry typed, Yes: the row replaces it") << true << int(vbYes);
    }
    void rowTakenOutOverAnEntryTypedAsks()
    {
        QFETCH(bool, typed);
        QFETCH(int, answer);
        addRow("UN", "MG", "mg/l", 1);
        addRow("UN", "GL", "g/l", 2);
        auto f = openScreen<frmLists>([](frmLists& f) { f.optList[5]->setChecked(true); });
        f->optList[5]->click();
        if (typed) {
            f->txtCode->setText("UL");
            f->txtText->setText("u/l");
        }
        BoxHook::reset();
        BoxHook::setRecording(true);
        if (answer)
            BoxHook::push(answer);
        f->g->doubleClickCell(2, 1);
        const QStringList asked = BoxHook::texts();
        QCOMPARE(asked.contains(UnaddedEntryQuestion), answer != 0);
        if (answer == vbNo) {
            QCOMPARE(f->txtCode->text(), QString("UL"));
            QCOMPARE(f->txtText->text(), QString("u/l"));
            QCOMPARE(gridCodes(f->g), (QStringList{"MG", "GL"}));
        } else {
            QCOMPARE(f->txtCode->text(), QString("GL"));
            QCOMPARE(f->txtText->text(), QString("g/l"));
            QCOMPARE(gridCodes(f->g), QStringList{"MG"});
        }
        BoxHook::reset();
    }

    void failedSaveLeavesGridAndSave()
    {
        addRow("HO", "A", "Aldmoor", 1);
        auto f = openScreen<frmHospital>();
        typeItem(*f, "z", "Zenith");
        {
            RefuseWrites refuse("Lists", "INSERT", "new.Code = 'Z'");
            f->cmdSave->click();
        }
        QCOMPARE(storedOrder("HO"), QStringList{"A=1"});
        QCOMPARE(gridCodes(f->g), (QStringList{"A", "Z"}));
        QVERIFY(f->cmdSave->isEnabled());
        QCOMPARE(BoxHook::last().text, QString("The list was not saved."));
    }
};

QV_TEST(TestGenericListScreens)
QV_TEST(TestListingsScreens)

} // namespace tst_listscreens

#include "tst_listscreens.moc"
