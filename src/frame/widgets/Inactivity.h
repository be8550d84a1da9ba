#pragma once
// A count of whole seconds without activity, on the program's clock, as the
// screens' one-second inactivity timers keep it. It counts only while started;
// at the limit it says so once (expired) and stops.
#include <QObject>
#include <QTimer>

namespace qv {

class InactivityCount : public QObject {
    Q_OBJECT
public:
    explicit InactivityCount(QObject* parent = nullptr);

    void setLimit(int seconds);     // 0 or less: never expires
    int limit() const { return m_limit; }
    int count() const { return m_count; }
    bool isRunning() const { return m_running; }

    void start();                   // counts on from the present count
    void stop();                    // the count keeps its value
    void reset();                   // back to 0 (activity)
    // Counts the seconds that passed since the last look (the timer does this).
    void poll();

Q_SIGNALS:
    void ticked(int count);
    void expired();

private:
    QTimer m_timer;
    qint64 m_mark = 0;
    int m_count = 0;
    int m_limit = 0;
    bool m_running = false;
};

} // namespace qv
