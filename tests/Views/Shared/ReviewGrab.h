#pragma once

#include "Look/Theme.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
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

// The screen's device pixels per unit: 1, or 2 when the test runs again on
// a screen of twice the density (zozodadi_add_test_at_double_density).
inline qreal screenRatio()
{
    return qApp->devicePixelRatio();
}

// `name` on a screen of one pixel per unit, "`name`@2x" on one of twice the
// density.
inline QString atScreenRatio(const QString& name)
{
    const qreal ratio = screenRatio();
    return qFuzzyCompare(ratio, 1.0) ? name : QStringLiteral("%1@%2x").arg(name).arg(ratio);
}

// The widget (a whole window, or one part of it) as the screen shows it, at
// the screen's pixel density, written as atScreenRatio(`name`).png. The
// image has the screen's pixels: twice the widget's size on a 2x screen.
inline QImage grabOnScreen(QWidget* widget, const QString& name)
{
    return grab(widget, atScreenRatio(name));
}

// A grab on the screen brought back to one pixel per unit, for checks
// written in the widget's own pixels.
inline QImage inUnits(const QImage& screen, QSize units)
{
    return screen.size() == units
        ? screen
        : screen.scaled(units, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

// A row of equal cells on the window background, one widget in each.
class Stage : public QWidget {
public:
    static constexpr int gap = 16;

    Stage(QSize cell, int count)
        : m_cell(cell)
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Zozodadi::Theme::background);
        colours.setColor(QPalette::WindowText, Zozodadi::Theme::ink);
        setPalette(colours);
        resize(gap + count * (cell.width() + gap), cell.height() + 2 * gap);
    }

    QRect cell(int index) const { return QRect(QPoint(gap + index * (m_cell.width() + gap), gap), m_cell); }

    template <typename W> W* add(int index, W* widget)
    {
        widget->setParent(this);
        widget->setGeometry(cell(index));
        return widget;
    }

private:
    QSize m_cell;
};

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

// How far evenly spaced samples stray, at most, from the straight line
// that fits them best: a gentle gradient strays little, speckles much.
inline double departureFromLine(const QList<double>& values)
{
    const int n = int(values.size());
    if (n < 3)
        return 0;
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (int i = 0; i < n; ++i) {
        sumX += i;
        sumY += values[i];
        sumXX += double(i) * i;
        sumXY += i * values[i];
    }
    const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    const double offset = (sumY - slope * sumX) / n;
    double worst = 0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(values[i] - (offset + slope * i)));
    return worst;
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

// A lit key beside an unlit one: amber between orange and yellow (hue 30°
// to 50°), its colour far stronger than the unlit ivory cap's.
inline bool isLitBeside(const QColor& lit, const QColor& unlit)
{
    return lit.hsvHue() >= 30 && lit.hsvHue() <= 50 && lit.hsvSaturationF() >= unlit.hsvSaturationF() + 0.25f;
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
