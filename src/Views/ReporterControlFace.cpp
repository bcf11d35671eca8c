#include "Views/ReporterControlFace.h"

#include "Support/Color.h"
#include "Support/ReporterAssets.h"
#include "Views/PaintEffects.h"
#include "Views/ReporterCanvas.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Fixed edges of the key cap, design units: they keep their size when the
// cap is stretched, only the centre stretches.
constexpr qreal edgeLeft = 12, edgeTop = 12, edgeRight = 12, edgeBottom = 14;

// Draws `image` into `target` in nine pieces: corners unscaled, edges
// stretched along their length, centre stretched both ways. `source` and
// `target` margins are left, top, right, bottom in their own pixels.
void drawNineSlice(
    QPainter& painter, const QRectF& target, const QImage& image, const QMarginsF& source, QMarginsF edges)
{
    // A target smaller than its edges shares its size out between them.
    const qreal fitX = std::min(1.0, target.width() / std::max(1.0, edges.left() + edges.right()));
    const qreal fitY = std::min(1.0, target.height() / std::max(1.0, edges.top() + edges.bottom()));
    edges = QMarginsF(edges.left() * fitX, edges.top() * fitY, edges.right() * fitX, edges.bottom() * fitY);
    const qreal sw = image.width(), sh = image.height();
    const qreal sx[] = { 0, source.left(), sw - source.right(), sw };
    const qreal sy[] = { 0, source.top(), sh - source.bottom(), sh };
    const qreal tx[] = { target.left(), target.left() + edges.left(), target.right() - edges.right(), target.right() };
    const qreal ty[] = { target.top(), target.top() + edges.top(), target.bottom() - edges.bottom(), target.bottom() };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(tx[column], ty[row]), QPointF(tx[column + 1], ty[row + 1]));
            const QRectF from(QPointF(sx[column], sy[row]), QPointF(sx[column + 1], sy[row + 1]));
            if (!to.isEmpty() && !from.isEmpty())
                painter.drawImage(to, image, from);
        }
    }
}

// The cap and its glow at one device size, darkened while pressed.
QImage renderCap(QSize device, qreal unit, bool on, bool pressed)
{
    const QImage& key = ReporterAssets::shared().key();
    const qreal keyUnit = key.devicePixelRatio();
    QImage cap(device, QImage::Format_ARGB32_Premultiplied);
    cap.fill(Qt::transparent);
    {
        QPainter painter(&cap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF whole(QPointF(0, 0), QSizeF(device));
        drawNineSlice(painter, whole, key, QMarginsF(edgeLeft, edgeTop, edgeRight, edgeBottom) * keyUnit,
            QMarginsF(edgeLeft, edgeTop, edgeRight, edgeBottom) * unit);
        if (on) {
            QColor warm = Color(0xFFD376);
            warm.setAlphaF(0.65f);
            QRadialGradient glow(whole.center(), 70 * unit);
            glow.setColorAt(0, warm);
            glow.setColorAt(1, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            const qreal inset = 5 * unit;
            painter.fillRect(whole.adjusted(inset, inset, -inset, -inset), glow);
        }
    }
    if (pressed)
        PaintEffects::shiftBrightness(cap, -0.14);
    return cap;
}

// The drop shadow of a cap of that size, already moved by its offset, on an
// image grown by the same margin on every side. A held key sits in the face:
// a faint, tight shadow instead of a drop.
QImage renderShadow(QSize device, qreal unit, bool pressed)
{
    const qreal radius = (pressed ? 0.4 : 1.5) * unit;
    const QPointF offset = QPointF(0, pressed ? 0 : 2) * unit;
    const int margin = int(std::ceil(2 * radius + offset.y())) + 1;
    // The glow and the pressed shade leave the cap's outline as it is.
    const QImage cap = renderCap(device, unit, false, false);
    const QImage shadow = PaintEffects::shadowOf(cap, QColor(0, 0, 0, pressed ? 46 : 102), radius, margin);
    QImage moved(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    moved.fill(Qt::transparent);
    QPainter painter(&moved);
    painter.drawImage(offset, shadow);
    return moved;
}

// What one drawing of the face needs: its size in device pixels and the
// device pixels of a design unit; empty when there is nothing to draw.
struct Device {
    QSize size;
    qreal ratio;
    qreal unit;
};

Device deviceFor(const QPainter& painter, const QRectF& rect, qreal scale)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    return { (rect.size() * ratio).toSize(), ratio, scale * ratio };
}

} // namespace

ReporterControlFace::ReporterControlFace(QWidget* parent)
    : QWidget(parent)
{
}

void ReporterControlFace::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void ReporterControlFace::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void ReporterControlFace::paint(QPainter& painter, const QRectF& rect, bool on, bool pressed, qreal scale, bool shadow)
{
    const Device device = deviceFor(painter, rect, scale);
    if (device.size.isEmpty())
        return;
    if (shadow)
        paintShadow(painter, rect, pressed, scale);
    const QString key = QStringLiteral("zozodadi-key-cap:%1x%2:%3:%4%5")
                            .arg(device.size.width())
                            .arg(device.size.height())
                            .arg(device.unit)
                            .arg(int(on))
                            .arg(int(pressed));
    painter.drawPixmap(rect.topLeft(),
        PaintEffects::cached(
            key, [&] { return renderCap(device.size, device.unit, on, pressed); }, device.ratio));
}

void ReporterControlFace::paintShadow(QPainter& painter, const QRectF& rect, bool pressed, qreal scale)
{
    const Device device = deviceFor(painter, rect, scale);
    if (device.size.isEmpty())
        return;
    const QString key = QStringLiteral("zozodadi-key-shadow:%1x%2:%3:%4")
                            .arg(device.size.width())
                            .arg(device.size.height())
                            .arg(device.unit)
                            .arg(int(pressed));
    const QPixmap shadow = PaintEffects::cached(
        key, [&] { return renderShadow(device.size, device.unit, pressed); }, device.ratio);
    const int margin = (shadow.width() - device.size.width()) / 2;
    painter.drawPixmap(rect.topLeft() - QPointF(margin, margin) / device.ratio, shadow);
}

void ReporterControlFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_on, m_pressed, designScale(this));
}

} // namespace Zozodadi
