#include "Libraries/ImageFormats.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>

namespace Zozodadi::ImageFormats {

void loadInBackground()
{
    QThreadPool::globalInstance()->start([] {
        // Asking whether an empty PNG can be read goes through every plugin,
        // which is what loads them.
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader(&nothing, "png").canRead();
    });
}

} // namespace Zozodadi::ImageFormats
