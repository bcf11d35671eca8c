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
// starts that follow are warm ones, as a user's second start is). Each run
// is also timed until the process is idle after drawing (its threads' CPU
// time read from outside, every millisecond), since what it still does then
// holds the machine as much. Minimum and median of each are printed; both
// ratios of the medians must be at most 2.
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

// CPU time all threads of process `pid` have used so far, in nanoseconds;
// -1 once it cannot be read.
qint64 cpuNanoseconds(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return -1;
    qint64 total = 0;
    for (const QString& thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readLine().split(' ').value(0).toLongLong();
    }
    return total;
}

// A process is idle from the first moment after which it uses less than a
// hundredth of a core over a tenth of a second.
constexpr qint64 idleWindowNs = 100'000'000;
constexpr qint64 idleCpuNs = idleWindowNs / 100;

struct Run {
    // From the start of the program to its line: the content drawn.
    double drawn = -1;
    // From the start to the moment it has been idle since: drawn and done.
    double idle = -1;
};

// Times `program` from its start to its line (-1 when it ended or stayed
// silent) and then, its CPU time read every millisecond, to the moment
// from which it stays idle (-1 when it did not settle within a few
// seconds). The process is ended once it is idle, or `linger` after its
// line: a first start left to finish what it does in the background (the
// pictures it keeps in the user's cache) makes the next starts warm ones.
Run timeRun(const QString& program, const QProcessEnvironment& environment,
    std::chrono::milliseconds linger = std::chrono::milliseconds(0))
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    Run run;
    QElapsedTimer clock;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (!child.readAllStandardOutput().contains("desenhado"))
            return;
        run.drawn = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    child.start(program, {});
    loop.exec();
    if (run.drawn >= 0 && linger.count() > 0) {
        QTimer::singleShot(linger, &loop, &QEventLoop::quit);
        loop.exec();
    } else if (run.drawn >= 0) {
        // (moment, CPU used) from the line on, until a whole window passes
        // nearly without work.
        QList<std::pair<qint64, qint64>> samples;
        while (clock.nsecsElapsed() < qint64(run.drawn * 1e6) + 5'000'000'000) {
            const qint64 used = cpuNanoseconds(child.processId());
            if (used < 0)
                break;
            const qint64 now = clock.nsecsElapsed();
            samples.append({ now, used });
            // The first sample a window before the newest: idle since then?
            const auto start = std::find_if(samples.cbegin(), samples.cend(),
                [&](const auto& sample) { return sample.first >= now - idleWindowNs; });
            if (start != samples.cbegin() && now - samples.constFirst().first >= idleWindowNs
                && used - start->second < idleCpuNs) {
                // The moment of the last work before that window.
                qint64 since = start->first;
                for (auto sample = start; sample != samples.cbegin(); --sample) {
                    if (std::prev(sample)->second != sample->second)
                        break;
                    since = std::prev(sample)->first;
                }
                run.idle = double(since) / 1e6;
                break;
            }
            QThread::usleep(1000);
        }
    }
    child.kill();
    child.waitForFinished(10000);
    if (run.drawn < 0)
        std::fprintf(stderr, "StartupBench: %s did not draw\n", qPrintable(program));
    else if (linger.count() == 0 && run.idle < 0)
        std::fprintf(stderr, "StartupBench: %s did not come to rest\n", qPrintable(program));
    return run;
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
    const Run first = timeRun(application, environment, std::chrono::seconds(5));
    const Run bareFirst = timeRun(bareWindow, environment);
    Figures app, bare, appIdle, bareIdle;
    for (int i = 0; i < runs; ++i) {
        const Run bareRun = timeRun(bareWindow, environment);
        const Run appRun = timeRun(application, environment);
        bare.ms.append(bareRun.drawn);
        bareIdle.ms.append(bareRun.idle);
        app.ms.append(appRun.drawn);
        appIdle.ms.append(appRun.idle);
    }
    if (first.drawn < 0 || bareFirst.drawn < 0 || app.ms.contains(-1) || bare.ms.contains(-1)
        || appIdle.ms.contains(-1) || bareIdle.ms.contains(-1))
        return 1;
    std::printf("first start (empty cache): application %.1f ms\n", first.drawn);
    std::printf("start-up to the content drawn, %d runs each:\n", runs);
    std::printf("  application (the open notebook's page) min %.1f ms, median %.1f ms\n", app.min(), app.median());
    std::printf("  bare Qt Widgets program (its text)     min %.1f ms, median %.1f ms\n", bare.min(), bare.median());
    const double ratio = app.median() / bare.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", ratio,
        app.min() / bare.min(), goal);
    std::printf("start-up to the content drawn and the process idle (under 1 %% of a core over %lld ms):\n",
        qlonglong(idleWindowNs / 1'000'000));
    std::printf("  application min %.1f ms, median %.1f ms\n", appIdle.min(), appIdle.median());
    std::printf("  bare program min %.1f ms, median %.1f ms\n", bareIdle.min(), bareIdle.median());
    const double idleRatio = appIdle.median() / bareIdle.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", idleRatio,
        appIdle.min() / bareIdle.min(), goal);
    return ratio <= goal && idleRatio <= goal ? 0 : 1;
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
