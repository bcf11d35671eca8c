/*
 * Decides whether any part of a widget shows in its window by clipping the widget's rectangle
 * against each ancestor's up to the window, and reports when that answer changes. Each watch
 * filters its own widget's events directly. For its ancestors it joins one shared AncestorEvents
 * per ancestor, kept in a static hash keyed by the ancestor, which filters that ancestor once and
 * passes the relevant events to every watch listed with it. Hearing an event only requests a check
 * later in the turn, and the check emits onScreenChanged only when the answer differs from the
 * last one. A parent change rebuilds the list of followed ancestors.
 */
#include "Views/Chat/VisibleAreaWatch.h"

#include <QEvent>
#include <QHash>
#include <QWidget>

namespace Zozodadi {

// The events of one ancestor that matter to the watches under it, handed to
// each of them. It lives as long as the ancestor, as its child.
class AncestorEvents : public QObject {
public:
    static AncestorEvents* of(QWidget* ancestor)
    {
        // Taking a reference into the hash inserts a null slot for an unseen ancestor, and that
        // slot is filled in place, so a single lookup both finds and creates.
        AncestorEvents*& events = all()[ancestor];
        if (!events)
            events = new AncestorEvents(ancestor);
        return events;
    }

    static AncestorEvents* find(QWidget* ancestor) { return all().value(ancestor); }

    // Leaving the registry when the ancestor destroys this object keeps find from returning a
    // deleted one.
    ~AncestorEvents() override { all().remove(m_ancestor); }

    // In the order they came, which is the order they hear in.
    QList<VisibleAreaWatch*> watches;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (VisibleAreaWatch::matters(event->type())) {
            // Following new ancestors changes this very set: hand the event
            // to the watches as they stood.
            const QList<VisibleAreaWatch*> now = watches;
            for (VisibleAreaWatch* watch : now)
                watch->hear(event->type());
        }
        // Returning false lets the ancestor handle every event as usual.
        return false;
    }

private:
    // Parenting to the ancestor makes Qt delete this object together with it.
    explicit AncestorEvents(QWidget* ancestor)
        : QObject(ancestor)
        , m_ancestor(ancestor)
    {
        ancestor->installEventFilter(this);
    }

    static QHash<QWidget*, AncestorEvents*>& all()
    {
        static QHash<QWidget*, AncestorEvents*> events;
        return events;
    }

    QWidget* m_ancestor;
};

VisibleAreaWatch::VisibleAreaWatch(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    m_widget->installEventFilter(this);
    followAncestors();
    schedule();
}

VisibleAreaWatch::~VisibleAreaWatch()
{
    leaveAncestors();
}

bool VisibleAreaWatch::onScreen(const QWidget* widget)
{
    if (!widget->isVisible())
        return false;
    QRect shown = widget->rect();
    const QWidget* current = widget;
    while (!current->isWindow()) {
        // Each step adds the child's position to move the rectangle into the parent's coordinates,
        // then clips it to the parent; a 100-high row at y 900 inside a 400-high viewport becomes
        // 900..1000 against 0..400, which is empty, so the row is off screen.
        shown.translate(current->pos());
        current = current->parentWidget();
        shown &= current->rect();
        if (shown.isEmpty())
            return false;
    }
    // current is the window here, and a minimised window shows nothing.
    return !shown.isEmpty() && !current->isMinimized();
}

void VisibleAreaWatch::leaveAncestors()
{
    // Ancestors that were destroyed read as null and are skipped; their AncestorEvents was
    // destroyed with them.
    for (const QPointer<QWidget>& ancestor : std::as_const(m_ancestors)) {
        if (!ancestor)
            continue;
        if (AncestorEvents* events = AncestorEvents::find(ancestor))
            events->watches.removeOne(this);
    }
    m_ancestors.clear();
}

void VisibleAreaWatch::followAncestors()
{
    // Leaving first keeps a watch from being listed twice with an ancestor it still has.
    leaveAncestors();
    for (QWidget* ancestor = m_widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        AncestorEvents::of(ancestor)->watches.append(this);
        m_ancestors.append(ancestor);
        // The chain stops at the window, so ancestors beyond it are not followed.
        if (ancestor->isWindow())
            break;
    }
}

bool VisibleAreaWatch::matters(QEvent::Type type)
{
    switch (type) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        return true;
    default:
        return false;
    }
}

void VisibleAreaWatch::hear(QEvent::Type type)
{
    if (type == QEvent::ParentChange)
        followAncestors();
    // A parent change also only schedules, so several events in one turn lead to a single check.
    schedule();
}

bool VisibleAreaWatch::eventFilter(QObject*, QEvent* event)
{
    if (matters(event->type()))
        hear(event->type());
    return false;
}

void VisibleAreaWatch::schedule()
{
    m_check.request();
}

void VisibleAreaWatch::check()
{
    const bool now = onScreen(m_widget);
    // m_onScreen starts false, so the first check emits only if the widget is on screen.
    if (now == m_onScreen)
        return;
    m_onScreen = now;
    Q_EMIT onScreenChanged(now);
}

} // namespace Zozodadi
