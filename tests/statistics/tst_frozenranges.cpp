// The reference range a result went out with: every road that validates a
// chemistry result or queues its report freezes the range shown at that
// moment, so a later edit of the definition changes neither what the screens
// show nor what a reprint prints. Also: the audit screens do not show the
// freeze as somebody's edit.
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "history/ResultViewer.h"
#include "results/BIEResults.h"
#include "results/ChemistryStore.h"
#include "results/PrintQueue.h"
#include "review/CoagBgaSummary.h"
#include "review/EndOfDay.h"
#include "review/ImmunologyBatch.h"
#include "statistics/ArchiveViews.h"
#include "statistics/AuditTrail.h"
#include "statistics/AuditWriter.h"
#include "statistics/BulkPrinting.h"
#include "support/TestSupport.h"
#include <QTest>

namespace tstfrozenranges {

constexpr qint64 kSample = 41;
const QDate kRunDay = QDate::currentDate().addDays(-1);

// Immunology and endocrinology definitions carry the category a sample
// without one is read with.
QString categoryOf(const QString& dept)
{
    return dept == QLatin1String("Bio") || dept == QLatin1String("Bga") ? QString() : QStringLiteral("Default");
}

// A woman's sample of yesterday, with one result of test T1 (range 2-6 for
// both sexes) stored as an analyser stores it: no frozen range.
void storeAsAnAnalyserDoes(const QString& dept, const QString& code, const QString& value, int valid)
{
    if (!db::exists(0, QStringLiteral("SELECT 1 FROM Demographics WHERE SampleID = ?"), {kSample}))
        db::insert(db::Cnxn(0), QStringLiteral("Demographics"),
               {{"SampleID", kSample},
                {"DoB", QDate(1970, 5, 1)},
                {"Sex", QStringLiteral("F")},
                {"RunDate", kRunDay},
                {"Ward", QStringLiteral("Ward 3")},
                {"Clinician", QStringLiteral("Dr Who")}});
    db::insert(db::Cnxn(0), dept + QStringLiteral("TestDefinitions"),
               {{"Code", code},
                {"ShortName", QString(code + QStringLiteral("s"))},
                {"LongName", QString(code + QStringLiteral(" long"))},
                {"SampleType", QStringLiteral("S")},
                {"DP", 1},
                {"InUse", 1},
                {"AgeFromDays", 0},
                {"AgeToDays", 60000},
                {"MaleLow", 2.0},
                {"MaleHigh", 6.0},
                {"FemaleLow", 2.0},
                {"FemaleHigh", 6.0},
                {"FlagMaleLow", 1.0},
                {"FlagMaleHigh", 7.0},
                {"FlagFemaleLow", 1.0},
                {"FlagFemaleHigh", 7.0},
                {"PlausibleLow", 0.0},
                {"PlausibleHigh", 1000.0},
                {"PrintPriority", 1},
                {"Printable", 1},
                {"Category", categoryOf(dept)}});
    if (value.isEmpty())
        return;
    db::insert(db::Cnxn(0), dept + QStringLiteral("Results"),
               {{"SampleID", kSample},
                {"Code", code},
                {"Result", value},
                {"SampleType", QStringLiteral("S")},
                {"RunDate", kRunDay},
                {"RunTime", kRunDay.startOfDay().addSecs(9 * 3600)},
                {"Valid", valid},
                {"Printed", 0}});
}

// The definition edited after the result went out.
void editTheDefinition(const QString& dept)
{
    db::exec(0, QStringLiteral("UPDATE %1TestDefinitions SET MaleLow = 3, FemaleLow = 3, MaleHigh = 8, FemaleHigh = 8")
                    .arg(dept));
}

qv::EntryPrint entryPrint(int tab)
{
    qv::EntryPrint p;
    p.SampleID = kSample;
    p.tab = tab;
    p.sources = {QStringLiteral("Ward 3"), QStringLiteral("Dr Who"), QString()};
    return p;
}

int entryTab(const QString& dept)
{
    return dept == QLatin1String("Bio") ? 2 : dept == QLatin1String("End") ? 4 : dept == QLatin1String("Bga") ? 5 : 6;
}

// Runs one road on the sample, as the screen named by the road would.
void runRoad(const QString& road, const QString& dept)
{
    const QString user = qv::UserCode;
    const qv::RequestSources sources{QStringLiteral("Ward 3"), QStringLiteral("Dr Who"), QString()};
    if (road == QLatin1String("entry print")) {
        qv::QueueEntryPrint(entryPrint(entryTab(dept)), [&] {
            if (dept == QLatin1String("Bga"))
                qv::ValidateBloodGasForPrint(kSample, {QStringLiteral("T1")}, user);
            else
                qv::ValidateTests(dept, kSample, {QStringLiteral("T1")}, user);
            return true;
        });
    } else if (road == QLatin1String("entry fax")) {
        qv::EntryFax f;
        f.SampleID = kSample;
        f.tab = entryTab(dept);
        f.faxNumber = QStringLiteral("0123456");
        f.sources = sources;
        qv::QueueEntryFax(f);
    } else if (road == QLatin1String("entry re-print")) {
        if (dept == QLatin1String("Bio"))
            qv::QueueBioReprint(kSample, sources, QString());
        else
            qv::QueueChemistryReprint(dept == QLatin1String("End") ? 0 : dept == QLatin1String("Imm") ? 1 : 2, kSample,
                                      sources, QString(), {QStringLiteral("T1")});
    } else if (road == QLatin1String("entry validate")) {
        if (dept == QLatin1String("Bga")) {
            qv::ValidateBloodGas(kSample, {QStringLiteral("T1")}, user);
        } else {
            qv::ChemistrySave s;
            s.tab = qv::ChemTab(dept == QLatin1String("Bio") ? qv::ChemTab::Bio
                                : dept == QLatin1String("End") ? qv::ChemTab::End
                                                               : qv::ChemTab::Imm);
            s.sample = kSample;
            s.validate = true;
            s.runDate = kRunDay;
            qv::SaveChemistryTab(s, user);
        }
    } else if (road == QLatin1String("viewer print")) {
        const int index = dept == QLatin1String("Bio")   ? qv::history::VdBio
                          : dept == QLatin1String("End") ? qv::history::VdEnd
                          : dept == QLatin1String("Bga") ? qv::history::VdBga
                                                         : qv::history::VdImm;
        qv::history::QueueViewerPrint(index, kSample, 0, QString());
    } else if (road == QLatin1String("block validate")) {
        qv::review::blockValidate(dept == QLatin1String("Bio")   ? qv::review::EodDept::Biochemistry
                                  : dept == QLatin1String("End") ? qv::review::EodDept::Endocrinology
                                                                 : qv::review::EodDept::Immunology,
                                  {QString::number(kSample)}, user);
    } else if (road == QLatin1String("blood gas summary")) {
        qv::review::validateBgaSummary({QString::number(kSample)}, kRunDay, user);
    } else if (road == QLatin1String("range print")) {
        qv::statistics::QueueRangeSample(dept == QLatin1String("Bio")   ? qv::statistics::RangeDept::Biochemistry
                                         : dept == QLatin1String("End") ? qv::statistics::RangeDept::Endocrinology
                                                                        : qv::statistics::RangeDept::Immunology,
                                         kSample);
    } else if (road == QLatin1String("department report")) {
        if (dept == QLatin1String("Bio"))
            qv::PrintResultBioWin(kSample);
        else if (dept == QLatin1String("End"))
            qv::PrintResultEndWin(kSample);
        else if (dept == QLatin1String("Imm"))
            qv::PrintResultImmWin(kSample);
        else
            qv::PrintResultBGA(kSample);
    } else if (road == QLatin1String("bad sample mark")) {
        qv::MarkResultValidPrinted(dept == QLatin1String("Bio") ? qv::ChemTab::Bio
                                   : dept == QLatin1String("End") ? qv::ChemTab::End
                                                                  : qv::ChemTab::Imm,
                                   kSample, QStringLiteral("T1"), user);
    } else {
        QFAIL(qPrintable(QStringLiteral("no road ") + road));
    }
}

} // namespace tstfrozenranges

