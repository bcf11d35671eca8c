#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace Zozodadi {

// A deck instrument that a screen reader reads as one element with a value
// of its own: the counter's position, the needle's level. Its name is the
// widget's accessible name. Desktop screen readers on this system read no
// value text of an element that is not adjustable, only its name and its
// description, so the value is also given as the description ("Contador"
// then "0:09"), and a change of it is told as a change of the description.
//
// An instrument is read, never set: it has no value interface, for which
// the desktop's bridge would offer assistive tools actions to raise and
// lower it, actions that could do nothing.
class SpokenReading {
public:
    virtual ~SpokenReading() = default;
    virtual QString spokenValue() const = 0;
    virtual QAccessible::Role accessibleRole() const = 0;
};

// A text the face prints in its own painting (the plate's status line, the
// counter's legend, the player bar's time), laid over where it is printed
// so that a screen reader finds it there: it draws nothing and takes no
// clicks; to accessibility it is a label reading `text`.
class PrintedText : public QWidget {
    Q_OBJECT
public:
    explicit PrintedText(QWidget* parent = nullptr);

    QString text() const { return accessibleName(); }
    // Tells a screen reader of a change (a name change event).
    void setText(const QString& text);
};

// Teaches Qt's accessibility the deck's instruments (SpokenReading), its
// printed texts (PrintedText) and its adjustable controls
// (ReporterAdjustable). Safe to call any number of times; the widgets call
// it when they are made.
void installDeckAccessibility();

} // namespace Zozodadi
