// Folds missions of 1 000 and 10 000 events into their summary, as every
// mission view does on every new event, and compares the time per event:
// a fold that stays linear keeps the two within a factor of 2.

#include "Models/MissionSummary.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace Zozodadi;

namespace {

// A mission as a service streams it: a dozen actions taking turns, each
// started and then completed or, one time in four, returned for another pass,
// with a wait for the user now and then and the end at the last event.
QList<JobEvent> mission(int count)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QList<JobEvent> events;
    events.reserve(count);
    const auto add = [&](JobEventType type, std::optional<QString> action) {
        const qint64 seq = events.size() + 1;
        events.append({ seq, QStringLiteral("job"), start.addMSecs(seq * 250), type, std::move(action),
            QStringLiteral("Passo %1 da missão").arg(seq), QStringLiteral("coordenador") });
    };
    add(JobEventType::started, std::nullopt);
    for (int i = 0; events.size() < count - 1; ++i) {
        const QString action = QStringLiteral("acao-%1").arg(i % 12);
        add(JobEventType::actionStarted, action);
        if (events.size() == count - 1)
            break;
        add(i % 4 == 3 ? JobEventType::actionReturned : JobEventType::actionCompleted, action);
        if (i % 50 == 49 && events.size() < count - 1)
            add(JobEventType::waitingForUser, std::nullopt);
    }
    add(JobEventType::completed, std::nullopt);
    return events;
}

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
    const QList<JobEvent> small = mission(1'000);
    const QList<JobEvent> large = mission(10'000);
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
