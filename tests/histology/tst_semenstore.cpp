// A semen sample's rows: results with their cuts, the morphology pair, the
// demographics write, the print request, and one transaction for an action.
#include "results/EntryFixture.h"
#include "frame/core/basOptions.h"
#include "histology/SemenStore.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace entrytest;

namespace {

namespace tst_semenstore {
constexpr qint64 Offset = 50000000;
} // namespace tst_semenstore

qv::SemenDemographics patient()
{
    qv::SemenDemographics d;
    d.RunDate = QDate(2026, 3, 2);
    d.SampleDate = QDate(2026, 3, 2);
    d.SampleTime = QStringLiteral("09:15");
    d.RecDate = QDate(2026, 3, 2);
    d.PatName = QStringLiteral("  John O'Neill ");
    d.Sex = QStringLiteral("Male");
    d.DoB = QStringLiteral("07/06/1980");
    d.Ward = QStringLiteral("GP");
    d.GP = QStringLiteral("Dr Green");
    d.Hospital = QStringLiteral("Elsewhere");
    return d;
}

namespace tst_semenstore {
qv::SemenResult results()
{
    qv::SemenResult r;
    r.Volume = QStringLiteral("12.345");
    r.SemenCount = QStringLiteral("45");
    r.Consistency = QStringLiteral("Mucoid's");
    r.SpecimenType = QStringLiteral("Semen");
    r.Motility[0] = QStringLiteral("40");
    r.Motility[3] = QStringLiteral("@Motility");
    return r;
}
} // namespace tst_semenstore

qv::SemenSave action(qint64 stored)
{
    qv::SemenSave s;
    s.stored = stored;
    s.user = QStringLiteral("TE");
    s.hospital = QStringLiteral("Pellbrook");
    s.demographics = patient();
    s.results = tst_semenstore::results();
    s.morphologyValue = QStringLiteral("4");
    s.morphologyTitle = qv::NormalFormsTitle;
    s.comments = qv::SemenComments{QStringLiteral("Sample late"), QString()};
    return s;
}

namespace tst_semenstore {
int count(const char* sql, qint64 stored)
{
    return db::scalar(0, sql, {stored}).toInt();
}
} // namespace tst_semenstore

} // namespace

