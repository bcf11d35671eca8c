/*
 * Decodes a sound with FFmpeg from a Qt device. The demuxer pulls bytes through two callbacks over
 * the QIODevice, and the best audio stream is decoded. Each decoded frame is either exposed as it
 * is, when it is already planar float in the chosen layout and rate, or run through a
 * libswresample converter first. The constructor does all the opening through State::open and
 * throws on failure; next() then drives the send/receive loop until a frame yields samples. seek()
 * moves the demuxer and arms a target that take() uses to trim the first block after it.
 */
#include "Models/Audio/MediaModule/AudioDecoder.h"

#include "Models/Audio/MediaModule/AudioFileError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include "Models/Audio/MediaModule/FFmpegHandles.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace Zozodadi {

namespace {

// The block in which the sound is read into the demuxer.
constexpr int readBlock = 64 * 1024;

// Both throwers are [[noreturn]], so a failed check can call one as its only branch, with no
// return after it.
[[noreturn]] void unreadable()
{
    throw AudioFileError(AudioFileError::Kind::Unreadable);
}

[[noreturn]] void damaged()
{
    throw AudioFileError(AudioFileError::Kind::Damaged);
}

// avformat_close_input takes a pointer to the pointer, so the deleter passes the address of its
// own copy; the call also frees the context.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct InputFreer {
    void operator()(AVIOContext* input) const
    {
        // The library may swap the context's buffer for another while reading, so the buffer freed
        // is the one the context holds now; avio_context_free does not free it.
        if (input)
            av_freep(&input->buffer);
        avio_context_free(&input);
    }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// FFmpeg's read callback: a failed device read becomes EIO, and zero bytes are reported as
// AVERROR_EOF rather than 0.
int readDevice(void* opaque, uint8_t* into, int size)
{
    const qint64 read = static_cast<QIODevice*>(opaque)->read(reinterpret_cast<char*>(into), size);
    if (read < 0)
        return AVERROR(EIO);
    return read == 0 ? AVERROR_EOF : int(read);
}

// FFmpeg's seek callback: returns the new position, or -1 when the target is negative, the mode is
// unknown or the device refuses the move.
int64_t seekDevice(void* opaque, int64_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(opaque);
    // AVSEEK_SIZE asks only for the length, without moving.
    if (whence & AVSEEK_SIZE)
        return device->size();
    qint64 at = -1;
    // AVSEEK_FORCE is masked off before the base is chosen. Example: SEEK_END with offset -100 on
    // a 1000-byte file goes to 900.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: at = offset; break;
    case SEEK_CUR: at = device->pos() + offset; break;
    case SEEK_END: at = device->size() + offset; break;
    default: return -1;
    }
    return at >= 0 && device->seek(at) ? at : -1;
}

// `layout`, or where it names no order of its channels (a plain WAV file's),
// the usual one of as many: the converter mixes down only between layouts it
// knows.
void copyKnown(AVChannelLayout* into, const AVChannelLayout& layout)
{
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(into, layout.nb_channels);
    else if (av_channel_layout_copy(into, &layout) < 0)
        unreadable();
}

// A file that will not open throws Unreadable before any FFmpeg work is done.
std::unique_ptr<QIODevice> openedFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        unreadable();
    return file;
}

} // namespace

struct AudioDecoder::State {
    // Declared first, so it is closed last: the demuxer reads through it.
    std::unique_ptr<QIODevice> source;
    std::unique_ptr<AVIOContext, InputFreer> input;
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    FFmpegHandles::Codec codec;
    FFmpegHandles::Packet packet { av_packet_alloc() };
    FFmpegHandles::Frame frame { av_frame_alloc() };
    // Index of the decoded stream in the container, -1 until open() picks one.
    int stream = -1;
    int sampleRate = 0;
    AVChannelLayout layout {};
    qint64 announcedFrames = 0;
    // Set once the end-of-stream null packet has been sent; after that the decoder may only give
    // out frames.
    bool draining = false;
    // Where the next block starts, and where it must start after a seek
    // (-1 once it did).
    qint64 nextStart = 0;
    qint64 seekTarget = -1;

    // The current block: the decoder's own planes when it already gives
    // planar floats in the layout asked for, else the converter's output in
    // `converted`.
    std::unique_ptr<SwrContext, ResamplerFreer> converter;
    // What the converter was built for, compared with each frame so that it is rebuilt only when
    // the decoder's output changes.
    AVSampleFormat converterInput = AV_SAMPLE_FMT_NONE;
    int converterRate = 0;
    AVChannelLayout converterLayout {};
    std::vector<std::vector<float>> converted;
    std::vector<const float*> planes;
    int frames = 0;
    qint64 blockStart = 0;

    // Members are destroyed in reverse declaration order, so the format is closed before the input
    // it reads through is freed.
    ~State()
    {
        av_channel_layout_uninit(&layout);
        av_channel_layout_uninit(&converterLayout);
    }

