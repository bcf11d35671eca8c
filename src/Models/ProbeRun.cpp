/*
 * Adds an event to a probe run, and tells whether that run is still going.
 */
#include "Models/ProbeRun.h"

#include "Models/MissionRun.h"

namespace Zozodadi {

void ProbeRun::append(const JobEvent& event)
{
    MissionRun::keepNewest(events, event);
    summary.add(event);
}

bool ProbeRun::isRunning() const
{
    return !MissionSummary::finished(events, error);
}

} // namespace Zozodadi
