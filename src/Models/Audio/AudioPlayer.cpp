#include "Models/Audio/AudioPlayer.h"

#include "Desktop/SafeFileName.h"
#include "Models/Audio/PlaybackError.h"
#include "Services/LocalArchive.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

constexpr double turnSlack = 0.05;
// A play from this close to the end starts over.
constexpr double endSlack = 0.05;
constexpr int publishEveryTicks = 3;

// Stores `value` when it differs from `field`; true when it did, for the
// caller to notify.
template <class T> bool changed(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

AudioPlayer::AudioPlayer(QString directory, SoundPlayerFactory makePlayer, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_makePlayer(std::move(makePlayer))
    , m_meter(new AudioMeter(this))
{
    m_polling.setInterval(pollMs);
    m_polling.setTimerType(Qt::PreciseTimer);
    connect(&m_polling, &QTimer::timeout, this, &AudioPlayer::poll);
}

AudioPlayer::~AudioPlayer()
{
    // A worker still reading the envelope stops within a window; it holds
    // its own share of the flag and of nothing else of the engine's.
    m_analysisCancelled->store(true);
}

QString AudioPlayer::localPath(const QString& productionID)
{
    return safeFilePath(
        LocalArchive::standard().productionsDirectory(), productionID, QStringLiteral(".m4a"));
}

double AudioPlayer::duration() const
{
    if (m_audioDuration > 0)
        return m_audioDuration;
    if (m_production)
        return m_production->duration;
    return 0;
}

void AudioPlayer::setVolume(double volume)
{
    if (m_volume != volume) {
        m_volume = volume;
        Q_EMIT volumeChanged(volume);
    }
    // Passed on at every set, an unchanged value included.
    if (m_player)
        m_player->setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

double AudioPlayer::transportTime() const
{
    return m_player ? m_player->position() : m_time;
}

std::optional<AudioPlayer::CurrentTurn> AudioPlayer::currentTurn() const
{
    if (m_currentTurnIndex < 0)
        return std::nullopt;
    return CurrentTurn { m_currentTurnIndex, m_turns[m_currentTurnIndex] };
}

std::optional<AudioPlayer::CurrentTurn> AudioPlayer::turnAt(const QList<ProductionTurn>& turns, double time)
{
    for (qsizetype i = turns.size() - 1; i >= 0; --i) {
        if (turns[i].start <= time + turnSlack) {
            if (time <= turns[i].end + turnSlack)
                return CurrentTurn { i, turns[i] };
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::unique_ptr<SoundPlayer> AudioPlayer::newPlayer()
{
    std::unique_ptr<SoundPlayer> player = m_makePlayer();
    if (!player)
        return nullptr;
    SoundPlayer* made = player.get();
    connect(made, &SoundPlayer::halted, this, [this, made](SoundPlayer::Halt why) { onHalted(made, why); });
    player->setVolume(float(std::clamp(m_volume, 0.0, 1.0)));
    return player;
}

void AudioPlayer::onHalted(SoundPlayer* player, SoundPlayer::Halt why)
{
    if (player != m_player.get())
        return;
    const bool wasPlaying = m_isPlaying;
    m_polling.stop();
    m_meter->reset();
    PlaybackError::Kind kind = PlaybackError::Kind::NotStarted;
    if (why == SoundPlayer::Halt::OutputLost) {
        // That player never plays again: the next play opens the file anew,
        // from here. Let go of after its own notice.
        kind = PlaybackError::Kind::OutputLost;
        setTime(player->position());
        m_passOver = true;
        m_player.release()->deleteLater();
    }
    setIsPlaying(false);
    // An output lost while paused stopped nothing the user hears.
    if (!wasPlaying && why == SoundPlayer::Halt::OutputLost)
        return;
    // Said anew at every halt, the same text as the last one included: the
    // player bar shows it and the screen reader reads it again.
    setError({});
    setError(PlaybackError(kind).description());
}

void AudioPlayer::clear()
{
    ++m_loadID;
    ++m_passID;
    m_passOver = false;
    // The old one cancels as it goes.
    m_download = std::make_unique<ServiceCancellation>();
    cancelAnalysis();
    m_path.clear();
    m_polling.stop();
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    setProduction(std::nullopt);
    setTime(0);
    setAudioDuration(0);
    setIsPlaying(false);
    setReady(false);
    setLoading(false);
    setError({});
    m_meter->reset();
}

void AudioPlayer::play()
{
    if (!m_ready)
        return;
    if (m_passOver) {
        // A sound player whose pass reached the end of the file cannot be
        // trusted with another: a late notice of that end may stop the new
        // pass as it starts, or leave it silent at 0. One whose output went
        // away is gone. The file is played in a sound player of its own
        // instead, from where the last pass stopped.
        if (m_isPlaying)
            return;
        if (m_time >= duration() - endSlack)
            setTime(0);
        m_passOver = false;
        m_player.reset();
        m_meter->reset();
        setIsPlaying(true);
        playNewPass();
        return;
    }
    if (!m_player)
        return;
    if (m_time >= duration() - endSlack)
        seek(0);
    if (!m_player->play()) {
        setError(PlaybackError(PlaybackError::Kind::NotStarted).description());
        return;
    }
    setIsPlaying(true);
    startPolling();
}

QCoro::Task<void> AudioPlayer::playNewPass()
{
    const quint64 pass = ++m_passID;
    QPointer<AudioPlayer> self(this);
    std::unique_ptr<SoundPlayer> player = newPlayer();
    if (player)
        player->openFile(m_path);
    const SoundPlayer::Status status = co_await opened(player.get(), m_openTimeout);
    // A pause, a stop or another load while the file opened cancels the pass.
    if (self.isNull() || m_passID != pass)
        co_return;
    if (status != SoundPlayer::Status::Ready) {
        // Kept as a finished pass, so the next play tries once more.
        m_passOver = true;
        setIsPlaying(false);
        setError(PlaybackError::describe(std::make_exception_ptr(
            PlaybackError(status == SoundPlayer::Status::Opening ? PlaybackError::Kind::OutputTimedOut
                                                                 : PlaybackError::Kind::Unreadable))));
        co_return;
    }
    m_player = std::move(player);
    m_player->setVolume(float(std::clamp(m_volume, 0.0, 1.0)));
    if (m_time > 0)
        m_player->setPosition(m_time);
    if (!m_player->play()) {
        setIsPlaying(false);
        setError(PlaybackError(PlaybackError::Kind::NotStarted).description());
        co_return;
    }
    // The sound is back: what was said of its loss goes with it. Any other
    // text stays, as a later play leaves a refused play's text.
    if (m_error == PlaybackError(PlaybackError::Kind::OutputLost).description())
        setError({});
    startPolling();
}

void AudioPlayer::pause()
{
    if (m_analysing) {
        // The load is called off with its reading; the production stays.
        cancelAnalysis();
        ++m_loadID;
        setLoading(false);
        return;
    }
    if (m_player) {
        m_player->pause();
        setTime(m_player->position());
    } else if (m_isPlaying) {
        // A new pass still opening is cancelled; the next play opens another.
        ++m_passID;
        m_passOver = true;
    }
    setIsPlaying(false);
    m_polling.stop();
    m_meter->reset();
}

void AudioPlayer::toggle()
{
    if (m_isPlaying)
        pause();
    else
        play();
}

void AudioPlayer::rewind()
{
    pause();
    seek(0);
}

void AudioPlayer::stop()
{
    clear();
}

void AudioPlayer::relocate(QString directory)
{
    clear();
    m_directory = std::move(directory);
}

void AudioPlayer::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    const double end = duration();
    const double target = std::min(std::max(seconds, 0.0), end);
    if (m_player)
        m_player->setPosition(target);
    setTime(target);
    m_meter->reset();
    if (target >= end) {
        pause();
        setTime(end);
    }
}

void AudioPlayer::skip(double seconds)
{
    seek(transportTime() + seconds);
}

void AudioPlayer::unload(const QString& productionID)
{
    if (m_production && m_production->id == productionID)
        clear();
}

void AudioPlayer::startPolling()
{
    m_ticks = 0;
    m_clock.start();
    m_metered = std::nan("");
    m_polling.start();
}

void AudioPlayer::poll()
{
    if (!m_player) {
        m_polling.stop();
        return;
    }
    if (!m_player->isPlaying()) {
        // The end of the file. Told last, so that whoever hears of it finds
        // the engine settled (and may play again).
        m_passOver = true;
        m_polling.stop();
        m_meter->reset();
        setTime(duration());
        setIsPlaying(false);
        return;
    }
    const double elapsed = double(m_clock.nsecsElapsed()) / 1e9;
    m_clock.start();
    const double position = m_player->position();
    const double from = std::exchange(m_metered, position);
    m_meter->follow(
        [this](double time) { return m_envelope.decibels(time); }, m_envelope.interval, from, position, elapsed);
    if (++m_ticks % publishEveryTicks == 0)
        setTime(position);
    Q_EMIT polled();
}

void AudioPlayer::setProduction(std::optional<ProductionDetail> production)
{
    if (!changed(m_production, std::move(production)))
        return;
    m_turns = m_production ? m_production->turns() : QList<ProductionTurn>();
    Q_EMIT productionChanged();
    updateDerived();
}

void AudioPlayer::setTime(double time)
{
    if (!changed(m_time, time))
        return;
    Q_EMIT timeChanged(time);
    updateDerived();
}

void AudioPlayer::setIsPlaying(bool isPlaying)
{
    if (changed(m_isPlaying, isPlaying))
        Q_EMIT isPlayingChanged(isPlaying);
}

void AudioPlayer::setLoading(bool loading)
{
    if (changed(m_loading, loading))
        Q_EMIT loadingChanged(loading);
}

void AudioPlayer::setReady(bool ready)
{
    if (changed(m_ready, ready))
        Q_EMIT readyChanged(ready);
}

void AudioPlayer::setAudioDuration(double duration)
{
    if (!changed(m_audioDuration, duration))
        return;
    Q_EMIT audioDurationChanged(duration);
    updateDerived();
}

void AudioPlayer::setError(const QString& error)
{
    if (changed(m_error, error))
        Q_EMIT errorChanged(error);
}

void AudioPlayer::updateDerived()
{
    const double total = duration();
    if (changed(m_duration, total))
        Q_EMIT durationChanged(total);
    const std::optional<CurrentTurn> turn = turnAt(m_turns, m_time);
    if (changed(m_currentTurnIndex, turn ? turn->index : qsizetype(-1)))
        Q_EMIT currentTurnChanged();
}

} // namespace Zozodadi
