#pragma once

#include "Models/Audio/PlatformPlayer.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <chrono>
#include <memory>

// A media player with an audio output of its own and the device it reads,
// for every player of the application. The platform's audio sink finishes
// the end of a file for a moment after the media reports it, and calls back
// into itself when done: destroyed before that, it is called back freed and
// takes the process down. So a playback is owned through MediaPlayback::Owner,
// which lets go of one whose media reached its end shortly before only once
// endLinger has passed since; one still waiting when the application ends is
// let go of then, after the rest of its linger.
class MediaPlayback : public QObject {
public:
    static constexpr std::chrono::milliseconds endLinger { 3000 };

    struct Release {
        void operator()(MediaPlayback* playback) const;
    };
    using Owner = std::unique_ptr<MediaPlayback, Release>;
    static Owner make() { return Owner(new MediaPlayback); }
    ~MediaPlayback() override;

    // Declared first so the player, which reads it, goes first.
    std::unique_ptr<QIODevice> source;
    QMediaPlayer player;
    QAudioOutput output;

private:
    MediaPlayback();

    // Started at every end of the media.
    QElapsedTimer m_ended;
};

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

private:
    void setStatus(Status status);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error);

    MediaPlayback::Owner m_playback;
    QMediaPlayer& m_player;
    QAudioOutput& m_output;
    Status m_status = Status::Opening;
};
