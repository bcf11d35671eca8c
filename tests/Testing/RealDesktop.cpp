#include "Testing/RealDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace Zozodadi::Testing {

namespace {

// How long a part of the desktop may take to start on a loaded machine.
constexpr int startLimitMs = 30000;

RealDesktop* s_current = nullptr;

// The desktop's programs end with the test, even one that crashed: nothing
// of it is left running.
void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

} // namespace

RealDesktop::Screen RealDesktop::Screen::fromEnvironment()
{
    Screen screen;
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    if (const QRegularExpressionMatch size
        = sizePattern.match(QString::fromLocal8Bit(qgetenv("ZOZODADI_TEST_SCREEN")));
        size.hasMatch())
        screen.size = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    static const QRegularExpression panelPattern(QStringLiteral("^(top|bottom):(\\d+)$"));
    if (const QRegularExpressionMatch panel = panelPattern.match(QString::fromLocal8Bit(qgetenv("ZOZODADI_TEST_PANEL")));
        panel.hasMatch())
        screen.panel = panel.captured(2).toInt() * (panel.captured(1) == QStringLiteral("top") ? 1 : -1);
    if (const int scale = qEnvironmentVariableIntValue("ZOZODADI_TEST_SCALE"); scale > 1)
        screen.scale = scale;
    return screen;
}

QString RealDesktop::Screen::name() const
{
    QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    if (scale != 1)
        text += QStringLiteral("@%1x").arg(scale);
    if (panel > 0)
        text += QStringLiteral("-panel-top");
    else if (panel < 0)
        text += QStringLiteral("-panel-bottom");
    return text;
}

RealDesktop* RealDesktop::current()
{
    return s_current;
}

RealDesktop::RealDesktop(Screen screen)
    : m_screen(screen)
{
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the desktop");
        return;
    }
    for (const char* program : { "Xvfb", "openbox" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            m_failure = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it): the windows are "
                                       "checked on a desktop with a real window manager")
                            .arg(QString::fromLatin1(program));
            return;
        }
    }
    if (startServer() && startWindowManager())
        addPanel();
}

RealDesktop::~RealDesktop()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    for (QProcess* process : { &m_windowManager, &m_server }) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

bool RealDesktop::startServer()
{
    // The server picks a free display itself, so desktops of tests running
    // side by side never race for one.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(m_screen.size.width()).arg(m_screen.size.height()),
        QStringLiteral("-dpi"), QString::number(96 * m_screen.scale), QStringLiteral("-nolisten"),
        QStringLiteral("tcp") });
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTheTest(m_server);
    m_server.start();
    if (!m_server.waitForStarted(startLimitMs)) {
        m_failure = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running && waited.elapsed() < startLimitMs)
        m_server.waitForReadyRead(100);
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty()) {
        m_failure = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_display = ":" + number;
    m_connection = xcb_connect(m_display.constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        m_failure = QStringLiteral("no connection to the display ") + QString::fromLatin1(m_display);
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    return true;
}

bool RealDesktop::startWindowManager()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    // The window manager as it comes (its system-wide settings): the user's
    // own settings and themes stay out.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    m_windowManager.setProcessEnvironment(environment);
    endWithTheTest(m_windowManager);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    if (!m_windowManager.waitForStarted(startLimitMs)) {
        m_failure = QStringLiteral("openbox did not start: ") + m_windowManager.errorString();
        return false;
    }
    // Ready once it names itself on the root window and publishes the work
    // area.
    if (!waitFor([this] { return !cardinals(m_root, "_NET_SUPPORTING_WM_CHECK").isEmpty()
                         && cardinals(m_root, "_NET_WORKAREA").size() >= 4; },
            startLimitMs)) {
        m_failure = QStringLiteral("openbox did not take the display");
        return false;
    }
    return true;
}

