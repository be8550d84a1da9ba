// The referral screens offscreen: ordering referred tests for a sample, the
// result batch, the outstanding list and the returned reports.
#include "OrderFixture.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "orders/screens/ReferralScreens.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>

using namespace ordertest;
using namespace qv;

namespace {

namespace tst_referralscreens {
// The comment and sample type given here come back on the order screen: the comment in lblComment
// once the test is picked, the sample type in column 1 of the grid.
void definition(const QString& code, const QString& name, const QString& sendTo, const QString& department = "General",
                const QString& comment = {}, const QString& sampleType = "Serum")
{
    addExternal(code, name, sendTo, department, {{"Comment", comment}, {"SampleType", sampleType}});
}
} // namespace tst_referralscreens

// The sample and department are set before Form_Load so that loading can use them. The caller owns
// the screen; assigning a second openOrder to the same pointer builds the new screen first and
// then destroys the old one.
std::unique_ptr<frmAddToTests> openOrder(const QString& sample = "500", const QString& department = "General")
{
    auto f = std::make_unique<frmAddToTests>();
    f->SampleID = sample;
    f->SampleDate = "02/05/2024";
    f->SampleTime = "10:20";
    f->Department = department;
    f->Form_Load();
    f->show();
    f->activate();
    return f;
}

// Looks two levels deep only and compares the texts exactly. The null result is used too: tests
// check with it that a name is not offered.
QTreeWidgetItem* node(QTreeWidget* t, const QString& parent, const QString& child)
{
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0) == parent)
            for (int c = 0; c < t->topLevelItem(i)->childCount(); ++c)
                if (t->topLevelItem(i)->child(c)->text(0) == child)
                    return t->topLevelItem(i)->child(c);
    return nullptr;
}

// Emitting itemClicked by hand runs the screen's handler without a mouse position. QVERIFY2
// returns from this helper alone, so after a name is not found the calling test carries on,
// already marked as failed.
void pick(frmAddToTests& f, const QString& parent, const QString& name)
{
    QTreeWidgetItem* n = node(f.tv, parent, name);
    QVERIFY2(n, qPrintable(name));
    emit f.tv->itemClicked(n, 0);
}

// Row 0 is the heading and is skipped. A grid that holds just its blank row therefore gives a list
// of one empty string, not an empty list.
QStringList gridNames(FlexGrid* g, int col = 0)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

} // namespace

