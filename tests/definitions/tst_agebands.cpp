// The age bands of a test: the arithmetic of moving, adding and removing
// bands, and the rows each change writes.
#include "db/Sql.h"
#include "definitions/AgeBands.h"
#include "frame/core/Globals.h"
#include "frame/core/basDates.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

// QTest::addColumn and QFETCH carry their values by metatype, so the list type is declared here,
// ahead of the data tables that use it as a column.
Q_DECLARE_METATYPE(qv::AgeBands)

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a department is added. The empty string is reached only by a value outside the enum.
const char* tableFor(BandDepartment d)
{
    switch (d) {
    case BandDepartment::Biochemistry: return "BioTestDefinitions";
    case BandDepartment::Immunology: return "ImmTestDefinitions";
    case BandDepartment::Endocrinology: return "EndTestDefinitions";
    case BandDepartment::BloodGas: return "BgaTestDefinitions";
    case BandDepartment::Coagulation: return "CoagTestDefinitions";
    case BandDepartment::Haematology: return "HaemTestDefinitions";
    }
    return "";
}

// Selects the same rows that band() writes when it is given no extras. The category is left unset
// on purpose: the immunology tests rely on an unset category finding the rows stored as "Default".
BandSetKey keyFor(BandDepartment d)
{
    BandSetKey k;
    k.department = d;
    k.analyte = "Sodium";
    k.sampleType = "S";
    return k;
}

// One band row of the test "Sodium" (serum) of the working site.
void band(BandDepartment d, int from, const QVariant& to, db::Values extra = {})
{
    // Coagulation and haematology rows are written without a sample type, and each has its own
    // column for the test's name; the other four share LongName and SampleType.
    const bool named = d != BandDepartment::Coagulation && d != BandDepartment::Haematology;
    db::Values v{{d == BandDepartment::Coagulation ? "TestName" : d == BandDepartment::Haematology ? "AnalyteName" : "LongName",
                  "Sodium"},
                 {"AgeFromDays", from},
                 {"AgeToDays", to},
                 {"Hospital", HospName[0]},
                 {"InUse", 1}};
    if (named)
        v.append(qMakePair(QString("SampleType"), QVariant("S")));
    if (d == BandDepartment::Immunology)
        v.append(qMakePair(QString("Category"), QVariant("Default")));
    // An extra replaces the default of the same column, or is appended when there is none, so no
    // column is named twice in the insert. {"Hospital", "Another Site"} overwrites the working
    // site, while {"MaleLow", 1.0} adds a column.
    for (const auto& e : extra) {
        auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.first == e.first; });
        if (it != v.end())
            it->second = e.second;
        else
            v.append(e);
    }
    db::insert(qvtest::conn(), tableFor(d), v);
}

