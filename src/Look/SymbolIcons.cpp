/*
 * Draws the bundle's monochrome symbol files in any colour. renderer() loads each name's file
 * once, keeps it in a cache by name, and stops the program when the file does not load. image()
 * renders the symbol, optionally transformed about its centre, and then recolours what it covers.
 * icon() and paint() only work out a pixel size and pass the image to a QIcon or a painter.
 */
#include "Look/SymbolIcons.h"

#include "Desktop/AppResources.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>

namespace Zozodadi {

SymbolIcons& SymbolIcons::shared()
{
    // A function-local static: built on the first call, from the application's Icons resource
    // folder.
    static SymbolIcons icons(AppResources::resource(QStringLiteral("Icons")));
    return icons;
}

SymbolIcons::SymbolIcons(QString iconFolder)
    : m_folder(std::move(iconFolder))
{
}

SymbolIcons::~SymbolIcons() = default;

QSvgRenderer& SymbolIcons::renderer(const QString& name)
{
    auto found = m_renderers.constFind(name);
    if (found != m_renderers.constEnd())
        return **found;
    const QString file = name + QStringLiteral(".svg");
    auto renderer = std::make_shared<QSvgRenderer>(m_folder + QLatin1Char('/') + file);
    if (!renderer->isValid())
        qFatal("%s", qUtf8Printable(QStringLiteral("Material Rovudoru ausente do bundle: Icons/%1").arg(file)));
    m_renderers.insert(name, renderer);
    return *renderer;
}

QImage SymbolIcons::image(const QString& name, const QSize& pixelSize, const QColor& colour, const QTransform& turn)
{
    QSvgRenderer& symbol = renderer(name);
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The image is already transparent here, so an empty size returns before any painter is opened
    // on it.
    if (pixelSize.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(QPointF(0, 0), QSizeF(pixelSize)).center();
    // Moves the centre to the origin, applies `turn`, then moves it back: a 90° turn of a 24x24
    // image stays within the same square.
    painter.setTransform(
        QTransform::fromTranslate(-centre.x(), -centre.y()) * turn * QTransform::fromTranslate(centre.x(), centre.y()));
    symbol.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    // The symbol's own colour only marks where it covers; the tint replaces it.
    painter.resetTransform();
    // SourceIn keeps each pixel's coverage and takes the colour's colour, so antialiased edges
    // stay partly transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

QIcon SymbolIcons::icon(const QString& name, qreal side, const QColor& colour, qreal deviceRatio)
{
    // For example, side 16 at ratio 1.25 gives 20 pixels; side 0 still gives 1.
    const int pixels = std::max(1, int(std::ceil(side * deviceRatio)));
    QPixmap picture = QPixmap::fromImage(image(name, QSize(pixels, pixels), colour));
    picture.setDevicePixelRatio(deviceRatio);
    return QIcon(picture);
}

void SymbolIcons::paint(QPainter& painter, const QRectF& target, const QString& name, const QColor& colour)
{
    const QTransform& transform = painter.worldTransform();
    const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The square root of |determinant| is the painter's mean scale, and a rotation leaves it at 1.
    // For example, a 2x scale on a device of ratio 1.5 gives 2 × 1.5 = 3, so a 10x10 target is
    // rendered at 30x30.
    const qreal scale = std::sqrt(std::abs(transform.determinant())) * deviceRatio;
    const QSize pixels(std::max(1, int(std::ceil(target.width() * scale))),
                       std::max(1, int(std::ceil(target.height() * scale))));
    painter.drawImage(target, image(name, pixels, colour));
}

} // namespace Zozodadi
