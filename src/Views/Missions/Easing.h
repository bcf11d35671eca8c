#pragma once

#include <QEasingCurve>

namespace Zozodadi::Easing {

// The ease-out of the pane's transitions (rows joining a list, a list
// gliding to its end): fast at first, settling gently, as the cubic curve
// through (0, 0), (0.58, 1).
QEasingCurve easeOut();

} // namespace Zozodadi::Easing
