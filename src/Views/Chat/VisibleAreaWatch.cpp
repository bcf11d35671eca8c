#include "Views/Chat/VisibleAreaWatch.h"

#include <QEvent>
#include <QWidget>

namespace Zozodadi {

VisibleAreaWatch::VisibleAreaWatch(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    followAncestors();
    schedule();
}

bool VisibleAreaWatch::onScreen(const QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    QRect shown = widget->rect();
    const QWidget* current = widget;
    while (!current->isWindow()) {
        shown.translate(current->pos());
        current = current->parentWidget();
        shown &= current->rect();
        if (shown.isEmpty())
            return false;
    }
    return !shown.isEmpty() && !current->isMinimized();
}

void VisibleAreaWatch::followAncestors()
{
    for (const QPointer<QWidget>& ancestor : std::as_const(m_ancestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_ancestors.clear();
    m_widget->installEventFilter(this);
    for (QWidget* ancestor = m_widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors.append(ancestor);
        if (ancestor->isWindow())
            break;
    }
}

bool VisibleAreaWatch::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        followAncestors();
        schedule();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        schedule();
        break;
    default:
        break;
    }
    return false;
}

void VisibleAreaWatch::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &VisibleAreaWatch::check, Qt::QueuedConnection);
}

void VisibleAreaWatch::check()
{
    m_scheduled = false;
    const bool now = onScreen(m_widget);
    if (now == m_onScreen)
        return;
    m_onScreen = now;
    Q_EMIT onScreenChanged(now);
}

} // namespace Zozodadi
