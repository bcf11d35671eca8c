#pragma once

#include "Models/Contracts/Source.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace Zozodadi::SourceIcon {

// The side of the square badge, in design units.
inline constexpr qreal side = 26;

// The badge's text: "PDF", "TXT", "WEB", "▶" (U+25B6 alone) or "💬"
// (U+1F4AC), never with a variation selector.
QString label(SourceKind kind);

// What the badge stands for, in words: "PDF", "Texto", "Página web",
// "Vídeo do YouTube", "Conversa enviada às fontes". The source detail's
// description starts with them, and a screen reader hears them for the
// badge it skips.
QString kindName(SourceKind kind);

// Draws the badge of `kind` with its top-left corner at `topLeft` (pixels of
// the painter), at `scale` pixels per design unit: the label in the text
// face at 9, semibold, dimmed ink, centred on a card-coloured square with
// corners of radius 6.
//
// The badge is drawn by the view that holds it rather than being a widget
// of its own, so it forms no accessible element: a screen reader skips it.
void paint(QPainter& painter, const QPointF& topLeft, SourceKind kind, qreal scale);

} // namespace Zozodadi::SourceIcon
