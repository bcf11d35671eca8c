#include "Views/Styles/PopupCorners.h"

#include <QApplication>
#include <QMenu>
#include <QPainterPath>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace Zozodadi;

namespace {

// A virtual X display of the test's own, started before the application
// object. Xvfb picks a free display number itself and writes it down once
// it accepts connections, so runs at the same time never race for one.
class OwnDisplay {
public:
    OwnDisplay()
    {
        int ends[2];
        if (pipe(ends) != 0) {
            m_failure = "no pipe for Xvfb's display number";
            return;
        }
        m_server = fork();
        if (m_server == 0) {
            // Gone with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            if (ends[1] != 3) {
                dup2(ends[1], 3);
                close(ends[1]);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (m_server < 0) {
            close(ends[0]);
            m_failure = "Xvfb could not be started";
            return;
        }
        // Generous: a loaded machine starts a server slowly.
        QByteArray number;
        pollfd watched { ends[0], POLLIN, 0 };
        while (!number.endsWith('\n') && poll(&watched, 1, 60000) > 0) {
            char bytes[16];
            const ssize_t read = ::read(ends[0], bytes, sizeof bytes);
            if (read <= 0)
                break;
            number.append(bytes, read);
        }
        close(ends[0]);
        if (!number.endsWith('\n')) {
            m_failure = "Xvfb (package xvfb) gave no display within a minute";
            return;
        }
        m_name = ':' + number.trimmed();
    }
    ~OwnDisplay()
    {
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    QByteArray name() const { return m_name; }
    const char* failure() const { return m_failure; }

private:
    pid_t m_server = -1;
    QByteArray m_name;
    const char* m_failure = nullptr;
};

const char* displayFailure = nullptr;

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// What the X server keeps of `window`: its bounding shape, in its pixels.
QRegion boundingShape(const QWidget& window)
{
    xcb_connection_t* x11 = connection();
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(
            x11, xcb_shape_get_rectangles(x11, xcb_window_t(window.winId()), XCB_SHAPE_SK_BOUNDING), nullptr),
        &std::free);
    QRegion shape;
    if (!reply)
        return shape;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        shape += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    return shape;
}

// Where two regions differ, for a failure's message.
QByteArray difference(const QRegion& kept, const QRegion& wanted)
{
    const QRect extra = (kept - wanted).boundingRect();
    const QRect missing = (wanted - kept).boundingRect();
    return QStringLiteral("kept beyond the outline: %1,%2 %3x%4; missing: %5,%6 %7x%8")
        .arg(extra.x())
        .arg(extra.y())
        .arg(extra.width())
        .arg(extra.height())
        .arg(missing.x())
        .arg(missing.y())
        .arg(missing.width())
        .arg(missing.height())
        .toUtf8();
}

QPainterPath roundedOutline(const QRectF& rectangle, qreal radius)
{
    QPainterPath outline;
    outline.addRoundedRect(rectangle, radius, radius);
    return outline;
}

} // namespace

// The rounded cut as a bare X server (no compositor) keeps it: the window's
// bounding shape is the outline pixel by pixel in the screen's own pixels.
// Run once at 1x and once at 2x (QT_SCALE_FACTOR=2), where a cut in whole
// points would keep blocks of two by two.
class PopupShapeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (displayFailure)
            QFAIL(displayFailure);
        QVERIFY2(connection(), "the application is not on the X display");
        QVERIFY2(!PopupCorners::translucencyAvailable(), "a bare Xvfb has no compositing manager");
        const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QWidget probe;
        QCOMPARE(probe.devicePixelRatioF(), ratio);
    }

    void aCutShapesTheWindow()
    {
        QWidget popup(nullptr, Qt::FramelessWindowHint);
        popup.resize(200, 100);
        popup.winId();
        const QRegion whole = boundingShape(popup);
        const qreal ratio = popup.devicePixelRatioF();
        const QPainterPath outline = roundedOutline(QRectF(0, 0, 200, 100), 8);
        const QRegion wanted = PopupCorners::deviceRegion(outline, ratio);
        QVERIFY2(!whole.xored(wanted).isEmpty(), "the window starts cut");
        PopupCorners::cut(&popup, outline);
        const QRegion kept = boundingShape(popup);
        QVERIFY2(kept.xored(wanted).isEmpty(), difference(kept, wanted).constData());
    }

    // A menu, shown, is cut to its size, and cut again when it grows.
    void aMenuKeepsItsCornersAsItSizes()
    {
        QMenu menu;
        for (const QString& text : { u"Abrir"_qs, u"Renomear"_qs, u"Excluir"_qs })
            menu.addAction(text);
        PopupCorners::roundMenu(&menu, 8);
        menu.popup(QPoint(40, 40));
        QVERIFY2(QTest::qWaitForWindowExposed(&menu, 30000), "the menu was never shown");
        const qreal ratio = menu.devicePixelRatioF();
        const auto wanted = [&menu, ratio] {
            return PopupCorners::deviceRegion(roundedOutline(QRectF(menu.rect()), 8), ratio);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            boundingShape(menu).xored(wanted()).isEmpty(), difference(boundingShape(menu), wanted()).constData(), 15000);
        menu.resize(menu.width() + 60, menu.height() + 30);
        QTRY_VERIFY2_WITH_TIMEOUT(
            boundingShape(menu).xored(wanted()).isEmpty(), difference(boundingShape(menu), wanted()).constData(), 15000);
        menu.close();
    }
};

int main(int argc, char** argv)
{
    OwnDisplay display;
    if (display.failure()) {
        // The application still starts, off screen, so the test can fail
        // with the reason.
        displayFailure = display.failure();
    } else {
        qputenv("DISPLAY", display.name());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    PopupShapeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PopupShapeTest.moc"
