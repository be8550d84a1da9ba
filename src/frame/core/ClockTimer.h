#pragma once
// A repeating timer on the program's clock (frame/core/Clock.h): it fires once for
// every whole interval that passes while it runs. On the real clock a QTimer
// drives it; on the manual clock of the tests it fires as the clock is moved,
// once per interval passed, so an advance of a minute fires a 20-second timer
// three times.
#include <QObject>
#include <QTimer>

namespace qv {

class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(int intervalMs, QObject* parent = nullptr);

    int interval() const { return m_interval; }
    bool isActive() const { return m_running; }

    // Starts counting the interval from now (a running timer carries on).
    void start();
    void stop();
    // Enabled as the old timers were: true starts, false stops.
    void setEnabled(bool on) { on ? start() : stop(); }

    // Fires for the intervals passed since the last look (the timer does this).
    void poll();

Q_SIGNALS:
    void timeout();

private:
    QTimer m_timer;
    qint64 m_mark = 0;
    int m_interval;
    bool m_running = false;
    bool m_polling = false;
};

} // namespace qv
