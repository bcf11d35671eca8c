#include "App/AppTelemetry.h"
#include "App/AppUpdates.h"
#include "DazizivTelemetry/Telemetry.h"
#include "DazizivUpdater/AppUpdater.h"

#include <QStandardPaths>
#include <QTest>
#include <latch>
#include <thread>
#include <vector>

using namespace Zozodadi;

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
};

QTEST_GUILESS_MAIN(SharedInstancesTest)
#include "SharedInstancesTest.moc"
