/*
 * A timer that runs only while the widget is shown advances a step counter, and each paint draws
 * the cached picture for that step. A picture is redrawn from the symbol icons when its size no
 * longer matches the widget. Changing the scale drops every cached picture and asks the layout for
 * a new size.
 */
#include "Views/Shared/Spinner.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"

#include <QPainter>
#include <cmath>

namespace Zozodadi {

qreal Spinner::side(Size size)
{
    switch (size) {
    case Size::mini:
        return 12;
    case Size::small:
        return 16;
    case Size::regular:
        break;
    }
    // Regular, and any value outside the enumerators, end here.
    return 32;
}

Spinner::Spinner(SymbolIcons& icons, Size size, QWidget* parent)
    : QWidget(parent)
    , m_icons(icons)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // 800 / 8 gives a tick every 100 ms, and each tick turns the symbol one spoke, or 45 degrees.
    m_timer.setInterval(turnMs / spokes);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps from step 7 back to 0, so the step always indexes the eight pictures.
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void Spinner::setScale(qreal scale)
{
    // A scale of zero or below is ignored, as is one fuzzy-equal to the current scale.
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    // The cleared pictures are drawn again at the new size on later paints.
    m_pictures = {};
    updateGeometry();
    update();
}

QSize Spinner::sizeHint() const
{
    // At mini and scale 1.5 this is 12 × 1.5 = 18 pixels; ceil rounds a fractional side up.
    const int pixels = int(std::ceil(side(m_size) * m_scale));
    return QSize(pixels, pixels);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    const QSizeF area = QSizeF(size());
    const qreal length = std::min(area.width(), area.height());
    // On a 2× screen a 16-pixel square asks for a 32-pixel image, tagged with ratio 2 so it paints
    // at 16.
    const QSize pixels = QSizeF(length * ratio, length * ratio).toSize();
    QPixmap& picture = m_pictures.at(std::size_t(m_step));
    if (picture.size() != pixels) {
        // The art fades clockwise from its brightest spoke; mirrored, the
        // fade trails behind a clockwise turn.
        const QTransform turn = QTransform().rotate(angle()).scale(-1, 1);
        picture = QPixmap::fromImage(m_icons.image(QStringLiteral("spinner"), pixels, Theme::inkDim, turn));
        picture.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    // Centres the square when the widget is wider or taller than it.
    painter.drawPixmap(QPointF((area.width() - length) / 2, (area.height() - length) / 2), picture);
}

} // namespace Zozodadi
