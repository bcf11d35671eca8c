#pragma once

// Whether a control shows the keyboard's focus as the recorder's focus
// edge: the window drawn with the focus on the control against the window
// drawn with the focus parked on the window itself, at the screen's pixels.
// A clear edge is a closed outline that changes clearly and, on its outer
// side, takes the colour of an edge's line; its light never falls on what
// the control drew without it (its text, its symbol).

#include "Views/Shared/ReviewGrab.h"
#include "Views/Styles/FocusEdge.h"
#include "Views/Styles/ReporterCanvas.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace VisibleFocus {

// A pixel changes clearly when one of its channels moves by this much: the
// deck's controls, which only brightened by 26 to 31, did not.
inline constexpr int clearChange = 56;
// How near an edge's line colour a pixel of the line comes, where the line,
// a pixel or two wide, blends with the glow beside it.
inline constexpr int lineTolerance = 48;
// How far round a control its edge may stand, design units: round the
// holder that draws a field's ground (its card, its magnifying glass, its
// button), for one. Nothing else may change there.
inline constexpr qreal holderReach = 60;
// The directions looked along from the middle of the outline, and how many
// of them may cross the line where it runs over something of its own
// colour (a page's edge over a lit key it shows).
inline constexpr int rays = 360;
inline constexpr int openRays = 3;
// How much nearer the edge's colours a pixel comes where the edge's light
// falls on it: the glow over the ground brings it about twice as near, a
// pixel mostly of a label's ink that only borders the glow much less.
inline constexpr int litStep = 24;
// How far from the ground beside it a pixel the edge's light falls on may
// be before it counts as drawn there (the ink of a text, a symbol): the
// ground at the same depth in the directions round it, so that a cap's rim
// or a slot along a whole side is ground.
inline constexpr int coveredInk = 110;
inline constexpr int besideRays = 20;
// How many square design units of what was drawn the light may fall on
// (where the edge's corners cross a rim, say): a text under it is far more.
inline constexpr qreal coveredArea = 6;

// The colours an edge's line is drawn in: the recorder's over most grounds
// and over a lit cap, and any a view adds (a list's rows draw their own).
inline QList<QColor> edgeLines(const QList<QColor>& more = {})
{
    return QList<QColor> { Zozodadi::FocusEdge::line, Zozodadi::FocusEdge::litLine } + more;
}

// One control drawn with and without the focus, in the screen's pixels:
// the place of the control and the room round it where an edge may stand.
struct Grabs {
    QImage focused;
    QImage unfocused;
    QRect place;
    QRect room;
    // Screen pixels per design unit of the control.
    qreal unit = 1;
};

