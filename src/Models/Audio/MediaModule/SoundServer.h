#pragma once

#include <chrono>

struct pa_context;
struct pa_mainloop_api;

namespace Zozodadi::SoundServer {

// The program's name, as the sound server hears it, and the name of a
// stream.
inline constexpr char applicationName[] = "Zozodadi";
inline constexpr char streamName[] = "Produção";

// A connection to the sound server on `api`, not yet connected; none when
// the sound library cannot make one.
pa_context* newContext(pa_mainloop_api* api);

// Whether a sound server answers within `limit`, found as every client of
// the sound library finds one (PULSE_SERVER, client.conf, the runtime
// folder's socket...); no server is started for the asking. Blocks the
// calling thread: for checks made before anything plays, such as a test's.
bool answers(std::chrono::milliseconds limit);

} // namespace Zozodadi::SoundServer
