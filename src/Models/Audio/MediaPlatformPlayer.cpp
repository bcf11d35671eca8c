/*
 * Adapts a playback from the media module to the PlatformPlayer interface. The constructor asks
 * MediaModule::make() for a playback and forwards its status and halt notices, mapped to the
 * platform enums, as statusChanged and halted. The other calls pass straight through, converting
 * the caller's seconds to the module's milliseconds and back. When make() gave no playback, each
 * open fails at once, play is refused and every time reads 0.
 */
#include "Models/Audio/MediaPlatformPlayer.h"

#include "Models/Audio/MediaModule.h"

#include <QFile>
#include <cmath>

using Zozodadi::MediaPlayback;

namespace {

PlatformPlayer::Status statusOf(MediaPlayback::Status status)
{
    // Opening and any value outside the listed cases fall through to Opening.
    switch (status) {
    case MediaPlayback::Status::opening:
        break;
    case MediaPlayback::Status::ready:
        return PlatformPlayer::Status::Ready;
    case MediaPlayback::Status::invalid:
        return PlatformPlayer::Status::Invalid;
    case MediaPlayback::Status::failed:
        return PlatformPlayer::Status::Failed;
    }
    return PlatformPlayer::Status::Opening;
}

PlatformPlayer::Halt haltOf(MediaPlayback::Halt why)
{
    // noOutput and any value outside the listed cases fall through to NoOutput.
    switch (why) {
    case MediaPlayback::Halt::noOutput:
        break;
    case MediaPlayback::Halt::outputLost:
        return PlatformPlayer::Halt::OutputLost;
    }
    return PlatformPlayer::Halt::NoOutput;
}

} // namespace

MediaPlatformPlayer::MediaPlatformPlayer(QObject* parent)
    : PlatformPlayer(parent)
    , m_playback(Zozodadi::MediaModule::make())
{
    if (!m_playback)
        return;
    // The listener reads the status back from the playback, and setStatus drops repeats, so
    // statusChanged is emitted only on a real change.
    m_playback->setStatusListener([this] { setStatus(statusOf(m_playback->status())); });
    m_playback->setHaltListener([this](MediaPlayback::Halt why) { Q_EMIT halted(haltOf(why)); });
}

PlatformPlayerFactory MediaPlatformPlayer::factory()
{
    return [] { return std::make_unique<MediaPlatformPlayer>(); };
}

void MediaPlatformPlayer::open(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    // A file that will not open is handed on as no source, which the playback fails at once.
    if (!file->open(QIODevice::ReadOnly))
        file.reset();
    openSound(std::move(file), QUrl::fromLocalFile(path));
}

void MediaPlatformPlayer::openSound(std::unique_ptr<QIODevice> source, const QUrl& name)
{
    if (!m_playback) {
        // Passing through Opening first means each open is announced as starting and then failing,
        // even when the status was already Failed.
        setStatus(Status::Opening);
        setStatus(Status::Failed);
        return;
    }
    m_playback->open(std::move(source), name);
}

void MediaPlatformPlayer::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void MediaPlatformPlayer::setVolume(float volume)
{
    if (m_playback)
        m_playback->setVolume(volume);
}

bool MediaPlatformPlayer::play()
{
    // Refused without the module, so the engine reports that playback could
    // not start.
    return m_playback && m_playback->play();
}

void MediaPlatformPlayer::pause()
{
    if (m_playback)
        m_playback->pause();
}

void MediaPlatformPlayer::stop()
{
    if (m_playback)
        m_playback->stop();
}

double MediaPlatformPlayer::position() const
{
    // Milliseconds to seconds, for example 1500 to 1.5.
    return m_playback ? double(m_playback->position()) / 1000 : 0;
}

void MediaPlatformPlayer::setPosition(double seconds)
{
    // Rounds to the nearest millisecond, for example 0.0016 s (1.6 ms) becomes 2.
    if (m_playback)
        m_playback->setPosition(qint64(std::llround(seconds * 1000)));
}

double MediaPlatformPlayer::duration() const
{
    return m_playback ? double(m_playback->duration()) / 1000 : 0;
}

bool MediaPlatformPlayer::isPlaying() const
{
    return m_playback && m_playback->isPlaying();
}