// `stop`, which holds the focus the keyboard gave it, drawn as it is and
// with the focus parked on its window, then given back as Tab gives it.
inline Grabs grabBoth(QWidget* stop)
{
    QWidget* window = stop->window();
    const auto drawn = [&] {
        // What the focus's move asked to be drawn again, drawn first.
        QCoreApplication::processEvents();
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    Grabs grabs;
    grabs.focused = drawn();
    window->setFocus(Qt::OtherFocusReason);
    grabs.unfocused = drawn();
    stop->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const qreal ratio = grabs.focused.devicePixelRatio();
    const QRectF place(QPointF(stop->mapTo(window, QPoint(0, 0))), QSizeF(stop->size()));
    grabs.place = QRectF(place.topLeft() * ratio, place.size() * ratio).toAlignedRect() & grabs.focused.rect();
    grabs.unit = ratio * Zozodadi::designScale(stop);
    const int reach = int(std::ceil(holderReach * grabs.unit));
    grabs.room = grabs.place.adjusted(-reach, -reach, reach, reach) & grabs.focused.rect();
    return grabs;
}

// What is wrong with the focus as `grabs` show it; empty when it shows as a
// clear edge in one of `lines`.
inline QString fault(const Grabs& grabs, const QList<QColor>& lines = edgeLines())
{
    using ReviewGrab::distance;
    const QImage& on = grabs.focused;
    const QImage& off = grabs.unfocused;
    const auto changed = [&](QPoint at) { return distance(on.pixelColor(at), off.pixelColor(at)) >= clearChange; };
    const auto onLine = [&](QPoint at) {
        return std::any_of(lines.cbegin(), lines.cend(),
            [&](const QColor& line) { return distance(on.pixelColor(at), line) <= lineTolerance; });
    };
    QList<QColor> light = lines;
    light << Zozodadi::FocusEdge::glow;
    const auto lit = [&](QPoint at) {
        return std::any_of(light.cbegin(), light.cend(), [&](const QColor& colour) {
            return distance(on.pixelColor(at), colour) + litStep < distance(off.pixelColor(at), colour);
        });
    };

    const auto nearLine = [&](QPoint at, qreal within) {
        const int r = qCeil(within);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const QPoint near = at + QPoint(dx, dy);
                if (dx * dx + dy * dy <= within * within && on.rect().contains(near) && changed(near)
                    && onLine(near))
                    return true;
            }
        return false;
    };

    QRect outline;
    int largest = 0;
    for (int y = grabs.room.top(); y <= grabs.room.bottom(); ++y) {
        for (int x = grabs.room.left(); x <= grabs.room.right(); ++x) {
            largest = std::max(largest, distance(on.pixelColor(x, y), off.pixelColor(x, y)));
            if (changed(QPoint(x, y)))
                outline |= QRect(x, y, 1, 1);
        }
    }
    if (outline.isEmpty())
        return QStringLiteral("no clear change (at most %1 of 255)").arg(largest);

    // Along each direction from the middle, from outside inwards: the first
    // pixels that changed clearly hold one of a line's colour, and past them
    // lies the band of the edge's glow. Half-pixel steps.
    const QPointF middle = QRectF(outline).center();
    const qreal line = (Zozodadi::FocusEdge::lineWidth + 1) * grabs.unit + 2;
    const qreal band = (Zozodadi::FocusEdge::glowWidth + 1) * grabs.unit + 1;
    const qreal far = std::hypot(outline.width(), outline.height());
    QList<QList<QPoint>> across(rays);
    QStringList open;
    for (int i = 0; i < rays; ++i) {
        const qreal angle = 2 * M_PI * i / rays;
        const QPointF direction(std::cos(angle), std::sin(angle));
        std::optional<qreal> entered;
        bool lined = false;
        for (qreal t = far; t >= 0; t -= 0.5) {
            const QPoint at = (middle + direction * t).toPoint();
            if (!outline.contains(at))
                continue;
            if (!entered) {
                if (!changed(at))
                    continue;
                entered = t;
                // The line is near where the change begins, whichever way
                // the direction crosses it (along a long side, say).
                lined = nearLine(at, line);
            }
            if (*entered - t > band)
                break;
            across[i] << at;
        }
        if (!lined)
            open << QString::number(i * 360 / rays);
    }
    if (open.size() > openRays)
        return QStringLiteral("no closed edge: from its middle, %1 of %2 directions meet no line (at %3°; %4 x %5 "
                              "pixels changed, at most %6 of 255)")
            .arg(open.size())
            .arg(rays)
            .arg(open.mid(0, 8).join(QLatin1Char(',')))
            .arg(outline.width())
            .arg(outline.height())
            .arg(largest);

    // What the light fell on past the line, under the glow, that stood out
    // of the ground beside it: a text the edge lies over reaches in there,
    // where a cap's rim or a slot beside the control ends at the line.
    const qsizetype pastLine = qCeil(2 * Zozodadi::FocusEdge::lineWidth * grabs.unit);
    const auto byLightness = [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); };
    QSet<QPoint> covered;
    QRect coveredBounds;
    for (int i = 0; i < rays; ++i) {
        for (qsizetype k = pastLine; k < across[i].size(); ++k) {
            const QPoint at = across[i][k];
            if (!lit(at))
                continue;
            QList<QColor> beside;
            for (int j = i - besideRays; j <= i + besideRays; ++j) {
                const QList<QPoint>& other = across[(j + rays) % rays];
                if (k < other.size())
                    beside << off.pixelColor(other[k]);
            }
            std::nth_element(beside.begin(), beside.begin() + beside.size() / 2, beside.end(), byLightness);
            if (distance(off.pixelColor(at), beside[beside.size() / 2]) > coveredInk) {
                covered.insert(at);
                coveredBounds |= QRect(at, QSize(1, 1));
            }
        }
    }
    if (covered.size() / (grabs.unit * grabs.unit) >= coveredArea)
        return QStringLiteral("the edge lies over what was drawn there: %1 pixels within (%2, %3) %4 x %5, the "
                              "control at (%6, %7)")
            .arg(covered.size())
            .arg(coveredBounds.x())
            .arg(coveredBounds.y())
            .arg(coveredBounds.width())
            .arg(coveredBounds.height())
            .arg(grabs.place.x())
            .arg(grabs.place.y());
    return {};
}

