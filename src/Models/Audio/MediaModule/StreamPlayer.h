#pragma once

#include "Models/Audio/MediaModule/SoundFeed.h"
#include "Models/Audio/SoundPlayer.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace Zozodadi {

// The media module's sound player: the sound decoded ahead on a thread of its own
// (SoundFeed) and written into a connection to the sound server that the
// player makes at its first play, keeps, and ends itself. The server's
// callback copies from the feed's ring only; about a fifth of a second is
// written ahead, so a pause, a seek or a change of volume is heard at once.
// The position is the server's own clock, fresh at every read. Nothing of
// the player waits on the sound server: a play waits for it on the server's
// loop, at most serverAnswerLimit, and a server gone only ends the
// connection, told as the output lost.
class StreamPlayer final : public SoundPlayer {
    Q_OBJECT

public:
    // How long a play waits for the sound server to accept the connection; a
    // server of this machine answers within milliseconds.
    static constexpr std::chrono::milliseconds serverAnswerLimit { 2000 };

    explicit StreamPlayer(QObject* parent = nullptr);
    ~StreamPlayer() override;

    void open(std::unique_ptr<QIODevice> source, const QString& name) override;
    Status status() const override { return m_status; }
    void setVolume(float volume) override;
    bool play() override;
    void pause() override;
    void stop() override;
    double position() const override;
    void setPosition(double seconds) override;
    double duration() const override { return m_format ? m_format->duration : 0; }
    bool isPlaying() const override { return m_playing && !m_ended && !m_lost; }

private:
    void setStatus(Status status);
    void onOpened(std::optional<SoundFeed::Format> format);
    void halt(Halt why);

    // Connects to the sound server on a loop of the player's own; the
    // stream follows once the server accepts (onContextReady).
    bool startOutput();
    // Ends the connection and its loop; never waits on the server, only on
    // the loop's thread, which polls and ends at once.
    void endOutput();
    // On the loop's thread: what the server did is handled on the player's,
    // if that output is still the current one.
    void tellOwnThread(void (StreamPlayer::*handle)());
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    void onContextReady();
    void onServerGone();
    void noOutput();
    void onEnded();
    // Samples came after the server's last request found the feed short.
    void onArrived();

    // Seconds of the stream as the server has played it; 0 before known.
    double streamTime() const;
    void cork(bool corked);
    // With the loop's lock held.
    void cancelDrain();
    // With the loop's lock held: up to `bytes` of sound copied from the
    // feed into the stream, and once the sound has all been written, the
    // wait for it to be heard to its end.
    void writeAhead(std::size_t bytes);

    Status m_status = Status::Opening;
    // Ended before the connection it writes into (endOutput() first).
    std::unique_ptr<SoundFeed> m_feed;
    std::optional<SoundFeed::Format> m_format;
    // The open asked last; what an earlier one's feed says is dropped.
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
    pa_operation* m_draining = nullptr;

    // What the play started at: the place in the sound, and the stream's own
    // time then (seconds both).
    double m_base = 0;
    double m_timeAtBase = 0;
    // The place position() told last while playing.
    mutable double m_lastTold = 0;
    bool m_playing = false;
    bool m_ended = false;
    bool m_lost = false;
};

} // namespace Zozodadi
