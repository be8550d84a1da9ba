// The recent samples of a specimen site with the organisms grown.
#include "MicroSiteFixture.h"
#include "history/MicroSiteHistory.h"
#include <QTest>

using namespace historytest;
using namespace qv::history;

namespace {

// Runs the history with the configured lookback, counted back from the program clock's day, and
// keeps only the sample numbers in the order returned, so comparing the list checks order as well
// as membership.
QList<qint64> listed(const QString& site)
{
    QList<qint64> ids;
    for (const MicroSiteSample& s : MicroSiteHistory(site, MicroSiteLookbackDays(), qv::Clock::now().date()))
        ids << s.sampleID;
    return ids;
}

} // namespace

class TestMicroSiteHistory : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and each data row, so rows can reuse a sample
    // number such as 1001 without meeting the one before.
    void init() { reset(); }

    void lookbackReachesTheStartOfTheFirstDay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("listed");
        QTest::newRow("default: today") << QString() << 0 << QTime(9, 0) << true;
        QTest::newRow("default: 90 days ago at 10:00") << QString() << 90 << QTime(10, 0) << true;
        // The limit is a calendar day, not 90 times 24 hours: midnight at the start of day 90 is
        // still listed, while 23:59 on day 91, one minute earlier, is not.
        QTest::newRow("default: 90 days ago at midnight") << QString() << 90 << QTime(0, 0) << true;
        QTest::newRow("default: 91 days ago late in the day") << QString() << 91 << QTime(23, 59) << false;
        QTest::newRow("30 days: 30 days ago") << QStringLiteral("30") << 30 << QTime(8, 0) << true;
        QTest::newRow("30 days: 31 days ago") << QStringLiteral("30") << 31 << QTime(8, 0) << false;
        // An option that is not a number falls back to the default of 90 days, so the same edge
        // between 90 and 91 has to hold.
        QTest::newRow("no number of days keeps 90: 90 days ago") << QStringLiteral("abc") << 90 << QTime(8, 0) << true;
        QTest::newRow("no number of days keeps 90: 91 days ago") << QStringLiteral("abc") << 91 << QTime(8, 0) << false;
    }
    void lookbackReachesTheStartOfTheFirstDay()
    {
        QFETCH(QString, option);
        QFETCH(int, daysAgo);
        QFETCH(QTime, time);
        QFETCH(bool, listed);
        // An empty option stores no setting at all, which is how the default rows differ from the
        // "abc" rows.
        if (!option.isEmpty())
            setLookback(option);
        addMicroSample(1001, daysAgo, QStringLiteral("Urine"), {QStringLiteral("E. coli")}, time);
        // The fetched bool named listed hides the helper of the same name in this function; the
        // leading :: reaches the helper.
        QCOMPARE(::listed(QStringLiteral("Urine")), listed ? QList<qint64>{1001} : QList<qint64>{});
    }

    void onlySamplesWithANamedOrganismAreListed()
    {
        addMicroSample(1001, 1, QStringLiteral("Urine"), {});
        // Two isolates exist here but neither has a name once blanks are dropped, so the sample
        // counts as having grown nothing, just like 1001 without isolates.
        addMicroSample(1002, 1, QStringLiteral("Urine"), {QStringLiteral(""), QStringLiteral("  ")});
        addMicroSample(1003, 1, QStringLiteral("Urine"), {QString(), QStringLiteral("Proteus mirabilis")});
        const QList<MicroSiteSample> found = MicroSiteHistory(QStringLiteral("Urine"), 90, qv::Clock::now().date());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].sampleID, qint64(1003));
        // A blank name among the isolates leaves no separator behind.
        QCOMPARE(found[0].organisms, QStringLiteral("Proteus mirabilis"));
    }

    void siteMatchesLeadingTextLiterally_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QList<qint64>>("expected");
        // Sample 1002 was taken a day after 1001, so it comes first.
        QTest::newRow("leading text") << QStringLiteral("Uri") << QList<qint64>{1002, 1001};
        QTest::newRow("whole name, any case") << QStringLiteral("urine msu") << QList<qint64>{1002};
        // Read as a LIKE pattern, U_ine would match Urine and %ine would match both urine sites;
        // the empty lists show that the typed text is matched as plain characters.
        QTest::newRow("underscore is no wildcard") << QStringLiteral("U_ine") << QList<qint64>{};
        QTest::newRow("percent is no wildcard") << QStringLiteral("%ine") << QList<qint64>{};
        QTest::newRow("quote in the site") << QStringLiteral("Nose'") << QList<qint64>{1004};
    }
    void siteMatchesLeadingTextLiterally()
    {
        QFETCH(QString, site);
        QFETCH(QList<qint64>, expected);
        addMicroSample(1001, 2, QStringLiteral("Urine"), {QStringLiteral("E. coli")});
        addMicroSample(1002, 1, QStringLiteral("Urine MSU"), {QStringLiteral("E. coli")});
        addMicroSample(1003, 1, QStringLiteral("Sputum"), {QStringLiteral("E. coli")});
        addMicroSample(1004, 1, QStringLiteral("Nose' swab"), {QStringLiteral("S. aureus")});
        QCOMPARE(listed(site), expected);
    }

    void rowsShowTheSampleNewestFirstWithItsOrganismsInOneCell()
    {
        // The samples are added three, nought and one days back, so neither insertion order nor
        // number order gives the expected 2002, 2003, 2001.
        addMicroSample(2001, 3, QStringLiteral("Urine"), {QStringLiteral("Candida")}, QTime(0, 0));
        addMicroSample(2002, 0, QStringLiteral("Urine MSU"),
                       {QStringLiteral("E. coli"), QStringLiteral("Proteus mirabilis")}, QTime(10, 5));
        addMicroSample(2003, 1, QStringLiteral("Urine"), {QStringLiteral("Klebsiella")}, QTime(14, 30));
        const QDate today = qv::Clock::now().date();
        const QList<MicroSiteSample> found = MicroSiteHistory(QStringLiteral("Urine"), 90, today);
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0].sampleID, qint64(2002));
        QCOMPARE(found[0].organisms, QStringLiteral("E. coli, Proteus mirabilis"));
        QCOMPARE(found[0].site, QStringLiteral("Urine MSU"));
        QCOMPARE(found[0].sampleDate, today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 10:05"));
        QCOMPARE(found[1].sampleID, qint64(2003));
        QCOMPARE(found[2].sampleID, qint64(2001));
        // Midnight is a sample without a time.
        QCOMPARE(found[2].sampleDate, today.addDays(-3).toString(QStringLiteral("dd/MM/yyyy")));
    }

    void patientOfASample()
    {
        addMicroSample(3001, 0, QStringLiteral("Urine"), {QStringLiteral("E. coli")}, QTime(9, 0),
                       QStringLiteral("C7"), QStringLiteral("O'Brien Ann"));
        // The result is tested before it is dereferenced: a failed QVERIFY leaves the function, so
        // the lines below do not read an empty result.
        const auto p = MicroSitePatientOf(3001);
        QVERIFY(p);
        QCOMPARE(p->chart, QStringLiteral("C7"));
        QCOMPARE(p->name, QStringLiteral("O'Brien Ann"));
        QCOMPARE(p->dob, QStringLiteral("01/05/1970"));
        QCOMPARE(p->sex, QStringLiteral("F"));
        // A sample number that was not stored gives an empty result, not a patient with blank
        // fields.
        QVERIFY(!MicroSitePatientOf(3999));
    }
};

QV_TEST(TestMicroSiteHistory)
#include "tst_micrositehistory.moc"
