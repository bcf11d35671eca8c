#include "Models/ProbeRun.h"

#include "Models/MissionSummary.h"

namespace Zozodadi {

bool ProbeRun::isRunning() const
{
    return !MissionSummary::finished(events, error);
}

} // namespace Zozodadi
