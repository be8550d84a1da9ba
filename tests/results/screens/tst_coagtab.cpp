// The coagulation and referred-tests tabs of the entry screen, offscreen:
// manual results, the bad-sample code, deletions, the password on valid rows,
// Print All's checks; referred results typed and stored, deletion and the
// referral viewer's arguments.
#include "EntryFixture.h"
#include "ResultFixtures.h"
#include "frame/core/ProgramStarter.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "results/screens/EditAllCoag.h"
#include "results/screens/EditAllExt.h"
#include "results/screens/EditAllHaem.h"
#include "results/screens/EntrySideScreens.h"
#include "frame/core/Clock.h"
#include "results/screens/frmEditAll.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace entrytest;
using qv::frmEditAll;

namespace {

namespace tst_coagtab {
// The order of calls matters. The form is shown and activated before a number is typed, and
// txtSampleID_LostFocus is called by hand because setText moves no focus and the sample is loaded
// from that handler. The tab is chosen last, so the test starts on it with the sample already in
// place. The caller owns the form, and the tab references the tests take from it last no longer
// than it does.
std::unique_ptr<frmEditAll> openOn(qint64 sample, int tab)
{
    auto f = std::make_unique<frmEditAll>();
    f->show();
    f->activate();
    f->txtSampleID->setText(QString::number(sample));
    f->txtSampleID_LostFocus();
    f->ssTabAll->setCurrentIndex(tab);
    return f;
}
} // namespace tst_coagtab

// Casting to a reference makes a wrong tab index throw std::bad_cast instead of handing back a
// null pointer. The tab is reached through the form, so the reference must not be used after the
// unique_ptr from openOn is gone.
qv::EditAllCoag& coagTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllCoag&>(*f.departmentTab(qv::TabCoagulation));
}

qv::EditAllHaem& haemTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllHaem&>(*f.departmentTab(qv::TabHaematology));
}

qv::EditAllExt& extTab(frmEditAll& f)
{
    return dynamic_cast<qv::EditAllExt&>(*f.departmentTab(qv::TabExternals));
}

namespace tst_coagtab {
void coagTest(const QString& code, const QString& name, const QString& units = QStringLiteral("secs"))
{
    db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
               {{"Code", code}, {"TestName", name}, {"Units", units}, {"DP", 1}, {"InUse", 1}, {"AgeFromDays", 0},
                {"AgeToDays", 43830}, {"MaleLow", 10}, {"MaleHigh", 14}, {"FemaleLow", 10}, {"FemaleHigh", 14},
                {"PlausibleLow", 0}, {"PlausibleHigh", 100}, {"PrintPriority", code.toInt()}});
}

// Writes the row straight to the table, past the tab's own checks, so a test can begin from any
// stored state. Rows are unprinted and not valid unless told otherwise, and the fixed run date
// keeps them alike between runs. Calling it twice with one code and two units makes two rows of
// the same test, which deletingARowTakesEveryUnit relies on.
void coagResult(qint64 sample, const QString& code, const QString& result, const QString& units, int valid = 0)
{
    db::insert(qvtest::conn(), QStringLiteral("CoagResults"),
               {{"SampleID", sample}, {"Code", code}, {"Result", result}, {"Units", units}, {"Valid", valid},
                {"Printed", 0}, {"RunDate", QDate(2024, 3, 5)}, {"RunTime", QDateTime(QDate(2024, 3, 5), QTime(9, 0))}});
}

// The search begins below the heading rows, so a heading with the same text is not taken for a
// test. It returns the first match, or -1 when the test is not shown. Tests look the row up again
// after a save or a reload, because the grid may have been filled anew and a kept number could
// point at another line.
int rowOf(qv::FlexGrid* g, const QString& test)
{
    for (int r = g->fixedRows(); r < g->rows(); ++r)
        if (g->textMatrix(r, 0) == test)
            return r;
    return -1;
}
} // namespace tst_coagtab

// Gives what is stored as strings such as "2|12.5|secs", ordered by code and units so that whole
// lists can be compared. Valid, Printed and UserName are left out, so a change of validation alone
// leaves the list equal and has to be checked by a separate count.
QStringList results(qint64 sample)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, Result, Units FROM CoagResults WHERE SampleID = ? "
                                                       "ORDER BY Code, Units"),
                                     {sample}))
        out.append(r["Code"].toString() + QLatin1Char('|') + r["Result"].toString() + QLatin1Char('|')
                   + r["Units"].toString());
    return out;
}

} // namespace

// QTest runs init before and cleanup after every test function, and again for each of its data
// rows. The tests can therefore reuse sample numbers such as 450 or 460 for quite different
// patients.
class TestCoagTab : public QObject {
    Q_OBJECT
private slots:
    // Puts back the common starting state: the two department settings turned on and three
    // coagulation definitions. It runs before any test body builds its form, so the form finds
    // them in place when it is created.
    void init()
    {
        reset();
        addSources();
        qv::DEPTCOAG.setAll(true);
        qv::DEPTEXT.setAll(true);
        tst_coagtab::coagTest(QStringLiteral("2"), QStringLiteral("PT"));
        tst_coagtab::coagTest(QStringLiteral("3"), QStringLiteral("APTT"));
        // BAD is an ordinary definition as far as this set-up goes. It is
        // badSampleCodeIsValidAndPrinted that names 99 as the bad-sample code, through COAGBAD.
        tst_coagtab::coagTest(QStringLiteral("99"), QStringLiteral("BAD"));
    }

    // Clears the box hook so that unused answers and recorded texts do not reach the next test.
    // The count then fails any test during which an error was logged, even when its own checks
    // passed, so a database error the screen only logs is still noticed.
    void cleanup()
    {
        qv::BoxHook::reset();
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")), 0);
    }

