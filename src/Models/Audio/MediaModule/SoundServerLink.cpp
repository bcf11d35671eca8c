/*
 * Watches one sound server connection on a detached thread. It tells answered once the context is
 * ready, then waits with no timeout until the connection fails and tells lost. If the context
 * never gets ready in time, it tells unanswered. Events reach the listener through queued calls on
 * the application's thread. Hanging up only flags the shared state and wakes the loop, and the
 * thread then frees its own connection.
 */
#include "Models/Audio/MediaModule/SoundServerLink.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <mutex>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <thread>

namespace Zozodadi {

// What the link and its thread share: the thread owns the connection, the
// link only flags it and wakes its loop.
struct SoundServerLink::Shared {
    std::atomic<bool> hungUp = false;
    std::atomic<bool> lost = false;
    // The thread's loop while it runs; guarded so that a wake-up never
    // reaches a loop being freed.
    std::mutex loopGuard;
    pa_mainloop* loop = nullptr;
    // Application thread only.
    Listener listener;

    void wake()
    {
        // The thread clears loop under this lock before freeing it, so a wake sees either a live
        // loop or none.
        const std::lock_guard guard(loopGuard);
        if (loop)
            pa_mainloop_wakeup(loop);
    }
};

namespace {

using Shared = SoundServerLink::Shared;
using Event = SoundServerLink::Event;

// Hands `event` to the listener on the application's thread, unless the link
// has hung up by then.
void tell(const std::shared_ptr<Shared>& shared, Event event)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application nothing can be queued, so nothing is told.
    if (!application || shared->hungUp)
        return;
    QMetaObject::invokeMethod(
        application,
        [shared, event] {
            // Checked again when the call runs, because the link may have hung up after the event
            // was queued; the capture keeps Shared alive meanwhile.
            if (!shared->hungUp && shared->listener)
                shared->listener(event);
        },
        Qt::QueuedConnection);
}

void run(std::shared_ptr<Shared> shared, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) {
        tell(shared, Event::unanswered);
        return;
    }
    {
        const std::lock_guard guard(shared->loopGuard);
        shared->loop = loop;
    }
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Zozodadi");
    // A context that could not be made or connected skips the loop and is reported as unanswered.
    bool running = context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    const Clock::time_point deadline = Clock::now() + timeout;
    bool answered = false;
    while (running && !shared->hungUp) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state))
            break;
        if (state == PA_CONTEXT_READY && !answered) {
            answered = true;
            tell(shared, Event::answered);
        }
        // Before the answer, the wait is bounded by the deadline, rounded up so it is never zero
        // early. After it, -1 waits until a failure or a wake-up.
        int waitMicroseconds = -1;
        if (!answered) {
            const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            waitMicroseconds = int(left.count());
        }
        running = pa_mainloop_prepare(loop, waitMicroseconds) >= 0 && pa_mainloop_poll(loop) >= 0
            && pa_mainloop_dispatch(loop) >= 0;
    }
    if (!shared->hungUp) {
        // lost is set before the event is queued, so lost() reads true before the listener hears
        // of it.
        if (answered)
            shared->lost = true;
        tell(shared, answered ? Event::lost : Event::unanswered);
    }
    {
        const std::lock_guard guard(shared->loopGuard);
        // Cleared before the loop is freed below, so wake() never reaches a freed loop.
        shared->loop = nullptr;
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
}

} // namespace

SoundServerLink::SoundServerLink(std::chrono::milliseconds timeout, Listener listener)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->listener = std::move(listener);
    // Detached: the thread holds its own share of Shared and ends by itself.
    std::thread(run, m_shared, timeout).detach();
}

SoundServerLink::~SoundServerLink()
{
    // No join. The flag stops the loop and any event already queued, and the wake ends a poll that
    // would otherwise wait forever once answered.
    m_shared->hungUp = true;
    m_shared->listener = nullptr;
    m_shared->wake();
}

bool SoundServerLink::lost() const
{
    return m_shared->lost;
}

} // namespace Zozodadi
