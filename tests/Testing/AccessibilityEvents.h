#pragma once
// What assistive technology is told: while a recorder lives, every
// accessibility event Qt sends is kept, with what the element it names said
// of itself at that moment, as a screen reader's bridge would have read it.
#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class AccessibilityEvents {
public:
    struct Event {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        QAccessible::Role role = QAccessible::NoRole;
        QString name {};
        QString description {};
        // The value a value change carries.
        QVariant value {};
        // Whether the element has a value interface: the desktop's bridge
        // passes a value change on only then.
        bool hasValue = false;
        bool focused = false;
        bool selected = false;
        // The element's whole state, and for a state change the states it
        // says changed.
        QAccessible::State state {};
        QAccessible::State changed {};
    };

    // Qt sends no event while no assistive technology listens, and the
    // offscreen platform has none: the recorder switches Qt's accessibility
    // on as a screen reader's arrival would, and off again when it goes.
    // One recorder at a time.
    AccessibilityEvents();
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    const QList<Event>& events() const { return m_events; }
    // The events of `type` about `object` (any object when null), in order.
    QList<Event> of(QAccessible::Event type, const QObject* object = nullptr) const;
    // The names of the elements of role `role` that were shown (the event
    // a screen reader presents a notification on), in order.
    QStringList shownNames(QAccessible::Role role) const;
    void clear() { m_events.clear(); }

private:
    static void record(QAccessibleEvent* event);

    QList<Event> m_events;
    QAccessible::UpdateHandler m_previous = nullptr;
};
