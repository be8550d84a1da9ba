// Automatic comment rules: when a criterion fires, the active period, and
// what a load writes (generic comments once, result comments until the
// result is valid or printed).
#include "db/Sql.h"
#include "definitions/AutoComments.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

namespace {

// A fixed day ties the rule periods and run times to each other, whatever the date on which the
// tests run.
const QDate Day(2026, 3, 10);

namespace tst_autocomments {
// Links a result to its rules: results carry the code, while rules name the short name. With code
// "NA" and short name "Na", a rule for "Na" is judged on results stored under "NA".
void definition(const QString& code, const QString& shortName)
{
    db::insert(qvtest::conn(), "BioTestDefinitions",
               {{"Code", code}, {"ShortName", shortName}, {"LongName", QString(shortName + " long")}, {"SampleType", "S"},
                {"InUse", 1}, {"PrintPriority", 1}, {"AgeFromDays", 0}, {"AgeToDays", 43830}});
}

// The rule runs from five days before Day to Day itself, with the end stored as midnight at the
// start of that day. Type 0 puts the comment in the sample's observations, type 1 on the result's
// own row.
void rule(const QString& parameter, const QString& criteria, const QString& v0, const QString& v1,
          const QString& comment, int type = 0, const QString& discipline = "Biochemistry")
{
    AutoCommentRule a;
    a.discipline = discipline;
    a.parameter = parameter;
    a.criteria = criteria;
    a.value0 = v0;
    a.value1 = v1;
    a.comment = comment;
    a.dateStart = QDateTime(Day.addDays(-5), QTime(0, 0));
    a.dateEnd = QDateTime(Day, QTime(0, 0));
    a.commentType = type;
    AddAutoCommentRule(a);
}
} // namespace tst_autocomments

// By default the result is neither valid nor printed, so it can still receive result comments. Its
// run time, 14:00 on Day, is later than the stored end of the rules and counts as active because
// the end day is included whole.
void result(qint64 sample, const QString& code, const QString& value, int valid = 0, int printed = 0,
            const QDateTime& run = QDateTime(Day, QTime(14, 0)))
{
    db::insert(qvtest::conn(), "BioResults",
               {{"SampleID", sample}, {"Code", code}, {"Result", value}, {"RunTime", run}, {"Valid", valid},
                {"Printed", printed}});
}

// Reads the biochemistry observation alone. The tests expect an empty string when none has been
// written for the sample.
QString comment(qint64 sample)
{
    return db::scalar(qvtest::conn(), "SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = 'Biochemistry'",
                      {sample})
        .toString();
}

} // namespace

