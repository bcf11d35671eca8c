/*
 * Gives each source kind a short badge label and a spoken name, and paints the badge on a caller's
 * painter. Every size in the badge is multiplied by the same scale, so the square, its corners and
 * its text grow together.
 */
#include "Views/Shared/SourceIcon.h"

#include "Look/Theme.h"

#include <QPainter>

namespace Zozodadi::SourceIcon {

QString label(SourceKind kind)
{
    switch (kind) {
    case SourceKind::pdf:
        return QStringLiteral("PDF");
    case SourceKind::text:
        return QStringLiteral("TXT");
    case SourceKind::web:
        return QStringLiteral("WEB");
    case SourceKind::youtube:
        return QString(QChar(0x25B6));
    case SourceKind::conversation:
        return QString::fromUcs4(U"\U0001F4AC", 1);
    }
    // Reached only for a value outside the enumerators, and then the badge is drawn with no text.
    return {};
}

QString kindName(SourceKind kind)
{
    switch (kind) {
    case SourceKind::pdf:
        return QStringLiteral("PDF");
    case SourceKind::text:
        return QStringLiteral("Texto");
    case SourceKind::web:
        return QStringLiteral("Página web");
    case SourceKind::youtube:
        return QStringLiteral("Vídeo do YouTube");
    case SourceKind::conversation:
        // Falls through to the return below, which also serves any value outside the enumerators.
        break;
    }
    return QStringLiteral("Conversa enviada às fontes");
}

void paint(QPainter& painter, const QPointF& topLeft, SourceKind kind, qreal scale)
{
    // At scale 2 the square is 52 by 52 pixels, with corner radius 12 and the text at 18.
    const QRectF frame(topLeft, QSizeF(side, side) * scale);
    // Saved and restored so the caller's pen, brush, font and hints are unchanged after the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::card);
    painter.drawRoundedRect(frame, 6 * scale, 6 * scale);
    painter.setFont(Theme::text(9 * scale, QFont::DemiBold));
    painter.setPen(Theme::inkDim);
    painter.drawText(frame, Qt::AlignCenter, label(kind));
    painter.restore();
}

} // namespace Zozodadi::SourceIcon
