#pragma once

#include <functional>

class QWidget;

// A list that keeps the keyboard's focus itself and moves a current item
// within it (the notebook's lists, the mission log, the account's voices)
// tells a screen reader that the current item has the focus. Qt tells the
// focus of the list itself as the list's focus-in event returns, after
// whatever the list told in it, and a screen reader would then stay on the
// list's name: the item's focus, when the list takes the focus, is told
// once Qt has told the list's.
namespace Zozodadi::ItemFocus {

// Tells that `item` has the focus.
void tell(QWidget* item);
// Called from `list`'s focus-in event: tells the focus of the item
// `current` gives then (none: nothing), if `list` still has the focus.
void tellAfterFocusIn(QWidget* list, std::function<QWidget*()> current);

} // namespace Zozodadi::ItemFocus
