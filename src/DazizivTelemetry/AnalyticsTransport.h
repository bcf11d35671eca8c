#pragma once

#include <QByteArray>

namespace DazizivTelemetry {

// Carries finished analytics request bodies; the facade builds the bodies.
class AnalyticsTransport {
public:
    virtual ~AnalyticsTransport() = default;
    // Hands one request body over and returns at once; nothing comes back.
    virtual void send(const QByteArray& body) = 0;
    // Drops every request that has not finished yet.
    virtual void cancel() = 0;
};

} // namespace DazizivTelemetry
