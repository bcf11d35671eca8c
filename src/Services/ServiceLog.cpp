/*
 * Defines serviceLog; with QtInfoMsg, its debug lines start disabled.
 */
#include "Services/ServiceLog.h"

namespace Zozodadi {

Q_LOGGING_CATEGORY(serviceLog, "studio.daziziv.zozodadi.service", QtInfoMsg)

} // namespace Zozodadi
