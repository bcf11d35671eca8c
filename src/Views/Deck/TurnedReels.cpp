#include "Views/Deck/TurnedReels.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

bool TurnedReels::fit(QSize device)
{
    return qint64(device.width()) * device.height() * 4 * angles <= budget;
}

int TurnedReels::index(double degrees)
{
    double within = std::fmod(degrees, symmetry);
    if (within < 0)
        within += symmetry;
    return int(std::lround(within / (symmetry / angles))) % angles;
}

QPixmap TurnedReels::picture(const QPixmap& reel, int index)
{
    const QSize device = reel.size();
    if (m_size != device) {
        clear();
        m_size = device;
    }
    if (reel.isNull() || !fit(device))
        return {};
    if (m_pictures.isEmpty())
        m_pictures.resize(angles);
    QPixmap& turned = m_pictures[index];
    if (turned.isNull()) {
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre(device.width() / 2.0, device.height() / 2.0);
        painter.translate(centre);
        painter.rotate(degreesOf(index));
        QPixmap whole = reel;
        whole.setDevicePixelRatio(1);
        painter.drawPixmap(-centre, whole);
        painter.end();
        turned = QPixmap::fromImage(std::move(image));
    }
    return turned;
}

void TurnedReels::clear()
{
    m_pictures.clear();
    m_size = {};
}

} // namespace Zozodadi
