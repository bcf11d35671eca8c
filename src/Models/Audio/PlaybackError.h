#pragma once

#include <QString>
#include <exception>

namespace Zozodadi {

// The audio engine's own failures, with the texts the user reads.
class PlaybackError : public std::exception {
public:
    enum class Kind {
        Unavailable,
        Unreadable,
        OutputTimedOut,
        UnsafeName,
        // Of a play: it did not start, or the sound output went away under it.
        NotStarted,
        OutputLost,
    };

    explicit PlaybackError(Kind kind)
        : m_kind(kind)
    {
    }

    QString description() const;
    const char* what() const noexcept override { return "playback error"; }

    // The text of a failed load or play: the failure's own Portuguese
    // description, whichever layer it came from.
    static QString describe(const std::exception_ptr& failure);

private:
    Kind m_kind;
};

} // namespace Zozodadi
