#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The platform's player of one audio file, as the playback engine uses it.
// Opening is asynchronous: open() starts it, and status() leaves Opening
// with statusChanged once the file is ready to play or refused.
class PlatformPlayer : public QObject {
    Q_OBJECT

public:
    enum class Status {
        Opening,
        Ready,
        Invalid, // the file cannot be read as audio
        Failed, // any other failure (the file could not be reached)
    };

    // Why the player stopped by itself, short of the end of the file.
    enum class Halt {
        NoOutput, // no sound output took the play
        OutputLost, // the sound output went away: the player never plays again, a new one does
    };

    using QObject::QObject;

    virtual void open(const QString& path) = 0;
    virtual Status status() const = 0;

    // 0...1.
    virtual void setVolume(float volume) = 0;
    // False when the player refuses to start. A play may also end later in
    // halted(), while the player still looks for its sound output.
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seconds.
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual double duration() const = 0;
    // False once the end of the file is reached.
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    void statusChanged();
    void halted(PlatformPlayer::Halt why);
};

using PlatformPlayerFactory = std::function<std::unique_ptr<PlatformPlayer>()>;
