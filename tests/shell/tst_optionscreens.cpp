// The system option screens and the user option and confirmation screens.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Globals.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/OptionPasswords.h"
#include "shell/OptionScreens.h"
#include "frame/core/Passwords.h"
#include "shell/UserOptionScreens.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace {

namespace tst_optionscreens {
// Stores one Options row on connection 0 and returns its new OptionID, so that a test can read
// back exactly that row even where several rows share a key. Key and value go in as given, blanks
// and letter case included. The last four arguments default to database nulls; being QVariants,
// they let a test choose between a null and an empty user name, which the system list has to treat
// alike.
qint64 option(const QString& key, const QString& contents, const QVariant& user = db::nullText(),
              const QVariant& type = db::nullText(), const QVariant& category = db::nullText(),
              const QVariant& listOrder = db::nullInt())
{
    return db::insertReturning(db::Cnxn(0), "Options",
                               {{"Description", key}, {"Contents", contents}, {"UserName", user}, {"OptType", type},
                                {"optCategory", category}, {"ListOrder", listOrder}},
                               "OptionID")
        .toLongLong();
}
} // namespace tst_optionscreens

// Reads the row afresh from the table on each call, so it shows what was stored and not what a
// screen holds. It takes value(0), where an index would need the row to exist.
db::Row optionRow(qint64 id)
{
    return db::rows(0, "SELECT * FROM Options WHERE OptionID = ?", {id}).value(0);
}

// A null and an empty Contents both come back as an empty string and compare equal to QString(),
// so this cannot tell a blank value from a missing one. Tests that care about a deleted row count
// the rows as well.
QString contentsOf(qint64 id)
{
    return optionRow(id)["Contents"].toString();
}

// Gives the row number with the heading rows counted in, so the result can go straight to
// clickCell or textMatrix. The text must match exactly, case included. Of a key listed twice the
// first line is found, and -1 means that the key is not listed.
int rowOfKey(const qv::FlexGrid* g, int col, const QString& key)
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g->textMatrix(r, col) == key)
            return r;
    return -1;
}

// The texts come in the order the grid shows them, so a comparison with a list checks the sorting
// and the number of lines as well as the values. Heading rows are left out.
QStringList columnTexts(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        out.append(g->textMatrix(r, col));
    return out;
}

} // namespace

