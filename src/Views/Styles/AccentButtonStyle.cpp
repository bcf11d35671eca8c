/*
 * Stops the button being checkable, then hands it to ReporterButtonStyle for its look.
 */
#include "Views/Styles/AccentButtonStyle.h"

#include "Views/Styles/ReporterButtonStyle.h"

#include <QPushButton>

namespace Zozodadi {

void AccentButtonStyle::apply(QPushButton* button)
{
    button->setCheckable(false);
    ReporterButtonStyle::apply(button);
}

} // namespace Zozodadi
