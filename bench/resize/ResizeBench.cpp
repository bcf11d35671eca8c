// How long the application's main loop stands still while its window is
// resized, as the user waits for it: the application's own program, as
// StartupBench starts it (the notebook a user has, open on its slide deck,
// the fake service answering, the keyring holding the code), on a virtual
// X display of the benchmark's own. Its main window is resized from outside,
// as a window manager does it: grown from its first size (1296 x 892) to
// 1620 x 1115 and back, twice, then dragged through the sizes
// between, ten pixels across every 16 ms. Meanwhile a pinger sends the window
// the desktop's ping (_NET_WM_PING) every 2 ms; the program answers it from
// its main loop, so the longest any ping waits for its answer is the
// longest the loop stood still. Each resize is followed until the program
// has answered for a second and a half and the screen has been still for
// half a second (the art made for the new size drawn). Two starts are
// measured: a first start, on an empty cache, resized once its face is
// whole, and the start after it.
//
// Goal: no resize keeps a ping waiting 50 ms or more.
//
// Run: build/bench/resize/ResizeBench [--busy <loops>] [--program <zozodadi>]
// ("--busy 4": four busy loops beside it; "--program": another build's
// program, to set against this one). It starts its own display, session bus
// and keyring (Xvfb, dbus-run-session and gnome-keyring-daemon must be
// installed).

#include "Testing/ShownWindows.h"
#include "common/StartScene.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSize>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using namespace StartScene;

namespace {

constexpr double goalMs = 50;
constexpr qint64 pingEveryNs = 2'000'000;
constexpr qint64 answeredForNs = 1'500'000'000;
constexpr qint64 stillForNs = 500'000'000;

// A connection of the benchmark's own to the display: it finds the main
// window, resizes it and pings it.
class Desktop {
public:
    explicit Desktop(const QString& display)
    {
        m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        // The answers to pings go to the root window, to those who listen
        // for changes of its own structure (as Qt sends them).
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ready = true;
    }
    ~Desktop() { xcb_disconnect(m_connection); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ready() const { return m_ready; }

    // The largest window shown (the main window), none while none is.
    std::optional<xcb_window_t> mainWindow() { return ShownWindows::largest(m_connection); }

    QSize sizeOf(xcb_window_t window) { return ShownWindows::sizeOf(m_connection, window); }

    void resize(xcb_window_t window, QSize size)
    {
        const quint32 values[] = { quint32(size.width()), quint32(size.height()) };
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(m_connection);
    }

    // Sends `window` a ping numbered `number`.
    void ping(xcb_window_t window, quint32 number)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = number;
        event.data.data32[2] = window;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    // The numbers of the pings answered since the last call.
    QList<quint32> answers()
    {
        QList<quint32> numbers;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == m_protocols && message->data.data32[0] == m_ping)
                    numbers.append(message->data.data32[1]);
            }
            std::free(event);
        }
        return numbers;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    bool m_ready = false;
};

// Pings `window` every 2 ms while `step` (called between pings with the
// time since the start, in ns) says to go on; the longest a ping waited for
// its answer, a ping still unanswered at the end counting as long as it
// waited; -1 when none was answered at all.
double longestWait(Desktop& desktop, xcb_window_t window, const std::function<bool(qint64)>& step)
{
    QElapsedTimer clock;
    clock.start();
    std::map<quint32, qint64> waiting;
    quint32 next = 1;
    qint64 longest = -1;
    qint64 lastPing = -pingEveryNs;
    while (true) {
        const qint64 now = clock.nsecsElapsed();
        if (now - lastPing >= pingEveryNs) {
            waiting[next] = now;
            desktop.ping(window, next++);
            lastPing = now;
        }
        for (const quint32 number : desktop.answers()) {
            const auto sent = waiting.find(number);
            if (sent == waiting.end())
                continue;
            longest = std::max(longest, clock.nsecsElapsed() - sent->second);
            waiting.erase(sent);
        }
        if (!step(clock.nsecsElapsed()))
            break;
        QThread::usleep(200);
    }
    for (const auto& [number, sent] : waiting)
        longest = std::max(longest, clock.nsecsElapsed() - sent);
    return longest < 0 ? -1 : double(longest) / 1e6;
}

