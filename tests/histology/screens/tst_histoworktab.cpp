// The case screen's bench work tab and the validation of the reports.
#include "CaseScreenFixture.h"
#include "results/EntryFixture.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "histology/CaseNumbers.h"
#include "histology/screens/frmEditHisto.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <memory>

using namespace entrytest;
using qv::frmEditHisto;

namespace {

// Opens a 2026 case the way a user does: log on, show the screen, pick the tab, type year and
// number. Tab 1 is the bench work, 2 the histology report, 3 the cytology report, and 0 holds the
// demographic comment. Rows the case should show must be in the database before this call.
std::unique_ptr<frmEditHisto> openCase(const QString& number, int tab, const QString& group = QStringLiteral("Users"))
{
    // Comes before the screen is built, so that the screen opens with the rights of this group.
    logOn(group);
    auto f = std::make_unique<frmEditHisto>();
    f->show();
    f->activate();
    f->ssTab1->setCurrentIndex(tab);
    f->txtYear->setText(QStringLiteral("2026"));
    f->txtSampleID->setText(number);
    // setText() moves no focus, so the handler that takes up the typed number is called by hand.
    f->txtSampleID_LostFocus();
    return f;
}

namespace tst_histoworktab {
// The department goes into the stored number. Tests that seed cytology rows must therefore pass
// CaseDept::Cytology.
qint64 stored(int n, qv::CaseDept d = qv::CaseDept::Histology)
{
    return qv::StoredCaseNumber(n, "2026", d);
}

// Fills name, sex and ward, so that a test can blank one of them and see the save refused for that
// entry alone.
void typePatient(frmEditHisto& f)
{
    f.txtName->setText(QStringLiteral("Ann Byrne"));
    f.txtSex->setText(QStringLiteral("Female"));
    f.cmbWard->setEditText(QStringLiteral("Ward A"));
}
} // namespace tst_histoworktab

} // namespace

