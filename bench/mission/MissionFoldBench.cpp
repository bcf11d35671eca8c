// Folds missions of 1 000 and 10 000 events into their summary, as every
// mission view does on every new event, and compares the time per event:
// a fold that stays linear keeps the two within a factor of 2.

#include "MissionScript.h"
#include "Models/MissionSummary.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace Zozodadi;

namespace {

// The best of several rounds of folding, each long enough to time well,
// in nanoseconds per event.
double nanosecondsPerEvent(const QList<JobEvent>& events)
{
    double best = 1e300;
    qsizetype sink = 0;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer timer;
        timer.start();
        int folds = 0;
        do {
            const MissionSummary summary(events);
            sink += summary.steps().size() + summary.done() + summary.counts().size();
            ++folds;
        } while (timer.nsecsElapsed() < 150'000'000);
        best = std::min(best, double(timer.nsecsElapsed()) / folds / events.size());
    }
    if (sink == 0)
        std::puts("(nothing folded)");
    return best;
}

} // namespace

int main()
{
    const QList<JobEvent> small = MissionScript::mission(1'000);
    const QList<JobEvent> large = MissionScript::mission(10'000);
    const double perSmall = nanosecondsPerEvent(small);
    const double perLarge = nanosecondsPerEvent(large);
    const double ratio = perLarge / perSmall;
    std::printf("fold  1 000 events: %8.1f ns per event, %7.3f ms per fold (%lld steps)\n", perSmall,
        perSmall * 1'000 / 1e6, qlonglong(Step::from(small).size()));
    std::printf("fold 10 000 events: %8.1f ns per event, %7.3f ms per fold (%lld steps)\n", perLarge,
        perLarge * 10'000 / 1e6, qlonglong(Step::from(large).size()));
    std::printf("per-event ratio 10 000 / 1 000: %.2f (goal: at most 2)\n", ratio);
    return ratio <= 2 ? 0 : 1;
}
