/*
 * Drives UpdateEngine directly against the fake service of UpdateWorld, with TestDelegate
 * supplying the feed address and the allowed profile keys. Each test serves a feed with its .sig
 * signature, and sometimes a release file. It starts an engine through startedEngine and runs one
 * check with runCheck. It then reads the driver's recorded events, the paths the service saw and
 * the files left in the world's Downloads folder. The tests pin the order of work: feed then
 * signature, a download only after the driver confirms, and no file kept unless its length and
 * signature hold. Appcast::parse is tested on its own at the end.
 */
#include "DazizivUpdater/UpdateEngine.h"

#include "DazizivUpdater/AppUpdater.h"
#include "DazizivUpdater/Appcast.h"
#include "DazizivUpdater/UpdateKeys.h"
#include "Testing/FakeService.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace DazizivUpdater;

using Zozodadi::Testing::FakeResponse;
// Lets FakeResponse be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Zozodadi::Testing::FakeResponse)

namespace {

const QString downloadURL = QStringLiteral("https://updates.daziziv.studio/zozodadi/downloads/Zozodadi-1.2.0.tar.gz");
// The path part of downloadURL as the fake service sees it; both end in the same file name.
const QString downloadPath = QStringLiteral("/zozodadi/downloads/Zozodadi-1.2.0.tar.gz");
// "a release of Zozodadi " is 22 bytes, so 200 copies make 4400 bytes, enough that the changed
// byte and the cut halfway fall inside the file.
const QByteArray release = QByteArray("a release of Zozodadi ").repeated(200);

// Tests overwrite feed or allowed before starting an engine to vary what the engine is told.
struct TestDelegate : UpdateEngineDelegate {
    // Defaults to the production address, built the same way the wrapper builds it.
    QString feed = AppUpdater::feedURL(feedHost, QStringLiteral("zozodadi"));
    QStringList allowed;
    QString feedURLString() const override { return feed; }
    QStringList allowedSystemProfileKeys() const override { return allowed; }
};

// Only the paths, in the order requested; query strings are compared separately.
QStringList requestedPaths(const Zozodadi::Testing::FakeService& service)
{
    QStringList paths;
    for (const auto& request : service.requests())
        paths.append(QString::fromUtf8(request.path()));
    return paths;
}

// Every check asks for the feed first and its .sig second; the comparisons depend on that order.
const QStringList feedPaths { QStringLiteral("/zozodadi/updates/appcast.xml"),
    QStringLiteral("/zozodadi/updates/appcast.xml.sig") };

} // namespace

class UpdateEngineTest : public QObject {
    Q_OBJECT

    const KeyPair m_keys = KeyPair::generate();

    // A started engine over `world`, with the delegate's feed address.
    std::unique_ptr<UpdateEngine> startedEngine(
        UpdateWorld& world, TestDelegate& delegate, const QString& version = QStringLiteral("1.0.0"))
    {
        // The engine keeps a pointer to the delegate, so the delegate has to outlive it; each test
        // declares its delegate before the engine for that reason.
        auto engine = std::make_unique<UpdateEngine>(safeInfo(world.keys, version), &delegate, world.options());
        QString error;
        // A failed start is only logged; the engine that comes back then fails runCheck's first
        // check.
        if (!engine->startUpdater(&error))
            qWarning("engine did not start: %s", qPrintable(error));
        return engine;
    }

