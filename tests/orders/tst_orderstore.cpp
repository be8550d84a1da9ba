// The request rows a save writes and the loaders read back: the haematology
// flags and analyser order, biochemistry, endocrinology and immunology rows
// with their re-save rules, the middleware's patient row, one transaction per
// department, and the order comments.
#include "OrderFixture.h"
#include "db/StatementCount.h"
#include "db/Transaction.h"
#include "orders/OrderLists.h"
#include "orders/OrderStore.h"
#include "results/basBiochemistry.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace ordertest;
using namespace qv::orders;

namespace {

// The sample number that the helpers below use by default. A test that needs a second sample takes
// Sample + 1.
constexpr qint64 Sample = 5001;

// Fields not set here keep the defaults of OrderSelection. Picks from the serum list are then
// saved as serum; a test that wants plasma has to set serum to false itself.
OrderSelection selectionFor(qint64 sample = Sample)
{
    OrderSelection s;
    s.sample = sample;
    return s;
}

// Each item must be spelled as HaemEntries spells it, because its position in that list is the
// index of its flag. A name that is not listed gives -1, which is no valid index.
OrderSelection haem(const QStringList& items, bool urgent = false)
{
    OrderSelection s = selectionFor();
    s.urgent = urgent;
    const QStringList names = HaemEntries();
    for (const QString& i : items)
        s.haem[size_t(names.indexOf(i))] = true;
    return s;
}

// value(0) gives an empty row when the sample has none, so a missing row reads as 0 and empty
// text. Tests that care whether the row exists count it separately.
db::Row haemRow()
{
    return db::rows(0, "SELECT * FROM HaemResults WHERE SampleID = ?", {Sample}).value(0);
}

// A column that holds null prints as nothing, so "NA/S/1//" is a row without a bottle flag or
// analyser, while "NA/S/0/0/1" has both. The sort makes the result independent of the order in
// which rows were inserted.
QStringList bioRows(qint64 sample = Sample)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Code, SampleType, Programmed, GBottle, AnalyserID FROM BioRequests "
                                        "WHERE SampleID = ? ORDER BY Code, SampleType, Programmed",
                                     {sample}))
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(r["Code"].toString(), r["SampleType"].toString(), r["Programmed"].toString(),
                        r["GBottle"].toString(), r["AnalyserID"].toString());
    return out;
}

// GBottle and AnalyserID are left out, which marks the row: it prints with two empty fields at the
// end, and a test can tell it from a row that a save has written anew.
void addBioRequest(const QString& code, const QString& type, int programmed, qint64 sample = Sample)
{
    db::insert(qvtest::conn(), "BioRequests",
               {{"SampleID", sample}, {"Code", code}, {"SampleType", type}, {"Programmed", programmed}});
}

} // namespace

