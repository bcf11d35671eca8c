#pragma once

#include <chrono>

struct pa_context;
struct pa_mainloop_api;
struct pa_proplist;

namespace Zozodadi::SoundServer {

// What the desktop's volume control shows of the program's sound: the
// application's name and icon, and the role of what it plays.
inline constexpr char applicationName[] = "Zozodadi";
inline constexpr char mediaRole[] = "music";
// The name of a stream; the mixer shows it beside the application's.
inline constexpr char streamName[] = "Produção";

// A connection to the sound server on `api`, not yet connected, named as
// above; none when the sound library cannot make one.
pa_context* newContext(pa_mainloop_api* api);
// The properties of a stream of the program (its media role); freed by the
// caller (pa_proplist_free).
pa_proplist* streamProperties();

// Whether a sound server answers within `limit`, found as every client of
// the sound library finds one (PULSE_SERVER, client.conf, the runtime
// folder's socket...); no server is started for the asking. Blocks the
// calling thread: for checks made before anything plays, such as a test's.
bool answers(std::chrono::milliseconds limit);

} // namespace Zozodadi::SoundServer
