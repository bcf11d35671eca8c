#include "Views/Shared/FocusLanding.h"

#include "Views/Styles/FocusEdge.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QWidget>

namespace Zozodadi::FocusLanding {

namespace {

const char* const landingProperty = "zozodadiFocusLanding";
const char* const headingProperty = "zozodadiHeading";
const char* const paneProperty = "zozodadiPane";

QAccessibleInterface* headingAccessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(headingProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Heading);
    return nullptr;
}

// Asked by class name, most derived first: only a plain scroll area, which
// Qt would tell a filler, becomes a pane; an area with an element of its own
// (a list) stays what it is.
QAccessibleInterface* paneAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(paneProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

bool takesFocusNow(const QWidget* widget, const QWidget* page)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()
        && widget->isVisibleTo(page) && !widget->focusProxy();
}

} // namespace

void mark(QWidget* stop)
{
    stop->setProperty(landingProperty, true);
}

void markHeading(QWidget* heading)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headingAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    heading->setProperty(headingProperty, true);
    mark(heading);
}

bool isMarked(const QWidget* stop)
{
    return stop && stop->property(landingProperty).toBool();
}

void markArea(QAbstractScrollArea* area, const QString& name)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(paneAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    area->setProperty(paneProperty, true);
    // What the area was taken for before (a screen reader may have asked as
    // it was made) is forgotten: the next to ask gets a pane.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(area))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    area->setAccessibleName(name);
    mark(area);
    FocusEdge::showOn(area);
}

QWidget* in(QWidget* page)
{
    if (!page || !page->isVisible())
        return nullptr;
    // A page that is itself a stop (a scroll area) is its own landing,
    // but a heading in it comes first.
    QWidget* marked = isMarked(page) && takesFocusNow(page, page) ? page : nullptr;
    QWidget* first = nullptr;
    // The window's focus chain passes every widget once: the page's own
    // ones in their order (a part made again comes last).
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget) || !takesFocusNow(widget, page))
            continue;
        if (widget->property(headingProperty).toBool())
            return widget;
        if (!marked && isMarked(widget))
            marked = widget;
        if (!first)
            first = widget;
    }
    return marked ? marked : first;
}

void land(QWidget* target)
{
    if (!target)
        return;
    const bool keyed = target->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(keyed ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

} // namespace Zozodadi::FocusLanding
