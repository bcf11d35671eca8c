#pragma once

// What the benchmarks that time frames share: turning the event loop until
// something happened, and the middle of a run of figures.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace BenchTurns {

// Runs the event loop without sleeping between turns (QTest's waits sleep
// 10 ms a turn, which would be timed too), until `done` holds or two
// minutes passed; false then.
inline bool runUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(120'000);
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace BenchTurns
