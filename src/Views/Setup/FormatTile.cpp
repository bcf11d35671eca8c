#include "Views/Setup/FormatTile.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Setup/ChoiceKey.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/ReporterControlFace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Zozodadi {

namespace {

// Room kept free on either side of the label inside the cap.
constexpr qreal labelInset = 4;

} // namespace

FormatTile::FormatTile(FormatKind format, SymbolIcons& icons, QWidget* parent)
    : PaintedKey(parent)
    , m_format(format)
    , m_icons(icons)
{
    // Checked stands for "picked" to assistive technologies, and exclusive
    // for one of a group: the grid is a group of radio keys, one stop of the
    // keyboard whose arrows pick. The look follows setSelected() only.
    ChoiceKey::make(this, true);
    setToolTip(format.label());
    setAccessibleName(format.label());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormatTile::setSelected(bool selected)
{
    setChecked(selected);
    setLit(selected);
    // The group's one stop is its picked key (Qt moves the stop only as the
    // focus moves).
    setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QFont FormatTile::labelFont() const
{
    return Theme::text(labelSize * scale());
}

qreal FormatTile::labelScale(qreal width) const
{
    const qreal room = width - 2 * labelInset * scale();
    const qreal natural = QFontMetricsF(labelFont()).horizontalAdvance(m_format.label());
    if (natural <= room || natural <= 0)
        return 1;
    return std::max(smallestLabelScale, room / natural);
}

QSize FormatTile::sizeHint() const
{
    const qreal s = scale();
    const QFontMetricsF metrics(labelFont());
    const qreal width = metrics.horizontalAdvance(m_format.label()) + 2 * labelInset * s;
    // The paddings lie on the cap's top face, above its front edge.
    const qreal height = (2 * paddingY + FormatSymbol::side(symbolSize) + spacing + ReporterControlFace::frontEdge) * s
        + metrics.height();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize FormatTile::minimumSizeHint() const
{
    return QSize(int(std::ceil(10 * scale())), sizeHint().height());
}

void FormatTile::paintLabel(QPainter& painter, const QRectF& area)
{
    const qreal s = scale();
    const QColor colour = m_selected ? Theme::ink : Theme::inkDim;
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal side = FormatSymbol::side(symbolSize) * s;
    const qreal stack = side + spacing * s + metrics.height();
    const qreal top = area.center().y() - stack / 2;

    QRectF square(0, top, side, side);
    square.moveLeft(area.center().x() - side / 2);
    m_icons.paint(painter, square, m_format.symbol(), colour);

    // The label shrinks about its centre line, down to 80 %; past that it is
    // cut.
    const qreal factor = labelScale(area.width());
    const qreal room = (area.width() - 2 * labelInset * s) / factor;
    const QString label = metrics.elidedText(m_format.label(), Qt::ElideRight, room);
    const QPointF centre(area.center().x(), top + side + spacing * s + metrics.height() / 2);
    painter.save();
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(
        QRectF(-room / 2, -metrics.height() / 2, room, metrics.height()), Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

} // namespace Zozodadi
