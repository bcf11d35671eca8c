#include "Views/Styles/ReporterControlFace.h"

#include "Look/Color.h"
#include "Look/ReporterAssets.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// The key cap's enamel in one colour.
constexpr QColor plainCap = Color(0xD9D4C4);

// Fixed edges of the key cap, design units: they keep their size when the
// cap is stretched, only the centre stretches.
constexpr qreal edgeLeft = 12, edgeTop = 12, edgeRight = 12, edgeBottom = 14;
constexpr qreal frontEdge = ReporterControlFace::frontEdge;

// How much of its fixed edges a cap `height` tall keeps: a cap smaller than
// its edges shares its height out between them.
qreal edgeFit(qreal height, qreal unit)
{
    return std::min(1.0, height / std::max(1.0, (edgeTop + edgeBottom) * unit));
}
// The glow of a lit cap, design units.
constexpr qreal glowRadius = 70;

// The drop shadow's blur in device pixels, and how far it reaches past the
// cap on every side. A held key sits in the face: a faint, tight shadow
// instead of a drop.
qreal shadowRadius(QSizeF unit, bool pressed)
{
    return (pressed ? 0.4 : 1.5) * (unit.width() + unit.height()) / 2;
}

qreal shadowDrop(QSizeF unit, bool pressed)
{
    return pressed ? 0 : 2 * unit.height();
}

int shadowMargin(QSizeF unit, bool pressed)
{
    return int(std::ceil(2 * shadowRadius(unit, pressed) + shadowDrop(unit, pressed))) + 1;
}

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

