#include "App/StartupMark.h"

#include "App/MainWindow.h"
#include "Views/Window/PaperPages.h"
#include "Views/Window/RootView.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace Zozodadi {

void StartupMark::installIfAsked()
{
    if (qEnvironmentVariableIsSet(variable))
        qApp->installEventFilter(new StartupMark);
}

bool StartupMark::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || m_written || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const auto* window = qobject_cast<MainWindow*>(widget->window());
    const auto* root = window ? qobject_cast<RootView*>(window->content()) : nullptr;
    if (!root || root->paper()->shown() == PaperPages::Shown::notebook)
        return false;
    // The first-run view stands for every page while no notebook is open;
    // any other page is the open notebook's.
    const QWidget* page = root->paper()->shownView();
    if (!page || (widget != page && !page->isAncestorOf(widget)))
        return false;
    m_written = true;
    // Queued behind the paint under way, its flush included.
    QTimer::singleShot(0, this, [] {
        std::fputs(line, stdout);
        std::fflush(stdout);
    });
    return false;
}

} // namespace Zozodadi
