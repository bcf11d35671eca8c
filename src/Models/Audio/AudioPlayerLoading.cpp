#include "Models/Audio/AudioPlayer.h"

#include "Desktop/SafeFileName.h"
#include "Models/Audio/MediaModule.h"
#include "Models/Audio/PlaybackError.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

// Loading a production into the engine: the file fetched when missing,
// opened by a new player and read to its end for its levels.

namespace Zozodadi {

QCoro::Task<SoundPlayer::Status> AudioPlayer::opened(SoundPlayer* player, std::chrono::milliseconds timeout)
{
    if (!player)
        co_return SoundPlayer::Status::Failed;
    const QDeadlineTimer deadline(timeout);
    while (player->status() == SoundPlayer::Status::Opening) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        if (remaining.count() <= 0)
            break;
        co_await qCoro(player, &SoundPlayer::statusChanged, remaining);
    }
    co_return player->status();
}

QCoro::Task<void> AudioPlayer::load(
    ProductionDetail detail, std::optional<ServiceClient> client, std::optional<QString> localPath)
{
    if (detail.format == u"radedavu") {
        clear();
        co_return;
    }
    if (m_production && m_production->id == detail.id && (m_ready || m_loading))
        co_return;

    clear();
    const quint64 token = m_loadID;
    const QString id = detail.id;
    setProduction(std::move(detail));
    setLoading(true);

    QPointer<AudioPlayer> self(this);
    // Whether this load is still the engine's current one (and the engine
    // still exists): checked after every wait.
    const auto current = [&] { return !self.isNull() && m_loadID == token; };
    std::exception_ptr failure;
    try {
        const QString path = localPath ? *localPath : safeFilePath(m_directory, id, QStringLiteral(".m4a"));
        if (path.isEmpty())
            throw PlaybackError(PlaybackError::Kind::UnsafeName);

        // A file that does not read as audio is deleted; with a client it is
        // downloaded once more before the load fails.
        bool downloaded = false;
        while (true) {
            if (!QFileInfo::exists(path)) {
                if (!client)
                    throw PlaybackError(PlaybackError::Kind::Unavailable);
                QCoro::Task<void> downloading = client->cancellable(*m_download).downloadAudio(id, path);
                co_await std::move(downloading);
                downloaded = true;
                if (!current())
                    co_return;
            }
            const std::optional<bool> plays = co_await openFile(path, token);
            if (!plays)
                co_return;
            if (*plays)
                break;
            QFile::remove(path);
            if (!client || downloaded)
                throw PlaybackError(PlaybackError::Kind::Unreadable);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    if (failure)
        setError(PlaybackError::describe(failure));
    setLoading(false);
}

QCoro::Task<std::optional<bool>> AudioPlayer::openFile(QString path, quint64 token)
{
    QPointer<AudioPlayer> self(this);
    const auto current = [&] { return !self.isNull() && m_loadID == token; };
    std::unique_ptr<SoundPlayer> player = newPlayer();
    if (player)
        player->openFile(path);
    const SoundPlayer::Status status = co_await opened(player.get(), m_openTimeout);
    if (!current())
        co_return std::nullopt;
    if (status == SoundPlayer::Status::Invalid)
        co_return false;
    // A player that never finished opening says nothing about the file.
    if (status == SoundPlayer::Status::Opening)
        throw PlaybackError(PlaybackError::Kind::OutputTimedOut);
    if (status != SoundPlayer::Status::Ready)
        throw PlaybackError(PlaybackError::Kind::Unavailable);

    // The player decodes as it plays and does not know that the file
    // decodes to its end, nor the levels ahead of it: the whole file is
    // decoded once here, before the engine says it is ready, so that a
    // damaged file is refused (and fetched again) at load rather than
    // heard ending at the damage, and the meter has every window's level
    // before the first frame plays.
    const std::shared_ptr<std::atomic_bool> cancelled = m_analysisCancelled;
    m_analysing = true;
    QFuture<MediaEntry::EnvelopeRead> reading
        = QtConcurrent::run([path, cancelled] { return MediaModule::readEnvelope(path, *cancelled); });
    MediaEntry::EnvelopeRead read = co_await reading;
    if (!current())
        co_return std::nullopt;
    m_analysing = false;
    using Failure = MediaEntry::EnvelopeRead::Failure;
    if (read.failure == Failure::Unreadable)
        co_return false;
    // Cancelled is never current: a cancel comes with a new load token.
    if (read.failure)
        throw PlaybackError(PlaybackError::Kind::Unavailable);

    m_envelope = std::move(read.envelope);
    m_player = std::move(player);
    m_path = path;
    setAudioDuration(m_player->duration());
    setReady(true);
    co_return true;
}

void AudioPlayer::cancelAnalysis()
{
    m_analysisCancelled->store(true);
    m_analysisCancelled = std::make_shared<std::atomic_bool>(false);
    m_analysing = false;
    m_envelope = {};
}

} // namespace Zozodadi
