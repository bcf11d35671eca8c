#include "Models/NetworkReturns.h"

#include <QNetworkInformation>

namespace Zozodadi::NetworkReturns {

QMetaObject::Connection watch(QObject* context, std::function<void()> back)
{
    // Loaded once for the process, and only by the first that asks: the
    // backend reaches the system's network service when it loads.
    static QNetworkInformation* const information
        = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
        ? QNetworkInformation::instance()
        : nullptr;
    if (!information)
        return {};
    return QObject::connect(information, &QNetworkInformation::reachabilityChanged, context,
        [back = std::move(back)](QNetworkInformation::Reachability reachability) {
            if (reachability != QNetworkInformation::Reachability::Disconnected
                && reachability != QNetworkInformation::Reachability::Unknown)
                back();
        });
}

} // namespace Zozodadi::NetworkReturns
