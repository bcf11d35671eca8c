#pragma once

// Owners of the FFmpeg objects the audio code makes, each freed by the
// library's own call, and the libraries' log kept to their errors. Include
// after the FFmpeg headers the user needs.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <memory>
#include <mutex>

namespace Zozodadi::FFmpegHandles {

struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

// Keeps the FFmpeg libraries to their errors on standard error, for the
// whole process: their notes (an encoder's statistics at the end of a file,
// a decoder's guesses) mean nothing to the user. Called before each use of
// them; only the first call does anything.
inline void keepLogToErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

} // namespace Zozodadi::FFmpegHandles
