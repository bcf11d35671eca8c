// Pixel measures shared by the artwork tests: colours as a person sees them
// over the window background, and the contrast ratio between two colours.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace ArtworkSampling {

// The main window's background, under every transparent pixel of the face.
inline QColor windowBackground()
{
    return QColor(0x27, 0x28, 0x26);
}

inline QColor composited(QRgb pixel, const QColor& under = windowBackground())
{
    const double a = qAlpha(pixel) / 255.0;
    const auto mix = [a](int over, float base) { return float(over / 255.0 * a + double(base) * (1 - a)); };
    return QColor::fromRgbF(
        mix(qRed(pixel), under.redF()), mix(qGreen(pixel), under.greenF()), mix(qBlue(pixel), under.blueF()));
}

// Relative luminance of an sRGB colour (0 black .. 1 white).
inline double luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(double(colour.redF())) + 0.7152 * linear(double(colour.greenF()))
        + 0.0722 * linear(double(colour.blueF()));
}

// Contrast ratio, 1 (none) .. 21 (black on white); text wants 4.5, marks 3.
inline double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A rectangle in design units (1536 wide) as pixels of a bitmap of any width.
inline QRect pixels(const QImage& image, const QRectF& design, double designWidth = 1536)
{
    const double scale = image.width() / designWidth;
    return QRectF(design.x() * scale, design.y() * scale, design.width() * scale, design.height() * scale)
        .toAlignedRect()
        .intersected(image.rect());
}

struct Coverage {
    double passing = 0; // share of the sampled pixels that reach the contrast
    QColor mean; // the region's average colour
};

// How much of a design rectangle reads against a foreground colour.
inline Coverage coverage(const QImage& image, const QRectF& design, const QColor& foreground, double minimumContrast,
    double designWidth = 1536)
{
    const QRect area = pixels(image, design, designWidth);
    qint64 count = 0;
    qint64 passing = 0;
    double r = 0;
    double g = 0;
    double b = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor colour = composited(image.pixel(x, y));
            ++count;
            passing += contrast(colour, foreground) >= minimumContrast ? 1 : 0;
            r += double(colour.redF());
            g += double(colour.greenF());
            b += double(colour.blueF());
        }
    }
    if (count == 0) {
        return {};
    }
    return { double(passing) / double(count), QColor::fromRgbF(float(r / count), float(g / count), float(b / count)) };
}

} // namespace ArtworkSampling
