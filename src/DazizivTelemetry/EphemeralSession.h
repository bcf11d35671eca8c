#pragma once

class QNetworkAccessManager;

namespace DazizivTelemetry {

// Leaves `manager` with nothing to remember between requests: a cookie jar
// that keeps and hands out nothing, and no cache.
void makeEphemeral(QNetworkAccessManager& manager);

} // namespace DazizivTelemetry
