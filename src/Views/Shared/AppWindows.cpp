#include "Views/Shared/AppWindows.h"

#include "Views/Placement/WindowFit.h"
#include "Views/Styles/FocusEdge.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLoggingCategory>

namespace Zozodadi {

namespace {

Q_LOGGING_CATEGORY(lcWindows, "studio.daziziv.zozodadi.Windows")

const char* const exposedAsWindow = "zozodadiExposedAsWindow";

QAccessibleInterface* windowAccessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->property(exposedAsWindow).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void AppWindows::exposeAsWindow(QWidget* window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(windowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    window->setProperty(exposedAsWindow, true);
    // What the window was taken for before (a screen reader may have asked
    // while its children were made) is forgotten: the next to ask gets a
    // window.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(window))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

AppWindows::AppWindows(QObject* parent)
    : QObject(parent)
{
}

AppWindows::~AppWindows()
{
    deleteAll();
}

void AppWindows::deleteAll()
{
    // The windows are top-level widgets without a parent: they go with the
    // registry that made them, and only with it. A window deleted meanwhile
    // (one closed for good) is skipped.
    while (!m_madeOrder.isEmpty()) {
        const QString id = m_madeOrder.takeLast();
        delete m_windows.take(id).data();
    }
    m_windows.clear();
}

void AppWindows::registerWindow(const QString& id, Factory factory)
{
    m_factories.insert(id, std::move(factory));
}

QWidget* AppWindows::open(const QString& id)
{
    QPointer<QWidget>& made = m_windows[id];
    if (!made) {
        const Factory factory = m_factories.value(id);
        if (!factory) {
            m_windows.remove(id);
            qCWarning(lcWindows).noquote() << QStringLiteral("Zozodadi: nenhuma janela com o id \"%1\"").arg(id);
            return nullptr;
        }
        made = factory();
        if (!made)
            return nullptr;
        // Every window opened here is a window to assistive technology,
        // whatever widget it is made of: one Qt would tell a filler is
        // exposed as a window.
        if (QAccessibleInterface* told = QAccessible::queryAccessibleInterface(made);
            told && told->role() == QAccessible::Client)
            exposeAsWindow(made);
        m_madeOrder.removeAll(id);
        m_madeOrder.append(id);
        // Over the window it opens from (the first one in the middle of the
        // screen), and wholly on that screen: a window manager may put it
        // where its foot falls below the screen's edge. It stays there as
        // it grows.
        WindowFit::fit(made, anchorFor(made));
        WindowFit::keep(made);
        made->installEventFilter(this);
    }
    QWidget* window = made;
    // Opened from the keys (a key pressed in the window in front), the
    // window shows its focus as soon as it has it.
    FocusEdge::openFrom(window, QApplication::activeWindow());
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event)
{
    // A widget that shows asks for its paint on a later turn, and one shown
    // after the window's paint was asked for is painted by it all the same:
    // its ask, left for later, would paint it again in the next frame. The
    // asks are joined to the paint under way.
    if (event->type() == QEvent::UpdateRequest && watched->isWidgetType())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    return QObject::eventFilter(watched, event);
}

const QWidget* AppWindows::anchorFor(const QWidget* window) const
{
    if (QWidget* active = QApplication::activeWindow(); active && active != window)
        return active;
    for (const QPointer<QWidget>& other : m_windows) {
        if (const QWidget* shown = other.data(); shown && shown != window && shown->isVisible())
            return shown;
    }
    return nullptr;
}

} // namespace Zozodadi
