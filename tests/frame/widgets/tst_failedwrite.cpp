// A change the user said Yes to, or a save, that fails is told in one
// sentence and leaves nothing changed, the typing on show; one that runs is
// not told at all.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "support/TestSupport.h"
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

using namespace qv;

namespace {

// The type ZZ marks the rows these tests add, so the count shows how much of a change was stored:
// 2 for a whole one and 0 for one undone.
int listRows()
{
    return db::scalar(0, "SELECT COUNT(*) FROM Lists WHERE ListType = 'ZZ'").toInt();
}

void addListRow(const QString& code)
{
    db::exec(0, "INSERT INTO Lists (ListType, Code, Text) VALUES ('ZZ', ?, 'probe')", {code});
}

// A screen of one typed box whose Save stores two list rows in one
// transaction through SaveOrTell; the guard's Yes runs the same save.
class frmSaveProbe : public Screen {
public:
    // The loaded value "as read" is the state that typing is compared with, so putting "typed" in
    // the box makes the record count as changed. The guard is given save() itself, so leaving with
    // Yes takes the same path as the Save button.
    frmSaveProbe()
    {
        auto* l = new QVBoxLayout(this);
        l->addWidget(txtText = new QLineEdit);
        rec = new EditRecord(this, QStringLiteral("List Entry"));
        rec->bind(txtText, QStringLiteral("Text"), BoxRule::text(40), QStringLiteral("Text"));
        rec->load(db::Row({QStringLiteral("Text")}, QList<QVariant>{QStringLiteral("as read")}));
        leaveGuard().watch(rec, [this] { return save(); });
    }
    // The result is SaveOrTell's: true when the body ran to its end, false when it threw. The body
    // reports a failure by throwing; the wording of the message and the refresh are left to
    // SaveOrTell.
    bool save()
    {
        return SaveOrTell(
            QStringLiteral("probe"), QStringLiteral("cmdSave_Click"), QStringLiteral("list entry"),
            QStringLiteral("12"),
            [&] {
                // Leaving the body by an exception skips the commit, and the transaction is then
                // undone as it goes out of scope. Without it, row A would stay behind when a later
                // step fails.
                db::Transaction tx;
                // This row goes in before the faults below, so a count of 0 afterwards proves a
                // real undo and not just that nothing had been written yet.
                addListRow(QStringLiteral("A"));
                if (fault == Fault::HalfWay)
                    db::exec(0, "INSERT INTO NoSuchTable (Code) VALUES ('B')");
                if (fault == Fault::OutsideTheDatabase)
                    throw std::runtime_error("out of memory");
                // The field named here is the one the user reads in brackets in the message,
                // "(Text)".
                if (fault == Fault::ChangedElsewhere)
                    throw db::ChangedElsewhere(QStringLiteral("Lists"), {}, {QStringLiteral("Text")}, {}, 0);
                // Here no changed field is given, but Valid is named in the last argument, and
                // that turns the message into the one about a sample validated elsewhere.
                if (fault == Fault::LockTaken)
                    throw db::ChangedElsewhere(QStringLiteral("Lists"), {}, {}, {}, 0, {QStringLiteral("Valid")});
                addListRow(QStringLiteral("B"));
                tx.commit();
                // The typing becomes the stored state only after the commit. Taken earlier, a
                // failed commit would leave the record looking saved and the guard would let the
                // user go without asking.
                rec->takeState();
            },
            [this] { ++refreshed; }, {rec}, ownSentence);
    }
    // TableAway has no branch in save(): the test renames the table beforehand, so the first
    // insert is what fails.
    enum class Fault { None, TableAway, HalfWay, OutsideTheDatabase, ChangedElsewhere, LockTaken };
    QLineEdit* txtText;
    EditRecord* rec;
    Fault fault = Fault::None;
    // Left empty, the save's standard sentence is used. A text set here replaces it for ordinary
    // failures but not for a refusal.
    QString ownSentence;
    // Counts how often the stored values were read again, which must happen after a refusal and
    // not after another failure.
    int refreshed = 0;
};

} // namespace

