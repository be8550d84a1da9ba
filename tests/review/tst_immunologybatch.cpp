// The immunology bench's batch entry: the autoimmune samples of a range and
// their stored results, and the HIV results, which a batch never overwrites.
#include "ReviewFixture.h"
#include "results/ResultSupport.h"
#include "review/ImmunologyBatch.h"
#include "db/GuardedWrite.h"
#include "db/TextAsTyped.h"
#include <QTest>

using namespace qv::review;
using namespace reviewtest;

namespace tst_immunologybatch {

// The request carries no result. Tests add one separately with immResult(), so a code can be
// requested, resulted, both or neither.
void request(qint64 sample, const QString& code)
{
    db::insert(db::Cnxn(0), "ImmRequests", {{"SampleID", sample}, {"Code", code}, {"SampleType", "S"}});
}

// Operator "OLD" marks a row as not written by the save under test, which stores qv::UserCode
// there. Comparing the two tells an untouched row from a rewritten one even where the result is
// the same.
void immResult(qint64 sample, const QString& code, const QString& result, int valid = 0)
{
    db::insert(db::Cnxn(0), "ImmResults",
               {{"SampleID", sample}, {"Code", code}, {"Result", result}, {"Valid", valid}, {"Operator", "OLD"}});
}

// Without a matching row the returned Row is empty, so count() == 0 on it means that nothing is
// stored for the test. If several rows matched, the first would be returned; tests that care about
// duplicates count the rows as well.
db::Row stored(qint64 sample, const QString& code)
{
    const QList<db::Row> r =
        db::rows(0, QStringLiteral("SELECT Result, Valid, Printed, Operator, SampleType, RunDate, RunTime "
                                   "FROM ImmResults WHERE SampleID = ? AND Code = ?"),
                 {sample, code});
    return r.isEmpty() ? db::Row() : r.first();
}

int count(const QString& sql, const db::Params& p = {})
{
    return db::scalar(0, sql, p).toInt();
}

} // namespace tst_immunologybatch

namespace ib = tst_immunologybatch;

