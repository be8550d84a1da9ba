/*
 * Supplies elapsed milliseconds and the date and time, either from the system or from two values
 * moved by hand. The manual flag and both values are shared by the whole process. Moving the
 * manual clock emits moved(), which lets listeners catch up.
 */
#include "frame/core/Clock.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTimeZone>
#include <ctime>

namespace qv {

namespace {
QElapsedTimer& realTimer()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}
bool g_manual = false;
qint64 g_manualMs = 0;
QDateTime g_manualNow;
} // namespace

void PinLocalTimeZone()
{
    if (!qEnvironmentVariableIsEmpty("TZ"))
        return;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // Only a zone the C library can find by its name.
    if (id.isEmpty() || !QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(id)))
        return;
    qputenv("TZ", id);
    tzset();
}

Clock& Clock::instance()
{
    static Clock c;
    return c;
}

qint64 Clock::msecs()
{
    return g_manual ? g_manualMs : realTimer().elapsed();
}

QDateTime Clock::now()
{
    return g_manual ? g_manualNow : QDateTime::currentDateTime();
}

void Clock::setManual(bool manual)
{
    // Only the change from real to manual resets the values; repeating setManual(true) keeps the
    // time already advanced.
    if (manual && !g_manual) {
        g_manualMs = 0;
        g_manualNow = QDateTime::currentDateTime();
    }
    g_manual = manual;
}

bool Clock::isManual() { return g_manual; }

void Clock::advance(qint64 ms)
{
    if (!g_manual || ms <= 0)
        return;
    // Both values move before the signal, so a directly connected handler reads the new time.
    g_manualMs += ms;
    g_manualNow = g_manualNow.addMSecs(ms);
    Q_EMIT instance().moved();
}

void Clock::setNow(const QDateTime& t)
{
    if (!g_manual)
        return;
    // Only the date and time jump; msecs() stays put, so no timer interval passes.
    g_manualNow = t;
    Q_EMIT instance().moved();
}

void Clock::wait(int ms)
{
    if (g_manual) {
        advance(ms);
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(qMax(0, ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace qv

#include "moc_Clock.cpp"
