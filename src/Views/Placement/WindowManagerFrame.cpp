#include "Views/Placement/WindowManagerFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <X11/Xlib.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace Zozodadi::WindowManagerFrame {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

using Extents = std::array<quint32, 4>;

QNativeInterface::QX11Application* x11Application()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
}

xcb_connection_t* x11Connection()
{
    auto* x11 = x11Application();
    return x11 ? x11->connection() : nullptr;
}

// The atoms asked for here, named once for the whole run.
struct Atoms {
    xcb_atom_t supported;
    xcb_atom_t request;
    xcb_atom_t extents;
    xcb_atom_t type;
    xcb_atom_t normal;
    xcb_atom_t dialog;
};

const Atoms& atomsOf(xcb_connection_t* connection)
{
    // Asked all at once: one wait for the display's answers, not one each.
    static const Atoms atoms = [connection] {
        constexpr std::array names { "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
            "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG" };
        std::array<xcb_intern_atom_cookie_t, names.size()> asked {};
        for (size_t i = 0; i < names.size(); ++i)
            asked[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
        std::array<xcb_atom_t, names.size()> named {};
        for (size_t i = 0; i < names.size(); ++i) {
            const auto reply = own(xcb_intern_atom_reply(connection, asked[i], nullptr));
            named[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return Atoms { named[0], named[1], named[2], named[3], named[4], named[5] };
    }();
    return atoms;
}

bool offersRequest(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported, xcb_atom_t request)
{
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

// The window manager's answer to the request, once it gave it: left, right,
// top, bottom, in the display's pixels.
std::optional<Extents> readExtents(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = own(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, atomsOf(connection).extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return Extents { values[0], values[1], values[2], values[3] };
}

// What the window manager has said of each window of ours, as last read:
// read again only once it has changed it (or the window has gone), as the
// display tells with the window's own events. A read waits for the
// display's answer behind everything it is still doing: just after a
// window's frame is flushed, drawing that whole picture, which a question
// asked as the window is activated would wait for, holding back the work
// the start does after its first frame.
class KnownExtents : public QAbstractNativeEventFilter {
public:
    // The one for `connection`, installed on the application the first
    // time; an application made anew starts with nothing known.
    static KnownExtents& of(xcb_connection_t* connection)
    {
        // Never taken apart: the application drops its filters itself.
        static auto* const known = new KnownExtents;
        if (known->m_application != QCoreApplication::instance() || known->m_connection != connection) {
            known->m_extents.clear();
            known->m_application = QCoreApplication::instance();
            known->m_connection = connection;
            known->m_changed = atomsOf(connection).extents;
            QCoreApplication::instance()->installNativeEventFilter(known);
        }
        return *known;
    }

    std::optional<Extents> read(xcb_window_t window)
    {
        const auto known = m_extents.constFind(window);
        if (known != m_extents.cend())
            return *known;
        const std::optional<Extents> extents = readExtents(m_connection, window);
        m_extents.insert(window, extents);
        return extents;
    }

    void keep(xcb_window_t window, const std::optional<Extents>& extents) { m_extents.insert(window, extents); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
            if (notice->atom != m_changed)
                break;
            m_extents.remove(notice->window);
            if (QWidget* window = QWidget::find(WId(notice->window)))
                QCoreApplication::postEvent(window, new QEvent(changedEvent()));
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_extents.remove(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QHash<xcb_window_t, std::optional<Extents>> m_extents;
    QPointer<QCoreApplication> m_application;
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_changed = XCB_ATOM_NONE;
};

// The window manager's answer to a request comes as a change of a
// property, an event; the events of Qt's connection are Qt's to read, on
// the GUI thread, which a wait for the answer holds. The requests whose
// answers are waited for go over a connection of our own to the display Qt
// opened, which gets its own copy of the change events it asks for: the
// wait blocks on that connection alone, woken by the answer (or by nothing
// within answerLimitMs), and takes nothing from Qt.
class Asker {
public:
    // The one for Qt's display, connected on first use; none where there is
    // no such display or it cannot be reached.
    static Asker* ofQt()
    {
        auto* x11 = x11Application();
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return nullptr;
        // Connected once for the whole run: the display stays Qt's until
        // the process ends.
        static Asker* const asker = [display]() -> Asker* {
            auto made = std::make_unique<Asker>(XDisplayString(display), XDefaultScreen(display));
            return made->m_root != XCB_WINDOW_NONE ? made.release() : nullptr;
        }();
        return asker;
    }

    Asker(const char* display, int screen)
        : m_connection(xcb_connect(display, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screen && screens.rem > 1; ++i)
            xcb_screen_next(&screens);
        if (!screens.data)
            return;
        const xcb_window_t root = screens.data->root;
        const Atoms& atoms = atomsOf(m_connection);
        // Whether the window manager takes the request: one that does not
        // would never answer it.
        if (atoms.request != XCB_ATOM_NONE && offersRequest(m_connection, root, atoms.supported, atoms.request))
            m_root = root;
    }
    ~Asker() { xcb_disconnect(m_connection); }
    Asker(const Asker&) = delete;
    Asker& operator=(const Asker&) = delete;

    // Asks the window manager for the frame it will put round `window` (of
    // Qt's connection) and waits for its answer, at most answerLimitMs.
    std::optional<Extents> request(xcb_window_t window)
    {
        // Its changes are told to this connection from now on, so that an
        // answer given after the look below is not missed.
        const uint32_t watched = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &watched);
        std::optional<Extents> extents = readExtents(m_connection, window);
        if (!extents)
            extents = sendAndWait(window);
        const uint32_t none = 0;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &none);
        xcb_flush(m_connection);
        return extents;
    }

    // The frame the window manager gives a window of a kind (dialog or
    // not): a window of that kind made for the question, never shown.
    std::optional<Extents> askForKind(bool dialog)
    {
        const Atoms& atoms = atomsOf(m_connection);
        const xcb_window_t probe = xcb_generate_id(m_connection);
        const uint32_t watched = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &watched);
        const xcb_atom_t kind = dialog ? atoms.dialog : atoms.normal;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, probe, atoms.type, XCB_ATOM_ATOM, 32, 1, &kind);
        const std::optional<Extents> extents = sendAndWait(probe);
        xcb_destroy_window(m_connection, probe);
        xcb_flush(m_connection);
        return extents;
    }

private:
    std::optional<Extents> sendAndWait(xcb_window_t window)
    {
        const Atoms& atoms = atomsOf(m_connection);
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atoms.request;
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
        const QDeadlineTimer deadline(answerLimitMs);
        while (!xcb_connection_has_error(m_connection)) {
            bool answered = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                    answered = answered || (notice->window == window && notice->atom == atoms.extents);
                }
                std::free(event);
            }
            if (answered)
                return readExtents(m_connection, window);
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                break;
            pollfd readable { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            ::poll(&readable, 1, int(left));
        }
        return std::nullopt;
    }

    xcb_connection_t* m_connection;
    // The root of Qt's screen, while the window manager takes the request.
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Extents in device-independent pixels, rounded up: a frame taken a pixel
// short would leave that pixel off the screen.
QMargins marginsOf(const Extents& extents, const QScreen* screen)
{
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    const auto side = [ratio](quint32 pixels) { return int(std::ceil(pixels / ratio)); };
    return QMargins(side(extents[0]), side(extents[2]), side(extents[1]), side(extents[3]));
}

} // namespace

QEvent::Type changedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

std::optional<QMargins> expected(bool dialog, const QScreen* screen)
{
    // Asked once for each kind: a window manager frames its windows alike.
    static std::optional<std::optional<Extents>> asked[2];
    std::optional<std::optional<Extents>>& answer = asked[dialog ? 1 : 0];
    if (!answer) {
        Asker* asker = Asker::ofQt();
        answer = asker ? asker->askForKind(dialog) : std::nullopt;
    }
    if (!*answer)
        return std::nullopt;
    return marginsOf(**answer, screen);
}

std::optional<QMargins> told(const QWidget* window, bool ask)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto native = xcb_window_t(window->internalWinId());
    KnownExtents& known = KnownExtents::of(connection);
    std::optional<Extents> extents = known.read(native);
    if (!extents && ask) {
        if (Asker* asker = Asker::ofQt()) {
            extents = asker->request(native);
            known.keep(native, extents);
        }
    }
    if (!extents)
        return std::nullopt;
    return marginsOf(*extents, window->screen());
}

} // namespace Zozodadi::WindowManagerFrame
