// A semen sample's rows: only what changed is written, over what was loaded;
// a new sample's rows as shown; the morphology pair; the comments; the print
// request; one transaction for an action.
#include "results/EntryFixture.h"
#include "db/StatementCount.h"
#include "frame/core/basOptions.h"
#include "histology/SemenStore.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_semenstore {
// Added to a lab number to get the stored SampleID, so sample 41 is stored as 50000041. init()
// puts it in SEMENOFFSET before each test.
constexpr qint64 Offset = 50000000;

// A stored sample: demographics, results, the morphology pair and a comment.
void storeSample(qint64 id)
{
    // The hospital is 'Farley' while over() gives the action 'Pellbrook', and DateTimeDemographics
    // is left unset, so a test can tell whether a save stamped this row.
    db::exec(0, "INSERT INTO Demographics (SampleID, PatName, Ward, Hospital, Sex, Valid) "
                "VALUES (?, 'John Byrne', 'Ward A', 'Farley', 'M', 0)",
             {id});
    // The row belongs to 'AB' and the actions run as 'TE', so UserName shows afterwards whether a
    // save wrote here. Valid 0 leaves the analysis open to changes.
    db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, SemenCount, Consistency, Valid, UserName) "
                "VALUES (?, '3', '45', 'Watery', 0, 'AB')",
             {id});
    // The morphology is a pair of GenericResults rows told apart by TestName: the value here, and
    // its title in the next insert.
    db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result, UserName) VALUES (?, 'SemenMorphResult', '4', 'AB')",
             {id});
    db::exec(0, "INSERT INTO GenericResults (SampleID, TestName, Result, UserName) "
                "VALUES (?, 'SemenMorphDescription', '% Normal Forms', 'AB')",
             {id});
    // The line break is stored as CR LF, the same form that a save gives to a comment typed with a
    // bare LF.
    db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment, UserName) VALUES (?, 'Semen', ?, 'AB')",
             {id, QStringLiteral("Sample late\r\nsecond line")});
}

// An action over the rows as loaded, changing nothing yet.
qv::SemenSave over(const qv::SemenRows& r, qint64 id)
{
    // Describes a save as edits keyed on SampleID, without any column set. A test then calls set()
    // on the edits, or fills the comments, morphology or print fields, before passing it to
    // SaveSemenSample.
    qv::SemenSave s;
    s.stored = id;
    s.user = QStringLiteral("TE");
    s.hospital = QStringLiteral("Pellbrook");
    s.demographics = db::RowEdit{QStringLiteral("Demographics"), {{QStringLiteral("SampleID"), id}}};
    // Whether the row was there at load time is fixed here: a save updates a row that existed and
    // inserts one that did not. It is not looked up again, so a row stored after the load makes
    // the insert refuse.
    s.demographics.existed = r.demographics.has_value();
    s.results = db::RowEdit{QStringLiteral("SemenResults"), {{QStringLiteral("SampleID"), id}}};
    s.results.existed = r.results.has_value();
    return s;
}

// The value a column had at load time, for use as the old value in set(). Without a loaded row it
// is a null QVariant, the same old value that the new sample test passes by hand.
QVariant loaded(const std::optional<db::Row>& r, const char* column)
{
    return r ? (*r)[QString::fromLatin1(column)].value() : QVariant();
}

// A NULL column comes back as an empty string, so the checks for NULL call db::scalar directly
// instead of using this.
QString stored(const char* sql, qint64 id)
{
    return db::scalar(0, sql, {id}).toString();
}

} // namespace tst_semenstore

} // namespace

using namespace tst_semenstore;

