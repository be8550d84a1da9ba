// The new-test and category screens as a user works them.
#include "db/Sql.h"
#include "definitions/screens/frmAddCat.h"
#include "definitions/screens/frmAddNewTest.h"
#include "definitions/screens/frmBgaDefaults.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace {

// Reads the first column in the order shown, starting at row 1 because row 0 is the heading row.
// Comparing the whole list checks the order and also that no extra or blank row got in.
QStringList column0(const FlexGrid* g)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, 0);
    return out;
}

} // namespace

class TestNewTestScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test runs this before each test function and each data row, so neither stored rows
        // nor queued box answers carry over from one case to the next.
        qvtest::clean();
        BoxHook::reset();
    }

    // What is typed into an add form and not added is asked about when the
    // form is left by Escape: Cancel keeps the form and the typing, No
    // closes it adding nothing, Yes adds what is shown.
    void typedAndLeftByEscapeAsks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("added");
        // Three forms by three answers give nine rows. Only Yes expects a stored row, and only
        // Cancel expects the form to stay open.
        for (const char* form : {"category", "test", "blood gas analyte"}) {
            QTest::addRow("%s, Cancel", form) << QString(form) << int(vbCancel) << false << 0;
            QTest::addRow("%s, No", form) << QString(form) << int(vbNo) << true << 0;
            QTest::addRow("%s, Yes", form) << QString(form) << int(vbYes) << true << 1;
        }
    }
    void typedAndLeftByEscapeAsks()
    {
        QFETCH(QString, form);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, added);
        // These rows go in before a form is opened, because the branches below pick index 0 of the
        // sample type and units lists straight after opening.
        addRow("ST", "S", "SERUM", 1);
        addRow("UN", "MM", "mmol/L", 1);
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "DEFAULT"}, {"ListOrder", 1}});
        std::unique_ptr<Screen> f;
        QLineEdit* typed = nullptr;
        // Each branch sets a query that matches only its own typed value, so the DEFAULT category
        // put in above is not counted as an added one.
        QString count;
        if (form == QLatin1String("category")) {
            auto c = openScreen<frmAddCat>();
            // The edit is fetched before the move, since c is null afterwards. The pointer stays
            // good because the move hands over ownership without moving the form itself.
            typed = c->txtCat;
            f = std::move(c);
            count = "SELECT COUNT(*) FROM Categorys WHERE Cat = 'CHILD'";
            // Key clicks go through the edit as a user's typing does, whereas setText emits no
            // textEdited and clears the modified flag. Each branch types its last field this way.
            QTest::keyClicks(typed, "CHILD");
        } else if (form == QLatin1String("blood gas analyte")) {
            auto b = openScreen<frmAddBgaCode>();
            b->cmbSampleType->setCurrentIndex(0);
            b->cmbUnits->setCurrentIndex(0);
            b->txtCode->setText("HCO");
            b->txtShortName->setText("HCO3");
            typed = b->txtLongName;
            f = std::move(b);
            count = "SELECT COUNT(*) FROM BgaTestDefinitions WHERE LongName = 'Bicarbonate'";
            QTest::keyClicks(typed, "Bicarbonate");
        } else {
            auto t = openScreen<frmAddNewTest>([](frmAddNewTest& s) { s.Department = "Biochemistry"; });
            t->tcode->setText("GLU");
            t->tShortName->setText("Glu");
            t->cunits->setCurrentIndex(0);
            typed = t->tLongName;
            f = std::move(t);
            count = "SELECT COUNT(*) FROM BioTestDefinitions WHERE LongName = 'Glucose'";
            QTest::keyClicks(typed, "Glucose");
        }
        // The number of boxes already shown is also the index of the first one Escape brings up,
        // so at(before) finds the question even if another box follows it. The size check has to
        // come first, or at() could run past the end.
        const qsizetype before = BoxHook::shown().size();
        // The answer is queued first because the question is put and answered while keyClick is
        // still running.
        BoxHook::push(answer);
        QTest::keyClick(typed, Qt::Key_Escape);
        QVERIFY(BoxHook::shown().size() > before);
        QVERIFY2(BoxHook::shown().at(before).text.endsWith("Save?"), qPrintable(BoxHook::shown().at(before).text));
        // A form counts as closed when it is unloaded or merely hidden, so the Cancel case needs
        // it both loaded and visible.
        QCOMPARE(f->isUnloaded() || !f->isVisible(), closed);
        QCOMPARE(db::scalar(qvtest::conn(), count).toInt(), added);
        if (!closed)
            QVERIFY(!typed->text().isEmpty());
    }

    void addsABiochemistryTest()
    {
        // Urine is first in the list and SERUM second, and CHILD comes before DEFAULT below. The
        // form must still open on SERUM and DEFAULT, which simply taking the first entry would not
        // give.
        addRow("ST", "U", "Urine", 1);
        addRow("ST", "S", "SERUM", 2);
        addRow("UN", "MM", "mmol/L", 1);
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "CHILD"}, {"ListOrder", 1}});
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "DEFAULT"}, {"ListOrder", 2}});
        // The settings count from 1 and the buttons from 0: BioAn1 names optAnal[0] and BioAn3
        // names optAnal[2], the one checked later to store Immulite. BioAn2 is left unset.
        SaveOptionSetting("BioAn1", "Alpha");
        SaveOptionSetting("BioAn3", "Immulite");
        auto f = openScreen<frmAddNewTest>([](frmAddNewTest& s) { s.Department = "Biochemistry"; });
        QCOMPARE(f->windowTitle(), QString("Quorvane - Add Biochemistry Test"));
        QCOMPARE(f->cSampleType->currentText(), QString("SERUM"));
        QCOMPARE(f->cCat->currentText(), QString("DEFAULT"));
        QVERIFY(!f->cCat->isEnabled());
        QCOMPARE(f->optAnal[0]->text(), QString("Alpha"));
        QVERIFY(f->optAnal[0]->isChecked());

        // No units: asked, and No keeps every box.
        f->tcode->setText("GLU");
        f->tShortName->setText("Glu");
        f->tLongName->setText("Glucose");
        BoxHook::push(vbNo);
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("No Units Selected.\nIs this correct?"));
        // The code still in its box shows that answering No went back to the form without clearing
        // it.
        QCOMPARE(f->tcode->text(), QString("GLU"));

        f->optAnal[2]->setChecked(true);
        f->cunits->setCurrentText("mmol/L");
        f->cmdSave->click();
        // A successful save empties the code and names but keeps the units, ready for the next
        // test.
        QVERIFY(f->tcode->text().isEmpty() && f->tLongName->text().isEmpty());
        QCOMPARE(f->cunits->currentText(), QString("mmol/L"));
        const auto r = db::rows(qvtest::conn(), "SELECT * FROM BioTestDefinitions").value(0);
        // The sample type is stored as its code, S for SERUM, while the units are stored as their
        // text, mmol/L and not MM.
        QCOMPARE(r["SampleType"].toString(), QString("S"));
        QCOMPARE(r["Analyser"].toString(), QString("Immulite"));
        QCOMPARE(r["Units"].toString(), QString("mmol/L"));
        QCOMPARE(f->grdEnd->textMatrix(1, 0), QString()); // the grid is not filled again

        // The same code again is refused.
        f->tcode->setText("GLU");
        f->tShortName->setText("Glu");
        f->tLongName->setText("Glucose");
        BoxHook::push(vbOK);
        f->cmdSave->click();
        QCOMPARE(BoxHook::last().text, QString("Code already used."));
        // The count is still 1, so the refusal was more than a message: no second row was written.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 1);
    }

    void categoriesAddMoveAndSave()
    {
        auto f = openScreen<frmAddCat>();
        // Names are trimmed and put in capitals, so " child " becomes CHILD, and the entry of
        // spaces alone further down adds no row.
        f->txtCat->setText(" child ");
        f->cmdAdd->click();
        f->txtCat->setText("adult");
        f->cmdAdd->click();
        f->txtCat->setText("   ");
        f->cmdAdd->click();
        QCOMPARE(column0(f->grdCat), (QStringList{"CHILD", "ADULT"}));
        // Adding categories does not enable Save; it is the moves below that do.
        QVERIFY(!f->cmdSave->isEnabled());

        // Sort by the heading (descending first), then move the top row down and save.
        f->grdCat->clickCell(0, 0);
        // Descending order happens to match the order of entry, so this click changes nothing
        // visible. The second click sorts ascending and does show a change.
        QCOMPARE(column0(f->grdCat), (QStringList{"CHILD", "ADULT"}));
        f->grdCat->clickCell(0, 0);
        QCOMPARE(column0(f->grdCat), (QStringList{"ADULT", "CHILD"}));
        // Sorting by the heading leaves no row picked to move, so Move Down waits for a click on a
        // category row.
        QVERIFY(!f->cmdMoveDown->isEnabled());
        f->grdCat->clickCell(1, 0);
        QVERIFY(f->cmdMoveDown->isEnabled());
        // ADULT goes from row 1 to row 2 and stays the picked row. That is why the second click
        // finds nothing below it; had the pick stayed on row 1, the two rows would have swapped
        // back.
        f->cmdMoveDown->click();
        f->cmdMoveDown->click(); // nothing below the last row
        QCOMPARE(column0(f->grdCat), (QStringList{"CHILD", "ADULT"}));
        f->grdCat->clickCell(2, 0);
        f->cmdMoveUp->click();
        QCOMPARE(column0(f->grdCat), (QStringList{"ADULT", "CHILD"}));
        QVERIFY(f->cmdSave->isEnabled());

        // Closing with the order unsaved asks; Cancel keeps the screen.
        BoxHook::push(vbCancel);
        // unload() returns false when the close is refused, which leaves the form open for the
        // save that follows.
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("The category order has changed. Save?"));
        f->cmdSave->click();
        QVERIFY(!f->cmdSave->isEnabled());
        // The order saved is the row in the grid counted from 1: ADULT in row 1 gets ListOrder 1
        // and CHILD in row 2 gets 2.
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Cat FROM Categorys WHERE ListOrder = 1").toString(),
                 QString("ADULT"));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Cat FROM Categorys WHERE ListOrder = 2").toString(),
                 QString("CHILD"));
    }
};

QV_TEST(TestNewTestScreens)
#include "tst_newtestscreens.moc"