// Tests the system option list (frmOption) and the filtered option editor (frmOptions), with the
// password and offset rules they share. The tests follow one pattern: store rows, open a screen,
// queue the answers to the boxes it will show, work its controls, then compare the table, the
// loaded options and the boxes. Queue before the click, because the box opens inside it. Some
// tests change the table behind an open screen to play the part of another workstation.
class TestSystemOptionScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row of a table-driven one,
    // so every case sets up its own rows.
    void init()
    {
        // Many tests count all the rows of Options or UPDATEs, so a row left by the test before
        // would break them.
        qvtest::clean();
        qv::InitOptions();
    }
    // The loaded options belong to the whole program, not to a screen, and would otherwise outlast
    // this class; the second test class runs in the same program.
    void cleanupTestCase() { qv::InitOptions(); }

    // Of five rows stored, three are listed: the two with a null user name and the one with an
    // empty name. The user name "System" does not make a row a system row, so LOWBACK stays out
    // just as Ann's FONT does.
    void listsOnlySystemRows()
    {
        // Stored with blanks around it and in lower case, to check that the list shows the key
        // trimmed and in capitals.
        tst_optionscreens::option(" depthaem ", "1");
        tst_optionscreens::option("HAEMAN1", "  ADVIA ");
        // The empty user name here, beside the nulls above, shows that both count as no user.
        tst_optionscreens::option("DEPTBIO", "0", "");
        tst_optionscreens::option("FONT", "Arial", "Ann");
        tst_optionscreens::option("LOWBACK", "255", "System");
        qv::frmOption f;
        // The rows were stored in another order, so this also checks the sorting by key.
        QCOMPARE(columnTexts(f.grdOpt, 0), (QStringList{"DEPTBIO", "DEPTHAEM", "HAEMAN1"}));
        // The switches hold 0 and 1 and are shown as False and True, while a text value is shown
        // as it is, less the blanks around it.
        QCOMPARE(columnTexts(f.grdOpt, 1), (QStringList{"False", "True", "ADVIA"}));
        // Update stays disabled until a value changes, and neither target of an Add is chosen
        // beforehand.
        QVERIFY(!f.cmdUpdate->isEnabled());
        QVERIFY(!f.optSys[0]->isChecked() && !f.optSys[1]->isChecked());
    }

    // Changes three of the four listed keys, one by toggling, one by typing and one by emptying,
    // and leaves MicroANA alone. One Update must then write the three, keep the fourth as it was,
    // reload the options and leave a single stamp.
    void updateWritesChangedSystemRowsOnly()
    {
        // The signed-in user is the one whose name stands on two of the rows, so a screen that
        // told system rows from user rows by name alone would pass over them.
        qv::UserName = "Ann";
        // The user's row of the key comes first in the table.
        const qint64 annsHaem = tst_optionscreens::option("DEPTHAEM", "1", "Ann");
        // The mixed case has a purpose: an Update writes the key in capitals, so the spelling
        // afterwards shows whether the row was written. MicroANA below serves as the opposite
        // check.
        const qint64 haem = tst_optionscreens::option("DepthAem", "0");
        const qint64 analyser = tst_optionscreens::option("HAEMAN1", "ADVIA");
        const qint64 annsAnalyser = tst_optionscreens::option("HAEMAN1", "CELLDYN", "Ann");
        // Never clicked. If Update wrote unchanged rows too, this key would come back in capitals.
        const qint64 ana = tst_optionscreens::option("MicroANA", "1");
        const qint64 second = tst_optionscreens::option("HAEMAN2", "CELLDYN");

        qv::frmOption f;
        f.resize(620, 600);
        qv::FlexGrid* g = f.grdOpt;
        // A click on a switch turns it over at once, without a box. The grid showed False, the
        // value of the row stored later, although Ann's row of the same key holds 1.
        g->clickCell(rowOfKey(g, 0, "DEPTHAEM"), 1);
        QCOMPARE(g->textMatrix(rowOfKey(g, 0, "DEPTHAEM"), 1), QStringLiteral("True"));
        QVERIFY(f.cmdUpdate->isEnabled());
        // The answer is queued before the click because the click itself opens the box and does
        // not return until it is answered.
        qv::BoxHook::push("ADVIA60");
        g->clickCell(rowOfKey(g, 0, "HAEMAN1"), 1);
        // Kept now, since the clicks below open further boxes and last() would then mean those.
        const qv::ShownBox asked = qv::BoxHook::last();
        QCOMPARE(asked.text, QStringLiteral("Change"));
        QCOMPARE(asked.caption, QStringLiteral("Quorvane"));
        QCOMPARE(g->textMatrix(rowOfKey(g, 0, "HAEMAN1"), 1), QStringLiteral("ADVIA60"));
        // Cancel leaves the value as it was, closing the box too; O. K. on an
        // emptied box empties it.
        qv::BoxHook::pushCancel();
        g->clickCell(rowOfKey(g, 0, "HAEMAN1"), 1);
        QCOMPARE(g->textMatrix(rowOfKey(g, 0, "HAEMAN1"), 1), QStringLiteral("ADVIA60"));
        // Works on the dialog itself and presses its own Cancel button, found by object name, so
        // the button's wiring is tested and not only the outcome of a cancelled box.
        qv::BoxHook::pushAction([](QDialog& d) { d.findChild<QPushButton*>("cmdCancel")->click(); });
        g->clickCell(rowOfKey(g, 0, "HAEMAN1"), 1);
        QCOMPARE(g->textMatrix(rowOfKey(g, 0, "HAEMAN1"), 1), QStringLiteral("ADVIA60"));
        // An empty text given with O. K. is a real answer, unlike Cancel: HAEMAN2 goes from
        // CELLDYN to blank.
        qv::BoxHook::push("");
        g->clickCell(rowOfKey(g, 0, "HAEMAN2"), 1);
        QCOMPARE(g->textMatrix(rowOfKey(g, 0, "HAEMAN2"), 1), QString());

        f.cmdUpdate->click();
        QCOMPARE(contentsOf(haem), QStringLiteral("1"));
        // The row was stored as DepthAem, so the capitals prove both that the key was matched
        // without regard to case and that the row was written.
        QCOMPARE(optionRow(haem)["Description"].toString(), QStringLiteral("DEPTHAEM"));
        QCOMPARE(contentsOf(analyser), QStringLiteral("ADVIA60"));
        QCOMPARE(contentsOf(second), QString());
        // A system key's row stamped with an editor's name is the same
        // setting: it takes the value too, and keeps its name.
        QCOMPARE(contentsOf(annsHaem), QStringLiteral("1"));
        QCOMPARE(contentsOf(annsAnalyser), QStringLiteral("ADVIA60"));
        QCOMPARE(optionRow(annsAnalyser)["UserName"].toString(), QStringLiteral("Ann"));
        // An unchanged row is not written.
        QCOMPARE(optionRow(ana)["Description"].toString(), QStringLiteral("MicroANA"));
        // The options were reloaded and the change stamped.
        QCOMPARE(qv::HAEMAN1(), QStringLiteral("ADVIA60")); // the value shown is the one used
        QVERIFY(qv::DEPTHAEM());
        // Three options were changed, yet one Update leaves one stamp and not one for each option.
        const auto stamp = db::rows(0, "SELECT upd, dtime FROM UPDATEs");
        QCOMPARE(stamp.size(), 1);
        QCOMPARE(stamp[0]["upd"].toString(), QStringLiteral("Option"));
        // The stamp is kept to the whole minute. A missing time would fail here too, as second()
        // of an invalid time is -1.
        QCOMPARE(stamp[0]["dtime"].toDateTime().time().second(), 0);
    }

    // Two rows whose keys differ only in case are one line on the list, and an Update of that line
    // must write both. Otherwise the outcome would depend on which of the rows is read.
    void aKeyStoredTwiceIsListedOnceAndUpdatedWhole()
    {
        const qint64 first = tst_optionscreens::option("DEPTBIO", "0");
        const qint64 second = tst_optionscreens::option("DeptBio", "0");
        qv::frmOption f;
        f.resize(620, 600);
        const int top = f.grdOpt->fixedRows();
        QCOMPARE(columnTexts(f.grdOpt, 1), (QStringList{"False"}));
        f.grdOpt->clickCell(top, 1);
        f.cmdUpdate->click();
        QCOMPARE(contentsOf(first), QStringLiteral("1"));
        QCOMPARE(contentsOf(second), QStringLiteral("1"));
        // The list is filled again after the Update and still shows the key once, now with the new
        // value.
        QCOMPARE(columnTexts(f.grdOpt, 1), (QStringList{"True"}));
        // The value stored by that Update is not taken for another workstation's change.
        f.grdOpt->clickCell(top, 1);
        // Only the boxes after this point matter. Others may appear, such as the note that a
        // change shows after a new start, so the wording is checked and not the number of boxes.
        const int boxes = qv::BoxHook::shown().size();
        f.cmdUpdate->click();
        for (const auto& box : qv::BoxHook::shown().mid(boxes))
            QVERIFY2(!box.text.contains("another workstation"), qPrintable(box.text));
        // The second click turned the value back, so both rows go from 1 to 0. If the screen had
        // renewed what it remembers of one row only, the other would look changed and this Update
        // would be refused.
        QCOMPARE(contentsOf(first), QStringLiteral("0"));
        QCOMPARE(contentsOf(second), QStringLiteral("0"));
    }

    // A system key is one setting whichever option screen wrote its row: the
    // option editor stamps its editor's name on the row, and the system list
    // still shows that row (the one the program loads), an Update there
    // writes it, and an Add of the key edits it instead of adding another.
    void aSystemKeyIsOneSettingWhicheverScreenWroteIt_data()
    {
        QTest::addColumn<bool>("plainRowToo"); // a row of no user stored before the editor's
        QTest::addColumn<bool>("byAdd");
        QTest::newRow("a key saved from the option editor is listed and updated") << false << false;
        QTest::newRow("of a key stored twice the row the program loads is listed and updated") << true << false;
        QTest::newRow("an Add of a key saved from the option editor edits its row") << false << true;
        QTest::newRow("an Add of a key stored twice sets the row the program loads") << true << true;
    }
    // Runs the four combinations of a plain row beside the editor's, or none, and a change by
    // Update or by Add. Each must end with the same number of rows, SYSMEX loaded and listed, and
    // the name Admin still on its row.
    void aSystemKeyIsOneSettingWhicheverScreenWroteIt()
    {
        QFETCH(bool, plainRowToo);
        QFETCH(bool, byAdd);
        if (plainRowToo)
            tst_optionscreens::option("HAEMAN1", "ADVIA");
        qv::UserName = "Admin";
        // Stands in for the option editor: this writes the row in the name of the current user,
        // Admin.
        QVERIFY(qv::SaveOptionSettingFull("HAEMAN1", "CELLDYN", "", "", "System", 2));
        // Counted after the set-up writes, so an equal number at the end shows that the key was
        // edited and no row was added.
        const int rows = db::scalar(0, "SELECT COUNT(*) FROM Options").toInt();
        // Establishes which row the program itself takes before the list is compared with it:
        // CELLDYN, even where a plain row with ADVIA was stored first.
        qv::LoadOptions();
        QCOMPARE(qv::HAEMAN1(), QStringLiteral("CELLDYN"));

        qv::frmOption f;
        f.resize(620, 600);
        QCOMPARE(columnTexts(f.grdOpt, 0), QStringList{"HAEMAN1"});
        QCOMPARE(columnTexts(f.grdOpt, 1), QStringList{"CELLDYN"});
        if (byAdd) {
            f.txtDescription->setText("HAEMAN1");
            f.txtContent->setText("SYSMEX");
            // The first of the two buttons adds for the system, the second for every user.
            f.optSys[0]->setChecked(true);
            f.cmdAdd->click();
        } else {
            qv::BoxHook::push("SYSMEX");
            f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "HAEMAN1"), 1);
            f.cmdUpdate->click();
        }
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), rows);
        // The test does not load the options again, so Add and Update must each have done it.
        QCOMPARE(qv::HAEMAN1(), QStringLiteral("SYSMEX"));
        QCOMPARE(columnTexts(f.grdOpt, 1), QStringList{"SYSMEX"});
        // The editor's name stays on the row it stamped.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE UserName = 'Admin' AND Contents = 'SYSMEX'").toInt(), 1);
        qv::UserName.clear();
    }

    // An Update of several rows is all or nothing. The first row can be written and the second
    // cannot, so the first write has to be undone as well.
    void failedUpdateChangesNothing()
    {
        const qint64 a = tst_optionscreens::option("DEPTBIO", "0");
        const qint64 b = tst_optionscreens::option("DEPTHAEM", "0");
        qv::frmOption f;
        f.resize(620, 600);
        // Row 0 holds the headings. In key order row 1 is DEPTBIO and row 2 is DEPTHAEM.
        f.grdOpt->clickCell(1, 1);
        f.grdOpt->clickCell(2, 1);
        {
            // The second of the two rows cannot be written.
            RefuseWrites refuse("Options", "UPDATE", "old.OptionID = " + QString::number(b));
            qv::BoxHook::push(qv::vbOK);
            f.cmdUpdate->click();
        }
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The options could not be saved. Nothing was changed."));
        QCOMPARE(contentsOf(a), QStringLiteral("0"));
        QCOMPARE(contentsOf(b), QStringLiteral("0"));
        // No stamp may be left for an Update that changed nothing.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UPDATEs").toInt(), 0);
    }

    // A row deleted or changed at another workstation after the list was
    // read is not written into nothing: Update says so in one sentence and
    // writes none of the changes. The grid then shows the options as stored
    // now with the values typed on top (an option removed elsewhere leaves),
    // so that a second Update writes them knowingly.
    void updateOverARowChangedElsewhereIsRefused_data()
    {
        // A statement whose only parameter is the id of the DEPTHAEM row, run behind the open
        // screen.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("haemShown"); // empty: no longer listed
        QTest::addColumn<QString>("haemStored"); // after the second Update; empty: none
        QTest::newRow("the row deleted") << "DELETE FROM Options WHERE OptionID = ?" << "" << "";
        // The other workstation stored just the value that was typed here, 1, and the Update is
        // still refused: this list compares with the value it read, not with the value it is about
        // to write.
        QTest::newRow("the value changed") << "UPDATE Options SET Contents = '1' WHERE OptionID = ?" << "True" << "1";
        // A value that is neither 1 nor 0 must be replaced in the same way: the grid shows the
        // typed True, and the second Update stores 1.
        QTest::newRow("the value changed to another")
            << "UPDATE Options SET Contents = 'Maybe' WHERE OptionID = ?" << "True" << "1";
    }
    // Turns on two switches and lets the table change under one of them. The first Update must
    // write neither and fill the grid afresh; the second must go through, because the screen now
    // compares with the values as stored at the refusal.
    void updateOverARowChangedElsewhereIsRefused()
    {
        QFETCH(QString, elsewhere);
        const qint64 bio = tst_optionscreens::option("DEPTBIO", "0");
        const qint64 haem = tst_optionscreens::option("DEPTHAEM", "0");
        qv::frmOption f;
        f.resize(620, 600);
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "DEPTBIO"), 1);
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "DEPTHAEM"), 1);
        // Written straight to the table, so the open screen has no way to know of it before its
        // Update.
        db::exec(0, elsewhere, {haem});
        // Joins count and value into one text, "1/1" or "1/Maybe" for a changed row and "0/" for a
        // deleted one, so that a deleted row and a blank one differ. The aggregates give a result
        // even without a row, and COALESCE is needed because joining a null would make the whole
        // text null.
        const QString before = db::scalar(0, "SELECT COUNT(*) || '/' || COALESCE(MAX(Contents), '') FROM Options "
                                             "WHERE OptionID = ?", {haem}).toString();
        qv::BoxHook::push(qv::vbOK);
        f.cmdUpdate->click();
        // Only the key changed elsewhere is named, although DEPTBIO was waiting to be saved too.
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The option list was changed at another workstation after you opened it (DEPTHAEM). "
                                "Nothing was saved; your entries are still on the screen."));
        // DEPTBIO had not been changed by anyone else, but it is held back with the other.
        QCOMPARE(contentsOf(bio), QStringLiteral("0"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) || '/' || COALESCE(MAX(Contents), '') FROM Options WHERE OptionID = ?",
                            {haem}).toString(), before);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UPDATEs").toInt(), 0);
        QFETCH(QString, haemShown);
        const int haemRow = rowOfKey(f.grdOpt, 0, "DEPTHAEM");
        // A deleted option has no line, and rowOfKey gives -1, which must not reach textMatrix;
        // the empty text then matches the empty haemShown.
        QCOMPARE(haemRow < 0 ? QString() : f.grdOpt->textMatrix(haemRow, 1), haemShown);
        QCOMPARE(f.grdOpt->textMatrix(rowOfKey(f.grdOpt, 0, "DEPTBIO"), 1), QStringLiteral("True"));

        // A second Update writes the values typed over what is stored now.
        const int boxes = qv::BoxHook::shown().size();
        qv::BoxHook::push(qv::vbOK); // the note on what shows after a new start
        f.cmdUpdate->click();
        for (const auto& box : qv::BoxHook::shown().mid(boxes))
            QVERIFY2(!box.text.contains("another workstation"), qPrintable(box.text));
        QCOMPARE(contentsOf(bio), QStringLiteral("1"));
        // Compares with the haemStored column of the current data row. For the deleted row MAX
        // gives null, read as an empty text: the second Update must not bring the row back.
        QTEST(db::scalar(0, "SELECT MAX(Contents) FROM Options WHERE OptionID = ?", {haem}).toString(), "haemStored");
        // Nothing may be left to ask about on leaving, not even the value typed for the option
        // that was removed.
        QVERIFY(!f.leaveGuard().changed());
    }

    // An option whose row cannot be written is told once; nothing is added
    // and the boxes keep what was typed.
    void anAddThatFailsIsTold_data()
    {
        QTest::addColumn<bool>("everyUser");
        QTest::newRow("for the system") << false;
        QTest::newRow("for every user") << true;
    }
    // With every user chosen there are two rows to insert, for Ann and for Bob, yet the failure
    // must be told once and not for each user.
    void anAddThatFailsIsTold()
    {
        QFETCH(bool, everyUser);
        for (const char* name : {"Ann", "Bob"})
            db::insert(db::Cnxn(0), "Users", {{"Name", QString(name)}, {"MemberOf", QString("Users")}});
        qv::frmOption f;
        // Kept for the end: the list must not show an option that was not stored.
        const QStringList listed = columnTexts(f.grdOpt, 0);
        f.txtDescription->setText("GPCLIN");
        f.txtContent->setText("True");
        f.optSys[everyUser ? 1 : 0]->setChecked(true);
        // Starts from no boxes, so that the comparison of the whole list below also proves that
        // there was just one.
        qv::BoxHook::reset();
        {
            // Without a condition this refuses every insert into Options, until the end of the
            // block.
            RefuseWrites refuse("Options", "INSERT");
            f.cmdAdd->click();
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{"\"Add\" could not be done. Nothing was changed."});
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {"GPCLIN"}).toInt(), 0);
        // A successful Add empties both boxes, so the text still standing here lets the user try
        // again without retyping.
        QCOMPARE(f.txtDescription->text(), QStringLiteral("GPCLIN"));
        QCOMPARE(f.txtContent->text(), QStringLiteral("True"));
        QCOMPARE(columnTexts(f.grdOpt, 0), listed);
    }

    // Adds the same key first for every user and then for the system. Where a row already exists
    // it is edited, and the two kinds of row stay apart: the system value does not touch the
    // users' values.
    void addForEveryUserOrForTheSystem()
    {
        for (const char* name : {"Ann", "Bob", "Cy"})
            db::insert(db::Cnxn(0), "Users", {{"Name", QString(name)}, {"MemberOf", QString("Users")}});
        // Bob already has a row of this key with another value, the case in which an Add must edit
        // and not insert.
        const qint64 bobs = tst_optionscreens::option("GPCLIN", "False", "Bob");
        qv::frmOption f;
        f.txtDescription->setText("GPCLIN");
        f.txtContent->setText("True");
        f.optSys[1]->setChecked(true);
        f.cmdAdd->click();
        // Three and not four: one new row each for Ann and Cy, and Bob's old one with a new value.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {"GPCLIN"}).toInt(), 3);
        QCOMPARE(contentsOf(bobs), QStringLiteral("True"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Contents = ? AND UserName IN (?, ?, ?)",
                            {"True", "Ann", "Bob", "Cy"}).toInt(),
                 3);
        QVERIFY(f.txtDescription->text().isEmpty() && f.txtContent->text().isEmpty());

        // For the system: a row without a user; the users' rows stay.
        f.txtDescription->setText("GPCLIN");
        f.txtContent->setText("0");
        f.optSys[0]->setChecked(true);
        f.cmdAdd->click();
        QCOMPARE(contentsOf(bobs), QStringLiteral("True"));
        // The system row is stored with a null user name, not an empty one.
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ? AND UserName IS NULL", {"GPCLIN"})
                     .toString(),
                 QStringLiteral("0"));
        // The key now has four rows, but the system list shows its one system row.
        QCOMPARE(columnTexts(f.grdOpt, 0), QStringList{"GPCLIN"});

        // Blank fields add nothing.
        f.txtDescription->setText("   ");
        f.txtContent->setText("x");
        f.cmdAdd->click();
        // Still the three users' rows and the system row. A value alone is not enough, the key has
        // to hold more than blanks.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), 4);
    }

    // A switch is read as on exactly when it holds 1: the words the screen
    // shows for it are stored as 1 and 0, and anything else is refused.
    void aSwitchIsStoredAsTheProgramReadsIt_data()
    {
        // Typed is what goes into the value box; the other columns give the text expected in the
        // table and what the program then reads from it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused, nothing stored
        QTest::addColumn<bool>("on");
        QTest::newRow("True as the screen shows it") << "True" << "1" << true;
        QTest::newRow("true in any case, with blanks") << " TRUE " << "1" << true;
        QTest::newRow("False") << "false" << "0" << false;
        QTest::newRow("1 as stored") << "1" << "1" << true;
        // The third column is false here because no row is stored, and a switch without a row
        // reads as off.
        QTest::newRow("a word the program does not read is refused") << "Yes" << "" << false;
    }
    // Puts the same text in by both ways, an Add on the system list and a Save in the filtered
    // editor, as each has to turn the shown words into 1 or 0 before storing.
    void aSwitchIsStoredAsTheProgramReadsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, on);
        qv::frmOption f;
        f.txtDescription->setText("DEPTMICRO");
        f.txtContent->setText(typed);
        f.optSys[0]->setChecked(true);
        f.cmdAdd->click();
        // A refusal names the accepted words; a success tells that this switch takes full effect
        // at the next start.
        const QString note = stored.isEmpty()
                                 ? QStringLiteral("DEPTMICRO is a switch: type True or False (or 1 or 0).")
                                 : QStringLiteral("DEPTMICRO is saved. The menus and screens show the change when "
                                                  "Quorvane is started again.");
        QCOMPARE(qv::BoxHook::last().text, note);
        // When the text was refused there is no row, and the missing value reads as empty, which
        // matches the empty stored column.
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'DEPTMICRO'").toString(), stored);
        // The options are read again from the table, so this checks the stored value as the
        // program will find it at its next start.
        qv::LoadOptions();
        QCOMPARE(bool(qv::DEPTMICRO()), on);

        // The filtered editor stores it the same way.
        qv::SaveOptionSetting("DEPTSEMEN", "0");
        // Here the key already has a row with 0, so a refused text must leave that 0 in place
        // instead of leaving no row.
        qv::frmOptions e;
        e.txtOptionName->setText("DEPTSEMEN");
        e.txtOptionValue->setText(typed);
        e.cmdSave->click();
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = 'DEPTSEMEN'").toString(),
                 stored.isEmpty() ? QStringLiteral("0") : stored);
    }

    // Semen, microbiology, histology and cytology numbers keep their bands in
    // that order: an offset that would mix two departments' numbers is refused
    // by either screen, naming both, and nothing is written.
    void offsetsThatMixTwoDepartmentsAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored
        // Each offset must stay below that of the next department: 25000000 for semen would pass
        // the 20000000 where microbiology starts.
        QTest::newRow("semen above microbiology")
            << "SEMENOFFSET" << "25000000"
            << "The semen and microbiology numbers would be mixed: MICROOFFSET (20000000) must be above "
               "SEMENOFFSET (25000000).";
        // Equal is refused as well. At 30000000 both departments would start at the same number,
        // so the next offset has to be truly greater.
        QTest::newRow("microbiology on the histology offset")
            << "MICROOFFSET" << "30000000"
            << "The microbiology and histology numbers would be mixed: HISTOOFFSET (30000000) must be above "
               "MICROOFFSET (30000000).";
        // Being above is not enough for cytology. 35000000 lies 5000000 above histology, and at
        // least 10000000 is asked for, which makes 40000000 the lowest value accepted here.
        QTest::newRow("cytology within the histology years")
            << "CYTOOFFSET" << "35000000"
            << "The histology and cytology numbers would be mixed: CYTOOFFSET (35000000) must be at least 10000000 "
               "above HISTOOFFSET (30000000), the room of the case years.";
        QTest::newRow("semen moved lower, still below microbiology") << "SEMENOFFSET" << "9000000" << "";
    }
    // Tries each value three ways: by Update on the list, by Add on the same screen and by Save in
    // the filtered editor. All of them must give the same refusal or none, and leave the same
    // value stored.
    void offsetsThatMixTwoDepartmentsAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        // The starting values are in order, with cytology exactly the least distance of 10000000
        // above histology, so each data row disturbs one pair only.
        for (const auto& [k, v] : {std::pair{"SEMENOFFSET", "10000000"}, std::pair{"MICROOFFSET", "20000000"},
                                   std::pair{"HISTOOFFSET", "30000000"}, std::pair{"CYTOOFFSET", "40000000"}})
            tst_optionscreens::option(k, v);
        const QString before = db::scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {key}).toString();
        // What has to be found after each attempt: the typed value if it is allowed, otherwise the
        // value from before.
        const QString after = refusal.isEmpty() ? typed : before;

        qv::frmOption f;
        f.resize(620, 600);
        qv::BoxHook::push(typed);
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, key), 1);
        f.cmdUpdate->click();
        // When the value is accepted, the last box is still the one that asked for it, so nothing
        // was said after it.
        QCOMPARE(qv::BoxHook::last().text, refusal.isEmpty() ? QStringLiteral("Change") : refusal);
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {key}).toString(), after);
        // The grid shows what is stored, never a refused value.
        QCOMPARE(f.grdOpt->textMatrix(rowOfKey(f.grdOpt, 0, key), 1), after);

        // Added as a new row, and in the filtered editor, the same.
        qv::BoxHook::reset();
        // In lower case, to check that the rule finds the offset whatever the spelling. The key
        // has a row already, so an allowed value edits it.
        f.txtDescription->setText(key.toLower());
        f.txtContent->setText(typed);
        f.optSys[0]->setChecked(true);
        f.cmdAdd->click();
        // Here the value is typed into a field and no box asks for it, so an accepted value leaves
        // no box at all.
        QCOMPARE(qv::BoxHook::texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        qv::BoxHook::reset();
        // The filtered editor is a separate way to the same row and must keep the same rule.
        qv::frmOptions e;
        e.txtOptionName->setText(key);
        e.txtOptionValue->setText(typed);
        e.cmdSave->click();
        QCOMPARE(qv::BoxHook::texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {key}).toString(), after);
    }

    // An option added works as an updated one does (Bad Results shows once
    // the screen closes); one the main window reads only as the program
    // starts says so.
    void addedOptionsTakeEffectOrSaySo()
    {
        // The two keys stand for two kinds of option. BADRES is in force at once and nothing is
        // said; SHOWIQ200 brings up the note about starting the program again.
        qv::frmOption f;
        f.txtDescription->setText("BADRES");
        f.txtContent->setText("True");
        f.optSys[0]->setChecked(true);
        f.cmdAdd->click();
        // Read without loading the options here, so the Add must have loaded them.
        QVERIFY(qv::BADRES());
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        // The choice "for the system" still stands from the first Add, so it is not made again.
        f.txtDescription->setText("SHOWIQ200");
        f.txtContent->setText("1");
        f.cmdAdd->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{"SHOWIQ200 is saved. The menus and screens show the change when "
                                                   "Quorvane is started again."});
    }

    // Follows a password through both screens. It is hashed before it reaches the grid, stored as
    // a hash, and checked without regard to letter case.
    void passwordsAreTypedUnseenAndStoredHashed()
    {
        const qint64 pass = tst_optionscreens::option("OPTPASS", "OLD");
        qv::frmOption f;
        f.resize(620, 600);
        qv::BoxHook::push("new one");
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "OPTPASS"), 1);
        QCOMPARE(qv::BoxHook::last().flags, 1L); // password mode
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Change"));
        // Read before Update is pressed: the cell already holds the hash, so the typed text is not
        // on show while the change waits to be saved.
        const QString shown = f.grdOpt->textMatrix(rowOfKey(f.grdOpt, 0, "OPTPASS"), 1);
        QVERIFY(qv::IsHashedPassword(shown));
        f.cmdUpdate->click();
        QVERIFY(qv::IsHashedPassword(contentsOf(pass)));
        // Typed as "new one" and accepted as "NEW ONE", so the case is evened out before hashing.
        QVERIFY(qv::CheckOptionPassword("OPTPASS", "NEW ONE"));
        QVERIFY(!qv::CheckOptionPassword("OPTPASS", "OLD"));

        // Added through the options editor: hashed as well, a hash is kept as it is.
        qv::frmOptions o;
        o.txtOptionName->setText("PRINTALL");
        o.txtOptionValue->setText("print");
        o.cmdSave->click();
        const QString stored = db::scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {"PRINTALL"}).toString();
        QVERIFY(qv::IsHashedPassword(stored));
        // The key is matched without regard to case too.
        QVERIFY(qv::CheckOptionPassword("printall", "PRINT"));
        // Hashing a hash again would make the right password fail, so a value that is already
        // hashed passes through unchanged.
        QCOMPARE(qv::StoredOptionValue("PRINTALL", stored), stored);
        // An empty value stays empty and is not turned into the hash of an empty text.
        QCOMPARE(qv::StoredOptionValue("PRINTALL", QString()), QString());
        // Keys that hold no password keep their text, or every option would come out hashed.
        QCOMPARE(qv::StoredOptionValue("HAEMAN1", "plain"), QStringLiteral("plain"));
    }

    // The option list changes a password still stored in plain text: it is
    // found by its hash (the plain text is not sent), and a change made at
    // another workstation meanwhile is still refused.
    void anOlderPlainPasswordChangedOnTheOptionList_data()
    {
        // Empty leaves the row alone and any other text is stored as it is, except "hash", a mark
        // for the test which has the program hash the password itself.
        QTest::addColumn<QString>("meanwhile"); // stored at another workstation after the list was read
        QTest::addColumn<bool>("written");
        QTest::newRow("unchanged: the new password is stored") << QString() << true;
        QTest::newRow("another plain password meanwhile: refused") << "OTHER" << false;
        QTest::newRow("hashed at its first use meanwhile: refused") << "hash" << false;
    }
    // Calls the writing function directly with the old value a list would have read, "OLD", and
    // the new hash. The old text has to match a row that is still plain, and must stop matching
    // once the row holds anything else, even the hash of the same password.
    void anOlderPlainPasswordChangedOnTheOptionList()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, written);
        const qint64 pass = tst_optionscreens::option("OPTPASS", "OLD");
        // A correct answer rewrites a plain password as a hash, so this changes the row although
        // the password stays the same.
        if (meanwhile == QLatin1String("hash"))
            QVERIFY(qv::CheckOptionPassword("OPTPASS", "old"));
        else if (!meanwhile.isEmpty())
            db::exec(0, "UPDATE Options SET Contents = ? WHERE OptionID = ?", {meanwhile, pass});
        // Taken after the change made meanwhile, since that is the value a refusal has to leave in
        // place.
        const QString before = contentsOf(pass);
        bool refused = false;
        try {
            // The change names the column, the value read and the value to store. The write is to
            // go through only while the stored value still corresponds to "OLD".
            qv::UpdateOptionRows({{pass, "OPTPASS", {{"Contents", "OLD", qv::HashPassword("NEW ONE")}}, 1}}, "Tester");
        } catch (const db::ChangedElsewhere&) {
            // Noted and not failed at once, so that one comparison covers both a refusal that
            // should not come and one that does not come.
            refused = true;
        }
        QCOMPARE(refused, !written);
        if (written)
            QVERIFY(qv::CheckOptionPassword("OPTPASS", "new one"));
        else
            QCOMPARE(contentsOf(pass), before);
    }

    // Goes through the states of a password in order, no row, plain text, hash, and checks in each
    // one what is accepted.
    void optionPasswordCheck()
    {
        // No row: only the empty answer.
        QVERIFY(qv::CheckOptionPassword("OPTPASS", ""));
        // Without a stored password an answer that is not empty is wrong, so a caller cannot take
        // just any text for correct.
        QVERIFY(!qv::CheckOptionPassword("OPTPASS", "X"));
        // A plain older value passes without regard to case and is rewritten hashed.
        const qint64 id = tst_optionscreens::option("OPTPASS", "Manager");
        // The right password with one letter more is wrong, and a wrong answer must not rewrite
        // the row; the next line sees the plain text still there.
        QVERIFY(!qv::CheckOptionPassword("OPTPASS", "MANAGERS"));
        QCOMPARE(contentsOf(id), QStringLiteral("Manager"));
        QVERIFY(qv::CheckOptionPassword("OPTPASS", "MANAGER"));
        QVERIFY(qv::IsHashedPassword(contentsOf(id)));
        // The same password again, now compared with the hash, and again in another case than it
        // was stored in.
        QVERIFY(qv::CheckOptionPassword("OPTPASS", "manager"));
        // The empty answer passed while no row existed. With a password stored it no longer does.
        QVERIFY(!qv::CheckOptionPassword("OPTPASS", ""));
    }

    // Opens the editor by the entry point used for document control numbers and works it from
    // inside. That call returns only when the screen is closed, so the checks on the screen run in
    // a queued action which also has to close it.
    void documentControlNumbers()
    {
        qv::UserName = "Ann";
        // The list orders are 2, 1 and 3, so the grid should show DCN2, DCN1, DCN3. That makes
        // DCN1 row 2 and DCN3 row 3 in the steps below.
        tst_optionscreens::option("DCN1", "A-1", "Zed", "User", "Document Control Numbers", 2);
        tst_optionscreens::option("DCN2", "B-2", "Zed", "User", "Document Control Numbers", 1);
        tst_optionscreens::option("DCN3", "C-3", "Zed", "User", "Document Control Numbers", 3);
        // This row has another category and the next one another type. Both must be missing from
        // the list, which takes rows matching on type and category together.
        tst_optionscreens::option("OTHER", "x", db::nullText(), "User", "Other");
        tst_optionscreens::option("SYS", "y", db::nullText(), "System", "Document Control Numbers");
        // The helper that stores rows does not set these two columns, so they are added here.
        db::exec(0, "UPDATE Options SET Details = ?, OptionName = ? WHERE Description = ?",
                 {"Form number of the request", "Request form", "DCN1"});

        qv::BoxHook::pushAction([](QDialog& d) {
            // The cast is unchecked and relies on the editor being the first dialog that the call
            // opens.
            auto& f = static_cast<qv::frmOptions&>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("Quorvane --- System Options --> Document Control Numbers"));
            QVERIFY(f.fraFilter->isHidden());
            QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), (QStringList{"DCN2", "DCN1", "DCN3"}));
            QCOMPARE(f.g->textMatrix(2, qv::frmOptions::colOption), QStringLiteral("Request form"));
            // The key column has no width and so is not seen, but its text can still be read and
            // is what the check above goes by.
            QCOMPARE(f.g->colWidth(qv::frmOptions::colKey), 0);
            QCOMPARE(f.txtOptionUsername->text(), QStringLiteral("Ann"));
            QVERIFY(f.fraProgress->isHidden());
            QCOMPARE(f.lblProgress->text(), QStringLiteral("Fetching results ... (100 %)"));

            // Details shown, never edited from here.
            f.g->setRow(2);
            // Moving to a cell is what opens its editor. The details cell shows its text in the
            // separate description box and leaves the cell editor hidden.
            f.g->setCol(qv::frmOptions::colDetails);
            QCOMPARE(f.txtDescription->toPlainText(), QStringLiteral("Form number of the request"));
            QVERIFY(f.txtText->isHidden());

            // The value of the third row, typed into the cell.
            f.g->setRow(3);
            f.g->setCol(qv::frmOptions::colValue);
            QVERIFY(f.txtText->isVisible());
            // Typing keeps within the value's 50 characters.
            QTest::keyClicks(f.txtText, QString(51, QLatin1Char('x')));
            // Of 51 letters typed, 50 arrive: the last is refused as it is typed, not cut off
            // later when saving.
            QCOMPARE(f.g->textMatrix(3, qv::frmOptions::colValue), QString(50, QLatin1Char('x')));
            f.txtText->clear();
            QTest::keyClicks(f.txtText, "C-4");
            QCOMPARE(f.g->textMatrix(3, qv::frmOptions::colValue), QStringLiteral("C-4"));
            // An edited row carries a star and its changed cell turns red.
            QCOMPARE(f.g->textMatrix(3, qv::frmOptions::colMark), QStringLiteral("*"));
            QCOMPARE(f.g->cellForeColor(3, qv::frmOptions::colValue), QColor(255, 0, 0));
            // Up moves the editor to the row above; Enter leaves it.
            QTest::keyClick(f.txtText, Qt::Key_Up);
            QCOMPARE(f.g->row(), 2);
            // The one editor serves all rows, so after the move it must hold the value of DCN1 and
            // not the text just typed for DCN3.
            QCOMPARE(f.txtText->text(), QStringLiteral("A-1"));
            QTest::keyClick(f.txtText, Qt::Key_Return);
            QVERIFY(f.txtText->isHidden());
            // Row 2 was only visited. Opening its editor must not count as a change.
            QCOMPARE(f.g->textMatrix(2, qv::frmOptions::colMark), QString());

            f.cmdUpdate->click();
            // Without this the screen would stay open and the call that opened it would not
            // return.
            f.unload();
        });
        qv::frmOptions::ShowDocumentControlNumbers();

        const auto dcn3 = db::rows(0, "SELECT * FROM Options WHERE Description = ?", {"DCN3"}).value(0);
        QCOMPARE(dcn3["Contents"].toString(), QStringLiteral("C-4"));
        QCOMPARE(dcn3["ListOrder"].toInt(), 3);
        // Saving puts the name of the user who edited on the row, in place of Zed.
        QCOMPARE(dcn3["UserName"].toString(), QStringLiteral("Ann"));
        QCOMPARE(dcn3["optCategory"].toString(), QStringLiteral("Document Control Numbers"));
        const auto dcn1 = db::rows(0, "SELECT * FROM Options WHERE Description = ?", {"DCN1"}).value(0);
        // DCN1 was on the same screen but was not edited, so it keeps both its user and its place
        // in the order.
        QCOMPARE(dcn1["UserName"].toString(), QStringLiteral("Zed"));
        QCOMPARE(dcn1["ListOrder"].toInt(), 2);
    }

    // The editor lists every row; an edit is written to the row edited, never
    // over another user's row of the same key.
    void updateWritesTheRowEditedOnly()
    {
        // Two rows with the same key differ only in user, order and value. A write that looked
        // rows up by key would change both, so each line has to know which row it came from.
        qv::UserName = "Ann";
        const qint64 anns = tst_optionscreens::option("FONT", "Arial", "Ann", "User", "Fonts", 1);
        const qint64 bobs = tst_optionscreens::option("FONT", "Tahoma", "Bob", "User", "Fonts", 2);
        qv::frmOptions f;
        // Type and category are set before show(), as they are the filter for the rows the screen
        // lists when it opens.
        f.SelectedType = "User";
        f.SelectedCategory = "Fonts";
        f.show();
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colUser), (QStringList{"Ann", "Bob"}));
        f.g->setRow(1);
        f.g->setCol(qv::frmOptions::colValue);
        // The old text is not cleared first; the typing replaces it, as it would for a user who
        // moves to the cell and types.
        QTest::keyClicks(f.txtText, "Verdana");
        f.cmdUpdate->click();
        QCOMPARE(contentsOf(anns), QStringLiteral("Verdana"));
        QCOMPARE(contentsOf(bobs), QStringLiteral("Tahoma"));
        QCOMPARE(optionRow(bobs)["UserName"].toString(), QStringLiteral("Bob"));
        // The grid is filled again after the Update and still shows both users' rows in their
        // order.
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colValue), (QStringList{"Verdana", "Tahoma"}));
        QVERIFY(f.unload());
    }

    // Changes not yet saved are never dropped without a question, whichever
    // way the screen is left; answering No keeps the screen and its changes,
    // Yes leaves with nothing written.
    void leavingWithUnsavedChangesAsks_data()
    {
        // The name of the screen, and below the way it is left; the test turns both texts into the
        // matching steps.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("leaveBy");
        QTest::newRow("system options, by Exit") << "frmOption" << "button";
        QTest::newRow("system options, by the close box") << "frmOption" << "close box";
        QTest::newRow("option editor, by Escape") << "frmOptions" << "escape";
        QTest::newRow("user options, by Exit") << "frmUserOpt" << "button";
        QTest::newRow("confirmation ticks, by the close box") << "frmConfirmMessages" << "close box";
        QTest::newRow("tab order, by Exit") << "frmFormOpt" << "button";
        // This leaves the list and not the screen: listing the controls anew would lose the
        // changed order, so it has to ask as well.
        QTest::newRow("tab order, by choosing a screen again") << "frmFormOpt" << "relist";
    }
    // Makes one unsaved change on the chosen screen, leaves it once with No and once with Yes, and
    // compares the whole table at the end.
    void leavingWithUnsavedChangesAsks()
    {
        QFETCH(QString, screen);
        QFETCH(QString, leaveBy);
        qv::UserName = "Ann";
        tst_optionscreens::option("DEPTHAEM", "1");
        tst_optionscreens::option("FONT", "Arial", "Ann");
        tst_optionscreens::option("DCN1", "A-1", "Zed", "User", "Document Control Numbers", 1);
        // The whole table as text in the order of the ids, so that an added, removed or changed
        // row shows up in one comparison.
        auto table = [] {
            QStringList out;
            for (const db::Row& r : db::rows(0, "SELECT Description, Contents, UserName FROM Options ORDER BY OptionID"))
                out.append(r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString());
            return out;
        };
        QStringList before = table();

        // A stand-in for the general entry screen, whose tab order is listed.
        QWidget entry;
        // Tab orders are listed by control name, so the two boxes need one.
        for (const char* name : {"txtSampleID", "txtName"})
            (new QLineEdit(&entry))->setObjectName(name);
        // The first function hands over the controls of the entry screen, the second is called to
        // close it. Both are needed by the tab order screen only, but registering them for each
        // case does no harm to the others.
        qv::RegisterFormControls("frmEditAll", {[&] { return qv::ControlsOf(&entry); }, [] {}});
        std::unique_ptr<qv::Screen> s;
        QPushButton* exitButton = nullptr;
        std::function<void()> relist;
        if (screen == "frmOption") {
            auto* f = new qv::frmOption;
            s.reset(f);
            f->resize(620, 600);
            f->grdOpt->clickCell(rowOfKey(f->grdOpt, 0, "DEPTHAEM"), 1);
            exitButton = f->cmdCancel;
        } else if (screen == "frmOptions") {
            auto* f = new qv::frmOptions;
            s.reset(f);
            // The editor has to be shown with its filter set before a cell can be typed into.
            f->SelectedType = "User";
            f->SelectedCategory = "Document Control Numbers";
            f->show();
            f->g->setRow(1);
            f->g->setCol(qv::frmOptions::colValue);
            QTest::keyClicks(f->txtText, "B-2");
            QCOMPARE(f->g->textMatrix(1, qv::frmOptions::colMark), QStringLiteral("*"));
        } else if (screen == "frmUserOpt") {
            auto* f = new qv::frmUserOpt;
            s.reset(f);
            f->resize(540, 480);
            qv::BoxHook::push("Verdana");
            f->grdOpt->clickCell(rowOfKey(f->grdOpt, 0, "FONT"), 1);
            exitButton = f->cmdCancel;
        } else if (screen == "frmFormOpt") {
            auto* f = new qv::frmFormOpt;
            s.reset(f);
            before = table(); // opening writes the tool-tip choice, as a click on it does
            // Lists the controls of the entry screen; moving the second one up then gives an order
            // that differs from the one listed.
            f->optForm[0]->click();
            f->grdForm->setRow(2);
            f->cmdUp->click();
            exitButton = f->cmdCancel;
            relist = [f] { f->optForm[0]->click(); };
        } else {
            auto* f = new qv::frmConfirmMessages;
            s.reset(f);
            // Without stored rows the ticks are all on, so one click is a change.
            f->chkWard->click();
        }
        // One attempt to leave, made twice below with different answers, so the way of leaving
        // must still work after a No.
        auto leave = [&] {
            if (leaveBy == "relist") {
                relist();
                // Yes lists the stored order again: nothing is left to ask about.
                if (qv::BoxHook::last().answer == qlonglong(qv::vbYes))
                    s->close();
            } else if (leaveBy == "button")
                exitButton->click();
            else if (leaveBy == "escape")
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s.get(), Qt::Key_Escape);
            else
                s->close();
        };
        qv::BoxHook::push(qv::vbNo);
        leave();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Cancel without Saving?"));
        // No has to leave the screen open, or the second attempt would have nothing to ask about.
        QVERIFY(!s->isUnloaded());
        // One answer is queued for one question. After the tab order is listed again with Yes,
        // closing the screen must not ask a second time.
        qv::BoxHook::push(qv::vbYes);
        leave();
        QVERIFY(s->isUnloaded());
        QCOMPARE(table(), before);
        // The registered functions refer to the local form, so they are taken out before it goes
        // out of scope.
        qv::RegisterFormControls("frmEditAll", {});
    }

    // The closing question asks about what the screen holds, not whether its
    // Save button is lit: a value or tick clicked and clicked back is no change.
    void clickedBackIsNoChange_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("user options: a True toggled twice") << "frmUserOpt";
        QTest::newRow("confirmation ticks: a tick clicked twice") << "frmConfirmMessages";
    }
    // Changes a value and changes it back, then closes. The button stays available after the
    // second click, which is why the closing question has to compare values and not look at the
    // button.
    void clickedBackIsNoChange()
    {
        QFETCH(QString, screen);
        qv::UserName = "Ann";
        tst_optionscreens::option("AUTOREF", "True", "Ann");
        std::unique_ptr<qv::Screen> s;
        if (screen == "frmUserOpt") {
            auto* f = new qv::frmUserOpt;
            s.reset(f);
            const int row = rowOfKey(f->grdOpt, 0, "AUTOREF");
            // A key that is not listed gives -1. Checking here makes the test stop with a clear
            // cause instead of clicking outside the grid.
            QVERIFY(row > 0);
            f->grdOpt->clickCell(row, 1);
            QCOMPARE(f->grdOpt->textMatrix(row, 1), QStringLiteral("False"));
            // After one click there is a change, True to False; only the second click takes it
            // away.
            QVERIFY(f->valuesChanged());
            f->grdOpt->clickCell(row, 1);
            // Still enabled although the value is True again, the state in which the button alone
            // would mislead.
            QVERIFY(f->cmdUpdate->isEnabled());
        } else {
            auto* f = new qv::frmConfirmMessages;
            s.reset(f);
            f->chkWard->click();
            QVERIFY(f->ticksChanged());
            f->chkWard->click();
            QVERIFY(!f->cmdSave->isHidden());
        }
        const qsizetype before = qv::BoxHook::shown().size();
        s->close();
        // No box was added, so the screen closed without asking.
        QCOMPARE(qv::BoxHook::shown().size(), before);
        QVERIFY(s->isUnloaded());
    }

    // The editor writes only the cells changed, each over the value it read:
    // what another workstation stored in another cell stays, and a cell
    // changed there too refuses the update in one sentence, keeping the typing.
    void optionEditorWritesOnlyTheCellsChangedOverWhatItRead_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        // The details expected at the end; empty stands for the row that was removed.
        QTest::addColumn<QString>("details");
        // Another cell of the same row was changed, not the one edited here, so both changes can
        // stand together.
        QTest::newRow("the details changed elsewhere are kept")
            << "UPDATE Options SET Details = 'Changed there' WHERE OptionID = ?" << false << "Changed there";
        QTest::newRow("the value changed elsewhere is refused")
            << "UPDATE Options SET Contents = 'B-9' WHERE OptionID = ?" << true << "Form number";
        QTest::newRow("the value and details changed elsewhere are refused")
            << "UPDATE Options SET Contents = 'B-9', Details = 'Changed there' WHERE OptionID = ?" << true
            << "Changed there";
        QTest::newRow("the row removed elsewhere is refused") << "DELETE FROM Options WHERE OptionID = ?" << true << "";
        QTest::newRow("nothing changed elsewhere") << "" << false << "Form number";
    }
    // Types a new value for DCN1 while the table changes behind the screen. A refused update fills
    // the grid again with the typing on top, and a second one must then write; an accepted update
    // must leave the other cells and the other row untouched.
    void optionEditorWritesOnlyTheCellsChangedOverWhatItRead()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(QString, details);
        qv::UserName = "Ann";
        // The leading blank is deliberate. The value read is compared with the stored one, so a
        // screen that trimmed it on reading would take this row for changed even in the case where
        // nothing was.
        const qint64 id = tst_optionscreens::option("DCN1", " A-1", "Zed", "User", "Document Control Numbers", 1);
        const qint64 other = tst_optionscreens::option("DCN2", "B-2", "Zed", "User", "Document Control Numbers", 2);
        db::exec(0, "UPDATE Options SET Details = 'Form number' WHERE OptionID IN (?, ?)", {id, other});
        qv::frmOptions f;
        f.SelectedType = "User";
        f.SelectedCategory = "Document Control Numbers";
        f.show();
        f.g->setRow(1);
        f.g->setCol(qv::frmOptions::colValue);
        QTest::keyClicks(f.txtText, "A-2");
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere, {id});
        // Count and value in one text, so that a removed row ("0/") is not mistaken for a blank
        // value.
        auto storedNow = [&] {
            return db::scalar(0, "SELECT COUNT(*) || '/' || COALESCE(MAX(Contents), '') FROM Options WHERE OptionID = ?",
                              {id})
                .toString();
        };
        const QString before = storedNow();
        qv::BoxHook::push(qv::vbOK);
        f.cmdUpdate->click();
        if (refused) {
            QCOMPARE(qv::BoxHook::last().text,
                     QStringLiteral("The option list was changed at another workstation after you opened it (DCN1). "
                                    "Nothing was saved; your entries are still on the screen."));
            QCOMPARE(storedNow(), before);
            // The grid shows the rows as stored now, the cell typed on top;
            // a row removed elsewhere leaves.
            const int row = rowOfKey(f.g, qv::frmOptions::colKey, "DCN1");
            // The removed row: its line is gone, and the typing with it, so nothing is left to
            // save or to ask about and the test ends here.
            if (details.isEmpty()) {
                QCOMPARE(row, -1);
                QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), QStringList{"DCN2"});
                QVERIFY(!f.leaveGuard().changed());
                return;
            }
            QCOMPARE(f.g->textMatrix(row, qv::frmOptions::colValue), QStringLiteral("A-2"));
            // The details from the other workstation are now on show, although only the value was
            // in conflict.
            QCOMPARE(f.g->textMatrix(row, qv::frmOptions::colDetails), details);
            QCOMPARE(f.g->textMatrix(row, qv::frmOptions::colMark), QStringLiteral("*"));
            // A second Update writes the typing over what is stored now, and
            // only the cell typed.
            f.cmdUpdate->click();
            QCOMPARE(contentsOf(id), QStringLiteral("A-2"));
            QCOMPARE(optionRow(id)["Details"].toString(), details);
            // Only this second Update puts Ann's name on the row; the refused one left the row as
            // it was.
            QCOMPARE(optionRow(id)["UserName"].toString(), QStringLiteral("Ann"));
            QCOMPARE(optionRow(other)["UserName"].toString(), QStringLiteral("Zed"));
            QVERIFY(!f.leaveGuard().changed());
            // No answer is queued, since the changes are saved and the screen should close without
            // a question.
            QVERIFY(f.unload());
            return;
        } else {
            QCOMPARE(contentsOf(id), QStringLiteral("A-2"));
            // Where the details were changed elsewhere they survive, because the Update wrote the
            // value cell and not the whole row.
            QCOMPARE(optionRow(id)["Details"].toString(), details);
            QCOMPARE(optionRow(id)["UserName"].toString(), QStringLiteral("Ann"));
        }
        // The row nobody edited is not written: it keeps its user.
        QCOMPARE(optionRow(other)["UserName"].toString(), QStringLiteral("Zed"));
        QCOMPARE(contentsOf(other), QStringLiteral("B-2"));
        QCOMPARE(f.leaveGuard().changed(), refused);
        if (refused)
            qv::BoxHook::push(qv::vbYes);
        QVERIFY(f.unload());
    }

    // A value stored longer than the cell's 50 characters is shown whole in
    // the cell's editor and never cut; a cell put back as it was is no change.
    void optionEditorShowsAValueWholeAndKnowsATypedBack()
    {
        // 7 and 60 characters make 67, well over the 50 that may be typed.
        const QString longValue = QStringLiteral("Stored ") + QString(60, QLatin1Char('w'));
        const qint64 id = tst_optionscreens::option("DCN1", longValue, "Zed", "User", "Document Control Numbers", 1);
        qv::frmOptions f;
        f.SelectedType = "User";
        f.SelectedCategory = "Document Control Numbers";
        f.show();
        f.g->setRow(1);
        f.g->setCol(qv::frmOptions::colValue);
        QCOMPARE(f.txtText->text(), longValue);
        // It may be shortened, not grown: a key typed at its end is refused.
        QTest::keyClick(f.txtText, Qt::Key_End);
        QTest::keyClicks(f.txtText, "w");
        QCOMPARE(f.g->textMatrix(1, qv::frmOptions::colValue), longValue);
        // The refused key must not count as an edit.
        QVERIFY(!f.leaveGuard().changed());
        // One character fewer leaves 66, still over 50 but shorter than stored, and so allowed.
        QTest::keyClick(f.txtText, Qt::Key_Backspace);
        QVERIFY(f.leaveGuard().changed());
        f.txtText->setText(longValue);
        // Setting the text from code does not send this signal, which Qt keeps for typing by the
        // user, so the test sends it itself.
        emit f.txtText->textEdited(longValue);
        QVERIFY(!f.leaveGuard().changed());
        f.cmdUpdate->click();
        QVERIFY(f.unload());
        QVERIFY(qv::BoxHook::shown().isEmpty());
        QCOMPARE(contentsOf(id), longValue);
        // The Update with nothing changed wrote nothing, or the row would now carry another name.
        QCOMPARE(optionRow(id)["UserName"].toString(), QStringLiteral("Zed"));
    }

    // An option typed to add and not added is asked about on leaving either
    // screen: No stays with it, Yes gives it up.
    void anOptionTypedToAddIsAskedAbout_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("system options, by Escape") << "frmOption";
        QTest::newRow("option editor, by the close box") << "frmOptions";
    }
    // Fills the value box only and leaves the name empty. That is not yet an option that could be
    // added, but it is typing that would be lost.
    void anOptionTypedToAddIsAskedAbout()
    {
        QFETCH(QString, screen);
        qv::UserName = "Ann";
        std::unique_ptr<qv::Screen> s;
        QLineEdit* typed = nullptr;
        if (screen == "frmOption") {
            auto* f = new qv::frmOption;
            s.reset(f);
            // The two screens have fields of different names for the same purpose; from here on
            // the test needs only this pointer.
            typed = f->txtContent;
        } else {
            auto* f = new qv::frmOptions;
            s.reset(f);
            typed = f->txtOptionValue;
        }
        s->show();
        auto leave = [&] {
            if (screen == "frmOption")
                QTest::keyClick(typed, Qt::Key_Escape);
            else
                s->close();
        };
        QTest::keyClicks(typed, "5");
        qv::BoxHook::push(qv::vbNo);
        leave();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Cancel without Saving?")});
        QVERIFY(!s->isUnloaded());
        // After No the typed text must still be there, not just the screen.
        QCOMPARE(typed->text(), QStringLiteral("5"));
        qv::BoxHook::push(qv::vbYes);
        leave();
        QVERIFY(s->isUnloaded());
        // Giving up the typing must not add an option on the way out.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), 0);
    }

    // An option added in the editor that is not stored says so.
    void addedOptionNotStoredSaysSo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("told");
        QTest::newRow("a name of blanks is no option") << "   " << false << "Enter the option's name.";
        QTest::newRow("the database refuses the row") << "DCN_HAEM" << true << "The option could not be saved.";
    }
    // Covers two reasons for an Add to fail, one found by the screen itself and one reported by
    // the database. Each has its own sentence, and neither leaves a row.
    void addedOptionNotStoredSaysSo()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QFETCH(QString, told);
        qv::UserName = "Ann";
        qv::frmOptions f;
        f.txtOptionName->setText(name);
        f.txtOptionValue->setText("H-01");
        {
            // Holds the refusal for the one case that needs it. It is built in place and lifted at
            // the end of the block, before the table is read.
            std::optional<RefuseWrites> refuse;
            if (refused)
                refuse.emplace("Options", "INSERT");
            qv::BoxHook::push(qv::vbOK);
            f.cmdSave->click();
        }
        QCOMPARE(qv::BoxHook::last().text, told);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), 0);
    }

    // An Add fills the list again to show the new key. A value changed before but not yet saved
    // has to come through that, still unsaved, and be written by the next Update.
    void addingAKeyKeepsValuesNotYetUpdated()
    {
        const qint64 haem = tst_optionscreens::option("DEPTHAEM", "0");
        qv::frmOption f;
        f.resize(620, 600);
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "DEPTHAEM"), 1);
        f.txtDescription->setText("NEWKEY");
        f.txtContent->setText("5");
        f.optSys[0]->setChecked(true);
        f.cmdAdd->click();
        QCOMPARE(columnTexts(f.grdOpt, 0), (QStringList{"DEPTHAEM", "NEWKEY"}));
        QCOMPARE(f.grdOpt->textMatrix(rowOfKey(f.grdOpt, 0, "DEPTHAEM"), 1), QStringLiteral("True"));
        // The True on the screen is still only a change in waiting: the Add stored its own option
        // and nothing else.
        QCOMPARE(contentsOf(haem), QStringLiteral("0"));
        f.cmdUpdate->click();
        QCOMPARE(contentsOf(haem), QStringLiteral("1"));
    }

    // Choosing another category replaces the listed rows, so edits in them would be lost. The test
    // tries it with No and then with Yes.
    void anotherFilterAsksAboutEdits()
    {
        const qint64 a = tst_optionscreens::option("A", "1", db::nullText(), "User", "Cat A");
        tst_optionscreens::option("B", "2", db::nullText(), "User", "Cat B");
        qv::frmOptions f;
        f.show();
        // The lists are filled when they drop down. That is called here directly, because without
        // it there would be no entry to find.
        f.cmbTypes_DropDown();
        f.cmbTypes->setCurrentIndex(f.cmbTypes->findText("User"));
        f.cmbCategories_DropDown();
        f.cmbCategories->setCurrentIndex(f.cmbCategories->findText("Cat A"));
        // Choosing an entry from code only moves the list; the filter is applied when this handler
        // runs.
        f.cmbCategories_Click();
        f.g->setRow(1);
        f.g->setCol(qv::frmOptions::colValue);
        QTest::keyClicks(f.txtText, "9");

        // No: the filter and the edit stay.
        f.cmbCategories->setCurrentIndex(f.cmbCategories->findText("Cat B"));
        qv::BoxHook::push(qv::vbNo);
        f.cmbCategories_Click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Cancel without Saving?"));
        // The handler must also put the old category back, or the box would name a filter that the
        // rows do not match.
        QCOMPARE(f.cmbCategories->currentText(), QStringLiteral("Cat A"));
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), QStringList{"A"});
        QCOMPARE(f.g->textMatrix(1, qv::frmOptions::colMark), QStringLiteral("*"));
        // Yes: the other rows are shown and nothing was written.
        f.cmbCategories->setCurrentIndex(f.cmbCategories->findText("Cat B"));
        qv::BoxHook::push(qv::vbYes);
        f.cmbCategories_Click();
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), QStringList{"B"});
        // Yes gives the typed 9 up, so the table still holds the 1 from the start.
        QCOMPARE(contentsOf(a), QStringLiteral("1"));
        QVERIFY(f.unload());
    }

    // A category can be chosen only when a type stands beside it, and "All Types" is enough. The
    // two rows differ in both type and category, so each filter below leaves one of them.
    void categoryBeforeType()
    {
        tst_optionscreens::option("A", "1", db::nullText(), "User", "Cat A");
        tst_optionscreens::option("B", "2", db::nullText(), "Lab", "Cat B");
        qv::frmOptions f;
        // Loads the screen without showing it, which is enough for filling the lists.
        f.Form_Load();
        f.cmbCategories_DropDown();
        QCOMPARE(f.cmbCategories->itemText(0), QStringLiteral("All Categories"));
        // Entry 0 stands for all categories, so entry 2 is the second real one, Cat B.
        f.cmbCategories->setCurrentIndex(2);
        qv::BoxHook::push(qv::vbOK);
        f.cmbCategories_Click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Please select option type first"));
        QCOMPARE(qv::BoxHook::last().flags, qv::vbInformation);

        f.cmbTypes_DropDown();
        // Dropping the type list down selects its first entry, so the same category choice goes
        // through below without a type being picked.
        QCOMPARE(f.cmbTypes->currentText(), QStringLiteral("All Types"));
        f.cmbCategories_Click();
        QCOMPARE(f.SelectedCategory, QStringLiteral("Cat B"));
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), QStringList{"B"});
        f.cmbTypes->setCurrentIndex(f.cmbTypes->findText("User"));
        f.cmbCategories->setCurrentIndex(0); // all categories
        f.cmbCategories_Click();
        // With all categories the type alone decides: A is of type User, B of type Lab.
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), QStringList{"A"});
    }

    // Type and category cells open a list of choices only if the caller has allowed it. Here only
    // the category is allowed, so the type cell must stay closed.
    void typeAndCategoryEditedOnlyWhenAllowed()
    {
        tst_optionscreens::option("A", "1", db::nullText(), "User", "Cat A");
        tst_optionscreens::option("B", "2", db::nullText(), "Lab", "Cat B");
        qv::frmOptions f;
        f.SelectedType = "User";
        f.SelectedCategory = "Cat A";
        f.EditCategory = true;
        f.show();
        f.g->setRow(1);
        f.g->setCol(qv::frmOptions::colType);
        QVERIFY(f.cmbCombo->isHidden());
        f.g->setCol(qv::frmOptions::colCategory);
        QVERIFY(f.cmbCombo->isVisible());
        // Just the two stored categories. An entry for all of them makes sense as a filter, not as
        // the value of a row.
        QCOMPARE(f.cmbCombo->count(), 2);
        f.cmbCombo->setCurrentIndex(f.cmbCombo->findText("Cat B"));
        // Choosing an entry from code does not send this signal, so it is sent by hand to act as a
        // choice by the user.
        f.cmbCombo->textActivated("Cat B");
        QCOMPARE(f.g->textMatrix(1, qv::frmOptions::colCategory), QStringLiteral("Cat B"));
        QCOMPARE(f.g->textMatrix(1, qv::frmOptions::colMark), QStringLiteral("*"));
        f.cmdUpdate->click();
        QCOMPARE(db::scalar(0, "SELECT optCategory FROM Options WHERE Description = ?", {"A"}).toString(),
                 QStringLiteral("Cat B"));
        // Reloaded with the screen's filter: the row has left it.
        QCOMPARE(columnTexts(f.g, qv::frmOptions::colKey), QStringList{""});
    }
};

