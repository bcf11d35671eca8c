/*
 * Loads FFmpeg's four libraries on first use, by the major versions the program was built against,
 * and defines a C-linkage function for each FFmpeg function the program calls. Each such function
 * asks symbol() for its real address, and symbol() requests libavutil's handle first for any other
 * library before asking that library's OnUseLibrary. libavutil's loader carries a callback that
 * sets FFmpeg's log level from the handle it is given. The four loaders are function-local statics
 * in libraryOf and last for the process.
 */
#include "Support/FFmpegLibraries.h"

#include "Support/FFmpegLog.h"
#include "Support/OnUseLibrary.h"

#include <dlfcn.h>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version_major.h>
#include <libavformat/avformat.h>
#include <libavformat/version_major.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version_major.h>
}

namespace Zozodadi::FFmpegLibraries {

namespace {

// The libraries the program was built against, by their version.
std::string fileName(Library library)
{
    // The major version comes from the headers at build time, so a header major of N asks for,
    // say, libavutil.so.N, the ABI these signatures were compiled against.
    switch (library) {
    case Library::util:
        return "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
    case Library::codec:
        return "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    case Library::format:
        return "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
    case Library::resample:
        // Leaving the switch gives the function a return on every path; a value outside the four
        // enumerators, from a cast, also gets the resample name.
        break;
    }
    return "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
}

OnUseLibrary& libraryOf(Library library)
{
    // The callback finds av_log_set_level in the raw handle with dlsym rather than through the
    // function of that name below, and a missing symbol leaves the level as it was instead of
    // failing.
    static OnUseLibrary util(fileName(Library::util), [](void* handle) {
        // Before any of the libraries can say anything.
        if (auto* setLevel = reinterpret_cast<decltype(&av_log_set_level)>(dlsym(handle, "av_log_set_level")))
            setLevel(FFmpegLog::level);
    });
    static OnUseLibrary codec(fileName(Library::codec));
    static OnUseLibrary format(fileName(Library::format));
    static OnUseLibrary resample(fileName(Library::resample));
    // All four statics are passed on the first call, so all are constructed then, in this order,
    // under C++'s thread-safe local static initialisation; the switch only picks one.
    switch (library) {
    case Library::util:
        return util;
    case Library::codec:
        return codec;
    case Library::format:
        return format;
    case Library::resample:
        break;
    }
    return resample;
}

} // namespace

// The first av_packet_alloc call, for example, asks for codec: util's handle is requested first,
// then codec's address; a call for util skips that step, as its own lookup covers it.
void* symbol(Library library, const char* name)
{
    // The others need it, and it takes the log level first.
    if (library != Library::util)
        libraryOf(Library::util).handle();
    return libraryOf(library).symbol(name);
}

// Unlike symbol(), this does not request util's handle first.
bool isLoaded(Library library)
{
    return libraryOf(library).isLoaded();
}

} // namespace Zozodadi::FFmpegLibraries

// ---- the stand-ins ----------------------------------------------------------
// Each calls the real function of its library, found on first use.

using Zozodadi::FFmpegLibraries::Library;

