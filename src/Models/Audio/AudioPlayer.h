#pragma once

#include "Models/Audio/AudioEnvelope.h"
#include "Models/Audio/AudioMeter.h"
#include "Models/Audio/MediaModule.h"
#include "Models/Audio/SoundPlayer.h"
#include "Models/Contracts/Production.h"
#include "Services/ServiceClient.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace Zozodadi {

// The application's single playback engine. It takes one production's
// detail, finds its audio in its folder ("<production id>.m4a") or downloads
// it there, opens it with a sound player, reads the loudness envelope of the
// whole file on a worker and then reports itself ready; it plays, pauses,
// seeks and skips, publishes the position about ten times a second, tells
// which spoken line is current and feeds the VU meter from the envelope.
//
// Every load carries a fresh token: a result that arrives after a newer
// load, a stop or an unload is dropped, and a download still under way for
// it is called off (its file goes). Failures never leave the engine; they
// end in `error`. Main thread only.
class AudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<Zozodadi::ProductionDetail> production READ production NOTIFY productionChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(double audioDuration READ audioDuration NOTIFY audioDurationChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(AudioMeter* meter READ meter CONSTANT)
    Q_PROPERTY(qsizetype currentTurnIndex READ currentTurnIndex NOTIFY currentTurnChanged)

public:
    // The line being spoken: its place among the production's turns.
    struct CurrentTurn {
        qsizetype index = 0;
        Zozodadi::ProductionTurn turn;

        bool operator==(const CurrentTurn&) const = default;
    };

    // How long an open may take before it counts as failed: a sound player
    // that never finishes opening holds no "loading" for ever.
    static constexpr std::chrono::milliseconds defaultOpenTimeout { 5000 };
    // While playing, the position is asked of the sound player this
    // often: a poll wakes the program, and the meter misses nothing between
    // polls (AudioMeter::follow()). The deck draws a frame on each.
    static constexpr int pollMs = 35;

    // `directory` holds the audio files; `makePlayer` makes the sound player
    // of each opened file (none: the file cannot be played).
    explicit AudioPlayer(QString directory, SoundPlayerFactory makePlayer = MediaModule::playerFactory(),
        QObject* parent = nullptr);
    ~AudioPlayer() override;

    // The audio of a production in the standard archive ("Produções/<id>.m4a"
    // in the user's data folder), whatever folder an engine uses; empty when
    // the id is not a safe file name.
    static QString localPath(const QString& productionID);

    const QString& directory() const { return m_directory; }

    const std::optional<Zozodadi::ProductionDetail>& production() const { return m_production; }
    // The published position in seconds.
    double time() const { return m_time; }
    bool isPlaying() const { return m_isPlaying; }
    bool loading() const { return m_loading; }
    bool ready() const { return m_ready; }
    // The opened file's duration, 0 while none is open.
    double audioDuration() const { return m_audioDuration; }
    // audioDuration when a file is open, else the production's declared one.
    double duration() const;
    // The text of the last failure of a load or of play(); empty when none.
    const QString& error() const { return m_error; }
    // Stored as given; the sound player gets it clamped to 0...1.
    double volume() const { return m_volume; }
    void setVolume(double volume);
    AudioMeter* meter() const { return m_meter; }

    // The sound player's live position when a file is open, else time.
    double transportTime() const;
    std::optional<CurrentTurn> currentTurn() const;
    qsizetype currentTurnIndex() const { return m_currentTurnIndex; }
    // The last turn started by `time` (0.05 s early counts), while `time` is
    // not more than 0.05 s past its end.
    static std::optional<CurrentTurn> turnAt(const QList<Zozodadi::ProductionTurn>& turns, double time);

    // Finds or downloads the production's audio and opens it.
    // A slide deck empties the engine; the production already loaded or
    // loading is left alone. `localPath`, when given, is the file to use.
    // A file that cannot be read as audio to its end is deleted and, with a
    // client, downloaded once more. Never throws.
    QCoro::Task<void> load(ProductionDetail detail, std::optional<ServiceClient> client = std::nullopt,
        std::optional<QString> localPath = std::nullopt);

    // From a time at the end (0.05 s counts), from the start. After the
    // sound player reached the end of the file, the file is opened anew
    // for the next pass: isPlaying holds from the call, time follows once
    // the new pass runs.
    void play();
    // While the envelope is read, calls the load off instead: the engine
    // keeps the production, neither loading nor ready.
    void pause();
    void toggle();
    // Pauses and goes back to 0.
    void rewind();
    // Empties the engine.
    void stop();
    // Empties the engine, which finds and downloads the audio in
    // `directory` from then on.
    void relocate(QString directory);
    void seek(double seconds);
    void skip(double seconds);
    // Empties the engine when it holds that production.
    void unload(const QString& productionID);

    void setOpenTimeout(std::chrono::milliseconds timeout) { m_openTimeout = timeout; }

Q_SIGNALS:
    void productionChanged();
    void timeChanged(double time);
    void isPlayingChanged(bool isPlaying);
    void loadingChanged(bool loading);
    void readyChanged(bool ready);
    void audioDurationChanged(double duration);
    void durationChanged(double duration);
    void errorChanged(const QString& error);
    void volumeChanged(double volume);
    void currentTurnChanged();
    // A poll while playing, once the time and the meter have taken it: the
    // beat a view that follows the playing audio draws its frames on.
    void polled();

private:
    // One try at playing the file at `path` for the load `token` names: true
    // once it plays and its envelope is read, false when it does not read as
    // audio to its end, none when a later load, a stop or a pause took over
    // meanwhile. Every other failure is thrown.
    QCoro::Task<std::optional<bool>> openFile(QString path, quint64 token);
    // A sound player from the factory, at the engine's volume, whose halts
    // the engine follows while it is the engine's; none when the factory
    // has none.
    std::unique_ptr<SoundPlayer> newPlayer();
    // Waits until `player` leaves Opening, at most `timeout`; its status
    // then. Without a player, the open failed.
    static QCoro::Task<SoundPlayer::Status> opened(SoundPlayer* player, std::chrono::milliseconds timeout);
    // The sound player stopped by itself (no sound output, or the output
    // lost): the engine pauses where it was and says why.
    void onHalted(SoundPlayer* player, SoundPlayer::Halt why);
    void clear();
    // Stops the envelope's reading, if any, and lets go of the envelope.
    void cancelAnalysis();
    // Plays the file again in a sound player of its own, from `time`.
    QCoro::Task<void> playNewPass();
    void startPolling();
    void poll();

    void setProduction(std::optional<Zozodadi::ProductionDetail> production);
    void setTime(double time);
    void setIsPlaying(bool isPlaying);
    void setLoading(bool loading);
    void setReady(bool ready);
    void setAudioDuration(double duration);
    void setError(const QString& error);
    // Notifies duration and the current turn when their sources moved them.
    void updateDerived();

    QString m_directory;
    const SoundPlayerFactory m_makePlayer;
    AudioMeter* const m_meter;

    std::optional<Zozodadi::ProductionDetail> m_production;
    QList<Zozodadi::ProductionTurn> m_turns;
    double m_time = 0;
    bool m_isPlaying = false;
    bool m_loading = false;
    bool m_ready = false;
    double m_audioDuration = 0;
    double m_duration = 0;
    QString m_error;
    double m_volume = 0.8;
    qsizetype m_currentTurnIndex = -1;

    std::unique_ptr<SoundPlayer> m_player;
    // The opened file.
    QString m_path;
    // The sound player's pass is over: it reached the end of the file, or
    // its sound output went away (then the player is let go of at once).
    bool m_passOver = false;
    // Changes with every new pass and every clear: an open of a pass that
    // was cancelled meanwhile is dropped.
    quint64 m_passID = 0;
    // The envelope of the opened file.
    AudioEnvelope m_envelope;
    // Set to call off the envelope's reading; each load reads under a fresh
    // one, shared with its worker.
    std::shared_ptr<std::atomic_bool> m_analysisCancelled = std::make_shared<std::atomic_bool>(false);
    bool m_analysing = false;
    // Calls off the download of the current load.
    std::unique_ptr<Zozodadi::ServiceCancellation> m_download = std::make_unique<Zozodadi::ServiceCancellation>();
    quint64 m_loadID = 0;
    std::chrono::milliseconds m_openTimeout = defaultOpenTimeout;

    QTimer m_polling;
    QElapsedTimer m_clock;
    quint64 m_ticks = 0;
    // The position the meter was last fed at; not a number before the
    // first poll of a play.
    double m_metered = 0;
};

} // namespace Zozodadi
