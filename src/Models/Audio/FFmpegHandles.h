#pragma once

// Owners of the FFmpeg objects the audio code makes, each freed by the
// library's own call. Include after the FFmpeg headers the user needs.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

namespace FFmpegHandles {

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

} // namespace FFmpegHandles