// #name makes the looked-up string the function's own name, and Library::library picks the loader
// from the first argument, so a definition cannot ask for another function than itself; parameters
// come twice, typed for the definition and bare for the forwarded call.
#define FFMPEG_STAND_IN(library, result, name, parameters, arguments)                                            \
    ON_USE_LIBRARY_STAND_IN(                                                                                   \
        Zozodadi::FFmpegLibraries::symbol(Library::library, #name), result, name, parameters, arguments)

extern "C" {

// Within extern "C" these definitions take the unmangled names the included FFmpeg headers
// declare, so the program's calls link here; a signature that differs from its header's
// declaration fails to compile in this file.
FFMPEG_STAND_IN(util, int, av_channel_layout_compare, (const AVChannelLayout* chl, const AVChannelLayout* chl1),
    (chl, chl1))
FFMPEG_STAND_IN(util, int, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src), (dst, src))
FFMPEG_STAND_IN(util, void, av_channel_layout_uninit, (AVChannelLayout* channel_layout), (channel_layout))
FFMPEG_STAND_IN(util, AVFrame*, av_frame_alloc, (void), ())
FFMPEG_STAND_IN(util, void, av_frame_free, (AVFrame** frame), (frame))
FFMPEG_STAND_IN(util, int, av_frame_get_buffer, (AVFrame* frame, int align), (frame, align))
FFMPEG_STAND_IN(util, void, av_frame_unref, (AVFrame* frame), (frame))
FFMPEG_STAND_IN(util, void, av_log_set_level, (int level), (level))
FFMPEG_STAND_IN(util, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
FFMPEG_STAND_IN(util, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))

FFMPEG_STAND_IN(codec, AVPacket*, av_packet_alloc, (void), ())
FFMPEG_STAND_IN(codec, void, av_packet_free, (AVPacket** pkt), (pkt))
FFMPEG_STAND_IN(codec, void, av_packet_rescale_ts, (AVPacket* pkt, AVRational tb_src, AVRational tb_dst),
    (pkt, tb_src, tb_dst))
FFMPEG_STAND_IN(codec, void, av_packet_unref, (AVPacket* pkt), (pkt))
FFMPEG_STAND_IN(codec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
FFMPEG_STAND_IN(codec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
FFMPEG_STAND_IN(codec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
FFMPEG_STAND_IN(codec, void, avcodec_free_context, (AVCodecContext** avctx), (avctx))
FFMPEG_STAND_IN(codec, int, avcodec_open2, (AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options),
    (avctx, codec, options))
FFMPEG_STAND_IN(codec, int, avcodec_parameters_from_context, (AVCodecParameters* par, const AVCodecContext* codec),
    (par, codec))
FFMPEG_STAND_IN(codec, int, avcodec_parameters_to_context, (AVCodecContext* codec, const AVCodecParameters* par),
    (codec, par))
FFMPEG_STAND_IN(codec, int, avcodec_receive_frame, (AVCodecContext* avctx, AVFrame* frame), (avctx, frame))
FFMPEG_STAND_IN(codec, int, avcodec_receive_packet, (AVCodecContext* avctx, AVPacket* avpkt), (avctx, avpkt))
FFMPEG_STAND_IN(codec, int, avcodec_send_frame, (AVCodecContext* avctx, const AVFrame* frame), (avctx, frame))
FFMPEG_STAND_IN(codec, int, avcodec_send_packet, (AVCodecContext* avctx, const AVPacket* avpkt), (avctx, avpkt))

FFMPEG_STAND_IN(format, int, av_find_best_stream,
    (AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec** decoder_ret,
        int flags),
    (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
FFMPEG_STAND_IN(format, int, av_interleaved_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
FFMPEG_STAND_IN(format, int, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
FFMPEG_STAND_IN(format, int, av_write_trailer, (AVFormatContext* s), (s))
FFMPEG_STAND_IN(format, int, avformat_alloc_output_context2,
    (AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename),
    (ctx, oformat, format_name, filename))
FFMPEG_STAND_IN(format, void, avformat_close_input, (AVFormatContext** s), (s))
FFMPEG_STAND_IN(format, int, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options), (ic, options))
FFMPEG_STAND_IN(format, void, avformat_free_context, (AVFormatContext* s), (s))
FFMPEG_STAND_IN(format, AVStream*, avformat_new_stream, (AVFormatContext* s, const AVCodec* c), (s, c))
FFMPEG_STAND_IN(format, int, avformat_open_input,
    (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options), (ps, url, fmt, options))
FFMPEG_STAND_IN(format, int, avformat_write_header, (AVFormatContext* s, AVDictionary** options), (s, options))
FFMPEG_STAND_IN(format, int, avio_closep, (AVIOContext** s), (s))
FFMPEG_STAND_IN(format, int, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))

FFMPEG_STAND_IN(resample, int, swr_alloc_set_opts2,
    (struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate,
        AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset,
        void* log_ctx),
    (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset,
        log_ctx))
FFMPEG_STAND_IN(resample, int, swr_convert,
    (struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
    (s, out, out_count, in, in_count))
FFMPEG_STAND_IN(resample, void, swr_free, (struct SwrContext** s), (s))
FFMPEG_STAND_IN(resample, int, swr_get_out_samples, (struct SwrContext* s, int in_samples), (s, in_samples))
FFMPEG_STAND_IN(resample, int, swr_init, (struct SwrContext* s), (s))

} // extern "C"