bool RealDesktop::addPanel()
{
    if (m_screen.panel == 0)
        return true;
    const int height = std::abs(m_screen.panel);
    const int top = m_screen.panel > 0 ? 0 : m_screen.size.height() - height;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_panel = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_panel, m_root, 0, qint16(top),
        quint16(m_screen.size.width()), quint16(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL, &screen->black_pixel);
    // Where it is, as the user put it: else the window manager places it as
    // it places a new window (in the middle of the screen).
    quint32 hints[18] = {};
    hints[0] = 1 | 2 | 4 | 8; // USPosition, USSize, PPosition, PSize
    hints[1] = 0;
    hints[2] = quint32(top);
    hints[3] = quint32(m_screen.size.width());
    hints[4] = quint32(height);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, XCB_ATOM_WM_NORMAL_HINTS,
        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const quint32 dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
        32, 1, &dock);
    // left, right, top, bottom, then the start and end of each along its edge.
    quint32 strut[12] = {};
    if (m_screen.panel > 0) {
        strut[2] = quint32(height);
        strut[9] = quint32(m_screen.size.width() - 1);
    } else {
        strut[3] = quint32(height);
        strut[11] = quint32(m_screen.size.width() - 1);
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_STRUT_PARTIAL"),
        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
        4, strut);
    const QRect expected(0, m_screen.panel > 0 ? height : 0, m_screen.size.width(), m_screen.size.height() - height);
    // A window manager that has named itself may still be starting, and a
    // window it is shown then keeps its strut to itself: shown again until
    // the work area leaves the panel its strip.
    QElapsedTimer waited;
    waited.start();
    bool left = false;
    while (!left && waited.elapsed() < startLimitMs) {
        xcb_map_window(m_connection, m_panel);
        xcb_flush(m_connection);
        left = waitFor([this, expected] { return workArea() == expected; }, 1000);
        if (!left) {
            xcb_unmap_window(m_connection, m_panel);
            xcb_flush(m_connection);
            QThread::msleep(100);
        }
    }
    if (!left) {
        const QRect area = workArea();
        m_failure = QStringLiteral("the window manager did not leave the panel its strip: the work area is %1,%2 "
                                   "%3x%4, not %5,%6 %7x%8")
                        .arg(area.x())
                        .arg(area.y())
                        .arg(area.width())
                        .arg(area.height())
                        .arg(expected.x())
                        .arg(expected.y())
                        .arg(expected.width())
                        .arg(expected.height());
        return false;
    }
    return true;
}

void RealDesktop::enter() const
{
    qputenv("DISPLAY", m_display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The desktop's own density, not the one the test run was given.
    for (const char* name : { "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
             "QT_ENABLE_HIGHDPI_SCALING", "WAYLAND_DISPLAY" })
        qunsetenv(name);
    if (m_screen.scale != 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(m_screen.scale));
}

QRect RealDesktop::workArea()
{
    const QList<quint32> area = cardinals(m_root, "_NET_WORKAREA");
    if (area.size() < 4)
        return {};
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

std::optional<QRect> RealDesktop::frameOf(xcb_window_t client)
{
    if (!m_connection)
        return std::nullopt;
    // Read with the server held: the window manager may take the client
    // into its frame between two of these questions, and a client found
    // unframed but then read as shown would be its place in the new frame
    // (the frame's left and top extents), taken for a place on the screen.
    xcb_grab_server(m_connection);
    const auto release = qScopeGuard([this] {
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
    });
    // Up to the window whose parent is the root: the frame the window
    // manager put round the client (or the client itself, unframed).
    xcb_window_t top = client;
    for (;;) {
        const auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, top), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    const auto attributes
        = own(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, top), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    const auto geometry = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, top), nullptr));
    if (!geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

std::optional<QList<quint32>> RealDesktop::frameExtents(xcb_window_t client)
{
    const QList<quint32> extents = cardinals(client, "_NET_FRAME_EXTENTS");
    if (extents.size() != 4)
        return std::nullopt;
    return extents;
}

QImage RealDesktop::screenshot()
{
    if (!m_connection)
        return {};
    const QSize size = m_screen.size;
    const auto reply = own(xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, quint16(size.width()),
            quint16(size.height()), ~0U),
        nullptr));
    // 24-bit colour comes four bytes a pixel, blue first: Qt's RGB32.
    if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != size.width() * size.height() * 4)
        return {};
    return QImage(xcb_get_image_data(reply.get()), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32)
        .copy();
}

bool RealDesktop::waitFor(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

quint32 RealDesktop::atom(const char* name)
{
    const auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

QList<quint32> RealDesktop::cardinals(xcb_window_t window, const char* property)
{
    if (!m_connection)
        return {};
    const auto reply = own(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

int runOnRealDesktop(int argc, char** argv, const std::function<int(int, char**)>& run)
{
    const RealDesktop::Screen screen = RealDesktop::Screen::fromEnvironment();
    RealDesktop desktop(screen);
    if (!desktop.failure().isEmpty()) {
        std::fprintf(stderr, "FAIL: the desktop of %s did not start: %s\n", qPrintable(screen.name()),
            qPrintable(desktop.failure()));
        return 1;
    }
    desktop.enter();
    s_current = &desktop;
    const int result = run(argc, argv);
    s_current = nullptr;
    return result;
}

} // namespace Zozodadi::Testing
