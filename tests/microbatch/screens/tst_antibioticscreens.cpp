// The antibiotic dictionary as stored and as a user works its screen.
#include "MicroBatchFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/Antibiotics.h"
#include "microbatch/screens/frmNewAntibiotics.h"
#include "db/StatementCount.h"
#include "support/RefuseWrites.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace qv;

namespace tst_antibioticscreens {

// By default the row reads "1|1|0|1" in the restriction columns, with children excluded. Pregnancy
// is a QVariant so that a test can store NULL, and the report name is left unset.
void addAntibiotic(const QString& code, const QString& name, int order, const QVariant& pregnant = 1)
{
    db::insert(qvtest::conn(), QStringLiteral("Antibiotics"),
               {{QStringLiteral("Code"), code}, {QStringLiteral("AntibioticName"), name},
                {QStringLiteral("ListOrder"), order}, {QStringLiteral("AllowIfPregnant"), pregnant},
                {QStringLiteral("AllowIfOutPatient"), 1}, {QStringLiteral("AllowIfChild"), 0},
                {QStringLiteral("AllowIfPenAll"), 1}});
}

// Code|Name|ListOrder|Pregnant|OutPatient|Child|PenAll|ReportName, by name.
QStringList stored()
{
    // Sorted by name, so a changed ListOrder shows in its own field and does not reorder the
    // expected list. A NULL reads as an empty field, just like an empty text.
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Code, AntibioticName, ListOrder, AllowIfPregnant, AllowIfOutPatient, "
                                        "AllowIfChild, AllowIfPenAll, ReportName FROM Antibiotics "
                                        "ORDER BY AntibioticName"))
        out.append(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                               r[5].toString(), r[6].toString(), r[7].toString()}
                       .join('|'));
    return out;
}

// Shows and activates the screen as the program would; the caller owns it, so it goes away at the
// end of the test function.
std::unique_ptr<frmNewAntibiotics> open()
{
    auto f = std::make_unique<frmNewAntibiotics>();
    f->show();
    f->activate();
    return f;
}

// Fills the two boxes and presses Add. The restrictions come from the option buttons as they
// stand, so a test sets those first.
void add(frmNewAntibiotics& f, const QString& code, const QString& name)
{
    f.txtCode->setText(code);
    f.txtAntibiotic->setText(name);
    f.cmdAdd->click();
}

