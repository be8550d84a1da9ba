#pragma once
// Numbers and dates as the laboratory's screens, printouts and stored texts
// write and read them, the same on every workstation whatever its locale.
//
// Format patterns (letters of date patterns in either case):
//   numbers  "0" a digit always shown, "#" a digit shown only where significant
//            (0 with "######" shows nothing, 0.5 with "####.0" shows ".5"),
//            "." the decimal point, "," between digits groups thousands,
//            "%" multiplies by 100, "E+00"/"E-00" scientific; up to four
//            sections "positive;negative;zero;empty"; "\x" and "..." are
//            literal, as is any other character. Halves round away from zero.
//   dates    d dd ddd dddd, m mm mmm mmmm (English names always), yy yyyy,
//            h hh (24-hour unless AM/PM or A/P follows), n nn, s ss, q, w;
//            "m"/"mm" after an hour or before seconds is the minute.
// An empty pattern gives the general form (numbers with up to 15 significant
// digits; dates as dd/mm/yyyy, with hh:mm:ss when the time is not midnight).
//
// Dates read from text are day-month-year: "04/05/2001", "4-5-01",
// "04/May/2001", "04 May 2001", with or without a time "10:15" or "10:15:02"
// (also "10:15 PM"); "2001-05-04 10:15:02" (as the database layer writes
// them); or a time alone. Two-digit years 00-29 are 2000-2029, 30-99 are
// 1930-1999.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace qv {

// ---- numbers ----

// The number a text begins with: blanks, tabs and line feeds are skipped
// wherever they stand; a sign, digits, one point and an exponent are read up to
// the first other character ("12.5 mmol" gives 12.5, "abc" 0, "&H1F" 31).
double Val(const QString& text);

// True when the whole text, blanks around it aside, is a number: an optional
// sign, digits with an optional point ("1.", ".5"), thousands grouped by commas
// ("1,000"), an optional exponent ("1E-3"); or "&H" hexadecimal.
bool IsNumeric(const QString& text);

// The value of a text that IsNumeric accepts; raises qv::Error ("Type mismatch")
// for any other text.
double CDbl(const QString& text);

// Rounds to the given number of decimals, an exact half going to the even
// neighbour (2.5 gives 2, 3.5 gives 4, 0.125 to two decimals 0.12). The number
// is taken as its 15-digit decimal form, so 2.675 is an exact half.
double RoundHalfEven(double value, int decimals = 0);

// The whole number nearest to a value, halves to even (2.5 gives 2).
qint64 CLng(double value);

// ---- dates ----

// True when the text is a date, a date and time, or a time (forms above), and
// one the local clock shows: a time inside the hour skipped when the clocks go
// forward is refused as an impossible date is.
bool IsDate(const QString& text);
// True for a date and time of that skipped hour ("29/03/2026 01:30" in
// Ireland), so that a refusal can say why.
bool IsSkippedTime(const QString& text);

// The date and time of such a text (local time); a date alone is at 00:00:00,
// a time alone on 30/12/1899. An invalid QDateTime when the text is no date.
QDateTime CDate(const QString& text);

// ---- Format ----

QString Format(double value, const QString& pattern = {});
QString Format(int value, const QString& pattern = {});
QString Format(qint64 value, const QString& pattern = {});
QString Format(const QDate& value, const QString& pattern = {});
QString Format(const QDateTime& value, const QString& pattern = {});
QString Format(const QTime& value, const QString& pattern = {});
// A text: with a date pattern, a text that is a date is formatted as a date;
// with a number pattern, a numeric text as a number; any other text comes
// back unchanged.
QString Format(const QString& text, const QString& pattern = {});
inline QString Format(const char* text, const QString& pattern = {})
{
    return Format(QString::fromUtf8(text), pattern);
}
// A value read from the database: dates, numbers and texts as above; NULL
// takes the fourth ("empty") section of a number pattern, else "".
QString Format(const QVariant& value, const QString& pattern = {});

// English month and day names (1-based).
QString MonthName(int month, bool abbreviate = false);
QString WeekdayName(int dayOfWeek, bool abbreviate = false); // 1 Monday ... 7 Sunday

} // namespace qv
