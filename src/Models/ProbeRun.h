#pragma once

#include "Models/Contracts/Job.h"
#include "Models/MissionSummary.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// One run of the service test: the diagnostic job once the service has made
// it, the job's newest events in the order they arrived, the text of the
// failure that ended the run, and the steps of its events. Compared field by
// field.
//
// A service that sends events without end must neither fill memory nor make
// each new event cost more than the one before: the run keeps as many events
// as a mission's (MissionRun::keptEvents), and its steps are folded from
// every event as it arrives.
struct ProbeRun {
    std::optional<Job> job {};
    // The newest MissionRun::keptEvents events, in the order they arrived.
    QList<JobEvent> events {};
    std::optional<QString> error {};
    // Every event folded, in the order they arrived.
    MissionSummary summary {};

    // Keeps `event` among the newest and folds it into the summary.
    void append(const JobEvent& event);

    // Not finished by the rule every job timeline shares
    // (MissionSummary::finished): no error, and no last event that completed
    // or failed the job. A run with neither events nor an error is running,
    // with or without its job.
    bool isRunning() const;

    bool operator==(const ProbeRun&) const = default;
};

} // namespace Zozodadi
