// Results worked out when a chemistry tab loads (eGFR, Gest. PCR, PSA and
// cholesterol/HDL ratios), the associated glucose, and the copies of
// biochemistry results to immunology and endocrinology.
#include "ResultFixtures.h"
#include "frame/core/DefIndex.h"
#include "frame/core/basOptions.h"
#include "results/CalculatedResults.h"
#include "results/ChemistryStore.h"
#include "results/RepeatViewers.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QTest>

namespace {

namespace tst_calculated {
// The sample used throughout. Its neighbours 499, 501 and 502 serve where a test needs another
// sample number.
const qint64 kSample = 500;

// A result as the tab holds it in memory; nothing is written to the database. The run time of
// 14:20 matters, since a computed result takes it over from its source.
qv::BIEResultPtr record(const QString& code, const QString& value, const QString& sampleType = QStringLiteral("S"))
{
    auto r = std::make_shared<qv::BIEResult>();
    r->SampleID = QString::number(tst_calculated::kSample);
    r->Code = code;
    r->Result = value;
    r->SampleType = sampleType;
    r->Rundate = QStringLiteral("05/03/2024");
    r->RunTime = QStringLiteral("05/03/2024 14:20");
    return r;
}
} // namespace tst_calculated

// Stands for the results a tab has loaded. Positions count from 1, so a result computed from two
// records is found at Item(3).
qv::BIEResults collection(std::initializer_list<qv::BIEResultPtr> records)
{
    qv::BIEResults list;
    for (const auto& r : records)
        list.Add(r);
    return list;
}

// The eGFR and the Gest. PCR are worked out only for a sample with a request of their code, so
// most tests of these two begin with this call.
void request(const QString& code)
{
    db::insert(qvtest::conn(), QStringLiteral("BioRequests"), {{"SampleID", tst_calculated::kSample}, {"Code", code}});
}

// Tells whether a request still waits (1) or was satisfied and removed (0).
int requests(const QString& code)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM BioRequests WHERE SampleID = ? AND Code = ?"), {tst_calculated::kSample, code});
}

namespace tst_calculated {
int rowsOf(const QString& table, const QString& code, qint64 sample = tst_calculated::kSample)
{
    return fx::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SampleID = ? AND Code = ?").arg(table), {sample, code});
}

// When no row matches, value(0) gives a default row instead of reading past the end of an empty
// list, so a comparison fails in the ordinary way and the test program goes on.
db::Row rowOf(const QString& table, const QString& code, qint64 sample = tst_calculated::kSample)
{
    return db::rows(0, QStringLiteral("SELECT * FROM %1 WHERE SampleID = ? AND Code = ?").arg(table), {sample, code})
        .value(0);
}
} // namespace tst_calculated

// Date of birth, sex and sample date, in that order. From 1 March 1974 to 5 March 2024 he is 50
// years and 4 days old.
const qv::EgfrPatient kMale50{QStringLiteral("01/03/1974"), QStringLiteral("M"), QDate(2024, 3, 5)};

namespace tst_calculated {
const qv::EgfrPatient kFemale70{QStringLiteral("01/03/1954"), QStringLiteral("F"), QDate(2024, 3, 5)};
// The run time of each changed creatinine, one day after the first. An eGFR that carries it was
// worked out from the new value.
const QDateTime kCorrected(QDate(2024, 3, 6), QTime(9, 30));

// Sample 500 of a woman of 70 with creatinine 80 and an eGFR of the given
// kind: "automatic" (stored by the tab's load), "printed" (stored under the
// option's operator, then validated by a person and printed), "typed".
void sampleWithEgfr(const QString& kind)
{
    // The same birth date and sex as kFemale70 are stored with the sample, because the later
    // changes of the creatinine are given no patient along with the new value.
    fx::demographics(kSample, QDate(1954, 3, 1), QStringLiteral("F"), QDate(2024, 3, 5), QDate(2024, 3, 5));
    fx::result(QStringLiteral("BioResults"), kSample, QStringLiteral("234"), QStringLiteral("80"));
    // A typed eGFR goes straight in, without a request or a calculation. Its 35 differs from both
    // computed values, >60 for creatinine 80 and 22 for 200, so a recalculation would show.
    if (kind == QLatin1String("typed")) {
        qv::AddTypedResult({qv::ChemTab::Bio, kSample, QStringLiteral("EGFR"), QStringLiteral("35"),
                            QStringLiteral("ml/min/1.73m2"), QStringLiteral("S"), QDate(2024, 3, 5), kCorrected});
        return;
    }
    // The option must be saved before CheckEGFR runs, since the operator it names is put on the
    // eGFR row as it is stored.
    if (kind == QLatin1String("printed"))
        qv::SaveOptionSetting(QStringLiteral("BioUsernameForEGFR"), QStringLiteral("AB"));
    request(QStringLiteral("EGFR"));
    qv::BIEResults list = collection({record(QStringLiteral("234"), QStringLiteral("80"))});
    QVERIFY(qv::CheckEGFR(&list, kSample, kFemale70));
    QCOMPARE(rowOf(QStringLiteral("BioResults"), QStringLiteral("EGFR"))["Result"].toString(), QStringLiteral(">60"));
    if (kind == QLatin1String("printed")) {
        // A person, XY, validates the tab after the eGFR was stored under AB. The later checks
        // expect AB on the recalculated row, so the two names must differ.
        qv::ChemistrySave save;
        save.sample = kSample;
        save.validate = true;
        save.runDate = QDate(2024, 3, 5);
        save.sampleDate = QDate(2024, 3, 5);
        qv::SaveChemistryTab(save, QStringLiteral("XY"));
        // Sets the flags that a recalculation has to take back: a new value has been neither
        // printed nor sent. The creatinine row gets them as well.
        db::exec(0, "UPDATE BioResults SET Printed = 1, HealthLink = 1 WHERE SampleID = ?", {kSample});
    }
}

// The creatinine of sample 500 becomes 200, or goes.
void changeCreatinine(const QString& how)
{
    // A typed correction is a deletion followed by a new entry. The deletion takes the automatic
    // eGFR away and puts its request back, and the new creatinine then satisfies that request.
    if (how == QLatin1String("typed") || how == QLatin1String("deleted"))
        qv::DeleteResult(qv::ChemTab::Bio, kSample, QStringLiteral("234"));
    if (how == QLatin1String("typed"))
        qv::AddTypedResult({qv::ChemTab::Bio, kSample, QStringLiteral("234"), QStringLiteral("200"),
                            QStringLiteral("umol/L"), QStringLiteral("S"), kCorrected.date(), kCorrected});
    if (how == QLatin1String("repeat")) {
        // A validated creatinine takes no repeat: it is unvalidated first.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 0 WHERE SampleID = ? AND Code = '234'"), {kSample});
        // The repeat is stored first, because choosing a repeat works on a row that is already in
        // BioRepeats.
        fx::result(QStringLiteral("BioRepeats"), kSample, QStringLiteral("234"), QStringLiteral("200"));
        qv::RepeatRow r;
        r.code = QStringLiteral("234");
        // The stored units and result describe the repeat row as the viewer read it from the
        // table.
        r.storedUnits = QStringLiteral("mmol/L");
        r.storedResult = QStringLiteral("200");
        // The time passed here becomes the run time of the recalculated eGFR, as
        // egfrFollowsItsCreatinine checks.
        qv::CopyRepeatsToMain(QStringLiteral("Bio"), kSample, {r}, kCorrected);
    }
    if (how == QLatin1String("later duplicate")) {
        // A second creatinine row beside the 80. It has the later run time, so it is the one that
        // stays when the duplicates are removed.
        fx::result(QStringLiteral("BioResults"), kSample, QStringLiteral("234"), QStringLiteral("200"),
                   QStringLiteral("S"), db::nullInt(), kCorrected);
        // The two creatinine rows as the tab shows them.
        QList<qv::ShownRun> shown;
        // The list of shown runs is read back from the table, so that it agrees with the stored
        // rows in result, run time and validity.
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Result, RunTime, Valid FROM BioResults WHERE SampleID = ? "
                                                           "AND Code = '234'"),
                                         {kSample}))
            shown.append({QStringLiteral("234"), r["Result"].toString(), r["RunTime"].toDateTime(), r["Valid"].toInt() != 0});
        qv::RemoveDuplicates(qv::ChemTab::Bio, kSample, shown);
    }
}
} // namespace tst_calculated

} // namespace

