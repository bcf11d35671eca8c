/*
 * Keeps pictures of a reel turned about its centre, one slot per angle step within its third of a
 * turn, each made the first time it is asked for. index() turns an angle into a picture index, and
 * picture() returns the picture for that index. Indices past the first half of the third reuse a
 * made slot and are marked mirrored. A change of device size drops every slot, and sizes past the
 * budget get no pictures at all.
 */
#include "Views/Deck/TurnedReels.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

bool TurnedReels::fit(QSize device)
{
    // Four bytes per premultiplied ARGB pixel, times the 21 slots: 880 x 880 x 4 x 21 = 65,049,600
    // bytes, within the 67,108,864 of the budget.
    return qint64(device.width()) * device.height() * 4 * made <= budget;
}

int TurnedReels::index(double degrees)
{
    double within = std::fmod(degrees, symmetry);
    if (within < 0)
        within += symmetry;
    // The modulo wraps the rounding at the end back to picture 0. For -5°: fmod gives -5, plus 120
    // is 115, divided by the 3° step is 38.33, which rounds to 38. For 119°: 39.67 rounds to 40,
    // and 40 % 40 gives 0.
    return int(std::lround(within / (symmetry / angles))) % angles;
}

TurnedReels::Picture TurnedReels::picture(const QPixmap& reel, int index)
{
    const QSize device = reel.size();
    if (m_size != device) {
        clear();
        m_size = device;
    }
    if (reel.isNull() || !fit(device))
        return {};
    if (m_pictures.isEmpty())
        m_pictures.resize(made);
    // Turned back from a whole turn by the angle it shows.
    const bool mirrored = index >= made;
    // Index 25 is past made (21), so it uses slot 40 - 25 = 15, and the caller draws that picture
    // mirrored.
    QImage& turned = m_pictures[mirrored ? angles - index : index];
    if (turned.isNull()) {
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre(device.width() / 2.0, device.height() / 2.0);
        painter.translate(centre);
        painter.rotate(degreesOf(mirrored ? angles - index : index));
        QPixmap whole = reel;
        // With a ratio of 1 the pixmap is drawn at its device size, one pixel for one.
        whole.setDevicePixelRatio(1);
        painter.drawPixmap(-centre, whole);
        painter.end();
        turned = std::move(image);
    }
    return { turned, mirrored };
}

void TurnedReels::clear()
{
    m_pictures.clear();
    m_size = {};
}

} // namespace Zozodadi
