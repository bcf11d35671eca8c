#include "Views/Window/MissionStatusButton.h"

#include "Look/SymbolIcons.h"
#include "Look/Theme.h"
#include "Views/Shared/OutsideText.h"
#include "Views/Styles/FormatSymbol.h"
#include "Views/Styles/ReporterCanvas.h"
#include "Views/Styles/ReporterPressStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Zozodadi {

MissionStatusButton::MissionStatusButton(SymbolIcons& icons, qreal textSize, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , m_icons(icons)
    , m_textSize(textSize)
{
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ReporterPressStyle::apply(this);
}

qreal MissionStatusButton::naturalWidth(qreal scale) const
{
    return symbolSide(scale) + gap(scale) + QFontMetricsF(lineFont(scale)).horizontalAdvance(line());
}

void MissionStatusButton::paintEvent(QPaintEvent*)
{
    const qreal s = designScale(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = symbolSide(s);
    m_icons.paint(painter, QRectF(0, (height() - side) / 2, side, side), QStringLiteral("waveform"), Theme::inkDim);
    const QFont face = lineFont(s);
    const qreal left = side + gap(s);
    painter.setFont(face);
    painter.setPen(Theme::inkDim);
    painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(face).elidedText(line(), Qt::ElideRight, width() - left));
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
