// The grid of the requesting-source lists without its widget, and the key of
// the print-suppression table on an older database.
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "definitions/SourceLists.h"
#include "frame/core/modDbDesign.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace {

// Builds a grid of three columns with the code in column 1, which is the constructor's second
// argument. Loading sets the state that changed() is measured against, so a grid from here counts
// as unchanged until a test does something to it.
SourceListGrid grid(const QStringList& codes)
{
    SourceListGrid g(3, 1);
    QList<SourceRow> rows;
    for (const QString& c : codes)
        rows.append(SourceRow{"Yes", c, "Name " + c});
    g.load(rows);
    return g;
}

namespace tst_sourcelists {
// Lists the codes from top to bottom, so one comparison covers both which rows there are and their
// order. It reads cell 1 by number and fits only grids that keep the code there.
QStringList codes(const SourceListGrid& g)
{
    QStringList out;
    for (const SourceRow& r : g.rows())
        out.append(r[1]);
    return out;
}
} // namespace tst_sourcelists

} // namespace

// These tests work on the grid in memory and on plain text functions. They write no table, so
// unlike TestSourceStores the class needs no init to clean the database.
class TestSourceListGrid : public QObject {
    Q_OBJECT
private slots:
    void toggleTurnsOnlyTheFromWordIntoTheOther_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("after");
        QTest::newRow("No becomes Yes") << "No" << "Yes";
        QTest::newRow("Yes becomes No") << "Yes" << "No";
        QTest::newRow("an empty cell becomes No") << "" << "No";
        QTest::newRow("anything else becomes No") << "yes" << "No";
    }
    void toggleTurnsOnlyTheFromWordIntoTheOther()
    {
        SourceListGrid g(3, 1);
        QFETCH(QString, cell);
        g.load({SourceRow{cell, "A", "Name A"}});
        QVERIFY(!g.changed());
        // The three words are the one to look for, what it turns into, and what other contents
        // turn into. No gives Yes, while Yes, an empty cell and yes in small letters all give No,
        // so the comparison heeds case.
        g.toggle(0, 0, "No", "Yes", "No");
        QTEST(g.cell(0, 0), "after");
        QVERIFY(g.changed());
    }

    void emptyListIsOneBlankRowThatTheFirstAddReplaces()
    {
        // Loading an empty list still leaves one row to type into, and that row does not count as
        // a change.
        SourceListGrid g = grid({});
        QCOMPARE(g.count(), 1);
        QVERIFY(g.at(0).join("").isEmpty());
        QVERIFY(!g.changed());
        // Two cells are passed for three columns; the grid fills the row up to its width, so
        // reading the third cell is within range.
        g.append({"Yes", "NEW"});
        QCOMPARE(tst_sourcelists::codes(g), QStringList{"NEW"});
        QCOMPARE(g.at(0).size(), 3);
        // Taking the only row out leaves the blank row again.
        g.takeOut(0);
        QCOMPARE(g.count(), 1);
        QVERIFY(g.at(0)[1].isEmpty());
    }

    void blankRowWithAToggledCellStays()
    {
        SourceListGrid g = grid({});
        // The empty cell becomes No, and the row is then no longer blank. The next append must not
        // replace it, although it still has no code.
        g.toggle(0, 0, "No", "Yes", "No");
        g.append({"Yes", "NEW"});
        QCOMPARE(tst_sourcelists::codes(g), (QStringList{"", "NEW"}));
    }

    void movesKeepTheMarkOnTheMovedRow()
    {
        SourceListGrid g = grid({"A", "B", "C"});
        // The mark starts on A. A move returns the row's new index, or -1 when it is already at
        // the edge, which also leaves changed() false. A goes from 0 to 1 to 2, and the mark
        // follows it.
        g.mark(0);
        QCOMPARE(g.moveUp(0), -1);
        QVERIFY(!g.changed());
        QCOMPARE(g.moveDown(0), 1);
        QCOMPARE(g.marked(), 1);
        QCOMPARE(g.moveDown(1), 2);
        QCOMPARE(g.moveDown(2), -1);
        QCOMPARE(tst_sourcelists::codes(g), (QStringList{"B", "C", "A"}));
        QVERIFY(g.changed());
    }

    void sortIsDescendingFirstThenAlternates()
    {
        // The mixed case shows that sorting ignores case. By character codes C would come before a
        // and b, and the ascending order would be C, a, b.
        SourceListGrid g = grid({"b", "C", "a"});
        g.sortBy(1);
        QCOMPARE(tst_sourcelists::codes(g), (QStringList{"C", "b", "a"}));
        g.sortBy(1);
        QCOMPARE(tst_sourcelists::codes(g), (QStringList{"a", "b", "C"}));
        // Loading forgets the direction of the last sort, even when the rows are the same ones, so
        // the next sort is descending again.
        g.load(g.rows());
        g.sortBy(1);
        QCOMPARE(tst_sourcelists::codes(g), (QStringList{"C", "b", "a"}));
        QCOMPARE(g.find("c"), 0);
        QCOMPARE(g.find("Z"), -1);
    }

    void findComparesCodesAsTheDatabaseDoes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        // The stored code stands in row 1 between A and Z, so a match gives 1 and a miss -1.
        // Blanks at the ends and case are ignored on both sides, while a blank inside is not.
        QTest::newRow("same code") << "W1" << "W1" << 1;
        QTest::newRow("other case") << "w1" << "W1" << 1;
        QTest::newRow("stored with a trailing blank") << "W1 " << "W1" << 1;
        QTest::newRow("stored with a leading blank") << " W1" << "W1" << 1;
        QTest::newRow("typed with blanks around it") << "W1" << " w1 " << 1;
        QTest::newRow("a blank inside is part of the code") << "W 1" << "W1" << -1;
        QTest::newRow("a longer code is another") << "W10" << "W1" << -1;
    }
    void findComparesCodesAsTheDatabaseDoes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        SourceListGrid g = grid({"A", stored, "Z"});
        QTEST(g.find(typed), "found");
    }

    void namesAreComposedWithTheirBlanks()
    {
        // An empty middle part keeps its blank in a GP name, which leaves two blanks between Dr
        // and Able. In a clinician's name the blanks around the parts are dropped.
        QCOMPARE(ComposeGPName("Dr", "", "Able"), QString("Dr  Able"));
        QCOMPARE(ComposeClinicianName(" Dr ", " Ann ", " Able "), QString("Dr Ann Able"));
        // Options are true for 1, -1 and the word true. Yes, the word the grid shows, is not among
        // them, so a cell's text cannot be passed here.
        QVERIFY(SourceOptionTrue("1") && SourceOptionTrue("true") && SourceOptionTrue("-1"));
        QVERIFY(!SourceOptionTrue("0") && !SourceOptionTrue("") && !SourceOptionTrue("Yes"));
    }
};

