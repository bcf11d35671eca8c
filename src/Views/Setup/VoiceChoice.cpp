/*
 * Derives everything one voice chip shows from three values: the voice, its optional place in the
 * chosen order and the role labels. role, number and badgeColour all follow from the place, and
 * spokenText joins them for a screen reader. size and paint lay the row out the same way: padding,
 * badge, spacing, name, then spacing and the role at the right edge. Both place the badge through
 * badgeRect.
 */
#include "Views/Setup/VoiceChoice.h"

#include "Look/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>

namespace Zozodadi {

namespace {

QFont numberFont(qreal scale)
{
    // Fonts grow with the design scale: at scale 2 the number is drawn at 20.
    return Theme::text(10 * scale, QFont::Bold);
}

QFont roleFont(qreal scale)
{
    return Theme::text(11.5 * scale);
}

} // namespace

std::optional<QString> VoiceChoice::role() const
{
    // A place past the end of roleLabels shows no role: place 2 with two labels gives none.
    if (!position || *position < 0 || *position >= roleLabels.size())
        return std::nullopt;
    return roleLabels.at(*position);
}

QString VoiceChoice::number() const
{
    // Places count from 0 but are spoken and shown from 1: place 0 gives "1".
    return position ? QString::number(*position + 1) : QString();
}

QColor VoiceChoice::badgeColour() const
{
    return position ? Theme::voice(*position) : Theme::card;
}

QString VoiceChoice::spokenText() const
{
    QStringList parts;
    if (position)
        parts << number();
    parts << voice.name;
    if (const std::optional<QString> shown = role())
        parts << *shown;
    // Place 1 with role labels A and B gives "2, <name>, B"; an unchosen voice gives the name
    // alone.
    return parts.join(QStringLiteral(", "));
}

QSizeF VoiceChoice::size(const QFont& nameFont, qreal scale) const
{
    const QFontMetricsF name(nameFont);
    // At scale 1 the fixed part is 12 + 20 + 10 + 12 = 54, plus the name's advance.
    qreal width = (2 * paddingX + badgeSide + spacing) * scale + name.horizontalAdvance(voice.name);
    qreal height = std::max(badgeSide * scale, name.height());
    if (const std::optional<QString> shown = role()) {
        const QFontMetricsF metrics(roleFont(scale));
        width += spacing * scale + metrics.horizontalAdvance(*shown);
        height = std::max(height, metrics.height());
    }
    // The vertical padding is added once, after the tallest of badge, name and role is found.
    return QSizeF(width, height + 2 * paddingY * scale);
}

QRectF VoiceChoice::badgeRect(const QRectF& area, qreal scale)
{
    const qreal side = badgeSide * scale;
    // The badge is inset by the left padding and centred vertically in the row.
    return QRectF(area.left() + paddingX * scale, area.center().y() - side / 2, side, side);
}

void VoiceChoice::paint(
    QPainter& painter, const QRectF& area, const QFont& nameFont, const QColor& ink, qreal scale) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = badgeRect(area, scale);

    if (position) {
        // The glow: a soft halo of the warm light fading out past the rim.
        const qreal reach = badge.width() / 2 + glowRadius * scale;
        QRadialGradient halo(badge.center(), reach);
        // At scale 1 the radius is 10 and the reach is 15, so the rim stop is 0.667: the glow is
        // solid to the badge's edge and fades to clear at the reach.
        const qreal rim = (badge.width() / 2) / reach;
        QColor faded = glow;
        faded.setAlphaF(0);
        halo.setColorAt(0, glow);
        halo.setColorAt(rim, glow);
        halo.setColorAt(1, faded);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        // The halo is drawn before the badge, which then covers its solid centre.
        painter.drawEllipse(badge.center(), reach, reach);
    }
    painter.setBrush(badgeColour());
    if (position) {
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(badge);
    } else {
        // The empty place, ringed by a hairline so it reads on a pale cap.
        painter.setPen(QPen(Theme::line, scale));
        // Inset by half the pen width so the hairline stays inside the badge's square.
        painter.drawEllipse(badge.adjusted(0.5 * scale, 0.5 * scale, -0.5 * scale, -0.5 * scale));
    }
    if (position) {
        painter.setFont(numberFont(scale));
        painter.setPen(Theme::onAccent);
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, number());
    }

    const qreal right = area.right() - paddingX * scale;
    qreal nameRight = right;
    // The role is placed first, flush to the right padding, and the name gets the room left of it.
    if (const std::optional<QString> shown = role()) {
        const QFont font = roleFont(scale);
        const qreal width = QFontMetricsF(font).horizontalAdvance(*shown);
        const QRectF roleArea(right - width, area.top(), width + 1, area.height());
        painter.setFont(font);
        painter.setPen(roleInk);
        painter.drawText(roleArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *shown);
        nameRight = roleArea.left() - spacing * scale;
    }
    const qreal nameLeft = badge.right() + spacing * scale;
    // Clamped at 0 so a long role never gives the name a negative width.
    const QRectF nameArea(nameLeft, area.top(), std::max<qreal>(0, nameRight - nameLeft), area.height());
    const QFontMetricsF metrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(ink);
    painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(voice.name, Qt::ElideRight, nameArea.width()));
    // Undoes the antialiasing, pen, brush and font set here.
    painter.restore();
}

} // namespace Zozodadi
