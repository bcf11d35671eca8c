// The application's start-up as the user waits for it: from the start of a
// new process of the application's own program to the end of the turn of
// the event loop that painted the open notebook's page in the main window
// (the program writes a line then, asked to by ZOZODADI_STARTUP_MARK), with
// 500 notebooks in the local copy, the access code in the keyring and the
// fake service answering at the address in the user's settings. Against it,
// a bare Qt Widgets program of its own (StartupBareWindow: a window of the
// same size with one line of text, linked with Qt Widgets alone), started
// the same way and timed to the end of the turn that painted its text. Both
// run on a virtual X display (Xvfb) of the benchmark's own, in one home,
// inside one private D-Bus session whose keyring is unlocked and holds the
// code; they take turns, several times each, after one start of each that
// is not counted (the application's first start, with the user's cache
// empty, is printed apart; it is left running a few seconds after it has
// drawn, so that what it makes in the background is in the cache and the
// starts that follow are warm ones, as a user's second start is). Minimum
// and median of each are printed; the ratio of the medians must be at most 2.
//
// The display is a real one on purpose (common/VirtualDisplay.h): offscreen,
// the bare program would take a fraction of what a user ever waits for it,
// and the ratio would weigh only what lies beyond a bare program that no one
// sees.
//
// Run: build/bench/startup/StartupBench [runs]
// It starts its own display, session bus and keyring (Xvfb, dbus-run-session
// and gnome-keyring-daemon must be installed).

#include "Models/AppModel.h"
#include "Models/Contracts/ContractCoding.h"
#include "Services/LocalArchive.h"
#include "Services/TokenKeychain.h"
#include "Testing/FakeService.h"
#include "common/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace Zozodadi;
using namespace Zozodadi::Testing;

namespace {

const char sessionMode[] = "--bench-session";
const QString code = QStringLiteral("codigo-de-acesso");
const QString application = QStringLiteral(ZOZODADI_APP_DIR "/bin/zozodadi");
const QString bareWindow = QStringLiteral(STARTUP_BARE_WINDOW);
constexpr double goal = 2;

template <class T> FakeResponse answer(const T& value)
{
    return FakeResponse::json(200, ContractCoding::encoder().encode(value));
}

struct Figures {
    QList<double> ms;
    double min() const { return *std::min_element(ms.cbegin(), ms.cend()); }
    double median() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
};

// Milliseconds from the start of `program` to its line; -1 when it ended or
// stayed silent. The process is ended once it has written, or `linger`
// later: a first start left to finish what it does in the background (the
// pictures it keeps in the user's cache) makes the next starts warm ones.
double timeRun(const QString& program, const QProcessEnvironment& environment,
    std::chrono::milliseconds linger = std::chrono::milliseconds(0))
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    double ms = -1;
    QElapsedTimer clock;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (!child.readAllStandardOutput().contains("desenhado"))
            return;
        ms = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(program, {});
    loop.exec();
    if (ms >= 0 && linger.count() > 0) {
        QTimer::singleShot(linger, &loop, &QEventLoop::quit);
        loop.exec();
    }
    child.kill();
    child.waitForFinished(10000);
    if (ms < 0)
        std::fprintf(stderr, "StartupBench: %s did not draw\n", qPrintable(program));
    return ms;
}

