#pragma once

#include "Models/Audio/MediaPlayback.h"
#include "Models/Audio/PlatformPlayer.h"

// The platform player over a playback of the media module (MediaModule.h),
// for every player of the application. Where the module cannot be loaded,
// every open fails.
class MediaPlatformPlayer : public PlatformPlayer {
    Q_OBJECT

public:
    explicit MediaPlatformPlayer(QObject* parent = nullptr);

    static PlatformPlayerFactory factory();

    void open(const QString& path) override;
    // Opens the sound `source` holds (open for reading), named by `name`:
    // a sound in memory.
    void openSound(std::unique_ptr<QIODevice> source, const QUrl& name);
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

    // None when the module could not be loaded.
    Zozodadi::MediaPlayback::Owner m_playback;
    Status m_status = Status::Opening;
};
