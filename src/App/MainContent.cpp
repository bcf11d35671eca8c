#include "App/MainContent.h"

#include "Support/Theme.h"
#include "Views/ViewEnvironment.h"

#include <QWidget>

namespace Zozodadi::MainContent {

QWidget* make(const ViewEnvironment& environment, Page page)
{
    Q_UNUSED(environment);
    Q_UNUSED(page);
    // Stands in for the recorder face until it joins the application.
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette colours = content->palette();
    colours.setColor(QPalette::Window, Theme::background);
    content->setPalette(colours);
    return content;
}

} // namespace Zozodadi::MainContent