// The clicks below use these grid columns: 0 code, 1 name, 2 pregnancy, 4 children, 5 penicillin
// allergy, 6 report name. A square tick means allowed and is stored as 1, a cross means excluded
// and is stored as 0. Row 0 holds the headings.
class TestAntibioticsScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void anEmptyTableShowsABlankRowAndTheFirstAntibioticIsSecond()
    {
        auto f = open();
        QCOMPARE(f->windowTitle(), QString("Quorvane - New Antibiotics"));
        // The heading plus one blank row. The blank row keeps place 1, so the first antibiotic
        // goes to row 2 and is stored with ListOrder 2.
        QCOMPARE(f->grdAB->rows(), 2);
        QVERIFY(!f->cmdSave->isEnabled());
        // The second button of the pair excludes children: column 4 then shows a cross and the row
        // is stored with 0 there.
        f->optChildren[1]->setChecked(true);
        // Blanks around code and name are dropped. Add keeps the case of the code, so "amx" stays
        // in lower case.
        add(*f, " amx ", " Amoxicillin ");
        QCOMPARE(f->grdAB->textMatrix(2, 0), QString("amx"));
        QCOMPARE(f->grdAB->cellPicture(2, 4), GridPicture::SquareCross);
        QCOMPARE(f->grdAB->cellPicture(2, 2), GridPicture::SquareTick);
        QVERIFY(f->cmdSave->isEnabled());
        f->cmdSave->click();
        // The blank row is not stored.
        QCOMPARE(stored(), QStringList{"amx|Amoxicillin|2|1|1|0|1|"});
        QVERIFY(!f->cmdSave->isEnabled());
    }

    // A name already listed (any case) is refused at Add, rather than a
    // second row stored over the first at Save.
    void aNameAddedTwiceIsRefused()
    {
        auto f = open();
        add(*f, "A1", "Amoxicillin");
        add(*f, "A2", " amoxicillin ");
        QCOMPARE(BoxHook::last().text, QString("Antibiotic already listed."));
        // Heading, blank row and the first Amoxicillin; the refused one added no row.
        QCOMPARE(f->grdAB->rows(), 3);
        f->cmdSave->click();
        QCOMPARE(stored(), QStringList{"A1|Amoxicillin|2|1|1|1|1|"});
    }

    void aCodeInUseIsRefused_data()
    {
        QTest::addColumn<bool>("byGrid");
        QTest::newRow("by Add, trimmed and in any case") << false;
        QTest::newRow("by a change in the grid") << true;
    }
    void aCodeInUseIsRefused()
    {
        addAntibiotic("AMX", "Amoxicillin", 1);
        addAntibiotic("GEN", "Gentamicin", 2);
        auto f = open();
        QFETCH(bool, byGrid);
        if (byGrid) {
            // The reply is queued before the click, which opens the input box. Trimmed and
            // compared without regard to case, " amx " is the AMX of row 1.
            BoxHook::push(" amx ");
            f->grdAB->clickCell(2, 0);
            QCOMPARE(f->grdAB->textMatrix(2, 0), QString("GEN"));
        } else {
            add(*f, " amx ", "Amoxil");
            QCOMPARE(f->grdAB->rows(), 3);
            // The refused code is cleared from its box, so it has to be typed anew.
            QVERIFY(f->txtCode->text().isEmpty());
        }
        QCOMPARE(BoxHook::last().text, QString("Code already used."));
        // A refused code is no change, so there is nothing to save.
        QVERIFY(!f->cmdSave->isEnabled());
    }

    void aGridCodeChange_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<long>("inUse"); // 0: no stored results; else the answer to the question
        QTest::newRow("is stored in upper case") << false << " gm " << "GM" << 0L;
        // Cancel and an empty answer differ: Cancel leaves GEN as it is, while an empty answer is
        // taken as the new code.
        QTest::newRow("Cancel keeps the code") << true << "" << "GEN" << 0L;
        QTest::newRow("an empty answer empties it") << false << "" << "" << 0L;
        QTest::newRow("a code with stored results changes when the user says so")
            << false << "GM" << "GM" << long(vbYes);
        QTest::newRow("a code with stored results stays when the user says no")
            << false << "GM" << "GEN" << long(vbNo);
    }
    void aGridCodeChange()
    {
        addAntibiotic("GEN", "Gentamicin", 1);
        QFETCH(bool, cancel);
        QFETCH(QString, answer);
        QFETCH(long, inUse);
        // A result stored under GEN is what makes the screen ask. vbYes and vbNo are both nonzero,
        // so 0 can mark the cases without such a row.
        if (inUse)
            db::insert(qvtest::conn(), QStringLiteral("Sensitivities"),
                       {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("IsolateNumber"), 1},
                        {QStringLiteral("AntibioticCode"), QStringLiteral("GEN")}, {QStringLiteral("RSI"), QStringLiteral("S")}});
        auto f = open();
        if (cancel)
            BoxHook::pushCancel();
        else
            BoxHook::push(answer);
        // Queued second because the question follows the input box; the other way round, each box
        // would get the other's answer.
        if (inUse)
            BoxHook::push(inUse);
        f->grdAB->clickCell(1, 0);
        QCOMPARE(BoxHook::texts().first(), QString("Code for Gentamicin ?"));
        if (inUse)
            QCOMPARE(BoxHook::last().text, QString("1 sensitivity results are stored under the code GEN and would no longer "
                                                   "be read as Gentamicin. Change the code?"));
        QTEST(f->grdAB->textMatrix(1, 0), "code");
        // Save opens for a changed code. With Cancel the first half is false, with No the second;
        // an inUse of 0 differs from vbNo and so counts as changed.
        QCOMPARE(f->cmdSave->isEnabled(), !cancel && inUse != vbNo);
    }

    // An empty restriction reads as allowed everywhere: it stays empty until
    // the user changes it, as any column nobody touched.
    void anEmptyRestrictionShowsAllowedAndStaysUntilChanged()
    {
        addAntibiotic("GEN", "Gentamicin", 1, QVariant());
        auto f = open();
        QCOMPARE(f->grdAB->cellPicture(1, 2), GridPicture::SquareTick);
        QCOMPARE(f->grdAB->cellPicture(1, 4), GridPicture::SquareCross);
        // Changes one restriction of a row whose pregnancy column is NULL, so that the save has
        // something to write beside it.
        f->grdAB->clickCell(1, 5); // penicillin allergy: excluded now
        QCOMPARE(f->grdAB->cellPicture(1, 5), GridPicture::SquareCross);
        f->cmdSave->click();
        // Pregnancy is still empty between the two bars although the grid showed it ticked, and
        // the penicillin column went from 1 to 0. Writing the ticks as shown would have stored a 1
        // that nobody chose.
        QCOMPARE(stored(), QStringList{"GEN|Gentamicin|1||1|0|0|"});
    }

    void aSortThenAChangeStoresTheSortedOrder()
    {
        addAntibiotic("AMX", "Amoxicillin", 1);
        addAntibiotic("GEN", "Gentamicin", 2);
        auto f = open();
        // A click on a heading sorts by that column. The list was already in ascending name order,
        // and the click turns it round.
        f->grdAB->clickCell(0, 1);
        QCOMPARE(f->grdAB->textMatrix(1, 1), QString("Gentamicin"));
        // Sorting alone is a way of looking at the list and does not enable Save.
        QVERIFY(!f->cmdSave->isEnabled());
        BoxHook::push("Genta");
        f->grdAB->clickCell(1, 6);
        f->cmdSave->click();
        // Once something else is changed, the save takes the order on the screen: Gentamicin gets
        // place 1 and Amoxicillin 2, beside the new report name.
        QCOMPARE(stored(), (QStringList{"AMX|Amoxicillin|2|1|1|0|1|", "GEN|Gentamicin|1|1|1|0|1|Genta"}));
    }

    void moveUpOnTheNameAndAFailedSaveKeepsSaveEnabled()
    {
        addAntibiotic("AMX", "Amoxicillin", 1);
        addAntibiotic("GEN", "Gentamicin", 2);
        auto f = open();
        // With no row chosen there is nothing to move. The click on the name column below selects
        // the row and asks for no new value.
        QVERIFY(!f->cmdMoveUp->isEnabled());
        f->grdAB->clickCell(2, 1);
        QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        QCOMPARE(f->grdAB->textMatrix(1, 1), QString("Gentamicin"));
        {
            // The condition refuses the update of AMX's row alone, so GEN's update could go
            // through by itself. GEN still being at 2 afterwards shows that the save writes both
            // places or neither.
            RefuseWrites refuse("Antibiotics", "UPDATE", "old.Code = 'AMX'");
            f->cmdSave->click();
        }
        QCOMPARE(BoxHook::last().text, QString("The changes were not saved: nothing was written. Your entries are kept."));
        QVERIFY(f->cmdSave->isEnabled());
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Antibiotics WHERE Code = 'GEN'").toInt(), 2);
        // The refusal ended with the inner block, and the kept edits now go through without being
        // entered again.
        f->cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Antibiotics WHERE Code = 'GEN'").toInt(), 1);
    }

    // Save writes only what changed since the list was read, each antibiotic
    // over its values as read; another workstation's change to what this one
    // changed (or its delete, or its antibiotic added first) refuses the save
    // whole, in one sentence, the grid keeping the edits.
    void saveWritesOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("edit");      // what this workstation does
        QTest::addColumn<QString>("elsewhere"); // what another one stored meanwhile
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("after");
        // The two seeded rows as stored() prints them, for the cases where a row must come out
        // untouched.
        const QString amx = "AMX|Amoxicillin|1|1|1|0|1|", gen = "GEN|Gentamicin|2|1|1|0|1|";
        QTest::newRow("nothing changed: nothing written") << "" << "" << false << QStringList{amx, gen};
        QTest::newRow("a report name edited: that column only")
            << "report GEN" << "" << false << QStringList{amx, "GEN|Gentamicin|2|1|1|0|1|Genta"};
        QTest::newRow("another antibiotic changed elsewhere is kept")
            << "report GEN" << "report AMX" << false
            << QStringList{"AMX|Amoxicillin|1|1|1|0|1|Other", "GEN|Gentamicin|2|1|1|0|1|Genta"};
        // The code became GM there and the report name is set here; both survive. The save
        // therefore has to find the row by something other than the code it read.
        QTest::newRow("another column of the row changed elsewhere is kept")
            << "report GEN" << "code GEN" << false << QStringList{amx, "GM|Gentamicin|2|1|1|0|1|Genta"};
        QTest::newRow("the same column changed elsewhere: refused")
            << "report GEN" << "report GEN" << true << QStringList{amx, "GEN|Gentamicin|2|1|1|0|1|Other"};
        QTest::newRow("the row deleted elsewhere: refused") << "report GEN" << "delete GEN" << true << QStringList{amx};
        // Pregnancy goes from 1 to 0 here while the report name stored there stays, although both
        // are in the same row.
        QTest::newRow("a restriction toggled: that column only")
            << "exclude GEN" << "report GEN" << false << QStringList{amx, "GEN|Gentamicin|2|0|1|0|1|Other"};
        // The move swaps places 1 and 2, so both rows are written, but in ListOrder alone; the
        // report name stored there for AMX is kept.
        QTest::newRow("moved: only the places written")
            << "move GEN up" << "report AMX" << false
            << QStringList{"AMX|Amoxicillin|2|1|1|0|1|Other", "GEN|Gentamicin|1|1|1|0|1|"};
        QTest::newRow("an antibiotic added: stored below the others")
            << "add VAN" << "" << false << QStringList{amx, gen, "VAN|Vancomycin|3|1|1|1|1|"};
        // The codes differ, VAN here and OTH there. The clash is over the name Vancomycin.
        QTest::newRow("an antibiotic added, stored elsewhere first: refused")
            << "add VAN" << "add VAN" << true << QStringList{amx, gen, "OTH|Vancomycin|9|1|1|0|1|"};
    }
    void saveWritesOnlyWhatChanged()
    {
        addAntibiotic("AMX", "Amoxicillin", 1);
        addAntibiotic("GEN", "Gentamicin", 2);
        auto f = open();
        QFETCH(QString, edit);
        if (edit == "report GEN") {
            BoxHook::push("Genta");
            f->grdAB->clickCell(2, 6);
        } else if (edit == "exclude GEN") {
            f->grdAB->clickCell(2, 2);
        } else if (edit == "move GEN up") {
            f->grdAB->clickCell(2, 1);
            QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        } else if (edit == "add VAN") {
            add(*f, "VAN", "Vancomycin");
        }
        QCOMPARE(f->cmdSave->isEnabled(), !edit.isEmpty());
        // Save and listChanged must agree, since both tell whether there is anything to lose.
        QCOMPARE(f->listChanged(), !edit.isEmpty());

        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QString, elsewhere);
        // Skips the seven characters of "report ", leaving the code: "report AMX" changes the row
        // of AMX.
        if (elsewhere.startsWith("report "))
            db::exec(other, "UPDATE Antibiotics SET ReportName = 'Other' WHERE Code = ?", {elsewhere.mid(7)});
        else if (elsewhere == "code GEN")
            db::exec(other, "UPDATE Antibiotics SET Code = 'GM' WHERE Code = 'GEN'");
        else if (elsewhere == "delete GEN")
            db::exec(other, "DELETE FROM Antibiotics WHERE Code = 'GEN'");
        else if (elsewhere == "add VAN")
            db::insert(other, "Antibiotics",
                       {{"Code", "OTH"}, {"AntibioticName", "Vancomycin"}, {"ListOrder", 9}, {"AllowIfPregnant", 1},
                        {"AllowIfOutPatient", 1}, {"AllowIfChild", 0}, {"AllowIfPenAll", 1}});

        int writes = 0;
        // Counts the statements that are not a SELECT. It is set after the other workstation's
        // writes, so those are not counted as the save's.
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) {
            if (!sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                ++writes;
        });
        // A refusal has to be among the boxes shown after this point; last() alone could return an
        // older box.
        const qsizetype from = BoxHook::shown().size();
        if (f->cmdSave->isEnabled())
            f->cmdSave->click();
        // Cleared before the checks, because a failed one returns at once and the recorder would
        // keep a reference to the local counter.
        db::recordStatements({});
        QFETCH(bool, refused);
        QCOMPARE(BoxHook::shown().size() > from && BoxHook::last().text.contains("changed at another workstation"),
                 refused);
        if (edit.isEmpty())
            QCOMPARE(writes, 0);
        QTEST(stored(), "after");
        if (refused) {
            QVERIFY(f->cmdSave->isEnabled());
            // The refused report name is still in the grid, so the user need not type it again.
            if (edit == "report GEN")
                QCOMPARE(f->grdAB->textMatrix(2, 6), QString("Genta"));
        }
    }

    // Results are stored under an antibiotic's code and read back as one
    // antibiotic: a code stored for another antibiotic at another workstation
    // meanwhile (in any case, with blanks) refuses the save, also a second
    // time, nothing written; the other antibiotic joins the grid, and once the
    // code is changed here the save goes through.
    void aCodeStoredElsewhereMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("an antibiotic added here") << "add VAN";
        QTest::newRow("a code changed here") << "code GEN to VAN";
    }
    void aCodeStoredElsewhereMeanwhileIsRefused()
    {
        QFETCH(QString, edit);
        addAntibiotic("AMX", "Amoxicillin", 1);
        addAntibiotic("GEN", "Gentamicin", 2);
        auto f = open();
        if (edit == "add VAN") {
            add(*f, "VAN", "Vancomycin");
        } else {
            // A code typed in the grid is put in upper case, so "van" becomes VAN, the code named
            // in the message.
            BoxHook::push("van");
            f->grdAB->clickCell(2, 0);
        }
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // In lower case and with a leading blank, so a plain comparison with VAN would miss it.
        // The name is new here, so the clash is over the code alone.
        db::insert(other, "Antibiotics",
                   {{"Code", " van"}, {"AntibioticName", "Teicoplanin"}, {"ListOrder", 9}, {"AllowIfPregnant", 1},
                    {"AllowIfOutPatient", 1}, {"AllowIfChild", 1}, {"AllowIfPenAll", 1}});
        // Taken after the other workstation's insert, so it includes Teicoplanin and shows any
        // write of the refused saves.
        const QStringList before = stored();
        const QString told =
            "Code VAN is already used by Teicoplanin. Nothing was saved; your entries are still on the screen.";
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, told);
        QCOMPARE(stored(), before);
        QStringList names;
        for (int r = 1; r < f->grdAB->rows(); ++r)
            names.append(f->grdAB->textMatrix(r, 1));
        QVERIFY(names.contains("Teicoplanin"));
        // names starts with grid row 1, so the index is one less than the row. The row is looked
        // up because the refusal has filled the grid anew.
        const int row = int(names.indexOf(edit == "add VAN" ? "Vancomycin" : "Gentamicin")) + 1;
        // Unlike an overwritten value, a shared code cannot be confirmed by saving again: the
        // second attempt gets the same message and writes nothing.
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, told);
        QCOMPARE(stored(), before);
        BoxHook::push("VA");
        f->grdAB->clickCell(row, 0);
        f->cmdSave->click();
        // Only Teicoplanin's " van" is left under this code once the one entered here is VA.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Antibiotics WHERE TRIM(UPPER(Code)) = 'VAN'").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT Code FROM Antibiotics WHERE AntibioticName = ?",
                            {edit == "add VAN" ? "Vancomycin" : "Gentamicin"})
                     .toString(),
                 QString("VA"));
    }

    // After a refusal the grid shows the antibiotics as stored now with the
    // user's changes on top: a second Save writes them knowingly and keeps
    // what the other workstation stored in the cells nobody here touched.
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows_data()
    {
        QTest::addColumn<QString>("edit");       // what this workstation does
        QTest::addColumn<QString>("elsewhere");  // what another one stored meanwhile
        QTest::addColumn<QStringList>("names");  // the grid's names after the refusal
        QTest::addColumn<QString>("edited");     // the edited row's code|report name after it
        QTest::addColumn<QStringList>("after");  // stored after the second Save
        const QString amx = "AMX|Amoxicillin|1|1|1|0|1|";
        // The code GM comes from there and the report name Genta from here, where it replaces
        // their "Other".
        QTest::newRow("the typing over theirs, their code kept")
            << "report GEN" << "report and code GEN" << QStringList{"Amoxicillin", "Gentamicin"} << "GM|Genta"
            << QStringList{amx, "GM|Gentamicin|2|1|1|0|1|Genta"};
        // Amoxicillin was not touched here, so its deletion stands. Gentamicin is stored anew and,
        // being alone in the grid, at place 1 instead of 2.
        QTest::newRow("a row typed and deleted there is stored again, an untouched one deleted there stays deleted")
            << "report GEN" << "delete both" << QStringList{"Gentamicin"} << "GEN|Genta"
            << QStringList{"GEN|Gentamicin|1|1|1|0|1|Genta"};
        // Nobody here changed the order, so Vancomycin keeps the place 9 it was stored with.
        QTest::newRow("an antibiotic stored there joins")
            << "report GEN" << "report GEN, add VAN" << QStringList{"Amoxicillin", "Gentamicin", "Vancomycin"}
            << "GEN|Genta" << QStringList{amx, "GEN|Gentamicin|2|1|1|0|1|Genta", "OTH|Vancomycin|9|1|1|0|1|"};
        // Here the order was changed, so places are written for the whole grid: Gentamicin 1,
        // Amoxicillin 2, and Vancomycin goes from 9 to 3.
        QTest::newRow("the user's order kept, an antibiotic stored there below")
            << "move GEN up, report GEN" << "report GEN, add VAN"
            << QStringList{"Gentamicin", "Amoxicillin", "Vancomycin"} << "GEN|Genta"
            << QStringList{"AMX|Amoxicillin|2|1|1|0|1|", "GEN|Gentamicin|1|1|1|0|1|Genta",
                           "OTH|Vancomycin|3|1|1|0|1|"};
        // The row stored there is matched by name. Its code goes from OTH to VAN and children from
        // 0 to 1, as entered here, while place 9 stays.
        QTest::newRow("an antibiotic added and stored there first is written over")
            << "add VAN" << "add VAN" << QStringList{"Amoxicillin", "Gentamicin", "Vancomycin"} << "VAN|"
            << QStringList{amx, "GEN|Gentamicin|2|1|1|0|1|", "VAN|Vancomycin|9|1|1|1|1|"};
    }
    void aSecondSaveAfterARefusalWritesTheTypingOverTheStoredRows()
    {
        addAntibiotic("AMX", "Amoxicillin", 1);
        addAntibiotic("GEN", "Gentamicin", 2);
        auto f = open();
        QFETCH(QString, edit);
        if (edit.startsWith("move GEN up")) {
            f->grdAB->clickCell(2, 1);
            QTest::mouseClick(f->cmdMoveUp, Qt::LeftButton);
        }
        if (edit.endsWith("report GEN")) {
            BoxHook::push("Genta");
            // After the move Gentamicin is in row 1, otherwise in row 2.
            f->grdAB->clickCell(edit.startsWith("move") ? 1 : 2, 6);
        }
        if (edit == "add VAN")
            add(*f, "VAN", "Vancomycin");

        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        QFETCH(QString, elsewhere);
        // Also runs for "report and code GEN", and has to come before the code update: after that
        // no row has the code GEN any more.
        if (elsewhere.startsWith("report"))
            db::exec(other, "UPDATE Antibiotics SET ReportName = 'Other' WHERE Code = 'GEN'");
        if (elsewhere == "report and code GEN")
            db::exec(other, "UPDATE Antibiotics SET Code = 'GM' WHERE Code = 'GEN'");
        if (elsewhere == "delete both")
            db::exec(other, "DELETE FROM Antibiotics");
        if (elsewhere.endsWith("add VAN"))
            db::insert(other, "Antibiotics",
                       {{"Code", "OTH"}, {"AntibioticName", "Vancomycin"}, {"ListOrder", 9}, {"AllowIfPregnant", 1},
                        {"AllowIfOutPatient", 1}, {"AllowIfChild", 0}, {"AllowIfPenAll", 1}});

        f->cmdSave->click();
        QVERIFY2(BoxHook::last().text.contains("changed at another workstation"), qPrintable(BoxHook::last().text));
        QStringList names;
        for (int r = 1; r < f->grdAB->rows(); ++r)
            names.append(f->grdAB->textMatrix(r, 1));
        QTEST(names, "names");
        const int row = int(names.indexOf(edit == "add VAN" ? "Vancomycin" : "Gentamicin")) + 1;
        QTEST(QString(f->grdAB->textMatrix(row, 0) + "|" + f->grdAB->textMatrix(row, 6)), "edited");
        QVERIFY(f->cmdSave->isEnabled());

        // The second save must add no box, neither a refusal nor a question: the first message has
        // already told the user what changed.
        const qsizetype told = BoxHook::shown().size();
        f->cmdSave->click();
        QCOMPARE(BoxHook::shown().size(), told);
        QTEST(stored(), "after");
        // The values just stored are the new starting point, so the screen has nothing left to
        // save.
        QVERIFY(!f->listChanged());
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes closes without saving") << long(vbYes) << true;
        QTest::newRow("No keeps the screen and its changes") << long(vbNo) << false;
    }
    void closingWithChangesAsks()
    {
        auto f = open();
        add(*f, "AMX", "Amoxicillin");
        QFETCH(long, answer);
        // Queued first, since unload asks its question before it returns.
        BoxHook::push(answer);
        QTEST(f->unload(), "closed");
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        // Holds for both answers: closing never stores the added antibiotic, and staying leaves it
        // in the grid alone.
        QVERIFY(stored().isEmpty());
    }
};

} // namespace tst_antibioticscreens

using tst_antibioticscreens::TestAntibioticsScreen;
// Takes the class without its namespace, which the using line above allows. The namespace keeps
// helpers such as open() apart from those of the same name in other tests.
QV_TEST(TestAntibioticsScreen)
#include "tst_antibioticscreens.moc"
