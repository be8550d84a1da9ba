/*
 * Turns elapsed clock time into one tick per whole second, polled by a timer and whenever the
 * clock moves, until the limit stops it.
 */
#include "frame/widgets/Inactivity.h"
#include "frame/core/Clock.h"

namespace qv {

InactivityCount::InactivityCount(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &InactivityCount::poll);
    connect(&Clock::instance(), &Clock::moved, this, &InactivityCount::poll);
}

void InactivityCount::setLimit(int seconds) { m_limit = seconds; }

void InactivityCount::start()
{
    if (m_running)
        return;
    m_running = true;
    // Time spent stopped is not counted.
    m_mark = Clock::msecs();
    m_timer.start();
}

void InactivityCount::stop()
{
    m_running = false;
    m_timer.stop();
}

void InactivityCount::reset()
{
    m_count = 0;
    m_mark = Clock::msecs();
    Q_EMIT ticked(0);
}

void InactivityCount::poll()
{
    if (!m_running)
        return;
    const qint64 now = Clock::msecs();
    while (m_running && now - m_mark >= 1000) {
        // Stepping the mark by whole seconds carries the remainder: after 2500 ms two ticks are
        // sent and 500 ms wait for the next poll.
        m_mark += 1000;
        ++m_count;
        Q_EMIT ticked(m_count);
        if (m_limit > 0 && m_count >= m_limit) {
            // Stopped first, so a slot on expiry may start the count again.
            stop();
            Q_EMIT expired();
        }
    }
}

} // namespace qv

#include "moc_Inactivity.cpp"
