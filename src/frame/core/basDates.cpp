/*
 * Turns dates held as text into ages, day counts, report periods and checks on the order of dates.
 * Text is read with CDate, and each result is tested for validity before it is used. The age
 * functions share two steps, a count of calendar days and then a text chosen by size, though
 * CalcpAge does both itself. The current date or time is passed in by the caller, so the period
 * and routine-hours rules never read the clock.
 */
#include "frame/core/basDates.h"
#include "frame/core/Format.h"
#include "frame/core/modErrorHandler.h"
#include <cmath>

namespace qv {

namespace {

namespace basdates {
const QString kModule = QStringLiteral("basLibrary");
} // namespace basdates
const QString kShared = QStringLiteral("basShared");
const QString kTypeMismatch = QStringLiteral("Type mismatch");

// The age in days from a date of birth to a date; false (and logged) when the
// date asked is not a date, false (quietly) when the birth date is not one.
bool ageInDays(const QString& proc, const QString& DoB, const QString& AtDate, qint64& days)
{
    // The birth date is tested first, so an unreadable one stays quiet even when the other date is
    // unreadable too.
    const QDateTime birth = CDate(DoB);
    if (!birth.isValid())
        return false;
    const QDateTime at = CDate(AtDate);
    if (!at.isValid()) {
        LogError(basdates::kModule, proc, 0, kTypeMismatch);
        return false;
    }
    // Whole calendar days, with the time of day ignored; negative when the date asked lies before
    // the birth, which the callers turn into an empty text.
    days = birth.date().daysTo(at.date());
    return true;
}

QString ageText(qint64 d)
{
    const float y = float(d) / 365.25f; // single precision, as the age texts have always been worked out
    // Strictly more than one year: 365 days is 0.9993 and falls through to 11M, 366 days is 1.002
    // and gives 1Yr.
    if (y > 1)
        return QString::number(qint64(y)) + QStringLiteral("Yr");
    // 30 days still reads 30D; 31 days is 1.02 months and gives 1M.
    if (d < 30.43)
        return QString::number(d) + QLatin1Char('D');
    return QString::number(qint64(double(d) / 30.43)) + QLatin1Char('M');
}

} // namespace

QString CalcAge(const QString& DoB, const QString& AtDate)
{
    qint64 d = 0;
    if (!ageInDays(QStringLiteral("CalcAge"), DoB, AtDate, d) || d < 0)
        return {};
    return ageText(d);
}

QString CalcOldAge(const QString& DoB, const QString& RunDate)
{
    // A run date before the birth date has no age (it used to give a negative day count).
    qint64 d = 0;
    if (!ageInDays(QStringLiteral("CalcOldAge"), DoB, RunDate, d) || d < 0)
        return {};
    return ageText(d);
}

// Uses the same limits as ageText but gives the bare number, so 2 may be years, months or days.
QString CalcpAge(const QString& DoB, const QDate& today)
{
    const QDateTime birth = CDate(DoB);
    if (!birth.isValid())
        return {};
    const qint64 d = birth.date().daysTo(today);
    if (d < 0)
        return {};
    const float y = float(d) / 365.25f;
    if (y > 1)
        return QString::number(qint64(y));
    if (d < 30.43)
        return QString::number(d);
    return QString::number(qint64(double(d) / 30.43));
}

// The day part is written even when zero, the year and month parts only above zero. For 400: 1
// year, 400 - 365 = 35 days left, 1 month, and 35 - 30.42 = 4.58 goes to CLng for the days.
QString dmyFromCount(qint64 n)
{
    const qint64 y = qint64(std::floor(double(n) / 365.0));
    const qint64 r = n - qint64(std::floor(double(y) * 365.25));
    const qint64 m = r / 30; // the month of 30.42 days, taken as 30 for the division
    const qint64 d = CLng(double(r) - double(m) * 30.42);
    QString s;
    if (y > 0)
        s += QString::number(y) + QStringLiteral("Y ");
    if (m > 0)
        s += QString::number(m) + QStringLiteral("M ");
    return s + QString::number(d) + QLatin1Char('D');
}

// Text that is not six characters, or not a date once the slashes are in, comes back unchanged; an
// unknown mode gives an empty text.
QString Convert62Date(const QString& text, int mode, const QDateTime& now)
{
    if (text.size() != 6)
        return text;
    const QString t = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 2);
    const QDateTime dt = CDate(t);
    if (!dt.isValid())
        return text;
    QDate d = dt.date();
    switch (mode) {
    case 0:
        break;
    case 1:
        if (QDateTime(d, QTime(0, 0)) < now)
            d = d.addYears(100);
        break;
    case 2:
        // A day still to come is taken to belong to the century before: 2031 becomes 1931 when now
        // is in 2024.
        if (d > now.date())
            d = d.addYears(-100);
        break;
    default:
        return {};
    }
    return Format(d, QStringLiteral("dd/mm/yyyy"));
}

