// The media module: the playback over QMediaPlayer with an audio output of
// its own on the default device (the FFmpeg media backend in this
// application). The file is handed over as an open device: this Qt's FFmpeg
// backend cannot open a file URL whose path holds non-ASCII characters, and
// every account's audio lies in "Produções".
#include "Models/Audio/MediaPlayback.h"

#include <QAudioDevice>
#include <QFile>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace Zozodadi {

namespace {

using Status = MediaPlayback::Status;

constexpr std::chrono::milliseconds endLinger { 3000 };

// Whether the sound server that Qt's audio would talk to listens now. Qt's
// audio connects to it once per process, with the first audio output made,
// and never again: one made while no server runs leaves the process
// without sound until it ends. So no output is made before a server
// listens, and this is asked afresh at each play until one does. The
// server is found where its clients look: PULSE_SERVER, else the "native"
// socket in the user's runtime folder. An address this cannot try (a host
// on the network, no runtime folder) is left to Qt.
bool soundServerListens()
{
    QStringList sockets;
    const QString named = qEnvironmentVariable("PULSE_SERVER");
    if (!named.isEmpty()) {
        for (QString address : named.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // "{machine id}address" names a server of one machine only.
            if (address.startsWith(QLatin1Char('{')))
                address = address.mid(address.indexOf(QLatin1Char('}')) + 1);
            if (address.startsWith(QLatin1String("unix:")))
                sockets.append(address.mid(5));
            else if (address.startsWith(QLatin1Char('/')))
                sockets.append(address);
            else
                return true;
        }
    } else {
        QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
        if (runtime.isEmpty() && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            runtime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse");
        if (runtime.isEmpty())
            return true;
        sockets.append(runtime + QStringLiteral("/native"));
    }
    for (const QString& path : sockets) {
        const QByteArray file = QFile::encodeName(path);
        sockaddr_un address {};
        if (file.isEmpty() || size_t(file.size()) >= sizeof address.sun_path)
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, file.constData(), size_t(file.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            continue;
        const bool listens = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
        if (listens)
            return true;
    }
    return false;
}

class QtMediaPlayback;

// Playbacks waiting out their linger, each with the moment it may go.
QHash<QtMediaPlayback*, QDeadlineTimer>& lingering()
{
    static QHash<QtMediaPlayback*, QDeadlineTimer> waiting;
    return waiting;
}

void letGoOfLingering();

class QtMediaPlayback final : public QObject, public MediaPlayback {
public:
    QtMediaPlayback()
    {
        connect(&player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayback::onMediaStatus);
        connect(&player, &QMediaPlayer::errorOccurred, this, &QtMediaPlayback::onError);
    }

    ~QtMediaPlayback() override { lingering().remove(this); }

    void setStatusListener(std::function<void()> changed) override { m_changed = std::move(changed); }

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

    Status status() const override { return m_status; }

    void setVolume(float volume) override
    {
        m_volume = volume;
        if (m_output)
            m_output->setVolume(volume);
    }

    bool canPlay() const override
    {
        return m_output && !QMediaDevices::audioOutputs().isEmpty() && !m_output->device().isNull();
    }

    bool play() override
    {
        // The sound opens without an output; the output is made for the
        // first play that finds a sound server.
        if (!m_output && soundServerListens()) {
            m_output = std::make_unique<QAudioOutput>();
            m_output->setVolume(m_volume);
            player.setAudioOutput(m_output.get());
        }
        if (!canPlay())
            return false;
        player.play();
        return player.playbackState() == QMediaPlayer::PlayingState;
    }

    void pause() override { player.pause(); }
    void stop() override { player.stop(); }
    qint64 position() const override { return player.position(); }
    void setPosition(qint64 milliseconds) override { player.setPosition(milliseconds); }
    qint64 duration() const override { return player.duration(); }

    bool isPlaying() const override
    {
        return player.playbackState() == QMediaPlayer::PlayingState
            && player.mediaStatus() != QMediaPlayer::EndOfMedia;
    }

    void release() override
    {
        m_changed = nullptr;
        const std::chrono::milliseconds since(m_ended.isValid() ? m_ended.elapsed() : endLinger.count());
        if (since >= endLinger) {
            delete this;
            return;
        }
        static const bool endWatched = (qAddPostRoutine(letGoOfLingering), true);
        Q_UNUSED(endWatched);
        lingering().insert(this, QDeadlineTimer(endLinger - since));
        QTimer::singleShot(endLinger - since, this, &QObject::deleteLater);
    }

private:
    void setStatus(Status status)
    {
        if (m_status == status)
            return;
        m_status = status;
        if (m_changed)
            m_changed();
    }

    void onMediaStatus(QMediaPlayer::MediaStatus status)
    {
        if (status == QMediaPlayer::EndOfMedia)
            m_ended.start();
        // A file the backend could not open still reports itself loaded
        // after its error: an error, once reported, decides.
        if (m_status != Status::opening)
            return;
        if (status == QMediaPlayer::InvalidMedia)
            setStatus(Status::invalid);
        else if (status == QMediaPlayer::LoadedMedia && player.error() == QMediaPlayer::NoError)
            setStatus(Status::ready);
    }

    void onError(QMediaPlayer::Error error)
    {
        if (m_status != Status::opening)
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
    Status m_status = Status::opening;
    std::function<void()> m_changed;
    // Started at every end of the media.
    QElapsedTimer m_ended;
};

// At the application's end the event loop that would let go of them has
// stopped, and a sink left behind makes the audio engine's own clean-up
// abort the process: each is let go of here, once its linger has passed.
void letGoOfLingering()
{
    const QHash<QtMediaPlayback*, QDeadlineTimer> waiting = std::exchange(lingering(), {});
    for (auto playback = waiting.cbegin(); playback != waiting.cend(); ++playback) {
        std::this_thread::sleep_for(std::chrono::milliseconds(playback.value().remainingTime()));
        delete playback.key();
    }
}

} // namespace

} // namespace Zozodadi

extern "C" Q_DECL_EXPORT Zozodadi::MediaPlayback* zozodadi_make_media_playback()
{
    return new Zozodadi::QtMediaPlayback;
}
