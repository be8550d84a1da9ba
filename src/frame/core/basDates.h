#pragma once
// Dates, ages and periods shared by the entry screens, histories, definition
// editors and statistics screens. Dates come as the screens hold them, as text
// that qv::IsDate accepts (day-month-year). Each procedure logs its errors
// (a date that is not a date where one is needed) and returns its empty result
// ("", false).
//
// Day counts are the calendar-day boundaries from one date to another, times of
// day ignored, negative when the second is earlier.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv {

// The age at a date as a short text: "0D", "29D" (days below 30.43), "11M"
// (whole months of 30.43 days), "1Yr" from day 366 (days / 365.25 above 1).
// "" when the date of birth is not a date or is later than the date asked.
QString CalcAge(const QString& DoB, const QString& AtDate);
// The same age at a sample's run date, for result views and histories.
QString CalcOldAge(const QString& DoB, const QString& RunDate);
// The age today as a bare number: whole years from one year of age, else days
// (below 30.43) or whole months; "" when the date of birth is not a date or
// lies after today.
QString CalcpAge(const QString& DoB, const QDate& today = QDate::currentDate());

// An age-band limit stored as a day count, as the age-band editors show it:
// "2Y 3M 4D" (years of 365 days, the remainder after whole years of 365.25
// days, months of 30, days of 30.42 rounded halves to even; "0D" at 0; 360
// gives "12M -5D").
QString dmyFromCount(qint64 n);

// A date of birth typed as six digits ddmmyy, as "dd/mm/yyyy". Mode 2 (a past
// date): a date after today moves back 100 years; mode 1 (a future date): a
// date before now moves on 100 years; mode 0: no change; any other mode "".
// A text that is not six characters, or not a date, comes back unchanged.
QString Convert62Date(const QString& text, int mode, const QDateTime& now = QDateTime::currentDateTime());

// True on Monday to Friday from 09:29:01 to 17:30:59 (routine hours); false
// out of hours.
bool IsRoutine(const QDateTime& now = QDateTime::currentDateTime());

// The period presets of the statistics and list screens. Returns the From date
// and sets ToDate, both "dd/mm/yyyy": 0 Last Week, 1 Last Month, 2 Last Full
// Month, 3 Last Quarter, 4 Last Full Quarter, 5 Year To Date, 6 Today. Any other
// index returns "" and leaves ToDate as it was.
QString BetweenDates(int period, QString& ToDate, const QDate& today = QDate::currentDate());

// True when the received date is not before the sample date, the run date not
// before the received date and, when both time boxes hold times, the sample
// date and time not after the received date and time.
bool CheckDateSequence(const QString& SampleDate, const QString& RecDate, const QString& RunDate,
                       const QString& SampleTime, const QString& RecTime);

} // namespace qv
