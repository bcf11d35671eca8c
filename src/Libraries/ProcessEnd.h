#pragma once

namespace Zozodadi {

// Ends the process with `status` once the program's own teardown is done
// (windows, model and application object gone, settings written), without
// the teardown the loaded libraries run at exit.
//
// Libraries the program loads keep threads and connections in statics that
// are destroyed at exit, while those threads may still run: a teardown at
// that moment can wait on a thread that waits on it, or abort in it. Nothing
// of ours waits for exit-time destructors: what must reach the disk is
// written before. The standard streams are flushed first.
[[noreturn]] void endProcess(int status);

} // namespace Zozodadi
