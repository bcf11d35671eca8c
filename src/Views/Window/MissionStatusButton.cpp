/*
 * Paints the status-line button itself: the waveform symbol at the left, then the one-line text,
 * cut at the right. Every part is sized from the text size times the widget's design scale.
 * naturalWidth adds up the same parts, so the owner can give the button room for its whole text.
 */
#include "Views/Window/MissionStatusButton.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace Zozodadi {

MissionStatusButton::MissionStatusButton(SymbolIcons& icons, qreal textSize, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
    , m_textSize(textSize)
{
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ReporterPressStyle::applyToLabel(this);
}

qreal MissionStatusButton::naturalWidth(qreal scale) const
{
    // The room counts twice, once at each end; at scale 1 it is 2 × room + symbol side + 4 + the
    // text's advance.
    return 2 * room(scale) + symbolSide(scale) + gap(scale) + QFontMetricsF(lineFont(scale)).horizontalAdvance(line());
}

void MissionStatusButton::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = symbolSide(s);
    const qreal inset = room(s);
    m_icons.paint(painter, QRectF(inset, (height() - side) / 2, side, side), QStringLiteral("waveform"), Theme::inkDim);
    const QFont face = lineFont(s);
    const qreal left = inset + side + gap(s);
    // The text gets what lies between its left edge and the room at the right. It is floored at 0,
    // so a narrow button elides to nothing rather than to a negative width.
    const qreal width = std::max<qreal>(0, this->width() - inset - left);
    painter.setFont(face);
    painter.setPen(Theme::inkDim);
    painter.drawText(QRectF(left, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(face).elidedText(line(), Qt::ElideRight, width));
}

qreal MissionStatusButton::room(qreal scale)
{
    return FocusEdge::room * scale;
}

QString MissionStatusButton::line() const
{
    return OutsideText::oneLine(text());
}

QFont MissionStatusButton::lineFont(qreal scale) const
{
    return Theme::text(m_textSize * scale);
}

qreal MissionStatusButton::symbolSide(qreal scale) const
{
    return FormatSymbol::side(m_textSize) * scale;
}

} // namespace Zozodadi
