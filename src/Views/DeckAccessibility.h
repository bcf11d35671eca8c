#pragma once

#include <QAccessible>
#include <QString>

namespace Zozodadi {

// A deck instrument that a screen reader reads as one element with a value
// of its own: the counter's position, the needle's level. Its name is the
// widget's accessible name.
class SpokenReading {
public:
    virtual ~SpokenReading() = default;
    virtual QString spokenValue() const = 0;
    virtual QAccessible::Role accessibleRole() const = 0;
};

// Teaches Qt's accessibility the deck's instruments (SpokenReading) and its
// adjustable controls (ReporterAdjustable). Safe to call any number of
// times; the widgets call it when they are made.
void installDeckAccessibility();

} // namespace Zozodadi