// Reads the bounds in pairs: {0, 30, 31, 365} becomes the bands 0-30 and 31-365. An odd last
// number is dropped, and fewer than two numbers give an empty list.
AgeBands bandsOf(const QList<int>& bounds)
{
    AgeBands out;
    for (int i = 0; i + 1 < bounds.size(); i += 2)
        out.append({bounds[i], bounds[i + 1]});
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot from the slot of the same
// name ending in _data. The two names have to be changed together.
class TestAgeBands : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and again before each data row, so the bands stored for one row cannot
    // turn up in the listing of the next.
    void init() { qvtest::clean(); }

    void agesInDays_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("haematology");
        QTest::addColumn<int>("result");
        // The results fit a year of 365.25 days and a month of a twelfth of that, 30.4375: three
        // months are 91.3125, giving 91. Two months are 60.875, which rounds to 61 but becomes 60
        // when the haematology flag drops the fraction.
        QTest::newRow("3 months") << 0 << 3 << 0 << false << 91;
        QTest::newRow("2 months") << 0 << 2 << 0 << false << 61;
        QTest::newRow("2 months, fraction dropped") << 0 << 2 << 0 << true << 60;
        // A half goes to the even neighbour, so 730.5 gives 730; rounding halves up would give 731
        // and shift the bound by a day.
        QTest::newRow("2 years: 730.5 goes to even") << 2 << 0 << 0 << false << 730;
        QTest::newRow("1 year and a day") << 1 << 0 << 1 << false << 366;
        QTest::newRow("120 years") << 120 << 0 << 0 << false << 43830;
    }
    void agesInDays()
    {
        QFETCH(int, years);
        QFETCH(int, months);
        QFETCH(int, days);
        QFETCH(bool, haematology);
        QTEST(DaysFromYmd(years, months, days, haematology), "result");
    }

    void presets_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("rest");
        QTest::newRow("30 days read as a month") << 30 << 0 << 1 << 0;
        // The preset is not the inverse of DaysFromYmd: 120 years alone make 43830 days, yet 43830
        // reads back with a month added.
        QTest::newRow("the top age: 120 years and a month") << 43830 << 120 << 1 << 0;
        // dmyFromCount writes this same count as 120Y 1M 10D, so the two readings are not
        // interchangeable.
        QTest::newRow("a day count below its months") << 43870 << 120 << 2 << 9;
    }
    void presets()
    {
        QFETCH(int, days);
        const Ymd y = YmdPreset(days);
        QTEST(y.years, "years");
        QTEST(y.months, "months");
        QTEST(y.days, "rest");
    }

    void moves_data()
    {
        QTest::addColumn<AgeBands>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("to");
        QTest::addColumn<AgeBands>("after");
        // Band 0 now ends at 91, so the next starts at 92. Its old end, 60, lies before that and
        // is raised to 92, leaving one day; the last band starts at 93 and keeps its end.
        QTest::newRow("later bands pushed, one day at least")
            << bandsOf({0, 30, 31, 60, 61, 43830}) << 0 << 91 << bandsOf({0, 91, 92, 92, 93, 43830});
        // Here the next band's end, 365, is still later than its new start, 62, so only the start
        // moves and the third band is untouched.
        QTest::newRow("the next band starts the day after")
            << bandsOf({0, 30, 31, 365, 366, 43830}) << 0 << 61 << bandsOf({0, 61, 62, 365, 366, 43830});
        QTest::newRow("a shorter band lengthens the next")
            << bandsOf({0, 30, 31, 365, 366, 43830}) << 1 << 200 << bandsOf({0, 30, 31, 200, 201, 43830});
    }
    void moves()
    {
        QFETCH(AgeBands, before);
        QFETCH(int, index);
        QFETCH(int, to);
        // MoveUpperBound hands back the new bands as a value; no rows are stored for this test,
        // which covers the arithmetic alone.
        QTEST(MoveUpperBound(before, index, to), "after");
    }

    // Each department's rows are found by its own key; the move is written.
    void saveWritesEveryDepartment_data()
    {
        // The department travels as a plain int and is cast back in the test, which spares the
        // enum a metatype declaration.
        QTest::addColumn<int>("department");
        QTest::newRow("biochemistry") << int(BandDepartment::Biochemistry);
        QTest::newRow("immunology") << int(BandDepartment::Immunology);
        QTest::newRow("endocrinology") << int(BandDepartment::Endocrinology);
        QTest::newRow("blood gas") << int(BandDepartment::BloodGas);
        QTest::newRow("coagulation") << int(BandDepartment::Coagulation);
        QTest::newRow("haematology") << int(BandDepartment::Haematology);
    }
    void saveWritesEveryDepartment()
    {
        QFETCH(int, department);
        const auto d = BandDepartment(department);
        band(d, 0, 30);
        band(d, 31, 365);
        band(d, 366, 43830);
        const BandSetKey key = keyFor(d);
        const AgeBands listed = ListBands(key);
        QCOMPARE(listed, bandsOf({0, 30, 31, 365, 366, 43830}));
        // Changes two of the three rows: 0-30 becomes 0-61 and 31-365 becomes 62-365. The listing
        // read afterwards shows that the change reached the table and not just the returned list.
        SaveUpperBound(key, listed, 0, 61);
        QCOMPARE(ListBands(key), bandsOf({0, 61, 62, 365, 366, 43830}));
    }

    // A save rewrites each band's row once, from its old bounds to its new
    // ones: a band moved to the old bounds of the band after it is not
    // rewritten a second time with that band, so no age is left without a
    // band or given two. In every department.
    void eachRowRewrittenOnceFromItsOldBounds_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<AgeBands>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("to");
        QTest::addColumn<AgeBands>("after");
        // Ending the first band at 366 turns the second, 366-366, into 367-367, which is exactly
        // what the third still holds. An update that looks for 367-367 after that write would
        // match both rows and move both to 368-368, leaving day 367 without a band.
        const AgeBands oneDayBands = bandsOf({0, 365, 366, 366, 367, 367, 368, 43830});
        const AgeBands pushedOneDay = bandsOf({0, 366, 367, 367, 368, 368, 369, 43830});
        // The loop number is cast to BandDepartment in the test, so the labels are right only
        // while they stand in the enum's numeric order. The loop's 6 has to follow the length of
        // this list.
        const char* names[] = {"biochemistry", "immunology", "endocrinology", "blood gas", "coagulation", "haematology"};
        for (int d = 0; d < 6; ++d)
            QTest::addRow("%s: a year and a day pushes two one-day bands on", names[d])
                << d << oneDayBands << 0 << 366 << pushedOneDay;
    }
    void eachRowRewrittenOnceFromItsOldBounds()
    {
        QFETCH(int, department);
        QFETCH(AgeBands, stored);
        QFETCH(int, index);
        QFETCH(int, to);
        const auto d = BandDepartment(department);
        for (const AgeBand& b : stored)
            band(d, b.from, b.to);
        const BandSetKey key = keyFor(d);
        // The returned bands and the stored ones are held against the same expectation, so a
        // caller can show the result of a save without listing again.
        QTEST(SaveUpperBound(key, ListBands(key), index, to), "after");
        QTEST(ListBands(key), "after");
    }

    // A removal stretches the band listed before the removed one, whatever
    // lay between; bands that would still not follow on are refused whole and
    // what was stored stays.
    void removalBesideAGap_data()
    {
        QTest::addColumn<AgeBands>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<AgeBands>("after");
        // Removing 40-365 stretches 0-30 to 365, which also covers days 31 to 39, so the result
        // follows on.
        QTest::newRow("the band before a gap reaches over it")
            << bandsOf({0, 30, 40, 365, 366, 43830}) << 1 << false << bandsOf({0, 365, 366, 43830});
        // Removing the top band stretches 40-365 to 43830, but days 31 to 39 still have no band.
        // The call throws BandsBroken and all three rows stay as they were.
        QTest::newRow("a gap left elsewhere is refused")
            << bandsOf({0, 30, 40, 365, 366, 43830}) << 2 << true << bandsOf({0, 30, 40, 365, 366, 43830});
    }
    void removalBesideAGap()
    {
        QFETCH(AgeBands, stored);
        QFETCH(int, index);
        QFETCH(bool, refused);
        for (const AgeBand& b : stored)
            band(BandDepartment::Biochemistry, b.from, b.to);
        const BandSetKey key = keyFor(BandDepartment::Biochemistry);
        if (refused)
            QVERIFY_THROWS_EXCEPTION(BandsBroken, RemoveBand(key, ListBands(key), index));
        else
            RemoveBand(key, ListBands(key), index);
        QTEST(ListBands(key), "after");
    }

    void gapsAndOverlaps_data()
    {
        QTest::addColumn<AgeBands>("bands");
        QTest::addColumn<bool>("broken");
        // A band of a single day, 31-31, is valid: both bounds belong to the band.
        QTest::newRow("following on") << bandsOf({0, 30, 31, 31, 32, 43830}) << false;
        QTest::newRow("a day without a band") << bandsOf({0, 30, 32, 43830}) << true;
        QTest::newRow("a day in two bands") << bandsOf({0, 30, 30, 43830}) << true;
        // Day 368 is held twice, and day 367 has no band either.
        QTest::newRow("two rows of one band") << bandsOf({0, 366, 368, 368, 368, 368, 369, 43830}) << true;
        // The second band starts correctly at 31, the day after 30. Only its own bounds are in the
        // wrong order, so comparing neighbours is not enough to find it.
        QTest::newRow("a band ending before it starts") << bandsOf({0, 30, 31, 20}) << true;
    }
    void gapsAndOverlaps()
    {
        QFETCH(AgeBands, bands);
        QTEST(BandsGapOrOverlap(bands), "broken");
    }

    void otherSitesCategoriesAndRetiredRowsStay()
    {
        const auto d = BandDepartment::Immunology;
        band(d, 0, 30);
        band(d, 31, 43830);
        band(d, 0, 30, {{"Hospital", "Another Site"}});
        band(d, 0, 30, {{"Category", "CHILD"}});
        // These two retired rows have the same bounds as the current ones, so only InUse and
        // ActiveToDate tell them apart.
        band(d, 0, 30, {{"InUse", 0}, {"ActiveToDate", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
        band(d, 31, 43830, {{"InUse", 0}, {"ActiveToDate", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
        const BandSetKey key = keyFor(d); // no category passed: "Default"
        QCOMPARE(ListBands(key), bandsOf({0, 30, 31, 43830}));
        SaveUpperBound(key, ListBands(key), 0, 100);
        // The three rows still ending at 30 are the other site's, the CHILD category's and the
        // retired one; the current row now ends at 100.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE AgeToDays = 30").toInt(), 3);
        RemoveBand(key, ListBands(key), 1);
        QCOMPARE(ListBands(key), bandsOf({0, 43830}));
        // Six rows were stored and one was deleted, the current band from 101 up. The retired row
        // 31-43830 is still among the five.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions").toInt(), 5);

        // A test switched out of use is still listed.
        db::exec(0, "UPDATE ImmTestDefinitions SET InUse = 0 WHERE ActiveToDate IS NULL");
        QCOMPARE(ListBands(key).size(), 1);
    }

    void removeStretchesTheBandBefore()
    {
        const auto d = BandDepartment::Biochemistry;
        band(d, 0, 30);
        band(d, 31, 365);
        band(d, 366, 43830);
        const BandSetKey key = keyFor(d);
        // The first band has none before it to stretch, so the call does nothing and raises no
        // exception.
        RemoveBand(key, ListBands(key), 0); // the first band stays
        QCOMPARE(ListBands(key).size(), 3);
        RemoveBand(key, ListBands(key), 1);
        QCOMPARE(ListBands(key), bandsOf({0, 365, 366, 43830}));
    }

    void addCopiesTheTopBandWithANewRowguid()
    {
        const auto d = BandDepartment::Biochemistry;
        band(d, 0, 365, {{"MaleLow", 1.0}});
        // MaleLow differs between the two bands, 1.0 and 135.0, so the check below shows which row
        // the new band was copied from.
        band(d, 366, 43830, {{"MaleLow", 135.0}, {"Code", "NA"}, {"PrintPriority", 7}});
        const BandSetKey key = keyFor(d);
        QVERIFY(AddBand(key));
        // The new band starts the day after the old top, 43830, and lasts one day, 43831-43831,
        // which keeps the bands following on.
        QCOMPARE(ListBands(key), bandsOf({0, 365, 366, 43830, 43831, 43831}));
        // The filter leaves out the 0-365 band, so rows[0] is the old top band and rows[1] its
        // copy.
        const auto rows =
            db::rows(0, "SELECT MaleLow, Code, PrintPriority, rowguid FROM BioTestDefinitions WHERE AgeFromDays >= 366 "
                        "ORDER BY AgeFromDays");
        QCOMPARE(rows[1]["MaleLow"].toDouble(), 135.0);
        QCOMPARE(rows[1]["Code"].toString(), QString("NA"));
        QCOMPARE(rows[1]["PrintPriority"].toInt(), 7);
        QVERIFY(!rows[1]["rowguid"].isEmpty());
        QVERIFY(rows[1]["rowguid"].toString() != rows[0]["rowguid"].toString());

        QVERIFY(!AddBand(keyFor(BandDepartment::Endocrinology))); // no rows, nothing added
    }

    void missingTopReadsAsBiochemistrysDefault()
    {
        // An upper bound stored as null is listed as 43870, which is 40 days past the 43830 of 120
        // years and is shown as a month and ten days.
        band(BandDepartment::Biochemistry, 0, db::nullInt());
        QCOMPARE(ListBands(keyFor(BandDepartment::Biochemistry)), bandsOf({0, 43870}));
        QCOMPARE(dmyFromCount(43870), QString("120Y 1M 10D"));
    }

    void anotherWorkstationsChangeWritesNothing()
    {
        const auto d = BandDepartment::Endocrinology;
        band(d, 0, 30);
        band(d, 31, 365);
        band(d, 366, 43830);
        const BandSetKey key = keyFor(d);
        // This list is kept while the rows change beneath it, as on a screen opened before another
        // user saved.
        const AgeBands listed = ListBands(key);
        // The two updates move the boundary from 30 to 40 and leave bands that follow on, so the
        // refusal comes from the stale list and not from a gap. The listed 31-365 is now stored as
        // 41-365.
        db::exec(0, "UPDATE EndTestDefinitions SET AgeToDays = 40 WHERE AgeToDays = 30");
        db::exec(0, "UPDATE EndTestDefinitions SET AgeFromDays = 41 WHERE AgeFromDays = 31");
        QVERIFY_THROWS_EXCEPTION(BandsChanged, SaveUpperBound(key, listed, 1, 500));
        QVERIFY_THROWS_EXCEPTION(BandsChanged, RemoveBand(key, listed, 1));
        // The other workstation's bounds survive both refused calls, and the unchanged top band
        // shows that nothing was half written.
        QCOMPARE(ListBands(key), bandsOf({0, 40, 41, 365, 366, 43830}));
    }
};

QV_TEST(TestAgeBands)
#include "tst_agebands.moc"
