// The first start of the application program as a new user sees it: a home
// and a cache of its own, empty, on a display of the test's own (Xvfb), the
// window read back from the display as the user sees it. The pictures of the
// face are made in the background; within 2 s of the last of them being
// made, the window shows the chassis, the meter and the reels as they are
// drawn, not the plain face drawn while they were made. At one pixel per unit
// and at twice the density; each window is also written for review.

#include "Testing/ShownWindows.h"
#include "Views/Shared/ReviewGrab.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(ZOZODADI_APP_DIR "/bin/zozodadi");
// Room for the main window at twice the density.
constexpr QSize screen(3200, 2200);
constexpr qreal designWidth = 1536;

// The pictures of the face a first start makes, by the name they are kept
// under, and how many of each: the knob face is made at two sizes (the
// selector and the volume knob).
const QList<std::pair<QString, int>> madeArt { { u"chassis"_s, 1 }, { u"reel"_s, 1 }, { u"selector"_s, 2 },
    { u"key"_s, 1 }, { u"slider-thumb"_s, 1 } };

// A virtual display the test starts, on a display number the server picks
// itself (so tests running side by side never race for one).
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.setProgram(u"Xvfb"_s);
        m_server.setArguments({ u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
            u"%1x%2x24"_s.arg(screen.width()).arg(screen.height()), u"-nolisten"_s, u"tcp"_s });
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running && waited.elapsed() < 30000)
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const QByteArray& name() const { return m_name; }

    xcb_connection_t* connection()
    {
        if (!m_connection && !m_name.isEmpty()) {
            m_connection = xcb_connect(m_name.constData(), nullptr);
            if (xcb_connection_has_error(m_connection)) {
                xcb_disconnect(m_connection);
                m_connection = nullptr;
            }
        }
        return m_connection;
    }

    // The largest window shown on the display (the main window), none
    // while none is.
    std::optional<xcb_window_t> mainWindow()
    {
        xcb_connection_t* c = connection();
        return c ? Zozodadi::Testing::ShownWindows::largest(c) : std::nullopt;
    }

    QSize windowSize(xcb_window_t window)
    {
        xcb_connection_t* c = connection();
        return c ? Zozodadi::Testing::ShownWindows::sizeOf(c, window) : QSize();
    }

    // What the display shows of `window`, in its pixels; null when it
    // cannot be read.
    QImage contents(xcb_window_t window)
    {
        xcb_connection_t* c = connection();
        const QSize size = windowSize(window);
        if (!c || size.isEmpty())
            return {};
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(c,
                xcb_get_image(
                    c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, quint16(size.width()), quint16(size.height()), ~0U),
                nullptr),
            &std::free);
        // 24-bit colour comes four bytes a pixel, blue first: Qt's RGB32.
        if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != size.width() * size.height() * 4)
            return {};
        return QImage(
            xcb_get_image_data(reply.get()), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32)
            .copy();
    }

private:
    QProcess m_server;
    QByteArray m_name;
    xcb_connection_t* m_connection = nullptr;
};

// A new user: a home, a runtime folder and a cache of their own, all empty.
struct NewUser {
    QTemporaryDir root;
    QString home = root.filePath(u"home"_s);
    QString runtime = root.filePath(u"run"_s);
    QString cache = root.filePath(u"cache"_s);

