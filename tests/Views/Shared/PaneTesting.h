#pragma once

// Shared by the pane view tests: a sheet of window paper to put widgets on,
// a reduced-motion choice kept in a temporary file, and where a grab shows
// something other than the paper.

#include "Look/MotionPreference.h"
#include "Look/Theme.h"
#include "Views/Shared/ReviewGrab.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace PaneTesting {

// The window background in the ink colour and the pane's default face.
class Paper : public QWidget {
public:
    explicit Paper(QSize size)
    {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Zozodadi::Theme::background);
        colours.setColor(QPalette::WindowText, Zozodadi::Theme::ink);
        setPalette(colours);
        setFont(Zozodadi::Theme::text(13));
        resize(size);
    }
};

// A motion choice of its own, stored in a temporary defaults file.
class Motion {
public:
    explicit Motion(bool reduce = false)
        : m_preference(
            std::make_shared<QSettings>(m_folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat))
    {
        m_preference.setReduceMotion(reduce);
    }
    Zozodadi::MotionPreference& preference() { return m_preference; }

private:
    QTemporaryDir m_folder;
    Zozodadi::MotionPreference m_preference;
};

inline bool marked(const QImage& image, int x, int y, int tolerance)
{
    return ReviewGrab::distance(image.pixelColor(x, y), Zozodadi::Theme::background) > tolerance;
}

// The smallest rectangle within `area` holding every pixel that differs from
// the paper by more than `tolerance`; empty when there is none.
inline QRect markedBounds(const QImage& image, const QRect& area, int tolerance = 24)
{
    QRect bounds;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (marked(image, x, y, tolerance))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The runs of rows within `area` that hold marks, as [top, bottom] pairs:
// the lines of text set there.
inline QList<QPair<int, int>> markedBands(const QImage& image, const QRect& area, int tolerance = 24)
{
    QList<QPair<int, int>> bands;
    bool inBand = false;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        bool any = false;
        for (int x = within.left(); x <= within.right() && !any; ++x)
            any = marked(image, x, y, tolerance);
        if (any && !inBand)
            bands.append({ y, y });
        if (any)
            bands.last().second = y;
        inBand = any;
    }
    return bands;
}

// The darkest pixel within `area`: the full colour of thin text or art whose
// edges blend into the paper.
inline QColor strongest(const QImage& image, const QRect& area)
{
    QColor darkest = Zozodadi::Theme::background;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (ReviewGrab::luminance(image.pixel(x, y)) < ReviewGrab::luminance(darkest.rgb()))
                darkest = image.pixelColor(x, y);
    return darkest;
}

// A click that goes through the window system, as a user's does: while a
// popup is open, it is the popup that receives it (QTest::mouseClick on a
// widget would hand it to the widget directly).
inline void click(QWidget* target, QPoint position)
{
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, position));
    QCoreApplication::processEvents();
}

inline void click(QWidget* target)
{
    click(target, target->rect().center());
}

// The design space at full size and at the smallest window.
inline constexpr qreal smallestScale = 1120.0 / 1536;

// Data rows "1.00" and "0.73" of a column "scale".
inline void addScaleRows()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1.00") << 1.0;
    QTest::newRow("0.73") << smallestScale;
}

inline QString scaleName(qreal scale)
{
    return QString::number(scale, 'f', 2);
}

// Types `text` key by key, as a keyboard does (QTest::keyClicks takes only
// ASCII); a line feed is the Return key.
inline void type(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        if (character == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Why `label` does not show the whole of its text: each of its lines
// within its width, or wrapped within its height; empty when it does.
inline QString cutIn(const QLabel* label)
{
    using namespace Qt::StringLiterals;
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        return needed <= label->height() ? QString() : u"%1 high in %2"_s.arg(needed).arg(label->height());
    }
    const QFontMetrics metrics(label->font());
    int needed = 0;
    const QStringList lines = label->text().split(u'\n');
    for (const QString& line : lines)
        needed = std::max(needed, metrics.horizontalAdvance(line));
    const QRect room = label->contentsRect();
    if (needed > room.width())
        return u"%1 wide in %2, not wrapped"_s.arg(needed).arg(room.width());
    const int high = metrics.lineSpacing() * (int(lines.size()) - 1) + metrics.height();
    return high <= room.height() ? QString() : u"%1 lines, %2 high in %3"_s.arg(lines.size()).arg(high).arg(room.height());
}

} // namespace PaneTesting
