// Running means: the windows, the smoothing, the axis, and what is read.
#include "review/RunningMeans.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "support/TestSupport.h"
#include <QDateTime>
#include <QTest>

using namespace qv::review;

namespace tst_runningmeans {

// Passed to rmChart(), which takes the newest result first, so the value 1 stands for the newest
// result and count for the oldest.
QList<double> ascending(int count)
{
    QList<double> out;
    for (int i = 1; i <= count; ++i)
        out << i;
    return out;
}

QList<double> repeated(int count, double value)
{
    return QList<double>(count, value);
}

// The i-th result is run i minutes after a fixed moment: the higher i, the newer.
QDateTime runAt(int i)
{
    return QDateTime(QDate(2024, 3, 12), QTime(8, 0)).addSecs(60 * i);
}

// Only values can be bound to the question marks, so the table prefix goes into the SQL text
// through arg(). Every definition gets InUse 1 and PrintPriority 1, so a test that needs another
// state must update the row or insert its own.
void chemistryDefinition(const QString& prefix, const QString& code, const QString& longName, int ageFrom = 0,
                         int ageTo = 43830)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1TestDefinitions (Code, ShortName, LongName, AgeFromDays, AgeToDays, InUse, "
                            "PrintPriority) VALUES (?, ?, ?, ?, ?, 1, 1)")
                 .arg(prefix),
             {code, code, longName, ageFrom, ageTo});
}

// The result is a QVariant so that a test can store a null as well as a text. RunDate gets
// midnight of the day and RunTime the full moment, which leaves RunTime as the only column that
// orders results of one day.
void chemistryResult(const QString& prefix, qint64 sample, const QString& code, const QVariant& result, int minute)
{
    db::exec(0,
             QStringLiteral("INSERT INTO %1Results (SampleID, Code, Result, RunDate, RunTime) VALUES (?, ?, ?, ?, ?)")
                 .arg(prefix),
             {sample, code, result, QDateTime(runAt(minute).date(), QTime(0, 0)), runAt(minute)});
}

// Haematology keeps one column per analyte instead of one row per code, so the column name becomes
// part of the statement and the value stays bound.
void haemResult(qint64 sample, const QString& column, const QString& value, int minute)
{
    db::exec(0, QStringLiteral("INSERT INTO HaemResults (SampleID, %1, RunDateTime) VALUES (?, ?, ?)").arg(column),
             {sample, value, runAt(minute)});
}

} // namespace tst_runningmeans

namespace rm = tst_runningmeans;

// These tests need no database: they pass lists straight to the calculation. A window is 22
// results; its lowest and highest are dropped and the other 20 averaged, so n results give n - 21
// means. The chart smooths those means and turns them round so that the newest is at the right.
class TestRunningMeanCalculation : public QObject {
    Q_OBJECT
private slots:
    void chart_data()
    {
        QTest::addColumn<QList<double>>("newestFirst");
        QTest::addColumn<QList<double>>("points");
        // The results 1..22 add up to 253; without 1 and 22 that is 230, and 230 / 20 = 11.5. The
        // window 2..23 gives 250 / 20 = 12.5 in the same way. The newest mean is plotted as it is,
        // and the older point is 11.5 plus a twentieth of the difference of 1.0, which is 11.55.
        QTest::newRow("23 results 1..23: trimmed 11.5 and 12.5, the newest mean at the right")
            << rm::ascending(23) << QList<double>{11.55, 11.5};
        // Exactly 22 results are the smallest input that plots anything: one window, one point.
        QTest::newRow("22 equal values give that value") << rm::repeated(22, 7.3) << QList<double>{7.3};
        QTest::newRow("30 results of 5.0 plot 9 points of 5.0") << rm::repeated(30, 5.0) << rm::repeated(9, 5.0);
    }
    void chart()
    {
        QFETCH(QList<double>, newestFirst);
        QFETCH(QList<double>, points);
        const RmChart c = rmChart(newestFirst);
        QVERIFY(!c.tooFew);
        QVERIFY(c.title.isEmpty());
        // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
        // the loop below from indexing past the end of c.points.
        QCOMPARE(c.points.size(), points.size());
        // The smoothed points come from fractions that binary floating point cannot hold exactly,
        // hence the tolerance instead of an exact comparison.
        for (qsizetype i = 0; i < points.size(); ++i)
            QVERIFY2(qAbs(c.points[i] - points[i]) < 1e-9, qPrintable(QString::number(c.points[i])));
    }

