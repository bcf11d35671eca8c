/*
 * Builds a regular-size Spinner from the shared symbol icons as a child of parent, its scale set
 * once to designScale(parent) when made.
 */
#include "Views/Chat/LoadingIndicator.h"

#include "Look/SymbolIcons.h"
#include "Views/Shared/Spinner.h"
#include "Views/Styles/ReporterCanvas.h"

namespace Zozodadi {

QWidget* makeLoadingIndicator(QWidget* parent)
{
    auto* spinner = new Spinner(SymbolIcons::shared(), Spinner::Size::regular, parent);
    spinner->setScale(designScale(parent));
    return spinner;
}

} // namespace Zozodadi
