#pragma once

#include <QtGlobal>

class QScrollBar;

namespace Zozodadi {

// The scroll bar of a pane's lists, texts and diagrams, either way: a slim
// rounded handle in the line colour, clear of the content by a few units,
// with no groove and no arrows, at `scale` pixels per design unit.
void applyScrollBarLook(QScrollBar* bar, qreal scale);

} // namespace Zozodadi
