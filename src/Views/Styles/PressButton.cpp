/*
 * Draws and sizes a button that is only its label, a text or a symbol. The constructor used
 * decides the kind: the symbol one sets m_icons, and sizeHint() and paintEvent() take the symbol
 * path whenever m_icons is set. Both scale the focus-edge room by designScale(), which walks up
 * the parents to the nearest ReporterCanvas, or uses 1 if there is none.
 */
#include "Views/Styles/PressButton.h"

#include "Look/SymbolIcons.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

// A text label leaves m_icons null, so sizing and painting measure and draw text().
PressButton::PressButton(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ReporterPressStyle::applyToLabel(this);
}

PressButton::PressButton(
    SymbolIcons& icons, const QString& symbol, qreal size, const QColor& colour, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(&icons)
    , m_symbol(symbol)
    , m_symbolSize(size)
    , m_colour(colour)
{
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ReporterPressStyle::applyToLabel(this);
}

void PressButton::setSymbol(const QString& symbol)
{
    // An unchanged symbol costs no repaint.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize PressButton::sizeHint() const
{
    // Room round the label for the focus edge, which never lies over it.
    const qreal room = 2 * FocusEdge::room * designScale(this);
    if (m_icons) {
        // The symbol's square plus the room on both sides, rounded up, gives a square button.
        const int side = int(std::ceil(FormatSymbol::side(m_symbolSize) + room));
        return QSize(side, side);
    }
    const QFontMetricsF metrics(font());
    // Each side is rounded up on its own, so the measured text never overruns the button.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + room)), int(std::ceil(metrics.height() + room)));
}

void PressButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the label is drawn, so fading the painter fades the whole button.
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    if (m_icons) {
        const qreal side = FormatSymbol::side(m_symbolSize);
        QRectF square(0, 0, side, side);
        // The square keeps its own side and is centred, so a larger button only adds margin round
        // it.
        square.moveCenter(QRectF(rect()).center());
        m_icons->paint(painter, square, m_symbol, m_colour);
        return;
    }
    painter.setFont(font());
    painter.setPen(m_colour);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace Zozodadi
