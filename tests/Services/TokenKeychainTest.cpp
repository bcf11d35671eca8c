#include "Services/TokenKeychain.h"

#include "Testing/SelfRun.h"
#include "Testing/TaskRunner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <qt6keychain/keychain.h>

using namespace Zozodadi;

// Runs against the real Secret Service of the session bus (scripts/run-tests.sh
// gives the tests a private bus with an unlocked keyring). Every test uses an
// item of its own, never the application's.
class TokenKeychainTest : public QObject {
    Q_OBJECT

    QString m_service;
    const QString m_account = QStringLiteral("service-token");

    TokenKeychain fresh() const { return TokenKeychain(m_service, m_account); }

    // "nowhere" or "silent" when registered to run without the keyring.
    static QByteArray busMode() { return qgetenv("ZOZODADI_TEST_BUS"); }

    // Stores raw bytes in the item, the way another program could have; on
    // the thread where every keyring job of the process runs.
    void storeBytes(const QByteArray& bytes) const
    {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(m_account);
        job->setInsecureFallback(false);
        job->setBinaryData(bytes);
        QEventLoop loop;
        QKeychain::Error error = QKeychain::OtherError;
        connect(job, &QKeychain::Job::finished, job, [&](QKeychain::Job* finished) {
            error = finished->error();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        job->moveToThread(TokenKeychain::jobThread());
        QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
        loop.exec();
        QCOMPARE(error, QKeychain::NoError);
    }

private Q_SLOTS:
    void init()
    {
        m_service
            = QStringLiteral("studio.daziziv.zozodadi.test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void cleanup()
    {
        if (busMode().isEmpty())
            fresh().write(QString());
    }

    void writeReplaceRemove()
    {
        if (!busMode().isEmpty())
            QFAIL("needs the session's keyring, not the bus of a run without one");
        QCOMPARE(fresh().read(), std::nullopt);

        QVERIFY(fresh().write(QStringLiteral("código-1 ")));
        QCOMPARE(fresh().read(), QStringLiteral("código-1 "));

        QVERIFY(fresh().write(QStringLiteral("código-2")));
        QCOMPARE(fresh().read(), QStringLiteral("código-2"));
        QCOMPARE(fresh().lookup(), TokenLookup::found(QStringLiteral("código-2")));

        QVERIFY(fresh().write(QString()));
        QCOMPARE(fresh().read(), std::nullopt);
        QCOMPARE(fresh().lookup(), TokenLookup::absent());
        // Nothing left to remove is no failure.
        QVERIFY(fresh().write(QString()));
        QCOMPARE(fresh().read(), std::nullopt);
    }

    // One instance answers later reads from what it last learnt; the item
    // itself is what fresh instances read.
    void oneInstanceKeepsItsValue()
    {
        if (!busMode().isEmpty())
            QFAIL("needs the session's keyring, not the bus of a run without one");
        TokenKeychain keychain = fresh();
        QVERIFY(keychain.write(QStringLiteral("a")));
        QCOMPARE(keychain.read(), QStringLiteral("a"));
        QVERIFY(fresh().write(QStringLiteral("b")));
        QCOMPARE(fresh().read(), QStringLiteral("b"));
        QVERIFY(keychain.write(QString()));
        QCOMPARE(keychain.read(), std::nullopt);
        QCOMPARE(fresh().read(), std::nullopt);
    }

    // The background read: it returns before the keyring has answered (no
    // loop of its own runs meanwhile), then answers what a read would, and
    // the keychain knows it from then on.
    void loadAnswersLater()
    {
        if (!busMode().isEmpty())
            QFAIL("needs the session's keyring, not the bus of a run without one");
        using Zozodadi::Testing::runTask;
        QVERIFY(fresh().write(QStringLiteral("código")));
        TokenKeychain keychain = fresh();
        QCOMPARE(keychain.known(), std::nullopt);
        QCoro::Task<TokenLookup> loading = keychain.load();
        QVERIFY(!loading.isReady());
        QCOMPARE(keychain.known(), std::nullopt);
        QCOMPARE(runTask(std::move(loading)), TokenLookup::found(QStringLiteral("código")));
        QCOMPARE(keychain.known(), TokenLookup::found(QStringLiteral("código")));
        QCOMPARE(keychain.read(), QStringLiteral("código"));

        QVERIFY(fresh().write(QString()));
        TokenKeychain empty = fresh();
        QCOMPARE(runTask(empty.load()), TokenLookup::absent());
        QCOMPARE(empty.known(), TokenLookup::absent());
    }

    // The save a window makes: it returns before the keyring has answered,
    // with no loop of its own meanwhile (an event queued before it is still
    // waiting), and the reads answer from what was known until it has.
    // Then fresh instances read the item it stored or removed.
    void saveAnswersLater()
    {
        if (!busMode().isEmpty())
            QFAIL("needs the session's keyring, not the bus of a run without one");
        using Zozodadi::Testing::runTask;
        TokenKeychain keychain = fresh();
        QVERIFY(keychain.write(QStringLiteral("antigo")));
        for (const QString& token : { QStringLiteral("código"), QString() }) {
            bool queuedRan = false;
            QTimer::singleShot(0, this, [&] { queuedRan = true; });
            QCoro::Task<bool> saving = keychain.save(token);
            QVERIFY(!saving.isReady());
            QVERIFY(!queuedRan);
            QCOMPARE(keychain.known(), TokenLookup::found(QStringLiteral("antigo")));
            QVERIFY(runTask(std::move(saving)));
            QVERIFY(queuedRan);
            const TokenLookup stored = token.isEmpty() ? TokenLookup::absent() : TokenLookup::found(token);
            QCOMPARE(keychain.known(), stored);
            QCOMPARE(fresh().lookup(), stored);
            QVERIFY(keychain.write(QStringLiteral("antigo")));
        }
    }

    // Saves that overlap: the one started last is what the item and the
    // keychain hold once all have answered.
    void theLastSaveDecides()
    {
        if (!busMode().isEmpty())
            QFAIL("needs the session's keyring, not the bus of a run without one");
        using Zozodadi::Testing::runTask;
        TokenKeychain keychain = fresh();
        QCoro::Task<bool> first = keychain.save(QStringLiteral("primeiro"));
        QCoro::Task<bool> second = keychain.save(QStringLiteral("segundo"));
        QCoro::Task<bool> third = keychain.save(QStringLiteral("terceiro"));
        QVERIFY(runTask(std::move(first)));
        QVERIFY(runTask(std::move(second)));
        QVERIFY(runTask(std::move(third)));
        QCOMPARE(keychain.read(), QStringLiteral("terceiro"));
        QCOMPARE(fresh().read(), QStringLiteral("terceiro"));
    }

    void bytesThatAreNotUTF8ReadAsNone()
    {
        if (!busMode().isEmpty())
            QFAIL("needs the session's keyring, not the bus of a run without one");
        storeBytes(QByteArray("\xff\xfe token", 8));
        QCOMPARE(fresh().read(), std::nullopt);
        storeBytes(QByteArray("ok"));
        QCOMPARE(fresh().read(), QStringLiteral("ok"));
    }

    // Run again alone with the session bus pointing nowhere: every call
    // fails at once.
    void noSessionBus()
    {
        if (busMode() != "nowhere") {
            const QString failed = SelfRun::alone({ { QStringLiteral("ZOZODADI_TEST_BUS"), QStringLiteral("nowhere") },
                { QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus") } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!fresh().write(QStringLiteral("código")));
        QCOMPARE(fresh().read(), std::nullopt);
        // Not "no token": the keyring could not be asked.
        QCOMPARE(fresh().lookup(), TokenLookup::unreadable());
        QVERIFY(!fresh().write(QString()));
        // A background read that failed is remembered: the reads after it
        // do not ask again.
        TokenKeychain keychain = fresh();
        QCOMPARE(Zozodadi::Testing::runTask(keychain.load()), TokenLookup::unreadable());
        QCOMPARE(keychain.known(), TokenLookup::unreadable());
        QCOMPARE(keychain.read(), std::nullopt);
        // A save fails at once too, and leaves what was known.
        QVERIFY(!Zozodadi::Testing::runTask(keychain.save(QStringLiteral("código"))));
        QVERIFY(!Zozodadi::Testing::runTask(keychain.save(QString())));
        QCOMPARE(keychain.known(), TokenLookup::unreadable());
        QVERIFY(clock.elapsed() < 2000);
    }

    // Run again alone with a session bus that accepts the connection and
    // never answers: each call ends at its time limit.
    void silentSessionBus()
    {
        if (busMode() != "silent") {
            const QString failed
                = SelfRun::alone({ { QStringLiteral("ZOZODADI_TEST_BUS"), QStringLiteral("silent") } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        QTemporaryDir folder;
        QLocalServer bus;
        QVERIFY(bus.listen(folder.filePath(QStringLiteral("bus"))));
        QList<QLocalSocket*> held;
        connect(&bus, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* socket = bus.nextPendingConnection())
                held.append(socket);
        });
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(bus.fullServerName()));

        TokenKeychain keychain(m_service, m_account, std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(keychain.read(), std::nullopt);
        QCOMPARE(keychain.lookup(), TokenLookup::unreadable());
        QVERIFY(!keychain.write(QStringLiteral("código")));
        QVERIFY(!keychain.write(QString()));
        QVERIFY2(clock.elapsed() >= 1100 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));

        // In the background the time limit holds too, while the caller's
        // loop goes on; then the reads answer at once.
        TokenKeychain later(m_service, m_account, std::chrono::milliseconds(300));
        int ticks = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, this, [&] { ++ticks; });
        ticking.start(20);
        clock.restart();
        QCOMPARE(Zozodadi::Testing::runTask(later.load()), TokenLookup::unreadable());
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ticks >= 5);
        clock.restart();
        QCOMPARE(later.read(), std::nullopt);
        QCOMPARE(later.lookup(), TokenLookup::unreadable());
        QVERIFY(clock.elapsed() < 100);

        // So does a save; a keyring that did not answer it is not asked
        // again by the reads that follow.
        TokenKeychain saving(m_service, m_account, std::chrono::milliseconds(300));
        ticks = 0;
        clock.restart();
        QVERIFY(!Zozodadi::Testing::runTask(saving.save(QStringLiteral("código"))));
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ticks >= 5);
        clock.restart();
        QCOMPARE(saving.known(), TokenLookup::unreadable());
        QCOMPARE(saving.read(), std::nullopt);
        QVERIFY(clock.elapsed() < 100);
    }
};

QTEST_GUILESS_MAIN(TokenKeychainTest)
#include "TokenKeychainTest.moc"
