#include "Views/Styles/QuietButtonStyle.h"

#include "Views/Styles/AccentButtonStyle.h"

namespace Zozodadi {

void QuietButtonStyle::apply(QPushButton* button)
{
    // The same look as the primary action's; only the role differs.
    AccentButtonStyle::apply(button);
}

} // namespace Zozodadi
