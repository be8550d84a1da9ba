// The benchmark's data generator: a small year of samples that is consistent (each
// result frozen to the range of its patient's age and sex, requests only where no
// result came, repeats only beside a result), repeatable from its seed, and a
// database the benchmark's statements run on.
#include "bench/Cli.h"
#include "bench/Generator.h"
#include "bench/Operations.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "db/schema/Schema.h"
#include "support/TestSupport.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace db;

namespace generate_fixture {

const QDateTime Until(QDate(2026, 3, 4), QTime(14, 30)); // a Wednesday afternoon
constexpr double Scale = 0.002;                          // 600 patients, 2,000 samples

struct Scratch {
    db::SiteConfig config;
    std::unique_ptr<db::Connection> conn;
};

Scratch makeScratch(const QString& name)
{
    Scratch s;
    s.config = qvtest::createScratch(name);
    s.conn = std::make_unique<db::Connection>();
    if (s.conn->open(s.config))
        db::schema::createMissing(*s.conn);
    return s;
}

bench::GenerateOptions options(quint64 seed)
{
    bench::GenerateOptions o;
    o.scale = Scale;
    o.seed = seed;
    o.until = Until;
    return o;
}

// A digest of the results: equal data give equal digests.
QString digest(db::Connection& c)
{
    QStringList parts;
    for (const char* t : {"PatientIFs", "Demographics", "BioResults", "EndResults", "BioRepeats", "BioRequests"})
        parts << QString::number(db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toLongLong());
    const Row r = db::rows(c, QStringLiteral("SELECT SUM(SampleID), SUM(LENGTH(Result)), SUM(COALESCE(DefIndex, 0)), "
                                             "MIN(Result), MAX(Result) FROM BioResults")).first();
    for (int i = 0; i < r.count(); ++i)
        parts << r[i].toString();
    parts << db::rows(c, QStringLiteral("SELECT PatName, Chart FROM Demographics ORDER BY SampleID LIMIT 1")).first()[0].toString();
    return parts.join(QLatin1Char('|'));
}

} // namespace generate_fixture
using namespace generate_fixture;

class TestGenerator : public QObject {
    Q_OBJECT

    Scratch m_year;

private slots:
    void initTestCase()
    {
        m_year = makeScratch(QStringLiteral("year"));
        QVERIFY2(m_year.conn->isOpen(), qPrintable(m_year.conn->lastError()));
        bench::generate(*m_year.conn, options(11));
    }

    void cleanupTestCase()
    {
        m_year.conn.reset();
        qvtest::dropScratch(m_year.config);
    }

    void init() { qvtest::clean(); }

