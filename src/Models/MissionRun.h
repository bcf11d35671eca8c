#pragma once

#include "Models/Contracts/Job.h"

#include <QList>
#include <QString>
#include <optional>

namespace Zozodadi {

// A production job being followed: the job the service returned when the
// mission started, its newest events in the order they arrived, and the text
// of the failure that ended its event stream.
struct MissionRun {
    // The events a run keeps. What the views show of a run is its summary,
    // folded from every event as it arrives (MissionSummary), and its last
    // event; a service that sends events without end must not fill memory
    // with the ones before.
    static constexpr qsizetype keptEvents = 1000;

    Job job;
    // The newest keptEvents events, in the order they arrived.
    QList<JobEvent> events {};
    std::optional<QString> error {};
    // The events stopped because the service could not be reached: the job
    // may well have gone on there. `error` says so; the run has finished as
    // far as this app can follow it, but it has not failed, and it is read
    // again once the service is found.
    bool connectionLost = false;

    // Appends `event`, letting go of the oldest one kept once there are
    // keptEvents.
    void append(JobEvent event) { keepNewest(events, std::move(event)); }
    // The same for any followed job's events.
    static void keepNewest(QList<JobEvent>& events, JobEvent event);

    // The last event completed or failed the job, or the stream failed
    // (MissionSummary::finished, the rule every mission view shares). A run
    // with neither events nor an error has not finished.
    bool finished() const;
    // The stream failed (not for a lost connection), or the last event
    // failed the job.
    bool failed() const;

    bool operator==(const MissionRun&) const = default;
};

} // namespace Zozodadi
