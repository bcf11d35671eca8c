/*
 * Tests the application-side updater wrapper. It checks the feed address built from host and
 * application name, and the strict test a bundle's Info.json must pass before any engine is made.
 * It also checks how a bundle is recognised from its bin folder, and how the wrapper starts at
 * most one engine and mirrors the engine's automatic-check flag both ways. Most tests take an
 * UpdateWorld from the fixture, give its options to the wrapper with setEngineOptions before
 * start, and write a bundle with BundleFolders. In these tests start is the only step that makes
 * the wrapper available, and a skipped or failed start is never tried again.
 */
#include "DazizivUpdater/AppUpdater.h"

#include "DazizivUpdater/UpdateKeys.h"
#include "Testing/FakeService.h"
#include "UpdaterFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace DazizivUpdater;

using Zozodadi::Testing::FakeResponse;

namespace {

// The application name passed to every wrapper; it is also the path segment of the expected feed
// address.
const QString app = QStringLiteral("zozodadi");
// The one address hasSafeConfiguration accepts; the data rows show that any difference in case,
// scheme, trailing slash or space fails it.
const QString productionFeed = QStringLiteral("https://updates.daziziv.studio/zozodadi/updates/appcast.xml");

} // namespace

class AppUpdaterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new wrapper already knows its feed address without a bundle. It offers no system-profile
    // keys and has no engine until a start succeeds.
    void answersFeedAddressAndNoProfileKeys()
    {
        AppUpdater updater(app, feedHost);
        QCOMPARE(updater.host(), feedHost);
        // feedURL is also static, so the data rows can build the address of another application or
        // another host with it.
        QCOMPARE(AppUpdater::feedURL(feedHost, app), productionFeed);
        QCOMPARE(updater.feedURL(), productionFeed);
        QCOMPARE(updater.feedURLString(), productionFeed);
        QVERIFY(updater.allowedSystemProfileKeys().isEmpty());
        QVERIFY(!updater.isAvailable());
        QVERIFY(!updater.canRequestUpdate());
        QVERIFY(!updater.controller());
    }

    // Each row takes the safe map and changes exactly one key through with(), so a false result
    // can only come from that key; the rows named missing pass an empty QVariant.
    void safeConfiguration_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<bool>("safe");

        // A real key pair gives the safe row a valid Base64 public key, whose text is then cut and
        // altered for the malformed-key rows.
        const KeyPair keys = KeyPair::generate();
        const QVariantMap safe = safeInfo(keys);
        const QString key = keys.publicKeyBase64();
        // Base64 of size bytes of one repeated value, so the key length is judged after decoding:
        // 32 bytes become 44 characters ending in one '='.
        const auto base64 = [](int size) { return QString::fromLatin1(QByteArray(size, '\x5a').toBase64()); };

        QTest::newRow("safe") << safe << true;
        QTest::newRow("no information at all") << QVariantMap {} << false;

        QTest::newRow("feed missing") << with(safe, UpdateKeys::feedURL, {}) << false;
        QTest::newRow("feed as number") << with(safe, UpdateKeys::feedURL, 1) << false;
        // The feed address is compared as exact text, not as a parsed URL; an extra slash, capital
        // letters, the http scheme or a trailing space all fail.
        QTest::newRow("feed with trailing slash") << with(safe, UpdateKeys::feedURL, productionFeed + u'/') << false;
        QTest::newRow("feed host in capitals") << with(
            safe, UpdateKeys::feedURL, QStringLiteral("https://UPDATES.daziziv.studio/zozodadi/updates/appcast.xml"))
                                               << false;
        QTest::newRow("feed over plain http") << with(
            safe, UpdateKeys::feedURL, QStringLiteral("http://updates.daziziv.studio/zozodadi/updates/appcast.xml"))
                                              << false;
        QTest::newRow("feed with surrounding space") << with(safe, UpdateKeys::feedURL, productionFeed + u' ') << false;
        QTest::newRow("feed of another application")
            << with(safe, UpdateKeys::feedURL, AppUpdater::feedURL(feedHost, QStringLiteral("outro"))) << false;
        QTest::newRow("feed on another host")
            << with(safe, UpdateKeys::feedURL, AppUpdater::feedURL(QStringLiteral("api.daziziv.studio"), app)) << false;

        QTest::newRow("key missing") << with(safe, UpdateKeys::publicKey, {}) << false;
        QTest::newRow("key as Boolean") << with(safe, UpdateKeys::publicKey, true) << false;
        // Only the form is judged here: 32 arbitrary bytes pass although they match no generated
        // key, while 31 and 33 bytes fail.
        QTest::newRow("key of 32 bytes") << with(safe, UpdateKeys::publicKey, base64(32)) << true;
        QTest::newRow("key of 31 bytes") << with(safe, UpdateKeys::publicKey, base64(31)) << false;
        QTest::newRow("key of 33 bytes") << with(safe, UpdateKeys::publicKey, base64(33)) << false;
        QTest::newRow("key with line break")
            << with(safe, UpdateKeys::publicKey, key.left(20) + u'\n' + key.mid(20)) << false;
        QTest::newRow("key with trailing newline") << with(safe, UpdateKeys::publicKey, key + u'\n') << false;
        // Dropping the last character removes the single '=' padding of a 32-byte key, and
        // unpadded Base64 is refused.
        QTest::newRow("key without padding") << with(safe, UpdateKeys::publicKey, key.chopped(1)) << false;
        QTest::newRow("key outside the alphabet")
            << with(safe, UpdateKeys::publicKey, QString(key).replace(0, 1, u'!')) << false;
        // The characters '-' and '_' of the URL-safe alphabet are refused; only the standard
        // alphabet counts.
        QTest::newRow("key in the URL alphabet")
            << with(safe, UpdateKeys::publicKey, QStringLiteral("-_") + key.mid(2)) << false;

        // Each of the four flags must be a real Boolean with its one safe value; the text "true"
        // or "false" and the numbers 0 and 1 fail even where they mean the same.
        QTest::newRow("signed feed missing") << with(safe, UpdateKeys::requireSignedFeed, {}) << false;
        QTest::newRow("signed feed false") << with(safe, UpdateKeys::requireSignedFeed, false) << false;
        QTest::newRow("signed feed as text")
            << with(safe, UpdateKeys::requireSignedFeed, QStringLiteral("true")) << false;
        QTest::newRow("verification missing") << with(safe, UpdateKeys::verifyBeforeExtraction, {}) << false;
        QTest::newRow("verification false") << with(safe, UpdateKeys::verifyBeforeExtraction, false) << false;
        QTest::newRow("verification as number") << with(safe, UpdateKeys::verifyBeforeExtraction, 1) << false;
        QTest::newRow("automatic updates missing") << with(safe, UpdateKeys::allowAutomaticUpdates, {}) << false;
        QTest::newRow("automatic updates on") << with(safe, UpdateKeys::allowAutomaticUpdates, true) << false;
        QTest::newRow("automatic updates as text")
            << with(safe, UpdateKeys::allowAutomaticUpdates, QStringLiteral("false")) << false;
        QTest::newRow("automatic install missing") << with(safe, UpdateKeys::installAutomatically, {}) << false;
        QTest::newRow("automatic install on") << with(safe, UpdateKeys::installAutomatically, true) << false;
        QTest::newRow("automatic install as number") << with(safe, UpdateKeys::installAutomatically, 0) << false;
    }

    void safeConfiguration()
    {
        QFETCH(QVariantMap, info);
        QFETCH(bool, safe);
        // The check is static and needs only the map and the expected feed, with no wrapper or
        // engine.
        QCOMPARE(AppUpdater::hasSafeConfiguration(info, productionFeed), safe);
    }

    // Only "<name>.app/bin" counts; Booleans and strings keep their types on
    // the way through Info.json.
    void readsInfoJsonOfTheBundle_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("isBundle");
        QTest::newRow("application folder") << QStringLiteral("Zozodadi.app") << true;
        // The extension test is case-sensitive, so ".App" does not make a bundle.
        QTest::newRow("extension in other case") << QStringLiteral("Zozodadi.App") << false;
        QTest::newRow("plain folder") << QStringLiteral("Zozodadi") << false;
        QTest::newRow("other extension") << QStringLiteral("Zozodadi.app.d") << false;
    }

    void readsInfoJsonOfTheBundle()
    {
        QFETCH(QString, folder);
        QFETCH(bool, isBundle);
        BundleFolders folders;
        const QVariantMap info = safeInfo(KeyPair::generate());
        const ApplicationBundle bundle = folders.make(info, folder);
        QCOMPARE(bundle.isApplicationBundle(), isBundle);
        // Info.json is only read back for folders that qualify; for the others the test compares
        // recognition alone.
        if (isBundle)
            QVERIFY(AppUpdater::hasSafeConfiguration(bundle.info(), productionFeed));
    }

    // A bundle without Info.json and one whose Info.json is valid JSON but not an object both give
    // an empty map, while the folder still counts as a bundle.
    void bundleInfoIsEmptyWhenMissingOrMalformed()
    {
        BundleFolders folders;
        const ApplicationBundle bundle = folders.make({});
        QVERIFY(bundle.isApplicationBundle());
        QVERIFY(bundle.info().isEmpty());
        QFile file(bundle.location() + QStringLiteral("/Info.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A JSON array at the top level, parseable but not the object info() expects.
        file.write("[1, 2]");
        file.close();
        QVERIFY(bundle.info().isEmpty());
        // The executable must lie in "bin/" of the application folder.
        QVERIFY(!ApplicationBundle(bundle.location()).isApplicationBundle());
    }

    // The build writes the update keys all or none: a default build (no
    // public key configured) leaves the updater unavailable, a build with a
    // key carries the one safe configuration under the names read here.
    void buildBundleCarriesTheSafeConfigurationOrNone()
    {
        // ZOZODADI_APP_DIR is a build-time macro; the bundle is rooted at its bin folder, as
        // isApplicationBundle requires.
        const ApplicationBundle bundle(QStringLiteral(ZOZODADI_APP_DIR "/bin"));
        QVERIFY(bundle.isApplicationBundle());
        const QVariantMap info = bundle.info();
        QVERIFY(info.contains(UpdateKeys::shortVersion));
        // Counts the update keys the build wrote; zero means a default build, anything else must
        // be the full set.
        const QStringList keys = info.keys().filter(QRegularExpression(QStringLiteral("^DazizivUpdate")));
        AppUpdater updater(app, feedHost);
        UpdateWorld world;
        updater.setEngineOptions(world.options());
        updater.start(bundle);
        if (keys.isEmpty()) {
            QVERIFY(!updater.isAvailable());
        } else {
            // Exactly six update keys, all or none, which together must pass the safe check.
            QCOMPARE(keys.size(), 6);
            QVERIFY(AppUpdater::hasSafeConfiguration(info, productionFeed));
            QVERIFY(updater.isAvailable());
        }
    }

    // start runs its decision only once: after a start outside a bundle, even a safe bundle later
    // leaves the wrapper unavailable.
    void staysUnavailableOutsideABundleAndNeverRetries()
    {
        UpdateWorld world;
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        QSignalSpy available(&updater, &AppUpdater::isAvailableChanged);

        updater.start(); // the test executable does not run from an application folder
        QVERIFY(!ApplicationBundle::main().isApplicationBundle());
        QVERIFY(!updater.isAvailable());
        QVERIFY(!updater.controller());

        // A safe bundle, yet no engine appears and isAvailableChanged never fires, because the
        // first start already settled the outcome.
        updater.start(folders.make(safeInfo(world.keys)));
        QVERIFY(!updater.controller());
        QCOMPARE(available.count(), 0);
    }

    void staysUnavailableWithAnUnsafeConfiguration_data()
    {
        QTest::addColumn<QVariantMap>("info");
        const QVariantMap safe = safeInfo(KeyPair::generate());
        // One row per way the configuration can fail: nothing at all, a wrong flag, and a wrong
        // feed.
        QTest::newRow("no Info.json") << QVariantMap {};
        QTest::newRow("automatic updates on") << with(safe, UpdateKeys::allowAutomaticUpdates, true);
        QTest::newRow("feed over plain http") << with(
            safe, UpdateKeys::feedURL, QStringLiteral("http://updates.daziziv.studio/zozodadi/updates/appcast.xml"));
    }

    void staysUnavailableWithAnUnsafeConfiguration()
    {
        QFETCH(QVariantMap, info);
        UpdateWorld world;
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        updater.start(folders.make(info));
        QVERIFY(!updater.isAvailable());
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(!updater.controller());
        // With no engine, a check request goes nowhere: after the 50 ms wait the service has
        // counted zero requests.
        updater.checkForUpdates();
        QTest::qWait(50);
        QCOMPARE(world.service.requestCount(), 0);
    }

    void startsWithTheSafeConfigurationAndMirrorsTheEngine()
    {
        UpdateWorld world;
        // Set before start, so the value shown after start can only have come from the engine
        // reading its settings.
        world.settings->setValue(QStringLiteral("updates/automaticChecks"), true);
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        QSignalSpy available(&updater, &AppUpdater::isAvailableChanged);

        updater.start(folders.make(safeInfo(world.keys)));
        QVERIFY(updater.isAvailable());
        QVERIFY(updater.canCheckForUpdates());
        QVERIFY(updater.canRequestUpdate());
        // The engine's own setting shows before anything is changed.
        QVERIFY(updater.automaticallyChecksForUpdates());
        // controller() exposes the engine itself; sending the system profile starts switched off.
        UpdateEngine* engine = updater.controller();
        QVERIFY(engine);
        QVERIFY(!engine->sendsSystemProfile());
        // isAvailableChanged fires exactly once, when the start succeeds.
        QCOMPARE(available.count(), 1);

        // A second start changes nothing.
        updater.start(folders.make(safeInfo(world.keys), QStringLiteral("Outra.app")));
        // The same engine pointer after a second start with another bundle shows nothing was
        // rebuilt.
        QCOMPARE(updater.controller(), engine);
        QCOMPARE(available.count(), 1);
    }

    void togglePushesToTheEngineAndBack()
    {
        UpdateWorld world;
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        updater.start(folders.make(safeInfo(world.keys)));
        UpdateEngine* engine = updater.controller();
        QVERIFY(engine);
        QSignalSpy toggled(&updater, &AppUpdater::automaticallyChecksForUpdatesChanged);
        QSignalSpy engineToggled(engine, &UpdateEngine::automaticallyChecksForUpdatesChanged);

        // A change travels from the wrapper to the engine and on into the settings key, with each
        // side's signal firing once.
        updater.setAutomaticallyChecksForUpdates(true);
        QVERIFY(engine->automaticallyChecksForUpdates());
        QCOMPARE(world.settings->value(QStringLiteral("updates/automaticChecks")).toBool(), true);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(engineToggled.count(), 1);

        // The same value again: nobody is notified, nothing travels.
        updater.setAutomaticallyChecksForUpdates(true);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(engineToggled.count(), 1);

        // A change made by the engine reaches the wrapper and goes no further.
        engine->setAutomaticallyChecksForUpdates(false);
        QVERIFY(!updater.automaticallyChecksForUpdates());
        // The wrapper's count rises to 2 while the engine's stays at 2, so the engine's notice is
        // not sent back to it.
        QCOMPARE(toggled.count(), 2);
        QCOMPARE(engineToggled.count(), 2);

        // When the engine's flag drifted without a notice, assigning the
        // value the wrapper already holds notifies nobody but puts the
        // engine right.
        {
            // The blocker mutes the engine's signals until the end of the scope, so the engine
            // holds true while the wrapper still holds false.
            const QSignalBlocker unannounced(engine);
            engine->setAutomaticallyChecksForUpdates(true);
        }
        // The wrapper already holds false, so it emits nothing, yet it still writes the value to
        // the engine.
        updater.setAutomaticallyChecksForUpdates(false);
        QCOMPARE(toggled.count(), 2);
        QVERIFY(!engine->automaticallyChecksForUpdates());
    }

    void toggleWithoutEngineChangesOnlyTheProperty()
    {
        // With no engine, the setter changes only the wrapper's own property and emits its notice
        // once.
        AppUpdater updater(app, feedHost);
        QSignalSpy toggled(&updater, &AppUpdater::automaticallyChecksForUpdatesChanged);
        updater.setAutomaticallyChecksForUpdates(true);
        QVERIFY(updater.automaticallyChecksForUpdates());
        QCOMPARE(toggled.count(), 1);
        QVERIFY(!updater.controller());
    }

    void failedEngineStartIsUndone()
    {
        UpdateWorld world;
        // Set before the failed start; the wrapper keeps this value after the failure.
        world.settings->setValue(QStringLiteral("updates/automaticChecks"), true);
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        QSignalSpy available(&updater, &AppUpdater::isAvailableChanged);

        // Safe keys, but no version to compare the feed with: the engine refuses to start.
        updater.start(folders.make(with(safeInfo(world.keys), UpdateKeys::shortVersion, {})));
        QVERIFY(!updater.isAvailable());
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(!updater.controller());
        QCOMPARE(available.count(), 0);
        // The value copied before the start stays.
        QVERIFY(updater.automaticallyChecksForUpdates());

        // After the failed start, a good bundle still gets no engine, so a failure is not retried.
        updater.start(folders.make(safeInfo(world.keys), QStringLiteral("Outra.app")));
        QVERIFY(!updater.controller());
    }

    void checkIsIgnoredWhileTheEngineCannotCheck()
    {
        UpdateWorld world;
        // The first answer stalls; once the connection drops, the client's
        // retry of the request gets a failure.
        world.service.route(
            "GET", UpdateWorld::feedPath, QList<FakeResponse> { FakeResponse::stall(), FakeResponse::json(500, "{}") });
        BundleFolders folders;
        AppUpdater updater(app, feedHost);
        updater.setEngineOptions(world.options());
        updater.start(folders.make(safeInfo(world.keys)));

        // The first check sends the feed request, which stalls and keeps the engine busy.
        updater.checkForUpdates();
        QVERIFY(world.service.waitForRequests(1));
        QVERIFY(!updater.canCheckForUpdates());
        QVERIFY(!updater.canRequestUpdate());
        // While the engine is busy, a second check is dropped: after 100 ms the service has still
        // seen one request.
        updater.checkForUpdates();
        QTest::qWait(100);
        QCOMPARE(world.service.requestCount(), 1);
        QCOMPARE(world.service.lastRequest().target, UpdateWorld::feedPath);

        // Dropping the stalled connection lets the retry receive the 500. The check then ends with
        // a single error of kind FeedUnavailable, and the engine can be asked again.
        world.service.dropConnections();
        QTRY_VERIFY(updater.canRequestUpdate());
        QCOMPARE(world.driver.events, QStringList { QStringLiteral("error") });
        QCOMPARE(world.driver.error, UpdateError::Kind::FeedUnavailable);
    }
};

QTEST_GUILESS_MAIN(AppUpdaterTest)
#include "AppUpdaterTest.moc"
