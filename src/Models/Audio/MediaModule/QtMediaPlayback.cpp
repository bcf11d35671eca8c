// The media module: the playback over QMediaPlayer with an audio output of
// its own on the default device (the FFmpeg media backend in this
// application). The file is handed over as an open device: this Qt's FFmpeg
// backend cannot open a file URL whose path holds non-ASCII characters, and
// every account's audio lies in "Produções".
#include "Models/Audio/MediaModule/PlaybackNotices.h"
#include "Models/Audio/MediaModule/SoundServerLink.h"
#include "Models/Audio/MediaModule/StreamPlayback.h"
#include "Models/Audio/MediaPlayback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <thread>

namespace Zozodadi {

namespace {

using Status = MediaPlayback::Status;
using Halt = MediaPlayback::Halt;

constexpr std::chrono::milliseconds endLinger { 3000 };
// How long a play waits for a sound server to answer; a server of this
// machine answers within milliseconds.
constexpr std::chrono::milliseconds serverAnswerLimit { 2000 };
// What the process knows of Qt's sound output. Qt's sound engine connects to
// the server with the first sink the process opens, and lives on the thread
// that opened it. When the server goes away, the engine tears its connection
// down on that thread and tries once more three seconds later; but a sink
// writing at that moment keeps the engine's lock for good (its write fails,
// and it forgets to let go), the teardown then waits on it for ever, and a
// sink still writing into the connection as it goes takes the process down.
// So the first sink of the process is opened on a thread that ends at once:
// the engine never tears anything down, nor comes back; once its sound server
// went away, Qt's sound is gone for this process (a playback of the
// program's own plays from then on, StreamPlayback), and every output made
// after it would open nothing (the backend then writes its samples through a
// device it never made, and takes the process down). Application thread
// only.
struct SoundOutput {
    // A sink of Qt's engine opened: the engine exists and works.
    bool proven = false;
    // The sound server went away under an open output.
    bool lost = false;
};

SoundOutput& soundOutput()
{
    static SoundOutput output;
    return output;
}

// Once Qt's engine works, the server it connected to is watched for as long
// as the process lives: gone, with or without a sink open, the engine's
// connection is gone too, and what plays after it is the program's own.
void watchTheServer()
{
    static std::unique_ptr<SoundServerLink> watch;
    if (watch)
        return;
    watch = std::make_unique<SoundServerLink>(serverAnswerLimit, [](SoundServerLink::Event event) {
        if (event == SoundServerLink::Event::lost)
            soundOutput().lost = true;
    });
}

// How long the look at Qt's sound engine may take: it answers within
// milliseconds once a server has answered.
constexpr std::chrono::milliseconds sinkLookLimit { 2000 };

// Whether a sink of Qt's sound engine opens on the default output now.
bool sinkOpens()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioSink sink(device, device.preferredFormat());
    const QIODevice* into = sink.start();
    const bool opens = into && sink.error() == QAudio::NoError;
    sink.stop();
    return opens;
}

// Asks, on a thread of its own that ends with the look, whether a sink
// opens; `answer` hears on the application's thread, once: false when none
// opened, or no answer came in time. Nothing is heard once `asker` is gone.
void lookForASink(QObject* asker, std::function<void(bool)> answer)
{
    struct Look {
        std::function<void(bool)> answer;
        bool answered = false;
    };
    const auto look = std::make_shared<Look>(Look { std::move(answer) });
    const QPointer<QObject> guard(asker);
    const auto tell = [look, guard](bool opens) {
        if (guard && !look->answered) {
            look->answered = true;
            look->answer(opens);
        }
    };
    QTimer::singleShot(sinkLookLimit, asker, [tell] { tell(false); });
    QCoreApplication* application = QCoreApplication::instance();
    std::thread([tell, application] {
        const bool opens = sinkOpens();
        QMetaObject::invokeMethod(application, [tell, opens] { tell(opens); }, Qt::QueuedConnection);
    }).detach();
}

class QtMediaPlayback;

// Playbacks waiting out their linger, each with the moment it may go.
QHash<QtMediaPlayback*, QDeadlineTimer>& lingering()
{
    static QHash<QtMediaPlayback*, QDeadlineTimer> waiting;
    return waiting;
}

void letGoOfLingering();

class QtMediaPlayback final : public QObject, public PlaybackNotices {
public:
    QtMediaPlayback()
    {
        connect(&player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayback::onMediaStatus);
        connect(&player, &QMediaPlayer::errorOccurred, this, &QtMediaPlayback::onError);
    }

