/*
 * Helpers that keep analytics requests from carrying state: a manager with no cookie store or
 * cache, requests that neither use cookies nor follow redirects, and a test of the reply.
 */
#include "DazizivTelemetry/EphemeralSession.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace DazizivTelemetry {

namespace {

class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    // Returning false tells the manager that no cookie was stored.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

void makeEphemeral(QNetworkAccessManager& manager)
{
    manager.setCookieJar(new NoCookieJar(&manager));
    manager.setCache(nullptr);
}

QNetworkRequest ephemeralJsonRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect comes back as its own 3xx reply, which accepted() then counts as not taken.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

bool accepted(const QNetworkReply& reply)
{
    // A reply without a status, as after a transfer error, gives 0 here.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply.error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

} // namespace DazizivTelemetry
