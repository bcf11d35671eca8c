#include "Testing/AccessibilityEvents.h"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QtTest>

// Qt asks its platform whether assistive technology listens and sends no
// event while it does not; only the platform's own accessibility object
// (private to Qt) can be told that it does. Qt's own accessibility tests
// switch it on the same way. These three declarations name the exported
// members this needs, no more; they live in Qt's library, outside the
// hidden visibility this project builds with.
class Q_DECL_IMPORT QPlatformAccessibility {
public:
    void setActive(bool active);
};
class Q_DECL_IMPORT QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class Q_DECL_IMPORT QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace {

AccessibilityEvents* recorder = nullptr;

void switchAccessibility(bool on)
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platform_integration;
    QPlatformAccessibility* accessibility = platform ? platform->accessibility() : nullptr;
    if (accessibility)
        accessibility->setActive(on);
}

} // namespace

AccessibilityEvents::AccessibilityEvents()
{
    Q_ASSERT(!recorder);
    recorder = this;
    m_previous = QAccessible::installUpdateHandler(&AccessibilityEvents::record);
    switchAccessibility(true);
    if (!QAccessible::isActive())
        QTest::qFail("Qt's accessibility could not be switched on: no event would be seen", __FILE__, __LINE__);
}

AccessibilityEvents::~AccessibilityEvents()
{
    switchAccessibility(false);
    QAccessible::installUpdateHandler(m_previous);
    recorder = nullptr;
}

void AccessibilityEvents::record(QAccessibleEvent* event)
{
    if (!recorder)
        return;
    Event kept { .type = event->type(), .object = event->object() };
    // An object in its destructor is no longer what it was: nothing is
    // asked of it.
    QAccessibleInterface* element
        = event->type() == QAccessible::ObjectDestroyed ? nullptr : event->accessibleInterface();
    if (element) {
        kept.role = element->role();
        kept.name = element->text(QAccessible::Name);
        kept.description = element->text(QAccessible::Description);
        kept.hasValue = element->valueInterface() != nullptr;
        kept.state = element->state();
        kept.focused = kept.state.focused;
        kept.selected = kept.state.selected;
    }
    if (event->type() == QAccessible::StateChanged)
        kept.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    if (event->type() == QAccessible::ValueChanged)
        kept.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    recorder->m_events.append(std::move(kept));
}

QList<AccessibilityEvents::Event> AccessibilityEvents::of(QAccessible::Event type, const QObject* object) const
{
    QList<Event> found;
    for (const Event& event : m_events) {
        if (event.type == type && (!object || event.object == object))
            found.append(event);
    }
    return found;
}

QStringList AccessibilityEvents::shownNames(QAccessible::Role role) const
{
    QStringList names;
    for (const Event& event : of(QAccessible::ObjectShow)) {
        if (event.role == role)
            names.append(event.name);
    }
    return names;
}