    ~QtMediaPlayback() override { lingering().remove(this); }


    void open(std::unique_ptr<QIODevice> source, const QUrl& name) override
    {
        player.setSource(QUrl());
        m_source.reset();
        setStatus(Status::opening);
        if (!source) {
            setStatus(Status::failed);
            return;
        }
        player.setSourceDevice(source.get(), name);
        m_source = std::move(source);
    }


    void setVolume(float volume) override
    {
        m_volume = volume;
        if (m_output && !m_lost)
            m_output->setVolume(volume);
    }

    bool play() override
    {
        if (m_lost)
            return false;
        if (m_output) {
            // Without a device the backend would write through none.
            if (m_output->device().isNull())
                return false;
            player.play();
            return player.playbackState() == QMediaPlayer::PlayingState;
        }
        m_waitingToPlay = true;
        if (!m_link)
            m_link = std::make_unique<SoundServerLink>(serverAnswerLimit, [this](SoundServerLink::Event event) {
                onServer(event);
            });
        return true;
    }

    void pause() override
    {
        m_waitingToPlay = false;
        if (m_output && !m_lost)
            player.pause();
    }

    void stop() override
    {
        m_waitingToPlay = false;
        if (!m_lost)
            player.stop();
    }

    qint64 position() const override { return player.position(); }

    void setPosition(qint64 milliseconds) override
    {
        if (!m_lost)
            player.setPosition(milliseconds);
    }

    qint64 duration() const override { return player.duration(); }

    bool isPlaying() const override
    {
        if (m_waitingToPlay)
            return true;
        // Still playing for the engine until the loss of the output is told
        // (halt), which it hears before it next polls.
        return m_output && !m_lost && player.playbackState() == QMediaPlayer::PlayingState
            && player.mediaStatus() != QMediaPlayer::EndOfMedia;
    }

    void release() override
    {
        forgetListeners();
        if (lost()) {
            abandon();
            return;
        }
        const std::chrono::milliseconds since(m_ended.isValid() ? m_ended.elapsed() : endLinger.count());
        if (since >= endLinger) {
            delete this;
            return;
        }
        static const bool endWatched = (qAddPostRoutine(letGoOfLingering), true);
        Q_UNUSED(endWatched);
        lingering().insert(this, QDeadlineTimer(endLinger - since));
        QTimer::singleShot(endLinger - since, this, [this] {
            if (lost())
                abandon();
            else
                deleteLater();
        });
    }

    // The sound server went away under the output: the backend's audio
    // thread now waits for ever on the sound library's, and the player's
    // teardown would wait for that thread. Known from the moment the
    // connection's thread knows it, before the playback hears of it.
    bool lost() const { return m_lost || (m_output && m_link && m_link->lost()); }

    // Left as it is, for good: what it holds is a player's worth of memory.
    void abandon()
    {
        lingering().remove(this);
        disconnect(&player, nullptr, this, nullptr);
        forgetListeners();
    }

private:
    void halt(Halt why)
    {
        m_waitingToPlay = false;
        tellHalt(why);
    }

    void onServer(SoundServerLink::Event event)
    {
        switch (event) {
        case SoundServerLink::Event::answered:
            makeOutput();
            return;
        case SoundServerLink::Event::unanswered:
            m_link.reset();
            halt(Halt::noOutput);
            return;
        case SoundServerLink::Event::lost:
            if (!m_output) {
                // Gone again before an output was made.
                m_link.reset();
                if (m_waitingToPlay)
                    halt(Halt::noOutput);
                return;
            }
            // Paused, its audio thread no longer writes (and warns) in vain;
            // the player waits for a play that never comes.
            m_lost = true;
            player.pause();
            soundOutput().lost = true;
            halt(Halt::outputLost);
            return;
        }
    }

