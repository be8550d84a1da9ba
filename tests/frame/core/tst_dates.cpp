// Ages, age bands, six-digit dates of birth, routine hours, period presets and
// the order of a sample's dates.
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
#include "support/TestSupport.h"
#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>
#include <ctime>

namespace {
// Tests the qv date helpers, mostly from tables: a slot ending in _data fills the rows, and Qt
// runs the slot of the same base name once per row. Dates go in as dd/mm/yyyy text, written out or
// made by dmy from a QDate. Where a helper depends on the present, the test hands it a fixed day
// or moment, so results do not shift with the calendar. Unusable input may leave a row in the
// ErrorLog table, which some tests read back. The time zone test stands apart, since it changes
// the environment of the whole process and sets TZ again when it ends.
QString dmy(const QDate& d)
{
    return qv::Format(d, "dd/mm/yyyy");
}
} // namespace

class TestDates : public QObject {
    Q_OBJECT
private slots:
    // Qt calls init before each data row as well as before each plain slot, so checks such as the
    // ErrorLog count of 0 in calcAge are not upset by what an earlier case logged.
    void init() { qvtest::clean(); }

    void calcAge_data()
    {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("age");
        const QDate b(2023, 1, 1);
        QTest::newRow("same day") << dmy(b) << dmy(b) << "0D";
        QTest::newRow("1 day") << dmy(b) << dmy(b.addDays(1)) << "1D";
        QTest::newRow("29 days") << dmy(b) << dmy(b.addDays(29)) << "29D";
        QTest::newRow("30 days") << dmy(b) << dmy(b.addDays(30)) << "30D";
        // Days give way to months between 30 and 31 days, so 30 days still reads 30D and not 1M.
        QTest::newRow("31 days") << dmy(b) << dmy(b.addDays(31)) << "1M";
        // 365 / 365.25 is just under 1, so one calendar year after 1 January 2023 is still given
        // in months; 366 days is enough for 1Yr.
        QTest::newRow("365 days") << dmy(b) << dmy(b.addDays(365)) << "11M";
        QTest::newRow("366 days") << dmy(b) << dmy(b.addDays(366)) << "1Yr";
        QTest::newRow("45 years") << "01/Jan/1960" << "02/01/2005" << "45Yr";
        // years are days / 365.25: a birthday itself may still count the year before
        QTest::newRow("birthday") << "04/05/1960" << "04/05/2005" << "44Yr";
        // 1900 was no leap year, so 120 calendar years from it hold 43829 days; the one day more
        // makes 43830, which is exactly 120 x 365.25.
        QTest::newRow("120 years") << "01/01/1900" << "02/01/2020" << "120Yr";
        QTest::newRow("leap year 365") << "29/02/2000" << "28/02/2001" << "11M";
        // Only 70 minutes lie between the two moments, but the calendar day changes once, and that
        // is what counts.
        QTest::newRow("times ignored") << "04/05/2001 23:00" << "05/05/2001 00:10" << "1D";
        QTest::newRow("born after") << dmy(b.addDays(1)) << dmy(b) << "";
        QTest::newRow("no birth date") << "" << dmy(b) << "";
        QTest::newRow("unreadable birth date") << "31/02/2001" << dmy(b) << "";
    }
    void calcAge()
    {
        QFETCH(QString, dob);
        QFETCH(QString, at);
        QFETCH(QString, age);
        QCOMPARE(qv::CalcAge(dob, at), age);
        // CalcOldAge has to give the same text as CalcAge on these rows, so a change that shifts
        // the age bands of one alone fails here.
        QCOMPARE(qv::CalcOldAge(dob, at), age);
        // A missing, impossible or later birth date is ordinary input: the age is empty and no
        // error is logged.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void runDateBeforeBirthHasNoAge()
    {
        // Such a run date used to give a negative day count ("-5D").
        QCOMPARE(qv::CalcOldAge("10/01/2023", "05/01/2023"), QString());
        // The same day is the lower limit: a count of 0 is still an age, and only a run date
        // before the birth gives an empty one.
        QCOMPARE(qv::CalcOldAge("10/01/2023", "10/01/2023"), QStringLiteral("0D"));
    }

    // The second date is held to a stricter rule than the birth date: when it cannot be read the
    // age is empty too, but the failure is logged under CalcAge.
    void unreadableDateAskedIsLogged()
    {
        QCOMPARE(qv::CalcAge("01/01/2000", ""), QString());
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("CalcAge"));
    }

