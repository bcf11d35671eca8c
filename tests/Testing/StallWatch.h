#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <ctime>

// How long the event loop of this thread stood still at most while one of
// these lived: a timer that wants to fire every 5 ms notes the longest gap
// between its ticks, and the time since its last tick counts too (work that
// ends a test's wait holds the loop up to the moment it is read).
//
// A gap is counted in the processor time this thread spent in it, not on the
// wall clock: a machine busy with other work (a parallel test run) takes the
// processor away from the thread for a while, which says nothing of the work
// the thread itself did without coming back to its loop.
class StallWatch {
public:
    StallWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] { note(); });
        m_clock.start();
        m_last = threadMs();
        m_tick.start(5);
    }

    qint64 elapsed() const { return m_clock.elapsed(); }
    qint64 longest()
    {
        note();
        return m_longest;
    }

    // The processor time this thread has spent, in milliseconds: what a
    // test times of its own work, whatever else the machine is busy with.
    static qint64 threadMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    }

private:
    void note()
    {
        const qint64 now = threadMs();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
