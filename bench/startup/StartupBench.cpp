// The application's start-up as the user waits for it: from the start of a
// new process of the application's own program to the end of the turn of
// the event loop that painted the open notebook's page in the main window
// (the program writes a line then, asked to by ZOZODADI_STARTUP_MARK), with
// 500 notebooks in the local copy, the access code in the keyring and the
// fake service answering at the address in the user's settings. The notebook
// that opens is one as a user has it (userNotebook): 40 sources, 30
// conversations and 6 productions, the one it opens on a slide deck, sent
// by the service and kept in the local copy as a last session left them.
// Against it,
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
// holds the machine as much. A third series takes neither program's word
// for it: the display's screen is read from outside (ScreenMemory), and each
// start is timed to the first frame the display shows that equals the one
// it comes to rest on, the slides' citations named by their passages
// included. Minimum and median of each are printed; the three ratios of the
// medians must be at most 2.
//
// The display is a real one on purpose (common/VirtualDisplay.h): offscreen,
// the bare program would take a fraction of what a user ever waits for it,
// and the ratio would weigh only what lies beyond a bare program that no one
// sees.
//
// Run: build/bench/startup/StartupBench [runs]
// It starts its own display, session bus and keyring (Xvfb, dbus-run-session
// and gnome-keyring-daemon must be installed).

#include "common/StartScene.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace StartScene;

namespace {

const QString bareWindow = QStringLiteral(STARTUP_BARE_WINDOW);
constexpr double goal = 2;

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

// The start as its user sees it (follow()), the program ended after it.
double timeSeen(const QString& program, const QProcessEnvironment& environment, const ScreenMemory& screen)
{
    Seen seen = follow(program, environment, screen);
    end(*seen.process);
    return seen.ms;
}

// Inside the private session: the display, the keyring unlocked and holding
// the code, the service, then the runs.
int measure(int runs)
{
    Scene scene;
    if (!scene.start("StartupBench"))
        return 1;
    const QString home = scene.makeHome(QStringLiteral("user"), true);
    if (home.isEmpty()) {
        std::fprintf(stderr, "StartupBench: could not write the settings\n");
        return 1;
    }
    QProcessEnvironment environment = scene.environment(home);
    environment.insert(QStringLiteral("ZOZODADI_STARTUP_MARK"), QStringLiteral("1"));
    const ScreenMemory& screen = scene.screen();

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
    Figures appSeen, bareSeen;
    for (int i = 0; i < runs; ++i) {
        bareSeen.ms.append(timeSeen(bareWindow, environment, screen));
        appSeen.ms.append(timeSeen(application, environment, screen));
    }
    if (first.drawn < 0 || bareFirst.drawn < 0 || app.ms.contains(-1) || bare.ms.contains(-1) || appIdle.ms.contains(-1)
        || bareIdle.ms.contains(-1) || appSeen.ms.contains(-1) || bareSeen.ms.contains(-1))
        return 1;
    std::printf("first start (empty cache): application %.1f ms\n", first.drawn);
    std::printf("start-up to the content drawn, %d runs each:\n", runs);
    std::printf("  application (the open notebook's page) min %.1f ms, median %.1f ms\n", app.min(), app.median());
    std::printf("  bare Qt Widgets program (its text)     min %.1f ms, median %.1f ms\n", bare.min(), bare.median());
    const double ratio = app.median() / bare.median();
    std::printf(
        "ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", ratio, app.min() / bare.min(), goal);
    std::printf("start-up to the content drawn and the process idle (under 1 %% of a core over %lld ms):\n",
        qlonglong(idleWindowNs / 1'000'000));
    std::printf("  application min %.1f ms, median %.1f ms\n", appIdle.min(), appIdle.median());
    std::printf("  bare program min %.1f ms, median %.1f ms\n", bareIdle.min(), bareIdle.median());
    const double idleRatio = appIdle.median() / bareIdle.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", idleRatio,
        appIdle.min() / bareIdle.min(), goal);
    std::printf("seen from outside: to the first frame on the display equal to the one the start comes to rest on:\n");
    std::printf("  application min %.1f ms, median %.1f ms\n", appSeen.min(), appSeen.median());
    std::printf("  bare program min %.1f ms, median %.1f ms\n", bareSeen.min(), bareSeen.median());
    const double seenRatio = appSeen.median() / bareSeen.median();
    std::printf("ratio of the medians %.2f, of the minimums %.2f (goal at most %.0f)\n", seenRatio,
        appSeen.min() / bareSeen.min(), goal);
    return ratio <= goal && idleRatio <= goal && seenRatio <= goal ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return inPrivateSession("StartupBench", argc, argv, [](const QStringList& arguments) {
        return measure(std::max(1, arguments.value(0, QStringLiteral("15")).toInt()));
    });
}
