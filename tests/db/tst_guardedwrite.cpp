// The guarded write of an edited row, on both engines: only the changed
// columns are written, over the values loaded (bound as read), a row changed,
// deleted or added elsewhere meanwhile is refused with nothing written, and a
// save with nothing changed sends no statement.
#include "db/GuardedWrite.h"
#include "db/Recordset.h"
#include "db/StatementCount.h"
#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include "db/Transaction.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace db;

namespace tst_guardedwrite {

// Sample 1 with a ward stored with an outer blank, a clinical detail over
// two lines and a sample time the server wrote to the microsecond where it can.
void storeSample()
{
    // Ward and ClDetails are bound through asTyped so that the outer blank and the line break
    // reach the table; the tests below compare Ward with its blank included. Columns not named
    // here, GP and UserName among them, are left for the tests that need them empty.
    exec(0, "INSERT INTO Demographics (SampleID, Ward, ClDetails, Clinician, Age, SampleDate) VALUES (1, ?, ?, ?, ?, ?)",
         {asTyped(QStringLiteral("Ward A ")), asTyped(QStringLiteral("line one\r\nline two")), QStringLiteral("Dr One"),
          QStringLiteral("40"), QDateTime(QDate(2026, 3, 1), QTime(9, 30))});
    // A time with more than milliseconds, as the server's clock writes it.
    exec(0, Cnxn(0).dialect().isSQLite() ? QStringLiteral("UPDATE Demographics SET RecDate = '2026-03-01 10:15:00.123456'")
                                         : QStringLiteral("UPDATE Demographics SET RecDate = timestamp '2026-03-01 10:15:00.123756'"));
}

// Reads the row afresh at each call, so it serves both for the values loaded before an edit and
// for the check of what was stored. With no such row it returns an empty Row instead of failing.
Row loadSample()
{
    return rows(0, "SELECT * FROM Demographics WHERE SampleID = 1").value(0);
}

// Builds the edit of one column of sample 1, pairing the value as it was read with the new one.
// The loaded value is passed on untouched, because it is what the guard compares with the stored
// row.
RowEdit editOf(const Row& loaded, const QString& column, const QVariant& now)
{
    RowEdit e{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), 1}}};
    e.set(column, loaded[column].value(), now);
    return e;
}

} // namespace tst_guardedwrite

using namespace tst_guardedwrite;

