// The stand-ins of the FFmpeg functions the program calls (OnUseLibraries.h):
// each calls the real function of its library, found on first use.

#include "Libraries/OnUseLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

extern "C" {

// Each line below expands, through ON_USE_STAND_IN, into a C-linkage function with the exact name
// and parameters of the FFmpeg function declared in the headers above, so calls elsewhere in the
// program bind to it. Its first argument names the Library enumerator whose symbol lookup gives
// the address. On the first call, a function-local static turns that address into a pointer of the
// function's own type, which C++ initializes once even when several threads make that first call
// together. Every later call goes straight through it. The last list must repeat the parameter
// names in order, since it is pasted in as the call.
ON_USE_STAND_IN(util, int, av_channel_layout_compare, (const AVChannelLayout* chl, const AVChannelLayout* chl1),
    (chl, chl1))
ON_USE_STAND_IN(util, int, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src), (dst, src))
ON_USE_STAND_IN(util, void, av_channel_layout_uninit, (AVChannelLayout* channel_layout), (channel_layout))
ON_USE_STAND_IN(util, AVFrame*, av_frame_alloc, (void), ())
ON_USE_STAND_IN(util, void, av_frame_free, (AVFrame** frame), (frame))
ON_USE_STAND_IN(util, int, av_frame_get_buffer, (AVFrame* frame, int align), (frame, align))
ON_USE_STAND_IN(util, void, av_frame_unref, (AVFrame* frame), (frame))
ON_USE_STAND_IN(util, void, av_log_set_level, (int level), (level))
ON_USE_STAND_IN(util, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
ON_USE_STAND_IN(util, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))

ON_USE_STAND_IN(codec, AVPacket*, av_packet_alloc, (void), ())
ON_USE_STAND_IN(codec, void, av_packet_free, (AVPacket** pkt), (pkt))
ON_USE_STAND_IN(codec, void, av_packet_rescale_ts, (AVPacket* pkt, AVRational tb_src, AVRational tb_dst),
    (pkt, tb_src, tb_dst))
ON_USE_STAND_IN(codec, void, av_packet_unref, (AVPacket* pkt), (pkt))
ON_USE_STAND_IN(codec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
ON_USE_STAND_IN(codec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
ON_USE_STAND_IN(codec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
ON_USE_STAND_IN(codec, void, avcodec_free_context, (AVCodecContext** avctx), (avctx))
ON_USE_STAND_IN(codec, int, avcodec_open2, (AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options),
    (avctx, codec, options))
ON_USE_STAND_IN(codec, int, avcodec_parameters_from_context, (AVCodecParameters* par, const AVCodecContext* codec),
    (par, codec))
ON_USE_STAND_IN(codec, int, avcodec_parameters_to_context, (AVCodecContext* codec, const AVCodecParameters* par),
    (codec, par))
ON_USE_STAND_IN(codec, int, avcodec_receive_frame, (AVCodecContext* avctx, AVFrame* frame), (avctx, frame))
ON_USE_STAND_IN(codec, int, avcodec_receive_packet, (AVCodecContext* avctx, AVPacket* avpkt), (avctx, avpkt))
ON_USE_STAND_IN(codec, int, avcodec_send_frame, (AVCodecContext* avctx, const AVFrame* frame), (avctx, frame))
ON_USE_STAND_IN(codec, int, avcodec_send_packet, (AVCodecContext* avctx, const AVPacket* avpkt), (avctx, avpkt))

ON_USE_STAND_IN(format, int, av_find_best_stream,
    (AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec** decoder_ret,
        int flags),
    (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
ON_USE_STAND_IN(format, int, av_interleaved_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
ON_USE_STAND_IN(format, int, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
ON_USE_STAND_IN(format, int, av_write_trailer, (AVFormatContext* s), (s))
ON_USE_STAND_IN(format, int, avformat_alloc_output_context2,
    (AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename),
    (ctx, oformat, format_name, filename))
ON_USE_STAND_IN(format, void, avformat_close_input, (AVFormatContext** s), (s))
ON_USE_STAND_IN(format, int, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options), (ic, options))
ON_USE_STAND_IN(format, void, avformat_free_context, (AVFormatContext* s), (s))
ON_USE_STAND_IN(format, AVStream*, avformat_new_stream, (AVFormatContext* s, const AVCodec* c), (s, c))
ON_USE_STAND_IN(format, int, avformat_open_input,
    (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options), (ps, url, fmt, options))
ON_USE_STAND_IN(format, int, avformat_write_header, (AVFormatContext* s, AVDictionary** options), (s, options))
ON_USE_STAND_IN(format, int, avio_closep, (AVIOContext** s), (s))
ON_USE_STAND_IN(format, int, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))

ON_USE_STAND_IN(resample, int, swr_alloc_set_opts2,
    (struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate,
        AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset,
        void* log_ctx),
    (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset,
        log_ctx))
ON_USE_STAND_IN(resample, int, swr_convert,
    (struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
    (s, out, out_count, in, in_count))
ON_USE_STAND_IN(resample, void, swr_free, (struct SwrContext** s), (s))
ON_USE_STAND_IN(resample, int, swr_get_out_samples, (struct SwrContext* s, int in_samples), (s, in_samples))
ON_USE_STAND_IN(resample, int, swr_init, (struct SwrContext* s), (s))

} // extern "C"