// The control without and with the focus side by side, with the room round
// it, for a review sheet.
inline QImage pair(const Grabs& grabs)
{
    const QRect room = grabs.room;
    QImage both(room.width() * 2 + 4, room.height(), QImage::Format_RGB32);
    both.fill(QColor(0x50, 0x50, 0x50));
    QPainter painter(&both);
    QImage off = grabs.unfocused.copy(room);
    QImage on = grabs.focused.copy(room);
    off.setDevicePixelRatio(1);
    on.setDevicePixelRatio(1);
    painter.drawImage(0, 0, off);
    painter.drawImage(room.width() + 4, 0, on);
    return both;
}

// Pairs packed in rows, written for review as atScreenRatio(`name`).png.
inline void writeSheet(const QList<QImage>& pairs, const QString& name)
{
    const int gap = 8;
    int width = qRound(1400 * ReviewGrab::screenRatio());
    for (const QImage& each : pairs)
        width = std::max(width, each.width());
    QList<QPoint> places;
    QPoint at(0, 0);
    int rowHeight = 0;
    for (const QImage& each : pairs) {
        if (at.x() > 0 && at.x() + each.width() > width) {
            at = QPoint(0, at.y() + rowHeight + gap);
            rowHeight = 0;
        }
        places << at;
        at.rx() += each.width() + gap;
        rowHeight = std::max(rowHeight, each.height());
    }
    QImage sheet(width, std::max(1, at.y() + rowHeight), QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < pairs.size(); ++i)
        painter.drawImage(places[i], pairs[i]);
    painter.end();
    sheet.save(ReviewGrab::folder() + QLatin1Char('/') + ReviewGrab::atScreenRatio(name) + QLatin1String(".png"));
}

// What a screen reader calls a stop, or its class when it has no name.
inline QString nameOf(QWidget* stop)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(stop);
    const QString name = element ? element->text(QAccessible::Name) : QString();
    return name.isEmpty() ? QString::fromLatin1(stop->metaObject()->className()) : name;
}

// The stops a walk met, and what was wrong with the focus on each, "name:
// fault".
struct Walk {
    QStringList met;
    QStringList faults;
};

// Tab round the window of the focus from where it is until it comes back
// (or leaves the window), each stop checked as it shows its focus in one of
// `lines`; the pairs go on a review sheet `sheet`.
inline Walk walk(const QString& sheet, const QList<QColor>& lines = edgeLines(), int most = 80)
{
    Walk walked;
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        walked.faults << QStringLiteral("(no focus to start from)");
        return walked;
    }
    QWidget* window = start->window();
    QList<QImage> pairs;
    QWidget* focused = start;
    for (int i = 0; i < most; ++i) {
        const Grabs grabs = grabBoth(focused);
        pairs << pair(grabs);
        walked.met << nameOf(focused);
        if (const QString why = fault(grabs, lines); !why.isEmpty())
            walked.faults << walked.met.last() + QStringLiteral(": ") + why;
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        if (!focused || focused->window() != window || focused == start)
            break;
    }
    writeSheet(pairs, sheet);
    return walked;
}

} // namespace VisibleFocus
