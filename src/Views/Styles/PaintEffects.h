#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSizeF>
#include <functional>

namespace Zozodadi::PaintEffects {

// Adds `amount` (-1...1) to the red, green and blue of every pixel, as a
// brightness adjustment does; transparent pixels stay transparent.
void shiftBrightness(QImage& image, qreal amount);

// The shadow of `image`: its alpha, blurred by `radius` pixels and filled
// with `color`, on an image grown by `margin` pixels on every side.
QImage shadowOf(const QImage& image, const QColor& color, qreal radius, int margin);

// Device pixels per unit of `painter`, across and down: its whole transform
// to the device (a QPainter::scale() of its own, a widget's design scale,
// the device pixel ratio), so that a picture made at this size and drawn
// into a rectangle of the painter lands on the device pixel for pixel.
QSizeF deviceScale(const QPainter& painter);

// The picture cached under `key`, made by `render` (in device pixels) the
// first time it is asked for. Faces are drawn from such pictures so that
// drawing does no image work.
QPixmap cached(const QString& key, const std::function<QImage()>& render);

// Draws a picture made at deviceScale() size over `target`, whole.
void drawDevicePicture(QPainter& painter, const QRectF& target, const QPixmap& picture);

// Calls `draw` once for each band of at most 64 device pixel rows of `area`
// (in the painter's coordinates as they stand, before any transform of the
// drawing's own), with the painter clipped to that band. Qt's raster engine
// hands a fill of more rows than that to its thread pool, and for the small
// areas a frame of animation repaints, waking the threads costs far more
// than the fill itself; drawn band by band, the same pixels come out.
void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& draw);

// Copies the part `from` of `picture` to `to`, both in device pixels, the
// painter drawing in device pixels (no transform but the device's ratio
// undone), in bands of at most 64 rows as paintInBands() does, but without
// clipping: a clip set for a band costs the raster engine buffers as tall as
// the whole device, for every band, and a picture copied whole to device
// pixels needs none.
void copyInBands(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from);

// Copies the part `from` of an opaque `picture` (32 bits a pixel, RGB32) to
// `to`, both in device pixels as for copyInBands(), writing the rows
// straight into the picture `painter` draws into, within the area the
// painter may draw (its device's clip). Through the painter a region of many
// rectangles costs each rectangle a pass of the raster engine's generic
// path; a face copying its unchanging picture back under what moves only
// needs its rows. When the painter does not draw straight into an image of
// 32-bit pixels at whole device pixels, or has a clip, composition or
// opacity of its own, the copy is left to copyInBands().
void copyOpaque(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from);

// Draws the part `from` of `picture` (premultiplied alpha) at `to` over the
// part of the same size at `backdropFrom` of an opaque `backdrop` (RGB32),
// as copyOpaque() of the backdrop followed by copyInBands() of the picture
// would, but writing each pixel of the painter's picture once, within its
// device's clip: a part drawn over what it moves across (a turning reel over
// the deck seen through its windows) would otherwise be written twice a
// frame, half of it to be hidden at once. `mirrored`, the part is drawn
// flipped left to right. The same painters as for copyOpaque() are left to
// those two.
void composeOver(QPainter& painter, const QPoint& to, const QImage& picture, const QRect& from,
    const QImage& backdrop, const QPoint& backdropFrom, bool mirrored = false);

// Maps the memory of the picture `painter` draws into (a window's backing
// store) into the process at once, the first time it draws into that
// picture: a face covering its window writes every page of a new backing
// store in its first frame, and one page at a time they cost several times
// the copy on a virtual machine (Libraries/MemoryPages.h).
void mapTargetAtOnce(QPainter& painter);

} // namespace Zozodadi::PaintEffects