    // Runs one check and waits until the engine can check again.
    static void runCheck(UpdateEngine& engine, bool userInitiated)
    {
        // A check may only begin while the engine is idle.
        QVERIFY(engine.canCheckForUpdates());
        if (userInitiated)
            engine.checkForUpdates();
        else
            engine.checkForUpdatesInBackground();
        // The check makes the engine busy at once, before any event is processed.
        QVERIFY(!engine.canCheckForUpdates());
        // Runs the event loop for up to 10 s until the check is over.
        QTRY_VERIFY_WITH_TIMEOUT(engine.canCheckForUpdates(), 10000);
    }

private Q_SLOTS:
    void offersASignedUpdateAndDownloadsOnlyAfterConfirmation()
    {
        UpdateWorld world;
        TestDelegate delegate;
        // Three items in mixed order: the engine offers the newest, 1.2.0, and never requests the
        // other two files.
        world.serveFeed(world.appcast({
            { QStringLiteral("1.1.0"), QStringLiteral("https://updates.daziziv.studio/zozodadi/downloads/old.tar.gz"),
                "old" },
            { QStringLiteral("1.2.0"), downloadURL, release },
            { QStringLiteral("0.9"), QStringLiteral("https://updates.daziziv.studio/zozodadi/downloads/older.tar.gz"),
                "older" },
        }));
        world.serveFile(downloadPath, release);
        auto engine = startedEngine(world, delegate);
        QStringList requestedWhenAsked;
        // Records what had been requested at the moment of confirmation, to prove nothing was
        // downloaded before the answer.
        world.driver.onConfirm = [&] { requestedWhenAsked = requestedPaths(world.service); };

        // Declined first: the feed and signature are fetched, the file is not.
        world.driver.answer = false;
        runCheck(*engine, true);
        QCOMPARE(world.driver.events, QStringList { QStringLiteral("confirm 1.2.0") });
        QCOMPARE(requestedWhenAsked, feedPaths);
        QCOMPARE(requestedPaths(world.service), feedPaths);
        QVERIFY(world.downloadedFiles().isEmpty());
        QVERIFY(world.revealed.isEmpty());

        world.driver.answer = true;
        world.driver.events.clear();
        world.service.clearRequests();
        runCheck(*engine, true);
        // Even when the answer is yes, only the feed and signature had been fetched when the
        // driver was asked.
        QCOMPARE(requestedWhenAsked, feedPaths);
        QCOMPARE(requestedPaths(world.service), feedPaths + QStringList { downloadPath });
        QCOMPARE(
            world.driver.events, (QStringList { QStringLiteral("confirm 1.2.0"), QStringLiteral("downloaded 1.2.0") }));
        QCOMPARE(world.downloadedFiles(), QStringList { QStringLiteral("Zozodadi-1.2.0.tar.gz") });
        // A kept file goes to the Downloads folder of the world and is then revealed.
        const QString kept = world.folder.filePath(QStringLiteral("Downloads/Zozodadi-1.2.0.tar.gz"));
        QCOMPARE(world.driver.downloadedPath, kept);
        QCOMPARE(world.revealed, QStringList { kept });
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), release);

        // A second download never replaces the first file.
        runCheck(*engine, true);
        // The counter goes before the last extension only, so "Zozodadi-1.2.0.tar.gz" gives
        // "Zozodadi-1.2.0.tar (2).gz".
        QCOMPARE(world.downloadedFiles(),
            (QStringList { QStringLiteral("Zozodadi-1.2.0.tar (2).gz"), QStringLiteral("Zozodadi-1.2.0.tar.gz") }));
    }

    void refusesAnUntrustedFeed_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<FakeResponse>("signature");
        QTest::addColumn<int>("kind");

        const KeyPair stranger = KeyPair::generate();
        // The world of this test is built from m_keys, so only m_keys' signatures are trusted.
        const QByteArray feed = appcastXml(m_keys, { { QStringLiteral("1.2.0"), downloadURL, release } });
        const auto signedBy = [](const KeyPair& key, const QByteArray& bytes) {
            return FakeResponse::text(200, key.sign(bytes).toBase64());
        };
        QByteArray altered = feed;
        // Changes the version after the signature was made over the original bytes.
        altered.replace("1.2.0", "1.3.0");
        const QByteArray notAFeed = "<html/>";

        QTest::newRow("signed by another key")
            << feed << signedBy(stranger, feed) << int(UpdateError::Kind::FeedNotTrusted);
        QTest::newRow("changed after signing")
            << altered << signedBy(m_keys, feed) << int(UpdateError::Kind::FeedNotTrusted);
        QTest::newRow("signature not Base64")
            << feed << FakeResponse::text(200, "not a signature") << int(UpdateError::Kind::FeedNotTrusted);
        // 63 bytes decode cleanly but are one short of a 64-byte signature.
        QTest::newRow("signature of the wrong size") << feed << FakeResponse::text(200, QByteArray(63, 'x').toBase64())
                                                     << int(UpdateError::Kind::FeedNotTrusted);
        QTest::newRow("signed, but not a feed")
            << notAFeed << signedBy(m_keys, notAFeed) << int(UpdateError::Kind::FeedNotTrusted);
        // The last two rows fail in transport rather than in content and report FeedUnavailable
        // instead of FeedNotTrusted.
        QTest::newRow("signature missing")
            << feed << FakeResponse::json(404, R"({"detail":"Not Found"})") << int(UpdateError::Kind::FeedUnavailable);
        QTest::newRow("signature cut short") << feed << FakeResponse::cutHalfway(200, m_keys.sign(feed).toBase64())
                                             << int(UpdateError::Kind::FeedUnavailable);
    }

    void refusesAnUntrustedFeed()
    {
        QFETCH(QByteArray, feed);
        QFETCH(FakeResponse, signature);
        QFETCH(int, kind);
        UpdateWorld world(m_keys);
        TestDelegate delegate;
        // The feed and .sig are routed separately instead of through serveFeed, so the signature
        // can be any response.
        world.service.route("GET", UpdateWorld::feedPath, FakeResponse::text(200, feed));
        world.service.route("GET", UpdateWorld::feedPath + ".sig", signature);
        world.serveFile(downloadPath, release);
        world.driver.answer = true;
        auto engine = startedEngine(world, delegate);

        runCheck(*engine, true);
        QCOMPARE(world.driver.events, QStringList { QStringLiteral("error") });
        QCOMPARE(int(world.driver.error.value()), kind);
        // Only the feed and signature were requested; a refused feed never leads to a download
        // request.
        QCOMPARE(requestedPaths(world.service), feedPaths);

        // An automatic check shows nothing of a failure.
        world.driver.events.clear();
        // A background check hits the same failure and records no event at all.
        runCheck(*engine, false);
        QVERIFY(world.driver.events.isEmpty());
    }

    void refusesAnUntrustedDownload_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<FakeResponse>("served");
        QTest::addColumn<int>("kind");

        const KeyPair stranger = KeyPair::generate();
        QByteArray tampered = release;
        // Changes one byte and keeps the length, so only the signature can catch it.
        tampered[10] = 'X';
        const auto file
            = [](const QByteArray& bytes) { return FakeResponse::text(200, bytes, "application/octet-stream"); };

        QTest::newRow("bytes changed") << downloadURL << QByteArray() << file(tampered)
                                       << int(UpdateError::Kind::DownloadNotTrusted);
        QTest::newRow("signed by another key")
            << downloadURL << stranger.sign(release) << file(release) << int(UpdateError::Kind::DownloadNotTrusted);
        // A size different from the announced length fails as DownloadFailed, not as
        // DownloadNotTrusted.
        QTest::newRow("shorter than announced")
            << downloadURL << QByteArray() << file(release.chopped(1)) << int(UpdateError::Kind::DownloadFailed);
        QTest::newRow("longer than announced")
            << downloadURL << QByteArray() << file(release + "more") << int(UpdateError::Kind::DownloadFailed);
        QTest::newRow("cut by the server") << downloadURL << QByteArray() << FakeResponse::cutHalfway(200, release)
                                           << int(UpdateError::Kind::DownloadFailed);
        QTest::newRow("not found") << downloadURL << QByteArray() << FakeResponse::json(404, "{}")
                                   << int(UpdateError::Kind::DownloadFailed);
        // An http address fails before any trust check, even though the same path is served.
        QTest::newRow("over plain http") << QStringLiteral(
            "http://updates.daziziv.studio/zozodadi/downloads/Zozodadi-1.2.0.tar.gz")
                                         << QByteArray() << file(release) << int(UpdateError::Kind::DownloadFailed);
    }

    void refusesAnUntrustedDownload()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, signature);
        QFETCH(FakeResponse, served);
        QFETCH(int, kind);
        UpdateWorld world;
        TestDelegate delegate;
        world.serveFeed(world.appcast({ { QStringLiteral("1.2.0"), url, release, signature } }));
        // Routed on the path alone, so the http row would get the file if it were fetched.
        world.service.route("GET", downloadPath.toUtf8(), served);
        world.driver.answer = true;
        auto engine = startedEngine(world, delegate);

        runCheck(*engine, true);
        // Every failure here comes only after the confirmation.
        QCOMPARE(world.driver.events, (QStringList { QStringLiteral("confirm 1.2.0"), QStringLiteral("error") }));
        QCOMPARE(int(world.driver.error.value()), kind);
        // QVERIFY2 prints the names left behind if any file remains.
        QVERIFY2(world.downloadedFiles().isEmpty(), qPrintable(world.downloadedFiles().join(u',')));
        QVERIFY(world.revealed.isEmpty());
    }

    // A file name from the feed that is not one plain name is not used as one.
    void keepsAnUnsafeFileNameOutOfThePath()
    {
        UpdateWorld world;
        TestDelegate delegate;
        // %5C encodes a backslash, so the last path segment asks to climb out of the Downloads
        // folder.
        world.serveFeed(world.appcast({ { QStringLiteral("1.2.0"),
            QStringLiteral("https://updates.daziziv.studio/zozodadi/downloads/..%5C..%5Cevil"), release } }));
        world.serveFile(QStringLiteral("/zozodadi/downloads/..%5C..%5Cevil"), release);
        world.driver.answer = true;
        auto engine = startedEngine(world, delegate);
        runCheck(*engine, true);
        QCOMPARE(
            world.driver.events, (QStringList { QStringLiteral("confirm 1.2.0"), QStringLiteral("downloaded 1.2.0") }));
        // The unsafe name is replaced by a fixed prefix and the version.
        QCOMPARE(world.downloadedFiles(), QStringList { QStringLiteral("atualizacao-1.2.0") });
    }

    void saysWhenUpToDate()
    {
        UpdateWorld world;
        TestDelegate delegate;
        // The newest entry equals the running 1.0.0, and an equal version is not an update.
        world.serveFeed(world.appcast(
            { { QStringLiteral("1.0.0"), downloadURL, release }, { QStringLiteral("0.9.5"), downloadURL, release } }));
        auto engine = startedEngine(world, delegate);
        runCheck(*engine, true);
        QCOMPARE(world.driver.events, QStringList { QStringLiteral("up to date 1.0.0") });
    }

    // A background check only announces: it asks for no confirmation and downloads nothing, even
    // with the answer set to yes.
    void automaticCheckOnlyAnnounces()
    {
        UpdateWorld world;
        TestDelegate delegate;
        world.serveFeed(world.appcast({ { QStringLiteral("1.2.0"), downloadURL, release } }));
        world.serveFile(downloadPath, release);
        world.driver.answer = true;
        auto engine = startedEngine(world, delegate);
        runCheck(*engine, false);
        QCOMPARE(world.driver.events, QStringList { QStringLiteral("available 1.2.0") });
        QCOMPARE(requestedPaths(world.service), feedPaths);
        QVERIFY(world.downloadedFiles().isEmpty());

        // Nothing newer: nothing is shown.
        world.driver.events.clear();
        // Serving a feed whose newest version is the running one.
        world.serveFeed(world.appcast({ { QStringLiteral("1.0.0"), downloadURL, release } }));
        runCheck(*engine, false);
        QVERIFY(world.driver.events.isEmpty());
    }

    void sendsOnlyTheAllowedSystemProfile_data()
    {
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("switched off") << false << QStringList { QStringLiteral("appVersion") } << QByteArray();
        // Sending is on but no key is allowed, so the feed request still carries no query.
        QTest::newRow("nothing allowed") << true << QStringList {} << QByteArray();
        QTest::newRow("version allowed") << true << QStringList { QStringLiteral("appVersion") }
                                         << QByteArray("appVersion=1.0.0");
    }

    void sendsOnlyTheAllowedSystemProfile()
    {
        QFETCH(bool, sends);
        QFETCH(QStringList, allowed);
        QFETCH(QByteArray, query);
        UpdateWorld world;
        TestDelegate delegate;
        delegate.allowed = allowed;
        world.serveFeed(world.appcast({}));
        auto engine = startedEngine(world, delegate);
        engine->setSendsSystemProfile(sends);
        runCheck(*engine, true);
        // Only the feed request carries the profile query; the signature request at index 1 never
        // does.
        QCOMPARE(world.service.requests().first().query(), query);
        QCOMPARE(world.service.requests().at(1).query(), QByteArray());
    }

    void refusesToStart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("feed");
        const QString feed = AppUpdater::feedURL(feedHost, QStringLiteral("zozodadi"));
        QTest::newRow("no public key") << UpdateKeys::publicKey << QVariant() << feed;
        QTest::newRow("short public key") << UpdateKeys::publicKey << QVariant(QStringLiteral("AAAA")) << feed;
        QTest::newRow("no version") << UpdateKeys::shortVersion << QVariant() << feed;
        QTest::newRow("version with a suffix")
            << UpdateKeys::shortVersion << QVariant(QStringLiteral("1.0-beta")) << feed;
        QTest::newRow("version as number") << UpdateKeys::shortVersion << QVariant(1.0) << feed;
        QTest::newRow("feed over plain http")
            << QString() << QVariant() << QStringLiteral("http://updates.daziziv.studio/zozodadi/updates/appcast.xml");
        // A relative address is refused just like the http scheme.
        QTest::newRow("feed not an address") << QString() << QVariant() << QStringLiteral("appcast.xml");
    }

    void refusesToStart()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, feed);
        UpdateWorld world;
        TestDelegate delegate;
        delegate.feed = feed;
        UpdateEngine engine(with(safeInfo(world.keys), key, value), &delegate, world.options());
        QString error;
        // A refused start reports a non-empty reason, leaves the engine unable to check, and sends
        // no request when a check is asked for anyway.
        QVERIFY(!engine.startUpdater(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!engine.canCheckForUpdates());
        engine.checkForUpdates();
        QTest::qWait(50);
        QCOMPARE(world.service.requestCount(), 0);
    }

    void startsOnceAndKeepsTheAutomaticChoice()
    {
        UpdateWorld world;
        TestDelegate delegate;
        {
            auto engine = startedEngine(world, delegate);
            QVERIFY(engine->canCheckForUpdates());
            // A second start on a running engine returns false; the error argument may be left
            // out.
            QVERIFY(!engine->startUpdater());
            QVERIFY(!engine->automaticallyChecksForUpdates());
            engine->setAutomaticallyChecksForUpdates(true);
        }
        // A new engine in the same world reads the choice back from the settings.
        UpdateEngine later(safeInfo(world.keys), &delegate, world.options());
        QVERIFY(later.automaticallyChecksForUpdates());
    }

    void parsesTheFeed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("versions"); // empty list and "none" for no feed at all

        // 64 bytes, a well-formed signature length, encoded as 88 Base64 characters.
        const QByteArray signature = QByteArray(64, 's').toBase64();
        const auto feed = [](const QByteArray& items) {
            return "<rss version=\"2.0\" xmlns:u=\"https://updates.daziziv.studio/xmlns/appcast\"><channel>" + items
                + "</channel></rss>";
        };
        const auto enclosure
            = [&signature](const QByteArray& version, const QByteArray& length = "10", const QByteArray& sig = {}) {
                  return "<enclosure url=\"https://h/f\" length=\"" + length + "\" u:version=\"" + version
                      + "\" u:signature=\"" + (sig.isNull() ? signature : sig) + "\"/>";
              };

        QTest::newRow("two items") << feed("<item>" + enclosure("1.1") + "</item><item>" + enclosure("1.2.3")
            + "</item>") << QStringList { QStringLiteral("1.1"), QStringLiteral("1.2.3") };
        // A bad item is dropped while the feed still parses; these rows expect an empty list, not
        // a parse failure.
        QTest::newRow("two enclosures in one item")
            << feed("<item>" + enclosure("1.1") + enclosure("1.2") + "</item>") << QStringList {};
        QTest::newRow("version with a suffix") << feed("<item>" + enclosure("1.1b") + "</item>") << QStringList {};
        QTest::newRow("no length") << feed("<item>" + enclosure("1.1", "") + "</item>") << QStringList {};
        QTest::newRow("zero length") << feed("<item>" + enclosure("1.1", "0") + "</item>") << QStringList {};
        QTest::newRow("short signature") << feed("<item>" + enclosure("1.1", "10", QByteArray(63, 's').toBase64())
            + "</item>") << QStringList {};
        // A version attribute outside the namespace is not read, so the item is dropped.
        QTest::newRow("version outside the namespace") << feed(
            QByteArray("<item><enclosure url=\"https://h/f\" length=\"10\" version=\"1.1\" u:signature=\"") + signature
            + "\"/></item>") << QStringList {};
        // These rows make parse return no value at all; a document type with entity declarations
        // is refused outright.
        QTest::newRow("not RSS") << QByteArray("<feed><channel/></feed>") << QStringList { QStringLiteral("none") };
        QTest::newRow("not well-formed") << QByteArray("<rss><channel>") << QStringList { QStringLiteral("none") };
        QTest::newRow("with a document type")
            << QByteArray("<!DOCTYPE rss [<!ENTITY a \"aaaa\">]><rss><channel/></rss>")
            << QStringList { QStringLiteral("none") };
    }

    void parsesTheFeed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, versions);
        const auto items = Appcast::parse(xml);
        // The sentinel "none" marks rows where the whole feed must be refused.
        if (versions == QStringList { QStringLiteral("none") }) {
            QVERIFY(!items);
            return;
        }
        QVERIFY(items);
        QStringList parsed;
        for (const AppcastItem& item : *items)
            parsed.append(item.version.toString());
        QCOMPARE(parsed, versions);
    }
};

QTEST_GUILESS_MAIN(UpdateEngineTest)
#include "UpdateEngineTest.moc"
