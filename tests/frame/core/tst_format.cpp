// Number and date formats, Val, IsNumeric, IsDate, rounding and stored colours.
#include "db/SqlError.h"
#include "frame/core/Colours.h"
#include "frame/core/Format.h"
#include "support/TestSupport.h"
#include <QLocale>
#include <QPalette>
#include <QTest>
#include <random>

// Checks how the qv functions turn numbers, texts, dates and stored colours into display text and
// back again. Most tests come in pairs: a slot ending in _data fills a table, and Qt Test runs the
// slot of the same name once for each row. The default locale is process-wide state, switched to
// German before the first test, so an expectation holding an English month or a decimal point also
// shows that the locale is not consulted. Formatting rounds halves away from zero while
// RoundHalfEven and CLng round them to even, so expectations must not be carried from one group to
// the other.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A workstation whose own settings would give other month names and a decimal comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // This sets the C locale rather than the default that was in force before initTestCase, so
    // code running later in the same process sees C.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    // Qt Test calls init before each data row too, so the cleanup is repeated for every line of
    // the tables.
    void init() { qvtest::clean(); }

    void numbers_data()
    {
        // The values of a row must follow the order and types of these columns; QFETCH then picks
        // them up by name and type, so renaming a column means renaming its variable in the test.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("out");
        // A # place shows a digit only where the number has one, so zero leaves an empty text
        // where a 0 place would print 0.
        QTest::newRow("# hides zero") << 0.0 << "######" << "";
        QTest::newRow("# whole") << 123.4 << "######" << "123";
        // The half goes away from zero. Rounding to even would stop at 122.
        QTest::newRow("# rounds") << 122.5 << "######" << "123";
        QTest::newRow("# before point") << 0.5 << "####.0" << ".5";
        QTest::newRow("0.00") << 5.0 << "0.00" << "5.00";
        // As a double, 2.675 lies slightly below the half, so rounding the binary value would give
        // 2.67. The expected 2.68 needs rounding on the decimal digits; 1.005 in the next row is
        // the same case.
        QTest::newRow("decimal half") << 2.675 << "0.00" << "2.68";
        QTest::newRow("decimal half 1.005") << 1.005 << "0.00" << "1.01";
        QTest::newRow("half away from zero") << 2.5 << "0" << "3";
        QTest::newRow("negative half") << -2.5 << "0" << "-3";
        // The sign is settled after rounding: -0.001 becomes 0.00, and a zero carries no minus.
        QTest::newRow("negative to zero") << -0.001 << "0.00" << "0.00";
        QTest::newRow("##0.0") << 12.345 << "##0.0" << "12.3";
        // Rounding 999.96 to one decimal carries through every nine and yields four whole digits
        // for three places. The whole part is never cut to fit the pattern.
        QTest::newRow("carry") << 999.96 << "##0.0" << "1000.0";
        QTest::newRow("more digits than places") << 123456.0 << "#0.0" << "123456.0";
        // Decimal # places drop trailing zeros, but the 0 place before them stays. A zero with a
        // digit after it is kept as well, as the 0.105 row shows.
        QTest::newRow("0.0## short") << 0.5 << "0.0##" << "0.5";
        QTest::newRow("0.0## long") << 0.12345 << "0.0##" << "0.123";
        QTest::newRow("0.0## inner zero") << 0.105 << "0.0##" << "0.105";
        QTest::newRow("0.## small") << 0.05 << "0.##" << "0.05";
        // The point is part of the pattern and is printed even when no decimals follow it.
        QTest::newRow("trailing point") << 5.0 << "#.##" << "5.";
        QTest::newRow("000000") << 42.0 << "000000" << "000042";
        QTest::newRow("000000 wide") << 1234567.0 << "000000" << "1234567";
        QTest::newRow("grouping") << 1234567.891 << "#,##0.00" << "1,234,567.89";
        QTest::newRow("grouping small") << 0.0 << "#,##0" << "0";
        // The percent sign multiplies by 100 before the digits are laid out, so 0.07 becomes 7.0
        // followed by the sign.
        QTest::newRow("percent") << 0.07 << "0.0%" << "7.0%";
        QTest::newRow("literal blank") << 5.0 << "####0.0 " << "5.0 ";
        QTest::newRow("literal blanks") << 5.0 << "####0   " << "5   ";
        // Digits fill the places on both sides of a literal, counted from the right: 1030 puts 30
        // after the colon and 10 before it.
        QTest::newRow("literal between") << 1030.0 << "##:##" << "10:30";
        QTest::newRow("quoted literal") << 3.0 << "0\" mmol\"" << "3 mmol";
        QTest::newRow("escaped") << 3.0 << "0\\h" << "3h";
        // With no place before the point, whole digits are still printed if there are any; 12.5
        // must not shrink to .50.
        QTest::newRow("no integer place") << 12.5 << ".00" << "12.50";
        QTest::newRow("scientific") << 12345.0 << "0.00E+00" << "1.23E+04";
        QTest::newRow("scientific small") << 0.000123 << "0.00E+00" << "1.23E-04";
        // Rounding the mantissa 9.999 gives 10.00, which has to be brought back to 1.00 with the
        // exponent raised by one.
        QTest::newRow("scientific carry") << 9.999 << "0.00E+00" << "1.00E+01";
        // Semicolons part the sections for positive, negative and zero. A filled negative section
        // receives the magnitude, so its brackets replace the minus sign.
        QTest::newRow("negative section") << -5.0 << "0.00;(0.00)" << "(5.00)";
        QTest::newRow("zero section") << 0.0 << "0.00;(0.00);\"nil\"" << "nil";
        // An empty negative section falls back to the first one, and then the minus sign is kept.
        QTest::newRow("empty negative section") << -5.0 << "0.0;;\"nil\"" << "-5.0";
        QTest::newRow("general") << 12.5 << "" << "12.5";
        // Without a pattern the number is shown to 15 significant digits, which hides the binary
        // remainder of 0.1 + 0.2.
        QTest::newRow("general sum") << 0.1 + 0.2 << "" << "0.3";
        QTest::newRow("general third") << 1.0 / 3 << "" << "0.333333333333333";
        QTest::newRow("general negative") << -0.25 << "" << "-0.25";
        QTest::newRow("general whole") << 100.0 << "" << "100";
        // Beyond some size the patternless form switches to an exponent with a sign and at least
        // two digits, here +20 and, in the next row, -07.
        QTest::newRow("general large") << 1e20 << "" << "1E+20";
        QTest::newRow("general tiny") << 1.5e-7 << "" << "1.5E-07";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, out);
        QCOMPARE(qv::Format(value, pattern), out);
    }

    void wholeNumbersKeepEveryDigit()
    {
        // This value does not fit 32 bits and has more digits than the pattern has places; neither
        // may cost a digit.
        QCOMPARE(qv::Format(qint64(9002147483647), "000000"), QStringLiteral("9002147483647"));
        // The minus sign stands outside the places: three places give 012, and the sign is put in
        // front.
        QCOMPARE(qv::Format(qint64(-12), "000"), QStringLiteral("-012"));
        QCOMPARE(qv::Format(7, "000000"), QStringLiteral("000007"));
        QCOMPARE(qv::Format(qint64(0), ""), QStringLiteral("0"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("out");
        QTest::newRow("numeric text") << "12.345" << "0.00" << "12.35";
        QTest::newRow("padded numeric text") << " 7 " << "0.0" << "7.0";
        // Text that is neither a number nor a date comes back untouched. A trailing flag, as in
        // the next row, is enough to stop it counting as a number.
        QTest::newRow("not a number") << "Check" << "0.00" << "Check";
        QTest::newRow("result with flag") << "5.2 H" << "0.0" << "5.2 H";
        QTest::newRow("empty") << "" << "0.00" << "";
        // Day comes before month when such text is read, so 04/05 is the fourth of May.
        QTest::newRow("date text") << "04/05/2001" << "dd/mmm/yyyy" << "04/May/2001";
        QTest::newRow("database text") << "2001-05-04 10:15:02" << "dd/MMM/yyyy HH:mm:ss" << "04/May/2001 10:15:02";
        QTest::newRow("not a date") << "tomorrow" << "dd/mm/yyyy" << "tomorrow";
        QTest::newRow("no pattern") << "12.50" << "" << "12.50";
        QTest::newRow("time text") << "9:5" << "hh:mm" << "09:05";
        // Zeros in a date pattern are literals, so the 10:15 of the value is replaced by the start
        // of the day.
        QTest::newRow("day start") << "04/05/2001 10:15" << "dd/mmm/yyyy 00:00:00" << "04/May/2001 00:00:00";
        // The letters m inside the quotes must not turn this into a date pattern; the places
        // outside them decide.
        QTest::newRow("number, mixed pattern") << "5" << "0.0 \"mmol\"" << "5.0 mmol";
        QTest::newRow("text rounds half up as typed") << "2.675" << "0.00" << "2.68";
        QTest::newRow("negative text rounding to zero has no sign") << "-0.04" << "#0.0" << "0.0";
        QTest::newRow("negative text") << "-12.25" << "#0.0" << "-12.3";
        QTest::newRow("leading zeros of a text") << "007.50" << "###" << "8";
        // 0.4 rounds to zero, and # places show nothing for zero, just as they do for a double.
        QTest::newRow("text below one on # places") << "0.4" << "###" << "";
        QTest::newRow("text carries into a new digit") << "99.96" << "#0.0" << "100.0";
        QTest::newRow("text wider than its places") << "123456" << "0.00" << "123456.00";
        QTest::newRow("text padded by tab and line") << "\t12.5\n" << "0.0" << "12.5";
        QTest::newRow("text of sixteen digits at fifteen") << "1234567890.1234567" << "0.00" << "1234567890.12";
        QTest::newRow("text with a plus sign") << "+5" << "0.0" << "5.0";
        QTest::newRow("text with a point and no decimals") << "5." << "0.0" << "5.0";
        QTest::newRow("text of a point and decimals") << ".25" << "0.0" << "0.3";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, out);
        QCOMPARE(qv::Format(text, pattern), out);
    }

    // A pattern of places alone is laid out on its own road; with an empty
    // negative section added it takes the general one, which must agree.
    void placesOnlyPatternsAgreeWithTheGeneralLayout()
    {
        // The patterns may hold nothing but places and a point, because the test appends a
        // semicolon to reach the other layout. One that already had sections would no longer
        // compare like with like.
        const QStringList patterns{"0", "#", "###", "######", "#0.0", "##0.0", "0.00", "####.0", "###.00", "##.000",
                                   ".00", "000000", "#.", "0.0000"};
        // The seed is fixed so that a failing text turns up again on the next run.
        std::mt19937 random(7);
        // One text in four is negative, since sign draws from 0 to 3 and 0 alone gives the minus.
        std::uniform_int_distribution<int> digits(0, 9), length(1, 18), sign(0, 3);
        for (int n = 0; n < 4000; ++n) {
            QString text = sign(random) == 0 ? QStringLiteral("-") : QString();
            // This gives 1 to 7 whole digits and 0 to 11 decimals, so up to 18 digits in total,
            // more than a double can hold exactly.
            const int whole = length(random) % 7 + 1, decimals = length(random) % 12;
            // The first digit may be 0, so texts with leading zeros are covered as well.
            for (int i = 0; i < whole; ++i)
                text += QChar(u'0' + digits(random));
            // When 12 is drawn there are no decimals, and the point is left out too, which leaves
            // the text of a whole number.
            if (decimals > 0) {
                text += QLatin1Char('.');
                for (int i = 0; i < decimals; ++i)
                    text += QChar(u'0' + digits(random));
            }
            for (const QString& p : patterns) {
                QCOMPARE(qv::Format(text, p), qv::Format(text, p + QLatin1Char(';')));
                QCOMPARE(qv::Format(text.toDouble(), p), qv::Format(text.toDouble(), p + QLatin1Char(';')));
            }
        }
    }

    void databaseValues()
    {
        QCOMPARE(qv::Format(QVariant(QDate(2001, 5, 4)), "dd/mmm/yyyy"), QStringLiteral("04/May/2001"));
        QCOMPARE(qv::Format(QVariant(2.5), "0.00"), QStringLiteral("2.50"));
        QCOMPARE(qv::Format(QVariant(qlonglong(5)), "000"), QStringLiteral("005"));
        QCOMPARE(qv::Format(QVariant(QStringLiteral("abc")), "0.00"), QStringLiteral("abc"));
        // An empty variant gives an empty text under an ordinary pattern, not a formatted zero.
        QCOMPARE(qv::Format(QVariant(), "0.00"), QString());
        // The fourth section is the one for a missing value; here it supplies the text that the
        // previous case lacks.
        QCOMPARE(qv::Format(QVariant(), "0;-0;0;\"none\""), QStringLiteral("none"));
    }

    void dates_data()
    {
        // The table turns on the meaning of m: it is the month unless it follows an hour or
        // precedes seconds, when it is the minutes. Upper or lower case makes no difference, so
        // dd/mm/yyyy hh:mm uses it both ways. The letter n always means minutes here.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("out");
        // Tuesday 4 September 2001, 21:05:07
        QTest::newRow("dd/mmm/yyyy") << "dd/mmm/yyyy" << "04/Sep/2001";
        QTest::newRow("dd/MMM/yyyy hh:mm:ss") << "dd/MMM/yyyy hh:mm:ss" << "04/Sep/2001 21:05:07";
        QTest::newRow("dd/MM/yyyy HH:nn:ss") << "dd/MM/yyyy HH:nn:ss" << "04/09/2001 21:05:07";
        QTest::newRow("dd/mm/yyyy hh:mm") << "dd/mm/yyyy hh:mm" << "04/09/2001 21:05";
        QTest::newRow("dd/mm/yy") << "dd/mm/yy" << "04/09/01";
        QTest::newRow("HH:nn") << "HH:nn" << "21:05";
        QTest::newRow("hh:mm") << "hh:mm" << "21:05";
        // No hour stands before mm here; the seconds after it are what make it minutes.
        QTest::newRow("minutes before seconds") << "mm:ss" << "05:07";
        QTest::newRow("yyyyMMdd") << "yyyyMMdd" << "20010904";
        QTest::newRow("yyyyMMdd HH:mm") << "yyyyMMdd HH:mm" << "20010904 21:05";
        QTest::newRow("iso") << "yyyy-MM-dd hh:mm:ss" << "2001-09-04 21:05:07";
        QTest::newRow("dd mmm yyyy") << "dd mmm yyyy" << "04 Sep 2001";
        QTest::newRow("dd/mmmm/yyyy") << "dd/mmmm/yyyy" << "04/September/2001";
        QTest::newRow("dd/MM hh:mm") << "dd/MM hh:mm" << "04/09 21:05";
        QTest::newRow("short forms") << "d/m/yy h:n:s" << "4/9/01 21:5:7";
        QTest::newRow("day names") << "ddd dddd" << "Tue Tuesday";
        // The AM/PM marker turns the hour to the twelve-hour clock, 21 to 9, and its own case
        // decides the case of the output.
        QTest::newRow("twelve hours") << "h:mm AM/PM" << "9:05 PM";
        QTest::newRow("twelve hours lower") << "hh:mm am/pm" << "09:05 pm";
        QTest::newRow("quoted") << "\"at\" hh:mm" << "at 21:05";
        // Digits in the pattern are copied as they are, which lets a pattern name the end of the
        // day whatever time the value has.
        QTest::newRow("day end") << "dd/MMM/yyyy 23:59:59" << "04/Sep/2001 23:59:59";
        QTest::newRow("general") << "" << "04/09/2001 21:05:07";
    }
    void dates()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, out);
        QCOMPARE(qv::Format(QDateTime(QDate(2001, 9, 4), QTime(21, 5, 7)), pattern), out);
    }

    void monthNamesAreEnglish()
    {
        const QStringList names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Under the German default, names taken from the locale would differ for several months,
        // such as Mai for May, so the loop visits all twelve.
        for (int m = 1; m <= 12; ++m) {
            const QDate d(2024, m, 1);
            QCOMPARE(qv::Format(d, "dd/mmm/yyyy"), QStringLiteral("01/%1/2024").arg(names[m - 1]));
            // and they read back as the same day
            QCOMPARE(qv::CDate(qv::Format(d, "dd/mmm/yyyy")).date(), d);
        }
        // An invalid date formats to an empty text, not to a placeholder date.
        QCOMPARE(qv::Format(QDate(), "dd/mm/yyyy"), QString());
        // A bare date without a pattern shows no time, unlike a QDateTime.
        QCOMPARE(qv::Format(QDate(2024, 2, 29)), QStringLiteral("29/02/2024"));
        QCOMPARE(qv::Format(QTime(7, 3), "hh:mm"), QStringLiteral("07:03"));
    }

    void isDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value"); // invalid: not a date
        const QDateTime none;
        QTest::newRow("dd/mm/yyyy") << "04/05/2001" << QDateTime(QDate(2001, 5, 4), QTime(0, 0));
        QTest::newRow("d/m/yy") << "4/5/01" << QDateTime(QDate(2001, 5, 4), QTime(0, 0));
        // Two-digit years split between 29 and 30: 29 is read as 2029 and 30 as 1930.
        QTest::newRow("yy 29") << "01/02/29" << QDateTime(QDate(2029, 2, 1), QTime(0, 0));
        QTest::newRow("yy 30") << "01/02/30" << QDateTime(QDate(1930, 2, 1), QTime(0, 0));
        QTest::newRow("dd/mmm/yyyy") << "04/May/2001" << QDateTime(QDate(2001, 5, 4), QTime(0, 0));
        QTest::newRow("lower month, time") << "04-may-2001 10:15" << QDateTime(QDate(2001, 5, 4), QTime(10, 15));
        QTest::newRow("blanks") << "04 September 2001" << QDateTime(QDate(2001, 9, 4), QTime(0, 0));
        QTest::newRow("seconds") << "04/05/2001 10:15:02" << QDateTime(QDate(2001, 5, 4), QTime(10, 15, 2));
        QTest::newRow("database") << "2001-05-04 10:15:02.813" << QDateTime(QDate(2001, 5, 4), QTime(10, 15, 2, 813));
        // A time without a date is placed on 30 December 1899, so callers must not take the date
        // part as real.
        QTest::newRow("time alone") << "10:15" << QDateTime(QDate(1899, 12, 30), QTime(10, 15));
        QTest::newRow("pm") << "10:15 PM" << QDateTime(QDate(1899, 12, 30), QTime(22, 15));
        QTest::newRow("around blanks") << "  04/05/2001  " << QDateTime(QDate(2001, 5, 4), QTime(0, 0));
        // A day the month does not have is refused, not rolled over into March.
        QTest::newRow("31 February") << "31/02/2001" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("word") << "abc" << none;
        // Bare numbers, with or without the look of a year, must not count as dates.
        QTest::newRow("number") << "12" << none;
        QTest::newRow("year") << "2001" << none;
        QTest::newRow("day and month") << "1/2" << none;
        QTest::newRow("six digits") << "010250" << none;
        QTest::newRow("nines") << "99/99/99" << none;
        QTest::newRow("hour 25") << "25:00" << none;
        QTest::newRow("bad time") << "04/05/2001 10:75" << none;
        QTest::newRow("empty mask") << "__:__" << none;
        // The German month name is refused although the default locale is German.
        QTest::newRow("unknown month") << "04/Mai/2001" << none;
    }
    void isDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        // One expected value drives both checks: IsDate must agree with its validity, and CDate
        // must report failure by returning an invalid QDateTime instead of throwing as CDbl does.
        QCOMPARE(qv::IsDate(text), value.isValid());
        QCOMPARE(qv::CDate(text), value);
    }

    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Val reads as much of a number as the start of the text offers and ignores the rest; with
        // no number there it gives 0 and no error.
        QTest::newRow("units after") << "12.5 mmol" << 12.5;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Blanks are skipped even between digits, so this reads as 123.
        QTest::newRow("blanks inside") << " 1 2 3" << 123.0;
        QTest::newRow("exponent") << "-3.5e2" << -350.0;
        // An exponent letter without digits after it is dropped, and the 5 before it still counts.
        QTest::newRow("exponent without digits") << "5e" << 5.0;
        QTest::newRow("hex") << "&H1F" << 31.0;
        // Four hex digits are read as a signed 16-bit number, so FFFF is -1 and not 65535.
        QTest::newRow("hex short is 16-bit") << "&HFFFF" << -1.0;
        QTest::newRow("comma stops") << "1,000" << 1.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("minus point") << "-.5" << -0.5;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("greater than") << ">60" << 0.0;
        QTest::newRow("flag after") << "5.2H" << 5.2;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("minus alone") << "-" << 0.0;
        QTest::newRow("many leading zeros") << "0000000000000000000000000012.75" << 12.75;
        // A line feed is skipped like a blank, while a carriage return ends the number.
        QTest::newRow("line break inside") << "4\n2" << 42.0;
        QTest::newRow("carriage return stops") << "4\r2" << 4.0;
        QTest::newRow("long text") << QString(70, QLatin1Char('1')) << 1.1111111111111111e69;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE compares doubles with a relative tolerance, which leaves room in the last
        // digits of long values; an expected 0 must be met exactly.
        QCOMPARE(qv::Val(text), value);
    }

    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
        QTest::newRow("negative") << "-0.5" << true << -0.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "1." << true << 1.0;
        // A comma passes as a thousands mark here, whereas Val stops at it. The next row is
        // refused, so a decimal comma cannot turn 1,5 into 15.
        QTest::newRow("thousands") << "1,000" << true << 1000.0;
        QTest::newRow("decimal comma") << "1,5" << false << 0.0;
        QTest::newRow("exponent") << "1e-3" << true << 0.001;
        QTest::newRow("hex") << "&H10" << true << 16.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("point") << "." << false << 0.0;
        QTest::newRow("sign") << "-" << false << 0.0;
        // The whole text has to be a number; Val would take the 12 and ignore the letter.
        QTest::newRow("trailing letter") << "12a" << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << false << 0.0;
        QTest::newRow("less than") << "<5" << false << 0.0;
        QTest::newRow("leading zeros") << "007.50" << true << 7.5;
        QTest::newRow("plus sign") << "+4.25" << true << 4.25;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("negative point") << "-.5" << true << -0.5;
        QTest::newRow("two signs") << "--5" << false << 0.0;
        QTest::newRow("many digits") << "123456789012345678901" << true << 123456789012345678901.0;
        // Beyond the range of a double: shown as typed, never as an empty number.
        QTest::newRow("beyond range") << "1e400" << false << 0.0;
        QTest::newRow("beyond range, negative") << "-1e400" << false << 0.0;
        QTest::newRow("beyond range, digits") << QString(400, QLatin1Char('9')) << false << 0.0;
        QTest::newRow("largest exponent") << "1e308" << true << 1e308;
        // Too small for a double is treated differently from too large: the value becomes 0 and
        // still counts as numeric.
        QTest::newRow("tiny") << "1e-400" << true << 0.0;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(qv::IsNumeric(text), numeric);
        // IsNumeric is the guard for CDbl: where it says no, CDbl throws qv::Error, and the value
        // column of that row is not looked at.
        if (numeric)
            QCOMPARE(qv::CDbl(text), value);
        else
            QVERIFY_THROWS_EXCEPTION(qv::Error, qv::CDbl(text));
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("out");
        // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, with negative values
        // mirrored.
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("3.5") << 3.5 << 0 << 4.0;
        QTest::newRow("0.5") << 0.5 << 0 << 0.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("-3.5") << -3.5 << 0 << -4.0;
        QTest::newRow("above half") << 2.5000001 << 0 << 3.0;
        QTest::newRow("0.125") << 0.125 << 2 << 0.12;
        QTest::newRow("0.135") << 0.135 << 2 << 0.14;
        // The tie is judged on the decimal digits, not the binary value just below it: 2.675 goes
        // to the even 8, and 2.665 to the even 6.
        QTest::newRow("2.675") << 2.675 << 2 << 2.68;
        QTest::newRow("2.665") << 2.665 << 2 << 2.66;
        // Negative decimals round to the left of the point: 1250 is 12.5 hundreds, and the tie
        // goes to 12.
        QTest::newRow("hundreds") << 1250.0 << -2 << 1200.0;
        QTest::newRow("carry") << 9.96 << 1 << 10.0;
        QTest::newRow("tiny") << 0.0004 << 2 << 0.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, out);
        QCOMPARE(qv::RoundHalfEven(value, decimals), out);
    }

    void wholeNumbersHalvesToEven()
    {
        // CLng follows the same rule for ties, unlike Format, which shows 2.5 as 3 under the
        // pattern 0.
        QCOMPARE(qv::CLng(2.5), qint64(2));
        QCOMPARE(qv::CLng(-3.5), qint64(-4));
        QCOMPARE(qv::CLng(364.96), qint64(365));
    }

    void storedColours_data()
    {
        // A stored colour is a decimal number with red in the lowest byte, then green, then blue.
        // For example 12632064 is 192 * 65536 + 192 * 256 + 0, so blue and green are 192 and red
        // is 0.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QColor>("colour"); // invalid: taken from the palette
        QTest::newRow("red") << "255" << false << QColor(255, 0, 0);
        QTest::newRow("yellow") << "65535" << false << QColor(255, 255, 0);
        QTest::newRow("blue") << "16711680" << false << QColor(0, 0, 255);
        QTest::newRow("light cyan") << "16777088" << false << QColor(128, 255, 255);
        QTest::newRow("message box") << "12632064" << false << QColor(0, 192, 192);
        QTest::newRow("black") << "0" << false << QColor(0, 0, 0);
        // With the top bit of the 32 set, the low part is an index into the system colours:
        // -2147483648 + 15 gives this number and index 15.
        QTest::newRow("button face") << "-2147483633" << true << QColor();
        QTest::newRow("window text") << "-2147483640" << true << QColor();
    }
    void storedColours()
    {
        QFETCH(QString, stored);
        QFETCH(bool, system);
        QFETCH(QColor, colour);
        const qv::StoredColour c = qv::StoredColour::fromText(stored);
        QVERIFY(c.isNumber());
        QCOMPARE(c.isSystem(), system);
        QCOMPARE(c.text(), stored);
        if (!system) {
            QCOMPARE(c.toQColor(), colour);
            QCOMPARE(qv::StoredColour::fromQColor(colour).text(), stored);
        } else {
            // The actual shade depends on the palette in use, so validity is as much as can be
            // asked for here.
            QVERIFY(c.toQColor().isValid());
        }
    }

    void systemColoursFollowThePalette()
    {
        QPalette p;
        p.setColor(QPalette::Button, QColor(1, 2, 3));
        p.setColor(QPalette::ButtonText, QColor(4, 5, 6));
        // A palette with colours of its own shows that the lookup uses the palette passed in:
        // index 15 takes Button, and index 18, hex 12, takes ButtonText.
        QCOMPARE(qv::StoredColour::system(15).toQColor(p), QColor(1, 2, 3));
        QCOMPARE(qv::StoredColour::system(15).text(), QStringLiteral("-2147483633"));
        QCOMPARE(qv::StoredColour::fromValue(0x80000012u).toQColor(p), QColor(4, 5, 6));
        QCOMPARE(qv::StoredColour::fromText("-2147483630").systemIndex(), 18);
        // an unsigned form of a system colour is the same colour, and stays as written
        const auto u = qv::StoredColour::fromText("2147483663");
        // 2147483663 is 2147483648 + 15, the same 32 bits as the negative form, so the values
        // match while the written text is kept for storing back.
        QCOMPARE(u.value(), qv::StoredColour::system(15).value());
        QCOMPARE(u.text(), QStringLiteral("2147483663"));
        // no number
        QVERIFY(!qv::StoredColour::fromText("red").isNumber());
        // Text that is no number, the empty text included, gives an invalid QColor, which callers
        // can test for, rather than black.
        QVERIFY(!qv::StoredColour::fromText("red").toQColor().isValid());
        QVERIFY(!qv::StoredColour::fromText("").toQColor().isValid());
    }

    void colouredCells_data()
    {
        // A cell is stored as text, fore colour and back colour parted by bars, and it counts as
        // coloured from three parts on.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<QString>("fore");
        QTest::addColumn<QString>("back");
        QTest::newRow("empty") << "" << "" << false << "" << "";
        QTest::newRow("text alone") << "Few" << "Few" << false << "" << "";
        // A single colour is not enough: the part after the bar is dropped from the text and
        // neither colour is set.
        QTest::newRow("two parts") << "Few|255" << "Few" << false << "" << "";
        QTest::newRow("three parts") << "Many|255|65535" << "Many" << true << "255" << "65535";
        QTest::newRow("system colours") << "+|-2147483640|-2147483633" << "+" << true << "-2147483640"
                                        << "-2147483633";
        QTest::newRow("empty text with colours") << "|0|16777215" << "" << true << "0" << "16777215";
        // Parts after the third are ignored.
        QTest::newRow("more parts") << "A|1|2|3" << "A" << true << "1" << "2";
    }
    void colouredCells()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(bool, coloured);
        QFETCH(QString, fore);
        QFETCH(QString, back);
        const qv::ColouredCell c = qv::ColouredCell::parse(stored);
        QCOMPARE(c.text, text);
        QCOMPARE(c.coloured, coloured);
        QCOMPARE(c.fore.text(), fore);
        QCOMPARE(c.back.text(), back);
        // The round trip is limited to exactly two bars, because the fourth part of A|1|2|3
        // appears in neither the text nor the two colours checked above.
        if (coloured && stored.count(QLatin1Char('|')) == 2)
            QCOMPARE(c.compose(), stored); // byte for byte
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file; without it the meta-object code would be missing at link time.
QV_TEST(TestFormat)
#include "tst_format.moc"
