/*
 * Makes PulseAudio connections that carry the program's name and icon. answers() probes for a
 * server on a private main loop, which it tears down before it returns.
 */
#include "Models/Audio/MediaModule/SoundServer.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

namespace Zozodadi::SoundServer {

pa_context* newContext(pa_mainloop_api* api)
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, ZOZODADI_BUNDLE_IDENTIFIER);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, ZOZODADI_APP_ICON);
    // The property list is freed here; the caller gets only the context, which is null when it
    // could not be made.
    pa_context* context = pa_context_new_with_proplist(api, applicationName, properties);
    pa_proplist_free(properties);
    return context;
}

pa_proplist* streamProperties()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, mediaRole);
    return properties;
}

bool answers(std::chrono::milliseconds limit)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = newContext(pa_mainloop_get_api(loop));
    bool ready = false;
    // With NOAUTOSPAWN a missing server is not started, and a failed connect leaves ready false.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const QDeadlineTimer deadline(limit);
        // Each pass waits at most 20 ms, given in microseconds: with 7 ms left, the wait is 7000.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            ready = state == PA_CONTEXT_READY;
            // A ready context gives true; a failed or terminated context, or the passing of the
            // deadline, gives false.
            if (ready || !PA_CONTEXT_IS_GOOD(state) || deadline.hasExpired())
                break;
            // A few milliseconds at a time, so the limit holds even when
            // the server says nothing at all.
            if (pa_mainloop_prepare(loop, int(std::min<qint64>(deadline.remainingTime(), 20)) * 1000) < 0
                || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        // Disconnected only when the connect started; the context and the loop are freed either
        // way.
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return ready;
}

} // namespace Zozodadi::SoundServer