class TestAutoComments : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void criteria_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("v0");
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("fires");
        QTest::newRow("between, inside") << "Between" << "5" << "10" << "7" << true;
        // Both bounds are excluded here and in "Not between" as well, so a result of exactly 5
        // fires neither criterion for 5 to 10.
        QTest::newRow("between excludes the low bound") << "Between" << "5" << "10" << "5" << false;
        QTest::newRow("between excludes the high bound") << "Between" << "5" << "10" << "10" << false;
        QTest::newRow("not between, below") << "Not between" << "5" << "10" << "4" << true;
        QTest::newRow("not between, above") << "Not between" << "5" << "10" << "11" << true;
        QTest::newRow("not between, on a bound") << "Not between" << "5" << "10" << "5" << false;
        // "Present" asks for a number, not for a non-empty result: 0 fires and "Positive" does
        // not.
        QTest::newRow("present for 0") << "Present" << "" << "" << "0" << true;
        QTest::newRow("present not for text") << "Present" << "" << "" << "Positive" << false;
        QTest::newRow("contains, case ignored") << "Contains Text" << "pos" << "" << "Positive" << true;
        // The digit 1 does occur in "12", but the text criteria look only at results that are not
        // numbers.
        QTest::newRow("contains never for a number") << "Contains Text" << "1" << "" << "12" << false;
        QTest::newRow("starts with one letter") << "Starts with" << "P" << "" << "Positive" << true;
        QTest::newRow("starts with the whole value") << "Starts with" << "Po" << "" << "Positive" << true;
        // The whole value is compared, not its first letter: "Pa" and "Positive" share the P and
        // still do not match.
        QTest::newRow("starts with another value") << "Starts with" << "Pa" << "" << "Positive" << false;
        // A point or a minus on its own has no digits and is treated as text, so "Present" stays
        // silent here while "Starts with" fires for the minus below.
        QTest::newRow("a point is text") << "Present" << "" << "" << "." << false;
        QTest::newRow("a minus is text") << "Starts with" << "-" << "" << "-" << true;
        // A limit that is empty or not a number is taken as 0, so the rule goes on firing: 0.5 is
        // greater than 0, and in the next row -1 is less than 0.
        QTest::newRow("an empty value is 0") << "Greater than" << "" << "" << "0.5" << true;
        QTest::newRow("a text value is 0") << "Less than" << "abc" << "" << "-1" << true;
        QTest::newRow("greater than") << "Greater than" << "6.5" << "" << "7.0" << true;
        // The comparison is numeric, so "7" equals "7.0" although the strings differ.
        QTest::newRow("equal to") << "Equal to" << "7" << "" << "7.0" << true;
    }
    void criteria()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, v0);
        QFETCH(QString, v1);
        QFETCH(QString, result);
        QTEST(RuleFires(criteria, v0, v1, result), "fires");
    }

    void activeThroughTheEndDay_data()
    {
        QTest::addColumn<QDateTime>("run");
        QTest::addColumn<bool>("active");
        QTest::newRow("start day at midnight") << QDateTime(Day.addDays(-5), QTime(0, 0)) << true;
        QTest::newRow("the day before the start") << QDateTime(Day.addDays(-6), QTime(23, 59, 59)) << false;
        QTest::newRow("end day at 14:00") << QDateTime(Day, QTime(14, 0)) << true;
        // The last minute of the day is tested with seconds, which would catch an end cut off at
        // 23:59:00.
        QTest::newRow("end day at 23:59:30") << QDateTime(Day, QTime(23, 59, 30)) << true;
        // Midnight after the end day is the first moment at which the rule is no longer active.
        QTest::newRow("the day after the end") << QDateTime(Day.addDays(1), QTime(0, 0)) << false;
    }
    void activeThroughTheEndDay()
    {
        QFETCH(QDateTime, run);
        AutoCommentRule a;
        a.dateStart = QDateTime(Day.addDays(-5), QTime(0, 0));
        a.dateEnd = QDateTime(Day, QTime(0, 0));
        QTEST(RuleActiveAt(a, run), "active");
    }

    void genericCommentsAreAddedOnce()
    {
        tst_autocomments::definition("K", "K");
        tst_autocomments::definition("NA", "Na");
        tst_autocomments::rule("K", "Greater than", "6.5", "", "Potassium raised");
        tst_autocomments::rule("Na", "Present", "", "", "Sodium checked");
        result(100, "K", "7.0");
        // The comma does not turn the result into text, otherwise "Present" would not fire for it.
        result(100, "NA", "1,000"); // read as a number, judged alone
        db::insert(qvtest::conn(), "Observations",
                   {{"SampleID", 100}, {"Discipline", "Biochemistry"}, {"Comment", "Haemolysed"}});
        // The return value holds just the comments added by this call, joined by line breaks and
        // without one at the end.
        QCOMPARE(CheckAutoComments("100", "Biochemistry"), QString("Potassium raised\nSodium checked"));
        // New comments go after the existing text, separated by a space, and the stored text ends
        // with a line break. What a user had already entered is kept.
        QCOMPARE(comment(100), QString("Haemolysed Potassium raised\nSodium checked\n"));
        // Both texts are already in the observation, so the second load returns nothing and leaves
        // the stored comment as it was.
        QCOMPARE(CheckAutoComments("100", "Biochemistry"), QString());
        QCOMPARE(comment(100), QString("Haemolysed Potassium raised\nSodium checked\n"));
    }

    // A result that cannot be read as a number leaves the other rules firing.
    void oddResultLeavesOtherRulesFiring()
    {
        tst_autocomments::definition("K", "K");
        tst_autocomments::definition("X", "X");
        tst_autocomments::rule("X", "Greater than", "1", "", "X high");
        tst_autocomments::rule("K", "Greater than", "6.5", "", "Potassium raised");
        // The currency sign keeps this from being read as 12, which would be above the limit of 1
        // and fire the rule. The result is passed over without stopping the check of the sample.
        result(101, "X", "$12");
        result(101, "K", "7.0");
        QCOMPARE(CheckAutoComments("101", "Biochemistry"), QString("Potassium raised"));
    }

    void resultCommentsUntilValidOrPrinted()
    {
        tst_autocomments::definition("K", "K");
        // The comment is 120 characters long and is stored on the result cut to its first 100.
        tst_autocomments::rule("K", "Greater than", "6.5", "", QString(120, QChar('k')), 1);
        result(102, "K", "7.0");
        // Result comments are not part of the return value, which reports generic comments; an
        // empty string here does not mean that nothing was written.
        QCOMPARE(CheckAutoComments("102", "Biochemistry"), QString());
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Comment FROM BioResults WHERE SampleID = 102").toString(),
                 QString(100, QChar('k')));
        QVERIFY(db::scalar(qvtest::conn(), "SELECT COUNT(*) FROM Observations").toInt() == 0);
        // While the result is open, a load replaces whatever its comment holds, even text typed by
        // hand.
        db::exec(qvtest::conn(), "UPDATE BioResults SET Comment = 'typed' WHERE SampleID = 102");
        CheckAutoComments("102", "Biochemistry");
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Comment FROM BioResults WHERE SampleID = 102").toString(),
                 QString(100, QChar('k')));
        // Valid is set and Printed stays 0, so validity alone is enough to protect the comment.
        db::exec(qvtest::conn(), "UPDATE BioResults SET Comment = 'kept', Valid = 1 WHERE SampleID = 102");
        CheckAutoComments("102", "Biochemistry");
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Comment FROM BioResults WHERE SampleID = 102").toString(), QString("kept"));
    }

    void outsideThePeriodOrAnotherDisciplineNothing()
    {
        tst_autocomments::definition("K", "K");
        tst_autocomments::rule("K", "Present", "", "", "Potassium");
        tst_autocomments::rule("K", "Present", "", "", "Immunology rule", 0, "Immunology");
        // The rules end on Day, so a run at midnight of the following day is just outside their
        // period, and "Present" would otherwise fire for 4.
        result(103, "K", "4", 0, 0, QDateTime(Day.addDays(1), QTime(0, 0)));
        QCOMPARE(CheckAutoComments("103", "Biochemistry"), QString());
        QVERIFY(comment(103).isEmpty());
    }

    // Coagulation rules read the coagulation tables.
    void coagulationRulesReadItsTables()
    {
        db::insert(qvtest::conn(), "CoagTestDefinitions",
                   {{"Code", "PT"}, {"TestName", "PT"}, {"ShortName", "PT"}, {"InUse", 1}});
        db::insert(qvtest::conn(), "CoagResults",
                   {{"SampleID", 104}, {"Code", "PT"}, {"Result", "40"}, {"RunTime", QDateTime(Day, QTime(9, 0))}});
        // Type 1 sends the comment to the row in CoagResults, which is why the call returns an
        // empty string although 40 is above 30.
        tst_autocomments::rule("PT", "Greater than", "30", "", "Prolonged PT", 1, "Coagulation");
        QCOMPARE(CheckAutoComments("104", "Coagulation"), QString());
        QCOMPARE(db::scalar(qvtest::conn(), "SELECT Comment FROM CoagResults WHERE SampleID = 104").toString(),
                 QString("Prolonged PT"));
    }

    void rulesListNewFirstAndDeleteOnlyTheMarkedOne()
    {
        // The two rules differ only in their limit, 6 or 7. Deleting by parameter, criterion or
        // comment text would remove both.
        tst_autocomments::rule("K", "Greater than", "6", "", "High");
        tst_autocomments::rule("K", "Greater than", "7", "", "High");
        QList<AutoCommentRule> shown = LoadAutoCommentRules("Biochemistry", "K");
        QCOMPARE(shown.size(), 2);
        // Saving the order gives these two rules their places, so the one added next is the only
        // one without a saved place and is listed ahead of them.
        SaveListOrder("Biochemistry", "K", shown);
        tst_autocomments::rule("K", "Less than", "3", "", "Low");
        shown = LoadAutoCommentRules("Biochemistry", "K");
        QCOMPARE(shown.first().comment, QString("Low"));
        // The list is now "Low", then the limits 6 and 7, so this deletes the rule with 7. The
        // check on value0 below confirms that the rule with 6 is the one left.
        DeleteAutoCommentRule(shown[2]);
        shown = LoadAutoCommentRules("Biochemistry", "K");
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].value0, QString("6"));
    }
};

QV_TEST(TestAutoComments)
#include "tst_autocomments.moc"
