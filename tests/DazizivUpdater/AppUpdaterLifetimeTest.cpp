// The updater wrapper against an engine that goes away while one of its
// notices is still on the way. Built with the address sanitizer (see
// CMakeLists.txt), so a touch of the gone engine fails the test instead of
// reading whatever the freed memory holds.
#include "DazizivUpdater/AppUpdater.h"
#include "UpdaterFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace DazizivUpdater;

class AppUpdaterLifetimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A notice the engine sent from another thread arrives queued; when the
    // engine is gone by then, the wrapper leaves it be.
    void noticeAfterTheEngineIsGoneIsIgnored()
    {
        // The engine's start asks the wrapper for the feed address: here the
        // wrapper has the engine announce a change from another thread, then
        // names an address that fails the start, which deletes the engine.
        class NoticeDuringStart : public AppUpdater {
        public:
            using AppUpdater::AppUpdater;
            QString feedURLString() const override
            {
                UpdateEngine* engine = controller();
                std::thread([engine] { Q_EMIT engine->canCheckForUpdatesChanged(true); }).join();
                return QStringLiteral("http://plain.example/appcast.xml");
            }
        };
        UpdateWorld world;
        BundleFolders folders;
        NoticeDuringStart updater(QStringLiteral("zozodadi"), feedHost);
        updater.setEngineOptions(world.options());
        QSignalSpy changed(&updater, &AppUpdater::canCheckForUpdatesChanged);
        updater.start(folders.make(safeInfo(world.keys)));
        QVERIFY(!updater.controller());
        QCoreApplication::processEvents();
        QVERIFY(!updater.canCheckForUpdates());
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(AppUpdaterLifetimeTest)
#include "AppUpdaterLifetimeTest.moc"
