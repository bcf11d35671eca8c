#include "Models/Audio/MediaModule/StreamPlayback.h"
#include "Models/Audio/MediaModule/PlaybackNotices.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include "Models/Audio/FFmpegHandles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <thread>
#include <vector>

namespace Zozodadi {

namespace {

using Status = MediaPlayback::Status;
using Halt = MediaPlayback::Halt;

// How long a play waits for the sound server to accept the connection; a
// server of this machine answers within milliseconds.
constexpr std::chrono::milliseconds serverAnswerLimit { 2000 };
// What the output keeps written ahead of what is heard: short, so that a
// pause, a seek or a change of volume is heard at once.
constexpr pa_usec_t writtenAhead = 200 * 1000;
// The block in which the file is read into the demuxer.
constexpr int readBlock = 64 * 1024;
// The output plays at most two channels; more are mixed down.
constexpr int outputChannelsMax = 2;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct InputFreer {
    void operator()(AVIOContext* input) const
    {
        if (input)
            av_freep(&input->buffer);
        avio_context_free(&input);
    }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

int readDevice(void* opaque, uint8_t* into, int size)
{
    const qint64 read = static_cast<QIODevice*>(opaque)->read(reinterpret_cast<char*>(into), size);
    if (read < 0)
        return AVERROR(EIO);
    return read == 0 ? AVERROR_EOF : int(read);
}

int64_t seekDevice(void* opaque, int64_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(opaque);
    if (whence & AVSEEK_SIZE)
        return device->size();
    qint64 at = -1;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: at = offset; break;
    case SEEK_CUR: at = device->pos() + offset; break;
    case SEEK_END: at = device->size() + offset; break;
    default: return -1;
    }
    return at >= 0 && device->seek(at) ? at : -1;
}

// The sound of an open device, decoded to interleaved 32-bit floats at its
// own rate, in one or two channels. Made on any thread; used by one at a
// time.
class SoundReader {
public:
    explicit SoundReader(std::unique_ptr<QIODevice> source)
        : m_source(std::move(source))
    {
        m_valid = m_source && m_packet && m_frame && openInput();
    }
    ~SoundReader() { av_channel_layout_uninit(&m_outputLayout); }
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    bool valid() const { return m_valid; }
    int rate() const { return m_codec->sample_rate; }
    int channels() const { return m_outputLayout.nb_channels; }
    qint64 durationMs() const { return m_durationMs; }

    // Appends the next decoded block to `samples`; false at the end of the
    // sound, or where it cannot be read further.
    bool readInto(std::vector<float>& samples)
    {
        const std::size_t had = samples.size();
        for (;;) {
            const int received = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (received == 0) {
                const bool converted = convertInto(samples);
                av_frame_unref(m_frame.get());
                if (!converted)
                    return false;
                continue;
            }
            if (received != AVERROR(EAGAIN))
                return false;
            if (samples.size() > had)
                return true;
            if (m_draining)
                return false;
            if (av_read_frame(m_format.get(), m_packet.get()) < 0) {
                m_draining = true;
                avcodec_send_packet(m_codec.get(), nullptr);
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_codec.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
    }

    // The next block read starts at `ms` into the sound (as closely as the
    // decoded blocks allow).
    void seek(qint64 ms)
    {
        const AVStream* stream = m_format->streams[m_stream];
        const int64_t at = av_rescale_q(ms, AVRational { 1, 1000 }, stream->time_base);
        av_seek_frame(m_format.get(), m_stream, at, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_codec.get());
        m_draining = false;
        m_seekTarget = ms;
    }

private:
    bool openInput()
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(readBlock));
        if (!buffer)
            return false;
        m_input.reset(avio_alloc_context(buffer, readBlock, 0, m_source.get(), readDevice, nullptr, seekDevice));
        if (!m_input) {
            av_free(buffer);
            return false;
        }
        AVFormatContext* format = avformat_alloc_context();
        if (!format)
            return false;
        format->pb = m_input.get();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0)
            return false;
        m_format.reset(format);
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return false;
        const AVStream* stream = format->streams[m_stream];
        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0
            || avcodec_open2(m_codec.get(), codec, nullptr) < 0)
            return false;
        const int channels = m_codec->ch_layout.nb_channels;
        if (m_codec->sample_rate <= 0 || channels <= 0)
            return false;
        av_channel_layout_default(&m_outputLayout, std::min(channels, outputChannelsMax));
        SwrContext* converter = nullptr;
        if (swr_alloc_set_opts2(&converter, &m_outputLayout, AV_SAMPLE_FMT_FLT, m_codec->sample_rate,
                &m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr)
                < 0
            || !converter)
            return false;
        m_converter.reset(converter);
        if (swr_init(converter) < 0)
            return false;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (int(i) != m_stream)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        if (stream->duration > 0)
            m_durationMs = av_rescale_q(stream->duration, stream->time_base, AVRational { 1, 1000 });
        else if (format->duration > 0)
            m_durationMs = av_rescale(format->duration, 1000, AV_TIME_BASE);
        return true;
    }