// The cap and its glow at one device size (`unit`: device pixels per design
// unit across and down), darkened while pressed, made from the unlit `key`.
QImage renderCap(const QImage& key, QSize device, QSizeF unit, bool on, bool pressed, bool enabled)
{
    const qreal keyUnit = key.devicePixelRatio();
    QImage cap(device, QImage::Format_ARGB32_Premultiplied);
    cap.fill(Qt::transparent);
    {
        QPainter painter(&cap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF whole(QPointF(0, 0), QSizeF(device));
        const QMarginsF edges(edgeLeft, edgeTop, edgeRight, edgeBottom);
        const auto drawKey = [&] {
            drawNineSlice(painter, whole, key, edges * keyUnit,
                QMarginsF(edges.left() * unit.width(), edges.top() * unit.height(), edges.right() * unit.width(),
                    edges.bottom() * unit.height()));
        };
        drawKey();
        if (on) {
            // Lit from within: the whole key, its front edge included, turns
            // to amber plastic, and the lamp behind it adds its light from
            // the middle of the top face out. The amber is densest over the
            // lamp, where the most light is added, so the lit middle stays
            // a warm yellow instead of burning out to white and the cap
            // reads amber out to its ends. A held key darkens as a whole.
            painter.save();
            painter.scale(unit.width(), unit.height());
            const QRectF inUnits(QPointF(0, 0), QSizeF(device.width() / unit.width(), device.height() / unit.height()));
            const QPointF lamp(inUnits.center().x(), (inUnits.height() - frontEdge) / 2);
            QRadialGradient amber(lamp, glowRadius);
            amber.setColorAt(0, Color(0x5D5B1F));
            amber.setColorAt(1, Color(0xF3B865));
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.fillRect(inUnits, amber);
            QColor warm = Color(0xFFD376);
            warm.setAlphaF(0.65f);
            QRadialGradient glow(lamp, glowRadius);
            glow.setColorAt(0, warm);
            glow.setColorAt(1, QColor(warm.red(), warm.green(), warm.blue(), 0));
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.fillRect(inUnits, glow);
            painter.restore();
            // The tint and the light keep to the cap's own outline.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            drawKey();
        }
    }
    if (!enabled) {
        // Out of use: the enamel dulled to a flat grey, its light gone.
        QPainter painter(&cap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor dull = Color(0x8A8985);
        dull.setAlphaF(0.55f);
        painter.fillRect(cap.rect(), dull);
    }
    if (pressed)
        PaintEffects::shiftBrightness(cap, -0.14);
    return cap;
}

// The drop shadow of a cap of that size, already moved by its offset, on an
// image grown by shadowMargin() on every side.
QImage renderShadow(const QImage& key, QSize device, QSizeF unit, bool pressed)
{
    // The glow and the pressed shade leave the cap's outline as it is.
    const QImage cap = renderCap(key, device, unit, false, false, true);
    const QImage shadow = PaintEffects::shadowOf(
        cap, QColor(0, 0, 0, pressed ? 46 : 102), shadowRadius(unit, pressed), shadowMargin(unit, pressed));
    QImage moved(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    moved.fill(Qt::transparent);
    QPainter painter(&moved);
    painter.drawImage(QPointF(0, shadowDrop(unit, pressed)), shadow);
    return moved;
}

// What one drawing of the face needs: its size in device pixels and the
// device pixels of a design unit, across and down; empty when there is
// nothing to draw. The painter's whole transform counts, so a face drawn in
// design units under QPainter::scale() is as sharp as one drawn in pixels.
struct Device {
    QSize size;
    QSizeF unit;

    QString key() const
    {
        return QStringLiteral("%1x%2:%3x%4").arg(size.width()).arg(size.height()).arg(unit.width()).arg(unit.height());
    }
};

Device deviceFor(const QPainter& painter, const QRectF& rect, qreal scale)
{
    const QSizeF device = PaintEffects::deviceScale(painter);
    return { QSizeF(rect.width() * device.width(), rect.height() * device.height()).toSize(), device * scale };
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

void ReporterControlFace::paint(
    QPainter& painter, const QRectF& rect, bool on, bool pressed, qreal scale, bool shadow, bool enabled)
{
    const Device device = deviceFor(painter, rect, scale);
    if (device.size.isEmpty())
        return;
    // Until the assets have the key cap (a first start makes it in the
    // background) the key is a plain rounded cap, without its shadow.
    const std::optional<QImage> cap = ReporterAssets::shared().ready(ReporterAssets::Art::key);
    if (!cap) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plainCap);
        painter.drawRoundedRect(rect, 6 * scale, 6 * scale);
        painter.restore();
        return;
    }
    if (shadow)
        paintShadow(painter, rect, pressed, scale);
    const QString key = QStringLiteral("zozodadi-key-cap:%1:%2%3%4")
                            .arg(device.key())
                            .arg(int(on))
                            .arg(int(pressed))
                            .arg(int(enabled));
    PaintEffects::drawDevicePicture(painter, rect,
        PaintEffects::cached(key, [&] { return renderCap(*cap, device.size, device.unit, on, pressed, enabled); }));
}

QRectF ReporterControlFace::topFace(const QRectF& rect, qreal scale)
{
    return rect.adjusted(0, 0, 0, -frontEdge * scale * edgeFit(rect.height(), scale));
}

void ReporterControlFace::paintShadow(QPainter& painter, const QRectF& rect, bool pressed, qreal scale)
{
    const Device device = deviceFor(painter, rect, scale);
    if (device.size.isEmpty())
        return;
    const QString key = QStringLiteral("zozodadi-key-shadow:%1:%2").arg(device.key()).arg(int(pressed));
    // Cast by the key cap's picture: none while the assets make it (the
    // plain cap drawn meanwhile has no shadow either), since drawing never
    // waits for a picture being made.
    const std::optional<QImage> cap = ReporterAssets::shared().ready(ReporterAssets::Art::key);
    if (!cap)
        return;
    const QPixmap shadow
        = PaintEffects::cached(key, [&] { return renderShadow(*cap, device.size, device.unit, pressed); });
    // The margin in the painter's units, across and down.
    const int margin = shadowMargin(device.unit, pressed);
    const QSizeF perUnit = device.unit / scale;
    const QRectF reach = rect.adjusted(
        -margin / perUnit.width(), -margin / perUnit.height(), margin / perUnit.width(), margin / perUnit.height());
    PaintEffects::drawDevicePicture(painter, reach, shadow);
}

void ReporterControlFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_on, m_pressed, designScale(this));
}

} // namespace Zozodadi
