// The urine work list's rule as it reads the analyser's rows and the
// patients' details: which samples go on it, with or without their counts.
#include "UrinalysisFixture.h"
#include "frame/core/basOptions.h"
#include "db/StatementCount.h"
#include "microbatch/Urinalysis.h"
#include <QTest>

using namespace qv;
using namespace urinalysistest;

namespace tst_urinalysis {

// The work list of the test day, each line's cells joined by "|".
QStringList workList(WorkListShow show = WorkListShow::New, const QTime& from = QTime(0, 0),
                     const QTime& to = QTime(23, 59))
{
    QStringList out;
    // Both ends take their date from runAt(0, 0), so the arguments move only the time of day; a
    // row recorded on another date cannot be brought in through them.
    for (const IQ200WorkListLine& line :
         LoadIQ200WorkList(QDateTime(runAt(0, 0).date(), from), QDateTime(runAt(0, 0).date(), to), show))
        out.append(line.cells().join(QLatin1Char('|')));
    return out;
}

// Each case stores its samples and counts first and then reads the list, so the rule is tested on
// database rows. Where whole lines are compared, the cells stand in this order: sample number,
// date, WBC, BACT, PC, age, pregnant, ward.
class TestUrinalysisWorkList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well as before each plain case, which lets the
    // rows of a table use sample 1 anew.
    void init()
    {
        qvtest::clean();
        urinebatchtest::useOffset();
    }

    // The rows hold two questions apart: whether a sample is listed, and whether its counts are
    // shown. A count above its limit, a child, a pregnancy or a listed ward shows the counts;
    // otherwise a sample with a usable count is listed with the three count cells blank.
    void theListingRule_data()
    {
        QTest::addColumn<QStringList>("counts"); // ShortName=Result
        QTest::addColumn<QVariant>("dob");
        QTest::addColumn<int>("pregnant");
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("line"); // empty: not listed
        // Born on 1 January 1970, the patient is 56 on the test day, 10 March 2026, hence the 56
        // in the expected lines.
        const QVariant adult = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
        // The limits themselves do not count as raised: 25, 2 and 8500 leave all three cells
        // blank, while 8501 for PC or 3 for BACT further down shows the counts.
        QTest::newRow("counts at their limits, adult, other ward: listed without counts")
            << QStringList{"WBC=25", "BACT=2", "PC=8500"} << adult << 0 << "Ward 3"
            << "1|10/03/2026||||56|No|Ward 3";
        QTest::newRow("a number then text counts as the number and shows whole")
            << QStringList{"WBC=30 cells"} << adult << 0 << "Ward 3" << "1|10/03/2026|30 cells|||56|No|Ward 3";
        // Neither "[none]" nor "<5" starts with a number, so this adult on an unlisted ward has no
        // usable count and gets no line, not even a blank one.
        QTest::newRow("results that are no numbers list nothing")
            << QStringList{"WBC=[none]", "BACT=<5"} << adult << 0 << "Ward 3" << "";
        QTest::newRow("wbc in lower case counts") << QStringList{"wbc=30"} << adult << 0 << "Ward 3"
                                                  << "1|10/03/2026|30|||56|No|Ward 3";
        // Unlike WBC, BACT is matched by exact case: "bact=5" would be above the limit of 2, but
        // it is not taken as a BACT count, which leaves the sample with nothing to list.
        QTest::newRow("bact in lower case does not") << QStringList{"bact=5"} << adult << 0 << "Ward 3" << "";
        // One raised count brings the others with it: BACT=1 is within its limit but is printed
        // because PC is above.
        QTest::newRow("PC above its limit") << QStringList{"PC=8501", "BACT=1"} << adult << 0 << "Ward 3"
                                            << "1|10/03/2026||1|8501|56|No|Ward 3";
        QTest::newRow("BACT above its limit") << QStringList{"BACT=3"} << adult << 0 << "Ward 3"
                                              << "1|10/03/2026||3||56|No|Ward 3";
        QTest::newRow("aged 16 is no child") << QStringList{"WBC=3"} << QVariant(QDateTime(QDate(2010, 1, 1), QTime()))
                                             << 0 << "Ward 3" << "1|10/03/2026||||16|No|Ward 3";
        QTest::newRow("aged 15 is a child") << QStringList{"WBC=3"} << QVariant(QDateTime(QDate(2011, 1, 1), QTime()))
                                            << 0 << "Ward 3" << "1|10/03/2026|3|||15|No|Ward 3";
        // The years differ by 16, but the birthday falls on 11 March, one day after the test day,
        // so the age is 15 and the low WBC of 3 is still shown.
        QTest::newRow("turning 16 tomorrow is still a child")
            << QStringList{"WBC=3"} << QVariant(QDateTime(QDate(2010, 3, 11), QTime())) << 0 << "Ward 3"
            << "1|10/03/2026|3|||15|No|Ward 3";
        QTest::newRow("turning 16 today is no child")
            << QStringList{"WBC=3"} << QVariant(QDateTime(QDate(2010, 3, 10), QTime())) << 0 << "Ward 3"
            << "1|10/03/2026||||16|No|Ward 3";
        // An invalid QVariant marks the absent date; the test body turns it into a database null.
        QTest::newRow("no date of birth: no age, counted as a child")
            << QStringList{"WBC=3"} << QVariant() << 0 << "Ward 3" << "1|10/03/2026|3||||No|Ward 3";
        QTest::newRow("pregnant") << QStringList{"WBC=3"} << adult << 1 << "Ward 3"
                                  << "1|10/03/2026|3|||56|Yes|Ward 3";
        QTest::newRow("a listed ward") << QStringList{"WBC=3"} << adult << 0 << "OHIU"
                                       << "1|10/03/2026|3|||56|No|OHIU";
        QTest::newRow("a listed ward in another case is another ward")
            << QStringList{"WBC=3"} << adult << 0 << "ohiu" << "1|10/03/2026||||56|No|ohiu";
        // The ward alone is enough to be listed. The same kind of result on Ward 3, in the row of
        // results that are no numbers, lists nothing.
        QTest::newRow("a listed ward with no count at all") << QStringList{"RBC=[none]"} << adult << 0 << "OHIU"
                                                            << "1|10/03/2026||||56|No|OHIU";
    }
    void theListingRule()
    {
        QFETCH(QStringList, counts);
        QFETCH(QVariant, dob);
        QFETCH(int, pregnant);
        QFETCH(QString, ward);
        QFETCH(QString, line);
        addSample(1, dob.isValid() ? dob : db::nullDateTime(), pregnant, ward);
        // The text is split at the first equals sign only, so "BACT=<5" gives the name BACT and
        // the result "<5".
        for (const QString& c : counts)
            addCount(1, c.section('=', 0, 0), c.section('=', 1));
        // An empty expected line stands for an empty list, which is not equal to a list holding
        // one empty string.
        QCOMPARE(workList(), line.isEmpty() ? QStringList{} : QStringList{line});
    }

