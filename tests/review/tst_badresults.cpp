// The bad-sample list: which samples each department lists over a period, with
// their patient and the department's comment.
#include "AbnormalsFixture.h"
#include "frame/core/Observations.h"
#include "db/StatementCount.h"
#include "review/BadResults.h"
#include <QTest>

using namespace reviewtest;
using namespace qv::review;

namespace tst_badresults {

// The range runs from 1 to 29 February 2024, the whole of a leap-year February, so the days just
// outside it, From.addDays(-1) and To.addDays(1), are 31 January and 1 March.
const QDate From(2024, 2, 1);
const QDate To(2024, 2, 29);

// One run is written twice: RunDateTime keeps the time, RunDate is midnight of the same day.
// Passing 0 for bad gives a result that exists but carries no flag.
void badHaem(qint64 sample, const QDateTime& run, int bad = 1)
{
    db::exec(0, QStringLiteral("INSERT INTO HaemResults (SampleID, RunDateTime, RunDate, cbad) VALUES (?, ?, ?, ?)"),
             {sample, run, QDateTime(run.date(), QTime(0, 0)), bad});
}

// The discipline is stored exactly as given, so a test can vary its letter case.
void comment(qint64 sample, const QString& discipline, const QString& text)
{
    db::exec(0, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)"),
             {sample, discipline, text});
}

// Keeps the order of the rows, so comparing with a list checks the sorting as well as the content.
QStringList samples(const QList<BadRow>& rows)
{
    QStringList out;
    for (const BadRow& r : rows)
        out << r.sampleId;
    return out;
}

