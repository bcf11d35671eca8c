/*
 * Builds the application and document icons as Image objects that hold only a drawing function,
 * and turns any Image into PNG bytes. The application icon's bitmap is read once, on its first
 * drawing, and kept for the rest of the process. Each drawing scales that bitmap to the painter's
 * device pixels. png paints an Image into a fresh transparent square bitmap and encodes it.
 */
#include "Look/Icons/IconArt.h"

#include "Desktop/AppResources.h"
#include "Look/Icons/IconPage.h"
#include "Look/Icons/IconShadow.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace Zozodadi::IconArt {

namespace {

const QImage& appArtwork()
{
    // A function-local static: it is loaded on the first call, and every later call shares the
    // same image.
    static const QImage artwork = loadArtwork(
        AppResources::resource(QStringLiteral("app-icon"), QStringLiteral("png"), QStringLiteral("Reporter")));
    return artwork;
}

void drawApp(QPainter& painter, const QRectF& box)
{
    // Stretched straight from the large bitmap, fine lines would break up;
    // scaled down smoothly to the device's pixels they stay whole.
    const QImage& artwork = appArtwork();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        box, artwork.scaled(devicePixels(painter, box.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.restore();
}

} // namespace

Image::Image(qreal size, Drawing drawing)
    : m_size(size)
    , m_drawing(std::move(drawing))
{
}

void Image::draw(QPainter& painter, const QRectF& target) const
{
    // A null drawing function or an empty target draws nothing.
    if (m_drawing && !target.isEmpty())
        m_drawing(painter, target);
}

Image appIcon(qreal size)
{
    return Image(size, drawApp);
}

Image documentIcon(qreal size, const QString& formatSymbol)
{
    // The symbol is captured by value, so the Image keeps its own copy after the caller's string
    // is gone.
    return Image(
        size, [formatSymbol](QPainter& painter, const QRectF& box) { drawDocument(painter, box, formatSymbol); });
}

Image documentIcon(qreal size, std::optional<FormatKind> format)
{
    return documentIcon(size, format ? format->symbol() : QString());
}

QByteArray png(const Image& image, int pixels)
{
    // Zero or negative pixels give a null image, as does a failed allocation, and both cases
    // throw.
    QImage bitmap = pixels > 0 ? QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied) : QImage();
    if (bitmap.isNull())
        throw FileError(QStringLiteral("Não foi possível desenhar o ícone em %1 pixels.").arg(pixels));
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        image.draw(painter, QRectF(0, 0, pixels, pixels));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap.convertToFormat(QImage::Format_RGBA8888)) || bytes.isEmpty())
        throw FileError(QStringLiteral("Não foi possível gravar o ícone em PNG."));
    return bytes;
}

QImage loadArtwork(const QString& file)
{
    QImageReader reader(file);
    const QImage artwork = reader.read();
    if (artwork.isNull())
        qFatal("%s", qUtf8Printable(QStringLiteral("Ícone Rovudoru ausente do bundle")));
    return artwork;
}

} // namespace Zozodadi::IconArt
