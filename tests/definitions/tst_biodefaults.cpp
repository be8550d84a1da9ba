// The biochemistry parameters of a test: what each save writes, to which rows,
// and what it leaves alone (other bands, other sites, retired versions).
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "definitions/BioDefaults.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace {

// A site name that has to differ from HospName[0], so a write meant for the working site shows up
// when it reaches this one.
const QString kOther = QStringLiteral("Elsewhere");

// A row of the test "Sodium" (code NA, analyser A).
void row(int from, int to, db::Values extra = {})
{
    // Columns left out here, such as MaleHigh, Units, CheckTime, PlausibleHigh and Eod, are read
    // back as null. The tests use that to prove a column was not written, so adding one here
    // changes what they check.
    db::Values v{{"Code", "NA"},          {"LongName", "Sodium"}, {"ShortName", "Na"}, {"SampleType", "S"},
                 {"Analyser", "A"},       {"AgeFromDays", from},  {"AgeToDays", to},   {"Hospital", HospName[0]},
                 {"InUse", 1},            {"PrintPriority", 5},   {"H", 0},            {"MaleLow", 1},
                 {"FlagMaleHigh", 7}};
    // An extra replaces the default of the same column or is appended, so no column is named twice
    // in the insert: {"InUse", 0} overwrites the 1 above, while {"ActiveToDate", ...} becomes a
    // new entry.
    for (const auto& e : extra) {
        auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.first == e.first; });
        if (it != v.end())
            it->second = e.second;
        else
            v.append(e);
    }
    db::insert(qvtest::conn(), "BioTestDefinitions", v);
}

