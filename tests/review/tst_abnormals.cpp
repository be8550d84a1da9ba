// The abnormal-result lists: how a result is marked against a range, how it is
// shown by the test's decimals, which definition row a test is read from, and
// which results of a period are listed.
#include "AbnormalsFixture.h"
#include "db/StatementCount.h"
#include "db/Transaction.h"
#include "frame/core/DefIndex.h"
#include "frame/core/Globals.h"
#include "results/BIEResults.h"
#include "review/Abnormals.h"
#include "support/RefuseWrites.h"
#include <QTest>
#include <limits>

using namespace reviewtest;
using namespace qv::review;

// Lets a RangeMark travel through a test data column and QFETCH. The macro has to stand outside
// any namespace, so it comes before the one below.
Q_DECLARE_METATYPE(qv::review::RangeMark)

namespace tst_abnormals {

// A slot ending in _data fills a table, and the slot of the same name then runs once for each row.
// The other slots write their own records through the fixture's helpers.
class TestAbnormals : public QObject {
    Q_OBJECT
private slots:
    // This also runs before each data row, so no row sees records written by an earlier one.
    void init() { reset(); }

    void aResultIsMarkedAgainstTheRange_data()
    {
        // The column names and types must match the QFETCH calls in the test itself, or the fetch
        // fails at run time.
        QTest::addColumn<QString>("result");
        QTest::addColumn<RangeMark>("mark");
        // Low 2, high 100 throughout.
        QTest::newRow("above the measuring range is over") << ">500" << RangeMark::Over;
        // The limits belong to the range: only a value beyond one is marked, so 100.5 is over
        // while 100 and 2 are within.
        QTest::newRow("above the high limit is over") << "100.5" << RangeMark::Over;
        QTest::newRow("the high limit itself is within") << "100" << RangeMark::Within;
        QTest::newRow("the low limit itself is within") << "2" << RangeMark::Within;
        QTest::newRow("below the low limit is under") << "1.5" << RangeMark::Under;
        // The number after the sign is not used as the value: 5 would lie within 2 to 100, but
        // "<5" counts as 0 and so falls under 2.
        QTest::newRow("below the measuring range reads as 0") << "<5" << RangeMark::Under;
        // Only the leading number is read, so the flag does not stop 150 from being compared with
        // 100.
        QTest::newRow("a number with a flag after it") << "150 H" << RangeMark::Over;
        QTest::newRow("blanks around a number") << "  50 " << RangeMark::Within;
        QTest::newRow("a leading point") << ".5" << RangeMark::Under;
        // No value has to stay apart from 0, because a word read as 0 would be listed as under the
        // low limit of 2.
        QTest::newRow("a word carries no value") << "Haemolysed" << RangeMark::NoValue;
        QTest::newRow("an empty result carries no value") << "" << RangeMark::NoValue;
        // The number has to come first; the 12 further on in the text is not picked up.
        QTest::newRow("a comment starting with a word") << "See comment 12" << RangeMark::NoValue;
        // A sign alone is not enough to mark a result: without a number after it, "<" must not
        // become 0 and ">" must not become over.
        QTest::newRow("less-than with no number carries no value") << "<" << RangeMark::NoValue;
        QTest::newRow("less-than a word carries no value") << "< see comment" << RangeMark::NoValue;
        QTest::newRow("greater-than with no number carries no value") << ">" << RangeMark::NoValue;
        // The counterpart of the rows without a value: a 0 that was really measured is compared
        // like any other number.
        QTest::newRow("a real 0 is under") << "0" << RangeMark::Under;
    }
    void aResultIsMarkedAgainstTheRange()
    {
        QFETCH(QString, result);
        QFETCH(RangeMark, mark);
        QCOMPARE(markOutsideRange(result, 2, 100), mark);
    }