// The tests follow the order of work at the bench: read the list, type results, save. What was
// listed matters to the save, because a result that has changed between the two steps must refuse
// it.
class TestImmunologyBatch : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    void autoimmuneSamplesOfTheRange()
    {
        addPatient(100, QStringLiteral("  BROWN ANN  "));
        // The cells of a row stand in a fixed order that the checks below rely on: 0 is ANA, 1 is
        // ASMA, 2 is AMA and 3 is GPC.
        ib::request(100, "ANA");
        // ASMA has a result but no request. The cell must show the result with requested false,
        // and sample 100 must still give one row for its two tests.
        ib::immResult(100, "ASMA", "Negative");
        ib::request(101, "GPC"); // no demographics
        ib::request(102, "HIV"); // not of the panel
        ib::request(99, "ANA");  // below the range
        ib::request(103, "AMA"); // the upper end is included
        ib::immResult(103, "AMA", "1/40", 1);
        // Samples 100, 101 and 103 are expected: 99 is below the range and 102 has nothing but an
        // HIV request.
        const QList<AutoimmuneRow> rows = autoimmuneRows(100, 103);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].sampleId, 100);
        QCOMPARE(rows[0].name, QStringLiteral("BROWN ANN"));
        QVERIFY(rows[0].cells[0].requested);
        QCOMPARE(rows[0].cells[0].result, QString());
        QVERIFY(!rows[0].cells[1].requested);
        QCOMPARE(rows[0].cells[1].result, QStringLiteral("Negative"));
        QCOMPARE(rows[1].sampleId, 101);
        // Missing demographics leave the name empty but do not drop the sample from the list.
        QCOMPARE(rows[1].name, QString());
        QVERIFY(rows[1].cells[3].requested);
        QCOMPARE(rows[2].cells[2].result, QStringLiteral("1/40"));
        QVERIFY(rows[2].cells[2].valid);
        QVERIFY(autoimmuneRows(104, 200).isEmpty());
    }

    void autoimmuneSaveStoresUnvalidatedAndTakesTheRequestOff()
    {
        ib::request(100, "ANA");
        ib::request(100, "AMA");
        ib::immResult(100, "ASMA", "Old", 0);
        ib::immResult(100, "AMA", "1/40", 1); // validated: the batch never offers it
        // Each entry hands back the cell as it was listed, which gives the save something to
        // compare the stored result with.
        const AutoimmuneRow listed = autoimmuneRows(100, 100).value(0);
        const AutoimmuneSaved s = saveAutoimmune({{100, "ANA", "1/80+", listed.cells[0]},
                                                  {100, "ASMA", "Negative", listed.cells[1]},
                                                  {100, "GPC", "  ", listed.cells[3]}},
                                                 qv::UserCode);
        // Three entries give two stored results: the GPC entry holds just blanks, counts as not
        // typed, and must leave no row behind.
        QCOMPARE(s.stored, 2);
        const db::Row ana = ib::stored(100, "ANA");
        QCOMPARE(ana["Result"].toString(), QStringLiteral("1/80+"));
        QCOMPARE(ana["Valid"].toInt(), 0);
        QCOMPARE(ana["Printed"].toInt(), 0);
        QCOMPARE(ana["Operator"].toString(), qv::UserCode);
        QCOMPARE(ana["SampleType"].toString(), QStringLiteral("S"));
        // RunDate holds the day at midnight, while RunTime is checked for falling on that same
        // day.
        QCOMPARE(ana["RunDate"].toDateTime().time(), QTime(0, 0));
        QCOMPARE(ana["RunDate"].toDate(), ana["RunTime"].toDate());
        QCOMPARE(ib::stored(100, "ASMA")["Result"].toString(), QStringLiteral("Negative"));
        QCOMPARE(ib::stored(100, "ASMA")["Operator"].toString(), qv::UserCode);
        // AMA was not among the entries, so its value and its operator both have to be the old
        // ones.
        QCOMPARE(ib::stored(100, "AMA")["Result"].toString(), QStringLiteral("1/40"));
        QCOMPARE(ib::stored(100, "AMA")["Operator"].toString(), QStringLiteral("OLD"));
        QVERIFY(ib::stored(100, "GPC").count() == 0);
        // The stored test's request is gone; the one left alone stays.
        QCOMPARE(ib::count("SELECT COUNT(*) FROM ImmRequests WHERE SampleID = 100 AND Code = 'ANA'"), 0);
        QCOMPARE(ib::count("SELECT COUNT(*) FROM ImmRequests WHERE SampleID = 100 AND Code = 'AMA'"), 1);
        // ANA is new, ASMA was overwritten in place and AMA was left alone, which makes three
        // rows. A save that inserted a second ASMA row would give four.
        QCOMPARE(ib::count("SELECT COUNT(*) FROM ImmResults WHERE SampleID = 100"), 3);
    }

    // A result is written over the one listed: a result changed, validated,
    // added or removed at another workstation since the list was read refuses
    // the save, naming the sample and test, and nothing of it is stored; a
    // change elsewhere to a result the save does not touch stays.
    void autoimmuneSaveOverAResultChangedElsewhere_data()
    {
        // The column elsewhere holds the SQL run between listing and saving. The column named
        // holds the sample and test the refusal must report, and is empty where the save must go
        // through.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("named");
        QTest::newRow("the result changed") << "UPDATE ImmResults SET Result = 'Weak' WHERE SampleID = 100 AND Code = 'ASMA'"
                                            << "100 ASMA";
        QTest::newRow("the result validated") << "UPDATE ImmResults SET Valid = 1 WHERE SampleID = 100 AND Code = 'ASMA'"
                                              << "100 ASMA";
        QTest::newRow("the result removed") << "DELETE FROM ImmResults WHERE SampleID = 100 AND Code = 'ASMA'"
                                            << "100 ASMA";
        // ANA is requested but has no result when listed, so here the appearance of a row is
        // itself the change that must refuse the save.
        QTest::newRow("a result added where none was listed")
            << "INSERT INTO ImmResults (SampleID, Code, Result, Valid) VALUES (100, 'ANA', 'Pos', 0)" << "100 ANA";
        QTest::newRow("another test's result changed") << "UPDATE ImmResults SET Result = 'Weak' WHERE SampleID = 100 "
                                                          "AND Code = 'AMA'"
                                                       << "";
        // No statement runs for this row. It proves that the stored " Old" still matches its
        // listed cell, so that an outer blank alone is not taken for a change made elsewhere.
        QTest::newRow("a result stored with an outer blank, untouched elsewhere") << "" << "";
    }
    void autoimmuneSaveOverAResultChangedElsewhere()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, named);
        ib::request(100, "ANA");
        ib::immResult(100, "ASMA", " Old", 0);
        ib::immResult(100, "AMA", "1/40", 0);
        // The last data row depends on the leading blank really being in the table, so the result
        // is written again through db::asTyped.
        db::exec(0, "UPDATE ImmResults SET Result = ? WHERE SampleID = 100 AND Code = 'ASMA'", {db::asTyped(" Old")});
        // The list must be read before the statement below runs; read afterwards, it would already
        // hold the change and there would be nothing to refuse.
        const AutoimmuneRow listed = autoimmuneRows(100, 100).value(0);
        if (!elsewhere.isEmpty())
            db::exec(0, elsewhere);
        // Counted after the change elsewhere and before the save, so that any row the save itself
        // leaves behind shows up as a difference.
        const int before = ib::count("SELECT COUNT(*) FROM ImmResults WHERE Operator = ?", {qv::UserCode});
        const QList<AutoimmuneEntry> entries{{100, "ANA", "1/80+", listed.cells[0]},
                                             {100, "ASMA", "Negative", listed.cells[1]}};
        // These are the rows in which the save must succeed: both entries are stored, and AMA
        // keeps whatever it had, 1/40 or the Weak written elsewhere.
        if (named.isEmpty()) {
            QCOMPARE(saveAutoimmune(entries, qv::UserCode).stored, 2);
            QCOMPARE(ib::stored(100, "ASMA")["Result"].toString(), QStringLiteral("Negative"));
            QCOMPARE(ib::stored(100, "AMA")["Result"].toString(),
                     elsewhere.isEmpty() ? QStringLiteral("1/40") : QStringLiteral("Weak"));
            return;
        }
        // QFAIL leaves the test function, so it is reached just when the save did not throw. An
        // exception of another type is not caught here and fails the test too.
        try {
            saveAutoimmune(entries, qv::UserCode);
            QFAIL("saved over a result changed elsewhere");
        } catch (const db::ChangedElsewhere& e) {
            // One name is expected although the save has two entries: the entry that did not
            // change is not to be reported.
            QCOMPARE(e.columns(), QStringList{named});
            // Validated since the listing: refused as validated, in the lock's sentence.
            QCOMPARE(e.lockTaken(), elsewhere.contains(QLatin1String("SET Valid = 1")));
        }
        // ANA comes before ASMA in the entries, so where ASMA refuses the save, an ANA result
        // already written must have been undone, and the ANA request must still be there.
        QCOMPARE(ib::count("SELECT COUNT(*) FROM ImmResults WHERE Operator = ?", {qv::UserCode}), before);
        QCOMPARE(ib::count("SELECT COUNT(*) FROM ImmRequests WHERE SampleID = 100 AND Code = 'ANA'"), 1);
    }

    void immunologyListText()
    {
        // The stored text has a blank on both sides and is expected back without them. The entry
        // for P belongs to another ListType, so asking for P must give nothing although the code
        // exists in the table.
        db::insert(db::Cnxn(0), "Lists", {{"ListType", "IR"}, {"Code", "N"}, {"Text", " Negative "}});
        db::insert(db::Cnxn(0), "Lists", {{"ListType", "XX"}, {"Code", "P"}, {"Text", "Positive"}});
        QCOMPARE(immunologyResultText("N"), std::optional<QString>(QStringLiteral("Negative")));
        QCOMPARE(immunologyResultText("P"), std::nullopt);
        // The quotes are part of the code looked for. No entry has such a code, so the answer is
        // empty; were the text to become part of the SQL condition, the N entry could match.
        QCOMPARE(immunologyResultText("N' OR '1'='1"), std::nullopt);
    }

    void hivRangeRefusals_data()
    {
        // The bounds are given as text, as typed in the boxes, so that the rows also cover what
        // cannot be read as a number.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a box without a number") << "1a" << "5" << "HIV" << "Number must be Numeric";
        QTest::newRow("an empty box") << "" << "5" << "HIV" << "Number must be Numeric";
        QTest::newRow("equal numbers") << "100" << "100" << "HIV" << "From must be less than to !";
        QTest::newRow("upside down") << "104" << "100" << "HIV" << "From must be less than to !";
        // Both ends count: 1 to 1000 is 1000 numbers and passes with an empty refusal, while 1 to
        // 1001 is one too many.
        QTest::newRow("a thousand numbers pass") << "1" << "1000" << "HIV" << "";
        QTest::newRow("more than a thousand") << "1" << "1001" << "HIV"
                                              << "At most 1000 numbers can be entered at once.";
        QTest::newRow("no HIV code") << "100" << "104" << "" << hivNoCode();
    }
    void hivRangeRefusals()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        // qv::HIVCODE is shared by the whole program and outlives a test function, so each row
        // sets its own value, and the last row sets it empty.
        qv::HIVCODE.setAll(code);
        QCOMPARE(hivRangeRefusal(qv::results::sampleNumber(from), qv::results::sampleNumber(to)), refusal);
    }

    void hivKeepsWhatIsStoredAndSkipsUnregisteredNumbers()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        // 103 is left out on purpose: it is the number in the range without demographics. The
        // blanks around the names check that the listing trims them.
        for (qint64 n : {100, 101, 102, 104})
            addPatient(n, QStringLiteral(" PAT %1 ").arg(n));
        ib::immResult(102, "HIV", "Pos", 1);
        const QList<HivRow> rows = hivRows(100, 104);
        // The list has a row for each number from 100 to 104, registered or not, so the index of a
        // row is its number less 100.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].name, QStringLiteral("PAT 100"));
        QCOMPARE(rows[2].stored, std::optional<QString>(QStringLiteral("Pos")));
        QVERIFY(!rows[3].hasDemographics);
        QCOMPARE(rows[3].stored, std::nullopt);

        // The screen offers only the numbers listed without a result.
        const HivSaved s = saveHiv({{100, "Neg"}, {101, "Pos"}, {103, "Neg"}, {104, "Neg"}}, qv::UserCode);
        // An unregistered number does not refuse the save. 103 is reported in noDemographics and
        // gets no row, while the three others are stored.
        QCOMPARE(s.stored, (QList<qint64>{100, 101, 104}));
        QCOMPARE(s.noDemographics, QList<qint64>{103});
        // 102 was not among the entries, so its earlier result has to be there unchanged.
        QCOMPARE(ib::stored(102, "HIV")["Result"].toString(), QStringLiteral("Pos"));
        QCOMPARE(ib::stored(101, "HIV")["Result"].toString(), QStringLiteral("Pos"));
        QCOMPARE(ib::stored(103, "HIV").count(), 0);
        const db::Row neg = ib::stored(100, "HIV");
        QCOMPARE(neg["Result"].toString(), QStringLiteral("Neg"));
        // HIV results are stored as validated at once, unlike the autoimmune results, which are
        // stored with Valid 0.
        QCOMPARE(neg["Valid"].toInt(), 1);
        QCOMPARE(neg["Printed"].toInt(), 0);
        QCOMPARE(neg["Operator"].toString(), qv::UserCode);
        QCOMPARE(neg["SampleType"].toString(), QStringLiteral("S"));
        QVERIFY(!neg["RunDate"].isNull());

        // Without an HIV code there is nothing to store a result under, so the save must throw
        // even though 104 is registered.
        qv::HIVCODE.setAll(QString());
        QVERIFY_THROWS_EXCEPTION(qv::Error, saveHiv({{104, "Neg"}}, qv::UserCode));
    }

    // A number listed without a result whose result another workstation stored
    // since refuses the save, naming the number; nothing of it is stored.
    void hivResultStoredElsewhereSinceTheListing()
    {
        qv::HIVCODE.setAll(QStringLiteral("HIV"));
        for (qint64 n : {100, 101})
            addPatient(n, QStringLiteral("PAT %1").arg(n));
        // Index 1 is number 101. It has to be listed without a result first, since that is the
        // state the save assumes.
        QCOMPARE(hivRows(100, 101).value(1).stored, std::nullopt);
        ib::immResult(101, "HIV", "Pos", 1);
        // 100 has no conflict and comes first in the save, so finding no row for it below proves
        // that the refusal of 101 undid or prevented its storing too.
        try {
            saveHiv({{100, "Neg"}, {101, "Neg"}}, qv::UserCode);
            QFAIL("stored over a result stored elsewhere");
        } catch (const db::ChangedElsewhere& e) {
            QCOMPARE(e.columns(), QStringList{"101"});
        }
        QCOMPARE(ib::stored(100, "HIV").count(), 0);
        QCOMPARE(ib::stored(101, "HIV")["Result"].toString(), QStringLiteral("Pos"));
        // The operator shows that this is still the row stored elsewhere, not one rewritten by the
        // refused save.
        QCOMPARE(ib::stored(101, "HIV")["Operator"].toString(), QStringLiteral("OLD"));
    }
};

QV_TEST(TestImmunologyBatch)
#include "tst_immunologybatch.moc"
