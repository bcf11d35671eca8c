#pragma once

#include <chrono>

class QWidget;

namespace Zozodadi::GrowthRoom {

// How much larger, in area, a window's drawing memory is made than the
// window: just under twice, so that Qt keeps it as it is (its X11 backing
// store makes new memory only for a window that outgrows it or needs half
// of it or less).
inline constexpr double reserve = 1.9;

// How long after a window is given room its pages are made ready: past
// the start, whose frames should not share the processor with it, and
// before a user would first size the window.
inline constexpr std::chrono::milliseconds prepareAfter { 1000 };

// Gives `window`'s drawing memory room for the window to grow into, within
// its screen's available area, before its first frame. A window made larger
// draws into the memory it has, instead of new memory the X server maps
// too: the first enlargement then cost the window a whole new frame's worth
// of pages taken one at a time, on both sides, in the middle of the resize.
// The room's pages are mapped on a worker prepareAfter later, while the
// window keeps that memory. Call it once the window has its first size and
// before it is drawn; it does nothing to a window without drawing memory
// yet.
void give(QWidget* window);

} // namespace Zozodadi::GrowthRoom
