#include "Models/MissionRun.h"

#include "Models/MissionSummary.h"

namespace Zozodadi {

bool MissionRun::finished() const
{
    return MissionSummary::finished(events, error);
}

bool MissionRun::failed() const
{
    return error.has_value() || (!events.isEmpty() && events.constLast().type == JobEventType::failed);
}

} // namespace Zozodadi
