#pragma once

#include <QPainterPath>
#include <QRegion>
#include <QSize>

class QWidget;

namespace Zozodadi::PopupCorners {

// Round corners for a window of its own: a popover, a menu. Where a
// compositor blends windows the popup is made translucent and paints its
// own smooth outline. Where none does (a bare X server, an off-screen
// surface) a translucent pixel shows black, so the popup stays opaque and a
// mask cuts away what lies outside its outline.

// Whether windows on this display can be translucent: Wayland always, X11
// while a compositing manager runs, nothing else.
bool translucencyAvailable();

// Readies `popup` before it is first shown, choosing translucency or the
// mask; true when it is translucent.
bool prepare(QWidget* popup);

// The pixels whose middles lie inside `outline`: what the mask keeps.
QRegion region(const QPainterPath& outline);

// The same cut on a screen of `ratio` pixels per point, in those pixels:
// `outline` (in points) scaled, then cut pixel by pixel.
QRegion deviceRegion(const QPainterPath& outline, qreal ratio);

// Cuts `popup` to `outline` (in points) in the screen's own pixels: on X11
// at a ratio other than 1 by shaping the window itself, since a mask set
// through Qt is cut in whole points and scaled up; elsewhere by the mask.
void cut(QWidget* popup, const QPainterPath& outline);

// Keeps `menu`'s corners round at `radius` pixels as it sizes itself:
// translucent when it can be, masked when not.
void roundMenu(QWidget* menu, qreal radius);

} // namespace Zozodadi::PopupCorners