class TestCalculatedResults : public QObject {
    Q_OBJECT
private slots:
    // The options are loaded again after the database is cleaned, so a code or operator set by one
    // test does not reach the next. cholesterolHdlRatio depends on this, as it begins with its
    // codes unset.
    void init()
    {
        qvtest::clean();
        qv::InitOptions();
    }

    void egfrValue_data()
    {
        QTest::addColumn<QString>("creatinine");
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QDate>("sampleDate");
        // The reason is carried as an int, which spares the enum the metatype that a data column
        // of its own type would need.
        QTest::addColumn<int>("miss");
        QTest::addColumn<QString>("text");
        using M = qv::EgfrValue::Miss;
        const QDate d(2024, 3, 5);
        // A value above 60 is given as the text >60 and not as a number.
        QTest::newRow("male 50, creatinine 80") << "80" << "01/03/1974" << "M" << d << int(M::None) << ">60";
        // The sex may be written as a word or as a letter; the next row uses F.
        QTest::newRow("female 70, creatinine 200") << "200" << "01/03/1954" << "Female" << d << int(M::None) << "22";
        // On 5 March 2024 she is five days short of 70, so the age counted is 69. The sample date
        // decides it, and the row holds whatever day the test is run.
        QTest::newRow("age at the sample date, not today") << "200" << "10/03/1954" << "F" << d << int(M::None) << "22";
        QTest::newRow("no date of birth") << "80" << "" << "M" << d << int(M::NoDateOfBirth) << "";
        // Born a year and three days ago and sampled a month ago: over one year old today, but
        // under one on the sample day. The dates move with the current day to keep it so.
        QTest::newRow("eleven months old on the sample day")
            << "30" << QDate::currentDate().addYears(-1).addDays(-3).toString(QStringLiteral("dd/MM/yyyy")) << "M"
            << QDate::currentDate().addMonths(-1) << int(M::UnderOneYear) << "";
        QTest::newRow("creatinine 0") << "0" << "01/03/1974" << "M" << d << int(M::NotComputed) << "";
        // A result below the measuring range has no number to calculate with, so no value is
        // given. The same reason is reported for a creatinine of 0.
        QTest::newRow("creatinine not numeric") << "<20" << "01/03/1974" << "M" << d << int(M::NotComputed) << "";
    }

    void egfrValue()
    {
        QFETCH(QString, creatinine);
        QFETCH(QString, dob);
        QFETCH(QString, sex);
        QFETCH(QDate, sampleDate);
        QFETCH(int, miss);
        QFETCH(QString, text);
        // No database is needed here: the calculation takes its whole input as arguments and gives
        // back either a text or the reason for having none.
        const qv::EgfrValue v = qv::calculateEGFR(creatinine, {dob, sex, sampleDate});
        QCOMPARE(int(v.miss), miss);
        QCOMPARE(v.text, text);
    }

