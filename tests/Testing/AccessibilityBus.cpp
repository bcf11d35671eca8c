/*
 * Gives the tests a private AT-SPI accessibility bus, with a listener on it that records what this
 * program's accessibility bridge sends. The Listener constructor checks the session bus, starts
 * the bus launcher in its own runtime folder, joins the bus at the address it reports, and
 * registers for object, focus and window events. Any step that fails leaves a text in m_failure
 * and stops there. waitUntilHeard then makes the bridge speak by renaming a probe label until a
 * PropertyChange arrives, and keeps that event's sender as the program to ask. heard records each
 * signal as an Event, with every text found in its arguments; of filters those events, and ask and
 * property call the program over the same bus.
 */
#include "Testing/AccessibilityBus.h"

#include "Look/BundledFonts.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QTest>


using namespace Qt::StringLiterals;

namespace AccessibilityBus {

namespace {

// Generous bounds: the daemons start on a loaded machine.
constexpr int startMs = 30000;
constexpr int callMs = 20000;

const QString busService = u"org.a11y.Bus"_s;
const QString eventInterfaces[] { u"org.a11y.atspi.Event.Object"_s, u"org.a11y.atspi.Event.Focus"_s,
    u"org.a11y.atspi.Event.Window"_s };
// What a screen reader registers for: every event of those kinds.
const QString registeredEvents[] { u"object:"_s, u"focus:"_s, u"window:"_s };

// Every text in `value`, at any depth of the D-Bus structure it came in.
void collectTexts(const QVariant& value, QStringList& texts);

// Walks the argument in the order it was marshalled, consuming each element, and hands basic
// values and variants to the QVariant overload. Because the two overloads call each other, nesting
// of any depth is read.
void collectTexts(const QDBusArgument& argument, QStringList& texts)
{
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
        collectTexts(argument.asVariant(), texts);
        break;
    case QDBusArgument::VariantType: {
        QDBusVariant inner;
        argument >> inner;
        collectTexts(inner.variant(), texts);
        break;
    }
    case QDBusArgument::ArrayType:
        argument.beginArray();
        while (!argument.atEnd())
            collectTexts(argument, texts);
        argument.endArray();
        break;
    case QDBusArgument::StructureType:
        argument.beginStructure();
        while (!argument.atEnd())
            collectTexts(argument, texts);
        argument.endStructure();
        break;
    case QDBusArgument::MapType:
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // A map entry is read as its key and then its value, so both end up in texts in that
            // order.
            collectTexts(argument, texts);
            collectTexts(argument, texts);
            argument.endMapEntry();
        }
        argument.endMap();
        break;
    case QDBusArgument::MapEntryType:
    case QDBusArgument::UnknownType:
        break;
    }
}

void collectTexts(const QVariant& value, QStringList& texts)
{
    // A variant wrapper is opened first. Object paths count as texts, so an event that names
    // another accessible can be found by its path; numbers and other basic values add nothing.
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        collectTexts(qvariant_cast<QDBusVariant>(value).variant(), texts);
    else if (value.userType() == qMetaTypeId<QDBusArgument>())
        collectTexts(qvariant_cast<QDBusArgument>(value), texts);
    else if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        texts << qvariant_cast<QDBusObjectPath>(value).path();
    else if (value.typeId() == QMetaType::QString)
        texts << value.toString();
    else if (value.typeId() == QMetaType::QStringList)
        texts << value.toStringList();
    else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            collectTexts(item, texts);
    }
}