    // 0.1 rounded to single precision is slightly more than 0.1 in double precision. If only the
    // limit were rounded, an equal result would fall just below it and be marked as under.
    void limitsAreComparedInSinglePrecision()
    {
        // 0.1 typed as a limit and 0.1 stored as a result are the same number.
        QCOMPARE(markOutsideRange(QStringLiteral("0.1"), *limitValue(QStringLiteral("0.1")), 1), RangeMark::Within);
        // A limit is read like a result, by its leading number, so a unit typed after it does no
        // harm.
        QCOMPARE(limitValue(QStringLiteral("3.5 mmol")), 3.5);
        // A limit that is no number is no limit, never 0: nothing is under it.
        QVERIFY(!limitValue(QStringLiteral("abc")));
        QVERIFY(!limitValue(QString()));
        // A typed 0 is a real limit, which is why the missing ones above come back as no value and
        // not as 0.
        QCOMPARE(limitValue(QStringLiteral("0")), 0.0);
        // An absent limit is passed on as infinity: with minus infinity as the low limit, -3 is
        // within, where a low limit of 0 would mark it as under.
        const double none = std::numeric_limits<double>::infinity();
        QCOMPARE(markOutsideRange(QStringLiteral("-3"), -none, 10), RangeMark::Within);
        // This text is not minus ten: the absent low limit prints as nothing, followed by the dash
        // and the high limit 10.
        QCOMPARE(appliedRangeText(AppliedRange{-none, 10, false}), QStringLiteral("-10"));
    }

    void aResultIsShownByTheTestsDecimals_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("dp");
        QTest::addColumn<QString>("shown");
        // Rounding happens on the shown text only, from a result given as text: 4.6 becomes 5, and
        // 12.345 with two decimals becomes 12.35.
        QTest::newRow("no decimals round 4.6 up") << "4.6" << 0 << "5";
        // With no decimals a 0 leaves no digit to show, so the cell is empty though the result has
        // a value.
        QTest::newRow("no decimals show 0 as nothing") << "0" << 0 << "";
        QTest::newRow("one decimal shows no leading zero") << "0.5" << 1 << ".5";
        QTest::newRow("two decimals") << "12.345" << 2 << "12.35";
        // Decimals are padded as well as cut: 1.5 with three decimals shows as 1.500.
        QTest::newRow("three decimals") << "1.5" << 3 << "1.500";
        // Only 0 to 3 decimals have a format. A number outside that range empties the cell; it
        // does not fall back to the raw result.
        QTest::newRow("four decimals leave the cell empty") << "1.2345" << 4 << "";
        QTest::newRow("negative decimals leave the cell empty") << "1" << -1 << "";
        // A result that does not start with a number skips the formatting, so words and signs such
        // as ">500" reach the list unchanged.
        QTest::newRow("a text stays as it is") << "Haemolysed" << 2 << "Haemolysed";
        QTest::newRow("above the measuring range stays as it is") << ">500" << 0 << ">500";
    }
    void aResultIsShownByTheTestsDecimals()
    {
        QFETCH(QString, result);
        QFETCH(int, dp);
        QFETCH(QString, shown);
        QCOMPARE(resultByDecimals(result, dp), shown);
    }

    // A test without stored decimals behaves like one with decimals out of range, not like one
    // with 0, which would show the 4.
    void noStoredDecimalsLeaveTheCellEmpty() { QCOMPARE(resultByDecimals(QStringLiteral("4"), std::nullopt), QString()); }

