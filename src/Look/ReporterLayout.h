#pragma once

#include <QRectF>
#include <QSizeF>

namespace Zozodadi::ReporterLayout {

// The design space of the recorder face: origin top-left, y downwards. Its
// width is also the reference width of every crop of the face's bitmaps.
inline constexpr QSizeF size { 1536, 1024 };
// The smallest content size of the main window (and of the review snapshots).
inline constexpr QSizeF minimum { 1120, 747 };
// The paper page on the face, where the main window shows the current page.
inline constexpr QRectF paper { 978, 178, 490, 662 };

// The uniform scale that shows the whole design space in `content`, drawn
// from the top-left corner.
qreal scale(const QSizeF& content);

} // namespace Zozodadi::ReporterLayout
