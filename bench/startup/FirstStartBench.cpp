// A user's first start of the application against the start that follows
// it, as the user waits for them and with what each keeps. Each pair runs
// in a new home that holds only the service's address (the access code is
// in the keyring, the service answers the account of StartupBench: 500
// notebooks): the first start finds every cache empty (the pictures of the
// face, the fonts' and the local copy), and draws a stand-in face until the
// pictures it makes arrive; the second, in the same home, finds what the
// first kept. Each start is timed from the start of its process to the
// first frame on the display (read from outside, in the display's memory)
// equal to the one it comes to rest on: the whole face, its art included.
// Once it is at rest and its process idle (its pictures written to the
// cache), the anonymous memory of the process is read (smaps_rollup: the
// heap, the threads' arenas, the pictures made; not the files mapped).
//
// Goals: the median first start within twice the median second one, and
// the median difference of their anonymous memory within 10 MB.
//
// Run: build/bench/startup/FirstStartBench [pairs] [--busy <loops>]
// [--program <zozodadi>] ("--busy 4": four busy loops beside it, one
// process each; "--program": another build's program, to set against this
// one). It starts its own display, session bus and keyring (Xvfb,
// dbus-run-session and gnome-keyring-daemon must be installed).

#include "common/StartScene.h"

#include <cstdio>

using namespace StartScene;

namespace {

constexpr double timeGoal = 2;
constexpr double memoryGoalMB = 10;

struct Start {
    double seen = -1;
    double anonymousMB = -1;
};

// One start of `started` followed to its rest, then its memory read once
// it is idle.
Start startOnce(const QString& started, const QProcessEnvironment& environment, const ScreenMemory& screen)
{
    Seen seen = follow(started, environment, screen);
    Start start { seen.ms };
    if (seen.ms >= 0 && waitForIdle(seen.process->processId()))
        start.anonymousMB = anonymousMegabytes(seen.process->processId());
    end(*seen.process);
    return start;
}

int measure(const QStringList& arguments)
{
    const int pairs = std::max(1, count(arguments, 7));
    const QString started = program(arguments);
    Scene scene;
    if (!scene.start("FirstStartBench"))
        return 1;
    const BusyLoops busy(option(arguments, QStringLiteral("--busy"), 0));

    QList<double> first, warm, firstMemory, warmMemory, memoryDifference;
    for (int i = 0; i < pairs; ++i) {
        const QString home = scene.makeHome(QStringLiteral("user-%1").arg(i), false);
        if (home.isEmpty()) {
            std::fprintf(stderr, "FirstStartBench: could not write the settings\n");
            return 1;
        }
        const QProcessEnvironment environment = scene.environment(home);
        const Start made = startOnce(started, environment, scene.screen());
        const Start again = startOnce(started, environment, scene.screen());
        if (made.seen < 0 || again.seen < 0 || made.anonymousMB < 0 || again.anonymousMB < 0) {
            std::fprintf(stderr, "FirstStartBench: pair %d did not come to rest\n", i + 1);
            return 1;
        }
        std::printf("pair %d: first %.1f ms, %.1f MB; then %.1f ms, %.1f MB\n", i + 1, made.seen, made.anonymousMB,
            again.seen, again.anonymousMB);
        std::fflush(stdout);
        first.append(made.seen);
        warm.append(again.seen);
        firstMemory.append(made.anonymousMB);
        warmMemory.append(again.anonymousMB);
        memoryDifference.append(made.anonymousMB - again.anonymousMB);
    }
    std::printf("%d pairs, %d busy loops beside them\n", pairs, busy.count());
    std::printf("to the first frame equal to the one the start comes to rest on (the whole face):\n");
    std::printf(
        "  first start  min %.1f ms, median %.1f ms\n", *std::min_element(first.cbegin(), first.cend()), median(first));
    std::printf(
        "  second start min %.1f ms, median %.1f ms\n", *std::min_element(warm.cbegin(), warm.cend()), median(warm));
    const double ratio = median(first) / median(warm);
    std::printf("ratio of the medians %.2f (goal at most %.0f)\n", ratio, timeGoal);
    std::printf("anonymous memory once at rest and idle:\n");
    std::printf("  first start median %.1f MB, second start median %.1f MB\n", median(firstMemory), median(warmMemory));
    const double difference = median(memoryDifference);
    std::printf("difference of the pairs, median %.1f MB, largest %.1f MB (goal: median within %.0f MB)\n", difference,
        *std::max_element(memoryDifference.cbegin(), memoryDifference.cend()), memoryGoalMB);
    return ratio <= timeGoal && std::abs(difference) <= memoryGoalMB ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return inPrivateSession("FirstStartBench", argc, argv, measure);
}
