/*
 * Opens a file with FFmpeg, picks its best audio stream, and hands out decoded blocks as planar
 * float arrays at the rate and layout the codec opened with. The constructor sets up the demuxer
 * and the codec and records the rate, the channel count and the announced length, throwing
 * Unreadable on any setup failure. next() drives the receive/send loop. It takes frames until one
 * has samples, feeds packets of the chosen stream when the decoder asks, and flushes at the end of
 * the file. A read or decode error throws Damaged. State::take points at the decoder's planes when
 * they already match and otherwise lets convert resample into buffers State owns.
 */
#include "Models/Audio/AudioDecoder.h"

#include "Models/Audio/AudioFileError.h"
#include "Models/Audio/FFmpegHandles.h"

#include <QFile>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

[[noreturn]] void unreadable()
{
    throw AudioFileError(AudioFileError::Kind::Unreadable);
}

[[noreturn]] void damaged()
{
    throw AudioFileError(AudioFileError::Kind::Damaged);
}

// Deleters for unique_ptr: these FFmpeg free functions take the address of the pointer.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using namespace FFmpegHandles;

} // namespace

struct AudioDecoder::State {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    std::unique_ptr<AVPacket, PacketFreer> packet { av_packet_alloc() };
    std::unique_ptr<AVFrame, FrameFreer> frame { av_frame_alloc() };
    // The index of the chosen audio stream; -1 until the constructor finds one.
    int stream = -1;
    int sampleRate = 0;
    int channels = 0;
    AVChannelLayout layout {};
    // Stays 0 when the stream gives no positive duration.
    qint64 announcedFrames = 0;
    // Set once the end-of-file flush has been sent. An EAGAIN after that means the decoder wants
    // input it can never get, so it counts as damage.
    bool draining = false;

    // The current block: the decoder's own planes when it already gives
    // planar floats, else the converter's output in `converted`.
    std::unique_ptr<SwrContext, ResamplerFreer> converter;
    // The input the current converter was built for. A frame that differs in format, rate or
    // layout gets a new converter.
    AVSampleFormat converterInput = AV_SAMPLE_FMT_NONE;
    int converterRate = 0;
    AVChannelLayout converterLayout {};
    std::vector<std::vector<float>> converted;
    std::vector<const float*> planes;
    int frames = 0;

    // Channel layouts may own an allocated channel map, which is released here.
    ~State()
    {
        av_channel_layout_uninit(&layout);
        av_channel_layout_uninit(&converterLayout);
    }

    // Points `planes` at the frame's samples, converting them first when the
    // decoder gives another sample format or layout.
    void take(const AVFrame& decoded);
    void convert(const AVFrame& decoded);
};

AudioDecoder::AudioDecoder(const QString& path)
    : m_state(std::make_unique<State>())
{
    // Covers a failed allocation of the packet or the frame in the member initialisers.
    if (!m_state->packet || !m_state->frame)
        unreadable();

    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        unreadable();
    // Owned from here on, so a throw further down closes the input.
    m_state->format.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0)
        unreadable();

    const AVCodec* codec = nullptr;
    // The call also hands back the decoder for the chosen stream.
    m_state->stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_state->stream < 0 || !codec)
        unreadable();
    const AVStream* stream = format->streams[m_state->stream];
    m_state->codec.reset(avcodec_alloc_context3(codec));
    if (!m_state->codec || avcodec_parameters_to_context(m_state->codec.get(), stream->codecpar) < 0
        || avcodec_open2(m_state->codec.get(), codec, nullptr) < 0)
        unreadable();

    m_state->sampleRate = m_state->codec->sample_rate;
    m_state->channels = m_state->codec->ch_layout.nb_channels;
    if (m_state->sampleRate <= 0 || m_state->channels <= 0
        || av_channel_layout_copy(&m_state->layout, &m_state->codec->ch_layout) < 0)
        unreadable();
    // The duration is rescaled from the stream's time base to frames. For example, 10000 in a time
    // base of 1/1000 at 44100 Hz gives 441000 frames.
    if (stream->duration > 0)
        m_state->announcedFrames
            = av_rescale_q(stream->duration, stream->time_base, AVRational { 1, m_state->sampleRate });
    // Discarding every other stream lets the demuxer skip their packets; the index check in next()
    // still drops any that arrive.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != m_state->stream)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
}

AudioDecoder::~AudioDecoder() = default;

int AudioDecoder::sampleRate() const
{
    return m_state->sampleRate;
}

int AudioDecoder::channelCount() const
{
    return m_state->channels;
}

qint64 AudioDecoder::announcedFrames() const
{
    return m_state->announcedFrames;
}

int AudioDecoder::frameCount() const
{
    return m_state->frames;
}

