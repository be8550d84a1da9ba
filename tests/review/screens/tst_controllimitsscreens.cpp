// The control limit screens as a scientist uses them: a material named, its
// values typed key by key, one material's values copied onto another.
#include "QualityControlFixture.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "results/basBiochemistry.h"
#include "review/screens/ControlLimitsScreens.h"
#include "support/OpenScreen.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv::review;

namespace tst_controllimitsscreens {

// Returns a limit as a number, or an invalid QVariant when nothing is stored. A test removed from
// the material gives the same invalid value as an empty limit, which the paste test uses. The
// column goes through db::ident because 1sd starts with a digit and needs quoting as a name in
// SQL.
QVariant stored(const QString& table, const QString& name, const QString& code, const QString& column)
{
    const db::Field f = db::scalar(0, QStringLiteral("SELECT %1 FROM %2 WHERE ControlName = ? AND Parameter = ?")
                                          .arg(db::ident(column), table),
                                   {name, code});
    return f.isNull() ? QVariant() : QVariant(f.toDouble());
}

void nameMaterial(qv::LimitsScreen& f, const QString& typed)
{
    // New must be clicked first, as the name box is hidden until then. Return finishes the entry,
    // and the text is sent as single key presses, as a user would type it.
    f.newButton->click();
    QTest::keyClicks(f.newName, typed);
    QTest::keyClick(f.newName, Qt::Key_Return);
}

// The material chosen as a user chooses it, its grid drawn.
void choose(qv::LimitsScreen& f, const QString& name)
{
    // The two screens choose a material through different widgets. On a combo box setCurrentIndex
    // does not emit activated, which Qt keeps for choices made by the user, so it is emitted by
    // hand. On the list, setting the current item is enough. A name that is not found gives a null
    // item, which leaves no material chosen.
    if (auto* bio = qobject_cast<qv::frmLimits*>(&f)) {
        bio->cmbQc->setCurrentIndex(bio->cmbQc->findText(name));
        emit bio->cmbQc->activated(bio->cmbQc->currentIndex());
    } else if (auto* coag = qobject_cast<qv::frmCoagLimits*>(&f)) {
        const auto found = coag->lstName->findItems(name, Qt::MatchExactly);
        coag->lstName->setCurrentItem(found.value(0));
    }
}

void typeInto(qv::FlexGrid* g, int row, int col, const QString& keys)
{
    // The keys go to the grid's current cell, so row and column are set first. Each character
    // arrives as its own key event, and "\b" in the text stands for a Backspace.
    g->setRow(row);
    g->setCol(col);
    QTest::keyClicks(g, keys);
}

} // namespace tst_controllimitsscreens

namespace qclimitscreens = tst_controllimitsscreens;

class TestControlLimitsScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Three biochemistry tests and one coagulation test are in use for each test. The
        // biochemistry grid lists them by name, so Albumin is row 1, Potassium row 2 and Sodium
        // row 3, although they are added in another order. Row numbers in the tests below depend
        // on this.
        reviewtest::reset();
        qctest::bioTest(QStringLiteral("NA"), QStringLiteral("Sodium"));
        qctest::bioTest(QStringLiteral("K"), QStringLiteral("Potassium"));
        qctest::bioTest(QStringLiteral("ALB"), QStringLiteral("Albumin"));
        qctest::coagTest(QStringLiteral("PT"), QStringLiteral("Prothrombin Time"), QStringLiteral("secs"));
    }
    void cleanup()
    {
        // A test may have opened either screen, so each is asked for only if it is loaded.
        // Unloading here also covers a test that stopped early at a failed check.
        if (qv::Screen::isLoaded<qv::frmLimits>())
            qv::Screen::instance<qv::frmLimits>().unload();
        if (qv::Screen::isLoaded<qv::frmCoagLimits>())
            qv::Screen::instance<qv::frmCoagLimits>().unload();
        qv::BoxHook::reset();
    }

    void aNewMaterialIsNamedInUpperCaseAndKnownToTheEntryScreen()
    {
        auto& f = qvtest::openScreen<qv::frmLimits>();
        // The biochemistry screen opens with no material chosen, unlike the coagulation screen,
        // which opens on its first one. The steps of naming are written out here instead of using
        // nameMaterial, so that what is visible can be checked before and after.
        QCOMPARE(f.cmbQc->currentIndex(), -1);
        f.newButton->click();
        QVERIFY(f.newName->isVisible());
        QVERIFY(f.lmsg->isVisible());
        QVERIFY(!f.newButton->isVisible());
        QTest::keyClicks(f.newName, QStringLiteral("qc1"));
        QTest::keyClick(f.newName, Qt::Key_Return);
        QVERIFY(!f.newName->isVisible());
        QVERIFY(f.newButton->isVisible());
        // A new material gets one record for each biochemistry test in use, three here, under the
        // upper-case name. The grid then has four rows, the heading and the three tests.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM Controls WHERE ControlName = 'QC1'")), 3);
        QCOMPARE(f.cmbQc->currentText(), QStringLiteral("QC1"));
        QCOMPARE(f.grid->textMatrix(1, 0), QStringLiteral("Albumin"));
        QCOMPARE(f.grid->rows(), 4);
        QVERIFY(qv::ControlNames.contains(QStringLiteral("QC1")));
    }

    void eachKeyIsWrittenAtOnce()
    {
        createControlMaterial(LimitsDept::Bio, QStringLiteral("QC1"));
        auto& f = qvtest::openScreen<qv::frmLimits>();
        f.cmbQc->setCurrentIndex(0);
        // The grid is drawn by hand, because changing the index from code does not send the signal
        // a user's choice would send.
        f.drawgrid();
        // Column 1 is the mean and column 2 the 1 SD. The keys arrive one by one and no save
        // button is pressed, so the stored 1.5 must come from the typing alone.
        qclimitscreens::typeInto(f.grid, 1, 1, QStringLiteral("1.5"));
        QCOMPARE(qclimitscreens::stored("Controls", "QC1", "ALB", "mean"), QVariant(1.5));
        qclimitscreens::typeInto(f.grid, 2, 2, QStringLiteral("0.2"));
        QCOMPARE(qclimitscreens::stored("Controls", "QC1", "K", "1sd"), QVariant(0.2));
        // One Backspace empties the whole cell and does not just take off the last character: 1.5
        // becomes blank, not "1.". The stored mean becomes null, not 0.
        qclimitscreens::typeInto(f.grid, 1, 1, QStringLiteral("\b"));
        QVERIFY(f.grid->textMatrix(1, 1).isEmpty());
        QCOMPARE(qclimitscreens::stored("Controls", "QC1", "ALB", "mean"), QVariant());
        // The test's name is not a value.
        qclimitscreens::typeInto(f.grid, 3, 0, QStringLiteral("9"));
        QCOMPARE(f.grid->textMatrix(3, 0), QStringLiteral("Sodium"));
        // The Albumin mean was cleared and the key on Sodium's name stored nothing, so the
        // Potassium 1 SD of 0.2 is the one limit left.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM Controls WHERE mean IS NOT NULL OR \"1sd\" IS NOT NULL")), 1);
    }

    // A New that made no material chooses none, so the next key typed lands on
    // no material's limits; the user is told why.
    void aNewThatMadeNothingChoosesNoMaterial_data()
    {
        QTest::addColumn<bool>("coag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("noTestInUse");
        QTest::addColumn<QString>("message");
        // The messages show how each screen treats the typed name. Coagulation keeps the case of a
        // new name, as in "Level 3", and names an existing material as stored, so "normal" is
        // answered with "Normal". Biochemistry turns the name into upper case first, so "abnormal"
        // is answered with "ABNORMAL" and "qc9" with "QC9".
        QTest::newRow("coagulation: a name differing only in case")
            << true << "normal" << false << "The control \"Normal\" exists already: choose it from the list.";
        QTest::newRow("coagulation: no test in use")
            << true << "Level 3" << true << "No coagulation test is in use: the control \"Level 3\" was not made.";
        QTest::newRow("biochemistry: a name that exists")
            << false << "abnormal" << false << "The control \"ABNORMAL\" exists already: choose it from the list.";
        QTest::newRow("biochemistry: no test in use")
            << false << "qc9" << true << "No biochemistry test is in use: the control \"QC9\" was not made.";
    }
    void aNewThatMadeNothingChoosesNoMaterial()
    {
        QFETCH(bool, coag);
        QFETCH(QString, typed);
        QFETCH(bool, noTestInUse);
        QFETCH(QString, message);
        const LimitsDept dept = coag ? LimitsDept::Coag : LimitsDept::Bio;
        // "Abnormal" is listed first, where a name not found used to land.
        for (const char* name : {"Abnormal", "Normal"})
            createControlMaterial(dept, QLatin1String(name));
        // The two materials are made while the tests are still in use, and the tests are switched
        // off afterwards. The other way round there would be no tests to make their records from.
        if (noTestInUse)
            db::exec(0, QStringLiteral("UPDATE %1 SET InUse = 0").arg(coag ? "CoagTestDefinitions" : "BioTestDefinitions"));
        const QString table = coag ? QStringLiteral("CoagControls") : QStringLiteral("Controls");
        const int rowsBefore = qctest::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        // The cast gives both branches of the conditional the common base type; two different
        // screen classes would not combine by themselves.
        qv::LimitsScreen& f = coag ? static_cast<qv::LimitsScreen&>(qvtest::openScreen<qv::frmCoagLimits>())
                                   : qvtest::openScreen<qv::frmLimits>();
        // Recording starts only after the screen is open, so the list of texts holds just what New
        // had to say.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        qclimitscreens::nameMaterial(f, typed);
        QCOMPARE(qv::BoxHook::texts(), QStringList{message});
        QCOMPARE(f.material(), QString());
        QCOMPARE(f.grid->textMatrix(1, 0), QString());
        // With no material chosen the cell belongs to nobody. Typing must neither add a record nor
        // fill a mean, hence the two counts. Copy then has nothing to hold, so its button stays at
        // "Copy Data" instead of turning to "Paste Data".
        qclimitscreens::typeInto(f.grid, 1, 1, QStringLiteral("12"));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), rowsBefore);
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE mean IS NOT NULL").arg(table)), 0);
        f.copyPaste->click();
        QCOMPARE(f.copyPaste->text(), QStringLiteral("Copy Data"));
    }

    void aLetterInALimitCellIsRefusedOnBothScreens_data()
    {
        QTest::addColumn<bool>("coag");
        QTest::newRow("biochemistry") << false;
        QTest::newRow("coagulation") << true;
    }
    void aLetterInALimitCellIsRefusedOnBothScreens()
    {
        QFETCH(bool, coag);
        const LimitsDept dept = coag ? LimitsDept::Coag : LimitsDept::Bio;
        createControlMaterial(dept, QStringLiteral("QC1"));
        // A pointer is used because the screens need different preparation: coagulation opens with
        // its first material chosen, while biochemistry has to have one chosen and its grid drawn
        // through its own type.
        qv::LimitsScreen* f = nullptr;
        if (coag) {
            f = &qvtest::openScreen<qv::frmCoagLimits>();
        } else {
            auto& bio = qvtest::openScreen<qv::frmLimits>();
            bio.cmbQc->setCurrentIndex(0);
            bio.drawgrid();
            f = &bio;
        }
        const QString table = coag ? QStringLiteral("CoagControls") : QStringLiteral("Controls");
        const QString code = coag ? QStringLiteral("PT") : QStringLiteral("ALB");
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        // The 1 is accepted and stored before the x arrives. The x is refused with one message and
        // leaves both the cell and the stored 1 as they were.
        qclimitscreens::typeInto(f->grid, 1, 1, QStringLiteral("1x"));
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Mean and 1 SD take numbers only.")});
        QCOMPARE(f->grid->textMatrix(1, 1), QStringLiteral("1"));
        QCOMPARE(qclimitscreens::stored(table, "QC1", code, "mean"), QVariant(1.0));
        // A letter in an empty cell stores nothing, never 0.
        qclimitscreens::typeInto(f->grid, 1, 2, QStringLiteral("a"));
        QCOMPARE(f->grid->textMatrix(1, 2), QString());
        QCOMPARE(qclimitscreens::stored(table, "QC1", code, "1sd"), QVariant());
    }

    // A key writes the cell over the value the screen read there, whole: a
    // value typed at another workstation meanwhile is never overwritten.
    void aKeyWritesOverTheValueShownOnly_data()
    {
        QTest::addColumn<bool>("coag");
        QTest::addColumn<double>("loaded");
        QTest::addColumn<QVariant>("elsewhere"); // the mean another workstation stores after the screen read it
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("refused");
        // The value has seven figures, where the usual six-figure number format would show
        // 1234.57. The next key 8 would then make 1234.578 of it; shown whole, 1234.567 becomes
        // 1234.5678.
        QTest::newRow("a value of seven figures is shown whole and a key extends it")
            << false << 1234.567 << QVariant() << "1234.567" << "8" << QVariant(1234.5678) << false;
        QTest::newRow("biochemistry: a mean changed elsewhere is not overwritten")
            << false << 4.0 << QVariant(5.0) << "4" << "12" << QVariant(5.0) << true;
        // Backspace would clear the mean. As 13.5 was stored elsewhere after the screen read 12,
        // clearing is refused as well and 13.5 stays.
        QTest::newRow("coagulation: a mean changed elsewhere is not overwritten")
            << true << 12.0 << QVariant(13.5) << "12" << "\b" << QVariant(13.5) << true;
    }
    void aKeyWritesOverTheValueShownOnly()
    {
        QFETCH(bool, coag);
        QFETCH(double, loaded);
        QFETCH(QVariant, elsewhere);
        QFETCH(QString, shown);
        QFETCH(QString, keys);
        QFETCH(QVariant, stored);
        QFETCH(bool, refused);
        const LimitsDept dept = coag ? LimitsDept::Coag : LimitsDept::Bio;
        const QString table = coag ? QStringLiteral("CoagControls") : QStringLiteral("Controls");
        const QString code = coag ? QStringLiteral("PT") : QStringLiteral("ALB");
        createControlMaterial(dept, QStringLiteral("QC1"));
        saveLimit(dept, QStringLiteral("QC1"), code, LimitColumn::Mean, loaded);
        qv::LimitsScreen* f = nullptr;
        if (coag) {
            f = &qvtest::openScreen<qv::frmCoagLimits>();
        } else {
            auto& bio = qvtest::openScreen<qv::frmLimits>();
            bio.cmbQc->setCurrentIndex(0);
            bio.drawgrid();
            f = &bio;
        }
        QCOMPARE(f->grid->textMatrix(1, 1), shown);
        // The other workstation's value is stored after the grid was checked to show the loaded
        // one, so the screen still holds the old value when the keys arrive. An invalid QVariant
        // means that nobody interferes.
        if (elsewhere.isValid())
            saveLimit(dept, QStringLiteral("QC1"), code, LimitColumn::Mean, elsewhere.toDouble());
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        qclimitscreens::typeInto(f->grid, 1, 1, keys);
        QCOMPARE(qclimitscreens::stored(table, "QC1", code, "mean"), stored);
        const QStringList told = qv::BoxHook::texts();
        QCOMPARE(!told.isEmpty(), refused);
        // Only the first box is compared, since a row may type more than one key and a later key
        // can be refused too. The test's name in the sentence is taken from column 0 of the grid.
        if (refused)
            QCOMPARE(told.first(), QStringLiteral("The %1 mean of control QC1 was changed at another workstation after you "
                                                  "opened it. Nothing was saved; your entries are still on the screen.")
                                       .arg(f->grid->textMatrix(1, 0)));
    }

    void copyAndPasteByTest()
    {
        createControlMaterial(LimitsDept::Bio, QStringLiteral("A"));
        for (const QString& code : {QStringLiteral("ALB"), QStringLiteral("K"), QStringLiteral("NA")})
            saveLimit(LimitsDept::Bio, QStringLiteral("A"), code, LimitColumn::Mean, 5.0);
        // Calcium is added after material A was made, so A has three tests and B four. In B's grid
        // Calcium is row 2 and moves Potassium and Sodium down to 3 and 4. A paste by row number
        // would put Potassium's value on Calcium; by test, Calcium keeps its 2.4 and Sodium in row
        // 4 gets the 5.
        qctest::bioTest(QStringLiteral("CA"), QStringLiteral("Calcium"));
        createControlMaterial(LimitsDept::Bio, QStringLiteral("B"));
        saveLimit(LimitsDept::Bio, QStringLiteral("B"), QStringLiteral("CA"), LimitColumn::Mean, 2.4);
        auto& f = qvtest::openScreen<qv::frmLimits>();
        f.cmbQc->setCurrentIndex(f.cmbQc->findText(QStringLiteral("A")));
        f.drawgrid();
        f.copyPaste->click();
        QCOMPARE(f.copyPaste->text(), QStringLiteral("Paste Data"));
        f.cmbQc->setCurrentIndex(f.cmbQc->findText(QStringLiteral("B")));
        f.drawgrid();
        f.copyPaste->click();
        QCOMPARE(f.copyPaste->text(), QStringLiteral("Copy Data"));
        QCOMPARE(qclimitscreens::stored("Controls", "B", "NA", "mean"), QVariant(5.0));
        QCOMPARE(qclimitscreens::stored("Controls", "B", "CA", "mean"), QVariant(2.4));
        QCOMPARE(f.grid->textMatrix(2, 0), QStringLiteral("Calcium"));
        QCOMPARE(f.grid->textMatrix(2, 1), QStringLiteral("2.4"));
        QCOMPARE(f.grid->textMatrix(4, 1), QStringLiteral("5"));
    }

    // Copy takes the values the grid shows; Paste writes each cell only over
    // the value the receiving grid shows: a limit another workstation changed
    // after the grid was drawn refuses the paste in one sentence, nothing is
    // written, the grid shows the limits as stored and the block stays held,
    // so a second Paste writes it knowingly.
    void pasteWritesOverTheLimitsShownOnly_data()
    {
        QTest::addColumn<bool>("coag");
        QTest::addColumn<QString>("elsewhere"); // what another workstation does after the grid was drawn
        QTest::addColumn<QVariant>("mean");     // the receiving material's mean after the paste
        QTest::addColumn<QVariant>("sd");
        QTest::addColumn<QString>("told");      // the changed limits named, "" for no refusal
        QTest::newRow("biochemistry: the copied material's mean changed after its grid was drawn: the shown value is pasted")
            << false << "source mean" << QVariant(5.0) << QVariant(1.0) << "";
        QTest::newRow("coagulation: the copied material's mean changed after its grid was drawn: the shown value is pasted")
            << true << "source mean" << QVariant(5.0) << QVariant(1.0) << "";
        // The expected values cover both limits because a refusal writes neither. A holds 5 and 1,
        // B held 2 and 0.5. With B's mean changed to 3 the result is 3 and 0.5, so the unchanged 1
        // SD is not pasted either.
        QTest::newRow("biochemistry: a mean of the receiving material changed after its grid was drawn")
            << false << "target mean" << QVariant(3.0) << QVariant(0.5) << "mean";
        QTest::newRow("coagulation: a 1 SD of the receiving material changed after its grid was drawn")
            << true << "target sd" << QVariant(2.0) << QVariant(0.7) << "1 SD";
        QTest::newRow("coagulation: the receiving material's test removed after its grid was drawn")
            << true << "target removed" << QVariant() << QVariant() << "mean, 1 SD";
    }
    void pasteWritesOverTheLimitsShownOnly()
    {
        QFETCH(bool, coag);
        QFETCH(QString, elsewhere);
        QFETCH(QVariant, mean);
        QFETCH(QVariant, sd);
        QFETCH(QString, told);
        const LimitsDept dept = coag ? LimitsDept::Coag : LimitsDept::Bio;
        const QString table = coag ? QStringLiteral("CoagControls") : QStringLiteral("Controls");
        const QString code = coag ? QStringLiteral("PT") : QStringLiteral("ALB");
        for (const char* name : {"A", "B"})
            createControlMaterial(dept, QLatin1String(name));
        saveLimit(dept, QStringLiteral("A"), code, LimitColumn::Mean, 5.0);
        saveLimit(dept, QStringLiteral("A"), code, LimitColumn::Sd, 1.0);
        saveLimit(dept, QStringLiteral("B"), code, LimitColumn::Mean, 2.0);
        saveLimit(dept, QStringLiteral("B"), code, LimitColumn::Sd, 0.5);
        qv::LimitsScreen& f = coag ? static_cast<qv::LimitsScreen&>(qvtest::openScreen<qv::frmCoagLimits>())
                                   : qvtest::openScreen<qv::frmLimits>();
        qclimitscreens::choose(f, QStringLiteral("A"));
        QCOMPARE(f.grid->textMatrix(1, 1), QStringLiteral("5"));
        // This change falls between drawing A's grid and pressing Copy. The database then says 7
        // while the grid says 5, and 5 is what must be copied and later pasted.
        if (elsewhere == QLatin1String("source mean"))
            db::exec(0, QStringLiteral("UPDATE %1 SET mean = 7 WHERE ControlName = 'A'").arg(table));
        f.copyPaste->click();
        QCOMPARE(f.grid->textMatrix(1, 1), QStringLiteral("5"));
        qclimitscreens::choose(f, QStringLiteral("B"));
        QCOMPARE(f.grid->textMatrix(1, 1), QStringLiteral("2"));
        // These changes fall between drawing B's grid and pressing Paste, so the grid shows 2 and
        // 0.5 while the database already differs or has lost the record.
        if (elsewhere == QLatin1String("target mean"))
            db::exec(0, QStringLiteral("UPDATE %1 SET mean = 3 WHERE ControlName = 'B'").arg(table));
        else if (elsewhere == QLatin1String("target sd"))
            db::exec(0, QStringLiteral("UPDATE %1 SET \"1sd\" = 0.7 WHERE ControlName = 'B'").arg(table));
        else if (elsewhere == QLatin1String("target removed"))
            db::exec(0, QStringLiteral("DELETE FROM %1 WHERE ControlName = 'B'").arg(table));
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        f.copyPaste->click();
        QCOMPARE(qclimitscreens::stored(table, "B", code, "mean"), mean);
        QCOMPARE(qclimitscreens::stored(table, "B", code, "1sd"), sd);
        if (told.isEmpty()) {
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(f.copyPaste->text(), QStringLiteral("Copy Data"));
            return;
        }
        const QString test = coag ? QStringLiteral("Prothrombin Time") : QStringLiteral("Albumin");
        // The short names in the data row are spelled out with the test's name, so "mean, 1 SD"
        // becomes "Prothrombin Time mean, Prothrombin Time 1 SD", the form used inside the
        // message.
        QStringList named;
        for (const QString& c : told.split(QStringLiteral(", ")))
            named << test + QLatin1Char(' ') + c;
        QCOMPARE(qv::BoxHook::texts(),
                 QStringList{QStringLiteral("The limits of control B were changed at another workstation after the grid "
                                            "was drawn (%1). Nothing was pasted; the grid now shows the limits as "
                                            "stored, and the copied values are still held: press Paste Data again to "
                                            "write them over these.")
                                 .arg(named.join(QStringLiteral(", ")))});
        QCOMPARE(f.copyPaste->text(), QStringLiteral("Paste Data"));
        // After the refusal the grid has been drawn again from the database: a mean changed to 3
        // shows as "3". Where B's record was deleted the cell is blank and the test stops, as no
        // record is left for a second paste to write over.
        QCOMPARE(f.grid->textMatrix(1, 1), mean.isValid() ? QString::number(mean.toDouble()) : QString());
        if (!mean.isValid())
            return;
        // Pasted again over what the grid now shows.
        f.copyPaste->click();
        QCOMPARE(qclimitscreens::stored(table, "B", code, "mean"), QVariant(5.0));
        QCOMPARE(qclimitscreens::stored(table, "B", code, "1sd"), QVariant(1.0));
        QCOMPARE(f.copyPaste->text(), QStringLiteral("Copy Data"));
    }

    void coagulationOpensOnItsFirstMaterialAndKeepsTheTypedName()
    {
        createControlMaterial(LimitsDept::Coag, QStringLiteral("Level 1"));
        auto& f = qvtest::openScreen<qv::frmCoagLimits>();
        QCOMPARE(f.material(), QStringLiteral("Level 1"));
        QCOMPARE(f.grid->textMatrix(1, 0), QStringLiteral("Prothrombin Time"));
        qclimitscreens::nameMaterial(f, QStringLiteral("qc1"));
        // The typed "qc1" is kept in lower case here, where the biochemistry screen would make it
        // QC1. One record is expected, as one coagulation test is in use, and the new material is
        // chosen at once, so the 12 typed next is stored under it and not under Level 1.
        QCOMPARE(f.material(), QStringLiteral("qc1"));
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM CoagControls WHERE ControlName = 'qc1'")), 1);
        qclimitscreens::typeInto(f.grid, 1, 1, QStringLiteral("12"));
        QCOMPARE(qclimitscreens::stored("CoagControls", "qc1", "PT", "mean"), QVariant(12.0));
    }
};

QV_TEST(TestControlLimitsScreens)

#include "tst_controllimitsscreens.moc"