    void egfrStoredOnceWithTheOptionsOperator_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("valid");
        // The operator in the options decides the validity: a computed eGFR with no operator waits
        // for a person to validate it, and one with an operator is stored as valid.
        QTest::newRow("no operator: not valid") << "" << 0;
        QTest::newRow("operator AB: valid") << "AB" << 1;
    }

    void egfrStoredOnceWithTheOptionsOperator()
    {
        QFETCH(QString, user);
        QFETCH(int, valid);
        if (!user.isEmpty())
            qv::SaveOptionSetting(QStringLiteral("BioUsernameForEGFR"), user);
        request(QStringLiteral("EGFR"));
        // The sodium comes first and has another sample type than the creatinine, so the eGFR must
        // find its source by code and not by position.
        qv::BIEResults list = collection({tst_calculated::record(QStringLiteral("NA"), QStringLiteral("140")),
                                          tst_calculated::record(QStringLiteral("234"), QStringLiteral("200"), QStringLiteral("P"))});
        const qv::EgfrPatient female70{QStringLiteral("01/03/1954"), QStringLiteral("F"), QDate(2024, 3, 5)};
        QVERIFY(qv::CheckEGFR(&list, tst_calculated::kSample, female70));

        const db::Row r = tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("EGFR"));
        QCOMPARE(r["Result"].toString(), QStringLiteral("22"));
        QCOMPARE(r["Units"].toString(), QStringLiteral("ml/min/1.73m2"));
        QCOMPARE(r["Valid"].toInt(), valid);
        // With no operator the column reads as an empty string, which equals the empty user of
        // that row.
        QCOMPARE(r["Operator"].toString(), user);
        QCOMPARE(r["Printed"].toInt(), 0);
        // Taken from the creatinine, whose type is P, and not from the sodium of type S.
        QCOMPARE(r["SampleType"].toString(), QStringLiteral("P"));
        // The run time is that of the creatinine, 14:20, not the moment of the calculation.
        QCOMPARE(r["RunTime"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 20)));
        QCOMPARE(requests(QStringLiteral("EGFR")), 0);
        // The tab's own list gets the new result too, so the screen can show it without another
        // load.
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(3)->LongName, QStringLiteral("eGFR"));
        // Compared as true or false, because a flag in a record may be held as -1 where the table
        // holds 1.
        QCOMPARE(list.Item(3)->Valid != 0, valid != 0);

        // Loaded again, the eGFR is among the results: nothing more is stored.
        request(QStringLiteral("EGFR"));
        // There is a request again, but the list already holds an eGFR, and that alone stops a
        // second calculation.
        QVERIFY(!qv::CheckEGFR(&list, tst_calculated::kSample, female70));
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("EGFR")), 1);
    }

    void egfrRequestKeptUntilAValueIsStored_data()
    {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QDate>("sampleDate");
        QTest::addColumn<QString>("creatinineCode");
        QTest::newRow("no date of birth") << "" << QDate(2024, 3, 5) << "234";
        // Sample date and today fall on either side of the first birthday, so an age counted to
        // today would store a value and fail the test.
        QTest::newRow("eleven months old at the sample date, one year today")
            << QDate::currentDate().addYears(-1).addDays(-3).toString(QStringLiteral("dd/MM/yyyy"))
            << QDate::currentDate().addMonths(-1) << "741";
        // The patient's details would do for an eGFR, but code 235 is not one of those it is
        // worked out from automatically.
        QTest::newRow("no creatinine of the automatic codes") << "01/03/1974" << QDate(2024, 3, 5) << "235";
    }

    void egfrRequestKeptUntilAValueIsStored()
    {
        QFETCH(QString, dob);
        QFETCH(QDate, sampleDate);
        QFETCH(QString, creatinineCode);
        request(QStringLiteral("EGFR"));
        qv::BIEResults list = collection({tst_calculated::record(creatinineCode, QStringLiteral("80"))});
        // Nothing can be stored, so the call gives false and the request stays. A later load can
        // then try again, for example once the date of birth is filled in.
        QVERIFY(!qv::CheckEGFR(&list, tst_calculated::kSample, {dob, QStringLiteral("M"), sampleDate}));
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("EGFR")), 0);
        QCOMPARE(requests(QStringLiteral("EGFR")), 1);
        QCOMPARE(list.Count(), 1);
    }

    void egfrNeedsARequestAndUpdatesItsRow()
    {
        qv::BIEResults list = collection({tst_calculated::record(QStringLiteral("234"), QStringLiteral("80"))});
        // The creatinine and the patient are both in order; only the request is missing.
        QVERIFY(!qv::CheckEGFR(&list, tst_calculated::kSample, kMale50));
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("EGFR")), 0);

        // A row of the code left from before (not among the shown results) is updated, not doubled.
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("EGFR"), QStringLiteral("45"));
        request(QStringLiteral("EGFR"));
        // The stored 45 is replaced by >60 in the same row. An insert would have left two rows of
        // one code.
        QVERIFY(qv::CheckEGFR(&list, tst_calculated::kSample, kMale50));
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("EGFR")), 1);
        QCOMPARE(tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("EGFR"))["Result"].toString(), QStringLiteral(">60"));

        // Another code from the options.
        qv::SaveOptionSetting(QStringLiteral("BioCodeForEGFR"), QStringLiteral("GFR2"));
        request(QStringLiteral("GFR2"));
        QVERIFY(qv::CheckEGFR(&list, tst_calculated::kSample, kMale50));
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("GFR2")), 1);
    }

    // A computed result is stored over a row of its code the tab did not
    // show only while that row is not validated: one validated (at another
    // workstation, say) stays as validated, with its request, and the tab
    // gets no computed row.
    void aComputedResultNeverWritesOverAValidatedOne_data()
    {
        QTest::addColumn<QString>("code");
        // The value doubles as the number of requests expected to remain: 0 when the row is
        // overwritten and 1 when it is left alone.
        QTest::addColumn<int>("valid"); // of the row stored before
        QTest::addColumn<QString>("result");
        QTest::newRow("eGFR over an unvalidated row") << "EGFR" << 0 << ">60";
        QTest::newRow("eGFR over a validated row") << "EGFR" << 1 << "45";
        QTest::newRow("Gest. PCR over an unvalidated row") << "972" << 0 << "20";
        QTest::newRow("Gest. PCR over a validated row") << "972" << 1 << "45";
    }
    void aComputedResultNeverWritesOverAValidatedOne()
    {
        QFETCH(QString, code);
        QFETCH(int, valid);
        QFETCH(QString, result);
        // This row is in the table but not in the list built below, so the tab cannot know of it
        // and the check has to be made against the database at the time of storing.
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, code, QStringLiteral("45"));
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        // The change comes through a second connection, as from another workstation. The operator
        // ZZ marks the row, so it can be seen later whether it was left untouched.
        db::exec(other, QStringLiteral("UPDATE BioResults SET Valid = ?, Operator = 'ZZ' WHERE Code = ?"), {valid, code});
        request(code);
        const bool egfr = code == QLatin1String("EGFR");
        // Each code gets its own sources: creatinine 80 for the eGFR, which gives >60, and 0.30
        // over 15 for the Gest. PCR, which gives 20. Both differ from the stored 45.
        qv::BIEResults list =
            egfr ? collection({tst_calculated::record(QStringLiteral("234"), QStringLiteral("80"))})
                 : collection({tst_calculated::record(QStringLiteral("123"), QStringLiteral("0.30")),
                               tst_calculated::record(QStringLiteral("691"), QStringLiteral("15"))});
        const int listed = list.Count();
        // The call reports true only when something was stored, so a validated row in the way
        // gives false.
        QCOMPARE(egfr ? qv::CheckEGFR(&list, tst_calculated::kSample, kMale50) : qv::CheckGPCR(&list, tst_calculated::kSample),
                 valid == 0);
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), code), 1);
        const db::Row r = tst_calculated::rowOf(QStringLiteral("BioResults"), code);
        QCOMPARE(r["Result"].toString(), result);
        QCOMPARE(r["Valid"].toInt(), valid);
        // A request is satisfied only by a computed value that was stored: over an unvalidated row
        // it goes, before a validated one it stays.
        QCOMPARE(requests(code), valid);
        // One more result in the list when the value was stored. Otherwise the tab must not show a
        // value that the table does not hold.
        QCOMPARE(list.Count(), listed + (valid ? 0 : 1));
        if (valid)
            QCOMPARE(r["Operator"].toString(), QStringLiteral("ZZ"));
    }

    // Each row names how the eGFR came about, how the creatinine changes and what must then be
    // stored. Creatinine 200 gives 22 in place of the first >60.
    void egfrFollowsItsCreatinine_data()
    {
        QTest::addColumn<QString>("egfr");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("result"); // "": no eGFR row
        QTest::addColumn<int>("valid");
        QTest::addColumn<int>("egfrRequests");
        QTest::newRow("a typed correction works the automatic eGFR out again")
            << "automatic" << "typed" << "22" << 0 << 0;
        // The new value is valid without a person validating it again, because the options name
        // the operator AB.
        QTest::newRow("a typed correction after printing: again, valid, and not printed")
            << "printed" << "typed" << "22" << 1 << 0;
        QTest::newRow("a chosen repeat works the automatic eGFR out again") << "automatic" << "repeat" << "22" << 0 << 0;
        QTest::newRow("a chosen repeat after printing: again, valid, and not printed")
            << "printed" << "repeat" << "22" << 1 << 0;
        QTest::newRow("the later of two creatinines kept works it out again")
            << "automatic" << "later duplicate" << "22" << 0 << 0;
        // No eGFR may stand without the creatinine it was worked out from. The request comes back
        // so that the next creatinine gives a new one.
        QTest::newRow("the creatinine deleted: the eGFR goes and is requested again")
            << "automatic" << "deleted" << "" << 0 << 1;
        QTest::newRow("the creatinine deleted after printing: the eGFR goes and is requested again")
            << "printed" << "deleted" << "" << 0 << 1;
        // An eGFR that a person typed does not depend on the stored creatinine, so none of the
        // changes may touch it.
        QTest::newRow("a typed eGFR stays through a typed correction") << "typed" << "typed" << "35" << 0 << 0;
        QTest::newRow("a typed eGFR stays through a chosen repeat") << "typed" << "repeat" << "35" << 0 << 0;
        QTest::newRow("a typed eGFR stays when the creatinine goes") << "typed" << "deleted" << "35" << 0 << 0;
    }

    void egfrFollowsItsCreatinine()
    {
        QFETCH(QString, egfr);
        QFETCH(QString, change);
        QFETCH(QString, result);
        QFETCH(int, valid);
        QFETCH(int, egfrRequests);
        tst_calculated::sampleWithEgfr(egfr);
        tst_calculated::changeCreatinine(change);

        const QList<db::Row> rows = db::rows(0, "SELECT * FROM BioResults WHERE SampleID = ? AND Code = 'EGFR'",
                                             {tst_calculated::kSample});
        QCOMPARE(requests(QStringLiteral("EGFR")), egfrRequests);
        // An empty expected result means that the eGFR is gone, and then there is no row to check
        // further.
        if (result.isEmpty()) {
            QCOMPARE(rows.size(), 0);
            return;
        }
        QCOMPARE(rows.size(), 1);
        const db::Row& r = rows.first();
        QCOMPARE(r["Result"].toString(), result);
        // In the printed cases this flag and the HealthLink one were both set to 1 before the
        // change, so 0 shows that the new value counts as not yet printed or sent.
        QCOMPARE(r["Printed"].toInt(), 0);
        QCOMPARE(r["Valid"].toInt(), valid);
        QCOMPARE(r["HealthLink"].toInt(), 0);
        // The checks below are for a computed row; a typed one keeps the details it was entered
        // with.
        if (egfr == QLatin1String("typed"))
            return;
        // AB comes from the option. XY, who validated the earlier value, must not appear on a
        // value that XY has not seen.
        QCOMPARE(r["Operator"].toString(), valid ? QStringLiteral("AB") : QString());
        QCOMPARE(r["Units"].toString(), QStringLiteral("ml/min/1.73m2"));
        // The run time moves with the creatinine, whether the new one was typed, chosen from the
        // repeats or kept from two.
        QCOMPARE(r["RunTime"].toDateTime(), tst_calculated::kCorrected);
    }

    void egfrComesBackWithTheNextCreatinine()
    {
        tst_calculated::sampleWithEgfr(QStringLiteral("automatic"));
        // The deletion takes the eGFR with it and puts the request back, which is what the rest of
        // this test starts from.
        tst_calculated::changeCreatinine(QStringLiteral("deleted"));
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("EGFR")), 0);
        // The tab loads in between: no creatinine, nothing worked out, the request waits.
        qv::BIEResults none = collection({tst_calculated::record(QStringLiteral("NA"), QStringLiteral("140"))});
        // A load without a creatinine must not use up the request, or the value typed next would
        // bring no eGFR.
        QVERIFY(!qv::CheckEGFR(&none, tst_calculated::kSample, tst_calculated::kFemale70));
        // The new creatinine has sample type P where the first had S, so the type of the new eGFR
        // shows which of them it came from. No load of the tab follows: storing the creatinine
        // works the eGFR out.
        qv::AddTypedResult({qv::ChemTab::Bio, tst_calculated::kSample, QStringLiteral("234"), QStringLiteral("200"),
                            QStringLiteral("umol/L"), QStringLiteral("P"), tst_calculated::kCorrected.date(),
                            tst_calculated::kCorrected});
        const db::Row r = tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("EGFR"));
        QCOMPARE(r["Result"].toString(), QStringLiteral("22"));
        QCOMPARE(r["SampleType"].toString(), QStringLiteral("P"));
        QCOMPARE(requests(QStringLiteral("EGFR")), 0);
    }

    void egfrThatCannotBeStoredUndoesTheCreatinineChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("typed creatinine") << "typed";
        QTest::newRow("chosen repeat") << "repeat";
    }

    void egfrThatCannotBeStoredUndoesTheCreatinineChange()
    {
        QFETCH(QString, change);
        tst_calculated::sampleWithEgfr(QStringLiteral("automatic"));
        // Deleted before the refusal is set up and before the rows are counted. The count to come
        // back to is therefore 0 creatinines for the typed case and 1 for the repeat; the deletion
        // inside changeCreatinine then finds nothing left.
        if (change == QLatin1String("typed"))
            qv::DeleteResult(qv::ChemTab::Bio, tst_calculated::kSample, QStringLiteral("234"));
        const int before = tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("234"));
        {
            // For a typed creatinine the eGFR row is already gone, so it would come back by an
            // insert; for a chosen repeat it still exists and would be updated. Only the eGFR's
            // row is refused, so the failure comes from storing it and not from the creatinine.
            RefuseWrites refuse(QStringLiteral("BioResults"),
                                change == QLatin1String("typed") ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"),
                                change == QLatin1String("typed") ? QStringLiteral("new.Code = 'EGFR'")
                                                                 : QStringLiteral("old.Code = 'EGFR'"));
            // The error reaches the caller instead of being swallowed, so the screen can tell that
            // the change was not made. The block ends the refusal before the checks.
            QVERIFY_THROWS_EXCEPTION(db::SqlError, tst_calculated::changeCreatinine(change));
        }
        // The creatinine and its eGFR are stored together or not at all; a new creatinine beside
        // the old eGFR would be a false pair.
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("234")), before);
        if (change == QLatin1String("repeat")) {
            QCOMPARE(tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("234"))["Result"].toString(),
                     QStringLiteral("80"));
            // The repeat that was chosen is still there, so it can be chosen again.
            QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioRepeats"), QStringLiteral("234")), 1);
            QCOMPARE(tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("EGFR"))["Result"].toString(),
                     QStringLiteral(">60"));
        } else {
            // The request that the earlier deletion put back has not been used up by the failed
            // attempt.
            QCOMPARE(requests(QStringLiteral("EGFR")), 1);
        }
    }

    void gestationalPcr_data()
    {
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("dividend");
        QTest::addColumn<QString>("divisor");
        QTest::addColumn<QString>("stored"); // "" nothing
        // 0.30 / 15 is 0.02, and times 1000 that is 20. A whole number is stored without decimals.
        QTest::newRow("0.30 over 15") << true << "0.30" << "15" << "20";
        // 0.0005 / 8 times 1000 is 0.0625, which is stored as 0.06.
        QTest::newRow("two decimals, half to even") << true << "0.0005" << "8" << "0.06";
        QTest::newRow("not requested") << false << "0.30" << "15" << "";
        // Division by 0 is avoided by storing nothing, and the request goes on waiting.
        QTest::newRow("divisor 0") << true << "0.30" << "0" << "";
        // Text read as the number 0 would give a ratio of 0, which looks like a real result.
        QTest::newRow("a protein that is a word gives no ratio, never 0") << true << "Haemolysed" << "15" << "";
        QTest::newRow("a protein below the measuring range gives no ratio") << true << "<0.05" << "15" << "";
        QTest::newRow("a creatinine that is a word gives no ratio") << true << "0.30" << "Haemolysed" << "";
    }

    void gestationalPcr()
    {
        QFETCH(bool, requested);
        QFETCH(QString, dividend);
        QFETCH(QString, divisor);
        QFETCH(QString, stored);
        if (requested)
            request(QStringLiteral("972"));
        // Code 123 is the protein, the dividend, and code 691 the creatinine, the divisor.
        qv::BIEResults list = collection({tst_calculated::record(QStringLiteral("123"), dividend), tst_calculated::record(QStringLiteral("691"), divisor)});
        QCOMPARE(qv::CheckGPCR(&list, tst_calculated::kSample), !stored.isEmpty());
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("972")), stored.isEmpty() ? 0 : 1);
        // One request is left only when there was one and no value came of it. Without a request
        // there is none to count, and a stored value removes it.
        QCOMPARE(requests(QStringLiteral("972")), requested && stored.isEmpty() ? 1 : 0);
        if (!stored.isEmpty()) {
            const db::Row r = tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("972"));
            QCOMPARE(r["Result"].toString(), stored);
            QCOMPARE(r["Units"].toString(), QStringLiteral("mg/mmol"));
            // The eGFR's operator option has no part in this ratio, which waits for a person to
            // validate it.
            QCOMPARE(r["Valid"].toInt(), 0);
            QCOMPARE(list.Item(3)->LongName, QStringLiteral("Gest. PCR"));
        }
    }

    void psaRatioStoredOnce_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::newRow("biochemistry") << "Bio";
        QTest::newRow("immunology") << "Imm";
        QTest::newRow("endocrinology") << "End";
    }

    void psaRatioStoredOnce()
    {
        QFETCH(QString, dept);
        // Each department has its own function for the ratio, working on its own tables; the rest
        // of the test is the same for all three.
        auto check = [&](qv::BIEResults& l) {
            if (dept == QLatin1String("Bio"))
                qv::CheckCalcPSA(&l, tst_calculated::kSample);
            else if (dept == QLatin1String("Imm"))
                qv::CheckCalcIPSA(&l, tst_calculated::kSample);
            else
                qv::CheckCalcEPSA(&l, tst_calculated::kSample);
        };
        // 0.6 / 4 gives 0.15. No request is made first: unlike the eGFR, this ratio is worked out
        // whenever both of its sources are there.
        qv::BIEResults list = collection({tst_calculated::record(QStringLiteral("FPS"), QStringLiteral("0.6")),
                                          tst_calculated::record(QStringLiteral("PSA"), QStringLiteral("4"))});
        check(list);
        QCOMPARE(tst_calculated::rowsOf(dept + QStringLiteral("Results"), QStringLiteral("FPR")), 1);
        QCOMPARE(tst_calculated::rowOf(dept + QStringLiteral("Results"), QStringLiteral("FPR"))["Result"].toString(), QStringLiteral("0.15"));
        QCOMPARE(list.Count(), 3);
        // The next load, with or without the ratio among the shown results, stores nothing more.
        check(list);
        // A list without the ratio, as if the tab did not show it. The stored row alone must now
        // prevent a second one.
        qv::BIEResults fresh = collection({tst_calculated::record(QStringLiteral("FPS"), QStringLiteral("0.6")),
                                           tst_calculated::record(QStringLiteral("PSA"), QStringLiteral("4"))});
        check(fresh);
        QCOMPARE(tst_calculated::rowsOf(dept + QStringLiteral("Results"), QStringLiteral("FPR")), 1);
        // A second save of the code would have gone to the repeats and left the count of results
        // at 1, so the repeats are checked as well.
        QCOMPARE(tst_calculated::rowsOf(dept + QStringLiteral("Repeats"), QStringLiteral("FPR")), 0);
    }

    void storedZeroRatioIsNotComputedAgain()
    {
        // A ratio of 0.00 is a stored result like any other. If zero were taken to mean none, each
        // load would work out 0.15 again and add it as a repeat.
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("FPR"), QStringLiteral("0.00"));
        qv::BIEResults list = collection({tst_calculated::record(QStringLiteral("FPS"), QStringLiteral("0.6")),
                                          tst_calculated::record(QStringLiteral("PSA"), QStringLiteral("4")),
                                          tst_calculated::record(QStringLiteral("FPR"), QStringLiteral("0.00"))});
        qv::CheckCalcPSA(&list, tst_calculated::kSample);
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioRepeats"), QStringLiteral("FPR")), 0);
        QCOMPARE(list.Count(), 3);
        // No free PSA: nothing.
        qv::BIEResults none = collection({tst_calculated::record(QStringLiteral("PSA"), QStringLiteral("4"))});
        // The next sample number is used, because sample 500 already has a stored ratio that would
        // hide a wrong calculation.
        qv::CheckCalcPSA(&none, tst_calculated::kSample + 1);
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("BioResults"), QStringLiteral("FPR"), tst_calculated::kSample + 1), 0);
    }

    void cholesterolHdlRatio()
    {
        qv::BIEResults list = collection({tst_calculated::record(QStringLiteral("CHOL"), QStringLiteral("5.2")),
                                          tst_calculated::record(QStringLiteral("HDL"), QStringLiteral("1.3"))});
        // Without the codes of the options nothing is computed.
        qv::CheckCholHDL(&list, tst_calculated::kSample);
        QCOMPARE(list.Count(), 2);
        // These codes are set in memory only and not saved as options, so the reload in init takes
        // them away again.
        qv::BIOCODEFORCHOL.setAll(QStringLiteral("CHOL"));
        qv::BIOCODEFORHDL.setAll(QStringLiteral("HDL"));
        qv::BIOCODEFORCHOLHDLRATIO.setAll(QStringLiteral("CHR"));
        qv::CheckCholHDL(&list, tst_calculated::kSample);
        const db::Row r = tst_calculated::rowOf(QStringLiteral("BioResults"), QStringLiteral("CHR"));
        // 5.2 / 1.3 is 4, stored with two decimals.
        QCOMPARE(r["Result"].toString(), QStringLiteral("4.00"));
        QCOMPARE(r["Units"].toString(), QStringLiteral("Ratio"));
        QCOMPARE(r["SampleType"].toString(), QStringLiteral("S"));
        // The record in the list carries the short name the tab shows, which the source records
        // here do not have.
        QCOMPARE(list.Item(3)->ShortName, QStringLiteral("C/H R"));
    }

    void associatedGlucose()
    {
        qv::BIOCODEFORGLUCOSE.setAll(QStringLiteral("GLU"));
        // Samples 499 to 501 are one patient's and 502 is another's. The apostrophe in the name
        // would end a quoted SQL string early, so the lookup must cope with it.
        for (qint64 n : {tst_calculated::kSample - 1, tst_calculated::kSample, tst_calculated::kSample + 1, tst_calculated::kSample + 2})
            db::insert(qvtest::conn(), QStringLiteral("Demographics"),
                       {{"SampleID", n}, {"PatName", n == tst_calculated::kSample + 2 ? "OTHER PERSON" : "O'BRIEN MARY"}});
        // On either side of sample 500, 499 has a result that is not a glucose and 501 has the
        // glucose. Each of the two searches below can thus find only its own neighbour.
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample - 1, QStringLiteral("NA"), QStringLiteral("140"));
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample + 1, QStringLiteral("GLU"), QStringLiteral("5.1"));

        const qv::BIEResults others = collection({tst_calculated::record(QStringLiteral("NA"), QStringLiteral("140"))});
        // The sample holds no glucose, so the link leads to the neighbour that does.
        const qv::AssociatedSample toGlucose = qv::CheckAssGlucose(&others, tst_calculated::kSample, QStringLiteral("O'BRIEN MARY"));
        QCOMPARE(toGlucose.caption, QStringLiteral("Associated Glucose 501"));
        QCOMPARE(toGlucose.sample, tst_calculated::kSample + 1);
        const qv::BIEResults glucose = collection({tst_calculated::record(QStringLiteral("GLU"), QStringLiteral("6"))});
        // The sample is itself the glucose, so the link leads the other way, to the neighbour with
        // the remaining results.
        const qv::AssociatedSample toResults = qv::CheckAssGlucose(&glucose, tst_calculated::kSample, QStringLiteral("O'BRIEN MARY"));
        QCOMPARE(toResults.caption, QStringLiteral("Associated Results 499"));
        QCOMPARE(toResults.sample, tst_calculated::kSample - 1);
        // Another patient's neighbour, or a name not given: no link.
        for (const qv::AssociatedSample& none :
             {qv::CheckAssGlucose(&others, tst_calculated::kSample + 1, QStringLiteral("OTHER PERSON")),
              qv::CheckAssGlucose(&others, tst_calculated::kSample, QString())}) {
            // No link is told by an empty caption together with sample 0.
            QCOMPARE(none.caption, QString());
            QCOMPARE(none.sample, 0);
        }
    }

    void copyToImmunologyAddsARepeat()
    {
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("IGE"), {0, 43830, 0, 100, 0, 100});
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("IGE"), QStringLiteral("55"));
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, Operator = 'AB', Printed = 1"));
        // Immunology already has a result and a repeat of this code, so the copy must be added
        // beside them and overwrite neither.
        fx::result(QStringLiteral("ImmResults"), tst_calculated::kSample, QStringLiteral("IGE"), QStringLiteral("40"));
        fx::result(QStringLiteral("ImmRepeats"), tst_calculated::kSample, QStringLiteral("IGE"), QStringLiteral("41"));

        // Each entry gives the code, the result and the validity as the user saw them, which must
        // still agree with the stored row.
        qv::CopyBioToImm(tst_calculated::kSample, {{QStringLiteral("IGE"), QStringLiteral("55"), true}});
        // Ordered by result, so 41, the repeat that was there before, comes first and the copied
        // 55 second.
        const QList<db::Row> repeats =
            db::rows(0, QStringLiteral("SELECT Result, Valid, Printed, Operator, RunDate, RunTime FROM ImmRepeats "
                                       "WHERE SampleID = ? AND Code = ? ORDER BY Result"),
                     {tst_calculated::kSample, QStringLiteral("IGE")});
        QCOMPARE(repeats.size(), 2);
        QCOMPARE(repeats[0]["Result"].toString(), QStringLiteral("41"));
        QCOMPARE(repeats[1]["Result"].toString(), QStringLiteral("55"));
        // The validity and the operator go along with the copy, but not the printed flag: the
        // biochemistry row was printed and the copy in immunology has not been.
        QCOMPARE(repeats[1]["Valid"].toInt(), 1);
        QCOMPARE(repeats[1]["Printed"].toInt(), 0);
        QCOMPARE(repeats[1]["Operator"].toString(), QStringLiteral("AB"));
        // The run time of the biochemistry row is kept, not the time of copying.
        QCOMPARE(repeats[1]["RunTime"].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
        QCOMPARE(repeats[1]["RunDate"].toDateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(tst_calculated::rowOf(QStringLiteral("ImmResults"), QStringLiteral("IGE"))["Result"].toString(), QStringLiteral("40"));
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults")), 1);
    }

    void copyToEndocrinologyCarriesTheFrozenRange()
    {
        for (const char* code : {"TSH", "FT4", "PRL"})
            fx::definition(QStringLiteral("BioTestDefinitions"), QString::fromLatin1(code), {0, 43830, 0, 5, 0, 5});
        qv::FrozenRanges limits;
        limits.NormalLow = 0.4;
        limits.NormalHigh = 4.5;
        // The limits are frozen in biochemistry's own index table. TSH and FT4 get the same index,
        // while PRL is stored without one.
        const qint64 bioIndex = qv::FindOrAddDefIndex(QStringLiteral("Bio"), limits);
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("TSH"), QStringLiteral("2.1"),
                   QStringLiteral("S"), bioIndex);
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("FT4"), QStringLiteral("14"),
                   QStringLiteral("S"), bioIndex);
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("PRL"), QStringLiteral("300"));
        // PRL stays unvalidated, so one copy carries both kinds of row.
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1, Printed = 1 WHERE Code <> 'PRL'"));

        qv::CopyBioToEnd(tst_calculated::kSample, {{QStringLiteral("TSH"), QStringLiteral("2.1"), true},
                                                   {QStringLiteral("FT4"), QStringLiteral("14"), true},
                                                   {QStringLiteral("PRL"), QStringLiteral("300"), false}});
        // Both tests have the same limits, so one row in endocrinology's index table serves them
        // both.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndDefIndex")), 1);
        const db::Row tsh = tst_calculated::rowOf(QStringLiteral("EndResults"), QStringLiteral("TSH"));
        const db::Row ft4 = tst_calculated::rowOf(QStringLiteral("EndResults"), QStringLiteral("FT4"));
        // The index belongs to EndDefIndex and need not equal the one in biochemistry, so only its
        // presence is checked, and then that both tests share it.
        QVERIFY(tsh["DefIndex"].toLongLong() > 0);
        QCOMPARE(ft4["DefIndex"].toLongLong(), tsh["DefIndex"].toLongLong());
        const db::Row range = db::rows(0, QStringLiteral("SELECT * FROM EndDefIndex")).value(0);
        // Read from the endocrinology row itself, to show that the limits were copied and not only
        // a number pointing to them.
        QCOMPARE(float(range["NormalHigh"].toDouble()), 4.5f);
        QCOMPARE(tsh["Valid"].toInt(), 1);
        QCOMPARE(tsh["Printed"].toInt(), 0);
        const db::Row prl = tst_calculated::rowOf(QStringLiteral("EndResults"), QStringLiteral("PRL"));
        QCOMPARE(prl["Valid"].toInt(), 0);
        // A null index also reads as 0 here: a result without frozen limits gets none by being
        // copied.
        QCOMPARE(prl["DefIndex"].toLongLong(), 0LL);

        // The second copy of a test is a repeat.
        qv::CopyBioToEnd(tst_calculated::kSample, {{QStringLiteral("TSH"), QStringLiteral("2.1"), true}});
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("EndResults"), QStringLiteral("TSH")), 1);
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("EndRepeats"), QStringLiteral("TSH")), 1);
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM EndDefIndex")), 1);
    }

    // A copy takes the results as the transfer screen listed them, all or
    // none: TSH 2.1 and FT4 14 listed valid, then another workstation acts.
    void copyTakesTheResultsAsListed_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("copied");
        QTest::newRow("nothing changed: both are copied") << QString() << true;
        // Only FT4 is touched in each of these rows. TSH is still as listed, so its absence
        // afterwards shows that the copy is all or none.
        QTest::newRow("a result changed meanwhile: nothing is copied")
            << QStringLiteral("UPDATE BioResults SET Result = '3.5' WHERE Code = 'FT4'") << false;
        QTest::newRow("a result withdrawn meanwhile: nothing is copied")
            << QStringLiteral("UPDATE BioResults SET Valid = 0 WHERE Code = 'FT4'") << false;
        QTest::newRow("a result deleted meanwhile: nothing is copied")
            << QStringLiteral("DELETE FROM BioResults WHERE Code = 'FT4'") << false;
    }
    void copyTakesTheResultsAsListed()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, copied);
        for (const char* code : {"TSH", "FT4"})
            fx::definition(QStringLiteral("BioTestDefinitions"), QString::fromLatin1(code), {0, 43830, 0, 5, 0, 5});
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("TSH"), QStringLiteral("2.1"));
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("FT4"), QStringLiteral("14"));
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));
        if (!elsewhere.isEmpty()) {
            db::Connection other;
            QVERIFY(qvtest::openSecond(other));
            // The change is stored before the copy begins but after the list was made, as when a
            // user leaves the transfer screen open.
            db::exec(other, elsewhere);
        }

        const QList<qv::ShownResult> listed{{QStringLiteral("TSH"), QStringLiteral("2.1"), true},
                                            {QStringLiteral("FT4"), QStringLiteral("14"), true}};
        // Needed because the check inside the handler is passed over when nothing is thrown. The
        // flag lets the test fail when a refusal was expected and did not come.
        bool refused = false;
        try {
            qv::CopyBioToEnd(tst_calculated::kSample, listed);
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            // The error names the codes that no longer agree, so the user can be told which test
            // to look at again; TSH is not among them.
            QCOMPARE(e.columns(), QStringList{QStringLiteral("FT4")});
        }
        QCOMPARE(refused, !copied);
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("EndResults"), QStringLiteral("TSH")), copied ? 1 : 0);
        QCOMPARE(tst_calculated::rowsOf(QStringLiteral("EndResults"), QStringLiteral("FT4")), copied ? 1 : 0);
    }

    // Two tests may share a short name: the copy takes the test listed.
    void copyTakesTheTestListedOfTwoSharingAName()
    {
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("GLU"), {0, 43830, 0, 10, 0, 10});
        fx::definition(QStringLiteral("BioTestDefinitions"), QStringLiteral("GLUP"), {0, 43830, 0, 10, 0, 10});
        // Both definitions get the same short name, so a copy that looked its test up by name
        // could take either.
        db::exec(0, QStringLiteral("UPDATE BioTestDefinitions SET ShortName = 'Gluc'"));
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("GLU"), QStringLiteral("5.0"));
        // The two values differ, so the result that arrives shows which test was taken.
        fx::result(QStringLiteral("BioResults"), tst_calculated::kSample, QStringLiteral("GLUP"), QStringLiteral("7.0"));
        db::exec(0, QStringLiteral("UPDATE BioResults SET Valid = 1"));

        qv::CopyBioToImm(tst_calculated::kSample, {{QStringLiteral("GLUP"), QStringLiteral("7.0"), true}});
        // One row in the whole table: the other test of that name was not copied along with it.
        QCOMPARE(fx::count(QStringLiteral("SELECT COUNT(*) FROM ImmResults")), 1);
        QCOMPARE(tst_calculated::rowOf(QStringLiteral("ImmResults"), QStringLiteral("GLUP"))["Result"].toString(),
                 QStringLiteral("7.0"));
    }
};

QV_TEST(TestCalculatedResults)
#include "tst_calculated.moc"
