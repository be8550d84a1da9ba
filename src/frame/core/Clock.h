#pragma once
// The program's clock: a monotonic count of milliseconds that does not wrap at
// midnight (for waits and inactivity counts) and the workstation's date and
// time. Tests switch it to manual and move it by hand; everything that waits
// or counts seconds then follows the manual clock at once.
//
//   qv::Clock::setManual(true);
//   qv::Clock::advance(60'000);   // inactivity counters see one minute pass
#include <QDateTime>
#include <QObject>

namespace qv {

// Names the workstation's time zone in TZ when nothing does. Without it the C
// library checks /etc/localtime again at every local-time conversion (dozens
// for one sample on a screen); with it the zone is read once. The zone, and so
// every time, stays the same. Call it first thing in main().
void PinLocalTimeZone();

class Clock : public QObject {
    Q_OBJECT
public:
    static Clock& instance();

    // Milliseconds since the program started (manual: since setManual(true)).
    static qint64 msecs();
    // The workstation's local date and time.
    static QDateTime now();

    // Manual mode: the clock stands still until advance() or setNow().
    static void setManual(bool manual);
    static bool isManual();
    static void advance(qint64 ms);
    static void setNow(const QDateTime& t);

    // Pauses for ms milliseconds while the event loop runs (repaints, timers).
    // On the manual clock it advances the clock and returns at once.
    static void wait(int ms);

Q_SIGNALS:
    // The manual clock moved.
    void moved();

private:
    Clock() = default;
};

} // namespace qv
