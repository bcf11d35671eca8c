#pragma once

namespace Zozodadi {

// Ends the process with `status` once the program's own teardown is done
// (windows, model and application object gone, settings written), without
// the teardown the loaded libraries run at exit.
//
// Qt Multimedia keeps its connection to the sound server in a static that
// is destroyed at exit, and it closes that connection without taking the
// lock of the connection's own thread, which is still running: now and
// then libpulse asserts in that thread and aborts the process, or the two
// threads wait on each other and it hangs. A process that has played sound
// meets it on its way out, however cleanly it quit. Nothing of ours waits
// for exit-time destructors: what must reach the disk is written before.
// The standard streams are flushed first.
[[noreturn]] void endProcess(int status);

} // namespace Zozodadi
