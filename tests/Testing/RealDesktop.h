#pragma once

// A desktop of the test's own, as a user has one: an X server (Xvfb) with a
// real window manager (openbox) that frames, places and keeps the windows,
// and where asked a panel that reserves a strip of the screen (a dock
// window with a partial strut, which the window manager takes out of the
// work area). What a window manager does to a window (its frame, where it
// puts it, the work area it leaves) is read back from the display itself,
// never from Qt's idea of it.
//
// A test on such a desktop uses ZOZODADI_REAL_DESKTOP_MAIN instead of
// QTEST_MAIN: the desktop starts before the application connects to it and
// ends after. Its screen comes from the environment (CMake registers one
// test per screen):
//   ZOZODADI_TEST_SCREEN  "1366x768" (the X screen in pixels)
//   ZOZODADI_TEST_PANEL   "top:32" or "bottom:32" (none when unset)
//   ZOZODADI_TEST_SCALE   "2" for a screen at twice the density

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;
using xcb_window_t = quint32;

namespace Zozodadi::Testing {

class RealDesktop {
public:
    struct Screen {
        QSize size { 1920, 1080 };
        // Pixels reserved by a panel at the top (positive) or at the bottom
        // (negative) of the screen; none at 0.
        int panel = 0;
        int scale = 1;

        // As ZOZODADI_TEST_SCREEN, ZOZODADI_TEST_PANEL and ZOZODADI_TEST_SCALE
        // say; the default where they are unset.
        static Screen fromEnvironment();
        QString name() const;
    };

    explicit RealDesktop(Screen screen);
    // The desktop a test made by ZOZODADI_REAL_DESKTOP_MAIN runs on.
    static RealDesktop* current();
    ~RealDesktop();
    RealDesktop(const RealDesktop&) = delete;
    RealDesktop& operator=(const RealDesktop&) = delete;

    // Why the desktop is not there (a program missing, a part that did not
    // start); empty once it is ready.
    const QString& failure() const { return m_failure; }
    const Screen& screen() const { return m_screen; }
    // ":N", the display to connect to.
    const QByteArray& display() const { return m_display; }

    // Points DISPLAY and Qt's platform at the desktop (before the
    // application is made).
    void enter() const;

    // The work area the window manager leaves to windows (_NET_WORKAREA),
    // in the display's pixels.
    QRect workArea();
    // The outer rectangle of the top-level window that holds `client` (the
    // window manager's frame, title bar and borders included), in the
    // display's pixels; none while the window is not on the screen.
    std::optional<QRect> frameOf(xcb_window_t client);
    // The window manager's frame margins of `client` (_NET_FRAME_EXTENTS:
    // left, top, right, bottom), none until it set them.
    std::optional<QList<quint32>> frameExtents(xcb_window_t client);

    // What the whole screen shows, frames and panel included.
    QImage screenshot();

    xcb_connection_t* connection() const { return m_connection; }

private:
    bool startServer();
    bool startWindowManager();
    bool addPanel();
    bool waitFor(const std::function<bool()>& condition, int limitMs);
    quint32 atom(const char* name);
    QList<quint32> cardinals(xcb_window_t window, const char* property);

    Screen m_screen;
    QString m_failure;
    QByteArray m_display;
    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_windowManager;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_panel = 0;
};

// Runs the QtTest class `Test` in an application on a RealDesktop of the
// screen its environment names; a desktop that does not start fails the
// run with the reason.
int runOnRealDesktop(int argc, char** argv, const std::function<int(int, char**)>& run);

} // namespace Zozodadi::Testing

#define ZOZODADI_REAL_DESKTOP_MAIN(Test)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return Zozodadi::Testing::runOnRealDesktop(argc, argv, [](int count, char** arguments) {                       \
            QApplication app(count, arguments);                                                                        \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            Test test;                                                                                                 \
            return QTest::qExec(&test, count, arguments);                                                              \
        });                                                                                                            \
    }