    void theWardsOfTheOptionReplaceTheDefaultOnes()
    {
        // The option holds the wards separated by "|". Both samples have a WBC of 3, so only the
        // ward decides: Ward 3 gains its counts and OHIU, listed by default, loses them.
        SaveOptionSetting(QString::fromLatin1(IQ200WorkListWardsOption), QStringLiteral("Ward 3|Day Ward"));
        addAdult(1, QStringLiteral("Ward 3"));
        addCount(1, QStringLiteral("WBC"), QStringLiteral("3"));
        addAdult(2, QStringLiteral("OHIU"));
        addCount(2, QStringLiteral("WBC"), QStringLiteral("3"));
        QCOMPARE(workList(), (QStringList{"1|10/03/2026|3|||56|No|Ward 3", "2|10/03/2026||||56|No|OHIU"}));
    }

    void candidatesAreValidatedSamplesRecordedInTheWindow()
    {
        addAdult(1);
        addCount(1, QStringLiteral("WBC"), QStringLiteral("30"), runAt(23, 59, 30));
        addSample(2, db::nullDateTime(), 0, QStringLiteral("Ward 3"), 0); // not validated
        addCount(2, QStringLiteral("WBC"), QStringLiteral("30"));
        addAdult(3);
        addCount(3, QStringLiteral("WBC"), QStringLiteral("30"), runAt(8, 0));
        // Recorded at midnight of the next day, the first moment after the window's last whole
        // minute.
        addAdult(4);
        addCount(4, QStringLiteral("WBC"), QStringLiteral("30"), runAt(0, 0).addDays(1));
        // The last minute of the window is whole; the first end is inclusive.
        QCOMPARE(workList(WorkListShow::New, QTime(8, 0), QTime(23, 59)),
                 (QStringList{"1|10/03/2026|30|||56|No|Ward 3", "3|10/03/2026|30|||56|No|Ward 3"}));
        // One minute less at either end drops both samples: 8:00 lies before 8:01, and 23:59:30
        // lies after the whole of 23:58.
        QCOMPARE(workList(WorkListShow::New, QTime(8, 1), QTime(23, 58)), QStringList{});
    }