class TestBadResults : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again before each data row, which is why
    // sample 101 can be used afresh throughout.
    void init() { reset(); }

    void aSampleWithoutDemographicsIsLeftOut()
    {
        // Samples 101, 102 and 103 run on 2, 3 and 4 February, each at 09:00; 102 is the one that
        // gets no patient below.
        for (qint64 id : {101, 102, 103})
            badHaem(id, QDateTime(From, QTime(9, 0)).addDays(int(id - 100)));
        addPatient(101, QStringLiteral("ANNE"), QStringLiteral("Ward A"), QStringLiteral("DR A"), QStringLiteral("DR G"));
        addPatient(103, QStringLiteral("  CARL "));
        // The opposite case to 102: sample 104 has a patient but its flag is 0, so it must stay
        // out for that reason alone.
        badHaem(104, QDateTime(From, QTime(9, 0)), 0);
        addPatient(104, QStringLiteral("NOT BAD"));
        const QList<BadRow> rows = readBadResults(BadDept::Haematology, From, To, QString());
        QCOMPARE(samples(rows), (QStringList{"101", "103"}));
        // The third cell reads BAD although the table holds just the number 1, and the fourth is
        // empty because the test stores no observation for 101.
        QCOMPARE(rows[0].cells(), (QStringList{"101", "ANNE", "BAD", "", "Ward A", "DR A", "DR G"}));
        // The name was stored with blanks on both sides and comes back trimmed.
        QCOMPARE(rows[1].name, QStringLiteral("CARL"));
    }

    void thePeriodCoversBothWholeDays_data()
    {
        QTest::addColumn<QDateTime>("run");
        QTest::addColumn<bool>("listed");
        QTest::newRow("the first midnight") << QDateTime(From, QTime(0, 0)) << true;
        // This run is later than To taken as a midnight, so an upper bound of "up to To" would
        // lose it. The bound has to be "before the midnight after", which the next row checks from
        // the other side.
        QTest::newRow("the last day at 23:59:30") << QDateTime(To, QTime(23, 59, 30)) << true;
        QTest::newRow("the midnight after") << QDateTime(To.addDays(1), QTime(0, 0)) << false;
        QTest::newRow("the evening before") << QDateTime(From.addDays(-1), QTime(23, 59, 59)) << false;
    }
    // The same run goes into both departments' tables, and the two lists must agree on whether it
    // falls in the period.
    void thePeriodCoversBothWholeDays()
    {
        QFETCH(QDateTime, run);
        QFETCH(bool, listed);
        addPatient(101, QStringLiteral("ANNE"));
        badHaem(101, run);
        addAbnResult(AbnDept::Biochemistry, 101, QStringLiteral("BAD"), QStringLiteral("x"), run);
        QCOMPARE(readBadResults(BadDept::Haematology, From, To, QString()).size(), listed ? 1 : 0);
        QCOMPARE(readBadResults(BadDept::Biochemistry, From, To, QStringLiteral("BAD")).size(), listed ? 1 : 0);
    }

    void eachDepartmentReadsItsOwnMark_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("badCode");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("firstComment");
        QTest::newRow("haematology by its flag") << int(BadDept::Haematology) << QString() << QStringList{"101"}
                                                 << "Clotted";
        QTest::newRow("biochemistry by its code") << int(BadDept::Biochemistry) << "BAD" << QStringList{"102"}
                                                  << "Haemolysed";
        QTest::newRow("the code is compared without regard to case") << int(BadDept::Biochemistry) << "bad"
                                                                     << QStringList{"102"} << "Haemolysed";
        QTest::newRow("coagulation by its code, on the run date") << int(BadDept::Coagulation) << "CBAD"
                                                                  << QStringList{"103"} << "";
        QTest::newRow("referred tests by the analyte, no comment") << int(BadDept::External) << "EBAD"
                                                                   << QStringList{"104"} << "";
        // Sample 105 has the one biochemistry result stored without a code. An empty code must
        // find that row and not act as "any code", which would bring in 102 too.
        QTest::newRow("an empty code lists the rows without one") << int(BadDept::Biochemistry) << ""
                                                                  << QStringList{"105"} << "";
        QTest::newRow("endocrinology keeps no list") << int(BadDept::Endocrinology) << "BAD" << QStringList{} << "";
        // Sample 102 does have an immunology result coded BAD, so the empty list comes from the
        // department and not from a lack of data.
        QTest::newRow("immunology keeps no list") << int(BadDept::Immunology) << "BAD" << QStringList{} << "";
    }
    // All the samples are stored for every data row, so each department has to pick its own sample
    // from among the others' results.
    void eachDepartmentReadsItsOwnMark()
    {
        QFETCH(int, dept);
        QFETCH(QString, badCode);
        QFETCH(QStringList, listed);
        QFETCH(QString, firstComment);
        const QDateTime run(From.addDays(3), QTime(10, 0));
        for (qint64 id = 101; id <= 105; ++id)
            addPatient(id, QStringLiteral("PATIENT %1").arg(id));
        badHaem(101, run);
        // The stored comment starts with a line break, which must be gone when it is listed.
        comment(101, QStringLiteral("Haematology"), QStringLiteral("\r\nClotted"));
        comment(101, QStringLiteral("Biochemistry"), QStringLiteral("Not this one"));
        addAbnResult(AbnDept::Biochemistry, 102, QStringLiteral("BAD"), QStringLiteral("x"), run);
        // A second result under another code: 102 must still be listed once, through its BAD
        // result.
        addAbnResult(AbnDept::Biochemistry, 102, QStringLiteral("NA"), QStringLiteral("140"), run);
        // The discipline is in capitals here and in mixed case for sample 101; both must be
        // matched.
        comment(102, QStringLiteral("BIOCHEMISTRY"), QStringLiteral("Haemolysed"));
        comment(102, QStringLiteral("Haematology"), QStringLiteral("Not this one"));
        addAbnResult(AbnDept::Immunology, 102, QStringLiteral("BAD"), QStringLiteral("x"), run);
        addAbnResult(AbnDept::Biochemistry, 105, QString(), QStringLiteral("x"), run);
        // Coagulation goes by the run date, which an old row may hold alone.
        db::exec(0, QStringLiteral("INSERT INTO CoagResults (SampleID, Code, Result, RunDate) VALUES (103, 'CBAD', 'x', ?)"),
                 {QDateTime(run.date(), QTime(0, 0))});
        db::exec(0, QStringLiteral("INSERT INTO ExtResults (SampleID, Analyte, SentDate) VALUES (104, 'EBAD', ?)"), {run});
        comment(104, QStringLiteral("Biochemistry"), QStringLiteral("Not shown for referred tests"));
        const QList<BadRow> rows = readBadResults(BadDept(dept), From, To, badCode);
        QCOMPARE(samples(rows), listed);
        // An empty list has no rows[0] to read, so the departments without a list stop at the
        // comparison above.
        if (!rows.isEmpty())
            QCOMPARE(rows[0].comment, firstComment);
    }

    void theOptionsNameTheCodes()
    {
        qv::SaveOptionSetting(QStringLiteral("BIOBAD"), QStringLiteral("BAD"));
        qv::SaveOptionSetting(QStringLiteral("COAGBAD"), QStringLiteral("CBAD"));
        // Here EBAD is the name of the option and "Bad sample" its value; in the test above, EBAD
        // is itself the analyte looked for.
        qv::SaveOptionSetting(QStringLiteral("EBAD"), QStringLiteral("Bad sample"));
        qv::LoadOptions();
        QCOMPARE(badCodeOption(BadDept::Biochemistry), QStringLiteral("BAD"));
        QCOMPARE(badCodeOption(BadDept::Coagulation), QStringLiteral("CBAD"));
        QCOMPARE(badCodeOption(BadDept::External), QStringLiteral("Bad sample"));
        // Haematology goes by its flag and so has no code. QString() also compares equal to an
        // empty string.
        QCOMPARE(badCodeOption(BadDept::Haematology), QString());
    }

    // Thirty samples, each with a patient and a comment: looking these up row by row would send at
    // least one more statement per sample, while a joined read stays at 1.
    void theListIsReadInOneStatement()
    {
        for (qint64 id = 101; id <= 130; ++id) {
            addPatient(id, QStringLiteral("PATIENT %1").arg(id));
            badHaem(id, QDateTime(From, QTime(9, 0)));
            comment(id, QStringLiteral("Haematology"), QStringLiteral("Clotted"));
        }
        db::countStatements(true);
        // Taking the difference from this starting count keeps earlier statements out of the
        // result.
        const qint64 before = db::statementCount().statements;
        const qsizetype listed = readBadResults(BadDept::Haematology, From, To, QString()).size();
        const qint64 sent = db::statementCount().statements - before;
        // Counting is switched off before the comparisons because a failing QCOMPARE returns at
        // once and would leave it on for later tests.
        db::countStatements(false);
        QCOMPARE(listed, qsizetype(30));
        QCOMPARE(sent, qint64(1));
    }
};

QV_TEST(TestBadResults)

} // namespace tst_badresults
#include "tst_badresults.moc"