    bool convertInto(std::vector<float>& samples)
    {
        const AVFrame& frame = *m_frame;
        const int most = swr_get_out_samples(m_converter.get(), frame.nb_samples);
        if (most < 0)
            return false;
        const int channelCount = channels();
        const std::size_t start = samples.size();
        samples.resize(start + std::size_t(most) * std::size_t(channelCount));
        auto* into = reinterpret_cast<uint8_t*>(samples.data() + start);
        const int made = swr_convert(m_converter.get(), &into, most,
            const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        if (made < 0) {
            samples.resize(start);
            return false;
        }
        samples.resize(start + std::size_t(made) * std::size_t(channelCount));
        // After a seek the demuxer lands on a block at or before the place
        // asked: what comes before that place is not heard.
        if (m_seekTarget >= 0) {
            const int64_t stamp = frame.best_effort_timestamp;
            if (stamp != AV_NOPTS_VALUE) {
                const AVStream* stream = m_format->streams[m_stream];
                const int64_t startMs = av_rescale_q(stamp, stream->time_base, AVRational { 1, 1000 });
                const int64_t early = std::max<int64_t>(0, m_seekTarget - startMs) * rate() / 1000;
                const std::size_t drop
                    = std::min(samples.size() - start, std::size_t(early) * std::size_t(channelCount));
                samples.erase(samples.begin() + std::ptrdiff_t(start), samples.begin() + std::ptrdiff_t(start + drop));
                if (drop < std::size_t(early) * std::size_t(channelCount))
                    return true;
            }
            m_seekTarget = -1;
        }
        return true;
    }

    std::unique_ptr<QIODevice> m_source;
    std::unique_ptr<AVIOContext, InputFreer> m_input;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    FFmpegHandles::Codec m_codec;
    std::unique_ptr<SwrContext, ResamplerFreer> m_converter;
    FFmpegHandles::Packet m_packet { av_packet_alloc() };
    FFmpegHandles::Frame m_frame { av_frame_alloc() };
    AVChannelLayout m_outputLayout {};
    int m_stream = -1;
    qint64 m_durationMs = 0;
    // Where the next block must start after a seek; -1 once it did.
    qint64 m_seekTarget = -1;
    bool m_draining = false;
    bool m_valid = false;
};

class StreamPlayback final : public QObject, public PlaybackNotices {
public:
    StreamPlayback()
    {
        m_answerWait.setSingleShot(true);
        m_answerWait.setInterval(serverAnswerLimit);
        connect(&m_answerWait, &QTimer::timeout, this, [this] {
            if (!m_stream)
                noOutput();
        });
    }

    ~StreamPlayback() override { endOutput(); }


