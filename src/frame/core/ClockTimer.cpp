#include "frame/core/ClockTimer.h"
#include "frame/core/Clock.h"

namespace qv {

ClockTimer::ClockTimer(int intervalMs, QObject* parent) : QObject(parent), m_interval(qMax(1, intervalMs))
{
    // The real timer only wakes the poll; the count follows the program's clock.
    m_timer.setInterval(qMin(m_interval, 1000));
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::poll);
    connect(&Clock::instance(), &Clock::moved, this, &ClockTimer::poll);
}

void ClockTimer::start()
{
    if (m_running)
        return;
    m_running = true;
    m_mark = Clock::msecs();
    if (!Clock::isManual())
        m_timer.start();
}

void ClockTimer::stop()
{
    m_running = false;
    m_timer.stop();
}

void ClockTimer::poll()
{
    // A handler that moves the clock itself (a wait) must not fire us again
    // from inside; the outer loop counts what passed.
    if (!m_running || m_polling)
        return;
    m_polling = true;
    if (Clock::msecs() < m_mark) // the clock was switched between real and manual
        m_mark = Clock::msecs();
    while (m_running && Clock::msecs() - m_mark >= m_interval) {
        m_mark += m_interval;
        Q_EMIT timeout();
    }
    m_polling = false;
}

} // namespace qv

#include "moc_ClockTimer.cpp"
