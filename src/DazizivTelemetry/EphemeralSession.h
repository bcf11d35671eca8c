#pragma once

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace DazizivTelemetry {

// Leaves `manager` with nothing to remember between requests: a cookie jar
// that keeps and hands out nothing, and no cache.
void makeEphemeral(QNetworkAccessManager& manager);

// A JSON POST to `url` that sends no cookie, takes none, and follows no
// redirect: what leaves the machine goes only where it was addressed.
QNetworkRequest ephemeralJsonRequest(const QUrl& url);

// Whether the receiver took the request: no transfer error and a 2xx status.
bool accepted(const QNetworkReply& reply);

} // namespace DazizivTelemetry