bool IsRoutine(const QDateTime& now)
{
    if (now.date().dayOfWeek() > 5)
        return false;
    const QTime t = now.time();
    // Milliseconds are dropped, so on weekdays the range runs from 09:29:01 up to the end of
    // 17:30:59.
    const QTime s(t.hour(), t.minute(), t.second());
    return s > QTime(9, 29, 0) && s < QTime(17, 31, 0);
}

// Returns the first day and puts the last in ToDate, which is left untouched when the period is
// unknown.
QString BetweenDates(int period, QString& ToDate, const QDate& today)
{
    QDate from, to = today;
    switch (period) {
    case 0:
        from = today.addDays(-7);
        break;
    case 1:
        from = today.addMonths(-1);
        break;
    case 2: {
        const QDate firstOfThis(today.year(), today.month(), 1);
        from = firstOfThis.addMonths(-1);
        to = firstOfThis.addDays(-1);
        break;
    }
    case 3:
        from = today.addMonths(-3);
        break;
    case 4: {
        const QDate back = today.addMonths(-3);
        // The whole quarter before the current one: 15 May goes back to 15 February, whose quarter
        // starts at month ((2 - 1) / 3) * 3 + 1 = 1, giving 1 January to 31 March.
        from = QDate(back.year(), ((back.month() - 1) / 3) * 3 + 1, 1);
        to = from.addMonths(3).addDays(-1);
        break;
    }
    case 5:
        from = QDate(today.year(), 1, 1);
        break;
    case 6:
        from = today;
        break;
    default:
        return {};
    }
    ToDate = Format(to, QStringLiteral("dd/mm/yyyy"));
    return Format(from, QStringLiteral("dd/mm/yyyy"));
}

bool CheckDateSequence(const QString& SampleDate, const QString& RecDate, const QString& RunDate,
                       const QString& SampleTime, const QString& RecTime)
{
    const QDateTime sample = CDate(SampleDate), rec = CDate(RecDate), run = CDate(RunDate);
    if (!sample.isValid() || !rec.isValid() || !run.isValid()) {
        LogError(kShared, QStringLiteral("CheckDateSequence"), 0, kTypeMismatch);
        return false;
    }
    bool ok = true;
    if (rec.date().daysTo(run.date()) < 0)
        ok = false;
    const qint64 days = sample.date().daysTo(rec.date());
    if (days < 0)
        ok = false;
    const QDateTime st = CDate(SampleTime), rt = CDate(RecTime);
    // The times count only when both can be read; otherwise the dates alone decide. Received 09:30
    // against sampled 10:00 is -30 minutes on the same day and fails, but 1440 - 30 = 1410 on the
    // next day and passes.
    if (st.isValid() && rt.isValid()) {
        // minute boundaries from the sample date and time to the received date and time
        const qint64 minutes = days * 1440 + (rt.time().hour() * 60 + rt.time().minute()) -
                               (st.time().hour() * 60 + st.time().minute());
        if (minutes < 0)
            ok = false;
    }
    return ok;
}

} // namespace qv
