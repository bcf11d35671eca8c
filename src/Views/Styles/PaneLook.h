#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <optional>

class QLabel;
class QMenu;
class QMessageBox;
class QWidget;

namespace Zozodadi {

class SymbolIcons;

// A label that shows its text verbatim, never as markup, in `colour` and, when
// given, `font` (else the surrounding face). One that `wraps` breaks at the
// width offered and always takes the height its lines need; one that does
// not stays on its line.
QLabel* plainLabel(const QString& text, const QColor& colour, std::optional<QFont> font = std::nullopt,
    bool wraps = false, QWidget* parent = nullptr);

// Design units: the face of every text in the window's views that names none
// of its own.
inline constexpr qreal bodyTextSize = 17;

// Sets the text colour of a widget's palette.
void setTextColour(QWidget* widget, const QColor& colour);

// Gives a window or pane of its own the paper it stands on: the window
// background filled in, the ink for its texts and placeholders dimmed, and
// the text face at 13 for everything that sets no face of its own.
void setPaperLook(QWidget* widget);

// Every colour of a window that keeps the light look whatever the desktop
// uses: paper behind, ink on it, light fields and the accent for selections;
// the texts of disabled controls faded.
QPalette lightPalette();

// An alert on paper: our warning symbol in the accent instead of the
// style's stock one, and texts given room to run on a few long lines
// rather than many short ones.
void setAlertLook(QMessageBox* alert, SymbolIcons& icons);

// An empty menu of `parent` that goes when it closes, on the paper look of
// MenuLook, at the system's text size whatever the face's scale.
QMenu* passingMenu(QWidget* parent);
// Makes a menu of its own kind such a menu; call before it first shows.
void makePassing(QMenu* menu);

// A rule across the width it is given: 1 pixel high, in the line colour.
QWidget* lineRule(QWidget* parent = nullptr);

} // namespace Zozodadi