// Most tests follow one path: store rows, load them, build an action from what was loaded, and
// save it. Where another workstation matters, its change is made by direct SQL between the load
// and the save, which leaves the action with outdated values. Results are then read back mostly
// with plain SQL, so that the store is not checked only through its own loading functions.
class TestSemenStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each of its data rows. The offset has to be
    // set again every time because storedNumbers() replaces it with another one.
    void init()
    {
        reset();
        qv::SEMENOFFSET.setAll(double(Offset));
    }

    void storedNumbers()
    {
        QCOMPARE(qv::SemenStoredNumber(41), Offset + 41);
        // 3000000000 + 2147483647, the largest signed 32-bit number, gives 5147483647. The sum has
        // to be made in 64 bits, and a double holds whole numbers of this size exactly.
        qv::SEMENOFFSET.setAll(3000000000.0);
        QCOMPARE(qv::SemenStoredNumber(2147483647), 5147483647LL); // beyond 32 bits
    }

    void loadsEachRowAsStored()
    {
        const qint64 id = qv::SemenStoredNumber(41);
        storeSample(id);
        const qv::SemenRows r = qv::LoadSemenRows(id);
        QVERIFY(r.demographics && r.results && r.morphologyValue && r.morphologyTitle && r.semenComment);
        // storeSample() writes only the 'Semen' comment, so the demographic one must come back as
        // an empty optional and not as a row with blank text.
        QVERIFY(!r.demographicComment);
        QCOMPARE((*r.semenComment)["Comment"].toString(), QStringLiteral("Sample late\r\nsecond line"));
        QCOMPARE((*r.morphologyTitle)["Result"].toString(), qv::NormalFormsTitle);
        // Number 42 is never stored. An absent sample loads as empty optionals without an error,
        // and over() relies on that to mark its rows as new.
        const qv::SemenRows none = qv::LoadSemenRows(qv::SemenStoredNumber(42));
        QVERIFY(!none.demographics && !none.results && !none.morphologyValue && !none.semenComment);
    }

    // A save writes the columns changed on screen over the values loaded, and
    // stamps only a row that had a change; another workstation's change to
    // another column stays; one to the same column refuses the whole action.
    void writesOnlyWhatChangedOverWhatWasLoaded_data()
    {
        // An empty string means that no other workstation intervenes.
        QTest::addColumn<QString>("elsewhere"); // column of SemenResults changed by another workstation
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing changed elsewhere") << "" << false;
        QTest::newRow("another column changed elsewhere is kept") << "Consistency" << false;
        QTest::newRow("the same column changed elsewhere refuses everything") << "SemenCount" << true;
    }
    void writesOnlyWhatChangedOverWhatWasLoaded()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        const qint64 id = qv::SemenStoredNumber(41);
        storeSample(id);
        const qv::SemenRows r = qv::LoadSemenRows(id);
        // This runs after the load, so r still holds the old values. A column name cannot be a
        // bound parameter, so it is put into the text; it comes only from the data rows above.
        if (!elsewhere.isEmpty())
            db::exec(0, QStringLiteral("UPDATE SemenResults SET %1 = 'Elsewhere' WHERE SampleID = ?").arg(elsewhere), {id});
        qv::SemenSave s = over(r, id);
        // Column, value as loaded, new value: 45 becomes 60. The loaded value is what a save
        // compares with the stored one to notice a change made elsewhere.
        s.results.set(QStringLiteral("SemenCount"), loaded(r.results, "SemenCount"), QStringLiteral("60"));
        // The comment has no conflict of its own. It is in the action to show that a conflict in
        // SemenResults holds back the other tables too.
        s.comments.append({QStringLiteral("Semen"), r.semenComment, QStringLiteral("Sample very late"),
                           QStringLiteral("Semen Comment")});
        if (refused) {
            try {
                qv::SaveSemenSample(s);
                QFAIL("saved over a change made elsewhere");
            } catch (const db::ChangedElsewhere& e) {
                // Only the column in conflict is named, not the comment that was refused along
                // with it.
                QCOMPARE(e.columns(), QStringList{QStringLiteral("SemenCount")});
            }
            QCOMPARE(stored("SELECT Comment FROM Observations WHERE SampleID = ?", id),
                     QStringLiteral("Sample late\r\nsecond line"));
            QCOMPARE(stored("SELECT UserName FROM SemenResults WHERE SampleID = ?", id), QStringLiteral("AB"));
            return;
        }
        qv::SaveSemenSample(s);
        QCOMPARE(stored("SELECT SemenCount FROM SemenResults WHERE SampleID = ?", id), QStringLiteral("60"));
        // With "Consistency" changed elsewhere, the update must leave that column alone. Writing
        // the whole loaded row back would restore 'Watery' and lose the other user's value.
        QCOMPARE(stored("SELECT Consistency FROM SemenResults WHERE SampleID = ?", id),
                 elsewhere.isEmpty() ? QStringLiteral("Watery") : QStringLiteral("Elsewhere"));
        QCOMPARE(stored("SELECT UserName FROM SemenResults WHERE SampleID = ?", id), QStringLiteral("TE"));
        QCOMPARE(stored("SELECT Comment FROM Observations WHERE SampleID = ?", id), QStringLiteral("Sample very late"));
        // The demographics had no change: neither the site nor the time stamped.
        QCOMPARE(stored("SELECT Hospital FROM Demographics WHERE SampleID = ?", id), QStringLiteral("Farley"));
        QVERIFY(db::scalar(0, "SELECT DateTimeDemographics FROM Demographics WHERE SampleID = ?", {id}).isNull());
        // An edited comment keeps the user who first wrote it, though 'TE' changed the text. Only
        // an added comment takes the user of the action, as comments() shows.
        QCOMPARE(stored("SELECT UserName FROM Observations WHERE SampleID = ?", id), QStringLiteral("AB"));
    }

    void nothingChangedSendsNoStatement()
    {
        const qint64 id = qv::SemenStoredNumber(41);
        storeSample(id);
        // The rows are loaded before counting starts, so that the SELECTs of the load are not
        // counted as part of the save.
        const qv::SemenSave s = over(qv::LoadSemenRows(id), id);
        db::countStatements(true);
        // The count is taken as a difference, so statements counted earlier do not matter.
        const qint64 before = db::statementCount().statements;
        qv::SaveSemenSample(s);
        const qint64 sent = db::statementCount().statements - before;
        // Counting is switched off before the comparison because a failed QCOMPARE returns at once
        // and would leave it on for the tests that follow.
        db::countStatements(false);
        QCOMPARE(sent, 0);
    }

    // A new sample's rows are inserted with what the screen gives, and the
    // demographics stamped once; a row stored meanwhile by another workstation
    // refuses the insert.
    void aNewSampleIsInsertedOnlyWhileAbsent()
    {
        const qint64 id = qv::SemenStoredNumber(43);
        // Nothing is stored under 43, so existed is false for both rows and the save has to insert
        // them.
        qv::SemenSave s = over(qv::LoadSemenRows(id), id);
        s.demographics.set(QStringLiteral("PatName"), QVariant(), QStringLiteral("John O'Neill"));
        s.demographics.set(QStringLiteral("Sex"), QVariant(), QStringLiteral("M"));
        s.results.set(QStringLiteral("Volume"), QVariant(), QStringLiteral("3"));
        // The two empty optionals say that neither row of the pair was loaded, so both are added.
        s.morphology = qv::SemenMorphologyEdit{{}, {}, QStringLiteral("4"), qv::NormalFormsTitle};
        qv::SaveSemenSample(s);
        QCOMPARE(stored("SELECT Hospital FROM Demographics WHERE SampleID = ?", id), QStringLiteral("Pellbrook"));
        // In SQL a sum with a NULL is NULL, which stored() would return as an empty string.
        // Getting "0" therefore proves that both columns were filled, though the action set
        // neither.
        QCOMPARE(stored("SELECT Fasting + Faxed FROM Demographics WHERE SampleID = ?", id), QStringLiteral("0"));
        QVERIFY(!db::scalar(0, "SELECT DateTimeDemographics FROM Demographics WHERE SampleID = ?", {id}).isNull());
        // The action never sets PatSound, yet the inserted row must have a value in it.
        QVERIFY(!db::scalar(0, "SELECT PatSound FROM Demographics WHERE SampleID = ?", {id}).isNull());
        QCOMPARE(qv::LoadSemenMorphology(id).title, qv::NormalFormsTitle);
        QCOMPARE(qv::LoadSemenResult(id)->Volume, QStringLiteral("3"));
        // The first save plays the other workstation: s still says that the rows do not exist, but
        // now they do. Saving the same action twice must therefore refuse and not add or
        // overwrite.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, qv::SaveSemenSample(s));
    }

    // The morphology pair: an emptied value deletes both rows as loaded; a
    // value changed elsewhere refuses, named as the user knows it.
    void theMorphologyPair()
    {
        const qint64 id = qv::SemenStoredNumber(44);
        storeSample(id);
        qv::SemenRows r = qv::LoadSemenRows(id);
        qv::SemenSave s = over(r, id);
        s.morphology = qv::SemenMorphologyEdit{r.morphologyValue, r.morphologyTitle, QStringLiteral("5"), qv::NormalFormsTitle};
        // The action was built on the value '4' and wants '5'. With '6' stored in between, the
        // loaded value no longer matches and the save must refuse.
        db::exec(0, "UPDATE GenericResults SET Result = '6' WHERE SampleID = ? AND TestName = 'SemenMorphResult'", {id});
        try {
            qv::SaveSemenSample(s);
            QFAIL("saved over a morphology changed elsewhere");
        } catch (const db::ChangedElsewhere& e) {
            // The user sees one "Morphology" field, so neither the column Result nor the TestName
            // may appear here.
            QCOMPARE(e.columns(), QStringList{QStringLiteral("Morphology")});
        }
        // A fresh load is needed: the old r still holds '4' against the stored '6', and the delete
        // below would be refused as well.
        r = qv::LoadSemenRows(id);
        s = over(r, id);
        // A value of blanks counts as emptied. Its title goes too, although the edit still carries
        // one, so the count below is 0.
        s.morphology = qv::SemenMorphologyEdit{r.morphologyValue, r.morphologyTitle, QStringLiteral("  "), qv::NormalFormsTitle};
        qv::SaveSemenSample(s);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM GenericResults WHERE SampleID = ?", {id}).toInt(), 0);
    }

    // A validated analysis takes no write of what its validation closes,
    // whatever the action changes (the results, the morphology pair alone, a
    // comment, the requester), validated when read or since: the whole action
    // is refused as validated and nothing of it is kept. The patient's
    // identity stays open, and the un-validation (a change of Valid) goes.
    void aValidatedAnalysisTakesNoWrite_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("readValidated"); // else validated after the read
        QTest::addColumn<bool>("refused");
        // Each change is tried with both orders of validation, and the expected outcome is the
        // same in both, which gives twelve data rows.
        for (const bool read : {false, true}) {
            const char* when = read ? "read validated" : "validated since";
            QTest::addRow("%s: the count", when) << "count" << read << true;
            QTest::addRow("%s: the morphology alone", when) << "morphology" << read << true;
            QTest::addRow("%s: the semen comment alone", when) << "comment" << read << true;
            QTest::addRow("%s: the ward", when) << "ward" << read << true;
            QTest::addRow("%s: the patient's name", when) << "name" << read << false;
            QTest::addRow("%s: un-validated with the count", when) << "unvalidate" << read << false;
        }
    }
    void aValidatedAnalysisTakesNoWrite()
    {
        QFETCH(QString, change);
        QFETCH(bool, readValidated);
        QFETCH(bool, refused);
        const qint64 id = qv::SemenStoredNumber(49);
        storeSample(id);
        if (readValidated)
            db::exec(0, "UPDATE SemenResults SET Valid = 1 WHERE SampleID = ?", {id});
        const qv::SemenRows r = qv::LoadSemenRows(id);
        qv::SemenSave s = over(r, id);
        // The lock names a column that the action depends on without changing it. If the sample
        // was read validated, the loaded 1 equals the stored 1, so comparing the two is not
        // enough: the save must refuse in that case too.
        s.results.lock = {{QStringLiteral("Valid"), loaded(r.results, "Valid")}};
        // Validated after the load, so the lock still carries 0 while the row holds 1.
        if (!readValidated)
            db::exec(0, "UPDATE SemenResults SET Valid = 1 WHERE SampleID = ?", {id});
        if (change == QLatin1String("count") || change == QLatin1String("unvalidate"))
            s.results.set(QStringLiteral("SemenCount"), loaded(r.results, "SemenCount"), QStringLiteral("80"));
        // The old value is written as 1 and not taken from r, because in the "validated since"
        // rows r was loaded with 0 and a set from 0 to 0 would be no change.
        if (change == QLatin1String("unvalidate"))
            s.results.set(QStringLiteral("Valid"), 1, 0);
        // Nothing in SemenResults changes here, yet the lock on that row must still stop a write
        // to GenericResults. The comment and ward cases test the same for their tables.
        if (change == QLatin1String("morphology"))
            s.morphology = qv::SemenMorphologyEdit{r.morphologyValue, r.morphologyTitle, QStringLiteral("9"), qv::NormalFormsTitle};
        if (change == QLatin1String("comment"))
            s.comments.append({QStringLiteral("Semen"), r.semenComment, QStringLiteral("Late again"), QStringLiteral("Semen Comment")});
        if (change == QLatin1String("ward"))
            s.demographics.set(QStringLiteral("Ward"), loaded(r.demographics, "Ward"), QStringLiteral("Ward B"));
        if (change == QLatin1String("name"))
            s.demographics.set(QStringLiteral("PatName"), loaded(r.demographics, "PatName"), QStringLiteral("John Burns"));
        if (!refused) {
            qv::SaveSemenSample(s);
            if (change == QLatin1String("name"))
                QCOMPARE(stored("SELECT PatName FROM Demographics WHERE SampleID = ?", id), QStringLiteral("John Burns"));
            else
                QCOMPARE(stored("SELECT SemenCount FROM SemenResults WHERE SampleID = ?", id), QStringLiteral("80"));
            return;
        }
        try {
            qv::SaveSemenSample(s);
            QFAIL("written over a validated analysis");
        } catch (const db::ChangedElsewhere& e) {
            // The refusal is reported through the locks and not as a column conflict, so a caller
            // can tell a validated analysis from an ordinary change made elsewhere.
            QCOMPARE(e.locksTaken(), QStringList{QStringLiteral("Valid")});
        }
        // All four values are checked whatever the data row changed, so a partial write to any of
        // these tables is found.
        QCOMPARE(stored("SELECT SemenCount FROM SemenResults WHERE SampleID = ?", id), QStringLiteral("45"));
        QCOMPARE(stored("SELECT Result FROM GenericResults WHERE SampleID = ? AND TestName = 'SemenMorphResult'", id),
                 QStringLiteral("4"));
        QCOMPARE(stored("SELECT Comment FROM Observations WHERE SampleID = ?", id), QStringLiteral("Sample late\r\nsecond line"));
        QCOMPARE(stored("SELECT Ward FROM Demographics WHERE SampleID = ?", id), QStringLiteral("Ward A"));
    }

    // A comment emptied deletes its row; one added records who wrote it; one
    // stored meanwhile by another workstation refuses the add.
    void comments()
    {
        const qint64 id = qv::SemenStoredNumber(45);
        storeSample(id);
        qv::SemenRows r = qv::LoadSemenRows(id);
        qv::SemenSave s = over(r, id);
        // A blank and a line break count as an empty comment, so the stored row is deleted and
        // loading gives an empty string.
        s.comments.append({QStringLiteral("Semen"), r.semenComment, QStringLiteral(" \n"), QStringLiteral("Semen Comment")});
        // No demographic comment was loaded, so this one is inserted. Its bare LF is expected back
        // as CR LF below.
        s.comments.append({QStringLiteral("Demographic"), r.demographicComment, QStringLiteral("Fasting\nsince 8"),
                           QStringLiteral("Demographic Comment")});
        qv::SaveSemenSample(s);
        QCOMPARE(qv::LoadSemenComments(id).semen, QString());
        QCOMPARE(stored("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = 'Demographic'", id),
                 QStringLiteral("Fasting\r\nsince 8"));
        QCOMPARE(stored("SELECT UserName FROM Observations WHERE SampleID = ? AND Discipline = 'Demographic'", id),
                 QStringLiteral("TE"));
        // r is deliberately not loaded again: it still says that there is no demographic comment,
        // while the save above has stored one. That save stands in for the other workstation.
        s = over(r, id);
        s.comments.append({QStringLiteral("Demographic"), r.demographicComment, QStringLiteral("Other"),
                           QStringLiteral("Demographic Comment")});
        try {
            qv::SaveSemenSample(s);
            QFAIL("a comment added over one stored meanwhile");
        } catch (const db::ChangedElsewhere& e) {
            // The name reported is the label given as the last field of the comment edit, not the
            // column or the discipline.
            QCOMPARE(e.columns(), QStringList{QStringLiteral("Demographic Comment")});
        }
    }

    void failedResultsWriteKeepsDemographics()
    {
        const qint64 id = qv::SemenStoredNumber(8);
        storeSample(id);
        const qv::SemenRows r = qv::LoadSemenRows(id);
        qv::SemenSave s = over(r, id);
        // Two tables change in one action, and only the write to SemenResults is made to fail. The
        // new name must not survive, whichever table is written first.
        s.demographics.set(QStringLiteral("PatName"), loaded(r.demographics, "PatName"), QStringLiteral("Changed"));
        s.results.set(QStringLiteral("Volume"), loaded(r.results, "Volume"), QStringLiteral("4"));
        {
            // The inner braces limit the refusal to the save, so it has ended before the stored
            // name is read.
            RefuseWrites refuse("SemenResults", "UPDATE");
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveSemenSample(s));
        }
        QCOMPARE(stored("SELECT PatName FROM Demographics WHERE SampleID = ?", id), QStringLiteral("John Byrne"));
    }

    void printRequestReusesItsRow()
    {
        const qint64 id = qv::SemenStoredNumber(9);
        storeSample(id);
        qv::SemenSave s = over(qv::LoadSemenRows(id), id);
        s.print = true;
        s.ward = QStringLiteral("GP");
        s.gp = QStringLiteral("Dr Green");
        qv::SaveSemenSample(s);
        // The same action is saved again with only the printer added. The request must update its
        // row, since a second insert would give two rows for the sample.
        s.printer = QStringLiteral("Lab Laser");
        qv::SaveSemenSample(s);
        const QList<db::Row> rows = db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = ?", {id});
        // The size is checked first because a failed QCOMPARE returns, which keeps rows[0] from
        // being read on an empty list.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), QStringLiteral("Z"));
        QCOMPARE(rows[0]["GP"].toString(), QStringLiteral("Dr Green"));
        QCOMPARE(rows[0]["UsePrinter"].toString(), QStringLiteral("Lab Laser"));
        QVERIFY(rows[0]["pTime"].isNull());
    }

    // An empty message means that the action is allowed. Only a blank number, a blank ward with a
    // name present, a missing GP or a late sample date gives a refusal here.
    void checks_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("gp");
        QTest::addColumn<int>("sampleDay"); // March, run on the 2nd
        QTest::addColumn<QString>("message");
        const int save = int(qv::SemenAction::Save), print = int(qv::SemenAction::Print),
                  hold = int(qv::SemenAction::PrintHold), validate = int(qv::SemenAction::Validate);
        QTest::newRow("no number") << save << " " << "A" << "W" << "" << 1 << "Must have Lab Number.";
        QTest::newRow("no ward without name") << save << "4" << "" << "" << "" << 1 << "";
        QTest::newRow("no ward") << save << "4" << "A" << " " << "" << 1 << "Must have Ward entry.";
        // The ward is compared without regard to case, so "gp" asks for a GP entry, and a GP of
        // blanks counts as missing.
        QTest::newRow("GP without GP") << validate << "4" << "A" << "gp" << " " << 1 << "Must have GP entry.";
        QTest::newRow("print GP") << hold << "4" << "" << "GP" << "" << 1 << "Must have Ward or GP entry.";
        // Printing accepts a blank ward, unlike saving a named patient above.
        QTest::newRow("print ward of blanks") << print << "4" << "" << " " << "" << 1 << "";
        // The sample date is 3 March and the run date 2 March. The next row has the same dates and
        // passes, because validating does not check them.
        QTest::newRow("dates") << save << "4" << "A" << "W" << "" << 3 << "Sample Date After Run Date. Please Amend!";
        QTest::newRow("dates not for validate") << validate << "4" << "A" << "W" << "" << 3 << "";
    }
    void checks()
    {
        QFETCH(int, action);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, ward);
        QFETCH(QString, gp);
        QFETCH(int, sampleDay);
        QFETCH(QString, message);
        qv::SemenCheckInput in{number, name, ward, gp, false, QDate(2026, 3, 2), QDate(2026, 3, sampleDay)};
        QCOMPARE(qv::SemenActionRefusal(qv::SemenAction(action), in), message);
    }

    void orderAndNavigation()
    {
        // With the offset these are 50000010 and 50000015. The gap lets the search below start
        // from 14, a number that is not stored.
        const qint64 a = qv::SemenStoredNumber(10), b = qv::SemenStoredNumber(15);
        storeSample(a);
        qv::OrderSemenAnalysis(a); // has results: nothing changes
        QCOMPARE(qv::LoadSemenResult(a)->Volume, QStringLiteral("3"));
        // Nothing is stored for b, so the order itself has to create the result that the next line
        // loads.
        qv::OrderSemenAnalysis(b);
        QVERIFY(qv::LoadSemenResult(b)->ordered);
        // false searches towards lower numbers and true towards higher ones. At either end the
        // result is an empty optional, as the third check shows for b.
        QCOMPARE(qv::AdjacentSemenSample(qv::SemenStoredNumber(14), false).value_or(0), a);
        QCOMPARE(qv::AdjacentSemenSample(a, true).value_or(0), b);
        QVERIFY(!qv::AdjacentSemenSample(b, true));
        // Ordering b gave it no patient here, so the name is added by hand for the search by name.
        db::exec(0, "INSERT INTO Demographics (SampleID, PatName) VALUES (?, 'John Byrne')", {b});
        QVERIFY(qv::HasEarlierSemen("John Byrne", b));
        // b has the same name but a higher number, so it is not earlier than a.
        QVERIFY(!qv::HasEarlierSemen("John Byrne", a));
        QCOMPARE(qv::NextMorphologyTitle(qv::AbnormalFormsTitle), qv::NormalFormsTitle);
        // A title that is not recognised leads to the abnormal forms title, so the switch always
        // has a next step.
        QCOMPARE(qv::NextMorphologyTitle("other"), qv::AbnormalFormsTitle);
    }
};

// Because the class with Q_OBJECT is defined in a .cpp file, its generated .moc has to be included
// after the class.
QV_TEST(TestSemenStore)
#include "tst_semenstore.moc"
