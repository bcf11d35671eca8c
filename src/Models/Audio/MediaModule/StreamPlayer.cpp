/*
 * Plays a sound through a connection to the sound server that the player makes, keeps and ends
 * itself. SoundFeed reads the source and tells of its format and of new samples through calls
 * queued to the player's thread. Once the format is known and a play is asked, startOutput
 * connects on a loop thread of the player's own. The loop's callbacks hand server events back
 * through tellOwnThread, while writeAhead, which touches the feed, volume and drain state, runs
 * only under the loop's lock. Position is counted in seconds from m_base plus the stream's own
 * clock since m_timeAtBase.
 */
#include "Models/Audio/MediaModule/StreamPlayer.h"

#include "Models/Audio/MediaModule/SoundServer.h"

#include <algorithm>
#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace Zozodadi {

namespace {

// What the output keeps written ahead of what is heard: short, so that a
// pause, a seek or a change of volume is heard at once.
constexpr pa_usec_t writtenAhead = 200 * 1000;

} // namespace

// The answer timer is started by startOutput and stopped by onContextReady and endOutput, so it
// fires only if the server has not answered within serverAnswerLimit; if a stream exists by then,
// the timeout does nothing.
StreamPlayer::StreamPlayer(QObject* parent)
    : SoundPlayer(parent)
{
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(serverAnswerLimit);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        if (!m_stream)
            noOutput();
    });
}

StreamPlayer::~StreamPlayer()
{
    // The connection first: its callback copies from the feed.
    endOutput();
    m_feed.reset();
}

// Emits only on a real change, so setting the same status twice is silent.
void StreamPlayer::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

// Everything of the previous sound is dropped first, the connection before the feed, and the
// status starts again at Opening.
void StreamPlayer::open(std::unique_ptr<QIODevice> source, const QString&)
{
    endOutput();
    m_feed.reset();
    m_format.reset();
    m_playing = false;
    m_ended = false;
    m_base = 0;
    setStatus(Status::Opening);
    if (!source) {
        setStatus(Status::Failed);
        return;
    }
    // Each open gets a new number, and the feed's queued calls carry the one they were made with.
    // For example, a second open raises m_opening to 2, and a late onOpened from the first feed,
    // carrying 1, is dropped.
    const quint64 opening = ++m_opening;
    // The feed's thread tells through queued calls, which go with the
    // player; the feed ends before the player does.
    m_feed = std::make_unique<SoundFeed>(
        std::move(source),
        [this, opening](std::optional<SoundFeed::Format> format) {
            QMetaObject::invokeMethod(
                this,
                [this, opening, format] {
                    if (opening == m_opening)
                        onOpened(format);
                },
                Qt::QueuedConnection);
        },
        [this, opening] {
            QMetaObject::invokeMethod(
                this,
                [this, opening] {
                    if (opening == m_opening)
                        onArrived();
                },
                Qt::QueuedConnection);
        });
}

// An empty format means the source could not be read as sound.
void StreamPlayer::onOpened(std::optional<SoundFeed::Format> format)
{
    if (!format) {
        m_playing = false;
        setStatus(Status::Invalid);
        return;
    }
    m_format = format;
    // A play asked while opening starts now, before anyone hears of the
    // sound being ready and plays it again.
    const bool refused = m_playing && !startOutput();
    if (refused)
        m_playing = false;
    setStatus(Status::Ready);
    if (refused)
        halt(Halt::NoOutput);
}

void StreamPlayer::setVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0F, 1.0F);
}

// While opening, play only marks the wish and returns true; onOpened starts the output. Once the
// connection is lost, play refuses.
bool StreamPlayer::play()
{
    if (m_lost)
        return false;
    if (m_status == Status::Opening) {
        m_playing = true;
        return true;
    }
    if (m_status != Status::Ready)
        return false;
    // Already under way: its place and its time go on as they are.
    if (m_playing && !m_ended)
        return true;
    // A sound heard to its end restarts from zero.
    if (m_ended)
        setPosition(0);
    m_playing = true;
    if (m_stream) {
        // The stream's time goes on from where the server stopped it.
        m_timeAtBase = streamTime();
        cork(false);
        return true;
    }
    // A loop that exists without a stream is still waiting for the server; m_playing being set
    // makes onContextReady connect the stream uncorked.
    if (!m_loop && !startOutput()) {
        m_playing = false;
        return false;
    }
    return true;
}