using namespace tstfrozenranges;

class TestFrozenRanges : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        qvtest::logOnTester();
    }
    void cleanup() { qv::HIVCODE.reset(); }

    // Female, range 2-6, result 6.5 (high) stored without a frozen range; the
    // road runs; the definition is then edited to 3-8: the result still shows
    // 2-6, as it went out.
    void theRangeStaysAsItWentOut_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<int>("valid"); // as the analyser left the row
        for (const char* d : {"Bio", "End", "Imm", "Bga"}) {
            const QString dept = QString::fromLatin1(d);
            for (const char* road : {"entry print", "entry fax", "entry re-print", "entry validate", "viewer print",
                                     "department report"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(road), dept)))
                    << QString::fromLatin1(road) << dept << (QLatin1String(road) == "entry re-print" ? 1 : 0);
        }
        for (const char* d : {"Bio", "End", "Imm"}) {
            const QString dept = QString::fromLatin1(d);
            QTest::newRow(qPrintable(QStringLiteral("block validate, %1").arg(dept))) << "block validate" << dept << 0;
            QTest::newRow(qPrintable(QStringLiteral("range print of a validated result, %1").arg(dept)))
                << "range print" << dept << 1;
            QTest::newRow(qPrintable(QStringLiteral("bad sample mark, %1").arg(dept))) << "bad sample mark" << dept << 0;
        }
        QTest::newRow("blood gas summary, Bga") << "blood gas summary" << "Bga" << 0;
    }
    void theRangeStaysAsItWentOut()
    {
        QFETCH(QString, road);
        QFETCH(QString, dept);
        QFETCH(int, valid);
        storeAsAnAnalyserDoes(dept, QStringLiteral("T1"), QStringLiteral("6.5"), valid);
        runRoad(road, dept);
        QVERIFY2(db::scalar(0, QStringLiteral("SELECT COALESCE(DefIndex, 0) FROM %1Results").arg(dept)).toLongLong() > 0,
                 "the result went out without a frozen range");
        editTheDefinition(dept);
        const auto shown = qv::BIEResults::Load(dept, QString::number(kSample), QStringLiteral("Results"), 0, 0, 0,
                                                categoryOf(dept));
        QVERIFY(shown && shown->Count() == 1);
        QCOMPARE(shown->Item(1)->Low, 2.0);
        QCOMPARE(shown->Item(1)->High, 6.0);
        QCOMPARE(shown->Item(1)->FlagHigh, 7.0);
    }

    // The HIV batch stores its results valid: they keep today's range.
    void theHivBatchFreezesWhatItValidates()
    {
        qv::HIVCODE.setAll(QStringLiteral("T1"));
        storeAsAnAnalyserDoes(QStringLiteral("Imm"), QStringLiteral("T1"), QString(), 0);
        const qv::review::HivSaved saved = qv::review::saveHiv({{kSample, QStringLiteral("Neg")}}, qv::UserCode);
        QCOMPARE(saved.stored, QList<qint64>{kSample});
        editTheDefinition(QStringLiteral("Imm"));
        const auto shown = qv::BIEResults::Load(QStringLiteral("Imm"), QString::number(kSample),
                                                QStringLiteral("Results"), 0, 0, 0, QStringLiteral("Default"));
        QVERIFY(shown && shown->Count() == 1);
        QCOMPARE(shown->Item(1)->High, 6.0);
    }

    // A range frozen earlier is kept by every later road; a result without
    // a date of birth stays unfrozen (its range is not known).
    void aFrozenRangeIsNeverMoved()
    {
        storeAsAnAnalyserDoes(QStringLiteral("Bio"), QStringLiteral("T1"), QStringLiteral("6.5"), 1);
        db::exec(0, "INSERT INTO BioDefIndex (NormalLow, NormalHigh, FlagLow, FlagHigh, PlausibleLow, PlausibleHigh) "
                    "VALUES (1, 5, 0, 9, 0, 100)");
        const qint64 earlier = db::scalar(0, "SELECT MAX(DefIndex) FROM BioDefIndex").toLongLong();
        db::exec(0, "UPDATE BioResults SET DefIndex = ?", {earlier});
        qv::QueueBioReprint(kSample, {}, QString());
        QCOMPARE(db::scalar(0, "SELECT DefIndex FROM BioResults").toLongLong(), earlier);

        db::exec(0, "UPDATE BioResults SET DefIndex = NULL");
        db::exec(0, "UPDATE Demographics SET DoB = NULL");
        qv::QueueBioReprint(kSample, {}, QString());
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioResults").isNull());
    }

    // The entry screen's Print of the biochemistry tab is one lean
    // transaction with the freeze in it: no read of the sample's details or
    // results to freeze, one lock of the sample's rows and one of its pending
    // request on the server (so that two workstations printing it at once
    // queue one request), no savepoint for the request row, and fewer
    // statements than before the freeze came (14, the server 15): 8 and 10,
    // one more for a new print row; the server adds the two settings that let
    // the freeze's statements reuse one plan.
    void aPrintRequestFreezesWithoutReadingTheSample()
    {
        storeAsAnAnalyserDoes(QStringLiteral("Bio"), QStringLiteral("T1"), QStringLiteral("6.5"), 0);
        const bool sqlite = db::Cnxn(0).dialect().isSQLite();
        for (int run = 0; run < 2; ++run) { // the first adds the print row, the second reuses it
            QStringList sent;
            db::recordStatements([&](const QString& sql, const QList<QVariant>&) { sent << sql.simplified().left(60); });
            const qint64 before = db::statementCount().statements;
            db::countStatements(true);
            qv::QueueEntryPrint(entryPrint(2),
                                [&] {
                                    qv::ValidateTests(QStringLiteral("Bio"), kSample, {QStringLiteral("T1")},
                                                      qv::UserCode);
                                    return true;
                                },
                                qv::EntrySelection{{{QStringLiteral("T1s"), qv::PrintMark::Tick}}, QString()});
            db::countStatements(false);
            db::recordStatements({});
            const qint64 count = db::statementCount().statements - before;
            QVERIFY2(count == (sqlite ? 8 : 12) + (run == 0 ? 1 : 0), qPrintable(sent.join(QLatin1Char('\n'))));
            QVERIFY2(sent.filter(QStringLiteral("SAVEPOINT"), Qt::CaseInsensitive).isEmpty(),
                     qPrintable(sent.join(QLatin1Char('\n'))));
            for (const QString& sql : sent)
                QVERIFY2(!sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || sql.contains(QLatin1String("pg_advisory"))
                             || sql.contains(QLatin1String("plan_cache_mode")),
                         qPrintable(sql));
            QCOMPARE(sent.filter(QStringLiteral("pg_advisory")).size(), sqlite ? 0 : 2);
        }
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioResults").toLongLong() > 0);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM PrintPending").toInt(), 1);
    }

    // A print request sets back to "not printed" only what was printed: a row
    // already waiting for the printer (and already frozen) is not written
    // again, so it leaves no audit copy; the printed one leaves one.
    void aPrintRequestWritesNoUnchangedRow_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("dept");
        for (const char* d : {"Bio", "End", "Imm"})
            for (const char* road : {"range print", "viewer print", "entry re-print"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(road), QLatin1String(d))))
                    << QString::fromLatin1(road) << QString::fromLatin1(d);
        QTest::newRow("entry re-print, Bga") << "entry re-print" << "Bga";
    }
    void aPrintRequestWritesNoUnchangedRow()
    {
        QFETCH(QString, road);
        QFETCH(QString, dept);
        storeAsAnAnalyserDoes(dept, QStringLiteral("T1"), QStringLiteral("6.5"), 1);
        db::insert(db::Cnxn(0), dept + QStringLiteral("Results"),
                   {{"SampleID", kSample}, {"Code", QStringLiteral("T2")}, {"Result", QStringLiteral("4")},
                    {"SampleType", QStringLiteral("S")}, {"RunDate", kRunDay}, {"Valid", 1}, {"Printed", 1}});
        db::exec(0, QStringLiteral("INSERT INTO %1DefIndex (NormalLow, NormalHigh, FlagLow, FlagHigh, PlausibleLow, "
                                   "PlausibleHigh) VALUES (2, 6, 1, 7, 0, 1000)")
                        .arg(dept));
        db::exec(0, QStringLiteral("UPDATE %1Results SET DefIndex = (SELECT MAX(DefIndex) FROM %1DefIndex)").arg(dept));
        const QString copies = QStringLiteral("SELECT COUNT(*) FROM %1ResultsAudit WHERE Code = ?").arg(dept);
        const int before = db::scalar(0, copies, {QStringLiteral("T1")}).toInt();
        const int printedBefore = db::scalar(0, copies, {QStringLiteral("T2")}).toInt();
        runRoad(road, dept);
        QCOMPARE(db::scalar(0, copies, {QStringLiteral("T1")}).toInt(), before);
        QCOMPARE(db::scalar(0, copies, {QStringLiteral("T2")}).toInt(), printedBefore + 1);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM %1Results WHERE Printed = 0 AND Valid = 1").arg(dept))
                     .toInt(),
                 2);
        QVERIFY(db::exists(0, "SELECT 1 FROM PrintPending WHERE SampleID = ?", {kSample}));
    }

    // The validation freezes the range (the result row is written): the audit
    // screens tell the validation, never a change of DefIndex.
    void theAuditTrailDoesNotShowTheFreezeAsAnEdit()
    {
        storeAsAnAnalyserDoes(QStringLiteral("Bio"), QStringLiteral("T1"), QStringLiteral("6.5"), 0);
        storeAsAnAnalyserDoes(QStringLiteral("Bga"), QStringLiteral("T1"), QStringLiteral("6.5"), 0);
        runRoad(QStringLiteral("entry validate"), QStringLiteral("Bio"));
        runRoad(QStringLiteral("entry validate"), QStringLiteral("Bga"));
        QVERIFY(db::scalar(0, "SELECT DefIndex FROM BioResults").toLongLong() > 0);

        qv::statistics::AuditWriter trail;
        const QList<qv::statistics::AuditTest> tests = qv::statistics::AuditTests(QStringLiteral("BioResults"), kSample);
        QCOMPARE(tests.size(), 1);
        qv::statistics::LoadAudit(trail, QStringLiteral("BioResults"), kSample, tests.first());
        QVERIFY2(trail.plainText().contains(QStringLiteral("Valid")), qPrintable(trail.plainText()));
        QVERIFY2(!trail.plainText().contains(QStringLiteral("DefIndex")), qPrintable(trail.plainText()));

        qv::statistics::AuditWriter archive;
        qv::statistics::FillCurrent(archive, QStringLiteral("BgaResults"), QString::number(kSample),
                                    qv::statistics::ArchiveShow::OnlyChanges);
        QVERIFY2(archive.plainText().contains(QStringLiteral("Valid")), qPrintable(archive.plainText()));
        QVERIFY2(!archive.plainText().contains(QStringLiteral("DefIndex")), qPrintable(archive.plainText()));
    }
};

QV_TEST(TestFrozenRanges)
#include "tst_frozenranges.moc"