// Most tests save through the store and then read the tables directly, so the writing side is
// checked without relying on the loaders. The loaders are tested on rows left by a save or
// inserted by hand.
class TestOrderStore : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset comes before each test and data row, so counts without a sample number, such
        // as COUNT(*) over EndRequests, see only what the running test wrote. Both departments
        // start switched on; a test that needs one off sets that itself.
        reset();
        qv::DEPTEND.setAll(true);
        qv::DEPTIMM.setAll(true);
    }

    void haematologySave_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("analyser");
        QTest::addColumn<QString>("orders");   // HaemRequests.Orders, "" none
        QTest::addColumn<bool>("resultsRow");  // a HaemResults row
        // Orders is B for both tests, F for the blood count and R for Retics, and is written only
        // for the ADVIA. The results row does not depend on the analyser: it appears when a flag
        // test such as Retics or Asot is chosen, and a blood count alone makes none.
        QTest::newRow("FBC and Retics on the ADVIA") << QStringList{"FBC", "Retics"} << "ADVIA" << "B" << true;
        QTest::newRow("FBC alone on the ADVIA") << QStringList{"FBC"} << "ADVIA" << "F" << false;
        QTest::newRow("Retics alone on the ADVIA") << QStringList{"Retics"} << "ADVIA" << "R" << true;
        QTest::newRow("another analyser gets no order row") << QStringList{"FBC", "Retics"} << "SYSMEX" << "" << true;
        QTest::newRow("Asot alone") << QStringList{"Asot"} << "ADVIA" << "" << true;
    }
    void haematologySave()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, analyser);
        QFETCH(QString, orders);
        QFETCH(bool, resultsRow);
        qv::HAEMAN1.setAll(analyser);
        // The order is saved as urgent in every row of the table, so the Demographics check below
        // also covers selections that write no order row or no results row.
        QVERIFY(SaveHaem(haem(items, true)));
        // When there is no HaemRequests row the scalar converts to empty text, which equals the ""
        // that the table uses for no order.
        QCOMPARE(db::scalar(0, "SELECT Orders FROM HaemRequests WHERE SampleID = ?", {Sample}).toString(), orders);
        QCOMPARE(count("SELECT COUNT(*) FROM HaemResults WHERE SampleID = ?", {Sample}) == 1, resultsRow);
        QCOMPARE(db::scalar(0, "SELECT Urgent FROM Demographics WHERE SampleID = ?", {Sample}).toInt(), 1);
        if (resultsRow) {
            const db::Row r = haemRow();
            QCOMPARE(r["cRetics"].toInt(), items.contains("Retics") ? 1 : 0);
            QCOMPARE(r["RetA"].toString(), items.contains("Retics") ? QString("?") : QString());
            QCOMPARE(r["RetP"].toString(), items.contains("Retics") ? QString("?") : QString());
            QCOMPARE(r["cASot"].toInt(), items.contains("Asot") ? 1 : 0);
            QCOMPARE(r["Valid"].toInt(), 0);
        }
        // Each doubled backslash in the literal is one in the data, so the stored text is three
        // codes, each led by ^^^, with a single backslash between them.
        if (orders == "B")
            QCOMPARE(db::scalar(0, "SELECT Code FROM HaemRequests").toString(),
                     QString("^^^HAEHGB\\^^^HAENEUTA\\^^^HAERETA"));
    }

    // A re-save without ESR: a waiting "?" goes, a result and its flag stay.
    void deselectedEsr_data()
    {
        QTest::addColumn<QString>("esrBefore");
        QTest::addColumn<QString>("esrAfter");
        QTest::addColumn<int>("flagAfter");
        QTest::newRow("placeholder emptied") << "?" << "" << 0;
        QTest::newRow("result kept with its flag") << "12" << "12" << 1;
    }
    void deselectedEsr()
    {
        QFETCH(QString, esrBefore);
        QFETCH(QString, esrAfter);
        QFETCH(int, flagAfter);
        // Malaria is ordered in both saves, so the second one still carries a flag test. That
        // matters because waiting "?" marks are emptied only when a flag test is among the chosen
        // ones.
        QVERIFY(SaveHaem(haem({"ESR", "Malaria"})));
        db::exec(0, "UPDATE HaemResults SET ESR = ? WHERE SampleID = ?", {esrBefore, Sample});
        QVERIFY(SaveHaem(haem({"Malaria"})));
        QCOMPARE(haemRow()["ESR"].toString(), esrAfter);
        QCOMPARE(haemRow()["cESR"].toInt(), flagAfter);
        QCOMPARE(haemRow()["cMalaria"].toInt(), 1);
    }

    // A deselected test whose result is stored keeps its flag; one still
    // waiting for its result loses it.
    void flagOfADoneTestIsKept_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("result"); // the result column
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("flagAfter");
        QTest::newRow("ESR with a result") << "ESR" << "cESR" << "ESR" << "12" << 1;
        QTest::newRow("ESR still showing ?") << "ESR" << "cESR" << "ESR" << "?" << 0;
        QTest::newRow("Retics with a result") << "Retics" << "cRetics" << "RetA" << "0.08" << 1;
        QTest::newRow("Monospot with a result") << "Monospot" << "cMonospot" << "MonoSpot" << "Negative" << 1;
        QTest::newRow("Malaria with a result") << "Malaria" << "cMalaria" << "Malaria" << "Not seen" << 1;
        QTest::newRow("Malaria without a result") << "Malaria" << "cMalaria" << "Malaria" << "" << 0;
        QTest::newRow("Sickledex with a result") << "Sickledex" << "cSickledex" << "Sickledex" << "Negative" << 1;
        QTest::newRow("Sickledex without a result") << "Sickledex" << "cSickledex" << "Sickledex" << "" << 0;
        QTest::newRow("Asot with a result") << "Asot" << "cASot" << "tASOt" << "200" << 1;
    }
    // Two re-saves follow the first order, one with no flag test and one with a different flag
    // test. An ESR still at "?" loses its flag in the first of them and its "?" only in the
    // second.
    void flagOfADoneTestIsKept()
    {
        QFETCH(QString, item);
        QFETCH(QString, flag);
        QFETCH(QString, result);
        QFETCH(QString, value);
        QFETCH(int, flagAfter);
        QVERIFY(SaveHaem(haem({item})));
        // Column names from the table above, never from input.
        db::exec(0, QStringLiteral("UPDATE HaemResults SET %1 = ? WHERE SampleID = ?").arg(result), {value, Sample});
        QVERIFY(SaveHaem(haem({"FBC"})));
        QCOMPARE(haemRow()[flag].toInt(), flagAfter);
        // The other test is normally Asot; when Asot is itself the item under test, ESR takes its
        // place. The item is thus deselected in both re-saves.
        QVERIFY(SaveHaem(haem({"Asot" == item ? "ESR" : "Asot"}))); // with another flag test
        QCOMPARE(haemRow()[flag].toInt(), flagAfter);
        // Only a "?" is expected to be emptied, by the re-save just above, which does carry a flag
        // test. Any real result has to come through both re-saves unchanged.
        QCOMPARE(haemRow()[result].toString(), value == "?" ? QString() : value);
    }

    // The "?" of a missing result changes only when some flag test is ordered.
    void placeholdersStayWithoutFlagTests_data()
    {
        QTest::addColumn<QStringList>("resave");
        QTest::addColumn<QString>("shown"); // ESR, RetA and RetP after the re-save
        QTest::newRow("full blood count alone") << QStringList{"FBC"} << "?/?/?";
        QTest::newRow("nothing selected") << QStringList{} << "?/?/?";
        // Three empty values joined by slashes give "//". Malaria is a flag test, so all three
        // marks go; in the row below ESR is ordered again and only its own mark is there, giving
        // "?//".
        QTest::newRow("another flag test") << QStringList{"Malaria"} << "//";
        QTest::newRow("ESR again") << QStringList{"ESR"} << "?//";
    }
    void placeholdersStayWithoutFlagTests()
    {
        QFETCH(QStringList, resave);
        QFETCH(QString, shown);
        QVERIFY(SaveHaem(haem({"ESR", "Retics"})));
        QVERIFY(SaveHaem(haem(resave)));
        const db::Row r = haemRow();
        QCOMPARE(QStringList({r["ESR"].toString(), r["RetA"].toString(), r["RetP"].toString()}).join('/'), shown);
        // The flags follow the new selection even where the marks stay. After a blood count alone
        // the row still reads "?/?/?", yet cESR and cRetics are both 0.
        QCOMPARE(r["cESR"].toInt(), resave.contains("ESR") ? 1 : 0);
        QCOMPARE(r["cRetics"].toInt(), 0);
    }

    void badSampleFlag_data()
    {
        QTest::addColumn<bool>("badres");
        QTest::addColumn<int>("cbadAfter");
        QTest::newRow("listed: cleared with the others") << true << 0;
        QTest::newRow("not listed: left alone") << false << 1;
    }
    void badSampleFlag()
    {
        QFETCH(bool, badres);
        QFETCH(int, cbadAfter);
        qv::BADRES.setAll(badres);
        QVERIFY(SaveHaem(haem({"Sickledex"})));
        // The flag is set straight in the table, after a save that created the results row;
        // without that row the update would change nothing.
        db::exec(0, "UPDATE HaemResults SET cbad = 1 WHERE SampleID = ?", {Sample});
        // An empty selection is enough to clear the flags of tests without a result. cSickledex
        // goes to 0 in both data rows, while cbad follows only when BADRES is on.
        QVERIFY(SaveHaem(haem({})));
        QCOMPARE(haemRow()["cbad"].toInt(), cbadAfter);
        QCOMPARE(haemRow()["cSickledex"].toInt(), 0);
    }

    void haematologyLoader()
    {
        QVERIFY(SaveHaem(haem({"ESR", "Retics", "Malaria"})));
        db::exec(0, "UPDATE HaemResults SET ESR = '12' WHERE SampleID = ?", {Sample});
        // The order row is inserted by hand so that it holds just "R". The loader has to look at
        // the content of Orders, since the mere presence of a row would wrongly tick the full
        // blood count.
        db::insert(qvtest::conn(), "HaemRequests", {{"SampleID", Sample}, {"Orders", "R"}});
        const auto h = LoadKnownHaemOrders(Sample);
        QVERIFY(!h[Esr]);     // its result is in
        QVERIFY(h[Retics]);
        QVERIFY(h[Malaria]);
        QVERIFY(!h[Fbc]);     // an "R" order is not a full blood count
    }

    void glucoseBottle_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("row");
        QTest::newRow("serum, bottle in use") << "serum" << true << "GLU/S/0/1/1";
        QTest::newRow("serum, no bottle") << "serum" << false << "GLU/S/0/0/1";
        QTest::newRow("plasma, bottle in use") << "plasma" << true << "GLU/PL/0/1/1";
        // The bottle is ticked here and the code is the glucose code, yet the flag stays 0: it is
        // set for serum and plasma rows only.
        QTest::newRow("urine never") << "urine" << true << "GLU/U/0/0/1";
    }
    void glucoseBottle()
    {
        QFETCH(QString, list);
        QFETCH(bool, ticked);
        QFETCH(QString, row);
        addBio("GLU", "Glu", "Glucose", "S");
        // The option holds the code in lower case while the test is defined as GLU, so the
        // expected bottle flag of 1 also shows that the two are compared without regard to case.
        option("GlucoseCode1", "glu");
        OrderSelection s = selectionFor();
        s.glucoseBottle = ticked;
        if (list == "serum")
            s.serumTests = {"Glucose"};
        else if (list == "plasma") {
            // The test is defined with sample type S, but the saved row is expected as PL. The
            // type of a request comes from the list it was picked in and from this switch, not
            // from the definition.
            s.serum = false;
            s.plasmaTests = {"Glucose"};
        } else
            s.urineTests = {"Glucose"};
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        QCOMPARE(bioRows(), QStringList{row});
    }

    // A programmed biochemistry row is repeated at 0; a programmed
    // endocrinology row is brought up to date, one of another site untouched.
    void programmedRows()
    {
        addBio("NA", "Na", "Sodium");
        addEnd("TSH", "Tsh", "Thyroid Stimulating Hormone");
        addEnd("FT4", "Ft4", "Free T4");
        addBioRequest("NA", "S", 1);
        const QDateTime old(QDate(2020, 1, 1), QTime(9, 0));
        // The two rows differ only in code and hospital. Their sample type X and the old date are
        // values that a save would replace, so either one shows whether the row was touched.
        for (const auto& [code, hospital] : {std::pair<QString, QString>{"TSH", Site}, {"FT4", "Elsewhere"}})
            db::insert(qvtest::conn(), "EndRequests",
                       {{"SampleID", Sample}, {"Code", code}, {"AnalyserID", "E1"}, {"Programmed", 1},
                        {"SampleType", "X"}, {"Hospital", hospital}, {"DateTime", old}});
        OrderSelection s = selectionFor();
        s.serumTests = {"Sodium"};
        s.endSerumTests = {"Thyroid Stimulating Hormone", "Free T4"};
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        // The programmed row keeps its empty bottle and analyser fields, and a new one stands
        // beside it with Programmed 0. In endocrinology the existing row is rewritten instead,
        // with sample type S and a new date.
        QCOMPARE(bioRows(), (QStringList{"NA/S/0/0/1", "NA/S/1//"}));
        const db::Row tsh = db::rows(0, "SELECT * FROM EndRequests WHERE Code = 'TSH'").value(0);
        QCOMPARE(tsh["Programmed"].toInt(), 1);
        QCOMPARE(tsh["SampleType"].toString(), QString("S"));
        QVERIFY(tsh["DateTime"].toDateTime() > old);
        QCOMPARE(count("SELECT COUNT(*) FROM EndRequests WHERE Code = 'FT4'"), 1);
        QCOMPARE(db::scalar(0, "SELECT SampleType FROM EndRequests WHERE Code = 'FT4'").toString(), QString("X"));
        // The total of two shows that Free T4 was not added a second time: the other site's
        // programmed row is left as it is, and it also keeps a new request from being written.
        QCOMPARE(count("SELECT COUNT(*) FROM EndRequests"), 2);
    }

    void immunologyRows()
    {
        addImm("IGG", "IgG", "Immunoglobulin G");
        OrderSelection s = selectionFor();
        s.immTests = {"Immunoglobulin G"};
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        // The same selection is saved again with nothing marked as shown, so the single row
        // expected below cannot come from deleting and inserting shown rows. The save itself has
        // to recognise a request that is already there.
        QVERIFY(SaveBio(s, out));
        const QList<db::Row> rs = db::rows(0, "SELECT * FROM ImmRequests");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["AnalyserID"].toString(), QString("I1"));
        QCOMPARE(rs[0]["Method"].toString(), QString("ELISA"));
        QCOMPARE(rs[0]["Hospital"].toString(), Site);
    }

    // Without immunology the list's analyser-4 tests are ordered as
    // biochemistry whatever the endocrinology switch says.
    void analyserFourWithoutImmunology_data()
    {
        QTest::addColumn<bool>("endocrinology");
        QTest::newRow("endocrinology off") << false;
        QTest::newRow("endocrinology on") << true;
    }
    void analyserFourWithoutImmunology()
    {
        QFETCH(bool, endocrinology);
        // The switches are set before the lists are read, because ReadOrderLists decides from them
        // where the immTests entries come from.
        qv::DEPTIMM.setAll(false);
        qv::DEPTEND.setAll(endocrinology);
        addBio("ANA", "Ana", "Antinuclear Antibody", "S", "4");
        QCOMPARE(ReadOrderLists(true).immTests, QStringList{"Antinuclear Antibody"});
        OrderSelection s = selectionFor();
        s.immTests = {"Antinuclear Antibody"};
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        // The row goes to BioRequests with analyser 4 and, unlike the rows from the serum list,
        // with no value in the bottle column, hence the two slashes together.
        QCOMPARE(bioRows(), QStringList{"ANA/S/0//4"});
        // Loaded back into the immunology list.
        QCOMPARE(LoadKnownBioOrders(Sample, true, ReadOrderLists(true)).imm, QStringList{"Antinuclear Antibody"});
    }

    void plasmaIgnoresHiddenSerumPicks()
    {
        addBio("NA", "Na", "Sodium", "S");
        addBio("K", "K", "Potassium", "PL");
        OrderSelection s = selectionFor();
        // With serum off, the picks left in serumTests are ignored rather than saved as plasma, so
        // Sodium yields no row although it is still selected.
        s.serum = false;
        s.serumTests = {"Sodium"};
        s.plasmaTests = {"Potassium"};
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        QCOMPARE(bioRows(), QStringList{"K/PL/0/0/1"});
    }

    // Serum and urine requests: the serum ones are shown and replaced, the
    // urine ones (not shown) stay and are not written twice.
    void rowsNotShownStay()
    {
        addBio("NA", "Na", "Sodium", "S");
        addBio("UNA", "UNa", "Urine Sodium", "U");
        addBio("CA", "Ca", "Calcium", "S");
        addBioRequest("NA", "S", 0);
        addBioRequest("UNA", "U", 0);
        const OrderLists lists = ReadOrderLists(true);
        const KnownBioOrders k = LoadKnownBioOrders(Sample, true, lists);
        QCOMPARE(k.serum, QStringList{"Sodium"});
        QVERIFY(k.urine.isEmpty());
        OrderSelection s = selectionFor();
        s.serumTests = {"Calcium"};
        s.urineTests = {"Urine Sodium"};
        // shown carries the keys of the requests that the loader displayed. The save may delete
        // only those, so a request the user never saw is not lost when it is missing from the
        // selection.
        s.shown = k.shown;
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        // Sodium was shown and not chosen again, so it is gone. Urine Sodium still has its empty
        // bottle and analyser fields, which proves it is the old row and not a deleted and
        // rewritten one.
        QCOMPARE(bioRows(), (QStringList{"CA/S/0/0/1", "UNA/U/0//"}));
    }

    // The chosen tests' definitions are read together: each request row carries
    // what the one-at-a-time look-ups answer (rows in use first, names in any
    // case, long or short names); a test chosen twice or in two lists of one
    // sample type is requested once.
    void definitionsReadTogether_data()
    {
        QTest::addColumn<bool>("longNames");
        QTest::addColumn<QStringList>("serum");
        QTest::addColumn<QStringList>("urine");
        QTest::addColumn<QStringList>("rows");
        // Sodium is chosen twice and potassium is written in lower case, yet each gives one serum
        // row. The analyser 2 on the NA row comes from the definition in use, not from the one on
        // analyser 9.
        QTest::newRow("long names") << true << QStringList{"Sodium", "potassium", "Sodium"} << QStringList{"Urine Sodium"}
                                    << QStringList{"K/S/0/0/1", "NA/S/0/0/2", "UNA/U/0/0/1"};
        // Na is picked in both the serum and the urine list. The sample types differ, so it gives
        // two rows, NA/S and NA/U, although its definition is for serum.
        QTest::newRow("short names") << false << QStringList{"Na", "K"} << QStringList{"UNa", "Na"}
                                     << QStringList{"K/S/0/0/1", "NA/S/0/0/2", "NA/U/0/0/2", "UNA/U/0/0/1"};
        QTest::newRow("unknown among known") << true << QStringList{"Nothing", "Potassium"} << QStringList{}
                                             << QStringList{"K/S/0/0/1"};
    }
    void definitionsReadTogether()
    {
        QFETCH(bool, longNames);
        QFETCH(QStringList, serum);
        QFETCH(QStringList, urine);
        QFETCH(QStringList, rows);
        addBio("NA", "Na", "Sodium", "S", "9");
        // This has to run before the second NA definition is added. The condition names only the
        // code, so run later it would take both definitions out of use.
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET InUse = 0 WHERE Code = 'NA'");
        addBio("NA", "Na", "Sodium", "S", "2", 1, "Other Hospital");
        addBio("K", "K", "Potassium");
        addBio("UNA", "UNa", "Urine Sodium", "U");
        OrderSelection s = selectionFor();
        s.longNames = longNames;
        s.serumTests = serum;
        s.urineTests = urine;
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        QCOMPARE(bioRows(), rows);
        for (const db::Row& r : db::rows(0, "SELECT Code, AnalyserID, Hospital FROM BioRequests WHERE SampleID = ?", {Sample})) {
            const QString code = r["Code"].toString();
            // The single look-up serves as the reference: whatever analyser it answers for a code,
            // the joint read must have put on the row. The hospital likewise has to come from the
            // definition in use.
            QCOMPARE(r["AnalyserID"].toString(), qv::BioAnalyserIDForCode(code));
            QCOMPARE(r["Hospital"].toString(), code == "NA" ? QString("Other Hospital") : Site);
        }
        QCOMPARE(out.unknownTests.contains("Nothing"), serum.contains("Nothing"));
    }

    void testWithoutDefinitionIsNamed()
    {
        addBio("NA", "Na", "Sodium");
        addCoag("1", "PT");
        OrderSelection s = selectionFor();
        s.serumTests = {"Sodium", "Vanished"};
        s.coagTests = {"PT", "Gone"};
        ChangeMarks marks;
        // SaveOrder takes the changed departments from the marks. Both are set here because the
        // test needs an unknown name from each of them in one outcome.
        marks.bio = marks.coag = true;
        const SaveOutcome out = SaveOrder(s, marks);
        // A name without a definition is reported in unknownTests but does not count as a failed
        // department, and the known tests beside it are still saved.
        QCOMPARE(out.unknownTests, (QStringList{"Gone", "Vanished"}));
        QVERIFY(out.failedDepartments.isEmpty());
        QVERIFY(out.message().contains("Vanished"));
        QCOMPARE(bioRows(), QStringList{"NA/S/0/0/1"});
        // The escapes keep the compiler from reading two question marks and a quote as a trigraph;
        // the SQL sees three plain question marks. Together with the total below, this shows that
        // the one row is the known test and that no row was written for "Gone".
        QCOMPARE(count("SELECT COUNT(*) FROM CoagRequests WHERE Code <> '?\?\?'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CoagRequests"), 1);
    }

    // An order that goes through is one transaction with no savepoint in it:
    // the departments' parts are savepoints only when one of them fails (the
    // comments keep their own, as their save fails alone wherever it is called).
    void anOrderThatGoesThroughTakesNoSavepoint()
    {
        addBio("NA", "Na", "Sodium");
        addCoag("1", "PT");
        OrderSelection s = selectionFor();
        s.serumTests = {"Sodium"};
        s.coagTests = {"PT"};
        s.haem[Asot] = true;
        s.urgent = true;
        ChangeMarks marks;
        marks.bio = marks.coag = marks.haem = true;
        QStringList sent;
        // The recorder holds a reference to sent, a local variable, so it has to be removed again
        // before the test ends; the empty recorder below does that. Whitespace is simplified and
        // the text cut to 60 characters, which is enough to find a savepoint statement.
        db::recordStatements([&](const QString& sql, const QList<QVariant>&) { sent << sql.simplified().left(60); });
        db::countStatements(true);
        // The counter is read before and after the save and only the difference is compared, so
        // commits made earlier do not matter.
        const qint64 commits = db::statementCount().commits;
        const SaveOutcome out = SaveOrder(s, marks);
        db::countStatements(false);
        db::recordStatements({});
        QVERIFY(out.ok());
        QCOMPARE(db::statementCount().commits - commits, 1);
        QVERIFY2(sent.filter("SAVEPOINT", Qt::CaseInsensitive).isEmpty(), qPrintable(sent.join('\n')));
        QCOMPARE(bioRows().size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CoagRequests WHERE SampleID = ?", {Sample}), 1);
        QCOMPARE(haemRow()["cASot"].toInt(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ErrorLog"), 0);
    }

    // A department whose save fails keeps its earlier rows; the others and the
    // comments save, in one commit.
    void failedDepartmentKeepsItsRows()
    {
        addBio("NA", "Na", "Sodium");
        addBio("CA", "Ca", "Calcium");
        addCoag("1", "PT");
        addBioRequest("NA", "S", 0);
        OrderSelection s = selectionFor();
        // Marking the old Sodium request as shown entitles the save to delete it, as Calcium alone
        // is now chosen. The refused insert must then bring the deleted row back, which is what
        // the check on bioRows looks for.
        s.shown.bio.insert(ShownRequests::key("NA", "S"));
        s.serumTests = {"Calcium"};
        s.coagTests = {"PT"};
        s.haem[Asot] = true;
        ChangeMarks marks;
        marks.bio = marks.coag = marks.haem = true;
        SaveOutcome out;
        const OrderComments comments{"Ordered by phone", QString()};
        db::countStatements(true);
        const qint64 commits = db::statementCount().commits;
        {
            // The refusal lasts as long as this object, so the inner block confines it to the one
            // save. Only inserts into BioRequests are refused, which lets the delete before them
            // go ahead and need undoing.
            RefuseWrites refuse("BioRequests", "INSERT");
            out = SaveOrder(s, marks, &comments, Sample);
        }
        db::countStatements(false);
        // The whole order, comments included, is one commit.
        QCOMPARE(db::statementCount().commits - commits, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Observations WHERE SampleID = ? AND Discipline = 'Biochemistry'", {Sample}), 1);
        QCOMPARE(out.failedDepartments, QStringList{"Biochemistry"});
        // This is the row as it was inserted at the start, with its bottle and analyser fields
        // still empty. No Calcium row is left either, so nothing of the failed department remains.
        QCOMPARE(bioRows(), QStringList{"NA/S/0//"});
        QCOMPARE(count("SELECT COUNT(*) FROM CoagRequests WHERE SampleID = ?", {Sample}), 1);
        QCOMPARE(haemRow()["cASot"].toInt(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ErrorLog WHERE ProcedureName = 'SaveBio'"), 1);
    }

    // The middleware's patient row, written once per sample: a sample without
    // demographics (a new sample, alone or with a coagulation order that makes
    // its row first) has no chart, name or date of birth; its sex is "U" only
    // while no row holds one.
    void middlewarePatientRow_data()
    {
        QTest::addColumn<bool>("withCoag");
        QTest::addColumn<bool>("withDetails");
        QTest::addColumn<QString>("patient"); // chart/name/sex
        QTest::addColumn<bool>("dob");
        // In "//U" the chart and name are empty and the sex falls back to U, as no demographics
        // row exists yet. In the next row coagulation has already made one without a sex, so the
        // fallback is not used and the text is "//".
        QTest::newRow("a new sample's biochemistry alone") << false << false << "//U" << false;
        QTest::newRow("with coagulation, whose save makes the demographics first") << true << false << "//" << false;
        QTest::newRow("a sample with its details") << false << true << "H123/MARY BYRNE/F" << true;
    }
    void middlewarePatientRow()
    {
        QFETCH(bool, withCoag);
        QFETCH(bool, withDetails);
        QFETCH(QString, patient);
        QFETCH(bool, dob);
        option("RemisolInterfaceInUse", "1");
        addBio("NA", "Na", "Sodium");
        addCoag("1", "PT");
        if (withDetails)
            db::insert(qvtest::conn(), "Demographics",
                       {{"SampleID", Sample}, {"Chart", "H123"}, {"PatName", "MARY BYRNE"}, {"Sex", "F"},
                        {"DoB", QDateTime(QDate(1960, 5, 4), QTime(0, 0))}});
        OrderSelection s = selectionFor();
        s.serumTests = {"Sodium"};
        if (withCoag)
            s.coagTests = {"PT"};
        ChangeMarks marks;
        marks.bio = true;
        marks.coag = withCoag;
        const SaveOutcome first = SaveOrder(s, marks);
        QVERIFY2(first.ok(), qPrintable(first.failedDepartments.join(", ")));
        // The second save repeats the same order. It must add neither another patient row nor
        // another biochemistry request, which the counts below confirm.
        QVERIFY(SaveOrder(s, marks).ok());
        const QList<db::Row> rs = db::rows(0, "SELECT * FROM RemisolPatientDetails");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(QStringList({rs[0]["Chart"].toString(), rs[0]["PatName"].toString(), rs[0]["sex"].toString()}).join('/'),
                 patient);
        // Dob must be null just when no date is expected, so an invented default date would fail
        // the test as well as a missing real one.
        QCOMPARE(rs[0]["Dob"].isNull(), !dob);
        QCOMPARE(rs[0]["username"].toString(), QString("Tester"));
        QCOMPARE(bioRows(), QStringList{"NA/S/0/0/1"});
    }

    void demographicsStamp()
    {
        // Urgent and Fasting start at the opposite of what the selection asks for, so the checks
        // show that a save can clear a flag as well as set one. The patient's name has to survive
        // the update.
        db::insert(qvtest::conn(), "Demographics",
                   {{"SampleID", Sample}, {"PatName", "KEEP ME"}, {"Urgent", 1}, {"Fasting", 0}});
        OrderSelection s = selectionFor();
        s.fasting = true;
        s.urgent = false;
        SaveOutcome out;
        QVERIFY(SaveBio(s, out));
        const db::Row d = db::rows(0, "SELECT * FROM Demographics WHERE SampleID = ?", {Sample}).value(0);
        QCOMPARE(d["Fasting"].toInt(), 1);
        QCOMPARE(d["Urgent"].toInt(), 0);
        QCOMPARE(d["UserName"].toString(), QString("Tester"));
        QCOMPARE(d["PatName"].toString(), QString("KEEP ME"));
        QCOMPARE(d["RunDate"].toDateTime().date(), qv::Clock::now().date());
        QVERIFY(LoadKnownBioOrders(Sample, true, ReadOrderLists(true)).fasting);
    }

    void extendedHaematology()
    {
        db::insert(qvtest::conn(), "HaePanels", {{"PanelName", "Reticulocyte Panel"}, {"ListOrder", 1}, {"Hospital", Site}});
        OrderSelection s = selectionFor();
        s.haePanels = {"Reticulocyte Panel"};
        QVERIFY(SaveHae(s));
        // Saving the panel again must leave one row, so an order that is already there is not
        // inserted a second time.
        QVERIFY(SaveHae(s));
        const QList<db::Row> rs = db::rows(0, "SELECT * FROM HaeRequests");
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs[0]["Analyser"].toString(), QString("IPU"));
        QCOMPARE(rs[0]["SampleType"].toString(), QString("Blood EDTA"));
        QVERIFY(rs[0]["DateTimeOfRecord"].toDateTime().isValid());
        QCOMPARE(LoadKnownHaeOrders(Sample), QStringList{"Reticulocyte Panel"});
        QCOMPARE(db::scalar(0, "SELECT RooH FROM Demographics").toInt(), 0);
    }

    void coagulationPerAnalyser()
    {
        addCoag("1", "PT");
        addCoag("2", "APTT");
        OrderSelection s = selectionFor();
        s.coagAnalyser = "ACL";
        s.coagTests = {"PT"};
        SaveOutcome out;
        QVERIFY(SaveCoag(s, out));
        // The same selection is reused for a second analyser with other tests. Its save may touch
        // only STA's requests; if it cleared the sample's rows without regard to analyser, PT
        // would be missing from the ACL list below.
        s.coagAnalyser = "STA";
        s.coagTests = {"APTT"};
        QVERIFY(SaveCoag(s, out));
        QCOMPARE(LoadKnownCoagOrders(Sample, "ACL"), QStringList{"PT"});
        QCOMPARE(LoadKnownCoagOrders(Sample, "STA"), QStringList{"APTT"});
    }

    // The coagulation tests already ordered are named from one read of the
    // definitions, however many there are; a code without one keeps its code.
    void knownCoagulationOrdersAreNamedInOneRead()
    {
        for (int t = 1; t <= 5; ++t)
            addCoag(QString::number(t), QStringLiteral("Test %1").arg(t));
        const auto order = [](qint64 sample, const QString& code) {
            db::insert(qvtest::conn(), "CoagRequests", {{"SampleID", sample}, {"Code", code}, {"Analyser", "ACL"}});
        };
        // Returns the names and hands back the number of statements the loader needed, as a
        // difference between two readings of the counter. The names are sorted because the order
        // of the loader's answer is not part of this test.
        const auto known = [](qint64 sample, qint64& statements) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            QStringList names = LoadKnownCoagOrders(sample, "ACL");
            db::countStatements(false);
            statements = db::statementCount().statements - before;
            names.sort();
            return names;
        };
        order(Sample, "1");
        // The second sample has six orders. Code 77 has no definition, so it must appear as "77",
        // which sorts ahead of the names beginning with "Test".
        for (const char* code : {"1", "2", "3", "4", "5", "77"})
            order(Sample + 1, QString::fromLatin1(code));
        qint64 one = 0, many = 0;
        QCOMPARE(known(Sample, one), QStringList{"Test 1"});
        QCOMPARE(known(Sample + 1, many), (QStringList{"77", "Test 1", "Test 2", "Test 3", "Test 4", "Test 5"}));
        // One order and six orders must cost the same number of statements. A look-up for each
        // code would make the second figure larger, whereas the exact number is left open.
        QCOMPARE(many, one);
    }

    // A panel's members are matched to the entries of a test list by their
    // long names, the entries' definitions read once for the whole list.
    void panelEntriesAreMatchedInOneRead_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("members");
        // The entries are short names and the members long names, so they can be matched only
        // through the definitions. "long 4" checks that case is ignored, "Gone" is an entry
        // without a definition, and "Unknown" a member that no entry has.
        QTest::newRow("serum list, entries by short name")
            << int(qv::orders::PanelList::Serum) << QStringList{"S1", "S2", "S3", "S4", "S5", "Gone"}
            << QStringList{"Long 2", "long 4", "Unknown"};
        QTest::newRow("endocrinology plasma list, entries by code")
            << int(qv::orders::PanelList::EndPlasma) << QStringList{"T1", "T2", "T3", "T4", "T5", "ZZ"}
            << QStringList{"Long 2", "long 4", "Unknown"};
    }
    void panelEntriesAreMatchedInOneRead()
    {
        QFETCH(int, list);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, members);
        for (int t = 1; t <= 5; ++t) {
            // The definitions go into the table that belongs to the list under test, biochemistry
            // or endocrinology, with the same codes and names in both.
            if (qv::orders::PanelList(list) == qv::orders::PanelList::Serum)
                addBio(QString("T%1").arg(t), QString("S%1").arg(t), QString("Long %1").arg(t));
            else
                addEnd(QString("T%1").arg(t), QString("S%1").arg(t), QString("Long %1").arg(t));
        }
        const qv::orders::NameTable none;
        const auto matched = [&](const QStringList& listed, qint64& statements) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const QList<int> out = qv::orders::EntriesForMembers(qv::orders::PanelList(list), listed, members, false, none, none);
            db::countStatements(false);
            statements = db::statementCount().statements - before;
            return out;
        };
        qint64 one = 0, many = 0;
        // mid(1, 1) leaves a list with only the second entry, and the answer is 0: positions count
        // within the list passed in, not within the full one.
        QCOMPARE(matched(entries.mid(1, 1), one), QList<int>{0});
        // Long 2 belongs to the entry at position 1 and "long 4" to the one at position 3. The
        // unmatched entry and the unmatched member add nothing to the answer.
        QCOMPARE(matched(entries, many), (QList<int>{1, 3}));
        QCOMPARE(many, one);
    }

    void lists()
    {
        addBio("NA", "Na", "Sodium", "S", "1", 2);
        addBio("K", "K", "Potassium", "S", "1", 1);
        addBio("UNA", "UNa", "Urine Sodium", "U");
        addBio("CSFG", "CGlu", "CSF Glucose", "C");
        addCoag("1", "PT");
        // This test belongs to the site and still is not listed: a name that is FIB once blanks
        // and case are ignored is left out. TT, added next, is left out because it is another
        // site's.
        addCoag("9", " fib ");
        addCoag("3", "TT", "Elsewhere");
        addPanel("Panels", "U&E", "S", "Sodium");
        addPanel("Panels", "Urine Panel", "U", "Urine Sodium");
        addPanel("Panels", "Far Panel", "S", "Sodium", "Elsewhere");
        const OrderLists l = ReadOrderLists(true);
        QCOMPARE(l.serumTests, (QStringList{"Potassium", "Sodium"}));
        QCOMPARE(l.urineTests, QStringList{"Urine Sodium"});
        QCOMPARE(l.csfTests, QStringList{"CSF Glucose"});
        QCOMPARE(l.coag, QStringList{"PT"});
        QCOMPARE(l.serumPanels, QStringList{"U&E"});
        QCOMPARE(l.urinePanels, QStringList{"Urine Panel"});
        QCOMPARE(ReadOrderLists(false).serumTests, (QStringList{"K", "Na"}));
    }

    void coagAnalysers()
    {
        // With no analyser names set up the answer is an empty string, so this has to be checked
        // before the options are added.
        QCOMPARE(CoagAnalyserShown({}), QString());
        option("CoagAnalyserName1", "ACL");
        option("CoagAnalyserName2", "STA");
        const QStringList names = CoagAnalyserNames();
        QCOMPARE(names, (QStringList{"ACL", "STA"}));
        QCOMPARE(CoagAnalyserShown(names), QString("ACL"));
        StoreCoagAnalyser("STA", "ACL");
        QCOMPARE(CoagAnalyserShown(names), QString("STA"));
        // STA is the last name, so the next one wraps round to the first. With a single name the
        // answer is that same name, and a name not in the list comes back unchanged.
        QCOMPARE(NextCoagAnalyser(names, "STA"), QString("ACL"));
        QCOMPARE(NextCoagAnalyser({"ACL"}, "ACL"), QString("ACL"));
        QCOMPARE(NextCoagAnalyser(names, "OTHER"), QString("OTHER"));
    }

    // ---- comments ----

    void bioCommentCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("result");
        QTest::newRow("two-letter code at the end") << "Sample hl" << 9 << "Sample Haemolysed";
        // The two letters before the cursor, "lp", are no code, so three are tried and "xlp" is
        // found.
        QTest::newRow("three-letter code on the second try") << "Note xlp" << 8 << "Note Lipaemic sample";
        // The cursor stands at 4, just after "hl", and not at the end of the text. The code is
        // looked for before the cursor, and what follows it is put back after the expansion.
        QTest::newRow("text after the code kept") << "A hl and more" << 4 << "A Haemolysed and more";
        QTest::newRow("no code keeps the text") << "abc" << 3 << "abc";
    }
    void bioCommentCode()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, result);
        db::insert(qvtest::conn(), "Lists", {{"ListType", "BI"}, {"Code", "hl"}, {"Text", "Haemolysed"}});
        db::insert(qvtest::conn(), "Lists", {{"ListType", "BI"}, {"Code", "xlp"}, {"Text", "Lipaemic sample"}});
        const auto e = ExpandBioComment(text, cursor);
        // A missing answer shows as "(nothing)", which no row expects. The last row therefore
        // requires the original text to be returned when no code is found, not an empty optional.
        QCOMPARE(e ? e->text : QString("(nothing)"), result);
    }

    void endCommentCode()
    {
        db::insert(qvtest::conn(), "Lists", {{"ListType", "EN"}, {"Code", "ab"}, {"Text", "Abnormal"}});
        db::insert(qvtest::conn(), "Lists", {{"ListType", "EN"}, {"Code", "repx"}, {"Text", "Repeat advised"}});
        QCOMPARE(ExpandEndComment("See ab", 6)->text, QString("See Abnormal"));
        // The cursor is at 7, between the p and the x, yet the whole four-letter code is replaced
        // and no stray x is left behind.
        QCOMPARE(ExpandEndComment("See repx", 7)->text, QString("See Repeat advised"));
        const auto kept = ExpandEndComment("See ab then more", 6);
        QCOMPARE(kept->text, QString("See Abnormal then more"));
        // The caret is expected at 12, directly after the inserted text, so typing goes on there
        // and not at the end of the whole comment.
        QCOMPARE(kept->caret, int(QString("See Abnormal").size()));
        // Although "ab" is a code, nothing is returned when it is the whole text. Callers have to
        // test the optional before using it, unlike the earlier lines here, where a match is
        // certain.
        QVERIFY(!ExpandEndComment("ab", 2).has_value());
    }

    void commentsRoundTrip()
    {
        // Blanks at both ends are removed and the run of three line breaks is reduced to one, so
        // the text read back differs from the text saved.
        QVERIFY(SaveOrderComments(Sample, {"  Bio note\r\n\r\n\r\nsecond  ", "End note"}));
        const OrderComments c = LoadOrderComments(Sample);
        QCOMPARE(c.bio, QString("Bio note\r\nsecond"));
        QCOMPARE(c.end, QString("End note"));
        // An empty comment deletes its stored row instead of keeping an empty one. The
        // endocrinology comment is saved again unchanged and must still be a single row.
        QVERIFY(SaveOrderComments(Sample, {QString(), "End note"}));
        QCOMPARE(count("SELECT COUNT(*) FROM Observations WHERE Discipline = 'Biochemistry'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM Observations WHERE Discipline = 'Endocrinology'"), 1);
    }
};

QV_TEST(TestOrderStore)
#include "tst_orderstore.moc"