class TestSemenStore : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::SEMENOFFSET.setAll(double(tst_semenstore::Offset));
    }

    void storedNumbers()
    {
        QCOMPARE(qv::SemenStoredNumber(41), tst_semenstore::Offset + 41);
        qv::SEMENOFFSET.setAll(3000000000.0);
        QCOMPARE(qv::SemenStoredNumber(2147483647), 5147483647LL); // beyond 32 bits
    }

    void savesAndReloads()
    {
        const qint64 id = qv::SemenStoredNumber(41);
        qv::SaveSemenSample(action(id));
        const auto r = qv::LoadSemenResult(id);
        QVERIFY(r);
        QCOMPARE(r->Volume, QStringLiteral("12.34"));
        QCOMPARE(r->Consistency, QStringLiteral("Mucoid's"));
        QCOMPARE(r->Motility[3], QStringLiteral("@Moti")); // stored as typed, cut to 5
        QCOMPARE(r->Motility[1], QString());
        QVERIFY(!r->Valid && !r->ordered);
        const qv::SemenMorphology m = qv::LoadSemenMorphology(id);
        QCOMPARE(m.value, QStringLiteral("4"));
        QCOMPARE(m.title, qv::NormalFormsTitle);
        const auto d = qv::LoadSemenDemographics(id);
        QVERIFY(d);
        QCOMPARE(d->PatName, QStringLiteral("John O'Neill"));
        QCOMPARE(d->Sex, QStringLiteral("Male"));
        QCOMPARE(d->SampleTime, QStringLiteral("09:15"));
        QCOMPARE(d->DoB, QStringLiteral("07/06/1980"));
        QCOMPARE(d->Hospital, QStringLiteral("Pellbrook")); // always the working site
        QCOMPARE(tst_semenstore::count("SELECT Fasting + Faxed FROM Demographics WHERE SampleID = ?", id), 0);
        QVERIFY(!db::scalar(0, "SELECT DateTimeDemographics FROM Demographics WHERE SampleID = ?", {id}).isNull());
        QCOMPARE(qv::LoadSemenComments(id).semen, QStringLiteral("Sample late"));

        // An empty morphology deletes both rows.
        qv::SemenSave again = action(id);
        again.morphologyValue = QStringLiteral("  ");
        qv::SaveSemenSample(again);
        QCOMPARE(tst_semenstore::count("SELECT COUNT(*) FROM GenericResults WHERE SampleID = ?", id), 0);
    }

    // Valid only in modes 0 and 1; a kept validation stays.
    void validation()
    {
        const qint64 id = qv::SemenStoredNumber(7);
        qv::SemenSave s = action(id);
        s.demographicsMode = 1;
        s.results->Valid = true;
        qv::SaveSemenSample(s);
        QCOMPARE(tst_semenstore::count("SELECT Valid FROM Demographics WHERE SampleID = ?", id), 1);
        QCOMPARE(tst_semenstore::count("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 1);

        s = action(id); // Save: mode 4, results not validated but kept
        s.keepValid = true;
        qv::SaveSemenSample(s);
        QCOMPARE(tst_semenstore::count("SELECT Valid FROM Demographics WHERE SampleID = ?", id), 1);
        QCOMPARE(tst_semenstore::count("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 1);

        s = action(id); // un-validation
        s.demographicsMode = 0;
        qv::SaveSemenSample(s);
        QCOMPARE(tst_semenstore::count("SELECT Valid FROM Demographics WHERE SampleID = ?", id), 0);
        QCOMPARE(tst_semenstore::count("SELECT Valid FROM SemenResults WHERE SampleID = ?", id), 0);
    }

    void failedResultsWriteKeepsDemographics()
    {
        const qint64 id = qv::SemenStoredNumber(8);
        qv::SaveSemenSample(action(id));
        qv::SemenSave s = action(id);
        s.demographics->PatName = QStringLiteral("Changed");
        {
            RefuseWrites refuse("SemenResults", "UPDATE");
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::SaveSemenSample(s));
        }
        QCOMPARE(qv::LoadSemenDemographics(id)->PatName, QStringLiteral("John O'Neill"));
    }

    void printRequestReusesItsRow()
    {
        const qint64 id = qv::SemenStoredNumber(9);
        qv::SemenSave s;
        s.stored = id;
        s.user = QStringLiteral("TE");
        s.demographics = patient();
        s.hospital = QStringLiteral("Pellbrook");
        s.print = true;
        qv::SaveSemenSample(s);
        s.printer = QStringLiteral("Lab Laser");
        qv::SaveSemenSample(s);
        const QList<db::Row> rows = db::rows(0, "SELECT * FROM PrintPending WHERE SampleID = ?", {id});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]["Department"].toString(), QStringLiteral("Z"));
        QCOMPARE(rows[0]["GP"].toString(), QStringLiteral("Dr Green"));
        QCOMPARE(rows[0]["UsePrinter"].toString(), QStringLiteral("Lab Laser"));
        QVERIFY(rows[0]["pTime"].isNull());
        QVERIFY(!qv::LoadSemenResult(id)); // results not saved by a print
    }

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
        QTest::newRow("GP without GP") << validate << "4" << "A" << "gp" << " " << 1 << "Must have GP entry.";
        QTest::newRow("print GP") << hold << "4" << "" << "GP" << "" << 1 << "Must have Ward or GP entry.";
        QTest::newRow("print ward of blanks") << print << "4" << "" << " " << "" << 1 << "";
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
        const qint64 a = qv::SemenStoredNumber(10), b = qv::SemenStoredNumber(15);
        qv::SaveSemenSample(action(a));
        qv::OrderSemenAnalysis(a); // has results: nothing changes
        QCOMPARE(qv::LoadSemenResult(a)->Volume, QStringLiteral("12.34"));
        qv::OrderSemenAnalysis(b);
        QVERIFY(qv::LoadSemenResult(b)->ordered);
        QCOMPARE(qv::AdjacentSemenSample(qv::SemenStoredNumber(14), false).value_or(0), a);
        QCOMPARE(qv::AdjacentSemenSample(a, true).value_or(0), b);
        QVERIFY(!qv::AdjacentSemenSample(b, true));
        QVERIFY(qv::HasEarlierSemen("John O'Neill", b));
        QVERIFY(!qv::HasEarlierSemen("John O'Neill", a));
        QCOMPARE(qv::NextMorphologyTitle(qv::AbnormalFormsTitle), qv::NormalFormsTitle);
        QCOMPARE(qv::NextMorphologyTitle("other"), qv::AbnormalFormsTitle);
    }
};

QV_TEST(TestSemenStore)
#include "tst_semenstore.moc"
