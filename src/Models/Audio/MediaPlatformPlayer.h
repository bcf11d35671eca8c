#pragma once

#include "Models/Audio/PlatformPlayer.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <chrono>
#include <memory>

// The platform player over QMediaPlayer with an audio output on the default
// device (the FFmpeg media backend in this application). The file is handed
// over as an open device: this Qt's FFmpeg backend cannot open a file URL
// whose path holds non-ASCII characters, and every account's audio lies in
// "Produções".
class MediaPlatformPlayer : public PlatformPlayer {
    Q_OBJECT

public:
    explicit MediaPlatformPlayer(QObject* parent = nullptr);

    static PlatformPlayerFactory factory();

    // Whether a QMediaPlayer may be asked to play into `output`. With no
    // audio output at all, Qt's FFmpeg backend writes its samples through a
    // device it never made and takes the process down: every player of the
    // application asks this before it plays.
    static bool canPlayInto(const QAudioOutput& output);

    void open(const QString& path) override;
    Status status() const override { return m_status; }
    void setVolume(float volume) override;
    bool play() override;
    void pause() override;
    void stop() override;
    double position() const override;
    void setPosition(double seconds) override;
    double duration() const override;
    bool isPlaying() const override;

    // The backend's audio sink may still be finishing the end of the file
    // for a moment after the media reports its end, and it calls back into
    // itself when done: destroyed before that, it is called back freed and
    // takes the process down. A player whose media reached its end shortly
    // before is therefore let go of only once this time has passed since.
    static constexpr std::chrono::milliseconds endLinger { 3000 };

    ~MediaPlatformPlayer() override;

private:
    // What the backend reads and plays into: apart from this player, so
    // that it can outlive it.
    struct Playback : QObject {
        // Declared first so the player, which reads it, goes first.
        std::unique_ptr<QFile> file;
        QMediaPlayer player;
        QAudioOutput output;
        // Started when the media reached its end.
        QElapsedTimer ended;
    };

    void setStatus(Status status);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error);

    std::unique_ptr<Playback> m_playback;
    QMediaPlayer& m_player;
    QAudioOutput& m_output;
    Status m_status = Status::Opening;
};
