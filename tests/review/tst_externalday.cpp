// The day's referred tests sent to outside laboratories.
#include "ReviewFixture.h"
#include <QTest>

using namespace reviewtest;
using namespace qv::review;

namespace tst_externalday {

// SentDate comes in as a QVariant so that a caller can pass a date with a time or the null from
// db::nullDateTime(). Result is the same "R" in each row, as the tests check the sent date and the
// leading cells.
void addExt(qint64 sample, const QString& analyte, const QVariant& sent)
{
    db::exec(0, QStringLiteral("INSERT INTO ExtResults (SampleID, Analyte, SentDate, Result) VALUES (?, ?, ?, ?)"),
             {sample, analyte, sent, QStringLiteral("R")});
}

} // namespace tst_externalday

using namespace tst_externalday;

// QTest calls init() before each test function and again before each data row, so sample 101 can
// be inserted afresh for each row of theWholeDayIsListed.
class TestExternalDay : public QObject {
    Q_OBJECT
private slots:
    void init() { reset(); }

    void theWholeDayIsListed_data()
    {
        // The day runs from its own midnight, included, to the next midnight, left out. The rows
        // at 22:59:59 and 23:30 lie on either side of 23:00, so a window that closed an hour early
        // would lose the second one.
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<bool>("listed");
        QTest::newRow("sent at midnight") << QVariant(QDateTime(Day, QTime(0, 0))) << true;
        QTest::newRow("sent at 22:59:59") << QVariant(QDateTime(Day, QTime(22, 59, 59))) << true;
        QTest::newRow("sent at 23:30") << QVariant(QDateTime(Day, QTime(23, 30))) << true;
        QTest::newRow("sent at 23:59:59 the day before") << QVariant(QDateTime(Day.addDays(-1), QTime(23, 59, 59)))
                                                         << false;
        QTest::newRow("sent the next midnight") << QVariant(QDateTime(Day.addDays(1), QTime(0, 0))) << false;
        QTest::newRow("never sent") << db::nullDateTime() << false;
    }
    void theWholeDayIsListed()
    {
        QFETCH(QVariant, sent);
        QFETCH(bool, listed);
        addPatient(101, QStringLiteral("ANNE"));
        addExt(101, QStringLiteral("Vitamin D"), sent);
        QCOMPARE(readExternalDay(Day).size(), listed ? 1 : 0);
    }

    void eachTestOfASampleIsARow()
    {
        addPatient(101, QStringLiteral("ANNE"), QStringLiteral("Ward A"), QStringLiteral("DR WHO"), QStringLiteral("DR GP"));
        // Vitamin D goes in first, yet Copper is expected in rows[0], so the order has to come
        // from the reading and not from the inserts.
        for (const char* a : {"Vitamin D", "Copper", "Zinc"})
            addExt(101, QString::fromLatin1(a), QDateTime(Day, QTime(10, 0)));
        const QList<ExtRow> rows = readExternalDay(Day);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(extTotalCaption(int(rows.size())), QStringLiteral("Total records found: 3"));
        QCOMPARE(rows[0].cells().mid(0, 5), (QStringList{QStringLiteral("101"), QStringLiteral("ANNE"),
                                                         QStringLiteral("Copper"), QStringLiteral("DR GP"),
                                                         QStringLiteral("Ward A")}));
    }

    void thePrintedLineCutsAndPadsItsFields()
    {
        // Seven values go in, but the expected length is five fields and four bars: 10 + 20 + 35 +
        // 20 + 18 + 4 = 107. The last two values add nothing to it.
        const QString line = extPrintLine({QStringLiteral("12345678901"), QStringLiteral("ANNE"), QStringLiteral("Copper"),
                                           QStringLiteral("DR GP"), QStringLiteral("A WARD WITH A VERY LONG NAME"),
                                           QStringLiteral("R"), QString()});
        QCOMPARE(line.size(), 10 + 20 + 35 + 20 + 18 + 4);
        // Eleven digits lose their last one in a field of ten; the ward below is cut after 18
        // characters, at the end of "VERY".
        QCOMPARE(line.section(QLatin1Char('|'), 0, 0), QStringLiteral("1234567890"));
        QCOMPARE(line.section(QLatin1Char('|'), 4, 4), QStringLiteral("A WARD WITH A VERY"));
        QCOMPARE(extTitle(Day), QStringLiteral("External End of Day report for 12/Mar/2024"));
    }
};

QV_TEST(TestExternalDay)
#include "tst_externalday.moc"
