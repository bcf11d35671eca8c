#include "Views/Deck/ReporterSlider.h"

#include "Look/Color.h"
#include "Look/ReporterAssets.h"
#include "Views/Deck/DeckNumbers.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/PaintEffects.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// The thumb's metal in one colour.
constexpr QColor plainThumb = Color(0xB9B5AA);

} // namespace

namespace {

constexpr qreal disabledOpacity = 0.5;
// The corners of the thumb's cap, design units, which the focus edge follows.
constexpr qreal thumbRadius = 3;
// The thumb's drop shadow, design units: a lifted thumb normally, pressed
// flat while dragged.
struct ThumbShadow {
    qreal radius;
    qreal drop;
};
constexpr ThumbShadow restingShadow { 2, 2 };
constexpr ThumbShadow draggedShadow { 0.5, 0 };
// The groove along the track, design units: its height, and how far it
// runs on past each end of the track (under the thumb at either end).
constexpr qreal grooveHeight = 10;
constexpr qreal grooveReach = 6;
// How far the shadow may reach past the thumb, design units.
constexpr qreal shadowReach = 2 * restingShadow.radius + restingShadow.drop + 1;

// The track and its scale at one size, in device pixels.
QImage renderScale(QSize device, qreal perUnit, bool ticks)
{
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(perUnit, perUnit);
    const qreal w = device.width() / perUnit;
    const qreal h = ReporterSlider::designHeight;
    const qreal inset = ReporterSlider::trackInset;
    // The groove the thumb rides in, cut into the strip along the track:
    // shaded under its upper wall, its lower lip catching the light.
    const QRectF groove(inset - grooveReach, h / 2 - grooveHeight / 2, w - 2 * (inset - grooveReach), grooveHeight);
    const qreal round = grooveHeight / 2;
    QLinearGradient wall(0, groove.top(), 0, groove.bottom());
    wall.setColorAt(0, QColor(0, 0, 0, 150));
    wall.setColorAt(0.55, QColor(0, 0, 0, 70));
    wall.setColorAt(1, QColor(0, 0, 0, 90));
    painter.setPen(Qt::NoPen);
    painter.setBrush(wall);
    painter.drawRoundedRect(groove, round, round);
    painter.setPen(QPen(QColor(255, 255, 255, 30), 0.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(
        QPointF(groove.left() + round, groove.bottom() + 0.4), QPointF(groove.right() - round, groove.bottom() + 0.4));
    painter.setPen(QPen(QColor(0, 0, 0, 191), 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(inset, h / 2), QPointF(w - inset, h / 2));
    if (ticks) {
        // Each tick is one whole column of device pixels: a thin line at its
        // exact place would fall across two columns at most sizes, and a row
        // of them would beat between sharp and grey every few ticks.
        painter.resetTransform();
        QColor colour = Color(0xA09D92);
        colour.setAlphaF(0.7f);
        painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap));
        const qreal top = std::round(10 * perUnit);
        for (int i = 0; i <= 100; ++i) {
            const qreal x = (inset + (w - 2 * inset) * i / 100) * perUnit;
            const qreal column = std::floor(x) + 0.5;
            painter.drawLine(QPointF(column, top), QPointF(column, std::round((i % 5 == 0 ? 26 : 19) * perUnit)));
        }
    }
    return image;
}

QImage renderThumb(ReporterAssets& assets, QSize device)
{
    return assets.sized(ReporterAssets::Art::sliderThumb, device);
}

} // namespace

ReporterSlider::ReporterSlider(ReporterAssets& assets, const QString& label, bool ticks, QWidget* parent)
    : ReporterAdjustable(label, parent)
    , m_assets(assets)
    , m_ticks(ticks)
{
    // Focus comes by keyboard navigation and by a drag that moves the value.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::optional<double> ReporterSlider::valueAt(qreal x, qreal width)
{
    if (!(width > thumbWidth))
        return std::nullopt;
    return DeckNumbers::unit((x - thumbWidth / 2) / (width - thumbWidth));
}

QSize ReporterSlider::sizeHint() const
{
    return (QSizeF(200, designHeight) * scale()).toSize();
}

QRect ReporterSlider::thumbArea(double value) const
{
    const qreal s = scale();
    const qreal w = width() / s;
    const qreal x = DeckNumbers::unit(value) * std::max<qreal>(0, w - thumbWidth);
    const QRectF thumb(x, (designHeight - thumbHeight) / 2, thumbWidth, thumbHeight + 1);
    const QRectF reach = thumb.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach);
    return QRectF(reach.topLeft() * s, reach.size() * s).toAlignedRect();
}

void ReporterSlider::showValue(double previous)
{
    // Only the thumb moves: the scale under it stays as it was drawn.
    const QRect from = thumbArea(previous);
    const QRect to = thumbArea(value());
    if (from != to)
        update(from | to);
}

void ReporterSlider::paintScale(QPainter& painter) const
{
    const QSizeF perUnit = PaintEffects::deviceScale(painter);
    const qreal s = scale();
    const QSize device = QSizeF(width() * perUnit.width(), designHeight * s * perUnit.height()).toSize();
    if (device.isEmpty())
        return;
    const qreal perDesignUnit = s * perUnit.height();
    const QString key = QStringLiteral("zozodadi-slider-scale:%1x%2:%3:%4")
                            .arg(device.width())
                            .arg(device.height())
                            .arg(perDesignUnit)
                            .arg(int(m_ticks));
    PaintEffects::drawDevicePicture(painter, QRectF(0, 0, width(), designHeight * s),
        PaintEffects::cached(key, [&] { return renderScale(device, perDesignUnit, m_ticks); }));
}

void ReporterSlider::paintThumb(QPainter& painter) const
{
    const qreal s = scale();
    const qreal w = width() / s;
    const qreal x = DeckNumbers::unit(value()) * std::max<qreal>(0, w - thumbWidth);
    const qreal y = (designHeight - thumbHeight) / 2 + (m_dragging ? 1 : 0);
    const QRectF thumb(QPointF(x, y) * s, QSizeF(thumbWidth, thumbHeight) * s);
    const qreal perUnit = PaintEffects::deviceScale(painter).height() * s;
    const QSize device = (QSizeF(thumbWidth, thumbHeight) * perUnit).toSize();
    if (device.isEmpty())
        return;
    // Until the assets have the thumb (a first start makes it in the
    // background) it is a plain cap, without its shadow.
    if (!m_assets.ready(ReporterAssets::Art::sliderThumb, device)) {
        painter.fillRect(thumb, plainThumb);
        paintFocus(painter, thumb);
        return;
    }
    const QString size = QStringLiteral("%1x%2").arg(device.width()).arg(device.height());
    const QPixmap picture = PaintEffects::cached(
        QStringLiteral("zozodadi-slider-thumb:%1").arg(size), [&] { return renderThumb(m_assets, device); });

    const ThumbShadow shadow = m_dragging ? draggedShadow : restingShadow;
    const int margin = int(std::ceil(2 * shadow.radius * perUnit)) + 1;
    const QPixmap shade = PaintEffects::cached(
        QStringLiteral("zozodadi-slider-thumb-shadow:%1:%2").arg(size).arg(int(m_dragging)), [&] {
            return PaintEffects::shadowOf(
                renderThumb(m_assets, device), QColor(0, 0, 0, 179), shadow.radius * perUnit, margin);
        });
    const qreal reach = margin * s / perUnit;
    PaintEffects::drawDevicePicture(
        painter, thumb.translated(0, shadow.drop * s).adjusted(-reach, -reach, reach, reach), shade);
    PaintEffects::drawDevicePicture(painter, thumb, picture);
    paintFocus(painter, thumb);
}

void ReporterSlider::paintFocus(QPainter& painter, const QRectF& thumb) const
{
    // The warm edge round the thumb, as round a key's cap.
    if (FocusEdge::shows(this))
        FocusEdge::paint(painter, thumb, scale(), thumbRadius);
}

void ReporterSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isEnabled()) {
        paintScale(painter);
        paintThumb(painter);
        return;
    }
    // Faded as one picture, so the track does not show through the thumb.
    const qreal ratio = devicePixelRatioF();
    QPixmap layer(size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        paintScale(layerPainter);
        paintThumb(layerPainter);
    }
    painter.setOpacity(disabledOpacity);
    painter.drawPixmap(0, 0, layer);
}

void ReporterSlider::dragTo(qreal x)
{
    if (!isEnabled())
        return;
    const qreal s = scale();
    const std::optional<double> value = valueAt(x / s, width() / s);
    if (!value)
        return;
    setFocus(Qt::MouseFocusReason);
    write(*value);
}

void ReporterSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    update(thumbArea(value()));
    dragTo(event->position().x());
}

void ReporterSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        dragTo(event->position().x());
}

void ReporterSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    update(thumbArea(value()));
}

void ReporterSlider::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Left && adjust(-step)) || (event->key() == Qt::Key_Right && adjust(step)))
        return;
    ReporterAdjustable::keyPressEvent(event);
}

void ReporterSlider::showFocus()
{
    update(thumbArea(value()));
}

void ReporterSlider::changeEvent(QEvent* event)
{
    ReporterAdjustable::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            m_dragging = false;
        update();
    }
}

} // namespace Zozodadi
