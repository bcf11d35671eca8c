#pragma once

class QPushButton;

namespace Zozodadi {

// The look of a pane's primary action ("Novo caderno"): the unlit key cap of
// ReporterButtonStyle, drawn by that style itself. The name marks the
// button's role; the look is the same as QuietButtonStyle's.
struct AccentButtonStyle {
    // Gives `button` the look. An action is no toggle: the button stops
    // being checkable, so its cap never lights.
    static void apply(QPushButton* button);
};

} // namespace Zozodadi