// Inside the private session: the display, the keyring unlocked and holding
// the code, the service, then the runs.
int measure(int runs)
{
    QProcess display;
    display.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString displayName = BenchDisplay::start(display);
    if (displayName.isEmpty()) {
        std::fprintf(stderr, "StartupBench: the virtual display did not start\n");
        return 1;
    }
    const auto stopDisplay = qScopeGuard([&] { BenchDisplay::stop(display); });

    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Unlocked as the tests' keyring is (scripts/run-tests.sh).
    QProcess keyring;
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
        { QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    keyring.write("pw");
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(20000) || keyring.exitCode() != 0) {
        std::fprintf(stderr, "StartupBench: the keyring did not start\n");
        return 1;
    }
    // The daemon answers before it holds its name on the bus; a question
    // asked before that would start another one, which has no keyring yet.
    QElapsedTimer registering;
    registering.start();
    while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
        && registering.elapsed() < 10000)
        QThread::msleep(20);
    if (!TokenKeychain().write(code)) {
        std::fprintf(stderr, "StartupBench: the keyring did not take the code\n");
        return 1;
    }

    // 500 notebooks, in the local copy of the account the start will use
    // and in the service's answer.
    QList<Notebook> notebooks;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 500; ++i) {
        notebooks.append({ .id = QStringLiteral("nb-%1").arg(i),
            .title = QStringLiteral("Caderno de pesquisa número %1").arg(i),
            .externalProcessing = i % 2 == 0,
            .createdAt = now,
            .updatedAt = now });
    }
    FakeService service;
    service.route("GET", "/v1/access",
        answer(ServiceInfo { .status = QStringLiteral("ok"),
            .service = QStringLiteral("zozodadi"),
            .version = QStringLiteral("1.0"),
            .schemaVersion = 1 }));
    service.route("GET", "/v1/notebooks", answer(notebooks));
    // Every list the start asks for is empty.
    service.setFallback([](const RecordedRequest&) { return FakeResponse::json(200, "[]"); });
    const QString address = service.url().toString();
    LocalArchive(home + QStringLiteral("/.local/share/Zozodadi")).scoped(address, code).saveNotebooks(notebooks);
    const QString settings = home + QStringLiteral("/.config/studio.daziziv/zozodadi.conf");
    QDir().mkpath(QFileInfo(settings).path());
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("[General]\nserviceURL=" + address.toUtf8() + "\n") < 0 || !file.flush()) {
        std::fprintf(stderr, "StartupBench: could not write the settings\n");
        return 1;
    }
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("ZOZODADI_STARTUP_MARK"), QStringLiteral("1"));
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        environment.remove(QString::fromLatin1(name));

    // The first start finds the user's cache empty and fills it; the bare
    // program's first start is not counted either.
    const double first = timeRun(application, environment, std::chrono::seconds(5));
    const double bareFirst = timeRun(bareWindow, environment);
    Figures app, bare;
    for (int i = 0; i < runs; ++i) {
        bare.ms.append(timeRun(bareWindow, environment));
        app.ms.append(timeRun(application, environment));
    }
    if (first < 0 || bareFirst < 0 || app.ms.contains(-1) || bare.ms.contains(-1))
        return 1;
    std::printf("first start (empty cache): application %.1f ms\n", first);
    std::printf("start-up to the content drawn, %d runs each:\n", runs);
    std::printf("  application (the open notebook's page) min %.1f ms, median %.1f ms\n", app.min(), app.median());
    std::printf("  bare Qt Widgets program (its text)     min %.1f ms, median %.1f ms\n", bare.min(), bare.median());
    const double ratio = app.median() / bare.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", ratio,
        app.min() / bare.min(), goal);
    return ratio <= goal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication instance(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == sessionMode)
        return measure(argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 15);

    // Everything runs again inside a session bus of its own.
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (session.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
        || !BenchDisplay::available()) {
        std::fprintf(stderr, "StartupBench: needs Xvfb, dbus-run-session and gnome-keyring-daemon\n");
        return 1;
    }
    // The session's keyring keeps its files in a home of its own, whether
    // it is started by us or by the bus on the first question: a keyring
    // left in the user's home by another run could have another password.
    QTemporaryDir keyringHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), keyringHome.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(session,
        { QStringLiteral("--"), QCoreApplication::applicationFilePath(), QString::fromLatin1(sessionMode),
            mode.isEmpty() ? QStringLiteral("15") : QString::fromLocal8Bit(mode) });
    if (!inside.waitForFinished(-1))
        return 1;
    return inside.exitCode();
}
