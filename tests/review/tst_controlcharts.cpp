// Control charts: registering a material, the runs a chart reads, the
// statistics and axes it shows, and removing a result.
#include "QualityControlFixture.h"
#include "frame/core/Globals.h"
#include "frame/core/basText.h"
#include "review/ControlCharts.h"
#include <QTest>

using namespace qv::review;

namespace tst_controlcharts {

// The statistics take single precision, while test data is easier to write as doubles; each value
// is narrowed here as it is handed over.
QList<float> values(const QList<double>& v)
{
    QList<float> out;
    for (double x : v)
        out << float(x);
    return out;
}

// Turns the points into the text the list shows, in their own order: date, sample number, result.
// Sample 2 with 142 on 1 March gives "01/03/2024:   2 142".
QStringList lines(const QcRun& r)
{
    QStringList out;
    for (const QcPoint& p : r.points)
        out << p.listLine();
    return out;
}

} // namespace tst_controlcharts

namespace qcchart = tst_controlcharts;

// The class stands outside the namespace of its helpers and reaches them through the alias above.
class TestControlCharts : public QObject {
    Q_OBJECT
private slots:
    // One test is defined per department. Results are stored under the code, such as NA, but
    // charts are asked for by the long name, such as Sodium, so without these definitions no
    // result would be found.
    void init()
    {
        reviewtest::reset();
        qctest::bioTest(QStringLiteral("NA"), QStringLiteral("Sodium"));
        qctest::coagTest(QStringLiteral("PT"), QStringLiteral("Prothrombin Time"), QStringLiteral("secs"));
    }

    void statisticsAsTheChartShowsThem_data()
    {
        QTest::addColumn<QList<double>>("input");
        QTest::addColumn<QString>("text");
        // The SD divides by n - 1: the squared distances from 4.2 add up to 0.10, 0.10 / 4 is
        // 0.025, and its root is 0.158. The CV is 0.158 / 4.2, or 3.76%.
        QTest::newRow("spread values")
            << QList<double>{4.1, 4.3, 4.0, 4.4, 4.2}
            << QStringLiteral("Minimum:4   Maximum:4.4   Mean:4.2   SD:0.158   CV:3.76%");
        // The added SD is too small to show in this text; the coagulation axis below reveals it as
        // 0.00001.
        QTest::newRow("equal values carry only the added SD")
            << QList<double>{10, 10, 10, 10, 10} << QStringLiteral("Minimum:10   Maximum:10   Mean:10   SD:0.0   CV:0.00%");
        // The squares add up to 4, and 4 / 4 gives an SD of 1. The CV would divide by the mean of
        // 0, so a dash stands in its place.
        QTest::newRow("a mean of 0 has no CV")
            << QList<double>{-1, 1, 0, -1, 1} << QStringLiteral("Minimum:-1   Maximum:1   Mean:0   SD:1.0   CV:-");
        // The square of such a value needs more digits than single precision holds, so an SD
        // worked out from sums of squares could show a spread that is not there.
        QTest::newRow("equal large values give no SD from rounding")
            << QList<double>{123456.7, 123456.7, 123456.7, 123456.7, 123456.7}
            << QStringLiteral("Minimum:123456.7   Maximum:123456.7   Mean:123456.7   SD:0.0   CV:0.00%");
        // The sum 26.1666665 over 5 is 5.2333333, shown with seven digits as single precision
        // prints it. A mean kept in double precision would show more digits.
        QTest::newRow("the mean in single precision")
            << QList<double>{5, 5, 5, 5, 6.1666665}
            << QStringLiteral("Minimum:5   Maximum:6.1666665   Mean:5.233333   SD:0.522   CV:9.97%");
    }
    // Runs the whole path from values to text and compares the full line, spacing included.
    void statisticsAsTheChartShowsThem()
    {
        QFETCH(QList<double>, input);
        QFETCH(QString, text);
        QCOMPARE(qcStatsText(qcStatistics(qcchart::values(input))), text);
    }

