#pragma once
// What a screen reader on the desktop hears of the program, heard the way a
// screen reader hears it. The test runs on a desktop of its own (RealDesktop:
// Qt's bridge to the desktop's accessibility comes with its X11 platform
// only) and in a session bus of its own (the test is started by dbus-run-session),
// where it starts at-spi2-core's accessibility bus with its registry; the
// program's bridge joins that bus, and a listener on it registers for every
// event with the registry, as a screen reader does, and keeps every event it
// is sent. Nothing is read from Qt's side of the bridge: what the listener
// keeps is what any program of the session would receive.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class QDBusMessage;
class QWidget;

namespace AccessibilityBus {

// One event as the bus delivered it.
struct Event {
    // The object the event is about, and the program that sent it.
    QString path;
    QString sender;
    // "org.a11y.atspi.Event.Object" and its "TextChanged", "StateChanged",
    // "PropertyChange"…; "org.a11y.atspi.Event.Focus" and its "Focus".
    QString interface;
    QString member;
    // The event's detail ("insert", "delete", "focused", "accessible-name"),
    // its two numbers and its data: the text it carries, when it carries one.
    QString kind;
    int detail1 = 0;
    int detail2 = 0;
    QVariant data;
    // Every text anywhere in the event.
    QStringList texts;
};

class Listener : public QObject {
    Q_OBJECT
public:
    // Starts the accessibility bus in the test's session and listens on it.
    Listener();
    ~Listener() override;

    // Why the listener does not listen, or empty.
    const QString& failure() const { return m_failure; }
    // Waits until the program's bridge is on the bus and sends the events
    // the listener registered for; false, with failure() set, when it has
    // not after a generous wait.
    bool waitUntilHeard();

    const QList<Event>& events() const { return m_events; }
    // The events `member` (any when empty) about the object at `path` (any
    // when empty), in the order heard.
    QList<Event> of(const QString& member, const QString& path = {}) const;
    void clear() { m_events.clear(); }

    // Where the bridge puts `widget` on the bus.
    static QString pathOf(QWidget* widget);
    // Calls `method` of `interface` on the program's object at `path`, as a
    // screen reader asks it, and gives the reply's arguments; none, with a
    // test failure, when the call fails.
    QVariantList ask(
        const QString& path, const QString& interface, const QString& method, const QVariantList& arguments = {});
    // A property of the object at `path`, read as a screen reader reads it.
    QVariant property(const QString& path, const QString& interface, const QString& name);

private Q_SLOTS:
    void heard(const QDBusMessage& message);

private:
    QTemporaryDir m_runtime;
    QProcess m_launcher;
    QDBusConnection m_bus;
    QString m_failure;
    // The program's name on the bus, once it has sent something.
    QString m_program;
    QList<Event> m_events;
};

// A test of what a screen reader hears: before its first test function the
// bundled fonts are registered and a listener listens on the bus (the test
// fails there when it cannot); after its last the listener goes.
class ListeningTest : public QObject {
    Q_OBJECT
protected:
    Listener& listener() const { return *m_listener; }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

private:
    std::unique_ptr<Listener> m_listener;
};

} // namespace AccessibilityBus