    void trimmedMeansOfEachWindow()
    {
        QCOMPARE(rmTrimmedMeans(rm::ascending(23)), (QList<double>{11.5, 12.5}));
        // The lowest and the highest are left out once each, however often they occur.
        QList<double> w = rm::repeated(22, 4.0);
        // The window now holds 100 twice, 0 once and 4.0 nineteen times. One 100 and the 0 go,
        // which leaves (100 + 76) / 20 = 8.8. Dropping both 100s would leave 19 values and a mean
        // without any trace of the outlier.
        w[0] = 100;
        w[5] = 100;
        w[9] = 0;
        QCOMPARE(rmTrimmedMeans(w), (QList<double>{(100 + 19 * 4.0) / 20}));
    }

    void windowsCount_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("windows");
        QTest::newRow("N = 50 of 60 results: 29 windows") << 50 << 60 << 29;
        QTest::newRow("N = 500 of 600 results: 479 windows") << 500 << 600 << 479;
        QTest::newRow("fewer results than N: only those read are windowed") << 100 << 30 << 9;
    }
    void windowsCount()
    {
        QFETCH(int, n);
        QFETCH(int, stored);
        QFETCH(int, windows);
        // mid() stands in for the limit on the number of rows read: it takes the first n, the
        // newest, and simply returns the whole list when fewer are stored. So 30 stored results
        // with n = 100 give 30 - 21 = 9 windows.
        const QList<double> read = rm::ascending(stored).mid(0, n);
        QCOMPARE(rmChart(read).points.size(), windows);
    }

    void fewerThan22PlotNothing()
    {
        // 0 covers the empty list and 21 the last count below one full window. Such a chart still
        // carries a usable axis of 0 to 1 along with its title.
        for (int count : {0, 1, 21}) {
            const RmChart c = rmChart(rm::repeated(count, 3.0));
            QVERIFY(c.tooFew);
            QVERIFY(c.points.isEmpty());
            QCOMPARE(c.title, QStringLiteral("Fewer than 22 results"));
            QCOMPARE(c.axis.minimum, 0);
            QCOMPARE(c.axis.maximum, 1);
        }
    }

    // The bounds are whole numbers. For the positive rows the minimum is one less than the whole
    // part of the lowest mean, but not below 0, and the maximum is not below the highest mean.
    void axis_data()
    {
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // 10.2 would round to 10 and leave the point above the axis, so the maximum becomes 11;
        // the lowest mean, 10.0, gives 10 - 1 = 9.
        QTest::newRow("highest 10.2 gives 11") << QList<double>{10.2, 10.0} << 9 << 11;
        QTest::newRow("highest 9.6 gives 10") << QList<double>{9.6} << 8 << 10;
        QTest::newRow("lowest 4.2 gives 3") << QList<double>{4.2, 5.0} << 3 << 5;
        QTest::newRow("lowest 0.3 gives 0, not -1") << QList<double>{0.3, 0.5} << 0 << 1;
        // With every point at 0 both bounds would meet at 0; a maximum of 1 keeps the axis from
        // having no height.
        QTest::newRow("all zeros run 0 to 1") << QList<double>{0, 0, 0} << 0 << 1;
        QTest::newRow("no points run 0 to 1") << QList<double>{} << 0 << 1;
        QTest::newRow("highest 2.2 rounds to 2 below it, raised to 3") << QList<double>{2.2} << 1 << 3;
        // The floor of 0 applies to positive means only. Holding -3.0 to it would put the whole
        // line below the axis.
        QTest::newRow("negative means lie within the axis") << QList<double>{-3.0, -2.0} << -4 << -2;
        QTest::newRow("large negative means stay in sight") << QList<double>{-30.0, -20.0} << -30 << -20;
    }
    void axis()
    {
        QFETCH(QList<double>, points);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        const RmAxis a = rmAxis(points);
        QCOMPARE(a.minimum, minimum);
        QCOMPARE(a.maximum, maximum);
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("value");
        QTest::newRow("a plain number") << "12.5" << true << 12.5;
        QTest::newRow("a number followed by units") << " 4.2 mmol/L" << true << 4.2;
        QTest::newRow("a leading point") << ".5" << true << 0.5;
        QTest::newRow("a negative number") << "-2.1" << true << -2.1;
        // A result beyond a limit has no exact value, so it must not enter a mean as 5. The 0.0 in
        // this and the next three rows only fills the column and is not compared.
        QTest::newRow("less-than carries no value") << "<5" << false << 0.0;
        QTest::newRow("greater-than carries no value") << ">500" << false << 0.0;
        QTest::newRow("a comment carries no value") << "Haemolysed" << false << 0.0;
        QTest::newRow("empty carries no value") << "" << false << 0.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasValue);
        QFETCH(double, value);
        const std::optional<double> v = rmLeadingNumber(text);
        // This comparison also guards the dereference below: if a value is expected but missing,
        // the function ends here.
        QCOMPARE(v.has_value(), hasValue);
        if (hasValue)
            QCOMPARE(*v, value);
    }

    void dataPointsKeptWithin50To500()
    {
        // Values outside the range move to the nearest limit instead of being refused: 10 becomes
        // 50 and 900 becomes 500, while 120 passes unchanged.
        QCOMPARE(rmDataPoints(10), 50);
        QCOMPARE(rmDataPoints(120), 120);
        QCOMPARE(rmDataPoints(900), 500);
    }
};