    void newPreviousAndAllByTheWorkListMark()
    {
        addAdult(1);
        addCount(1, QStringLiteral("WBC"), QStringLiteral("30"));
        addAdult(2);
        // The closing 1 is the work list mark, so sample 2 starts as already printed while sample
        // 1 starts as new.
        addCount(QStringLiteral("IQ200"), 2, QStringLiteral("WBC"), QStringLiteral("40"), runAt(9, 15), 0, 1);
        QCOMPARE(workList(WorkListShow::New).size(), 1);
        QVERIFY(workList(WorkListShow::New).first().startsWith("1|"));
        QCOMPARE(workList(WorkListShow::Previous).size(), 1);
        QVERIFY(workList(WorkListShow::Previous).first().startsWith("2|"));
        QCOMPARE(workList(WorkListShow::All).size(), 2);

        // Marking takes the lines a load returned, not a time window, so the list has to be read
        // before it can be marked.
        MarkIQ200WorkListed(LoadIQ200WorkList(runAt(0, 0), runAt(23, 59), WorkListShow::New));
        QCOMPARE(workList(WorkListShow::New), QStringList{});
        QCOMPARE(workList(WorkListShow::Previous).size(), 2);
    }

    // The mark goes only on the rows the printed list was read with: a row
    // the analyser added, or a result it replaced, after the list was read
    // stays new, and its sample comes on the next new list.
    void theMarkTakesOnlyTheRowsRead_data()
    {
        QTest::addColumn<QString>("since"); // run by the analyser's program after the list was read
        QTest::addColumn<QString>("marked"); // ShortName=WorkListPrinted of sample 1 afterwards
        QTest::addColumn<bool>("newAgain");
        QTest::newRow("nothing since: every row marked") << QString() << "PC=1|WBC=1" << false;
        // The added row copies the sample number and record time of the WBC row, so it belongs to
        // the same sample and window; only its mark of 0 keeps it new.
        QTest::newRow("a row added since stays new")
            << "INSERT INTO IQ200 (SampleID, TestCode, ShortName, Result, WorkListPrinted, DateTimeOfRecord) "
               "SELECT SampleID, 'BACT', 'BACT', '9', 0, DateTimeOfRecord FROM IQ200 WHERE ShortName = 'WBC'"
            << "BACT=0|PC=1|WBC=1" << true;
        // The update leaves the mark at 0 and changes only the result, so marking by sample and
        // test name alone would wrongly give WBC=1.
        QTest::newRow("a result replaced since stays new")
            << "UPDATE IQ200 SET Result = '45' WHERE ShortName = 'WBC'" << "PC=1|WBC=0" << true;
    }
    void theMarkTakesOnlyTheRowsRead()
    {
        QFETCH(QString, since);
        QFETCH(QString, marked);
        QFETCH(bool, newAgain);
        addAdult(1);
        addCount(1, QStringLiteral("WBC"), QStringLiteral("30"));
        addCount(1, QStringLiteral("PC"), QStringLiteral("9000"));
        // The list must be taken before the change in "since" is run, because the case is about
        // marking from a reading that is out of date.
        const QList<IQ200WorkListLine> listed = LoadIQ200WorkList(runAt(0, 0), runAt(23, 59), WorkListShow::New);
        QCOMPARE(listed.size(), 1);
        if (!since.isEmpty())
            db::exec(0, since);
        MarkIQ200WorkListed(listed);
        QStringList now;
        // Sorting by ShortName fixes the order of the joined text, for example BACT=0|PC=1|WBC=1,
        // whatever order the rows were stored in.
        for (const db::Row& r :
             db::rows(0, "SELECT ShortName, WorkListPrinted FROM IQ200 WHERE SampleID = ? ORDER BY ShortName",
                      {1 + Offset}))
            now << r[0].toString() + "=" + r[1].toString();
        QCOMPARE(now.join('|'), marked);
        QCOMPARE(workList(WorkListShow::New).size(), newAgain ? 1 : 0);
    }

    void theListIsReadInTwoStatementsWhateverItsLength()
    {
        // Thirty samples with two counts each would need far more than two statements if the list
        // read its patients or counts one sample at a time.
        for (int n = 1; n <= 30; ++n) {
            addAdult(n);
            addCount(n, QStringLiteral("WBC"), QStringLiteral("30"));
            addCount(n, QStringLiteral("PC"), QStringLiteral("9000"));
        }
        db::countStatements(true);
        // Taken after counting is switched on and subtracted afterwards, so statements counted
        // earlier do not matter.
        const qint64 before = db::statementCount().statements;
        const QStringList lines = workList(WorkListShow::All);
        const qint64 used = db::statementCount().statements - before;
        db::countStatements(false);
        QCOMPARE(lines.size(), 30);
        QVERIFY2(used <= 2, qPrintable(QString::number(used)));
    }
};

} // namespace tst_urinalysis

using tst_urinalysis::TestUrinalysisWorkList;
QV_TEST(TestUrinalysisWorkList)
#include "tst_urinalysis.moc"