void StreamPlayer::pause()
{
    // Held where the pause was asked: the server stops a moment later.
    if (m_playing && !m_ended)
        m_base = position();
    m_playing = false;
    if (m_stream)
        cork(true);
}

void StreamPlayer::stop()
{
    pause();
    if (!m_lost)
        setPosition(0);
}

// For example, with m_base at 10, m_timeAtBase at 3.0 and the stream clock at 4.5, the position is
// 11.5. It is clamped to zero and to the larger of duration and m_base.
double StreamPlayer::position() const
{
    if (m_ended)
        return duration();
    if (!m_stream || !m_playing)
        return m_base;
    const double now = streamTime();
    // Until the server has reported a time, the clock reads 0 or lags the base, and the base is
    // told.
    if (now <= m_timeAtBase)
        return m_base;
    m_lastTold = std::clamp(m_base + (now - m_timeAtBase), 0.0, std::max(duration(), m_base));
    return m_lastTold;
}

// Without a loop only the feed moves. With one, the lock is taken because the loop thread reads
// the feed in writeAhead.
void StreamPlayer::setPosition(double seconds)
{
    if (!m_feed || !m_format)
        return;
    const double to = std::clamp(seconds, 0.0, std::max(duration(), 0.0));
    m_ended = false;
    m_base = to;
    m_lastTold = to;
    if (!m_loop) {
        m_feed->seek(to);
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    m_feed->seek(to);
    if (m_stream) {
        // Written-but-unheard sound is flushed and the clock base is retaken, so position counts
        // from the new place, and the new sound is written at once.
        cancelDrain();
        if (pa_operation* flushing = pa_stream_flush(m_stream, nullptr, nullptr))
            pa_operation_unref(flushing);
        pa_usec_t now = 0;
        if (pa_stream_get_time(m_stream, &now) == 0)
            m_timeAtBase = double(now) / 1e6;
        writeAhead(pa_stream_writable_size(m_stream));
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void StreamPlayer::halt(Halt why)
{
    m_playing = false;
    Q_EMIT halted(why);
}

// m_contextOutput ties the callbacks of this connection to its number; PA_CONTEXT_NOAUTOSPAWN
// keeps the client from starting a server. Each failure goes through endOutput, which frees
// whatever was made.
bool StreamPlayer::startOutput()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    m_context = SoundServer::newContext(pa_threaded_mainloop_get_api(m_loop));
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        endOutput();
        return false;
    }
    m_contextOutput = ++m_output;
    pa_context_set_state_callback(m_context, &StreamPlayer::onContextState, this);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        endOutput();
        return false;
    }
    m_answerWait.start();
    return true;
}

// m_output is raised first, so events this connection has already queued find a different number
// and are dropped. Callbacks are cleared under the lock so the loop thread calls nothing on the
// player afterwards, and pa_threaded_mainloop_stop waits for that thread to end.
void StreamPlayer::endOutput()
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
}

// Called on the loop thread; the queued call runs on the player's thread and is ignored if the
// output was ended or replaced in between.
void StreamPlayer::tellOwnThread(void (StreamPlayer::*handle)())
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

// Only ready and failed or terminated states are acted on; connecting and authorizing pass
// silently.
void StreamPlayer::onContextState(pa_context* context, void* self)
{
    auto* player = static_cast<StreamPlayer*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY)
        player->tellOwnThread(&StreamPlayer::onContextReady);
    else if (!PA_CONTEXT_IS_GOOD(state))
        player->tellOwnThread(&StreamPlayer::onServerGone);
}

void StreamPlayer::onStreamState(pa_stream* stream, void* self)
{
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        static_cast<StreamPlayer*>(self)->tellOwnThread(&StreamPlayer::onServerGone);
}

void StreamPlayer::onWritable(pa_stream*, size_t bytes, void* self)
{
    static_cast<StreamPlayer*>(self)->writeAhead(bytes);
}

// Runs on the loop thread. Clearing m_draining lets writeAhead work again, and only a drain that
// succeeded ends the sound.
void StreamPlayer::onDrained(pa_stream*, int success, void* self)
{
    auto* player = static_cast<StreamPlayer*>(self);
    if (player->m_draining) {
        pa_operation_unref(player->m_draining);
        player->m_draining = nullptr;
    }
    if (success)
        player->tellOwnThread(&StreamPlayer::onEnded);
}

