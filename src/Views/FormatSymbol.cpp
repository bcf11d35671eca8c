/*
 * Draws one format's symbol through the shared SymbolIcons, in the widget's foreground colour. The
 * symbol sits in a fixed-size square whose side comes from side(m_size). setSize() updates the
 * layout, repaints and emits the new size.
 */
#include "Views/FormatSymbol.h"

#include "Support/SymbolIcons.h"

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
    // An unchanged size neither repaints nor emits sizeChanged.
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    updateGeometry();
    update();
    Q_EMIT sizeChanged(size);
}

QSize FormatSymbol::sizeHint() const
{
    // Rounded up, and never less than 1 pixel.
    const int pixels = std::max(1, int(std::ceil(side(m_size))));
    return { pixels, pixels };
}

void FormatSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF square(0, 0, side(m_size), side(m_size));
    // Centred, so a widget larger than its hint keeps the symbol in the middle.
    square.moveCenter(QRectF(rect()).center());
    m_icons.paint(painter, square, m_format.symbol(), palette().color(foregroundRole()));
}

} // namespace Zozodadi
