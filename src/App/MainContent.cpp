/*
 * Builds the main content as a RootView over the shared reporter assets, opening on the reporter
 * tab that matches the requested page.
 */
#include "App/MainContent.h"

#include "Look/ReporterAssets.h"
#include "Views/Shared/ViewEnvironment.h"
#include "Views/Window/RootView.h"

namespace Zozodadi::MainContent {

namespace {

ReporterTab tab(Page page)
{
    switch (page) {
    case Page::sources:
        return ReporterTab::sources;
    case Page::productions:
        return ReporterTab::productions;
    case Page::script:
        // Script, like any other value, ends at the final return.
        break;
    }
    return ReporterTab::script;
}

} // namespace

QWidget* make(const ViewEnvironment& environment, Page page)
{
    return new RootView(environment, ReporterAssets::shared(), tab(page));
}

} // namespace Zozodadi::MainContent
