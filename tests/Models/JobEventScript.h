#pragma once

// Job events for the mission tests, written the way a stream delivers them:
// each event's summary and time say which event it is ("e7", base + 7 s), so
// a step's title and time name the event that made or last updated it.

#include "Models/Contracts/Job.h"

#include <QList>
#include <optional>

namespace JobEventScript {

using namespace Zozodadi;

inline const QDateTime base = QDateTime(QDate(2025, 3, 14), QTime(13, 20, 0), Qt::UTC);

inline QString summaryOf(qint64 seq)
{
    return QStringLiteral("e%1").arg(seq);
}

inline JobEvent event(
    qint64 seq, JobEventType type, std::optional<QString> action = {}, std::optional<QString> decidedBy = {})
{
    return { seq, QStringLiteral("job-1"), base.addSecs(seq), type, std::move(action), summaryOf(seq),
        std::move(decidedBy) };
}

// An event with a summary of its own, as a service would word it.
inline JobEvent told(
    qint64 seq, JobEventType type, const QString& action, const QString& summary, std::optional<QString> decidedBy = {})
{
    JobEvent made = event(seq, type, action.isEmpty() ? std::nullopt : std::optional(action), std::move(decidedBy));
    made.summary = summary;
    return made;
}

inline JobEvent started(qint64 seq)
{
    return event(seq, JobEventType::started);
}
inline JobEvent begins(qint64 seq, const QString& action, std::optional<QString> decidedBy = {})
{
    return event(seq, JobEventType::actionStarted, action, std::move(decidedBy));
}
inline JobEvent completes(qint64 seq, const QString& action, std::optional<QString> decidedBy = {})
{
    return event(seq, JobEventType::actionCompleted, action, std::move(decidedBy));
}
inline JobEvent returns(qint64 seq, const QString& action, std::optional<QString> decidedBy = {})
{
    return event(seq, JobEventType::actionReturned, action, std::move(decidedBy));
}
inline JobEvent waits(qint64 seq)
{
    return event(seq, JobEventType::waitingForUser);
}
inline JobEvent ends(qint64 seq)
{
    return event(seq, JobEventType::completed);
}
inline JobEvent fails(qint64 seq)
{
    return event(seq, JobEventType::failed);
}

// A feed flooding its job: the start, `count` - 2 events of `actions`
// actions ("a0", "a1", …) taking turns, each started and at once completed
// (every start makes a step), and the job's completion as the `count`th.
inline QList<JobEvent> flood(qint64 count, qint64 actions)
{
    QList<JobEvent> events { started(1) };
    events.reserve(count);
    for (qint64 seq = 2; seq < count; ++seq) {
        const QString action = QStringLiteral("a") + QString::number(seq / 2 % actions);
        events << (seq % 2 ? completes(seq, action) : begins(seq, action));
    }
    events << ends(count);
    return events;
}

} // namespace JobEventScript