    void volumesFollowTheScale()
    {
        Connection& c = *m_year.conn;
        // The example data set's four patients come with the definitions; the five
        // control materials are registered beside the patients.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM PatientIFs").toLongLong(), bench::patientsFor(Scale) + 4 + 5);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM PatientIFs WHERE Ward = 'Laboratory' AND Chart LIKE 'QC%'").toInt(), 5);
        // The routine samples lie below the semen numbers; the other departments' above.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Demographics WHERE SampleID < 5000000 AND Ward <> 'Laboratory'").toLongLong(),
                 bench::samplesFor(Scale));
        const double perSample = scalar(c, "SELECT COUNT(*) FROM BioResults WHERE SampleID NOT IN "
                                           "(SELECT SampleID FROM Demographics WHERE Ward = 'Laboratory')")
                                     .toDouble() /
                                 double(bench::samplesFor(Scale));
        QVERIFY2(perSample > 8 && perSample < 12, qPrintable(QString::number(perSample)));
        for (const char* t : {"EndResults", "ImmResults", "BgaResults", "BioRepeats", "BioRequests", "Masks", "HaemResults",
                              "HaemRepeats", "HaemFlags", "CoagResults"})
            QVERIFY2(scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toLongLong() > 0, t);
    }

    void otherDepartmentsKeepTheirNumberRanges()
    {
        Connection& c = *m_year.conn;
        // Each department's numbers lie in its own range, as the options the database carries say.
        const auto option = [&](const char* name) {
            return scalar(c, "SELECT Contents FROM Options WHERE Description = ?", {QLatin1String(name)}).toLongLong();
        };
        const qint64 semen = option("SEMENOFFSET"), micro = option("MICROOFFSET"), histo = option("HISTOOFFSET"),
                     cyto = option("CYTOOFFSET");
        QVERIFY(semen > scalar(c, "SELECT MAX(SampleID) FROM BioResults").toLongLong());
        QVERIFY(semen < micro && micro < histo && histo < cyto);
        // The departments the data covers are switched on, so that the screens read them.
        for (const char* dept : {"DEPTHAEM", "DEPTBIO", "DEPTCOAG", "DEPTEND", "DEPTIMM", "DEPTBGA", "DEPTMICRO", "DEPTHISTO",
                                 "DEPTCYTO", "DEPTSEMEN"})
            QVERIFY2(option(dept) == 1, dept);
        const auto between = [&](const char* table, qint64 lo, qint64 hi) {
            const QString t = QLatin1String(table);
            const qint64 all = scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toLongLong();
            const qint64 in = scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID > ? AND SampleID < ?").arg(t),
                                     {lo, hi}).toLongLong();
            QVERIFY2(all > 0 && in == all, table);
        };
        between("MicroSiteDetails", micro, histo);
        between("Isolates", micro, histo);
        between("Sensitivities", micro, histo);
        between("HistoResults", histo, cyto);
        between("HistoBlock", histo, cyto);
        between("CytoResults", cyto, 49999999);
        // Every sample of another department has its Demographics row, and a case its year.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM MicroSiteDetails m WHERE NOT EXISTS "
                           "(SELECT 1 FROM Demographics d WHERE d.SampleID = m.SampleID)").toInt(), 0);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM HistoResults h WHERE NOT EXISTS "
                           "(SELECT 1 FROM Demographics d WHERE d.SampleID = h.SampleID AND d.HYear = h.Hyear)").toInt(), 0);
        // Sensitivities belong to an isolate of their sample.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Sensitivities s WHERE NOT EXISTS (SELECT 1 FROM Isolates i "
                           "WHERE i.SampleID = s.SampleID AND i.IsolateNumber = s.IsolateNumber)").toInt(), 0);
        // A long-stay patient has 100 samples or more in the year.
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM Demographics WHERE SampleID < 5000000 GROUP BY Chart "
                          "ORDER BY COUNT(*) DESC LIMIT 1").toLongLong() >= 100);
    }

    void samplesBelongToKnownPatientsWithinTheYear()
    {
        Connection& c = *m_year.conn;
        const QDateTime from = Until.addDays(-365);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Demographics WHERE SampleDate < ? OR SampleDate > ? OR RecDate < SampleDate "
                           "OR RecDate > ? OR DoB > SampleDate", {from, Until, Until}).toInt(), 0);
        // Name, birth date and sex are the feed's for the chart.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Demographics D WHERE NOT EXISTS (SELECT 1 FROM PatientIFs P "
                           "WHERE P.Chart = D.Chart AND P.PatName = D.PatName AND P.Dob = D.DoB AND P.Sex = D.Sex)").toInt(), 0);
        // Sample numbers follow the time of taking: the patients' samples, and after
        // them the control samples of the year.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Demographics A JOIN Demographics B ON B.SampleID = A.SampleID + 1 "
                           "WHERE B.SampleDate < A.SampleDate "
                           "AND (A.Ward = 'Laboratory') = (B.Ward = 'Laboratory')").toInt(), 0);
        // Patients come back: a delta check has an earlier sample to look at.
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM (SELECT Chart FROM Demographics GROUP BY Chart HAVING COUNT(*) >= 5) X").toInt() > 0);
    }

    void resultsAreFrozenToTheirPatientsRanges()
    {
        Connection& c = *m_year.conn;
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM (SELECT SampleID, Code FROM BioResults GROUP BY SampleID, Code "
                           "HAVING COUNT(*) > 1) X").toInt(), 0);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM BioResults R WHERE R.DefIndex IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM BioDefIndex X WHERE X.DefIndex = R.DefIndex)").toInt(), 0);
        // The frozen range is the definition's for the age at the run and the sex, as the
        // entry screen freezes it; the two tests whose ranges changed during the year
        // keep the older range on the results before the change.
        const QString age = QStringLiteral("(CASE WHEN %1 < 1 THEN 1 ELSE %1 END)")
                                .arg(c.dialect().daysBetween(QStringLiteral("D.DoB"), QStringLiteral("D.RunDate")));
        const QString wrong = QStringLiteral(
            "SELECT COUNT(*) FROM BioResults R JOIN Demographics D ON D.SampleID = R.SampleID "
            "JOIN BioDefIndex X ON X.DefIndex = R.DefIndex WHERE R.Code NOT IN ('CREA', 'ALP') AND NOT EXISTS "
            "(SELECT 1 FROM BioTestDefinitions T WHERE T.Code = R.Code AND T.AgeFromDays <= %1 AND T.AgeToDays >= %1 "
            "AND ((D.Sex = 'M' AND T.MaleLow = X.NormalLow AND T.MaleHigh = X.NormalHigh AND T.FlagMaleLow = X.FlagLow) "
            "OR (D.Sex = 'F' AND T.FemaleLow = X.NormalLow AND T.FemaleHigh = X.NormalHigh AND T.FlagFemaleLow = X.FlagLow)) "
            "AND T.PlausibleHigh = X.PlausibleHigh)").arg(age);
        QCOMPARE(scalar(c, wrong).toInt(), 0);
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM BioResults WHERE Code = 'CREA' AND DefIndex IS NOT NULL").toInt() > 0);
        // Index rows are shared: far fewer than the results.
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM BioDefIndex").toInt() < 100);

        // Some results lie outside their range, most inside.
        int outside = 0, numeric = 0;
        for (const Row& r : rows(c, "SELECT R.Result, X.NormalLow, X.NormalHigh FROM BioResults R "
                                    "JOIN BioDefIndex X ON X.DefIndex = R.DefIndex")) {
            bool ok = false;
            const double v = r[0].toString().toDouble(&ok);
            if (!ok)
                continue;
            ++numeric;
            if (v < r[1].toDouble() || v > r[2].toDouble())
                ++outside;
        }
        QVERIFY(numeric > 1000);
        const double share = double(outside) / numeric;
        QVERIFY2(share > 0.03 && share < 0.3, qPrintable(QString::number(share)));
    }

    void recentSamplesAreStillOpen()
    {
        Connection& c = *m_year.conn;
        // A request stands only where its result has not come.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM BioRequests Q JOIN BioResults R ON R.SampleID = Q.SampleID "
                           "AND R.Code = Q.Code").toInt(), 0);
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM BioRequests Q JOIN Demographics D ON D.SampleID = Q.SampleID "
                          "WHERE D.RecDate > ?", {Until.addSecs(-8 * 3600)}).toInt() > 0);
        // Older results are validated and frozen; today's are not all. The control
        // samples' results are validated and carry no patient's range.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM BioResults WHERE RunTime < ? AND (Valid = 0 OR DefIndex IS NULL) "
                           "AND SampleID NOT IN (SELECT SampleID FROM Demographics WHERE Ward = 'Laboratory')",
                        {Until.addDays(-3)}).toInt(), 0);
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM BioResults R JOIN Demographics D ON D.SampleID = R.SampleID "
                          "JOIN Controls L ON L.ControlName = D.Chart AND L.Parameter = R.Code "
                          "WHERE D.Ward = 'Laboratory' AND R.Valid = 1").toInt() > 300);
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM BioResults WHERE Valid = 0").toInt() > 0);
        // A repeat stands beside its result.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM BioRepeats P WHERE NOT EXISTS (SELECT 1 FROM BioResults R "
                           "WHERE R.SampleID = P.SampleID AND R.Code = P.Code)").toInt(), 0);
    }

    void haematologyCoagulationAndUrgentMarksFollowTheClock()
    {
        Connection& c = *m_year.conn;
        // Requests stand only where the result has not come.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM HaemRequests Q JOIN HaemResults R ON R.SampleID = Q.SampleID").toInt(), 0);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM CoagRequests Q JOIN CoagResults R ON R.SampleID = Q.SampleID "
                           "AND R.Code = Q.Code").toInt(), 0);
        // Older results are validated; unprinted ones are left in the last days.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM HaemResults WHERE RunDateTime < ? AND Valid = 0", {Until.addDays(-3)}).toInt(), 0);
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM CoagResults WHERE RunTime < ? AND Valid = 0", {Until.addDays(-3)}).toInt(), 0);
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM HaemResults WHERE RunDateTime > ? AND Printed = 0", {Until.addDays(-14)}).toInt() > 0);
        // The main window clears an urgent mark after an hour and a half: only the last
        // day's are still set.
        QCOMPARE(scalar(c, "SELECT COUNT(*) FROM Demographics WHERE Urgent = 1 AND RecDate < ?", {Until.addDays(-1)}).toInt(), 0);
        QVERIFY(scalar(c, "SELECT COUNT(*) FROM Demographics WHERE ClDetails IS NOT NULL").toInt() > 0);
    }

    void theNextFrozenRangeFollowsTheGenerated()
    {
        // The entry screen adds index rows after the generated ones.
        Connection& c = *m_year.conn;
        const qint64 last = scalar(c, "SELECT MAX(DefIndex) FROM BioDefIndex").toLongLong();
        const qint64 added = insertReturning(c, "BioDefIndex",
                                             {{"NormalLow", 1.5}, {"NormalHigh", 2.5}, {"FlagLow", 1.5}, {"FlagHigh", 2.5},
                                              {"PlausibleLow", 0}, {"PlausibleHigh", 10}, {"AutoValLow", 0}, {"AutoValHigh", 9999}},
                                             "DefIndex").toLongLong();
        QCOMPARE(added, last + 1);
        exec(c, "DELETE FROM BioDefIndex WHERE DefIndex = ?", {added});
    }

    void theSameSeedGivesTheSameData()
    {
        Scratch again = makeScratch(QStringLiteral("again"));
        Scratch other = makeScratch(QStringLiteral("other"));
        bench::generate(*again.conn, options(11));
        bench::generate(*other.conn, options(12));
        const QString year = digest(*m_year.conn);
        QCOMPARE(digest(*again.conn), year);
        QVERIFY(digest(*other.conn) != year);
        again.conn.reset();
        other.conn.reset();
        qvtest::dropScratch(again.config);
        qvtest::dropScratch(other.config);
    }

    void refusesADatabaseWithData()
    {
        Scratch s = makeScratch(QStringLiteral("used"));
        insert(*s.conn, "PatientIFs", {{"Chart", "123"}, {"PatName", "SOMEONE, ELSE"}});
        QVERIFY_THROWS_EXCEPTION(qv::Error, bench::generate(*s.conn, options(1)));
        QCOMPARE(scalar(*s.conn, "SELECT COUNT(*) FROM BioTestDefinitions").toInt(), 0);
        QCOMPARE(scalar(*s.conn, "SELECT COUNT(*) FROM PatientIFs").toInt(), 1);
        s.conn.reset();
        qvtest::dropScratch(s.config);
    }

    // --replace drops the database of that exact name: a mixed-case name is not folded
    // onto its lower-case namesake.
    // A scale that is no number above 0 is refused before any database is made.
    void theCommandChecksTheScaleFirst_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::newRow("not a number") << "nan";
        QTest::newRow("infinite") << "inf";
        QTest::newRow("negative") << "-1";
        QTest::newRow("letters") << "big";
    }
    void theCommandChecksTheScaleFirst()
    {
        QFETCH(QString, scale);
        const QString command = QCoreApplication::applicationDirPath() + "/../src/quorvane-generate";
        if (!QFileInfo::exists(command))
            QSKIP("the generator is not built");
        const QString file = qvtest::tempDir() + "/never-made.db";
        QFile::remove(file);
        QProcess generate;
        generate.start(command, {"--sqlite", file, "--scale", scale});
        QVERIFY(generate.waitForFinished(60000));
        QCOMPARE(generate.exitCode(), 2);
        QVERIFY(generate.readAllStandardError().contains("scale"));
        QVERIFY(!QFileInfo::exists(file));
    }

    // The server's own databases are never dropped nor filled: both tools refuse
    // them before they reach the server (here one that is not there at all).
    void theServersOwnDatabasesAreRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("database");
        QTest::newRow("the generator, template1") << "quorvane-generate" << "template1";
        QTest::newRow("the generator, template0") << "quorvane-generate" << "template0";
        QTest::newRow("the generator, postgres in capitals") << "quorvane-generate" << "POSTGRES";
        QTest::newRow("the load test, template1") << "quorvane-loadtest" << "template1";
        QTest::newRow("the load test, postgres") << "quorvane-loadtest" << "postgres";
    }
    void theServersOwnDatabasesAreRefusedBeforeConnecting()
    {
        QFETCH(QString, tool);
        QFETCH(QString, database);
        const QString command = QCoreApplication::applicationDirPath() + "/../src/" + tool;
        if (!QFileInfo::exists(command))
            QSKIP("the tool is not built");
        QProcess run;
        run.start(command, {"--database", database, "--server", qvtest::tempDir() + "/no-server-here", "--replace"});
        QVERIFY(run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(run.readAllStandardError());
        QCOMPARE(run.exitCode(), 2);
        QVERIFY2(said.contains("one of the server's own databases"), qPrintable(said));
        QString error;
        db::SiteConfig own;
        own.engine = db::Engine::PostgreSQL;
        own.host = qvtest::tempDir() + "/no-server-here";
        own.database = database;
        QVERIFY(!bench::removeDatabase(own, &error));
        QVERIFY2(error.contains("one of the server's own databases"), qPrintable(error));
    }

    void replaceDropsOnlyTheNamedDatabase()
    {
        if (m_year.config.engine != db::Engine::PostgreSQL)
            QSKIP("database names are a server's");
        db::SiteConfig admin = m_year.config;
        admin.database = QStringLiteral("postgres");
        db::Connection server;
        QVERIFY2(server.open(admin), qPrintable(server.lastError()));
        const auto exists = [&](const char* name) {
            return db::exists(server, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {QString::fromLatin1(name)});
        };
        db::exec(server, QStringLiteral("DROP DATABASE IF EXISTS \"Qv_Replace_Case\""));
        db::exec(server, QStringLiteral("DROP DATABASE IF EXISTS qv_replace_case"));
        db::exec(server, QStringLiteral("CREATE DATABASE \"Qv_Replace_Case\""));
        db::exec(server, QStringLiteral("CREATE DATABASE qv_replace_case"));

        db::SiteConfig victim = m_year.config;
        victim.database = QStringLiteral("Qv_Replace_Case");
        QString error;
        QVERIFY2(bench::removeDatabase(victim, &error), qPrintable(error));
        QVERIFY(!exists("Qv_Replace_Case"));
        QVERIFY(exists("qv_replace_case"));
        db::exec(server, QStringLiteral("DROP DATABASE qv_replace_case"));
    }

    void benchmarkStatementsRunOnTheData()
    {
        m_year.conn->close();
        {
            qvtest::WorkingSiteSwap swap(m_year.config);
            QVERIFY(swap.ok());
            const bench::Inputs in = bench::pickInputs(10, 3);
            QCOMPARE(int(in.samples.size()), 10);
            QCOMPARE(int(in.charts.size()), 10);
            bench::Settings settings;
            settings.warmup = 10;
            settings.repetitions = 4;
            const auto count = [](const char* table) {
                return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
            };
            const qint64 samples = count("Demographics"), results = count("BioResults");
            for (const bench::Operation& op : bench::operations(in)) {
                QVERIFY2(op.project && op.bare && op.inputs > 0, qPrintable(op.name));
                const bench::Measurement m = bench::measure(op, qvtest::engineName(), settings);
                QVERIFY2(m.mismatches.isEmpty(), qPrintable(op.name + ": " + m.mismatches.join(", ")));
                QVERIFY2(m.projectRun && m.bareRun, qPrintable(op.name));
                QVERIFY2(m.pending.isEmpty(), qPrintable(op.name));
            }
            // The load fetches the sample and its results on both sides.
            const bench::Operation load = bench::operations(in).front();
            for (int i = 0; i < load.inputs; ++i) {
                QVERIFY(load.bare(i) > 1);
                QCOMPARE(load.project(i), load.bare(i));
            }
            // The save takes the tab's road: the results shown read under their
            // row lock and validated by their codes, the comment typed added
            // over none; no result validated by its sample alone, no comment
            // deleted unseen.
            bench::Operation save = bench::operations(in)[1];
            QCOMPARE(save.name, QStringLiteral("Save and validate 20 results"));
            QStringList sent;
            db::recordStatements([&](const QString& sql, const QList<QVariant>&) { sent.append(sql.simplified()); });
            QCOMPARE(save.project(0), 20);
            db::recordStatements({});
            save.finish();
            const auto sentLike = [&](const QString& pattern) {
                return !sent.filter(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption)).isEmpty();
            };
            QVERIFY2(sentLike("^SELECT Code, Result, Valid FROM BioResults WHERE SampleID = \\? AND Code IN \\("),
                     qPrintable(sent.join('\n')));
            QVERIFY(sentLike("^UPDATE BioResults SET Valid = 1, Operator = \\? WHERE SampleID = \\? AND Code IN \\("));
            QVERIFY(!sentLike("^UPDATE BioResults SET Valid = 1, Operator = \\? WHERE SampleID = \\?$"));
            QVERIFY(sentLike("^INSERT INTO Observations .* ON CONFLICT"));
            QVERIFY(!sentLike("^DELETE FROM Observations"));
            // The samples the save wrote are gone again.
            QCOMPARE(count("Demographics"), samples);
            QCOMPARE(count("BioResults"), results);
            // Nothing met an error on the way (the project's code logs and carries on).
            QStringList logged;
            for (const db::Row& r : db::rows(0, QStringLiteral("SELECT ModuleName, ProcedureName, ErrorDescription FROM ErrorLog")))
                logged.append(r["ModuleName"].toString() + QLatin1Char('.') + r["ProcedureName"].toString()
                              + QStringLiteral(": ") + r["ErrorDescription"].toString());
            QCOMPARE(logged, QStringList());
        }
        QVERIFY(m_year.conn->open(m_year.config));
    }
};

QV_TEST(TestGenerator)
#include "tst_generate.moc"
