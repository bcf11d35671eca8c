#pragma once

#include <QMetaObject>
#include <functional>

class QObject;

namespace Zozodadi::NetworkReturns {

// Calls `back`, on `context`'s thread while `context` lives, each time the
// system says the network is reachable again after it was not. The system's
// network information is loaded with the first call; where this Qt has none
// to offer, nothing is ever called (the returned connection is invalid).
QMetaObject::Connection watch(QObject* context, std::function<void()> back);

} // namespace Zozodadi::NetworkReturns
