#pragma once

#include <QByteArray>
#include <QSizeF>
#include <memory>

class QSvgRenderer;

// SVG documents that come from the service, checked before anything draws
// them: a document too large to read, or too large to draw, is refused, and
// so is one that names anything outside itself (a picture on the disk, an
// external entity, a style sheet to import), which the renderer would go and
// read. What passes is drawn by the renderer on the painter it is given, so
// only the part on screen ever becomes pixels.
namespace Zozodadi::SafeSvg {

// The largest document read, in bytes.
inline constexpr qsizetype maxBytes = 4 * 1024 * 1024;
// The largest drawn side, in units of the document's natural size.
inline constexpr qreal maxSide = 16384;

// Whether the document refers to anything but itself: an "href" that is not
// a fragment ("#id") or inline data ("data:"), a "url(...)" that is not a
// fragment, an "@import", or an entity declared with a system or public id.
// A document that does not read as XML counts as naming outside files.
bool namesOutsideFiles(const QByteArray& bytes);

// The renderer of `bytes`; null when they are empty, compressed, larger than
// maxBytes, not a valid SVG document, name outside files, or have a natural
// size that is empty or exceeds maxSide on either side.
std::unique_ptr<QSvgRenderer> load(const QByteArray& bytes);

} // namespace Zozodadi::SafeSvg
