#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace Zozodadi {

// A connection of the program's own to the sound server, found where every
// client of the sound library finds it: PULSE_SERVER, client.conf's
// "default-server", the X11 root window's property, the user's socket, the
// system-wide one. It is made and kept on a thread of its own, so nothing of
// it waits on the thread that asked: a server that never answers, or a
// remote one, costs that thread nothing. No server is started for it.
//
// While it is kept it tells when the server goes away, as the sound output
// of the same process learns it.
class SoundServerLink {
public:
    enum class Event {
        answered,   // a server accepted the connection in time
        unanswered, // none did, within the time given
        lost,       // the server that answered went away
    };
    using Listener = std::function<void(Event)>;

    // Connects within `timeout`. `listener` hears on the application's
    // thread, once, answered or unanswered, and after answered, lost when
    // it comes. The application object must exist.
    SoundServerLink(std::chrono::milliseconds timeout, Listener listener);
    // Hangs up: nothing more is heard. Never waits for the connection's
    // thread, which ends on its own.
    ~SoundServerLink();
    SoundServerLink(const SoundServerLink&) = delete;
    SoundServerLink& operator=(const SoundServerLink&) = delete;

    // The server that answered went away; from any thread, as soon as the
    // connection's thread knows it (before the listener hears of it).
    bool lost() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace Zozodadi
