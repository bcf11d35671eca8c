/*
 * Checks the single-instance channel from outside. It covers which folders count as private, where
 * the default socket path lies, what forward() reports for each kind of listener at the socket
 * name, and when listen() may take a name over. Helpers build each listener: a socket file bound
 * but never listened on, a QLocalServer on the test's own thread, a real InstanceChannel on a
 * worker thread, and a forked child that runs as the nobody user. Rows about another user's folder
 * or listener need root, and they fail rather than skip without it. Each row works in its own
 * QTemporaryDir, so socket names never meet between rows.
 */
#include "App/InstanceChannel.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace std::chrono_literals;

namespace {

using Handover = InstanceChannel::Handover;

// The list handed over in the forward() rows; it is never created on disk, only compared after its
// trip through the channel.
const QStringList files { u"/home/ana/Leituras.zozodadi"_s };

struct OtherUser {
    uid_t uid;
    gid_t gid;
};

// Falls back on 65534 for both uid and gid when the passwd database has no nobody entry.
OtherUser nobody()
{
    if (const passwd* entry = ::getpwnam("nobody"))
        return { entry->pw_uid, entry->pw_gid };
    return { 65534, 65534 };
}

// Effective user's name, or an empty string when getpwuid finds no entry; the runtime-<user> link
// in defaultPathOnlyInAPrivateFolder is named from it.
QString userName()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// At most sizeof sun_path - 1 bytes are copied, so the zeroed address stays NUL-terminated; a
// longer path is cut short rather than refused.
sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(size_t(name.size()), sizeof address.sun_path - 1));
    return address;
}