    // The duplicate check goes by test and not by test and unit: PT is stored as a ratio and
    // offered in secs, and it is still refused. The second half shows that the check also looks at
    // the stored rows and not at the grid alone.
    void addingAShownTestStoresNothing()
    {
        addSample(300, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(300, QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("ratio"));
        auto f = tst_coagtab::openOn(300, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // rowOf gives -1 for a missing test, so a row above 0 proves that PT is on show before the
        // duplicate is tried.
        QVERIFY(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")) > 0);
        t.cParameter->setEditText(QStringLiteral("PT"));
        t.tResult->setText(QStringLiteral("13"));
        t.cCunits->setEditText(QStringLiteral("secs"));
        // Answers are queued before the click, since the box comes up inside the handler and takes
        // its answer at once. Where several boxes are expected, the pushes stand in the order in
        // which the boxes appear.
        qv::BoxHook::push(qv::vbOK);
        t.bAddCoag_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Result already exists!")});
        QCOMPARE(results(300), QStringList{QStringLiteral("2|12|ratio")});
        // A test another workstation stored after the tab was shown: no second row.
        tst_coagtab::coagResult(300, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        // Without this reset the first refusal would still be among the recorded texts, and the
        // comparison with a single sentence below would fail.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        t.cParameter->setEditText(QStringLiteral("APTT"));
        t.tResult->setText(QStringLiteral("31"));
        t.cCunits->setEditText(QStringLiteral("secs"));
        t.bAddCoag_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Result already exists!")});
        // APTT keeps the 30 stored behind the tab's back and not the 31 typed here, and no second
        // APTT row appears.
        QCOMPARE(results(300), (QStringList{QStringLiteral("2|12|ratio"), QStringLiteral("3|30|secs")}));
    }

    // An empty answer to the new value (Cancel gives one) leaves the result.
    void emptyNewValueKeepsTheResult()
    {
        addSample(305, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(305, QStringLiteral("3"), QStringLiteral("35.2"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(305, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        const int row = tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT"));
        // The empty string stands for both an emptied input box and Cancel, which the handler
        // cannot tell apart here.
        qv::BoxHook::push(QString());
        t.grdCoag_Click(row, 1);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Enter new Value for APTT")});
        QCOMPARE(t.grdCoag->textMatrix(row, 1), QStringLiteral("35.2"));
        // An empty answer is not an edit, so nothing is waiting to be saved.
        QVERIFY(!t.cmdSaveCoag->isEnabled());
        // Calling the handler directly goes past the disabled button and shows that the save
        // itself writes nothing either.
        t.cmdSaveCoag_Click();
        QCOMPARE(results(305), QStringList{QStringLiteral("3|35.2|secs")});
    }

    // Adding the test named by COAGBAD marks the whole sample as unusable. Its row is therefore
    // stored already valid and printed, without Validate or Print being pressed, and the sample's
    // outstanding requests are offered for deletion.
    void badSampleCodeIsValidAndPrinted()
    {
        qv::COAGBAD.setAll(QStringLiteral("99"));
        addSample(310, QStringLiteral("Clot Patient"));
        // One request is for an ordinary test and one for the bad-sample code itself. Yes must
        // remove both, so the count further down is 0 and not 1.
        db::insert(qvtest::conn(), QStringLiteral("CoagRequests"), {{"SampleID", 310}, {"Code", "3"}});
        db::insert(qvtest::conn(), QStringLiteral("CoagRequests"), {{"SampleID", 310}, {"Code", "99"}});
        auto f = tst_coagtab::openOn(310, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        t.cParameter->setEditText(QStringLiteral("BAD"));
        t.tResult->setText(QStringLiteral("Clotted"));
        qv::BoxHook::push(qv::vbYes);
        t.bAddCoag_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Do you wish all outstanding requests Deleted!")});
        const db::Row r = db::rows(0, QStringLiteral("SELECT * FROM CoagResults WHERE SampleID = 310")).value(0);
        // Valid and Printed are set by the same click that adds the row. The user's code and the
        // analyser name "Manual" record that it was entered by hand.
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["Printed"].toInt(), 1);
        QCOMPARE(r["UserName"].toString(), qv::UserCode);
        QCOMPARE(r["Analyser"].toString(), QStringLiteral("Manual"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagRequests WHERE SampleID = 310")), 0);
        // The result box is emptied after a successful add, so the same value is not left waiting
        // as an entry not yet added.
        QCOMPARE(t.tResult->text(), QString());
        QVERIFY(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("BAD")) > 0);
    }

    // PT is stored in two units, which makes two rows behind one test. Deleting goes by the test's
    // code, so both rows go while APTT stays. The deleted test is then held in the entry boxes for
    // amending, and that counts as unsaved work.
    void deletingARowTakesEveryUnit()
    {
        addSample(320, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(320, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(320, QStringLiteral("2"), QStringLiteral("1.1"), QStringLiteral("ratio"));
        tst_coagtab::coagResult(320, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(320, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        const int row = tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT"));
        QVERIFY(row > 0);
        // The value is read from the grid and not written as a literal, because two PT rows are
        // stored and the test does not depend on which of them is shown.
        const QString shown = t.grdCoag->textMatrix(row, 1);
        qv::BoxHook::push(qv::vbYes);
        t.grdCoag_Click(row, 0);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("DELETE PT?")});
        QCOMPARE(results(320), QStringList{QStringLiteral("3|30|secs")});
        QCOMPARE(t.cParameter->currentText(), QStringLiteral("PT"));
        QCOMPARE(t.tResult->text(), shown);
        // Save is on because the deleted test still waits in the boxes. Pressing it does not add
        // the test again, as the next comparison shows.
        QVERIFY(t.cmdSaveCoag->isEnabled());
        // Saved without adding it again, it stays deleted.
        t.cmdSaveCoag_Click();
        QCOMPARE(results(320), QStringList{QStringLiteral("3|30|secs")});
        // Leaving the sample while it waits in the entry boxes asks; Yes stores it again.
        qv::BoxHook::reset();
        // Yes answers the question about the deleted test and No is ready for a further question.
        // Only the first text is compared, so the test does not depend on whether a second box
        // comes.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbNo);
        f->txtSampleID->setText(QStringLiteral("321"));
        f->txtSampleID_LostFocus();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("PT was deleted for amending and not added again!\nSave?"));
        // One row comes back and not two: what is stored again is the single entry held in the
        // boxes, not both of the units that were deleted.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE SampleID = 320 AND Code = '2'")), 1);
    }

    // A validated line asks for the password before a click does anything, whichever of the tried
    // columns is clicked. With the right password the value can be corrected, and the line stays
    // valid afterwards.
    void validRowNeedsThePassword()
    {
        addSample(330, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(330, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"), 1);
        auto f = tst_coagtab::openOn(330, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        QCOMPARE(t.cmdValidateCoag->text(), QStringLiteral("VALID"));
        const int row = tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT"));
        // A click on column 0 deletes, on column 1 changes the value, and column 5 holds the "V".
        // Exactly one text is expected from each, so a wrong password must end the click there,
        // with no delete or new-value box after it.
        for (int column : {0, 1, 5}) {
            qv::BoxHook::reset();
            qv::BoxHook::push(QStringLiteral("wrong"));
            t.grdCoag_Click(row, column);
            QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Valid Result! Enter Password")});
        }
        QCOMPARE(t.grdCoag->textMatrix(row, 1), QStringLiteral("12.5"));
        QCOMPARE(t.grdCoag->textMatrix(row, 5), QStringLiteral("V"));
        QVERIFY(!t.cmdSaveCoag->isEnabled());
        QCOMPARE(results(330), QStringList{QStringLiteral("2|12.5|secs")});

        // The right password, then the new value.
        qv::BoxHook::reset();
        // The password is taken first and the new value second. In the other order "13.1" would be
        // tried as the password.
        qv::BoxHook::push(QStringLiteral("secret"));
        qv::BoxHook::push(QStringLiteral("13.1"));
        t.grdCoag_Click(row, 1);
        QCOMPARE(t.grdCoag->textMatrix(row, 1), QStringLiteral("13.1"));
        t.cmdSaveCoag_Click();
        QCOMPARE(results(330), QStringList{QStringLiteral("2|13.1|secs")});
        // Valid is still 1 after the correction, so changing a value under the password does not
        // withdraw the validation.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1")), 1);
    }

    // A stored result is never hidden for want of a definition: the tab shows
    // it (by its code, or by its test's name when only the patient's age band
    // is missing) and validates it with the others. A result the tab does not
    // show (a test not in use) is not validated by Print All.
    void everyStoredResultShownOrLeftUnvalidated_data()
    {
        // Each row sets up code 77 differently: "none" inserts no definition, "newborn band" has a
        // band that ends at 28 days, and "not in use" has a full band but InUse 0.
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("shownAs"); // "" not shown
        QTest::newRow("no definition at all: shown by its code") << "none" << "77";
        QTest::newRow("only a newborn band: shown by its name") << "newborn band" << "F7";
        QTest::newRow("a test not in use: hidden and left unvalidated") << "not in use" << "";
    }
    void everyStoredResultShownOrLeftUnvalidated()
    {
        QFETCH(QString, definition);
        QFETCH(QString, shownAs);
        // Both conditional fields are decided by the row's name. "newborn band" gives InUse 1 with
        // AgeToDays 28, while "not in use" gives InUse 0 with AgeToDays 43830, so each case
        // differs from a normal definition in one point.
        if (definition != QLatin1String("none"))
            db::insert(qvtest::conn(), QStringLiteral("CoagTestDefinitions"),
                       {{"Code", "77"}, {"TestName", "F7"}, {"Units", "%"}, {"DP", 0},
                        {"InUse", definition == QLatin1String("not in use") ? 0 : 1}, {"AgeFromDays", 0},
                        {"AgeToDays", definition == QLatin1String("newborn band") ? 28 : 43830}, {"MaleLow", 50},
                        {"MaleHigh", 150}, {"FemaleLow", 50}, {"FemaleHigh", 150}, {"PrintPriority", 7}});
        addSample(350, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(350, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(350, QStringLiteral("77"), QStringLiteral("64"), QStringLiteral("%"));
        auto f = tst_coagtab::openOn(350, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // PT has a normal definition and is the control: it must be shown and validated in every
        // case, whatever becomes of code 77.
        QVERIFY(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")) >= 0);
        if (!shownAs.isEmpty()) {
            const int row = tst_coagtab::rowOf(t.grdCoag, shownAs);
            QVERIFY(row >= 0);
            QCOMPARE(t.grdCoag->textMatrix(row, 1), QStringLiteral("64"));
            // Column 3 holds the reference range. With no definition, or none for the patient's
            // age, there are no limits to show, yet the result in column 1 still appears.
            QCOMPARE(t.grdCoag->textMatrix(row, 3), QString()); // no range without a band
        }
        t.cmdPrintAll_Click();
        // The sample is queued once under department 'D' even when one of its results is not
        // shown.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE Department = 'D'")), 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM CoagResults WHERE Code = '2'")).toInt(), 1);
        // Shown as "77" or "F7" the result is validated with PT. When shownAs is empty the
        // expected value is 0, because nobody has seen the hidden result and Print All must not
        // vouch for it.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Valid FROM CoagResults WHERE Code = '77'")).toInt(),
                 shownAs.isEmpty() ? 0 : 1);
        // Validating, or leaving the row alone, must not alter the stored value.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM CoagResults WHERE Code = '77'")).toString(),
                 QStringLiteral("64"));
    }

    // The ward "GP" needs a GP's name beside it. The check has to come before any writing, so that
    // a refused Print All leaves queue, results and patient details as they were.
    void printAllStopsWithoutAGp()
    {
        addSample(340, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(340, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(340, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // The two fields are set on the form and not saved. The count on Demographics below can
        // then show whether the refused print stored them all the same.
        f->cmbWard->setEditText(QStringLiteral("GP"));
        f->cmbGP->setEditText(QString());
        qv::BoxHook::push(qv::vbOK);
        t.cmdPrintAll_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Must have Ward or GP entry.")});
        // Four signs that nothing was done: nothing is queued, the result is still not valid, the
        // ward typed was not stored, and the form stays on sample 340.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM PrintPending")), 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 0")), 1);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE Ward = 'GP'")), 0);
        QCOMPARE(f->sampleID(), 340);

        // With a ward: saved validated, queued, marked printed, and the next sample.
        f->cmbWard->setEditText(QStringLiteral("Ward A"));
        t.cmdPrintAll_Click();
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE Department = 'D'")), 1);
        // Valid and Printed are checked on the same row, because the successful road does both in
        // one press before it moves on from 340 to 341.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1 AND Printed = 1")), 1);
        QCOMPARE(f->sampleID(), 341);
    }

    // Validation moves to the next sample; its withdrawal needs the password and
    // sends the results again.
    void validationAndItsWithdrawal()
    {
        addSample(370, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(370, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(370, QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(370, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        QCOMPARE(t.cmdValidateCoag->text(), QStringLiteral("&Validate"));
        // Validating the results also raises a question about the demographics, so one Yes has to
        // be ready before the click.
        qv::BoxHook::push(qv::vbYes);
        t.cmdValidateCoag_Click();
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Do you wish to validate demographics !")});
        // The form has already gone on to 371, which is why the test has to load 370 again before
        // it can withdraw the validation.
        QCOMPARE(f->sampleID(), 371);
        // Both rows must be valid and carry the code of the user who validated them.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1 AND UserName = ?"),
                           {qv::UserCode}),
                 2);

        f->txtSampleID->setText(QStringLiteral("370"));
        f->txtSampleID_LostFocus();
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        QCOMPARE(t.cmdValidateCoag->text(), QStringLiteral("VALID"));
        // The coagulation comment is closed while every result is valid. It opens again once the
        // validation has been withdrawn.
        QVERIFY(f->txtCoagComment->isReadOnly());
        // Sets the flag as though the results had already been sent. The withdrawal must put it
        // back to 0, and without this line the later check on HealthLink = 0 could not tell
        // whether anything had been reset.
        db::exec(0, QStringLiteral("UPDATE CoagResults SET HealthLink = 1"));
        qv::BoxHook::push(QStringLiteral("wrong"));
        t.cmdValidateCoag_Click();
        // After the wrong password neither column has changed, and the form has not moved to
        // another sample.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1 AND HealthLink = 1")), 2);
        QCOMPARE(f->sampleID(), 370);
        qv::BoxHook::push(QStringLiteral("secret"));
        t.cmdValidateCoag_Click();
        // Both rows lose Valid and HealthLink together, so results that were withdrawn no longer
        // count as sent.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 0 AND HealthLink = 0")), 2);
        QCOMPARE(t.cmdValidateCoag->text(), QStringLiteral("&Validate"));
        QVERIFY(!f->txtCoagComment->isReadOnly());
    }

    // Unlike the coagulation tab, validating here stays on the same sample, so the second click
    // can follow at once. That click finds the tests valid, asks for the password and withdraws
    // the validation.
    void referredTestsValidated()
    {
        addSample(380, QStringLiteral("Referred Patient"));
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                   {{"SampleID", 380}, {"Analyte", "Zinc"}, {"OrderList", 1}, {"Result", "12"}});
        auto f = tst_coagtab::openOn(380, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        t.bValidateImm_Click();
        QCOMPARE(f->sampleID(), 380);
        // The state is read from bValidateImm_2: "VALID" while the tests are validated and
        // "&Validate" otherwise. The free-text fields are closed along with it.
        QCOMPARE(t.bValidateImm_2->text(), QStringLiteral("VALID"));
        QVERIFY(t.txtEtc[0]->isReadOnly());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 1")), 1);
        qv::BoxHook::push(QStringLiteral("secret"));
        t.bValidateImm_Click();
        QCOMPARE(t.bValidateImm_2->text(), QStringLiteral("&Validate"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 0 AND HealthLink = 0")), 1);
    }

    // Follows a referred result from typing to storage: the edit turns Save on and the sample
    // arrows off, the save stores the result with its return date and the fields beside it, and a
    // delete then removes one test.
    void referredResultsTypedAndStored()
    {
        addSample(350, QStringLiteral("Referred Patient"));
        // OrderList decides the grid rows used below: Vitamin D with 1 stands on row 1 and Zinc
        // with 2 on row 2.
        for (const auto& [analyte, order] : {std::pair{"Vitamin D", 1}, std::pair{"Zinc", 2}})
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                       {{"SampleID", 350}, {"Analyte", analyte}, {"OrderList", order}, {"SendTo", "Lab X"},
                        {"SentDate", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
        auto f = tst_coagtab::openOn(350, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        QCOMPARE(f->ssTabAll->tabText(qv::TabExternals), QStringLiteral(">>Externals<<"));
        QCOMPARE(t.bValidateImm_2->text(), QStringLiteral("&Validate"));
        qv::BoxHook::push(QStringLiteral("45"));
        t.grdExt_Click(1, 1);
        QCOMPARE(t.grdExt->textMatrix(1, 1), QStringLiteral("45"));
        QVERIFY(t.cmdSaveImm_2->isEnabled());
        // While an edit waits, the arrows that move between samples are off, so the typing cannot
        // be left behind by a stray click. A successful save turns them on again.
        QVERIFY(!f->UpDown1->isEnabled());
        t.txtEtc[4]->setText(QStringLiteral("note"));
        QVERIFY(t.cmdSaveImm_2->isEnabled());
        QVERIFY(t.cmdSaveImm_Click());
        QVERIFY(f->UpDown1->isEnabled());
        QVERIFY(!t.cmdSaveImm_2->isEnabled());
        const db::Row r = db::rows(0, QStringLiteral("SELECT * FROM ExtResults WHERE Analyte = 'Vitamin D'")).value(0);
        QCOMPARE(r["Result"].toString(), QStringLiteral("45"));
        // RetDate is filled in by the save when the result arrives. Only the date is compared,
        // because the time of day moves on between the save and this check.
        QCOMPARE(r["RetDate"].toDateTime().date(), qv::Clock::now().date());
        // The save must leave SentDate as it was stored. The date sent and the date returned are
        // separate facts about the same line.
        QCOMPARE(r["SentDate"].toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        // The field with index 4 goes to the column etc4 of the table etc, which holds the fields
        // for the sample apart from its test rows.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT etc4 FROM etc WHERE SampleID = 350")).toString(), QStringLiteral("note"));

        // Deleting a test asks under its own title.
        t.grdExt->setRow(2);
        qv::BoxHook::push(qv::vbYes);
        t.cmdDel_Click();
        QCOMPARE(qv::BoxHook::last().caption, QStringLiteral("Confirm Deletion"));
        QCOMPARE(qv::BoxHook::last().text, QStringLiteral("  Test Name : Zinc\nDELETE this test?"));
        // Only Zinc has gone: cmdDel_Click works on the grid's current row, which was set to 2
        // above.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults")), 1);
    }

    // Typing on the referred tests after every one of them was validated at
    // another workstation: Save is refused in the lock's sentence with
    // nothing stored, the fields are read again closed with the typing on
    // show, Save is not offered, a second Save is refused too and leaving
    // only offers to give the typing up; the un-validation (its password)
    // stores the typing. A result typed on a line is refused once the same
    // way; a validated line stays open to correction, so the second Save
    // stores it knowingly, the line still valid.
    void referredFieldsOverTestsValidatedMeanwhile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a field") << "field";
        QTest::newRow("a result on the grid") << "result";
    }
    void referredFieldsOverTestsValidatedMeanwhile()
    {
        QFETCH(QString, typed);
        addSample(390, QStringLiteral("Referred Patient"));
        // Zinc is stored without a result, so the column is null until something is typed. The
        // helper named stored below turns that null into an empty string.
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"), {{"SampleID", 390}, {"Analyte", "Zinc"}, {"OrderList", 1}});
        db::insert(qvtest::conn(), QStringLiteral("etc"), {{"SampleID", 390}, {"etc1", "as read"}});
        auto f = tst_coagtab::openOn(390, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        // Shows that the lock is off when the tab is first read. The lock found later must
        // therefore come from the validation made through the other connection.
        QVERIFY(!t.detailsRecord()->locked());
        if (typed == QLatin1String("field")) {
            t.txtEtc[1]->setFocus();
            // Selecting everything first makes the typed text replace "as read". Otherwise the
            // keys would be added to the text already there.
            t.txtEtc[1]->selectAll();
            QTest::keyClicks(t.txtEtc[1], QStringLiteral("typed note"));
        } else {
            qv::BoxHook::push(QStringLiteral("45"));
            t.grdExt_Click(1, 1);
        }
        QVERIFY(t.cmdSaveImm_2->isEnabled());
        // A second connection plays the other workstation. The open form is told nothing of its
        // writes and can find them only by looking at the stored rows when it saves.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE ExtResults SET Valid = 1, UserName = 'XY'"));
        // Gives the field and the result in one string: "as read|" means that neither has been
        // written, "typed note|" that the field has, and "as read|45" that the result has.
        auto stored = []() -> QString {
            return db::scalar(0, QStringLiteral("SELECT etc1 FROM etc WHERE SampleID = 390")).toString() + QLatin1Char('|')
                   + db::scalar(0, QStringLiteral("SELECT COALESCE(Result, '') FROM ExtResults WHERE SampleID = 390")).toString();
        };
        const QString sentence = QStringLiteral("Sample 390 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        // In the grid case the new-value question is already among the recorded texts. It is
        // dropped here so that the lock's sentence can be compared as the only one.
        qv::BoxHook::reset();
        QVERIFY(!t.cmdSaveImm_Click());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QCOMPARE(stored(), QStringLiteral("as read|"));
        // The refused save reads the tab again, yet what was typed stays in its own place and the
        // other place shows what is stored. With "field" the note is kept and the grid cell is
        // empty; with "result" the field reads "as read" and the cell 45.
        QCOMPARE(t.txtEtc[1]->text(), typed == QLatin1String("field") ? QStringLiteral("typed note") : QStringLiteral("as read"));
        QCOMPARE(t.grdExt->textMatrix(1, 1), typed == QLatin1String("field") ? QString() : QStringLiteral("45"));
        QCOMPARE(t.bValidateImm_2->text(), QStringLiteral("VALID"));
        QVERIFY(t.txtEtc[1]->isReadOnly());
        QVERIFY(t.detailsRecord()->locked());
        // Here the two cases part. A validated line may still be corrected, so the guard offers
        // the usual Save question, and a second save goes through without a box now that the lock
        // has been shown once.
        if (typed == QLatin1String("result")) {
            QCOMPARE(f->leaveGuard().question(), QStringLiteral("External Details have changed!\nSave?"));
            qv::BoxHook::reset();
            QVERIFY(t.cmdSaveImm_2->isEnabled());
            QVERIFY(t.cmdSaveImm_Click());
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(stored(), QStringLiteral("as read|45"));
            // The corrected line is still valid: the save changed its result and did not withdraw
            // the other workstation's validation.
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 1")), 1);
            return;
        }
        QVERIFY(!t.cmdSaveImm_2->isEnabled());

        qv::BoxHook::reset();
        // This is the save that a Yes on leaving would run. It meets the same refusal as the
        // button, so leaving offers no way round the lock.
        QVERIFY(!f->leaveGuard().saveChanged());
        QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
        QCOMPARE(stored(), QStringLiteral("as read|"));
        // As the typing cannot be saved, the question changes from "Save?" to whether to leave
        // without it.
        QCOMPARE(f->leaveGuard().question(),
                 QStringLiteral("Externals Details were validated at another workstation, so your entries cannot be "
                                "saved. Leave without saving them?"));

        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("secret"));
        t.bValidateImm_Click();
        // Withdrawing the validation with the password opens the fields and stores the waiting
        // text in the same step, so the guard has nothing left to ask about.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Valid = 1")), 0);
        QCOMPARE(stored(), typed == QLatin1String("field") ? QStringLiteral("typed note|") : QStringLiteral("as read|45"));
        QVERIFY(!f->leaveGuard().changed());
    }

    // Leaving the referred-tests tab with an edit asks in the laboratory's words.
    void leavingTheReferredTestsAsksAboutExternalDetails()
    {
        addSample(370, QStringLiteral("Referred Patient"));
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"), {{"SampleID", 370}, {"Analyte", "Zinc"}, {"OrderList", 1}});
        auto f = tst_coagtab::openOn(370, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        t.txtEtc[4]->setText(QStringLiteral("note"));
        QVERIFY(t.cmdSaveImm_2->isEnabled());
        // Changing the tab raises the question inside setCurrentIndex, so the answer has to be
        // queued before the tab is changed.
        qv::BoxHook::push(qv::vbNo);
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("External Details have changed!\nSave?"));
    }

    // A value typed through "Enter new Value for" stays on the grid through
    // the roads that read the tab again, and a save then stores it.
    void typedValueKeptByAReload_data()
    {
        // Both roads read the tab again while a typed value is still unsaved: "add" after storing
        // another test, "sex" because the reference ranges depend on the patient's sex.
        QTest::addColumn<QString>("road");
        QTest::newRow("Add Result") << "add";
        QTest::newRow("a sex change") << "sex";
    }
    void typedValueKeptByAReload()
    {
        QFETCH(QString, road);
        addSample(400, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(400, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(400, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        const int row = tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT"));
        qv::BoxHook::push(QStringLiteral("14.2"));
        // The 14.2 is on the grid only. The stored row still holds 12.5, so a reload that simply
        // showed the table would lose it.
        t.grdCoag_Click(row, 1);
        if (road == QLatin1String("add")) {
            t.cParameter->setEditText(QStringLiteral("APTT"));
            t.tResult->setText(QStringLiteral("31"));
            t.cCunits->setEditText(QStringLiteral("secs"));
            t.bAddCoag_Click();
            QVERIFY(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")) > 0);
        } else {
            f->txtSex_Click();
            // sexChanged is called as well as the click handler, so this tab goes through its own
            // reading again.
            t.sexChanged();
        }
        // The row is looked up again, since adding APTT or reading the tab anew may have changed
        // the grid's lines.
        QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1), QStringLiteral("14.2"));
        qv::BoxHook::reset();
        QVERIFY(t.cmdSaveCoag_Click());
        // The list is searched and not compared whole, because the "add" road also leaves a row
        // for APTT.
        QVERIFY(results(400).contains(QStringLiteral("2|14.2|secs")));
        QVERIFY(!t.isDirty());
    }

    // A test deleted for amending comes back into the add boxes as stored,
    // never as shown ("Check" for a result of 0, a rounding).
    void amendingPutsTheStoredValueBack_data()
    {
        // With one decimal, 12.34 is shown as 12.3, and 0.00 is shown as the word "Check". Putting
        // back what is shown would store a rounded number or a word in place of the result.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a result of nought shown as Check") << "0.00" << "Check";
        QTest::newRow("a result rounded to one decimal") << "12.34" << "12.3";
    }
    void amendingPutsTheStoredValueBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        addSample(410, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(410, QStringLiteral("2"), stored, QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(410, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        const int row = tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT"));
        QCOMPARE(t.grdCoag->textMatrix(row, 1), shown);
        qv::BoxHook::push(qv::vbYes);
        t.grdCoag_Click(row, 0);
        // The entry box holds the stored text, decimals included, and not the text of the grid
        // cell that was clicked.
        QCOMPARE(t.tResult->text(), stored);
        // Leaving asks; Yes adds it again as it was stored.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbYes);
        f->txtSampleID->setText(QStringLiteral("411"));
        f->txtSampleID_LostFocus();
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("PT was deleted for amending and not added again!\nSave?"));
        // After Yes the row is exactly what it was before the delete, so deleting and adding again
        // without a change loses no digits.
        QCOMPARE(results(410), QStringList{QStringLiteral("2|") + stored + QStringLiteral("|secs")});
    }

    // A plain "Save Details" stores what was typed and never withdraws a
    // validation, nor writes its saver's code over another's.
    void saveDetailsKeepsValidations()
    {
        addSample(420, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(420, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"), 1);
        tst_coagtab::coagResult(420, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        // Gives both rows another user's code and a sent flag, so that any write to a row the user
        // did not touch would show.
        db::exec(0, QStringLiteral("UPDATE CoagResults SET UserName = 'XY', HealthLink = 1"));
        auto f = tst_coagtab::openOn(420, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // One valid result of two is not enough for the tab to count as validated, so the button
        // still offers to validate.
        QCOMPARE(t.cmdValidateCoag->text(), QStringLiteral("&Validate"));
        qv::BoxHook::push(QStringLiteral("31"));
        t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")), 1);
        // Another workstation validates APTT's neighbour meanwhile: kept too.
        QVERIFY(t.cmdSaveCoag_Click());
        // PT was not edited, so its validation, its user code and its sent flag all have to
        // survive the save of its neighbour.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '2' AND Valid = 1 "
                                          "AND UserName = 'XY' AND HealthLink = 1")),
                 1);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '3' AND Result = '31' "
                                          "AND Valid = 0")),
                 1);

        // A result another workstation changed after the tab was read is
        // refused in one sentence; the typing stays, and a second save writes it.
        qv::BoxHook::reset();
        // The order is the point here: 32 is typed, 33 is then stored from elsewhere, and only
        // after that comes the save. The save finds that the row no longer holds the 31 it last
        // knew and refuses.
        qv::BoxHook::push(QStringLiteral("32"));
        t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")), 1);
        db::exec(0, QStringLiteral("UPDATE CoagResults SET Result = '33' WHERE Code = '3'"));
        qv::BoxHook::push(qv::vbOK);
        QVERIFY(!t.cmdSaveCoag_Click());
        QVERIFY(qv::BoxHook::last().text.startsWith(
            QStringLiteral("The coagulation results of sample 420 were changed at another workstation")));
        QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")), 1), QStringLiteral("32"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '3' AND Result = '33'")), 1);
        // The refusal has told the user about the other value, so a second save counts as a
        // decision and writes 32 over 33.
        QVERIFY(t.cmdSaveCoag_Click());
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '3' AND Result = '32'")), 1);
    }

    // A result typed on a line validated at another workstation after the
    // tab read it: Save is refused in the lock's sentence and writes
    // nothing; the line shows its "V" with the typing kept, Save is not
    // offered and a second Save is refused too, and leaving only offers to
    // give the typing up (Yes shows the line as stored). The result's
    // password, or the tab's un-validate button (which writes only the
    // validations), opens it, and a Save then stores the typing.
    void aLineValidatedMeanwhileStaysValidated_data()
    {
        // Names the way out of the lock. "password" opens the one line, "unvalidate" withdraws the
        // validation of the whole tab, and "leave" gives the typing up.
        QTest::addColumn<QString>("opening");
        QTest::newRow("the result's password") << "password";
        QTest::newRow("the tab's un-validate button") << "unvalidate";
        QTest::newRow("none: the tab left, the typing given up") << "leave";
    }
    void aLineValidatedMeanwhileStaysValidated()
    {
        QFETCH(QString, opening);
        addSample(430, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(430, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(430, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(430, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // The row is found afresh at each use, because a refused save reads the grid again.
        auto aptt = [&] { return tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")); };
        // Keeps the cell as it is displayed, which need not be the stored text, since results are
        // shown with the decimals of their test. The "leave" case compares with this after the
        // typing has been dropped.
        const QString asRead = t.grdCoag->textMatrix(aptt(), 1);
        qv::BoxHook::push(QStringLiteral("31"));
        t.grdCoag_Click(aptt(), 1);
        QVERIFY(t.cmdSaveCoag->isEnabled());
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // For "password" only APTT is validated. In the other cases every result is, which the
        // un-validate button needs: it reads "VALID" only when the whole tab is valid.
        db::exec(other, opening == QLatin1String("password")
                            ? QStringLiteral("UPDATE CoagResults SET Valid = 1 WHERE SampleID = 430 AND Code = '3'")
                            : QStringLiteral("UPDATE CoagResults SET Valid = 1 WHERE SampleID = 430"));
        // Taken after the other workstation's write. Since the list leaves Valid out, it holds the
        // two results that must stay as they are through both refusals.
        const QStringList stored = results(430);
        const QString sentence = QStringLiteral("Sample 430 was validated at another workstation after you opened it. "
                                                "Nothing was saved; your entries are still on the screen.");
        // The second round shows that the lock does not wear off. A result merely changed
        // elsewhere can be overwritten by saving again, but a line validated elsewhere cannot.
        for (int round = 0; round < 2; ++round) {
            qv::BoxHook::reset();
            qv::BoxHook::push(qv::vbOK);
            QVERIFY(!t.cmdSaveCoag_Click());
            QCOMPARE(qv::BoxHook::texts(), QStringList{sentence});
            QCOMPARE(results(430), stored);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '3' AND Valid = 1")), 1);
            QCOMPARE(t.grdCoag->textMatrix(aptt(), 1), QStringLiteral("31"));
            QCOMPARE(t.grdCoag->textMatrix(aptt(), 5), QStringLiteral("V"));
            // Save is off although a typed value is still on the grid, because pressing it could
            // only be refused.
            QVERIFY(!t.cmdSaveCoag->isEnabled());
        }
        const QString locked = QStringLiteral("Coagulation Details were validated at another workstation, so your "
                                              "entries cannot be saved. Leave without saving them?");
        // The form's guard and the tab's own guard must ask the same thing, since leaving the
        // sample and leaving the tab may each go through either.
        QCOMPARE(f->leaveGuard().question(), locked);
        QCOMPARE(t.tabGuard().question(), locked);
        qv::BoxHook::reset();
        if (opening == QLatin1String("leave")) {
            // To this question Yes means leaving without saving, the opposite of Yes to the usual
            // "Save?". The results stay as stored and the line shows again what was read.
            qv::BoxHook::push(qv::vbYes);
            f->ssTabAll->setCurrentIndex(qv::TabDemographics);
            QCOMPARE(qv::BoxHook::texts(), QStringList{locked});
            QCOMPARE(f->ssTabAll->currentIndex(), int(qv::TabDemographics));
            QCOMPARE(results(430), stored);
            QCOMPARE(t.grdCoag->textMatrix(aptt(), 1), asRead);
            QVERIFY(!f->leaveGuard().changed());
            return;
        }
        // The password is followed by the new-value box, so 31 is given once more. The line stays
        // valid on this road.
        if (opening == QLatin1String("password")) {
            qv::BoxHook::push(QStringLiteral("secret"));
            qv::BoxHook::push(QStringLiteral("31"));
            t.grdCoag_Click(aptt(), 1);
        } else {
            QCOMPARE(t.cmdValidateCoag->text(), QStringLiteral("VALID"));
            qv::BoxHook::push(QStringLiteral("secret"));
            t.cmdValidateCoag_Click();
            // Withdrawing the validation writes no result: both stored values are as before, while
            // 31 is still on the grid, now with Save on offer again.
            QCOMPARE(results(430), stored);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1")), 0);
            QCOMPARE(f->sampleID(), 430);
            QCOMPARE(t.grdCoag->textMatrix(aptt(), 1), QStringLiteral("31"));
            QVERIFY(t.cmdSaveCoag->isEnabled());
        }
        QVERIFY(t.cmdSaveCoag_Click());
        // The same result is stored on both roads, but Valid differs: 1 after the line's password,
        // which only allows a correction, and 0 after the whole tab was un-validated.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '3' AND Result = '31' AND Valid = ?"),
                           {opening == QLatin1String("password") ? 1 : 0}),
                 1);
        // PT was never typed on, so it keeps its 12.5 on either road.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '2' AND Result = '12.5'")), 1);
    }

    // The coagulation Save stores the comments with the rows, in one
    // transaction: a comment changed at another workstation meanwhile, or the
    // coagulation comment closed there by a validation of every result,
    // refuses the whole save (the result typed with it is not stored
    // either), the typing kept on the screen.
    void commentsGoWithTheRows_data()
    {
        // Holds the full statement the other workstation runs. Its first word also tells the test
        // body which case it is in.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a comment stored elsewhere") << "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES "
                                                       "(450, 'Coagulation', 'Elsewhere')"
                                                    << "changed at another workstation";
        QTest::newRow("every result validated elsewhere") << "UPDATE CoagResults SET Valid = 1"
                                                          << "Sample 450 was validated at another workstation";
    }
    void commentsGoWithTheRows()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        addSample(450, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(450, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(450, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(450, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        f->txtCoagComment->setFocus();
        QTest::keyClicks(f->txtCoagComment, QStringLiteral("Clotted"));
        // With the INSERT a result is typed as well, so the refused save covers a comment and a
        // row and the row must not slip through alone. With the UPDATE the comment is the only
        // thing typed.
        if (elsewhere.startsWith(QLatin1String("INSERT"))) {
            qv::BoxHook::push(QStringLiteral("13.1"));
            t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1);
        }
        QVERIFY(t.cmdSaveCoag->isEnabled());
        // A copy of the results before the other workstation's write. Neither statement touches a
        // result, so the list must still be equal after the refused save.
        const QStringList stored = results(450);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, elsewhere);
        // Counts only the comment typed here, so the one stored elsewhere as 'Elsewhere' does not
        // count.
        auto comments = [] {
            return fx::count(QStringLiteral("SELECT COUNT(*) FROM Observations WHERE SampleID = 450 AND Comment = 'Clotted'"));
        };
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        QVERIFY(!t.cmdSaveCoag_Click());
        QVERIFY2(qv::BoxHook::last().text.contains(refusal), qPrintable(qv::BoxHook::last().text));
        QCOMPARE(results(450), stored);
        QCOMPARE(comments(), 0);
        // The refused text stays in the box, which is what makes the second save below possible
        // without typing it again.
        QCOMPARE(f->txtCoagComment->toPlainText(), QStringLiteral("Clotted"));
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbOK);
        const bool second = t.cmdSaveCoag_Click();
        // A comment changed elsewhere is written knowingly the second time;
        // one closed by the validation stays refused.
        QCOMPARE(second, !elsewhere.startsWith(QLatin1String("UPDATE")));
        // For the INSERT the second save succeeds and one row holds 'Clotted'. For the UPDATE it
        // is refused again and the count stays at 0.
        QCOMPARE(comments(), second ? 1 : 0);
    }

    // Validation validates each line only while it holds the result shown:
    // a result changed at another workstation meanwhile refuses it (the
    // stored result kept, nothing validated); a column the tab does not show
    // changed there is kept; a line validated there refuses it in the lock's
    // sentence. A result typed here is validated with the others.
    void validationValidatesWhatWasShown_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("elsewhere"); // SET clause on APTT's row
        QTest::addColumn<QString>("refusal");   // start of the sentence ("" validated)
        // Two roads with three changes each make six data rows. The road is also the object name
        // of the button, which the test body uses to find it on the form.
        for (const char* road : {"cmdValidateCoag", "cmdPrintHold"}) {
            const QString r = QLatin1String(road);
            QTest::newRow(qPrintable(r + QStringLiteral(": a result changed elsewhere is kept, nothing validated")))
                << r << "Result = '33'"
                << "The coagulation results of sample 440 were changed at another workstation after you opened it";
            QTest::newRow(qPrintable(r + QStringLiteral(": a column not shown changed elsewhere is not reverted")))
                << r << "Comment = 'Haemolysed'" << "";
            QTest::newRow(qPrintable(r + QStringLiteral(": a line validated elsewhere is refused")))
                << r << "Valid = 1, UserName = 'ZZ'" << "Sample 440 was validated at another workstation after you opened it.";
        }
    }
    void validationValidatesWhatWasShown()
    {
        QFETCH(QString, road);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        addSample(440, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(440, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(440, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(440, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // A typed result is waiting when the validation begins. The road has to store 13.1 and
        // validate it together, or do neither.
        qv::BoxHook::push(QStringLiteral("13.1"));
        t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE CoagResults SET %1 WHERE SampleID = 440 AND Code = '3'").arg(elsewhere));
        // Read after the other workstation's change, so for the first case it already holds 33. A
        // refusal must leave that value and must not bring back the 30 first shown.
        const QStringList stored = results(440);
        // This is 1 when the other workstation validated APTT and 0 otherwise, so a refusal is
        // measured against what was already valid.
        const int validBefore = fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1"));
        qv::BoxHook::reset();
        // Only the Validate button is given an answer about the demographics; the hold road goes
        // straight on. The OK after it is for a refusal.
        if (road == QLatin1String("cmdValidateCoag"))
            qv::BoxHook::push(qv::vbYes); // the demographics validated too
        qv::BoxHook::push(qv::vbOK);
        // The real button is clicked and not its handler, so a button that is disabled or not
        // connected would make the test fail.
        auto* b = f->findChild<QPushButton*>(road);
        QVERIFY(b);
        b->click();
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")), 0);
        // A refusal has to leave everything alone: results, validations and the current sample are
        // unchanged, and 13.1 is still on the grid for another try.
        if (!refusal.isEmpty()) {
            QVERIFY2(qv::BoxHook::last().text.startsWith(refusal), qPrintable(qv::BoxHook::last().text));
            QCOMPARE(results(440), stored);
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Valid = 1")), validBefore);
            QCOMPARE(f->sampleID(), 440);
            QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1), QStringLiteral("13.1"));
            // Nor are the patient details validated by a refused validation.
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE SampleID = 440 AND Valid = 1")), 0);
            return;
        }
        // Both lines are valid, including the one typed here, and APTT still holds the 30 that was
        // shown.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE SampleID = 440 AND Valid = 1")), 2);
        QCOMPARE(results(440), (QStringList{QStringLiteral("2|13.1|secs"), QStringLiteral("3|30|secs")}));
        // The comment on the row is not shown on the tab. It survives only if the validation
        // writes the columns it means to change and not the whole row as it was first read.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM CoagResults WHERE Code = '3' AND Comment = 'Haemolysed'")), 1);
    }

    // A click that deletes a test takes its rows only as shown: validated at
    // another workstation since is refused in the lock's sentence, changed
    // there in the change's; nothing deleted, a result typed on another line
    // kept.
    void deletingATestChangedMeanwhile_data()
    {
        // Both changes are made to the test about to be deleted. They differ in the sentence
        // expected: a validation is named before a mere change of value.
        QTest::addColumn<QString>("elsewhere"); // SET clause on APTT's row
        QTest::addColumn<QString>("refusal");   // start of the sentence
        QTest::newRow("validated elsewhere is refused as the lock")
            << "Valid = 1, UserName = 'ZZ'" << "Sample 460 was validated at another workstation after you opened it.";
        QTest::newRow("its result changed elsewhere is refused as a change")
            << "Result = '33'" << "The coagulation results of sample 460 were changed at another workstation";
    }
    void deletingATestChangedMeanwhile()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        addSample(460, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(460, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(460, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(460, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // An edit on PT is waiting while APTT is being deleted. The refusal reads the tab again,
        // and that must not cost the user this value.
        qv::BoxHook::push(QStringLiteral("13.1"));
        t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE CoagResults SET %1 WHERE SampleID = 460 AND Code = '3'").arg(elsewhere));
        const QStringList stored = results(460);
        qv::BoxHook::reset();
        // Yes confirms the delete and OK closes the refusal that follows it.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")), 0);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog")), 0);
        QVERIFY2(qv::BoxHook::last().text.startsWith(refusal), qPrintable(qv::BoxHook::last().text));
        // Equal to the list taken after the other workstation's write, so neither test has lost a
        // row.
        QCOMPARE(results(460), stored);
        QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1), QStringLiteral("13.1"));
    }

    // The tab's caption marks a sample by its own results or comment, never
    // by the comment of the sample shown before.
    void previousCommentMarksNothing()
    {
        // Sample 430 has a result and a comment and 431 has neither. Going from one to the other
        // shows whether anything of the first is carried over.
        addSample(430, QStringLiteral("Clot Patient"));
        addSample(431, QStringLiteral("Other Patient"));
        tst_coagtab::coagResult(430, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 430}, {"Discipline", "Coagulation"}, {"Comment", "On warfarin"}});
        auto f = tst_coagtab::openOn(430, qv::TabCoagulation);
        // The >> << around the caption mark a tab that holds something for the current sample.
        QCOMPARE(f->ssTabAll->tabText(qv::TabCoagulation), QStringLiteral(">>Coagulation<<"));
        QCOMPARE(f->txtCoagComment->toPlainText(), QStringLiteral("On warfarin"));
        f->txtSampleID->setText(QStringLiteral("431"));
        f->txtSampleID_LostFocus();
        // The comment of 430 must not count as typed on 431 either. If it did, a question would
        // have been recorded by now.
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(f->ssTabAll->tabText(qv::TabCoagulation), QStringLiteral("Coagulation"));
        QCOMPARE(f->txtCoagComment->toPlainText(), QString());
        // A sample with only a comment is marked by it.
        addSample(432, QStringLiteral("Comment Patient"));
        db::insert(qvtest::conn(), QStringLiteral("Observations"),
                   {{"SampleID", 432}, {"Discipline", "Coagulation"}, {"Comment", "Haemolysed"}});
        f->txtSampleID->setText(QStringLiteral("432"));
        f->txtSampleID_LostFocus();
        QCOMPARE(f->ssTabAll->tabText(qv::TabCoagulation), QStringLiteral(">>Coagulation<<"));
    }

    // "No" to the question on leaving the tab drops the changes: the tab
    // shows what is stored and the next road asks nothing.
    void noOnATabChangeDropsTheChanges()
    {
        addSample(440, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(440, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(440, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        qv::BoxHook::push(QStringLiteral("14.2"));
        t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1);
        // Clears the new-value question, so that the one on leaving the tab can be compared alone.
        qv::BoxHook::reset();
        qv::BoxHook::push(qv::vbNo);
        f->ssTabAll->setCurrentIndex(qv::TabExternals);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Coagulation Details have changed!\nSave?")});
        // No answers what to do with the changes and not whether to leave, so the tab change still
        // goes through.
        QCOMPARE(f->currentTab(), int(qv::TabExternals));
        // The grid of the tab left behind is back to the stored 12.5. This is checked before the
        // tab is shown again, so the value was dropped at the answer and not on return.
        QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1), QStringLiteral("12.5"));
        qv::BoxHook::reset();
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        f->txtSampleID->setText(QStringLiteral("441"));
        f->txtSampleID_LostFocus();
        // Neither coming back to the tab nor loading 441 asks again, which would happen if the
        // dropped edit still counted as a change.
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(results(440), QStringList{QStringLiteral("2|12.5|secs")});
    }

    // A test named in the add box and not added is asked about on leaving,
    // Escape included: without a result Yes says that nothing was added and
    // stays; No gives it up.
    void aTestNamedAndNotAddedIsAskedAbout_data()
    {
        // The answers are cast to long in the rows because QTest requires each value to have
        // exactly the type of its column.
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes without a result: told, stays") << long(qv::vbYes) << false;
        QTest::newRow("No: given up, closed") << long(qv::vbNo) << true;
    }
    void aTestNamedAndNotAddedIsAskedAbout()
    {
        QFETCH(long, answer);
        QFETCH(bool, closed);
        addSample(450, QStringLiteral("Clot Patient"));
        auto f = tst_coagtab::openOn(450, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        t.cParameter->setFocus();
        // The keys go to the line edit inside the editable combo box, which is where a user's
        // typing arrives.
        QTest::keyClicks(t.cParameter->lineEdit(), QStringLiteral("APTT"));
        qv::BoxHook::reset();
        qv::BoxHook::push(answer);
        // Yes leads to a second box, since a test without a result cannot be stored. No ends the
        // matter, so nothing more is queued for it.
        if (answer == qv::vbYes)
            qv::BoxHook::push(qv::vbOK);
        QTest::keyClick(t.cParameter->lineEdit(), Qt::Key_Escape);
        QVERIFY(qv::BoxHook::texts().value(0).startsWith(QStringLiteral("Coagulation Details have changed!")));
        if (answer == qv::vbYes)
            QCOMPARE(qv::BoxHook::texts().value(1), QStringLiteral("No result typed for APTT: nothing was added."));
        // After Yes the form is still open, so the user can type the missing result. After No it
        // has closed.
        QCOMPARE(f->isUnloaded(), closed);
        QCOMPARE(results(450), QStringList());
        // The form still holds the unfinished entry here. Unloading it with a No ready lets it
        // close before the unique_ptr destroys it.
        if (!closed) {
            qv::BoxHook::reset();
            qv::BoxHook::push(qv::vbNo);
            f->unload();
        }
    }

    // The warfarin dose stands on this tab and is kept on the haematology
    // row. Whichever tab read it, the dose as stored is no change: leaving
    // asks nothing. A dose typed is stored once, over the dose as read, and
    // the next dose over that one.
    void theStoredDoseIsNoChange_data()
    {
        // The order in which the tabs read the row matters: haematology first, coagulation first,
        // or haematology followed by coagulation.
        QTest::addColumn<QString>("opened");
        QTest::newRow("opened on the haematology tab") << "haem";
        QTest::newRow("opened on the coagulation tab") << "coag";
        QTest::newRow("the haematology tab, then the coagulation tab") << "both";
    }
    void theStoredDoseIsNoChange()
    {
        QFETCH(QString, opened);
        addSample(460, QStringLiteral("Clot Patient"));
        addSample(461, QStringLiteral("Other Patient"));
        db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                   {{"SampleID", 460}, {"Warfarin", QStringLiteral("5mg")}});
        tst_coagtab::coagResult(460, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(460, opened == QLatin1String("coag") ? qv::TabCoagulation : qv::TabHaematology);
        if (opened == QLatin1String("both"))
            f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        QCOMPARE(t.tWarfarin->text(), QStringLiteral("5mg"));
        // A dose that came from the table must not count as typed, whichever of the two tabs read
        // it.
        QVERIFY(!t.detailsChanged());
        // Goes to another sample and back before anything is typed. The dose must be unchanged in
        // the table and be shown again from there.
        if (opened == QLatin1String("haem")) {
            // Leaving the sample as loaded asks nothing and writes nothing.
            f->txtSampleID->setText(QStringLiteral("461"));
            f->txtSampleID_LostFocus();
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(qv::StoredWarfarin(460), QStringLiteral("5mg"));
            f->txtSampleID->setText(QStringLiteral("460"));
            f->txtSampleID_LostFocus();
            QCOMPARE(t.tWarfarin->text(), QStringLiteral("5mg"));
        }
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        // Two doses in a row show that the first save becomes the new starting point. If 5mg were
        // still taken as the stored dose, saving 8mg would look like a conflict with the 7mg just
        // written.
        for (const QString& dose : {QStringLiteral("7mg"), QStringLiteral("8mg")}) {
            t.tWarfarin->setText(dose);
            QVERIFY(t.detailsChanged());
            QVERIFY(t.cmdSaveCoag_Click());
            QCOMPARE(qv::BoxHook::texts(), QStringList());
            QCOMPARE(qv::StoredWarfarin(460), dose);
            QVERIFY(!t.detailsChanged());
        }
        // The haematology tab once read 5mg from the same row. Showing it again and leaving the
        // sample must neither ask nor write the old dose back over 8mg.
        f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        f->txtSampleID->setText(QStringLiteral("461"));
        f->txtSampleID_LostFocus();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(qv::StoredWarfarin(460), QStringLiteral("8mg"));
    }

    // The dose is the coagulation tab's, stored on the haematology row: what
    // one tab writes on that row the other takes as loaded, so its next save
    // is not refused as changed at another workstation.
    void onesWriteOnTheRowIsTheOthersToo_data()
    {
        // The columns read as a sequence: which tab writes first, whether a haematology row exists
        // before that, and what is done afterwards.
        QTest::addColumn<QString>("first"); // "dose" saved on the coagulation tab, or "haem" results
        QTest::addColumn<bool>("rowStored");
        QTest::addColumn<QString>("then"); // the haematology results "saved" or "validated", or the "dose" saved
        QTest::newRow("a dose saved where no haematology row was, then results saved") << "dose" << false << "saved";
        QTest::newRow("a dose saved where no haematology row was, then results validated")
            << "dose" << false << "validated";
        QTest::newRow("a dose saved, then the results validated") << "dose" << true << "validated";
        QTest::newRow("results saved where no row was, then a dose saved") << "haem" << false << "dose";
    }
    void onesWriteOnTheRowIsTheOthersToo()
    {
        QFETCH(QString, first);
        QFETCH(bool, rowStored);
        QFETCH(QString, then);
        addSample(480, QStringLiteral("Clot Patient"));
        addSample(481, QStringLiteral("Other Patient"));
        if (rowStored)
            db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                       {{"SampleID", 480}, {"WBC", QStringLiteral("5")}, {"Warfarin", QStringLiteral("2mg")}});
        // The form opens on the tab that will not write first, so that tab has already read the
        // row, or its absence, when the other one changes it.
        auto f = tst_coagtab::openOn(480, first == QLatin1String("haem") ? qv::TabCoagulation : qv::TabHaematology);
        qv::EditAllCoag& t = coagTab(*f);
        qv::EditAllHaem& h = haemTab(*f);
        // Used both as the first and as the last step. It changes to the coagulation tab itself,
        // so it does not matter which tab is showing.
        const auto saveDose = [&] {
            f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
            t.tWarfarin->setText(QStringLiteral("5mg"));
            QVERIFY(t.cmdSaveCoag_Click());
        };
        if (first == QLatin1String("dose")) {
            saveDose();
            f->ssTabAll->setCurrentIndex(qv::TabHaematology);
        } else {
            // Typed on the haematology tab and saved by Yes as the tab is left.
            f->ssTabAll->setCurrentIndex(qv::TabHaematology);
            h.tWBC->setText(QStringLiteral("7"));
            qv::BoxHook::push(qv::vbYes);
            f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
            // With no row at the start, this save creates it. The coagulation tab had found none,
            // and its dose must now go onto this row without being refused.
            QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemResults WHERE SampleID = 480 AND WBC = '7'"), 1);
        }
        if (then == QLatin1String("saved")) {
            h.tWBC->setText(QStringLiteral("7"));
            // On failure the texts of all recorded boxes are printed, which shows the refusal that
            // stopped the save.
            QVERIFY2(h.cmdHSaveH_Click(), qPrintable(qv::BoxHook::texts().join("|")));
        } else if (then == QLatin1String("validated")) {
            qv::BoxHook::push(qv::vbYes); // the demographics validated too
            h.bValidateHaem->click();
            QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemResults WHERE SampleID = 480 AND Valid = 1"), 1);
        } else {
            saveDose();
        }
        // Looks through every box and not just the last, because a false conflict could be
        // reported at any step of the sequence.
        for (const QString& said : qv::BoxHook::texts())
            QVERIFY2(!said.contains(QStringLiteral("another workstation")), qPrintable(said));
        // All four sequences end with 5mg, also the one that began with 2mg, so the later
        // haematology write did not put back an older dose.
        QCOMPARE(qv::StoredWarfarin(480), QStringLiteral("5mg"));
        // In the validated cases WBC is not typed, so there is no 7 to look for.
        if (then != QLatin1String("validated"))
            QCOMPARE(fx::count("SELECT COUNT(*) FROM HaemResults WHERE SampleID = 480 AND WBC = '7'"), 1);
    }

    // A dose typed over one another workstation changes meanwhile is refused
    // by its save, even when a sex change has read both tabs again; the
    // second save writes knowingly.
    void aDoseChangedElsewhereIsRefusedAfterARead()
    {
        addSample(490, QStringLiteral("Clot Patient"));
        db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                   {{"SampleID", 490}, {"WBC", QStringLiteral("5")}, {"Warfarin", QStringLiteral("5mg")}});
        auto f = tst_coagtab::openOn(490, qv::TabHaematology);
        // By now both tabs have read 5mg, and each could hold its own idea of what is stored.
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        t.tWarfarin->setText(QStringLiteral("8mg"));
        {
            // The braces close the second connection as soon as its write is done.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, QStringLiteral("UPDATE HaemResults SET Warfarin = '7mg' WHERE SampleID = 490"));
        }
        // The sex change makes both tabs read the row again, which now holds 7mg. The typed 8mg
        // must stay on show, and the dose to compare with must remain the 5mg it was typed over,
        // or the conflict would go unnoticed.
        QTest::mouseClick(f->txtSex, Qt::LeftButton);
        QCOMPARE(t.tWarfarin->text(), QStringLiteral("8mg"));
        QVERIFY(!t.cmdSaveCoag_Click());
        QCOMPARE(qv::BoxHook::texts().size(), 1);
        QVERIFY2(qv::BoxHook::last().text.contains(QStringLiteral("another workstation")),
                 qPrintable(qv::BoxHook::last().text));
        QCOMPARE(qv::StoredWarfarin(490), QStringLiteral("7mg"));
        QCOMPARE(t.tWarfarin->text(), QStringLiteral("8mg"));
        // The first refusal has told the user, so the same 8mg is now written over 7mg.
        QVERIFY(t.cmdSaveCoag_Click());
        QCOMPARE(qv::StoredWarfarin(490), QStringLiteral("8mg"));
    }

    // After No to the question, and after a save, the tab is as stored: no
    // later road asks, whether the value was typed on the grid alone or
    // with a result added beside it.
    void noOrASaveLeavesNothingToAsk_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("dose");
        QTest::newRow("a value typed on the grid") << false << false;
        QTest::newRow("a value typed, then a result added") << true << false;
        QTest::newRow("a value typed, then a result added, on a sample with a dose") << true << true;
    }
    void noOrASaveLeavesNothingToAsk()
    {
        QFETCH(bool, added);
        QFETCH(bool, dose);
        addSample(470, QStringLiteral("Clot Patient"));
        addSample(471, QStringLiteral("Other Patient"));
        tst_coagtab::coagResult(470, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        if (dose)
            db::insert(qvtest::conn(), QStringLiteral("HaemResults"),
                       {{"SampleID", 470}, {"Warfarin", QStringLiteral("5mg")}});
        // With a dose the form opens on the haematology tab first, so the coagulation tab is shown
        // after the dose has already been read there.
        auto f = tst_coagtab::openOn(470, dose ? qv::TabHaematology : qv::TabCoagulation);
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // Types a value for PT and clears the recorded question, so that later checks on the texts
        // see just the boxes raised by leaving a tab.
        auto typePt = [&](const QString& value) {
            qv::BoxHook::push(value);
            t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1);
            qv::BoxHook::reset();
        };
        typePt(QStringLiteral("14.2"));
        if (added) {
            t.cParameter->setEditText(QStringLiteral("APTT"));
            t.tResult->setText(QStringLiteral("31"));
            t.cCunits->setEditText(QStringLiteral("secs"));
            t.bAddCoag_Click();
            // Adding APTT stores it and reads the tab again while 14.2 is still unsaved on PT.
            // That is the state from which No must be able to return.
            QVERIFY(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")) > 0);
        }
        qv::BoxHook::push(qv::vbNo);
        f->ssTabAll->setCurrentIndex(qv::TabExternals);
        QCOMPARE(qv::BoxHook::texts(), QStringList{QStringLiteral("Coagulation Details have changed!\nSave?")});
        qv::BoxHook::reset();
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        // No drops the value typed on the grid and goes back to 12.5, also when the tab was read
        // again in between by the add.
        QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1), QStringLiteral("12.5"));
        QVERIFY(!t.detailsChanged());
        // Leaving and returning once more without an edit shows that the dropped change does not
        // come back as a question.
        f->ssTabAll->setCurrentIndex(qv::TabExternals);
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        // The second value is typed over the first one saved, so each save must leave its own
        // value as the one to compare with next time.
        for (const QString& value : {QStringLiteral("14.3"), QStringLiteral("14.4")}) {
            typePt(value);
            QVERIFY(t.cmdSaveCoag_Click());
            QVERIFY(results(470).contains(QStringLiteral("2|") + value + QStringLiteral("|secs")));
            QVERIFY(!t.detailsChanged());
        }
        f->ssTabAll->setCurrentIndex(qv::TabExternals);
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        f->txtSampleID->setText(QStringLiteral("471"));
        f->txtSampleID_LostFocus();
        // Two tab changes and a new sample after the saves, and still no box has come up.
        QCOMPARE(qv::BoxHook::texts(), QStringList());
    }

    // Saves made over changes from another workstation, with the tab read
    // again between them as when it is shown again, leave nothing typed: the
    // next sample is loaded without a question. The road begins with a value
    // given to PT through "Enter new Value for PT" and AT3 added, by its
    // button or by Yes to the question on leaving the tab.
    void savesBetweenReadsLeaveNothingToAsk_data()
    {
        QTest::addColumn<QString>("added"); // "button" or "yes"
        QTest::newRow("AT3 added by its button") << "button";
        QTest::newRow("AT3 added by Yes on leaving the tab") << "yes";
    }
    void savesBetweenReadsLeaveNothingToAsk()
    {
        QFETCH(QString, added);
        // AT3 is defined for this test alone, with code 5 and the unit %, so there is a third test
        // that has no result yet.
        tst_coagtab::coagTest(QStringLiteral("5"), QStringLiteral("AT3"), QStringLiteral("%"));
        addSample(400, QStringLiteral("Clot Patient"));
        addSample(403, QStringLiteral("Other Patient"));
        tst_coagtab::coagResult(400, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        tst_coagtab::coagResult(400, QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("secs"));
        auto f = tst_coagtab::openOn(400, qv::TabCoagulation);
        qv::EditAllCoag& t = coagTab(*f);
        // Also checks the question itself, so a password box on the line would be noticed at once
        // and not be fed the value.
        auto type = [&](const QString& test, const QString& value) {
            qv::BoxHook::push(value);
            t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, test), 1);
            QCOMPARE(qv::BoxHook::last().text, QStringLiteral("Enter new Value for ") + test);
        };
        // Opens a new connection for each statement and closes it again, so no earlier connection
        // of the other workstation stays open during a save.
        auto elsewhere = [](const QString& sql) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            db::exec(other, sql);
        };
        type(QStringLiteral("PT"), QStringLiteral("13.1"));
        t.cParameter->setEditText(QStringLiteral("AT3"));
        t.tResult->setText(QStringLiteral("90"));
        t.cCunits->setEditText(QStringLiteral("%"));
        if (added == QLatin1String("button")) {
            t.bAddCoag_Click();
        } else {
            // Yes saves the typed PT and adds the waiting AT3 in one go. Returning to the tab
            // brings this road to the same point as the button.
            qv::BoxHook::push(qv::vbYes);
            f->ssTabAll->setCurrentIndex(qv::TabExternals);
            f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        }
        QVERIFY(results(400).contains(QStringLiteral("5|90|%")));
        // Called directly to read the tab again, as happens when it is shown once more.
        t.LoadCoagulation();
        elsewhere(QStringLiteral("UPDATE CoagResults SET Valid = 1, UserName = 'XY' WHERE SampleID = 400 AND Code = '2'"));
        type(QStringLiteral("APTT"), QStringLiteral("31"));
        // PT was validated elsewhere after the reload, but the edit is on APTT. The save goes
        // through because it is held only against the lines changed here.
        QVERIFY(t.cmdSaveCoag_Click());
        t.LoadCoagulation();
        elsewhere(QStringLiteral("UPDATE CoagResults SET Result = '15.0' WHERE SampleID = 400 AND Code = '2'"));
        type(QStringLiteral("APTT"), QStringLiteral("32"));
        QVERIFY(t.cmdSaveCoag_Click());
        QVERIFY(results(400).contains(QStringLiteral("3|32|secs")));
        // The 15.0 stored elsewhere remains, so neither the 13.1 once typed for PT nor the value
        // last read was written over it.
        QVERIFY(results(400).contains(QStringLiteral("2|15.0|secs")));
        // Shown as stored, by the test's decimals.
        QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("APTT")), 1), QStringLiteral("32.0"));
        QVERIFY(!t.detailsChanged());

        qv::BoxHook::reset();
        f->txtSampleID->setText(QStringLiteral("403"));
        f->txtSampleID_LostFocus();
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        // Loading 403 without a question shows that no remnant of the several saves and reloads
        // still counts as typed.
        QCOMPARE(f->sampleID(), 403);
    }

    // Referred tests: a save writes only the lines changed here, over what
    // was read; a result entered meanwhile at another workstation stays.
    void referredSaveWritesOnlyChangedLines()
    {
        addSample(450, QStringLiteral("Referred Patient"));
        // Both lines carry the user "Sender", so a write to the line that is not edited would show
        // in its UserName as well as in its result.
        for (const auto& [analyte, order] : {std::pair{"Vitamin D", 1}, std::pair{"Zinc", 2}})
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                       {{"SampleID", 450}, {"Analyte", analyte}, {"OrderList", order}, {"UserName", "Sender"}});
        auto f = tst_coagtab::openOn(450, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        qv::BoxHook::push(QStringLiteral("45"));
        t.grdExt_Click(1, 1);
        // Done after the tab was read, so the grid still shows Zinc without a result. Saving the
        // whole grid would wipe out this 12.
        db::exec(0, QStringLiteral("UPDATE ExtResults SET Result = '12' WHERE Analyte = 'Zinc'"));
        QVERIFY(t.cmdSaveImm_Click());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Zinc'")).toString(),
                 QStringLiteral("12"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT UserName FROM ExtResults WHERE Analyte = 'Zinc'")).toString(),
                 QStringLiteral("Sender"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Vitamin D'")).toString(),
                 QStringLiteral("45"));
        // None of the fields was typed in, so the save creates no row for them.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM etc")), 0);

        // The same line changed elsewhere: refused in one sentence, the typing kept.
        qv::BoxHook::reset();
        qv::BoxHook::push(QStringLiteral("46"));
        // This time the same line is changed on both sides: 46 here and 47 elsewhere. The save is
        // refused, the grid keeps 46 and the table keeps 47.
        t.grdExt_Click(1, 1);
        db::exec(0, QStringLiteral("UPDATE ExtResults SET Result = '47' WHERE Analyte = 'Vitamin D'"));
        qv::BoxHook::push(qv::vbOK);
        QVERIFY(!t.cmdSaveImm_Click());
        QVERIFY(qv::BoxHook::last().text.startsWith(
            QStringLiteral("The referred tests of sample 450 were changed at another workstation")));
        QCOMPARE(t.grdExt->textMatrix(1, 1), QStringLiteral("46"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Vitamin D'")).toString(),
                 QStringLiteral("47"));
    }

    // Deleting a test and ordering one read the tab again: what was typed
    // on the other lines stays.
    void referredRoadsKeepTypedResults_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Delete") << "delete";
        QTest::newRow("Order External Test") << "order";
    }
    void referredRoadsKeepTypedResults()
    {
        QFETCH(QString, road);
        addSample(460, QStringLiteral("Referred Patient"));
        for (const auto& [analyte, order] : {std::pair{"Vitamin D", 1}, std::pair{"Zinc", 2}})
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                       {{"SampleID", 460}, {"Analyte", analyte}, {"OrderList", order}});
        // Stands in for the ordering screen and stores a test just as an order would. The tab
        // finds Copper when it reads the table again afterwards.
        qv::EntrySideScreens::addToTests = [](const qv::ReferredTestOrder&) {
            db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                       {{"SampleID", 460}, {"Analyte", "Copper"}, {"OrderList", 3}});
        };
        auto f = tst_coagtab::openOn(460, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        qv::BoxHook::push(QStringLiteral("45"));
        t.grdExt_Click(1, 1);
        t.txtEtc[2]->setText(QStringLiteral("typed note"));
        if (road == QLatin1String("delete")) {
            t.grdExt->setRow(2);
            qv::BoxHook::push(qv::vbYes);
            t.cmdDel_Click();
        } else {
            // Index 0 is the button that orders a test; index 1 opens the referral viewer.
            t.baddtotests_Click(0);
        }
        // The hook is shared by the whole program and would outlive this test. It is cleared
        // before the checks below, because a failed check returns from the function at once.
        qv::EntrySideScreens::addToTests = {};
        // Vitamin D is on row 1 on both roads: Zinc is deleted from below it, or Copper is added
        // after it with order 3.
        QCOMPARE(t.grdExt->textMatrix(1, 0), QStringLiteral("Vitamin D"));
        QCOMPARE(t.grdExt->textMatrix(1, 1), QStringLiteral("45"));
        QCOMPARE(t.txtEtc[2]->text(), QStringLiteral("typed note"));
        // The typing must still count as unsaved after the reload, not just be visible, or the
        // save that follows would have nothing to write.
        QVERIFY(t.detailsChanged());
        QVERIFY(t.cmdSaveImm_Click());
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Result FROM ExtResults WHERE Analyte = 'Vitamin D'")).toString(),
                 QStringLiteral("45"));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT etc2 FROM etc WHERE SampleID = 460")).toString(),
                 QStringLiteral("typed note"));
    }

    // The referred-tests fields of a sample shown before are neither this
    // sample's nor typed: leaving it asks nothing.
    void previousFieldsAreNotTyped()
    {
        addSample(470, QStringLiteral("Referred Patient"));
        addSample(471, QStringLiteral("Other Patient"));
        // Only sample 470 has stored fields. Whatever 471 or 472 showed in them would have to come
        // from the sample before.
        db::insert(qvtest::conn(), QStringLiteral("etc"), {{"SampleID", 470}, {"etc4", "note"}});
        auto f = tst_coagtab::openOn(470, qv::TabExternals);
        QCOMPARE(extTab(*f).txtEtc[4]->text(), QStringLiteral("note"));
        f->ssTabAll->setCurrentIndex(qv::TabCoagulation);
        // Two moves are needed. The first leaves 470, and the second leaves 471, where a note left
        // over from 470 would be taken for typing and raise a question.
        for (const char* n : {"471", "472"}) {
            f->txtSampleID->setText(QLatin1String(n));
            f->txtSampleID_LostFocus();
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList());
        QCOMPARE(f->sampleID(), 472);
    }

    // A test deleted while another workstation stored a result in it after
    // the tab was read is refused in one sentence; the new result stays and
    // is shown. A referred test validated there since is refused in the
    // lock's sentence.
    void deletingAResultChangedElsewhereIsRefused_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("validated"); // validated elsewhere, its result as read
        QTest::newRow("coagulation, deleted for amending") << int(qv::TabCoagulation) << false;
        QTest::newRow("referred tests, Delete") << int(qv::TabExternals) << false;
        QTest::newRow("referred tests, Delete of a test validated meanwhile") << int(qv::TabExternals) << true;
    }
    void deletingAResultChangedElsewhereIsRefused()
    {
        QFETCH(int, tab);
        QFETCH(bool, validated);
        addSample(480, QStringLiteral("Clot Patient"));
        tst_coagtab::coagResult(480, QStringLiteral("2"), QStringLiteral("12.5"), QStringLiteral("secs"));
        // For the validated case the result is 12 from the start, so that the validation is the
        // only difference from what the tab read.
        db::insert(qvtest::conn(), QStringLiteral("ExtResults"),
                   {{"SampleID", 480}, {"Analyte", "Zinc"}, {"OrderList", 1}, {"Result", validated ? "12" : ""}});
        auto f = tst_coagtab::openOn(480, tab);
        // Both tables are changed whichever tab is under test. Just the tab that was opened then
        // tries its delete.
        db::exec(0, QStringLiteral("UPDATE CoagResults SET Result = '13.5'"));
        db::exec(0, validated ? QStringLiteral("UPDATE ExtResults SET Valid = 1") : QStringLiteral("UPDATE ExtResults SET Result = '12'"));
        // Yes confirms the delete and OK closes the refusal.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        if (tab == qv::TabCoagulation) {
            qv::EditAllCoag& t = coagTab(*f);
            t.grdCoag_Click(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 0);
            QCOMPARE(results(480), QStringList{QStringLiteral("2|13.5|secs")});
            // The tab is read again after the refusal, so the user sees the 13.5 that stopped the
            // delete and not the 12.5 clicked on.
            QCOMPARE(t.grdCoag->textMatrix(tst_coagtab::rowOf(t.grdCoag, QStringLiteral("PT")), 1), QStringLiteral("13.5"));
            // The test was not deleted, so nothing may be waiting in the add boxes for amending.
            QCOMPARE(t.tResult->text(), QString());
        } else {
            qv::EditAllExt& t = extTab(*f);
            t.grdExt->setRow(1);
            t.cmdDel_Click();
            QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ExtResults WHERE Result = '12'")), 1);
            QCOMPARE(t.grdExt->textMatrix(1, 1), QStringLiteral("12"));
        }
        // A changed result is expected to be called "changed" and a validated one "validated", so
        // the user can tell which of the two stands in the way.
        QVERIFY2(qv::BoxHook::last().text.contains(validated ? QStringLiteral("validated at another workstation")
                                                              : QStringLiteral("changed at another workstation")),
                 qPrintable(qv::BoxHook::last().text));
        QVERIFY(!f->txtSampleID->text().isEmpty());
    }

    void referralViewerGetsNoPassword()
    {
        addSample(360, QStringLiteral("Referred Patient"));
        QString program;
        QStringList arguments;
        // The replacement notes the program and its arguments and reports success without starting
        // anything. It refers to local variables of this test, so the earlier starter is kept in
        // order to be put back.
        const qv::ProgramStarter before = qv::setProgramStarter([&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        });
        auto f = tst_coagtab::openOn(360, qv::TabExternals);
        qv::EditAllExt& t = extTab(*f);
        t.baddtotests_Click(1);
        QVERIFY(program.isEmpty()); // not yellow: no link results
        db::insert(qvtest::conn(), QStringLiteral("QuillonResults"), {{"SampleID", 360}, {"TestName", "HIV"}});
        // The link result was stored after the tab had been read, so the tab must read again
        // before the button turns yellow and the click is let through.
        t.LoadExt();
        QVERIFY(t.baddtotests[1]->styleSheet().contains(QStringLiteral("yellow")));
        t.baddtotests_Click(1);
        // Put back before the remaining checks, because a failed check would return at once and
        // leave the starter pointing at variables that no longer exist.
        qv::setProgramStarter(before);
        QVERIFY(program.endsWith(QStringLiteral("QuillonViewer")));
        // The whole list is compared and not searched, so a further argument such as a password
        // would make the test fail.
        QCOMPARE(arguments, (QStringList{QStringLiteral("/SampleID=360"), QStringLiteral("/UserName=") + qv::UserName,
                                         QStringLiteral("/Department=Quillon")}));
    }
};

// The include that follows is needed because a class with Q_OBJECT is declared in a source file
// and not in a header; its generated code has to be compiled together with it.
QV_TEST(TestCoagTab)
#include "tst_coagtab.moc"
