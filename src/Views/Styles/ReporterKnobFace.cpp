#include "Views/Styles/ReporterKnobFace.h"

#include "Look/Color.h"
#include "Look/ReporterAssets.h"
#include "Views/Styles/PaintEffects.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>

namespace Zozodadi {

namespace {

// The knob face's metal in one colour.
constexpr QColor plainFace = Color(0x6E6B63);

} // namespace

ReporterKnobFace::ReporterKnobFace(QWidget* parent)
    : QWidget(parent)
{
}

void ReporterKnobFace::setAngle(qreal angle)
{
    if (qFuzzyCompare(m_angle, angle))
        return;
    m_angle = angle;
    update();
}

void ReporterKnobFace::paint(QPainter& painter, const QRectF& rect, qreal angle, qreal scale)
{
    const qreal side = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QPainterPath circle;
    circle.addEllipse(centre, side / 2, side / 2);
    painter.setClipPath(circle);
    // The knob bitmap is many times the knob's size; drawn straight from it
    // its fine rings and knurls would break up into speckles, so it is
    // scaled down smoothly, once per size.
    // Sized by the painter's whole transform, so that a knob drawn in design
    // units under QPainter::scale() is as sharp as one drawn in pixels.
    const QSizeF perUnit = PaintEffects::deviceScale(painter);
    const QSize device = QSizeF(rect.width() * perUnit.width(), rect.height() * perUnit.height()).toSize();
    if (!device.isEmpty()) {
        const QString key = QStringLiteral("zozodadi-knob-face:%1x%2").arg(device.width()).arg(device.height());
        QPixmap face;
        if (!QPixmapCache::find(key, &face)) {
            // Until the assets have it (a first start makes it in the
            // background) the knob is a plain disc.
            if (std::optional<QImage> made = ReporterAssets::shared().ready(ReporterAssets::Art::selector, device))
                face = PaintEffects::cached(key, [&] { return *made; });
        }
        if (face.isNull())
            painter.fillPath(circle, plainFace);
        else
            PaintEffects::drawDevicePicture(painter, rect, face);
    }
    painter.setClipping(false);

    // The pointer: a capsule near the rim, in the knob's turned frame.
    const qreal width = side * 0.035;
    const qreal height = side * 0.13;
    QPainterPath pointer;
    pointer.addRoundedRect(QRectF(-width / 2, -side * 0.385 - height / 2, width, height), width / 2, width / 2);
    painter.setPen(Qt::NoPen);
    // The highlight is offset down and to the right on screen, whatever the
    // angle, so the pointer reads as cut into the face.
    const auto drawPointer = [&](QPointF offset, const QColor& colour) {
        painter.save();
        painter.translate(centre + offset);
        painter.rotate(angle);
        painter.fillPath(pointer, colour);
        painter.restore();
    };
    drawPointer(QPointF(0.5, 0.7) * scale, QColor(255, 255, 255, 128));
    drawPointer(QPointF(0, 0), Color(0x26251F));
    painter.restore();
}

void ReporterKnobFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_angle, designScale(this));
}

} // namespace Zozodadi
