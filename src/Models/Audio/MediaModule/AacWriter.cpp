/*
 * Encodes mono float samples as AAC into a file whose container FFmpeg picks from the path.
 * encode() sets up the output, the encoder and one stream, then writes the header. It feeds the
 * samples one encoder frame at a time, flushes the encoder, and writes the trailer. Each step that
 * fails throws Failed, carrying the step's name and the library's code and text. write() catches
 * it and returns it, so no Failed leaves this file. The output context and codec objects are owned
 * at once, so a throw at any step frees them.
 */
#include "Models/Audio/MediaModule/AacWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}
#include "Models/Audio/MediaModule/FFmpegHandles.h"

#include <QFile>
#include <algorithm>

namespace Zozodadi::AacWriter {

namespace {

// A failed step, thrown to write()'s one catch.
struct Failed {
    MediaEntry::WriteFailure failure;
};

// Only a negative code gets the library's text; for steps that fail without a code, both the code
// and the text stay empty.
[[noreturn]] void fail(const QString& step, int code = 0)
{
    QString text;
    if (code < 0) {
        char said[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, said, sizeof said);
        text = QString::fromUtf8(said);
    }
    throw Failed { { step, code, text } };
}

// Negative values are FFmpeg errors; zero or positive ones count as success.
void check(int code, const char* step)
{
    if (code < 0)
        fail(QString::fromUtf8(step), code);
}

struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        // pb stays null until avio_open succeeds, and avio_closep nulls it again, so the closer
        // never closes it twice.
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

// Writes whatever packets the encoder has ready.
void drain(AVCodecContext* codec, AVFormatContext* output, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants more input; EOF comes only after the flush at the end,
        // once every packet is out.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, "codificação");
        // Timestamps are counted in samples by the encoder; the muxer may have changed the
        // stream's time base while writing the header, so they are converted.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(output, packet), "escrita");
    }
}

void encode(const QByteArray& file, const std::vector<float>& samples, int rate, int bitRate)
{
    AVFormatContext* made = nullptr;
    // With no format given, FFmpeg picks the muxer from the file name's extension.
    check(avformat_alloc_output_context2(&made, nullptr, nullptr, file.constData()), "formato");
    const std::unique_ptr<AVFormatContext, OutputCloser> output(made);

    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder)
        fail(QStringLiteral("sem codificador AAC"));
    const FFmpegHandles::Codec codec(avcodec_alloc_context3(encoder));
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!codec || !stream)
        fail(QStringLiteral("sem memória"));
    // The sample format is planar float; with one channel, plane 0 holds every sample, which is
    // why the copy below fills only data[0].
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = rate;
    codec->bit_rate = bitRate;
    codec->time_base = { 1, rate };
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    check(av_channel_layout_copy(&codec->ch_layout, &mono), "canais");
    // This must be set before avcodec_open2, so that the encoder puts its setup data in extradata
    // for the container's header.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(codec.get(), encoder, nullptr), "codificador");
    // This is done after the encoder is opened, so the stream gets the extradata the open
    // produced.
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "parâmetros");
    stream->time_base = codec->time_base;

    check(avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE), "abertura");
    check(avformat_write_header(output.get(), nullptr), "cabeçalho");

    const FFmpegHandles::Packet packet(av_packet_alloc());
    const FFmpegHandles::Frame frame(av_frame_alloc());
    if (!packet || !frame)
        fail(QStringLiteral("sem memória"));
    // For 2500 samples and a frame size of 1024, three frames go out, of 1024, 1024 and 452
    // samples, with pts 0, 1024 and 2048.
    const std::size_t block = codec->frame_size > 0 ? std::size_t(codec->frame_size) : 1024;
    for (std::size_t offset = 0; offset < samples.size(); offset += block) {
        const std::size_t count = std::min(block, samples.size() - offset);
        // Each frame gets a fresh buffer, so data the encoder may still hold from the previous
        // frame is never overwritten.
        av_frame_unref(frame.get());
        frame->nb_samples = int(count);
        frame->format = codec->sample_fmt;
        frame->sample_rate = rate;
        check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "canais");
        check(av_frame_get_buffer(frame.get(), 0), "memória");
        std::copy_n(samples.data() + offset, count, reinterpret_cast<float*>(frame->data[0]));
        frame->pts = int64_t(offset);
        check(avcodec_send_frame(codec.get(), frame.get()), "codificação");
        drain(codec.get(), output.get(), stream, packet.get());
    }
    // A null frame starts the flush; the drain that follows collects the held-back packets until
    // EOF.
    check(avcodec_send_frame(codec.get(), nullptr), "codificação");
    drain(codec.get(), output.get(), stream, packet.get());
    check(av_write_trailer(output.get()), "fechamento");
    // The file is closed here, so that a failing close is reported; this also nulls pb, so the
    // closer skips it.
    check(avio_closep(&output->pb), "fechamento");
}

} // namespace

// Gives none once the whole file is written. With no samples, no frame is sent and only the flush
// and the trailer are written.
std::optional<MediaEntry::WriteFailure> write(
    const QString& path, const std::vector<float>& samples, int rate, int bitRate)
{
    FFmpegHandles::keepLogToErrors();
    try {
        encode(QFile::encodeName(path), samples, rate, bitRate);
    } catch (const Failed& failed) {
        // Only Failed is caught; any other exception passes to the caller.
        return failed.failure;
    }
    return std::nullopt;
}

} // namespace Zozodadi::AacWriter
