#include "Views/Placement/GrowthRoom.h"

#include "Libraries/MemoryPages.h"

#include <QBackingStore>
#include <QImage>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Zozodadi::GrowthRoom {

namespace {

// The drawing memory of `store`, where it is an image in this process (Qt's
// raster backing stores); none otherwise.
const QImage* drawingMemory(QBackingStore* store)
{
    QPaintDevice* device = store->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

} // namespace

void give(QWidget* window)
{
    QBackingStore* store = window ? window->backingStore() : nullptr;
    if (!store)
        return;
    const QSize size = window->size();
    if (size.isEmpty())
        return;
    // Grown alike on both sides; no larger than the screen leaves room for,
    // where the window could never be drawn.
    qreal factor = std::sqrt(reserve);
    if (const QScreen* screen = window->screen()) {
        const QSize room = screen->availableGeometry().size();
        factor = std::min(factor, std::sqrt(qreal(room.width()) * room.height() / (qreal(size.width()) * size.height())));
    }
    if (factor <= 1)
        return;
    // The memory made for the larger size stays when the store is given the
    // window's own size back.
    const QSize grown = (QSizeF(size) * factor).toSize();
    store->resize(grown);
    store->resize(size);
    const QImage* memory = drawingMemory(store);
    if (!memory || memory->width() <= 0)
        return;
    const uchar* start = memory->constBits();
    const qsizetype bytes = qsizetype(memory->bytesPerLine() / memory->width()) * grown.width() * grown.height();
    // The room's pages, once the start is over: taken on the first frame
    // that reaches them, they were mapped inside the resize that asked for
    // them, one trap a page. Only while the store still has this memory:
    // another size or screen may have made it anew.
    QTimer::singleShot(prepareAfter, window, [window, size, start, bytes] {
        QBackingStore* current = window->backingStore();
        const QImage* now = current ? drawingMemory(current) : nullptr;
        if (!now || window->size() != size || now->constBits() != start)
            return;
        QThreadPool::globalInstance()->start(
            [start, bytes] { MemoryPages::mapAtOnce(start, bytes, MemoryPages::Use::writing); });
    });
}

} // namespace Zozodadi::GrowthRoom
