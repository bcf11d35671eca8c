#pragma once

// A mission as a service streams it, for the mission benchmarks: a dozen
// actions taking turns, each started and then completed or, one time in
// four, returned for another pass, with a wait for the user now and then.

#include "Models/Contracts/Job.h"

#include <QDateTime>
#include <QList>

namespace MissionScript {

using namespace Zozodadi;

// `count` events from "started" on; the last is "completed" when `ends`.
inline QList<JobEvent> mission(int count, bool ends = true)
{
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QList<JobEvent> events;
    events.reserve(count);
    const auto add = [&](JobEventType type, std::optional<QString> action) {
        const qint64 seq = events.size() + 1;
        events.append({ seq, QStringLiteral("job-1"), start.addMSecs(seq * 250), type, std::move(action),
            QStringLiteral("Passo %1 da missão").arg(seq), QStringLiteral("coordenador") });
    };
    const int body = ends ? count - 1 : count;
    add(JobEventType::started, std::nullopt);
    for (int i = 0; events.size() < body; ++i) {
        const QString action = QStringLiteral("acao-%1").arg(i % 12);
        add(JobEventType::actionStarted, action);
        if (events.size() == body)
            break;
        add(i % 4 == 3 ? JobEventType::actionReturned : JobEventType::actionCompleted, action);
        if (i % 50 == 49 && events.size() < body)
            add(JobEventType::waitingForUser, std::nullopt);
    }
    if (ends)
        add(JobEventType::completed, std::nullopt);
    return events;
}

} // namespace MissionScript
