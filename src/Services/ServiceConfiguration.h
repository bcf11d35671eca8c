#pragma once

#include <QString>
#include <QUrl>

namespace Zozodadi {

// Where the service is and the bearer token it expects.
struct ServiceConfiguration {
    QUrl baseURL;  // may carry a path of its own, such as /api
    QString token;

    bool operator==(const ServiceConfiguration&) const = default;
};

} // namespace Zozodadi
