/*
 * Throttles announcements with one single-shot timer. Each announcement restarts the interval; a
 * change while the timer runs is only marked as waiting. The timer's end, or flush(), then
 * announces it.
 */
#include "Models/ChangeThrottle.h"

namespace Zozodadi {

ChangeThrottle::ChangeThrottle(std::chrono::milliseconds interval, std::function<void()> announce)
    : m_announce(std::move(announce))
{
    m_interval.setSingleShot(true);
    m_interval.setInterval(interval);
    QObject::connect(&m_interval, &QTimer::timeout, &m_interval, [this] {
        if (m_waiting)
            announceNow();
    });
}

void ChangeThrottle::changed()
{
    if (m_interval.isActive()) {
        m_waiting = true;
        return;
    }
    announceNow();
}

void ChangeThrottle::flush()
{
    if (m_waiting)
        announceNow();
}

void ChangeThrottle::announceNow()
{
    m_waiting = false;
    // The timer is started before the callback, so a change() made inside the announcement finds
    // the timer running and waits.
    m_interval.start();
    m_announce();
}

} // namespace Zozodadi