namespace tst_biodefaults {
// The three bands of the working site, a urine row, another site's row and a
// retired version of the first band.
void threeBands()
{
    // The bands meet without gap or overlap: 364 is followed by 365, and 6574 by 6575. The tests
    // pick a band by its AgeFromDays alone, so these starts must stay distinct.
    row(0, 364);
    row(365, 6574);
    row(6575, TopAgeDays);
    row(0, TopAgeDays, {{"SampleType", "U"}});
    row(0, TopAgeDays, {{"SampleType", "U"}, {"Hospital", kOther}});
    // Shares its ages with the first band, so a query on AgeFromDays = 0 must also ask for current
    // or retired rows.
    row(0, 364, {{"InUse", 0}, {"ActiveToDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
}

// Column name and condition are pasted into the SQL as text, while values go through p. The sort
// puts the serum bands of a site first, youngest band first, then its urine row; expected lists
// are written in that order.
QList<QVariant> column(const QString& name, const QString& where = "1 = 1", const db::Params& p = {})
{
    QList<QVariant> out;
    for (const db::Row& r : db::rows(qvtest::conn(),
                                     "SELECT " + name + " FROM BioTestDefinitions WHERE " + where +
                                         " ORDER BY Hospital, SampleType, AgeFromDays, ActiveToDate",
                                     p))
        out << r[name].value();
    return out;
}
} // namespace tst_biodefaults

// There is no ORDER BY here, so the condition has to narrow the table to a single row for the
// answer to mean anything.
db::Field one(const QString& name, const QString& where, const db::Params& p = {})
{
    return db::scalar(qvtest::conn(), "SELECT " + name + " FROM BioTestDefinitions WHERE " + where, p);
}

// Retirement is told by ActiveToDate and not by InUse: a current row may be switched off and still
// count as current.
const QString kRetired = "ActiveToDate IS NOT NULL";
const QString kCurrentRows = "ActiveToDate IS NULL";

// Finds the test by LongName and SampleType as row() writes them; the code NA plays no part in
// this key.
BioTestKey serum() { return {"Sodium", "S", 0}; }

// An edit of the current serum row of a band, as the screen shows it.
db::RowEdit bandEdit(const AgeBand& band)
{
    // The row is found through BioBandRow but the edit is tied to its rowguid, so it points at one
    // version of one band. With no such row the key is a null value.
    const auto r = BioBandRow(serum(), band);
    return {"BioTestDefinitions", {{"rowguid", r ? (*r)["rowguid"].value() : QVariant()}}};
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data feeds the one of
// the same name. Q_OBJECT inside a .cpp is why the .moc file is included at the end.
class TestBioDefaults : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row. The tests insert the same rows again
    // and count them, so leftovers would upset the results.
    void init() { qvtest::clean(); }

    void listsTestsAndBands()
    {
        tst_biodefaults::threeBands();
        row(0, TopAgeDays, {{"LongName", "Potassium"}, {"Code", "K"}, {"PrintPriority", 2}});
        // Urine potassium and, below it, chloride on analyser B must both stay out of the list
        // asked for with "S" and "A".
        row(0, TopAgeDays, {{"LongName", "Potassium"}, {"Code", "K"}, {"PrintPriority", 9}, {"SampleType", "U"}});
        row(0, TopAgeDays, {{"LongName", "Chloride"}, {"Code", "CL"}, {"Analyser", "B"}});
        // Two print priorities of one name list it twice.
        row(0, TopAgeDays, {{"LongName", "Potassium"}, {"Code", "K"}, {"PrintPriority", 7}, {"Hospital", kOther}});
        // Order follows print priority: Potassium at 2, Sodium at 5, Potassium again at 7. The
        // last comes from the other site's row, so the list is not limited to the working site,
        // and Sodium's several rows of equal priority give one entry.
        QCOMPARE(BioTestNames("S", "A"), (QStringList{"Potassium", "Sodium", "Potassium"}));

        const AgeBands bands = BioTestBands(serum());
        // The retired row repeats the ages 0 to 364 and must not add a fourth band; the urine rows
        // belong to another sample type.
        QCOMPARE(bands, (AgeBands{{0, 364}, {365, 6574}, {6575, TopAgeDays}}));
        QVERIFY(BioBandRow(serum(), {365, 6574}).has_value());
        // Both ages must match a stored band exactly: 1 to 2 lies inside 0 to 364 and still finds
        // nothing.
        QVERIFY(!BioBandRow(serum(), {1, 2}).has_value());
    }

    void normalRangeOnTheSelectedBandOnly()
    {
        tst_biodefaults::threeBands();
        // Each key release writes the box typed, over what it showed: "2", then "12".
        db::RowEdit e = bandEdit({365, 6574});
        // The arguments are the column, the value shown and the value typed. The shown one is what
        // the save compares with the stored row.
        e.set("MaleLow", 1.0, 2.0);
        SaveBioBandEdit(e);
        // Drops the saved change but keeps the row key. The next change must give 2.0 as shown,
        // since that is what the first save stored.
        e.changes.clear();
        e.set("MaleLow", 2.0, 12.0);
        SaveBioBandEdit(e);
        QCOMPARE(tst_biodefaults::column("MaleLow", "SampleType = 'S' AND " + kCurrentRows),
                 (QList<QVariant>{1.0, 12.0, 1.0}));
        QVERIFY(one("MaleHigh", "AgeFromDays = 365").isNull()); // never touched
        QCOMPARE(one("MaleLow", kRetired).toDouble(), 1.0);
    }

    // A limit is written only over the value the screen showed; the other
    // limits of the band stay as another workstation left them.
    void bandLimitWrittenOverWhatWasShown_data()
    {
        // Holds a column name, which the test pastes into its UPDATE to play the other
        // workstation.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("maleLow");
        QTest::newRow("another limit changed meanwhile stays") << "MaleHigh" << false << 12.0;
        QTest::newRow("the same limit changed meanwhile refuses") << "MaleLow" << true << 99.0;
    }
    void bandLimitWrittenOverWhatWasShown()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        QFETCH(double, maleLow);
        tst_biodefaults::threeBands();
        db::RowEdit e = bandEdit({365, 6574});
        e.set("MaleLow", 1.0, 12.0);
        // The edit still says 1.0 was shown. If MaleLow is the column set to 99 the two disagree
        // and the save is refused; if it is MaleHigh, MaleLow still matches and 12 is written.
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET " + elsewhere + " = 99 WHERE AgeFromDays = 365");
        bool threw = false;
        try {
            SaveBioBandEdit(e);
        } catch (const db::ChangedElsewhere&) {
            threw = true;
        }
        QCOMPARE(threw, refused);
        QCOMPARE(one("MaleLow", "AgeFromDays = 365 AND " + kCurrentRows).toDouble(), maleLow);
        QCOMPARE(one("MaleHigh", "AgeFromDays = 365 AND " + kCurrentRows).toDouble(), 99.0 * (elsewhere == "MaleHigh"));
    }

    void femaleFlagLimitSetsTheMaleOne()
    {
        tst_biodefaults::threeBands();
        // Box 2 is the female high limit and fills the male high one too. Box 0 changes the male
        // limit alone, so after "5" the female one still reads 4.5. Box 3 does for the low limits
        // what box 2 does for the high ones.
        FlagRange r = TypeFlagLimit({}, 2, "4.5");
        QCOMPARE(r.maleHigh, QString("4.5"));
        r = TypeFlagLimit(r, 0, "5");
        QCOMPARE(r.femaleHigh, QString("4.5"));
        QCOMPARE(r.maleHigh, QString("5"));
        r = TypeFlagLimit(r, 3, "1");
        QCOMPARE(r.maleLow, QString("1"));
        QCOMPARE(r.femaleLow, QString("1"));

        db::RowEdit e = bandEdit({0, 364});
        e.set("FlagFemaleHigh", QVariant(), 4.5);
        // The edit carries both columns itself, the male one over the 7 that row() stores.
        e.set("FlagMaleHigh", 7.0, 4.5);
        SaveBioBandEdit(e);
        // Sample type and current state are both needed here, as urine rows and the retired
        // version also start at age 0.
        QCOMPARE(one("FlagMaleHigh", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 4.5);
        QCOMPARE(one("FlagFemaleHigh", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 4.5);
        QCOMPARE(one("FlagMaleHigh", kRetired).toDouble(), 7.0);
        QCOMPARE(one("FlagMaleHigh", "AgeFromDays = 365").toDouble(), 7.0);
    }

    void updateWritesEveryBandAndSampleTypeOfTheSite()
    {
        tst_biodefaults::threeBands();
        // Another band's own print priority is not the one shown: a change of
        // the masks alone leaves it.
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET PrintPriority = 8 WHERE AgeFromDays = 6575");
        db::RowEdit e = bandEdit({0, 364});
        e.set("H", 0, 1);
        e.set("Units", QVariant(), "mmol/L");
        SaveBioCommonDetails(serum(), {e});
        // One edited row reaches four: the three serum bands and the urine row of the site.
        QCOMPARE(tst_biodefaults::column("H", "Hospital = ? AND " + kCurrentRows, {HospName[0]}),
                 (QList<QVariant>{1, 1, 1, 1}));
        QCOMPARE(one("H", "Hospital = ?", {kOther}).toInt(), 0);
        QCOMPARE(one("H", kRetired).toInt(), 0);
        QCOMPARE(one("PrintPriority", "AgeFromDays = 6575").toInt(), 8);
        QCOMPARE(one("Units", "AgeFromDays = 365").toString(), QString("mmol/L"));
        QVERIFY(one("CheckTime", "AgeFromDays = 365").isNull());

        e = bandEdit({0, 364});
        // The shown value is checked on the edited row only. The band from 6575 holds 8, not 5,
        // and is still set to 12.
        e.set("PrintPriority", 5, 12);
        SaveBioCommonDetails(serum(), {e});
        QCOMPARE(tst_biodefaults::column("PrintPriority", "SampleType = 'S' AND Hospital = ? AND " + kCurrentRows, {HospName[0]}),
                 (QList<QVariant>{12, 12, 12}));
    }

    // Update checks the row shown: a column changed there meanwhile refuses
    // the whole update, and no row of the test is written.
    void updateRefusedWhenTheShownRowChanged()
    {
        tst_biodefaults::threeBands();
        db::RowEdit band = bandEdit({0, 364});
        band.set("H", 0, 1);
        db::RowEdit first = bandEdit({0, 364});
        first.set("CheckTime", QVariant(), 3);
        db::exec(qvtest::conn(), "UPDATE BioTestDefinitions SET CheckTime = 2 WHERE AgeFromDays = 0 AND " + kCurrentRows);
        // The edit of H would match on its own; the refusal comes from CheckTime, shown as null
        // but now 2. Finding no row with H = 1 afterwards proves the two edits stand or fall
        // together.
        QVERIFY_THROWS_EXCEPTION(db::ChangedElsewhere, SaveBioCommonDetails(serum(), {band, first}));
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM BioTestDefinitions WHERE H = 1").toInt(), 0);
    }

    void plausibleAndImmuliteCodeGoByNameAtTheSite()
    {
        tst_biodefaults::threeBands();
        QString why;
        // An invalid QVariant marks text that is refused, and the reason goes to the optional
        // second argument.
        QVERIFY(!PlausibleLimitOf("250 x", &why).isValid());
        QCOMPARE(why, QString("250 x is not a number"));
        QVERIFY(!PlausibleLimitOf("abc").isValid());
        QVERIFY(PlausibleLimitOf("").isNull());
        QCOMPARE(PlausibleLimitOf("250").toDouble(), 250.0);

        db::RowEdit e = bandEdit({0, 364});
        e.set("PlausibleHigh", QVariant(), 250.0);
        e.set("ImmunoCode", QVariant(), "IM1");
        // Saved by test name at the site, so the urine row takes the values along with the three
        // serum bands.
        SaveBioTestEdit(serum(), e);
        QCOMPARE(tst_biodefaults::column("PlausibleHigh", "Hospital = ? AND " + kCurrentRows, {HospName[0]}),
                 (QList<QVariant>{250.0, 250.0, 250.0, 250.0}));
        QCOMPARE(tst_biodefaults::column("ImmunoCode", "Hospital = ? AND " + kCurrentRows, {HospName[0]}),
                 (QList<QVariant>{"IM1", "IM1", "IM1", "IM1"}));
        QVERIFY(one("PlausibleHigh", "Hospital = ?", {kOther}).isNull());
        QVERIFY(one("PlausibleHigh", kRetired).isNull());
    }

    void switchesGoByCodeEverywhereButRetiredVersions()
    {
        tst_biodefaults::threeBands();
        row(0, TopAgeDays, {{"Code", "K"}, {"LongName", "Potassium"}});
        db::RowEdit e = bandEdit({0, 364});
        e.set("InUse", 1, 0);
        SaveBioCodeEdit("NA", e);
        // Five rows, because the save goes by code: four at the working site and one at the other.
        QCOMPARE(tst_biodefaults::column("InUse", "Code = 'NA' AND " + kCurrentRows), (QList<QVariant>{0, 0, 0, 0, 0}));
        QCOMPARE(one("InUse", "Code = 'K'").toInt(), 1);

        e.changes.clear();
        // The shown value is now 0, as stored by the save before; the retired row held 0 from the
        // start and must not follow to 1.
        e.set("InUse", 0, 1);
        e.set("Eod", QVariant(), 1);
        SaveBioCodeEdit("NA", e);
        QCOMPARE(one("InUse", kRetired).toInt(), 0); // the retired version stays retired
        QVERIFY(one("Eod", kRetired).isNull());
        QCOMPARE(tst_biodefaults::column("Eod", "Code = 'NA' AND " + kCurrentRows), (QList<QVariant>{1, 1, 1, 1, 1}));
    }

    void aBandOfAnotherSiteIsNotThisSites()
    {
        row(0, TopAgeDays, {{"Hospital", kOther}});
        // With no row at the working site the lookup falls back to another site's row, so a caller
        // has to ask BioRowAtSite before treating it as its own.
        const auto shown = BioBandRow(serum(), {0, TopAgeDays});
        QVERIFY(shown.has_value());
        QVERIFY(!BioRowAtSite(*shown));
        QVERIFY(BioBandElsewhereMessage(kOther).contains(kOther));
    }

    void cancelledScanKeepsTheBarCode()
    {
        // No value at all means the scan was cancelled and the old code stays. A value that is an
        // empty string is a result, and it clears the code.
        QCOMPARE(ScannedBarCode("123", std::nullopt), QString("123"));
        QCOMPARE(ScannedBarCode("123", QString()), QString());
        QCOMPARE(ScannedBarCode("123", QString("456")), QString("456"));
    }
};

QV_TEST(TestBioDefaults)
#include "tst_biodefaults.moc"
