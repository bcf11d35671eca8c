// The session opened with the keyring at the program's start is the one its
// reads and writes then use: watched on the real session bus, the process
// opens one encrypted session with the Secret Service, not one for the
// opening and another for the questions that follow. Alone in its process:
// the keyring's library keeps its session for the whole process.

#include "Services/KeyringSession.h"
#include "Services/TokenKeychain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace Zozodadi;
using namespace Qt::StringLiterals;

class KeyringSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAndWritesUseTheSessionOpenedAtTheStart()
    {
        const QString monitorProgram = QStandardPaths::findExecutable(u"dbus-monitor"_s);
        QVERIFY2(!monitorProgram.isEmpty(), "dbus-monitor is missing: scripts/install-deps.sh installs it");
        // Every session asked of the keyring, and a call of the test's own
        // that says all before it has been seen.
        const QString sentinel = u"/studio/daziziv/zozodadi/test/sentinel"_s;
        QProcess monitor;
        monitor.start(monitorProgram,
            { u"--session"_s,
                u"type='method_call',interface='org.freedesktop.Secret.Service',member='OpenSession'"_s,
                u"type='method_call',interface='org.freedesktop.DBus.Peer',member='Ping',path='%1'"_s.arg(sentinel) });
        QVERIFY(monitor.waitForStarted());
        QByteArray seen;
        const auto heard = [&](const QByteArray& what) {
            seen += monitor.readAllStandardOutput();
            return seen.contains(what);
        };
        const auto ping = [&] {
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                u"org.freedesktop.DBus"_s, sentinel, u"org.freedesktop.DBus.Peer"_s, u"Ping"_s));
        };
        // The monitor listens once it hears the first sentinel.
        QTRY_VERIFY_WITH_TIMEOUT((ping(), heard(sentinel.toUtf8())), 10'000);
        seen.clear();

        KeyringSession::openInBackground();
        KeyringSession::waitUntilOpen(TokenKeychain::defaultTimeout);
        const QString service = u"studio.daziziv.zozodadi.test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        TokenKeychain keychain(service);
        QVERIFY(keychain.write(u"código-de-teste"_s));
        QCOMPARE(TokenKeychain(service).read(), u"código-de-teste"_s);
        QVERIFY(keychain.write(QString()));

        ping();
        QTRY_VERIFY_WITH_TIMEOUT(heard(sentinel.toUtf8()), 10'000);
        monitor.kill();
        monitor.waitForFinished();
        QCOMPARE(seen.count("member=OpenSession"), 1);
    }
};

QTEST_GUILESS_MAIN(KeyringSessionTest)
#include "KeyringSessionTest.moc"
