#pragma once

#include "Models/Contracts/Job.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// One step of a job's timeline, folded from the job's events. Steps are never
// stored: every view that shows a job folds its current events again.
struct Step {
    enum class State { running, done, returned, failed, finished };

    // Fixed when the step is made: the action's name for its first step, the
    // name and "#n" for the later ones, "fim-<seq>" for an end step. Ids can
    // repeat (an action named with "#" never meets its earlier steps), so a
    // list keys its rows by position, never by id alone.
    QString id {};
    // From the event that made or last updated the step.
    QString title {};
    State state = State::running;
    QDateTime at {};
    // From the event that made the step; an update never changes it.
    std::optional<QString> decidedBy {};

    // The steps of `events`, taken in the order given (never sorted), in the
    // order the steps were made. Linear in the number of events.
    static QList<Step> from(const QList<JobEvent>& events);

    // The action the step belongs to: the first non-empty piece of the id
    // split at "#", or the whole id when there is none.
    QString action() const;
    static QStringView action(QStringView id);

    bool operator==(const Step&) const = default;
};

} // namespace Zozodadi