    void theValueAxis_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QList<double>>("input");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // Ten equal values of 10 give 10 - 1 and 10 + 1, so a flat series still has an axis with
        // some height.
        QTest::newRow("biochemistry: one below the lowest to one above the highest")
            << int(QcDept::Bio) << QList<double>{10, 10, 10, 10, 10} << 9.0 << 11.0;
        // The same values with an SD of 0.00001: three times that is 0.00003 on either side of 10.
        // Without the added SD both ends would be 10 and the axis would have no height.
        QTest::newRow("coagulation: three SD either side of the mean")
            << int(QcDept::Coag) << QList<double>{10, 10, 10, 10, 10} << 9.99997 << 10.00003;
        QTest::newRow("biochemistry around a mean of 0") << int(QcDept::Bio) << QList<double>{-1, 1, 0, -1, 1} << -2.0 << 2.0;
    }
    void theValueAxis()
    {
        QFETCH(int, dept);
        QFETCH(QList<double>, input);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        const QcAxis a = qcAxis(QcDept(dept), qcStatistics(qcchart::values(input)));
        // The tolerance is far below the 0.00003 being tested. Single precision near 10 moves in
        // steps of about 0.000001, which is too coarse for it. On failure the value is printed to
        // 12 digits so that such a small difference can be seen.
        QVERIFY2(qAbs(a.minimum - minimum) < 1e-9, qPrintable(QString::number(a.minimum, 'g', 12)));
        QVERIFY2(qAbs(a.maximum - maximum) < 1e-9, qPrintable(QString::number(a.maximum, 'g', 12)));
    }

    void aResultThatIsNoNumberIsNoPoint_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QVariant>("value"); // none: no point
        QTest::newRow("a number") << "4.5" << QVariant(4.5f);
        QTest::newRow("blanks round a number") << " 4.5 " << QVariant(4.5f);
        // A measured 0 has to stay apart from "no value", which is why qcValue returns an optional
        // and not 0 for text it cannot read.
        QTest::newRow("a real 0 is a point at 0") << "0" << QVariant(0.0f);
        QTest::newRow("a word is no point") << "Haemolysed" << QVariant();
        // The 5 must not be taken out of "<5": the true value lies somewhere below it.
        QTest::newRow("below the measuring range is no point") << "<5" << QVariant();
        QTest::newRow("a sign alone is no point") << ">" << QVariant();
        QTest::newRow("an empty result is no point") << "" << QVariant();
    }
    void aResultThatIsNoNumberIsNoPoint()
    {
        QFETCH(QString, result);
        QFETCH(QVariant, value);
        const std::optional<float> v = qcValue(result);
        // Whether there is a value is compared first, so a missing or an unexpected point fails
        // here, and the optional is read below only when it holds something.
        QCOMPARE(v.has_value(), value.isValid());
        if (v)
            QCOMPARE(*v, value.toFloat());
    }

    // Runs 1 and 4 lie just outside the period, run 5 belongs to another material, and runs 2, 3
    // and 6 should count.
    void theRunsOfTheMaterialOverWholeDays()
    {
        const QString chart = QStringLiteral("QCB1");
        qctest::run(1, chart, QDateTime(qctest::From.addDays(-1), QTime(23, 59)));
        qctest::run(2, chart, QDateTime(qctest::From, QTime(0, 0)));
        qctest::run(3, chart, QDateTime(qctest::To, QTime(23, 59, 30)));
        qctest::run(4, chart, QDateTime(qctest::To.addDays(1), QTime(0, 0)));
        qctest::run(5, QStringLiteral("QCB2"), QDateTime(qctest::From, QTime(9, 0)));
        qctest::run(6, chart, QDateTime(qctest::From.addDays(2), QTime(8, 0)));
        // Each result carries its sample number, 142 for sample 2 and so on. The runs that must be
        // left out have sodium results too, so their absence is not for want of a result.
        for (qint64 s : {1, 2, 3, 4, 5})
            qctest::bioResult(s, QStringLiteral("NA"), QString::number(140 + s));
        // Sample 6 is in the period but has potassium only: it counts as a sample and gives no
        // sodium point.
        qctest::bioResult(6, QStringLiteral("K"), QStringLiteral("4.1"));
        // The chart is asked for in lower case and must still find QCB1.
        const QcRun r = readControlRun(QcDept::Bio, QStringLiteral("qcb1"), QStringLiteral("Sodium"), qctest::From, qctest::To);
        // Three samples, 2, 3 and 6, against two points: the count is of runs, not of results.
        QCOMPARE(r.samples, 3);
        QCOMPARE(qcchart::lines(r), (QStringList{"01/03/2024:   2 142", "10/03/2024:   3 143"}));
    }

    // Sample 7 has two sodium results. The one with a run time is inserted first and the other is
    // expected, so the order of insertion must not decide.
    void aSampleCountsItsFirstResultOnce()
    {
        qctest::run(7, QStringLiteral("QCB1"), QDateTime(qctest::From, QTime(0, 0)));
        db::exec(0, QStringLiteral("INSERT INTO BioResults (SampleID, Code, Result, RunTime) VALUES (7, 'NA', '143', ?)"),
                 {QDateTime(qctest::From, QTime(10, 0))});
        qctest::bioResult(7, QStringLiteral("NA"), QStringLiteral("141"));
        const QcRun r = readControlRun(QcDept::Bio, QStringLiteral("QCB1"), QStringLiteral("Sodium"), qctest::From, qctest::To);
        QCOMPARE(r.samples, 1);
        QCOMPARE(r.points.size(), 1);
        // The same point on either engine: the result without a run time first.
        QCOMPARE(r.points[0].result, QStringLiteral("141"));
    }

    void coagulationCountsResultsInADefinitionsUnitsAndTheirOwnDate()
    {
        const QString chart = QStringLiteral("QCC1");
        qctest::run(11, chart, QDateTime(qctest::From, QTime(0, 0)));
        qctest::run(12, chart, QDateTime(qctest::From.addDays(1), QTime(0, 0)));
        // The result is dated three days after its run, and the point must show 04/03/2024, the
        // result's date, not 01/03/2024.
        qctest::coagResult(11, QStringLiteral("PT"), QStringLiteral("12.1"), QStringLiteral("secs"), qctest::From.addDays(3));
        // The definition is in secs, so this ratio must not be plotted on the same axis. Sample 12
        // still counts among the two samples.
        qctest::coagResult(12, QStringLiteral("PT"), QStringLiteral("1.1"), QStringLiteral("ratio"), qctest::From.addDays(1));
        const QcRun r = readControlRun(QcDept::Coag, chart, QStringLiteral("Prothrombin Time"), qctest::From, qctest::To);
        QCOMPARE(r.samples, 2);
        QCOMPARE(qcchart::lines(r), QStringList{"04/03/2024:   11 12.1"});
    }

    // Sodium is defined for biochemistry but asked of coagulation. The five runs are found by
    // their chart alone, while no result can match a test the department lacks.
    void aTestTheDepartmentDoesNotKnowFindsNoResult()
    {
        qctest::bioRuns(QStringLiteral("QCB1"), QStringLiteral("NA"), {"140", "141", "142", "143", "144"});
        const QcRun r = readControlRun(QcDept::Coag, QStringLiteral("QCB1"), QStringLiteral("Sodium"), qctest::From, qctest::To);
        QCOMPARE(r.samples, 5);
        QVERIFY(r.points.isEmpty());
    }

    void registeringAMaterial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("outcome");
        // The rows expected in PatientIFs afterwards, including the one the test puts there first:
        // 2 means one was added, 1 that nothing was written.
        QTest::addColumn<int>("rows");
        QTest::newRow("a new material") << "Level 1" << " 77 " << int(QcRegistered::Registered) << 2;
        QTest::newRow("no name") << "  " << "77" << int(QcRegistered::NoName) << 1;
        QTest::newRow("no chart") << "Level 1" << " " << int(QcRegistered::NoChart) << 1;
        // The prefix QCB and the typed 5 make QCB5, the chart already in the feed. It belongs to a
        // patient on a ward, and that is enough to refuse it.
        QTest::newRow("a chart the feed holds already") << "Level 1" << "5" << int(QcRegistered::Exists) << 1;
    }
    void registeringAMaterial()
    {
        QFETCH(QString, name);
        QFETCH(QString, chart);
        QFETCH(int, outcome);
        QFETCH(int, rows);
        // A patient whose chart happens to look like a material's.
        qctest::feedRow(QStringLiteral("QCB5"), QStringLiteral("Ward 3"));
        QCOMPARE(int(registerControlMaterial(QStringLiteral("QCB"), chart, name)), outcome);
        // Checked along with the outcome, since a refusal must also leave the table as it was.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM PatientIFs")), rows);
    }

    void aRegisteredMaterialIsALaboratorysPseudoPatient()
    {
        const QString site = qv::HospName[0];
        qv::HospName[0] = QStringLiteral("ST MARRENS HOSPITAL");
        registerControlMaterial(QStringLiteral("QCC"), QStringLiteral("12"), QStringLiteral("Normal Plasma"));
        // The hospital name is a global shared with other tests. It is put back before the first
        // comparison, because a failing one would leave the function with the changed name in
        // place.
        qv::HospName[0] = site;
        const QList<db::Row> r =
            db::rows(0, QStringLiteral("SELECT Chart, PatName, Dob, Address0, Sex, Ward FROM PatientIFs"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0]["Chart"].toString(), QStringLiteral("QCC12"));
        QCOMPARE(r[0]["PatName"].toString(), QStringLiteral("Normal Plasma"));
        QCOMPARE(r[0]["Dob"].toDate(), QDate(1900, 1, 1));
        // The hospital name was set in capitals and is written into the address with only the
        // first letters large.
        QCOMPARE(r[0]["Address0"].toString(), QStringLiteral("Laboratory @ St Marrens Hospital"));
        QCOMPARE(r[0]["Sex"].toString(), QStringLiteral("M"));
        QCOMPARE(r[0]["Ward"].toString(), QStringLiteral("Laboratory"));
        QVERIFY(isControlMaterial(QcDept::Coag, QStringLiteral("QCC12")));
        // The prefix ties a material to its department: QCC is coagulation's and QCB
        // biochemistry's, so the same chart is refused here.
        QVERIFY(!isControlMaterial(QcDept::Bio, QStringLiteral("QCC12")));
    }

    void removingAResult_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<qint64>("sample");
        QTest::addColumn<QVariant>("shown"); // the result as the chart listed it; none: not said
        QTest::addColumn<int>("outcome");
        const QVariant none;
        QTest::newRow("a material's run") << "QCB1" << "Laboratory" << qint64(1002) << none << int(QcRemoved::Removed);
        // The chart has the right prefix, but its feed row is on an ordinary ward, so the prefix
        // alone must not allow a removal.
        QTest::newRow("a patient's chart") << "QCB1" << "Ward 3" << qint64(1002) << none << int(QcRemoved::NotAMaterial);
        // The reverse case: the ward is right, but QCB stands inside the chart and not at its
        // start.
        QTest::newRow("a chart without the department's prefix")
            << "XQCB1" << "Laboratory" << qint64(1002) << none << int(QcRemoved::NotAMaterial);
        // Sample 2001 is run under MRN55, so naming a valid material must not open up another
        // chart's results.
        QTest::newRow("a sample that is not the material's")
            << "QCB1" << "Laboratory" << qint64(2001) << none << int(QcRemoved::NotAMaterial);
        QTest::newRow("the result as listed goes")
            << "QCB1" << "Laboratory" << qint64(1002) << QVariant("141") << int(QcRemoved::Removed);
        // The caller last saw 138 while 141 is stored. The removal is refused so that a newer
        // value nobody has looked at is not lost.
        QTest::newRow("a result typed again elsewhere since it was listed stays")
            << "QCB1" << "Laboratory" << qint64(1002) << QVariant("138") << int(QcRemoved::ChangedElsewhere);
    }
    void removingAResult()
    {
        QFETCH(QString, chart);
        QFETCH(QString, ward);
        QFETCH(qint64, sample);
        QFETCH(QVariant, shown);
        QFETCH(int, outcome);
        qctest::feedRow(chart, ward);
        qctest::bioRuns(chart, QStringLiteral("NA"), {"140", "141", "142"});
        qctest::bioResult(1002, QStringLiteral("K"), QStringLiteral("4.1"));
        qctest::run(2001, QStringLiteral("MRN55"), QDateTime(qctest::From, QTime(0, 0)));
        qctest::bioResult(2001, QStringLiteral("NA"), QStringLiteral("139"));
        // An invalid variant becomes nullopt, which leaves out the comparison with the stored
        // result; a given text has to match it.
        const std::optional<QString> listed = shown.isValid() ? std::optional<QString>(shown.toString()) : std::nullopt;
        QCOMPARE(int(removeControlResult(QcDept::Bio, chart, QStringLiteral("Sodium"), sample, listed)), outcome);
        const bool removed = outcome == int(QcRemoved::Removed);
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults WHERE SampleID = ? AND Code = 'NA'"), {sample}),
                 removed ? 0 : 1);
        // Only the charted test of that one sample goes.
        QCOMPARE(qctest::count(QStringLiteral("SELECT COUNT(*) FROM BioResults")), removed ? 4 : 5);
    }
};

QV_TEST(TestControlCharts)

#include "tst_controlcharts.moc"
