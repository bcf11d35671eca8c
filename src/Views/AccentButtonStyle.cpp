/*
 * Makes a push button non-checkable, then styles it as the reporter buttons are.
 */
#include "Views/AccentButtonStyle.h"

#include "Views/ReporterButtonStyle.h"

#include <QPushButton>

namespace Zozodadi {

void AccentButtonStyle::apply(QPushButton* button)
{
    button->setCheckable(false);
    ReporterButtonStyle::apply(button);
}

} // namespace Zozodadi
