#include "Models/MissionRun.h"

#include "Models/MissionSummary.h"

namespace Zozodadi {

bool MissionRun::finished() const
{
    return MissionSummary::finished(events, error);
}

void MissionRun::keepNewest(QList<JobEvent>& events, JobEvent event)
{
    // Taken from the front, the oldest costs nothing to let go of: the list
    // only moves its events back to the start of its storage once in a while.
    if (events.size() >= keptEvents)
        events.removeFirst();
    events.append(std::move(event));
}

bool MissionRun::failed() const
{
    return (error.has_value() && !connectionLost)
        || (!events.isEmpty() && events.constLast().type == JobEventType::failed);
}

} // namespace Zozodadi
