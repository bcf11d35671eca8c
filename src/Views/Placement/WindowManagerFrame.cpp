#include "Views/Placement/WindowManagerFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace Zozodadi::WindowManagerFrame {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// The root window of the screen the display's name names (the one Qt
// opens).
xcb_window_t rootOf(xcb_connection_t* connection)
{
    int number = 0;
    const QByteArray display = qgetenv("DISPLAY");
    if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
        number = display.mid(dot + 1).toInt();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    return screens.data ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

using Extents = std::array<quint32, 4>;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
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

// Asks the window manager for the frame it will put round `window` and
// waits for its answer, at most answerLimitMs.
std::optional<Extents> requestExtents(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_window_t root = rootOf(connection);
    const Atoms& atoms = atomsOf(connection);
    // Whether the window manager takes the request, asked once: a window
    // manager that does not would never answer it.
    static const bool offered = root != XCB_WINDOW_NONE && atoms.request != XCB_ATOM_NONE
        && offersRequest(connection, root, atoms.supported, atoms.request);
    if (!offered)
        return std::nullopt;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    do {
        if (std::optional<Extents> extents = readExtents(connection, window))
            return extents;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (waited.elapsed() < answerLimitMs);
    return std::nullopt;
}

// The frame the window manager gives a window of a kind (dialog or not): a
// window of that kind made for the question, never shown.
std::optional<Extents> askForKind(bool dialog)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = rootOf(connection);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    const Atoms& atoms = atomsOf(connection);
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t kind = dialog ? atoms.dialog : atoms.normal;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, atoms.type, XCB_ATOM_ATOM, 32, 1, &kind);
    const std::optional<Extents> extents = requestExtents(connection, probe);
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return extents;
}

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
    if (!answer)
        answer = askForKind(dialog);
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
        extents = requestExtents(connection, native);
        known.keep(native, extents);
    }
    if (!extents)
        return std::nullopt;
    return marginsOf(*extents, window->screen());
}

} // namespace Zozodadi::WindowManagerFrame
