#pragma once

#include "Look/Color.h"

#include <QColor>
#include <QRectF>

class QAbstractButton;
class QAbstractScrollArea;
class QPainter;
class QWidget;

namespace Zozodadi {

// How the recorder shows keyboard focus, in place of the system's focus
// ring: a warm amber edge just inside the control, a crisp line over a soft
// glow, like the light of a lit key. Each look draws it for the control it
// paints (key caps, press buttons, the invisible areas of the deck).
namespace FocusEdge {

inline constexpr QColor line = Color(0xE39A2F);
inline constexpr QColor glow = Color(0xFFCB6C);
// The line over a lit cap, whose own amber the line above would melt into:
// a hotter light, clear of both the cap's face and its darker rim.
inline constexpr QColor litLine = Color(0xD4400C);
// Design units.
inline constexpr qreal lineWidth = 2;
inline constexpr qreal glowWidth = 5;
inline constexpr qreal radius = 5;
// The room a control that is only its label (a text, a symbol) keeps round
// its ink for the edge drawn inside it: the glow and a gap past it.
inline constexpr qreal room = glowWidth + 2;

// What the edge is drawn on: most grounds, or a lit cap.
enum class Ground { plain, lit };

// Whether `widget` shows the edge now: it holds the keyboard focus, and the
// keyboard is in use in its window (a key was pressed there, or Tab moved
// the focus), or in the window a sheet of it stands over, or in the window
// it was opened from (openFrom); a window that only gave itself its first
// focus shows none until a key is pressed in it.
bool shows(const QWidget* widget);

// Takes the keyboard's use on to `window`, about to open from `opener`:
// when the keyboard has moved the focus in `opener`, the user is on the keys,
// and the focus the new window gives itself shows at once, as it would
// after a Tab there.
void openFrom(QWidget* window, const QWidget* opener);

// Draws the edge inside `rect` (painter units); `scale` turns design units
// into painter units.
void paint(
    QPainter& painter, const QRectF& rect, qreal scale, qreal cornerRadius = radius, Ground ground = Ground::plain);
// The same edge round the ellipse inscribed in `rect`.
void paintRound(QPainter& painter, const QRectF& rect, qreal scale, Ground ground = Ground::plain);

// Makes `area` show the edge round its visible part while it holds the
// focus, over what it shows.
void showOn(QAbstractScrollArea* area);

// Repaints `holder` whenever `stop`, a field it holds, takes or loses the
// focus: for a holder that draws the field's ground, and the edge round it
// while the field shows the focus.
void repaintWith(QWidget* holder, QWidget* stop);

// Lets `button` take the focus from the keyboard only, not from a click
// (unless its owner chose otherwise): the edge then shows only where the
// keyboard put it, and a click leaves the focus where it was, in a field
// being typed in, say.
void keyboardOnly(QAbstractButton* button);

// Lets Return and Enter press `button` as Space does while it holds the
// focus: the button is shown held for a moment and then clicked.
void pressWithReturn(QAbstractButton* button);

} // namespace FocusEdge

} // namespace Zozodadi
