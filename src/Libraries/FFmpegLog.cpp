/*
 * Sets FFmpeg's process-wide log level to the error level the header declares.
 */
#include "Libraries/FFmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace Zozodadi::FFmpegLog {

static_assert(level == AV_LOG_ERROR);

void keepToErrors()
{
    av_log_set_level(level);
}

} // namespace Zozodadi::FFmpegLog
