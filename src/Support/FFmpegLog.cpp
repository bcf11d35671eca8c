/*
 * Lowers FFmpeg's log level to errors, loading libavutil on the way.
 */
#include "Support/FFmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace Zozodadi::FFmpegLog {

void keepToErrors()
{
    av_log_set_level(AV_LOG_ERROR);
}

} // namespace Zozodadi::FFmpegLog
