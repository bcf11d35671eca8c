#pragma once

#include <QIODevice>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace Zozodadi {

// The player of one sound, as the playback engine and the voice previews use
// it: the media module's (MediaModule.h) plays; the tests script their own.
// Opening is asynchronous: open() starts it, and status() leaves Opening
// with statusChanged once the sound is ready to play or refused. Times are
// in seconds. Main thread only.
//
// The one class the program and the media module share: it lives in a small
// library of its own that both link (exported from it), so that both see one
// class and one meta-object for its signals.
class Q_DECL_EXPORT SoundPlayer : public QObject {
    Q_OBJECT

public:
    enum class Status {
        Opening,
        Ready,
        Invalid, // the sound cannot be read as audio
        Failed, // any other failure (the source could not be reached)
    };

    // Why the player stopped by itself, short of the end of the sound.
    enum class Halt {
        // No sound server answered a play, or the sound output would not
        // open. The next play asks again.
        NoOutput,
        // The sound server went away under the open output: the player
        // never plays again, a new one does, through whatever server
        // answers then.
        OutputLost,
    };

    using QObject::QObject;

    // Opens what `source` holds (open for reading; none when it could not be
    // opened, which fails), in place of what was open. `name` says where it
    // came from: a file's path, an address.
    virtual void open(std::unique_ptr<QIODevice> source, const QString& name) = 0;
    // Opens the file at `path`.
    void openFile(const QString& path);
    virtual Status status() const = 0;

    // 0...1.
    virtual void setVolume(float volume) = 0;
    // False when the player refuses at once (it lost its output, or the
    // sound is not open). A play asked while the sound opens starts once it
    // is open. A play may also end later in halted(), while the player
    // still looks for its sound output; until then it is under way and
    // isPlaying() holds.
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual double duration() const = 0;
    // Playing and not at the end of the sound.
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    void statusChanged();
    void halted(Zozodadi::SoundPlayer::Halt why);
};

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

} // namespace Zozodadi