    // The wider pair is the greater high and the smaller low. The rows set 10 against 8 because a
    // comparison as text would put "10" before "8" and pick the wrong high.
    void bothSexesTakeTheWiderLimits_data()
    {
        QTest::addColumn<QString>("maleHigh");
        QTest::addColumn<QString>("femaleHigh");
        QTest::addColumn<QString>("maleLow");
        QTest::addColumn<QString>("femaleLow");
        QTest::addColumn<QString>("bothHigh");
        QTest::addColumn<QString>("bothLow");
        QTest::newRow("male wider") << "10" << "8" << "1" << "2" << "10" << "1";
        QTest::newRow("female wider") << "8" << "10" << "2" << "1" << "10" << "1";
        // The limits are compared as numbers but shown as stored text. 5.0 and 5 are equal, so the
        // text shown tells which side was taken: "5", the female one.
        QTest::newRow("equal numbers take the female text") << "5.0" << "5" << "1.0" << "1" << "5" << "1";
        // For the high limits 3 beats the empty 0, so "3" shows. For the lows the empty 0 is less
        // than 1, so the empty male text is the one shown.
        QTest::newRow("empty reads as 0") << "" << "3" << "" << "1" << "3" << "";
    }
    void bothSexesTakeTheWiderLimits()
    {
        QFETCH(QString, maleHigh);
        QFETCH(QString, femaleHigh);
        QFETCH(QString, maleLow);
        QFETCH(QString, femaleLow);
        QFETCH(QString, bothHigh);
        QFETCH(QString, bothLow);
        // The flag limits get the same texts as the normal ones, so a single pair of expected
        // values checks both halves of the labels.
        StoredRanges r;
        r.maleHigh = maleHigh;
        r.femaleHigh = femaleHigh;
        r.maleLow = maleLow;
        r.femaleLow = femaleLow;
        r.flagMaleHigh = maleHigh;
        r.flagFemaleHigh = femaleHigh;
        r.flagMaleLow = maleLow;
        r.flagFemaleLow = femaleLow;
        const QStringList l = rangeLabels(r);
        // The labels run in pairs of high then low: male, female, both sexes, first for the normal
        // limits (0 to 5) and then for the flag limits (6 to 11). Callers use these fixed
        // positions, so the order must not change.
        QCOMPARE(l.size(), 12);
        QCOMPARE(l[4], bothHigh);
        QCOMPARE(l[5], bothLow);
        QCOMPARE(l[10], bothHigh);
        QCOMPARE(l[11], bothLow);
        QCOMPARE(l[0], maleHigh);
        QCOMPARE(l[3], femaleLow);
    }

    void theRangeButtonsStandForTheirLabels()
    {
        // Female normal: low l(3), high l(2); both flag: low l(11), high l(10).
        QCOMPARE(lowLabelOf(1), 3);
        QCOMPARE(highLabelOf(1), 2);
        QCOMPARE(lowLabelOf(5), 11);
        QCOMPARE(highLabelOf(5), 10);
    }