    // With a server that answered: the output (the first of the process once
    // Qt's sound engine is seen to work), then the play that waited.
    void makeOutput()
    {
        if (m_output || !m_link || m_lookingForASink)
            return;
        if (soundOutput().lost) {
            // Made before the server went away: Qt's output is gone for this
            // player, and the next play is the program's own (StreamPlayback).
            m_link.reset();
            m_lost = true;
            halt(Halt::outputLost);
            return;
        }
        if (soundOutput().proven) {
            addOutput();
            return;
        }
        m_lookingForASink = true;
        lookForASink(this, [this](bool opens) {
            m_lookingForASink = false;
            if (!m_link || m_output)
                return;
            if (!opens) {
                m_link.reset();
                halt(Halt::noOutput);
                return;
            }
            soundOutput().proven = true;
            watchTheServer();
            addOutput();
        });
    }

    void addOutput()
    {
        m_output = std::make_unique<QAudioOutput>();
        m_output->setVolume(m_volume);
        player.setAudioOutput(m_output.get());
        if (!m_waitingToPlay)
            return;
        m_waitingToPlay = false;
        if (m_output->device().isNull()) {
            halt(Halt::noOutput);
            return;
        }
        player.play();
        if (player.playbackState() != QMediaPlayer::PlayingState)
            halt(Halt::noOutput);
    }

    void onMediaStatus(QMediaPlayer::MediaStatus status)
    {
        if (status == QMediaPlayer::EndOfMedia)
            m_ended.start();
        // A file the backend could not open still reports itself loaded
        // after its error: an error, once reported, decides.
        if (PlaybackNotices::status() != Status::opening)
            return;
        if (status == QMediaPlayer::InvalidMedia)
            setStatus(Status::invalid);
        else if (status == QMediaPlayer::LoadedMedia && player.error() == QMediaPlayer::NoError)
            setStatus(Status::ready);
    }

    void onError(QMediaPlayer::Error error)
    {
        if (status() != Status::opening)
            return;
        switch (error) {
        case QMediaPlayer::NoError:
            return;
        case QMediaPlayer::ResourceError:
        case QMediaPlayer::FormatError:
            setStatus(Status::invalid);
            return;
        case QMediaPlayer::NetworkError:
        case QMediaPlayer::AccessDeniedError:
            setStatus(Status::failed);
            return;
        }
    }

    // Declared first so the player, which reads them, goes first.
    std::unique_ptr<QIODevice> m_source;
    std::unique_ptr<QAudioOutput> m_output;
    float m_volume = 1;
    QMediaPlayer player;
    // The connection to the sound server the output plays into; while none
    // is made, the one asking whether a server answers.
    std::unique_ptr<SoundServerLink> m_link;
    // A play waits for the output.
    bool m_waitingToPlay = false;
    // The playback heard that its output was lost (onServer).
    bool m_lost = false;
    // Asked whether Qt's sound engine opens a sink; not answered yet.
    bool m_lookingForASink = false;
    // Started at every end of the media.
    QElapsedTimer m_ended;
};

// At the application's end the event loop that would let go of them has
// stopped, and a sink left behind makes the audio engine's own clean-up
// abort the process: each is let go of here, once its linger has passed.
// One whose server went away meanwhile is left as it is.
void letGoOfLingering()
{
    const QHash<QtMediaPlayback*, QDeadlineTimer> waiting = std::exchange(lingering(), {});
    for (auto playback = waiting.cbegin(); playback != waiting.cend(); ++playback) {
        std::this_thread::sleep_for(std::chrono::milliseconds(playback.value().remainingTime()));
        if (playback.key()->lost())
            playback.key()->abandon();
        else
            delete playback.key();
    }
}

} // namespace

} // namespace Zozodadi

extern "C" Q_DECL_EXPORT Zozodadi::MediaPlayback* zozodadi_make_media_playback()
{
    // Qt's sound output does not come back to a process once its server
    // went away; the program's own connects anew at every play.
    if (Zozodadi::soundOutput().lost)
        return Zozodadi::makeStreamPlayback();
    return new Zozodadi::QtMediaPlayback;
}
