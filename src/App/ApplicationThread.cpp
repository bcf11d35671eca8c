/*
 * Moves each given object to the application's thread, and does nothing before a QCoreApplication
 * exists.
 */
#include "App/ApplicationThread.h"

#include <QCoreApplication>
#include <QThread>

namespace Zozodadi {

void toApplicationThread(std::initializer_list<QObject*> objects)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    for (QObject* object : objects) {
        // Objects already living there are left as they are.
        if (object->thread() != application->thread())
            object->moveToThread(application->thread());
    }
}

} // namespace Zozodadi