// A socket file that no one listens on any more, as an instance that ended
// without removing it leaves behind.
void leaveStaleSocket(const QString& path)
{
    // bind() alone creates the socket file; with no listen() and the descriptor closed at once, a
    // connection to that name is refused, which the channel must treat as abandoned.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = socketAddress(path);
    QCOMPARE(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(descriptor);
}

// Sets or clears an environment variable for the time of a scope.
class EnvironmentValue {
public:
    // Records whether the variable was set at all, not only its value, so the destructor can tell
    // an unset variable from one set empty and restore exactly that.
    EnvironmentValue(const char* name, std::optional<QByteArray> value)
        : m_name(name)
        , m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~EnvironmentValue() { set(m_previous); }

private:
    // nullopt unsets the variable; an engaged but empty array sets it to the empty string.
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

// A running instance's channel with an event loop of its own, so that it
// answers while the test's thread waits in forward().
class RunningInstance {
public:
    // The order matters. The thread starts first. The channel is made without a parent so
    // moveToThread() is allowed. listen() then runs on the worker through a blocking queued call,
    // so the server's notifiers belong to that thread's loop and m_listening is set before the
    // constructor returns.
    explicit RunningInstance(const QString& path)
    {
        m_thread.start();
        m_channel = new InstanceChannel(path);
        m_channel->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_channel, [this] { m_listening = m_channel->listen(); }, Qt::BlockingQueuedConnection);
    }
    // The channel is deleted on its own thread, where its sockets live, before the loop is quit;
    // quitting first would leave the blocking call with no loop to run it.
    ~RunningInstance()
    {
        QMetaObject::invokeMethod(
            m_channel, [this] { delete m_channel; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    InstanceChannel* channel() const { return m_channel; }
    bool listening() const { return m_listening; }

private:
    QThread m_thread;
    InstanceChannel* m_channel = nullptr;
    bool m_listening = false;
};

// A listener of another user that greets like an instance and counts what
// it is sent; the count comes back through `report`.
pid_t foreignListener(const QString& path, int ready, int report)
{
    // The passwd lookup and the address are prepared before fork(), so the child only makes system
    // calls until it exits.
    const OtherUser user = nobody();
    const sockaddr_un address = socketAddress(path);
    // The parent returns with the child's pid; everything below runs only in the child, which
    // leaves through _exit so nothing of the copied Qt or test state is torn down.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // The group is dropped first, since without root the process could no longer change it. Exit
    // codes 3 to 6 name the step that failed; the parent prints the status when no ready byte
    // comes.
    if (::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
        ::_exit(3);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listening, 4) != 0)
        ::_exit(4);
    ::chmod(address.sun_path, 0777);
    // The byte on `ready` tells the parent the socket is bound, listening and open to every user,
    // so forward() cannot run before the bind.
    char byte = 1;
    if (::write(ready, &byte, 1) != 1)
        ::_exit(5);
    // Waits up to 5 s for the channel's connection; if none comes, 0 is still reported.
    pollfd waiting { listening, POLLIN, 0 };
    int received = 0;
    if (::poll(&waiting, 1, 5000) == 1) {
        const int connection = ::accept(listening, nullptr, nullptr);
        const char greeting = '?';
        // The other side may be gone already: no SIGPIPE for that.
        if (::send(connection, &greeting, 1, MSG_NOSIGNAL) == 1) {
            // Counts every byte until the peer closes or 1.5 s pass without data.
            pollfd reading { connection, POLLIN, 0 };
            char buffer[256];
            while (::poll(&reading, 1, 1500) == 1) {
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                received += int(got);
            }
        }
    }
    // The count goes back as the raw bytes of an int; the parent reads exactly sizeof(int).
    if (::write(report, &received, sizeof received) != sizeof received)
        ::_exit(6);
    ::_exit(0);
}

} // namespace

class InstanceChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A channel only in a folder of the user's alone.
    void privateFolder_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("the user's, 0700") << u"pasta 0700"_s << true;
        QTest::newRow("open to the group") << u"pasta 0750"_s << false;
        QTest::newRow("open to everyone") << u"pasta 0777"_s << false;
        QTest::newRow("sticky") << u"pasta 1700"_s << false;
        // The target alone would pass as owner-only, so false here means the link itself is
        // refused.
        QTest::newRow("a link to a private folder") << u"atalho"_s << false;
        QTest::newRow("a file") << u"arquivo"_s << false;
        QTest::newRow("missing") << u"sumiu"_s << false;
        // An empty path is a row of its own: no folder at all must be refused.
        QTest::newRow("no path") << QString() << false;
        QTest::newRow("another user's, 0700") << u"alheia"_s << false;
    }
    void privateFolder()
    {
        QFETCH(QString, made);
        QFETCH(bool, isPrivate);
        QTemporaryDir top;
        const QString path = made.isEmpty() ? QString() : top.filePath(made);
        if (made.startsWith(u"pasta "_s)) {
            QVERIFY(QDir().mkdir(path));
            // mid(6) skips "pasta " and reads the rest in base 8: "pasta 0750" gives 0750, and
            // "pasta 1700" gives owner rwx plus the sticky bit. chmod after mkdir sets the mode
            // exactly, whatever the umask.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(made.mid(6).toInt(nullptr, 8))), 0);
        } else if (made == u"atalho"_s) {
            QVERIFY(QDir().mkdir(
                top.filePath(u"alvo"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            QVERIFY(QFile::link(top.filePath(u"alvo"_s), path));
        } else if (made == u"arquivo"_s) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        } else if (made == u"alheia"_s) {
            if (::getuid() != 0)
                QFAIL("Only root can give a folder to another user: run the tests as root, as "
                      "scripts/run-tests.sh does in CI, to check that another user's folder is refused.");
            QVERIFY(QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            // Mode 0700 but owned by nobody, so only ownership can make the check fail.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody().uid, nobody().gid), 0);
        }
        QCOMPARE(InstanceChannel::isPrivateFolder(path), isPrivate);
    }

    // Without a runtime folder of its own, the user gets no channel rather
    // than one in the shared temporary folder.
    void defaultPathOnlyInAPrivateFolder()
    {
        QTemporaryDir top;
        const QString runtime = top.filePath(u"run"_s);
        QVERIFY(QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        {
            // Scoped so XDG_RUNTIME_DIR is restored before the second half unsets it.
            const EnvironmentValue given("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            QCOMPARE(InstanceChannel::defaultPath(), std::optional(runtime + u"/studio.daziziv.zozodadi.abrir"_s));
        }
        // Unset, the system falls back on "runtime-<user>" in the temporary
        // folder, which someone else can have put there first.
        const QString temporary = top.filePath(u"tmp"_s);
        QVERIFY(QDir().mkdir(temporary));
        // The fallback name is a link to a folder that is private, so it looks usable;
        // defaultPath() must still give nullopt.
        QVERIFY(QFile::link(runtime, temporary + u"/runtime-"_s + userName()));
        // Both values are restored when the test ends, TMPDIR first, then XDG_RUNTIME_DIR.
        const EnvironmentValue unset("XDG_RUNTIME_DIR", std::nullopt);
        const EnvironmentValue shared("TMPDIR", QFile::encodeName(temporary));
        QCOMPARE(InstanceChannel::defaultPath(), std::optional<QString>());
    }

    // What listens at the name decides how a hand-over goes; nothing is sent
    // to a listener that does not greet, or that runs as another user.
    void forwardTellsWhatAnswered_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<int>("handover");
        // The Handover is stored as an int, since it is not declared as a metatype here; the slot
        // compares int(forward(...)).
        QTest::newRow("nothing") << u"nothing"_s << int(Handover::noInstance);
        QTest::newRow("left behind") << u"stale"_s << int(Handover::noInstance);
        QTest::newRow("alive but silent") << u"silent"_s << int(Handover::unanswered);
        QTest::newRow("another user's") << u"foreign"_s << int(Handover::foreign);
        QTest::newRow("a running instance") << u"instance"_s << int(Handover::delivered);
    }
    void forwardTellsWhatAnswered()
    {
        QFETCH(QString, listener);
        QFETCH(int, handover);
        QTemporaryDir top;
        const QString path = top.filePath(u"canal"_s);
        if (listener == u"stale"_s)
            leaveStaleSocket(path);
        // The server's backlog accepts the connection, but this thread never runs an event loop,
        // so no greeting is written; after 300 ms forward() reports unanswered.
        if (listener == u"silent"_s) {
            // Never given the chance to answer: this thread waits in forward().
            QLocalServer silent;
            QVERIFY(silent.listen(path));
            QCOMPARE(int(InstanceChannel::forward(path, files, 300ms)), handover);
            return;
        }
        if (listener == u"instance"_s) {
            // On its own thread it can greet and read while this thread is blocked in forward().
            RunningInstance instance(path);
            QVERIFY(instance.listening());
            // Received on this thread, once forward() has returned.
            QList<QStringList> requested;
            QObject here;
            // The receiver lives on this thread, so the signal is queued and `requested` fills
            // only when QTRY_COMPARE spins the loop.
            connect(instance.channel(), &InstanceChannel::requested, &here,
                [&](const QStringList& given) { requested.append(given); });
            QCOMPARE(int(InstanceChannel::forward(path, files)), handover);
            QTRY_COMPARE(requested, QList<QStringList> { files });
            return;
        }
        if (listener == u"foreign"_s) {
            if (::getuid() != 0)
                QFAIL("Only root can listen as another user: run the tests as root, as scripts/run-tests.sh "
                      "does in CI, to check that nothing is handed to another user's listener.");
            // Opened to every user, so the child running as nobody can create its socket in this
            // folder.
            QVERIFY(QFile::setPermissions(top.path(), QFileDevice::Permissions::fromInt(0x7777)));
            int ready[2];
            int report[2];
            QCOMPARE(::pipe(ready), 0);
            QCOMPARE(::pipe(report), 0);
            const pid_t child = foreignListener(path, ready[1], report[1]);
            // The child's ends: once it is gone, reading gives the end.
            ::close(ready[1]);
            ::close(report[1]);
            int status = -1;
            // Runs on every way out, a failed check included, so the child is reaped and the
            // parent's ends of both pipes are closed.
            const auto reap = qScopeGuard([&] {
                ::waitpid(child, &status, 0);
                ::close(ready[0]);
                ::close(report[0]);
            });
            char byte = 0;
            // A failed read or end of file means the child exited before signalling; its exit
            // status says at which step.
            if (::read(ready[0], &byte, 1) != 1) {
                ::waitpid(child, &status, 0);
                QFAIL(qPrintable(u"the other user's listener ended with %1"_s.arg(WEXITSTATUS(status))));
            }
            QCOMPARE(int(InstanceChannel::forward(path, files, 1000ms)), handover);
            int received = -1;
            // Blocks until the child reports, which is at most 1.5 s after the last byte reached
            // it.
            QCOMPARE(::read(report[0], &received, sizeof received), ssize_t(sizeof received));
            // Zero bytes: forward() recognised the other user's listener after its greeting and
            // sent nothing.
            QCOMPARE(received, 0);
            return;
        }
        // Reached by the "nothing" and "stale" rows: no socket file, or one that refuses
        // connections.
        QCOMPARE(int(InstanceChannel::forward(path, files, 1000ms)), handover);
    }

    // The name is taken over only when nothing answers a connection to it;
    // a live instance, however slow, keeps it.
    void listenTakesOnlyAnAbandonedName_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<bool>("listens");
        QTest::newRow("nothing") << u"nothing"_s << true;
        QTest::newRow("left behind") << u"stale"_s << true;
        // A server that never greets still holds the name: listen() must fail and leave it in
        // place.
        QTest::newRow("alive but silent") << u"silent"_s << false;
    }
    void listenTakesOnlyAnAbandonedName()
    {
        QFETCH(QString, listener);
        QFETCH(bool, listens);
        QTemporaryDir top;
        const QString path = top.filePath(u"canal"_s);
        // Declared before the channel so it outlives it; it listens only in the "silent" row.
        QLocalServer silent;
        if (listener == u"stale"_s)
            leaveStaleSocket(path);
        if (listener == u"silent"_s)
            QVERIFY(silent.listen(path));
        InstanceChannel channel(path);
        QCOMPARE(channel.listen(), listens);
        // The result and the message agree: success leaves errorString() empty, failure fills it.
        QCOMPARE(channel.errorString().isEmpty(), listens);
        // Whoever holds the name answers a connection to it.
        QLocalSocket probe;
        // Whichever side holds the name, the probe must connect: the channel after a takeover, or
        // the untouched QLocalServer.
        probe.connectToServer(path);
        QVERIFY(probe.waitForConnected(1000));
        if (!listens) {
            // The probe reached the silent server, so the name was neither removed nor replaced.
            QTRY_VERIFY(silent.hasPendingConnections());
            QVERIFY(silent.isListening());
        }
    }
};

// A QCoreApplication is enough: the channel needs an event loop but no GUI.
QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "InstanceChannelTest.moc"