// Here the values come from the database: a parameter's displayed name is resolved through the
// definitions of its department, and the matching results are read newest first as numbers.
class TestRunningMeanReading : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() before each data row too, so the rows of one test do not see each
        // other's results.
        qvtest::clean();
        qv::InitOptions();
    }

    void onlyTheLatestRowsAreReadNewestFirst_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("dept");
        QTest::newRow("biochemistry") << "Bio" << int(RmDept::Bio);
        QTest::newRow("endocrinology") << "End" << int(RmDept::End);
        QTest::newRow("immunology") << "Imm" << int(RmDept::Imm);
    }
    void onlyTheLatestRowsAreReadNewestFirst()
    {
        QFETCH(QString, prefix);
        QFETCH(int, dept);
        rm::chemistryDefinition(prefix, QStringLiteral("NA"), QStringLiteral("Sodium"));
        // Inserted out of time order, so that the order read is the run time's.
        for (int minute : {3, 1, 5, 2, 4})
            rm::chemistryResult(prefix, 100 + minute, QStringLiteral("NA"), QString::number(130 + minute), minute);
        // This is the newest row of all, but it belongs to another code. It must neither appear in
        // the list nor use up one of the three places, which go to minutes 5, 4 and 3, that is
        // 135, 134 and 133.
        rm::chemistryResult(prefix, 200, QStringLiteral("K"), QStringLiteral("4.1"), 9);
        QCOMPARE(rmLatestValues(RmDept(dept), QStringLiteral("Sodium"), 3), (QList<double>{135, 134, 133}));
    }

    void coagulationReadsByTestName()
    {
        // Coagulation definitions carry the displayed name in TestName instead of LongName. The
        // results know only code 1, so the name INR has to be translated through this row.
        db::exec(0, QStringLiteral("INSERT INTO CoagTestDefinitions (Code, TestName, InUse) VALUES ('1', 'INR', 1)"));
        rm::chemistryResult(QStringLiteral("Coag"), 1, QStringLiteral("1"), QStringLiteral("1.1"), 1);
        rm::chemistryResult(QStringLiteral("Coag"), 2, QStringLiteral("1"), QStringLiteral("2.4"), 2);
        QCOMPARE(rmLatestValues(RmDept::Coag, QStringLiteral("INR"), 100), (QList<double>{2.4, 1.1}));
    }

    void resultsWithoutValueAreNotRead_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("dept");
        QTest::newRow("biochemistry") << "Bio" << int(RmDept::Bio);
        QTest::newRow("immunology") << "Imm" << int(RmDept::Imm);
    }
    void resultsWithoutValueAreNotRead()
    {
        QFETCH(QString, prefix);
        QFETCH(int, dept);
        rm::chemistryDefinition(prefix, QStringLiteral("CRP"), QStringLiteral("C Reactive Protein"));
        rm::chemistryResult(prefix, 1, QStringLiteral("CRP"), QStringLiteral("12"), 1);
        rm::chemistryResult(prefix, 2, QStringLiteral("CRP"), QStringLiteral(""), 2);
        rm::chemistryResult(prefix, 3, QStringLiteral("CRP"), QVariant(), 3);
        rm::chemistryResult(prefix, 4, QStringLiteral("CRP"), QStringLiteral("<5"), 4);
        rm::chemistryResult(prefix, 5, QStringLiteral("CRP"), QStringLiteral("Haemolysed"), 5);
        rm::chemistryResult(prefix, 6, QStringLiteral("CRP"), QStringLiteral("8"), 6);
        // Of six stored rows only those of minutes 6 and 1 hold a number. The empty text, the
        // null, the "<5" and the comment are left out, not read as 0, which would pull the mean
        // down.
        QCOMPARE(rmLatestValues(RmDept(dept), QStringLiteral("C Reactive Protein"), 100), (QList<double>{8, 12}));
    }

    void anUnknownNameReadsNothing()
    {
        rm::chemistryDefinition(QStringLiteral("Bio"), QStringLiteral("NA"), QStringLiteral("Sodium"));
        // Thirty results are more than a full window, so the empty lists below can only come from
        // the name not being found.
        for (int i = 1; i <= 30; ++i)
            rm::chemistryResult(QStringLiteral("Bio"), i, QStringLiteral("NA"), QStringLiteral("140"), i);
        QVERIFY(rmLatestValues(RmDept::Bio, QStringLiteral("Natrium"), 100).isEmpty());
        QVERIFY(rmLatestValues(RmDept::Bio, QString(), 100).isEmpty());
    }

    void haematologyReadsOnlyADefinedAnalyteColumn_data()
    {
        QTest::addColumn<QString>("defined");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("a defined analyte that is a column") << "WBC" << "WBC" << QList<double>{7.5, 6.1};
        QTest::newRow("a column that is no defined analyte") << "RBC" << "WBC" << QList<double>{};
        // The name ends up in the SQL as a column, where it cannot be bound. Being listed in the
        // definitions is therefore not enough: it must also be a real column of HaemResults.
        QTest::newRow("a defined analyte that is no column") << "WBC; DROP TABLE HaemResults" << "WBC; DROP TABLE HaemResults"
                                                             << QList<double>{};
    }
    void haematologyReadsOnlyADefinedAnalyteColumn()
    {
        QFETCH(QString, defined);
        QFETCH(QString, asked);
        QFETCH(QList<double>, values);
        db::exec(0, QStringLiteral("INSERT INTO HaemTestDefinitions (AnalyteName) VALUES (?)"), {defined});
        rm::haemResult(1, QStringLiteral("WBC"), QStringLiteral("6.1"), 1);
        rm::haemResult(2, QStringLiteral("WBC"), QStringLiteral(""), 2);
        rm::haemResult(3, QStringLiteral("WBC"), QStringLiteral("7.5"), 3);
        QCOMPARE(rmLatestValues(RmDept::Haem, asked, 100), values);
        // All three rows must still be there, the one with the empty result included, which shows
        // that the asked name was not run as a statement.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM HaemResults")).toInt(), 3);
    }

    void parametersListEachNameOnce()
    {
        // Three age bands of one test, and an older version.
        rm::chemistryDefinition(QStringLiteral("Bio"), QStringLiteral("NA"), QStringLiteral("Sodium"), 0, 30);
        rm::chemistryDefinition(QStringLiteral("Bio"), QStringLiteral("K"), QStringLiteral("Potassium"));
        rm::chemistryDefinition(QStringLiteral("Bio"), QStringLiteral("NA"), QStringLiteral("Sodium"), 31, 365);
        rm::chemistryDefinition(QStringLiteral("Bio"), QStringLiteral("NA"), QStringLiteral("Sodium"), 366, 43830);
        // Potassium is expected in the list although it is no longer in use, so results stored
        // under it can still be charted.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET InUse = 0 WHERE Code = 'K'"));
        QCOMPARE(rmParameters(RmDept::Bio), (QStringList{"Sodium", "Potassium"}));

        // The name with priority 2 is inserted first, so the expected order must come from
        // PrintPriority. "First" has the priorities 1 and 3 and appears once, at the place of its
        // lowest.
        db::exec(0, QStringLiteral("INSERT INTO ImmTestDefinitions (Code, LongName, PrintPriority) VALUES "
                                   "('B', 'Second', 2), ('A', 'First', 1), ('A2', 'First', 3)"));
        QCOMPARE(rmParameters(RmDept::Imm), (QStringList{"First", "Second"}));

        db::exec(0, QStringLiteral("INSERT INTO HaemTestDefinitions (AnalyteName, AgeFromDays) VALUES "
                                   "('WBC', 0), ('Hgb', 0), ('WBC', 31)"));
        // Only the count is checked, so this test does not fix an order for the haematology names.
        QCOMPARE(rmParameters(RmDept::Haem).size(), 2);

        db::exec(0, QStringLiteral("INSERT INTO CoagTestDefinitions (Code, TestName) VALUES ('1', 'PT'), ('1', 'PT')"));
        QCOMPARE(rmParameters(RmDept::Coag), QStringList{"PT"});
    }
};

QV_TEST(TestRunningMeanCalculation)
QV_TEST(TestRunningMeanReading)
#include "tst_runningmeans.moc"
