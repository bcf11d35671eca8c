#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <optional>

// SVG documents that come from the service, checked before anything draws
// them: a document too large to read, too large to draw or too much work to
// draw is refused, and so is one that names anything outside itself (a
// picture on the disk, an external entity, a style sheet to import), which
// the renderer would go and read. Checking and drawing touch no shared state,
// so both may run off the GUI thread.
namespace Zozodadi::SafeSvg {

// The largest document read, in bytes.
inline constexpr qsizetype maxBytes = 4 * 1024 * 1024;
// The largest drawn side, in units of the document's natural size.
inline constexpr qreal maxSide = 16384;
// The most elements drawing a document may take, each <use> counted as the
// copy of what it refers to. A few kilobytes of references nested a few
// levels deep otherwise ask the renderer for millions of shapes on every
// paint; a flow diagram of a long mission stays in the thousands.
inline constexpr qint64 maxDrawnElements = 100000;
// The most pixels a drawn picture holds: a larger one is drawn at a lower
// resolution and shown enlarged.
inline constexpr qint64 maxPicturePixels = 32 * 1024 * 1024;

// Whether the document refers to anything but itself: an "href" that is not
// a fragment ("#id") or inline data ("data:"), a "url(...)" that is not a
// fragment, an "@import", or an entity declared with a system or public id.
// A document that does not read as XML counts as naming outside files.
bool namesOutsideFiles(const QByteArray& bytes);

// How many elements drawing the document takes: every element once, and
// every <use> once more for each element of what it refers to, however deep
// the references go. Counting stops past maxDrawnElements (the answer is
// then maxDrawnElements + 1); none when references form a loop or the
// document does not read as XML.
std::optional<qint64> drawnElements(const QByteArray& bytes);

// A document that passed every check, with its natural size.
struct Document {
    QByteArray bytes;
    QSize naturalSize;
};

// The document of `bytes`; none when they are empty, compressed, larger than
// maxBytes, not a valid SVG document, name outside files, take more than
// maxDrawnElements to draw, or have a natural size that is empty or exceeds
// maxSide on either side.
std::optional<Document> check(const QByteArray& bytes);

// The document drawn to fill `pixels` (cut down to maxPicturePixels, keeping
// its proportions), on a transparent ground; a null image for an empty size.
QImage picture(const Document& document, QSize pixels);

} // namespace Zozodadi::SafeSvg