    void open(std::unique_ptr<QIODevice> source, const QUrl&) override
    {
        endOutput();
        m_reader.reset();
        m_playing = false;
        m_ended = false;
        m_baseMs = 0;
        setStatus(Status::opening);
        if (!source) {
            setStatus(Status::failed);
            return;
        }
        // Reading the file's headers is left off the caller's thread.
        const quint64 opening = ++m_opening;
        const QPointer<StreamPlayback> guard(this);
        QCoreApplication* application = QCoreApplication::instance();
        std::thread([guard, opening, application, source = std::move(source)]() mutable {
            auto reader = std::make_shared<SoundReader>(std::move(source));
            QMetaObject::invokeMethod(
                application,
                [guard, opening, reader] {
                    StreamPlayback* playback = guard.data();
                    if (playback && playback->m_opening == opening)
                        playback->onRead(reader);
                },
                Qt::QueuedConnection);
        }).detach();
    }


    void setVolume(float volume) override { m_volume = std::clamp(volume, 0.0F, 1.0F); }

    bool play() override
    {
        if (m_lost)
            return false;
        // Asked while the sound is still being read, the play starts once
        // it is (onRead); meanwhile it is under way.
        if (status() == Status::opening) {
            m_playing = true;
            return true;
        }
        if (status() != Status::ready)
            return false;
        if (m_playing && !m_ended)
            return true;
        if (m_ended)
            setPosition(0);
        m_playing = true;
        if (m_stream) {
            // The stream's time goes on from where the server stopped it.
            m_timeAtBase = streamTime();
            cork(false);
            return true;
        }
        if (!m_loop && !startOutput()) {
            m_playing = false;
            return false;
        }
        return true;
    }

    void pause() override
    {
        // Held where the pause was asked: the server stops a moment later.
        if (m_playing && !m_ended)
            m_baseMs = position();
        m_playing = false;
        if (m_stream)
            cork(true);
    }

    void stop() override
    {
        pause();
        if (!m_lost)
            setPosition(0);
    }

    qint64 position() const override
    {
        if (m_ended)
            return duration();
        if (!m_stream || !m_playing)
            return m_baseMs;
        const pa_usec_t now = streamTime();
        if (now <= m_timeAtBase)
            return m_baseMs;
        m_lastTold = std::clamp<qint64>(
            m_baseMs + qint64((now - m_timeAtBase) / 1000), 0, std::max<qint64>(duration(), m_baseMs));
        return m_lastTold;
    }

    void setPosition(qint64 milliseconds) override
    {
        if (!m_reader)
            return;
        const qint64 to = std::clamp<qint64>(milliseconds, 0, std::max<qint64>(duration(), 0));
        m_ended = false;
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
        m_reader->seek(to);
        m_pending.clear();
        m_pendingAt = 0;
        m_readerDone = false;
        m_baseMs = to;
        m_lastTold = to;
        if (m_stream) {
            cancelDrain();
            if (pa_operation* flushing = pa_stream_flush(m_stream, nullptr, nullptr))
                pa_operation_unref(flushing);
            pa_usec_t now = 0;
            m_timeAtBase = pa_stream_get_time(m_stream, &now) == 0 ? now : m_timeAtBase;
            writeAhead(pa_stream_writable_size(m_stream));
        }
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }

    qint64 duration() const override { return m_reader ? m_reader->durationMs() : 0; }

    bool isPlaying() const override { return m_playing && !m_ended && !m_lost; }

    void release() override
    {
        forgetListeners();
        // Nothing of the connection waits on the server: its loop ends at once.
        endOutput();
        deleteLater();
    }

private:
    void onRead(const std::shared_ptr<SoundReader>& reader)
    {
        if (!reader->valid()) {
            m_playing = false;
            setStatus(Status::invalid);
            return;
        }
        m_reader = reader;
        // A play asked while reading starts now, before anyone hears of the
        // sound being ready and plays it again.
        const bool refused = m_playing && !startOutput();
        if (refused)
            m_playing = false;
        setStatus(Status::ready);
        if (refused)
            tellHalt(Halt::noOutput);
    }

    void halt(Halt why)
    {
        m_playing = false;
        tellHalt(why);
    }

