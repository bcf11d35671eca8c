#pragma once

#include "Desktop/Formats.h"
#include "Look/Color.h"
#include "Text/DescribedError.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QPainter;

// The two icons of the application, drawn at any size: the application icon
// from its bitmap in the resource bundle, and the notebook document icon from
// vector geometry (a dark page with a folded corner, a coloured waveform, the
// italic tail of the wordmark, and a format badge or the product name).
namespace Zozodadi::IconArt {

inline constexpr QColor background = Color(0x101113);
inline constexpr QColor accent = Color(0x9FC3FF);
// The waveform's palette.
inline constexpr std::array<QColor, 4> voices { Color(0x9FC3FF), Color(0xF2B8A0), Color(0xB9E0B0), Color(0xD9C2F0) };

// A square picture that keeps no pixels of its own: each time it is drawn it
// is drawn afresh, at the resolution of the device it is drawn on.
class Image {
public:
    // Draws the picture into a target rectangle of the painter.
    using Drawing = std::function<void(QPainter&, const QRectF&)>;

    Image(qreal size, Drawing drawing);

    // Width and height, in the units of whoever draws it.
    qreal size() const { return m_size; }
    // Draws the picture stretched into `target`.
    void draw(QPainter& painter, const QRectF& target) const;

private:
    qreal m_size;
    Drawing m_drawing;
};

// Why icon files could not be written; the text is shown to the user as is.
class FileError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// The application icon: the resource bundle's "Reporter/app-icon.png",
// smoothly scaled to whatever it is drawn into. The bitmap is loaded on the
// first drawing; when it is missing the program stops.
Image appIcon(qreal size);

// The notebook document icon. `formatSymbol` names the symbol icon of the
// notebook's production format (empty for none); from 32 units on it is drawn
// on a badge. Without a badge, the product name is written on the page from
// 64 units on.
Image documentIcon(qreal size, const QString& formatSymbol = {});
// The same with the badge of `format`'s symbol; none draws no badge.
Image documentIcon(qreal size, std::optional<FormatKind> format);

// The PNG bytes of `image` drawn into `pixels` x `pixels` pixels (8-bit RGBA,
// one pixel per unit). Throws FileError when no picture comes out.
QByteArray png(const Image& image, int pixels);

// Writes "Zozodadi.icns" (the application icon) and then "Caderno.icns" (the
// document icon without a badge) into `folder`, creating it when missing.
// Each is packed from a temporary "<name>.iconset" folder of PNG files, which
// is removed once its container is written and kept when it could not be.
// Throws FileError at the first failure; a failed first set stops the run.
void renderAll(const QString& folder);

// The application icon's bitmap read from `file`. A missing or unreadable
// file is a packaging fault: the program stops.
QImage loadArtwork(const QString& file);

} // namespace Zozodadi::IconArt
