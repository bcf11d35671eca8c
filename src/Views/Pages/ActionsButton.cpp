/*
 * A square button of side times scale that paints the ellipsis symbol and pops up its own menu
 * under itself when clicked.
 */
#include "Views/Pages/ActionsButton.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/MenuLook.h"
#include "Views/Styles/PaneLook.h"

#include <QMenu>
#include <QPainter>
#include <cmath>

namespace Zozodadi {

ActionsButton::ActionsButton(SymbolIcons& icons, qreal side, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
    , m_side(side)
    , m_menu(new QMenu(this))
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a mouse click opens the menu without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    FocusEdge::pressWithReturn(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    MenuLook::apply(m_menu);
    // The menu pops up at the button's bottom left corner, in screen coordinates.
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(rect().bottomLeft())); });
}

void ActionsButton::setScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateGeometry();
    update();
}

QSize ActionsButton::sizeHint() const
{
    // e.g. a side of 28 at scale 1.5 gives a 42-pixel square.
    const int side = qRound(m_side * m_scale);
    return QSize(side, side);
}

void ActionsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol at the size of a glyph of the body text, centred.
    const qreal symbol = std::min<qreal>(width(), FormatSymbol::side(bodyTextSize * m_scale));
    const QRectF area((width() - symbol) / 2, (height() - symbol) / 2, symbol, symbol);
    if (isDown())
        painter.setOpacity(0.6);
    m_icons.paint(painter, area, QStringLiteral("ellipsis"), Theme::accent);
    if (FocusEdge::shows(this)) {
        // The pressed dimming is undone first, so the focus edge is drawn at full opacity.
        painter.setOpacity(1);
        FocusEdge::paint(painter, QRectF(rect()), m_scale);
    }
}

} // namespace Zozodadi