// The data of an event: a text as a text, anything else as it came.
QVariant unwrapped(const QVariant& value)
{
    // Properties.Get answers and event data come wrapped in a D-Bus variant. Anything else,
    // including a structure still held as a QDBusArgument, is returned as it came.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

// QDBusConnection has no default constructor, so m_bus starts as a named connection that stays
// unconnected until the accessibility bus address is known.
Listener::Listener()
    : m_bus(QString())
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        m_failure = u"no session bus: the test is started by dbus-run-session"_s;
        return;
    }
    if (session.interface()->isServiceRegistered(busService)) {
        m_failure = u"an accessibility bus is on the session bus already: the session is not the test's own"_s;
        return;
    }
    // The bus's socket goes into the runtime folder: one of its own, so
    // that tests running side by side each have their bus.
    if (!m_runtime.isValid()
        || !QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_failure = u"no private runtime folder for the accessibility bus"_s;
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setProgram(QStringLiteral(ZOZODADI_ATSPI_BUS_LAUNCHER));
    // As a screen reader's start does: the bus says one runs, and the
    // program's bridge joins it.
    m_launcher.setArguments({ u"--launch-immediately"_s, u"--a11y=1"_s, u"--screen-reader=1"_s });
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start();
    if (!m_launcher.waitForStarted(startMs)) {
        m_failure = u"at-spi-bus-launcher did not start (the at-spi2-core package installs it): "_s
            + m_launcher.errorString();
        return;
    }
    QDeadlineTimer deadline(startMs);
    // Polls every 20 ms until the bus is registered, the deadline passes or the launcher exits, so
    // a launcher that dies early ends the wait at once.
    while (!session.interface()->isServiceRegistered(busService) && !deadline.hasExpired()
        && m_launcher.state() == QProcess::Running)
        QTest::qWait(20);
    if (!session.interface()->isServiceRegistered(busService)) {
        m_failure = u"at-spi-bus-launcher put no accessibility bus on the session bus"_s;
        return;
    }
    const QDBusMessage address = session.call(
        QDBusMessage::createMethodCall(busService, u"/org/a11y/bus"_s, busService, u"GetAddress"_s), QDBus::Block,
        callMs);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().value(0).toString().isEmpty()) {
        m_failure = u"the accessibility bus gave no address: "_s + address.errorMessage();
        return;
    }
    // Joins the bus at the address the launcher gave, under a connection name that the destructor
    // later uses to disconnect.
    m_bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), u"zozodadi-test-listener"_s);
    if (!m_bus.isConnected()) {
        m_failure = u"the listener could not join the accessibility bus: "_s + m_bus.lastError().message();
        return;
    }
    for (const QString& interface : eventInterfaces) {
        // Empty service, path and name match every signal of that interface from any sender, and
        // each one is delivered to heard.
        if (!m_bus.connect(QString(), QString(), interface, QString(), this, SLOT(heard(QDBusMessage)))) {
            m_failure = u"the listener could not listen to "_s + interface;
            return;
        }
    }
    for (const QString& event : registeredEvents) {
        QDBusMessage registration = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s,
            u"/org/a11y/atspi/registry"_s, u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s);
        // The arguments are the event prefix, an empty list and an empty text, sent to the
        // registry on the accessibility bus.
        registration.setArguments({ event, QStringList(), QString() });
        const QDBusMessage answer = m_bus.call(registration, QDBus::Block, callMs);
        if (answer.type() != QDBusMessage::ReplyMessage) {
            m_failure = u"the accessibility registry refused the listener: "_s + answer.errorMessage();
            return;
        }
    }
}

Listener::~Listener()
{
    if (m_bus.isConnected())
        QDBusConnection::disconnectFromBus(m_bus.name());
    // The launcher is asked to end; if it has not ended after 5 seconds it is killed and waited
    // for again.
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(5000)) {
            m_launcher.kill();
            m_launcher.waitForFinished(5000);
        }
    }
}