    NewUser()
    {
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QProcessEnvironment environment(const QByteArray& display, int ratio) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Sound goes to the test run's server, not one of the new runtime
        // folder's.
        const QString runtimeOfRun = environment.value(u"XDG_RUNTIME_DIR"_s);
        if (!runtimeOfRun.isEmpty() && !environment.contains(u"PULSE_SERVER"_s))
            environment.insert(u"PULSE_SERVER"_s, u"unix:"_s + runtimeOfRun + u"/pulse/native"_s);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "WAYLAND_DISPLAY",
                 "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(u"HOME"_s, home);
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        environment.insert(u"XDG_CACHE_HOME"_s, cache);
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(display));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        if (ratio != 1)
            environment.insert(u"QT_SCALE_FACTOR"_s, QString::number(ratio));
        return environment;
    }

    // The pictures of the face kept so far, by their names.
    QStringList kept() const
    {
        return QDir(cache + u"/studio.daziziv/zozodadi/art"_s).entryList({ u"*.art"_s }, QDir::Files, QDir::Name);
    }

    // What is missing of the pictures a first start makes; empty: all made.
    QString missingArt() const
    {
        const QStringList files = kept();
        QStringList missing;
        for (const auto& [kind, count] : madeArt) {
            const qsizetype made = files.filter(QRegularExpression(u"^"_s + kind + u"-[0-9a-f]+\\.art$"_s)).size();
            if (made < count)
                missing << u"%1 (%2 of %3)"_s.arg(kind).arg(made).arg(count);
        }
        return missing.join(u", "_s);
    }
};

// The program, ended when the test is done with it.
struct Running {
    QProcess process;
    ~Running()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }
};

struct Patch {
    QColor mean;
    // The largest distance of a pixel from the mean, of any channel.
    int spread = 0;
};

Patch patchOf(const QImage& image, const QRect& area)
{
    Patch patch { ReviewGrab::mean(image, area) };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            patch.spread = std::max({ patch.spread, std::abs(pixel.red() - patch.mean.red()),
                std::abs(pixel.green() - patch.mean.green()), std::abs(pixel.blue() - patch.mean.blue()) });
        }
    }
    return patch;
}

// The mean of the pixels' largest difference, of any channel, between the
// same rectangle of two pictures of one size.
double pixelDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::max(
                { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return sum / (area.width() * area.height());
}

int distance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// The main window of the default size as the display shows it: the menu bar
// over the face, which fills the rest at 3:2.
class ShownWindow {
public:
    explicit ShownWindow(QImage image)
        : m_image(std::move(image))
        , m_scale(m_image.width() / designWidth)
        , m_faceTop(m_image.height() - qRound(1024 * m_scale))
    {
    }

    const QImage& image() const { return m_image; }
    qreal scale() const { return m_scale; }

    // A rectangle of the design space in the window's pixels.
    QRect area(const QRectF& design) const
    {
        return QRectF(
            design.x() * m_scale, m_faceTop + design.y() * m_scale, design.width() * m_scale, design.height() * m_scale)
            .toAlignedRect();
    }
    QRect onFace(const QRectF& design) const { return area(design).translated(0, -m_faceTop); }

    Patch patch(const QRectF& design) const { return patchOf(m_image, area(design)); }

private:
    QImage m_image;
    qreal m_scale;
    int m_faceTop;
};

// Parts of the face, design units: a stretch of the brushed body and the
// meter's red band (both parts of the chassis), the hub of a reel and the
// top of the selector knob, clear of its pointer.
constexpr QRectF body(25, 470, 30, 40);
constexpr QRectF meterBand(318, 666, 8, 8);
constexpr QRectF reelHub(227, 237, 60, 60);
constexpr QRectF knobTop(690, 600, 40, 30);
// What the plain face shows there.
constexpr QRgb plainMeter = 0xF8F1DA;
constexpr QRgb plainDeck = 0x2D2A26;
constexpr QRgb plainKnob = 0x6E6B63;

// What is not as the art draws it; empty when the whole face is.
QString notDrawn(const ShownWindow& window, const QImage& chassis)
{
    QStringList wrong;
    for (const auto& [name, part] : { std::pair { u"the body"_s, body }, std::pair { u"the meter"_s, meterBand } }) {
        const double difference = pixelDifference(window.image().copy(window.area(part)),
            chassis.copy(window.onFace(part)), QRect(QPoint(0, 0), window.area(part).size()));
        if (difference > 2)
            wrong << u"%1 (%2 from the chassis)"_s.arg(name).arg(difference, 0, 'f', 1);
    }
    const Patch reel = window.patch(reelHub);
    if (distance(reel.mean, QColor(plainDeck)) < 25 || reel.spread < 40)
        wrong << u"the reel (%1, spread %2)"_s.arg(reel.mean.name()).arg(reel.spread);
    const Patch knob = window.patch(knobTop);
    if (distance(knob.mean, QColor(plainKnob)) < 25)
        wrong << u"the knob (%1)"_s.arg(knob.mean.name());
    return wrong.join(u"; "_s);
}

} // namespace

class FirstStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VirtualDisplay> m_display;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program), "the program is not built: build the target zozodadi");
        QVERIFY2(!QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty(),
            "Xvfb is not installed (package xvfb, scripts/install-deps.sh): the first start is watched on a "
            "display of the test's own");
        m_display = std::make_unique<VirtualDisplay>();
        QVERIFY2(!m_display->name().isEmpty(), "the virtual display did not start");
        QVERIFY2(m_display->connection(), "the virtual display does not take connections");
    }

    void cleanupTestCase() { m_display.reset(); }

    void theFaceComesAsItsArtIsMade_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }
    void theFaceComesAsItsArtIsMade()
    {
        QFETCH(int, ratio);
        NewUser user;
        QVERIFY(user.root.isValid());
        Running running;
        running.process.setProcessEnvironment(user.environment(m_display->name(), ratio));
        running.process.setWorkingDirectory(user.home);
        running.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.process.start(program, {});
        QVERIFY2(running.process.waitForStarted(30000), qPrintable(running.process.errorString()));

        std::optional<xcb_window_t> shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = m_display->mainWindow();
                         return shown && running.process.state() == QProcess::Running;
                     },
                     60000),
            "the main window never showed");
        // The chassis as the program makes it for a face of the window's
        // width (from the bitmap at the design size when the face is no
        // larger, else from the one at twice it), made before the time
        // counts.
        const QImage designSizeArt(ReviewGrab::bundleFile(u"Reporter/chassis-1x.png"_s));
        const QImage doubleSizeArt(ReviewGrab::bundleFile(u"Reporter/chassis.png"_s));
        QVERIFY(!designSizeArt.isNull() && !doubleSizeArt.isNull());
        QImage chassis;
        const auto chassisFor = [&](int width) {
            const QSize device(width, qRound(1024 * width / designWidth));
            if (chassis.size() != device) {
                const QImage& art = width <= designWidth ? designSizeArt : doubleSizeArt;
                chassis = art.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
            }
            return chassis;
        };
        chassisFor(m_display->windowSize(*shown).width());

        // The art is made once, whatever the load; from then on the window
        // has 2 s to show it.
        QVERIFY2(QTest::qWaitFor([&] { return user.missingArt().isEmpty(); }, 60000),
            qPrintable(u"never made: "_s + user.missingArt() + u"; kept: "_s + user.kept().join(u", "_s)));
        QElapsedTimer sinceMade;
        sinceMade.start();
        QImage window;
        QString wrong = u"the window could not be read"_s;
        const auto drawn = [&] {
            window = m_display->contents(*shown);
            if (window.isNull())
                return false;
            wrong = notDrawn(ShownWindow(window), chassisFor(window.width()));
            return wrong.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(drawn(), qPrintable(u"2 s after the art was made, not drawn: "_s + wrong), 2000);
        qInfo("the whole face %lld ms after its art was made", qint64(sinceMade.elapsed()));
        window.save(
            ReviewGrab::folder() + (ratio == 1 ? u"/first-start-program.png"_s : u"/first-start-program@2x.png"_s));
        // What the plain face shows in those parts is another picture: the
        // brushed body has a grain the plain one lacks, the meter's band is
        // red on the cream.
        QCOMPARE(window.width(), 1296 * ratio);
        const ShownWindow read(window);
        QVERIFY(patchOf(chassis, read.onFace(body)).spread >= 6);
        QVERIFY(distance(patchOf(chassis, read.onFace(meterBand)).mean, QColor(plainMeter)) > 25);
    }
};

QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