// Four ways of running a change are tried: writeOrTell for a plain one, changeOrTell and
// SaveOrTell where another workstation may have been first, and eachOrTell for a block of samples.
// The bodies throw to fail, and each test then compares the result, the boxes shown and what is
// stored or read again.
class TestFailedWrite : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, so the counts of ZZ rows, log entries and boxes belong to that
    // row alone.
    void init() { qvtest::clean(); }

    // Fault 0 runs through, 1 and 2 send a statement to a table that does not exist, and 3 throws
    // an exception that does not come from the database.
    void aFailedChangeIsToldAndChangesNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("stored");
        QTest::newRow("a change that runs is not told") << 0 << "&Delete" << true << QString() << 2;
        QTest::newRow("a statement that fails is told, nothing changed")
            << 1 << "&Delete" << false << "\"Delete\" could not be done. Nothing was changed." << 0;
        QTest::newRow("a failure half-way through the transaction leaves none of it")
            << 2 << "Print Samples" << false << "\"Print Samples\" could not be done. Nothing was changed." << 0;
        QTest::newRow("a failure outside the database is told too")
            << 3 << "Remove phone log entry" << false
            << "\"Remove phone log entry\" could not be done. Nothing was changed." << 0;
        // In a caption && stands for one & and a single & marks the shortcut letter, so "Save &&
        // &Hold" must be quoted as "Save & Hold".
        QTest::newRow("a caption's && stays, its accelerator mark goes")
            << 1 << "Save && &Hold" << false << "\"Save & Hold\" could not be done. Nothing was changed." << 0;
    }
    void aFailedChangeIsToldAndChangesNothing()
    {
        QFETCH(int, fault);
        QFETCH(QString, caption);
        QFETCH(bool, done);
        QFETCH(QString, told);
        QFETCH(int, stored);
        const bool ran = writeOrTell(QStringLiteral("probe"), QStringLiteral("cmdDelete_Click"), caption, [&] {
            db::Transaction tx;
            addListRow(QStringLiteral("A"));
            if (fault == 1 || fault == 2)
                db::exec(0, "INSERT INTO NoSuchTable (Code) VALUES ('B')");
            if (fault == 3)
                throw std::runtime_error("out of memory");
            addListRow(QStringLiteral("B"));
            tx.commit();
        });
        QCOMPARE(ran, done);
        QCOMPARE(listRows(), stored);
        // With no box shown there is no last one to ask for, so an empty text stands for nothing
        // told.
        QCOMPARE(BoxHook::shown().isEmpty() ? QString() : BoxHook::last().text, told);
        // The failure is in the error log as the trap puts it, under the handler's name.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'probe' AND ProcedureName = "
                               "'cmdDelete_Click'")
                     .toInt(),
                 done ? 0 : 1);
    }

    // Through SaveOrTell: a change refused because another workstation changed
    // the rows is told in SaveOrTell's own sentence and the rows are shown as
    // stored; any other failure gets the not-done sentence and no refresh.
    void aRefusalKeepsItsOwnSentence_data()
    {
        // Fault 1 throws the refusal and fault 2 deletes from a missing table. The two must differ
        // both in the sentence and in whether the rows are read again.
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("a change that runs") << 0 << true << QString() << false;
        QTest::newRow("changed at another workstation")
            << 1 << false
            << "The list of sample 12 was changed at another workstation after you opened it (Text). Nothing was "
               "saved; your entries are still on the screen."
            << true;
        QTest::newRow("a table held or gone") << 2 << false << "\"Delete\" could not be done. Nothing was changed."
                                             << false;
    }
    void aRefusalKeepsItsOwnSentence()
    {
        QFETCH(int, fault);
        QFETCH(bool, done);
        QFETCH(QString, told);
        QFETCH(bool, refreshed);
        bool refresh = false;
        // The caption is used when the change could not be done. The word "list" and the number 12
        // are used in the refusal, as "The list of sample 12".
        const bool ran = changeOrTell(
            QStringLiteral("probe"), QStringLiteral("cmdDelete_Click"), QStringLiteral("&Delete"),
            QStringLiteral("list"), QStringLiteral("12"),
            [&] {
                if (fault == 1)
                    throw db::ChangedElsewhere(QStringLiteral("Lists"), {}, {QStringLiteral("Text")}, {}, 0);
                if (fault == 2)
                    db::exec(0, "DELETE FROM NoSuchTable");
            },
            [&] { refresh = true; });
        QCOMPARE(ran, done);
        QCOMPARE(refresh, refreshed);
        QCOMPARE(BoxHook::texts(), told.isEmpty() ? QStringList() : QStringList{told});
    }

    // A Save that fails says so once: a refusal in its own sentence with the
    // stored values shown under the typing; any other failure (a table held
    // or taken away, a statement refused half-way, a fault outside the
    // database) in the save's sentence, the typing left as it was and
    // nothing read again; a Save that runs says nothing.
    void aSaveThatFailsIsToldOnce_data()
    {
        using F = frmSaveProbe::Fault;
        // The sentence is built from the words "list entry" and the number 12 that save() passes
        // on.
        const QString notSaved = QStringLiteral("The list entry of sample 12 could not be saved. Nothing was changed.");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("ownSentence");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("refreshed");
        // A refusal is an expected outcome and leaves no entry in the error log; the other
        // failures leave one. So in each failing row either refreshed or logged is 1, not both.
        QTest::addColumn<int>("logged");
        QTest::newRow("a save that runs is not told") << int(F::None) << QString() << true << QString() << 0 << 0;
        QTest::newRow("changed at another workstation: its own sentence, the stored values read again")
            << int(F::ChangedElsewhere) << QString() << false
            << "The list entry of sample 12 was changed at another workstation after you opened it (Text). Nothing "
               "was saved; your entries are still on the screen."
            << 1 << 0;
        QTest::newRow("validated at another workstation: the lock's sentence")
            << int(F::LockTaken) << QString() << false
            << "Sample 12 was validated at another workstation after you opened it. Nothing was saved; your entries "
               "are still on the screen."
            << 1 << 0;
        QTest::newRow("the table taken away: told once, nothing read again")
            << int(F::TableAway) << QString() << false << notSaved << 0 << 1;
        QTest::newRow("a statement refused half-way: none of the save stored")
            << int(F::HalfWay) << QString() << false << notSaved << 0 << 1;
        QTest::newRow("a fault outside the database is told too")
            << int(F::OutsideTheDatabase) << QString() << false << notSaved << 0 << 1;
        QTest::newRow("the caller's own sentence instead of the save's")
            << int(F::HalfWay) << "The batch was not saved." << false << "The batch was not saved." << 0 << 1;
        // The caller's sentence is set here too, yet the refusal is told in its own words, as it
        // names what was changed and says that the entries are still there.
        QTest::newRow("a refusal keeps its sentence over the caller's")
            << int(F::ChangedElsewhere) << "The batch was not saved." << false
            << "The list entry of sample 12 was changed at another workstation after you opened it (Text). Nothing "
               "was saved; your entries are still on the screen."
            << 1 << 0;
    }
    void aSaveThatFailsIsToldOnce()
    {
        QFETCH(int, fault);
        QFETCH(QString, ownSentence);
        QFETCH(bool, saved);
        QFETCH(QString, told);
        QFETCH(int, refreshed);
        QFETCH(int, logged);
        frmSaveProbe f;
        f.fault = frmSaveProbe::Fault(fault);
        f.ownSentence = ownSentence;
        // The text must differ from the loaded "as read", or the record would not count as changed
        // before the save.
        f.txtText->setText(QStringLiteral("typed"));
        // The table is renamed outside the save, so its transaction meets a table that is gone
        // from the start.
        if (f.fault == frmSaveProbe::Fault::TableAway)
            db::exec(0, "ALTER TABLE Lists RENAME TO ListsAway");
        const bool ran = f.save();
        // The name is put back before the first comparison. A failed comparison leaves the
        // function at once, which would keep the table away from the tests that follow, and
        // listRows() below reads it as well.
        if (f.fault == frmSaveProbe::Fault::TableAway)
            db::exec(0, "ALTER TABLE ListsAway RENAME TO Lists");
        QCOMPARE(ran, saved);
        QCOMPARE(BoxHook::texts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(f.refreshed, refreshed);
        // Both rows or neither: a count of 1 would mean that half of the save was kept.
        QCOMPARE(listRows(), saved ? 2 : 0);
        // The typing stays on show, still to be saved, until a save stores it.
        QCOMPARE(f.txtText->text(), QStringLiteral("typed"));
        QCOMPARE(f.rec->changed(), !saved);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'probe'").toInt(), logged);
    }

    // A block validated sample by sample: a refusal part-way says how far it
    // went and that the list is read again, not that nothing was saved.
    void aBlockRefusedPartWaySaysHowFarItWent_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("told");
        // Nothing was validated before the first sample, so the ordinary sentence still holds and
        // no progress is told.
        QTest::newRow("the first sample validated elsewhere: the save's own sentence")
            << "101" << true
            << "Sample 101 was validated at another workstation after you opened it. Nothing was saved; your "
               "entries are still on the screen.";
        // Sample 101 was done before the refusal, so the message tells it apart from 102 and those
        // after it.
        QTest::newRow("a later sample validated elsewhere: the samples before it were validated")
            << "102" << true
            << "Sample 102 was validated at another workstation after the list was read. Sample 101 was validated; "
               "102 and after were not. The list now shows what is stored.";
        // Two samples are done by now and none follows the refused one, so the sentence uses the
        // plural for 101 and 102 and leaves out "and after".
        QTest::newRow("the last sample changed elsewhere")
            << "103" << false
            << "The results of sample 103 were changed at another workstation after the list was read (Result). "
               "Samples 101 and 102 were validated; 103 was not. The list now shows what is stored.";
    }
    void aBlockRefusedPartWaySaysHowFarItWent()
    {
        QFETCH(QString, refused);
        QFETCH(bool, lock);
        QFETCH(QString, told);
        QStringList reached;
        int refreshed = 0;
        // The body is called with one sample number at a time, in the order of the list. The word
        // "validated" is passed in because the message uses it to say what was done to the earlier
        // samples.
        const bool ran = eachOrTell(
            QStringLiteral("probe"), QStringLiteral("cmdValidate_Click"), QStringLiteral("&Validate"),
            QStringLiteral("results"), {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")},
            QStringLiteral("validated"),
            [&](const QString& sample) {
                reached << sample;
                // Returning without an exception counts as this sample validated, so with 103
                // refused the message lists 101 and 102.
                if (sample != refused)
                    return;
                if (lock)
                    throw db::ChangedElsewhere(QStringLiteral("Results"), {}, {}, {}, 0, {QStringLiteral("Valid")});
                throw db::ChangedElsewhere(QStringLiteral("Results"), {}, {QStringLiteral("Result")}, {}, 0);
            },
            [&] { ++refreshed; });
        QVERIFY(!ran);
        // The refused sample is the last one the body was called for, so the block stops there and
        // does not try the rest.
        QCOMPARE(reached.last(), refused);
        // The list is read again once for the whole block, also when the first sample is the one
        // refused.
        QCOMPARE(refreshed, 1);
        QCOMPARE(BoxHook::texts(), QStringList{told});
    }

    // Leaving with typing: Yes runs the save; one that fails is told once,
    // the record stays on show with the typing, and nothing more is asked.
    void leavingAfterAFailedSaveStaysOnTheRecord()
    {
        frmSaveProbe f;
        f.fault = frmSaveProbe::Fault::HalfWay;
        f.txtText->setText(QStringLiteral("typed"));
        // One answer is queued, for the question whether to save. The message about the failed
        // save follows it in the expected texts.
        BoxHook::push(vbYes);
        // A save that returns false keeps the user on the record, although the answer was Yes.
        QVERIFY(!f.leaveGuard().mayLeave());
        QCOMPARE(BoxHook::texts(),
                 (QStringList{QStringLiteral("List Entry has changed. Save?"),
                              QStringLiteral("The list entry of sample 12 could not be saved. Nothing was changed.")}));
        QCOMPARE(f.txtText->text(), QStringLiteral("typed"));
        QVERIFY(f.rec->changed());
        // Row A had been inserted before the fault, so this shows that a save started by the guard
        // is undone as well.
        QCOMPARE(listRows(), 0);
        QCOMPARE(BoxHook::pending(), 0);
    }
};

QV_TEST(TestFailedWrite)
#include "tst_failedwrite.moc"
