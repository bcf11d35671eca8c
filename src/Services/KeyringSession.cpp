#include "Services/KeyringSession.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace Zozodadi::KeyringSession {

namespace {

// The library's own names, looked up at run time as QtKeychain does: the
// program does not link it, and a system without it starts as before.
struct GError;
using ServiceGetSync = void* (*)(int flags, void* cancellable, GError** error);
using ErrorFree = void (*)(GError* error);
// The library's flag that opens the session along with the service.
constexpr int openSessionFlag = 1 << 1;

// QtKeychain asks KWallet on a KDE desktop, and the Secret Service elsewhere.
bool kdeDesktop()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return (desktop && std::strstr(desktop, "KDE")) || std::getenv("KDE_FULL_SESSION");
}

void open()
{
    void* library = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return;
    const auto getSync = reinterpret_cast<ServiceGetSync>(dlsym(library, "secret_service_get_sync"));
    const auto errorFree = reinterpret_cast<ErrorFree>(dlsym(library, "g_error_free"));
    if (!getSync || !errorFree)
        return;
    GError* error = nullptr;
    // The service is the library's one shared object of the process: its
    // reference is kept, as is the library, for the later reads to find.
    getSync(openSessionFlag, nullptr, &error);
    if (error)
        errorFree(error);
}

} // namespace

void openInBackground()
{
    if (kdeDesktop())
        return;
    // Detached: a keyring slow to answer must not hold the program's end.
    std::thread(open).detach();
}

} // namespace Zozodadi::KeyringSession
