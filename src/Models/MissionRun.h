#pragma once

#include "Models/Contracts/Job.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// A production job being followed: the job the service returned when the
// mission started, its events in the order they arrived, and the text of the
// failure that ended its event stream.
struct MissionRun {
    Job job;
    QList<JobEvent> events {};
    std::optional<QString> error {};

    // The last event completed or failed the job, or the stream failed
    // (MissionSummary::finished, the rule every mission view shares). A run
    // with neither events nor an error has not finished.
    bool finished() const;
    // The stream failed, or the last event failed the job.
    bool failed() const;

    bool operator==(const MissionRun&) const = default;
};

} // namespace Zozodadi