// These tests follow a list through the database: rows are loaded into a grid, changed there,
// turned into row edits by edits() and written by SaveSourceEdits. After a save the grid is told
// through saved(); after a refusal it takes the stored rows again through retake() before the next
// try.
class TestSourceStores : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void saveSkipsRowsWithoutACodeAndCountsTheirPlace()
    {
        SourceListGrid g(ward::Columns, ward::Code);
        g.load({});
        // Filling these two cells keeps append from replacing the blank row, yet the row still has
        // no code and cannot be stored.
        g.setCell(0, ward::InUse, "Yes");
        g.setCell(0, ward::Name, "Blank");
        g.append(SourceRow{"No", "abc", "Ward", "", "", "", "No", "Yes"});
        QCOMPARE(g.unsavedRows(), QList<int>{0});
        const QList<db::RowEdit> edits = g.edits(WardTable(), "H1");
        QList<int> places;
        // The callback gets the place of a written row, counted from 0. The row passed over still
        // takes place 0, so the ward is at place 1 and its ListOrder is 2.
        SaveSourceEdits(edits, [&](int p) { places.append(p); });
        QCOMPARE(places, QList<int>{1});
        g.saved(edits);
        QVERIFY(g.changed()); // the row without a code is still to be given one
        const QList<db::Row> rows = db::rows(0, "SELECT * FROM Wards");
        QCOMPARE(rows.size(), 1);
        // The code was entered as abc and is stored in capitals.
        QCOMPARE(rows[0]["Code"].toString(), QString("ABC"));
        QCOMPARE(rows[0]["ListOrder"].toInt(), 2);
        QCOMPARE(rows[0]["InUse"].toInt(), 0);
        // The ward is stored as not in use and is listed all the same, so WardNames does not leave
        // such wards out.
        QCOMPARE(WardNames("H1"), QStringList{"Ward"});
    }

    // A save refused because another workstation changed a row: the grid
    // takes the rows as stored now and keeps the user's order and the row
    // taken out for editing, so a second Save writes them.
    void aListTakenAgainAfterARefusalKeepsTheUsersWork_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("shown"); // the grid's codes after the refusal
        QTest::addColumn<QStringList>("after"); // Code=ListOrder after the second save
        QTest::newRow("the user's move kept, a row stored there below")
            << "move BBB up" << QStringList{"BBB", "AAA", "CCC", "DDD"}
            << QStringList{"BBB=1", "AAA=2", "CCC=3", "DDD=4"};
        // The first sort of a column is descending, so Ward AAA to Ward CCC come out with CCC
        // first. DDD was not in the grid when the user sorted and goes below.
        QTest::newRow("the user's sort kept, a row stored there below")
            << "sort by name" << QStringList{"CCC", "BBB", "AAA", "DDD"}
            << QStringList{"CCC=1", "BBB=2", "AAA=3", "DDD=4"};
        // AAA goes behind DDD, which the other workstation stored at 4, and so gets 5. The rows
        // that did not move keep 2, 3 and 4; the gap at 1 is not closed.
        QTest::newRow("a row taken out before and added back after is its stored row, at the end, their change kept")
            << "take out AAA" << QStringList{"BBB", "CCC", "DDD"}
            << QStringList{"BBB=2", "CCC=3", "DDD=4", "AAA=5"};
    }
    void aListTakenAgainAfterARefusalKeepsTheUsersWork()
    {
        QFETCH(QString, edit);
        const auto addWard = [](db::Connection& c, const QString& code, int order) {
            db::insert(c, "Wards", {{"Code", code}, {"Text", QString("Ward " + code)}, {"HospitalCode", "H1"}, {"InUse", 1},
                                    {"ListOrder", order}});
        };
        for (const auto& [code, order] : {std::pair{QString("AAA"), 1}, {QString("BBB"), 2}, {QString("CCC"), 3}})
            addWard(qvtest::conn(), code, order);
        SourceListGrid g(ward::Columns, ward::Code);
        QList<StoredSource> stored;
        QList<SourceRow> rows = LoadWards("H1", &stored);
        g.load(rows, stored);
        // Stays empty when the user moves or sorts. The later steps tell by this whether there is
        // a row to add back.
        SourceRow takenOut;
        if (edit == "move BBB up")
            QCOMPARE(g.moveUp(1), 0);
        else if (edit == "sort by name")
            g.sortBy(ward::Name);
        else
            takenOut = g.takeOut(0);
        g.toggle(g.find("BBB"), ward::InUse, "Yes", "No", "Yes");

        // The second connection plays the other workstation. It has to write after the grid was
        // loaded and before the save, or there would be nothing to refuse.
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // BBB is turned off on both sides and AAA gets a printer address the grid has not seen, so
        // the stored rows no longer agree with those loaded.
        db::exec(other, "UPDATE Wards SET InUse = 0 WHERE Code = 'BBB'");
        db::exec(other, "UPDATE Wards SET PrinterAddress = 'Theirs' WHERE Code = 'AAA'");
        addWard(other, "DDD", 4);
        // Only ChangedElsewhere will do here, because it tells the caller to load again, where
        // another error would not.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, SaveSourceEdits(g.edits(WardTable(), "H1")));

        // The list still holds the rows of the first load, so it is emptied before it is filled
        // again for retake.
        stored.clear();
        rows = LoadWards("H1", &stored);
        g.retake(rows, stored);
        QTEST(tst_sourcelists::codes(g), "shown");
        if (!takenOut.isEmpty()) {
            // The row comes back after the retake, as it would from a user still editing it during
            // the refusal. Fax is the one cell changed since loading, so it is what the save has
            // to write.
            takenOut[ward::Fax] = "Typed";
            g.append(takenOut);
        }
        QVERIFY(g.changed());
        SaveSourceEdits(g.edits(WardTable(), "H1"));
        QStringList after;
        // Sorting by code as well gives a fixed order even if two rows shared a ListOrder, so a
        // wrong result would read the same each time.
        for (const db::Row& r : db::rows(0, "SELECT Code, ListOrder FROM Wards ORDER BY ListOrder, Code"))
            after.append(r["Code"].toString() + "=" + r["ListOrder"].toString());
        QTEST(after, "after");
        QCOMPARE(db::scalar(0, "SELECT InUse FROM Wards WHERE Code = 'BBB'").toInt(), 0);
        if (!takenOut.isEmpty())
            QCOMPARE(db::scalar(0, "SELECT Fax FROM Wards WHERE Code = 'AAA'").toString(), QString("Typed"));
        // The row taken out brought back its printer address as loaded: theirs stays.
        QCOMPARE(db::scalar(0, "SELECT PrinterAddress FROM Wards WHERE Code = 'AAA'").toString(), QString("Theirs"));
    }

    void suppressionOfACodeKeepsTheOtherTypesRows()
    {
        // EXA is used as a ward code and as a GP code at once. Only the type keeps the two sets of
        // rows apart.
        SaveSuppressedDepartments("EXA", "Ward A", "WARD", {"Haematology", "Biochemistry"});
        SaveSuppressedDepartments("EXA", "Dr A", "GP", {"Haematology"});
        // The second GP save has another name but the same code and type, so it replaces the
        // first. Had the name been part of the match, Haematology would be listed twice.
        SaveSuppressedDepartments("EXA", "Dr A Renamed", "GP", {"Haematology"});
        QCOMPARE(SuppressedDepartments("EXA", "GP"), QStringList{"Haematology"});
        QCOMPARE(db::scalar(0, "SELECT GPName FROM DisablePrinting WHERE Type = 'GP'").toString(),
                 QString("Dr A Renamed"));
        // An empty list takes the GP's rows out. The ward's two rows with the same code must
        // survive it.
        SaveSuppressedDepartments("EXA", "Dr A", "GP", {});
        QCOMPARE(SuppressedDepartments("EXA", "GP"), QStringList());
        QStringList ward = SuppressedDepartments("EXA", "WARD");
        // The order of the departments is not what is tested, so the list is sorted before it is
        // compared.
        ward.sort();
        QCOMPARE(ward, (QStringList{"Biochemistry", "Haematology"}));
    }

    void olderKeyIsReplacedByOneWithTheType()
    {
        db::Connection& c = qvtest::conn();
        // These two statements put the older key in place of the current one. Under it a
        // department and code can occur only once, whatever the type.
        db::exec(c, "DROP INDEX ux_disableprinting_department_gpcode_type");
        db::exec(c, "CREATE UNIQUE INDEX ux_disableprinting_department_gpcode ON DisablePrinting (Department, GPCode)");
        db::insert(c, "DisablePrinting", {{"GPCode", "EXA"}, {"Type", "WARD"}, {"Department", "Haematology"}});
        UpkeepDisablePrintingKey();
        UpkeepDisablePrintingKey(); // a second start changes nothing
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
        // The older unique index would refuse this row beside the ward's one for Haematology and
        // EXA. That both are stored, 2 in all, shows the type is now part of the key.
        SaveSuppressedDepartments("EXA", "Dr A", "GP", {"Haematology"});
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM DisablePrinting WHERE Department = 'Haematology'").toInt(), 2);
    }
};

QV_TEST(TestSourceListGrid)
QV_TEST(TestSourceStores)
#include "tst_sourcelists.moc"
