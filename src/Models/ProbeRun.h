#pragma once

#include "Models/Contracts/Job.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// One run of the service test: the diagnostic job once the service has made
// it, the job's events in the order they arrived, and the text of the failure
// that ended the run. Compared field by field.
struct ProbeRun {
    std::optional<Job> job {};
    QList<JobEvent> events {};
    std::optional<QString> error {};

    // Not finished by the rule every job timeline shares
    // (MissionSummary::finished): no error, and no last event that completed
    // or failed the job. A run with neither events nor an error is running,
    // with or without its job.
    bool isRunning() const;

    bool operator==(const ProbeRun&) const = default;
};

} // namespace Zozodadi