// Each test seeds the tables, works a real screen through its widgets, then reads back the grid
// and the tables. An answer to a message box has to be queued with BoxHook::push before the action
// that raises the box; BoxHook::last gives the text afterwards.
class TestReferralScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        UserCode = "MW";
    }

    // The tree, panels and saved orders; a name is on the grid once; the
    // comments are shown; a name under "Other" does not end the tree.
    void orderingTests()
    {
        tst_referralscreens::definition("TTG", "Tissue Transglutaminase", "Farley Lab", "General", "Needs 2 ml");
        tst_referralscreens::definition("G1", "(1-3)-Beta-D-Glucan", "Farley Lab");
        tst_referralscreens::definition("ZN", "Zinc", "Farley Lab");
        tst_referralscreens::definition("CU", "Copper", "Farley Lab");
        tst_referralscreens::definition("QF", "Quantiferon", "Micro Lab", "Micro");
        db::insert(qvtest::conn(), "ExtPanels", {{"PanelName", "Trace"}, {"TestName", "Zinc"}, {"Department", "General"}});
        db::insert(qvtest::conn(), "ExtPanels", {{"PanelName", "Trace"}, {"TestName", "Copper"}, {"Department", "General"}});
        db::insert(qvtest::conn(), "ExtPanels", {{"PanelName", "TB"}, {"TestName", "Quantiferon"}, {"Department", "Micro"}});
        auto f = openOrder();
        QCOMPARE(f->windowTitle(), QString("Add to External Tests Requested"));
        QCOMPARE(f->lblSampleID->text(), QString("500"));
        QCOMPARE(f->cmbDepartment->currentText(), QString("All Departments"));
        QCOMPARE(f->cmbDepartment->count(), 2); // no microbiology department
        // A name that starts with a bracket has no letter to be filed under, so it goes to
        // "Other", while Zinc is still found under its own letter.
        QVERIFY(node(f->tv, "Other", "(1-3)-Beta-D-Glucan"));
        QVERIFY(node(f->tv, "Z", "Zinc"));
        // Two panels are stored, but TB belongs to Micro, so only Trace is listed.
        QCOMPARE(f->lpanels->count(), 1);
        QVERIFY(!f->cmdSave->isEnabled());

        pick(*f, "T", "Tissue Transglutaminase");
        // The second pick of the same test must add neither a grid row nor a second comment line.
        pick(*f, "T", "Tissue Transglutaminase");
        QCOMPARE(gridNames(f->g), QStringList{"Tissue Transglutaminase"});
        QCOMPARE(f->g->textMatrix(1, 1), QString("Serum"));
        QCOMPARE(f->lblComment->text(), QString("Tissue Transglutaminase : Needs 2 ml\n"));
        QVERIFY(f->cmdSave->isEnabled());
        pick(*f, "Z", "Zinc");
        f->lpanels->setCurrentRow(0);
        // The panel holds Zinc and Copper. Zinc is already on the grid, so only Copper is added
        // and the grid ends with three names, which is also the number of rows saved below.
        emit f->lpanels->itemClicked(f->lpanels->item(0));
        QCOMPARE(gridNames(f->g), (QStringList{"Tissue Transglutaminase", "Zinc", "Copper"}));

        // Closing with unsaved picks asks; then Save stores every row.
        BoxHook::push(vbNo);
        // Answering No makes unload return false and leaves the screen open with its picks, which
        // is why Save can still be clicked next.
        QVERIFY(!f->unload());
        QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        f->cmdSave->click();
        QVERIFY(!f->cmdSave->isEnabled());
        QCOMPARE(count("SELECT COUNT(*) FROM ExtResults WHERE SampleID = 500"), 3);
    }

    // A saved test taken off the grid keeps its rows; a saved order saved
    // again once its laboratory is linked gets a request without a specimen source.
    void savedOrders()
    {
        tst_referralscreens::definition("ZN", "Zinc", "Farley Lab");
        tst_referralscreens::definition("CU", "Copper", "Farley Lab");
        tst_referralscreens::definition("SE", "Selenium", "Farley Lab");
        auto f = openOrder();
        pick(*f, "Z", "Zinc");
        pick(*f, "C", "Copper");
        f->cmdSave->click();
        // No answer is queued here, because once the order is saved there is nothing left to ask
        // about.
        f->unload();

        // The laboratory is linked only after the first save, so that save made no requests. The
        // text differs in case from the tests' "Farley Lab", yet requests are expected below, so
        // the match has to ignore case.
        db::insert(qvtest::conn(), "Lists", {{"ListType", "QlnEnableLabs"}, {"Code", "FL"}, {"Text", "FARLEY LAB"}});
        f = openOrder();
        QCOMPARE(gridNames(f->g), (QStringList{"Zinc", "Copper"}));
        // The sample type is not brought back with a saved order: column 1 is blank for reloaded
        // rows, and that blank is what later gives Copper a request without a specimen source.
        QCOMPARE(gridNames(f->g, 1), (QStringList{"", ""}));
        BoxHook::push(vbYes);
        f->g->clickCell(1, 0);
        QCOMPARE(BoxHook::last().text, QString("Remove Zinc from tests requested?"));
        QCOMPARE(gridNames(f->g), QStringList{"Copper"});
        // Taking a saved test off the grid is not an unsaved change, so Save stays disabled until
        // Selenium is picked.
        QVERIFY(!f->cmdSave->isEnabled());
        pick(*f, "S", "Selenium");
        f->cmdSave->click();
        // Zinc and Copper come from the first save and Selenium from the second. Three rows show
        // that removing Zinc deleted nothing and that saving Copper again added no duplicate.
        QCOMPARE(count("SELECT COUNT(*) FROM ExtResults WHERE SampleID = 500"), 3);
        QStringList requests;
        for (const db::Row& r : db::rows(0, "SELECT TestName, SpecimenSource FROM QuillonRequests ORDER BY TestName"))
            requests << r["TestName"].toString() + "/" + r["SpecimenSource"].toString();
        // Zinc was off the grid at the second save and gets no request. Copper was reloaded
        // without a sample type, so nothing follows its slash; Selenium was picked afresh and
        // carries Serum.
        QCOMPARE(requests, (QStringList{"Copper/", "Selenium/Serum"}));

        // Removing the only row leaves an empty one.
        BoxHook::push(vbYes);
        // Row 1 is Copper. Once it is gone Selenium moves up into row 1, so the same cell is
        // clicked twice, with one answer queued for each click.
        f->g->clickCell(1, 0);
        BoxHook::push(vbYes);
        f->g->clickCell(1, 0);
        // Two rows are the heading and one blank row; the grid does not shrink to its heading
        // alone.
        QCOMPARE(f->g->rows(), 2);
        QVERIFY(f->g->textMatrix(1, 0).isEmpty());
    }

    // Tests picked and not ordered are asked about on every road that would
    // drop them; a pick removed again, or ordered, is nothing to ask about.
    void picksNotOrderedAreAskedAbout_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("removeThePick");
        QTest::addColumn<long>("answer"); // 0: no question
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("another department, No: stays with the pick")
            << "department" << false << long(vbNo) << QStringList{"Zinc", "Copper"};
        QTest::newRow("another department, Yes: the pick given up")
            << "department" << false << long(vbYes) << QStringList{"Zinc"};
        QTest::newRow("another department after the pick was removed: no question")
            << "department" << true << 0L << QStringList{"Zinc"};
        QTest::newRow("Cancel, No: stays") << "Cancel" << false << long(vbNo) << QStringList{"Zinc", "Copper"};
        // The expected names are left empty where the screen closes, because the grid is compared
        // only after a department change or an answer of No.
        QTest::newRow("Cancel after the pick was removed: no question") << "Cancel" << true << 0L << QStringList();
        QTest::newRow("close box after the pick was removed: no question") << "close" << true << 0L << QStringList();
    }
    void picksNotOrderedAreAskedAbout()
    {
        QFETCH(QString, road);
        QFETCH(bool, removeThePick);
        QFETCH(long, answer);
        QFETCH(QStringList, shown);
        // Both tests are in a department called Trace so that the department list has an entry to
        // change to.
        tst_referralscreens::definition("ZN", "Zinc", "Farley Lab", "Trace");
        tst_referralscreens::definition("CU", "Copper", "Farley Lab", "Trace");
        auto f = openOrder();
        pick(*f, "Z", "Zinc");
        // Zinc is saved first, so each case has one ordered test that must survive and one pick,
        // Copper, that is at stake.
        f->cmdSave->click();
        pick(*f, "C", "Copper");
        if (removeThePick) {
            BoxHook::push(vbYes);
            // Copper is in row 2, below the saved Zinc. This click raises its own question, which
            // is why the boxes are counted only after it.
            f->g->clickCell(2, 0);
        }
        const qsizetype before = BoxHook::shown().size();
        if (answer)
            BoxHook::push(answer);
        if (road == "department") {
            f->cmbDepartment->setCurrentIndex(f->cmbDepartment->findText("Trace"));
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user, so the signal is sent by hand to reach the screen's handler.
            emit f->cmbDepartment->activated(f->cmbDepartment->currentIndex());
            // On No both the property and the combo box must go back to "All Departments". On Yes,
            // or when there was no question, both move to Trace.
            QCOMPARE(f->Department, QString(answer == vbNo ? "All Departments" : "Trace"));
            QCOMPARE(f->cmbDepartment->currentText(), f->Department);
            QCOMPARE(gridNames(f->g), shown);
        } else if (road == "Cancel") {
            f->cmdCancel->click();
        } else {
            f->close();
        }
        QCOMPARE(BoxHook::shown().size() - before, answer ? 1 : 0);
        if (answer)
            QCOMPARE(BoxHook::last().text, QString("Cancel without Saving?"));
        if (road != "department") {
            // An answer of 0 means no question was raised and the screen closed at once, as it
            // does after Yes; only No keeps it open.
            QCOMPARE(f->isUnloaded(), answer != vbNo);
            if (answer == vbNo)
                QCOMPARE(gridNames(f->g), shown);
        }
        // The one row is the saved Zinc. Copper must not reach the table on any of the roads,
        // whatever the answer.
        QCOMPARE(count("SELECT COUNT(*) FROM ExtResults WHERE SampleID = 500"), 1);
        // A screen still open may hold the unsaved Copper, so a Yes is queued before it is
        // unloaded.
        if (!f->isUnloaded()) {
            BoxHook::push(vbYes);
            f->unload();
        }
    }

    // The microbiology caller shows the number less the offset and only
    // microbiology departments.
    void microbiologyCaller()
    {
        // With this offset sample 10000123 is shown as 10000123 - 10000000 = 123. The offset
        // outlives the screen, so it is put back to 0 at the end for the tests that follow.
        MICROOFFSET.setAll(10000000.0);
        tst_referralscreens::definition("QF", "Quantiferon", "Micro Lab", "Micro Referrals");
        tst_referralscreens::definition("ZN", "Zinc", "Farley Lab");
        auto f = openOrder("10000123", "Micro");
        QCOMPARE(f->lblSampleID->text(), QString("123"));
        QCOMPARE(f->cmbDepartment->count(), 1);
        // The screen was opened with "Micro", but loading replaces that with the full name of the
        // department found. There is no "All Departments" entry here, hence the count of one.
        QCOMPARE(f->Department, QString("Micro Referrals"));
        QVERIFY(node(f->tv, "Q", "Quantiferon"));
        QVERIFY(!node(f->tv, "Z", "Zinc"));
        MICROOFFSET.setAll(0.0);
    }

    // Fifty at a time; Insert Result on a block in either direction; Refresh
    // after storing brings the next.
    void resultBatch()
    {
        // Samples 2001 to 2051, one more than a batch holds, so the last has to wait for Refresh.
        for (int i = 1; i <= 51; ++i) {
            db::insert(qvtest::conn(), "Demographics", {{"SampleID", 2000 + i}, {"PatName", QString("Patient %1").arg(i)}});
            db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 2000 + i}, {"Analyte", "Zinc"}, {"SendTo", "Farley Lab"}});
        }
        frmExternalBatch f;
        f.Form_Load();
        f.show();
        // The heading and fifty results.
        QCOMPARE(f.g->rows(), 51);
        QCOMPARE(f.txtResult->text(), QString("Received"));
        QVERIFY(f.cmdSave->isHidden());
        f.g->setRow(3);
        // The block runs upwards, from row 3 to row 1. All three rows must be filled and row 4
        // left blank.
        f.g->setRowSel(1);
        f.cmdInsert->click();
        QCOMPARE(gridNames(f.g, 4).mid(0, 4), (QStringList{"Received", "Received", "Received", ""}));
        f.txtResult->setText("Sent on");
        f.g->setRow(4);
        // Rows 4 to 50 are 47 rows, the number of "Sent on" results counted after the save; rows 1
        // to 3 keep "Received".
        f.g->setRowSel(50);
        f.cmdInsert->click();
        QVERIFY(!f.cmdSave->isHidden());
        // Cancel asks about the results put in; Cancel to that stays.
        BoxHook::push(vbCancel);
        f.cmdCancel->click();
        QCOMPARE(BoxHook::last().text, QString("Save the results put in?"));
        QVERIFY(f.isVisible());
        f.cmdSave->click();
        QVERIFY(f.cmdSave->isHidden());
        QCOMPARE(f.g->rows(), 51); // stays listed until Refresh
        QCOMPARE(count("SELECT COUNT(*) FROM ExtResults WHERE Result = 'Sent on'"), 47);
        f.cmdRefresh->click();
        // The first fifty now have a result and drop out of the batch, which leaves sample 2051
        // alone.
        QCOMPARE(gridNames(f.g), QStringList{"2051"});
    }

    // The batch stays listed after a save: a second save writes only what was
    // put in since, over the screen's own result, never over another
    // workstation's.
    void secondBatchSave_data()
    {
        QTest::addColumn<int>("row");         // the row given "Sent on" after the first save
        QTest::addColumn<QString>("elsewhere"); // done between the two saves
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("another row is saved alone") << 3 << "" << QStringList{"Received", "Received", "Sent on"};
        QTest::newRow("a row saved here takes its new result") << 1 << "" << QStringList{"Sent on", "Received", ""};
        // Row 1 is sample 5001, saved here as "Received" and then set to 12 from outside. The
        // second save finds a value it did not write itself and must leave the 12 in place.
        QTest::newRow("a row changed elsewhere since is refused")
            << 1 << "UPDATE ExtResults SET Result = '12' WHERE SampleID = 5001" << QStringList{"12", "Received", ""};
    }
    void secondBatchSave()
    {
        QFETCH(int, row);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, stored);
        for (int i = 1; i <= 3; ++i) {
            db::insert(qvtest::conn(), "Demographics", {{"SampleID", 5000 + i}, {"PatName", QString("Patient %1").arg(i)}});
            db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 5000 + i}, {"Analyte", "Zinc"}, {"SendTo", "Farley Lab"}});
        }
        frmExternalBatch f;
        f.Form_Load();
        f.show();
        f.g->setRow(1);
        // Rows 1 and 2 take the default text "Received" and row 3 stays blank, so the first save
        // stores two results out of three.
        f.g->setRowSel(2);
        f.cmdInsert->click();
        f.cmdSave->click();
        QVERIFY(f.cmdSave->isHidden());
        // A direct update stands for the other workstation. It has to come after the first save
        // and before the second for the screen's picture of the row to be out of date.
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        const QStringList before = BoxHook::texts();
        f.txtResult->setText("Sent on");
        f.g->setRow(row);
        f.g->setRowSel(row);
        f.cmdInsert->click();
        f.cmdSave->click();
        // The refusal shows exactly one message; a save that goes through shows none.
        QCOMPARE(BoxHook::texts().size() - before.size(), elsewhere.isEmpty() ? 0 : 1);
        QStringList now;
        // Ordering by SampleID puts the stored results in the same order as the grid rows 1 to 3.
        // A sample without a result reads as an empty string.
        for (const db::Row& r : db::rows(0, "SELECT Result FROM ExtResults ORDER BY SampleID"))
            now << r["Result"].toString();
        QCOMPARE(now, stored);
    }

    // A save refused because another workstation stored a result meanwhile
    // lists the batch again with the results put in still on their lines,
    // whatever the test's name holds; a second save stores them.
    void resultsPutInOutliveARefusal_data()
    {
        QTest::addColumn<QString>("analyte");
        QTest::newRow("a plain test name") << "Vitamin D";
        QTest::newRow("a test name stored with a tab") << "Vit\tD";
        QTest::newRow("a test name stored with a line end") << "Vit\nD";
    }
    void resultsPutInOutliveARefusal()
    {
        QFETCH(QString, analyte);
        for (int i = 1; i <= 2; ++i) {
            db::insert(qvtest::conn(), "Demographics", {{"SampleID", 5100 + i}, {"PatName", QString("Patient %1").arg(i)}});
            // Sample 5101 carries the test name under trial and 5102 is plain Zinc, the one that
            // will be changed from outside.
            db::insert(qvtest::conn(), "ExtResults",
                       {{"SampleID", 5100 + i}, {"Analyte", i == 1 ? analyte : QString("Zinc")}, {"SendTo", "Farley Lab"}});
        }
        frmExternalBatch f;
        f.Form_Load();
        f.show();
        f.g->setRow(1);
        f.g->setRowSel(2);
        f.cmdInsert->click();
        // Sample 5102 gets a result after the batch was listed, so the save that follows meets a
        // conflict on row 2 while row 1 is untouched.
        db::exec(0, "UPDATE ExtResults SET Result = '12' WHERE SampleID = 5102");
        f.cmdSave->click();
        QCOMPARE(BoxHook::texts().size(), 1);
        QCOMPARE(f.g->textMatrix(1, 0), QString("5101"));
        QCOMPARE(f.g->textMatrix(1, 3), analyte);
        // The list has been read again, yet row 1 still shows the result put in. A tab or line end
        // inside the test name must not keep the result from finding its line.
        QCOMPARE(f.g->textMatrix(1, 4), QString("Received"));
        f.cmdSave->click();
        // The count stays at one because the second save raises no message: it stores 5101, and
        // 5102 keeps the 12 from the other workstation.
        QCOMPARE(BoxHook::texts().size(), 1);
        QCOMPARE(db::scalar(0, "SELECT Result FROM ExtResults WHERE SampleID = 5101").toString(), QString("Received"));
        QCOMPARE(db::scalar(0, "SELECT Result FROM ExtResults WHERE SampleID = 5102").toString(), QString("12"));
    }

    void outstandingList()
    {
        db::insert(qvtest::conn(), "Demographics", {{"SampleID", 3001}, {"PatName", "Mary Walsh"}});
        const QDate today = QDate::currentDate();
        // The sample was sent in the last minute of the day, so the range for today has to reach
        // right to midnight to list it. A result of "Received" still counts as outstanding.
        db::insert(qvtest::conn(), "ExtResults", {{"SampleID", 3001}, {"Analyte", "Zinc"}, {"Result", "Received"},
                                                 {"SentDate", QDateTime(today, QTime(23, 59, 30))}});
        frmExtOut f;
        f.Form_Load();
        f.show();
        // The screen opens with yesterday as its first day; the Today button moves that on to the
        // current date.
        QCOMPARE(f.dtFrom->date(), today.addDays(-1));
        f.obetween[6]->click(); // Today
        QCOMPARE(f.dtFrom->date(), today);
        QCOMPARE(gridNames(f.grdExt), QStringList{"3001"});
        QCOMPARE(f.grdExt->textMatrix(1, 1), QString("Mary Walsh"));
        QCOMPARE(f.grdExt->textMatrix(1, 3), QString("Zinc"));
        // Only the date is shown, although the time is stored with it.
        QCOMPARE(f.grdExt->textMatrix(1, 4), Format(today, "dd/mmm/yyyy"));
    }

    void returnedReport()
    {
        db::insert(qvtest::conn(), "Demographics", {{"SampleID", 4001}, {"PatName", "Mary Walsh"}, {"Sex", "female"},
                                                   {"DoB", QDate(1950, 3, 14)}});
        db::insert(qvtest::conn(), "QuillonResults", {{"SampleID", 4001}, {"Request", "Coeliac screen"},
                                                     {"Result", "TTG negative"},
                                                     {"MessageTime", QDateTime(QDate(2024, 5, 9), QTime(8, 30))}});
        db::insert(qvtest::conn(), "EResults", {{"SampleID", 4001}, {"Analyte", "Zinc"}, {"Result", "12"}, {"Units", "umol/L"}});
        // A result of one space counts as no result and is shown as "Not yet Available."
        db::insert(qvtest::conn(), "EResults", {{"SampleID", 4001}, {"Analyte", "Copper"}, {"Result", " "}});
        frmViewQuillon f;
        // The leading zeros are dropped, so "004001" finds the rows stored under 4001.
        f.setSampleID("004001");
        QCOMPARE(f.SampleID(), QString("4001"));
        f.show();
        f.activate();
        f.activate(); // a second activation appends nothing
        QCOMPARE(f.lblSampleID->text(), QString("4001"));
        QCOMPARE(f.lblSex->text(), QString("Female"));
        QCOMPARE(f.lblDoB->text(), QString("14/03/1950"));
        QCOMPARE(f.lblMessageTime->text(), QString("09/05/2024 08:30:00"));
        // The request comes first and then the single results by test name: Copper stands before
        // Zinc although Zinc was stored first.
        QCOMPARE(f.rtbResult->toPlainText(), QString("Request: Coeliac screen\nTTG negative\nCopper: Not yet Available.\n"
                                                      "Zinc: 12 umol/L"));
        // Blocks are numbered from 0, so block 1 is the line "TTG negative", which must be
        // indented and bold.
        const QTextBlock result = f.rtbResult->document()->findBlockByNumber(1);
        QVERIFY(result.blockFormat().leftMargin() > 0);
        QVERIFY(result.begin().fragment().charFormat().fontWeight() == QFont::Bold);
        const QTextBlock request = f.rtbResult->document()->findBlockByNumber(0);
        // Only the first run of text in the request line is checked for blue.
        QCOMPARE(request.begin().fragment().charFormat().foreground().color(), QColor(Qt::blue));
    }
};

QV_TEST(TestReferralScreens)
#include "tst_referralscreens.moc"