void StreamPlayer::onContextReady()
{
    if (!m_loop || m_stream || !m_format)
        return;
    m_answerWait.stop();
    pa_threaded_mainloop_lock(m_loop);
    pa_sample_spec sampleFormat {};
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = uint32_t(m_format->rate);
    sampleFormat.channels = uint8_t(m_format->channels);
    pa_channel_map map {};
    pa_channel_map_init_auto(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* properties = SoundServer::streamProperties();
    m_stream = pa_stream_new_with_proplist(m_context, SoundServer::streamName, &sampleFormat, &map, properties);
    pa_proplist_free(properties);
    bool connected = false;
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, &StreamPlayer::onStreamState, this);
        pa_stream_set_write_callback(m_stream, &StreamPlayer::onWritable, this);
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

// Without a stream the server never became usable for this player, which is told as no output. The
// place is taken before endOutput, which drops the stream.
void StreamPlayer::onServerGone()
{
    if (!m_stream) {
        noOutput();
        return;
    }
    // The connection that played went away: this player is done, a play
    // needs a new one, which connects anew. A stream that failed no longer
    // knows its time: the sound stopped about where it was last told.
    const double at = m_playing ? std::max(m_lastTold, m_base) : m_base;
    endOutput();
    m_base = at;
    m_lost = true;
    halt(Halt::OutputLost);
}

void StreamPlayer::noOutput()
{
    endOutput();
    halt(Halt::NoOutput);
}

void StreamPlayer::onEnded()
{
    m_ended = true;
    m_playing = false;
    if (m_stream)
        cork(true);
}

// New samples arrived: the room the server has now is filled, since an earlier write request may
// have found the feed short.
void StreamPlayer::onArrived()
{
    if (!m_stream)
        return;
    pa_threaded_mainloop_lock(m_loop);
    writeAhead(pa_stream_writable_size(m_stream));
    pa_threaded_mainloop_unlock(m_loop);
}

// In seconds; an unknown time reads as 0.
double StreamPlayer::streamTime() const
{
    pa_usec_t now = 0;
    pa_threaded_mainloop_lock(m_loop);
    if (pa_stream_get_time(m_stream, &now) != 0)
        now = 0;
    pa_threaded_mainloop_unlock(m_loop);
    return double(now) / 1e6;
}

void StreamPlayer::cork(bool corked)
{
    pa_threaded_mainloop_lock(m_loop);
    if (pa_operation* corking = pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(corking);
    pa_threaded_mainloop_unlock(m_loop);
}

// Needs the loop's lock, like every caller shown.
void StreamPlayer::cancelDrain()
{
    if (!m_draining)
        return;
    pa_operation_cancel(m_draining);
    pa_operation_unref(m_draining);
    m_draining = nullptr;
}

// Runs on the loop thread from onWritable, or on the player's thread under the lock. Bytes are
// counted in whole frames; for example, stereo frames are 8 bytes, so 4100 bytes allow 512 frames,
// and begin_write may shrink that further. An empty take releases the reserved buffer. With no
// room, the feed is still asked whether it ended, so the drain can start. While a drain runs,
// nothing more is written.
void StreamPlayer::writeAhead(std::size_t bytes)
{
    if (!m_stream || !m_feed || !m_format || m_draining)
        return;
    const std::size_t frameBytes = sizeof(float) * std::size_t(m_format->channels);
    std::size_t frames = bytes / frameBytes;
    SoundFeed::Taken taken;
    if (frames > 0) {
        void* into = nullptr;
        std::size_t room = frames * frameBytes;
        if (pa_stream_begin_write(m_stream, &into, &room) < 0 || !into)
            return;
        frames = std::min(frames, room / frameBytes);
        taken = m_feed->take(static_cast<float*>(into), frames, m_volume);
        if (taken.frames == 0)
            pa_stream_cancel_write(m_stream);
        else if (pa_stream_write(m_stream, into, taken.frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
    } else {
        taken = m_feed->take(nullptr, 0, 0);
    }
    if (taken.ended)
        m_draining = pa_stream_drain(m_stream, &StreamPlayer::onDrained, this);
}

} // namespace Zozodadi
