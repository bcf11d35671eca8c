#pragma once

class QWidget;

namespace Zozodadi {

// The indeterminate progress indicator, at its regular size, made as a child
// of `parent`, for a view that waits for its content. Views make it through
// this one function, so every waiting view shows the same indicator.
QWidget* makeLoadingIndicator(QWidget* parent);

} // namespace Zozodadi
