#pragma once

#include "Look/Color.h"

#include <QString>

class QMenu;
class QMenuBar;

namespace Zozodadi::MenuLook {

// Menus stand on the face's warm paper: the page background, a rule-coloured
// edge with round corners, rows roomy enough to aim at, the accent under the
// row pointed at. Menus keep the system's text size whatever the face's
// scale, so these are pixels.
inline constexpr int radius = 8;
inline constexpr int rowHeight = 28;
inline constexpr int textSize = 13;

// The menu bar over the dark face: light text on the window's own dark.
inline constexpr QColor barBackground = Color(0x272826);
inline constexpr QColor barText = Color(0xDEDEDA);
inline constexpr QColor barHover = Color(0x3A3B37);

// The style of a menu, and of a menu bar with the menus it opens.
QString menuStyle();
QString barStyle();

// Gives `menu` the paper look and round corners; call before it first shows.
void apply(QMenu* menu);
// Gives `bar` its legible look and each of its menus the paper one; call
// once its menus are added.
void apply(QMenuBar* bar);

} // namespace Zozodadi::MenuLook
