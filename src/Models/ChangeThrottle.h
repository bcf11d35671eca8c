#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace Zozodadi {

// Announces the changes of one value at most once per interval: a change
// after a quiet interval is announced at once, the changes that follow it
// within the interval once at its end, together. Whoever is told reads the
// value as it stands then, so no change is lost, and a flood of changes
// costs the listeners a bounded number of announcements a second.
class ChangeThrottle {
public:
    ChangeThrottle(std::chrono::milliseconds interval, std::function<void()> announce);

    void changed();
    // A change still waiting is announced now.
    void flush();

private:
    void announceNow();

    QTimer m_interval;
    std::function<void()> m_announce;
    bool m_waiting = false;
};

} // namespace Zozodadi
