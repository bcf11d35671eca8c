#pragma once

#include "Models/Audio/MediaPlayback.h"

#include <functional>
#include <utility>

namespace Zozodadi {

// What every playback of the module tells its owner: its status as it
// changes, and why it stopped by itself.
class PlaybackNotices : public MediaPlayback {
public:
    void setStatusListener(std::function<void()> changed) override { m_changed = std::move(changed); }
    void setHaltListener(std::function<void(Halt)> halted) override { m_halted = std::move(halted); }
    Status status() const override { return m_status; }

protected:
    void setStatus(Status status)
    {
        if (m_status == status)
            return;
        m_status = status;
        if (m_changed)
            m_changed();
    }

    void tellHalt(Halt why)
    {
        if (m_halted)
            m_halted(why);
    }

    // Nothing more is told: the owner let go of the playback.
    void forgetListeners()
    {
        m_changed = nullptr;
        m_halted = nullptr;
    }

private:
    Status m_status = Status::opening;
    std::function<void()> m_changed;
    std::function<void(Halt)> m_halted;
};

} // namespace Zozodadi
