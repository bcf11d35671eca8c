#pragma once

#include <QString>

namespace DazizivUpdater {

// Why a user-initiated check or download came to nothing.
class UpdateError {
public:
    enum class Kind {
        FeedUnavailable, // the feed or its signature could not be fetched
        FeedNotTrusted, // the feed's signature does not match, or it does not parse
        DownloadFailed, // the transfer failed, was cut short or was not as announced
        DownloadNotTrusted, // the downloaded file's signature does not match
        SaveFailed, // the verified file could not be kept in the download folder
    };

    explicit UpdateError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    // The text shown to the user.
    QString description() const;

private:
    Kind m_kind;
};

} // namespace DazizivUpdater
