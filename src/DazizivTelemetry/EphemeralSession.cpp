#include "DazizivTelemetry/EphemeralSession.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace DazizivTelemetry {

namespace {

class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

void makeEphemeral(QNetworkAccessManager& manager)
{
    manager.setCookieJar(new NoCookieJar(&manager));
    manager.setCache(nullptr);
}

} // namespace DazizivTelemetry