// Pings while the program settles: answered for `answeredForNs` and the
// screen still for `stillForNs`, at most 10 s.
double settle(Desktop& desktop, xcb_window_t window, const ScreenMemory& screen, const std::function<void()>& first)
{
    size_t look = screen.look();
    qint64 changed = 0;
    bool begun = false;
    return longestWait(desktop, window, [&](qint64 now) {
        if (!begun) {
            first();
            begun = true;
        }
        const size_t seen = screen.look();
        if (seen != look) {
            look = seen;
            changed = now;
        }
        return now < 10'000'000'000 && !(now >= answeredForNs && now - changed >= stillForNs);
    });
}

struct Measured {
    QList<std::pair<QString, double>> resizes;
    double longest() const
    {
        double most = 0;
        for (const auto& [name, ms] : resizes)
            most = std::max(most, ms);
        return most;
    }
};

// A start of `started` in `home`, followed to rest, then resized.
std::optional<Measured> resizeStart(const QString& started, Scene& scene, Desktop& desktop, const QString& home)
{
    Seen seen = follow(started, scene.environment(home), scene.screen());
    const auto ended = qScopeGuard([&] { end(*seen.process); });
    const std::optional<xcb_window_t> window = desktop.mainWindow();
    if (seen.ms < 0 || !window)
        return std::nullopt;
    const QSize start = desktop.sizeOf(*window);
    const QSize large(1620, 1115);
    Measured measured;
    const auto jump = [&](const QString& name, QSize to) {
        measured.resizes.append(
            { name, settle(desktop, *window, scene.screen(), [&] { desktop.resize(*window, to); }) });
    };
    jump(QStringLiteral("first enlargement"), large);
    jump(QStringLiteral("back"), start);
    jump(QStringLiteral("second enlargement"), large);
    jump(QStringLiteral("back again"), start);
    // A drag: ten pixels across and the height of 3:2 every 16 ms, out and
    // back.
    const auto drag = [&](const QString& name, int from, int to) {
        const int direction = to > from ? 1 : -1;
        int width = from;
        qint64 lastStep = 0;
        const double dragged = longestWait(desktop, *window, [&](qint64 now) {
            if (now - lastStep < 16'000'000)
                return true;
            lastStep = now;
            width += 10 * direction;
            if ((to - width) * direction < 0)
                return false;
            desktop.resize(*window, QSize(width, width * 2 / 3 + (start.height() - start.width() * 2 / 3)));
            return true;
        });
        const double after = settle(desktop, *window, scene.screen(), [] {});
        measured.resizes.append({ name, std::max(dragged, after) });
    };
    drag(QStringLiteral("drag out"), start.width(), large.width());
    drag(QStringLiteral("drag back"), large.width(), start.width());
    return measured;
}

int measure(const QStringList& arguments)
{
    Scene scene;
    if (!scene.start("ResizeBench", QStringLiteral("2560x1600")))
        return 1;
    Desktop desktop(scene.displayName());
    if (!desktop.ready()) {
        std::fprintf(stderr, "ResizeBench: cannot connect to the display\n");
        return 1;
    }
    const BusyLoops busy(option(arguments, QStringLiteral("--busy"), 0));
    const QString home = scene.makeHome(QStringLiteral("user"), true);
    if (home.isEmpty()) {
        std::fprintf(stderr, "ResizeBench: could not write the settings\n");
        return 1;
    }
    std::printf("%d busy loops beside it\n", busy.count());
    double longest = 0;
    for (const char* start : { "first start (empty cache)", "the start after it" }) {
        const std::optional<Measured> measured = resizeStart(program(arguments), scene, desktop, home);
        if (!measured) {
            std::fprintf(stderr, "ResizeBench: the %s did not come to rest\n", start);
            return 1;
        }
        std::printf("%s, the longest a ping waited:\n", start);
        for (const auto& [name, ms] : measured->resizes) {
            std::printf("  %-20s %6.1f ms\n", qPrintable(name), ms);
            if (ms < 0)
                return 1;
        }
        longest = std::max(longest, measured->longest());
    }
    std::printf("longest stall of the main loop while resized: %.1f ms (goal: under %.0f ms)\n", longest, goalMs);
    return longest < goalMs ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return inPrivateSession("ResizeBench", argc, argv, measure);
}
