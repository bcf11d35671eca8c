/*
 * Makes the loading indicator: a regular spinner from the shared icons, scaled to the design scale
 * of the parent it is placed in.
 */
#include "Views/LoadingIndicator.h"

#include "Support/SymbolIcons.h"
#include "Views/ReporterCanvas.h"
#include "Views/Spinner.h"

namespace Zozodadi {

QWidget* makeLoadingIndicator(QWidget* parent)
{
    auto* spinner = new Spinner(SymbolIcons::shared(), Spinner::Size::regular, parent);
    spinner->setScale(designScale(parent));
    return spinner;
}

} // namespace Zozodadi