bool Listener::waitUntilHeard()
{
    if (!m_failure.isEmpty())
        return false;
    // Makes the program's bridge, which then finds the bus on its own.
    QAccessible::isActive();
    // A window whose name changes until the listener hears it change.
    QLabel probe(u"sonda"_s);
    probe.show();
    QDeadlineTimer deadline(startMs);
    // Each pass gives the probe a new number, so every try is a real change and should send a
    // fresh PropertyChange.
    int change = 0;
    while (!deadline.hasExpired()) {
        if (QAccessible::isActive()) {
            probe.setAccessibleName(u"sonda %1"_s.arg(++change));
            const QString path = pathOf(&probe);
            // After each rename, the events are checked every 10 ms for up to 200 ms before the
            // next rename.
            for (QDeadlineTimer heard(200); !heard.hasExpired();) {
                QTest::qWait(10);
                if (!of(u"PropertyChange"_s, path).isEmpty()) {
                    // The sender of that event is the program's name on the accessibility bus,
                    // which ask then uses as the destination of its calls.
                    m_program = of(u"PropertyChange"_s, path).constFirst().sender;
                    probe.hide();
                    clear();
                    return true;
                }
            }
        } else {
            QTest::qWait(20);
        }
    }
    // The message tells a bridge that never became active apart from one that was active but sent
    // nothing the listener heard.
    m_failure = QAccessible::isActive() ? u"the program's accessibility bridge sent nothing to the listener"_s
                                        : u"the program's accessibility bridge never joined the accessibility bus"_s;
    return false;
}

QList<Event> Listener::of(const QString& member, const QString& path) const
{
    QList<Event> found;
    for (const Event& event : m_events) {
        // An empty member or path matches any, so of({}, path) gives every event of one
        // accessible.
        if ((member.isEmpty() || event.member == member) && (path.isEmpty() || event.path == path))
            found.append(event);
    }
    return found;
}

QString Listener::pathOf(QWidget* widget)
{
    // The path is built from the widget's unique accessible id, in the form its events arrive
    // with, which is what waitUntilHeard matches against.
    return u"/org/a11y/atspi/accessible/"_s
        + QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(widget)));
}

QVariantList Listener::ask(
    const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_program, path, interface, method);
    call.setArguments(arguments);
    // The program answers on this thread: the wait goes on turning its
    // event loop.
    const QDBusMessage answer = m_bus.call(call, QDBus::BlockWithGui, callMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        // A failed call fails the running test and returns an empty list, so callers must cope
        // with an empty answer.
        QTest::qFail(qPrintable(interface + u'.' + method + u": "_s + answer.errorMessage()), __FILE__, __LINE__);
        return {};
    }
    return answer.arguments();
}

QVariant Listener::property(const QString& path, const QString& interface, const QString& name)
{
    const QVariantList answer = ask(path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, { interface, name });
    // After a failed call the answer is empty, and the result is a null QVariant.
    return answer.isEmpty() ? QVariant() : unwrapped(answer.constFirst());
}

void Listener::heard(const QDBusMessage& message)
{
    Event event;
    event.path = message.path();
    event.sender = message.service();
    event.interface = message.interface();
    event.member = message.member();
    const QVariantList arguments = message.arguments();
    // Event signals carry at least a kind, two integers and a data value; shorter signals keep
    // only their path, sender, names and texts.
    if (arguments.size() >= 4) {
        event.kind = arguments[0].toString();
        event.detail1 = arguments[1].toInt();
        event.detail2 = arguments[2].toInt();
        // A structure is read only once: its texts are kept below.
        const QVariant data = unwrapped(arguments[3]);
        event.data = data.userType() == qMetaTypeId<QDBusArgument>() ? QVariant() : data;
    }
    // Every argument, the data included, is searched for texts, so the contents of a structure are
    // still found through event.texts.
    for (const QVariant& argument : arguments)
        collectTexts(argument, event.texts);
    m_events.append(std::move(event));
}

void ListeningTest::initTestCase()
{
    Zozodadi::BundledFonts::registerFonts();
    // Fonts are registered before the listener is made, and one listener serves every test in the
    // case. If it never hears the program, the whole case fails with its failure text.
    m_listener = std::make_unique<Listener>();
    QVERIFY2(m_listener->waitUntilHeard(), qPrintable(m_listener->failure()));
}

void ListeningTest::cleanupTestCase()
{
    // Resetting runs the destructor, which leaves the bus and stops the launcher.
    m_listener.reset();
}

} // namespace AccessibilityBus
