#pragma once

#include <QWidget>

// Whether a widget that a view makes on demand (a sheet, a popover, an
// alert) is there and on screen. The view's accessor is read once, so the
// check for null and the look at the widget are of the same object.
inline bool madeAndShown(const QWidget* widget)
{
    return widget && widget->isVisible();
}
