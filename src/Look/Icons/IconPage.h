#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace Zozodadi::IconArt {

// The notebook document icon drawn into `box`: a dark page with a folded
// corner, a coloured waveform, the italic tail of the wordmark, and the
// format's badge (`formatSymbol`, from 32 units) or the product name (from 64).
void drawDocument(QPainter& painter, const QRectF& box, const QString& formatSymbol);

} // namespace Zozodadi::IconArt
