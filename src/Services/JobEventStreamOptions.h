#pragma once

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace Zozodadi {

// How a job event stream (Services/JobEventStream.h) connects; the defaults
// are the service's, tests shorten them.
struct JobEventStreamOptions {
    // The HTTP session of the stream's connections. None: one of the stream's
    // own, so that long-lived feeds never take the connections ordinary
    // requests need.
    std::shared_ptr<QNetworkAccessManager> session;
    // How long a connection may go without receiving anything before it
    // counts as a failed attempt.
    std::chrono::milliseconds inactivityLimit { std::chrono::seconds(60) };
    // The pause before the next attempt after a first failed attempt in a
    // row; after the second, twice as long.
    std::chrono::milliseconds retryPause { std::chrono::seconds(1) };
};

} // namespace Zozodadi
