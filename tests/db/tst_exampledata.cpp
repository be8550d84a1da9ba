// The example data set: it loads on both engines, and it is consistent enough for a
// newcomer to enter and validate results (every test has a range for every age and
// both sexes, sample types and units exist, sources belong to the example site);
// the example site keeps each department's numbers in its own band.
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/DepartmentOffsets.h"
#include "frame/core/ExampleData.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace db;

class TestExampleData : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qv::loadExampleData(Cnxn(0));
    }

    void definitionsCoverEveryAgeAndBothSexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");  // the column that names a test
        QTest::addColumn<int>("atLeast");   // tests of the department
        QTest::newRow("biochemistry") << "BioTestDefinitions" << "Code" << 3;
        QTest::newRow("endocrinology") << "EndTestDefinitions" << "Code" << 3;
        QTest::newRow("immunology") << "ImmTestDefinitions" << "Code" << 3;
        QTest::newRow("blood gas") << "BgaTestDefinitions" << "Code" << 3;
        QTest::newRow("coagulation") << "CoagTestDefinitions" << "Code" << 3;
        QTest::newRow("haematology") << "HaemTestDefinitions" << "AnalyteName" << 3;
    }

    void definitionsCoverEveryAgeAndBothSexes()
    {
        qv::loadExampleSamples(Cnxn(0)); // the site's own tests too
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(int, atLeast);
        const auto rs = rows(0, QStringLiteral("SELECT %1 AS Code, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, "
                                               "FemaleHigh, PlausibleLow, PlausibleHigh, Hospital FROM %2 "
                                               "ORDER BY %1, AgeFromDays")
                                    .arg(code, table));
        QStringList codes;
        int expectFrom = 0;
        for (const Row& r : rs) {
            const QString c = r["Code"].toString();
            if (codes.isEmpty() || codes.last() != c) {
                QVERIFY2(codes.isEmpty() || expectFrom == 43831, qPrintable(codes.value(codes.size() - 1) + " ends early"));
                codes.append(c);
                expectFrom = 0;
            }
            QVERIFY2(r["AgeFromDays"].toInt() == expectFrom, qPrintable(c + ": gap or overlap of age bands"));
            expectFrom = r["AgeToDays"].toInt() + 1;
            QVERIFY2(r["MaleLow"].toDouble() <= r["MaleHigh"].toDouble(), qPrintable(c));
            QVERIFY2(r["FemaleLow"].toDouble() <= r["FemaleHigh"].toDouble(), qPrintable(c));
            QVERIFY2(r["PlausibleLow"].toDouble() <= r["MaleLow"].toDouble(), qPrintable(c));
            QVERIFY2(r["PlausibleHigh"].toDouble() >= r["FemaleHigh"].toDouble(), qPrintable(c));
            QCOMPARE(r["Hospital"].toString(), qv::ExampleSiteName());
        }
        QCOMPARE(expectFrom, 43831);
        QVERIFY(codes.size() >= atLeast);
    }

    void referencedListsExist()
    {
        qv::loadExampleSamples(Cnxn(0));
        // Sample types by code, units by text; blood gas and biochemistry categories are empty.
        for (const char* t : {"BioTestDefinitions", "EndTestDefinitions", "ImmTestDefinitions", "BgaTestDefinitions"}) {
            QCOMPARE(scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 D WHERE NOT EXISTS "
                                              "(SELECT 1 FROM Lists L WHERE L.ListType = 'ST' AND L.Code = D.SampleType)")
                                   .arg(t))
                         .toInt(),
                     0);
            QCOMPARE(scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 D WHERE D.Units <> '' AND NOT EXISTS "
                                              "(SELECT 1 FROM Lists L WHERE L.ListType = 'UN' AND L.Text = D.Units)")
                                   .arg(t))
                         .toInt(),
                     0);
        }
        for (const char* t : {"Wards", "Clinicians", "GPs"})
            QCOMPARE(scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1 S WHERE S.InUse = 1 AND EXISTS "
                                              "(SELECT 1 FROM Lists L WHERE L.ListType = 'HO' AND L.Code = S.HospitalCode "
                                              "AND L.Text = ?)")
                                   .arg(t),
                               {qv::ExampleSiteName()})
                         .toInt(),
                     scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt());
        // Haematology analytes name the result columns they range.
        const schema::Table* haem = schema::find("HaemResults");
        for (const Row& r : rows(0, "SELECT DISTINCT AnalyteName FROM HaemTestDefinitions"))
            QVERIFY2(haem->hasColumn(r[0].toString()), qPrintable(r[0].toString()));
    }

    // The offsets pass the band check, and every example sample's stored number
    // lies in its own department's band: a semen sample is never taken for a
    // microbiology one.
    void eachSampleLiesInItsDepartmentsBand_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("microbiology");
        QTest::newRow("microbiology cultures") << "MicroSiteDetails" << true;
        QTest::newRow("the semen sample") << "SemenResults" << false;
        QTest::newRow("the histology case") << "HistoResults" << false;
        QTest::newRow("the cytology case") << "CytoResults" << false;
        QTest::newRow("general laboratory samples") << "BioResults" << false;
    }
    void eachSampleLiesInItsDepartmentsBand()
    {
        QFETCH(QString, table);
        QFETCH(bool, microbiology);
        qv::loadExampleSamples(Cnxn(0));
        qv::DepartmentOffsets offsets;
        QList<QPair<QString, QString>> stored;
        for (const Row& r : rows(0, "SELECT Description, Contents FROM Options WHERE Description LIKE '%OFFSET'"))
            stored.append({r[0].toString(), r[1].toString()});
        offsets.apply(stored);
        QCOMPARE(offsets.clash(), QString());
        QVERIFY(offsets.semen > 0 && offsets.micro > offsets.semen);
        const auto samples = rows(0, QStringLiteral("SELECT DISTINCT SampleID FROM %1").arg(table));
        QVERIFY(!samples.isEmpty());
        for (const Row& r : samples)
            QVERIFY2(offsets.isMicrobiology(r[0].toLongLong()) == microbiology, qPrintable(r[0].toString()));
    }

    void patientsAndNoUsers()
    {
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM PatientIFs").toInt(), 4);
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM PatientIFs WHERE PatName LIKE '%EXAMPLE%' AND Dob IS NOT NULL").toInt(), 4);
        // No built-in user or password: the first log-on creates the administrator.
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM Users").toInt(), 0);
    }

    void loadsOnlyIntoAnEmptyDatabase()
    {
        const int before = scalar(0, "SELECT COUNT(*) FROM BioTestDefinitions").toInt();
        QVERIFY_THROWS_EXCEPTION(SqlError, qv::loadExampleData(Cnxn(0)));
        QCOMPARE(scalar(0, "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), before);
    }
};

QV_TEST(TestExampleData)
#include "tst_exampledata.moc"
