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

// The whole pixels inside `outline`: what the mask keeps.
QRegion region(const QPainterPath& outline);

// Keeps `menu`'s corners round at `radius` pixels as it sizes itself:
// translucent when it can be, masked when not.
void roundMenu(QWidget* menu, qreal radius);

} // namespace Zozodadi::PopupCorners
