#include "Views/Placement/GrowthRoom.h"

#include <QBackingStore>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Zozodadi::GrowthRoom {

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
    store->resize((QSizeF(size) * factor).toSize());
    store->resize(size);
}

} // namespace Zozodadi::GrowthRoom
