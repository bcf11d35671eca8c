#pragma once

#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QSize>

class QWidget;

namespace Zozodadi {

namespace WindowFit {

// Where a window goes on the screen, and how large, so that it lies wholly
// in `area` (the screen's available area: without the desktop's panels):
// its content is `size` cut to what the area holds once the frame's
// `frame` margins are added, and its frame is centred over `anchor` (the
// frame of the window it opens from, or of the part of it marked by
// centreOver(); an empty one centres it in the area),
// then moved in as far as needed. Returns the content's rectangle.
QRect place(QSize size, QMargins frame, const QRect& anchor, const QRect& area);

// Sizes and places `window`, not yet shown, by place() on the screen of
// `anchor`, over that window. A window manager only reports a window's
// frame once it is shown: until then the frame is the one the window
// manager said it puts round a window of its kind (WindowManagerFrame),
// else that of the window in front. A window held at a fixed size that the
// area cannot hold keeps its size and is placed at the area's top-left
// corner.
void fit(QWidget* window, const QWidget* anchor);

// The height the content of `window` may take on its screen: the
// available height less its frame (once shown; before, the frame it will
// get, as fit() takes it).
int room(const QWidget* window);
// The size the content of `window` may take on its screen: the available
// area less its frame, taken as room() takes it.
QSize roomSize(const QWidget* window);

// Keeps `window` (a top-level widget) wholly within the available area of
// its screen from now on: whenever it is shown or changes size (a section
// that appears makes it taller) it is cut to what the area holds, as far as
// its minimum size lets it, and moved in from any edge it passes, its
// frame's top (the title bar) included; and again when its layout changes
// (a smaller minimum lets it be cut further) and once the window manager
// has framed it. A sheet or an alert (a window with a parent) opens
// centred over the window it belongs to each time it is shown; a window of
// its own the first time over the window in front, unless the application
// placed it already (fit()). Its place is otherwise left as it is. Left
// alone while maximised, full screen or minimised. The keeper is owned by
// the window; keeping a window twice is keeping it once.
void keep(QWidget* window);

// Marks `part` (a widget inside a window) as what the windows, sheets and
// alerts that open over its window are centred over, instead of the
// window's whole frame: the main window's face, which the window may show
// with a band beside it (maximised) and under the menu bar. Only while it
// is shown; the mark goes with the widget.
void centreOver(QWidget* part);

// Keeps every window and dialog of the application as keep() does, from
// its first show on: those made by Qt (message boxes, file dialogs) and by
// modules that know nothing of this one too. Popups, tool tips and menus
// are Qt's to place. Installed once by the application.
void keepEveryWindow();

} // namespace WindowFit

// The whole content of a window held at its content's size (a layout with
// QLayout::SetFixedSize round this), which scrolls only where the screen
// is too short for it: as large as `content` asks, at its width, up to
// WindowFit::room() high, with a vertical scroll bar beside it past that.
// Frameless and without a background of its own, so the window's paper
// shows through.
class FittedScroll : public QScrollArea {
public:
    explicit FittedScroll(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
};

} // namespace Zozodadi
