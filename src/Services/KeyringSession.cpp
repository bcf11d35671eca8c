#include "Services/KeyringSession.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <future>
#include <thread>

namespace Zozodadi::KeyringSession {

namespace {

// The library's own names, looked up at run time as QtKeychain does: the
// program does not link it, and a system without it starts as before.
struct GError;
struct GMainContext;
struct GMainLoop;
using BackendGet = void (*)(int flags, void* cancellable, void (*callback)(void*, void*, void*), void* data);
using BackendGetFinish = void* (*)(void* result, GError** error);
using ErrorFree = void (*)(GError* error);
using ContextNew = GMainContext* (*)();
using ContextThreadDefault = void (*)(GMainContext* context);
using LoopNew = GMainLoop* (*)(GMainContext* context, int running);
using LoopAction = void (*)(GMainLoop* loop);
using ContextUnref = void (*)(GMainContext* context);
// The library's flag that opens the session along with the service.
constexpr int openSessionFlag = 1 << 1;

// QtKeychain asks KWallet on a KDE desktop, and the Secret Service elsewhere.
bool kdeDesktop()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return (desktop && std::strstr(desktop, "KDE")) || std::getenv("KDE_FULL_SESSION");
}

template<typename Function>
Function named(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

// Opens the library's backend, the shared object its password functions
// (those QtKeychain calls) go through, with its session: the library's
// service object of its own functions is another, with a session of its
// own. Asked as the library's own blocking calls ask, on a main context of
// this thread's while the answer comes.
void open()
{
    void* library = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return;
    const auto backendGet = named<BackendGet>(library, "secret_backend_get");
    const auto backendGetFinish = named<BackendGetFinish>(library, "secret_backend_get_finish");
    const auto errorFree = named<ErrorFree>(library, "g_error_free");
    const auto contextNew = named<ContextNew>(library, "g_main_context_new");
    const auto push = named<ContextThreadDefault>(library, "g_main_context_push_thread_default");
    const auto pop = named<ContextThreadDefault>(library, "g_main_context_pop_thread_default");
    const auto contextUnref = named<ContextUnref>(library, "g_main_context_unref");
    const auto loopNew = named<LoopNew>(library, "g_main_loop_new");
    const auto loopRun = named<LoopAction>(library, "g_main_loop_run");
    const auto loopQuit = named<LoopAction>(library, "g_main_loop_quit");
    const auto loopUnref = named<LoopAction>(library, "g_main_loop_unref");
    if (!backendGet || !backendGetFinish || !errorFree || !contextNew || !push || !pop || !contextUnref || !loopNew
        || !loopRun || !loopQuit || !loopUnref)
        return;
    struct Waiting {
        BackendGetFinish finish;
        ErrorFree errorFree;
        LoopAction quit;
        GMainLoop* loop;
    };
    GMainContext* context = contextNew();
    push(context);
    Waiting waiting { backendGetFinish, errorFree, loopQuit, loopNew(context, 0) };
    backendGet(
        openSessionFlag, nullptr,
        [](void*, void* result, void* data) {
            auto* asked = static_cast<Waiting*>(data);
            GError* error = nullptr;
            // The backend's reference is kept, as is the library, for the
            // later reads to find it open.
            asked->finish(result, &error);
            if (error)
                asked->errorFree(error);
            asked->quit(asked->loop);
        },
        &waiting);
    loopRun(waiting.loop);
    pop(context);
    loopUnref(waiting.loop);
    contextUnref(context);
}

// The opening under way: set once, at the program's start, before any
// thread that asks the keyring exists.
std::shared_future<void>& opening()
{
    static std::shared_future<void> underWay;
    return underWay;
}

} // namespace

void openInBackground()
{
    if (kdeDesktop())
        return;
    std::packaged_task<void()> task(open);
    opening() = task.get_future().share();
    // Detached: a keyring slow to answer must not hold the program's end.
    std::thread(std::move(task)).detach();
}

void waitUntilOpen(std::chrono::milliseconds limit)
{
    const std::shared_future<void> underWay = opening();
    if (underWay.valid())
        underWay.wait_for(limit);
}

} // namespace Zozodadi::KeyringSession