// These tests drive the case screen through its own boxes, buttons and handlers, then compare the
// tables and the recorded messages. The first ones deal with natures, blocks and pieces, the later
// ones with who may validate, what a validated report still accepts, and what one save may touch.
class TestHistoWorkTab : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and each data row, so queries without a WHERE, such as the one on
        // histovalid, meet only what the test itself stored.
        histotest::setUpCaseScreen(0);
    }

    // Keys that do not change the nature keep the blocks; a new nature drops them.
    void natureBoxAndBlocks()
    {
        auto f = openCase("5", 1, "Managers");
        f->c[0]->setEditText(QStringLiteral("Skin"));
        f->upBlck_up[0]->click();
        f->upBlck_up[0]->click();
        // The grid has one leading column and one for each block: two clicks on the up button give
        // 1 + 2 = 3, and without blocks 1 is left.
        QCOMPARE(f->grdSpec[0]->cols(), 3);
        QVERIFY(f->fraSpec[0]->isVisible());
        // Tab and F5 reach the nature box but leave its text alone, so both blocks must survive.
        QTest::keyClick(f->c[0], Qt::Key_Tab);
        QTest::keyClick(f->c[0], Qt::Key_F5);
        QCOMPARE(f->work().specimens[0].blocks.size(), 2);
        // Replacing Skin with Colon changes the nature itself. The blocks go at once, without a
        // save, and the frame title follows the new text.
        f->c[0]->setEditText(QStringLiteral("Colon"));
        QCOMPARE(f->work().specimens[0].blocks.size(), 0);
        QCOMPARE(f->grdSpec[0]->cols(), 1);
        QCOMPARE(f->fraSpec[0]->title(), QStringLiteral("Specimen A - Colon"));
    }

    void workSavedWithTheReport()
    {
        auto f = openCase("6", 1, "Managers");
        f->c[0]->setEditText(QStringLiteral("Skin"));
        f->upBlck_up[0]->click();
        // Row 1, column 1 is the pieces cell of block 1. The click comes before the typing, which
        // goes into the input box tInput[0] and not into the grid.
        f->grdSpec[0]->clickCell(1, 1);
        QTest::keyClicks(f->tInput[0], "3");
        QTest::mouseClick(f->lblStatus, Qt::LeftButton);
        QCOMPARE(f->lblStatus->text(), QStringLiteral("Cut Up"));
        // One save has to store the pieces, the status and a results row, although no report text
        // was typed.
        f->cmdSaveHHold[1]->click();
        QCOMPARE(db::scalar(0, "SELECT Pieces FROM HistoBlock WHERE SampleID = ?", {tst_histoworktab::stored(6)}).toInt(), 3);
        QCOMPARE(db::scalar(0, "SELECT Status FROM HistoSpecimen WHERE SampleID = ?", {tst_histoworktab::stored(6)}).toString(),
                 QStringLiteral("Cut Up"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM HistoResults WHERE SampleID = ?", {tst_histoworktab::stored(6)}).toInt(), 1);

        // Pieces that are not a whole number refuse the save and keep the rows.
        f->grdSpec[0]->clickCell(1, 1);
        f->tInput[0]->clear();
        // Nothing ends this edit: no Enter is sent, and click() on the button moves no focus. The
        // save itself has to take the text still in the input box, or "2a" would go unnoticed.
        QTest::keyClicks(f->tInput[0], "2a");
        f->cmdSaveHHold[1]->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Specimen A, block 1: pieces must be a whole number."));
        // Still the 3 from the first save, so the refusal came before anything was written.
        QCOMPARE(db::scalar(0, "SELECT Pieces FROM HistoBlock WHERE SampleID = ?", {tst_histoworktab::stored(6)}).toInt(), 3);
    }

    void rights_data()
    {
        QTest::addColumn<QString>("group");
        // The two Users rows expect the same sentence in both directions. A Secretary gets another
        // one for validating, and may un-validate with a password, as secretaryUnvalidates()
        // shows.
        QTest::addColumn<bool>("validated"); // the report starts validated
        QTest::addColumn<QString>("message");
        QTest::newRow("Users may not validate") << "Users" << false << "You are not allowed to change validation status.";
        QTest::newRow("Users may not un-validate") << "Users" << true << "You are not allowed to change validation status.";
        QTest::newRow("Secretarys may not validate") << "Secretarys" << false << "You are not allowed to validate results.";
    }
    void rights()
    {
        QFETCH(QString, group);
        QFETCH(bool, validated);
        QFETCH(QString, message);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, histovalid) VALUES (?, '2026', ?)", {tst_histoworktab::stored(7), validated ? 1 : 0});
        // A report text is stored so that the refusal is about rights and not about an empty
        // report.
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport) VALUES (?, '2026', 'Benign')", {tst_histoworktab::stored(7)});
        auto f = openCase("7", 2, group);
        // The handler is called directly, because click() does nothing on a disabled button and
        // the right must be checked inside the handler as well.
        f->cmdHVal_Click();
        QCOMPARE(qv::BoxHook::texts().value(0), message);
        QCOMPARE(db::scalar(0, "SELECT histovalid FROM Demographics").toInt(), validated ? 1 : 0);
    }

    void secretaryUnvalidates()
    {
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, histovalid) VALUES (?, '2026', 1)", {tst_histoworktab::stored(8)});
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, historeport, ValidDate, UserName) "
                    "VALUES (?, '2026', 'Benign', ?, 'AB')",
                 {tst_histoworktab::stored(8), QDateTime(QDate(2026, 2, 1), QTime(9, 0))});
        auto f = openCase("8", 0, "Secretarys");
        f->setMode(qv::CaseDept::Histology);
        // The report tab is made visible by hand before it is selected, since this case was opened
        // on tab 0.
        f->ssTab1->setTabVisible(2, true);
        f->ssTab1->setCurrentIndex(2);
        QCOMPARE(f->cmdHVal->text(), QStringLiteral("VALID"));
        // The pushed text answers the password question. The first one is refused and leaves
        // histovalid at 1; only the second brings it to 0.
        qv::BoxHook::push(QStringLiteral("wrong"));
        f->cmdHVal_Click();
        QCOMPARE(db::scalar(0, "SELECT histovalid FROM Demographics").toInt(), 1);
        qv::BoxHook::push(QStringLiteral("secret"));
        f->cmdHVal_Click();
        QCOMPARE(db::scalar(0, "SELECT histovalid FROM Demographics").toInt(), 0);
        const db::Row r = db::rows(0, "SELECT * FROM HistoResults").value(0);
        // Un-validating removes the name of the validator but not the date. An empty QString
        // equals a null one, so this passes whether the column holds NULL or an empty text.
        QCOMPARE(r["UserName"].toString(), QString());
        QCOMPARE(r["ValidDate"].toDateTime(), QDateTime(QDate(2026, 2, 1), QTime(9, 0))); // kept
        QVERIFY(!f->t->isReadOnly());
    }

    void emptyReports_data()
    {
        QTest::addColumn<int>("tab");
        // The two tabs word the message with different capitals, and the comparison is exact.
        QTest::addColumn<QString>("message");
        QTest::newRow("histology") << 2 << "No report to validate!";
        QTest::newRow("cytology") << 3 << "No Report to Validate!";
    }
    void emptyReports()
    {
        QFETCH(int, tab);
        QFETCH(QString, message);
        auto f = openCase("9", 0, "Managers");
        // The cytology tab is selected only after lblDisp_Click(), as in lockedTextsTakeNothing().
        if (tab == 3)
            f->lblDisp_Click();
        // Three blanks are then put in as the report. They must count as no report, so a test for
        // an empty string alone would not be enough.
        f->ssTab1->setCurrentIndex(tab);
        (tab == 2 ? f->t : f->txtCyto)->setPlainText(QStringLiteral("   "));
        (tab == 2 ? f->cmdHVal : f->cmdCVal)->click();
        QCOMPARE(qv::BoxHook::texts().value(0), message);
        // The refusal comes before the case is saved: not even a Demographics row exists.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Demographics").toInt(), 0);
    }

    // A validated report takes no date, phrase or comment code.
    void lockedTextsTakeNothing()
    {
        // Gives the code a meaning, so that F2 would turn "ABC" into "Atypical cells" if the lock
        // did not hold. Without this row the unchanged text would prove nothing.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('CI', 'ABC', 'Atypical cells', 1)");
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, cytovalid) VALUES (?, '2026', 1)",
                 {tst_histoworktab::stored(11, qv::CaseDept::Cytology)});
        db::exec(0, "INSERT INTO CytoResults (SampleID, Hyear, cytoreport) VALUES (?, '2026', 'Benign')",
                 {tst_histoworktab::stored(11, qv::CaseDept::Cytology)});
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, 'Cytology', 'ABC')",
                 {tst_histoworktab::stored(11, qv::CaseDept::Cytology)});
        auto f = openCase("11", 0, "Managers");
        f->lblDisp_Click();
        f->ssTab1->setCurrentIndex(3);
        QVERIFY(f->txtCytoComment->isReadOnly());
        // F2 looks at the code before the caret, so the caret must stand after "ABC" for the key
        // to have something to replace.
        f->txtCytoComment->moveCursor(QTextCursor::End);
        // Read-only stops typing in a Qt text box but not changes made by code. The key handlers
        // therefore need their own check, and this and the Alt+D below test it.
        QTest::keyClick(f->txtCytoComment, Qt::Key_F2);
        QCOMPARE(f->txtCytoComment->toPlainText(), QStringLiteral("ABC"));
        QTest::keyClick(f->txtCyto, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(f->txtCyto->toPlainText(), QStringLiteral("Benign"));
        QVERIFY(!f->cmdSaveCyto->isEnabled());
    }

    // F2 puts the comment of the code before the caret in its place; what was
    // typed after the caret stays, and the caret stands after the comment.
    void commentCodeKeepsWhatFollowsTheCaret_data()
    {
        // Holds the object name that findChild() looks for; with a name no box bears it returns
        // null and the test would crash on the next line.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("tab");
        QTest::newRow("histology comment") << "txtHistoComment" << "HI" << 2;
        QTest::newRow("demographic comment") << "txtDemographicComment" << "DE" << 0;
    }
    void commentCodeKeepsWhatFollowsTheCaret()
    {
        QFETCH(QString, box);
        QFETCH(QString, list);
        QFETCH(int, tab);
        // The code goes into the list of this row only, HI or DE, so the box has to look it up in
        // its own list.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES (?, 'xyz', 'See addendum', 1)", {list});
        auto f = openCase("13", tab, "Managers");
        auto* text = f->findChild<QPlainTextEdit*>(box);
        text->setPlainText(QStringLiteral("Foo xyz tail"));
        QTextCursor cur = text->textCursor();
        // "Foo " is 4 characters and "xyz" 3, so 7 puts the caret right behind the code and in
        // front of " tail".
        cur.setPosition(7);
        // textCursor() hands out a copy; the caret in the box moves only when the copy is set
        // back.
        text->setTextCursor(cur);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_F2);
        QCOMPARE(text->toPlainText(), QStringLiteral("Foo See addendum tail"));
        // The comment starts at 4 and is 12 characters long, so the caret ends at 4 + 12 = 16,
        // still before " tail".
        QCOMPARE(text->textCursor().position(), 16);
    }

    void phraseTypedInTheReport()
    {
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, InUse) VALUES ('PH', 'ma', 'malignant', 1)");
        auto f = openCase("12", 2, "Managers");
        f->t->setFocus();
        // The blank after "ma" triggers the replacement and is used up by it: the result has no
        // trailing blank. The change must also count as an edit and enable Save.
        QTest::keyClicks(f->t, "ma ");
        QCOMPARE(f->t->toPlainText(), QStringLiteral("malignant"));
        QVERIFY(f->cmdSaveHisto[0]->isEnabled());
    }

    // A report saved writes the report alone: the bench work nobody touched
    // stays as stored, although the nature boxes show the report's natures
    // (longer than the specimen's). Another workstation's later save of the
    // same case is then not refused for the work.
    void aReportSaveLeavesTheWorkAlone_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("opened on the report tab") << 2;
        QTest::newRow("opened on the work tab") << 1;
    }
    void aReportSaveLeavesTheWorkAlone()
    {
        QFETCH(int, tab);
        const qint64 n = tst_histoworktab::stored(1);
        db::exec(0, "INSERT INTO Demographics (SampleID, HYear, histovalid) VALUES (?, '2026', 0)", {n});
        // The report's nature differs from the specimen's 'Skin'. A save that copied the nature
        // box into the work would show up in Type.
        db::exec(0, "INSERT INTO HistoResults (SampleID, Hyear, NatureOfSpecimen) VALUES (?, '2026', 'Skin lesion, left forearm')",
                 {n});
        // Says 2 blocks while HistoBlock holds none, so a save that wrote the work would be likely
        // to add rows there.
        db::exec(0, "INSERT INTO HistoSpecimen (SampleID, HYear, Specimen, Type, Blocks) VALUES (?, '2026', 0, 'Skin', 2)", {n});
        auto f = openCase("1", tab, "Managers");
        // Opened before the first screen saves, so it holds the case as it was, like a second
        // workstation.
        auto second = openCase("1", 2, "Managers");
        f->ssTab1->setCurrentIndex(2);
        f->t->setPlainText(QStringLiteral("S report"));
        f->cmdSaveHisto[0]->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, "SELECT historeport FROM HistoResults WHERE SampleID = ?", {n}).toString(),
                 QStringLiteral("S report"));
        const db::Row sp = db::rows(0, "SELECT * FROM HistoSpecimen WHERE SampleID = ?", {n}).value(0);
        QCOMPARE(sp["Type"].toString(), QStringLiteral("Skin"));
        // NULL is asked for, not just an empty text: writing the row back with empty boxes would
        // already count as touching the work.
        QVERIFY(sp["Remark"].isNull());
        QVERIFY(sp["Status"].isNull());
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM HistoBlock WHERE SampleID = ?", {n}).toInt(), 0);

        // The second screen changes a field the first one left alone. Its save must go through
        // without a message, though the first has stored its report in between.
        second->chkNCRI[0]->setChecked(true);
        second->cmdSaveHisto[0]->click();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(db::scalar(0, "SELECT ncri FROM HistoResults WHERE SampleID = ?", {n}).toInt(), 1);
    }

    // Validation saves the case first; the marks go on only when that worked.
    void validationSavesTheCaseFirst()
    {
        auto f = openCase("10", 2, "Managers");
        tst_histoworktab::typePatient(*f);
        // The ward is taken out again, which leaves one missing entry to refuse the save.
        f->cmbWard->setEditText(QString());
        f->t->setPlainText(QStringLiteral("Benign naevus"));
        f->cmdHVal->click();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Must have Ward entry."));
        // The failed save stops the validation as well: no results row and so no validator or
        // date.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM HistoResults").toInt(), 0);

        f->cmbWard->setEditText(QStringLiteral("Ward A"));
        // The same screen tries again with the report text still in the box. This time the save
        // works and the validation follows: the flag in Demographics, the name and date in
        // HistoResults, and the text locked.
        f->cmdHVal->click();
        QCOMPARE(db::scalar(0, "SELECT histovalid FROM Demographics WHERE SampleID = ? AND HYear = '2026'", {tst_histoworktab::stored(10)})
                     .toInt(),
                 1);
        const db::Row r = db::rows(0, "SELECT * FROM HistoResults").value(0);
        QCOMPARE(r["historeport"].toString(), QStringLiteral("Benign naevus"));
        QCOMPARE(r["UserName"].toString(), QStringLiteral("TE"));
        QVERIFY(!r["ValidDate"].isNull());
        QCOMPARE(f->cmdHVal->text(), QStringLiteral("VALID"));
        QVERIFY(f->t->isReadOnly());
    }
};

QV_TEST(TestHistoWorkTab)
#include "tst_histoworktab.moc"
