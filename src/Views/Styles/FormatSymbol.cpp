/*
 * Draws a format's symbol centred in a fixed square widget: side() gives the drawn square,
 * sizeHint() rounds it up to whole pixels, and paintEvent() and inkBottom() centre it alike, the
 * latter painting off screen to find where the ink ends.
 */
#include "Views/Styles/FormatSymbol.h"

#include "Look/SymbolIcons.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

FormatSymbol::FormatSymbol(FormatKind format, SymbolIcons& icons, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_format(format)
    , m_icons(icons)
    , m_size(size)
{
    setAccessibleName(format.label());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FormatSymbol::setSize(qreal size)
{
    // An unchanged size leaves the layout alone and emits no signal.
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    updateGeometry();
    update();
    Q_EMIT sizeChanged(size);
}

QSize FormatSymbol::sizeHint() const
{
    // For the default 13, side() is 17.33, so the hint is 18 by 18; a size of 0 still gets 1 by 1.
    const int pixels = std::max(1, int(std::ceil(side(m_size))));
    return { pixels, pixels };
}

qreal FormatSymbol::inkBottom() const
{
    // Drawn four times finer than a pixel; the edge lies where the drawing
    // covers half of a fine pixel.
    constexpr int fine = 4;
    const QSize box = sizeHint();
    QImage picture(box * fine, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(fine, fine);
        QRectF square(0, 0, side(m_size), side(m_size));
        // Centred in the hint's box as paintEvent() centres it in the widget, and drawn in black,
        // since only coverage is read.
        square.moveCenter(QRectF(QPointF(0, 0), QSizeF(box)).center());
        m_icons.paint(painter, square, m_format.symbol(), Qt::black);
    }
    // Bottom row first: the first fine pixel at least half covered gives the ink's end, e.g. fine
    // row 63 gives 64 / 4 = 16 pixels.
    for (int y = picture.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) >= 128)
                return qreal(y + 1) / fine;
        }
    }
    // No ink at all: the whole box.
    return box.height();
}

void FormatSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF square(0, 0, side(m_size), side(m_size));
    square.moveCenter(QRectF(rect()).center());
    m_icons.paint(painter, square, m_format.symbol(), palette().color(foregroundRole()));
}

} // namespace Zozodadi
