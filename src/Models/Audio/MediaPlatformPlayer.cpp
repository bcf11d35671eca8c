#include "Models/Audio/MediaPlatformPlayer.h"

#include "Support/FFmpegLog.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <thread>

namespace {

// Playbacks waiting out their linger, each with the moment it may go.
QHash<MediaPlayback*, QDeadlineTimer>& lingering()
{
    static QHash<MediaPlayback*, QDeadlineTimer> waiting;
    return waiting;
}

// At the application's end the event loop that would let go of them has
// stopped, and a sink left behind makes the audio engine's own clean-up
// abort the process: each is let go of here, once its linger has passed.
void letGoOfLingering()
{
    const QHash<MediaPlayback*, QDeadlineTimer> waiting = std::exchange(lingering(), {});
    for (auto playback = waiting.cbegin(); playback != waiting.cend(); ++playback) {
        std::this_thread::sleep_for(std::chrono::milliseconds(playback.value().remainingTime()));
        delete playback.key();
    }
}

} // namespace

MediaPlayback::MediaPlayback()
{
    // The media backend decodes with the FFmpeg libraries, which the
    // program loads only now.
    Zozodadi::FFmpegLog::keepToErrors();
    player.setAudioOutput(&output);
    connect(&player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            m_ended.start();
    });
}

MediaPlayback::~MediaPlayback()
{
    lingering().remove(this);
}

void MediaPlayback::Release::operator()(MediaPlayback* playback) const
{
    const QElapsedTimer& ended = playback->m_ended;
    const std::chrono::milliseconds since(ended.isValid() ? ended.elapsed() : endLinger.count());
    if (since >= endLinger) {
        delete playback;
        return;
    }
    static const bool endWatched = (qAddPostRoutine(letGoOfLingering), true);
    Q_UNUSED(endWatched);
    lingering().insert(playback, QDeadlineTimer(endLinger - since));
    QTimer::singleShot(endLinger - since, playback, &QObject::deleteLater);
}

MediaPlatformPlayer::MediaPlatformPlayer(QObject* parent)
    : PlatformPlayer(parent)
    , m_playback(MediaPlayback::make())
    , m_player(m_playback->player)
    , m_output(m_playback->output)
{
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaPlatformPlayer::onMediaStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, &MediaPlatformPlayer::onError);
}

PlatformPlayerFactory MediaPlatformPlayer::factory()
{
    return [] { return std::make_unique<MediaPlatformPlayer>(); };
}

void MediaPlatformPlayer::open(const QString& path)
{
    m_player.setSource(QUrl());
    setStatus(Status::Opening);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        m_playback->source.reset();
        setStatus(Status::Failed);
        return;
    }
    m_player.setSourceDevice(file.get(), QUrl::fromLocalFile(path));
    m_playback->source = std::move(file);
}

void MediaPlatformPlayer::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void MediaPlatformPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    // A file the backend could not open still reports itself loaded after
    // its error: an error, once reported, decides.
    if (m_status != Status::Opening)
        return;
    if (status == QMediaPlayer::InvalidMedia)
        setStatus(Status::Invalid);
    else if (status == QMediaPlayer::LoadedMedia && m_player.error() == QMediaPlayer::NoError)
        setStatus(Status::Ready);
}

void MediaPlatformPlayer::onError(QMediaPlayer::Error error)
{
    if (m_status != Status::Opening)
        return;
    switch (error) {
    case QMediaPlayer::NoError:
        return;
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::FormatError:
        setStatus(Status::Invalid);
        return;
    case QMediaPlayer::NetworkError:
    case QMediaPlayer::AccessDeniedError:
        setStatus(Status::Failed);
        return;
    }
}

bool MediaPlatformPlayer::canPlayInto(const QAudioOutput& output)
{
    return !QMediaDevices::audioOutputs().isEmpty() && !output.device().isNull();
}

void MediaPlatformPlayer::setVolume(float volume)
{
    m_output.setVolume(volume);
}

bool MediaPlatformPlayer::play()
{
    // Refused without an output, so the engine reports that playback could
    // not start.
    if (!canPlayInto(m_output))
        return false;
    m_player.play();
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

void MediaPlatformPlayer::pause()
{
    m_player.pause();
}

void MediaPlatformPlayer::stop()
{
    m_player.stop();
}

double MediaPlatformPlayer::position() const
{
    return double(m_player.position()) / 1000;
}

void MediaPlatformPlayer::setPosition(double seconds)
{
    m_player.setPosition(qint64(std::llround(seconds * 1000)));
}

double MediaPlatformPlayer::duration() const
{
    return double(m_player.duration()) / 1000;
}

bool MediaPlatformPlayer::isPlaying() const
{
    return m_player.playbackState() == QMediaPlayer::PlayingState && m_player.mediaStatus() != QMediaPlayer::EndOfMedia;
}