// Tests the screens that hold a user's own settings (frmUserOpt, frmFormOpt) and the ticks for
// confirmation questions (frmConfirmMessages). They share the rule of writing only what was
// changed here, over the value that was read, but differ in what counts as a conflict.
// Confirmation ticks are stored without a user name, the other settings under the name in
// qv::UserName, which a test sets before it opens a screen.
class TestUserOptionScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so each starts with its own rows and with user options not loaded by
    // an earlier one.
    void init()
    {
        qvtest::clean();
        qv::InitUserOpts();
    }
    // The loaded user options belong to the whole program and would otherwise stay behind after
    // the last test.
    void cleanupTestCase() { qv::InitUserOpts(); }

    // Without stored rows each question is asked, so the ticks are all on. Leaving such a screen
    // stores nothing; saving it stores all five, including the four not clicked.
    void confirmMessagesWithoutRows()
    {
        qv::frmConfirmMessages f;
        for (QCheckBox* c : {f.chkName, f.chkDoB, f.chkChart, f.chkWard, f.chkClinician})
            QVERIFY(c->isChecked());
        // Save is hidden, not just disabled, until a tick is clicked.
        QVERIFY(f.cmdSave->isHidden());
        f.cmdCancel->click();
        QVERIFY(qv::BoxHook::shown().isEmpty());
        QVERIFY(f.isUnloaded());

        qv::frmConfirmMessages g;
        g.chkWard->click();
        QVERIFY(!g.cmdSave->isHidden());
        g.cmdSave->click();
        QVERIFY(g.isUnloaded());
        // In the order of the ids, which is the order in which the screen wrote them; the test of
        // a failing save below depends on it.
        const auto rows = db::rows(0, "SELECT Description, Contents, UserName FROM Options ORDER BY OptionID");
        QCOMPARE(rows.size(), 5);
        QStringList keys;
        for (const db::Row& r : rows) {
            keys.append(r[0].toString() + "=" + r[1].toString());
            // The ticks hold for the whole laboratory system and carry no user, although the
            // screen is among the user options.
            QVERIFY(r[2].isNull());
        }
        // Stored as the words True and False, unlike the switches on the system list, which are
        // stored as 1 and 0.
        QCOMPARE(keys, (QStringList{"MicroConfirmChangeName=True", "MicroConfirmChangeDoB=True",
                                    "MicroConfirmChangeChart=True", "MicroConfirmChangeWard=False",
                                    "MicroConfirmChangeClinician=True"}));
    }

    // By the time the ward row is refused, those for name, date of birth and chart have been
    // written. They must be taken back, so that no half set of ticks stays stored.
    void confirmMessagesSavedTogetherOrNotAtAll()
    {
        qv::frmConfirmMessages f;
        f.chkWard->click();
        {
            // The fourth of the five rows cannot be written.
            RefuseWrites refuse("Options", "INSERT", "new.Description = 'MicroConfirmChangeWard'");
            qv::BoxHook::push(qv::vbOK);
            f.cmdSave->click();
        }
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("The options could not be saved. Nothing was changed."));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), 0);
        // The screen stays open with its ticks, so the second Save below needs no new click.
        QVERIFY(!f.isUnloaded());
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options").toInt(), 5);
    }

    // Checks how stored texts are read. The word in lower case and False both leave the tick off,
    // while a value of blanks counts as not set and leaves it on.
    void confirmMessagesReadExactly()
    {
        tst_optionscreens::option("MicroConfirmChangeWard", "true");
        tst_optionscreens::option("MicroConfirmChangeChart", "False");
        tst_optionscreens::option("MicroConfirmChangeName", "  ");
        qv::frmConfirmMessages f;
        QVERIFY(!f.chkWard->isChecked());
        QVERIFY(!f.chkChart->isChecked());
        QVERIFY(f.chkName->isChecked());
        f.chkName->click();
        qv::BoxHook::push(qv::vbNo);
        f.cmdCancel->click();
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Cancel without Saving?"));
        QVERIFY(!f.isUnloaded());
        qv::BoxHook::push(qv::vbYes);
        f.cmdCancel->click();
        QVERIFY(f.isUnloaded());
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {"MicroConfirmChangeName"})
                     .toString(),
                 QString());
    }

    // Shows both sides of the rule. A tick changed only elsewhere is left as it was stored there,
    // and the same change made at both places is no conflict.
    void confirmMessagesChangedElsewhere()
    {
        const qint64 name = tst_optionscreens::option("MicroConfirmChangeName", "True");
        const qint64 ward = tst_optionscreens::option("MicroConfirmChangeWard", "True");
        qv::frmConfirmMessages f;
        // Another workstation stops the questions about the ward.
        db::exec(0, "UPDATE Options SET Contents = 'False' WHERE OptionID = ?", {ward});
        f.chkName->click();
        f.cmdSave->click();
        QVERIFY(f.isUnloaded());
        QCOMPARE(contentsOf(name), QStringLiteral("False"));
        // Still shown as ticked on this screen when Save was pressed. Writing every tick would
        // have turned the question on again.
        QCOMPARE(contentsOf(ward), QStringLiteral("False")); // not changed here: it stays

        // The same change made at both: nothing to refuse.
        qv::frmConfirmMessages g;
        QVERIFY(!g.chkWard->isChecked());
        // The screen read False; now the table holds True, the value the click below will ask for
        // as well. The result is the one wanted, so Save goes through.
        db::exec(0, "UPDATE Options SET Contents = 'True' WHERE OptionID = ?", {ward});
        g.chkWard->click();
        g.cmdSave->click();
        QVERIFY(g.isUnloaded());
        QCOMPARE(contentsOf(ward), QStringLiteral("True"));
    }

    // The key TOOLTIP has three rows, for Ann, for Bob and for the system. Ann's screen lists her
    // own two options and must write only her row of the one changed.
    void userOptionsChangeOnlyTheUsersRows()
    {
        qv::UserName = "Ann";
        const qint64 font = tst_optionscreens::option("FONT", "Times New Roman", "Ann");
        const qint64 tip = tst_optionscreens::option("TOOLTIP", "1", "Ann");
        const qint64 bobsTip = tst_optionscreens::option("TOOLTIP", "1", "Bob");
        const qint64 systemTip = tst_optionscreens::option("TOOLTIP", "1");
        qv::frmUserOpt f;
        f.resize(540, 480);
        QCOMPARE(f.windowTitle(), QStringLiteral("User Options for Ann"));
        QCOMPARE(columnTexts(f.grdOpt, 0), (QStringList{"FONT", "TOOLTIP"}));
        QCOMPARE(columnTexts(f.grdOpt, 1), (QStringList{"Times New Roman", "True"}));
        QVERIFY(!f.cmdUpdate->isEnabled());
        // Row 1 is FONT and row 2 is TOOLTIP, in key order under the heading row.
        f.grdOpt->clickCell(2, 1);
        QCOMPARE(f.grdOpt->textMatrix(2, 1), QStringLiteral("False"));
        f.cmdUpdate->click();
        QCOMPARE(contentsOf(tip), QStringLiteral("0"));
        QCOMPARE(contentsOf(font), QStringLiteral("Times New Roman"));
        QCOMPARE(contentsOf(bobsTip), QStringLiteral("1"));
        QCOMPARE(contentsOf(systemTip), QStringLiteral("1"));
        // The loaded value has followed the table without a new sign-in.
        QVERIFY(!qv::TOOLTIP());
        // Nothing is waiting after the save, so the button goes back to disabled.
        QVERIFY(!f.cmdUpdate->isEnabled());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UPDATEs").toInt(), 1);
    }

    // The font is changed elsewhere and the tool tip here. As they are different options the save
    // goes through, and the font shown here, by now out of date, is not written back.
    void userOptionsWriteOnlyWhatChangedHere()
    {
        qv::UserName = "Ann";
        const qint64 font = tst_optionscreens::option("FONT", "Arial", "Ann");
        const qint64 tip = tst_optionscreens::option("TOOLTIP", "1", "Ann");
        qv::frmUserOpt f;
        f.resize(540, 480);
        // The same user picks another font at another workstation.
        db::exec(0, "UPDATE Options SET Contents = 'Verdana' WHERE OptionID = ?", {font});
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "TOOLTIP"), 1);
        f.cmdUpdate->click();
        QCOMPARE(contentsOf(tip), QStringLiteral("0"));
        QCOMPARE(contentsOf(font), QStringLiteral("Verdana"));
        QVERIFY(!f.valuesChanged());
    }

    // Unlike the system list, this screen shows both rows of a key stored twice for one user. A
    // save writes by key, so it sets both rows, and the line not clicked has to be shown anew too.
    void aKeyListedTwiceShowsTheValueSaved()
    {
        qv::UserName = "Ann";
        const qint64 first = tst_optionscreens::option("TOOLTIP", "1", "Ann");
        const qint64 second = tst_optionscreens::option("TOOLTIP", "1", "Ann");
        qv::frmUserOpt f;
        f.resize(540, 480);
        QCOMPARE(columnTexts(f.grdOpt, 1), (QStringList{"True", "True"}));
        f.grdOpt->clickCell(f.grdOpt->fixedRows(), 1);
        f.cmdUpdate->click();
        QCOMPARE(contentsOf(first), QStringLiteral("0"));
        QCOMPARE(contentsOf(second), QStringLiteral("0"));
        QCOMPARE(columnTexts(f.grdOpt, 1), (QStringList{"False", "False"}));
        // The other line, stored by that Save, is not taken for another workstation's change.
        f.grdOpt->clickCell(f.grdOpt->fixedRows() + 1, 1);
        const int boxes = qv::BoxHook::shown().size();
        f.cmdUpdate->click();
        // No box of any kind this time. The second line now remembers the 0 stored by the first
        // save, so its own change is compared with the right value.
        QCOMPARE(qv::BoxHook::shown().size(), boxes);
        QCOMPARE(contentsOf(first), QStringLiteral("1"));
        QCOMPARE(contentsOf(second), QStringLiteral("1"));
    }

    // One of two changes meets a conflict. Neither is written, both stay on the screen, and a
    // second save writes them because the first one took note of what is stored now.
    void userOptionChangedHereAndElsewhereIsRefused()
    {
        qv::UserName = "Ann";
        const qint64 font = tst_optionscreens::option("FONT", "Arial", "Ann");
        const qint64 tip = tst_optionscreens::option("TOOLTIP", "1", "Ann");
        qv::frmUserOpt f;
        f.resize(540, 480);
        qv::BoxHook::push("Courier");
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "FONT"), 1);
        f.grdOpt->clickCell(rowOfKey(f.grdOpt, 0, "TOOLTIP"), 1);
        db::exec(0, "UPDATE Options SET Contents = 'Verdana' WHERE OptionID = ?", {font});
        qv::BoxHook::push(qv::vbOK);
        f.cmdUpdate->click();
        // FONT is named and TOOLTIP is not, though both were to be saved.
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The user options were changed at another workstation after you opened it (FONT). "
                                "Nothing was saved; your entries are still on the screen."));
        QCOMPARE(contentsOf(font), QStringLiteral("Verdana"));
        // TOOLTIP had no conflict of its own and is still held back, so the options are saved
        // together or not at all.
        QCOMPARE(contentsOf(tip), QStringLiteral("1"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM UPDATEs").toInt(), 0);
        QCOMPARE(f.grdOpt->textMatrix(rowOfKey(f.grdOpt, 0, "FONT"), 1), QStringLiteral("Courier"));
        QCOMPARE(f.grdOpt->textMatrix(rowOfKey(f.grdOpt, 0, "TOOLTIP"), 1), QStringLiteral("False"));
        // Has to stay enabled, as there is no other way to try the save again.
        QVERIFY(f.cmdUpdate->isEnabled());

        // A second Save writes the values typed over what is stored now.
        const int boxes = qv::BoxHook::shown().size();
        f.cmdUpdate->click();
        QCOMPARE(qv::BoxHook::shown().size(), boxes);
        QCOMPARE(contentsOf(font), QStringLiteral("Courier"));
        QCOMPARE(contentsOf(tip), QStringLiteral("0"));
        QVERIFY(!f.valuesChanged());
    }

    // The screen sets its tool-tip buttons from the loaded options, which here are older than the
    // table. Setting them must not act like a click, since a click stores the choice.
    void openingTheFormOptionsWritesNothing()
    {
        qv::UserName = "Ann";
        const qint64 tip = tst_optionscreens::option("TOOLTIP", "0", "Ann");
        qv::LoadUserOpts();
        // The same user switches tool tips on at another workstation.
        db::exec(0, "UPDATE Options SET Contents = '1' WHERE OptionID = ?", {tip});
        qv::frmFormOpt f;
        // Off, as loaded before the other workstation's change.
        QVERIFY(f.optTip[0]->isChecked());
        QCOMPARE(db::scalar(0, "SELECT MAX(Contents) FROM Options WHERE OptionID = ?", {tip}).toString(),
                 QStringLiteral("1"));
    }

    // Colours are stored as one number: red, plus 256 times green, plus 65536 times blue. So 255
    // is red, 255 x 65536 = 16711680 is blue and 255 x 256 = 65280 is green. As with the user
    // options, each colour is compared with the value it was read with.
    void rangeColoursChangedElsewhere()
    {
        qv::UserName = "Ann";
        const qint64 lowBack = tst_optionscreens::option("LOWBACK", "255", "Ann");
        const qint64 highFore = tst_optionscreens::option("HIGHFORE", "0", "Ann");
        qv::LoadUserOpts();
        qv::frmFormOpt f;
        // The same user sets the high text colour at another workstation.
        db::exec(0, "UPDATE Options SET Contents = '128' WHERE OptionID = ?", {highFore});
        // The second button makes the picked colour the background; text colours are not touched
        // in this test.
        f.optCol[1]->setChecked(true);
        auto pick = [](const QColor& c) {
            // The colour is copied into the queued action because that runs later, after this
            // helper has returned.
            qv::BoxHook::pushAction([c](QDialog& d) {
                auto& dlg = static_cast<QColorDialog&>(d);
                dlg.setCurrentColor(c);
                dlg.accept();
            });
        };
        pick(QColor(0, 0, 255));
        f.lblColour_Click(f.lblLow);
        f.cmdUpdateCol->click();
        QCOMPARE(contentsOf(lowBack), QStringLiteral("16711680"));
        QCOMPARE(contentsOf(highFore), QStringLiteral("128")); // not changed here: it stays

        // Changed here too: refused in one sentence, nothing written, the
        // choice kept on show; a second Update writes it.
        db::exec(0, "UPDATE Options SET Contents = '32768' WHERE OptionID = ?", {lowBack});
        pick(QColor(0, 255, 0));
        f.lblColour_Click(f.lblLow);
        qv::BoxHook::push(qv::vbOK);
        f.cmdUpdateCol->click();
        QCOMPARE(qv::BoxHook::last().text,
                 QStringLiteral("The range colours were changed at another workstation after you opened it (LOWBACK). "
                                "Nothing was saved; your entries are still on the screen."));
        QCOMPARE(contentsOf(lowBack), QStringLiteral("32768"));
        // The label still holds the green picked here, 65280, and not the 32768 stored elsewhere.
        QCOMPARE(f.storedColour(f.lblLow, false), QStringLiteral("65280"));
        const int boxes = qv::BoxHook::shown().size();
        f.cmdUpdateCol->click();
        QCOMPARE(qv::BoxHook::shown().size(), boxes);
        QCOMPARE(contentsOf(lowBack), QStringLiteral("65280"));
        QCOMPARE(contentsOf(highFore), QStringLiteral("128"));
    }

    // Lists the controls of a screen in tab order, moves one to the top, saves, and lists them
    // again from the stored rows.
    void tabOrderOfTheGeneralEntryScreen()
    {
        qv::UserName = "Ann";
        // A stand-in for the general entry screen, as its area registers it.
        QWidget form;
        // The object name becomes the key under which a control is stored, and the Tag property is
        // the description shown beside it.
        auto edit = [&](const char* name, const char* tag) {
            auto* e = new QLineEdit(&form);
            e->setObjectName(name);
            e->setProperty("Tag", QString(tag));
            return e;
        };
        // The order in which the children are made gives their tab order, counted from 0: sample
        // number 0, the unnamed tick box 1, patient name 2, Save button 3.
        edit("txtSampleID", "Sample number");
        new QCheckBox("not listed", &form);
        edit("txtName", "Patient name");
        auto* save = new QPushButton("Save", &form);
        save->setObjectName("cmdSave");
        bool closed = false;
        // The second function only notes that it was called, so the test can see that the entry
        // screen was told to close.
        qv::RegisterFormControls("frmEditAll", {[&] { return qv::ControlsOf(&form); }, [&] { closed = true; }});

        qv::frmFormOpt f;
        f.resize(1000, 560);
        QCOMPARE(f.windowTitle(), QStringLiteral("Form Tabbing Options for Ann"));
        QCOMPARE(f.grdForm->rows(), 2); // empty until a screen is chosen
        f.optForm[0]->click();
        QCOMPARE(columnTexts(f.grdForm, qv::frmFormOpt::colControl), (QStringList{"txtSampleID", "txtName", "cmdSave"}));
        // The tick box has no object name and is not listed, but it keeps its place in the count,
        // which is why 1 is missing.
        QCOMPARE(columnTexts(f.grdForm, qv::frmFormOpt::colTabIndex), (QStringList{"0", "2", "3"}));
        QCOMPARE(f.grdForm->textMatrix(2, qv::frmFormOpt::colWhatIs), QStringLiteral("Patient name"));

        // The save button to the top.
        f.grdForm->setRow(3);
        f.cmdUp->click();
        // The chosen line moves along with the control, so pressing again carries the same button
        // from row 2 to row 1.
        f.cmdUp->click();
        QCOMPARE(columnTexts(f.grdForm, qv::frmFormOpt::colControl), (QStringList{"cmdSave", "txtSampleID", "txtName"}));
        f.cmdUpdate->click();
        // The key is made of the screen's name and the control's name, stored for this user, and
        // the value is the new position.
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ? AND UserName = ?",
                            {"frmEditAll.cmdSave", "Ann"}).toString(),
                 QStringLiteral("0"));
        // The control at the top is stored a second time under SETFOC, by name and not by
        // position.
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ? AND UserName = ?", {"SETFOC", "Ann"})
                     .toString(),
                 QStringLiteral("cmdSave"));

        // With stored rows only the controls that have one are listed, in stored order.
        db::exec(0, "DELETE FROM Options WHERE Description = ?", {"frmEditAll.txtName"});
        f.optForm[0]->click();
        QCOMPARE(columnTexts(f.grdForm, qv::frmFormOpt::colControl), (QStringList{"cmdSave", "txtSampleID"}));
        QCOMPARE(columnTexts(f.grdForm, qv::frmFormOpt::colVisible), (QStringList{"", ""}));

        f.cmdCancel->click();
        // Checked after the options screen has been left, by which time it has closed the entry
        // screen.
        QVERIFY(closed);
        qv::RegisterFormControls("frmEditAll", {});
    }

    // Covers the colours and tool tips without another workstation: reading a stored colour,
    // saving a new one with the rest, and storing the tool-tip choice.
    void rangeColoursAndToolTips()
    {
        qv::UserName = "Ann";
        tst_optionscreens::option("LOWFORE", "65535", "Ann");
        tst_optionscreens::option("TOOLTIP", "0", "Ann");
        qv::LoadUserOpts();
        qv::frmFormOpt f;
        QVERIFY(f.optTip[0]->isChecked());
        // 65535 is 255 + 255 x 256, full red and full green, which gives yellow.
        QCOMPARE(f.lblLow->palette().color(QPalette::WindowText), QColor(255, 255, 0));

        // Back chosen: the picked colour becomes the label's back colour.
        f.optCol[1]->setChecked(true);
        qv::BoxHook::pushAction([](QDialog& d) {
            auto& dlg = static_cast<QColorDialog&>(d);
            // Blue, stored below as 255 x 65536 = 16711680.
            dlg.setCurrentColor(QColor(0, 0, 255));
            dlg.accept();
        });
        f.lblColour_Click(f.lblLow);
        f.cmdUpdateCol->click();
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ? AND UserName = ?", {"LOWBACK", "Ann"})
                     .toString(),
                 QStringLiteral("16711680"));
        // Only LOWFORE had a row before. Updating the colours stores all six, so the five missing
        // ones are added at this point.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE UserName = ? AND Description IN "
                               "(?, ?, ?, ?, ?, ?)",
                            {"Ann", "LOWFORE", "LOWBACK", "PLASFORE", "PLASBACK", "HIGHFORE", "HIGHBACK"})
                     .toInt(),
                 6);
        QCOMPARE(qv::LOWBACK(), QStringLiteral("16711680"));

        f.optTip[1]->click();
        // The tool-tip choice is stored by the click itself, without an Update button, and it
        // edits the user's row instead of adding another.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Options WHERE Description = ?", {"TOOLTIP"}).toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT Contents FROM Options WHERE Description = ?", {"TOOLTIP"}).toString(),
                 QStringLiteral("1"));
    }
};

// Both classes are declared with Q_OBJECT in this source file, so the generated moc code has to be
// included after them, at the end.
QV_TEST(TestSystemOptionScreens)
QV_TEST(TestUserOptionScreens)
#include "tst_optionscreens.moc"
