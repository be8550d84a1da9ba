// The print-validation log: section letters, setting and clearing the
// states, and the archive copy written with each change.
#include "MicroFixture.h"
#include "micro/PrintValidLog.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace microtest;

namespace tst_printvalidlogFile {

const QDateTime At(QDate(2026, 3, 4), QTime(10, 20, 30));

db::Row logRow(qint64 id, const QString& letter)
{
    return row(QStringLiteral("SELECT * FROM PrintValidLog WHERE SampleID = ? AND Department = ?"), {id, letter});
}

qint64 archived(qint64 id)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLogArc WHERE SampleID = ?"), {id});
}

class TestPrintValidLog : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    void letters_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("letter");
        QTest::newRow("lower case") << "urine" << "U";
        QTest::newRow("culture") << "CANDS" << "D";
        QTest::newRow("semen") << "SEMEN" << "Z";
        QTest::newRow("demographics: none") << "DEMOGRAPHICS" << "";
        QTest::newRow("faeces: none") << "FAECES" << "";
    }
    void letters()
    {
        QFETCH(QString, section);
        QFETCH(QString, letter);
        QCOMPARE(qv::SectionLetter(section), letter);
    }

    void firstValidationAddsTheRowOnly()
    {
        qv::UpdatePrintValidLog(10000001, QStringLiteral("urine"), qv::LogSet, qv::LogLeave, QStringLiteral("Tester"), At);
        const db::Row r = logRow(10000001, QStringLiteral("U"));
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["ValidatedBy"].toString(), QStringLiteral("Tester"));
        QCOMPARE(r["ValidatedDateTime"].toDateTime(), At);
        QCOMPARE(r["Printed"].toInt(), 0);
        QCOMPARE(archived(10000001), 0);
        QVERIFY(qv::ValidStatus4MicroDept(10000001, QStringLiteral("U")));
        QVERIFY(qv::IsMicroValid(10000001, 1));
        QVERIFY(!qv::IsMicroValid(10000001, 4));

        qv::UpdatePrintValidLog(10000001, QStringLiteral("FAECES"), qv::LogSet, qv::LogSet, QStringLiteral("Tester"), At);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog"), {}), 1);
    }

    // Validate then un-validate a logged section: each change archives the
    // row it replaces, naming the user; "leave" keeps the printed state.
    void changesAreArchived()
    {
        qv::UpdatePrintValidLog(10000002, QStringLiteral("CANDS"), qv::LogClear, qv::LogSet, QStringLiteral("Printer"), At);
        qv::UpdatePrintValidLog(10000002, QStringLiteral("CANDS"), qv::LogSet, qv::LogLeave, QStringLiteral("Tester"),
                                At.addSecs(60));
        qv::UpdatePrintValidLog(10000002, QStringLiteral("CANDS"), qv::LogClear, qv::LogLeave, QStringLiteral("Tester"),
                                At.addSecs(120));
        QCOMPARE(archived(10000002), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLogArc WHERE ArchivedBy = 'Tester'"), {}), 2);
        const db::Row last = row(QStringLiteral("SELECT * FROM PrintValidLogArc WHERE SampleID = ? ORDER BY "
                                                "ArchiveDateTime DESC LIMIT 1"),
                                 {10000002LL});
        QCOMPARE(last["Valid"].toInt(), 1);
        QCOMPARE(last["ArchiveDateTime"].toDateTime(), At.addSecs(120));
        db::Row r = logRow(10000002, QStringLiteral("D"));
        QCOMPARE(r["Valid"].toInt(), 0);
        QCOMPARE(r["ValidatedBy"].toString(), QString());
        QVERIFY(r["ValidatedDateTime"].isNull());
        QCOMPARE(r["Printed"].toInt(), 1);
        QCOMPARE(r["PrintedBy"].toString(), QStringLiteral("Printer"));

        // Validating with "clear printed" (the validate-all screen) withdraws the print mark.
        qv::UpdatePrintValidLog(10000002, QStringLiteral("CANDS"), qv::LogSet, qv::LogClear, QStringLiteral("Tester"), At);
        r = logRow(10000002, QStringLiteral("D"));
        QCOMPARE(r["Printed"].toInt(), 0);
        QVERIFY(r["PrintedDateTime"].isNull());
    }

    // A change that fails leaves no archive row behind.
    void failedChangeWritesNothing()
    {
        qv::UpdatePrintValidLog(10000003, QStringLiteral("FOB"), qv::LogSet, qv::LogLeave, QStringLiteral("Tester"), At);
        {
            RefuseWrites refuse(QStringLiteral("PrintValidLog"), QStringLiteral("UPDATE"));
            bool raised = false;
            try {
                qv::UpdatePrintValidLog(10000003, QStringLiteral("FOB"), qv::LogClear, qv::LogLeave,
                                        QStringLiteral("Tester"), At);
            } catch (const qv::Error&) {
                raised = true;
            }
            QVERIFY(raised);
        }
        QCOMPARE(archived(10000003), 0);
        QCOMPARE(logRow(10000003, QStringLiteral("F"))["Valid"].toInt(), 1);
    }
};

QV_TEST(TestPrintValidLog)

} // namespace tst_printvalidlogFile

#include "tst_printvalidlog.moc"
