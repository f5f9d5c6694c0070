#pragma once
// The window thread's longest stall while something runs.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Ticks every 2 ms on the window thread; the longest gap between two ticks is the longest stall.
class StallMeter {
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > m_worst) {
            m_worst = now - m_last;
            m_worstAt = m_last;
        }
        m_last = now;
    }
    double worstMs()
    {
        tick();
        return m_worst / 1e6;
    }
    // When the longest stall began, from the meter's start.
    double worstAtMs() const { return m_worstAt / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_worstAt = 0;
};