    void calcpAge_data()
    {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("age");
        const QDate today(2024, 6, 15);
        QTest::newRow("years") << "15/06/1980" << "44";
        // The result carries no unit: 366 days gives 1 for a year and 40 days gives 1 for a month,
        // so the text alone does not tell them apart.
        QTest::newRow("366 days") << dmy(today.addDays(-366)) << "1";
        QTest::newRow("months") << dmy(today.addDays(-40)) << "1";
        QTest::newRow("days") << dmy(today.addDays(-10)) << "10";
        QTest::newRow("today") << dmy(today) << "0";
        QTest::newRow("born tomorrow") << dmy(today.addDays(1)) << "";
        QTest::newRow("not a date") << "unknown" << "";
    }
    void calcpAge()
    {
        QFETCH(QString, dob);
        QFETCH(QString, age);
        QCOMPARE(qv::CalcpAge(dob, QDate(2024, 6, 15)), age);
    }

    void dmyFromCount_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0D";
        QTest::newRow("29") << qint64(29) << "29D";
        // 30 days is the first count here with a month part; the day part is written even when it
        // is 0, while a year or month part of 0 is left out.
        QTest::newRow("30") << qint64(30) << "1M 0D";
        QTest::newRow("45") << qint64(45) << "1M 15D";
        // Twelve months of 30.42 days come to 365.04, more than the 360 counted, so the day part
        // is negative: 365.04 - 5 = 360.04, which rounds to 360.
        QTest::newRow("360") << qint64(360) << "12M -5D";
        QTest::newRow("365") << qint64(365) << "1Y 0D";
        QTest::newRow("730") << qint64(730) << "2Y 0D";
        QTest::newRow("2Y 3M 4D") << qint64(825) << "2Y 3M 4D";
        // Four years of 365.25 days are 1461, one more than the count, hence -1D.
        QTest::newRow("1460") << qint64(1460) << "4Y -1D";
        QTest::newRow("120 years") << qint64(43830) << "120Y 0D";
    }
    void dmyFromCount()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(qv::dmyFromCount(n), text);
    }

    void dmyFromCountReadsBackWithTheEditorsFormula()
    {
        // the editors store years x 365.25 + months x 30.42 + days, rounded;
        // a negative day part still gives the count back
        for (qint64 n : {360, 361, 364, 1460}) {
            const QString t = qv::dmyFromCount(n);
            // All three start at 0 because a part may be absent: "12M -5D" has no year part.
            double y = 0, m = 0, d = 0;
            for (const QString& part : t.split(QLatin1Char(' '))) {
                // Val has to take the sign and stop at the unit letter, so "-5D" gives -5.
                const double v = qv::Val(part);
                if (part.endsWith('Y'))
                    y = v;
                else if (part.endsWith('M'))
                    m = v;
                else
                    d = v;
            }
            QCOMPARE(qv::CLng(y * 365.25 + m * 30.42 + d), n);
        }
    }

    void convert62Date_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("out");
        // now: 15 June 2024, noon
        QTest::newRow("birth in 1950") << "010250" << 2 << "01/02/1950";
        QTest::newRow("earlier this year") << "010224" << 2 << "01/02/2024";
        // Mode 2 allows no date after today: 1 December 2024 is still ahead on 15 June 2024, so
        // the year falls back a century to 1924.
        QTest::newRow("later this year") << "011224" << 2 << "01/12/1924";
        QTest::newRow("today stays") << "150624" << 2 << "15/06/2024";
        QTest::newRow("leap day") << "290200" << 2 << "29/02/2000";
        // Mode 1 wants a date after today, so today itself moves on 100 years while tomorrow keeps
        // its year. Mode 2 treats today the other way and leaves it.
        QTest::newRow("future: today moves on") << "150624" << 1 << "15/06/2124";
        QTest::newRow("future: tomorrow stays") << "160624" << 1 << "16/06/2024";
        // Mode 0 leaves the century alone, even for a date still ahead.
        QTest::newRow("no change") << "011224" << 0 << "01/12/2024";
        // A mode that is not known gives an empty text, unlike text that cannot be converted,
        // which comes back as it was typed.
        QTest::newRow("unknown mode") << "010250" << 3 << "";
        QTest::newRow("slashes") << "1/2/50" << 2 << "1/2/50";
        // Six digits are not enough: 99/99/99 is no date, so the text is handed back unchanged.
        QTest::newRow("nines") << "999999" << 2 << "999999";
        QTest::newRow("letters") << "abcdef" << 2 << "abcdef";
        QTest::newRow("eight digits") << "01021950" << 2 << "01021950";
        QTest::newRow("empty") << "" << 2 << "";
    }
    void convert62Date()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, out);
        QCOMPARE(qv::Convert62Date(text, mode, QDateTime(QDate(2024, 6, 15), QTime(12, 0))), out);
    }

    void isRoutine_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("routine");
        const QDate wed(2024, 6, 12);
        QTest::newRow("09:29:00") << QDateTime(wed, QTime(9, 29, 0)) << false;
        // Fractions of a second do not count: half a second past 09:29:00 is still outside, and
        // the routine day begins at 09:29:01.
        QTest::newRow("09:29:00.5") << QDateTime(wed, QTime(9, 29, 0, 500)) << false;
        QTest::newRow("09:29:01") << QDateTime(wed, QTime(9, 29, 1)) << true;
        // The last routine second; the day ends as the clock reaches 17:31:00, not at 17:30:00.
        QTest::newRow("17:30:59") << QDateTime(wed, QTime(17, 30, 59)) << true;
        QTest::newRow("17:31:00") << QDateTime(wed, QTime(17, 31, 0)) << false;
        QTest::newRow("midnight") << QDateTime(wed, QTime(0, 0)) << false;
        QTest::newRow("Monday") << QDateTime(QDate(2024, 6, 10), QTime(9, 30)) << true;
        QTest::newRow("Friday") << QDateTime(QDate(2024, 6, 14), QTime(17, 0)) << true;
        // Noon would be routine on a weekday, so this row and the next test the weekend rule
        // alone.
        QTest::newRow("Saturday") << QDateTime(QDate(2024, 6, 15), QTime(12, 0)) << false;
        QTest::newRow("Sunday") << QDateTime(QDate(2024, 6, 16), QTime(12, 0)) << false;
    }
    void isRoutine()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, routine);
        QCOMPARE(qv::IsRoutine(now), routine);
    }

    void betweenDates_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        const QDate mar(2023, 3, 15);
        QTest::newRow("last week") << mar << 0 << "08/03/2023" << "15/03/2023";
        QTest::newRow("last month") << mar << 1 << "15/02/2023" << "15/03/2023";
        // 31 March less one month would be 31 February, so the start is clipped to the month's
        // last day; the end stays on today.
        QTest::newRow("last month clipped") << QDate(2023, 3, 31) << 1 << "28/02/2023" << "31/03/2023";
        QTest::newRow("full month 15 March") << mar << 2 << "01/02/2023" << "28/02/2023";
        QTest::newRow("full month leap year") << QDate(2024, 3, 15) << 2 << "01/02/2024" << "29/02/2024";
        QTest::newRow("full month January") << QDate(2023, 1, 10) << 2 << "01/12/2022" << "31/12/2022";
        QTest::newRow("last quarter") << QDate(2023, 5, 31) << 3 << "28/02/2023" << "31/05/2023";
        QTest::newRow("full quarter 15 May") << QDate(2023, 5, 15) << 4 << "01/01/2023" << "31/03/2023";
        // The full quarter is the last one completed, so a day in January reaches back into
        // October to December of the year before.
        QTest::newRow("full quarter 15 January") << QDate(2023, 1, 15) << 4 << "01/10/2022" << "31/12/2022";
        QTest::newRow("full quarter 1 July") << QDate(2023, 7, 1) << 4 << "01/04/2023" << "30/06/2023";
        QTest::newRow("year to date") << mar << 5 << "01/01/2023" << "15/03/2023";
        QTest::newRow("today") << mar << 6 << "15/03/2023" << "15/03/2023";
        // A period outside 0 to 6 gives an empty start and leaves the caller's end date alone.
        QTest::newRow("custom") << mar << 7 << "" << "unchanged";
        QTest::newRow("negative") << mar << -1 << "" << "unchanged";
    }
    void betweenDates()
    {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // A marker text, not an empty one, so that an end date left alone can be told from one
        // that was cleared.
        QString toDate = QStringLiteral("unchanged");
        QCOMPARE(qv::BetweenDates(period, toDate, today), from);
        QCOMPARE(toDate, to);
    }

    void checkDateSequence_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("rec");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("sampleTime");
        QTest::addColumn<QString>("recTime");
        QTest::addColumn<bool>("inOrder");
        QTest::newRow("all equal") << "01/03/2024" << "01/03/2024" << "01/03/2024" << "" << "" << true;
        QTest::newRow("equal times") << "01/03/2024" << "01/03/2024" << "01/03/2024" << "10:15" << "10:15" << true;
        // The received time is earlier than the sample time but belongs to the next day; times are
        // compared only when both dates are the same.
        QTest::newRow("in order") << "01/03/2024" << "02/03/2024" << "03/03/2024" << "10:15" << "09:00" << true;
        QTest::newRow("received before sample") << "02/03/2024" << "01/03/2024" << "03/03/2024" << "" << "" << false;
        QTest::newRow("run before received") << "01/03/2024" << "03/03/2024" << "02/03/2024" << "" << "" << false;
        QTest::newRow("received time before sample time") << "01/03/2024" << "01/03/2024" << "01/03/2024" << "10:15"
                                                          << "10:14" << false;
        QTest::newRow("empty time box") << "01/03/2024" << "01/03/2024" << "01/03/2024" << "10:15" << "" << true;
        // A time box with nothing but its colon counts as no time, so there is nothing to compare.
        QTest::newRow("empty mask") << "01/03/2024" << "01/03/2024" << "01/03/2024" << ":" << "09:00" << true;
        // Times are compared to the minute: 10:15:59 and 10:15:00 are both 10:15, so the order
        // holds.
        QTest::newRow("seconds ignored") << "01/03/2024" << "01/03/2024" << "01/03/2024" << "10:15:59" << "10:15:00"
                                         << true;
    }
    void checkDateSequence()
    {
        QFETCH(QString, sample);
        QFETCH(QString, rec);
        QFETCH(QString, run);
        QFETCH(QString, sampleTime);
        QFETCH(QString, recTime);
        QFETCH(bool, inOrder);
        QCOMPARE(qv::CheckDateSequence(sample, rec, run, sampleTime, recTime), inOrder);
    }

    void checkDateSequenceLogsADateThatIsNone()
    {
        QVERIFY(!qv::CheckDateSequence("", "01/03/2024", "01/03/2024", "", ""));
        QCOMPARE(db::scalar(0, "SELECT ProcedureName FROM ErrorLog").toString(), QStringLiteral("CheckDateSequence"));
    }

    // Naming the zone in TZ changes no local time, and a zone named already is kept.
    void pinnedTimeZoneKeepsLocalTimes()
    {
        const QByteArray saved = qgetenv("TZ");
        // A failed check leaves the slot at once, so TZ is set again by a guard. tzset has to
        // follow each change, as the C library goes on using the zone it read before.
        auto restore = qScopeGuard([&] {
            qputenv("TZ", saved);
            tzset();
        });
        // The two instants fall in January 2027 and September 2026, so a zone with summer time is
        // compared under both of its offsets.
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        const QDateTime summer = QDateTime::fromSecsSinceEpoch(1'790'000'000, Qt::UTC);

        // With TZ unset the system's own zone applies; the local times must be taken in this
        // state, before pinning, to have something to compare with.
        qunsetenv("TZ");
        tzset();
        const QString before = instant.toLocalTime().toString(Qt::ISODate);
        const QString beforeSummer = summer.toLocalTime().toString(Qt::ISODate);
        qv::PinLocalTimeZone();
        const QByteArray pinned = qgetenv("TZ");
        // Pinning may leave TZ empty; the name is checked only if one was set, but the local times
        // must match either way.
        if (!pinned.isEmpty())
            QCOMPARE(pinned, QTimeZone::systemTimeZoneId());
        QCOMPARE(instant.toLocalTime().toString(Qt::ISODate), before);
        QCOMPARE(summer.toLocalTime().toString(Qt::ISODate), beforeSummer);

        qputenv("TZ", "Europe/Dublin");
        tzset();
        qv::PinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Dublin"));
    }
};

QV_TEST(TestDates)
#include "tst_dates.moc"
