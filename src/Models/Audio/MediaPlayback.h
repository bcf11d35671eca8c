#pragma once

#include <QIODevice>
#include <QUrl>
#include <functional>
#include <memory>

namespace Zozodadi {

// One sound's playback on the default audio output, made by the media
// module: the library that holds the program's playback, loaded with the
// first playback (MediaModule.h). The program reaches a playback through
// these virtual calls only, so it links nothing of the module, and nothing
// of the sound library is loaded by a start that plays nothing.
class MediaPlayback {
public:
    enum class Status {
        opening,
        ready,
        invalid, // the sound cannot be read as audio
        failed, // any other failure (the source could not be reached)
    };

    MediaPlayback() = default;
    MediaPlayback(const MediaPlayback&) = delete;
    MediaPlayback& operator=(const MediaPlayback&) = delete;

    // Called after every change of status().
    virtual void setStatusListener(std::function<void()> changed) = 0;
    // Opens what `source` holds (open for reading; none when it could not
    // be opened, which fails at once), named by `name`, in place of what was
    // open. The playback keeps the source until the next open or its end.
    virtual void open(std::unique_ptr<QIODevice> source, const QUrl& name) = 0;
    virtual Status status() const = 0;

    // Why a playback stopped by itself, short of the end of the sound.
    enum class Halt {
        // No sound server answered a play, or the sound output would not
        // open.
        noOutput,
        // The sound server went away under the open output. The playback
        // never plays again: a play needs a new one, which plays through
        // whatever server answers then.
        outputLost,
    };
    // Called, on the playback's thread, when it stops by itself (Halt).
    virtual void setHaltListener(std::function<void(Halt)> halted) = 0;

    // 0...1.
    virtual void setVolume(float volume) = 0;
    // The sound output is made for the first play, once a sound server
    // answers (asked off the GUI thread): until then, and while the sound is
    // still being opened, the play is under way and isPlaying() holds.
    // Without a server the playback halts (noOutput). False when the player
    // refused at once: it lost its output, or did not start.
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Milliseconds.
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual qint64 duration() const = 0;
    // Playing and not at the end of the sound.
    virtual bool isPlaying() const = 0;

    // Ends the playback, its connection to the sound server closed without
    // waiting on the server. Never deleted otherwise.
    virtual void release() = 0;

    struct Release {
        void operator()(MediaPlayback* playback) const { playback->release(); }
    };
    using Owner = std::unique_ptr<MediaPlayback, Release>;

protected:
    virtual ~MediaPlayback() = default;
};

// The module's entry point, found by this name: a new playback, owned by
// the caller until it calls release().
using MakeMediaPlayback = MediaPlayback* (*)();
inline constexpr char makeMediaPlaybackName[] = "zozodadi_make_media_playback";

} // namespace Zozodadi
