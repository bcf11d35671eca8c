#include "App/AppTelemetry.h"
#include "App/AppUpdates.h"
#include "DazizivTelemetry/PostHogTransport.h"
#include "DazizivTelemetry/Telemetry.h"
#include "DazizivUpdater/AppUpdater.h"
#include "Models/ZozodadiEvent.h"

#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <latch>
#include <thread>
#include <vector>

using namespace DazizivUpdater;

using namespace Zozodadi;

namespace {

// Whether a call queued to `object` runs, and on the application's thread: an
// object left on a worker thread that has ended never gets it.
bool answersOnTheApplicationThread(QObject* object)
{
    bool ran = false;
    bool onTheApplicationThread = false;
    QMetaObject::invokeMethod(
        object,
        [&] {
            ran = true;
            onTheApplicationThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        },
        Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return ran; }, 2000) && onTheApplicationThread;
}

} // namespace

// The process's one telemetry facade and one updater.
class SharedInstancesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs first: the first reads of the process come from several threads
    // at once.
    void concurrentFirstReadsShareOneObject()
    {
        constexpr int readers = 8;
        std::vector<DazizivTelemetry::Telemetry*> facades(readers);
        std::vector<AppUpdater*> updaters(readers);
        std::latch start(readers);
        std::vector<std::thread> threads;
        for (int i = 0; i < readers; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                facades[i] = &AppTelemetry::shared();
                updaters[i] = &AppUpdates::shared();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < readers; ++i) {
            QCOMPARE(facades[i], &AppTelemetry::shared());
            QCOMPARE(updaters[i], &AppUpdates::shared());
        }
        // Made on a worker that has ended, they live on the application's
        // thread all the same.
        QThread* const application = QCoreApplication::instance()->thread();
        QCOMPARE(AppTelemetry::shared().thread(), application);
        QCOMPARE(AppUpdates::shared().thread(), application);
        QVERIFY(answersOnTheApplicationThread(&AppTelemetry::shared()));
        QVERIFY(answersOnTheApplicationThread(&AppUpdates::shared()));
    }

    // The facade's settings and transport go with it: the transport's
    // requests report their completions to it, and the settings write
    // themselves out from their own queued event.
    void everyPartMadeOnAWorkerMovesToTheApplicationThread()
    {
        AppTelemetry::Parts parts;
        std::thread worker([&] { parts = AppTelemetry::make(); });
        worker.join();
        QThread* const application = QCoreApplication::instance()->thread();
        QCOMPARE(parts.facade->thread(), application);
        QCOMPARE(parts.settings->thread(), application);
        QCOMPARE(parts.transport->thread(), application);
        QVERIFY(answersOnTheApplicationThread(parts.transport.get()));
        QVERIFY(answersOnTheApplicationThread(parts.settings.get()));
    }

    void theFacadeIsTheApplications()
    {
        QCOMPARE(&AppTelemetry::shared(), &AppTelemetry::shared());
        QCOMPARE(AppTelemetry::shared().configuration().app, QStringLiteral("zozodadi"));
    }

    void readingTheUpdaterStartsNothing()
    {
        AppUpdater& updater = AppUpdates::shared();
        QCOMPARE(&updater, &AppUpdates::shared());
        QCOMPARE(updater.app(), QStringLiteral("zozodadi"));
        QVERIFY(!updater.controller());
        QVERIFY(!updater.isAvailable());
        QVERIFY(!updater.canCheckForUpdates());
    }

    // One host: the updater's feed lies where the default service does, an
    // address there counts as the hosted service, and the feed is the very
    // address the build writes into the bundle's feed key (which the updater
    // requires to the letter).
    void theFeedLiesOnTheServicesHost()
    {
        const AppUpdater& updater = AppUpdates::shared();
        const QUrl feed(updater.feedURL());
        QCOMPARE(feed.scheme(), QStringLiteral("https"));
        QCOMPARE(feed.host(), QUrl(defaultServiceURL()).host());
        QCOMPARE(feed.host(), makerHost());
        QCOMPARE(serviceModeFor(updater.feedURL()), ZozodadiServiceMode::hosted);
        QCOMPARE(serviceModeFor(defaultServiceURL()), ZozodadiServiceMode::hosted);
        QCOMPARE(updater.feedURL(), QStringLiteral(ZOZODADI_UPDATE_FEED_URL));
    }
};

QTEST_GUILESS_MAIN(SharedInstancesTest)
#include "SharedInstancesTest.moc"