// The tests share one course: store a row, load it, let something change it or not, then write the
// edit built from the loaded values. A refusal arrives as ChangedElsewhere; a write that went
// through is checked by reading the row again.
class TestGuardedWrite : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // Each column kind, loaded as stored and changed: the write goes through
    // whatever the stored value's blanks, line ends or fraction of a second.
    void aChangedColumnIsWrittenOverItsLoadedValue_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("now");
        QTest::newRow("a text stored with an outer blank") << "Ward" << QVariant(QStringLiteral("Ward B"));
        QTest::newRow("a text of two lines") << "ClDetails" << QVariant(QStringLiteral("one line"));
        // A QDateTime keeps milliseconds only, so the stored fraction of six digits cannot come
        // back whole. The guard still has to recognise the row as untouched.
        QTest::newRow("a time the server kept to the microsecond") << "RecDate"
                                                                 << QVariant(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        // In SQL a comparison with NULL by an equals sign is not true, so the guard must match an
        // empty column in another way or this save would be refused.
        QTest::newRow("a NULL column") << "GP" << QVariant(QStringLiteral("Dr Gee"));
        QTest::newRow("a number") << "Urgent" << QVariant(1);
    }
    void aChangedColumnIsWrittenOverItsLoadedValue()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, now);
        storeSample();
        const Row loaded = loadSample();
        // True means a row was written. Nobody else touched the row, so a refusal here would come
        // from the guard failing to match its own loaded value.
        QVERIFY(writeEdit(Cnxn(0), editOf(loaded, column, now)));
        const Row stored = loadSample();
        // Times are compared as times, since their text may differ between engines; the rest is
        // compared as text, which makes the number 1 equal to a stored 1 of whatever integer type.
        if (now.typeId() == QMetaType::QDateTime)
            QCOMPARE(stored[column].toDateTime(), now.toDateTime());
        else
            QCOMPARE(stored[column].toString(), now.toString());
        // In the rows that change another column, Ward must keep its blank, which shows that the
        // write did not send back columns it had no change for.
        QCOMPARE(stored["Ward"].toString(), column == "Ward" ? now.toString() : QStringLiteral("Ward A "));
    }

    // Another workstation changed a column between this one's load and save.
    void aRowChangedElsewhereIsRefused_data()
    {
        // Not purely a column name: the endings -case and -held choose a variant of the test and
        // are taken off or replaced before any SQL is built.
        QTest::addColumn<QString>("otherColumn");
        QTest::addColumn<QString>("savedColumn");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the same column: refused") << "Clinician" << "Clinician" << true;
        QTest::newRow("another column: kept, and the save goes through") << "Age" << "Clinician" << false;
        QTest::newRow("a case change only: the same text to the laboratory") << "Clinician-case" << "Clinician" << false;
        QTest::newRow("a column held unchanged: refused, named") << "Age-held" << "Clinician" << true;
    }
    void aRowChangedElsewhereIsRefused()
    {
        QFETCH(QString, otherColumn);
        QFETCH(QString, savedColumn);
        QFETCH(bool, refused);
        storeSample();
        const Row loaded = loadSample();
        // The other workstation's update runs on its own connection and outside a transaction, so
        // it is stored by the time the save is tried.
        Connection other;
        QVERIFY(qvtest::openSecond(other));
        const bool held = otherColumn.endsWith(QLatin1String("-held"));
        // Dr One was loaded and DR ONE is now stored. The guard must see these as equal, and the
        // save of Dr Two then goes through.
        if (otherColumn == "Clinician-case")
            exec(other, "UPDATE Demographics SET Clinician = 'DR ONE' WHERE SampleID = 1");
        else
            exec(other, QStringLiteral("UPDATE Demographics SET %1 = 'elsewhere' WHERE SampleID = 1")
                            .arg(held ? QStringLiteral("Age") : otherColumn));
        RowEdit e = editOf(loaded, savedColumn, QStringLiteral("Dr Two"));
        // A column listed as unchanged is compared but not written. Without this entry the changed
        // Age would go unnoticed, as in the second row, where the same change is let through.
        if (held)
            e.unchanged.append({QStringLiteral("Age"), loaded["Age"].value()});
        // The failure line inside the try matters: without it a save that wrongly went through
        // would raise nothing and only the later checks could show it.
        if (refused) {
            try {
                writeEdit(Cnxn(0), e);
                QFAIL("the save went through");
            } catch (const ChangedElsewhere& x) {
                QCOMPARE(x.table(), QStringLiteral("Demographics"));
                // Only what the other workstation changed is named, never the column typed here.
                const QStringList named = held ? QStringList{QStringLiteral("Age")} : QStringList{savedColumn};
                QCOMPARE(x.columns(), named);
            }
            // The other workstation's value must have survived. In the held case the typed
            // Clinician must still be Dr One too, so the refusal left no part of the edit behind.
            QCOMPARE(loadSample()[held ? QStringLiteral("Age") : savedColumn].toString(), QStringLiteral("elsewhere"));
            if (held)
                QCOMPARE(loadSample()[savedColumn].toString(), QStringLiteral("Dr One"));
        } else {
            QVERIFY(writeEdit(Cnxn(0), e));
            QCOMPARE(loadSample()[savedColumn].toString(), QStringLiteral("Dr Two"));
            // The other workstation's Age is still there after the save, because the edit wrote
            // Clinician alone.
            if (otherColumn == "Age")
                QCOMPARE(loadSample()["Age"].toString(), QStringLiteral("elsewhere"));
        }
    }

    // The record's lock (Valid) travels with every edit as read: a record
    // validated elsewhere meanwhile is refused whatever the save changes, and
    // one read validated is never written, not even by a second save; only
    // the road that lifts the lock writes over it.
    void aRecordLockedElsewhereIsNeverWrittenOver_data()
    {
        // The first two columns are the values of Valid before the load and just before the save.
        // The outcome tells a refusal over the lock from one over an ordinary change.
        QTest::addColumn<int>("validAtLoad");
        QTest::addColumn<int>("validMeanwhile");
        QTest::addColumn<QString>("otherColumn");
        QTest::addColumn<bool>("liftsTheLock");
        QTest::addColumn<QString>("outcome"); // written, locked, changed
        QTest::newRow("open, validated elsewhere meanwhile: refused as locked") << 0 << 1 << "" << false << "locked";
        QTest::newRow("validated elsewhere and the column typed here changed too: locked, the column named")
            << 0 << 1 << "Clinician" << false << "locked";
        QTest::newRow("read validated (a second save after the refusal): refused, no statement")
            << 1 << 1 << "" << false << "locked";
        QTest::newRow("unvalidated elsewhere meanwhile: refused as changed") << 1 << 0 << "" << true << "changed";
        QTest::newRow("read validated and unvalidated by its own road: written") << 1 << 1 << "" << true << "written";
        QTest::newRow("open and still open: written") << 0 << 0 << "" << false << "written";
        QTest::newRow("open, another column changed meanwhile: written, the other kept")
            << 0 << 0 << "Age" << false << "written";
    }
    void aRecordLockedElsewhereIsNeverWrittenOver()
    {
        QFETCH(int, validAtLoad);
        QFETCH(int, validMeanwhile);
        QFETCH(QString, otherColumn);
        QFETCH(bool, liftsTheLock);
        QFETCH(QString, outcome);
        storeSample();
        // Set before the load, so the loaded row carries this value, and the other connection's
        // later update is what makes the stored one differ.
        exec(0, "UPDATE Demographics SET Valid = ? WHERE SampleID = 1", {validAtLoad});
        const Row loaded = loadSample();
        Connection other;
        QVERIFY(qvtest::openSecond(other));
        exec(other, "UPDATE Demographics SET Valid = ? WHERE SampleID = 1", {validMeanwhile});
        if (!otherColumn.isEmpty())
            exec(other, QStringLiteral("UPDATE Demographics SET %1 = 'elsewhere' WHERE SampleID = 1").arg(otherColumn));
        RowEdit e = editOf(loaded, QStringLiteral("Ward"), QStringLiteral("Ward B"));
        // The lock goes along with the value as read. Loaded as 0 and stored as 1, the row is
        // refused as locked even though the edit itself changes only Ward.
        e.lock.append({QStringLiteral("Valid"), loaded["Valid"].value()});
        // Lifting the lock makes Valid a changed column as well, from its loaded value to 0. Read
        // as 1 and still 1, it is written; read as 1 but already 0 elsewhere, the loaded value no
        // longer fits and the outcome is changed.
        if (liftsTheLock)
            e.set(QStringLiteral("Valid"), loaded["Valid"].value(), 0);
        // Here the typed column has been changed on both sides: Dr One was loaded, elsewhere is
        // stored and Dr Two is typed. The refusal must report the lock and also name the column.
        if (otherColumn == "Clinician")
            e.set(QStringLiteral("Clinician"), loaded["Clinician"].value(), QStringLiteral("Dr Two"));
        db::countStatements(true);
        // The counter is read as a starting point and only the difference is used, so statements
        // counted earlier do not matter.
        const qint64 before = db::statementCount().statements;
        try {
            writeEdit(Cnxn(0), e);
            // Reached only when nothing was thrown, so a save that should have been refused fails
            // here with its expected outcome shown.
            QCOMPARE(outcome, QStringLiteral("written"));
            QCOMPARE(loadSample()["Ward"].toString(), QStringLiteral("Ward B"));
            if (otherColumn == "Age")
                QCOMPARE(loadSample()["Age"].toString(), QStringLiteral("elsewhere"));
        } catch (const ChangedElsewhere& x) {
            // An unexpected refusal is caught by this comparison too, since neither locked nor
            // changed equals written.
            QCOMPARE(x.lockTaken() ? QStringLiteral("locked") : QStringLiteral("changed"), outcome);
            if (x.lockTaken())
                QCOMPARE(x.locksTaken(), QStringList{QStringLiteral("Valid")});
            // The loaded Valid of 1 is reason enough to refuse, so the decision must be made
            // without asking the database.
            if (validAtLoad == 1 && !liftsTheLock)
                QCOMPARE(db::statementCount().statements - before, qint64(0));
            if (otherColumn == "Clinician")
                QVERIFY(x.columns().contains(QStringLiteral("Clinician")));
            // Ward was changed by this workstation alone, so naming it would send the user looking
            // for a conflict that is not there.
            QVERIFY(!x.columns().contains(QStringLiteral("Ward")));
            QCOMPARE(loadSample()["Ward"].toString(), QStringLiteral("Ward A "));
        }
        db::countStatements(false);
    }

    void aRowDeletedElsewhereIsRefused()
    {
        storeSample();
        const Row loaded = loadSample();
        exec(0, "DELETE FROM Demographics WHERE SampleID = 1");
        // No row fits the key any more. That must raise the refusal, neither passing for a
        // successful save nor putting the deleted row back, hence the count of 0.
        QVERIFY_THROWS_EXCEPTION(ChangedElsewhere, writeEdit(Cnxn(0), editOf(loaded, "Ward", QStringLiteral("x"))));
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Demographics").toInt(), 0);
    }

    // Nothing changed: no statement, nothing stamped.
    void anEditWithNothingChangedSendsNothing()
    {
        storeSample();
        RowEdit e{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), 1}}};
        countStatements(true);
        const qint64 before = statementCount().statements;
        // The edit has a key but no column set, and a stamp is handed over with it. The stamp
        // alone must not count as a change: the result is false and UserName stays NULL.
        QVERIFY(!writeEdit(Cnxn(0), e, {{QStringLiteral("UserName"), QStringLiteral("Tester")}}));
        QCOMPARE(statementCount().statements, before);
        countStatements(false);
        QVERIFY(loadSample()["UserName"].isNull());
    }

    // One statement per changed row, the stamps riding on it.
    void theStampsRideOnTheChange()
    {
        storeSample();
        const Row loaded = loadSample();
        countStatements(true);
        const qint64 before = statementCount().statements;
        writeEdit(Cnxn(0), editOf(loaded, "Ward", QStringLiteral("Ward C")), {{QStringLiteral("UserName"), QStringLiteral("Tester")}});
        // Exactly 1 means that the stamp went out in the same statement as Ward and that the guard
        // did not read the row beforehand. The check read comes after counting has ended.
        QCOMPARE(statementCount().statements - before, 1);
        countStatements(false);
        QCOMPARE(loadSample()["UserName"].toString(), QStringLiteral("Tester"));
    }

    // A record loaded without a row: its first save inserts, unless another
    // workstation stored the row meanwhile.
    void aFirstSaveInsertsOnlyWhileTheRowIsAbsent_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("storedMeanwhile");
        QTest::newRow("a table keyed by the sample, still absent") << "Demographics" << false;
        QTest::newRow("a table keyed by the sample, stored meanwhile") << "Demographics" << true;
        QTest::newRow("a table without a unique key, still absent") << "SemenResults" << false;
        QTest::newRow("a table without a unique key, stored meanwhile") << "SemenResults" << true;
    }
    void aFirstSaveInsertsOnlyWhileTheRowIsAbsent()
    {
        QFETCH(QString, table);
        QFETCH(bool, storedMeanwhile);
        // Each table needs a text column that the test can both fill beforehand and edit.
        const QString column = table == "Demographics" ? QStringLiteral("Ward") : QStringLiteral("Volume");
        if (storedMeanwhile)
            exec(0, QStringLiteral("INSERT INTO %1 (SampleID, %2) VALUES (7, 'first')").arg(table, column));
        RowEdit e{table, {{QStringLiteral("SampleID"), 7}}};
        // Turns the edit into an insert. There is no earlier value to compare, so the loaded one
        // is given as an empty QVariant and the absence of the row is the condition.
        e.existed = false;
        e.set(column, QVariant(), QStringLiteral("second"));
        // Opened after the competing row was stored, so that row does not depend on how this
        // transaction ends.
        Transaction tx;
        if (storedMeanwhile)
            QVERIFY_THROWS_EXCEPTION(ChangedElsewhere, writeEdit(Cnxn(0), e));
        else
            QVERIFY(writeEdit(Cnxn(0), e));
        tx.commit();
        // One row is expected in both cases: the earlier one kept as first, or the new one as
        // second. A count of 2 would mean that the table without a unique key had received a
        // duplicate.
        QCOMPARE(scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
        QCOMPARE(scalar(0, QStringLiteral("SELECT %1 FROM %2").arg(column, table)).toString(),
                 storedMeanwhile ? QStringLiteral("first") : QStringLiteral("second"));
    }

    // A grid's rows new since the load go in together where they share their
    // columns and the key is unique; one stored meanwhile refuses them all;
    // rows of other columns go in one by one, each only while absent.
    void newRowsOfAGridGoInTogether_data()
    {
        QTest::addColumn<bool>("sameColumns");
        QTest::addColumn<bool>("storedMeanwhile");
        QTest::addColumn<int>("statements");
        QTest::newRow("all still absent: one statement") << true << false << 1;
        QTest::newRow("one stored meanwhile: none added, the refused row read to be named") << true << true << 2;
        QTest::newRow("other columns: each in turn") << false << false << 3;
    }
    void newRowsOfAGridGoInTogether()
    {
        QFETCH(bool, sameColumns);
        QFETCH(bool, storedMeanwhile);
        QFETCH(int, statements);
        // Takes the key of the middle row of the grid with a different result, R, so the refusal
        // must pick out that row from among three.
        if (storedMeanwhile)
            exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI) VALUES (5, 1, 'AB2', 'R')");
        QList<RowEdit> edits;
        for (int n = 1; n <= 3; ++n) {
            RowEdit e{QStringLiteral("Sensitivities"),
                      {{QStringLiteral("SampleID"), 5},
                       {QStringLiteral("IsolateNumber"), 1},
                       {QStringLiteral("AntibioticCode"), QStringLiteral("AB%1").arg(n)}}};
            e.existed = false;
            e.set(QStringLiteral("RSI"), QVariant(), QStringLiteral("S"));
            // Gives the middle row a column that the other two lack. The three then cannot share
            // one insert, and the expected count rises from 1 to 3.
            if (!sameColumns && n == 2)
                e.set(QStringLiteral("Result"), QVariant(), QStringLiteral("12"));
            edits.append(e);
        }
        // Opened before the count starts and ended after it stops, so only the statements of
        // writeEdits fall into the measured span.
        Transaction tx;
        countStatements(true);
        const qint64 before = statementCount().statements;
        if (storedMeanwhile) {
            // The refusal names the row stored elsewhere (AB2), not the grid's first.
            try {
                writeEdits(Cnxn(0), edits, {{QStringLiteral("UserName"), "T"}});
                QFAIL("a row stored meanwhile was not refused");
            } catch (const ChangedElsewhere& e) {
                // The key keeps the order in which it was given, so the pair at index 2 is the
                // antibiotic code.
                QCOMPARE(e.key().value(2).second.toString(), QStringLiteral("AB2"));
                QCOMPARE(e.columns(), QStringList{QStringLiteral("RSI")});
            }
        } else
            QVERIFY(writeEdits(Cnxn(0), edits, {{QStringLiteral("UserName"), "T"}}));
        QCOMPARE(statementCount().statements - before, qint64(statements));
        countStatements(false);
        if (storedMeanwhile)
            tx.rollback();
        else
            tx.commit();
        // The result S and the stamp T together mark rows written by this save. After a refusal
        // there must be none, not even AB1, which was free; otherwise all three carry both.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Sensitivities WHERE RSI = 'S' AND UserName = 'T'").toInt(),
                 storedMeanwhile ? 0 : 3);
        // The total after a refusal is 1, the row stored beforehand.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Sensitivities").toInt(), storedMeanwhile ? 1 : 3);
    }

    // A road that acts on a record shown without its row (a validation with
    // nothing typed) is refused as a row stored meanwhile, naming its lock
    // when the row came in locked.
    void aRowLoadedAbsentWithNothingTypedIsRefusedOnceStored_data()
    {
        QTest::addColumn<bool>("withLock");
        QTest::addColumn<bool>("lockTaken");
        QTest::newRow("no lock held") << false << false;
        QTest::newRow("its lock held, stored unlocked") << true << false;
        QTest::newRow("its lock held, stored locked") << true << true;
    }
    void aRowLoadedAbsentWithNothingTypedIsRefusedOnceStored()
    {
        QFETCH(bool, withLock);
        QFETCH(bool, lockTaken);
        RowEdit e{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), 7}}};
        e.existed = false;
        // The expected value is 0, an open record. Only a stored value that departs from it counts
        // as a lock taken, so the row stored with 0 is refused without naming the lock.
        if (withLock)
            e.lock = {{QStringLiteral("Valid"), 0}};
        // The row is still absent, as it was when loaded, so this first call must pass. The same
        // edit is checked again after the insert, and the stored row is the only difference.
        checkAsLoaded(Cnxn(0), e);
        exec(0, "INSERT INTO Demographics (SampleID, Valid) VALUES (7, ?)", {lockTaken ? 1 : 0});
        try {
            checkAsLoaded(Cnxn(0), e);
            QFAIL("a row stored meanwhile was not refused");
        } catch (const ChangedElsewhere& refused) {
            // With Valid stored as 1 and the lock listed, this is true; in the other two rows it
            // is false, although the refusal itself comes all the same.
            QCOMPARE(refused.lockTaken(), lockTaken);
            // Nothing was typed, so there is no column to name.
            QVERIFY(refused.columns().isEmpty());
        }
    }

    void aGuardedDeleteTakesOnlyTheRowAsLoaded()
    {
        storeSample();
        const Row loaded = loadSample();
        exec(0, "UPDATE Demographics SET Ward = 'moved' WHERE SampleID = 1");
        // The key still fits but Ward is now moved and not the loaded text, so the delete must be
        // refused and the row kept.
        QVERIFY_THROWS_EXCEPTION(ChangedElsewhere,
                                 deleteLoaded(Cnxn(0), "Demographics", {{"SampleID", 1}}, {{"Ward", loaded["Ward"].value()}}));
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Demographics").toInt(), 1);
        // Given the value that is really stored, the same call removes the row, which shows that
        // the earlier refusal was due to Ward alone.
        deleteLoaded(Cnxn(0), "Demographics", {{"SampleID", 1}}, {{"Ward", QStringLiteral("moved")}});
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Demographics").toInt(), 0);
    }

    // The recordset's own optimistic update finds a row whose text was stored
    // with an outer blank and which nobody touched.
    void aRecordsetUpdatesARowStoredWithAnOuterBlank()
    {
        storeSample();
        Recordset rs;
        // Ward is loaded with its outer blank and changed below. The update has to find the row by
        // that loaded text, so a comparison with the blank trimmed on one side only would miss it.
        RecOpenServer(0, rs, "SELECT SampleID, Ward, Age FROM Demographics WHERE SampleID = 1");
        rs.setValue("Ward", QStringLiteral("Ward D"));
        rs.update();
        QCOMPARE(loadSample()["Ward"].toString(), QStringLiteral("Ward D"));
        Recordset all;
        // The second recordset reads the two-line text and the time with the fine fraction. Its
        // delete has to find the row in spite of both, and the count of 0 shows that it did.
        RecOpenServer(0, all, "SELECT SampleID, ClDetails, RecDate FROM Demographics WHERE SampleID = 1");
        all.setUpdateTable("Demographics", {});
        all.deleteCurrent();
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Demographics").toInt(), 0);
    }
};

QV_TEST(TestGuardedWrite)
#include "tst_guardedwrite.moc"
