#pragma once

#include "Models/Audio/PlatformPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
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

private:
    void setStatus(Status status);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error);

    // Declared first so the player, which reads it, goes first.
    std::unique_ptr<QFile> m_file;
    QMediaPlayer m_player;
    QAudioOutput m_output;
    Status m_status = Status::Opening;
};