    // The labels stand for a patient whose age is not known, taken as an
    // adult's: never the newborn band because it comes first.
    void theFirstDefinitionRowIsTakenInUseThenTheBandOfAnUnknownAge()
    {
        // The row out of use is written first and starts at age 0, so neither its place in the
        // table nor its age may get it chosen.
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("RETIRED"), QStringLiteral("Sodium"), 0, 0, 1, 1, 1, false);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("ADULT"), QStringLiteral("Sodium"), 1, 6575, 2, 2, 2);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("CHILD"), QStringLiteral("Sodium"), 2, 0, 3, 3, 3);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("INFANT"), QStringLiteral("Sodium"), 3, 29, 4, 4, 4);
        // With these ends the rows in use no longer overlap: CHILD covers days 0 to 28, INFANT 29
        // to 6574 and ADULT 6575 onwards.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET AgeToDays = 28 WHERE Code = 'CHILD'"));
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET AgeToDays = 6574 WHERE Code = 'INFANT'"));
        // The name is asked for in capitals but stored as "Sodium", so the lookup must ignore
        // case.
        auto t = readAbnormalTest(AbnDept::Biochemistry, QStringLiteral("SODIUM"));
        QVERIFY(t);
        QCOMPARE(t->code, QStringLiteral("ADULT"));
        QCOMPARE(t->dp, std::optional<int>(1));
        // No band holds an adult: the youngest.
        db::exec(0, QStringLiteral("DELETE FROM BioTestDefinitions WHERE Code = 'ADULT'"));
        // CHILD starts at day 0 and INFANT at day 29, so CHILD is the youngest. RETIRED starts at
        // 0 too but stays out, even now that no adult row is left.
        t = readAbnormalTest(AbnDept::Biochemistry, QStringLiteral("SODIUM"));
        QVERIFY(t);
        QCOMPARE(t->code, QStringLiteral("CHILD"));
        QVERIFY(!readAbnormalTest(AbnDept::Biochemistry, QStringLiteral("Potassium")));
    }

    void storedLimitsShowAsTheirNumbers()
    {
        // The update below overwrites most of the limits, so the labels checked come from numbers
        // stored in different forms and from one NULL.
        addAbnTest(AbnDept::Immunology, QStringLiteral("IGG"), QStringLiteral("IgG"), 1, 0, 7, 16, 0);
        db::exec(0, QStringLiteral("UPDATE ImmTestDefinitions SET MaleHigh = 5.0, FemaleHigh = 5, FemaleLow = 0.5, "
                                   "FlagMaleLow = NULL"));
        const auto t = readAbnormalTest(AbnDept::Immunology, QStringLiteral("IgG"));
        QVERIFY(t);
        // A stored 5.0 drops its empty decimal, and the label for both sexes follows suit.
        QCOMPARE(t->labels[0], QStringLiteral("5"));
        QCOMPARE(t->labels[4], QStringLiteral("5"));
        // A limit keeps its leading zero, unlike a result shown by decimals, where 0.5 becomes
        // ".5".
        QCOMPARE(t->labels[3], QStringLiteral("0.5"));
        // Label 7 is the male low flag limit. A NULL there shows as empty, since "0" would read as
        // a real limit.
        QCOMPARE(t->labels[7], QString());
    }

    void onlyTestsInUseAreOffered()
    {
        // One test may have several rows, here two age bands, and one name ends in a blank. Both
        // must come out as a single "Sodium".
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Sodium "), 0, 0, 1, 1, 1);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Sodium"), 0, 6575, 1, 1, 1);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("K"), QStringLiteral("Potassium"), 0, 0, 1, 1, 1);
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("OLD"), QStringLiteral("Old test"), 0, 0, 1, 1, 1, false);
        // Potassium was written after Sodium, so the expected order shows that the names are
        // sorted. The test out of use is missing.
        QCOMPARE(abnormalTestNames(AbnDept::Biochemistry), (QStringList{"Potassium", "Sodium"}));
        QVERIFY(abnormalTestNames(AbnDept::Immunology).isEmpty());
    }

    void theWholePeriodIsListedInRunOrder()
    {
        // Both days belong to the period in full, from 00:00 on the first up to, but not
        // including, 00:00 on the day after the last.
        const QDate from(2024, 3, 1);
        const QDate to(2024, 3, 31);
        // The latest run is written first, so the list has to sort by run time to put sample 11
        // before sample 10. Its time late on the last day would be lost if the period ended at
        // that day's midnight.
        addAbnResult(AbnDept::Biochemistry, 10, QStringLiteral("NA"), QStringLiteral("140"),
                     QDateTime(to, QTime(23, 59, 30)));
        addAbnResult(AbnDept::Biochemistry, 11, QStringLiteral("NA"), QStringLiteral("4.6"),
                     QDateTime(from, QTime(0, 0)));
        // Midnight after the last day is the first moment outside the period; the next sample, one
        // second before the first day, is the last moment outside it at the other end.
        addAbnResult(AbnDept::Biochemistry, 12, QStringLiteral("NA"), QStringLiteral("150"),
                     QDateTime(to.addDays(1), QTime(0, 0)));
        addAbnResult(AbnDept::Biochemistry, 13, QStringLiteral("NA"), QStringLiteral("150"),
                     QDateTime(from.addDays(-1), QTime(23, 59, 59)));
        // This run and the next lie inside the period but differ in code or department, so only
        // those two filters keep them out.
        addAbnResult(AbnDept::Biochemistry, 14, QStringLiteral("K"), QStringLiteral("4"), QDateTime(from, QTime(9, 0)));
        addAbnResult(AbnDept::Immunology, 15, QStringLiteral("NA"), QStringLiteral("4"), QDateTime(from, QTime(9, 0)));
        const QList<AbnRow> rows = readAbnormalResults(AbnDept::Biochemistry, QStringLiteral("NA"), 0, from, to);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].sampleId, QStringLiteral("11"));
        QCOMPARE(rows[0].date, QStringLiteral("01/03/2024"));
        // The stored 4.6 is shown with the 0 decimals passed to the read.
        QCOMPARE(rows[0].result, QStringLiteral("5"));
        QCOMPARE(rows[1].sampleId, QStringLiteral("10"));
        QCOMPARE(rows[1].date, QStringLiteral("31/03/2024"));
    }

    // Each listed result carries the range the entry screen flags it against,
    // as the result load gives it: frozen, else the definition of its sample
    // type whose age band holds the patient's age, the limits of the
    // patient's sex, the working site's definition where two sites' hold the
    // band, the first in print order where two of one site do. Results the
    // load shows without limits carry none.
    void eachResultCarriesTheRangeItsLoadShows_data()
    {
        QTest::addColumn<QDate>("dob");     // invalid: none stored
        QTest::addColumn<QString>("sex");   // "-": the sample has no patient details
        QTest::addColumn<QString>("type");  // "-": none stored
        QTest::addColumn<bool>("frozen");   // at 3.0-5.0, flag 2.5-6.0
        QTest::addColumn<QString>("extra"); // further definitions: "sites", "priority"; "no run date"
        QTest::addColumn<QString>("range"); // normal and flag limits; "" none
        // The man's and woman's birth date is fixed, but the newborn's follows today's date. The
        // run is dated yesterday, so the newborn is 9 days old then, inside the band of 0 to 28
        // days.
        const QDate adult(1956, 1, 10), newborn = QDate::currentDate().addDays(-10);
        QTest::newRow("an adult man takes the male limits of the adult band")
            << adult << "M" << "S" << false << "" << "3.5-5.3 3-6.5";
        QTest::newRow("an adult woman the female limits") << adult << "F" << "S" << false << "" << "3.6-5.1 3-6.5";
        // The sex is given in lower case here, so its case must not matter.
        QTest::newRow("a newborn the newborn band") << newborn << "m" << "S" << false << "" << "3.4-6 3-7";
        // Each limit is the wider one of this band: 3.6 is the female low and 5.3 the male high.
        QTest::newRow("any other sex the female low and the male high")
            << adult << "U" << "S" << false << "" << "3.6-5.3 3-6.5";
        QTest::newRow("no sex: no range") << adult << "" << "S" << false << "" << "";
        QTest::newRow("no date of birth: no range") << QDate() << "M" << "S" << false << "" << "";
        QTest::newRow("no patient details: no range") << QDate() << "-" << "S" << false << "" << "";
        QTest::newRow("a frozen range stands") << adult << "M" << "S" << true << "" << "3-5 2.5-6";
        QTest::newRow("a frozen range stands without patient details") << QDate() << "-" << "S" << true << ""
                                                                       << "3-5 2.5-6";
        // A frozen range alone is not enough: the result's sample type still has to match a
        // definition, and here only S has one.
        QTest::newRow("a sample type no definition holds: no range, frozen or not")
            << adult << "M" << "U" << true << "" << "";
        QTest::newRow("no sample type: no range") << adult << "M" << "-" << true << "" << "";
        QTest::newRow("the working site's definition before another site's")
            << adult << "M" << "S" << false << "sites" << "3.7-5 3-6.5";
        QTest::newRow("of two of the site, the first in print order")
            << adult << "M" << "S" << false << "priority" << "3.8-4.9 3-6.5";
        // 28 days old on the day the sample was taken (no run date), 29 today.
        QTest::newRow("without a run date the age is taken at the sample date")
            << QDate::currentDate().addDays(-29) << "M" << "S" << false << "no run date" << "3.4-6 3-7";
    }
    void eachResultCarriesTheRangeItsLoadShows()
    {
        QFETCH(QDate, dob);
        QFETCH(QString, sex);
        QFETCH(QString, type);
        QFETCH(bool, frozen);
        QFETCH(QString, extra);
        QFETCH(QString, range);
        // Writes one potassium definition for an age band. The flag limits are used for both
        // sexes, so only the normal limits can show which sex was taken.
        const auto band = [](int from, int to, double low, double high, double femaleLow, double femaleHigh,
                             double flagLow, double flagHigh, const QVariant& hospital, const QVariant& priority) {
            db::exec(0,
                     QStringLiteral("INSERT INTO BioTestDefinitions (Code, ShortName, LongName, DP, InUse, SampleType, "
                                    "Category, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, FemaleHigh, "
                                    "FlagMaleLow, FlagMaleHigh, FlagFemaleLow, FlagFemaleHigh, Hospital, PrintPriority) "
                                    "VALUES ('K', 'K', 'Potassium', 2, 1, 'S', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {from, to, low, high, femaleLow, femaleHigh, flagLow, flagHigh, flagLow, flagHigh, hospital,
                      priority});
        };
        // Nulls that carry a type, so that a missing text or number is bound as NULL and not as an
        // empty text or 0.
        const QVariant none(QMetaType::fromType<QString>());
        const QVariant noNumber(QMetaType::fromType<int>());
        const bool sites = extra == QLatin1String("sites"), priority = extra == QLatin1String("priority");
        // Only the cases about sites and print order name a site; in the others the definitions
        // belong to none.
        const QVariant site = sites || priority ? QVariant(qv::HospName.at(0)) : none;
        band(0, 28, 3.4, 6.0, 3.4, 6.0, 3.0, 7.0, none, noNumber);
        // Written before the working site's row and with limits far off, so taking the first
        // matching row would show up as 9-10.
        if (sites)
            band(29, 43830, 9.0, 10.0, 9.0, 10.0, 3.0, 6.5, QStringLiteral("Elsewhere"), noNumber);
        // Print order 1 against 2 for the row below. Both match the patient's age, type and site,
        // so 3.8-4.9 can only come from the print order.
        if (priority)
            band(29, 43830, 3.8, 4.9, 3.8, 4.9, 3.0, 6.5, site, 1);
        // The adult band used by every row of the table. With "sites" its male limits become 3.7
        // to 5.0, so the expected range tells this definition from the usual one.
        band(29, 43830, sites ? 3.7 : 3.5, sites ? 5.0 : 5.3, 3.6, 5.1, 3.0, 6.5, site, priority ? QVariant(2) : noNumber);
        // An index of 0 means that no range was frozen with the result. Otherwise the ranges are
        // stored first, and the result refers to them by the index returned.
        qint64 defIndex = 0;
        if (frozen) {
            qv::FrozenRanges r;
            r.NormalLow = 3.0;
            r.NormalHigh = 5.0;
            r.FlagLow = 2.5;
            r.FlagHigh = 6.0;
            defIndex = qv::FindOrAddDefIndex(QStringLiteral("Bio"), r);
        }
        // Yesterday, so that an age taken at the sample's day differs from the age today; the case
        // without a run date depends on that one day.
        const QDate day = QDate::currentDate().addDays(-1);
        db::exec(0,
                 QStringLiteral("INSERT INTO BioResults (SampleID, Code, Result, SampleType, RunDate, RunTime, DefIndex) "
                                "VALUES (101, 'K', '5.2', ?, ?, ?, ?)"),
                 {type == QLatin1String("-") ? none : QVariant(type), day.startOfDay(), QDateTime(day, QTime(8, 0)),
                  defIndex});
        // "-" leaves out the patient's record altogether, while an empty sex still writes one.
        // Both must end without a range, but by different ways.
        if (sex != QLatin1String("-"))
            db::exec(0,
                     QStringLiteral("INSERT INTO Demographics (SampleID, PatName, DoB, Sex, RunDate, SampleDate) "
                                    "VALUES (101, 'PATIENT', ?, ?, ?, ?)"),
                     {dob.isValid() ? QVariant(dob.startOfDay()) : QVariant(QMetaType::fromType<QDateTime>()), sex,
                      extra == QLatin1String("no run date") ? QVariant(QMetaType::fromType<QDateTime>())
                                                            : QVariant(day.startOfDay()),
                      QDateTime(day, QTime(7, 30))});
        const QList<AbnRow> rows = readAbnormalResults(AbnDept::Biochemistry, QStringLiteral("K"), 2, day, day);
        // The result is listed in each case, even without a range; a missing range must not drop
        // the row.
        QCOMPARE(rows.size(), 1);
        // Puts the normal and the flag limits into one text, such as "3.5-5.3 3-6.5", so one
        // comparison covers all four. No range gives an empty text.
        const auto text = [](const std::optional<PatientRange>& r) {
            return r ? appliedRangeText({r->low, r->high, true}) + QLatin1Char(' ') +
                           appliedRangeText({r->flagLow, r->flagHigh, true})
                     : QString();
        };
        QCOMPARE(text(rows[0].own), range);
        // The same as the result load gives the entry screen and the viewer.
        const QHash<qint64, qv::BIEResults> loaded =
            qv::BIEResults::LoadEach(QStringLiteral("Bio"), {{101, QString()}}, QStringLiteral("Results"), 0, 0);
        // The load has no separate sign for "no limits": it gives index 0 with 0 to 9999 for both
        // pairs. Anything else counts as a shown range, and a sample the load leaves out has none.
        std::optional<PatientRange> shown;
        if (loaded.contains(101)) {
            const qv::BIEResultPtr rec = *loaded.value(101).begin();
            if (rec->DefIndex != 0 || rec->Low != 0 || rec->High != 9999 || rec->FlagLow != 0 || rec->FlagHigh != 9999)
                shown = PatientRange{rec->Low, rec->High, rec->FlagLow, rec->FlagHigh};
        }
        // Checks the list against the load itself, not only against the table, so a change to the
        // rules in one of them alone fails here.
        QCOMPARE(text(rows[0].own), text(shown));
    }

    // The ranges come with the list's own read: a month of many samples
    // takes as many statements as a day of one.
    void theListReadsInAFixedNumberOfStatements()
    {
        addAbnTest(AbnDept::Biochemistry, QStringLiteral("NA"), QStringLiteral("Sodium"), 0, 0, 135, 145, 5);
        const QDate from(2024, 3, 1);
        // Returns the number of rows listed and of statements sent. The counter is read before and
        // after, so only the difference counts, and counting is switched off again for the other
        // tests.
        const auto statements = [&](const QDate& to) {
            db::countStatements(true);
            const qint64 before = db::statementCount().statements;
            const QList<AbnRow> rows = readAbnormalResults(AbnDept::Biochemistry, QStringLiteral("NA"), 0, from, to);
            const qint64 sent = db::statementCount().statements - before;
            db::countStatements(false);
            return std::pair<qsizetype, qint64>{rows.size(), sent};
        };
        // The first count is taken with this single sample, before the others are written, as the
        // measure for the large list.
        addAbnResult(AbnDept::Biochemistry, 1, QStringLiteral("NA"), QStringLiteral("140"), QDateTime(from, QTime(9, 0)));
        const auto one = statements(from);
        {
            // The other 1199 results and their patients are written in one transaction, which is
            // committed before the second count starts.
            db::Transaction tx;
            for (int i = 2; i <= 1200; ++i) {
                // i % 28 spreads the runs over 1 to 28 March, all inside the period: sample 28
                // falls on the 1st and sample 27 on the 28th.
                addAbnResult(AbnDept::Biochemistry, i, QStringLiteral("NA"), QStringLiteral("150"),
                             QDateTime(from.addDays(i % 28), QTime(10, 0)));
                addPatient(i, QStringLiteral("PATIENT"));
            }
            tx.commit();
        }
        const auto month = statements(from.addDays(30));
        QCOMPARE(one.first, 1);
        QCOMPARE(month.first, 1200);
        // One statement more per sample would add over a thousand here, so equal counts prove that
        // the patients' details are not fetched row by row.
        QCOMPARE(month.second, one.second);
        QVERIFY(month.second <= 2);
    }

    void theClickedSamplesPatient()
    {
        // The birth date in the message comes from the fixture's patient, as the update sets only
        // the chart number.
        addPatient(101, QStringLiteral("ANNE SMITH"));
        db::exec(0, QStringLiteral("UPDATE Demographics SET Chart = 'C123' WHERE SampleID = 101"));
        const auto p = readAbnormalPatient(101);
        QVERIFY(p);
        // The captions are padded on the left to 13 characters so that the colons line up, which
        // needs a font of fixed width.
        QCOMPARE(abnPatientMessage(*p), QStringLiteral("   Run Number : 101\n      Patient : ANNE SMITH\n"
                                                       "        Chart : C123\nDate of Birth : 01/05/1970"));
        // A sample without patient details gives no value, so a caller has to check before it
        // builds the message.
        QVERIFY(!readAbnormalPatient(102));
    }

    void thePrintedListPlacesItsColumns()
    {
        // The first inner list holds the headings. Rows may have three cells or five, as the range
        // and the remark can be missing.
        const QStringList lines =
            abnListLines(QStringLiteral("Sodium"), QDate(2024, 3, 1), QDate(2024, 3, 31),
                         {{"Date", "Run #", "Result"}, {"01/03/2024", "11", "5"},
                          {"01/03/2024", "12", ">500", "2-100", "Over range"}});
        QCOMPARE(lines.value(0), QString());
        QCOMPARE(lines.value(1), QString(19, QLatin1Char(' ')) + QStringLiteral("Abnormal Report for Sodium"));
        QCOMPARE(lines.value(3), QString(19, QLatin1Char(' ')) + QStringLiteral("From 01/Mar/2024 to 31/Mar/2024"));
        // The last cell is not padded: this row ends with its result, though a longer row fills
        // the same column with blanks.
        QCOMPARE(lines.value(6), QStringLiteral("01/03/2024    11                  5"));
        // The result's column is 15 wide and the range's 18: ">500" takes 4 and 11 blanks follow,
        // "2-100" takes 5 and 13 follow.
        QCOMPARE(lines.value(7), QStringLiteral("01/03/2024    12                  >500") + QString(11, QLatin1Char(' ')) +
                                     QStringLiteral("2-100") + QString(13, QLatin1Char(' ')) +
                                     QStringLiteral("Over range"));
        const QStringList summary = abnSummaryLines(QStringLiteral("Sodium"), QDate(2024, 3, 1), QDate(2024, 3, 31), 3, 1);
        // "High" starts at position 14 and "Low" at 14 + 4 + 21 = 39, and the two counts below
        // must start at the same positions.
        QCOMPARE(summary.value(5), QString(14, QLatin1Char(' ')) + QStringLiteral("High") + QString(21, QLatin1Char(' ')) +
                                       QStringLiteral("Low"));
        QCOMPARE(summary.value(6).indexOf(QLatin1Char('3')), 14);
        QCOMPARE(summary.value(6).indexOf(QLatin1Char('1')), 39);
    }

    void manyImmunologyReportsAreAskedFor_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("question");
        // 20 is the first number that is asked about. The empty text in the row above stands for
        // no question.
        QTest::newRow("19 results: no question") << 19 << QString();
        QTest::newRow("20 results are asked for") << 20 << QStringLiteral("Print 20 results?");
    }
    void manyImmunologyReportsAreAskedFor()
    {
        QFETCH(int, listed);
        QFETCH(QString, question);
        // No question comes back as an absent value, turned into an empty text here so that both
        // rows share one comparison.
        QCOMPARE(immPrintQuestion(listed).value_or(QString()), question);
    }

    void immunologyReportsAreQueuedAllOrNone()
    {
        // Only sample 101 has patient details. Sample 102 must be queued all the same, so two
        // entries are expected, and the ward is filled from the patient's record.
        addPatient(101, QStringLiteral("ANNE"), QStringLiteral("Ward A"));
        queueImmunologyReports({101, 102});
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PrintPending WHERE Department = 'I'")).toInt(), 2);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT Ward FROM PrintPending WHERE SampleID = 101")).toString(),
                 QStringLiteral("Ward A"));

        db::exec(0, QStringLiteral("DELETE FROM PrintPending"));
        {
            // Refuses only the entry for sample 102, so the one for 101 is already written when
            // the failure comes. The inner block ends the refusal before the table is counted.
            RefuseWrites refuse(QStringLiteral("PrintPending"), QStringLiteral("INSERT"), QStringLiteral("new.SampleID = 102"));
            QVERIFY_THROWS_EXCEPTION(std::exception, queueImmunologyReports({101, 102}));
        }
        // 0 and not 1: the entry for 101 has to be taken back, and the caller learns of the
        // failure through the exception.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PrintPending")).toInt(), 0);
    }
};

// The generated .moc code names the class with its namespace, so it is included after the
// namespace has been closed.
QV_TEST(TestAbnormals)

} // namespace tst_abnormals
#include "tst_abnormals.moc"