    void open(int channelsMax);
    // Points `planes` at the frame's samples, converting them first when the
    // decoder gives another sample format or layout; false when the frame
    // lies wholly before the place a seek asked for.
    bool take(const AVFrame& decoded);
    void convert(const AVFrame& decoded);
};

// packet and frame are allocated in State's initialisers, so their failure, like a null source, is
// checked here before anything is opened.
AudioDecoder::AudioDecoder(std::unique_ptr<QIODevice> source, int channelsMax)
    : m_state(std::make_unique<State>())
{
    FFmpegHandles::keepLogToErrors();
    m_state->source = std::move(source);
    if (!m_state->source || !m_state->packet || !m_state->frame)
        unreadable();
    // The clamp makes a limit of 0 or less still yield one channel.
    m_state->open(std::clamp(channelsMax, 1, mostChannels));
}

AudioDecoder::AudioDecoder(const QString& path, int channelsMax)
    : AudioDecoder(openedFile(path), channelsMax)
{
}

AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::State::open(int channelsMax)
{
    // The buffer passes to the I/O context once that exists; only if that allocation fails is it
    // freed here.
    auto* buffer = static_cast<unsigned char*>(av_malloc(readBlock));
    if (!buffer)
        unreadable();
    // Write flag 0 and no write callback make the context read-only; the device pointer is the
    // opaque value both callbacks receive.
    input.reset(avio_alloc_context(buffer, readBlock, 0, source.get(), readDevice, nullptr, seekDevice));
    if (!input) {
        av_free(buffer);
        unreadable();
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        unreadable();
    opened->pb = input.get();
    // With custom I/O, avformat_close_input leaves pb alone; `input` owns and frees it.
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the library frees the context itself.
    if (avformat_open_input(&opened, nullptr, nullptr, nullptr) < 0)
        unreadable();
    format.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        unreadable();

    const AVCodec* decoder = nullptr;
    // Also hands back the decoder for the chosen stream; a missing stream or a missing decoder
    // both count as unreadable.
    stream = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        unreadable();
    const AVStream* audio = opened->streams[stream];
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), audio->codecpar) < 0
        || avcodec_open2(codec.get(), decoder, nullptr) < 0)
        unreadable();

    sampleRate = codec->sample_rate;
    const int channels = codec->ch_layout.nb_channels;
    if (sampleRate <= 0 || sampleRate > highestRate || channels <= 0 || channels > mostChannels)
        unreadable();
    // With too many channels the target is the default layout of channelsMax, and convert() mixes
    // down to it: a 6-channel sound with channelsMax 2 comes out in the default stereo layout.
    if (channels > channelsMax)
        av_channel_layout_default(&layout, channelsMax);
    else
        copyKnown(&layout, codec->ch_layout);
    // The stream's duration is in its own time base, the container's in AV_TIME_BASE units.
    // Example: 10,000,000 at 48000 Hz gives 480,000 frames; with neither, the value stays 0.
    if (audio->duration > 0)
        announcedFrames = av_rescale_q(audio->duration, audio->time_base, AVRational { 1, sampleRate });
    else if (opened->duration > 0)
        announcedFrames = av_rescale(opened->duration, sampleRate, AV_TIME_BASE);
    // The demuxer drops the other streams, so av_read_frame mostly yields packets of the chosen
    // one.
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        if (int(i) != stream)
            opened->streams[i]->discard = AVDISCARD_ALL;
    }
}

int AudioDecoder::sampleRate() const
{
    return m_state->sampleRate;
}

int AudioDecoder::channelCount() const
{
    return m_state->layout.nb_channels;
}

qint64 AudioDecoder::announcedFrames() const
{
    return m_state->announcedFrames;
}

int AudioDecoder::frameCount() const
{
    return m_state->frames;
}

qint64 AudioDecoder::blockStart() const
{
    return m_state->blockStart;
}

const float* AudioDecoder::channel(int index) const
{
    return m_state->planes[std::size_t(index)];
}

bool AudioDecoder::next()
{
    State& s = *m_state;
    // A frame is asked for before a packet is fed, so frames the decoder still holds are given out
    // before more input is read.
    for (;;) {
        const int received = avcodec_receive_frame(s.codec.get(), s.frame.get());
        if (received == 0) {
            const bool taken = s.take(*s.frame);
            av_frame_unref(s.frame.get());
            // A frame wholly before a seek target, or a conversion that produced nothing yet, is
            // skipped rather than returned as an empty block.
            if (taken && s.frames > 0)
                return true;
            continue;
        }
        // frames is reset so that frameCount() reads 0 at the end.
        if (received == AVERROR_EOF) {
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
            // The null packet makes the decoder give out what it buffered and then report EOF.
            s.draining = true;
            if (avcodec_send_packet(s.codec.get(), nullptr) < 0)
                damaged();
            continue;
        }
        if (read < 0)
            damaged();
        // The packet is unreferenced on every path, so it is empty for the next read.
        if (s.packet->stream_index != s.stream) {
            av_packet_unref(s.packet.get());
            continue;
        }
        const int sent = avcodec_send_packet(s.codec.get(), s.packet.get());
        av_packet_unref(s.packet.get());
        if (sent < 0)
            damaged();
    }
}

