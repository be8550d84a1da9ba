// The biochemistry parameters of a test: what each save writes, to which rows,
// and what it leaves alone (other bands, other sites, retired versions).
#include "db/Sql.h"
#include "definitions/BioDefaults.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace {

const QString kOther = QStringLiteral("Elsewhere");

// A row of the test "Sodium" (code NA, analyser A).
void row(int from, int to, db::Values extra = {})
{
    db::Values v{{"Code", "NA"},          {"LongName", "Sodium"}, {"ShortName", "Na"}, {"SampleType", "S"},
                 {"Analyser", "A"},       {"AgeFromDays", from},  {"AgeToDays", to},   {"Hospital", HospName[0]},
                 {"InUse", 1},            {"PrintPriority", 5},   {"H", 0},            {"MaleLow", 1},
                 {"FlagMaleHigh", 7}};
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
    row(0, 364);
    row(365, 6574);
    row(6575, TopAgeDays);
    row(0, TopAgeDays, {{"SampleType", "U"}});
    row(0, TopAgeDays, {{"SampleType", "U"}, {"Hospital", kOther}});
    row(0, 364, {{"InUse", 0}, {"ActiveToDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
}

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

db::Field one(const QString& name, const QString& where, const db::Params& p = {})
{
    return db::scalar(qvtest::conn(), "SELECT " + name + " FROM BioTestDefinitions WHERE " + where, p);
}

const QString kRetired = "ActiveToDate IS NOT NULL";
const QString kCurrentRows = "ActiveToDate IS NULL";

BioTestKey serum() { return {"Sodium", "S", 0}; }

} // namespace

class TestBioDefaults : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void listsTestsAndBands()
    {
        tst_biodefaults::threeBands();
        row(0, TopAgeDays, {{"LongName", "Potassium"}, {"Code", "K"}, {"PrintPriority", 2}});
        row(0, TopAgeDays, {{"LongName", "Potassium"}, {"Code", "K"}, {"PrintPriority", 9}, {"SampleType", "U"}});
        row(0, TopAgeDays, {{"LongName", "Chloride"}, {"Code", "CL"}, {"Analyser", "B"}});
        // Two print priorities of one name list it twice.
        row(0, TopAgeDays, {{"LongName", "Potassium"}, {"Code", "K"}, {"PrintPriority", 7}, {"Hospital", kOther}});
        QCOMPARE(BioTestNames("S", "A"), (QStringList{"Potassium", "Sodium", "Potassium"}));

        const AgeBands bands = BioTestBands(serum());
        QCOMPARE(bands, (AgeBands{{0, 364}, {365, 6574}, {6575, TopAgeDays}}));
        QVERIFY(BioBandRow(serum(), {365, 6574}).has_value());
        QVERIFY(!BioBandRow(serum(), {1, 2}).has_value());
    }

    void normalRangeOnTheSelectedBandOnly()
    {
        tst_biodefaults::threeBands();
        // Each key release writes the box as it stands: "1", then "12".
        QVERIFY(SaveBioNormals(serum(), {365, 6574}, "1", "", "", ""));
        QVERIFY(SaveBioNormals(serum(), {365, 6574}, "12", "", "", ""));
        QCOMPARE(tst_biodefaults::column("MaleLow", "SampleType = 'S' AND " + kCurrentRows),
                 (QList<QVariant>{1.0, 12.0, 1.0}));
        QCOMPARE(one("MaleHigh", "AgeFromDays = 365").toDouble(), 0.0); // an empty box
        QVERIFY(one("MaleHigh", "AgeFromDays = 6575").isNull());
        QCOMPARE(one("MaleLow", kRetired).toDouble(), 1.0);

        // A text that is not a number writes nothing.
        QVERIFY(!SaveBioNormals(serum(), {365, 6574}, "abc", "5", "", ""));
        QCOMPARE(one("MaleLow", "AgeFromDays = 365").toDouble(), 12.0);
        QCOMPARE(one("MaleHigh", "AgeFromDays = 365").toDouble(), 0.0);
    }

    void femaleFlagLimitSetsTheMaleOne()
    {
        tst_biodefaults::threeBands();
        FlagRange r = TypeFlagLimit({}, 2, "4.5");
        QCOMPARE(r.maleHigh, QString("4.5"));
        QVERIFY(SaveBioFlags(serum(), {0, 364}, r));
        QCOMPARE(one("FlagMaleHigh", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 4.5);
        QCOMPARE(one("FlagFemaleHigh", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 4.5);

        r = TypeFlagLimit(r, 0, "5");
        QCOMPARE(r.femaleHigh, QString("4.5"));
        QVERIFY(SaveBioFlags(serum(), {0, 364}, r));
        QCOMPARE(one("FlagMaleHigh", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 5.0);
        QCOMPARE(one("FlagFemaleHigh", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 4.5);
        QCOMPARE(one("FlagMaleHigh", kRetired).toDouble(), 7.0);

        QVERIFY(!SaveBioFlags(serum(), {0, 364}, TypeFlagLimit(r, 1, "x")));
        QCOMPARE(one("FlagMaleLow", "AgeFromDays = 0 AND SampleType = 'S' AND " + kCurrentRows).toDouble(), 0.0);
    }

    void updateWritesEveryBandAndSampleTypeOfTheSite()
    {
        tst_biodefaults::threeBands();
        BioCommonDetails d;
        d.h = true;
        d.priority = "12abc";
        d.dp = "2";
        d.units = "mmol/L";
        SaveBioCommonDetails(serum(), d);
        QCOMPARE(tst_biodefaults::column("H", "Hospital = ? AND " + kCurrentRows, {HospName[0]}),
                 (QList<QVariant>{1, 1, 1, 1}));
        QCOMPARE(one("H", "Hospital = ?", {kOther}).toInt(), 0);
        QCOMPARE(one("H", kRetired).toInt(), 0);
        QCOMPARE(one("PrintPriority", "AgeFromDays = 365").toInt(), 12);
        QCOMPARE(one("CheckTime", "AgeFromDays = 365").toInt(), 1); // an empty check time
        QCOMPARE(one("Units", "AgeFromDays = 365").toString(), QString("mmol/L"));

        d.checkTime = "3";
        SaveBioCommonDetails(serum(), d);
        QCOMPARE(one("CheckTime", "AgeFromDays = 365").toInt(), 3);
    }

    void plausibleAndImmuliteCodeGoByNameAtTheSite()
    {
        tst_biodefaults::threeBands();
        SaveBioPlausible(serum(), true, "250 x");
        SaveBioPlausible(serum(), false, "");
        SaveBioImmunoCode(serum(), "  IM1 ");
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
        SaveBioSwitch("NA", BioCodeSwitch::InUse, false);
        QCOMPARE(tst_biodefaults::column("InUse", "Code = 'NA' AND " + kCurrentRows), (QList<QVariant>{0, 0, 0, 0, 0}));
        QCOMPARE(one("InUse", "Code = 'K'").toInt(), 1);

        SaveBioSwitch("NA", BioCodeSwitch::InUse, true);
        SaveBioSwitch("NA", BioCodeSwitch::EndOfDay, true);
        QCOMPARE(one("InUse", kRetired).toInt(), 0); // the retired version stays retired
        QVERIFY(one("Eod", kRetired).isNull());
        QCOMPARE(tst_biodefaults::column("Eod", "Code = 'NA' AND " + kCurrentRows), (QList<QVariant>{1, 1, 1, 1, 1}));
    }

    void cancelledScanKeepsTheBarCode()
    {
        QCOMPARE(ScannedBarCode("123", std::nullopt), QString("123"));
        QCOMPARE(ScannedBarCode("123", QString()), QString());
        QCOMPARE(ScannedBarCode("123", QString("456")), QString("456"));
    }
};

QV_TEST(TestBioDefaults)
#include "tst_biodefaults.moc"
