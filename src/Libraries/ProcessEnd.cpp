/*
 * Flushes every C stdio stream, then leaves through _exit, skipping atexit handlers and static
 * destructors.
 */
#include "Libraries/ProcessEnd.h"

#include <cstdio>
#include <unistd.h>

namespace Zozodadi {

void endProcess(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace Zozodadi
