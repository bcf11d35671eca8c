/*
 * Opens Qt's shared session-bus connection on a global thread-pool worker and throws the result
 * away.
 */
#include "Desktop/SessionBus.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace Zozodadi::SessionBus {

void connectInBackground()
{
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace Zozodadi::SessionBus