    // Connects to the sound server on a loop of the playback's own; the
    // stream follows once the server accepts (onContextReady).
    bool startOutput()
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return false;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Zozodadi");
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            endOutput();
            return false;
        }
        const quint64 output = ++m_output;
        m_contextOutput = output;
        pa_context_set_state_callback(m_context, &StreamPlayback::onContextState, this);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            endOutput();
            return false;
        }
        m_answerWait.start();
        return true;
    }

    // Ends the connection and its loop; never waits on the server, only on
    // the loop's thread, which polls and ends at once.
    void endOutput()
    {
        m_answerWait.stop();
        if (!m_loop)
            return;
        ++m_output;
        pa_threaded_mainloop_lock(m_loop);
        cancelDrain();
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_pending.clear();
        m_pendingAt = 0;
        m_readerDone = false;
    }

    // On the loop's thread: what the server did is handled on the
    // playback's, if that output is still the current one.
    void tellOwnThread(void (StreamPlayback::*handle)())
    {
        const quint64 output = m_contextOutput;
        QMetaObject::invokeMethod(
            this,
            [this, output, handle] {
                if (output == m_output)
                    (this->*handle)();
            },
            Qt::QueuedConnection);
    }

    static void onContextState(pa_context* context, void* self)
    {
        auto* playback = static_cast<StreamPlayback*>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            playback->tellOwnThread(&StreamPlayback::onContextReady);
        else if (!PA_CONTEXT_IS_GOOD(state))
            playback->tellOwnThread(&StreamPlayback::onServerGone);
    }

    static void onStreamState(pa_stream* stream, void* self)
    {
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            static_cast<StreamPlayback*>(self)->tellOwnThread(&StreamPlayback::onServerGone);
    }

    static void onWritable(pa_stream*, size_t bytes, void* self)
    {
        static_cast<StreamPlayback*>(self)->writeAhead(bytes);
    }

    static void onDrained(pa_stream*, int success, void* self)
    {
        auto* playback = static_cast<StreamPlayback*>(self);
        if (playback->m_draining) {
            pa_operation_unref(playback->m_draining);
            playback->m_draining = nullptr;
        }
        if (success)
            playback->tellOwnThread(&StreamPlayback::onEnded);
    }

    void onContextReady()
    {
        if (!m_loop || m_stream || !m_reader)
            return;
        m_answerWait.stop();
        pa_threaded_mainloop_lock(m_loop);
        pa_sample_spec sampleFormat {};
        sampleFormat.format = PA_SAMPLE_FLOAT32NE;
        sampleFormat.rate = uint32_t(m_reader->rate());
        sampleFormat.channels = uint8_t(m_reader->channels());
        pa_channel_map map {};
        pa_channel_map_init_auto(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
        m_stream = pa_stream_new(m_context, "Produção", &sampleFormat, &map);
        bool connected = false;
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, &StreamPlayback::onStreamState, this);
            pa_stream_set_write_callback(m_stream, &StreamPlayback::onWritable, this);
            pa_buffer_attr buffer {};
            buffer.maxlength = uint32_t(-1);
            buffer.tlength = uint32_t(pa_usec_to_bytes(writtenAhead, &sampleFormat));
            buffer.prebuf = uint32_t(-1);
            buffer.minreq = uint32_t(-1);
            buffer.fragsize = uint32_t(-1);
            const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                | PA_STREAM_ADJUST_LATENCY | (m_playing ? 0 : PA_STREAM_START_CORKED));
            connected = pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) >= 0;
            m_timeAtBase = 0;
        }
        pa_threaded_mainloop_unlock(m_loop);
        if (!connected)
            noOutput();
    }

    void onServerGone()
    {
        if (!m_stream) {
            noOutput();
            return;
        }
        // The connection that played went away: this playback is done, a
        // play needs a new one, which connects anew.
        // A stream that failed no longer knows its time: the sound stopped
        // about where it was last told.
        const qint64 at = m_playing ? std::max(m_lastTold, m_baseMs) : m_baseMs;
        endOutput();
        m_baseMs = at;
        m_lost = true;
        halt(Halt::outputLost);
    }

    void noOutput()
    {
        endOutput();
        halt(Halt::noOutput);
    }

    void onEnded()
    {
        m_ended = true;
        m_playing = false;
        if (m_stream)
            cork(true);
    }

    // The time of the stream as the server has played it; 0 before it is
    // known.
    pa_usec_t streamTime() const
    {
        pa_usec_t now = 0;
        pa_threaded_mainloop_lock(m_loop);
        if (pa_stream_get_time(m_stream, &now) != 0)
            now = 0;
        pa_threaded_mainloop_unlock(m_loop);
        return now;
    }

    void cork(bool corked)
    {
        pa_threaded_mainloop_lock(m_loop);
        if (pa_operation* corking = pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(corking);
        pa_threaded_mainloop_unlock(m_loop);
    }

    // With the loop's lock held.
    void cancelDrain()
    {
        if (!m_draining)
            return;
        pa_operation_cancel(m_draining);
        pa_operation_unref(m_draining);
        m_draining = nullptr;
    }

    // With the loop's lock held: up to `bytes` of sound written into the
    // stream, and once the sound has all been written, the wait for it to
    // be heard to its end.
    void writeAhead(std::size_t bytes)
    {
        if (!m_stream || !m_reader || m_draining)
            return;
        const std::size_t channels = std::size_t(m_reader->channels());
        std::size_t wanted = bytes / sizeof(float);
        wanted -= wanted % channels;
        while (m_pending.size() - m_pendingAt < wanted && !m_readerDone) {
            if (m_pendingAt > 0) {
                m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_pendingAt));
                m_pendingAt = 0;
            }
            if (!m_reader->readInto(m_pending))
                m_readerDone = true;
        }
        std::size_t samples = std::min(wanted, m_pending.size() - m_pendingAt);
        if (samples > 0) {
            void* into = nullptr;
            std::size_t room = samples * sizeof(float);
            if (pa_stream_begin_write(m_stream, &into, &room) < 0 || !into)
                return;
            samples = std::min(samples, room / sizeof(float));
            samples -= samples % channels;
            const float volume = m_volume;
            auto* out = static_cast<float*>(into);
            const float* from = m_pending.data() + m_pendingAt;
            for (std::size_t i = 0; i < samples; ++i)
                out[i] = from[i] * volume;
            if (pa_stream_write(m_stream, into, samples * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            m_pendingAt += samples;
        }
        if (m_readerDone && m_pendingAt == m_pending.size())
            m_draining = pa_stream_drain(m_stream, &StreamPlayback::onDrained, this);
    }

    std::shared_ptr<SoundReader> m_reader;
    // The open asked last; an earlier one's reading is dropped.
    quint64 m_opening = 0;

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    // The connection made last, and the one the loop's callbacks speak of:
    // what a connection ended before told is not heard.
    quint64 m_output = 0;
    quint64 m_contextOutput = 0;
    QTimer m_answerWait;

    // The loop's thread reads these under the loop's lock.
    std::atomic<float> m_volume { 1.0F };
    std::vector<float> m_pending;
    std::size_t m_pendingAt = 0;
    bool m_readerDone = false;
    pa_operation* m_draining = nullptr;

    // What the play started at: the place in the sound, and the stream's own
    // time then.
    qint64 m_baseMs = 0;
    pa_usec_t m_timeAtBase = 0;
    // The place position() told last while playing.
    mutable qint64 m_lastTold = 0;
    bool m_playing = false;
    bool m_ended = false;
    bool m_lost = false;
};

} // namespace

MediaPlayback* makeStreamPlayback()
{
    return new StreamPlayback;
}

} // namespace Zozodadi

extern "C" Q_DECL_EXPORT Zozodadi::MediaPlayback* zozodadi_make_media_playback()
{
    return Zozodadi::makeStreamPlayback();
}
