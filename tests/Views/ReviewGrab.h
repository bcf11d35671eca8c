#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <cmath>

// Grabs of the look for a person to review, written to the build folder's
// artwork-review/, and the pixel arithmetic the tests check them with.
namespace ReviewGrab {

inline QString folder()
{
    const QString path = QStringLiteral(ZOZODADI_BUILD_DIR "/artwork-review");
    QDir().mkpath(path);
    return path;
}

inline QString bundleFile(const QString& relative)
{
    return QStringLiteral(ZOZODADI_APP_DIR "/Resources/Zozodadi_Zozodadi.bundle/") + relative;
}

// The widget as drawn, at one pixel per unit, also written as `name`.png.
inline QImage grab(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(folder() + QLatin1Char('/') + name + QLatin1String(".png"));
    return image;
}

inline double luminance(QRgb pixel)
{
    return 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
}

// The mean colour of a rectangle.
inline QColor mean(const QImage& image, const QRect& area)
{
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
            ++count;
        }
    }
    return QColor(qRound(r / count), qRound(g / count), qRound(b / count));
}

inline double meanLuminance(const QImage& image, const QRect& area)
{
    return luminance(mean(image, area).rgb());
}

// The largest channel difference of two colours.
inline int distance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// `over` drawn at `opacity` on `under`.
inline QColor blend(const QColor& over, const QColor& under, double opacity)
{
    const auto mix = [&](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// A lit key cap reads amber: an orange-to-yellow hue with clear colour, not
// the near-white of the unlit ivory cap nor the white or grey of a light
// that clipped.
inline bool isAmber(const QColor& colour)
{
    const int hue = colour.hsvHue();
    return hue >= 30 && hue <= 55 && colour.hsvSaturationF() >= 0.3f;
}

inline bool isIvory(const QColor& colour)
{
    return colour.hsvSaturationF() < 0.15f;
}

inline QString describe(const QColor& colour)
{
    return QStringLiteral("%1 (hue %2, saturation %3)")
        .arg(colour.name())
        .arg(colour.hsvHue())
        .arg(double(colour.hsvSaturationF()), 0, 'f', 2);
}

} // namespace ReviewGrab
