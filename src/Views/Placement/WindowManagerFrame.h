#pragma once

#include <QEvent>
#include <QMargins>
#include <optional>

class QScreen;
class QWidget;

namespace Zozodadi::WindowManagerFrame {

// The frame (title bar and borders) the desktop's window manager will put
// round a new window of ours, a dialog's or a main window's, in the
// screen's device-independent pixels, rounded up: asked of the window
// manager before any window is shown (X11's _NET_REQUEST_FRAME_EXTENTS),
// once for each kind, and kept. None where the platform has no window
// manager to ask (the offscreen platform, a bare X server), where it does
// not offer the request, or where it does not answer within
// `answerLimitMs`: a window placed then learns its frame once it is shown.
std::optional<QMargins> expected(bool dialog, const QScreen* screen);

// The frame the window manager has put round `window` (a window of ours
// that exists on the display, shown or about to be), or has said it will
// put round it (_NET_FRAME_EXTENTS, which the window manager keeps as the
// window's decorations change), rounded up as expected() is. Where it has
// said nothing yet and `ask` holds, asked first, as expected() asks: the
// answer is the window's own, fit for what it is (a dialog of a fixed size
// has no handle to resize it by). None where the window manager tells
// nothing. Read from the display once, and again only after the window
// manager has changed it.
std::optional<QMargins> told(const QWidget* window, bool ask);

// Posted to a window of ours when the window manager changes what it says
// of its frame (told() then asks again): the frame it gets as the window
// manager frames it may be other than the one it said, and may come after
// the window's last move.
QEvent::Type changedEvent();

// How long the window manager may take to answer, on the GUI thread: it
// answers as soon as it reads the request, well within a frame.
inline constexpr int answerLimitMs = 250;

} // namespace Zozodadi::WindowManagerFrame
