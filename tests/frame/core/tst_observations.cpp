// The comment store: one comment per sample and discipline.
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "support/TestSupport.h"
#include <QScopeGuard>
#include <QTest>

using qv::Observations;

namespace {

// Asks the table directly, so a check on what Save wrote does not lean on Load. Reads the working
// site, site 0.
QString stored(qint64 sample, const QString& discipline)
{
    return db::scalar(0, "SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?", {sample, discipline})
        .toString();
}

// Counts over all disciplines of the sample, so a duplicate row, or one that should have been
// deleted, shows here though stored() would not reveal it.
int rowsOf(qint64 sample)
{
    return db::scalar(0, "SELECT COUNT(*) FROM Observations WHERE SampleID = ?", {sample}).toInt();
}

} // namespace

// The tests write through Save, check the table with stored() and rowsOf(), and read back through
// Load. Qt runs the slots one by one, with init() before each test and each data row; a slot
// ending in _data supplies the rows for the test of the same name.
class TestObservations : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // A global that Save records as the writer. appendOrOverwrite changes it, so it has to be
        // set again before the next test.
        qv::UserName = "Anne Byrne";
    }

    void saveThenLoad_data()
    {
        // "typed" goes into Save; "kept" is what both the table and Load must give back.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // An apostrophe would end the SQL text early if the comment were pasted into the statement
        // rather than bound.
        QTest::newRow("quote") << "Patient's own sample" << "Patient's own sample";
        QTest::newRow("two quotes") << "''" << "''";
        QTest::newRow("blanks around") << "  Haemolysed.  " << "Haemolysed.";
        // Line breaks are trimmed at the ends like blanks, but the next row shows that one between
        // two lines stays as \r\n.
        QTest::newRow("leading line breaks") << "\r\n\r\nRepeat requested." << "Repeat requested.";
        QTest::newRow("line break inside") << "Line one\r\nLine two" << "Line one\r\nLine two";
        QTest::newRow("non-ASCII") << "Répété à 10:00 — ok" << "Répété à 10:00 — ok";
    }
    void saveThenLoad()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(Observations::Save("1001", true, {{"Biochemistry", typed}}), 0L);
        // Checked before Load, so that trimming done on reading alone would not pass.
        QCOMPARE(stored(1001, "Biochemistry"), kept);
        const auto obs = Observations::Load(1001, {"Biochemistry"});
        QVERIFY(obs);
        QCOMPARE(obs->Count(), 1L);
        // Items count from 1, not 0.
        const qv::Observation& ob = obs->Item(1);
        QCOMPARE(ob.Comment, kept);
        QCOMPARE(ob.Discipline, QStringLiteral("Biochemistry"));
        QCOMPARE(ob.SampleID, 1001.0);
        QCOMPARE(ob.UserName, QStringLiteral("Anne Byrne"));
        // When the row was written, by the database.
        QVERIFY(QDateTime::fromString(ob.DateTimeOfRecord, "dd/MM/yyyy HH:mm:ss").isValid());
    }

    void emptyCommentDeletesItsRowOnly_data()
    {
        QTest::addColumn<QString>("empty");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "    ";
        QTest::newRow("line breaks and blanks") << " \r\n \r\n  \n";
    }
    void emptyCommentDeletesItsRowOnly()
    {
        QFETCH(QString, empty);
        // One neighbour shares the sample, the other shares the discipline. A delete that matched
        // on just one of the two would take a neighbour with it.
        Observations::Save("2002", true, {{"Demographic", "Fasting"}, {"Haematology", "Clotted"}});
        Observations::Save("2003", true, {{"Demographic", "Other sample"}});
        // Blank text with overwrite on removes the row instead of storing an empty comment: sample
        // 2002 goes from two rows to one.
        Observations::Save("2002", true, {{"Demographic", empty}});
        QCOMPARE(rowsOf(2002), 1);
        QCOMPARE(stored(2002, "Haematology"), QStringLiteral("Clotted"));
        QCOMPARE(stored(2003, "Demographic"), QStringLiteral("Other sample"));
    }

    void appendOrOverwrite()
    {
        // With false the text is appended. This first call finds no row and inserts; the second
        // joins its text on with one blank, giving "Phoned. Seen.".
        Observations::Save("3003", false, {{"MicroCS", "Phoned."}});
        Observations::Save("3003", false, {{"MicroCS", "Seen."}});
        QCOMPARE(stored(3003, "MicroCS"), QStringLiteral("Phoned. Seen."));
        // The discipline word compares without regard to case: one row.
        Observations::Save("3003", false, {{"MICROCS", "Checked."}});
        QCOMPARE(rowsOf(3003), 1);
        QCOMPARE(stored(3003, "MicroCS"), QStringLiteral("Phoned. Seen. Checked."));
        // With true the old text is replaced as a whole, and the row is still found when the
        // discipline is written in another case.
        Observations::Save("3003", true, {{"microcs", "New text"}});
        QCOMPARE(stored(3003, "MicroCS"), QStringLiteral("New text"));
        // An update keeps who first wrote the row.
        qv::UserName = "Bob Kane";
        Observations::Save("3003", true, {{"MicroCS", "Again"}});
        QCOMPARE(db::scalar(0, "SELECT UserName FROM Observations WHERE SampleID = 3003").toString(),
                 QStringLiteral("Anne Byrne"));
        // Appending to a row whose comment another program left empty adds no blank.
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (3004, 'MicroCDiff', NULL)");
        // In SQL, joining text to NULL gives NULL, so the empty old comment needs handling of its
        // own or the new text would be lost.
        Observations::Save("3004", false, {{"MICROCDIFF", "Toxin detected."}});
        QCOMPARE(stored(3004, "MicroCDiff"), QStringLiteral("Toxin detected."));
    }

    void loadOnlyWhatWasAsked()
    {
        // Haematology is stored but not asked for below. Coagulation is asked for but empty, and
        // sample 4005 has a discipline that is asked for, so each filter has a row to stop.
        Observations::Save("4004", true,
                           {{"Biochemistry", "B"}, {"Demographic", "\r\nD"}, {"Haematology", "H"}, {"MicroCDiff", "C"}});
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (4004, 'Coagulation', '')");
        db::exec(0, "INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (4005, 'Biochemistry', 'other')");
        // The names are asked for in other cases; the result carries the stored spelling, so
        // "DEMOGRAPHIC" comes back as "Demographic".
        const auto obs = Observations::Load(4004, {"DEMOGRAPHIC", "Biochemistry", "Coagulation", "microcdiff"});
        QVERIFY(obs);
        QStringList got;
        for (const qv::Observation& ob : *obs)
            got.append(ob.Discipline + "=" + ob.Comment);
        // Sorted so that the check does not depend on the order in which Load gives the rows.
        got.sort();
        QCOMPARE(got, (QStringList{"Biochemistry=B", "Demographic=D", "MicroCDiff=C"}));

        // Nothing found, or only empty comments: no collection at all.
        QVERIFY(!Observations::Load(4004, {"Semen"}));
        QVERIFY(!Observations::Load(4004, {"Coagulation"}));
        QVERIFY(!Observations::Load(9999, {"Biochemistry"}));
        // An empty list of disciplines means none, not all of them.
        QVERIFY(!Observations::Load(4004, {}));
    }

    void allPairsOrNone()
    {
        // Biochemistry exists and Semen does not, so the save below mixes an update with an
        // insert; the trigger fires on inserts alone.
        Observations::Save("5005", true, {{"Biochemistry", "Old bio"}, {"Haematology", "Old haem"}});
        // The database refuses the second pair: the first is not written either.
        if (qvtest::engine() == db::Engine::SQLite) {
            db::exec(0, "CREATE TRIGGER refuse_boom BEFORE INSERT ON Observations WHEN NEW.Comment = 'boom' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        } else {
            // PostgreSQL needs a function for the trigger to call. The guard below drops just the
            // trigger, so the function may still be there from an earlier run, hence OR REPLACE.
            db::exec(0, "CREATE OR REPLACE FUNCTION refuse_boom() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'refused'; END $$");
            db::exec(0, "CREATE TRIGGER refuse_boom BEFORE INSERT ON Observations FOR EACH ROW "
                        "WHEN (NEW.Comment = 'boom') EXECUTE FUNCTION refuse_boom()");
        }
        // A failed QCOMPARE leaves the function at once; the guard still drops the trigger, which
        // would otherwise stay on the table for later tests.
        auto dropTrigger = qScopeGuard([] {
            db::exec(0, qvtest::engine() == db::Engine::SQLite ? "DROP TRIGGER refuse_boom"
                                                               : "DROP TRIGGER refuse_boom ON Observations");
        });
        // The acceptable pair stands first in the list, so "Old bio" surviving shows that its
        // update was undone or not made. The failure comes back as -1, not as an exception.
        QCOMPARE(Observations::Save("5005", true, {{"Biochemistry", "New bio"}, {"Semen", "boom"}}), -1L);
        QCOMPARE(stored(5005, "Biochemistry"), QStringLiteral("Old bio"));
        QCOMPARE(rowsOf(5005), 2);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'Observations' AND ProcedureName = 'Save'")
                     .toInt(),
                 1);
        // A sample number that is no number saves nothing.
        QCOMPARE(Observations::Save("5005x", true, {{"Biochemistry", "New bio"}}), -1L);
        // One call can update one discipline and delete another: two rows become one.
        QCOMPARE(Observations::Save("5005", true, {{"Biochemistry", "New bio"}, {"Haematology", ""}}), 0L);
        QCOMPARE(stored(5005, "Biochemistry"), QStringLiteral("New bio"));
        QCOMPARE(rowsOf(5005), 1);
    }

    void collection()
    {
        Observations obs;
        qv::Observation a;
        a.Discipline = "Semen";
        obs.Add(a);
        a.Discipline = "Histology";
        // Add returns a reference to the stored item, so a comment set through it shows in
        // Item(2).
        obs.Add(a).Comment = "added";
        QCOMPARE(obs.Count(), 2L);
        QCOMPARE(obs.Item(2).Comment, QStringLiteral("added"));
        // The items behind the removed one move down: Histology goes from 2 to 1, and Item(2) must
        // then throw.
        obs.Remove(1);
        QCOMPARE(obs.Item(1).Discipline, QStringLiteral("Histology"));
        QVERIFY_THROWS_EXCEPTION(qv::Error, obs.Item(2));
        obs.Clear();
        QCOMPARE(obs.Count(), 0L);
    }

    // A sample of another site: its comments are read and written on that
    // site's database, and the working site's comment of the same number is
    // another sample's.
    void anotherSitesComments()
    {
        qvtest::SecondSite site1;
        QVERIFY(site1.ok());
        // Without a site argument Save writes to the working site, where stored() and rowsOf()
        // look.
        QCOMPARE(Observations::Save("5005", true, {{"Biochemistry", "Working site"}}), 0L);
        QCOMPARE(Observations::Save("5005", true, {{"Biochemistry", "Haemolysed at Brenlow"}, {"Demographic", "Ward 3"}},
                                    site1.index),
                 0L);
        // Names site 1 outright, so it relies on site1.index being 1.
        QCOMPARE(db::scalar(1, "SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?",
                            {5005, "Demographic"})
                     .toString(),
                 QStringLiteral("Ward 3"));
        const auto there = Observations::Load(5005, {"Biochemistry", "Demographic"}, site1.index);
        QVERIFY(there);
        QCOMPARE(there->Count(), 2L);
        QCOMPARE(there->Item(1).Comment, QStringLiteral("Haemolysed at Brenlow"));
        QCOMPARE(there->Item(1).UserName, QStringLiteral("Anne Byrne"));
        QCOMPARE(stored(5005, "Biochemistry"), QStringLiteral("Working site"));
        QCOMPARE(rowsOf(5005), 1);
        // Emptied on site 1: deleted there only.
        QCOMPARE(Observations::Save("5005", true, {{"Biochemistry", ""}}, site1.index), 0L);
        // Demographic is still stored on site 1, but it is not asked for, so the result is empty.
        QCOMPARE(Observations::Load(5005, {"Biochemistry"}, site1.index).has_value(), false);
        QCOMPARE(stored(5005, "Biochemistry"), QStringLiteral("Working site"));
    }
};

QV_TEST(TestObservations)

#include "tst_observations.moc"