void AudioDecoder::seek(qint64 frame)
{
    State& s = *m_state;
    const qint64 to = std::max<qint64>(frame, 0);
    const AVStream* audio = s.format->streams[s.stream];
    // Frame numbers are rescaled into the stream's time base; BACKWARD lands at or before that
    // point, and take() trims the surplus.
    av_seek_frame(s.format.get(), s.stream, av_rescale_q(to, AVRational { 1, s.sampleRate }, audio->time_base),
        AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames decoded before the jump, and clearing draining lets next() read again
    // even after the end was reached.
    avcodec_flush_buffers(s.codec.get());
    s.draining = false;
    s.frames = 0;
    s.nextStart = to;
    s.seekTarget = to;
}

bool AudioDecoder::State::take(const AVFrame& decoded)
{
    // The planes point straight into the frame, with no copy, when it already holds planar floats
    // at the opening rate in the target layout.
    if (decoded.format == AV_SAMPLE_FMT_FLTP && decoded.sample_rate == sampleRate
        && av_channel_layout_compare(&decoded.ch_layout, &layout) == 0) {
        planes.resize(std::size_t(layout.nb_channels));
        for (int c = 0; c < layout.nb_channels; ++c)
            planes[std::size_t(c)] = reinterpret_cast<const float*>(decoded.extended_data[c]);
        frames = decoded.nb_samples;
    } else {
        convert(decoded);
    }
    // Without a seek, blocks are numbered by counting: each starts where the last one ended.
    blockStart = nextStart;
    // After a seek the demuxer lands on a block at or before the place
    // asked: what comes before that place is left out.
    if (seekTarget >= 0) {
        if (decoded.best_effort_timestamp != AV_NOPTS_VALUE) {
            const AVStream* audio = format->streams[stream];
            const qint64 stamp
                = av_rescale_q(decoded.best_effort_timestamp, audio->time_base, AVRational { 1, sampleRate });
            // Example: target 1000 and a frame stamped 900 with 1024 frames give early 100, so the
            // block holds 924 frames starting at 1000, and the next block starts at 1924.
            const qint64 early = seekTarget - stamp;
            // seekTarget stays armed, so the following frame is checked against it.
            if (early >= frames)
                return false;
            if (early > 0) {
                for (const float*& plane : planes)
                    plane += early;
                frames -= int(early);
            }
        }
        // A frame with no timestamp, or one stamped after the target, is untrimmed and still
        // counted from the target.
        blockStart = seekTarget;
        seekTarget = -1;
    }
    nextStart = blockStart + frames;
    return true;
}

void AudioDecoder::State::convert(const AVFrame& decoded)
{
    const auto inputFormat = AVSampleFormat(decoded.format);
    if (!converter || inputFormat != converterInput || decoded.sample_rate != converterRate
        || av_channel_layout_compare(&decoded.ch_layout, &converterLayout) != 0) {
        SwrContext* made = nullptr;
        AVChannelLayout known {};
        // The converter needs a layout with a known order, so an unspecified one is replaced by
        // the default one with as many channels.
        copyKnown(&known, decoded.ch_layout);
        // Output: planar floats in the layout and rate the sound opened
        // with, so every block has the same channels.
        const bool ready = swr_alloc_set_opts2(&made, &layout, AV_SAMPLE_FMT_FLTP, sampleRate, &known, inputFormat,
                               decoded.sample_rate, 0, nullptr)
                >= 0
            && swr_init(made) >= 0;
        av_channel_layout_uninit(&known);
        if (!ready) {
            swr_free(&made);
            damaged();
        }
        converter.reset(made);
        converterInput = inputFormat;
        converterRate = decoded.sample_rate;
        // The frame's own layout is kept, not the known copy, because later frames are compared
        // with it.
        av_channel_layout_uninit(&converterLayout);
        if (av_channel_layout_copy(&converterLayout, &decoded.ch_layout) < 0)
            damaged();
    }

    // This is an upper bound on output for this input plus what the converter holds; resampling
    // may give more or fewer frames than it takes.
    const int capacity = swr_get_out_samples(converter.get(), decoded.nb_samples);
    if (capacity < 0)
        damaged();
    const int channels = layout.nb_channels;
    converted.resize(std::size_t(channels));
    std::vector<uint8_t*> outputs(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        auto& plane = converted[std::size_t(c)];
        // Planes only grow, so a steady frame size reuses them without reallocating.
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
    // produced may be 0 while a resampler fills its delay; next() then skips the block.
    frames = produced;
}

} // namespace Zozodadi