const float* AudioDecoder::channel(int index) const
{
    // No bounds check is made: index must be below channelCount(), and the pointer is only
    // meaningful after next() has returned true.
    return m_state->planes[std::size_t(index)];
}

bool AudioDecoder::next()
{
    State& s = *m_state;
    for (;;) {
        // Receiving comes before reading, because one packet can yield several frames that must be
        // drained first.
        const int received = avcodec_receive_frame(s.codec.get(), s.frame.get());
        if (received == 0) {
            s.take(*s.frame);
            av_frame_unref(s.frame.get());
            // A frame without samples gives no block, so the loop goes on decoding.
            if (s.frames > 0)
                return true;
            continue;
        }
        if (received == AVERROR_EOF) {
            // frameCount() reads 0 once the end is reached.
            s.frames = 0;
            return false;
        }
        if (received != AVERROR(EAGAIN))
            damaged();

        // The decoder wants more: the next packet of the stream, or the
        // signal to give out what it still holds.
        if (s.draining)
            damaged();
        const int read = av_read_frame(s.format.get(), s.packet.get());
        if (read == AVERROR_EOF) {
            s.draining = true;
            // A null packet tells the decoder to give out the frames it still holds; the next EOF
            // from receive ends decoding.
            if (avcodec_send_packet(s.codec.get(), nullptr) < 0)
                damaged();
            continue;
        }
        if (read < 0)
            damaged();
        if (s.packet->stream_index != s.stream) {
            av_packet_unref(s.packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(s.codec.get(), s.packet.get());
        // The packet is reused for every read, so it is released whether or not the send
        // succeeded.
        av_packet_unref(s.packet.get());
        if (sent < 0)
            damaged();
    }
}

void AudioDecoder::State::take(const AVFrame& decoded)
{
    // The fast path needs planar float data at the opened rate and with the same channel count.
    // Only the count is compared, not the layout's order.
    if (decoded.format == AV_SAMPLE_FMT_FLTP && decoded.sample_rate == sampleRate
        && decoded.ch_layout.nb_channels == channels) {
        planes.resize(std::size_t(channels));
        for (int c = 0; c < channels; ++c)
            planes[std::size_t(c)] = reinterpret_cast<const float*>(decoded.extended_data[c]);
        frames = decoded.nb_samples;
        return;
    }
    convert(decoded);
}

void AudioDecoder::State::convert(const AVFrame& decoded)
{
    const auto inputFormat = AVSampleFormat(decoded.format);
    if (!converter || inputFormat != converterInput || decoded.sample_rate != converterRate
        || av_channel_layout_compare(&decoded.ch_layout, &converterLayout) != 0) {
        SwrContext* made = nullptr;
        // Output: planar floats in the layout and rate the file opened with,
        // so every block has the same channels.
        // (This FFmpeg takes the layouts through non-const pointers but only reads them.)
        if (swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_FLTP, sampleRate,
                const_cast<AVChannelLayout*>(&decoded.ch_layout), inputFormat, decoded.sample_rate, 0, nullptr)
                < 0
            || swr_init(made) < 0) {
            // The half-built context is not yet owned by `converter`, so it is freed here before
            // the throw.
            swr_free(&made);
            damaged();
        }
        converter.reset(made);
        converterInput = inputFormat;
        converterRate = decoded.sample_rate;
        // The old map is released before the copy overwrites it.
        av_channel_layout_uninit(&converterLayout);
        if (av_channel_layout_copy(&converterLayout, &decoded.ch_layout) < 0)
            damaged();
    }

    // This is an upper bound on the output, counting samples the resampler still buffers. At 1024
    // input frames from 48 kHz to 44.1 kHz, it is about 941 plus whatever is buffered.
    const int capacity = swr_get_out_samples(converter.get(), decoded.nb_samples);
    if (capacity < 0)
        damaged();
    converted.resize(std::size_t(channels));
    std::vector<uint8_t*> outputs(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        auto& plane = converted[std::size_t(c)];
        // The buffers only ever grow, so later blocks reuse the allocation.
        if (plane.size() < std::size_t(capacity))
            plane.resize(std::size_t(capacity));
        outputs[std::size_t(c)] = reinterpret_cast<uint8_t*>(plane.data());
    }
    const int produced = swr_convert(converter.get(), outputs.data(), capacity,
        const_cast<const uint8_t**>(decoded.extended_data), decoded.nb_samples);
    if (produced < 0)
        damaged();
    planes.resize(std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        planes[std::size_t(c)] = converted[std::size_t(c)].data();
    // produced may be fewer than the input frames or even 0; at 0, next() keeps decoding.
    frames = produced;
}
